/*
 * Tests the NF-e routines: access-key validation against a check digit computed here, removal of
 * the id prefixes from a key, and storage of an authorisation protocol in a note's nfe row,
 * checked on the session's test database.
 */
#include "dfe/nfe/issuing/RotinasNFe.h"

#include "core/tests/ApoioSessao.h"

namespace {

// A key of 43 digits with its modulus-11 check digit (weights 2 to 9 from
// the right; remainders 0 and 1 give 0).
const QString kChave43 = QStringLiteral("3526031122233300018155001000000123112345678");

// Computes the modulus-11 digit that key validation expects. For "12" it sums 2·2 + 1·3 = 7, the
// remainder is 7 and the digit is 11 − 7 = 4.
QString digito(const QString &chave43)
{
    int soma = 0, peso = 2;
    for (qsizetype i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return QString::number(resto < 2 ? 0 : 11 - resto);
}

TEST(RotinasNFe, AccessKeyIsValidOnlyWithFortyFourCharactersAndItsDigit)
{
    const QString chave = kChave43 + digito(kChave43);
    // Adding 1 modulo 10 always gives a digit other than the right one, so this key differs from
    // the valid one only in its check digit.
    const QString errado = kChave43 + QString::number((digito(kChave43).toInt() + 1) % 10);
    struct Caso {
        QString chave;
        bool valida;
    };
    const Caso casos[] = {
        {chave, true},
        {errado, false},
        {QStringLiteral("NFe") + chave, false},
        {chave.left(43), false},
        {chave + QStringLiteral("0"), false},
        {QString(), false},
        {QString(44, u'x'), false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ValidaChaveNFe(c.chave), c.valida) << c.chave.toStdString();
}

TEST(RotinasNFe, PrefixOfTheIdIsRemoved)
{
    const QString chave = kChave43 + digito(kChave43);
    // A text no longer than its prefix gives an empty result. With "ID1", exactly those three
    // characters go, so "ID110111" keeps "10111" ahead of the key.
    const std::pair<QString, QString> casos[] = {
        {QString(), QString()},
        {QStringLiteral("NF"), QString()},
        {QStringLiteral("NFe"), QString()},
        {QStringLiteral("NFe") + chave, chave},
        {QStringLiteral("ID1"), QString()},
        {QStringLiteral("ID110111") + chave, QStringLiteral("10111") + chave},
    };
    for (const auto &[texto, esperado] : casos)
        EXPECT_EQ(RetiraPrefixoChave(texto), esperado) << texto.toStdString();
}

class RotinasNFeProtocolo : public kv::test::SessaoTest
{
};

TEST_F(RotinasNFeProtocolo, ProtocolIsStoredWithTheReceiptTimeInIsoForm)
{
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie) values (40, 10, 7, 500, '1'), "
             "(41, 10, 7, 501, '1')");
    // Note 41 already holds a protocol number, so the last check proves that only the note passed
    // in is written.
    tdb.exec("insert into nfe (nfenfcod, nfe_infprot_nprot) values (40, null), (41, 'outro')");

    // As the receipt screen shows it.
    const QDateTime recebimento =
        QDateTime::fromString(QStringLiteral("05/03/2026 14:07:09"), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The arguments land in the columns as the query below reads them: 1352600 goes to the id
    // column, the long number to the protocol number, "100" to the status, and the text before the
    // time to the digest value.
    GravaProtocoloNFe(40, QStringLiteral("2"), QStringLiteral("SP_NFE_PL009_V4"), 1352600,
                      QStringLiteral("Autorizado o uso da NF-e"), QStringLiteral("135260000012345"),
                      QStringLiteral("100"), QStringLiteral("abcDEF123+/="), recebimento);
    EXPECT_EQ(tdb.scalar("select concat_ws('|', nfe_infprot_dhrecbto, nfe_infprot_nprot, nfe_infprot_msg, "
                         "nfe_infprot_id, nfe_infprot_tpamb, nfe_infprot_veraplic, nfe_infprot_digval, "
                         "nfe_infprot_cstat) from nfe where nfenfcod = 40"),
              "2026-03-05 14:07:09|135260000012345|Autorizado o uso da NF-e|1352600|2|SP_NFE_PL009_V4|"
              "abcDEF123+/=|100");
    EXPECT_EQ(tdb.scalar("select nfe_infprot_nprot from nfe where nfenfcod = 41"), "outro");
}

} // namespace
