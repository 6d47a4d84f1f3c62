// Mapping a loading again from the reprint screens: the layout chosen by the
// company, the loading and its open orders marked once (orders on every
// call), everything rolled back with a warning on failure, and two
// workstations mapping one loading at once.
#include "printing/MapeiaCarregamento.h"

#include "logistics/maps/TDMMapa.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ModalScript.h"
#include "printing/TDMImpressao.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fixture for the mapping tests: loading 1600 holds orders 9001 to 9006 in statuses AA, FN, MT,
// AB, EX and FT, and loading 1601 holds 9007. Both loadings start as AB. Only orders 9001 to 9005
// have items: product 301 has 4 and 6 units on 9001 and 9002, and product 302 has 2, 0 and 9 units
// on 9003, 9004 and 9005.
struct Mapeamento : kv::test::BaseImpressao {
    Mapeamento()
        : BaseImpressao(QStringLiteral(R"(
insert into vei (veicod, veides, veiplaca) values (3, 'CAMINHAO BAU', 'ABC1D23');
insert into car (carcod, carempparcod, carparcod, carveicod, carcadhorario, carsta) values
  (1600, 1, 60, 3, '2026-03-10 07:00:00', 'AB'), (1601, 1, 60, 3, '2026-03-10 07:00:00', 'AB');
insert into marcas (marcascod, marcasdes) values (1, 'NINFA');
insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO');
insert into pro (procod, prodes, proref, promarcascod, prosegcod, proqem) values
  (301, 'NOME DO CADASTRO', 'R301', 1, 1, 1), (302, 'OUTRO NOME', 'R302', 1, 2, 1);
insert into uve (uvecod, uveprocod, uvedes, uvetipo) values (301, 301, 'FD 30X1', 'P'), (302, 302, 'CX 12', 'P');
insert into est (estprocod, estempparcod, estend, estendresumido) values (301, 1, 'A-01', 'A-01'), (302, 1, 'B-02', 'B-02');
insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvcarcod, pvsta, pvcanal) values
  (9001, 1, 100, 530, 1600, 'AA', 'VE'), (9002, 1, 101, 520, 1600, 'FN', 'VE'),
  (9003, 1, 100, 520, 1600, 'MT', 'VE'), (9004, 1, 101, 520, 1600, 'AB', 'VE'),
  (9005, 1, 100, 520, 1600, 'EX', 'VE'), (9006, 1, 101, 520, 1600, 'FT', 'VE'),
  (9007, 1, 100, 520, 1601, 'AB', 'VE');
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvecod, pviuveun, pviuvemult, pviuvessegcod,
                 pvivlven, pviqtdeatecar, pviqtdeate) values
  (9001, 1, 1, 301, 301, 'FD', 1, 301, 10, 4, 4), (9002, 1, 1, 301, 301, 'FD', 1, 301, 10, 6, 6),
  (9003, 1, 1, 302, 302, 'CX', 12, 302, 10, 2, 2), (9004, 1, 1, 302, 302, 'CX', 12, 302, 10, 0, 0),
  (9005, 1, 1, 302, 302, 'CX', 12, 302, 10, 9, 9);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)"))
    {
        // Fixing the clock makes the history row's date and time predictable, which is why
        // kHistorico can hold the exact time 17:45:30.
        FixaRelogio("2026-03-10 17:45:30-03");
    }
    // One "code+status" token per order, ordered by pvcod and joined by commas, so a single
    // comparison checks all seven orders at once.
    QString status() const { return noBanco("select string_agg(pvcod || pvsta, ',' order by pvcod) from pv"); }
    QString historico() const
    {
        // Each cars row becomes "loading status datetime observation carsparcod", and rows are
        // joined by ';'. coalesce turns the null that string_agg returns for no rows into "", so
        // "no history" compares as an empty string.
        return noBanco("select coalesce(string_agg(carscarcod || ' ' || carscarsta || ' ' || carsdhi || ' ' || carsobs"
                       " || ' ' || carsparcod, ';'), '') from cars");
    }
    QString carga(int codigo = 1600) const
    {
        return noBanco(QStringLiteral("select carsta from car where carcod = %1").arg(codigo));
    }
};

// Expected statuses after mapping 1600: 9001 to 9004 become MP whatever they held before (AA, FN,
// MT, AB). 9005 (EX) and 9006 (FT) keep their status, and 9007, on loading 1601, stays AB.
const char *const kMarcados = "9001MP,9002MP,9003MP,9004MP,9005EX,9006FT,9007AB";
// The single history row expected for 1600: status MP at the fixed clock, the observation text,
// and 9 in carsparcod.
const char *const kHistorico = "1600 MP 2026-03-10 17:45:30 Carregamento Mapeado. 9";

// Every layout value, whether or not it prints the default map or the user cancels the printer,
// must leave the same loading status, history row and order statuses.
TEST(MapeiaCarregamento, TheLoadingIsMarkedWhateverTheLayoutPrinted)
{
    struct Caso {
        const char *layout;   // conf.confmapcarlay
        const char *resposta; // the printer choice ("" cancels)
        bool imprime;         // the default map reaches "Mapa.txt"
    };
    const Caso casos[] = {
        {"null", "<Arquivo>", true}, {"0", "<Arquivo>", true}, {"0", "", false},
        {"12", "<Arquivo>", false},  {"-1", "<Arquivo>", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.layout) + " / " + c.resposta);
        Mapeamento m;
        // The layout is spliced in as raw SQL, so the "null" case stores a real null rather than a
        // string.
        m.tdb.exec(QStringLiteral("update conf set confmapcarlay = %1").arg(c.layout));
        m.respostas = {c.resposta};
        kv::ModalScript script;
        // The map written to the file is named once the loading is free.
        bool emTransacao = false;
        if (c.imprime)
            script.call([&m, &emTransacao](QDialog &d) {
                // Records whether the mapping's transaction was still open when the notice
                // appeared; the test expects it closed.
                emTransacao = m.db.InTransaction();
                kv::test::AvisoMapaEmArquivo().apply(d);
            });
        kv::MapeiaCarregamento("1600", "");
        // Each case is asked for a printer exactly once, with an empty prompt, even layouts 12 and
        // -1 whose default map is never written.
        EXPECT_EQ(m.escolhas, QStringList{QString()});
        if (c.imprime) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_FALSE(emTransacao);
        } else {
            // The streamed text names the unexpected dialog if one shows up anyway.
            EXPECT_TRUE(script.shown().empty()) << script.last().text.toStdString();
        }
        // Mapa.txt exists only when the default map ran and the user picked the file; an empty
        // answer cancels printing but not the marking.
        EXPECT_EQ(QFile::exists(m.NaMesa("Mapa.txt")), c.imprime);
        EXPECT_FALSE(m.db.InTransaction());
        EXPECT_EQ(m.carga(), "MP");
        // Loading 1601 shares nothing with the call, so its AB proves the update is limited to the
        // loading asked for.
        EXPECT_EQ(m.carga(1601), "AB");
        EXPECT_EQ(m.historico(), kHistorico);
        EXPECT_EQ(m.status(), kMarcados);
    }
}

TEST(MapeiaCarregamento, ASecondMappingLeavesTheLoadingButMarksItsOrdersAgain)
{
    Mapeamento m;
    // Layout 12 avoids the default map's file notice, so no dialog is expected on either call.
    m.tdb.exec("update conf set confmapcarlay = 12");
    // One printer answer is queued for each of the two mappings.
    m.respostas = {"<Arquivo>", "<Arquivo>"};
    kv::ModalScript script;
    kv::MapeiaCarregamento("1600", "");
    // Between the calls the loading is moved on to CO and 9001 reopened as AB, to see what a
    // second mapping overwrites.
    m.tdb.exec(KV_CARGA_STATUS "update car set carsta = 'CO' where carcod = 1600; update pv set pvsta = 'AB' where pvcod = 9001");
    // The screens reach it through the hook of core/.
    kv::test::ImpressaoRegistrada registrada;
    MapeiaCarregamento("1600", "");
    EXPECT_TRUE(script.shown().empty());
    // The second mapping leaves the CO loading alone, and the history still holds just the first
    // row, yet 9001 is back to MP.
    EXPECT_EQ(m.carga(), "CO");
    EXPECT_EQ(m.historico(), kHistorico);
    EXPECT_EQ(m.status(), kMarcados);
}

TEST(MapeiaCarregamento, WithoutALoadingOnlyTheListedOrdersAreMarked)
{
    // The order list is accepted both in parenthesised form and as a comma list with spaces.
    for (const char *pedidos : {"(9001,9005,9007)", "9001, 9005,9007"}) {
        SCOPED_TRACE(pedidos);
        Mapeamento m;
        m.tdb.exec("update conf set confmapcarlay = 12");
        m.respostas = {"<Arquivo>"};
        kv::test::ImpressaoRegistrada registrada;
        // An empty loading code makes the mapping work from the listed orders alone.
        MapeiaCarregamento("", pedidos);
        EXPECT_EQ(m.carga(), "AB");
        EXPECT_EQ(m.historico(), "");
        // 9001 and 9007 become MP, even though 9007 sits on loading 1601. 9005 keeps EX. Orders
        // not listed keep their status, and neither loading nor history changes.
        EXPECT_EQ(m.status(), "9001MP,9002FN,9003MT,9004AB,9005EX,9006FT,9007MP");
    }
}

// An order waiting for a discount answer is not handed to separation, nor
// one open at another clerk's screen: they keep their status, the others
// are mapped, and the map says which it left and why once the loading's
// rows are free again.
TEST(MapeiaCarregamento, ABlockedOrderAndOneOpenElsewhereStayAndAreNamedAfterTheCommit)
{
    // The same two orders are refused whether they are reached through loading 1600 or through the
    // explicit list of 9001 to 9004.
    for (const char *carregamentos : {"1600", ""}) {
        SCOPED_TRACE(carregamentos);
        Mapeamento m;
        // User 102 is put online and set as the user editing 9003, while 9001 is flagged pvbloq =
        // 'S'; these are the two refusal reasons the warning must name.
        m.tdb.exec("update conf set confmapcarlay = 12;"
                   "insert into par (parcod, pardes) values (102, 'BETO OPERADOR');"
                   "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (1, 102);"
                   "update pv set pvbloq = 'S' where pvcod = 9001;"
                   "update pv set pvusuparcodalterando = 102 where pvcod = 9003");
        m.respostas = {"<Arquivo>"};
        kv::ModalScript script;
        // It starts as true so the check at the end fails if the warning callback never runs.
        bool emTransacao = true;
        script.call([&](QDialog &d) {
            emTransacao = m.db.InTransaction();
            kv::ModalAnswer::press(QStringLiteral("&OK")).apply(d);
        });
        // An empty loading code selects the order list; a non-empty one passes "" as the list.
        kv::MapeiaCarregamento(carregamentos, *carregamentos ? "" : "9001,9002,9003,9004");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_FALSE(emTransacao);
        // section(u'\n', 1) drops the warning's first line and compares the rest: one line per
        // refused order, in pvcod order.
        EXPECT_EQ(script.last().text.section(u'\n', 1),
                  "Pedidos não marcados como mapeados:\n"
                  "Pedido 9001: Pedido pendente de autorização de desconto!\n"
                  "Pedido 9003: Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO OPERADOR!");
        // Only 9002 and 9004 change to MP; the refused 9001 and 9003 keep AA and MT.
        EXPECT_EQ(m.status(), "9001AA,9002MP,9003MT,9004MP,9005EX,9006FT,9007AB");
    }
}

TEST(MapeiaCarregamento, AFailureRollsEverythingBackAndWarnsWithTheReason)
{
    struct Caso {
        const char *carregamentos;
        const char *pedidos;
        const char *motivo; // the end of the warning
    };
    // Failures fall into three kinds: the database raises during the history insert, a loading
    // code is not a whole integer (including a letter O typed for a zero), or the order list uses
    // an unaccepted separator.
    const Caso casos[] = {
        {"1600", "", "falha injetada no historico"},
        {"1600) or (1=1", "", "'1600) or (1=1' is not a valid integer value"},
        {"16OO", "", "'16OO' is not a valid integer value"},
        {"", "9001;9002", "Código inválido na lista do mapa: \"9001;9002\"."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.carregamentos);
        Mapeamento m;
        // The trigger makes every insert into cars raise, so the first case fails only once the
        // history is written.
        m.tdb.exec(R"(
update conf set confmapcarlay = 12;
create function f_falha_cars() returns trigger language plpgsql as $$
begin raise exception 'falha injetada no historico'; end $$;
create trigger falha_cars before insert on cars for each row execute function f_falha_cars();
)");
        m.respostas = {"<Arquivo>"};
        kv::ModalScript script;
        // The warning is closed with OK so the call can return.
        script.press("&OK");
        kv::MapeiaCarregamento(c.carregamentos, c.pedidos);
        ASSERT_EQ(script.shown().size(), 1u);
        const QString texto = script.last().text;
        EXPECT_TRUE(texto.contains("Problema no mapeamento! Contate o suporte técnico.\n")) << texto.toStdString();
        // The warning carries a fixed support line and ends with the reason given by the database
        // or by the code-list check.
        EXPECT_TRUE(texto.endsWith(QString::fromUtf8(c.motivo))) << texto.toStdString();
        EXPECT_FALSE(m.db.InTransaction());
        EXPECT_EQ(m.carga(), "AB");
        EXPECT_EQ(m.historico(), "");
        // Every order and the loading keep their starting status, and no transaction is left open;
        // the whole mapping was rolled back.
        EXPECT_EQ(m.status(), "9001AA,9002FN,9003MT,9004AB,9005EX,9006FT,9007AB");
    }
}

// A second connection marks the loading first and holds its transaction open, so this
// workstation's mapping must wait and then skip the history row B already wrote.
TEST(MapeiaCarregamento, TwoWorkstationsMappingOneLoadingWriteOneHistoryRow)
{
    Mapeamento m;
    m.tdb.exec("update conf set confmapcarlay = 12");
    // Workstation B marks the loading in its open transaction; A maps it
    // meanwhile, waits on the loading's row and then finds B's history.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(m.tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // The global vuzov is pointed at B's connection so the marking runs there, and it is restored
    // before this workstation maps.
    vuzov = &estacaoB;
    kv::MarcaCarregamentoMapeado("1600", "");
    vuzov = &m.db;
    // The thread commits B only after waitForLockWaiter sees a session blocked on a lock, so the
    // commit cannot come before this workstation reaches the loading row.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(m.tdb);
        estacaoB.Commit();
    });
    m.respostas = {"<Arquivo>"};
    kv::ModalScript script;
    // This call blocks until the thread commits B, and the join below follows it.
    kv::MapeiaCarregamento("1600", "");
    terminaB.join();
    EXPECT_TRUE(script.shown().empty());
    // Exactly one history row after both workstations, with the orders still marked as in a single
    // mapping.
    EXPECT_EQ(m.noBanco("select count(*) from cars"), "1");
    EXPECT_EQ(m.status(), kMarcados);
}

TEST(MapeiaCarregamento, ReportLayoutsGroupTheLoadingsItemsAndOpenInThePreview)
{
    struct Caso {
        int layout;
        const char *colunas;
        const char *linhas; // pvcod when listed, procod, prodes, qtde
    };
    const Caso casos[] = {
        {5, "qtde,proun,prodes,embalagem,procod,proref,estend", "301 ARROZ 10;302 FEIJAO 2"},
        {6, "qtde,proun,prodes,procod,proref,estend", "301 ARROZ NINFA FD 30X1 10;302 FEIJAO NINFA CX 12 2"},
        {7, "qtde,proun,prodes,procod,proref,estend", "301 ARROZ NINFA FD 30X1 10;302 FEIJAO NINFA CX 12 2"},
        {8, "pvcod,qtde,proun,prodes,procod,proref,estend",
         "9001 301 ARROZ NINFA FD 30X1 4;9002 301 ARROZ NINFA FD 30X1 6;9003 302 FEIJAO NINFA CX 12 2"},
        {9, "qtde,proun,prodes,procod,proref,estend", "301 ARROZ NINFA FD 30X1 10;302 FEIJAO NINFA CX 12 2"},
        {10, "qtde,proun,prodes,procod,proref,estend", "301 ARROZ NINFA FD 30X1 10;302 FEIJAO NINFA CX 12 2"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        Mapeamento m;
        // The report statement is materialized into a table so its column names and rows can be
        // read back through SQL.
        const QString sql = kv::SQLMapaRelatorio(c.layout, {1600});
        m.tdb.exec("create table mapa_teste as " + sql);
        // attnum > 0 skips PostgreSQL's system columns, leaving only the statement's own columns
        // in order.
        EXPECT_EQ(m.noBanco("select string_agg(attname, ',' order by attnum) from pg_attribute "
                            "where attrelid = 'mapa_teste'::regclass and attnum > 0"),
                  c.colunas);
        // Only a layout whose first column is pvcod (layout 8) gets the order prefix, and it is
        // then ordered by pvcod before procod.
        const QString pedido = QString(c.colunas).startsWith("pvcod") ? "pvcod || ' ' || " : "";
        // Quantities are summed per product: 301 is 4 + 6 = 10, and 302 is 2 + 0 = 2, since 9005
        // (EX) is left out. Layout 8 lists 9001 4, 9002 6 and 9003 2, omitting 9004's zero.
        EXPECT_EQ(m.noBanco("select string_agg(" + pedido + "procod || ' ' || prodes || ' ' || qtde, ';' order by " +
                            (pedido.isEmpty() ? "" : "pvcod, ") + "procod) from mapa_teste"),
                  c.linhas);
    }
    // Any layout outside 5 to 10 yields an empty statement; 11 checks the first value past the
    // range.
    EXPECT_EQ(kv::SQLMapaRelatorio(11, {1600}), "");
}

TEST(MapeiaCarregamento, ReportLayoutsRunTheMapModuleWithoutPrinterChoice)
{
    // Each report layout 5 to 10 must run through the map module's preview instead of asking for a
    // printer.
    for (const int layout : {5, 6, 7, 8, 9, 10}) {
        SCOPED_TRACE(layout);
        Mapeamento m;
        TDMMapa mapa;
        TDMImpressao impressao;
        m.tdb.exec(QStringLiteral("update conf set confmapcarlay = %1").arg(layout));
        QStringList executados; // report statement of each preview, in order
        int paginas = 0;
        kv::ModalScript script;
        // Each preview is checked to be a PreviaRelatorio. Its pages and the global SQLMapa are
        // recorded at the moment it opens, then it is rejected so the call returns.
        const auto previa = [&](QDialog &d) {
            auto *p = dynamic_cast<kv::PreviaRelatorio *>(&d);
            ASSERT_NE(p, nullptr) << d.metaObject()->className();
            paginas += p->Paginas();
            executados << SQLMapa;
            d.reject();
        };
        script.call(previa);
        // Layout 9 opens two previews, so a second callback is queued for it.
        if (layout == 9)
            script.call(previa);
        kv::MapeiaCarregamento("1600", "");
        EXPECT_TRUE(m.escolhas.isEmpty());
        EXPECT_EQ(CarregamentosMapa, "1600");
        EXPECT_EQ(PedidosMapa, "");
        // Layout 9 runs layout 6's statement and then layout 8's; every other layout runs its own.
        const QList<int> esperados = layout == 9 ? QList<int>{6, 8} : QList<int>{layout};
        ASSERT_EQ(executados.size(), esperados.size());
        for (int i = 0; i < esperados.size(); ++i)
            EXPECT_EQ(executados[i], kv::SQLMapaRelatorio(esperados[i], {1600}));
        // At least one page per preview.
        EXPECT_GE(paginas, int(esperados.size()));
        // The unit factor is read from the component of the last layout that ran.
        EXPECT_EQ(mapa.ComponenteMapa(esperados.last())->UnitsFactor, 2.54);
        // Even when the map is only previewed, the loading and its orders are still marked.
        EXPECT_EQ(m.carga(), "MP");
        EXPECT_EQ(m.status(), kMarcados);
    }
}

} // namespace
