// The fiscal coupon through the component: what the driver receives for
// each argument form, the footer assembled at the close, and the event
// frame with and without a handled error.
#include "ecf/tests/ApoioComponente.h"

namespace {

using kv::test::dec;

using kv::test::mensagemDe;

using CupomTest = kv::test::ComponenteAtivoFixture;

// Each case runs one VendeItem. A valid case expects the one recorded driver call, with its fields
// joined by '|'. An invalid case expects the exception message. For example, an empty type becomes
// "%", " d " becomes "D", a blank unit becomes "UN", and "ff" becomes "F1".
TEST_F(CupomTest, ItemArgumentsReachTheDriverNormalised)
{
    struct Caso {
        const char *nome;
        const char *aliquota;
        const char *qtd;
        const char *valor;
        const char *desconto;
        const char *unidade;
        const char *tipo;
        const char *letra;
        int decimaisQtd;
        bool porQtd;
        const char *esperado;  // the driver's call, or the message
    };
    const Caso casos[] = {
        {"blank unit", "18", "1", "2.5", "0", "  ", "$", "A", 3, false,
         "VendeItem(1|ARROZ|01|1|2.5|0|UN|$|A|-1)"},
        {"empty type, letter with blanks", "18", "1", "2.5", "0", "KG", "", " d ", 3, false,
         "VendeItem(1|ARROZ|01|1|2.5|0|KG|%|D|-1)"},
        {"quantity decimals", "7", "1.23456", "2.5", "0", "UN", "%", "D", 3, false,
         "VendeItem(1|ARROZ|02|1.235|2.5|0|UN|%|D|-1)"},
        {"exact half to even", "7", "2.0005", "2.5", "0", "UN", "%", "D", 3, false,
         "VendeItem(1|ARROZ|02|2|2.5|0|UN|%|D|-1)"},
        {"four quantity decimals", "7", "1.23456", "2.5", "0", "UN", "%", "D", 4, false,
         "VendeItem(1|ARROZ|02|1.2346|2.5|0|UN|%|D|-1)"},
        {"ArredondaPorQtd", "18", "0.333", "2.99", "0", "UN", "%", "D", 3, true,
         "VendeItem(1|ARROZ|01|0.335|2.99|0|UN|%|D|-1)"},
        {"lower-case ff", "ff", "1", "2.5", "0", "UN", "%", "D", 3, false,
         "VendeItem(1|ARROZ|F1|1|2.5|0|UN|%|D|-1)"},
        {"negative discount", "18", "1", "2.5", "-1", "UN", "%", "D", 3, false,
         "ValorDescontoAcrescimo deve ser positivo"},
        {"no quantity", "18", "0", "2.5", "0", "UN", "%", "D", 3, false, "Quantidade deve ser superior a 0."},
        {"no price", "18", "1", "0", "0", "UN", "%", "D", 3, false, "Valor Unitario deve ser superior a 0."},
        {"no rate", " ", "1", "2.5", "0", "UN", "%", "D", 3, false, "Aliquota de ICMS não pode ser vazia."},
        {"wrong letter", "18", "1", "2.5", "0", "UN", "%", "X", 3, false,
         "DescontoAcrescimo deve ser \"A\"-Acrescimo, ou \"D\"-Desconto"},
        {"wrong type", "18", "1", "2.5", "0", "UN", "#", "D", 3, false,
         "TipoDescontoAcrescimo deve ser \"%\"-Porcentagem, ou \"$\"-Valor"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // DecimaisQtd and ArredondaPorQtd are set again for every case, so each row depends only
        // on its own values.
        ecf->SetDecimaisQtd(c.decimaisQtd);
        ecf->Driver().ArredondaPorQtd = c.porQtd;
        driver().Chamadas.clear();
        int antes = 0;
        // The generic lambda accepts whatever arguments the event passes; it only counts calls.
        ecf->OnAntesVendeItem = [&](auto &&...) { ++antes; };
        const QString msg = mensagemDe([&] {
            ecf->VendeItem("1", "ARROZ", c.aliquota, dec(c.qtd), dec(c.valor), dec(c.desconto), c.unidade, c.tipo,
                           c.letra);
        });
        // mensagemDe returns this sentinel when the call threw nothing.
        if (msg == "<nenhum erro>") {
            EXPECT_EQ(driver().Chamadas, QStringList{c.esperado});
            EXPECT_EQ(antes, 1);
        } else {
            // Argument errors come before any event or printer command.
            EXPECT_EQ(msg, c.esperado);
            EXPECT_TRUE(driver().Chamadas.isEmpty());
            EXPECT_EQ(antes, 0);
        }
    }
    // The RFD code of a numeric rate is the driver's index, then the type, then the rate as four
    // digits. For example, "18" gives 01, T and 1800, and "5S" gives 03, S and 0500.
    EXPECT_EQ(ecf->CodigoAliquotaRFD("FF"), "F1");
    EXPECT_EQ(ecf->CodigoAliquotaRFD("I"), "I1");
    EXPECT_EQ(ecf->CodigoAliquotaRFD("18"), "01T1800");
    EXPECT_EQ(ecf->CodigoAliquotaRFD("5S"), "03S0500");
}

TEST_F(CupomTest, QuantityAdjustmentStopsAtTheTargetCentNeverBeyond)
{
    struct Caso {
        const char *qtd, *preco, *esperada;
    };
    const Caso casos[] = {
        {"0.333", "2.99", "0.335"},  // 0.99567: cut 99, target 100 cents
        {"1", "2.99", "1"},          // already whole cents
        {"0.5", "0.03", "0.667"},    // 0.015: cut 1, target 2 cents
        {"2.5", "0.3", "2.5"},       // 0.75 exactly
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.qtd);
        const kv::Decimal q = TRURoECF::ArredondarPorQtd(dec(c.qtd), dec(c.preco), 3);
        EXPECT_EQ(q, dec(c.esperada));
        // The cut total is the total rounded to cents.
        EXPECT_EQ(q.multiply(dec(c.preco)).truncate(2), dec(c.qtd).multiply(dec(c.preco)).round(2));
    }
}

TEST_F(CupomTest, PaymentFormsAreCheckedBeforeTheEvent)
{
    int antes = 0;
    ecf->OnAntesEfetuaPagamento = [&](auto &&...) { ++antes; };
    // The form is trimmed before it is checked and reported. Both refusals happen before the
    // before-event and before any driver call.
    EXPECT_EQ(mensagemDe([&] { ecf->EfetuaPagamento(" 09 ", dec("1")); }), "Forma de Pagamento: 09 inválida");
    EXPECT_EQ(mensagemDe([&] { ecf->EfetuaPagamento("01", dec("1"), QString(), true); }),
              "Forma de Pagamento: 01 \nnão permite Cupom Vinculado");
    EXPECT_EQ(antes, 0);
    EXPECT_TRUE(driver().Chamadas.isEmpty());
    // 10.005 rounds half-to-even to 10.00 and reaches the driver as "10". The observation loses
    // its CR/LF and trailing blanks. The linked-coupon flag reaches the driver as 1, and the final
    // 3 is passed through unchanged.
    ecf->EfetuaPagamento("02", dec("10.005"), "linha 1\r\nlinha 2  ", true, 3);
    EXPECT_EQ(driver().Chamadas, QStringList{"EfetuaPagamento(02|10|linha 1linha 2|1|3)"});
}

// Each case sets up one coupon close on top of the subtotal message "Obrigado|Volte sempre", whose
// bars become newlines. PV/DAV, restaurant and tax lines come before that message; consumer lines
// come after it.
TEST_F(CupomTest, FooterTexts)
{
    struct Caso {
        const char *nome;
        std::function<void(TRURoECF &)> prepara;
        const char *esperado;  // what FechaCupom hands the driver
    };
    const Caso casos[] = {
        {"PV and DAV with line break",
         [](TRURoECF &e) {
             e.QuebraLinhaRodape = true;
             e.InfoRodapeCupom().PreVenda = "123";
             e.InfoRodapeCupom().Dav = "456";
         },
         "PV123\nDAV456\nObrigado\nVolte sempre\n"},
        {"PV and DAV together",
         [](TRURoECF &e) {
             e.InfoRodapeCupom().PreVenda = "123";
             e.InfoRodapeCupom().Dav = "456";
         },
         "PV123DAV456\nObrigado\nVolte sempre\n"},
        {"consumer not yet sent",
         [](TRURoECF &e) { e.Consumidor().AtribuiConsumidor("123.456.789-09", "ANA", "RUA A"); },
         "Obrigado\nVolte sempre\nCPF/CNPJ consumidor: 123.456.789-09\nNome: ANA\nEndereco: RUA A\n"},
        {"consumer already identified",
         [](TRURoECF &e) {
             e.Consumidor().AtribuiConsumidor("123.456.789-09", "ANA", "");
             e.Consumidor().SetEnviado(true);
         },
         "Obrigado\nVolte sempre\n"},
        {"restaurant without a conference",
         [](TRURoECF &e) {
             e.InfoRodapeCupom().Restaurante.Imprimir = true;
             e.InfoRodapeCupom().Restaurante.Mesa = "12";
         },
         "Mesa 12 – SEM EMISSÃO DE CONFERÊNCIA DE MESA\nObrigado\nVolte sempre\n"},
        {"restaurant with its conference",
         [](TRURoECF &e) {
             auto &r = e.InfoRodapeCupom().Restaurante;
             r.Imprimir = true;
             r.ContaCliente = true;
             r.ECF = 7;
             // CER and COO are zero-padded to 4 and 6 digits, and ECF to 3.
             r.CER = 12;
             r.COO = 345;
         },
         // wrapped at the driver's 48 columns
         "ECF:007 - Conf. de Conta de Cliente - CER:0012 –\n COO:000345\nObrigado\nVolte sempre\n"},
        {"approximate taxes",
         [](TRURoECF &e) { e.InfoRodapeCupom().Imposto.ValorAproximado = dec("10"); },
         "Val.Aprox.Impostos R$10,00(10,00%)\nObrigado\nVolte sempre\n"},
        {"taxes by sphere, compact",
         [](TRURoECF &e) {
             auto &i = e.InfoRodapeCupom().Imposto;
             i.ValorAproximadoFederal = dec("5");
             i.ValorAproximadoEstadual = dec("12.5");
             i.ModoCompacto = true;
             i.Fonte = "IBPT";
             i.Chave = "ca7gi3";
         },
         "Trib aprox R$:5,00 Federal, 12,50 Estadual\nFonte:IBPT ca7gi3\nObrigado\nVolte sempre\n"},
        {"taxes by sphere, in full",
         [](TRURoECF &e) {
             auto &i = e.InfoRodapeCupom().Imposto;
             i.ValorAproximadoFederal = dec("5");
             i.ValorAproximadoMunicipal = dec("1");
         },
         "Você pagou aproximadamente:\nR$ 5,00 de tributos federais\nR$ 1,00 de tributos municipais\n"
         "R$ 94,00 pelos produtos/serviços\nObrigado\nVolte sempre\n"},
        {"tax text of the shop",
         [](TRURoECF &e) {
             auto &i = e.InfoRodapeCupom().Imposto;
             i.ValorAproximado = dec("10");
             // %.2n prints 10 as "10,00", %.1f prints "10,0", and %% prints one percent sign.
             i.Texto = "Tributos %.2n (%.1f%%)";
         },
         "Tributos 10,00 (10,0%)\nObrigado\nVolte sempre\n"},
    };
    // The driver's code page keeps the accents and the en dash (150).
    ecf->Driver().PaginaDeCodigo = 1252;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The subtotal is set before each case so the tax share and the products line are computed
        // against 100.
        driver().subtotal = dec("100");
        ecf->SubtotalizaCupom(kv::Decimal(), "Obrigado|Volte sempre");
        c.prepara(*ecf);
        driver().Chamadas.clear();
        ecf->FechaCupom();
        QString esperado = QString::fromUtf8(c.esperado);
        esperado.replace(QChar(0x2013), QChar(0x96));
        // Both sides are percent-encoded, except the listed characters, so a mismatch shows
        // non-ASCII bytes in a readable form.
        EXPECT_EQ(driver().Chamadas.join("#").toUtf8().toPercentEncoding(" :,()|$%"),
                  QStringLiteral("FechaCupom(%1|0)").arg(esperado).toUtf8().toPercentEncoding(" :,()|$%"));
        // What belongs to one coupon is gone after the close.
        EXPECT_EQ(ecf->MensagemRodape, "");
        EXPECT_FALSE(ecf->Consumidor().Atribuido());
        EXPECT_EQ(ecf->InfoRodapeCupom().PreVenda, "");
        EXPECT_FALSE(ecf->InfoRodapeCupom().Restaurante.Imprimir);
        // This is reset here so the first case's line break does not reach the cases after it.
        ecf->QuebraLinhaRodape = false;
    }
}

TEST_F(CupomTest, AHandledErrorFinishesTheOperationAnUnhandledOneKeepsTheCouponData)
{
    QStringList eventos;
    ecf->OnAntesFechaCupom = [&](const QString &, int) { eventos << "antes"; };
    ecf->OnDepoisFechaCupom = [&](const QString &msg, int) { eventos << "depois:" + msg; };
    QStringList memo;
    ecf->OnBobinaAdicionaLinhas = [&](const QString &l, const QString &op) { memo << op + ":" + l; };
    ecf->MemoHTML = false;
    // The memo footer line and HTML=0 take effect only once MemoLeParams has read them.
    ecf->MemoParams = {"[Rodape]", "LIN000=FIM DO CUPOM", "[Formato]", "HTML=0"};
    ecf->MemoLeParams();

    ecf->SubtotalizaCupom(kv::Decimal(), "Volte sempre");
    ecf->Consumidor().AtribuiConsumidor("123", "ANA", "");
    ecf->InfoRodapeCupom().PreVenda = "9";
    memo.clear();

    // Without a handler the error goes on and nothing after the call runs.
    driver().Falhas = {"FechaCupom"};
    // Without a handler the exception passes through, so there is no after event and no memo line.
    // The footer text, consumer and PreVenda stay in place for another close of the same coupon.
    EXPECT_THROW(ecf->FechaCupom(), ERURoECFErro);
    EXPECT_EQ(eventos, QStringList{"antes"});
    EXPECT_TRUE(memo.isEmpty());
    EXPECT_EQ(ecf->MensagemRodape, "Volte sempre");
    EXPECT_TRUE(ecf->Consumidor().Atribuido());
    EXPECT_EQ(ecf->InfoRodapeCupom().PreVenda, "9");

    // A handler that declares the error handled: memo, after event, clearing.
    eventos.clear();
    driver().Falhas = {"FechaCupom"};
    ecf->OnErrorFechaCupom = [&](bool &tratado) {
        eventos << "erro";
        tratado = true;
    };
    // Once the error is marked handled, the close carries on: the after event gets the footer with
    // "\n", the memo gets it with "\r\n" and its own footer line, and the coupon data is cleared.
    ecf->FechaCupom();
    EXPECT_EQ(eventos, (QStringList{"antes", "erro", "depois:PV9\nVolte sempre\nCPF/CNPJ consumidor: 123\nNome: ANA\n"}));
    ASSERT_EQ(memo.size(), 1);
    EXPECT_TRUE(memo[0].startsWith("fechacupom:PV9\r\nVolte sempre\r\n"));
    EXPECT_TRUE(memo[0].endsWith("FIM DO CUPOM"));
    EXPECT_EQ(ecf->MensagemRodape, "");
    EXPECT_FALSE(ecf->Consumidor().Atribuido());
}

TEST_F(CupomTest, OpeningRecordsTheConsumerInThePrintersCodePageAndTheLogTextNamesTheCall)
{
    QStringList log;
    ecf->Driver().OnGravarLog = [&](const QString &l, bool &t) {
        log << l;
        t = true;
    };
    ecf->Driver().PaginaDeCodigo = 850;
    QStringList depois;
    ecf->OnDepoisAbreCupom = [&](const QString &d, const QString &n, const QString &e) { depois << d << n << e; };
    // The name and address are kept in the printer's code page, while the after event and
    // ComandoLOG receive the text as given.
    ecf->AbreCupom("123.456.789-09", "JOSÉ", "Rua Ç", true);
    EXPECT_EQ(driver().Chamadas, QStringList{"AbreCupom(1)"});
    EXPECT_EQ(ecf->Consumidor().Nome(), QString::fromLatin1("JOS\x90"));  // É in code page 850
    EXPECT_EQ(depois, (QStringList{"123.456.789-09", QStringLiteral("JOSÉ"), QStringLiteral("Rua Ç")}));
    EXPECT_EQ(ecf->Driver().ComandoLOG, QStringLiteral("AbreCupom( 123.456.789-09, JOSÉ, Rua Ç )"));

    ecf->Aliquotas();  // loaded before: a first load names itself in the log
    ecf->VendeItem("7", "FEIJÃO", "18", dec("2"), dec("3.5"));
    // The log text shows the default arguments, and the price uses a decimal comma (3,5).
    EXPECT_EQ(ecf->Driver().ComandoLOG, QStringLiteral("VendeItem( 7 , FEIJÃO , 18 , 2 , 3,5 , 0 , UN , % , D , -1 )"));
    // The description reaches the driver in the code page.
    EXPECT_TRUE(driver().Chamadas.last().startsWith(QStringLiteral("VendeItem(7|FEIJ") + QChar(0xC7) + "O|01|"));
}

TEST_F(CupomTest, CancellingClearsTheCouponDataAndSubtotalMessageSplitsAtBars)
{
    // -1.005 rounds half-to-even to -1.00. In the message, CR/LF and each bar become one "\n".
    ecf->SubtotalizaCupom(dec("-1.005"), "a\r\nb|c");
    EXPECT_EQ(driver().Chamadas.last(), "SubtotalizaCupom(-1|a\nb\nc)");
    EXPECT_FALSE(ecf->Driver().ModoPreVenda);
    ecf->InfoRodapeCupom().Dav = "1";
    // Cancelling passes 55 through to the driver and clears MensagemRodape and Dav, just as a
    // close does.
    ecf->CancelaCupom(55);
    EXPECT_EQ(driver().Chamadas.last(), "CancelaCupom(55)");
    EXPECT_EQ(ecf->MensagemRodape, "");
    EXPECT_EQ(ecf->InfoRodapeCupom().Dav, "");
}

} // namespace
