// The invoice text layouts 33 and 34 (set over layout 32), 35 (also code
// 36) and 37, 31 and 40, on the invoices of the other text layouts: their
// pages against golden files and against the grids the forms are cut for,
// the instalment lines by layout and number, layout 35's break before its
// messages, the carrier block by carrier, driver or neither, layout 31's
// closing line; and every text layout code reaching its entry.
#include "core/GanchosImpressao.h"
#include "core/SaidaImpressao.h"
#include "platform/db/Exceptions.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/RegistroImpressao.h"
#include "printing/tests/ApoioImpressao.h"
#include "printing/tests/NotasTextoNF.h"

#include <QRegularExpression>

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

using kv::test::NotasTexto;

QList<QList<QByteArray>> imprimeTodas(int layout)
{
    NotasTexto n;
    n.usaLayout(layout);
    n.imprime(n.porta());
    return kv::test::PaginasNF(n.recebido(), layout);
}

TEST(LayoutsNF33a40, EachLayoutToAPortAndToTheFileEqualsItsGolden)
{
    for (const int layout : {33, 34, 35, 36, 37, 31, 40}) {
        for (const bool arquivo : {false, true}) {
            if (layout == 36 && arquivo)
                continue;
            // Code 36 prints with layout 35: the same bytes.
            const int entrada = layout == 36 ? 35 : layout;
            const QString golden = QStringLiteral("nf_layout%1.%2").arg(entrada).arg(arquivo ? "txt" : "prn");
            SCOPED_TRACE(std::to_string(layout) + (arquivo ? " file" : " port"));
            NotasTexto n;
            n.usaLayout(layout);
            n.imprime(arquivo ? kv::DestinoArquivo : n.porta());
            const QByteArray configuracao = kv::test::ConfiguracaoNF(entrada);
            QByteArray saida;
            if (arquivo) {
                const QString caminho = n.NaMesa(QStringLiteral("Nota.txt"));
                saida = kv::test::LeArquivo(caminho);
                ASSERT_EQ(n.abertos.size(), 1);
                EXPECT_EQ(n.abertos[0].toLocalFile(), caminho);
                // No set-up code and no form feed; the paper advance that
                // heads each of the four pages stays.
                EXPECT_FALSE(saida.contains(configuracao));
                EXPECT_FALSE(saida.contains('\x0c'));
                const QByteArray avanco = kv::test::AvancoNF(layout);
                if (!avanco.isEmpty())
                    EXPECT_EQ(saida.count(avanco), 4);
                else
                    EXPECT_FALSE(saida.contains("\x1bJ"));
            } else {
                saida = n.recebido();
                EXPECT_TRUE(n.abertos.isEmpty());
                // The set-up codes as the forms want them, then the first
                // page's paper advance where a layout has one.
                const std::map<int, QByteArray> inicio{
                    {33, QByteArray("\x1bx\x00\x1bM\x1b\x33\x0f\x1b\x12\x1b\x43\x56\x1bJ\x4d", 16)},
                    {34, QByteArray("\x1bx\x00\x1bP\x1b\x0f\x1b\x30\x1b\x43\x60\x1bJ\x05", 15)},
                    {35, QByteArray("\x1bx\x00\x1bP\x1b\x0f\x1b\x30\x1b\x43\x58\x1bJ\x05", 15)},
                    {37, QByteArray("\x1bx\x00\x1b!\x01\x1b\x0f\x1b\x30\x1b\x43\x58 \r\n", 16)},
                    {31, QByteArray("\x1bx\x00\x1b!\x01\x1b\x0f\x1b\x30\x1b\x43\x5a \r\n", 16)},
                    {40, QByteArray("\x1bx\x00\x1b!\x01\x1b\x0f\x1b\x30\x1b\x43\x5a \r\n", 16)},
                };
                EXPECT_TRUE(saida.startsWith(inicio.at(entrada))) << saida.left(16).toHex().toStdString();
                EXPECT_TRUE(saida.startsWith(configuracao));
                EXPECT_EQ(saida.count('\x0c'), 4);
                EXPECT_EQ(kv::test::PaginasNF(saida, entrada).size(), 4);
            }
            EXPECT_FALSE(saida.contains("\xc3\x83")) << "UTF-8 reached the printer";
            EXPECT_TRUE(saida.contains("MERCADO S\xc3O JOS\xc9 LTDA"));
            kv::test::ComparaGolden(saida, golden);
            if (layout == 31 && arquivo) {
                // Without form feeds the file's pages are 89 lines each,
                // within the 90-line form.
                const QList<QByteArray> linhas = saida.split('\n');
                ASSERT_EQ(linhas.size(), 4 * 89 + 1);
                for (int pagina = 0; pagina < 4; ++pagina)
                    EXPECT_TRUE(linhas[pagina * 89 + 88].contains(" - ")) << "line 89, page " << pagina + 1;
            }
            // Only a print to a port is recorded.
            for (const int nota : {1001, 1002, 1003})
                EXPECT_EQ(n.statusDe(nota), arquivo ? "FT" : "IM") << nota;
        }
    }
}

// A field of a grid: its paper columns (the margin included) and how its
// text stands in them ('e' from the first column, 'd' up to the last, 'c'
// somewhere within, blanks around it).
struct Campo {
    int layout;
    int pagina;  // 1 and 2: invoice 1001; 3: 1002; 4: 1003
    int linha;
    int coluna;
    int largura;
    char alinha;
    std::string texto;
};

std::string estrelas(int n)
{
    return std::string(static_cast<size_t>(n), '*');
}

void confere(const QList<QByteArray> &pagina, const Campo &c)
{
    const QByteArray texto = kv::test::Cp1252(c.texto.c_str());
    const QByteArray janela = kv::test::TextoEm(pagina, c.linha, c.coluna, c.largura);
    ASSERT_EQ(janela.size(), c.largura) << "the line ends before the field";
    switch (c.alinha) {
    case 'e': EXPECT_EQ(janela.left(texto.size()), texto); break;
    case 'd': EXPECT_EQ(janela.right(texto.size()), texto); break;
    default: EXPECT_EQ(janela.trimmed(), texto.trimmed()); break;
    }
}

// Where the grids put the fields on the pages a port received.
TEST(LayoutsNF33a40, FieldsStandWhereTheGridsPutThem)
{
    const Campo campos[] = {
        // Layout 33: one blank of margin, elite; "Diverso" for several
        // CFOPs; bank slips "1001 k/7" three to a line from line 19.
        {33, 1, 1, 62, 14, 'e', "X"}, {33, 1, 1, 76, 23, 'd', "001001"}, {33, 1, 7, 2, 28, 'e', "VENDA DE MERCADORIA"},
        {33, 1, 7, 30, 7, 'c', "Diverso"}, {33, 1, 11, 2, 59, 'e', "MERCADO SÃO JOSÉ LTDA - 100"},
        {33, 1, 11, 61, 23, 'c', "12.345.678/0001-95"}, {33, 1, 11, 84, 14, 'd', "09/03/2026"},
        {33, 1, 13, 2, 48, 'e', "RUA DA CONSOLAÇÃO"}, {33, 1, 13, 50, 23, 'c', "CONSOLAÇÃO"},
        {33, 1, 13, 73, 11, 'c', "01301-000"}, {33, 1, 13, 84, 14, 'd', "10/03/2026"},
        {33, 1, 15, 2, 36, 'e', "SÃO PAULO"},
        {33, 1, 15, 38, 18, 'c', "1133330000"}, {33, 1, 15, 56, 5, 'c', "SP"}, {33, 1, 15, 61, 23, 'c', "9012345678"},
        {33, 1, 19, 1, 14, 'e', "      1001 1/7"}, {33, 1, 19, 15, 10, 'd', "25/03/2026"},
        {33, 1, 19, 25, 12, 'd', "204,94"},
        {33, 1, 19, 37, 9, 'd', "1001 2/7"}, {33, 1, 19, 68, 9, 'd', "1001 3/7"}, {33, 1, 19, 87, 12, 'd', "204,94"},
        {33, 1, 20, 1, 14, 'e', "      1001 4/7"}, {33, 1, 21, 1, 14, 'e', "      1001 7/7"},
        {33, 1, 25, 2, 6, 'e', "13    "}, {33, 1, 25, 8, 54, 'e', "AÇÚCAR UNIÃO"}, {33, 1, 25, 62, 5, 'd', " 6102"},
        {33, 1, 25, 67, 3, 'd', " 00"}, {33, 1, 25, 70, 3, 'd', "FD"}, {33, 1, 25, 73, 6, 'd', "001"},
        {33, 1, 25, 79, 7, 'd', "45,90"}, {33, 1, 25, 86, 10, 'd', "45,90"}, {33, 1, 25, 96, 3, 'd', "12"},
        // CST "060" prints "60".
        {33, 1, 27, 68, 2, 'd', "60"}, {33, 1, 27, 86, 10, 'd', "460,00"},
        {33, 1, 55, 2, 97, 'e', estrelas(81) + " Continua ******"}, {33, 1, 58, 2, 98, 'e', estrelas(98)},
        {33, 1, 68, 2, 98, 'e', estrelas(98)}, {33, 1, 71, 1, 54, 'e', " FOLHA 01/02 "},
        {33, 1, 72, 2, 50, 'e', estrelas(50)},
        {33, 1, 77, 2, 50, 'e', estrelas(50)}, {33, 1, 81, 1, 20, 'e', std::string(20, ' ')},
        {33, 1, 81, 21, 60, 'e', "CNPJ: 12345678000195  ALFA - 100"}, {33, 1, 81, 81, 17, 'd', "001001"},
        {33, 2, 19, 1, 14, 'e', "      1001 1/7"}, {33, 2, 26, 2, 12, 'e', "ICMS COBRADO"},
        {33, 2, 58, 2, 18, 'd', "1.234,50"}, {33, 2, 58, 20, 18, 'd', "148,14"}, {33, 2, 58, 38, 19, 'd', "0,00"},
        {33, 2, 58, 75, 23, 'd', "1.405,90"}, {33, 2, 60, 2, 18, 'd', "25,50"}, {33, 2, 60, 38, 19, 'd', "3,20"},
        {33, 2, 60, 75, 23, 'd', "1.434,60"}, {33, 2, 64, 2, 47, 'e', "TRANSPORTES RÁPIDO LTDA"},
        {33, 2, 64, 49, 10, 'd', "1"}, {33, 2, 64, 75, 23, 'c', "11.222.333/0001-81"},
        {33, 2, 66, 2, 47, 'e', "RODOVIA BR-116 TARUMÃ"}, {33, 2, 66, 49, 22, 'c', "CURITIBA"},
        {33, 2, 66, 71, 4, 'c', "PR"}, {33, 2, 66, 75, 23, 'c', "1234567890"}, {33, 2, 68, 2, 11, 'c', "15,00"},
        {33, 2, 68, 13, 18, 'c', "Diversas"}, {33, 2, 68, 31, 18, 'c', "Diversas"}, {33, 2, 68, 69, 14, 'c', "110,50"},
        {33, 2, 68, 83, 17, 'c', "100,25"}, {33, 2, 71, 2, 50, 'e', "FOLHA 02/02"},
        {33, 2, 72, 2, 50, 'e', "Car.: 12345"},
        {33, 2, 73, 2, 50, 'e', "Fantasia: ALFA"}, {33, 2, 74, 2, 50, 'e', "Ped.Cli.: PC-778"},
        {33, 2, 75, 2, 50, 'e', "Contato: MARIA"}, {33, 3, 25, 2, 6, 'e', "13"},
        {33, 3, 76, 2, 50, 'e', "Dev.NF:000777-1"},
        // A unit value of 1.000,00, one wider than its seven columns, takes
        // the blank column after it; the total stays in its own.
        {33, 4, 25, 79, 8, 'd', "1.000,00"}, {33, 4, 25, 87, 9, 'd', "1.000,00"},
        // Layout 34: layout 32's grid, a line up at the top and a line down
        // from the instalments on; lines after the first instalment line
        // start with four blanks.
        {34, 1, 1, 86, 19, 'e', "X"}, {34, 1, 1, 105, 32, 'd', "001001"}, {34, 1, 8, 1, 39, 'e', "VENDA DE MERCADORIA"},
        {34, 1, 8, 40, 9, 'c', "Diversos"}, {34, 1, 12, 1, 82, 'e', "MERCADO SÃO JOSÉ LTDA - 100"},
        {34, 1, 12, 83, 34, 'c', "12.345.678/0001-95"}, {34, 1, 12, 117, 20, 'd', "09/03/2026"},
        {34, 1, 15, 68, 32, 'c', "CONSOLAÇÃO"}, {34, 1, 15, 116, 20, 'd', "10/03/2026"},
        {34, 1, 17, 1, 49, 'e', "SÃO PAULO"},
        {34, 1, 17, 77, 6, 'c', "SP"}, {34, 1, 17, 116, 20, 'd', "14:25:36"},
        {34, 1, 22, 1, 15, 'd', "       1001 1/7"}, {34, 1, 22, 16, 16, 'd', "25/03/2026"},
        {34, 1, 22, 32, 16, 'd', "204,94"},
        {34, 1, 22, 93, 13, 'd', "1001 3/7"}, {34, 1, 22, 122, 16, 'd', "204,94"},
        {34, 1, 23, 1, 17, 'd', "         1001 4/7"}, {34, 1, 23, 18, 16, 'd', "09/05/2026"},
        {34, 1, 23, 34, 16, 'd', "204,94"},
        {34, 1, 23, 95, 13, 'd', "1001 6/7"}, {34, 1, 23, 124, 16, 'd', "204,94"}, {34, 1, 24, 5, 13, 'd', "1001 7/7"},
        {34, 1, 29, 1, 7, 'e', "13"}, {34, 1, 29, 8, 80, 'e', "AÇÚCAR UNIÃO"}, {34, 1, 29, 88, 5, 'd', "6102"},
        {34, 1, 29, 93, 4, 'd', "000"}, {34, 1, 29, 110, 10, 'd', "45,90"}, {34, 1, 29, 120, 14, 'd', "45,90"},
        {34, 1, 29, 134, 4, 'd', "12"}, {34, 1, 62, 1, 135, 'e', estrelas(119) + " Continua ******"},
        {34, 1, 65, 1, 134, 'e', estrelas(134)}, {34, 1, 80, 1, 53, 'e', "FOLHA 01/02 "},
        {34, 1, 86, 1, 70, 'e', estrelas(70)},
        {34, 1, 91, 29, 89, 'e', "CNPJ: 12345678000195  ALFA - 100"}, {34, 1, 91, 118, 19, 'd', "001001"},
        {34, 2, 29, 1, 1, 'e', " "}, {34, 2, 30, 1, 12, 'e', "ICMS COBRADO"}, {34, 2, 65, 1, 24, 'd', "1.234,50"},
        {34, 2, 68, 104, 32, 'd', "1.434,60"}, {34, 2, 72, 1, 65, 'e', "TRANSPORTES RÁPIDO LTDA"},
        {34, 2, 80, 1, 70, 'e', "FOLHA 02/02"}, {34, 2, 84, 1, 70, 'e', "Contato: MARIA"}, {34, 3, 29, 1, 7, 'e', "13"},
        // Layout 35: one blank of margin; six instalments at most, three to
        // a line; the "CFOP" heading; the carrier of the invoice.
        {35, 1, 2, 88, 14, 'e', "X"}, {35, 1, 2, 102, 35, 'd', "001001"}, {35, 1, 9, 2, 45, 'e', "VENDA DE MERCADORIA"},
        {35, 1, 9, 47, 10, 'c', "Diversos"}, {35, 1, 13, 2, 77, 'e', "MERCADO SÃO JOSÉ LTDA - 100"},
        {35, 1, 13, 79, 37, 'c', "12.345.678/0001-95"}, {35, 1, 13, 116, 21, 'd', "09/03/2026"},
        {35, 1, 16, 2, 72, 'e', "RUA DA CONSOLAÇÃO"}, {35, 1, 16, 74, 24, 'c', "CONSOLAÇÃO"},
        {35, 1, 16, 98, 18, 'c', "01301-000"}, {35, 1, 16, 116, 21, 'd', "10/03/2026"},
        {35, 1, 19, 2, 51, 'e', "SÃO PAULO"},
        {35, 1, 19, 53, 20, 'c', "1133330000"}, {35, 1, 19, 73, 6, 'c', "SP"}, {35, 1, 19, 79, 37, 'c', "9012345678"},
        {35, 1, 22, 1, 14, 'e', "  | 0030-1    "}, {35, 1, 22, 15, 6, 'e', "CH/DH "},
        {35, 1, 22, 21, 11, 'd', "25/03/2026"},
        {35, 1, 22, 32, 12, 'd', "204,94"}, {35, 1, 22, 44, 13, 'e', " | 0030-2"},
        {35, 1, 22, 86, 13, 'e', " | 0030-3"},
        {35, 1, 22, 116, 12, 'd', "204,94"}, {35, 1, 23, 2, 13, 'e', " | 0030-4"}, {35, 1, 23, 15, 6, 'e', "BOL"},
        {35, 1, 23, 86, 13, 'e', " | 0030-6"}, {35, 1, 25, 2, 78, 'd', "CFOP"},
        {35, 1, 27, 2, 13, 'e', "0013"}, {35, 1, 27, 15, 61, 'e', "AÇÚCAR UNIÃO"}, {35, 1, 27, 76, 4, 'd', "6102"},
        {35, 1, 27, 80, 7, 'c', "000"}, {35, 1, 27, 87, 6, 'c', "FD"}, {35, 1, 27, 93, 10, 'd', "001"},
        {35, 1, 27, 103, 15, 'd', "45,90"}, {35, 1, 27, 118, 16, 'd', "45,90"}, {35, 1, 27, 134, 4, 'd', "12"},
        {35, 1, 54, 2, 135, 'e', estrelas(119) + " Continua ******"}, {35, 1, 57, 2, 134, 'e', estrelas(134)},
        {35, 1, 70, 2, 134, 'e', estrelas(134)}, {35, 1, 73, 2, 53, 'e', "FOLHA 01/02 "},
        {35, 1, 74, 2, 70, 'e', estrelas(70)},
        {35, 1, 76, 2, 70, 'e', estrelas(70)}, {35, 1, 83, 1, 21, 'e', std::string(21, ' ')},
        {35, 1, 83, 22, 92, 'e', "12.345.678/0001-95 - ALFA - 100"}, {35, 1, 83, 114, 22, 'd', "001001"},
        {35, 2, 22, 2, 13, 'e', " | 0030-1"}, {35, 2, 25, 76, 4, 'e', "CFOP"}, {35, 2, 27, 1, 2, 'e', "  "},
        {35, 2, 28, 2, 12, 'e', "ICMS COBRADO"}, {35, 2, 57, 2, 23, 'd', "1.234,50"},
        {35, 2, 57, 25, 27, 'd', "148,14"},
        {35, 2, 57, 52, 29, 'd', "0,00"}, {35, 2, 57, 108, 29, 'd', "1.405,90"}, {35, 2, 60, 2, 23, 'd', "25,50"},
        {35, 2, 60, 52, 29, 'd', "3,20"}, {35, 2, 60, 108, 29, 'd', "1.434,60"},
        {35, 2, 64, 2, 60, 'e', "TRANSPORTES RÁPIDO LTDA"}, {35, 2, 64, 62, 16, 'd', "1"},
        {35, 2, 64, 101, 36, 'c', "11.222.333/0001-81"}, {35, 2, 67, 2, 68, 'e', "RODOVIA BR-116 TARUMÃ"},
        {35, 2, 67, 70, 26, 'c', "CURITIBA"}, {35, 2, 67, 96, 6, 'c', "PR"}, {35, 2, 67, 102, 35, 'c', "1234567890"},
        {35, 2, 70, 2, 14, 'c', "15,00"}, {35, 2, 70, 16, 33, 'c', "Diversas"}, {35, 2, 70, 49, 21, 'c', "Diversas"},
        {35, 2, 70, 89, 25, 'c', "110,50"}, {35, 2, 70, 114, 23, 'c', "100,25"}, {35, 2, 73, 2, 17, 'e', "FOLHA 02/02"},
        {35, 2, 73, 19, 17, 'e', "Car: 12345"}, {35, 2, 73, 36, 17, 'e', "RCA: 0050"},
        {35, 2, 73, 53, 17, 'e', "MOT: 0000"},
        {35, 2, 74, 2, 20, 'e', "Ped.Tavrin: 8001"}, {35, 2, 74, 22, 50, 'e', "Fantasia: ALFA"},
        {35, 2, 75, 2, 20, 'e', "Ped.Cli.: PC-778"}, {35, 2, 75, 22, 50, 'e', "Contato: MARIA"},
        // A return to a supplier: the observation first, no carrier, the
        // returned invoice on its own line.
        {35, 3, 29, 1, 2, 'e', "  "}, {35, 3, 30, 2, 48, 'e', "DEVOLUÇÃO DA NOTA 777 POR AVARIA NO TRANSPORTE."},
        {35, 3, 64, 1, 77, 'd', "2"}, {35, 3, 73, 19, 17, 'e', "Car: 0000"}, {35, 3, 76, 2, 70, 'e', "Dev.NF:000777-1"},
        // A customer who pays no ICMS still gets its tax messages.
        {35, 4, 23, 2, 19, 'e', " | 0031-4    DIN"}, {35, 4, 30, 2, 24, 'e', "ITEM COM MENSAGEM FISCAL"},
        {35, 4, 64, 2, 60, 'e', "PEDRO MOTORISTA"}, {35, 4, 64, 101, 36, 'c', "529.982.247-25"},
        {35, 4, 67, 2, 68, 'e', "RUA DO MOTORISTA BOQUEIRÃO"}, {35, 4, 67, 70, 26, 'c', "SÃO PAULO"},
        {35, 4, 73, 36, 17, 'e', "RCA: 0060"}, {35, 4, 73, 53, 17, 'e', "MOT: 0060"},
        // Layout 37: six blanks of margin; the payment plan; four
        // instalments in 30 columns each, a longer one losing its front.
        {37, 1, 5, 84, 17, 'e', "X"}, {37, 1, 7, 1, 110, 'd', "D   F"}, {37, 1, 12, 7, 44, 'e', "VENDA DE MERCADORIA"},
        {37, 1, 12, 51, 52, 'c', "30/60 DIAS"}, {37, 1, 12, 102, 15, 'c', "Diversos"},
        {37, 1, 16, 7, 146, 'e', "MERCADO SÃO JOSÉ LTDA - 100"},
        {37, 1, 18, 7, 146, 'e', "RUA DA CONSOLAÇÃO, CONSOLAÇÃO"},
        {37, 1, 21, 7, 35, 'e', "SÃO PAULO"}, {37, 1, 21, 42, 27, 'c', "1133330000"}, {37, 1, 21, 69, 10, 'c', "SP"},
        {37, 1, 21, 79, 22, 'c', "CONSOLAÇÃO"}, {37, 1, 21, 101, 31, 'c', "01301-000"},
        {37, 1, 21, 132, 23, 'd', "09/03/2026"},
        {37, 1, 23, 7, 49, 'c', "9012345678"}, {37, 1, 23, 56, 51, 'c', "12.345.678/0001-95"},
        {37, 1, 26, 1, 36, 'e', "      0030-1 CH/DH 25/03/2026 204,94"},
        {37, 1, 26, 97, 30, 'e', " |0030-4 BOL 09/05/2026 204,94"},
        {37, 1, 31, 7, 9, 'e', "0013     "}, {37, 1, 31, 16, 74, 'e', "AÇÚCAR UNIÃO"}, {37, 1, 31, 90, 7, 'd', " 6102"},
        {37, 1, 31, 97, 6, 'd', " 000"}, {37, 1, 31, 103, 7, 'c', "FD"}, {37, 1, 31, 110, 7, 'd', " 001"},
        {37, 1, 31, 117, 11, 'd', "  45,90"}, {37, 1, 31, 128, 15, 'd', "  45,90"}, {37, 1, 31, 143, 7, 'd', "  12"},
        {37, 1, 63, 7, 145, 'e', estrelas(136) + " Continua"}, {37, 1, 66, 7, 146, 'e', estrelas(146)},
        {37, 1, 76, 7, 146, 'e', estrelas(146)}, {37, 1, 79, 7, 55, 'e', "FOLHA 01/02"},
        {37, 1, 86, 1, 42, 'e', std::string(38, ' ') + "1001"},
        {37, 1, 87, 39, 86, 'e', "12.345.678/0001-95 - ALFA - 100"},
        {37, 2, 31, 1, 7, 'e', "       "}, {37, 2, 32, 7, 12, 'e', "ICMS COBRADO"},
        {37, 2, 66, 7, 28, 'd', "1.234,50"}, {37, 2, 66, 35, 21, 'd', " 148,14"}, {37, 2, 66, 56, 39, 'd', " 0,00"},
        {37, 2, 66, 124, 31, 'd', " 1.405,90"}, {37, 2, 68, 7, 28, 'd', "25,50"}, {37, 2, 68, 56, 39, 'd', " 3,20"},
        {37, 2, 68, 124, 31, 'd', " 1.434,60"}, {37, 2, 72, 7, 52, 'e', "TRANSPORTES RÁPIDO LTDA"},
        {37, 2, 72, 59, 16, 'd', " 1"}, {37, 2, 72, 93, 22, 'd', "ABC1D23"}, {37, 2, 72, 115, 12, 'd', " PR"},
        {37, 2, 72, 128, 28, 'c', "11.222.333/0001-81"}, {37, 2, 74, 7, 52, 'e', "RODOVIA BR-116 TARUMÃ"},
        {37, 2, 74, 60, 55, 'c', "CURITIBA"}, {37, 2, 74, 116, 11, 'c', "PR"}, {37, 2, 74, 128, 28, 'c', "1234567890"},
        {37, 2, 76, 7, 15, 'c', "15,00"}, {37, 2, 76, 23, 17, 'c', "Diversas"}, {37, 2, 76, 41, 17, 'c', "Diversas"},
        {37, 2, 76, 97, 29, 'c', "110,50"}, {37, 2, 76, 127, 28, 'c', "100,25"},
        {37, 2, 79, 7, 149,
         'e', "FOLHA:02/02 Fant:ALFA Car:12345 RCA:0050 MOT:0000 Ped.:8001 Ped.Cli.:PC-778 Contato: MARIA"},
        {37, 3, 72, 59, 16, 'd', "2"},
        {37, 3, 79, 7, 146, 'e', "FOLHA:01/01 Fant:GAMA Car:0000 RCA:0050 MOT:0000 Ped.:8002 Dev.NF:000777-1"},
        // No payment plan: a blank plan and no order data; no vehicle.
        {37, 4, 12, 51, 52, 'e', std::string(52, ' ')}, {37, 4, 26, 7, 30, 'd', "  |0031-1 DIN 17/03/2026 15,00"},
        {37, 4, 72, 7, 52, 'e', "PEDRO MOTORISTA"}, {37, 4, 72, 75, 52, 'e', std::string(52, ' ')},
        {37, 4, 72, 128, 28, 'c', "529.982.247-25"},
        {37, 4, 79, 7, 149, 'e', "FOLHA:01/01 Fant:BETA Car:0345 RCA:0000 MOT:0060 Ped.:8003 Ped.Cli.: Contato: PAULO"},
        // Layout 31: no margin, the instalments from column 40; no
        // continuation line, the starred block says " Continua"; the
        // stored total.
        {31, 1, 7, 93, 20, 'e', "XX"}, {31, 1, 7, 113, 33, 'd', "001001"},
        {31, 1, 17, 1, 48, 'e', std::string(15, ' ') + "VENDA DE MERCADORIA"},
        {31, 1, 17, 49, 6, 'e', "Divers"}, {31, 1, 20, 16, 80, 'e', "MERCADO SÃO JOSÉ LTDA - 100"},
        {31, 1, 20, 96, 18, 'e', "12.345.678/0001-95"}, {31, 1, 20, 114, 25, 'd', "09/03/2026"},
        {31, 1, 23, 16, 63, 'e', "RUA DA CONSOLAÇÃO"}, {31, 1, 23, 79, 30, 'e', "CONSOLAÇÃO"},
        {31, 1, 23, 109, 12, 'e', "01301-000"}, {31, 1, 23, 121, 18, 'd', "10/03/2026"},
        {31, 1, 25, 16, 50, 'e', "SÃO PAULO"},
        {31, 1, 25, 66, 20, 'e', "1133330000"}, {31, 1, 25, 86, 8, 'e', "SP"}, {31, 1, 25, 94, 25, 'e', "9012345678"},
        {31, 1, 26, 1, 69, 'e', std::string(39, ' ') + "0030-1 CH/DH 25/03/2026 204,94"},
        {31, 1, 26, 130, 30, 'e', " |0030-4 BOL 09/05/2026 204,94"},
        {31, 1, 30, 1, 25, 'e', std::string(16, ' ') + "000013"}, {31, 1, 30, 26, 50, 'e', "AÇÚCAR UNIÃO"},
        {31, 1, 30, 76, 5, 'd', "6102"}, {31, 1, 30, 81, 6, 'd', "000"}, {31, 1, 30, 87, 9, 'c', "FD"},
        {31, 1, 30, 96, 6, 'd', "001"}, {31, 1, 30, 102, 14, 'd', "45,90"}, {31, 1, 30, 116, 20, 'd', "45,90"},
        {31, 1, 30, 136, 5, 'd', "12"}, {31, 1, 32, 116, 20, 'd', "460,00"},
        {31, 1, 58, 1, 135, 'e', std::string(16, ' ') + estrelas(110) + " Continua"},
        {31, 1, 60, 1, 136, 'e', std::string(16, ' ') + estrelas(120)}, {31, 1, 69, 17, 120, 'e', estrelas(120)},
        {31, 1, 77, 1, 106, 'e', std::string(16, ' ') + "FOLHA:01/02  Fantasia:ALFA"},
        {31, 1, 78, 17, 90, 'e', "Carregamento: 012345  RCA: 000050  Motorista: 000000  Pedido: 008001"},
        {31, 1, 89, 1, 120, 'e', std::string(35, ' ') + "12.345.678/0001-95 - ALFA - 100"},
        {31, 1, 89, 121, 18, 'd', "001001"},
        {31, 2, 31, 1, 1, 'e', " "}, {31, 2, 32, 1, 12, 'e', "ICMS COBRADO"}, {31, 2, 58, 1, 37, 'd', "1.234,50"},
        {31, 2, 58, 38, 25, 'd', "148,14"}, {31, 2, 58, 113, 25, 'd', "1.405,90"}, {31, 2, 60, 1, 37, 'd', "25,50"},
        {31, 2, 60, 63, 25, 'd', "3,20"}, {31, 2, 60, 113, 25, 'd', "1.434,60"},
        {31, 2, 64, 17, 72, 'e', "TRANSPORTES RÁPIDO LTDA"}, {31, 2, 64, 89, 4, 'd', "1"},
        {31, 2, 64, 93, 10, 'd', "ABC1D23"},
        {31, 2, 64, 103, 4, 'c', "PR"}, {31, 2, 64, 107, 30, 'd', "11.222.333/0001-81"},
        {31, 2, 67, 17, 61, 'e', "RODOVIA BR-116 TARUMÃ"}, {31, 2, 67, 78, 33, 'e', "CURITIBA"},
        {31, 2, 67, 111, 4, 'c', "PR"},
        {31, 2, 67, 115, 18, 'd', "1234567890"}, {31, 2, 69, 17, 11, 'c', "15,00"},
        {31, 2, 69, 28, 23, 'c', "Diversas"},
        {31, 2, 69, 51, 18, 'c', "Diversas"}, {31, 2, 69, 69, 45, 'd', "110,50"}, {31, 2, 69, 114, 25, 'd', "100,25"},
        {31, 2, 77, 17, 90, 'e', "FOLHA:02/02  Fantasia:ALFA"}, {31, 3, 64, 89, 4, 'd', "2"},
        {31, 4, 64, 17, 72, 'e', "PEDRO MOTORISTA"}, {31, 4, 64, 107, 30, 'd', "529.982.247-25"},
        {31, 4, 67, 17, 61, 'e', "RUA DO MOTORISTA BOQUEIRÃO"}, {31, 4, 67, 78, 33, 'e', "SÃO PAULO"},
        {31, 4, 78, 17, 90, 'e', "Carregamento: 000345  RCA: 000000  Motorista: 000060  Pedido: 008003"},
        // Layout 40: quantity and unit before the description; the sold
        // total; the states letter by letter.
        {40, 1, 7, 94, 3, 'd', "X"}, {40, 1, 7, 97, 53, 'd', "001001"}, {40, 1, 14, 1, 28, 'e', "VENDA DE MERCADORIA"},
        {40, 1, 14, 29, 12, 'c', "Diversos"},
        {40, 1, 17, 1, 118, 'e', std::string(18, ' ') + "MERCADO SÃO JOSÉ LTDA - 100"},
        {40, 1, 17, 119, 32, 'c', "09/03/2026"}, {40, 1, 19, 1, 26, 'e', std::string(9, ' ') + "RUA DA CONSOLAÇÃO"},
        {40, 1, 21, 1, 17, 'e', std::string(8, ' ') + "SÃO PAULO"}, {40, 1, 21, 35, 32, 'c', "1133330000"},
        {40, 1, 21, 66, 42, 'c', "CONSOLAÇÃO"}, {40, 1, 21, 107, 13, 'c', "SP"},
        {40, 1, 22, 1, 46, 'c', "12.345.678/0001-95"},
        {40, 1, 22, 46, 47, 'c', "9012345678"}, {40, 1, 22, 92, 27, 'c', "01301-000"},
        {40, 1, 25, 1, 34, 'e', "    0030-1 CH/DH 25/03/2026 204,94"},
        {40, 1, 25, 95, 30, 'e', " |0030-4 BOL 09/05/2026 204,94"},
        {40, 1, 31, 1, 9, 'e', "0013     "}, {40, 1, 31, 10, 9, 'd', "001   "}, {40, 1, 31, 19, 8, 'c', "FD"},
        {40, 1, 31, 27, 64, 'e', " AÇÚCAR UNIÃO"}, {40, 1, 31, 91, 7, 'd', " 6102"}, {40, 1, 31, 98, 8, 'd', " 000"},
        {40, 1, 31, 106, 15, 'd', " 45,90"}, {40, 1, 31, 121, 19, 'd', "  45,90"}, {40, 1, 31, 140, 7, 'd', "  12"},
        {40, 1, 33, 123, 17, 'd', "460,00"}, {40, 1, 63, 1, 145, 'e', estrelas(136) + " Continua"},
        {40, 1, 66, 1, 150, 'e', estrelas(150)}, {40, 1, 76, 1, 150, 'e', estrelas(150)},
        {40, 1, 79, 1, 89, 'e', "FOLHA 01/02"},
        {40, 1, 85, 1, 4, 'e', "1001"},
        {40, 1, 89, 1, 120, 'e', std::string(35, ' ') + "12.345.678/0001-95 - ALFA - 100"},
        {40, 2, 31, 1, 1, 'e', " "}, {40, 2, 32, 1, 12, 'e', "ICMS COBRADO"}, {40, 2, 66, 1, 23, 'd', "1.234,50"},
        {40, 2, 66, 24, 23, 'd', " 148,14"}, {40, 2, 66, 47, 38, 'd', " 0,00"}, {40, 2, 66, 115, 34, 'd', " 1.405,90"},
        {40, 2, 68, 1, 23, 'd', "25,50"}, {40, 2, 68, 47, 38, 'd', " 3,20"}, {40, 2, 68, 115, 34, 'd', " 1.434,60"},
        {40, 2, 72, 1, 54, 'e', "TRANSPORTES RÁPIDO LTDA"}, {40, 2, 72, 55, 5, 'd', " 1"},
        {40, 2, 72, 77, 21, 'd', "ABC1D23"},
        {40, 2, 72, 105, 5, 'c', "P"}, {40, 2, 72, 110, 5, 'c', "R"}, {40, 2, 72, 116, 36, 'c', "11.222.333/0001-81"},
        {40, 2, 74, 1, 54, 'e', "RODOVIA BR-116 TARUMÃ"}, {40, 2, 74, 56, 42, 'c', "CURITIBA"},
        {40, 2, 74, 105, 5, 'c', "P"}, {40, 2, 74, 110, 5, 'c', "R"}, {40, 2, 74, 116, 36, 'c', "1234567890"},
        {40, 2, 76, 1, 11, 'c', "15,00"}, {40, 2, 76, 13, 23, 'c', "Diversas"}, {40, 2, 76, 37, 18, 'c', "Diversas"},
        {40, 2, 76, 77, 39, 'c', "110,50"}, {40, 2, 76, 117, 36, 'c', "100,25"},
        {40, 2, 79, 1, 89, 'e', "FOLHA:02/02 Fant:ALFA"},
        {40, 2, 80, 1, 89, 'e', "Car:12345 RCA:0050 MOT:0000 Ped.:8001"},
        {40, 2, 81, 1, 89, 'e', "Ped.Cli.:PC-778 Contato: MARIA"}, {40, 2, 85, 1, 4, 'e', "1001"},
        {40, 3, 81, 1, 89, 'e', "Dev.NF:000777-1"},
        {40, 4, 72, 1, 54, 'e', "PEDRO MOTORISTA"}, {40, 4, 72, 77, 38, 'e', std::string(38, ' ')},
        {40, 4, 74, 105, 5, 'c', "S"}, {40, 4, 74, 110, 5, 'c', "P"},
        {40, 4, 80, 1, 89, 'e', "Car:0345 RCA:0000 MOT:0060 Ped.:8003"},
        {40, 4, 81, 1, 89, 'e', "Ped.Cli.: Contato: PAULO"},
    };
    std::map<int, QList<QList<QByteArray>>> impressos;
    for (const int layout : {33, 34, 35, 37, 31, 40}) {
        impressos[layout] = imprimeTodas(layout);
        ASSERT_EQ(impressos[layout].size(), 4) << layout;
    }
    for (const Campo &c : campos) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + ", page " + std::to_string(c.pagina) + ", line "
                     + std::to_string(c.linha) + ", column " + std::to_string(c.coluna));
        confere(impressos[c.layout][c.pagina - 1], c);
    }
    const auto &p33 = impressos[33];
    const auto &p34 = impressos[34];
    const auto &p35 = impressos[35];
    const auto &p37 = impressos[37];
    const auto &p31 = impressos[31];
    const auto &p40 = impressos[40];
    // Lines no field reaches hold one blank, without the margin; without a
    // bank slip layouts 33 and 34 write no instalment line.
    EXPECT_EQ(p33[0][1], " ");
    EXPECT_EQ(p33[2][18], " ");
    EXPECT_EQ(p33[3][18], " ");
    EXPECT_EQ(p34[2][21], " ");
    EXPECT_EQ(p35[2][21], " ");
    // The last bank-slip line of 33 holds one instalment; layout 34's two.
    EXPECT_EQ(p33[0][20].size(), 36);
    EXPECT_EQ(p34[0][23].size(), 49);
    // Layout 35 drops the seventh instalment, layout 37, 31 and 40 the fifth.
    EXPECT_EQ(p35[0][22].size(), 127);
    EXPECT_EQ(p35[0][23], " ");
    EXPECT_EQ(p37[0][25].size(), 126);
    EXPECT_EQ(p37[0][26], " ");
    EXPECT_EQ(p31[0][25].size(), 159);
    EXPECT_EQ(p40[0][24].size(), 124);
    // The continuation text of 37 and 40 ends with the word.
    EXPECT_EQ(p37[0][62].size(), 151);
    EXPECT_EQ(p40[0][62].size(), 145);
    // Layout 37 prints the observation last, for every operation type;
    // 35 only for 'DF' and 'AR', first.
    const auto mensagens = [](const QList<QByteArray> &pagina, int de, int ate) {
        QByteArray texto;
        for (int l = de; l <= ate; ++l)
            texto += pagina.value(l - 1).trimmed() + ' ';
        return texto;
    };
    EXPECT_TRUE(mensagens(p37[1], 32, 62).trimmed().endsWith("ENTREGAR NA DOCA 2."));
    EXPECT_FALSE(mensagens(p35[1], 28, 53).contains("ENTREGAR NA DOCA"));
    EXPECT_TRUE(mensagens(p37[2], 34, 62).trimmed().endsWith("AVARIA NO TRANSPORTE."));
    EXPECT_TRUE(mensagens(p37[2], 34, 62).startsWith("DEVOLU"));
    // Without carrier and driver the block is blank; the state boxes too.
    EXPECT_EQ(p35[2][63].trimmed(), "2");
    EXPECT_EQ(p35[2][66].trimmed(), "");
    EXPECT_EQ(p37[2][73].trimmed(), "");
    EXPECT_EQ(p31[2][66].trimmed(), "");
    EXPECT_EQ(p40[2][73].trimmed(), "");
    // Every page ends on its line 89, within the 90 lines of the form.
    for (const auto &pagina : p31)
        EXPECT_EQ(pagina.size(), 89);
    for (const auto &pagina : p40)
        EXPECT_EQ(pagina.size(), 89);
}

// The instalment lines of invoice 1003 (one page) by layout and number:
// on which lines, how many on each, which are dropped; layouts 33 and 34
// take bank slips only and label them "1003 k/n", n counting the dropped
// ones too, each label ending where the grid ends it.
TEST(LayoutsNF33a40, InstalmentLinesByLayoutAndNumber)
{
    const struct Caso {
        int layout;
        int parcelas;
        int linha;            // of the first line
        QList<int> porLinha;  // instalments on each line from the first
    } casos[] = {
        {33, 10, 19, {3, 3, 3}}, {33, 9, 19, {3, 3, 3}}, {33, 4, 19, {3, 1}}, {33, 0, 19, {}},
        {34, 13, 22, {3, 3, 3, 3}}, {34, 12, 22, {3, 3, 3, 3}}, {34, 7, 22, {3, 3, 1}}, {34, 0, 22, {}},
        {35, 7, 22, {3, 3}}, {35, 6, 22, {3, 3}}, {35, 4, 22, {3, 1}}, {35, 0, 22, {}},
        {37, 5, 26, {4}}, {37, 3, 26, {3}}, {37, 0, 26, {}},
        {31, 5, 26, {4}}, {31, 2, 26, {2}}, {40, 5, 25, {4}}, {40, 2, 25, {2}},
    };
    // The last column of the labels of a line, by slot: layout 33's lines
    // alike, layout 34's further lines two columns right of its first.
    const auto fimRotulo = [](int layout, int linha, int slot) {
        if (layout == 33)
            return 14 + 31 * slot;
        return (linha == 0 ? 15 : 17) + 45 * slot;
    };
    NotasTexto n;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " " + std::to_string(c.parcelas));
        n.usaLayout(c.layout);
        const bool boleto = c.layout == 33 || c.layout == 34;
        n.tdb.exec(QStringLiteral("delete from cprpg where cprpgcprcod = 31; insert into cprpg (cprpgcprcod, "
                                  "cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta) select 31, 1, "
                                  "g, %2, date '2026-03-10' + g, g, 'A' from generate_series(1, %1) g")
                       .arg(c.parcelas)
                       .arg(boleto ? 4 : 2));
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1003"));
        const auto p = kv::test::PaginasNF(n.recebido(), c.layout);
        ASSERT_EQ(p.size(), 1);
        QList<int> valores;  // the instalments printed, by their value
        int k = 0;
        for (qsizetype i = 0; i < c.porLinha.size(); ++i) {
            const QByteArray linha = p[0].value(c.linha - 1 + static_cast<int>(i));
            EXPECT_EQ(linha.count("/2026"), c.porLinha[i]) << "line " << i + 1;
            for (qsizetype v = linha.indexOf(",00"); v >= 0; v = linha.indexOf(",00", v + 1))
                valores << linha.mid(v - 2, 2).trimmed().toInt();
            for (int slot = 0; boleto && slot < c.porLinha[i]; ++slot) {
                const QByteArray rotulo = QStringLiteral("1003 %1/%2").arg(++k).arg(c.parcelas).toLatin1();
                const int fim = fimRotulo(c.layout, static_cast<int>(i), slot);
                EXPECT_EQ(kv::test::TextoEm(p[0], c.linha + static_cast<int>(i), fim - rotulo.size() + 1,
                                            rotulo.size()),
                          rotulo);
            }
        }
        QList<int> esperados;
        for (const int porLinha : c.porLinha)
            for (int j = 0; j < porLinha; ++j)
                esperados << static_cast<int>(esperados.size()) + 1;
        EXPECT_EQ(valores, esperados);
        // Nothing of them after the last line; no line at all without one.
        EXPECT_EQ(p[0].value(c.linha - 1 + static_cast<int>(c.porLinha.size())).trimmed(), "");
    }
}

// Layout 37's instalment text longer than its 30 columns loses its first
// characters, the due date and the value staying whole.
TEST(LayoutsNF33a40, Layout37CutsALongInstalmentFromTheFront)
{
    NotasTexto n;
    n.usaLayout(37);
    n.tdb.exec(QStringLiteral(R"(
delete from cprpg where cprpgcprcod = 31;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod) values (12345, 1, 'CRC', 1003, '1', 101);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  values (12345, 1, 1, 3, '2026-03-11', 1234.56, 'A');
)"));
    n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1003"));
    const auto p = kv::test::PaginasNF(n.recebido(), 37);
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].value(25), QByteArray(6, ' ') + "45-1 CH/DH 11/03/2026 1.234,56");
}

// Layout 35 on a form of 28 body lines: 27 items fill the first page, so
// three message lines (the blank one and two of text) break it before the
// first of them; 26 items and two message lines make exactly 28 body lines
// and stay on one page.
TEST(LayoutsNF33a40, Layout35BreaksBeforeItsMessagesWhenItemsFillThePage)
{
    const struct Caso {
        int itens;
        int palavras;  // of the company's message, one to a line
        int folhas;
    } casos[] = {{27, 2, 2}, {26, 1, 1}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.itens) + " items");
        NotasTexto n;
        n.usaLayout(35);
        n.tdb.exec(QStringLiteral(R"(
update el set elqinf = 28;
update conf set confmensnf = (select string_agg('MSG' || lpad(g::text, 2, '0') || repeat('x', 100), ' ')
                                from generate_series(1, %1) g);
)")
                       .arg(c.palavras));
        n.insereNota1004(c.itens);
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1004"));
        const auto p = kv::test::PaginasNF(n.recebido(), 35);
        ASSERT_EQ(p.size(), c.folhas);
        const QByteArray ultimaMensagem = QStringLiteral("MSG%1").arg(c.palavras, 2, 10, QLatin1Char('0')).toLatin1();
        if (c.folhas == 2) {
            // Items on lines 27 to 53, the continuation line on 54, the
            // starred footer with the counter, the bottom line.
            EXPECT_EQ(kv::test::TextoEm(p[0], 27, 15, 7), "ITEM 01");
            EXPECT_EQ(kv::test::TextoEm(p[0], 53, 15, 7), "ITEM 27");
            EXPECT_EQ(p[0].value(53), ' ' + QByteArray(119, '*') + " Continua ******");
            EXPECT_EQ(p[0].value(56), ' ' + QByteArray(134, '*'));
            EXPECT_EQ(kv::test::TextoEm(p[0], 73, 2, 11), "FOLHA 01/02");
            EXPECT_EQ(kv::test::TextoEm(p[0], 83, 130, 6), "001004");
            // The header again, the blank message line and the two of text
            // from line 27, then the totals with the last counter.
            EXPECT_EQ(kv::test::TextoEm(p[1], 2, 131, 6), "001004");
            EXPECT_EQ(p[1].value(26), "  ");
            EXPECT_EQ(kv::test::TextoEm(p[1], 28, 2, 5), "MSG01");
            EXPECT_EQ(kv::test::TextoEm(p[1], 29, 2, 5), ultimaMensagem);
            EXPECT_EQ(kv::test::TextoEm(p[1], 73, 2, 11), "FOLHA 02/02");
            EXPECT_FALSE(p[1].join('\n').contains("ITEM "));
        } else {
            EXPECT_EQ(kv::test::TextoEm(p[0], 52, 15, 7), "ITEM 26");
            EXPECT_EQ(p[0].value(52), "  ");
            EXPECT_EQ(kv::test::TextoEm(p[0], 54, 2, 5), ultimaMensagem);
            EXPECT_EQ(kv::test::TextoEm(p[0], 73, 2, 11), "FOLHA 01/01");
            EXPECT_FALSE(p[0].join('\n').contains("Continua"));
        }
    }
}

// The exit mark of invoice 1003 for an exit and for an entry operation:
// the column (or, in layout 40, the line) it lands on.
TEST(LayoutsNF33a40, TheExitMarkByTheOperationsNature)
{
    const struct Caso {
        int layout;
        const char *natureza;
        int linha;
        int coluna;
        const char *marca;
    } casos[] = {
        {33, "S", 1, 62, "X"}, {33, "E", 1, 75, "X"}, {34, "S", 1, 86, "X"}, {34, "E", 1, 104, "X"},
        {35, "S", 2, 88, "X"}, {35, "E", 2, 101, "X"}, {37, "S", 5, 84, "X"}, {37, "E", 5, 100, "X"},
        {31, "S", 7, 93, "XX"}, {31, "E", 7, 111, "XX"}, {40, "S", 7, 96, "X"}, {40, "E", 9, 96, "X"},
    };
    NotasTexto n;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.layout) + " " + c.natureza);
        n.usaLayout(c.layout);
        n.tdb.exec(
            QStringLiteral("update opnf set opnfnat = '%1' where opnfcod = 214").arg(QString::fromLatin1(c.natureza)));
        kv::DespachaNotaFiscal("1", "nfnum = 1003", "", "", "", QChar::fromLatin1(*c.natureza), n.porta(), "", "", "",
                               false, false);
        const auto p = kv::test::PaginasNF(n.recebido(), c.layout);
        ASSERT_EQ(p.size(), 1);
        const QByteArray marca(c.marca);
        const QByteArray linha = p[0].value(c.linha - 1);
        EXPECT_EQ(linha.mid(c.coluna - 1, marca.size()), marca);
        EXPECT_EQ(linha.count('X'), marca.size()) << "one mark only";
        // Layout 40's number stays on line 7, alone for an entry.
        if (c.layout == 40) {
            EXPECT_EQ(p[0].value(6).trimmed(), *c.natureza == 'S' ? "X" + QByteArray(53 - 6, ' ') + "001003" : "001003");
        }
    }
}

// Every text layout code of the invoice print dispatcher reaches its
// entry once the program's start registered the printing subsystem: none
// answers that its routine is not available in this version. Codes 36 and
// 43 print with the entries of 35 and 15.
TEST(LayoutsNF33a40, EveryTextLayoutCodeReachesItsEntry)
{
    const int codigos[] = {2,  3,  4,  5,  7,  13, 15, 16, 18, 19, 20, 21, 22, 23, 25, 26,
                           27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 43};
    NotasTexto n;
    kv::LimpaRegistrosImpressao();
    kv::test::ImpressaoRegistrada registrada;
    for (const int codigo : codigos) {
        SCOPED_TRACE(codigo);
        const int entrada = codigo == 36 ? 35 : codigo == 43 ? 15 : codigo;
        EXPECT_TRUE(kv::LayoutNota(entrada));
        n.tdb.exec(QStringLiteral("update eol set eollaycod = %1; insert into el (elempparcod, ellaycod, elseq, "
                                  "elserie, elimp, elqinf) values (1, %1, 0, '1', '', 6) on conflict do nothing")
                       .arg(codigo));
        QString erro;
        try {
            n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1003"));
        } catch (const Exception &e) {
            erro = e.Message();
        }
        EXPECT_FALSE(erro.contains(QStringLiteral("não está disponível"))) << erro.toStdString();
    }
}

// A form configured for more body lines than the grid has room for breaks
// its pages where the grid's body ends: no item reaches the footer, and the
// footer of the last page keeps its lines (the body ran past the footer's
// first line and pushed every footer line down, over the form's boxes and
// past the form). Layouts 20 and 27 write their continuation line below
// their footer's first line.
TEST(LayoutsNF33a40, ACapacityLargerThanTheGridBreaksBeforeTheFooter)
{
    const struct Caso {
        int layout;
        int rodape;  // the grid's first footer line
        int totais;  // the grid's line of the first totals line
    } casos[] = {{31, 58, 58}, {40, 66, 66}, {37, 66, 66}, {35, 57, 57}, {20, 56, 60}, {27, 51, 58}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        NotasTexto n;
        n.usaLayout(c.layout);
        n.tdb.exec(QStringLiteral(R"(
update el set elqinf = 60;
update conf set confmensnf = 'MENSAGEM DA EMPRESA';
)"));
        n.insereNota1004(40, QStringLiteral("987.65"));
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1004"));
        const auto p = kv::test::PaginasNF(n.recebido(), c.layout);
        ASSERT_GE(p.size(), 2);
        EXPECT_TRUE(p[0].join('\n').contains("Continua"));
        for (qsizetype f = 0; f < p.size(); ++f)
            for (qsizetype i = c.rodape - 1; i < p[f].size(); ++i)
                EXPECT_FALSE(p[f][i].contains("ITEM ")) << "page " << f + 1 << ", line " << i + 1;
        const auto &ultima = p.last();
        for (qsizetype i = 0; i < c.totais - 1; ++i)
            EXPECT_FALSE(ultima.value(i).trimmed().endsWith("987,65")) << "line " << i + 1;
        EXPECT_TRUE(ultima.value(c.totais - 1).trimmed().endsWith("987,65"));
        EXPECT_TRUE(ultima.join('\n').contains("MENSAGEM DA EMPRESA"));
    }
}

// The message lines count on the page as the items do: the items end one
// line before the page's last body line and five message lines follow;
// none reaches the footer, every page names the pages printed. They were
// written uncounted after the items, over the footer and past the form.
TEST(LayoutsNF33a40, MessageLinesBreakBeforeTheFooter)
{
    const struct Caso {
        int layout;
        int rodape;  // the grid's first footer line
    } casos[] = {{31, 58}, {40, 66}, {37, 66}, {35, 57}, {20, 56}, {27, 51}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        // The items of a full first page.
        int porFolha = 0;
        {
            NotasTexto n;
            n.usaLayout(c.layout);
            n.tdb.exec(QStringLiteral("update el set elqinf = 60;"));
            n.insereNota1004(40);
            n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1004"));
            const auto p = kv::test::PaginasNF(n.recebido(), c.layout);
            ASSERT_GE(p.size(), 2);
            porFolha = static_cast<int>(p[0].join('\n').count("ITEM "));
        }
        NotasTexto n;
        n.usaLayout(c.layout);
        n.tdb.exec(QStringLiteral(R"(
update el set elqinf = 60;
update conf set confmensnf = (select string_agg('MSG' || lpad(g::text, 2, '0') || repeat('x', 95), ' ')
                                from generate_series(1, 5) g);
)"));
        n.insereNota1004(porFolha - 1);
        n.imprime(n.porta(), {}, QStringLiteral("nfnum = 1004"));
        const auto p = kv::test::PaginasNF(n.recebido(), c.layout);
        ASSERT_EQ(p.size(), 2);
        int mensagens = 0;
        for (qsizetype f = 0; f < p.size(); ++f) {
            SCOPED_TRACE("page " + std::to_string(f + 1));
            for (qsizetype i = 0; i < p[f].size(); ++i) {
                const bool corpo = p[f][i].contains("MSG") || p[f][i].contains("ITEM ");
                EXPECT_FALSE(corpo && i + 1 >= c.rodape) << "line " << i + 1;
                mensagens += p[f][i].contains("MSG") ? 1 : 0;
            }
            const auto m = QRegularExpression(QStringLiteral("FOLHA:? ?(\\d\\d/\\d\\d)"))
                               .match(QString::fromLatin1(p[f].join('\n')));
            EXPECT_EQ(m.captured(1), QStringLiteral("%1/02").arg(f + 1, 2, 10, QLatin1Char('0')));
        }
        EXPECT_EQ(mensagens, 5);
    }
}

} // namespace
