// The text picking maps of a loading or of orders: the default layout and
// layout 4, their pages in both passes, an unavailable loading, a failing
// port, a bad order list, and the map reached through the program's hook.
#include "printing/MapaSeparacaoTexto.h"

#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::LeArquivo;

// Loading 1700: orders 9101 (route NORTE, a note), 9102 (route SUL, a note
// longer than a note line) and 9103, a counter sale with its invoice; four
// products at two stock addresses, 402 in a packaging of 6 where the product
// packs 12; the loading was assembled twice (two 'MT' rows).
struct MapaTexto : kv::test::BaseImpressao {
    // A map written to a file names it in a message.
    kv::test::AvisosMapaEmArquivo avisos;

    // Fixture data read by every test: the address break, summary and notes are switched on and
    // the item order setting is 0. 402's items use packaging 4022 (6 per box) though the product
    // packs 12, and 9103's 402 line has zero quantities. The price list gives 401, 403 and 404 but
    // not 402, and 4041 carries a 10% price difference. 9101 gets representative 50 and customer
    // 101 an empty trade name, which layout 11 prints.
    MapaTexto()
        : BaseImpressao(QStringLiteral(R"(
update conf set confquebraend = 'S', confimpsummapsep = 'S', confimpobsmapsep = 'S', conf_ordem_map = 0;
insert into vei (veicod, veides, veiplaca) values (3, 'CAMINHAO BAU', 'ABC1D23');
insert into car (carcod, carempparcod, carparcod, carveicod, carsta) values (1700, 1, 60, 3, 'AB');
insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi, carsobs, carsparcod) values
  (1700, 1, 'MT', '2026-03-09 08:00:00', 'Carregamento Montado.', 9),
  (1700, 1, 'MT', '2026-03-10 07:30:15', 'Carregamento Montado.', 9);
insert into marcas (marcascod, marcasdes) values (41, 'NINFA'), (42, 'SOLAR');
insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'OLEO');
insert into sseg (ssegcod, ssegdes) values (5, 'FD 6X5KG'), (6, 'CX 12X900ML'), (7, 'CX 6X900ML');
insert into pro (procod, prodes, proref, proqem, promarcascod, prosegcod) values
  (401, 'ARROZ NINFA', 'ZA-ARROZ-TIPO1-LONGO', 6, 41, 1),
  (402, 'OLEO SOLAR', 'AB-OLEO', 12, 42, 2),
  (403, 'OLEO NINFA', 'BB', 12, 41, 2),
  (404, 'ARROZ SOLAR', 'AA', 6, 42, 1);
insert into est (estprocod, estempparcod, estend) values (401, 1, 'A-01'), (402, 1, 'A-01'), (403, 1, 'B-02'), (404, 1, 'B-02');
insert into uve (uvecod, uveprocod, uveestprocod, uveestempparcod, uvessegcod, uvepesob, uvevol) values
  (4011, 401, 401, 1, 5, 30, 0.05), (4021, 402, 402, 1, 6, 10.8, 0.02), (4022, 402, 402, 1, 7, 5.4, 0.01),
  (4031, 403, 403, 1, 6, 10.8, 0.02), (4041, 404, 404, 1, 5, 30, 0.05);
insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvcarcod, pvsta, pvca, pvvtatecar, pvdlanc, pvobs, pvobsmap) values
  (9101, 1, 100, 520, 1700, 'MT', 'VE', 100, '2026-03-08 09:10:11', 'Entregar pela manha.', 'Separar primeiro.'),
  (9102, 1, 101, 520, 1700, 'MT', 'VE', 100, '2026-03-08 10:00:00',
   'Receber no deposito dos fundos; conferir lote e validade de cada caixa, chamar o gerente Paulo antes de descarregar e nao deixar nada na calcada.', ''),
  (9103, 1, 100, 530, 1700, 'MT', 'BL', 100, '2026-03-08 11:00:00', '', '');
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvessegcod, pviuveun, pviuvemult, pvivvate, pviqtdeatecar, pviqtdeate) values
  (9101, 1, 1, 401, 5, 'FD', 6, 120, 3, 3), (9101, 1, 2, 402, 7, 'CX', 6, 40, 2, 2),
  (9102, 1, 1, 401, 5, 'FD', 6, 120, 1234567, 1), (9102, 1, 2, 403, 6, 'CX', 12, 80, 4, 4),
  (9103, 1, 1, 404, 5, 'FD', 6, 110, 1, 1), (9103, 1, 2, 402, 6, 'CX', 12, 80, 0, 0);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfpvcarcod) values (77, 1, 100, 5501, '1', 1700);
update conf set conflpcod = 3;
insert into preco (precolpcod, precoprocod, precovlvendaatual) values (3, 401, 20), (3, 403, 7.5), (3, 404, 100);
update uve set uvemult = 1, uvedispven = 'S' where uvecod in (4011, 4031);
update uve set uvemult = 1, uvedispven = 'S', uvepercdifpreco = 10 where uvecod = 4041;
update pv set pvparcod = 50 where pvcod = 9101;
update par set parfan = '' where parcod = 101;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)"))
    {
        FixaRelogio("2026-03-10 17:45:30-03");
        LoginUsuario = QStringLiteral("ana");
    }

    // Returns the port name under which printer output lands in lpt1.prn; recebido() reads that
    // same file back.
    QString porta() { return PortaArquivo(QStringLiteral("LPT1"), NaMesa(QStringLiteral("lpt1.prn"))); }
    // Raw port bytes, including the printer prefix, CR LF line ends and form feeds.
    QByteArray recebido() const { return LeArquivo(NaMesa(QStringLiteral("lpt1.prn"))); }
    QByteArray mapa() const { return LeArquivo(NaMesa(QStringLiteral("Mapa.txt"))); }
};

// Prefix the port output of the default layout and of layout 4 starts with. PaginasTexto is given
// it to cut pages from the port bytes.
const QByteArray kConfiguracao("\x1bx\x00\x1bM\x1b\x0f\x1b\x32\x1bO\x1b+B", 14);
// Prefix for layouts 1, 2, 3 and 11, of the same 14-byte length as the one above.
const QByteArray kConfiguracaoEstreita("\x1bx\x00\x1bP\x1b\x0f\x1b\x32\x1bO\x1b" "CB", 14);

// Splits text into lines so that port output (CR LF) and file output compare alike.
QList<QByteArray> Linhas(const QByteArray &texto)
{
    QList<QByteArray> linhas;
    for (const QByteArray &l : texto.split('\n'))
        linhas << (l.endsWith('\r') ? l.left(l.size() - 1) : l);
    return linhas;
}

using Layout = std::function<void(const QString &porta)>;

// One layout entry: a name for failure messages and golden file names, a call that prints loading
// 1700 to a given port, and the prefix its port output starts with.
struct Caso {
    const char *nome;
    Layout imprime;
    // Refers to one of the two prefix constants above rather than holding a copy.
    const QByteArray &configuracao;
};

const Caso kLayouts[] = {
    {"padrao", [](const QString &p) { kv::ImprimeMapaSeparacao(1, 1700, QStringLiteral("()"), p, true); }, kConfiguracao},
    {"layout4", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout4(1, 1700, p, true); }, kConfiguracao},
    {"layout1", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout1(1, 1700, p, true); }, kConfiguracaoEstreita},
    {"layout2", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout2(1, 1700, p, true); }, kConfiguracaoEstreita},
    {"layout3", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout3(1, 1700, p, true); }, kConfiguracaoEstreita},
    {"layout11", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout11(1, 1700, p, true); }, kConfiguracaoEstreita},
};

// Builds a fresh fixture for each of the six layouts and both address-break settings, 12 runs in
// all. Each run prints once to the port and once to the file, then compares both with golden
// files.
TEST(MapaSeparacaoTexto, EachLayoutToAPortAndToTheFileWithAndWithoutAddressBreaks)
{
    for (const Caso &caso : kLayouts) {
        for (const char *quebra : {"S", "N"}) {
            MapaTexto m;
            m.tdb.exec(QStringLiteral("update conf set confquebraend = '%1'").arg(quebra));
            kv::ModalScript script;
            // Queues the answer for the one message expected, the notice naming the written file.
            script.answer(kv::test::AvisoMapaEmArquivo());
            caso.imprime(m.porta());
            caso.imprime(QStringLiteral("<Arquivo>"));
            // The file is named; the port says nothing.
            ASSERT_EQ(script.shown().size(), 1u) << caso.nome;
            EXPECT_TRUE(script.last().text.endsWith(QStringLiteral("Mapa de separação gravado no arquivo \"%1\".")
                                                        .arg(m.NaMesa(QStringLiteral("Mapa.txt")))))
                << script.last().text.toStdString();
            // Golden names such as mapa_texto_layout1_junto: "quebra" with the address break on,
            // "junto" with it off.
            const QString nome = QStringLiteral("mapa_texto_%1_%2").arg(caso.nome, quebra == QByteArray("S") ? "quebra" : "junto");
            const QByteArray porta = m.recebido();
            const QByteArray arquivo = m.mapa();
            EXPECT_TRUE(porta.startsWith(caso.configuracao)) << caso.nome;
            // The file loses the printer's escape sequences and form feeds but keeps the shift-out
            // byte, as the next check asserts.
            EXPECT_FALSE(arquivo.contains('\x1b') || arquivo.contains('\x0c')) << caso.nome;
            EXPECT_TRUE(arquivo.contains('\x0e')) << "SO reaches the file too";
            ASSERT_EQ(m.abertos.size(), 1);
            kv::test::ComparaGolden(porta, nome + QStringLiteral(".prn"));
            kv::test::ComparaGolden(arquivo, nome + QStringLiteral(".txt"));
            // Layout 4 notes the picking-map note, the default layout the order's.
            const bool l4 = QByteArray(caso.nome) == "layout4";
            EXPECT_EQ(arquivo.contains("OBS: Pedido - 9101  Separar primeiro."), l4);
            EXPECT_EQ(arquivo.contains("OBS: Pedido - 9101  Entregar pela manha."), !l4);
            // The narrow layouts' title lines go to a port only.
            const bool estreito = QByteArray(caso.nome) != "padrao" && QByteArray(caso.nome) != "layout4";
            // Layouts 1, 2 and 3 drop their title lines from the file, so it opens at the
            // shift-out weight line. Layout 11 keeps the title, as the next check shows.
            EXPECT_EQ(arquivo.startsWith("\x0ePeso Bruto"), estreito && QByteArray(caso.nome) != "layout11") << caso.nome;
            EXPECT_EQ(arquivo.contains("Mapa para separacao de produtos"), !estreito || QByteArray(caso.nome) == "layout11")
                << caso.nome;
        }
    }
}

// The page map of the text file, field by field (SO and DC4 take a column
// each in the file: the item line's printer columns 18 on come 2 later, the
// columns after the reference 4 later).
TEST(MapaSeparacaoTexto, TheFileFollowsThePageMap)
{
    MapaTexto m;
    kv::ImprimeMapaSeparacao(1, 1700, QString(), QStringLiteral("<Arquivo>"), true);
    const QList<QByteArray> l = Linhas(m.mapa());
    const QByteArray so("\x0e"), dc4("\x14");
    // The page number is right-justified in 25 columns after a 35-column company field, followed
    // by the issue date.
    EXPECT_EQ(l[0], QByteArray("DISTRIBUIDORA MODELO LTDA          ") + QByteArray("Pagina: 0001").rightJustified(25, ' ') + " Emissao:"
                        + "10/03/2026");
    EXPECT_EQ(l[1].mid(45, 27), QByteArray(19, ' ') + "Hora...:");
    EXPECT_EQ(l[1].mid(72), "  17:45:30");
    EXPECT_EQ(l[2].mid(49), "           Usuario:       ANA");
    EXPECT_EQ(l[3], QByteArray(156, '='));
    // The latest of the two assemblies.
    EXPECT_EQ(l[4], "Carregamento : 01700      Data : 10/03/2026 07:30:15");
    // 3 x 30 + 2 x 5,4 + 1234567 x 30 + 4 x 10,8 + 1 x 30 (9103's zero line adds nothing).
    EXPECT_EQ(l[5], so + "Peso Bruto : 37.037.184,00 Kg");
    // 9101 is a counter sale with invoice 5501 series 1, so the line carries the invoice number
    // and series.
    EXPECT_EQ(l[6], "Cliente: MERCADO ALFA LTDA   Pedido: 9101   Nota Fiscal: 5501-1");
    // Both routes of the loading's orders appear, joined by " / ".
    EXPECT_EQ(l[7], "Rota(s)      : ROTA NORTE / ROTA SUL");
    EXPECT_EQ(l[8], "Veiculo: CAMINHAO BAU - Placa: ABC1D23");
    EXPECT_EQ(l[9], QByteArray(156, '='));
    EXPECT_EQ(l[10], " Endereco : A-01");
    EXPECT_EQ(l[11], "");
    // Column header padded with 81 blanks after "Produto". The ruler below repeats the widths 18,
    // 8, 14, 24 and 88.
    EXPECT_EQ(l[12], " Qtde Ped.         | Unid.  |Qtde Atend.   |Ref.                    |Produto" + QByteArray(81, ' '));
    const QByteArray regua = " " + QByteArray(18, '-') + "+" + QByteArray(8, '-') + "+" + QByteArray(14, '-') + "+"
                             + QByteArray(24, '-') + "+" + QByteArray(88, '-');
    EXPECT_EQ(l[13], regua);
    // Order by address, reference, text: AB-OLEO before ZA-ARROZ...; the
    // reference keeps its first 12 characters.
    EXPECT_EQ(l[14].left(14), " " + so + "    2,00" + dc4 + "  |");
    // Unit "CX" centred in the 8-column unit field.
    EXPECT_EQ(l[14].mid(14, 8), "   CX   ");
    // The served quantity column is left blank for the picker to fill in.
    EXPECT_EQ(l[14].mid(22, 16), "|" + QByteArray(14, ' ') + "|");
    EXPECT_EQ(l[14].mid(38, 15), so + "AB-OLEO     " + dc4 + "|");
    EXPECT_EQ(l[14].mid(53, 65), "OLEO SOLAR CX 6X900ML" + QByteArray(44, ' '));
    EXPECT_EQ(l[14].mid(118), "(FRACIONADO) 402       ");
    EXPECT_EQ(l[15], regua);
    // 1.234.570,00, wider than 8 double-width characters, prints whole in
    // normal width over the same 16 columns (so 6 more characters in the
    // file than the 8 with SO and DC4).
    EXPECT_EQ(l[16].mid(1, 19), "    1.234.570,00  |");
    EXPECT_EQ(l[16].mid(44, 14), so + "ZA-ARROZ-TIP" + dc4);
    EXPECT_EQ(l[16].mid(124, 13), QByteArray(13, ' '));
    EXPECT_EQ(l[18], " " + QByteArray(156, '='));
    // Footer: the item count of the address, left-justified in 68 columns, then "page of total"
    // right-justified in 88. The total counts the summary page as well.
    EXPECT_EQ(l[19], " " + QByteArray("2 Itens no endereco A-01").leftJustified(68, ' ')
                         + QByteArray("Pagina : 1 de 3").rightJustified(88, ' '));
    // Address break: a new page, its header, the next address.
    EXPECT_EQ(l[20].left(60), QByteArray("DISTRIBUIDORA MODELO LTDA          ") + QByteArray("Pagina: 0002").rightJustified(25, ' '));
    EXPECT_EQ(l[30], " Endereco : B-02");
    EXPECT_EQ(l[34].mid(38, 14), so + "AA          " + dc4);  // AA before BB
    EXPECT_EQ(l[36].mid(38, 14), so + "BB          " + dc4);
    EXPECT_EQ(l[39].mid(69), QByteArray("Pagina : 2 de 3").rightJustified(88, ' '));
    // The notes follow page 2's footer, one line per order in code order.
    EXPECT_EQ(l[40], "OBS: Pedido - 9101  Entregar pela manha.");
    // A note of 165 characters wraps at the last blank within 128.
    EXPECT_EQ(l[41], "OBS: Pedido - 9102  Receber no deposito dos fundos; conferir lote e validade de cada caixa, chamar "
                     "o gerente Paulo antes de");
    EXPECT_EQ(l[42], "descarregar e nao deixar nada na calcada.");
    // 9103's note is empty, so only the prefix is printed.
    EXPECT_EQ(l[43], "OBS: Pedido - 9103");
    // The summary on a page of its own.
    EXPECT_TRUE(l[44].contains("Pagina: 0003"));
    EXPECT_EQ(l[54], "");
    EXPECT_EQ(l[56], "Resumo :");
    EXPECT_EQ(l[58], "Paginas:" + QByteArray(32, ' ') + QByteArray("1 a 3").rightJustified(15, ' '));
    EXPECT_EQ(l[59].mid(40), QByteArray("4").rightJustified(15, ' '));
    // The quantities summed over all order lines: 3 + 2 + 1234567 + 4 + 1 = 1.234.577.
    EXPECT_EQ(l[60].mid(40), QByteArray("1.234.577").rightJustified(15, ' '));
    // 3 x 120 + 2 x 40 + 1234567 x 120 + 4 x 80 + 1 x 110.
    EXPECT_EQ(l[61].mid(40), QByteArray("148.148.910,00").rightJustified(15, ' '));
    // Same total weight as the shift-out line at the top of page 1.
    EXPECT_EQ(l[62].mid(40), QByteArray("37.037.184,00").rightJustified(15, ' '));
    EXPECT_EQ(l[64], QByteArray(156, '='));
    EXPECT_EQ(l[65], "Localidade" + QByteArray(3 + 50, ' ') + "UF     Pedidos     Entregas  "
                         + QByteArray("Valor").rightJustified(20, ' ') + QByteArray("Peso").rightJustified(20, ' '));
    // The weight of a locality multiplies the quantity served.
    EXPECT_EQ(l[66], QByteArray("10").leftJustified(13, ' ') + QByteArray("CENTRO").leftJustified(50, ' ')
                         + "PR     2           2         " + QByteArray("550,00").rightJustified(20, ' ')
                         + QByteArray("130,80").rightJustified(20, ' '));
}

// The loading's counter sale is mapped when it is saved, before its invoice
// exists: the line names the order's customer and number.
TEST(MapaSeparacaoTexto, ACounterSaleNotInvoicedYetNamesTheOrdersCustomer)
{
    // Removing invoice 77 leaves 9101 without an invoice; the loading and its items are unchanged.
    MapaTexto m;
    m.tdb.exec("delete from nf where nfcod = 77");
    kv::ImprimeMapaSeparacao(1, 1700, QString(), QStringLiteral("<Arquivo>"), true);
    const QList<QByteArray> l = Linhas(m.mapa());
    ASSERT_GT(l.size(), 6);
    // Without an invoice, the line ends after the order number, with no "Nota Fiscal" field.
    EXPECT_EQ(l[6], "Cliente: MERCADO ALFA LTDA   Pedido: 9101");
}

// A loading of 40 products at one address and 30 at another, with the
// counter-sale line and the routes in every header: each footer's total is
// the pages printed, and the long block continues under its address.
TEST(MapaSeparacaoTexto, PageTotalsMatchThePagesPrinted)
{
    // Adds 70 products to 9101: 40 at C-03 and 30 at D-04, one unit each. Four addresses are then
    // spread over more than four pages.
    MapaTexto m;
    m.tdb.exec(QStringLiteral(R"(
insert into pro (procod, proref, proqem, promarcascod, prosegcod) select 500 + g, 'R' || (500 + g), 6, 41, 1 from generate_series(1, 70) g;
insert into est (estprocod, estempparcod, estend) select 500 + g, 1, case when g <= 40 then 'C-03' else 'D-04' end from generate_series(1, 70) g;
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvessegcod, pviuveun, pviuvemult, pvivvate, pviqtdeatecar, pviqtdeate)
  select 9101, 1, 10 + g, 500 + g, 5, 'FD', 6, 1, 1, 1 from generate_series(1, 70) g;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)"));
    kv::ModalScript script;
    // Messages are off, so nothing is queued on the script.
    kv::ImprimeMapaSeparacao(1, 1700, QString(), m.porta(), false);
    const auto paginas = kv::test::PaginasTexto(m.recebido(), kConfiguracao);
    const int total = int(paginas.size());
    ASSERT_GT(total, 4);
    int rodapes = 0, continuacoes = 0;
    for (int p = 0; p < total; ++p) {
        const QList<QByteArray> &pagina = paginas[p];
        // Zero-pads the page number to four digits, so page 3 is expected as "Pagina: 0003".
        EXPECT_TRUE(pagina[0].contains(QString("Pagina: %1").arg(p + 1, 4, 10, QChar('0')).toLatin1()));
        for (const QByteArray &l : pagina) {
            if (l.contains("Itens no endereco")) {
                ++rodapes;
                // Each footer's total must equal the count of pages actually cut from the port
                // output.
                EXPECT_TRUE(l.endsWith(QString("Pagina : %1 de %2").arg(p + 1).arg(total).toLatin1())) << l.constData();
            }
        }
        // Every line written counts: no page holds more than 62.
        EXPECT_LE(pagina.size(), 62) << "page " << p + 1;
        if (p > 0 && pagina.value(10) == " Endereco : C-03")
            ++continuacoes;
    }
    EXPECT_EQ(rodapes, 4);  // A-01, B-02, C-03, D-04
    EXPECT_EQ(continuacoes, 2);  // C-03 runs over two pages
}

// Forty orders of two items each on the loading, with the summary and the
// notes: every layout's pages hold at most the 62 lines of its page, within
// the 66-line form the narrow layouts set, and the summary's "1 a N" is the
// number of pages printed.
TEST(MapaSeparacaoTexto, NoPageRunsOverItsFormAndTheSummaryCountsThePagesPrinted)
{
    // Forty added orders, each with one 401 and one 403 line, alternating between customers 100
    // and 101 and carrying both kinds of note. Each layout is printed to the port from a fresh
    // fixture.
    for (const Caso &caso : kLayouts) {
        SCOPED_TRACE(caso.nome);
        MapaTexto m;
        m.tdb.exec(QStringLiteral(R"(
insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvcarcod, pvsta, pvca, pvvtatecar, pvdlanc, pvobs, pvobsmap)
  select 9200 + g, 1, 100 + g % 2, 520, 1700, 'MT', 'VE', 10, '2026-03-08 12:00', 'Nota do pedido ' || g, 'Mapa ' || g
    from generate_series(1, 40) g;
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvessegcod, pviuveun, pviuvemult, pvivvate, pviqtdeatecar, pviqtdeate)
  select 9200 + g, 1, s, case when s = 1 then 401 else 403 end, case when s = 1 then 5 else 6 end, 'FD',
         case when s = 1 then 6 else 12 end, 10, 1, 1
    from generate_series(1, 40) g, generate_series(1, 2) s;
)"));
        kv::ModalScript script;
        caso.imprime(m.porta());
        const auto paginas = kv::test::PaginasTexto(m.recebido(), caso.configuracao);
        ASSERT_GE(paginas.size(), 3);
        for (qsizetype p = 0; p < paginas.size(); ++p)
            EXPECT_LE(paginas[p].size(), 62) << "page " << p + 1;
        const QByteArray texto = m.recebido();
        // Locates the summary's page-range line in the raw port bytes. The line is cut at its CR
        // and blanks are collapsed before comparing.
        const qsizetype resumo = texto.indexOf("Paginas:");
        ASSERT_GE(resumo, 0);
        EXPECT_EQ(texto.mid(resumo, texto.indexOf('\r', resumo) - resumo).simplified(),
                  "Paginas: 1 a " + QByteArray::number(paginas.size()));
    }
}

// Notes that fill a page: the new page is a form feed and a line end on a
// port, nothing in the file.
TEST(MapaSeparacaoTexto, ANoteLineAtThePageEndGetsAFormFeedAndALineEndOnAPort)
{
    // Sixty added orders with a note each and no items, summary off. The notes alone fill pages,
    // which exercises the page break inside the notes.
    MapaTexto m;
    m.tdb.exec(QStringLiteral(R"(
update conf set confimpsummapsep = 'N';
insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvcarcod, pvsta, pvca, pvobs)
  select 9200 + g, 1, 100, 510, 1700, 'MT', 'VE', 'nota ' || g from generate_series(1, 60) g;
)"));
    kv::ImprimeMapaSeparacao(1, 1700, QString(), m.porta(), true);
    kv::ImprimeMapaSeparacao(1, 1700, QString(), QStringLiteral("<Arquivo>"), true);
    const QByteArray porta = m.recebido();
    // On the port, a page break in the notes is a form feed followed by CR LF, and the new page's
    // header starts with shift-out.
    const qsizetype quebra = porta.indexOf("\x0c\r\n");
    ASSERT_GT(quebra, 0);
    EXPECT_TRUE(porta.mid(quebra + 3).startsWith("\x0e" "DISTRIBUIDORA MODELO LTDA"));
    EXPECT_TRUE(porta.left(quebra).endsWith("\r\n"));
    EXPECT_EQ(porta.count("\x0c\r\n"), 1);
    EXPECT_TRUE(porta.endsWith("OBS: Pedido - 9260  nota 60\r\n\x0c"));
    EXPECT_FALSE(m.mapa().contains('\x0c'));
    // The file has no form feeds, yet its footers still count three pages.
    EXPECT_TRUE(m.mapa().contains("Pagina : 1 de 3"));
}

TEST(MapaSeparacaoTexto, ItemsOrderedByTextOnlyWhenTheOrderSettingIsOne)
{
    // Order setting values and the two names of A-01 expected in that order. Only 1 sorts by
    // product text, giving ARROZ NINFA before OLEO SOLAR. Zero, null and an unlisted 7 all keep
    // the reference order, AB-OLEO before ZA-ARROZ.
    struct {
        const char *ordem;
        const char *primeiro, *segundo;
    } const casos[] = {{"1", "ARROZ NINFA", "OLEO SOLAR"}, {"0", "OLEO SOLAR", "ARROZ NINFA"},
                       {"null", "OLEO SOLAR", "ARROZ NINFA"}, {"7", "OLEO SOLAR", "ARROZ NINFA"}};
    for (const auto &caso : casos) {
        MapaTexto m;
        m.tdb.exec(QStringLiteral("update conf set conf_ordem_map = %1").arg(caso.ordem));
        kv::ImprimeMapaSeparacao(1, 1700, QString(), QStringLiteral("<Arquivo>"), true);
        const QByteArray a = m.mapa();
        // indexOf finds each name's first occurrence, so the first address block decides the
        // comparison.
        EXPECT_LT(a.indexOf(caso.primeiro), a.indexOf(caso.segundo)) << caso.ordem;
    }
}

TEST(MapaSeparacaoTexto, TheOrderListModeNamesTheFirstOrderAndChecksNoLoading)
{
    MapaTexto m;
    m.tdb.exec(QStringLiteral("update car set carsta = 'AT'"));
    kv::ModalScript script;
    script.answer(kv::test::AvisoMapaEmArquivo());
    kv::ImprimeMapaSeparacao(1, 0, QStringLiteral("(9102, 9101)"), m.porta(), true);
    kv::ImprimeMapaSeparacao(1, 0, QStringLiteral("(9102, 9101)"), QStringLiteral("<Arquivo>"), true);
    EXPECT_EQ(script.shown().size(), 1u);
    kv::test::ComparaGolden(m.recebido(), QStringLiteral("mapa_texto_pedidos.prn"));
    const QList<QByteArray> l = Linhas(m.mapa());
    // The plain header on a port too; no loading: empty vehicle and zero totals.
    EXPECT_TRUE(m.recebido().mid(kConfiguracao.size()).startsWith("DISTRIBUIDORA"));
    EXPECT_EQ(l[4], "Pedido : 09101      Data : 08/03/2026 09:10:11");
    EXPECT_EQ(l[7], "Veiculo:  - Placa: ");
    const QByteArray a = m.mapa();
    for (const char *total : {"Valor total:", "Peso total:", "Volume total:"}) {
        const qsizetype i = a.indexOf(total);
        // Each total's value sits 40 columns after its label, right-justified in 15.
        EXPECT_EQ(a.mid(i + 40, 15), QByteArray("0,00").rightJustified(15, ' ')) << total;
    }
    EXPECT_FALSE(a.contains("Cliente:"));  // 9103 is not listed
    EXPECT_FALSE(a.contains("AA "));
}

TEST(MapaSeparacaoTexto, AnUnavailableLoadingPrintsNothingAndWarnsOnlyWithMessages)
{
    // Three loading statuses and a deleted loading, each tried with messages on and off, for
    // layout 4 and then the default layout.
    const char *casos[] = {"update car set carsta = 'AT'", "update car set carsta = 'EF'",
                           "update car set carsta = 'EX'", "delete from car"};
    for (const char *caso : casos) {
        for (const bool mensagens : {true, false}) {
            MapaTexto m;
            m.tdb.exec(QString::fromLatin1(caso));
            kv::ModalScript script;
            if (mensagens)
                script.press("&OK").press("&OK");
            kv::ImprimeMapaSeparacaoLayout4(1, 1700, m.porta(), mensagens);
            kv::ImprimeMapaSeparacao(1, 1700, QString(), QStringLiteral("<Arquivo>"), mensagens);
            if (mensagens) {
                ASSERT_EQ(script.shown().size(), 2u) << caso;
                EXPECT_TRUE(script.last().text.endsWith("Este carregamento não mais está disponível para mapeamento."));
            } else {
                EXPECT_TRUE(script.shown().empty()) << caso;
            }
            // Neither the port file nor the map file is created.
            EXPECT_FALSE(QFile::exists(m.NaMesa("lpt1.prn"))) << caso;
            EXPECT_FALSE(QFile::exists(m.NaMesa("Mapa.txt"))) << caso;
            EXPECT_TRUE(m.abertos.isEmpty());
        }
    }
}

TEST(MapaSeparacaoTexto, AFailingPortIsReportedByTheLayoutWhichReturnsNormally)
{
    for (const bool mensagens : {true, false}) {
        MapaTexto m;
        kv::ModalScript script;
        if (mensagens)
            script.press("&OK");
        // Writes to /dev/full fail on Linux, which makes the port write fail. The layout must not
        // throw, and it reports the failure only when messages are on.
        EXPECT_NO_THROW(kv::ImprimeMapaSeparacao(1, 1700, QString(), QStringLiteral("/dev/full"), mensagens));
        if (mensagens)
            EXPECT_TRUE(script.last().text.endsWith("Erro na Impressão!\n1 - Verifique se a impressora está on-line.\n"
                                                    "2 - Utilize o ambiente de ReImpressão do Mapa de separação."))
                << script.last().text.toStdString();
        else
            EXPECT_TRUE(script.shown().empty());
        EXPECT_TRUE(m.abertos.isEmpty());
    }
}

TEST(MapaSeparacaoTexto, ABadOrderListIsRefusedBeforeAnyStatement)
{
    MapaTexto m;
    for (const char *lista : {"", "()", "( , )", "(9101,abc)", "9101,9102", "(9101);drop table pv"}) {
        // Starts at -1 so that an assignment that never happens cannot pass as zero statements.
        int comandos = -1;
        // Each list lacks the parentheses, holds nothing between them, holds non-numeric text, or
        // has text after the closing parenthesis. Each must throw ::Exception without sending any
        // statement on m.db.
        comandos = kv::test::ContaComandos(m.db, [&] {
            EXPECT_THROW(kv::ImprimeMapaSeparacao(1, 0, QString::fromLatin1(lista), QStringLiteral("<Arquivo>"), true),
                         ::Exception)
                << lista;
        });
        EXPECT_EQ(comandos, 0) << lista;
    }
    EXPECT_FALSE(QFile::exists(m.NaMesa("Mapa.txt")));
}

// The narrow page of layout 1, field by field: the first page's header only
// (its title lines on a port), the prices, the summary on the current page.
TEST(MapaSeparacaoTexto, LayoutOneFollowsItsPageMap)
{
    MapaTexto m;
    // Layout 1 to the port; the narrow prefix is used to cut its pages.
    kv::ImprimeMapaSeparacaoLayout1(1, 1700, m.porta(), true);
    const auto paginas = kv::test::PaginasTexto(m.recebido(), kConfiguracaoEstreita);
    ASSERT_EQ(paginas.size(), 2);
    const QList<QByteArray> &p1 = paginas[0];
    const QByteArray so("\x0e"), dc4("\x14");
    // Layout 1's header takes 65 shift-out columns: a 40-column left field and a 25-column right
    // field.
    EXPECT_EQ(p1[0], so + QByteArray("Pagina: 0001").leftJustified(40, ' ') + QByteArray("Emissao: 10/03/2026").rightJustified(25, ' '));
    EXPECT_EQ(p1[1], so + QByteArray("Mapa para separacao de produtos").leftJustified(40, ' ')
                         + QByteArray("Hora...: 17:45:30").rightJustified(25, ' '));
    EXPECT_EQ(p1[2], so + QByteArray(20, ' ') + QByteArray("Usuario: ANA").rightJustified(45, ' '));
    // Narrow-layout rules are 131 characters wide.
    EXPECT_EQ(p1[3], QByteArray(131, '='));
    EXPECT_EQ(p1[4], so + QByteArray("Carregamento : 01700").leftJustified(30, ' ')
                         + QByteArray("Data : 10/03/2026 07:30:15").rightJustified(35, ' ') + dc4);
    EXPECT_EQ(p1[5], so + QByteArray("Peso Bruto : 37.037.184,00 Kg").leftJustified(65, ' '));
    // The label is in shift-out and the route names follow DC4, padded together to 70 columns.
    EXPECT_EQ(p1[7], so + QByteArray("Rota(s)      : " + dc4 + "ROTA NORTE / ROTA SUL").leftJustified(70, ' '));
    EXPECT_EQ(p1[8], QByteArray("Veiculo: CAMINHAO BAU - Placa: ABC1D23").leftJustified(128, ' '));
    EXPECT_EQ(p1[10], " " + QByteArray("Endereco : A-01").leftJustified(128, ' '));
    // Layout 1 has the product code where the default layout has the reference, plus two price
    // columns.
    EXPECT_EQ(p1[12], " Qtde Ped.  |Unid. |Qtde Atend.|Cod.     |" + QByteArray("Produto").leftJustified(60, ' ')
                          + "|Preco 28dias|PrecoMedio  |");
    const QByteArray regua = " " + QByteArray(11, '-') + "+" + QByteArray(6, '-') + "+" + QByteArray(11, '-') + "+"
                             + QByteArray(9, '-') + "+" + QByteArray(87, '-');
    EXPECT_EQ(p1[13], regua);
    EXPECT_EQ(regua.size(), 129);
    // 402 has no price in the book: 0,00; its average is its one line's value.
    EXPECT_EQ(p1[14], " " + QByteArray("    2     ") + " |  CX  |" + QByteArray(11, ' ') + "|   402   |"
                          + QByteArray("OLEO SOLAR CX 6X900ML").leftJustified(60, ' ') + "|"
                          + QByteArray("0,00").rightJustified(11, ' ') + " |" + QByteArray("40,00").rightJustified(11, ' ')
                          + " |");
    // 401: 20 in the book; (120 + 120) / 2 on average; 1.234.570 centred.
    EXPECT_EQ(p1[16].mid(1, 10), "1.234.570 ");
    EXPECT_EQ(p1[16].mid(102), "|" + QByteArray("20,00").rightJustified(11, ' ') + " |"
                                   + QByteArray("120,00").rightJustified(11, ' ') + " |");
    // The footer splits 41 and 90 columns. The two pages counted include the summary, which
    // follows on page 2.
    EXPECT_EQ(p1[19], " " + QByteArray("2 Itens no endereco A-01").leftJustified(41, ' ')
                          + QByteArray("Pagina : 1 de 2").rightJustified(90, ' '));
    // The next page starts with the block that did not fit: no header.
    const QList<QByteArray> &p2 = paginas[1];
    // B-02's block did not fit on page 1, so page 2 opens with it and repeats no header.
    EXPECT_EQ(p2[0], " " + QByteArray("Endereco : B-02").leftJustified(128, ' '));
    // 404: 100 in the book, its packaging 10% dearer.
    EXPECT_EQ(p2[4].mid(102, 13), "|" + QByteArray("110,00").rightJustified(11, ' ') + " ");
    EXPECT_EQ(p2[6].mid(102, 13), "|" + QByteArray("7,50").rightJustified(11, ' ') + " ");
    EXPECT_EQ(p2[9], " " + QByteArray("2 Itens no endereco B-02").leftJustified(41, ' ')
                         + QByteArray("Pagina : 2 de 2").rightJustified(90, ' '));
    // Summary under the notes, with the value per kilo.
    const qsizetype r = p2.indexOf(so + "Resumo :" + dc4);
    ASSERT_GT(r, 0);
    EXPECT_EQ(p2[r + 2], QByteArray("Paginas:").leftJustified(20, ' ') + QByteArray("1 a 2").rightJustified(35, ' '));
    // Value divided by weight: 148.148.910 / 37.037.184 is just over 4, printed as 4,00.
    EXPECT_EQ(p2[r + 7], QByteArray("Valor/Peso :").leftJustified(20, ' ') + QByteArray("4,00").rightJustified(35, ' '));
    EXPECT_EQ(p2[r + 8].left(13), "Volume total:");
    EXPECT_EQ(p2[r + 9], QByteArray(131, '='));
}

TEST(MapaSeparacaoTexto, NarrowLayoutsQuantitiesWeightlessLoadingsAndTheLastPage)
{
    // Each case gives a name, an optional setting change, a layout call, the expected rendering of
    // 403's quantity 4, the expected value per kilo (null when no summary is printed), and whether
    // the port ends with a form feed.
    struct {
        const char *nome, *ajuste;
        Layout imprime;
        const char *quantidade, *valorPeso;
        bool avancoFinal;
    } const casos[] = {
        {"1 inteiro", "", [](const QString &p) { kv::ImprimeMapaSeparacaoLayout1(1, 1700, p, true); }, "    4     ", "4,00",
         true},
        {"1 fracionado", "update conf set conf_usa_qtde_frac = 'S'",
         [](const QString &p) { kv::ImprimeMapaSeparacaoLayout1(1, 1700, p, true); }, "   4,00   ", "4,00", true},
        {"2 fracionado", "update conf set conf_usa_qtde_frac = 'S'",
         [](const QString &p) { kv::ImprimeMapaSeparacaoLayout2(1, 1700, p, true); }, "    4     ", "4,00", true},
        {"1 sem peso", "update uve set uvepesob = 0",
         [](const QString &p) { kv::ImprimeMapaSeparacaoLayout1(1, 1700, p, true); }, "    4     ", "0,00", true},
        {"2 sem resumo", "update conf set confimpsummapsep = 'N'",
         [](const QString &p) { kv::ImprimeMapaSeparacaoLayout2(1, 1700, p, true); }, "    4     ", nullptr, false},
    };
    for (const auto &caso : casos) {
        MapaTexto m;
        // An empty adjustment leaves the fixture as it is.
        if (*caso.ajuste)
            m.tdb.exec(QString::fromLatin1(caso.ajuste));
        caso.imprime(m.porta());
        const QByteArray porta = m.recebido();
        // The quantity field is 10 columns wide. Layout 1 with fractions on prints "4,00", while
        // layout 2 keeps the whole number even with that setting.
        EXPECT_TRUE(porta.contains(QByteArray(" ") + caso.quantidade + " |  CX  |")) << caso.nome;
        // The closing form feed appears only when the summary is printed.
        EXPECT_EQ(porta.endsWith('\x0c'), caso.avancoFinal) << caso.nome;
        // 1.234.570 in fractions is wider than the column: it takes the
        // blanks around it up to the column rule, never losing a digit.
        if (QByteArray(caso.nome) == "1 fracionado")
            EXPECT_TRUE(porta.contains("\r\n1.234.570,00|  FD  |")) << caso.nome;
        // With weights set to zero, the value per kilo is printed as 0,00 rather than left out.
        if (caso.valorPeso)
            EXPECT_TRUE(porta.contains(QByteArray("Valor/Peso :").leftJustified(20, ' ')
                                       + QByteArray(caso.valorPeso).rightJustified(35, ' ')))
                << caso.nome;
        else
            EXPECT_FALSE(porta.contains("Resumo")) << caso.nome;
    }
}

// Layout 3: the reference where layout 2 has the code, and under each
// address the box counts and the signatures, written but not counted.
TEST(MapaSeparacaoTexto, LayoutThreeSignsEachAddress)
{
    MapaTexto m;
    // Layout 3 to the file: its title lines go to a port only, so the file starts at the weight
    // line.
    kv::ImprimeMapaSeparacaoLayout3(1, 1700, QStringLiteral("<Arquivo>"), true);
    const QList<QByteArray> l = Linhas(m.mapa());
    EXPECT_TRUE(l[0].startsWith("\x0ePeso Bruto"));
    EXPECT_EQ(l[7], " Qtde Ped.  |Unid. |Qtde Atend.|Ref.     |" + QByteArray("Produto").leftJustified(60, ' ') + "|");
    EXPECT_EQ(l[9], " " + QByteArray("    2     ") + " |  CX  |" + QByteArray(11, ' ') + "| AB-OLEO |"
                        + QByteArray("OLEO SOLAR CX 6X900ML").leftJustified(60, ' ') + "|");
    // The 9-column reference field cuts ZA-ARROZ-TIPO1-LONGO to ZA-ARROZ-.
    EXPECT_EQ(l[11].mid(31, 11), "|ZA-ARROZ-|");
    EXPECT_EQ(l[14], " " + QByteArray("2 Itens no endereco A-01").leftJustified(41, ' ')
                         + QByteArray("Pagina : 1 de 2").rightJustified(90, ' '));
    // The 11 lines after A-01's footer: box counts, blank spacers, the signature rules and their
    // captions.
    const QList<QByteArray> bloco = l.mid(15, 11);
    EXPECT_EQ(bloco, (QList<QByteArray>{"  ", "Qtde. de caixas           :__________", "  ",
                                        "Qtde. de caixas devolvidas:__________", "  ", "  ", "  ", "  ",
                                        QByteArray(20, ' ') + QByteArray(45, '_') + QByteArray(10, ' ') + QByteArray(45, '_'),
                                        QByteArray(30, ' ') + "Assinatura do estoquista" + QByteArray(32, ' ')
                                            + "Assinatura do motorista ",
                                        "  "}));
    EXPECT_EQ(bloco[9].indexOf("Assinatura do motorista"), 86);
    EXPECT_EQ(bloco[9].size(), 110);
    // The next address on the next page, with no header.
    EXPECT_EQ(l[26], " " + QByteArray("Endereco : B-02").leftJustified(128, ' '));
    // Layout 3's locality table has no "Valor" column, only the weight.
    const qsizetype localidades = l.indexOf("Localidade" + QByteArray(53, ' ') + "UF     Pedidos     Entregas  "
                                            + QByteArray("Peso").rightJustified(20, ' '));
    ASSERT_GT(localidades, 0);
    EXPECT_EQ(l[localidades + 1], QByteArray("10").leftJustified(13, ' ') + QByteArray("CENTRO").leftJustified(50, ' ')
                                      + "PR     2           2         " + QByteArray("130,80").rightJustified(20, ' '));
}

// Layout 11: one block per order in ascending code, a product under each
// order that holds it, no address blocks whatever the address break says,
// one closing block; the text file holds the port's lines.
TEST(MapaSeparacaoTexto, LayoutElevenListsTheItemsOrderByOrder)
{
    // Same checks with the address break on and off, since layout 11 ignores it; summary off.
    for (const char *quebra : {"S", "N"}) {
        MapaTexto m;
        m.tdb.exec(QStringLiteral("update conf set confquebraend = '%1', confimpsummapsep = 'N'").arg(quebra));
        kv::ImprimeMapaSeparacaoLayout11(1, 1700, m.porta(), true);
        kv::ImprimeMapaSeparacaoLayout11(1, 1700, QStringLiteral("<Arquivo>"), true);
        const QByteArray porta = m.recebido();
        ASSERT_TRUE(porta.startsWith(kConfiguracaoEstreita));
        // The file holds the port's lines, but for the routes' own forms.
        const auto semRotas = [](const QByteArray &texto) {
            QList<QByteArray> linhas = Linhas(texto);
            linhas.removeIf([](const QByteArray &l) { return l.contains("Rota(s)"); });
            return linhas;
        };
        EXPECT_EQ(semRotas(porta.mid(kConfiguracaoEstreita.size())), semRotas(m.mapa()));
        EXPECT_FALSE(porta.endsWith('\x0c')) << "no summary, no closing form feed";
        const QList<QByteArray> l = Linhas(m.mapa());
        const QByteArray so("\x0e"), dc4("\x14");
        EXPECT_EQ(l[3], so + QByteArray("Peso Bruto : 37.037.184,00 Kg").leftJustified(65, ' '));
        EXPECT_EQ(l[7], QByteArray(131, '='));
        EXPECT_EQ(l[8], QByteArray(131, '='));
        EXPECT_EQ(l[9], so + QByteArray("Carregamento : 01700").leftJustified(30, ' ')
                            + QByteArray("Pedido : 9101").leftJustified(50, ' ')
                            + QByteArray("Data : 10/03/2026 07:30:15").rightJustified(35, ' ') + dc4);
        EXPECT_EQ(l[10], QByteArray("Localidade:10 - CENTRO").leftJustified(60, ' ')
                             + QByteArray("RCA:    50 - JOAO VENDEDOR").leftJustified(50, ' '));
        EXPECT_EQ(l[11], QByteArray("Cliente:   100 - MERCADO ALFA LTDA").leftJustified(60, ' ')
                             + QByteArray("Fantasia: ALFA").leftJustified(50, ' '));
        EXPECT_EQ(l[14], " Qtde Ped.  |Unid. |Qtde Atend.|Ref.     |" + QByteArray("Produto").leftJustified(60, ' ') + "|");
        QList<QByteArray> pedidos, itens;
        for (const QByteArray &linha : l) {
            // Collects the order field of each block header, and each FD item's quantity (columns
            // 1-10) and reference field (columns 31-41). The CX items are left out on purpose.
            if (linha.contains("Pedido : "))
                pedidos << linha.mid(31, 13).trimmed();
            if (linha.startsWith(" ") && linha.contains("|  FD  |"))
                itens << linha.mid(1, 10).trimmed() + " " + linha.mid(31, 11).trimmed();
        }
        EXPECT_EQ(pedidos, (QList<QByteArray>{"Pedido : 9101", "Pedido : 9102", "Pedido : 9103"})) << quebra;
        // 401 under 9101 and under 9102, each with its own quantity.
        EXPECT_EQ(itens, (QList<QByteArray>{"3 |ZA-ARROZ-|", "1.234.567 |ZA-ARROZ-|", "1 |   AA    |"})) << quebra;
        EXPECT_TRUE(m.mapa().contains(QByteArray("Localidade: - ").leftJustified(60, ' ')
                                      + QByteArray("RCA:     - ").leftJustified(50, ' ')))
            << "9102 has no representative, so its join finds no row";
        // One closing block for the whole map, and neither address footers nor page footers.
        EXPECT_EQ(m.mapa().count("Assinatura do estoquista"), 1);
        EXPECT_FALSE(m.mapa().contains("Itens no endereco"));
        EXPECT_FALSE(m.mapa().contains("Pagina : "));
    }
}

TEST(MapaSeparacaoTexto, LayoutElevenWithoutItemsStillPrintsOneEmptyBlock)
{
    MapaTexto m;
    // Zeroes every item's loaded quantity and switches off the summary and the notes, so no order
    // block has items.
    m.tdb.exec(QStringLiteral("update pvi set pviqtdeatecar = 0; update conf set confimpsummapsep = 'N', "
                              "confimpobsmapsep = 'N'"));
    kv::ImprimeMapaSeparacaoLayout11(1, 1700, QStringLiteral("<Arquivo>"), true);
    const QList<QByteArray> l = Linhas(m.mapa());
    // With no items, the single block shows order 0 and empty locality, representative, customer
    // and trade-name fields.
    EXPECT_TRUE(l[9].contains("Pedido : 0 "));
    EXPECT_EQ(l[10], QByteArray("Localidade: - ").leftJustified(60, ' ') + QByteArray("RCA:     - ").leftJustified(50, ' '));
    EXPECT_EQ(l[11], QByteArray("Cliente:    - ").leftJustified(60, ' ') + QByteArray("Fantasia: ").leftJustified(50, ' '));
    EXPECT_EQ(l[14].left(10), " Qtde Ped.");
    EXPECT_EQ(l[16], " " + QByteArray(131, '='));
    EXPECT_EQ(l.count("Qtde. de caixas           :__________"), 1);
    // 17 lines of header and block up to the rule, 11 closing-block lines, and the empty element
    // Linhas yields after the file's final line feed.
    EXPECT_EQ(l.size(), 17 + 11 + 1);  // the closing block, then the file's last line end
}

// Both passes lay out rows read once: a map of many pages sends the
// statements a map of three pages sends.
TEST(MapaSeparacaoTexto, TheStatementsDoNotGrowWithThePages)
{
    for (const Caso &caso : kLayouts) {
        MapaTexto m;
        // Counts the statements one print to the file sends on m.db.
        const auto conta = [&] { return kv::test::ContaComandos(m.db, [&] { caso.imprime(QStringLiteral("<Arquivo>")); }); };
        const int curto = conta();
        // Adds 90 one-unit products to 9102, spread over nine new addresses E-0 to E-8. The map
        // then runs to many more pages.
        m.tdb.exec(QStringLiteral(R"(
insert into pro (procod, proref, proqem, promarcascod, prosegcod) select 500 + g, 'R' || (500 + g), 6, 41, 1 from generate_series(1, 90) g;
insert into est (estprocod, estempparcod, estend) select 500 + g, 1, 'E-' || (g % 9) from generate_series(1, 90) g;
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvessegcod, pviuveun, pviuvemult, pvivvate, pviqtdeatecar, pviqtdeate)
  select 9102, 1, 10 + g, 500 + g, 5, 'FD', 6, 1, 1, 1 from generate_series(1, 90) g;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)"));
        const int longo = conta();
        // A positive count shows the counting works, so the equality below is not a trivial 0 ==
        // 0.
        EXPECT_GT(curto, 0) << caso.nome;
        EXPECT_EQ(longo, curto) << caso.nome;
    }
}

// The printing layer's start sets the hook the lower forms call.
TEST(MapaSeparacaoTexto, TheProgramsHookPrintsTheDefaultMap)
{
    MapaTexto m;
    // While this object exists the printing layer's hook is set. The unqualified call below goes
    // through it rather than straight to kv::ImprimeMapaSeparacao.
    kv::test::ImpressaoRegistrada registrada;
    ImprimeMapaSeparacao(1, 1700, QString(), QStringLiteral("<Arquivo>"), true);
    // The file starts with the plain header of the default layout, with no shift-out byte.
    EXPECT_TRUE(m.mapa().startsWith("DISTRIBUIDORA MODELO LTDA"));
}

} // namespace
