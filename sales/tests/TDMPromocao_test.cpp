// The promotion data module: new-record defaults, the checks before a post
// with the fields they point at, the key and stamps, and the use by orders
// that freezes a promotion against deletion.

#include "core/ValidarCampo.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "sales/pricing/TDMPromocao.h"
#include "tests/support/QtPrinters.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Each test starts with product 1 and its packaging 11, the promotion key sequence set to 70, and
// the promotion query opened on code 0, an empty result that the tests insert into or reopen on a
// real code.
struct Promocao : ::testing::Test, kv::test::BancoDeTela {
    // The module is built with a null owner, so the fixture member alone controls its lifetime.
    TDMPromocao dm{nullptr};

    Promocao()
    {
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvedes) values (11, 1, 'CX 12')");
        // With the sequence at 70, the first key a successful post draws is 71, which the
        // per-product test checks.
        tdb.exec("select setval('promocao_promcod_seq', 70)");
        abre(0);
    }
    // The query is closed before the parameter changes, so the next Open runs with the new code.
    void abre(int codigo)
    {
        dm.QPro.Close();
        dm.QPro.Params[0].SetValue(codigo);
        dm.QPro.Open();
    }
    TField *f(const char *nome) { return dm.QPro.FieldByName(QString::fromLatin1(nome)); }
    // The message and the field of a refused post; both empty when it passed.
    std::pair<QString, QString> posta()
    {
        try {
            dm.QPro.Post();
        } catch (const TExcecaoDataSet &e) {
            return {e.Message(), e.Campo()->FieldName()};
        } catch (const Exception &e) {
            return {e.Message(), QString()};
        }
        return {};
    }
};

TEST_F(Promocao, NewPromotionDefaultsAndChecksBeforePost)
{
    // The date comes from the database server rather than the test machine, so the date defaults
    // are compared against the same clock.
    const QDate hoje = QDate::fromString(noBanco("select current_date"), Qt::ISODate);
    dm.QPro.Insert();
    EXPECT_EQ(f("promcod")->AsInteger(), 0);
    // The three one-letter defaults are joined so one check covers them: type P, status A, value
    // type P.
    EXPECT_EQ(f("promtipo")->AsString() + f("promsta")->AsString() + f("promtipovalor")->AsString(), "PAP");
    EXPECT_EQ(f("promdtini")->AsDate(), hoje);
    EXPECT_EQ(f("promdtfim")->AsDate(), hoje);
    f("promdes")->SetAsString(QStringLiteral("SEMANA DO ARROZ"));

    struct Caso {
        const char *tipo;
        const char *valor;
        int diasFim;  // end relative to start
        const char *mensagem;
        const char *campo;
    } casos[] = {
        {"G", "5", -1, "A data de Início deve ser anterior à data de Fim da promoção.", "promdtini"},
        {"P", "5", 0, "No tipo 'Por Produto' deve-se lançar pelo menos um item.", ""},
        {"G", "0", 0, "No tipo 'Geral' campo 'Valor' deve ser maior do que zero.", "promvalor"},
        {"G", "-1", 3, "No tipo 'Geral' campo 'Valor' deve ser maior do que zero.", "promvalor"},
    };
    // The record stays in insert mode across cases, so each case changes only type, value and end
    // date on the same unsaved row.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        f("promtipo")->SetAsString(QString::fromLatin1(c.tipo));
        f("promvalor")->SetAsString(QString::fromLatin1(c.valor));
        f("promdtfim")->SetValue(hoje.addDays(c.diasFim));
        const auto [mensagem, campo] = posta();
        EXPECT_EQ(mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(campo, QString::fromLatin1(c.campo));
        // A refused post leaves the row in insert mode and draws no key, so promcod stays 0 and
        // the sequence is not consumed.
        EXPECT_EQ(dm.QPro.State(), dsInsert);
        EXPECT_EQ(f("promcod")->AsInteger(), 0);
    }
}

TEST_F(Promocao, PerProductPromotionWithItemsIsKeyedStampedAndLosesItsValue)
{
    dm.QPro.Insert();
    f("promdes")->SetAsString(QStringLiteral("ARROZ BARATO"));
    f("promvalor")->SetAsDecimal(kv::Decimal::fromString(u"7.5"));
    // The item is appended while the promotion itself is still unposted, because a per-product
    // post is refused without one.
    dm.QIPromocao.Append();
    dm.QIPromocao.FieldByName(QStringLiteral("promiprocod"))->SetAsInteger(1);
    dm.QIPromocao.FieldByName(QStringLiteral("promiuvecod"))->SetAsInteger(11);
    dm.QIPromocao.FieldByName(QStringLiteral("promivalor"))->SetAsInteger(10);
    dm.QIPromocao.Post();
    // Posting the item fills the product and packaging descriptions from pro and uve.
    EXPECT_EQ(dm.QIPromocao.FieldByName(QStringLiteral("prodes"))->AsString(), "ARROZ");
    EXPECT_EQ(dm.QIPromocao.FieldByName(QStringLiteral("uvedes"))->AsString(), "CX 12");

    EXPECT_EQ(posta().first, QString());
    EXPECT_EQ(f("promcod")->AsInteger(), 71);
    // Type P is the default, and on post it zeroes the value, so the typed 7.5 becomes 0.
    EXPECT_EQ(f("promvalor")->AsString(), "0");
    EXPECT_FALSE(f("promhorario")->IsNull());
    // The table is queried only after ApplyUpdates, because the post is checked through the
    // dataset until then.
    dm.QPro.ApplyUpdates();
    EXPECT_EQ(noBanco("select promdes || ' ' || promtipo || ' ' || promvalor from promocao"), "ARROZ BARATO P 0");
}

TEST_F(Promocao, UsedOnlyWhenAnOrderThatIsNotDeletedCarriesIt)
{
    tdb.exec("insert into promocao (promcod, promdes, promsta, promtipo, promtipovalor, promvalor, promdtini, "
             "promdtfim) values (3, 'GERAL', 'A', 'G', 'P', 5, '2026-01-01', '2026-01-31'), "
             "(4, 'PENDENTE', 'P', 'G', 'P', 5, '2026-01-01', '2026-01-31')");
    // Order 100 has status EX and order 101 status AB; at first promotion 3 hangs only on the EX
    // order, which does not count.
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta) values (1, 100, 'EX'), (1, 101, 'AB')");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pvipromcod) values "
             "(1, 100, 1, 1, 3), (1, 101, 1, 1, 4)");
    abre(3);
    EXPECT_FALSE(dm.PromocaoUtilizada());
    abre(4);
    EXPECT_FALSE(dm.PromocaoUtilizada());  // status 'P' never counts

    // Moving the open order's item to promotion 3 is enough to make it used.
    tdb.exec("update pvi set pvipromcod = 3 where pvipvcod = 101");
    abre(3);
    EXPECT_TRUE(dm.PromocaoUtilizada());
    try {
        dm.QPro.Delete();
        ADD_FAILURE() << "not refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Exclusão Rejeitada. Promoção já foi utilizada em pedido de venda!");
    }
    abre(4);
    // Promotion 4 is unused, so its delete goes through, and with no ApplyUpdates call here the
    // table ends with only code 3.
    dm.QPro.Delete();
    EXPECT_EQ(noBanco("select string_agg(promcod::text, ',') from promocao"), "3");
}

} // namespace
