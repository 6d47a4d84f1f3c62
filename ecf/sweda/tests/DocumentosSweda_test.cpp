// The Sweda document operations on the in-memory device: the fields each
// family sends, the refusals that send nothing, linked receipts per family,
// the coupon cancellation and its recovery, and the cheque wait.
#include "ecf/sweda/tests/ApoioSweda.h"

#include "ecf/base/ExcecoesECF.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::camposSweda;
using kv::test::frameSweda;

// Builds a Decimal from its text, so a case can write an amount such as "1.999" exactly as the
// driver is given it.
kv::Decimal dec(const char *t) { return kv::Decimal::fromString(QString::fromLatin1(t)); }

// Runs the operation and returns the message of the ERURoECFErro it throws, or an empty string
// when it ends normally; other exception types are not caught, and a test expecting success
// compares with QString().
QString erro(const std::function<void()> &operacao)
{
    try {
        operacao();
    } catch (const ERURoECFErro &e) {
        return e.message();
    }
    return QString();
}

// Status "28" with the "!" at 60: free ('C'), selling, non-fiscal.
const QByteArray kLivre = camposSweda(".+0010000", {{10, "CVENDAS   "}, {60, "!"}, {137, " "}});
const QByteArray kVenda = camposSweda(".+0010000", {{10, "VVENDAS   "}, {60, "!"}, {137, " "}});
// Same layout as kLivre, with "N.FISCAL" at character 10 and "000000000100" from character 124;
// answers the status poll when a non-fiscal receipt is open.
const QByteArray kNaoFiscal =
    camposSweda(".+0010000", {{10, "VN.FISCAL "}, {60, "!"}, {124, "000000000100"}, {137, " "}});
// Plain acceptance answer, used for every step whose refusal is not being tested.
const QByteArray kOk = ".+0000}";

// An item command of code "789" and rate "T01".
QByteArray item(const QByteArray &qtd, const QByteArray &preco, const QByteArray &total, const QByteArray &descricao,
                const QByteArray &extra = QByteArray())
{
    // The code is padded to 13 characters ("789" plus ten spaces) and the description to 23, then
    // the rate follows; quantity, price and total are taken already formatted, and `extra` carries
    // the rest of a long description.
    return "01" + QByteArray("789").leftJustified(13, ' ') + qtd + preco + total + "~" + descricao.leftJustified(23, ' ')
           + "T01" + extra;
}

// Each test or case activates one printer family first, because the same call sends different
// commands per family.
class DocumentosSwedaTest : public kv::test::SwedaFixture
{
public:
    // Activates the family of the letter (E: level 3, D: 2, A: 1, F: 4, G: 5).
    void nivel(char letra)
    {
        // Level 5 also reads register "27H" while activating, which ativa does not script, so this
        // branch scripts it and activates directly.
        if (letra == 'G') {
            kv::test::identificacaoSweda(device(), 'G', "0.1");
            passo("27H", kv::test::registroSweda('H', 28, "01.00.05 ST1"));
            ecf->Ativar();
            device().Enviado.clear();
        } else {
            // Other letters go through ativa, each with its own version text; letter B, used by
            // the rounding case, gets "1.A".
            ativa(letra, letra == 'A' ? "0.9" : letra == 'D' ? "1.0" : letra == 'B' ? "1.A" : "1.2");
        }
    }
    // A command that prints: its answer, then the end-of-printing poll.
    void imprime(const QByteArray &cmd, const QByteArray &resposta = kOk)
    {
        passo(cmd, resposta);
        passo("23", kOk);
    }
    // Defaults give a percentage discount, unit "KG" and description "ARROZ"; the "D" passed here
    // is where the refusal test passes "A", which letter E refuses as an increase on the item.
    void vende(const char *qtd, const char *preco, const char *desconto = "0", const char *tipo = "%",
               const char *unidade = "KG", const QString &descricao = QStringLiteral("ARROZ"))
    {
        ecf->VendeItem(QStringLiteral("789"), descricao, QStringLiteral("T01"), dec(qtd), dec(preco), dec(desconto),
                       QString::fromLatin1(unidade), QString::fromLatin1(tipo), QStringLiteral("D"), 0);
    }
};

// 2.5 × 1.999 = 4.9975, which letter E sends as total 000000000499 and letter B as 000000000500;
// the 10 % discount goes as "10,00" with 0.50 in cents, and a subtotal discount of 1 goes as
// 000000000100.
TEST_F(DocumentosSwedaTest, CommandFieldsByFamily)
{
    struct Caso {
        const char *nome;
        // Selects the family through nivel, and with it which commands the operation must produce.
        char letra;
        // Receives the fixture and the driver, so a case can set driver fields such as
        // DescricaoGrande before selling.
        std::function<void(DocumentosSwedaTest &, TRURoECFSweda &)> operacao;
        std::vector<QByteArray> comandos;  // each answered ".+0000}"
    } casos[] = {
        {"an item cut to the cent", 'E', [](auto &t, auto &) { t.vende("2.5", "1.999"); },
         {item("0002500", "000001999", "000000000499", "ARROZ KG")}},
        {"an item rounded by the printer", 'B', [](auto &t, auto &) { t.vende("2.5", "1.999"); },
         {item("0002500", "000001999", "000000000500", "ARROZ KG")}},
        {"a percentage discount on the item total", 'E', [](auto &t, auto &) { t.vende("2.5", "1.999", "10"); },
         {item("0002500", "000001999", "000000000499", "ARROZ KG"), "0210,00     000000000050"}},
        {"the discount of a level-5 printer", 'G', [](auto &t, auto &) { t.vende("1", "4.99", "0.5", "$", ""); },
         {item("0001000", "000004990", "000000000499", "ARROZ"), "020000000000000050"}},
        {"a long description", 'E',
         [](auto &t, auto &e) {
             // With long descriptions on, a 30-character text splits: its first 23 characters fill
             // the item's description field, and "XYZ1234 KG" goes in a 40-character extra field.
             e.DescricaoGrande = true;
             t.vende("1", "1", "0", "%", "KG", QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
         },
         {item("0001000", "000001000", "000000000100", "ABCDEFGHIJKLMNOPQRSTUVW",
               QByteArray("XYZ1234 KG").leftJustified(40, ' '))}},
        {"subtotal without discount on level 3", 'E', [](auto &, auto &e) { e.SubtotalizaCupom(0, QString()); },
         {"10"}},
        {"subtotal discount on level 3", 'E', [](auto &, auto &e) { e.SubtotalizaCupom(dec("-1"), QString()); },
         {"03        R$000000000100S", "10"}},
        {"subtotal increase on level 1", 'A', [](auto &, auto &e) { e.SubtotalizaCupom(dec("2"), QString()); },
         {"1153000000000000200   N"}},
        {"subtotal increase on level 4", 'F', [](auto &, auto &e) { e.SubtotalizaCupom(dec("2"), QString()); },
         {"1151000000000000200", "10"}},
        {"subtotal discount on level 5", 'G', [](auto &, auto &e) { e.SubtotalizaCupom(dec("-1"), QString()); },
         {"030000000000000100", "10"}},
        {"many line feeds", 'E', [](auto &, auto &e) { e.PulaLinhas(15); }, {"0899"}},
        {"line feeds between coupons on level 1", 'A', [](auto &, auto &e) { e.PulaLinhas(0); }, {"089D7"}},
        {"cut on a detail-memory printer", 'G', [](auto &, auto &e) { e.CortaPapel(true); }, {"087"}},
        {"drawer of letter E", 'E', [](auto &, auto &e) { e.AbreGaveta(); }, {"21"}},
        {"drawer of letter F", 'F', [](auto &, auto &e) { e.AbreGaveta(); }, {"42"}},
        {"cancel an item", 'E', [](auto &, auto &e) { e.CancelaItemVendido(7); }, {"04007"}},
        {"daylight saving", 'E', [](auto &, auto &e) { e.MudaHorarioVerao(true); }, {"36S"}},
        {"program identification", 'E',
         [](auto &, auto &e) { e.IdentificaPAF(QStringLiteral("PAF 1.0"), QStringLiteral("ABC")); },
         {"57" + QByteArray("ABC").leftJustified(42, ' ') + QByteArray("PAF 1.0").leftJustified(42, ' ')}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // All cases share one test body, so SetUp is re-run to give each case a fresh driver,
        // device and clock.
        SetUp();
        nivel(c.letra);
        QByteArray esperado;
        // Every expected command is scripted with kOk before the operation runs, and the same
        // frames are collected to compare against what was sent.
        for (const QByteArray &cmd : c.comandos) {
            passo(cmd, kOk);
            esperado += frameSweda(cmd);
        }
        c.operacao(*this, *ecf);
        // Enviado is the concatenation of every frame sent, so comparing whole bytes checks the
        // order and that nothing extra went out.
        EXPECT_EQ(device().Enviado, esperado);
        // Zero steps left proves every scripted command was actually sent.
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

TEST_F(DocumentosSwedaTest, ItemRefusalsSendNothing)
{
    nivel('E');
    // A quantity of 10000 is over the limit the message states, so it is refused before any
    // command is built.
    EXPECT_EQ(erro([&] { vende("10000", "1"); }), "Quantidade deve ser inferior a 9999.");
    EXPECT_EQ(erro([&] {
                  ecf->VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T01"), 1, 1, 1,
                                 QString(), QStringLiteral("%"), QStringLiteral("A"), 0);
              }),
              "ECF Sweda 7000-IEE / 9000-II (C) não permite Acréscimo por Item");
    // Both refusals happen before the device is touched.
    EXPECT_TRUE(device().Enviado.isEmpty());
}

TEST_F(DocumentosSwedaTest, LinkedReceiptsPerFamilyAndTheCloseMarks)
{
    struct Caso {
        char letra;
        bool segundoRecusado;
        QByteArray marcas;
    } casos[] = {{'E', true, "SN"}, {'F', false, "N"}, {'G', false, "SN"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.letra);
        SetUp();
        nivel(c.letra);
        // Zero stands for the state after the subtotal; the close at the end sets it back to -1.
        ecf->TotalPagoCupom = kv::Decimal();  // after the subtotal
        // Payment code "01" and 5.00 become "10" + "01" + 000000000500.
        passo("1001000000000500", kOk);
        ecf->EfetuaPagamento(QStringLiteral("01"), dec("5"), QString(), true, 0);
        device().Enviado.clear();
        // On letter E the second linked payment raises before any frame is sent, and the total
        // stays 5; the other families send it and reach 5 + 1 = 6.
        if (c.segundoRecusado) {
            EXPECT_EQ(erro([&] { ecf->EfetuaPagamento(QStringLiteral("02"), dec("1"), QString(), true, 0); }),
                      "Já existe Forma de Pagamento com \r\ncomprovante NAO fiscal vinculado pendente. \r\n"
                      "Impressora: Sweda 7000-IEE / 9000-II (C) Modelo: E\r\n"
                      " aceita apenas 1 Compr.NAO Fiscal Viculado por Cupom.");
            EXPECT_TRUE(device().Enviado.isEmpty());
        } else {
            passo("1002000000000100", kOk);
            ecf->EfetuaPagamento(QStringLiteral("02"), dec("1"), QString(), true, 0);
        }
        EXPECT_EQ(ecf->TotalPago(), c.segundoRecusado ? dec("5") : dec("6"));

        // The close command is "12" + the family's marks + "0" + the message padded to 40
        // characters.
        imprime("12" + c.marcas + "0" + QByteArray("OBRIGADO").leftJustified(40, ' '));
        passo("28", kLivre);
        ecf->FechaCupom(QStringLiteral("OBRIGADO"), 0);
        EXPECT_EQ(device().PassosRestantes(), 0);
        // Closing resets the linked count to 0 and TotalPagoCupom to -1.
        EXPECT_EQ(ecf->VinculadosNoCupom, 0);
        EXPECT_EQ(ecf->TotalPagoCupom, kv::Decimal(-1));
    }
}

TEST_F(DocumentosSwedaTest, ALinkedCouponKeepsItsHeader)
{
    for (char letra : {'E', 'G'}) {
        SCOPED_TRACE(letra);
        SetUp();
        nivel(letra);
        // Letter G appends 20 spaces and "01" to the same opening command.
        imprime(letra == 'E' ? QByteArray("1900001203") : "1900001203" + QByteArray(20, ' ') + "01");
        passo("28", kNaoFiscal);
        ecf->AbreCupomVinculado(QStringLiteral("12"), QStringLiteral("03"), QString(), 0);
        // The kept header is the last six characters of "1900001203".
        EXPECT_EQ(ecf->CabecalhoVinculado, "001203");
        EXPECT_TRUE(ecf->VinculadoImpresso);
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

TEST_F(DocumentosSwedaTest, ACancellationRecoveredByClosingTheCouponSucceeds)
{
    // Levels 1-4: the coupon in payment is paid, closed and cancelled.
    nivel('E');
    passo("05", ".-0001CUPOM EM PAGAMENTO}");
    passo("28", camposSweda(".+0010000", {{10, "PVENDAS   "}, {36, "000000001250"}, {60, "!"}, {137, " "}}));
    passo("1001000000001250", kOk);
    imprime("12NN");
    imprime("05");
    passo("28", kLivre);
    // An empty message means the recovered cancellation raised nothing.
    EXPECT_EQ(erro([&] { ecf->CancelaCupom(0); }), QString());
    EXPECT_EQ(device().PassosRestantes(), 0);

    // A recovery that fails raises its own error.
    passo("05", ".-0001CUPOM EM PAGAMENTO}");
    passo("28", camposSweda(".+0010000", {{10, "PVENDAS   "}, {36, "000000001250"}, {60, "!"}, {137, " "}}));
    // When the recovery payment is refused, that refusal's text is raised instead of the original
    // cancellation error.
    passo("1001000000001250", ".-0001VALOR INVALIDO}");
    EXPECT_EQ(erro([&] { ecf->CancelaCupom(0); }),
              "Erro retornado pela Impressora: Sweda 7000-IEE / 9000-II (C)\r\n\r\nVALOR INVALIDO");

    // Level 5: the pending credit receipts are reversed first.
    SetUp();
    nivel('G');
    passo("05", ".-0001ESTORNAR CCD}");
    passo("53", kOk);
    passo("12", kOk);
    imprime("05");
    passo("28", kLivre);
    EXPECT_EQ(erro([&] { ecf->CancelaCupom(0); }), QString());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(DocumentosSwedaTest, AManagerialReportMustExist)
{
    kv::test::identificacaoSweda(device(), 'G', "0.1");
    passo("27H", kv::test::registroSweda('H', 28, "01.00.05 ST1"));
    ecf->Ativar();
    // These register reads are scripted after activation, so they are answered during the first
    // AbreRelatorioGerencial; "VENDAS" is the first report name.
    passo("29M", camposSweda(".+T000M", {{8, QByteArray("VENDAS").leftJustified(120, ' ')}}, ' '));
    passo("29N", ".+0001}");
    passo("27K", ".+C000K}");
    device().Enviado.clear();
    // Report 2 has no name in the list read, so the open is refused without sending "13S".
    EXPECT_EQ(erro([&] { ecf->AbreRelatorioGerencial(2); }), "Relatório Gerencial: 2 não foi cadastrado.");
    EXPECT_FALSE(device().Enviado.contains("\x1B.13S"));
    // The second call scripts no register reads, so it uses the names read by the first; "VENDAS"
    // is padded to 15 characters.
    imprime("13SVENDAS         ");
    ecf->AbreRelatorioGerencial(1);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(DocumentosSwedaTest, TheChequeIsWaitedForUntilTakenOut)
{
    // With OK the driver polls again and finds the cheque taken out; with Cancel it stops without
    // that poll.
    for (const bool cancela : {false, true}) {
        SCOPED_TRACE(cancela);
        SetUp();
        nivel('E');
        bool saltou = false;
        // Each wait moves the injected clock forward by its length.
        device().AoEsperar = [&](int ms) {
            relogio.agora = relogio.agora.addMSecs(ms);
            // The first poll of the wait finds the cheque still there after 30 s.
            if (!saltou && device().Enviado.count("\x1B.23}") >= 3) {
                relogio.agora = relogio.agora.addSecs(30);
                saltou = true;
            }
        };
        const QByteArray presente = ".+00000}", retirado = ".+00100}";
        // Before printing, the driver checks that the cheque is in place.
        passo("23", presente);
        // Name padded to 80 characters, city to 30, currency singular and plural to 20 each.
        passo("44" + QByteArray("JOSE").leftJustified(80, ' ') + QByteArray("SAO PAULO").leftJustified(30, ' ')
                  + QByteArray("Real").leftJustified(20, ' ') + QByteArray("Reais").leftJustified(20, ' '),
              kOk);
        imprime("24001000000012345 " + QByteArray("REF 1").leftJustified(120, ' ') + "415032026");
        passo("23", presente);
        if (!cancela)
            passo("23", retirado);
        kv::ModalScript script;
        script.result(cancela ? QMessageBox::Cancel : QMessageBox::Ok);
        ecf->ImprimeCheque(QStringLiteral("1"), dec("123.45"), QStringLiteral("JOSE"), QStringLiteral("SAO PAULO"),
                           QDateTime(QDate(2026, 3, 15), QTime()), QStringLiteral("REF 1"));
        // Exactly one message box is shown in both branches.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Favor remover o cheque e pressionar OK");
        EXPECT_EQ(device().PassosRestantes(), 0);
        // The wait leaves ReTentar as the fixture set it.
        EXPECT_TRUE(ecf->ReTentar == false);
    }

    SetUp();
    nivel('E');
    // A "taken out" answer to the first poll makes ImprimeCheque raise before printing.
    passo("23", ".+00100}");
    EXPECT_EQ(erro([&] { ecf->ImprimeCheque("1", 1, "X", "Y", QDateTime::currentDateTime(), ""); }),
              "Cheque não está posicionado");
}

TEST_F(DocumentosSwedaTest, NonFiscalItemOpensItsGroupFirst)
{
    nivel('E');
    // The names come in 15-character slots from register 297; the other registers give blank
    // slots.
    passo("297", camposSweda(".+T0007", {{8, QByteArray("VINCULADO      CANCELADO      &CAIXA         "
                                                        "+SUPRIMENTO    ")
                                                 .leftJustified(120, ' ')}},
                             ' '));
    for (const char *r : {"298", "299", "29A", "29B", "29C"})
        passo(r, camposSweda(QByteArray(".+T000") + r[2], {{8, QByteArray(120, ' ')}}, ' '));
    passo("29D", camposSweda(".+T000D", {{8, QByteArray(60, ' ')}}, ' '));
    // Reads and keeps the receipt names, so the later calls script no register reads.
    ecf->GetComprovantesNaoFiscais();
    device().Enviado.clear();

    passo("28", kLivre);
    // With the printer free (kLivre), the driver first opens the group with "1901".
    imprime("1901");
    // Code "02" and 10.00 go as "07" + "02" + 000000001000, followed by 40 spaces.
    passo("0702000000001000" + QByteArray(40, ' '), kOk);
    ecf->RegistraItemNaoFiscal(QStringLiteral("02"), dec("10"), QString());
    EXPECT_EQ(device().PassosRestantes(), 0);
    // A non-fiscal item does not start the paid-total count, which stays at -1.
    EXPECT_EQ(ecf->TotalPagoCupom, kv::Decimal(-1));

    // Inside the open receipt only the item goes.
    passo("28", kNaoFiscal);
    passo("0702000000000500" + QByteArray(40, ' '), kOk);
    ecf->RegistraItemNaoFiscal(QStringLiteral("02"), dec("5"), QString());
    EXPECT_EQ(device().PassosRestantes(), 0);
}

} // namespace
