// A write-off and its reversal, through the common write-off screen's
// module and through the receivables reversal: after the reversal the cash,
// the document's columns and the movements' status rows are as before the
// write-off, whatever the write-off paid (a fine, a discount, a short
// payment) and whatever the document carried; one document of a grouped
// movement is not reversed alone, nor one whose write-off should have posted
// to cash and left no movement; a document changed since it was listed is
// not written off.

#include "core/SqlHelpers.h"
#include "finance/cash/CustodiaCheque.h"
#include "finance/cash/DevolucaoCheque.h"
#include "finance/cash/EstornoCaixa.h"
#include "finance/payables/EstornoBaixaPagar.h"
#include "finance/receivables/AntecipacaoTitulos.h"
#include "finance/receivables/ConciliacaoCartao.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/EstornoBaixaReceber.h"
#include "finance/receivables/TDMDoc.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct EstornoBaixa : ::testing::Test, kv::test::BancoReceber {
    QObject dono;
    TDMDoc *modulo = kv::CriaDataModule<TDMDoc>(&dono);

    EstornoBaixa()
    {
        Documento(901, "LA", 1, "100");
        // What another write-off or screen may have left on it.
        tdb.exec("update doc set docbancod = 1, docag = '0001', doccc = '123-4', doc_cart_codigo = 3, "
                 "docdonocxcod = 2, docdpag = null where doccod = 901");
    }

    // The register's cash: the movements in effect, signed.
    QString Caixa() const
    {
        return noBanco("select round(coalesce(sum(cxmv_vlnat), 0), 2) from sd.vw_cxmv where cxmv_cx_cod = 1");
    }
    // The columns a write-off writes.
    QString Colunas() const
    {
        return noBanco("select concat_ws(' ', docsta, coalesce(docdpag::text, '-'), coalesce(docdbai::text, '-'), "
                       "docdescb, docjurosb, docv, doc_conta_id, doc_cc_id, doctccod, docbancod, docag, doccc, docobs, "
                       "doc_cart_codigo, docdonocxcod, coalesce(docprovisionado, '-'), coalesce(doccxmvcod::text, '-'))"
                       " from doc where doccod = 901");
    }
    // No movement keeps more than one open status row, and a cancelled one
    // keeps no open 'B' row.
    QString HistoricoMovimentos() const
    {
        return noBanco("select coalesce(bool_and((select count(*) from cxmvs where cxmvscxmvcod = cxmvcod and "
                       "cxmvsdhf is null) <= 1 and not (cxmvsta = 'X' and exists (select 1 from cxmvs where "
                       "cxmvscxmvcod = cxmvcod and cxmvsdhf is null and cxmvscxmvsta = 'B'))), true) from cxmv");
    }
};

TEST_F(EstornoBaixa, TheReversalGivesBackExactlyWhatTheWriteOffTook)
{
    using Linha = kv::test::BancoReceber::Linha;
    const struct Caso {
        const char *nome;
        Linha linha;
        const char *provisionado;
        // What the common screen lists as paid: face less discount plus
        // interest.
        const char *listado;
    } casos[] = {
        {"a fine the interest column does not hold", {901, "107", "2026-03-25", "0", "0"}, nullptr, "100"},
        {"a discount", {901, "90", "2026-03-25", "10", "0"}, nullptr, "90"},
        {"interest", {901, "104", "2026-03-25", "0", "4"}, nullptr, "104"},
        {"a short payment", {901, "80", "2026-03-25", "0", "0"}, nullptr, "100"},
        {"a provisioned document", {901, "100", "2026-03-25", "0", "0"}, "S", "100"},
    };
    for (const bool pelaTelaComum : {true, false}) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (pelaTelaComum ? " (common screen)" : " (reversal screen)"));
            tdb.exec(QStringLiteral("update doc set docprovisionado = %1 where doccod = 901")
                         .arg(c.provisionado ? QStringLiteral("'S'") : QStringLiteral("null")));
            const QString caixa = Caixa(), colunas = Colunas();
            ASSERT_TRUE(modulo->BaixarDocumentos(Lote({c.linha}).get(), 1, kv::LadoReceber, false, false, false));
            ASSERT_NE(Colunas(), colunas);
            if (pelaTelaComum) {
                // The reversal gives back the movement's own value, not the
                // one listed.
                ASSERT_TRUE(modulo->EstornarBaixas(Lote({{901, c.listado}}).get(), kv::LadoReceber));
            } else {
                kv::EstornaBaixaReceber(this, 901, 10, QDateTime(QDate(2026, 3, 27), QTime(9, 0)));
            }
            EXPECT_EQ(Caixa(), caixa);
            EXPECT_EQ(Colunas(), colunas);
            EXPECT_EQ(HistoricoMovimentos(), "t");
        }
    }
}

// One route of a write-off's reversal, as a screen runs it on the marked
// documents: the receivables reversal screen, the common reversal screen
// (the document module) and the cancellation of a settled title, one title
// at a time.
struct Via {
    const char *nome;
    std::function<void(EstornoBaixa &, const std::vector<int> &)> estorna;
    const char *status; // what a reversed document becomes
};

const QDateTime kEstacaoEstorno(QDate(2026, 3, 27), QTime(9, 0));

const Via kVias[] = {
    {"receivables reversal",
     [](EstornoBaixa &t, const std::vector<int> &docs) {
         std::vector<std::pair<int, int>> marcados;
         for (const int d : docs)
             marcados.emplace_back(d, 10);
         kv::EstornaBaixas(&t, marcados, QDateTime(QDate(2026, 3, 27), QTime(9, 0)));
     },
     "LA"},
    {"document module",
     [](EstornoBaixa &t, const std::vector<int> &docs) {
         std::vector<kv::test::BancoReceber::Linha> linhas;
         for (const int d : docs)
             linhas.push_back({d, "100"});
         t.modulo->EstornarBaixas(t.Lote(linhas).get(), kv::LadoReceber);
     },
     "LA"},
    {"title cancellation",
     [](EstornoBaixa &t, const std::vector<int> &docs) {
         for (const int d : docs) {
             t.modulo->Abrir(QVariantList{d, 10});
             t.modulo->CancelarDocumento();
         }
     },
     "EX"},
    {"payables reversal",
     [](EstornoBaixa &, const std::vector<int> &docs) {
         std::vector<std::pair<int, int>> marcados;
         for (const int d : docs)
             marcados.emplace_back(d, 10);
         kv::EstornaBaixasPagar(marcados, kEstacaoEstorno);
     },
     "LA"},
};

bool Cancelamento(const Via &via)
{
    return std::string(via.status) == "EX";
}

// 911 (100) and 912 (150) written off on 25/03 by one credit of 250 on
// register 1 (movement 850, naming no document, as a grouped payment posts
// it); `ligados`: each document points to it, as grouped write-offs do
// since they are linked. Their account is left blank so that each movement
// signs by its direction. 911 paid with `desconto` off or `juros` on, the
// credit being what both paid.
void Grupo(EstornoBaixa &t, bool ligados, const char *desconto = "0", const char *juros = "0")
{
    t.tdb.exec("delete from cxmvs; delete from cxmv; delete from docbai; delete from docs where docsdoccod in (911, "
               "912); delete from doc where doccod in (911, 912)");
    t.Documento(911, "LA", 1, "100");
    t.Documento(912, "LA", 1, "150");
    t.tdb.exec(QStringLiteral("update doc set doc_conta_id = null, docdonocxcod = 1 where doccod in (911, 912); "
                              "update doc set docsta = 'BA', docdbai = '2026-03-25 10:00', docdpag = '2026-03-25' "
                              "where doccod in (911, 912); update doc set docdescb = %1, docjurosb = %2 where doccod "
                              "= 911; insert into docs values (10, 911, 'BA', '2026-03-25 10:00', 101), (10, 912, "
                              "'BA', '2026-03-25 10:00', 101)")
                   .arg(QLatin1String(desconto), QLatin1String(juros)));
    t.Movimento(850, 1, "BR", 1,
                t.noBanco(QStringLiteral("select 250 - %1 + %2").arg(QLatin1String(desconto), QLatin1String(juros)))
                    .toUtf8()
                    .constData(),
                "2026-03-25");
    if (ligados)
        t.tdb.exec("update doc set doccxmvcod = 850 where doccod in (911, 912)");
}

// A document of a grouped movement goes back alone only by its own part:
// with 911's cheque returned (its 100 out of the register), reversing 912
// takes 150 out, not the whole 250, on every route; the grouped movement
// stays.
TEST_F(EstornoBaixa, AfterOneChequeOfAGroupBouncesAnotherGoesBackByItsOwnValueOnEveryRoute)
{
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values (7, 'CHEQUE "
             "DEVOLVIDO', 'CHDV', 'N', 'N', 'N', 'S'); insert into tdvch (tdvchcod, tdvchdes, tdvchsigla) values (1, "
             "'SEM FUNDOS', 'DF')");
    const QDateTime devolucao(QDate(2026, 3, 26), QTime());
    for (const Via &via : kVias) {
        SCOPED_TRACE(via.nome);
        Grupo(*this, true);
        EXPECT_EQ(Caixa(), "250.00");
        kv::DevolveCheques({{911, QStringLiteral("BA"), QStringLiteral("NF911"), 1, devolucao}}, 1,
                           QDateTime(QDate(2026, 3, 26), QTime(10, 0)));
        EXPECT_EQ(Caixa(), "150.00");
        EXPECT_EQ(noBanco("select coalesce(doccxmvcod::text, '-') from doc where doccod = 911"), "-");
        via.estorna(*this, {912});
        EXPECT_EQ(Caixa(), "0.00");
        EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc where doccod in (911, "
                          "912)"),
                  QStringLiteral("911LA 912") + QLatin1String(via.status));
        EXPECT_EQ(noBanco("select cxmvsta from cxmv where cxmvcod = 850"), "B");
        EXPECT_EQ(HistoricoMovimentos(), "t");
    }
}

// A returned cheque gives back what it paid, not its face: 911 of 100 paid
// 90 with a discount or 110 with interest leaves its partner's 150 in the
// group's payment, which then goes back on every route, and the cash ends
// at nothing with nothing left for the cash screen.
TEST_F(EstornoBaixa, AReturnedChequeGivesBackWhatItPaidAndItsPartnerThenGoesBackOnEveryRoute)
{
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values (7, 'CHEQUE "
             "DEVOLVIDO', 'CHDV', 'N', 'N', 'N', 'S'); insert into tdvch (tdvchcod, tdvchdes, tdvchsigla) values (1, "
             "'SEM FUNDOS', 'DF')");
    const struct Caso {
        const char *nome, *desconto, *juros, *recebido;
    } casos[] = {
        {"paid with a discount", "10", "0", "240.00"},
        {"paid with interest", "0", "10", "260.00"},
    };
    for (const Caso &c : casos) {
        for (const Via &via : kVias) {
            SCOPED_TRACE(std::string(c.nome) + " (" + via.nome + ")");
            Grupo(*this, true, c.desconto, c.juros);
            EXPECT_EQ(Caixa(), c.recebido);
            kv::DevolveCheques({{911, QStringLiteral("BA"), QStringLiteral("NF911"), 1, QDateTime(QDate(2026, 3, 26), {})}},
                               1, QDateTime(QDate(2026, 3, 26), QTime(10, 0)));
            EXPECT_EQ(Caixa(), "150.00");
            EXPECT_EQ(Falha([&] { via.estorna(*this, {912}); }), "");
            EXPECT_EQ(Caixa(), "0.00");
            QStringList recusas;
            EXPECT_EQ(kv::EstornaLancamentos(this, {850}, recusas), 0);
            EXPECT_EQ(Caixa(), "0.00");
        }
    }
}

// A cheque paid short (80 of its 100, no discount typed) received 80 in a
// movement of its own: its return takes back those 80, never the 100 the
// title shows, and the movement is given back whole.
TEST_F(EstornoBaixa, AReturnedChequeNeverTakesMoreThanItsMovementHolds)
{
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values (7, 'CHEQUE "
             "DEVOLVIDO', 'CHDV', 'N', 'N', 'N', 'S'); insert into tdvch (tdvchcod, tdvchdes, tdvchsigla) values (1, "
             "'SEM FUNDOS', 'DF')");
    ASSERT_TRUE(modulo->BaixarDocumentos(Lote({{901, "80"}}).get(), 1, kv::LadoReceber, false, false, false));
    kv::DevolveCheques({{901, QStringLiteral("BA"), QStringLiteral("NF901"), 1, QDateTime(QDate(2026, 3, 26), {})}}, 1,
                       QDateTime(QDate(2026, 3, 26), QTime(10, 0)));
    EXPECT_EQ(noBanco("select string_agg(cxmvtipo || cxmvv::numeric(12,2) || coalesce('>' || nullif(cxmv_estorno_cxmvcod, "
                      "0), ''), ' ' order by cxmvcod) from cxmv where cxmvsta = 'B'"),
              noBanco("select 'C80.00 D80.00>' || min(cxmvcod) from cxmv"));
}

// The group 911 and 912 (250 in 850) with two workstations: B holds
// document `seguro` while A runs `a` in a thread; once A waits, B takes the
// documents `depois` and the group's payment 850, as a partner's reversal
// does, and rolls back. Neither is a deadlock's victim, A goes through, and
// both documents end open with the money given back once.
void SemImpasse(EstornoBaixa &t, int seguro, const std::function<void()> &a, const std::vector<int> &depois)
{
    Grupo(t, true);
    TDatabase estacaoB;
    estacaoB.SetConnectionString(t.tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("select doccod from doc where doccod = %1 for update").arg(seguro));
    QString recusaA = QStringLiteral("(not run)");
    std::thread estacaoA([&] { recusaA = EstornoBaixa::Falha(a); });
    kv::test::waitForLockWaiter(t.tdb);
    const QString recusaB = EstornoBaixa::Falha([&] {
        for (const int d : depois)
            estacaoB.Execute(QStringLiteral("select doccod from doc where doccod = %1 for update").arg(d));
        estacaoB.Execute(QStringLiteral("select cxmvcod from cxmv where cxmvcod = 850 for update"));
    });
    estacaoB.Rollback();
    estacaoA.join();
    EXPECT_EQ(recusaB, "");
    EXPECT_EQ(recusaA, "");
    EXPECT_EQ(t.noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc where doccod in (911, 912)"),
              "911LA 912LA");
    EXPECT_EQ(t.Caixa(), "0.00");
}

// Station B reverses the group, 911 and 912 marked together, and holds
// 911; station A returns both cheques, listed 912 first. A locks them in
// code order before any movement, so it waits for B on 911 holding
// nothing, and B goes on to 912 and the group's payment: no deadlock.
TEST_F(EstornoBaixa, AChequeReturnMeetingItsGroupsReversalWaitsInsteadOfDeadlocking)
{
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values (7, 'CHEQUE "
             "DEVOLVIDO', 'CHDV', 'N', 'N', 'N', 'S'); insert into tdvch (tdvchcod, tdvchdes, tdvchsigla) values (1, "
             "'SEM FUNDOS', 'DF')");
    const QDateTime devolucao(QDate(2026, 3, 26), QTime());
    SemImpasse(
        *this, 911,
        [&] {
            kv::DevolveCheques({{912, QStringLiteral("BA"), QStringLiteral("NF912"), 1, devolucao},
                                {911, QStringLiteral("BA"), QStringLiteral("NF911"), 1, devolucao}},
                               1, QDateTime(QDate(2026, 3, 26), QTime(10, 0)));
        },
        {912});
}

// Both documents still settled by 850: neither goes back alone on any
// route, and the refusal says how; marked together they go back with the
// whole 250.
TEST_F(EstornoBaixa, AGroupGoesBackWhenAllItsDocumentsAreMarkedTogether)
{
    for (const Via &via : kVias) {
        SCOPED_TRACE(via.nome);
        Grupo(*this, true);
        const QString antes = Situacao() + Caixa();
        EXPECT_EQ(Falha([&] { via.estorna(*this, {911}); }),
                  "A baixa do documento: 911 foi lançada no caixa em um só movimento com outros documentos (NF912) e não pode ser "
                        "estornada sozinha. Marque todos os documentos deste movimento para estorná-los juntos.");
        EXPECT_EQ(Situacao() + Caixa(), antes);
        if (Cancelamento(via))
            continue; // a title is cancelled one at a time
        via.estorna(*this, {912, 911});
        EXPECT_EQ(noBanco("select string_agg(doccod || docsta || coalesce(doccxmvcod::text, '-'), ' ' order by "
                          "doccod) from doc where doccod in (911, 912)"),
                  "911LA- 912LA-");
        EXPECT_EQ(Caixa(), "0.00");
    }
}

// Written off together before grouped write-offs were linked: the movement
// names neither document and neither points to it. Every route refuses with
// the one message rather than reopen the document with its money still in
// the cash.
TEST_F(EstornoBaixa, AnUnlinkedGroupedWriteOffIsRefusedOnEveryRouteWithOneMessage)
{
    for (const Via &via : kVias) {
        SCOPED_TRACE(via.nome);
        Grupo(*this, false);
        const QString antes = Situacao() + Caixa();
        EXPECT_EQ(Falha([&] { via.estorna(*this, {911}); }),
                  "A baixa do documento: 911 não pode ser estornada: o seu tipo de cobrança lança no caixa e o "
                  "movimento desta baixa não foi encontrado.");
        EXPECT_EQ(Situacao() + Caixa(), antes);
    }
}

// The restore of the document is a write: a refusal inside it reads as the
// failed write it is, on both reversal routes, and nothing stays written.
TEST_F(EstornoBaixa, ARefusedRestoreIsNamedAsTheWriteItIs)
{
    ASSERT_TRUE(modulo->BaixarDocumentos(Lote({{901, "100"}}).get(), 1, kv::LadoReceber, false, false, false));
    tdb.exec(R"(create function tst_recusa_restauro() returns trigger language plpgsql as $$
                begin raise exception 'restauro recusado'; end $$;
                create trigger tst_recusa_restauro before delete on docbai for each row
                  execute function tst_recusa_restauro();)");
    const QString antes = Situacao() + Caixa();
    for (const Via &via : {kVias[0], kVias[1]}) {
        SCOPED_TRACE(via.nome);
        const QString mensagem = Falha([&] { via.estorna(*this, {901}); });
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Erro ao gravar o documento estornado"))) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QLatin1String("restauro recusado"))) << mensagem.toStdString();
        EXPECT_EQ(Situacao() + Caixa(), antes);
    }
}

// Written off by a plain update (the write-off keeps what the document was)
// with no movement at all: a collection type that posts to cash means the
// money went in somewhere this reversal cannot see, and it refuses rather
// than reopen the document silently.
TEST_F(EstornoBaixa, AWriteOffThatShouldHavePostedToCashAndLeftNoMovementIsRefused)
{
    const struct Caso {
        const char *nome;
        int cobranca;
        const char *antes;
        const char *depois; // status after, or the refusal
    } casos[] = {
        {"cash type from open", 1, "LA",
         "A baixa do documento: 901 não pode ser estornada: o seu tipo de cobrança lança no caixa e o movimento "
         "desta baixa não foi encontrado."},
        {"cash type from advanced", 1, "AN", "AN"},
        {"cash type from custody", 3, "CS", "CS"},
        {"bank slip from open", 2, "LA", "LA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec(QStringLiteral("delete from docbai; update doc set docsta = '%1', doctccod = %2, docdbai = null "
                                "where doccod = 901; update doc set docsta = 'BA', docdbai = '2026-03-25 10:00' "
                                "where doccod = 901")
                     .arg(QLatin1String(c.antes))
                     .arg(c.cobranca));
        const QString refusal =
            Falha([&] { kv::EstornaBaixaReceber(this, 901, 10, QDateTime(QDate(2026, 3, 27), QTime(9, 0))); });
        const QString status = noBanco("select docsta from doc where doccod = 901");
        EXPECT_EQ(refusal.isEmpty() ? status : refusal, QString::fromUtf8(c.depois));
        if (!refusal.isEmpty())
            EXPECT_EQ(status, "BA");
    }
}

// The day the write-off's movement counts in decides, not the batch's run
// time nor a reversal date typed on an open day: every route refuses with
// the one message and nothing is written.
TEST_F(EstornoBaixa, AClosedDayRefusesTheReversalAlikeOnEveryRoute)
{
    // Written off now, paid and counted on 25/03; register 1 then closed up
    // to 25/03. The common screen's reversal date is 26/03.
    ASSERT_TRUE(modulo->BaixarDocumentos(Lote({{901, "100"}}).get(), 1, kv::LadoReceber, false, false, false));
    tdb.exec("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (10, 1, '2026-03-25')");
    const QString antes = Situacao() + Caixa();
    for (const Via &via : kVias) {
        SCOPED_TRACE(via.nome);
        EXPECT_EQ(Falha([&] { via.estorna(*this, {901}); }),
                  "A baixa do documento: 901  não pode ser estornada, o caixa deste movimento já está fechado.");
        EXPECT_EQ(Situacao() + Caixa(), antes);
    }
}

TEST_F(EstornoBaixa, ADocumentRenegotiatedOrCancelledSinceItWasListedIsNotWrittenOff)
{
    for (const char *status : {"RN", "EX", "AC"}) {
        SCOPED_TRACE(status);
        Documento(902, "LA", 1, "50");
        const auto lote = Lote({{902, "50"}, {901, "100"}});
        tdb.exec(QStringLiteral("update doc set docsta = '%1' where doccod = 901").arg(QLatin1String(status)));
        const QString antes = Situacao() + noBanco("select count(*) from cxmv");
        EXPECT_EQ(Falha([&] { modulo->BaixarDocumentos(lote.get(), 1, kv::LadoReceber, false, false, false); }),
                  "O Documento: NF901 foi alterado por outro usuário e não pode ser baixado. Consulte os documentos "
                  "novamente.");
        EXPECT_EQ(Situacao() + noBanco("select count(*) from cxmv"), antes);
        tdb.exec("update doc set docsta = 'LA' where doccod = 901; delete from docs where docsdoccod = 902; "
                 "delete from doc where doccod = 902");
    }
}

// 951 (200) put in custody on register 1, on its own or in one credit with
// 952 (300), and then (`baixa`) written off from custody, which posts no
// cash.
void Custodia(EstornoBaixa &t, bool agrupada, bool baixa = true)
{
    t.tdb.exec("delete from cxmvs; delete from cxmv; delete from docbai; delete from docs where docsdoccod in (951, "
               "952); delete from doc where doccod in (951, 952)");
    std::vector<kv::ChequeCustodia> cheques;
    for (const auto &[codigo, valor] : {std::pair{951, "200"}, std::pair{952, "300"}}) {
        t.Documento(codigo, "LA", 5, valor);
        kv::ChequeCustodia c;
        c.codigo = codigo;
        c.status = QStringLiteral("LA");
        c.valor = kv::Decimal::fromString(QString::fromLatin1(valor));
        c.numero = QStringLiteral("CH%1").arg(codigo);
        c.notaFiscal = QString::number(codigo);
        c.cobranca = 5;
        c.conta = 1;
        c.centroCusto = 3;
        c.pagamento = QDateTime(QDate(2026, 3, 25), QTime());
        if (agrupada || codigo == 951)
            cheques.push_back(c);
    }
    kv::GravaCustodia(cheques, 1, agrupada, false, QDateTime(QDate(2026, 3, 25), QTime(10, 0)));
    if (baixa)
        ASSERT_TRUE(t.modulo->BaixarDocumentos(t.Lote({{951, "200"}}).get(), 1, kv::LadoReceber, false, false, false));
}

// Document `codigo` (200, in `status`) reconciled on register 1 on 25/03
// with a fee of 2 % posted gross: a credit of 200 and the fee's debit of 4.
void Concilia(EstornoBaixa &t, int codigo, const char *status, int cobranca)
{
    t.tdb.exec("update confconta set confcontataxacartao = 2");
    kv::DocumentoConciliacao d;
    d.Documento = codigo;
    d.Empresa = 10;
    d.Status = QString::fromLatin1(status);
    d.Valor = kv::Decimal(200);
    d.Taxa = kv::RecalculaTaxa(kv::ColunaTaxa::Percentual, d.Valor, {kv::Decimal(2), {}, {}});
    d.Vencimento = QDate(2026, 3, 30);
    d.Pagamento = QDate(2026, 3, 25);
    d.Cobranca = cobranca;
    d.Devedor = 50;
    d.Conta = 1;
    d.CentroCusto = 3;
    d.Numero = QStringLiteral("NF%1").arg(codigo);
    kv::ConciliaDocumentos({d}, 1, [] { return kEstacaoEstorno; });
}

// 971 (200) paid by card and reconciled.
void Cartao(EstornoBaixa &t)
{
    t.tdb.exec("delete from cxmvs; delete from cxmv; delete from docbai; delete from docs where docsdoccod = 971; "
               "delete from doc where doccod = 971");
    t.Documento(971, "LA", 3, "200");
    Concilia(t, 971, "LA", 3);
}

// 981 (200) paid by card, advanced on register 1 on 24/03 (a credit of
// 200, no fee) and then reconciled: the advance's money and the card's
// both in the cash.
void CartaoAntecipado(EstornoBaixa &t)
{
    t.tdb.exec("delete from cxmvs; delete from cxmv; delete from docbai; delete from docs where docsdoccod = 981; "
               "delete from doc where doccod = 981");
    t.Documento(981, "LA", 3, "200");
    kv::TituloAntecipado a;
    a.Documento = 981;
    a.Empresa = 10;
    a.Valor = kv::Decimal(200);
    a.DataAntecipacao = QDate(2026, 3, 24);
    a.Numero = QStringLiteral("NF981");
    a.Cobranca = 3;
    a.Conta = 1;
    a.CentroCusto = 3;
    kv::ConfiguracaoAntecipacao c;
    c.Caixa = 1;
    c.ContaTaxa = 2;
    c.ContaTaxaCartao = 2;
    c.TipoMovimento = 8;
    kv::LancaAntecipacoes(c, {a}, 101, [] { return kEstacaoEstorno; });
    Concilia(t, 981, "AN", 3);
}

// 951 put in custody with 952 in one credit, and then reconciled as a
// card's: the custody's money and the reconciliation's both in the cash.
void CustodiaConciliada(EstornoBaixa &t)
{
    Custodia(t, true, false);
    Concilia(t, 951, "CS", 5);
}

// Every route gives a document's money back once, and what stays in the
// cash is money no reversal gave back: the cash screen then reverses none
// of it (a reversed group's payment would leave the cash twice). What goes
// back is what the write-off itself posted: from custody nothing, so the
// custody's money goes back with the custody's own reversal, or with the
// title's cancellation; a card's reconciliation of an advanced or custodied
// title its credit and fee, the advance's or custody's money staying until
// its own reversal or the cancellation. A card's fee goes back with its
// credit.
TEST_F(EstornoBaixa, EveryRouteGivesTheMoneyBackOnceAndLeavesTheCashScreenNothingToReverse)
{
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values (5, 'CHEQUE "
             "CUSTODIA', 'CH', 'N', 'S', 'N', 'S'), (7, 'CHEQUE DEVOLVIDO', 'CHDV', 'N', 'N', 'N', 'S'); insert into "
             "tdvch (tdvchcod, tdvchdes, tdvchsigla) values (1, 'SEM FUNDOS', 'DF'); insert into conta (conta_id, "
             "conta_descricao, conta_codigo, conta_gc_id, conta_tipo) values (8, 'ESTORNO DE CUSTODIA DE CHEQUE', "
             "'9.4', 1, 'S')");
    const struct Cenario {
        const char *nome;
        std::function<void(EstornoBaixa &)> prepara;
        const char *recebido; // the cash once the money came in
        std::vector<int> estornados;
        const char *depois; // the cash after the reversal
        const char *depoisCancelado; // after the titles' cancellation; null: not one title
        const char *status; // the reversed documents', on the reversal screens
    } cenarios[] = {
        {"a group marked together", [](EstornoBaixa &t) { Grupo(t, true); }, "250.00", {912, 911}, "0.00", nullptr,
         "911LA 912LA"},
        {"a group after one of its cheques returned",
         [](EstornoBaixa &t) {
             Grupo(t, true);
             kv::DevolveCheques({{911, QStringLiteral("BA"), QStringLiteral("NF911"), 1, QDateTime(QDate(2026, 3, 26), {})}},
                                1, QDateTime(QDate(2026, 3, 26), QTime(10, 0)));
         },
         "150.00", {912}, "0.00", "0.00", "912LA"},
        {"a cheque written off from custody", [](EstornoBaixa &t) { Custodia(t, false); }, "200.00", {951}, "200.00",
         "0.00", "951CS"},
        {"a cheque written off from a grouped custody", [](EstornoBaixa &t) { Custodia(t, true); }, "500.00", {951},
         "500.00", "300.00", "951CS"},
        {"a card title with its fee", Cartao, "196.00", {971}, "0.00", "0.00", "971LA"},
        {"an advanced card title reconciled", CartaoAntecipado, "396.00", {981}, "200.00", "0.00", "981AN"},
        {"a cheque of a grouped custody reconciled", CustodiaConciliada, "696.00", {951}, "500.00", "300.00",
         "951CS"},
    };
    for (const Cenario &c : cenarios) {
        for (const Via &via : kVias) {
            if (Cancelamento(via) && !c.depoisCancelado)
                continue;
            SCOPED_TRACE(std::string(c.nome) + " (" + via.nome + ")");
            c.prepara(*this);
            EXPECT_EQ(Caixa(), c.recebido);
            QStringList codigos;
            for (const int d : c.estornados)
                codigos << QString::number(d);
            via.estorna(*this, c.estornados);
            EXPECT_EQ(Caixa(), QLatin1String(Cancelamento(via) ? c.depoisCancelado : c.depois));
            const QString status = noBanco(QStringLiteral("select string_agg(doccod || docsta, ' ' order by doccod) "
                                                          "from doc where doccod in (%1)")
                                               .arg(codigos.join(u',')));
            EXPECT_EQ(status, Cancelamento(via) ? QString(c.status).replace(QRegularExpression("[A-Z]{2}"), "EX")
                                                : QString::fromLatin1(c.status));
            // What is still in custody or advanced goes back by the
            // custody's or the advance's reversal.
            for (const int d : {951, 952, 981}) {
                const QString situacao = noBanco(QStringLiteral("select docsta from doc where doccod = %1").arg(d));
                if (situacao == "CS")
                    EXPECT_EQ(kv::EstornaCustodia(d, true, QDateTime(), kEstacaoEstorno), "");
                if (situacao == "AN")
                    EXPECT_TRUE(modulo->EstornarAntecipacoes(Lote({{d, "200"}}).get(), true, QDateTime()));
            }
            EXPECT_EQ(Caixa(), "0.00");
            // The cash screen refuses every movement still in effect.
            QList<int> vivos;
            for (const QString &m : noBanco("select string_agg(cxmvcod::text, ',') from cxmv where cxmvsta = 'B'")
                                        .split(u',', Qt::SkipEmptyParts))
                vivos << m.toInt();
            QStringList recusas;
            EXPECT_EQ(kv::EstornaLancamentos(this, vivos, recusas), 0) << recusas.join(u'\n').toStdString();
            EXPECT_EQ(Caixa(), "0.00");
            EXPECT_EQ(HistoricoMovimentos(), "t");
        }
    }
}

// Station B reverses 912 as a partner of the group does, its document first
// and then the group's payment, while station A reverses 911 and 912 marked
// together: A takes both documents before the payment, so it waits for B
// instead of holding the payment B then asks for. Neither is a deadlock's
// victim, and the money comes back once.
TEST_F(EstornoBaixa, TwoWorkstationsReversingDocumentsOfOneGroupWaitInsteadOfDeadlocking)
{
    SemImpasse(
        *this, 912, [&] { kv::EstornaBaixas(this, {{911, 10}, {912, 10}}, kEstacaoEstorno); }, {});
}

// Station B returns cheque 911 of the group while station A reverses 912:
// A waits for the return on the grouped movement's row and then takes back
// only 912's own 150, the cash ending at what was received less what went
// back.
struct EstornoBaixaDuasEstacoes : EstornoBaixa, kv::test::SegundaEstacao {
    EstornoBaixaDuasEstacoes() : SegundaEstacao(static_cast<kv::test::BancoCaixa &>(*this)) {}
};

TEST_F(EstornoBaixaDuasEstacoes, AReversalMeetingThePartnersReturnWaitsAndTakesOnlyItsOwnValue)
{
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values (7, 'CHEQUE "
             "DEVOLVIDO', 'CHDV', 'N', 'N', 'N', 'S'); insert into tdvch (tdvchcod, tdvchdes, tdvchsigla) values (1, "
             "'SEM FUNDOS', 'DF')");
    Grupo(*this, true);
    emB([&] {
        kv::DevolveCheques({{911, QStringLiteral("BA"), QStringLiteral("NF911"), 1, QDateTime(QDate(2026, 3, 26), {})}},
                           1, QDateTime(QDate(2026, 3, 26), QTime(10, 0)));
    });
    EXPECT_EQ(emAEnquantoBTermina(
                  [&] { kv::EstornaBaixaReceber(this, 912, 10, QDateTime(QDate(2026, 3, 27), QTime(9, 0))); }),
              "");
    EXPECT_EQ(Situacao(), "901LA 911LA 912LA");
    EXPECT_EQ(Caixa(), "0.00");
}

// Station B reverses the whole group while the cash screen of station A
// reverses its payment: A waits for B on the payment's row, then finds its
// money given back by B's counter-postings and refuses; the cash ends at
// nothing.
TEST_F(EstornoBaixaDuasEstacoes, TheCashScreenWaitsForAGroupsReversalAndThenRefusesItsPayment)
{
    Grupo(*this, true);
    emB([&] { kv::EstornaBaixas(this, {{911, 10}, {912, 10}}, kEstacaoEstorno); });
    QStringList recusas;
    int estornados = -1;
    EXPECT_EQ(emAEnquantoBTermina([&] { estornados = kv::EstornaLancamentos(this, {850}, recusas); }), "");
    EXPECT_EQ(estornados, 0);
    EXPECT_EQ(recusas, QStringList{QStringLiteral("850: Exclusão Rejeitada. Movimento já estornado pelos lançamentos ")
                                   + noBanco("select string_agg(cxmvcod::text, ', ' order by cxmvcod) from cxmv where "
                                             "cxmv_estorno_cxmvcod = 850")
                                   + QLatin1Char('.')});
    EXPECT_EQ(Caixa(), "0.00");
}

} // namespace

