// The title and instalment data modules: a title made from code with its
// instalments in one transaction, the cancellation of a title with its
// documents and the reactivation of its instalments.

#include "finance/receivables/TDMCPR.h"

#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/EstornoBaixaReceber.h"
#include "finance/receivables/TDMDoc.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct ModuloTitulo : ::testing::Test, kv::test::BancoReceber {
    QObject dono;

    ModuloTitulo()
    {
        tdb.exec("create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700)");
    }

    // A title of company 10 for customer 50, with its instalments as
    // (number, amount) pairs, saved through the module.
    TDMCPR *NovoTitulo(std::initializer_list<std::pair<int, const char *>> parcelas)
    {
        auto *titulo = kv::CriaDataModule<TDMCPR>(&dono);
        titulo->Inserir();
        TQuery &q = titulo->Q;
        q.FieldByName("cprempparcod")->SetAsInteger(10);
        q.FieldByName("cprtipo")->SetAsString("CRO");
        q.FieldByName("cprparcod")->SetAsInteger(50);
        q.FieldByName("cprdocnum")->SetAsInteger(4455);
        q.FieldByName("cprdocserie")->SetAsString("1");
        q.FieldByName("cprdemi")->SetAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        q.FieldByName("cprdlan")->SetAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        q.FieldByName("cprnat")->SetAsString("A");
        for (const auto &[numero, valor] : parcelas) {
            TDMCprpg *p = titulo->getCprpg();
            p->Inserir();
            p->Q.FieldByName("cprpgcod")->SetAsInteger(numero);
            p->Q.FieldByName("cprpgv")->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(valor)));
            p->Q.FieldByName("cprpgdvenc")->SetAsDate(QDate(2026, 4, numero));
            p->Q.FieldByName("cprpgtccod")->SetAsInteger(1);
            p->Q.FieldByName("cprpgsta")->SetAsString("A");
            p->Q.FieldByName("cprpgcprempparcod")->SetAsInteger(10);
        }
        return titulo;
    }

    QString Parcelas() const
    {
        return noBanco("select string_agg(concat_ws(' ', cprpgcprcod, cprpgcod, cprpgv, cprpgsta, cprpgfunparcod, "
                       "coalesce(cprpgobs, '-')), ' | ' order by cprpgcprcod, cprpgcod) from cprpg");
    }
};

TEST_F(ModuloTitulo, ATitleMadeFromCodeIsWrittenWithItsInstalmentsInOneTransaction)
{
    TDMCPR *titulo = NovoTitulo({{1, "33.33"}, {2, "33.33"}, {3, "33.34"}});
    ASSERT_TRUE(titulo->Gravar(false));
    EXPECT_EQ(noBanco("select concat_ws(' ', cprcod, cprvt, cprparcod, cprdevparcod, cprfunparcod) from cpr"),
              "701 100 50 50 101");
    EXPECT_EQ(Parcelas(), "701 1 33.33 A 101 - | 701 2 33.33 A 101 - | 701 3 33.34 A 101 -");

    // An instalment that cannot be written (its number taken twice) leaves
    // neither the title nor any instalment, and the save can be repeated
    // once the caller mends it.
    tdb.exec("delete from cprpg; delete from cpr");
    TDMCPR *falho = NovoTitulo({{1, "10"}, {1, "20"}});
    EXPECT_FALSE(Falha([&] { falho->Gravar(false); }).isEmpty());
    EXPECT_EQ(noBanco("select count(*) from cpr") + noBanco("select count(*) from cprpg"), "00");
    TDMCprpg *p = falho->getCprpg();
    ASSERT_TRUE(p->Q.Locate("cprpgv", 20));
    p->Q.Edit();
    p->Q.FieldByName("cprpgcod")->SetAsInteger(2);
    p->Q.Post();
    ASSERT_TRUE(falho->Gravar(false));
    EXPECT_EQ(noBanco("select string_agg(cprcod || ' ' || cprvt, ',') from cpr"), "702 30");
    EXPECT_EQ(Parcelas(), "702 1 10 A 101 - | 702 2 20 A 101 -");
}

TEST_F(ModuloTitulo, CancellingATitleReversesOnlyTheWrittenOffDocumentAndLeavesEveryOneCancelled)
{
    tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt) values (10, 600, 'CRO', 50, 210);"
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta) values "
             "(10, 600, 1, 100, 1, 'E'), (10, 600, 2, 60, 1, 'E'), (10, 600, 3, 50, 1, 'E'), (10, 600, 4, 0.01, 1, 'A');"
             "insert into cde values (10, 600, 1, 911), (10, 600, 2, 912), (10, 600, 3, 913)");
    Documento(911, "LA", 1, "100");
    Documento(912, "BA", 1, "60");
    Documento(913, "EX", 1, "50");
    Movimento(805, 1, "BR", 1, "60", "2026-03-18", 10, 912);
    tdb.exec("select setval('seq_cxmv', 809)");

    auto *titulo = kv::CriaDataModule<TDMCPR>(&dono);
    titulo->Abrir(QVariantList{600, 10});
    titulo->CancelaTitulo();
    EXPECT_EQ(noBanco("select string_agg(cprpgcod || cprpgsta, ' ' order by cprpgcod) from cprpg"), "1X 2X 3X 4X");
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc where doccod > 910"),
              "911EX 912EX 913EX");
    EXPECT_EQ(noBanco("select string_agg(docsdoccod || docsdocsta, ' ' order by docsdoccod, docsd) from docs "
                      "where docsdoccod > 910"),
              "911LA 911EX 912BA 912EX 913EX 913EX");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvdoccod, trim(tcxmvsigla), cxmvtipo, cxmvv), ',') from "
                      "cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod where cxmvcod > 809"),
              "912 EL D 60");

    // A reversal the closed register refuses leaves the title as it was.
    // 912 settled again as it was born settled (no write-off kept of it).
    ReescreveHistorico("update cprpg set cprpgsta = 'E'; update doc set docsta = 'BA' where doccod = 912; "
             "delete from docbai where docbaidoccod = 912; delete from cxmv where cxmvcod > 809; update cxmv set "
             "cxmv_d_conc = '2026-03-05' where cxmvcod = 805");
    const QString antes = Parcelas() + Situacao() + noBanco("select count(*) from docs");
    EXPECT_NE(Falha([&] { titulo->CancelaTitulo(); }).indexOf("está fechado"), -1);
    EXPECT_EQ(Parcelas() + Situacao() + noBanco("select count(*) from docs"), antes);
}

// The same module cancels the title again after a first attempt failed at
// the last document: every instalment ends cancelled and the settled
// document's reversal is posted once.
TEST_F(ModuloTitulo, CancellingAgainAfterAFailureCancelsEveryInstalmentOnce)
{
    tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt) values (10, 600, 'CRO', 50, 160);"
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta) values "
             "(10, 600, 1, 100, 1, 'E'), (10, 600, 2, 60, 1, 'E');"
             "insert into cde values (10, 600, 1, 911), (10, 600, 2, 912)");
    Documento(911, "BA", 1, "100");
    Documento(912, "LA", 1, "60");
    Movimento(805, 1, "BR", 1, "100", "2026-03-18", 10, 911);
    tdb.exec("select setval('seq_cxmv', 809);"
             "create function f_falha_doc() returns trigger language plpgsql as $$ begin "
             "if new.doccod = 912 then raise exception 'documento 912 recusado'; end if; return new; end $$;"
             "create trigger falha_doc before update on doc for each row execute function f_falha_doc()");
    auto *titulo = kv::CriaDataModule<TDMCPR>(&dono);
    titulo->Abrir(QVariantList{600, 10});
    const QString antes = Parcelas() + Situacao();
    EXPECT_TRUE(Falha([&] { titulo->CancelaTitulo(); }).contains("documento 912 recusado"));
    EXPECT_EQ(Parcelas() + Situacao(), antes);

    tdb.exec("drop trigger falha_doc on doc");
    titulo->CancelaTitulo();
    EXPECT_EQ(noBanco("select string_agg(cprpgcod || cprpgsta, ' ' order by cprpgcod) from cprpg"), "1X 2X");
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc where doccod > 910"),
              "911EX 912EX");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvdoccod, trim(tcxmvsigla), cxmvtipo, cxmvv), ',') from "
                      "cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod where cxmvcod > 809"),
              "911 EL D 100");
}

TEST_F(ModuloTitulo, CancellingWhileAnotherWorkstationWritesOffReversesThatWriteOff)
{
    tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt) values (10, 600, 'CRO', 50, 100);"
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta) values "
             "(10, 600, 1, 100, 1, 'E'); insert into cde values (10, 600, 1, 911); select setval('seq_cxmv', 809)");
    Documento(911, "LA", 1, "100");
    // Workstation B writes 911 off in a transaction it keeps open.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    {
        QObject donoB;
        auto *b = kv::CriaDataModule<TDMDoc>(&donoB);
        ASSERT_TRUE(b->BaixarDocumentos(Lote({{911, "100"}}).get(), 1, kv::LadoReceber, false, false, false));
    }
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    // A cancels the title meanwhile: it waits for B's write-off and then
    // reverses it, so no written-off money is left on a cancelled title.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    auto *titulo = kv::CriaDataModule<TDMCPR>(&dono);
    titulo->Abrir(QVariantList{600, 10});
    const QString falha = Falha([&] { titulo->CancelaTitulo(); });
    terminaB.join();
    EXPECT_EQ(falha, "");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 911"), "EX");
    EXPECT_EQ(noBanco("select string_agg(trim(tcxmvsigla) || ' ' || cxmvtipo || ' ' || cxmvv, ', ' order by cxmvcod) "
                      "from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod where cxmvdoccod = 911"),
              "BR C 100, EL D 100");
}

// A title written off, cancelled with its invoice and brought back by the
// cancellation's reversal: its write-off is the one it had, and reversing
// it gives back what that write-off posted and returns the document to how
// it stood before it (a record of the cancelled row as a new write-off
// found no movement of its own, or gave the document back cancelled).
TEST_F(ModuloTitulo, AWrittenOffTitleCancelledAndReactivatedIsReversedAsItsWriteOff)
{
    enum Origem { Aberto, Antecipado, NascidoBaixado };
    const struct {
        const char *nome;
        int cobranca;
        Origem origem;
        // Register 1 once cancelled, once reactivated, once reversed; the
        // document's status after the reversal.
        const char *cancelado, *reativado, *estornado, *status;
    } casos[] = {
        {"cash", 1, Aberto, "0.00", "100.00", "0.00", "LA"},
        {"bank slip", 2, Aberto, "0.00", "0.00", "0.00", "LA"},
        // The advance's credit stays with the title advanced again.
        {"advanced, then written off", 2, Antecipado, "0.00", "100.00", "100.00", "AN"},
        // Nothing kept of a write-off it was born with: reversed by its
        // history, it goes back open, not cancelled.
        {"born written off", 1, NascidoBaixado, "0.00", "100.00", "0.00", "LA"},
    };
    const auto caixa = [this] {
        return noBanco("select round(coalesce(sum(cxmv_vlnat), 0), 2) from sd.vw_cxmv where cxmv_cx_cod = 1");
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ReescreveHistorico("delete from cxmvs; delete from cxmv; delete from docbai; delete from docs; delete from "
                           "doc; delete from cde; delete from cprpg; delete from cpr; select setval('seq_cxmv', 900)");
        tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt) values (10, 600, 'CRO', 50, 100);"
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta) values "
                 "(10, 600, 1, 100, 1, 'E'); insert into cde values (10, 600, 1, 911)");
        Documento(911, c.origem == NascidoBaixado ? "BA" : "LA", c.cobranca, "100");
        if (c.origem == Antecipado) {
            Movimento(850, 1, "ANBO", 3, "100", "2026-03-15", 10, 911);
            tdb.exec("update doc set docsta = 'AN', doccxmvcod = 850 where doccod = 911; insert into docs values "
                     "(10, 911, 'AN', '2026-03-15 10:00', 101)");
        }
        if (c.origem == NascidoBaixado) {
            Movimento(850, 1, "BR", 1, "100", "2026-03-15", 10, 911);
        } else {
            auto *modulo = kv::CriaDataModule<TDMDoc>(&dono);
            ASSERT_TRUE(
                modulo->BaixarDocumentos(Lote({{911, "100"}}).get(), 1, kv::LadoReceber, false, false, false));
        }
        auto *titulo = kv::CriaDataModule<TDMCPR>(&dono);
        titulo->Abrir(QVariantList{600, 10});
        titulo->CancelaTitulo();
        EXPECT_EQ(Situacao(), "911EX");
        EXPECT_EQ(caixa(), c.cancelado);
        titulo->ReativarParcelas();
        EXPECT_EQ(Situacao(), "911BA");
        EXPECT_EQ(caixa(), c.reativado);
        EXPECT_EQ(Falha([&] { kv::EstornaBaixas(this, {{911, 10}}, QDateTime(QDate(2026, 3, 27), QTime(9, 0))); }),
                  "");
        EXPECT_EQ(Situacao(), QStringLiteral("911") + QLatin1String(c.status));
        EXPECT_EQ(caixa(), c.estornado);
    }
}

TEST_F(ModuloTitulo, ReactivatingGivesEToInstalmentsWithADocumentAndAToTheOthers)
{
    tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt) values (10, 600, 'CRO', 50, 150);"
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgobs) "
             "values (10, 600, 1, 100, 1, 'X', 'CANCELADA'), (10, 600, 2, 50, 1, 'E', 'CANCELADA');"
             "insert into cde values (10, 600, 1, 921)");
    Documento(921, "EX", 1, "100");
    tdb.exec("delete from docs where docsdoccod = 921; insert into docs values (10, 921, 'LA', '2026-03-01 08:00', "
             "101), (10, 921, 'EX', '2026-03-02 08:00', 101)");
    auto *titulo = kv::CriaDataModule<TDMCPR>(&dono);
    titulo->Abrir(QVariantList{600, 10});
    titulo->ReativarParcelas();
    EXPECT_EQ(Parcelas(), "600 1 100 E 101 - | 600 2 50 A 101 -");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 921"), "LA");
}

} // namespace
