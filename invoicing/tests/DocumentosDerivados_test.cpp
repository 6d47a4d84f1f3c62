// Documents made from an invoice against its source as it lives, dies and
// comes back: returns, deliveries and complements of a live, a cancelled
// and a reversed sale, with stock, batches, reservations and credit after
// each step; the batch ledger of a packaging of 6 through invoicing,
// cancellation, reversal and delivery; an order whose invoice lives again
// refused by the server's invoicing; the general cancellation refusing
// entries and customer returns; a total return's cancellation taking back
// exactly its credit; and two workstations: a return saved while its sale is
// cancelled, and a return and a server invoicing of one product.

#include "invoicing/cancellation/EstornoCancelamento.h"
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"
#include "invoicing/cancellation/TValidadorCancelamentoNotaFiscal.h"
#include "invoicing/issue/ComplementoNotaFiscal.h"
#include "invoicing/issue/EntregaVendaFutura.h"
#include "invoicing/records/DocumentoOrigem.h"
#include "invoicing/returns/GravacaoDevolucao.h"

#include "core/GanchosReceber.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using kv::Decimal;

// On top of the invoicing world: the company's regime returning PIS/COFINS
// CST 01 as 49; CFOP 5922 delivered as 5117; the future-delivery sale 260,
// its delivery 265, the customer return 301 and the ICMS complement 601,
// all numbered by layout 41; return reason 1; SAL's batches 31 (expiring
// first) and 32, in the batches and in the company's batch stock.
const char *const kDerivados = R"(
insert into regtrib (regtribcod, regtribdes) values (1, 'NORMAL') on conflict do nothing;
update emp set empregtribcod = 1 where empparcod = 10;
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_cstdevol) values ('01', 1, '49');
insert into cfop (cfopcod, cfopdes, cfop_devolucao) values (5922, 'VENDA FUTURA', 5117);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnfusaentregafutura,
                  opnfcfop, opnf_conta_id, opnf_cc_id, opnftipoemissaonf) values
  (260, 'VENDA FUTURA', 'S', 'VE', 'NF', 'GC', 'A', 'S', 'N', 1, 7, 'P'),
  (265, 'ENTREGA FUTURA', 'S', 'SR', 'NF', 'GC', 'A', 'S', 'N', 1, 7, 'P'),
  (301, 'DEVOLUCAO', 'E', 'DC', 'NF', 'GC', 'A', 'N', 'N', 1, 7, 'P'),
  (401, 'COMPRA', 'E', 'CO', 'NF', 'GC', 'A', 'N', 'N', 1, 7, 'T'),
  (601, 'COMPLEMENTO ICMS', 'S', 'IC', 'NF', 'GC', 'A', 'N', 'N', 1, 7, 'P');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 260, 41), (10, 265, 41), (10, 301, 41),
  (10, 601, 41);
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_trataavaria) values (1, 'AVARIA', 'N');
insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade) values
  (31, 'L31', 3, 10, 12, '2030-01-31'), (32, 'L32', 3, 10, 100, '2031-01-31');
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) values
  (10, 3, 31, 12, 0), (10, 3, 32, 100, 0);
insert into privesp values (101, 'PERMITIR_CANCELAR_NF');
)";

// Sale 900 (number 900, series 1) to MERCADO AZUL on the future-delivery
// operation, as the invoicing run posts it (its stock movements included): 7 boxes of 12 ARROZ for 70.00
// and 4 boxes of 6 SAL for 40.00, other expenses 4.00; SAL's 24 units from
// batches 31 (12) and 32 (12), recorded in units. Its goods are out of
// stock: ARROZ 1116, SAL 576, batches 31 and 32 at 0 and 88.
const char *const kVenda900 = R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfdtemi, nfcadhorario,
                nfvl, nfvlpro, nfvloutrasdesp, nfvlcreddevol) values
  (900, 10, 50, 900, '1', 'FT', 260, 'P', '2024-05-02', '2024-05-02 10:00', 114, 110, 4, 0);
insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie) values (900, 10, 50, 900, '1');
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes,
                 nfiuveun, nfiuvemult, nfipuvemult, nfiqtde, nfivlunit, nfivl, nficfopcod, nficstcod,
                 nficstpiscofinscod) values
  (900, 10, 50, 900, '1', 1, 101, 'CX 12', 'CX', 12, 12, 7, 10, 70, 5922, '000', '01'),
  (900, 10, 50, 900, '1', 3, 301, 'CX 6', 'CX', 6, 6, 4, 10, 40, 5922, '000', '01');
insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod, nfiloteqtde, nfiloteuvedes,
                     nfiloteuveun, nfiloteuvemult, nfilotepuvemult) values
  (900, 3, 301, 31, 12, 'CX 6', 'CX', 1, 1), (900, 3, 301, 32, 12, 'CX 6', 'CX', 1, 1);
insert into estcli (estcliparcod, estcliprocod, estcliuvecod, estcliest) values (50, 3, 301, 4);
insert into estmv (estmvempparcod, estmvprocod, estmvuvecod, estmvuvedes, estmvuveun, estmvuvemult, estmvnatcod,
                   estmvesp, estmvqtde, estmvestqtde, estmvrotina, estmvhistorico, estmvdoccod, estmvparcod,
                   estmvopnfcod, estmvcadhorario) values
  (10, 1, 101, 'CX 12', 'CX', 12, 'S', 'GC', 7, 1116, 'Faturamento', 'Nota Fiscal 900/1', 900, 50, 260,
   '2024-05-02 10:00'),
  (10, 3, 301, 'CX 6', 'CX', 6, 'S', 'GC', 4, 576, 'Faturamento', 'Nota Fiscal 900/1', 900, 50, 260,
   '2024-05-02 10:00');
update est set estqtde = estqtde - 84, estqtdecont = estqtdecont - 84 where estempparcod = 10 and estprocod = 1;
update est set estqtde = estqtde - 24, estqtdecont = estqtdecont - 24 where estempparcod = 10 and estprocod = 3;
update lote set ltestoque = 0 where ltid = 31;
update lote set ltestoque = 88 where ltid = 32;
update estlote set estloteqtde = 0 where estlotelotecod = 31;
update estlote set estloteqtde = 88 where estlotelotecod = 32;
)";

QString falha(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const ::Exception &e) {
        return e.message();
    }
    return QString();
}

struct DocumentosDerivados : ::testing::Test, kv::test::BancoFaturamento {
    DocumentosDerivados() : kv::test::BancoFaturamento(QString::fromUtf8(kDerivados))
    {
        kv::ReativarParcelasHook = [](int, int) {};
    }
    ~DocumentosDerivados() override { kv::ReativarParcelasHook = {}; }

    // Stock of ARROZ and SAL, SAL's reservation, the batches (lote, then
    // the company's batch stock) and the sale's return credit.
    QString figuras() const
    {
        return valor("select (select string_agg(trim_scale(estqtde)::text, '/' order by estprocod) from est where "
                     "estempparcod = 10 and estprocod in (1, 3)) || ' res ' || (select trim_scale(estqtderes) from est "
                     "where estempparcod = 10 and estprocod = 3) || ' | lote ' || (select "
                     "string_agg(trim_scale(ltestoque)::text, '/' order by ltid) from lote) || ' estlote ' || (select "
                     "string_agg(trim_scale(estloteqtde)::text, '/' order by estlotelotecod) from estlote) || ' | "
                     "credit ' || coalesce((select trim_scale(nfvlcreddevol)::text from nf where nfcod = 900), '-')");
    }
    static kv::Devolucao devolucao(const char *arroz, const char *sal = "0")
    {
        kv::Devolucao d;
        d.venda = 900;
        d.operacao = 301;
        d.motivo = 1;
        d.itens = {{1, 101, Decimal::fromString(QString::fromLatin1(arroz)), {}, {}, 0, {}},
                   {3, 301, Decimal::fromString(QString::fromLatin1(sal)), {}, {}, 0, {}}};
        return d;
    }
    // Two boxes of SAL delivered from batch 32 (its row counts units).
    static void entrega()
    {
        kv::EntregaVendaFutura e;
        kv::MontaEntrega(e, 900, false);
        kv::DefineOperacaoEntrega(e, 265);
        kv::DefineQuantidadeItem(e, 1, Decimal(2));
        kv::DefineQuantidadeLote(e, 1, Decimal(12));
        kv::PostaEntrega(e, QStringLiteral("ENTREGA FUTURA"));
        kv::GravaEntrega(e);
    }
    static void complemento()
    {
        kv::Complemento c;
        c.operacao = 601;
        c.parceiro = 50;
        c.base = 900;
        kv::ItemComplemento i;
        i.alterado = true;
        i.colunas = {{QStringLiteral("nfiprocod"), 1}, {QStringLiteral("nfiuvecod"), 101},
                     {QStringLiteral("nfivlicmsst"), QStringLiteral("1.50")}};
        c.itens = {i};
        kv::GravaComplemento(c);
    }
    static void cancela(int nota) { TGerenteCancelamentoNotaFiscal(nota, QStringLiteral("X")).Executar(); }
};

// Each document made from the sale while it lives, after its cancellation
// and after the cancellation's reversal: refused with its message or saved,
// and the figures as computed by hand after every step.
TEST_F(DocumentosDerivados, EachDerivedDocumentFollowsTheStateOfItsSale)
{
    const QString vivo = "1116/576 res 0 | lote 0/88 estlote 0/88 | credit 0";
    const QString cancelado = "1200/600 res 0 | lote 12/100 estlote 12/100 | credit 0";
    const QString morta = "A nota fiscal de origem 900/1 está cancelada.";
    const struct Estado {
        const char *nome;
        std::function<void()> prepara;
        const QString &figuras;
    } estados[] = {
        {"live", [] {}, vivo},
        {"cancelled", [] { cancela(900); }, cancelado},
        {"reversed", [] { cancela(900); kv::EstornaCancelamentoNF(900, QStringLiteral("T")); }, vivo},
    };
    const struct Derivado {
        const char *nome;
        std::function<void()> grava;
        const char *vivoDepois;  // the figures after it is saved on a live sale
    } derivados[] = {
        // One box of ARROZ back (12 units), credit of its 10.00.
        {"return", [] { kv::GravaDevolucao(devolucao("1")); }, "1128/576 res 0 | lote 0/88 estlote 0/88 | credit 10"},
        // Two boxes of SAL out of batch 32: 12 units out of stock and batch.
        {"delivery", [] { entrega(); }, "1116/564 res 0 | lote 0/76 estlote 0/76 | credit 0"},
        {"complement", [] { complemento(); }, "1116/576 res 0 | lote 0/88 estlote 0/88 | credit 0"},
    };
    for (const Estado &estado : estados)
        for (const Derivado &d : derivados) {
            SCOPED_TRACE(std::string(estado.nome) + " / " + d.nome);
            tdb.exec("delete from nfilote where nfilotenfcod <> 900; delete from nfi where nfinfcod <> 900; "
                     "delete from nfe where nfenfcod <> 900; delete from nf where nfcod <> 900; delete from nfilote "
                     "where nfilotenfcod = 900; delete from nfi where nfinfcod = 900; delete from nfe; delete from "
                     "nf; delete from estcli; delete from estmv; delete from estlotemv; delete from nfs");
            // The stock as it was before the sale.
            tdb.exec("select teste_estoque(10, p, c, case p when 1 then 1200 else 600 end) from (values (1), (3)) v(p), "
                     "(values ('estqtde'), ('estqtdecont')) k(c)");
            tdb.exec(kVenda900);
            estado.prepara();
            ASSERT_EQ(figuras(), estado.figuras);
            const QString recusa = falha(d.grava);
            if (&estado.figuras == &cancelado) {
                EXPECT_EQ(recusa, morta);
                EXPECT_EQ(figuras(), cancelado);
                EXPECT_EQ(valor("select count(*) from nf where nfcod <> 900"), "0");
            } else {
                EXPECT_EQ(recusa, "");
                EXPECT_EQ(figuras(), QString::fromUtf8(d.vivoDepois));
            }
        }
}

// A supplier return needs its goods entry live: a deleted (cancelled)
// entry is refused before anything is written.
TEST_F(DocumentosDerivados, AReturnOfADeletedEntryIsRefusedAsTheSaleIs)
{
    tdb.exec(kVenda900);
    cancela(900);
    EXPECT_EQ(falha([] { kv::ExigeOrigemViva(900, kv::DocumentoDerivado::DevolucaoFornecedor); }),
              "A nota fiscal de origem 900/1 está cancelada.");
    EXPECT_EQ(falha([] { kv::ExigeOrigemViva(901, kv::DocumentoDerivado::DevolucaoFornecedor); }),
              "Nota fiscal de entrada não encontrada.");
}

// Order 700 of 3 boxes of 6 SAL (18 units) invoiced by the server, which
// takes 12 units of batch 31 and 6 of 32; cancelled, reversed; then a
// future-delivery sale of 4 boxes delivered whole. The batches and the
// company's batch stock move by the same units at each step.
TEST_F(DocumentosDerivados, BatchesOfAPackagingOfSixFollowEveryPostingAndItsReversal)
{
    kv::test::Pedido(tdb, 700, 50, 211, "FN", 2, 1);
    kv::test::Item(tdb, 700, 3, 301, "3", "5");
    tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = 700");
    const QString lotes = "select (select string_agg(trim_scale(ltestoque)::text, '/' order by ltid) from lote) || ' "
                          "' || (select string_agg(trim_scale(estloteqtde)::text, '/' order by estlotelotecod) from "
                          "estlote) || ' est ' || (select trim_scale(estqtde) || ' res ' || trim_scale(estqtderes) "
                          "from est where estempparcod = 10 and estprocod = 3) || ' pv ' || (select pvsta from pv "
                          "where pvcod = 700)";
    const int nota = valor("select frfnfcod from f_realizar_faturamento(101, 10, 700, 0, localtimestamp, "
                           "localtimestamp, 0, 0, 0)")
                         .toInt();
    ASSERT_GT(nota, 0);
    EXPECT_EQ(valor(QStringLiteral("select string_agg(nfilotelotecod || ':' || trim_scale(nfiloteqtde) || 'x' || "
                                   "trim_scale(nfiloteuvemult), ' ' order by nfilotelotecod) from nfilote where "
                                   "nfilotenfcod = %1")
                        .arg(nota)),
              "31:12x1 32:6x1");
    EXPECT_EQ(valor(lotes), "0/94 0/94 est 582 res 0 pv FT");
    cancela(nota);
    EXPECT_EQ(valor(lotes), "12/100 12/100 est 600 res 0 pv EX");
    kv::EstornaCancelamentoNF(nota, QStringLiteral("T"));
    // The goods leave again, batches included, and the order is invoiced
    // again: it reserves nothing.
    EXPECT_EQ(valor(lotes), "0/94 0/94 est 582 res 0 pv FT");
    cancela(nota);
    EXPECT_EQ(valor(lotes), "12/100 12/100 est 600 res 0 pv EX");

    // The delivery of a sale whose batch rows count units (as the run
    // writes them): 4 boxes are 24 units, 12 from each batch.
    tdb.exec(kVenda900);
    tdb.exec("update lote set ltestoque = 12 where ltid = 31; update lote set ltestoque = 100 where ltid = 32;"
             "update estlote set estloteqtde = 12 where estlotelotecod = 31; update estlote set estloteqtde = 100 "
             "where estlotelotecod = 32; select teste_estoque(estempparcod, estprocod, 'estqtde', 600) from est where estempparcod = 10 and estprocod = 3");
    kv::EntregaVendaFutura e;
    kv::MontaEntrega(e, 900, true);
    kv::DefineOperacaoEntrega(e, 265);
    kv::DefineQuantidadeItem(e, 0, Decimal());
    kv::PostaEntrega(e, QStringLiteral("ENTREGA FUTURA"));
    kv::GravaEntrega(e);
    const int entregaCod = e.cabecalho.value(QStringLiteral("nfcod")).toInt();
    EXPECT_EQ(valor(lotes), "0/88 0/88 est 576 res 0 pv EX");
    cancela(entregaCod);
    EXPECT_EQ(valor(lotes), "12/100 12/100 est 600 res 0 pv EX");
}

// The reversal puts the order back to invoiced; and an order whose invoice
// lives, whatever its status says, is refused by the server's checks and
// by its invoicing.
TEST_F(DocumentosDerivados, AnOrderWhoseInvoiceLivesAgainIsNotInvoicedTwice)
{
    kv::test::Pedido(tdb, 700, 50, 211, "FN", 2, 1);
    kv::test::Item(tdb, 700, 1, 101, "3", "30");
    tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = 700");
    const int nota = valor("select frfnfcod from f_realizar_faturamento(101, 10, 700, 0, localtimestamp, "
                           "localtimestamp, 0, 0, 0)")
                         .toInt();
    cancela(nota);
    kv::EstornaCancelamentoNF(nota, QStringLiteral("T"));
    EXPECT_EQ(valor("select pvsta from pv where pvcod = 700"), "FT");
    // An order left approved by a reversal of the past.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA' where pvcod = 700");
    const QString faturada = QStringLiteral("Pedido 700 já faturado na nota fiscal %1.").arg(nota);
    EXPECT_EQ(valor("select string_agg(m, ' | ') from f_validar_faturamento(10, 700) m"), faturada);
    EXPECT_EQ(valor("select frfnfcod || ' ' || frfmens from f_realizar_faturamento(101, 10, 700, 0, localtimestamp, "
                    "localtimestamp, 0, 0, 0)"),
              "0 " + faturada);
    EXPECT_EQ(valor("select count(*) from nf where nfsta <> 'EX'"), "1");
    EXPECT_EQ(valor("select trim_scale(estqtde) from est where estempparcod = 10 and estprocod = 1"), "1164");
}

// The general cancellation refuses a customer return and an entry, naming
// the screen that undoes each; the server function refuses them too.
TEST_F(DocumentosDerivados, TheGeneralCancellationSendsEntriesAndReturnsToTheirScreens)
{
    tdb.exec(kVenda900);
    const int retorno = kv::GravaDevolucao(devolucao("1")).nfcod;
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao) values "
             "(950, 10, 50, 4321, '1', 'GC', 401, 'T')");
    const struct {
        int nota;
        const char *mensagem;
    } casos[] = {
        {retorno, "Esta nota fiscal é uma devolução de cliente: cancele-a na tela \"Devolução de Cliente\"."},
        {950, "Esta nota fiscal é de entrada: exclua-a na tela \"Entrada de Mercadoria\"."},
    };
    const QString antes = figuras();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nota);
        EXPECT_EQ(falha([&] { TValidadorCancelamentoNotaFiscal(c.nota, 10).ValidarCancelamento(); }),
                  QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(falha([&] { cancela(c.nota); }).contains(QString::fromUtf8(c.mensagem)));
        try {
            tdb.exec(QStringLiteral("select f_cancelar_nf(%1, 101)").arg(c.nota));
            ADD_FAILURE() << "the server cancelled it";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.mensagem))) << e.what();
        }
    }
    EXPECT_EQ(figuras(), antes);
    EXPECT_EQ(valor("select count(*) from nf where nfsta = 'EX'"), "0");
}

// Sale 900 and another sale of the same number in series 2, both posted
// before their movements named them: each cancellation gives back its own
// sale's goods, told apart by the number and series their history names,
// not both sales' by the number they share.
TEST_F(DocumentosDerivados, CancellingAnOlderSaleGivesBackItsOwnSeriesOnly)
{
    tdb.exec(kVenda900);
    tdb.exec(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfdtemi, nfcadhorario,
                nfvl, nfvlpro) values (901, 10, 50, 900, '2', 'FT', 260, 'P', '2024-05-03', '2024-05-03 10:00', 30, 30);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes,
                 nfiuveun, nfiuvemult, nfipuvemult, nfiqtde, nfivlunit, nfivl, nficfopcod, nficstcod,
                 nficstpiscofinscod) values
  (901, 10, 50, 900, '2', 1, 101, 'CX 12', 'CX', 12, 12, 3, 10, 30, 5922, '000', '01');
insert into estmv (estmvempparcod, estmvprocod, estmvuvecod, estmvuvedes, estmvuveun, estmvuvemult, estmvnatcod,
                   estmvesp, estmvqtde, estmvestqtde, estmvrotina, estmvhistorico, estmvdoccod, estmvparcod,
                   estmvopnfcod, estmvcadhorario) values
  (10, 1, 101, 'CX 12', 'CX', 12, 'S', 'GC', 3, 1080, 'Faturamento', 'Nota Fiscal 900/2', 900, 50, 260,
   '2024-05-03 10:00');
update est set estqtde = estqtde - 36, estqtdecont = estqtdecont - 36 where estempparcod = 10 and estprocod = 1;
)");
    ASSERT_EQ(figuras(), "1080/576 res 0 | lote 0/88 estlote 0/88 | credit 0");
    valor("select f_cancelar_nf(901, 101)");
    EXPECT_EQ(figuras(), "1116/576 res 0 | lote 0/88 estlote 0/88 | credit 0");
    valor("select f_cancelar_nf(900, 101)");
    EXPECT_EQ(figuras(), "1200/600 res 0 | lote 12/100 estlote 12/100 | credit 0");
}

// A total return gives the sale's other expenses with its value; its
// cancellation takes back exactly what it gave.
TEST_F(DocumentosDerivados, CancellingATotalReturnTakesBackExactlyItsCredit)
{
    tdb.exec(kVenda900);
    const kv::DevolucaoGravada r = kv::GravaDevolucao(devolucao("7", "4"));
    EXPECT_EQ(figuras(), "1200/600 res 0 | lote 0/88 estlote 0/88 | credit 114");
    kv::CancelaDevolucao(r.nfcod);
    EXPECT_EQ(figuras(), "1116/576 res 0 | lote 0/88 estlote 0/88 | credit 0");
}

// The sale's cancellation holds its row; a return saved meanwhile waits,
// then finds the sale cancelled and writes nothing.
TEST_F(DocumentosDerivados, AReturnSavedWhileItsSaleIsCancelledIsRefused)
{
    tdb.exec(kVenda900);
    TDatabase primeira;
    primeira.SetConnectionString(tdb.conninfo());
    primeira.Open();
    primeira.StartTransaction();
    vuzov = &primeira;
    cancela(900);
    vuzov = &db;
    QString recusa;
    std::thread segunda([&] { recusa = falha([] { kv::GravaDevolucao(devolucao("1")); }); });
    kv::test::waitForLockWaiter(tdb);
    EXPECT_TRUE(kv::test::lockWaiterPresent(tdb));
    primeira.Commit();
    segunda.join();
    EXPECT_EQ(recusa, "A nota fiscal de origem 900/1 está cancelada.");
    EXPECT_EQ(figuras(), "1200/600 res 0 | lote 12/100 estlote 12/100 | credit 0");
    EXPECT_EQ(valor("select count(*) from nf where nfdevolnfcod = 900"), "0");
}

// A server invoicing holds ARROZ's batches and stock row when a return of
// ARROZ starts; the return waits for them before it numbers, so the
// invoicing numbers and finishes, and then the return: no deadlock.
TEST_F(DocumentosDerivados, AReturnAndAServerInvoicingOfOneProductBothFinish)
{
    tdb.exec(kVenda900);
    kv::test::Pedido(tdb, 700, 50, 211, "FN", 2, 1);
    kv::test::Item(tdb, 700, 1, 101, "3", "30");
    tdb.exec("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = 700");
    kv::test::ConexaoPropria faturamento(tdb.conninfo());
    faturamento.executa("begin");
    faturamento.executa("select f_trava_faturamento(10, array[700])");
    QString recusa = QStringLiteral("(not run)");
    std::thread retorno([&] { recusa = falha([] { kv::GravaDevolucao(devolucao("1")); }); });
    kv::test::waitForLockWaiter(tdb);
    std::string mensagem;
    try {
        mensagem = faturamento.executa("select frfmens from f_realizar_faturamento(101, 10, 700, 0, localtimestamp, "
                                       "localtimestamp, 0, 0, 0)");
        faturamento.executa("commit");
    } catch (const std::exception &e) {
        mensagem = e.what();
    }
    retorno.join();
    EXPECT_EQ(mensagem, "Pedido 700 faturado.");
    EXPECT_EQ(recusa, "");
    // 1116 + 12 back - 36 invoiced; invoice 101, return 102.
    EXPECT_EQ(valor("select trim_scale(estqtde) from est where estempparcod = 10 and estprocod = 1"), "1092");
    EXPECT_EQ(valor("select string_agg(nfnum::text, ' ' order by nfnum) from nf where nfcod <> 900"), "101 102");
}

} // namespace
