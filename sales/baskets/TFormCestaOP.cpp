/*
 * Edits the production orders of the basket products and lists them on a second tab. Carrega loads
 * an order's header and its lines into the cached QueryOPI and resets the shared state: m_estado,
 * m_opcod and the component consumption in m_lancadas. While an order is being inserted or
 * altered, a valid basket code runs TrataCodigo, which fills the stock fields and opens the
 * composition in QueryCBI. CalculaComposicao recomputes that composition on every quantity change,
 * and Enter in the quantity runs AdicionaLinha, which writes the line into the cache and records
 * its consumption. tbGravarClick hands the cached lines, and on alteration the snapshot taken by
 * tbAlterarClick, to GravaOrdemProducaoCesta, then discards the cache and reloads.
 */
#include "sales/baskets/TFormCestaOP.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TDMOP.h"
#include "core/TRegistroWindows.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/RotinasPedido.h"

// Global handle to the form; the destructor resets it to null only when it still points at the
// instance being destroyed.
TFormCestaOP *FormCestaOP = nullptr;

namespace {

// Registry key under which the caption of bbPro, the lookup mode, is kept between sessions: read
// in the constructor, written in OnClose.
const char *const registroModoPro = "pv_bbpro_Caption";

// Lookup-by-code SQL: the description of product :0 when it has a stock row for the company, a
// sellable unit of type 'P' and at least one composition row in cbi, so only products with a
// composition are found; group by collapses the rows the joins multiply.
QString opSqlPorCodigo()
{
    return QStringLiteral("select prodes as  Descrição  from pro      join est on estprocod    = procod      join uve "
                          "on uveprocod    = estprocod and                  uvedispven   = 'S' and                  "
                          "uvetipo      = 'P' and                  estempparcod = ")
           + QString::number(CodigoEmpresa)
           + QStringLiteral("      join cbi on procod       = cbicbprocod where procod = :0 group by prodes "
                            "order by Descrição");
}

// Search SQL with the same joins and filters as the lookup by code, matching the description with
// like :0 and adding the stock columns; distinct removes the duplicates the unit and composition
// joins produce.
QString opSqlBusca()
{
    return QStringLiteral("select distinct procod as Código,prodes as  Descrição,uvedes as Embalagem,estqtde as "
                          "Qtde,estqtderes as Qtde_res,estqtdebloq as Qtde_bloq, estqtdediverg as Qtde_diverg,")
           + ExpressaoEstoqueDisponivelUnidades()
           + QStringLiteral(" as Estoque from pro      join est on estprocod    = procod      join uve on uveprocod    "
                            "= estprocod and                  uvedispven   = 'S' and                  uvetipo      = "
                            "'P' and                  estempparcod = ")
           + QString::number(CodigoEmpresa)
           + QStringLiteral("      join cbi on procod       = cbicbprocod where prodes like :0 order by Descrição");
}

// Text for the four read-only stock fields, using the pattern "#0".
QString opTexto(const kv::Decimal &d)
{
    return d.format(u"#0");
}

} // namespace

// Builds the widgets, wires every event and ends with Carrega(0), so the form opens browsing with
// no order loaded.
TFormCestaOP::TFormCestaOP(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCestaOP"));
    SetCaption(QStringLiteral("Produção de Cestas Básicas"));
    SetKeyPreview(true);
    resize(980, 680);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbAlterar, "tbAlterar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbBuscar, "tbBuscar"}},
                               80, 36);
    tbImprMapa = new TToolButton(ToolBar1, QStringLiteral("tbImprMapa"), QStringLiteral("Impr.&Sep"));
    tbImprProd = new TToolButton(ToolBar1, QStringLiteral("tbImprProd"), QStringLiteral("Impr.&Prod"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, QStringLiteral("PRODUÇÃO DE CESTAS BÁSICAS [V13.10.3.1]"));
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabOP = new TTabSheet(PageControl1, QStringLiteral("Ordem de Produção"));
    TabOP->SetName(QStringLiteral("TabOP"));
    TabRelacao = new TTabSheet(PageControl1, QStringLiteral("Relação"));
    TabRelacao->SetName(QStringLiteral("TabRelacao"));

    auto *cab = new TGroupBox(TabOP, QStringLiteral("Ordem de Produção"));
    cab->SetAlign(alTop);
    cab->SetHeight(64);
    EditCodigo = kv::LeituraEm(cab, "EditCodigo", "Código", 8, 16, 80);
    EditData = kv::LeituraEm(cab, "EditData", "Data de Lanc.", 100, 16, 130);
    EditFuncionario = kv::LeituraEm(cab, "EditFuncionario", "Funcinário", 240, 16, 300);
    EditProposta = kv::LeituraEm(cab, "EditProposta", "Proposta", 550, 16, 80);

    GroupBoxProduto = new TGroupBox(TabOP, QStringLiteral("Inserção de Cesta"));
    GroupBoxProduto->SetName(QStringLiteral("GroupBoxProduto"));
    GroupBoxProduto->SetAlign(alTop);
    GroupBoxProduto->SetHeight(250);
    const kv::CodigoBusca pro = kv::CodigoComBusca(GroupBoxProduto, "Editcodpro", "Cesta", 8, 16);
    Editcodpro = pro.codigo;
    EditProDes = pro.descricao;
    bbPro = pro.botao;
    bbseta = new TButton(GroupBoxProduto, QStringLiteral(">"));
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetBounds(440, 34, 22, 21);
    EditEstoque = kv::LeituraEm(GroupBoxProduto, "EditEstoque", "Estoque", 470, 16, 70);
    EditReservada = kv::LeituraEm(GroupBoxProduto, "EditReservada", "Reservada", 545, 16, 70);
    EditBloqueada = kv::LeituraEm(GroupBoxProduto, "EditBloqueada", "Bloqueada", 620, 16, 70);
    EditDisponivel = kv::LeituraEm(GroupBoxProduto, "EditDisponivel", "Disponível", 695, 16, 70);
    kv::RotuloEm(GroupBoxProduto, "Quantidade", 780, 16);
    EditQtde = new TEdit(GroupBoxProduto);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    EditQtde->SetBounds(780, 34, 80, 21);
    // Composition of basket :0, one row per component; qtdedisp and qtdefin come back as zero and
    // are filled in by CalculaComposicao.
    kv::PreparaConsultaLeitura(QueryCBI, DsCBI, "QueryCBI",
                               QStringLiteral("select cbi.*,prodes, cast(0 as numeric) as qtdedisp, cast(0 as numeric) "
                                              "as qtdefin from cbi join pro on procod = cbiitemprocod where "
                                              "cbicbprocod = :0 order by cbiitemprocod"));
    // The calculated columns are refreshed in the cache, never written.
    QueryCBI.SetCachedUpdates(true);
    DBGridCBI = kv::GradeEm(GroupBoxProduto, "DBGridCBI", &DsCBI, 8, 64, 700, 120,
                            {{"cbiitemprocod", "Código"},
                             {"prodes", "Descrição"},
                             {"cbiqtde", "Qtde Eq."},
                             {"qtdedisp", "Qtde Disp."},
                             {"qtdefin", "Qtde. Final"}});
    kv::RotuloEm(GroupBoxProduto, "Observação", 8, 190);
    MemoObs = new TMemo(GroupBoxProduto);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 206, 850, 40);

    auto *linhas = new TGroupBox(TabOP, QStringLiteral("Cesta Básica"));
    linhas->SetAlign(alClient);
    // QueryOPI holds the typed lines only in its cache: AdicionaLinha and TrataCodigo change the
    // cache, and after a successful save tbGravarClick discards it with CancelUpdates.
    QueryOPI.SetName(QStringLiteral("QueryOPI"));
    QueryOPI.SetDatabase(vuzov);
    QueryOPI.SetCachedUpdates(true);
    // The packaging column takes the 'P' unit with the lowest uvecod, one value per line; both
    // text columns are cast to varchar(254).
    QueryOPI.SQL.SetText(QStringLiteral(
        "select opiopcod, opiprocod, opiqtde, opiqtdeate, cast(prodes as varchar(254)) as prodes, "
        "cast((select uvedes from uve where uveprocod = procod and uvetipo = 'P' order by uvecod limit 1) as "
        "varchar(254)) as embdes from opi join pro on procod = opiprocod where opiopcod = :0 order by opiprocod"));
    DsOPI.SetDataSet(&QueryOPI);
    DBGridOPI = kv::GradeEm(linhas, "DBGridOPI", &DsOPI, 8, 18, 470, 200,
                            {{"opiprocod", "Código"},
                             {"prodes", "Descrição"},
                             {"embdes", "Embalagem"},
                             {"opiqtde", "Qtde"},
                             {"opiqtdeate", "Qtde Ate"}});
    // Raw materials of one line, keyed by the order (:0) and the basket (:1); reopened from
    // QueryOPI's AfterScroll.
    kv::PreparaConsultaLeitura(QueryOPIMP, DsOPIMP, "QueryOPIMP",
                               QStringLiteral("select opimp.*,prodes from opimp join pro on procod = opimpprocod where "
                                              "opimpopiopcod = :0 and opimpopiprocod = :1"));
    DBGridOPIMP = kv::GradeEm(linhas, "DBGridOPIMP", &DsOPIMP, 490, 18, 470, 200,
                              {{"opimpprocod", "Código"},
                               {"prodes", "Descrição"},
                               {"opimpqtde", "Qtde"},
                               {"opimpvlven", "Vl. Venda"}});
    // Target of the search in tbBuscarClick; its AfterScroll loads the order picked there.
    QueryOP.SetName(QStringLiteral("QueryOP"));
    QueryOP.SetDatabase(vuzov);
    QueryOP.SQL.SetText(QStringLiteral("select *\nfrom op\nwhere opcod=:0  and opempparcod=:1"));
    DsOP.SetDataSet(&QueryOP);

    // The lookup handles code, description and button; the OnExit it installs is kept and chained
    // below.
    new TCriadorLookup(Editcodpro, {EditProDes}, bbPro, ProvedorSQL(opSqlPorCodigo(), opSqlBusca()));
    const TNotifyEvent saida = Editcodpro->OnExit;
    // The saved handler runs first so that EditProDes is already filled; only a code that found a
    // description goes on to TrataCodigo.
    Editcodpro->OnExit = [this, saida](TObject *s) {
        if (saida)
            saida(s);
        if (!EditProDes->Text().isEmpty())
            TrataCodigo();
    };
    // An empty registry value falls back to "Pro.".
    const QString modo = LeRegistro(QString::fromLatin1(registroModoPro));
    bbPro->SetCaption(modo.isEmpty() ? QStringLiteral("Pro.") : modo);
    // Cycles the mode Pro. → Ref. → C.B. → Pro.; any other caption, such as one restored from the
    // registry, goes back to Pro.
    bbseta->OnClick = [this](TObject *) {
        const QString c = bbPro->Caption();
        bbPro->SetCaption(c == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                          : c == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
    };
    // Enter is swallowed by setting the key to a null character, so the edit never receives it,
    // and it adds the line; every other key passes through FiltraValor.
    EditQtde->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            AdicionaLinha();
            return;
        }
        FiltraValor(k, EditQtde->Text(), false, false);
    };
    // Every keystroke recomputes the composition; a partly typed value that is not a number leaves
    // it unchanged.
    EditQtde->OnChange = [this](TObject *) { CalculaComposicao(); };
    MemoObs->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
    // Each move in the lines reopens the raw materials for the current order and that line's
    // basket; with no lines, basket 0 is used.
    QueryOPI.AfterScroll = [this](TDataSet *d) {
        QueryOPIMP.Close();
        QueryOPIMP.Params[0].SetAsInteger(m_opcod);
        QueryOPIMP.Params[1].SetAsInteger(d->IsEmpty() ? 0 : d->FieldByName(QStringLiteral("opiprocod"))->AsInteger());
        AbreTabela(&QueryOPIMP);
    };
    // While editing, a double click on either grid copies the current line's basket into the code
    // field. Leaving that field then runs the lookup and TrataCodigo, which asks what to do with
    // the existing line.
    for (TDBGrid *g : {DBGridOPI, DBGridOPIMP})
        g->OnDblClick = [this](TObject *) {
            if (!Editando() || !QueryOPI.Active() || QueryOPI.IsEmpty())
                return;
            Editcodpro->SetText(QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsString());
            Editcodpro->SetFocus();
        };
    // An empty search result loads nothing, through Carrega(0).
    QueryOP.AfterScroll = [this](TDataSet *d) {
        Carrega(d->IsEmpty() ? 0 : d->FieldByName(QStringLiteral("opcod"))->AsInteger());
    };

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprMapa->OnClick = [this](TObject *) { Imprime(true); };
    tbImprProd->OnClick = [this](TObject *) { Imprime(false); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    // Escape closes the form when browsing. When editing, a confirmed question reloads the order
    // being altered (m_estado 2), or empties the form after an insertion, which drops the cached
    // lines and the consumption list.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k != VK_ESCAPE)
            return;
        if (!Editando())
            return Close();
        if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
            Carrega(m_estado == 2 ? m_opcod : 0);
    };
    // caFree frees the form after closing, and the destructor then clears FormCestaOP; the lookup
    // mode is saved first.
    OnClose = [this](TObject *, TCloseAction &a) {
        GravaRegistro(QString::fromLatin1(registroModoPro), bbPro->Caption());
        FechaForm(this, nullptr);
        a = caFree;
    };
    // The Relação tab is built before Carrega, which only touches the editing tab.
    criaRelacao();
    PageControl1->SetActivePage(TabOP);
    Carrega(0);
}

TFormCestaOP::~TFormCestaOP()
{
    if (FormCestaOP == this)
        FormCestaOP = nullptr;
}

// Enables controls from the edit state and the user's privileges: Alterar and Excluir also need a
// loaded order (m_opcod > 0), and Gravar is enabled only while editing.
void TFormCestaOP::habilita()
{
    const bool edita = Editando();
    GroupBoxProduto->SetEnabled(edita);
    MemoObs->SetReadOnly(!edita);
    bool incluir = false, alterar = false, excluir = false;
    VerificaPrivilegios(incluir, alterar, excluir);
    tbNovo->SetEnabled(!edita && incluir);
    tbAlterar->SetEnabled(!edita && m_opcod > 0 && alterar);
    tbGravar->SetEnabled(edita);
    tbExcluir->SetEnabled(!edita && m_opcod > 0 && excluir);
    tbBuscar->SetEnabled(!edita);
}

// Closing QueryCBI makes CalculaComposicao a no-op until TrataCodigo reads another basket.
void TFormCestaOP::limpaProduto()
{
    for (TEdit *e : {Editcodpro, EditProDes, EditEstoque, EditReservada, EditBloqueada, EditDisponivel, EditQtde})
        e->Clear();
    QueryCBI.Close();
}

// Puts the form in browsing state for order opcod (0 means none) and clears the consumption list,
// then fills the header and reopens the lines, which discards any cached edits.
void TFormCestaOP::Carrega(int opcod)
{
    m_estado = 0;
    m_opcod = opcod;
    m_lancadas.clear();
    limpaProduto();
    // The header row as a list; for order 0 the field is left blank through the opcod > 0 tests,
    // and value(i) past the end yields a null variant.
    const QVariantList op = RetornaValor(QStringLiteral("select opcadhorario, opcadusuparcod, (select pardes from par "
                                                        "where parcod = opcadusuparcod), opcbpropcod, opobs from op "
                                                        "where opcod = :0 and opempparcod = :1"),
                                         QVariantList{opcod, CodigoEmpresa})
                                .toList();
    EditCodigo->SetText(opcod > 0 ? QString::number(opcod) : QString());
    EditData->SetText(opcod > 0 ? op.value(0).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString());
    EditFuncionario->SetText(opcod > 0 ? op.value(1).toString() + QStringLiteral(" - ") + op.value(2).toString()
                                       : QString());
    // The proposal is shown only when it is a positive code.
    EditProposta->SetText(op.value(3).toInt() > 0 ? op.value(3).toString() : QString());
    MemoObs->SetText(opcod > 0 ? op.value(4).toString() : QString());
    QueryOPI.Close();
    QueryOPI.Params[0].SetAsInteger(opcod);
    AbreTabela(&QueryOPI);
    habilita();
}

// Carrega(0) must come first because it resets m_estado to 0; only then is the insertion state (1)
// set. m_opcod stays 0, so the save sends code 0.
void TFormCestaOP::tbNovoClick(TObject *)
{
    Carrega(0);
    m_estado = 1;
    EditData->SetText(DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    EditFuncionario->SetText(FuncionarioUsuario().toString());
    habilita();
    Editcodpro->SetFocus();
}

// Builds the list of (basket, quantity) pairs from QueryOPI's cache, including appended and edited
// rows, leaving the third member empty. The cursor is moved back to the first row afterwards.
QList<kv::LinhaOPCesta> TFormCestaOP::linhasNaTela()
{
    QList<kv::LinhaOPCesta> linhas;
    for (QueryOPI.First(); QueryOPI.Active() && !QueryOPI.Eof(); QueryOPI.Next())
        linhas << kv::LinhaOPCesta{QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger(),
                                   QueryOPI.FieldByName(QStringLiteral("opiqtde"))->AsDecimal(), {}};
    if (QueryOPI.Active())
        QueryOPI.First();
    return linhas;
}

// Alteration is allowed only while the stored status is open. The lines on screen are copied to
// m_linhasLidas before any edit, so that the save can compare against them. m_lancadas starts
// empty, so only consumption typed during this alteration is counted.
void TFormCestaOP::tbAlterarClick(TObject *)
{
    if (m_opcod <= 0)
        return;
    if (!kv::OrdemProducaoAberta(kv::StatusOrdemProducao(m_opcod, CodigoEmpresa))) {
        Mensagem(kv::OPNaoAltera(), 8);
        return;
    }
    m_lancadas.clear();
    m_linhasLidas = linhasNaTela();
    m_estado = 2;
    habilita();
    Editcodpro->SetFocus();
}

// Runs after a valid basket code. If the basket is already a line, RegistroExistente decides:
// "mrAlterar" loads its quantity into the edit and continues; "mrExcluir" removes the line; any
// other answer just clears the product fields. The stock and composition are then shown for the
// basket.
void TFormCestaOP::TrataCodigo()
{
    const int cesta = Editcodpro->Text().trimmed().toInt();
    if (cesta <= 0)
        return;
    if (QueryOPI.Active() && QueryOPI.Locate(QStringLiteral("opiprocod"), cesta)) {
        const QString r = RegistroExistente();
        if (r == QLatin1String("mrAlterar")) {
            EditQtde->SetText(QueryOPI.FieldByName(QStringLiteral("opiqtde"))->AsDecimal().toBr(0));
        } else if (r == QLatin1String("mrExcluir")) {
            // Removal keeps the basket's consumption entries but with a zero line quantity; adding
            // the basket again overwrites them in AdicionaLinha.
            for (kv::ConsumoOPCesta &c : m_lancadas)
                if (c.cesta == cesta)
                    c.qtdeLinha = kv::Decimal(0);
            QueryOPI.Delete();
            limpaProduto();
            return;
        } else {
            limpaProduto();
            return;
        }
    }
    // Stock row of the basket in the company; the four columns fill the edits in the order of
    // campos below, and a missing row leaves every value null.
    const QVariantList est = RetornaValor(QStringLiteral("Select estqtde,estqtderes,estqtdebloq,")
                                              + ExpressaoEstoqueDisponivelUnidades()
                                              + QStringLiteral("  from est where estprocod = :0 and       "
                                                               "estempparcod =:1 "),
                                          QVariantList{cesta, CodigoEmpresa})
                                 .toList();
    const QList<TEdit *> campos{EditEstoque, EditReservada, EditBloqueada, EditDisponivel};
    for (int i = 0; i < campos.size(); ++i) {
        kv::Decimal d;
        kv::Decimal::fromVariant(est.value(i), &d);
        campos.at(i)->SetText(opTexto(d));
    }
    QueryCBI.Close();
    QueryCBI.Params[0].SetAsInteger(cesta);
    AbreTabela(&QueryCBI);
    CalculaComposicao();
}

// For each component of the typed basket: qtdefin = typed quantity × cbiqtde, and qtdedisp = the
// stock availability less what other baskets already consume in m_lancadas. Example: availability
// 100, another basket's entry using 30 and this basket's own entry using 20 give 100 − 30 + 0 =
// 70; the own entry adds and subtracts the same amount, so it does not count against itself.
void TFormCestaOP::CalculaComposicao()
{
    if (!QueryCBI.Active() || QueryCBI.IsEmpty())
        return;
    const int cesta = Editcodpro->Text().trimmed().toInt();
    // A quantity that is no number (yet) leaves the composition as it is;
    // the line refuses it.
    kv::Decimal qtde;
    if (!EditQtde->Text().trimmed().isEmpty() && !kv::LeNumeroDigitado(EditQtde->Text().trimmed(), &qtde))
        return;
    // Edit and Post only change the cached calculated columns.
    for (QueryCBI.First(); !QueryCBI.Eof(); QueryCBI.Next()) {
        const int componente = QueryCBI.FieldByName(QStringLiteral("cbiitemprocod"))->AsInteger();
        kv::Decimal disp = kv::DisponivelEstoqueCesta(componente);
        for (const kv::ConsumoOPCesta &c : m_lancadas)
            if (c.componente == componente)
                disp += (c.cesta == cesta ? c.quantidade() : kv::Decimal(0)) - c.quantidade();
        QueryCBI.Edit();
        QueryCBI.FieldByName(QStringLiteral("qtdefin"))->SetAsDecimal(
            qtde * QueryCBI.FieldByName(QStringLiteral("cbiqtde"))->AsDecimal());
        QueryCBI.FieldByName(QStringLiteral("qtdedisp"))->SetAsDecimal(disp);
        QueryCBI.Post();
    }
    QueryCBI.First();
}

// Validates before writing: a product, then a number, then a positive value, then the stock check
// against m_lancadas. An empty quantity is set to "0" and selected, so it fails the "maior que
// zero" test with the value ready to be typed over. Writing only happens while editing.
void TFormCestaOP::AdicionaLinha()
{
    const int cesta = Editcodpro->Text().trimmed().toInt();
    if (cesta <= 0 || EditProDes->Text().isEmpty()) {
        Mensagem(QStringLiteral("Informe o produto."), 4);
        Editcodpro->SetFocus();
        return;
    }
    if (EditQtde->Text().trimmed().isEmpty()) {
        EditQtde->SetText(QStringLiteral("0"));
        EditQtde->SelectAll();
    }
    kv::Decimal qtde;
    if (!kv::LeNumeroDigitado(EditQtde->Text().trimmed(), &qtde)) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("Quantidade")), 4);
        EditQtde->SetFocus();
        return;
    }
    if (qtde <= kv::Decimal(0)) {
        Mensagem(QStringLiteral("A quantidade deve ser maior que zero!"), 8);
        EditQtde->SetFocus();
        return;
    }
    const QString recusa = kv::RecusaEstoqueLinhaCesta(cesta, qtde, m_lancadas);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        EditQtde->SetFocus();
        return;
    }
    if (!Editando())
        return;
    // A basket already in the lines has its quantity replaced, not summed: basket 5 at 10 typed
    // again with 4 becomes 4.
    if (QueryOPI.Locate(QStringLiteral("opiprocod"), cesta)) {
        QueryOPI.Edit();
    } else {
        QueryOPI.Append();
        QueryOPI.FieldByName(QStringLiteral("opiopcod"))->SetAsInteger(m_opcod);
        QueryOPI.FieldByName(QStringLiteral("opiprocod"))->SetAsInteger(cesta);
        QueryOPI.FieldByName(QStringLiteral("prodes"))->SetAsString(EditProDes->Text());
    }
    QueryOPI.FieldByName(QStringLiteral("opiqtde"))->SetAsDecimal(qtde);
    QueryOPI.Post();
    // QueryCBI is still open from TrataCodigo here. Each component entry replaces the one for the
    // same basket and component, or is appended, so m_lancadas holds at most one entry per pair.
    for (QueryCBI.First(); QueryCBI.Active() && !QueryCBI.Eof(); QueryCBI.Next()) {
        const kv::ConsumoOPCesta entrada{cesta, qtde, QueryCBI.FieldByName(QStringLiteral("cbiitemprocod"))->AsInteger(),
                                         QueryCBI.FieldByName(QStringLiteral("cbiqtde"))->AsDecimal()};
        bool trocou = false;
        for (kv::ConsumoOPCesta &c : m_lancadas)
            if (c.cesta == cesta && c.componente == entrada.componente) {
                c = entrada;
                trocou = true;
            }
        if (!trocou)
            m_lancadas << entrada;
    }
    // The panel may be absent, so the count is written only when it exists.
    if (TStatusPanel *p = StatusBar1->Panels(2))
        p->SetText(QStringLiteral("Qtde de Ítens: ") + QString::number(QueryOPI.RecordCount()));
    // Clearing closes QueryCBI, so the next line needs another basket code.
    limpaProduto();
    Editcodpro->SetFocus();
}

// Code 0 for a new order, m_opcod on alteration, and the lines read at alteration are sent only in
// that state. An order without lines is refused before any write.
void TFormCestaOP::tbGravarClick(TObject *)
{
    kv::OrdemProducaoCesta op;
    op.cod = m_estado == 2 ? m_opcod : 0;
    op.obs = MemoObs->Text();
    op.linhas = linhasNaTela();
    if (m_estado == 2)
        op.lidas = m_linhasLidas;
    if (op.linhas.isEmpty()) {
        Mensagem(kv::OPSemItens(), 8);
        return;
    }
    try {
        kv::GravaOrdemProducaoCesta(op);
    } catch (const kv::BaseException &e) {
        // Nothing was written: the lines stay as typed, to be saved again.
        Mensagem(QStringLiteral("Problema na gravação!\r\n") + e.message(), 4);
        return;
    }
    // The cache must be dropped before reloading, or the cached lines would stay pending in
    // QueryOPI.
    QueryOPI.CancelUpdates();
    Carrega(op.cod);
}

// Only an open order can be deleted; for any other status the message depends on whether it is
// produced. After confirmation, an exception or a non-empty refusal text stops with a message. On
// success the same code is reloaded, showing the order as it is stored after the deletion.
void TFormCestaOP::tbExcluirClick(TObject *)
{
    if (m_opcod <= 0)
        return;
    const QString sta = kv::StatusOrdemProducao(m_opcod, CodigoEmpresa);
    if (sta != QLatin1String(kv::StatusOPAberta)) {
        Mensagem(sta == QLatin1String(kv::StatusOPProduzida) ? kv::OPExcluiProduzida() : kv::OPExcluiExcluida(), 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"), 16) != 6)
        return;
    QString recusa;
    try {
        recusa = kv::ExcluiOrdemProducaoCesta(m_opcod);
    } catch (const kv::BaseException &e) {
        Mensagem(QStringLiteral("Problema na exclusão!\r\n") + e.message(), 4);
        return;
    }
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    Carrega(m_opcod);
    Mensagem(QStringLiteral("Ordem de produção excluída com sucesso!"), 4);
}

// Lists only the company's open ('AA') orders that join a row in cbprop, matching the code as text
// with like :0, newest first; the choice lands in DsOP and QueryOP's AfterScroll loads it.
void TFormCestaOP::tbBuscarClick(TObject *)
{
    PesquisaFiltro(QStringLiteral("select opcod,opempparcod,cbpropcod as Proposta,pardes as usuario,opcadhorario as "
                                  "DtLanc,opsta as status from op      join par on opcadusuparcod = parcod      join "
                                  "cbprop on cbpropcod = opcbpropcod where cast(opcod as varchar(254)) like :0       "
                                  "and opempparcod = ")
                       + QString::number(CodigoEmpresa)
                       + QStringLiteral("      and opsta       = 'AA' order by opcod desc"),
                   &DsOP, QStringLiteral("status"), {QStringLiteral("AA")}, {TColor(255)}, nullptr, true, false);
}

// Printing needs a saved, loaded order: it is refused while editing or with no order, and
// otherwise opens the separation or production report with P_OPCOD set to the current order.
void TFormCestaOP::Imprime(bool separacao)
{
    if (Editando()) {
        Mensagem(separacao ? QStringLiteral("É necessário gravar os dados antes de imprimir o mapa de separação.")
                           : QStringLiteral("É necessário gravar os dados antes de imprimir o mapa de produção."),
                 8);
        return;
    }
    if (m_opcod <= 0) {
        Mensagem(separacao ? QStringLiteral("Busque uma ordem produção.") : QStringLiteral("Busque uma ordem de produção."),
                 8);
        return;
    }
    ExecutaJasperReader(separacao ? QStringLiteral("wc_cb_mapa_separacao") : QStringLiteral("wc_cb_mapa_producao"),
                        QStringLiteral("P_OPCOD=") + QString::number(m_opcod));
}

// Builds the Relação tab: filters default to the server's date, the code and proposal fields take
// digits only, and the three read-only queries are chained through AfterScroll.
void TFormCestaOP::criaRelacao()
{
    auto *filtros = new TGroupBox(TabRelacao, QStringLiteral("Filtros"));
    filtros->SetAlign(alTop);
    filtros->SetHeight(96);
    kv::RotuloEm(filtros, "Data de Lanc.", 8, 16);
    DTPInicio = kv::DataEm(filtros, "DTPInicio", 8, 34);
    DTPFim = kv::DataEm(filtros, "DTPFim", 124, 34);
    const QDate hoje = DataHoraServidor().date();
    DTPInicio->SetDate(hoje);
    DTPFim->SetDate(hoje);
    cbQualquerData = kv::CaixaEm(filtros, "cbQualquerData", "Qualquer Data", 8, 62, 120);
    kv::RotuloEm(filtros, "Status", 250, 16);
    cbStatus = kv::ComboLista(filtros, "cbStatus",
                              {QStringLiteral("Todos"), QStringLiteral("AA"), QStringLiteral("PD"), QStringLiteral("EX")},
                              250, 34, 80);
    kv::RotuloEm(filtros, "Código", 340, 16);
    EditCodOP = new TEdit(filtros);
    EditCodOP->SetName(QStringLiteral("EditCodOP"));
    EditCodOP->SetBounds(340, 34, 80, 21);
    kv::RotuloEm(filtros, "Proposta", 430, 16);
    EditPropOP = new TEdit(filtros);
    EditPropOP->SetName(QStringLiteral("EditPropOP"));
    EditPropOP->SetBounds(430, 34, 80, 21);
    for (TEdit *e : {EditCodOP, EditPropOP})
        e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    rgOrdem = kv::EscolhaEm(filtros, "rgOrdem", "Ordem",
                            {QStringLiteral("Dt.Lanc"), QStringLiteral("Cód."), QStringLiteral("Proposta."),
                             QStringLiteral("Sta")},
                            0, 520, 8, 300, 4);
    cbCrescente = kv::CaixaEm(filtros, "cbCrescente", "Crescente", 520, 62, 100);
    bbSelecionar = new TButton(filtros, QStringLiteral("&Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(840, 30, 100, 28);
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };

    // The order list starts with no SQL; bbSelecionarClick supplies it along with its values.
    kv::PreparaConsultaLeitura(QueryOPAux, DsOPAux, "QueryOPAux", QString());
    kv::PreparaConsultaLeitura(QueryOPIAux, DsOPIAux, "QueryOPIAux", kv::SQLRelacaoLinhasOPCesta());
    kv::PreparaConsultaLeitura(QueryOPIMPAux, DsOPIMPAux, "QueryOPIMPAux", kv::SQLRelacaoItensOPCesta());
    auto *ordens = new TGroupBox(TabRelacao, QStringLiteral("Ordens de Produção"));
    ordens->SetAlign(alTop);
    ordens->SetHeight(250);
    DBGridOPAux = kv::GradeEm(ordens, "DBGridOPAux", &DsOPAux, 8, 18, 940, 220,
                              {{"opcod", "Código"},
                               {"opcadhorario", "Dt Lanc."},
                               {"opsta", "Sta"},
                               {"opcbpropcod", "Proposta"},
                               {"opcadusuparcod", "Funcionário"},
                               {"pardes", "Nome"}});
    auto *cestas = new TGroupBox(TabRelacao, QStringLiteral("Cesta Básica"));
    cestas->SetAlign(alClient);
    DBGridOPIAux = kv::GradeEm(cestas, "DBGridOPIAux", &DsOPIAux, 8, 18, 470, 180,
                               {{"opiprocod", "Código"},
                                {"prodes", "Descrição"},
                                {"opiqtde", "Qtde"},
                                {"opiqtdeate", "Qtde Ate"},
                                {"valor", "Valor"}});
    DBGridOPIMPAux = kv::GradeEm(cestas, "DBGridOPIMPAux", &DsOPIMPAux, 490, 18, 460, 180,
                                 {{"opimpprocod", "Código"},
                                  {"prodes", "Descrição"},
                                  {"opimpqtde", "Qtde"},
                                  {"opimpvlven", "Vl. Venda"}});
    kv::RotuloEm(cestas, "Ítens da Cesta", 490, 4);
    // Scrolling the list shows the order's lines, and the line its raw
    // materials; the editing tab is left alone.
    QueryOPAux.AfterScroll = [this](TDataSet *d) {
        // An empty list opens the lines with order 0.
        const int opcod = d->IsEmpty() ? 0 : d->FieldByName(QStringLiteral("opcod"))->AsInteger();
        kv::AbreComValores(QueryOPIAux, kv::SQLRelacaoLinhasOPCesta(), {opcod});
        if (TField *valor = QueryOPIAux.FindField(QStringLiteral("valor")))
            valor->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // An order without lines does not scroll them: its raw materials
        // are emptied here.
        if (QueryOPIAux.IsEmpty())
            QueryOPIAux.AfterScroll(&QueryOPIAux);
    };
    // Opens the raw materials of the current line by order and basket, using zeros when there are
    // no lines.
    QueryOPIAux.AfterScroll = [this](TDataSet *d) {
        const bool vazio = d->IsEmpty();
        kv::AbreComValores(QueryOPIMPAux, kv::SQLRelacaoItensOPCesta(),
                           {vazio ? 0 : d->FieldByName(QStringLiteral("opiopcod"))->AsInteger(),
                            vazio ? 0 : d->FieldByName(QStringLiteral("opiprocod"))->AsInteger()});
    };
}

// Collects the filters. SQLRelacaoOPCesta builds the SQL and its bound values, and may throw; the
// exception becomes a message and the current list is kept.
void TFormCestaOP::bbSelecionarClick(TObject *)
{
    kv::FiltroRelacaoOPCesta f;
    f.qualquerData = cbQualquerData->Checked();
    f.de = DTPInicio->Date();
    f.ate = DTPFim->Date();
    f.status = cbStatus->Text();
    f.codigo = EditCodOP->Text();
    f.proposta = EditPropOP->Text();
    f.ordem = rgOrdem->ItemIndex();
    f.crescente = cbCrescente->Checked();
    QVariantList valores;
    QString sql;
    try {
        sql = kv::SQLRelacaoOPCesta(f, &valores);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return;
    }
    kv::AbreComValores(QueryOPAux, sql, valores);
}
