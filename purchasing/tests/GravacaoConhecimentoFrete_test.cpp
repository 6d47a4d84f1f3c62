// The save and deletion of a freight bill beyond its own row: the freight
// apportioned over the carried invoices' items with the products' last-entry
// freight and the items' costs, the title with its instalments and
// documents (with and without payment authorisation, entry and exit), the
// title kept when nothing of it changed, the undo of links and freight, the
// failures that leave nothing behind, and two workstations linking one
// invoice at once.

#include "purchasing/freight/GravacaoConhecimentoFrete.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TPoliticaCusto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "purchasing/tests/ApoioConhecimentoFrete.h"

#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using kv::Decimal;

struct Frete : ::testing::Test, kv::test::BancoFrete {
    // A bill of Bebidas over the invoices, with its instalments.
    kv::DadosConhecimentoFrete conhecimento(int id, int numero, const char *total, QList<int> notas,
                                            int operacao = 60) const
    {
        kv::DadosConhecimentoFrete d;
        d.id = id;
        d.empresa = 10;
        d.numero = numero;
        d.serie = QStringLiteral("1");
        d.modelo = QStringLiteral("08");
        d.fornecedor = 21;
        d.total = Decimal::fromString(QString::fromLatin1(total));
        d.operacao = operacao;
        d.notas = notas;
        return d;
    }
    static void parcelas(kv::DadosConhecimentoFrete &d, std::initializer_list<std::pair<int, const char *>> linhas)
    {
        d.parcelas.clear();
        for (const auto &[numero, valor] : linhas)
            d.parcelas.push_back(
                {numero, Decimal::fromString(QString::fromLatin1(valor)), QDate(2026, 7, numero * 10), 1});
        d.parcelasAlteradas = true;
    }
    // What the screen's cached row would write.
    static std::function<void()> registro(const kv::DadosConhecimentoFrete &d)
    {
        return [d] {
            // Parameters bind in the order they appear: the key last.
            const QVariantList v{d.empresa,  QString(d.tipo),     d.numero, d.serie, d.fornecedor,
                                 d.operacao, d.total.toVariant(), d.id};
            ExecutaSQL(d.novo ? QStringLiteral("insert into cfrete (cfrete_empparcod, cfrete_tipo, "
                                               "cfrete_conhecimento, cfrete_serie, cfrete_fornecedor_cod, "
                                               "cfrete_opnfcod, cfrete_comp_totalserv, cfrete_id) values "
                                               "(:0,:1,:2,:3,:4,:5,:6,:7)")
                              : QStringLiteral("update cfrete set cfrete_empparcod = :0, cfrete_tipo = :1, "
                                               "cfrete_conhecimento = :2, cfrete_serie = :3, cfrete_fornecedor_cod = "
                                               ":4, cfrete_opnfcod = :5, cfrete_comp_totalserv = :6 where cfrete_id = "
                                               ":7"),
                       v);
        };
    }
    void grava(const kv::DadosConhecimentoFrete &d) const { kv::GravaConhecimentoFrete(d, registro(d)); }
    // The saved bill edited: what the screen knows of its stored identity.
    static kv::DadosConhecimentoFrete edicao(kv::DadosConhecimentoFrete d)
    {
        d.novo = false;
        d.numeroAnterior = d.numero;
        d.serieAnterior = d.serie;
        d.fornecedorAnterior = d.fornecedor;
        d.empresaAnterior = d.empresa;
        d.parcelasAlteradas = false;
        return d;
    }
    QString itens(int nfcod) const
    {
        return noBanco(
            QStringLiteral("select string_agg(nfiprocod || ':' || coalesce(nfivlfreteconhecfrete, 0)::float8, "
                           "' ' order by nfiprocod, nfiuvecod) from nfi where nfinfcod = %1")
                .arg(nfcod));
    }
    QString freteProdutos() const
    {
        return noBanco("select string_agg(estprocod || ':' || coalesce(estvlfreteultentr, 0)::float8, ' ' order by "
                       "estprocod) from est where estempparcod = 10");
    }
    QString custo(int nfcod, int produto) const
    {
        return noBanco(QStringLiteral("select coalesce(nficustocompra, -1)::float8 || '/' || coalesce(nficustoreal, "
                                      "-1)::float8 from nfi where nfinfcod = %1 and nfiprocod = %2")
                           .arg(nfcod)
                           .arg(produto));
    }
    QString vinculos() const
    {
        return noBanco("select coalesce(string_agg(nfcod || '>' || nfconhecfretecod, ' ' order by nfcod), '') from nf "
                       "where nfconhecfretecod is not null");
    }
};

struct CasoRateio {
    const char *nome;
    const char *valorProdutos;
    std::vector<kv::test::BancoFrete::Item> itens;
    const char *total;
    const char *fretesItens;   // product:freight per item
    const char *freteProdutos; // product:last-entry unit freight
};

struct Rateio : Frete, ::testing::WithParamInterface<CasoRateio> {
};

TEST_P(Rateio, SharesInCentsMakeUpTheBillAndTheUnitFreightOfEachProduct)
{
    const CasoRateio &c = GetParam();
    nota(900, 5001, c.valorProdutos, c.itens);
    grava(conhecimento(1, 77, c.total, {900}));
    EXPECT_EQ(itens(900), QLatin1String(c.fretesItens));
    EXPECT_EQ(freteProdutos(), QLatin1String(c.freteProdutos));
    EXPECT_EQ(vinculos(), "900>1");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Rateio,
    ::testing::Values(
        // Unequal values: shares 0.6 and 0.4.
        CasoRateio{
            "DoisItensDesiguais", "100", {{1, 12, "60", "3"}, {2, 21, "40", "8"}}, "10", "1:6 2:4", "1:2 2:0.05 3:0"},
        // Three equal shares of 0.33: the cent left goes to the first of
        // the largest, so the item freights make up the bill.
        CasoRateio{"TresItensIguais",
                   "3",
                   {{1, 12, "1", "1"}, {2, 21, "1", "1"}, {3, 31, "1", "1"}},
                   "1",
                   "1:0.34 2:0.33 3:0.33",
                   "1:0.34 2:0.033 3:0.055"},
        // 30.000,00 over three equal items: 10.000,00 each, none lost.
        CasoRateio{"TrintaMilEmTresIguais",
                   "300",
                   {{1, 12, "100", "1"}, {2, 21, "100", "1"}, {3, 31, "100", "1"}},
                   "30000",
                   "1:10000 2:10000 3:10000",
                   "1:10000 2:1000 3:1666.666667"},
        // 99.999,99 over 3/2/2: 42.857,14 + 28.571,43 + 28.571,43 is a cent
        // too much, taken back from the largest item.
        CasoRateio{"TresDoisDois",
                   "7",
                   {{1, 12, "3", "1"}, {2, 21, "2", "1"}, {3, 31, "2", "1"}},
                   "99999.99",
                   "1:42857.13 2:28571.43 3:28571.43",
                   "1:42857.13 2:2857.143 3:4761.905"},
        // One cent over three equal items: all of it on the first.
        CasoRateio{"UmCentavo",
                   "3",
                   {{1, 12, "1", "1"}, {2, 21, "1", "1"}, {3, 31, "1", "1"}},
                   "0.01",
                   "1:0.01 2:0 3:0",
                   "1:0.01 2:0 3:0"},
        // Two bales of six: 12 of freight over 12 units.
        CasoRateio{"QuantidadeComMultiplicador", "50", {{1, 11, "50", "2"}}, "12", "1:12", "1:1 2:0 3:0"}),
    [](const ::testing::TestParamInfo<CasoRateio> &i) { return std::string(i.param.nome); });

TEST_F(Frete, TheItemsCostsTakeTheFreightAndGiveItBackWhenTheInvoiceLeavesTheBill)
{
    nota(900, 5001, "100", {{1, 12, "60", "3"}, {2, 21, "40", "8"}});
    nota(901, 5002, "50", {{3, 31, "50", "5"}});
    const auto semFrete = [](int nota, int produto) {
        return CalculaCustoItemEntrada(nullptr, nullptr, nota, produto, QLatin1Char('C'), 0).toString();
    };
    const QString custoArroz = semFrete(900, 1);
    const QString custoRefri = semFrete(901, 3);

    kv::DadosConhecimentoFrete d = conhecimento(1, 77, "15", {900, 901});
    grava(d);
    EXPECT_EQ(vinculos(), "900>1 901>1");
    // 15 over 150 of products, over both invoices: 6, 4 and 5 to the cent.
    EXPECT_EQ(itens(900), "1:6 2:4");
    EXPECT_EQ(itens(901), "3:5");
    EXPECT_GT(Decimal::fromString(custo(900, 1).section('/', 0, 0)), Decimal::fromString(custoArroz));

    // The second invoice leaves the bill: unlinked, no freight, its cost as
    // without the bill; the first takes the whole freight.
    kv::DadosConhecimentoFrete e = edicao(d);
    e.notas = {900};
    grava(e);
    EXPECT_EQ(vinculos(), "900>1");
    EXPECT_EQ(itens(901), "3:0");
    EXPECT_EQ(Decimal::fromString(custo(901, 3).section('/', 0, 0)), Decimal::fromString(custoRefri));
    EXPECT_EQ(itens(900), "1:9 2:6");
}

TEST_F(Frete, AnOperationThatComputesNoCostOnlyLinks)
{
    nota(900, 5001, "100", {{1, 12, "60", "3"}});
    grava(conhecimento(1, 77, "10", {900}, 61));
    EXPECT_EQ(vinculos(), "900>1");
    EXPECT_EQ(itens(900), "1:0");
    EXPECT_EQ(custo(900, 1), "-1/-1");
    EXPECT_EQ(freteProdutos(), "1:0 2:0 3:0");
}

struct CasoTitulo {
    const char *nome;
    const char *autorizacao;
    QChar tipo;
    const char *titulo;     // cprtipo cprmodg cprsta cprvt cprnat cart conta cc prev
    const char *parcelas;   // number:status:value
    const char *documentos; // type status value per instalment, with history and link
};

struct Titulos : Frete, ::testing::WithParamInterface<CasoTitulo> {
};

TEST_P(Titulos, TheBillsTitleWithItsInstalmentsAndDocuments)
{
    const CasoTitulo &c = GetParam();
    tdb.exec(QStringLiteral("update conf set confusaautorizacaocpag = '%1' where confempparcod = 10")
                 .arg(QLatin1String(c.autorizacao)));
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    kv::DadosConhecimentoFrete d = conhecimento(1, 77, "30", {900});
    d.tipo = c.tipo;
    parcelas(d, {{1, "10"}, {2, "20"}});
    grava(d);
    EXPECT_EQ(noBanco("select cprtipo || ' ' || cprmodg || ' ' || cprsta || ' ' || cprvt::float8 || ' ' || cprnat || "
                      "' ' || cpr_cart_codigo || ' ' || cpr_conta_id || ' ' || cpr_cc_id || ' ' || cprprev || ' ' || "
                      "cprparcod || ' ' || cprdevparcod || ' ' || cprdocnum || ' ' || cprdocserie || ' ' || "
                      "cpr_notafiscal from cpr"),
              QLatin1String(c.titulo));
    EXPECT_EQ(noBanco("select string_agg(cprpgcod || ':' || cprpgsta || ':' || cprpgv::float8 || ':' || cprpgdvenc || "
                      "':' || cprpgdvenco || ':' || cprpgtccod, ' ' order by cprpgcod) from cprpg"),
              QLatin1String(c.parcelas));
    EXPECT_EQ(noBanco("select coalesce(string_agg(cdecprpgcod || ':' || doctipo || ':' || docsta || ':' || "
                      "docv::float8 || ':' || docnum || ':' || docobs || ':' || (select count(*) from docs where "
                      "docsdoccod = doccod and docsdocsta = 'LA'), ' ' order by cdecprpgcod), '') from doc join cde on "
                      "cdedoccod = doccod"),
              QLatin1String(c.documentos));
    EXPECT_EQ(noBanco("select string_agg(cfpgcod || ':' || cfpgv::float8, ' ' order by cfpgcod) from cfpg where "
                      "cfpg_cfrete_id = 1"),
              "1:10 2:20");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Titulos,
    ::testing::Values(CasoTitulo{"EntradaSemAutorizacao", "N", QLatin1Char('E'), "CPO CT A 30 A 3 2 5 N 21 21 77 1 77",
                                 "1:E:10:2026-07-10:2026-07-10:1 2:E:20:2026-07-20:2026-07-20:1",
                                 "1:CPO:LA:10:77:Referente a Conhecimento de Transporte.:1 "
                                 "2:CPO:LA:20:77:Referente a Conhecimento de Transporte.:1"},
                      CasoTitulo{"EntradaComAutorizacao", "S", QLatin1Char('E'), "CPO CT P 30 A 3 2 5 N 21 21 77 1 77",
                                 "1:P:10:2026-07-10:2026-07-10:1 2:P:20:2026-07-20:2026-07-20:1", ""},
                      CasoTitulo{"SaidaAReceber", "N", QLatin1Char('S'), "CRO CT A 30 A 3 2 5 N 21 21 77 1 77",
                                 "1:E:10:2026-07-10:2026-07-10:1 2:E:20:2026-07-20:2026-07-20:1",
                                 "1:CRO:LA:10:77:Referente a Conhecimento de Transporte.:1 "
                                 "2:CRO:LA:20:77:Referente a Conhecimento de Transporte.:1"}),
    [](const ::testing::TestParamInfo<CasoTitulo> &i) { return std::string(i.param.nome); });

TEST_F(Frete, SavingAgainWithTheSameIdentityAndInstalmentsKeepsTheTitle)
{
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    kv::DadosConhecimentoFrete d = conhecimento(1, 77, "30", {900});
    parcelas(d, {{1, "30"}});
    grava(d);
    const QString titulo = noBanco("select cprcod from cpr");

    // A new total alone: the same title; links and freight rewritten.
    kv::DadosConhecimentoFrete e = edicao(d);
    e.total = Decimal(40);
    grava(e);
    EXPECT_EQ(noBanco("select string_agg(cprcod::text, ' ') from cpr"), titulo);
    EXPECT_EQ(noBanco("select count(*) from doc where docsta = 'LA'"), "1");
    EXPECT_EQ(itens(900), "1:40");

    // A changed instalment: the old title cancelled with its document, a new
    // one made.
    parcelas(e, {{1, "25"}, {2, "15"}});
    grava(e);
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(cprpgsta, '') from cprpg where cprpgcprcod = %1").arg(titulo)),
              "X");
    EXPECT_EQ(noBanco("select string_agg(docsta || ':' || docv::float8, ' ' order by doccod) from doc"),
              "EX:30 LA:25 LA:15");
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from cpr where cprcod <> %1").arg(titulo)), "1");

    // Saved once more with new instalments: only the live title is cancelled
    // again, and exactly one title stays open.
    parcelas(e, {{1, "40"}});
    grava(e);
    EXPECT_EQ(noBanco("select count(distinct cprpgcprcod) from cprpg where cprpgsta <> 'X'"), "1");
    EXPECT_EQ(noBanco("select string_agg(docv::float8::text, ' ' order by doccod) from doc where docsta = 'LA'"), "40");
}

TEST_F(Frete, ANewIdentityCancelsTheTitleOfTheOldOne)
{
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    kv::DadosConhecimentoFrete d = conhecimento(1, 77, "30", {900});
    parcelas(d, {{1, "30"}});
    grava(d);
    kv::DadosConhecimentoFrete e = edicao(d);
    e.numero = 78;
    grava(e);
    EXPECT_EQ(noBanco("select string_agg(cprdocnum || ':' || (select string_agg(cprpgsta, '') from cprpg where "
                      "cprpgcprcod = cprcod), ' ' order by cprcod) from cpr"),
              "77:X 78:E");
}

TEST_F(Frete, AFailingApportionmentLeavesNothingOfTheBill)
{
    struct Caso {
        const char *nome, *valorProdutos, *quantidade, *motivo;
    } casos[] = {
        {"sem valor de produtos", "0", "1", "não têm valor de produtos"},
        {"quantidade zero", "100", "0", "quantidade ou multiplicador zero"},
    };
    int nf = 900;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The shares are taken over the items' values: the item is worth
        // what the invoice's products are.
        nota(nf, nf, c.valorProdutos, {{1, 12, c.valorProdutos, c.quantidade}});
        kv::DadosConhecimentoFrete d = conhecimento(nf, nf, "10", {nf});
        parcelas(d, {{1, "10"}});
        try {
            grava(d);
            ADD_FAILURE() << "saved";
        } catch (const kv::BaseException &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.motivo))) << e.message().toStdString();
        }
        EXPECT_EQ(TControleTransacao::Dono(), nullptr);
        EXPECT_EQ(noBanco("select count(*) from cfrete"), "0");
        EXPECT_EQ(noBanco("select count(*) from cfpg"), "0");
        EXPECT_EQ(noBanco("select count(*) from cpr"), "0");
        EXPECT_EQ(noBanco("select count(*) from doc"), "0");
        EXPECT_EQ(vinculos(), "");
        ++nf;
    }
}

TEST_F(Frete, ASecondBillOfTheSameNumberSeriesAndCarrierIsRefusedInsideTheSave)
{
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    nota(901, 5002, "100", {{2, 21, "100", "1"}});
    grava(conhecimento(1, 77, "10", {900}));
    try {
        grava(conhecimento(2, 77, "10", {901}));
        ADD_FAILURE() << "saved";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), kv::MensagemConhecimentoExistente(false, 77, "1", 21));
    }
    EXPECT_EQ(noBanco("select count(*) from cfrete"), "1");
    EXPECT_EQ(vinculos(), "900>1");
}

TEST_F(Frete, TwoWorkstationsSavingClashingBillsAtOnceEndWithTheFirstOnly)
{
    const struct {
        const char *caso;
        int numeroA, notaA;
        const char *recusa;
    } casos[] = {
        // A's bill covers the invoice B has just linked.
        {"mesma nota", 88, 900, "A nota 5001 série 1 já está vinculada a outro Conhecimento de Frete."},
        // A keys the number, series and carrier B has just saved.
        {"mesmo conhecimento", 77, 901, nullptr},
    };
    int nf = 900;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from cprpg; delete from cpr; delete from cfpg; delete from cfrete; update nf set "
                 "nfconhecfretecod = null");
        if (nf == 900) {
            nota(900, 5001, "100", {{1, 12, "100", "1"}});
            nota(901, 5002, "100", {{2, 21, "100", "1"}});
            nf = 0;
        }
        // Workstation B saves bill 77 over invoice 900 and has not committed.
        TDatabase estacaoB;
        estacaoB.SetConnectionString(tdb.conninfo());
        estacaoB.Open();
        estacaoB.StartTransaction();
        vuzov = &estacaoB;
        TControleTransacao::DefineDatabase(&estacaoB);
        grava(conhecimento(1, 77, "10", {900}));
        ASSERT_TRUE(estacaoB.InTransaction());
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);

        // A saves its bill: it waits for B, then finds the clash and writes
        // nothing.
        std::thread terminaB([&] {
            kv::test::waitForLockWaiter(tdb);
            estacaoB.Commit();
        });
        QString recusa;
        try {
            grava(conhecimento(2, c.numeroA, "20", {c.notaA}));
        } catch (const kv::BaseException &e) {
            recusa = e.message();
        }
        terminaB.join();
        EXPECT_EQ(recusa, c.recusa ? QString::fromUtf8(c.recusa)
                                   : kv::MensagemConhecimentoExistente(false, 77, "1", 21));
        EXPECT_EQ(vinculos(), "900>1");
        EXPECT_EQ(noBanco("select string_agg(cfrete_id::text, ' ') from cfrete"), "1");
        EXPECT_EQ(noBanco("select count(*) from cpr"), "1");
        EXPECT_EQ(itens(900), "1:10");
        EXPECT_EQ(itens(901), "2:0");
    }
}

TEST_F(Frete, TheCarriersGoodsPayableOfTheSameNumberIsNotCancelledBySavingOrDeletingTheBill)
{
    // The carrier also sold goods: its invoice 77/1 is payable, with a
    // launched document, under the goods entry's title kind.
    tdb.exec(R"(
insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, cprdocserie, cprvt)
  values (10, 9100, 'CPF', 'NF', 21, 77, '1', 50);
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta) values (10, 9100, 1, 50, 'E');
insert into doc (docempparcod, doccod, doctipo, docsta, docnum, docdevparcod, docv) values (10, 9101, 'CPF', 'LA', '77', 21, 50);
insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) values (10, 9100, 1, 9101);
)");
    const auto mercadoria = [this] {
        return noBanco("select (select cprpgsta from cprpg where cprpgcprcod = 9100) || ':' || "
                       "(select docsta from doc where doccod = 9101)");
    };
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    kv::DadosConhecimentoFrete d = conhecimento(1, 77, "30", {900});
    parcelas(d, {{1, "30"}});
    grava(d);
    EXPECT_EQ(mercadoria(), "E:LA");
    kv::DadosConhecimentoFrete e = edicao(d);
    parcelas(e, {{1, "20"}, {2, "10"}});
    grava(e);
    EXPECT_EQ(mercadoria(), "E:LA");
    EXPECT_EQ(noBanco("select count(distinct cprpgcprcod) from cprpg where cprpgsta <> 'X' and cprpgcprcod <> 9100"),
              "1");
    kv::ExcluiConhecimentoFrete(1, 10, 77, "1", 21, QLatin1Char('E'));
    EXPECT_EQ(mercadoria(), "E:LA");
    EXPECT_EQ(noBanco("select count(*) from cprpg where cprpgsta <> 'X' and cprpgcprcod <> 9100"), "0");
}

TEST_F(Frete, DeletingUndoesLinksFreightDocumentsAndTitle)
{
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    kv::DadosConhecimentoFrete d = conhecimento(1, 77, "30", {900});
    parcelas(d, {{1, "30"}});
    grava(d);
    // A launched document of another origin with the same number stays.
    tdb.exec("insert into doc (docempparcod, doccod, doctipo, docsta, docnum, docdevparcod) values (10, 9000, 'CRC', "
             "'LA', '77', 30)");
    EXPECT_TRUE(kv::FinanceiroEmAberto(10, 77, "1", 21));
    kv::ExcluiConhecimentoFrete(1, 10, 77, "1", 21, QLatin1Char('E'));
    EXPECT_EQ(noBanco("select count(*) from cfrete"), "0");
    EXPECT_EQ(noBanco("select count(*) from cfpg"), "0");
    EXPECT_EQ(vinculos(), "");
    EXPECT_EQ(itens(900), "1:0");
    EXPECT_EQ(noBanco("select string_agg(doccod || ':' || docsta, ' ' order by doccod) from doc where doccod <> 9000"),
              noBanco("select string_agg(doccod || ':EX', ' ' order by doccod) from doc where doccod <> 9000"));
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 9000"), "LA");
    EXPECT_EQ(noBanco("select string_agg(cprpgsta, '') from cprpg"), "X");
}

// The search lists every company's bills: one opened from another
// company's session is neither changed nor deleted there, and nothing of it
// moves.
TEST_F(Frete, ABillOfAnotherCompanyIsNeitherChangedNorDeletedInThisOne)
{
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    kv::DadosConhecimentoFrete d = conhecimento(1, 77, "30", {900});
    parcelas(d, {{1, "30"}});
    grava(d);
    const auto estado = [this] {
        return noBanco("select (select string_agg(cfrete_conhecimento || '/' || cfrete_comp_totalserv::numeric(10,2), "
                       "' ') from cfrete) || ' ' || (select string_agg(docsta, '' order by doccod) from doc) || ' ' || "
                       "(select string_agg(cprpgsta, '' order by cprpgcod) from cprpg)");
    };
    const QString antes = estado();
    CodigoEmpresa = 30;
    const QString recusa = "Este Conhecimento de Frete é da empresa 10: ele só pode ser alterado ou excluído nessa "
                           "empresa.";
    kv::DadosConhecimentoFrete e = edicao(d);
    parcelas(e, {{1, "20"}, {2, "10"}});
    for (const auto &tentativa : std::initializer_list<std::function<void()>>{
             [&] { grava(e); }, [&] { kv::ExcluiConhecimentoFrete(1, 10, 77, "1", 21, QLatin1Char('E')); }}) {
        QString mensagem;
        try {
            tentativa();
        } catch (const Exception &x) {
            mensagem = x.Message();
        }
        EXPECT_EQ(mensagem, recusa);
        EXPECT_EQ(estado(), antes);
    }
    CodigoEmpresa = 10;
    EXPECT_EQ(kv::RecusaEmpresaConhecimento(10), "");
}

// The carrier's bill 77 of series 2 shares the number of the bill deleted:
// its documents and title stay as they were.
TEST_F(Frete, DeletingABillLeavesTheDocumentsOfTheCarriersBillOfAnotherSeries)
{
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    nota(901, 5002, "100", {{2, 21, "100", "1"}});
    kv::DadosConhecimentoFrete serie1 = conhecimento(1, 77, "30", {900});
    parcelas(serie1, {{1, "30"}});
    grava(serie1);
    kv::DadosConhecimentoFrete serie2 = conhecimento(2, 77, "40", {901});
    serie2.serie = QStringLiteral("2");
    parcelas(serie2, {{1, "40"}});
    grava(serie2);
    const auto titulo = [this](const char *serie) {
        return noBanco(QStringLiteral("select string_agg(docsta || '/' || cprpgsta, ' ') from doc join cde on "
                                      "cdedoccod = doccod join cprpg on cprpgcprcod = cdecprpgcprcod and cprpgcod = "
                                      "cdecprpgcod join cpr on cprcod = cprpgcprcod where cprdocserie = '%1'")
                           .arg(QLatin1String(serie)));
    };
    const QString antes = titulo("2");
    kv::ExcluiConhecimentoFrete(1, 10, 77, "1", 21, QLatin1Char('E'));
    EXPECT_EQ(titulo("2"), antes);
    EXPECT_TRUE(antes.startsWith(QLatin1String("LA/"))) << antes.toStdString();
    EXPECT_EQ(titulo("1").split(' ').filter(QStringLiteral("LA/")), QStringList());
    EXPECT_EQ(vinculos(), "901>2");
}

TEST_F(Frete, ASettledDocumentOfTheTitleClosesTheFinancialPart)
{
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    kv::DadosConhecimentoFrete d = conhecimento(1, 77, "30", {900});
    parcelas(d, {{1, "30"}});
    grava(d);
    EXPECT_TRUE(kv::FinanceiroEmAberto(10, 77, "1", 21));
    tdb.exec("update doc set docsta = 'BA'");
    EXPECT_FALSE(kv::FinanceiroEmAberto(10, 77, "1", 21));
    // Another series or carrier is another bill.
    EXPECT_TRUE(kv::FinanceiroEmAberto(10, 77, "2", 21));
    EXPECT_TRUE(kv::FinanceiroEmAberto(10, 77, "1", 20));
}

// The screen looked at the title when the bill was shown; the finance
// settles its document before the deletion or the save gets there. Neither
// may cancel the title: that would reverse the payment.
TEST_F(Frete, ATitleSettledSinceTheScreenLookedIsNeitherDeletedNorRebuilt)
{
    nota(900, 5001, "100", {{1, 12, "100", "1"}});
    kv::DadosConhecimentoFrete d = conhecimento(1, 77, "30", {900});
    parcelas(d, {{1, "30"}});
    grava(d);
    ASSERT_TRUE(kv::FinanceiroEmAberto(10, 77, "1", 21));
    const auto titulo = [this] {
        return noBanco("select string_agg(docsta || '/' || cprpgsta, ' ' order by doccod) from doc join cde on "
                       "cdedoccod = doccod join cprpg on cprpgcprcod = cdecprpgcprcod and cprpgcod = cdecprpgcod");
    };
    const QString aberto = titulo();

    // The finance workstation settles the document and has not committed
    // when the deletion starts: the deletion waits for it, then refuses.
    TDatabase financeiro;
    financeiro.SetConnectionString(tdb.conninfo());
    financeiro.Open();
    financeiro.StartTransaction();
    vuzov = &financeiro;
    TControleTransacao::DefineDatabase(&financeiro);
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA', docdsta = now()"));
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);
    ASSERT_TRUE(financeiro.InTransaction());
    std::thread baixa([&] {
        kv::test::waitForLockWaiter(tdb);
        financeiro.Commit();
    });
    QString recusa;
    try {
        kv::ExcluiConhecimentoFrete(1, 10, 77, "1", 21, QLatin1Char('E'));
    } catch (const kv::BaseException &e) {
        recusa = e.message();
    }
    baixa.join();
    EXPECT_EQ(recusa, QString::fromUtf8(kv::MensagemExclusaoFinanceiroBaixado));
    const QString baixado = QString(aberto).replace(QStringLiteral("LA/"), QStringLiteral("BA/"));
    EXPECT_EQ(titulo(), baixado);
    EXPECT_EQ(noBanco("select count(*) from cfrete"), "1");
    EXPECT_EQ(vinculos(), "900>1");
    EXPECT_EQ(itens(900), "1:30");

    // A save that would rebuild the title (new instalments, or a new
    // number) is refused alike; one that keeps it goes through.
    kv::DadosConhecimentoFrete novasParcelas = edicao(d);
    parcelas(novasParcelas, {{1, "20"}, {2, "10"}});
    kv::DadosConhecimentoFrete novoNumero = edicao(d);
    novoNumero.numero = 78;
    for (const auto &e : {novasParcelas, novoNumero}) {
        SCOPED_TRACE(e.numero);
        try {
            grava(e);
            ADD_FAILURE() << "saved";
        } catch (const kv::BaseException &x) {
            EXPECT_EQ(x.message(), QString::fromUtf8(kv::MensagemGravacaoFinanceiroBaixado));
        }
        EXPECT_EQ(titulo(), baixado);
        EXPECT_EQ(noBanco("select cfrete_conhecimento from cfrete"), "77");
    }
    kv::DadosConhecimentoFrete mesmoTitulo = edicao(d);
    mesmoTitulo.total = Decimal::fromString(QStringLiteral("40"));
    grava(mesmoTitulo);
    EXPECT_EQ(titulo(), baixado);
    EXPECT_EQ(itens(900), "1:40");
}

} // namespace
