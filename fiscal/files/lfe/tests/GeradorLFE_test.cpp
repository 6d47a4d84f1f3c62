/*
 * Runs GeradorLFE against a test database and checks the pipe-separated book it writes, both line
 * by line and against golden files. The LivroBanco fixture seeds one company in the Distrito
 * Federal. It points the session globals at its connection and company 1, and clears them again
 * when the test ends. A test calls Mes() when it needs the month's documents, Opcoes() for the
 * period's options and Gera() to run. Gera answers the CFOP question through a lambda and collects
 * the questions and progress lines in perguntas and progresso, so the tests can assert on what the
 * run asked and reported.
 */
#include "fiscal/files/lfe/GeradorLFE.h"

#include "fiscal/files/tests/ApoioLivroPipe.h"

#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "tests/support/RelogioServidor.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::fiscal::GeradorLFE;
using kv::fiscal::OpcoesLFE;
using kv::test::DoTipo;
using kv::test::Linhas;

namespace {

// Supplies the folder of this book's golden files, so each test names only the file.
void ComparaGolden(const QString &arquivo, const char *nome)
{
    kv::test::ComparaGolden(arquivo, "fiscal/files/lfe/tests/golden", nome);
}

// Splits a record at its pipes; index 0 is the record type, as Campos(l)[5] giving the state of an
// E350 line below shows.
QList<QByteArray> Campos(const QByteArray &linha)
{
    return kv::test::CamposPipe(linha);
}

using kv::test::ConfereContagens;

// Company 1 in the Distrito Federal, January 2024.
struct LivroBanco : kv::test::BancoConectado, ::testing::Test {
    // The program folder is a temporary directory, so softwarehouse.ini is read only when a test
    // writes it there. The company's registration carries a Ç that the 0000 record must turn into
    // C.
    LivroBanco()
    {
        vuzov = &db;
        CodigoEmpresa = 1;
        kv::DefinePastaPrograma(programa.path());
        kv::test::FixaRelogio(tdb, QStringLiteral("2024-02-05 09:00:00-03"));
        tdb.exec("insert into mun (muncod, mundes, munufsigla, muncodibge) values "
                 "(9201, 'BRASILIA', 'DF', 5300108), (9202, 'GOIANIA', 'GO', 5208707), "
                 "(9203, 'SAO PAULO', 'SP', 3550308), (9204, 'ANAPOLIS', 'GO', 5201108)");
        tdb.exec("insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod, parcep, parrua, parbai, "
                 "parfone, parfax, paremail) values "
                 "(1, 'KELVORA DISTRIBUIDORA LTDA', 'KELVORA', '12345678000195', '07.444.555/001-Ç9', 9201, "
                 "'70.040-010', 'SCS QUADRA 2', 'ASA SUL', '(61) 3333-4444', '(61) 3333-4445', 'fiscal@kelvora.com.br')");
        tdb.exec("insert into emp (empparcod, empregtribcod, emp_cont_nome, emp_cont_cnpj, emp_cont_cpf, emp_cont_crc, "
                 "emp_cont_uf, emp_cont_cep, emp_cont_rua, emp_cont_bairro, emp_cont_fone, emp_cont_fax, "
                 "emp_cont_email) values (1, 1, 'ANA CONTADORA', '', '12345678909', 'DF-012345/O-6', 'DF', "
                 "'70000000', 'SCN QUADRA 1', 'ASA NORTE', '6133330000', '', 'ana@contab.com.br')");
    }
    // Clears the program folder, the company and the connection, so a later test or run starts
    // from none of them.
    ~LivroBanco() override
    {
        kv::DefinePastaPrograma(QString());
        CodigoEmpresa = 0;
        vuzov = nullptr;
    }

    // The month: participants 9 and 10 (customers in DF and GO), a supplier
    // in SP, a partner without municipality; sales of CFOP 5102 at two
    // rates and 5405, an interstate ST sale registered at the very end of
    // the month, an internal ST sale with an unlisted item, a purchase
    // without order, a return without ICMS credit, a cancelled sale, a sale
    // with a zero goods total, an item whose packaging multiplier is zero
    // and an invoice of February.
    void Mes()
    {
        // Participant 12 has a null municipality and a 13-character document, which exercises both
        // the participant filter and the CNPJ/CPF choice.
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod, parcep, parrua, parbai, parfone, "
                 "parfax) values "
                 "(9, 'JOAO DA SILVA', '12345678909', '', 9201, '70.000-100', 'QUADRA 9', 'GUARA', '6199990000', ''), "
                 "(10, 'MERCADO GOIAS LTDA', '11222333000181', '10.123.456-7', 9204, '75000', 'RUA 10', 'CENTRO', "
                 "'', ''), "
                 "(11, 'FORNECEDOR SP SA', '98765432000110', '123456789012', 9203, '01001-000', 'RUA SP', 'SE', '', ''), "
                 "(12, 'SEM MUNICIPIO ME', '1234567890123', '', null, '', '', '', '', '')");
        // The delivery municipality sends participant 10's rows to GO even though its own
        // municipality row is also in GO, while customers 9 and 12 deliver in DF.
        tdb.exec("insert into cli (cliparcod, climuncodent) values (9, 9201), (10, 9202), (12, 9201)");
        tdb.exec("insert into cfop (cfopcod, cfopnat, cfopdes) values "
                 "(1202, 'E', 'DEVOLUCAO DE VENDA'), (2102, 'E', 'COMPRA PARA COMERCIALIZACAO'), "
                 "(5102, 'S', 'VENDA DE MERCADORIA'), (5403, 'S', 'VENDA COM ST'), (5405, 'S', 'VENDA ST SUBSTITUIDO'), "
                 "(6403, 'S', 'VENDA INTERESTADUAL COM ST'), "
                 "(5929, 'S', 'LANCAMENTO EFETUADO EM DECORRENCIA DE EMISSAO DE DOCUMENTO FISCAL RELATIVO A OPERACAO') "
                 "on conflict do nothing");
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(1, 1, 'COMPRA', 'CO', 'E', 'NF', 'GC'), (2, 1, 'VENDA', 'VE', 'S', 'NF', 'GC'), "
                 "(3, 1, 'DEVOLUCAO DE CLIENTE', 'DC', 'E', 'NF', 'GC')");
        tdb.exec("insert into plpg (plpgcod, plpgdes, plpgpzmedio) values (1, '30 DIAS', 30), (2, 'A VISTA', 0)");
        tdb.exec("insert into pv (pvcod, pvempparcod, pvplpgcod) values (500, 1, 1), (501, 1, 2)");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'BOA MESA')");
        tdb.exec("insert into seg (segcod, segdes) values (1, 'MERCEARIA')");
        tdb.exec("insert into sseg (ssegcod, ssegdes) values (5010, 'FARDO'), (5020, 'PACOTE'), (5030, 'CAIXA'), "
                 "(5012, 'DISPLAY')");
        // Rule 2 reduces the ICMS base by 33.33 %, so item 502's 40,00 becomes the base of 26,67
        // (40 × 0.6667) seen in C020 and E025.
        tdb.exec("insert into gt (gtcod, gtcstcod, gtaliqicms, gtpercrbcicms) values (1, '000', 12, 0), "
                 "(2, '020', 17, 33.33)");
        // The rice NCM has internal rules in both DF and GO; the C300 check below makes sure this
        // does not list its items twice.
        tdb.exec("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values "
                 "(1, 'DF', 'DF', '10063021', 1), (1, 'GO', 'GO', '10063021', 1), (1, 'DF', 'DF', '07133319', 2), "
                 "(2, 'DF', 'DF', '15079011', 1), (1, 'DF', 'SP', '15079011', 1), (1, 'DF', 'DF', '15079011', 1)");
        tdb.exec("insert into pro (procod, prodes, proncm, promarcascod, prosegcod) values "
                 "(501, 'ARROZ TIPO 1 5KG', '10063021', 1, 1), (502, 'FEIJAO CARIOCA 1KG', '07133319', 1, 1), "
                 "(503, 'OLEO DE SOJA 900ML', '15079011', 1, 1)");
        tdb.exec("insert into est (estprocod, estempparcod, estgenero, estgtcode) values "
                 "(501, 1, '10', 1), (502, 1, '07', 2), (503, 1, '15', 1)");
        tdb.exec("insert into uve (uvecod, uveprocod, uveun, uvedes, uvetipo, uvemult) values "
                 "(5010, 501, 'FD', 'FARDO', 'P', 1), (5012, 501, 'DP', 'DISPLAY', 'S', 12), "
                 "(5020, 502, 'PC', 'PACOTE', 'P', 1), (5030, 503, 'CX', 'CAIXA', 'P', 1)");
        // Invoice 101 is registered a tenth of a second before the period ends. Invoice 103 is a
        // purchase with no order and an issue date before its registration. Invoice 105 is
        // cancelled, 106 has zero goods, and 107 falls in the next month.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, "
                 "nfcadhorario, nfdtemi, nfpvcod, nftipofrete, nfvlpro, nfvloutrasdesp, nfvldesc, nfvlfrete, "
                 "nfvlseguro, nfvicms) values "
                 "(100, 1, 9, 1001, '1', 2, 'NO', 'NF', '2024-01-05 10:00', '2024-01-05', 500, 'C', 180, 9, 1, 0, 0, "
                 "20.5), "
                 "(101, 1, 10, 1002, '1', 2, 'NO', 'NF', '2024-01-31 23:59:59.9', '2024-01-31', 501, 'F', 200, 0, 0, "
                 "3, 0, 24), "
                 "(102, 1, 9, 1003, '1', 2, 'NO', 'NF', '2024-01-10 08:00', '2024-01-10', 500, 'C', 50, 0, 0, 0, 0, 0), "
                 "(103, 1, 11, 77, '2', 1, 'NO', 'NF', '2024-01-08 14:00', '2024-01-06', null, 'F', 300, 0, 0, 0, 1.5, "
                 "21), "
                 "(104, 1, 9, 1, '3', 3, 'NO', 'NF', '2024-01-12 09:30', '2024-01-12', 500, 'C', 100, 0, 0, 0, 0, 12), "
                 "(105, 1, 10, 1004, '1', 2, 'EX', 'NF', '2024-01-15 11:00', '2024-01-15', 500, 'C', 70, 0, 0, 0, 0, "
                 "8.4), "
                 "(106, 1, 12, 1005, '1', 2, 'NO', 'NF', '2024-01-20 16:00', '2024-01-20', 500, 'C', 0, 5, 0, 0, 0, 0), "
                 "(107, 1, 9, 1006, '1', 2, 'NO', 'NF', '2024-02-01 00:00', '2024-02-01', 500, 'C', 10, 0, 0, 0, 0, "
                 "1.2), "
                 "(108, 1, 9, 1007, '1', 2, 'NO', 'NF', '2024-01-25 12:00', '2024-01-25', 500, 'C', 10, 0, 0, 0, 0, "
                 "1.2)");
        // The second item of invoice 102 uses CFOP 5929, the one the run reports as unlisted. Item
        // 108 has a packaging multiplier of 0, and the return on 104 is marked 'N' for ICMS
        // credit.
        tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiuvemult, nficfopcod, nficstcod, "
                 "nfiqtde, nfivlunit, nfivl, nfivldesc, nfibcicms, nfialiqicms, nfivlicms, nfibcicmsst, nfialiqicmsst, "
                 "nfivlicmsst, nfialiqipi, nfivlipi, nfivlisento, nfivloutros, nfivlfrete, nfivlseguro, "
                 "nfiaprovcredicms, nfialiqtare, nfiitem) values "
                 "(100, 1, 501, 5012, 12, 5102, '000', 2, 60, 120, 1, 120, 12, 14.4, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                 "null, 2, '1'), "
                 "(100, 1, 502, 5020, 1, 5102, '020', 4, 10, 40, 0, 26.67, 17, 4.53, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                 "null, 1.5, '2'), "
                 "(100, 1, 503, 5030, 1, 5405, '060', 2, 10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, null, 2, '3'), "
                 "(101, 1, 501, 5010, 1, 6403, '010', 10, 20, 200, 0, 200, 12, 24, 250, 17, 18.5, 0, 0, 0, 0, 3, 0, "
                 "null, 2, '1'), "
                 "(102, 1, 503, 5030, 1, 5403, '010', 5, 10, 50, 0, 50, 12, 6, 60, 17, 4.2, 0, 0, 0, 0, 0, 0, null, "
                 "null, '1'), "
                 "(102, 1, 502, 5020, 1, 5929, '090', 1, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, null, "
                 "null, '2'), "
                 "(103, 1, 503, 5030, 1, 2102, '000', 30, 10, 300, 0, 300, 7, 21, 0, 0, 0, 10, 30, 0, 0, 0, 1.5, "
                 "'S', null, '1'), "
                 "(104, 1, 501, 5010, 1, 1202, '000', 5, 20, 100, 0, 100, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'N', "
                 "null, '1'), "
                 "(105, 1, 502, 5020, 1, 5102, '000', 7, 10, 70, 0, 70, 12, 8.4, 0, 0, 0, 0, 0, 0, 0, 0, 0, null, 2, "
                 "'1'), "
                 "(106, 1, 503, 5030, 1, 5102, '000', 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, null, 2, '1'), "
                 "(107, 1, 501, 5010, 1, 5102, '000', 1, 10, 10, 0, 10, 12, 1.2, 0, 0, 0, 0, 0, 0, 0, 0, 0, null, 2, "
                 "'1'), "
                 "(108, 1, 503, 5030, 0, 5102, '000', 1, 10, 10, 0, 10, 12, 1.2, 0, 0, 0, 0, 0, 0, 0, 0, 0, null, 2, "
                 "'1')");
    }

    // Builds the January options for company 1, writing into the temporary folder; the remaining
    // fields keep OpcoesLFE's defaults.
    OpcoesLFE Opcoes(bool tare = false) const
    {
        OpcoesLFE o;
        o.empresa = 1;
        o.dtInicio = QDate(2024, 1, 1);
        o.dtFim = QDate(2024, 1, 31);
        o.tare = tare;
        o.pasta = pasta.path();
        return o;
    }
    // Runs the book; the CFOP question is answered with `sim` and kept.
    bool Gera(const OpcoesLFE &o, bool sim = true)
    {
        // A fresh generator is built for each call, so repeated runs in one test share no state
        // except the output folder.
        GeradorLFE g(o);
        g.Confirma = [this, sim](const QString &texto) {
            perguntas << texto;
            return sim;
        };
        // The progress list is emptied whenever the generator asks for it, so progresso holds only
        // what the latest run reported.
        g.LimpaProgresso = [this] { progresso.clear(); };
        g.Progresso = [this](const QString &linha) { progresso << linha; };
        return g.Executa();
    }
    // The name is LE_ followed by the start and end dates in ddMMyyyy, as ArquivoLFE confirms in
    // ChecksBeforeTheRun.
    QString Arquivo() const { return QDir(pasta.path()).filePath(QStringLiteral("LE_01012024_31012024.txt")); }

    // pasta receives the book; programa is the program folder, where softwarehouse.ini may be
    // placed.
    QTemporaryDir pasta, programa;
    QStringList perguntas, progresso;
};

TEST_F(LivroBanco, AnEmptyPeriodGivesTheOpeningAndClosingRecordsOnly)
{
    // With no documents at all, the run still succeeds and writes a complete file.
    ASSERT_TRUE(Gera(Opcoes()));
    EXPECT_TRUE(perguntas.isEmpty()) << "no unlisted CFOP, no question";
    ComparaGolden(Arquivo(), "LE_vazio.txt");

    const QList<QByteArray> linhas = Linhas(Arquivo());
    // Block 0 accounts for 7 lines and block 9 for 31 lines (the 28 9900 lines plus their opening
    // and closing). The remaining 17 lines are the opening and closing records of the other
    // blocks.
    EXPECT_EQ(linhas.size(), 55);
    ConfereContagens(linhas);
    EXPECT_EQ(DoTipo(linhas, "|0990|").value(0), "|0990|7|");
    EXPECT_EQ(DoTipo(linhas, "|9900|9900|").value(0), "|9900|9900|28|");
    EXPECT_EQ(DoTipo(linhas, "|9990|").value(0), "|9990|31|");
    for (const char *fechamento : {"|A990|2|", "|B990|2|", "|D990|2|", "|C990|2|", "|H990|3|", "|8990|2|"})
        EXPECT_TRUE(linhas.contains(fechamento)) << fechamento;
    // The company's registration loses its accent and disallowed characters.
    EXPECT_TRUE(linhas[0].startsWith("|0000|LFPD|002||00|01012024|31012024|0|0|KELVORA DISTRIBUIDORA LTDA|"
                                     "12345678000195|||DF|"))
        << linhas[0].constData();
    EXPECT_EQ(Campos(linhas[0]).size(), 18);
    // Field 14 is the state registration, with the Ç of the seeded value written as C.
    EXPECT_EQ(Campos(linhas[0])[14], QByteArray("07.444.555/001-C9"));
    // The software house placeholders while the installation sets none.
    EXPECT_EQ(DoTipo(linhas, "|0125|").value(0), "|0125|SOFTWARE HOUSE NAO INFORMADA|00000000000000|00000000000|||"
                                                 "|");
    // The last two progress lines confirm that the file was finished.
    EXPECT_EQ(progresso.first(), "Gerando livro Eletrônico no período 01/01/2024 a 31/01/2024...");
    EXPECT_EQ(progresso.mid(progresso.size() - 2), QStringList({"ok!", "Arquivo gerado com sucesso."}));
}

TEST_F(LivroBanco, TheMonthIsWrittenAsItsGoldenFile)
{
    Mes();
    // A software house written here replaces the 0125 placeholders checked in the empty test.
    QFile ini(programa.filePath(QStringLiteral("softwarehouse.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SoftwareHouse]\nNome=SOFTWARE LTDA\nCNPJ=11111111000191\nCPF=22222222222\nFone=6132220000\n"
              "Email=suporte@software.com.br\n");
    ini.close();
    OpcoesLFE o = Opcoes();
    // Typed amounts use a decimal comma, as the user enters them on the form.
    o.outrosCreditos = QStringLiteral("150,50");
    o.saldoCredor = QStringLiteral("10");
    ASSERT_TRUE(Gera(o));
    ASSERT_EQ(perguntas.size(), 1);
    // The description is cut to 50 characters followed by "...", and the list is framed by two
    // rules of 103 dashes.
    EXPECT_EQ(perguntas[0], "CFOPs não cadastrados para Livro Eletrônico:\r\n" + QString(103, QLatin1Char('-'))
                                + "\r\n5929 :: LANCAMENTO EFETUADO EM DECORRENCIA DE EMISSAO DE D...\r\n"
                                + QString(103, QLatin1Char('-')) + "\r\nDeseja gerar mesmo assim?");
    ComparaGolden(Arquivo(), "LE_mes.txt");

    const QList<QByteArray> linhas = Linhas(Arquivo());
    ConfereContagens(linhas);
    // Participants by code; the partner without municipality is left out.
    const QList<QByteArray> participantes = DoTipo(linhas, "|0150|");
    // Participant 12 is dropped for lacking a municipality. Those kept are ordered by numeric
    // code, so 9 comes before 10.
    ASSERT_EQ(participantes.size(), 3);
    EXPECT_TRUE(participantes[0].startsWith("|0150|9|JOAO DA SILVA|01058||12345678909|"));
    EXPECT_TRUE(participantes[1].startsWith("|0150|10|MERCADO GOIAS LTDA|01058|11222333000181||"));
    // CEP '75000' is left-padded to eight digits, giving 00075000.
    EXPECT_EQ(DoTipo(linhas, "|0175|").value(1), "|0175|00075000|RUA 10|||CENTRO|00000000||||");
    // The sale of 5102 at 12 % and 17 % and 5405: C020 with the order's term,
    // the other expenses shared by the goods total; three E025 lines.
    const QList<QByteArray> c020 = DoTipo(linhas, "|C020|");
    // The seven C020 lines are invoices 100, 101, 102, 104, 105, 106 and 108. Invoice 103 is a
    // purchase with no order, and 107 falls outside the period.
    EXPECT_EQ(c020.size(), 7) << "the purchase without order is not a document of the plain book";
    EXPECT_FALSE(linhas.contains(QByteArray("|C020|0|1|11|55|00|2|77|06012024|08012024|1|")));
    // The total 188,00 is 180 + 9 − 1. The base 146,67 is 120 + 26,67, and the ICMS 18,93 is 14,40
    // + 4,53.
    EXPECT_TRUE(c020.contains("|C020|1|0|9|55|00|1|1001|05012024|05012024|2|188,00|1|1,00|180,00|0|0,00|0,00|9,00|"
                              "146,67|18,93|0,00|0,00|0,00||"));
    // The cancelled invoice carries status 02, no participant and every amount at zero.
    EXPECT_TRUE(c020.contains("|C020|0|0||55|02|1|1004|15012024|15012024|2|0,00|0|0,00|0,00|0|0,00|0,00|0,00|0,00|"
                              "0,00|0,00|0,00|0,00||"));
    // The zero goods total gives its item no share of the other expenses.
    EXPECT_TRUE(c020.contains("|C020|1|0|12|55|00|1|1005|20012024|20012024|2|0,00|1|0,00|0,00|0|0,00|0,00|5,00|"
                              "0,00|0,00|0,00|0,00|0,00||"));
    // Rice has internal rules in DF and GO: each of its items is still one
    // line, numbered alone (it used to be listed once per state).
    EXPECT_EQ(DoTipo(linhas, "|C300|").size(), 8);
    // The total 221,50 is 200 of goods plus 3 of freight plus 18,50 of ST.
    const qsizetype nota1002 = linhas.indexOf(QByteArray(
        "|C020|1|0|10|55|00|1|1002|31012024|31012024|2|221,50|0|0,00|200,00|1|3,00|0,00|0,00|200,00|24,00|250,00|"
        "18,50|0,00||"));
    ASSERT_GE(nota1002, 0);
    // The single rice item of invoice 1002 is followed directly by the next C020, which proves it
    // is not repeated for each state.
    EXPECT_TRUE(linhas.value(nota1002 + 1).startsWith("|C300|1|0000000501|20,000|10,000|FD|200,00|"));
    EXPECT_TRUE(linhas.value(nota1002 + 2).startsWith("|C020|")) << linhas.value(nota1002 + 2).constData();
    // A zero packaging multiplier gives no unit price instead of stopping the run.
    EXPECT_TRUE(linhas.contains(
        QByteArray("|C300|1|0000000503|0,000|1,000|CX|10,00|0,00|0||||000|5102|10,00|12,00|1,20|0,00|0,00|0,00||10,00|"
                   "0,00|0,00|")));
    // The last moment of the last day is in the book.
    EXPECT_TRUE(linhas.contains(QByteArray("|E020|1|0|10|01|00|1|1002|31012024||31012024|221,50|200,00|24,00|18,50|"
                                           "0,00|00|0,00|0,00|200,00|0,00|0,00|0,00||")));
    const QList<QByteArray> e025 = DoTipo(linhas, "|E025|");
    // The 9 of other expenses is shared over 120, 40 and 20 of the 180 in goods as 6, 2 and 1.
    // This gives 120 + 6 − 1 (item discount) = 125, 40 + 2 = 42 and 20 + 1 = 21, in three
    // consecutive lines.
    const qsizetype i = e025.indexOf("|E025|5102|125,00|120,00|12,00|14,40|0,00||0,00||120,00|0,00|||");
    ASSERT_GE(i, 0);
    EXPECT_EQ(e025.mid(i, 3),
              QList<QByteArray>({"|E025|5102|125,00|120,00|12,00|14,40|0,00||0,00||120,00|0,00|||",
                                 "|E025|5102|42,00|26,67|17,00|4,53|0,00||0,00||40,00|0,00|||",
                                 "|E025|5405|21,00|0,00|0,00|0,00|0,00||20,00||20,00|0,00|||"}));
    // The file is Latin-1: é is written as byte E9, so the expected text is converted before the
    // comparison.
    EXPECT_TRUE(linhas.contains(QByteArray("|E340|499|150,50|||0|Outros créditos|499|").replace("é", "\xe9")));
    // The 4,20 under code 002 is the ST of invoice 1003's 5403 item.
    EXPECT_TRUE(linhas.contains(QByteArray("|E350|002|4,20|21022024|1350|||0|ICMS da substitui\xe7\xe3o tribut\xe1ria "
                                           "pelas sa\xed" "das para o Estado|000|")));
}

TEST_F(LivroBanco, TheTAREVariantWritesItsOwnFields)
{
    Mes();
    OpcoesLFE o = Opcoes(true);
    o.outrosCreditos = QStringLiteral("5");
    ASSERT_TRUE(Gera(o));
    // The TARE run still asks about the same unlisted CFOP as the plain book.
    EXPECT_EQ(perguntas.size(), 1) << "the check keeps the plain list";
    ComparaGolden(Arquivo(), "LE_mes_tare.txt");

    const QList<QByteArray> linhas = Linhas(Arquivo());
    ConfereContagens(linhas);
    // C005 states each record's field count and version, and the next two loops check that every
    // C020 and C300 line actually has the layout announced.
    EXPECT_EQ(DoTipo(linhas, "|C005|"), QList<QByteArray>({"|C005|DF|C020|26|1|", "|C005|DF|C300|25|3|"}));
    for (const QByteArray &l : DoTipo(linhas, "|C020|"))
        EXPECT_EQ(Campos(l).size(), 26) << l.constData();
    for (const QByteArray &l : DoTipo(linhas, "|C300|"))
        EXPECT_EQ(Campos(l).size(), 27) << l.constData();
    // The purchase without order is a document here.
    EXPECT_EQ(DoTipo(linhas, "|C020|").size(), 8);
    // Participants by their code as text: 10 before 9.
    const QList<QByteArray> participantes = DoTipo(linhas, "|0150|");
    ASSERT_GE(participantes.size(), 2);
    // Codes compared as text put 10 and 11 ahead of 9.
    EXPECT_TRUE(participantes[0].startsWith("|0150|10|"));
    EXPECT_TRUE(participantes[1].startsWith("|0150|11|"));
    // TARE debit: 120 x 2 % + 40 x 1.5 % + 20 x 2 % + 200 x 2 % + 10 x 2 % = 7.60.
    EXPECT_TRUE(linhas.contains(QByteArray("|E340|102|7,60|||0|Outro debito: pagamento de debito proprio - TARE|102|")));
    const QList<QByteArray> e360 = Campos(DoTipo(linhas, "|E360|").value(0));
    ASSERT_EQ(e360.size(), 22);
    EXPECT_EQ(e360[2], "7,60");
    // Interstate ST sales per state of the partner.
    EXPECT_TRUE(linhas.contains(QByteArray("|E350|999|18,50|21022024|100048|GO||0|ICMS da substitui\xe7\xe3o "
                                           "tribut\xe1ria pelas sa\xed" "das para o Estado|000|")));
}

// A return to a supplier (5202) owes the TARE debit of E340 and E360 but
// is left out of the 0450 row; interstate ST sales give one E350 line per
// state of the partners; a document of 13 characters fills neither the CNPJ
// nor the CPF of its participant.
TEST_F(LivroBanco, TheTAREDebitAndTheObligationsPerState)
{
    // Participant 21's document has 13 characters, which matches the length of neither a CNPJ nor
    // a CPF.
    tdb.exec("insert into par (parcod, pardes, parcnpjcpf, parmuncod) values (20, 'FORNECEDOR', '98765432000110', "
             "9203), (21, 'CLIENTE GO', '1122233300018', 9201), (22, 'CLIENTE SP', '11222333000262', 9201)");
    // The customers' delivery municipalities decide their states.
    tdb.exec("insert into cli (cliparcod, climuncodent) values (21, 9202), (22, 9203)");
    // Operation 2 is inserted here because this test does not call Mes().
    tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
             "(4, 1, 'DEVOLUCAO A FORNECEDOR', 'DF', 'S', 'NF', 'GC'), (2, 1, 'VENDA', 'VE', 'S', 'NF', 'GC')");
    tdb.exec("insert into est (estprocod, estempparcod) values (601, 1)");
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, "
             "nfcadhorario, nfdtemi, nfvlpro) values "
             "(200, 1, 20, 1, '1', 4, 'NO', 'NF', '2024-01-03 10:00', '2024-01-03', 500), "
             "(201, 1, 21, 2, '1', 2, 'NO', 'NF', '2024-01-04 10:00', '2024-01-04', 100), "
             "(202, 1, 22, 3, '1', 2, 'NO', 'NF', '2024-01-05 10:00', '2024-01-05', 100)");
    // Only the 5202 return has a nonzero TARE rate, so the debit is 500 × 2 % = 10,00.
    tdb.exec("insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nficfopcod, nfivl, nfivlicms, "
             "nfivlicmsst, nfialiqtare) values (200, 1, 601, 6010, 5202, 500, 0, 0, 2), "
             "(201, 1, 602, 6020, 6403, 100, 12, 7, 0), (202, 1, 602, 6020, 6403, 100, 12, 9, 0)");
    ASSERT_TRUE(Gera(Opcoes(true)));
    const QList<QByteArray> linhas = Linhas(Arquivo());
    ConfereContagens(linhas);
    EXPECT_TRUE(linhas.contains(QByteArray("|E340|102|10,00|||0|Outro debito: pagamento de debito proprio - TARE|102|")));
    EXPECT_EQ(Campos(DoTipo(linhas, "|E360|").value(0)).value(2), "10,00");
    for (const QByteArray &l : DoTipo(linhas, "|0450|"))
        EXPECT_FALSE(l.startsWith("|0450|102|")) << l.constData();
    QList<QByteArray> estados;
    for (const QByteArray &l : DoTipo(linhas, "|E350|"))
        estados << Campos(l)[1] + ' ' + Campos(l)[2] + ' ' + Campos(l)[5];
    // Both customers are in DF by their own municipality, yet they are filed under GO and SP
    // through their delivery municipalities.
    EXPECT_EQ(estados, QList<QByteArray>({"999 7,00 GO", "999 9,00 SP"}));
    // A document of 13 characters is neither a CNPJ nor a CPF.
    EXPECT_TRUE(DoTipo(linhas, "|0150|21|").value(0).startsWith("|0150|21|CLIENTE GO|01058||||"));
}

TEST_F(LivroBanco, ChecksBeforeTheRun)
{
    OpcoesLFE o = Opcoes();
    o.dtFim = QDate(2023, 12, 31);
    // An end before the start is refused by the option check, before any run begins.
    EXPECT_EQ(kv::fiscal::VerificaOpcoesLFE(o), "A data inicial deve ser anterior ou igual a data final.");
    // A single-day period, where start and end are equal, is accepted.
    o.dtFim = o.dtInicio;
    EXPECT_EQ(kv::fiscal::VerificaOpcoesLFE(o), "");
    // An empty folder and a missing folder give the same message.
    o.pasta.clear();
    EXPECT_EQ(kv::fiscal::VerificaOpcoesLFE(o), "Local Inexistente.");
    o.pasta = pasta.filePath(QStringLiteral("nao_existe"));
    EXPECT_EQ(kv::fiscal::VerificaOpcoesLFE(o), "Local Inexistente.");
    EXPECT_EQ(kv::fiscal::ArquivoLFE(pasta.path(), QDate(2024, 3, 7), QDate(2024, 3, 7)),
              QDir(pasta.path()).filePath("LE_07032024_07032024.txt"));
    // The typed amounts of E340 and E360.
    const QPair<const char *, const char *> digitados[] = {
        {"150", "150"}, {"150,50", "150.5"}, {" 1.234,56 ", "1234.56"}, {"", "0"}, {"abc", "0"}, {"-5", "-5"}};
    for (const auto &d : digitados)
        EXPECT_EQ(kv::fiscal::ValorDigitado(QString::fromLatin1(d.first)).toString(), QLatin1String(d.second))
            << d.first;
}

TEST_F(LivroBanco, DecliningTheUnlistedCFOPsLeavesNoFile)
{
    Mes();
    // Answering no makes Executa return false. The question comes before any progress line and
    // before the file is created, so neither exists.
    EXPECT_FALSE(Gera(Opcoes(), false));
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_FALSE(QFile::exists(Arquivo()));
    EXPECT_TRUE(progresso.isEmpty());
}

TEST_F(LivroBanco, EntriesOnlyKeepTheEntryOperationsInEveryFilteredRecord)
{
    Mes();
    OpcoesLFE o = Opcoes();
    // natureza 1 keeps only entry operations.
    o.natureza = 1;
    ASSERT_TRUE(Gera(o));
    const QList<QByteArray> linhas = Linhas(Arquivo());
    ConfereContagens(linhas);
    // Only the customer return has an order: its document, entry and CFOP.
    EXPECT_EQ(DoTipo(linhas, "|C020|"), QList<QByteArray>({"|C020|0|1|9|55|00|3|1|12012024|12012024|3|100,00|1|0,00|"
                                                           "100,00|0|0,00|0,00|0,00|100,00|0,00|0,00|0,00|0,00||"}));
    // Both entries, 103 and 104, still reach E020 and E310.
    EXPECT_EQ(DoTipo(linhas, "|E020|").size(), 2);
    EXPECT_EQ(DoTipo(linhas, "|E310|").size(), 2);
    EXPECT_EQ(DoTipo(linhas, "|0400|"), QList<QByteArray>({"|0400|1|COMPRA|", "|0400|3|DEVOLUCAO DE CLIENTE|"}));
    EXPECT_TRUE(DoTipo(linhas, "|E350|").isEmpty());
    // A repeated run replaces the file.
    o.natureza = 2;
    ASSERT_TRUE(Gera(o));
    EXPECT_EQ(DoTipo(Linhas(Arquivo()), "|0400|"), QList<QByteArray>({"|0400|2|VENDA|"}));
}

// A run that fails half-way leaves no half book under the book's name (it
// used to, and a cut file looked whole): the earlier book of the period
// stays as it was, and no temporary file is left beside it.
TEST_F(LivroBanco, AFailureStopsTheRunAndLeavesNoHalfWrittenFile)
{
    Mes();
    ASSERT_TRUE(Gera(Opcoes()));
    QFile antes(Arquivo());
    ASSERT_TRUE(antes.open(QIODevice::ReadOnly));
    const QByteArray inteiro = antes.readAll();
    antes.close();
    // The documents' statement fails once the file is well under way.
    tdb.exec("alter table plpg rename to plpg_fora");
    EXPECT_THROW(Gera(Opcoes()), Exception);
    // The last progress line shows the run had reached block C when it failed.
    EXPECT_EQ(progresso.last(), "REGISTRO C001: ABERTURA DO BLOCO C");
    QFile depois(Arquivo());
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    // The earlier book is byte for byte what it was before the failed run.
    EXPECT_EQ(depois.readAll(), inteiro);
    // The listing includes hidden files, so a leftover temporary file would also show up here.
    EXPECT_EQ(QDir(QFileInfo(Arquivo()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(Arquivo()).fileName()});
    tdb.exec("alter table plpg_fora rename to plpg");
}

} // namespace
