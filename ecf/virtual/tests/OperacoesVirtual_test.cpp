// The software printer's arithmetic and its sale and day operations.
#include "ApoioVirtual.h"

#include "ecf/component/TRURoECF.h"

using kv::Decimal;

namespace kv::test {
namespace {

// Builds a Decimal from Latin-1 text, so each test value is the exact decimal written in the
// string rather than a binary float.
Decimal dec(const char *t) { return Decimal::fromString(QString::fromLatin1(t)); }

using OperacoesVirtual = VirtualFixture;

TEST_F(OperacoesVirtual, RoundingRuleOnExactHalves)
{
    struct Caso
    {
        const char *valor;
        bool arredonda;
        const char *esperado;
    };
    const Caso casos[] = {
        {"1.235", true, "1.24"},    // odd digit before an exact 5: up
        {"1.225", true, "1.22"},    // even digit before an exact 5: kept
        {"1.2251", true, "1.23"},   // more after the 5: up
        {"-1.235", true, "-1.24"},
        {"1.235", false, "1.23"},   // truncation
        {"1.239999999999", false, "1.24"},  // the ninth-decimal rounding absorbs representation error
        {"-1.239", false, "-1.23"},
    };
    // Each case sets the rounding flag before it calls ArredondaECF, so no result depends on the
    // case before it.
    for (const Caso &c : casos) {
        driver().SetArredonda(c.arredonda);
        // Streaming the value and the flag into the failure names the case in the table that
        // failed.
        EXPECT_EQ(driver().ArredondaECF(dec(c.valor)), dec(c.esperado)) << c.valor << " " << c.arredonda;
    }
}

// 33.33 at 18 and 66.67 at 7 make a 100.00 subtotal. Each entry takes a share of -10 by its
// weight: -3.333 becomes -3.33 and -6.667 becomes -6.66. The -0.01 still missing from the -10 goes
// to 66.67, the larger entry.
TEST_F(OperacoesVirtual, SubtotalAdjustmentIsSharedWithTheRemainderOnTheLargestEntry)
{
    TRURoECFAliquota t18, t7;
    t18.Sequencia = 7;
    t18.Aliquota = Decimal(18);
    t7.Sequencia = 8;
    t7.Aliquota = Decimal(7);
    // Works on the driver's coupon object directly, so VendeItem here takes a rate record instead
    // of a rate index text.
    TRURoECFVirtualClassCupom &c = driver().Cupom;
    c.VendeItem(QStringLiteral("1"), QStringLiteral("A"), Decimal(1), dec("33.33"), Decimal(), t18, QStringLiteral("UN"), 0);
    c.VendeItem(QStringLiteral("2"), QStringLiteral("B"), Decimal(1), dec("66.67"), Decimal(), t7, QStringLiteral("UN"), 0);

    c.SetDescAcresSubtotal(Decimal(-10));
    EXPECT_EQ(c.Aliquotas.Objects(0)->DescAcres, dec("-3.33"));
    EXPECT_EQ(c.Aliquotas.Objects(1)->DescAcres, dec("-6.67"));  // -6.66 and the remainder -0.01
    EXPECT_EQ(c.DescontoAcrescimo(), Decimal(-10));
    EXPECT_EQ(c.SubTotalCupom(), Decimal(90));
    // A second subtotal adjustment on the same coupon is refused once one has been applied.
    EXPECT_EQ(mensagemDe([&] { c.SetDescAcresSubtotal(Decimal(-5)); }),
              QStringLiteral("Desconto/Acrescimo de SubTotal já foi informado"));
}

TEST_F(OperacoesVirtual, ItemLimitsAreRefusedWithTheirTexts)
{
    // Only the sequence is set, so every item goes to the same rate entry.
    TRURoECFAliquota f1;
    f1.Sequencia = 1;
    TRURoECFVirtualClassCupom &c = driver().Cupom;
    // Zero is below the range, and its number is shown padded to three digits.
    EXPECT_EQ(mensagemDe([&] { c.VerificaFaixaItem(0); }), QStringLiteral("Item (000) fora da Faixa."));
    // 999 sales at 1,00 fill the coupon, so the next sale is refused.
    for (int i = 0; i < 999; ++i)
        c.VendeItem(QStringLiteral("1"), QStringLiteral("A"), Decimal(1), Decimal(1), Decimal(), f1, QStringLiteral("UN"), 0);
    EXPECT_EQ(mensagemDe([&] {
                  c.VendeItem(QStringLiteral("1"), QStringLiteral("A"), Decimal(1), Decimal(1), Decimal(), f1,
                              QStringLiteral("UN"), 0);
              }),
              QStringLiteral("Máximo de Itens já atingido (999)"));
    // 1000 is above the range and keeps all four of its digits in the text.
    EXPECT_EQ(mensagemDe([&] { c.VerificaFaixaItem(1000); }), QStringLiteral("Item (1000) fora da Faixa."));
    EXPECT_EQ(c.SubTotal(), Decimal(999));
}

TEST_F(OperacoesVirtual, ACouponWithChangeAndTheRefusalsOfPayment)
{
    ativa();
    driver().AbreCupom();
    // 3 × 0.345 = 1.035. The odd 3 before an exact 5 rounds up, to 1.04.
    venda(QStringLiteral("F1"), "3", "0.345");  // 1.035 -> 1.04
    // 5 × 0.205 = 1.025. The even 2 is kept, giving 1.02, so the subtotal is 1.04 + 1.02 = 2.06.
    venda(QStringLiteral("I1"), "5", "0.205");  // 1.025 -> 1.02
    // A payment before the coupon is subtotalled is refused because the state is not yet payment.
    EXPECT_EQ(mensagemDe([&] { driver().EfetuaPagamento(QStringLiteral("01"), Decimal(1), QString(), false, 0); }),
              QStringLiteral("O Estado nao é \"PAGAMENTO\""));
    driver().SubtotalizaCupom(Decimal(), QString());
    EXPECT_EQ(driver().Subtotal(), dec("2.06"));
    // Code 00 is the change form and is refused as a payment.
    EXPECT_EQ(mensagemDe([&] { driver().EfetuaPagamento(QStringLiteral("00"), Decimal(1), QString(), false, 0); }),
              QStringLiteral("Forma de Pagamento 00-TROCO não pode ser usada para Pagamentos"));
    // With nothing paid, closing is refused.
    EXPECT_EQ(mensagemDe([&] { driver().FechaCupom(QString(), 0); }),
              QStringLiteral("Total Pago é inferior ao Total do Cupom"));

    // 1 and then 5 bring the amount paid to 6,00, which reaches the 2.06 due.
    driver().EfetuaPagamento(QStringLiteral("01"), Decimal(1), QString(), false, 0);
    driver().EfetuaPagamento(QStringLiteral("01"), Decimal(5), QString(), false, 0);
    // Once the total is reached, any further payment is refused.
    EXPECT_EQ(mensagemDe([&] { driver().EfetuaPagamento(QStringLiteral("01"), Decimal(1), QString(), false, 0); }),
              QStringLiteral("Total pago já foi atingido Cupom deve ser encerrado"));
    // Two payments plus the change entry, 6 - 2.06 = 3.94, which is recorded on the form at
    // position 0.
    ASSERT_EQ(driver().Cupom.Pagamentos.Count(), 3);
    EXPECT_EQ(driver().Cupom.Pagamentos.Objects(2)->ValorPago, dec("3.94"));
    EXPECT_EQ(driver().Cupom.Pagamentos.Objects(2)->PosFPG, 0);
    EXPECT_EQ(driver().GetFormasPagamento()->Objects(0)->Total, dec("3.94"));
    // The form at index 1 holds the 6,00 received.
    EXPECT_EQ(driver().GetFormasPagamento()->Objects(1)->Total, Decimal(6));
    driver().FechaCupom(QStringLiteral("obrigado"), 0);
    EXPECT_EQ(driver().Estado(), estLivre);
    EXPECT_EQ(driver().NumCupom(), QStringLiteral("000001"));
    EXPECT_EQ(driver().NumCCF(), QStringLiteral("000001"));
    // The grand total takes the 2.06 sold.
    EXPECT_EQ(driver().GrandeTotal(), dec("2.06"));
}

TEST_F(OperacoesVirtual, CancellingAnItemWhoseRateEntryIsGoneIsRefused)
{
    ativa();
    driver().AbreCupom();
    // 1 × 0.004 is worth 0.00 whether it is rounded or cut, so F1's entry holds nothing from this
    // item.
    venda(QStringLiteral("F1"), "1", "0.004");  // worth 0.00
    venda(QStringLiteral("F1"), "1", "10");
    // Cancelling the 10,00 item leaves F1's entry empty, and the entry is removed.
    driver().CancelaItemVendido(2);  // the rate's entry goes with it
    // The state file is kept so the test can show that the refused cancellation changed nothing on
    // disk.
    const QString salvo = lerArquivo(arquivo());

    EXPECT_EQ(mensagemDe([&] { driver().CancelaItemVendido(1); }),
              QStringLiteral("Item (001) sem totalizador de alíquota no cupom; não pode ser cancelado."));
    EXPECT_EQ(lerArquivo(arquivo()), salvo);
    EXPECT_EQ(driver().Cupom.Itens.Objects(0)->Qtd, Decimal(1));
    EXPECT_EQ(mensagemDe([&] { driver().CancelaItemVendido(2); }), QStringLiteral("Item (002) já foi cancelado."));
    // Only the 10,00 of item 2 counts as cancelled in an open coupon.
    EXPECT_EQ(driver().CuponsCanceladosEmAbertoTotal, Decimal(10));
}

TEST_F(OperacoesVirtual, CancellingUndoesWhatTheCouponPosted)
{
    ativa();
    // The first pass cancels the coupon after closing it, and the second pass cancels it while it
    // is still open.
    for (bool fechado : {true, false}) {
        driver().AbreCupom();
        driver().VendeItem(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("F1"), Decimal(1), dec("12.34"),
                           Decimal(10), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
        // 10 % of 12.34 is 1.234, which is posted as a -1.23 item adjustment.
        EXPECT_EQ(driver().Cupom.Itens.Objects(0)->DescAcres, dec("-1.23"));
        // A service of 2 × 5 = 10,00, counted under ISSQN.
        venda(QStringLiteral("IS1"), "2", "5");
        if (fechado) {
            driver().SubtotalizaCupom(Decimal(), QString());
            driver().EfetuaPagamento(QStringLiteral("01"), Decimal(30), QString(), false, 0);
            driver().FechaCupom(QString(), 0);
        }
        driver().CancelaCupom(0);
        EXPECT_EQ(driver().Estado(), estLivre);
        for (int i = 0; i < driver().GetAliquotas()->Count(); ++i)
            EXPECT_EQ(driver().GetAliquotas()->Objects(i)->Total, Decimal()) << i << fechado;
        for (int i = 0; i < driver().GetFormasPagamento()->Count(); ++i)
            EXPECT_EQ(driver().GetFormasPagamento()->Objects(i)->Total, Decimal()) << i << fechado;
        EXPECT_EQ(driver().TotalDescontos(), Decimal()) << fechado;
    }
    // The cancelled values are those before the item discount.
    EXPECT_EQ(driver().CuponsCancelados, 1);
    EXPECT_EQ(driver().CuponsCanceladosTotal, dec("12.34"));
    EXPECT_EQ(driver().CuponsCanceladosTotalISSQN, Decimal(10));
    EXPECT_EQ(driver().CuponsCanceladosEmAberto, 1);
    EXPECT_EQ(driver().CuponsCanceladosEmAbertoTotal, dec("12.34"));
    // Each pass sells 12.34 + 10 = 22.34 before the discount, and two passes make 44.68.
    EXPECT_EQ(driver().GrandeTotal(), dec("44.68"));  // sales are never taken back
    EXPECT_EQ(driver().NumCupom(), QStringLiteral("000003"));  // two coupons and the cancellation after closing

    // The handler vetoes the cancellation by setting permite to false.
    driver().QuandoCancelarCupom = [](int, TRURoECFVirtualClassCupom &, bool &permite) { permite = false; };
    driver().AbreCupom();
    EXPECT_EQ(mensagemDe([&] { driver().CancelaCupom(0); }), QStringLiteral("Cancelamento não permitido pela aplicação"));
    // A vetoed cancellation leaves the coupon open and the state at sale.
    EXPECT_EQ(driver().Estado(), estVenda);
}

TEST_F(OperacoesVirtual, DayRulesFollowTheClock)
{
    ativa();
    EXPECT_EQ(driver().Estado(), estLivre);
    // A Z taken today blocks the rest of the day.
    driver().ReducaoZ(agora);
    EXPECT_EQ(driver().Estado(), estBloqueada);
    // Opening a coupon is refused; the test only checks that some message comes back.
    EXPECT_EQ(mensagemDe([&] { driver().AbreCupom(); }).isEmpty(), false);
    EXPECT_EQ(driver().Cupom.Itens.Count(), 0);
    EXPECT_EQ(mensagemDe([&] { driver().ReducaoZ(agora); }), QStringLiteral("Dia já foi fechado. Redução Z já emitida"));

    // Moving the clock one day ahead makes the printer ask for an X reading before anything else.
    agora = agora.addDays(1);
    EXPECT_EQ(driver().Estado(), estRequerX);
    driver().LeituraX();
    EXPECT_EQ(driver().Estado(), estLivre);
    // The X reading moves the movement date to the new day.
    EXPECT_EQ(driver().DataMovimento().date(), agora.date());

    driver().AbreCupom();
    venda(QStringLiteral("F1"), "1", "4");
    agora = agora.addDays(1);
    // A coupon left open is answered open until it is cancelled (the Z
    // does so first); then the past day asks for its Z.
    EXPECT_EQ(driver().Estado(), estVenda);
    driver().ReducaoZ(agora);
    EXPECT_EQ(driver().Estado(), estLivre);
    // The Z clears the day's gross sale, while the 4,00 sold stays in the grand total.
    EXPECT_EQ(driver().VendaBruta(), Decimal());
    EXPECT_EQ(driver().GrandeTotal(), Decimal(4));
    driver().AbreCupom();
    EXPECT_EQ(driver().Estado(), estVenda);
}

TEST_F(OperacoesVirtual, TheZOfAPastDayCancelsACouponLeftOpenFirst)
{
    ativa();
    // 4,00 sold and paid, then a coupon of 10,00 left open at the end of the
    // day.
    driver().AbreCupom();
    venda(QStringLiteral("F1"), "1", "4");
    driver().SubtotalizaCupom(Decimal(), QString());
    driver().EfetuaPagamento(QStringLiteral("01"), Decimal(4), QString(), false, 0);
    driver().FechaCupom(QString(), 0);
    driver().AbreCupom();
    // This 10,00 coupon is left open when the day turns.
    venda(QStringLiteral("F1"), "1", "10");
    agora = agora.addDays(1);
    EXPECT_EQ(driver().Estado(), estVenda);
    // The program closed and started again in between: the state text keeps
    // the coupon left open.
    EXPECT_TRUE(lerArquivo(arquivo()).contains(QStringLiteral("CupomDeixadoAberto=%1").arg(int(estVenda))));
    driver().Desativar();
    // Restarting the driver reloads its state from the file, and the open coupon must survive the
    // reload.
    driver().Ativar();
    const int coo = driver().NumCupom().toInt();

    // What the day holds when the Z closes it (the printing subclass prints
    // the reduction there).
    struct {
        Decimal porAliquota, dinheiro, canceladoAberto, vendaBruta;
        int canceladosAberto = 0;
    } dia;
    // The handler reads the totals only on the change from requiring a Z to free, which is while
    // the Z closes the day.
    driver().QuandoMudarEstado = [&](TRURoECFEstado atual, TRURoECFEstado &novo) {
        if (atual != estRequerZ || novo != estLivre)
            return;
        dia.porAliquota = driver().TotalSubstituicaoTributaria();
        dia.dinheiro = driver().AchaFPGIndice(QStringLiteral("01"))->Total;
        dia.canceladoAberto = driver().TotalCancelamentosEmAberto();
        dia.canceladosAberto = driver().CuponsCanceladosEmAberto;
        dia.vendaBruta = driver().VendaBruta();
    };
    driver().ReducaoZ(agora);
    EXPECT_EQ(dia.porAliquota, Decimal(4));
    EXPECT_EQ(dia.dinheiro, Decimal(4));
    EXPECT_EQ(dia.canceladosAberto, 1);
    EXPECT_EQ(dia.canceladoAberto, Decimal(10));
    // The gross sale counts the cancelled coupon as a fiscal printer's does:
    // less the cancellation it is what was paid.
    EXPECT_EQ(dia.vendaBruta - dia.canceladoAberto, Decimal(4));
    // The open coupon took no number of its own: only the Z did.
    EXPECT_EQ(driver().NumCupom().toInt(), coo + 1);
    EXPECT_EQ(driver().Estado(), estLivre);
    EXPECT_EQ(driver().DataMovimento().date(), agora.date());
    // Once the Z has cancelled the coupon, the key is cleared from the state file.
    EXPECT_FALSE(lerArquivo(arquivo()).contains(QStringLiteral("CupomDeixadoAberto")));
}

TEST_F(OperacoesVirtual, AStateHandlerMayReplaceTheNewState)
{
    QStringList log;
    // Every log line is captured, and setting tratado to true keeps the driver's own log handling
    // out.
    driver().OnGravarLog = [&](const QString &linha, bool &tratado) {
        log << linha;
        tratado = true;
    };
    ativa();
    // Turns the change from free to sale into a change to non-fiscal.
    driver().QuandoMudarEstado = [](TRURoECFEstado atual, TRURoECFEstado &novo) {
        if (atual == estLivre && novo == estVenda)
            novo = estNaoFiscal;
    };
    driver().AbreCupom();
    EXPECT_EQ(driver().fpEstado, estNaoFiscal);
    // The log records the replacement with the new state's name.
    EXPECT_TRUE(log.contains(QStringLiteral("         Modificado: estNaoFiscal"))) << log.join(u'\n').toStdString();
}

TEST_F(OperacoesVirtual, TheFacadeSellsThroughTheLinkedSoftwarePrinter)
{
    TRURoECF ecf;
    // Linking the component to the facade also sets the facade's back pointer to the component.
    componente.SetECF(&ecf);
    EXPECT_EQ(ecf.ECFVirtual(), &componente);
    // Choosing the virtual model makes the facade's driver this component's driver, sharing the
    // same device.
    ecf.SetModelo(ecfECFVirtual);
    EXPECT_EQ(&ecf.Driver(), &driver());
    EXPECT_EQ(driver().GetDevice(), ecf.Device());
    ecf.Ativar();
    // Activating through the facade creates the state file.
    EXPECT_TRUE(QFile::exists(arquivo()));
    EXPECT_EQ(ecf.Estado(), estLivre);
    ecf.Desativar();
    // Unlinking clears the facade's back pointer again.
    componente.SetECF(nullptr);
    EXPECT_EQ(ecf.ECFVirtual(), nullptr);
}

} // namespace
} // namespace kv::test
