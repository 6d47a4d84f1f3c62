// The SwedaSTX driver in the fiscal-printer component against the printer
// played on a pseudo-terminal: activation, a whole coupon whose printing
// commands wait for the end of printing, answers in blocks with escapes,
// progress and stray bytes, and a printer that goes silent in the middle
// of a coupon and answers again with the coupon open.

#include "ecf/swedastx/tests/ApoioSwedaSTX.h"

#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "tests/support/TerminalTeste.h"

namespace kv::test {
namespace {

class SimuladorSwedaSTXTest : public ::testing::Test
{
protected:
    TerminalTeste impressora;
    std::unique_ptr<TRURoECF> ecf;
    quint8 seq = 42;

    void SetUp() override
    {
        ASSERT_TRUE(impressora.Ativo());
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfSwedaSTX);
        ecf->SetPorta(impressora.Caminho());
        ecf->SetTimeOut(2);
        driver().ReTentar = false;
        driver().Dormir = [](int) {};
    }
    // What the printer received, for a failure that left the script behind.
    void TearDown() override
    {
        if (HasFailure())
            fprintf(stderr, "RECEBIDO %s\n", impressora.Recebido().toHex(' ').constData());
    }
    TRURoECFSwedaSTX &driver() { return static_cast<TRURoECFSwedaSTX &>(ecf->Driver()); }

    // The answer of the next command: its blocks after the acknowledge.
    void passo(const QByteArray &cmd, std::vector<QByteArray> blocos, int pausaMs = 0)
    {
        seq = seguinteSTX(seq);
        blocos.insert(blocos.begin(), QByteArray("\x06"));
        impressora.Responde(frameSTX(seq, cmd), std::move(blocos), pausaMs);
    }
    void ok(const QByteArray &cmd, const QByteArray &dados = QByteArray())
    {
        passo(cmd, {blocoSTX(seguinteSTX(seq), cmd.left(2), '+', "0000", dados)});
    }
    // The status request of the end-of-printing check: `letras` the state.
    void status(const QByteArray &letras) { passo("34", {blocoSTX(seguinteSTX(seq), "34", '+', "0000", letras)}); }
    void ativa()
    {
        ok("34|I1", registroI1('E'));
        ok("34|H2", "000010001SN S");
        ok("34|U2", "3");
        ok("34|R2", QByteArray(35, ' ') + "A12" + QByteArray(6, ' ') + "0576");
        ok("34", "AA");  // the component's state reading
        ok("56|");       // and the operator, none yet
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        ok("34|D4", "1800");
        ok("34|E4", "");
        driver().CarregaAliquotas();
    }
    void vende()
    {
        driver().VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("T01"), kv::Decimal(2),
                           kv::Decimal::fromString(u"4.99"), kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"),
                           QStringLiteral("D"), 0);
    }
    // The command texts the printer received, bare status requests left out.
    QList<QByteArray> comandos() const
    {
        QList<QByteArray> r;
        const QByteArray e = impressora.Recebido();
        qsizetype p = e.indexOf('\x02');
        while (p >= 0) {
            const qsizetype fim = e.indexOf('\x03', p);
            if (fim < 0)
                break;
            const QByteArray cmd = e.mid(p + 2, fim - p - 2);
            if (cmd != "34")
                r << cmd;
            p = e.indexOf('\x02', fim + 2);
        }
        return r;
    }
};

TEST_F(SimuladorSwedaSTXTest, AWholeCouponWaitsForTheEndOfPrinting)
{
    ativa();
    EXPECT_EQ(driver().Colunas, 48);
    EXPECT_EQ(driver().LetraModelo, "E");

    // The opening prints: a progress block first, then the answer; the
    // end-of-printing check then finds the printer still printing (second
    // state letter "B") and asks again until it is free.
    passo("01", {"\xff\x10", blocoSTX(seguinteSTX(seq), "34", '!', "0098"), blocoSTX(seguinteSTX(seq), "01", '+', "0000")},
          50);
    status("AB");
    status("AC");
    driver().AbreCupom();
    EXPECT_EQ(impressora.PassosRestantes(), 0);

    ok("02|2,000|789|4,99|UN|T18,00%|ARROZ|T");
    vende();
    // An answer whose data repeat a character through an escape.
    ok("34|L1", QByteArray(25, '0') + "0000000009\x1B!8" + QByteArray(26, '0'));
    EXPECT_EQ(driver().Subtotal(), kv::Decimal::fromString(u"99.98"));
    ok("64");
    driver().SubtotalizaCupom(kv::Decimal(), QString());
    ok("06|01|10,00|");
    driver().EfetuaPagamento(QStringLiteral("01"), kv::Decimal(10), QString(), false, 0);
    ok("07|VOLTE SEMPRE");
    status("AA");
    driver().FechaCupom(QStringLiteral("VOLTE SEMPRE"), 0);

    EXPECT_EQ(impressora.PassosRestantes(), 0);
    EXPECT_EQ(comandos(), (QList<QByteArray>{"34|I1", "34|H2", "34|U2", "34|R2", "56|", "34|D4", "34|E4", "01",
                                             "02|2,000|789|4,99|UN|T18,00%|ARROZ|T", "34|L1", "64", "06|01|10,00|",
                                             "07|VOLTE SEMPRE"}));
}

TEST_F(SimuladorSwedaSTXTest, APrinterSilentInACouponTimesOutThenTheCouponIsCancelled)
{
    ativa();
    ok("01");
    status("AA");
    driver().AbreCupom();
    ok("02|2,000|789|4,99|UN|T18,00%|ARROZ|T");
    vende();
    ok("02|2,000|789|4,99|UN|T18,00%|ARROZ|T");
    vende();

    // The third item is acknowledged, then the power goes.
    seq = seguinteSTX(seq);
    impressora.Responde(frameSTX(seq, "02|2,000|789|4,99|UN|T18,00%|ARROZ|T"), {"\x06"});
    EXPECT_THROW(vende(), ERURoECFTimeOut);
    EXPECT_TRUE(ecf->Ativo());

    // Back with the coupon open: the cancellation finds it in a sale.
    ok("34", QByteArray("AC\0\x10", 4) + QByteArray(3, '\0'));
    ok("34|L8", "0000");
    ok("08");
    driver().CancelaCupom(0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);
    EXPECT_EQ(comandos().mid(comandos().size() - 2), (QList<QByteArray>{"34|L8", "08"}));
}

} // namespace
} // namespace kv::test
