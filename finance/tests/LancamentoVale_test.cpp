// Employee vouchers: what one save writes, the alteration that retires and
// recreates, the deletion whole or not at all, neither on a closed day, the refusals of vouchers with
// settled documents, and a second workstation settling a voucher while it is
// altered.

#include "finance/receivables/LancamentoVale.h"
#include "finance/receivables/RenegociacaoVale.h"

#include "core/TControleTransacao.h"
#include "core/SqlHelpers.h"
#include "finance/tests/ApoioReceber.h"
#include "finance/tests/ApoioVales.h"

#include <gtest/gtest.h>

namespace {

using kv::DadosVale;
using kv::Decimal;

// Exercises saving, altering and deleting employee vouchers against the test database from
// BancoReceber, and checks the rows written after each call. The fixture seeds the title sequence
// at 700, adds partner 60 and collection type 5, so the first voucher saved is expected to get
// title 701. Contagem and Tudo take snapshots of the tables. A refused or failed call is then
// shown to leave the database unchanged by comparing a snapshot taken before it with one taken
// after. Several tests also require TControleTransacao::Dono() to be null at the end, so no
// transaction owner is left behind. The last test uses SegundaEstacao to settle the document from
// a second connection while the alteration runs.
const QDateTime Operacao(QDate(2026, 3, 25), QTime(14, 5, 0));

struct Vales : ::testing::Test, kv::test::BancoReceber {
    // Owner object handed to every GravaVale and ExcluiVale call in these tests.
    QObject dono;

    Vales()
    {
        // setval to 700 makes the next title 701, which the save test expects; partner 60 is the
        // new debtor in the alteration test, and type 5 is the collection type the instalment and
        // document are expected to carry.
        tdb.exec("create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);"
                 "insert into par (parcod, pardes) values (60, 'JOAO FUNCIONARIO');"
                 "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(5, 'VALE', 'VL', 'N', 'S', 'N', 'S');");
    }
    // The standard voucher is 150 for partner 50 by default, and its observation ADIANTAMENTO must
    // reappear on the document row.
    static DadosVale Vale(int parceiro = 50)
    {
        DadosVale v = kv::test::ValeDeTeste(parceiro, Decimal(150));
        v.Observacao = QStringLiteral("ADIANTAMENTO");
        return v;
    }
    // Counts of title, instalment, document, history, link, movement and
    // movement status rows.
    QString Contagem() const
    {
        // The eighth count is rateio_conta, which a plain save leaves at 0 and the
        // settled-document test fills with one row.
        return noBanco("select concat_ws(' ', (select count(*) from cpr), (select count(*) from cprpg), (select "
                       "count(*) from doc), (select count(*) from docs), (select count(*) from cde), (select count(*) "
                       "from cxmv), (select count(*) from cxmvs), (select count(*) from rateio_conta))");
    }
    QString Tudo() const
    {
        // Adds each document's code, status, debtor, observation and movement, and each movement's
        // status, so a status change shows up even when every count stays the same.
        return Contagem() + QLatin1Char('|')
               + noBanco("select string_agg(concat_ws(' ', doccod, docsta, docdevparcod, docobs, doccxmvcod), ' | ' "
                         "order by doccod) from doc")
               + QLatin1Char('|')
               + noBanco("select string_agg(concat_ws(' ', cxmvcod, cxmvsta), ' ' order by cxmvcod) from cxmv");
    }
};

TEST_F(Vales, TheDefaultDueDateIsTheFirstOfTheNextMonth)
{
    // Covers a mid-month day, a month end into a shorter month, and a year end, e.g. 31/12/2026
    // gives 01/01/2027.
    const std::pair<QDate, QDate> casos[] = {{QDate(2026, 3, 15), QDate(2026, 4, 1)},
                                             {QDate(2026, 1, 31), QDate(2026, 2, 1)},
                                             {QDate(2026, 12, 31), QDate(2027, 1, 1)}};
    for (const auto &[hoje, vencimento] : casos)
        EXPECT_EQ(kv::VencimentoPadraoVale(hoje), vencimento) << hoje.toString(Qt::ISODate).toStdString();
}

TEST_F(Vales, ANewVoucherWritesOneOfEachRowLinkedToItsMovement)
{
    // Without v.Titulo set, the call is a new save and returns the title drawn from the sequence.
    const int titulo = kv::GravaVale(&dono, Vale(), Operacao, 101);
    EXPECT_EQ(titulo, 701);
    // Exactly one row in every table except rateio_conta.
    EXPECT_EQ(Contagem(), "1 1 1 1 1 1 1 0");
    // The title carries partner 50 as both partner and debtor, value 150, the posting moment
    // Operacao and 101, the last argument of GravaVale, in cprfunparcod.
    EXPECT_EQ(noBanco("select concat_ws(' ', cprtipo, cprmodg, cprparcod, cprdevparcod, cprvt, cprnat, cprprev, "
                      "cpr_cart_codigo, cpr_conta_id, cpr_cc_id, cprdlan, cprfunparcod) from cpr"),
              "CRV MA 50 50 150 A N 1 2 3 2026-03-25 14:05:00 101");
    // The single instalment falls due on the default date 01/04/2026 that follows the 25/03
    // posting, and cprpgdvenco keeps the posting day.
    EXPECT_EQ(noBanco("select concat_ws(' ', cprpgcprcod, cprpgcod, cprpgv, cprpgdvenc::date, cprpgtccod, cprpgsta, "
                      "cprpgdvenco) from cprpg"),
              "701 1 150 2026-04-01 5 E 2026-03-25");
    // The document's one history row joins its status LA with 101, and its cde link points to
    // instalment 701/1.
    EXPECT_EQ(noBanco("select concat_ws(' ', doctipo, docsta, docv, docdvenc::date, doctccod, docdevparcod, docobs, "
                      "doc_vale, doc_conta_id, doc_cc_id, docdsta, (select concat(docsdocsta, docsfunparcod) from docs "
                      "where docsdoccod = doccod), (select cdecprpgcprcod || '/' || cdecprpgcod from cde where "
                      "cdedoccod = doccod)) from doc"),
              "CRV LA 150 2026-04-01 5 50 ADIANTAMENTO FUN 2 3 2026-03-25 14:05:00 LA101 701/1");
    // The movement's cxmv_d_conc is 22/03 while its posting moment is 25/03, and the closed-day
    // test depends on that 22/03 date.
    EXPECT_EQ(noBanco("select concat_ws(' ', trim(tcxmvsigla), cxmvtipo, cxmvcxcod, cxmvv, cxmvsta, cxmv_conta_id, "
                      "cxmv_cc_id, cxmv_d_conc, cxmvdlanc, cxmvscxmvsta, cxmvsdhi, cxmvsdhf, cxmvsobs) from doc join "
                      "cxmv on cxmvcod = doccxmvcod and cxmvdoccod = doccod join tcxmv on tcxmvcod = cxmvtcxmvcod join "
                      "cxmvs on cxmvscxmvcod = cxmvcod"),
              "VL D 2 150 B 2 3 2026-03-22 2026-03-25 14:05:00 B 2026-03-25 14:05:00 2026-03-25 14:05:00 "
              "Movimento referente a lançamento de Vale.");
}

TEST_F(Vales, TheSaveRefusesBeforeWritingAnything)
{
    // Each case blanks one required field and names the exact message expected.
    struct Caso {
        void (*muda)(DadosVale &);
        const char *mensagem;
    };
    const Caso casos[] = {
        {[](DadosVale &v) { v.Caixa = 0; }, "Informe o Caixa."},
        {[](DadosVale &v) { v.CentroCusto = 0; }, "Informe o Centro de custo."},
        {[](DadosVale &v) { v.Cobranca = 0; }, "Informe o tipo de cobrança da parcela."},
        {[](DadosVale &v) { v.Valor = Decimal(); }, "Valor deve ser maior que zero."},
    };
    // Each case starts from a fresh voucher, so only one field is wrong at a time.
    for (const Caso &c : casos) {
        DadosVale v = Vale();
        c.muda(v);
        EXPECT_EQ(Falha([&] { kv::GravaVale(&dono, v, Operacao, 101); }), c.mensagem);
    }
    // Renaming the VL acronym makes the movement type lookup fail, which is the last refusal
    // checked before anything is written.
    tdb.exec("update tcxmv set tcxmvsigla = 'XX' where tcxmvsigla = 'VL'");
    EXPECT_EQ(Falha([&] { kv::GravaVale(&dono, Vale(), Operacao, 101); }),
              "Não existe um tipo de movimentação com a sigla \"VL\".");
    // None of the five refused saves left a row behind.
    EXPECT_EQ(Contagem(), "0 0 0 0 0 0 0 0");
}

TEST_F(Vales, NeitherTheSaveNorTheDeletionTouchesAClosedDay)
{
    // The voucher's movement counts on 22/03 on register 2.
    const int titulo = kv::GravaVale(&dono, Vale(), Operacao, 101);
    // A closing for company 10 on register 2 at 22/03 covers both the saved voucher's movement and
    // the movement of a new voucher posted at Operacao.
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 2, '2026-03-22')");
    const QString antes = Tudo();
    EXPECT_EQ(Falha([&] { kv::ExcluiVale(&dono, titulo, 10, 101); }), "Data de Lançamento não permitida. Caixa fechado.");
    // The refused deletion wrote nothing.
    EXPECT_EQ(Tudo(), antes);
    EXPECT_EQ(Falha([&] { kv::GravaVale(&dono, Vale(), Operacao, 101); }),
              "Data de Lançamento não permitida. Caixa fechado.");
    EXPECT_EQ(Tudo(), antes);
    // No transaction owner remains after either refusal.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(Vales, AnAlterationRetiresTheDocumentAndMovementAndMovesTheDebtorOfEveryDocument)
{
    DadosVale v = Vale();
    v.Titulo = kv::GravaVale(&dono, v, Operacao, 101);
    const QString antigo = noBanco("select doccod from doc");
    // The alteration passes the saved title back in v.Titulo, so GravaVale treats it as a change
    // of debtor and value, not a new voucher.
    v.Parceiro = 60;
    v.Valor = Decimal(200);
    // Posted one minute later, so the old document's EX history row sorts after its LA row by
    // time.
    EXPECT_EQ(kv::GravaVale(&dono, v, Operacao.addSecs(60), 101), v.Titulo);

    EXPECT_EQ(noBanco("select concat_ws(' ', cprparcod, cprdevparcod, cprvt) from cpr"), "60 60 200");
    // The old document stays as EX with value 150, its movement X and no cde link. The new one is
    // LA 200 with movement B and one link. Both now carry debtor 60.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', docsta, docdevparcod, docv, (select cxmvsta from cxmv where "
                      "cxmvcod = doccxmvcod), (select count(*) from cde where cdedoccod = doccod)), ' | ' order by "
                      "doccod) from doc"),
              "EX 60 150 X 0 | LA 60 200 B 1");
    EXPECT_EQ(noBanco("select string_agg(trim(docsdocsta), ' ' order by docsd, docsdocsta) from docs where docsdoccod = "
                      + antigo),
              "LA EX");
    // The instalment is recreated rather than added: still one row, now 200.
    EXPECT_EQ(noBanco("select concat_ws(' ', count(*), max(cprpgv)) from cprpg"), "1 200");
}

// A transfer keeps its other half's movement code in cxmvdoccod, and both
// numbers start at 1: a transfer half carrying the voucher document's code
// is none of the voucher's, and the alteration reverses only the voucher's
// own movement, with its status row.
TEST_F(Vales, AnAlterationLeavesATransferCarryingTheDocumentsNumberAlone)
{
    DadosVale v = Vale();
    v.Titulo = kv::GravaVale(&dono, v, Operacao, 101);
    const int documento = noBanco("select doccod from doc").toInt();
    // Movement 6002 is of kind TR and holds the voucher document's code in its document field, as
    // the comment above describes.
    Movimento(6002, 1, "TR", 4, "40", "2026-03-25", 10, documento);
    v.Valor = Decimal(200);
    kv::GravaVale(&dono, v, Operacao.addSecs(60), 101);
    // The unrelated movement keeps its B status.
    EXPECT_EQ(noBanco("select cxmvsta from cxmv where cxmvcod = 6002"), "B");
    // The voucher's own movement is now X with two status rows in time order: B from the save and
    // X carrying the reversal note.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(' ', cxmvsta, (select string_agg(cxmvscxmvsta || "
                                     "coalesce(':' || cxmvsobs, ''), ' ' order by cxmvsdhi, cxmvscxmvsta) from cxmvs "
                                     "where cxmvscxmvcod = cxmvcod)), ' | ') from cxmv where cxmvdoccod = %1 and "
                                     "cxmvcod <> 6002")
                          .arg(documento)),
              "X B:Movimento referente a lançamento de Vale. X:Estorno pela alteração do Vale.");
}

// Written off, advanced or in custody, the voucher's document holds money
// in the cash that only its own reversal gives back: neither altered nor
// deleted (a deletion cancelled an advanced one with its money left behind).
TEST_F(Vales, ASettledDocumentStopsTheAlterationAndTheDeletion)
{
    // Each of the three settled statuses must block both operations in the same way.
    for (const char *status : {"BA", "AN", "CS"}) {
        SCOPED_TRACE(status);
        // Emptying every table the voucher writes makes each pass start from one freshly saved
        // voucher.
        tdb.exec("delete from cxmvs; delete from cxmv; delete from docs; delete from cde; delete from doc; "
                 "delete from cprpg; delete from cpr; delete from rateio_conta");
        DadosVale v = Vale();
        v.Titulo = kv::GravaVale(&dono, v, Operacao, 101);
        // The rateio row makes the eighth count nonzero, so Tudo would reveal a partial deletion
        // removing it; the update then forces the status under test.
        tdb.exec(QStringLiteral("insert into rateio_conta (rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, "
                                "rc_perc) values (1, %1, 10, 2, 3, 100);"
                                "update doc set docsta = '%2'")
                     .arg(v.Titulo)
                     .arg(QLatin1String(status)));
        const QString antes = Tudo();
        // RecusaAlteracaoVale gives the refusal text directly, and GravaVale is expected to raise
        // that same text.
        EXPECT_EQ(kv::RecusaAlteracaoVale(v.Titulo, 10),
                  "Esse Vale possui títulos que já foram baixados.\n Não é possível fazer a alteração");
        EXPECT_EQ(Falha([&] { kv::GravaVale(&dono, v, Operacao, 101); }), kv::RecusaAlteracaoVale(v.Titulo, 10));
        EXPECT_EQ(Tudo(), antes);
        // The deletion has its own message, and neither refusal changes any row.
        EXPECT_EQ(Falha([&] { kv::ExcluiVale(&dono, v.Titulo, 10, 101); }),
                  "Exclusão cancelada!\nEsta conta possui parcelas que já foram baixadas; primeiro, deve-se "
                  "estornar a baixa destas parcelas !");
        EXPECT_EQ(Tudo(), antes);
    }
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

// Renegotiated, the voucher's debt lives on in the documents that replaced
// it: deleting it would drop the movement of the money handed out and cancel
// them, altering it would cancel them and hand the money out again.
TEST_F(Vales, ARenegotiatedVoucherIsNeitherAlteredNorDeleted)
{
    DadosVale v = Vale();
    v.Titulo = kv::GravaVale(&dono, v, Operacao, 101);
    const int documento = noBanco("select doccod from doc").toInt();
    kv::ParcelaVale parcela;
    parcela.Vencimento = QDate(2026, 5, 10);
    parcela.Cobranca = 5;
    parcela.Valor = Decimal(150);
    parcela.Conta = 2;
    parcela.Carteira = 1;
    parcela.Devedor = 50;
    parcela.Competencia = QDate(2026, 4, 1);
    // Renegotiates the voucher's LA document of 150 into one instalment of 150 due 10/05/2026. The
    // confirmation callback always answers true, and the clock is fixed at Operacao.
    kv::RenegociaVales({{{documento, QStringLiteral("LA"), Decimal(150), Decimal(), Decimal()}}, {parcela}, 2},
                       [](const QString &) { return true; }, [] { return Operacao; });
    // The original becomes RN and a new LA document holds the debt; the test stops here if the
    // renegotiation wrote anything else.
    ASSERT_EQ(noBanco("select string_agg(docsta, ' ' order by doccod) from doc"), "RN LA");
    const QString antes = Tudo();

    EXPECT_EQ(Falha([&] { kv::ExcluiVale(&dono, v.Titulo, 10, 101); }),
              "Exclusão cancelada!\nEsse Vale foi renegociado; seus documentos seguem nos títulos da renegociação.");
    EXPECT_EQ(Tudo(), antes);
    EXPECT_EQ(kv::RecusaAlteracaoVale(v.Titulo, 10), "Esse Vale foi renegociado.\n Não é possível fazer a alteração");
    v.Valor = Decimal(90);
    // Even with a changed value, the save refuses with the renegotiation text before writing.
    EXPECT_EQ(Falha([&] { kv::GravaVale(&dono, v, Operacao, 101); }), kv::RecusaAlteracaoVale(v.Titulo, 10));
    EXPECT_EQ(Tudo(), antes);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(Vales, AFailureInTheMiddleOfTheDeletionLeavesTheVoucherWhole)
{
    const int titulo = kv::GravaVale(&dono, Vale(), Operacao, 101);
    // The trigger raises on every instalment delete, so ExcluiVale fails partway through, and the
    // check shows that the steps already taken were undone.
    tdb.exec("create function falha_cprpg() returns trigger language plpgsql as $$ begin raise exception "
             "'falha na parcela'; end $$; create trigger falha_cprpg before delete on cprpg for each row execute "
             "function falha_cprpg()");
    const QString antes = Tudo();
    // contains is used because the database error text wraps the trigger's message.
    EXPECT_TRUE(Falha([&] { kv::ExcluiVale(&dono, titulo, 10, 101); }).contains("falha na parcela"));
    EXPECT_EQ(Tudo(), antes);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(Vales, AVoucherSettledFromASecondWorkstationDuringTheAlterationIsNotAltered)
{
    DadosVale v = Vale();
    v.Titulo = kv::GravaVale(&dono, v, Operacao, 101);
    const QString antes = Tudo();
    // B writes the document off and holds its transaction open.
    kv::test::SegundaEstacao b(*this);
    // B's update is expected to stay uncommitted, holding the document, until emAEnquantoBTermina
    // lets it finish.
    b.emB([&] { ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where docsta = 'LA'")); });
    v.Valor = Decimal(90);
    // Runs the alteration on A while B finishes and returns A's refusal. The expected text means
    // A's check saw B's committed BA, not the LA it read before.
    const QString recusa = b.emAEnquantoBTermina([&] { kv::GravaVale(&dono, v, Operacao, 101); });
    EXPECT_EQ(recusa, "Esse Vale possui títulos que já foram baixados.\n Não é possível fazer a alteração");
    // Only B's write remains: the earlier snapshot differs from the current one just by the
    // document's LA turned BA.
    EXPECT_EQ(Tudo(), QString(antes).replace(QLatin1String(" LA "), QLatin1String(" BA ")));
}

} // namespace
