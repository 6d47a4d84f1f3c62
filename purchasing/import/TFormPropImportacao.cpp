/*
 * Runs the import proposal screen: a header record (supplier, customer, exchange rates, weights
 * and sums), a list of items and a list of expenses, each held in a query of the data module.
 * Items are typed into a panel of edits driven by the kEditsItem table; leaving or entering some
 * edits computes freight, customs value, taxes and storage for the item. IncluirItem validates the
 * panel and writes a row, adjusting the header sums with somaTotais and redrawing the totals.
 * Saving, deleting and creating a proposal go through the service object, and the observation memo
 * is written apart after a save. The header must be in insert or edit state for most item and
 * expense work.
 */
#include "purchasing/import/TFormPropImportacao.h"

#include "core/CodigoDigitado.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TRegistroWindows.h"
#include "core/TRelatorioJasper.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/ValoresTexto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "purchasing/import/CustosPropImportacao.h"
#include "purchasing/import/IncluiItemImportacao.h"
#include "purchasing/import/TDMPropImportacao.h"
#include "purchasing/import/TFormPropImportacaoIncluiItem.h"
#include "purchasing/import/TServicoPropImportacao.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"

#include <QDate>
#include <QVariantList>

// Global pointer to the open screen; the destructor and OnDestroy reset it only when it still
// points to this instance.
TFormPropImportacao *FormPropImportacao = nullptr;
// Shared by all instances: the declaration fields last confirmed in the add-item dialog, offered
// again by the next dialog and reset when a new proposal starts.
TFormPropImportacao::TDeclaracao TFormPropImportacao::UltimaDeclaracao;

namespace tformpropimportacao {

using kv::Decimal;

// The item panel's entry fields: name, caption, item column (none for the
// unit value), and whether an item brought back for correction shows it.
const struct {
    // Names are looked up through m_edits by this text, so they must stay unique across the table.
    const char *nome, *rotulo, *coluna;
    // Positions use PanelProduto's coordinates; montaItens subtracts the 44-pixel height of the
    // product row above. A width of 0 marks an edit that is created but kept hidden.
    int x, y, largura;
    // False for the supplier fee and the IPI base: when an item is loaded back, the fee keeps the
    // panel's value and the IPI base is recomputed when its edit is entered.
    bool copiado;
} kEditsItem[] = {
    {"EditQtde", "Qtde.", "piiqtde", 8, 64, 60, true},
    {"EditMult", "Mult.", "piiuvemult", 72, 64, 44, true},
    {"EditValorUnit", "Vl. Unit", "piivlunit", 120, 64, 70, true},
    {"EditValor", "Vl. Total", "piivl", 194, 64, 80, true},
    {"EditVlTaxaForn", "Taxa Fornecedor", "piitaxaforn", 278, 64, 80, false},
    {"EditVlFrete", "Frete", "piivlfrete", 372, 64, 70, true},
    {"EditAliqMariMerc", "Alíq M.C.", "piialiqfrete", 474, 64, 50, true},
    {"EditVlMarMerc", "Marinha Merc.", "piivlmarinhamerc", 528, 64, 70, true},
    {"EditAliqII", "Alíq", "piiimpaliqii", 8, 108, 44, true},
    {"EditBCII", "Base de Cálc.", "piiimpbcii", 56, 108, 74, true},
    {"EditVlII", "Valor II", "piiimpvlii", 134, 108, 70, true},
    {"EditAliqIPI", "Alíq", "piialiqipi", 212, 108, 44, true},
    {"EditBCIPI", "Base de Cálc.", "piibcipi", 260, 108, 74, false},
    {"EditVLIPI", "Valor IPI", "piivlipi", 338, 108, 70, true},
    {"EditDIVlSiscomex", "Valor SISCOMEX", "piiimpvlsiscomex", 416, 108, 80, true},
    {"EditAliqPis", "Alíq PIS", "piialiqpis", 8, 152, 50, true},
    {"EditBCPis", "BC. PIS", "piibcpis", 62, 152, 74, true},
    {"EditVlPis", "Vl. PIS", "piivlpis", 140, 152, 70, true},
    {"EditAliqCofins", "Alíq COFINS", "piialiqcofins", 214, 152, 60, true},
    {"EditBCCofins", "BC. COFINS", "piibccofins", 278, 152, 74, true},
    {"EditVlCofins", "Vl. COFINS", "piivlcofins", 356, 152, 70, true},
    {"EditVlIsento", "Vl. Isento", "piivlisento", 430, 152, 70, true},
    {"EditVlOutros", "Vl. Outros", "piivloutros", 504, 152, 70, true},
    {"EditDespNRat", "Desp. Não Rateadas", "piivldespnrat", 578, 152, 90, true},
    {"EditOutrasDesp", "Outras Despesas", "piivloutrasdesp", 688, 152, 80, true},
    {"EditAliqICMS", "Alíq.", "piialiqicms", 8, 196, 44, true},
    {"EditBCICMS", "Base de Cálc.", "piibcicms", 56, 196, 74, true},
    {"EditVLICMS", "Valor ICMS", "piivlicms", 134, 196, 70, true},
    {"EditTaxaDest", "Taxa Dest. BRL", "piitaxadestbrl", 212, 196, 80, true},
    {"EditAssTec", "Ass. Tecnica", "piiasstecnica", 300, 196, 70, true},
    {"EditFretePorto", "Frete porto", "piivlfreteporto", 374, 196, 70, true},
    {"EditFreteCliente", "Frete cliente", "piivlfretecliente", 448, 196, 70, true},
    {"EditTaxaBancaria", "Taxa Bancaria", "piitaxabancaria", 522, 196, 76, true},
    {"EditPeriodo", "Periodo", "pii_periodo_armazenagem", 602, 196, 50, true},
    {"EditVlArmazenagem", "Vl. Armazenagem", "piivlarmazenagem", 656, 196, 90, true},
    // The simple-regime credit travels with the panel, unseen.
    {"EditAliqCredSN", "", "piialiqcredsn", 0, 0, 0, true},
    {"EditVlCredSN", "", "piivlcredicmssn", 0, 0, 0, true},
};

// The totals of the item list: label, caption, the columns summed.
const struct {
    const char *nome, *rotulo;
    // Each column listed is summed over every item row; a label with several columns shows their
    // combined sum.
    std::initializer_list<const char *> colunas;
} kTotais[] = {
    {"lbTotalVlProdutos", "Valor Produtos:", {"piivl"}},
    {"lbTotalFrete", "Frete:", {"piivlfrete"}},
    {"lbTotalTaxaForn", "Taxa Fornecedor:", {"piitaxaforn"}},
    {"lbTotalTaxaOrigem", "Taxa Origem:", {"piitaxaorigem"}},
    {"lbTotalVlFOB", "Valor Aduaneiro:", {"piivl", "piivlfrete", "piitaxaforn", "piitaxaorigem"}},
    {"lbTotalDesconto", "Desconto:", {"piivldesc"}},
    {"lbTotalIsento", "Isento:", {"piivlisento"}},
    {"lbTotalOutrasDesp", "Outras Despesas:", {"piivloutrasdesp"}},
    {"lbTotalDespNaoRateadas", "Despesas Não Rateadas:", {"piivldespnrat"}},
    {"lbTotalSeguro", "Seguro:", {"piivlseguro"}},
    {"lbTotalIPI", "IPI:", {"piivlipi"}},
    {"lbTotalII", "II:", {"piiimpvlii"}},
    {"lbTotalPis", "Pis:", {"piivlpis"}},
    {"lbTotalCofins", "Cofins:", {"piivlcofins"}},
    {"lbTotalSiscomex", "Siscomex:", {"piiimpvlsiscomex"}},
    {"lbTotalBCICMS", "BC ICMS:", {"piibcicms"}},
    {"lbTotalVLICMS", "Valor ICMS:", {"piivlicms"}},
};

// The header sums the item panel keeps: header column, item column. The
// proposal total is the sum of the items' ICMS bases.
const std::pair<const char *, const char *> kSomasCabecalho[] = {
    {"pivlfrete", "piivlfrete"},   {"pivldesc", "piivldesc"},
    {"pivlisento", "piivlisento"}, {"pivloutrasdesp", "piivloutrasdesp"},
    {"pivlipi", "piivlipi"},       {"pibcicms", "piibcicms"},
    {"pivlicms", "piivlicms"},     {"pivl", "piibcicms"}};

// Every edit is 22 pixels high; read-only ones are painted with the info colour and skipped by
// Tab, so the cursor only stops on typed fields.
TEdit *edit(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura = false)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetColor(clInfoBk);
        e->SetTabStop(false);
    }
    return e;
}

// The caption goes 16 pixels above the field; for example a field at y 62 gets its caption at y
// 46.
TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *rotulo, int x, int y,
               int largura)
{
    kv::RotuloEm(pai, rotulo, x, y - 16);
    return kv::EditDoCampo(pai, fonte, nome, coluna, x, y, largura);
}

// Buttons default to a square 22 by 22 matching the edit height, so they line up beside a field.
TBitBtn *botao(QWidget *pai, const char *nome, const char *legenda, int x, int y, int largura = 22)
{
    auto *b = new TBitBtn(pai, QString::fromUtf8(legenda));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, largura, 22);
    return b;
}

QString dinheiro(const Decimal &v)
{
    return v.format(u"#,##0.00");
}

// Type 1 returns the description for an exact code; any other type returns the search list
// filtered by a description pattern. Both take their value from parameter :0.
QString sqlFornecedor(quint8 tipo)
{
    if (tipo == 1)
        return QStringLiteral("select pardes from forn join par on forparcod= :0 and forparcod=parcod");
    return QStringLiteral("select forparcod as Código, pardes as Descrição,parcnpjcpf as CNPJ,parfan as Fantasia from "
                          "forn join par on cast(pardes as varchar(254)) like :0 and forparcod = parcod order by "
                          "pardes");
}

// Same shape as the supplier query: type 1 resolves a code, the rest list customers by
// description, with a left join so a customer without a municipality still appears.
QString sqlCliente(quint8 tipo)
{
    if (tipo == 1)
        return QStringLiteral("select pardes from cli join par on cliparcod= :0 and cliparcod=parcod");
    return QStringLiteral("select cliparcod as Código, pardes as Descrição, parcnpjcpf as CPF_CNPJ, parfan as "
                          "Fantasia, mundes as Municipio, cast(munufsigla as varchar(2)) as UF from cli join par on "
                          "cast(pardes as varchar(254)) like :0 and cliparcod = parcod left join mun on parmuncod = "
                          "muncod order by pardes");
}

// Expense operation types: type 1 resolves one code, the others search by description.
QString sqlTipoDespesa(quint8 tipo)
{
    if (tipo == 1)
        return QStringLiteral("select pitopdes from pitop where pitopcod = :0");
    return QStringLiteral("select pitopcod, pitopdes as Descrição from pitop where cast(pitopdes as varchar(254)) "
                          "like :0 order by pitopdes");
}

// Adapts a plain query builder to the lookup's provider callback, ignoring the sender and writing
// the query text into the output argument.
TProvedorSQL provedor(QString (*sql)(quint8))
{
    return [sql](QObject *, quint8 tipo, QString &s) { s = sql(tipo); };
}

} // namespace tformpropimportacao

// The zone freight of the item in the panel, with what the explanation
// shows of it.
struct TFormPropImportacao::FreteZona {
    // Zero when the supplier has no freight zone; freteZona then leaves valorZona and comFuel
    // unset, and the freight entry keeps what was typed.
    int zona = 0;
    kv::Decimal pesoBruto, cubagem, pesoFinal, valorZona, comFuel;
};

QString TFormPropImportacao::TituloRotina()
{
    return QStringLiteral("PROPOSTA DE IMPORTAÇÃO [v23.01.30.01]");
}

// The base constructor runs first; the widgets, module and handlers below are built in this order
// because the header, item and expense pages read m_dm's data sources while they are built.
TFormPropImportacao::TFormPropImportacao(QWidget *parent) : TFormCRUDDataSet(parent)
{
    SetName(QStringLiteral("FormPropImportacao"));
    SetCaption(QStringLiteral("Proposta de Importação"));
    SetKeyPreview(true);
    resize(1024, 720);
    // The title shows the routine name returned by TituloRotina.
    PanelTitulo = new TPanel(this, TituloRotina());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbBuscar, "tbBuscar"},
                                {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               72, 36);
    // The print button is added after the standard bar, so it sits at the bar's end.
    tbImprProp = new TToolButton(ToolBar1, QStringLiteral("tbImprProp"), QStringLiteral("Imprimir"));

    // The module exists before the base's creation asks for its source.
    m_dm = new TDMPropImportacao(this);
    // The service receives the routine title and the same module, so saving, new and delete act on
    // the data sets this screen shows.
    m_servico = std::make_unique<TServicoPropImportacao>(TituloRotina(), m_dm);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabSheet1 = new TTabSheet(PageControl1, QStringLiteral("Notas Fiscais"));
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet2 = new TTabSheet(PageControl1, QStringLiteral("Despesas"));
    TabSheet2->SetName(QStringLiteral("TabSheet2"));
    TabSheet3 = new TTabSheet(PageControl1, QStringLiteral("Observações"));
    TabSheet3->SetName(QStringLiteral("TabSheet3"));
    // Header and items share the first page: montaCabecalho lays out rows 0 to 150 and montaItens
    // starts its panel at 152.
    montaCabecalho(TabSheet1);
    montaItens(TabSheet1);
    montaDespesas(TabSheet2);
    auto *grupoObs = new TGroupBox(TabSheet3, QStringLiteral("Observação"));
    grupoObs->SetBounds(8, 8, 900, 300);
    Mnfobs = new TMemo(grupoObs);
    Mnfobs->SetName(QStringLiteral("Mnfobs"));
    Mnfobs->SetBounds(8, 20, 884, 272);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Key handler of the whole form, active because SetKeyPreview is on, so keys reach it before
    // the focused control.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        // F2 on a listed item acts as a double click on the list.
        if (k == 113 && m_dm->QPII.Active() && !m_dm->QPII.IsEmpty()) {
            // Zeroing the key consumes it, so FormKeyDown does not also act on F2.
            k = 0;
            DBGrid2DblClick(s);
            return;
        }
        FormKeyDown(s, k, shift);
    };
    OnKeyPress = [this](TObject *s, QChar &k) {
        // The storage value and the expense value take Enter themselves.
        if (Edit("EditVlArmazenagem")->hasFocus() || Edit9->hasFocus())
            return;
        TeclaPressionada(s, k);
    };
    OnDestroy = [this](TObject *) {
        // The product button's caption is saved per user so FormCreate can restore the same search
        // mode next time.
        GravaRegistro(QStringLiteral("nf_bbpro_Caption"), bbPro->Caption());
        if (FormPropImportacao == this)
            FormPropImportacao = nullptr;
    };
    // Each toolbar button forwards to its click method; tbImprProp is wired the same way though it
    // was added separately.
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprProp->OnClick = [this](TObject *s) { tbImprPropClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
}

TFormPropImportacao::~TFormPropImportacao()
{
    // Clears the global only if no other instance has replaced it.
    if (FormPropImportacao == this)
        FormPropImportacao = nullptr;
}

// Called by the base to bind its navigation and state to the proposal header; m_dm must already
// exist, which the constructor ensures.
TDataSource *TFormPropImportacao::CriarDataSource()
{
    return &m_dm->DsPI;
}

// QHash::value returns a null pointer for a name absent from m_edits, and callers dereference the
// result, so only names from kEditsItem are valid.
TEdit *TFormPropImportacao::Edit(const char *nome) const
{
    return m_edits.value(QString::fromLatin1(nome));
}

// Same lookup rule for the total labels: names come from kTotais.
TLabel *TFormPropImportacao::Total(const char *nome) const
{
    return m_totais.value(QString::fromLatin1(nome));
}

// --- building

void TFormPropImportacao::montaCabecalho(QWidget *pagina)
{
    using namespace tformpropimportacao;
    TDataSource *fonte = &m_dm->DsPI;
    auto *Panel1 = new TPanel(pagina);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetBounds(0, 0, 1012, 150);
    // Header fields bound to the proposal columns; the numbers after the caption are x, y and
    // width.
    DBEdit1 = campo(Panel1, fonte, "DBEdit1", "piparcod", "Fornecedor", 8, 20, 60);
    bbForn = botao(Panel1, "bbForn", "...", 70, 20);
    EditForDes = edit(Panel1, "EditForDes", 94, 20, 250, true);
    EditForFan = edit(Panel1, "EditForFan", 348, 20, 150, true);
    sbaddfor = botao(Panel1, "sbaddfor", "+", 502, 20);
    DBEdit25 = campo(Panel1, fonte, "DBEdit25", "picliparcod", "Cliente", 530, 20, 60);
    bbCli = botao(Panel1, "bbCli", "...", 592, 20);
    EditCliDes = edit(Panel1, "EditCliDes", 616, 20, 220, true);
    EditCliFan = edit(Panel1, "EditCliFan", 840, 20, 140, true);
    sbaddcli = botao(Panel1, "sbaddcli", "+", 984, 20);
    DBEdit15 = campo(Panel1, fonte, "DBEdit15", "pinum", "Num. Cotação", 8, 62, 100);
    DBEdit26 = campo(Panel1, fonte, "DBEdit26", "pinumproc", "Num. Processo", 112, 62, 100);
    DBEdit2 = campo(Panel1, fonte, "DBEdit2", "pivl", "Valor da Nota", 216, 62, 90);
    DBEdit5 = campo(Panel1, fonte, "DBEdit5", "pivlpro", "Valor Produtos", 310, 62, 90);
    DBEdit8 = campo(Panel1, fonte, "DBEdit8", "pipesobruto", "Peso Bruto", 404, 62, 70);
    DBEdit12 = campo(Panel1, fonte, "DBEdit12", "pipesoliq", "Peso Liq.", 478, 62, 70);
    DBEdit10 = campo(Panel1, fonte, "DBEdit10", "pibcicms", "BC. ICMS", 552, 62, 80);
    DBEdit11 = campo(Panel1, fonte, "DBEdit11", "pivlicms", "Vl. ICMS", 636, 62, 80);
    DBEdit14 = campo(Panel1, fonte, "DBEdit14", "pivlfrete", "Vl. Frete", 720, 62, 80);
    DBEdit16 = campo(Panel1, fonte, "DBEdit16", "pivldesc", "Desconto", 804, 62, 70);
    DBEdit17 = campo(Panel1, fonte, "DBEdit17", "pivlisento", "Isento", 878, 62, 70);
    DBEdit18 = campo(Panel1, fonte, "DBEdit18", "pivlipi", "IPI", 8, 104, 70);
    DBEdit19 = campo(Panel1, fonte, "DBEdit19", "pivloutrasdesp", "Outras Desp.", 82, 104, 80);
    DBEdit9 = campo(Panel1, fonte, "DBEdit9", "pivldolar", "Cambio FOB", 166, 104, 70);
    DBEdit6 = campo(Panel1, fonte, "DBEdit6", "pivldolarfrete", "Cambio Frete", 240, 104, 70);
    DBEdit7 = campo(Panel1, fonte, "DBEdit7", "pitaxafuel", "Taxa Fuel", 314, 104, 60);
    DBEdit24 = campo(Panel1, fonte, "DBEdit24", "piptax", "PTAX", 378, 104, 60);
    DBEdit13 = campo(Panel1, fonte, "DBEdit13", "piadicao", "Adições", 442, 104, 50);
    DBEdit23 = campo(Panel1, fonte, "DBEdit23", "pitaxaorigem", "Taxa Origem", 496, 104, 70);

    // The supplier and customer fields take digits; their names come from
    // the search and from the proposal shown.
    m_lookupFornecedor = new TCriadorLookup(DBEdit1, {EditForDes, EditForFan}, bbForn, provedor(sqlFornecedor));
    m_lookupCliente = new TCriadorLookup(DBEdit25, {EditCliDes, EditCliFan}, bbCli, provedor(sqlCliente));
    // Snapshots the code and both names on entry so that fornecedorOuClienteSaiu can put them back
    // if the change is refused.
    DBEdit1->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        m_fornecedorEntrada = DBEdit1->Text().trimmed();
        m_fornecedorDes = EditForDes->Text();
        m_fornecedorFan = EditForFan->Text();
    };
    DBEdit1->OnExit = [this](TObject *s) { DBEdit1Exit(s); };
    DBEdit25->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        m_clienteEntrada = DBEdit25->Text().trimmed();
        m_clienteDes = EditCliDes->Text();
        m_clienteFan = EditCliFan->Text();
    };
    DBEdit25->OnExit = [this](TObject *s) { DBEdit25Exit(s); };
    // Leaving Valor Produtos, Peso Bruto or Peso Liq. copies the ICMS base into the note value,
    // keeping the rule of kSomasCabecalho that pivl follows the items' ICMS bases.
    for (TDBEdit *e : {DBEdit5, DBEdit8, DBEdit12})
        e->OnExit = [this](TObject *s) {
            SaiCampo(s);
            if (editando())
                m_dm->QPI.FieldByName(QStringLiteral("pivl"))
                    ->SetValue(m_dm->QPI.FieldByName(QStringLiteral("pibcicms"))->Value());
        };
    // The + buttons open the supplier and customer registers so a missing party can be created
    // without leaving the proposal.
    sbaddfor->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormForn")); };
    sbaddcli->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormCli")); };
}

void TFormPropImportacao::montaItens(QWidget *pagina)
{
    using namespace tformpropimportacao;
    PanelProduto = new TPanel(pagina);
    PanelProduto->SetName(QStringLiteral("PanelProduto"));
    // The panel sits under the header; its exit handler clears it, so an item half typed is
    // discarded when focus leaves the panel.
    PanelProduto->SetBounds(0, 152, 1012, 226);
    auto *Panel10 = new TPanel(PanelProduto);
    Panel10->SetName(QStringLiteral("Panel10"));
    Panel10->SetBounds(0, 0, 1012, 44);
    kv::RotuloEm(Panel10, "Produto", 8, 2);
    Edit10 = edit(Panel10, "Edit10", 8, 18, 80);
    bbPro = new TSpeedButton(Panel10, QStringLiteral("Pro."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(90, 18, 36, 22);
    bbseta = botao(Panel10, "bbseta", ">", 128, 18, 20);
    sbaddpro = botao(Panel10, "sbaddpro", "+", 150, 18);
    EditProDes = edit(Panel10, "EditProDes", 176, 18, 330, true);
    EditUveDes = edit(Panel10, "EditUveDes", 510, 18, 150, true);
    EditUN = edit(Panel10, "EditUN", 664, 18, 40, true);
    // Hidden carriers: the packaging code, the item sequence being changed and the product
    // reference travel with the panel for GravarItem.
    EditUveCod = edit(Panel10, "EditUveCod", 0, 0, 0);
    EditNFISeq = edit(Panel10, "EditNFISeq", 0, 0, 0);
    EditProRef = edit(Panel10, "EditProRef", 0, 0, 0);
    for (TEdit *e : {EditUveCod, EditNFISeq, EditProRef})
        e->SetVisible(false);
    auto *Panel11 = new TPanel(PanelProduto);
    Panel11->SetName(QStringLiteral("Panel11"));
    Panel11->SetBounds(0, 44, 1012, 182);
    for (const auto &e : kEditsItem) {
        // Example: EditQtde has y 64, so the edit goes to y 20 in Panel11 and its caption to y 4;
        // hidden entries get no caption.
        TEdit *novo = edit(Panel11, e.nome, e.x, e.y - 44, e.largura);
        if (e.largura > 0)
            kv::RotuloEm(Panel11, e.rotulo, e.x, e.y - 60);
        else
            novo->SetVisible(false);
        // m_edits is the only route to these edits afterwards, through Edit(name).
        m_edits.insert(QString::fromLatin1(e.nome), novo);
    }
    bbOrigemFrete = botao(Panel11, "bbOrigemFrete", "?", 444, 20);
    bbSiscomex = botao(Panel11, "bbSiscomex", "?", 498, 64);

    // Item grid bound to the item source; each pair is column name and caption.
    DBGrid2 = kv::GradeEm(pagina, "DBGrid2", &m_dm->DsPII, 8, 380, 996, 100,
                          {{"piiprocod", "Código"},
                           {"piiuvecod", "Embalagem"},
                           {"proref", "Ref."},
                           {"prodes", "Descrição"},
                           {"piiuvedes", "Emb."},
                           {"piiqtde", "Qtde"},
                           {"piiuvemult", "Mult"},
                           {"piivl", "Total"},
                           {"piivlfrete", "Frete"},
                           {"piialiqfrete", "Alíq"},
                           {"piivlmarinhamerc", "Marinha Merc."},
                           {"piivldesc", "Desc."},
                           {"vlCusto", "Vl. Custo"},
                           {"piialiqicms", "Aliq ICMS"},
                           {"piibcicms", "BC. ICMS"},
                           {"piivlicms", "Vl. ICMS"},
                           {"piialiqicmsst", "Alíq ICMS ST"},
                           {"piibcicmsst", "BC ICMS ST"},
                           {"piivlicmsst", "Vl ICMS ST"},
                           {"piialiqipi", "Alíq IPI"},
                           {"piibcipi", "BC. IPI"},
                           {"piivlipi", "Vl IPI"},
                           {"piialiqpis", "Alíq Pis"},
                           {"piivlpis", "VL Pis"},
                           {"piialiqcofins", "Alíq Cofins"},
                           {"piivlcofins", "Vl Cofins"},
                           {"piivlisento", "Vl Isento"},
                           {"piivloutros", "Vl Outros"},
                           {"piivloutrasdesp", "Vl Outras Desp."},
                           {"piivldesprat", "Desp. Rat."},
                           {"piivldespnrat", "Vl Desp Não Rat."},
                           {"piivlseguro", "Vl Seguro"},
                           {"piiimpvlsiscomex", "Vl Siscomex"},
                           {"piitaxaforn", "Vl Taxa Forn."},
                           {"piitaxaorigem", "Vl Taxa Orig."}});
    DBGrid2->OnDblClick = [this](TObject *s) { DBGrid2DblClick(s); };
    auto *grupo = new TGroupBox(pagina, QStringLiteral("Totais"));
    grupo->SetName(QStringLiteral("GroupBox1"));
    grupo->SetBounds(8, 484, 996, 110);
    int i = 0;
    for (const auto &t : kTotais) {
        // Five totals per row, 198 pixels apart and 22 rows down; for example the eighth total, i
        // = 7, lands at x 404, y 40. The 17 totals fill four rows.
        const int x = 8 + 198 * (i % 5), y = 18 + 22 * (i / 5);
        kv::RotuloEm(grupo, t.rotulo, x, y);
        auto *l = new TLabel(grupo, QStringLiteral("0,00"));
        l->SetName(QString::fromLatin1(t.nome));
        // The value label sits 130 pixels right of its caption.
        l->SetBounds(x + 130, y, 60, 16);
        m_totais.insert(QString::fromLatin1(t.nome), l);
        ++i;
    }

    PanelProduto->OnExit = [this](TObject *s) { PanelProdutoExit(s); };
    Panel10->OnEnter = [this](TObject *s) { Panel10Enter(s); };
    Edit10->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        // Remembers the code without leading zeros, so Edit10Exit can tell whether the code really
        // changed.
        m_codigoProduto = TiraZerosEsquerda(Edit10->Text().trimmed());
    };
    Edit10->OnExit = [this](TObject *s) { Edit10Exit(s); };
    // Binds the product fields, the arrow button and the remembered code; the callback opens the
    // same product search as the Pro. button.
    kv::LigaCampoProdutoImportacao(camposProduto(), bbseta, &m_codigoProduto, [this] { bbProClick(bbPro); });
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    sbaddpro->OnClick = [](TObject *) { kv::MostraTela(QStringLiteral("TFormPro")); };
    bbOrigemFrete->OnClick = [this](TObject *s) { bbOrigemFreteClick(s); };
    bbSiscomex->OnClick = [this](TObject *s) { bbSiscomexClick(s); };

    // Builds an exit handler that optionally runs SaiCampo first, then the given recalculation
    // step.
    const auto aoSair = [this](const char *nome, void (TFormPropImportacao::*passo)(TObject *), bool cores) {
        Edit(nome)->OnExit = [this, passo, cores](TObject *s) {
            if (cores)
                SaiCampo(s);
            (this->*passo)(s);
        };
    };
    // Entry handlers call the step alone; each step calls EntraCampo itself.
    const auto aoEntrar = [this](const char *nome, void (TFormPropImportacao::*passo)(TObject *)) {
        Edit(nome)->OnEnter = [this, passo](TObject *s) { (this->*passo)(s); };
    };
    using F = TFormPropImportacao;
    // The recalculation chain follows the panel's order: unit value gives total, freight gives the
    // tax bases, rates give values, and ICMS closes with its own base.
    aoSair("EditValorUnit", &F::EditValorUnitExit, false);
    aoEntrar("EditVlFrete", &F::EditVlFreteEnter);
    aoSair("EditVlFrete", &F::EditValorFreteExit, false);
    aoSair("EditAliqMariMerc", &F::EditAliqMariMercExit, false);
    aoSair("EditBCII", &F::EditBCIIExit, true);
    aoEntrar("EditBCIPI", &F::EditBCIPIEnter);
    aoSair("EditBCIPI", &F::EditBCIPIExit, false);
    aoEntrar("EditDIVlSiscomex", &F::EditDIVlSiscomexEnter);
    // Leaving either the PIS rate or the PIS base recomputes the PIS value; COFINS and ICMS follow
    // the same pairing.
    aoSair("EditAliqPis", &F::EditAliqPisExit, true);
    aoSair("EditBCPis", &F::EditAliqPisExit, true);
    aoSair("EditAliqCofins", &F::EditAliqCofinsExit, true);
    aoSair("EditBCCofins", &F::EditAliqCofinsExit, true);
    aoSair("EditAliqICMS", &F::EditAliqICMSExit, true);
    aoSair("EditBCICMS", &F::EditAliqICMSExit, true);
    aoEntrar("EditVlArmazenagem", &F::EditVlArmazenagemEnter);
    // The hidden simple-regime credit value follows its hidden rate applied to the item total.
    Edit("EditAliqCredSN")->OnExit = [this](TObject *s) {
        SaiCampo(s);
        escreve("EditVlCredSN", kv::ValorAliquota(valor("EditAliqCredSN"), valor("EditValor")));
    };
    Edit("EditVlArmazenagem")->OnKeyPress = [this](TObject *, QChar &k) {
        // Enter in the storage value, the panel's last edit, writes the item; the form's key-press
        // handler skips this edit so the Enter is not handled twice.
        if (k == QChar(13)) {
            k = QChar();
            IncluirItem();
        }
    };
}

void TFormPropImportacao::montaDespesas(QWidget *pagina)
{
    using namespace tformpropimportacao;
    auto *Panel5 = new TPanel(pagina);
    Panel5->SetName(QStringLiteral("Panel5"));
    Panel5->SetBounds(0, 0, 1012, 50);
    kv::RotuloEm(Panel5, "Tipo de Operação", 8, 4);
    // The expense type code resolves into EditTopDes through m_lookupDespesa.
    EditTopCod = edit(Panel5, "EditTopCod", 8, 20, 60);
    bbTopCod = botao(Panel5, "bbTopCod", "...", 70, 20);
    EditTopDes = edit(Panel5, "EditTopDes", 94, 20, 260, true);
    kv::RotuloEm(Panel5, "Cambio", 360, 4);
    Edit1 = edit(Panel5, "Edit1", 360, 20, 80);
    kv::RotuloEm(Panel5, "Valor Total", 446, 4);
    // Edit9 is the expense's total; entering it proposes a computed value and Enter in it records
    // the expense.
    Edit9 = edit(Panel5, "Edit9", 446, 20, 90);
    // Expense grid bound to the expense source, one row per operation type.
    DBGrid1 = kv::GradeEm(pagina, "DBGrid1", &m_dm->DsPIOD, 8, 56, 700, 300,
                          {{"TopDes", "Tipo de Operação"}, {"piodvldolar", "Valor Cambio"}, {"piodvc", "Valor Total"}});
    kv::RotuloEm(pagina, "Total Despesas: ", 8, 362);
    lbTotalNFOD = new TLabel(pagina, QStringLiteral("0,00"));
    lbTotalNFOD->SetName(QStringLiteral("lbTotalNFOD"));
    lbTotalNFOD->SetBounds(110, 362, 90, 16);
    // Kept to the right also once the total reaches thousands.
    lbTotalNFOD->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_lookupDespesa = new TCriadorLookup(EditTopCod, {EditTopDes}, bbTopCod, provedor(sqlTipoDespesa));
    Edit9->OnEnter = [this](TObject *s) { Edit9Enter(s); };
    // Enter is consumed so the form does not move focus before the expense is stored.
    Edit9->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            IncluiDespesas();
        }
    };
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    // Leaving the expense panel clears its four edits.
    Panel5->OnExit = [this](TObject *s) { Panel5Exit(s); };
}

// --- creation and life cycle

void TFormPropImportacao::FormCreate(TObject *Sender)
{
    // The base handler runs first so the base's own setup is done before this screen's state is
    // applied.
    TFormCRUDDataSet::FormCreate(Sender);
    const QString modo = LeRegistro(QStringLiteral("nf_bbpro_Caption"));
    // An empty registry value keeps the caption given at construction.
    if (!modo.isEmpty())
        bbPro->SetCaption(modo);
    SetHint(QStringLiteral("Despesas que não são divididas, item a item, automaticamente pelo sistema,\r\nou seja, "
                           "despesas rateadas manualmente, distribuídas entre os itens necessários"));
    PageControl1->SetActivePageIndex(0);
    // The module calls back into the screen to show the proposal code after its own events.
    m_dm->MostraCodigo = [this] { MostraCodigo(this, &m_dm->QPI); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
    // Applied once by hand so control enabling matches the current state before any change of
    // state fires.
    EstadoCRUD1aoMudarDeEstado(estadoAtual);
}

void TFormPropImportacao::FormShow(TObject *Sender)
{
    TFormCRUDDataSet::FormShow(Sender);
    TQuery &pi = m_dm->QPI;
    // Closing first lets the parameter take effect; the header is opened with parameter 0.
    pi.Close();
    pi.Params[0].SetAsInteger(0);
    AbreTabela(&pi);
    // The after-scroll step is run once by hand for the row just opened, as a scroll would run it.
    m_dm->QPIAfterScroll(&pi);
}

bool TFormPropImportacao::editando() const
{
    const TDataSetState s = m_dm->QPI.State();
    // Both states count, so item and expense work is allowed while inserting and while changing a
    // proposal.
    return s == dsInsert || s == dsEdit;
}

bool TFormPropImportacao::inserindo() const
{
    return m_dm->QPI.State() == dsInsert;
}

int TFormPropImportacao::inteiro(const char *coluna) const
{
    const TQuery &pi = m_dm->QPI;
    // Returns 0 when the header is closed; callers treat 0 or less as no proposal, supplier or
    // company.
    return pi.Active() ? pi.FieldByName(QString::fromLatin1(coluna))->AsInteger() : 0;
}

kv::Decimal TFormPropImportacao::valor(const char *edit) const
{
    return TextoParaValor(Edit(edit)->Text());
}

kv::Decimal TFormPropImportacao::cabecalho(const char *coluna) const
{
    const TQuery &pi = m_dm->QPI;
    // A closed header reads as an empty Decimal, so calculations do not fail on a screen with
    // nothing open.
    return pi.Active() ? pi.FieldByName(QString::fromLatin1(coluna))->AsDecimal() : kv::Decimal();
}

// Writes a value into a panel edit through its format mask, keeping every computed figure in the
// same text form that valor reads back.
void TFormPropImportacao::escreve(const char *edit, const kv::Decimal &v, const char16_t *mascara)
{
    Edit(edit)->SetText(v.format(mascara));
}

void TFormPropImportacao::tbNovoClick(TObject *)
{
    try {
        // The service starts the insert; if it refuses, the panel and the stored declaration stay
        // as they were.
        m_servico->Novo();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    PageControl1->SetActivePageIndex(0);
    // A new proposal does not inherit the last declaration typed for another one.
    UltimaDeclaracao = TDeclaracao();
    // Clears the item panel, including leftover product and values, but keeps the supplier fee.
    limpaPainel();
}

void TFormPropImportacao::tbAlterarClick(TObject *)
{
    try {
        // The page is switched only after the service accepted the change.
        m_servico->Alterar();
        PageControl1->SetActivePageIndex(0);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::tbGravarClick(TObject *)
{
    // Saving is possible only in insert or edit state; otherwise the button does nothing.
    if (!editando())
        return;
    if (Mensagem(QStringLiteral("Tem certeza que deseja gravar esta proposta?"), 16) != mrYes)
        return;
    try {
        // A code typed and not yet left has not been looked up.
        auto *focado = dynamic_cast<QWidget *>(ActiveControl());
        // Only the lookup whose field has focus is run; Abort raises EAbort, which is caught
        // silently below, so a refused code stops the save without a second message.
        for (TCriadorLookup *l : {m_lookupFornecedor, m_lookupCliente})
            if (focado && l->parent() == focado && l->CodigoAlterado() && !l->ExecutarLookup(focado))
                Abort();
        // Read before saving, because after Gravar the header is no longer in insert state.
        const bool nova = inserindo();
        // Captured before Gravar so the text typed is the one written even if saving refreshes the
        // controls.
        const QString observacao = Mnfobs->Text();
        m_servico->Gravar();
        // Written once the proposal is stored, so that a refused save leaves
        // nothing of it; a proposal saved for the first time takes the text
        // typed before its row existed.
        if (observacao != m_observacao || (nova && !observacao.isEmpty())) {
            // The memo goes by its own statement keyed by picod, read after the save so a new
            // proposal already has its code.
            ExecutaSQL(QStringLiteral("update pi set piobs = :0 where picod = :1 "),
                       QVariantList{observacao, inteiro("picod")});
            // The baseline moves to the saved text so the next save writes only if it changes
            // again.
            m_observacao = observacao;
            Mnfobs->SetText(observacao);
        }
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        // Field errors come from the header page, so it is brought to front before the handler
        // focuses the field.
        PageControl1->SetActivePageIndex(0);
        TratarExcecaoDataSet(e, PageControl1);
    } catch (const Exception &e) {
        PageControl1->SetActivePageIndex(0);
        // Exceptions with an empty message are not shown.
        if (!e.Message().isEmpty())
            Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::tbExcluirClick(TObject *)
{
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), 16) != mrYes)
        return;
    // The proposal's own status decides: the service refuses one deleted
    // already.
    m_servico->Excluir();
}

void TFormPropImportacao::tbBuscarClick(TObject *)
{
    // Searching is blocked while a proposal is being typed, so its changes are not lost to a
    // scroll.
    if (editando())
        return;
    // Deleted proposals are listed too: a deleted one can be saved again.
    Pesquisa(QStringLiteral("select picod ,pinum as Cotacao,pinumproc as Processo,piparcod,pardes as "
                            "Razao,picadhorario,pivl,picadusuparcod from pi      join par on parcod = piparcod  where "
                            "piempparcod   = ")
                 + QString::number(CodigoEmpresa) + QStringLiteral(" and pardes like :0      order by picod"),
             &m_dm->DsPI, nullptr, true);
}

void TFormPropImportacao::tbImprPropClick(TObject *)
{
    try {
        TRelatorioVisualizador relatorio(QStringLiteral("th_proposta_importacao"));
        // The report receives the company, the user and the proposal code; picod is 0 when the
        // header is closed.
        relatorio.AdicionaParametroInteiro(QStringLiteral("P_EMP"), CodigoEmpresa);
        relatorio.AdicionaParametroInteiro(QStringLiteral("P_USU"), CodigoUsuario);
        relatorio.AdicionaParametroInteiro(QStringLiteral("P_PICOD"), inteiro("picod"));
        relatorio.Executa(0);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::fornecedorOuClienteSaiu(TDBEdit *edit, const char *coluna, QString &anterior, TEdit *des,
                                                  TEdit *fan, QString &desAnterior, QString &fanAnterior,
                                                  const char *mensagem)
{
    // Only a new proposal checks the change, and only if the code differs from the one saved on
    // entry.
    SaiCampo(edit);
    if (!inserindo() || edit->Text().trimmed() == anterior)
        return;
    // With items listed, the old code comes back: an empty old code clears the field, otherwise it
    // is restored as an integer. Example: entered with 15, items exist, user types 22, the field
    // returns to 15 with its names.
    if (m_dm->QPII.Active() && !m_dm->QPII.IsEmpty()) {
        TField *f = m_dm->QPI.FieldByName(QString::fromLatin1(coluna));
        if (anterior.isEmpty())
            f->Clear();
        else
            f->SetAsInteger(anterior.toInt());
        des->SetText(desAnterior);
        fan->SetText(fanAnterior);
        Mensagem(QString::fromUtf8(mensagem), 4);
        return;
    }
    // Without items the change stands and becomes the baseline for the next exit.
    anterior = edit->Text().trimmed();
    desAnterior = des->Text();
    fanAnterior = fan->Text();
}

void TFormPropImportacao::DBEdit1Exit(TObject *)
{
    fornecedorOuClienteSaiu(DBEdit1, "piparcod", m_fornecedorEntrada, EditForDes, EditForFan, m_fornecedorDes,
                            m_fornecedorFan, "O fornecedor não pode ser alterado quando se tem item lançado!");
    // Recomputed from the final code, so a refused change keeps the foreign flag of the restored
    // supplier.
    m_dm->FornecedorEstrangeiro = TDMPropImportacao::Estrangeiro(inteiro("piparcod"));
}

void TFormPropImportacao::DBEdit25Exit(TObject *)
{
    fornecedorOuClienteSaiu(DBEdit25, "picliparcod", m_clienteEntrada, EditCliDes, EditCliFan, m_clienteDes,
                            m_clienteFan, "O Cliente não pode ser alterado quando se tem item lançado!");
}

void TFormPropImportacao::EstadoCRUD1aoMudarDeEstado(TEstadoTela)
{
    const bool edicao = editando();
    // Name edits of the product stay read-only in colour; the product code, memo and all panel
    // edits follow the edit state.
    HabilitarControles({EditProDes, EditUveDes, EditUN}, edicao, clInfoBk);
    QList<QWidget *> entradas{Edit10, Mnfobs};
    for (TEdit *e : std::as_const(m_edits))
        entradas << e;
    HabilitarControles(entradas, edicao, clWindow);
    // Search and helper buttons are enabled with the same state but keep their colour.
    HabilitarControlesSemCor({bbForn, bbPro, bbCli, bbseta, bbOrigemFrete, bbSiscomex}, edicao);
}

void TFormPropImportacao::carregaObservacao()
{
    const int picod = inteiro("picod");
    // A proposal with code 0 or less has no stored text; m_observacao is the baseline
    // tbGravarClick compares against.
    m_observacao = picod > 0 ? RetornaValor(QStringLiteral("select piobs from pi where picod = :0 "), picod).toString()
                             : QString();
    Mnfobs->SetText(m_observacao);
}

void TFormPropImportacao::EstadoCRUD1aoMudarDeRegistro(TDataSet *)
{
    carregaObservacao();
    // %1 is replaced by the header column, so one query serves both supplier and customer names,
    // each pair filled by picod.
    const QString nomes =
        QStringLiteral("select        (select pardes from par where parcod=%1) as pardes,       "
                       "(select parfan from par where parcod=%1) as parfan from pi where picod = :0 ");
    PreencheControles(nomes.arg(QStringLiteral("piparcod")), inteiro("picod"), {EditForDes, EditForFan});
    PreencheControles(nomes.arg(QStringLiteral("picliparcod")), inteiro("picod"), {EditCliDes, EditCliFan});
    // Without a proposal the four name edits are emptied, as the query would find no row.
    if (inteiro("picod") <= 0)
        for (TEdit *e : {EditForDes, EditForFan, EditCliDes, EditCliFan})
            e->Clear();
    // Both totals are redrawn for the record now current.
    MostrarTotais();
    MostrarTotalDespesas();
}

// --- items

void TFormPropImportacao::Panel10Enter(TObject *)
{
    // Runs when focus enters the product row: the header must be filled before an item is typed.
    if (!editando())
        return;
    TQuery &pi = m_dm->QPI;
    const auto campo = [&pi](const char *c) { return pi.FieldByName(QString::fromLatin1(c)); };
    try {
        // Supplier, FOB exchange and product value must be non-null and above zero.
        ValidarCampo::NaoNuloMaiorQueZero(campo("piparcod"), QStringLiteral("Selecione o Fornecedor"));
        ValidarCampo::NaoNuloMaiorQueZero(campo("pivldolar"), QStringLiteral("Informe o Cambio FOB."));
        ValidarCampo::NaoNuloMaiorQueZero(campo("pivlpro"), QStringLiteral("Informe o valor dos produtos."));
        // Foreign suppliers also need freight exchange, fuel fee, PTAX and additions, which the
        // freight, Siscomex and storage steps read; here only null is refused, zero passes.
        if (m_dm->FornecedorEstrangeiro) {
            ValidarCampo::NaoNulo(campo("pivldolarfrete"), QStringLiteral("Informe o Cambio Frete."));
            ValidarCampo::NaoNulo(campo("pitaxafuel"), QStringLiteral("Informe o valor da taxa Fuel."));
            ValidarCampo::NaoNulo(campo("piptax"), QStringLiteral("Informe o PTAX."));
            ValidarCampo::NaoNulo(campo("piadicao"), QStringLiteral("Informe a quantidade de adições da proposta."));
        }
    } catch (const TExcecaoDataSet &e) {
        // The handler receives the page control so it can show the page of the field that failed.
        TratarExcecaoDataSet(e, PageControl1);
    }
}

void TFormPropImportacao::limpaPainel()
{
    // The hidden sequence is cleared too, so the next write appends instead of changing the last
    // item loaded.
    for (TEdit *e : {EditProDes, EditUveDes, Edit10, EditNFISeq, EditUveCod, EditUN, EditProRef})
        e->Clear();
    // The supplier fee stays for the next item.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        if (it.key() != QLatin1String("EditVlTaxaForn"))
            it.value()->Clear();
    // With the remembered code empty, the next exit of Edit10 treats any code as a new one.
    m_codigoProduto.clear();
}

void TFormPropImportacao::PanelProdutoExit(TObject *)
{
    limpaPainel();
}

void TFormPropImportacao::bbProClick(TObject *)
{
    // Outside editing the product search does nothing.
    if (!editando())
        return;
    try {
        if (inteiro("piparcod") <= 0)
            throw Exception(QStringLiteral("Selecione o Fornecedor"));
        // The list is limited to the proposal's company and supplier; an empty result means the
        // user closed it.
        const auto escolha = kv::ListaProdutosImportacao(inteiro("piempparcod"), inteiro("piparcod"));
        if (!escolha)
            return;
        kv::MostraProdutoImportacao(camposProduto(), *escolha);
        // The chosen code becomes the remembered one, so leaving Edit10 does not look it up again.
        m_codigoProduto = escolha->produto;
        TratarItemExistente();
        // Packaging details are loaded after the existing-item check, which may replace the panel
        // with a listed item.
        CarregarEmbalagem();
    } catch (const Exception &e) {
        kv::FocaSePossivel(Edit10);
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::Edit10Exit(TObject *Sender)
{
    SaiCampo(Sender);
    // Leading zeros are ignored in the comparison: 0042 and 42 count as the same code, so no
    // lookup runs.
    const QString digitado = TiraZerosEsquerda(Edit10->Text().trimmed());
    if (digitado == m_codigoProduto)
        return;
    try {
        // A failed validation returns quietly; its own message is expected to come from the
        // validator.
        if (!ValidarProduto())
            return;
        m_codigoProduto = Edit10->Text().trimmed();
        TratarItemExistente();
        // Packaging is loaded only when both the product and the packaging code are present.
        if (!Edit10->Text().trimmed().isEmpty() && !EditUveCod->Text().trimmed().isEmpty())
            CarregarEmbalagem();
    } catch (const Exception &e) {
        // On error focus returns to the product code where possible, then the message is shown.
        kv::FocaSePossivel(Edit10);
        Mensagem(e.Message(), 4);
    }
}

bool TFormPropImportacao::ValidarProduto()
{
    // Checks the typed product against the proposal's company and supplier, filling the panel
    // fields passed in.
    return kv::ValidarProdutoImportacao(camposProduto(), inteiro("piempparcod"), inteiro("piparcod"));
}

kv::CamposProdutoImportacao TFormPropImportacao::camposProduto() const
{
    // The field set shared by the product helpers; the multiplier edit receives the packaging's
    // multiplier.
    return {Edit10, EditUveCod, EditProDes, EditUveDes, EditUN, Edit("EditMult"), EditProRef, bbPro};
}

void TFormPropImportacao::CarregarEmbalagem()
{
    const auto info = kv::RetornarInfoProduto(Edit10->Text().trimmed().toInt(), EditUveCod->Text().trimmed().toInt(),
                                              inteiro("piempparcod"), inteiro("piparcod"));
    // Without packaging information the panel keeps what it shows.
    if (!info)
        return;
    EditUveDes->SetText(info->uvedes);
    EditUN->SetText(info->uveun);
    // The multiplier shows up to four decimals, dropping trailing zeros.
    Edit("EditMult")->SetText(info->mult.format(u"#0.####"));
    EditProRef->SetText(info->proref);
}

void TFormPropImportacao::TratarItemExistente()
{
    using namespace tformpropimportacao;
    // An empty code has nothing to match.
    if (Edit10->Text().trimmed().isEmpty())
        return;
    TQuery &itens = m_dm->QPII;
    // The code is settled: the focus moving on does not look it up again.
    m_codigoProduto = TiraZerosEsquerda(Edit10->Text().trimmed());
    // Matches by product code alone; the first row with that product becomes current.
    const bool achou = itens.Active() && itens.Locate(QStringLiteral("piiprocod"), Edit10->Text().trimmed().toInt());
    // Focus moves to the quantity whether or not the product was already listed.
    kv::FocaSePossivel(Edit("EditQtde"));
    if (!achou)
        return;
    // Asks whether to change, delete or ignore the listed item; the answer comes back as text.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        const auto texto = [&itens](const char *c) {
            return itens.FieldByName(QString::fromLatin1(c))->AsString().trimmed();
        };
        Edit10->SetText(texto("piiprocod"));
        m_codigoProduto = Edit10->Text();
        // The sequence is kept in the hidden edit so GravarItem changes this row instead of adding
        // one.
        EditNFISeq->SetText(texto("piiseq"));
        EditProDes->SetText(texto("prodes"));
        EditProRef->SetText(texto("proref"));
        EditUveCod->SetText(texto("piiuvecod"));
        EditUveDes->SetText(texto("piiuvedes"));
        EditUN->SetText(texto("piiuveun"));
        for (const auto &e : kEditsItem) {
            // Entries marked not copied keep what the panel holds.
            if (!e.copiado)
                continue;
            const TField *f = itens.FieldByName(QString::fromLatin1(e.coluna));
            const QString nome = QString::fromLatin1(e.nome);
            // Quantities, the multiplier, the storage period and the rates
            // typed as text show as stored; amounts with two decimals.
            const bool comoTexto = nome == QLatin1String("EditQtde") || nome == QLatin1String("EditMult")
                                   || nome == QLatin1String("EditPeriodo") || nome == QLatin1String("EditAliqPis")
                                   || nome == QLatin1String("EditAliqCofins")
                                   || nome == QLatin1String("EditDIVlSiscomex");
            // Example: a quantity of 2.5 shows as 2,5 or 2.5 by the formatter, while a freight of
            // 12.3 shows with two decimals as 12,30 or 12.30.
            Edit(e.nome)->SetText(comoTexto ? f->AsDecimal().format(u"#0.####") : f->AsDecimal().format(u"#0.00"));
        }
    } else if (escolha == QLatin1String("mrExcluir")) {
        // The header sums are reduced while the row is still current, because somaTotais reads the
        // current item row.
        somaTotais(-1);
        itens.Delete();
        // Gaps left by the deleted row are closed.
        RenumerarItens();
        MostrarTotais();
        limpaPainel();
    } else
        limpaPainel();
}

void TFormPropImportacao::RenumerarItens()
{
    TQuery &itens = m_dm->QPII;
    // An empty or closed list has nothing to renumber.
    if (!itens.Active() || itens.IsEmpty())
        return;
    int seq = 0;
    // Rows get 1, 2, 3 in traversal order; for example, deleting the second of three leaves
    // sequences 1 and 2.
    kv::PercorreLinhas(itens, [&] {
        itens.Edit();
        itens.FieldByName(QStringLiteral("piiseq"))->SetAsInteger(++seq);
        itens.Post();
    });
}

bool TFormPropImportacao::ValidarItem()
{
    try {
        // The product must be typed and be a whole number, since GravarItem stores its integer
        // value.
        ValidarEdit::EditNaoVazio(Edit10, QStringLiteral("Informe o produto deste item."), true);
        // A text left there by a lookup the user closed ("1,2", a reference
        // not found) is no product: read as a number it was stored as
        // product 0.
        if (!kv::CodigoInteiro(Edit10->Text().trimmed()))
            throw TExcecaoEdit(QStringLiteral("Informe o produto deste item."), Edit10, true);
        // Quantity and multiplier must be above zero; GravarItem divides the total by the
        // quantity.
        ValidarEdit::EditNaoVazioMaiorQueZero(Edit("EditQtde"),
                                              QStringLiteral("A quantidade do item deve ser maior que zero!"), true);
        ValidarEdit::EditNaoVazioMaiorQueZero(Edit("EditMult"),
                                              QStringLiteral("O multiplicador do item deve ser maior que zero!"), true);
        // The total is rewritten in its formatted form before being checked, so the check and the
        // stored value read the same text.
        escreve("EditValor", valor("EditValor"));
        ValidarEdit::EditNaoVazioMaiorQueZero(Edit("EditValor"),
                                              QStringLiteral("O valor total do item deve ser maior que zero!"), true);
        // These fields are normalised the same way before writing.
        for (const char *nome : {"EditAliqICMS", "EditBCICMS", "EditVlIsento", "EditVlOutros", "EditVLIPI",
                                 "EditDespNRat", "EditOutrasDesp"})
            escreve(nome, valor(nome));
    } catch (const TExcecaoEdit &e) {
        // The handler shows the message and focuses the edit carried by the exception.
        TratarExcecaoEdit(e);
        return false;
    }
    return true;
}

void TFormPropImportacao::somaTotais(int sinal)
{
    using namespace tformpropimportacao;
    TQuery &pi = m_dm->QPI;
    // Outside edit or insert the header sums stay untouched.
    if (!editando())
        return;
    // Adds the current item's values to the header when sinal is positive and subtracts them
    // otherwise; pivl moves with the item's ICMS base.
    for (const auto &[cabecalhoColuna, itemColuna] : kSomasCabecalho) {
        TField *f = pi.FieldByName(QString::fromLatin1(cabecalhoColuna));
        const kv::Decimal item = kv::DecimalCampo(m_dm->QPII, itemColuna);
        // Example: pivlfrete 300, item freight 50; sinal +1 gives 350, sinal -1 gives 250.
        f->SetAsDecimal(sinal > 0 ? f->AsDecimal() + item : f->AsDecimal() - item);
    }
}

void TFormPropImportacao::GravarItem()
{
    using namespace tformpropimportacao;
    TQuery &itens = m_dm->QPII;
    // Read from the panel before the item row changes, since it depends only on the panel and the
    // header.
    const kv::Decimal participacao = participacaoOrigem();
    const int produto = Edit10->Text().trimmed().toInt();
    const int seq = EditNFISeq->Text().trimmed().toInt();
    // A changed item is found by product and sequence; its old values leave the header sums first,
    // and the new ones are added after Post, so the header ends with the new figures.
    if (seq > 0 && itens.Locate(QStringLiteral("piiprocod;piiseq"), QVariantList{produto, seq})) {
        somaTotais(-1);
        itens.Edit();
    } else {
        // A new row gets the next position; with three items it gets sequence 4.
        const int quantos = itens.IsEmpty() ? 0 : itens.RecordCount();
        itens.Append();
        itens.FieldByName(QStringLiteral("piiseq"))->SetAsInteger(quantos + 1);
    }
    const auto define = [&itens](const char *c, const QVariant &v) {
        itens.FieldByName(QString::fromLatin1(c))->SetValue(v);
    };
    // One server timestamp serves both creation and change fields.
    const QDateTime agora = DataHoraServidor();
    define("piicadusuparcod", CodigoUsuario);
    define("piialtusuparcod", CodigoUsuario);
    define("piicadhorario", agora);
    define("piialthorario", agora);
    define("piiprocod", produto);
    define("prodes", EditProDes->Text());
    define("proref", EditProRef->Text());
    define("piiuvecod", EditUveCod->Text().trimmed().toInt());
    define("piiuvedes", EditUveDes->Text());
    define("piiuveun", EditUN->Text());
    define("piiforparcod", inteiro("piparcod"));
    // The unit value and the two simple-regime fields are not copied column by column; the unit
    // value is derived below.
    for (const auto &e : kEditsItem) {
        const QString nome = QString::fromLatin1(e.nome);
        if (nome == QLatin1String("EditValorUnit") || nome == QLatin1String("EditAliqCredSN")
            || nome == QLatin1String("EditVlCredSN"))
            continue;
        // The storage period is stored as its integer part.
        if (nome == QLatin1String("EditPeriodo"))
            define(e.coluna, ParteInteira(valor(e.nome)));
        else
            define(e.coluna, valor(e.nome).toVariant());
    }
    const kv::Decimal quantidade = valor("EditQtde");
    // The unit value is total over quantity with ten decimals, rounded half to even; for example
    // 100 over 3 gives 33.3333333333. ValidarItem keeps the quantity above zero.
    const QVariant unitario = valor("EditValor").divide(quantidade, 10, kv::Rounding::HalfEven).toVariant();
    define("piivlunit", unitario);
    define("piivltabunit", unitario);
    define("piitaxaorigem", participacao.toVariant());
    const auto d = [&itens](const char *c) { return kv::DecimalCampo(itens, c); };
    // Insurance reads the values already set in this row, so these fields must be written before
    // it.
    define("piivlseguro",
           kv::SeguroItem(m_dm->FornecedorEstrangeiro, d("piivl"), d("piitaxaforn"), d("piivlfrete"),
                          d("piivlicms") + d("piiimpvlii") + d("piivlipi") + d("piivlpis") + d("piivlcofins"))
               .toVariant());
    // Written as zero on every save from the panel.
    define("piivloutrasdespforn", kv::Decimal().toVariant());
    // The credit flags are written before Post so they are stored with the row.
    gravaCreditos(produto);
    itens.Post();
    // Header sums and totals follow the row just posted, then the panel is emptied for the next
    // item.
    somaTotais(+1);
    MostrarTotais();
    limpaPainel();
    kv::FocaSePossivel(Edit10);
}

void TFormPropImportacao::gravaCreditos(int produto)
{
    TQuery &itens = m_dm->QPII;
    // Product and company key the stock record that gives the ICMS and IPI credit flags.
    const QVariantList chave{produto, inteiro("piempparcod")};
    // The PIS/COFINS flag comes from the company, the other two from the product's stock record
    // for this company.
    const std::pair<const char *, QVariant> creditos[] = {
        {"piiaprovcredicms",
         RetornaValor(QStringLiteral("select estaprovcredicms from est where estprocod =:0 and estempparcod =:1"),
                      chave)},
        {"piiaprovcredpiscofins", RetornaValor(QStringLiteral("select empaprovcredpiscofins from emp where "
                                                              "empparcod=:0"),
                                               inteiro("piempparcod"))},
        {"piiaprovcredipi",
         RetornaValor(QStringLiteral("select estaprovcredipi from est where estprocod =:0 and estempparcod =:1"),
                      chave)}};
    for (const auto &[coluna, valor] : creditos)
        itens.FieldByName(QString::fromLatin1(coluna))->SetValue(valor);
}

void TFormPropImportacao::IncluirItem()
{
    try {
        // Nothing is written if validation fails; errors from writing are shown as messages.
        if (ValidarItem())
            GravarItem();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::DBGrid2DblClick(TObject *)
{
    TQuery &itens = m_dm->QPII;
    try {
        // A listed row with a product loads it into the panel; an empty list, or a row without a
        // product, opens the add-item dialog.
        if (itens.Active() && !itens.IsEmpty() && kv::InteiroCampo(itens, "piiprocod") >= 1) {
            // Edit10 cannot take focus outside editing, so the double click does nothing then.
            if (!Edit10->CanFocus())
                return;
            Edit10->SetText(QString::number(kv::InteiroCampo(itens, "piiprocod")));
            EditNFISeq->SetText(QString::number(kv::InteiroCampo(itens, "piiseq")));
            // Cleared so that the code set just above is treated as a change.
            m_codigoProduto.clear();
            TratarItemExistente();
            Edit10->SetFocus();
            return;
        }
        AbrirInclusaoItem();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::AbrirInclusaoItem()
{
    // The dialog opens only while editing, and only once a supplier is chosen.
    if (!editando())
        return;
    if (inteiro("piparcod") <= 0)
        throw Exception(QStringLiteral("Selecione o Fornecedor"));
    TQuery &itens = m_dm->QPII;
    TFormPropImportacaoIncluiItem dialogo(inteiro("piempparcod"), inteiro("piparcod"), &itens, this);
    // The dialog starts with the last declaration confirmed; an empty UF selects the first entry
    // of the list.
    dialogo.EditDICodExport->SetText(UltimaDeclaracao.exportador);
    dialogo.cbDIUF->SetItemIndex(UltimaDeclaracao.uf.isEmpty() ? 0 : kv::UFsDesembaraco().indexOf(UltimaDeclaracao.uf));
    dialogo.EditDILocal->SetText(UltimaDeclaracao.local);
    dialogo.EditDIDtDesemb->SetText(UltimaDeclaracao.dataDesembaraco);
    dialogo.ShowModal();
    // A cancelled dialog writes nothing.
    if (!dialogo.Confirmado)
        return;
    const int produto = dialogo.EditProCod->Text().trimmed().toInt();
    const int embalagem = dialogo.EditUveCod->Text().trimmed().toInt();
    const auto info = kv::RetornarInfoProduto(produto, embalagem, inteiro("piempparcod"), inteiro("piparcod"));
    // A new row gets the next position, as one written by the panel does.
    const int quantos = itens.IsEmpty() ? 0 : itens.RecordCount();
    // A product already listed is changed in place instead of added again.
    if (itens.IsEmpty() || !itens.Locate(QStringLiteral("piiprocod"), produto)) {
        itens.Append();
        itens.FieldByName(QStringLiteral("piiseq"))->SetAsInteger(quantos + 1);
    } else
        itens.Edit();
    const auto define = [&itens](const char *c, const QVariant &v) {
        itens.FieldByName(QString::fromLatin1(c))->SetValue(v);
    };
    define("piiprocod", produto);
    define("piiuvecod", embalagem);
    // Without product information the descriptive columns keep their current values.
    if (info) {
        define("prodes", info->prodes);
        define("proref", info->proref);
        define("piiuvedes", info->uvedes);
        define("piiuveun", info->uveun);
    }
    define("piiuvemult", TextoParaValor(dialogo.EditMult->Text()).toVariant());
    define("piicstcod", dialogo.EditCST->Text().trimmed());
    define("piicfopcod", dialogo.EditCFOP->Text().trimmed().toInt());
    define("piicstipicod", dialogo.EditCSTIPI->Text().trimmed());
    define("piicstpiscofinscod", dialogo.EditCSTPisCofins->Text().trimmed());
    define("piiimpcodexportador", dialogo.EditDICodExport->Text().trimmed());
    define("piiimpufdesembaraco", dialogo.cbDIUF->Text());
    define("piiimplocaldesembaraco", dialogo.EditDILocal->Text().trimmed());
    // The date is read as day/month/year; text that does not parse is stored as null.
    const QDate data = QDate::fromString(dialogo.EditDIDtDesemb->Text(), QStringLiteral("dd/MM/yyyy"));
    define("piiimpdtdesembaraco", data.isValid() ? QVariant(data) : QVariant());
    gravaCreditos(produto);
    itens.Post();
    // Stored after the row is posted, so a failed write leaves the previous declaration.
    UltimaDeclaracao.exportador = dialogo.EditDICodExport->Text().trimmed();
    UltimaDeclaracao.uf = dialogo.cbDIUF->Text();
    UltimaDeclaracao.local = dialogo.EditDILocal->Text().trimmed();
    UltimaDeclaracao.dataDesembaraco = dialogo.EditDIDtDesemb->Text();
    // Only the list totals are redrawn here; somaTotais is not called.
    MostrarTotais();
}

void TFormPropImportacao::MostrarTotais()
{
    using namespace tformpropimportacao;
    TQuery &itens = m_dm->QPII;
    QHash<QString, kv::Decimal> somas;
    // One pass over the rows adds every column to its label's sum; labels with no rows stay at
    // zero.
    if (itens.Active() && !itens.IsEmpty())
        kv::PercorreLinhas(itens, [&] {
            // Example: an item with value 1000, freight 100, supplier fee 20 and origin fee 30
            // adds 1150 to the customs value label.
            for (const auto &t : kTotais)
                for (const char *c : t.colunas)
                    somas[QString::fromLatin1(t.nome)] += kv::DecimalCampo(itens, c);
        });
    for (const auto &t : kTotais)
        Total(t.nome)->SetCaption(dinheiro(somas.value(QString::fromLatin1(t.nome))));
}

// --- costs and taxes of the item in the panel

kv::Decimal TFormPropImportacao::cambioAjustado() const
{
    // Freight exchange adjusted with PTAX; the Siscomex, storage and freight explanation divide by
    // it.
    return kv::CambioFreteAjustado(cabecalho("pivldolarfrete"), cabecalho("piptax"));
}

kv::Decimal TFormPropImportacao::participacaoOrigem() const
{
    // The item's share of the proposal's origin fee, from its value against the proposal's product
    // value.
    return kv::ParticipacaoTaxaOrigem(valor("EditValor"), cabecalho("pivlpro"), cabecalho("pitaxaorigem"));
}

kv::Decimal TFormPropImportacao::aduaneiro() const
{
    // The item's customs value is built from the panel's freight, total and supplier fee plus its
    // origin share.
    return kv::ValorAduaneiro(valor("EditVlFrete"), valor("EditValor"), valor("EditVlTaxaForn"), participacaoOrigem());
}

void TFormPropImportacao::EditValorUnitExit(TObject *)
{
    // Example: quantity 3 and unit value 10.5 give a total of 31.5.
    escreve("EditValor", kv::ArredondaProposta(valor("EditQtde") * valor("EditValorUnit")));
}

TFormPropImportacao::FreteZona TFormPropImportacao::freteZona() const
{
    // The zone freight is computed for the product and packaging typed in the panel.
    FreteZona f;
    const int produto = Edit10->Text().trimmed().toInt(), embalagem = EditUveCod->Text().trimmed().toInt();
    const kv::Decimal quantidade = valor("EditQtde");
    f.zona = kv::ZonaFreteFornecedor(inteiro("piparcod"));
    f.pesoBruto = quantidade * kv::PesoBrutoEmbalagem(produto, embalagem);
    // Example: 10 units of 2500 cubage each give 25000 divided by 5000, that is 5; with 3 of gross
    // weight each, 30 against 5, the final weight is 30.
    f.cubagem = (quantidade * kv::CubagemEmbalagem(produto, embalagem)).divide(5000);
    f.pesoFinal = std::max(f.pesoBruto, f.cubagem);
    // The zone value and the fuel fee are computed only for a supplier with a zone.
    if (f.zona > 0) {
        f.valorZona = kv::ValorZonaFrete(f.zona, f.pesoFinal);
        f.comFuel = kv::FreteComFuel(f.valorZona, cabecalho("pitaxafuel"));
    }
    return f;
}

void TFormPropImportacao::EditVlFreteEnter(TObject *Sender)
{
    EntraCampo(Sender);
    try {
        const FreteZona f = freteZona();
        // A supplier without a zone keeps the freight as typed.
        if (f.zona <= 0)
            return;
        // Entering the freight overwrites any typed value with the zone freight plus fuel fee.
        escreve("EditVlFrete", kv::ArredondaProposta(f.comFuel));
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::EditValorFreteExit(TObject *)
{
    // The customs value becomes the base of II, PIS and COFINS at once.
    const kv::Decimal v = aduaneiro();
    for (const char *nome : {"EditBCII", "EditBCPis", "EditBCCofins"})
        escreve(nome, v);
}

void TFormPropImportacao::EditAliqMariMercExit(TObject *)
{
    // The merchant marine value is its rate applied to the item freight.
    escreve("EditVlMarMerc", kv::ValorAliquota(valor("EditAliqMariMerc"), valor("EditVlFrete")));
}

void TFormPropImportacao::EditBCIIExit(TObject *)
{
    escreve("EditVlII", kv::ValorAliquota(valor("EditAliqII"), valor("EditBCII")));
}

void TFormPropImportacao::EditBCIPIEnter(TObject *Sender)
{
    EntraCampo(Sender);
    // Example: value 1000, supplier fee 50, freight 100 and II 160 give an IPI base of 1310.
    escreve("EditBCIPI", kv::ArredondaProposta(valor("EditValor") + valor("EditVlTaxaForn") + valor("EditVlFrete")
                                               + valor("EditVlII")));
}

void TFormPropImportacao::EditBCIPIExit(TObject *)
{
    escreve("EditVLIPI", kv::ValorAliquota(valor("EditAliqIPI"), valor("EditBCIPI")));
}

void TFormPropImportacao::EditDIVlSiscomexEnter(TObject *Sender)
{
    EntraCampo(Sender);
    // Only foreign suppliers get a computed fee; others keep what was typed.
    if (!m_dm->FornecedorEstrangeiro)
        return;
    try {
        // The fee follows the number of additions of the header and is divided by the adjusted
        // exchange; a refused division raises its message, shown below.
        const kv::Decimal taxa = kv::TaxaSiscomex(inteiro("piadicao"));
        escreve("EditDIVlSiscomex", kv::ArredondaProposta(kv::DivideOuRecusa(
                                        taxa, cambioAjustado(), QStringLiteral("Informe o Cambio Frete."))));
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::EditAliqPisExit(TObject *)
{
    // The value is computed before the II base is copied, so it uses the PIS base as typed.
    escreve("EditVlPis", kv::ValorAliquota(valor("EditAliqPis"), valor("EditBCPis")));
    // The PIS base, also one typed by hand, is the II base.
    Edit("EditBCII")->SetText(Edit("EditBCPis")->Text());
}

void TFormPropImportacao::EditAliqCofinsExit(TObject *)
{
    escreve("EditVlCofins", kv::ValorAliquota(valor("EditAliqCofins"), valor("EditBCCofins")));
}

void TFormPropImportacao::EditAliqICMSExit(TObject *)
{
    try {
        // All ICMS figures are computed together from the panel, which is why the rate and the
        // base edits both trigger this step.
        const kv::ICMSPorDentro icms = kv::CalculaICMSPorDentro(
            valor("EditDIVlSiscomex"), aduaneiro(), valor("EditVlII"), valor("EditVLIPI"), valor("EditVlPis"),
            valor("EditVlCofins"), valor("EditVlMarMerc"), valor("EditAliqICMS"), valor("EditValor"));
        escreve("EditBCICMS", icms.base);
        escreve("EditVLICMS", icms.valor);
        // The outros value is written with the ICMS base and value.
        escreve("EditVlOutros", icms.outros);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::EditVlArmazenagemEnter(TObject *Sender)
{
    EntraCampo(Sender);
    try {
        // The storage type is chosen by the integer part of the typed period.
        const auto tipo = AbreConsulta(QStringLiteral("select * from pitop where pitoptipo = :0 and "
                                                      "pitop_periodo_armazenagem = :1"),
                                       QVariantList{QStringLiteral("ARMAZENAGEM"), ParteInteira(valor("EditPeriodo"))});
        const QVariant peso = RetornaValor(
            QStringLiteral("select coalesce(uvepesobruto,0) from uve where uveprocod = :0 and uvecod = :1"),
            QVariantList{Edit10->Text().trimmed().toInt(), EditUveCod->Text().trimmed().toInt()});
        kv::Decimal pesoBruto;
        kv::Decimal::fromVariant(peso, &pesoBruto);
        // A packaging without gross weight stops the calculation with a message.
        if (pesoBruto.isZero())
            throw Exception(QStringLiteral("Informe o Peso Bruto no cadastro do produto."));
        kv::Decimal armazenagem;
        // Without a storage type for that period the edit gets the value as constructed; otherwise
        // the type's percentages and minimum apply.
        if (!tipo->IsEmpty()) {
            const kv::TipoArmazenagem t{kv::DecimalCampo(*tipo, "pitopperc"), kv::DecimalCampo(*tipo, "pitoppercpeso"),
                                        kv::DecimalCampo(*tipo, "pitopvlmin")};
            const kv::Decimal base =
                valor("EditVlFrete") + valor("EditValor") + valor("EditVlTaxaForn") + participacaoOrigem();
            armazenagem =
                kv::ArmazenagemItem(t, pesoBruto, valor("EditQtde"), base, cabecalho("pivldolar"), cambioAjustado());
        }
        escreve("EditVlArmazenagem", armazenagem, u"#,##0.00");
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::bbOrigemFreteClick(TObject *)
{
    try {
        // Rebuilds the freight of the panel item and shows each step, ending in the freight
        // divided by the adjusted exchange.
        const FreteZona f = freteZona();
        const kv::Decimal ajustado = cambioAjustado();
        const kv::Decimal frete = kv::DivideOuRecusa(f.comFuel, ajustado, QStringLiteral("Informe o Cambio Frete."));
        const auto num = [](const kv::Decimal &v) { return VariantParaTexto(v.toVariant()); };
        Mensagem(QStringLiteral("Zona: ") + QString::number(f.zona) + QStringLiteral("\r\npeso Bruto: ")
                     + num(f.pesoBruto) + QStringLiteral("\r\nCubagem / fator: ") + num(f.cubagem)
                     + QStringLiteral("\r\npeso final: ") + num(f.pesoFinal) + QStringLiteral("\r\nvalor da zona: ")
                     + f.valorZona.toString() + QStringLiteral("\r\nValor + taxa fuel: ") + num(f.comFuel)
                     + QStringLiteral("\r\nvalor cambio ptax: ") + num(ajustado)
                     + QStringLiteral("\r\nvalor do frete: ") + num(kv::ArredondaProposta(frete)),
                 8);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::bbSiscomexClick(TObject *)
{
    try {
        const kv::Decimal ajustado = cambioAjustado();
        // Lists the fee of each addition up to 10, in reais and divided by the adjusted exchange.
        const auto q = AbreConsulta(QStringLiteral("SELECT sisadicao,sisvalor FROM siscomex where sisadicao <= 10 "));
        QString texto;
        for (q->First(); !q->Eof(); q->Next()) {
            const kv::Decimal v = kv::DecimalCampo(*q, "sisvalor");
            // Numbers as the user reads them: decimal comma, no trailing zeros.
            texto += QStringLiteral(" Adição: ") + kv::TextoCampo(*q, "sisadicao") + QStringLiteral("  Valor R$: ")
                     + v.format(u"#0.##########") + QStringLiteral("  Valor $: ")
                     + kv::ArredondaProposta(kv::DivideOuRecusa(v, ajustado, QStringLiteral("Informe o Cambio Frete.")))
                           .format(u"#0.##")
                     + QStringLiteral("\r\n");
        }
        Mensagem(texto, 8);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

// --- expenses

void TFormPropImportacao::Edit9Enter(TObject *Sender)
{
    using namespace tformpropimportacao;
    EntraCampo(Sender);
    try {
        // The expense type comes from its code edit.
        const int tipo = StrToInt(EditTopCod->Text().trimmed());
        TQuery &pi = m_dm->QPI;
        // Null header fields stay empty instead of zero, so the calculator can tell a missing
        // figure from a zero one.
        const auto opcional = [&pi](const char *c) -> std::optional<kv::Decimal> {
            if (!pi.Active() || pi.FieldByName(QString::fromLatin1(c))->IsNull())
                return std::nullopt;
            return pi.FieldByName(QString::fromLatin1(c))->AsDecimal();
        };
        kv::CabecalhoDespesa c;
        c.valorNota = opcional("pivl");
        c.valorProdutos = opcional("pivlpro");
        c.pesoBruto = opcional("pipesobruto");
        c.cambioFOB = cabecalho("pivldolar");
        c.cambioFrete = cabecalho("pivldolarfrete");
        c.ptax = cabecalho("piptax");
        // The customs value is read from its total label, so it reflects the last time
        // MostrarTotais ran.
        c.valorAduaneiro = TextoParaValor(Total("lbTotalVlFOB")->Caption());
        // Only types with a computed value fill Edit9; others keep what was typed.
        if (const auto v = kv::ValorDespesaCalculada(tipo, c, CodigoEmpresa))
            Edit9->SetText(dinheiro(*v));
    } catch (const kv::ECampoProposta &e) {
        PageControl1->SetActivePageIndex(0);
        // The header page comes to front and the field bound to the missing column takes focus.
        for (TDBEdit *d : findChildren<TDBEdit *>())
            if (d->DataField() == QLatin1String(e.Coluna))
                kv::FocaSePossivel(d);
        Mensagem(e.Message(), 4);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

bool TFormPropImportacao::localizaDespesa(int tipo)
{
    TQuery &despesas = m_dm->QPIOD;
    // Locate is tried only on an open, non-empty list; the row found becomes current.
    return despesas.Active() && !despesas.IsEmpty() && despesas.Locate(QStringLiteral("piodtopcod"), tipo);
}

void TFormPropImportacao::IncluiDespesas()
{
    try {
        // An empty total becomes 0, which the check below refuses with its message.
        if (Edit9->Text().trimmed().isEmpty())
            Edit9->SetText(QStringLiteral("0"));
        const QDateTime agora = DataHoraServidor();
        // Both figures are read before the row is touched: one that is no
        // number is refused naming its field.
        const kv::Decimal total = TextoParaValor(Edit9->Text(), QStringLiteral("Valor Total"));
        const kv::Decimal cambio = TextoParaValor(Edit1->Text(), QStringLiteral("Cambio"));
        // Zero and negative totals are refused and focus returns to the value.
        if (total.sign() <= 0) {
            Mensagem(QStringLiteral("O valor desta despesa deve ser maior que zero!"), 8);
            kv::FocaSePossivel(Edit9);
            return;
        }
        const int tipo = StrToInt(EditTopCod->Text().trimmed());
        TQuery &despesas = m_dm->QPIOD;
        // One row per expense type: the same type again replaces its values.
        if (localizaDespesa(tipo))
            despesas.Edit();
        else
            despesas.Append();
        despesas.FieldByName(QStringLiteral("piodtopcod"))->SetAsInteger(tipo);
        despesas.FieldByName(QStringLiteral("pioddlan"))->SetValue(agora.date());
        despesas.FieldByName(QStringLiteral("piodvldolar"))->SetAsDecimal(cambio);
        despesas.FieldByName(QStringLiteral("piodvc"))->SetAsDecimal(total);
        despesas.FieldByName(QStringLiteral("pioddvenc"))->SetValue(agora.date());
        despesas.Post();
        MostrarTotalDespesas();
        // After storing, the four edits are cleared and focus goes back to the type code for the
        // next expense.
        Panel5Exit(nullptr);
        kv::FocaSePossivel(EditTopCod);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::DBGrid1DblClick(TObject *)
{
    using tformpropimportacao::dinheiro;
    TQuery &despesas = m_dm->QPIOD;
    // An empty or closed list ignores the double click.
    if (!despesas.Active() || despesas.IsEmpty())
        return;
    try {
        const int tipo = kv::InteiroCampo(despesas, "piodtopcod");
        const kv::Decimal valorDespesa = kv::DecimalCampo(despesas, "piodvc");
        // The type and value are shown before asking, so the user sees which expense is meant.
        EditTopCod->SetText(QString::number(tipo));
        Edit9->SetText(dinheiro(valorDespesa));
        const QString escolha = RegistroExistente();
        if (escolha == QLatin1String("mrAlterar")) {
            // Changing only fills the exchange too; the row changes when Enter is pressed in the
            // value, as IncluiDespesas replaces the row of the same type.
            Edit1->SetText(dinheiro(kv::DecimalCampo(despesas, "piodvldolar")));
        } else if (escolha == QLatin1String("mrExcluir")) {
            // Deleting removes the row and redraws the total before clearing the edits.
            despesas.Delete();
            MostrarTotalDespesas();
            Panel5Exit(nullptr);
        } else
            Panel5Exit(nullptr);
        kv::FocaSePossivel(EditTopCod);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPropImportacao::Panel5Exit(TObject *)
{
    // Clears the expense entry row; called on exit and after storing or deleting.
    for (TEdit *e : {EditTopCod, EditTopDes, Edit1, Edit9})
        e->Clear();
}

void TFormPropImportacao::MostrarTotalDespesas()
{
    TQuery &despesas = m_dm->QPIOD;
    kv::Decimal total;
    // Sums the total of every expense row; an empty list shows zero.
    if (despesas.Active() && !despesas.IsEmpty())
        kv::PercorreLinhas(despesas, [&] { total += kv::DecimalCampo(despesas, "piodvc"); });
    lbTotalNFOD->SetCaption(tformpropimportacao::dinheiro(total));
}
