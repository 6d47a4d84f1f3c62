// Storing an entry received against a purchase order from the screen, and
// deleting it again: the rows the save writes (entry, items, instalments,
// payables with their delay-day pattern, the freight expense's payable,
// stock, lots, the order closed), a failure inside the transaction that
// leaves nothing, two workstations receiving one order or deleting one
// entry at once, and the deletion's reversal of all of it.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/orders/GravacaoEntradaPedido.h"
#include "purchasing/orders/RelatorioXMLPedido.h"
#include "purchasing/orders/TFormNFPedCompra.h"
#include "purchasing/returns/LotesEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/LockWait.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

// Order 500 of Alimentos under the purchase with payables (operation 1,
// status 'G', updating cost): rice 10 FD x6 for 600 and beans 4 FD x10 for
// 400, plan 60 % at 30 days and 40 % at 60 days. The company prorogues,
// Alimentos delivers in 10 days, controls lots (lot 'VELHO' of the rice
// stored with 12 units). Operation 60 is a freight expense ('CF', treatment
// 'G') that creates payables. The clock stands at 15/06/2026 10:30.
struct GravacaoPedido : ::testing::Test, kv::test::BancoEntrada {
    TFormNFPedCompra *f = nullptr;
    GravacaoPedido()
    {
        pedidoRecebido();
        tdb.exec(R"(
create sequence seq_cpr10;
update conf set confprorrogauto = 'S', conf_usa_controledelote = 'S', conf_critica_tfrete = 'S'
 where confempparcod = 10;
update est set estpp = 10, estmarg = 50 where estprocod in (1, 2); select teste_estoque(estempparcod, estprocod, 'estqtde', 100), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdecont', 0) from est where estprocod in (1, 2);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnftrat, opnfsit) values (60, 'FRETE', 'E', 'CF', 'G', 'CT', 2, 5, 'S', 'G', 'A');
insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltqtdeentrada) values (900, 'VELHO', 1, 10, 12, 12);
)");
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:00-03"));
        f = new TFormNFPedCompra;
        kv::test::showActive(f);
    }
    ~GravacaoPedido() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    void recebe(int produto, const char *qtde)
    {
        for (f->QueryPCI.First(); f->QueryPCI.FieldByName("pciprocod")->AsInteger() != produto;)
            f->QueryPCI.Next();
        f->QueryPCI.Edit();
        f->QueryPCI.FieldByName("pciqtdeent")->SetAsDecimal(Decimal::fromString(QString::fromLatin1(qtde)));
        f->QueryPCI.Post();
    }
    void usaLote(const char *numero, const char *qtde)
    {
        f->EditLoteNumero->SetText(numero);
        f->EditLoteQtde->SetText(qtde);
        f->EditLoteQtdeEnter();
    }
    // Half the rice and all the beans received on invoice 4711/1 issued on
    // 01/06 (four days late), the rice split over 'VELHO' and a new lot, a
    // freight expense of 50.00 paid by its own payable.
    void preparaEntrada()
    {
        ASSERT_TRUE(f->EscolhePedido(500, 10));
        recebe(1, "5");
        recebe(2, "4");
        f->CalculaNota();
        f->QueryNF.FieldByName("nfnum")->SetAsInteger(4711);
        f->QueryNF.FieldByName("nfserie")->SetAsString("1");
        f->QueryNF.FieldByName("nfdemi")->SetAsDate(QDate(2026, 6, 1));
        f->DBEditEmissaoExit();
        f->ComboModelo->SetItemIndex(1);
        f->QueryNF.FieldByName("nfobs")->SetAsString("CONFERIDO");
        f->QueryNFI.First();
        usaLote("VELHO", "2");
        usaLote("NOVO", "3");
        f->EditClassificacao->SetText("B");
        f->DateValidade->SetDate(QDate(2027, 1, 31));
        f->bbLoteGravar->Click();
        f->QueryNFOD.Append();
        for (const auto &[c, v] : std::initializer_list<std::pair<const char *, QVariant>>{
                 {"nfodnfempparcod", 10}, {"nfodopnfcod", 60}, {"nfodforparcod", 21}, {"nfodnum", 88},
                 {"nfodserie", "1"}, {"nfoddemi", QDate(2026, 6, 1)}, {"nfodvc", 50}, {"nfodtccod", 2},
                 {"nfoddvenc", QDate(2026, 7, 10)}})
            f->QueryNFOD.FieldByName(c)->SetValue(v);
        f->QueryNFOD.Post();
    }
    // The purchase does not validate against the order: nothing is asked.
    bool grava()
    {
        kv::ModalScript script;
        return f->tbGravarClick();
    }
    QString q(const QString &sql) { return noBanco(sql); }
    // What the deletion must give back, compared before and after.
    QString estado()
    {
        return q("select string_agg(estprocod || ':' || estqtde::numeric(10,2) || '/' || estqtdebloq::numeric(10,2), ' ' "
                 "order by estprocod) from est where estempparcod = 10")
               + " | " + q("select string_agg(ltnumero || ':' || ltestoque || '/' || ltqtdeentrada, ' ' order by ltnumero) "
                           "from lote where ltestoque <> 0")
               + " | " + q("select (select count(*) from nf) || ' ' || (select count(*) from nfi) || ' ' || (select count(*) "
                           "from nfpg) || ' ' || (select count(*) from nfod) || ' ' || (select count(*) from nfs) || ' ' || "
                           "(select count(*) from nfilote) || ' ' || (select count(*) from cpr) || ' ' || (select count(*) "
                           "from cprpg) || ' ' || (select count(*) from doc) || ' ' || (select count(*) from cde) || ' ' || "
                           "(select count(*) from docs)")
               + " | " + q("select pcsta || ' ' || coalesce(pcqtdetitensent, 0) || ' ' || coalesce(pcvtent, 0)::numeric(10,2) "
                           "from pc where pccod = 500")
               + " | " + lotesEmpresa();
    }
    // The company's lot stock, by lot number.
    QString lotesEmpresa()
    {
        return q("select string_agg(ltnumero || ':' || trim_scale(estloteqtde), ' ' order by ltnumero) from estlote "
                 "join lote on lotecod = estlotelotecod where estloteempparcod = 10 and estloteqtde <> 0");
    }
};

TEST_F(GravacaoPedido, TheSaveWritesEntryStockPayablesLotsAndClosesTheOrder)
{
    preparaEntrada();
    f->Relatorio->AdicionaHTML(kv::LinhaHorizontalHTML());
    f->Relatorio->AdicionaHTML(kv::DivHTML("1-NF: 4711-01/06/2026", true, "black"));
    const QString relatorio = "<hr>\n<div style = \"font-weight: bold;color:black;\">1-NF: 4711-01/06/2026</div>";
    ASSERT_TRUE(grava());
    // The capture report stored without its wrapper and shown again.
    EXPECT_EQ(q("select nf_html_importacao from nf"), relatorio);
    EXPECT_EQ(f->Html(), relatorio);
    EXPECT_EQ(f->QueryNF.State(), dsBrowse);
    EXPECT_EQ(f->QueryNF.FieldByName("nfnum")->AsInteger(), 4711);

    EXPECT_EQ(q("select nfsta || ' ' || nfmodelo || ' ' || nfqtdediasp || ' ' || nfvc::numeric(10,2) || ' ' || nftf || ' ' "
                "|| nfobs || ' ' || to_char(nfdemi, 'DD/MM') from nf"),
              "NA 01 4 700.00 F CONFERIDO 01/06");
    // Items numbered with the header; the suggested price keeps the 50 %
    // margin over the price 10.
    EXPECT_EQ(q("select string_agg(nfipprocod || ' ' || nfiqtde::numeric(10,2) || 'x' || nfipuvemult || ' ' || "
                "nfivt::numeric(10,2) || ' ' || nfippcod || ' ' || nfivvsug::numeric(10,2) || ' ' || nfinfnum || '/' || "
                "nfinfserie, ', ' order by nfipprocod) from nfi"),
              "1 5.00x6 300.00 500 15.00 4711/1, 2 4.00x10 400.00 500 15.00 4711/1");
    // Stock up by the units, blocked too, last entry and cost (the items
    // carry no cost of their own: 0, the previous cost kept).
    EXPECT_EQ(q("select string_agg(estprocod || ' ' || estqtde::numeric(10,2) || ' ' || estqtdebloq::numeric(10,2) || ' ' "
                "|| est_uenfnum || '/' || est_uenfserie || ' ' || estqtdeue::numeric(10,2) || ' ' || "
                "to_char(estdue, 'DD/MM') || ' ' || estcre::numeric(10,2) || ' ' || estcustoant::numeric(10,2), ', ' "
                "order by estprocod) from est where estprocod in (1, 2)"),
              "1 130.00 30.00 4711/1 30.00 15/06 0.00 20.50, 2 140.00 40.00 4711/1 40.00 15/06 0.00 7.00");
    EXPECT_EQ(q("select string_agg(nfpgcod || ' ' || nfpgv::numeric(10,2) || ' ' || to_char(nfpgdvenc, 'DD/MM'), ', ' "
                "order by nfpgcod) from nfpg"),
              "1 420.00 01/07, 2 280.00 31/07");
    // The entry's payable with four days of delay, and the expense's.
    EXPECT_EQ(q("select string_agg(cprmodg || ' ' || cprdocnum || '/' || cprdocserie || ' ' || cprvt::numeric(10,2) || ' ' "
                "|| cpr_notafiscal, ', ' order by cprmodg) from cpr"),
              "NF 4711/1 700.00 4711, OD 88/1 50.00 4711");
    EXPECT_EQ(q("select string_agg(cprpgcod || cprpgsta || ' ' || to_char(cprpgdvenc, 'DD/MM') || ' ' || "
                "cprpgv::numeric(10,2) || ' ' || coalesce(cprpgcodo::text, '-'), ', ' order by cprpgcod) from cprpg "
                "join cpr on cprcod = cprpgcprcod and cprmodg = 'NF'"),
              "1D 01/07 420.00 -, 2E 05/07 420.00 1, 3D 31/07 280.00 -, 4E 04/08 280.00 3");
    EXPECT_EQ(q("select string_agg(doc_notafiscal || ' ' || docv::numeric(10,2) || ' ' || docsta, ', ' order by "
                "doc_notafiscal) from doc"),
              "4711-1 50.00 LA, 4711-2 420.00 LA, 4711-4 280.00 LA");
    EXPECT_EQ(q("select count(*) || ' ' || count(distinct docsdoccod) from docs"), "3 3");
    EXPECT_EQ(q("select nfodnfnum || '/' || nfodnfserie || ' ' || nfodnfparcod from nfod"), "4711/1 20");
    EXPECT_EQ(q("select nfsnfsta || ' ' || nfsobs from nfs"),
              "NA Nota Fiscal Lançada na Tela de Entrada de Nota com Pedido de Compra ");
    // Lots: the stored one grows, the new one is registered.
    EXPECT_EQ(q("select string_agg(ltnumero || ' ' || ltestoque || '/' || ltqtdeentrada || ' ' || "
                "coalesce(ltclassificacao, '-'), ', ' order by ltnumero) from lote"),
              "NOVO 18/18 B, VELHO 24/24 -");
    EXPECT_EQ(q("select string_agg(nfiltnumero || ' ' || nfiltqtde || 'x' || nfiltuvemult, ', ' order by nfiltnumero) "
                "from nfilote where nfiltnfnum = 4711"),
              "NOVO 3x6, VELHO 2x6");
    // ... and they are in the company's lot stock from this save on, so
    // the release finds them there and a later lot correction moves only
    // what it changes.
    EXPECT_EQ(lotesEmpresa(), "NOVO:18 VELHO:12");
    // The order closed with every line's received quantity, the whole
    // order counted.
    EXPECT_EQ(q("select pcsta || ' ' || pcqtdetitensent || ' ' || pcvtent::numeric(10,2) || ' ' || pc_pcsobs from pc"),
              "FT 2 1000.00 Pedido Faturado na tela de Entrada de Pedido de compra.");
    EXPECT_EQ(q("select string_agg(pciprocod || ':' || pciqtdeent::numeric(10,2) || ' ' || to_char(pcidue, 'DD/MM'), ' ' "
                "order by pciprocod) from pci"),
              "1:5.00 15/06 2:4.00 15/06");
}

TEST_F(GravacaoPedido, AFailureInsideTheTransactionStoresNothingAndTheEntryCanBeSavedAgain)
{
    const QString antes = estado();
    tdb.exec("create function falha() returns trigger language plpgsql as $$ begin raise exception 'parcela recusada "
             "pelo teste'; end $$; create trigger falha before insert on nfpg for each row execute function falha()");
    preparaEntrada();
    {
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(f->tbGravarClick());
        EXPECT_TRUE(script.last().text.contains("parcela recusada pelo teste")) << script.last().text.toStdString();
    }
    EXPECT_EQ(f->QueryNF.State(), dsInsert);
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(q("select count(*) from lote"), "1");

    tdb.exec("drop trigger falha on nfpg");
    ASSERT_TRUE(grava());
    EXPECT_EQ(q("select count(*) || ' ' || min(nfnum) from nf"), "1 4711");
}

TEST_F(GravacaoPedido, TheSecondOfTwoWorkstationsReceivingTheOrderIsRefusedWithNothingWritten)
{
    preparaEntrada();
    // Workstation B closes the order in its own save and has not committed.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("update pc set pcsta = 'FT' where pccod = 500 and pcempparcod = 10 and pcsta = 'AA'"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(f->tbGravarClick());
    terminaB.join();
    EXPECT_EQ(script.last().text.section('\n', 1), kv::MensagemPedidoNaoAberto(500));
    EXPECT_EQ(q("select (select count(*) from nf) || ' ' || (select count(*) from cpr) || ' ' || (select count(*) from "
                "nfilote) || ' ' || (select sum(estqtde)::numeric(10,2) from est where estprocod in (1, 2))"),
              "0 0 0 200.00");
    EXPECT_EQ(f->QueryNF.State(), dsInsert);
}

TEST_F(GravacaoPedido, AnOrderAlteredSinceItWasChosenIsRefusedWithNothingWritten)
{
    preparaEntrada();
    // The order screen saves the order meanwhile: 12 bales of rice.
    tdb.exec("update pci set pciqtde = 12, pciprcompra = 720 where pcipccod = 500 and pciprocod = 1; "
             "update pc set pcalthorario = now() where pccod = 500");
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(f->tbGravarClick());
    EXPECT_EQ(script.last().text.section('\n', 1), kv::MensagemPedidoAlterado(500));
    EXPECT_EQ(q("select (select count(*) from nf) || ' ' || (select count(*) from cpr) || ' ' || (select pcsta from pc "
                "where pccod = 500) || ' ' || (select sum(estqtde)::numeric(10,2) from est where estprocod in (1, 2))"),
              "0 0 AA 200.00");
    EXPECT_EQ(f->QueryNF.State(), dsInsert);
    // Chosen again, the order as it is now is received.
    preparaEntrada();
    EXPECT_TRUE(grava());
    EXPECT_EQ(q("select pcsta from pc where pccod = 500"), "FT");
}

TEST_F(GravacaoPedido, DeletionReversesEverythingTheSaveDidAndReopensTheOrder)
{
    const QString antes = estado();
    preparaEntrada();
    ASSERT_TRUE(grava());
    ASSERT_NE(estado(), antes);
    {
        kv::ModalScript script;
        script.press("&Sim");
        script.press("&OK");
        f->tbExcluirClick();
        EXPECT_EQ(script.last().text.section('\n', 1), "Nota Excluída.");
    }
    // The order back to 'AA' with nothing entered; its lines keep what was
    // received.
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(q("select pc_pcsobs from pc"), "Pedido Estornado na Exclusão de nota de compra.");
    EXPECT_EQ(q("select string_agg(pciqtdeent::numeric(10,2)::text, ' ' order by pciprocod) from pci"), "5.00 4.00");
    // Cost and last entry: nothing earlier, cleared.
    EXPECT_EQ(q("select estcre::numeric(10,2) || ' ' || estcustoant::numeric(10,2) || ' ' || coalesce(est_uenfnum::text, "
                "'-') || ' ' || estqtdeue::numeric(10,2) from est where estprocod = 1"),
              "0.00 0.00 - 0.00");
}

TEST_F(GravacaoPedido, DeletionTakesTheEntrysOwnPayablesNotAnotherOfTheSameDocument)
{
    // The supplier's payable of number 4711, series 1, of another entry,
    // already paid, and a goods payable of the expense's supplier with the
    // expense's number 88: neither holds the deletion back nor goes with it.
    tdb.exec("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, cprdocserie, cprnfcod, "
             "cprvt) values (10, 9001, 'CPF', 'NF', 20, 4711, '1', 999, 100), (10, 9002, 'CPF', 'NF', 21, 88, '1', "
             "null, 70); insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, cprpgdvenc) "
             "values (10, 9001, 1, 100, 'E', '2026-07-10'), (10, 9002, 1, 70, 'E', '2026-07-10'); insert into doc "
             "(docempparcod, doccod, docsta, docv) values (10, 9101, 'BA', 100); insert into cde "
             "(cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) values (10, 9001, 1, 9101)");
    preparaEntrada();
    ASSERT_TRUE(grava());
    ASSERT_EQ(q("select count(*) from cpr where cprcod < 9000 and cprnfcod is not null"),
              q("select count(*) from cpr where cprcod < 9000"));
    kv::ModalScript script;
    script.press("&Sim");
    script.press("&OK");
    f->tbExcluirClick();
    EXPECT_EQ(script.last().text.section('\n', 1), "Nota Excluída.");
    EXPECT_EQ(q("select string_agg(cprcod::text, ' ' order by cprcod) from cpr"), "9001 9002");
    EXPECT_EQ(q("select string_agg(cprpgcprcod || ' ' || cprpgv, '; ' order by cprpgcprcod) from cprpg"),
              "9001 100; 9002 70");
    EXPECT_EQ(q("select string_agg(doccod || ' ' || docsta, '; ') from doc where doccod > 9000"), "9101 BA");
}

// The rice's lots corrected after the save (VELHO taken out, NOVO from 3 to
// 4 packs of 6, OUTRO added with 1): the lots' own totals follow the
// correction as the company's lot stock does, and the deletion gives both
// back to where they were.
TEST_F(GravacaoPedido, ACorrectedEntryGivesItsLotsTotalsBackOnDeletion)
{
    tdb.exec("insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltqtdeentrada) values "
             "(902, 'OUTRO', 1, 10, 0, 0)");
    const QString antes = estado();
    preparaEntrada();
    ASSERT_TRUE(grava());
    const int nfcod = q("select nfcod from nf").toInt();
    const QList<TNFILote> anteriores = kv::CarregarLotesAnteriores(nfcod);
    ASSERT_EQ(anteriores.size(), 2);
    QList<TNFILote> atuais;
    for (TNFILote l : anteriores) {
        if (l.lote == 900)
            continue;
        l.qtde = Decimal(4);
        atuais << l;
        l.lote = 902;
        l.qtde = Decimal(1);
        atuais << l;
    }
    kv::GravaLotesEntrada(nfcod, anteriores, atuais, 1);
    EXPECT_EQ(q("select string_agg(ltnumero || ' ' || trim_scale(ltestoque) || '/' || trim_scale(ltqtdeentrada), ', ' "
                "order by ltnumero) from lote"),
              "NOVO 24/24, OUTRO 6/6, VELHO 12/12");
    EXPECT_EQ(lotesEmpresa(), "NOVO:24 OUTRO:6");
    {
        kv::ModalScript script;
        script.press("&Sim");
        script.press("&OK");
        f->tbExcluirClick();
        EXPECT_EQ(script.last().text.section('\n', 1), "Nota Excluída.");
    }
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(q("select trim_scale(ltestoque) || '/' || trim_scale(ltqtdeentrada) from lote where ltid = 902"), "0/0");
}

// The entry's stock moves by movements that name it, its blocked stock is
// what the recount counts (a recount on the way keeps it), and its deletion
// takes out exactly what those movements put in.
TEST_F(GravacaoPedido, TheEntryMovesStockByItsOwnMovementsAndBlocksWhatTheRecountCounts)
{
    preparaEntrada();
    ASSERT_TRUE(grava());
    const QString nfcod = q("select nfcod from nf where nfnum = 4711");
    const auto movimentos = [&] {
        return q(QStringLiteral("select string_agg(concat_ws(' ', estmvprocod, estmvnatcod, estmvesp, "
                                "trim_scale(estmvqtde), trim_scale(estmvuvemult), estmvparcod, estmvopnfcod, "
                                "estmvdoccod), ', ' order by estmvcod) from estmv where estmvnfcod = %1")
                     .arg(nfcod));
    };
    const auto bloqueio = [&] {
        return q("select string_agg(estprocod || ':' || trim_scale(estqtdebloq) || '=' || (select "
                 "trim_scale(coalesce(sum(qtde), 0)) from f_bloqueio_linhas(10) where procod = estprocod), ' ' order "
                 "by estprocod) from est where estempparcod = 10 and estprocod in (1, 2)");
    };
    EXPECT_EQ(movimentos(), "1 E G 5 6 20 1 4711, 2 E G 4 10 20 1 4711");
    EXPECT_EQ(bloqueio(), "1:30=30 2:40=40");
    q("select f_corrige_bloq(10)");
    EXPECT_EQ(bloqueio(), "1:30=30 2:40=40");
    {
        kv::ModalScript script;
        script.press("&Sim");
        script.press("&OK");
        f->tbExcluirClick();
    }
    EXPECT_EQ(movimentos(), "1 E G 5 6 20 1 4711, 2 E G 4 10 20 1 4711, 1 S G 5 6 20 1 4711, 2 S G 4 10 20 1 4711");
    EXPECT_EQ(q("select string_agg(estprocod || ':' || trim_scale(estqtde) || '/' || trim_scale(estqtdebloq), ' ' "
                "order by estprocod) from est where estempparcod = 10 and estprocod in (1, 2)"),
              "1:100/0 2:100/0");
}

// An entry saved before its movements named it has none: its deletion
// takes out what its lines put in, read from its lines.
TEST_F(GravacaoPedido, AnEntrySavedBeforeItsMovementsNamedItGivesBackWhatItsLinesPutIn)
{
    preparaEntrada();
    ASSERT_TRUE(grava());
    const QString nfcod = q("select nfcod from nf where nfnum = 4711");
    q(QStringLiteral("delete from estmv where estmvnfcod = %1 returning 1").arg(nfcod));
    const auto figuras = [&] {
        return q("select string_agg(estprocod || ':' || trim_scale(estqtde) || '/' || trim_scale(estqtdebloq), ' ' "
                 "order by estprocod) from est where estempparcod = 10 and estprocod in (1, 2)");
    };
    ASSERT_EQ(figuras(), "1:130/30 2:140/40");
    {
        kv::ModalScript script;
        script.press("&Sim");
        script.press("&OK");
        f->tbExcluirClick();
    }
    EXPECT_EQ(figuras(), "1:100/0 2:100/0");
    EXPECT_EQ(q(QStringLiteral("select string_agg(concat_ws(' ', estmvprocod, estmvnatcod, estmvesp, "
                               "trim_scale(estmvqtde), trim_scale(estmvuvemult)), ', ' order by estmvcod) from estmv "
                               "where estmvnfcod = %1")
                    .arg(nfcod)),
              "1 S G 5 6, 2 S G 4 10");
}

TEST_F(GravacaoPedido, DeletingTheLatestEntryRestoresCostAndLastEntryFromTheEarlierOnes)
{
    // Two earlier cost-updating entries of the rice: 800 (cost 9) and 700
    // (cost 8).
    tdb.exec(R"(
insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi) values
  (10, 20, 800, '1', 1, 'SA', '2026-05-20'), (10, 20, 700, '1', 1, 'SA', '2026-05-10');
insert into nfi (nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfipprocod, nfipuvessegcod, nfiqtde, nfipuvemult, nficre)
  values (10, 20, 800, '1', 1, 11, 3, 6, 9), (10, 20, 700, '1', 1, 11, 1, 6, 8);
)");
    preparaEntrada();
    ASSERT_TRUE(grava());
    kv::ModalScript script;
    script.press("&Sim");
    script.press("&OK");
    f->tbExcluirClick();
    EXPECT_EQ(q("select estcre::numeric(10,2) || ' ' || estcustoant::numeric(10,2) || ' ' || est_uenfnum || '/' || "
                "est_uenfserie || ' ' || estqtdeue::numeric(10,2) || ' ' || to_char(estdue, 'DD/MM') from est where "
                "estprocod = 1"),
              "9.00 8.00 800/1 18.00 20/05");
}

TEST_F(GravacaoPedido, AnUpdatedEntryIsDeletedOnlyByFunctionOneOrSixteen)
{
    tdb.exec("insert into fun (funparcod, funempparcod, funfunccod) values (101, 10, 5)");
    EXPECT_EQ(kv::ConfereExclusaoAtualizada("NA", 101), QString());
    EXPECT_EQ(kv::ConfereExclusaoAtualizada("SA", 101), "Esta Nota Fiscal já foi atualizada!");
    tdb.exec("update fun set funfunccod = 16 where funparcod = 101");
    EXPECT_EQ(kv::ConfereExclusaoAtualizada("SA", 101), QString());
}

TEST_F(GravacaoPedido, StockNoLongerFreeRefusesTheDeletion)
{
    preparaEntrada();
    ASSERT_TRUE(grava());
    DadosOperacao op;
    CarregaOperacao(1, op);
    const kv::ChaveEntradaPedido chave{4711, "1", 20, 10};
    EXPECT_EQ(kv::ConfereEstoqueExclusaoPedido(chave, op), QString());
    // The rice's units reserved by sales: of 130, 110 reserved and the
    // entry's 30 still blocked leave less than the entry's 30 free.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtderes', 110) from est where estprocod = 1 and estempparcod = 10");
    const QString recusa = kv::ConfereEstoqueExclusaoPedido(chave, op);
    EXPECT_TRUE(recusa.startsWith(" O produto: 1 - ")) << recusa.toStdString();
    EXPECT_TRUE(recusa.contains("\n Qtde. a ser excluída: 30\n Qtde. disponível em estoque: -10")) << recusa.toStdString();
    // An accounting-only operation moves no stock and is not checked.
    op.status = "C";
    EXPECT_EQ(kv::ConfereEstoqueExclusaoPedido(chave, op), QString());
}

// A paid document of the entry's payable refuses the deletion inside its
// transaction: nothing is erased and the order stays received.
TEST_F(GravacaoPedido, APaidPayableRefusesTheDeletion)
{
    preparaEntrada();
    ASSERT_TRUE(grava());
    const QString depois = estado();
    tdb.exec("update doc set docsta = 'BA' where doccod = (select min(doccod) from doc)");
    try {
        kv::ExcluiEntradaPedido({4711, "1", 20, 10}, 500);
        ADD_FAILURE() << "deleted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Não é possível excluir esta nota fiscal pois o financeiro já foi alterado.");
    }
    EXPECT_EQ(estado(), depois);
    EXPECT_EQ(q("select count(*) from doc where docsta = 'BA'"), "1");
}

TEST_F(GravacaoPedido, TwoWorkstationsDeletingTheSameEntryReverseItsStockOnce)
{
    preparaEntrada();
    ASSERT_TRUE(grava());
    const QString depois = q("select string_agg(estqtde::numeric(10,2)::text, ' ' order by estprocod) from est where "
                             "estprocod in (1, 2)");
    ASSERT_EQ(depois, "130.00 140.00");
    // Workstation B deletes the entry: it holds the entry's row and has
    // taken its stock back, not yet committed.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral(
        "select 1 from nf where nfnum = 4711 and nfserie = '1' and nfparcod = 20 and nfempparcod = 10 for update; "
        "select teste_estoque(estempparcod, estprocod, 'estqtde', estqtde - case estprocod when 1 then 30 else 40 end) from est where estprocod in (1, 2) and "
        "estempparcod = 10; delete from nfilote; delete from nfi; delete from nf; select f_tratar_bloqueada(10)"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    EXPECT_THROW(kv::ExcluiEntradaPedido({4711, "1", 20, 10}, 500), Exception);
    terminaB.join();
    EXPECT_EQ(q("select string_agg(estqtde::numeric(10,2)::text, ' ' order by estprocod) from est where estprocod in (1, 2)"),
              "100.00 100.00");
}

TEST_F(GravacaoPedido, AStoredEntryPrintsAsTextOrAsTheReport)
{
    tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101); insert into fun (funparcod, "
             "funempparcod) values (101, 10); update conf set conf_usa_controledelote = 'N', conf_critica_tfrete = 'N' where confempparcod = 10");
    QString tipo = "JATO";
    QStringList rascunhos;
    QString impresso;
    kv::EscolheTipoImpressoraHook = [&] { return tipo; };
    kv::MostraEscolhaImpressora = [](const QString &) {
        kv::EscolhaImpressora e;
        e.escolhida = true;
        e.porta = QStringLiteral("LPT1");
        return e;
    };
    kv::ImprimeRascunhoHook = [&](const QString &sql, const QString &porta, bool anuncia, bool segundaVia, bool quinto) {
        rascunhos << sql.section(" and ", 3) + " @ " + porta + QString(" %1%2%3").arg(int(anuncia)).arg(int(segundaVia)).arg(int(quinto));
        impresso = sql;
    };
    kv::test::ImpressaoRave impressao;
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbImprimirClick();
        EXPECT_EQ(script.last().text.section('\n', 1), "Nestas condições não há o que ser impresso.");
    }
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    recebe(1, "5");
    f->CalculaNota();
    f->QueryNF.FieldByName("nfnum")->SetAsInteger(4711);
    f->QueryNF.FieldByName("nfserie")->SetAsString("AB");
    f->QueryNF.FieldByName("nfdemi")->SetAsDate(QDate(2026, 6, 10));
    f->DBEditEmissaoExit();
    f->ComboModelo->SetItemIndex(1);
    ASSERT_TRUE(grava());

    f->tbImprimirClick();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "NotaFiscal.RAV");
    EXPECT_EQ(impressao.Faltam({"4711", "ALIMENTOS SA", "FOB", "1 - COMPRA", "300,00"}), QStringList());

    // A series with letters is found by the text print.
    tipo = "MATRICIAL";
    f->tbImprimirClick();
    ASSERT_EQ(rascunhos.size(), 1);
    EXPECT_EQ(rascunhos[0], "nfempparcod = 10 and nfparcod = 20 and nfserie = 'AB' and nfnum = 4711 Order by "
                            "nfpvcarcod,nfparcod,nfnum @ LPT1 100");
    // The text layouts read the entry's ICMS, products and total under these
    // names: the statement gives them as this entry stored them.
    const QString totais = "nfbcicms::numeric(10,2) || ' ' || nfvicms::numeric(10,2) || ' ' || nfvp::numeric(10,2) || "
                           "' ' || nfvc::numeric(10,2) || ' ' || nfdemi";
    EXPECT_EQ(q("select " + totais + " from (" + impresso + ") t"),
              q("select " + totais + " from nf where nfnum = 4711 and nfempparcod = 10"));
    EXPECT_NE(q("select " + totais + " from nf where nfnum = 4711 and nfempparcod = 10"), "");
    kv::EscolheTipoImpressoraHook = nullptr;
    kv::MostraEscolhaImpressora = nullptr;
    kv::ImprimeRascunhoHook = nullptr;
}

// The exit date's questions at this screen's thresholds.
TEST(DatasGravacaoPedido, ExitDateQuestionsFollowThisScreensThresholds)
{
    const struct {
        int dias;
        const char *pergunta;
    } casos[] = {{3, ""},
                 {4, "A data de saída pode estar errada. Ela supera em três dias a data de emissão. Deseja continuar?"},
                 {10, "A data de saída pode estar errada. Ela supera em três dias a data de emissão. Deseja continuar?"},
                 {11, "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo "
                      "assim?"}};
    const QDate emissao(2026, 5, 1), agora(2026, 6, 15);
    for (const auto &c : casos) {
        QString perguntada;
        const kv::DialogoConferencia d{[&](const QString &t) {
                                           perguntada = t;
                                           return false;
                                       },
                                       [](const QString &) {}};
        const bool segue = kv::ConfereDatasGravacao(emissao, emissao.addDays(c.dias), agora, d);
        EXPECT_EQ(segue, perguntada.isEmpty()) << c.dias;
        EXPECT_EQ(perguntada, QString::fromUtf8(c.pergunta)) << c.dias;
    }
    QString aviso;
    const kv::DialogoConferencia d{[](const QString &) { return true; }, [&](const QString &t) { aviso = t; }};
    EXPECT_FALSE(kv::ConfereDatasGravacao(emissao, emissao.addDays(-1), agora, d));
    EXPECT_EQ(aviso, "Data de emissão não pode ser posterior à data de saída.");
    EXPECT_FALSE(kv::ConfereDatasGravacao(agora.addDays(1), agora.addDays(1), agora, d));
    EXPECT_EQ(aviso, "Data de emissão não pode ser posterior à data atual.");
}

} // namespace
