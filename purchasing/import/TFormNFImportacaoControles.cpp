/*
 * Builds the import entry window and wires its events. The constructor makes the data module
 * first, then the service, the instalment and expense helpers and the module's dataset events. It
 * then builds the three tabs and, last, the lookup binders. The binders need controls from every
 * tab, so they come after all three pages. The item panel is laid out from three tables:
 * kGruposItem gives the captioned groups, kEditsItem places each edit in its group, and
 * kValoresItem picks the edits whose key presses get the value checks. Each table edit is stored
 * in EditsItem with the member of kv::PainelItemImportacao it holds, which lets painel() and
 * mostraPainel move the whole panel by member.
 */
#include "purchasing/import/TFormNFImportacao.h"

// The screen's controls, their places and the events they are wired to;
// what the events do is in TFormNFImportacao.cpp.

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/PainelEdits.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidarCampo.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "purchasing/entry/CabecalhoEntrada.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "purchasing/import/DeclaracaoImportacao.h"
#include "purchasing/import/RegrasNFImportacao.h"
#include "purchasing/import/TDMImportacao.h"
#include "purchasing/import/TFormNFImportacaoIncluiItem.h"
#include "purchasing/import/TServicoNFImportacao.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"

#include <QButtonGroup>
#include <QFileInfo>

#include <algorithm>

namespace tformnfimportacao {

using P = kv::PainelItemImportacao;

// The dates typed as digits, the slashes given.
const char kMascaraData[] = "!99/99/9999;1;_";


// The height is always 22. A width of 0 is used for edits that are later hidden. A read-only edit
// here is a description box the lookups fill, not one the user types in.
TEdit *edit(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = false)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    return e;
}

// The caption sits 16 pixels above the edit, so a field at y 20 gets its label at y 4. The edit is
// bound to the given column of the source.
TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *rotulo, int x, int y,
               int largura)
{
    kv::RotuloEm(pai, rotulo, x, y - 16);
    return kv::EditDoCampo(pai, fonte, nome, coluna, x, y, largura);
}

// The captioned groups of the item panel, with their place in the panel.
enum GrupoItem { SemGrupo = -1, GrICMS, GrIPI, GrPisCofins, GrII, GrDeclaracao, GrDesembaraco };
// Each row's position must match the GrupoItem value with the same index (GrICMS is 0, GrIPI is 1,
// and so on). montaItens indexes its array of groups with the enum, so a group added to one list
// and not the other puts edits in the wrong box.
const struct {
    const char *nome, *titulo;
    int x, y, largura;
} kGruposItem[] = {
    {"gbicms", "ICMS", 4, 90, 440},
    {"gbipi", "IPI", 448, 90, 300},
    {"gbpiscofins", "PIS/COFINS", 4, 154, 532},
    {"gbII", "Imposto de Importação ( II )", 540, 154, 222},
    {"gbDeclaracao", "Declaração de Importação", 4, 218, 430},
    {"dbDesembaraco", "Desembaraço Aduaneiro", 438, 218, 312},
};
// The rows of groups start at y 90, 154 and 218, which is 64 apart. A height of 62 leaves a
// 2-pixel gap between stacked groups.
constexpr int kAlturaGrupo = 62;
// Inside a group the captions land at 34 - 16 = 18, below the group's title.
constexpr int kLinhaGrupo = 34;  // the edits' row inside a group

// The item panel's edits: name, caption, member of the panel, group and
// position (inside the group when it has one).
const struct {
    const char *nome, *rotulo;
    // A pointer to a QString member of the panel struct. montaItens stores it next to the edit in
    // EditsItem, so each edit's text can be copied to and from that member of the panel.
    QString P::*membro;
    GrupoItem grupo;
    // For a grouped row, x and y are relative to the group box; for SemGrupo they are relative to
    // PanelProduto.
    int x, y, largura;
    // Rows that leave this out get nullptr and become plain TEdits. Only the two dates that give
    // kMascaraData become TMaskEdits.
    const char *mascara = nullptr;
} kEditsItem[] = {
    {"EditQtde", "Qtde.", &P::Qtde, SemGrupo, 8, 64, 70},
    {"EditMult", "Mult.", &P::Mult, SemGrupo, 82, 64, 50},
    {"EditValor", "Vl. Total", &P::Valor, SemGrupo, 136, 64, 90},
    {"EditDespNRat", "Desp. Não Rateadas", &P::DespNRat, SemGrupo, 230, 64, 110},
    {"EditOutrasDesp", "Outras Despesas", &P::OutrasDesp, SemGrupo, 344, 64, 90},
    {"EditVlIsento", "Vl. Isento", &P::VlIsento, SemGrupo, 438, 64, 80},
    {"EditVlOutros", "Vl. Outros", &P::VlOutros, SemGrupo, 522, 64, 80},
    {"EditCFOP", "CFOP", &P::CFOP, SemGrupo, 606, 64, 50},
    {"EditCST", "CST", &P::CST, GrICMS, 6, kLinhaGrupo, 40},
    {"EditAliqICMS", "Alíq.", &P::AliqICMS, GrICMS, 74, kLinhaGrupo, 50},
    {"EditBCICMS", "Base de Cálc.", &P::BCICMS, GrICMS, 128, kLinhaGrupo, 80},
    {"EditVLICMS", "Valor ICMS", &P::VLICMS, GrICMS, 212, kLinhaGrupo, 80},
    {"EditAliqFCP", "Alíq. FCP", &P::AliqFCP, GrICMS, 296, kLinhaGrupo, 60},
    {"EditVlFCP", "Valor FCP", &P::VlFCP, GrICMS, 360, kLinhaGrupo, 70},
    {"EditCSOSN", "CSOSN", &P::CSOSN, SemGrupo, 0, 0, 0},
    {"EditAliqCredSN", "% Cred", &P::AliqCredSN, SemGrupo, 0, 0, 0},
    {"EditVlCredSN", "Valor Cred", &P::VlCredSN, SemGrupo, 0, 0, 0},
    {"EditCSTIPI", "CST", &P::CSTIPI, GrIPI, 6, kLinhaGrupo, 40},
    {"EditAliqIPI", "Alíq", &P::AliqIPI, GrIPI, 74, kLinhaGrupo, 50},
    {"EditBCIPI", "Base de Cálc.", &P::BCIPI, GrIPI, 128, kLinhaGrupo, 80},
    {"EditVLIPI", "Valor IPI", &P::VLIPI, GrIPI, 212, kLinhaGrupo, 80},
    {"EditCSTPisCofins", "CST", &P::CSTPisCofins, GrPisCofins, 6, kLinhaGrupo, 40},
    {"EditBCPis", "BC. PIS", &P::BCPis, GrPisCofins, 74, kLinhaGrupo, 80},
    {"EditAliqPis", "Alíq PIS", &P::AliqPis, GrPisCofins, 158, kLinhaGrupo, 60},
    {"EditVlPis", "Vl. PIS", &P::VlPis, GrPisCofins, 222, kLinhaGrupo, 70},
    {"EditBCCofins", "BC. COFINS", &P::BCCofins, GrPisCofins, 296, kLinhaGrupo, 80},
    {"EditAliqCofins", "Alíq COFINS", &P::AliqCofins, GrPisCofins, 380, kLinhaGrupo, 70},
    {"EditVlCofins", "Vl. COFINS", &P::VlCofins, GrPisCofins, 454, kLinhaGrupo, 70},
    {"EditAliqII", "Alíq", &P::AliqII, GrII, 6, kLinhaGrupo, 50},
    {"EditBCII", "Base de Cálc.", &P::BCII, GrII, 60, kLinhaGrupo, 80},
    {"EditVlII", "Valor II", &P::VlII, GrII, 144, kLinhaGrupo, 70},
    {"EditDInum", "Número", &P::DInum, GrDeclaracao, 6, kLinhaGrupo, 100},
    {"EditDIdtReg", "Data Registro", &P::DIdtReg, GrDeclaracao, 110, kLinhaGrupo, 80, kMascaraData},
    {"EditDICodExport", "Cod. Export.", &P::DICodExport, GrDeclaracao, 194, kLinhaGrupo, 80},
    {"EditDIVlSiscomex", "Valor SISCOMEX", &P::DIVlSiscomex, GrDeclaracao, 278, kLinhaGrupo, 90},
    {"EditDIAdicao", "Adição", &P::DIAdicao, GrDeclaracao, 372, kLinhaGrupo, 50},
    {"EditDILocal", "Local", &P::DILocal, GrDesembaraco, 70, kLinhaGrupo, 150},
    {"EditDIDtDesemb", "Data", &P::DIDtDesemb, GrDesembaraco, 224, kLinhaGrupo, 80, kMascaraData},
};

// The panel's edits whose Enter is checked (Edit2KeyPress).
const char *const kValoresItem[] = {
    "EditQtde",       "EditMult",     "EditValor",   "EditDespNRat", "EditOutrasDesp", "EditVlIsento",
    "EditVlOutros",   "EditAliqICMS", "EditBCICMS",  "EditVLICMS",   "EditAliqFCP",    "EditVlFCP",
    "EditAliqCredSN", "EditVlCredSN", "EditVLIPI",   "EditBCPis",    "EditAliqPis",    "EditVlPis",
    "EditBCCofins",   "EditAliqCofins", "EditVlCofins", "EditAliqII", "EditBCII",      "EditVlII",
    "EditDIVlSiscomex"};

} // namespace tformnfimportacao

// The order of steps matters. The module and helpers come before the pages, the pages before the
// lookups, and the event wiring last.
TFormNFImportacao::TFormNFImportacao(QWidget *parent) : TFormCRUDDataSet(parent)
{
    SetName(QStringLiteral("FormNFImportacao"));
    SetCaption(QStringLiteral("Entrada de Importação"));
    SetKeyPreview(true);
    resize(1024, 700);
    // The title panel takes the routine's title and is aligned to the top at 26 pixels.
    PanelTitulo = new TPanel(this, TituloRotina());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    // The standard bar gets the CRUD buttons with 72 by 36 buttons; each pointer is filled with
    // the button created for its name.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbBuscar, "tbBuscar"},
                                {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               72, 36);
    // "Importar XML" is added to the same bar after the standard buttons, and it starts disabled.
    tbImportar = new TToolButton(ToolBar1, QStringLiteral("tbImportar"), QStringLiteral("&Importar XML"));
    tbImportar->SetEnabled(false);

    // The module exists before the base's creation asks for its source.
    m_dm = new TDMImportacao(this);
    // The service is given the routine's title and the module whose datasets it saves, numbers and
    // deletes.
    m_servico = std::make_unique<TServicoNFImportacao>(TituloRotina(), m_dm);
    // The goods entry's instalment checks and the columns it writes before
    // a row is posted; the new rows keep the module's defaults.
    m_parcelas = std::make_unique<kv::ParcelasEntrada>(m_dm->QNF, m_dm->QCPRPg);
    // The goods entry's expense panel rules agree with this screen's.
    m_despesas = std::make_unique<kv::DespesasEntrada>(m_dm->QNF, m_dm->QNFOD);
    // The expense dataset's new-row defaults and calculated fields are routed to the module's own
    // handlers.
    m_dm->QNFOD.OnNewRecord = [this](TDataSet *d) { m_dm->QNFODNewRecord(d); };
    m_dm->QNFOD.OnCalcFields = [this](TDataSet *d) { m_dm->QNFODCalcFields(d); };
    // While RecarregandoLista is set, appended instalment rows skip the module's defaults. Rows
    // being reloaded then keep the values they are loaded with.
    m_dm->QCPRPg.OnNewRecord = [this](TDataSet *d) {
        if (!RecarregandoLista)
            m_dm->QCPRPgNewRecord(d);
    };

    // The page control fills the space below the title and the toolbar.
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    // The tabs appear in this order: invoices (header and instalments), expenses, items.
    TabSheet1 = new TTabSheet(PageControl1, QStringLiteral("Notas Fiscais"));
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet3 = new TTabSheet(PageControl1, QStringLiteral("Despesas"));
    TabSheet3->SetName(QStringLiteral("TabSheet3"));
    tbsItens = new TTabSheet(PageControl1, QStringLiteral("Itens"));
    tbsItens->SetName(QStringLiteral("tbsItens"));
    // montaCabecalho also builds the instalment group on the same first page.
    montaCabecalho(TabSheet1);
    montaDespesas(TabSheet3);
    montaItens(tbsItens);
    // Binds every lookup. It must run after all three pages exist, because it reaches controls on
    // each of them (EditTCCod, EditOPNFCod2, the item's EditCFOP and CST edits).
    ligaLookups();

    // The module calls this back when it clears the operation code, and focus returns to the
    // operation field.
    m_dm->LimpaCodigoOperacao = [this] { kv::FocaSePossivel(DBEditOpnfCod); };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // F2 opens the selected item for correction.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        // 113 is the F2 code. Setting k to 0 and returning keeps FormKeyDown from handling it too.
        // Outside the items tab, F2 goes to the base like any other key.
        if (k == 113 && PageControl1->ActivePage() == tbsItens) {
            k = 0;
            DBGrid2DblClick(s);
            return;
        }
        // Every other key goes to the base's key handling.
        FormKeyDown(s, k, shift);
    };
    OnKeyPress = [this](TObject *s, QChar &k) {
        // Enter in the instalment's due date stores it; in the item's
        // amounts it has checks of its own.
        if (MkVenc->hasFocus() || MKVencDesp->hasFocus() || editItem(QStringLiteral("EditDIVlSiscomex"))->hasFocus())
            return;
        // Every name in kValoresItem must match an edit made from kEditsItem, because editItem's
        // result is used here without a null check.
        if (k == QChar(13))
            for (const char *n : tformnfimportacao::kValoresItem)
                if (editItem(QString::fromLatin1(n))->hasFocus())
                    return;
        // The remaining keys, and Enter outside the item's values, go to the base's
        // TeclaPressionada.
        TeclaPressionada(s, k);
    };
    // The product button's caption is stored under "nf_bbpro_Caption", so the search mode last
    // shown on it is kept in the registry.
    OnDestroy = [this](TObject *) {
        GravaRegistro(QStringLiteral("nf_bbpro_Caption"), bbPro->Caption());
        // The global pointer is cleared only if it still points at this window. The destructor
        // repeats the check, so whichever runs first clears it.
        if (FormNFImportacao == this)
            FormNFImportacao = nullptr;
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImportar->OnClick = [this](TObject *s) { tbImportarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

TFormNFImportacao::~TFormNFImportacao()
{
    if (FormNFImportacao == this)
        FormNFImportacao = nullptr;
}

// The base asks for the header's source, which is the module's DsNF. This is why m_dm is created
// before anything else in the constructor.
TDataSource *TFormNFImportacao::CriarDataSource()
{
    return &m_dm->DsNF;
}

// --- building

void TFormNFImportacao::montaCabecalho(QWidget *pagina)
{
    using namespace tformnfimportacao;
    // Every data-bound header edit is bound to the invoice header's source.
    TDataSource *fonte = &m_dm->DsNF;
    auto *painel = new TPanel(pagina);
    painel->SetName(QStringLiteral("PanelCabecalho"));
    painel->SetBounds(0, 0, 1012, 250);

    // The operation's code is bound to nfopnfcod. Its description box to the right is read-only
    // and filled by the lookup.
    DBEditOpnfCod = campo(painel, fonte, "DBEditOpnfCod", "nfopnfcod", "Operação", 8, 20, 60);
    bbOpNF = kv::BotaoBusca(painel, "bbOpNF", 70, 20);
    EditOpNFDes = edit(painel, "EditOpNFDes", 96, 20, 262, true);
    kv::RotuloEm(painel, "Centro de Custo", 366, 4);
    // The cost centre and the account are plain edits, not bound to a column, and each has its own
    // lookup and read-only description.
    EditCentroCustoCod = edit(painel, "EditCentroCustoCod", 366, 20, 50);
    bbCentroCusto = kv::BotaoBusca(painel, "bbCentroCusto", 418, 20);
    EditCentroCustoDes = edit(painel, "EditCentroCustoDes", 444, 20, 200, true);
    kv::RotuloEm(painel, "Conta", 652, 4);
    EditContaCod = edit(painel, "EditContaCod", 652, 20, 50);
    bbConta = kv::BotaoBusca(painel, "bbConta", 704, 20);
    EditContaDes = edit(painel, "EditContaDes", 730, 20, 240, true);

    // The supplier's code is bound to nfparcod. Both the description and the trade name next to it
    // are filled by the supplier lookup.
    DBEdit1 = campo(painel, fonte, "DBEdit1", "nfparcod", "Fornecedor", 8, 64, 70);
    bbForn = kv::BotaoBusca(painel, "bbForn", 80, 64);
    EditForDes = edit(painel, "EditForDes", 106, 64, 260, true);
    EditForFan = edit(painel, "EditForFan", 368, 64, 160, true);
    sbaddfor = new TBitBtn(painel, QStringLiteral("+"));
    sbaddfor->SetName(QStringLiteral("sbaddfor"));
    sbaddfor->SetBounds(530, 64, 24, 22);
    // "+" opens the supplier register window by its class name, without leaving this screen.
    sbaddfor->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormForn")); };
    DBEditTranspCod = campo(painel, fonte, "DBEditTranspCod", "nftranspcod", "Transp.", 562, 64, 60);
    bbTransp = kv::BotaoBusca(painel, "bbTransp", 624, 64);
    EditTranspDes = edit(painel, "EditTranspDes", 650, 64, 200, true);
    PanelTf = new TPanel(painel);
    PanelTf->SetName(QStringLiteral("PanelTf"));
    PanelTf->SetBounds(856, 40, 150, 56);
    DBRadioGroupTf = new TDBRadioGroup(PanelTf, QStringLiteral("Tipo de Frete"));
    DBRadioGroupTf->SetName(QStringLiteral("DBRadioGroupTf"));
    // The items and values pair up by position: CIF is stored as "C" and FOB as "F" in
    // nftipofrete.
    DBRadioGroupTf->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB")});
    DBRadioGroupTf->SetValues({QStringLiteral("C"), QStringLiteral("F")});
    DBRadioGroupTf->SetColumns(2);
    DBRadioGroupTf->SetDataSource(fonte);
    DBRadioGroupTf->SetDataField(QStringLiteral("nftipofrete"));
    DBRadioGroupTf->SetHint(QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    DBRadioGroupTf->SetBounds(0, 0, 150, 56);

    LabelPed = kv::RotuloEm(painel, "Pedido", 8, 94);
    DBEditPed = kv::EditDoCampo(painel, fonte, "DBEditPed", "nfpccod", 8, 110, 80);
    // The order number field accepts at most 8 characters.
    DBEditPed->SetMaxLength(8);
    kv::RotuloEm(painel, "Número", 92, 94);
    // The number and series are read-only, shown from the invoice and never typed.
    EditNFNum = edit(painel, "EditNFNum", 92, 110, 80, true);
    kv::RotuloEm(painel, "Série", 176, 94);
    EditNFSerie = edit(painel, "EditNFSerie", 176, 110, 40, true);
    // The dates and times of the entry, the emission and the exit, whole;
    // the weights follow the values' row to leave them the room.
    DBEdit8 = campo(painel, fonte, "DBEdit8", "nfcadhorario", "Lançamento", 220, 110, 150);
    DBEdit6 = campo(painel, fonte, "DBEdit6", "nfdtemi", "Emissão", 374, 110, 150);
    DBEdit7 = campo(painel, fonte, "DBEdit7", "nfdtsai", "Saída", 528, 110, 150);
    kv::RotuloEm(painel, "Modelo", 682, 94);
    cbModelo = kv::ComboLista(painel, "cbModelo", {QStringLiteral("55 - NFe"), QStringLiteral("01 - Formulário")}, 682,
                              110, 130);
    // The values row has nine edits at x = 8 + 92 * i. The last one starts at 744 and ends at 830,
    // so the weights at 836 and 920 sit just to the right of it on the same row.
    DBEdit3 = campo(painel, fonte, "DBEdit3", "nfpesobruto", "Peso Bruto", 836, 156, 80);
    DBEdit4 = campo(painel, fonte, "DBEdit4", "nfpesoliq", "Peso Líquido", 920, 156, 80);

    const struct {
        TDBEdit **edit;
        const char *nome, *coluna, *rotulo;
    } valores[] = {
        {&DBEdit5, "DBEdit5", "nfvlpro", "Valor Produtos"}, {&DBEdit10, "DBEdit10", "nfbcicms", "BC. ICMS"},
        {&DBEdit11, "DBEdit11", "nfvlicms", "Vl. ICMS"},    {&DBEdit14, "DBEdit14", "nfvlfrete", "Frete"},
        {&DBEdit16, "DBEdit16", "nfvldesc", "Desconto"},    {&DBEdit17, "DBEdit17", "nfvlisento", "Isento"},
        {&DBEdit18, "DBEdit18", "nfvlipi", "IPI"},          {&DBEdit19, "DBEdit19", "nfvloutrasdesp", "Outras Desp."},
        {&DBEdit2, "DBEdit2", "nfvl", "Valor da Nota"}};
    // Each step is 92 pixels for an edit 86 wide, which leaves 6 pixels between edits.
    int x = 8;
    for (const auto &v : valores) {
        *v.edit = campo(painel, fonte, v.nome, v.coluna, v.rotulo, x, 156, 86);
        x += 92;
    }
    // All values but the invoice total (DBEdit2) share the same exit handler and the value-only
    // key filter.
    for (TDBEdit *e : {DBEdit5, DBEdit10, DBEdit11, DBEdit14, DBEdit16, DBEdit17, DBEdit18, DBEdit19}) {
        e->OnExit = [this](TObject *s) { DBEdit5Exit(s); };
        // The edit is captured by value, so each filter checks the text of its own edit.
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
    }
    // The volume group sits under the values row, inside the 250-pixel header panel.
    auto *gbVolume = new TGroupBox(painel, QStringLiteral("Volume"));
    gbVolume->SetName(QStringLiteral("gbVolume"));
    gbVolume->SetBounds(8, 186, 420, 60);
    DBEdit20 = campo(gbVolume, fonte, "DBEdit20", "nfvol", "Quantidade", 8, 32, 80);
    DBEdit21 = campo(gbVolume, fonte, "DBEdit21", "nfespecievolume", "Espécie", 92, 32, 150);
    DBEdit22 = campo(gbVolume, fonte, "DBEdit22", "nfnumeracaovolume", "Numeração", 246, 32, 150);

    // The observation memo belongs to the page, not the header panel; the panel ends at 250 and
    // the memo's group starts at 254.
    auto *GroupBox2 = new TGroupBox(pagina, QStringLiteral("Observação"));
    GroupBox2->SetName(QStringLiteral("GroupBox2"));
    GroupBox2->SetBounds(8, 254, 440, 120);
    Mnfobs = new TMemo(GroupBox2);
    Mnfobs->SetName(QStringLiteral("Mnfobs"));
    Mnfobs->SetBounds(8, 20, 424, 92);
    // The instalments go beside the observation at x 456, on the same page.
    montaParcelas(pagina);

    // EditEnter is called on the supplier binder created later in ligaLookups; the constructor
    // makes that binder before any focus can arrive. The code is trimmed, and the code,
    // description and trade name are kept as they were on entering.
    DBEdit1->OnEnter = [this](TObject *s) {
        m_lookupFornecedor->EditEnter(s);
        m_fornecedorEntrada = DBEdit1->Text().trimmed();
        m_fornecedorDes = EditForDes->Text();
        m_fornecedorFan = EditForFan->Text();
    };
    DBEdit1->OnExit = [this](TObject *s) { DBEdit1Exit(s); };
    DBEdit6->OnExit = [this](TObject *s) { DBEdit6Exit(s); };
    // The base's exit handling runs first, then the entry time is checked.
    DBEdit8->OnExit = [this](TObject *s) {
        SaiCampo(s);
        const TField *lancamento = m_dm->QNF.FieldByName(QStringLiteral("nfcadhorario"));
        // Only while inserting, and only when the field has a value, an entry time later than the
        // module's Agora() is refused and focus goes back to the field. An empty field passes.
        if (inserindo() && !lancamento->IsNull() && lancamento->AsDateTime() > m_dm->Agora()) {
            Mensagem(QStringLiteral("A data de lançamento não pode ser posterior à data atual."), 4);
            kv::FocaSePossivel(DBEdit8);
        }
    };
    DBEdit7->OnExit = [this](TObject *s) { DBEdit7Exit(s); };
    bbForn->OnClick = [this](TObject *s) { bbFornClick(s); };
    // The freight type is remembered on entering the group, before any click can change it.
    DBRadioGroupTf->OnEnter = [this](TObject *) { m_tipoFreteEntrada = texto("nftipofrete"); };
    // The change handler is tied to the radio buttons' click signal, so it runs when the user
    // picks an option. If the group has no QButtonGroup child, no change handler is connected.
    if (auto *escolhas = DBRadioGroupTf->findChild<QButtonGroup *>())
        connect(escolhas, &QButtonGroup::idClicked, this,
                [this] { kv::guarded(this, [this] { DBRadioGroupTfChange(); }); });
}

void TFormNFImportacao::montaParcelas(QWidget *pai)
{
    using namespace tformnfimportacao;
    // The group starts at y 254, level with the observation, and is 260 tall for the grid and the
    // totals under it.
    auto *grupo = new TGroupBox(pai, QStringLiteral("Condições de Pagamento"));
    grupo->SetName(QStringLiteral("GroupPagamento"));
    grupo->SetBounds(456, 254, 550, 260);
    kv::RotuloEm(grupo, "Parcela", 8, 18);
    Edit1 = edit(grupo, "Edit1", 8, 34, 50);
    kv::RotuloEm(grupo, "T.C.", 62, 18);
    EditTCCod = edit(grupo, "EditTCCod", 62, 34, 40);
    bbTC = kv::BotaoBusca(grupo, "bbTC", 104, 34);
    EditTCDes = edit(grupo, "EditTCDes", 130, 34, 150, true);
    kv::RotuloEm(grupo, "Valor", 284, 18);
    Edit2 = edit(grupo, "Edit2", 284, 34, 90);
    kv::RotuloEm(grupo, "Vencimento", 378, 18);
    MkVenc = new TMaskEdit(grupo);
    MkVenc->SetName(QStringLiteral("MkVenc"));
    // Like every date on the screen, the due date uses the digits-only mask with the slashes
    // given.
    MkVenc->SetEditMask(QString::fromLatin1(kMascaraData));
    MkVenc->SetBounds(378, 34, 90, 22);
    DBGridParcelas = kv::GradeEm(
        grupo, "DBGridParcelas", &m_dm->DsCPRPg, 8, 62, 534, 160,
        {{"cprpgcod", "Parcela"}, {"cprpgtccod", "T.C."}, {"cprpgv", "Valor"}, {"cprpgdvenc", "Vencimento"}});
    LabelTotalParcelas = new TLabel(grupo, QString());
    LabelTotalParcelas->SetName(QStringLiteral("LabelTotalParcelas"));
    LabelTotalParcelas->SetBounds(8, 228, 250, 16);
    LabelDiferenca = new TLabel(grupo, QString());
    LabelDiferenca->SetName(QStringLiteral("LabelDiferenca"));
    LabelDiferenca->SetBounds(280, 228, 250, 16);
    // Keys other than Enter are limited to digits by SoNumero. Enter is consumed and never reaches
    // the form.
    MkVenc->OnKeyPress = [this](TObject *, QChar &k) {
        if (k != QChar(13)) {
            SoNumero(k);
            return;
        }
        k = QChar();
        // A parcel is stored only when the invoice has an operation with a code above 0. Otherwise
        // a message is shown and nothing is stored.
        if (m_dm->Operacao.codigo <= 0) {
            Mensagem(QStringLiteral("Informe a operação da nota fiscal de compra."), 4);
            return;
        }
        IncluirParcela();
    };
    Edit1->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        // The parcel number is normalised through toInt, so "007" is kept as "7" and blank or
        // non-numeric text as "0".
        m_parcelaEntrada = QString::number(Edit1->Text().trimmed().toInt());
    };
    Edit1->OnExit = [this](TObject *s) { Edit1Exit(s); };
    Edit1->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // Only while editing, and only with an open, non-empty instalment set, the selected row's
    // parcel number is put in Edit1 and Edit1 gets focus.
    DBGridParcelas->OnDblClick = [this](TObject *) {
        if (!editando() || !m_dm->QCPRPg.Active() || m_dm->QCPRPg.IsEmpty())
            return;
        Edit1->SetText(m_dm->QCPRPg.FieldByName(QStringLiteral("cprpgcod"))->AsString());
        kv::FocaSePossivel(Edit1);
    };
    // The instalment value accepts only what FiltraValor lets through for the current text.
    Edit2->OnKeyPress = [this](TObject *, QChar &k) { FiltraValor(k, Edit2->Text(), false, false); };
}

void TFormNFImportacao::montaDespesas(QWidget *pagina)
{
    using namespace tformnfimportacao;
    auto *Panel5 = new TPanel(pagina);
    Panel5->SetName(QStringLiteral("Panel5"));
    Panel5->SetBounds(0, 0, 1012, 150);
    // Makes a labelled masked date edit 86 wide on Panel5, with the caption 16 pixels above.
    const auto data = [Panel5](const char *nome, const char *rotulo, int x, int y) {
        kv::RotuloEm(Panel5, rotulo, x, y - 16);
        auto *e = new TMaskEdit(Panel5);
        e->SetName(QString::fromLatin1(nome));
        e->SetEditMask(QString::fromLatin1(kMascaraData));
        e->SetBounds(x, y, 86, 22);
        return e;
    };
    // Makes a labelled plain edit on Panel5. The read-only description boxes are made with edit()
    // directly and have no caption.
    const auto texto = [Panel5](const char *nome, const char *rotulo, int x, int y, int largura) {
        kv::RotuloEm(Panel5, rotulo, x, y - 16);
        return edit(Panel5, nome, x, y, largura);
    };
    EditOPNFCod2 = texto("EditOPNFCod2", "Operação", 8, 24, 60);
    bbOpNF2 = kv::BotaoBusca(Panel5, "bbOpNF2", 70, 24);
    EditOpNFDes2 = edit(Panel5, "EditOpNFDes2", 96, 24, 300, true);
    EditForCod2 = texto("EditForCod2", "Fornecedor", 404, 24, 70);
    bbForn2 = kv::BotaoBusca(Panel5, "bbForn2", 476, 24);
    EditForDes2 = edit(Panel5, "EditForDes2", 502, 24, 300, true);
    Edit5 = texto("Edit5", "Nota Fiscal", 8, 68, 80);
    Edit6 = texto("Edit6", "Serie", 92, 68, 50);
    // The expense invoice's series takes at most 4 characters.
    Edit6->SetMaxLength(4);
    MKDEmi = data("MKDEmi", "Dt. Emissão", 146, 68);
    MKDSaid = data("MKDSaid", "Dt. Saída", 236, 68);
    Edit7 = texto("Edit7", "B. Cálc. ICMS", 326, 68, 90);
    Edit8 = texto("Edit8", "Valor ICMS", 420, 68, 90);
    EditNFODObs = texto("EditNFODObs", "Observação", 514, 68, 400);
    // The expense observation takes at most 255 characters.
    EditNFODObs->SetMaxLength(255);
    EditTCODCod = texto("EditTCODCod", "Tipo de Cobrança", 8, 112, 50);
    bbTCOD = kv::BotaoBusca(Panel5, "bbTCOD", 60, 112);
    EditTCODDes = edit(Panel5, "EditTCODDes", 86, 112, 220, true);
    Edit9 = texto("Edit9", "Valor Total", 314, 112, 90);
    MKVencDesp = data("MKVencDesp", "Vencimento", 408, 112);

    // The grid is named "DBGrid1" but held in DBGridDespesas. Its double click is the one wired to
    // DBGrid1DblClick.
    DBGridDespesas = kv::GradeEm(pagina, "DBGrid1", &m_dm->DsNFOD, 4, 154, 1000, 330,
                                 {{"OpNFDes", "Operação"},
                                  {"FornDes", "Fornecedor"},
                                  {"nfodnum", "Nota"},
                                  {"nfodserie", "Série"},
                                  {"nfoddemi", "Dt. Emissão"},
                                  {"nfoddsai", "Dt. Saída"},
                                  {"nfodbcicms", "Bs. Cálc. ICMS"},
                                  {"nfodvicms", "Valor ICMS"},
                                  {"nfodtccod", "Cobr."},
                                  {"TCDes", "Descrição"},
                                  {"nfodvc", "Valor Total"},
                                  {"nfoddvenc", "Vencimento"},
                                  {"nfodobs", "Observação"}});
    // The total label starts at "0,00" and is named lbTotalNFOD.
    LabelTotalDespesas = new TLabel(pagina, QStringLiteral("Total Despesas: 0,00"));
    LabelTotalDespesas->SetName(QStringLiteral("lbTotalNFOD"));
    LabelTotalDespesas->SetBounds(8, 490, 300, 16);

    using D = kv::PainelDespesaEntrada;
    // Maps each expense edit to the member of kv::PainelDespesaEntrada it holds. This gives the
    // panel's twelve text edits, including the read-only descriptions.
    m_painelDespesa = {{EditOPNFCod2, &D::Operacao},
                       {EditOpNFDes2, &D::OperacaoDes},
                       {EditForCod2, &D::Fornecedor},
                       {EditForDes2, &D::FornecedorDes},
                       {Edit5, &D::Nota},
                       {Edit6, &D::Serie},
                       {Edit7, &D::BaseICMS},
                       {Edit8, &D::ValorICMS},
                       {EditNFODObs, &D::Observacao},
                       {EditTCODCod, &D::Cobranca},
                       {EditTCODDes, &D::CobrancaDes},
                       {Edit9, &D::Valor}};
    // The three masked dates are appended after the twelve text edits, so they come last in the
    // mapping.
    for (const auto &[e, membro] : std::initializer_list<std::pair<kv::EditBase *, QString D::*>>{
             {MKDEmi, &D::Emissao}, {MKDSaid, &D::Saida}, {MKVencDesp, &D::Vencimento}})
        m_painelDespesa.emplace_back(e, membro);
    // The number, series, both dates and the three values share one exit handler. The due date is
    // left out because its Enter has a handler of its own.
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{Edit5, Edit6, MKDEmi, MKDSaid, Edit7, Edit8, Edit9})
        e->OnExit = [this](TObject *s) { Edit6Exit(s); };
    // The ICMS base, the ICMS value and the total accept values only.
    for (TEdit *e : {Edit7, Edit8, Edit9})
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), false, false); };
    // The number and both dates accept digits only; the series takes any character up to its limit
    // of 4.
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{Edit5, MKDEmi, MKDSaid})
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    MKVencDesp->OnKeyPress = [this](TObject *s, QChar &k) { MKVencDespKeyPress(s, k); };
    DBGridDespesas->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
}

void TFormNFImportacao::montaItens(QWidget *pagina)
{
    using namespace tformnfimportacao;
    // The panel is 284 tall. Its last groups end at 218 + 62 = 280, and the item grid starts below
    // it at 288.
    auto *PanelProduto = new TPanel(pagina);
    PanelProduto->SetName(QStringLiteral("PanelProduto"));
    PanelProduto->SetBounds(0, 0, 1012, 284);
    kv::RotuloEm(PanelProduto, "Produto", 8, 4);
    Edit10 = edit(PanelProduto, "Edit10", 8, 20, 90);
    bbPro = new TSpeedButton(PanelProduto, QStringLiteral("Pro."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(100, 20, 36, 22);
    bbseta = new TBitBtn(PanelProduto, QStringLiteral(">"));
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetBounds(138, 20, 20, 22);
    auto *sbaddpro = new TBitBtn(PanelProduto, QStringLiteral("+"));
    sbaddpro->SetName(QStringLiteral("sbaddpro"));
    sbaddpro->SetBounds(160, 20, 22, 22);
    sbaddpro->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormPro")); };
    // The packaging code and the reference are hidden zero-size edits. They are in EditsItem so
    // they travel with the panel like the visible fields.
    EditUveCod = edit(PanelProduto, "EditUveCod", 0, 0, 0);
    EditUveCod->SetVisible(false);
    EditProRef = edit(PanelProduto, "EditProRef", 0, 0, 0);
    EditProRef->SetVisible(false);
    auto *EditProDes = edit(PanelProduto, "EditProDes", 186, 20, 330, true);
    auto *EditUveDes = edit(PanelProduto, "EditUveDes", 520, 20, 150, true);
    auto *EditUN = edit(PanelProduto, "EditUN", 674, 20, 40, true);
    // These six come first in EditsItem, and the table's edits are appended after them in table
    // order.
    EditsItem = {{Edit10, &P::Produto},    {EditUveCod, &P::Embalagem}, {EditProRef, &P::ProRef},
                 {EditProDes, &P::ProDes}, {EditUveDes, &P::UveDes},    {EditUN, &P::UN}};
    // The groups first: the edits are then made in the order of the Enter
    // chain, each inside its group.
    QWidget *grupos[std::size(kGruposItem)];
    for (size_t g = 0; g < std::size(kGruposItem); ++g) {
        auto *gb = new TGroupBox(PanelProduto, QString::fromUtf8(kGruposItem[g].titulo));
        gb->SetName(QString::fromLatin1(kGruposItem[g].nome));
        gb->SetBounds(kGruposItem[g].x, kGruposItem[g].y, kGruposItem[g].largura, kAlturaGrupo);
        grupos[g] = gb;
    }
    for (const auto &e : kEditsItem) {
        // Rows marked SemGrupo go on PanelProduto. The others go into the group box made at their
        // GrupoItem index.
        QWidget *pai = e.grupo == SemGrupo ? static_cast<QWidget *>(PanelProduto) : grupos[e.grupo];
        kv::EditBase *novo;
        if (e.mascara) {
            auto *m = new TMaskEdit(pai);
            m->SetName(QString::fromLatin1(e.nome));
            m->SetBounds(e.x, e.y, e.largura, 22);
            m->SetEditMask(QString::fromLatin1(e.mascara));
            novo = m;
        } else {
            novo = edit(pai, e.nome, e.x, e.y, e.largura);
        }
        if (e.largura > 0)
            kv::RotuloEm(pai, e.rotulo, e.x, e.y - 16);
        else
            // The simple-regime fields travel with the row, unseen.
            novo->SetVisible(false);
        // Every table row ends up in EditsItem, hidden or not, paired with its panel member.
        EditsItem.emplace_back(novo, e.membro);
    }
    editItem(QStringLiteral("EditDInum"))->SetHint(QStringLiteral("Número da declaração de importação"));
    // A CST has three digits; a declaration number twelve.
    for (const char *cst : {"EditCST", "EditCSTIPI", "EditCSTPisCofins"})
        editItem(QString::fromLatin1(cst))->SetMaxLength(3);
    editItem(QStringLiteral("EditDInum"))->SetMaxLength(12);
    // The CFOP button goes at 658, right after EditCFOP, which ends at 606 + 50 = 656.
    bbCFOP = kv::BotaoBusca(PanelProduto, "bbCFOP", 658, 64);
    // The CST buttons sit at x 48 in their groups, right after the CST edits, which end at 6 + 40
    // = 46.
    bbCST = kv::BotaoBusca(grupos[GrICMS], "bbCST", 48, kLinhaGrupo);
    bbCSTIPI = kv::BotaoBusca(grupos[GrIPI], "bbCSTIPI", 48, kLinhaGrupo);
    bbCSTPISCOFINS = kv::BotaoBusca(grupos[GrPisCofins], "bbCSTPISCOFINS", 48, kLinhaGrupo);
    // The mouse's only: Enter and Tab go from field to field as they did.
    for (TBitBtn *b : {bbCST, bbCSTIPI, bbCSTPISCOFINS})
        b->setFocusPolicy(Qt::NoFocus);
    // The UF goes at x 6 of the clearance group, before Local at 70.
    kv::RotuloEm(grupos[GrDesembaraco], "UF", 6, kLinhaGrupo - 16);
    cbDIUF = kv::ComboLista(grupos[GrDesembaraco], "cbDIUF", kv::UFsDesembaraco(), 6, kLinhaGrupo, 60);
    // The combo starts with no UF selected, not on the first state in the list.
    cbDIUF->SetItemIndex(-1);

    // The item grid shows the item rows from the module's DsNFI.
    DBGrid2 = kv::GradeEm(pagina, "DBGrid2", &m_dm->DsNFI, 8, 288, 996, 198,
                          {{"nfiseq", "Seq."},
                           {"nfiprocod", "Código"},
                           {"nfiuvecod", "Emb."},
                           {"proref", "Ref."},
                           {"prodes", "Descrição"},
                           {"nfiuvedes", "Embalagem"},
                           {"nfiqtde", "Qtde"},
                           {"nfiuvemult", "Mult."},
                           {"nfivl", "Total"},
                           {"nfivldesc", "Desconto"},
                           {"vlCusto", "Custo Previsto"},
                           {"nficfopcod", "CFOP"},
                           {"nficstcod", "CST"},
                           {"nfialiqicms", "Alíq. ICMS"},
                           {"nfibcicms", "BC ICMS"},
                           {"nfivlicms", "Vl. ICMS"},
                           {"nfibcicmsst", "BC ICMS ST"},
                           {"nfivlicmsst", "Vl. ICMS ST"},
                           {"nficstipicod", "CST IPI"},
                           {"nfialiqipi", "Alíq. IPI"},
                           {"nfibcipi", "BC IPI"},
                           {"nfivlipi", "Vl. IPI"},
                           {"nficstpiscofinscod", "CST PIS/COFINS"},
                           {"nfibcpis", "BC PIS"},
                           {"nfialiqpis", "Alíq. PIS"},
                           {"nfivlpis", "Vl. PIS"},
                           {"nfibccofins", "BC COFINS"},
                           {"nfialiqcofins", "Alíq. COFINS"},
                           {"nfivlcofins", "Vl. COFINS"},
                           {"nfivlisento", "Vl. Isento"},
                           {"nfivloutros", "Vl. Outros"},
                           {"nfivloutrasdesp", "Outras Desp."},
                           {"nfivloutrasdespforn", "Outras Desp. Forn."},
                           {"nfivldesprat", "Desp. Rateadas"},
                           {"nfivldespnrat", "Desp. Não Rateadas"},
                           {"nfivlfrete", "Frete"},
                           {"nfivlseguro", "Seguro"},
                           {"nfiimpdecimportnum", "Numero importação"},
                           {"nfiimpdecimportdt", "Dt. Importação"},
                           {"nfiimpcodexportador", "Cód Exportador"},
                           {"nfiimpufdesembaraco", "UF Desemb."},
                           {"nfiimplocaldesembaraco", "Local Desemb."},
                           {"nfiimpdtdesembaraco", "Dt. Desemb"},
                           {"nfiimpvlsiscomex", "Vl SisComex"}});
    GroupBox1 = new TGroupBox(pagina, QStringLiteral("Totais"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(8, 490, 996, 50);
    // The labels are laid out in this array's order, so the product total comes before the IPI
    // total on screen.
    TLabel **totais[] = {&lbTotalBCICMS, &lbTotalVLICMS,     &lbTotalFrete, &lbTotalDesconto,
                         &lbTotalIsento, &lbTotalVlProdutos, &lbTotalIPI,   &lbTotalDespNaoRateadas};
    const char *nomes[] = {"lbTotalBCICMS", "lbTotalVLICMS",     "lbTotalFrete", "lbTotalDesconto",
                           "lbTotalIsento", "lbTotalVlProdutos", "lbTotalIPI",   "lbTotalDespNaoRateadas"};
    // The count 8 must match both arrays. Each label is 118 wide, 122 apart, so the eighth starts
    // at 8 + 122 * 7 = 862 and ends at 980, inside the 996-wide box.
    for (int i = 0; i < 8; ++i) {
        *totais[i] = new TLabel(GroupBox1, QString());
        (*totais[i])->SetName(QString::fromLatin1(nomes[i]));
        (*totais[i])->SetBounds(8 + 122 * i, 22, 118, 16);
    }

    Edit10->OnEnter = [this](TObject *) { Edit10Entra(); };
    Edit10->OnChange = [this](TObject *) { Edit10Change(); };
    Edit10->OnExit = [this](TObject *s) { Edit10Exit(s); };
    Edit10->OnKeyPress = [this](TObject *s, QChar &k) {
        // Space searches; a code ("Pro.") is typed in digits, a reference
        // or a barcode as it is.
        EspacoBusca(Edit10, k, nullptr, bbPro);
        // Enter is consumed and leaves the code through Edit10Exit at once, without moving focus.
        if (k == QChar(13)) {
            k = QChar();
            Edit10Exit(s);
            return;
        }
        // EspacoBusca may have cleared k already. Only the "Pro." caption limits typing to digits;
        // other captions let any character through.
        if (!k.isNull() && bbPro->Caption() == QLatin1String("Pro."))
            SoNumero(k);
    };
    // Leaving the panel gives up the item typed in it.
    PanelProduto->OnExit = [this](TObject *) { LimparItem(); };
    bbseta->OnClick = [this](TObject *s) { bbsetaClick(s); };
    // The product list opens only while editing and only once a supplier is set. Without a
    // supplier, the typed code is cleared and the user is told to choose one.
    bbPro->OnClick = [this](TObject *) {
        if (!editando())
            return;
        if (inteiro("nfparcod") <= 0) {
            Edit10->Clear();
            Mensagem(QStringLiteral("Selecione o Fornecedor"), 4);
            return;
        }
        // The existing-item check runs only when a product was taken from the list.
        if (ListarProdutos())
            VerificarItemExistente();
    };
    editItem(QStringLiteral("EditValor"))->OnExit = [this](TObject *s) { EditValorExit(s); };
    // The IPI and the Simples credit are computed for items read from a
    // declaration file too; the rest leave the file's values alone.
    const auto calcula = [this](void (*regra)(kv::PainelItemImportacao &), bool sempre = false) {
        return [this, regra, sempre](TObject *s) {
            SaiCampo(s);
            if (DaDeclaracao && !sempre)
                return;
            kv::PainelItemImportacao p = painel();
            regra(p);
            mostraPainel(p);
        };
    };
    // Both the rate and the base of each tax trigger the same rule, so either field change
    // recomputes the value.
    for (const char *n : {"EditAliqICMS", "EditBCICMS"})
        editItem(QString::fromLatin1(n))->OnExit = calcula(kv::CalculaICMSImportacao);
    for (const char *n : {"EditAliqPis", "EditBCPis"})
        editItem(QString::fromLatin1(n))->OnExit = calcula(kv::CalculaPISImportacao);
    for (const char *n : {"EditAliqCofins", "EditBCCofins"})
        editItem(QString::fromLatin1(n))->OnExit = calcula(kv::CalculaCOFINSImportacao);
    for (const char *n : {"EditAliqII", "EditBCII"})
        editItem(QString::fromLatin1(n))->OnExit = calcula(kv::CalculaIIImportacao);
    // For IPI only the base triggers the rule; EditAliqIPI has no exit handler here.
    editItem(QStringLiteral("EditBCIPI"))->OnExit = calcula(kv::CalculaIPIImportacao, true);
    editItem(QStringLiteral("EditAliqCredSN"))->OnExit = calcula(kv::CalculaCreditoSNImportacao, true);
    // The amounts and rates of the panel (the IPI's rate and base aside):
    // values only, and Enter wants the declaration and the operation; in
    // the Siscomex value, the last of the panel, it stores the item.
    for (const char *n : kValoresItem)
        editItem(QString::fromLatin1(n))->OnKeyPress = [this](TObject *s, QChar &k) { Edit2KeyPress(s, k); };
    // A double click opens the selected item in the panel, the same as F2 on this tab.
    DBGrid2->OnDblClick = [this](TObject *s) { DBGrid2DblClick(s); };
    DBGrid2->OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        // 46 is the Delete code. It removes the selected item only while editing, and it is
        // consumed so the grid does not act on it.
        if (k == 46 && editando()) {
            k = 0;
            ExcluirItem();
        }
    };
}

// A linear search by control name through EditsItem, which returns the first match. It gives
// nullptr for an unknown name, and the callers in this file dereference the result directly, so
// the names must exist.
kv::EditBase *TFormNFImportacao::editItem(const QString &nome) const
{
    for (const auto &[e, membro] : EditsItem)
        if (e->Name() == nome)
            return e;
    return nullptr;
}

// --- lookups

void TFormNFImportacao::ligaLookups()
{
    using kv::LookupEntrada;
    using namespace tformnfimportacao;
    // Adapts a function of the lookup kind byte into the binder's SQL callback. The callback
    // writes the statement into its out-parameter.
    const auto provedor = [this](std::function<QString(quint8)> sql) {
        return [sql](QObject *, quint8 tipo, QString &s) { s = sql(tipo); };
    };
    // The context is built each time a lookup runs, not when it is bound. The company, the current
    // supplier and the operation's status are therefore the ones in effect when the search is
    // made.
    const auto entrada = [this](LookupEntrada c) {
        return [this, c](quint8 tipo) {
            kv::ContextoLookupEntrada ctx;
            ctx.empresa = CodigoEmpresa;
            ctx.parceiro = inteiro("nfparcod");
            ctx.statusOperacao = m_dm->Operacao.status;
            ctx.nivelCentroCusto = kv::NivelCentroCustoEmpresa(CodigoEmpresa);
            // Only the CFOP lookup needs an origin. It takes the first entry that
            // kv::OrigemCFOPImportacao gives for the supplier and company.
            if (c == LookupEntrada::CFOP)
                ctx.origemCFOP = kv::OrigemCFOPImportacao(inteiro("nfparcod"), CodigoEmpresa).at(0);
            return kv::SQLLookupEntrada(c, tipo, ctx);
        };
    };
    // The buttons' own handlers first: a binder keeps the handler its button
    // has when it is made and runs it when its code field is left, so a
    // typed operation reloads the invoice's operation as a chosen one does.
    bbOpNF->OnClick = [this](TObject *s) { bbOpNFClick(s); };
    // The CFOP button's own handler is set before its binder is made, for the same reason as the
    // operation's.
    bbCFOP->OnClick = [this](TObject *s) { bbCFOPClick(s); };
    // The operation, supplier and carrier use SQL specific to imports, with no entry context. The
    // supplier fills both its description and trade name.
    m_lookupOperacao = new TCriadorLookup(DBEditOpnfCod, {EditOpNFDes}, bbOpNF, provedor(kv::SqlOperacaoImportacao));
    m_lookupFornecedor = new TCriadorLookup(DBEdit1, {EditForDes, EditForFan}, bbForn, provedor(kv::SqlFornecedorImportacao));
    // m_lookups pairs each code field with its binder. The two kept in members are also listed
    // here.
    m_lookups.emplace_back(DBEditOpnfCod, m_lookupOperacao);
    m_lookups.emplace_back(DBEdit1, m_lookupFornecedor);
    m_lookups.emplace_back(DBEditTranspCod,
                           new TCriadorLookup(DBEditTranspCod, {EditTranspDes}, bbTransp, provedor(kv::SqlTransportadoraImportacao)));
    const struct {
        QWidget *codigo;
        QList<QWidget *> alvos;
        TButton *botao;
        LookupEntrada c;
    } comuns[] = {
        {EditCentroCustoCod, {EditCentroCustoDes}, bbCentroCusto, LookupEntrada::CentroCusto},
        {EditContaCod, {EditContaDes}, bbConta, LookupEntrada::Conta},
        {EditTCCod, {EditTCDes}, bbTC, LookupEntrada::Cobranca},
        {EditOPNFCod2, {EditOpNFDes2}, bbOpNF2, LookupEntrada::OperacaoDespesa},
        {EditForCod2, {EditForDes2}, bbForn2, LookupEntrada::FornecedorDespesa},
        {EditTCODCod, {EditTCODDes}, bbTCOD, LookupEntrada::Cobranca},
        {editItem(QStringLiteral("EditCFOP")), {}, bbCFOP, LookupEntrada::CFOP},
        {editItem(QStringLiteral("EditCST")), {}, bbCST, LookupEntrada::CST},
        {editItem(QStringLiteral("EditCSTIPI")), {}, bbCSTIPI, LookupEntrada::CSTIPI},
        {editItem(QStringLiteral("EditCSTPisCofins")), {}, bbCSTPISCOFINS, LookupEntrada::CSTPisCofins},
    };
    // Each shared binder takes its SQL from the entry context for its kind. The item binders have
    // no target edits, so they fill no description.
    for (const auto &l : comuns) {
        auto *lookup = new TCriadorLookup(l.codigo, l.alvos, l.botao, provedor(entrada(l.c)));
        // The three CST lookups accept non-digit text in their codes; the others keep the binder's
        // default.
        if (l.c == LookupEntrada::CST || l.c == LookupEntrada::CSTIPI || l.c == LookupEntrada::CSTPisCofins)
            lookup->SoDigitos = false;
        // The CFOP binder is also kept in m_lookupCFOP, outside the list.
        if (l.c == LookupEntrada::CFOP)
            m_lookupCFOP = lookup;
        m_lookups.emplace_back(l.codigo, lookup);
    }
}
