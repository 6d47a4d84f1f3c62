// The FiscNET frame and answer: parameters in wire form against golden
// text, the sequence that wraps after 250, answers with quoted and dated
// values, malformed answers, refusals and the paper codes, and the register
// readings.

#include "ecf/fiscnet/tests/ApoioFiscNET.h"

#include <QLocale>

namespace kv::test {
namespace {

// One frame case: a name for the trace, a function that builds the command, and the exact text it
// must produce.
struct CasoFrame {
    const char *nome;
    std::function<void(TRURoECFFiscNETComando &)> monta;
    const char *frame;
};

TEST(ComandoFiscNET, FramesAndParametersMatchTheirGoldenText)
{
    // The system's decimal separator must not reach the wire.
    const QLocale antes;
    // The default locale is saved above and restored at the end, so later tests run under the
    // former one.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const CasoFrame casos[] = {
        {"one text parameter",
         [](TRURoECFFiscNETComando &c) {
             // The name is trimmed. The trailing number is the length of everything between '{'
             // and the ';' before it: "1;LeInteiro;NomeInteiro=\"COO\";" is 30 characters.
             c.SetComando(QStringLiteral(" LeInteiro "));
             c.AdicionaParamTexto(QStringLiteral("NomeInteiro"), QStringLiteral("COO"));
         },
         "{1;LeInteiro;NomeInteiro=\"COO\";30}"},
        {"no parameters", [](TRURoECFFiscNETComando &c) { c.SetComando(QStringLiteral("AbreGaveta")); },
         "{1;AbreGaveta;;14}"},
        {"quote, backslash, line break and accented letter",
         [](TRURoECFFiscNETComando &c) {
             c.SetComando(QStringLiteral("ImprimeTexto"));
             // Quote and backslash get a backslash, the line break becomes \x0A, the accented
             // letter \xE9, and trailing blanks are dropped; the length, 46, counts the escaped
             // form.
             c.AdicionaParamTexto(QStringLiteral("TextoLivre"), QStringLiteral("a\"b\\c\nd \u00e9  "));
         },
         "{1;ImprimeTexto;TextoLivre=\"a\\\"b\\\\c\\x0Ad \\xE9\";46}"},
        {"an escape written by the caller goes unchanged",
         [](TRURoECFFiscNETComando &c) {
             c.SetComando(QStringLiteral("ImprimeTexto"));
             // A backslash followed by x is taken as an escape already written and is not doubled.
             c.AdicionaParamTexto(QStringLiteral("TextoLivre"), QStringLiteral("A\\x1BB"));
         },
         "{1;ImprimeTexto;TextoLivre=\"A\\x1BB\";35}"},
        {"a blank text is sent empty, an empty one not at all",
         [](TRURoECFFiscNETComando &c) {
             c.SetComando(QStringLiteral("AbreCupomFiscal"));
             // An empty text leaves its parameter out, while blanks are trimmed to an empty text
             // that is still sent.
             c.AdicionaParamTexto(QStringLiteral("IdConsumidor"), QString());
             c.AdicionaParamTexto(QStringLiteral("NomeConsumidor"), QStringLiteral("   "));
         },
         "{1;AbreCupomFiscal;NomeConsumidor=\"\";36}"},
        {"reals with a comma and at most four decimals, integers, logicals, dates and times",
         [](TRURoECFFiscNETComando &c) {
             c.SetComando(QStringLiteral("X"));
             // Reals use a comma and at most four decimals, so 0.1234567 goes out as 0,1235 and -3
             // as -3; parameters are separated by one blank.
             c.AdicionaParamValor(QStringLiteral("A"), kv::Decimal::fromString(u"10.5"));
             c.AdicionaParamValor(QStringLiteral("B"), kv::Decimal::fromString(u"0.1234567"));
             c.AdicionaParamValor(QStringLiteral("C"), kv::Decimal(-3));
             c.AdicionaParamInteiro(QStringLiteral("D"), -12);
             c.AdicionaParamLogico(QStringLiteral("E"), true);
             c.AdicionaParamLogico(QStringLiteral("F"), false);
             const QDateTime dt(QDate(2024, 2, 1), QTime(13, 45, 7));
             // The letter chooses the form: 'D' writes the date as day/month/year, 'T' the time as
             // hours:minutes:seconds, each between '#'.
             c.AdicionaParamDataHora(QStringLiteral("DataInicial"), u'D', dt);
             c.AdicionaParamDataHora(QStringLiteral("Hora"), u'T', dt);
         },
         "{1;X;A=10,5 B=0,1235 C=-3 D=-12 E=t F=f DataInicial=#01/02/2024# Hora=#13:45:07#;80}"},
    };
    for (const CasoFrame &caso : casos) {
        TRURoECFFiscNETComando c;
        caso.monta(c);
        EXPECT_EQ(c.TextoEnvio(), QString::fromLatin1(caso.frame)) << caso.nome;
    }
    QLocale::setDefault(antes);
}

TEST(ComandoFiscNET, TheSequenceRunsOneTo250ThenStartsAgainAtOne)
{
    TRURoECFFiscNETComando c;
    EXPECT_EQ(c.Seq, 0);
    QList<int> vistos;
    // Each SetComando advances Seq: the first call gives 1, and after 250 it starts again at 1, so
    // the 252nd call carries 2.
    for (int i = 0; i < 252; ++i) {
        c.SetComando(QStringLiteral("AbreGaveta"));
        vistos << c.Seq;
    }
    EXPECT_EQ(vistos.first(), 1);
    EXPECT_EQ(vistos.mid(248), (QList<int>{249, 250, 1, 2}));
    EXPECT_EQ(c.TextoEnvio(), "{2;AbreGaveta;;14}");
    // A new command forgets the parameters and time-out of the last.
    c.AdicionaParamInteiro(QStringLiteral("A"), 1);
    c.TimeOut = 30;
    c.SetComando(QStringLiteral("AbreGaveta"));
    // SetComando also clears the parameters and resets the time-out to 0.
    EXPECT_TRUE(c.Params.isEmpty());
    EXPECT_EQ(c.TimeOut, 0);
}

TEST(RespostaFiscNET, AnswersGiveTheirCodeAndNamedValues)
{
    TRURoECFFiscNETResposta r;
    // Answers have the frame's form: sequence, return code, named values and length; lookup by
    // name ignores case, escapes are decoded and a date loses its '#'.
    r.SetResposta(QStringLiteral("{12;0;ValorTexto=\"A = B \\\"C\\\" \\xE9\" N=5 Data=#01/02/2024# Caminho=\"c:\\\\d\";88}"));
    EXPECT_EQ(r.Seq, 12);
    EXPECT_EQ(r.CodRetorno, 0);
    EXPECT_EQ(r.TamanhoResposta, 88);
    EXPECT_EQ(r.Params.size(), 4);
    EXPECT_EQ(r.Valor(QStringLiteral("valortexto")), QStringLiteral("A = B \"C\" \u00e9"));
    EXPECT_EQ(r.Valor(QStringLiteral("N")), "5");
    EXPECT_EQ(r.Valor(QStringLiteral("Data")), "01/02/2024");
    // A doubled backslash stays doubled.
    EXPECT_EQ(r.Valor(QStringLiteral("Caminho")), "c:\\\\d");
    // A name absent from the answer gives an empty text.
    EXPECT_EQ(r.Valor(QStringLiteral("Falta")), QString());

    // A length that is not a number reads as 0 while the code is still taken.
    r.SetResposta(QStringLiteral("{3;8031;NomeErro=\"ErroX\";x}"));
    EXPECT_EQ(r.CodRetorno, 8031);
    EXPECT_EQ(r.TamanhoResposta, 0);

    // An empty answer clears the values and the code.
    r.SetResposta(QString());
    EXPECT_TRUE(r.Params.isEmpty());
    EXPECT_EQ(r.CodRetorno, 0);

    // A sequence or return code that is not a number raises with its own message, and the failed
    // parse leaves no values behind.
    EXPECT_EQ(erroFN([&] { r.SetResposta(QStringLiteral("{A;0;;0}")); }), "Num.Identificação inválido");
    EXPECT_EQ(erroFN([&] { r.SetResposta(QStringLiteral("{1;OK;;0}")); }), "Cod.Retorno inválido");
    EXPECT_TRUE(r.Params.isEmpty());
}

using ProtocoloFiscNET = FiscNETFixture;

TEST_F(ProtocoloFiscNET, ReadingsSendOneCommandEachAndReadTheirValue)
{
    ativa();
    inteiro(42);
    EXPECT_EQ(ecf->LeInteiro(QStringLiteral("COO")), 42);
    // The thousands dot is dropped and the comma taken as decimal, so "1.234,56" reads as 1234.56.
    moeda("1.234,56");
    EXPECT_EQ(ecf->LeMoeda(QStringLiteral("GT")), kv::Decimal::fromString(u"1234.56"));
    texto("Caixa 1");
    EXPECT_EQ(ecf->LeTexto(QStringLiteral("Cliche")), "Caixa 1");
    // A successful answer without values reads as nothing.
    ok();
    ok();
    ok();
    EXPECT_EQ(ecf->LeInteiro(QStringLiteral("COO")), 0);
    EXPECT_EQ(ecf->LeMoeda(QStringLiteral("GT")), kv::Decimal());
    EXPECT_EQ(ecf->LeTexto(QStringLiteral("Cliche")), QString());
    EXPECT_EQ(comandos(), (QList<QByteArray>{"LeInteiro;NomeInteiro=\"COO\"", "LeMoeda;NomeDadoMonetario=\"GT\"",
                                             "LeTexto;NomeTexto=\"Cliche\"", "LeInteiro;NomeInteiro=\"COO\"",
                                             "LeMoeda;NomeDadoMonetario=\"GT\"", "LeTexto;NomeTexto=\"Cliche\""}));
    // Numbering goes on from the activation's four commands.
    EXPECT_TRUE(device().Enviado.startsWith("{5;LeInteiro;"));
}

TEST_F(ProtocoloFiscNET, RefusalsAndMalformedAnswersGiveThePrintersMessage)
{
    ativa();
    // Every printer error is prefixed with the driver's display name for the fixture's default
    // brand and model.
    const QString prefixo = QStringLiteral("Erro retornado pela Impressora: FiscNET: Elgin - TM-T81\r\n\r\n");
    struct Caso {
        QByteArray resposta;
        QString mensagem;
    } casos[] = {
        {recusaFN(8031, "ErroCMDDepartamento", "Departamento invalido"),
         prefixo + QStringLiteral("Erro: 8031 - ErroCMDDepartamento\nDepartamento invalido")},
        {"{X;0;;0}", prefixo + QStringLiteral("Resposta do ECF inválida\r\nNum.Identificação inválido")},
        {"{?;;;0}", prefixo + QStringLiteral("Resposta do ECF inválida\r\nCod.Retorno inválido")},
    };
    for (const Caso &c : casos) {
        responde(c.resposta);
        try {
            ecf->LeInteiro(QStringLiteral("COO"));
            // Reached only if no exception was thrown; ADD_FAILURE marks the case as failed and
            // lets the loop go on.
            ADD_FAILURE() << c.resposta.constData();
        } catch (const ERURoECFSemResposta &e) {
            EXPECT_EQ(MensagemDeECF(e), c.mensagem);
        }
    }
}

TEST_F(ProtocoloFiscNET, AnAnswerOfAnotherCommandIsDroppedAndTheWaitGoesOnForItsOwn)
{
    ativa();
    // Gives the sequence of the command sent last, before the next reading advances it.
    const auto anterior = [&] { return QByteArray::number(ecf->FNCMD().Seq); };
    // A late answer of the previous command (its subtotal) comes first,
    // alone or in one piece with this command's own; a brace inside a quoted
    // value does not end it.
    device().Responde("}", {respostaSeqFN(anterior(), 0, "ValorMoeda=9999,99"), respostaFN(0, "ValorMoeda=12,50")});
    // The late answer's 9999,99 is dropped and the reading returns its own 12,50.
    EXPECT_EQ(ecf->LeMoeda(QStringLiteral("SubTotal")), kv::Decimal::fromString(u"12.5"));
    // The '}' inside the late answer's quoted value does not end that answer early.
    device().Responde("}", {respostaSeqFN(anterior(), 0, "ValorTexto=\"a}b\"") + respostaFN(0, "ValorTexto=\"CAIXA\"")});
    EXPECT_EQ(ecf->LeTexto(QStringLiteral("Cliche")), QStringLiteral("CAIXA"));

    // Only the other command's answer comes: at the time-out the answer is
    // invalid, and the wait was no longer than the time-out.
    device().TimeOut = 3;
    const QDateTime inicio = relogio.agora;
    device().Responde("}", {respostaSeqFN(anterior(), 0, "ValorMoeda=9999,99")});
    // The sequence the next command will carry, wrapped as SetComando does: 250 gives 1.
    const QString seq = QString::number(ecf->FNCMD().Seq % 250 + 1);
    try {
        ecf->LeMoeda(QStringLiteral("SubTotal"));
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFSemResposta &e) {
        EXPECT_EQ(MensagemDeECF(e), QStringLiteral("Erro retornado pela Impressora: FiscNET: Elgin - TM-T81\r\n\r\n"
                                                   "Resposta do ECF inválida\r\nNum.Identificação %1 não é o do "
                                                   "comando enviado (%2)")
                                        .arg(seq.toInt() - 1)
                                        .arg(seq));
    }
    // Measured on the test clock, the wait stays within the 3-second time-out plus a one-second
    // margin.
    EXPECT_LE(inicio.msecsTo(relogio.agora), 3000 + 1000);
    // The device's time-out is left as it was after the failed command.
    EXPECT_EQ(device().TimeOut, 3);
    // Silence alone is still the ordinary time-out.
    EXPECT_THROW(ecf->LeMoeda(QStringLiteral("SubTotal")), ERURoECFTimeOut);
}

TEST_F(ProtocoloFiscNET, EachCommandTakesItsOwnWholeAnswerHoweverItArrives)
{
    ativa();
    const auto anterior = [&] { return QByteArray::number(ecf->FNCMD().Seq); };
    const QByteArray caixa = respostaFN(0, "ValorTexto=\"CAIXA\"");
    struct Caso {
        const char *nome;
        std::function<std::vector<QByteArray>()> pedacos;
        QString valor;  // what the command reads
        QString erro;   // or the error it gives
    };
    const Caso casos[] = {
        {"a stray byte before", [&] { return std::vector<QByteArray>{"x", caixa}; }, QStringLiteral("CAIXA"), {}},
        {"noise in the same piece", [&] { return std::vector<QByteArray>{"\x06\x15" + caixa}; },
         QStringLiteral("CAIXA"), {}},
        {"the tail of a late answer before",
         [&] { return std::vector<QByteArray>{"9999,99;17}", ";0;;0}" + caixa}; }, QStringLiteral("CAIXA"), {}},
        {"a late whole answer and the tail of another",
         [&] { return std::vector<QByteArray>{"\";5}" + respostaSeqFN(anterior(), 0, "ValorTexto=\"X;Y}\""), caixa}; },
         QStringLiteral("CAIXA"), {}},
        {"cut inside a quoted value",
         [&] { return std::vector<QByteArray>{"{?;0;ValorTexto=\"a;b}", "c\";15}"}; }, QStringLiteral("a;b}c"), {}},
        {"a whole answer in three pieces",
         [&] { return std::vector<QByteArray>{"{?;0;Valor", "Texto=\"CA", "IXA\";17}"}; }, QStringLiteral("CAIXA"),
         {}},
        {"bytes after the answer", [&] { return std::vector<QByteArray>{caixa + "{?;0;ValorTexto=\"OUTRO\";17}"}; },
         QStringLiteral("CAIXA"), {}},
        {"an answer never closed", [&] { return std::vector<QByteArray>{"{?;0;ValorTexto=\"a;b}"}; }, {},
         QStringLiteral("timeout")},
        {"a malformed answer after noise", [&] { return std::vector<QByteArray>{"zz{X;0;;0}"}; }, {},
         QStringLiteral("Erro retornado pela Impressora: FiscNET: Elgin - TM-T81\r\n\r\n"
                        "Resposta do ECF inválida\r\nNum.Identificação inválido")},
    };
    // A short time-out keeps the unanswered cases brief.
    device().TimeOut = 3;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        device().Responde("}", c.pedacos());
        QString lido, erro;
        try {
            lido = ecf->LeTexto(QStringLiteral("Cliche"));
        } catch (const ERURoECFTimeOut &) {
            erro = QStringLiteral("timeout");
        } catch (const std::exception &e) {
            erro = MensagemDeECF(e);
        }
        EXPECT_EQ(lido, c.valor);
        EXPECT_EQ(erro, c.erro);
        // The next command is not disturbed by what was left.
        inteiro(7);
        EXPECT_EQ(ecf->LeInteiro(QStringLiteral("COO")), 7);
    }
}

TEST_F(ProtocoloFiscNET, PaperCodesGoToThePaperOutHandling)
{
    ativa();
    // Without a handler, a paper code raises ERURoECFSemPapel.
    responde(recusaFN(7003, "ErroSemPapel"));
    EXPECT_THROW(ecf->LeInteiro(QStringLiteral("COO")), ERURoECFSemPapel);

    int avisos = 0;
    // With OnErrorSemPapel set, codes 7004 and 15011 each call it once and the reading returns
    // without throwing.
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++avisos; };
    for (int cod : {7004, 15011}) {
        responde(recusaFN(cod, "ErroSemPapel"));
        EXPECT_NO_THROW(ecf->LeTexto(QStringLiteral("X")));
    }
    EXPECT_EQ(avisos, 2);
}

TEST_F(ProtocoloFiscNET, ACommandsTimeOutRaisesTheDevicesForThatCommandOnly)
{
    ativa();
    device().TimeOut = 3;
    int visto = 0;
    // Records the largest device time-out seen while waiting and advances the test clock by each
    // wait, so time-outs pass without real sleeping.
    device().AoEsperar = [&](int ms) {
        visto = std::max(visto, device().TimeOut);
        relogio.agora = relogio.agora.addMSecs(ms);
    };
    ok();
    ecf->FNCMD().SetComando(QStringLiteral("EmiteLeituraX"));
    // The command's time-out of 30 is put on the device for this command only; afterwards the
    // device is back at 3.
    ecf->FNCMD().TimeOut = 30;
    ecf->EnviaComando(QString());
    EXPECT_EQ(visto, 30);
    EXPECT_EQ(device().TimeOut, 3);

    // No answer: the base's time-out, and the device's time-out back.
    ecf->FNCMD().SetComando(QStringLiteral("EmiteLeituraX"));
    ecf->FNCMD().TimeOut = 10;
    // With no answer the base's time-out is raised, and the device's own time-out is still put
    // back.
    EXPECT_THROW(ecf->EnviaComando(QString()), ERURoECFTimeOut);
    EXPECT_EQ(device().TimeOut, 3);
}

TEST_F(ProtocoloFiscNET, ARawCommandTextIsSentAsItsNameAndParameterLines)
{
    ativa();
    ok();
    // The raw text's first line gives the name and its parameters; each further line becomes one
    // more parameter, joined by a blank.
    ecf->EnviaComando(QStringLiteral("ImprimeTexto;TextoLivre=\"A B\"\r\nTimeOut=5\r\n"));
    EXPECT_EQ(comandos(), (QList<QByteArray>{"ImprimeTexto;TextoLivre=\"A B\" TimeOut=5"}));
    // The command's own answer is complete at its closing brace after three
    // ";".
    QDateTime limite;
    // The sequence of the command just sent, which its answer must carry.
    const QString seq = QString::number(ecf->FNCMD().Seq);
    QString parcial = u'{' + seq + QStringLiteral(";0;}");
    // Only two ';' have come, so a '}' here does not complete the answer.
    EXPECT_FALSE(ecf->VerificaFimLeitura(parcial, limite));
    parcial = u'{' + seq + QStringLiteral(";0;;0");
    // Three ';' but no closing brace: still incomplete until the '}' is added.
    EXPECT_FALSE(ecf->VerificaFimLeitura(parcial, limite));
    parcial += u'}';
    EXPECT_TRUE(ecf->VerificaFimLeitura(parcial, limite));
}

} // namespace
} // namespace kv::test
