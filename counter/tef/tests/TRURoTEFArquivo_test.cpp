/*
 * Exercises the key-value exchange files. TRURoInformacao holds one value and converts it to and
 * from money, dates, times, integers, text and bytes. TRURoTEFLinha parses and builds a single
 * "NNN-SSS = value" line. TRURoTEFArquivo collects lines by key and reads or writes them as a
 * file. Most tests write through GravaInformacao and GravarArquivo, read back through LeArquivo
 * and LeInformacao, and compare both the value and the line text. Other tests cover malformed
 * values, short dates, missing and oversized files, the rename-based write and TRURoTEFParametros.
 */
#include "counter/tef/TRURoTEFArquivo.h"

#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::Decimal;

// Builds a Decimal from a literal such as "10.00".
Decimal dinheiro(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// Returns the file's raw bytes, or an empty array when it cannot be opened.
QByteArray conteudoDe(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One value kind: how it is written into a holder, how it is read back,
// and the text the file carries.
struct CasoIda
{
    const char *nome;
    std::function<void(TRURoInformacao &)> grava;
    // True when the value read back from the file equals the one written; for empty text, an
    // absent field reads back as a single blank.
    std::function<bool(TRURoInformacao &)> confere;
    QString linhaEsperada;  // the line of field 010-000, empty when omitted
};

TEST(TRURoTEFArquivoTroca, EveryValueKindWrittenToAFileReadsBackEqual)
{
    // Contains a tab, CR/LF, a control byte, a literal backslash sequence and trailing blanks. In
    // the file, bytes below 32 become uppercase \xNN and the backslash itself becomes \x5C, so the
    // literal "\x41" is not read back as "A".
    const QString controle = QStringLiteral("a\tb\r\nc\x01 \\x41 fim  ");
    // The length 9 is given explicitly so the leading NUL byte is kept.
    const QByteArray binario("\x00\x1f\x80\xff\\x41z", 9);
    // Money is written in cents with no separator: 10.00 becomes 1000 and 0.01 becomes 001. The
    // last four cases write empty or zero values, which leave the line out entirely.
    const std::vector<CasoIda> casos = {
        {"money", [](TRURoInformacao &i) { i.SetAsValor(dinheiro("10.00")); },
         [](TRURoInformacao &i) { return i.AsValor() == dinheiro("10"); }, QStringLiteral("010-000 = 1000")},
        {"cents", [](TRURoInformacao &i) { i.SetAsValor(dinheiro("0.01")); },
         [](TRURoInformacao &i) { return i.AsValor() == dinheiro("0.01"); }, QStringLiteral("010-000 = 001")},
        {"large money", [](TRURoInformacao &i) { i.SetAsValor(dinheiro("123456.78")); },
         [](TRURoInformacao &i) { return i.AsValor() == dinheiro("123456.78"); },
         QStringLiteral("010-000 = 12345678")},
        {"date", [](TRURoInformacao &i) { i.SetAsData(QDate(2024, 12, 31)); },
         [](TRURoInformacao &i) { return i.AsData() == QDate(2024, 12, 31); }, QStringLiteral("010-000 = 31122024")},
        {"time", [](TRURoInformacao &i) { i.SetAsHora(QTime(13, 5, 7)); },
         [](TRURoInformacao &i) { return i.AsHora() == QTime(13, 5, 7); }, QStringLiteral("010-000 = 130507")},
        {"integer", [](TRURoInformacao &i) { i.SetAsInteger(1234); },
         [](TRURoInformacao &i) { return i.AsInteger() == 1234; }, QStringLiteral("010-000 = 1234")},
        {"64-bit integer", [](TRURoInformacao &i) { i.SetAsInt64(9876543210LL); },
         [](TRURoInformacao &i) { return i.AsInt64() == 9876543210LL; }, QStringLiteral("010-000 = 9876543210")},
        {"text with control bytes and trailing blanks", [&](TRURoInformacao &i) { i.SetAsString(controle); },
         [&](TRURoInformacao &i) { return i.AsString() == controle; },
         QStringLiteral("010-000 = a\\x09b\\x0D\\x0Ac\\x01 \\x5Cx41 fim  ")},
        {"bytes below 32 and above 127", [&](TRURoInformacao &i) { i.SetAsBinario(binario); },
         [&](TRURoInformacao &i) { return i.AsBinario() == binario; },
         QStringLiteral("010-000 = \\x00\\x1F\\x80\\xFF\\x5Cx41z")},
        {"accented text", [](TRURoInformacao &i) { i.SetAsString(QStringLiteral("Cartão de crédito")); },
         [](TRURoInformacao &i) { return i.AsString() == QStringLiteral("Cartão de crédito"); },
         QStringLiteral("010-000 = Cartão de crédito")},
        {"empty text", [](TRURoInformacao &i) { i.SetAsString(QString()); },
         [](TRURoInformacao &i) { return i.AsString() == QStringLiteral(" "); }, QString()},
        {"zero money", [](TRURoInformacao &i) { i.SetAsValor(Decimal()); },
         [](TRURoInformacao &i) { return i.AsValor().isZero(); }, QString()},
        {"no date", [](TRURoInformacao &i) { i.SetAsData(QDate()); },
         [](TRURoInformacao &i) { return !i.AsData().isValid(); }, QString()},
        {"zero integer", [](TRURoInformacao &i) { i.SetAsInteger(0); },
         [](TRURoInformacao &i) { return i.AsInteger() == 0; }, QString()},
    };
    QTemporaryDir pasta;
    for (const CasoIda &c : casos) {
        SCOPED_TRACE(c.nome);
        TRURoTEFArquivo arquivo;
        // Field 000-000 gives the file its command, CRT.
        arquivo.GravaInformacao(0, 0, QStringLiteral("CRT"));
        TRURoInformacao info;
        c.grava(info);
        arquivo.GravaInformacao(10, 0, info);
        const QString nome = pasta.filePath(QStringLiteral("ida.001"));
        arquivo.GravarArquivo(nome, true);

        TRURoTEFArquivo lido;
        lido.LeArquivo(nome);
        EXPECT_TRUE(c.confere(*lido.LeInformacao(10, 0)));
        // Omitted values are checked by the line's absence, with AchaLinha returning -1.
        if (c.linhaEsperada.isEmpty())
            EXPECT_EQ(lido.AchaLinha(10, 0), -1);
        else
            EXPECT_EQ(lido.StringList().value(lido.AchaLinha(10, 0)), c.linhaEsperada);
    }
}

TEST(TRURoTEFArquivoTroca, LinesComeOutSortedByKeyWithCrLfAndTheLastValueKept)
{
    TRURoTEFArquivo arquivo;
    // Keys are written out of order, and 001-000 is written twice. The output is sorted by key,
    // keeps the last value "2", writes 1.5 as 150 and leaves out the zero money in 004-000.
    arquivo.GravaInformacao(999, 999, QStringLiteral("0"));
    arquivo.GravaInformacao(29, 12, QStringLiteral("linha"));
    arquivo.GravaInformacao(1, 0, QStringLiteral("1"));
    arquivo.GravaInformacao(0, 0, QStringLiteral("ADM"));
    arquivo.GravaInformacao(1, 0, QStringLiteral("2"));
    TRURoInformacao valor;
    valor.SetAsValor(dinheiro("1.5"));
    arquivo.GravaInformacao(QStringLiteral("003-000"), valor);
    valor.SetAsValor(Decimal());
    arquivo.GravaInformacao(QStringLiteral("004-000"), valor);

    QTemporaryDir pasta;
    const QString nome = pasta.filePath(QStringLiteral("req.001"));
    arquivo.GravarArquivo(nome);
    EXPECT_EQ(conteudoDe(nome),
              QByteArray("000-000 = ADM\r\n001-000 = 2\r\n003-000 = 150\r\n029-012 = linha\r\n999-999 = 0\r\n"));

    // Zero money removes a field that was there.
    arquivo.GravaInformacao(QStringLiteral("003-000"), valor);
    EXPECT_EQ(arquivo.AchaLinha(3, 0), -1);
    EXPECT_EQ(arquivo.Count(), 4);
}

TEST(TRURoTEFArquivoTroca, KeysPrintWideIdentificationsAndParseBack)
{
    EXPECT_EQ(TRURoTEFLinha::MontaChave(0, 0), QStringLiteral("000-000"));
    EXPECT_EQ(TRURoTEFLinha::MontaChave(29, 12), QStringLiteral("029-012"));
    // An identification above 999 takes as many digits as it needs; the sequence stays three
    // digits.
    EXPECT_EQ(TRURoTEFLinha::MontaChave(1234, 5), QStringLiteral("1234-005"));

    TRURoTEFArquivo arquivo;
    arquivo.GravaInformacao(1234, 5, QStringLiteral("x"));
    // The only line written sits at index 0.
    TRURoTEFLinha *linha = arquivo.Linhas(0);
    EXPECT_EQ(linha->Identificacao(), 1234);
    EXPECT_EQ(linha->Sequencia(), 5);
    EXPECT_EQ(linha->Chave(), QStringLiteral("1234-005"));
}

TEST(TRURoTEFArquivoTroca, LinesKeepTrailingBlanksAndABareKeyHasAnEmptyValue)
{
    TRURoTEFLinha linha;
    // The value starts after "= ", and trailing blanks are kept.
    linha.SetLinha(QStringLiteral("010-000 = REDE  "));
    EXPECT_EQ(linha.Identificacao(), 10);
    EXPECT_EQ(linha.Informacao()->AsString(), QStringLiteral("REDE  "));

    // A key followed by "=" and nothing else gives empty text, not the single blank that an absent
    // field reads as.
    linha.SetLinha(QStringLiteral("028-000 ="));
    EXPECT_EQ(linha.Identificacao(), 28);
    EXPECT_EQ(linha.Informacao()->AsString(), QString());
    EXPECT_EQ(linha.Chave(), QStringLiteral("028-000"));

    // A line with no separator yields identification 0 and an empty key.
    linha.SetLinha(QStringLiteral("sem separador"));
    EXPECT_EQ(linha.Identificacao(), 0);
    EXPECT_EQ(linha.Chave(), QString());
}

TEST(TRURoTEFArquivoTroca, MalformedAndAbsentValuesReadAsZeroWithoutRaising)
{
    struct Caso
    {
        const char *valor;
    };
    // Covers letters, trailing garbage, empty, blanks only, an impossible date, an incomplete
    // escape and extra dots.
    const Caso casos[] = {{"abc"}, {"12x"}, {""}, {"  "}, {"99/99/9999"}, {"\\x4"}, {"1.2.3"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valor);
        TRURoInformacao info(QString::fromLatin1(c.valor));
        // Each conversion must fall back to a default value rather than throw.
        EXPECT_NO_THROW({
            (void)info.AsInteger();
            (void)info.AsValor();
            (void)info.AsData();
            (void)info.AsHora();
            (void)info.AsTimeStamp();
        });
        EXPECT_EQ(info.AsInteger(), 0);
        EXPECT_FALSE(info.AsData().isValid());
        EXPECT_EQ(info.AsHora(), QTime(0, 0));
        EXPECT_FALSE(info.AsTimeStamp().isValid());
    }
    // "abc" reads as zero money, and the incomplete escape "\x4" stays literal. "1.2.3" reads as
    // 1.23. "310299" would be day 31 of month 02, so the date is invalid. "256199" has hour 25, so
    // it reads as midnight.
    EXPECT_TRUE(TRURoInformacao(QStringLiteral("abc")).AsValor().isZero());
    EXPECT_EQ(TRURoInformacao(QStringLiteral("\\x4")).AsString(), QStringLiteral("\\x4"));
    EXPECT_EQ(TRURoInformacao(QStringLiteral("1.2.3")).AsValor(), dinheiro("1.23"));
    EXPECT_EQ(TRURoInformacao(QStringLiteral("310299")).AsData(), QDate());
    EXPECT_EQ(TRURoInformacao(QStringLiteral("256199")).AsHora(), QTime(0, 0));

    TRURoTEFArquivo arquivo;
    // Reading an absent key still returns a holder, which reads as a blank, zero and zero money.
    TRURoInformacao *ausente = arquivo.LeInformacao(40, 0);
    EXPECT_EQ(ausente->AsString(), QStringLiteral(" "));
    EXPECT_EQ(ausente->AsInteger(), 0);
    EXPECT_TRUE(ausente->AsValor().isZero());
}

TEST(TRURoTEFArquivoTroca, ShortDatesAndTimestampsTakeTheCurrentYear)
{
    // A six-digit DDMMYY date takes the current century, so "311224" gives century*100+24. A
    // ten-digit DDMMhhmmss timestamp takes the current year. AsTimeStampSQL reads the
    // fourteen-digit form that starts with the year.
    const int seculo = QDate::currentDate().year() / 100;
    EXPECT_EQ(TRURoInformacao(QStringLiteral("311224")).AsData(), QDate(seculo * 100 + 24, 12, 31));
    EXPECT_EQ(TRURoInformacao(QStringLiteral("0102131415")).AsTimeStamp(),
              QDateTime(QDate(QDate::currentDate().year(), 2, 1), QTime(13, 14, 15)));
    EXPECT_EQ(TRURoInformacao(QStringLiteral("20240229235959")).AsTimeStampSQL(),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
}

TEST(TRURoTEFArquivoTroca, AMissingFileNamesItselfAndAnOversizedOneReadsEmpty)
{
    QTemporaryDir pasta;
    TRURoTEFArquivo arquivo;
    arquivo.GravaInformacao(0, 0, QStringLiteral("CRT"));
    const QString ausente = pasta.filePath(QStringLiteral("intpos.sts"));
    // A missing file raises ERURoTEFArquivo naming the path, and also clears the lines written
    // before the read.
    try {
        arquivo.LeArquivo(ausente);
        FAIL() << "no exception";
    } catch (const ERURoTEFArquivo &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo: %1 não encontrado").arg(ausente));
    }
    EXPECT_EQ(arquivo.Count(), 0);

    const QString grande = pasta.filePath(QStringLiteral("grande.001"));
    QFile f(grande);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray linha("029-001 = ", 10);
    // Lines are appended until the file is larger than TamanhoMaximo; such a file reads as no
    // lines instead of raising.
    while (f.size() <= TRURoTEFArquivo::TamanhoMaximo)
        f.write(linha + QByteArray(200, 'x') + "\r\n");
    f.close();
    arquivo.LeArquivo(grande);
    EXPECT_EQ(arquivo.Count(), 0);
}

TEST(TRURoTEFArquivoTroca, AnEmptyListLeavesAnExistingFileAndTheRenamedWriteReplacesIt)
{
    QTemporaryDir pasta;
    const QString nome = pasta.filePath(QStringLiteral("RURo_Teste_001.tef"));
    TRURoTEFArquivo arquivo;
    arquivo.GravaInformacao(0, 0, QStringLiteral("CRT"));
    // The rename-based write leaves no ".tmp" file behind.
    arquivo.GravarArquivoPorRenomeacao(nome);
    EXPECT_EQ(conteudoDe(nome), QByteArray("000-000 = CRT\r\n"));
    EXPECT_FALSE(QFile::exists(nome + QStringLiteral(".tmp")));

    TRURoTEFArquivo vazio;
    // An empty TRURoTEFArquivo does not overwrite a file that already exists.
    vazio.GravarArquivo(nome);
    EXPECT_EQ(conteudoDe(nome), QByteArray("000-000 = CRT\r\n"));

    arquivo.GravaInformacao(0, 0, QStringLiteral("CNF"));
    arquivo.GravarArquivoPorRenomeacao(nome);
    EXPECT_EQ(conteudoDe(nome), QByteArray("000-000 = CNF\r\n"));
}

TEST(TRURoTEFArquivoTroca, NumberedParametersSetReplaceAndRemove)
{
    TRURoTEFParametros p;
    // Setting key 500 twice keeps the last value, and an unset key reads as empty text. Setting
    // empty text removes the key, so only "0=b" remains.
    p.SetValueInfo(500, QStringLiteral("a"));
    p.SetValueInfo(0, QStringLiteral("b"));
    p.SetValueInfo(500, QStringLiteral("c"));
    EXPECT_EQ(p.ValueInfo(500), QStringLiteral("c"));
    EXPECT_EQ(p.ValueInfo(50), QString());
    p.SetValueInfo(500, QString());
    EXPECT_EQ(p.Linhas(), QStringList{QStringLiteral("0=b")});
}

} // namespace
