// The cancellation of an invoice: which invoices may be cancelled and with
// which message, what a cancellation gives back (stock, batches,
// instalments, the order), that a failure leaves everything as it was, two
// workstations cancelling one invoice at once, and the shared checks other
// screens call before they alter or undo an invoice.

#include "core/SqlHelpers.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"
#include "invoicing/cancellation/TValidadorCancelamentoNotaFiscal.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::BancoFaturamento;

// Invoices of company 10 written by hand for the checks: 900 a sale of
// operation 211 to customer 50; a transfer 901 (operation 220) to branch 11,
// whose entry invoice 902 (operation 250, an entry) branch 11 keeps; 903 a
// return of 900 (operation 251); 904 a sale of an NF-e operation (260, "C").
const char *const kNotas = R"(
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id) values
  (250, 'ENTRADA TRANSF', 'E', 'TF', 'NF', 'G', 'A', 1, 7), (251, 'DEVOLUCAO', 'E', 'DV', 'NF', 'G', 'A', 1, 7),
  (260, 'VENDA NFE', 'S', 'VE', 'NF', 'C', 'A', 1, 7);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfdtemi) values
  (900, 10, 50, 1, '1', 'FT', 211, 'P', '2024-05-02'),
  (901, 10, 11, 2, '1', 'FT', 220, 'P', '2024-05-02'),
  (902, 11, 10, 2, '1', 'SA', 250, 'T', '2024-05-02'),
  (903, 10, 50, 3, '1', 'EX', 251, 'T', '2024-05-03'),
  (904, 10, 50, 4, '1', 'FT', 260, 'P', '2024-05-03');
update nf set nfdevolnfcod = 900 where nfcod = 903;
update par set parfan = 'FILIAL CENTRO' where parcod = 11;
update conf set conf_usa_nfe = 'S' where confempparcod = 10;
)";

// Fixture whose base BancoFaturamento is built with the kNotas script, so every test starts with
// invoices 900 to 904 and their operations in place; tests add or change rows through tdb.exec and
// read them back through valor.
struct Cancelamento : ::testing::Test, BancoFaturamento {
    Cancelamento() : kv::test::BancoFaturamento(QString::fromLatin1(kNotas)) {}
    // Granting inserts the PERMITIR_CANCELAR_NF row for 101, and "on conflict do nothing" lets a
    // grant follow a grant without a duplicate error. Revoking deletes every row of privesp, not
    // only this one.
    void podeCancelar(bool pode)
    {
        tdb.exec(pode ? "insert into privesp values (101, 'PERMITIR_CANCELAR_NF') on conflict do nothing" : "delete from privesp");
    }
    // The first failing check's message; empty when every check passes.
    static QString recusa(TValidadorCancelamentoNotaFiscal &&v)
    {
        // Only Exception is caught, so any other exception type escapes and fails the test instead
        // of becoming an expected message. The validator is taken by rvalue so each case can pass
        // a temporary.
        try {
            v.ValidarCancelamento();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
};

// The cases share one database and run in array order, and each preparo builds on what the earlier
// cases left. For example, case nine inserts the nfe row that cases ten to twelve update and case
// thirteen deletes, so reordering or removing a case changes what the later ones check.
TEST_F(Cancelamento, ChecksRunInOrderAndTheFirstFailureNamesItsReason)
{
    const QString transferencia =
        "Para inutilizar/cancelar uma nota de saida de transferencia, é necessário primeiramente cancelar a nota de "
        "entrada por transferência entre filiais.\r\nNúmero  : 2\r\nSérie   : 1\r\nEmpresa : FILIAL CENTRO";
    const QString devolucao = "Para inutilizar/cancelar uma nota, é necessário primeiramente cancelar quaisquer notas "
                              "de devolução.\r\nNúmero  : 3\r\nSérie   : 1";
    const QString semEnvio = "Essa nota não foi enviada para a receita. \r\nPara cancelar essa nota é necessário "
                             "primeiramente enviar e cancelar na receita.";
    const QString semCancelamento = "Essa nota não foi cancelada nem inutilizada na receita. \r\nPara cancelar essa "
                                    "nota é necessário primeiramente cancelar ou inutilizar na receita.";
    // direito grants or revokes the right before the case, eletronico chooses the NF-e validator,
    // preparo is optional SQL, and an empty recusa means every check must pass.
    struct Caso {
        const char *nome;
        int nota;
        bool direito;
        bool eletronico;
        const char *preparo;
        QString recusa;
    };
    // The first two cases fix the order: an invoice set to EX is refused as already cancelled
    // without the right, so the status check runs before the permission check. The transfer is
    // refused while entry 902 of branch 11 is still SA, and its message names the branch by the
    // fantasy name kNotas gives it. A return 903 blocks 900 only while it is not EX.
    const Caso casos[] = {
        {"cancelled, even without the right", 900, false, false, "update nf set nfsta = 'EX' where nfcod = 900",
         "Esta nota fical já está cancelada"},
        {"active without the right", 900, false, false, "update nf set nfsta = 'FT' where nfcod = 900",
         "Você não possui permissão para cancelar notas fiscais."},
        {"plain sale", 900, true, false, "", ""},
        {"transfer with the entry active", 901, true, false, "", transferencia},
        {"transfer with the entry cancelled", 901, true, false, "update nf set nfsta = 'EX' where nfcod = 902", ""},
        {"return active", 900, true, false, "update nf set nfsta = 'SA' where nfcod = 903", devolucao},
        {"return cancelled", 900, true, false, "update nf set nfsta = 'EX' where nfcod = 903", ""},
        {"NF-e without a record", 904, true, true, "", semEnvio},
        {"NF-e authorised, not cancelled", 904, true, true,
         "insert into nfe (nfenfcod, nfe_infprot_nprot) values (904, '135000000000001')", semCancelamento},
        {"NF-e authorised and cancelled", 904, true, true,
         "update nfe set nfe_infcanc_nprot = '135000000000002' where nfenfcod = 904", ""},
        {"NF-e voided only", 904, true, true,
         "update nfe set nfe_infprot_nprot = null, nfe_infcanc_nprot = null, nfe_infinut_nprot = '1' where "
         "nfenfcod = 904",
         ""},
        {"NF-e denied only", 904, true, true,
         "update nfe set nfe_infinut_nprot = null, nfe_infdeneg_nprot = '2' where nfenfcod = 904", ""},
        {"NF-e, no authorisation, plain validator", 904, true, false, "delete from nfe", ""},
        {"managerial operation behaves as plain", 904, true, true, "update opnf set opnfsta = 'G' where opnfcod = 260",
         ""},
        {"company without NF-e behaves as plain", 904, true, true,
         "update opnf set opnfsta = 'C' where opnfcod = 260; update conf set conf_usa_nfe = 'N'", ""},
    };
    for (const Caso &c : casos) {
        // SCOPED_TRACE labels any failure inside this iteration with the case's name, since all
        // cases share one test.
        SCOPED_TRACE(c.nome);
        podeCancelar(c.direito);
        // preparo is run only when its first character is not the terminator, so cases with ""
        // leave the data as the previous case left it.
        if (*c.preparo)
            tdb.exec(c.preparo);
        // Both validators get the invoice code and company 10. Only the NF-e validator looks at
        // the nfe row, which is why the same invoice 904 passes with the plain one after "delete
        // from nfe".
        if (c.eletronico)
            EXPECT_EQ(recusa(TValidadorCancelamentoNotaFiscalEletronica(c.nota, 10)), c.recusa);
        else
            EXPECT_EQ(recusa(TValidadorCancelamentoNotaFiscal(c.nota, 10)), c.recusa);
    }
}

// An invoice the server invoiced from order 700 of customer 50: 3 boxes of
// ARROZ (36 units), 7 bundles of FEIJAO (70), 2 boxes of SAL (12) taken
// from batch 1, paid by bank slip in two instalments with their documents.
struct CancelamentoFaturada : Cancelamento {
    // Holds the invoice code that f_realizar_faturamento returns. The first test asserts it is
    // above zero before relying on it.
    int nota = 0;
    // Builds the invoiced state: batch 1 of product 3 with 40 in stock, order 700 with three
    // items, approval, then the server function that invoices it. The right to cancel is granted
    // only at the end, after the invoicing.
    CancelamentoFaturada()
    {
        tdb.exec("insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade) values "
                 "(1, 'L1', 3, 10, 40, '2030-01-01')");
        kv::test::Pedido(tdb, 700, 50, 211, "FN", 2, 2);
        kv::test::Item(tdb, 700, 1, 101, "3", "30");
        kv::test::Item(tdb, 700, 2, 201, "7", "10");
        kv::test::Item(tdb, 700, 3, 301, "2", "5");
        tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = 700");
        // The code of the new invoice is read from the frfnfcod column of the server function's
        // result.
        nota = valor("select frfnfcod from f_realizar_faturamento(101, 10, 700, 0, localtimestamp, localtimestamp, "
                     "0, 0, 0)")
                   .toInt();
        // The instalments' documents, as the receivables make them.
        tdb.exec("insert into doc (docempparcod, doccod, doctipo, docsta, docv) select 10, 500 + cprpgcod, 'CRC', "
                 "'LA', cprpgv from cprpg; insert into cde select 10, cprpgcprcod, cprpgcod, 500 + cprpgcod from "
                 "cprpg; update cprpg set cprpgsta = 'E'");
        podeCancelar(true);
    }
    // What a cancellation touches, in one line.
    QString estado() const
    {
        // Seven fields joined by " | ": the invoice status; the nfs history ordered by start, with
        // '*' on the row that has no end time; quantity/counted quantity per product of company
        // 10; batch stock; instalment statuses; document statuses in code order; and the order's
        // status and action. A missing part shows '-'.
        return valor(QStringLiteral(
                         "select coalesce((select nfsta from nf where nfcod = %1), '-') || ' | ' || "
                         "coalesce((select string_agg(nfsnfsta || case when nfsdhf is null then '*' else '' end, ',' order by "
                         "nfsdhi, nfsnfsta desc) from nfs), '-') || ' | ' || "
                         "coalesce((select string_agg(trim_scale(estqtde) || '/' || trim_scale(estqtdecont), ' ' order by "
                         "estprocod) from est where estempparcod = 10), '-') || ' | ' || "
                         "coalesce((select string_agg(trim_scale(ltestoque)::text, ' ') from lote), '-') || ' | ' || "
                         "coalesce((select string_agg(cprpgsta, '' order by cprpgcod) from cprpg), '-') || ' | ' || "
                         "coalesce((select string_agg(docsta, '' order by doccod) from doc), '-') || ' | ' || "
                         "coalesce((select pvsta || ' ' || coalesce(pvacao, '') from pv where pvcod = 700), '-')")
                         .arg(nota));
    }
};

TEST_F(CancelamentoFaturada, CancellingGivesBackStockBatchesInstalmentsAndExcludesTheOrder)
{
    ASSERT_GT(nota, 0);
    // Worked numbers before cancelling: ARROZ 1200-36=1164, FEIJAO 1000-70=930, SAL 600-12=588,
    // and batch 1 at 40-12=28.
    EXPECT_EQ(estado(), "FT | FT* | 1164/1164 930/930 588/588 | 28 | EE | LALA | FT ");
    TGerenteCancelamentoNotaFiscal g(nota, "Cancelamento - DESISTIU");
    g.Validar();
    EXPECT_TRUE(g.Executar());
    // After cancelling, all of that is given back (1200, 1000, 600, and 40 in the batch). The FT
    // history row gets an end time and a new open EX row follows it. Instalments become X,
    // documents EX, and the order EX with the exclusion action.
    EXPECT_EQ(estado(), "EX | FT,EX* | 1200/1200 1000/1000 600/600 | 40 | XX | EXEX | EX EXCLUSAO DE PEDIDO - ");
    // One entry movement of nature E per invoice item: three.
    EXPECT_EQ(valor("select count(*) || ' ' || string_agg(distinct estmvnatcod, '') from estmv where "
                    "estmvnatcod = 'E'"),
              "3 E");
    // One docs row with status EX for each of the two documents.
    EXPECT_EQ(valor("select count(*) from docs where docsdocsta = 'EX'"), "2");
    // True here because this invoice came from order 700; compare invoice 900 of kNotas, which has
    // no order.
    EXPECT_TRUE(g.PodeDisponibilizarPedido());
}

// ARROZ is given back before FEIJAO fails, so an unchanged estado() proves the whole cancellation
// is rolled back. The last two checks show the transaction owner is released and no transaction
// stays open.
TEST_F(CancelamentoFaturada, AFailingServerCancellationLeavesInvoiceAndOrderUntouched)
{
    // FEIJAO's stock row gone: giving it back fails half-way through the
    // items, after ARROZ was already given back.
    tdb.exec("delete from est where estprocod = 2 and estempparcod = 10");
    const QString antes = estado();
    TGerenteCancelamentoNotaFiscal g(nota, "Cancelamento - X");
    try {
        g.Executar();
        // Reached only if Executar returns without throwing.
        FAIL() << "cancelled";
    } catch (const Exception &e) {
        // The failure is wrapped with a prefix naming the invoice code followed by CRLF; only that
        // prefix is checked, not the database's own text.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao cancelar Nota Fiscal Código: %1\r\n").arg(nota)))
            << e.Message().toStdString();
    }
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_FALSE(db.InTransaction());
}

// Workstation B cancels while A has already validated. A's Executar repeats the status check and
// is refused with the wrapped "already cancelled" message. The data then shows a single
// cancellation: stock given back once and exactly three entry movements.
TEST_F(CancelamentoFaturada, TwoWorkstationsCancellingOneInvoiceCancelItOnce)
{
    QString segunda;
    kv::test::DuasEstacoes(
        tdb, db, [&] { EXPECT_TRUE(TGerenteCancelamentoNotaFiscal(nota, "B").Executar()); },
        [&] {
            TGerenteCancelamentoNotaFiscal a(nota, "A");
            a.Validar();  // before B commits, the invoice still looks active
            try {
                a.Executar();
            } catch (const Exception &e) {
                segunda = e.Message();
            }
        });
    EXPECT_EQ(segunda, QStringLiteral("Erro ao cancelar Nota Fiscal Código: %1\r\nEsta nota fical já está cancelada")
                           .arg(nota));
    EXPECT_EQ(estado(), "EX | FT,EX* | 1200/1200 1000/1000 600/600 | 40 | XX | EXEX | EX EXCLUSAO DE PEDIDO - ");
    EXPECT_EQ(valor("select count(*) from estmv where estmvnatcod = 'E'"), "3");
}

// A document of the invoice written off, advanced to a bank or a cheque in
// custody holds money in the cash that only its own reversal gives back:
// the cancellation is refused naming it, and nothing changes; once it is
// open again the invoice is cancelled.
TEST_F(CancelamentoFaturada, AnInvoiceWithASettledDocumentIsNotCancelledUntilItIsReversed)
{
    // Each status is written over the previous one on document 502. Each must be refused with a
    // message naming 502 and its status. The expected state is the original with only "LALA"
    // replaced, so nothing else may change.
    const QString antes = estado();
    for (const char *status : {"BA", "AN", "CS"}) {
        SCOPED_TRACE(status);
        tdb.exec(QStringLiteral("update doc set docsta = '%1' where doccod = 502").arg(QLatin1String(status)));
        QString recusa;
        try {
            TGerenteCancelamentoNotaFiscal(nota, "Cancelamento - X").Executar();
        } catch (const Exception &e) {
            recusa = e.Message();
        }
        EXPECT_TRUE(recusa.startsWith(QStringLiteral("Erro ao cancelar Nota Fiscal Código: %1\r\n").arg(nota)))
            << recusa.toStdString();
        EXPECT_TRUE(recusa.endsWith(QStringLiteral("Essa nota possui títulos que já foram baixados, antecipados ou "
                                                   "estão em custódia: 502 (%1). Estorne-os no financeiro e cancele "
                                                   "a nota de novo.")
                                        .arg(QLatin1String(status))))
            << recusa.toStdString();
        EXPECT_EQ(estado(), QString(antes).replace(QLatin1String("| LALA |"),
                                                   QStringLiteral("| LA%1 |").arg(QLatin1String(status))));
    }
    // Putting 502 back to LA removes the obstacle, and the same call then cancels fully.
    tdb.exec("update doc set docsta = 'LA' where doccod = 502");
    EXPECT_TRUE(TGerenteCancelamentoNotaFiscal(nota, "Cancelamento - X").Executar());
    EXPECT_EQ(estado(), "EX | FT,EX* | 1200/1200 1000/1000 600/600 | 40 | XX | EXEX | EX EXCLUSAO DE PEDIDO - ");
}

// Another workstation advances document 502 while this one cancels the
// invoice: the cancellation waits for it and then finds it advanced.
TEST_F(CancelamentoFaturada, ADocumentAdvancedMeanwhileOnAnotherWorkstationStopsTheCancellation)
{
    // The other workstation's update of 502 to AN reaches the cancellation before its document
    // check. The check therefore refuses with AN, and the state differs from the original only in
    // that document.
    const QString antes = estado();
    QString recusa;
    kv::test::DuasEstacoes(
        tdb, db, [&] { ExecutaSQL(QStringLiteral("update doc set docsta = 'AN' where doccod = 502")); },
        [&] {
            try {
                TGerenteCancelamentoNotaFiscal(nota, "A").Executar();
            } catch (const Exception &e) {
                recusa = e.Message();
            }
        });
    EXPECT_TRUE(recusa.endsWith(QStringLiteral("502 (AN). Estorne-os no financeiro e cancele a nota de novo.")))
        << recusa.toStdString();
    EXPECT_EQ(estado(), QString(antes).replace(QLatin1String("| LALA |"), QLatin1String("| LAAN |")));
}

// Invoice 900 of kNotas has no order, so no order is offered again, yet it cancels and its status
// becomes EX.
TEST_F(Cancelamento, AnInvoiceWithoutOrderIsCancelledAndOffersNoOrderAgain)
{
    podeCancelar(true);
    TGerenteCancelamentoNotaFiscal g(900, "X");
    EXPECT_FALSE(g.PodeDisponibilizarPedido());
    EXPECT_TRUE(g.Executar());
    EXPECT_EQ(valor("select nfsta from nf where nfcod = 900"), "EX");
}

TEST_F(Cancelamento, TheWindowEndsExactlyTwentyFourHoursAfterTheMoment)
{
    // The window is measured from the moment passed in to the replaced clock. The old clock is
    // kept in servidor so it can be put back at the end.
    const QDateTime agora(QDate(2026, 3, 10), QTime(14, 5, 9));
    const auto servidor = kv::RelogioCancelamento;
    kv::RelogioCancelamento = [agora] { return agora; };
    struct Caso {
        qint64 segundos;
        bool dentro;
    } const casos[] = {{0, true}, {24 * 3600, true}, {24 * 3600 + 1, false}, {-60, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.segundos);
        int limite = 0;
        double horas = 0;
        // limite and horas are out-parameters. They are filled on every call, inside or outside
        // the window, with the limit always 24.
        EXPECT_EQ(DentroPrazoCancelamento(limite, horas, agora.addSecs(-c.segundos)), c.dentro);
        EXPECT_EQ(limite, 24);
        EXPECT_DOUBLE_EQ(horas, c.segundos / 3600.0);
    }
    // Restores the clock so later tests see the server's time. An ASSERT failing above would skip
    // this line.
    kv::RelogioCancelamento = servidor;
}

// Cases build on each other in order against invoice 904. Each refusal shows exactly one dialog,
// whose text from the second line on must match, after the "\r\n" of the expected text is turned
// into "\n".
TEST_F(Cancelamento, AnInvoiceTheTaxAuthorityKnowsMayNotChange)
{
    struct Caso {
        const char *preparo;
        bool pode;
        const char *aviso;
    } const casos[] = {
        {"", true, ""},
        {"insert into nfe (nfenfcod, nfe_infprot_nprot) values (904, '1')", false,
         "Não é possível alterar a nota.\r\nEssa nota já foi enviada para receita."},
        {"update nfe set nfe_infprot_nprot = '', nfe_infcanc_nprot = '2'", false,
         "Não é possível alterar a nota.\r\nEssa nota já foi cancelada na receita."},
        {"update nfe set nfe_infcanc_nprot = null, nfe_infinut_nprot = '3'", false,
         "Não é possível alterar a nota.\r\nEssa nota já foi inutilizada na receita."},
        {"update nfe set nfe_infinut_nprot = null, nfe_infdeneg_nprot = '4'", false,
         "Não é possível alterar a nota.\r\nEssa nota já foi denegada receita."},
        // A key given to its signed XML: sent, its answer perhaps on the way;
        // the key of an invoice the partner issued is only typed in.
        {"update nfe set nfe_infdeneg_nprot = null, nfechave = 'NFe3524'", false,
         "Não é possível alterar a nota.\r\nEssa nota já foi enviada para receita."},
        {"update nf set nftipoemissao = 'T' where nfcod = 904", true, ""},
        // The key is kept in nf as well, which gives it back to nfe on the
        // next change of the invoice: cleared in both.
        {"update nf set nftipoemissao = 'P', nfnfechave = null where nfcod = 904; update nfe set nfechave = null, "
         "nfechave_dpec = 'NFe3524'",
         false, "Não é possível alterar a nota.\r\nEssa nota já foi enviada para receita."},
        {"update nfe set nfechave_dpec = null; update nf set nfsta = 'EX' where nfcod = 904", false,
         "Não é possível alterar a nota.\r\nEssa nota está cancelada."},
        {"update nf set nfsta = 'FT' where nfcod = 904", true, ""},
        {"update opnf set opnfsta = 'G' where opnfcod = 260", true, ""},
    };
    // The current company is set to 10, the issuer of invoice 904, before
    // ValidaAlteracaoNotaFiscal is called.
    CodigoEmpresa = 10;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.preparo);
        if (*c.preparo)
            tdb.exec(c.preparo);
        // A fresh script per case queues an OK press only when a refusal dialog is expected. The
        // size check then fails on any dialog a passing case shows.
        kv::ModalScript script;
        if (!c.pode)
            script.press("&OK");
        EXPECT_EQ(ValidaAlteracaoNotaFiscal(904), c.pode);
        ASSERT_EQ(script.shown().size(), c.pode ? 0u : 1u);
        if (!c.pode) {
            EXPECT_EQ(script.shown()[0].text.section('\n', 1), QString::fromUtf8(c.aviso).replace("\r\n", "\n"));
        }
    }
}

TEST_F(Cancelamento, TheReturnCreditMustCoverTheInvoicesValue)
{
    // The credit stored is 150.5. A value equal to it passes; a larger value is refused.
    tdb.exec("update nf set nfvlcreddevol = 150.5 where nfcod = 900");
    EXPECT_TRUE(ValidaCreditoDevolucaoCancelamento(900, kv::Decimal::fromString(u"150.50")));
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(ValidaCreditoDevolucaoCancelamento(900, kv::Decimal::fromString(u"1150.51")));
    ASSERT_EQ(script.shown().size(), 1u);
    // The refusal shows both amounts formatted with a comma for decimals and a dot for thousands,
    // e.g. 1150.51 as 1.150,51.
    EXPECT_EQ(script.shown()[0].text.section('\n', 1),
              "Não é possível cancelar essa nota pois o valor da mesma já foi utilizado no abatimento na efetivação de "
              "carregamento.\nVl Cred. Devolução: 150,50\nVl Nota Fiscal    : 1.150,51");
}

} // namespace
