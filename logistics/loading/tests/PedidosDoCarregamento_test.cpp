// Every route by which a loading takes or lets go of an order (the
// assembly's attach and release, the loading by order, the withdrawal and
// the deletion) against a second workstation that excludes the order,
// invoices it or opens it at the same moment: nothing is revived, taken or
// moved, each refusal says why, and the reservations are what the server
// counts after every case. Then the clerk whose order a loading took.
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/MontagemCarregamento.h"
#include "logistics/loading/PosMontagem.h"
#include "logistics/loading/TServicoCarregamento.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Loading 500 holds order 1 ('MT', 10 boxes of product 1); order 4 (8
// boxes) is approved and free; loading 501 is being assembled. Clara (9)
// is logged in to company 1; the workstation's user is 3.
struct PedidosDoCarregamento : ::testing::Test, kv::test::BancoDeTela {
    PedidosDoCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        kv::test::CriaBaseProdutos(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        tdb.exec("insert into par (parcod, pardes, parfan, parsit) values (9, 'CLARA VENDEDORA', 'CLARA', 'A');"
                 "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (1, 9);"
                 "insert into tme (tmecod, tmedes, tmettme) values (7, 'CARGA CANCELADA', 'C')");
    }
    ~PedidosDoCarregamento() override
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    void prepara() const
    {
        tdb.exec("delete from nf; delete from pvi; delete from pv; delete from car;"
                 "insert into car (carcod, carempparcod, carnum, carsta) values (500, 1, 1, 'MT');"
                 "insert into car (carcod, carempparcod, carsta) values (501, 1, 'MT')");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MT', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 4, 102, 8);
        tdb.exec("select f_tratar_reserva(1)");
    }
    // The order as "status:loading:loading it came from:its invoice's loading".
    QString pedido(int pvcod) const
    {
        return noBanco(QStringLiteral("select pvsta || ':' || coalesce(pvcarcod, 0) || ':' || coalesce(pvcarcodorig, 0) "
                                      "|| ':' || coalesce((select nfcarcod from nf where nfpvcod = pvcod), 0) from pv "
                                      "where pvcod = %1")
                           .arg(pvcod));
    }
    QString reservas() const
    {
        return noBanco("select string_agg(estprocod || '=' || trim_scale(estqtderes), ',' order by estprocod) from est "
                       "where estempparcod = 1");
    }
    QString recontadas() const
    {
        return noBanco("select string_agg(estprocod || '=' || trim_scale(coalesce(q, 0)), ',' order by estprocod) "
                       "from est left join (select procod, sum(qtde) q from f_reserva_linhas(1) group by procod) r "
                       "on r.procod = estprocod where estempparcod = 1");
    }
    // The route's work in a transaction of its own, as its screen runs it.
    static void emTransacao(const std::function<void()> &trabalho)
    {
        static const int dono = 0;
        TControleTransacao::IniciarTransacao(&dono);
        try {
            trabalho();
            TControleTransacao::ConfirmarTransacao(&dono);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(&dono);
            throw;
        }
    }
};

// What the other workstation does to the order, uncommitted while the
// route waits for it: the exclusion and the invoicing move the status and
// the reservation together, the invoice keeps the order's loading.
void outraEstacao(const char *evento, int pvcod)
{
    if (QLatin1String(evento) == QLatin1String("em uso")) {
        ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 9 where pvcod = :0 and pvempparcod = 1"), pvcod);
        return;
    }
    // As that workstation's own routine left it, its products recounted.
    const bool excluido = QLatin1String(evento) == QLatin1String("excluido");
    ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = '%1' where pvcod = %2 and pvempparcod = 1; "
                                              "select f_tratar_reserva(1, array(select distinct pviprocod from pvi "
                                              "where pvipvempparcod = 1 and pvipvcod = %2))")
                   .arg(excluido ? QStringLiteral("EX") : QStringLiteral("FT"))
                   .arg(pvcod));
    if (!excluido)
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfpvcod, nfcarcod) "
                                  "select 900, 77, '1', pvcliparcod, 1, pvcod, pvcarcod from pv where pvcod = :0 and "
                                  "pvempparcod = 1"),
                   pvcod);
}

TEST_F(PedidosDoCarregamento, NoRouteRevivesTakesOrMovesAnOrderExcludedInvoicedOrOpenMeanwhile)
{
    const QString emUso = QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário :CLARA "
                                         "VENDEDORA!");
    const QString indisponivel = kv::MensagemIndisponiveis({QStringLiteral("4")}) + QStringLiteral("\r\nPedido 4: ");
    const std::function<void()> exclui = [] { TServicoCarregamento(500, 1).Excluir(7); };
    const std::function<void()> libera = [] {
        emTransacao([] {
            kv::GravaPedidosCarregamento(500, 1, false, {{1, 1, 500, kv::MarcaDesmarcado}}, QStringLiteral(" "), 0, 0);
        });
    };
    const std::function<void()> retira = [] { kv::RetiraPedidosCarregamento(500, 1, {{1, 1}}); };
    const std::function<void()> monta = [] {
        emTransacao([] {
            kv::GravaPedidosCarregamento(501, 1, true, {{4, 1, 0, kv::MarcaMarcado}}, QStringLiteral(" "), 0, 0);
        });
    };
    const std::function<void()> porPedido = [] {
        emTransacao([] {
            kv::VinculaPedidosLivres(501, 3, QDateTime(QDate(2026, 3, 4), QTime(11, 0)), {{4, 1}});
        });
    };
    const struct {
        const char *rota;
        const std::function<void()> &faz;
        int pvcod;
        const char *evento;
        QString recusa;      // empty: the route went through
        const char *depois;  // the order afterwards (pedido())
        const char *carga;   // loading 500's status afterwards
    } casos[] = {
        // The deletion lets its orders go; an excluded or invoiced one keeps
        // its status and only leaves the loading (and its invoice too).
        {"deletion", exclui, 1, "excluido", "", "EX:0:500:0", "EX"},
        {"deletion", exclui, 1, "faturado", "", "FT:0:500:0", "EX"},
        {"deletion", exclui, 1, "em uso", "Exclusão Cancelada! Pedido 1: " + emUso, "MT:500:0:0", "MT"},
        {"assembly release", libera, 1, "excluido", "", "EX:0:0:0", "MT"},
        {"assembly release", libera, 1, "faturado", "", "FT:0:0:0", "MT"},
        {"assembly release", libera, 1, "em uso", "Pedido 1: " + emUso, "MT:500:0:0", "MT"},
        // The withdrawal leaves an invoiced order on the loading.
        {"withdrawal", retira, 1, "excluido", "", "EX:0:0:0", "EX"},
        {"withdrawal", retira, 1, "faturado", "", "FT:500:0:500", "MT"},
        {"withdrawal", retira, 1, "em uso", "Pedido 1: " + emUso, "MT:500:0:0", "MT"},
        {"assembly attach", monta, 4, "excluido", indisponivel + "situação EX.", "EX:0:0:0", "MT"},
        {"assembly attach", monta, 4, "faturado", indisponivel + "situação FT.", "FT:0:0:0", "MT"},
        {"assembly attach", monta, 4, "em uso", indisponivel + emUso, "AA:0:0:0", "MT"},
        {"loading by order", porPedido, 4, "excluido", indisponivel + "situação EX.", "EX:0:0:0", "MT"},
        {"loading by order", porPedido, 4, "faturado", indisponivel + "situação FT.", "FT:0:0:0", "MT"},
        {"loading by order", porPedido, 4, "em uso", indisponivel + emUso, "AA:0:0:0", "MT"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.rota) + ", " + c.evento);
        prepara();
        QString recusa;
        kv::test::DuasEstacoes(
            tdb, db, [&] { outraEstacao(c.evento, c.pvcod); },
            [&] {
                try {
                    c.faz();
                } catch (const Exception &e) {
                    recusa = e.message();
                }
            });
        EXPECT_EQ(recusa, c.recusa);
        EXPECT_EQ(pedido(c.pvcod), c.depois);
        EXPECT_EQ(noBanco("select carsta from car where carcod = 500"), c.carga);
        EXPECT_EQ(noBanco("select count(*) from pv where pvcarcod = 501"), "0");
        EXPECT_EQ(reservas(), recontadas());
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(PedidosDoCarregamento, TheClerksSaveAfterTheLoadingTookHisOrderIsRefusedAndLeavesBoth)
{
    // The clerk's screen loaded order 4 approved; before he saves, the
    // assembly puts it on loading 501.
    prepara();
    emTransacao([] {
        kv::GravaPedidosCarregamento(501, 1, true, {{4, 1, 0, kv::MarcaMarcado}}, QStringLiteral(" "), 0, 0);
    });
    ASSERT_EQ(pedido(4), "MT:501:0:0");
    const QString carga = noBanco("select concat_ws('|', carsta, carnum) from car where carcod = 501");
    const kv::TotaisCarregamento totais = kv::TotaisCarregamentoBanco(501, 1);
    const QString linhas = noBanco("select string_agg(concat_ws(':', pviprocod, trim_scale(pviqtde), "
                                   "trim_scale(pviqtdeate), trim_scale(pviqtdeatecar)), ' ') from pvi where pvipvcod = 4");

    kv::GravacaoPedido g;
    g.pedido = 4;
    g.empresa = 1;
    g.cliente = 102;
    g.alvo = QStringLiteral("AA");
    g.verificaValorMinimo = false;
    g.atendimento.pedido = 4;
    g.atendimento.empresa = 1;
    g.atendimento.cliente = 102;
    g.atendimento.statusCarregado = QStringLiteral("AA");
    g.atendimento.alvo = g.alvo;
    kv::ItemAtendimento item;
    item.sequencia = 1;
    item.produto = 1;
    item.embalagem = 1;
    item.quantidade = kv::Decimal(12);
    item.valorVenda = kv::Decimal(5);
    g.itens.push_back(item);
    kv::PassosGravacao passos;
    bool aplicou = false;
    passos.aplica = [&](const kv::GravacaoPedido &) { aplicou = true; };
    static const int dono = 0;
    try {
        kv::GravaPedido(g, passos, &dono);
        ADD_FAILURE() << "saved over the loading";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Este pedido não está mais disponível para alteração.\r\nSituação atual: MT.");
    }
    EXPECT_FALSE(aplicou);
    EXPECT_EQ(pedido(4), "MT:501:0:0");
    EXPECT_EQ(noBanco("select concat_ws('|', carsta, carnum) from car where carcod = 501"), carga);
    const kv::TotaisCarregamento depois = kv::TotaisCarregamentoBanco(501, 1);
    EXPECT_EQ(depois.pedidos, totais.pedidos);
    EXPECT_EQ(depois.valor, totais.valor);
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', pviprocod, trim_scale(pviqtde), trim_scale(pviqtdeate), "
                      "trim_scale(pviqtdeatecar)), ' ') from pvi where pvipvcod = 4"),
              linhas);
    EXPECT_EQ(reservas(), recontadas());
    EXPECT_FALSE(db.InTransaction());
}

} // namespace
