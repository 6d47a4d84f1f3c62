// Service invoices invoiced on the server and effected: numbering, item
// taxes, the electronic-invoice row and the receivable; the refusals that
// write nothing; two workstations invoicing one service invoice at once; the
// invoicing service with its immediate effectivation of a managerial
// operation, and the effectivation's checks, against recording doubles of
// the receivables' services.

#include "core/GanchosReceber.h"
#include "core/SqlHelpers.h"
#include "invoicing/services/TServicoPVServEfetivar.h"
#include "invoicing/services/NFeServico.h"
#include "invoicing/services/TServicoPVServFaturar.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Company 10 (SP) invoices services of customer 50 (SP): operations 310 (GC,
// receivable, PIS/COFINS CST 01 at 1.65 % and 7.6 %), 311 (managerial G,
// receivable), 312 (GC, no receivable), all numbered by layout 43 (at 900,
// series "S"), and 313 without numbering; tax group 1 with ISSQN at 5 %. The
// company uses NF-e and effects automatically on register 5.
const char *const kMundoServicos = R"(
insert into proserv (proservcod, proservdes, proservun) values (1, 'MANUTENCAO', 'UN'), (2, 'INSTALACAO', 'UN');
update gt set gtaliqissqn = 5 where gtcod = 1;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id,
                  opnfcpr, opnfcfop, opnfcfopcode, opnfcfopcodi, opnfgt, opnfgtcode, opnfgtcodi, opnfpiscofins,
                  opnfpis, opnfcofins, opnfpis_cst, opnfcofins_cst) values
  (310, 'SERVICO', 'S', 'SE', 'SE', 'GC', 'A', 1, 7, 'S', 'S', 5933, 6933, 'S', 1, 1, 'S', 1.65, 7.6, '01', '01'),
  (311, 'SERVICO GERENCIAL', 'S', 'SE', 'SE', 'G', 'A', 1, 7, 'S', 'S', 5933, 6933, 'S', 1, 1, 'N', null, null, null, null),
  (312, 'SERVICO SEM TITULO', 'S', 'SE', 'SE', 'GC', 'A', 1, 7, 'N', 'S', 5933, 6933, 'S', 1, 1, 'N', null, null, null, null),
  (313, 'SERVICO SEM NUMERACAO', 'S', 'SE', 'SE', 'GC', 'A', 1, 7, 'S', 'S', 5933, 6933, 'S', 1, 1, 'N', null, null, null, null);
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 43, 900, 'S');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 310, 43), (10, 311, 43), (10, 312, 43);
update conf set conf_usa_nfe = 'S', confcxefetautomatica = 5 where confempparcod = 10;
)";

// Service invoice `codigo` of 100.00 (items 60.00 and 40.00) in three
// instalments of the plan.
void Servico(const kv::test::TestDatabase &tdb, int codigo, int operacao, const char *status = "AA")
{
    // The header, both items and three instalments go in one statement, with %1 standing for the
    // code in every table. The instalments 33.34 + 33.33 + 33.33 add up to the total of 100. All
    // dates are fixed, so the expected results never depend on the day the test runs.
    tdb.exec(QStringLiteral(
                 "insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servtccod, servvltotal, "
                 "servdtemi) values (%1, 10, '%2', 50, %3, 2, 100, '2026-03-02');"
                 "insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde, servivltotal) values "
                 "(10, %1, 1, 2, 60), (10, %1, 2, 1, 40);"
                 "insert into servplpg (servplpgpvcod, servplpgparc, servplpgtccod, servplpgv, servplpgdtvenc) values "
                 "(%1, 1, 2, 33.34, '2026-04-01'), (%1, 2, 2, 33.33, '2026-05-01'), (%1, 3, 2, 33.33, '2026-06-01')")
                 .arg(codigo)
                 .arg(QString::fromLatin1(status))
                 .arg(operacao));
}

// One call the effectivation made to kv::EfetivarContasHook, captured so that the tests can
// compare its arguments and rows after the call.
struct ChamadaEfetivar {
    int tipo, caixa, carregamento;
    bool baixa;
    QStringList parcelas;  // "parcela check value" of every row
};

// Each test gets a database loaded with the shared invoicing world plus kMundoServicos. It also
// gets global hooks that record effectivations and markings in place of the real receivables
// services.
struct FaturamentoServico : ::testing::Test, kv::test::BancoDeTela {
    std::vector<ChamadaEfetivar> efetivacoes;
    std::vector<std::pair<int, int>> marcacoes;  // kind, document
    QStringList mensagens;

    FaturamentoServico()
        : kv::test::BancoDeTela(QString::fromLatin1(kv::test::kMundoFaturamento) + QLatin1Char('\n')
                                + QString::fromLatin1(kMundoServicos))
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        // Every effectivation of receivables lands here. The hook walks the data source from its
        // first row to its end, so c.parcelas holds one entry per row, in the data set's order.
        kv::EfetivarContasHook = [this](int tipo, int caixa, int carregamento, bool baixa, TDataSource *fonte) {
            ChamadaEfetivar c{tipo, caixa, carregamento, baixa, {}};
            TDataSet *ds = fonte->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                c.parcelas << ds->FieldByName(QStringLiteral("parcela"))->AsString() + u' '
                                  + ds->FieldByName(QStringLiteral("check"))->AsString() + u' '
                                  + ds->FieldByName(QStringLiteral("cprpgv"))->AsDecimal().toString();
            efetivacoes.push_back(c);
        };
        // Only the kind and document are kept; the time passed in is ignored, so tests can compare
        // markings exactly.
        kv::MarcarComoEfetivadaHook = [this](int tipo, int documento, const QDateTime &) {
            marcacoes.emplace_back(tipo, documento);
        };
    }
    // The hooks capture this, so they are emptied here. Otherwise a later call would reach a
    // fixture that no longer exists. The company and user globals set by the constructor are reset
    // as well.
    ~FaturamentoServico() override
    {
        kv::EfetivarContasHook = {};
        kv::MarcarComoEfetivadaHook = {};
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    QString valor(const char *sql) const { return tdb.scalar(QString::fromLatin1(sql)); }
    // Everything an invoicing writes, counted, with the numbering counter.
    QString escrito() const
    {
        // The numbering counter and the count of items with a CFOP are part of the snapshot. A
        // refusal that used up a number, or taxed an item, therefore changes the text even when it
        // adds no rows.
        return valor("select (select string_agg(servcod || ' ' || trim(servsta) || ' ' || coalesce(servnfnum, 0), "
                     "'/' order by servcod) from serv) || ', el ' || (select elseq from el where ellaycod = 43) || ', "
                     "' || (select count(*) from nfeserv) || ' nfeserv, ' || (select count(*) from cpr) || ' cpr, ' || "
                     "(select count(*) from cprpg) || ' cprpg, taxes ' || (select count(*) from servi where "
                     "servicfopcod is not null)");
    }
    // The server's answer is "code number series message". Called as user 101 and company 10, with
    // the current date and time. On a refusal the code and number are 0 and the series is empty,
    // which gives the double space seen in the refusal answers.
    QString fatura(int servico) const
    {
        return tdb.scalar(QStringLiteral("select frfsservcod || ' ' || frfsnfnum || ' ' || frfsnfserie || ' ' || "
                                         "frfsmens from f_realizar_faturamento_nfs(101, 10, %1, 0, cast(now() as "
                                         "date), now())")
                              .arg(servico));
    }
    // Each message is kept as "type text". Any exception from Executar reaches the caller, which
    // is how EffectivationChecks sees refusals.
    void efetiva(int servico)
    {
        TServicoPVServEfetivar servicoEfetivar(servico);
        servicoEfetivar.OnMensagem = [this](const QString &texto, int tipo) {
            mensagens << QString::number(tipo) + u' ' + texto;
        };
        servicoEfetivar.Executar();
    }
};

TEST_F(FaturamentoServico, TheServerInvoicesNumbersTaxesAndTheReceivable)
{
    // Operation 310 numbers from layout 43, where the sequence is 900, so the invoice gets 901 in
    // series S.
    Servico(tdb, 900, 310);
    EXPECT_EQ(fatura(900), "900 901 S Nota de serviço faturada.");
    EXPECT_EQ(valor("select trim(servsta) || ' ' || servnfnum || ' ' || servnfserie from serv"), "FT 901 S");
    // Each item is taxed on its own total. For item 1, 5 % ISSQN on 60 gives 3, PIS at 1.65 %
    // gives 0.99 and COFINS at 7.6 % gives 4.56. Item 2 on 40 gives 2, 0.66 and 3.04.
    EXPECT_EQ(valor("select string_agg(concat_ws(' ', serviproservcod, servicfopcod, trim_scale(servibasecalc), "
                    "trim_scale(servialiqissqn), trim_scale(servivlissqn), servicstpiscofinscod, "
                    "trim_scale(servialiqpis), trim_scale(servivlpis), trim_scale(servialiqcofins), "
                    "trim_scale(servivlcofins)), ' | ' order by serviproservcod) from servi"),
              "1 5933 60 5 3 01 1.65 0.99 7.6 4.56 | 2 5933 40 5 2 01 1.65 0.66 7.6 3.04");
    // A protocol number is written only at authorisation, so right after invoicing the row shows
    // "-".
    EXPECT_EQ(valor("select string_agg(concat_ws(' ', nfeservnfempparcod, nfeservnfparcod, nfeservnfnum, "
                    "nfeservnfserie, coalesce(nfeserv_infprot_nprot, '-')), '/') from nfeserv"),
              "10 50 901 S -");
    EXPECT_EQ(valor("select string_agg(concat_ws(' ', cprservcod, cprdocnum, cprdocserie, cprdevparcod, "
                    "trim_scale(cprvt)), '/') from cpr"),
              "900 901 S 50 100");
    EXPECT_EQ(valor("select string_agg(concat_ws(' ', cprpgcod, cprpgdvenc, cprpgtccod, trim_scale(cprpgv), cprpgsta), "
                    "' | ' order by cprpgcod) from cprpg"),
              "1 2026-04-01 2 33.34 A | 2 2026-05-01 2 33.33 A | 3 2026-06-01 2 33.33 A");
}

TEST_F(FaturamentoServico, WithoutAPlanOrAReceivableOperation)
{
    Servico(tdb, 900, 310);
    // Without a plan, invoice 900 gets a single instalment of the whole 100, as checked below.
    tdb.exec("delete from servplpg where servplpgpvcod = 900");
    Servico(tdb, 901, 312);
    EXPECT_EQ(fatura(900), "900 901 S Nota de serviço faturada.");
    // The counter already stands at 901 after invoice 900, so the second invoice is numbered 902
    // although it comes from another operation.
    EXPECT_EQ(fatura(901), "901 902 S Nota de serviço faturada.");
    // The whole on the issue date, for the one operation that generates
    // receivables; the other's items have no PIS/COFINS.
    EXPECT_EQ(valor("select string_agg(cprservcod || ' ' || cprpgcod || ' ' || trim_scale(cprpgv) || ' ' || "
                    "(cprpgdvenc = current_date), '/') from cpr join cprpg on cprpgcprcod = cprcod"),
              "900 1 100 true");
    EXPECT_EQ(valor("select string_agg(coalesce(nullif(servicstpiscofinscod, ''), '-') || ' ' || "
                    "trim_scale(servivlpis), '/' order by serviproservcod) from servi where serviservcod = 901"),
              "- 0/- 0");
    EXPECT_EQ(valor("select count(*) from nfeserv"), "2");
}

TEST_F(FaturamentoServico, RefusalsWriteNothing)
{
    // Each case names the service invoice to invoice, an optional statement that breaks it, and
    // the server's exact answer.
    struct Caso {
        const char *nome;
        int servico;
        const char *preparo;
        const char *resposta;
    };
    const Caso casos[] = {
        {"unknown", 999, "", "0 0  Nota de serviço 999 não encontrada na empresa 10."},
        {"already invoiced", 901, "", "0 0  Nota de serviço 901 na situação FT não pode ser faturada."},
        {"without items", 900, "delete from servi where serviservcod = 900",
         "0 0  Nota de serviço 900 sem serviços lançados."},
        {"without numbering", 900, "update serv set servopnfcod = 313 where servcod = 900",
         "0 0  A operação 313 não tem numeração de notas fiscais na empresa 10."},
        {"instalments off the total", 900, "update servplpg set servplpgv = 33 where servplpgparc = 3",
         "0 0  As parcelas da nota de serviço 900 somam 99.67 e o total é 100."},
    };
    // Every case starts over from the same two invoices: 900 open under 310, and 901 already FT.
    // The preparation of one case therefore never leaks into the next.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("delete from servplpg; delete from servi; delete from serv");
        Servico(tdb, 900, 310);
        Servico(tdb, 901, 310, "FT");
        // An empty preparation runs nothing.
        if (*c.preparo)
            tdb.exec(QString::fromLatin1(c.preparo));
        // The snapshot is taken after the preparation, so only the invoicing itself is measured.
        const QString antes = escrito();
        EXPECT_EQ(fatura(c.servico), QString::fromUtf8(c.resposta));
        EXPECT_EQ(escrito(), antes);
    }
}

TEST_F(FaturamentoServico, TwoWorkstationsInvoicingOneServiceInvoiceLeaveOneNumberAndOneReceivable)
{
    Servico(tdb, 900, 310);
    const char *const realiza = "select frfsservcod || ' ' || frfsnfnum || ' ' || frfsmens from "
                                "f_realizar_faturamento_nfs(101, 10, 900, 0, cast(now() as date), now())";
    // The first connection invoices inside a transaction that it keeps open, so it holds the
    // invoice's lock.
    kv::test::ConexaoPropria primeira(tdb.conninfo());
    primeira.executa("begin");
    EXPECT_EQ(primeira.executa(realiza), "900 901 Nota de serviço faturada.");
    std::string segunda;
    std::thread outra([&] {
        kv::test::ConexaoPropria c(tdb.conninfo());
        c.executa("begin");
        segunda = c.executa(realiza);
        c.executa("commit");
    });
    // The first commit waits until the second connection is really blocked on a lock. This makes
    // the test exercise the wait rather than a race that the second could win or lose.
    kv::test::waitForLockWaiter(tdb);
    primeira.executa("commit");
    outra.join();
    // The second waited for the service invoice and then found it invoiced.
    EXPECT_EQ(segunda, "0 0 Nota de serviço 900 na situação FT não pode ser faturada.");
    // One invoice, one number used, one electronic row, one receivable with its three instalments,
    // and taxes on both items.
    EXPECT_EQ(escrito(), "900 FT 901, el 901, 1 nfeserv, 1 cpr, 3 cprpg, taxes 2");
}

TEST_F(FaturamentoServico, ACodeOfZeroIsRefused)
{
    // A code of 0 is refused when either service is constructed, before anything runs, and both
    // give the same message.
    for (const auto &cria : {std::function<void()>([] { TServicoPVServFaturar s(0); }),
                             std::function<void()>([] { TServicoPVServEfetivar s(0); })}) {
        try {
            cria();
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Informe o código do serviço para faturamento."));
        }
    }
}

TEST_F(FaturamentoServico, AnInvoiceAlreadyInvoicedIsLeftAsItIs)
{
    Servico(tdb, 900, 311, "FT");
    const QString antes = escrito();
    // The service returns without throwing, unlike the server function, and writes nothing.
    TServicoPVServFaturar(900).Executar();
    EXPECT_EQ(escrito(), antes);
    // It also effects nothing, although 311 is managerial.
    EXPECT_TRUE(efetivacoes.empty());
}

TEST_F(FaturamentoServico, ARefusalRaisesAndTheCallersTransactionLeavesNothing)
{
    Servico(tdb, 900, 313);
    const QString antes = escrito();
    // A transaction owned by the test, so that the caller decides what is kept.
    int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    // A write made before the service, inside the caller's transaction. The last check shows it
    // was undone along with everything else.
    ExecutaSQL(QStringLiteral("update serv set servobs = 'GRAVADO ANTES' where servcod = 900"));
    try {
        TServicoPVServFaturar(900).Executar();
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        // The service puts its own prefix, with the invoice's code, in front of the server's
        // refusal text.
        EXPECT_EQ(e.message(), QStringLiteral("Erro no Faturamento da Nota de Serviço 900 - A operação 313 não tem "
                                              "numeração de notas fiscais na empresa 10."));
    }
    // The refusal left the transaction with its owner, so rolling back here undoes the earlier
    // update too.
    TControleTransacao::DesfazerTransacao(&dono);
    EXPECT_EQ(escrito(), antes);
    EXPECT_EQ(valor("select coalesce(servobs, '-') from serv"), "-");
}

TEST_F(FaturamentoServico, AManagerialOperationIsEffectedAtOnce)
{
    Servico(tdb, 900, 311);
    int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    // Operation 311 has status G, and invoicing it effects the receivable immediately.
    TServicoPVServFaturar(900).Executar();
    // The effectivation joined the caller's transaction.
    EXPECT_EQ(TControleTransacao::Dono(), &dono);
    TControleTransacao::ConfirmarTransacao(&dono);
    EXPECT_EQ(valor("select trim(servsta) from serv"), "FT");
    ASSERT_EQ(efetivacoes.size(), 1u);
    const ChamadaEfetivar &c = efetivacoes[0];
    EXPECT_EQ(c.tipo, 1);
    // The register is 5, taken from confcxefetautomatica.
    EXPECT_EQ(c.caixa, 5);
    EXPECT_EQ(c.carregamento, 0);
    EXPECT_FALSE(c.baixa);
    // One row per instalment, named number-series/instalment, for example "901-S/1" for the first
    // instalment of invoice 901 in series S.
    EXPECT_EQ(c.parcelas, (QStringList{QStringLiteral("901-S/1 X 33.34"), QStringLiteral("901-S/2 X 33.33"),
                                       QStringLiteral("901-S/3 X 33.33")}));
    // Instalments were effected, so the service is not marked as effected by hand.
    EXPECT_TRUE(marcacoes.empty());
}

TEST_F(FaturamentoServico, EffectivationChecks)
{
    struct Caso {
        const char *nome;
        const char *preparo;
        // An empty refusal means Executar must finish without throwing.
        const char *recusa;  // empty: no refusal
        QStringList mensagens;
        int efetivacoes;
        int marcacoes;
    };
    const QStringList inicio{QStringLiteral("0 Buscando notas desse serviço"),
                             QStringLiteral("0 Qtde Notas Associadas à esse serviço: 0"),
                             QStringLiteral("0 Tratando efetivação")};
    // The cases follow the checks in the order the messages show. A linked goods invoice stops the
    // effectivation after the count, with no refusal. A missing register refuses. An operation
    // using NF-e needs its nfeserv row to carry a protocol. A service with no open instalments is
    // marked effected unless servefetusuparcod is already set.
    const Caso casos[] = {
        {"a linked goods invoice", "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfservcod) values "
                                   "(1, 10, 50, 1, '1', 900)",
         "",
         {QStringLiteral("0 Buscando notas desse serviço"), QStringLiteral("0 Qtde Notas Associadas à esse serviço: 1")},
         0, 0},
        {"no register for automatic effectivation", "update conf set confcxefetautomatica = null", "O caixa para "
                                                                                                 "efetivação automática "
                                                                                                 "não está configurado",
         inicio, 0, 0},
        {"an NF-e service not sent", "update serv set servopnfcod = 310",
         "Esse serviço não pode ser efetivado pois não foi enviado para receita", inicio, 0, 0},
        {"an NF-e service authorised", "update serv set servopnfcod = 310; update nfeserv set nfeserv_infprot_nprot "
                                       "= '135260000000001'",
         "", inicio + QStringList{QStringLiteral("0 Efetivando automaticamente.")}, 1, 0},
        {"nothing open, not yet effected", "update cprpg set cprpgsta = 'E'", "",
         inicio + QStringList{QStringLiteral("0 Este serviço não possui parcelas restantes a efetivar."),
                              QStringLiteral("0 Marcando serviço como efetivado")},
         0, 1},
        {"nothing open, already effected", "update cprpg set cprpgsta = 'E'; update serv set servefetusuparcod = 101",
         "", inicio + QStringList{QStringLiteral("0 Este serviço não possui parcelas restantes a efetivar.")}, 0, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The register is restored because one case clears it, and nf is emptied because another
        // case links a goods invoice.
        tdb.exec("delete from nf; delete from cprpg; delete from cpr; delete from nfeserv; delete from servplpg; "
                 "delete from servi; delete from serv; update conf set confcxefetautomatica = 5");
        Servico(tdb, 900, 311);
        // Invoiced under 311 first, so that the preparation can then change the operation or the
        // instalments of an existing receivable.
        fatura(900);
        tdb.exec(QString::fromLatin1(c.preparo));
        // Invoicing a managerial operation already effects its receivable, so the records are
        // cleared to observe only efetiva.
        efetivacoes.clear();
        marcacoes.clear();
        mensagens.clear();
        try {
            efetiva(900);
            EXPECT_STREQ(c.recusa, "");
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.recusa));
        }
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(int(efetivacoes.size()), c.efetivacoes);
        EXPECT_EQ(int(marcacoes.size()), c.marcacoes);
        if (!marcacoes.empty()) {
            // A marking names kind 1 and the service invoice itself.
            EXPECT_EQ(marcacoes[0], std::make_pair(1, 900));
        }
        // Whether it refuses or succeeds, the effectivation leaves no transaction open.
        EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    }
}

TEST_F(FaturamentoServico, TheRowsOfTheElectronicServiceInvoice)
{
    Servico(tdb, 900, 310);
    Servico(tdb, 901, 311);
    // Invoice 900 gets number 901 and invoice 901 gets 902, but only 900 has an electronic-invoice
    // row.
    fatura(900);
    fatura(901);
    const QString colunas = QStringLiteral(
        "select string_agg(concat_ws(' ', \"cNF\", \"indPag\", \"nNF\", serie, \"tpNF\", \"emi_UF\", \"dest_UF\", "
        "\"modFrete\", \"transp_CNPJ\", \"transp_xNome\", \"cProd_cod\", \"CFOP\", trim_scale(\"qCom\"), "
        "trim_scale(\"vUnCom\"), trim_scale(\"vNF\"), trim_scale(\"issqn_vISSQN\"), \"issqn_cListServ\", "
        "\"pis_CST\", trim_scale(\"pis_vBC\"), trim_scale(\"pis_vPIS\"), trim_scale(\"cofins_vCOFINS\")), ' | ') "
        "from (%1) s");
    // One row per item. vUnCom is the total divided by the quantity (60 / 2 = 30), and vNF repeats
    // the invoice's total of 100 on each row.
    EXPECT_EQ(tdb.scalar(colunas.arg(SelecaoNotaServico(900, 10))),
              "900 2 901 S 1 SP SP 0 0 . 1 5933 2 30 100 3 01.01 01 60 0.99 4.56 | "
              "900 2 901 S 1 SP SP 0 0 . 2 5933 1 40 100 2 01.01 01 40 0.66 3.04");
    // A managerial operation has no electronic invoice; another company's
    // code finds nothing.
    EXPECT_EQ(tdb.scalar(colunas.arg(SelecaoNotaServico(901, 10))), "");
    // The code is looked up within the company, so company 11 finds nothing.
    EXPECT_EQ(tdb.scalar(colunas.arg(SelecaoNotaServico(900, 11))), "");
}

} // namespace
