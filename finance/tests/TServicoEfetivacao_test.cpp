// The settlement kind and its texts, the settlement stamp of invoices,
// service invoices and CT-e (by key, and by title once nothing of the
// document is open), and the settlement of documents without receivables.

#include "finance/receivables/TServicoEfetivacao.h"

#include "core/TControleTransacao.h"
#include "finance/receivables/TServicoEfetivacaoSemContas.h"
#include "finance/receivables/TServicoMarcarComoEfetivada.h"
#include "finance/tests/ApoioEfetivacao.h"

#include <gtest/gtest.h>

namespace {

TEST(TipoEfetivacao, ReadsTheThreeTextsInAnyCase)
{
    const struct {
        const char *texto;
        bool achou;
        TTipoEfetivacao tipo;
    } casos[] = {
        {"NF", true, TTipoEfetivacao::NF}, {"se", true, TTipoEfetivacao::SE}, {"Ct", true, TTipoEfetivacao::CT},
        {"NFE", false, TTipoEfetivacao::NF}, {"", false, TTipoEfetivacao::NF},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        // Each case seeds `achou` with the opposite of the expected flag, so the check that
        // follows passes only if StrToTipoEfetivacao writes the flag itself. A rejected text, such
        // as "NFE" or the empty one, is expected to come back as NF.
        bool achou = !c.achou;
        EXPECT_EQ(StrToTipoEfetivacao(achou, QString::fromLatin1(c.texto)), c.tipo);
        EXPECT_EQ(achou, c.achou);
    }
    EXPECT_EQ(TipoEfetivacaoToStr(TTipoEfetivacao::SE), QStringLiteral("SE"));
}

// Two invoices, 7001 and 7002, are created, plus service invoice 20 with status FT and CT-e 30
// with status AU, all under company 10. The stamp tests call this company by that code.
struct Carimbo : ::testing::Test, kv::test::BancoEfetivacao {
    Carimbo()
    {
        Nota(7001, "300");
        Nota(7002, "80");
        tdb.exec(R"(insert into serv (servcod, servempparcod, servnfnum, servsta) values (20, 10, 20, 'FT');
                    insert into cte (ctecod, cteempparcod, ctenum, ctesta) values (30, 10, 30, 'AU');)");
    }
    // Each nf row is rendered as "code:user:day/hour", followed by the service invoice and the
    // CT-e with their prefixes. An unstamped row shows user 0 and "-", as in "7002:0:-".
    QString carimbos() const
    {
        return noBanco("select concat_ws(' ', (select string_agg(nfcod || ':' || coalesce(nfefetusuparcod, 0) || ':' "
                       "|| coalesce(to_char(nfefetdt, 'DD/HH24:MI'), '-'), ' ' order by nfcod) from nf), (select "
                       "'serv:' || coalesce(servefetusuparcod, 0) || ':' || coalesce(to_char(servefetdt, "
                       "'DD/HH24:MI'), '-') from serv), (select 'cte:' || coalesce(cteefetusuparcod, 0) || ':' || "
                       "coalesce(to_char(cteefetdt, 'DD/HH24:MI'), '-') from cte))");
    }
};

// The time is a fixed March 2026 day at a whole hour, matching the 'DD/HH24:MI' format of
// carimbos, so diaCarimbo(25, 9) reads "25/09:00".
QDateTime diaCarimbo(int dia, int hora)
{
    return QDateTime(QDate(2026, 3, dia), QTime(hora, 0));
}

TEST_F(Carimbo, StampsTheRowOfTheKindsTableByItsKeyAndAgainWhenStamped)
{
    TServicoMarcarComoEfetivada carimbo;
    carimbo.EfetivaPorTipoDocumento(TTipoEfetivacao::NF, 7001, diaCarimbo(25, 9));
    carimbo.EfetivaPorTipoDocumento(TTipoEfetivacao::SE, 20, diaCarimbo(25, 10));
    carimbo.EfetivaPorTipoDocumento(TTipoEfetivacao::CT, 30, diaCarimbo(25, 11));
    // Stamping 7001 again on the 26th replaces the stamp of the 25th, as the expected "26/08:00"
    // shows. The 7002 row, never passed in, stays unstamped.
    carimbo.EfetivaPorTipoDocumento(TTipoEfetivacao::NF, 7001, diaCarimbo(26, 8));
    EXPECT_EQ(carimbos(), "7001:101:26/08:00 7002:0:- serv:101:25/10:00 cte:101:25/11:00");
    // The value 3 is outside the three known kinds. By key or by title, it must raise the same
    // message and stamp nothing.
    for (const auto &operacao : std::initializer_list<std::function<void()>>{
             [&] { carimbo.EfetivaPorTipoDocumento(static_cast<TTipoEfetivacao>(3), 7002, diaCarimbo(25, 9)); },
             [&] { carimbo.EfetivaPorTitulo(static_cast<TTipoEfetivacao>(3), 1, 10, diaCarimbo(25, 9)); }}) {
        try {
            operacao();
            ADD_FAILURE() << "an unknown kind passed";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Não foi possível encontrar o tipo de efetivação"));
        }
    }
}

TEST_F(Carimbo, ADocumentIsStampedOnlyOnceNoInstalmentOfAnyOfItsTitlesIsOpen)
{
    // 7001: title 1 with instalments 1, 2 and a cancelled 3; title 2 with one.
    Titulo(1, 7001);
    Titulo(2, 7001);
    Parcela(1, 1, "100", 13);
    Parcela(1, 2, "100", 13);
    Parcela(1, 3, "50", 13, "cprpgsta = 'X'");
    Parcela(2, 1, "100", 13);
    // A title of the service invoice, and one that points to no document.
    tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprservcod) values (10, 3, 'CRC', 20), "
             "(10, 4, 'CRC', null)");
    Parcela(3, 1, "10", 13);
    TServicoMarcarComoEfetivada carimbo;
    const struct {
        int titulo, parcela;
        TTipoEfetivacao tipo;
        const char *depois;
    } passos[] = {
        {1, 1, TTipoEfetivacao::NF, "7001:0:- 7002:0:- serv:0:- cte:0:-"},
        {1, 2, TTipoEfetivacao::NF, "7001:0:- 7002:0:- serv:0:- cte:0:-"},
        {4, 0, TTipoEfetivacao::NF, "7001:0:- 7002:0:- serv:0:- cte:0:-"},
        {2, 1, TTipoEfetivacao::NF, "7001:101:25/12:00 7002:0:- serv:0:- cte:0:-"},
        {3, 1, TTipoEfetivacao::SE, "7001:101:25/12:00 7002:0:- serv:101:25/12:00 cte:0:-"},
    };
    // Title 1 stays unstamped after instalments 1 and 2 because title 2 of the same invoice is
    // still open. The cancelled instalment 3 ('X') does not hold it back. Step {4, 0} matches no
    // instalment, and title 4 has no document, so nothing changes. Once title 2 settles, 7001 is
    // stamped. The SE kind then stamps the service invoice through title 3.
    for (const auto &p : passos) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(p.titulo).arg(p.parcela).toStdString());
        tdb.exec(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = %1 and cprpgcod = %2")
                     .arg(p.titulo)
                     .arg(p.parcela));
        carimbo.EfetivaPorTitulo(p.tipo, p.titulo, 10, diaCarimbo(25, 12));
        EXPECT_EQ(carimbos(), QString::fromLatin1(p.depois));
    }
}

// Invoice 7003 is added, and a cached-update query over every invoice is opened with a blank
// one-character "chk" column. The service reads the marks through the data source `fonte`.
struct SemContas : Carimbo {
    TQuery notas;
    TUpdateSQL nada;
    TDataSource fonte;
    SemContas()
    {
        Nota(7003, "40");
        notas.SetDatabase(vuzov);
        notas.SQL.SetText(QStringLiteral("select cast('' as char(1)) as chk, nfcod as codigo from nf order by nfcod"));
        notas.SetCachedUpdates(true);
        notas.SetUpdateObject(&nada);
        fonte.SetDataSet(&notas);
        notas.Open();
    }
    // Every row is walked from First, and "X" is posted into chk for each code in the list. A code
    // given twice is marked once, because count is only tested for nonzero.
    void marca(std::initializer_list<int> codigos)
    {
        for (notas.First(); !notas.Eof(); notas.Next())
            if (std::count(codigos.begin(), codigos.end(), notas.FieldByName(QStringLiteral("codigo"))->AsInteger())) {
                notas.Edit();
                notas.FieldByName(QStringLiteral("chk"))->SetAsString(QStringLiteral("X"));
                notas.Post();
            }
    }
};

TEST_F(SemContas, StampsTheMarkedDocumentsAtOneTimeAndLeavesTheListUnfiltered)
{
    marca({7001, 7003});
    // Both marked invoices get one identical stamp, 2026-03-25 14:30:00, while 7002 stays
    // untouched.
    TServicoEfetivacaoSemContas(TTipoEfetivacao::NF).Efetivar(&fonte);
    EXPECT_EQ(noBanco("select string_agg(nfcod || ':' || coalesce(nfefetusuparcod, 0) || ':' || "
                      "coalesce(nfefetdt::text, '-'), ' ' order by nfcod) from nf"),
              "7001:101:2026-03-25 14:30:00 7002:0:- 7003:101:2026-03-25 14:30:00");
    // Nothing but the stamps.
    EXPECT_EQ(noBanco("select (select count(*) from doc) + (select count(*) from docs) + (select count(*) from cxmv)"),
              "0");
    // The service must leave the list as it found it: unfiltered, with controls enabled and all
    // three rows visible. It must also release transaction ownership.
    EXPECT_FALSE(notas.Filtered());
    EXPECT_FALSE(notas.ControlsDisabled());
    EXPECT_EQ(notas.RecordCount(), 3);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(SemContas, NoMarkedRowWritesNothingAndAFailureUndoesTheWholeBatch)
{
    // With nothing marked, the service writes no stamp and still leaves the list unfiltered.
    TServicoEfetivacaoSemContas(TTipoEfetivacao::NF).Efetivar(&fonte);
    EXPECT_EQ(noBanco("select count(*) from nf where nfefetusuparcod is not null"), "0");
    EXPECT_FALSE(notas.Filtered());

    // The trigger rejects only 7003. Since 7001 is also marked, its absence afterwards shows the
    // whole batch was rolled back.
    tdb.exec(R"(create function falha_nf() returns trigger language plpgsql as $$
                begin raise exception 'nota % recusada', new.nfcod; end $$;
                create trigger falha_nf before update on nf for each row when (new.nfcod = 7003)
                  execute function falha_nf();)");
    marca({7001, 7003});
    try {
        TServicoEfetivacaoSemContas(TTipoEfetivacao::NF).Efetivar(&fonte);
        ADD_FAILURE() << "the batch passed";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nota 7003 recusada"))) << e.Message().toStdString();
    }
    EXPECT_EQ(noBanco("select count(*) from nf where nfefetusuparcod is not null"), "0");
    EXPECT_FALSE(notas.Filtered());
    EXPECT_FALSE(notas.ControlsDisabled());
}

} // namespace
