// The server's invoicing of an order: the same invoice the program's own run
// writes for the same order, what refuses an order, the loading invoiced
// with its last order, the index order, and two connections invoicing one
// order at once; the invoicing of one order as the screens run it, waiting
// for no recount of the company and no reader of the numbering, and for a
// save of its products only to count what that save reserved.

#include "core/SqlHelpers.h"
#include "invoicing/records/DocumentoOrigem.h"
#include "invoicing/run/FaturamentoServidor.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Taxes of every kind on one order of operation 240, which takes the tax
// group of each product from its stock row: ARROZ with a reduced base, IPI
// and ST (the IPI in the ST base), FEIJAO with a unit base and the Simples
// credit, SAL exempt with the conditional-exemption discount and two
// batches; a bank slip with its fees, freight and insurance.
const char *const kPedidoCompleto = R"(
insert into gt (gtcod, gtdes, gtcst, gtcstncontricms, gtcfopcod, gtcfopncontricms, gtaliqicms, gtaliqicmsncontricms,
                gtpercrbcicms, gtpercipi, gtipi_cst, gtaliqicmsret, gtaliqiva, gt_formula_st, gtmens, gtpcredsn,
                gtpauta, gtmodbcicmsret, gtcsosncod) values
  (5, 'REDUZIDA ST', '070', '070', 5405, 5405, 18, 18, 61.11, 10, '50', 18, 40.5, '1', 'M5', 1.25, null, 4, 900),
  (6, 'PAUTA', '000', '000', 5102, 5108, 12, 12, null, null, null, null, null, null, 'M6', 2.79, 3.3333, null, null),
  (7, 'ISENTO COND', '040', '040', 5102, 5108, 0, 0, null, null, null, null, null, null, 'M7', null, null, null, null);
update gt set gtisento = 'S', gtisentoncontricms = 'S', gt_perc_desconto_isencao = 7.5 where gtcod = 7;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id,
                  opnfcpr, opnfcfop, opnfgt) values
  (240, 'VENDA POR PRODUTO', 'S', 'VE', 'NF', 'GC', 'A', 1, 7, 'S', 'N', 'N');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 240, 41);
update est set estgtcode = case estprocod when 1 then 5 when 2 then 6 else 7 end where estempparcod = 10;
insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade) values
  (1, 'L1', 3, 10, 10, '2030-01-01'), (3, 'L2', 3, 10, 100, '2031-01-01');
update cli set clidespbol = 2.5, cliodesp = 1.1 where cliparcod = 50;
)";

// Every column of a row as "name=value", numbers without their trailing
// zeros, leaving out the columns given.
const char *const kLinha = R"(create function tst_linha(r jsonb, fora text[]) returns text language sql as $$
  select string_agg(key || '=' || case jsonb_typeof(value) when 'number' then trim_scale(value::text::numeric)::text
                                   else value::text end, ' ' order by key)
    from jsonb_each(r) where not key = any(fora)
$$)";

// What the invoicing wrote, every column but the keys, numbers and times:
// the invoices, their items and batches, the receivable and instalments (by
// their days after the issue), the history and the stock.
const char *const kEscrito = R"(
select (select string_agg(tst_linha(to_jsonb(nf), array['nfcod', 'nfnum', 'nfdemi', 'nfdtemi', 'nfdsai', 'nfdtsai',
                                                        'nfhsai', 'nfhrsai', 'nfdlan', 'nfhlan', 'nfcadhorario']),
                          E'\n' order by nfnum) from nf)
       || E'\n' || (select string_agg(tst_linha(to_jsonb(nfi), array['nfinfcod', 'nfinfnum']), E'\n'
                                      order by nfipprocod) from nfi)
       || E'\n' || (select string_agg(tst_linha(to_jsonb(nfilote), array['nfilotenfcod', 'nfiltnfnum',
                                                                         'nfilotenfnum']), E'\n'
                                      order by nfiltprocod, nfiltid) from nfilote)
       || E'\n' || (select string_agg(tst_linha(to_jsonb(cpr), array['cprcod', 'cprdocnum', 'cpr_notafiscal',
                                                                     'cprdemi', 'cprdlan', 'cprnfcod']), E'\n')
                      from cpr)
       || E'\n' || (select string_agg(tst_linha(to_jsonb(cprpg) || jsonb_build_object('dias', cprpgdvenc - cprdemi),
                                                array['cprpgcprcod', 'cprpgdvenc', 'cprpgdvenco', 'cprpg_d_lanc',
                                                      'cprpg_d_competencia']), E'\n' order by cprpgcod)
                      from cprpg join cpr on cprcod = cprpgcprcod)
       || E'\n' || (select string_agg(nfsnfsta || ' ' || nfsparcod, ',') from nfs)
       || E'\n' || (select string_agg(pvspvsta || ':' || pvsobs, ',') from pvs)
       || E'\n' || (select string_agg(estprocod || ':' || trim_scale(estqtde) || '/' || trim_scale(estqtdecont) || '/'
                                      || trim_scale(estqtdediverg) || '/' || trim_scale(estqtderes), ' '
                                      order by estprocod) from est where estempparcod = 10)
       || E'\n' || (select string_agg(ltid || ':' || trim_scale(ltestoque), ' ' order by ltid) from lote)
)";

struct FaturamentoServidor : ::testing::Test, kv::test::BancoFaturamento {
    // The server's answer for the order, as "code number series message".
    QString realiza(const kv::test::TestDatabase &banco, int pedido) const
    {
        return banco.scalar(QStringLiteral("select frfnfcod || ' ' || frfnfnum || ' ' || frfnfserie || ' ' || frfmens "
                                           "from f_realizar_faturamento(101, 10, %1, 0, localtimestamp, "
                                           "localtimestamp, 0, 0, 0)")
                                .arg(pedido));
    }
    static void pedidoCompleto(const kv::test::TestDatabase &banco, int codigo)
    {
        kv::test::Pedido(banco, codigo, 50, 240, "FN", 2, 2);
        kv::test::Item(banco, codigo, 1, 101, "3", "33.3333");
        kv::test::Item(banco, codigo, 2, 201, "7", "12.3457");
        kv::test::Item(banco, codigo, 3, 301, "2", "9.99");
        banco.exec(QStringLiteral("update pv set pvfrete = 10, pv_seguro = 3.33, pvobs = 'ENTREGAR CEDO', "
                                  "pvsit = 'APROVADO', pvbloq = 'N' where pvcod = %1")
                       .arg(codigo));
    }
    // The orders' rows as the validation reads them, one text per refusal.
    QString recusas(int pedido) const
    {
        return valor(QStringLiteral("select coalesce(string_agg(m, ' | '), '') from f_validar_faturamento(10, %1) m")
                         .arg(pedido));
    }
};

TEST_F(FaturamentoServidor, AnOrderGivesTheSameInvoiceOnTheServerAsInTheProgramsRun)
{
    tdb.exec(QString::fromLatin1(kPedidoCompleto));
    tdb.exec(QString::fromLatin1(kLinha));
    pedidoCompleto(tdb, 700);
    ASSERT_TRUE(fatura("pvcod in (700)"));
    const QString doPrograma = valor(QString::fromLatin1(kEscrito));

    kv::test::TestDatabase servidor;
    servidor.exec(QString::fromLatin1(kv::test::kMundoFaturamento));
    servidor.exec(QString::fromLatin1(kPedidoCompleto));
    servidor.exec(QString::fromLatin1(kLinha));
    pedidoCompleto(servidor, 700);
    ASSERT_EQ(realiza(servidor, 700).section(' ', 1), "101 1 Pedido 700 faturado.");
    const QString doServidor = servidor.scalar(QString::fromLatin1(kEscrito));

    // Line by line, so that a difference names its table and columns.
    const QStringList a = doPrograma.split('\n'), b = doServidor.split('\n');
    ASSERT_EQ(a.size(), b.size()) << doPrograma.toStdString() << "\n----\n" << doServidor.toStdString();
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_EQ(b[i], a[i]);
    // The values the comparison stands on, by hand: the ST of ARROZ over
    // 99.9999 with 9.99 of IPI (10 %), its base reduced to 61.11 %, and the
    // exempt SAL's discount of 7.5 % of 19.98 raising its total.
    EXPECT_EQ(servidor.scalar("select trim_scale(nfivt) || ' ' || trim_scale(nfivbcicms) || ' ' || trim_scale(nfivipi) "
                              "|| ' ' || trim_scale(nfivbcicmsret) || ' ' || trim_scale(nfivret) from nfi where "
                              "nfipprocod = 1"),
              "100 61.11 10 154.55 16.82");
    EXPECT_EQ(servidor.scalar("select trim_scale(nfivt) || ' ' || trim_scale(nfivdesc) || ' ' || trim_scale(nfivisento) "
                              "from nfi where nfipprocod = 3"),
              "21.48 1.5 21.48");
    EXPECT_EQ(servidor.scalar("select string_agg(nfiltid || ':' || trim_scale(nfiltqtde), ' ' order by nfiltid) from "
                              "nfilote"),
              "1:10 3:2");
}

TEST_F(FaturamentoServidor, TheOrderAndItsInvoiceSpreadOneFreightAlikeLineByLine)
{
    // Freight over the lines' totals, which the invoice takes as its items'
    // values: shares cut to cents, the cents left to the largest fractions.
    const struct {
        const char *frete;
        const char *valores[3];
        const char *fretes;
    } casos[] = {
        {"10", {"10", "10", "10"}, "3.34 3.33 3.33"},
        {"0.05", {"1", "1", "2"}, "0.01 0.01 0.03"},
        {"7.77", {"3.33", "10", "0.01"}, "1.94 5.82 0.01"},
    };
    int pedido = 720;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.frete);
        ++pedido;
        kv::test::Pedido(tdb, pedido, 50, 211, "FN", 1, 1);
        const int embalagens[] = {101, 201, 301};
        for (int i = 0; i < 3; ++i)
            kv::test::Item(tdb, pedido, i + 1, embalagens[i], "1", c.valores[i]);
        tdb.exec(QStringLiteral("update pvi set pviseq = pviprocod, pvivltotal = pviqtde * pvivv where pvipvcod = %1;"
                                "update pv set pvfrete = %2, pvvlfrete = %2, pvsit = 'APROVADO', pvbloq = 'N' where "
                                "pvcod = %1;"
                                "select f_ratear_frete_pedido(%1)")
                     .arg(pedido)
                     .arg(QString::fromLatin1(c.frete)));
        ASSERT_EQ(realiza(tdb, pedido).section(' ', 3), QStringLiteral("Pedido %1 faturado.").arg(pedido));
        const QString doPedido = valor(QStringLiteral("select string_agg(pvivlfrete::text, ' ' order by pviprocod) "
                                                      "from pvi where pvipvcod = %1")
                                           .arg(pedido));
        const QString daNota = valor(QStringLiteral("select string_agg(nfi_frete::text, ' ' order by nfipprocod) from "
                                                    "nfi where nfippcod = %1")
                                         .arg(pedido));
        EXPECT_EQ(doPedido, QString::fromLatin1(c.fretes));
        EXPECT_EQ(daNota, doPedido);
    }
}

TEST_F(FaturamentoServidor, EveryReasonThatRefusesAnOrderIsOneRow)
{
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, "
             "opnfcpr, opnfgt) values (250, 'SEM NUMERACAO', 'S', 'VE', 'NF', 'GC', 'A', 1, 'N', 'N');"
             "update est set estgtcode = 0 where estprocod = 2");
    const struct {
        const char *caso;
        int operacao;
        const char *status, *ajuste, *esperado;
    } casos[] = {
        {"accepted", 211, "FN", "", ""},
        {"in separation", 211, "MP", "", ""},
        {"pending and blocked", 211, "AP", "pvbloq = 'S'",
         "Pedido 700 na situação AP: só se faturam pedidos aprovados (AA), em separação (MP) ou finalizados (FN). | "
         "Pedido 700 bloqueado."},
        {"not approved", 211, "AA", "pvsit = 'DIGITANDO'", "Pedido 700 não está aprovado."},
        {"nothing served", 211, "AA", "pvvtatecar = 0", "Pedido 700 sem itens atendidos."},
        {"no numbering, an item without a tax group", 250, "AA", "",
         "Pedido 700: a operação 250 não tem numeração de notas fiscais na empresa 10. | Pedido 700: o produto 2 não "
         "tem grupo de tributação."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from pvi; delete from pv");
        kv::test::Pedido(tdb, 700, 50, c.operacao, c.status);
        kv::test::Item(tdb, 700, 1, 101, "1", "60");
        kv::test::Item(tdb, 700, 2, 201, "1", "25");
        tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N'");
        if (*c.ajuste)
            tdb.exec(QStringLiteral("update pv set %1").arg(QLatin1String(c.ajuste)));
        EXPECT_EQ(recusas(700), QString::fromUtf8(c.esperado));
    }
    EXPECT_EQ(recusas(799), "Pedido 799 não encontrado na empresa 10.");
}

// Whether an operation numbers its invoices in the company is one answer,
// whoever asks: the program before a save, the server's numbering (a number
// or none) and the invoicing's refusal. A link to a layout that has no
// sequence in the company numbers nothing, as no link does.
TEST_F(FaturamentoServidor, WhetherAnOperationNumbersIsOneAnswerForTheProgramTheNumberingAndTheInvoicing)
{
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, "
             "opnfcpr, opnfgt) values (250, 'SEM SEQUENCIA', 'S', 'VE', 'NF', 'GC', 'A', 1, 'N', 'N'), "
             "(251, 'SEM LAYOUT', 'S', 'VE', 'NF', 'GC', 'A', 1, 'N', 'N');"
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 250, 43)");
    const struct {
        const char *caso;
        int operacao;
        bool numera;
    } casos[] = {{"a layout without a sequence in the company", 250, false},
                 {"no layout", 251, false},
                 {"a layout with its sequence", 211, true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString semNumeracao = QStringLiteral("Pedido 700: a operação %1 não tem numeração de notas fiscais na "
                                                    "empresa 10.")
                                         .arg(c.operacao);
        tdb.exec("delete from pvi; delete from pv");
        kv::test::Pedido(tdb, 700, 50, c.operacao, "AA");
        kv::test::Item(tdb, 700, 1, 101, "1", "60");
        tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N'");
        EXPECT_EQ(kv::TemNumeracaoNotaFiscal(10, c.operacao), c.numera);
        EXPECT_EQ(recusas(700).contains(semNumeracao), !c.numera) << recusas(700).toStdString();
        const QString realizado = realiza(tdb, 700);
        EXPECT_EQ(realizado.endsWith(semNumeracao), !c.numera) << realizado.toStdString();
        EXPECT_EQ(realizado.endsWith(QStringLiteral("faturado.")), c.numera) << realizado.toStdString();
        EXPECT_EQ(valor(QStringLiteral("select empresa || ' ' || layout from f_seqnf(10, %1)").arg(c.operacao)),
                  c.numera ? "10 41" : "0 0");
    }
}

TEST_F(FaturamentoServidor, AnOrderNoLongerOpenOrACouponItemWithoutItsGroupIsRefusedAndNothingWritten)
{
    kv::test::Pedido(tdb, 700, 50, 211, "FT");
    kv::test::Item(tdb, 700, 1, 101, "1", "60");
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, "
             "opnfcpr, opnfgt) values (260, 'CUPOM', 'S', 'VE', 'CF', 'GC', 'A', 1, 'N', 'N');"
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 260, 41)");
    kv::test::Pedido(tdb, 701, 50, 260);
    kv::test::Item(tdb, 701, 3, 301, "1", "5");
    const QString antes = escrito();
    EXPECT_EQ(realiza(tdb, 700), "0 0  Pedido 700 na situação FT não pode ser faturado.");
    EXPECT_EQ(realiza(tdb, 701), "0 0  É necessário configurar um grupo de tributação ECF para o produto: 3");
    EXPECT_EQ(escrito(), antes);
}

TEST_F(FaturamentoServidor, TheLoadingIsInvoicedWithItsLastOrderAndTheNfeRecordWrittenForAnNfe)
{
    tdb.exec("update conf set conf_tipo_frete_padrao = 1, conf_usa_nfe = 'S' where confempparcod = 10;"
             "insert into car (carcod, carempparcod, carsta, carparcod) values (5, 10, 'MT', 88);"
             "insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi) values (10, 5, 'MT', '2024-05-01')");
    for (const int p : {700, 701}) {
        kv::test::Pedido(tdb, p, 50, p == 700 ? 211 : 212, "MP");
        kv::test::Item(tdb, p, 1, 101, "1", "60");
    }
    tdb.exec("update pv set pvcarcod = 5");
    tdb.exec("select f_realizar_faturamento(101, 10, 700, 0, localtimestamp, localtimestamp, 0, 0, 77)");
    EXPECT_EQ(valor("select carsta || ' ' || (select count(*) from cars) from car"), "MT 1");
    tdb.exec("select f_realizar_faturamento(101, 10, 701, 0, localtimestamp, localtimestamp, 0, 0, 77)");
    EXPECT_EQ(valor("select carsta || ' ' || cartf || ' ' || carmotparcod || ' ' || carparcod from car"), "FT F 77 88");
    EXPECT_EQ(valor("select string_agg(carscarsta || ':' || coalesce(carsobs, '') || ':' || (carsdhf is null), ',' "
                    "order by carsdhi) from cars"),
              "MT::false,FT:Carregamento Faturado.:true");
    EXPECT_EQ(valor("select string_agg(nfpvcarcod || ' ' || nftf, ',') from nf"), "5 F,5 F");
    // The transmitter's record of the fiscal invoice only (212 is managerial).
    EXPECT_EQ(valor("select string_agg(nfenfnum || '/' || nfenfserie || ' ' || nfenfparcod, ',') from nfe"), "101/1 50");
}

TEST_F(FaturamentoServidor, AnInvoicedLoadingIsInvoicedInItsRowAsInItsHistoryWhateverTheDefaultFreight)
{
    const struct {
        const char *frete;  // the company's default freight type
        const char *carga;  // status, freight type and driver of the loading
    } casos[] = {{"0", "FT C 0"}, {"1", "FT F 0"}, {"2", "FT T 0"}, {"null", "FT T 0"}};
    int carregamento = 5;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.frete);
        const int pedido = 695 + carregamento;
        tdb.exec(QStringLiteral("update conf set conf_tipo_frete_padrao = %1 where confempparcod = 10;"
                                "insert into car (carcod, carempparcod, carsta, cartf) values (%2, 10, 'MT', 'T')")
                     .arg(QLatin1String(c.frete))
                     .arg(carregamento));
        kv::test::Pedido(tdb, pedido, 50, 211, "MP");
        kv::test::Item(tdb, pedido, 1, 101, "1", "60");
        tdb.exec(QStringLiteral("update pv set pvcarcod = %1 where pvcod = %2").arg(carregamento).arg(pedido));
        EXPECT_EQ(realiza(tdb, pedido).section(' ', 3), QStringLiteral("Pedido %1 faturado.").arg(pedido));
        EXPECT_EQ(valor(QStringLiteral("select carsta || ' ' || cartf || ' ' || carmotparcod || ' ' || (select "
                                       "string_agg(carscarsta || ':' || carsobs, ',') from cars where carscarcod = "
                                       "carcod) from car where carcod = %1")
                            .arg(carregamento)),
                  QLatin1String(c.carga) + QStringLiteral(" FT:Carregamento Faturado."));
        ++carregamento;
    }
}

TEST_F(FaturamentoServidor, AnIndexOrderDocumentsItsInvoicedOrderWithoutTakingGoodsOrMoneyAgain)
{
    // The order with an index under an operation with a receivable, served
    // from a batch.
    tdb.exec("insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade) values "
             "(1, 'L1', 1, 10, 100, '2030-01-01')");
    kv::test::Pedido(tdb, 700, 50, 212, "MP");
    kv::test::Item(tdb, 700, 1, 101, "2", "60");
    tdb.exec("update pv set pvindice = 3, pvcarcod = 5, pvsit = 'APROVADO', pvbloq = 'N'");
    // Goods, batches, movements and money, as one text.
    const QString escrito = QStringLiteral(
        "select (select trim_scale(estqtde) || '/' || trim_scale(estqtdecont) || '/' || trim_scale(estqtderes) || '/' "
        "|| trim_scale(estqtdediverg) from est where estempparcod = 10 and estprocod = 1) || ' lote ' || (select "
        "trim_scale(ltestoque) from lote where ltid = 1) || ' mv ' || (select count(*) from estmv) || ' cpr ' || "
        "(select count(*) from cpr) || '/' || (select coalesce(trim_scale(sum(cprpgv)), 0) from cprpg)");

    // Before its order's invoice there is no sale to document.
    EXPECT_EQ(valor("select f_gerar_pedido_indice(700)"), "0");
    EXPECT_EQ(realiza(tdb, 700).section(' ', 3), "Pedido 700 faturado.");
    const QString daVenda = valor(escrito);
    EXPECT_EQ(daVenda.section(QLatin1Char(' '), 5), "cpr 1/120");

    const int indice = valor("select f_gerar_pedido_indice(700)").toInt();
    EXPECT_GE(indice, 100000000);
    EXPECT_EQ(valor(QStringLiteral("select pvempparcod || ' ' || pvsta || ' ' || pvsit || ' ' || pvbloq || ' ' || "
                                   "trim_scale(pvindice) || ' ' || pvrefpvcod || ' ' || pvindicepvcod || ' ' || "
                                   "pvcarcod || ' ' || pvacompanhamento || ' ' || trim_scale(pvvtatecar) || ' ' || "
                                   "(select count(*) from pvi where pvipvcod = pvcod) from pv where pvcod = %1")
                        .arg(indice)),
              "10 AA APROVADO N 0 700 700 5 N 120 1");
    // Asked again before it is invoiced, the same one.
    EXPECT_EQ(valor("select f_gerar_pedido_indice(700)").toInt(), indice);
    EXPECT_EQ(recusas(indice), "");
    EXPECT_EQ(realiza(tdb, indice).section(' ', 3), QStringLiteral("Pedido %1 faturado.").arg(indice));
    // Its invoice is written, and the stock, the batch and the receivable
    // are the sale's alone.
    const QString nota = valor(QStringLiteral("select f_nf_viva_pedido(10, %1)").arg(indice));
    EXPECT_NE(nota, "");
    EXPECT_NE(nota, valor("select f_nf_viva_pedido(10, 700)"));
    EXPECT_EQ(valor(escrito), daVenda);
    // Cancelled, it gives back nothing it did not take.
    tdb.exec(QStringLiteral("select f_cancelar_nf(%1, 101)").arg(nota));
    EXPECT_EQ(valor(escrito), daVenda);

    // What gives no index order: an order without an index, an index order
    // itself, a code in two companies.
    kv::test::Pedido(tdb, 702, 50, 212, "MP");
    kv::test::Item(tdb, 702, 1, 101, "1", "60");
    tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = 702");
    EXPECT_EQ(realiza(tdb, 702).section(' ', 3), "Pedido 702 faturado.");
    kv::test::Pedido(tdb, 701, 50, 212, "MP", 2, 1, 11);
    kv::test::Pedido(tdb, 701, 50, 212, "MP", 2, 1, 10);
    for (const int pedido : {702, indice, 701}) {
        SCOPED_TRACE(pedido);
        EXPECT_EQ(valor(QStringLiteral("select f_gerar_pedido_indice(%1)").arg(pedido)), "0");
    }
}

TEST_F(FaturamentoServidor, AnOrderOfMoreLinesThanAnInvoiceHoldsGivesTwoInvoices)
{
    tdb.exec("insert into pro (procod, prodes) select g, 'P' || g from generate_series(1000, 1990) g;"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) select 10000 + g, g, 'P', 'UN', "
             "'UN', 1 from generate_series(1000, 1990) g;"
             "insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, estqtdediverg) select 10, g, "
             "10, 10, 0, 0 from generate_series(1000, 1990) g; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    kv::test::Pedido(tdb, 700, 50, 211);
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviuveun, pviuvemult, pviqtde, "
             "pviqtdeate, pviqtdeatecar, pvivv, pvivvate) select 10, 700, g, 10000 + g, 'UN', 1, 1, 1, 1, 2, 2 from "
             "generate_series(1000, 1990) g;"
             "update pv set pvvtate = 1982, pvvtatecar = 1982, pvobs = 'OBS', pvfrete = 5 where pvcod = 700");
    EXPECT_EQ(realiza(tdb, 700).section(' ', 1), "101 1 Pedido 700 faturado em 2 notas fiscais.");
    EXPECT_EQ(valor("select string_agg(nfnum || ':' || (select count(*) from nfi where nfinfcod = nfcod) || ' ' || "
                    "trim_scale(nfvp) || ' ' || trim_scale(nfvf) || ' ' || coalesce(nfobs, '-'), ' | ' order by nfnum) "
                    "from nf"),
              "101:990 1980 5 M1\r\n\r\nOBS | 102:1 2 0 M1\r\n");
    EXPECT_EQ(valor("select count(*) || ' ' || string_agg(pvspvsta, ',') from pvs"), "1 FT");
    EXPECT_EQ(linhas("cpr"), 2);
}

TEST_F(FaturamentoServidor, TwoConnectionsInvoicingOneOrderAtOnceLeaveOneInvoice)
{
    kv::test::Pedido(tdb, 700, 50, 211);
    kv::test::Item(tdb, 700, 1, 101, "2", "60");
    const char *const realiza = "select frfnfcod || ' ' || frfmens from f_realizar_faturamento(101, 10, 700, 0, "
                                "localtimestamp, localtimestamp, 0, 0, 0)";
    kv::test::ConexaoPropria primeira(tdb.conninfo());
    primeira.executa("begin");
    EXPECT_EQ(primeira.executa(realiza), "1 Pedido 700 faturado.");
    std::string segunda;
    std::thread outra([&] {
        kv::test::ConexaoPropria c(tdb.conninfo());
        c.executa("begin");
        segunda = c.executa(realiza);
        c.executa("commit");
    });
    kv::test::waitForLockWaiter(tdb);
    primeira.executa("commit");
    outra.join();
    // The second waited for the order and then found it invoiced.
    EXPECT_EQ(segunda, "0 Pedido 700 na situação FT não pode ser faturado.");
    EXPECT_EQ(linhas("nf"), 1);
    EXPECT_EQ(valor("select trim_scale(estqtde) from est where estprocod = 1 and estempparcod = 10"), "1176");
    EXPECT_EQ(linhas("cpr"), 1);
}

// The invoicing of one order as the invoicing screens run it on this
// workstation: its rows locked, the server's invoicing and the recount of
// the order's reservations, in one transaction.
QString faturaNestaEstacao(int pedido)
{
    static const int dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        kv::TravaPedidosFaturamento(10, {pedido});
        kv::DadosFaturamento dados;
        dados.saida = DataHoraServidor();
        const QString log = kv::FaturaPedidoServidor(pedido, 10, dados);
        TControleTransacao::ConfirmarTransacao(&dono);
        return log;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

const char *const kReservas = "select string_agg(estprocod || ':' || trim_scale(estqtderes), ' ' order by estprocod) "
                              "from est where estempparcod = 10";

TEST_F(FaturamentoServidor, AnInvoicingNeitherWaitsForTheCompanysRecountNorForAReaderOfTheNumbering)
{
    // ARROZ reserved by order 700, FEIJAO by 701; SAL's figure is wrong on
    // purpose (nothing holds it).
    kv::test::Pedido(tdb, 700, 50, 211);
    kv::test::Item(tdb, 700, 1, 101, "2", "60");
    kv::test::Pedido(tdb, 701, 51, 211);
    kv::test::Item(tdb, 701, 2, 201, "3", "12");
    tdb.exec("select f_tratar_reserva(10); select teste_estoque(estempparcod, estprocod, 'estqtderes', 99) from est where estprocod = 3");
    ASSERT_EQ(valor(kReservas), "1:24 2:30 3:99");
    // Another workstation is half-way through a recount of the company's
    // reservations, and has read the invoice numbering, as an invoicing's
    // checks do, in a transaction it has not ended.
    kv::test::ConexaoPropria outra(tdb.conninfo());
    outra.executa("begin");
    outra.executa("select f_trava_estoque_empresa(10)");
    outra.executa("select count(*) from el");
    // Waiting for it would end at the lock time-out instead of going on.
    db.Execute(QStringLiteral("set lock_timeout = '5s'"));
    EXPECT_EQ(faturaNestaEstacao(700), "Nota Fiscal: 101 - Pedido 700 faturado.");
    outra.executa("commit");
    // ARROZ's reservation went with its order; FEIJAO's stays, and SAL's
    // is no business of this order's invoicing.
    EXPECT_EQ(valor(kReservas), "1:0 2:30 3:99");
}

TEST_F(FaturamentoServidor, AnInvoicingMeetingASaveOfItsProductWaitsAndLeavesTheReservationsAsTheirRecount)
{
    kv::test::Pedido(tdb, 700, 50, 211);
    kv::test::Item(tdb, 700, 1, 101, "2", "60");
    kv::test::Pedido(tdb, 701, 51, 211, "AP");
    kv::test::Item(tdb, 701, 1, 101, "3", "60");
    tdb.exec("select f_tratar_reserva(10)");
    ASSERT_EQ(valor(kReservas), "1:24 2:0 3:0");
    // Another workstation saves order 701 of ARROZ approved: it holds
    // ARROZ's stock row and has recounted its reservation, not committed.
    kv::test::ConexaoPropria outra(tdb.conninfo());
    outra.executa("begin");
    outra.executa("select f_trava_estoque_produtos(10, '{1}')");
    outra.executa(KV_CARGA_STATUS "update pv set pvsta = 'FN' where pvcod = 701");
    outra.executa("select f_tratar_reserva(10, '{1}')");
    std::thread confirma([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.executa("commit");
    });
    const QString log = faturaNestaEstacao(700);
    confirma.join();
    EXPECT_EQ(log, "Nota Fiscal: 101 - Pedido 700 faturado.");
    // The invoicing waited for ARROZ's row and then counted the other's
    // order: 3 boxes of 12 stay reserved, every figure its recount.
    EXPECT_EQ(valor(kReservas), "1:36 2:0 3:0");
    EXPECT_EQ(valor("select count(*) from est e where estempparcod = 10 and coalesce(estqtderes, 0) <> coalesce((select "
                    "sum(qtde) from f_reserva_linhas(10) l where l.procod = e.estprocod), 0)"),
              "0");
    EXPECT_EQ(valor("select trim_scale(estqtde) from est where estprocod = 1 and estempparcod = 10"), "1176");
}

TEST_F(FaturamentoServidor, AnOrderAClerkOpensWhileTheInvoicingWaitsIsRefusedNamingHimAndNothingIsWritten)
{
    tdb.exec("insert into par (parcod, pardes, parfan, parmuncod, parsit) values (102, 'BETO BALCAO', 'BETO', 1, 'A');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 102)");
    kv::test::Pedido(tdb, 700, 50, 211);
    kv::test::Item(tdb, 700, 1, 101, "2", "60");
    tdb.exec("select f_tratar_reserva(10)");
    const QString antes = escrito();
    // The clerk opens the order on another workstation, not committed yet:
    // the invoicing waits for its row and then finds it held.
    kv::test::ConexaoPropria outra(tdb.conninfo());
    outra.executa("begin");
    outra.executa("update pv set pvusuparcodalterando = 102 where pvcod = 700");
    std::thread confirma([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.executa("commit");
    });
    QString recusa;
    try {
        faturaNestaEstacao(700);
    } catch (const Exception &e) {
        recusa = e.message();
    }
    confirma.join();
    EXPECT_EQ(recusa, "Erro no Faturamento do Pedido: 700 - Pedido 700: este pedido não pode ser faturado pois já está "
                      "sendo alterado pelo usuário :BETO BALCAO!");
    EXPECT_EQ(escrito(), antes);
    EXPECT_FALSE(db.InTransaction());
    // A hold left by a session that is gone keeps nobody out.
    tdb.exec("delete from usuonline where usuonlineusuparcod = 102");
    EXPECT_EQ(faturaNestaEstacao(700), "Nota Fiscal: 101 - Pedido 700 faturado.");
}

// A refusal inside the server's functions is a failed write and says which:
// the invoicing and the index order, each with the engine's message.
TEST_F(FaturamentoServidor, AWriteRefusedInsideTheServersFunctionsIsNamedAsThatWrite)
{
    kv::test::Pedido(tdb, 700, 50, 212, "MP");
    kv::test::Item(tdb, 700, 1, 101, "2", "60");
    tdb.exec("update pv set pvindice = 3, pvsit = 'APROVADO', pvbloq = 'N'");
    // Its invoice, which an index order documents.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfpvcod) values "
             "(900, 10, 50, 900, '1', 'FT', 700)");
    kv::test::Pedido(tdb, 701, 50, 211);
    kv::test::Item(tdb, 701, 1, 101, "2", "60");
    tdb.exec(R"(create function tst_recusa() returns trigger language plpgsql as $$
                begin raise exception 'gravacao recusada'; end $$;
                create trigger tst_recusa_nf before insert on nf for each row execute function tst_recusa();
                create trigger tst_recusa_pv before insert on pv for each row execute function tst_recusa();)");
    const auto falha = [](const std::function<void()> &acao) {
        try {
            acao();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    const struct {
        const char *nome;
        std::function<void()> acao;
        const char *escrita;
    } casos[] = {
        {"invoicing", [] { faturaNestaEstacao(701); }, "Erro ao gravar o faturamento do pedido"},
        {"index order", [] { kv::PedidoIndice(700); }, "Erro ao gravar o índice do pedido"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString mensagem = falha(c.acao);
        EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8(c.escrita))) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QLatin1String("gravacao recusada"))) << mensagem.toStdString();
    }
    EXPECT_EQ(linhas("nf"), 1);
    EXPECT_EQ(valor("select count(*) from pv"), "2");
}

} // namespace
