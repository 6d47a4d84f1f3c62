// The Daruma document operations: item formats per family and version,
// the quantity limit, subtotal and closing, the reduction Z refused with
// "078", reports, cut and switches per model, and the print tags.
#include "ecf/daruma/tests/ApoioDaruma.h"

#include "ecf/base/ExcecoesECF.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::bytes;
using kv::test::comandoRegistro;
using kv::test::dec;
using kv::test::FamiliaDaruma;
using kv::test::frameEsc;
using kv::test::frameFs;
using kv::test::registroDaruma;
using kv::test::respostaMFD;

class OperacoesDarumaTest : public kv::test::DarumaFixture
{
protected:
    // Sells code 123, ARROZ, at rate TA and unit UN; by default the discount is 0 and given in
    // percent.
    void vende(const char *qtd, const char *preco, const char *desconto = "0", const char *tipo = "%")
    {
        ecf->VendeItem(QStringLiteral("123"), QStringLiteral("ARROZ"), QStringLiteral("TA"), dec(qtd), dec(preco),
                       dec(desconto), QStringLiteral("UN"), QString::fromLatin1(tipo), QStringLiteral("D"), 0);
    }
};

TEST_F(OperacoesDarumaTest, ClassicItemsPickTheirCommandAndQuantityFieldByDecimals)
{
    ativa(FamiliaDaruma::Classica);
    // The code is padded to 13 characters in the item frame.
    const QByteArray codigo = QByteArray("123").leftJustified(13, ' ');
    // 1.2345 rounds to 1.235 and is sent as "00001235". A price of 10 is "000010000" in E1 and
    // "0000010000" in DF. A quantity of 99999 is still accepted and goes as "099999".
    struct Caso {
        const char *qtd;
        const char *preco;
        QByteArray frame;
    } casos[] = {
        // Two decimals or fewer: E1, code + "000", price in 9 digits, quantity "0001,5".
        {"1.5", "10", "\x1B\xE1" "TA" + codigo + "000" "00000" "000010000" "0001,5" "UN" "ARROZ\xFF\r"},
        // More: DF, rounded to three decimals and sent as thousandths in 8 digits.
        {"1.2345", "10", "\x1B\xDF" "TA" + codigo + "00000" "0000010000" "00001235" "UN" "ARROZ\xFF\r"},
        {"99999", "1", "\x1B\xE1" "TA" + codigo + "000" "00000" "000001000" "099999" "UN" "ARROZ\xFF\r"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.qtd);
        // Cleared so each case compares only its own frame.
        device().Enviado.clear();
        // The expected frame is queued together with the printer's OK answer.
        device().Responde(c.frame, {kv::test::kOkDaruma});
        vende(c.qtd, c.preco);
        EXPECT_EQ(enviado(), c.frame);
    }

    device().Enviado.clear();
    // 99999.001 is above the quantity limit and is refused before anything is sent.
    EXPECT_THROW(vende("99999.001", "1"), ERURoECFCMDInvalido);
    EXPECT_TRUE(enviado().isEmpty());
}

TEST_F(OperacoesDarumaTest, AValueDiscountOnAZeroValueClassicLineIsRefused)
{
    ativa(FamiliaDaruma::Classica);
    // A value discount on a zero-priced line is refused before sending, as the empty record shows.
    EXPECT_THROW(vende("1", "0", "1", "$"), ERURoECFErro);
    EXPECT_TRUE(enviado().isEmpty());
    // A value discount on a priced line is a share of the line, in 4 digits.
    const QByteArray frame = "\x1B\xE1" "TA" + QByteArray("123").leftJustified(13, ' ') + "000" "01000"
                             "000010000" "000002" "UN" "ARROZ\xFF\r";
    // A discount of 2 on a line of 2 × 10 = 20 is 10%, sent as "01000", and the quantity goes as
    // "000002".
    device().Responde(frame, {kv::test::kOkDaruma});
    vende("2", "10", "2", "$");
    EXPECT_EQ(enviado(), frame);
}

TEST_F(OperacoesDarumaTest, MfdSubtotalOfZeroIsSentAsAZeroDiscount)
{
    ativa(FamiliaDaruma::MFD);
    // A zero subtotal goes as "1" followed by twelve zeros, and the answer's last field
    // "0000000001234" carries the balance.
    passoFs("\x1C" "F\xCE" "1000000000000", respostaMFD("00", "000", "00", "0000000001234"));
    ecf->SubtotalizaCupom(kv::Decimal(), QString());
    EXPECT_EQ(enviado(), frameFs("\x1C" "F\xCE" "1000000000000"));
    EXPECT_TRUE(ecf->EmPagamento);
    // The balance is 1234 cents, which is 12.34, and SubTotal keeps the last 12 digits.
    EXPECT_EQ(ecf->SaldoAPagar, dec("12.34"));
    EXPECT_EQ(ecf->Informacoes.Valor(QStringLiteral("SubTotal")), QStringLiteral("000000001234"));
}

TEST_F(OperacoesDarumaTest, AClosingWithABarcodeSendsNoLogo)
{
    ativa(FamiliaDaruma::MFD);
    const QByteArray texto = "<ean13>7891234567895</ean13>";
    // The text goes as given after "0" and ends with 0xFF, with no logo sequence inserted.
    passoFs("\x1C" "F\xD2" "0" + texto + "\xFF",
            respostaMFD("00", "000", "00", "0000123000000001500"));
    impressaoTerminada(FamiliaDaruma::MFD);
    ecf->FechaCupom(QString::fromLatin1(texto), 3);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_FALSE(enviado().contains("\x1B" "B3"));
    // The COO, 000123, is taken from the closing answer.
    EXPECT_EQ(ecf->Informacoes.Valor(QStringLiteral("COO")), QStringLiteral("000123"));

    // Without a barcode the logo goes in front of the text; above 5 it is refused.
    device().Enviado.clear();
    // Logo 3 goes as ESC "B3" in front of the text.
    passoFs("\x1C" "F\xD2" "0\x1B" "B3OBRIGADO\xFF", respostaMFD());
    impressaoTerminada(FamiliaDaruma::MFD);
    ecf->FechaCupom(QStringLiteral("OBRIGADO"), 3);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_THROW(ecf->FechaCupom(QStringLiteral("OBRIGADO"), 6), ERURoECFErro);
}

class ReducaoZDarumaTest : public kv::test::DarumaFixture
{
protected:
    // 15 March 2026 at 22:10:05 becomes "150326221005" in z: DDMMYY, then hhmmss.
    const QDateTime quando = QDateTime(QDate(2026, 3, 15), QTime(22, 10, 5));
    const QByteArray z = "\x1C" "F\xEA" "150326221005";

    // One refused Z, with the printer answering the codes "14" and "078".
    void zRecusada()
    {
        passoFs(z, respostaMFD("14", "078"));
        impressaoTerminada(FamiliaDaruma::MFD);
    }
    // The open coupon cancelled: a document is open, no linked coupon after it.
    void cancelamento()
    {
        registro(46, "1");
        registro(50, "000100");
        registro(26, "000100");
        // Registers 46, 50 and 26 are read before the cancel goes out, and register 56 is read
        // after it.
        passoFs("\x1C" "F\xD3", respostaMFD("00", "000", "00", "0000100000050000000001000"));
        impressaoTerminada(FamiliaDaruma::MFD);
        registro(56, "0");
    }
};

TEST_F(ReducaoZDarumaTest, A078RefusalCancelsTheCouponAndRepeatsTheReduction)
{
    ativa(FamiliaDaruma::MFD);
    zRecusada();
    cancelamento();
    passoFs(z, respostaMFD());
    impressaoTerminada(FamiliaDaruma::MFD);
    // One refusal and one cancel, after which the repeated Z succeeds.
    EXPECT_NO_THROW(ecf->ReducaoZ(quando));
    EXPECT_EQ(device().PassosRestantes(), 0);
    // Z went out twice: once refused and once accepted.
    EXPECT_EQ(enviado().count(frameFs(z)), 2);
}

TEST_F(ReducaoZDarumaTest, APrinterAnswering078ForEverStopsAfterTheBound)
{
    ativa(FamiliaDaruma::MFD);
    // Each refusal within the bound triggers a cancel; the extra refusal after the loop goes past
    // the bound.
    for (int i = 0; i < TRURoECFDaruma::kMaxRepeticoesZ078; ++i) {
        zRecusada();
        cancelamento();
    }
    zRecusada();
    try {
        ecf->ReducaoZ(quando);
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFErro &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("078"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Redução Z"))) << e.message().toStdString();
    }
    EXPECT_EQ(device().PassosRestantes(), 0);
    // Z went out kMaxRepeticoesZ078 + 1 times, and nothing more was attempted.
    EXPECT_EQ(enviado().count(frameFs(z)), TRURoECFDaruma::kMaxRepeticoesZ078 + 1);
}

TEST_F(ReducaoZDarumaTest, OtherFamiliesSendTheirZOnceAndPassErrorsOn)
{
    ativa(FamiliaDaruma::Classica);
    // The classic Z carries the same date and time. Its ":E22" answer throws ERURoECFSemResposta,
    // and no repeat is queued.
    passoEsc("\x1B\xD0" "150326221005", ":E22\r");
    impressaoTerminada(FamiliaDaruma::Classica);
    EXPECT_THROW(ecf->ReducaoZ(quando), ERURoECFSemResposta);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(OperacoesDarumaTest, ManagerialReportsOpenByIndex)
{
    ativa(FamiliaDaruma::MFD);
    // Report index 0 goes as "01".
    passoFs("\x1C" "F\xE6" "01");
    impressaoTerminada(FamiliaDaruma::MFD);
    ecf->AbreRelatorioGerencial(0);
    EXPECT_EQ(ecf->TipoRelatorioAberto, QChar(u'G'));
    EXPECT_EQ(device().PassosRestantes(), 0);

    registro(128, QByteArray("GERAL").leftJustified(15, ' ') + QByteArray("TEF").leftJustified(15, ' ')
                      + QByteArray(15 * 18, '\xFF'));
    // GERAL's counter is 0003 and TEF's is 0001.
    registro(44, "00030001");
    try {
        // Index 7 becomes "07", which is not among the names read, so it is refused.
        ecf->AbreRelatorioGerencial(7);
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Relatório Gerencial: 07 não foi cadastrado."));
    }
    // The lookup leaves both programmed reports loaded, with TEF's counter at 1.
    EXPECT_EQ(ecf->GetRelatoriosGerenciais()->Count(), 2);
    EXPECT_EQ(ecf->GetRelatoriosGerenciais()->Objects(1)->Contador, 1);
}

TEST_F(OperacoesDarumaTest, SwitchesAndCutFollowTheModel)
{
    // FS-2000 summer time sets the sixth character to '1', with X everywhere else. Rounding uses
    // the same ESC 0xE4 frame even on MFD, with '0' in the fifth place. The MACH1 cut frames carry
    // an extra byte, 0 for partial and 1 for full, that the FS-600 frame lacks.
    struct Caso {
        const char *nome;
        FamiliaDaruma familia;
        QByteArray modelo;
        std::function<void(kv::test::DarumaFixture &, TRURoECFDaruma &)> operacao;
        QByteArray frame;
    } casos[] = {
        {"summer time, FS-2000", FamiliaDaruma::FS2000, "",
         [](auto &, TRURoECFDaruma &e) { e.MudaHorarioVerao(true); },
         frameEsc("\x1B\xE4" "XXXXX1" + QByteArray(34, 'X'))},
        {"summer time, FS-600", FamiliaDaruma::MFD, "010053",
         [](auto &, TRURoECFDaruma &e) { e.MudaHorarioVerao(true); }, frameFs("\x1C" "C\xC8" "1")},
        {"rounding, every family", FamiliaDaruma::MFD, "010053",
         [](auto &, TRURoECFDaruma &e) { e.MudaArredondamento(false); },
         frameEsc("\x1B\xE4" "XXXX0" + QByteArray(35, 'X'))},
        {"partial cut, MACH1", FamiliaDaruma::MFD, "010063",
         [](auto &, TRURoECFDaruma &e) { e.CortaPapel(true); }, bytes("\x1CN\xCA\x00\x98")},
        {"full cut, MACH1", FamiliaDaruma::MFD, "010063",
         [](auto &, TRURoECFDaruma &e) { e.CortaPapel(false); }, bytes("\x1CN\xCA\x01\x99")},
        {"cut, FS-600", FamiliaDaruma::MFD, "010053", [](auto &, TRURoECFDaruma &e) { e.CortaPapel(true); },
         bytes("\x1CN\xCA\x98")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh start for each case, so that families and models do not mix.
        SetUp();
        ativa(c.familia, c.modelo);
        const bool corte = c.frame.startsWith("\x1CN");
        // Cuts first read register 113, answered "1" here.
        if (corte)
            registro(113, "1");
        // Detail-memory printers answer in their own format; the others give the plain OK.
        device().Responde(c.frame, {c.familia == FamiliaDaruma::MFD ? respostaMFD() : kv::test::kOkDaruma});
        c.operacao(*this, *ecf);
        EXPECT_EQ(device().PassosRestantes(), 0);
        // Checked with endsWith because other exchanges, such as the register 113 reading for
        // cuts, come before the frame.
        EXPECT_TRUE(enviado().endsWith(c.frame)) << enviado().toHex(' ').toStdString();
    }
}

TEST_F(OperacoesDarumaTest, TagsAndBarcodesTranslateToPrinterCommands)
{
    // <e> and </c> become printer bytes, and <i> gives empty text. Both barcodes shown go as ESC
    // "b", the type in two digits, the same "2" "05" "01" fields, the content and a closing NUL. A
    // block tag that is not a barcode returns its content.
    struct Caso {
        const char *tag;
        const char *conteudo;
        QByteArray resultado;
    } casos[] = {
        {"<e>", nullptr, bytes("\x1BW\x01")},
        {"</c>", nullptr, bytes("\x12")},
        {"<i>", nullptr, QByteArray()},
        {"<ean13>", "789", bytes("\x1B" "b" "01" "2" "05" "01" "789\x00")},
        {"<code11>", "42", bytes("\x1B" "b" "11" "2" "05" "01" "42\x00")},
        {"<e>", "texto", "texto"},
    };
    ativa(FamiliaDaruma::Classica);
    for (const Caso &c : casos) {
        const QString r = c.conteudo ? ecf->TraduzirTagBloco(QString::fromLatin1(c.tag), QString::fromLatin1(c.conteudo))
                                     : ecf->TraduzirTag(QString::fromLatin1(c.tag));
        EXPECT_EQ(r.toLatin1(), c.resultado) << c.tag;
    }
    // The EscECF driver's form: one byte per setting and its trailer.
    EXPECT_EQ(ecf->MontaCodigoBarras(1, QStringLiteral("789"), true).toLatin1(),
              bytes("\x1B" "b\x01\x02\x32\x01" "789\x00\x16\x12"));
}

} // namespace

namespace {

// One state reading: what the printer answers to each request, in order.
struct PassoEstado {
    QByteArray comando;
    QByteArray resposta;
};

TEST_F(OperacoesDarumaTest, StateComesFromTheFamilysDocumentAndStatusReadings)
{
    // reg pairs a register request with its answer, and esc frames a raw command with its answer.
    const auto reg = [](int n, const QByteArray &v) { return PassoEstado{comandoRegistro(n), registroDaruma(n, v)}; };
    const auto esc = [](const QByteArray &cmd, const QByteArray &r) { return PassoEstado{frameEsc(cmd), r}; };
    const QByteArray ack = frameFs("\x1D\x06");
    const QByteArray ef = "\x1B\xEF";
    // The document digit sits after "0001" in the 0xEF answer and after "0000" in the 0xEB answer.
    const auto efDoc = [](char doc) { return QByteArray(":\x1B\xEF" "0001") + doc + "000123\r"; };
    const auto ebDoc = [](char doc) { return QByteArray(":\xEB" "0000") + doc + "000123\r"; };
    struct Caso {
        const char *nome;
        FamiliaDaruma familia;
        std::vector<PassoEstado> passos;
        TRURoECFEstado estado;
    } casos[] = {
        {"MFD sale", FamiliaDaruma::MFD, {reg(56, "1"), reg(57, "1")}, estVenda},
        {"MFD payment", FamiliaDaruma::MFD, {reg(56, "1"), reg(57, "3")}, estPagamento},
        {"MFD non-fiscal", FamiliaDaruma::MFD, {reg(56, "2")}, estNaoFiscal},
        {"MFD report", FamiliaDaruma::MFD, {reg(56, "4")}, estRelatorio},
        {"MFD blocked", FamiliaDaruma::MFD, {reg(56, "0"), {ack, kv::test::statusDaruma("0008")}}, estBloqueada},
        {"MFD Z due", FamiliaDaruma::MFD, {reg(56, "0"), {ack, kv::test::statusDaruma("0004")}}, estRequerZ},
        {"MFD free after an unreadable status", FamiliaDaruma::MFD,
         {reg(56, "0"), {ack, kv::test::statusDaruma("000?")}, {ack, kv::test::statusDaruma("0000")}}, estLivre},
        {"classic sale", FamiliaDaruma::Classica, {esc(ef, efDoc('1'))}, estVenda},
        {"classic report", FamiliaDaruma::Classica, {esc(ef, efDoc('3'))}, estRelatorio},
        {"classic sale by status", FamiliaDaruma::Classica,
         {esc(ef, efDoc('9')), esc("\x1D\xFF", kv::test::statusDaruma("000400"))}, estVenda},
        {"classic blocked", FamiliaDaruma::Classica,
         {esc(ef, efDoc('9')), esc("\x1D\xFF", kv::test::statusDaruma("000006"))}, estBloqueada},
        {"classic Z due", FamiliaDaruma::Classica,
         {esc(ef, efDoc('9')), esc("\x1D\xFF", kv::test::statusDaruma("020004"))}, estRequerZ},
        {"classic X due", FamiliaDaruma::Classica,
         {esc(ef, efDoc('9')), esc("\x1D\xFF", kv::test::statusDaruma("000000"))}, estRequerX},
        {"FS-2000 payment", FamiliaDaruma::FS2000, {esc("\x1B\xEB", ebDoc('8'))}, estPagamento},
        {"FS-2000 blocked", FamiliaDaruma::FS2000,
         {esc("\x1B\xEB", ebDoc('0')), esc("\x1D\x05", kv::test::statusDaruma("0006"))}, estBloqueada},
        {"FS-2000 X due", FamiliaDaruma::FS2000,
         {esc("\x1B\xEB", ebDoc('0')), esc("\x1D\x05", kv::test::statusDaruma("0000"))}, estRequerX},
        {"FS-2000 free", FamiliaDaruma::FS2000,
         {esc("\x1B\xEB", ebDoc('0')), esc("\x1D\x05", kv::test::statusDaruma("0002"))}, estLivre},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ativa(c.familia);
        for (const PassoEstado &p : c.passos)
            device().Responde(p.comando, {p.resposta});
        EXPECT_EQ(ecf->Estado(), c.estado);
        EXPECT_EQ(device().PassosRestantes(), 0);
    }

    // In the payment phase the older families answer without asking.
    SetUp();
    ativa(FamiliaDaruma::Classica);
    ecf->EmPagamento = true;
    EXPECT_EQ(ecf->Estado(), estPagamento);
    EXPECT_TRUE(enviado().isEmpty());
}

TEST_F(OperacoesDarumaTest, MfdReportTextGoesInBlocksEndingAtALineFeed)
{
    ativa(FamiliaDaruma::MFD);
    QString texto;
    // 15 lines of 47 characters plus a line feed make 48 each, 720 in all. 12 lines are 576
    // characters, while 13 would be 624, past 619.
    for (int i = 0; i < 15; ++i)
        texto += QString(47, QChar(u'A' + i)) + u'\n';
    // 720 characters: the first block ends at the last line feed within 619
    // characters (12 lines), the rest goes in a second block.
    const QByteArray linhas = texto.toLatin1();
    // Register 56 reads "4" before the text goes out.
    registro(56, "4");
    passoFs("\x1C" "F\xE7" + linhas.left(576) + "\xFF");
    passoFs("\x1C" "F\xE7" + linhas.mid(576) + "\xFF");
    ecf->LinhaRelatorioGerencial(texto, 0);
    EXPECT_EQ(device().PassosRestantes(), 0);
    // The report stays marked as managerial.
    EXPECT_EQ(ecf->TipoRelatorioAberto, QChar(u'G'));
}

} // namespace

namespace {

TEST_F(OperacoesDarumaTest, LinkedCouponsFindTheirFormAndReceipt)
{
    ativa(FamiliaDaruma::Classica);
    // The answer is ":", 20 zeros and 352 spaces, then 16 receipt entries of 21 characters with
    // CARTAO first, then 16 forms of 18 characters: DINHEIRO as A and CARTAO as B, whose entry
    // starts with "V".
    QByteArray tabela = ":" + QByteArray(20, '0') + QByteArray(352, ' ');
    tabela += QByteArray("CARTAO").leftJustified(21, ' ') + QByteArray(15 * 21, ' ');
    tabela += " " + QByteArray("DINHEIRO").leftJustified(17, ' ') + "V" + QByteArray("CARTAO").leftJustified(17, ' ')
              + QByteArray(14 * 18, ' ') + "\r";
    passoEsc("\x1B\xEE", tabela);
    // The refusals: C names a blank slot, receipt Z does not exist, and form A (DINHEIRO) has no
    // receipt with the same description.
    struct Caso {
        const char *forma;
        const char *comprovante;
        const char *erro;
    } recusas[] = {
        {"C", "", "Forma de Pagamento: C não foi cadastrada."},
        {"B", "Z", "Comprovante NÃO Fiscal Vinculado: Z não cadastrado."},
        {"A", "", "Não existe nenhum Comprovante NÃO Fiscal Vinculado com a Descrição: DINHEIRO"},
    };
    for (const Caso &c : recusas) {
        try {
            ecf->AbreCupomVinculado(QStringLiteral("123"), QString::fromLatin1(c.forma),
                                    QString::fromLatin1(c.comprovante), dec("10"));
            ADD_FAILURE() << c.erro;
        } catch (const ERURoECFErro &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.erro));
        }
    }
    // All three refusals together cost only the one table reading.
    EXPECT_EQ(enviado(), frameEsc("\x1B\xEE"));

    // By the form's description: receipt A, form B, the COO in 6 digits.
    passoEsc("\x1B\xDB" "AB" "000123" "000000001000");
    impressaoTerminada(FamiliaDaruma::Classica);
    // With no receipt given, receipt A is chosen, the one whose description CARTAO matches form B.
    ecf->AbreCupomVinculado(QStringLiteral(" 123 "), QStringLiteral("B"), QString(), dec("10"));
    EXPECT_EQ(device().PassosRestantes(), 0);

    // A detail-memory printer takes a lettered form by its position.
    SetUp();
    ativa(FamiliaDaruma::MFD);
    // Form B goes as position 02 and receipt as 01, followed by three 0xFF bytes, with no table
    // reading queued.
    passoFs("\x1C" "F\xD4" "02" "01" "000123" "000000001000" "\xFF\xFF\xFF");
    impressaoTerminada(FamiliaDaruma::MFD);
    ecf->AbreCupomVinculado(QStringLiteral("123"), QStringLiteral("B"), QString(), dec("10"));
    EXPECT_EQ(device().PassosRestantes(), 0);
    // The open document is marked 'V'.
    EXPECT_EQ(ecf->TipoRelatorioAberto, QChar(u'V'));
}

} // namespace
