// The instalments of a service invoice as its form keeps them: generated
// from the negotiation fields, redistributed after one value was changed,
// renumbered and split again after a deletion, with the running total and
// difference.

#include "invoicing/services/ParcelasServico.h"

#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"

namespace {

// Fixture: a query over servplpg joined to the collection type and filtered on invoice 900, and a
// ParcelasServico rule bound to that query, to invoice 900 and to the member total; each test
// drives the rule and reads the rows back.
class ParcelasNotaServico : public kv::test::SessaoTest
{
protected:
    ParcelasNotaServico()
    {
        // The inner join on tccod needs collection type 72, and the tests expect its description
        // BOLETO on every generated row.
        tdb.exec("insert into tc (tccod, tcdes, tctdoc) values (72, 'BOLETO', 'BOL')");
        parcelas.SetDatabase(&database);
        parcelas.SQL.SetText(QStringLiteral(
            "select  servplpg.*,tcdes ,cast('' as varchar(1)) as botaoDelete from servplpg join tc on tccod = "
            "servplpgtccod where servplpgpvcod = :0 order by servplpgparc"));
        // 900 matches the invoice that the rule's first lambda returns.
        parcelas.Params[0].SetAsInteger(900);
        // Cached updates keep the rule's inserts, edits and deletes in the query, where every
        // check reads them.
        parcelas.SetCachedUpdates(true);
        parcelas.Open();
    }

    // "parcel value due-date" of every row, in order.
    QString linhas()
    {
        QStringList r;
        // Walking to Eof moves the cursor, so the record number is restored afterwards; 0 or less,
        // as for an empty set, is left alone.
        const int atual = parcelas.RecNo();
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
            r << parcelas.FieldByName(QStringLiteral("servplpgparc"))->AsString() + u' ' +
                     parcelas.FieldByName(QStringLiteral("servplpgv"))->AsDecimal().toString(2) + u' ' +
                     parcelas.FieldByName(QStringLiteral("servplpgdtvenc"))->AsDate().toString(QStringLiteral("dd/MM"));
        if (atual > 0)
            parcelas.SetRecNo(atual);
        return r.join(QStringLiteral(" | "));
    }
    QString valores()
    {
        QStringList r;
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
            r << parcelas.FieldByName(QStringLiteral("servplpgparc"))->AsString() + u'=' +
                     parcelas.FieldByName(QStringLiteral("servplpgv"))->AsDecimal().toString(2);
        return r.join(u' ');
    }
    // Record numbers are 1-based; the tests read the other rows right after this Post to see how
    // the rest was spread.
    void altera(int linha, const char *valor)
    {
        parcelas.SetRecNo(linha);
        parcelas.Edit();
        parcelas.FieldByName(QStringLiteral("servplpgv"))->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(valor)));
        parcelas.Post();
    }

    TQuery parcelas;
    kv::Decimal total = kv::Decimal::fromString(u"100");
    // Built after parcelas and total, which it refers to; the total lambda reads the member at
    // each call, so assigning total later changes what the rule sees.
    ParcelasServico regra{parcelas, [] { return 900; }, [this] { return total; }};
};

TEST_F(ParcelasNotaServico, GeneratedFromTheNegotiationFields)
{
    struct Caso {
        const char *numero, *intervalo;
        const char *linhas;
    };
    // 4 rows every 10 days from 01/04 fall on 01/04, 11/04, 21/04 and 01/05 at 25.00; with no
    // interval they are 30 days apart, and 100/3 gives 33.33 with the first row taking the
    // leftover cent, 33.34. An empty or negative count gives no row.
    const Caso casos[] = {
        {"4", "10", "1 25.00 01/04 | 2 25.00 11/04 | 3 25.00 21/04 | 4 25.00 01/05"},
        {"3", "", "1 33.34 01/04 | 2 33.33 01/05 | 3 33.33 31/05"},
        // An interval that is no number is 30 days.
        {"2", "x", "1 50.00 01/04 | 2 50.00 01/05"},
        {"", "10", ""},
        {"-2", "10", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numero);
        regra.GeraDosCampos(QString::fromLatin1(c.numero), QStringLiteral("72"), QString::fromLatin1(c.intervalo),
                            QStringLiteral("01/04/2026"));
        EXPECT_EQ(linhas(), QString::fromLatin1(c.linhas));
        // Each case replaces the previous rows; with none, the total is 0 and the difference is
        // the whole 100.
        const bool vazio = !*c.linhas;
        EXPECT_EQ(regra.Total().toString(2), vazio ? "0.00" : "100.00");
        EXPECT_EQ(regra.Diferenca().toString(2), vazio ? "100.00" : "0.00");
    }
    // Every row takes the collection type and the service invoice.
    regra.GeraDosCampos(QStringLiteral("2"), QStringLiteral("72"), QString(), QStringLiteral("01/04/2026"));
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
        EXPECT_EQ(parcelas.FieldByName(QStringLiteral("tcdes"))->AsString(), "BOLETO");
        EXPECT_EQ(parcelas.FieldByName(QStringLiteral("servplpgpvcod"))->AsInteger(), 900);
    }
}

TEST_F(ParcelasNotaServico, RefusalsChangeNothing)
{
    regra.GeraDosCampos(QStringLiteral("2"), QStringLiteral("72"), QString(), QStringLiteral("01/04/2026"));
    const QString antes = linhas();
    struct Caso {
        const char *cobranca, *vencimento;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"", "01/04/2026", "'' is not a valid integer value"},
        {"72", "01/04/____", "'01/04/____' is not a valid date"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        try {
            regra.GeraDosCampos(QStringLiteral("3"), QString::fromLatin1(c.cobranca), QString(),
                                QString::fromLatin1(c.vencimento));
            ADD_FAILURE() << "generated";
        } catch (const kv::BaseException &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.mensagem));
        }
        EXPECT_EQ(linhas(), antes);
    }
    // A default Decimal as the order total is refused with the message below, again leaving the
    // rows as they were.
    total = kv::Decimal();
    try {
        regra.GeraDosCampos(QStringLiteral("3"), QStringLiteral("72"), QString(), QStringLiteral("01/04/2026"));
        ADD_FAILURE() << "generated";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O valor do pedido deve ser maior que zero, insira primeiramente os "
                                              "itens do pedido para poder lançar as parcelas."));
    }
    EXPECT_EQ(linhas(), antes);
}

TEST_F(ParcelasNotaServico, ChangingOneValueRedistributesTheRest)
{
    // Three rows of 33.34/33.33/33.33: 50 on row 1 spreads the remaining 50 as 25 and 25; 120
    // leaves rows 2 and 3 at 25, so the sum is 170 and the difference 100 - 170 = -70.
    regra.GeraParcelas(3, 72, 30, false, QDate(2026, 4, 1), total);
    altera(1, "50");
    EXPECT_EQ(valores(), "1=50.00 2=25.00 3=25.00");
    EXPECT_EQ(regra.Diferenca().toString(2), "0.00");
    altera(1, "120");
    EXPECT_EQ(valores(), "1=120.00 2=25.00 3=25.00");
    EXPECT_EQ(regra.Total().toString(2), "170.00");
    EXPECT_EQ(regra.Diferenca().toString(2), "-70.00");
}

TEST_F(ParcelasNotaServico, DeletingOneRenumbersAndSplitsAgain)
{
    regra.GeraParcelas(3, 72, 30, false, QDate(2026, 4, 1), total);
    // Deleting the second row leaves two, renumbered 1 and 2, with the 100 split again as 50 and
    // 50.
    parcelas.SetRecNo(2);
    parcelas.Delete();
    EXPECT_EQ(valores(), "1=50.00 2=50.00");
    EXPECT_EQ(regra.Total().toString(2), "100.00");
    EXPECT_EQ(regra.Diferenca().toString(2), "0.00");
}

TEST_F(ParcelasNotaServico, RecomputedForALoadedInvoice)
{
    regra.GeraParcelas(2, 72, 30, false, QDate(2026, 4, 1), total);
    total = kv::Decimal::fromString(u"120");
    // Recalcula refreshes the figures without redistributing: the rows keep 50 + 50 = 100 against
    // the new 120, a difference of 20.
    regra.Recalcula();
    EXPECT_EQ(regra.Total().toString(2), "100.00");
    EXPECT_EQ(regra.Diferenca().toString(2), "20.00");
}

} // namespace
