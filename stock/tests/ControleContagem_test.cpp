/*
 * Tests opening, showing, editing and printing of stock counts through kv::ControleContagem and
 * kv::AbreContagem against the test database of kv::test::BancoContagem. Parameterised cases seed
 * the database with orders, blocked or divergent stock, or other counts. They queue one OK press
 * per expected warning with kv::ModalScript and check that Abre opens a count only when no warning
 * was shown. The other tests call AbreContagem directly, load QItemInv and QLoteInv with Mostra,
 * edit through those datasets and read the stored rows back with noBanco. Report tests swap in
 * ExecutaRelatorioJasperHook and reset it to nullptr before they end.
 */
#include "stock/ControleContagem.h"

#include "core/GanchosImpressao.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "stock/tests/ApoioContagem.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Expected message bodies, compared with what corpo leaves after the first line of each shown
// dialog.
const char *const kJaAberta = "Primeiramente finalize o processo de contagem que está aberto!";
// The counts come from the seeded orders. Company 10's two 'AA' LIBERADO orders give "2:
// APROVADOS", while the DIGITANDO order and company 20's order are left out. The single 'SP' and
// 'MP' orders give the two "1:" lines.
const char *const kPedidos =
    "Inventário não pode ser aberto pois existem pedidos em andamento.\n2: APROVADOS\n1: EM SEPARAÇÃO\n"
    "1: EM CARREGAMENTO(S)\nÉ necessário finalizar os pedidos para dar andamento ao processo de inventário.";
// "2: NOTAS" matches the two 'NA' notes of company 10 in EstoqueBloqueado; the 'AT' note and
// company 20's note are not counted.
const char *const kBloqueado =
    "Existem produtos com estoque aguardando atualização da entrada.\n2: NOTAS\nÉ necessário primeiro realizar a "
    "liberação do estoque das notas de entrada.\nAcesse rotina \"404 - Atualização de Entrada\".";
const char *const kDivergente = "Existem produtos com estoque 'DIVERGENTE'.\nÉ necessário analizar os produtos para "
                                "dar andamento ao processo de inventário.";

// The message body without the login line.
QString corpo(const kv::ShownDialog &d)
{
    // Drops everything up to the first newline: "login\nA\nB" gives "A\nB". A text without a
    // newline gives an empty string.
    return d.text.section(QLatin1Char('\n'), 1);
}

// Builds a filter set from UTF-8 literals. produtos is a comma-separated list, read when produto
// is "VÁRIOS" in the filter tests. dispVenda defaults to false.
kv::FiltrosContagem filtros(const char *fornecedor, const char *marca, const char *produto, const char *produtos = "",
                            bool dispVenda = false)
{
    kv::FiltrosContagem f;
    f.fornecedor = QString::fromUtf8(fornecedor);
    f.marca = QString::fromUtf8(marca);
    f.produto = QString::fromUtf8(produto);
    f.produtos = QString::fromUtf8(produtos);
    f.dispVenda = dispVenda;
    return f;
}

// Fixture joining gtest with the seeded count database. linhas reports "counts/items/batches", so
// "0/0/0" means none of the three tables got a row.
struct ControleContagem : ::testing::Test, kv::test::BancoContagem {
    // Row count of inventario, used to check that exactly one count is added when opening
    // succeeds.
    int contagens() const { return noBanco("select count(*) from inventario").toInt(); }
    QString linhas() const
    {
        return noBanco("select (select count(*) from inventario) || '/' || (select count(*) from itens_inventario) || "
                       "'/' || (select count(*) from ilotes_inventario)");
    }
};

// Each case: the stock's state, the kind of count, and the warnings shown
// (none: the count opens).
struct CasoAbertura {
    const char *nome;
    // SQL run before opening; an empty string runs nothing.
    const char *estado;
    // Passed to Abre. It is also the expected value of Rotativa() and of inv_parcial ('S' or 'N').
    bool rotativo;
    // Expected warning bodies in the order they must be shown; an empty list means the count
    // opens.
    std::vector<const char *> avisos;
};

// The cases show an order of checks. In TudoJunto the divergent warning comes after the blocked
// one, though its update runs first. In RotativoComTudo a rotating count skips the order, blocked
// and divergent checks, yet OutraContagemAberta shows it still meets the open-count check.
const CasoAbertura kCasos[] = {
    {"PedidosEmAndamento",
     // Orders being typed and another company's orders are not counted.
     "insert into pv (pvempparcod, pvcod, pvsta, pvsit) values (10, 1, 'AA', 'LIBERADO'), (10, 2, 'AA', 'LIBERADO'), "
     "(10, 3, 'AA', 'DIGITANDO'), (10, 4, 'SP', 'LIBERADO'), (10, 5, 'MP', 'LIBERADO'), (20, 6, 'AA', 'LIBERADO')",
     false,
     {kPedidos}},
    {"EstoqueBloqueado",
     "select teste_estoque(estempparcod, estprocod, 'estqtdebloq', 1) from est where estprocod = 100 and estempparcod = 10; insert into nf (nfcod, nfempparcod, "
     "nfparcod, nfnum, nfserie, nfsta) values (1, 10, 600, 1, '1', 'NA'), (2, 10, 600, 2, '1', 'NA'), "
     "(3, 10, 600, 3, '1', 'AT'), (4, 20, 600, 4, '1', 'NA')",
     false,
     {kBloqueado}},
    {"EstoqueDivergente", "update est set estqtdediverg = 1 where estprocod = 500 and estempparcod = 10", false,
     {kDivergente}},
    {"TudoJunto",
     "insert into pv (pvempparcod, pvcod, pvsta, pvsit) values (10, 1, 'AA', 'LIBERADO'), (10, 2, 'AA', 'LIBERADO'), "
     "(10, 4, 'SP', 'LIBERADO'), (10, 5, 'MP', 'LIBERADO'); update est set estqtdediverg = 1 where "
     "estprocod = 100 and estempparcod = 10; select teste_estoque(estempparcod, estprocod, 'estqtdebloq', 1) from est "
     "where estprocod = 100 and estempparcod = 10; insert into nf (nfcod, nfempparcod, nfparcod, nfnum, "
     "nfserie, nfsta) values (1, 10, 600, 1, '1', 'NA'), (2, 10, 600, 2, '1', 'NA')",
     false,
     {kPedidos, kBloqueado, kDivergente}},
    {"RotativoComTudo",
     "insert into pv (pvempparcod, pvcod, pvsta, pvsit) values (10, 1, 'AA', 'LIBERADO'); update est set "
     "estqtdediverg = 1 where estprocod = 100 and estempparcod = 10; select teste_estoque(estempparcod, estprocod, "
     "'estqtdebloq', 1) from est where estprocod = 100 and estempparcod = 10",
     true,
     {}},
    {"CompletoLivre", "", false, {}},
    {"OutraContagemAberta",
     "insert into inventario (inv_empparcod, inv_dt, inv_usrid, inv_sta, inv_parcial) values (10, now(), 66, 'AB', 'S')",
     true,
     {kJaAberta}},
    {"OutraContagemAbertaEPedidos",
     "insert into inventario (inv_empparcod, inv_dt, inv_usrid, inv_sta, inv_parcial) values (10, now(), 66, 'AB', "
     "'S'); insert into pv (pvempparcod, pvcod, pvsta, pvsit) values (10, 1, 'AA', 'LIBERADO'), (10, 2, 'AA', "
     "'LIBERADO'), (10, 4, 'SP', 'LIBERADO'), (10, 5, 'MP', 'LIBERADO')",
     false,
     {kJaAberta, kPedidos}},
    // A count of another company, or a finished one, is no obstacle.
    {"ContagemDeOutraEmpresa",
     "insert into inventario (inv_empparcod, inv_dt, inv_usrid, inv_sta, inv_parcial) values (20, now(), 66, 'AB', "
     "'N'), (10, now(), 66, 'FA', 'N')",
     false,
     {}},
};

struct AberturaContagem : ControleContagem, ::testing::WithParamInterface<CasoAbertura> {};

// Queues exactly as many OK presses as warnings expected, then checks count, order, flags and text
// of the dialogs, and the row written.
TEST_P(AberturaContagem, OpensOnlyWhenNoCheckFails)
{
    const CasoAbertura &caso = GetParam();
    // Guards the empty estado of CompletoLivre so no empty statement is sent.
    if (*caso.estado)
        tdb.exec(caso.estado);
    const int antes = contagens();
    kv::ControleContagem c;
    kv::ModalScript script;
    for (size_t i = 0; i < caso.avisos.size(); ++i)
        script.press("&OK");
    const bool abriu = c.Abre(caso.rotativo);

    // ASSERT rather than EXPECT, so the loop below never indexes past the shown dialogs.
    ASSERT_EQ(script.shown().size(), caso.avisos.size());
    for (size_t i = 0; i < caso.avisos.size(); ++i) {
        EXPECT_EQ(script.shown()[i].flags, 4);
        EXPECT_EQ(corpo(script.shown()[i]), QString::fromUtf8(caso.avisos[i]));
    }
    EXPECT_EQ(abriu, caso.avisos.empty());
    // A row is added only when Abre returns true; a refused opening must write nothing.
    EXPECT_EQ(contagens(), antes + (abriu ? 1 : 0));
    if (abriu) {
        EXPECT_TRUE(c.Aberta());
        EXPECT_EQ(c.Rotativa(), caso.rotativo);
        // Status, partial flag and user concatenated: a non-rotating open count by user 55 reads
        // "ABN55".
        EXPECT_EQ(noBanco(QStringLiteral("select inv_sta || inv_parcial || inv_usrid from inventario where inv_id = %1")
                              .arg(c.Contagem())),
                  QStringLiteral("AB") + (caso.rotativo ? "S" : "N") + "55");
    }
}

// Names each instance after nome, so a failing case is reported by name.
INSTANTIATE_TEST_SUITE_P(Casos, AberturaContagem, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<CasoAbertura> &i) { return std::string(i.param.nome); });

TEST_F(ControleContagem, OpeningWritesTheCountItsProductsWithPrincipalSupplierAndEveryBatch)
{
    // The last applied count of the company becomes the new one's last count.
    tdb.exec("insert into inventario (inv_id, inv_empparcod, inv_sta, inv_parcial) values (7, 10, 'FA', 'N'), "
             "(8, 20, 'FA', 'N'), (6, 10, 'FN', 'N')");
    kv::ControleContagem c;
    // Called as company 10, user 55, non-rotating, no filters. The same argument order appears in
    // every test below.
    const int contagem = kv::AbreContagem(10, 55, false, {});
    EXPECT_GT(contagem, 0);
    EXPECT_EQ(noBanco(QStringLiteral("select inv_ultcont || inv_sta || inv_parcial || (inv_dt is not null) from "
                                     "inventario where inv_id = %1")
                          .arg(contagem)),
              "7ABNtrue");
    // Product 400 has no principal supplier; 300, out of line, is counted
    // but not listed.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(i_proid || ':' || i_estempparcod || ':' || coalesce(i_qtde1::text, "
                                     "'-'), ',' order by i_proid) from itens_inventario where i_inv_id = %1")
                          .arg(contagem)),
              "100:10:-,200:10:-,300:10:-,500:10:-");
    // Batches of products 200 and 500 are written with the count, ordered by batch code.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(ilprocod || '/' || illotecod, ',' order by illotecod) from "
                                     "ilotes_inventario where ilinvcod = %1")
                          .arg(contagem)),
              "200/21,200/22,500/51");

    c.Mostra(contagem);
    QStringList produtos;
    for (c.QItemInv.First(); !c.QItemInv.Eof(); c.QItemInv.Next())
        produtos << c.QItemInv.FieldByName("i_proid")->AsString() + ":"
                        + (c.QItemInv.FieldByName("i_qtde1")->IsNull() ? "vazio" : "?");
    // Mostra lists the count's products with i_qtde1 still null, leaving out 300 as noted above.
    EXPECT_EQ(produtos.join(','), "100:vazio,200:vazio,500:vazio");
}

TEST_F(ControleContagem, FiltersNarrowTheProductsButNeverTheBatches)
{
    // Each case pairs a filter with the products the new count must hold.
    const struct {
        const char *nome;
        kv::FiltrosContagem filtros;
        const char *produtos;
    } casos[] = {
        {"fornecedor", filtros("700", "", ""), "500"},
        {"marca", filtros("", "1", ""), "100,200"},
        {"produto", filtros("", "", "200"), "200"},
        {"varios", filtros("", "", "VÁRIOS", "100,500"), "100,500"},
        {"disponivel", filtros("", "", "", "", true), "100,200,300,500"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Clears all three tables so each case's count is the only one present.
        tdb.exec("delete from ilotes_inventario; delete from itens_inventario; delete from inventario");
        const int contagem = kv::AbreContagem(10, 55, true, caso.filtros);
        EXPECT_EQ(noBanco(QStringLiteral("select string_agg(i_proid::text, ',' order by i_proid) from itens_inventario "
                                         "where i_inv_id = %1")
                              .arg(contagem)),
                  caso.produtos);
        // Every case keeps all 3 batches, even "fornecedor", which keeps only product 500.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from ilotes_inventario where ilinvcod = %1").arg(contagem)), "3");
    }
}

TEST_F(ControleContagem, FiltersThatMatchNothingOrNameNoRegisterWriteNothing)
{
    const struct {
        kv::FiltrosContagem filtros;
        const char *erro;
    } casos[] = {
        {filtros("600", "2", ""),
         "Não foram encontrados produtos para os filtros selecionados.\r\n\r\nVerifique os filtros e selecione "
         "novamente.\r\n\r\nVerifique se os produtos selecionas tem pelo menos um FORNECEDOR cadastrado."},
        {filtros("", "", "400"), "Não foram encontrados produtos"},
        {filtros("999", "", ""), "Código \"Fornecedor\" inexistente!"},
        {filtros("", "1; drop table est", ""), "Código \"Marca\" inexistente!"},
        {filtros("", "", "VÁRIOS", "100,abc"), "Código \"Produto\" inexistente!"},
    };
    for (const auto &caso : casos) {
        try {
            kv::AbreContagem(10, 55, true, caso.filtros);
            // Reached only when no exception was thrown; it reports the expected message.
            ADD_FAILURE() << caso.erro;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(caso.erro))) << e.Message().toStdString();
        }
        EXPECT_EQ(linhas(), "0/0/0");
    }
}

TEST_F(ControleContagem, AFailureAfterTheProductRowsLeavesNothing)
{
    // The trigger raises on the first batch insert, after the count and product rows are written.
    tdb.exec("create function f_falha() returns trigger language plpgsql as $$ begin raise exception 'disco cheio'; "
             "end $$; create trigger t_falha before insert on ilotes_inventario for each statement execute function "
             "f_falha()");
    // The database error propagates as EDBEngineError. No row of any table survives, and vuzov is
    // not left inside a transaction.
    EXPECT_THROW(kv::AbreContagem(10, 55, false, {}), EDBEngineError);
    EXPECT_EQ(linhas(), "0/0/0");
    EXPECT_FALSE(vuzov->InTransaction());
}

TEST_F(ControleContagem, TwoWorkstationsOpeningAtOnceOnlyOneCountOpens)
{
    // Workstation B opens its count and has not committed yet; A, whose
    // checks found no open count, waits for B and is then refused.
    auto estacaoB = outraEstacao();
    vuzov = estacaoB.get();
    estacaoB->StartTransaction();
    const int deB = kv::InsereContagem(10, 66, true, {});
    vuzov = &db;
    // Commits B only after waitForLockWaiter sees a session waiting on a lock, so A is already
    // blocked behind B's uncommitted count when B commits.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB->Commit();
    });
    kv::ControleContagem c;
    try {
        // After B commits, A's opening must fail with the open-count message instead of adding a
        // second count.
        kv::AbreContagem(10, 55, false, {});
        ADD_FAILURE() << "both opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(kJaAberta));
    }
    terminaB.join();
    EXPECT_EQ(noBanco("select string_agg(inv_id || inv_sta || inv_usrid, ',') from inventario"),
              QString::number(deB) + "AB66");
    // Only B's count remains: its 4 products (100, 200, 300, 500) and 3 batches.
    EXPECT_EQ(linhas(), "1/4/3");
}

TEST_F(ControleContagem, ListsReadUncountedBatchesAsZeroAndFollowTheProduct)
{
    kv::ControleContagem c;
    c.Mostra(kv::AbreContagem(10, 55, false, {}));
    // QLoteInv follows the row of QItemInv. Product 200 lists batches 21 and 22, product 100 none,
    // and product 500 one.
    ASSERT_TRUE(c.QItemInv.Locate("i_proid", 200));
    EXPECT_TRUE(c.QItemInv.FieldByName("i_qtde1")->IsNull());
    QStringList lotes;
    for (c.QLoteInv.First(); !c.QLoteInv.Eof(); c.QLoteInv.Next())
        lotes << c.QLoteInv.FieldByName("illotecod")->AsString() + "="
                     + c.QLoteInv.FieldByName("ilqtde1")->AsDecimal().toString();
    // The batches' uncounted quantity reads as 0, while the product's i_qtde1 stays null.
    EXPECT_EQ(lotes.join(','), "21=0,22=0");
    ASSERT_TRUE(c.QItemInv.Locate("i_proid", 100));
    EXPECT_TRUE(c.QLoteInv.IsEmpty());
    ASSERT_TRUE(c.QItemInv.Locate("i_proid", 500));
    EXPECT_EQ(c.QLoteInv.RecordCount(), 1);
}

TEST_F(ControleContagem, EditedRowsGetTheirDifferencesAndAreWrittenAtOnce)
{
    kv::ControleContagem c;
    const int contagem = kv::AbreContagem(10, 55, false, {});
    c.Mostra(contagem);
    ASSERT_TRUE(c.QItemInv.Locate("i_proid", 100));
    c.QItemInv.Edit();
    // Quantities are typed with a decimal comma.
    c.QItemInv.FieldByName("i_qtde1")->SetAsString("7,5");
    // Four decimals, halves to even.
    c.QItemInv.FieldByName("i_qtdecont")->SetAsString("13,00005");
    // Posting computes the differences and writes the row; the query below reads it back from the
    // database.
    c.QItemInv.Post();
    ASSERT_TRUE(c.QItemInv.Locate("i_proid", 200));
    c.QLoteInv.Edit();
    c.QLoteInv.FieldByName("ilqtde1")->SetAsString("4");
    c.QLoteInv.Post();
    EXPECT_EQ(noBanco(QStringLiteral("select i_qtde1 || '|' || i_qtdecont || '|' || i_dif_estoque || '|' || "
                                     "i_dif_estoque_cont || '|' || (i_qtde2 is null) from itens_inventario where "
                                     "i_inv_id = %1 and i_proid = 100")
                          .arg(contagem)),
              "7.5|13|-2.5|1|true");
    EXPECT_EQ(noBanco(QStringLiteral("select ilqtde1 || '|' || ildifestoque || '|' || (ilqtdecont is null) from "
                                     "ilotes_inventario where ilinvcod = %1 and illotecod = 21")
                          .arg(contagem)),
              "4|1|true");
    // Nothing is left cached; each Post was written at once.
    EXPECT_FALSE(c.QItemInv.UpdatesPending());
}

TEST_F(ControleContagem, CountsBelowWhatIsReservedBlockedAndPendingAreRefusedInBothLists)
{
    // Product 200 has 2 reserved and 1 pending; batch 22 has 1,5 pending.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtdepend', 1) from est where estprocod = 200 and estempparcod = 10; update estlote set "
             "estloteqtdepend = 1.5 where estlotelotecod = 22");
    kv::ControleContagem c;
    const int contagem = kv::AbreContagem(10, 55, false, {});
    c.Mostra(contagem);
    const struct {
        TDataSet *lista;
        const char *campo;
        const char *valor;
        const char *aviso;
    } casos[] = {
        {&c.QItemInv, "i_qtde1", "2,5",
         "As quantidades das contagens não podem ser menores do que a soma das quantidades reservadas, bloqueadas e "
         "pendentes para esse produto.\nSoma: 3\nContagem: 2,5"},
        {&c.QLoteInv, "ilqtde1", "1",
         "As quantidades das contagens não podem ser menores do que a soma das quantidades reservadas, bloqueadas e "
         "pendentes para esse Lote.\nSoma: 1,5\nContagem: 1"},
    };
    // Positions both lists on the rows whose sums the messages quote before the loop edits them.
    ASSERT_TRUE(c.QItemInv.Locate("i_proid", 200));
    ASSERT_TRUE(c.QLoteInv.Locate("illotecod", 22));
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.campo);
        caso.lista->Edit();
        caso.lista->FieldByName(caso.campo)->SetAsString(caso.valor);
        kv::ModalScript script;
        script.press("&OK");
        // A refused Post shows the warning and throws EAbort.
        EXPECT_THROW(caso.lista->Post(), EAbort);
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(caso.aviso));
        // The dataset stays in edit state so the value can be corrected; Cancel discards it before
        // the next case.
        EXPECT_EQ(caso.lista->State(), dsEdit);
        caso.lista->Cancel();
    }
    // Neither refused value reached the database.
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from itens_inventario where i_inv_id = %1 and i_qtde1 is not "
                                     "null")
                          .arg(contagem)),
              "0");
    // Exactly the sum passes.
    c.QItemInv.Edit();
    c.QItemInv.FieldByName("i_qtde1")->SetAsInteger(3);
    EXPECT_NO_THROW(c.QItemInv.Post());
}

TEST_F(ControleContagem, AClosedCountIsReadOnly)
{
    tdb.exec("insert into inventario (inv_id, inv_empparcod, inv_usrid, inv_sta, inv_parcial) values (40, 10, 55, "
             "'FN', 'N'); insert into itens_inventario (i_inv_id, i_proid, i_estempparcod) values (40, 100, 10)");
    kv::ControleContagem c;
    c.Mostra(40);
    EXPECT_FALSE(c.Aberta());
    c.QItemInv.Edit();
    c.QItemInv.FieldByName("i_qtde1")->SetAsInteger(9);
    // A count with status 'FN' is not Aberta, so posting is refused with EAbort and i_qtde1 stays
    // null.
    EXPECT_THROW(c.QItemInv.Post(), EAbort);
    c.QItemInv.Cancel();
    EXPECT_EQ(noBanco("select count(*) from itens_inventario where i_qtde1 is not null"), "0");
}

TEST_F(ControleContagem, ReportsRunWithTheCountAndTheFilters)
{
    QStringList chamadas;
    // Records each report call as "name|trimmed parameters|format" instead of running it.
    kv::ExecutaRelatorioJasperHook = [&chamadas](const QString &relatorio, const QString &parametros,
                                                 const QString &formato, const QString &) {
        chamadas << relatorio + QLatin1Char('|') + parametros.trimmed() + QLatin1Char('|') + formato;
    };
    kv::ControleContagem c;
    {
        kv::ModalScript script;
        script.press("&OK").press("&OK");
        c.ImprimeInventario();
        c.ImprimeListaProdutos();
        EXPECT_EQ(corpo(script.shown()[0]), "Busque um inventário.");
        EXPECT_EQ(corpo(script.shown()[1]), "Inicie uma contagem ou busque um inventário.");
        // The second message's flags differ from the first's; each is asserted on its own.
        EXPECT_EQ(script.shown()[1].flags, 8);
    }
    EXPECT_TRUE(chamadas.isEmpty());
    const int contagem = kv::AbreContagem(10, 55, true, {});
    // Filters are set before Mostra. Unset filters appear as 0 in the parameters, and dispVenda
    // true gives P_DISPVEN=S.
    c.Filtros.fornecedor = "600";
    c.Filtros.marca = "1";
    c.Filtros.dispVenda = true;
    c.Mostra(contagem);
    c.ImprimeInventario();
    c.ImprimeListaProdutos();
    // Clears the hook so no later test records into the captured local list.
    kv::ExecutaRelatorioJasperHook = nullptr;
    const QString parametros = QStringLiteral("P_USU=55 P_INVCOD=%1 P_FORN=600 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 "
                                              "P_MARCA=1 P_FAM=0 P_DISPVEN=S")
                                   .arg(contagem);
    EXPECT_EQ(chamadas, QStringList({"th_inventario|" + parametros + "|VIS",
                                     "th_contagem_estoque_inventario|" + parametros + "|VIS"}));
}

} // namespace
