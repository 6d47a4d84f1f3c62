#include "purchasing/import/TServicoNFImportacao.h"

#include "purchasing/entry/TServicoAtualizacaoEntrada.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/ui/ModalScript.h"
#include "purchasing/tests/ApoioImportacao.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using kv::test::NotaImportacao;

struct ServicoImportacao : ::testing::Test, kv::test::BancoImportacao {
    // What an invoice leaves in the tables a failed save must not touch:
    // headers, items, payables, price suggestions, NF-e rows, movements.
    QString rastro() const
    {
        return noBanco("select concat_ws(' / ', (select count(*) from nf), (select count(*) from nfi), "
                       "(select count(*) from cpr), (select count(*) from nfisugpr), (select count(*) from nfe), "
                       "(select count(*) from estmv), (select count(*) from doc))");
    }
    QString estoque(int produto) const
    {
        return noBanco(QStringLiteral("select concat_ws('|', estqtde, estqtdebloq, estqtdecompra, estqtdecont, "
                                      "estqtdepend) from est where estprocod = %1 and estempparcod = 10")
                           .arg(produto));
    }
    QString ultimaEntrada(int produto) const
    {
        // An empty column shows as "-".
        return noBanco(QStringLiteral("select array_to_string(array[estdtultentr::text, estnfultentr::text, "
                                      "estforparcodultentr::text, estserieultentr::text, estqtdeultentr::text, "
                                      "estvlnfultentr::text, estvlfreteultentr::text, estcustocompra::text, "
                                      "estvlcredicmsultentr::text, estvloutrosultentr::text], '|', '-') from est "
                                      "where estprocod = %1 and estempparcod = 10")
                           .arg(produto));
    }
};

TEST_F(ServicoImportacao, RefusalsNameTheirCauseAndWriteNothing)
{
    const struct {
        const char *caso;
        std::function<void(NotaImportacao &)> altera;
        const char *mensagem;
    } casos[] = {
        {"sem parcelas",
         [](NotaImportacao &n) {
             while (!n.dm.QCPRPg.IsEmpty())
                 n.dm.QCPRPg.Delete();
         },
         "Informe as condições de pagamento."},
        // Days are compared: later today is not after today, tomorrow is.
        {"emissao amanha",
         [](NotaImportacao &n) {
             for (const char *c : {"nfdtemi", "nfdtsai"})
                 n.dm.QNF.FieldByName(c)->SetAsDateTime(
                     QDateTime(kv::test::AgoraImportacao.date().addDays(1), QTime(0, 0)));
         },
         "Data de emissão não pode ser posterior à data atual."},
        {"saida antes da emissao",
         [](NotaImportacao &n) {
             n.dm.QNF.FieldByName("nfdtsai")->SetAsDateTime(QDateTime(QDate(2026, 11, 30), QTime(9, 0)));
         },
         "Data de emissão não pode ser posterior à data de saída."},
        {"sem volume", [](NotaImportacao &n) { n.dm.QNF.FieldByName("nfvol")->Clear(); }, "Informe a Qtde do volume"},
        {"despesas nao rateadas",
         [](NotaImportacao &n) {
             n.dm.QNFOD.Edit();
             n.dm.QNFOD.FieldByName("nfodvc")->SetAsDecimal(kv::Decimal::fromString(u"49.99"));
             n.dm.QNFOD.Post();
         },
         "Erro no lançamento das despesas não rateadas.\r\nValor Despesas dos Itens:50,00\r\n"
         "Valor Despesas Lançado  :49,99"},
        {"parcelas um centavo abaixo",
         [](NotaImportacao &n) {
             n.dm.QCPRPg.Last();
             n.dm.QCPRPg.Edit();
             n.dm.QCPRPg.FieldByName("cprpgv")->SetAsDecimal(kv::Decimal::fromString(u"549.99"));
             n.dm.QCPRPg.Post();
         },
         "O valor total das parcelas não confere com o valor total da nota fiscal."},
        {"total um centavo",
         [](NotaImportacao &n) { n.dm.QNF.FieldByName("nfvlicms")->SetAsDecimal(kv::Decimal::fromString(u"180.01")); },
         "Campo :Vl. ICMS. Valor do cabeçalho difere do somatório dos ítens.\r\nVl. Cab. :180,01\r\n"
         "Vl. Itens:180,00"},
        {"frete do cabecalho",
         [](NotaImportacao &n) { n.dm.QNF.FieldByName("nfvlfrete")->SetAsDecimal(kv::Decimal::fromString(u"100.01")); },
         "Campo :Vl. Frete. Valor do cabeçalho difere do somatório dos ítens.\r\nVl. Cab. :100,01\r\n"
         "Vl. Itens:100,00"},
        {"item incompleto",
         [](NotaImportacao &n) {
             n.dm.QNFI.Last();
             n.dm.QNFI.Edit();
             n.dm.QNFI.FieldByName("nfiqtde")->SetAsInteger(0);
             n.dm.QNFI.Post();
         },
         "Informe a quantidade e a embalagem do(s) item(ns):\r\n2 - FEIJAO"},
        {"frete FOB sem conhecimento",
         [](NotaImportacao &n) { n.dm.QNF.FieldByName("nftipofrete")->SetAsString("F"); },
         "Lance a despesa com o frete!"},
        {"operacao sem layout",
         [](NotaImportacao &n) {
             n.dm.QNF.FieldByName("nfopnfcod")->SetAsInteger(63);
             n.dm.AtualizarOperacao();
         },
         "Layout de impressão não informado na operação."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        NotaImportacao n;
        n.nova();
        c.altera(n);
        EXPECT_EQ(n.grava(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(rastro(), "0 / 0 / 0 / 0 / 0 / 0 / 0");
        EXPECT_EQ(estoque(1), "0|0|100|0|0");
    }
    // No number was drawn for any of them.
    EXPECT_EQ(noBanco("select elseq from el where ellaycod = 7"), "100");
}

TEST_F(ServicoImportacao, AHeaderTotalRefusalCarriesItsField)
{
    NotaImportacao n;
    n.nova();
    n.dm.QNF.FieldByName("nfbcicms")->SetAsDecimal(kv::Decimal::fromString(u"999.99"));
    try {
        n.servico.Gravar(2, 5);
        FAIL() << "saved";
    } catch (const TExcecaoDataSet &e) {
        ASSERT_NE(e.Campo(), nullptr);
        EXPECT_EQ(e.Campo()->FieldName(), "nfbcicms");
        EXPECT_TRUE(e.message().startsWith("Campo :BC. ICMS.")) << e.message().toStdString();
    }
}

TEST_F(ServicoImportacao, FreightCheckOnlyWhenTheCompanyAsksAndNoFreightBill)
{
    tdb.exec("update conf set conf_critica_tfrete = 'N' where confempparcod = 10");
    NotaImportacao n;
    n.nova();
    n.dm.QNF.FieldByName("nftipofrete")->SetAsString("F");
    EXPECT_EQ(n.grava(), QString());

    tdb.exec("update conf set conf_critica_tfrete = 'S' where confempparcod = 10");
    NotaImportacao comConhecimento;
    comConhecimento.despesa = 79;
    comConhecimento.nova();
    comConhecimento.dm.QNF.FieldByName("nftipofrete")->SetAsString("F");
    NotaImportacao::linha(comConhecimento.dm.QNFOD,
                          {{"nfodforparcod", 21}, {"nfodnum", 78}, {"nfodserie", "1"}, {"nfodopnfcod", 65},
                           {"nfoddemi", QDate(2026, 12, 2)}, {"nfodvc", 10}, {"nfodtccod", 1},
                           {"nfoddvenc", QDate(2027, 1, 5)}});
    EXPECT_EQ(comConhecimento.grava(), QString());
}

TEST_F(ServicoImportacao, SaveWritesTheWholeInvoiceInOneGo)
{
    NotaImportacao n;
    n.nova();
    ASSERT_EQ(n.grava(), QString());
    const int nfcod = n.nfcod();
    ASSERT_GT(nfcod, 0);
    // Numbered by the operation's layout, own issue, awaiting the update.
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', nfnum, nfserie, nfsta, nftipoemissao, nfespecie, "
                                     "nftipofrete, nfvc, nfvf, nfdemi) from nf where nfcod = %1")
                          .arg(nfcod)),
              "101|2|NA|P|NF|C|1100|100|2026-12-01");
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', nfenfnum, nfenfserie, nfenfparcod, nfenfempparcod) from "
                                     "nfe where nfenfcod = %1")
                          .arg(nfcod)),
              "101|2|20|10");
    // Items keyed to the header, their purchase cost the value, their
    // accounting cost from the cost policy, freight spread by value.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(' ', nfiseq, nfinfnum, nfinfserie, nfiprocod, "
                                     "nficustocompra, nfivlfrete, nfi_frete, nficustoreal > 0, nfivlvensug = "
                                     "nficustoreal), '; ' order by nfiseq) from nfi where nfinfcod = %1")
                          .arg(nfcod)),
              "1 101 2 1 600 60 60 t t; 2 101 2 2 400 40 40 t t");
    // A price suggestion per item, taken before the entry moved the costs.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(' ', nfisugprseq, nfisugprprocod, nfisugpruvecod, "
                                     "nfisugprcustocompraant), '; ' order by nfisugprseq) from nfisugpr where "
                                     "nfisugprnfcod = %1")
                          .arg(nfcod)),
              "1 1 11 3; 2 2 21 3");
    // One movement per item, in units of the packaging.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', estmvprocod, estmvnatcod, estmvqtde, estmvhistorico, "
                      "estmvrotina), '; ' order by estmvprocod) from estmv"),
              "1 E 10 LANCAMENTO ENTRADA DE MERCADORIA NOTA FISCAL DE IMPORTACAO [v26.12.01.01]; "
              "2 E 5 LANCAMENTO ENTRADA DE MERCADORIA NOTA FISCAL DE IMPORTACAO [v26.12.01.01]");
    // Managerial import: blocked until the entry update, last entry of today.
    EXPECT_EQ(estoque(1), "60|60|100|0|0");
    EXPECT_EQ(estoque(2), "50|50|100|0|0");
    EXPECT_EQ(ultimaEntrada(1), "2026-12-10|101|20|2|60|10|1|10|1.8|0.5");
    EXPECT_EQ(noBanco(QStringLiteral("select estcustoreal = round(nficustoreal / 60, 4) from est join nfi on "
                                     "nfiprocod = estprocod where estprocod = 1 and nfinfcod = %1")
                          .arg(nfcod)),
              "t");
    // The invoice's payable with its two instalments and their documents;
    // the expense document's payable with its one.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprmodg, cprtipo, cprdocnum, cprdocserie, cprparcod, cprvt, "
                      "cpr_conta_id, cpr_cc_id, (select string_agg(cprpgcod || ':' || cprpgv || ':' || cprpgdvenc, ',' "
                      "order by cprpgcod) from cprpg where cprpgcprcod = cprcod), (select count(*) from cde join doc "
                      "on doccod = cdedoccod join docs on docsdoccod = doccod where cdecprpgcprcod = cprcod)), '; ' "
                      "order by cprmodg) from cpr"),
              "NF CPF 101 2 20 1100 2 5 1:550:2027-01-10,2:550:2027-02-10 2; "
              "OD CPF 77 1 21 50 2 5 1:50:2027-01-05 1");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', docv, docobs, doc_notafiscal), '; ' order by docv) from doc"),
              "50 DESPACHANTE 101-1; 550 Lancamento automatico ref despesas entrada mercadoria 101; "
              "550 Lancamento automatico ref despesas entrada mercadoria 101");
    EXPECT_EQ(noBanco("select concat_ws('|', nfodnfnum, nfodnfserie, nfodnfparcod, nfodnfcod) from nfod"),
              QStringLiteral("101|2|20|%1").arg(nfcod));
    // Everything committed: nothing pending, and a numbered invoice is
    // no longer editable.
    for (const TQuery *q : {&n.dm.QNF, &n.dm.QNFI, &n.dm.QNFOD, &n.dm.QNFE, &n.dm.QCPRPg})
        EXPECT_FALSE(q->UpdatesPending()) << q->Name().toStdString();
    try {
        n.servico.Alterar();
        FAIL() << "altered";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Não é possível alterar essa Nota Fiscal");
    }
}

TEST_F(ServicoImportacao, AFailureAtThePayableLeavesNothingAndTheSameDatasetsSaveAgain)
{
    tdb.exec("create function falha_cpr() returns trigger language plpgsql as $$ begin raise exception "
             "'falha simulada no contas a pagar'; end $$; create trigger falha_cpr before insert on cpr for each "
             "row when (new.cprmodg = 'NF') execute function falha_cpr();");
    NotaImportacao n;
    n.nova();
    EXPECT_TRUE(n.grava().contains("falha simulada no contas a pagar"));
    EXPECT_EQ(rastro(), "0 / 0 / 0 / 0 / 0 / 0 / 0");
    EXPECT_EQ(estoque(1), "0|0|100|0|0");
    EXPECT_TRUE(n.dm.QNF.UpdatesPending());

    // The number is drawn inside the save: the failed one used none, and
    // the header shows the number it had before.
    EXPECT_EQ(noBanco("select elseq from el where ellaycod = 7"), "100");
    EXPECT_EQ(n.dm.QNF.FieldByName("nfnum")->AsInteger(), 0);

    tdb.exec("drop trigger falha_cpr on cpr");
    EXPECT_EQ(n.grava(), QString());
    // The series goes on without a gap.
    EXPECT_EQ(rastro(), "1 / 2 / 2 / 2 / 1 / 2 / 3");
    EXPECT_EQ(noBanco("select concat_ws('|', nfnum, nfsta) from nf"), "101|NA");
    EXPECT_EQ(noBanco("select string_agg(distinct nfinfnum::text, ' ') from nfi"), "101");
    EXPECT_EQ(estoque(1), "60|60|100|0|0");
}

// The stock figures by operation: orders consumed by managerial operations
// that say so, blocked stock and last-entry identity for every managerial
// entry but adjustments, pending stock for returns of damaged goods.
TEST_F(ServicoImportacao, StockFiguresFollowTheOperation)
{
    tdb.exec("update rca set rcasupparcod = 8 where rcaparcod = 7; update opnf set opnfcpr = 'N' where opnfcod in (2, 3, 7); "
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values "
             "(800, 10, 30, 55, '1', 'FT', 40)");
    const struct {
        int operacao;
        const char *estoque, *ultima;
    } casos[] = {
        // consuming orders, managerial
        {2, "60|60|40|0|0", "2026-12-10|101|20|2|60|10|1|10|1.8|0.5"},
        // accounting only: the order flag is ignored, posted at once
        {7, "0|0|100|60|0", "-|-|0|-|-|10|1|10|1.8|0.5"},
        // return of damaged goods: accounting and managerial, pending too
        {3, "60|60|100|60|60", "2026-12-10|101|20|2|60|-|-|3|-|-"},
        // adjustment: no blocked stock, no last-entry identity, its values
        {61, "60|0|100|0|0", "-|-|0|-|-|10|0|10|1.8|0.5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        tdb.exec("update nf set nfsta = 'EX', nfnum = nfcod + 1000 where nfcod <> 800; "
                 "update est set estqtdecompra = 100, estcustocompra = 3, estdtultentr = null, estnfultentr = null, "
                 "estforparcodultentr = 0, estserieultentr = null, estqtdeultentr = null, estvlnfultentr = null, "
                 "estvlfreteultentr = null, estvlcredicmsultentr = null, estvloutrosultentr = null; "
                 "select teste_estoque(estempparcod, estprocod, 'estqtde', 0), teste_estoque(estempparcod, estprocod, "
                 "'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdecont', 0), "
                 "teste_estoque(estempparcod, estprocod, 'estqtdepend', 0) from est; update el set elseq = 100; "
                 "delete from nfod");
        NotaImportacao n;
        n.nova(c.operacao);
        NotaImportacao::define(n.dm.QNF, {{"nfmotivdevolnfcod", 2}, {"nfrcaparcod", 7}, {"nfdevolnfcod", 800}});
        ASSERT_EQ(n.grava(), QString());
        EXPECT_EQ(estoque(1), c.estoque);
        EXPECT_EQ(ultimaEntrada(1), c.ultima);
    }
    // The return credited its value to the invoice returned, and took the
    // representative's supervisor.
    EXPECT_EQ(noBanco("select nfvlcreddevol from nf where nfcod = 800"), "1100");
    EXPECT_EQ(noBanco("select nfsupparcod from nf join opnf on opnfcod = nfopnfcod where opnftopnfcod = 'DC'"), "8");
}

// The save puts the lines into stock only under an operation that moves
// stock (its flag exactly 'N'), as the entry's release takes it: the
// release then weighs each unit once and the average real cost of ARROZ,
// with no stock before the entry, is the entry line's own. (Posting under
// 'S' or no flag gave the release 60 units already in stock at the old
// average of 8: half of it stayed in the average.)
TEST_F(ServicoImportacao, TheSavePostsOnlyUnderAnOperationThatMovesStockAndTheReleaseWeighsEachUnitOnce)
{
    const struct {
        const char *naoMovimenta;
        const char *estoque; // stock, blocked, on order, accounting, pending
        const char *movimentos;
    } casos[] = {{"'N'", "60|60|100|0|0", "1 E 10"}, {"'S'", "0|0|100|0|0", ""}, {"null", "0|0|100|0|0", ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.naoMovimenta);
        tdb.exec(QStringLiteral("update opnf set opnf_nao_mov_est = %1 where opnfcod = 60; "
                                "update est set estcustocompramedio = 8, estcustorealmedio = 8 where estempparcod = 10; "
                                "select teste_estoque(estempparcod, estprocod, 'estqtde', 0), "
                                "teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0) from est where estempparcod = 10; "
                                "update nf set nfsta = 'EX', nfnum = nfcod + 1000; update el set elseq = 100; "
                                "delete from nfod")
                     .arg(QLatin1String(c.naoMovimenta)));
        NotaImportacao n;
        n.nova();
        ASSERT_EQ(n.grava(), QString());
        const int nfcod = n.nfcod();
        EXPECT_EQ(estoque(1), c.estoque);
        EXPECT_EQ(noBanco(QStringLiteral("select coalesce(string_agg(concat_ws(' ', estmvprocod, estmvnatcod, "
                                         "estmvqtde), '; '), '') from estmv where estmvnfcod = %1 and estmvprocod = 1")
                              .arg(nfcod)),
                  c.movimentos);

        TServicoAtualizacaoEntrada liberacao;
        liberacao.AdicionaNota(nfcod, 101, QStringLiteral("2"), 20, 60, QStringLiteral("IM"));
        liberacao.Atualiza(true, false);
        EXPECT_EQ(noBanco(QStringLiteral("select estcustorealmedio::numeric(14,4) = round(nficustoreal / 60, 4) from "
                                         "est join nfi on nfiprocod = estprocod where estprocod = 1 and "
                                         "estempparcod = 10 and nfinfcod = %1")
                              .arg(nfcod)),
                  "t");
    }
}

TEST_F(ServicoImportacao, AnAdjustmentTakesSeriesAJTheServerDateAndZeroTaxes)
{
    kv::test::FixaRelogio(tdb, "2026-12-09 08:30:00-03");
    NotaImportacao n;
    n.nova(61);
    NotaImportacao::define(n.dm.QNF, {{"nfvlseguro", 0}, {"nfvldesc", 0}, {"nfvloutrasdesp", 7}});
    ASSERT_EQ(n.grava(), QString());
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws('|', nfnum, nfserie, nfdtemi, nfdtsai, nfsta, nfbcicms, "
                                     "nfvlicms, nfvlfrete, nfvloutrasdesp, nfvlpro, nfvl) from nf where nfcod = %1")
                          .arg(n.nfcod())),
              "101|AJ|2026-12-09 08:30:00|2026-12-09 08:30:00|SA|0|0|0|0|1000|1000");
}

// A fixture invoice saved and read back as a third party's (only those may
// be deleted here).
struct ExclusaoImportacao : ServicoImportacao {
    int proximaDespesa = 77;
    TDatabase estacaoB;

    // Workstation B: the invoice opened there and its step run in B's
    // transaction, left open.
    void naEstacaoB(int nfcod, const std::function<void(NotaImportacao &)> &passo)
    {
        comEstacaoB([&] {
            NotaImportacao b;
            b.carrega(nfcod);
            preparaParcelas(b);
            estacaoB.StartTransaction();
            passo(b);
        });
    }
    // The step run with workstation B's connection.
    void comEstacaoB(const std::function<void()> &passo)
    {
        estacaoB.SetConnectionString(tdb.conninfo());
        estacaoB.Open();
        vuzov = &estacaoB;
        TControleTransacao::DefineDatabase(&estacaoB);
        passo();
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
    }
    // Workstation A's step while B holds the invoice: B commits once A
    // waits for it.
    QString enquantoBEspera(const std::function<QString()> &passo)
    {
        std::thread terminaB([&] {
            kv::test::waitForLockWaiter(tdb);
            estacaoB.Commit();
        });
        const QString resultado = passo();
        terminaB.join();
        return resultado;
    }
    // Instalments keyed on an invoice opened without them.
    static void preparaParcelas(NotaImportacao &n)
    {
        if (!n.dm.QCPRPg.IsEmpty())
            return;
        for (int i = 1; i <= 2; ++i)
            NotaImportacao::linha(n.dm.QCPRPg, {{"cprpgtccod", 1}, {"cprpgv", 550}, {"cprpgdvenc", QDate(2027, i, 10)}});
    }
    int salva(int operacao = 60, const QDateTime &emissao = QDateTime(QDate(2026, 12, 1), QTime(9, 0)))
    {
        NotaImportacao n;
        n.despesa = proximaDespesa++;
        n.nova(operacao);
        NotaImportacao::define(n.dm.QNF, {{"nfdtemi", emissao}, {"nfdtsai", emissao}});
        EXPECT_EQ(n.grava(), QString());
        tdb.exec(QStringLiteral("update nf set nftipoemissao = 'T' where nfcod = %1").arg(n.nfcod()));
        return n.nfcod();
    }
};

TEST_F(ExclusaoImportacao, DeletionReversesStockBatchesAndPayablesAndMarksTheInvoice)
{
    const int nfcod = salva();
    tdb.exec(QStringLiteral("insert into lote (ltid, ltnumero, ltprocod, ltempparcod) values (950, 'L1', 1, 10); "
                            "insert into estlote (estloteempparcod, estlotelotecod, estloteprocod, estloteqtde) "
                            "values (10, 950, 1, 60); insert into nfilote (nfilotenfcod, nfiloteprocod, "
                            "nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, nfilotelotecod, "
                            "nfiloteqtde) values (%1, 1, 11, 'FARDO 6X5KG', 'FD', 6, 950, 10)")
                 .arg(nfcod));
    NotaImportacao n;
    n.carrega(nfcod);
    EXPECT_EQ(n.exclui(), QString());
    EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nfcod)), "EX");
    EXPECT_EQ(estoque(1), "0|0|100|0|0");
    EXPECT_EQ(estoque(2), "0|0|100|0|0");
    EXPECT_EQ(noBanco("select string_agg(estmvnatcod || ' ' || estmvhistorico, '; ' order by estmvcod) from estmv "
                      "where estmvprocod = 1"),
              "E LANCAMENTO ENTRADA DE MERCADORIA; S CANCELAMENTO DE ENTRADA DE MERCADORIA");
    EXPECT_EQ(noBanco("select estloteqtde from estlote where estlotelotecod = 950"), "0");
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from cpr), (select count(*) from cprpg), (select "
                      "count(*) from doc), (select count(*) from cde), (select count(*) from docs))"),
              "0 0 0 0 0");
    // Invoice, items and expense documents stay in their tables.
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from nfi), (select count(*) from nfod))"), "2 1");
    // The only entry of the product: its last-entry data go to zero.
    EXPECT_EQ(ultimaEntrada(1), "-|-|0|-|0|0|0|0|0|0");
}

TEST_F(ExclusaoImportacao, DeletionTakesItsOwnExpensePayableOnlyNotAnotherOfTheSameDocument)
{
    // Expense 77 of supplier 21, series 1; the same supplier's goods payable
    // of number 77, series 1, belongs to another entry and is paid already:
    // it neither holds the deletion back nor goes with it.
    const int nfcod = salva();
    tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, cprdocserie, cprvt) "
             "values (10, 9001, 'CPF', 'NF', 21, 77, '1', 300); insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
             "cprpgcod, cprpgv, cprpgsta, cprpgdvenc) values (10, 9001, 1, 300, 'E', '2027-01-10'); insert into doc "
             "(docempparcod, doccod, docsta, docv) values (10, 9101, 'BA', 300); insert into cde "
             "(cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) values (10, 9001, 1, 9101)");
    NotaImportacao n;
    n.carrega(nfcod);
    EXPECT_EQ(n.exclui(), QString());
    EXPECT_EQ(noBanco("select string_agg(cprcod || ' ' || cprmodg, '; ') from cpr"), "9001 NF");
    EXPECT_EQ(noBanco("select string_agg(cprpgcprcod || ' ' || cprpgv, '; ') from cprpg"), "9001 300");
    EXPECT_EQ(noBanco("select string_agg(doccod || ' ' || docsta, '; ') from doc where doccod > 9000"), "9101 BA");
}

TEST_F(ExclusaoImportacao, DeletingTheLatestEntryRestoresThePreviousOneAndAnOlderOneKeepsThem)
{
    const int antiga = salva(60, QDateTime(QDate(2026, 11, 20), QTime(9, 0)));
    // The second entry of rice costs 12.00 a unit.
    NotaImportacao n;
    n.despesa = proximaDespesa++;
    n.nova();
    n.dm.QNFI.First();
    n.dm.QNFI.Edit();
    n.dm.QNFI.FieldByName("nfivl")->SetAsInteger(720);
    n.dm.QNFI.Post();
    NotaImportacao::define(n.dm.QNF, {{"nfvlpro", 1120}, {"nfvl", 1220}});
    for (n.dm.QCPRPg.First(); !n.dm.QCPRPg.Eof(); n.dm.QCPRPg.Next()) {
        n.dm.QCPRPg.Edit();
        n.dm.QCPRPg.FieldByName("cprpgv")->SetAsInteger(610);
        n.dm.QCPRPg.Post();
    }
    ASSERT_EQ(n.grava(), QString());
    const int recente = n.nfcod();
    tdb.exec("update nf set nftipoemissao = 'T'");
    const QString depoisDasDuas = ultimaEntrada(1);
    EXPECT_TRUE(depoisDasDuas.startsWith("2026-12-10|102|20|2|60|12|")) << depoisDasDuas.toStdString();

    NotaImportacao velha;
    velha.carrega(antiga);
    EXPECT_EQ(velha.exclui(), QString());
    EXPECT_EQ(ultimaEntrada(1), depoisDasDuas);

    // Back to the 20th of November's entry once the latest goes: its date,
    // number and values per unit.
    tdb.exec("update nf set nfsta = 'NA' where nfcod = " + QString::number(antiga));
    NotaImportacao nova;
    nova.carrega(recente);
    EXPECT_EQ(nova.exclui(), QString());
    EXPECT_EQ(ultimaEntrada(1), "2026-11-20|101|20|2|60|10|1|10|1.8|0.5");
}

TEST_F(ExclusaoImportacao, AnOwnIssueInvoiceIsRefusedAndNothingChanges)
{
    const int nfcod = salva();
    tdb.exec(QStringLiteral("update nf set nftipoemissao = 'P' where nfcod = %1").arg(nfcod));
    NotaImportacao n;
    n.carrega(nfcod);
    kv::ModalScript script;
    script.result(0);
    n.servico.Excluir();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith(
        "\nNão é possível excluir uma nota impressa em próprio formulário nessa rotina."))
        << script.shown()[0].text.toStdString();
    EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nfcod)), "NA");
    EXPECT_EQ(estoque(1), "60|60|100|0|0");
    EXPECT_EQ(noBanco("select count(*) from cpr"), "2");
}

TEST_F(ExclusaoImportacao, AnEFInvoiceMovesNoStockYetBooksAndRemovesItsPayables)
{
    const int nfcod = salva(62);
    EXPECT_EQ(noBanco("select count(*) from estmv"), "0");
    EXPECT_EQ(estoque(1), "0|0|100|0|0");
    EXPECT_EQ(noBanco("select count(*) from cpr"), "2");
    NotaImportacao n;
    n.carrega(nfcod);
    EXPECT_EQ(n.exclui(), QString());
    EXPECT_EQ(noBanco("select count(*) from estmv"), "0");
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from cpr), (select count(*) from doc))"), "0 0");
}

TEST_F(ExclusaoImportacao, AnAccountingAndManagerialEntryGivesItsAccountingStockBackOnce)
{
    const int nfcod = salva(66);
    EXPECT_EQ(estoque(1), "60|60|100|60|0");
    NotaImportacao n;
    n.carrega(nfcod);
    EXPECT_EQ(n.exclui(), QString());
    EXPECT_EQ(estoque(1), "0|0|100|0|0");
}

TEST_F(ExclusaoImportacao, AReturnOfDamagedGoodsTakesItsPendingUnitsBack)
{
    tdb.exec("update opnf set opnfcpr = 'N' where opnfcod = 3; select teste_estoque(estempparcod, estprocod, 'estqtdepend', 5) from est where estprocod = 1; "
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values "
             "(800, 10, 30, 55, '1', 'FT', 40)");
    NotaImportacao n;
    n.nova(3);
    NotaImportacao::define(n.dm.QNF, {{"nfmotivdevolnfcod", 2}, {"nfrcaparcod", 7}, {"nfdevolnfcod", 800}});
    ASSERT_EQ(n.grava(), QString());
    EXPECT_EQ(estoque(1), "60|60|100|60|65");
    tdb.exec(QStringLiteral("update nf set nftipoemissao = 'T' where nfcod = %1").arg(n.nfcod()));
    NotaImportacao d;
    d.carrega(n.nfcod());
    EXPECT_EQ(d.exclui(), QString());
    EXPECT_EQ(estoque(1), "0|0|100|0|5");
}

// A paid document of the invoice's payable (or of an expense's) refuses the
// deletion under its lock: nothing is erased, the stock stays.
TEST_F(ExclusaoImportacao, APaidPayableRefusesTheDeletion)
{
    const int nfcod = salva();
    const QString antes = estoque(1);
    tdb.exec("update doc set docsta = 'BA' where doccod = (select max(doccod) from doc)");
    NotaImportacao n;
    n.carrega(nfcod);
    EXPECT_EQ(n.exclui(), "Não é possível excluir esta nota fiscal pois o financeiro já foi alterado.");
    EXPECT_EQ(noBanco(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nfcod)), "NA");
    EXPECT_EQ(estoque(1), antes);
    EXPECT_NE(noBanco("select count(*) from doc where docsta = 'BA'"), "0");
}

TEST_F(ExclusaoImportacao, TwoWorkstationsDeletingTheSameInvoiceReverseItOnce)
{
    const int nfcod = salva();
    // Workstation B deletes in its open transaction; A deletes meanwhile,
    // waits on the invoice's row until B commits, and is refused.
    naEstacaoB(nfcod, [](NotaImportacao &b) { EXPECT_EQ(b.exclui(), QString()); });
    NotaImportacao a;
    a.carrega(nfcod);
    const QString erro = enquantoBEspera([&a] { return a.exclui(); });
    EXPECT_EQ(erro, "Esta Nota Fiscal já foi excluída!");
    EXPECT_EQ(estoque(1), "0|0|100|0|0");
    EXPECT_EQ(noBanco("select count(*) from estmv where estmvnatcod = 'S'"), "2");
}

TEST_F(ExclusaoImportacao, TwoWorkstationsSavingTheSameStoredInvoiceNumberItOnce)
{
    // An invoice stored without a number (kept from a declaration read),
    // opened on two workstations.
    NotaImportacao guarda;
    guarda.nova();
    guarda.dm.QNF.Post();
    const int nfcod = guarda.nfcod();
    for (guarda.dm.QNFI.First(); !guarda.dm.QNFI.Eof(); guarda.dm.QNFI.Next()) {
        guarda.dm.QNFI.Edit();
        guarda.dm.QNFI.FieldByName("nfinfcod")->SetAsInteger(nfcod);
        guarda.dm.QNFI.Post();
    }
    guarda.dm.QNFOD.Edit();
    NotaImportacao::define(guarda.dm.QNFOD, {{"nfodnfnum", 0}, {"nfodnfserie", "0"}, {"nfodnfparcod", 20}});
    guarda.dm.QNFOD.Post();
    for (TQuery *q : {&guarda.dm.QNF, &guarda.dm.QNFI, &guarda.dm.QNFOD})
        q->ApplyUpdates();

    naEstacaoB(nfcod, [](NotaImportacao &b) {
        b.servico.Alterar();
        EXPECT_EQ(b.grava(), QString());
    });
    NotaImportacao a;
    a.carrega(nfcod);
    preparaParcelas(a);
    a.servico.Alterar();
    const QString erro = enquantoBEspera([&a] { return a.grava(); });
    EXPECT_EQ(erro, "Não é possível alterar essa Nota Fiscal");
    EXPECT_EQ(estoque(1), "60|60|100|0|0");
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from estmv), (select count(*) from cpr), "
                      "(select nfnum from nf))"),
              "2 1 101");
}

// Two workstations saving invoices read from the same declaration file:
// the second waits for the first's save and is then refused with the
// file's message, writing nothing.
TEST_F(ExclusaoImportacao, TwoInvoicesFromOneDeclarationFileOnlyOneIsSaved)
{
    // The fixture invoice as read from the declaration file.
    const auto daDeclaracao = [](NotaImportacao &n, int despesa) {
        n.despesa = despesa;
        n.nova(66);
        NotaImportacao::define(n.dm.QNF, {{"nfarquivoxml", QStringLiteral("DI 2612345678.xml")}});
    };
    comEstacaoB([&] {
        NotaImportacao b;
        daDeclaracao(b, 90);
        estacaoB.StartTransaction();
        EXPECT_EQ(b.grava(), QString());
    });
    NotaImportacao a;
    daDeclaracao(a, 91);
    const QString erro = enquantoBEspera([&a] { return a.grava(); });
    EXPECT_EQ(erro, "O arquivo: \"DI 2612345678.xml\" já foi utilizado na nota fiscal número: 101");
    // B's invoice alone: its header, its two items and their movements.
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from nf), (select count(*) from nfi), "
                      "(select count(*) from estmv))"),
              "1 2 2");
    EXPECT_EQ(noBanco("select string_agg(nfnum || ' ' || nfarquivoxml, ';') from nf"), "101 DI 2612345678.xml");
    // Deleted, it frees the file for another invoice.
    tdb.exec("update nf set nfsta = 'EX'");
    EXPECT_EQ(a.grava(), QString());
    EXPECT_EQ(noBanco("select count(*) from nf where nfsta <> 'EX'"), "1");
}

} // namespace
