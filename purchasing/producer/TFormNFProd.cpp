/*
 * Runs the entry of producer invoices: a header bound to QueryNF, instalments kept in QueryNFPg
 * and items in QueryNFI, all held by the TDMNFProd data module and saved or deleted through
 * TServicoNFProd. The constructor builds three visible pages and wires the lookups. tbNovoClick
 * then puts the header into insert, the only state in which anything can be typed. The header must
 * be filled in order: operation before supplier, supplier before items, and neither can change
 * once an item exists. After a save or a deletion the invoice is reloaded by MostraNota, and
 * habilitaControles recomputes every enabled state whenever the header's state changes.
 */
#include "purchasing/producer/TFormNFProd.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasData.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ComponentesDiversos.h"
#include "core/RotinasCompartilhadas.h"
#include "core/TextoControles.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/producer/ControlesProdutor.h"
#include "purchasing/producer/TServicoNFProd.h"
#include "purchasing/producer/PaineisNFProd.h"
#include "purchasing/producer/TDMNFProd.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"

#include <QApplication>
#include <QVariantList>

// Global instance pointer; the destructor resets it only when it still points at the form being
// destroyed.
TFormNFProd *FormNFProd = nullptr;

namespace tformnfprod {

// Help context passed to HelpContext by both the toolbar's help button and F1 in FormKeyDown.
constexpr int kAjuda = 53;

// Reads any kv::EditBase as trimmed text; a widget of another kind, or a null pointer, gives an
// empty string, so the item panel always receives one string per edit.
QString texto(const QWidget *w)
{
    if (const auto *e = qobject_cast<const kv::EditBase *>(w))
        return e->Text().trimmed();
    return QString();
}

} // namespace tformnfprod

TFormNFProd::TFormNFProd(QWidget *parent) : TFormBase(parent)
{
    using namespace tformnfprod;
    SetName(QStringLiteral("FormNFProd"));
    SetCaption(QStringLiteral("Entrada de Nota Fiscal de Produtor"));
    SetKeyPreview(true);
    resize(1024, 660);
    // The data module is parented to the form and must exist before the service, which is built
    // over it.
    m_dm = new TDMNFProd(this);
    m_servico = std::make_unique<TServicoNFProd>(m_dm);

    PanelTitulo = new TPanel(this, TituloRotina());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    // BarraPadrao stores each created button through the member address paired with its name, so
    // the tb* pointers are set once this returns.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbImprimir, "tbImprimir"},
                                {&tbBuscar, "tbBuscar"},
                                {&tbAjuda, "tbAjuda"},
                                {&tbSair, "tbSair"}},
                               88, 36);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabNotas = new TTabSheet(PageControl1, QStringLiteral("Notas Fiscais"));
    TabNotas->SetName(QStringLiteral("TabNotas"));
    TabParcelas = new TTabSheet(PageControl1, QStringLiteral("Condições de Pagamento"));
    TabParcelas->SetName(QStringLiteral("TabParcelas"));
    TabItens = new TTabSheet(PageControl1, QStringLiteral("Itens"));
    TabItens->SetName(QStringLiteral("TabItens"));
    // The apportionment of the payable by cost centre is not offered: the
    // page stays hidden and no apportionment is saved.
    TabRateio = new TTabSheet(PageControl1, QStringLiteral("Rateio"));
    TabRateio->SetName(QStringLiteral("TabRateio"));
    TabRateio->SetTabVisible(false);

    // The pages must be built before ligaLookups, which wires edits and buttons created in all
    // three; montaParcelas also hooks PageControl1->OnChange, so the page control must already
    // exist.
    montaCabecalho(TabNotas);
    montaParcelas(TabParcelas);
    montaItens(TabItens);
    ligaLookups();

    // Insert, cancel and browse changes of the header all pass through here, so buttons and the
    // item page follow the dataset state without each handler having to remember to refresh them.
    m_dm->DsNF.OnStateChange = [this](TDataSource *) { habilitaControles(); };
    m_dm->QueryNF.AfterCancel = [this](TDataSet *) { habilitaControles(); };

    OnCreate = [this](TObject *s) { TFormBase::FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    // Help needs no form state, so the lambda captures nothing.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(tformnfprod::kAjuda); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Opens the data module with code 0, the same call tbNovoClick makes before inserting; the
    // form starts with no invoice shown.
    m_dm->Abre(0);
    habilitaControles();
}

// Only clears the global pointer when it refers to this instance, so destroying a second copy
// leaves the first one reachable.
TFormNFProd::~TFormNFProd()
{
    if (FormNFProd == this)
        FormNFProd = nullptr;
}

QString TFormNFProd::TituloRotina()
{
    return QStringLiteral("ENTRADA DE NOTA FISCAL DE PRODUTOR");
}

// --- building

void TFormNFProd::montaCabecalho(QWidget *pagina)
{
    using namespace tformnfprod;
    // Every header edit below is bound to DsNF, so typing writes straight into the QueryNF record
    // being inserted.
    TDataSource *fonte = &m_dm->DsNF;
    auto *painel = new TPanel(pagina);
    painel->SetName(QStringLiteral("PanelCabecalho"));
    painel->SetBounds(0, 0, 1012, 120);
    DBEditOpNF = kv::EditDoCampoRotulado(painel, fonte, "DBEditOpNF", "nfopnfcod", "Operação", 8, 4, 60);
    DBEditOpNF->SetMaxLength(4);
    bbOpNF = kv::BotaoBusca(painel, "bbOpNF", 70, 20);
    bbOpNF->SetHint(QStringLiteral("Listagem de Operações da Nota Fiscal"));
    EditOpNFDes = kv::EditSimplesProdutor(painel, "EditOpNFDes", 96, 20, 300, true);
    DBEditForn = kv::EditDoCampoRotulado(painel, fonte, "DBEditForn", "nfparcod", "Fornecedor", 8, 48, 70);
    DBEditForn->SetMaxLength(8);
    bbForn = kv::BotaoBusca(painel, "bbForn", 80, 64);
    bbForn->SetHint(QStringLiteral("Listagem de Fornecedores"));
    EditFornDes = kv::EditSimplesProdutor(painel, "EditFornDes", 106, 64, 290, true);
    DBEditNum = kv::EditDoCampoRotulado(painel, fonte, "DBEditNum", "nfnum", "Número", 410, 4, 80);
    DBEditSerie = kv::EditDoCampoRotulado(painel, fonte, "DBEditSerie", "nfserie", "Série", 500, 4, 40);
    // Number and series are bound but read-only and skipped by Tab: the user never types them on
    // this form.
    for (TDBEdit *e : {DBEditNum, DBEditSerie}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clBtnFace);
    }
    DBEditDLan = kv::EditDoCampoRotulado(painel, fonte, "DBEditDLan", "nfdlan", "Lançamento", 410, 48, 80);
    DBEditHLan = kv::EditDoCampoRotulado(painel, fonte, "DBEditHLan", "nfhlan", "Hora Lanç.", 500, 48, 70);
    DBEditDEmi = kv::EditDoCampoRotulado(painel, fonte, "DBEditDEmi", "nfdemi", "Emissão", 580, 48, 80);
    DBEditDSai = kv::EditDoCampoRotulado(painel, fonte, "DBEditDSai", "nfdsai", "Saída", 670, 48, 80);
    // The exit date is checked against the emission and launch dates as soon as the field is left.
    DBEditDSai->OnExit = [this](TObject *s) { DSaiExit(s); };
    DBRadioGroupTf = new TDBRadioGroup(painel, QStringLiteral("Tipo de Frete"));
    DBRadioGroupTf->SetName(QStringLiteral("DBRadioGroupTf"));
    DBRadioGroupTf->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB")});
    // Values are matched to items by position: CIF stores "C" and FOB stores "F" in nftf.
    DBRadioGroupTf->SetValues({QStringLiteral("C"), QStringLiteral("F")});
    DBRadioGroupTf->SetColumns(2);
    DBRadioGroupTf->SetDataSource(fonte);
    DBRadioGroupTf->SetDataField(QStringLiteral("nftf"));
    DBRadioGroupTf->SetHint(QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    DBRadioGroupTf->SetBounds(770, 20, 150, 50);

    GroupImposto = new TGroupBox(pagina, QStringLiteral("Cálculo do Imposto"));
    GroupImposto->SetName(QStringLiteral("GroupImposto"));
    GroupImposto->SetBounds(4, 124, 1004, 150);
    // Thirteen totals laid out by the loop below, seven per row.
    const struct {
        const char *nome, *coluna, *titulo;
    } valores[] = {{"DBEditBCICMS", "nfbcicms", "B. Calc. ICMS"},       {"DBEditVICMS", "nfvicms", "Valor do ICMS"},
                   {"DBEditBCSub", "nfbcicmssub", "B. Calc. ICMS Subst."}, {"DBEditVSub", "nfvicmssub", "Valor do ICMS Subst."},
                   {"DBEditVP", "nfvp", "Valor dos Produtos"},          {"DBEditVF", "nfvf", "Valor do Frete"},
                   {"DBEditVS", "nfvs", "Valor do Seguro"},             {"DBEditODesp", "nfvodesp", "Outras Despesas"},
                   {"DBEditIPI", "nfvipi", "Valor Total do IPI"},       {"DBEditDesc", "nfvodesc", "Desconto"},
                   {"DBEditIsento", "nfvisento", "Isento"},             {"DBEditOutros", "nfvoutros", "Outros"},
                   {"DBEditVC", "nfvc", "Valor Total da Nota :"}};
    int i = 0;
    for (const auto &v : valores) {
        // Column is i % 7 and row is i / 7: for example i = 8 (nfvicmssub... counted from zero,
        // "Valor do ICMS Subst." is i = 3) gives x = 8 + 1*142 = 150, y = 18 + 60 = 78; the
        // thirteenth entry, nfvc, lands at column 5 of the second row.
        TDBEdit *e = kv::EditDoCampoRotulado(GroupImposto, fonte, v.nome, v.coluna, v.titulo, 8 + (i % 7) * 142, 18 + (i / 7) * 60, 130);
        if (QLatin1String(v.coluna) == QLatin1String("nfvoutros"))
            e->SetHint(QStringLiteral("Desconto total da nota que deve ser rateado nos itens."));
        ++i;
    }

    auto *grupoObs = new TGroupBox(pagina, QStringLiteral("Observação"));
    grupoObs->SetName(QStringLiteral("GroupObs"));
    grupoObs->SetBounds(4, 280, 1004, 110);
    // The memo is not data-bound; its text is copied into m_servico->Observacao by tbGravarClick
    // and loaded from nf by MostraNota.
    MemoObs = new TMemo(grupoObs);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 18, 988, 84);
}

void TFormNFProd::montaParcelas(QWidget *pagina)
{
    using namespace tformnfprod;
    // The instalment edits are unbound; an instalment is only recorded when Enter is pressed in
    // EditVenc.
    EditParcela = kv::EditRotulado(pagina, "EditParcela", "Parcela", 8, 4, 50);
    EditTC = kv::EditRotulado(pagina, "EditTC", "Tipo de Cobrança", 66, 4, 50);
    bbTC = kv::BotaoBusca(pagina, "bbTC", 118, 20);
    bbTC->SetHint(QStringLiteral("Listagem de Tipos de Cobrança"));
    EditTCDes = kv::EditSimplesProdutor(pagina, "EditTCDes", 144, 20, 220, true);
    EditValorParc = kv::EditRotulado(pagina, "EditValorParc", "Valor", 372, 4, 90);
    EditVenc = kv::EditRotulado(pagina, "EditVenc", "Vencimento", 470, 4, 90);
    DBGridParcelas = kv::GradeEm(pagina, "DBGridParcelas", &m_dm->DsNFPg, 8, 50, 600, 300,
                                 {{"nfpgcod", "Parc."},
                                  {"nfpgtccod", "Cobr."},
                                  {"Descricao", "Descrição"},
                                  {"nfpgv", "Valor"},
                                  {"nfpgdvenc", "Vencimento"}});
    // Remembers the number on entry so ParcelaExit only acts when the number was changed.
    EditParcela->OnEnter = [this](TObject *) { m_parcelaEntrada = EditParcela->Text(); };
    EditParcela->OnExit = [this](TObject *s) { ParcelaExit(s); };
    // Enter is swallowed by setting the key to an empty QChar before VencimentoEnter runs, so it
    // is not handled a second time as an ordinary keystroke.
    EditVenc->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            VencimentoEnter();
        }
    };
    // Leaving the page clears the inputs.
    PageControl1->OnChange = [this](TObject *) {
        // Only a change to a page other than the instalments page clears the inputs; returning to
        // it keeps nothing half-typed.
        if (PageControl1->ActivePage() != TabParcelas)
            LimpaParcela();
    };
}

void TFormNFProd::montaItens(QWidget *pagina)
{
    using namespace tformnfprod;
    // bbPro's caption is the search mode EditPro is read in ("Pro.", "Ref." or "C.B.");
    // BuscaProduto and the key filter below both test it.
    EditPro = kv::EditRotulado(pagina, "EditPro", "Produto", 8, 4, 70);
    EditPro->SetMaxLength(8);
    bbPro = new TBitBtn(pagina, QStringLiteral("Pro."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(80, 20, 36, 22);
    bbSeta = new TBitBtn(pagina, QStringLiteral("v"));
    bbSeta->SetName(QStringLiteral("bbSeta"));
    bbSeta->SetBounds(116, 20, 16, 22);
    bbListaPro = kv::BotaoBusca(pagina, "bbListaPro", 134, 20);
    bbListaPro->SetHint(QStringLiteral("Listagem de Produtos"));
    EditProDes = kv::EditSimplesProdutor(pagina, "EditProDes", 160, 20, 330, true);
    EditUn = kv::EditSimplesProdutor(pagina, "EditUn", 494, 20, 30, true);
    // Holds the chosen packaging code; it is never shown, yet it is part of the item key used by
    // VerificaItemExistente.
    EditEmbalagem = kv::EditSimplesProdutor(pagina, "EditEmbalagem", 0, 0, 10, true);
    EditEmbalagem->setVisible(false);
    const struct {
        TEdit **e;
        const char *nome, *titulo;
    } campos[] = {{&EditQtde, "EditQtde", "Qtde."},
                  {&EditMult, "EditMult", "Mult."},
                  {&EditVT, "EditVT", "Vl. Total"},
                  {&EditDesc, "EditDesc", "Desconto"},
                  {&EditAliq, "EditAliq", "Aliq. ICMS"},
                  {&EditBase, "EditBase", "Base de Cálc. ICMS"},
                  {&EditIsento, "EditIsento", "Vl. Isento"},
                  {&EditOutros, "EditOutros", "Vl. Outros"},
                  {&EditBaseST, "EditBaseST", "Base de Cálc. de Sub."},
                  {&EditVlST, "EditVlST", "Vl. ICMS Sub"},
                  {&EditDespesas, "EditDespesas", "Outras Despesas"},
                  {&EditIPI, "EditIPI", "Vl. IPI"},
                  {&EditCFOP, "EditCFOP", "CFOP"},
                  {&EditCST, "EditCST", "C.S.T."}};
    // Fourteen edits, seven per row, 140 apart: EditCFOP is index 12, so column 5, row 1, at x =
    // 708, y = 92.
    int i = 0;
    for (const auto &c : campos) {
        *c.e = kv::EditRotulado(pagina, c.nome, c.titulo, 8 + (i % 7) * 140, 48 + (i / 7) * 44, 110);
        ++i;
    }
    // The multiplier comes from the chosen packaging, never from the keyboard.
    EditMult->SetReadOnly(true);
    EditDesc->SetHint(QStringLiteral("Desconto por item"));
    EditCFOP->SetMaxLength(4);
    EditCST->SetMaxLength(3);
    // x = 8 + 5*140 + 112 = 820 places the button just past the 110-wide EditCFOP that starts at
    // 708.
    bbCFOP = kv::BotaoBusca(pagina, "bbCFOP", 8 + 5 * 140 + 112, 108);
    DBGridItens = kv::GradeEm(pagina, "DBGridItens", &m_dm->DsNFI, 8, 150, 996, 330,
                              {{"nfipprocod", "Código"},
                               {"Descricao", "Descrição"},
                               {"nfippcod", "Pedido"},
                               {"nfiqtde", "Qtde"},
                               {"nfipuvemult", "Mult"},
                               {"nfivt", "Total"},
                               {"nfialiqicms", "Aliq ICMS"},
                               {"nfivbcicms", "BC ICMS"},
                               {"nfivisento", "Valor Isento"},
                               {"nfivoutros", "Valor Outros"},
                               {"nfivbcicmsret", "BC ICMS Subst"},
                               {"nfivret", "ICMS Subst"},
                               {"nfivipi", "IPI"},
                               {"nfigtcst", "Situação Tributária"},
                               {"nfigtcfopcod", "CFOP"},
                               {"nfivdespnrat", "Desp. Não Rat."},
                               {"nfipercbonpr", "% B. Prod."},
                               {"nfipercbonfi", "% B. Fin."},
                               {"nfivdesprat", "Desp. Rat."},
                               {"nfivendor", "% Vendor"}});
    // A double click loads the row's product into the panel and asks whether to alter or delete
    // it.
    DBGridItens->OnDblClick = [this](TObject *s) { DBGridItensDblClick(s); };
    // Remembers the code on entry so the exit search only runs when the code actually changed.
    EditPro->OnEnter = [this](TObject *) { m_produtoEntrada = EditPro->Text(); };
    EditPro->OnExit = [this](TObject *) {
        // Nothing is looked up outside insert, as a stored invoice is never changed.
        if (inserindo() && EditPro->Text() != m_produtoEntrada)
            BuscaProduto();
    };
    // In product-code mode only digits, commas and control characters (code below 32, such as
    // Backspace or Enter) get through; in the reference and bar-code modes every key is accepted.
    EditPro->OnKeyPress = [this](TObject *, QChar &k) {
        if (bbPro->Caption() == QLatin1String("Pro.") && !k.isDigit() && k != QLatin1Char(',') && k.unicode() >= 32)
            k = QChar();
    };
    // Each click moves the mode one step: Pro. to Ref., Ref. to C.B., and anything else back to
    // Pro.
    bbSeta->OnClick = [this](TObject *) {
        const QString modo = bbPro->Caption();
        bbPro->SetCaption(modo == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                          : modo == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                          : QStringLiteral("Pro."));
    };
    bbListaPro->OnClick = [this](TObject *) {
        if (!inserindo())
            return;
        // The product list depends on the supplier, so without one the code is cleared instead of
        // searched.
        if (inteiro("nfparcod") <= 0) {
            Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
            EditPro->Clear();
            return;
        }
        // An empty parameter list makes escolheProduto bind its default supplier and company
        // values.
        if (escolheProduto(SQLConsulta(QStringLiteral("Produto"), 2), {}))
            VerificaItemExistente();
    };
    EditVT->OnExit = [this](TObject *s) { EditVTExit(s); };
    EditAliq->OnExit = [this](TObject *s) { EditAliqExit(s); };
    // Enter in the last field of the panel records the item, like Enter in the due date records an
    // instalment.
    EditCST->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            IncluiItem();
        }
    };
}

// Builds a lookup's statement: tipo 1 checks one code bound as :0, any other tipo lists rows whose
// description matches the pattern :0.
QString TFormNFProd::SQLConsulta(const QString &campo, quint8 tipo) const
{
    using namespace tformnfprod;
    const QString op = QString::fromLatin1(kv::DescricaoOperacaoSQL);
    // Operations are restricted the same way in both forms: entry nature 'E', type CP and
    // situation other than 'I', so a code typed by hand cannot bypass the list.
    if (campo == QLatin1String("Operacao"))
        return tipo == 1 ? QStringLiteral("select ") + op
                               + QStringLiteral(" as Descrição from opnf where (opnfcod = :0) and (opnfnat = 'E') and "
                                                "(opnftopnfcod in ('CP')) and opnfsit <> 'I' ")
                         : QStringLiteral("select opnfcod,") + op
                               + QStringLiteral(" as Descrição from opnf where (opnfnat = 'E') and opnfsit <> 'I' and "
                                                "(opnftopnfcod in ('CP')) and (")
                               + op + QStringLiteral(" like :0) order by Descrição");
    if (campo == QLatin1String("Fornecedor"))
        return tipo == 1 ? QStringLiteral("select pardes from forn join par on forparcod= :0 and forparcod=parcod")
                         : QStringLiteral("select forparcod as Código, pardes as Descrição,parcnpjcpf as CNPJ from forn "
                                          "join par on pardes like :0 and forparcod = parcod order by pardes");
    // The CFOP list depends on where the supplier is, as returned by OrigemCFOP.
    if (campo == QLatin1String("CFOP"))
        return kv::SQLCFOPEntrada(tipo, OrigemCFOP());
    if (campo == QLatin1String("Cobranca"))
        return tipo == 1 ? QStringLiteral("select tcdes as Descrição from tc where (tccod = :0) ")
                         : QStringLiteral("select tccod,tcdes as Descrição from tc where tcdes like :0 order by Descrição");
    // Produto: the supplier's own products (per-supplier or alternative
    // rows) available for purchase, or every product of the company when the
    // supplier is the company itself. Each value has a name of its own (:1
    // and :3 the supplier, :2, :4 and :5 the company), as the search binds
    // them by name.
    return SQLProdutos(inteiro("nfparcod") != CodigoEmpresa, false);
}

// The column order Código, Embalagem, Descrição, UN, Mult is the one escolheProduto reads by
// position (0 to 4), so it must not change.
QString TFormNFProd::SQLProdutos(bool doFornecedor, bool daEmbalagem)
{
    // For a real supplier, only products found in fpe or fae for that supplier and the company are
    // listed.
    const QString filtroFornecedor =
        doFornecedor ? QStringLiteral("join (select fpeprocod from fpe where fpeforparcod=:1 and fpeempparcod=:2 union "
                                      "select faeprocod from fae where faeforparcod=:3 and faeempparcod=:4) as produto "
                                      "on produto.fpeprocod=procod ")
                     : QString();
    // Stock marked available for purchase is required only when the supplier filter applies.
    const QString filtroCompra = doFornecedor ? QStringLiteral(" and estdispcomp='S' ") : QString();
    // The packagings of one product (:6) show its reference and bar code.
    return QStringLiteral("Select procod as Código,uvessegcod as Embalagem,cast(segdes||' '||marcasdes||' '||ssegdes as "
                          "varchar(254)) as Descrição,uveun as UN, uvemult as Mult")
           + (daEmbalagem ? QStringLiteral(", proref as Referência,uve_cod_barras as Código_Barras") : QString())
           + QStringLiteral(" from pro join seg on segcod=prosegcod ")
           + (daEmbalagem ? QStringLiteral("and procod = :6 ") : QString()) + filtroFornecedor
           + QStringLiteral("join est on estprocod=procod and estempparcod=:5") + filtroCompra
           + QStringLiteral(" join uve on estprocod=uveestprocod and estempparcod=uveestempparcod join sseg on "
                            "ssegcod=uvessegcod and uvedispentr = 'S' join marcas on marcascod=promarcascod where "
                            "Cast((segdes||' '||marcasdes||' '||ssegdes) as varchar(254)) like :0 order by Descrição");
}

// Depends on the header's supplier; with no record loaded inteiro gives 0 as the supplier code.
QChar TFormNFProd::OrigemCFOP() const
{
    return kv::OrigemCFOPFornecedor(inteiro("nfparcod"), CodigoEmpresa, false);
}

void TFormNFProd::ligaLookups()
{
    // Returns a provider that captures the field name, so each TCriadorLookup asks SQLConsulta for
    // its own statements on demand.
    const auto provedor = [this](const char *campo) {
        const QString nome = QString::fromLatin1(campo);
        return [this, nome](QObject *, quint8 tipo, QString &s) { s = SQLConsulta(nome, tipo); };
    };
    // The operation and supplier fields keep their own exit rules, which
    // call the lookup when the code may change.
    DBEditOpNF->OnEnter = [this](TObject *) { m_operacaoEntrada = DBEditOpNF->Text(); };
    DBEditOpNF->OnExit = [this](TObject *s) { OperacaoExit(s); };
    DBEditForn->OnEnter = [this](TObject *) { m_fornecedorEntrada = DBEditForn->Text(); };
    DBEditForn->OnExit = [this](TObject *s) { FornecedorExit(s); };
    // A found code writes its description into EditOpNFDes or EditFornDes.
    m_lookupOperacao = new TCriadorLookup(DBEditOpNF, {EditOpNFDes}, bbOpNF, provedor("Operacao"));
    m_lookupFornecedor = new TCriadorLookup(DBEditForn, {EditFornDes}, bbForn, provedor("Fornecedor"));
    // The CFOP's origin comes from the supplier: none yet, none typed.
    EditCFOP->OnExit = [this](TObject *) {
        if (!inserindo() || EditCFOP->Text().trimmed().isEmpty())
            return;
        if (inteiro("nfparcod") <= 0) {
            Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
            EditCFOP->Clear();
            return;
        }
        // Runs the lookup only when the typed code differs from the last one looked up, so tabbing
        // through does not reopen it.
        if (m_lookupCFOP->CodigoAlterado())
            m_lookupCFOP->ExecutarLookup(EditCFOP);
    };
    // The CFOP lookup has no description edit, only the code.
    m_lookupCFOP = new TCriadorLookup(EditCFOP, {}, bbCFOP, provedor("CFOP"));
    bbCFOP->OnClick = [this](TObject *) {
        if (!inserindo())
            return;
        if (inteiro("nfparcod") <= 0) {
            Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
            EditCFOP->Clear();
            return;
        }
        m_lookupCFOP->ExecutarLookup(bbCFOP);
    };
    m_lookupTC = new TCriadorLookup(EditTC, {EditTCDes}, bbTC, provedor("Cobranca"));
    bbOpNF->OnClick = [this](TObject *) {
        if (!inserindo())
            return;
        // The operation decides the rules the items were entered under, so it is locked once any
        // item exists.
        if (m_dm->PossuiItens()) {
            Mensagem(QStringLiteral("A operação da nota não pode ser alterada quando se tem item lançado!"), 8);
            return;
        }
        // A successful choice clears the supplier through AplicaOperacao, as the operation is
        // always set first.
        if (m_lookupOperacao->ExecutarLookup(bbOpNF))
            AplicaOperacao();
    };
    bbForn->OnClick = [this](TObject *) {
        if (!inserindo())
            return;
        // The supplier depends on the operation, so it cannot be chosen before one exists.
        if (inteiro("nfopnfcod") <= 0) {
            Mensagem(QStringLiteral("Informe a operação desta nota fiscal."), 4);
            return;
        }
        if (m_dm->PossuiItens()) {
            Mensagem(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"), 8);
            return;
        }
        m_lookupFornecedor->ExecutarLookup(bbForn);
    };
}

// --- state

bool TFormNFProd::inserindo() const
{
    // Insert is the only editable state, because a stored invoice is never altered.
    return m_dm->QueryNF.State() == dsInsert;
}

// Gives 0 when the header is closed, or is empty and not being inserted, so checks such as "<= 0"
// treat "no record" the same as "no code".
int TFormNFProd::inteiro(const char *campo) const
{
    const TQuery &nf = m_dm->QueryNF;
    if (!nf.Active() || (nf.IsEmpty() && nf.State() != dsInsert))
        return 0;
    return kv::InteiroCampo(nf, campo);
}

void TFormNFProd::habilitaControles()
{
    const bool insere = inserindo();
    // The shared enabling rules run first; the lines below then override what differs for this
    // form.
    HabilitaBotoes(&m_dm->DsNF, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // A stored invoice is never altered.
    tbAlterar->SetEnabled(false);
    // True only while a stored invoice is shown: printing and deletion need one, and deletion also
    // needs the privilege.
    const bool registro = !insere && m_dm->QueryNF.Active() && !m_dm->QueryNF.IsEmpty();
    tbImprimir->SetEnabled(registro);
    tbExcluir->SetEnabled(registro && PodeExcluir);
    tbBuscar->SetEnabled(!insere);
    // Item edits are enabled only while inserting; the description keeps its enabled state and
    // only changes colour, and unit and packaging are left as they are.
    for (QWidget *w : TabItens->findChildren<kv::EditBase *>()) {
        auto *e = static_cast<kv::EditBase *>(w);
        if (e == EditProDes) {
            e->SetColor(insere ? clInfoBk : clBtnFace);
            continue;
        }
        if (e == EditUn || e == EditEmbalagem)
            continue;
        e->SetEnabled(insere);
        e->SetColor(insere ? clWhite : clBtnFace);
    }
    for (TLabel *l : TabItens->findChildren<TLabel *>())
        l->SetEnabled(insere);
    // The memo stays visible but read-only outside insert, so a stored observation can be read but
    // not edited.
    MemoObs->SetReadOnly(!insere);
    for (TBitBtn *b : {bbOpNF, bbForn, bbListaPro, bbCFOP, bbPro, bbSeta})
        b->SetEnabled(insere);
}

void TFormNFProd::FormShow(TObject *)
{
    // Privileges are read before habilitaControles runs, as it uses PodeExcluir; the refresh in
    // the constructor ran before they were known.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    IniciaForm(this, &m_dm->DsNF);
    habilitaControles();
}

void TFormNFProd::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The helper receives the header query before the base class finishes closing the form.
    FechaForm(this, &m_dm->QueryNF);
    TFormBase::FormClose(Sender, Action);
}

void TFormNFProd::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_F1) {
        Application().HelpContext(tformnfprod::kAjuda);
        return;
    }
    // Navigation keys may change the header's state, so the controls are refreshed after
    // TeclaForm.
    TeclaForm(&m_dm->DsNF, Key, PageControl1, this);
    habilitaControles();
}

void TFormNFProd::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Enter records the instalment or the item in these two fields.
    QWidget *ativo = QApplication::focusWidget();
    // Returning here leaves Enter untouched for the field's own OnKeyPress, which records the
    // instalment or item.
    if (ativo == EditVenc || ativo == EditCST)
        return;
    TeclaPressionada(Sender, Key);
}

// --- toolbar

void TFormNFProd::tbNovoClick(TObject *)
{
    PageControl1->SetActivePage(TabNotas);
    // Reopening with 0 before Insert gives an empty header; ReabreDependentes then makes items and
    // instalments follow the new record.
    m_dm->Abre(0);
    m_dm->QueryNF.Insert();
    m_dm->ReabreDependentes();
    // Both observation strings are cleared so the new invoice starts with no text from the one
    // shown before.
    m_servico->Observacao.clear();
    m_servico->ObservacaoCarregada.clear();
    MemoObs->Clear();
    EditOpNFDes->Clear();
    EditFornDes->Clear();
    // Cleared so the first operation typed counts as a change; the supplier's entry text is
    // cleared later by AplicaOperacao.
    m_operacaoEntrada.clear();
    LimpaItem();
    LimpaParcela();
    habilitaControles();
    kv::FocaSePossivel(DBEditOpNF);
}

void TFormNFProd::tbGravarClick(TObject *)
{
    // A shown invoice with nothing pending has nothing to save.
    if (!inserindo() && !m_dm->QueryNF.UpdatesPending())
        return;
    try {
        // A code left in the focused field must exist.
        const struct {
            TDBEdit *e;
            TCriadorLookup *l;
            const char *rotulo;
        } codigos[] = {{DBEditOpNF, m_lookupOperacao, "Operação da Nota Fiscal"},
                       {DBEditForn, m_lookupFornecedor, "Parceiro"}};
        // Only the field still holding focus is checked, as it may not have passed through its
        // exit lookup yet.
        for (const auto &c : codigos)
            if (QApplication::focusWidget() == c.e && !c.e->Text().trimmed().isEmpty()
                && !ExisteRegistro(c.l->SQLPorCodigo(), StrToInt(c.e->Text().trimmed()))) {
                Mensagem(QStringLiteral("Código \"%1\" inexistente!").arg(QString::fromUtf8(c.rotulo)), 4);
                return;
            }
        // The unbound memo reaches the service just before the save.
        m_servico->Observacao = MemoObs->Text();
        m_servico->Gravar();
    } catch (const EAbort &) {
        // An aborted save is silent; the record stays in insert for another try.
        return;
    } catch (const kv::BaseException &e) {
        // The server's message of a failed statement too: the save was
        // rolled back and may be corrected and tried again.
        Mensagem(e.message(), 4);
        habilitaControles();
        return;
    }
    // Reloads the saved invoice by its new nfcod, which also leaves insert.
    MostraNota(kv::InteiroCampo(m_dm->QueryNF, "nfcod"));
}

void TFormNFProd::tbExcluirClick(TObject *)
{
    if (inserindo() || !m_dm->QueryNF.Active() || m_dm->QueryNF.IsEmpty())
        return;
    const int nfcod = kv::InteiroCampo(m_dm->QueryNF, "nfcod");
    // Status "EX" means the entry was already deleted and "NA" allows deletion after a plain
    // confirmation; any other status requires PodeExcluirEntradaAtualizada for the current user.
    const QString status = kv::StatusEntrada(nfcod);
    if (status == QLatin1String("EX")) {
        Mensagem(QString::fromUtf8(kv::MensagemEntradaJaExcluida), 4);
        return;
    }
    if (status == QLatin1String("NA")) {
        if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), 1) != mrYes)
            return;
    } else if (kv::PodeExcluirEntradaAtualizada(CodigoUsuario)) {
        if (Mensagem(QStringLiteral("Nota já atualizada!\r\nTem certeza que deseja excluir esta nota fiscal?"), 1)
            != mrYes)
            return;
    } else {
        Mensagem(QString::fromUtf8(kv::MensagemEntradaJaAtualizada), 4);
        return;
    }
    try {
        // The service removes the invoice; on failure its message is shown and the form keeps the
        // record.
        m_servico->ExcluirNota(nfcod);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    Mensagem(QStringLiteral("Nota Excluída."), 8);
    // Reloads the same code so the form reflects what remains after the deletion.
    MostraNota(nfcod);
}

void TFormNFProd::tbBuscarClick(TObject *)
{
    if (inserindo())
        return;
    try {
        QStringList linha;
        // Searches the number as text against the pattern :0, restricted to company :1, entry
        // operations of type CP and invoices not deleted.
        if (!kv::EscolheLinhaBuscaParametros(
                QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes from nf join par on cast(nfnum as "
                               "varchar(254)) like :0 and nfempparcod=:1 and parcod=nfparcod join opnf on opnftopnfcod "
                               "in ('CP') and opnfnat='E' and nfsta <> 'EX' and opnfcod=nfopnfcod order by nfnum"),
                {CodigoEmpresa}, linha))
            return;
        // The first column is nfcod, the key MostraNota opens.
        MostraNota(StrToInt(linha.value(0)));
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNFProd::tbImprimirClick(TObject *)
{
    if (inserindo() || !m_dm->QueryNF.Active() || m_dm->QueryNF.IsEmpty())
        return;
    try {
        const QString porta = EscolhePortaImpressora();
        if (porta.isEmpty())
            return;
        const TQuery &nf = m_dm->QueryNF;
        QString serie = kv::TextoCampo(nf, "nfserie");
        // Each quote is doubled because the series is spliced into a quoted SQL literal: a series
        // A'1 becomes 'A''1'.
        serie.replace(QLatin1Char('\''), QStringLiteral("''"));
        Aguarde(1);
        // Closed and freed also when printing fails.
        struct Fecha {
            ~Fecha() { FechaAguarde(); }
        } fecha;
        // Empty strings and literal flags are passed as given; only the company, supplier, number
        // and series select the invoice.
        ImprimeNotaFiscal(QString::number(kv::InteiroCampo(nf, "nfempparcod")),
                          QStringLiteral("nfparcod = ") + QString::number(kv::InteiroCampo(nf, "nfparcod")), QString(),
                          QStringLiteral("nfnum = ") + QString::number(kv::InteiroCampo(nf, "nfnum")),
                          QStringLiteral("nfserie = '") + serie + QLatin1Char('\''), QChar(69), porta, QString(),
                          QString(), QString(), true, false);
    } catch (const EAbort &) {
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormNFProd::MostraNota(int nfcod)
{
    // A code of 0 opens an empty header, and the observation query below is skipped.
    m_dm->Abre(nfcod);
    carregaNomes();
    const QString obs = nfcod > 0 ? RetornaValor(QStringLiteral("select nfobs from nf where nfcod = :0"), nfcod).toString()
                                  : QString();
    // Both strings start equal to the stored text.
    m_servico->Observacao = m_servico->ObservacaoCarregada = obs;
    MemoObs->SetText(obs);
    habilitaControles();
    kv::FocaSePossivel(DBEditOpNF);
}

void TFormNFProd::carregaNomes()
{
    // One round trip fetches both names through two subselects: :0 is the supplier and :1 the
    // operation; a code with no row comes back null and shows as empty text.
    const QVariantList nomes =
        RetornaValor(QStringLiteral("select (select pardes from par where parcod=:0), (select ")
                         + QString::fromLatin1(kv::DescricaoOperacaoSQL)
                         + QStringLiteral(" from opnf where opnfcod=:1)"),
                     QVariantList{inteiro("nfparcod"), inteiro("nfopnfcod")})
            .toList();
    EditFornDes->SetText(nomes.value(0).toString().trimmed());
    EditOpNFDes->SetText(nomes.value(1).toString().trimmed());
}

// --- header rules

void TFormNFProd::OperacaoExit(TObject *)
{
    // Leaving the field without changing it does nothing.
    if (!inserindo() || DBEditOpNF->Text() == m_operacaoEntrada)
        return;
    if (m_dm->PossuiItens()) {
        Mensagem(QStringLiteral("A operação da nota não pode ser alterada quando se tem item lançado!"), 8);
        // Restores both the edit and the field, setting it to null when the earlier text was
        // blank, so the record stays consistent with what is shown.
        DBEditOpNF->SetText(m_operacaoEntrada);
        m_dm->QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->SetValue(
            m_operacaoEntrada.trimmed().isEmpty() ? QVariant() : QVariant(StrToInt(m_operacaoEntrada.trimmed())));
        return;
    }
    // When the lookup fails, m_operacaoEntrada is not updated, so leaving the field again retries
    // it.
    if (!DBEditOpNF->Text().trimmed().isEmpty() && !m_lookupOperacao->ExecutarLookup(DBEditOpNF))
        return;
    m_operacaoEntrada = DBEditOpNF->Text();
    if (!DBEditOpNF->Text().trimmed().isEmpty())
        AplicaOperacao();
}

void TFormNFProd::AplicaOperacao()
{
    TQuery &nf = m_dm->QueryNF;
    // A new operation always starts without a supplier; clearing the entry text makes the next
    // supplier typed count as a change.
    nf.FieldByName(QStringLiteral("nfparcod"))->Clear();
    EditFornDes->Clear();
    m_fornecedorEntrada.clear();
    m_dm->CarregaOperacaoNota(inteiro("nfopnfcod"));
    const DadosOperacao &op = m_dm->Operacao;
    // The freight type is editable only when the operation's cped flag is false.
    DBRadioGroupTf->SetEnabled(!op.cped);
    // An accounting-only invoice may carry past dates; the others today's.
    const bool contabil = op.status.trimmed() == QLatin1String("C");
    // Status "C" opens launch date, launch time and emission for typing; any other status makes
    // them read-only and skips them with Tab.
    for (TDBEdit *e : {DBEditDLan, DBEditHLan, DBEditDEmi}) {
        e->SetReadOnly(!contabil);
        e->SetTabStop(contabil);
        e->SetColor(contabil ? clWhite : clInfoBk);
    }
}

void TFormNFProd::FornecedorExit(TObject *)
{
    if (!inserindo() || DBEditForn->Text() == m_fornecedorEntrada)
        return;
    TField *fornecedor = m_dm->QueryNF.FieldByName(QStringLiteral("nfparcod"));
    // Without an operation the supplier is cleared, keeping the required order.
    if (inteiro("nfopnfcod") <= 0) {
        Mensagem(QStringLiteral("Informe a operação desta nota fiscal."), 4);
        fornecedor->Clear();
        EditFornDes->Clear();
        return;
    }
    // As with the operation, the earlier supplier is restored in both the edit and the field once
    // items exist.
    if (m_dm->PossuiItens()) {
        Mensagem(QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"), 8);
        DBEditForn->SetText(m_fornecedorEntrada);
        fornecedor->SetValue(m_fornecedorEntrada.trimmed().isEmpty()
                                 ? QVariant()
                                 : QVariant(StrToInt(m_fornecedorEntrada.trimmed())));
        return;
    }
    if (!DBEditForn->Text().trimmed().isEmpty())
        m_lookupFornecedor->ExecutarLookup(DBEditForn);
    // The entry text is updated even when the lookup fails, so unlike the operation the same code
    // is not looked up again on the next exit.
    m_fornecedorEntrada = DBEditForn->Text();
}

void TFormNFProd::DSaiExit(TObject *)
{
    const TQuery &nf = m_dm->QueryNF;
    if (!inserindo())
        return;
    const TField *saida = nf.FieldByName(QStringLiteral("nfdsai"));
    const TField *emissao = nf.FieldByName(QStringLiteral("nfdemi"));
    const TField *lancamento = nf.FieldByName(QStringLiteral("nfdlan"));
    // Nothing is checked until both exit and emission dates are filled.
    if (saida->IsNull() || emissao->IsNull())
        return;
    // An exit before emission is refused first; otherwise an exit after the launch date is
    // refused, and focus goes back to the exit date in both cases.
    if (kv::SaidaAntesDaEmissao(emissao->AsDate(), saida->AsDate())) {
        Mensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."), 4);
        kv::FocaSePossivel(DBEditDSai);
    } else if (!lancamento->IsNull() && saida->AsDate() > lancamento->AsDate()) {
        Mensagem(QStringLiteral("A data de saída não pode ser posterior à data atual."), 4);
        kv::FocaSePossivel(DBEditDSai);
    }
}

// --- items

kv::PainelItemProdutor TFormNFProd::painelItem() const
{
    using tformnfprod::texto;
    // Seventeen edits read in the order of PainelItemProdutor's fields; mostraPainelItem writes
    // them back in the same order.
    return {texto(EditPro),     texto(EditEmbalagem), texto(EditUn),     texto(EditQtde),   texto(EditMult),
            texto(EditVT),      texto(EditDesc),      texto(EditAliq),   texto(EditBase),   texto(EditIsento),
            texto(EditOutros),  texto(EditBaseST),    texto(EditVlST),   texto(EditDespesas), texto(EditIPI),
            texto(EditCFOP),    texto(EditCST)};
}

void TFormNFProd::mostraPainelItem(const kv::PainelItemProdutor &p)
{
    const std::pair<TEdit *, const QString *> pares[] = {
        {EditPro, &p.Produto},   {EditEmbalagem, &p.Embalagem}, {EditUn, &p.Unidade},  {EditQtde, &p.Qtde},
        {EditMult, &p.Mult},     {EditVT, &p.Total},            {EditDesc, &p.Desconto}, {EditAliq, &p.Aliquota},
        {EditBase, &p.Base},     {EditIsento, &p.Isento},       {EditOutros, &p.Outros}, {EditBaseST, &p.BaseST},
        {EditVlST, &p.ValorST},  {EditDespesas, &p.Despesas},   {EditIPI, &p.IPI},     {EditCFOP, &p.CFOP},
        {EditCST, &p.CST}};
    // Writes every panel string into its edit, so an empty panel clears all seventeen fields.
    for (const auto &[e, t] : pares)
        e->SetText(*t);
}

void TFormNFProd::LimpaItem()
{
    // The description lies outside the panel, so it is cleared here, along with the code's entry
    // text.
    mostraPainelItem({});
    EditProDes->Clear();
    m_produtoEntrada.clear();
}

bool TFormNFProd::escolheProduto(const QString &sql, const QVariantList &parametros)
{
    QStringList linha;
    QVariantList valores = parametros;
    // Default values for :1 to :5 of SQLProdutos: supplier, company, supplier, company, company.
    if (valores.isEmpty())
        valores = {inteiro("nfparcod"), CodigoEmpresa, inteiro("nfparcod"), CodigoEmpresa, CodigoEmpresa};
    if (!kv::EscolheLinhaBuscaParametros(sql, valores, linha))
        return false;
    // Columns are read by position in the order SQLProdutos selects them.
    EditPro->SetText(linha.value(0));
    EditEmbalagem->SetText(linha.value(1));
    EditProDes->SetText(linha.value(2));
    EditUn->SetText(linha.value(3));
    // The multiplier is shown as a whole number with the "#0" format.
    EditMult->SetText(TextoParaValor(linha.value(4)).format(u"#0"));
    // Matching the entry text keeps EditPro's exit handler from searching again for the code just
    // chosen.
    m_produtoEntrada = EditPro->Text();
    return true;
}

void TFormNFProd::BuscaProduto()
{
    // Without a supplier the code is dropped and focus goes to the supplier field.
    if (inteiro("nfparcod") <= 0) {
        Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
        EditPro->Clear();
        kv::FocaSePossivel(DBEditForn);
        return;
    }
    const QString codigo = EditPro->Text().trimmed();
    // Clearing the code also clears the packaging and description so no stale item stays in the
    // panel.
    if (codigo.isEmpty()) {
        EditEmbalagem->Clear();
        EditProDes->Clear();
        return;
    }
    const QString modo = bbPro->Caption();
    // Each value bound in the order it appears in the statement.
    QVariantList valores;
    QString sql = QStringLiteral("select cast(segdes||' '||marcasdes as varchar(254)) as des,ssegcod,ssegdes,(select "
                                 "cast(count(u.uvessegcod) as integer) from uve as u where u.uveestprocod=procod and ");
    // In bar-code mode the code is bound twice, once in the packaging count and once in the where
    // clause.
    if (modo == QLatin1String("C.B."))
        sql += QStringLiteral("u.uve_cod_barras=") + kv::ParametroSQL(valores, codigo) + QStringLiteral(" and ");
    sql += QStringLiteral("u.uveestempparcod=uveestempparcod and u.uvedispentr='S') as qtde, procod from pro join seg on "
                          "segcod=prosegcod join marcas on marcascod=promarcascod join uve on procod=uveestprocod and "
                          "uveestempparcod=")
           + kv::ParametroSQL(valores, CodigoEmpresa)
           + QStringLiteral(" and uvedispentr='S' join est on estprocod=uveestprocod and estempparcod=uveestempparcod "
                            "join sseg on ssegcod=uvessegcod where ");
    if (modo == QLatin1String("Ref."))
        sql += QStringLiteral("proref=") + kv::ParametroSQL(valores, codigo);
    else if (modo == QLatin1String("C.B."))
        sql += QStringLiteral("uve_cod_barras=") + kv::ParametroSQL(valores, codigo);
    else
        sql += QStringLiteral("procod=cast(") + kv::ParametroSQL(valores, codigo) + QStringLiteral(" as integer)");
    // At most one row is read; its qtde is the number of matching packagings available for entry.
    const auto achado = AbreConsulta(sql + QStringLiteral(" limit 1"), valores);
    if (achado->IsEmpty()) {
        // No match opens the full product list for the supplier.
        if (!escolheProduto(SQLConsulta(QStringLiteral("Produto"), 2), {}))
            return;
    } else {
        const int produto = kv::InteiroCampo(*achado, "procod");
        EditPro->SetText(QString::number(produto));
        EditProDes->SetText(kv::TextoCampo(*achado, "des"));
        // A single packaging is taken directly and its name appended to the description; any other
        // count opens that product's packagings, filtered by supplier, for a choice.
        if (kv::InteiroCampo(*achado, "qtde") == 1) {
            EditEmbalagem->SetText(QString::number(kv::InteiroCampo(*achado, "ssegcod")));
            EditProDes->SetText(EditProDes->Text() + QLatin1Char(' ') + kv::TextoCampo(*achado, "ssegdes"));
        } else if (!escolheProduto(SQLProdutos(true, true), {inteiro("nfparcod"), CodigoEmpresa, inteiro("nfparcod"),
                                                             CodigoEmpresa, CodigoEmpresa, produto})) {
            return;
        }
        m_produtoEntrada = EditPro->Text();
    }
    // After a product is chosen, a duplicate of it is offered for alteration, and the multiplier
    // and unit are refreshed from the packaging.
    VerificaItemExistente();
    CarregaEmbalagem();
}

void TFormNFProd::CarregaEmbalagem()
{
    // Both product and packaging are needed to find the packaging row; with either blank nothing
    // changes.
    if (EditPro->Text().trimmed().isEmpty() || EditEmbalagem->Text().trimmed().isEmpty())
        return;
    const QVariantList e =
        RetornaValor(QStringLiteral("Select uvemult,uveun from uve where uveestempparcod = :0 and uveestprocod = :1 and "
                                    "uvessegcod = :2"),
                     QVariantList{CodigoEmpresa, StrToInt(EditPro->Text().trimmed()),
                                  StrToInt(EditEmbalagem->Text().trimmed())})
            .toList();
    // A missing packaging row leaves the multiplier and unit as they were.
    if (e.isEmpty())
        return;
    EditMult->SetText(TextoParaValor(e.value(0).toString()).format(u"#0"));
    EditUn->SetText(e.value(1).toString().trimmed());
}

void TFormNFProd::VerificaItemExistente()
{
    TQuery &itens = m_dm->QueryNFI;
    // Product and packaging together form the item key; with either blank, or no items yet, there
    // is nothing to compare.
    if (itens.IsEmpty() || EditPro->Text().trimmed().isEmpty() || EditEmbalagem->Text().trimmed().isEmpty())
        return;
    if (!itens.Locate(QStringLiteral("nfipprocod;nfipuvessegcod"),
                      QVariantList{StrToInt(EditPro->Text().trimmed()), StrToInt(EditEmbalagem->Text().trimmed())}))
        return;
    // The user's answer decides: "mrAlterar" loads the row into the panel, "mrExcluir" deletes it;
    // any other answer just clears the panel.
    const QString r = RegistroExistente();
    if (r == QLatin1String("mrAlterar")) {
        // The description is kept aside because the row loaded into the panel does not carry it.
        const QString descricao = EditProDes->Text();
        mostraPainelItem(kv::CarregaItemProdutor(itens));
        EditProDes->SetText(descricao);
        kv::FocaSePossivel(EditQtde);
        return;
    }
    if (r == QLatin1String("mrExcluir"))
        itens.Delete();
    LimpaItem();
}

void TFormNFProd::EditVTExit(TObject *)
{
    // A discount is proposed from the panel, the invoice's products total (nfvp) and its discount
    // (nfvodesc); an empty proposal leaves the field unchanged.
    const QString proposto = kv::DescontoProposto(painelItem(), kv::DecimalCampo(m_dm->QueryNF, "nfvp"),
                                                  kv::DecimalCampo(m_dm->QueryNF, "nfvodesc"));
    if (!proposto.isEmpty())
        EditDesc->SetText(proposto);
}

void TFormNFProd::EditAliqExit(TObject *)
{
    // Only a non-empty proposal replaces the ICMS base already typed.
    const QString proposta = kv::BasePropostaItem(painelItem());
    if (!proposta.isEmpty())
        EditBase->SetText(proposta);
}

void TFormNFProd::IncluiItem()
{
    using C = kv::CampoItemProdutor;
    kv::PainelItemProdutor p = painelItem();
    // The validated panel is written back to the edits, whatever ValidaItemProdutor left in it.
    const C foco = kv::ValidaItemProdutor(p);
    const QString descricao = EditProDes->Text();
    mostraPainelItem(p);
    EditProDes->SetText(descricao);
    const std::pair<C, TEdit *> focos[] = {
        {C::Produto, EditPro},      {C::Qtde, EditQtde},       {C::Mult, EditMult},         {C::Total, EditVT},
        {C::Base, EditBase},        {C::CFOP, EditCFOP},       {C::CST, EditCST},           {C::Desconto, EditDesc},
        {C::Aliquota, EditAliq},    {C::Isento, EditIsento},   {C::Outros, EditOutros},     {C::BaseST, EditBaseST},
        {C::ValorST, EditVlST},     {C::Despesas, EditDespesas}, {C::IPI, EditIPI}};
    // A refused field takes the focus through the map above and the item is not saved; outside
    // insert nothing is saved either.
    if (kv::FocaCampoRecusado(foco, focos) || !inserindo())
        return;
    // After saving, the panel is cleared and focus returns to the product for the next item.
    kv::GravaItemProdutor(m_dm->QueryNFI, p);
    LimpaItem();
    kv::FocaSePossivel(EditPro);
}

void TFormNFProd::DBGridItensDblClick(TObject *)
{
    TQuery &itens = m_dm->QueryNFI;
    if (!inserindo() || itens.IsEmpty())
        return;
    // The row's product and packaging are loaded, and the entry text is set so leaving EditPro
    // does not search again; VerificaItemExistente then asks what to do with the row.
    EditPro->SetText(kv::TextoCampo(itens, "nfipprocod"));
    EditEmbalagem->SetText(kv::TextoCampo(itens, "nfipuvessegcod"));
    m_produtoEntrada = EditPro->Text();
    VerificaItemExistente();
}

// --- instalments

void TFormNFProd::LimpaParcela()
{
    for (TEdit *e : {EditParcela, EditTC, EditTCDes, EditValorParc, EditVenc})
        e->Clear();
}

void TFormNFProd::ParcelaExit(TObject *)
{
    TQuery &parcelas = m_dm->QueryNFPg;
    const QString numero = EditParcela->Text().trimmed();
    // Acts only when a new, non-empty number matches an existing instalment.
    if (numero.isEmpty() || numero == m_parcelaEntrada.trimmed() || parcelas.IsEmpty()
        || !parcelas.Locate(QStringLiteral("nfpgcod"), StrToInt(numero)))
        return;
    const QString r = RegistroExistente();
    if (r == QLatin1String("mrAlterar")) {
        EditTC->SetText(kv::TextoCampo(parcelas, "nfpgtccod"));
        EditTCDes->SetText(kv::TextoCampo(parcelas, "Descricao"));
        // Loads the row for editing, with the value in "#0.00" format and the due date as
        // dd/MM/yyyy text, which is the form VencimentoEnter reads back.
        EditValorParc->SetText(kv::DecimalCampo(parcelas, "nfpgv").format(u"#0.00"));
        EditVenc->SetText(parcelas.FieldByName(QStringLiteral("nfpgdvenc"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    if (r == QLatin1String("mrExcluir")) {
        parcelas.Delete();
        // After a deletion the grid's list is reloaded by instalment number and due date.
        RecarregaLista(&m_dm->DsNFPg, QStringLiteral("nfpgcod"), QStringLiteral("nfpgdvenc"));
    }
    LimpaParcela();
}

void TFormNFProd::VencimentoEnter()
{
    // An instalment needs the operation and the emission date first.
    if (inteiro("nfopnfcod") <= 0) {
        Mensagem(QStringLiteral("Informe a operação da nota fiscal de compra."), 4);
        return;
    }
    if (m_dm->QueryNF.FieldByName(QStringLiteral("nfdemi"))->IsNull()) {
        Mensagem(QStringLiteral("Informe a data de emissão da nota."), 4);
        return;
    }
    using C = kv::CampoParcelaProdutor;
    kv::PainelParcelaProdutor p{EditParcela->Text(), EditTC->Text(), EditValorParc->Text(), EditVenc->Text()};
    // Validation uses the server's date, not the workstation's, and may rewrite value and due
    // date, which are shown again before the focus check.
    const C foco = kv::ValidaParcelaProdutor(p, DataHoraServidor().date());
    EditValorParc->SetText(p.Valor);
    EditVenc->SetText(p.Vencimento);
    const std::pair<C, TEdit *> focos[] = {
        {C::Parcela, EditParcela}, {C::Cobranca, EditTC}, {C::Valor, EditValorParc}, {C::Vencimento, EditVenc}};
    if (kv::FocaCampoRecusado(foco, focos) || !inserindo())
        return;
    // The instalment is saved through DsNFPg; the inputs are then cleared and the focus goes back
    // to the instalment number.
    kv::GravaParcelaProdutor(m_dm->DsNFPg, p);
    LimpaParcela();
    kv::FocaSePossivel(EditParcela);
}
