// The software printer's memory: the first activation, the state events,
// the repair of old tables, and a state that survives locales and crashes.
#include "ApoioVirtual.h"

#include "platform/util/ArquivoIni.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>

#include <clocale>

#include <sys/file.h>

using kv::Decimal;

namespace kv::test {
namespace {

Decimal dec(const char *t) { return Decimal::fromString(QString::fromLatin1(t)); }

using EstadoVirtual = VirtualFixture;

TEST_F(EstadoVirtual, FirstActivationCreatesTheStateFileWithTheFixedTables)
{
    ASSERT_FALSE(QFile::exists(arquivo()));
    ativa();
    ASSERT_TRUE(QFile::exists(arquivo()));

    kv::ArquivoIni ini(arquivo());
    ini.Carregar();
    EXPECT_EQ(ini.ReadString(QStringLiteral("Variaveis"), QStringLiteral("Estado"), QString()), QStringLiteral("0"));
    QStringList aliquotas;
    for (int i = 0; i < driver().GetAliquotas()->Count(); ++i)
        aliquotas << driver().GetAliquotas()->Objects(i)->Indice + driver().GetAliquotas()->Objects(i)->Tipo();
    EXPECT_EQ(aliquotas.join(u','), QStringLiteral("F1T,I1T,N1T,FS1S,IS1S,NS1S"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Formas_Pagamento"), QStringLiteral("00"), QString()).section(u'|', 0, 2),
              QStringLiteral("00|TROCO|0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Formas_Pagamento"), QStringLiteral("01"), QString()).section(u'|', 0, 2),
              QStringLiteral("01|DINHEIRO|0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Comprovantes_nao_Fiscais"), QStringLiteral("00"), QString()).section(u'|', 0, 1),
              QStringLiteral("01|SANGRIA"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Comprovantes_nao_Fiscais"), QStringLiteral("01"), QString()).section(u'|', 0, 1),
              QStringLiteral("02|SUPRIMENTO"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Relatorios_Gerenciais"), QStringLiteral("00"), QString()),
              QStringLiteral("01|DIVERSOS|0"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RURO01NF\\d{12} $")).match(driver().NumSerie()).hasMatch())
        << driver().NumSerie().toStdString();
    EXPECT_TRUE(driver().MFD);
}

// The printer object is built on the machine's clock; its clock is the
// shop's, a zone behind: at 01:00 of the 11th on the machine it is 22:00 of
// the 10th in the shop. A memory made for the first time opens its day by
// the printer's clock, so its first document is not refused as dated
// before the day.
TEST_F(EstadoVirtual, AFirstMemoryOpensItsDayByThePrintersClock)
{
    agora = QDateTime(QDate(2026, 3, 11), QTime(1, 0));
    driver().Zera();
    agora = QDateTime(QDate(2026, 3, 10), QTime(22, 0));
    driver().Ativar();
    EXPECT_EQ(driver().DiaMovimento.date(), QDate(2026, 3, 10));
    EXPECT_EQ(mensagemDe([&] { driver().LeituraX(); }), "<nenhum erro>");
    EXPECT_EQ(driver().LeiturasX, 1);
    // A memory already made keeps its day.
    driver().Desativar();
    agora = QDateTime(QDate(2026, 3, 10), QTime(23, 0));
    driver().Ativar();
    EXPECT_EQ(driver().DiaMovimento, QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
}

TEST_F(EstadoVirtual, HandledStateEventsTouchNoFile)
{
    QStringList guardado;
    int leituras = 0;
    driver().QuandoGravarArqINI = [&](QStringList &linhas, bool &tratado) {
        guardado = linhas;
        tratado = true;
    };
    driver().QuandoLerArqINI = [&](QStringList &linhas, bool &tratado) {
        ++leituras;
        linhas = guardado;
        tratado = true;
    };
    ativa();
    EXPECT_EQ(driver().Estado(), estLivre);
    driver().AbreCupom();
    venda(QStringLiteral("F1"), "2", "1.50");
    driver().Zera();
    driver().Agora = [this] { return agora; };
    driver().LeArqINI();

    EXPECT_EQ(driver().Cupom.Itens.Count(), 1);
    EXPECT_EQ(driver().Subtotal(), dec("3.00"));
    EXPECT_GE(leituras, 2);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(EstadoVirtual, AFourEntryRateTableIsRepairedToSevenAtActivation)
{
    kv::ArquivoIni ini(arquivo());
    ini.WriteString(QStringLiteral("Variaveis"), QStringLiteral("Estado"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("Aliquotas"), QStringLiteral("00"), QStringLiteral("1|F1|0|T|10,5|"));
    ini.WriteString(QStringLiteral("Aliquotas"), QStringLiteral("01"), QStringLiteral("2|I1|0|T|2|"));
    ini.WriteString(QStringLiteral("Aliquotas"), QStringLiteral("02"), QStringLiteral("3|N1|0|T|3|"));
    ini.WriteString(QStringLiteral("Aliquotas"), QStringLiteral("03"), QStringLiteral("4|04|18|T|44,2|"));
    ini.WriteString(QStringLiteral("Formas_Pagamento"), QStringLiteral("00"), QStringLiteral("01|DINHEIRO|0|7|30/12/1899 00:00:00||"));
    ini.Gravar();

    ativa();
    TRURoECFAliquotas &a = *driver().GetAliquotas();
    ASSERT_EQ(a.Count(), 7);
    EXPECT_EQ(a.Objects(3)->Indice, QStringLiteral("FS1"));
    EXPECT_EQ(a.Objects(6)->Indice, QStringLiteral("07"));
    EXPECT_EQ(a.Objects(6)->Aliquota, Decimal(18));
    EXPECT_EQ(a.Objects(6)->Total, dec("44.2"));
    EXPECT_EQ(a.Objects(0)->Total, dec("10.5"));
    EXPECT_EQ(a.Objects(2)->Total, Decimal(3));
    // The old first form becomes DINHEIRO behind the change form.
    ASSERT_EQ(driver().GetFormasPagamento()->Count(), 2);
    EXPECT_EQ(driver().GetFormasPagamento()->Objects(0)->Descricao, QStringLiteral("TROCO"));
    EXPECT_EQ(driver().GetFormasPagamento()->Objects(1)->Total, Decimal(7));
    // The repair is saved.
    kv::ArquivoIni relido(arquivo());
    relido.Carregar();
    EXPECT_TRUE(relido.ReadString(QStringLiteral("Aliquotas"), QStringLiteral("06"), QString()).startsWith(QStringLiteral("7|07|18|T|")));
}

TEST_F(EstadoVirtual, TheStateWrittenUnderOneLocaleReadsBackUnderAnother)
{
    const QLocale antes;
    ativa();
    struct Restaura
    {
        QLocale l;
        ~Restaura()
        {
            QLocale::setDefault(l);
            std::setlocale(LC_ALL, "C");
        }
    } restaura{antes};

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    std::setlocale(LC_ALL, "pt_BR.UTF-8");
    driver().AbreCupom();
    venda(QStringLiteral("F1"), "3", "1234.567");
    venda(QStringLiteral("I1"), "1.5", "0.333");
    const QString escrito = lerArquivo(arquivo());
    const Decimal grandeTotal = driver().GrandeTotal();
    const QDate dia = driver().DataMovimento().date();

    for (const auto &[lingua, pais, c] : {std::tuple{QLocale::C, QLocale::AnyCountry, "C"},
                                          std::tuple{QLocale::English, QLocale::UnitedStates, "en_US.UTF-8"}}) {
        QLocale::setDefault(QLocale(lingua, pais));
        std::setlocale(LC_ALL, c);
        driver().LeArqINI();
        EXPECT_EQ(driver().GrandeTotal(), grandeTotal) << c;
        EXPECT_EQ(driver().DataMovimento().date(), dia) << c;
        EXPECT_EQ(driver().Cupom.Itens.Objects(0)->ValorUnit, dec("1234.567")) << c;
        EXPECT_EQ(driver().Subtotal(), dec("3704.20")) << c;  // 3703.70 + 0.50
        driver().GravaArqINI();
        EXPECT_EQ(lerArquivo(arquivo()), escrito) << c;
    }
}

TEST_F(EstadoVirtual, AWriteCutBeforeTheRenameKeepsThePreviousState)
{
    ativa();
    driver().AbreCupom();
    const QString antes = lerArquivo(arquivo());
    driver().AntesDeSubstituirArquivo = [] { throw ERURoECFErro(QStringLiteral("queda de energia")); };

    EXPECT_EQ(mensagemDe([&] { venda(QStringLiteral("F1"), "1", "5"); }), QStringLiteral("queda de energia"));
    EXPECT_EQ(lerArquivo(arquivo()), antes);
    // No temporary file is left beside the state and its lock.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("ruroecf001.ini"), QStringLiteral("ruroecf001.ini.lock")}));
    // The memory went back to the saved state, and a second try works.
    EXPECT_EQ(driver().Cupom.Itens.Count(), 0);
    EXPECT_EQ(driver().GrandeTotal(), Decimal());
    driver().AntesDeSubstituirArquivo = nullptr;
    venda(QStringLiteral("F1"), "1", "5");
    EXPECT_EQ(driver().GrandeTotal(), Decimal(5));
}

// Two screens (or two workstations) driving one printer: each object reads
// the state file before every command, so neither writes its own old copy
// over what the other printed. A and B sell in turn, A reads X, B cancels
// its last coupon and A takes the Z: one number each, the cancellation the
// coupon B printed last, and the day's records add up to every coupon.
TEST_F(EstadoVirtual, TwoObjectsOnOneStateFileAreOnePrinter)
{
    ativa();
    TRURoECFVirtual outro;
    TRURoECFVirtualClass &b = *outro.ECFVirtualClass();
    b.Agora = [this] { return agora; };
    b.NomeArqINI = arquivo();
    b.Ativar();
    const auto cupom = [](TRURoECFVirtualClass &d, const char *preco) {
        d.AbreCupom();
        d.VendeItem(QStringLiteral("7"), QStringLiteral("PRODUTO"), QStringLiteral("F1"), Decimal(1),
                    Decimal::fromString(QString::fromLatin1(preco)), Decimal(), QStringLiteral("UN"),
                    QStringLiteral("%"), QStringLiteral("D"), 0);
        d.SubtotalizaCupom(Decimal(), QString());
        d.EfetuaPagamento(QStringLiteral("01"), d.Subtotal(), QString(), false, 0);
        d.FechaCupom(QString(), 0);
        return d.NumCupom().toInt();
    };

    EXPECT_EQ(cupom(driver(), "2"), 1);
    EXPECT_EQ(cupom(b, "3"), 2);
    EXPECT_EQ(cupom(b, "5"), 3);
    EXPECT_EQ(driver().NumCupom().toInt(), 3);
    driver().LeituraX();
    EXPECT_EQ(b.NumCupom().toInt(), 4);
    EXPECT_EQ(cupom(b, "7"), 5);
    driver().CancelaCupom(0);
    EXPECT_EQ(b.NumCFC().toInt(), 1);
    EXPECT_EQ(b.TotalCancelamentos(), Decimal(7));
    EXPECT_EQ(b.VendaBruta(), Decimal(17));
    driver().ReducaoZ(agora);
    EXPECT_EQ(b.Estado(), estBloqueada);
    EXPECT_EQ(b.NumCRZ().toInt(), 1);

    const QStringList linhas = lerArquivo(driver().NomeArqSintegra()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList m, a, i;
    for (const QString &l : linhas) {
        if (l.startsWith(QStringLiteral("60M")))
            m << l.mid(57, 16);
        else if (l.startsWith(QStringLiteral("60A")))
            a << l.mid(31, 4).trimmed() + u'=' + l.mid(35, 12);
        else if (l.startsWith(QStringLiteral("60I")))
            i << QString::number(l.mid(33, 6).toInt()) + u':' + l.mid(94, 4).trimmed();
    }
    EXPECT_EQ(m, QStringList{QStringLiteral("0000000000001700")});
    EXPECT_EQ(a, (QStringList{QStringLiteral("CANC=000000000700"), QStringLiteral("F=000000001000")}));
    EXPECT_EQ(i, (QStringList{QStringLiteral("1:F"), QStringLiteral("2:F"), QStringLiteral("3:F"),
                              QStringLiteral("5:CANC")}));
}

// A command waits for another screen or workstation to finish its own on
// the same printer; one that holds the printer too long refuses it with
// nothing changed, and the next command goes through.
TEST_F(EstadoVirtual, ACommandWaitsForThePrinterHeldElsewhereAndIsRefusedAfterTheWait)
{
    ativa();
    driver().EsperaMemoriaMs = 200;
    const QString antes = lerArquivo(arquivo());
    QFile trava(arquivo() + QStringLiteral(".lock"));
    ASSERT_TRUE(trava.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(trava.handle(), LOCK_EX | LOCK_NB), 0);

    QElapsedTimer espera;
    espera.start();
    const QString recusa = mensagemDe([&] { driver().AbreCupom(); });
    EXPECT_GE(espera.elapsed(), 200);
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("A impressora %1 está em uso por outra tela ou estação")
                                      .arg(driver().fpNumSerie.trimmed())))
        << recusa.toStdString();
    EXPECT_EQ(lerArquivo(arquivo()), antes);

    ::flock(trava.handle(), LOCK_UN);
    driver().AbreCupom();
    EXPECT_EQ(driver().Estado(), estVenda);
}

// A state file lost while the printer's Sintegra file holds days of its
// serial: a new memory would number coupons and reductions from 1 again and
// its Z would replace those days. It is refused, saying how to restore the
// state; with no day of that serial in the file, a new memory starts.
TEST_F(EstadoVirtual, ALostStateFileIsRefusedWhileTheSintegraFileHoldsDaysOfTheSerial)
{
    driver().Zera();
    driver().fpNumSerie = QStringLiteral("ECFVIRTUAL10");
    driver().NomeArqINI = arquivo();
    driver().Ativar();
    driver().AbreCupom();
    venda(QStringLiteral("F1"), "1", "100");
    driver().SubtotalizaCupom(Decimal(), QString());
    driver().EfetuaPagamento(QStringLiteral("01"), Decimal(100), QString(), false, 0);
    driver().FechaCupom(QString(), 0);
    driver().ReducaoZ(agora);
    const QString sintegra = lerArquivo(driver().NomeArqSintegra());
    ASSERT_TRUE(sintegra.startsWith(QStringLiteral("60M20260310ECFVIRTUAL10")));
    const QString recusa =
        QStringLiteral("O arquivo de estado da impressora ECFVIRTUAL10 (\"%1\") não existe, mas o seu arquivo Sintegra "
                       "(\"%2\") já tem 1 dia(s) dela, o último em 10/03/2026: uma memória nova numeraria de novo, a "
                       "partir de 1, cupons e reduções que já constam dele. Nada foi impresso. Restaure \"%1\" da "
                       "cópia de segurança, ou copie-o da estação que usou esta impressora por último, e abra a "
                       "impressora de novo.")
            .arg(arquivo(), driver().NomeArqSintegra());

    // Lost under the active printer: its next command is refused.
    ASSERT_TRUE(QFile::remove(arquivo()));
    agora = agora.addDays(1);
    EXPECT_EQ(mensagemDe([&] { driver().LeituraX(); }), recusa);
    EXPECT_FALSE(QFile::exists(arquivo()));
    driver().Desativar();

    // Lost between two starts: the printer does not open.
    TRURoECFVirtual novo;
    TRURoECFVirtualClass &d = *novo.ECFVirtualClass();
    d.Agora = [this] { return agora; };
    d.fpNumSerie = QStringLiteral("ECFVIRTUAL10");
    d.NomeArqINI = arquivo();
    EXPECT_EQ(mensagemDe([&] { d.Ativar(); }), recusa);
    EXPECT_FALSE(d.Ativo());
    EXPECT_FALSE(QFile::exists(arquivo()));
    EXPECT_EQ(lerArquivo(driver().NomeArqSintegra()), sintegra);

    // Another serial has no day in that file: its memory starts.
    d.fpNumSerie = QStringLiteral("ECFVIRTUAL11");
    EXPECT_EQ(mensagemDe([&] { d.Ativar(); }), QStringLiteral("<nenhum erro>"));
    EXPECT_TRUE(QFile::exists(arquivo()));
}

// A printing subclass whose hook fails in the middle of an operation.
class VirtualQueFalha : public TRURoECFVirtualClass
{
public:
    using TRURoECFVirtualClass::TRURoECFVirtualClass;
    bool falhar = false;
    void VendeItemVirtual(TRURoECFVirtualClassItemCupom &) override
    {
        if (falhar)
            throw ERURoECFErro(QStringLiteral("Impressora sem papel"));
    }
};

class ComponenteQueFalha : public TRURoECFVirtual
{
public:
    ComponenteQueFalha() { m_driver = std::make_unique<VirtualQueFalha>(this); }
};

TEST(EstadoVirtualErro, AnErrorInTheMiddleLeavesTheSavedStateAsBefore)
{
    QTemporaryDir pasta;
    kv::DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
    ComponenteQueFalha c;
    auto &d = static_cast<VirtualQueFalha &>(*c.ECFVirtualClass());
    d.Ativar();
    d.AbreCupom();
    d.VendeItem(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("F1"), Decimal(1), Decimal(10), Decimal(),
                QStringLiteral("UN"), QString(), QString(), 0);
    const QString antes = lerArquivo(pasta.path() + QStringLiteral("/ruroecf001.ini"));
    d.falhar = true;

    EXPECT_EQ(mensagemDe([&] {
                  d.VendeItem(QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("F1"), Decimal(2), Decimal(7),
                              Decimal(), QStringLiteral("UN"), QString(), QString(), 0);
              }),
              QStringLiteral("Impressora sem papel"));
    EXPECT_EQ(lerArquivo(pasta.path() + QStringLiteral("/ruroecf001.ini")), antes);
    EXPECT_EQ(d.Cupom.Itens.Count(), 1);
    EXPECT_EQ(d.GrandeTotal(), Decimal(10));
    EXPECT_EQ(d.GetAliquotas()->Objects(0)->Total, Decimal(10));
    kv::DefinePastaPrograma(QString());
}

TEST_F(EstadoVirtual, AChangeCoinReloadsWithoutCountingAsPaidAndShortLinesKeepDefaults)
{
    kv::ArquivoIni ini;
    ini.WriteString(QStringLiteral("Cupom_Aliquotas"), QStringLiteral("00"), QStringLiteral("0|0|10|0|"));  // no Tipo
    ini.WriteString(QStringLiteral("Cupom_Aliquotas"), QStringLiteral("01"), QStringLiteral("3|0|5|"));  // too short
    ini.WriteString(QStringLiteral("Cupom_Items"), QStringLiteral("000"), QStringLiteral("1|1|A|1|10|0|UN|0|0|"));
    ini.WriteString(QStringLiteral("Cupom_Pagamentos"), QStringLiteral("000"), QStringLiteral("1|15|DINHEIRO|"));
    ini.WriteString(QStringLiteral("Cupom_Pagamentos"), QStringLiteral("001"), QStringLiteral("0|5|TROCO|"));
    driver().Cupom.LerINI(ini);

    EXPECT_EQ(driver().Cupom.TotalPago(), Decimal(15));
    EXPECT_EQ(driver().Cupom.SubTotal(), Decimal(10));
    ASSERT_EQ(driver().Cupom.Aliquotas.Count(), 2);
    EXPECT_EQ(driver().Cupom.Aliquotas.Objects(0)->Tipo, u'T');
    EXPECT_EQ(driver().Cupom.Aliquotas.Objects(1)->AliqPos, 0);
    EXPECT_EQ(driver().Cupom.Aliquotas.Objects(1)->Total, Decimal());

    ini.WriteString(QStringLiteral("Cupom_Items"), QStringLiteral("000"), QStringLiteral("1|1|A|1,x|10|0|UN|0|0|"));
    EXPECT_NE(mensagemDe([&] { driver().Cupom.LerINI(ini); }), QStringLiteral("<nenhum erro>"));
}

TEST(ComponenteVirtual, TheLinkAcceptsOnlyAFiscalPrinterComponent)
{
    TRURoECFVirtual v;
    TRURoComponent outro;
    try {
        v.SetECF(&outro);
        FAIL() << "aceitou";
    } catch (const ERURoECFErro &) {
        FAIL() << "deveria ser um erro comum";
    } catch (const std::exception &e) {
        EXPECT_EQ(MensagemDeECF(e), QStringLiteral("RURoVirtual.ECF deve ser do tipo TRURoECF"));
    }
    EXPECT_EQ(v.ECF(), nullptr);
}

} // namespace
} // namespace kv::test
