/*
 * Checks the in-memory model of an invoice. A fresh TNFe must start with empty lists and its
 * constructors' defaults, new items and payments must come with their nested groups already built,
 * and the shared collection type must append in order, delete by index and throw EListError for
 * indexes outside its range. Each test builds its own TNFe, so no state passes between tests.
 */
#include "dfe/nfe/TNFe.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(TNFe, ANewDocumentHasEmptyListsAndTheDefaultsOfItsConstructors)
{
    TNFe n;
    EXPECT_EQ(n.infNFe.versao, 0.0);
    // All thirteen counts must be zero. The loop reports only the value, so a failure shows a
    // count but not which list it came from.
    for (int tamanho : {n.det.Count(), n.pag.Count(), n.autXML.Count(), n.ide.NFref.Count(), n.transp.vol.Count(),
                        n.transp.reboque.Count(), n.cobr.dup.Count(), n.infAdic.obsCont.Count(),
                        n.infAdic.obsFisco.Count(), n.infAdic.procRef.Count(), n.cana.forDia.Count(),
                        n.cana.deduc.Count(), n.agropecuario.defensivo.Count()})
        EXPECT_EQ(tamanho, 0);
    // Issuer and recipient addresses start with country code 1058 and name BRASIL, unlike the
    // pick-up and delivery places checked below.
    EXPECT_EQ(n.emit_.enderEmit.cPais, 1058);
    EXPECT_EQ(n.emit_.enderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(n.dest.enderDest.cPais, 1058);
    EXPECT_EQ(n.dest.enderDest.xPais, QStringLiteral("BRASIL"));
    // Pick-up and delivery places have no country until one is given.
    EXPECT_EQ(n.retirada.cPais, 0);
    EXPECT_EQ(n.entrega.xPais, QString());
    // The tax regime is compared through its text conversion, so the test holds for whichever enum
    // value converts to "3".
    EXPECT_EQ(CRTToStr(n.emit_.CRT), QStringLiteral("3"));
    EXPECT_TRUE(n.pag.vTroco.ehZero());
    // An empty conversion marks a not-informed starting value rather than a real guide type.
    EXPECT_EQ(tpGuiaToStr(n.agropecuario.guiaTransito.tpGuia), QString());
}

TEST(TNFe, NewItemsComeWithTheirOwnGroupsListsAndNotInformedCodes)
{
    TNFe n;
    TDetCollectionItem *item = n.det.New();
    EXPECT_EQ(IndEscalaToStr(item->prod.indEscala), QString());
    EXPECT_EQ(IndicadorExToStr(item->imposto.ICMS.indDeduzDeson), QString());
    // Nested lists are ready at once, down to the additions of an import.
    TDICollectionItem *di = item->prod.DI.New();
    di->adi.New()->nAdicao = 1;
    item->prod.comb.origComb.New();
    // This nested field is written with no New call, so the IBS/CBS groups are plain members that
    // exist from construction.
    item->imposto.IBSCBS.gIBSCBS.gCBS.gDif.pDif = 1.5;
    // Reading back through GetItem(0) at each level shows that New appended into the item's own
    // lists.
    EXPECT_EQ(n.det.GetItem(0)->prod.DI.GetItem(0)->adi.GetItem(0)->nAdicao, 1);

    // A payment created without indicator or card brand writes neither.
    TpagCollectionItem *pagamento = n.pag.New();
    EXPECT_EQ(IndPagToStr(pagamento->indPag), QString());
    EXPECT_EQ(BandeiraCartaoToStr(pagamento->tBand), QString());
}

TEST(TNFe, ListsKeepTheOrderOfAppendingAndRefuseIndexesOutsideThem)
{
    TNFe n;
    // Add and New are mixed to show that both append at the end, keeping the order 001, 002, 003.
    n.cobr.dup.Add()->nDup = QStringLiteral("001");
    n.cobr.dup.New()->nDup = QStringLiteral("002");
    n.cobr.dup.Add()->nDup = QStringLiteral("003");
    ASSERT_EQ(n.cobr.dup.Count(), 3);
    QStringList ordem;
    for (const TDupCollectionItem &dup : n.cobr.dup)
        ordem << dup.nDup;
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")}));

    // Deleting index 0 shifts the rest down: "002" becomes index 0 and two items remain.
    n.cobr.dup.Delete(0);
    EXPECT_EQ(n.cobr.dup.GetItem(0)->nDup, QStringLiteral("002"));
    // With two items left, both -1 and 2 fall outside the list, and the message carries the
    // rejected index, e.g. "(2)".
    for (int indice : {-1, 2}) {
        try {
            n.cobr.dup.GetItem(indice);
            ADD_FAILURE() << "índice " << indice << " aceito";
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(indice));
        }
    }
    n.cobr.dup.Clear();
    EXPECT_EQ(n.cobr.dup.Count(), 0);
}

} // namespace
