/*
 * Tests the reading of fiscal books into confrontation lists: the helpers that turn book text into
 * amounts, rates, integers and documents, and LeitorLivro reading PRN entry books, PRN exit books
 * and RTF text exports into ListaNos nodes. Each fixture test inserts partners, operations, CFOPs
 * and invoices of company 1, then writes a book of column-placed lines to a temporary folder with
 * GravaLivro. It reads that book and checks the nodes, the period found and any message shown.
 * LinhaColunas places each text at its 1-based column, and the helpers here right-justify numbers
 * to the field widths the book uses.
 */
#include "fiscal/confrontation/LivroFiscal.h"

#include "ApoioLivro.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::Decimal;
using kv::fiscal::ChaveConfronto;
using kv::fiscal::LeitorLivro;
using kv::fiscal::ListaNos;
using kv::fiscal::NoConfronto;
using kv::test::LinhaColunas;

namespace {

// Pads on the left with blanks to `largura`, so Direita("123", 6) gives "   123". rightJustified
// does not truncate by default, so a longer text stays whole.
QByteArray Direita(const QByteArray &texto, int largura)
{
    return texto.rightJustified(largura, ' ');
}

// The page header. "11/26" at column 56 is what gives the period from 2026-11-01 to 2026-11-30
// checked below.
const QByteArray kFolhaNovembro = LinhaColunas({{1, "FOLHA"}, {56, "11/26"}});
// The end of the entries. The test of one key adding up shows that a record after this line is not
// read.
const QByteArray kFimEntradas = LinhaColunas({{25, "TOTAL DO PERIODO"}});

// An entry record line; `tipo` at column 93 when given, the line at least
// `largura` long.
QByteArray Entrada(const QByteArray &numero, const QByteArray &documento, const QByteArray &valor,
                   const QByteArray &cfop, int largura, const QByteArray &tipo = {})
{
    // The record's fixed columns: number right-justified in 6 at 24, document at 40, value
    // right-justified in 10 at 63, and CFOP at 78.
    QList<std::pair<int, QByteArray>> campos{{1, "10"},
                                             {20, "1"},
                                             {24, Direita(numero, 6)},
                                             {40, documento},
                                             {63, Direita(valor, 10)},
                                             {78, cfop}};
    // Without a type nothing is placed at 93, so the 80-character lines carry only the fields up
    // to the CFOP.
    if (!tipo.isEmpty())
        campos.append({93, tipo});
    return LinhaColunas(campos, largura);
}

// The ICMS values of a type 1 detail at offset o.
QList<std::pair<int, QByteArray>> ValoresIcms(int o, const QByteArray &base, const QByteArray &aliq,
                                              const QByteArray &icms)
{
    // With o = 0 the three values form a line of their own, the shape the "next line" case uses.
    // Base, rate and ICMS sit at columns 97, 112 and 118 plus the offset.
    return {{o + 97, Direita(base, 15)}, {o + 112, Direita(aliq, 6)}, {o + 118, Direita(icms, 14)}};
}

// Partners 7, 8 and 9 hold the bare digits that the book's punctuated documents reduce to.
// Invoices 100 and 101 are entries (operation 1) numbered 123 and 124. Invoices 200 and 201 are
// exits of partner 9 numbered 500 and 120.
struct LeituraLivro : ::testing::Test, kv::test::BancoDeTela {
    LeituraLivro()
    {
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf) values (7, 'A', '00123456000191'), "
                 "(8, 'B', '01234567890'), (9, 'C', '55666777000100')");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp) values "
                 "(1, 1, 'COMPRA', 'CO', 'E', 'NF'), (2, 1, 'VENDA', 'VE', 'S', 'NF')");
        tdb.exec("insert into cfop (cfopcod, cfopdes) values (5102, 'VENDA'), (6102, 'VENDA FORA')");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfdlan) values "
                 "(100, 1, 7, 123, '1', 1, '2026-11-10'), (101, 1, 8, 124, '1', 1, '2026-11-11'), "
                 "(200, 1, 9, 500, '1', 2, '2026-11-12'), (201, 1, 9, 120, '1', 2, '2026-11-12')");
        // The session's company for the reading. The destructor puts it back to 0 so it does not
        // carry into other tests.
        CodigoEmpresa = 1;
    }
    ~LeituraLivro() override { CodigoEmpresa = 0; }

    QTemporaryDir pasta;
};

TEST(ConversoesLivro, AmountsRatesIntegersAndDocuments)
{
    // A dot groups thousands and a comma marks decimals; surrounding blanks are ignored.
    EXPECT_EQ(kv::fiscal::ValorLivro(" 1.234,56 "), Decimal::fromString(u"1234.56"));
    // Unreadable text gives a zero Decimal rather than an exception.
    EXPECT_EQ(kv::fiscal::ValorLivro("abc"), Decimal());
    EXPECT_EQ(kv::fiscal::AliquotaLivro("17.00"), Decimal(17));
    EXPECT_EQ(kv::fiscal::AliquotaLivro("12,5"), Decimal::fromString(u"12.5"));
    EXPECT_EQ(kv::fiscal::InteiroLivro("   123"), 123);
    EXPECT_EQ(kv::fiscal::InteiroLivro("123 "), 0);  // a trailing blank is not a number
    // Dots, slashes and dashes are dropped, leaving the 14 digits of the partner's register.
    EXPECT_EQ(kv::fiscal::DocumentoLivro("00123456/0001-91"), "00123456000191");
    EXPECT_EQ(kv::fiscal::DocumentoLivro("012.345.678-90"), "01234567890");
    // Text with no digits at all raises instead of giving an empty document.
    EXPECT_THROW(kv::fiscal::DocumentoLivro("--"), kv::EConvertError);
}

// Where the ICMS values are read from depends on the record line's length; each case is checked in
// turn.
TEST_F(LeituraLivro, EntryDetailValuesComeFromTheSameOrTheNextLineByLength)
{
    const struct {
        const char *nome;
        QList<QByteArray> registro;
        const char *base, *aliq, *icms;
    } casos[] = {
        // 94 characters: the values stand on the next line.
        {"next line",
         {Entrada("123", "00123456/0001-91", "1.100,00", "1102", 94, "1"),
          LinhaColunas(ValoresIcms(0, "1.000,00", "18.00", "180,00"))},
         "1000", "18", "180"},
        // 100 characters: looked for from column 191 of the same line, none.
        {"not found", {Entrada("123", "00123456/0001-91", "1.100,00", "1102", 100, "1")}, "0", "0", "0"},
        // 220 characters: on the same line from column 191.
        {"same line",
         {LinhaColunas({{1, "10"}, {20, "1"}, {24, "   123"}, {40, "00123456/0001-91"}, {63, "  1.100,00"},
                        {78, "1102"}, {93, "1"}, {191, Direita("2.000,00", 15)}, {207, "12.00"}, {214, "240,00"}},
                       220)},
         "2000", "12", "240"},
    };
    // Each case's record is followed by an 80-character record of number 124 with a CPF, then
    // separators and the end marker, so every case yields two nodes.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        QList<QByteArray> linhas{kFolhaNovembro};
        linhas += c.registro;
        linhas << "----------" << Entrada("124", "012.345.678-90", "200,00", "1102", 80) << "----------"
               << kFimEntradas;
        ListaNos lista(ChaveConfronto::Entradas);
        LeitorLivro leitor(lista, 1);
        // A new list and reader per case, so no node or period carries over from the case before.
        leitor.LeArquivoEntradas(kv::test::GravaLivro(pasta, "entradas.prn", linhas));
        const auto nos = lista.Nos();
        ASSERT_EQ(nos.size(), 2u);
        const NoConfronto &a = *nos[1];  // the first record read is at the tail
        EXPECT_EQ(a.numero, 123);
        // The document is stored as digits, and the partner (7) is the one registered under those
        // digits.
        EXPECT_EQ(a.cnpj, "00123456000191");
        EXPECT_EQ(a.parceiro, 7);
        EXPECT_EQ(a.valor, Decimal::fromString(u"1100"));
        EXPECT_EQ(a.base, Decimal::fromString(QString::fromLatin1(c.base)));
        EXPECT_EQ(a.aliquota, Decimal::fromString(QString::fromLatin1(c.aliq)));
        EXPECT_EQ(a.icms, Decimal::fromString(QString::fromLatin1(c.icms)));
        EXPECT_EQ(nos[0]->cnpj, "01234567890");
        EXPECT_EQ(nos[0]->parceiro, 8);
        // The period is the whole month named by the first FOLHA line.
        EXPECT_EQ(leitor.Periodo.inicio, QDate(2026, 11, 1));
        EXPECT_EQ(leitor.Periodo.fim, QDate(2026, 11, 30));
    }
}

// Records of number 123 with the same document and CFOP 1102 merge into one node, adding 100 + 50
// = 150. The 7,00 record with CFOP 2102 becomes a node of its own. The second page's "12/26" does
// not change the month, and the "OBSERVACAO" line between records is passed over.
TEST_F(LeituraLivro, EntryRecordsOfOneKeyAddUpAndTheFirstPageGivesTheMonth)
{
    const QList<QByteArray> linhas{
        kFolhaNovembro,
        Entrada("123", "00123456/0001-91", "100,00", "1102", 80), "----------",
        LinhaColunas({{1, "FOLHA"}, {56, "12/26"}}),
        Entrada("123", "00123456/0001-91", "50,00", "1102", 80), "OBSERVACAO",
        Entrada("123", "00123456/0001-91", "7,00", "2102", 80), "----------",
        kFimEntradas,
        Entrada("125", "00123456/0001-91", "1,00", "1102", 80),  // after the end marker
    };
    ListaNos lista(ChaveConfronto::Entradas);
    LeitorLivro leitor(lista, 1);
    leitor.LeArquivoEntradas(kv::test::GravaLivro(pasta, "entradas.prn", linhas));
    EXPECT_EQ(leitor.Periodo.inicio, QDate(2026, 11, 1));
    const auto nos = lista.Nos();
    // Two nodes, not three: record 125 after the end marker is not read.
    ASSERT_EQ(nos.size(), 2u);
    EXPECT_EQ(nos[0]->cfop, 2102);
    EXPECT_EQ(nos[1]->cfop, 1102);
    EXPECT_EQ(nos[1]->valor, Decimal(150));
}

TEST_F(LeituraLivro, ExitLinesAreReadAsFarAsTheyReach)
{
    // left(largura) cuts the line, dropping every field that reaches past that length.
    auto saida = [](int largura) {
        return LinhaColunas({{1, "NF   "}, {6, "1"}, {10, "   500"}, {57, Direita("1.000,00", 16)}, {83, "5102"},
                             {93, Direita("800,00", 16)}, {109, Direita("18,00", 7)}, {116, Direita("144,00", 15)},
                             {131, Direita("50,00", 15)}, {146, Direita("100,00", 16)}},
                            largura)
            .left(largura);
    };
    const struct {
        int largura;
        const char *base, *isento, *outros;
    } casos[] = {
        {161, "800", "50", "100"},  // every field
        {150, "800", "50", "200"},  // the other value derived: value minus base
        {100, "0", "0", "0"},       // value and CFOP only
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.largura);
        ListaNos lista(ChaveConfronto::SaidasPRN);
        LeitorLivro leitor(lista, 1);
        // The exit book's FOLHA date stands at column 60, not at 56 as in the entries book.
        leitor.LeArquivoSaidas(kv::test::GravaLivro(pasta, "saidas.prn",
                                                    {LinhaColunas({{1, "FOLHA"}, {60, "11/26"}}), saida(c.largura),
                                                     LinhaColunas({{25, "TOTAL DO PERIODO"}})}));
        ASSERT_EQ(lista.Tamanho(), 1);
        const NoConfronto &n = *lista.Nos()[0];
        EXPECT_EQ(n.numero, 500);
        // The partner and document come from invoice 200, exit number 500 series 1, of partner 9.
        EXPECT_EQ(n.parceiro, 9);
        EXPECT_EQ(n.cnpj, "55666777000100");
        EXPECT_EQ(n.cfop, 5102);
        EXPECT_EQ(n.valor, Decimal(1000));
        EXPECT_EQ(n.base, Decimal::fromString(QString::fromLatin1(c.base)));
        EXPECT_EQ(n.isento, Decimal::fromString(QString::fromLatin1(c.isento)));
        EXPECT_EQ(n.outros, Decimal::fromString(QString::fromLatin1(c.outros)));
    }
}

// A book is its company's: the partner of a line is that of the company's
// own invoice of the number and series, not another company's of the same
// number in the period, even where a reading without the company meets that
// one first.
TEST_F(LeituraLivro, TheLinesPartnerIsThatOfTheCompanysOwnInvoice)
{
    // Invoice 300 belongs to company 2 with the same number and series as invoice 200 but partner
    // 8. The update touches only company 1's invoices.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfdlan) values "
             "(300, 2, 8, 500, '1', 2, '2026-11-12');"
             "update nf set nfobs = 'EMPRESA 1' where nfempparcod = 1");
    // Checks the precondition the test needs: a query by number alone meets company 2's invoice
    // first.
    ASSERT_EQ(tdb.scalar("select nfempparcod from nf where nfnum = 500 limit 1"), "2");
    ListaNos lista(ChaveConfronto::SaidasPRN);
    LeitorLivro leitor(lista, 1);
    leitor.LeArquivoSaidas(kv::test::GravaLivro(
        pasta, "saidas.prn",
        {LinhaColunas({{1, "FOLHA"}, {60, "11/26"}}),
         LinhaColunas({{1, "NF   "}, {6, "1"}, {10, "   500"}, {57, Direita("1.000,00", 16)}, {83, "5102"}}, 100),
         LinhaColunas({{25, "TOTAL DO PERIODO"}})}));
    ASSERT_EQ(lista.Tamanho(), 1);
    // Still partner 9, so the lookup is bounded to company 1.
    EXPECT_EQ(lista.Nos()[0]->parceiro, 9);
    EXPECT_EQ(lista.Nos()[0]->cnpj, "55666777000100");
}

TEST_F(LeituraLivro, RtfRecordsByShapeWithRangesAndCancellations)
{
    QList<QByteArray> linhas;
    for (int i = 1; i < 36; ++i)
        linhas << "cabecalho";
    linhas << "11/2026";
    // Shape A: nine cells and the page marker; a range of three numbers.
    linhas << "NF" << "1" << "000120-000122" << "05" << "SP" << "1.000,00" << "5102" << "1.000,00" << "18,00"
           << "180,00" << "0001";
    // Shape C: a cancelled invoice, no series.
    linhas << "NF" << "000130-000130" << "06" << "RJ" << "6102" << "***CANCELADA***" << "0001";
    // A record of no known shape is skipped after a warning.
    linhas << "NF" << "XYZ" << "0001";
    // A range without its second number adds nothing.
    linhas << "NF" << "1" << "000140" << "07" << "SP" << "10,00" << "5102" << "10,00" << "18,00" << "1,80"
           << "----------";
    linhas << "TOTAL GERAL";
    ListaNos lista(ChaveConfronto::SaidasRTFItens);
    LeitorLivro leitor(lista, 1);
    QStringList progresso;
    // Records each message as "panel:text", so both the opening message and the per-number
    // progress in panel 2 can be checked.
    leitor.Progresso = [&](int painel, const QString &t) { progresso << QString::number(painel) + ":" + t; };
    kv::ModalScript script;
    // Answers the one warning dialog the unknown record raises.
    script.press("&OK");
    leitor.LeArquivoSaidasRTF(kv::test::GravaLivro(pasta, "saidas.txt", linhas));
    ASSERT_EQ(script.shown().size(), 1u);
    // Only the text after the message's first line is compared.
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Caso não tratado!");
    EXPECT_EQ(leitor.Periodo.inicio, QDate(2026, 11, 1));
    EXPECT_EQ(progresso.first(), "1:Lendo Arquivo...");
    EXPECT_TRUE(progresso.contains("2:121"));

    const auto nos = lista.Nos();
    // Four nodes: the cancelled 130, then 122, 121 and 120 from the range. The record without a
    // second number and the unknown one add none.
    ASSERT_EQ(nos.size(), 4u);
    EXPECT_EQ(nos[0]->numero, 130);
    // A cancelled invoice gets status "EX" and no series.
    EXPECT_EQ(nos[0]->status, "EX");
    EXPECT_EQ(nos[0]->serie, "");
    EXPECT_EQ(nos[0]->uf, "RJ");
    EXPECT_EQ(nos[0]->cfop, 6102);
    for (int i = 1; i <= 3; ++i) {
        const NoConfronto &n = *nos[size_t(i)];
        // Index 1 holds 122, index 2 holds 121 and index 3 holds 120, each carrying the whole
        // record's values.
        EXPECT_EQ(n.numero, 123 - i);
        EXPECT_EQ(n.dia, 5);
        EXPECT_EQ(n.uf, "SP");
        EXPECT_EQ(n.status, "");
        EXPECT_EQ(n.valor, Decimal(1000));
        EXPECT_EQ(n.aliquota, Decimal(18));
        EXPECT_EQ(n.icms, Decimal(180));
        EXPECT_EQ(n.outros, Decimal());  // base equal to the value
    }
    // The range's partner is the first number's invoice.
    EXPECT_EQ(nos[3]->parceiro, 9);
}

// A range misread as wider than any month's numbers stops the reading with
// the record's line, instead of one node per number with the record's values.
TEST_F(LeituraLivro, AnRtfRangeWiderThanAMonthsNumbersIsRefusedNamingItsLine)
{
    QList<QByteArray> linhas;
    for (int i = 1; i < 36; ++i)
        linhas << "cabecalho";
    linhas << "11/2026";
    linhas << "NF" << "1" << "000120-000120" << "05" << "SP" << "1.000,00" << "5102" << "1.000,00" << "18,00"
           << "180,00" << "0001";
    // Line 48: numbers 1 to 10001.
    linhas << "NF" << "1" << "000001-010001" << "06" << "SP" << "10,00" << "5102" << "10,00" << "18,00" << "1,80"
           << "0001";
    linhas << "TOTAL GERAL";
    ListaNos lista(ChaveConfronto::SaidasRTFItens);
    LeitorLivro leitor(lista, 1);
    try {
        leitor.LeArquivoSaidasRTF(kv::test::GravaLivro(pasta, "saidas.txt", linhas));
        ADD_FAILURE() << "a range of 10001 numbers must be refused";
    } catch (const kv::BaseException &e) {
        // 10001 numbers is one past the 10000 allowed, so the refusal names the record's line and
        // its range.
        EXPECT_EQ(e.message(), "O registro da linha 48 do livro cobre as notas 1 a 10001, mais de 10000 números: "
                               "confira o arquivo. Nada foi confrontado.");
    }
    // The node of the record read before the refusal stays in the list.
    EXPECT_EQ(lista.Tamanho(), 1);
}

TEST_F(LeituraLivro, BooksWithoutTheirMonth)
{
    // RTF: no period line where it belongs.
    QList<QByteArray> linhas;
    // Forty lines with no period line anywhere in them.
    for (int i = 1; i <= 40; ++i)
        linhas << "sem periodo";
    ListaNos lista(ChaveConfronto::SaidasRTFCabecalho);
    LeitorLivro leitor(lista, 1);
    kv::ModalScript script;
    script.press("&OK");
    leitor.LeArquivoSaidasRTF(kv::test::GravaLivro(pasta, "saidas.txt", linhas));
    EXPECT_EQ(script.shown().at(0).text.section('\n', 1), "Periodo Não Encontrado.");
    EXPECT_FALSE(leitor.Periodo.Valido());
    // Without a period nothing is added to the list.
    EXPECT_EQ(lista.Tamanho(), 0);

    // PRN: records without a "FOLHA" line are not matched against anything.
    LeitorLivro prn(lista, 1);
    prn.LeArquivoEntradas(kv::test::GravaLivro(pasta, "entradas.prn",
                                               {Entrada("123", "00123456/0001-91", "1,00", "1102", 80), "----------"}));
    EXPECT_FALSE(prn.Periodo.Valido());
    EXPECT_EQ(lista.Tamanho(), 0);

    // An unreadable file is refused with its name.
    try {
        // The missing file's name must appear in the exception's message.
        prn.LeArquivoEntradas(pasta.filePath("naoexiste.prn"));
        ADD_FAILURE() << "a missing book must be refused";
    } catch (const kv::BaseException &e) {
        EXPECT_TRUE(e.message().contains("naoexiste.prn")) << e.message().toStdString();
    }
}

} // namespace
