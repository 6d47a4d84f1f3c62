// The screen of receiving goods against one purchase order, headless: the
// open orders offered, the header filled from the chosen order, number and
// series by operation type, the received quantity refused above the ordered
// one, "&Gravar" only after "Calcular Nota", and the items, totals and
// instalments the calculation builds from the order.

#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/orders/TFormNFPedCompra.h"
#include "purchasing/orders/PedidoCompra.h"
#include "purchasing/orders/TDMPC.h"
#include "purchasing/tests/ApoioPedidoCompra.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Tests drive TFormNFPedCompra headless against a seeded test database. Each fixture inserts rows,
// builds and shows the form, and tears it down again; each test then picks an order with
// EscolhePedido and posts received quantities through QueryPCI. It runs CalculaNota and checks the
// QueryNF, QueryNFI and QueryNFPg datasets and which buttons are enabled. Message boxes are
// answered by a ModalScript queued before the call that raises them, and its last() text is
// compared from its second line on. TelaLotes rebuilds the form with lot control on, and
// RecebimentoPedido first saves an order through PedidoCompra and TDMPC and then receives it.
struct TelaNFPedCompra : ::testing::Test, kv::test::BancoEntrada {
    // Owned by the fixture: deleted in the destructor, and replaced by TelaLotes, which deletes
    // the first instance before building its own.
    TFormNFPedCompra *f = nullptr;
    TelaNFPedCompra()
    {
        // 500 open, of Alimentos under the purchase with payables, FOB, two
        // lines and a plan of 60 % and 40 %; 501 received; 502 open under the
        // adjustment; 503 open without accounting total.
        tdb.exec(R"(
insert into tc (tccod, tcdes) values (2, 'DEPOSITO');
insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pctipofrete, pcvt, pcvt_prcontabil) values
  (500, 10, 'AA', 20, 1, 'F', 1000, 1000), (501, 10, 'FT', 20, 1, 'C', 10, 10),
  (502, 10, 'AA', 21, 10, 'C', 10, 10), (503, 10, 'AA', 20, 1, 'C', 100, 0);
insert into pci (pcipccod, pcipcempparcod, pciprocod, pciuvessegcod, pciuveun, pciuvemult, pciqtde, pciprcompra,
                 pcialiqicms, pci_valor_vbcicms, pci_custo_vipi, pcivendor) values
  (500, 10, 1, 11, 'FD', 6, 10, 600, 18, 600, 0, 0), (500, 10, 2, 21, 'FD', 10, 4, 400, 12, 400, 0, 0),
  (503, 10, 1, 11, 'FD', 6, 2, 100, 0, 0, 0, 0);
insert into pcpg (pcpgpccod, pcpgpcempparcod, pcpgcod, pcpgvalor, pcpgdvenc, pcpgtccod, pcpgpz, pcpgperc) values
  (500, 10, 1, 600, '2026-07-15', 2, 30, 60), (500, 10, 2, 400, '2026-08-14', 2, 60, 40),
  (503, 10, 1, 100, '2026-07-15', 2, 30, 100);
)");
        // Built only after the inserts, so whatever the form reads while it is constructed already
        // includes the seeded orders.
        f = new TFormNFPedCompra;
        kv::test::showActive(f);
    }
    ~TelaNFPedCompra() override
    {
        delete f;
        // Runs after the form is deleted, so the next test starts with an empty screen registry.
        kv::LimpaRegistroTelas();
    }
    // Walks QueryPCI from its first row to the row of the given product and posts the received
    // quantity through Edit and Post. The form's own checks on pciqtdeent therefore run here, and
    // a refusal, such as 10.6 of 10, throws out of this helper. The quantity is parsed with a dot
    // as decimal separator.
    void recebe(int produto, const char *qtde)
    {
        f->QueryPCI.First();
        while (f->QueryPCI.FieldByName("pciprocod")->AsInteger() != produto)
            f->QueryPCI.Next();
        f->QueryPCI.Edit();
        f->QueryPCI.FieldByName("pciqtdeent")->SetAsDecimal(Decimal::fromString(QString::fromLatin1(qtde)));
        f->QueryPCI.Post();
    }
    // Reads a header field of the note being built, as text.
    QString cab(const char *campo) { return f->QueryNF.FieldByName(campo)->AsString(); }
};

TEST_F(TelaNFPedCompra, TheOrderListOffersOnlyOpenOrdersOfTheCompany)
{
    // An open order of another company is not offered.
    tdb.exec("insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod) values (504, 11, 'AA', 20, 1)");
    // Replacing :0 with '%' lets the filter match every order. 501 (status FT) and 504 (company
    // 11) must drop out, and the rest come in descending number order.
    EXPECT_EQ(noBanco("select string_agg(pccod::text, ' ') from (" + QString(TFormNFPedCompra::SqlBuscaPedido())
                          .replace(":0", "'%'")
                      + ") x"),
              "503 502 500");
}

TEST_F(TelaNFPedCompra, ChoosingAnOrderFillsTheHeaderAndSavingWaitsForTheCalculation)
{
    // Order 500 of company 10: its supplier, operation and freight type FOB ('F') are copied into
    // the header.
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    EXPECT_EQ(f->EditPed->Text(), "500");
    EXPECT_EQ(f->EditForDes->Text(), "ALIMENTOS SA");
    EXPECT_EQ(f->EditCNPJ->Text(), "12345678000195");
    EXPECT_EQ(cab("nfparcod"), "20");
    EXPECT_EQ(cab("nfopnfcod"), "1");
    EXPECT_EQ(cab("nftf"), "F");
    EXPECT_EQ(cab("nfempparcod"), "10");
    // A note entered against an order starts with nf_p_form 'N'.
    EXPECT_EQ(cab("nf_p_form"), "N");
    EXPECT_TRUE(f->DBEditNumero->isEnabled());
    EXPECT_TRUE(f->DBEditSerie->isEnabled());
    EXPECT_TRUE(f->tbCalcular->isEnabled());
    // Saving stays off until a calculation has run, even with the header filled.
    EXPECT_FALSE(f->tbGravar->isEnabled());

    recebe(1, "5");
    recebe(2, "4");
    // Changing quantities alone never enables saving; only CalculaNota does.
    EXPECT_FALSE(f->tbGravar->isEnabled());
    f->CalculaNota();
    EXPECT_TRUE(f->tbGravar->isEnabled());
    // After a successful calculation the roles swap: Gravar on, Calcular off.
    EXPECT_FALSE(f->tbCalcular->isEnabled());
    // Half the rice (300, ICMS 54) and all the beans (400, ICMS 48).
    EXPECT_EQ(f->QueryNFI.RecordCount(), 2);
    EXPECT_EQ(f->QueryNF.FieldByName("nfvp")->AsDecimal(), Decimal(700));
    EXPECT_EQ(f->QueryNF.FieldByName("nfvicms")->AsDecimal(), Decimal(102));
    // The accounting total equals the products value here, 700, with no freight or IPI added on
    // these lines.
    EXPECT_EQ(f->QueryNF.FieldByName("nfvc")->AsDecimal(), Decimal(700));
    // The plan scaled by 700 / 1000.
    ASSERT_EQ(f->QueryNFPg.RecordCount(), 2);
    f->QueryNFPg.First();
    // Each plan value is scaled by 700 / 1000: 600 × 0.7 = 420 for the first, and 400 × 0.7 = 280
    // for the second. The due date and collection type come over from the plan unchanged.
    EXPECT_EQ(f->QueryNFPg.FieldByName("nfpgv")->AsDecimal(), Decimal(420));
    EXPECT_EQ(f->QueryNFPg.FieldByName("nfpgdvenc")->AsDate(), QDate(2026, 7, 15));
    EXPECT_EQ(f->QueryNFPg.FieldByName("nfpgtccod")->AsInteger(), 2);

    // A changed quantity turns saving off again; the calculation repeated
    // replaces the items.
    recebe(2, "2");
    // Editing any received quantity after a calculation brings back the state before it.
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_TRUE(f->tbCalcular->isEnabled());
    f->CalculaNota();
    EXPECT_EQ(f->QueryNFI.RecordCount(), 2);
    // The rice stays at 5 (300) and the beans drop to 2 of 4 (200), so the products come to 500.
    // The item count stays at 2, showing that the earlier items were replaced rather than added
    // to.
    EXPECT_EQ(f->QueryNF.FieldByName("nfvp")->AsDecimal(), Decimal(500));

    {
        kv::ModalScript script;
        script.press("&OK");
        // 10.6 of the 10 ordered is refused with a message and an EAbort, and the script's OK
        // closes the message.
        EXPECT_THROW(recebe(1, "10.6"), EAbort);
        EXPECT_EQ(script.last().text.section('\n', 1), "A Qtde de Entrada não pode ser maior do que a Qtde pedida.");
    }
    // Drops the refused edit still pending in QueryPCI, so the next Edit starts from a clean row.
    f->QueryPCI.Cancel();
    // 10.4 passes where 10.6 did not, and like any change it leaves saving off.
    recebe(1, "10.4");
    EXPECT_FALSE(f->tbGravar->isEnabled());
}

TEST_F(TelaNFPedCompra, AnAdjustmentOrderDisablesNumberAndSeries)
{
    ASSERT_TRUE(f->EscolhePedido(502, 10));
    // Operation 10, used by order 502, is of type "AJ", and that type disables number and series.
    EXPECT_EQ(f->Operacao().tipoOperacao, "AJ");
    EXPECT_FALSE(f->DBEditNumero->isEnabled());
    EXPECT_FALSE(f->DBEditSerie->isEnabled());
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    // Choosing another order re-evaluates the type, so the fields come back on.
    EXPECT_TRUE(f->DBEditNumero->isEnabled());
}

TEST_F(TelaNFPedCompra, AnOrderWithoutAccountingTotalRefusesTheCalculation)
{
    // Order 503 has pcvt_prcontabil 0, the case this test exercises.
    ASSERT_TRUE(f->EscolhePedido(503, 10));
    recebe(1, "1");
    kv::ModalScript script;
    script.press("&OK");
    f->CalculaNota();
    EXPECT_EQ(script.last().text.section('\n', 1),
              "O pedido 503 não tem o valor contábil total: as parcelas não podem ser calculadas a partir do pedido.");
    // The refused calculation leaves the buttons as they were before it: saving still off,
    // calculation still offered.
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_TRUE(f->tbCalcular->isEnabled());
}

TEST_F(TelaNFPedCompra, DelayDaysFollowTheSupplierTermOnlyWhenTheCompanyProrogues)
{
    // Gives supplier 20 a term of 10 days, which is used only once the company setting turns
    // prorogation on.
    tdb.exec("update forn set forpze = 10 where forparcod = 20");
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    f->QueryNF.FieldByName("nfdlan")->SetAsDateTime(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    f->QueryNF.FieldByName("nfdemi")->SetAsDate(QDate(2026, 6, 1));
    // With prorogation off, leaving the emission field sets no delay days and copies the emission
    // date into nfdsai.
    f->DBEditEmissaoExit();
    EXPECT_TRUE(f->QueryNF.FieldByName("nfqtdediasp")->IsNull());
    EXPECT_EQ(f->QueryNF.FieldByName("nfdsai")->AsDate(), QDate(2026, 6, 1));

    tdb.exec("update conf set confprorrogauto = 'S' where confempparcod = 10");
    f->DBEditEmissaoExit();
    // The expected counts match emission plus the supplier's 10 days measured against the 15 June
    // posting. 1 June + 10 = 11 June, 4 days before posting; 6 June + 10 = 16 June, past posting,
    // gives 0 rather than a negative count.
    EXPECT_EQ(f->QueryNF.FieldByName("nfqtdediasp")->AsInteger(), 4);
    f->QueryNF.FieldByName("nfdemi")->SetAsDate(QDate(2026, 6, 6));
    f->DBEditEmissaoExit();
    EXPECT_EQ(f->QueryNF.FieldByName("nfqtdediasp")->AsInteger(), 0);
}

TEST_F(TelaNFPedCompra, TheSearchListsPurchaseEntriesWithAnOrderAndOpensOneWithItsOrder)
{
    // 900 carries order 500 under a purchase; 901 no order; 902 is an
    // adjustment; 903 of another company.
    tdb.exec(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nf_p_form, nfdemi, nfvc) values
  (1, 10, 20, 900, '1', 1, 'N', '2026-06-10', 700), (2, 10, 20, 901, '1', 1, 'N', '2026-06-11', 1),
  (3, 10, 20, 902, '1', 10, 'N', '2026-06-12', 1), (4, 11, 20, 903, '1', 1, 'N', '2026-06-12', 1);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfippcod, nfivt) values
  (1, 1, 11, 10, 20, 900, '1', 500, 700), (2, 1, 11, 10, 20, 901, '1', 0, 1), (3, 1, 11, 10, 20, 902, '1', 500, 1),
  (4, 1, 11, 11, 20, 903, '1', 500, 1);
)");
    // :0 and :1 are the search text and the company. Only 900 qualifies: 901's item has order 0,
    // 902 is under the adjustment operation, and 903 belongs to company 11.
    EXPECT_EQ(noBanco("select string_agg(nfnum::text, ' ') from (" + kv::SqlBuscaEntradaPedido().replace(":0", "'%'")
                          .replace(":1", "10") + ") x"),
              "900");
    // A new entry of the same supplier, number and series is told.
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    f->QueryNF.FieldByName("nfnum")->SetAsInteger(900);
    f->QueryNF.FieldByName("nfserie")->SetAsString("2");
    // Same supplier and number but a different series is not a duplicate.
    EXPECT_FALSE(f->VerificaNotaCadastrada());
    f->QueryNF.FieldByName("nfserie")->SetAsString("1");
    {
        kv::ModalScript script;
        script.press("&OK");
        // Supplier 20, number 900 and series 1 match the stored entry, so the check reports it
        // with a message.
        EXPECT_TRUE(f->VerificaNotaCadastrada());
        EXPECT_EQ(script.last().text.section('\n', 1), "Nota Fiscal já cadastrada.");
    }
    // Drops the header edits before a stored entry is opened into the same datasets.
    f->QueryNF.Cancel();

    // Opens entry 900, series 1, of supplier 20 and company 10. The order is found through the
    // item's nfippcod (500), and QueryPCI lists the order's two lines next to the entry's single
    // item.
    f->AbreEntrada(900, "1", 20, 10);
    EXPECT_EQ(f->EditPed->Text(), "500");
    EXPECT_EQ(f->EditForDes->Text(), "ALIMENTOS SA");
    EXPECT_EQ(f->EditOperacaoDes->Text(), "COMPRA - G");
    EXPECT_EQ(f->QueryNFI.RecordCount(), 1);
    EXPECT_EQ(f->QueryPCI.RecordCount(), 2);
    EXPECT_FALSE(f->tbGravar->isEnabled());
    // A stored entry opens with both saving and calculation off.
    EXPECT_FALSE(f->tbCalcular->isEnabled());
}

TEST_F(TelaNFPedCompra, TypedInstalmentsAreNumberedByDueDateAndAnExistingOneCanBeDeleted)
{
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    recebe(1, "10");
    recebe(2, "4");
    f->CalculaNota();
    ASSERT_EQ(f->QueryNFPg.RecordCount(), 2);
    // Emission date for the due-date questions raised while instalments are typed.
    f->QueryNF.FieldByName("nfdemi")->SetAsDate(QDate(2026, 6, 1));
    // Lists instalments as "code dd/MM/yyyy value", in QueryNFPg order, to compare numbering and
    // values in one string.
    const auto lista = [&] {
        QStringList r;
        for (f->QueryNFPg.First(); !f->QueryNFPg.Eof(); f->QueryNFPg.Next())
            r << f->QueryNFPg.FieldByName("nfpgcod")->AsString() + " "
                     + f->QueryNFPg.FieldByName("nfpgdvenc")->AsDate().toString("dd/MM/yyyy") + " "
                     + f->QueryNFPg.FieldByName("nfpgv")->AsDecimal().toString(2);
        return r.join(", ");
    };
    // "7" with two listed: a new instalment, numbered by its due date.
    f->EditParcela->SetText("7");
    f->EditCobranca->SetText("2");
    f->EditValor->SetText("50");
    f->EditVencimento->SetText("10/07/2026");
    {
        kv::ModalScript script;
        script.press("&Sim");
        // The Enter on the due date adds the instalment once the question is answered with Sim.
        f->EditVencimentoEnter();
    }
    // 10/07 falls before both plan dates, so the new instalment takes number 1 and the others
    // shift to 2 and 3.
    EXPECT_EQ(lista(), "1 10/07/2026 50.00, 2 15/07/2026 600.00, 3 14/08/2026 400.00");
    // Parcela is cleared after a successful add, ready for the next one.
    EXPECT_EQ(f->EditParcela->Text(), "");

    // Leaving "Parcela" on an existing number: altered, its values come
    // into the inputs; deleted, the rest is renumbered.
    {
        kv::ModalScript script;
        script.press("&Alterar");
        f->EditParcela->SetText("3");
        // Answering Alterar loads instalment 3 into the inputs; the value is shown with a comma,
        // "400,00".
        f->EditParcelaExit();
    }
    EXPECT_EQ(f->EditValor->Text(), "400,00");
    EXPECT_EQ(f->EditVencimento->Text(), "14/08/2026");
    {
        kv::ModalScript script;
        script.press("&Excluir").press("&Sim");
        f->EditParcela->SetText("1");
        // Excluir followed by Sim removes the typed instalment 1, and the rest are renumbered from
        // 1 with their values kept.
        f->EditParcelaExit();
    }
    EXPECT_EQ(lista(), "1 15/07/2026 600.00, 2 14/08/2026 400.00");
    // The inputs are emptied after a deletion.
    EXPECT_EQ(f->EditValor->Text(), "");
}

TEST_F(TelaNFPedCompra, TheInstalmentChecksAgainstTheOrdersPlan)
{
    DadosOperacao op;
    op.status = "G";
    op.cped = true;
    const QDate emissao(2026, 6, 1), hoje(2026, 6, 15);
    const struct {
        const char *parcela, *cobranca, *valor, *vencimento;
        const char *mensagem; // empty: nothing asked
        bool passa;
    } casos[] = {
        {"1", "", "10", "01/07/2026", "Informe o Tipo de Cobrança.", false},
        {"1", "2", "", "01/07/2026", "O valor deve ser maior que zero.", false},
        {"1", "2", "10", "01/07/2026", "", true},
        {"1", "2", "10", "02/07/2026",
         "Prazo informado no pedido: 30 dia(s).\nVencimento previsto de acordo com a data de emissão da NF: 01/07/2026\n"
         "Vencimento informado nas condições de pagamento da NF: 02/07/2026\nData de vencimento não confere com a "
         "negociação do pedido.\nDeseja continuar com a entrada mesmo assim?",
         false},
        // Beyond the listed ones the number is the next one (3), which the
        // plan lacks.
        {"9", "2", "10", "31/07/2026",
         "Prazo informado no pedido: 0 dia(s).\nVencimento previsto de acordo com a data de emissão da NF: 30/12/1899\n"
         "Vencimento informado nas condições de pagamento da NF: 31/07/2026\nData de vencimento não confere com a "
         "negociação do pedido.\nDeseja continuar com a entrada mesmo assim?",
         false},
    };
    for (const auto &c : casos) {
        kv::PainelParcelaPedido p{.Parcela = c.parcela, .Cobranca = c.cobranca, .CobrancaDes = {}, .Valor = c.valor,
                                  .Vencimento = c.vencimento};
        kv::CampoParcelaPedido foco;
        kv::ModalScript script;
        // Only cases with a message queue an answer: due-date questions begin with "Prazo" and are
        // answered Não, which makes the check fail; the others are plain notices closed with OK.
        if (*c.mensagem)
            script.press(QString::fromUtf8(c.mensagem).startsWith("Prazo") ? "&Não" : "&OK");
        // The 30-day term of instalment 1 on a 1 June emission expects 1 July, so 01/07 passes
        // silently and 02/07 raises the question.
        EXPECT_EQ(kv::ValidaParcelaPedido(p, op, "500", emissao, 2, hoje, foco), c.passa) << c.vencimento;
        // When no box was shown the expected text is empty, matching the cases whose message field
        // is empty.
        EXPECT_EQ(script.shown().empty() ? QString() : script.last().text.section('\n', 1), QString::fromUtf8(c.mensagem));
    }
}

TEST_F(TelaNFPedCompra, AnExpenseAlreadyStoredIsToldOnLeavingItsSeries)
{
    // Stores expense note 88, series 1, of supplier 21 for company 10.
    tdb.exec("insert into nfod (nfodnfempparcod, nfodforparcod, nfodnum, nfodserie, nfodopnfcod, nfodvc) values "
             "(10, 21, 88, '1', 1, 50)");
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    f->EditDespFornecedor->SetText("21");
    f->EditDespNota->SetText("88");
    f->EditDespSerie->SetText("1");
    kv::ModalScript script;
    script.press("&OK");
    // Leaving the series with supplier 21, number 88 and series 1 matches the stored expense.
    f->EditDespSerieExit();
    EXPECT_EQ(script.last().text.section('\n', 1), "Despesa já lançada no Sistema.");
    f->EditDespNota->SetText("89");
    f->EditDespSerieExit();
    // Number 89 matches nothing, so no second box is shown.
    EXPECT_EQ(script.shown().size(), 1u);
}

struct TelaLotes : TelaNFPedCompra {
    TelaLotes()
    {
        // Turns lot control on for company 10 and stores lot "VELHO" of product 1, with id 900 and
        // classification A.
        tdb.exec("update conf set conf_usa_controledelote = 'S' where confempparcod = 10;"
                 "insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltclassificacao) values (900, 'VELHO', 1, 10, 'A')");
        // The form is rebuilt after the update, so the new instance starts with lot control on, as
        // ControleLote() confirms in the tests.
        delete f;
        f = new TFormNFPedCompra;
        kv::test::showActive(f);
    }
    // Types a lot number and quantity and fires the quantity's Enter handler, which records the
    // use against the current QueryNFI item.
    void usa(const char *numero, const char *qtde)
    {
        f->EditLoteNumero->SetText(numero);
        f->EditLoteQtde->SetText(qtde);
        f->EditLoteQtdeEnter();
    }
};

TEST_F(TelaLotes, AnItemIsSplitOverAStoredLotAndANewOneRegisteredOnTheSpot)
{
    ASSERT_TRUE(f->ControleLote());
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    recebe(1, "10");
    f->CalculaNota();
    f->QueryNFI.First();
    {
        kv::ModalScript script;
        script.press("&OK");
        // A blank number is refused with a message before any lookup.
        usa("", "2");
        EXPECT_EQ(script.last().text.section('\n', 1), "Preencha o campo Número");
    }
    // A stored lot is used at once, taking its id and classification from the lot row.
    usa("VELHO", "4");
    ASSERT_EQ(f->Lotes.Usos.size(), 1u);
    EXPECT_EQ(f->Lotes.Usos[0].id, 900);
    EXPECT_EQ(f->Lotes.Usos[0].classificacao, "A");

    // An unknown number adds no use yet: it opens the lot data panel with the number filled in and
    // saving enabled.
    usa("NOVO1", "6");
    EXPECT_EQ(f->Lotes.Usos.size(), 1u);
    EXPECT_TRUE(f->bbLoteGravar->isEnabled());
    EXPECT_EQ(f->EditDadosNumero->Text(), "NOVO1");
    f->EditClassificacao->SetText("B");
    f->DateValidade->SetDate(QDate(2027, 1, 31));
    f->bbLoteGravar->Click();
    EXPECT_FALSE(f->bbLoteGravar->isEnabled());
    ASSERT_EQ(f->Lotes.Usos.size(), 2u);
    // Id 0 marks a lot not yet stored. mult 6 matches the multiplier of rice's unit on the order.
    EXPECT_EQ(f->Lotes.Usos[1].id, 0);
    EXPECT_EQ(f->Lotes.Usos[1].qtde, 6);
    EXPECT_EQ(f->Lotes.Usos[1].mult, 6);
    EXPECT_EQ(f->Lotes.Usos[1].validade, QDate(2027, 1, 31));
    // The 4 + 6 split covers the 10 rice received, so the check returns no message.
    EXPECT_EQ(kv::ConfereLotesItens(TFormNFPedCompra::Linhas(f->QueryNFI), f->Lotes.Usos), QString());
}

// An order saved on the purchase-order screen's rules is received here
// with nothing filled by hand.
struct RecebimentoPedido : ::testing::Test, kv::test::BancoPedidoCompra {
    // Declared before pedido, which is built from it, so member order constructs it first.
    TDMPC dm{nullptr};
    kv::PedidoCompra pedido{dm};
    TFormNFPedCompra *f = nullptr;
    RecebimentoPedido()
    {
        // Opens QueryPC with its own SQL and 0 as the parameter, so the dataset is open before
        // pedido.Novo() runs.
        kv::AbreComValores(dm.QueryPC, dm.QueryPC.SQL.Text(), {0});
        f = new TFormNFPedCompra;
        kv::test::showActive(f);
    }
    ~RecebimentoPedido() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
};

TEST_F(RecebimentoPedido, AnOrderFromTheOrderScreenIsCalculatedWithItsInstalments)
{
    pedido.Novo();
    dm.QueryPC.FieldByName("pcforparcod")->SetAsInteger(20);
    dm.QueryPC.FieldByName("pcopnfcod")->SetAsInteger(2);
    ASSERT_TRUE(pedido.CarregarPadroesFornecedor());
    kv::GravarItem(dm, arroz("2"));
    kv::GravarItem(dm, feijao("3", "40"));
    pedido.GerarParcelas(QStringLiteral("DEPOSITO"));
    // No answers are queued, so any message box raised while the order is saved goes unanswered by
    // the test.
    kv::ModalScript respostas;
    ASSERT_TRUE(pedido.Gravar(QString(), QStringLiteral("DEPOSITO")));
    // The number the saved order received, used to pick it on the receiving screen.
    const int numero = dm.Pedido();

    ASSERT_TRUE(f->EscolhePedido(numero, 10));
    EXPECT_EQ(f->QueryPCI.RecordCount(), 2);
    for (f->QueryPCI.First(); !f->QueryPCI.Eof(); f->QueryPCI.Next()) {
        f->QueryPCI.Edit();
        // Receives every line in full by copying the ordered quantity into the received one.
        f->QueryPCI.FieldByName("pciqtdeent")->SetAsDecimal(f->QueryPCI.FieldByName("pciqtde")->AsDecimal());
        f->QueryPCI.Post();
    }
    f->CalculaNota();
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_EQ(f->QueryNFI.RecordCount(), 2);
    // Rice 120 with 6 of freight and 12 of IPI, beans 120.
    EXPECT_EQ(f->QueryNF.FieldByName("nfvp")->AsDecimal(), Decimal(240));
    EXPECT_EQ(f->QueryNF.FieldByName("nfvf")->AsDecimal(), Decimal(6));
    EXPECT_EQ(f->QueryNF.FieldByName("nfvipi")->AsDecimal(), Decimal(12));
    // 120 + 6 + 12 + 120 = 258.
    EXPECT_EQ(f->QueryNF.FieldByName("nfvc")->AsDecimal(), Decimal(258));
    std::vector<kv::ParcelaNota> parcelas;
    for (f->QueryNFPg.First(); !f->QueryNFPg.Eof(); f->QueryNFPg.Next())
        parcelas.push_back({f->QueryNFPg.FieldByName("nfpgcod")->AsInteger(), f->QueryNFPg.FieldByName("nfpgv")->AsDecimal(),
                            f->QueryNFPg.FieldByName("nfpgdvenc")->AsDate(), f->QueryNFPg.FieldByName("nfpgtccod")->AsInteger()});
    ASSERT_EQ(parcelas.size(), 2u);
    EXPECT_EQ(parcelas[0].vencimento, QDate(2026, 7, 15));
    // The instalments built from the order's plan add up to the 258 total, so the check returns no
    // message.
    EXPECT_EQ(kv::ConfereTotalParcelas(parcelas, Decimal(258)), QString());
}

} // namespace

namespace {

TEST_F(TelaLotes, ANewLotIsRenamedIntoItsUsesAndLeavesWithItsLastUse)
{
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    recebe(1, "10");
    f->CalculaNota();
    f->QueryNFI.First();
    usa("NOVO1", "6");
    // Leaving the lot's data while it is registered is refused.
    {
        kv::ModalScript script;
        script.press("&OK");
        // While a new lot's data is open and unsaved, leaving the panel is refused with a message.
        EXPECT_FALSE(f->DadosLoteExit());
        EXPECT_EQ(script.last().text.section('\n', 1), "É necessário gravar ou cancelar as alterações nesse lote.");
    }
    f->bbLoteGravar->Click();
    usa("VELHO", "4");
    ASSERT_EQ(f->GridUsosLote->RowCount(), 2);
    f->GridUsosLote->SetRow(0);
    ASSERT_EQ(f->GridUsosLote->Cells(0, 0), "NOVO1");
    // A lot registered during this entry can be edited; the stored VELHO in row 1 cannot.
    EXPECT_TRUE(f->bbLoteEditar->isEnabled());
    f->GridUsosLote->SetRow(1);
    EXPECT_FALSE(f->bbLoteEditar->isEnabled());

    f->GridUsosLote->SetRow(0);
    f->bbLoteEditar->Click();
    // The first exit after "Editar" passes, the next is refused.
    EXPECT_TRUE(f->DadosLoteExit());
    {
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(f->DadosLoteExit());
    }
    f->EditDadosNumero->SetText("NOVO2");
    f->EditClassificacao->SetText("C");
    f->bbLoteGravar->Click();
    // Renaming the new lot changes the number shown for its use, and the classification follows
    // into the use.
    EXPECT_EQ(f->GridUsosLote->Cells(0, 0), "NOVO2");
    // The lot list holds the renamed new lot plus VELHO, still 2 entries.
    ASSERT_EQ(f->Lotes.Lotes.size(), 2u);
    EXPECT_EQ(f->Lotes.Usos[0].classificacao, "C");

    // Removing the new lot's only use also drops the lot, leaving VELHO alone.
    f->RemoveUsoLote(0);
    EXPECT_EQ(f->GridUsosLote->RowCount(), 1);
    ASSERT_EQ(f->Lotes.Lotes.size(), 1u);
    EXPECT_EQ(f->Lotes.Lotes[0].numero, "VELHO");
}

TEST_F(TelaNFPedCompra, TheHeaderFieldsCheckThePostingDateAndFillTheOtherValues)
{
    ASSERT_TRUE(f->EscolhePedido(500, 10));
    recebe(1, "10");
    f->CalculaNota();
    // Products 600, ICMS base 600, discount 0: nothing left over.
    f->QueryNF.FieldByName("nfvoutros")->Clear();
    f->QueryNF.FieldByName("nfbcicms")->SetAsDecimal(Decimal(500));
    f->QueryNF.FieldByName("nfvodesc")->SetAsDecimal(Decimal(20));
    f->DescontoExit();
    // Others = products − ICMS base − discount: 600 − 500 − 20 = 80.
    EXPECT_EQ(f->QueryNF.FieldByName("nfvoutros")->AsDecimal(), Decimal(80));
    f->QueryNF.FieldByName("nfvoutros")->Clear();
    f->QueryNF.FieldByName("nfvodesc")->SetAsDecimal(Decimal(200));
    f->DescontoExit();
    // 600 − 500 − 200 would be −100, and the field is left at Decimal() instead.
    EXPECT_EQ(f->QueryNF.FieldByName("nfvoutros")->AsDecimal(), Decimal());

    f->QueryNF.FieldByName("nfdlan")->SetAsDateTime(QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
    kv::ModalScript script;
    script.press("&OK");
    // OnExit is called with a null sender.
    f->DBEditLancamento->OnExit(nullptr);
    // A posting date after today is refused on leaving the field.
    EXPECT_EQ(script.last().text.section('\n', 1), "A data de lançamento não pode ser posterior à data atual.");
}

} // namespace
