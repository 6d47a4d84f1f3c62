/*
 * Runs the screen for typing, finding, saving and deleting manifest invoices of the current
 * company. The invoice header and its items live in the TDMNotaManifesto queries, reached through
 * dm(). The constructor lays out controls bound to the header source and wires events. It also
 * installs three callbacks in the data module (interstate flag, client name, item entry enabling),
 * which the destructor clears before closing the module. A new invoice appends a header and
 * applies the sale type; items are then typed as product, quantity and unit value, and Enter in
 * the value field posts them. m_codigoLembrado and m_textosEntrada carry the product field's state
 * from entering it to leaving it.
 */
#include "invoicing/maintenance/TFormNFMF.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasData.h"
#include "core/FiltrosTecla.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "core/ValidarCampo.h"
#include "invoicing/maintenance/TDMNotaManifesto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ListasPedido.h"
#include "sales/orders/TelasRetaguarda.h"
#include "sales/pricing/FiltrosPreco.h"

#include <QVariantList>

// Global handle to the open form, starting with none.
TFormNFMF *FormNFMF = nullptr;

namespace {

using kv::Decimal;

// Puts the label at (x, y) and the data-bound edit 16 pixels below it, so y is the label's
// position. For example, "Número" at y=84 gets its edit at y=100. The edit is read-only unless
// editavel is set.
TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const QString &rotulo, int x,
               int y, int largura, bool editavel)
{
    kv::RotuloEm(pai, rotulo, x, y, largura);
    auto *e = kv::CampoPedido(pai, fonte, nome, coluna, x, y + 16, largura, false);
    e->SetReadOnly(!editavel);
    return e;
}

// Unlike campo, x and y here are the edit's own position (22 pixels high). The label goes 16
// pixels above, and only when rotulo is non-empty.
TEdit *edita(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, int largura, bool somenteLeitura)
{
    if (!rotulo.isEmpty())
        kv::RotuloEm(pai, rotulo, x, y - 16, largura);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    return e;
}

// Turns the Latin-1 column name into the QString that FieldByName takes.
TField *campoDe(TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

} // namespace

TFormNFMF::TFormNFMF(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormNFMF"));
    SetCaption(QStringLiteral("Manutenção de Notas Fiscais Manifesto"));
    // The form receives keys before its controls, which is how FormKeyDown and FormKeyPress see
    // them.
    SetKeyPreview(true);
    // A tool window with its own taskbar button.
    setWindowFlag(Qt::Tool, true);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    resize(780, 660);
    // dm() throws when the data module is absent, so the form fails before any control is built.
    TDMNotaManifesto &m = dm();

    PanelTitulo = kv::PainelTituloPedido(this, QStringLiteral("MANUTENÇÃO DE NOTAS FISCAIS MANIFESTO"));
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbBuscar, "tbBuscar"},
                                {nullptr, ""},
                                {&tbAjuda, "tbAjuda"},
                                {&tbSair, "tbSair"}},
                               60, 40);
    // The number is limited to six characters and, through TCompCtrl, to digits.
    DBEditNum = campo(this, &m.DSNFMF, "DBEditNum", "nfnum", QStringLiteral("Número"), 16, 84, 80, true);
    DBEditNum->SetMaxLength(6);
    (new TCompCtrl(DBEditNum))->AceitarDigitos();
    DBEditSerie = campo(this, &m.DSNFMF, "DBEditSerie", "nfserie", QStringLiteral("Série"), 106, 84, 50, true);
    DBEdit6 = campo(this, &m.DSNFMF, "DBEdit6", "nfdemi", QStringLiteral("Emissão"), 166, 84, 100, true);
    DBEdit7 = campo(this, &m.DSNFMF, "DBEdit7", "nfdsai", QStringLiteral("Saída"), 276, 84, 100, true);
    campo(this, &m.DSNFMF, "DBEditLan", "nfdlan", QStringLiteral("Data Lanç."), 386, 84, 130, false);
    campo(this, &m.DSNFMF, "DBEditHora", "nfhlan", QStringLiteral("Hora Lanç."), 526, 84, 80, false);
    DBEditCliente = campo(this, &m.DSNFMF, "DBEditCliente", "nfparcod", QStringLiteral("Cliente"), 16, 130, 80, false);
    EditCliDes = edita(this, "EditCliDes", QString(), 100, 146, 260, true);
    EditCFOP = edita(this, "EditCFOP", QStringLiteral("CFOP"), 370, 146, 60, true);
    // Starts with the CFOP text that aplicaTipoVenda gives item index 0, which is the sale type
    // selected at 191.
    EditCFOP->SetText(QStringLiteral("5104"));
    RadioGroup1 = new TRadioGroup(this, QStringLiteral("Tipo de Venda"));
    RadioGroup1->SetName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetItems({QStringLiteral("Estadual"), QStringLiteral("InterEstadual")});
    RadioGroup1->SetItemIndex(0);
    RadioGroup1->SetBounds(440, 124, 200, 50);

    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetBounds(8, 178, 560, 50);
    Edit1 = edita(Panel2, "Edit1", QStringLiteral("Produto"), 8, 22, 80, false);
    Edit1->SetMaxLength(8);
    bbPro = new TSpeedButton(Panel2, QStringLiteral("..."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetHint(QStringLiteral("Listagem de Produtos"));
    bbPro->SetBounds(90, 22, 22, 22);
    EditProDes = edita(Panel2, "EditProDes", QString(), 114, 22, 240, true);
    Edit2 = edita(Panel2, "Edit2", QStringLiteral("Qtde."), 362, 22, 60, false);
    Edit2->SetMaxLength(6);
    (new TCompCtrl(Edit2))->AceitarDigitos();
    Edit3 = edita(Panel2, "Edit3", QStringLiteral("Valor Unitário"), 430, 22, 100, false);
    Edit3->SetMaxLength(10);
    // A hidden field holding the subsegment code that product validation fills. Together with the
    // product code, it identifies an item line.
    EditSubSeg = edita(Panel2, "EditSubSeg", QString(), 0, 0, 10, true);
    EditSubSeg->hide();

    DBGrid2 = kv::GradeLista(this, "DBGrid2", m.DSNFIMF, alNone, 0);
    DBGrid2->SetBounds(16, 236, 740, 220);
    kv::AdicionaColunas(DBGrid2, {{"nfipprocod", "Código", 70},
                                  {"ProDes", "Descrição", 340},
                                  {"nfiqtde", "Qtde.", 70},
                                  {"nfivt", "Vl. Total", 100}});
    GroupBoxImposto = new TGroupBox(this, QStringLiteral("Cálculo do Imposto"));
    GroupBoxImposto->SetName(QStringLiteral("GroupBoxImposto"));
    GroupBoxImposto->SetBounds(16, 462, 740, 156);
    // The eleven tax and total fields, each bound to a column of the header source.
    const struct {
        const char *nome, *coluna, *rotulo;
    } impostos[] = {{"DBEditBCICMS", "nfbcicms", "Base Cálc. do ICMS"},
                    {"DBEditICMS", "nfvicms", "Valor do ICMS"},
                    {"DBEditFrete", "nfvf", "Valor do Frete"},
                    {"DBEditSeguro", "nfvs", "Valor do Seguro"},
                    {"DBEditDespesas", "nfvodesp", "Outras Despesas"},
                    {"DBEditIPI", "nfvipi", "Valor Total do IPI"},
                    {"DBEditBCICMSSub", "nfbcicmssub", "Base Cálc. do ICMS Subst."},
                    {"DBEditICMSSub", "nfvicmssub", "Valor do ICMS Subst."},
                    {"DBEditProdutos", "nfvp", "Valor Total dos Produtos"},
                    {"DBEditDesconto", "nfvodesc", "Desconto"},
                    {"DBEditTotal", "nfvc", "Valor Total da Nota :"}};
    // Lays the fields out four per row: column i%4 in 182-pixel steps, row i/4 in 44-pixel steps.
    // For example, i=5 gives x=8+182=190 and y=18+44=62. The count matches the eleven table
    // entries.
    for (int i = 0; i < 11; ++i) {
        TDBEdit *e = campo(GroupBoxImposto, &m.DSNFMF, impostos[i].nome, impostos[i].coluna,
                           QString::fromUtf8(impostos[i].rotulo), 8 + (i % 4) * 182, 18 + (i / 4) * 44, 176, false);
        e->SetTabStop(false);
        // Reassigned each pass, so after the loop it holds the eleventh field, bound to nfvc.
        DBEditTotal = e; // the last: the invoice's total
    }

    VerificaPrivilegios(DireitoIncluir, DireitoAlterar, DireitoExcluir);

    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(53); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    RadioGroup1->OnClick = [this](TObject *s) { RadioGroup1Click(s); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    // Saves the description and subsegment on entering, because typing in Edit1 clears them
    // (OnChange). Edit1Exit puts them back when the code did not change.
    Edit1->OnEnter = [this](TObject *) { m_textosEntrada = QStringList{EditProDes->Text(), EditSubSeg->Text()}; };
    Edit1->OnExit = [this](TObject *s) { Edit1Exit(s); };
    Edit1->OnChange = [this](TObject *) {
        EditProDes->Clear();
        EditSubSeg->Clear();
    };
    Edit1->OnKeyPress = [this](TObject *, QChar &c) {
        EspacoBusca(Edit1, c, nullptr, bbPro);
        TiraAcento(c);
    };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    // Enter in the unit value field is consumed and posts the item. Other keys go to FiltraValor
    // with the current text.
    Edit3->OnKeyPress = [this](TObject *, QChar &c) {
        if (c == QLatin1Char('\r')) {
            c = QChar();
            AdicionaItem();
            return;
        }
        FiltraValor(c, Edit3->Text(), false, false);
    };
    DBGrid2->OnDblClick = [this](TObject *s) { DBGrid2DblClick(s); };
    Panel2->OnExit = [this](TObject *s) { Panel2Exit(s); };
    DBEdit6->OnExit = [this](TObject *s) { DBEdit6Exit(s); };
    DBEdit7->OnExit = [this](TObject *s) { DBEdit7Exit(s); };

    // The data module asks the form through these callbacks: interstate means item index 1. It
    // also hands over the client name to show and switches the product, quantity and value fields
    // together with the speed button.
    m.Interestadual = [this] { return RadioGroup1->ItemIndex() == 1; };
    m.MostraCliente = [this](const QString &nome) { EditCliDes->SetText(nome); };
    m.HabilitaEntradaItens = [this](bool inserindo) {
        for (TEdit *e : {Edit1, Edit2, Edit3})
            e->SetEnabled(inserindo);
        bbPro->SetEnabled(inserindo);
        HabilitaBotoesDireitos(&dm().DSNFMF, this);
    };
    // Opens the module with the same arguments used after a deletion. Item entry then stays
    // disabled until the module enables it.
    m.AbreNota(-1, QStringLiteral("3"), CodigoEmpresa, 0);
    m.HabilitaEntradaItens(false);
}

TFormNFMF::~TFormNFMF()
{
    // Only when the module still exists: the grid is detached and the callbacks are emptied before
    // Fecha, so the module keeps no lambdas capturing this form.
    if (DMNotaManifesto) {
        DBGrid2->SetDataSource(nullptr);
        DMNotaManifesto->Interestadual = {};
        DMNotaManifesto->MostraCliente = {};
        DMNotaManifesto->HabilitaEntradaItens = {};
        DMNotaManifesto->Fecha();
    }
}

TDMNotaManifesto &TFormNFMF::dm() const
{
    if (!DMNotaManifesto)
        throw Exception(kv::RotinaIndisponivel(QStringLiteral("TDMNotaManifesto")));
    return *DMNotaManifesto;
}

void TFormNFMF::FormClose(TObject *, TCloseAction &Action)
{
    // caFree makes the close destroy the form, which runs the destructor's cleanup.
    FechaForm(this, &dm().QueryNFMF);
    dm().QueryNFIMF.Close();
    Action = caFree;
}

void TFormNFMF::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // F1 opens help context 53; any other key goes to TeclaForm with the header source.
    if (Key == VK_F1)
        Application().HelpContext(53);
    else
        TeclaForm(&dm().DSNFMF, Key, nullptr, this);
}

void TFormNFMF::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Key presses in the unit value field are left to that field's own handler, which turns Enter
    // into adding an item.
    if (ActiveControl() != Edit3)
        TeclaPressionada(Sender, Key);
}

void TFormNFMF::tbNovoClick(TObject *)
{
    TDMNotaManifesto &m = dm();
    // Closing and reopening the items query before appending the header starts the new invoice
    // with the item list as the query now returns it.
    m.QueryNFIMF.Close();
    m.QueryNFIMF.Open();
    m.QueryNFMF.Append();
    // Edit1Exit compares the typed code, after TiraZerosEsquerda, with this remembered text. When
    // they match, it restores the saved texts instead of validating.
    m_codigoLembrado = QString::number(212);
    aplicaTipoVenda();
    DBEditNum->SetFocus();
}

// Example: item index 1 gives CFOP "6104" and partner 2, with the client name read from par for
// that partner. Index 0 gives "5104" and partner 1.
void TFormNFMF::aplicaTipoVenda()
{
    TDMNotaManifesto &m = dm();
    const bool inter = RadioGroup1->ItemIndex() == 1;
    EditCFOP->SetText(inter ? QStringLiteral("6104") : QStringLiteral("5104"));
    const int parceiro = inter ? 2 : 1;
    campoDe(m.QueryNFMF, "nfparcod")->SetValue(parceiro);
    EditCliDes->SetText(
        RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), parceiro).toString().trimmed());
    // Records the index applied, so RadioGroup1Click can tell a real change and revert a refused
    // one.
    m_tipoAplicado = RadioGroup1->ItemIndex();
}

void TFormNFMF::RadioGroup1Click(TObject *)
{
    TDMNotaManifesto &m = dm();
    const bool editando = m.QueryNFMF.State() == dsInsert || m.QueryNFMF.State() == dsEdit;
    // A click that reselects the applied type does nothing.
    if (RadioGroup1->ItemIndex() == m_tipoAplicado)
        return;
    // The sale type decides the items' taxes: fixed once items exist.
    if (editando && m.QueryNFIMF.IsEmpty())
        aplicaTipoVenda();
    else
        RadioGroup1->SetItemIndex(m_tipoAplicado);
}

void TFormNFMF::tbBuscarClick(TObject *)
{
    // The search lists only invoices of partner 1 or 2 for the current company whose operation has
    // nature 'S', matching the number as text.
    Pesquisa(QStringLiteral("select nfnum,nfserie,nfempparcod,nfparcod,pardes as cliente from nf join par on "
                            "cast(nfnum as varchar(254)) like :0 and nfparcod in (1,2) and nfempparcod=")
                 + QString::number(CodigoEmpresa)
                 + QStringLiteral(" and parcod=nfparcod join opnf on opnfcod=nfopnfcod and opnfnat='S' order by nfnum"),
             &dm().DSNFMF, nullptr, true);
    // After a load, partner 2 selects interstate (index 1) and any other partner selects index 0.
    // m_tipoAplicado is set in the same assignment, so the radio's click sees no change.
    if (!dm().QueryNFMF.IsEmpty())
        RadioGroup1->SetItemIndex(m_tipoAplicado = campoDe(dm().QueryNFMF, "nfparcod")->AsInteger() == 2 ? 1 : 0);
}

void TFormNFMF::tbGravarClick(TObject *)
{
    // The post writes the manifest (its handler applies it): a save that
    // does not go through gives it back as typed, still being edited.
    kv::TelaDigitada digitada(this, {&dm().QueryNFMF, &dm().QueryNFIMF});
    dm().QueryNFMF.Post();
    // Reached only when Post did not throw; this marks the typed screen as saved.
    digitada.Gravada();
}

bool TFormNFMF::localizaItem()
{
    // Matches both product and subsegment. A non-numeric text becomes 0 through toInt.
    return dm().QueryNFIMF.Locate(QStringLiteral("nfipprocod;nfipuvessegcod"),
                                  QVariantList{Edit1->Text().trimmed().toInt(), EditSubSeg->Text().trimmed().toInt()});
}

void TFormNFMF::limpaEntrada()
{
    for (TEdit *e : {Edit1, EditProDes, Edit2, Edit3, EditSubSeg})
        e->Clear();
}

int TFormNFMF::empresaNota() const
{
    // The invoice's company, which the product queries use to restrict units to that company.
    return campoDe(dm().QueryNFMF, "nfempparcod")->AsInteger();
}

QString TFormNFMF::sqlProdutoCodigo() const
{
    // For the product in :0: one row per description and subsegment that has a unit registered for
    // the invoice's company. ValidaCodigo fills the description and subsegment fields from it.
    return QStringLiteral("Select (segdes||' '||marcasdes||' '||ssegdes) as Descrição, ssegcod from pro join uve on "
                          "procod = :0 and procod = uveestprocod and uveestempparcod = ")
           + QString::number(empresaNota())
           + QStringLiteral(" join seg on segcod=prosegcod join sseg on ssegcod=uvessegcod join marcas on "
                            "marcascod=promarcascod Group By segdes,marcasdes,ssegdes,ssegcod");
}

QString TFormNFMF::sqlProdutoBusca() const
{
    // The search list behind the button and behind an unknown code: products with a unit for the
    // invoice's company, matched by code as text and ordered by code.
    return QStringLiteral("Select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
                          "Descrição,ssegcod as Cod_Subseg,proref from pro join uve on procod=uveestprocod and "
                          "uveestempparcod = ")
           + QString::number(empresaNota())
           + QStringLiteral(" join seg on segcod=prosegcod join sseg on ssegcod=uvessegcod join marcas on "
                            "marcascod=promarcascod where cast(procod as varchar(254)) like :0 Group By "
                            "procod,segdes,marcasdes,ssegdes,ssegcod,proref order by procod");
}

void TFormNFMF::Edit1Exit(TObject *)
{
    TDMNotaManifesto &m = dm();
    // Validates only while a header is being inserted and a code was typed; leaving the field
    // empty changes nothing.
    if (m.QueryNFMF.State() != dsInsert || Edit1->Text().trimmed().isEmpty())
        return;
    if (TiraZerosEsquerda(Edit1->Text().trimmed()) == m_codigoLembrado) {
        // Unchanged: what was shown on entering stays.
        EditProDes->SetText(m_textosEntrada.value(0));
        EditSubSeg->SetText(m_textosEntrada.value(1));
        return;
    }
    // A product reference typed in place of the code: the manifest's
    // partners are no suppliers, so the reference is looked up directly.
    TrocaReferenciaPorCodigo(static_cast<QWidget *>(Edit1), 0, empresaNota());
    // When the reference lookup left the field empty, there is nothing to validate.
    if (Edit1->Text().trimmed().isEmpty())
        return;
    // An unknown code opens the search; a cancelled search changes nothing.
    if (!ValidaCodigo(nullptr, Edit1, {EditProDes, EditSubSeg}, sqlProdutoCodigo(), sqlProdutoBusca(), nullptr, true,
                      true))
        return;
    // Remembered only after a valid code, so leaving the field again without typing keeps the
    // found description.
    m_codigoLembrado = TiraZerosEsquerda(Edit1->Text().trimmed());
    verificaItem();
}

void TFormNFMF::bbProClick(TObject *)
{
    // The product search opens only while inserting a header, as the field validation does.
    if (dm().QueryNFMF.State() != dsInsert)
        return;
    if (!Localiza(nullptr, {Edit1}, {EditProDes, EditSubSeg}, sqlProdutoBusca(), false, true, true))
        return;
    m_codigoLembrado = TiraZerosEsquerda(Edit1->Text().trimmed());
    verificaItem();
}

void TFormNFMF::verificaItem()
{
    TDMNotaManifesto &m = dm();
    bool digitos = false;
    const int produto = Edit1->Text().trimmed().toInt(&digitos);
    // A code that is not all digits (toInt fails) loads no unit or item data.
    if (!digitos)
        return;
    if (localizaItem()) {
        // The product is already on the invoice, and the user's choice decides what happens.
        // Editing loads the line back into the fields; deleting removes it and clears the fields;
        // any other answer only clears them.
        const QString escolha = RegistroExistente();
        if (escolha == QLatin1String("mrAlterar")) {
            const Decimal qtde = campoDe(m.QueryNFIMF, "nfiqtde")->AsDecimal();
            Edit2->SetText(qtde.toString(0));
            // The unit value is the total divided by quantity: nfivt 25.00 over quantity 4 shows
            // 6.25. A zero quantity leaves the field blank instead of dividing.
            Edit3->SetText(qtde.isZero() ? QString()
                                         : campoDe(m.QueryNFIMF, "nfivt")->AsDecimal().divide(qtde).format(u"#0.00"));
            m_unidade = campoDe(m.QueryNFIMF, "nfipuveun")->AsString();
            m_multiplicador = campoDe(m.QueryNFIMF, "nfipuvemult")->AsDecimal();
        } else {
            if (escolha == QLatin1String("mrExcluir"))
                m.QueryNFIMF.Delete();
            limpaEntrada();
            m_codigoLembrado.clear();
        }
        return;
    }
    // A new item takes its unit and multiplier from uve for this product, subsegment and company.
    // With no row, the unit becomes empty text.
    const QVariantList emb =
        RetornaValor(QStringLiteral("Select uveun,uvemult from uve where uveestprocod=:0 and uvessegcod=:1 and "
                                    "uveestempparcod=:2"),
                     QVariantList{produto, EditSubSeg->Text().trimmed().toInt(), empresaNota()})
            .toList();
    m_unidade = emb.value(0).toString().trimmed();
    Decimal::fromVariant(emb.value(1), &m_multiplicador);
}

void TFormNFMF::DBGrid2DblClick(TObject *)
{
    // Only while item entry is enabled and the invoice has items.
    if (!Edit1->isEnabled() || dm().QueryNFIMF.IsEmpty())
        return;
    PreencheDaBusca(&dm().DSNFIMF, {Edit1}, true, {QStringLiteral("nfipprocod")});
    // The code from the row is not taken as remembered, so leaving Edit1 validates it and runs
    // verificaItem.
    m_codigoLembrado.clear();
    Edit1->SetFocus();
}

void TFormNFMF::Panel2Exit(TObject *)
{
    // Leaving the item panel drops a half-typed entry from these four fields.
    for (TEdit *e : {EditProDes, Edit1, Edit2, Edit3})
        e->Clear();
}

void TFormNFMF::AdicionaItem()
{
    TDMNotaManifesto &m = dm();
    if (Edit1->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Produto!"), 4);
        Edit1->SetFocus();
        return;
    }
    // Quantity and value as typed: a text that is no number is refused
    // naming its field, never read as 0 or as its digits.
    int quantidade = 0;
    Decimal unitario;
    try {
        // Empty fields count as zero or as an empty Decimal, and so fall to the checks below.
        // Non-numeric text throws TExcecaoEdit and is reported without adding anything.
        quantidade = kv::InteiroDoControle(Edit2, QStringLiteral("Qtde.")).value_or(0);
        unitario = kv::NumeroDoControle(Edit3, QStringLiteral("Valor Unitário")).value_or(Decimal());
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    if (quantidade <= 0) {
        Mensagem(QStringLiteral("Informe a Quantidade!"), 4);
        Edit2->SetFocus();
        return;
    }
    // The unit value must be above zero; an empty field fails here.
    if (unitario <= Decimal()) {
        Mensagem(QStringLiteral("Informe o valor!"), 4);
        Edit3->SetFocus();
        return;
    }
    // The same product and subsegment edits the existing line instead of adding a second one.
    if (localizaItem())
        m.QueryNFIMF.Edit();
    else
        m.QueryNFIMF.Append();
    campoDe(m.QueryNFIMF, "nfipprocod")->SetValue(Edit1->Text().trimmed().toInt());
    campoDe(m.QueryNFIMF, "nfippcod")->SetValue(0);
    campoDe(m.QueryNFIMF, "nfiqtde")->SetValue(quantidade);
    campoDe(m.QueryNFIMF, "nfipuvessegcod")->SetValue(EditSubSeg->Text().trimmed().toInt());
    campoDe(m.QueryNFIMF, "nfipuveun")->SetValue(m_unidade);
    campoDe(m.QueryNFIMF, "nfipuvemult")->SetAsDecimal(m_multiplicador);
    campoDe(m.QueryNFIMF, "nfigtcfopcod")->SetValue(EditCFOP->Text().toInt());
    // The total is the unit value times quantity: 6.25 × 4 gives 25.00.
    campoDe(m.QueryNFIMF, "nfivt")->SetAsDecimal(unitario.multiply(Decimal(quantidade)));
    // The remembered code is cleared after the post, so the next item is validated from scratch.
    m.QueryNFIMF.Post();
    limpaEntrada();
    m_codigoLembrado.clear();
    Edit1->SetFocus();
}

void TFormNFMF::DBEdit6Exit(TObject *)
{
    TDMNotaManifesto &m = dm();
    if (m.QueryNFMF.State() != dsInsert || campoDe(m.QueryNFMF, "nfdemi")->IsNull())
        return;
    // Only during insert: an emission date after the launch date's day warns and returns focus.
    // The value stays as typed.
    if (campoDe(m.QueryNFMF, "nfdemi")->AsDate() > campoDe(m.QueryNFMF, "nfdlan")->AsDateTime().date()) {
        Mensagem(QStringLiteral("A data de emissão não pode ser posterior à data atual."), 4);
        DBEdit6->SetFocus();
    }
}

void TFormNFMF::DBEdit7Exit(TObject *)
{
    TDMNotaManifesto &m = dm();
    // Checks only a valid exit date when both dates are set.
    if (!ValidaData(DBEdit7->Text()) || campoDe(m.QueryNFMF, "nfdemi")->IsNull()
        || campoDe(m.QueryNFMF, "nfdsai")->IsNull())
        return;
    const QDate saida = campoDe(m.QueryNFMF, "nfdsai")->AsDate();
    QString aviso;
    // Exit before emission is reported first. Otherwise, an exit after the launch day is reported
    // instead.
    if (kv::SaidaAntesDaEmissao(campoDe(m.QueryNFMF, "nfdemi")->AsDate(), saida))
        aviso = QStringLiteral("A data de saída não pode ser anterior à data de emissão.");
    else if (saida > campoDe(m.QueryNFMF, "nfdlan")->AsDateTime().date())
        aviso = QStringLiteral("A data de saída não pode ser posterior à data atual.");
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 4);
        DBEdit7->SetFocus();
    }
}

void TFormNFMF::tbExcluirClick(TObject *)
{
    TDMNotaManifesto &m = dm();
    if (!m.QueryNFMF.Active() || m.QueryNFMF.IsEmpty())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), 1) != mrYes)
        return;
    // The invoice shown, by its code: a cancelled invoice may keep the same
    // number, series and partner. The history knows the invoice by those
    // alone, so it stays while another invoice holds them.
    int nota = campoDe(m.QueryNFMF, "nfcod")->AsInteger();
    TDatabase *banco = vuzov;
    // The three deletes run in one transaction, so a failure in any of them keeps the invoice
    // whole.
    banco->StartTransaction();
    try {
        // A manifest saved on this screen is shown without the code the
        // database gave it: the newest of that number and status.
        if (nota <= 0)
            nota = RetornaValor(QStringLiteral("select nfcod from nf where nfnum = :0 and nfserie = :1 and nfparcod = "
                                               ":2 and nfempparcod = :3 and nfsta is not distinct from :4 order by "
                                               "nfcod desc limit 1"),
                                QVariantList{campoDe(m.QueryNFMF, "nfnum")->AsInteger(),
                                             campoDe(m.QueryNFMF, "nfserie")->AsString(),
                                             campoDe(m.QueryNFMF, "nfparcod")->AsInteger(),
                                             campoDe(m.QueryNFMF, "nfempparcod")->AsInteger(),
                                             campoDe(m.QueryNFMF, "nfsta")->AsString()})
                       .toInt();
        // Items go first, by the invoice code.
        ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod = :0"), {nota});
        // History rows are matched by number, series, partner and company. They are removed only
        // when no other invoice shares all four.
        ExecutaSQL(QStringLiteral("delete from nfs using nf where nfcod = :0 and nfsnfnum = nfnum and nfsnfserie = "
                                  "nfserie and nfsnfparcod = nfparcod and nfsnfempparcod = nfempparcod and not exists "
                                  "(select 1 from nf o where o.nfcod <> nf.nfcod and o.nfnum = nf.nfnum and o.nfserie "
                                  "= nf.nfserie and o.nfparcod = nf.nfparcod and o.nfempparcod = nf.nfempparcod)"),
                   {nota});
        // The header goes last, after its items and any history rows no other invoice needs.
        ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), {nota});
        banco->Commit();
    } catch (const std::exception &) {
        banco->Rollback();
        Mensagem(QStringLiteral("Ocorreu erro ao tentar excluir nota."), 4);
        return;
    }
    // After a successful delete, the module is reopened as in the constructor and the client name
    // is cleared.
    m.AbreNota(-1, QStringLiteral("3"), CodigoEmpresa, 0);
    EditCliDes->Clear();
}
