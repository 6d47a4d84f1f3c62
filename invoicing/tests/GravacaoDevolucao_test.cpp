// Saving a customer's return: values prorated from the sale, the credit on
// the sale, the numbering and key checks, a failure that leaves nothing
// written, two workstations returning the last units of one sale, and a
// return numbered beside an invoicing.

#include "invoicing/returns/GravacaoDevolucao.h"

#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using kv::Decimal;

// Sale 1 (number 77, series 1) to MERCADO AZUL (SP) on operation 211 (GC),
// other expenses 4.00: 10 boxes of ARROZ for 100.00 and 3 bundles of FEIJAO
// for 100.00 with freight 6.00 and discount 2.00. Return operations: 301 of
// own issue (layout 41), 302 issued by the customer, 303 of own issue with
// no layout; reason 1. ARROZ was sold with IPI CST X50 and PIS/COFINS CST
// X01, whose return CSTs are X00 and, under the company's regime 99, X98.
const char *const kVenda = R"(
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnftipoemissaonf) values
  (301, 'DEVOLUCAO', 'E', 'DC', 'NF', 'GC', 'A', 1, 'P'), (302, 'DEVOLUCAO TERCEIROS', 'E', 'DC', 'NF', 'GC', 'A', 1, 'T'),
  (303, 'DEVOLUCAO SEM LAYOUT', 'E', 'DC', 'NF', 'GC', 'A', 1, 'P');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 301, 41);
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_trataavaria) values (1, 'AVARIA NO TRANSPORTE', 'N');
insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta, nfvl, nfvloutrasdesp, nfvlcreddevol)
values (1, 77, '1', 10, 50, 211, 'GC', 208, 4, 0);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfiqtde,
                 nfivlunit, nfivl, nfivlfrete, nfivldesc, nficstcod) values
  (1, 10, 50, 1, 101, 'CX 12', 'CX', 12, 10, 10, 100, 0, 0, '000'),
  (1, 10, 50, 2, 201, 'FD 10', 'FD', 10, 3, 33.3333, 100, 6, 2, null);
select setval('nf_nfcod_seq', 1000);
insert into cst_ipi (cst_ipicod, cst_ipides, cst_ipi_devol) values ('X50', 'SAIDA', 'X00');
insert into regtrib (regtribcod, regtribdes) values (99, 'LUCRO REAL');
update emp set empregtribcod = 99 where empparcod = 10;
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_cstdevol) values ('X01', 99, 'X98'),
  ('X01', 98, 'X97');
update nfi set nficstipicod = 'X50', nficstpiscofinscod = 'X01' where nfinfcod = 1 and nfiprocod = 1;
)";

QString Chave(int numero, int serie);

struct GravacaoDevolucao : ::testing::Test, kv::test::BancoFaturamento {
    GravacaoDevolucao() : kv::test::BancoFaturamento(QString::fromUtf8(kVenda)) {}

    static kv::Devolucao devolucao(const char *arroz, const char *feijao, int operacao = 301)
    {
        kv::Devolucao d;
        d.venda = 1;
        d.operacao = operacao;
        d.motivo = 1;
        d.itens = {{1, 101, Decimal::fromString(QString::fromLatin1(arroz)), {}, {}, 1202, {}},
                   {2, 201, Decimal::fromString(QString::fromLatin1(feijao)), {}, {}, 1202, {}}};
        return d;
    }
    QString credito() const { return valor("select trim_scale(nfvlcreddevol) from nf where nfcod = 1"); }
    QString escritoDevolucao() const
    {
        return valor("select (select count(*) from nf where nfdevolnfcod = 1) || ' nf, ' || (select count(*) from nfi "
                     "where nfinfcod <> 1) || ' nfi, ' || (select count(*) from nfe) || ' nfe, ' || (select count(*) "
                     "from estmv) || ' estmv, est ' || (select string_agg(trim_scale(estqtde)::text, '/' order by "
                     "estprocod) from est where estempparcod = 10) || ', credit ' || (select "
                     "trim_scale(nfvlcreddevol) from nf where nfcod = 1)");
    }
};

TEST_F(GravacaoDevolucao, APartialReturnProratesFromTheSaleAndCreditsOnlyItsValue)
{
    const kv::DevolucaoGravada r = kv::GravaDevolucao(devolucao("3", "1"));
    // Numbered by the operation's layout (sequence 100 of series 1).
    EXPECT_EQ(r.nfnum, 101);
    EXPECT_EQ(r.nfserie, "1");
    EXPECT_EQ(valor(QStringLiteral("select string_agg(concat_ws('|', nfiseq, nfiprocod, trim_scale(nfiqtde), "
                                   "trim_scale(nfivl), trim_scale(nfivlfrete), trim_scale(nfivldesc), nficstcod, "
                                   "trim_scale(nfipqtde), nficstipicod, nficstpiscofinscod), ' ; ' order by nfiseq) from nfi where "
                                   "nfinfcod = %1")
                        .arg(r.nfcod)),
              // The return CSTs of the sale's IPI and PIS/COFINS CSTs (under the company's regime).
              "2|1|3|30|0|0|000|36|X00|X98 ; 3|2|1|33.33|2|0.67|000|10");
    // 30.00 + 33.33 + a third of the freight of 6.00 - a third of the
    // discount of 2.00.
    EXPECT_EQ(r.nfvl, Decimal::fromString(u"64.66"));
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfnum, nfsta, nfdevolnum, nfdevolnfcod, trim_scale(nfvl), "
                                   "trim_scale(nfvlpro), nftipoemissao, nfespecie) from nf where nfcod = %1")
                        .arg(r.nfcod)),
              "101|GC|77|1|64.66|63.33|P|NF");
    EXPECT_EQ(credito(), "64.66");
    // 36 units of ARROZ and 10 of FEIJAO back into stock.
    EXPECT_EQ(escritoDevolucao(), "1 nf, 2 nfi, 1 nfe, 2 estmv, est 1236/1010/600, credit 64.66");

    // The other two bundles of FEIJAO: the rest of the freight and discount,
    // so that the two returns give back the sale's 6.00 and 2.00 once.
    const kv::DevolucaoGravada resto = kv::GravaDevolucao(devolucao("0", "2"));
    EXPECT_EQ(valor(QStringLiteral("select trim_scale(sum(nfivlfrete)) || '|' || trim_scale(sum(nfivldesc)) from nfi "
                                   "where nfinfcod in (%1, %2) and nfiprocod = 2")
                        .arg(r.nfcod)
                        .arg(resto.nfcod)),
              "6|2");
}

TEST_F(GravacaoDevolucao, ATotalReturnAlsoGivesBackTheSalesOtherExpenses)
{
    const kv::DevolucaoGravada r = kv::GravaDevolucao(devolucao("10", "3"));
    EXPECT_EQ(r.nfvl, Decimal::fromString(u"204")); // 100 + 100 + 6 - 2
    EXPECT_EQ(credito(), "208");
    // Nothing is left of the sale.
    EXPECT_THROW(kv::GravaDevolucao(devolucao("1", "0")), ::Exception);
}

TEST_F(GravacaoDevolucao, AFractionalSaleReturnedWholeCountsAsTotal)
{
    tdb.exec("update nfi set nfiqtde = 2.5 where nfinfcod = 1 and nfiprocod = 1");
    kv::GravaDevolucao(devolucao("2.5", "3"));
    EXPECT_EQ(credito(), "208");
}

TEST_F(GravacaoDevolucao, RefusalsWriteNothing)
{
    struct Caso {
        const char *nome;
        kv::Devolucao d;
        const char *mensagem;
    };
    kv::Devolucao semLayout = devolucao("1", "0", 303);
    kv::Devolucao demais = devolucao("11", "0");
    kv::Devolucao nada = devolucao("0", "0");
    kv::Devolucao chaveCurta = devolucao("1", "0", 302);
    chaveCurta.chave = QString(43, QLatin1Char('1'));
    chaveCurta.numero = 5;
    chaveCurta.serie = "1";
    kv::Devolucao semChave = devolucao("1", "0", 302);
    kv::Devolucao propriaComChave = devolucao("1", "0");
    propriaComChave.chave = Chave(4321, 2);
    kv::Devolucao repetida = devolucao("1", "0", 302);
    repetida.chave = Chave(4321, 2);
    repetida.numero = 4321;
    repetida.serie = "2";
    tdb.exec("insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta) values "
             "(5, 4321, '2', 10, 50, 301, 'GC')");
    kv::Devolucao lotes = devolucao("3", "0");
    lotes.itens[0].avaria = Decimal(1);
    lotes.itens[0].lotes = {{5, Decimal(2), Decimal(1)}, {6, Decimal::fromString(u"0.5"), {}}};
    kv::Devolucao lotesAvaria = devolucao("3", "0");
    lotesAvaria.itens[0].avaria = Decimal(1);
    lotesAvaria.itens[0].lotes = {{5, Decimal(3), {}}};
    for (const Caso &c : {Caso{"no layout", semLayout,
                               "Não foi encontrado um layout para esta operação 303 - DEVOLUCAO SEM LAYOUT que esteja "
                               "associado à empresa.\r\nContate o suporte técnico."},
                          Caso{"more than sold", demais,
                               "Não se pode devolver mais do que a quantidade restante a ser devolvida."},
                          Caso{"nothing", nada, "Informe a qtde devolvida do(s) produto(s)."},
                          Caso{"43-digit key", chaveCurta, "Chave da nota fiscal de devolução inválida."},
                          Caso{"customer's issue without a key", semChave,
                               "Operação com emissão de terceiros deve ter uma chave informada."},
                          Caso{"own issue with a key", propriaComChave,
                               "Operação com emissão própria não deve ter uma chave informada."},
                          Caso{"number on record", repetida, "Nota fiscal já cadastrada."},
                          Caso{"batches short of the item", lotes,
                               " A quantitdade devolvida do produto está inferior às somas das quantidades devolvidas "
                               "nos lotes. \r\n Produto : 1\r\n Quantidade devolvida calculada nos lotes  : 2.5\r\n "
                               "Quantidade devolvida no item : 3"},
                          Caso{"damaged batches short of the item", lotesAvaria,
                               " A quantitdade devolvida pendente do produto está inferior às somas das quantidades "
                               "devolvidas pendentes nos lotes. \r\n Produto : 1\r\n Quantidade devolvida pendente "
                               "calculada nos lotes  : 0\r\n Quantidade devolvida pendente no item : 1"}}) {
        SCOPED_TRACE(c.nome);
        try {
            kv::GravaDevolucao(c.d);
            ADD_FAILURE() << "saved";
        } catch (const ::Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_EQ(escritoDevolucao(), "0 nf, 0 nfi, 0 nfe, 0 estmv, est 1200/1000/600, credit 0");
    }
}

// A valid key of number `numero` and series `serie`: the check digit of
// the first 43 digits by modulus 11 with weights 2 to 9 from the right.
QString Chave(int numero, int serie)
{
    QString k = QStringLiteral("35240512345678000199") + QStringLiteral("55") + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
                + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1") + QStringLiteral("12345678");
    int soma = 0, peso = 2;
    for (int i = k.size() - 1; i >= 0; --i) {
        soma += k[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int dv = 11 - soma % 11;
    return k + QString::number(dv >= 10 ? 0 : dv);
}

TEST_F(GravacaoDevolucao, AReturnIssuedByTheCustomerCarriesItsKeyNumberAndSeries)
{
    struct Caso {
        QString chave;
        int numero;
        const char *serie;
        const char *mensagem;
    } casos[] = {
        {Chave(4321, 2), 4321, "2", ""},
        {Chave(4321, 2).left(43), 4321, "2", "Chave da nota fiscal de devolução inválida."},
        {Chave(4321, 2), 4322, "2",
         "Número de Nota na chave diferente do número de nota informado.\r\nNúmero da Nota na chave  :4321\r\nNúmero "
         "da Nota informado :4322"},
        {Chave(4321, 2), 4321, "02",
         "Série da Nota na chave diferente da série informada.\r\nSérie na chave  :2\r\nSérie informada :02"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::RecusaChaveDevolucao(c.chave, c.numero, QString::fromLatin1(c.serie)), QString::fromUtf8(c.mensagem));

    kv::Devolucao d = devolucao("1", "0", 302);
    d.chave = QStringLiteral(" ") + Chave(4321, 2).insert(10, QLatin1Char('.'));
    d.numero = 4321;
    d.serie = "2";
    const kv::DevolucaoGravada r = kv::GravaDevolucao(d);
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfnum, nfserie, nftipoemissao, nfechave) from nf join nfe on "
                                   "nfenfcod = nfcod where nfcod = %1")
                        .arg(r.nfcod)),
              QStringLiteral("4321|2|T|") + Chave(4321, 2));
}

TEST_F(GravacaoDevolucao, AFailingCreditUpdateRollsTheWholeSaveBackAndTheNextSaveSucceeds)
{
    tdb.exec("create function t_falha_credito() returns trigger language plpgsql as $$ begin "
             "if new.nfvlcreddevol is distinct from old.nfvlcreddevol then raise exception 'credito indisponivel'; "
             "end if; return new; end $$; "
             "create trigger t_falha_credito before update on nf for each row execute function t_falha_credito()");
    EXPECT_THROW(kv::GravaDevolucao(devolucao("3", "1")), kv::BaseException);
    EXPECT_EQ(escritoDevolucao(), "0 nf, 0 nfi, 0 nfe, 0 estmv, est 1200/1000/600, credit 0");
    tdb.exec("drop trigger t_falha_credito on nf");
    kv::GravaDevolucao(devolucao("3", "1"));
    EXPECT_EQ(escritoDevolucao(), "1 nf, 2 nfi, 1 nfe, 2 estmv, est 1236/1010/600, credit 64.66");
}

TEST_F(GravacaoDevolucao, TwoWorkstationsReturningTheLastUnitsLeaveOneReturn)
{
    // The second waits for the sale's row, then finds nothing left.
    EXPECT_EQ(duasEstacoes([] { kv::GravaDevolucao(devolucao("10", "3")); }),
              "Não se pode devolver mais do que a quantidade restante a ser devolvida.");
    EXPECT_EQ(escritoDevolucao(), "1 nf, 2 nfi, 1 nfe, 2 estmv, est 1320/1030/600, credit 208");
}

// Two returns the customer issued under one number, of two sales (so no
// common row lock): the second waits on the invoices' natural key, then is
// refused as a number on record and writes nothing.
TEST_F(GravacaoDevolucao, TwoWorkstationsTypingOneCustomerNumberSaveOneReturn)
{
    tdb.exec("insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta, nfvl) values "
             "(2, 78, '1', 10, 50, 211, 'GC', 100);"
             "insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, "
             "nfiuvemult, nfiqtde, nfivlunit, nfivl, nficstcod) values (2, 10, 50, 1, 101, 'CX 12', 'CX', 12, 10, 10, "
             "100, '000')");
    int venda = 0;
    EXPECT_EQ(duasEstacoes([&] {
                  kv::Devolucao d = devolucao("1", "0", 302);
                  d.venda = ++venda;
                  d.chave = Chave(4321, 2);
                  d.numero = 4321;
                  d.serie = "2";
                  kv::GravaDevolucao(d);
              }),
              "Nota fiscal já cadastrada.");
    EXPECT_EQ(valor("select string_agg(nfdevolnfcod::text, ',') from nf where nfnum = 4321"), "1");
    EXPECT_EQ(valor("select count(*) from estmv"), "1");
}

// An invoicing of SAL numbering invoice 101 of series 1, not committed:
// a return of ARROZ numbered in a series of its own (304, layout 42, series
// 2) goes on without waiting for it, while a return numbered in series 1
// waits for it and then takes 102. The numbers run on without a gap and
// nobody waits in a circle.
TEST_F(GravacaoDevolucao, AReturnWaitsForAnInvoicingsNumberingOnlyInItsOwnSeries)
{
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, "
             "opnftipoemissaonf) values (304, 'DEVOLUCAO SERIE 2', 'E', 'DC', 'NF', 'GC', 'A', 1, 'P');"
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 304, 42)");
    kv::test::Pedido(tdb, 700, 51, 211);
    kv::test::Item(tdb, 700, 3, 301, "1", "9");
    kv::test::ConexaoPropria faturamento(tdb.conninfo());
    faturamento.executa("begin");
    EXPECT_EQ(faturamento.executa("select frfnfnum || ' ' || frfmens from f_realizar_faturamento(101, 10, 700, 0, "
                                  "localtimestamp, localtimestamp, 0, 0, 0)"),
              "101 Pedido 700 faturado.");
    // Waiting for the invoicing would end at the lock time-out.
    db.Execute(QStringLiteral("set lock_timeout = '5s'"));
    EXPECT_EQ(kv::GravaDevolucao(devolucao("1", "0", 304)).nfnum, 501);
    db.Execute(QStringLiteral("set lock_timeout = 0"));
    int mesmaSerie = 0;
    std::thread confirma([&] {
        kv::test::waitForLockWaiter(tdb);
        faturamento.executa("commit");
    });
    mesmaSerie = kv::GravaDevolucao(devolucao("1", "0", 301)).nfnum;
    confirma.join();
    EXPECT_EQ(mesmaSerie, 102);
    EXPECT_EQ(valor("select string_agg(nfnum || '/' || trim(nfserie), ' ' order by nfcod) from nf where nfcod > 1"),
              "101/1 501/2 102/1");
}

TEST_F(GravacaoDevolucao, CancellingTakesTheCreditAndTheGoodsBackOnce)
{
    tdb.exec("update nfi set nfivloutrasdesp = 4 where nfinfcod = 1 and nfiprocod = 1");
    const kv::DevolucaoGravada r = kv::GravaDevolucao(devolucao("10", "0"));
    // 100.00 + other expenses 4.00 of the item; partial, so the sale's own stay.
    EXPECT_EQ(credito(), "104");
    tdb.exec("update nf set nfvlcreddevol = 110 where nfcod = 1");
    kv::CancelaDevolucao(r.nfcod);
    // Exactly the 104.00 the save gave leaves the credit (its other
    // expenses are in its value already).
    EXPECT_EQ(credito(), "6");
    EXPECT_EQ(valor(QStringLiteral("select nfsta from nf where nfcod = %1").arg(r.nfcod)), "EX");
    EXPECT_EQ(valor("select string_agg(trim_scale(estqtde)::text, '/' order by estprocod) from est where "
                    "estempparcod = 10"),
              "1200/1000/600");
    try {
        kv::CancelaDevolucao(r.nfcod);
        ADD_FAILURE() << "cancelled twice";
    } catch (const ::Exception &e) {
        EXPECT_EQ(e.message(), "Esta nota fical já está cancelada");
    }
    EXPECT_EQ(credito(), "6");
}

TEST_F(GravacaoDevolucao, BatchesComeBackWithTheirDamagedShareAndLeaveOnCancelling)
{
    tdb.exec("insert into lote (lotecod, loteprocod, lotedes) values (5, 1, 'LOTE 5');"
             "insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, "
             "nfiloteuvemult, nfilotelotecod, nfiloteqtde, nfilotepuvecod, nfilotepuvemult) values "
             "(1, 1, 101, 'CX 12', 'CX', 12, 5, 10, 102, 1);"
             "insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) "
             "values (10, 1, 5, 0, 0)");
    kv::Devolucao d = devolucao("3", "0");
    d.itens[0].avaria = Decimal(1);
    d.itens[0].lotes = {{5, Decimal(3), Decimal(1)}};
    const kv::DevolucaoGravada r = kv::GravaDevolucao(d);
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfilotenfnum, nfilotelotecod, trim_scale(nfiloteqtde), "
                                   "trim_scale(nfiloteqtdedevolpend), nfiloteuvenf) from nfilote where nfilotenfcod = %1")
                        .arg(r.nfcod)),
              "101|5|3|1|V");
    const QString lote = "select trim_scale(estloteqtde) || '/' || trim_scale(estloteqtdepend) from estlote";
    EXPECT_EQ(valor(lote), "36/12");
    kv::CancelaDevolucao(r.nfcod);
    EXPECT_EQ(valor(lote), "0/0");
}

TEST_F(GravacaoDevolucao, CancellingAReturnWhoseCreditASettlementUsedIsRefused)
{
    const kv::DevolucaoGravada r = kv::GravaDevolucao(devolucao("3", "1"));
    tdb.exec("update nf set nfvlcreddevol = 10 where nfcod = 1");
    kv::ModalScript script;
    script.result(1);
    EXPECT_THROW(kv::CancelaDevolucao(r.nfcod), EAbort);
    EXPECT_TRUE(script.last().text.contains(
        "Não é possível cancelar essa nota pois o valor da mesma já foi utilizado no abatimento na efetivação de "
        "carregamento."));
    EXPECT_EQ(escritoDevolucao(), "1 nf, 2 nfi, 1 nfe, 2 estmv, est 1236/1010/600, credit 10");
    EXPECT_EQ(valor(QStringLiteral("select nfsta from nf where nfcod = %1").arg(r.nfcod)), "GC");
}

TEST_F(GravacaoDevolucao, TwoWorkstationsCancellingOneReturnCancelItOnce)
{
    const kv::DevolucaoGravada r = kv::GravaDevolucao(devolucao("3", "1"));
    EXPECT_EQ(duasEstacoes([&] { kv::CancelaDevolucao(r.nfcod); }), "Esta nota fical já está cancelada");
    EXPECT_EQ(credito(), "0");
    EXPECT_EQ(valor("select count(*) from estmv"), "4");
}

// A managerial sale comes back only on a managerial operation, and then
// without a document of the authority: no key is asked of the customer.
TEST_F(GravacaoDevolucao, AManagerialSaleTakesOnlyAManagerialReturnWithoutAKey)
{
    tdb.exec("update nf set nfopnfcod = 212 where nfcod = 1;"
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, "
             "opnftipoemissaonf) values (304, 'DEVOLUCAO G TERCEIROS', 'E', 'DC', 'NF', 'G', 'A', 1, 'T')");
    try {
        kv::GravaDevolucao(devolucao("1", "0"));
        ADD_FAILURE() << "saved";
    } catch (const ::Exception &e) {
        EXPECT_EQ(e.message(), "Esta operação não é compatível com a devolução parcial.");
    }
    kv::Devolucao d = devolucao("1", "0", 304);
    d.numero = 88;
    d.serie = "3";
    const kv::DevolucaoGravada r = kv::GravaDevolucao(d);
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfnum, nfserie, nftipoemissao, nfechave) from nf join nfe on "
                                   "nfenfcod = nfcod where nfcod = %1")
                        .arg(r.nfcod)),
              "88|3|T|");
}

// A customer in the Federal District gets no ICMS-ST on the return: the
// sale's ST share comes back as other expenses, and the value is the same.
TEST_F(GravacaoDevolucao, TheFederalDistrictTakesTheStShareAsOtherExpenses)
{
    tdb.exec("update nfi set nfibcicmsst = 120, nfialiqicmsst = 18, nfivlicmsst = 7.20 where nfinfcod = 1 and "
             "nfiprocod = 1;"
             "insert into mun (muncod, mundes, munufsigla) values (4, 'BRASILIA', 'DF')");
    struct Caso {
        const char *uf;
        int municipio;
        const char *gravado;
    } casos[] = {
        // item ST base, ST, other expenses | header ST, other expenses, value | credit
        {"SP", 1, "36|2.16|0|2.16|0|32.16|32.16"},
        {"DF", 4, "0|0|2.16|0|2.16|32.16|64.32"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.uf);
        tdb.exec(QStringLiteral("update par set parmuncod = %1 where parcod = 50").arg(c.municipio));
        const kv::DevolucaoGravada r = kv::GravaDevolucao(devolucao("3", "0"));
        EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', trim_scale(nfibcicmsst), trim_scale(nfivlicmsst), "
                                       "trim_scale(nfivloutrasdesp), trim_scale(nfvlicmsst), trim_scale(nfvloutrasdesp), "
                                       "trim_scale(nfvl), %2) from nf join nfi on nfinfcod = nfcod where nfcod = %1")
                            .arg(r.nfcod)
                            .arg(QStringLiteral("(select trim_scale(nfvlcreddevol) from nf where nfcod = 1)"))),
                  QString::fromLatin1(c.gravado));
    }
}

} // namespace
