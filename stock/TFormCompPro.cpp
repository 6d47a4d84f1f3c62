/*
 * Builds the product composition screen around TDMComposicaoPro, which holds the raw-material and
 * cost-item queries and the product being composed. A product is chosen through the search shared
 * by tbNovo, tbBuscar and bbPro. QueryPro then reads the product's header, and its after-scroll
 * handler opens the module on that product and refreshes the totals. m_estado moves between
 * consulting and the two editing states, and DefineEstado sets the groups and toolbar to match.
 * While editing, picking a code already in a grid offers change or delete, and Enter in the
 * quantity or value field hands the typed line to the module. tbGravar saves; Escape cancels and
 * reloads.
 */
#include "stock/TFormCompPro.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "stock/ControlesProducao.h"
#include "stock/TDMComposicaoPro.h"

#include <QCoreApplication>

// Reset by the destructor only while it still points to the instance being destroyed.
TFormCompPro *FormCompPro = nullptr;

namespace {

// Display fields are painted as read-only information, typed fields white.
constexpr TColor kCorInformacao = clInfoBk;

// A typed figure: its text read, or the field's refusal.
std::optional<kv::Decimal> digitado(TEdit *e, const QString &campo)
{
    // Empty text yields nullopt, so callers can tell "not typed" apart from zero.
    const QString t = e->Text().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    kv::Decimal d;
    // For text LeNumeroDigitado cannot read, the field's own message is shown, focus returns to
    // the field and Abort() is called. Unreadable text is therefore never taken as an empty
    // figure.
    if (!kv::LeNumeroDigitado(t, &d)) {
        Mensagem(ValorInvalidoCampo(campo), 4);
        e->SetFocus();
        Abort();
    }
    return d;
}

// Enter hands the field to `lanca`; otherwise only a number passes.
void teclaValor(TEdit *e, QChar &Key, const std::function<void()> &lanca)
{
    // Enter is consumed before `lanca` runs. Any other key goes through FiltraValor, which is
    // given the field's current text.
    if (Key == QChar(VK_RETURN)) {
        Key = QChar();
        lanca();
        return;
    }
    FiltraValor(Key, e->Text(), false, false);
}

} // namespace

TFormCompPro::TFormCompPro(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCompPro"));
    SetCaption(QStringLiteral("Composição de Produto"));
    SetKeyPreview(true);
    resize(900, 660);

    // The module is parented to the application instance and deleted explicitly in the destructor.
    // DataModuleCreate runs right after construction.
    DM = new TDMComposicaoPro(QCoreApplication::instance());
    DM->DataModuleCreate();
    QueryPro.SetName(QStringLiteral("QueryPro"));
    QueryPro.SetDatabase(vuzov);
    // :0 is the product code and :1 the company. The inner joins require a 'P' packaging, a brand
    // and a stock row in that company. A product missing any of these gives an empty result, and
    // the module is then opened on product 0.
    QueryPro.SQL.SetText(QStringLiteral("select procod,prodes as Descrição,uvedes as Embalagem from pro join uve on "
                                        "uveprocod = procod and uvetipo = 'P' join marcas on marcascod = promarcascod "
                                        "join est on estprocod = procod where procod = :0 and estempparcod = :1"));
    DsPro.SetDataSet(&QueryPro);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {nullptr, ""}, {&tbBuscar, "tbBuscar"}},
                               53, 36);
    // Print, help and exit are appended after the standard buttons.
    ToolButton1 = new TToolButton(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("&Imprimir"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("COMPOSIÇÃO DE PRODUTO[v24.12.19.01]"));

    gbPro = new TGroupBox(this, QStringLiteral("Produto"));
    gbPro->SetName(QStringLiteral("gbPro"));
    gbPro->SetBounds(8, 78, 884, 66);
    EditPro = kv::EditRotuladoEm(gbPro, "EditPro", "Código", 8, 18, 80, true);
    bbPro = kv::BotaoBusca(gbPro, "bbPro", 90, 34);
    // bbPro exists but stays hidden; tbNovo and tbBuscar reach its handler.
    bbPro->setVisible(false);
    EditProRef = kv::EditRotuladoEm(gbPro, "EditProRef", "Referência", 118, 18, 110, true);
    EditProDes = kv::EditRotuladoEm(gbPro, "EditProDes", "Descrição", 236, 18, 330, true);
    EditEmbDes = kv::EditRotuladoEm(gbPro, "EditEmbDes", "Embalagem", 574, 18, 140, true);
    EditProTipo = kv::EditRotuladoEm(gbPro, "EditProTipo", "Tipo", 722, 18, 44, true);
    // The finished quantity is bound to the module's proacabqtde field, and TCompCtrl lets only
    // numbers in.
    DBEdit8 = kv::EditComRotulo(gbPro, &DM->DsProAcab, "DBEdit8", "proacabqtde", QStringLiteral("Quantidade"), 774,
                                18, 100);
    (new TCompCtrl(DBEdit8))->AceitarNumeros();

    gbMP = new TGroupBox(this, QStringLiteral("Matérias - Primas"));
    gbMP->SetName(QStringLiteral("gbMP"));
    gbMP->SetBounds(8, 150, 884, 272);
    editMpCod = kv::EditRotuladoEm(gbMP, "editMpCod", "Código", 8, 18, 70);
    bbMp = kv::BotaoBusca(gbMP, "bbMp", 80, 34);
    EditMpDes = kv::EditRotuladoEm(gbMP, "EditMpDes", "Descrição", 110, 18, 250);
    EditMpEmbDes = kv::EditRotuladoEm(gbMP, "EditMpEmbDes", "Embalagem", 368, 18, 110);
    EditMPRef = kv::EditRotuladoEm(gbMP, "EditMPRef", "Referência", 486, 18, 100);
    EditMPUvePeso = kv::EditRotuladoEm(gbMP, "EditMPUvePeso", "Peso", 594, 18, 70);
    EditCusto = kv::EditRotuladoEm(gbMP, "EditCusto", "Custo Contabil", 672, 18, 104);
    Editqtde = kv::EditRotuladoEm(gbMP, "Editqtde", "Qtde.", 784, 18, 90);
    DBGridProMP = kv::GradeEm(gbMP, "DBGridProMP", &DM->DsProMP, 8, 64, 868, 170,
                              {{"prompmpcod", "Código"},
                               {"prodes", "Descrição"},
                               {"uvedes", "Embalagem"},
                               {"uvepesobruto", "Peso"},
                               {"proref", "Referência"},
                               {"custo", "Custo Cont."},
                               {"prompmpqtde", "Qtde"},
                               {"custototal", "Custo Total"}});
    kv::RotuloEm(gbMP, "Custo Mat. Prima:", 8, 244);
    LabelTotalCusto = kv::RotuloValorEm(gbMP, "LabelTotalCusto", 130, 244, 140);
    kv::RotuloEm(gbMP, "Qtde. Ítens:", 300, 244);
    LabelItens = kv::RotuloValorEm(gbMP, "LabelItens", 390, 244, 80);
    kv::RotuloEm(gbMP, "Peso Total:", 520, 244);
    LabelTotalPeso = kv::RotuloValorEm(gbMP, "LabelTotalPeso", 600, 244, 140);

    gbICP = new TGroupBox(this, QStringLiteral("Ítens de Custo"));
    gbICP->SetName(QStringLiteral("gbICP"));
    gbICP->SetBounds(8, 428, 884, 196);
    EditICP = kv::EditRotuladoEm(gbICP, "EditICP", "Ítem de Custo", 8, 18, 70);
    bbICP = kv::BotaoBusca(gbICP, "bbICP", 80, 34);
    EditICPDes = kv::EditRotuladoEm(gbICP, "EditICPDes", "Descrição", 110, 18, 330);
    EditValor = kv::EditRotuladoEm(gbICP, "EditValor", "Valor", 448, 18, 110);
    DBGridProICP = kv::GradeEm(gbICP, "DBGridProICP", &DM->DsProICP, 8, 64, 868, 100,
                               {{"proicpicpcod", "Ítem"}, {"icpdes", "Descrição"}, {"proicpv", "Valor"}});
    LabelTotal = kv::RotuloValorEm(gbICP, "LabelTotal", 8, 170, 500);

    bbMp->OnClick = [this](TObject *s) { bbMpClick(s); };
    m_lookupMp = new TCriadorLookup(editMpCod, {EditMpDes, EditMPRef, EditMpEmbDes, EditMPUvePeso, EditCusto}, bbMp,
                                    [this](QObject *, quint8 tipo, QString &sql) {
                                        // The SQL depends on the product type in EditProTipo and
                                        // on the company, both read each time the lookup runs. The
                                        // search therefore follows the product currently loaded.
                                        // tipo 1 is the check of a typed code; any other tipo is
                                        // the search.
                                        sql = kv::SqlMateriaPrima(tipo == 1, EditProTipo->Text(), CodigoEmpresa);
                                    });
    bbICP->OnClick = [this](TObject *s) { bbICPClick(s); };
    m_lookupIcp = new TCriadorLookup(EditICP, {EditICPDes}, bbICP, [](QObject *, quint8 tipo, QString &sql) {
        sql = tipo == 1 ? QStringLiteral("select icpdes from icp where icpcod=:0")
                        : QStringLiteral("select icpcod,icpdes from icp where icpdes like :0 order by icpdes");
    });

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    // Three controls share bbProClick; the sender tells a new composition apart from a search.
    tbNovo->OnClick = [this](TObject *s) { bbProClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { bbProClick(s); };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    ToolButton1->OnClick = [this](TObject *s) { ToolButton1Click(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    QueryPro.AfterScroll = [this](TDataSet *d) { QueryProAfterScroll(d); };
    Editqtde->OnKeyPress = [this](TObject *s, QChar &k) { EditqtdeKeyPress(s, k); };
    EditValor->OnKeyPress = [this](TObject *s, QChar &k) { EditValorKeyPress(s, k); };
    DBGridProMP->OnDblClick = [this](TObject *s) { DBGridProMPDblClick(s); };
    DBGridProICP->OnDblClick = [this](TObject *s) { DBGridProICPDblClick(s); };
    // Starts in consulting, so the raw-material and cost-item groups stay disabled until tbNovo or
    // tbAlterar switches to editing.
    DefineEstado(Consultando);
}

TFormCompPro::~TFormCompPro()
{
    if (FormCompPro == this)
        FormCompPro = nullptr;
    delete DM;
}

void TFormCompPro::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    DefineEstado(Consultando);
}

void TFormCompPro::FormClose(TObject *Sender, TCloseAction &Action)
{
    FechaForm(this, &DM->QProICP);
    FechaForm(this, &DM->QProMP);
    TFormBase::FormClose(Sender, Action);
}

void TFormCompPro::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE) {
        Key = 0;
        // tbGravar is enabled only while editing, so its state tells whether there is anything to
        // lose. Outside editing, Escape just closes the screen.
        if (!tbGravar->isEnabled()) {
            Close();
            return;
        }
        if (!kv::confirmaDesistencia())
            return;
        // Every unsaved change goes; the product is read again.
        DM->Cancela();
        DefineEstado(Consultando);
        DM->Abre(DM->Produto);
        MostraTotais();
        return;
    }
    TFormBase::FormKeyDown(Sender, Key, Shift);
}

void TFormCompPro::FormKeyPress(TObject *Sender, QChar &Key)
{
    QWidget *foco = ActiveControl() ? ActiveControl()->Widget() : nullptr;
    // These two fields launch their line on Enter. Without this return, the form's key handling
    // would also act on that same Enter.
    if (foco == Editqtde || foco == EditValor)
        return;
    TeclaPressionada(Sender, Key);
}

void TFormCompPro::DefineEstado(Estado estado)
{
    m_estado = estado;
    // Both Inserindo and Alterando count as editing.
    const bool editando = estado != Consultando;
    // A product counts as loaded when DM->Produto is above zero. 0 is what QueryProAfterScroll
    // passes for an empty result, which keeps changing and printing off.
    const bool produto = DM->Produto > 0;
    tbAlterar->setEnabled(!editando && produto);
    tbNovo->setEnabled(!editando);
    tbBuscar->setEnabled(!editando);
    // Exit is disabled while editing, so the screen is left only after a save or an Escape.
    tbSair->setEnabled(!editando);
    tbGravar->setEnabled(editando);
    ToolButton1->setEnabled(!editando && produto);
    for (QWidget *w : std::initializer_list<QWidget *>{gbMP, gbICP, bbMp, bbICP})
        w->setEnabled(editando);
    DBGridProMP->SetReadOnly(!editando);
    DBGridProICP->SetReadOnly(!editando);
    // Fields filled by the lookups are never typeable. They take the information colour only while
    // editing.
    HabilitarControles({EditMpDes, EditMpEmbDes, EditMPUvePeso, EditMPRef, EditCusto, EditICPDes}, false,
                       editando ? kCorInformacao : clBtnFace);
    HabilitarControles({editMpCod, Editqtde, EditICP, EditValor}, editando, editando ? clWindow : clBtnFace);
    limpaItemCusto();
}

void TFormCompPro::MostraTotais()
{
    const kv::TotaisComposicao t = DM->Totais();
    // Costs show two decimals and the weight three; the item count is shown as a plain integer.
    LabelTotalCusto->SetCaption(t.custoMateriasPrimas.format(u"#,##0.00"));
    LabelItens->SetCaption(QString::number(t.materiasPrimas));
    LabelTotalPeso->SetCaption(t.peso.format(u"#,##0.000"));
    LabelTotal->SetCaption(QStringLiteral("Custo total da produção: ") + t.custoTotal.format(u"#,##0.00"));
}

void TFormCompPro::bbProClick(TObject *Sender)
{
    const bool novo = Sender == tbNovo;
    // Localiza shows the search, puts the chosen code in EditPro and fills the description fields.
    // The SQL differs between a new composition and a search. When nothing is chosen it returns
    // false and the screen is left as it was.
    if (!Localiza(nullptr, {EditPro}, {EditProRef, EditProDes, EditEmbDes, EditProTipo},
                  kv::SqlBuscaComposicao(novo, CodigoEmpresa), false, true, true))
        return;
    // Reopens QueryPro with the chosen code and the company.
    kv::AbreComValores(QueryPro, QueryPro.SQL.Text(), {StrToInt(EditPro->Text().trimmed()), CodigoEmpresa});
    if (QueryPro.IsEmpty())
        QueryProAfterScroll(&QueryPro);
    if (novo) {
        // The finished product is put into edit before the state changes, as in tbAlterarClick.
        DM->EditaAcabado();
        DefineEstado(Inserindo);
        editMpCod->SetFocus();
    } else {
        DefineEstado(Consultando);
    }
}

void TFormCompPro::QueryProAfterScroll(TDataSet *DataSet)
{
    DM->Abre(DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("procod"))->AsInteger());
    MostraTotais();
}

void TFormCompPro::tbAlterarClick(TObject *)
{
    if (DM->Produto <= 0)
        return;
    // A composition that ComposicaoBloqueada reports for this product and company cannot be
    // changed; the kv::ComposicaoEmProducao message is shown instead.
    if (kv::ComposicaoBloqueada(DM->Produto, CodigoEmpresa)) {
        Mensagem(QString::fromUtf8(kv::ComposicaoEmProducao), 4);
        return;
    }
    DM->EditaAcabado();
    DefineEstado(Alterando);
    editMpCod->SetFocus();
}

void TFormCompPro::tbGravarClick(TObject *)
{
    // The price rows are created in the same block as Grava and only after it. If Grava throws, no
    // prices are created, ComAviso reports false and the screen stays in editing. Only product
    // types accepted by TipoComPrecoDaComposicao get price rows.
    const bool gravou = kv::ComAviso([this] {
        DM->Grava();
        if (kv::TipoComPrecoDaComposicao(EditProTipo->Text()))
            kv::CriaPrecosComposicao(DM->Produto);
    });
    if (!gravou)
        return;
    DefineEstado(Consultando);
    MostraTotais();
}

void TFormCompPro::ToolButton1Click(TObject *)
{
    // The report receives the company as an integer parameter and the product as text.
    TRelatorioVisualizador r(QStringLiteral("th_composicao_pro"));
    r.AdicionaParametroInteiro(QStringLiteral("P_EMP"), CodigoEmpresa);
    r.AdicionaParametro(QStringLiteral("P_PRO"), QString::number(DM->Produto));
    r.Executa(0);
}

void TFormCompPro::bbMpClick(TObject *Sender)
{
    if (!m_lookupMp->ExecutarLookup(Sender))
        return;
    const QString codigo = editMpCod->Text().trimmed();
    // Locate moves the module's cursor onto the existing line. A code not yet in the grid leaves
    // the fields as they are, ready for a new line.
    if (codigo.isEmpty() || !DM->QProMP.Locate(QStringLiteral("prompmpcod"), StrToInt(codigo)))
        return;
    // mrAlterar loads the stored quantity for retyping. mrExcluir deletes the line under the
    // cursor and refreshes the totals. Any other answer only clears the entry.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        // Trailing zeros are dropped: a stored 2.500000 shows as "2.5".
        Editqtde->SetText(DM->QProMP.FieldByName(QStringLiteral("prompmpqtde"))->AsDecimal().format(u"0.######"));
        Editqtde->SetFocus();
    } else if (escolha == QLatin1String("mrExcluir")) {
        DM->QProMP.Delete();
        limpaMateriaPrima();
        MostraTotais();
    } else {
        limpaMateriaPrima();
    }
}

void TFormCompPro::EditqtdeKeyPress(TObject *, QChar &Key)
{
    // The launch runs inside ComAviso, so a failure while launching stops there and the entry
    // fields keep what was typed.
    teclaValor(Editqtde, Key, [this] { kv::ComAviso([this] { lancaMateriaPrima(); }); });
}

void TFormCompPro::lancaMateriaPrima()
{
    if (editMpCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe a Matéria Prima."), 4);
        editMpCod->SetFocus();
        return;
    }
    // An empty quantity gets its own message, separate from the unreadable-number refusal raised
    // inside digitado.
    const std::optional<kv::Decimal> qtde = digitado(Editqtde, QStringLiteral("Qtde."));
    if (!qtde) {
        Mensagem(QStringLiteral("Informe a Quantidade."), 4);
        Editqtde->SetFocus();
        return;
    }
    kv::MateriaPrimaDigitada mp;
    mp.codigo = StrToInt(editMpCod->Text().trimmed());
    mp.quantidade = *qtde;
    mp.descricao = EditMpDes->Text();
    mp.embalagem = EditMpEmbDes->Text();
    mp.referencia = EditMPRef->Text();
    // Empty is no figure; a text that is no number is refused, never taken
    // as none.
    mp.peso = digitado(EditMPUvePeso, QStringLiteral("Peso"));
    mp.custo = digitado(EditCusto, QStringLiteral("Custo Contabil"));
    DM->LancaMateriaPrima(mp);
    // Totals refresh after each line. The entry is then cleared and focus returns to the code for
    // the next raw material.
    MostraTotais();
    limpaMateriaPrima();
    editMpCod->SetFocus();
}

void TFormCompPro::limpaMateriaPrima()
{
    for (TEdit *e : {editMpCod, EditMpDes, EditMpEmbDes, EditMPRef, EditMPUvePeso, EditCusto, Editqtde})
        e->Clear();
}

void TFormCompPro::DBGridProMPDblClick(TObject *)
{
    // Does nothing while consulting or when the grid's query is closed or empty.
    if (m_estado == Consultando || !DM->QProMP.Active() || DM->QProMP.IsEmpty())
        return;
    // The row's prompmpcod is copied into editMpCod. bbMpClick then runs with the edit as sender
    // and leads to the change-or-delete choice for that line.
    PreencheDaBusca(&DM->DsProMP, {editMpCod}, true, {QStringLiteral("prompmpcod")});
    bbMpClick(editMpCod);
}

void TFormCompPro::bbICPClick(TObject *Sender)
{
    if (!m_lookupIcp->ExecutarLookup(Sender))
        return;
    const QString codigo = EditICP->Text().trimmed();
    // As with raw materials, a code already in the grid moves the cursor there and offers change
    // or delete; a new code keeps the typed entry.
    if (codigo.isEmpty() || !DM->QProICP.Locate(QStringLiteral("proicpicpcod"), StrToInt(codigo)))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        // At least two decimals are kept: 12.5 shows as "12.50" and 1.125 as "1.125".
        EditValor->SetText(DM->QProICP.FieldByName(QStringLiteral("proicpv"))->AsDecimal().format(u"0.00##"));
        EditValor->SetFocus();
    } else if (escolha == QLatin1String("mrExcluir")) {
        DM->QProICP.Delete();
        limpaItemCusto();
        MostraTotais();
    } else {
        limpaItemCusto();
    }
}

void TFormCompPro::EditValorKeyPress(TObject *, QChar &Key)
{
    // Same Enter handling as Editqtde, launching a cost item instead.
    teclaValor(EditValor, Key, [this] { kv::ComAviso([this] { lancaItemCusto(); }); });
}

void TFormCompPro::lancaItemCusto()
{
    if (EditICP->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe a Ítem de Custo."), 4);
        EditICP->SetFocus();
        return;
    }
    const std::optional<kv::Decimal> valor = digitado(EditValor, QStringLiteral("Valor"));
    if (!valor) {
        Mensagem(QStringLiteral("Informe o Valor do Ítem de Custo para esse produto."), 4);
        EditValor->SetFocus();
        return;
    }
    // The module receives the cost item's code, its description from the lookup and the typed
    // value.
    DM->LancaItemCusto(StrToInt(EditICP->Text().trimmed()), EditICPDes->Text(), *valor);
    MostraTotais();
    limpaItemCusto();
    EditICP->SetFocus();
}

void TFormCompPro::limpaItemCusto()
{
    for (TEdit *e : {EditICP, EditICPDes, EditValor})
        e->Clear();
}

void TFormCompPro::DBGridProICPDblClick(TObject *)
{
    // Same guard as the raw-material grid; the row's proicpicpcod goes into EditICP and is handled
    // as if picked in the lookup.
    if (m_estado == Consultando || !DM->QProICP.Active() || DM->QProICP.IsEmpty())
        return;
    PreencheDaBusca(&DM->DsProICP, {EditICP}, true, {QStringLiteral("proicpicpcod")});
    bbICPClick(EditICP);
}
