// An order copied into a new one by the server ("Salvar Como"): the answers
// for a missing order, a copy and an order that is itself a copy, and which
// orders may be copied at all.

#include "core/tests/ApoioSessao.h"
#include "sales/orders/TPedido.h"

#include <gtest/gtest.h>

namespace {

class PedidoCopia : public kv::test::SessaoTest
{
protected:
    PedidoCopia()
    {
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnf_conta_id, opnfsta) values "
                 "(1, 'VENDA', 'NF', 'S', 'VE', 1, 'C'), (2, 'VENDA G', 'NF', 'S', 'VE', 1, 'G'), "
                 "(3, 'BONIFICACAO', 'NF', 'S', 'BO', 1, 'C'), (4, 'REMESSA', 'NF', 'S', 'RM', 1, 'C')");
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvcliparcod, pvrcaparcod, pvvltotal, pvcarcod, "
                 "pvtmecod, pvcadhorario, pvcadusuparcod, pvusuparcodalterando, pvrefpvcod) values "
                 "(10, 800, 'FT', 1, 50, 7, 130, 44, null, '2026-01-05 09:00', 3, 5, 0), "
                 "(10, 801, 'AA', 1, 50, 7, 10, null, null, '2026-01-05 09:00', 3, 0, 800)");
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pvivlven, "
                 "pvivltotal) values (10, 800, 1, 1, 11, 10, 10, 100), (10, 800, 2, 2, 21, 3, 10, 30)");
        tdb.exec("select setval('pv_pvcod_seq', 100000050)");
    }
    QString itens(int pedido) const
    {
        return tdb.scalar(QStringLiteral("select string_agg(concat_ws('|', pvipvempparcod, pviseq, pviprocod, pviuvecod, "
                                         "pviqtde, pvivlven, pvivltotal), ';' order by pviseq) from pvi where "
                                         "pvipvcod = %1")
                              .arg(pedido));
    }
};

TEST_F(PedidoCopia, AnswersForAMissingOrderACopyAndAnOrderThatIsACopy)
{
    EXPECT_EQ(TPedido(999, 10).SalvarComo(), QStringLiteral("Pedido 999 não encontrado "));
    EXPECT_EQ(TPedido(801, 10).SalvarComo(), "");
    EXPECT_EQ(tdb.scalar("select count(*) from pv"), "2");

    EXPECT_EQ(TPedido(800, 10).SalvarComo(), "Pedido 800 copiado - Novo pedido: 100000051");
    EXPECT_EQ(itens(100000051), itens(800));
    // The copy starts over: pending, by this user, outside the loading,
    // free, referring to its source.
    EXPECT_EQ(tdb.scalar("select concat_ws('|', pvempparcod, pvsta, pvopnfcod, pvcliparcod, pvrcaparcod, pvvltotal, "
                         "coalesce(pvcarcod,0), pvcadusuparcod, pvusuparcodalterando, pvrefpvcod, "
                         "pvcadhorario > '2026-01-05', pvdlanc = pvcadhorario) from pv where pvcod = 100000051"),
              "10|AP|1|50|7|130|0|101|0|800|t|t");
    // The source is untouched.
    EXPECT_EQ(tdb.scalar("select concat_ws('|', pvsta, pvcarcod, pvusuparcodalterando) from pv where pvcod = 800"),
              "FT|44|5");
}

TEST_F(PedidoCopia, OnlyAnOrderThatIsNotACopyOfAnAccountingSaleMayBeCopied)
{
    const struct {
        int operacao, referencia;
        bool pode;
    } casos[] = {
        {1, 800, false}, // sale of kind C, itself a copy
        {1, 0, true},
        {3, 800, false}, // bonus of kind C
        {2, 800, true},  // the same sale under kind G
        {4, 800, true},  // another operation type
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        tdb.exec(QStringLiteral("update pv set pvopnfcod = %1, pvrefpvcod = %2 where pvcod = 801")
                     .arg(c.operacao)
                     .arg(c.referencia));
        const TPedido p(801, 10);
        EXPECT_EQ(p.PodeSalvarComo(), c.pode);
        EXPECT_EQ(p.PossuiReferencia(), c.referencia > 0);
    }
    EXPECT_FALSE(TPedido(0, 10).PodeSalvarComo());
}

TEST_F(PedidoCopia, TheServerDoesNotGuessBetweenCompaniesSharingACode)
{
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta) values (20, 800, 'AA')");
    EXPECT_EQ(tdb.scalar("select fpscpvcod || '|' || fpscmens from f_pedido_salvar_como(800, 101)"),
              QStringLiteral("0|Pedido 800 existe em mais de uma empresa"));
    EXPECT_EQ(TPedido(800, 10).SalvarComo(), "");
    EXPECT_EQ(tdb.scalar("select count(*) from pv"), "3");
}

} // namespace
