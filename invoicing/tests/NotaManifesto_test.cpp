// The manifest invoice's datasets: its ICMS by tax group, the totals
// recomputed from the items, the save of header, items and 'IM' history in
// one transaction, and a number already used, also by a second workstation
// saving at the same time.

#include "invoicing/maintenance/TDMNotaManifesto.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

Decimal D(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

TEST(IcmsManifesto, FollowsTheTaxGroup)
{
    struct Caso {
        const char *nome;
        kv::GrupoManifesto grupo;
        const char *total, *quantidade;
        const char *base, *icms, *isento, *outros;
    };
    const Caso casos[] = {
        {"exempt: the whole value", {true, D("60"), Decimal(), D("18")}, "100", "1", "0", "0", "100", "0"},
        // 60 % of 100 is the base, 18 % of it the ICMS, the rest "other".
        {"reduced base", {false, D("60"), Decimal(), D("18")}, "100", "1", "60", "10.8", "0", "40"},
        {"reduced base without rate", {false, D("60"), Decimal(), Decimal()}, "100", "1", "0", "0", "0", "100"},
        // A fixed base per unit: 2.50 x 4 = 10, 18 % of it.
        {"fixed base", {false, Decimal(), D("2.5"), D("18")}, "100", "4", "10", "1.8", "0", "0"},
        {"fixed base without rate", {false, Decimal(), D("2.5"), Decimal()}, "100", "4", "0", "0", "0", "100"},
        {"full base", {false, Decimal(), Decimal(), D("12")}, "50", "2", "50", "6", "0", "0"},
        {"no ICMS", {false, Decimal(), Decimal(), Decimal()}, "50", "2", "0", "0", "0", "50"},
        // In cents: the base rounded, the ICMS from the rounded base, the
        // rest of the value from the rounded base. 60 % of 33,33 is 19,998.
        {"reduced base in cents", {false, D("60"), Decimal(), D("18")}, "33.33", "1", "20", "3.6", "0", "13.33"},
        // 0,333 x 7 = 2,331; 18 % of 2,33 is 0,4194.
        {"fixed base in cents", {false, Decimal(), D("0.333"), D("18")}, "10", "7", "2.33", "0.42", "0", "0"},
        // 18 % of 0,25 is 0,045: halves to the even cent.
        {"full base in cents", {false, Decimal(), Decimal(), D("18")}, "0.25", "1", "0.25", "0.04", "0", "0"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const kv::IcmsManifesto r = kv::CalculaIcmsManifesto(c.grupo, D(c.total), D(c.quantidade));
        EXPECT_EQ(r.base, D(c.base));
        EXPECT_EQ(r.icms, D(c.icms));
        EXPECT_EQ(r.isento, D(c.isento));
        EXPECT_EQ(r.outros, D(c.outros));
    }
}

struct NotaManifesto : ::testing::Test, kv::test::BancoFaturamento {
    TDMNotaManifesto dm;
    bool interestadual = false;

    NotaManifesto()
    {
        // Product 3 is exempt within the state, product 2 has a reduced base
        // between states.
        tdb.exec(QStringLiteral(
            "insert into gt (gtcod, gtdes, gtcst, gtaliqicms, gtpercrbcicms) values (3, 'REDUZIDA', '020', 18, 60);"
            "update est set estgtcode = 2 where estprocod = 3; update est set estgtcodi = 3 where estprocod = 2;"
            "update gt set gtcst = '000' where gtcod = 1;"));
        dm.Interestadual = [this] { return interestadual; };
        dm.AbreNota(-1, QStringLiteral("3"), 10, 50);
    }

    void cabecalho(int numero, int parceiro = 50)
    {
        dm.QueryNFMF.Append();
        dm.QueryNFMF.FieldByName(QStringLiteral("nfnum"))->SetValue(numero);
        dm.QueryNFMF.FieldByName(QStringLiteral("nfparcod"))->SetValue(parceiro);
        dm.QueryNFMF.FieldByName(QStringLiteral("nfdemi"))->SetValue(QDate(2026, 3, 2));
        dm.QueryNFMF.FieldByName(QStringLiteral("nfdsai"))->SetValue(QDate(2026, 3, 2));
    }
    void item(int produto, int embalagem, const char *quantidade, const char *total)
    {
        dm.QueryNFIMF.Append();
        dm.QueryNFIMF.FieldByName(QStringLiteral("nfipprocod"))->SetValue(produto);
        dm.QueryNFIMF.FieldByName(QStringLiteral("nfipuvessegcod"))->SetValue(embalagem);
        dm.QueryNFIMF.FieldByName(QStringLiteral("nfiqtde"))->SetAsDecimal(D(quantidade));
        dm.QueryNFIMF.FieldByName(QStringLiteral("nfivt"))->SetAsDecimal(D(total));
        dm.QueryNFIMF.Post();
    }
    // What the database holds of the invoices, items and history rows.
    QString gravado() const
    {
        return valor("select coalesce(string_agg(nfnum || ' ' || nfsta || ' vc ' || trim_scale(nfvc) || ' bc ' || "
                     "trim_scale(nfbcicms) || ' icms ' || trim_scale(nfvicms) || ' isento ' || trim_scale(nfvisento) "
                     "|| ' outros ' || trim_scale(nfvoutros) || ' pesob ' || trim_scale(nfpesob) || ' vol ' || "
                     "trim_scale(nfvol), '; ' order by nfcod), '-') || ' | ' || (select count(*) from nfi) || ' nfi, "
                     "' || coalesce((select string_agg(nfsnfsta, ',') from nfs), '-') || ' nfs' from nf");
    }
    // Posts the header answering its warning with OK; the warning shown.
    QString grava()
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        try {
            dm.QueryNFMF.Post();
        } catch (const EAbort &) {
        }
        return script.shown().empty() ? QString() : script.shown()[0].text.section('\n', 1);
    }
};

TEST_F(NotaManifesto, NewManifestIsPrintedWithItsHistoryAndTotalsFromItsItems)
{
    cabecalho(500);
    EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nfserie"))->AsString(), "3");
    EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nfopnfcod"))->AsInteger(), 212);
    EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nffunparcod"))->AsInteger(), 101);
    EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nfsta"))->AsString(), "IM");
    item(1, 101, "3", "37.5"); // taxed at 18 %
    item(3, 301, "2", "20");   // exempt
    EXPECT_EQ(grava(), QString());
    EXPECT_EQ(gravado(), "500 IM vc 57.5 bc 37.5 icms 6.75 isento 20 outros 0 pesob 18.6 vol 2 | 2 nfi, IM nfs");
    EXPECT_EQ(valor("select string_agg(nfiprocod || ':' || nfinfnum || '/' || nfinfserie || ' ' || nficstcod || ' bc "
                    "' || trim_scale(coalesce(nfibcicms, 0)) || ' isento ' || trim_scale(coalesce(nfivlisento, 0)), "
                    "'; ' order by nfiprocod) from nfi join nf on nfcod = nfinfcod"),
              "1:500/3 000 bc 37.5 isento 0; 3:500/3 040 bc 0 isento 20");
    EXPECT_EQ(valor("select nfsparcod || ' ' || (nfsdhf is null) from nfs"), "101 true");

    // Posted again with no item changed, the header keeps its items' totals
    // and no second print is recorded.
    dm.QueryNFMF.Edit();
    dm.QueryNFMF.FieldByName(QStringLiteral("nfobs"))->SetValue(QStringLiteral("CONFERIDA"));
    EXPECT_EQ(grava(), QString());
    EXPECT_EQ(gravado(), "500 IM vc 57.5 bc 37.5 icms 6.75 isento 20 outros 0 pesob 18.6 vol 2 | 2 nfi, IM nfs");
}

TEST_F(NotaManifesto, InterstateSaleTakesTheInterstateGroup)
{
    interestadual = true;
    cabecalho(501);
    item(2, 201, "1", "100"); // reduced base 60 % at 18 %
    EXPECT_EQ(grava(), QString());
    EXPECT_EQ(gravado(), "501 IM vc 100 bc 60 icms 10.8 isento 0 outros 40 pesob 10.2 vol 1 | 1 nfi, IM nfs");
}

// The header is the sum of its rounded lines: two lines of 33,33 on a 60 %
// base at 18 % give 20,00 and 3,60 each, not 39,996 and 7,19928 in all.
TEST_F(NotaManifesto, TheHeaderSumsTheLinesInCents)
{
    interestadual = true;
    tdb.exec("update est set estgtcodi = 3 where estprocod = 1");
    cabecalho(504);
    item(1, 101, "1", "33.33");
    item(2, 201, "1", "33.33");
    EXPECT_EQ(grava(), QString());
    EXPECT_EQ(valor("select concat_ws(' ', trim_scale(nfvc), trim_scale(nfbcicms), trim_scale(nfvicms), "
                    "trim_scale(nfvisento), trim_scale(nfvoutros)) from nf"),
              "66.66 40 7.2 0 26.66");
    EXPECT_EQ(valor("select string_agg(trim_scale(nfivbcicms) || '/' || trim_scale(nfivoutros), ' ') from nfi"),
              "20/13.33 20/13.33");
}

TEST_F(NotaManifesto, SamePackagingTwiceAddsItsWeightTwice)
{
    cabecalho(502);
    item(1, 101, "1", "10");
    item(1, 101, "5", "50");
    dm.QueryNFMFBeforePost(&dm.QueryNFMF);
    EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nfpesob"))->AsDecimal(), D("25"));
    EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nfpesol"))->AsDecimal(), D("24"));
    EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nfvol"))->AsDecimal(), D("2"));
    EXPECT_EQ(dm.QueryNFMF.FieldByName(QStringLiteral("nfvc"))->AsDecimal(), D("60"));
}

TEST_F(NotaManifesto, UsedNumberIsRefusedBeforeAnythingIsWritten)
{
    tdb.exec(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta) values (10, 50, 503, '3', "
                            "'FT')"));
    const QString antes = gravado();
    cabecalho(503);
    item(1, 101, "1", "10");
    EXPECT_EQ(grava(), "Nota já cadastrada.");
    EXPECT_EQ(gravado(), antes);
    // Another partner may hold the same number.
    dm.QueryNFMF.FieldByName(QStringLiteral("nfparcod"))->SetValue(52);
    EXPECT_EQ(grava(), QString());
    EXPECT_EQ(valor("select count(*) from nf where nfnum = 503 and nfparcod = 52 and nfsta = 'IM'"), "1");
}

// Two workstations save the same number at once: both pass the check, the
// unique key decides, and the second is told and writes nothing.
TEST_F(NotaManifesto, SecondWorkstationSavingTheSameNumberIsRefused)
{
    kv::test::ConexaoPropria outra(tdb.conninfo());
    outra.executa("begin");
    outra.executa("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta) values (10, 50, 504, '3', 'IM')");
    cabecalho(504);
    item(1, 101, "1", "10");
    std::thread libera([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.executa("commit");
    });
    const QString aviso = grava();
    libera.join();
    EXPECT_EQ(aviso, "Nota já cadastrada.");
    EXPECT_EQ(valor("select count(*) || ' ' || (select count(*) from nfi) || ' ' || (select count(*) from nfs) from nf "
                    "where nfnum = 504"),
              "1 0 0");
    // The manifest is kept for the user to number again and save.
    dm.QueryNFMF.Edit();
    dm.QueryNFMF.FieldByName(QStringLiteral("nfnum"))->SetValue(505);
    EXPECT_EQ(grava(), QString());
    EXPECT_EQ(valor("select count(*) || ' ' || (select count(*) from nfi) || ' ' || (select count(*) from nfs) from nf "
                    "where nfnum = 505"),
              "1 1 1");
}

} // namespace
