/*
 * Tests GeradorROI against a seeded database. RoiBanco loads one company's partners, operations,
 * invoices, items, products and a price table, and each test runs Executa with a fixed Agora, so
 * the file name is predictable. The tests compare a whole file with the stored golden one and pick
 * fields out by position with Campo and lines by type with DoTipo. They vary the number, series
 * and purpose filters, check item numbering, and force both early refusals and failures during the
 * run. Every failed run must leave no file, not even a hidden temporary one, in the folder.
 */
#include "fiscal/files/roi/GeradorROI.h"

#include "fiscal/files/tests/ApoioArquivosFixos.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::fiscal::GeradorROI;
using kv::fiscal::OpcoesROI;
using kv::fiscal::ResultadoROI;

using kv::test::Campo;
using kv::test::DoTipo;
using kv::test::Linhas;

namespace {

// March 2024 of company 1: sales to a non-contributor customer, to a
// customer without the flag and to a partner that is no customer, a
// cancelled sale, a sale of another series, an adjustment (never listed),
// two returns (one of a sale without items), an ST sale, and one product of
// price table 1.
struct RoiBanco : kv::test::BancoConectado, ::testing::Test {
    RoiBanco()
    {
        // Points vuzov at the fixture's connection and sets CodigoEmpresa to 1 for the run; the
        // destructor clears both so no later test inherits them.
        vuzov = &db;
        CodigoEmpresa = 1;
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (9101, 'SAO PAULO', 'SP'), "
                 "(9102, 'RIO DE JANEIRO', 'RJ')");
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod, parfax, parrua, parbai, parcep) "
                 "values (1, 'KELVORA DISTRIBUIDORA', '12345678000195', '110042490114', 9101, '(11) 3333-4444', "
                 "'RUA DAS FLORES', 'CENTRO', '01001-000'), "
                 "(20, 'MERCADO A', '11111111000111', '111.111.111.111', 9101, null, null, null, null), "
                 "(21, 'MERCADO B', '22222222000122', '222.222.222.222', 9101, null, null, null, null), "
                 "(22, 'OUTRO PARCEIRO', '33333333000133', 'ISENTO', 9102, null, null, null, null)");
        tdb.exec("insert into emp (empparcod, empcontdes) values (1, 'ANA PAULA')");
        // Customer 20 has the non-contributor flag and a delivery municipality in the other state,
        // 21 has no flag, and partner 22 has no customer row; the golden fields mark them F, C and
        // C.
        tdb.exec("insert into cli (cliparcod, climuncodent, clicontricms) values (20, 9102, 'N'), (21, 9101, null)");
        // Operation 11 is the return and 12 the adjustment; invoice number 8, the only one under
        // 12, never appears in records 50 or 54.
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(10, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), (11, 1, 'DEVOLUCAO', 'DC', 'E', 'NF', 'C'), "
                 "(12, 1, 'AJUSTE', 'AJ', 'S', 'NF', 'GC')");
        // Invoice 204 has status EX and is the one the cancellation purpose keeps, 207 falls after
        // the period, 210 returns sale 4 and 211 returns number 99, which has no items, so its
        // record 52 carries zeros for the returned sale's CFOP and rate.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfvicmssub, "
                 "nfdevnum, nfdevserie, nfdevpar) values "
                 "(201, 1, 20, 3, '1', 10, 'NO', '2024-03-05', 18, null, null, null), "
                 "(202, 1, 21, 4, '1', 10, 'NO', '2024-03-06', 0, null, null, null), "
                 "(203, 1, 22, 6, '1', 10, 'NO', '2024-03-07', 0, null, null, null), "
                 "(204, 1, 20, 7, '1', 10, 'EX', '2024-03-08', 0, null, null, null), "
                 "(205, 1, 21, 1, '2', 10, 'NO', '2024-03-09', 0, null, null, null), "
                 "(206, 1, 21, 8, '1', 12, 'NO', '2024-03-09', 0, null, null, null), "
                 "(207, 1, 21, 9, '1', 10, 'NO', '2024-04-01', 0, null, null, null), "
                 "(210, 1, 21, 50, '1', 11, 'NO', '2024-03-20', 0, 4, '1', 21), "
                 "(211, 1, 21, 51, '1', 11, 'NO', '2024-03-21', 0, 99, '1', 21)");
        // Sale 201 has three items: a 5102 item at 18% with 5 of accessory expenses and 2 of
        // discount, an ST item (5405, CST 060) with 18 retained on a base of 100, and a 5102 item
        // with 1 of IPI. The worked totals in the golden fields come from these values.
        tdb.exec("insert into nfi (nfinfcod, nfipprocod, nfiuvecod, nfigtcfopcod, nfigtcst, nfiitem, nfiqtde, nfivt, "
                 "nfivbcicms, nfivisento, nfivdesprat, nfivdespnrat, nfivdesc, nfivret, nfivbcicmsret, nfivoutros, "
                 "nfialiqicms, nfivipi) values "
                 "(201, 601, 1, 5102, '000', '01', 2, 100, 100, 0, 5, 0, 2, 0, 0, 0, 18, 0), "
                 "(201, 602, 1, 5405, '060', '02', 1, 50, 0, 0, 0, 0, 0, 18, 100, 50, 0, 0), "
                 "(201, 603, 1, 5102, '000', '01', 1, 10, 10, 0, 0, 0, 0, 0, 0, 0, 18, 1), "
                 "(202, 601, 1, 5102, '000', '01', 1, 40, 40, 0, 0, 0, 0, 0, 0, 0, 12, 0), "
                 "(203, 601, 1, 5102, '000', '01', 1, 30, 30, 0, 0, 0, 0, 0, 0, 0, 18, 0), "
                 "(204, 601, 1, 5102, '000', '01', 1, 20, 20, 0, 0, 0, 0, 0, 0, 0, 18, 0), "
                 "(205, 601, 1, 5102, '000', '01', 1, 10, 10, 0, 0, 0, 0, 0, 0, 0, 18, 0), "
                 "(206, 601, 1, 5102, '000', '01', 1, 10, 10, 0, 0, 0, 0, 0, 0, 0, 18, 0), "
                 "(207, 601, 1, 5102, '000', '01', 1, 10, 10, 0, 0, 0, 0, 0, 0, 0, 18, 0), "
                 "(210, 601, 1, 1202, '000', '01', 1, 40, 40, 0, 0, 0, 0, 0, 0, 0, 12, 0), "
                 "(211, 601, 1, 1202, '000', '01', 1, 15, 15, 0, 0, 0, 0, 0, 0, 0, 18, 0)");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (61, 'MARCA')");
        tdb.exec("insert into seg (segcod, segdes) values (61, 'ARROZ')");
        tdb.exec("insert into gt (gtcod, gtcst, gtaliqicms, gtpercrbcicms, gtaliqicmsret) values (61, '060', 18, 0, 18)");
        // Product 603, used by an item of sale 201, has no product row and no register row; only
        // 601 has a price-table row, and the record 75 count is one.
        tdb.exec("insert into pro (procod, prodes, promarcascod, prosegcod) values (601, 'ARROZ', 61, 61), "
                 "(602, 'SEM PRECO', 61, 61)");
        tdb.exec("insert into est (estprocod, estempparcod, estitem, estgtcode) values (601, 1, '07', 61), "
                 "(602, 1, '08', 61)");
        tdb.exec("insert into uve (uvecod, uveprocod, uveun, uvedes, uvetipo, uvemult) values "
                 "(60010, 601, 'FD', 'FARDO 6X5KG', 'P', 6), (60020, 602, 'UN', 'UNIDADE', 'P', 1)");
        tdb.exec("insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp, tp_preco_venda) "
                 "values (1, 601, 'S', 10.125)");
    }
    ~RoiBanco() override
    {
        CodigoEmpresa = 0;
        vuzov = nullptr;
    }
    OpcoesROI Opcoes() const
    {
        OpcoesROI o;
        o.empresa = 1;
        o.dtInicio = QDate(2024, 3, 1);
        // The whole month, purpose 0 and the temporary folder; each test changes only what it
        // checks.
        o.dtFim = QDate(2024, 3, 31);
        o.finalidade = 0;
        o.pasta = pasta.path();
        return o;
    }
    // A fixed moment, because the file name ends in it; tests that write several files into one
    // folder add seconds to it so each run gets its own name.
    static QDateTime Agora() { return QDateTime(QDate(2024, 4, 2), QTime(9, 8, 7)); }
    QTemporaryDir pasta;
};

TEST_F(RoiBanco, PeriodFileIsTheGoldenOneAndEveryFieldSitsWhereTheLayoutSays)
{
    OpcoesROI o = Opcoes();
    o.tipo75 = true;
    // Record 75 is switched on so the golden file covers every record type.
    const ResultadoROI r = GeradorROI(o).Executa(Agora());
    ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
    // The name is ROI, the company's CNPJ digits, then Agora as ddMMyyyy and hhmmss.
    EXPECT_EQ(r.arquivo, QDir(pasta.path()).filePath("ROI1234567800019502042024090807.txt"));
    QFile arquivo(r.arquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    QFile golden(kv::test::sourceDir() + "/fiscal/files/roi/tests/golden/ROI-2024-03.txt");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Byte-for-byte equality with the stored file; the spot checks below then say which field
    // moved if it ever differs.
    EXPECT_EQ(arquivo.readAll(), golden.readAll());

    const QList<QByteArray> linhas = Linhas(r.arquivo);
    // Every record, of every type, is exactly 126 characters.
    for (const QByteArray &l : linhas)
        EXPECT_EQ(l.size(), 126) << l.constData();
    const struct {
        const char *tipo;
        int indice, de, ate;
        const char *esperado;
    } campos[] = {
        {"10", 0, 3, 30, "12345678000195110042490114  "},
        {"10", 0, 98, 126, "11333344442024030120240331001"},
        {"11", 0, 37, 41, "00000"},
        {"11", 0, 79, 86, "01001000"},
        {"11", 0, 115, 126, "000000000000"},
        // Sale 1 of series 2 comes first (by number); then sale 3, whose ST
        // item's key came after the first 5102/18, so its line comes first.
        {"50", 0, 31, 56, "20240309SP012  0000015102C"},
        {"50", 1, 3, 30, "11111111000111111111111111  "},
        {"50", 1, 31, 51, "20240305RJ011  000003"},   // the customer's delivery UF
        {"50", 1, 52, 56, "5405F"},
        {"50", 1, 57, 69, "0000000006800"},     // 50 + 18
        {"50", 1, 109, 126, "00000000050000000 "},
        {"50", 2, 52, 56, "5102F"},
        {"50", 2, 57, 95, "000000001130000000000110000000000001980"},  // 100+5-2 + 10; 18% of 110
        {"50", 3, 46, 56, "0000045102C"},           // no flag: a contributor
        {"50", 3, 122, 125, "1200"},
        {"50", 4, 17, 30, "              "},      // "ISENTO" has no digits
        {"50", 4, 39, 40, "RJ"},
        {"50", 4, 56, 56, "C"},                   // no customer: a contributor
        {"52", 0, 41, 59, "011  0000501202" "1200"},
        {"52", 0, 60, 98, "000000000400000000000040000000000000480"},
        {"52", 0, 99, 126, "011  00000451021200         "},  // sale 4 at 12
        {"52", 1, 99, 117, "011  0000990000" "0000"},  // the returned sale has no items
        {"53", 0, 46, 56, "0000035405F"},
        {"53", 0, 57, 126, "00000000100000000000001800" "0000000000000" "                               "},
        {"54", 0, 3, 37, "11111111000111011  0000035102000001"},
        {"54", 0, 38, 51, "01601         "},
        {"54", 0, 52, 86, "00000002000000000010500000000000000"},   // 100 + 5; no discount
        {"54", 1, 28, 37, "5405060002"},
        {"54", 2, 35, 37, "003"},
        {"54", 2, 111, 126, "0000000001001800"},
        {"75", 0, 3, 30, "2024040220240402601         "},
        {"75", 0, 31, 38, "        "},
        {"75", 0, 39, 91, QByteArray("ARROZ MARCA FARDO 6X5KG").leftJustified(53, ' ').constData()},
        {"75", 0, 92, 126, "FD    07060000018000000000000006075"},  // 10.125 x 6 = 60.75
        {"90", 0, 3, 30, "12345678000195110042490114  "},
    };
    for (const auto &c : campos) {
        SCOPED_TRACE(std::string(c.tipo) + " #" + std::to_string(c.indice) + " " + std::to_string(c.de));
        const QList<QByteArray> doTipo = DoTipo(linhas, c.tipo);
        ASSERT_LT(c.indice, doTipo.size());
        // Campo positions are 1-based and inclusive: 3 to 30 is 28 characters, the 14-digit CNPJ
        // plus the 12-character registration and two spaces.
        EXPECT_EQ(Campo(doTipo[c.indice], c.de, c.ate), QByteArray(c.esperado));
    }
}

TEST_F(RoiBanco, Record90CountsTheLinesAndRecord75IsZeroWhenNotTicked)
{
    for (bool tipo75 : {true, false}) {
        SCOPED_TRACE(tipo75 ? "with 75" : "without 75");
        OpcoesROI o = Opcoes();
        o.tipo75 = tipo75;
        // The run without record 75 is one second later, so its file does not share the first
        // run's name.
        const ResultadoROI r = GeradorROI(o).Executa(Agora().addSecs(tipo75 ? 0 : 1));
        ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
        const QList<QByteArray> linhas = Linhas(r.arquivo);
        const QByteArray r90 = linhas.last();
        // Records 10 and 11 always count one. Each other type is its code followed by its line
        // count in eight digits, which gives 70 characters from position 31 to 100.
        const QByteArray contagens = QByteArray("1000000001") + "1100000001"
            + "50" + QByteArray::number(DoTipo(linhas, "50").size()).rightJustified(8, '0')
            + "52" + QByteArray::number(DoTipo(linhas, "52").size()).rightJustified(8, '0')
            + "53" + QByteArray::number(DoTipo(linhas, "53").size()).rightJustified(8, '0')
            + "54" + QByteArray::number(DoTipo(linhas, "54").size()).rightJustified(8, '0')
            + "75" + QByteArray::number(DoTipo(linhas, "75").size()).rightJustified(8, '0');
        EXPECT_EQ(Campo(r90, 31, 100), contagens);
        // Record 75's pair is the last ten of those characters: one line with the option, zero
        // without.
        EXPECT_EQ(Campo(r90, 91, 100), tipo75 ? "7500000001" : "7500000000");
        EXPECT_EQ(Campo(r90, 101, 117), QByteArray(17, '0'));
        // The total number of lines in eight digits, followed by a final 1.
        EXPECT_EQ(Campo(r90, 118, 126), QByteArray::number(linhas.size()).rightJustified(8, '0') + "1");
    }
}

TEST_F(RoiBanco, NumberSeriesAndCancellationConditionsChooseTheInvoices)
{
    // numeros50 is sorted before the comparison, but numeros54 must match the file's order: series
    // 1 sales by number, then series 2, then the returns 50 and 51, which get records 54 and no
    // record 50. Sale 3 has two records 50, one for each of its CFOP groups.
    const struct {
        const char *nome;
        bool diferentes;
        const char *numeros, *serie;
        int finalidade;
        QList<QByteArray> numeros50, numeros54;
    } casos[] = {
        {"every invoice", false, "", "", 0, {"000001", "000003", "000003", "000004", "000006", "000007"},
         {"000003", "000003", "000003", "000004", "000006", "000007", "000001", "000050", "000051"}},
        {"equal to 3 and 6", false, "3;6", "", 0, {"000003", "000003", "000006"},
         {"000003", "000003", "000003", "000006"}},
        {"different from below 4 and 6", true, "?-4; 6", "", 1, {"000004", "000007"},
         {"000004", "000007", "000050", "000051"}},
        {"above 6", false, "6-?", "", 0, {"000007"}, {"000007", "000050", "000051"}},
        {"series 2", false, "", "2", 0, {"000001"}, {"000001"}},
        {"a series that would close the quote", false, "", "1' or '1'='1", 0, {}, {}},
        {"cancellation: only cancelled invoices", false, "", "", 2, {"000007"}, {"000007"}},
    };
    int segundo = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        OpcoesROI o = Opcoes();
        o.diferentes = c.diferentes;
        o.numeros = QString::fromLatin1(c.numeros);
        o.serie = QString::fromLatin1(c.serie);
        o.finalidade = c.finalidade;
        // All cases write into the same folder, so each run is one second later than the last to
        // get its own file name.
        const ResultadoROI r = GeradorROI(o).Executa(Agora().addSecs(++segundo));
        ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
        const QList<QByteArray> linhas = Linhas(r.arquivo);
        QList<QByteArray> n50, n54;
        for (const QByteArray &l : DoTipo(linhas, "50"))
            n50 << Campo(l, 46, 51);
        for (const QByteArray &l : DoTipo(linhas, "54"))
            n54 << Campo(l, 22, 27);
        std::sort(n50.begin(), n50.end());
        EXPECT_EQ(n50, c.numeros50);
        EXPECT_EQ(n54, c.numeros54);
        // The purpose lands in record 10's last position: 0 as 1, 1 as 4 and 2 as 5.
        EXPECT_EQ(Campo(linhas[0], 126, 126), c.finalidade == 0 ? "1" : c.finalidade == 1 ? "4" : "5");
    }
}

TEST_F(RoiBanco, ItemNumberRestartsWhenTheInvoiceNumberChangesAndTheTareItemComesFromTheRegister)
{
    OpcoesROI o = Opcoes();
    // With itemTARE the two characters after the item number come from the product's register row;
    // without it they are the invoice item's own item field (01 in the golden file).
    o.itemTARE = true;
    // A second invoice numbered 3 (another partner) right after the first.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi) values "
             "(208, 1, 22, 3, '1', 10, 'NO', '2024-03-10')");
    tdb.exec("insert into nfi (nfinfcod, nfipprocod, nfiuvecod, nfigtcfopcod, nfigtcst, nfiqtde, nfivt, nfialiqicms) "
             "values (208, 601, 1, 5102, '000', 1, 10, 18)");
    const ResultadoROI r = GeradorROI(o).Executa(Agora());
    ASSERT_TRUE(r.ok) << qPrintable(r.mensagem);
    QList<QByteArray> numeros;
    for (const QByteArray &l : DoTipo(Linhas(r.arquivo), "54"))
        numeros << Campo(l, 22, 27) + ":" + Campo(l, 35, 39) + Campo(l, 40, 51).trimmed();
    // Rows come in the statement's own order; the rule is per row.
    QByteArray anterior;
    int esperado = 0;
    for (const QByteArray &n : numeros) {
        const QByteArray nf = n.left(6);
        // Only the number is compared, so the two neighbouring invoices both numbered 3 share one
        // running count; a new number starts again at 001.
        esperado = nf == anterior ? esperado + 1 : 1;
        anterior = nf;
        EXPECT_EQ(n.mid(7, 3), QByteArray::number(esperado).rightJustified(3, '0')) << n.constData();
        // The register's item of the product (603 has no register row).
        const QByteArray produto = n.mid(12);
        EXPECT_EQ(n.mid(10, 2), produto == "601" ? "07" : produto == "602" ? "08" : "  ") << n.constData();
    }
    // The nine item lines of the full run plus the one of the new invoice.
    EXPECT_EQ(numeros.size(), 10);
}

TEST_F(RoiBanco, ChecksAndFailuresNeverLeaveAFileLockedOrAPartialRunUnreported)
{
    OpcoesROI o = Opcoes();
    o.dtInicio = QDate(2024, 4, 1);
    ResultadoROI r = GeradorROI(o).Executa(Agora());
    // A start after the end is refused with this exact message.
    EXPECT_EQ(r.mensagem, "A data inicial deve ser anterior ou igual a data final.");
    o = Opcoes();
    o.pasta = pasta.filePath("nao-existe");
    r = GeradorROI(o).Executa(Agora());
    EXPECT_EQ(r.mensagem, "Local Inexistente.");
    {
        // A malformed number filter shows one message box, which the script closes with OK, and
        // the run returns not ok.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        o = Opcoes();
        o.numeros = QStringLiteral("4-x");
        r = GeradorROI(o).Executa(Agora());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    // None of the three refusals wrote anything.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty()) << "nothing written before a refusal";

    // A failing statement: the message with the server's reason, and no
    // half-written file (nor a temporary one) left in the folder.
    tdb.exec("alter table nfi rename column nfivret to nfivret_x");
    r = GeradorROI(Opcoes()).Executa(Agora());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.startsWith("Ocorreu erro na geração do arquivo.\r\n")) << qPrintable(r.mensagem);
    EXPECT_TRUE(r.mensagem.contains("nfivret")) << qPrintable(r.mensagem);
    EXPECT_FALSE(QFile::exists(r.arquivo));
    // QDir::Hidden also catches a dot-named temporary file.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Every record of the file through the checked writer: a value one
// character too long, an empty mandatory field or a number past its digits
// stops the run naming the record, the document and the field, and leaves
// no file in the folder. Invoice 1000042 used to give records 50 and 54 of
// 127 characters and an item without CST a record 54 of 123, both reported
// as a success.
TEST_F(RoiBanco, AValueOffItsFieldStopsTheRunNamingRecordFieldAndDocumentAndLeavesNoFile)
{
    const QString erro = QStringLiteral("Ocorreu erro na geração do arquivo.\r\n");
    // Each case breaks one value with sql, runs with record 75 on, and restores with desfaz right
    // after the run and before any check, so the next case starts from the seeded data. The
    // invoice-number and series cases change nfi's own number or series columns together with nf
    // and restore both.
    const struct {
        const char *nome;
        const char *sql, *desfaz;
        QString mensagem;
    } casos[] = {
        {"10: the company's CNPJ one character too long", "update par set parcnpjcpf = '123456780001955' where parcod = 1",
         "update par set parcnpjcpf = '12345678000195' where parcod = 1",
         "Registro 10, empresa, campo \"CNPJ\": o valor \"123456780001955\" não cabe em 14 posições."},
        {"10: the company without CNPJ", "update par set parcnpjcpf = '' where parcod = 1",
         "update par set parcnpjcpf = '12345678000195' where parcod = 1",
         "Registro 10, empresa, campo \"CNPJ\": está vazio, e o leiaute o exige."},
        {"10: a fax past its digits", "update par set parfax = '(11)93333-44445' where parcod = 1",
         "update par set parfax = '(11) 3333-4444' where parcod = 1",
         "Registro 10, empresa, campo \"Fax\": o valor \"(11)93333-44445\" não cabe em 10 posições."},
        {"10: a registration one character too long", "update par set parierg = '110.042.490.114' where parcod = 1",
         "update par set parierg = '110042490114' where parcod = 1",
         "Registro 10, empresa, campo \"Inscrição Estadual\": o valor \"110.042.490.114\" não cabe em 14 posições."},
        {"11: a postcode past its digits", "update par set parcep = '110010001' where parcod = 1",
         "update par set parcep = '01001-000' where parcod = 1",
         "Registro 11, empresa, campo \"CEP\": o valor \"110010001\" não cabe em 8 posições."},
        {"50: an invoice number past its six digits",
         "update nf set nfnum = 1000042 where nfcod = 202; update nfi set nfinfnum = 1000042 where nfinfcod = 202",
         "update nf set nfnum = 4 where nfcod = 202; update nfi set nfinfnum = 4 where nfinfcod = 202",
         "Registro 50, nota fiscal 1000042 série 1, campo \"Número\": o valor 1000042 não cabe em 6 posições."},
        {"50: a series one character too long",
         "update nf set nfserie = 'AB12' where nfcod = 203; update nfi set nfinfserie = 'AB12' where nfinfcod = 203",
         "update nf set nfserie = '1' where nfcod = 203; update nfi set nfinfserie = '1' where nfinfcod = 203",
         "Registro 50, nota fiscal 6 série AB12, campo \"Série\": o valor \"AB12\" não cabe em 3 posições."},
        {"50: a partner's CNPJ one character too long", "update par set parcnpjcpf = '333333330001334' where parcod = 22",
         "update par set parcnpjcpf = '33333333000133' where parcod = 22",
         "Registro 50, nota fiscal 6 série 1, campo \"CNPJ\": o valor \"333333330001334\" não cabe em 14 posições."},
        {"52: a returned sale's number past its six digits", "update nf set nfdevnum = 1000004 where nfcod = 210",
         "update nf set nfdevnum = 4 where nfcod = 210",
         "Registro 52, nota fiscal 50 série 1, campo \"Número da Venda\": o valor 1000004 não cabe em 6 posições."},
        {"53: an ST base past its digits",
         "update nfi set nfivbcicmsret = 100000000000 where nfinfcod = 201 and nfipprocod = 602",
         "update nfi set nfivbcicmsret = 100 where nfinfcod = 201 and nfipprocod = 602",
         "Registro 53, nota fiscal 3 série 1, campo \"Base de Cálculo do ICMS ST\": o valor 100000000000,00 não cabe em 13 "
         "posições."},
        {"54: an item without CST", "update nfi set nfigtcst = null where nfinfcod = 202",
         "update nfi set nfigtcst = '000' where nfinfcod = 202",
         "Registro 54, nota fiscal 4 série 1, item 1, produto 601, campo \"CST\": está vazio, e o leiaute o exige."},
        {"54: a CST one character too long", "update nfi set nfigtcst = '0600' where nfinfcod = 202",
         "update nfi set nfigtcst = '000' where nfinfcod = 202",
         "Registro 54, nota fiscal 4 série 1, item 1, produto 601, campo \"CST\": o valor \"0600\" tem 4 posições, e o "
         "leiaute pede 3."},
        {"54: a quantity past its digits", "update nfi set nfiqtde = 100000000 where nfinfcod = 202",
         "update nfi set nfiqtde = 1 where nfinfcod = 202",
         "Registro 54, nota fiscal 4 série 1, item 1, produto 601, campo \"Quantidade\": o valor 100000000,000 não cabe "
         "em 11 posições."},
        {"75: a unit one character too long", "update uve set uveun = 'FARDO06' where uvecod = 60010",
         "update uve set uveun = 'FD' where uvecod = 60010",
         "Registro 75, produto 601, campo \"Unidade\": o valor \"FARDO06\" não cabe em 6 posições."},
        {"75: a CST one character too long", "update gt set gtcst = '0600' where gtcod = 61",
         "update gt set gtcst = '060' where gtcod = 61",
         "Registro 75, produto 601, campo \"CST\": o valor \"0600\" não cabe em 3 posições."},
    };
    int segundo = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec(c.sql);
        OpcoesROI o = Opcoes();
        o.tipo75 = true;
        // Each run is one second later than the one before, so no two runs share a file name.
        const ResultadoROI r = GeradorROI(o).Executa(Agora().addSecs(++segundo));
        tdb.exec(c.desfaz);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.mensagem, erro + c.mensagem);
        // No file, visible or hidden, is left after any failing case. After the loop every change
        // has been undone, and the plain run must succeed again.
        EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // Undone, the same period is a whole file again.
    EXPECT_TRUE(GeradorROI(Opcoes()).Executa(Agora()).ok);
}

} // namespace
