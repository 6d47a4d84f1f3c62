/*
 * A search window over freight bills of one type, entry or exit, chosen by m_modo. The filter box
 * feeds abre, which copies every filter and the current ordering and search state into a
 * FiltroBuscaCTe, then opens QBusca with the text and values that SQLBuscaCTe builds. Clicking a
 * column title sets the order, typing in the grid builds a search pattern on the current column,
 * and both reopen the list. m_reabrindo keeps the grid's column events during a reopen from
 * changing the column being searched. A double click or Enter hands the chosen cfrete_id to
 * OnEscolha and ends the modal run.
 */
#include "purchasing/freight/TFormCTEBusca.h"

#include "core/FormBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QScopedValueRollback>
#include <QStringList>

namespace kv {

// The trimmed text must parse whole as a 64-bit integer; "12a" or "1.5" raise the invalid-value
// message naming `filtro`.
QVariant NumeroDoFiltro(const QString &texto, const char *filtro)
{
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw Exception(ValorInvalidoCampo(QString::fromUtf8(filtro)));
    return n;
}

QString SQLBuscaCTe(const FiltroBuscaCTe &f, QVariantList &valores)
{
    // Typed values reach the SQL only through ParametroSQL and `valores`, which abre hands to the
    // query together with the text. Column names are spliced into the text only after they are
    // checked against `colunas`.
    QStringList l;
    l << QStringLiteral("select cfrete_id, cfrete_empparcod, cfrete_conhecimento, cfrete_serie, pardes as Transp, "
                        "cfrete_dlan, cfrete_demi, cfrete_comp_totalserv")
      << QStringLiteral("from cfrete ") << QStringLiteral("     left join par on cfrete_fornecedor_cod = parcod ")
      << QStringLiteral(" where cfrete_tipo = %1 ").arg(ParametroSQL(valores, QString(f.tipo)));
    if (!f.qualquerData) {
        const QString coluna = f.porEmissao ? QStringLiteral("cfrete_demi") : QStringLiteral("cfrete_dlan");
        // `de` is taken in its own statement because the order in which function arguments are
        // evaluated is unspecified; this way its value enters `valores` before that of `ate`.
        const QString de = ParametroSQL(valores, f.de);
        // The cast drops any time of day and between includes both ends, so a bill launched late
        // on the last day still counts.
        l << QStringLiteral(" and cast(%1 as date) between %2 and %3").arg(coluna, de, ParametroSQL(valores, f.ate));
    }
    if (!f.conhecimento.trimmed().isEmpty())
        l << QStringLiteral("and cfrete_conhecimento = %1 ")
                 .arg(ParametroSQL(valores, NumeroDoFiltro(f.conhecimento, "CTe")));
    // An invoice number matches a bill when any invoice linked to it through nfconhecfretecod has
    // that number.
    if (!f.nota.trimmed().isEmpty())
        l << QStringLiteral("and %1 in (select nfnum from nf where nfconhecfretecod = cfrete_id) ")
                 .arg(ParametroSQL(valores, NumeroDoFiltro(f.nota, "NFe")));
    if (!f.valor.trimmed().isEmpty()) {
        Decimal valor;
        if (!kv::LeNumeroDigitado(f.valor.trimmed(), &valor))
            throw Exception(QStringLiteral("Informe um valor válido em \"Valor\"."));
        // The value is typed in pt_BR form and compared exactly after rounding to four places, so
        // "150,5" finds only bills of exactly 150.50.
        l << QStringLiteral(" and cfrete_comp_totalserv = %1").arg(ParametroSQL(valores, valor.round(4).toVariant()));
    }
    if (!f.empresa.trimmed().isEmpty())
        l << QStringLiteral(" and cfrete_empparcod = %1")
                 .arg(ParametroSQL(valores, NumeroDoFiltro(f.empresa, "Empresa")));
    if (!f.parceiro.trimmed().isEmpty())
        l << QStringLiteral(" and cfrete_fornecedor_cod = %1")
                 .arg(ParametroSQL(valores, NumeroDoFiltro(f.parceiro, "Parceiro")));
    // Only a column of the result may order or search it.
    static const QStringList colunas{QStringLiteral("cfrete_id"),           QStringLiteral("cfrete_empparcod"),
                                     QStringLiteral("cfrete_conhecimento"), QStringLiteral("cfrete_serie"),
                                     QStringLiteral("transp"),              QStringLiteral("cfrete_dlan"),
                                     QStringLiteral("cfrete_demi"),         QStringLiteral("cfrete_comp_totalserv")};
    // The search column is checked against the list because it goes into the SQL text. "transp" is
    // the select's alias, which a where clause cannot use, so pardes is searched instead. The
    // pattern is compared with the column's upper-cased text.
    if (colunas.contains(f.busca) && !f.padrao.isEmpty()) {
        const QString expressao = f.busca == QLatin1String("transp") ? QStringLiteral("pardes") : f.busca;
        l << QStringLiteral(" and UPPER(cast(%1 as varchar(254))) like %2")
                 .arg(expressao, ParametroSQL(valores, f.padrao));
    }
    // An order not in the list, including the empty order before any title click, falls back to
    // the newest bills first.
    if (colunas.contains(f.ordem))
        l << QStringLiteral("order by %1%2 ").arg(f.ordem, f.decrescente ? QStringLiteral(" desc") : QString());
    else
        l << QStringLiteral("order by cfrete_id desc ");
    return l.join(QLatin1Char('\n'));
}

} // namespace kv

TFormCTEBusca::TFormCTEBusca(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCTEBusca"));
    SetCaption(QStringLiteral("Busca - [v23.09.27.01]"));
    QBusca.SetName(QStringLiteral("QBusca"));
    QBusca.SetDatabase(vuzov);
    DsBusca.SetDataSet(&QBusca);

    GroupBoxFiltro = new TGroupBox(this, QStringLiteral("Filtro"));
    GroupBoxFiltro->setGeometry(4, 4, 752, 150);
    QWidget *g = GroupBoxFiltro;
    kv::RotuloEm(g, "Parceiro", 8, 16);
    EditParceiro = new TEdit(g);
    EditParceiro->SetName(QStringLiteral("EditParceiro"));
    EditParceiro->SetBounds(8, 34, 60, 22);
    auto *bbParceiro = kv::BotaoBusca(g, "bbParceiro", 70, 34);
    EditParceiroDes = kv::CaixaDescricao(g, "EditParceiroDes", 98, 34, 250);
    EditParceiroFan = kv::CaixaDescricao(g, "EditParceiroFan", 352, 34, 160);
    new TCriadorLookup(EditParceiro, {EditParceiroDes, EditParceiroFan}, bbParceiro,
                       ProvedorSQL(QStringLiteral("select pardes, parfan from par where parcod=:0 "),
                                   QStringLiteral("select parcod, pardes, parfan, parcnpjcpf, mundes, parbai, parrua, "
                                                  "parfone, parcel from par left join mun on muncod = parmuncod "
                                                  "where pardes like :0 order by pardes")));
    EditCTe = kv::LeituraEm(g, "EditCTe", "CTe", 520, 16, 80);
    EditNFe = kv::LeituraEm(g, "EditNFe", "NFe", 606, 16, 80);
    for (TEdit *e : {EditCTe, EditNFe}) {
        // The two boxes that LeituraEm makes read-only are opened for typing and accept digits
        // only, matching what NumeroDoFiltro parses.
        e->SetReadOnly(false);
        (new TCompCtrl(e))->AceitarDigitos();
    }
    kv::RotuloEm(g, "Empresa", 8, 60);
    EditEmpresa = new TEdit(g);
    EditEmpresa->SetName(QStringLiteral("EditEmpresa"));
    EditEmpresa->SetBounds(8, 78, 60, 22);
    auto *bbEmpresa = kv::BotaoBusca(g, "bbEmpresa", 70, 78);
    EditEmpresaDes = kv::CaixaDescricao(g, "EditEmpresaDes", 98, 78, 250);
    EditEmpresaFan = kv::CaixaDescricao(g, "EditEmpresaFan", 352, 78, 160);
    new TCriadorLookup(EditEmpresa, {EditEmpresaDes, EditEmpresaFan}, bbEmpresa,
                       ProvedorSQL(QStringLiteral("Select pardes,parfan from par join emp on parcod = empparcod and "
                                                  "parcod = :0 Order By pardes"),
                                   QStringLiteral("Select parcod,pardes,parfan,parcnpjcpf from par join emp on parcod "
                                                  "= empparcod where pardes like :0 Order By pardes")));
    EditValor = kv::LeituraEm(g, "EditValor", "Valor", 520, 60, 100);
    EditValor->SetReadOnly(false);
    (new TCompCtrl(EditValor))->AceitarNumeros();
    kv::RotuloEm(g, "Período", 8, 104);
    DataIni = kv::DataEm(g, "DataIni", 8, 120);
    DataFim = kv::DataEm(g, "DataFim", 120, 120);
    // The default period is the last seven days by the server's date, not the workstation's.
    const QDate hoje = DataHoraServidor().date();
    DataIni->SetDate(hoje.addDays(-7));
    DataFim->SetDate(hoje);
    cbQualquerData = kv::CaixaEm(g, "cbQualquerData", "Qualquer Data", 230, 122, 120);
    rgData =
        kv::EscolhaEm(g, "rgData", "", {QStringLiteral("Lançamento"), QStringLiteral("Emissão")}, 0, 360, 96, 200, 2);
    bbSelecionar = new TButton(g);
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetCaption(QStringLiteral("Selecionar"));
    bbSelecionar->setGeometry(640, 110, 100, 30);
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };

    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsBusca, 4, 160, 752, 300,
                          {{"cfrete_id", "Cód"},
                           {"cfrete_empparcod", "Empresa"},
                           {"cfrete_conhecimento", "CTe"},
                           {"cfrete_serie", "Serie"},
                           {"transp", "Fornecedor"},
                           {"cfrete_dlan", "D.Lançamento"},
                           {"cfrete_demi", "D.Emissão"},
                           {"cfrete_comp_totalserv", "Valor"}});
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    DBGrid1->OnColEnter = [this](TObject *s) { DBGrid1ColEnter(s); };
    DBGrid1->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
    // Enter chooses the row just as a double click does; Esc closes the query and then the window.
    DBGrid1->OnKeyDown = [this](TObject *s, quint16 &k, TShiftState) {
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            DBGrid1DblClick(s);
        else if (k == Qt::Key_Escape) {
            QBusca.Close();
            Close();
        }
    };
    resize(760, 470);
    // Shown modally by its owner, which frees it.
    OnClose = [](TObject *, TCloseAction &a) { a = caHide; };
}

TFormCTEBusca::~TFormCTEBusca() = default;

void TFormCTEBusca::bbSelecionarClick(TObject *)
{
    // A new selection lists every row of the filters again.
    m_padrao.clear();
    // Panel 1 shows the typed search text, so it is cleared along with the pattern.
    StatusBar1->Panels(1)->SetText(QString());
    abre();
}

void TFormCTEBusca::abre()
{
    // m_reabrindo stays true while the query reopens and returns to its old value when abre ends,
    // even through an exception, so DBGrid1ColEnter ignores the column changes the reopen causes.
    const QScopedValueRollback<bool> guarda(m_reabrindo, true);
    kv::ComAviso([this] {
        kv::FiltroBuscaCTe f;
        // Mode 0 lists entry bills ('E'); any other mode lists exit bills ('S').
        f.tipo = m_modo == 0 ? QLatin1Char('E') : QLatin1Char('S');
        f.qualquerData = cbQualquerData->isChecked();
        f.porEmissao = rgData->ItemIndex() == 1;
        f.de = DataIni->Date();
        f.ate = DataFim->Date();
        f.conhecimento = EditCTe->Text();
        f.nota = EditNFe->Text();
        f.valor = EditValor->Text();
        f.empresa = EditEmpresa->Text();
        f.parceiro = EditParceiro->Text();
        f.ordem = m_ordem;
        f.decrescente = m_decrescente;
        f.busca = m_busca;
        f.padrao = m_padrao;
        QVariantList valores;
        kv::AbreComValores(QBusca, kv::SQLBuscaCTe(f, valores), valores);
    });
}

void TFormCTEBusca::DBGrid1DblClick(TObject *)
{
    // Nothing is chosen before the first selection or from an empty list. OnEscolha is optional,
    // and the modal result is set either way.
    if (!QBusca.Active() || QBusca.IsEmpty())
        return;
    const int id = QBusca.FieldByName(QStringLiteral("cfrete_id"))->AsInteger();
    if (OnEscolha)
        OnEscolha(id);
    SetModalResult(mrOk);
}

void TFormCTEBusca::DBGrid1TitleClick(TColumn *Column)
{
    const QString campo = Column->FieldName().toLower();
    // Clicking the ordered column again flips the direction, and any other column starts
    // ascending. Example: clicking Valor once orders ascending, a second click orders descending,
    // and clicking CTe then orders ascending.
    m_decrescente = campo == m_ordem && !m_decrescente;
    m_ordem = campo;
    // Every row again, in the new order, and typing goes on in that column.
    m_padrao.clear();
    m_coluna = Column->Index();
    DBGrid1->SetSelectedIndex(m_coluna);
    StatusBar1->Panels(0)->SetText(QStringLiteral("Busca por ") + Column->Title()->Caption().toUpper() +
                                   QLatin1Char(':'));
    StatusBar1->Panels(1)->SetText(QString());
    // Before the first selection the list stays closed and only the new order is remembered.
    if (QBusca.Active())
        abre();
}

void TFormCTEBusca::DBGrid1ColEnter(TObject *)
{
    // Column changes caused by a reopen are not the user's, so they must not move the search
    // column.
    if (m_reabrindo)
        return;
    m_coluna = DBGrid1->SelectedIndex();
    kv::SegueTipoColuna(m_colunaTexto, kv::MostraColunaBusca(StatusBar1, DBGrid1->Columns(DBGrid1->SelectedIndex())));
}

void TFormCTEBusca::DBGrid1KeyPress(TObject *, QChar &Key)
{
    // The column the user is in, also while the list is empty.
    const int indice = m_coluna >= 0 ? m_coluna : DBGrid1->SelectedIndex();
    TColumn *coluna = DBGrid1->Columns(indice);
    // Nothing is listed before the first selection.
    if (!QBusca.Active() || !coluna || !coluna->Field()) {
        // Clearing the key stops the grid from acting on it.
        Key = QChar();
        return;
    }
    // The column's type decides which keys FiltraTeclaBusca lets through.
    kv::SegueTipoColuna(m_colunaTexto, kv::TipoColuna(coluna->Field()));
    kv::FiltraTeclaBusca(Key, m_colunaTexto, false);
    // Enter and Esc are the grid's own keys.
    if (Key.isNull() || Key == QChar(13) || Key == QChar(27))
        return;
    // The new text builds on what panel 1 already shows.
    const QString texto = kv::DigitaTextoBusca(StatusBar1->Panels(1)->Text(), Key);
    Key = QChar();
    const QString campo = coluna->FieldName().toLower();
    if (campo != m_busca) {
        // Searching another column orders by it, the way the list was
        // ordered (the newest bills first by default).
        if (m_ordem.isEmpty())
            m_decrescente = true;
        m_busca = campo;
        m_ordem = campo;
    }
    // The pattern is built according to the column's type and name from the accumulated text.
    m_padrao = kv::PadraoBusca(texto, m_colunaTexto, campo);
    StatusBar1->Panels(1)->SetText(texto);
    abre();
    // Putting the selection back on the typed column fires DBGrid1ColEnter; the guard keeps that
    // from resetting m_coluna or the column type.
    const QScopedValueRollback<bool> guarda(m_reabrindo, true);
    DBGrid1->SetSelectedIndex(indice);
}
