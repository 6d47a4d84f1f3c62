// The settlement with receivables: instalment by instalment (documents by
// collection type, history, the 'EF' movement, the stamp once nothing is
// open, an instalment already linked, the refusals before anything is
// written, one unit per instalment), the renegotiation (totals compared as
// shown, every instalment linked to every document, customer credit,
// change, return credit, all or nothing), and two workstations at once.

#include "finance/receivables/TServicoEfetivacaoComContas.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/receivables/ValidaCaixaFechado.h"
#include "finance/tests/ApoioEfetivacao.h"
#include "platform/db/TDatabase.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::test::ListaDocumentos;
using kv::test::ListaParcelas;

struct Efetivacao : ::testing::Test, kv::test::BancoEfetivacao {
    Efetivacao()
    {
        // Invoice 7001 (300): title 1 with an instalment cancelled at once,
        // one written off and posted, one by bank slip; title 2 with a bank
        // slip instalment of its own.
        Nota(7001, "400");
        Titulo(1, 7001);
        Titulo(2, 7001);
        Parcela(1, 1, "100", 11);
        Parcela(1, 2, "100.004", 12, "cprpgnumdoc = 'CX-77'");
        Parcela(1, 3, "100", 13, "cprpgbancod = 1, cprpgag = '1234', cprpgcc = '5678', cprpgnn = '000123', "
                                 "cprpgbolimpresso = 'S', cprpg_arq_remessa = 'REM1'");
        Parcela(2, 1, "100", 13);
        tdb.exec("select setval('seq_doc', 1000); select setval('seq_cxmv', 500)");
    }

    QString Carimbo(int nota = 7001) const
    {
        return noBanco(QStringLiteral("select coalesce(nfefetusuparcod, 0) || ' ' || coalesce(nfefetdt::text, '-') from "
                                      "nf where nfcod = %1")
                           .arg(nota));
    }
};

TEST_F(Efetivacao, EachInstalmentBecomesADocumentItsCollectionTypeCancelsWritesOffOrLeavesOpen)
{
    ListaParcelas parcelas;
    parcelas.Marca({{1, 1}, {1, 2}, {1, 3}});
    TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &parcelas.ds);

    EXPECT_EQ(Parcelas(), "1/1E 1/2E 1/3E 2/1A");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doccod, docsta, docv, doctccod, docnum, docdvenc, "
                      "coalesce(docbancod, 0), docag, doccc, docnn, docbolimpresso, docparc, doc_arq_remessa, "
                      "doc_notafiscal, docdevparcod, docrcaparcod, doc_conta_id, doc_cc_id, doc_cart_codigo, "
                      "docefetcxcod, docdonocxcod, doc_cx_ef, docefetusuparcod, docfunparcod, doccarcod, "
                      "coalesce(doccxmvcod, 0)), ' | ' order by doccod) from doc"),
              "1001 EX 100 11 NF1-1 2026-04-20 0   1/3 7001 50 60 1 3 1 1 1 1 101 101 900 0 | "
              "1002 BA 100.004 12 CX-77 2026-04-20 0   2/3 7001 50 60 1 3 1 1 1 1 101 101 900 501 | "
              "1003 LA 100 13 NF1-3 2026-04-20 1 1234 5678 000123 S 3/3 REM1 7001 50 60 1 3 1 1 1 1 101 101 900 0");
    // Every date the settlement writes is its one reading of the clock.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doccod, docdlan, docdsta, docefetdt, docdonodt, "
                      "coalesce(docdbai::text, '-'), coalesce(docdpag::text, '-')), ' | ' order by doccod) from doc"),
              "1001 2026-03-25 14:30:00 2026-03-25 14:30:00 2026-03-25 14:30:00 2026-03-25 14:30:00 - - | "
              "1002 2026-03-25 14:30:00 2026-03-25 14:30:00 2026-03-25 14:30:00 2026-03-25 14:30:00 "
              "2026-03-25 14:30:00 2026-03-25 14:30:00 | "
              "1003 2026-03-25 14:30:00 2026-03-25 14:30:00 2026-03-25 14:30:00 2026-03-25 14:30:00 - -");
    EXPECT_EQ(noBanco("select string_agg(docsdoccod || docsdocsta || ' ' || docsd || ' ' || docsfunparcod, ' | ' "
                      "order by docsdoccod, ctid) from docs"),
              "1001LA 2026-03-25 14:30:00 101 | 1001EX 2026-03-25 14:30:00 101 | 1002LA 2026-03-25 14:30:00 101 | "
              "1002BA 2026-03-25 14:30:00 101 | 1003LA 2026-03-25 14:30:00 101");
    EXPECT_EQ(noBanco("select string_agg(cdecprpgcprcod || '/' || cdecprpgcod || '>' || cdedoccod, ' ' order by "
                      "cdedoccod) from cde"),
              "1/1>1001 1/2>1002 1/3>1003");
    // One 'EF' money-in movement for the document written off and posted,
    // reconciled on the day the instalment was paid, with its closed
    // status interval.
    EXPECT_EQ(noBanco("select concat_ws(' ', cxmvcod, trim(tcxmvsigla), cxmvtipo, cxmvcxcod, cxmvv, cxmvnumdoc, "
                      "cxmv_conta_id, cxmv_cc_id, cxmvdoccod, cxmv_d_conc, cxmvdlanc, cxmvsta, cxmvfunparcod, "
                      "cxmvcarcod) from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod"),
              "501 EF C 1 100.004 CX-77 1 3 1002 2026-03-24 2026-03-25 14:30:00 B 101 0");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvscxmvcod, cxmvscxmvsta, cxmvsdhi, cxmvsdhf, cxmvsobs, "
                      "cxmvsparcod), ' | ') from cxmvs"),
              "501 B 2026-03-25 14:30:00 2026-03-25 14:30:00 Movimento referente a Efetivacao de Titulo. 101");
    // Title 2 still holds an open instalment: the invoice is not settled.
    EXPECT_EQ(Carimbo(), "0 -");
    EXPECT_FALSE(parcelas.q.Filtered());
    EXPECT_FALSE(parcelas.q.ControlsDisabled());

    // The call that settles its last open instalment stamps it.
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-26 09:15:00-03"));
    ListaParcelas resto;
    resto.Marca({{2, 1}});
    TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &resto.ds);
    EXPECT_EQ(Carimbo(), "101 2026-03-26 09:15:00");
}

TEST_F(Efetivacao, WithoutWriteOffNothingIsPostedAndTheTypeStillCancels)
{
    ListaParcelas parcelas;
    parcelas.Marca({{1, 1}, {1, 2}, {1, 3}, {2, 1}});
    TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarSemBaixa(1, 0, &parcelas.ds);
    EXPECT_EQ(Documentos(), "EX 100 11 | LA 100.004 12 | LA 100 13 | LA 100 13");
    EXPECT_EQ(noBanco("select count(*) from cxmv"), "0");
    EXPECT_EQ(Parcelas(), "1/1E 1/2E 1/3E 2/1E");
    EXPECT_EQ(Carimbo(), "101 2026-03-25 14:30:00");
}

TEST_F(Efetivacao, AnInstalmentAlreadyLinkedKeepsItsDocumentAndIsStillSettled)
{
    // A bank return linked instalment 2/1 to a document of its own; a
    // cancelled document does not count as its document.
    tdb.exec("insert into doc (docempparcod, doccod, docsta, docv) values (10, 950, 'LA', 100), (10, 951, 'EX', 100);"
             "insert into cde values (10, 2, 1, 950), (10, 1, 3, 951)");
    ListaParcelas parcelas;
    parcelas.Marca({{2, 1}, {1, 3}});
    TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &parcelas.ds);
    EXPECT_EQ(noBanco("select string_agg(cdecprpgcprcod || '/' || cdecprpgcod || '>' || cdedoccod, ' ' order by "
                      "cdecprpgcprcod, cdecprpgcod, cdedoccod) from cde"),
              "1/3>951 1/3>1001 2/1>950");
    EXPECT_EQ(Parcelas(), "1/1A 1/2A 1/3E 2/1E");
}

TEST_F(Efetivacao, RefusalsComeBeforeAnythingIsWritten)
{
    Nota(7002, "50", 50, "30.5");
    Titulo(3, 7002);
    Parcela(3, 1, "50", 13);
    Parcela(1, 4, "20", 14);  // a cheque without its bank data
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 2, '2026-03-25')");
    const QString antes = Tudo();
    const struct {
        const char *caso;
        int caixa;
        std::initializer_list<std::pair<int, int>> marcadas;
        const char *recusa;
    } casos[] = {
        {"no register", 0, {{1, 1}}, "Informe o Caixa para Efetivação"},
        {"register closed today", 2, {{1, 1}},
         "Data de Lançamento não permitida. Caixa fechado.\r\nUltimo Fechamento:25/03/2026\r\nData Lançamento  "
         ":25/03/2026"},
        {"a return credit left on a marked instalment's invoice", 1, {{1, 1}, {3, 1}},
         "É necessário primeiramente fazer o desdobramento da devolução.\r\nValor Dev.:30,50"},
        {"a cheque without its bank", 1, {{1, 1}, {1, 4}}, "Informe o Banco."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ListaParcelas parcelas;
        parcelas.Marca(c.marcadas);
        EXPECT_EQ(Falha([&] { TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(c.caixa, 900, &parcelas.ds); }),
                  QString::fromUtf8(c.recusa));
        EXPECT_EQ(Tudo(), antes);
        EXPECT_FALSE(parcelas.q.Filtered());
        EXPECT_FALSE(parcelas.q.ControlsDisabled());
    }
}

TEST_F(Efetivacao, AFailureUndoesTheInstalmentItHappenedOnAndKeepsTheOnesBefore)
{
    tdb.exec(R"(create function falha_cde() returns trigger language plpgsql as $$
                begin raise exception 'vinculo recusado'; end $$;
                create trigger falha_cde before insert on cde for each row when (new.cdecprpgcod = 3)
                  execute function falha_cde();)");
    ListaParcelas parcelas;
    parcelas.Marca({{1, 1}, {1, 2}, {1, 3}});
    EXPECT_TRUE(Falha([&] { TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &parcelas.ds); })
                    .contains(QStringLiteral("vinculo recusado")));
    // The first two stand whole; of the third nothing: no document, no
    // history, no link, still open.
    EXPECT_EQ(Parcelas(), "1/1E 1/2E 1/3A 2/1A");
    EXPECT_EQ(Documentos(), "EX 100 11 | BA 100.004 12");
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from docs), (select count(*) from cde), (select count(*) "
                      "from cxmv))"),
              "4 2 1");
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    // What it wrote is told beside the failure: the two settled, and the
    // third with why.
    const kv::ResultadoEfetivacao &escrito = kv::UltimaEfetivacao();
    EXPECT_EQ(escrito.caixa, 1);
    EXPECT_EQ(escrito.parcelas, 2);
    EXPECT_EQ(escrito.total, kv::Decimal::fromString(QStringLiteral("200.004")));
    ASSERT_EQ(escrito.puladas.size(), 1u);
    EXPECT_EQ(escrito.puladas[0].parcela, "7001-1/3");
    EXPECT_TRUE(escrito.puladas[0].motivo.contains(QStringLiteral("vinculo recusado")));

    // Inside a caller's transaction nothing is committed before the caller.
    tdb.exec("drop trigger falha_cde on cde");
    ListaParcelas resto;
    resto.Marca({{1, 3}, {2, 1}});
    db.StartTransaction();
    TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &resto.ds);
    EXPECT_EQ(Parcelas(), "1/1E 1/2E 1/3A 2/1A");
    db.Rollback();
    EXPECT_EQ(Parcelas(), "1/1E 1/2E 1/3A 2/1A");
}

// Workstation B does its part on a connection of its own and keeps its
// transaction open; then this workstation does its part, during which B
// commits as soon as this one waits for a lock B holds.
void DuasEstacoes(kv::test::BancoEfetivacao &banco, const std::function<void(TDatabase &)> &deB,
                  const std::function<void()> &deA)
{
    TDatabase b;
    b.SetConnectionString(banco.tdb.conninfo());
    b.Open();
    b.StartTransaction();
    vuzov = &b;
    TControleTransacao::DefineDatabase(&b);
    kv::test::FixaRelogio(banco.tdb, QStringLiteral("2026-03-25 14:30:00-03"));
    deB(b);
    vuzov = &banco.db;
    TControleTransacao::DefineDatabase(&banco.db);
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(banco.tdb);
        b.Commit();
    });
    deA();
    terminaB.join();
}

TEST_F(Efetivacao, TwoWorkstationsSettlingOneInstalmentLeaveOneDocument)
{
    kv::ResultadoEfetivacao resultadoA;
    ListaParcelas parcelas;
    parcelas.Marca({{1, 2}});
    // A listed the instalment open and settles it while B holds it: A waits,
    // then finds it settled and leaves it as B did.
    DuasEstacoes(
        *this,
        [](TDatabase &b) {
            ListaParcelas deB(&b);
            deB.Marca({{1, 2}});
            TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &deB.ds);
        },
        [&] { resultadoA = TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &parcelas.ds); });
    EXPECT_EQ(noBanco("select string_agg(cdedoccod::text, ' ') from cde where cdecprpgcprcod = 1 and cdecprpgcod = 2"),
              "1001");
    // A wrote nothing, and says so and why.
    EXPECT_EQ(resultadoA.parcelas, 0);
    EXPECT_EQ(resultadoA.Puladas(), "7001-1/2: já foi efetivada por outra estação.");
    EXPECT_EQ(Documentos(), "BA 100.004 12");
    EXPECT_EQ(noBanco("select count(*) || ' ' || (select count(*) from docs) from cxmv"), "1 2");

    // A renegotiation listed before it refuses the whole.
    ListaDocumentos documentos;
    documentos.Documento(12, "100");
    const QString antes = Tudo();
    EXPECT_EQ(Falha([&] {
                  TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(1, 900, &parcelas.ds,
                                                                                          &documentos.ds);
              }),
              QStringLiteral("A parcela 7001-1/2 não está mais em aberto: foi efetivada em outra estação."));
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(Efetivacao, AnInstalmentChangedWhileTheSettlementWaitsGetsADocumentOfItsNewValues)
{
    // A listed 1/2 (100.004 in cash, due 20/04) and 1/3 (bank slip); B
    // changes both before A's settlement reaches their rows: A waits, then
    // writes what the rows hold after B's commit, not what its list shows.
    ListaParcelas parcelas;
    parcelas.Marca({{1, 2}, {1, 3}});
    DuasEstacoes(
        *this,
        [](TDatabase &) {
            ExecutaSQL(QStringLiteral(
                "update cprpg set cprpgv = 80, cprpgdescv = 1.5, cprpgdvenc = '2026-04-30', cprpgnumdoc = 'CX-88' "
                "where cprpgcprcod = 1 and cprpgcod = 2"));
            ExecutaSQL(QStringLiteral("update cprpg set cprpgtccod = 12, cprpgv = 70, cprpgag = '4321', cprpgcc = "
                                      "'8765' where cprpgcprcod = 1 and cprpgcod = 3"));
        },
        [&] { TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &parcelas.ds); });
    EXPECT_EQ(Parcelas(), "1/1A 1/2E 1/3E 2/1A");
    // 1/3 now in cash: written off and posted, with its bank data as changed.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doccod, docsta, docv::float8, docdesc::float8, doctccod, "
                      "docnum, docdvenc::date, coalesce(docag, '-'), coalesce(doccc, '-')), ' | ' order by doccod) "
                      "from doc"),
              "1001 BA 80 1.5 12 CX-88 2026-04-30 - - | 1002 BA 70 0 12 NF1-3 2026-04-20 4321 8765");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvdoccod, cxmvv::float8, cxmvnumdoc, cxmv_d_conc), ' | ' "
                      "order by cxmvcod) from cxmv"),
              "1001 80 CX-88 2026-03-24 | 1002 70 NF1-3 2026-03-24");
}

TEST_F(Efetivacao, TwoWorkstationsSettlingTheLastTwoInstalmentsAtOnceStampTheInvoice)
{
    tdb.exec("update cprpg set cprpgsta = 'E' where (cprpgcprcod, cprpgcod) in ((1, 1), (1, 2))");
    ListaParcelas parcelas;
    parcelas.Marca({{2, 1}});
    // B saw A's instalment still open and did not stamp; A waits for B's
    // lock on the invoice and then sees nothing open.
    DuasEstacoes(
        *this,
        [](TDatabase &b) {
            ListaParcelas deB(&b);
            deB.Marca({{1, 3}});
            TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &deB.ds);
        },
        [&] { TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComBaixa(1, 900, &parcelas.ds); });
    EXPECT_EQ(Parcelas(), "1/1E 1/2E 1/3E 2/1E");
    EXPECT_EQ(Carimbo(), "101 2026-03-25 14:30:00");
}

struct Renegociacao : Efetivacao {
    ListaParcelas parcelas;
    ListaDocumentos documentos;
    void efetiva(int carregamento = 900)
    {
        TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(1, carregamento, &parcelas.ds,
                                                                                &documentos.ds);
    }
};

TEST_F(Renegociacao, TheTotalsAreComparedAsShownEachInstalmentRoundedToEvenCents)
{
    // 33.333 + 33.333 + 33.345 count as 33.33 + 33.33 + 33.34 = 100.00 (the
    // unrounded sum would show 100,01).
    Nota(7002, "100");
    Titulo(3, 7002);
    Parcela(3, 1, "33.333", 12);
    Parcela(3, 2, "33.333", 12);
    Parcela(3, 3, "33.345", 12);
    const std::initializer_list<std::pair<int, int>> tres{{3, 1}, {3, 2}, {3, 3}}, duas{{3, 1}, {3, 2}};
    const struct {
        const char *caso;
        std::initializer_list<std::pair<int, int>> marcadas;
        const char *valor;
        std::initializer_list<std::pair<const char *, const char *>> extra;
        const char *recusado;  // the documents' total the refusal shows; null when accepted
    } casos[] = {
        {"the same cents", tres, "100", {}, nullptr},
        {"a sum that shows as the same cents", tres, "100.004", {}, nullptr},
        {"a half cent goes to the even cent", tres, "100.005", {}, nullptr},
        {"one cent more", tres, "100.01", {}, "100,01"},
        {"a half cent above an odd cent goes up", duas, "66.675", {}, "66,68"},
        {"change, credit launched and used, discount", duas, "70",
         {{"doctroco", "5"}, {"doclanccredcli", "1.34"}, {"docbaicredcli", "2"}, {"docdesc", "0.99"}}, "66,65"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ListaParcelas lista;
        lista.Marca(c.marcadas);
        ListaDocumentos docs;
        docs.Documento(13, c.valor, c.extra);
        // An accepted case runs inside this test's own transaction, rolled
        // back, so each case starts from the same instalments.
        db.StartTransaction();
        const QString recusa = Falha([&] {
            TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(1, 900, &lista.ds, &docs.ds);
        });
        db.Rollback();
        EXPECT_EQ(recusa, c.recusado ? QStringLiteral("Soma total das parcelas não confere com a soma total dos "
                                                      "documentos.Soma Títulos a Efetivar: %1\r\nSoma Documentos  "
                                                      "      : %2")
                                           .arg(c.marcadas.size() == 3 ? QStringLiteral("100,00")
                                                                       : QStringLiteral("66,66"),
                                                QLatin1String(c.recusado))
                                     : QString());
    }
}

TEST_F(Renegociacao, EveryInstalmentIsLinkedToEveryDocumentWithTheirMovementsAndHistory)
{
    // The boleto-printed flag of the last marked instalment goes to every document.
    tdb.exec("update cprpg set cprpgbolimpresso = 'N' where cprpgcprcod = 2");
    parcelas.Marca({{1, 1}, {1, 3}, {2, 1}});
    // 300 in: 150 cash with 5 change, a cheque of 50, 100 by bank slip and 5
    // of credit launched for the customer.
    documentos.Documento(12, "155", {{"doctroco", "5"}});
    documentos.Documento(14, "50", {{"docbancod", "1"}, {"docag", "22"}, {"doccc", "333"}, {"docnum", "000111"}});
    documentos.Documento(13, "105", {{"doclanccredcli", "5"}});
    efetiva();

    EXPECT_EQ(Parcelas(), "1/1E 1/2A 1/3E 2/1E");
    EXPECT_EQ(noBanco("select count(*) from cde"), "9");
    EXPECT_EQ(noBanco("select string_agg(distinct cdecprpgcprcod || '/' || cdecprpgcod, ' ') from cde"), "1/1 1/3 2/1");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doccod, docsta, docv, doctccod, docdvenco, docefetcxcod, "
                      "doc_cx_ef, docdonocxcod, doccarcod, docefetdt, coalesce(docdpag::text, '-'), docbolimpresso), "
                      "' | ' order by doccod) from doc"),
              "1001 BA 155 12 2026-04-25 1 1 1 900 2026-03-25 14:30:00 2026-03-25 14:30:00 N | "
              "1002 BA 50 14 2026-04-25 1 1 1 900 2026-03-25 14:30:00 2026-03-25 14:30:00 N | "
              "1003 LA 105 13 2026-04-25 1 1 1 900 2026-03-25 14:30:00 - N");
    EXPECT_EQ(noBanco("select string_agg(docsdoccod || docsdocsta, ' ' order by docsdoccod, ctid) from docs"),
              "1001LA 1001BA 1002LA 1002BA 1003LA");
    // Change out on the change account, each posted document in on the
    // title's account.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvdoccod, cxmvtipo, cxmvv, cxmv_conta_id, cxmv_cc_id, "
                      "cxmvnumdoc, cxmv_d_conc), ' | ' order by cxmvcod) from cxmv"),
              "1001 D 5 2 3 DOC1 2026-03-25 | 1001 C 155 1 3 DOC1 2026-03-25 | 1002 C 50 1 3 000111 2026-03-25");
    EXPECT_EQ(noBanco("select string_agg(doccod || ':' || doccxmvcod, ' ' order by doccod) from doc where doccxmvcod "
                      "is not null"),
              "1001:502 1002:503");
    // The credit launched: one movement, and the balance moved once.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', clicredcliparcod, clicredtipo, clicredv, clicreddoccod, "
                      "clicredobs), ' | ') from clicred"),
              "50 C 5 1003 LANÇAMENTO EFETUADO NA EFETIVAÇÃO");
    EXPECT_EQ(noBanco("select clicred from cli where cliparcod = 50"), "5");
    EXPECT_EQ(Carimbo(), "0 -");  // 1/2 is still open
    EXPECT_FALSE(documentos.q.UpdatesPending());
    EXPECT_FALSE(parcelas.q.Filtered());
}

TEST_F(Renegociacao, ADocumentItsTypeCancelsPostsNoMoneyWhateverItsOtherFlags)
{
    // A type that cancels its documents and also says "write off and post".
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tcpublica) values "
             "(17, 'TROCA', 'TR', 'S', 'S', 'S', 'S')");
    parcelas.Marca({{1, 1}, {1, 2}});
    documentos.Documento(17, "100");
    documentos.Documento(12, "100");
    efetiva();

    EXPECT_EQ(noBanco("select string_agg(doccod || ' ' || docsta || ' ' || coalesce(doccxmvcod::text, '-'), ' | ' "
                      "order by doccod) from doc"),
              "1001 EX - | 1002 BA 501");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvdoccod, cxmvtipo, cxmvv), ' | ' order by cxmvcod) from cxmv"),
              "1002 C 100");
    EXPECT_EQ(noBanco("select string_agg(docsdoccod || docsdocsta, ' ' order by docsdoccod, ctid) from docs"),
              "1001LA 1001EX 1002LA 1002BA");
}

TEST_F(Renegociacao, ConsumedCreditLowersTheBalanceOnceAndOnlyWhileItCoversIt)
{
    tdb.exec("insert into clicred values (1, 50, 80, '2026-03-01', 101, 'C', 'CREDITO ANTIGO', null);"
             "select setval('seq_clicred', 1)");
    parcelas.Marca({{1, 1}});
    documentos.Documento(12, "40", {{"docbaicredcli", "60"}});
    efetiva();
    EXPECT_EQ(noBanco("select clicred from cli where cliparcod = 50"), "20");
    EXPECT_EQ(noBanco("select string_agg(clicredtipo || clicredv || ':' || coalesce(clicreddoccod, 0), ' ' order by "
                      "clicredcod) from clicred"),
              "C80:0 D60:1001");

    ListaParcelas outra;
    outra.Marca({{1, 3}});
    ListaDocumentos docs;
    docs.Documento(12, "70", {{"docbaicredcli", "30"}});
    const QString antes = Tudo();
    EXPECT_EQ(Falha([&] { TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(1, 900, &outra.ds, &docs.ds); }),
              QStringLiteral("Crédito insuficiente para esse cliente. Saldo disponível: 20,00"));
    EXPECT_EQ(Tudo(), antes);
    EXPECT_TRUE(docs.q.UpdatesPending());
}

TEST_F(Renegociacao, ReturnCreditDocumentsUseOnlyTheCreditTheirInvoiceHolds)
{
    // Each case splits instalments of 100 into 30 of return credit and the
    // rest in cash; the second invoice of a case holds 40.
    const struct {
        const char *caso;
        const char *credito;
        bool duasNotas;
        const char *depois;  // the invoices' credit after the save
        const char *recusa;
    } casos[] = {
        {"enough", "50", false, "20", nullptr},
        {"exactly the credit", "30", false, "0", nullptr},
        {"too little", "20", false, "20",
         "Saldo para devolução insuficiente.\r\nSaldo disponível: 20,00\r\nValor Lançado   : 30,00"},
        {"no credit at all", "0", false, "0",
         "Saldo para devolução insuficiente.\r\nSaldo disponível: 0,00\r\nValor Lançado   : 30,00"},
        {"instalments of two invoices", "50", true, "50 40",
         "Não é possível desdobrar notas com Devolução simultaneamente."},
    };
    int titulo = 10;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const int nota = 7100 + titulo;
        Nota(nota, "100", 50, c.credito);
        Titulo(titulo, nota);
        Parcela(titulo, 1, "100", 13);
        QString notas = QString::number(nota);
        if (c.duasNotas) {
            Nota(nota + 1, "100", 50, "40");
            Titulo(titulo + 1, nota + 1);
            Parcela(titulo + 1, 1, "100", 13);
            notas += QStringLiteral(",%1").arg(nota + 1);
        }
        ListaParcelas lista;
        ListaDocumentos docs;
        docs.Documento(15, "30");
        docs.Documento(12, "70");
        if (c.duasNotas) {
            lista.Marca({{titulo, 1}, {titulo + 1, 1}});
            docs.Documento(12, "100");
        } else {
            lista.Marca({{titulo, 1}});
        }
        const QString antes = Tudo();
        const QString falha = Falha(
            [&] { TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(1, 900, &lista.ds, &docs.ds); });
        EXPECT_EQ(falha, c.recusa ? QString::fromUtf8(c.recusa) : QString());
        if (c.recusa) {
            // Nothing written, the typed documents kept for a corrected save.
            EXPECT_EQ(Tudo(), antes);
            EXPECT_TRUE(docs.q.UpdatesPending());
        }
        EXPECT_EQ(noBanco(QStringLiteral("select string_agg(nfvlcreddevol::float8::text, ' ' order by nfcod) from nf "
                                         "where nfcod in (%1)")
                              .arg(notas)),
                  QLatin1String(c.depois));
        titulo += 2;
    }
    // The return credit is written off but posts nothing.
    EXPECT_EQ(noBanco("select count(*) from cxmv join doc on doccod = cxmvdoccod where doctccod = 15"), "0");
}

TEST_F(Renegociacao, AFaultAfterTheSecondDocumentLeavesNothingAndTheNextAttemptSaves)
{
    tdb.exec(R"(create table falha_ef (ligada boolean); insert into falha_ef values (true);
                create function falha_cde() returns trigger language plpgsql as $$
                begin if exists (select 1 from falha_ef where ligada) then raise exception 'vinculo recusado'; end if;
                return new; end $$;
                create trigger falha_cde before insert on cde for each row execute function falha_cde();
                insert into clicred values (1, 50, 80, '2026-03-01', 101, 'C', 'CREDITO ANTIGO', null);
                select setval('seq_clicred', 1);)");
    parcelas.Marca({{1, 1}, {1, 2}});
    documentos.Documento(12, "150.004", {{"doctroco", "10"}});
    documentos.Documento(16, "60", {{"docbaicredcli", "60"}, {"docv", "0"}});
    const QString antes = Tudo();
    EXPECT_EQ(Falha([&] { efetiva(); }).section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("vinculo recusado")),
              true);
    EXPECT_EQ(Tudo(), antes);
    EXPECT_EQ(noBanco("select clicred from cli where cliparcod = 50"), "80");
    // The typed documents are still there, as typed.
    EXPECT_TRUE(documentos.q.UpdatesPending());
    EXPECT_EQ(documentos.q.RecordCount(), 2);
    documentos.q.First();
    EXPECT_EQ(documentos.q.FieldByName("docsta")->AsString(), "LA");
    EXPECT_TRUE(documentos.q.FieldByName("docdpag")->IsNull());

    tdb.exec("update falha_ef set ligada = false");
    efetiva();
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc"), "1003BA 1004BA");
    EXPECT_EQ(Parcelas(), "1/1E 1/2E 1/3A 2/1A");
    EXPECT_EQ(noBanco("select clicred from cli where cliparcod = 50"), "20");
    EXPECT_EQ(noBanco("select count(*) from cde"), "4");
}

TEST_F(Renegociacao, RefusalsBeforeAnythingIsWritten)
{
    const QString antes = Tudo();
    EXPECT_EQ(Falha([&] { efetiva(0); }), QStringLiteral("Informe o Carregamento da Efetivação"));
    EXPECT_EQ(Falha([&] { efetiva(); }), QStringLiteral("Selecione pelo menos uma parcela para efetivar"));
    parcelas.Marca({{1, 1}});
    EXPECT_EQ(Falha([&] { efetiva(); }), QStringLiteral("Informe pelo menos uma parcela para Renegociação"));
    documentos.Documento(14, "100", {{"docbancod", "1"}, {"docag", "22"}});
    EXPECT_EQ(Falha([&] { efetiva(); }), QStringLiteral("Informe a Conta Corrente"));
    EXPECT_EQ(Tudo(), antes);
    // Register 2 closed today.
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 2, '2026-03-25')");
    EXPECT_EQ(Falha([&] {
                  TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(2, 900, &parcelas.ds,
                                                                                          &documentos.ds);
              }),
              QStringLiteral("Data de Lançamento não permitida. Caixa fechado.\r\nUltimo Fechamento:25/03/2026\r\n"
                             "Data Lançamento  :25/03/2026"));
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(Renegociacao, TwoWorkstationsConsumingOneCustomersCreditAtOnce)
{
    tdb.exec("insert into clicred values (1, 50, 100, '2026-03-01', 101, 'C', 'CREDITO ANTIGO', null);"
             "select setval('seq_clicred', 1)");
    parcelas.Marca({{1, 1}});
    documentos.Documento(12, "40", {{"docbaicredcli", "60"}});
    // A waits for B's lock on the customer, then finds 40 left.
    QString recusa;
    DuasEstacoes(
        *this,
        [](TDatabase &b) {
            ListaParcelas deB(&b);
            deB.Marca({{1, 3}});
            ListaDocumentos docsB(&b);
            docsB.Documento(12, "40", {{"docbaicredcli", "60"}});
            TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(1, 900, &deB.ds, &docsB.ds);
        },
        [&] { recusa = Falha([&] { efetiva(); }); });
    EXPECT_EQ(recusa, QStringLiteral("Crédito insuficiente para esse cliente. Saldo disponível: 40,00"));
    EXPECT_EQ(noBanco("select clicred from cli where cliparcod = 50"), "40");
    EXPECT_EQ(noBanco("select string_agg(clicredtipo || clicredv, ' ' order by clicredcod) from clicred"), "C100 D60");
    EXPECT_EQ(Parcelas(), "1/1A 1/2A 1/3E 2/1A");
}

TEST_F(Renegociacao, TwoWorkstationsRenegotiatingOneInstalmentAtOnceMakeOneSplit)
{
    parcelas.Marca({{1, 1}, {1, 3}});
    documentos.Documento(12, "200");
    // A waits for B's lock on instalment 1/1, then finds it settled and
    // refuses its whole split; its typed documents stay for a new attempt.
    QString recusa;
    DuasEstacoes(
        *this,
        [](TDatabase &b) {
            ListaParcelas deB(&b);
            deB.Marca({{1, 1}});
            ListaDocumentos docsB(&b);
            docsB.Documento(13, "100");
            TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(1, 900, &deB.ds, &docsB.ds);
        },
        [&] { recusa = Falha([&] { efetiva(); }); });
    EXPECT_EQ(recusa, QStringLiteral("A parcela 7001-1/1 não está mais em aberto: foi efetivada em outra estação."));
    EXPECT_EQ(noBanco("select string_agg(cdecprpgcprcod || '/' || cdecprpgcod || '>' || cdedoccod, ' ' order by "
                      "cdedoccod) from cde"),
              "1/1>1001");
    EXPECT_EQ(Documentos(), "LA 100 13");
    EXPECT_EQ(Parcelas(), "1/1E 1/2A 1/3A 2/1A");
    EXPECT_EQ(noBanco("select count(*) from cxmv"), "0");
    EXPECT_TRUE(documentos.q.UpdatesPending());
}

TEST_F(Renegociacao, TwoWorkstationsConsumingOneInvoicesReturnCreditAtOnce)
{
    // Invoice 7002 holds 50 of return credit; each workstation splits one of
    // its instalments with 30 of it.
    Nota(7002, "200", 50, "50");
    Titulo(3, 7002);
    Parcela(3, 1, "100", 13);
    Parcela(3, 2, "100", 13);
    ListaParcelas lista;
    lista.Marca({{3, 2}});
    documentos.Documento(15, "30");
    documentos.Documento(12, "70");
    // A waits for B's lock on the invoice and then finds 20 left: too little
    // for its 30, so its whole split is refused and the credit is used once.
    QString recusa;
    DuasEstacoes(
        *this,
        [](TDatabase &b) {
            ListaParcelas deB(&b);
            deB.Marca({{3, 1}});
            ListaDocumentos docsB(&b);
            docsB.Documento(15, "30");
            docsB.Documento(12, "70");
            TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(1, 900, &deB.ds, &docsB.ds);
        },
        [&] {
            recusa = Falha([&] {
                TServicoEfetivacaoComContas(TTipoEfetivacao::NF).EfetivarComRenegociacao(1, 900, &lista.ds,
                                                                                        &documentos.ds);
            });
        });
    EXPECT_EQ(recusa, QStringLiteral("Saldo para devolução insuficiente.\r\nSaldo disponível: 20,00\r\nValor "
                                     "Lançado   : 30,00"));
    EXPECT_EQ(noBanco("select nfvlcreddevol::float8 from nf where nfcod = 7002"), "20");
    EXPECT_EQ(Parcelas(), "1/1A 1/2A 1/3A 2/1A 3/1E 3/2A");
    EXPECT_EQ(Documentos(), "BA 30 15 | BA 70 12");
    EXPECT_EQ(noBanco("select count(*) from cde where cdecprpgcprcod = 3"), "2");
    EXPECT_TRUE(documentos.q.UpdatesPending());
}

// A closing of the register made while a settlement runs: the settlement
// checked the day before the closing was committed, waits for the closing
// at its first posting and is then refused, leaving the instalments open.
TEST_F(Efetivacao, ASettlementWaitingForAClosingOfItsDayIsRefused)
{
    const struct {
        const char *caso;
        bool renegocia;
    } casos[] = {{"instalment by instalment", false}, {"split into documents", true}};
    int caixa = 1;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ListaParcelas parcelas;
        parcelas.Marca({{1, 2}});
        ListaDocumentos documentos;
        documentos.Documento(12, "100.004");
        const QString antes = Tudo();
        QString recusa;
        DuasEstacoes(
            *this,
            [caixa](TDatabase &) {
                const char dono = 0;
                kv::GerarFechamento(&dono, caixa, QDate(2026, 3, 25));
            },
            [&] {
                recusa = Falha([&] {
                    TServicoEfetivacaoComContas servico(TTipoEfetivacao::NF);
                    if (c.renegocia)
                        servico.EfetivarComRenegociacao(caixa, 900, &parcelas.ds, &documentos.ds);
                    else
                        servico.EfetivarComBaixa(caixa, 900, &parcelas.ds);
                });
            });
        EXPECT_EQ(recusa, QStringLiteral("Data de Lançamento não permitida. Caixa fechado."));
        EXPECT_EQ(Tudo(), antes);
        EXPECT_EQ(noBanco(QStringLiteral("select max(cxfdfech)::date from cxf where cxfcxcod = %1").arg(caixa)),
                  "2026-03-25");
        EXPECT_EQ(TControleTransacao::Dono(), nullptr);
        caixa = 2;
    }
}

} // namespace
