// The non-fiscal printer: its first activation and legal notice, the
// documents it prints (against golden files), its rounding and refusals,
// its days, its state file and a printer that stays off line.
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/naofiscal/TRURoECFNaoFiscal.h"
#include "ecf/tests/ApoioCancelamentoAberto.h"
#include "ecf/tests/ApoioECF.h"
#include "core/PastaPrograma.h"
#include "platform/ui/ModalScript.h"
#include "platform/util/ArquivoIni.h"

#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

using kv::Decimal;

namespace kv::test {
namespace {

// Builds a Decimal from text, so amounts such as 0.345 or 1234.567 reach the driver as written and
// never pass through a double.
Decimal dec(const char *t) { return Decimal::fromString(QString::fromLatin1(t)); }

// Runs f and returns the message MensagemDeECF takes from the exception it throws, or "<nenhum
// erro>" when it returns normally; only std::exception and its subclasses are caught, so anything
// else still ends the test.
QString mensagem(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemDeECF(e);
    }
    return QStringLiteral("<nenhum erro>");
}

// The bytes as readable text: control characters as <NN>, CR dropped.
QString legivel(const QByteArray &bytes)
{
    QString r;
    for (char c : bytes) {
        const auto b = quint8(c);
        // CR is dropped so a CRLF line end compares the same as LF against the golden files.
        if (b == '\r')
            continue;
        if (b < 32 && b != '\n')
            r += QStringLiteral("<%1>").arg(b);
        else
            r += QChar(b);
    }
    return r;
}

// The printed text against its golden file; a difference leaves what was
// printed beside the test for a look.
void comparaGolden(const QString &nome, const QString &impresso)
{
    // The golden folder is found through KV_SOURCE_DIR. A missing or unreadable golden file gives
    // an empty expectation, so the test fails and still leaves the printed text behind.
    QFile f(qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/ecf/naofiscal/tests/golden/") + nome);
    const QString esperado = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    // The copy goes to the current directory as "naofiscal-<nome>" and only on a mismatch, ready
    // to be looked at or to become the new golden file.
    if (esperado != impresso) {
        QFile saida(QStringLiteral("naofiscal-") + nome);
        if (saida.open(QIODevice::WriteOnly))
            saida.write(impresso.toUtf8());
    }
    // Compared as std::string so that gtest prints both texts in full when they differ.
    EXPECT_EQ(impresso.toStdString(), esperado.toStdString()) << nome.toStdString();
}

class NaoFiscal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Everything the driver writes, its INI state file and its .BUF buffer, lands in the
        // temporary folder; TearDown clears the folder again so later tests do not reuse it.
        kv::DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
        componente.driver = &d;
        // The driver reads its clock from agora, and each of its sleeps only moves agora forward.
        // Tests change the day or run out a timeout by editing agora, with no real waiting.
        d.Agora = [this] { return agora; };
        d.Dormir = [this](int ms) { agora = agora.addMSecs(ms); };
        d.LinhasEntreCupons = 1;
    }
    void TearDown() override { kv::DefinePastaPrograma(QString()); }

    void ativa()
    {
        // The first activation shows the legal notice; the script answers Yes so activation goes
        // on, and what activation printed is cleared before the test body.
        kv::ModalScript script;
        script.result(QMessageBox::Yes);
        d.Ativar();
        dispositivo().Enviado.clear();
    }
    DispositivoFalso &dispositivo() { return *componente.device; }
    QString impresso() const { return legivel(componente.device->Enviado); }
    QString arquivo() const { return pasta.path() + QStringLiteral("/RURoECF001.INI"); }
    void vende(const char *aliquota, const char *qtd, const char *preco, const char *desconto = "0",
               const char *tipo = "%", const char *letra = "D")
    {
        // Every sale uses the same code, description and unit, with department 0; only the rate,
        // quantity, price and adjustment vary, and the adjustment defaults to a 0% discount.
        d.VendeItem(QStringLiteral("789100"), QStringLiteral("ARROZ TIPO 1"), QString::fromLatin1(aliquota), dec(qtd),
                    dec(preco), dec(desconto), QStringLiteral("UN"), QString::fromLatin1(tipo),
                    QString::fromLatin1(letra), 0);
    }
    void cupomComTroco()
    {
        QString cheque = QStringLiteral("CHEQUE");
        // A second payment form, so "02" is valid below; the change on 60,00 paid against 23,25 is
        // 36,75.
        d.ProgramaFormaPagamento(cheque, true, QString());
        d.AbreCupom();
        vende("1", "3", "0.345");
        vende("2", "2", "12.34", "10");
        d.SubtotalizaCupom(Decimal(), QString());
        // Payment form "01" is the DINHEIRO created on the first activation.
        d.EfetuaPagamento(QStringLiteral("01"), Decimal(10), QString(), false, 0);
        d.EfetuaPagamento(QStringLiteral("02"), Decimal(50), QStringLiteral("CHEQUE 123"), false, 0);
        d.FechaCupom(QStringLiteral("OBRIGADO"), 0);
    }

    // Members are built in declaration order: pasta, then the clock, then componente, and d last
    // because its constructor takes &componente.
    QTemporaryDir pasta;
    QDateTime agora{QDate(2026, 3, 10), QTime(9, 30, 15)};
    ComponenteTeste componente;
    TRURoECFNaoFiscal d{&componente};
};

TEST_F(NaoFiscal, FirstActivationAsksTheNoticeAndCreatesTheWholeStateFile)
{
    {
        kv::ModalScript script;
        script.result(QMessageBox::Yes);
        d.Ativar();
        // The notice is shown exactly once, and its text is checked by its opening words only.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith(QStringLiteral("Este Emulador destina-se EXCLUSIVAMENTE")));
    }
    ASSERT_TRUE(QFile::exists(arquivo()));
    kv::ArquivoIni ini(arquivo());
    ini.Carregar();
    // Each section the first activation must write. Aliquota00 to 02 hold the three fixed rates
    // and Forma_Pagamento00 holds the cash form.
    for (const char *secao : {"Variaveis", "Cabecalho", "Cabecalho_Item", "Impressora", "Forma_Pagamento00",
                              "Aliquota00", "Aliquota01", "Aliquota02"})
        EXPECT_TRUE(ini.SectionExists(QString::fromLatin1(secao))) << secao;
    EXPECT_EQ(ini.ReadString(QStringLiteral("Aliquota00"), QStringLiteral("Descricao"), QString()), QStringLiteral("FF"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Aliquota01"), QStringLiteral("Descricao"), QString()), QStringLiteral("NN"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Aliquota02"), QStringLiteral("Descricao"), QString()), QStringLiteral("II"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Forma_Pagamento00"), QStringLiteral("Indice"), QString()), QStringLiteral("01"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Forma_Pagamento00"), QStringLiteral("Descricao"), QString()),
              QStringLiteral("DINHEIRO"));
    // Commands are stored in the "#nn,#nn" text form read back by TextoParaComando. The key name
    // is spelled exactly as the driver writes it.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Impressora"), QStringLiteral("Comando_Incializacao"), QString()),
              QStringLiteral("#27,#64"));
    // The drawer and cut commands were never loaded: written empty, and an
    // existing empty key is not replaced by the default.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Impressora"), QStringLiteral("Comando_Abrir_Gaveta")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Impressora"), QStringLiteral("Comando_Abrir_Gaveta"), QStringLiteral("x")), QString());
    dispositivo().Enviado.clear();
    // With the keys present but empty, opening the drawer and cutting the paper send no bytes at
    // all.
    d.AbreGaveta();
    d.CortaPapel(true);
    EXPECT_TRUE(dispositivo().Enviado.isEmpty());
    // A key removed by hand gives the default again.
    ini.DeleteKey(QStringLiteral("Impressora"), QStringLiteral("Comando_Abrir_Gaveta"));
    ini.Gravar();
    // AbreGaveta reads the file again, so with the key gone it falls back to the built-in command
    // and sends three bytes.
    d.AbreGaveta();
    EXPECT_EQ(dispositivo().Enviado, QByteArray("\x1bv\x96"));
    // The whole serial number must match, including the trailing blank.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RURO01NF100326093015 $")).match(d.NumSerie()).hasMatch());
}

TEST_F(NaoFiscal, AnyAnswerButYesToTheNoticeEndsInactive)
{
    // No and Cancel both refuse: activation throws "Uso indevido do emulador", the driver stays
    // inactive and no state file is written.
    for (int resposta : {int(QMessageBox::No), int(QMessageBox::Cancel)}) {
        kv::ModalScript script;
        script.result(resposta);
        EXPECT_EQ(mensagem([&] { d.Ativar(); }), QStringLiteral("Uso indevido do emulador")) << resposta;
        EXPECT_FALSE(d.Ativo());
        EXPECT_FALSE(QFile::exists(arquivo()));
    }
}

TEST_F(NaoFiscal, ACouponWithADiscountTwoPaymentsAndChange)
{
    ativa();
    QString segunda = QStringLiteral("CHEQUE");
    // ProgramaFormaPagamento blank-fills the caller's own variable to 20 characters.
    d.ProgramaFormaPagamento(segunda, true, QString());
    EXPECT_EQ(segunda, QStringLiteral("CHEQUE              "));
    QString outra = QStringLiteral("cheque ");
    // "cheque " differs only in case and a trailing blank and adds no third form, so the table
    // match ignores case and padding.
    d.ProgramaFormaPagamento(outra, true, QString());
    EXPECT_EQ(d.M.ListaFormasPagamento.size(), 2u);
    dispositivo().Enviado.clear();

    cupomComTroco();
    comparaGolden(QStringLiteral("cupom.txt"), impresso());
    // Item 2: 2 x 12.34 = 24.68, and a 10% discount is -2.468, kept to three decimals.
    EXPECT_EQ(d.M.ItensCupom[1].Desconto, dec("-2.468"));
    // Item 1: 3 x 0.345 = 1.035, which rounds to 1.04. Item 2: 24.68 - 2.468 = 22.212, which
    // rounds to 22.21.
    EXPECT_EQ(d.Subtotal(), dec("23.25"));  // 1.04 + 22.21
    // Change leaves through form 01: 10 + 50 = 60 paid, 60 - 23.25 = 36.75 change, and 10 - 36.75
    // = -26.75 for the day.
    EXPECT_EQ(d.M.ListaFormasPagamento[0].TotalDia, dec("-26.75"));  // 10 in, 36.75 change out
    EXPECT_EQ(d.Estado(), estLivre);
}

TEST_F(NaoFiscal, CancellingAfterClosingPrintsTheCancelledCOOAndTakesTheNext)
{
    ativa();
    cupomComTroco();
    dispositivo().Enviado.clear();
    // Cancelling the coupon just closed prints a new document and takes the next COO (000002). Its
    // 23,25 moves to the cancelled total, and the day totals of every rate and of cash go back to
    // zero.
    d.CancelaCupom(0);
    comparaGolden(QStringLiteral("cancelado_depois.txt"), impresso());
    EXPECT_EQ(d.NumCupom(), QStringLiteral("000002"));
    EXPECT_EQ(d.M.CuponsCanceladosTotal, dec("23.25"));
    for (const auto &a : d.M.ListaAliquotas)
        EXPECT_EQ(a.TotalDia, Decimal());
    EXPECT_EQ(d.M.ListaFormasPagamento[0].TotalDia, Decimal());
}

TEST_F(NaoFiscal, CancellingWhileSellingPrintsTheTotalFirst)
{
    ativa();
    d.AbreCupom();
    vende("1", "2", "5");
    dispositivo().Enviado.clear();
    // Cancelling a coupon still being sold keeps its COO at 000001, unlike cancelling after
    // closing, which takes 000002.
    d.CancelaCupom(0);
    comparaGolden(QStringLiteral("cancelado_venda.txt"), impresso());
    EXPECT_EQ(d.NumCupom(), QStringLiteral("000001"));
    EXPECT_EQ(d.Estado(), estLivre);
}

TEST_F(NaoFiscal, ReadingXShowsEveryRateAtItsPosition)
{
    ativa();
    // T18 and S5 take positions 3 and 4 after FF, NN and II, so the five sales below land one on
    // each of the five positions.
    d.ProgramaAliquota(Decimal(18), u'T', QString());
    d.ProgramaAliquota(Decimal(5), u'S', QString());
    d.AbreCupom();
    vende("1", "1", "1.11");
    vende("2", "1", "2.22");
    vende("3", "1", "3.33");
    vende("4", "1", "4.44");
    vende("5", "1", "5.55");
    d.SubtotalizaCupom(Decimal(), QString());
    // 1.11 + 2.22 + 3.33 + 4.44 + 5.55 = 16.65, paid with 20, so the X also shows 3,35 of change.
    d.EfetuaPagamento(QStringLiteral("01"), Decimal(20), QString(), false, 0);
    d.FechaCupom(QString(), 0);
    dispositivo().Enviado.clear();
    d.LeituraX();
    comparaGolden(QStringLiteral("leitura_x.txt"), impresso());
}

TEST_F(NaoFiscal, ItemAmountsAndAdjustments)
{
    ativa();
    d.AbreCupom();
    struct Caso
    {
        const char *qtd, *preco, *desconto, *tipo, *letra;
        const char *base, *ajuste;
    };
    // Each case gives the quantity, price and adjustment, then the expected net base and the
    // signed adjustment. Rounding goes to the even cent: 1.035 becomes 1.04 and 1.025 becomes
    // 1.02. 12.34 - 1.234 = 11.106, which rounds to 11.11. A "$" surcharge of 1.5 on 10 gives
    // 11.50.
    const Caso casos[] = {
        {"3", "0.345", "0", "%", "D", "1.04", "0"},       // 1.035: the even cent, up
        {"5", "0.205", "0", "%", "D", "1.02", "0"},       // 1.025: the even cent, down
        {"1", "12.34", "10", "%", "D", "11.11", "-1.234"},  // three decimals kept in the adjustment
        {"1", "10", "1.5", "$", "A", "11.50", "1.5"},
    };
    for (const Caso &c : casos) {
        // All four items are sold at rate position 1, the FF rate.
        vende("1", c.qtd, c.preco, c.desconto, c.tipo, c.letra);
        EXPECT_EQ(d.M.ItensCupom.back().BaseICMS, dec(c.base)) << c.qtd << " x " << c.preco;
        EXPECT_EQ(d.M.ItensCupom.back().Desconto, dec(c.ajuste)) << c.qtd << " x " << c.preco;
    }
    dispositivo().Enviado.clear();
    // A 100% discount, or a "$" discount equal to the whole 10,00, is over the 99,99% limit. A
    // surcharge has the same limit under its own message.
    EXPECT_EQ(mensagem([&] { vende("1", "1", "10", "100", "%", "D"); }), QStringLiteral("DESCONTO maior do que 99,99%"));
    EXPECT_EQ(mensagem([&] { vende("1", "1", "10", "10", "$", "D"); }), QStringLiteral("DESCONTO maior do que 99,99%"));
    EXPECT_EQ(mensagem([&] { vende("1", "1", "10", "100", "%", "A"); }), QStringLiteral("ACRESCIMO maior do que 99,99%"));
    // "9" has no rate at that position, and "T18" is refused because no 18% rate was programmed in
    // this test.
    EXPECT_EQ(mensagem([&] { vende("9", "1", "10"); }), QStringLiteral("Aliquota 9 Inválida"));
    EXPECT_EQ(mensagem([&] { vende("T18", "1", "10"); }), QStringLiteral("Aliquota T18 Inválida"));
    // The refused sales printed nothing and added no item, so the coupon still holds the four
    // accepted ones.
    EXPECT_TRUE(dispositivo().Enviado.isEmpty());
    EXPECT_EQ(d.M.ItensCupom.size(), 4u);
}

TEST_F(NaoFiscal, ANonFiscalReceiptCountsOnItsKind)
{
    ativa();
    QString suprimento = QStringLiteral("Suprimento");
    d.ProgramaComprovanteNaoFiscal(suprimento, QString(), QString());
    EXPECT_EQ(suprimento, QStringLiteral("Suprimento          "));
    // An item before AbreNaoFiscal is refused, and after it an unknown kind ("02") is refused too;
    // only the programmed kind "01" counts.
    EXPECT_EQ(mensagem([&] { d.RegistraItemNaoFiscal(QStringLiteral("01"), Decimal(50), QString()); }),
              QStringLiteral("Comprovante Não Fiscal não foi aberto"));
    d.AbreNaoFiscal(QString(), QString(), QString());
    EXPECT_EQ(mensagem([&] { d.RegistraItemNaoFiscal(QStringLiteral("02"), Decimal(50), QString()); }),
              QStringLiteral("Comprovante Não Fiscal 02 Inválido"));
    d.RegistraItemNaoFiscal(QStringLiteral("01"), Decimal(50), QStringLiteral("TROCO DO CAIXA"));
    d.SubtotalizaCupom(Decimal(), QString());
    d.EfetuaPagamento(QStringLiteral("01"), Decimal(50), QString(), false, 0);
    d.FechaCupom(QString(), 0);
    EXPECT_EQ(d.Estado(), estLivre);
    EXPECT_EQ(d.M.ListaComprovantesNaoFiscais[0].TotalDia, Decimal(50));
    // The printed line shows the item number, the kind's blank-filled description and the value
    // with a comma decimal.
    EXPECT_TRUE(impresso().contains(QStringLiteral("001          Suprimento                    50,00")))
        << impresso().toStdString();
}

TEST_F(NaoFiscal, DayRulesFollowTheClock)
{
    ativa();
    // A Z on the current day blocks the printer until the clock reaches the next day.
    d.ReducaoZ(agora);
    EXPECT_EQ(d.Estado(), estBloqueada);
    EXPECT_NE(mensagem([&] { d.AbreCupom(); }), QStringLiteral("<nenhum erro>"));
    agora = agora.addDays(1);
    // On the next day the printer asks for an X before any sale.
    EXPECT_EQ(d.Estado(), estRequerX);
    d.LeituraX();
    EXPECT_EQ(d.Estado(), estLivre);
    d.AbreCupom();
    vende("1", "1", "4");
    // A coupon still open when the day passes needs a Z; that Z frees the printer and moves the
    // movement day to today.
    agora = agora.addDays(1);
    EXPECT_EQ(d.Estado(), estRequerZ);
    d.ReducaoZ(agora);
    EXPECT_EQ(d.Estado(), estLivre);
    EXPECT_EQ(d.DataMovimento().date(), agora.date());
}

TEST_F(NaoFiscal, TheZOfAPastDayCancelsACouponLeftOpenFirst)
{
    ativa();
    // 4,00 sold and paid, then a coupon of 10,00 left open at the end of the
    // day.
    d.AbreCupom();
    vende("1", "1", "4");
    d.SubtotalizaCupom(Decimal(), QString());
    d.EfetuaPagamento(QStringLiteral("01"), Decimal(4), QString(), false, 0);
    d.FechaCupom(QString(), 0);
    d.AbreCupom();
    vende("1", "1", "10");
    agora = agora.addDays(1);
    EXPECT_EQ(d.Estado(), estRequerZ);
    // The program closed and started again in between: the state file
    // keeps the coupon left open.
    kv::ArquivoIni antes(arquivo());
    antes.Carregar();
    EXPECT_EQ(antes.ReadInteger(QStringLiteral("Variaveis"), QStringLiteral("Cupom_Deixado_Aberto"), 0), int(estVenda));
    d.Desativar();
    ativa();
    // COO before the Z, so the check below shows that only the Z took a number.
    const int coo = d.M.NumCupom;
    d.ReducaoZ(agora);
    const QString p = impresso();
    ASSERT_GE(p.indexOf(QStringLiteral("CUPOM CANCELADO")), 0) << p.toStdString();
    // The cancellation must print before the Z report.
    EXPECT_LT(p.indexOf(QStringLiteral("CUPOM CANCELADO")), p.indexOf(QStringLiteral("REDUCAO Z"))) << p.toStdString();
    // These are regular expressions: "\\$" is a literal dollar, and each " +" is a run of blanks,
    // so the padding between label and value may be any width. The 10,00 goes to the cancelled
    // total, while gross sales and cash keep only the 4,00 paid.
    for (const char *linha : {"Cancelamentos de Cupom: +000001\n", "Venda Bruta Diaria: +4,00\n",
                              "Total Cancelado R\\$ +10,00\n", "T O T A L   R\\$ +4,00\n", "01  DINHEIRO +4,00\n"})
        EXPECT_TRUE(p.contains(QRegularExpression(QString::fromLatin1(linha)))) << linha << "\n" << p.toStdString();
    // The open coupon took no number of its own: only the Z did.
    EXPECT_EQ(d.M.NumCupom, coo + 1);
    EXPECT_EQ(d.Estado(), estLivre);
    EXPECT_EQ(d.DataMovimento().date(), agora.date());
    kv::ArquivoIni depois(arquivo());
    depois.Carregar();
    // After the Z the key is gone from the state file, not left at a zero value.
    EXPECT_FALSE(depois.ValueExists(QStringLiteral("Variaveis"), QStringLiteral("Cupom_Deixado_Aberto")));
}

// The paper may already show what an operation printed; a state file that
// cannot be written must not pass for a sale, a payment or a close the
// printer's memory kept.
TEST_F(NaoFiscal, AStateFileThatCannotBeWrittenIsReportedAndTheMemoryStaysAsItWas)
{
    ativa();
    d.AbreCupom();
    vende("1", "1", "10");
    // Removes the whole program folder so the state file cannot be written, runs f, rebuilds the
    // empty folder and returns the error message f produced.
    const auto semPasta = [&](const std::function<void()> &f) {
        QDir(pasta.path()).removeRecursively();
        const QString m = mensagem(f);
        QDir().mkpath(pasta.path());
        return m;
    };
    const QString falha = QStringLiteral("Não foi possível gravar");

    // Each failed write is checked against the memory: the item is not added, the cancelled item
    // keeps quantity 1, and the subtotal and rate total stay at 10.
    EXPECT_TRUE(semPasta([&] { vende("1", "2", "5"); }).contains(falha));
    EXPECT_EQ(d.M.ItensCupom.size(), 1u);
    EXPECT_TRUE(semPasta([&] { d.CancelaItemVendido(1); }).contains(falha));
    EXPECT_EQ(d.M.ItensCupom[0].Qtd, Decimal(1));
    EXPECT_TRUE(semPasta([&] { d.SubtotalizaCupom(Decimal(-1), QString()); }).contains(falha));
    EXPECT_EQ(d.Subtotal(), Decimal(10));
    EXPECT_EQ(d.M.ListaAliquotas[0].TotalDia, Decimal(10));

    d.SubtotalizaCupom(Decimal(), QString());
    // A payment whose save fails counts neither in TotalPago nor in the cash day total. It is then
    // repeated with the folder back.
    EXPECT_TRUE(semPasta([&] { d.EfetuaPagamento(QStringLiteral("01"), Decimal(20), QString(), false, 0); })
                    .contains(falha));
    EXPECT_EQ(d.TotalPago(), Decimal());
    EXPECT_EQ(d.M.ListaFormasPagamento[0].TotalDia, Decimal());
    d.EfetuaPagamento(QStringLiteral("01"), Decimal(20), QString(), false, 0);
    // A close whose save fails leaves the 20 paid in place; the close that succeeds then clears
    // TotalPago.
    EXPECT_TRUE(semPasta([&] { d.FechaCupom(QString(), 0); }).contains(falha));
    EXPECT_EQ(d.TotalPago(), Decimal(20));
    d.FechaCupom(QString(), 0);
    EXPECT_EQ(d.TotalPago(), Decimal());

    QString cheque = QStringLiteral("CHEQUE");
    // Programming a form or registering a receipt item fails the same way and leaves the table
    // size and the kind's day total as they were.
    EXPECT_TRUE(semPasta([&] { d.ProgramaFormaPagamento(cheque, true, QString()); }).contains(falha));
    EXPECT_EQ(d.M.ListaFormasPagamento.size(), 1u);
    QString suprimento = QStringLiteral("Suprimento");
    d.ProgramaComprovanteNaoFiscal(suprimento, QString(), QString());
    d.AbreNaoFiscal(QString(), QString(), QString());
    EXPECT_TRUE(semPasta([&] { d.RegistraItemNaoFiscal(QStringLiteral("01"), Decimal(50), QString()); })
                    .contains(falha));
    EXPECT_EQ(d.M.ListaComprovantesNaoFiscais[0].TotalDia, Decimal());
}

TEST_F(NaoFiscal, TheStateFileReadsBackUnderAnyLocale)
{
    ativa();
    struct Restaura
    {
        ~Restaura()
        {
            QLocale::setDefault(QLocale::c());
            std::setlocale(LC_ALL, "C");
        }
    } restaura;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    std::setlocale(LC_ALL, "pt_BR.UTF-8");
    d.AbreCupom();
    // 1.5 x 1234.567 = 1851.8505, kept as 1851.85 in the grand total.
    vende("1", "1.5", "1234.567");
    const QString escrito = QString::fromUtf8([&] {
        QFile f(arquivo());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    // Under pt_BR the file is written with a comma decimal and a day-first date.
    EXPECT_TRUE(escrito.contains(QStringLiteral("GrandeTotal=1851,85")));
    EXPECT_TRUE(escrito.contains(QStringLiteral("DiaMovimento=10/03/2026")));

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::setlocale(LC_ALL, "en_US.UTF-8");
    // A second driver reads the same file under en_US and still gets 1851.85 and the three-decimal
    // unit price, so the reading does not follow the current locale.
    TRURoECFNaoFiscal outro{&componente};
    outro.NomeArqINI = arquivo();
    kv::ModalScript script;
    script.result(QMessageBox::Yes);
    outro.CarregaEstado();
    EXPECT_EQ(outro.GrandeTotal(), dec("1851.85"));
    EXPECT_EQ(outro.M.ItensCupom.at(0).ValorUnit, dec("1234.567"));
    EXPECT_EQ(outro.DataMovimento().date(), QDate(2026, 3, 10));
    // Points the component back at d, the driver the fixture set up, now that outro has been built
    // on the same component.
    componente.driver = &d;
}

TEST_F(NaoFiscal, AnInterruptedDocumentIsPrintedAgainAtActivation)
{
    // A buffer left from an interrupted document, written before the first activation.
    QFile buf(pasta.path() + QStringLiteral("/RURoECF001.BUF"));
    ASSERT_TRUE(buf.open(QIODevice::WriteOnly));
    buf.write("LINHA QUE FALTOU 1\nLINHA QUE FALTOU 2\n");
    buf.close();
    kv::ModalScript script;
    script.result(QMessageBox::Yes);
    d.Ativar();
    // The lines that were cut short come right after the initialization and condensed-mode
    // commands, and the buffer is then emptied to size 0.
    EXPECT_EQ(impresso(), QStringLiteral("<27>@<15>LINHA QUE FALTOU 1\nLINHA QUE FALTOU 2\n"));
    EXPECT_EQ(QFileInfo(buf.fileName()).size(), 0);
}

TEST_F(NaoFiscal, APrinterThatStaysOffLineEndsTheWait)
{
    ativa();
    d.TempoMaximoEmLinha = 5;
    d.IntervaloAposComando = 100;
    // The first online check succeeds and every later one fails, so the document starts and the
    // wait then runs out on the fake clock.
    dispositivo().EmLinhaRespostas = {true};  // the check before the document
    dispositivo().EmLinhaPadrao = false;
    const QDateTime inicio = agora;
    EXPECT_EQ(mensagem([&] { d.AbreCupom(); }), QStringLiteral("Impressora: NaoFiscal fora de linha há mais de 5 segundos."));
    // Sleeps of 100 ms move agora, so a 5 s limit ends the wait within about 6 simulated seconds.
    EXPECT_LE(inicio.secsTo(agora), 6);
    // Nothing of the document stays open.
    EXPECT_EQ(d.M.NumCupom, 0);
    EXPECT_EQ(d.M.NumCCF, 0);
    dispositivo().EmLinhaPadrao = true;
    d.AbreCupom();
    EXPECT_EQ(d.NumCupom(), QStringLiteral("000001"));
}

TEST_F(NaoFiscal, AManagerialReportWithItsCountersAndWrappedLines)
{
    ativa();
    int mudancas = 0;
    d.OnAguardandoRespostaChange = [&](TRURoECFClass *) { ++mudancas; };
    d.AbreRelatorioGerencial(0);
    EXPECT_EQ(d.Estado(), estRelatorio);
    // A CRLF splits the text into two lines, and the first line, longer than the column width, is
    // wrapped.
    d.LinhaRelatorioGerencial(QStringLiteral("VENDAS DO TURNO DA MANHA, CAIXA 01, OPERADOR JOAO DA SILVA\r\nTOTAL 10,00"), 0);
    d.FechaRelatorio();
    comparaGolden(QStringLiteral("relatorio_gerencial.txt"), impresso());
    EXPECT_EQ(d.Estado(), estLivre);
    // A report moves GNF, GRG and CER and also takes a COO.
    EXPECT_EQ(d.NumGNF(), QStringLiteral("000001"));
    EXPECT_EQ(d.NumGRG(), QStringLiteral("000001"));
    EXPECT_EQ(d.M.NumCER, 1);
    EXPECT_EQ(d.NumCupom(), QStringLiteral("000001"));
    // The flag was raised while printing and is down again.
    EXPECT_GT(mudancas, 0);
    EXPECT_FALSE(d.AguardandoResposta());
    // Closing with no report open prints nothing.
    dispositivo().Enviado.clear();
    d.FechaRelatorio();
    EXPECT_TRUE(dispositivo().Enviado.isEmpty());
    // The counters are kept in the state file.
    kv::ArquivoIni ini(arquivo());
    ini.Carregar();
    // The counter and the free state are saved to the state file, not kept only in memory.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Variaveis"), QStringLiteral("NumCER"), 0), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Variaveis"), QStringLiteral("Estado"), 0), int(estLivre));

    d.AbreCupom();
    // A report is refused while a coupon is open.
    EXPECT_EQ(mensagem([&] { d.AbreRelatorioGerencial(1); }), QStringLiteral("O Estado da Impressora não é \"LIVRE\""));
}

TEST_F(NaoFiscal, AReportThatCannotStartLeavesTheCountersAsTheyWere)
{
    ativa();
    dispositivo().EmLinhaPadrao = false;
    // With the printer not ready the report never starts: GNF, GRG and CER stay at 0 and the state
    // stays free.
    EXPECT_EQ(mensagem([&] { d.AbreRelatorioGerencial(1); }), QStringLiteral("Impressora: NaoFiscal não está pronta."));
    EXPECT_EQ(d.M.NumGNF, 0);
    EXPECT_EQ(d.M.NumGRG, 0);
    EXPECT_EQ(d.M.NumCER, 0);
    EXPECT_EQ(d.Estado(), estLivre);
    dispositivo().EmLinhaPadrao = true;
    d.AbreRelatorioGerencial(1);
    EXPECT_EQ(d.NumGNF(), QStringLiteral("000001"));
}

TEST_F(NaoFiscal, ALinkedReceiptAfterTheCoupon)
{
    ativa();
    // Before any coupon there is no last coupon to link to.
    EXPECT_EQ(mensagem([&] { d.AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("01"), QString(), Decimal(5)); }),
              QStringLiteral("Ultimo Documento não é Cupom"));
    cupomComTroco();
    QString cartao = QStringLiteral("CARTAO");
    d.ProgramaFormaPagamento(cartao, true, QString());
    struct Caso
    {
        const char *coo, *forma;
        QString erro;
    };
    // Refusals in order: a blank COO, a form position not in the table, and a form that exists
    // (CARTAO, position 03) but was not used in the coupon. The message shows the blank-filled
    // description.
    const Caso recusas[] = {
        {" ", "02", QStringLiteral("COO inválido")},
        {"1", "09", QStringLiteral("Posição de Pagamento: 09 inválida")},
        {"1", "03", QStringLiteral("Forma de Pagamento: CARTAO               não foi utilizada no Cupom anterior")},
    };
    for (const Caso &c : recusas)
        EXPECT_EQ(mensagem([&] {
                      d.AbreCupomVinculado(QString::fromLatin1(c.coo), QString::fromLatin1(c.forma), QString(), Decimal(5));
                  }),
                  c.erro)
            << c.coo << " " << c.forma;
    dispositivo().Enviado.clear();
    // The COO is accepted with blanks around it. Opening the receipt leaves the subtotal at zero.
    d.AbreCupomVinculado(QStringLiteral(" 1 "), QStringLiteral("02"), QString(), Decimal(50));
    EXPECT_EQ(d.Subtotal(), Decimal());
    d.LinhaCupomVinculado(QStringLiteral("CHEQUE 123 BANCO 001"));
    d.FechaRelatorio();
    comparaGolden(QStringLiteral("vinculado.txt"), impresso());
    EXPECT_EQ(d.NumGNF(), QStringLiteral("000001"));
    EXPECT_EQ(d.NumCDC(), QStringLiteral("000001"));
    // A linked receipt moves GNF and CDC but not GRG.
    EXPECT_EQ(d.NumGRG(), QStringLiteral("000000"));
    // The receipt used up the last coupon: a second one is refused.
    EXPECT_EQ(mensagem([&] { d.AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("02"), QString(), Decimal(5)); }),
              QStringLiteral("Ultimo Documento não é Cupom"));
}

TEST_F(NaoFiscal, ACommandIsSentWrappedAndIsItsOwnAnswer)
{
    ativa();
    const QString longo = QString(60, u'A');
    // A command is split on CRLF and wrapped like a printed line: 60 characters become 48 and then
    // 12, and every line ends in LF.
    const QString resposta = d.EnviaComando_ECF(longo + QStringLiteral("\r\nFIM"));
    const QString esperado = QString(48, u'A') + u'\n' + QString(12, u'A') + QStringLiteral("\nFIM\n");
    EXPECT_EQ(resposta, esperado);
    EXPECT_EQ(d.RespostaComando, esperado);
    EXPECT_EQ(QString::fromLatin1(dispositivo().Enviado), esperado);
    // An empty command still sends, and answers, one empty line.
    EXPECT_EQ(d.EnviaComando_ECF(QString()), QStringLiteral("\n"));
}

TEST_F(NaoFiscal, LookingUpAMissingDescriptionProgramsIt)
{
    ativa();
    // A description not found is programmed at the next free position, "02", and allows linked
    // receipts; "dinheiro" finds the existing "01" with case ignored.
    TRURoECFFormaPagamento *f = d.AchaFPGDescricao(QStringLiteral("CARTAO"), false, true, false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Indice, QStringLiteral("02"));
    EXPECT_TRUE(f->PermiteVinculado);
    EXPECT_EQ(d.AchaFPGDescricao(QStringLiteral("dinheiro"), false, true, false)->Indice, QStringLiteral("01"));
    // The first receipt kind gets "01".
    TRURoECFComprovanteNaoFiscal *c = d.AchaCNFDescricao(QStringLiteral("SANGRIA"), false, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Indice, QStringLiteral("01"));
    EXPECT_EQ(d.M.ListaFormasPagamento.size(), 2u);
    EXPECT_EQ(d.M.ListaComprovantesNaoFiscais.size(), 1u);
    EXPECT_EQ(d.M.ListaFormasPagamento[1].Descricao, QStringLiteral("CARTAO              "));
    EXPECT_EQ(d.M.ListaComprovantesNaoFiscais[0].Descricao, QStringLiteral("SANGRIA             "));
    kv::ArquivoIni ini(arquivo());
    ini.Carregar();
    // INI sections count from 00 while Indice counts from 01, so form "02" lives in
    // Forma_Pagamento01.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Forma_Pagamento01"), QStringLiteral("Descricao"), QString()).trimmed(),
              QStringLiteral("CARTAO"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Comprovante_nao_Fiscal00"), QStringLiteral("Descricao"), QString()).trimmed(),
              QStringLiteral("SANGRIA"));
}

TEST(NaoFiscalComandos, StoredCommandsReadBack)
{
    struct Caso
    {
        const char *texto;
        QString comando;
    };
    // Each case is stored text and the command it reads back to. Blanks around the text are
    // dropped, a part without "#" is taken as its own character, and a code past 255 wraps: 406 -
    // 256 = 150.
    const Caso casos[] = {
        {"#27,#64", QString(QChar(27)) + u'@'},
        {" #27,#118,#406 ", QString(QChar(27)) + u'v' + QChar(150)},  // modulo 256
        {"#27,m", QString(QChar(27)) + u'm'},
        {"", QString()},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TRURoECFNaoFiscal::TextoParaComando(QString::fromLatin1(c.texto)), c.comando) << c.texto;
    // The other direction writes each character as "#" plus its decimal code, joined by commas.
    EXPECT_EQ(TRURoECFNaoFiscal::ComandoParaTexto(QString(QChar(27)) + u'@'), QStringLiteral("#27,#64"));
}

// The facade on a file port in `pasta`, before its model is chosen.
void portaDaFachada(TRURoECF &ecf, const QTemporaryDir &pasta)
{
    // The program folder points into pasta, so the state file lands there beside the port file.
    kv::DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
    kv::RegistraDriversECF();
    ecf.SetPorta(pasta.path() + QStringLiteral("/impressora.txt"));
}

// Its activation, the legal notice answered Yes.
void ativaFachada(TRURoECF &ecf)
{
    // No real sleeping during waits.
    ecf.Driver().Dormir = [](int) {};
    kv::ModalScript script;
    script.result(QMessageBox::Yes);
    ecf.Ativar();
}

TEST(NaoFiscalFacade, ACounterSaleThroughTheFacadeOnAFilePort)
{
    QTemporaryDir pasta;
    TRURoECF ecf;
    portaDaFachada(ecf, pasta);
    // Set before SetModelo and still present on the driver afterwards.
    ecf.Driver().TempoMaximoEmLinha = 5;  // a setting of the component, kept when the model is chosen
    ecf.SetModelo(ecfNaoFiscal);
    auto &d = dynamic_cast<TRURoECFNaoFiscal &>(ecf.Driver());
    EXPECT_EQ(d.TempoMaximoEmLinha, 5);
    ativaFachada(ecf);
    ecf.ProgramaAliquota(Decimal(18), u'T');
    ecf.AbreCupom();
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("F"), Decimal(2), dec("7.5"));
    ecf.VendeItem(QStringLiteral("2"), QStringLiteral("ACUCAR"), QStringLiteral("T04"), Decimal(1), dec("4.2"));
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento(QStringLiteral("01"), Decimal(20));
    ecf.FechaCupom(QStringLiteral("VOLTE SEMPRE"));
    EXPECT_EQ(ecf.Estado(), estLivre);
    // Two coffees at 7.5 under F make 15 on position 0, and the sugar's 4.2 lands on position 3,
    // where the 18% rate was programmed.
    EXPECT_EQ(d.M.ListaAliquotas[0].TotalDia, Decimal(15));
    EXPECT_EQ(d.M.ListaAliquotas[3].TotalDia, dec("4.2"));
    ecf.AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("01"), Decimal(20));
    ecf.LinhaCupomVinculado(QStringLiteral("VIA DO CLIENTE"));
    ecf.FechaRelatorio();
    ecf.AbreRelatorioGerencial();
    ecf.LinhaRelatorioGerencial(QStringLiteral("RESUMO DO CAIXA"));
    ecf.FechaRelatorio();
    EXPECT_EQ(ecf.Estado(), estLivre);
    // Both the linked receipt and the report moved GNF, so it reads 000002.
    EXPECT_EQ(d.NumGNF(), QStringLiteral("000002"));
    ecf.Desativar();
    QFile f(pasta.path() + QStringLiteral("/impressora.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = legivel(f.readAll());
    // Fragments of every document in the port file: the items, the rate totals, the change, the
    // footer, the not-fiscal notice, the linked receipt and the report.
    for (const char *trecho : {"001 1             CAFE", "FF          15,00", "T18,00%        4,20", "TROCO  R$", "VOLTE SEMPRE",
                               "** N A O   E   C U P O M   F I S C A L **", "COMPROVANTE NAO FISCAL VINCULADO",
                               "VIA DO CLIENTE", "RELATORIO GERENCIAL", "RESUMO DO CAIXA"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(trecho))) << trecho << "\n" << texto.toStdString();
    kv::DefinePastaPrograma(QString());
}

TEST(NaoFiscalFacade, ItsCountOfCancelledCouponsTellsACouponCancelledWhileOpenFromAClosedOne)
{
    QTemporaryDir pasta;
    TRURoECF ecf;
    portaDaFachada(ecf, pasta);
    ecf.SetModelo(ecfNaoFiscal);
    ativaFachada(ecf);
    // Sells 15,00 and pays 10. Then it either cancels with the coupon still open or pays the other
    // 5 and closes.
    const auto cupom = [&](bool cancela) {
        ecf.AbreCupom();
        ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("F"), Decimal(2), dec("7.5"));
        ecf.SubtotalizaCupom();
        ecf.EfetuaPagamento(QStringLiteral("01"), Decimal(10));
        if (cancela)
            ecf.CancelaCupom();
        else {
            ecf.EfetuaPagamento(QStringLiteral("01"), Decimal(5));
            ecf.FechaCupom(QStringLiteral("VOLTE SEMPRE"));
        }
    };
    // Its memory answers for itself: nothing to script.
    const auto le = [](int) {};
    // A coupon cancelled while open comes out as NaoEmitido and moves the count of cancelled
    // coupons to 000001.
    const kv::ApuracaoCupom cancelado = ApuraCupomCanceladoAberto(ecf, le, [&] { cupom(true); });
    EXPECT_EQ(int(cancelado.desfecho), int(kv::DesfechoCupom::NaoEmitido)) << cancelado.erro.toStdString();
    EXPECT_EQ(ecf.NumCFC(), QStringLiteral("000001"));

    kv::CupomEmCurso fechado;
    fechado.antes = kv::LeSituacaoECF(ecf);
    fechado.pagamento = true;
    // The coupon closed normally after it comes out as Fechado, with COO 000002.
    cupom(false);
    const kv::ApuracaoCupom a = kv::ApuraCupom(ecf, fechado);
    EXPECT_EQ(int(a.desfecho), int(kv::DesfechoCupom::Fechado)) << a.erro.toStdString();
    EXPECT_EQ(a.numero, QStringLiteral("000002"));
    kv::DefinePastaPrograma(QString());
}

} // namespace
} // namespace kv::test
