// The picking map of a loading: the counting pass and the printing pass,
// the page footers, a loading closed for mapping and a failing port.
#include "printing/EventosMapeamento.h"

#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the picking-map tests: loading 1600 on vehicle 3 holds orders 9001, 9002 and 9003.
// Order 9001's 30 items sit at two addresses, 12 at A-01 and 18 at B-02, with address breaking and
// the map's summary and notes switched on in conf.
struct Mapa : kv::test::BaseImpressao {
    // A map written to a file names it in a message.
    kv::test::AvisosMapaEmArquivo avisos;

    Mapa()
        : BaseImpressao(QStringLiteral(R"(
update conf set confquebraend = 'S', confimpsummapsep = 'S', confimpobsmapsep = 'S', conf_ordem_map = 1;
insert into vei (veicod, veides, veiplaca) values (3, 'CAMINHAO BAU', 'ABC1D23');
insert into car (carcod, carempparcod, carparcod, carveicod, carcadhorario, carsta) values
  (1600, 1, 60, 3, '2026-03-10 07:00:00', 'AB');
insert into marcas (marcascod) values (1);
insert into pro (procod, prodes, proref, proembmaster, promarcascod)
  select 300 + g, 'ITEM ' || lpad(g::text, 2, '0'), 'REF' || (300 + g), 12, 1 from generate_series(1, 30) g;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uvepesobruto, uvevolume)
  select 300 + g, 300 + g, ' CX12', 'P', 1.5, 0.02 from generate_series(1, 30) g;
insert into est (estprocod, estempparcod, estendresumido)
  select 300 + g, 1, case when g <= 12 then 'A-01' else 'B-02' end from generate_series(1, 30) g;
insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvcarcod, pvsta, pvobsped, pvcanal) values
  (9001, 1, 100, 530, 1600, 'AB', 'Conferir validade dos laticinios.', 'VE'),
  (9002, 1, 101, 520, 1600, 'AB', '', 'VE'),
  (9003, 1, 101, 510, 1600, 'AB', 'operacao fiscal fora do mapa', 'VE');
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvecod, pviuveun, pviuvemult, pvivlven, pviqtdeatecar, pviqtdeate)
  select 9001, 1, g, 300 + g, 300 + g, 'CX', case when g = 5 then 6 else 12 end, 10, g, g from generate_series(1, 30) g;
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvecod, pviuveun, pviuvemult, pvivlven, pviqtdeatecar, pviqtdeate) values
  (9002, 1, 1, 301, 301, 'CX', 12, 10, 5, 5), (9003, 1, 1, 302, 302, 'CX', 12, 10, 100, 100);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)"))
    {
        // The clock is fixed so the dates and times printed on the map are the same on every run,
        // which the golden comparisons below depend on.
        FixaRelogio("2026-03-10 17:45:30-03");
    }
};

// A condition fragment naming loading 1600 of company 1. It goes in the first argument of
// MapaSeparacaoLay01, and the second argument stays empty.
const char *const kCarga = " and P_CARCOD = 1600  and P_EMP = 1 ";

TEST(MapaSeparacao, AddressGroupsCrossAPageAndFootersCountTheWholeMap)
{
    Mapa m;
    const QString porta = m.PortaArquivo("LPT1", m.desktop.filePath("lpt1.prn"));
    // The answers are consumed in order: the first call writes to the file and the second writes
    // to the LPT1 port, which was redirected to lpt1.prn so its bytes can be read back.
    m.respostas = {"<Arquivo>", porta};
    kv::ModalScript script;
    // Only the file run should show a message, so the script answers a single notice.
    script.answer(kv::test::AvisoMapaEmArquivo());
    MapaSeparacaoLay01(kCarga, "");
    MapaSeparacaoLay01(kCarga, "");
    // The file is named; the port says nothing.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.endsWith(
        QStringLiteral("Mapa de separação gravado no arquivo \"%1\".").arg(m.NaMesa(QStringLiteral("Mapa.txt")))));
    const QByteArray arquivo = kv::test::LeArquivo(m.NaMesa("Mapa.txt"));
    // Thirty items spread over two address groups fill three pages, and the footer of each page
    // counts against that total of 3.
    EXPECT_TRUE(arquivo.contains("Pagina : 1 de 3"));
    EXPECT_TRUE(arquivo.contains("Pagina : 2 de 3"));
    EXPECT_TRUE(arquivo.contains("1 a 3"));
    // The file output carries no form feed, while the port output is checked only through its
    // golden file.
    EXPECT_FALSE(arquivo.contains('\x0c'));
    kv::test::ComparaGolden(arquivo, "mapa_carregamento.txt");
    kv::test::ComparaGolden(kv::test::LeArquivo(m.desktop.filePath("lpt1.prn")), "mapa_carregamento.prn");
    // Only the map written to the file is opened afterwards, and it is opened exactly once.
    ASSERT_EQ(m.abertos.size(), 1);
    EXPECT_EQ(m.abertos[0].toLocalFile(), m.NaMesa("Mapa.txt"));
}

TEST(MapaSeparacao, ALoadingNoLongerOpenPrintsNothing)
{
    // Each of these statuses replaces the 'AB' that the fixture gave loading 1600.
    for (const char *status : {"EX", "AT", "EF"}) {
        Mapa m;
        m.tdb.exec(QStringLiteral("update car set carsta = '%1'").arg(status));
        // The file destination is offered, so the assertions below show that the closed loading
        // itself stops the output.
        m.respostas = {"<Arquivo>"};
        kv::ModalScript script;
        script.press("&OK");
        MapaSeparacaoLay01(kCarga, "");
        EXPECT_TRUE(script.last().text.endsWith("Este carregamento não mais está disponível para mapeamento.")) << status;
        EXPECT_FALSE(QFile::exists(m.NaMesa("Mapa.txt"))) << status;
        EXPECT_TRUE(m.abertos.isEmpty());
    }
}

TEST(MapaSeparacao, APortThatFailsWhilePrintingClosesTheOutputAndSaysWhatToDo)
{
    Mapa m;
    // On Linux, writes to /dev/full fail with "no space left", so the output breaks in the middle
    // of printing.
    m.respostas = {"/dev/full"};
    kv::ModalScript script;
    script.press("&OK");
    MapaSeparacaoLay01(kCarga, "");
    // The message box shows the CR LF of the text as line breaks.
    EXPECT_TRUE(script.last().text.endsWith("Erro na Impressão!\n1 - Verifique se a impressora está on-line.\n"
                                            "2 - Utilize o ambiente de ReImpressão do Mapa de separação."))
        << script.last().text.toStdString();
    // After the failure the output is not opened.
    EXPECT_TRUE(m.abertos.isEmpty());
}

TEST(MapaSeparacao, ACounterSalesLinePrintsItsOwnPackagingAndTheOrdersCustomerBeforeTheInvoice)
{
    // Order 9002 sold at the counter by the pack, a packaging other than the
    // product's main one, and not invoiced yet.
    Mapa m;
    // This gives product 301 a second packaging of type 'S', moves order 9002's only line onto it
    // with multiplier 1, and sets the order's channel to BL.
    m.tdb.exec("insert into uve (uvecod, uveprocod, uvedes, uvetipo, uvepesobruto, uvevolume) values "
               "(3011, 301, ' PACOTE 5KG', 'S', 5, 0.01);"
               "update pvi set pviuvecod = 3011, pviuveun = 'PC', pviuvemult = 1 where pvipvcod = 9002;"
               "update pv set pvcanal = 'BL' where pvcod = 9002;");
    m.respostas = {"<Arquivo>"};
    // The first argument is empty and the second picks the order, so this map is filtered by order
    // and not by loading.
    MapaSeparacaoLay01("", " and P_PVCOD = 9002 ");
    const QString mapa = QString::fromLatin1(kv::test::LeArquivo(m.NaMesa("Mapa.txt")));
    EXPECT_TRUE(mapa.contains(QStringLiteral("ITEM 01 PACOTE 5KG"))) << mapa.toStdString();
    // The product's main CX12 packaging must not appear in place of the line's own packaging.
    EXPECT_FALSE(mapa.contains(QStringLiteral("CX12"))) << mapa.toStdString();
    EXPECT_TRUE(mapa.contains(QStringLiteral("Cliente: %1   Pedido: 9002\r\n")
                                  .arg(m.tdb.scalar("select pardes from par where parcod = 101"))))
        << mapa.toStdString();
}

} // namespace
