// DataRegis tables: tax rates with the F, I and N totalisers, payment
// forms, non-fiscal receipt kinds and units of measure by family.
#include "ecf/dataregis/tests/ApoioDataRegisTeste.h"

#include "ecf/base/ExcecoesECF.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

class TabelasDataRegisTest : public kv::test::DataRegisFixture
{
};

TEST_F(TabelasDataRegisTest, RatesOfFamily03AndTheirResolution)
{
    ativa();
    // With no version given, the "Q" answer is the rate table: a two-digit count, then that many
    // five-character records. Each record is a letter and the rate in hundredths, so "T1800" is
    // 18.00 and "F0000" is 0. Indices follow position from "00".
    sim->Dados["Q"] = {"03T1800T1200F0000"};
    TRURoECFAliquotas *lista = ecf->GetAliquotas();
    ASSERT_EQ(lista->Count(), 3);
    const struct {
        const char *indice;
        Decimal aliquota;
    } esperado[] = {{"00", Decimal(18)}, {"01", Decimal(12)}, {"02", Decimal()}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lista->Objects(i)->Indice, QString::fromLatin1(esperado[i].indice));
        EXPECT_EQ(lista->Objects(i)->Aliquota, esperado[i].aliquota);
        EXPECT_EQ(lista->Objects(i)->Tipo(), u'T');
    }
    // The position of the F record, "02", is kept as IndiceF, although every entry reads back with
    // type T.
    EXPECT_EQ(ecf->IndiceF, QStringLiteral("02"));
    // AchaICMSAliquota rewrites its argument to the index it found: "F" goes to the F position,
    // and "T1", "T01" and "S01" all land on "01".
    const std::pair<const char *, const char *> casos[] = {{"F", "02"}, {"T1", "01"}, {"T01", "01"}, {"S01", "01"}};
    for (const auto &[texto, indice] : casos) {
        QString t = QString::fromLatin1(texto);
        ASSERT_NE(ecf->AchaICMSAliquota(t), nullptr) << texto;
        EXPECT_EQ(t, QString::fromLatin1(indice)) << texto;
    }
    // The "GSN" answer skips 229 blanks and then holds, for each rate, its five-character code, a
    // 14-digit total in cents and 14 more digits. The F rate's "00000000000700" gives the 7.00
    // checked next.
    sim->Dados["GSN"] = {QByteArray(229, ' ') + "T1800" + "00000000012345" + QByteArray(14, '0')
                         + "T1200" + QByteArray(28, '0') + "F0000" + "00000000000700" + QByteArray(14, '0')};
    EXPECT_EQ(ecf->TotalSubstituicaoTributaria(), Decimal(7));
    EXPECT_EQ(ecf->TotalIsencao(), Decimal());
}

TEST_F(TabelasDataRegisTest, RatesOfTheOtherFamiliesCarryTheirTotals)
{
    // On "01.05" the "p" answer pairs each five-character rate code with a 14-digit total in
    // cents, and a field of fourteen Zs closes it. "00000000012345" becomes 123.45.
    ativa("01.05");
    sim->Dados["p"] = {"T1800" "00000000012345" "S0500" "00000000000100" "ZZZZZZZZZZZZZZ"};
    TRURoECFAliquotas *lista = ecf->GetAliquotas();
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->Objects(0)->Total, Decimal::fromString(u"123.45"));
    EXPECT_EQ(lista->Objects(0)->Aliquota, Decimal(18));
    EXPECT_EQ(lista->Objects(1)->Tipo(), u'S');
    EXPECT_EQ(lista->Objects(1)->Indice, QStringLiteral("01"));

    // A type letter the rate record refuses frees the list.
    sim->Dados["p"] = {"X1800" "00000000012345" "ZZZZZZZZZZZZZZ"};
    EXPECT_THROW(ecf->CarregaAliquotas(), ERURoECFErro);
    sim->Dados["p"] = {"I0000" "00000000000000" "ZZZZZZZZZZZZZZ"};
    EXPECT_EQ(ecf->GetAliquotas()->Count(), 1);
    EXPECT_EQ(ecf->IndiceI, QStringLiteral("00"));
}

TEST_F(TabelasDataRegisTest, PaymentFormsByFamily)
{
    ativa("01.04");
    sim->Dados["PA"] = {kv::test::identidade04()};
    QByteArray f;
    // Fields of 30 characters: index, description (14), a blank, the total.
    f += "00" + QByteArray("DINHEIRO").leftJustified(14, ' ') + " 0000000010000";
    // The all-blank field and the line break between records are skipped, so only two forms load.
    f += QByteArray(30, ' ');
    f += "\n";
    f += "02" + QByteArray("CARTAO").leftJustified(14, ' ') + " 0000000000500";
    sim->Dados["f"] = {f};
    ecf->CacheVersao = QStringLiteral("01.04");
    TRURoECFFormasPagamento *formas = ecf->GetFormasPagamento();
    ASSERT_EQ(formas->Count(), 2);
    EXPECT_EQ(formas->Objects(1)->Indice, QStringLiteral("02"));
    EXPECT_EQ(formas->Objects(1)->Descricao.trimmed(), QStringLiteral("CARTAO"));
    // "0000000010000" is read in cents, which is 100.00.
    EXPECT_EQ(formas->Objects(0)->Total, Decimal(100));

    sim->Comandos.clear();
    QString repetida = formas->Objects(0)->Descricao;
    // A description already in the list is refused before any command reaches the printer.
    EXPECT_THROW(ecf->ProgramaFormaPagamento(repetida, true, QString()), ERURoECFErro);
    EXPECT_TRUE(sim->Comandos.isEmpty());
    QString nova = QStringLiteral("CHEQUE");
    ecf->ProgramaFormaPagamento(nova, false, QString());
    // The new form takes index 01, which neither loaded form holds. Its description is padded to
    // 14 characters before the closing "/".
    EXPECT_EQ(sim->Comandos, QStringList{QStringLiteral("t01CHEQUE        /")});
    EXPECT_EQ(formas->Objects(2)->Indice, QStringLiteral("02"));
}

TEST_F(TabelasDataRegisTest, ReceiptKindsAndUnitsOnlyWhereTheFamilyHasThem)
{
    // On the default version there are no receipt kinds, and programming a unit sends nothing at
    // all.
    ativa();
    EXPECT_EQ(ecf->GetComprovantesNaoFiscais()->Count(), 0);
    QString kg = QStringLiteral("KG");
    ecf->ProgramaUnidadeMedida(kg);
    EXPECT_TRUE(sim->Comandos.isEmpty());

    novoDriver();
    ativa("01.06");
    // On "01.06" receipt kinds come from two answers. "q" gives 24-character descriptions numbered
    // from "01". "W" gives 30-character fields of description and total in cents, numbered from
    // "90", so "00000000000050" is 0.50.
    sim->Dados["q"] = {QByteArray("SANGRIA").leftJustified(24, ' ') + QByteArray("SUPRIMENTO").leftJustified(24, ' ')};
    sim->Dados["W"] = {QByteArray("RECEBIMENTO 00000000001000").leftJustified(30, ' ')
                       + QByteArray("TAXA        00000000000050").leftJustified(30, ' ')};
    TRURoECFComprovantesNaoFiscais *cnf = ecf->GetComprovantesNaoFiscais();
    ASSERT_EQ(cnf->Count(), 4);
    EXPECT_EQ(cnf->Objects(1)->Indice, QStringLiteral("02"));
    EXPECT_EQ(cnf->Objects(2)->Indice, QStringLiteral("90"));
    EXPECT_EQ(cnf->Objects(3)->Indice, QStringLiteral("91"));
    EXPECT_EQ(cnf->Objects(3)->Total, Decimal::fromString(u"0.50"));

    // The "m" answer lists units as index then code, "01UN" and "02KG".
    sim->Dados["m"] = {"01UN02KG"};
    sim->Comandos.clear();
    // KG is already listed, so the only command sent is the reread of the list.
    ecf->ProgramaUnidadeMedida(kg);
    EXPECT_EQ(sim->Comandos, QStringList{QStringLiteral("m")});
    QString lt = QStringLiteral("LT");
    // LT is new, so it is programmed as "s01LT" and the list is read again.
    ecf->ProgramaUnidadeMedida(lt);
    EXPECT_EQ(sim->Comandos.mid(1), (QStringList{QStringLiteral("s01LT"), QStringLiteral("m")}));
    // The item carries the unit's index on this family.
    ecf->VendeItem(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("01"), Decimal(1), Decimal(1), Decimal(),
                   QStringLiteral("KG"), QStringLiteral("%"), QStringLiteral("D"), 0);
    // The sold item's record ends with "02", the index listed for KG.
    EXPECT_TRUE(ecf->Itens.constFirst().endsWith(QStringLiteral("02")));
}

} // namespace
