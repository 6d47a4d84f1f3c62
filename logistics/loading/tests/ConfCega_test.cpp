// The blind check without its screens: both spreads of a quantity over the
// order items (no database), the header data, the release in one
// transaction against a fault and a second workstation, and the choice of
// the loading of a check against a second workstation.
#include "logistics/loading/ConfCega.h"
#include "logistics/loading/TDMConfCega.h"

#include "core/tests/ApoioTelas.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "core/SqlHelpers.h"
#include "tests/support/LockWait.h"

#include "tests/support/CargaStatusPedido.h"
#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

using kv::Decimal;

// Parses each text, in order, into a Decimal, so the spread cases can give item quantities such as
// "2.5" or "1000.5" as strings.
std::vector<Decimal> decimais(std::initializer_list<const char *> textos)
{
    std::vector<Decimal> v;
    for (const char *t : textos)
        v.push_back(Decimal::fromString(QString::fromLatin1(t)));
    return v;
}

// Reads a header field as a Decimal and turns it into a double. A field that is not a number
// records a failure naming the variant's type, and the test still goes on with a default Decimal.
double numero(const QVariant &v)
{
    Decimal d;
    EXPECT_TRUE(Decimal::fromVariant(v, &d)) << v.typeName();
    return d.toDouble();
}

// Joins each Decimal's own text with single spaces, so {2, 2} reads "2 2" and an empty vector
// gives an empty string.
QString texto(const std::vector<Decimal> &v)
{
    QStringList partes;
    for (const Decimal &d : v)
        partes << d.toString();
    return partes.join(QLatin1Char(' '));
}

// One row of a spread table: the quantity to spread, what each item attends, in item order, and
// the expected spread as texto() writes it.
struct CasoRateio {
    const char *nome;
    const char *quantidade;
    std::initializer_list<const char *> atendidas;
    const char *esperado; // "" when the items are left as they are
};

// RateiaConferencia may return no value. The test turns that into a null QString, which compares
// equal to the empty expected text of the refused cases.
TEST(RateioConferenciaCega, SpreadsTheCountOverTheItems)
{
    // In every case that gives a spread, the items add up to the count: 2 + 2 = 4 and 7 + 15 + 23
    // = 45. A count of 61 over items attending 60 is refused.
    const CasoRateio casos[] = {
        {"two orders 3 and 2 counted 4", "4", {"3", "2"}, "2 2"},
        {"never counted", "0", {"3", "2", "7"}, "0 0 0"},
        {"counted as attended", "60", {"10", "20", "30"}, "10 20 30"},
        {"the served case", "45", {"10", "20", "30"}, "7 15 23"},
        // The rest is larger than the first item: it goes on to the next
        // instead of leaving the first below zero.
        {"never counted, fractional", "0", {"1", "2.5"}, "0 0"},
        {"more counted than attended", "61", {"10", "20", "30"}, ""},
        {"nothing attended", "0", {"0"}, ""},
    };
    // The case name goes into the failure message, so a broken row names itself.
    for (const auto &c : casos) {
        const auto r = kv::RateiaConferencia(Decimal::fromString(QString::fromLatin1(c.quantidade)), decimais(c.atendidas));
        EXPECT_EQ(r ? texto(*r) : QString(), QString::fromLatin1(c.esperado)) << c.nome;
    }
}

// RateiaDivergencia always returns a vector and refuses by throwing. The loop checks the text and
// also the sum of every spread.
TEST(RateioDivergencia, DistributesTheLoadedQuantity)
{
    // Worked sums: 0.3 + 2.25 + 0.75 = 3.3 and 0 + 0.5 + 0.5 = 1. Fractional items can keep their
    // whole amount while another takes the fraction.
    const CasoRateio casos[] = {
        {"the worked example", "45", {"10", "20", "30"}, "7 15 23"},
        {"equal to served", "60", {"10", "20", "30"}, "10 20 30"},
        {"zero", "0", {"10", "20", "30"}, "0 0 0"},
        {"fractional items", "3.3", {"1.5", "2.25", "0.75"}, "0.3 2.25 0.75"},
        {"fractional, less than a unit to take", "0.5", {"0.4", "0.4"}, "0.1 0.4"},
        // A unit or more to take back and no item holding a whole unit: the
        // passes stop and the fraction settles it.
        {"fractional, no item can give a unit", "0", {"0.6", "0.6", "0.6"}, "0 0 0"},
        {"thousands over a few items", "1", {"5000", "3000", "1000.5"}, "0 0.5 0.5"},
    };
    for (const auto &c : casos) {
        const auto r = kv::RateiaDivergencia(Decimal::fromString(QString::fromLatin1(c.quantidade)), decimais(c.atendidas));
        EXPECT_EQ(texto(r), QString::fromLatin1(c.esperado)) << c.nome;
        // Adds up the spread so each case also proves that no quantity is lost or made, for
        // example 10 + 20 + 30 = 60.
        Decimal soma;
        for (const Decimal &d : r)
            soma += d;
        EXPECT_EQ(soma, Decimal::fromString(QString::fromLatin1(c.quantidade))) << c.nome << ": the items add up to Q";
    }
    // 61 is asked of items attending 10 + 20 + 30 = 60. If the call returns instead of throwing,
    // ADD_FAILURE records it.
    try {
        kv::RateiaDivergencia(Decimal(61), decimais({"10", "20", "30"}));
        ADD_FAILURE() << "accepted more than served";
    } catch (const kv::ERecusaQuantidade &e) {
        // The refusal text is compared exactly, so any change to its wording fails here.
        EXPECT_EQ(e.Message(),
                  "A qtde. atendida no carregamento não pode ser maior que a qtde atendida no pedido.");
    }
}

// ValidaProdutoAnalisado returns an empty string for a row that passes, or else the first rule it
// breaks, with product, packaging and both quantities formatted with thousands separators.
TEST(AnaliseConferenciaCega, ProductRowsAndVolumesThatBlockTheRelease)
{
    kv::ProdutoAnalisado p;
    p.produto = 7;
    p.descricao = QStringLiteral("ARROZ");
    p.embalagem = QStringLiteral("CX");
    // The separated 1500 is above the 1200 asked in the delivery list, so the list rule fires
    // before the spread rule is looked at.
    p.separada = Decimal(1500);
    p.romaneio = Decimal(1200);
    EXPECT_EQ(kv::ValidaProdutoAnalisado(p),
              "A quantidade separada não pode ser maior que a quantidade pedida no romaneio.\r\nProduto: 7 - ARROZ CX"
              "\r\nQtde Separada : 1.500,00\r\nQtde Romaneio: 1.200,00");
    // The separated 5 is now within the list, but the spread 4 differs from it, so the spread rule
    // names both.
    p.separada = Decimal(5);
    p.rateada = Decimal(4);
    EXPECT_EQ(kv::ValidaProdutoAnalisado(p), "A quantidade separada não está rateada corretamente.\r\nProduto: 7 - ARROZ "
                                             "CX\r\nQtde Separada : 5,00\r\nQtde informada: 4,00");
    // Separated and spread agree at 5, so the row passes.
    p.rateada = Decimal(5);
    EXPECT_EQ(kv::ValidaProdutoAnalisado(p), "");
    // Never counted, spread to nothing: passes.
    p.separada.reset();
    p.rateada.reset();
    EXPECT_EQ(kv::ValidaProdutoAnalisado(p), "");

    // Takes (order, volumes) pairs. Orders 4 and 5 both have 0 volumes, yet the message names only
    // order 4.
    EXPECT_EQ(kv::ValidaVolumes({{1, 2}, {4, 0}, {5, 0}}), "Preencha o Volume do Pedido: 4");
    EXPECT_EQ(kv::ValidaVolumes({{1, 2}}), "");
}

// Loading 500 in separation with orders 1 (10 of product 1 at 5.00) and 2
// (4 of product 1, 6 of product 2 at 2.00), order 3 of another loading; the
// company checks by loading; check 1 is live on loading 500.
struct ConferenciaCega : ::testing::Test, kv::test::BancoDeTela {
    // Seeds the data before opening check 1, because the model reads the confcega row that the
    // seed inserts. The session company and user are set first for the code under test.
    ConferenciaCega()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // Turns on the blind check by loading with product mode 1. Loadings 500 and 501 are both
        // in separation and not yet released.
        tdb.exec("update conf set conf_usa_conf_cega = 'S', conf_tipo_conf_cega = 1, conf_modo_produto = 1;"
                 "insert into car (carcod, carempparcod, carsta, car_conf_cega_liberado, carcadhorario) values "
                 "(500, 1, 'MP', 'N', '2026-03-04 08:00'), (501, 1, 'MP', 'N', '2026-03-04 08:00')");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 2, 101, 4, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 3, 102, 1, 6, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 501"));
        // Adds order 2's second line, then recomputes each line's total as loaded quantity times
        // price and each order's loaded total from its lines. Order 2 comes to 4 × 5 + 6 × 2 = 32.
        // Check 1 is then created live ('AA') on loading 500, with no order.
        tdb.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
                 "pvivlven, pvivltotal) values (2, 1, 2, 2, 6, 6, 6, 2, 12);"
                 "update pvi set pvivltotal = pviqtdeatecar * pvivlven;"
                 "update pv set pvvltotalatecar = (select sum(pvivltotal) from pvi where pvipvcod = pvcod);"
                 "insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta, cc_tipo_conf_cega) values "
                 "(1, 1, 500, 0, 'AA', 1)");
        abre(1);
    }
    // Drops the model, then its source, then the query, the reverse of how they are built. The
    // company and user are then cleared so the next test does not inherit them.
    ~ConferenciaCega() override
    {
        modelo.reset();
        fonte.reset();
        consulta.reset();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Drops the old model and source before the query is replaced. Assigning consulta destroys the
    // old query, and neither may still point at it.
    void abre(int cccod)
    {
        modelo.reset();
        fonte.reset();
        // The check's code is bound to :0, so the model reads exactly that confcega row.
        consulta = AbreConsulta(QStringLiteral("select * from confcega where cccod = :0"), cccod);
        fonte = std::make_unique<TDataSource>(consulta.get());
        modelo = kv::CriaModelo<kv::ModeloConfCega>(fonte.get());
    }
    // One text per order in code order, "code:released:volumes:loaded total". '-' marks a null
    // release flag and -1 null volumes, for example "3:N:-1:5".
    QString pedidos() const
    {
        return noBanco("select string_agg(pvcod || ':' || coalesce(pv_conf_cega_liberado, '-') || ':' || "
                       "coalesce(pvvol, -1) || ':' || pvvltotalatecar, ',' order by pvcod) from pv");
    }
    // One text per line, "order/line product:loaded quantity:total:action", ordered by order and
    // product, with '-' when no action was written.
    QString itens() const
    {
        return noBanco("select string_agg(pvipvcod || '/' || pviprocod || ':' || pviqtdeatecar || ':' || pvivltotal || "
                       "':' || coalesce(pviacao, '-'), ',' order by pvipvcod, pviprocod) from pvi");
    }
    // Runs the work as another workstation inside its open transaction,
    // which commits once this workstation waits for its lock.
    template <class F>
    std::thread outraEstacao(TDatabase &outra, F trabalho)
    {
        return kv::test::OutraEstacao(tdb, db, outra, trabalho);
    }
    // The query holds the check's row, the data source wraps it and the model reads through the
    // source. abre() and the destructor keep that order.
    std::unique_ptr<TQuery> consulta;
    std::unique_ptr<TDataSource> fonte;
    std::unique_ptr<kv::ModeloConfCega> modelo;
    // Passed to every release and written into each changed line's action after "ATUALIZACAO DE
    // VALOR TOTAL - ".
    const QString banner = QStringLiteral("ANÁLISE DE CONFERÊNCIA CEGA [v15.04.09.02]");
};

TEST_F(ConferenciaCega, HeaderCountsOnlyWhatIsLoaded)
{
    // Check 1 was created with type 1, and the configuration uses type 1, so it is a loading check
    // that adds scans to the count.
    EXPECT_TRUE(modelo->PorCarregamento());
    EXPECT_TRUE(modelo->AcumulaQuantidade());
    // Orders 1 and 2 (value 50 + 32), weight 2.5 × 14 + 1 × 6, volume
    // 0.5 × 14 + 0.1 × 6, two sale orders.
    QVariantList h = modelo->DadosCabecalho();
    // A loading check's header has seven fields. Index 0 is not checked; 1 is the order count and
    // 6 the loading's status.
    ASSERT_EQ(h.size(), 7);
    EXPECT_EQ(h[1].toInt(), 2);
    // Value 50 + 32 = 82, weight 2.5 × 14 + 1 × 6 = 41 and volume 0.5 × 14 + 0.1 × 6 = 7.6.
    EXPECT_EQ(numero(h[2]), 82.0);
    EXPECT_EQ(numero(h[3]), 41.0);
    EXPECT_EQ(numero(h[4]), 7.6);
    EXPECT_EQ(h[5].toInt(), 2);
    EXPECT_EQ(h[6].toString(), "MP");

    // Nothing attended: zeros, not an empty row.
    tdb.exec("update pv set pvvltotalatecar = 0; update pvi set pviqtdeatecar = 0");
    // The model is not reopened, yet the new zeros show: the header is read from the database on
    // each call.
    h = modelo->DadosCabecalho();
    EXPECT_EQ(h[1].toInt(), 0);
    EXPECT_EQ(numero(h[2]), 0.0);
    EXPECT_EQ(numero(h[3]), 0.0);
    EXPECT_EQ(h[5].toInt(), 0);
}

TEST_F(ConferenciaCega, ReleaseWritesItemsOrdersAndTheLoadingTogether)
{
    // Counted 12 of product 1: the analysis left 9 and 3; product 2 as it
    // was. Order 2 is missing from the volume list: 0 volumes.
    // Order 3 is on another loading: its item is not written.
    const QList<kv::ItemLiberado> liberados{
        {1, 1, Decimal(9)}, {2, 1, Decimal(3)}, {2, 2, Decimal(6)}, {3, 1, Decimal(0)}};
    // Only order 1 has a volume entry, so it gets 2 and order 2 gets 0. Each ItemLiberado gives
    // order, line and loaded quantity.
    modelo->Liberar(liberados, {{1, 2}}, 0, banner);
    // Only loading 500, the check's own, is flagged released. Loading 501 stays 'N'.
    EXPECT_EQ(noBanco("select car_conf_cega_liberado from car where carcod = 500"), "S");
    EXPECT_EQ(noBanco("select car_conf_cega_liberado from car where carcod = 501"), "N");
    // Order totals come from the new quantities: 9 × 5 = 45.00, and 3 × 5 + 6 × 2 = 27.00. Order
    // 3, on loading 501, is untouched.
    EXPECT_EQ(pedidos(), "1:S:2:45.00,2:S:0:27.00,3:N:-1:5");
    const QString acao = QStringLiteral("ATUALIZACAO DE VALOR TOTAL - ") + banner;
    EXPECT_EQ(itens(), QStringLiteral("1/1:9:45.00:%1,2/1:3:15.00:%1,2/2:6:12:-,3/1:1:5:-").arg(acao))
        << "an item whose value did not change keeps its row";
    // Releasing does not change the check's own status.
    EXPECT_EQ(noBanco("select ccsta from confcega where cccod = 1"), "AA");

    // Released: a second release writes nothing.
    try {
        // A release of a loading already released is refused before anything is written.
        modelo->Liberar({{1, 1, Decimal(1)}}, {}, 0, banner);
        ADD_FAILURE() << "released twice";
    } catch (const kv::ERecusaConferencia &e) {
        EXPECT_EQ(e.Message(), "Este carregamento já foi liberado.");
    }
    // Order 1's line keeps the 9 of the first release, not the 1 of the refused one.
    EXPECT_EQ(noBanco("select pviqtdeatecar from pvi where pvipvcod = 1"), "9");
    // The refused release leaves no transaction open on this connection.
    EXPECT_FALSE(db.InTransaction());
}

// Two lines of one product in one order attend 3 and 2; counted 3, the
// spread leaves 1 and 2, and each line keeps its own.
TEST_F(ConferenciaCega, EachLineOfAProductKeepsItsOwnLoadedQuantity)
{
    // Order 1 gets two lines of product 1, attending 3 and 2, so each line is told apart by its
    // pviseq.
    tdb.exec("update pvi set pviqtde = 3, pviqtdeate = 3, pviqtdeatecar = 3 where pvipvcod = 1;"
             "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
             "pvivlven) values (1, 1, 1, 1, 2, 2, 2, 5)");
    // Count 3 over lines attending 3 and 2 gives 1 and 2, which add back to 3.
    const auto rateio = kv::RateiaConferencia(Decimal(3), decimais({"3", "2"}));
    ASSERT_TRUE(rateio);
    EXPECT_EQ(texto(*rateio), "1 2");
    modelo->Liberar({{1, 1, (*rateio)[0]}, {1, 2, (*rateio)[1]}}, {{1, 1}, {2, 1}}, 0, banner);
    // Each line keeps its own quantity and total: 1 × 5 = 5.00 and 2 × 5 = 10.00.
    EXPECT_EQ(noBanco("select string_agg(pviseq || ':' || pviqtdeatecar || ':' || pvivltotal, ',' order by pviseq) "
                      "from pvi where pvipvcod = 1"),
              "1:1:5.00,2:2:10.00");
}

// What the release is given for order 1's line (attending 10), one case at
// a time on a loading not yet released: refused with nothing written, or
// stored exactly.
TEST_F(ConferenciaCega, TheReleaseRefusesImpossibleLoadedQuantities)
{
    const char *const negativa = "A quantidade não pode ser negativa.";
    const char *const acima = "A qtde. atendida no carregamento não pode ser maior que a qtde. atendida no pedido.";
    // Each case gives order 1's loaded quantity, or nothing at all, with the expected refusal (""
    // when stored) and the stored result.
    const struct {
        const char *caso;
        std::optional<Decimal> qtde;
        const char *mensagem; // empty when stored
        const char *gravado;  // order 1's line and the loading's flag after it
    } casos[] = {
        {"negative", Decimal(-1), negativa, "10:N"},
        {"a fraction below zero", Decimal::fromString(QStringLiteral("-0.001")), negativa, "10:N"},
        {"above what the line attends", Decimal(11), acima, "10:N"},
        {"zero", Decimal(0), "", "0:S"},
        {"exactly what it attends", Decimal(10), "", "10:S"},
        {"a fraction", Decimal::fromString(QStringLiteral("9.5")), "", "9.5:S"},
        {"empty", std::nullopt, "", "-:S"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Every case starts from an unreleased loading with lines at 10 and 4. Without this reset
        // the first stored case would leave the loading released for the rest.
        tdb.exec("update car set car_conf_cega_liberado = 'N'; update pv set pv_conf_cega_liberado = 'N';"
                 "update pvi set pviqtdeatecar = 10 where pvipvcod = 1;"
                 "update pvi set pviqtdeatecar = 4 where pvipvcod = 2 and pviseq = 1");
        QString mensagem;
        try {
            // A sound line of order 2 goes with it: a refusal leaves it too.
            modelo->Liberar({{2, 1, Decimal(2)}, {1, 1, c.qtde}}, {{1, 1}, {2, 1}}, 0, banner);
        } catch (const kv::ERecusaQuantidade &e) {
            // Only quantity refusals are caught. Any other exception ends the test.
            mensagem = e.Message();
        }
        EXPECT_EQ(mensagem, QString::fromUtf8(c.mensagem));
        // Joins order 1's line to loading 500 to read both at once. A null quantity reads '-', so
        // "-:S" means stored empty and released.
        EXPECT_EQ(noBanco("select coalesce(pviqtdeatecar::text, '-') || ':' || car_conf_cega_liberado from pvi, car "
                          "where pvipvcod = 1 and carcod = 500"),
                  c.gravado);
        // Order 2's sound line is written with 2 only when the whole release goes through, and
        // stays 4 when it is refused.
        EXPECT_EQ(noBanco("select pviqtdeatecar from pvi where pvipvcod = 2 and pviseq = 1"),
                  *c.mensagem ? "4" : "2");
        // After either outcome no transaction is left open.
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(ConferenciaCega, AFaultOnTheLastOrderRollsEverythingBack)
{
    // The trigger raises on every update of order 2's row, so the release fails after it has
    // started writing.
    tdb.exec("create function falha_pv() returns trigger language plpgsql as $$ begin if new.pvcod = 2 then "
             "raise exception 'falha no pedido 2'; end if; return new; end $$;"
             "create trigger falha_pv before update on pv for each row execute function falha_pv()");
    // Orders and lines are recorded before the call, so the test can prove all of them are
    // restored.
    const QString antes = pedidos() + itens();
    // Any BaseException passes here: what matters is that the fault reaches the caller.
    EXPECT_THROW(modelo->Liberar({{1, 1, Decimal(9)}, {2, 1, Decimal(3)}}, {{1, 2}, {2, 1}}, 0, banner),
                 kv::BaseException);
    EXPECT_EQ(pedidos() + itens(), antes);
    EXPECT_EQ(noBanco("select car_conf_cega_liberado from car where carcod = 500"), "N");
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(ConferenciaCega, ReleasingAnOrderCheck)
{
    // Switches to checks by order and adds check 2 on order 2 alone, with no loading.
    tdb.exec("update conf set conf_tipo_conf_cega = 0;"
             "insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta, cc_tipo_conf_cega) values "
             "(2, 1, 0, 2, 'AA', 0)");
    abre(2);
    EXPECT_FALSE(modelo->PorCarregamento());
    const QVariantList h = modelo->DadosCabecalho();
    // An order check's header has five fields, starting with the customer's code and name and
    // ending with the order's status.
    ASSERT_EQ(h.size(), 5);
    EXPECT_EQ(h[0].toInt(), 101);
    EXPECT_EQ(h[1].toString(), "CLIENTE B");
    EXPECT_EQ(h[4].toString(), "MP");
    // Values already right: no item row changes, the order is released.
    modelo->Liberar({}, {}, 3, banner);
    EXPECT_EQ(pedidos(), "1:N:-1:50,2:S:3:32.00,3:N:-1:5");
    // Order 2's values were already right, so no line gets an action.
    EXPECT_EQ(noBanco("select count(*) from pvi where pviacao is not null"), "0");
    // An order check releases the order, never its loading.
    EXPECT_EQ(noBanco("select car_conf_cega_liberado from car where carcod = 500"), "N");
}

TEST_F(ConferenciaCega, TwoWorkstationsReleasingTheSameLoading)
{
    // The other workstation has released it inside its open transaction.
    TDatabase outra;
    // The other workstation changes order 1's line to 8 and releases the loading with 1 volume for
    // order 1 inside its open transaction.
    std::thread termina = outraEstacao(outra, [&] {
        ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = 8 where pvipvcod = 1"));
        modelo->LiberarCarregamento({{1, 1}, {2, 1}}, banner);
    });
    // This release waits on the other's lock. Once the other commits, it finds the loading
    // released and is refused.
    EXPECT_THROW(modelo->Liberar({{1, 1, Decimal(10)}}, {{1, 5}}, 0, banner), kv::ERecusaConferencia);
    termina.join();
    // Order 1 keeps the other's 8 and 1 volume, not the 10 and 5 of this release.
    EXPECT_EQ(noBanco("select pviqtdeatecar || ':' || pvvol from pvi join pv on pvcod = pvipvcod where pvcod = 1"),
              "8:1")
        << "the second wrote nothing";
}

// Between the analysis and its release another workstation invoices,
// excludes or opens what the check releases: refused, naming why, with
// nothing written (an invoiced order's values stay as invoiced).
TEST_F(ConferenciaCega, ALoadingOrOrderMovedSinceTheAnalysisIsNotReleased)
{
    // Makes user 9 an online clerk, so marking order 2 as held by that user shows that user's name
    // in the refusal, and adds order check 2.
    tdb.exec("insert into par (parcod, pardes, parfan, parsit) values (9, 'CLARA VENDEDORA', 'CLARA', 'A');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (1, 9);"
             "insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta, cc_tipo_conf_cega) values "
             "(2, 1, 0, 2, 'AA', 0)");
    const QString indisponivel = QStringLiteral("Este pedido não está mais disponível para alteração.\r\n");
    const struct {
        const char *caso;
        int conferencia;
        const char *outraEstacao;
        QString recusa;
    } casos[] = {
        {"the loading invoiced", 1, "update car set carsta = 'FT' where carcod = 500",
         "O carregamento 500 não está mais disponível para alteração.\r\nSituação atual: FT."},
        {"the loading excluded", 1, "update car set carsta = 'EX' where carcod = 500",
         "O carregamento 500 não está mais disponível para alteração.\r\nSituação atual: EX."},
        {"an order of the loading invoiced alone", 1, "update pv set pvsta = 'FT' where pvcod = 2",
         indisponivel + "Situação atual: FT."},
        {"the order invoiced", 2, "update pv set pvsta = 'FT' where pvcod = 2", indisponivel + "Situação atual: FT."},
        {"the order open at a clerk's screen", 2, "update pv set pvusuparcodalterando = 9 where pvcod = 2",
         "Este pedido não pode ser alterado pois já está sendo pelo usuário :CLARA VENDEDORA!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Puts loading 500 and orders 1 and 2 back in separation, not held by a clerk, before each
        // case.
        tdb.exec(KV_CARGA_STATUS "update car set carsta = 'MP' where carcod = 500;"
                 "update pv set pvsta = 'MP', pvusuparcodalterando = 0 where pvcod in (1, 2)");
        tdb.exec("update car set car_conf_cega_liberado = 'N'; update pv set pv_conf_cega_liberado = 'N'");
        // The configured type follows the check under test: 1 for loading check 1, 0 for order
        // check 2.
        tdb.exec(QStringLiteral("update conf set conf_tipo_conf_cega = %1").arg(c.conferencia == 1 ? 1 : 0));
        // The model is opened before the change below, so it keeps the state the analysis saw.
        abre(c.conferencia);
        // The change lands between the analysis and its release.
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "%1").arg(QLatin1String(c.outraEstacao)));
        const QString antes = pedidos() + itens();
        QString recusa;
        try {
            // Both cases release order 2's line, so a change to either the loading or the order
            // blocks it.
            modelo->Liberar({{2, 1, Decimal(2)}}, {{1, 2}, {2, 1}}, 1, banner);
        } catch (const kv::ERecusaConferencia &e) {
            recusa = e.message();
        }
        // The refusal names what moved: the loading with its status, the order with its status, or
        // the clerk holding it.
        EXPECT_EQ(recusa, c.recusa);
        EXPECT_EQ(pedidos() + itens(), antes) << "nothing written";
        EXPECT_EQ(noBanco("select car_conf_cega_liberado from car where carcod = 500"), "N");
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(ConferenciaCega, TwoWorkstationsChoosingTheSameLoadingGetOneCheck)
{
    // Checks 10 and 11 are both live and have no loading yet.
    tdb.exec("insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta, cc_tipo_conf_cega) values "
             "(10, 1, 0, 0, 'AA', 1), (11, 1, 0, 0, 'AA', 1)");
    TDatabase outra;
    // The other workstation links check 10 to loading 501 inside its open transaction, and this
    // one links check 11 to it too.
    std::thread termina = outraEstacao(outra, [] { kv::VinculaAlvoConferencia(10, 1, 501, 1, 4); });
    try {
        // This call waits for the other's commit, then finds loading 501 taken by check 10.
        kv::VinculaAlvoConferencia(11, 1, 501, 1, 3);
        ADD_FAILURE() << "two checks of one loading";
    } catch (const kv::ERecusaConferencia &e) {
        EXPECT_EQ(e.Message(), "Este carregamento já está na conferência 10.");
    }
    termina.join();
    // Only check 10 holds loading 501; check 11 is left with loading 0.
    EXPECT_EQ(noBanco("select string_agg(cccod || ':' || cccarcod, ',' order by cccod) from confcega where cccod >= 10"),
              "10:501,11:0");

    // Released, deleted check, loading out of separation: each refused.
    const struct {
        const char *preparo;
        int cccod;
        const char *mensagem;
    } casos[] = {
        {"update car set car_conf_cega_liberado = 'S' where carcod = 501", 11, "Este carregamento já foi liberado."},
        {"update car set carsta = 'FT' where carcod = 501", 11,
         "O carregamento 501 não está mais disponível para alteração.\r\nSituação atual: FT."},
        {"update confcega set ccsta = 'EX' where cccod = 10; update confcega set ccsta = 'EX' where cccod = 11", 11,
         "Esta conferência foi excluída."},
    };
    // Each change is committed on its own before the call, so the call sees it. Loading 501 is
    // restored afterward.
    for (const auto &c : casos) {
        tdb.exec("begin");
        tdb.exec(c.preparo);
        tdb.exec("commit");
        try {
            kv::VinculaAlvoConferencia(c.cccod, 1, 501, 1, 3);
            ADD_FAILURE() << c.preparo;
        } catch (const kv::ERecusaConferencia &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem)) << c.preparo;
        }
        tdb.exec("update car set car_conf_cega_liberado = 'N', carsta = 'MP' where carcod = 501");
    }
    EXPECT_FALSE(db.InTransaction());
}

// Builds a count on check 1 for loading 500 (type 1) by user 3, with the packaging code equal to
// the product's. acumula chooses adding to the count over replacing it.
kv::ContagemConferencia contagem(int produto, const char *qtde, bool acumula)
{
    kv::ContagemConferencia c;
    c.cccod = 1;
    c.empresa = 1;
    c.tipo = 1;
    c.codigo = 500;
    c.produto = produto;
    c.embalagem = produto;
    c.qtde = Decimal::fromString(QString::fromLatin1(qtde));
    c.acumula = acumula;
    c.usuario = 3;
    return c;
}

// Returns the refusal text, or a null QString when the count is taken. Other exceptions pass on to
// the test.
QString recusa(const kv::ContagemConferencia &c)
{
    try {
        kv::LancaItemConferencia(c);
    } catch (const kv::ERecusaConferencia &e) {
        return e.Message();
    }
    return QString();
}

TEST_F(ConferenciaCega, CountingIsCappedByWhatTheOrdersRequest)
{
    // Product 1 is asked 10 by order 1 plus 4 by order 2, which makes 14.
    EXPECT_EQ(kv::QtdeRequisitada(1, 500, 1, 1, 1), Decimal(14));
    // Accumulating: 14 scans pass, the 15th is refused and the count stays.
    for (int i = 0; i < 14; ++i)
        kv::LancaItemConferencia(contagem(1, "1", true));
    EXPECT_EQ(recusa(contagem(1, "1", true)), "A quantidade informada é SUPERIOR à quantidade requisitada!");
    // A single row holds the count of 14, created and last changed by user 3.
    EXPECT_EQ(noBanco("select cciqtde || ':' || ccicadusuparcod || ':' || ccialtusuparcod from cci"), "14:3:3");

    // Informing: the typed quantity replaces the count, exactly the
    // requested one passes.
    EXPECT_EQ(kv::LancaItemConferencia(contagem(2, "6", false)), Decimal(6));
    // Informing replaces the count: 2 follows 6, not 8.
    EXPECT_EQ(kv::LancaItemConferencia(contagem(2, "2", false)), Decimal(2));
    // 7 is over the 6 asked, so it is refused and the 2 stays.
    EXPECT_EQ(recusa(contagem(2, "7", false)), "A quantidade informada é SUPERIOR à quantidade requisitada!");

    auto semCarregamento = contagem(1, "1", true);
    semCarregamento.codigo = 0;
    auto semProduto = contagem(0, "1", true);
    auto semEmbalagem = contagem(1, "1", true);
    semEmbalagem.embalagem = 0;
    const struct {
        kv::ContagemConferencia c;
        const char *mensagem;
    } casos[] = {
        {semCarregamento, "Informe o Carregamento da conferência."},
        {semProduto, "Informe o produto."},
        {semEmbalagem, "Informe a embalagem de venda."},
        {contagem(2, "0", false), "A quantidade deve ser maior que zero!"},
        // Product 2 in packaging 1 is not in the loading: nothing requested.
        {[] { auto c = contagem(2, "1", true); c.embalagem = 1; return c; }(),
         "A quantidade informada é SUPERIOR à quantidade requisitada!"},
    };
    // Each case is refused before anything is written, and the message is streamed as the case's
    // name.
    for (const auto &c : casos)
        EXPECT_EQ(recusa(c.c), QString::fromUtf8(c.mensagem)) << c.mensagem;
    // Only the two accepted counts have rows; none of the refused ones added any.
    EXPECT_EQ(noBanco("select string_agg(cciprocod || '/' || cciuvecod || ':' || cciqtde, ',' order by cciprocod) from cci"),
              "1/1:14,2/2:2");
}

TEST_F(ConferenciaCega, SavingAddsZeroRowsAndDeletingKeepsTheCounts)
{
    // Order 1 gets a line of product 2 in packaging 2, so the loading asks for a pair not yet
    // counted.
    tdb.exec("insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
             "pvivlven) values (1, 1, 2, 2, 1, 1, 1, 2)");
    kv::LancaItemConferencia(contagem(1, "3", false));
    // Saving twice gives one zero row for product 2 and keeps the count of 3: the second save adds
    // nothing.
    kv::CompletaItensConferencia(1, 1, 500, 1, 3);
    kv::CompletaItensConferencia(1, 1, 500, 1, 3);
    EXPECT_EQ(noBanco("select string_agg(cciprocod || '/' || cciuvecod || ':' || cciqtde, ',' order by cciprocod) from cci"),
              "1/1:3,2/2:0")
        << "one zero row per product and packaging, the count kept";
    // Deleting the check marks it 'EX' and leaves its two count rows in place.
    kv::ExcluiConferencia(1, 1);
    EXPECT_EQ(noBanco("select ccsta || ':' || (select count(*) from cci) from confcega where cccod = 1"), "EX:2");
}

// Another workstation releases the check's loading (or order) while a
// count or the check's save is on its way: refused with the release's own
// message, nothing counted.
TEST_F(ConferenciaCega, ACountAfterTheReleaseIsRefusedWritingNothing)
{
    TDatabase outra;
    // The other workstation releases loading 500 inside its open transaction. The count below
    // waits for it, then sees it released.
    std::thread termina = outraEstacao(outra, [&] { modelo->LiberarCarregamento({{1, 1}, {2, 1}}, banner); });
    EXPECT_EQ(recusa(contagem(1, "1", true)), "Este carregamento já foi liberado.");
    termina.join();
    EXPECT_FALSE(db.InTransaction());

    // Order check 2 is added with order 2 already released, so the order path is refused at once.
    tdb.exec("insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta, cc_tipo_conf_cega) values "
             "(2, 1, 0, 2, 'AA', 0); update pv set pv_conf_cega_liberado = 'S' where pvcod = 2");
    auto doPedido = contagem(2, "1", true);
    doPedido.cccod = 2;
    doPedido.tipo = 0;
    doPedido.codigo = 2;
    EXPECT_EQ(recusa(doPedido), "Este pedido já foi liberado.");
    const struct {
        int cccod, tipo, codigo;
        const char *mensagem;
    } salvamentos[] = {
        {1, 1, 500, "Este carregamento já foi liberado."},
        {2, 0, 2, "Este pedido já foi liberado."},
    };
    // Saving a check is refused with the same message as the count, for both the loading and the
    // order path.
    for (const auto &c : salvamentos) {
        QString mensagem;
        try {
            kv::CompletaItensConferencia(c.cccod, c.tipo, c.codigo, 1, 3);
        } catch (const kv::ERecusaConferencia &e) {
            mensagem = e.Message();
        }
        EXPECT_EQ(mensagem, QString::fromUtf8(c.mensagem));
    }
    // No refused count or save left a row.
    EXPECT_EQ(noBanco("select count(*) from cci"), "0") << "nothing counted";
}

// A loading or order that left separation after the check took it
// (invoiced, excluded, given back) is counted and saved no more: each step
// asks the one rule of the check's loading or order, nothing counted.
TEST_F(ConferenciaCega, ACountOrSaveOnALoadingOrOrderMovedMeanwhileIsRefused)
{
    tdb.exec("insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta, cc_tipo_conf_cega) values "
             "(2, 1, 0, 2, 'AA', 0)");
    // The order refusals share this text and differ only in the status that follows.
    const QString pedido = QStringLiteral("Este pedido não está mais disponível para alteração.\r\nSituação atual: ");
    const struct {
        const char *caso;
        int tipo;
        const char *outraEstacao;
        QString recusa;
    } casos[] = {
        {"the loading invoiced", 1, "update car set carsta = 'FT' where carcod = 500",
         "O carregamento 500 não está mais disponível para alteração.\r\nSituação atual: FT."},
        {"the loading excluded", 1, "update car set carsta = 'EX' where carcod = 500",
         "O carregamento 500 não está mais disponível para alteração.\r\nSituação atual: EX."},
        {"the order invoiced", 0, "update pv set pvsta = 'FT' where pvcod = 2", pedido + "FT."},
        {"the order given back", 0, "update pv set pvsta = 'AA' where pvcod = 2", pedido + "AA."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Restores loading 500 and orders 1 and 2 to separation before each case.
        tdb.exec(KV_CARGA_STATUS "update car set carsta = 'MP' where carcod = 500;"
                 "update pv set pvsta = 'MP' where pvcod in (1, 2)");
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "%1").arg(QLatin1String(c.outraEstacao)));
        // Counts product 2. For the order cases the count moves to check 2, type 0, on order 2.
        auto conta = contagem(2, "1", true);
        if (c.tipo == 0) {
            conta.cccod = 2;
            conta.tipo = 0;
            conta.codigo = 2;
        }
        EXPECT_EQ(recusa(conta), c.recusa);
        QString salvamento;
        try {
            // The save is given the same check, type and code as the count, and must give the same
            // refusal.
            kv::CompletaItensConferencia(conta.cccod, conta.tipo, conta.codigo, 1, 3);
        } catch (const kv::ERecusaConferencia &e) {
            salvamento = e.Message();
        }
        EXPECT_EQ(salvamento, c.recusa);
        EXPECT_EQ(noBanco("select count(*) from cci"), "0") << "nothing counted";
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(ConferenciaCega, TwoScannersCannotPassTheRequestTogether)
{
    // Informs 13 of the 14 asked, leaving room for one scan.
    kv::LancaItemConferencia(contagem(1, "13", false));
    TDatabase outra;
    // The other workstation's scan takes the count to 14 inside its open transaction. This
    // station's scan waits, then finds no room left.
    std::thread termina = outraEstacao(outra, [] { kv::LancaItemConferencia(contagem(1, "1", true)); });
    EXPECT_EQ(recusa(contagem(1, "1", true)), "A quantidade informada é SUPERIOR à quantidade requisitada!");
    termina.join();
    // The count stays at 14: the two scans did not both pass.
    EXPECT_EQ(noBanco("select cciqtde from cci"), "14");
}

// Binds "%" as the lookup's one parameter and joins the first column of each row with commas, in
// the query's own order; no rows gives an empty string.
QString codigos(const QString &sql)
{
    auto q = AbreConsulta(sql, QStringLiteral("%"));
    QStringList c;
    for (; !q->Eof(); q->Next())
        c << q->Fields()[0]->AsString();
    return c.join(QLatin1Char(','));
}

TEST_F(ConferenciaCega, LookupsLeaveOutReleasedAndCheckedOnes)
{
    // Adds loadings that are released, out of separation or of another company, an excluded check
    // on 501, a live check 6 on order 2 and an excluded check 7 on order 3, and releases order 1.
    tdb.exec("insert into car (carcod, carempparcod, carsta, car_conf_cega_liberado) values (502, 1, 'MP', 'S'), "
             "(503, 1, 'MT', 'N'), (504, 2, 'MP', 'N');"
             "insert into confcega (cccod, ccempparcod, cccarcod, ccpvcod, ccsta) values (5, 1, 501, 0, 'EX'), "
             "(6, 1, 0, 2, 'AA'), (7, 1, 0, 3, 'EX');"
             "update pv set pv_conf_cega_liberado = 'S' where pvcod = 1");
    // 500 has live check 1, 502 is released, 503 not in separation, 504
    // of another company; order 1 is released, 2 has a live check.
    EXPECT_EQ(codigos(kv::SqlCarregamentosConferencia(1)), "501");
    // Order 3 is offered because its only check, 7, is excluded.
    EXPECT_EQ(codigos(kv::SqlPedidosConferencia(1)), "3");
    // The check being entered still finds the code it took.
    EXPECT_EQ(codigos(kv::SqlCarregamentosConferencia(1, 1)), "501,500");
    // Check 6 still finds order 2, which it holds itself.
    EXPECT_EQ(codigos(kv::SqlPedidosConferencia(1, 6)), "3,2");
    // Order 3 uses operation 6, so it drops out once that operation no longer invoices.
    tdb.exec("update opnf set opnfsta = 'N' where opnfcod = 6");
    EXPECT_EQ(codigos(kv::SqlPedidosConferencia(1)), "") << "an operation that does not invoice";
}

TEST_F(ConferenciaCega, DataModuleCreatesTheCheckAndEditsEachPackagingRowAlone)
{
    // Gives login 'ana' employee 77 and product 1 a second packaging with its own barcode. Moving
    // the sequence to 40 makes the next check 41.
    tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (903, 'ana', 77);"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvecodbar) values (7, 1, 'A', 'UN', '7890001');"
             "update uve set uvecodbar = '7890002' where uvecod = 1;"
             "select setval('confcega_cccod_seq', 40)");
    // The new check's employee (77) comes from this login, while its creating user (3) comes from
    // CodigoUsuario.
    LoginUsuario = QStringLiteral("ana");
    TDMConfCega dm;
    dm.QConfCega.Open();
    dm.QConfCega.Insert();
    // Posting only caches the row; ApplyUpdates writes it and CommitUpdates clears the cache.
    dm.QConfCega.Post();
    dm.QConfCega.ApplyUpdates();
    dm.QConfCega.CommitUpdates();
    // Defaults of a loading check counted scan by scan, the key drawn from
    // the sequence and the creation stamped.
    EXPECT_EQ(noBanco("select cccod || ':' || ccempparcod || ':' || ccfunparcod || ':' || cccarcod || ':' || ccpvcod || "
                      "':' || ccsta || ':' || cc_tipo_conf_cega || ':' || cc_modo_produto || ':' || cccadusuparcod || "
                      "':' || (cccadhorario is not null and ccdata is not null) from confcega where cccod > 40"),
              "41:1:77:0:0:AA:1:1:3:true");
    dm.QConfCega.Edit();
    // Only the loading is changed; the update stamps user 3 and the change time.
    dm.QConfCega.FieldByName(QStringLiteral("cccarcod"))->SetAsInteger(500);
    dm.QConfCega.Post();
    dm.QConfCega.ApplyUpdates();
    dm.QConfCega.CommitUpdates();
    EXPECT_EQ(noBanco("select cccarcod || ':' || ccaltusuparcod || ':' || (ccalthorario is not null) from confcega "
                      "where cccod = 41"),
              "500:3:true");

    // Reopening on check 1 brings its two rows of product 1, one per
    // packaging, with the product's and packaging's texts.
    tdb.exec("insert into cci (ccicccod, cciccempparcod, cciprocod, cciuvecod, cciqtde) values "
             "(1, 1, 1, 1, 4), (1, 1, 1, 7, 9), (41, 1, 2, 2, 1)");
    dm.QConfCega.Close();
    // Reopens on check 1, so check 41's count row is left out of QCCI.
    dm.QConfCega.Params[0].SetAsInteger(1);
    dm.QConfCega.Open();
    ASSERT_EQ(dm.QCCI.RecordCount(), 2);
    // The first row is packaging 1, 'CX', which has barcode 7890002.
    dm.QCCI.First();
    EXPECT_EQ(dm.QCCI.FieldByName(QStringLiteral("prodes"))->AsString(), "PRODUTO UM");
    EXPECT_EQ(dm.QCCI.FieldByName(QStringLiteral("uvedes"))->AsString(), "CX");
    EXPECT_EQ(dm.QCCI.FieldByName(QStringLiteral("uvecodbar"))->AsString(), "7890002");
    dm.QCCI.Edit();
    dm.QCCI.FieldByName(QStringLiteral("cciqtde"))->SetAsInteger(5);
    dm.QCCI.Post();
    // The second row, packaging 7, is deleted.
    dm.QCCI.Next();
    dm.QCCI.Delete();
    // The new row is not given its company; the expected result shows it was filled with 1.
    dm.QCCI.Insert();
    dm.QCCI.FieldByName(QStringLiteral("ccicccod"))->SetAsInteger(1);
    dm.QCCI.FieldByName(QStringLiteral("cciprocod"))->SetAsInteger(2);
    dm.QCCI.FieldByName(QStringLiteral("cciuvecod"))->SetAsInteger(2);
    dm.QCCI.FieldByName(QStringLiteral("cciqtde"))->SetAsInteger(3);
    dm.QCCI.Post();
    dm.QCCI.ApplyUpdates();
    dm.QCCI.CommitUpdates();
    // The changed row alone changed, the removed one alone went, the new one
    // took the company; the other check's row is untouched.
    EXPECT_EQ(noBanco("select string_agg(ccicccod || '/' || cciprocod || '/' || cciuvecod || ':' || cciqtde || ':' || "
                      "cciccempparcod, ',' order by ccicccod, cciprocod, cciuvecod) from cci"),
              "1/1/1:5:1,1/2/2:3:1,41/2/2:1:1");
    // Clears the login so the next test does not run as 'ana'.
    LoginUsuario.clear();
}

} // namespace
