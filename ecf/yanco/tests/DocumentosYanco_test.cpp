// The Yanco coupon, reports, readings and tables on the in-memory device:
// the fixed-width fields, the refusals made before anything is sent, and
// the state file that keeps the amount paid in the open coupon.
#include "ecf/yanco/tests/ApoioYanco.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/tests/ApoioComponente.h"
#include "platform/ui/ModalScript.h"
#include "platform/util/ArquivoIni.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::test::mensagemDe;
using kv::test::statusYanco;

// Builds decimals from text, so values such as 2.755 are exact; used for quantities, prices and
// expected totals.
Decimal dec(const char *texto) { return Decimal::fromString(QString::fromLatin1(texto)); }

// Every case starts with an activated driver: "1FRURO" is already answered, and the sent bytes and
// pauses are cleared.
class DocumentosYancoTest : public kv::test::YancoFixture
{
protected:
    void SetUp() override
    {
        YancoFixture::SetUp();
        ativa();
    }
    // Sells one item with code 789, rate "01" and unit UN; the defaults ask for no discount.
    void vende(const QString &descricao, const char *qtd, const char *preco, const char *desconto = "0",
               const char *tipo = "%", const char *da = "D")
    {
        ecf->VendeItem(QStringLiteral("789"), descricao, QStringLiteral("01"), dec(qtd), dec(preco), dec(desconto),
                       QStringLiteral("UN"), QString::fromLatin1(tipo), QString::fromLatin1(da), 3);
    }
    // Raw text of the state file, or empty when it cannot be opened.
    QString arquivoEstado() const
    {
        QFile f(ecf->ArqINI);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Item fields: code padded to 13, item number in three digits plus the description cut to 30,
// price in 9 digits and quantity in 7 with three decimals, total in 12. Example: 1.5 x 2.35 =
// 3.525 gives 000000003525.
TEST_F(DocumentosYancoTest, ItemsCarryTheirNumberAndFixedWidthFields)
{
    responde("130");
    ecf->AbreCupom();
    const QByteArray item1 = "14" + QByteArray("789").leftJustified(13, ' ')
                             + QByteArray("001 ARROZ TIPO 1 PACOTE DE 5 QU").left(30).leftJustified(30, ' ')
                             + "000002350" "0001500" "000000003525" "01" "0";
    responde(item1);
    vende(QStringLiteral("ARROZ TIPO 1 PACOTE DE 5 QUILOS"), "1.5", "2.35");
    responde("14" + QByteArray("789").leftJustified(13, ' ') + QByteArray("002 FEIJAO").leftJustified(30, ' ')
             + "000001000" "0002000" "000000002000" "01" "0");
    vende(QStringLiteral("FEIJAO"), "2", "1");
    responde("14" + QByteArray("789").leftJustified(13, ' ') + QByteArray("003 SAL").leftJustified(30, ' ')
             + "000000500" "0001000" "000000000500" "01" "0");
    vende(QStringLiteral("SAL"), "1", "0.5");
    EXPECT_EQ(device()->PassosRestantes(), 0);
    EXPECT_EQ(comandos().at(1), item1);
    // Three sales succeeded, so the next item number is 4.
    EXPECT_EQ(ecf->NumItem, 4);

    // A failed sale does not move the numbering.
    responde("14" + QByteArray("789").leftJustified(13, ' ') + QByteArray("004 OLEO").leftJustified(30, ' ')
                 + "000000700" "0001000" "000000000700" "01" "0",
             "34");
    // Answer code "34" is not a success code, so the sale throws ERURoECFSemResposta.
    EXPECT_THROW(vende(QStringLiteral("OLEO"), "1", "0.7"), ERURoECFSemResposta);
    EXPECT_EQ(ecf->NumItem, 4);
}

TEST_F(DocumentosYancoTest, ItemDiscountsAndSurcharges)
{
    // A discount or surcharge is a second "18" frame after the item. It holds the amount in 12
    // digits for "$" or the percent in 4 digits with two decimals for "%", then a flag the cases
    // map as %D 1, %A 3, $D 0, $A 2. So 2.5% surcharge gives 0250 and 3.
    struct Caso {
        const char *valor, *tipo, *da;
        QByteArray comando;
    };
    const Caso casos[] = {
        {"10", "%", "D", "18" "000000000000" "1000" "1"},
        {"2.5", "%", "A", "18" "000000000000" "0250" "3"},
        {"1.25", "$", "D", "18" "000000001250" "0000" "0"},
        {"0.3", "$", "A", "18" "000000000300" "0000" "2"},
    };
    responde("130");
    ecf->AbreCupom();
    for (const Caso &c : casos) {
        device()->Enviado.clear();
        // The item line uses NumItem before the sale, so each case numbers its own item.
        responde("14" + QByteArray("789").leftJustified(13, ' ')
                 + (QByteArray::number(ecf->NumItem).rightJustified(3, '0') + " X").leftJustified(30, ' ')
                 + "000010000" "0001000" "000000010000" "01" "0");
        responde(c.comando);
        vende(QStringLiteral("X"), "1", "10", c.valor, c.tipo, c.da);
        // Exactly two frames per case: the item and its discount or surcharge.
        EXPECT_EQ(comandos().size(), 2) << c.comando.constData();
    }
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(DocumentosYancoTest, BadInputIsRefusedBeforeAnythingIsSent)
{
    QString erro;
    try {
        // A quantity above 9999 is refused with a message while no frame is scripted.
        vende(QStringLiteral("X"), "9999.001", "1");
    } catch (const ERURoECFCMDInvalido &e) {
        erro = MensagemDeECF(e);
    }
    EXPECT_EQ(erro, QStringLiteral("Quantidade deve ser inferior a 9999."));

    // Payment forms start at character 98, so 97 filler characters put DINHEIRO at form 01 and
    // leave no form 07.
    responde("2E", QByteArray(97, '0') + QByteArray("DINHEIRO").leftJustified(15, ' '));
    // Opening a linked coupon with an unknown form reads the table and fails with a message naming
    // the form.
    EXPECT_EQ(mensagemDe([&] { ecf->AbreCupomVinculado(QString(), QStringLiteral("07"), QString(), Decimal(10)); }),
              QStringLiteral("Forma de Pagamento: 07 não foi cadastrada."));
    EXPECT_EQ(comandos(), QList<QByteArray>{"2E"});  // only the table was read
    responde("132");
    // With form 01 known, only the "132" answer is scripted, and it is the last frame sent.
    ecf->AbreCupomVinculado(QStringLiteral("000123"), QStringLiteral("01"), QString(), Decimal(10));
    EXPECT_EQ(comandos().last(), "132");
}

TEST_F(DocumentosYancoTest, SubtotalPaymentsAndClosingKeepTheStateFile)
{
    responde("130");
    ecf->AbreCupom();
    ecf->GravaTotalPago(Decimal(99));  // a previous coupon's leftover
    // The subtotal amount goes in 13 digits with three decimals, 1.5 giving 0000000001500; the 99
    // left by GravaTotalPago is cleared to zero.
    responde("1B" "0000000001500" "0000" "0");
    ecf->SubtotalizaCupom(dec("-1.5"), QString());
    EXPECT_TRUE(ecf->EmPagamento);
    EXPECT_EQ(ecf->TotalPago(), Decimal());
    device()->Enviado.clear();
    // A second subtotal while EmPagamento is set sends nothing.
    ecf->SubtotalizaCupom(dec("2"), QString());
    EXPECT_TRUE(device()->Enviado.isEmpty());

    // Payments carry the form and a 13-digit amount with three decimals: 10 gives 0000000010000
    // and 2.755 gives 0000000002755, so the total and the file both hold 12.755.
    responde("15" "01" "0000000010000");
    ecf->EfetuaPagamento(QStringLiteral("01"), Decimal(10), QString(), false, 0);
    responde("15" "02" "0000000002755");
    ecf->EfetuaPagamento(QStringLiteral("02"), dec("2.755"), QString(), false, 0);
    EXPECT_EQ(ecf->TotalPago(), dec("12.755"));
    kv::ArquivoIni ini(ecf->ArqINI);
    ini.Carregar();
    EXPECT_EQ(ini.ReadString(QStringLiteral("Variaveis"), QStringLiteral("TotalPago"), QString()),
              TextoNumeroEstadoECF(dec("12.755")));
    // The state file lives in the program folder the fixture set.
    EXPECT_EQ(ecf->ArqINI, pasta.filePath(QStringLiteral("RURoECFYanco.ini")));

    // A refused payment adds nothing.
    responde("15" "01" "0000000001000", "32");
    EXPECT_THROW(ecf->EfetuaPagamento(QStringLiteral("01"), Decimal(1), QString(), false, 0), ERURoECFSemResposta);
    EXPECT_EQ(ecf->TotalPago(), dec("12.755"));

    // The closing message's newlines are dropped, joining the lines through their leading spaces,
    // and the text is padded to 168 after "1600".
    QByteArray mensagem = "OBRIGADO PELA PREFERENCIA VOLTE SEMPRE";
    responde("1600" + mensagem.leftJustified(168, ' '));
    ecf->FechaCupom(QStringLiteral("OBRIGADO PELA\n PREFERENCIA\n VOLTE SEMPRE"), 0);
    // Closing ends payment and the coupon and writes zero back to the file.
    EXPECT_FALSE(ecf->EmPagamento);
    EXPECT_FALSE(ecf->CupomAberto);
    EXPECT_EQ(ecf->TotalPago(), Decimal());
    ini.Carregar();
    EXPECT_EQ(ini.ReadString(QStringLiteral("Variaveis"), QStringLiteral("TotalPago"), QString()),
              TextoNumeroEstadoECF(Decimal()));
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(DocumentosYancoTest, TheStateFileIsReadBackWhateverTheLocaleAndAnUnreadableOneReadsZero)
{
    // Written under one locale and read back under two others with different decimal separators;
    // matching totals show the stored text does not follow the locale.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    responde("15" "01" "0000001234560");
    ecf->EfetuaPagamento(QStringLiteral("01"), dec("1234.56"), QString(), false, 0);
    const QString texto = arquivoEstado();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    novoDriver();
    EXPECT_EQ(ecf->TotalPago(), dec("1234.56"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    novoDriver();
    EXPECT_EQ(ecf->TotalPago(), dec("1234.56"));
    // Restored here, so the remaining checks and later cases run under the original locale.
    QLocale::setDefault(antes);
    EXPECT_TRUE(texto.contains(QStringLiteral("[Variaveis]"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TotalPago=") + TextoNumeroEstadoECF(dec("1234.56"))))
        << texto.toStdString();
    // No temporary file stays beside it.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("RURoECFYanco.ini")});

    // A bad number, binary bytes and a file without the Variaveis section each give zero paid at
    // construction.
    for (const QByteArray &conteudo : {QByteArray("[Variaveis]\nTotalPago=abc\n"), QByteArray("\xFF\xFE\x00lixo", 6),
                                       QByteArray("[Outra]\nTotalPago=5\n")}) {
        QFile f(ecf->ArqINI);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        f.close();
        novoDriver();
        EXPECT_EQ(ecf->TotalPago(), Decimal()) << conteudo.toHex().constData();
    }
}

TEST_F(DocumentosYancoTest, AStateFileThatCannotBeWrittenLeavesThePaymentStandingWithAWarning)
{
    // A path under folders that do not exist, so the state file cannot be written.
    ecf->ArqINI = pasta.filePath(QStringLiteral("nao/existe/RURoECFYanco.ini"));
    responde("15" "01" "0000000005000");
    kv::ModalScript script;
    // Answers the one expected message box with Ok.
    script.result(QMessageBox::Ok);
    EXPECT_EQ(mensagemDe([&] { ecf->EfetuaPagamento(QStringLiteral("01"), Decimal(5), QString(), false, 0); }),
              QStringLiteral("<nenhum erro>"));
    // Exactly one warning, quoting the file path; the payment frame was still sent, EmPagamento is
    // set and the total in memory counts the 5.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.contains(QStringLiteral("\"") + ecf->ArqINI + QStringLiteral("\"")))
        << script.last().text.toStdString();
    EXPECT_EQ(comandos(), QList<QByteArray>{"15" "01" "0000000005000"});
    EXPECT_TRUE(ecf->EmPagamento);
    EXPECT_EQ(ecf->TotalPago(), Decimal(5));
}

TEST_F(DocumentosYancoTest, TheNextStartTrustsThePaidTotalOnlyWhileThePrinterIsPaying)
{
    // Character 11 of the status at activation: only '4' keeps the 7 left in the file, while '0'
    // and '2' clear it both in memory and in the file, which a fresh driver then reads as 0.
    struct Caso {
        char documento;  // character 11 of the printer's status at the start
        const char *totalPago;
    } casos[] = {{'4', "7"}, {'0', "0"}, {'2', "0"}};
    for (const Caso &c : casos) {
        // Resetting first makes the file hold exactly 7, not 7 added to an earlier round.
        ecf->GravaTotalPago(Decimal());
        ecf->GravaTotalPago(Decimal(7));
        novoDriver();
        responde("1FRURO", "RURO");
        responde("25", statusYanco('2', c.documento));
        ecf->Ativar();
        EXPECT_EQ(ecf->TotalPago(), dec(c.totalPago)) << c.documento;
        novoDriver();
        EXPECT_EQ(ecf->TotalPago(), dec(c.totalPago)) << c.documento;  // the file follows the printer
    }
    // Nothing paid in the file: no question to the printer.
    responde("1FRURO", "RURO");
    ecf->Ativar();
    // Only "1FRURO" was scripted, and no answer is left unused.
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(DocumentosYancoTest, CancellingFollowsThePrinterStatus)
{
    // Status before the cancel picks the command, "1E" for '1' and "1D" for '2' or '4'; status and
    // subtotal are then read again to set EmPagamento, CupomAberto and the paid total.
    struct Caso {
        const char *nome;
        char documento;       // character 11 before the cancel
        QByteArray comando;
        char depois;          // character 11 after it
        QByteArray subtotal;  // after it
        bool emPagamento, cupomAberto;
        const char *totalPago;
    };
    // Only when the printer still shows payment with subtotal 1500 does payment stay on with the 7
    // kept; every other case clears the total.
    const Caso casos[] = {
        {"coupon closed", '1', "1E", '0', "0", false, false, "0"},
        {"coupon selling", '2', "1D", '0', "0", false, false, "0"},
        {"printer still selling", '4', "1D", '2', "0", false, true, "0"},
        {"subtotal still pending", '4', "1D", '4', "1500", true, false, "7"},
    };
    for (const Caso &c : casos) {
        // Every round starts in payment with 7 in the file, so each end state comes from the
        // cancel alone.
        ecf->EmPagamento = true;
        ecf->GravaTotalPago(Decimal());
        ecf->GravaTotalPago(Decimal(7));
        responde("25", statusYanco('2', c.documento));
        responde(c.comando);
        responde("25", statusYanco('2', c.depois));
        responde("34072", c.subtotal);
        ecf->CancelaCupom(0);
        EXPECT_EQ(ecf->EmPagamento, c.emPagamento) << c.nome;
        EXPECT_EQ(ecf->CupomAberto, c.cupomAberto) << c.nome;
        EXPECT_EQ(ecf->TotalPago(), dec(c.totalPago)) << c.nome;
    }
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(DocumentosYancoTest, ReportsReadingsAndSmallCommands)
{
    // The operator name is cut to 13 characters, MARIA DA SILV, in the X and Z frames.
    ecf->Operador = QStringLiteral("MARIA DA SILVA SOUZA");
    struct Caso {
        const char *nome;
        std::vector<std::pair<QByteArray, QByteArray>> trocas;  // command, data
        std::function<void()> operacao;
    };
    // Day state '2' or '3' and document '2' decide which frame LeituraX, AbreRelatorioGerencial
    // and FechaRelatorio send.
    const QByteArray livre = statusYanco('2', '0');
    const QByteArray requerX = statusYanco('3', '0');
    const QByteArray relatorio = statusYanco('2', '2');
    // Pre-filled, to show the serial reading replaces the list rather than appending to it.
    QStringList linhas;
    // MudaHorarioVerao sends 080 when "34070" ends in V and 081 otherwise, and the bool form sends
    // nothing when the state is already as asked. Memory readings carry reductions as four digits
    // (10 gives 0010) or dates as ddMMyy, with a last flag 1 for simplified; report and linked
    // lines are padded or cut to 46.
    const Caso casos[] = {
        {"X while the day needs it", {{"25", requerX}, {"121", "00"}}, [&] { ecf->LeituraX(); }},
        {"X otherwise", {{"25", livre}, {"241MARIA DA SILV", "00"}}, [&] { ecf->LeituraX(); }},
        {"Z", {{"221MARIA DA SILV", "00"}}, [&] { ecf->ReducaoZ(QDateTime()); }},
        {"report while the day needs X", {{"25", requerX}, {"120", "00"}}, [&] { ecf->AbreRelatorioGerencial(3); }},
        {"report", {{"25", livre}, {"240" + QByteArray(13, ' '), "00"}}, [&] { ecf->AbreRelatorioGerencial(3); }},
        {"report line", {{"2A0" + QByteArray("LINHA").leftJustified(46, ' '), "00"}},
         [&] { ecf->LinhaRelatorioGerencial(QStringLiteral("LINHA"), 0); }},
        {"linked line", {{"2B0" + QByteArray(46, 'Z'), "00"}},
         [&] { ecf->LinhaCupomVinculado(QString(50, u'Z')); }},
        {"close while the coupon is open", {{"25", relatorio}, {"1600" + QByteArray(168, ' '), "00"}},
         [&] { ecf->FechaRelatorio(); }},
        {"close a report", {{"25", livre}, {"2C", "00"}}, [&] { ecf->FechaRelatorio(); }},
        {"drawer", {{"26", "00"}}, [&] { ecf->AbreGaveta(); }},
        {"cancel item", {{"35007" + QByteArray(20, ' '), "00"}}, [&] { ecf->CancelaItemVendido(7); }},
        {"operator", {{"11JOAO" + QByteArray(9, ' '), "00"}},
         [&] { ecf->IdentificaOperador(QStringLiteral("JOAO")); }},
        {"summer time off", {{"34070", "10:00V"}, {"080", "00"}}, [&] { ecf->MudaHorarioVerao(); }},
        {"summer time on", {{"34070", "10:00 "}, {"081", "00"}}, [&] { ecf->MudaHorarioVerao(); }},
        {"summer time already as wished", {{"34070", "10:00V"}}, [&] { ecf->MudaHorarioVerao(true); }},
        {"summer time to change", {{"34070", "10:00V"}, {"34070", "10:00V"}, {"080", "00"}},
         [&] { ecf->MudaHorarioVerao(false); }},
        {"memory by reductions", {{"28000000000000" "0010" "0025" "1", "00"}},
         [&] { ecf->LeituraMemoriaFiscal(10, 25, true); }},
        {"memory by dates",
         {{"28" "010326" "150326" "00000000" "0", "00"}},
         [&] { ecf->LeituraMemoriaFiscal(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 15), QTime()), false); }},
        {"memory to the serial line", {{"2F", "LINHA 1\r\nLINHA 2\r\n"}},
         [&] { linhas = QStringList{QStringLiteral("velha")}; ecf->LeituraMemoriaFiscalSerial(1, 30, linhas, false); }},
    };
    for (const Caso &c : casos) {
        device()->Enviado.clear();
        QList<QByteArray> esperado;
        for (const auto &[cmd, dados] : c.trocas) {
            responde(cmd, dados);
            esperado << cmd;
        }
        // Each operation runs with only its own answers scripted, and the frames sent must match
        // the list exactly.
        c.operacao();
        EXPECT_EQ(comandos(), esperado) << c.nome;
        EXPECT_EQ(device()->PassosRestantes(), 0) << c.nome;
    }
    // The serial reading split the answer at CRLF and replaced the old entry.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LINHA 1"), QStringLiteral("LINHA 2")}));
    // The cheque printer needs no cancelling.
    device()->Enviado.clear();
    // Nothing is done: no frame is sent.
    ecf->CancelaImpressaoCheque();
    EXPECT_TRUE(device()->Enviado.isEmpty());
}

TEST_F(DocumentosYancoTest, TablesAndRateCodes)
{
    // Rates at 2-5, 7-10, ...; payment forms from character 98 in fields of 15.
    QByteArray tabela = "x1800x0000x1200xabcdx0700";
    // Rates are five-character groups with the first character ignored. 1800 is 18.00 at index 01,
    // 0000 and abcd are skipped, so 1200 and 0700 take 03 and 05; filler runs to character 97.
    tabela = tabela.leftJustified(97, '0');
    // Forms that are blank or dashes, padded or not, are skipped but still use up their index, so
    // CARTAO is 04.
    for (const char *forma : {"DINHEIRO", "---", "", "CARTAO", "  ---  "})
        tabela += QByteArray(forma).leftJustified(15, ' ');
    responde("2E", tabela);
    TRURoECFAliquotas *aliquotas = ecf->GetAliquotas();
    ASSERT_EQ(aliquotas->Count(), 3);
    EXPECT_EQ(aliquotas->Objects(0)->Indice, QStringLiteral("01"));
    EXPECT_EQ(aliquotas->Objects(0)->Aliquota, Decimal(18));
    EXPECT_EQ(aliquotas->Objects(1)->Indice, QStringLiteral("03"));
    EXPECT_EQ(aliquotas->Objects(2)->Indice, QStringLiteral("05"));
    EXPECT_EQ(aliquotas->Objects(2)->Aliquota, Decimal(7));
    EXPECT_EQ(aliquotas->Objects(2)->Tipo(), u'T');

    // Totals are read one per rate in table order, in cents: 100000 gives 1000, 250 gives 2.5, and
    // an unreadable x gives 0.
    responde("34054", "100000");
    responde("34055", "250");
    responde("34056", "x");
    ecf->LerTotaisAliquota();
    EXPECT_EQ(aliquotas->Objects(0)->Total, Decimal(1000));
    EXPECT_EQ(aliquotas->Objects(1)->Total, dec("2.5"));
    EXPECT_EQ(aliquotas->Objects(2)->Total, Decimal());

    // The table is answered again, since loading the forms asks the printer anew.
    responde("2E", tabela);
    TRURoECFFormasPagamento *formas = ecf->GetFormasPagamento();
    ASSERT_EQ(formas->Count(), 2);
    EXPECT_EQ(formas->Objects(0)->Indice, QStringLiteral("01"));
    EXPECT_EQ(formas->Objects(0)->Descricao, QStringLiteral("DINHEIRO"));
    EXPECT_EQ(formas->Objects(1)->Indice, QStringLiteral("04"));
    EXPECT_EQ(formas->Objects(1)->Descricao, QStringLiteral("CARTAO"));

    const std::pair<const char *, const char *> codigos[] = {
        {"F1", "14"}, {"I", "15"}, {"N1", "16"}, {"T03", "03"}, {"T1", "01"}, {"t5", "05"}, {"12,00", "03"},
    };
    for (const auto &[entrada, saida] : codigos) {
        QString a = QString::fromLatin1(entrada);
        TRURoECFAliquota *r = ecf->AchaICMSAliquota(a);
        EXPECT_EQ(a, QString::fromLatin1(saida)) << entrada;
        EXPECT_EQ(r != nullptr, QByteArray(entrada) == "12,00") << entrada;
    }
    // Every scripted answer was used.
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

} // namespace
