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
    // A single item whose quantity equals its lots' total gives an empty message, not even the
    // leading line break.
    EXPECT_EQ(kv::MensagemLotesDivergentes({{QStringLiteral("ARROZ"), Decimal(5), Decimal(5)}}), QString());
    // Only ARROZ (1234 against 1233.5) and OLEO (3 against 0) differ, so FEIJAO is skipped and the
    // two blocks keep input order. Each block starts with CRLF and writes quantities with a dot
    // for thousands and a comma before two decimals: 1234 becomes 1.234,00 and 1233.5 becomes
    // 1.233,50.
    EXPECT_EQ(kv::MensagemLotesDivergentes({{QStringLiteral("ARROZ"), Decimal(1234), Decimal::fromString(u"1233.5")},
                                            {QStringLiteral("FEIJAO"), Decimal(2), Decimal(2)},
                                            {QStringLiteral("OLEO"), Decimal(3), Decimal(0)}}),
              QStringLiteral("\r\nProduto :ARROZ\r\nQtde    :1.234,00\r\nLotes   :1.233,50"
                             "\r\nProduto :OLEO\r\nQtde    :3,00\r\nLotes   :0,00"));
}

// Loading 500 of company 1, in status MP, holds three orders: 1 and 2 at MP and 3 at FT. The cases
// below tell them apart by status, loaded quantity and pvvltotalatecar.
struct DivergenciaCarregamento : ::testing::Test, kv::test::BancoDeTela {
    DivergenciaCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        // Company 1 and user 3 are process-wide; the destructor puts them back to 0 so later tests
        // do not inherit them. User 3 is the one a case below treats as holding the order himself.
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        tdb.exec("insert into car (carcod, carempparcod, carsta) values (500, 1, 'MP')");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500"));
        // The trailing space in 'URGENTE ' is what joins the removal note as "URGENTE - ..." in
        // the checks below.
        kv::test::CriaPedido(tdb, 2, 101, 4, 5, 1, QStringLiteral("pvsta = 'MP', pvcarcod = 500, pvobsmapa = 'URGENTE '"));
        kv::test::CriaPedido(tdb, 3, 102, 1, 5, 1, QStringLiteral("pvsta = 'FT', pvcarcod = 500"));
        // Every order starts with a loaded value of 1, so a revalue to 0.00 or 35.00 shows clearly
        // against a row left untouched.
        tdb.exec("update pv set pvvltotalatecar = 1");
    }
    // Restores the globals set in the constructor.
    ~DivergenciaCarregamento() override
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // The rows a screen holds of order `pedido`: its lines (with the status
    // listed) and its lots, cached and written back by their keys.
    struct Linhas {
        // atualizaItens writes the edited lines back; atualizaLotes and fonte are handed to
        // PreparaLotesDivergencia, which sets up the lots query around them.
        TUpdateSQL atualizaItens, atualizaLotes;
        TDataSource fonte;
        TQuery itens, lotes;
    };
    // Opens order pedido of company 1 as a screen would, with cached updates. Edits stay in memory
    // until a save flushes them, so a refused save can leave them pending.
    void abre(Linhas &l, int pedido)
    {
        l.itens.SetDatabase(vuzov);
        l.itens.SQL.SetText(QStringLiteral("select pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtdeate, "
                                           "pviqtdeatecar, pvsta from pvi join pv on pvcod = pvipvcod and "
                                           "pvempparcod = pvipvempparcod where pvipvcod = %1 and pvipvempparcod = 1 "
                                           "order by pviseq")
                                .arg(pedido));
        // With cached updates, Post writes nothing to the database; only the save applies the rows
        // through the update object.
        l.itens.SetCachedUpdates(true);
        l.itens.SetUpdateObject(&l.atualizaItens);
        // Only pviqtdeatecar is written back. The row is found by the OLD_ values of its three key
        // columns.
        l.atualizaItens.ModifySQL.SetText(QStringLiteral(
            "update pvi set pviqtdeatecar = :pviqtdeatecar where pvipvempparcod = :OLD_pvipvempparcod and "
            "pvipvcod = :OLD_pvipvcod and pviseq = :OLD_pviseq"));
        l.lotes.SetDatabase(vuzov);
        // The tail passed in takes positional parameters: :0 for the order and :1 for the company.
        // They are filled just below, before Open.
        kv::PreparaLotesDivergencia(l.lotes, l.fonte, l.atualizaLotes,
                                    QStringLiteral("join lote on lotecod = pvilotelotecod where pvilotepvipvcod = "
                                                   ":0 and pvilotepvempparcod = :1 order by pvilotelotecod"));
        // The screen's own refusal is not what is tested here.
        l.lotes.BeforePost = nullptr;
        l.lotes.Params[0].SetAsInteger(pedido);
        l.lotes.Params[1].SetAsInteger(1);
        // Both queries need their SQL and parameters complete before they open.
        l.itens.Open();
        l.lotes.Open();
    }
    // Runs the work as another workstation inside its open transaction,
    // which commits once this workstation waits for its lock.
    template <class F>
    std::thread outraEstacao(TDatabase &outra, F trabalho)
    {
        // Passes both this workstation's connections and the other one to the shared helper, which
        // runs trabalho on a thread.
        return kv::test::OutraEstacao(tdb, db, outra, trabalho);
    }
};

// Order 1 loads 7 and orders 2 and 3 load nothing. Only order 2, the one at MP, is returned and
// taken out: it moves to AP with loading 0, and 500 is kept as pvcarcodorig. Order 3 at FT stays
// on the loading but is still revalued to 0.00. Order 1 becomes 35.00 for its 7 loaded units.
TEST_F(DivergenciaCarregamento, OrdersAtZeroLeaveTheLoadingAsPending)
{
    tdb.exec("update pvi set pviqtdeatecar = 7 where pvipvcod = 1; update pvi set pviqtdeatecar = 0 where pvipvcod in (2, 3)");
    // ConcluiDivergenciaCarregamento runs inside a transaction the caller opens and commits; here
    // the test plays that caller.
    db.StartTransaction();
    EXPECT_EQ(kv::ConcluiDivergenciaCarregamento(500, 1, {1}), (QList<int>{2}));
    db.Commit();
    EXPECT_EQ(noBanco("select string_agg(pvcod || ':' || pvsta || ':' || pvcarcod || ':' || coalesce(pvcarcodorig, -1) || "
                      "':' || pvvltotalatecar, ',' order by pvcod) from pv"),
              "1:MP:500:-1:35.00,2:AP:0:500:0.00,3:FT:500:-1:0.00")
        << "an invoiced order stays on the loading";
    // The note is added after the existing observation instead of replacing it.
    EXPECT_EQ(noBanco("select pvobsmapa from pv where pvcod = 2"),
              "URGENTE - Pedido removido automaticamente do carregamento pela rotina de lançamento de divergência.");
}

// Both workstations save the same loading with order 2 loading nothing. The other one commits
// first, once this one blocks on its lock. This one then finds order 2 already out, so it returns
// an empty list and the note appears only once.
TEST_F(DivergenciaCarregamento, TwoWorkstationsSavingOneLoadingTakeAnOrderOutOnce)
{
    tdb.exec("update pvi set pviqtdeatecar = 0 where pvipvcod = 2");
    // Only the address of dono is passed, as the save's owner argument; its value plays no part.
    static const char dono = 0;
    const kv::CarregamentoCarregado carregado{500, 1, QStringLiteral("MP"), 3};
    TDatabase outra;
    QList<int> primeira;
    // The lambda fills primeira by reference; it is read only after join.
    std::thread termina =
        outraEstacao(outra, [&] { primeira = kv::GravaDivergenciaCarregamento(carregado, {1}, {}, &dono); });
    // This one waits for the other's save and then finds the order gone.
    const QList<int> segunda = kv::GravaDivergenciaCarregamento(carregado, {1}, {}, &dono);
    // Join before checking primeira, so the other thread's result is complete.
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
    // Each case gives a condition applied to order 2 before the save, the expected refusal text
    // and removed list, and order 2 afterwards as status:loading:value.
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
    const kv::CarregamentoCarregado carregado{500, 1, QStringLiteral("MP"), 3};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case first resets order 2 to MP on loading 500, held by nobody, with value 1, and
        // then applies its own condition. Cases therefore do not carry over into one another.
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'MP', pvcarcod = 500, pvcarcodorig = null, "
                                "pvusuparcodalterando = 0, pvvltotalatecar = 1 where pvcod = 2;"
                                "update pv set %1 where pvcod = 2")
                     .arg(QLatin1String(c.antes)));
        QString recusa;
        QList<int> retirados;
        // A refusal arrives as an Exception; recusa stays empty when the save goes through.
        try {
            retirados = kv::GravaDivergenciaCarregamento(carregado, {1}, {}, &dono);
        } catch (const Exception &e) {
            recusa = e.message();
        }
        EXPECT_EQ(recusa, c.recusa);
        EXPECT_EQ(retirados, c.retirados);
        // In the clerk's case order 2 keeps the value 1, so the refusal wrote nothing, not even
        // the revalue. In the EP and CX cases the order stays on loading 500 but is revalued to
        // 0.00.
        EXPECT_EQ(noBanco("select pvsta || ':' || pvcarcod || ':' || pvvltotalatecar from pv where pvcod = 2"), c.depois);
        // Whether it accepts or refuses, the save leaves no transaction open behind it.
        EXPECT_FALSE(db.InTransaction());
    }
}

// The saves without their screens, given what a screen would leave pending:
// order 1's line (attending 10) or one of its lots ("L-A" of 4 of product
// 2) at a loaded quantity, through the order save and the loading save.
// Each is refused with nothing written, or stored exactly.
TEST_F(DivergenciaCarregamento, TheSavesRefuseImpossibleLoadedQuantities)
{
    // Adds the lot rows the lot cases edit; the check reads lot 7001 as the one First() lands on.
    kv::test::CriaItemComLotes(tdb);
    const QString negativa = QStringLiteral("A quantidade não pode ser negativa.");
    // lote picks the lots dataset over the lines. qtde is the quantity typed, parsed as a Decimal.
    // A non-null acimaPedido marks the upper-bound refusal, whose wording depends on the save.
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
    // The two saves word the upper-bound refusal differently ("quantidade" against "qtde."). The
    // negative refusal has one text shared by both.
    const struct {
        const char *nome;
        const char *acima;
        std::function<void(std::initializer_list<TDataSet *>)> grava;
    } saves[] = {
        {"order", "A quantidade atendida no carregamento não pode ser maior que a qtde. atendida no pedido.",
         [](std::initializer_list<TDataSet *> d) {
             static const char dono = 0;
             kv::GravaDivergenciaPedido({1, 1, QStringLiteral("MP"), 3}, d, &dono);
         }},
        {"loading", "A qtde. atendida no carregamento não pode ser maior que a qtde. atendida no pedido.",
         [](std::initializer_list<TDataSet *> d) {
             static const char dono = 0;
             // The loading save gets orders 1 and 2 plus the datasets to flush.
             kv::GravaDivergenciaCarregamento({500, 1, QStringLiteral("MP"), 3}, {1, 2}, d, &dono);
         }},
    };
    // Every case runs through both saves, sixteen runs in all.
    for (const auto &g : saves)
        for (const auto &c : casos) {
            SCOPED_TRACE(std::string(g.nome) + ": " + c.caso);
            // Each run starts fully loaded: every line's loaded quantity equals its attended
            // quantity, every lot's equals its own quantity, and order 1 is back at MP on loading
            // 500.
            tdb.exec("update pvi set pviqtdeatecar = pviqtdeate; update pvilote set pviloteqtdeatecar = pviloteqtde;"
                     KV_CARGA_STATUS "update pv set pvsta = 'MP', pvcarcod = 500 where pvcod = 1");
            Linhas l;
            abre(l, 1);
            TQuery &itens = l.itens, &lotes = l.lotes;
            TQuery &alvo = c.lote ? lotes : itens;
            alvo.First();
            alvo.Edit();
            alvo.FieldByName(c.lote ? QStringLiteral("pviloteqtdeatecar") : QStringLiteral("pviqtdeatecar"))
                ->SetAsDecimal(Decimal::fromString(QString::fromLatin1(c.qtde)));
            alvo.Post();
            // Post wrote nothing under cached updates, so this snapshot is the database as it
            // stands before the save.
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
                // "11" is above the 10 the line attends, so it gets the save's own upper-bound
                // text. The negatives, including -0.5, get the shared negative text.
                EXPECT_EQ(mensagem, c.acimaPedido ? QString::fromUtf8(g.acima) : negativa);
                EXPECT_EQ(noBanco("select string_agg(pviseq || ':' || pviqtdeatecar, ',' order by pviseq) from pvi "
                                  "where pvipvcod = 1")
                              + noBanco("select string_agg(pviloteqtdeatecar::text, ',' order by pvilotelotecod) "
                                        "from pvilote"),
                          antes)
                    << "nothing written";
                // The refused edit stays cached so the user can correct it and save again.
                EXPECT_TRUE(alvo.UpdatesPending()) << "kept for a correction";
                continue;
            }
            EXPECT_EQ(mensagem, QString());
            // trim_scale drops trailing zeros, so the stored 10, 9.5 or 0 compares verbatim with
            // the typed string.
            EXPECT_EQ(noBanco(c.lote ? "select trim_scale(pviloteqtdeatecar) from pvilote where pvilotelotecod = 7001"
                                     : "select trim_scale(pviqtdeatecar) from pvi where pvipvcod = 1 and pviseq = 1"),
                      QString::fromLatin1(c.qtde));
        }
}

// Between the screen's load and its save another workstation invoices,
// excludes or releases the loading or the order, takes the order off the
// loading or opens it: the save is refused, naming what moved, with nothing
// written and the rows kept; an order listed as invoiced (a company that
// loads after invoicing) is written while it stays so.
TEST_F(DivergenciaCarregamento, ADocumentMovedByAnotherWorkstationSinceTheLoadIsRefusedWithNothingWritten)
{
    // Clerk 9 is logged in, so an order marked as open by user 9 is refused with her full name.
    tdb.exec("insert into par (parcod, pardes, parfan, parsit) values (9, 'CLARA VENDEDORA', 'CLARA', 'A');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (1, 9)");
    // The shared text ends in CRLF and is followed by "Situação atual: X.", naming the status
    // found.
    const QString indisponivel = QStringLiteral("Este pedido não está mais disponível para alteração.\r\n");
    // pedido is order 1 (at MP) or order 3 (at FT). outraEstacao is SQL run through tdb after the
    // load and before the save, standing for the other workstation; an empty string runs only the
    // macro.
    const struct {
        const char *caso;
        bool carregamento; // the loading's save, else the order's
        int pedido;
        const char *outraEstacao;
        QString recusa;
    } casos[] = {
        {"nothing moved", true, 1, "", ""},
        {"an order listed as invoiced, still invoiced", true, 3, "", ""},
        {"the loading invoiced", true, 1, "update car set carsta = 'FT' where carcod = 500",
         "O carregamento 500 não está mais disponível para alteração.\r\nSituação atual: FT."},
        {"the order invoiced", true, 1, "update pv set pvsta = 'FT' where pvcod = 1",
         "Pedido 1: " + indisponivel + "Situação atual: FT."},
        {"the order taken off the loading", true, 1, "update pv set pvsta = 'AP', pvcarcod = 0 where pvcod = 1",
         "Pedido 1: não está mais neste carregamento."},
        {"the invoiced order cancelled", true, 3, "update pv set pvsta = 'AP' where pvcod = 3",
         "Pedido 3: " + indisponivel + "Situação atual: AP."},
        {"the order open at a clerk's screen", true, 1, "update pv set pvusuparcodalterando = 9 where pvcod = 1",
         "Pedido 1: Este pedido não pode ser alterado pois já está sendo pelo usuário :CLARA VENDEDORA!"},
        {"order save, nothing moved", false, 1, "", ""},
        {"order save, the order invoiced", false, 1, "update pv set pvsta = 'FT' where pvcod = 1",
         indisponivel + "Situação atual: FT."},
        {"order save, the order excluded", false, 1, "update pv set pvsta = 'EX' where pvcod = 1",
         indisponivel + "Situação atual: EX."},
        {"order save, the order open at a clerk's screen", false, 1,
         "update pv set pvusuparcodalterando = 9 where pvcod = 1",
         "Este pedido não pode ser alterado pois já está sendo pelo usuário :CLARA VENDEDORA!"},
    };
    static const char dono = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Reset for each case: loading 500 at MP, orders 1 and 2 at MP and order 3 at FT, all on
        // 500, nobody holding them, value 1, every line fully loaded.
        tdb.exec(KV_CARGA_STATUS "update car set carsta = 'MP' where carcod = 500;"
                 "update pv set pvsta = 'MP', pvcarcod = 500, pvusuparcodalterando = 0, pvvltotalatecar = 1 "
                 "where pvcod in (1, 2);"
                 "update pv set pvsta = 'FT', pvcarcod = 500, pvusuparcodalterando = 0, pvvltotalatecar = 1 "
                 "where pvcod = 3;"
                 "update pvi set pviqtdeatecar = pviqtdeate");
        Linhas l;
        abre(l, c.pedido);
        // The first line of the opened order is set to 0 and left pending in the cache.
        l.itens.First();
        l.itens.Edit();
        l.itens.FieldByName(QStringLiteral("pviqtdeatecar"))->SetAsDecimal(Decimal(0));
        l.itens.Post();
        // The other workstation's change lands between the load and the save.
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "%1").arg(QLatin1String(c.outraEstacao)));
        const QString antes = noBanco("select string_agg(pvcod || ':' || pvvltotalatecar, ',' order by pvcod) from pv")
                              + noBanco("select string_agg(pvipvcod || ':' || pviqtdeatecar, ',' order by pvipvcod, "
                                        "pviseq) from pvi");
        QString recusa;
        try {
            // Loading-save refusals carry the "Pedido N: " prefix; the order save's texts do not.
            if (c.carregamento)
                kv::GravaDivergenciaCarregamento({500, 1, QStringLiteral("MP"), 3}, {1}, {&l.itens, &l.lotes}, &dono);
            else
                kv::GravaDivergenciaPedido({1, c.pedido, QStringLiteral("MP"), 3}, {&l.itens, &l.lotes}, &dono);
        } catch (const kv::EPedidoIndisponivel &e) {
            // Only EPedidoIndisponivel is caught here, so any other refusal fails the case.
            recusa = e.message();
        }
        EXPECT_EQ(recusa, c.recusa);
        EXPECT_FALSE(db.InTransaction());
        const QString linha = noBanco(QStringLiteral("select trim_scale(pviqtdeatecar) from pvi where pvipvcod = %1 "
                                                     "and pviseq = 1")
                                          .arg(c.pedido));
        // An accepted save writes the pending 0 onto the line.
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(linha, "0");
            continue;
        }
        // On refusal, the orders' loaded values and every line match the snapshot.
        EXPECT_EQ(noBanco("select string_agg(pvcod || ':' || pvvltotalatecar, ',' order by pvcod) from pv")
                      + noBanco("select string_agg(pvipvcod || ':' || pviqtdeatecar, ',' order by pvipvcod, pviseq) "
                                "from pvi"),
                  antes)
            << "nothing written";
        // The edit stays cached so a later save can retry it.
        EXPECT_TRUE(l.itens.UpdatesPending()) << "kept for another save";
    }
}

} // namespace
