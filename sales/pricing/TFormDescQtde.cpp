/*
 * Maintains quantity-discount policies. Each policy is a header record (product, packaging,
 * company, location, plan, book, validity dates and average term) plus a grid of quantity ranges,
 * each with a percentage and a value. CriarDataSource creates the TDMDescQtde module that every
 * handler reaches through m_dm, binds the header controls to DsDescQtde and the grid to
 * DsIDescQtde, and wires the code look-ups. EstadoCRUD1 calls MudouRegistro on each record change
 * to load dates and descriptions, and MudouEstado on each state change to enable buttons. Ranges
 * are typed into four boxes and added on Enter in R$ Valor. The date pickers are unbound and are
 * copied into the record only when saving.
 */
#include "sales/pricing/TFormDescQtde.h"

#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TelaDigitada.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/TDMDescQtde.h"

#include <QApplication>
#include <QVariantList>

#include <functional>

TFormDescQtde *FormDescQtde = nullptr;

namespace {

// Shared by Buscar and Listagem: the typed text is matched against the product code as text,
// newest policy first.
const char *const sqlPesquisaDQ =
    "select dqcod as Codigo, dqdescricao as Descricao_Politica, dqprocod as Produto, "
    "cast(prodes||' '||uvedes as varchar(254)) as Descricao, dqdtini as Inicio, dqdtfim as Fim "
    "from descqtde join pro on procod = dqprocod join uve on uvecod = dquvecod "
    "where cast(dqprocod as varchar(254)) like :0 order by dqcod desc,dqprocod";

// The product search: the packagings of the products the current company
// stocks, by description.
QString SqlBuscaProdutoDQ()
{
    // The company code is the session integer written into the text, while the search text stays
    // parameter :0. The first two columns are product and packaging, the same shape as the
    // packaging list in DBEditProCodExit, so both go to Localiza with the same two code fields.
    return QStringLiteral("select procod, uvecod as EmbCod, prodes as Descricao, uvedes as Embalagem, proref as "
                          "Referência from pro join uve on uveprocod = procod join est on estprocod = procod "
                          "and estempparcod = ") +
           QString::number(CodigoEmpresa) + QStringLiteral(" where prodes like :0 order by Descricao");
}

// Runs a toolbar action; a refusal is shown as a warning and the record
// stays as it was. Returns whether the action went through.
bool ComAvisoDQ(const std::function<void()> &acao)
{
    // The action runs as given. When it throws an Exception, the message is shown at level 4 and
    // false is returned, so callers such as tbAlterarClick skip their next step.
    try {
        acao();
        return true;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return false;
    }
}

// Caption at y 4 and a 90-wide box at y 22 in the same column x, limited to 12 characters.
TEdit *EntradaDQ(QWidget *pai, const char *nome, const QString &rotulo, int x)
{
    kv::RotuloEm(pai, rotulo, x, 4, 90);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, 22, 90, 22);
    e->setMaxLength(12);
    return e;
}

// A range's quantity typed: a whole number; 0 for a text that is not, which
// the range's checks refuse before anything reads it.
int QuantidadeDQ(const TEdit *e)
{
    int q = 0;
    kv::LeInteiroDigitado(e->Text(), &q);
    return q;
}

} // namespace

TFormDescQtde::TFormDescQtde(QWidget *parent) : TFormCRUD(parent)
{
    SetName(QStringLiteral("FormDescQtde"));
    SetCaption(QStringLiteral("Política de Desconto por Quantidade"));
    resize(820, 600);

    PanelTitulo = new TPanel(this, QStringLiteral("POLÍTICA DE DESCONTO POR QUANTIDADE [v25.03.24.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(28);
    // Two extra actions on the CRUD toolbar; MudouEstado enables them only for a saved policy.
    tbAtivarDesativar = new TToolButton(ToolBar1, QStringLiteral("tbAtivarDesativar"), QStringLiteral("Ativar"));
    tbDuplicar = new TToolButton(ToolBar1, QStringLiteral("tbDuplicar"), QStringLiteral("Duplicar"));

    PanelDados = new TPanel(this);
    PanelDados->SetName(QStringLiteral("PanelDados"));
    PanelDados->SetAlign(alTop);
    PanelDados->SetHeight(300);
    QWidget *p = PanelDados;
    kv::RotuloEm(p, QStringLiteral("Descrição"), 8, 4);
    // The data source is left null here. CriarDataSource later binds every TDBEdit found under
    // PanelDados, so a new data edit placed on this panel is bound with no further code.
    DBEditDescricao = kv::EditDoCampo(p, nullptr, "DBEditDescricao", "dqdescricao", 8, 22, 500);
    kv::RotuloEm(p, QStringLiteral("Produto"), 8, 50);
    DBEditProCod = kv::EditDoCampo(p, nullptr, "DBEditProCod", "dqprocod", 8, 68, 70);
    bbPro = kv::BotaoBusca(p, "bbPro", 82, 68);
    EditProDes = kv::CaixaDescricao(p, "EditProDes", 110, 68, 300);
    DBEditUveCod = kv::EditDoCampo(p, nullptr, "DBEditUveCod", "dquvecod", 420, 68, 60);
    // The packaging comes from the product, never typed.
    DBEditUveCod->SetReadOnly(true);
    DBEditUveCod->SetTabStop(false);
    EditUveDes = kv::CaixaDescricao(p, "EditUveDes", 484, 68, 200);

    // Each row builds a caption, a bound code edit, a search button and a description box, and
    // stores them in the members named by its pointers. Rows step 44 pixels from y 96: Empresa at
    // 96, Localidade 140, Plano 184, Livro 228 and the hidden Praça 272.
    struct Linha {
        const char *rotulo, *nomeCodigo, *campo, *nomeBotao, *nomeDescricao;
        TDBEdit *TFormDescQtde::*codigo;
        TBitBtn *TFormDescQtde::*botao;
        TEdit *TFormDescQtde::*descricao;
    } linhas[] = {
        {"Empresa", "DBEditEmpCod", "dqempparcod", "bbEmp", "EditEmpDes", &TFormDescQtde::DBEditEmpCod,
         &TFormDescQtde::bbEmp, &TFormDescQtde::EditEmpDes},
        {"Localidade", "DBEditLocCod", "dqloccod", "bbLoc", "EditLocDes", &TFormDescQtde::DBEditLocCod,
         &TFormDescQtde::bbLoc, &TFormDescQtde::EditLocDes},
        {"Plano de Pag.", "DBEditPlpgCod", "dqplpgcod", "bbPlpg", "EditPlpgDes", &TFormDescQtde::DBEditPlpgCod,
         &TFormDescQtde::bbPlpg, &TFormDescQtde::EditPlpgDes},
        {"Livro de Preços", "DBEditLpCod", "dqlpcod", "bbLp", "EditLpDes", &TFormDescQtde::DBEditLpCod,
         &TFormDescQtde::bbLp, &TFormDescQtde::EditLpDes},
        {"Praça", "DBEditPracCod", "dqpraccod", "bbPrac", "EditPracDes", &TFormDescQtde::DBEditPracCod,
         &TFormDescQtde::bbPrac, &TFormDescQtde::EditPracDes},
    };
    int y = 96;
    for (const Linha &l : linhas) {
        kv::RotuloEm(p, QString::fromUtf8(l.rotulo), 8, y);
        this->*l.codigo = kv::EditDoCampo(p, nullptr, l.nomeCodigo, l.campo, 8, y + 18, 70);
        this->*l.botao = kv::BotaoBusca(p, l.nomeBotao, 82, y + 18);
        this->*l.descricao = kv::CaixaDescricao(p, l.nomeDescricao, 110, y + 18, 300);
        y += 44;
    }
    // The praça is kept in the table but not offered on this screen.
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditPracCod, bbPrac, EditPracDes})
        w->setVisible(false);

    kv::RotuloEm(p, QStringLiteral("Vigência"), 440, 96);
    // The validity dates are plain pickers, not data controls. MudouRegistro loads them from
    // dqdtini and dqdtfim, and tbGravarClick writes them back before saving.
    DTIni = new TDateTimePicker(p);
    DTIni->SetName(QStringLiteral("DTIni"));
    DTIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTIni->SetBounds(440, 114, 110, 22);
    DTFim = new TDateTimePicker(p);
    DTFim->SetName(QStringLiteral("DTFim"));
    DTFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTFim->SetBounds(560, 114, 110, 22);
    kv::RotuloEm(p, QStringLiteral("Prazo Médio"), 440, 140);
    DBEditPzMedio = kv::EditDoCampo(p, nullptr, "DBEditPzMedio", "dqatepzmedio", 440, 158, 70);
    DBCheckFV = kv::MarcaSimNao(p, nullptr, "DBCheckFV", "dqfv",
                                QStringLiteral("Disponível para Força de Vendas (Palm)"), 440, 190, 300);

    PanelCondicoes = new TPanel(this);
    PanelCondicoes->SetName(QStringLiteral("PanelCondicoes"));
    PanelCondicoes->SetAlign(alTop);
    PanelCondicoes->SetHeight(52);
    new TLabel(PanelCondicoes, QStringLiteral("Condições"));
    EditDe = EntradaDQ(PanelCondicoes, "EditDe", QStringLiteral("De (>=)"), 90);
    EditAte = EntradaDQ(PanelCondicoes, "EditAte", QStringLiteral("até (<=)"), 190);
    EditTaxa = EntradaDQ(PanelCondicoes, "EditTaxa", QStringLiteral("% Desconto"), 290);
    EditValor = EntradaDQ(PanelCondicoes, "EditValor", QStringLiteral("R$ Valor"), 390);
    // The quantities take digits only; the percentage and the value take the
    // keypad's point as their decimal comma.
    for (TEdit *e : {EditDe, EditAte})
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    for (TEdit *e : {EditTaxa, EditValor})
        kv::MarcaDigitacaoDecimal(e);
    // Read-only: ranges are added, changed and removed only through the entry boxes and
    // EditAteExit.
    DBGridFaixas = new TDBGrid(this);
    DBGridFaixas->SetName(QStringLiteral("DBGridFaixas"));
    DBGridFaixas->SetAlign(alClient);
    DBGridFaixas->SetReadOnly(true);

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAtivarDesativar->OnClick = [this](TObject *s) { tbAtivarDesativarClick(s); };
    tbDuplicar->OnClick = [this](TObject *s) { tbDuplicarClick(s); };
    // The code on entry is kept so that DBEditProCodExit acts only when the code was changed.
    DBEditProCod->OnEnter = [this](TObject *) { m_produtoNaEntrada = DBEditProCod->Text(); };
    DBEditProCod->OnExit = [this](TObject *s) { DBEditProCodExit(s); };
    bbPro->OnClick = [this](TObject *) {
        Localiza(DataSourceCRUD(), {DBEditProCod, DBEditUveCod}, {EditProDes, EditUveDes}, SqlBuscaProdutoDQ(), true,
                 true, true);
    };
    EditAte->OnExit = [this](TObject *s) { EditAteExit(s); };
    EditValor->OnKeyPress = [this](TObject *s, QChar &k) { EditValorKeyPress(s, k); };
    DBGridFaixas->OnDblClick = [this](TObject *s) { DBGridFaixasDblClick(s); };
    // Enter in "R$ Valor" adds the range instead of moving to the next control.
    OnKeyPress = [this](TObject *s, QChar &k) {
        if (!EditValor->hasFocus())
            FormKeyPress(s, k);
    };
    // Leaving the entry panel for another control of the screen forgets a
    // half-typed range; a message box over the screen does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *depois) {
        if (antes && depois && depois->window() == this && PanelCondicoes->isAncestorOf(antes) &&
            !PanelCondicoes->isAncestorOf(depois))
            LimpaEntrada();
    });
    // The CRUD state object reports record and state changes through these two callbacks.
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { MudouRegistro(d); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { MudouEstado(e); };
}

TFormDescQtde::~TFormDescQtde()
{
    // Cleared only when the global still points to this form.
    if (FormDescQtde == this)
        FormDescQtde = nullptr;
}

TDataSource *TFormDescQtde::CriarDataSource()
{
    // The module is created here, not in the constructor, so m_dm is null until this runs;
    // Editando checks for that.
    m_dm = new TDMDescQtde(this);
    for (TDBEdit *edit : PanelDados->findChildren<TDBEdit *>())
        edit->SetDataSource(&m_dm->DsDescQtde);
    // The check box is not a TDBEdit and is bound on its own. The product and packaging edits are
    // among the TDBEdits bound above.
    DBCheckFV->SetDataSource(&m_dm->DsDescQtde);
    DBGridFaixas->SetDataSource(&m_dm->DsIDescQtde);
    kv::AdicionaColunas(DBGridFaixas, {{"dqiqtde", "QT De (>=)", 90},
                                       {"dqiqtate", "Qt Até (<=) ", 90},
                                       {"dqitaxa", "% Desconto", 90},
                                       {"dqivl", "R$ Valor", 90}});

    // The company look-up is written out in full because its description comes from par through
    // emp.
    const TProvedorSQL empresa = kv::ProvedorFixo(QStringLiteral("select pardes as Descrição from emp join par on parcod = "
                                                       "empparcod where (empparcod = :0)"),
                                        QStringLiteral("select empparcod as Código,pardes as Descrição from emp join "
                                                       "par on parcod = empparcod where (Cast(pardes as varchar(254)) "
                                                       "like :0) order by Descrição"));
    new TCriadorLookup(DBEditEmpCod, {EditEmpDes}, bbEmp, empresa);
    // Each code edit is paired with its provider so that tbGravarClick can recheck a code field
    // left with focus.
    m_codigos << qMakePair(static_cast<QWidget *>(DBEditEmpCod), empresa);
    const struct {
        TDBEdit *codigo;
        TEdit *descricao;
        TBitBtn *botao;
        const char *tabela, *chave, *descricoes;
    } lookups[] = {
        {DBEditPlpgCod, EditPlpgDes, bbPlpg, "plpg", "plpgcod", "plpgdes as descricao "},
        {DBEditLocCod, EditLocDes, bbLoc, "loc", "loccod", "locdes as descricao "},
        {DBEditPracCod, EditPracDes, bbPrac, "prac", "praccod", "pracdes as descricao "},
        {DBEditLpCod, EditLpDes, bbLp, "lp", "lpcod", "lpdes as descricao "},
    };
    for (const auto &l : lookups) {
        // The other four look-ups are generated from table, key and description column; the hidden
        // praça gets one too.
        const TProvedorSQL provedor = TCriadorSQL(QString::fromLatin1(l.tabela), QString::fromLatin1(l.chave),
                                                  QString::fromLatin1(l.descricoes))
                                          .Provedor();
        new TCriadorLookup(l.codigo, {l.descricao}, l.botao, provedor);
        m_codigos << qMakePair(static_cast<QWidget *>(l.codigo), provedor);
    }
    // The average term is a number of days: digits only.
    (new TCompCtrl(DBEditPzMedio))->AceitarDigitos();
    // The header source is returned; the ranges' source is reached through m_dm.
    return &m_dm->DsDescQtde;
}

bool TFormDescQtde::Editando() const
{
    // Before CriarDataSource has run there is no module, which counts as not editing.
    const TDataSetState s = m_dm ? m_dm->QDescQtde.State() : dsInactive;
    return s == dsInsert || s == dsEdit;
}

void TFormDescQtde::MudouRegistro(TDataSet *DataSet)
{
    // A code above 0 is a stored policy. A new record has none yet, so the pickers keep what
    // tbNovoClick set and m_utilizada is false.
    const int codigo = DataSet->FieldByName(QStringLiteral("dqcod"))->AsInteger();
    if (codigo > 0) {
        DTIni->SetDate(DataSet->FieldByName(QStringLiteral("dqdtini"))->AsDate());
        DTFim->SetDate(DataSet->FieldByName(QStringLiteral("dqdtfim"))->AsDate());
        // m_utilizada records whether BuscaPedidoComPolitica found a match for this policy.
        m_utilizada = m_dm->BuscaPedidoComPolitica().encontrado;
    } else {
        m_utilizada = false;
    }
    // The button offers the opposite of the stored status: 'A' shows Desativar, anything else
    // shows Ativar.
    tbAtivarDesativar->SetCaption(DataSet->FieldByName(QStringLiteral("dqsta"))->AsString() == QLatin1String("A")
                                      ? QStringLiteral("Desativar")
                                      : QStringLiteral("Ativar"));
    // One row, looked up by the policy code, fills the seven description boxes in the order of its
    // columns.
    PreencheControles(
        QStringLiteral("select (select prodes from pro where procod = dqprocod), "
                       "(select uvedes from uve where uvecod = dquvecod), "
                       "(select pardes from par where parcod = dqempparcod), "
                       "(select plpgdes from plpg where plpgcod = dqplpgcod), "
                       "(select locdes from loc where loccod = dqloccod), "
                       "(select lpdes from lp where lpcod = dqlpcod), "
                       "(select pracdes from prac where praccod = dqpraccod) from descqtde where dqcod = :0"),
        codigo, {EditProDes, EditUveDes, EditEmpDes, EditPlpgDes, EditLocDes, EditLpDes, EditPracDes});
}

void TFormDescQtde::MudouEstado(TEstadoTela estado)
{
    const bool editando = estado != tetConsulta;
    // The search buttons work only outside consultation.
    for (TBitBtn *b : {bbPro, bbEmp, bbLoc, bbPlpg, bbPrac, bbLp})
        b->SetEnabled(editando);
    // Only a policy the database holds as shown is switched or copied.
    const bool salva = !editando && m_dm && m_dm->QDescQtde.Active() && !m_dm->QDescQtde.IsEmpty() &&
                       !m_dm->QDescQtde.UpdatesPending() &&
                       m_dm->QDescQtde.FieldByName(QStringLiteral("dqcod"))->AsInteger() > 0;
    tbAtivarDesativar->SetEnabled(salva);
    tbDuplicar->SetEnabled(salva);
}

void TFormDescQtde::tbNovoClick(TObject *)
{
    // A first Novo with nothing loaded opens an empty set to insert into.
    if (!m_dm->QDescQtde.Active())
        Controle()->AbrirVazio();
    Controle()->Novo();
    // Both dates default to the server's date, not the workstation's.
    const QDate hoje = DataHoraServidor().date();
    DTIni->SetDate(hoje);
    DTFim->SetDate(hoje);
}

void TFormDescQtde::tbAlterarClick(TObject *)
{
    // A refusal from VerificaPoliticaUtilizada is shown, and the record is not put into edit.
    if (ComAvisoDQ([this] { m_dm->VerificaPoliticaUtilizada(); }))
        Controle()->Alterar();
}

void TFormDescQtde::tbGravarClick(TObject *)
{
    ComAvisoDQ([this] {
        // The guard covers both header and ranges. Gravada is reached only when nothing threw; a
        // throw returns through ComAvisoDQ as a warning.
        kv::TelaDigitada digitada(this, {&m_dm->QDescQtde, &m_dm->QIDescQtde});
        // A code field that still has focus is checked with its provider here, before the record
        // is written.
        for (const auto &[codigo, provedor] : m_codigos)
            if (codigo->hasFocus())
                ConfereCodigo(codigo, provedor);
        // The unbound pickers are copied into the record just before Gravar.
        m_dm->QDescQtde.FieldByName(QStringLiteral("dqdtini"))->SetValue(DTIni->Date());
        m_dm->QDescQtde.FieldByName(QStringLiteral("dqdtfim"))->SetValue(DTFim->Date());
        m_dm->Gravar();
        digitada.Gravada();
    });
}

void TFormDescQtde::tbExcluirClick(TObject *)
{
    ComAvisoDQ([this] {
        // A refused deletion gives the policy back on the screen.
        kv::TelaDigitada digitada(this, {&m_dm->QDescQtde, &m_dm->QIDescQtde});
        // The confirmation names the policy by its product code.
        ConfirmaExclusao(&m_dm->DsDescQtde, m_dm->QDescQtde.FieldByName(QStringLiteral("dqprocod"))->AsString(),
                         QStringLiteral("Política de Desconto por Quantidade"));
        digitada.Gravada();
    });
}

void TFormDescQtde::tbAtivarDesativarClick(TObject *)
{
    QString status;
    // status is captured by reference, so the status returned by AtivarDesativar is known after
    // the action. The message is shown only when the action went through; for example, 'A' reads
    // 'Política ativada.'
    if (ComAvisoDQ([&] {
            kv::TelaDigitada digitada(this, {&m_dm->QDescQtde, &m_dm->QIDescQtde});
            status = m_dm->AtivarDesativar();
            digitada.Gravada();
        }))
        Mensagem(status == QLatin1String("A") ? QStringLiteral("Política ativada.")
                                              : QStringLiteral("Política desativada."),
                 8);
}

void TFormDescQtde::tbDuplicarClick(TObject *)
{
    // Not wrapped in ComAvisoDQ; focus then goes to the description box.
    m_dm->Duplicar();
    DBEditDescricao->SetFocus();
}

void TFormDescQtde::tbBuscarClick(TObject *)
{
    Pesquisa(QString::fromLatin1(sqlPesquisaDQ), &m_dm->DsDescQtde, DBEditDescricao, true);
}

void TFormDescQtde::tbListagemClick(TObject *)
{
    Listagem(&m_dm->DsDescQtde, QStringLiteral("Desconto por Quantidade"), QString::fromLatin1(sqlPesquisaDQ));
}

void TFormDescQtde::DBEditProCodExit(TObject *)
{
    // Acts only while editing and when the code differs from the one on entry. The new code
    // becomes the remembered one first, so leaving again after a search does not repeat it.
    if (!Editando() || DBEditProCod->Text() == m_produtoNaEntrada)
        return;
    m_produtoNaEntrada = DBEditProCod->Text();
    bool ok = false;
    const int produto = DBEditProCod->Text().trimmed().toInt(&ok);
    TField *embalagem = m_dm->QDescQtde.FieldByName(QStringLiteral("dquvecod"));
    // A code that is not a positive number clears the packaging field and both descriptions.
    if (!ok || produto <= 0) {
        embalagem->Clear();
        EditProDes->SetText(QString());
        EditUveDes->SetText(QString());
        return;
    }
    // The number of packagings decides the path; exactly one fills the descriptions and the
    // packaging at once.
    const int embalagens =
        RetornaValor(QStringLiteral("select count(*) from uve where uveprocod = :0"), produto).toInt();
    if (embalagens == 1) {
        const QVariantList linha =
            RetornaValor(QStringLiteral("select prodes, uvecod, uvedes from pro join uve on uveprocod = procod "
                                        "where procod = :0"),
                         produto)
                .toList();
        EditProDes->SetText(linha.value(0).toString());
        embalagem->SetValue(linha.value(1));
        EditUveDes->SetText(linha.value(2).toString());
        return;
    }
    // An unknown code opens the product search; several packagings open a
    // list of the product's packagings to choose from.
    const QString sql =
        embalagens == 0
            ? SqlBuscaProdutoDQ()
            : QStringLiteral("select procod, uvecod as EmbCod, prodes as Descricao, uvedes as Embalagem, uveun as UN, "
                             "uvemult as Mult, proref as Referência, uvecodbar as Cod_Barras from pro "
                             "join uve on uveprocod = procod where procod = ") +
                  QString::number(produto) + QStringLiteral(" and cast(uvedes as varchar(254)) like :0 order by uvecod");
    // Example: product 150 with three packagings lists its three rows, with procod fixed at 150
    // and filtered by packaging description. A code with no packagings opens the company's product
    // search instead.
    Localiza(&m_dm->DsDescQtde, {DBEditProCod, DBEditUveCod}, {EditProDes, EditUveDes}, sql, true, true, true);
}

void TFormDescQtde::EditAteExit(TObject *)
{
    // Only two whole quantities name a range; anything else is refused when
    // the range is added.
    int de = 0, ate = 0;
    // If either box does not hold a whole number, the exit ends here without a message.
    if (!kv::LeInteiroDigitado(EditDe->Text(), &de) || !kv::LeInteiroDigitado(EditAte->Text(), &ate))
        return;
    // Nothing more happens unless the policy already has this exact range.
    if (!m_dm->ExisteIntervalo(de, ate))
        return;
    // The answer is compared with the names 'mrAlterar' and 'mrExcluir'; any other answer just
    // clears the boxes.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        // The rate is read from QIDescQtde's current row and shown with two decimals in Brazilian
        // form. Focus then goes back to De so the range can be retyped.
        EditTaxa->SetText(m_dm->QIDescQtde.FieldByName(QStringLiteral("dqitaxa"))->AsDecimal().toBr(2));
        EditDe->SetFocus();
    } else if (escolha == QLatin1String("mrExcluir")) {
        // The range is removed from the policy and the boxes are emptied.
        m_dm->ExcluiIntervalo(de, ate);
        LimpaEntrada();
    } else {
        LimpaEntrada();
    }
}

void TFormDescQtde::EditValorKeyPress(TObject *, QChar &Key)
{
    // Enter adds a range only while the policy is being edited; otherwise the key passes
    // unchanged.
    if (Key != QChar(13) || !Editando())
        return;
    Key = QChar();
    // ConfereIntervalo checks the four texts as typed. A refusal carries its message and the index
    // of the box to fix, in the order De, Até, % Desconto, R$ Valor; index 2, for example, focuses
    // EditTaxa.
    const auto recusa =
        TDMDescQtde::ConfereIntervalo(EditDe->Text(), EditAte->Text(), EditTaxa->Text(), EditValor->Text());
    if (!recusa.mensagem.isEmpty()) {
        Mensagem(recusa.mensagem, 4);
        TEdit *const entradas[] = {EditDe, EditAte, EditTaxa, EditValor};
        entradas[recusa.entrada]->SetFocus();
        return;
    }
    // Only checked text reaches here, so the quantities read as whole numbers and the rate and
    // value are converted by NumeroDigitado.
    m_dm->LancaIntervalo(QuantidadeDQ(EditDe), QuantidadeDQ(EditAte), TDMDescQtde::NumeroDigitado(EditTaxa->Text()),
                         TDMDescQtde::NumeroDigitado(EditValor->Text()));
    // The boxes are cleared and focus returns to De for the next range.
    LimpaEntrada();
    EditDe->SetFocus();
}

void TFormDescQtde::DBGridFaixasDblClick(TObject *)
{
    // Does nothing when the ranges are closed or empty.
    if (!m_dm->QIDescQtde.Active() || m_dm->QIDescQtde.IsEmpty())
        return;
    EditDe->SetText(m_dm->QIDescQtde.FieldByName(QStringLiteral("dqiqtde"))->AsString());
    EditAte->SetText(m_dm->QIDescQtde.FieldByName(QStringLiteral("dqiqtate"))->AsString());
    // Runs the same check as leaving Até. That check finds the range just copied and offers to
    // alter or delete it.
    EditAteExit(EditAte);
}

void TFormDescQtde::LimpaEntrada()
{
    // Empties all four boxes; the grid is not touched.
    for (TEdit *e : {EditDe, EditAte, EditTaxa, EditValor})
        e->SetText(QString());
}
