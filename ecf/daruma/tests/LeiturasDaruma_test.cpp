// The Daruma readings and tables: the coupon number while a document is
// open, the current user, tax rates per family and their lookup, the
// payment-form table's programming limit, and the memory readings' masks.
#include "ecf/daruma/tests/ApoioDaruma.h"

#include "ecf/base/ExcecoesECF.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dec;
using kv::test::FamiliaDaruma;
using kv::test::frameEsc;
using kv::test::frameFs;

// Adds nothing to the shared Daruma fixture; each case queues its own exchanges.
class LeiturasDarumaTest : public kv::test::DarumaFixture
{
};

TEST_F(LeiturasDarumaTest, ClassicCouponNumberWhileADocumentIsOpenIsThePreviousOne)
{
    ativa(FamiliaDaruma::Classica);
    // The digit after "0001" is what changes. With '2' the driver gives 000122, one less than the
    // number read; with '1' it gives the number as read.
    passoEsc("\x1B\xEF", ":\x1B\xEF" "0001" "2" "000123" "\r");
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("000122"));
    passoEsc("\x1B\xEF", ":\x1B\xEF" "0001" "1" "000123" "\r");
    EXPECT_EQ(ecf->NumCupom(), QStringLiteral("000123"));
    // An answer to another command gives nothing.
    passoEsc("\x1B\xEF", ":00\r");
    EXPECT_EQ(ecf->NumCupom(), QString());
}

TEST_F(LeiturasDarumaTest, OnlyTheDetailMemoryFamilyCountsCancelledCoupons)
{
    // The older families keep no count: unknown, asked of nobody.
    for (const FamiliaDaruma familia : {FamiliaDaruma::Classica, FamiliaDaruma::FS2000}) {
        // Each family needs a fresh activation.
        ecf->Desativar();
        ativa(familia);
        EXPECT_EQ(ecf->NumCFC(), QString());
        // No exchange is made for these families.
        EXPECT_TRUE(enviado().isEmpty());
    }
    ecf->Desativar();
    ativa(FamiliaDaruma::MFD);
    // The detail-memory family reads the count from register 39.
    registro(39, "0004");
    EXPECT_EQ(ecf->NumCFC(), QStringLiteral("0004"));
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(LeiturasDarumaTest, ClassicCurrentUserIsTheOneBeforeTheFirstFreeSlot)
{
    ativa(FamiliaDaruma::Classica);
    passoEsc("\x1B\xFB" "01", ":01234\r");
    passoEsc("\x1B\xFB" "02", ":05678\r");
    passoEsc("\x1B\xFB" "03", ":??\r");
    EXPECT_EQ(ecf->UsuarioAtual(), QStringLiteral("02"));
    // Kept for the activation.
    EXPECT_EQ(ecf->UsuarioAtual(), QStringLiteral("02"));
    // Only three slot readings were queued and both calls returned 02, so the second call sent
    // nothing.
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(LeiturasDarumaTest, MfdRatesComeFromTheProgrammedEntriesWithTheirKinds)
{
    ativa(FamiliaDaruma::MFD);
    // Each 5-character entry is a kind digit and the rate in hundredths: "01800" is 18 of kind T,
    // and "10500" is 5 of kind S. The 13 entries of 0xFF are left out, so 16 slots give 3 rates,
    // numbered by position "01" to "03".
    registro(125, "01800" "01200" "10500" + QByteArray(13 * 5, '\xFF'));
    TRURoECFAliquotas *lista = ecf->GetAliquotas();
    ASSERT_EQ(lista->Count(), 3);
    struct {
        const char *indice;
        const char *aliquota;
        char tipo;
    } esperado[] = {{"01", "18", 'T'}, {"02", "12", 'T'}, {"03", "5", 'S'}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lista->Objects(i)->Indice, QString::fromLatin1(esperado[i].indice));
        EXPECT_EQ(lista->Objects(i)->Aliquota, dec(esperado[i].aliquota));
        EXPECT_EQ(lista->Objects(i)->Tipo(), QChar(QLatin1Char(esperado[i].tipo)));
    }

    // Lookups: "T1" is index "01"; the non-taxed codes go as register indexes.
    QString t1 = QStringLiteral("T1");
    // The argument is rewritten in place to the register index, and the matching rate is returned.
    EXPECT_EQ(ecf->AchaICMSAliquota(t1), lista->Objects(0));
    EXPECT_EQ(t1, QStringLiteral("01"));
    QString f = QStringLiteral("F");
    // F and NS2 are rewritten too, even though no rate in the list is used for them here.
    ecf->AchaICMSAliquota(f);
    EXPECT_EQ(f, QStringLiteral("17"));
    QString ns = QStringLiteral("NS2");
    ecf->AchaICMSAliquota(ns);
    EXPECT_EQ(ns, QStringLiteral("28"));
}

TEST_F(LeiturasDarumaTest, ClassicRatesAreLetteredAndLookedUpByLetter)
{
    ativa(FamiliaDaruma::Classica);
    // Each entry is a letter and four digits. Uppercase A gives TA at 18, lowercase b gives TB of
    // kind S, and "CXXXX" is no rate, which leaves two.
    passoEsc("\x1B\xE7", ":\xE7" "A1800" "b0500" "CXXXX" "\r");
    QString ta = QStringLiteral("TA");
    TRURoECFAliquota *a = ecf->AchaICMSAliquota(ta);
    ASSERT_NE(a, nullptr);
    // A lettered code stays as given.
    EXPECT_EQ(ta, QStringLiteral("TA"));
    EXPECT_EQ(a->Aliquota, dec("18"));
    ASSERT_EQ(ecf->GetAliquotas()->Count(), 2);
    EXPECT_EQ(ecf->GetAliquotas()->Objects(1)->Indice, QStringLiteral("TB"));
    EXPECT_EQ(ecf->GetAliquotas()->Objects(1)->Tipo(), QChar(u'S'));
    QString f = QStringLiteral("F");
    ecf->AchaICMSAliquota(f);
    // F is padded to two characters.
    EXPECT_EQ(f, QStringLiteral("F "));
}

TEST_F(LeiturasDarumaTest, AFullPaymentFormTableRefusesProgramming)
{
    ativa(FamiliaDaruma::Classica);
    // The table answer is ":", 20 zeros and 688 spaces, then 16 form entries of a space and 17
    // characters, each one filled.
    QByteArray tabela = ":" + QByteArray(20, '0') + QByteArray(352, ' ') + QByteArray(336, ' ');
    for (char letra = 'A'; letra <= 'P'; ++letra)
        tabela += " " + (QByteArray("FORMA ") + letra).leftJustified(17, ' ');
    tabela += "\r";
    passoEsc("\x1B\xEE", tabela);
    QString descricao = QStringLiteral("NOVA");
    try {
        // With all 16 form slots taken, the programming is refused after the table reading alone.
        ecf->ProgramaFormaPagamento(descricao, false, QString());
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    }
    EXPECT_EQ(ecf->GetFormasPagamento()->Count(), 16);
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(enviado(), frameEsc("\x1B\xEE"));

    // An existing description is refused before any slot is looked for.
    QString existente = QStringLiteral("forma c");
    // "forma c" matches "FORMA C" despite the case difference, and no reading is queued for this
    // call.
    EXPECT_THROW(ecf->ProgramaFormaPagamento(existente, false, QString()), ERURoECFErro);
}

TEST_F(LeiturasDarumaTest, DocumentKindMasks)
{
    // The mask has 31 characters. The positions of the listed kinds 0 and 2 are '1', the rest of
    // the first 18 are '0', and the last 13 stay '1'.
    EXPECT_EQ(TRURoECFDaruma::MascaraDocumentos({0, 2}), QStringLiteral("101") + QString(15, u'0') + QString(13, u'1'));
    // An empty list or kTipoDocumentoTodos selects every kind.
    EXPECT_EQ(TRURoECFDaruma::MascaraDocumentos({}), QString(31, u'1'));
    EXPECT_EQ(TRURoECFDaruma::MascaraDocumentos({kTipoDocumentoTodos}), QString(31, u'1'));

    // The reading sends the mask and gives the lines without formatting bytes.
    ativa(FamiliaDaruma::MFD);
    // The period goes as "010326" and "150326", followed by "11" and the mask for kinds 0 and 2.
    const QByteArray cmd = "\x1CR\xC9" "024" "010326" "150326" "11" "101" + QByteArray(15, '0') + QByteArray(13, '1');
    // The answer has an ESC 0x0F pair inside the first line and ends with 0xFF. The lines come
    // back split at CR LF with the pair removed.
    device().Responde(frameFs(cmd), {":LINHA \x1B\x0F" "UM\r\nLINHA DOIS\r\n\xFF\r"});
    QStringList linhas;
    ecf->LeituraMFDSerial(QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 15), QTime()), linhas,
                          {0, 2});
    EXPECT_EQ(device().PassosRestantes(), 0);
    ASSERT_GE(linhas.size(), 2);
    // The answer's leading ':' stays on the first line.
    EXPECT_EQ(linhas.at(0), QStringLiteral(":LINHA UM"));
    EXPECT_EQ(linhas.at(1), QStringLiteral("LINHA DOIS"));
    EXPECT_FALSE(ecf->LeituraBinaria);
}

} // namespace

namespace {

TEST_F(LeiturasDarumaTest, MfdReportsAreProgrammedInTheFirstFreeSlot)
{
    ativa(FamiliaDaruma::MFD);
    // Register 128 holds 20 names of 15 characters: GERAL and TEF, then 18 unused 0xFF slots.
    // Register 44 gives a 4-digit counter for each programmed report.
    const QByteArray nomes = QByteArray("GERAL").leftJustified(15, ' ') + QByteArray("TEF").leftJustified(15, ' ')
                             + QByteArray(15 * 18, '\xFF');
    registro(128, nomes);
    registro(44, "00030001");
    // The surrounding spaces are dropped before the name is compared, so TEF is found.
    QString existente = QStringLiteral(" TEF ");
    try {
        ecf->ProgramaRelatoriosGerenciais(existente, QString());
        ADD_FAILURE() << "no error";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Relatório Gerencial (TEF) já existe."));
    }

    QString nova = QStringLiteral("VENDAS");
    // VENDAS goes to slot 03, the first free one, padded to 15 characters.
    passoFs("\x1C" "C\xCD" "03" + QByteArray("VENDAS").leftJustified(15, ' '));
    // After programming, both tables are read again, now with three names and three counters.
    registro(128, QByteArray("GERAL").leftJustified(15, ' ') + QByteArray("TEF").leftJustified(15, ' ')
                      + QByteArray("VENDAS").leftJustified(15, ' ') + QByteArray(15 * 17, '\xFF'));
    registro(44, "000300010000");
    ecf->ProgramaRelatoriosGerenciais(nova, QStringLiteral("1"));
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(ecf->GetRelatoriosGerenciais()->Count(), 3);
}

} // namespace

namespace {

TEST_F(LeiturasDarumaTest, LastReductionDataComeFromRegister140)
{
    ativa(FamiliaDaruma::MFD);
    registro(66, "15032026221005");
    registro(78, "DR0512345678");
    registro(77, "MFD000001");
    registro(107, "001");
    registro(129, "002");
    registro(125, "01800" + QByteArray(15 * 5, '\xFF'));
    registro(126, QByteArray("DINHEIRO").leftJustified(15, ' ') + QByteArray(19 * 15, '\xFF'));
    registro(127, QByteArray("SUPRIMENTO").leftJustified(15, ' ') + QByteArray(19 * 15, '\xFF'));
    registro(128, QByteArray("GERAL").leftJustified(15, ' ') + QByteArray(19 * 15, '\xFF'));
    registro(44, "0003");
    registro(154, "15032026221005");
    // Register 140 is built as 1164 zeros, and campo puts each field at its 1-based position.
    QByteArray r140(1164, '0');
    const auto campo = [&](int de, const QByteArray &valor) { r140.replace(de - 1, valor.size(), valor); };
    campo(1, "15032026");                         // day, month, century, year
    campo(9, "000000000000123456");               // grand total 1 234,56
    campo(27, "000000000000023456");              // at the start of the day: gross sale 1 000,00
    campo(129, "00000000100000");                 // the first rate's total
    campo(521, "00000000005000");                 // the first receipt's total
    campo(927, "0042");                           // CRZ
    campo(935, "000777");                         // COO
    campo(1005, "0002");                          // the first receipt's counter
    campo(1085, "0009");                          // the first report's counter
    registro(140, r140);

    // Every queued register is read in turn; the answers fill DadosRZ, and a non-empty text is
    // returned.
    const QString ini = ecf->DadosUltimaReducaoZ();
    EXPECT_EQ(device().PassosRestantes(), 0);
    const TRURoECFDadosRZ &rz = ecf->DadosRZ;
    EXPECT_EQ(rz.GrandeTotal, dec("1234.56"));
    // The gross sale is the grand total less the total at the start of the day: 123456 − 23456 =
    // 100000 cents, which is 1 000,00.
    EXPECT_EQ(rz.VendaBruta, dec("1000"));
    EXPECT_EQ(rz.NumCRZ, 42);
    EXPECT_EQ(rz.NumCOO, 777);
    EXPECT_EQ(rz.DataDoMovimento(), QDate(2026, 3, 15));
    // There is one rate, one receipt and one report, because registers 125, 127 and 128 each hold
    // one programmed entry.
    ASSERT_EQ(rz.TodasAliquotas().Count(), 1);
    EXPECT_EQ(rz.TodasAliquotas().Objects(0)->Total, dec("1000"));
    ASSERT_EQ(rz.NaoFiscais.Count(), 1);
    // Field 521, "5000", becomes 50.00, and the counter at 1005 gives 2.
    EXPECT_EQ(rz.NaoFiscais.Objects(0)->Total, dec("50"));
    EXPECT_EQ(rz.NaoFiscais.Objects(0)->Contador, 2);
    ASSERT_EQ(rz.RelatoriosGerenciais.Count(), 1);
    EXPECT_EQ(rz.RelatoriosGerenciais.Objects(0)->Contador, 9);
    EXPECT_FALSE(ini.isEmpty());

    // Other families have no such register.
    SetUp();
    ativa(FamiliaDaruma::Classica);
    EXPECT_EQ(ecf->DadosUltimaReducaoZ(), QString());
    EXPECT_TRUE(enviado().isEmpty());
}

} // namespace
