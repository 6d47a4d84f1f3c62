/*
 * The constructor deletes every nfisugpr row of the invoice it is given.
 */
#include "purchasing/entry/TServicoLancarSugestaoPreco.h"

#include "core/SqlHelpers.h"

TServicoLancarSugestaoPreco::TServicoLancarSugestaoPreco(int nfcod) : nfcod(nfcod)
{
    ExecutaSQL(QStringLiteral("delete from nfisugpr where nfisugprnfcod =:0"), nfcod);
}
