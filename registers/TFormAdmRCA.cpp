/*
 * Builds a three-tab window that filters representatives, lists them with a mark column, and
 * writes one set of changes into every marked row. The filter tab's controls feed SqlSelecao,
 * which builds a parameterised statement. tbSelecionarClick opens QueryRCA with that statement and
 * switches to the list, where the user marks rows. bbAplicarClick gathers the marked rows from the
 * cached query and checks the apply tab's inputs. It then calls AplicaRCA for each row inside one
 * transaction, and AplicaRCA issues one update per chosen change through AtualizaCampoRCA. A
 * selection must come first: with QueryRCA closed no row counts as marked, so the apply is
 * refused.
 */
#include "registers/TFormAdmRCA.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "core/ValidarCampo.h"
#include "core/FiltrosTecla.h"
#include "core/TelaDigitada.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QProgressBar>

// Shared pointer to the open instance; the destructor clears it only when it still points at the
// form being destroyed.
TFormAdmRCA *FormAdmRCA = nullptr;

namespace tformadmrca {

// Keeps only the code edit from what kv::CodigoComLookup builds, so callers read the typed code
// through this one edit.
TEdit *codigoComBusca(QWidget *pai, const char *nome, const char *rotulo, int x, int y, const TProvedorSQL &provedor)
{
    return kv::CodigoComLookup(pai, nome, rotulo, x, y, provedor).codigo;
}

// One column per item puts every choice side by side in the fixed 330x40 box; indice -1 leaves no
// choice made, and 0 picks the first item.
TRadioGroup *chave(QWidget *pai, const char *nome, const char *titulo, const QStringList &itens, int x, int y,
                   int indice)
{
    auto *g = new TRadioGroup(pai, QString::fromUtf8(titulo));
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->SetColumns(int(itens.size()));
    g->SetBounds(x, y, 330, 40);
    g->SetItemIndex(indice);
    return g;
}

} // namespace tformadmrca

TFormAdmRCA::TFormAdmRCA(QWidget *parent) : TFormBase(parent)
{
    namespace f = tformadmrca;
    SetName(QStringLiteral("FormAdmRCA"));
    SetCaption(QStringLiteral("Administração de RCA"));
    SetKeyPreview(true);
    resize(900, 560);

    kv::PainelTituloEm(this, QStringLiteral("ADMINISTRAÇÃO DE RCAS"));
    ToolBar1 = kv::BarraPadrao(this, {}, 70, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbExportar = new TToolButton(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbImprimir->SetVisible(false);
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltro = new TTabSheet(PageControl1, QStringLiteral("Filtro"));
    TabRCAs = new TTabSheet(PageControl1, QStringLiteral("RCAs"));
    TabAplicar = new TTabSheet(PageControl1, QStringLiteral("Aplicar"));

    // Built once and shared by the filter and apply tabs, so both supervisor lookups and both
    // company lookups use the same provider.
    const TProvedorSQL supervisor = kv::ProvedorPapelAtivo("supervisor", "supparcod");
    const TProvedorSQL empresa = kv::ProvedorPapelAtivo("emp", "empparcod");
    const QStringList todosSimNao{QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")};

    QWidget *p = TabFiltro;
    EditFSupCod = f::codigoComBusca(p, "EditFSupCod", "Supervisor", 8, 4, supervisor);
    EditFRcaCod = f::codigoComBusca(p, "EditFRcaCod", "Vendedor", 8, 46, kv::ProvedorPapelAtivo("rca", "rcaparcod"));
    auto *l = new TLabel(p, QStringLiteral("UF"));
    l->SetBounds(8, 88, 40, 16);
    EditFUF = new TEdit(p);
    EditFUF->SetName(QStringLiteral("EditFUF"));
    EditFUF->SetBounds(8, 104, 40, 22);
    EditFUF->SetMaxLength(2);
    // The provider is given the UF edit itself rather than its text, so EditFUF must already exist
    // before this line runs.
    EditFMunCod = f::codigoComBusca(p, "EditFMunCod", "Município", 60, 88, kv::ProvedorMunicipioUF(EditFUF));
    EditFEmpCod = f::codigoComBusca(p, "EditFEmpCod", "Empresa", 8, 130, empresa);
    RGFDebCred = f::chave(p, "RGFDebCred", "Usa Deb/Cred", todosSimNao, 460, 4, 0);
    RGFForcaVendas = f::chave(p, "RGFForcaVendas", "Usa força de vendas", todosSimNao, 460, 46, 0);
    RGFRoteirizacao = f::chave(p, "RGFRoteirizacao", "Usa roteirização", todosSimNao, 460, 88, 0);
    RGFBonifTroca = f::chave(p, "RGFBonifTroca", "Usa Bonif/Troca no Deb/Cred devolução", todosSimNao, 460, 130, 0);
    auto *periodo = new TGroupBox(p, QStringLiteral("Data de inicio do calculo do Deb/Cred"));
    periodo->SetName(QStringLiteral("GBPeriodo"));
    periodo->SetBounds(8, 180, 360, 70);
    CBQualquerData = new TCheckBox(periodo, QStringLiteral("Qualquer Data"));
    CBQualquerData->SetName(QStringLiteral("CBQualquerData"));
    CBQualquerData->SetBounds(8, 18, 140, 20);
    CBQualquerData->SetChecked(true);
    DTPFIni = new TDateTimePicker(periodo);
    DTPFIni->SetName(QStringLiteral("DTPFIni"));
    DTPFIni->SetBounds(8, 40, 110, 22);
    DTPFFim = new TDateTimePicker(periodo);
    DTPFFim->SetName(QStringLiteral("DTPFFim"));
    DTPFFim->SetBounds(124, 40, 110, 22);
    l = new TLabel(p, QStringLiteral("Limitar Número de Registros"));
    l->SetBounds(460, 180, 200, 16);
    EditLimite = new TEdit(p);
    EditLimite->SetName(QStringLiteral("EditLimite"));
    EditLimite->SetBounds(460, 196, 80, 22);
    // Default row cap; SqlSelecao adds a limit clause only when this reads as a number above zero.
    EditLimite->SetText(QStringLiteral("1000"));

    QueryRCA.SetName(QStringLiteral("QueryRCA"));
    QueryRCA.SetDatabase(vuzov);
    // Marks live in the list only: never written.
    QueryRCA.SetCachedUpdates(true);
    DsRCA.SetDataSet(&QueryRCA);
    DBGrid1 = new TDBGrid(TabRCAs);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(&DsRCA);
    // Field names must match the aliases in SqlSelecao's select. "chk" comes first because
    // tbSelecionarClick hands Columns(0) to the grid customiser as the mark column.
    const char *const colunas[][2] = {{"chk", " "},
                                      {"parcod", "Cod"},
                                      {"parcnpjcpf", "CNPJ/CPF"},
                                      {"pardes", "Razão social"},
                                      {"parfan", "Fantasia"},
                                      {"parsit", "Sit"},
                                      {"rcadclimite", "Limite de créd."},
                                      {"rcausadebcred", "Deb/Cred"},
                                      {"rca_d_debcred", "Dt.Deb/Cred"},
                                      {"rcasupparcod", "Supervisor"},
                                      {"rca_fv_empparcod", "Empresa"}};
    for (const auto &c : colunas)
        DBGrid1->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    // Created after the columns exist; the form owns it through m_grade and reaches it through
    // Grade().
    m_grade = std::make_unique<TGridCustomizado>(DBGrid1);

    p = TabAplicar;
    const QStringList simNaoNA{QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("N/A")};
    EditASupCod = f::codigoComBusca(p, "EditASupCod", "Supervisor", 8, 4, supervisor);
    EditAEmpCod = f::codigoComBusca(p, "EditAEmpCod", "Empresa", 8, 46, empresa);
    // With no choice made (-1), a switch the user leaves alone is never written by AplicaRCA.
    RGAForcaVendas = f::chave(p, "RGAForcaVendas", "Usa força de vendas", simNaoNA, 460, 4, -1);
    RGARoteirizacao = f::chave(p, "RGARoteirizacao", "Usa roteirização", simNaoNA, 460, 46, -1);
    RGABonifTroca = f::chave(p, "RGABonifTroca", "Usa Bonif/Troca no Deb/Cred devolução", simNaoNA, 460, 88, -1);
    RGADebCred = f::chave(p, "RGADebCred", "Usa Deb/Cred", simNaoNA, 460, 130, -1);
    l = new TLabel(p, QStringLiteral("Dt.Definição"));
    l->SetBounds(8, 88, 100, 16);
    DTPDefinicao = new TDateTimePicker(p);
    DTPDefinicao->SetName(QStringLiteral("DTPDefinicao"));
    DTPDefinicao->SetBounds(8, 104, 110, 22);
    l = new TLabel(p, QStringLiteral("Limite Especial"));
    l->SetBounds(8, 130, 100, 16);
    EditALimite = new TEdit(p);
    EditALimite->SetName(QStringLiteral("EditALimite"));
    EditALimite->SetBounds(8, 146, 110, 22);
    // Keys are filtered to digits, and the decimal marking below adds decimal entry;
    // bbAplicarClick still checks the text before applying it.
    EditALimite->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    kv::MarcaDigitacaoDecimal(EditALimite);
    bbAplicar = new TBitBtn(p, QStringLiteral("Aplicar"));
    bbAplicar->SetName(QStringLiteral("bbAplicar"));
    bbAplicar->SetBounds(8, 200, 100, 28);
    // Hidden until an apply runs; bbAplicarClick shows it with one step per marked representative
    // and hides it on both success and failure.
    Prgss = new QProgressBar(p);
    Prgss->setObjectName(QStringLiteral("Prgss"));
    Prgss->setGeometry(120, 204, 400, 20);
    Prgss->hide();

    // All three pickers start at the server's current date. Unless the user sets DTPDefinicao back
    // to a row's listed date, AplicaRCA writes this date into every marked row whose listed date
    // differs from it.
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *d : {DTPFIni, DTPFFim, DTPDefinicao})
        d->SetDateTime(agora);

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbAplicar->OnClick = [this](TObject *s) { bbAplicarClick(s); };
    // With key preview on, the form's base handler sees keys before the focused control does.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { TFormBase::FormKeyDown(s, k, shift); };
    PageControl1->SetActivePage(TabFiltro);
}

TFormAdmRCA::~TFormAdmRCA()
{
    // Clears the shared pointer only when it names this form, so closing a second instance leaves
    // the first one reachable.
    if (FormAdmRCA == this)
        FormAdmRCA = nullptr;
}

// Collects clause lines and joins them with newlines. Each kv::ParametroSQL call appends its value
// to valores and returns the placeholder text, so values are bound in clause order. For example,
// supervisor 12 and UF " sp" add "and rcasupparcod=" for 12, then "and munufsigla=" for "SP",
// leaving valores as {12, "SP"}.
QString TFormAdmRCA::SqlSelecao(QVariantList &valores) const
{
    namespace f = tformadmrca;
    // "where 1=1" lets every optional filter start with "and". The blank one-character chk column
    // holds the grid marks that bbAplicarClick reads back as "X".
    QStringList l{QStringLiteral("select "),
                  QStringLiteral("distinct cast(' ' as char(1)) as chk,parcod, parcnpjcpf,pardes,parfan,parsit,"
                                 "rcacrcod,rcaav,rcadclimite,rcausadebcred,rca_d_debcred,rcasupparcod,"
                                 "rca_fv_empparcod,rca_usa_roterizacao,rca_usa_bonif_troca_dc "),
                  QStringLiteral("from par "),
                  QStringLiteral("join rca on rcaparcod = parcod "),
                  QStringLiteral("join mun on parmuncod=muncod   "),
                  QStringLiteral("where 1=1 ")};
    // A filter code that is no whole number, or several typed as a list, is
    // refused naming its field (TExcecaoEdit, the field focused), never read
    // as 0, which would list no one.
    auto codigo = [&](TEdit *e, const char *rotulo, const char *linha) {
        if (const auto n = kv::InteiroDoControle(e, QString::fromUtf8(rotulo)))
            l << QString::fromLatin1(linha) + kv::ParametroSQL(valores, *n);
    };
    // Filters run in this fixed order, and the order of the placeholders in valores follows it.
    codigo(EditFSupCod, "Supervisor", "and rcasupparcod=");
    codigo(EditFRcaCod, "Vendedor", "and parcod=");
    // A UF counts only when it is not blank; it is trimmed and upper-cased before it is bound.
    if (!EditFUF->Text().trimmed().isEmpty())
        l << QStringLiteral("and munufsigla=") + kv::ParametroSQL(valores, EditFUF->Text().trimmed().toUpper());
    codigo(EditFMunCod, "Município", "and parmuncod=");
    codigo(EditFEmpCod, "Empresa", "and rca_fv_empparcod=");
    const std::pair<const TRadioGroup *, const char *> chaves[] = {{RGFDebCred, "rcausadebcred"},
                                                                   {RGFForcaVendas, "rcaav"},
                                                                   {RGFRoteirizacao, "rca_usa_roterizacao"},
                                                                   {RGFBonifTroca, "rca_usa_bonif_troca_dc"}};
    for (const auto &[grupo, coluna] : chaves)
        if (grupo->ItemIndex() == 1 || grupo->ItemIndex() == 2)
            l << QStringLiteral("and %1='%2' ").arg(QLatin1String(coluna), grupo->ItemIndex() == 1 ? u"S" : u"N");
    // The range is applied only when "Qualquer Data" is unchecked. Both ends use dates only and
    // are inclusive, because the clause uses between.
    if (!CBQualquerData->Checked()) {
        const QString de = kv::ParametroSQL(valores, DTPFIni->Date());
        l << QStringLiteral("and rca_d_debcred between ") + de + QStringLiteral(" and ")
                 + kv::ParametroSQL(valores, DTPFFim->Date());
    }
    // Ordering must come before the limit clause, so the cap keeps the first rows by name.
    l << QStringLiteral("order by pardes ");
    // An empty cap yields 0, and zero or a negative number adds no limit. "1000" adds "limit" with
    // 1000 as the last bound value.
    const int limite = kv::InteiroDoControle(EditLimite, QStringLiteral("Limitar Número de Registros")).value_or(0);
    if (limite > 0)
        l << QStringLiteral("limit ") + kv::ParametroSQL(valores, limite);
    return l.join(QLatin1Char('\n'));
}

void TFormAdmRCA::tbSelecionarClick(TObject *)
{
    // A filter refused leaves the list as it was.
    QVariantList valores;
    QString sql;
    try {
        // A filter the helper refuses throws TExcecaoEdit before any query runs, so the open list
        // stays as it was.
        sql = SqlSelecao(valores);
    } catch (const TExcecaoEdit &e) {
        // Switches back to the filter tab so that the field focused by the exception handling is
        // visible.
        PageControl1->SetActivePage(TabFiltro);
        TratarExcecaoEdit(e);
        return;
    }
    try {
        // Opens with the values in the order SqlSelecao bound them; the mark column is set again
        // after each open, and only then does the list tab come forward.
        kv::AbreComValores(QueryRCA, sql, valores);
        m_grade->DefinirColunaMarcacao(DBGrid1->Columns(0));
        PageControl1->SetActivePage(TabRCAs);
    } catch (const kv::BaseException &e) {
        // A database failure is shown as a message, and the tabs stay where they were.
        Mensagem(e.message(), 4);
    }
}

// The column name is joined into the statement text, while the value and the representative are
// bound as :0 and :1. Callers pass only the fixed column literals found in AplicaRCA.
void TFormAdmRCA::AtualizaCampoRCA(const char *coluna, const QVariant &valor, int rca)
{
    ExecutaSQL(QStringLiteral("update rca set ") + QString::fromLatin1(coluna) + QStringLiteral(" = :0 where rcaparcod= :1 "),
               QVariantList{valor, rca});
}

// Each change is its own update statement, and all of them run inside the transaction that
// bbAplicarClick opened.
void TFormAdmRCA::AplicaRCA(int rca, const QDate &definicao)
{
    // A blank or non-numeric code makes toInt return 0, and any code of 0 or less leaves that
    // column unchanged.
    for (const auto &[edit, coluna] : {std::pair{EditASupCod, "rcasupparcod"}, std::pair{EditAEmpCod, "rca_fv_empparcod"}})
        if (const int codigo = edit->Text().trimmed().toInt(); codigo > 0)
            AtualizaCampoRCA(coluna, codigo, rca);
    const std::pair<const TRadioGroup *, const char *> chaves[] = {{RGAForcaVendas, "rcaav"},
                                                                   {RGARoteirizacao, "rca_usa_roterizacao"},
                                                                   {RGABonifTroca, "rca_usa_bonif_troca_dc"},
                                                                   {RGADebCred, "rcausadebcred"}};
    // "N/A", or no choice, leaves the switch as it is.
    for (const auto &[grupo, coluna] : chaves)
        if (grupo->ItemIndex() == 0 || grupo->ItemIndex() == 1)
            AtualizaCampoRCA(coluna, grupo->ItemIndex() == 0 ? QStringLiteral("S") : QStringLiteral("N"), rca);
    // The date is written only when the picker differs from the row's listed date, so a row
    // already listed with the picker's date gets no update.
    if (definicao != DTPDefinicao->Date())
        ExecutaSQL(QStringLiteral("update rca set rca_d_debcred = :0 where rcaparcod = :1"),
                   QVariantList{DTPDefinicao->Date(), rca});
    // Only a limit above zero is written; an empty field or zero leaves the stored limit as it is.
    if (const kv::Decimal limite = TextoParaValor(EditALimite->Text(), QStringLiteral("Limite Especial"));
        limite.sign() > 0)
        AtualizaCampoRCA("rcadclimite", ValorSQL(limite), rca);
}

void TFormAdmRCA::bbAplicarClick(TObject *)
{
    // The marked representatives with their listed definition dates.
    QList<std::pair<int, QDate>> marcados;
    // Rows are read by position from 1 to RecordCount, so marks held only in the cached list are
    // collected without moving the cursor.
    if (QueryRCA.Active()) {
        const TField *chk = QueryRCA.FieldByName(QStringLiteral("chk"));
        const TField *codigo = QueryRCA.FieldByName(QStringLiteral("parcod"));
        const TField *definicao = QueryRCA.FieldByName(QStringLiteral("rca_d_debcred"));
        for (int i = 1; i <= QueryRCA.RecordCount(); ++i)
            if (QueryRCA.ValueAt(i, chk).toString() == QLatin1String("X"))
                marcados.append({QueryRCA.ValueAt(i, codigo).toInt(), QueryRCA.ValueAt(i, definicao).toDate()});
    }
    // Nothing is marked, or no list is open: the user is sent to the list tab, and nothing is
    // written.
    if (marcados.isEmpty()) {
        PageControl1->SetActivePage(TabRCAs);
        Mensagem(QStringLiteral("Selecione os RCAs para alteração."), 4);
        return;
    }
    // A code that names nothing would be written into every marked one.
    if (!kv::ConfereCodigosAplicados({{EditASupCod, "Supervisor"}, {EditAEmpCod, "Empresa"}}))
        return;
    // Nor is a limit that is no number asked about.
    if (!kv::TextoNumerico(EditALimite->Text())) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("Limite Especial")), 4);
        EditALimite->SetFocus();
        return;
    }
    // Any answer other than 6 returns before the progress bar shows or a transaction starts.
    if (Mensagem(QStringLiteral("Deseja realmente aplicar as alterações?"), 16) != 6)
        return;
    // The range equals the marked count, so the bar reaches its end after the last AplicaRCA call.
    Prgss->setRange(0, int(marcados.size()));
    Prgss->setValue(0);
    Prgss->show();
    // A failure gives back the marks and the apply tab as the user left them.
    kv::TelaDigitada digitada(this, {&QueryRCA});
    // The transaction opens only after every check has passed, so a refusal above never leaves a
    // transaction open.
    TControleTransacao::IniciarTransacao(this);
    try {
        for (const auto &[rca, definicao] : std::as_const(marcados)) {
            AplicaRCA(rca, definicao);
            Prgss->setValue(Prgss->value() + 1);
        }
        // The commit comes only after every marked row has been applied; one failure leaves none
        // changed.
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const kv::BaseException &e) {
        // The rollback runs before the marks are restored, so the screen is put back only once the
        // database has undone every change.
        TControleTransacao::DesfazerTransacao(this);
        Prgss->hide();
        digitada.Restaura();
        Mensagem(e.message(), 4);
        return;
    }
    // Runs only on success, telling the guard that the changes were saved rather than to be
    // restored.
    digitada.Gravada();
    Prgss->hide();
    Mensagem(QStringLiteral("Número de RCAs alterados: ") + QString::number(marcados.size()), 8);
}
