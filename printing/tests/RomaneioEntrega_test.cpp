// The delivery lists of the daily invoicing report in the company's two
// layouts: two loadings with invoices of both passes, byte for byte against
// golden files, the positions of the page maps, the title while the report
// screen exists, and the runs that find nothing.
#include "printing/EventosCar.h"

#include "core/SaidaImpressao.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "printing/tests/ApoioImpressao.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Loading 1700 carries customer 100 (locality 10: a fiscal invoice and a
// managerial one), customer 102 (locality 10: twelve invoices) and
// customer 101 (locality 20: an invoice of two orders with different
// collection types and three instalments, an 80-character order note);
// loading 1701 carries customer 101 again, without driver, carrier or
// history.
struct Entregas : kv::test::BaseImpressao {
    Entregas()
        : BaseImpressao(QStringLiteral(R"(
insert into par (parcod, pardes, parfan, parfone, parcel) values
  (61, 'TRANSPORTES RAPIDO LTDA', 'RAPIDO', '', ''),
  (102, 'EMPORIO GAMA COMERCIO DE ALIMENTOS', 'GAMA', '', '');
update par set parfone = '4130301010', parcel = '41999990000' where parcod = 50;
insert into cli (cliparcod, cliloccod, clicontato, clicontent, clicontcob) values
  (102, 10, 'ROBERTO DA SILVA COMPRADOR DA MERCEARIA', 'ANA', '');
insert into tc (tccod, tcdes, tctdoc) values (3, 'BOLETO ITAU', 'BO'), (4, 'DUPLICATA', 'DP');
insert into pp (ppcod, ppdes) values (71, '30/60/90 DIAS'), (72, 'A VISTA');
insert into car (carcod, carempparcod, carparcod, carsta) values (1700, 1, 60, 'FT'), (1701, 1, null, 'FT');
insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi, carsobs) values
  (1700, 1, 'FT', '2026-03-09 18:20:00', 'Faturado.');
insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, pvcarcod, pvcodrem, pvobs, pvobsmap) values
  (8001, 1, 100, 50, 71, 3, 1700, 'OC-77', 'ENTREGAR PELA MANHA', 'DOCA 2'),
  (8002, 1, 102, 50, 72, 4, 1700, '', '', null),
  (8003, 1, 101, 50, 71, 3, 1700, 'PED 123',
   'CLIENTE RECEBE SOMENTE ATE AS 11H, PROCURAR O SR. PAULO NO DEPOSITO DOS FUNDOS..', 'CONFERIR VALIDADE'),
  (8004, 1, 101, 50, 72, 4, 1700, '', '', ''),
  (8005, 1, 101, 50, 71, 3, 1701, '', '', null);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfpvcarcod, nfvc, nfmotcod,
                nftranspcod) values
  (61, 1, 100, 5001, '1', 510, 'IM', 1700, 150.00, 60, 61),
  (62, 1, 100, 5002, '1', 520, 'IM', 1700, 80.00, 60, 61),
  (63, 1, 101, 5003, '1', 510, 'IM', 1700, 1234.56, 60, 61),
  (64, 1, 100, 5004, '1', 510, 'EX', 1700, 999.99, 60, 61),
  (71, 1, 101, 5201, '2', 540, 'AB', 1701, 42.10, null, null);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfpvcarcod, nfvc, nfmotcod, nftranspcod)
  select 100 + i, 1, 102, 5100 + i, '1', 530, 'IM', 1700, 10.25, 60, 61 from generate_series(1, 12) i;
insert into pro (procod, prodes) values (1, 'ARROZ TIPO 1 5KG'), (2, 'FEIJAO CARIOCA 1KG');
insert into uve (uvecod, uveprocod, uveestprocod, uveestempparcod, uvessegcod, uvedes, uvetipo, uvepesob) values
  (1, 1, 1, 1, 1, 'FARDO', 'P', 30.5), (2, 2, 2, 1, 2, 'FARDO', 'P', 10.25);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfipprocod, nfipuvessegcod, nfiqtde, nfippcod) values
  (61, 1, 1, 1, 1, 4, 8001), (62, 2, 2, 2, 2, 3, 8001), (63, 1, 1, 1, 1, 2, 8003), (63, 2, 2, 2, 2, 5, 8004),
  (64, 1, 1, 1, 1, 100, 8001), (71, 2, 2, 2, 2, 1, 8005);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfipprocod, nfipuvessegcod, nfiqtde, nfippcod)
  select 100 + i, 2, 2, 2, 2, 1, 8002 from generate_series(1, 12) i;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values
  (901, 1, 'CRC', 5001, '1', 100), (902, 1, 'CRC', 5002, '1', 100), (903, 1, 'CRC', 5003, '1', 101),
  (904, 1, 'CRC', 5201, '2', 101);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod)
  select 910 + i, 1, 'CRC', 5100 + i, '1', 102 from generate_series(1, 12) i;
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta) values
  (901, 1, 1, '2026-04-09', 150.00, 3, 'A'), (902, 1, 1, '2026-04-09', 80.00, 4, 'A'),
  (903, 1, 1, '2026-04-09', 411.52, 3, 'A'), (903, 1, 2, '2026-05-09', 411.52, 3, 'A'),
  (903, 1, 3, '2026-06-08', 411.52, 4, 'A'), (904, 1, 1, '2026-03-20', 42.10, 4, 'A');
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta)
  select 910 + i, 1, 1, '2026-03-25', 10.25, 4, 'A' from generate_series(1, 12) i;
)"))
    {
        // The fixed clock is what the page headers print: Emissao 10/03/2026 and Hora 14:05:09.
        FixaRelogio("2026-03-10 14:05:09-03");
    }
    // Routes the port LPT1 to the file lpt1.prn under NaMesa and returns the destination that the
    // print calls take for the port.
    QString porta() { return PortaArquivo(QStringLiteral("LPT1"), NaMesa(QStringLiteral("lpt1.prn"))); }
    QByteArray recebido() const { return kv::test::LeArquivo(NaMesa(QStringLiteral("lpt1.prn"))); }
    QList<QByteArray> linhasArquivo() const
    {
        // Lines are split on '\n', and a trailing '\r' is then chopped, so CRLF and LF output
        // compare alike. A final newline leaves an empty last element.
        QList<QByteArray> linhas = kv::test::LeArquivo(NaMesa(QStringLiteral("Romaneio.txt"))).split('\n');
        for (QByteArray &l : linhas)
            if (l.endsWith('\r'))
                l.chop(1);
        return linhas;
    }
};

// Limits the lists to loadings 1700 and 1701. It is spliced into the routines' SQL (a broken
// filter throws in the last test), which is why it ends in "and ".
const char *const kFiltro = "nfpvcarcod in (1700,1701) and ";
// Lengths are given explicitly because both sequences hold a zero byte that would end a C string.
// Layout 1's opening is two bytes longer than the default one. Port output begins with these
// bytes, and an empty run sends nothing else.
const QByteArray kInicioLayout1("\x1bx\x00\x1bP\x1b\x0f\x1b\x32\x1bO\x1b+B", 14);
const QByteArray kInicioPadrao("\x1bx\x00\x1bP\x1b\x0f\x1b\x32\x1b+B", 12);

// The index of the first line that starts with the text (-1 when none).
int LinhaCom(const QList<QByteArray> &linhas, const QByteArray &inicio, int depois = -1)
{
    for (int i = depois + 1; i < linhas.size(); ++i)
        if (linhas[i].startsWith(inicio))
            return i;
    return -1;
}

TEST(RomaneioEntrega, BothLayoutsFullAndSummaryToPortAndFile)
{
    struct Caso {
        int layout;
        bool resumo;
        bool arquivo;
        const char *golden;
    } casos[] = {
        {1, false, true, "romaneio_layout1.txt"},         {1, false, false, "romaneio_layout1.prn"},
        {1, true, true, "romaneio_layout1_resumo.txt"},   {1, true, false, "romaneio_layout1_resumo.prn"},
        {2, false, true, "romaneio_padrao.txt"},          {2, false, false, "romaneio_padrao.prn"},
        {2, true, true, "romaneio_padrao_resumo.txt"},    {2, true, false, "romaneio_padrao_resumo.prn"},
    };
    // Each case builds a fresh fixture, so the port file and the opened-file list hold only this
    // run's output.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.golden);
        Entregas r;
        // The report screen reaches the lists through the core's hooks.
        kv::test::ImpressaoRegistrada registrada;
        const QString destino = c.arquivo ? kv::DestinoArquivo : r.porta();
        kv::ModalScript script;
        if (c.layout == 1)
            ImprimeRomaneioLayout1(QString::fromLatin1(kFiltro), destino, c.resumo);
        else
            ImprimeRomaneioLayout2(QString::fromLatin1(kFiltro), destino, c.resumo);
        // No dialog may appear. On failure, the last dialog's text is printed.
        EXPECT_TRUE(script.shown().empty()) << script.last().text.toStdString();
        QByteArray saida;
        // File output is opened once, as Romaneio.txt, and must carry none of the printer control
        // bytes the port output uses, form feed among them.
        if (c.arquivo) {
            saida = kv::test::LeArquivo(r.NaMesa("Romaneio.txt"));
            ASSERT_EQ(r.abertos.size(), 1);
            EXPECT_EQ(r.abertos[0].toLocalFile(), r.NaMesa("Romaneio.txt"));
            for (char proibido : {'\x0e', '\x14', '\x1b', '\x0c'})
                EXPECT_FALSE(saida.contains(proibido)) << int(proibido);
        } else {
            saida = r.recebido();
            EXPECT_TRUE(r.abertos.isEmpty());
            // A page per loading and pass at least, each closed by a form feed.
            const auto paginas =
                kv::test::PaginasTexto(saida, c.layout == 1 ? kInicioLayout1 : kInicioPadrao);
            // At least three pages: loading 1700 in pass 1, loading 1701 in pass 1, and pass 2 for
            // the managerial invoice 5002.
            EXPECT_GE(paginas.size(), 3);
            // Every page opens with the page header (pass 2 of the default
            // layout after its two separating lines).
            for (const auto &pagina : paginas)
                EXPECT_TRUE(pagina.value(0).startsWith("\x0e" "DISTRIBUIDORA MODELO LTDA")
                            || (pagina.value(1) == QByteArray(137, '*')
                                && pagina.value(2).startsWith("\x0e" "DISTRIBUIDORA MODELO LTDA")));
        }
        // The whole output, control bytes included, must match the golden file byte for byte.
        kv::test::ComparaGolden(saida, QString::fromLatin1(c.golden));
    }
}

TEST(RomaneioEntrega, LayoutOneStandsWhereItsPageMapSays)
{
    Entregas r;
    kv::ImprimeRomaneioLayout1(kFiltro, kv::DestinoArquivo, false);
    const QList<QByteArray> l = r.linhasArquivo();
    // Enough lines for every fixed index below to be in range.
    ASSERT_GT(l.size(), 60);
    EXPECT_EQ(l[0], "DISTRIBUIDORA MODELO LTDA            Pagina: 0001 Emissao:10/03/2026");
    EXPECT_EQ(l[1].mid(0, 19), "Romaneio de entrega");
    EXPECT_EQ(l[1].mid(44), "      Hora...:  14:05:09");
    EXPECT_EQ(l[2].mid(48), "  Usuario:       ANA");
    // The loading number is zero-padded to 7 digits (1700 gives 0001700). The date comes from the
    // loading's history row.
    EXPECT_EQ(l[4], "CARREGAMENTO : 0001700      DATA DO FATURAMENTO: 09/03/2026 18:20:00");
    // Layout 1 pads the driver code to 6 digits (60 gives 000060). The default layout prints it
    // bare.
    EXPECT_EQ(l[5], "MOTORISTA : 000060 - PEDRO MOTORISTA");
    // The 23-character locality title is centred in 100 columns: 38 spaces, the text, then 39
    // spaces.
    EXPECT_EQ(l[7], kv::test::Cp1252("LOCALIDADE: 10 - CENTRO").prepend(QByteArray(38, ' ')).append(QByteArray(39, ' ')));
    // The customer field is padded to 50 columns, and the fantasy name starts at column 50.
    EXPECT_EQ(l[9].left(50), "CLIENTE: 100 - MERCADO ALFA LTDA                  ");
    EXPECT_EQ(l[9].mid(50), "NOME FANTASIA: ALFA");
    // Layout 1 keeps the cedilla, written in Cp1252, and pads the line to 80 characters. The
    // default layout writes COBRANCA.
    EXPECT_EQ(l[12], kv::test::Cp1252("COBRANÇA:    CARLA") + QByteArray(62, ' '));
    // Pass 1's marker is the byte 0 in front of the number.
    const int nota = LinhaCom(l, QByteArray("Nota Fiscal: \0" "005001-1", 22));
    ASSERT_GE(nota, 0);
    EXPECT_EQ(l[nota].mid(30, 25), "Valor: 150,00            ");
    EXPECT_EQ(l[nota].mid(55), "   Op: 510-VENDA DE MERCADORIA");
    // Each instalment shows the receivable and its instalment number, the collection type's
    // document kind (type 3 is BO), the due date and the value.
    EXPECT_EQ(l[nota + 1], "Faturas: [901-1   BO 09/04/2026      150,00]");
    EXPECT_EQ(l[nota + 2].left(102), "Pedido   Ped.Cliente Vendedor" + QByteArray(47, ' ') + "Fone" + QByteArray(9, ' ') + "Cel"
                                          + QByteArray(10, ' '));
    // Order 8001 is padded to 8 digits, followed by its customer reference, seller 50 padded to 8
    // digits, and the seller's phone set up in the fixture.
    EXPECT_EQ(l[nota + 3].left(89), "00008001 OC-77       00000050-JOAO VENDEDOR                                 4130301010   ");

    // Customer 102: its contact in 67 columns, twelve invoices and their
    // total "(12 NOTAS" cut to 9 at column 111.
    const int gama = LinhaCom(l, "CLIENTE: 102 - EMPORIO GAMA");
    ASSERT_GT(gama, nota);
    EXPECT_EQ(l[gama + 1], "COMPRAS:     ROBERTO DA SILVA COMPRADOR DA MERCEARIA" + QByteArray(28, ' '));
    const int total = LinhaCom(l, "TOTAL : ", gama);
    ASSERT_GT(total, gama);
    EXPECT_EQ(l[total].mid(110), "(12 NOTAS            123,00");
    // Each customer's block closes with a rule of 137 dashes.
    EXPECT_EQ(l[total + 1], QByteArray(137, '-'));

    // Customer 101: three instalments make a second "Faturas" line, the
    // 80-character note goes on in column 103.
    const int beta = LinhaCom(l, "CLIENTE: 101 - MERCEARIA BETA");
    const int nota3 = LinhaCom(l, QByteArray("Nota Fiscal: \0" "005003-1", 22), beta);
    ASSERT_GT(nota3, beta);
    // Invoice 5003 has three instalments of 411,52, which sum to 1.234,56. Two fit on a line, and
    // the third continues on a line indented 9 columns under "Faturas: ". Instalment 903-3 is of
    // type 4, hence DP.
    EXPECT_EQ(l[nota3 + 1], "Faturas: [903-1   BO 09/04/2026      411,52]   [903-2   BO 09/05/2026      411,52]");
    EXPECT_EQ(l[nota3 + 2], "         [903-3   DP 08/06/2026      411,52]");
    // The note is cut into pieces of 35 columns, broken at spaces and padded, each starting at
    // column 102.
    EXPECT_EQ(l[nota3 + 4].mid(102), "CLIENTE RECEBE SOMENTE ATE AS 11H, ");
    EXPECT_EQ(l[nota3 + 5], QByteArray(102, ' ') + "PROCURAR O SR. PAULO NO DEPOSITO   ");
    EXPECT_EQ(l[nota3 + 6], QByteArray(102, ' ') + "DOS FUNDOS..                       ");
    // Order 8004, the invoice's second order, comes after the note of 8003.
    EXPECT_EQ(l[nota3 + 7].left(9), "00008004 ");

    // The locality total and the loading's totals.
    const int localidade = LinhaCom(l, "TOTAL DA LOCALIDADE: 20 - BATEL");
    ASSERT_GT(localidade, nota3);
    // Invoice 5003 counts as one invoice despite its two orders.
    EXPECT_EQ(l[localidade].mid(60), "  (1 NOTA) " + QByteArray(12, ' ') + "1.234,56");
    const int geral = LinhaCom(l, "TOTAL GERAL :");
    // 150,00 (5001) + 1.234,56 (5003) + 123,00 (5101 to 5112) = 1.507,56. The excluded 5004
    // (status EX, 999,99) and the managerial 5002 (80,00) are not in it.
    EXPECT_EQ(l[geral], "TOTAL GERAL :" + QByteArray(29, ' ') + "1.507,56");
    // The instalments of the pass's invoices: the managerial 5002 is not here.
    EXPECT_EQ(l[LinhaCom(l, "TOTAL EM BOLET", geral)], "TOTAL EM BOLETO ITAU:                       973,04");
    // BOLETO ITAU is 150,00 + 2 × 411,52 = 973,04. DUPLICATA is 411,52 + 12 × 10,25 = 534,52.
    EXPECT_EQ(l[LinhaCom(l, "TOTAL EM DUPLI", geral)], "TOTAL EM DUPLICATA:                         534,52");
    // 14 invoices (5001, 5003 and twelve), 3 instalments of kind BO, 13 of kind DP, localities 10
    // and 20, and customers 100, 102 and 101.
    EXPECT_EQ(l[LinhaCom(l, "NUM. NOTAS FIS", geral)], "NUM. NOTAS FISCAIS :                            14");
    EXPECT_EQ(l[LinhaCom(l, "NUM. BOLETAS B", geral)], "NUM. BOLETAS BANCARIAS :                         3");
    EXPECT_EQ(l[LinhaCom(l, "NUM. DUPLICATA", geral)], "NUM. DUPLICATAS :                               13");
    EXPECT_EQ(l[LinhaCom(l, "NUM. LOCALIDAD", geral)], "NUM. LOCALIDADES :                               2");
    EXPECT_EQ(l[LinhaCom(l, "NUM. ENTREGAS ", geral)], "NUM. ENTREGAS :                                  3");
    // Weight is quantity times unit gross weight over pass 1's invoices: 4 × 30,5 + 2 × 30,5 + 5 ×
    // 10,25 + 12 × 10,25 = 357,25. The items of 5002 and 5004 are not included.
    EXPECT_EQ(l[LinhaCom(l, "PESO BRUTO DA ", geral)], "PESO BRUTO DA CARGA :                       357,25");

    // Loading 1701 repeats locality 20 and customer 101 and counts them
    // afresh; no driver and no history.
    const int segunda = LinhaCom(l, "CARREGAMENTO : 0001701");
    ASSERT_GT(segunda, geral);
    // Loading 1701 has no history row, and its invoicing date then prints as 01/01/1500 00:00:00.
    EXPECT_EQ(l[segunda], "CARREGAMENTO : 0001701      DATA DO FATURAMENTO: 01/01/1500 00:00:00");
    // With no driver, the code prints as zeros and the name is empty.
    EXPECT_EQ(l[segunda + 1], "MOTORISTA : 000000 - ");
    const int geral2 = LinhaCom(l, "TOTAL GERAL :", segunda);
    // Values are right-aligned in 20 columns: 42,10 takes 15 spaces where 1.234,56 took 12.
    EXPECT_EQ(l[LinhaCom(l, "TOTAL DA LOCALIDADE", segunda)].mid(60), "  (1 NOTA) " + QByteArray(15, ' ') + "42,10");
    EXPECT_EQ(l[LinhaCom(l, "NUM. LOCALIDAD", geral2)], "NUM. LOCALIDADES :                               1");
    EXPECT_EQ(l[LinhaCom(l, "NUM. ENTREGAS ", geral2)], "NUM. ENTREGAS :                                  1");

    // Pass 2: the managerial invoice with "*" before its number, its own
    // page numbering and totals.
    const int gerencial = LinhaCom(l, "Nota Fiscal: *005002-1");
    ASSERT_GT(gerencial, geral2);
    // Pass 2 restarts page numbering at 0001.
    EXPECT_EQ(l[LinhaCom(l, "DISTRIBUIDORA", geral2)].mid(35, 14), "  Pagina: 0001");
    // Same 37-column field as the pass 1 total: 32 spaces plus 80,00.
    EXPECT_EQ(l[LinhaCom(l, "TOTAL GERAL :", gerencial)], "TOTAL GERAL :" + QByteArray(32, ' ') + "80,00");
}

TEST(RomaneioEntrega, TheDefaultLayoutStandsWhereItsPageMapSays)
{
    Entregas r;
    ImprimeRomaneio(kFiltro, kv::DestinoArquivo, false);
    const QList<QByteArray> l = r.linhasArquivo();
    EXPECT_EQ(l[4], "CARREGAMENTO : 0001700      DATA DO FATURAMENTO: 09/03/2026 18:20:00");
    // The default layout prints the driver code unpadded and adds a carrier line that layout 1
    // lacks.
    EXPECT_EQ(l[5], "MOTORISTA : 60 - PEDRO MOTORISTA" + QByteArray(24, ' '));
    EXPECT_EQ(l[6], "TRANSPORTADORA: 61 - TRANSPORTES RAPIDO LTDA" + QByteArray(56, ' '));
    EXPECT_EQ(l[7], QByteArray(137, '-'));
    EXPECT_EQ(l[8].trimmed(), "LOCALIDADE: 10 - CENTRO");
    // The locality title starts at column 57.
    EXPECT_EQ(l[8].indexOf("LOCALIDADE"), 57);
    // The customer line is 139 characters wide.
    const int alfa = LinhaCom(l, "CLIENTE: 100-MERCADO ALFA LTDA");
    ASSERT_GT(alfa, 0);
    EXPECT_EQ(l[alfa].size(), 139);
    EXPECT_EQ(l[alfa].mid(60, 14), "FANTASIA: ALFA");
    EXPECT_EQ(l[alfa + 3], kv::test::Cp1252("COBRANCA:    CARLA") + QByteArray(62, ' '));
    // Each invoice block in the default layout is a blank line, a column header, one line per
    // invoice, a 23-dash rule and the count with its sum.
    EXPECT_EQ(l[alfa + 4], "");
    EXPECT_EQ(l[alfa + 5].left(64), " Nota Fiscal   Valor     Operacao " + QByteArray(30, ' '));
    // One line holds number, value, operation, collection type name, terms and seller name.
    EXPECT_EQ(l[alfa + 6], " 005001-1      150,00    510 - VENDA DE MERCADORIA              BOLETO ITAU            "
                           "30/60/90 DIAS            JOAO VENDEDOR            ");
    EXPECT_EQ(l[alfa + 7], QByteArray(23, '-'));
    EXPECT_EQ(l[alfa + 8], " (1 NOTA)      150,00         ");
    // An invoice of two orders with different collection types: one line,
    // with the terms of its first order, counted once.
    const int beta = LinhaCom(l, "CLIENTE: 101-MERCEARIA BETA");
    EXPECT_EQ(l[beta + 6].mid(64, 23), "BOLETO ITAU            ");
    EXPECT_EQ(l[beta + 7], QByteArray(23, '-'));
    // Invoice 5003 is counted once even though orders 8003 (type 3) and 8004 (type 4) both feed
    // it.
    EXPECT_EQ(l[beta + 8], " (1 NOTA)      1.234,56       ");
    // The lines' sum, and the receivables' by collection type below it.
    const int geral = LinhaCom(l, "TOTAL GERAL :");
    EXPECT_EQ(l[geral], "TOTAL GERAL :" + QByteArray(29, ' ') + "1.507,56");
    // The first line after the total that starts with three spaces is the 48-dash top of the
    // totals box.
    EXPECT_EQ(l[LinhaCom(l, "   ", geral)], "   " + QByteArray(48, '-'));
    EXPECT_EQ(l[LinhaCom(l, "  | TOTAL DOS ", geral)], "  | TOTAL DOS TIPO DE COBRANCA " + QByteArray(20, ' ') + "|");
    EXPECT_EQ(l[LinhaCom(l, "  | BOLETO ITA", geral)], "  | BOLETO ITAU:                            973,04 |");
    EXPECT_EQ(l[LinhaCom(l, "  | DUPLICATA:", geral)], "  | DUPLICATA:                              534,52 |");
    EXPECT_EQ(l[LinhaCom(l, "  | NUM. LOCAL", geral)], "  | NUM. LOCALIDADES :" + QByteArray(27, ' ') + "2 |");
    EXPECT_EQ(l[LinhaCom(l, "  | NUM. ENTRE", geral)], "  | NUM. ENTREGAS :" + QByteArray(30, ' ') + "3 |");
    // The same figures as layout 1, boxed between "|" marks.
    EXPECT_EQ(l[LinhaCom(l, "  | PESO BRUTO", geral)], "  | PESO BRUTO DA CARGA :" + QByteArray(19, ' ') + "357,25 |");
    // The map notes of the orders of every loading of the filter.
    EXPECT_EQ(l[LinhaCom(l, "OBS:", geral)], "OBS:");
    // Each note is padded to 51 columns. Order 8002's null map note prints nothing after the dash.
    EXPECT_EQ(l[LinhaCom(l, "Ped:8001-DOCA ", geral)], "Ped:8001-DOCA 2" + QByteArray(36, ' '));
    EXPECT_EQ(l[LinhaCom(l, "Ped:8002-", geral)], "Ped:8002-" + QByteArray(42, ' '));
    EXPECT_EQ(l[LinhaCom(l, "Ped:8003-CONFE", geral)], "Ped:8003-CONFERIR VALIDADE" + QByteArray(25, ' '));
    // The notes of every order of the filter, then the closing rule.
    const int obs = LinhaCom(l, "OBS:", geral);
    // OBS: is followed by one line for each of the five orders 8001 to 8005, so the '=' rule sits
    // six lines below.
    EXPECT_EQ(l[obs + 6], QByteArray(137, '='));
    // Loading 1701: no carrier.
    const int segunda = LinhaCom(l, "CARREGAMENTO : 0001701");
    // Without driver or carrier, the default layout prints the code 0 and an empty name.
    EXPECT_EQ(l[segunda + 1].trimmed(), "MOTORISTA : 0 -");
    EXPECT_EQ(l[segunda + 2].trimmed(), "TRANSPORTADORA: 0 -");
    // Pass 2 opens with a blank line and 137 "*".
    const int estrelas = LinhaCom(l, QByteArray(137, '*'));
    ASSERT_GT(estrelas, segunda);
    // The blank line before the stars holds a single space.
    EXPECT_EQ(l[estrelas - 1], " ");
    EXPECT_TRUE(l[estrelas + 1].startsWith("DISTRIBUIDORA MODELO LTDA"));
    // The managerial invoice is marked by "*" before its number, below the stars.
    EXPECT_GT(LinhaCom(l, "*005002-1", estrelas), estrelas);
}

// Invoice 5300 of loading 1700 comes from no order (a manifest's items
// carry order 0) and has a receivable of 250,00; the loading's history holds
// an assembly and an earlier invoicing before its last invoicing. Both
// layouts list 5300 and count invoice 5003 of two orders once, in full and
// in the daily report's summary: the total is the lines' sum and the
// receivables' by collection type, and the invoicing date the last one.
TEST(RomaneioEntrega, EachLiveInvoiceOnceAndTheLatestInvoicingDate)
{
    Entregas r;
    // The history now holds two invoicing rows and one assembly row. The assembly (08/03) is later
    // than the first invoicing (05/03), so picking by date alone would not match.
    r.tdb.exec(QStringLiteral(R"(
delete from cars;
insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi, carsobs) values
  (1700, 1, 'MT', '2026-03-08 09:00:00', 'Montado.'), (1700, 1, 'FT', '2026-03-05 10:00:00', 'Faturado.'),
  (1700, 1, 'FT', '2026-03-09 18:20:00', 'Faturado de novo.');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfpvcarcod, nfvc, nfmotcod, nftranspcod)
  values (65, 1, 100, 5300, '1', 510, 'IM', 1700, 250.00, 60, 61);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfipprocod, nfipuvessegcod, nfiqtde, nfippcod) values
  (65, 1, 1, 1, 1, 2, 0);
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values (965, 1, 'CRC', 5300, '1', 100);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta) values
  (965, 1, 1, '2026-04-09', 250.00, 3, 'A');
)"));
    for (const int layout : {1, 2}) {
        for (const bool resumo : {false, true}) {
            SCOPED_TRACE(std::to_string(layout) + (resumo ? " summary" : " full"));
            if (layout == 1)
                kv::ImprimeRomaneioLayout1(kFiltro, kv::DestinoArquivo, resumo);
            else
                ImprimeRomaneio(kFiltro, kv::DestinoArquivo, resumo);
            const QList<QByteArray> l = r.linhasArquivo();
            // The latest invoicing row, 09/03/2026 18:20:00, is chosen over the 05/03 one and over
            // the later assembly row.
            EXPECT_EQ(l[4].mid(28), "DATA DO FATURAMENTO: 09/03/2026 18:20:00");
            const QByteArray nota5300 = layout == 1 ? QByteArray("Nota Fiscal: \0" "005300-1", 22) : " 005300-1";
            const QByteArray nota5003 = layout == 1 ? QByteArray("Nota Fiscal: \0" "005003-1", 22) : " 005003-1";
            int vezes5300 = 0, vezes5003 = 0;
            for (const QByteArray &linha : l) {
                vezes5300 += linha.startsWith(nota5300);
                vezes5003 += linha.startsWith(nota5003);
            }
            // The summary lists no invoice lines, and the full list shows each invoice exactly
            // once.
            EXPECT_EQ(vezes5300, resumo ? 0 : 1);
            EXPECT_EQ(vezes5003, resumo ? 0 : 1);
            const int geral = LinhaCom(l, "TOTAL GERAL :");
            ASSERT_GE(geral, 0);
            // 1.507,56 plus 5300's 250,00 gives 1.757,56, in the summary as well.
            EXPECT_EQ(l[geral], "TOTAL GERAL :" + QByteArray(29, ' ') + "1.757,56");
            if (layout == 1) {
                // 5300's receivable is of type 3: 973,04 + 250,00 = 1.223,04. The invoice count
                // rises from 14 to 15.
                EXPECT_EQ(l[LinhaCom(l, "TOTAL EM BOLET", geral)], "TOTAL EM BOLETO ITAU:                     1.223,04");
                EXPECT_EQ(l[LinhaCom(l, "TOTAL EM DUPLI", geral)], "TOTAL EM DUPLICATA:                         534,52");
                EXPECT_EQ(l[LinhaCom(l, "NUM. NOTAS FIS", geral)], "NUM. NOTAS FISCAIS :                            15");
            } else {
                EXPECT_EQ(l[LinhaCom(l, "  | BOLETO ITA", geral)], "  | BOLETO ITAU:                          1.223,04 |");
                EXPECT_EQ(l[LinhaCom(l, "  | DUPLICATA:", geral)], "  | DUPLICATA:                              534,52 |");
            }
        }
    }
}

// A value of millions and a long invoice number print whole, over the blank
// columns beside them, in both layouts.
TEST(RomaneioEntrega, TheLargestFiguresPrintWhole)
{
    Entregas r;
    r.tdb.exec(QStringLiteral("update nf set nfvc = 1234567.89 where nfnum = 5001"));
    ImprimeRomaneio(kFiltro, kv::DestinoArquivo, false);
    const QList<QByteArray> l = r.linhasArquivo();
    const int alfa = LinhaCom(l, "CLIENTE: 100-MERCADO ALFA LTDA");
    ASSERT_GT(alfa, 0);
    // The value takes the blank columns in front of it, starting at column 12 instead of 15. The
    // operation still starts at column 25, as in the 150,00 line.
    EXPECT_EQ(l[alfa + 6].left(39), " 005001-1   1.234.567,89 510 - VENDA DE");
    // The count line stays 30 wide. The value starts at column 15 and the line is padded after it.
    EXPECT_EQ(l[alfa + 8], " (1 NOTA)      1.234.567,89   ");
    for (const QByteArray &linha : l)
        EXPECT_FALSE(linha.contains("##")) << linha.constData();
}

TEST(RomaneioEntrega, TheTitleFollowsTheDailyInvoicingScreen)
{
    Entregas r;
    bool existe = true;
    // The registered screen answers through the lambda, so changing existe switches what the
    // routines find without registering again.
    kv::RegistraTela(QStringLiteral("TFormRelFatDia"), kv::Tela{{}, [&existe] { return existe; }});
    for (const bool resumo : {true, false}) {
        kv::ImprimeRomaneioLayout1(kFiltro, kv::DestinoArquivo, resumo);
        EXPECT_EQ(r.linhasArquivo()[1].left(31), "Relatorio de faturamento diario");
        ImprimeRomaneio(kFiltro, kv::DestinoArquivo, resumo);
        EXPECT_EQ(r.linhasArquivo()[1].left(31), "Relatorio de faturamento diario");
    }
    // Once the screen reports it does not exist, the title falls back to the delivery list's own.
    existe = false;
    ImprimeRomaneio(kFiltro, kv::DestinoArquivo, true);
    EXPECT_EQ(r.linhasArquivo()[1].left(20), "Romaneio de entrega ");
    // The registry is cleared so later tests do not see this screen.
    kv::LimpaRegistroTelas();
}

TEST(RomaneioEntrega, ALoadingOfManagerialInvoicesOnlyPrintsInTheSecondPass)
{
    Entregas r;
    // Operation 520 is the managerial one of invoice 5002, so loading 1701 now has nothing for
    // pass 1.
    r.tdb.exec("update nf set nfopnfcod = 520 where nfpvcarcod = 1701");
    for (const int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        kv::ModalScript script;
        if (layout == 1)
            kv::ImprimeRomaneioLayout1("nfpvcarcod in (1701) and ", kv::DestinoArquivo, false);
        else
            ImprimeRomaneio("nfpvcarcod in (1701) and ", kv::DestinoArquivo, false);
        EXPECT_TRUE(script.shown().empty());
        const QList<QByteArray> l = r.linhasArquivo();
        // The default layout opens the pass with its two separating lines.
        const int inicio = layout == 1 ? 0 : 2;
        EXPECT_TRUE(l.value(inicio).startsWith("DISTRIBUIDORA MODELO LTDA"));
        // No second page header after the first: pass 1 printed nothing, not even an empty page.
        EXPECT_EQ(LinhaCom(l, "DISTRIBUIDORA", inicio), -1) << "one pass, one page";
        // The "*" marker shows that the invoice printed in pass 2.
        EXPECT_GE(LinhaCom(l, layout == 1 ? "Nota Fiscal: *005201-2" : "*005201-2"), 0);
    }
}

TEST(RomaneioEntrega, NothingToPrintSaysSoAndStillWritesTheFile)
{
    for (const int layout : {1, 2}) {
        // No loading qualified (the screen's empty list), and a loading
        // without invoices.
        for (const char *filtro : {"nfpvcarcod in ('') and ", "nfpvcarcod in (9999) and "}) {
            SCOPED_TRACE(std::to_string(layout) + filtro);
            Entregas r;
            const QString porta = r.porta();
            // Each destination shows exactly one "nothing to print" message.
            for (const QString &destino : {kv::DestinoArquivo, porta}) {
                kv::ModalScript script;
                script.press("&OK");
                if (layout == 1)
                    kv::ImprimeRomaneioLayout1(filtro, destino, true);
                else
                    ImprimeRomaneio(filtro, destino, true);
                ASSERT_EQ(script.shown().size(), 1u);
                EXPECT_TRUE(script.last().text.endsWith("Não existe nada a ser impresso."));
            }
            // The file destination still writes Romaneio.txt, left empty, and opens it. Over both
            // runs, only that one file is opened.
            EXPECT_EQ(kv::test::LeArquivo(r.NaMesa("Romaneio.txt")), QByteArray());
            EXPECT_EQ(r.abertos.size(), 1);
            // The port receives only the opening sequence of its layout.
            EXPECT_EQ(r.recebido(), layout == 1 ? kInicioLayout1 : kInicioPadrao);
        }
    }
}

TEST(RomaneioEntrega, AFailingStatementReachesTheCallerAndOpensNothing)
{
    Entregas r;
    // An unknown column and a ';' inside the list both make the statement fail.
    for (const char *filtro : {"nfpvcarcod in (1700) and nfnada = 1 and ", "nfpvcarcod in (1700;1701) and "}) {
        SCOPED_TRACE(filtro);
        kv::ModalScript script;
        // The error reaches the caller as an Exception, with no dialog shown.
        EXPECT_THROW(kv::ImprimeRomaneioLayout1(filtro, kv::DestinoArquivo, false), Exception);
        EXPECT_THROW(ImprimeRomaneio(filtro, kv::DestinoArquivo, false), Exception);
        EXPECT_TRUE(script.shown().empty());
    }
    // A failed run opens no file.
    EXPECT_TRUE(r.abertos.isEmpty());
}

} // namespace
