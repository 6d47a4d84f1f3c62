// The data of a reduction Z: the cleared text, a filled record against its
// golden file, the derived totals that never overwrite a driver's value, the
// movement date, and the default assembly from the readers, which loses only
// what fails.
#include "ecf/tests/ApoioECF.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Parses a Latin-1 literal as an exact kv::Decimal, so expected totals such as "1000.005" keep
// every decimal they are written with.
kv::Decimal dec(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// Builds a rate from its index, percentage, kind ('T' or 'S') and day total, and returns the raw
// pointer for the caller to pass to AdicionaAliquota or to a driver's rate list.
TRURoECFAliquota *aliquota(const char *indice, const char *valor, char tipo, const char *total)
{
    auto *a = new TRURoECFAliquota;
    a->Indice = QString::fromLatin1(indice);
    a->Aliquota = dec(valor);
    a->SetTipo(QLatin1Char(tipo));
    a->Total = dec(total);
    return a;
}

TEST(DadosReducaoZTest, AClearedRecordGivesItsThreeHeadersAndTheirEmptyLines)
{
    TRURoECFDadosRZ rz;
    // A fresh record prints only its three section headers, each followed by an empty line, all
    // with CRLF line ends; no field line appears for any cleared value.
    EXPECT_EQ(rz.MontaDadosReducaoZ(), QStringLiteral("[ECF]\r\n\r\n[Totalizadores]\r\n\r\n[OutrasICMS]\r\n\r\n"));
    rz.CalculaTotais();  // nothing to derive from an empty day
    // Indefinido marks a value as unset and is distinct from zero; an empty day leaves all three
    // derived totals at it.
    EXPECT_EQ(rz.VendaBruta, TRURoECFDadosRZ::Indefinido);
    EXPECT_EQ(rz.VendaLiquida, TRURoECFDadosRZ::Indefinido);
    EXPECT_EQ(rz.TotalNaoFiscal, TRURoECFDadosRZ::Indefinido);
}

TEST(DadosReducaoZTest, AFilledRecordMatchesItsGoldenFileByteForByte)
{
    TRURoECFDadosRZ rz;
    rz.DataECF = QDateTime(QDate(2026, 3, 16), QTime(0, 5, 1));
    // The movement date is passed with a time of day; only its date survives, as the next test
    // checks.
    rz.SetDataDoMovimento(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
    rz.DataHoraEmissao = QDateTime(QDate(2026, 3, 16), QTime(0, 5, 9));
    rz.NumSerie = QStringLiteral("BE0512345");
    rz.NumECF = QStringLiteral("001");
    rz.NumLoja = QStringLiteral("002");
    rz.NumCOOInicial = QStringLiteral("000120");
    rz.NumCOO = 187;
    rz.NumCRZ = 42;
    rz.NumCRO = 1;
    rz.NumGNF = 5;
    rz.NumCCF = 60;
    rz.NumGNFC = 5;
    rz.NumCFC = 0;
    rz.GrandeTotal = dec("123456.78");
    rz.TotalDescontos = dec("1.5");
    rz.TotalCancelamentos = dec("10");
    rz.TotalAcrescimos = dec("0.25");
    rz.TotalTroco = dec("3");
    rz.TotalSubstituicaoTributaria = dec("20");
    rz.TotalIsencao = dec("0");
    // Four 'T' rates and one 'S' rate; AdicionaAliquota files each into the ICMS or the ISSQN list
    // by its kind, which the assertions below count.
    rz.AdicionaAliquota(aliquota("01", "7", 'T', "70"));
    rz.AdicionaAliquota(aliquota("02", "12", 'T', "0"));
    rz.AdicionaAliquota(aliquota("03", "18", 'T', "1000.005"));
    rz.AdicionaAliquota(aliquota("04", "5", 'S', "40"));
    rz.AdicionaAliquota(aliquota("05", "100", 'T', "1"));
    auto *cnf = new TRURoECFComprovanteNaoFiscal;
    cnf->Indice = QStringLiteral("5");
    cnf->Descricao = QStringLiteral("SANGRIA");
    cnf->Total = dec("50");
    cnf->Contador = 2;
    rz.NaoFiscais.Add(cnf);
    auto *rg = new TRURoECFRelatorioGerencial;
    rg->Indice = QStringLiteral("123");
    rg->Descricao = QStringLiteral("TEF");
    rg->Contador = 7;
    rz.RelatoriosGerenciais.Add(rg);
    auto *fpg = new TRURoECFFormaPagamento;
    fpg->Indice = QStringLiteral("01");
    fpg->Descricao = QStringLiteral("DINHEIRO");
    fpg->Total = dec("1111.1");
    rz.MeiosDePagamento.Add(fpg);
    // CalculaTotais derives only the totals still unset. Here that is TotalICMS, TotalISSQN, the
    // gross and net sales and TotalNaoFiscal, all from the rates, receipts and sums set above.
    rz.CalculaTotais();

    // Each rate sits in its kind's list, numbered there.
    ASSERT_EQ(rz.AliquotasICMS().size(), 4u);
    ASSERT_EQ(rz.AliquotasISSQN().size(), 1u);
    // Sequencia counts within each kind's list. The one ISSQN rate is 1 although it was added
    // fourth, and the fourth ICMS rate is 4.
    EXPECT_EQ(rz.AliquotasISSQN()[0]->Sequencia, 1);
    EXPECT_EQ(rz.AliquotasICMS()[3]->Sequencia, 4);
    // 70 + 0 + 1000.005 + 1 = 1071.005, so the ICMS total keeps the third decimal, and a rate with
    // a zero total still counts in its list.
    EXPECT_EQ(rz.TotalICMS, dec("1071.005"));
    EXPECT_EQ(rz.TotalISSQN, dec("40"));
    EXPECT_EQ(rz.VendaBruta, dec("1142.505"));
    // The expected net equals the gross less cancellations, discounts and the ISSQN total:
    // 1142.505 − 10 − 1.5 − 40 = 1091.005.
    EXPECT_EQ(rz.VendaLiquida, dec("1091.005"));
    EXPECT_EQ(rz.TotalNaoFiscal, dec("50"));
    // Compared byte for byte, so any change in field order, number format or line ends must be
    // mirrored in reducao_z.txt.
    EXPECT_EQ(rz.MontaDadosReducaoZ().toUtf8(), kv::test::arquivoGolden(QStringLiteral("reducao_z.txt")));
}

TEST(DadosReducaoZTest, DerivedTotalsNeverOverwriteWhatADriverSet)
{
    TRURoECFDadosRZ rz;
    rz.AdicionaAliquota(aliquota("01", "18", 'T', "100"));
    rz.AdicionaAliquota(aliquota("02", "5", 'S', "10"));
    auto *cnf = new TRURoECFComprovanteNaoFiscal;
    cnf->Total = dec("7");
    rz.NaoFiscais.Add(cnf);
    // A value the test sets counts as set even when it is zero or a default Decimal, and
    // CalculaTotais leaves it alone.
    rz.TotalNaoFiscal = kv::Decimal();
    rz.TotalICMS = dec("99");
    rz.TotalISSQN = dec("0");
    rz.VendaBruta = dec("500");
    rz.VendaLiquida = dec("0");
    rz.CalculaTotais();
    // The rates and the receipt would give 100, 10 and 7, yet none of the five values set above
    // changes. The zero written with dec("0") compares equal to kv::Decimal().
    EXPECT_EQ(rz.TotalNaoFiscal, kv::Decimal());
    EXPECT_EQ(rz.TotalICMS, dec("99"));
    EXPECT_EQ(rz.TotalISSQN, kv::Decimal());
    EXPECT_EQ(rz.VendaBruta, dec("500"));
    EXPECT_EQ(rz.VendaLiquida, kv::Decimal());

    // Only the unset ones are filled: net sales from a gross set by the driver.
    rz.VendaLiquida = TRURoECFDadosRZ::Indefinido;
    // 500 − 20 = 480. The zero ISSQN total takes nothing off the gross that the driver set.
    rz.TotalCancelamentos = dec("20");
    rz.CalculaTotais();
    EXPECT_EQ(rz.VendaLiquida, dec("480"));
    // Gross sales made of zeros stay unset.
    TRURoECFDadosRZ vazio;
    // Every part of the gross is zero here, so VendaBruta stays Indefinido and its line is left
    // out of the text.
    vazio.TotalIsencao = kv::Decimal();
    vazio.AdicionaAliquota(aliquota("01", "18", 'T', "0"));
    vazio.CalculaTotais();
    EXPECT_EQ(vazio.VendaBruta, TRURoECFDadosRZ::Indefinido);
    EXPECT_FALSE(vazio.MontaDadosReducaoZ().contains(QStringLiteral("VendaBruta")));
}

TEST(DadosReducaoZTest, TheMovementDateKeepsTheDateOnlyAndZeraClearsEverything)
{
    TRURoECFDadosRZ rz;
    rz.SetDataDoMovimento(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
    EXPECT_EQ(rz.DataDoMovimento(), QDate(2026, 3, 15));
    // Midnight keeps the same date; no time of day moves the stored date.
    rz.SetDataDoMovimento(QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    EXPECT_EQ(rz.DataDoMovimento(), QDate(2026, 3, 15));
    rz.NumGNFC = 5;
    // NumGNFC set alone still makes both the NumNFC and the NumGNFC lines print 000005, padded to
    // six digits.
    EXPECT_TRUE(rz.MontaDadosReducaoZ().contains(QStringLiteral("NumNFC = 000005\r\nNumGNFC = 000005\r\n")));
    rz.AdicionaAliquota(aliquota("01", "18", 'T', "1"));
    // Zera empties the combined rate list and the per-kind lists, invalidates the movement date
    // and puts the counters back to -1.
    rz.Zera();
    EXPECT_EQ(rz.TodasAliquotas().Count(), 0);
    EXPECT_TRUE(rz.AliquotasICMS().empty());
    EXPECT_FALSE(rz.DataDoMovimento().isValid());
    EXPECT_EQ(rz.NumGNFC, -1);
}

// A driver whose readers answer a day's figures, some of them failing.
class DriverDia : public kv::test::DriverTeste
{
public:
    using DriverTeste::DriverTeste;
    QDateTime DataHora() override { return QDateTime(QDate(2026, 3, 16), QTime(0, 5, 1)); }
    QDateTime DataMovimento() override { return QDateTime(QDate(2026, 3, 15), QTime(23, 0)); }
    QString NumSerie() override { return QStringLiteral("BE0512345"); }
    // Throws, so the default assembly must drop the NumSerieMFD line and go on with the other
    // readers.
    QString NumSerieMFD() override { throw ERURoECFErro(QStringLiteral("sem MFD")); }
    QString NumCupom() override { return QStringLiteral("000187"); }
    QString NumCRZ() override { return QStringLiteral("42"); }
    // A non-numeric counter: the assembled text shows NumCCF = 000000.
    QString NumCCF() override { return QStringLiteral("abc"); }
    // Throws, so no GrandeTotal line is written.
    kv::Decimal GrandeTotal() override { throw ERURoECFErro(QStringLiteral("sem GT")); }
    kv::Decimal TotalCancelamentos() override { return kv::Decimal(10); }
    // Added to the 10 cancelled: the text shows TotalCancelamentos = 12,00.
    kv::Decimal TotalCancelamentosEmAberto() override { return kv::Decimal(2); }
    kv::Decimal TotalSubstituicaoTributaria() override { return kv::Decimal(20); }
    void CarregaAliquotas() override
    {
        TRURoECFClass::CarregaAliquotas();
        // Three rates, each with a zero total. "T2" has a non-numeric index and no total, so it is
        // the one left out of the [Aliquotas] section.
        fpAliquotas->Add(aliquota("01", "18", 'T', "0"));
        fpAliquotas->Add(aliquota("T2", "12", 'T', "0"));
        fpAliquotas->Add(aliquota("S3", "5", 'S', "40"));
    }
    // Sets the first rate's total to 100 after loading, which is why "01T1800 = 100,00" appears.
    // The S rate, copied with its total 40, is numbered 02 in the text.
    void LerTotaisAliquota() override { GetAliquotas()->Objects(0)->Total = kv::Decimal(100); }
};

TEST(DadosReducaoZTest, TheDefaultAssemblyReadsThroughTheComponentAndLosesOnlyWhatFails)
{
    kv::test::ComponenteTeste componente;
    DriverDia ecf(&componente);
    // The component and the driver must point at each other before DadosReducaoZ, whose readers go
    // through the component and are logged in Chamadas.
    componente.driver = &ecf;
    const QString texto = ecf.DadosReducaoZ();
    EXPECT_TRUE(componente.Chamadas.contains(QStringLiteral("Leitura NumSerie")));
    // The dates print as dd/MM/yy. NumLoja 001 and the zero NumGNF come from readers this driver
    // does not override.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("[ECF]\r\nDataECF = 16/03/26\r\nDataMovimento = 15/03/26\r\n"
                                                "NumSerie = BE0512345\r\nNumECF = 001\r\nNumLoja = 001\r\n"
                                                "NumCOO = 000187\r\nNumCRZ = 000042\r\nNumCRO = 000001\r\n"
                                                "NumGNF = 000000\r\nNumCCF = 000000\r\n")))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("NumSerieMFD")));
    EXPECT_FALSE(texto.contains(QStringLiteral("GrandeTotal")));
    // Amounts print with a comma and two decimals.
    EXPECT_TRUE(texto.contains(QStringLiteral("TotalCancelamentos = 12,00\r\n")));
    // Rates with a total, or with a numeric index, are copied.
    EXPECT_TRUE(texto.contains(QStringLiteral("[Aliquotas]\r\n01T1800 = 100,00\r\n02S0500 = 40,00\r\n")));
    // The base's reader answers 0 for the gross sales: a value read is never recomputed.
    EXPECT_TRUE(texto.contains(QStringLiteral("[Totalizadores]\r\nVendaBruta = 0,00\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("TotalSubstituicaoTributaria = 20,00\r\n")));
    // No receipts or payment forms are loaded here, so both sections are left out entirely.
    EXPECT_FALSE(texto.contains(QStringLiteral("[NaoFiscais]")));
    EXPECT_FALSE(texto.contains(QStringLiteral("[MeiosDePagamento]")));
}

} // namespace
