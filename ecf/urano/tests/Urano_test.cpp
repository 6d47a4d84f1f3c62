// The Urano driver on the in-memory device: frames and status bytes, the
// registers and the tables built from them, and the coupon's commands.
#include "ecf/urano/TRURoECFUrano.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/base/TextoECF.h"
#include "ecf/tests/ApoioECF.h"
#include "tests/support/TerminalTeste.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using kv::Decimal;
using kv::test::DispositivoFalso;

QByteArray frame(const QByteArray &cmd) { return "\x1B" "f" + cmd; }
// A register answer: "!" and 21 characters.
QByteArray registro(const QByteArray &valor) { return "!" + valor.leftJustified(21, ' '); }

class UranoTest : public ::testing::Test
{
protected:
    kv::test::ComponenteTeste componente;
    // The driver sits in an optional so that SetUp can build it after componente exists, since its
    // constructor takes componente's address.
    std::optional<TRURoECFUrano> ecf;
    kv::test::RelogioTeste relogio;

    void SetUp() override
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        relogio.liga(*ecf, device());
        ecf->ReTentar = false;
        // Activation reads register 97, so that answer is scripted before Ativar. Everything
        // Ativar sent is cleared afterwards, so each test's comandos() sees only its own frames.
        device()->Responde(frame("2497XXXXX"), {registro("01.00")});
        ecf->Ativar();
        ASSERT_TRUE(ecf->Ativo());
        device()->Enviado.clear();
    }
    DispositivoFalso *device() { return componente.Falso(); }
    // Scripts one exchange on the fake device: the framed command and a single reply, a bare "!"
    // when none is given. Each reply is scripted before the driver call that sends its command.
    void responde(const QByteArray &cmd, const QByteArray &resposta = "!") { device()->Responde(frame(cmd), {resposta}); }
    void registrador(int n, const QByteArray &valor)
    {
        // A register read is "24", the register number in two digits, then "XXXXX". registrador(0,
        // ...) scripts "2400XXXXX" and registrador(26, ...) scripts "2426XXXXX"; registro pads the
        // reply.
        responde("24" + QByteArray::number(n).rightJustified(2, '0') + "XXXXX", registro(valor));
    }
    // The commands sent, one per frame.
    QList<QByteArray> comandos() const
    {
        // Splitting on ESC leaves whatever came before the first frame as the first element,
        // normally empty, so it is dropped. Removing one byte then strips the 'f'. Example:
        // "\x1Bf19XXXXX\x1Bf23XXXXX" splits into "", "f19XXXXX" and "f23XXXXX", and the result is
        // "19XXXXX", "23XXXXX".
        QList<QByteArray> r = componente.Falso()->Enviado.split('\x1B');
        r.removeFirst();
        for (QByteArray &c : r)
            c.remove(0, 1);
        return r;
    }
};

TEST_F(UranoTest, FrameStatusBytesAndRegisters)
{
    // MontaFrame adds the same two-byte prefix that frame() builds: 1b 66, then the command bytes.
    EXPECT_EQ(ecf->MontaFrame(QStringLiteral("00XXXXX")).toLatin1().toHex(' '), QByteArray("1b 66 30 30 58 58 58 58 58"));
    responde("19XXXXX");
    ecf->AbreGaveta();
    const QString prefixo = QStringLiteral("Erro retornado pela Impressora: Urano\n\n");
    // Status bytes other than "!" become error messages. The first three carry the printer prefix
    // and the last is reported as bare text. 0x70 has no text of its own, so its number, 112, is
    // shown.
    const std::pair<QByteArray, QString> casos[] = {
        {"T", prefixo + QStringLiteral("Item a cancelar inexistente")},
        {"\x70", prefixo + QStringLiteral("Erro retornado pelo ECF: 112")},
        {"\x22", prefixo + QStringLiteral("Cancelamento inválido")},
        {"W", QStringLiteral("FIM DE PAPEL")},
    };
    for (const auto &[status, erro] : casos) {
        responde("19XXXXX", status);
        EXPECT_EQ(kv::test::mensagemDe([&] { ecf->AbreGaveta(); }), erro) << status.toHex().constData();
    }
    // NumECF trims the register answer "  001  " to "001", and TamanhoRetorno is back at zero
    // after the read.
    registrador(26, "  001  ");
    EXPECT_EQ(ecf->NumECF(), QStringLiteral("001"));
    EXPECT_EQ(ecf->TamanhoRetorno, 0);
    registrador(0, "1234.56");
    EXPECT_EQ(ecf->Subtotal(), Decimal::fromString(u"1234.56"));
    // Date and time come from two registers, 27 and 28. "14/12/26", read day first, gives 14
    // December 2026.
    registrador(27, "14/12/26");
    registrador(28, "09:05:30");
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 12, 14), QTime(9, 5, 30)));
    // No scripted step is left over, so every exchange above was consumed.
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(UranoTest, StateFromTheStatusByte)
{
    // Each status byte answered to command "23" maps to one state. 'x' and 'y' both mean payment,
    // and '}' and '~' both mean a report. 'a' is not in the map and gives estDesconhecido.
    const std::pair<char, TRURoECFEstado> casos[] = {
        {'v', estLivre}, {'w', estVenda}, {'x', estPagamento}, {'y', estPagamento}, {'|', estBloqueada},
        {'}', estRelatorio}, {'~', estRelatorio}, {'2', estRequerZ}, {'a', estDesconhecido},
    };
    for (const auto &[byte, estado] : casos) {
        responde("23XXXXX", QByteArray(1, byte));
        EXPECT_EQ(ecf->Estado(), estado) << byte;
    }
    // PoucoPapel sends its own command and takes the reply "1" as true.
    responde("271XXXXX", "1");
    EXPECT_TRUE(ecf->PoucoPapel());
}

TEST_F(UranoTest, TablesKeepThePrinterPositionsAsIndexes)
{
    // Rates live in registers 34 to 40, one per printer position. Positions 1, 5 and 6 are empty
    // and position 2 holds "0,00"; all four are left out. The three remaining entries keep their
    // printer position as Indice: "00", "03" and "04".
    const QByteArray aliquotas[] = {"18,00", "", "0,00", "05,00", "12,00", "", ""};
    for (int i = 0; i < 7; ++i)
        registrador(34 + i, aliquotas[i].isEmpty() ? QByteArray() : aliquotas[i]);
    TRURoECFAliquotas *lista = ecf->GetAliquotas();
    ASSERT_EQ(lista->Count(), 3);
    EXPECT_EQ(lista->Objects(0)->Indice, QStringLiteral("00"));
    EXPECT_EQ(lista->Objects(0)->Aliquota, Decimal(18));
    EXPECT_EQ(lista->Objects(1)->Indice, QStringLiteral("03"));
    EXPECT_EQ(lista->Objects(2)->Indice, QStringLiteral("04"));

    // Payment forms use registers 42 to 51. Only positions 0 and 3 carry a name, which gives two
    // entries with the indexes "00" and "03".
    for (int j = 0; j < 10; ++j)
        registrador(42 + j, j == 0 ? "DINHEIRO" : j == 3 ? "CARTAO" : "");
    TRURoECFFormasPagamento *formas = ecf->GetFormasPagamento();
    ASSERT_EQ(formas->Count(), 2);
    EXPECT_EQ(formas->Objects(1)->Indice, QStringLiteral("03"));
    EXPECT_EQ(formas->Objects(1)->Descricao, QStringLiteral("CARTAO"));
    // Only two total registers, 52 and 53, are scripted, and they go to the two entries in list
    // order. The form with index "03" therefore gets register 53's 25.50.
    registrador(52, "100.00");
    registrador(53, "25.50");
    ecf->LerTotaisFormaPagamento();
    EXPECT_EQ(formas->Objects(1)->Total, Decimal::fromString(u"25.50"));

    // Non-fiscal receipts use registers 62 to 76. The single named one, at position 2, keeps index
    // "02".
    for (int i = 0; i < 15; ++i)
        registrador(62 + i, i == 2 ? "SANGRIA" : "");
    ASSERT_EQ(ecf->GetComprovantesNaoFiscais()->Count(), 1);
    EXPECT_EQ(ecf->GetComprovantesNaoFiscais()->Objects(0)->Indice, QStringLiteral("02"));

    // AchaICMSAliquota finds no entry for "F" or "N", but it rewrites the caller's string to a
    // printer code: "16" and "18".
    QString f = QStringLiteral("F");
    EXPECT_EQ(ecf->AchaICMSAliquota(f), nullptr);
    EXPECT_EQ(f, QStringLiteral("16"));
    QString n = QStringLiteral("N");
    ecf->AchaICMSAliquota(n);
    EXPECT_EQ(n, QStringLiteral("18"));
}

TEST_F(UranoTest, WholeCouponCommandStream)
{
    ecf->Operador = QStringLiteral("CAIXA1");
    for (const char *cmd : {"00XXXXX"})
        responde(cmd, "I");  // the header already printed is no error
    ecf->AbreCupom();
    device()->Enviado.clear();
    // The expected frames fix each field's width: the code padded to 13, the description to 66,
    // then quantity, unit price, rate index and unit. Item 1's 1.5 goes out as "001,500" and item
    // 2's whole 3 as "0000003".
    const QByteArray item1 = "01" + QByteArray("123").leftJustified(13, ' ') + QByteArray("ARROZ").leftJustified(66, ' ')
                             + "001,500" + "000002000" + "01" + "KG" + "2XXXXX";
    const QByteArray item2 = "01" + QByteArray("456").leftJustified(13, ' ') + QByteArray("FEIJAO").leftJustified(66, ' ')
                             + "0000003" + "000000100" + "02" + "UN" + "0XXXXX";
    // Item 2's 10% discount is not part of its frame but a separate command sent after it. 10% of
    // 3 × 1.00 is 0.30, sent as "00000000030".
    const QByteArray desconto = "030" + QByteArray("Desconto Aplicado").leftJustified(26, ' ') + "00000000030XXXXX";
    // The subtotal adjustment of -1.50 goes out as "0000000150". Its text is not sent: ten spaces
    // stand where "nao vai aqui" would go.
    const QByteArray subtotal = "100" + QByteArray(10, ' ') + "0000000150XXXXX";
    const QByteArray pagamento = "0401" + QByteArray("OBS").leftJustified(17, ' ') + "00000000400" + "0XXXXX";
    // An 11-digit document is sent with kind "0", padded to 18 characters.
    const QByteArray consumidor = "34" + QByteArray("IDENTIFICACAO DO CONSUMIDOR").leftJustified(42, ' ') + "0"
                                  + QByteArray("12345678901").leftJustified(18, ' ') + QByteArray(84, ' ') + "XXXXX";
    // The closing command carries the operator padded to eight characters, "CAIXA1  ".
    const QByteArray fecha = "050CAIXA1  XXXXX";
    for (const QByteArray &c : {item1, item2, desconto, subtotal, pagamento, consumidor, fecha})
        responde(c);
    ecf->VendeItem(QStringLiteral("123"), QStringLiteral("ARROZ"), QStringLiteral("01"), Decimal::fromString(u"1.5"),
                   Decimal(2), Decimal(), QStringLiteral("KG"), QStringLiteral("%"), QStringLiteral("D"), 0);
    ecf->VendeItem(QStringLiteral("456"), QStringLiteral("FEIJAO"), QStringLiteral("02"), Decimal(3), Decimal(1),
                   Decimal(10), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    ecf->SubtotalizaCupom(Decimal::fromString(u"-1.50"), QStringLiteral("nao vai aqui"));
    ecf->EfetuaPagamento(QStringLiteral("01"), Decimal(4), QStringLiteral("OBS"), false, 0);
    // TotalPago follows the payment of 4 and drops back to zero once the coupon is closed.
    EXPECT_EQ(ecf->TotalPago(), Decimal(4));
    ecf->Consumidor.AtribuiConsumidor(QStringLiteral("12345678901"), QString(), QString());
    ecf->FechaCupom(QString(), 0);
    // The items, the discount, the subtotal adjustment, the payment, the consumer and the close go
    // out in exactly this order.
    EXPECT_EQ(comandos(), (QList<QByteArray>{item1, item2, desconto, subtotal, pagamento, consumidor, fecha}));
    EXPECT_EQ(ecf->TotalPago(), Decimal());

    // A 14-digit document is kind "1".
    device()->Enviado.clear();
    const QByteArray cnpj = "34" + QByteArray("IDENTIFICACAO DO CONSUMIDOR").leftJustified(42, ' ') + "1"
                            + QByteArray("12345678000199").leftJustified(18, ' ') + QByteArray(84, ' ') + "XXXXX";
    responde(cnpj);
    responde(fecha);
    ecf->Consumidor.AtribuiConsumidor(QStringLiteral("12345678000199"), QString(), QString());
    ecf->FechaCupom(QString(), 0);
    EXPECT_EQ(comandos(), (QList<QByteArray>{cnpj, fecha}));
}

TEST_F(UranoTest, LimitsRefusedBeforeSending)
{
    // Each call breaks a limit the driver checks itself: a quantity of 10000, or a per-item
    // increase ("$" with "A"). Each throws ERURoECFCMDInvalido with its message, and nothing
    // reaches the device.
    const std::pair<std::function<void()>, QString> casos[] = {
        {[&] { ecf->VendeItem(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("01"), Decimal(10000), Decimal(1),
                              Decimal(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0); },
         QStringLiteral("Quantidade deve ser inferior a 9999.")},
        {[&] { ecf->VendeItem(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("01"), Decimal(1), Decimal(1),
                              Decimal(1), QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("A"), 0); },
         QStringLiteral("ECF Urano não permite Acréscimo por Item")},
    };
    for (const auto &[operacao, erro] : casos) {
        EXPECT_THROW(operacao(), ERURoECFCMDInvalido);
        EXPECT_EQ(kv::test::mensagemDe(operacao), erro);
    }
    EXPECT_TRUE(device()->Enviado.isEmpty());
}

TEST_F(UranoTest, ReportTextInBlocksOfTenLinesAndLineFeeds)
{
    QStringList linhas;
    for (int i = 1; i <= 25; ++i)
        linhas << QStringLiteral("LINHA %1").arg(i);
    for (int g = 0; g < 3; ++g) {
        QByteArray bloco;
        for (int i = g * 10; i < std::min(25, g * 10 + 10); ++i)
            bloco += linhas.at(i).toLatin1().leftJustified(48, ' ');
        responde("06" + bloco.leftJustified(480, '\0') + "XXXXX");
    }
    ecf->LinhaRelatorioGerencial(linhas.join(u'\n'), 0);
    EXPECT_EQ(device()->PassosRestantes(), 0);
    EXPECT_EQ(comandos().size(), 3);

    device()->Enviado.clear();
    // Even PulaLinhas(0) sends a line-feed command, with exactly the text shown.
    responde("20007XXXXX");
    ecf->PulaLinhas(0);
    EXPECT_EQ(comandos(), QList<QByteArray>{"20007XXXXX"});
}

TEST_F(UranoTest, CancellationByState)
{
    ecf->Operador = QStringLiteral("OP");
    // CancelaCupom sends a different command for each state read from "23", and the expected lists
    // include every state read around it. State 'v' sends "081" with the operator and state 'x'
    // sends "07". State '}' reads the state twice and then sends "12".
    const struct {
        char estado;
        QList<QByteArray> comandos;
    } casos[] = {
        {'v', {"23XXXXX", "081OP      XXXXX", "23XXXXX"}},
        {'x', {"23XXXXX", "07OP      XXXXX", "23XXXXX"}},
        {'}', {"23XXXXX", "23XXXXX", "12OP      XXXXX"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.estado);
        device()->Enviado.clear();
        for (const QByteArray &cmd : c.comandos)
            responde(cmd, cmd == "23XXXXX" ? QByteArray(1, c.estado) : QByteArray("!"));
        ecf->CancelaCupom(0);
        EXPECT_EQ(comandos(), c.comandos);
    }
}

TEST_F(UranoTest, LongSerialFiscalMemoryReadingArrivesWhole)
{
    // The printer sends the report in several chunks, then falls quiet.
    std::vector<QByteArray> partes{"!LINHA 1\r\nLINHA 2\r\n", "LINHA 3\r\n", "LINHA 4\r\n"};
    // The command carries both dates as ddMMyy, 011226 and 141226. One reply is scripted as three
    // chunks.
    device()->Responde(frame("16011226141226" "00000000" "XXXXX"), partes);
    QStringList linhas;
    ecf->LeituraMemoriaFiscalSerial(QDateTime(QDate(2026, 12, 1), QTime()), QDateTime(QDate(2026, 12, 14), QTime()),
                                    linhas, false);
    // The chunks are joined, the leading "!" is dropped and the text is split at CRLF, which gives
    // four lines; TamanhoRetorno returns to zero.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LINHA 1"), QStringLiteral("LINHA 2"), QStringLiteral("LINHA 3"),
                                   QStringLiteral("LINHA 4")}));
    EXPECT_EQ(ecf->TamanhoRetorno, 0);
}

TEST(SimuladorUrano, ACouponCancelledWhilePayingIsNeverTakenAsClosed)
{
    // Runs the whole component over the test terminal: SetPorta takes impressora.Caminho() rather
    // than using the in-memory device.
    kv::test::TerminalTeste impressora;
    ASSERT_TRUE(impressora.Ativo());
    kv::RegistraDriversECF();
    TRURoECF ecf;
    ecf.SetModelo(ecfUrano);
    ecf.SetPorta(impressora.Caminho());
    ecf.SetTimeOut(2);
    // The driver is reached by static_cast, which relies on SetModelo(ecfUrano) having made it a
    // TRURoECFUrano. Dormir is replaced so that waits take no time.
    auto &d = static_cast<TRURoECFUrano &>(ecf.Driver());
    d.ReTentar = false;
    d.Dormir = [](int) {};
    const auto responde = [&](const QByteArray &cmd, const QByteArray &resposta = "!") {
        impressora.Responde(frame(cmd), {resposta});
    };
    responde("2497XXXXX", registro("01.00"));
    responde("23XXXXX", "v");  // the component's look at the printer
    ecf.Ativar();
    ASSERT_TRUE(ecf.Ativo());
    d.Operador = QStringLiteral("OP");

    // Opens one coupon, sells one item, pays 1 and cancels from payment state 'x' with "07". The
    // state read after the cancel answers 'v'.
    const auto cancela = [&] {
        responde("00XXXXX");
        ecf.AbreCupom();
        responde("01" + QByteArray("123").leftJustified(13, ' ') + QByteArray("ARROZ").leftJustified(66, ' ')
                 + "001,500" + "000002000" + "01" + "KG" + "2XXXXX");
        d.VendeItem(QStringLiteral("123"), QStringLiteral("ARROZ"), QStringLiteral("01"), Decimal::fromString(u"1.5"),
                    Decimal(2), Decimal(), QStringLiteral("KG"), QStringLiteral("%"), QStringLiteral("D"), 0);
        d.SubtotalizaCupom(Decimal(), QString());  // nothing to send without an adjustment
        responde("0401" + QByteArray(17, ' ') + "00000000100" + "0XXXXX");
        d.EfetuaPagamento(QStringLiteral("01"), Decimal(1), QString(), false, 0);
        responde("23XXXXX", "x");
        responde("07OP      XXXXX");
        responde("23XXXXX", "v");
        d.CancelaCupom(0);
    };
    // Scripts a reading of the printer: state 'v', then register 18 holding the given number in
    // six digits, so 1001 becomes "001001".
    const auto le = [&](int coo) {
        responde("23XXXXX", "v");
        responde("2418XXXXX", registro(QByteArray::number(coo).rightJustified(6, '0')));
    };
    // The protocol's registers keep no count of cancelled coupons (only
    // their amount): the printer free at the coupon's number may have
    // closed it or cancelled it.
    const kv::ApuracaoCupom a = kv::test::ApuraCupomCanceladoAberto(ecf, le, cancela);
    // The outcome stays unknown, and the error text must contain "001001".
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    EXPECT_TRUE(a.erro.contains(QStringLiteral("001001"))) << a.erro.toStdString();
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
