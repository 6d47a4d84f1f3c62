/*
 * Tests for stock adjustments, run against the fixture's product 100 in company 10. The first test
 * checks single items with ConfereItemAjuste and reads the refusal text that recusa returns. The
 * other tests save through GravaAjusteEstoque and read the rows it leaves with noBanco, estoque
 * and movimentos. They check the header, its items and one movement per item, that a refused save
 * leaves nothing behind, and that stock taken out by a second connection before the save makes the
 * save fail.
 */
#include "stock/AjusteEstoque.h"

#include "platform/db/TQuery.h"
#include "platform/util/BaseException.h"
#include "stock/tests/ApoioContagem.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::test::dec;
using kv::test::recusa;

// Product 100 in company 10: 100 units in stock, of which 4 reserved,
// 3 blocked and 3 pending (10 used); its box (1002) holds 12.
struct AjustesEstoque : ::testing::Test, kv::test::BancoContagem {
    // Sets the figures described above with teste_estoque: 100 in stock and in counted stock, with
    // 4 reserved, 3 blocked and 3 pending, 10 used in all.
    AjustesEstoque()
    {
        tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 100), teste_estoque(estempparcod, estprocod, 'estqtdecont', 100), teste_estoque(estempparcod, estprocod, 'estqtderes', 4), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 3), teste_estoque(estempparcod, estprocod, 'estqtdepend', 3) from est "
                 "where estprocod = 100 and estempparcod = 10");
    }
    // Builds one adjustment item. Package 1002 is described as the box (CAIXA/CX) and any other
    // package as FARDO/FD; mult and qtde are parsed from decimal strings.
    static kv::ItemAjuste item(int produto, int embalagem, const char *mult, char natureza, const char *qtde)
    {
        kv::ItemAjuste i;
        i.produto = produto;
        i.embalagem = embalagem;
        i.embalagemDes = embalagem == 1002 ? QStringLiteral("CAIXA") : QStringLiteral("FARDO");
        i.unidade = embalagem == 1002 ? QStringLiteral("CX") : QStringLiteral("FD");
        i.mult = dec(mult);
        i.natureza = QLatin1Char(natureza);
        i.qtde = dec(qtde);
        return i;
    }
    // Runs SQL on a given connection instead of the fixture's, so a second workstation can hold
    // its own transaction.
    static void executaEm(TDatabase *base, const QString &sql)
    {
        TQuery q;
        q.SetDatabase(base);
        q.SQL.SetText(sql);
        q.ExecSQL();
    }
    // Renders every movement as one string in estmvcod order, that is the order they were posted.
    // It skips rows whose routine is 'TESTE', and "is distinct from" keeps rows with a null
    // routine.
    QString movimentos() const
    {
        return noBanco("select string_agg(concat_ws('|', estmvprocod, estmvuvecod, estmvnatcod, estmvesp, "
                       "estmvqtde::numeric(14,2), estmvrotina, estmvhistorico, estmvdoccod, estmvcadusuparcod), ',' "
                       "order by estmvcod) from estmv where estmvrotina is distinct from 'TESTE'");
    }
};

// Common start of every below-usage refusal; each case's figures follow it.
const char *const Recusa = "A quantidade informada resulta em estoque menor que a soma das quantidades reservadas, "
                           "bloqueadas e pendentes para esse produto.\r\n";

TEST_F(AjustesEstoque, AnExitThatWouldTakeTheStockBelowWhatIsUsedIsRefusedWithItsFigures)
{
    // Exits are in boxes of 12 against the 10 used. 7 boxes take 84 and leave 16; 7.5 take 90 and
    // leave exactly 10, which is accepted, so the limit is inclusive. 8 take 96 and leave 4,
    // refused; 10 take 120 and leave -20, the "Prevista" figure. An entry of 500 passes.
    struct Caso {
        char natureza;
        const char *qtde;
        const char *mensagem;  // empty: accepted
    } casos[] = {
        {'S', "7", ""},        // 100 - 84 = 16
        {'S', "7.5", ""},      // 100 - 90 = 10, at the limit
        {'S', "8", "Mult: 12\r\nQtde. Atual: 100\r\nQTde. Utilizada: 10\r\nQtde. Informada: 8\r\nQtde. Prevista: 4\r\n"},
        {'S', "10", "Mult: 12\r\nQtde. Atual: 100\r\nQTde. Utilizada: 10\r\nQtde. Informada: 10\r\nQtde. Prevista: -20\r\n"},
        {'E', "500", ""},
    };
    for (const Caso &c : casos) {
        // An empty mensagem means no refusal is expected, and recusa then yields an empty string.
        const QString esperado = *c.mensagem ? QString::fromLatin1(Recusa) + QString::fromLatin1(c.mensagem) : QString();
        EXPECT_EQ(recusa([&] { kv::ConfereItemAjuste(item(100, 1002, "12", c.natureza, c.qtde), 10); }), esperado)
            << c.natureza << c.qtde;
    }
    // Zero and negative quantities are refused with their own message even for an entry.
    for (const char *qtde : {"0", "-1"})
        EXPECT_EQ(recusa([&] { kv::ConfereItemAjuste(item(100, 1002, "12", 'E', qtde), 10); }),
                  "A Quantidade deve ser maior que zero.");
}

TEST_F(AjustesEstoque, ASavedAdjustmentPostsOneMovementPerItemWithTheHeadersKind)
{
    // Three items in company 10 by user 55; the returned code keys the items and the movements'
    // document.
    const int codigo = kv::GravaAjusteEstoque("inventario anual", "G",
                                              {item(100, 1002, "12", 'S', "2"), item(100, 1001, "1", 'E', "5"),
                                               item(200, 2001, "1", 'E', "1.5")},
                                              10, 55);
    // The motive comes back upper-cased.
    EXPECT_EQ(noBanco("select concat_ws('|', ajusteestempparcod, ajusteestesp, ajusteestmotivo, ajusteestacao, "
                      "ajusteestcadusuparcod) from ajusteest"),
              QStringLiteral("10|G|INVENTARIO ANUAL|INSERCAO - inserindo ajuste de estoque|55"));
    // Items are compared ordered by product and package, not in input order.
    EXPECT_EQ(noBanco("select string_agg(concat_ws('|', ajusteestiajusteestcod, ajusteestiprocod, ajusteestiuvecod, "
                      "ajusteestinatureza, ajusteestiqtde), ',' order by ajusteestiprocod, ajusteestiuvecod) from "
                      "ajusteesti"),
              QString("%1|100|1001|E|5,%1|100|1002|S|2,%1|200|2001|E|1.5").arg(codigo));
    const QString r = QString("|AJUSTE DE ESTOQUE [v24.01.17.01]|AJUSTE DE ESTOQUE|%1|55").arg(codigo);
    // Movements follow input order, so the box exit comes first, and estmvqtde is in packages (2
    // boxes), not units.
    EXPECT_EQ(movimentos(), "100|1002|S|G|2.00" + r + ",100|1001|E|G|5.00" + r + ",200|2001|E|G|1.50" + r);
    // Kind 'G': the stock moves, the accounting stock does not.
    EXPECT_EQ(estoque(100), "81.00");
    EXPECT_EQ(estoque(100, "estqtdecont"), "100.00");
    EXPECT_EQ(estoque(200), "6.50");
}

// Each item is checked after the items before it moved: two exits of one
// product that pass alone but not together are refused, and nothing stays.
TEST_F(AjustesEstoque, AFailingSaveLeavesNothingAndTheFormCanSaveAgain)
{
    // With a null mensagem only the refusal prefix is checked. In the last case 5 boxes (60) leave
    // 40 and 40 units leave 60, so each passes alone, but together they leave 0, below the 10
    // used.
    struct Caso {
        const char *motivo, *especie;
        QList<kv::ItemAjuste> itens;
        const char *mensagem;
    } casos[] = {
        {"X", "GC", {}, "Informe pelo menos um produto para ajuste."},
        {" ", "GC", {item(100, 1001, "1", 'E', "1")}, "Campo \"Motivo\" deve ser informado."},
        {"X", "", {item(100, 1001, "1", 'E', "1")}, "Campo \"Espécie\" deve ser informado."},
        {"X", "GC", {item(100, 1002, "12", 'S', "5"), item(100, 1001, "1", 'S', "40")}, nullptr},
    };
    for (const Caso &c : casos) {
        const QString m = recusa([&] { kv::GravaAjusteEstoque(c.motivo, c.especie, c.itens, 10, 55); });
        if (c.mensagem)
            EXPECT_EQ(m, QString::fromUtf8(c.mensagem));
        else
            EXPECT_TRUE(m.startsWith(QString::fromLatin1(Recusa))) << m.toStdString();
        // The three counts are joined as strings, so "000" means no header, no item and no
        // movement was kept.
        EXPECT_EQ(noBanco("select count(*) from ajusteest") + noBanco("select count(*) from ajusteesti")
                      + noBanco("select count(*) from estmv where estmvrotina is distinct from 'TESTE'"),
                  "000");
        EXPECT_EQ(estoque(100), "100.00");
    }
    // After the refusals the same call succeeds: 5 boxes under kind GC take 60 from the counted
    // stock, 100 - 60 = 40.
    EXPECT_NO_THROW(kv::GravaAjusteEstoque("X", "GC", {item(100, 1002, "12", 'S', "5")}, 10, 55));
    EXPECT_EQ(estoque(100, "estqtdecont"), "40.00");
}

// Another workstation takes 50 units out between the entry of the item
// (checked then) and the save: the save waits for its row, reads the stock
// it left and fails with nothing moved.
TEST_F(AjustesEstoque, AnotherWorkstationTakingStockOutBeforeTheSaveMakesItFail)
{
    // 7 boxes (84) leave 16, so the item passes when entered.
    const kv::ItemAjuste saida = item(100, 1002, "12", 'S', "7");
    ASSERT_EQ(recusa([&] { kv::ConfereItemAjuste(saida, 10); }), QString());
    // The second connection posts a 50-unit exit of product 100 and keeps its transaction open, so
    // its row stays locked.
    auto b = outraEstacao();
    b->StartTransaction();
    executaEm(b.get(), "select f_insert_estmv(10, 100, 1001, 'FARDO', 'FD', 1, 'S', 'GC', 50, 'VENDA', 'VENDA', 0, 66)");
    // Commits the second connection only after the fixture's session is seen waiting on a lock, so
    // the save is sure to be blocked first.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        b->Commit();
    });
    // Once released, the save reads 50 in stock; 50 - 84 is below the 10 used, so it is refused.
    const QString m = recusa([&] { kv::GravaAjusteEstoque("X", "GC", {saida}, 10, 55); });
    terminaB.join();
    // "Qtde. Atual: 50" shows the save read the stock committed by the other connection, not the
    // 100 seen when the item was checked.
    EXPECT_TRUE(m.contains("Qtde. Atual: 50\r\n")) << m.toStdString();
    EXPECT_EQ(noBanco("select count(*) from ajusteest"), "0");
    // Only the other workstation's movement (user 66) remains.
    EXPECT_EQ(noBanco("select string_agg(estmvcadusuparcod::text, ',') from estmv where estmvrotina is distinct from 'TESTE'"), "66");
    EXPECT_EQ(estoque(100), "50.00");
}

} // namespace
