// The basket register's save and deletion against the database: the code
// drawn from the product sequence and carried by the composition, the rows
// created once from the company's configuration, refusals that write
// nothing, and a deletion that sees an order saved while it waited.

#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "sales/baskets/CestaBasica.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Each test runs in company 10, as user 1, whose employee code 77 is the one stamped on products.
// Products 501 and 502 start with stock 40 each.
struct CadastroCesta : ::testing::Test, kv::test::BancoDeTela {
    CadastroCesta()
    {
        CodigoEmpresa = 10;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into app (appcod, appsigla, appdes) values (1, 'RE', 'REVENDA'), (2, 'CB', 'CESTA')");
        tdb.exec("insert into pro (procod, prodes) values (501, 'ARROZ 5KG'), (502, 'FEIJAO 1KG')");
        tdb.exec("insert into est (estprocod, estempparcod, estappcod, estqtde) values (501, 10, 1, 40), "
                 "(502, 10, 1, 40); select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        // With the sequence set to 9000, the next value drawn is 9001, which is the code the first
        // basket gets.
        tdb.exec("select setval('seq_pro', 9000)");
    }
    ~CadastroCesta() override { CodigoEmpresa = 0; }
    // This sets the company 10 defaults copied into a new basket. Department 3, brand 4, pack CX
    // and the NCM go to pro. App 2, ce 5 and the availabilities S/N go to est. The unit CESTA/UN
    // goes to uve, and supplier 900 goes to fpe.
    void configura()
    {
        tdb.exec("insert into confcb (confcbempparcod, confcbprodepcod, confcbpromarcascod, confcbproemb, "
                 "confcbproun, confcbproembmaster, confcbproncm, confcbuvedes, confcbuveun, confcbuvemult, "
                 "confcbuvedivunit, confcbestappcod, confcbestcecod, contcbfpeforparcod, contcbestdispven, "
                 "contcbestdispfv) values (10, 3, 4, 'CX', 'CX', 1, '19059090', 'CESTA', 'UN', 1, 1, 2, 5, 900, "
                 "'S', 'N')");
    }
    // Counts the basket's rows in pro, est, uve, fpe and cbi, in that order. For example,
    // "1|1|1|1|2" means one row in each table plus two composition items.
    QString linhas(const QString &procod) const
    {
        return noBanco(QStringLiteral(
                           "select concat_ws('|', (select count(*) from pro where procod=%1), (select count(*) from "
                           "est where estprocod=%1), (select count(*) from uve where uveprocod=%1), (select count(*) "
                           "from fpe where fpeprocod=%1), (select count(*) from cbi where cbicbprocod=%1))")
                           .arg(procod));
    }
};

TEST_F(CadastroCesta, NewBasketTakesItsCodeFromTheSequenceAndTheConfiguration)
{
    configura();
    // Code 0 asks for a new basket, so its code is drawn from the sequence.
    const int cod = kv::GravaCesta(0, QStringLiteral("CESTA FAMILIA"),
                                   {{501, kv::Decimal(2)}, {502, kv::Decimal(3)}});
    EXPECT_EQ(cod, 9001);
    EXPECT_EQ(noBanco("select string_agg(cbicbprocod || ':' || cbiitemprocod || ':' || cbiqtde, ',' order by "
                      "cbiitemprocod) from cbi"),
              "9001:501:2,9001:502:3");
    // Both the creation and the alteration stamps take the user's employee 77. The net weight
    // starts at 0.
    EXPECT_EQ(noBanco("select concat_ws('|', prodes, proemb, proun, proembmaster, proncm, promarcascod, prodeppcod, "
                      "procadusuparcod, proaltusuparcod, procadhorario is not null, propesoliq) from pro where "
                      "procod=9001"),
              "CESTA FAMILIA|CX|CX|1|19059090|4|3|77|77|t|0");
    EXPECT_EQ(noBanco("select concat_ws('|', estappcod, estcecod, estdispven, estdispfv) from est where "
                      "estprocod=9001 and estempparcod=10"),
              "2|5|S|N");
    // The unit is of type P with volume 1, and it is available in both channels (S|S), whatever
    // contcbestdispfv holds.
    EXPECT_EQ(noBanco("select concat_ws('|', uvetipo, uvedes, uveun, uvemult, uvedivunit, uvevolume, "
                      "uvepercdifpreco, uvedispven, uvedispfv, uvecod < (select last_value from uve_uvecod_seq)) from uve "
                      "where uveprocod=9001"),
              "P|CESTA|UN|1|1|1|0|S|S|t");
    // The supplier link takes supplier 900 from the configuration, and the supplier's product code
    // is the basket's own code, 9001.
    EXPECT_EQ(noBanco("select concat_ws('|', fpeempparcod, fpeforparcod, fpetipo, fpemult, fpecodproforn) from fpe "
                      "where fpeprocod=9001"),
              "10|900|P|1|9001");
    EXPECT_EQ(linhas("9001"), "1|1|1|1|2");
}

TEST_F(CadastroCesta, AlteringStampsTheProductAndAppliesTheCompositionByKey)
{
    configura();
    const int cod = kv::GravaCesta(0, QStringLiteral("CESTA"), {{501, kv::Decimal(2)}, {502, kv::Decimal(3)}});
    tdb.exec("update pro set proaltusuparcod = null, proalthorario = null where procod = 9001");
    tdb.exec("update usu set usufunparcod = 88");
    // Saving with the existing code returns that same code and draws nothing from the sequence.
    EXPECT_EQ(kv::GravaCesta(cod, QStringLiteral("CESTA NOVA"), {{502, kv::Decimal(5)}}), cod);
    EXPECT_EQ(noBanco("select concat_ws('|', prodes, procadusuparcod, proaltusuparcod, proalthorario is not null) "
                      "from pro where procod=9001"),
              "CESTA NOVA|77|88|t");
    EXPECT_EQ(noBanco("select string_agg(cbiitemprocod || ':' || cbiqtde, ',') from cbi"), "502:5");
    EXPECT_EQ(linhas("9001"), "1|1|1|1|1");
}

// Two workstations edit one basket's composition, each from what it loaded:
// the composition is written whole, so the later save would drop the item
// the first added. It is refused and writes nothing; from what is stored
// now it goes through.
TEST_F(CadastroCesta, ACompositionSavedOverAnotherWorkstationsChangeIsRefused)
{
    configura();
    const int cod = kv::GravaCesta(0, QStringLiteral("CESTA"), {{501, kv::Decimal(2)}});
    // This is the composition both workstations loaded before either one saved.
    const QList<kv::ItemCesta> lidos{{501, kv::Decimal(2)}};
    // The other workstation adds 502.
    kv::GravaCesta(cod, QStringLiteral("CESTA"), {{501, kv::Decimal(2)}, {502, kv::Decimal(1)}}, lidos);
    try {
        kv::GravaCesta(cod, QStringLiteral("CESTA GRANDE"), {{501, kv::Decimal(4)}}, lidos);
        ADD_FAILURE() << "the stale composition was saved";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), kv::CestaAlteradaPorOutro());
    }
    EXPECT_EQ(noBanco("select prodes || '|' || (select string_agg(cbiitemprocod || ':' || cbiqtde, ',' order by "
                      "cbiitemprocod) from cbi) from pro where procod = 9001"),
              "CESTA|501:2,502:1");
    EXPECT_FALSE(db.InTransaction());
    // The read list is given in a different order from the stored one and is still accepted, so
    // the comparison does not depend on order.
    kv::GravaCesta(cod, QStringLiteral("CESTA GRANDE"), {{501, kv::Decimal(4)}, {502, kv::Decimal(1)}},
                   QList<kv::ItemCesta>{{502, kv::Decimal(1)}, {501, kv::Decimal(2)}});
    EXPECT_EQ(noBanco("select string_agg(cbiitemprocod || ':' || cbiqtde, ',' order by cbiitemprocod) from cbi"),
              "501:4,502:1");
}

TEST_F(CadastroCesta, CompanyWithoutConfigurationSavesWithEmptyValues)
{
    const int cod = kv::GravaCesta(0, QStringLiteral("CESTA"), {{501, kv::Decimal(1)}});
    // concat_ws skips nulls, so the "||" at the start shows that pack and unit are stored as empty
    // strings, not nulls. The numeric defaults are all 0.
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', proemb, proun, proembmaster, promarcascod, "
                                     "(select estappcod from est where estprocod=procod), (select uvemult from uve "
                                     "where uveprocod=procod), (select fpeforparcod from fpe where fpeprocod=procod)) "
                                     "from pro where procod=%1")
                          .arg(cod)),
              "||0|0|0|0|0");
}

TEST_F(CadastroCesta, EntryLineAndSaveRefusals)
{
    struct Caso {
        const char *codigo, *qtde, *mensagem;
    } casos[] = {
        {"", "2", "Informe o produto"},
        {"0", "2", "Informe o produto"},
        {"501", "2,5", "Informe a Qtde que compoe o produto"},
        {"501", "0", "Informe a Qtde que compoe o produto"},
        {"501", "", "Informe a Qtde que compoe o produto"},
        {"501", "2", ""},
    };
    for (const Caso &c : casos) {
        kv::Decimal lida;
        // An empty result means the line was accepted. In that case the quantity read is written
        // into lida.
        EXPECT_EQ(kv::RecusaItemCesta(QString::fromLatin1(c.codigo), QString::fromLatin1(c.qtde), nullptr, &lida),
                  QString::fromUtf8(c.mensagem))
            << c.codigo << " / " << c.qtde;
        // Only the accepted case, "2", fills lida, so only that case is checked.
        if (!*c.mensagem)
            EXPECT_EQ(lida, kv::Decimal(2));
    }

    // Each of these saves is refused before anything is written. A description of only spaces
    // counts as blank, and a product repeated in the list is refused like a missing one.
    const struct {
        QString descricao;
        QList<kv::ItemCesta> itens;
        const char *mensagem;
    } gravacoes[] = {
        {QStringLiteral("CESTA"), {}, "Cesta não possui itens!"},
        {QStringLiteral("  "), {{501, kv::Decimal(1)}}, "Informe a descrição da cesta básica!"},
        {QStringLiteral("CESTA"), {{501, kv::Decimal::fromString(u"2.5")}}, "Informe a Qtde que compoe o produto"},
        {QStringLiteral("CESTA"), {{501, kv::Decimal(-1)}}, "Informe a Qtde que compoe o produto"},
        {QStringLiteral("CESTA"), {{501, kv::Decimal(1)}, {501, kv::Decimal(2)}}, "Informe o produto"},
        // A code that is no product, as a cut code was.
        {QStringLiteral("CESTA"), {{501, kv::Decimal(1)}, {280, kv::Decimal(2)}, {9, kv::Decimal(1)}},
         "Informe o produto\r\nProduto não encontrado: 9, 280"},
    };
    for (const auto &g : gravacoes) {
        try {
            kv::GravaCesta(0, g.descricao, g.itens);
            ADD_FAILURE() << g.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(g.mensagem));
        }
    }
    // Still only the two products from the fixture, so no refusal created a product.
    EXPECT_EQ(noBanco("select count(*) from pro"), "2");
}

TEST_F(CadastroCesta, FailureWhileWritingTheCompositionLeavesNoRow)
{
    configura();
    // The trigger refuses every insert into cbi, so saving fails at the composition step.
    tdb.exec("create function falha_cbi() returns trigger language plpgsql as $$ begin raise exception "
             "'cbi recusado'; end $$; create trigger falha_cbi before insert on cbi for each row execute function "
             "falha_cbi()");
    EXPECT_THROW(kv::GravaCesta(0, QStringLiteral("CESTA"), {{501, kv::Decimal(1)}}), kv::BaseException);
    EXPECT_EQ(linhas("9001"), "0|0|0|0|0");
    // Every uve row left belongs to 501 or 502, so the failed save left no unit behind.
    EXPECT_EQ(noBanco("select count(*) from uve"), noBanco("select count(*) from uve where uveprocod in (501,502) "
                                                           "or uveestprocod in (501,502)"));
    EXPECT_FALSE(db.InTransaction());
    // The user corrects and saves again.
    tdb.exec("drop trigger falha_cbi on cbi");
    // The code is 9002, not 9001. The failed save already drew 9001, and in PostgreSQL a sequence
    // value is not returned on rollback.
    EXPECT_EQ(kv::GravaCesta(0, QStringLiteral("CESTA"), {{501, kv::Decimal(1)}}), 9002);
}

TEST_F(CadastroCesta, DeletionRemovesEveryRowOrRefusesWhileReferred)
{
    configura();
    // These draw codes 9001 to 9004. Each basket except "livre" is then referred to from a
    // different place: an order item, a production order item, or a proposal.
    const int livre = kv::GravaCesta(0, QStringLiteral("LIVRE"), {{501, kv::Decimal(1)}});
    const int vendida = kv::GravaCesta(0, QStringLiteral("VENDIDA"), {{501, kv::Decimal(1)}});
    const int produzida = kv::GravaCesta(0, QStringLiteral("PRODUZIDA"), {{502, kv::Decimal(1)}});
    const int proposta = kv::GravaCesta(0, QStringLiteral("REFERENCIA"), {{502, kv::Decimal(1)}});
    tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pvicbprocod) values (10, 1, 501, %1)")
                 .arg(vendida));
    // A proposal that names the basket as its reference.
    tdb.exec(QStringLiteral("insert into cbprop (cbpropcod, cbpropsta, cbpropdes, cbpropcadpro, cbpropcbprocod) "
                            "values (40, 'P', 'PROPOSTA', 'A', %1)")
                 .arg(proposta));
    tdb.exec(QStringLiteral("insert into op (opcod, opempparcod, opsta) values (1, 10, 'AA'); "
                            "insert into opi (opiopcod, opiprocod, opiqtde) values (1, %1, 2)")
                 .arg(produzida));

    EXPECT_EQ(kv::ExcluiCesta(livre), "");
    EXPECT_EQ(linhas(QString::number(livre)), "0|0|0|0|0");
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from uve where uveestprocod=%1").arg(livre)), "0");
    for (int cod : {vendida, produzida, proposta}) {
        // Each of the three referred baskets gets the same refusal and keeps all of its rows.
        EXPECT_EQ(kv::ExcluiCesta(cod), kv::RecusaExclusaoCesta());
        EXPECT_EQ(linhas(QString::number(cod)), "1|1|1|1|1");
    }
}

TEST_F(CadastroCesta, DeletionSeesAnOrderSavedWhileItWaitedForTheBasket)
{
    configura();
    const int cod = kv::GravaCesta(0, QStringLiteral("CESTA"), {{501, kv::Decimal(1)}});
    QString recusa = QStringLiteral("nao executou");
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            // The other workstation's order takes the basket under its lock.
            ExecutaSQL(QStringLiteral("select procod from pro where procod = :0 for update"), cod);
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pvicbprocod) "
                                      "values (10, 7, 501, :0)"),
                       cod);
        },
        [&] { recusa = kv::ExcluiCesta(cod); });
    // The deletion is refused because of the order item inserted by the other workstation, and the
    // basket's rows stay whole.
    EXPECT_EQ(recusa, kv::RecusaExclusaoCesta());
    EXPECT_EQ(linhas(QString::number(cod)), "1|1|1|1|1");
}

} // namespace
