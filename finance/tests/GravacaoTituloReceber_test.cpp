// The receivable a freight document hands to the receivables: written
// through the title module inside the caller's transaction, with its
// columns, its key and its instalment checks.

#include "finance/receivables/GravacaoTituloReceber.h"

#include "core/GanchosReceber.h"
#include "core/TControleTransacao.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"

#include <gtest/gtest.h>

namespace {

struct TituloDeDocumento : ::testing::Test, kv::test::BancoReceber {
    // setval to 700 makes the next value 701, the code the first test expects for the new title.
    TituloDeDocumento() { tdb.exec("create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700)"); }

    // The first instalment is always 75 and the total 150, so segunda decides whether the
    // instalments add up: "75" does, "70" leaves 145.
    static kv::TituloReceber Titulo(const char *segunda)
    {
        const QDateTime momento(QDate(2026, 3, 5), QTime(16, 40, 12));
        kv::TituloReceber t;
        t.empresa = 10;
        t.tipo = QStringLiteral("CRC");
        t.modulo = QStringLiteral("FT");
        t.parceiro = 50;
        t.documento = 101;
        t.serie = QStringLiteral("1");
        t.previsao = QStringLiteral("N");
        t.emissao = momento;
        t.valorTotal = kv::Decimal::fromString(u"150");
        t.funcionario = 101;
        t.devedor = 50;
        t.carteira = 1;
        t.conta = 1;
        t.centroCusto = 3;
        t.notaFiscal = QStringLiteral("101");
        t.cte = 9;
        // Instalment i falls due on the 5th of month 3 + i, April and May; both take charge type
        // 2, status A, employee 101 and the same launch moment.
        for (int i = 1; i <= 2; ++i)
            t.parcelas.push_back({i, QDate(2026, 3 + i, 5),
                                  kv::Decimal::fromString(i == 1 ? QStringLiteral("75") : QString::fromLatin1(segunda)),
                                  2, QStringLiteral("A"), 101, momento});
        return t;
    }
};

TEST_F(TituloDeDocumento, TheTitleJoinsTheCallersTransactionWithTheColumnsItWasGiven)
{
    // The address of this local serves as the owner key; the same address must open, confirm or
    // undo the transaction.
    const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    const int codigo = kv::GravaTituloReceberComModulo(Titulo("75"));
    EXPECT_EQ(codigo, 701);
    // The write must leave the transaction open for the owner to commit at the next line.
    EXPECT_TRUE(vuzov->InTransaction()) << "the caller commits";
    TControleTransacao::ConfirmarTransacao(&dono);

    // cpr_d_competencia keeps only the date of the emission moment; the total, partner and module
    // come through as given.
    EXPECT_EQ(tdb.scalar("select concat_ws('|', cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, "
                         "cprdocserie, cprprev, cprdemi, cpr_d_competencia, cprvt, cprfunparcod, cprdevparcod, "
                         "cpr_cart_codigo, cpr_conta_id, cpr_cc_id, cpr_notafiscal, cprctecod) from cpr"),
              "10|701|CRC|FT|50|101|1|N|2026-03-05 16:40:12|2026-03-05|150|101|50|1|1|3|101|9");
    // The original due date and original charge type repeat the current ones, and both timestamps
    // come from the title's moment.
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws('|', cprpgcprcod, cprpgcod, cprpgdvenc, cprpgdvenco, cprpgv, "
                         "cprpgtccod, cprpgtccodo, cprpgsta, cprpgfunparcod, cprpg_d_lanc, cprpg_d_competencia), "
                         "' ; ' order by cprpgcod) from cprpg"),
              "701|1|2026-04-05|2026-04-05|75|2|2|A|101|2026-03-05 16:40:12|2026-03-05 16:40:12 ; "
              "701|2|2026-05-05|2026-05-05|75|2|2|A|101|2026-03-05 16:40:12|2026-03-05 16:40:12");
}

TEST_F(TituloDeDocumento, ARefusedTitleAndTheCallersRollbackLeaveNothing)
{
    const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    // Falha gives the message of the exception the write throws: 75 + 70 does not match 150.
    EXPECT_EQ(Falha([] { kv::GravaTituloReceberComModulo(Titulo("70")); }),
              "Valor total da conta não confere com o valor total das parcelas.");
    // A valid title is written in the same transaction after the refusal, so the rollback below
    // has something to undo.
    kv::GravaTituloReceberComModulo(Titulo("75"));
    TControleTransacao::DesfazerTransacao(&dono);
    // Both tables empty means the owner's rollback undid the accepted write too.
    EXPECT_EQ(tdb.scalar("select count(*) from cpr"), "0");
    EXPECT_EQ(tdb.scalar("select count(*) from cprpg"), "0");
}

} // namespace
