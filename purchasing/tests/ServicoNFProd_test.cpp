#include "purchasing/producer/TServicoNFProd.h"

#include "core/TControleTransacao.h"
#include "platform/ui/ModalScript.h"
#include "purchasing/tests/ApoioNFProd.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::test::NotaProdutor;

struct ServicoNFProd : ::testing::Test, kv::test::BancoProdutor {
    // What a save leaves behind: headers, items, instalments, payables,
    // payable instalments, documents, links, document statuses, invoice
    // statuses.
    QString rastro() const
    {
        return noBanco("select concat_ws(' / ', (select count(*) from nf), (select count(*) from nfi), "
                       "(select count(*) from nfpg), (select count(*) from cpr), (select count(*) from cprpg), "
                       "(select count(*) from doc), (select count(*) from cde), (select count(*) from docs), "
                       "(select count(*) from nfs))");
    }
    int salva(int operacao = 70)
    {
        NotaProdutor n;
        n.completa(operacao);
        EXPECT_EQ(n.grava(), QString());
        return n.nfcod();
    }
};

TEST_F(ServicoNFProd, SaveWritesTheInvoiceItsStockAndItsPayableInOneGo)
{
    NotaProdutor n;
    n.completa(70, "85,00");
    n.dm.QueryNF.FieldByName("nfvf")->SetAsDecimal(kv::Decimal(10));
    n.dm.QueryNF.FieldByName("nfvodesc")->SetAsDecimal(kv::Decimal(5));
    n.servico.Observacao = QStringLiteral("LOTE DA SAFRA");
    ASSERT_EQ(n.grava(), QString());
    const int nfcod = n.nfcod();

    // Header: number and series of the layout, totals from the items (ICMS
    // only on rice), own form for a managerial operation 'N'.
    EXPECT_EQ(noBanco(QStringLiteral(
                  "select concat_ws('|', nfnum, nfserie, nfsta, nfparcod, nfdevpar, nf_p_form, nfopnfcod, nfvp, "
                  "nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvodesp, nfvipi, nfvf, nfvodesc, nfvc, nffunparcod, "
                  "nfobs, nftf, nfdemi, nfdsai) from nf where nfcod = %1")
                      .arg(nfcod)),
              "501|3|NA|20|20|N|70|200|200|21.6|0|0|0|0|10|5|205|101|LOTE DA SAFRA|C|2026-12-10|2026-12-10");
    EXPECT_EQ(noBanco(QStringLiteral(
                  "select string_agg(concat_ws(':', nfinfnum, nfinfserie, nfinfparcod, nfiprocod, nfiuvecod, nfiqtde, "
                  "nfipuvemult, nfivt, nfivbcicms, nfialiqicms, nfigtcfopcod, nfigtcst, nficre), ' ' order by nfiseq) "
                  "from nfi where nfinfcod = %1")
                      .arg(nfcod)),
              "501:3:20:1:11:2:6:120:120:18:1102:000:8.2 501:3:20:2:21:1:10:80:80:0:1102:000:8");
    // Managerial: stock, blocked, last entry of today; cost computed per
    // unit (rice: 120.00 less the 21.60 of ICMS credit, over 12 units).
    EXPECT_EQ(estoque(1), "12|0|12|2026-12-10|12|8.2|20.5");
    EXPECT_EQ(estoque(2), "10|0|10|2026-12-10|10|8|20.5");
    // The instalments by due date; the payable of the invoice's 205.00 with
    // one instalment and one document per invoice instalment.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', nfpgnfnum, nfpgnfserie, nfpgnfparcod, nfpgcod, nfpgv, "
                      "nfpgdvenc, nfpgtccod), ' ' order by nfpgcod) from nfpg"),
              "501:3:20:1:120:2027-01-10:2 501:3:20:2:85:2027-02-10:1");
    EXPECT_EQ(noBanco("select concat_ws('|', cprtipo, cprmodg, cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprprev, "
                      "cprdemi, cprvt, cprobs, cprfunparcod, cpr_cart_codigo, cpr_notafiscal, cpr_conta_id, cpr_cc_id, "
                      "cprnfcod = (select nfcod from nf)) from cpr"),
              "CPF|NF|20|20|501|3|N|2026-12-10 00:00:00|205|Referente a entrada de Mercadoria|101|1|501|2|5|t");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', cprpgcod, cprpgv, cprpgdvenc, cprpgdvenco, cprpgsta, cprpgtccod), "
                      "' ' order by cprpgcod) from cprpg"),
              "1:120:2027-01-10:2027-01-10:E:2 2:85:2027-02-10:2027-02-10:E:1");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', cdecprpgcod, doctipo, docsta, docv, docdvenc, doctccod, "
                      "doc_notafiscal, docobs, docdevparcod, doc_conta_id, docdesc, docjuros, docsdocsta, docsfunparcod), "
                      "' ' order by cdecprpgcod) from doc join cde on cdedoccod = doccod join docs on docsdoccod = doccod"),
              "1:CPF:LA:120:2027-01-10:2:501-1:Lancamento automatico ref entrada mercadoria:20:2:0:0:LA:101 "
              "2:CPF:LA:85:2027-02-10:1:501-2:Lancamento automatico ref entrada mercadoria:20:2:0:0:LA:101");
    EXPECT_EQ(noBanco("select concat_ws('|', nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsobs, "
                      "nfsparcod) from nfs"),
              "10|20|501|3|NA|Entrada da Nota fiscal|101");
    // The datasets hold nothing pending any more.
    EXPECT_FALSE(n.dm.QueryNF.UpdatesPending());
    EXPECT_FALSE(n.dm.QueryNFI.UpdatesPending());
}

// The stock effect of each operation status; an operation without payables
// stores neither payable nor instalments.
TEST_F(ServicoNFProd, StockFollowsTheOperationStatusAndPayablesTheOperation)
{
    const struct {
        int operacao;
        const char *arroz;
        const char *rastro;
    } casos[] = {
        {71, "0|12|0|-|-|20.5|19", "1 / 2 / 2 / 1 / 2 / 2 / 2 / 2 / 1"},
        {72, "12|12|12|2026-12-10|12|20.5|19", "1 / 2 / 0 / 0 / 0 / 0 / 0 / 0 / 1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        tdb.exec("delete from nfs; delete from docs; delete from cde; delete from doc; delete from cprpg; delete from cpr; "
                 "delete from nfpg; delete from nfi; delete from nf; "
                 "update est set estdue = null, estqtdeue = null, estcre = 20.5, estcustoant = 19; "
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 0), teste_estoque(estempparcod, estprocod, "
                 "'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdecont', 0) from est");
        salva(c.operacao);
        EXPECT_EQ(estoque(1), c.arroz);
        EXPECT_EQ(rastro(), c.rastro);
    }
    // Accounting-only invoices are printed on the company's own form.
    EXPECT_EQ(noBanco("select nf_p_form from nf"), "S");
}

TEST_F(ServicoNFProd, RefusalsBeforeTheNumberDrawWriteNothingAndKeepTheNumber)
{
    const struct {
        const char *caso;
        std::function<void(NotaProdutor &)> prepara;
        const char *mensagem;
    } casos[] = {
        {"no operation", [](NotaProdutor &n) { n.dm.QueryNF.FieldByName("nfopnfcod")->Clear(); },
         "Informe a operação da nota fiscal."},
        {"no item", [](NotaProdutor &n) { n.dm.QueryNFI.CancelUpdates(); }, "Informe os itens da nota fiscal."},
        {"exit before emission",
         [](NotaProdutor &n) { n.dm.QueryNF.FieldByName("nfdsai")->SetAsDateTime(QDateTime(QDate(2026, 12, 9), QTime())); },
         "Data de emissão não pode ser posterior à data de saída."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        NotaProdutor n;
        n.completa();
        c.prepara(n);
        EXPECT_EQ(n.grava(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(n.dm.QueryNF.State(), dsInsert);
    }
    EXPECT_EQ(sequencia(), "500");
    EXPECT_EQ(rastro(), "0 / 0 / 0 / 0 / 0 / 0 / 0 / 0 / 0");
}

// Under an operation that creates payables the instalments are the
// invoice's to the cent; any other set is refused before the number is drawn
// and the typed instalments stay for the correction.
TEST_F(ServicoNFProd, InstalmentsThatDoNotAddUpToTheInvoiceAreRefusedBeforeTheNumber)
{
    const struct {
        const char *segunda, *primeira;
        bool grava;
    } casos[] = {
        {"40,00", "60,00", false},  // less than the invoice
        {"500,00", nullptr, false}, // more
        {nullptr, nullptr, false},  // none at all
        {"79,99", "120,00", false}, // a cent short
        {"80,00", "120,00", true},  // the invoice's 200.00
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.segunda ? c.segunda : "-") + " " + (c.primeira ? c.primeira : "-"));
        NotaProdutor n;
        n.completa(70, c.segunda, c.primeira);
        const int parcelas = n.dm.QueryNFPg.RecordCount();
        EXPECT_EQ(n.grava(),
                  c.grava ? QString() : QStringLiteral("O valor total das parcelas não confere com o valor total da nota fiscal."));
        if (c.grava)
            break;
        EXPECT_EQ(n.dm.QueryNFPg.RecordCount(), parcelas);
        EXPECT_EQ(sequencia(), "500");
        EXPECT_EQ(rastro(), "0 / 0 / 0 / 0 / 0 / 0 / 0 / 0 / 0");
    }
    EXPECT_EQ(noBanco("select concat_ws('|', nfvc, (select cprvt from cpr), (select sum(cprpgv) from cprpg), "
                      "(select sum(nfpgv) from nfpg)) from nf"),
              "200|200|200|200");
    // An operation without payables stores none, whatever was typed.
    NotaProdutor semPagar;
    semPagar.completa(72, "40,00", nullptr);
    EXPECT_EQ(semPagar.grava(), QString());
}

// The number is drawn inside the save's transaction: a save refused after
// the draw gives it back, and the tax authority is told of no gap.
TEST_F(ServicoNFProd, ARequiredFieldRefusedAfterTheDrawGivesTheNumberBack)
{
    NotaProdutor n;
    n.completa();
    n.dm.QueryNF.FieldByName("nfdlan")->Clear();
    EXPECT_EQ(n.grava(), "É obrigatório o preenchimento do campo \"Lançamento\"");
    EXPECT_EQ(sequencia(), "500");
    EXPECT_EQ(rastro(), "0 / 0 / 0 / 0 / 0 / 0 / 0 / 0 / 0");
    // An operation without a layout is refused by the numbering itself.
    NotaProdutor semLayout;
    semLayout.completa(73);
    EXPECT_FALSE(semLayout.grava().isEmpty());
    EXPECT_EQ(rastro(), "0 / 0 / 0 / 0 / 0 / 0 / 0 / 0 / 0");
}

TEST_F(ServicoNFProd, AFailingStatementLeavesNothingShowsTheServerMessageAndSavesAgain)
{
    tdb.exec("create function falha_nfs() returns trigger language plpgsql as $$ begin raise exception "
             "'falha simulada no historico'; end $$; create trigger falha_nfs before insert on nfs for each "
             "row execute function falha_nfs();");
    NotaProdutor n;
    n.completa();
    EXPECT_TRUE(n.grava().contains("falha simulada no historico"));
    EXPECT_EQ(rastro(), "0 / 0 / 0 / 0 / 0 / 0 / 0 / 0 / 0");
    EXPECT_EQ(estoque(1), "0|0|0|-|-|20.5|19");
    EXPECT_TRUE(n.dm.QueryNF.UpdatesPending());

    tdb.exec("drop trigger falha_nfs on nfs");
    EXPECT_EQ(n.grava(), QString());
    // The failed save gave its number back: the next save takes it.
    EXPECT_EQ(noBanco("select concat_ws('|', nfnum, nfsta) from nf"), "501|NA");
    EXPECT_EQ(rastro(), "1 / 2 / 2 / 1 / 2 / 2 / 2 / 2 / 1");
    EXPECT_EQ(estoque(1), "12|0|12|2026-12-10|12|8.2|20.5");
}

TEST_F(ServicoNFProd, DeletionReversesStockMarksDocumentsAndIsRefusedASecondTime)
{
    const int nfcod = salva();
    EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), QString());
    // The blocked quantity goes back too ('NA'); the only entry of the
    // product gives its own cost back.
    EXPECT_EQ(estoque(1), "0|0|0|2026-12-10|12|8.2|8.2");
    EXPECT_EQ(noBanco("select string_agg(docsta, ' ' order by doccod) from doc"), "EX EX");
    EXPECT_EQ(noBanco("select count(*) from docs where docsdocsta = 'EX'"), "2");
    EXPECT_EQ(noBanco("select concat_ws('|', nfsnfsta, nfsobs) from nfs where nfsnfsta = 'EX'"),
              "EX|Nota Fiscal Cancelada ");
    EXPECT_EQ(noBanco("select nfsta from nf"), "EX");
    // Items, instalments and the payable stay.
    EXPECT_EQ(rastro(), "1 / 2 / 2 / 1 / 2 / 2 / 2 / 4 / 2");

    EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), "Esta Nota Fiscal já foi excluída!");
    EXPECT_EQ(estoque(1), "0|0|0|2026-12-10|12|8.2|8.2");
    EXPECT_EQ(noBanco("select count(*) from docs"), "4");
}

// The accounting and the managerial-and-accounting operations give back
// what they moved, blocked quantity included.
// A payable document paid meanwhile: the deletion is refused under the
// documents' locks and erases nothing; once it is open again the deletion
// goes through.
TEST_F(ServicoNFProd, DeletionIsRefusedWhenAPayableDocumentIsNoLongerOpen)
{
    const int nfcod = salva();
    tdb.exec("update doc set docsta = 'BA' where doccod = (select min(doccod) from doc)");
    const QString antes = rastro() + " " + estoque(1);
    EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod),
              "Não é possível excluir esta nota fiscal pois o financeiro já foi alterado.");
    EXPECT_EQ(rastro() + " " + estoque(1), antes);
    EXPECT_EQ(noBanco("select nfsta from nf"), "NA");
    EXPECT_EQ(noBanco("select string_agg(docsta, ' ' order by doccod) from doc"), "BA LA");
    tdb.exec("update doc set docsta = 'LA'");
    EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), QString());
    EXPECT_EQ(noBanco("select nfsta from nf"), "EX");
}

TEST_F(ServicoNFProd, DeletionReversesTheStockOfEachOperationStatus)
{
    const struct {
        int operacao;
        const char *salvo, *excluido;
    } casos[] = {{71, "0|12|0|-|-|20.5|19", "0|0|0|-|-|20.5|19"},
                 {72, "12|12|12|2026-12-10|12|20.5|19", "0|0|0|2026-12-10|12|20.5|19"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        tdb.exec("update est set estdue = null, estqtdeue = null; select teste_estoque(estempparcod, estprocod, 'estqtde', 0), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdecont', 0) from est");
        const int nfcod = salva(c.operacao);
        EXPECT_EQ(estoque(1), c.salvo);
        EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), QString());
        EXPECT_EQ(estoque(1), c.excluido);
    }
}

// An invoice saved before its movements named it has none: its deletion
// takes out what its lines put in, read from its lines, and only once.
TEST_F(ServicoNFProd, AnInvoiceSavedBeforeItsMovementsNamedItGivesBackWhatItsLinesPutIn)
{
    const struct {
        int operacao;
        const char *salvo, *excluido;
    } casos[] = {{71, "0|12|0|-|-|20.5|19", "0|0|0|-|-|20.5|19"},
                 {72, "12|12|12|2026-12-10|12|20.5|19", "0|0|0|2026-12-10|12|20.5|19"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        tdb.exec("update est set estdue = null, estqtdeue = null; select teste_estoque(estempparcod, estprocod, 'estqtde', 0), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdecont', 0) from est");
        const int nfcod = salva(c.operacao);
        tdb.exec(QStringLiteral("delete from estmv where estmvnfcod = %1; delete from estpendmv where estpendmvnfcod = %1")
                     .arg(nfcod));
        ASSERT_EQ(estoque(1), c.salvo);
        EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), QString());
        EXPECT_EQ(estoque(1), c.excluido);
        EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), "Esta Nota Fiscal já foi excluída!");
        EXPECT_EQ(estoque(1), c.excluido);
    }
}

// Whether the entry posts is the operation's one answer (its flag of not
// moving stock exactly 'N'): a posting entry moves its stock by movements
// naming it and blocks what the recount counts, so recounts on the way
// (retail orders, returns, transfers and imports run them) keep it blocked
// and its deletion goes through; an entry that does not post moves and
// blocks nothing.
TEST_F(ServicoNFProd, TheEntryPostsAndIsRecountedByWhetherItsOperationPostsStock)
{
    const struct {
        const char *flag;
        const char *salvo;  // rice: stock|blocked|recount|movements of the entry
    } casos[] = {{"'N'", "12|12|12|2"}, {"'S'", "0|0|0|0"}, {"null", "0|0|0|0"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.flag);
        tdb.exec(QStringLiteral("update opnf set opnf_nao_mov_est = %1 where opnfcod = 70").arg(QLatin1String(c.flag)));
        const int nfcod = salva();
        const auto figuras = [&] {
            return noBanco(QStringLiteral("select concat_ws('|', trim_scale(estqtde), trim_scale(estqtdebloq), "
                                          "(select trim_scale(coalesce(sum(qtde), 0)) from f_bloqueio_linhas(10) "
                                          "where procod = 1), (select count(*) from estmv where estmvnfcod = %1)) "
                                          "from est where estprocod = 1 and estempparcod = 10")
                               .arg(nfcod));
        };
        EXPECT_EQ(figuras(), c.salvo);
        tdb.exec("select f_corrige_bloq(10)");
        EXPECT_EQ(figuras(), c.salvo);
        EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), QString());
        EXPECT_EQ(noBanco("select concat_ws('|', trim_scale(estqtde), trim_scale(estqtdebloq)) from est where "
                          "estprocod = 1 and estempparcod = 10"),
                  "0|0");
    }
}

TEST_F(ServicoNFProd, AnUpdatedInvoiceIsDeletedOnlyByFunctions1And16AndKeepsItsBlockedQuantity)
{
    const int nfcod = salva();
    tdb.exec(QStringLiteral("update nf set nfsta = 'SA' where nfcod = %1; select teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0) from est").arg(nfcod));
    EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), "Esta Nota Fiscal já foi atualizada!");
    EXPECT_EQ(noBanco("select nfsta from nf"), "SA");
    CodigoUsuario = 102;
    EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), QString());
    EXPECT_EQ(estoque(2), "0|0|0|2026-12-10|10|8|8");
}

// Three entries of rice under cost-computing operations: deleting the latest
// gives the second's cost as real and the third's as previous; deleting the
// second (now latest but one) only the previous.
TEST_F(ServicoNFProd, DeletionRestoresTheCostFromTheLatestEarlierEntries)
{
    const auto entrada = [this](const char *total, const QDate &emissao) {
        NotaProdutor n;
        n.nova();
        n.dm.QueryNF.FieldByName("nfdemi")->SetAsDateTime(QDateTime(emissao, QTime()));
        n.dm.QueryNF.FieldByName("nfdsai")->SetAsDateTime(QDateTime(emissao, QTime()));
        n.item("1", "11", "1", "6", total);
        n.parcela("1", total, QDate(2027, 1, 10));
        EXPECT_EQ(n.grava(), QString());
        return n.nfcod();
    };
    entrada("60,00", QDate(2026, 12, 1));  // 10.00 a unit
    const int segunda = entrada("72,00", QDate(2026, 12, 2)); // 12.00
    const int terceira = entrada("90,00", QDate(2026, 12, 3)); // 15.00
    EXPECT_EQ(estoque(1), "18|0|18|2026-12-10|6|15|12");
    EXPECT_EQ(kv::test::ExcluiNotaProdutor(terceira), QString());
    EXPECT_EQ(estoque(1), "12|0|12|2026-12-10|6|12|10");
    tdb.exec("update est set estcre = 33, estcustoant = 44 where estprocod = 1");
    // A later entry than the deleted one keeps the real cost.
    const int quarta = entrada("66,00", QDate(2026, 12, 4)); // 11.00
    EXPECT_EQ(kv::test::ExcluiNotaProdutor(segunda), QString());
    EXPECT_EQ(estoque(1), "12|0|12|2026-12-10|6|11|10");
    EXPECT_GT(quarta, 0);
}

// An earlier goods entry keeps the real cost of its whole line: per unit it
// gives the product its cost back.
TEST_F(ServicoNFProd, AnEarlierGoodsEntryGivesItsCostPerUnitBack)
{
    entrada(900, 21, 77, "1", "SA");
    tdb.exec("update nf set nfdtemi = '2026-11-01' where nfcod = 900; "
             "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nficustoreal) values "
             "(900, 1, 11, 2, 6, 108)");
    const int nfcod = salva();
    EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), QString());
    EXPECT_EQ(estoque(1), "0|0|0|2026-12-10|12|9|9");
}

TEST_F(ServicoNFProd, TwoWorkstationsDeletingTheSameInvoiceReverseItOnce)
{
    const int nfcod = salva();
    // Workstation B deletes in its open transaction; A deletes meanwhile,
    // waits on the invoice's row until B commits, and is refused.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    vuzov = &estacaoB;
    TControleTransacao::DefineDatabase(&estacaoB);
    estacaoB.StartTransaction();
    EXPECT_EQ(kv::test::ExcluiNotaProdutor(nfcod), QString());
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);

    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QString erro = kv::test::ExcluiNotaProdutor(nfcod);
    terminaB.join();
    EXPECT_EQ(erro, "Esta Nota Fiscal já foi excluída!");
    EXPECT_EQ(estoque(1), "0|0|0|2026-12-10|12|8.2|8.2");
    EXPECT_EQ(noBanco("select count(*) from nfs where nfsnfsta = 'EX'"), "1");
    EXPECT_EQ(noBanco("select count(*) from docs where docsdocsta = 'EX'"), "2");
}

} // namespace
