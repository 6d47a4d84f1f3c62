// What the divergence saves write besides their cached rows: the lots
// message, and the touched orders of a loading revalued, those left with
// nothing loaded taken out of it.
#include "logistics/loading/Divergencias.h"

#include "core/TControleTransacao.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/ConfCega.h"
#include "logistics/loading/TelasDivergencia.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include "tests/support/CargaStatusPedido.h"
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace {

using kv::Decimal;

TEST(LotesDivergentes, OneBlockPerMismatchingItem)
{
    EXPECT_EQ(kv::MensagemLotesDivergentes({{QStringLiteral("ARROZ"), Decimal(5), Decimal(5)}}), QString());
    EXPECT_EQ(kv::MensagemLotesDivergentes({{QStringLiteral("ARROZ"), Decimal(1234), Decimal::fromString(u"1233.5")},
                                            {QStringLiteral("FEIJAO"), Decimal(2), Decimal(2)},
                                            {QStringLiteral("OLEO"), Decimal(3), Decimal(0)}}),
              QStringLiteral("\r\nProduto :ARROZ\r\nQtde    :1.234,00\r\nLotes   :1.233,50"
                             "\r\nProduto :OLEO\r\nQtde    :3,00\r\nLotes   :0,00"));
}

struct DivergenciaCarregamento : ::testing::Test, kv::test::BancoDeTela {
    DivergenciaCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        tdb.exec("insert into car (carcod, carempparcod, carsta) values (500, 1, 'MP')");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        kv::test::CriaPedido(tdb, 2, 101, 4, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500, pvobsmapa = 'URGENTE '"));
        kv::test::CriaPedido(tdb, 3, 102, 1, 5, 1, QStringLiteral("pvsta = 'FT', pvcarcod = 500"));
        tdb.exec("update pv set pvvltotalatecar = 1");
    }
    ~DivergenciaCarregamento() override
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Runs the work as another workstation inside its open transaction,
    // which commits once this workstation waits for its lock.
    template <class F>
    std::thread outraEstacao(TDatabase &outra, F trabalho)
    {
        return kv::test::OutraEstacao(tdb, db, outra, trabalho);
    }
};

TEST_F(DivergenciaCarregamento, OrdersAtZeroLeaveTheLoadingAsPending)
{
    tdb.exec("update pvi set pviqtdeatecar = 7 where pvipvcod = 1; update pvi set pviqtdeatecar = 0 where pvipvcod in (2, 3)");
    db.StartTransaction();
    EXPECT_EQ(kv::ConcluiDivergenciaCarregamento(500, 1, {1}), (QList<int>{2}));
    db.Commit();
    EXPECT_EQ(noBanco("select string_agg(pvcod || ':' || pvsta || ':' || pvcarcod || ':' || coalesce(pvcarcodorig, -1) || "
                      "':' || pvvltotalatecar, ',' order by pvcod) from pv"),
              "1:MP:500:-1:35.00,2:AP:0:500:0.00,3:FT:500:-1:0.00")
        << "an invoiced order stays on the loading";
    EXPECT_EQ(noBanco("select pvobsmapa from pv where pvcod = 2"),
              "URGENTE - Pedido removido automaticamente do carregamento pela rotina de lançamento de divergência.");
}

TEST_F(DivergenciaCarregamento, TwoWorkstationsSavingOneLoadingTakeAnOrderOutOnce)
{
    tdb.exec("update pvi set pviqtdeatecar = 0 where pvipvcod = 2");
    static const char dono = 0;
    TDatabase outra;
    QList<int> primeira;
    std::thread termina =
        outraEstacao(outra, [&] { primeira = kv::GravaDivergenciaCarregamento(500, 1, {1}, {}, &dono); });
    // This one waits for the other's save and then finds the order gone.
    const QList<int> segunda = kv::GravaDivergenciaCarregamento(500, 1, {1}, {}, &dono);
    termina.join();
    EXPECT_EQ(primeira, QList<int>{2});
    EXPECT_EQ(segunda, QList<int>{});
    EXPECT_EQ(noBanco("select pvsta || ':' || pvcarcod || ':' || pvcarcodorig || ':' || pvobsmapa from pv where pvcod = 2"),
              "AP:0:500:URGENTE - Pedido removido automaticamente do carregamento pela rotina de lançamento de "
              "divergência.");
}

TEST_F(DivergenciaCarregamento, AnOrderHandedToTheStationOrOpenAtAClerksScreenIsNotTakenOut)
{
    // Order 2 loads nothing. Handed to the station it stays where it is; a
    // clerk (logged in) who has it open refuses the whole save, naming him.
    tdb.exec("insert into par (parcod, pardes, parfan, parsit) values (9, 'CLARA VENDEDORA', 'CLARA', 'A');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (1, 9);"
             "update pvi set pviqtdeatecar = 0 where pvipvcod = 2");
    const struct {
        const char *caso, *antes;
        QString recusa;
        QList<int> retirados;
        const char *depois;  // order 2: status, loading, loaded value
    } casos[] = {
        {"handed to the station", "pvsta = 'EP'", "", {}, "EP:500:0.00"},
        {"at the cash desk", "pvsta = 'CX'", "", {}, "CX:500:0.00"},
        {"open at a clerk's screen", "pvusuparcodalterando = 9",
         "Pedido 2: Este pedido não pode ser alterado pois já está sendo pelo usuário :CLARA VENDEDORA!", {},
         "MP:500:1"},
        {"held by the user himself", "pvusuparcodalterando = 3", "", {2}, "AP:0:0.00"},
    };
    static const char dono = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'MP', pvcarcod = 500, pvcarcodorig = null, "
                                "pvusuparcodalterando = 0, pvvltotalatecar = 1 where pvcod = 2;"
                                "update pv set %1 where pvcod = 2")
                     .arg(QLatin1String(c.antes)));
        QString recusa;
        QList<int> retirados;
        try {
            retirados = kv::GravaDivergenciaCarregamento(500, 1, {1}, {}, &dono);
        } catch (const Exception &e) {
            recusa = e.message();
        }
        EXPECT_EQ(recusa, c.recusa);
        EXPECT_EQ(retirados, c.retirados);
        EXPECT_EQ(noBanco("select pvsta || ':' || pvcarcod || ':' || pvvltotalatecar from pv where pvcod = 2"), c.depois);
        EXPECT_FALSE(db.InTransaction());
    }
}

// The saves without their screens, given what a screen would leave pending:
// order 1's line (attending 10) or one of its lots ("L-A" of 4 of product
// 2) at a loaded quantity, through the order save and the loading save.
// Each is refused with nothing written, or stored exactly.
TEST_F(DivergenciaCarregamento, TheSavesRefuseImpossibleLoadedQuantities)
{
    kv::test::CriaItemComLotes(tdb);
    const QString negativa = QStringLiteral("A quantidade não pode ser negativa.");
    const struct {
        const char *caso;
        bool lote;
        const char *qtde;
        bool recusada;
        const char *acimaPedido; // the upper-bound refusal, by save
    } casos[] = {
        {"negative", false, "-1", true, nullptr},
        {"a fraction below zero", false, "-0.5", true, nullptr},
        {"above what the line attends", false, "11", true, "above"},
        {"zero", false, "0", false, nullptr},
        {"exactly what it attends", false, "10", false, nullptr},
        {"a fraction", false, "9.5", false, nullptr},
        {"a negative lot", true, "-1", true, nullptr},
        {"a lot at zero", true, "0", false, nullptr},
    };
    const struct {
        const char *nome;
        const char *acima;
        std::function<void(std::initializer_list<TDataSet *>)> grava;
    } saves[] = {
        {"order", "A quantidade atendida no carregamento não pode ser maior que a qtde. atendida no pedido.",
         [](std::initializer_list<TDataSet *> d) {
             static const char dono = 0;
             kv::GravaDivergenciaPedido(1, 1, d, &dono);
         }},
        {"loading", "A qtde. atendida no carregamento não pode ser maior que a qtde. atendida no pedido.",
         [](std::initializer_list<TDataSet *> d) {
             static const char dono = 0;
             kv::GravaDivergenciaCarregamento(500, 1, {1, 2}, d, &dono);
         }},
    };
    for (const auto &g : saves)
        for (const auto &c : casos) {
            SCOPED_TRACE(std::string(g.nome) + ": " + c.caso);
            tdb.exec("update pvi set pviqtdeatecar = pviqtdeate; update pvilote set pviloteqtdeatecar = pviloteqtde;"
                     KV_CARGA_STATUS "update pv set pvsta = 'MP', pvcarcod = 500 where pvcod = 1");
            TUpdateSQL atualizaItens, atualizaLotes;
            TDataSource fonte;
            TQuery itens, lotes;
            itens.SetDatabase(vuzov);
            itens.SQL.SetText(QStringLiteral("select pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtdeate, "
                                             "pviqtdeatecar from pvi where pvipvcod = 1 and pvipvempparcod = 1 order by "
                                             "pviseq"));
            itens.SetCachedUpdates(true);
            itens.SetUpdateObject(&atualizaItens);
            atualizaItens.ModifySQL.SetText(QStringLiteral(
                "update pvi set pviqtdeatecar = :pviqtdeatecar where pvipvempparcod = :OLD_pvipvempparcod and "
                "pvipvcod = :OLD_pvipvcod and pviseq = :OLD_pviseq"));
            lotes.SetDatabase(vuzov);
            kv::PreparaLotesDivergencia(lotes, fonte, atualizaLotes,
                                        QStringLiteral("join lote on lotecod = pvilotelotecod where pvilotepvipvcod = "
                                                       ":0 and pvilotepvempparcod = :1 order by pvilotelotecod"));
            // The screen's own refusal is not what is tested here.
            lotes.BeforePost = nullptr;
            lotes.Params[0].SetAsInteger(1);
            lotes.Params[1].SetAsInteger(1);
            itens.Open();
            lotes.Open();
            TQuery &alvo = c.lote ? lotes : itens;
            alvo.First();
            alvo.Edit();
            alvo.FieldByName(c.lote ? QStringLiteral("pviloteqtdeatecar") : QStringLiteral("pviqtdeatecar"))
                ->SetAsDecimal(Decimal::fromString(QString::fromLatin1(c.qtde)));
            alvo.Post();
            const QString antes = noBanco("select string_agg(pviseq || ':' || pviqtdeatecar, ',' order by pviseq) "
                                          "from pvi where pvipvcod = 1")
                                  + noBanco("select string_agg(pviloteqtdeatecar::text, ',' order by pvilotelotecod) "
                                            "from pvilote");
            QString mensagem;
            try {
                g.grava({&itens, &lotes});
            } catch (const kv::ERecusaQuantidade &e) {
                mensagem = e.Message();
            }
            EXPECT_FALSE(db.InTransaction());
            if (c.recusada) {
                EXPECT_EQ(mensagem, c.acimaPedido ? QString::fromUtf8(g.acima) : negativa);
                EXPECT_EQ(noBanco("select string_agg(pviseq || ':' || pviqtdeatecar, ',' order by pviseq) from pvi "
                                  "where pvipvcod = 1")
                              + noBanco("select string_agg(pviloteqtdeatecar::text, ',' order by pvilotelotecod) "
                                        "from pvilote"),
                          antes)
                    << "nothing written";
                EXPECT_TRUE(alvo.UpdatesPending()) << "kept for a correction";
                continue;
            }
            EXPECT_EQ(mensagem, QString());
            EXPECT_EQ(noBanco(c.lote ? "select trim_scale(pviloteqtdeatecar) from pvilote where pvilotelotecod = 7001"
                                     : "select trim_scale(pviqtdeatecar) from pvi where pvipvcod = 1 and pviseq = 1"),
                      QString::fromLatin1(c.qtde));
        }
}

} // namespace
