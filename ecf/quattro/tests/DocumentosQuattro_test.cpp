// The Quattro document operations: the fields sent, the refusals that send
// nothing, the cancellation of a coupon in payment, the cheque with its
// bank layouts, and a whole coupon on the simulated line.
#include "ecf/quattro/tests/ApoioQuattro.h"

#include "core/PastaPrograma.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TerminalTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::frameQuattro;

// Parses Latin-1 text into a Decimal, so amounts such as "1.999" or "-0.99" reach the driver
// exactly as written.
kv::Decimal dec(const char *t) { return kv::Decimal::fromString(QString::fromLatin1(t)); }

// Runs the operation and returns the message of an ERURoECFErro it throws, or an empty string when
// it returns normally; exceptions of other types pass through.
QString erro(const std::function<void()> &operacao)
{
    try {
        operacao();
    } catch (const ERURoECFErro &e) {
        return e.message();
    }
    return QString();
}

// The plain acceptance with counter "0000", queued for every command whose answer the test does
// not inspect.
const QByteArray kOk = ".+0000}";

// An item command of code "789" and rate "T01".
QByteArray item(const QByteArray &qtd, const QByteArray &preco, const QByteArray &descricao,
                const QByteArray &extra = QByteArray())
{
    // Quantity and price each carry three decimals, so "0003000" is 3 and "000001000" is 1.000;
    // callers pass the description with the unit already appended, as in "ARROZ UN".
    return "01" + QByteArray("789").leftJustified(13, ' ') + qtd + preco + QByteArray(12, ' ') + "~"
           + descricao.leftJustified(23, ' ') + "T01" + extra;
}

class DocumentosQuattroTest : public kv::test::QuattroFixture
{
public:
    // A command marked as printing is expected to be followed by a "23", so both answers are
    // queued in that order.
    void imprime(const QByteArray &cmd, const QByteArray &resposta = kOk)
    {
        passo(cmd, resposta);
        passo("23", kOk);
    }
    // Always sells code "789" at rate "T01" in unit "UN" with a percentage discount, matching what
    // item() builds.
    void vende(const char *qtd, const char *preco, const char *desconto = "0",
               const QString &descricao = QStringLiteral("ARROZ"))
    {
        ecf->VendeItem(QStringLiteral("789"), descricao, QStringLiteral("T01"), dec(qtd), dec(preco), dec(desconto),
                       QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    }
};

TEST_F(DocumentosQuattroTest, CommandFields)
{
    // Each case lists the commands its operation must send, in order, and whether each one prints
    // and so also needs the "23" step.
    struct Caso {
        const char *nome;
        std::function<void(DocumentosQuattroTest &, TRURoECFQuattro &)> operacao;
        std::vector<std::pair<QByteArray, bool>> comandos;  // command, prints
    } casos[] = {
        {"an item with a percentage discount",
         [](auto &t, auto &) { t.vende("3", "1", "10"); },
         {{"5610", false}, {item("0003000", "000001000", "ARROZ UN"), false}, {"02          000000000030", false}}},
        {"a long description",
         [](auto &t, auto &e) {
             // With DescricaoGrande set, the first 23 characters fill the normal field and the
             // other 44 plus " UN" travel padded to 80 after the rate; in the percentage case, 10%
             // of 3 × 1.00 is sent as "000000000030", 0.30 in cents.
             e.DescricaoGrande = true;
             t.vende("1", "1", "0", QString(23, u'A') + QString(44, u'B'));
         },
         {{"5610", false},
          {item("0001000", "000001000", QByteArray(23, 'A'), (QByteArray(44, 'B') + " UN").leftJustified(80, ' ')),
           false}}},
        {"a subtotal discount", [](auto &, auto &e) { e.SubtotalizaCupom(dec("-1.5"), QString()); },
         {{"03          000000000150", false}}},
        {"a subtotal increase", [](auto &, auto &e) { e.SubtotalizaCupom(dec("2"), QString()); },
         {{"11  000000000000200", false}}},
        {"a payment", [](auto &, auto &e) { e.EfetuaPagamento("01", dec("10"), "CARTAO", true, 0); },
         {{"1001000000001000{CARTAO", false}}},
        {"the close keeps eight lines",
         [](auto &, auto &e) { e.FechaCupom(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), 0); },
         {{"12" + QByteArray("01").leftJustified(41, ' ') + QByteArray("02").leftJustified(41, ' ')
               + QByteArray("03").leftJustified(41, ' ') + QByteArray("04").leftJustified(41, ' ')
               + QByteArray("05").leftJustified(41, ' ') + QByteArray("06").leftJustified(41, ' ')
               + QByteArray("07").leftJustified(41, ' ') + QByteArray("08").leftJustified(41, ' '),
           true}}},
        {"many line feeds", [](auto &, auto &e) { e.PulaLinhas(15); }, {{"0899", false}}},
        {"a linked coupon", [](auto &, auto &e) { e.AbreCupomVinculado("12", "03", "", 0); }, {{"1900001203", true}}},
        {"rounding mode", [](auto &, auto &e) { e.MudaArredondamento(true); }, {{"5701S", false}}},
        {"reading by reductions", [](auto &, auto &e) { e.LeituraMemoriaFiscal(1, 9, true); }, {{"1500010009", true}}},
    };
    // Each message line of the close goes out as "0" followed by the line padded to 40, which is
    // why only "01" to "08" appear for the ten lines given.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // SetUp and ativa run again for each case so the answers and sent bytes of one case cannot
        // leak into the next.
        SetUp();
        ativa();
        for (const auto &[cmd, imprimindo] : c.comandos) {
            // An item sale first reads "5610", and here it is answered "N"; every other command
            // gets kOk, and a printing one also gets its "23".
            if (cmd == "5610")
                passo(cmd, ".+10N}");
            else if (imprimindo)
                imprime(cmd);
            else
                passo(cmd, kOk);
        }
        c.operacao(*this, *ecf);
        // Zero remaining steps shows the operation consumed every queued answer.
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

TEST_F(DocumentosQuattroTest, RefusalsSendNothing)
{
    ativa();
    EXPECT_EQ(erro([&] { vende("10000", "1"); }), "Quantidade deve ser inferior a 9999.");
    EXPECT_EQ(erro([&] {
                  // A discount of 1 with kind "A" is the per-item increase this printer refuses.
                  ecf->VendeItem("1", "X", "T01", 1, 1, 1, "", "%", "A", 0);
              }),
              "ECF Quattro não permite Acréscimo por Item");
    EXPECT_EQ(erro([&] { ecf->CancelaImpressaoCheque(); }),
              "Impressora Quattro não possui comando para cancelar a impressão de cheques. \r\n"
              "Por favor desligue e ligue a impressora ou insira um documento.");
    // A linked-coupon number that is not numeric is only checked to give some error.
    EXPECT_FALSE(erro([&] { ecf->AbreCupomVinculado("12A", "01", "", 0); }).isEmpty());
    EXPECT_TRUE(device().Enviado.isEmpty());
}

TEST_F(DocumentosQuattroTest, TheConsumerIsMarkedSentOnlyWithTheDocumentAlone)
{
    // The same "17" command with only the document is expected whether or not a name is given;
    // only the consumer's sent flag differs.
    for (const bool comNome : {false, true}) {
        SCOPED_TRACE(comNome);
        SetUp();
        ativa();
        ecf->Consumidor.AtribuiConsumidor("12345678909", comNome ? "ANA" : "", "");
        imprime("17" + QByteArray("12345678909").leftJustified(20, ' '));
        ecf->AbreCupom();
        // With a name, the consumer stays unsent because the command carried the document alone;
        // without one, it counts as sent.
        EXPECT_EQ(ecf->Consumidor.Enviado(), !comNome);
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

TEST_F(DocumentosQuattroTest, ACouponInPaymentIsPaidClosedAndCancelled)
{
    ativa();
    ecf->EmPagamento = true;
    // A 130-character status with the subtotal at 0-based 18 to 29 set to 12.50, the "!" that
    // makes the status valid at 39 and "S" at 123.
    QByteArray r28 = QByteArray(".+0000").leftJustified(130, '0');
    r28.replace(18, 12, "000000001250");
    r28[39] = '!';
    r28[123] = 'S';
    // The first cancellation is answered with error 60; the queued steps then expect two status
    // reads, a payment of the whole 12.50 with form 01, a close with "12", a second "05" and the
    // reads "5605" and "5606".
    imprime("05", ".-0001ERRO: 60}");
    passo("28", r28 + '}');
    passo("28", r28 + '}');
    passo("1001000000001250", kOk);
    passo("12", kOk);
    passo("05", kOk);
    passo("5605", ".+05N}");
    passo("5606", ".+06N}");
    ecf->CancelaCupom(0);
    // The completed cancellation clears the driver's payment flag.
    EXPECT_FALSE(ecf->EmPagamento);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(DocumentosQuattroTest, ChequeLayoutsByBank)
{
    // The temporary folder becomes the program folder, so Formato_cheque.txt is looked up beside
    // it.
    QTemporaryDir pasta;
    kv::DefinePastaPrograma(pasta.path());
    struct Caso {
        const char *nome;
        const char *banco;
        // When a file is given, its first line for bank 001 is the one used, with its hyphens
        // dropped, so "09-09-09-09-09-09-09" gives "09090909090909".
        QByteArray arquivo;  // empty: the built-in table
        QByteArray layout;
    } casos[] = {
        {"a bank of the table", "237", {}, "09090706071005"},
        {"a bank that is no number", "abc", {}, "08080607071005"},
        {"a bank listed twice", "356", {}, "08110506061005"},
        {"a bank not listed", "999", {}, ""},
        {"the file beside the program", "1", "001 09-09-09-09-09-09-09\n001 01010101010101\n", "09090909090909"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ativa();
        // The file from an earlier case is removed so the built-in table cases really read the
        // table.
        QFile::remove(pasta.path() + "/Formato_cheque.txt");
        if (!c.arquivo.isEmpty()) {
            QFile f(pasta.path() + "/Formato_cheque.txt");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.arquivo);
        }
        // The date 2026-03-15 travels as "150326" and 123.45 as "000000012345" in cents.
        for (const QByteArray &cmd : {QByteArray("5901JOSE"), QByteArray("5902SAO PAULO"), QByteArray("5903150326"),
                                      QByteArray("5904000000012345"), QByteArray("5905REF"), QByteArray("5906"),
                                      QByteArray("5907Real"), QByteArray("5908Reais")})
            passo(cmd, kOk);
        bool ok = false;
        // A bank that is not a number is sent as 001, so "abc" produces "5909001S" followed by its
        // layout.
        const int banco = QByteArray(c.banco).toInt(&ok);
        // An unlisted bank such as 999 still prints, with nothing after the "S".
        imprime("5909" + QByteArray::number(ok ? banco : 1).rightJustified(3, '0') + "S" + c.layout);
        ecf->ImprimeCheque(c.banco, dec("123.45"), "JOSE", "SAO PAULO", QDateTime(QDate(2026, 3, 15), QTime()), "REF");
        EXPECT_EQ(device().PassosRestantes(), 0);
    }

    SetUp();
    // Loading a missing layout file raises a message saying the defaults will be used, and empties
    // the file name.
    ecf->ArqLayoutsCheque = pasta.path() + "/nao_existe.txt";
    EXPECT_EQ(erro([&] { ecf->CarregaLayoutsCheque(); }),
              "Arquivo " + pasta.path() + "/nao_existe.txt não encontrado. Valores padrões serão utilizados.");
    EXPECT_TRUE(ecf->ArqLayoutsCheque.isEmpty());
    // The program folder is reset so later tests do not look in the removed temporary folder.
    kv::DefinePastaPrograma(QString());
}

TEST(SimuladorQuattroCupom, AWholeCouponAndAPowerLossOnTheLine)
{
    kv::test::TerminalTeste impressora;
    ASSERT_TRUE(impressora.Ativo());
    // Registering the drivers lets SetModelo(ecfQuattro) create the Quattro driver that the cast
    // below relies on.
    kv::RegistraDriversECF();
    TRURoECF ecf;
    ecf.SetModelo(ecfQuattro);
    ecf.SetPorta(impressora.Caminho());
    ecf.SetTimeOut(2);
    auto &d = static_cast<TRURoECFQuattro &>(ecf.Driver());
    d.ReTentar = false;
    // Waits become no-ops so the test does not sleep.
    d.Dormir = [](int) {};
    const auto passo = [&](const QByteArray &cmd, const QByteArray &resposta) {
        impressora.Responde(frameQuattro(cmd), {resposta});
    };
    const auto imprime = [&](const QByteArray &cmd) {
        passo(cmd, kOk);
        passo("23", kOk);
    };
    // Activation through the component also reads the state, so the five answers are queued before
    // Ativar.
    passo("5604", ".+0401.05}");
    // With "0" at 0-based 17, "!" at 39 and "S" at 123, plus "N" flags from 5608, 5606 and 5605,
    // the printer reads as free.
    QByteArray livre = QByteArray(".+0000").leftJustified(130, '0');
    livre[39] = '!';
    livre[123] = 'S';
    passo("28", livre + '}');
    passo("5608", ".+08NN}");
    passo("5606", ".+06N}");
    passo("5605", ".+05N}");
    ecf.Ativar();
    ASSERT_TRUE(ecf.Ativo());

    imprime("17");
    d.AbreCupom();
    // Only the first sale reads the rounding mode; later sales reuse the kept answer, so "5610" is
    // queued once.
    passo("5610", ".+10N}");
    passo(item("0002500", "000001999", "ARROZ UN"), kOk);
    d.VendeItem("789", "ARROZ", "T01", dec("2.5"), dec("1.999"), 0, "UN", "%", "D", 0);
    passo(item("0001000", "000010000", "ARROZ UN"), kOk);
    // A 10% discount on 1 × 10.00 is sent as "000000000100", 1.00 in cents.
    passo("02          000000000100", kOk);
    d.VendeItem("789", "ARROZ", "T01", 1, 10, 10, "UN", "%", "D", 0);
    // The subtotal discount of 0.99 is sent as "000000000099".
    passo("03          000000000099", kOk);
    d.SubtotalizaCupom(dec("-0.99"), QString());
    // A payment with an empty description still ends its command with "{".
    passo("1001000000000500{", kOk);
    d.EfetuaPagamento("01", 5, "", true, 0);
    passo("1002000000000800{", kOk);
    d.EfetuaPagamento("02", 8, "", false, 0);
    // The single close line is sent as "0" plus "VOLTE SEMPRE" padded to 40.
    imprime("120" + QByteArray("VOLTE SEMPRE").leftJustified(40, ' '));
    d.FechaCupom("VOLTE SEMPRE", 0);

    // A coupon cancelled while paying.
    const auto cancelaEmPagamento = [&] {
        // The coupon is only partly paid, 1.00 of 2.5 × 1.999, before it is cancelled.
        imprime("17");
        d.AbreCupom();
        passo(item("0002500", "000001999", "ARROZ UN"), kOk);
        d.VendeItem("789", "ARROZ", "T01", dec("2.5"), dec("1.999"), 0, "UN", "%", "D", 0);
        passo("1001000000000100{", kOk);
        d.EfetuaPagamento("01", 1, "", false, 0);
        imprime("05");
        passo("5605", ".+05N}");
        passo("5606", ".+06N}");
        d.CancelaCupom(0);
    };
    cancelaEmPagamento();
    EXPECT_EQ(impressora.PassosRestantes(), 0);
    // Everything the line received so far is split into frames per line and compared with the
    // stored golden file.
    const QByteArray fluxo = kv::test::framesPontoEmLinhas(impressora.Recebido());
    EXPECT_EQ(fluxo, kv::test::arquivoGolden(QStringLiteral("cupom_quattro.txt"), fluxo));

    // The printer goes dark after the second item; once back, the coupon is
    // cancelled.
    imprime("17");
    d.AbreCupom();
    passo(item("0002500", "000001999", "ARROZ UN"), kOk);
    d.VendeItem("789", "ARROZ", "T01", dec("2.5"), dec("1.999"), 0, "UN", "%", "D", 0);
    // With the simulated printer off, the next sale times out, but the component stays active so
    // the coupon can still be cancelled once the printer is back on.
    impressora.Desliga();
    EXPECT_THROW(d.VendeItem("789", "ARROZ", "T01", 1, 10, 0, "UN", "%", "D", 0), ERURoECFTimeOut);
    EXPECT_TRUE(ecf.Ativo());
    impressora.Liga();
    imprime("05");
    passo("5605", ".+05N}");
    passo("5606", ".+06N}");
    d.CancelaCupom(0);
    EXPECT_EQ(impressora.PassosRestantes(), 0);

    // A coupon cancelled while paying, and what the printer says of it
    // afterwards: its protocol keeps no count of cancelled coupons (only
    // their amount), so the printer free at the coupon's number may have
    // closed it or cancelled it.
    const auto le = [&](int coo) {
        // Each status read returns the free printer and then the coupon number given.
        passo("28", livre + '}');
        passo("5608", ".+08NN}");
        passo("5606", ".+06N}");
        passo("5605", ".+05N}");
        passo("5609", ".+09" + QByteArray::number(coo) + '}');
    };
    // The helper combines the status reads with a coupon cancelled while paying; since the printer
    // ends up free at that coupon's number, the result is expected to stay unknown, with a message
    // containing "001001".
    const kv::ApuracaoCupom a = kv::test::ApuraCupomCanceladoAberto(ecf, le, cancelaEmPagamento);
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Desconhecido));
    EXPECT_TRUE(a.erro.contains(QStringLiteral("001001"))) << a.erro.toStdString();
    EXPECT_EQ(impressora.PassosRestantes(), 0);
}

} // namespace
