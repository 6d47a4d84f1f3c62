// What the database keeps at every commit, whatever the writer: stock and
// pending stock move only by the movements written in the same
// transaction, reserved and blocked stock equal their recount, and free
// stock does not go below zero where the company forbids selling without
// stock. Each case is one transaction as a writer would send it.

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kv::test::TestDatabase;

// Product 9001 (ARROZ) in company 901 (which forbids selling without
// stock) and in company 902 (which allows it): 100 in stock, 10 pending
// there, nothing reserved or blocked. Order 1 of 901 is open ('AA') without
// lines; entry 1 of 901 awaits its update under operation 1 (a purchase
// that posts and blocks), without lines.
const char *const kEstoques = R"(
insert into conf (confempparcod, conftravaprodutosemestoque) values (901, 'S'), (902, 'N');
insert into pro (procod, prodes) values (9001, 'ARROZ');
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estqtderes, estqtdebloq, estqtdepend, estqtdediverg)
values (9001, 901, 100, 100, 0, 0, 10, 0), (9001, 902, 100, 100, 0, 0, 10, 0);
insert into pv (pvcod, pvempparcod, pvsta) values (1, 901, 'AA');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, opnf_nao_mov_est,
                  opnfbloqest) values (1, 'COMPRA', 'E', 'CO', 'NF', 1, 'G', 'N', 'N');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta) values (1, 901, 1, 1, '1', 1, 'NA');
)";

const char *const kMovimento =
    "select f_insert_estmv(%1, 9001, null, 'UN', 'UN', 1, '%2', '%3', %4, 'TESTE', 'TESTE', 0, 0);";
const char *const kPendente =
    "select f_insert_estpendmv(%1, 9001, null, 'UN', 'UN', 1, '%2', 'G', %3, 'TESTE', 'TESTE', 0, 0);";

QString movimento(int empresa, const char *natureza, const char *especie, const char *qtde)
{
    return QString::fromLatin1(kMovimento).arg(empresa).arg(QLatin1String(natureza), QLatin1String(especie),
                                                              QLatin1String(qtde));
}

QString pendente(int empresa, const char *natureza, const char *qtde)
{
    return QString::fromLatin1(kPendente).arg(empresa).arg(QLatin1String(natureza), QLatin1String(qtde));
}

struct ConferenciaEstoque : ::testing::Test {
    TestDatabase db{QString::fromLatin1(kEstoques)};

    // The transaction's refusal, empty when it committed.
    QString transacao(const QString &sql) const
    {
        try {
            db.exec(sql);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0);
        }
        return QString();
    }
    // Stock, pending, reserved, blocked of the product in the company.
    QString figuras(int empresa = 901) const
    {
        return db.scalar(QStringLiteral("select concat_ws('/', trim_scale(estqtde), trim_scale(estqtdepend), "
                                        "trim_scale(estqtderes), trim_scale(estqtdebloq)) from est where estprocod = "
                                        "9001 and estempparcod = %1")
                             .arg(empresa));
    }
};

TEST_F(ConferenciaEstoque, ATransactionLeavingStockUntrueIsRefusedWithItsFiguresAndLeavesNothing)
{
    const struct {
        const char *nome;
        QString sql;
        const char *recusa;  // empty: committed
        const char *depois;  // stock/pending/reserved/blocked of 901
    } casos[] = {
        {"raw stock", QStringLiteral("update est set estqtde = estqtde + 1 where estprocod = 9001 and estempparcod = 901"),
         "ERROR:  O estoque do produto 9001 - ARROZ na empresa 901 passou de 100 para 101 sem os movimentos que o "
         "expliquem (os movimentos desta transação somam 0). Nada foi gravado.",
         "100/10/0/0"},
        {"movement", movimento(901, "E", "G", "5"), "", "105/10/0/0"},
        {"movement then raw", movimento(901, "S", "GC", "5")
                                      + "update est set estqtde = estqtde + 1 where estprocod = 9001 and estempparcod = 901",
         "ERROR:  O estoque do produto 9001 - ARROZ na empresa 901 passou de 105 para 101 sem os movimentos que o "
         "expliquem (os movimentos desta transação somam -5). Nada foi gravado.",
         "105/10/0/0"},
        {"raw then movement", "update est set estqtde = estqtde - 2 where estprocod = 9001 and estempparcod = 901;"
                              + movimento(901, "E", "G", "2"),
         "ERROR:  O estoque do produto 9001 - ARROZ na empresa 901 passou de 105 para 105 sem os movimentos que o "
         "expliquem (os movimentos desta transação somam 2). Nada foi gravado.",
         "105/10/0/0"},
        // The accounting stock's movement leaves the stock as it is.
        {"accounting movement", movimento(901, "E", "C", "7"), "", "105/10/0/0"},
        {"raw pending", QStringLiteral("update est set estqtdepend = 0 where estprocod = 9001 and estempparcod = 901"),
         "ERROR:  O estoque pendente do produto 9001 - ARROZ na empresa 901 passou de 10 para 0 sem os movimentos que "
         "o expliquem (os movimentos desta transação somam 0). Nada foi gravado.",
         "105/10/0/0"},
        {"pending movement", pendente(901, "S", "4"), "", "105/6/0/0"},
        // A movement claiming another transaction is still this one's.
        {"movement claiming another transaction",
         QStringLiteral("update est set estqtde = estqtde + 3 where estprocod = 9001 and estempparcod = 901;"
                        "insert into estmv (estmvempparcod, estmvprocod, estmvnatcod, estmvesp, estmvqtde, "
                        "estmvuvemult, estmvxact) values (901, 9001, 'E', 'G', 3, 1, '1')"),
         "", "108/6/0/0"},
        {"raw reservation", QStringLiteral("update est set estqtderes = 5 where estprocod = 9001 and estempparcod = 901"),
         "ERROR:  O estoque reservado do produto 9001 - ARROZ na empresa 901 é 5 mas os pedidos e ordens de produção "
         "reservam 0. Nada foi gravado.",
         "108/6/0/0"},
        {"order line and its recount",
         QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtdeate, pviuvemult) values "
                        "(901, 1, 1, 9001, 2, 3); select f_tratar_reserva(901, array[9001])"),
         "", "108/6/6/0"},
        {"reservation moved by what the order holds",
         QStringLiteral("update pvi set pviqtdeate = 1 where pvipvcod = 1; update est set estqtderes = estqtderes - 3 "
                        "where estprocod = 9001 and estempparcod = 901"),
         "", "108/6/3/0"},
        // A change of the order's lines that touches the stock row and
        // forgets the recount.
        {"line changed, reservation left",
         QStringLiteral("update pvi set pviqtdeate = 4 where pvipvcod = 1;") + movimento(901, "E", "G", "1"),
         "ERROR:  O estoque reservado do produto 9001 - ARROZ na empresa 901 é 3 mas os pedidos e ordens de produção "
         "reservam 12. Nada foi gravado.",
         "108/6/3/0"},
        {"raw blocked", QStringLiteral("update est set estqtdebloq = 8 where estprocod = 9001 and estempparcod = 901"),
         "ERROR:  O estoque bloqueado do produto 9001 - ARROZ na empresa 901 é 8 mas as entradas com estoque bloqueado "
         "somam 0. Nada foi gravado.",
         "108/6/3/0"},
        {"entry line and its recount",
         QStringLiteral("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult) values (1, 9001, 1, 2, 4);"
                        "select f_estoque_refaz(901, 'estqtdebloq', array[9001])"),
         "", "108/6/3/8"},
        // Free stock is 108 - 3 - 8 - 6 = 91: 92 would take it below zero.
        {"free stock below zero", movimento(901, "S", "G", "92"),
         "ERROR:  O estoque livre do produto 9001 - ARROZ na empresa 901 ficaria em -1 (era 91), e a empresa não vende "
         "produto sem estoque. Nada foi gravado.",
         "108/6/3/8"},
        {"free stock to zero", movimento(901, "S", "G", "91"), "", "17/6/3/8"},
        // A change undone by its savepoint leaves nothing to explain.
        {"savepoint rolled back",
         QStringLiteral("begin; savepoint a; update est set estqtde = 0 where estprocod = 9001; rollback to savepoint a; "
                        "update est set estcre = 1 where estprocod = 9001; commit"),
         "", "17/6/3/8"},
        // A writer asking for its constraints at once is checked at once.
        {"constraints immediate",
         QStringLiteral("begin; set constraints all immediate; update est set estqtde = estqtde + 1 where estprocod = "
                        "9001 and estempparcod = 901; commit"),
         "ERROR:  O estoque do produto 9001 - ARROZ na empresa 901 passou de 17 para 18 sem os movimentos que o "
         "expliquem (os movimentos desta transação somam 0). Nada foi gravado.",
         "17/6/3/8"},
        // The columns the check keeps are the triggers' to write.
        {"forged starting figure",
         QStringLiteral("update est set estqtde = estqtde + 1, estqtdeini = estqtde + 1, estxact = null where "
                        "estprocod = 9001 and estempparcod = 901"),
         "ERROR:  O estoque do produto 9001 - ARROZ na empresa 901 passou de 17 para 18 sem os movimentos que o "
         "expliquem (os movimentos desta transação somam 0). Nada foi gravado.",
         "17/6/3/8"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(transacao(c.sql), QString::fromUtf8(c.recusa));
        EXPECT_EQ(figuras(), c.depois);
        db.exec("rollback");  // a refused explicit transaction leaves its block open
    }
    // Company 902 sells without stock: its free stock may go below zero.
    EXPECT_EQ(transacao(movimento(902, "S", "G", "95")), QString());
    EXPECT_EQ(figuras(902), "5/10/0/0");
    // A transaction that does not lower free stock below zero any further
    // is not blamed for it.
    db.exec("update conf set conftravaprodutosemestoque = 'S' where confempparcod = 902");
    EXPECT_EQ(transacao(QStringLiteral("update est set estcre = 2 where estprocod = 9001 and estempparcod = 902")),
              QString());
    EXPECT_EQ(transacao(movimento(902, "E", "G", "1")), QString());
    EXPECT_EQ(transacao(movimento(902, "S", "G", "1")),
              "ERROR:  O estoque livre do produto 9001 - ARROZ na empresa 902 ficaria em -5 (era -4), e a empresa não "
              "vende produto sem estoque. Nada foi gravado.");
}

// A new stock row is a change from nothing: inserted with stock, pending,
// reserved or blocked stock that nothing in its transaction explains, or
// with free stock below zero where the company forbids it, it is refused at
// commit and the row is not there; the empty row a register writes, or a
// row with the movement of its stock, is kept.
TEST_F(ConferenciaEstoque, AStockRowInsertedWithFiguresNothingExplainsIsRefusedAtCommit)
{
    db.exec("insert into pro (procod, prodes) values (9002, 'FEIJAO')");
    const QString insere = QStringLiteral("insert into est (estprocod, estempparcod, %1) values (9002, %2, %3)");
    const struct {
        const char *nome;
        QString sql;
        const char *recusa;  // empty: committed
    } casos[] = {
        {"stock", insere.arg(QLatin1String("estqtde")).arg(901).arg(5),
         "ERROR:  O estoque do produto 9002 - FEIJAO na empresa 901 passou de 0 para 5 sem os movimentos que o "
         "expliquem (os movimentos desta transação somam 0). Nada foi gravado."},
        {"pending", insere.arg(QLatin1String("estqtdepend")).arg(901).arg(3),
         "ERROR:  O estoque pendente do produto 9002 - FEIJAO na empresa 901 passou de 0 para 3 sem os movimentos que "
         "o expliquem (os movimentos desta transação somam 0). Nada foi gravado."},
        {"reserved", insere.arg(QLatin1String("estqtderes")).arg(901).arg(2),
         "ERROR:  O estoque reservado do produto 9002 - FEIJAO na empresa 901 é 2 mas os pedidos e ordens de "
         "produção reservam 0. Nada foi gravado."},
        {"blocked", insere.arg(QLatin1String("estqtdebloq")).arg(901).arg(1),
         "ERROR:  O estoque bloqueado do produto 9002 - FEIJAO na empresa 901 é 1 mas as entradas com estoque "
         "bloqueado somam 0. Nada foi gravado."},
        {"divergent, free below zero", insere.arg(QLatin1String("estqtdediverg")).arg(901).arg(4),
         "ERROR:  O estoque livre do produto 9002 - FEIJAO na empresa 901 ficaria em -4 (era 0), e a empresa não "
         "vende produto sem estoque. Nada foi gravado."},
        // A copy of another company's row brings its figures, not their
        // movements.
        {"copied row",
         QStringLiteral("insert into est (estprocod, estempparcod, estqtde) select 9002, 903, estqtde from est where "
                        "estprocod = 9001 and estempparcod = 901"),
         "ERROR:  O estoque do produto 9002 - FEIJAO na empresa 903 passou de 0 para 100 sem os movimentos que o "
         "expliquem (os movimentos desta transação somam 0). Nada foi gravado."},
        {"with its movement",
         insere.arg(QLatin1String("estqtdecont")).arg(901).arg(0)
             + QStringLiteral("; select f_insert_estmv(901, 9002, null, 'UN', 'UN', 1, 'E', 'G', 5, 'TESTE', 'TESTE', "
                              "0, 0)"),
         ""},
        {"empty, as a register writes it",
         QStringLiteral("insert into est (estprocod, estempparcod) values (9002, 902)"), ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(transacao(c.sql), QString::fromUtf8(c.recusa));
    }
    EXPECT_EQ(db.scalar("select string_agg(concat_ws('/', estempparcod, trim_scale(estqtde), trim_scale(estqtdepend), "
                        "trim_scale(estqtderes), trim_scale(estqtdebloq), trim_scale(coalesce(estqtdediverg, 0))), "
                        "' ' order by estempparcod) from est where estprocod = 9002"),
              "901/5/0/0/0/0 902/0/0/0/0/0");
}

// The invoicing gives a line served but not carried to divergence; the
// recount then counts that line no more, so whoever recounts later finds
// the reservation where the invoicing left it, and the same step again
// gives nothing twice.
TEST_F(ConferenciaEstoque, ALineGivenToDivergenceIsNoLongerReservedByTheRecount)
{
    // Order 3, in separation: 5 boxes of 6 served and not carried, 1 carried.
    db.exec("insert into pv (pvcod, pvempparcod, pvsta) values (3, 901, 'MP');"
            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviqtdeatecar, "
            "pviuvemult) values (901, 3, 1, 9001, 5, 5, 0, 6), (901, 3, 2, 9001, 1, 1, 1, 6);"
            "select f_tratar_reserva(901, array[9001])");
    EXPECT_EQ(figuras(), "100/10/36/0");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(transacao("select f_reserva_para_divergencia(901, array[3])"), QString());
        EXPECT_EQ(figuras(), "100/10/6/0");
        EXPECT_EQ(db.scalar("select trim_scale(estqtdediverg) from est where estprocod = 9001 and estempparcod = 901"),
                  "30");
        db.exec("select f_tratar_reserva(901)");
        EXPECT_EQ(figuras(), "100/10/6/0");
    }
    // A copy of the order reserves its lines in full.
    db.exec("insert into pv (pvcod, pvempparcod, pvsta) values (2, 901, 'AA');"
            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviqtdeatecar, "
            "pviuvemult) select 901, 2, pviseq, pviprocod, pviqtde, pviqtdeate, pviqtdeatecar, pviuvemult from pvi "
            "where pvipvcod = 3; select f_tratar_reserva(901, array[9001])");
    EXPECT_EQ(figuras(), "100/10/42/0");
}

// An entry under an operation of entries with blocked stock keeps its
// units blocked after its update, as the update's release and the recount
// answer alike; any other entry's units are released by it.
TEST_F(ConferenciaEstoque, AnEntryWithBlockedStockStaysBlockedAfterItsUpdateAndAnyOtherIsReleased)
{
    const struct {
        const char *bloqest, *tipo, *depois;
    } casos[] = {{"N", "CO", "0"}, {"S", "CO", "8"}, {"S", "BO", "0"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.bloqest) + c.tipo);
        db.exec(QStringLiteral("update nf set nfsta = 'NA' where nfcod = 1; update opnf set opnfbloqest = '%1', "
                               "opnftopnfcod = '%2' where opnfcod = 1; delete from nfi; insert into nfi (nfinfcod, "
                               "nfiprocod, nfiuvecod, nfiqtde, nfiuvemult) values (1, 9001, 1, 2, 4); select "
                               "f_estoque_refaz(901, 'estqtdebloq', array[9001])")
                    .arg(QLatin1String(c.bloqest), QLatin1String(c.tipo)));
        EXPECT_EQ(figuras(), "100/10/0/8");
        db.exec("update nf set nfsta = 'SA' where nfcod = 1; select f_estoque_refaz(901, 'estqtdebloq', array[9001])");
        EXPECT_EQ(figuras(), QStringLiteral("100/10/0/%1").arg(QLatin1String(c.depois)));
    }
}

} // namespace
