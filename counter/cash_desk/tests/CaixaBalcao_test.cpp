// The counter cash desk without its window, on the database: which orders
// wait and how they are drawn, the stops of the invoicing (held order, empty
// list, overdue customer, server refusal, blank authorisation number, an
// order a counter clerk is changing), the fiscal document that follows, two
// cash desks invoicing one order, an invoicing recounting only its own
// products while another workstation recounts the company's, the
// corrections of an order (repricing, promotion guard, one transaction,
// written with the invoice), the return of an order to the salesperson, and
// neither corrections nor a return onto an order another workstation moved
// since the list was read.

#include "counter/cash_desk/CaixaBalcao.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "counter/cash_desk/tests/ApoioCaixaBalcao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QInputDialog>
#include <QProcess>

#include <chrono>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

namespace {

struct CaixaBalcaoTeste : ::testing::Test, kv::test::BancoCaixaBalcao {
    static QString campo(TDataSet *d, const char *nome) { return d->FieldByName(QString::fromLatin1(nome))->AsString(); }
    // The listed orders as "order:status", in the list's order.
    static QString pedidos(kv::CaixaBalcao &c)
    {
        QStringList l;
        for (c.QueryPV.First(); !c.QueryPV.Eof(); c.QueryPV.Next())
            l << campo(&c.QueryPV, "pvcod") + u':' + campo(&c.QueryPV, "pvsta");
        c.QueryPV.First();
        return l.join(u' ');
    }
    static void posiciona(kv::CaixaBalcao &c, int pedido)
    {
        ASSERT_TRUE(c.QueryPV.Locate(QStringLiteral("pvcod"), pedido));
    }
    static void altera(kv::CaixaBalcao &c, const char *nome, const QVariant &valor)
    {
        c.QueryPV.Edit();
        c.QueryPV.FieldByName(QString::fromLatin1(nome))->SetValue(valor);
        c.QueryPV.Post();
    }
    // Invoices the current order answering Yes to the confirmation; the
    // raised text, or "" when it went through.
    static QString fatura(kv::CaixaBalcao &c, kv::FaturamentoCaixa *r = nullptr)
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        try {
            const kv::FaturamentoCaixa f = c.FaturaPedido();
            if (r)
                *r = f;
            return QString();
        } catch (const kv::BaseException &e) {
            return e.message();
        }
    }
    // The invoices of the order (the server names it on their items).
    QString notas(int pedido) const
    {
        return valor(QStringLiteral("select count(distinct nfinfcod) from nfi where nfippcod = %1").arg(pedido));
    }
    QStringList comando(const char *programa) const
    {
        return {kv::CaminhoPrograma(QString::fromLatin1(programa)), "srv01", "5432", "operador", "s3nha",
                "kelvora_db",                                        "10",    "101",  "ana"};
    }
};

TEST_F(CaixaBalcaoTeste, ListsTheCounterOrdersWaitingAndTheHeldOnes)
{
    kv::test::PedidoBalcao(tdb, 700);
    kv::test::PedidoBalcao(tdb, 701, 51, 2, "FV");
    kv::test::PedidoBalcao(tdb, 702, 52, 2, "BL", "AA");
    tdb.exec("update pv set pvbloq = 'S' where pvcod = 702");
    kv::test::PedidoBalcao(tdb, 703, 50, 2, "BR", "AA");  // approved, not held: with the salesperson
    kv::test::PedidoBalcao(tdb, 704, 50, 2, "TL");         // a telesales order
    kv::test::PedidoBalcao(tdb, 705, 50, 2, "BL", "MP", 11);
    tdb.exec("update pv set pvnomecliente = 'JOSE NA FILA' where pvcod = 700");

    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    EXPECT_EQ(pedidos(c), "702:AA 701:MP 700:MP");
    posiciona(c, 700);
    EXPECT_EQ(campo(&c.QueryPV, "cliente") + u'|' + campo(&c.QueryPV, "fantasia") + u'|' + campo(&c.QueryPV, "subtotal")
                  + u'|' + campo(&c.QueryPV, "cidade") + u'|' + campo(&c.QueryPV, "tempromocao"),
              "JOSE NA FILA|AZUL|180|CAMPINAS|N");
    // The items shown are the current order's; the held order has none,
    // since only orders in separation bring their items.
    EXPECT_EQ(c.QPvi.RecordCount(), 1);
    EXPECT_EQ(campo(&c.QPvi, "pvipvcod") + u'|' + campo(&c.QPvi, "prodes") + u'|' + campo(&c.QPvi, "alterado"),
              "700|ARROZ|N");
    posiciona(c, 702);
    EXPECT_EQ(c.QPvi.RecordCount(), 0);

    // Without sales-force orders at the cash desk; with every company.
    tdb.exec("update conf set confusafvnocaixabalcao = 'N' where confempparcod = 10");
    c.SelecionaPedidos();
    EXPECT_EQ(pedidos(c), "702:AA 700:MP");
    c.TodasEmpresas = true;
    c.SelecionaPedidos();
    EXPECT_EQ(pedidos(c), "705:MP 702:AA 700:MP");
}

TEST(CaixaBalcaoCores, TheRowColourFollowsHoldPromotionAndDocumentKind)
{
    using kv::CorPedidoCaixa;
    const struct {
        const char *bloqueado, *promocao, *especie;
        CorPedidoCaixa cor;
    } casos[] = {
        {"S", "S", "NF", CorPedidoCaixa::Vermelho}, {"N", "S", "NF", CorPedidoCaixa::Roxo},
        {"N", "N", "NF", CorPedidoCaixa::Verde},    {"N", "N", "CF", CorPedidoCaixa::Azul},
        {"N", "N", "G", CorPedidoCaixa::Preto},
    };
    for (const auto &k : casos)
        EXPECT_EQ(kv::CaixaBalcao::CorLinha(QString::fromLatin1(k.bloqueado), QString::fromLatin1(k.promocao),
                                            QString::fromLatin1(k.especie)),
                  k.cor)
            << k.bloqueado << k.promocao << k.especie;
}

TEST_F(CaixaBalcaoTeste, HeldOrderAndEmptyListAreRefusedBeforeAnyQuestion)
{
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    {
        kv::ModalScript script;
        EXPECT_EQ(fatura(c), "Selecione um pedido.");
    }
    kv::test::PedidoBalcao(tdb, 702, 52, 2, "BL", "AA");
    tdb.exec("update pv set pvbloq = 'S' where pvcod = 702");
    c.SelecionaPedidos();
    kv::ModalScript script;
    EXPECT_THROW(
        {
            try {
                c.FaturaPedido();
            } catch (const kv::BaseException &e) {
                EXPECT_EQ(e.message(), "Pedido pendente de autorização de desconto!");
                throw;
            }
        },
        kv::BaseException);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(notas(702), "0");
}

TEST_F(CaixaBalcaoTeste, OverdueDocumentsBlockUnlessTheCollectionIsPaidAtOnce)
{
    // The company blocks at 5 days overdue.
    const struct {
        int cobrancaPedido;
        int diasVencido;
        int cobrancaDocumento;
        const char *devedor;
        bool bloqueia;
    } casos[] = {
        {2, 5, 2, "MERCADO AZUL", true},       // due exactly 5 days ago
        {2, 4, 2, "MERCADO AZUL", false},      // one day later
        {1, 30, 2, "MERCADO AZUL", false},     // a cash order always passes
        {2, 30, 1, "MERCADO AZUL", false},     // an overdue cash document does not count
        {2, 30, 2, "CONSUMIDOR FINAL", false}, // nor the final consumer's
    };
    for (const auto &k : casos) {
        tdb.exec(QStringLiteral("delete from doc; update par set pardes = '%1' where parcod = 50;"
                                "insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docv, docdevparcod, "
                                "doctccod) values (10, 1, 'CRC', 'AB', current_date - %2, 10, 50, %3)")
                     .arg(QString::fromLatin1(k.devedor))
                     .arg(k.diasVencido)
                     .arg(k.cobrancaDocumento));
        EXPECT_EQ(kv::CaixaBalcao::BloqueioAtraso(10, 50, k.cobrancaPedido), k.bloqueia)
            << k.cobrancaPedido << " " << k.diasVencido << " " << k.devedor;
    }
    // Through the invoicing: the screen's text, and no invoice.
    tdb.exec("update par set pardes = 'MERCADO AZUL' where parcod = 50; update doc set docdvenc = current_date - 5");
    kv::test::PedidoBalcao(tdb, 700);
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    EXPECT_EQ(fatura(c), "Faturamento do Pedido bloqueado automaticamente devido parcela em atraso. Verifique a "
                         "movimentação do cliente.");
    EXPECT_EQ(notas(700), "0");
}

TEST_F(CaixaBalcaoTeste, AServerRefusalIsShownWithItsTextAndNothingStarts)
{
    tdb.exec(R"(
alter function f_realizar_faturamento(integer, integer, integer, integer, timestamp, timestamp, integer, integer, integer)
  rename to tst_realizar;
create function f_realizar_faturamento(p1 integer, p2 integer, p3 integer, p4 integer, p5 timestamp, p6 timestamp,
                                       p7 integer, p8 integer, p9 integer)
returns table(frfnfcod integer, frfnfnum integer, frfnfserie text, frfmens text) language sql as $$
  select 0, 0, ''::text, 'Falha simulada'::text
$$;)");
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    altera(c, "pvcliparcod", 52);
    EXPECT_EQ(fatura(c), "Erro no faturamento: Falha simulada");
    EXPECT_TRUE(partidas.empty());
    EXPECT_EQ(pedidos(c), "700:MP");
    // The correction goes back with the refused invoice.
    EXPECT_EQ(valor("select pvcliparcod from pv where pvcod = 700"), "50");
}

// The invoice's insert fails inside the server's invoicing: the cashier
// reads which write failed and why, not that a table could not be opened,
// and nothing of the invoice stays.
TEST_F(CaixaBalcaoTeste, AFailedInvoiceInsertIsNamedAsTheWriteItIs)
{
    tdb.exec(R"(create function tst_falha_nf() returns trigger language plpgsql as $$
                begin raise exception 'nota recusada pelo teste'; end $$;
                create trigger tst_falha_nf before insert on nf for each row execute function tst_falha_nf();)");
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    EXPECT_EQ(fatura(c), "Erro ao gravar o faturamento do pedido\n\nnota recusada pelo teste");
    EXPECT_EQ(notas(700), "0");
    EXPECT_EQ(pedidos(c), "700:MP");
    EXPECT_TRUE(partidas.empty());
}

TEST_F(CaixaBalcaoTeste, BlanksAsAuthorisationNumberAbortWritingNothing)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 4);
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    altera(c, "pvcliparcod", 52);
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    // Cancel asks again; blanks end the invoicing.
    script.result(QDialog::Rejected);
    script.with<QInputDialog>([](QInputDialog &d) {
        d.setTextValue(QStringLiteral("   "));
        d.accept();
    });
    QString recusa;
    try {
        c.FaturaPedido();
    } catch (const kv::BaseException &e) {
        recusa = e.message();
    }
    EXPECT_EQ(recusa, "Operation aborted");
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[1].caption, "Aplicação");
    EXPECT_EQ(script.shown()[1].text, "Informe o número de autorização.");
    // The question comes before anything is locked or written: the
    // correction stays in the list only.
    EXPECT_EQ(valor("select pvcliparcod || ':' || coalesce(pvnumautorizacao, '-') from pv where pvcod = 700"), "50:-");
    EXPECT_EQ(notas(700), "0");

    // A number typed is written as typed, with the correction and the
    // invoice.
    c.PedeNumeroAutorizacao = [] { return QStringLiteral(" 123 "); };
    EXPECT_EQ(fatura(c), "");
    EXPECT_EQ(valor("select pvcliparcod || ':' || pvnumautorizacao from pv where pvcod = 700"), "52: 123 ");
    EXPECT_EQ(notas(700), "1");
}

TEST_F(CaixaBalcaoTeste, AnInvoicedNFeOrderStartsTheNFeProgramOnceAndMovesOn)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    kv::test::PedidoBalcao(tdb, 701, 51, 1);
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    posiciona(c, 700);
    kv::FaturamentoCaixa r;
    ASSERT_EQ(fatura(c, &r), "");
    EXPECT_EQ(QString::number(r.nota), valor("select max(nfinfcod) from nfi where nfippcod = 700"));
    EXPECT_EQ(r.especie + u'|' + QString::number(r.cliente) + u'|' + r.nome + u'|' + r.fantasia, "NF|50|AZUL|AZUL");
    EXPECT_EQ(valor("select pvsta from pv where pvcod = 700"), "FT");
    EXPECT_EQ(partidas, std::vector<QStringList>{comando("kelvora-nfe")});
    // The list was read again: the invoiced order is gone.
    EXPECT_EQ(pedidos(c), "701:MP");
}

TEST_F(CaixaBalcaoTeste, TheFiscalDocumentStepByKind)
{
    kv::CaixaBalcao::AbreDocumentoFiscal(QStringLiteral("G"), 345);
    EXPECT_EQ(impressoes, QStringList{"RASCUNHO_NF|P_NFCOD=345&P_CARCOD=0&P_PVCOD=0&P_STA=0"});
    kv::CaixaBalcao::AbreDocumentoFiscal(QStringLiteral("CF"), 346);
    kv::CaixaBalcao::AbreDocumentoFiscal(QStringLiteral("XX"), 347);
    EXPECT_EQ(partidas, std::vector<QStringList>{comando("kelvora-nfce")});
    EXPECT_EQ(impressoes.size(), 1);
}

TEST_F(CaixaBalcaoTeste, TheNFeProgramIsNotStartedWhileItRuns)
{
    const QString programa = pasta.filePath(QStringLiteral("kelvora-nfe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), programa));
    QFile::setPermissions(programa, QFile::permissions(programa) | QFileDevice::ExeOwner);
    QProcess rodando;
    rodando.start(programa, {QStringLiteral("60")});
    ASSERT_TRUE(rodando.waitForStarted());
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ProcessoEmExecucao(QStringLiteral("kelvora-nfe")) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kv::CaixaBalcao::AbreDocumentoFiscal(QStringLiteral("NF"), 1);
    EXPECT_TRUE(partidas.empty());
    rodando.kill();
    rodando.waitForFinished();
    kv::CaixaBalcao::AbreDocumentoFiscal(QStringLiteral("NF"), 1);
    EXPECT_EQ(partidas, std::vector<QStringList>{comando("kelvora-nfe")});
}

TEST_F(CaixaBalcaoTeste, WithSettlementMandatoryNothingStartsAtInvoicing)
{
    tdb.exec("update conf set confusadesdobramentocxbalcao = 'S' where confempparcod = 10; "
             "update opnf set opnfesp = 'G' where opnfcod = 212");
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    kv::CaixaBalcao c;
    ASSERT_TRUE(c.DesdobramentoObrigatorio);
    c.SelecionaPedidos();
    kv::FaturamentoCaixa r;
    ASSERT_EQ(fatura(c, &r), "");
    EXPECT_EQ(r.especie, "G");
    EXPECT_TRUE(partidas.empty());
    EXPECT_TRUE(impressoes.isEmpty());
}

TEST_F(CaixaBalcaoTeste, TwoCashDesksInvoicingOneOrderMakeOneInvoice)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    const QString recusa = duasEstacoes([] { kv::CaixaBalcao::RealizaFaturamento(10, 700); });
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("Erro no faturamento: Pedido 700"))) << recusa.toStdString();
    EXPECT_EQ(notas(700), "1");
    EXPECT_EQ(valor("select pvsta from pv where pvcod = 700"), "FT");
}

TEST_F(CaixaBalcaoTeste, AnInvoicingRecountsItsOwnProductsAndWaitsForNoRecountOfTheCompany)
{
    // ARROZ reserved by order 700, FEIJAO by 701; SAL's figure is wrong on
    // purpose (nothing holds it).
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    kv::test::Pedido(tdb, 701, 51, 212, "MP");
    kv::test::Item(tdb, 701, 2, 201, "3", "12");
    const char *reservas = "select string_agg(estprocod || ':' || trim_scale(estqtderes), ' ' order by estprocod) "
                           "from est where estempparcod = 10";
    tdb.exec("select f_tratar_reserva(10)");
    tdb.exec("select teste_estoque_legado(10, 3, 'estqtderes', 99)");
    ASSERT_EQ(valor(reservas), "1:24 2:30 3:99");
    // Another workstation is half-way through a recount of the company's
    // reservations, in a transaction it has not ended: waiting for it would
    // end at the lock time-out instead of invoicing.
    kv::test::ConexaoPropria outra(tdb.conninfo());
    outra.executa("begin");
    outra.executa("select f_trava_estoque_empresa(10)");
    db.Execute(QStringLiteral("set lock_timeout = '5s'"));
    EXPECT_GT(kv::CaixaBalcao::RealizaFaturamento(10, 700), 0);
    outra.executa("commit");
    EXPECT_EQ(notas(700), "1");
    // ARROZ's reservation went with its order; FEIJAO's stays, and SAL's is
    // no business of this order's invoicing.
    EXPECT_EQ(valor(reservas), "1:0 2:30 3:99");
}

// --- corrections ---------------------------------------------------------

TEST_F(CaixaBalcaoTeste, ANewPlanRepricesTheItemsKeepingTheirDiscount)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    tdb.exec("update cli set clipz = 45 where cliparcod = 50");
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    altera(c, "plpgcod", 3);
    ASSERT_TRUE(c.ValidaCelula(QStringLiteral("plpgcod"), 2));
    // 100,00 sold at 90,00 keeps its 10 % under the new table of 120,00.
    EXPECT_EQ(campo(&c.QPvi, "pvivltab") + u' ' + campo(&c.QPvi, "pvivlven") + u' ' + campo(&c.QPvi, "pvivltotal") + u' '
                  + campo(&c.QPvi, "pvivlst") + u' ' + campo(&c.QPvi, "pvivlipi") + u' ' + campo(&c.QPvi, "alterado"),
              "120 108 216 21,6 10,8 S");
    EXPECT_EQ(campo(&c.QueryPV, "plpg") + u' ' + campo(&c.QueryPV, "pvvldesc") + u' ' + campo(&c.QueryPV, "pvvltotal")
                  + u' ' + campo(&c.QueryPV, "pvvltotalate"),
              "45 DIAS 24 216 216");
    // Nothing is written until the invoicing.
    EXPECT_EQ(valor("select pvivlven || ' ' || pvplpgcod from pvi join pv on pvcod = pvipvcod"), "90 2");
    c.GravaAlteracoesPedido();
    EXPECT_EQ(valor("select pvivltab || ' ' || pvivlven || ' ' || pvivltotal || ' ' || pvplpgcod || ' ' || pvppcod "
                    "from pvi join pv on pvcod = pvipvcod"),
              "120 108 216 3 3");
}

TEST_F(CaixaBalcaoTeste, PlansBeyondTheCustomersTermAndTheChoiceNotToReprice)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    // 45 days is beyond the customer's 30: not found by code.
    altera(c, "plpgcod", 3);
    EXPECT_FALSE(c.ValidaCelula(QStringLiteral("plpgcod"), 2));
    EXPECT_EQ(campo(&c.QPvi, "pvivlven"), "90");

    tdb.exec("update cli set clipz = 45 where cliparcod = 50");
    direito("NAO_RECALCULAR_PRECO_TROCA_PLANO");
    kv::CaixaBalcao d;
    d.SelecionaPedidos();
    altera(d, "plpgcod", 3);
    kv::ModalScript script;
    script.press(QStringLiteral("&Não"));
    ASSERT_TRUE(d.ValidaCelula(QStringLiteral("plpgcod"), 2));
    EXPECT_EQ(script.last().text.section(u'\n', 1),
              "Deseja recalcular os preços dos itens de acordo com o plano de pagamento selecionado?");
    EXPECT_EQ(campo(&d.QueryPV, "plpg") + u' ' + campo(&d.QPvi, "pvivlven") + u' ' + campo(&d.QPvi, "alterado"),
              "45 DIAS 90 N");
}

TEST_F(CaixaBalcaoTeste, APromotionOrderRefusesPlanAndCollectionChanges)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    tdb.exec("update pvi set pvipromcod = 9");
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    for (const auto &[coluna, novo, antigo] :
         {std::tuple{"plpgcod", 1, 2}, std::tuple{"tccod", 2, 1}}) {
        altera(c, coluna, novo);
        QString recusa;
        try {
            c.ValidaCelula(QString::fromLatin1(coluna), antigo);
        } catch (const kv::BaseException &e) {
            recusa = e.message();
        }
        EXPECT_EQ(recusa, "Você não tem permissão para alterar Plano/Cobrança para pedidos com promoção") << coluna;
        EXPECT_EQ(c.QueryPV.FieldByName(QString::fromLatin1(coluna))->AsInteger(), antigo) << coluna;
    }
    // The company may allow it.
    tdb.exec("update conf set confalterarcobplpgpedidopromocaocxbalcao = 'S' where confempparcod = 10");
    kv::CaixaBalcao d;
    d.SelecionaPedidos();
    altera(d, "tccod", 2);
    EXPECT_TRUE(d.ValidaCelula(QStringLiteral("tccod"), 1));
    EXPECT_EQ(campo(&d.QueryPV, "cob") + u' ' + campo(&d.QueryPV, "tcdes"), "BO BOLETO");
}

TEST_F(CaixaBalcaoTeste, OperationsOfferedFollowTheKindAndTheCustomersDocument)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    tdb.exec("update par set parcnpjcpf = '123.456.789-09' where parcod = 50;"
             "update eol set eol_vende_cpf = 'S' where eolopnfcod in (211, 213);"
             "update opnf set opnfsta = 'C' where opnfcod = 212");
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    auto oferecidas = [&] {
        return valor(QStringLiteral("select string_agg(c::text, ',') from (%1) x(c, d)")
                         .arg(c.RetornaSQLGrade(QStringLiteral("opnfcod"), 2).replace(QStringLiteral(":0"),
                                                                                       QStringLiteral("'%'"))));
    };
    // A CPF customer under a kind 'C' operation: kinds C and GC sold to CPF.
    EXPECT_EQ(oferecidas(), "211,213");
    altera(c, "opnfcod", 213);
    ASSERT_TRUE(c.ValidaCelula(QStringLiteral("opnfcod"), 212));
    EXPECT_EQ(campo(&c.QueryPV, "opnfdes") + u' ' + campo(&c.QueryPV, "opnfesp") + u' ' + campo(&c.QueryPV, "opnfsta"),
              "VENDA C NF C");
}

TEST_F(CaixaBalcaoTeste, AFailureAmidTheCorrectionsLeavesTheOrderAsItWas)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    tdb.exec("update cli set clipz = 45 where cliparcod = 50");
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    altera(c, "pvcliparcod", 52);
    altera(c, "plpgcod", 3);
    ASSERT_TRUE(c.ValidaCelula(QStringLiteral("plpgcod"), 2));
    const QString antes = valor("select pvcliparcod || ' ' || pvplpgcod || ' ' || pvivlven from pv join pvi on "
                                "pvipvcod = pvcod");
    tdb.exec(R"(create function tst_falha() returns trigger language plpgsql as $$
begin raise exception 'item travado'; end $$;
create trigger tst_falha before update on pvi for each row execute function tst_falha();)");
    EXPECT_THROW(c.GravaAlteracoesPedido(), kv::BaseException);
    EXPECT_EQ(valor("select pvcliparcod || ' ' || pvplpgcod || ' ' || pvivlven from pv join pvi on pvipvcod = pvcod"),
              antes);
    EXPECT_EQ(antes, "50 2 90");
    // Corrected and saved again.
    tdb.exec("drop trigger tst_falha on pvi");
    c.GravaAlteracoesPedido();
    EXPECT_EQ(valor("select pvcliparcod || ' ' || pvplpgcod || ' ' || pvivlven from pv join pvi on pvipvcod = pvcod"),
              "52 3 108");
}

TEST_F(CaixaBalcaoTeste, ReturningAnOrderTouchesOnlyThatOrderOfThatCompany)
{
    kv::test::PedidoBalcao(tdb, 700);
    kv::test::PedidoBalcao(tdb, 700, 50, 2, "BL", "MP", 11);
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
    EXPECT_TRUE(c.DevolvePedido());
    EXPECT_EQ(script.shown()[0].text.section(u'\n', 1),
              "Tem certeza que deseja devolver o pedido do cliente \"AZUL\" para o vendedor?");
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Pedido devolvido com sucesso.");
    EXPECT_EQ(valor("select string_agg(pvempparcod || ':' || pvsta || ':' || coalesce(pvacao, '-') || ':' || "
                    "coalesce(pvaltusuparcod, 0), ' ' order by pvempparcod) from pv"),
              "10:AA:DEVOLUCAO DE PEDIDO PARA O VENDEDOR:101 11:MP:-:0");
    EXPECT_EQ(pedidos(c), "");
    kv::ModalScript vazio;
    vazio.press(QStringLiteral("&OK"));
    EXPECT_FALSE(c.DevolvePedido());
    EXPECT_EQ(vazio.last().text.section(u'\n', 1), "Selecione o pedido!");
}

TEST_F(CaixaBalcaoTeste, AnOrderAnotherWorkstationMovedIsNeitherCorrectedNorReturned)
{
    // The list was read; workstation B then moves the order (its status, its
    // history, its reservation) and has not committed when the cashier
    // invoices it with a correction typed, or returns it: the cash desk
    // waits for the order's row, then finds it moved and writes nothing.
    tdb.exec("insert into par (parcod, pardes, parfan, parmuncod, parsit) values (120, 'BETO CAIXA', 'BETO', 1, 'A')");
    const struct {
        const char *listado, *movido;
        bool devolve;
    } casos[] = {
        {"MP", "FT", false}, {"MP", "EX", false}, {"MP", "EP", false}, {"MP", "AA", false},
        {"MP", "FT", true},  {"MP", "EX", true},  {"MP", "EP", true},
        // An order held for a discount authorisation, released and sent to
        // separation meanwhile.
        {"AA", "MP", true},
    };
    int codigo = 700;
    for (const auto &c : casos) {
        ++codigo;
        SCOPED_TRACE(std::string(c.listado) + " -> " + c.movido + (c.devolve ? " returned" : " invoiced"));
        kv::test::PedidoBalcao(tdb, codigo, 50, 1, "BL", c.listado);
        tdb.exec(QStringLiteral("update pv set pvbloq = '%1' where pvcod = %2; select f_tratar_reserva(10)")
                     .arg(QLatin1String(*c.listado == 'A' ? "S" : "N"))
                     .arg(codigo));
        kv::CaixaBalcao cx;
        cx.SelecionaPedidos();
        posiciona(cx, codigo);
        altera(cx, "pvcliparcod", 52);
        QString recusa;
        kv::test::DuasEstacoes(
            tdb, db,
            [&] {
                ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "select 1"));
                ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvbloq = 'N' where pvcod = :1"),
                           QVariantList{QString::fromLatin1(c.movido), codigo});
                ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi) "
                                          "values (10, :0, 120, :1, '2025-03-12 10:15')"),
                           QVariantList{codigo, QString::fromLatin1(c.movido)});
                ExecutaSQL(QStringLiteral("select f_tratar_reserva(10)"));
            },
            [&] {
                if (c.devolve) {
                    kv::ModalScript script;
                    script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
                    EXPECT_FALSE(cx.DevolvePedido());
                    recusa = script.last().text.section(u'\n', 1);
                } else {
                    recusa = fatura(cx).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                }
            });
        EXPECT_EQ(recusa, QStringLiteral("Este pedido não está mais disponível para alteração.\nSituação atual: "
                                         "%1, alterada por BETO CAIXA em 12/03/2025 10:15.")
                              .arg(QLatin1String(c.movido)));
        EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', pvsta, pvcliparcod, coalesce(pvacao, '-')) from pv "
                                       "where pvcod = %1")
                            .arg(codigo)),
                  QStringLiteral("%1|50|-").arg(QLatin1String(c.movido)));
        EXPECT_EQ(notas(codigo), "0");
        // A refused return reads the list again: the order is listed as it
        // is now.
        if (c.devolve)
            EXPECT_EQ(cx.QueryPV.Locate(QStringLiteral("pvcod"), codigo), QLatin1String(c.movido) == QLatin1String("MP"));
        // What B left reserved is what a recount gives.
        const QString reservado = valor("select trim_scale(estqtderes) from est where estempparcod = 10 and "
                                        "estprocod = 1");
        tdb.exec("select f_tratar_reserva(10)");
        EXPECT_EQ(valor("select trim_scale(estqtderes) from est where estempparcod = 10 and estprocod = 1"),
                  reservado);
    }
}

TEST_F(CaixaBalcaoTeste, AnOrderACounterClerkIsChangingIsNeitherInvoicedNorReturned)
{
    tdb.exec("insert into par (parcod, pardes, parfan, parmuncod, parsit) values (120, 'BETO BALCAO', 'BETO', 1, 'A');"
             "insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 120)");
    kv::test::PedidoBalcao(tdb, 700, 50, 1);
    tdb.exec("update pv set pvusuparcodalterando = 120 where pvcod = 700");
    kv::CaixaBalcao c;
    c.SelecionaPedidos();
    altera(c, "pvcliparcod", 52);
    EXPECT_EQ(fatura(c), "Este pedido não pode ser faturado pois já está sendo alterado pelo usuário :BETO BALCAO!");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        EXPECT_FALSE(c.DevolvePedido());
        EXPECT_EQ(script.last().text.section(u'\n', 1),
                  "Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO BALCAO!");
    }
    EXPECT_EQ(valor("select pvsta || '|' || pvcliparcod from pv where pvcod = 700"), "MP|50");
    EXPECT_EQ(notas(700), "0");

    // His session gone, the mark he left holds nothing.
    tdb.exec("delete from usuonline where usuonlineusuparcod = 120");
    c.SelecionaPedidos();
    altera(c, "pvcliparcod", 52);
    EXPECT_EQ(fatura(c), "");
    EXPECT_EQ(valor("select pvsta || '|' || pvcliparcod from pv where pvcod = 700"), "FT|52");
    EXPECT_EQ(notas(700), "1");
}

} // namespace
