// The invoice text layouts 20 to 23, 27 to 30, 32 and 38 on the shared print
// job: their pages against golden files and against the grids the forms are
// cut for, the page-break rule with its page counter, when a print is
// recorded, the count message, the basket line, layout 29's IPI, discount
// and restocking line, and a constant number of statements per invoice.
#include "printing/LayoutNFTexto.h"

#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/tests/ApoioImpressao.h"
#include "printing/tests/NotasTextoNF.h"

#include <QDialog>
#include <QDirIterator>

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

using kv::test::NotasTexto;

TEST(LayoutsNFTexto, EachLayoutToAPortAndToTheFileEqualsItsGolden)
{
    const struct Caso {
        int layout;
        bool arquivo;
        const char *nomeArquivo;
    } casos[] = {{20, false, nullptr},      {21, false, nullptr},       {21, true, "Nota.txt"}, {28, false, nullptr},
                 {28, true, "Nota.txt"},    {30, false, nullptr},       {30, true, "Notas.txt"},
                 {23, false, nullptr},      {23, true, "Nota.txt"},     {29, false, nullptr},
                 {29, true, "Nota.txt"},    {22, false, nullptr},       {27, false, nullptr},
                 {27, true, "Pedido.txt"},  {38, false, nullptr},       {38, true, "Pedido.txt"},
                 {32, false, nullptr},      {32, true, "Nota.txt"}};
    for (const Caso &c : casos) {
        const QString golden = QStringLiteral("nf_layout%1.%2").arg(c.layout).arg(c.arquivo ? "txt" : "prn");
        SCOPED_TRACE(golden.toStdString());
        NotasTexto n;
        n.usaLayout(c.layout);
        n.imprime(c.arquivo ? kv::DestinoArquivo : n.porta());
        QByteArray saida;
        if (c.arquivo) {
            const QString caminho = n.NaMesa(QString::fromLatin1(c.nomeArquivo));
            saida = kv::test::LeArquivo(caminho);
            ASSERT_EQ(n.abertos.size(), 1);
            EXPECT_EQ(n.abertos[0].toLocalFile(), caminho);
            // The file carries no set-up code.
            EXPECT_FALSE(saida.contains(kv::test::ConfiguracaoNF(c.layout)));
        } else {
            saida = n.recebido();
            EXPECT_TRUE(n.abertos.isEmpty());
            EXPECT_TRUE(saida.startsWith(kv::test::ConfiguracaoNF(c.layout)));
        }
        // Accented names as single Windows-1252 bytes; layout 30 strips them
        // from its header (its stub keeps the name as it is).
        EXPECT_FALSE(saida.contains("\xc3\x83")) << "UTF-8 reached the printer";
        EXPECT_TRUE(saida.contains("MERCADO S\xc3O JOS\xc9 LTDA"));
        EXPECT_EQ(saida.contains("MERCADO SAO JOSE LTDA"), c.layout == 30);
        if (c.layout == 23 || c.layout == 29) {
            // The double-width SO before the number at the top and on the
            // stub goes to a port only (two a page; layout 23's message
            // lines take six pages, layout 29's four); layout 29's total
            // keeps its SO in the file too (one per invoice). Form feeds
            // only to a port.
            const int paginas = c.layout == 23 ? 6 : 4;
            const int so = c.arquivo ? 0 : 2 * paginas;
            EXPECT_EQ(saida.count('\x0e'), so + (c.layout == 29 ? 3 : 0));
            EXPECT_EQ(saida.count('\x0c'), c.arquivo ? 0 : paginas);
        }
        kv::test::ComparaGolden(saida, golden);
        if (c.layout == 38 && c.arquivo)
            EXPECT_EQ(saida.count('\x0c'), 1) << "a form feed breaks 1001's page, none follows an invoice";
        if (c.layout == 32 && c.arquivo)
            EXPECT_FALSE(saida.contains('\x0c'));
        if (c.layout == 27 && c.arquivo) {
            // The paper advance heads every page (four), a form feed breaks
            // 1001's page, none follows an invoice.
            EXPECT_EQ(saida.count("\x1bJ\x01"), 4);
            EXPECT_EQ(saida.count('\x0c'), 1);
        }
        // Layouts 27 and 38 record a print into the file too.
        for (const int nota : {1001, 1002, 1003})
            EXPECT_EQ(n.statusDe(nota), c.arquivo && c.layout != 27 && c.layout != 38 ? "FT" : "IM") << nota;
    }
}

// Where the grids put the fields on the pages a port received (pages 1 and
// 2 are invoice 1001, 3 is 1002, 4 is 1003). Columns are the grid's, before
// the layout's margin; `fim` gives the last column of a right-aligned field.
TEST(LayoutsNFTexto, FieldsStandWhereTheGridsPutThem)
{
    const struct Posicao {
        int layout;
        int pagina;
        int linha;
        int coluna;
        const char *texto;
        bool fim = false;
    } posicoes[] = {
        // Layout 20: the exit mark and the number box; CFOPs, the state's
        // substitute registration; the partner of another state by its
        // delivery address; the exit date and time.
        {20, 1, 7, 86, "X"}, {20, 1, 7, 131, "001001", true}, {20, 1, 13, 1, "VENDA DE MERCADORIA"},
        {20, 1, 13, 48, "Divers"}, {20, 1, 13, 63, "111222333444"}, {20, 1, 17, 1, "MERCADO SÃO JOSÉ LTDA - 100"},
        {20, 1, 17, 87, "12.345.678/0001-95"}, {20, 1, 17, 128, "09/03/2026", true},
        {20, 1, 20, 1, "RUA DA CONSOLAÇÃO"}, {20, 1, 20, 73, "CONSOLAÇÃO"}, {20, 1, 20, 98, "01301-000"},
        {20, 1, 20, 128, "10/03/2026", true}, {20, 1, 23, 1, "SÃO PAULO"}, {20, 1, 23, 58, "1133330000"},
        {20, 1, 23, 81, "SP"}, {20, 1, 23, 96, "9012345678"}, {20, 1, 23, 129, "14:25:36", true},
        // Seven instalments: three a line from column 16, cheques "CH/DH"
        // cut to the column; the seventh is left out.
        {20, 1, 26, 1, "               1        25/03/2026-CH/     204,94       2        "},
        {20, 1, 26, 98, "3        24/04/2026-CH/     204,94       "}, {20, 1, 27, 16, "4        09/05/2026-BOL "},
        {20, 1, 27, 98, "6        08/06/2026-BOL     204,94       "},
        // Items by name, the stored total and the unit value that gives
        // it; four a page (6 body lines less 2).
        {20, 1, 33, 1, "13      AÇÚCAR UNIÃO FARDO 10X1KG"}, {20, 1, 33, 71, "6102"}, {20, 1, 33, 80, "000"},
        {20, 1, 33, 86, "FD"}, {20, 1, 33, 99, "001", true}, {20, 1, 33, 113, "45,90", true},
        {20, 1, 33, 129, "45,90", true}, {20, 1, 33, 134, "12", true}, {20, 1, 35, 113, "92,00", true},
        {20, 1, 35, 129, "460,00", true}, {20, 1, 36, 9, "FEIJÃO CAMIL"},
        // The continued page: the continuation line on 73, the counter and
        // the asterisk lines below it, the stub on 84.
        {20, 1, 73, 1, "***********************************************************************************************"
                       "************************ Continua ******"},
        {20, 1, 74, 1, "FOLHA 01/02 "}, {20, 1, 75, 134, "*", true}, {20, 1, 78, 134, "*", true},
        {20, 1, 79, 61, "*", true}, {20, 1, 84, 25, "ALFA - 100"}, {20, 1, 84, 115, "001001"},
        // The last page: the fifth item, the messages, the totals.
        {20, 2, 33, 1, "12      ÓLEO SOYA CAIXA 20X900ML"},
        {20, 2, 34, 1, "ICMS COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA DOCUMENTO EMITIDO"},
        {20, 2, 56, 1, "FOLHA 02/02"}, {20, 2, 60, 23, "1.234,50", true}, {20, 2, 60, 46, "148,14", true},
        {20, 2, 60, 117, "1.405,90", true}, {20, 2, 63, 23, "25,50", true}, {20, 2, 63, 117, "1.434,60", true},
        {20, 2, 67, 1, "TRANSPORTES RÁPIDO LTDA"}, {20, 2, 67, 74, "1", true}, {20, 2, 67, 98, "11.222.333/0001-81"},
        {20, 2, 69, 1, "RODOVIA BR-116, TARUMÃ"}, {20, 2, 69, 72, "CURITIBA"}, {20, 2, 69, 95, "PR"},
        {20, 2, 69, 102, "1234567890"}, {20, 2, 72, 1, "15,00 "}, {20, 2, 72, 29, "Diversas"},
        {20, 2, 72, 51, "Diversas"}, {20, 2, 72, 98, "110,50"}, {20, 2, 72, 117, "100,25"},
        {20, 2, 75, 1, "Carregamento: 12345"}, {20, 2, 76, 1, "Ped.Kelvora: 8001 "}, {20, 2, 77, 1, "Vendedor: JOSÉ VEN"},
        // A supplier: its own address; a returned invoice; an item of
        // quantity 0 without unit value; no loading.
        {20, 3, 17, 1, "ARMAZÉM GAMA - 300"}, {20, 3, 20, 1, "RUA XV DE NOVEMBRO"}, {20, 3, 20, 71, "SÃO FRANCISCO"},
        {20, 3, 34, 90, "       000              "}, {20, 3, 34, 129, "0,00", true},
        {20, 3, 35, 1, "DEVOLUÇÃO DA NOTA 777 POR AVARIA NO TRANSPORTE.   DEVOLUÇÃO PARCIAL DA COMPRA DOCUMENTO"},
        {20, 3, 67, 1, "                                                                         2"},
        {20, 3, 75, 1, "Carregamento: 0000"}, {20, 3, 78, 1, "Dev.NF:000777-1"},
        // A customer who pays no ICMS gets no tax messages.
        {20, 4, 27, 16, "4        07/04/2026-DIN      15,00       "},
        {20, 4, 35, 1, "DOCUMENTO EMITIDO POR EMPRESA OPTANTE"}, {20, 4, 75, 1, "Carregamento: 0345"},
        {20, 4, 77, 1, "Vendedor: PEDRO MO"},
        // Layout 21: the basket line with the interstate CFOP and rate, its
        // components by code and name, then the other items.
        {21, 1, 33, 1, "0005    CESTA BÁSICA FAMÍLIA"}, {21, 1, 33, 71, "6102"}, {21, 1, 33, 80, "040"},
        {21, 1, 33, 86, "UN"}, {21, 1, 33, 99, "002", true}, {21, 1, 33, 113, "450,00", true},
        {21, 1, 33, 129, "900,00", true}, {21, 1, 33, 134, "12", true}, {21, 1, 34, 1, "10      ARROZ TIO JOÃO"},
        {21, 1, 36, 1, "12      ÓLEO SOYA CAIXA 20X900ML"}, {21, 1, 73, 120, " Continua "},
        {21, 2, 33, 1, "13      AÇÚCAR"}, {21, 2, 34, 1, "14      CAFÉ"}, {21, 2, 72, 1, "15,00 "},
        {21, 4, 20, 128, "10/03/2026", true}, {21, 4, 23, 129, "14:25:36", true},
        // Layout 28: no margin, a 68-line form; segment and sub-segment as
        // the description, the stored total; every item on the first page
        // and the messages, a blank line first, on the next.
        {28, 1, 4, 81, "X"}, {28, 1, 4, 132, "001001", true}, {28, 1, 11, 42, "Diversos"},
        {28, 1, 11, 59, "111222333444"}, {28, 1, 14, 1, "MERCADO SÃO JOSÉ LTDA - 100"},
        {28, 1, 14, 87, "12.345.678/0001-95"}, {28, 1, 14, 135, "09/03/2026", true}, {28, 1, 16, 73, "CONSOLAÇÃO"},
        {28, 1, 16, 98, "01301-000"}, {28, 1, 16, 135, "10/03/2026", true}, {28, 1, 18, 54, "1133330000"},
        {28, 1, 18, 76, "SP"}, {28, 1, 18, 91, "9012345678"}, {28, 1, 22, 1, "13          AÇÚCAR FARDO 10X1KG"},
        {28, 1, 22, 77, "000"}, {28, 1, 22, 85, "FD"}, {28, 1, 22, 97, "1,000", true}, {28, 1, 22, 111, "45,90", true},
        {28, 1, 22, 130, "45,90", true}, {28, 1, 22, 136, "12,00", true}, {28, 1, 24, 130, "460,00", true},
        {28, 1, 26, 1, "12          ÓLEO CAIXA 20X900ML"}, {28, 1, 31, 106, " Continua ******"},
        {28, 1, 34, 132, "*", true}, {28, 1, 44, 132, "*", true}, {28, 1, 47, 1, "FOLHA 01/02"},
        {28, 1, 55, 56, "*", true}, {28, 1, 61, 30, "ALFA - 100"}, {28, 1, 62, 132, "001001", true},
        {28, 2, 22, 1, " "}, {28, 2, 23, 1, "ICMS COBRADO"}, {28, 2, 34, 24, "1.234,50", true},
        {28, 2, 34, 49, "148,14", true}, {28, 2, 34, 135, "1.405,90", true}, {28, 2, 36, 135, "1.434,60", true},
        {28, 2, 40, 1, "TRANSPORTES RÁPIDO LTDA"}, {28, 2, 40, 74, "1", true}, {28, 2, 40, 108, "11.222.333/0001-81"},
        {28, 2, 42, 1, "RODOVIA BR-116 TARUMÃ"}, {28, 2, 42, 72, "CURITIBA"}, {28, 2, 42, 93, "PR"},
        {28, 2, 42, 112, "1234567890"}, {28, 2, 44, 4, "15,00"}, {28, 2, 44, 20, "Diversas"}, {28, 2, 44, 44, "Diversas"},
        {28, 2, 44, 95, "110,50"}, {28, 2, 44, 122, "100,25"}, {28, 2, 47, 1, "FOLHA 02/02"},
        {28, 2, 48, 1, "Car.: 12345"}, {28, 2, 49, 1, "Fantasia: ALFA"}, {28, 2, 50, 1, "Ped.Cli.: PC-778"},
        {28, 2, 51, 1, "Contato: MARIA"}, {28, 2, 52, 1, "F.Pgto: 30/60 DIAS"}, {28, 2, 53, 1, "Cob: CH"},
        {28, 2, 54, 1, "S.I.F. 4321 - PRODUTO COM INSPECAO FEDERAL"},
        // A supplier: no contact, no S.I.F. product, the returned invoice
        // on the S.I.F. text's line.
        {28, 3, 51, 1, "Contato:                                                "}, {28, 3, 53, 1, "Cob: BOL"},
        {28, 3, 54, 1, "Dev.NF:000777-1"},
        // Tax messages for any partner.
        {28, 4, 24, 1, " "}, {28, 4, 25, 1, "ITEM COM MENSAGEM FISCAL DOCUMENTO"}, {28, 4, 53, 1, "Cob: DIN"},
        // Layout 30: the number in double width, names without accents, two
        // instalments a line and four at most, a blank line after the items.
        {30, 1, 2, 1, "\x0e"}, {30, 1, 2, 51, "001001", true}, {30, 1, 2, 52, "\x0e"}, {30, 1, 4, 1, "\x0e"},
        {30, 1, 4, 34, "X     \x14"}, {30, 1, 10, 36, "Diverso"}, {30, 1, 10, 47, "111222333444"},
        {30, 1, 13, 1, "MERCADO SAO JOSE LTDA - 100"}, {30, 1, 13, 65, "12.345.678/0001-95"},
        {30, 1, 13, 99, "09/03/2026", true}, {30, 1, 15, 1, "RUA DA CONSOLACAO"}, {30, 1, 15, 62, "CONSOLACAO"},
        {30, 1, 15, 85, "01301-000", true}, {30, 1, 17, 1, "SAO PAULO"}, {30, 1, 17, 42, "1133330000"},
        {30, 1, 17, 59, "SP"}, {30, 1, 17, 69, "9012345678"}, {30, 1, 20, 15, "001", true},
        {30, 1, 20, 32, "25/03/2026", true}, {30, 1, 20, 50, "204,94  ", true}, {30, 1, 20, 65, "002", true},
        {30, 1, 21, 65, "004", true}, {30, 1, 26, 1, " 00000013AÇÚCAR UNIÃO"}, {30, 1, 26, 65, "000", true},
        {30, 1, 26, 69, "FD", true}, {30, 1, 26, 77, "001", true}, {30, 1, 26, 86, "45,90", true},
        {30, 1, 26, 95, "45,90", true}, {30, 1, 26, 99, "12", true}, {30, 1, 31, 1, " "},
        {30, 1, 53, 1, "************************************************************************* Continua ******"},
        {30, 1, 56, 99, "*", true}, {30, 1, 68, 1, "FOLHA 01/02 "}, {30, 1, 75, 39, "*", true},
        {30, 1, 81, 15, "MERCADO SÃO JOSÉ LTDA - 100"}, {30, 1, 81, 92, "001001", true},
        {30, 2, 26, 1, "ENTREGAR NA DOCA 2.   DOCUMENTO EMITIDO"}, {30, 2, 56, 19, "1.234,50", true},
        {30, 2, 56, 39, "148,14", true}, {30, 2, 56, 98, "1.405,90", true}, {30, 2, 61, 1, "TRANSPORTES RAPIDO LTDA"},
        {30, 2, 61, 61, "1", true}, {30, 2, 61, 80, "11.222.333/0001-81"}, {30, 2, 63, 1, "RODOVIA BR-116, TARUMA"},
        {30, 2, 63, 59, "CURITIBA"}, {30, 2, 63, 76, "PR"}, {30, 2, 63, 84, "1234567890"}, {30, 2, 65, 1, "15 "},
        {30, 2, 65, 22, "Diversas"}, {30, 2, 65, 37, "Diversas"}, {30, 2, 65, 71, "110,50"}, {30, 2, 65, 88, "100,25"},
        {30, 2, 68, 1, " FOLHA 02 / 02     No Carga: 12345"}, {30, 2, 69, 1, " Pedido: 8001     CFOP: 6102/6405"},
        {30, 2, 70, 1, " Data Ped: 08/03/2026"}, {30, 2, 71, 1, " Fantasia: ALFA"},
        {30, 2, 72, 1, " Vendedor: JOSE VENDEDOR SILVA"}, {30, 2, 73, 1, " Cel.: 41999990000"},
        {30, 2, 74, 1, " Ped.Cli: PC-778"},
        {30, 3, 68, 1, " FOLHA 01/01       No Carga:                "}, {30, 3, 75, 1, " Dev.NF:000777-1"},
        {30, 4, 68, 1, " FOLHA 01 / 01     No Carga: 0345"},
        {30, 4, 69, 1, " Pedido: 8003                             "},
        // Layout 23: no margin; to a port the SO of the double-width number
        // takes a byte before the grid's columns on lines 2 and 82.
        {23, 1, 2, 1, "\x0e"}, {23, 1, 2, 68, "001001", true}, {23, 1, 4, 90, "X"},
        {23, 1, 10, 39, "Tel. 4130302020 "}, {23, 1, 13, 1, " VENDA DE MERCADORIA"}, {23, 1, 13, 78, "Diversos"},
        {23, 1, 17, 1, " MERCADO SÃO JOSÉ LTDA"}, {23, 1, 17, 77, "100"}, {23, 1, 17, 98, "12.345.678/0001-95"},
        {23, 1, 17, 136, "09/03/2026", true}, {23, 1, 20, 2, "RUA DA CONSOLAÇÃO"}, {23, 1, 20, 78, "CONSOLAÇÃO"},
        {23, 1, 20, 107, "01301-000"}, {23, 1, 20, 136, "10/03/2026", true}, {23, 1, 23, 2, "SÃO PAULO"},
        {23, 1, 23, 57, "1133330000"}, {23, 1, 23, 84, "SP"}, {23, 1, 23, 102, "9012345678"},
        {23, 1, 23, 136, "14:25:36", true},
        // The reference line: order, route, seller, plan, then the first
        // instalment's collection type and due date.
        {23, 1, 27, 10, "8001"}, {23, 1, 27, 33, "0001"}, {23, 1, 27, 56, "0050"}, {23, 1, 27, 76, "30/60 DIAS"},
        {23, 1, 27, 101, "CHEQUE"}, {23, 1, 27, 128, "25/03/2026", true},
        {23, 1, 32, 1, " ACU1      AÇÚCAR UNIÃO"}, {23, 1, 32, 58, "000"}, {23, 1, 32, 63, "FD"},
        {23, 1, 32, 74, "001", true}, {23, 1, 32, 85, "45,90", true}, {23, 1, 32, 86, "                      "},
        {23, 1, 32, 123, "45,90", true}, {23, 1, 32, 127, "12", true}, {23, 1, 34, 123, "460,00", true},
        {23, 1, 53, 120, " Continua ******"}, {23, 1, 57, 134, "*", true}, {23, 1, 68, 134, "*", true},
        {23, 1, 71, 61, "FOLHA 01/02"}, {23, 1, 74, 61, "*"}, {23, 1, 74, 113, "*", true}, {23, 1, 80, 30, "ALFA - 100"},
        {23, 1, 82, 1, "\x0e"}, {23, 1, 82, 68, "001001", true},
        // The last page: the fifth item, a blank line, the messages, totals.
        {23, 2, 27, 10, "8001"}, {23, 2, 32, 2, "OLS9"}, {23, 2, 33, 1, " "}, {23, 2, 34, 1, "ICMS COBRADO"},
        {23, 2, 57, 31, "1.234,50", true}, {23, 2, 57, 64, "148,14", true}, {23, 2, 57, 106, "0,00", true},
        {23, 2, 57, 135, "1.405,90", true}, {23, 2, 60, 31, "25,50", true}, {23, 2, 60, 106, "3,20", true},
        {23, 2, 60, 135, "1.434,60", true}, {23, 2, 64, 1, "TRANSPORTES RÁPIDO LTDA"}, {23, 2, 64, 76, "1", true},
        {23, 2, 64, 115, "11.222.333/0001-81"}, {23, 2, 66, 1, "RODOVIA BR-116 TARUMÃ"}, {23, 2, 66, 80, "CURITIBA"},
        {23, 2, 66, 105, "PR"}, {23, 2, 66, 123, "1234567890"}, {23, 2, 68, 7, "15,00"}, {23, 2, 68, 25, "Diversas"},
        {23, 2, 68, 48, "Diversas"}, {23, 2, 68, 98, "110,50"}, {23, 2, 68, 118, "100,25"},
        {23, 2, 71, 61, "FOLHA 02/02"}, {23, 2, 72, 61, "Car.: 12345"}, {23, 2, 73, 61, "Fantasia: ALFA"},
        {23, 2, 74, 61, "Ped.Cli.: PC-778"}, {23, 2, 75, 61, "Contato: MARIA"}, {23, 2, 82, 68, "001001", true},
        // A supplier without instalments: the reference line ends at column
        // 91; a returned invoice; no loading.
        // Its last message line goes on to page 4 (four body lines a page).
        {23, 3, 27, 10, "8002"}, {23, 3, 27, 33, "0000"}, {23, 4, 72, 61, "Car.: 0000"},
        {23, 4, 75, 61, "Contato:  "}, {23, 4, 76, 61, "Dev.NF:000777-1"},
        {23, 5, 27, 33, "0002"}, {23, 5, 27, 56, "0060"}, {23, 5, 27, 100, "DINHEIRO"}, {23, 6, 72, 61, "Car.: 0345"},
        // Layout 29.
        {29, 1, 1, 1, "\x0e"}, {29, 1, 1, 68, "001001", true}, {29, 1, 4, 89, "X"},
        {29, 1, 14, 1, "VENDA DE MERCADORIA"}, {29, 1, 14, 74, "Diversos"}, {29, 1, 18, 1, "MERCADO SÃO JOSÉ LTDA"},
        {29, 1, 18, 74, "100"}, {29, 1, 18, 95, "12.345.678/0001-95"}, {29, 1, 18, 136, "09/03/2026", true},
        {29, 1, 20, 1, "RUA DA CONSOLAÇÃO"}, {29, 1, 20, 75, "CONSOLAÇÃO"}, {29, 1, 20, 104, "01301-000"},
        {29, 1, 20, 136, "10/03/2026", true}, {29, 1, 23, 1, "SÃO PAULO"}, {29, 1, 23, 54, "1133330000"},
        {29, 1, 23, 80, "SP"}, {29, 1, 23, 99, "9012345678"}, {29, 1, 23, 136, "14:25:36", true},
        // The first instalment's slip: 2.5% of 204,94 for paying on time.
        {29, 1, 26, 105, "R$ 5,12"}, {29, 1, 26, 137, "25/03/2026", true}, {29, 1, 27, 9, "1001"},
        {29, 1, 27, 33, "204,94"}, {29, 1, 27, 58, "0030"}, {29, 1, 27, 86, "25/03/2026", true},
        {29, 1, 30, 9, "8001"}, {29, 1, 30, 34, "0001"}, {29, 1, 30, 63, "0050"}, {29, 1, 30, 89, "30/60 DIAS"},
        {29, 1, 30, 120, "CHEQUE"},
        // Items from line 35, the sugar with its IPI: 4,59 on 45,90.
        {29, 1, 35, 1, "ACU1      AÇÚCAR UNIÃO"}, {29, 1, 35, 61, "000"}, {29, 1, 35, 67, "FD"},
        {29, 1, 35, 77, "0001", true}, {29, 1, 35, 89, "45,90", true}, {29, 1, 35, 122, "45,90", true},
        {29, 1, 35, 127, "12%", true}, {29, 1, 35, 131, "10%", true}, {29, 1, 35, 137, "4,59", true},
        {29, 1, 36, 128, "          "}, {29, 1, 39, 1, "OLS9"},
        // Five items fill the page: the messages break it.
        {29, 1, 53, 106, " Continua ******"}, {29, 1, 57, 1, " "}, {29, 1, 58, 134, "*", true},
        {29, 1, 70, 134, "*", true}, {29, 1, 72, 59, "FOLHA 01/02"}, {29, 1, 77, 59, "*"}, {29, 1, 77, 118, "*", true},
        {29, 1, 81, 30, "ALFA - 100"}, {29, 1, 83, 1, "\x0e"}, {29, 1, 83, 68, "001001", true},
        {29, 2, 34, 1, " "}, {29, 2, 35, 1, "ICMS COBRADO"}, {29, 2, 57, 30, "1.234,50", true},
        {29, 2, 57, 65, "148,14", true}, {29, 2, 57, 106, "0,00", true}, {29, 2, 57, 136, "1.405,90", true},
        {29, 2, 60, 30, "25,50", true}, {29, 2, 60, 106, "3,20", true}, {29, 2, 60, 107, "\x0e"},
        {29, 2, 60, 121, "1.434,60", true}, {29, 2, 64, 1, "TRANSPORTES RÁPIDO LTDA"}, {29, 2, 64, 75, "1", true},
        {29, 2, 64, 85, "ABC1D23"}, {29, 2, 64, 103, "PR"}, {29, 2, 64, 113, "11.222.333/0001-81"},
        {29, 2, 67, 1, "RODOVIA BR-116 TARUMÃ"}, {29, 2, 67, 78, "CURITIBA"}, {29, 2, 67, 103, "PR"},
        {29, 2, 67, 117, "1234567890"}, {29, 2, 69, 4, "15,00"}, {29, 2, 69, 20, "Diversas"},
        {29, 2, 69, 44, "Diversas"}, {29, 2, 69, 96, "110,50"}, {29, 2, 69, 122, "100,25"},
        {29, 2, 72, 59, "FOLHA 02/02"}, {29, 2, 73, 59, "Car.: 12345"}, {29, 2, 74, 59, "Fantasia: ALFA"},
        {29, 2, 75, 59, "Ped.Cli.: PC-778"}, {29, 2, 76, 59, "Contato: MARIA"},
        {29, 2, 77, 59, "Resp. Abast.: 60 - PEDRO MOTORISTA"},
        // Without instalments only line 30, in three fields; the returned
        // invoice before the restocking line.
        {29, 3, 30, 9, "8002"}, {29, 3, 30, 34, "0000"}, {29, 3, 30, 65, "0050"}, {29, 3, 36, 78, "            "},
        {29, 3, 77, 59, "Dev.NF:000777-1"}, {29, 3, 78, 59, "Resp. Abast.: CLIENTE"},
        {29, 4, 26, 105, "R$ 0,00"}, {29, 4, 73, 59, "Car.: 0345"}, {29, 4, 77, 59, "Resp. Abast.: ENTREGADOR"},
        // Layout 22: no margin; name and code on a line of their own, the
        // fantasy name beside the CNPJ; four instalments a row after five
        // blanks, the seventh on the second row.
        {22, 1, 2, 135, "001001", true}, {22, 1, 4, 88, "X"}, {22, 1, 9, 1, "VENDA DE MERCADORIA"},
        {22, 1, 9, 48, "Diversos"}, {22, 1, 9, 64, "111222333444"}, {22, 1, 13, 1, "MERCADO SÃO JOSÉ LTDA - 100"},
        {22, 1, 16, 1, "ALFA "}, {22, 1, 16, 87, "12.345.678/0001-95"}, {22, 1, 16, 131, "09/03/2026", true},
        {22, 1, 18, 1, "RUA DA CONSOLAÇÃO"}, {22, 1, 18, 77, "CONSOLAÇÃO"}, {22, 1, 18, 102, "01301-000"},
        {22, 1, 18, 131, "10/03/2026", true}, {22, 1, 21, 1, "SÃO PAULO"}, {22, 1, 21, 58, "1133330000"},
        {22, 1, 21, 81, "SP"}, {22, 1, 21, 96, "9012345678"}, {22, 1, 21, 129, "14:25:36", true},
        {22, 1, 23, 1, "     1 - 25/03/2026 CH/DH  R$ 204,94        2 - 09/04/2026 CH/DH  R$ 204,94        3 - "},
        {22, 1, 24, 1, "     5 - 24/05/2026 BOL  R$ 204,94        6 - "},
        {22, 1, 24, 80, "7 - 23/06/2026 BOL  R$ 204,94       "},
        {22, 1, 29, 1, "13            AÇÚCAR UNIÃO"}, {22, 1, 29, 71, "6102", true}, {22, 1, 29, 80, "000"},
        {22, 1, 29, 86, "FD"}, {22, 1, 29, 100, "001", true}, {22, 1, 29, 113, "45,90", true},
        {22, 1, 29, 127, "45,90", true}, {22, 1, 29, 133, "12", true}, {22, 1, 32, 1, "11            FEIJÃO"},
        {22, 1, 54, 120, " Continua ******"}, {22, 1, 57, 134, "*", true}, {22, 1, 60, 134, "*", true},
        {22, 1, 64, 134, "*", true}, {22, 1, 67, 134, "*", true}, {22, 1, 69, 134, "*", true},
        {22, 1, 73, 1, "FOLHA 01/02"}, {22, 1, 83, 30, "ALFA - 100"}, {22, 1, 83, 120, "001001    "},
        {22, 2, 29, 1, "12            ÓLEO SOYA"}, {22, 2, 30, 1, "ICMS COBRADO"}, {22, 2, 58, 24, "1.234,50", true},
        {22, 2, 58, 52, "148,14", true}, {22, 2, 58, 136, "1.405,90", true}, {22, 2, 61, 24, "25,50", true},
        {22, 2, 61, 136, "1.434,60", true}, {22, 2, 65, 1, "TRANSPORTES RÁPIDO LTDA"}, {22, 2, 65, 82, "1", true},
        {22, 2, 67, 83, "CURITIBA"}, {22, 2, 67, 103, "PR"}, {22, 2, 70, 1, "15,00 "}, {22, 2, 70, 28, "Diversas"},
        {22, 2, 70, 55, "Diversas"}, {22, 2, 70, 100, "110,50"}, {22, 2, 70, 123, "100,25"},
        {22, 2, 73, 1, "FOLHA 02/02"}, {22, 2, 74, 1, "Car.: 12345"}, {22, 2, 75, 1, "Ped.Kelvora: 8001"},
        // The seller cut at 22: the phone stays out.
        {22, 2, 76, 1, "Ven.: JOSÉ VENDEDOR SI"}, {22, 3, 74, 1, "Car.: 0000"}, {22, 3, 77, 1, "Dev.NF:000777-1"},
        {22, 4, 23, 6, "1 - 17/03/2026 DIN  R$ 15,00"},
        // Layout 27 (columns after its three blanks of margin): three
        // instalments a row, a cheque's date and type cut to 14.
        {27, 1, 1, 87, "X"}, {27, 1, 1, 132, "001001", true}, {27, 1, 7, 1, "VENDA DE MERCADORIA"},
        {27, 1, 7, 38, "Divers"}, {27, 1, 7, 53, "111222333444"}, {27, 1, 11, 1, "MERCADO SÃO JOSÉ LTDA - 100"},
        {27, 1, 11, 92, "12.345.678/0001-95"}, {27, 1, 11, 133, "09/03/2026", true}, {27, 1, 14, 73, "CONSOLAÇÃO"},
        {27, 1, 14, 103, "01301-000"}, {27, 1, 14, 133, "10/03/2026", true}, {27, 1, 17, 58, "1133330000"},
        {27, 1, 17, 81, "SP"}, {27, 1, 17, 100, "9012345678"}, {27, 1, 17, 132, "14:25:36", true},
        {27, 1, 21, 16, "1        25/03/2026-CH/   204,94    2        "},
        {27, 1, 22, 16, "4        09/05/2026-BOL   204,94    5        "},
        {27, 1, 26, 1, "13      AÇÚCAR UNIÃO"}, {27, 1, 26, 70, "6102"}, {27, 1, 26, 77, "000"}, {27, 1, 26, 82, "FD"},
        {27, 1, 26, 92, "001", true}, {27, 1, 26, 111, "45,90", true}, {27, 1, 26, 127, "45,90", true},
        {27, 1, 26, 132, "12", true},
        // The continuation line on 71 lies below the continued page's
        // footer, which follows it line by line.
        {27, 1, 71, 120, " Continua ******"}, {27, 1, 72, 1, "FOLHA 01/02   "}, {27, 1, 73, 134, "*", true},
        {27, 1, 76, 134, "*", true}, {27, 1, 77, 61, "*", true}, {27, 1, 82, 25, "ALFA - 100"},
        {27, 1, 82, 115, "001001"},
        {27, 2, 26, 1, "12      ÓLEO SOYA"}, {27, 2, 31, 1, "ICMS COBRADO"}, {27, 2, 51, 1, "FOLHA 02/02"},
        // The freight and a fixed zero on the first totals line.
        {27, 2, 58, 23, "1.234,50", true}, {27, 2, 58, 46, "148,14", true}, {27, 2, 58, 79, "25,50", true},
        {27, 2, 58, 102, "0,00", true}, {27, 2, 58, 127, "1.405,90", true}, {27, 2, 61, 69, "3,20", true},
        {27, 2, 61, 97, "0,00", true}, {27, 2, 61, 122, "1.434,60", true}, {27, 2, 65, 1, "TRANSPORTES RÁPIDO LTDA"},
        {27, 2, 65, 81, "1", true}, {27, 2, 65, 106, "11.222.333/0001-81"}, {27, 2, 67, 1, "RODOVIA BR-116, TARUMÃ"},
        {27, 2, 67, 72, "CURITIBA"}, {27, 2, 67, 99, "PR"}, {27, 2, 67, 106, "1234567890"}, {27, 2, 70, 1, "15,00 "},
        {27, 2, 70, 29, "Diversas"}, {27, 2, 70, 51, "Diversas"}, {27, 2, 70, 103, "110,50"},
        {27, 2, 70, 122, "100,25"},
        // The seller is cut.
        {27, 2, 74, 1, "Ped.Tavrin: 8001"},
        {27, 3, 65, 113, "../-"}, {27, 3, 73, 1, "Carregamento: 0000"}, {27, 3, 76, 1, "Dev.NF:000777-1"},
        {27, 4, 22, 16, "4        07/04/2026-DIN   15,00     "}, {27, 4, 73, 1, "Carregamento: 0345"},
        // Layout 38 (columns after its blank of margin): "Dive" for several
        // CFOPs, no instalments.
        {38, 1, 1, 96, "001001", true}, {38, 1, 4, 61, "X"}, {38, 1, 11, 1, " VENDA DE MERCADORIA"},
        {38, 1, 11, 30, "Dive"}, {38, 1, 14, 1, " MERCADO SÃO JOSÉ LTDA - 100"}, {38, 1, 14, 64, "12.345.678/0001-95"},
        {38, 1, 14, 97, "09/03/2026", true}, {38, 1, 16, 2, "RUA DA CONSOLAÇÃO"}, {38, 1, 16, 51, "CONSOLAÇÃO"},
        {38, 1, 16, 72, "01301-000"}, {38, 1, 16, 97, "10/03/2026", true}, {38, 1, 18, 2, "SÃO PAULO"},
        {38, 1, 18, 38, "1133330000"}, {38, 1, 18, 56, "SP"}, {38, 1, 18, 64, "9012345678"},
        {38, 1, 22, 1, "13       AÇÚCAR UNIÃO"}, {38, 1, 22, 57, "6102"}, {38, 1, 22, 63, "000"}, {38, 1, 22, 67, "FD"},
        {38, 1, 22, 75, "001", true}, {38, 1, 22, 85, "45,90", true}, {38, 1, 22, 96, "45,90", true},
        {38, 1, 22, 100, "12", true}, {38, 1, 26, 1, "12       ÓLEO SOYA"},
        {38, 1, 51, 106, " Continua ******"}, {38, 1, 54, 1, " *"}, {38, 1, 54, 80, "*", true}, {38, 1, 63, 80, "*", true},
        {38, 1, 65, 1, " FOLHA 01/02"}, {38, 1, 66, 71, "*", true}, {38, 1, 82, 30, "ALFA - 100"},
        {38, 1, 82, 87, "001001"},
        {38, 2, 22, 1, "ICMS COBRADO"}, {38, 2, 54, 19, "1.234,50", true}, {38, 2, 54, 37, "148,14", true},
        {38, 2, 54, 98, "1.405,90", true}, {38, 2, 56, 14, "25,50", true}, {38, 2, 56, 42, "3,20", true},
        {38, 2, 56, 73, "0,00", true}, {38, 2, 56, 98, "1.434,60", true}, {38, 2, 59, 2, "TRANSPORTES RÁPIDO LTDA"},
        {38, 2, 59, 57, "1", true}, {38, 2, 59, 78, "11.222.333/0001-81"}, {38, 2, 61, 2, "RODOVIA BR-116, TARUMÃ"},
        {38, 2, 61, 60, "CURITIBA"}, {38, 2, 61, 73, "PR"}, {38, 2, 61, 81, "1234567890"}, {38, 2, 63, 2, "15,00 "},
        {38, 2, 63, 23, "Diversas"}, {38, 2, 63, 41, "Diversas"}, {38, 2, 63, 73, "110,50"}, {38, 2, 63, 88, "100,25"},
        {38, 2, 65, 2, "FOLHA 02/02"}, {38, 2, 66, 2, "Carregamento: 12345"}, {38, 2, 67, 2, "Ped.Tavrin: 8001"},
        {38, 2, 68, 2, "Vendedor: JOSÉ VENDEDOR SILVA - Cel.: 41999990000"},
        {38, 3, 59, 78, "../-"}, {38, 3, 69, 2, "Dev.NF:000777-1"},
        // Layout 32: seven bank slips three to a line under every page's
        // header, labelled "1001 k/7".
        {32, 1, 2, 86, "X"}, {32, 1, 2, 136, "001001", true}, {32, 1, 8, 1, "VENDA DE MERCADORIA"},
        {32, 1, 8, 40, "Diversos"}, {32, 1, 12, 1, "MERCADO SÃO JOSÉ LTDA - 100"}, {32, 1, 12, 91, "12.345.678/0001-95"},
        {32, 1, 12, 136, "09/03/2026", true}, {32, 1, 15, 79, "CONSOLAÇÃO"}, {32, 1, 15, 103, "01301-000"},
        {32, 1, 15, 135, "10/03/2026", true}, {32, 1, 18, 58, "1133330000"}, {32, 1, 18, 79, "SP"},
        {32, 1, 18, 94, "9012345678"}, {32, 1, 18, 135, "14:25:36", true},
        {32, 1, 21, 1, "       1001 1/7"}, {32, 1, 21, 31, "25/03/2026", true}, {32, 1, 21, 47, "204,94", true},
        {32, 1, 21, 60, "1001 2/7", true}, {32, 1, 21, 105, "1001 3/7", true}, {32, 1, 21, 137, "204,94", true},
        {32, 1, 22, 15, "1001 4/7", true}, {32, 1, 23, 15, "1001 7/7", true},
        {32, 1, 28, 1, "13     AÇÚCAR UNIÃO"}, {32, 1, 28, 92, "6102", true}, {32, 1, 28, 96, "000", true},
        {32, 1, 28, 99, "FD", true}, {32, 1, 28, 109, "001", true}, {32, 1, 28, 119, "45,90", true},
        {32, 1, 28, 133, "45,90", true}, {32, 1, 28, 137, "12", true}, {32, 1, 32, 1, "12     ÓLEO SOYA"},
        {32, 1, 62, 120, " Continua ******"}, {32, 1, 65, 134, "*", true}, {32, 1, 77, 134, "*", true},
        {32, 1, 80, 1, "FOLHA 01/02"}, {32, 1, 86, 70, "*", true}, {32, 1, 91, 29, "CNPJ: 12345678000195  ALFA - 100"},
        {32, 1, 91, 136, "001001", true},
        // The continued page repeats the instalments; a blank line heads
        // the messages.
        {32, 2, 21, 8, "1001 1/7"}, {32, 2, 23, 15, "1001 7/7", true}, {32, 2, 28, 1, " "},
        {32, 2, 29, 1, "ICMS COBRADO"}, {32, 2, 65, 24, "1.234,50", true}, {32, 2, 65, 51, "148,14", true},
        {32, 2, 65, 135, "1.405,90", true}, {32, 2, 68, 24, "25,50", true}, {32, 2, 68, 77, "3,20", true},
        {32, 2, 68, 135, "1.434,60", true}, {32, 2, 72, 1, "TRANSPORTES RÁPIDO LTDA"}, {32, 2, 72, 79, "1", true},
        {32, 2, 72, 110, "11.222.333/0001-81"}, {32, 2, 75, 1, "RODOVIA BR-116 TARUMÃ"}, {32, 2, 75, 78, "CURITIBA"},
        {32, 2, 75, 100, "PR"}, {32, 2, 75, 116, "1234567890"}, {32, 2, 77, 5, "15,00"}, {32, 2, 77, 24, "Diversas"},
        {32, 2, 77, 47, "Diversas"}, {32, 2, 77, 96, "110,50"}, {32, 2, 77, 118, "100,25"},
        {32, 2, 80, 1, "FOLHA 02/02"}, {32, 2, 81, 1, "Car.: 12345"}, {32, 2, 82, 1, "Fantasia: ALFA"},
        {32, 2, 83, 1, "Ped.Cli.: PC-778"}, {32, 2, 84, 1, "Contato: MARIA"},
        {32, 3, 28, 1, "13     AÇÚCAR UNIÃO"}, {32, 3, 84, 1, "Contato:  "}, {32, 3, 85, 1, "Dev.NF:000777-1"},
        {32, 4, 81, 1, "Car.: 0345"},
    };
    std::map<int, QList<QList<QByteArray>>> impressos;
    for (const int layout : {20, 21, 28, 30, 23, 29, 22, 27, 38, 32}) {
        NotasTexto n;
        n.usaLayout(layout);
        n.imprime(n.porta());
        impressos[layout] = kv::test::PaginasNF(n.recebido(), layout);
        // Layout 23's message lines take a page more for 1002 and 1003.
        ASSERT_EQ(impressos[layout].size(), layout == 23 ? 6 : 4) << layout;
    }
    for (const Posicao &p : posicoes) {
        const QByteArray texto = kv::test::Cp1252(p.texto);
        const int margem = kv::QuadroNotaFiscalDe(p.layout)->margem;
        const int coluna = margem + (p.fim ? p.coluna - static_cast<int>(texto.size()) + 1 : p.coluna);
        EXPECT_EQ(kv::test::TextoEm(impressos[p.layout][p.pagina - 1], p.linha, coluna, texto.size()), texto)
            << "layout " << p.layout << ", page " << p.pagina << ", line " << p.linha << ", column " << p.coluna;
    }
    // Lines the grid does not reach hold one blank, without the margin.
    EXPECT_EQ(impressos[20][0][0], " ");
    EXPECT_EQ(impressos[30][0][0], " ");
    // At most six instalments on layout 20, four on layout 30.
    EXPECT_EQ(impressos[20][0][27], " ");
    EXPECT_EQ(impressos[30][0][21], " ");
    // Layout 20 leaves the exit date and time out for operation 214;
    // layout 21 prints them.
    EXPECT_EQ(impressos[20][3][19].size(), 3 + 112);
    EXPECT_EQ(impressos[20][3][22].size(), 3 + 113);
    // A component line holds the code and the name only.
    EXPECT_EQ(impressos[21][0][33].size(), 3 + 69);
    // Layout 23's reference line without instalments ends at column 91;
    // layout 29's lines 26 and 27 stay blank and line 30 ends at 81.
    EXPECT_EQ(impressos[23][2][26].size(), 91);
    EXPECT_EQ(impressos[23][0][26].size(), 128);
    EXPECT_EQ(impressos[29][2][25], " ");
    EXPECT_EQ(impressos[29][2][26], " ");
    EXPECT_EQ(impressos[29][2][29].size(), 81);
    // An item line without IPI ends with two blank IPI columns.
    EXPECT_EQ(impressos[29][0][35].size(), 137);
    // Layout 27 leaves the exit date and time out for operation 214.
    EXPECT_EQ(impressos[27][3][13].size(), 3 + 112);
    EXPECT_EQ(impressos[27][3][16].size(), 3 + 113);
    EXPECT_EQ(impressos[27][0][13].size(), 3 + 133);
    // A five-digit loading prints whole, over the blank column after its
    // field; the seller is cut at 18.
    EXPECT_EQ(impressos[27][1][72], "   Carregamento: 12345");
    EXPECT_EQ(impressos[27][1][74], kv::test::Cp1252("   Vendedor: JOSÉ VEN"));
    // Layout 32: the last bank-slip line holds one instalment; without a
    // bank slip (1002, and 1003 paid in cash) line 21 holds two blanks; the
    // continued page's information column is six star lines.
    EXPECT_EQ(impressos[32][0][22].size(), 47);
    EXPECT_EQ(impressos[32][2][20], "  ");
    EXPECT_EQ(impressos[32][3][20], "  ");
    EXPECT_EQ(impressos[32][0][79].size(), 53);
    EXPECT_EQ(impressos[32][0][86], " ");
    // The second page's messages end with the order's observation.
    EXPECT_TRUE(impressos[27][1][31].endsWith("ENTREGAR ANTES DAS 10H."));
}

// Every form of codes 20 to 40 prints the largest figures whole (invoice
// 1005): a quantity of 150.000, a unit value and a total of 1.000.000,00,
// the fractional 7,25 at 40,00 with its total 290,00, an IPI of 1.234,56,
// loading 987654 and order 1234567; each item line gives its total as the
// quantity times the unit value, and nothing is refused.
TEST(LayoutsNFTexto, TheLargestFiguresPrintWhole)
{
    NotasTexto n;
    n.insereNotaGrande();
    const struct Caso {
        int layout;
        const char *quantidade;  // 150.000 in the layout's quantity mask
        const char *fracao;      // 7,25 likewise
        bool carregamento;       // the layout prints the loading
        bool pedido;             // and the order
    } casos[] = {
        {20, "150000", "007,25", true, true},      {21, "150000", "007,25", true, true},
        {22, "150000", "007,25", true, true},      {27, "150000", "007,25", true, true},
        {23, "150000", "007,25", true, true},      {29, "150000", "0007,25", true, true},
        {28, "150000,000", "7,250", true, true}, {30, "150000", "007,25", true, true},
        {38, "150000", "007,25", true, true},      {32, "150000", "007,25", true, true},
        {33, "150000", "007,25", true, true},     {34, "150000", "007,25", true, true},
        {35, "150000", "007,25", true, true},      {37, "150000", "007,25", true, true},
        {31, "150000", "007,25", true, true},      {40, "150000", "007,25", true, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout);
        n.usaLayout(c.layout);
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1005"));
        const QByteArray saida = n.recebido();
        ASSERT_FALSE(saida.isEmpty());
        const QList<QByteArray> linhas = saida.split('\n');
        const auto linhaCom = [&](const QByteArray &produto) {
            for (const QByteArray &l : linhas)
                if (l.contains(produto))
                    return l;
            return QByteArray();
        };
        // The items: rice, beans, oil (by their names in the layout).
        const QByteArray arroz = linhaCom("ARROZ");
        EXPECT_TRUE(arroz.contains(c.quantidade)) << arroz.constData();
        EXPECT_TRUE(arroz.contains(" 1,00")) << arroz.constData();
        EXPECT_TRUE(arroz.contains("150.000,00")) << arroz.constData();
        // A figure with no blank beside it goes on to the item's next line.
        const QByteArray feijao = linhaCom("FEIJ") + linhas.value(linhas.indexOf(linhaCom("FEIJ")) + 1);
        EXPECT_EQ(feijao.count("1.000.000,00"), 2) << feijao.constData();
        const QByteArray oleo = linhaCom("OLEO").isEmpty() ? linhaCom("\xd3LEO") : linhaCom("OLEO");
        EXPECT_TRUE(oleo.contains(c.fracao)) << oleo.constData();
        EXPECT_TRUE(oleo.contains("40,00")) << oleo.constData();
        EXPECT_TRUE(oleo.contains("290,00")) << oleo.constData();
        // The totals and the tax value whole; nothing marked as overflow.
        EXPECT_TRUE(saida.contains("1.163.870,23"));
        EXPECT_TRUE(saida.contains("1.234,56"));
        EXPECT_FALSE(saida.contains("##"));
        // The loading and the order never lose a digit.
        EXPECT_EQ(saida.contains("987654"), c.carregamento);
        EXPECT_EQ(saida.count("98765"), saida.count("987654"));
        EXPECT_EQ(saida.contains("1234567"), c.pedido);
        EXPECT_EQ(saida.count("123456"), saida.count("1234567"));
    }
}

// Layout 29 on invoice 1003 (one page; its first item, the rice, sold at
// 40,00; four instalments of 15,00; customer 101): the IPI columns by the
// item's IPI value and total, the punctual-payment discount of the first
// instalment by the customer's percentage, and who restocks the customer,
// also for a supplier (invoice 1002), which has no customer row.
TEST(LayoutsNFTexto, Layout29TheIPIColumnsTheDiscountAndWhoRestocks)
{
    NotasTexto n;
    n.usaLayout(29);
    const auto pagina = [&](const char *nota) {
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = %1").arg(QString::fromLatin1(nota)));
        const auto p = kv::test::PaginasNF(n.recebido(), 29);
        EXPECT_EQ(p.size(), 1);
        return p.value(0);
    };

    const struct IPI {
        const char *ipi;
        const char *total;
        const char *colunas;   // 128 to 137: the rate (4) and the value (6)
        const char *seguinte;  // the item's next line, when a figure goes on to it
        int fim = 0;           // the column where it ends
    } ipis[] = {
        {"0", "40", "          ", nullptr},
        {"null", "40", "          ", nullptr},
        {"-2", "40", "          ", nullptr},
        {"4", "40", " 10%  4,00", nullptr},
        {"0.5", "40", " 01%  0,50", nullptr},
        // An IPI of 1.234,56 has no blank beside its six columns: it goes
        // on, whole, under them on the next line.
        {"1234.56", "12345.6", " 10%      ", "1.234,56", 137},
        // 3086% has no room either, so it goes under its column; the value
        // then takes the rate's columns, left blank.
        {"1234.56", "40", "  1.234,56", "3086%", 131},
        // No rate without a total to take it from; the value prints.
        {"5", "0", "      5,00", nullptr},
    };
    for (const IPI &c : ipis) {
        SCOPED_TRACE(std::string("IPI ") + c.ipi + " on " + c.total);
        n.tdb.exec(QStringLiteral("update nfi set nfivipi = %1, nfivt = %2, nfi_val_vendido = %2 where nfinfcod = 13 "
                                  "and nfiprocod = 10")
                       .arg(QString::fromLatin1(c.ipi), QString::fromLatin1(c.total)));
        const QList<QByteArray> p = pagina("1003");
        EXPECT_EQ(kv::test::TextoEm(p, 35, 128, 10), QByteArray(c.colunas));
        if (c.seguinte) {
            // Right-aligned under the column, the item's other figures
            // above; the next item a line lower.
            EXPECT_EQ(p.value(35).trimmed(), QByteArray(c.seguinte));
            EXPECT_EQ(p.value(35).size(), c.fim);
            EXPECT_TRUE(p.value(36).contains("FEIJ"));
        } else {
            EXPECT_TRUE(p.value(35).contains("FEIJ"));
        }
    }
    n.tdb.exec(QStringLiteral("update nfi set nfivipi = 0, nfivt = 40, nfi_val_vendido = 40 where nfinfcod = 13 and "
                              "nfiprocod = 10"));

    const struct Desconto {
        const char *percentual;
        const char *texto;
    } descontos[] = {{"10", "R$ 1,50"}, {"null", "R$ 0,00"}, {"0", "R$ 0,00"}, {"-5", "R$ 0,00"}};
    for (const Desconto &c : descontos) {
        SCOPED_TRACE(std::string("discount ") + c.percentual);
        n.tdb.exec(QStringLiteral("update cli set cli_perc_desc_pontual_bol = %1 where cliparcod = 101")
                       .arg(QString::fromLatin1(c.percentual)));
        const QByteArray texto(c.texto);
        EXPECT_EQ(pagina("1003").value(25).left(111), QByteArray(111 - texto.size(), ' ') + texto);
    }

    const struct Abastecimento {
        const char *nota;
        const char *respabas;
        int linha;
        const char *texto;
    } abastecimentos[] = {
        {"1003", "0", 77, "Resp. Abast.: CLIENTE"},
        {"1003", "null", 77, "Resp. Abast.: CLIENTE"},
        {"1003", "1", 77, "Resp. Abast.: ENTREGADOR"},
        {"1003", "2", 77, "Resp. Abast.: 50 - JOSÉ VENDEDOR SILVA"},
        {"1003", "3", 77, "Resp. Abast.: 50 - JOSÉ VENDEDOR SILVA"},
        {"1002", "2", 78, "Resp. Abast.: CLIENTE"},
    };
    for (const Abastecimento &c : abastecimentos) {
        SCOPED_TRACE(std::string("restocking ") + c.nota + " " + c.respabas);
        n.tdb.exec(QStringLiteral("update cli set clirespabas = %1, clirespabasfunparcod = 50")
                       .arg(QString::fromLatin1(c.respabas)));
        const QByteArray texto = kv::test::Cp1252(c.texto);
        EXPECT_EQ(kv::test::TextoEm(pagina(c.nota), c.linha, 59, 60), texto + QByteArray(60 - texto.size(), ' '));
    }
}

// The instalment rows of invoice 1003 (one page) by layout and number of
// instalments: on which lines, how many on each, the later ones dropped;
// layout 32 takes bank slips only, labels them "1003 k/n" and drops none.
TEST(LayoutsNFTexto, InstalmentRowsByLayoutAndNumber)
{
    const struct Caso {
        int layout;
        int parcelas;
        int linha;            // of the first row
        QList<int> porLinha;  // instalments on each row from the first
    } casos[] = {
        {22, 9, 23, {4, 4}}, {22, 8, 23, {4, 4}}, {22, 5, 23, {4, 1}}, {22, 4, 23, {4, 0}}, {22, 0, 23, {0, 0}},
        {27, 7, 21, {3, 3}}, {27, 6, 21, {3, 3}}, {27, 4, 21, {3, 1}}, {27, 1, 21, {1, 0}}, {27, 0, 21, {0, 0}},
        {32, 7, 21, {3, 3, 1}}, {32, 9, 21, {3, 3, 3}}, {32, 4, 21, {3, 1}}, {32, 3, 21, {3}}, {32, 0, 21, {0}},
    };
    NotasTexto n;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " " + std::to_string(c.parcelas));
        n.usaLayout(c.layout);
        n.tdb.exec(QStringLiteral("delete from cprpg where cprpgcprcod = 31; insert into cprpg (cprpgcprcod, "
                                  "cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) select 31, 1, "
                                  "g, %2, date '2026-03-10' + g, g, 'A' from generate_series(1, %1) g")
                       .arg(c.parcelas)
                       .arg(c.layout == 32 ? 4 : 2));
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1003"));
        const auto p = kv::test::PaginasNF(n.recebido(), c.layout);
        ASSERT_EQ(p.size(), 1);
        QList<int> numeros;  // the instalments printed, by their value
        QByteArray todas;
        for (qsizetype i = 0; i < c.porLinha.size(); ++i) {
            const QByteArray linha = p[0].value(c.linha - 1 + static_cast<int>(i));
            todas += linha;
            EXPECT_EQ(linha.count("/2026"), c.porLinha[i]) << "row " << i + 1;
            for (qsizetype v = linha.indexOf(",00"); v >= 0; v = linha.indexOf(",00", v + 1))
                numeros << linha.mid(v - 2, 2).trimmed().toInt();
        }
        QList<int> esperados;
        for (const int n : c.porLinha)
            for (int k = 0; k < n; ++k)
                esperados << static_cast<int>(esperados.size()) + 1;
        EXPECT_EQ(numeros, esperados);
        if (c.layout == 32)
            for (const int k : esperados)
                EXPECT_TRUE(todas.contains(QStringLiteral("1003 %1/%2").arg(k).arg(c.parcelas).toLatin1())) << k;
        // Nothing of them after the last row.
        EXPECT_FALSE(p[0].value(c.linha - 1 + static_cast<int>(c.porLinha.size())).contains("/2026"));
    }
}

// The page-break rule, with layout 20 (Reserva 2) and layout 30 (Reserva 1):
// invoice 1004 of `itens` items and `mensagens` message lines (words that
// wrap one to a line) on a form of `itensPorFolha` body lines; the items
// and message lines of each page, and a page counter that names every page
// against the pages printed. NULL is a layout without el.elqinf.
TEST(LayoutsNFTexto, ThePageBreakRuleAndThePageCounterAgree)
{
    const struct Caso {
        int layout;
        const char *itensPorFolha;
        int itens;
        int mensagens;
        QList<QPair<int, int>> folhas;  // items and message lines per page
    } casos[] = {
        // Items and messages that fill the form exactly never break.
        {20, "20", 18, 2, {{18, 2}}},
        {30, "20", 19, 1, {{19, 1}}},
        // One line more: 18 items, then the 19th with both messages.
        {20, "20", 19, 2, {{18, 0}, {1, 2}}},
        {30, "20", 37, 1, {{19, 0}, {18, 1}}},
        // A last page filled with items sends the messages on alone.
        {30, "20", 38, 1, {{19, 0}, {19, 0}, {0, 1}}},
        {20, "20", 36, 3, {{18, 0}, {18, 0}, {0, 3}}},
        // Message lines count as items do: 18 body lines a page.
        {20, "20", 3, 30, {{3, 15}, {0, 15}}},
        // A form too small for one body line prints the invoice whole.
        {20, "1", 5, 1, {{5, 1}}},
        {30, "0", 5, 1, {{5, 1}}},
        {20, "null", 5, 1, {{5, 1}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " " + c.itensPorFolha + " " + std::to_string(c.itens) + "+"
                     + std::to_string(c.mensagens));
        NotasTexto n;
        n.usaLayout(c.layout);
        // Words that fit one to a line at the layout's width (134 and 99).
        const int palavra = c.layout == 20 ? 100 : 60;
        n.tdb.exec(QStringLiteral(R"(
update el set elqinf = %1;
update conf set confmensnf = (select string_agg('MSG' || lpad(g::text, 2, '0') || repeat('x', %2), ' ')
                                from generate_series(1, %3) g);
)")
                       .arg(QString::fromLatin1(c.itensPorFolha))
                       .arg(palavra - 5)
                       .arg(c.mensagens));
        n.insereNota1004(c.itens);
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1004"));
        const auto p = kv::test::PaginasNF(n.recebido(), c.layout);
        ASSERT_EQ(p.size(), c.folhas.size());
        for (qsizetype i = 0; i < p.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            int itens = 0;
            int mensagens = 0;
            QByteArray contador;
            for (const QByteArray &linha : p[i]) {
                itens += linha.contains("ITEM ") ? 1 : 0;
                mensagens += linha.contains("MSG") ? 1 : 0;
                if (const qsizetype f = linha.indexOf("FOLHA "); f >= 0)
                    contador = linha.mid(f, 11);
            }
            EXPECT_EQ(itens, c.folhas[i].first);
            EXPECT_EQ(mensagens, c.folhas[i].second);
            EXPECT_EQ(contador, QStringLiteral("FOLHA %1/%2")
                                    .arg(i + 1, 2, 10, QLatin1Char('0'))
                                    .arg(p.size(), 2, 10, QLatin1Char('0'))
                                    .toLatin1());
            // A continued page carries the continuation line; the last none.
            EXPECT_EQ(p[i].join('\n').contains(" Continua "), i + 1 < p.size());
        }
    }
}

// When a print is recorded, and what a reprint records: only after the
// output came out, for a port (the file changes nothing), each selected
// invoice; a reason keeps the status and goes into the history. A selection
// of invoices not printed yet prints every one of them. Layout 20 takes no
// file: "<Arquivo>" ends with the open error, and nothing is written or
// recorded anywhere.
TEST(LayoutsNFTexto, APrintIsRecordedForAPortOnceItCameOut)
{
    enum class Destino { Porta, Arquivo, PortaSemPasta };
    const struct Caso {
        int layout;
        Destino destino;
        const char *nota;
        const char *filtro;         // earlier prints: "" or "N"
        const char *status;         // of 1001 and 1003 afterwards
        const char *historico;      // of 1001 afterwards
        const char *erro = nullptr; // the error's beginning
    } casos[] = {
        {21, Destino::Porta, "", "", "IM", "FT fechado 9 | IM aberto 9"},
        {20, Destino::Porta, "", "", "IM", "FT fechado 9 | IM aberto 9"},
        {28, Destino::Porta, "Papel enroscou", "", "FT", "FT fechado 9 | IM aberto 9 Papel enroscou"},
        {30, Destino::Porta, "", "N", "IM", "FT fechado 9 | IM aberto 9"},
        {21, Destino::Arquivo, "", "", "FT", "FT aberto 9"},
        {28, Destino::Arquivo, "", "", "FT", "FT aberto 9"},
        {30, Destino::Arquivo, "", "", "FT", "FT aberto 9"},
        {20, Destino::Arquivo, "", "", "FT", "FT aberto 9", "Cannot create file \"<Arquivo>\". "},
        {22, Destino::Arquivo, "", "", "FT", "FT aberto 9", "Cannot create file \"<Arquivo>\". "},
        {27, Destino::Arquivo, "", "", "IM", "FT fechado 9 | IM aberto 9"},
        {21, Destino::PortaSemPasta, "", "", "FT", "FT aberto 9", "Cannot create file \""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " " + std::to_string(static_cast<int>(c.destino)) + " " + c.nota
                     + " " + c.filtro);
        NotasTexto n;
        n.usaLayout(c.layout);
        // 1002 was printed before: the "not yet printed" filter leaves it out.
        n.tdb.exec(QStringLiteral("update nf set nfsta = 'IM' where nfnum = 1002; update nfs set nfsdhf = "
                                  "'2026-03-09 09:00' where nfsnfnum = 1002; insert into nfs (nfsnfempparcod, "
                                  "nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsparcod) values (1, 300, "
                                  "1002, '1', 'IM', '2026-03-09 09:00', 9)"));
        const QString destino = c.destino == Destino::Arquivo ? kv::DestinoArquivo
                                : c.destino == Destino::Porta
                                    ? n.porta()
                                    : n.PortaArquivo(QStringLiteral("LPT2"), n.NaMesa("sem/pasta/lpt2.prn"));
        try {
            n.imprime(destino, QString::fromUtf8(c.nota), {}, false, QString::fromLatin1(c.filtro));
            EXPECT_EQ(c.erro, nullptr) << "no error";
        } catch (const Exception &e) {
            ASSERT_NE(c.erro, nullptr) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.erro))) << e.Message().toStdString();
        }
        for (const int nota : {1001, 1003})
            EXPECT_EQ(n.statusDe(nota), c.status) << nota;
        EXPECT_EQ(n.historico(1001), c.historico);
        if (*c.filtro != 0) {
            EXPECT_EQ(n.historico(1002), "FT fechado 9 | IM aberto 9") << "printed before, left out";
        }
        if (c.destino == Destino::Porta) {
            const QByteArray saida = n.recebido();
            EXPECT_TRUE(saida.contains("001001"));
            EXPECT_TRUE(saida.contains("001003"));
            EXPECT_EQ(saida.contains("001002"), *c.filtro == 0);
        }
        if (c.erro) {
            // Nothing written anywhere, nor opened.
            EXPECT_TRUE(n.abertos.isEmpty());
            for (const QString &pasta : {n.desktop.path(), QDir::currentPath()}) {
                QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
                while (it.hasNext())
                    EXPECT_FALSE(it.next().contains(QStringLiteral("Arquivo"))) << it.filePath().toStdString();
            }
            EXPECT_FALSE(QFile::exists(n.NaMesa(QStringLiteral("Nota.txt"))));
        }
    }
}

// The count message of the four layouts ("Notas Fiscais"), also for an
// empty selection, which still gets the set-up codes and, in the layouts
// that feed a form after the last invoice in any case, that form feed.
// Layout 30 shows it before the file opens in the editor, the others after.
TEST(LayoutsNFTexto, TheCountMessageAndAnEmptySelection)
{
    const struct Caso {
        int layout;
        const char *condicao;
        bool informa;
        const char *texto;  // null: no message
    } casos[] = {
        {21, "nfnum = 1001", true, "Foi impressa 1 Nota Fiscal."},
        {28, "nfnum >= 1001", true, "Foram impressas 3 Notas Fiscais."},
        {20, "nfnum = 9999", true, "Foram impressas 0 Notas Fiscais."},
        {21, "nfnum = 9999", true, "Foram impressas 0 Notas Fiscais."},
        {28, "nfnum = 9999", false, nullptr},
        {30, "nfnum = 9999", false, nullptr},
        {30, "nfnum >= 1001", false, nullptr},
    };
    NotasTexto n;
    const QString porta = n.porta();
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " " + c.condicao);
        n.usaLayout(c.layout);
        kv::ModalScript script;
        script.press("&OK");
        kv::LayoutNota(c.layout)(QStringLiteral("select * from nf join opnf on opnfcod = nfopnfcod where %1 order by "
                                                "nfnum")
                                     .arg(QString::fromLatin1(c.condicao)),
                                 QString(), porta, c.informa);
        if (!c.texto) {
            EXPECT_TRUE(script.shown().empty());
        } else {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_TRUE(script.last().text.endsWith(QString::fromLatin1(c.texto))) << script.last().text.toStdString();
        }
        if (QString::fromLatin1(c.condicao).contains(u"9999")) {
            const bool folhaFinal = c.layout == 20 || c.layout == 30;
            EXPECT_EQ(n.recebido(), kv::test::ConfiguracaoNF(c.layout) + (folhaFinal ? "\x0c" : ""));
        }
    }

    // Layout 30 into the file: the message first, then the editor.
    for (const int layout : {30, 21}) {
        SCOPED_TRACE(layout);
        n.abertos.clear();
        qsizetype abertosNaMensagem = -1;
        kv::ModalScript script;
        script.call([&](QDialog &d) {
            abertosNaMensagem = n.abertos.size();
            d.done(0);
        });
        kv::LayoutNota(layout)(QStringLiteral("select * from nf join opnf on opnfcod = nfopnfcod order by nfnum"),
                               QString(), kv::DestinoArquivo, true);
        EXPECT_EQ(abertosNaMensagem, layout == 30 ? 0 : 1);
        EXPECT_EQ(n.abertos.size(), 1);
    }
}

// The basket line takes the CFOP and rate of the company's state when the
// partner is in it; without a number of baskets its unit value is the
// basket's total.
TEST(LayoutsNFTexto, TheBasketLineByThePartnersStateAndItsNumberOfBaskets)
{
    const struct Caso {
        int municipio;          // of the customer's delivery
        const char *cestas;     // nf_qtde_cestas
        const char *linha;      // from the CFOP to the rate
    } casos[] = {
        {3550308, "2", " 6102     040   UN         002        450,00          900,00   12"},
        {4106902, "3", " 5102     040   UN         003        300,00          900,00   07"},
        {4106902, "0", " 5102     040   UN         000        900,00          900,00   07"},
        {3550308, "null", " 6102     040   UN         000        900,00          900,00   12"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.municipio) + " " + c.cestas);
        NotasTexto n;
        n.usaLayout(21);
        n.tdb.exec(QStringLiteral("update cli set climuncodent = %1 where cliparcod = 100; update nf set "
                                  "nf_qtde_cestas = %2 where nfnum = 1001")
                       .arg(c.municipio)
                       .arg(QString::fromLatin1(c.cestas)));
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1001"));
        const auto p = kv::test::PaginasNF(n.recebido(), 21);
        ASSERT_FALSE(p.isEmpty());
        const QByteArray linha(c.linha);
        EXPECT_EQ(kv::test::TextoEm(p[0], 33, 3 + 70, linha.size()), linha);
        EXPECT_EQ(p[0][32].size(), 3 + 134);
    }
}

// No statement per printed line: an invoice of twelve items costs the
// statements of an invoice of two, and each invoice more costs the same;
// the partner's statement runs once for consecutive invoices of one partner.
TEST(LayoutsNFTexto, StatementsPerInvoiceDoNotGrowWithItsLines)
{
    for (const int layout : {21, 28, 23, 29, 33, 35, 37}) {
        SCOPED_TRACE(layout);
        NotasTexto n;
        n.usaLayout(layout);
        // 2001 to 2006 alternate between two customers, each with a basket
        // item; 2003 and 2004 have twelve items, the others two.
        n.tdb.exec(QStringLiteral(R"(
insert into pro (procod, prodes, proref, prosegcod, promarcascod) select 200 + i, 'GRAO ' || i, 'G' || i, 1, 1
  from generate_series(1, 10) i;
insert into sseg (ssegcod, ssegdes) select 200 + i, 'UN' from generate_series(1, 10) i;
insert into est (estprocod, estempparcod) select 200 + i, 1 from generate_series(1, 10) i;
insert into uve (uvecod, uveprocod, uvedes, uvetipo, uveestprocod, uveestempparcod, uvessegcod)
  select 200 + i, 200 + i, 'UN', 'P', 200 + i, 1, 200 + i from generate_series(1, 10) i;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfvc, nf_qtde_cestas)
  select 100 + g, 1, case when g % 2 = 1 then 100 else 101 end, 2000 + g, '1', 510, 'FT', '2026-03-10', 100, 1
    from generate_series(1, 6) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcfopcod,
                 nfi_cesta_id)
  select 100 + g, p, p, 'UN', 1, 10, 10, 8001, 5102, case when p = 10 then 5 else 0 end
    from generate_series(1, 6) g cross join (values (10), (13)) v(p);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivt, nfi_val_vendido, nfippcod, nfigtcfopcod)
  select 100 + g, 200 + i, 200 + i, 'UN', 1, 10, 10, 8001, 5102 from generate_series(3, 4) g
    cross join generate_series(1, 10) i;
)"));
        EXPECT_EQ(n.noBanco("select count(*) from nfi where nfinfnum = 2003"), "12");
        kv::test::ComandosConstantesPorNota(
            n.db, [&](const QString &condicao) { n.imprime(n.porta(), QStringLiteral("contagem"), condicao); },
            "From par join (select cliparcod");
    }
}

} // namespace
