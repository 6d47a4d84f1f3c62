/*
 * Checks the name lookups for PayGo Web codes, the list of named information identifiers, and the
 * conversion between a component currency code and an ISO 4217 number. Each table case pairs a
 * lookup result with its expected text. A listed code gives its symbolic name. An unlisted one
 * gives the family prefix and then the decimal number, signed for return codes, as in "PWRET_-1".
 */
#include "counter/tef/RURoTEFPayGoWebComum.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(PayGoWebNomes, ListedCodesGiveTheirNamesAndOthersThePrefixAndNumber)
{
    struct Caso
    {
        QString obtido;
        const char *esperado;
    };
    // Neighbouring return codes -2447 to -2449 are checked together, so one code's name cannot
    // appear under another; -2448 is expected with the PWOFF_ prefix, not PWRET_.
    const Caso casos[] = {
        {PWINFOToString(37), "PWINFO_TOTAMNT"},
        {PWINFOToString(40722), "PWINFO_GRAPHICRCP"},
        {PWINFOToString(65500), "PWINFO_CONFTRANSIDENT"},
        {PWINFOToString(32592), "PWINFO_DSPQRPREF"},
        {PWINFOToString(4), "PWINFO_4"},
        {PWINFOToString(1), "PWINFO_1"},
        // Identifiers are unsigned 16-bit numbers.
        {PWINFOToString(static_cast<uint16_t>(-1)), "PWINFO_65535"},
        {PWOPERToString(33), "PWOPER_SALE"},
        {PWOPERToString(252), "PWOPER_VERSION"},
        {PWOPERToString(3), "PWOPER_3"},
        {PWRETToString(0), "PWRET_OK"},
        {PWRETToString(-2497), "PWRET_MOREDATA"},
        {PWRETToString(-2448), "PWOFF_OFFMAXTABERR"},
        {PWRETToString(-2449), "PWRET_OFFTABLEERR"},
        {PWRETToString(-2447), "PWRET_OFFINTERNAL1"},
        {PWRETToString(-2476), "PWRET_-2476"},
        {PWRETToString(-2599), "PWRET_FROMHOSTPENDTRN"},
        {PWRETToString(-1), "PWRET_-1"},
        {PWCNFToString(602417), "PWCNF_REV_FISC_AUT"},
        {PWCNFToString(1), "PWCNF_1"},
        {PWDATToString(20), "PWDAT_DSPQRCODE"},
        {PWDATToString(4), "PWDAT_4"},
        {PWVALToString(6), "PWVAL_DuplaDigitacao"},
        {PWVALToString(100), "PWVAL_100"},
        {PWTYPToString(7), "PWTYP_AlfaNumEsp"},
        {PWTYPToString(4), "PWTYP_4"},
        {PWDPINToString(14), "PWDPIN_REDIGITE_O_CNPJ"},
        {PWDPINToString(0), "PWDPIN_0"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(c.obtido, QString::fromLatin1(c.esperado));
}

TEST(PayGoWebNomes, EveryNamedIdentifierIsFreeOfItsOwnDigits)
{
    // The collection of a finished transaction's data relies on it.
    const auto &ids = kv::tef::IdentificadoresPayGoWeb();
    // The list size is pinned, so adding or dropping an identifier fails here.
    EXPECT_EQ(ids.size(), 159u);
    for (uint16_t id : ids)
        EXPECT_FALSE(PWINFOToString(id).contains(QString::number(id))) << id;
}

TEST(PayGoWebNomes, CurrenciesConvertBothWays)
{
    const std::pair<uint8_t, uint16_t> pares[] = {{0, 986}, {1, 840}, {2, 978}};
    // Each pair must convert the same way in both directions.
    for (const auto &[moeda, iso] : pares) {
        EXPECT_EQ(MoedaToISO4217(moeda), iso);
        EXPECT_EQ(ISO4217ToMoeda(iso), moeda);
    }
    // An unknown component code passes through unchanged, while an unknown ISO number maps back to
    // component code 0.
    EXPECT_EQ(MoedaToISO4217(3), 3);
    // No component currency for another code: the real.
    EXPECT_EQ(ISO4217ToMoeda(32), 0);
}

} // namespace
