// The filter screens (stock, finance, sales analyses, customers without
// sales, register listings, production and purchasing, fiscal and access,
// sales lists): what each screen sends (report or print-manager operation,
// and its parameters) with every filter empty and with every filter set,
// compared with golden files; the cases the screens single out; their
// checks; their lookups run against the schema, the department levels with
// upper codes that hold SQL text; the representative fixed on himself.
#include "registers/TCriadorLookUpDepartamentalizacao.h"
#include "reports/RegistroRelatorios.h"
#include "reports/TFormRelAnaliseVendas.h"
#include "reports/TFormRelCadastros.h"
#include "reports/TFormRelClienteSemVenda.h"
#include "reports/TFormRelEstoque.h"
#include "reports/TFormRelFinancas.h"
#include "reports/TFormRelFiscal.h"
#include "reports/TFormRelProducao.h"
#include "reports/TFormRelVendas.h"
#include "reports/TRelatorioWebBrowser.h"
#include "reports/tests/ApoioRelatorios.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/WebBrowser.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>
#include <QMap>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// One entry per filter screen. Beyond the finance table it adds the run buttons, the message that
// refuses an all-empty run, and a hook that pins values the screen derives from the current day.
struct TelaRelatorio {
    const char *classe;
    const char *arquivo; // golden files' stem
    std::function<TFormRelFiltro *()> global;
    std::function<void()> libera;
    QStringList multi;                // the lookups that allow several codes
    QStringList botoes{"bbImprimir"}; // the run buttons, in the golden file's order
    QString recusaVazia;              // the check's message when every filter is empty
    // Sets what would make a golden file depend on the day it runs.
    std::function<void(TFormRelFiltro *)> fixa;
};

// Aggregate initialisation leaves botoes as just bbImprimir, recusaVazia empty and fixa empty.
// Screens that differ are adjusted after the list is built.
template <class T> TelaRelatorio tela(const char *classe, const char *arquivo, T *&global, QStringList multi = {})
{
    return {classe, arquivo, [&global]() -> TFormRelFiltro * { return global; }, [&global] { delete global; }, multi};
}

const std::vector<TelaRelatorio> &telas()
{
    // Built by a lambda called once, so entries can be adjusted after the list. v[0] is
    // TFormRelPosicaoEstoque, v[6] TFormRelCadastroProduto and v[18] TFormRelEvolPrVenda, so
    // inserting an entry above them shifts these indexes.
    static const std::vector<TelaRelatorio> t = [] {
        std::vector<TelaRelatorio> v{
            tela("TFormRelPosicaoEstoque", "posicaoestoque", FormRelPosicaoEstoque),
            tela("TFormRelValorEstoque", "valorestoque", FormRelValorEstoque),
            tela("TFormRelSaldoProdArmaz", "saldoprodarmaz", FormRelSaldoProdArmaz),
            tela("TFormRelControleArmaz", "controlearmaz", FormRelControleArmaz),
            tela("TFormRelGiroEstoque", "giroestoque", FormRelGiroEstoque, {"Emp"}),
            tela("TFormRelMovProduto", "movproduto", FormRelMovProduto),
            tela("TFormRelCadastroProduto", "cadastroproduto", FormRelCadastroProduto),
            tela("TFormRelCPagResumo", "cpagresumo", FormRelCPagResumo, {"Forn"}),
            tela("TFormRelCPagCentroCusto", "cpagcentrocusto", FormRelCPagCentroCusto, {"Emp", "CXB", "Conta"}),
            tela("TFormRelCPagGrupoConta", "cpaggrupoconta", FormRelCPagGrupoConta, {"Emp", "CXB", "Conta"}),
            tela("TFormRelDemonstrativoConta", "demonstrativoconta", FormRelDemonstrativoConta),
            tela("TFormRelDemFluxoCaixa", "demfluxocaixa", FormRelDemFluxoCaixa),
            tela("TFormRelHistTitulos", "histtitulos", FormRelHistTitulos),
            tela("TFormRelFatXFinanceiro", "fatxfinanceiro", FormRelFatXFinanceiro, {"OpnfCod", "TipoOpnfCod", "Emp"}),
            tela("TFormRelFrete", "frete", FormRelFrete, {"Emp"}),
            tela("TFormRelListaVendaEndereco", "listavendaendereco", FormRelListaVendaEndereco),
            tela("TFormRelMapaVenda", "mapavenda", FormRelMapaVenda, {"Emp", "Depp"}),
            tela("TFormRelMapaVendaFilial", "mapavendafilial", FormRelMapaVendaFilial, {"Emp", "Depp"}),
            tela("TFormRelEvolPrVenda", "evolprvenda", FormRelEvolPrVenda),
            tela("TFormRelProdutoSemVenda", "produtosemvenda", FormRelProdutoSemVenda),
            tela("TFormRelCorteProduto", "corteproduto", FormRelCorteProduto),
            tela("TFormRelDesc", "desc", FormRelDesc),
            tela("TFormRelEntrFut", "entrfut", FormRelEntrFut),
            tela("TFormRelClienteSemVenda", "clientesemvenda", FormRelClienteSemVenda,
                 {"Sup", "CR", "AV", "GrupoCli", "Loc", "Rca", "Emp", "Forn"}),
            tela("TFormRelListaCliente", "listacliente", FormRelListaCliente),
            tela("TFormRelListaClienteComodato", "listaclientecomodato", FormRelListaClienteComodato),
            tela("TFormRelListaForn", "listaforn", FormRelListaForn),
            tela("TFormRelRCA", "rca", FormRelRCA, {"Sup", "Rca", "CR"}),
            tela("TRelComissaoLiquidez", "comissaoliquidez", RelComissaoLiquidez),
            tela("TFormRelSugestaoCompra", "sugestaocompra", FormRelSugestaoCompra, {"Emp"}),
            tela("TFormRelCompAcum", "compacum", FormRelCompAcum),
            tela("TFormRelRelacaoPerdas", "relacaoperdas", FormRelRelacaoPerdas, {"Emp"}),
            tela("TFormRelConsumoMateriaPrima", "consumomateriaprima", FormRelConsumoMateriaPrima, {"Emp"}),
            tela("TFormRelEntradaProducao", "entradaproducao", FormRelEntradaProducao, {"Emp"}),
            tela("TFormRelProConvert", "proconvert", FormRelProConvert),
            tela("TFormRelEntrSaiProduto", "entrsaiproduto", FormRelEntrSaiProduto),
            tela("TFormRelApuracaoICMSAnalitico", "apuracaoicmsanalitico", FormRelApuracaoICMSAnalitico),
            tela("TFormRelApuracaoIPI", "apuracaoipi", FormRelApuracaoIPI),
            tela("TFormRelAnualLavra", "anuallavra", FormRelAnualLavra, {"Emp"}),
            tela("TFormRelControleAcesso", "controleacesso", FormRelControleAcesso),
            tela("TFormRelRelacaoVenda", "relacaovenda", FormRelRelacaoVenda, {"Emp"}),
            tela("TFormRelVenAcum", "venacum", FormRelVenAcum, {"RCA"}),
            tela("TFormRelNFServ", "nfserv", FormRelNFServ),
            tela("TFormRelDebCred", "debcred", FormRelDebCred),
        };
        // The four buttons are clicked in this order, and their runs follow one another in the
        // recorded lines in the same order.
        v[0].botoes = QStringList{"bbImprimir", "bbImprimirLote", "bbImprimirCont", "bbImpBroker"};
        v[6].recusaVazia = QStringLiteral("Busque um livro");
        v[18].recusaVazia = QStringLiteral("É necessário informar o produto para emissão do relatório.");
        // These two are matched by name rather than by index, so they do not move when entries are
        // reordered.
        for (TelaRelatorio &t : v) {
            if (qstrcmp(t.classe, "TRelComissaoLiquidez") == 0)
                t.botoes = QStringList{"bbImprimir", "bbImprimirDoc"};
            // The year the purchase suggestion opens with is the server's.
            if (qstrcmp(t.classe, "TFormRelSugestaoCompra") == 0)
                t.fixa = [](TFormRelFiltro *f) { f->Controle<QSpinBox>("dtAno")->setValue(2025); };
        }
        return v;
    }();
    return t;
}

const TelaRelatorio &telaDe(const char *classe)
{
    for (const TelaRelatorio &t : telas())
        if (qstrcmp(t.classe, classe) == 0)
            return t;
    throw std::runtime_error(classe);
}

struct RelFiltrosTelas : ::testing::Test, kv::test::BancoDeTela {
    // Each run as lines: the report, the format and the parameters; or the
    // print manager's operation and the pieces of its string.
    QStringList execucoes;
    // Called inside the print-manager hook after the call was recorded, so a test can make the
    // print manager throw once the operation is already logged.
    std::function<void()> falhaGerenciador;

    RelFiltrosTelas()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        tdb.exec("insert into par (parcod, pardes, parsit) values (101, 'ANA VENDEDORA', 'A'), "
                 "(102, 'BRUNO VENDEDOR', 'A')");
        // The user is not a representative, except where a test makes him one.
        tdb.exec("insert into rca (rcaparcod) values (102)");
        tdb.exec("insert into cliend (cliendcod, cliendinstituicao, cliendinvestidor) values "
                 "(1, 'ESCOLA SAO JOSE', 'JOAO DA SILVA'), (2, null, 'MARIA  SOUZA')");
        // Department chain: department 1 holds sections 11 and 12, department 2 holds 21; category
        // 111 hangs on 11 and 211 on 21; subcategory 1111 hangs on 111.
        tdb.exec("insert into depp (deppcod, deppdes) values (1, 'BEBIDAS'), (2, 'LIMPEZA')");
        tdb.exec("insert into secp (secpcod, secpdes, secpdeppcod) values (11, 'REFRIGERANTES', 1), "
                 "(12, 'SUCOS', 1), (21, 'DETERGENTES', 2)");
        tdb.exec("insert into cat (catcod, catdes, catsecpcod) values (111, 'COLA', 11), (211, 'LIQUIDO', 21)");
        tdb.exec("insert into scat (scatcod, scatdes, scatcatcod) values (1111, 'COLA 2L', 111)");
        // Each report run is recorded as report, format, the parameter string split on spaces, and
        // then "--". The fourth argument is not recorded.
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &f, const QString &) {
            execucoes << r << f << p.trimmed().split(u' ') << QStringLiteral("--");
        };
        // The operation is prefixed with "GERENCIADOR" and its string is split on '&'. A string
        // that ends with '&' therefore leaves an empty last piece before "--".
        kv::MostraGerenciadorImpressao = [this](const QString &op, const QString &p) {
            execucoes << QStringLiteral("GERENCIADOR ") + op << p.split(u'&') << QStringLiteral("--");
            if (falhaGerenciador)
                falhaGerenciador();
        };
        kv::RegistraTelasRelatorios();
    }
    // Besides the table's screens, the two windows opened by class name alone are freed, and the
    // server name the web tests set is cleared.
    ~RelFiltrosTelas() override
    {
        for (const TelaRelatorio &t : telas())
            t.libera();
        delete FormRelCliSemVen;
        delete FormLFApPISCOFINS;
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
        kv::MostraGerenciadorImpressao = nullptr;
        NomeServidorBanco().clear();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // Freeing first makes MostraTela build a new screen with its defaults instead of bringing the
    // open one forward.
    static TFormRelFiltro *abre(const TelaRelatorio &t)
    {
        t.libera();
        kv::MostraTela(QString::fromLatin1(t.classe));
        return t.global();
    }
    // Clicks every run button of the screen; the messages shown, if any,
    // are answered and returned.
    QStringList executa(TFormRelFiltro *f, const QStringList &botoes = {"bbImprimir"})
    {
        // Cleared first, so only the runs of these clicks are seen. Four OK answers are queued
        // before any click.
        execucoes.clear();
        kv::ModalScript script;
        for (int i = 0; i < 4; ++i)
            script.press(QStringLiteral("&OK"));
        for (const QString &botao : botoes)
            f->Controle<TBitBtn>(botao)->click();
        return kv::test::textos(script);
    }
    // The parameters of the single run, by name ("<relatorio>" the report
    // or operation).
    QMap<QString, QString> enviados(TFormRelFiltro *f)
    {
        executa(f);
        QMap<QString, QString> r;
        // An empty map means nothing ran, which confere turns into a failure.
        if (execucoes.isEmpty())
            return r;
        r.insert(QStringLiteral("<relatorio>"), execucoes.first());
        for (const QString &linha : execucoes.mid(1))
            if (linha.contains(u'='))
                r.insert(linha.section(u'=', 0, 0), linha.section(u'=', 1));
        return r;
    }
    template <class T> static T *c(TFormRelFiltro *f, const char *nome)
    {
        return f->Controle<T>(QString::fromLatin1(nome));
    }
    // An unknown item text gives index -1. The ASSERT ends only this helper, but the failure is
    // recorded against the case.
    static void combo(TFormRelFiltro *f, const char *nome, const char *item)
    {
        auto *cb = c<TComboBox>(f, nome);
        cb->SetItemIndex(cb->Items().indexOf(QString::fromUtf8(item)));
        ASSERT_GE(cb->ItemIndex(), 0) << item;
    }
    static void texto(TFormRelFiltro *f, const char *nome, const char *valor)
    {
        c<TEdit>(f, nome)->SetText(QString::fromUtf8(valor));
    }
    static void marca(TFormRelFiltro *f, const char *nome, bool v) { c<TCheckBox>(f, nome)->SetChecked(v); }

    // A screen opened anew, its filters set, and what its run sent.
    struct Caso {
        const char *nome;
        const char *classe;
        std::function<void(TFormRelFiltro *)> filtros;
        QMap<QString, QString> esperado; // "<ausente>": not sent
    };
    // A template over the array size, so the cases stay a plain array. Each case gets a newly
    // opened screen, so the cases' filters never mix.
    template <std::size_t N> void confere(const Caso (&casos)[N])
    {
        for (const Caso &caso : casos) {
            SCOPED_TRACE(caso.nome);
            TFormRelFiltro *f = abre(telaDe(caso.classe));
            caso.filtros(f);
            const QMap<QString, QString> r = enviados(f);
            ASSERT_FALSE(r.isEmpty());
            for (auto it = caso.esperado.cbegin(); it != caso.esperado.cend(); ++it)
                EXPECT_EQ(r.value(it.key(), "<ausente>"), it.value()) << it.key().toStdString();
        }
    }
};

TEST_F(RelFiltrosTelas, EachScreenSendsItsGoldenParametersEmptyAndFilled)
{
    const QString hoje = DataHoraServidor().date().toString("yyyy-MM-dd");
    for (const TelaRelatorio &t : telas()) {
        SCOPED_TRACE(t.classe);
        TFormRelFiltro *f = abre(t);
        ASSERT_NE(f, nullptr);
        // The pin is applied on both openings, since the filled run builds a new screen with the
        // current year again.
        if (t.fixa)
            t.fixa(f);
        const QStringList mensagens = executa(f, t.botoes);
        // A screen that refuses an empty run must show exactly its message and start nothing. Any
        // other screen must run without showing a message.
        if (!t.recusaVazia.isEmpty()) {
            EXPECT_EQ(mensagens, QStringList{t.recusaVazia});
            EXPECT_TRUE(execucoes.isEmpty()) << execucoes.join(u' ').toStdString();
        } else {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(u' ').toStdString();
            EXPECT_EQ(execucoes, kv::test::GoldenRelFiltros(QString::fromLatin1(t.arquivo) + "-vazio", hoje,
                                                            execucoes));
        }

        f = abre(t);
        if (t.fixa)
            t.fixa(f);
        kv::test::PreencheFiltros(f, t.multi);
        EXPECT_TRUE(executa(f, t.botoes).isEmpty());
        EXPECT_EQ(execucoes,
                  kv::test::GoldenRelFiltros(QString::fromLatin1(t.arquivo) + "-preenchido", hoje, execucoes));
        // The screen stays open for another run.
        EXPECT_EQ(t.global(), f);
    }
}

TEST_F(RelFiltrosTelas, TheCasesTheScreensSingleOut)
{
    const Caso casos[] = {
        {"posição de estoque: fornecedor 12 nas duas posições",
         "TFormRelPosicaoEstoque",
         [&](TFormRelFiltro *f) { texto(f, "EditForn", "12"); },
         {{"<relatorio>", "GERENCIADOR POSICAO_ESTOQUE"}, {"P_FORN", "12"}}},
        {"faturado x financeiro: um tipo de operação",
         "TFormRelFatXFinanceiro",
         [&](TFormRelFiltro *f) { texto(f, "EditTipoOpnfCod", "VE"); },
         {{"P_TOPNFA", "N"}, {"P_TOPNF", "'0','VE'"}}},
        {"faturado x financeiro: vários tipos",
         "TFormRelFatXFinanceiro",
         [&](TFormRelFiltro *f) {
             // With several types, the list goes quoted: VE,BO becomes 'VE','BO'. A single typed
             // type goes after a leading '0', as in the case above.
             texto(f, "EditTipoOpnfCod", "VÁRIOS");
             texto(f, "EditTipoOpnfCodDes", "VE,BO");
         },
         {{"P_TOPNFA", "N"}, {"P_TOPNF", "'VE','BO'"}}},
        {"contas a pagar por centro de custo: valor e observação entre %",
         "TFormRelCPagCentroCusto",
         [&](TFormRelFiltro *f) {
             // "150,00" keeps its comma here, since nothing rewrites it, and is only wrapped in %.
             // cbClassifOrdem is a checkbox on this screen and turns P_CLASSIFORDEM to A.
             texto(f, "EditValor", "150,00");
             texto(f, "EditObs", "JUROS");
             marca(f, "cbClassifOrdem", true);
         },
         {{"P_VL", "%150,00%"}, {"P_OBS", "%JUROS%"}, {"P_CLASSIFORDEM", "A"}}},
        {"resumo a pagar: tipo de data e apresentação",
         "TFormRelCPagResumo",
         [](TFormRelFiltro *) {},
         {{"P_TPDT", "0"}, {"P_APR", "1"}}},
        {"lista de vendas: venda e troca, investidor Todos",
         "TFormRelListaVendaEndereco",
         [&](TFormRelFiltro *f) {
             // With bonus and return unchecked, only 'VE','TR' remain. The analytic view picks
             // kv_lista_venda_endereco_analitico.
             marca(f, "chkBonif", false);
             marca(f, "chkDevol", false);
             combo(f, "cbInvestidor", "Todos");
             combo(f, "cbVisao", "Analítico");
         },
         {{"<relatorio>", "kv_lista_venda_endereco_analitico"},
          {"P_OPNF", "'VE','TR'"},
          {"P_INVESTIDOR", "Todos"},
          {"P_INSTITUICAO", "0"}}},
        {"mapa de vendas: frota terceirizada, faturadas",
         "TFormRelMapaVenda",
         [&](TFormRelFiltro *f) {
             // Terceirizada goes as T and Faturadas as 1.
             combo(f, "cbTipoFrota", "Terceirizada");
             combo(f, "cbSituacao", "Faturadas");
         },
         {{"P_TIPOFROTA", "T"}, {"P_STA", "1"}}},
        {"mapa por filial: frota digitada fora da lista não vai",
         "TFormRelMapaVendaFilial",
         [&](TFormRelFiltro *f) { c<TComboBox>(f, "cbTipoFrota")->SetText("PROPRIA"); },
         {{"<relatorio>", "kv_mapa_venda_filial"}, {"P_TIPOFROTA", "<ausente>"}}},
        {"evolução de preço: ano 2024",
         "TFormRelEvolPrVenda",
         [&](TFormRelFiltro *f) {
             texto(f, "EditPro", "5");
             // P_ANO is the year of Dti: 15 July 2024 sends 2024.
             c<TDateTimePicker>(f, "Dti")->SetDate(QDate(2024, 7, 15));
         },
         {{"P_ANO", "2024"}, {"P_PRO", "5"}, {"P_APR", "2"}}},
        {"corte de produto: supervisor e vendedor",
         "TFormRelCorteProduto",
         [&](TFormRelFiltro *f) {
             texto(f, "EditSup", "7");
             texto(f, "EditRCA", "102");
         },
         {{"P_SUP", "7"}, {"P_RCA", "102"}}},
        {"desconto: lançamento e filial",
         "TFormRelDesc",
         [&](TFormRelFiltro *f) {
             // Dt.Lançamento goes as 2 and the Filial ordering as 4, through the print manager's
             // discount operation.
             combo(f, "cbTipoDt", "Dt.Lançamento");
             combo(f, "cbOrdem", "Filial");
         },
         {{"<relatorio>", "GERENCIADOR RELATORIO_DESCONTO"}, {"P_TDT", "2"}, {"P_CLASSIF", "4"}}},
        {"cadastro de produto: livro e referência",
         "TFormRelCadastroProduto",
         [&](TFormRelFiltro *f) {
             texto(f, "EditLivro", "3");
             // Reference item 1 sends P_CODREF R, and P_CLI goes empty rather than 0.
             c<TRadioGroup>(f, "rgCodRefPro")->SetItemIndex(1);
         },
         {{"P_LP", "3"}, {"P_CODREF", "R"}, {"P_CLI", ""}}},
        {"clientes sem venda: marca, dias e ordem por código",
         "TFormRelClienteSemVenda",
         [&](TFormRelFiltro *f) {
             texto(f, "EditMarca", "9");
             // " 45 " is trimmed to 45, Cód.Cliente orders as 3, and the empty supervisor goes as
             // 0. In the next case the untouched days field goes as 1 and Decrescente as 2.
             texto(f, "EditDias", " 45 ");
             combo(f, "cbOrdem", "Cód.Cliente");
         },
         {{"P_SUP", "0"}, {"P_MARCA", "9"}, {"P_DIAS", "45"}, {"P_ORDEM", "3"}}},
        {"clientes sem venda: decrescente",
         "TFormRelClienteSemVenda",
         [&](TFormRelFiltro *f) { combo(f, "cbOrdem", "Decrescente"); },
         {{"P_ORDEM", "2"}, {"P_DIAS", "1"}}},
    };
    confere(casos);
    // The stock position writes the supplier at the start and after the
    // application, both times the same.
    TFormRelFiltro *f = abre(telaDe("TFormRelPosicaoEstoque"));
    texto(f, "EditForn", "12");
    executa(f);
    // Both copies of the supplier are sent with the same value.
    EXPECT_EQ(execucoes.filter(QRegularExpression("^P_FORN=")), (QStringList{"P_FORN=12", "P_FORN=12"}));
    // Searching from index 2 finds the second copy, which must sit right after P_APP=0.
    EXPECT_EQ(execucoes.indexOf("P_FORN=12", 2), execucoes.indexOf("P_APP=0") + 1);
}

TEST_F(RelFiltrosTelas, ChecksRefuseWithTheirMessageAndStartNothing)
{
    // The price book read as a whole number: "0" is no book.
    TFormRelFiltro *f = abre(telaDe("TFormRelCadastroProduto"));
    // "00" reads as 0 and "x" does not read as a whole number. Each is refused like an empty book,
    // and nothing starts.
    for (const char *livro : {"0", "00", "x"}) {
        c<TEdit>(f, "EditLivro")->SetText(livro);
        EXPECT_EQ(executa(f), QStringList{"Busque um livro"}) << livro;
        EXPECT_TRUE(execucoes.isEmpty());
    }
    f = abre(telaDe("TFormRelEvolPrVenda"));
    // A negative product is refused with the same message as an empty one.
    c<TEdit>(f, "EditPro")->SetText("-3");
    EXPECT_EQ(executa(f), QStringList{"É necessário informar o produto para emissão do relatório."});
    EXPECT_TRUE(execucoes.isEmpty());

    // The guarded discount screen shows the print manager's failure as a
    // warning and runs again afterwards.
    f = abre(telaDe("TFormRelDesc"));
    // The exception is raised inside the print-manager hook, after the operation was recorded.
    falhaGerenciador = [] { throw Exception("Sem impressora padrão"); };
    kv::ModalScript script;
    script.press("&OK");
    f->bbImprimir->click();
    ASSERT_EQ(kv::test::textos(script), QStringList{"Sem impressora padrão"});
    EXPECT_EQ(script.last().flags, 4);
    falhaGerenciador = nullptr;
    // With the failure removed, the same open screen runs again and shows no message.
    EXPECT_TRUE(executa(f).isEmpty());
    EXPECT_EQ(execucoes.value(0), "GERENCIADOR RELATORIO_DESCONTO");
}

TEST_F(RelFiltrosTelas, EveryLookupRunsOnTheSchema)
{
    for (const TelaRelatorio &t : telas()) {
        SCOPED_TRACE(t.classe);
        TFormRelFiltro *f = abre(t);
        // Upper levels filled, so the restricted statements carry them.
        for (const char *nivel : {"EditDepp", "EditSecp", "EditCat"})
            if (auto *e = f->findChild<TEdit *>(QString::fromLatin1(nivel)))
                e->SetText("1");
        int lookups = 0;
        for (TEdit *edit : f->GroupBox1->findChildren<TEdit *>(Qt::FindDirectChildrenOnly)) {
            // The department levels come from the Departamentos helper when the screen has one.
            // They have no lookup of their own, and their statements come from the helper instead
            // of the screen.
            const bool daCadeia =
                f->Departamentos() && edit->objectName().contains(QRegularExpression("^Edit(Depp|Secp|Cat|Scat)$"));
            // Edits that are neither a lookup nor a department level are not counted.
            if (!f->LookupDe(edit->objectName().mid(4)) && !daCadeia)
                continue;
            ++lookups;
            const TCriadorLookup *lookup = f->LookupDe(edit->objectName().mid(4));
            // The code goes as the text typed, as the lookup sends it.
            const QVariant codigo =
                lookup && !lookup->SoDigitos ? QVariant(QStringLiteral("VE")) : QVariant(QStringLiteral("1"));
            for (auto [tipo, parametro] : {std::pair<quint8, QVariant>{1, codigo}, {2, QStringLiteral("%")}}) {
                QString sql;
                if (daCadeia)
                    f->Departamentos()->RetornaSQL(edit, tipo, sql);
                else
                    f->RetornaSQL(edit, tipo, sql);
                ASSERT_FALSE(sql.isEmpty()) << edit->objectName().toStdString();
                EXPECT_NO_THROW(AbreConsulta(sql, parametro)) << sql.toStdString();
            }
        }
        // Each screen must have at least one statement to run.
        EXPECT_GE(lookups, 1);
    }
}

// The codes a level's search lists for the text in the level above.
QStringList codigosDaBusca(const QString &sql)
{
    QStringList r;
    // Bound to "%" and read from the first column. The listing comes in description order:
    // sections give 21 (DETERGENTES), 11 (REFRIGERANTES), 12 (SUCOS).
    const std::unique_ptr<TQuery> q = AbreConsulta(sql, QStringLiteral("%"));
    for (; !q->Eof(); q->Next())
        r << q->Fields()[0]->AsString();
    return r;
}

// What the search of a screen's level lists.
QStringList buscaDoNivel(TFormRelFiltro *f, const char *nivel)
{
    QString sql;
    // Type 2 is the level's search listing.
    f->RetornaSQL(f->Controle<TEdit>(QString::fromLatin1(nivel)), 2, sql);
    return codigosDaBusca(sql);
}

TEST_F(RelFiltrosTelas, UpperLevelTextIsAValueNeverSQL)
{
    TFormRelFiltro *f = abre(telaDe("TFormRelClienteSemVenda"));
    auto busca = [f](const char *nivel) { return buscaDoNivel(f, nivel); };
    // An empty level above accepts every row; a code narrows to its rows.
    EXPECT_EQ(busca("EditSecp"), (QStringList{"21", "11", "12"}));
    c<TEdit>(f, "EditDepp")->SetText("1");
    // Department 1 narrows the sections to 11 and 12.
    EXPECT_EQ(busca("EditSecp"), (QStringList{"11", "12"}));
    c<TEdit>(f, "EditSecp")->SetText("21");
    // Section 21 narrows the categories to 211.
    EXPECT_EQ(busca("EditCat"), QStringList{"211"});
    // The statement as the level writes it, every blank kept.
    QString porCodigo;
    f->RetornaSQL(c<TEdit>(f, "EditSecp"), 1, porCodigo);
    // The code above goes into the statement quoted and compared as text against the code cast to
    // varchar. The blanks are part of the expected string, so any change to the statement's layout
    // must be mirrored here.
    EXPECT_EQ(porCodigo, "select secpdes from secp where secpcod=:0       and case when '1' <> '' "
                         "               then cast(secpdeppcod as varchar(20)) = '1'                else true "
                         "          end order by secpdes");
    // Text set directly on the edit (typing allows digits and commas only)
    // is compared as a value: no row has it, and nothing fails.
    for (const char *ataque : {"1' or '1'='1", "1'; drop table secp; --", "x' ) or true or ('"}) {
        // Each text contains quotes. The listing below it must come back empty, and its statement
        // by code must still open.
        c<TEdit>(f, "EditDepp")->SetText(ataque);
        EXPECT_EQ(busca("EditSecp"), QStringList{}) << ataque;
        QString sql;
        f->RetornaSQL(c<TEdit>(f, "EditSecp"), 1, sql);
        EXPECT_NO_THROW(AbreConsulta(sql, 11)) << ataque;
    }
    // The table still holds its three seeded rows after the texts ran.
    EXPECT_EQ(noBanco("select count(*) from secp"), "3");

    // The restricted levels write the upper code as the number read.
    f = abre(telaDe("TFormRelEntrFut"));
    // Text that is not a number is left out of the statement, so every section is listed again:
    // 21, 11, 12.
    c<TEdit>(f, "EditDepp")->SetText("1' or '1'='1");
    QString sql;
    f->RetornaSQL(c<TEdit>(f, "EditSecp"), 2, sql);
    EXPECT_EQ(codigosDaBusca(sql), (QStringList{"21", "11", "12"}));
    c<TEdit>(f, "EditDepp")->SetText("2");
    f->RetornaSQL(c<TEdit>(f, "EditSecp"), 2, sql);
    EXPECT_EQ(codigosDaBusca(sql), QStringList{"21"});
    // The category's statement joins up to the department and writes the department as the bare
    // number 2.
    f->RetornaSQL(c<TEdit>(f, "EditCat"), 1, sql);
    EXPECT_EQ(sql, "select catdes from cat      join secp on secpcod = catsecpcod      join depp on deppcod = "
                   "secpdeppcod where catcod = :0  and deppcod = 2");
    c<TEdit>(f, "EditDepp")->SetText("");
    c<TEdit>(f, "EditSecp")->SetText("11");
    // With the department empty, the section alone narrows the subcategories: 11 leads through
    // category 111 to 1111.
    f->RetornaSQL(c<TEdit>(f, "EditScat"), 2, sql);
    EXPECT_EQ(codigosDaBusca(sql), QStringList{"1111"});
}

TEST_F(RelFiltrosTelas, ChangingALevelClearsTheLevelsBelowIt)
{
    TFormRelFiltro *f = abre(telaDe("TFormRelClienteSemVenda"));
    c<TEdit>(f, "EditDepp")->SetText("1");
    c<TEdit>(f, "EditSecp")->SetText("11");
    c<TEdit>(f, "EditCat")->SetText("111");
    c<TEdit>(f, "EditSCat")->SetText("1111");
    c<TEdit>(f, "EditSCatDes")->SetText("COLA 2L");
    // Changing the department clears every level below it, including the lowest level's
    // description. This screen names that level EditSCat, where TFormRelCompAcum uses EditScat.
    c<TEdit>(f, "EditDepp")->SetText("2");
    for (const char *nivel : {"EditSecp", "EditCat", "EditSCat", "EditSCatDes"})
        EXPECT_EQ(c<TEdit>(f, nivel)->Text(), "") << nivel;
}

TEST_F(RelFiltrosTelas, ARepresentativeWithoutTheRightSeesOnlyHimselfOnBothScreens)
{
    // Not a representative: the filter stays free.
    TFormRelFiltro *f = abre(telaDe("TFormRelClienteSemVenda"));
    EXPECT_EQ(c<TEdit>(f, "EditRca")->Text(), "");
    EXPECT_TRUE(c<TBitBtn>(f, "bbRca")->isEnabled());

    // The user, 101, is now a representative and has no privilege, so the screen fixes the filter
    // on him.
    tdb.exec("insert into rca (rcaparcod) values (101)");
    f = abre(telaDe("TFormRelClienteSemVenda"));
    EXPECT_EQ(c<TEdit>(f, "EditRca")->Text(), "101");
    EXPECT_EQ(c<TEdit>(f, "EditRcaDes")->Text(), "ANA VENDEDORA");
    EXPECT_TRUE(c<TEdit>(f, "EditRca")->ReadOnly());
    EXPECT_FALSE(c<TBitBtn>(f, "bbRca")->isEnabled());
    // The fixed code is the one sent, not 0.
    EXPECT_EQ(enviados(f).value("P_RCA"), "101");

    // The web screen builds its address from this server name.
    NomeServidorBanco() = QStringLiteral("127.0.0.1:9");
    kv::MostraTela(QStringLiteral("TFormRelCliSemVen"));
    TFormRelCliSemVen *web = FormRelCliSemVen;
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->findChild<TEdit *>("EditRca")->Text(), "101");
    EXPECT_TRUE(web->findChild<TEdit *>("EditRca")->ReadOnly());
    EXPECT_FALSE(web->findChild<TBitBtn *>("bbRca")->isEnabled());
    web->tbGerar->click();
    // The address carries the fixed representative among its parameters, between '&' separators.
    EXPECT_TRUE(web->EditEndereco->Text().contains("&P_RCA=101&")) << web->EditEndereco->Text().toStdString();

    // With the right he may choose any representative.
    tdb.exec("insert into privesp values (101, 'VISUALIZAR_VENDA_DE_TERCEIROS')");
    // With the privilege the filter opens empty and editable again.
    f = abre(telaDe("TFormRelClienteSemVenda"));
    EXPECT_EQ(c<TEdit>(f, "EditRca")->Text(), "");
    EXPECT_FALSE(c<TEdit>(f, "EditRca")->ReadOnly());
}

TEST_F(RelFiltrosTelas, TheWebScreenSendsItsCodesAndDaysToTheReportServer)
{
    tdb.exec("insert into privesp values (101, 'VISUALIZAR_VENDA_DE_TERCEIROS')");
    NomeServidorBanco() = QStringLiteral("127.0.0.1:9");
    // Empty codes go as 0, the user as P_USU, and P_DIA as 30, the only item of the days list. PDF
    // is the default format.
    const QString base = "http://127.0.0.1:9/jasperphp/gerarRelatorio.php?relatorio=kv_cliente_sem_venda&";
    struct Caso {
        const char *nome;
        std::function<void(TFormRelCliSemVen *)> filtros;
        QString endereco;
    } casos[] = {
        {"vazio, PDF", [](TFormRelCliSemVen *) {},
         base
             + "formato=pdf&P_USU=101&P_EMP=0&P_SUP=0&P_RCA=0&P_CATRCA=0&P_FORN=0&P_DEPP=0&P_SECP=0&P_CAT=0"
               "&P_SCAT=0&P_MARCA=0&P_FAM=0&P_GRUPOCLI=0&P_LOC=0&P_AV=0&P_DIA=30"},
        {"códigos, HTML",
         [](TFormRelCliSemVen *w) {
             w->rgFormato->SetItemIndex(0);
             // The edits get 1 to 14 in this order, and each lands in the address under the web
             // report's own names: EditCR goes as P_CATRCA=4.
             int n = 1;
             for (const char *e : {"EditEmp", "EditSup", "EditRca", "EditCR", "EditForn", "EditDepp", "EditSecp",
                                   "EditCat", "EditSCat", "EditMarca", "EditFam", "EditGrupoCli", "EditLoc", "EditAV"})
                 w->findChild<TEdit *>(e)->SetText(QString::number(n++));
         },
         base
             + "formato=html&P_USU=101&P_EMP=1&P_SUP=2&P_RCA=3&P_CATRCA=4&P_FORN=5&P_DEPP=6&P_SECP=7&P_CAT=8"
               "&P_SCAT=9&P_MARCA=10&P_FAM=11&P_GRUPOCLI=12&P_LOC=13&P_AV=14&P_DIA=30"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from a new window, so the first case's filters never reach the second.
        delete FormRelCliSemVen;
        kv::MostraTela(QStringLiteral("TFormRelCliSemVen"));
        TFormRelCliSemVen *w = FormRelCliSemVen;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->cbDiasSemVenda->Items(), QStringList{"30"});
        caso.filtros(w);
        w->tbGerar->click();
        EXPECT_EQ(w->EditEndereco->Text(), caso.endereco);
        // Generating turns the window to its second page.
        EXPECT_EQ(w->PageControl1->ActivePageIndex(), 1);
    }
    // The lookups of the web screen: its own supplier statements, and the
    // levels narrowed by the level above.
    TFormRelCliSemVen *w = FormRelCliSemVen;
    QString sql;
    // The supplier statement of this window joins fpe onto the partner table.
    w->RetornaSQL(w->findChild<TEdit *>("EditForn"), 1, sql);
    EXPECT_TRUE(sql.contains("join fpe on fpeforparcod = parcod")) << sql.toStdString();
    w->findChild<TEdit *>("EditDepp")->SetText("2");
    w->RetornaSQL(w->findChild<TEdit *>("EditSecp"), 2, sql);
    EXPECT_EQ(codigosDaBusca(sql), QStringList{"21"});
    w->findChild<TEdit *>("EditSecp")->SetText("21");
    // Changing the department clears the section chosen under the old one.
    w->findChild<TEdit *>("EditDepp")->SetText("1");
    EXPECT_EQ(w->findChild<TEdit *>("EditSecp")->Text(), "");

    // Without a report server the configuration message is raised.
    NomeServidorBanco().clear();
    try {
        // Called directly, so the exception reaches the test. If it returns instead, ADD_FAILURE
        // records the run without a server.
        w->tbGerarClick(nullptr);
        ADD_FAILURE() << "ran without a report server";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith("Os relatórios Jasper não estão configurados no sistema.\r\n"));
    }
}

TEST_F(RelFiltrosTelas, AnOpenScreenComesToTheFrontAndAClosedOneReopensWithItsDefaults)
{
    for (const TelaRelatorio &t : telas()) {
        SCOPED_TRACE(t.classe);
        TFormRelFiltro *f = abre(t);
        f->rgFormato->SetItemIndex(2);
        // Opening an open screen brings the same instance forward, keeping the format changed to
        // 2.
        kv::MostraTela(QString::fromLatin1(t.classe));
        EXPECT_EQ(t.global(), f);
        EXPECT_EQ(f->rgFormato->ItemIndex(), 2);
        f->Close();
        // Close only schedules deletion. Processing the deferred deletes destroys the form, after
        // which the global reads nullptr.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(t.global(), nullptr);
        kv::MostraTela(QString::fromLatin1(t.classe));
        ASSERT_NE(t.global(), nullptr);
        // Reopened after closing, the screen starts from its default format, 0.
        EXPECT_EQ(t.global()->rgFormato->ItemIndex(), 0);
    }
}

// The register listings: the customer list's numbers and state, its
// grouping and status; the representatives' state and bad codes; the
// supplier list's ordering from 0.
TEST_F(RelFiltrosTelas, RegisterListingsSendTheirCodesStatesAndIndexes)
{
    const Caso casos[] = {
        {"lista de clientes: todos os códigos vazios",
         "TFormRelListaCliente",
         [](TFormRelFiltro *) {},
         {{"<relatorio>", "GERENCIADOR RELATORIO_CLIENTE"},
          {"P_RCA", "0"},
          {"P_LOC", "0"},
          {"P_UF", ""},
          {"P_MUN", "0"},
          {"P_ROTA", "0"},
          {"P_RA", "0"},
          {"P_GRUPOCLI", "0"},
          {"P_AV", "0"},
          {"P_FORN", "0"},
          {"P_PRO", "0"},
          {"P_ORDEM", "1"},
          {"P_DTCAD", "S"},
          {"P_DTCOMP", "S"}}},
        {"lista de clientes: GO, períodos, dia da semana, inativos",
         "TFormRelListaCliente",
         [](TFormRelFiltro *f) {
             // "0012" goes as 12. The period dates go as dd/MM/yyyy, the unmarked registration
             // period as N, Dia da semana as grouping 4 and Inativos as 2.
             texto(f, "EditUF", "GO");
             texto(f, "EditLoc", "0012");
             c<TDateTimePicker>(f, "dtCadDe")->SetDate(QDate(2025, 1, 2));
             c<TDateTimePicker>(f, "dtCadAte")->SetDate(QDate(2025, 2, 3));
             c<TDateTimePicker>(f, "dtCompDe")->SetDate(QDate(2025, 3, 4));
             c<TDateTimePicker>(f, "dtCompAte")->SetDate(QDate(2025, 4, 5));
             marca(f, "cbCad", false);
             combo(f, "cbGrupo", "Dia da semana");
             combo(f, "cbSTACli", "Inativos");
         },
         {{"P_UF", "GO"},
          {"P_LOC", "12"},
          {"P_DTCAD", "N"},
          {"P_DTCADDE", "02/01/2025"},
          {"P_DTCADATE", "03/02/2025"},
          {"P_DTCOMPDE", "04/03/2025"},
          {"P_DTCOMPATE", "05/04/2025"},
          {"P_AGRUP", "4"},
          {"P_CLIBLOQ", "2"}}},
        {"vendedores: UF Todas, supervisor 12, vários vendedores",
         "TFormRelRCA",
         [](TFormRelFiltro *f) {
             // On this screen VÁRIOS sends P_RCA 0 and not the chosen list, unlike the accumulated
             // sales screen. An untouched UF goes as Todas.
             texto(f, "EditSup", "12");
             texto(f, "EditRca", "VÁRIOS");
             texto(f, "EditRcaDes", "3,5");
             texto(f, "EditCR", "4");
         },
         {{"<relatorio>", "kv_lista_rca"}, {"P_UF", "Todas"}, {"P_SUP", "12"}, {"P_RCA", "0"}, {"P_CATRCA", "4"}}},
        {"vendedores: UF digitada",
         "TFormRelRCA",
         [](TFormRelFiltro *f) {
             // A typed UF is sent as typed, and situation item 2 goes as P_RCABLOQ 2.
             c<TComboBox>(f, "cbUF")->SetText("GO");
             c<TRadioGroup>(f, "rgSituacao")->SetItemIndex(2);
         },
         {{"P_UF", "GO"}, {"P_RCABLOQ", "2"}}},
        {"fornecedores: razão social é 0", "TFormRelListaForn", [](TFormRelFiltro *) {}, {{"P_ORDEM", "0"}}},
        {"fornecedores: fantasia é 1",
         "TFormRelListaForn",
         [](TFormRelFiltro *f) { combo(f, "cbOrdem", "Fantasia"); },
         {{"P_ORDEM", "1"}, {"P_RA", "0"}}},
        {"contratos: razão social é 1",
         "TFormRelListaClienteComodato",
         [](TFormRelFiltro *f) { texto(f, "EditPro", "7"); },
         {{"<relatorio>", "kv_lista_contrato_comodato"}, {"P_ORDEM", "1"}, {"P_PROCOMODCOD", "7"}}},
    };
    // The supplier list orders by razão social as 0 and fantasia as 1, while the contract list
    // sends razão social as 1.
    confere(casos);

    // The detail button runs the detailed report with the same parameters.
    TFormRelFiltro *f = abre(telaDe("TRelComissaoLiquidez"));
    c<TEdit>(f, "EditRca")->SetText("102");
    // The detail button runs kv_comissao_vendedor_doc_quitado with the representative the main run
    // would send.
    executa(f, {"bbImprimirDoc"});
    ASSERT_FALSE(execucoes.isEmpty());
    EXPECT_EQ(execucoes.first(), "kv_comissao_vendedor_doc_quitado");
    EXPECT_TRUE(execucoes.contains("P_RCA=102"));
}

TEST_F(RelFiltrosTelas, TheGuardedCustomerListWarnsAndTheOthersLetThePrintManagerRaise)
{
    falhaGerenciador = [] { throw Exception("Layout inválido"); };
    TFormRelFiltro *f = abre(telaDe("TFormRelListaCliente"));
    {
        kv::ModalScript script;
        script.press("&OK");
        // The customer list catches the print manager's failure and shows it as a message.
        f->bbImprimir->click();
        ASSERT_EQ(kv::test::textos(script), QStringList{"Layout inválido"});
        EXPECT_EQ(script.last().flags, 4);
    }
    // An operation without layouts ends silently.
    falhaGerenciador = [] { throw EAbort("Operation aborted"); };
    EXPECT_TRUE(executa(f).isEmpty());
    falhaGerenciador = nullptr;
    EXPECT_TRUE(executa(f).isEmpty());
    EXPECT_EQ(execucoes.value(0), "GERENCIADOR RELATORIO_CLIENTE");

    // Unguarded, the failure reaches the caller (the program's handler).
    falhaGerenciador = [] { throw Exception("Layout inválido"); };
    for (const char *classe : {"TFormRelSugestaoCompra", "TFormRelVenAcum", "TFormRelNFServ"}) {
        SCOPED_TRACE(classe);
        f = abre(telaDe(classe));
        // These three screens do not catch the failure, and calling the handler directly lets the
        // exception reach the test.
        EXPECT_THROW(f->bbImprimirClick(nullptr), Exception);
    }
}

// The supplier type is found by the code typed; the statement binds it as
// every other lookup does.
TEST_F(RelFiltrosTelas, TheSupplierTypeLookupFindsTheTypedCode)
{
    // The type codes are text, so the statement binds the typed text.
    tdb.exec("insert into tforn (tforcod, tfordes) values ('7', 'DISTRIBUIDOR'), ('8', 'FABRICANTE')");
    TFormRelFiltro *f = abre(telaDe("TFormRelListaForn"));
    QString sql;
    f->RetornaSQL(c<TEdit>(f, "EditRA"), 1, sql);
    EXPECT_EQ(sql, "select tforcod from tforn where tforcod=:0");
    auto *edit = c<TEdit>(f, "EditRA");
    edit->SetText("8");
    ASSERT_TRUE(edit->OnExit);
    // The statement selects the code itself, so leaving the field fills the description with "8".
    edit->OnExit(edit);
    EXPECT_EQ(c<TEdit>(f, "EditRADes")->Text(), "8");
    EXPECT_EQ(enviados(f).value("P_RA"), "8");
    f->RetornaSQL(edit, 2, sql);
    // The search lists both seeded types in order.
    EXPECT_EQ(codigosDaBusca(sql), (QStringList{"7", "8"}));
}

// Production and purchasing: the purchase suggestion's defaults and empty
// filters, the accumulated purchases' levels and presentation, the
// conversion's flag name.
TEST_F(RelFiltrosTelas, ProductionAndPurchasingScreensSendTheirDefaultsAndNames)
{
    const QString ano = QString::number(DataHoraServidor().date().year());
    TFormRelFiltro *f = abre(telaDe("TFormRelSugestaoCompra"));
    // The year opens as the server's and the packaging choice as item 1.
    EXPECT_EQ(c<QSpinBox>(f, "dtAno")->value(), ano.toInt());
    EXPECT_EQ(c<TRadioGroup>(f, "rgEmbalagem")->ItemIndex(), 1);
    executa(f);
    // Empty filters go with nothing after '=' rather than 0. The condition and packaging go as 1,
    // and the year as the server's.
    EXPECT_EQ(execucoes,
              (QStringList{"GERENCIADOR SUGESTAO_COMPRA", "P_FORN=", "P_EMP=", "P_DEPP=", "P_SECP=", "P_CAT=",
                           "P_SCAT=", "P_MARCA=", "P_FAM=", "P_PRO=", "P_APP=", "P_CONDICAO=1", "P_EMBALAGEM=1",
                           "P_ANO=" + ano, "--"}));

    const Caso casos[] = {
        {"sugestão: fornecedor e empresas",
         "TFormRelSugestaoCompra",
         [](TFormRelFiltro *f) {
             // VÁRIOS sends the chosen companies, 1,2, and the untouched brand goes empty.
             // Packaging item 0 sends 0.
             texto(f, "EditForn", "4");
             texto(f, "EditEmp", "VÁRIOS");
             texto(f, "EditEmpDes", "1,2");
             c<TRadioGroup>(f, "rgEmbalagem")->SetItemIndex(0);
         },
         {{"P_FORN", "4"}, {"P_EMP", "1,2"}, {"P_MARCA", ""}, {"P_EMBALAGEM", "0"}}},
        {"compras acumuladas: nenhuma apresentação",
         "TFormRelCompAcum",
         [](TFormRelFiltro *) {},
         {{"<relatorio>", "kv_compra_acumulada"}, {"P_APR", "-1"}, {"P_CLASSIF", "0"}, {"P_SECP", "0"}}},
        {"conversão: P_QDT",
         "TFormRelProConvert",
         [](TFormRelFiltro *f) { marca(f, "cbQualquerdata", true); },
         {{"P_QDT", "S"}, {"P_DTQD", "<ausente>"}}},
        {"perdas: empresas",
         "TFormRelRelacaoPerdas",
         [](TFormRelFiltro *f) {
             texto(f, "EditEmp", "VÁRIOS");
             texto(f, "EditEmpDes", "1,5");
         },
         {{"<relatorio>", "kv_relacao_perdas"}, {"P_EMP", "1,5"}}},
    };
    confere(casos);

    // The levels of the accumulated purchases follow the level above.
    f = abre(telaDe("TFormRelCompAcum"));
    auto busca = [f](const char *nivel) { return buscaDoNivel(f, nivel); };
    // Departments are empty, so every section is listed in description order.
    EXPECT_EQ(busca("EditSecp"), (QStringList{"21", "11", "12"}));
    c<TEdit>(f, "EditDepp")->SetText("1");
    EXPECT_EQ(busca("EditSecp"), (QStringList{"11", "12"}));
    c<TEdit>(f, "EditSecp")->SetText("11");
    c<TEdit>(f, "EditCat")->SetText("111");
    EXPECT_EQ(busca("EditScat"), QStringList{"1111"});
    c<TEdit>(f, "EditScat")->SetText("1111");
    // Changing the department clears section, category and subcategory.
    c<TEdit>(f, "EditDepp")->SetText("2");
    for (const char *nivel : {"EditSecp", "EditCat", "EditScat"})
        EXPECT_EQ(c<TEdit>(f, nivel)->Text(), "") << nivel;
    // A quote in the level above is a value: it matches nothing and breaks
    // no statement.
    c<TEdit>(f, "EditDepp")->SetText("1' or '1'='1");
    // Here the quoted text is compared as a value and matches nothing, whereas TFormRelEntrFut
    // drops a non-number and lists every section.
    EXPECT_EQ(busca("EditSecp"), QStringList{});
    QString sql;
    f->RetornaSQL(c<TEdit>(f, "EditSecp"), 1, sql);
    EXPECT_NO_THROW(AbreConsulta(sql, 11));
}

// Fiscal and access: the ICMS date kind as text, the IPI period's names, the
// access grouping and the routine's description.
TEST_F(RelFiltrosTelas, FiscalAndAccessScreensSendTheirNames)
{
    const Caso casos[] = {
        {"ICMS: emissão é 1", "TFormRelApuracaoICMSAnalitico", [](TFormRelFiltro *) {}, {{"P_TPDT", "1"}}},
        {"ICMS: lançamento é 2, NCM",
         "TFormRelApuracaoICMSAnalitico",
         [](TFormRelFiltro *f) {
             // Emissão, the default, goes as 1 and Dt.Lançamento as 2. The NCM presentation goes
             // as 2.
             combo(f, "cbTipoDt", "Dt.Lançamento");
             combo(f, "cbApresentacao", "NCM");
         },
         {{"P_TPDT", "2"}, {"P_APR", "2"}}},
        {"IPI: P_DTINI e P_DTFIM",
         "TFormRelApuracaoIPI",
         [](TFormRelFiltro *f) {
             c<TDateTimePicker>(f, "Dti")->SetDate(QDate(2025, 1, 1));
             // The IPI period goes as P_DTINI and P_DTFIM in yyyy-MM-dd, and the names P_DTDE and
             // P_DTATE are not sent.
             c<TDateTimePicker>(f, "Dtf")->SetDate(QDate(2025, 1, 31));
         },
         {{"P_DTINI", "2025-01-01"}, {"P_DTFIM", "2025-01-31"}, {"P_DTDE", "<ausente>"}, {"P_DTATE", "<ausente>"}}},
        {"acesso: por rotina",
         "TFormRelControleAcesso",
         [](TFormRelFiltro *f) { combo(f, "cbGrupo", "Rotina"); },
         {{"<relatorio>", "kv_controle_acesso"}, {"P_GRUPO", "2"}}},
    };
    confere(casos);

    tdb.exec("insert into menu (menucod, menudes, menuform) values (98001, 'RELATORIO CONTROLE DE ACESSO', "
             "'formrelcontroleacesso'), (98002, 'RELATORIOS', '')");
    TFormRelFiltro *f = abre(telaDe("TFormRelControleAcesso"));
    // Both the routine and the environment lookups read the menu table. Leaving each code fills
    // its description with the menu's text.
    for (auto [filtro, codigo, descricao] : {std::tuple{"Rot", "98001", "RELATORIO CONTROLE DE ACESSO"},
                                              std::tuple{"Amb", "98002", "RELATORIOS"}}) {
        auto *edit = f->Controle<TEdit>(QStringLiteral("Edit") + filtro);
        edit->SetText(codigo);
        edit->OnExit(edit);
        EXPECT_EQ(f->Controle<TEdit>(QStringLiteral("Edit") + filtro + "Des")->Text(), descricao) << filtro;
    }
}

// The PIS/COFINS summary: its own window, the session's company, always the
// viewer; closing frees it and a second opening brings it to the front.
TEST_F(RelFiltrosTelas, ThePisCofinsSummaryRunsTheViewerForTheSessionsCompany)
{
    // The company sent is the session's, 3, read when the summary runs.
    CodigoEmpresa = 3;
    kv::MostraTela(QStringLiteral("TFormLFApPISCOFINS"));
    TFormLFApPISCOFINS *f = FormLFApPISCOFINS;
    ASSERT_NE(f, nullptr);
    // Both dates open as the server's day.
    EXPECT_EQ(f->Dti->Date(), DataHoraServidor().date());
    EXPECT_EQ(f->Dtf->Date(), f->Dti->Date());
    f->Dti->SetDate(QDate(2025, 6, 1));
    f->Dtf->SetDate(QDate(2025, 6, 30));
    execucoes.clear();
    f->tbGerar->click();
    // The format goes as VIS whatever the window shows, and the dates go as yyyy-MM-dd.
    EXPECT_EQ(execucoes, (QStringList{"kv_apura_piscofins_resumo", "VIS", "P_USU=101", "P_DTINI=2025-06-01",
                                      "P_DTFIM=2025-06-30", "P_EMP=3", "--"}));
    // A second opening brings the same window forward with the dates already set.
    kv::MostraTela(QStringLiteral("TFormLFApPISCOFINS"));
    EXPECT_EQ(FormLFApPISCOFINS, f);
    EXPECT_EQ(f->Dti->Date(), QDate(2025, 6, 1));
    f->tbSair->click();
    // Leaving schedules deletion. Processing the deferred deletes frees the window, and the global
    // reads nullptr.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormLFApPISCOFINS, nullptr);
}

// The sales lists: the operations and the decimal value, the view's report,
// several representatives, the service invoices' string end and the stored
// debit/credit period.
TEST_F(RelFiltrosTelas, SalesListsSendOperationsValuesRepresentativesAndPeriods)
{
    const Caso casos[] = {
        {"relação de vendas: nenhuma operação",
         "TFormRelRelacaoVenda",
         [](TFormRelFiltro *f) {
             // With no operation checked, P_OPNF goes as 0. The empty value goes as 0, and the
             // date kind defaults to 3.
             for (const char *chk : {"chkVenda", "chkBonif", "chkTroca", "chkDevol"})
                 marca(f, chk, false);
         },
         {{"<relatorio>", "kv_relacao_venda_financeiro"}, {"P_OPNF", "0"}, {"P_VL", "0"}, {"P_TPDT", "3"}}},
        {"relação de vendas: só troca, valor com vírgula, carregamento",
         "TFormRelRelacaoVenda",
         [](TFormRelFiltro *f) {
             for (const char *chk : {"chkVenda", "chkBonif", "chkDevol"})
                 marca(f, chk, false);
             auto *valor = c<TEdit>(f, "EditValor");
             valor->SetText("150,75");
             // Leaving the field turns 150,75 into 150.75, and the Carregamento view picks its own
             // report.
             valor->OnExit(valor);
             combo(f, "cbVisao", "Carregamento");
         },
         {{"<relatorio>", "kv_relacao_venda_carregamento"}, {"P_OPNF", "'TR'"}, {"P_VL", "150.75"}}},
        {"relação de vendas: todas as operações",
         "TFormRelRelacaoVenda",
         [](TFormRelFiltro *) {},
         {{"P_OPNF", "'VE','BO','TR','DC'"}, {"P_TPDT2", "1"}, {"P_CLASSIF", "1"}}},
        {"débito/crédito: período guardado",
         "TFormRelDebCred",
         [](TFormRelFiltro *) {},
         {{"<relatorio>", "kv_debito_credito"},
          {"P_DTQD", "N"},
          {"P_DTDE", "2001-10-08"},
          {"P_DTATE", "2001-10-08"},
          {"P_CLASSIF", "1"}}},
    };
    confere(casos);

    // Several representatives go comma-separated; a choice that kept none
    // leaves the representative out. The string ends with "&".
    TFormRelFiltro *f = abre(telaDe("TFormRelVenAcum"));
    texto(f, "EditRCA", "VÁRIOS");
    texto(f, "EditRCADes", "3,5,7");
    executa(f);
    EXPECT_TRUE(execucoes.contains("P_RCA=3,5,7"));
    // The manager string ends with '&', which leaves an empty piece before "--".
    EXPECT_EQ(execucoes.mid(execucoes.size() - 4), (QStringList{"P_PDV=0", "P_PROMOTOR=0", "", "--"}));
    // VÁRIOS with an empty list sends no P_RCA at all, while both fields empty send P_RCA=0.
    texto(f, "EditRCADes", "");
    executa(f);
    EXPECT_EQ(execucoes.filter(QRegularExpression("^P_RCA")), QStringList{});
    texto(f, "EditRCA", "");
    executa(f);
    EXPECT_EQ(execucoes.filter(QRegularExpression("^P_RCA")), QStringList{"P_RCA=0"});
    // "Formato" is shown, but the print manager chooses the output.
    const QStringList comVisualizacao = execucoes;
    // The format choice does not reach the print manager, so the recorded run is unchanged.
    f->rgFormato->SetItemIndex(2);
    executa(f);
    EXPECT_EQ(execucoes, comVisualizacao);

    // The service invoices: "Todos" and "Não se aplica" end the string; the
    // ordering reaches nothing.
    f = abre(telaDe("TFormRelNFServ"));
    c<TRadioGroup>(f, "rgSta")->SetItemIndex(2);
    executa(f);
    const QStringList semOrdem = execucoes;
    EXPECT_EQ(semOrdem.mid(semOrdem.size() - 3), (QStringList{"P_STA='0'", "P_TPFRETE=4", "--"}));
    // The ordering changes nothing in what is sent.
    combo(f, "cbOrdem", "NF de Serviço");
    executa(f);
    EXPECT_EQ(execucoes, semOrdem);
    EXPECT_FALSE(f->rgFormato->isVisibleTo(f));
}

TEST_F(RelFiltrosTelas, AValueTypedAndRunFromTheEditGoesAsTheRunnerReadsItOrIsRefused)
{
    // Typed into the focused "Valor (R$)" and run without leaving it.
    struct Caso {
        const char *digitado;
        const char *enviado; // nullptr: refused
    } casos[] = {{"1.234,50", "1234.50"}, {"150,75", "150.75"}, {"17.5", "17.5"}, {"1.234", "1.234"},
                 {"1,5.3", nullptr},      {"12A", nullptr},      {"-", nullptr}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.digitado);
        TFormRelFiltro *f = abre(telaDe("TFormRelRelacaoVenda"));
        // The screen must be shown and active for focus and typing to reach the edit.
        kv::test::showActive(f);
        auto *valor = c<TEdit>(f, "EditValor");
        valor->SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), valor);
        // The text is typed without leaving the field, so the run itself must read the value.
        // "1.234" stays as typed, while "1,5.3", "12A" and "-" are refused.
        kv::test::type(QString::fromUtf8(caso.digitado));
        const QStringList mensagens = executa(f);
        if (caso.enviado) {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(u'|').toStdString();
            EXPECT_TRUE(execucoes.contains(QStringLiteral("P_VL=") + QString::fromUtf8(caso.enviado)))
                << execucoes.join(u' ').toStdString();
            continue;
        }
        EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Valor inválido para o campo \"Valor (R$)\".")});
        EXPECT_TRUE(execucoes.isEmpty()) << execucoes.join(u' ').toStdString();
        // A refused value stays as typed and focus returns to the field.
        EXPECT_EQ(valor->Text(), QString::fromUtf8(caso.digitado));
        EXPECT_EQ(QApplication::focusWidget(), valor);
    }
}

TEST_F(RelFiltrosTelas, ACodeThatIsNoWholeNumberIsRefusedOnTheScreenNamingItsField)
{
    // Never sent as 0 ("all") nor as another code; several codes chosen
    // ("VÁRIOS") still go as 0 (the golden files).
    const struct {
        const char *classe, *campo, *digitado, *rotulo;
    } casos[] = {
        {"TFormRelClienteSemVenda", "EditSup", "1,5", "Supervisor"},
        {"TFormRelClienteSemVenda", "EditDias", "abc", "Sem vendas Acima de"},
        {"TFormRelRCA", "EditSup", "12a", "Supervisor"},
        // The print manager's guarded route, which shows other failures
        // itself.
        {"TFormRelListaCliente", "EditLoc", "1.000", "Localidade"},
        // Filters sent as text (a code or a list of them), the department
        // levels and a multi-selection's code field.
        {"TFormRelCorteProduto", "EditForn", "12a", "Fornecedor"},
        {"TFormRelPosicaoEstoque", "EditSecp", "1.000", "Seção"},
        {"TFormRelMapaVenda", "EditDepp", "1,,2", "Departamento"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(std::string(caso.classe) + " " + caso.digitado);
        TFormRelFiltro *f = abre(telaDe(caso.classe));
        kv::test::showActive(f);
        // Focus starts on the button, so the check must move it to the refused field.
        f->bbImprimir->SetFocus();
        auto *campo = c<TEdit>(f, caso.campo);
        campo->SetText(QString::fromUtf8(caso.digitado));
        EXPECT_EQ(executa(f), QStringList{QString::fromUtf8("Valor inválido para o campo \"%1\".")
                                              .arg(QString::fromUtf8(caso.rotulo))});
        EXPECT_TRUE(execucoes.isEmpty()) << execucoes.join(u' ').toStdString();
        EXPECT_EQ(campo->Text(), QString::fromUtf8(caso.digitado));
        EXPECT_EQ(QApplication::focusWidget(), campo);
        // Emptied, the same screen runs.
        campo->SetText(QString());
        EXPECT_TRUE(executa(f).isEmpty());
        EXPECT_FALSE(execucoes.isEmpty());
    }

    // A list of codes typed into a filter sent as text goes as typed, and so
    // does a multi-selection's mark.
    TFormRelFiltro *f = abre(telaDe("TFormRelCorteProduto"));
    c<TEdit>(f, "EditForn")->SetText(QStringLiteral("3,5"));
    // A typed list and VÁRIOS go as typed on this screen, instead of being refused as a number.
    EXPECT_EQ(enviados(f).value("P_FORN"), "3,5");
    c<TEdit>(f, "EditForn")->SetText(QStringLiteral("VÁRIOS"));
    EXPECT_EQ(enviados(f).value("P_FORN"), "VÁRIOS");

    // The web screen reads every code before it turns to the report page.
    NomeServidorBanco() = QStringLiteral("127.0.0.1:9");
    delete FormRelCliSemVen;
    kv::MostraTela(QStringLiteral("TFormRelCliSemVen"));
    TFormRelCliSemVen *w = FormRelCliSemVen;
    ASSERT_NE(w, nullptr);
    kv::test::showActive(w);
    // Focus starts away from the field, so the check must move it there.
    w->cbDiasSemVenda->SetFocus();
    auto *localidade = w->findChild<TEdit *>("EditLoc");
    localidade->SetText("1,5");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        w->tbGerar->click();
        EXPECT_EQ(kv::test::textos(script),
                  QStringList{QString::fromUtf8("Valor inválido para o campo \"Localidade\".")});
    }
    // The refused code stops generation: no address is built and the window stays on its first
    // page.
    EXPECT_EQ(w->EditEndereco->Text(), "");
    EXPECT_EQ(w->PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(localidade->Text(), "1,5");
    EXPECT_EQ(QApplication::focusWidget(), localidade);
    // The field is cleared again after the refusal.
    localidade->SetText(QString());
}

TEST_F(RelFiltrosTelas, TheAccumulatedSalesOfARepresentativeWithoutTheRightAreHisOwn)
{
    // The user is a representative without the privilege, so this screen also fixes the filter on
    // him, with his name and a locked button.
    tdb.exec("insert into rca (rcaparcod) values (101)");
    TFormRelFiltro *f = abre(telaDe("TFormRelVenAcum"));
    EXPECT_EQ(c<TEdit>(f, "EditRCA")->Text(), "101");
    EXPECT_EQ(c<TEdit>(f, "EditRCADes")->Text(), "ANA VENDEDORA");
    EXPECT_TRUE(c<TEdit>(f, "EditRCA")->ReadOnly());
    EXPECT_FALSE(c<TBitBtn>(f, "bbRCA")->isEnabled());
    EXPECT_EQ(enviados(f).value("P_RCA"), "101");

    tdb.exec("insert into privesp values (101, 'VISUALIZAR_VENDA_DE_TERCEIROS')");
    // With the privilege the screen reopens with the filter empty and the button enabled.
    f = abre(telaDe("TFormRelVenAcum"));
    EXPECT_EQ(c<TEdit>(f, "EditRCA")->Text(), "");
    EXPECT_TRUE(c<TBitBtn>(f, "bbRCA")->isEnabled());
}

} // namespace
