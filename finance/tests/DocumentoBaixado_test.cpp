// "Settled" is one rule: the database's f_doc_baixado and the program's
// StatusBaixado answer alike, and every route that changes a document asks
// it. A document written off, advanced or in custody holds money in the
// register that only its own reversal gives back, so the invoice's
// cancellation and the renegotiation refuse it, the protest refuses it, the
// bordereau and the portfolios do not list it among the open titles, and
// the title's cancellation gives its money back; each route over every
// status a document may have, with what it answers, what the document
// becomes and what the register holds after it.

#include "core/GanchosReceber.h"
#include "core/SqlHelpers.h"
#include "finance/receivables/BorderoDocumentos.h"
#include "finance/receivables/CarteiraDocumentos.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/EstornoBaixaReceber.h"
#include "finance/receivables/ProtestoTitulos.h"
#include "finance/receivables/RenegociacaoReceber.h"
#include "finance/receivables/TDMCPR.h"
#include "finance/receivables/TDMDoc.h"
#include "finance/receivables/TFormBorDoc.h"
#include "finance/payables/TFormRenDocCPag.h"
#include "finance/receivables/TFormGerCartDoc.h"
#include "finance/receivables/TFormProtesta.h"
#include "finance/receivables/TFormRenDocCReceb.h"
#include "finance/receivables/TFormRenDocVale.h"
#include "finance/receivables/TFormTransfCart.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kv::Decimal;

// Every status a document may have.
const char *const kStatusDocumento[] = {"LA", "BA", "AN", "CS", "AC", "RE", "DR",
                                        "DD", "EP", "PT", "NE", "RN", "EX"};

// Invoice 700 of customer 50 (an outgoing operation), its receivable title
// 70 with one instalment settled into document 960 of 200.00 (cash, on
// account 1); the portfolios, the custody reversal's account and the
// customer the renegotiation reads.
const char *const kNotaTitulo = R"(
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id) values
  (990, 'VENDA', 'S', 'VE', 'NF', 'G', 'A', 1);
insert into carteiras values (1, 'SIMPLES'), (10, 'DESCONTADA');
insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo) values
  (8, 'ESTORNO DE CUSTODIA DE CHEQUE', '9.4', 1, 'S');
insert into cli (cliparcod, clipz) values (50, 30);
)";

// Runs each of the 10 routes in kRotas against each of the 13 statuses in kStatusDocumento. For
// every pair, Prepara rebuilds invoice 700, title 70 and document 960 in that status, and the
// route runs and reports a Resposta. The test compares that with the route's Esperado row and with
// what Status and Caixa read back. Aceita turns a route into "aceito" or "recusado" by whether
// BancoReceber::Falha returned a message, and the screen routes first ask Listado whether 960 is
// offered at all. Two further tests check the renegotiation and protest screens' lists, and check
// that StatusBaixado, StatusBaixados, StatusDocumentoBaixado and f_doc_baixado agree.
struct DocumentoBaixado : ::testing::Test, kv::test::BancoReceber {
    // Passed as the owner to every data module the fixture and the routes create.
    QObject dono;

    // kNotaTitulo goes to BancoReceber as extra seed SQL.
    DocumentoBaixado() : BancoReceber(QString::fromLatin1(kNotaTitulo)) {}

    // Document 960 in `status`, as the program leaves it: written off on
    // register 1 by the write-off itself ('BA'); advanced or in custody with
    // the credit of 200.00 on register 1 naming it ('AN', 'CS'); otherwise
    // with its history row of that status and no money.
    void Prepara(const QString &status)
    {
        // Empties every table the routes write and resets seq_doc and seq_cxmv. Each of the 130
        // rounds (10 routes × 13 statuses) therefore starts from the same rows and codes.
        ReescreveHistorico("delete from cxmvs; delete from cxmv; delete from docbai; delete from docs; delete from "
                           "doc; delete from cde; delete from cprpg; delete from cpr; delete from nfs; delete from "
                           "nf; delete from bordero; select setval('seq_doc', 1000); select setval('seq_cxmv', 900)");
        // Invoice 700 has status FT. Title 70 of 200 has one instalment of 200, and cde links that
        // instalment to document 960.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, "
                 "nfdtemi) values (700, 10, 50, 700, '1', 'FT', 990, 'P', '2026-03-01');"
                 "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt, cprnfcod) values (10, 70, 'CRC', "
                 "50, 200, 700);"
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta) values "
                 "(10, 70, 1, 200, 1, 'E'); insert into cde values (10, 70, 1, 960)");
        // Document 960 starts open ('LA') under collection 1, for 200, in portfolio 1.
        Documento(960, "LA", 1, "200");
        tdb.exec("update doc set doc_cart_codigo = 1 where doccod = 960");
        // 'BA' is reached through the real write-off, so register 1 holds 200.00 as a write-off
        // leaves it. The early return skips the status rewrite below.
        if (status == QLatin1String("BA")) {
            ASSERT_TRUE(Modulo()->BaixarDocumentos(Lote({{960, "200"}}).get(), 1, kv::LadoReceber, false, false,
                                                   false));
            return;
        }
        if (status == QLatin1String("AN") || status == QLatin1String("CS")) {
            // Movement 850 of 200 goes on register 1 on 15/03, of type ANBO for an advance or CR
            // for custody, naming document 960. The document is then linked to it through
            // doccxmvcod.
            Movimento(850, 1, status == QLatin1String("AN") ? "ANBO" : "CR", 3, "200", "2026-03-15", 10, 960);
            tdb.exec(QStringLiteral("update doc set doccxmvcod = 850, docdpag = '2026-03-15' where doccod = 960"));
        }
        // Every status but LA overwrites docsta and adds one history row of that status, with no
        // money moved.
        if (status != QLatin1String("LA"))
            tdb.exec(QStringLiteral("update doc set docsta = '%1', docdsta = '2026-03-15 10:00' where doccod = 960; "
                                    "insert into docs values (10, 960, '%1', '2026-03-15 10:00', 101)")
                         .arg(status));
    }

    // Each call creates a new TDMDoc owned by dono.
    TDMDoc *Modulo() { return kv::CriaDataModule<TDMDoc>(&dono); }

    // The status is trimmed before it is compared with the two-letter codes.
    QString Status() const { return noBanco("select trim(docsta) from doc where doccod = 960"); }
    // What register 1 holds: its movements in effect, signed.
    QString Caixa() const
    {
        // Sums cxmv_vlnat over register 1 in sd.vw_cxmv, rounded to two places. No movement gives
        // 0.00, and a 'BA' document gives 200.00.
        return noBanco("select round(coalesce(sum(cxmv_vlnat), 0), 2) from sd.vw_cxmv where cxmv_cx_cod = 1");
    }

    // Whether document 960 is among the rows of a screen's list.
    static bool Listado(TQuery &lista)
    {
        // A query that was never opened counts as "not listed".
        if (!lista.Active())
            return false;
        // The scan starts at the first row and stops on 960's row. The screen routes rely on that
        // cursor when they read docsta next.
        for (lista.First(); !lista.Eof(); lista.Next())
            if (lista.FieldByName("doccod")->AsInteger() == 960)
                return true;
        return false;
    }
};

// What a route answered: "aceito", "recusado" with the message, "não
// listado" (the screen's list of open titles leaves the document out), or
// "nada" (the route leaves a document in that status alone).
struct Resposta {
    QString resultado, mensagem;
};

Resposta Aceita(const std::function<void()> &rota)
{
    // An empty message from Falha means the route ended without a refusal.
    const QString recusa = kv::test::BancoReceber::Falha(rota);
    return recusa.isEmpty() ? Resposta{QStringLiteral("aceito"), {}} : Resposta{QStringLiteral("recusado"), recusa};
}

struct Rota {
    const char *nome;
    std::function<Resposta(DocumentoBaixado &)> executa;
    // One per status of kStatusDocumento, in that order:
    // result, message, the document's status and register 1's money after.
    struct Esperado {
        // mensagem may hold %1, which the test replaces with the status it is running.
        const char *resultado, *mensagem, *status, *caixa;
    } esperados[13];
};

// With %1 filled, an advanced document is named as "960 (AN)".
const char *const kNotaRecusa = "Essa nota possui títulos que já foram baixados, antecipados ou estão em custódia: "
                                "960 (%1). Estorne-os no financeiro e cancele a nota de novo.";
const char *const kRenegociacaoRecusa = "O documento 960 não está mais em aberto e não pode ser renegociado.";
const char *const kProtestoRecusa = "O documento 960 não está mais em aberto e não pode ser protestado.";
const char *const kBaixaEncerrado = "O Documento: NF960 não está mais em aberto e não pode ser baixado.";
const char *const kEstornoRecusa = "A baixa do documento: 960 já foi estornada.";

const Rota kRotas[] = {
    {"invoice cancellation",
     [](DocumentoBaixado &) {
         // Runs the database function for invoice 700 as user 101. A renegotiated document stays
         // RN, while every accepted case otherwise ends EX.
         return Aceita([] { ExecutaSQL(QStringLiteral("select f_cancelar_nf(700, 101)")); });
     },
     {{"aceito", "", "EX", "0.00"},
      {"recusado", kNotaRecusa, "BA", "200.00"},
      {"recusado", kNotaRecusa, "AN", "200.00"},
      {"recusado", kNotaRecusa, "CS", "200.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "RN", "0.00"},
      {"aceito", "", "EX", "0.00"}}},
    {"title cancellation",
     [](DocumentoBaixado &t) {
         return Aceita([&] {
             // Opens title 70 of company 10 and cancels it. All 13 statuses end EX with register 1
             // back at 0.00.
             auto *titulo = kv::CriaDataModule<TDMCPR>(&t.dono);
             titulo->Abrir(QVariantList{70, 10});
             titulo->CancelaTitulo();
         });
     },
     // Each settled one gives its money back: the write-off's, the
     // advance's, the custody's.
     {{"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"},
      {"aceito", "", "EX", "0.00"}}},
    {"renegotiation",
     [](DocumentoBaixado &) {
         // The replacement document 960-A is for the full 200, under collection 2, on account 1
         // and cost centre 3, for partner 50, due 30/04.
         kv::NovoDocumentoRenegociado n;
         n.vencimento = QDate(2026, 4, 30);
         n.cobranca = 2;
         n.valor = Decimal(200);
         n.conta = 1;
         n.centroCusto = 3;
         n.parceiro = 50;
         n.competencia = n.emissao = QDate(2026, 3, 1);
         n.numero = QStringLiteral("960-A");
         // The callback answers true to every question the renegotiation asks.
         return Aceita([&] { kv::Renegocia({{960}, {n}, 1}, [](const QString &) { return true; }); });
     },
     {{"aceito", "", "RN", "0.00"},
      {"recusado", kRenegociacaoRecusa, "BA", "200.00"},
      {"recusado", kRenegociacaoRecusa, "AN", "200.00"},
      {"recusado", kRenegociacaoRecusa, "CS", "200.00"},
      {"aceito", "", "RN", "0.00"},
      {"aceito", "", "RN", "0.00"},
      {"aceito", "", "RN", "0.00"},
      {"aceito", "", "RN", "0.00"},
      {"aceito", "", "RN", "0.00"},
      {"aceito", "", "RN", "0.00"},
      {"aceito", "", "RN", "0.00"},
      {"recusado", kRenegociacaoRecusa, "RN", "0.00"},
      {"recusado", kRenegociacaoRecusa, "EX", "0.00"}}},
    {"protest",
     [](DocumentoBaixado &t) {
         kv::LinhaProtesto l;
         l.Documento = 960;
         l.Parceiro = QStringLiteral("CLIENTE CINQUENTA");
         // emplace returns the stored value, so Valor and ValorProtesto are both 200.
         l.Valor = l.ValorProtesto.emplace(Decimal(200));
         l.Orgao = QStringLiteral("CARTORIO");
         l.DataProtesto = QDate(2026, 4, 2);
         l.Carteira = 1;
         return Aceita([&] { kv::GravaProtesto(&t, {l}, 101); });
     },
     {{"aceito", "", "LA", "0.00"},
      {"recusado", kProtestoRecusa, "BA", "200.00"},
      {"recusado", kProtestoRecusa, "AN", "200.00"},
      {"recusado", kProtestoRecusa, "CS", "200.00"},
      {"aceito", "", "AC", "0.00"},
      {"aceito", "", "RE", "0.00"},
      {"aceito", "", "DR", "0.00"},
      {"aceito", "", "DD", "0.00"},
      {"aceito", "", "EP", "0.00"},
      {"aceito", "", "PT", "0.00"},
      {"aceito", "", "NE", "0.00"},
      {"recusado", kProtestoRecusa, "RN", "0.00"},
      {"recusado", kProtestoRecusa, "EX", "0.00"}}},
    {"bordereau",
     [](DocumentoBaixado &) {
         TFormBorDoc form;
         form.Show();
         // A new bordereau is opened with any date and situation index 0, then the screen selects.
         // Only a document it lists is recorded, under the status read from its row.
         form.tbNovoClick(nullptr);
         form.CheckQData->SetChecked(true);
         form.ComboBoxSituacao->SetItemIndex(0);
         form.bbSelClick(nullptr);
         if (!DocumentoBaixado::Listado(form.QueryDoc))
             return Resposta{QStringLiteral("não listado"), {}};
         const QString status = form.QueryDoc.FieldByName("docsta")->AsString();
         return Aceita([&] { kv::GravaBordero(0, {}, {{960, status}}); });
     },
     {{"aceito", "", "LA", "0.00"},
      {"não listado", "", "BA", "200.00"},
      {"não listado", "", "AN", "200.00"},
      {"não listado", "", "CS", "200.00"},
      {"aceito", "", "AC", "0.00"},
      {"aceito", "", "RE", "0.00"},
      {"aceito", "", "DR", "0.00"},
      {"não listado", "", "DD", "0.00"},
      {"aceito", "", "EP", "0.00"},
      {"aceito", "", "PT", "0.00"},
      {"aceito", "", "NE", "0.00"},
      {"não listado", "", "RN", "0.00"},
      {"não listado", "", "EX", "0.00"}}},
    {"portfolio transfer",
     [](DocumentoBaixado &) {
         TFormTransfCart form;
         form.Show();
         // Any advance date is allowed. Only an 'LA' document is listed, so every other status
         // reports "não listado".
         form.chkQualquerDataAntecip->SetChecked(true);
         form.Selecionar();
         if (!DocumentoBaixado::Listado(form.QueryDoc))
             return Resposta{QStringLiteral("não listado"), {}};
         const QString status = form.QueryDoc.FieldByName("docsta")->AsString();
         return Aceita([&] { kv::EnviaParaCarteira({{960, status}}, 10); });
     },
     // Only the open titles awaiting their write-off.
     {{"aceito", "", "LA", "0.00"},
      {"não listado", "", "BA", "200.00"},
      {"não listado", "", "AN", "200.00"},
      {"não listado", "", "CS", "200.00"},
      {"não listado", "", "AC", "0.00"},
      {"não listado", "", "RE", "0.00"},
      {"não listado", "", "DR", "0.00"},
      {"não listado", "", "DD", "0.00"},
      {"não listado", "", "EP", "0.00"},
      {"não listado", "", "PT", "0.00"},
      {"não listado", "", "NE", "0.00"},
      {"não listado", "", "RN", "0.00"},
      {"não listado", "", "EX", "0.00"}}},
    {"portfolio management",
     [](DocumentoBaixado &) {
         TFormGerCartDoc form;
         form.Show();
         // Any date is allowed and situation index 0 is chosen. The listed statuses match the
         // bordereau's exactly.
         form.CheckQData->SetChecked(true);
         form.ComboBoxSituacao->SetItemIndex(0);
         form.Selecionar();
         if (!DocumentoBaixado::Listado(form.QueryDoc))
             return Resposta{QStringLiteral("não listado"), {}};
         const QString status = form.QueryDoc.FieldByName("docsta")->AsString();
         return Aceita([&] { kv::EnviaParaCarteira({{960, status}}, 10); });
     },
     {{"aceito", "", "LA", "0.00"},
      {"não listado", "", "BA", "200.00"},
      {"não listado", "", "AN", "200.00"},
      {"não listado", "", "CS", "200.00"},
      {"aceito", "", "AC", "0.00"},
      {"aceito", "", "RE", "0.00"},
      {"aceito", "", "DR", "0.00"},
      {"não listado", "", "DD", "0.00"},
      {"aceito", "", "EP", "0.00"},
      {"aceito", "", "PT", "0.00"},
      {"aceito", "", "NE", "0.00"},
      {"não listado", "", "RN", "0.00"},
      {"não listado", "", "EX", "0.00"}}},
    {"write-off",
     [](DocumentoBaixado &t) {
         return Aceita([&] {
             // Writes 960 off for 200 on register 1. Only an open, never-settled status ends 'BA'
             // with 200.00.
             t.Modulo()->BaixarDocumentos(t.Lote({{960, "200"}}).get(), 1, kv::LadoReceber, false, false, false);
         });
     },
     // An advanced or custodied title is settled by its bank: its write-off
     // posts nothing.
     {{"aceito", "", "BA", "200.00"},
      {"recusado", "O Documento: NF960 já foi baixado anteriormente", "BA", "200.00"},
      {"aceito", "", "BA", "200.00"},
      {"aceito", "", "BA", "200.00"},
      {"aceito", "", "BA", "200.00"},
      {"aceito", "", "BA", "200.00"},
      {"aceito", "", "BA", "200.00"},
      {"recusado", kBaixaEncerrado, "DD", "0.00"},
      {"aceito", "", "BA", "200.00"},
      {"aceito", "", "BA", "200.00"},
      {"aceito", "", "BA", "200.00"},
      {"recusado", kBaixaEncerrado, "RN", "0.00"},
      {"recusado", kBaixaEncerrado, "EX", "0.00"}}},
    {"write-off reversal",
     [](DocumentoBaixado &t) {
         // Reverses the write-off of document 960 of company 10 at 27/03 09:00. Only 'BA' is
         // accepted, returning the document to LA and register 1 to 0.00.
         return Aceita([&] { kv::EstornaBaixas(&t, {{960, 10}}, QDateTime(QDate(2026, 3, 27), QTime(9, 0))); });
     },
     {{"recusado", kEstornoRecusa, "LA", "0.00"},
      {"aceito", "", "LA", "0.00"},
      {"recusado", kEstornoRecusa, "AN", "200.00"},
      {"recusado", kEstornoRecusa, "CS", "200.00"},
      {"recusado", kEstornoRecusa, "AC", "0.00"},
      {"recusado", kEstornoRecusa, "RE", "0.00"},
      {"recusado", kEstornoRecusa, "DR", "0.00"},
      {"recusado", kEstornoRecusa, "DD", "0.00"},
      {"recusado", kEstornoRecusa, "EP", "0.00"},
      {"recusado", kEstornoRecusa, "PT", "0.00"},
      {"recusado", kEstornoRecusa, "NE", "0.00"},
      {"recusado", kEstornoRecusa, "RN", "0.00"},
      {"recusado", kEstornoRecusa, "EX", "0.00"}}},
    {"reactivation",
     [](DocumentoBaixado &t) {
         TDMDoc *modulo = t.Modulo();
         modulo->Abrir(QVariantList{960, 10});
         bool reativado = false;
         // ReativarDocumento's result separates a real change from a no-op. A message means a
         // refusal, and anything else reports "nada".
         const Resposta r = Aceita([&] { reativado = modulo->ReativarDocumento(); });
         return reativado || !r.mensagem.isEmpty() ? r : Resposta{QStringLiteral("nada"), {}};
     },
     // Only a cancelled document comes back, to the status before it.
     {{"nada", "", "LA", "0.00"},
      {"nada", "", "BA", "200.00"},
      {"nada", "", "AN", "200.00"},
      {"nada", "", "CS", "200.00"},
      {"nada", "", "AC", "0.00"},
      {"nada", "", "RE", "0.00"},
      {"nada", "", "DR", "0.00"},
      {"nada", "", "DD", "0.00"},
      {"nada", "", "EP", "0.00"},
      {"nada", "", "PT", "0.00"},
      {"nada", "", "NE", "0.00"},
      {"nada", "", "RN", "0.00"},
      {"aceito", "", "LA", "0.00"}}},
};

TEST_F(DocumentoBaixado, EveryRouteOverEveryStatusAsksWhetherTheDocumentIsSettled)
{
    for (const Rota &rota : kRotas) {
        for (int i = 0; i < 13; ++i) {
            const QString status = QString::fromLatin1(kStatusDocumento[i]);
            const Rota::Esperado &e = rota.esperados[i];
            SCOPED_TRACE(std::string(rota.nome) + " of a document in " + kStatusDocumento[i]);
            // Rebuilds the whole scenario for this status; the ASSERT stops the test if the setup
            // did not reach it.
            Prepara(status);
            ASSERT_EQ(Status(), status);
            const Resposta r = rota.executa(*this);
            EXPECT_EQ(r.resultado, QString::fromUtf8(e.resultado));
            QString mensagem = QString::fromUtf8(e.mensagem);
            // Only kNotaRecusa carries %1, for example "960 (CS)" in the custody round.
            if (mensagem.contains(QLatin1String("%1")))
                mensagem = mensagem.arg(status);
            EXPECT_EQ(r.mensagem, mensagem);
            // The status and register 1's total after the route are checked as well, not only the
            // answer.
            EXPECT_EQ(Status(), QString::fromLatin1(e.status));
            EXPECT_EQ(Caixa(), QString::fromLatin1(e.caixa));
        }
    }
}

// The screens that offer open documents to a renegotiation or a protest
// list none that is settled: receivables (CRC), vouchers (CRV) and
// payables (CPF), one each open, advanced and in custody.
TEST_F(DocumentoBaixado, TheListsOfTheRenegotiationsAndTheProtestLeaveSettledDocumentsOut)
{
    // Collection 9 ("VALE") serves the vouchers' group.
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values (9, 'VALE', 'VL', "
             "'N', 'N', 'N', 'S')");
    const struct {
        const char *tipo;
        int cobranca, primeiro;
    } grupos[] = {{"CRC", 2, 961}, {"CRV", 9, 971}, {"CPF", 2, 981}};
    // Each group gets three documents of 100 from its first code, open, advanced and in custody:
    // CRC 961 to 963, CRV 971 to 973, CPF 981 to 983.
    for (const auto &g : grupos) {
        int codigo = g.primeiro;
        for (const char *status : {"LA", "AN", "CS"})
            Documento(codigo++, status, g.cobranca, "100", g.tipo);
    }
    // Codes are sorted before joining, so the list order of each screen does not matter.
    const auto listados = [](TQuery &lista) {
        QStringList l;
        for (lista.First(); !lista.Eof(); lista.Next())
            l << lista.FieldByName("doccod")->AsString();
        l.sort();
        return l.join(u' ');
    };
    {
        // Each screen lives in its own block and is destroyed before the next one is built.
        TFormRenDocCReceb form;
        form.Show();
        form.CheckQData->SetChecked(true);
        form.Selecionar();
        // Of each group only the open document is listed, here 961.
        EXPECT_EQ(listados(form.QuerySel), "961");
    }
    {
        TFormProtesta form;
        form.Show();
        form.Filtro.CheckQualquerData->SetChecked(true);
        form.tbSelecionarClick(nullptr);
        EXPECT_EQ(listados(form.QueryDoc), "961");
    }
    {
        TFormRenDocVale form;
        form.Show();
        form.CheckQData->SetChecked(true);
        form.Selecionar();
        EXPECT_EQ(listados(form.QueryDoc), "971");
    }
    {
        TFormRenDocCPag form;
        form.Show();
        form.CheckQData->SetChecked(true);
        form.tbSelecionarClick(nullptr);
        EXPECT_EQ(listados(form.QueryDoc), "981");
    }
}

// The program's answer and the database's are one rule: every status of a
// document, and the texts around them, answered alike by StatusBaixado, the
// list StatusBaixados and the SQL list StatusDocumentoBaixado.
TEST_F(DocumentoBaixado, TheProgramAndTheDatabaseAnswerAlikeWhichStatusesAreSettled)
{
    QStringList statuses;
    for (const char *s : kStatusDocumento)
        statuses << QString::fromLatin1(s);
    // Beyond the 13 statuses: an empty text, "BA " with a trailing space, and two codes not in the
    // list, "FT" and "B".
    statuses << QString() << QStringLiteral("BA ") << QStringLiteral("FT") << QStringLiteral("B");
    QStringList baixados;
    for (const QString &s : statuses) {
        SCOPED_TRACE(s.toStdString());
        // The database function answers for the text bound to :0.
        const bool banco = RetornaValor(QStringLiteral("select f_doc_baixado(:0)"), s).toBool();
        EXPECT_EQ(StatusBaixado(s), banco);
        // Only untrimmed texts are collected, so a true answer for "BA " does not add a second BA.
        if (banco && s == s.trimmed())
            baixados << s;
    }
    // A null status is not settled.
    EXPECT_EQ(noBanco("select f_doc_baixado(null)"), "f");
    QStringList programa = StatusBaixados();
    programa.sort();
    baixados.sort();
    EXPECT_EQ(programa, baixados);
    // StatusDocumentoBaixado is the sorted list in SQL form. If AN, BA and CS were the settled
    // ones, it would read " ('AN','BA','CS')  ".
    EXPECT_EQ(StatusDocumentoBaixado(), QStringLiteral(" ('") + baixados.join(QStringLiteral("','"))
                                            + QStringLiteral("')  "));
}

} // namespace
