// Trade bills of four kinds and promissory notes, one per marked row, into
// the output the calling screen opened.
#include "printing/EventosDuplicata.h"

#include "core/Extenso.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TQuery.h"
#include "printing/tests/ApoioImpressao.h"
#include "core/TRegistroWindows.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServidorImpressao.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the trade-bill and promissory-note tests. The base receives SQL that fills in party
// 1's city, street, district, phones, CNPJ and RG. It also fills in the billing address of the
// customer linked to party 100. Each test builds its own instance.
struct Duplicatas : kv::test::BaseImpressao {
    // The query the print routines walk. Rows come back ordered by `n`, and the tests expect it at
    // Eof once a routine has run.
    std::unique_ptr<TQuery> parcelas;

    Duplicatas()
        : BaseImpressao(QStringLiteral(R"(
update par set parmuncod = 4106902, parrua = 'RUA XV DE NOVEMBRO', parbai = 'CENTRO', parfone = '4130001000',
               parcel = '41999990000', parcnpjcpf = '12345678000195', parierg = '1020304050' where parcod = 1;
update cli set cliruacob = 'RUA DA COBRANCA 10', clibaicob = 'AHU', clicepcob = '80540-000', clifonecob = '4132221111',
               climuncodcob = 4106902 where cliparcod = 100;
)"))
    {
        // The clock is pinned so that any date the routines take from it stays the same between
        // runs, which the byte-for-byte golden comparisons need.
        FixaRelogio("2026-03-05 11:00:00-03");
        // The receivables screen's rows: a mark column, the instalment and
        // its customer.
        parcelas = abre(QStringLiteral(R"(
  ('X', 1, 1234.56, date '2026-04-05', date '2026-03-05', 5001, 2469.12, 5001, '5001/1', 10, 1),
  ('x', 2, 1234.56, date '2026-05-05', date '2026-03-05', 5001, 2469.12, 5001, '5001/2', 10, 2),
  ('X', 3, 20.00, date '2024-03-05', date '2026-03-05', 5001, 2469.12, 5001, '5001/3', 10, 3))"));
    }

    // The rows `linhas` (values of mark, number, value, due date, issue,
    // invoice, its total, document, instalment text, receivable,
    // instalment) with their customer.
    static std::unique_ptr<TQuery> abre(const QString &linhas)
    {
        // The VALUES rows are cross-joined with a one-row subquery of party 100's customer data,
        // so every given row carries the same customer columns plus a constant `dtvenc` of
        // 2024-03-05. If party 100 had no `cli` or `mun` row, the cross join would yield no rows
        // at all.
        return AbreConsulta(QStringLiteral("select * from (values ") + linhas + QStringLiteral(R"() v(chk, n, valor,
  dvenc, dlan, nfnum, nfvc, documento, cod_parcela_texto, cprcod, cod_parcela)
cross join (select par.parcod, par.pardes, par.parcnpjcpf, par.parierg, cliruacob, clibaicob, clicepcob, clifonecob, mundes,
  munufsigla, 'CENTRO' as locdes, 1 as empcod, par.parcod as clicod, 50 as rcacod, 'JOAO' as rcafan, v2.dtvenc
  from par join cli on cliparcod = par.parcod join mun on muncod = climuncodcob
  cross join (select date '2024-03-05' as dtvenc) v2 where par.parcod = 100) c
order by n)"));
    }

    // Prints `rotina` into a fresh output: open it, let the routine write, close it, and only then
    // read the result back.
    QByteArray imprime(const QString &destino, const std::function<void(kv::SaidaImpressao &)> &rotina)
    {
        const QString arquivo = NaMesa("Duplicata.txt");
        kv::SaidaImpressao saida(destino, arquivo);
        saida.Abre();
        rotina(saida);
        saida.Fecha();
        // Any destination other than the file is read from the desktop's lpt1.prn. That only holds
        // when the port was first mapped onto that file with PortaArquivo, as the promissory-note
        // test does.
        return kv::test::LeArquivo(destino == kv::DestinoArquivo ? arquivo : desktop.filePath("lpt1.prn"));
    }
};

TEST(DuplicatasTexto, KindZeroOnAPortSetsUpOnceAndEndsEachFormWithAFormFeed)
{
    Duplicatas t;
    // Registers the program's print routines. The three calls at the end undo this and clear both
    // hooks, so later tests in the same process start without them.
    kv::RegistraImpressao();
    // The port is a raw queue of the print server.
    kv::test::ServidorImpressao servidor;
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    const QString porta = "LPT1";
    // Maps port LPT1 in the registry to the print server's queue, with the "cups:" prefix, so the
    // port output reaches the server as a job.
    TRegistroWindows().GravarTexto("PortasImpressora", "LPT1=cups:" + servidor.Fila());
    // Through the core routine the receivables screens call.
    kv::SaidaImpressao saida(porta, QString());
    saida.Abre();
    ImprimeDuplicatasMarcadas(saida, porta, t.parcelas.get(), "chk", 0);
    saida.Fecha();
    const auto job = servidor.AguardaJob(1);
    ASSERT_TRUE(job.has_value());
    const QByteArray texto = job->dados;
    kv::test::ComparaGolden(texto, "duplicata_tipo0.prn");
    // The explicit length of 15 is needed because the literal holds a zero byte as its third byte.
    // Without the length, the QByteArray would stop after two bytes.
    const QByteArray configuracao("\x1bx\x00\x1b!\x01\x1b\x0f\x1b\x30\x1b\x43\x2c\x1bO", 15);
    EXPECT_TRUE(texto.startsWith(configuracao));
    EXPECT_EQ(texto.count(configuracao), 1);
    // Rows 1 and 3 ("x" is not a mark): two forms of 32 lines.
    const QList<QByteArray> formas = texto.mid(configuracao.size()).split('\x0c');
    ASSERT_EQ(formas.size(), 3);
    EXPECT_EQ(formas[0].count("\r\n"), 32);
    EXPECT_EQ(formas[1].count("\r\n"), 32);
    EXPECT_TRUE(formas[2].isEmpty());
    // Row 1's 1234.56 appears as "1.234,56", padded to 20 columns between the two escape pairs and
    // followed by '|'.
    EXPECT_TRUE(formas[0].contains("\x1bG      1.234,56      \x1bH|"));
    // 05/05/26 is row 2's due date of 2026-05-05. Its absence shows that the lowercase "x" row was
    // skipped.
    EXPECT_FALSE(texto.contains("05/05/26"));
    kv::LimpaRegistrosImpressao();
    kv::ImprimeDuplicatasMarcadasHook = {};
    kv::ImprimeNotasPromissoriasMarcadasHook = {};
}

// Each kind from 0 to 4 is printed to the file. Kinds 3 and 4 get an empty mark-column name, and
// kind 4 is expected to write nothing.
TEST(DuplicatasTexto, EachKindToTheFileKeepsItsMarks)
{
    Duplicatas t;
    struct Caso {
        int tipo;
        const char *marca;
        const char *golden;
    } casos[] = {
        {0, "chk", "duplicata_tipo0.txt"},
        {1, "chk", "duplicata_tipo1.txt"},
        {2, "chk", "duplicata_tipo2.txt"},
        {3, "", "duplicata_tipo3.txt"},
        {4, "", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        const QByteArray texto = t.imprime(kv::DestinoArquivo, [&](kv::SaidaImpressao &s) {
            kv::DuplicatasMarcadas(s, kv::DestinoArquivo, t.parcelas.get(), c.marca, c.tipo);
        });
        // The same query serves every case, and every call, even kind 4's empty one, must leave it
        // at Eof.
        EXPECT_TRUE(t.parcelas->Eof());
        if (!c.golden) {
            EXPECT_TRUE(texto.isEmpty());
            continue;
        }
        kv::test::ComparaGolden(texto, c.golden);
        // Unlike the port output in the first test, the file does not start with the set-up bytes.
        EXPECT_FALSE(texto.startsWith("\x1bx"));
    }
    const auto le = [](const char *nome) { return kv::test::LeArquivo(kv::test::Fixture(nome)); };
    // These checks read the golden fixtures themselves. Kind 0's file holds two forms with seven
    // of these pairs each, and it keeps its two form feeds.
    EXPECT_EQ(le("duplicata_tipo0.txt").count("\x1bG"), 2 * 7);
    EXPECT_EQ(le("duplicata_tipo0.txt").count('\x0c'), 2);
    EXPECT_TRUE(le("duplicata_tipo2.txt").contains('\x0e'));
    // Twenty reais need one line of words: the second line stays empty.
    const QList<QByteArray> tipo2 = le("duplicata_tipo2.txt").split('\n');
    // QList::value returns an empty array past the end, so a file shorter than 81 lines fails both
    // alternatives.
    EXPECT_TRUE(tipo2.value(47 + 33).trimmed() == "\x0e" || tipo2.value(47 + 33).startsWith("\x0e     "));
    // Without a mark column every row prints, "x" included.
    EXPECT_EQ(le("duplicata_tipo3.txt").count('\x15'), 3 * 3);
}

// The trade bills wrap the amount in words into lines of their form: a long
// amount goes on over the blank lines under them, every word printed and the
// form as long as with a short amount; the figures whole.
TEST(DuplicatasTexto, TheAmountInWordsLosesNoWord)
{
    Duplicatas t;
    // Replaces the fixture's rows with a single marked row whose value and invoice total are both
    // `valor`, then prints the given kind to the file.
    const auto imprime = [&t](int tipo, const char *valor) {
        t.parcelas = Duplicatas::abre(QStringLiteral("('X', 1, %1, date '2026-04-05', date '2026-03-05', 5001, %1, "
                                                     "1234567, '1234567/1', 10, 1)")
                                          .arg(QString::fromLatin1(valor)));
        return t.imprime(kv::DestinoArquivo, [&](kv::SaidaImpressao &s) {
            kv::DuplicatasMarcadas(s, kv::DestinoArquivo, t.parcelas.get(), "chk", tipo);
        });
    };
    for (const int tipo : {2, 3}) {
        // The line count for 20.00, whose words fit on one line, is the baseline that longer
        // amounts must match.
        const int linhasCurtas = static_cast<int>(imprime(tipo, "20.00").count('\n'));
        for (const char *valor : {"123456.78", "9999999.99"}) {
            SCOPED_TRACE(testing::Message() << "kind " << tipo << ", " << valor);
            const QByteArray texto = imprime(tipo, valor);
            // Kind 3 is compared against the words with accents removed.
            QString extenso = ValorPorExtenso(true, kv::Decimal::fromString(QString::fromLatin1(valor)));
            if (tipo == 3)
                extenso = RemoveAcentos(extenso);
            QByteArray corrido = texto;
            // The shift bytes and CRLFs are turned into blanks and then simplified. This rejoins
            // words that wrap across lines, so the whole phrase can be searched in CP1252.
            corrido.replace('\x0e', ' ').replace('\x15', ' ').replace("\r\n", " ");
            EXPECT_TRUE(corrido.simplified().contains(kv::test::Cp1252(extenso.toUtf8().constData())))
                << texto.constData();
            EXPECT_EQ(texto.count('\n'), linhasCurtas);
            const QString numero = kv::Decimal::fromString(QString::fromLatin1(valor)).format(u"#,##0.00");
            // Kind 2 prints the figures twice and kind 3 once, each in the pattern's grouping.
            EXPECT_EQ(texto.count(numero.toLatin1()), tipo == 2 ? 2 : 1);
        }
    }
}

TEST(DuplicatasTexto, PromissoryNoteDueDateAndAmountInWords)
{
    Duplicatas t;
    const QByteArray arquivo = t.imprime(kv::DestinoArquivo, [&](kv::SaidaImpressao &s) {
        kv::NotasPromissoriasMarcadas(s, kv::DestinoArquivo, t.parcelas.get(), "chk", 0);
    });
    kv::test::ComparaGolden(arquivo, "promissoria.txt");
    EXPECT_FALSE(arquivo.contains('\x0c'));
    EXPECT_TRUE(arquivo.contains("| Vencimento:  05 de mar\xe7o de 2024 |"));
    EXPECT_TRUE(arquivo.contains("CNPJ/CPF: 12345678000195 ou a sua ordem a quantia de: um mil duzentos e trinta e quatro   |\r\n"
                                 "  | reais e cinquenta e seis centavos em moeda corrente desse pais."))
        << arquivo.toStdString();
    // Maps LPT1 onto the desktop's lpt1.prn, so imprime's port branch reads what the routine sent
    // to the port.
    const QString porta = t.PortaArquivo("LPT1", t.desktop.filePath("lpt1.prn"));
    const QByteArray impressa = t.imprime(porta, [&](kv::SaidaImpressao &s) {
        // Kinds 0 and 1 print into one output.
        kv::NotasPromissoriasMarcadas(s, porta, t.parcelas.get(), "chk", 0);
        kv::NotasPromissoriasMarcadas(s, porta, t.parcelas.get(), "chk", 1);
    });
    EXPECT_EQ(impressa.count('\x0c'), 2);
    // Across both calls into the same output, this byte triple appears only once, while a form
    // feed ends each form.
    EXPECT_EQ(impressa.count("\x1b\x43\x1d"), 1);
}

} // namespace
