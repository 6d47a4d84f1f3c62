// The Quattro tables read from the memory registers, their totals and
// programming, the tax-rate texts and the taxpayer from the user table.
#include "ecf/quattro/tests/ApoioQuattro.h"

#include "ecf/base/ExcecoesECF.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the message of an ERURoECFErro raised by the operation, or an empty string when none is
// raised.
QString erro(const std::function<void()> &operacao)
{
    try {
        operacao();
    } catch (const ERURoECFErro &e) {
        return e.message();
    }
    return QString();
}

// An answer `inicio` + fill up to `posicao` + `valor` + "}".
QByteArray registro(const QByteArray &inicio, int posicao, const QByteArray &valor, char fundo = ' ')
{
    // Pads inicio to posicao − 1 characters so valor starts at 1-based posicao;
    // registro(".+T0003", 49, x) puts x from the 49th character.
    return inicio.leftJustified(posicao - 1, fundo) + valor + '}';
}

// Tax-rate records of 16 characters: letter, position, five blanks, rate.
QByteArray aliquota(const char *indice, const char *taxa)
{
    // The four rate digits carry two decimals, so "1800" loads as 18.
    return QByteArray(indice) + "     " + taxa + "    ";
}

class TabelasQuattroTest : public kv::test::QuattroFixture
{
protected:
    // The three tax-rate registers holding `registros` (at most 15).
    void aliquotas(const QByteArray &registros)
    {
        // Fifteen records of 16 make 240 characters: 64 in "293" from position 49, 112 in "294"
        // and 64 in "295" from position 8.
        const QByteArray t = registros.leftJustified(15 * 16, ' ');
        passo("293", registro(".+T0003", 49, t.left(64)));
        passo("294", registro(".+T0004", 8, t.mid(64, 112)));
        passo("295", registro(".+T0005", 8, t.mid(176, 64)));
    }
};

TEST_F(TabelasQuattroTest, TaxRatesLoadAndProgramTheFirstFreePosition)
{
    ativa();
    // Of these five records, only T01, T02 and S03 are loaded.
    aliquotas(aliquota("T01", "1800") + aliquota("T02", "1200") + aliquota("S03", "0500") + aliquota("T00", "0700")
              + aliquota("F01", "0000"));
    TRURoECFAliquotas *lista = ecf->GetAliquotas();
    ASSERT_EQ(lista->Count(), 3);
    EXPECT_EQ(lista->Objects(0)->Indice, "T01");
    EXPECT_EQ(lista->Objects(0)->Aliquota, kv::Decimal(18));
    EXPECT_EQ(lista->Objects(2)->Tipo(), u'S');

    // Totals are an index followed by 12 digits in cents: "000000001000" is 10.00 and
    // "000000000001" is 0.01; registers "274" and "275" hold none.
    passo("272", registro(".+C0002", 95, "T01000000001000"));
    passo("273", registro(".+C0003", 8, "T02000000000250S03000000000001"));
    passo("274", ".+0000}");
    passo("275", ".+0000}");
    ecf->LerTotaisAliquota();
    EXPECT_EQ(lista->Objects(0)->Total, kv::Decimal(10));
    EXPECT_EQ(lista->Objects(1)->Total, kv::Decimal::fromString(u"2.50"));
    EXPECT_EQ(lista->Objects(2)->Total, kv::Decimal::fromString(u"0.01"));

    aliquotas(aliquota("T01", "1800") + aliquota("T02", "1200") + aliquota("S03", "0500"));
    // Programming reloads the table, then sends the type upper-cased, the first free position 04
    // and the rate as "0700".
    passo("33S040700", ".+0001}");
    ecf->ProgramaAliquota(kv::Decimal(7), u's', QString());
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_EQ(ecf->AchaICMSIndice(QStringLiteral("S04"))->Aliquota, kv::Decimal(7));

    // With all fifteen positions taken, programming is refused before any "33" command is sent.
    QByteArray cheia;
    for (int i = 1; i <= 15; ++i)
        cheia += aliquota((QByteArray(i % 2 ? "T" : "S") + QByteArray::number(i).rightJustified(2, '0')).constData(), "1700");
    aliquotas(cheia);
    device().Enviado.clear();
    EXPECT_EQ(erro([&] { ecf->ProgramaAliquota(kv::Decimal(7), u'T', QStringLiteral("0")); }),
              "Não há espaço para programar novas Aliquotas");
    EXPECT_FALSE(device().Enviado.contains("\x1B.33"));
}

TEST_F(TabelasQuattroTest, RateTextsTurnIntoTheirCodes)
{
    ativa();
    aliquotas(aliquota("T01", "1800") + aliquota("S05", "0500"));
    struct Caso {
        const char *entrada;
        const char *saida;
        const char *indice;  // null: no rate
    } casos[] = {
        {"F", "F  ", nullptr}, {"I1", "I  ", nullptr}, {"N", "N  ", nullptr},
        {"T1", "T01", "T01"}, {"T01", "T01", "T01"}, {"TT01", "T01", "T01"}, {"S5", "S05", "S05"}, {"SS05", "S05", "S05"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.entrada);
        QString texto = QString::fromLatin1(c.entrada);
        // The text is rewritten in place to its three-character code; "F", "I" and "N" codes find
        // no rate.
        TRURoECFAliquota *a = ecf->AchaICMSAliquota(texto);
        EXPECT_EQ(texto, c.saida);
        EXPECT_EQ(a ? a->Indice : QString(), c.indice ? QString::fromLatin1(c.indice) : QString());
    }
}

TEST_F(TabelasQuattroTest, PaymentFormsAndTheirProgramming)
{
    ativa();
    // Forms are 15-character entries numbered by position, with blanks skipped, so "CHEQUE" in the
    // fifth entry gets index "05".
    passo("295", registro(".+T0005", 72, QByteArray("DINHEIRO       $CARTAO        ").leftJustified(45, ' ')));
    passo("296", registro(".+T0006", 8, QByteArray("               CHEQUE         ").leftJustified(105, ' ')));
    TRURoECFFormasPagamento *lista = ecf->GetFormasPagamento();
    ASSERT_EQ(lista->Count(), 3);
    EXPECT_EQ(lista->Objects(1)->Indice, "02");
    EXPECT_EQ(lista->Objects(1)->Descricao, "$CARTAO");
    // A leading "$" marks a form that allows a linked coupon.
    EXPECT_TRUE(lista->Objects(1)->PermiteVinculado);
    EXPECT_FALSE(lista->Objects(0)->PermiteVinculado);
    EXPECT_EQ(lista->Objects(2)->Indice, "05");

    // Allowing a linked coupon puts "$" before the description, which is sent padded to 15.
    passo("37$TICKET        ", ".+0001}");
    QString descricao = QStringLiteral("TICKET");
    ecf->ProgramaFormaPagamento(descricao, true, QStringLiteral("2"));
    ASSERT_EQ(lista->Count(), 4);
    EXPECT_EQ(lista->Objects(3)->Indice, "04");  // after the three of the list
    EXPECT_EQ(lista->Objects(3)->Descricao, "$TICKET        ");
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(TabelasQuattroTest, NonFiscalKindsCountFromEleven)
{
    ativa();
    const auto tabela = [&] {
        // Entries of 15 characters are numbered from 11, so the eight entries of "297" take 11 to
        // 18 and "-SANGRIA" in "298" becomes 19; the entry of hyphens is not listed.
        passo("297", registro(".+T0007", 8, QByteArray("+SUPRIMENTO    ---------------").leftJustified(120, ' ') + "-"));
        passo("298", registro(".+T0008", 8, QByteArray("-SANGRIA       ").leftJustified(120, ' ')));
        passo("299", registro(".+T0009", 8, QByteArray(60, ' ')));
    };
    tabela();
    TRURoECFComprovantesNaoFiscais *lista = ecf->GetComprovantesNaoFiscais();
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->Objects(0)->Indice, "11");
    EXPECT_EQ(lista->Objects(1)->Indice, "19");
    EXPECT_EQ(lista->Objects(1)->Descricao, "-SANGRIA");

    // A register that does not answer its table leaves the list as it was.
    passo("297", registro(".+T0007", 8, "+TROCO"));
    passo("298", ".+0000}");
    ecf->CarregaComprovantesNaoFiscais();
    EXPECT_EQ(ecf->GetComprovantesNaoFiscais()->Count(), 2);

    QString descricao = QStringLiteral("TROCO");
    device().Enviado.clear();
    // A type other than the ones listed is refused before anything is sent.
    EXPECT_EQ(erro([&] { ecf->ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("*"), QString()); }),
              "Os Tipos válidos para Quattro são:\r\n&  Criaçao de um novo Grupo (Titulo)\r\n"
              "+  Entrada de Recursos\r\n-  Saida de Recursos");
    EXPECT_TRUE(device().Enviado.isEmpty());
    // With no type given, "+" is used, and the description is sent padded to 15 after "N".
    passo("38N+TROCO         ", ".+0001}");
    ecf->ProgramaComprovanteNaoFiscal(descricao, QString(), QString());
    EXPECT_EQ(lista->Objects(2)->Indice, "13");
}

TEST_F(TabelasQuattroTest, TheTaxpayerIsTheLastEntryBeforeTheHyphens)
{
    ativa();
    const QByteArray hifens22(22, '-');
    const auto entrada = [](const char *cnpj, const char *ie) {
        // An entry is the CNPJ in 22 characters and the registration in 21.
        return QByteArray(cnpj).leftJustified(22, ' ') + QByteArray(ie).leftJustified(21, ' ');
    };
    struct Caso {
        const char *nome;
        std::vector<std::pair<QByteArray, QByteArray>> passos;
        QString cnpj;
    } casos[] = {
        {"one entry then hyphens",
         {{"29A", ".+T000A" + entrada("11222333000144", "ISENTO").leftJustified(53, ' ') + hifens22 + "}"}},
         "11222333000144"},
        {"the first register of another kind",
         {{"29A", ".+C0000}"},
          {"29B", ".+T000B" + entrada("11222333000144", "1").leftJustified(53, ' ') + entrada("55666777000188", "2")
                      + "}"},
          {"29C", ".+T000C" + hifens22 + "}"}},
         "55666777000188"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ativa();
        // A register of another kind is skipped, and the entries read up to the hyphens decide the
        // CNPJ.
        for (const auto &[cmd, resp] : c.passos)
            passo(cmd, resp);
        // The CNPJ of the last entry before the hyphens is the one expected.
        EXPECT_EQ(ecf->CNPJ(), c.cnpj);
        EXPECT_EQ(device().PassosRestantes(), 0);
    }
}

} // namespace
