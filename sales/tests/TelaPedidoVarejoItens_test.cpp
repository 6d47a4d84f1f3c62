// The retail and approval order screens, headless, entering items, giving
// the order a discount, searching, deleting and saving: the screens' side
// of the item, discount, search and save rules (which edits they read and
// fill, where the focus goes, what the status bar and the totals show).

#include "core/GanchosFaturamento.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasBematech.h"
#include "core/RotinasForm.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
#include "core/tests/ApoioBusca.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/varejo/TFormPVAprov.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "sales/tests/ApoioPedidoVarejo.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QPointer>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

using kv::TelaPedidoVarejo;
using kv::TelaPV;
using kv::test::dv;

// Returns an empty string when no dialog was shown. Otherwise it returns the last dialog's text
// without its first line, which is the part the tests compare.
QString corpoMensagem(const kv::ModalScript &s)
{
    return s.shown().empty() ? QString() : s.last().text.section(QLatin1Char('\n'), 1, -1);
}

// Each test gets the retail products and a new sequence. The save tests expect the first saved
// order to get code 1.
struct TelaPVItens : ::testing::Test, kv::test::BancoPedidoVarejo {
    QPointer<TelaPedidoVarejo> tela;

    TelaPVItens()
    {
        kv::test::CriaProdutosVarejo(tdb);
        tdb.exec("create sequence seq_pv10");
        // Search answers are shared state. They are cleared here and again in the destructor so
        // that a leftover answer cannot reach another test.
        apoiobusca::BancoBusca::limpaEstado();
    }
    ~TelaPVItens() override
    {
        delete tela.data();
        // A save that failed midway may leave a transaction owner. Undoing it keeps the next test
        // from starting inside an open transaction.
        if (TControleTransacao::Dono())
            TControleTransacao::DesfazerTransacao(TControleTransacao::Dono());
        // The deletion test registers the screens' deletion origins. Removing both keeps the
        // registrations from outliving the test.
        kv::RetiraExclusao(QStringLiteral("formpv"));
        kv::RetiraExclusao(QStringLiteral("formpvbalcao"));
        apoiobusca::BancoBusca::limpaEstado();
    }
    TelaPedidoVarejo *abre(TelaPV t)
    {
        // Same common-type cast as in the other fixture's abre.
        tela = t == TelaPV::Varejo ? static_cast<TelaPedidoVarejo *>(new TFormPVvarejo) : new TFormPVAprov;
        kv::test::showActive(tela);
        return tela;
    }
    TField *campo(const char *nome) const { return tela->QueryPV.FieldByName(QString::fromLatin1(nome)); }
    // A new order of customer 50 on 30 days, the focus on the programmed
    // date.
    TelaPedidoVarejo *novo(TelaPV t)
    {
        // tbNovoClick leaves QueryPV in insert. The approval screen also needs representative 60,
        // and CarregaCliente must run after the customer is set so the header is filled from it.
        abre(t)->tbNovoClick(nullptr);
        if (t == TelaPV::Aprovacao)
            campo("pvparcod")->SetAsInteger(60);
        campo("pvcliparcod")->SetAsInteger(50);
        tela->CarregaCliente();
        campo("pvppcod")->SetAsInteger(2);
        campo("pvtccod")->SetAsInteger(1);
        campo("pvopnfcod")->SetAsInteger(211);
        tela->PageControl1->SetActivePage(tela->TabItens);
        tela->DBEditProgramado->SetFocus();
        // Lets the focus change take effect before the tests ask which control has the focus.
        QCoreApplication::processEvents();
        return tela;
    }
    // The product code typed into the entry and left.
    void digitaProduto(const QString &codigo)
    {
        LembrarCodigo = true;
        // Enter, type, then leave. The loading runs on the exit, just as when the user tabs out of
        // the field.
        tela->EditCodProEnter(nullptr);
        tela->EditCodPro->SetText(codigo);
        tela->EditCodProExit(tela->EditCodPro);
    }
    // The quantity typed and confirmed with Enter.
    void confirma(const QString &quantidade)
    {
        // The quantity field is focused first because the Enter handler works on the field the
        // user is in. Character 13 is Enter.
        tela->EditQtde->SetFocus();
        QCoreApplication::processEvents();
        tela->EditQtde->SetText(quantidade);
        QChar enter(13);
        tela->EditQtdeKeyPress(nullptr, enter);
    }
    QString painel(int i) const { return tela->StatusBar1->Panels(i)->Text(); }
    // The control the screen gave the focus (a dialog shown in between may
    // have left the window inactive).
    bool focado(QWidget *controle) const { return tela->focusWidget() == controle; }
};

TEST_F(TelaPVItens, RetailEntryLoadsWritesReplacesAndDeletesItems)
{
    novo(TelaPV::Varejo);
    // Loading customer 50 chose price book 5.
    ASSERT_EQ(tela->LivroPreco, 5);
    {
        // Two sellable packagings: the list decides; then the loading
        // fills the values and moves on to the quantity.
        kv::ModalScript script;
        // Product 1 has two sellable packagings, so exactly one list appears. Picking 101 fills
        // the values and a default quantity of 1.
        script.answer(apoiobusca::escolhe(QStringLiteral("Embalagem"), 101));
        digitaProduto(QStringLiteral("1"));
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(tela->EditEmb->Text(), "101");
    EXPECT_EQ(tela->EditValor->Text() + "|" + tela->EditVunvend->Text() + "|" + tela->EditEstoque->Text() + "|"
                  + tela->EditQtde->Text(),
              "33,0000|33,0000|20|1");
    EXPECT_TRUE(focado(tela->EditQtde));
    confirma(QStringLiteral("2"));
    EXPECT_EQ(tela->QueryPVI.RecordCount(), 1);
    // Two at 33,00 gives an item total of 66,00.
    EXPECT_EQ(tela->Edit11->Text(), "66,00");
    ASSERT_EQ(tela->DBGrid2->ColumnCount(), 7);
    EXPECT_EQ(tela->DBGrid2->Columns(4)->Title()->Caption(), "Vl. Bruto");
    EXPECT_EQ(tela->QueryPVI.FieldByName(QStringLiteral("pvivv"))->DisplayText(), "33,0000");
    EXPECT_EQ(painel(3), "Qtde de Ítens: 1");
    EXPECT_EQ(painel(2), "PESO TOTAL: 13");
    // After the write the entry fields are cleared and the focus goes back to the code, ready for
    // the next item.
    EXPECT_EQ(tela->EditCodPro->Text() + tela->EditValor->Text(), "");
    EXPECT_TRUE(focado(tela->EditCodPro));

    // One packaging fills itself; the same code typed again with leading
    // zeros brings back what it showed and loads nothing.
    digitaProduto(QStringLiteral("2"));
    EXPECT_EQ(tela->EditProDes->Text(), "FEIJAO VOVO FD 10");
    tela->EditValor->SetText(QStringLiteral("99"));
    {
        kv::ModalScript script;
        // "0002" is the same code as "2", so nothing is reloaded and the 99 typed over the value
        // survives.
        digitaProduto(QStringLiteral("0002"));
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_EQ(tela->EditProDes->Text() + "|" + tela->EditEmb->Text() + "|" + tela->EditValor->Text(),
              "FEIJAO VOVO FD 10|201|99");

    // An item already in the order: deleted after the two questions.
    tela->GroupBox1Exit(nullptr);
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("Embalagem"), 101));
        // Since product 1 is already in the order, the screen offers "&Excluir" and then asks for
        // confirmation. Both answers lead to the deletion and the zeroed totals.
        script.press(QStringLiteral("&Excluir")).press(QStringLiteral("&Sim"));
        digitaProduto(QStringLiteral("1"));
        EXPECT_EQ(corpoMensagem(script), "Tem certeza que deseja excluir?");
    }
    EXPECT_EQ(tela->QueryPVI.RecordCount(), 0);
    EXPECT_EQ(campo("pvqtdetitens")->AsInteger(), 0);
    EXPECT_EQ(painel(3), "Qtde de Ítens: 0");
    EXPECT_EQ(tela->Edit11->Text() + "|" + tela->Edit10->Text(), "0,00|0,00");
}

TEST_F(TelaPVItens, EntryWantsRepresentativeAndCustomerAndRefusesWithFocus)
{
    novo(TelaPV::Varejo);
    // Without a customer the entry refuses the product. It clears the code and sends the focus to
    // the header field that must be filled.
    campo("pvcliparcod")->Clear();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        digitaProduto(QStringLiteral("2"));
        EXPECT_EQ(corpoMensagem(script), "Informe o cliente deste pedido");
        EXPECT_EQ(tela->EditCodPro->Text(), "");
        EXPECT_TRUE(focado(tela->DBEdit4));
    }
    campo("pvcliparcod")->SetAsInteger(50);
    tela->PageControl1->SetActivePage(tela->TabItens);
    digitaProduto(QStringLiteral("2"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // "2,5" is refused because only whole quantities are configured. Nothing is written and
        // the focus stays on the quantity.
        confirma(QStringLiteral("2,5"));
        EXPECT_TRUE(corpoMensagem(script).startsWith("O sistema está configurado para utilizar somente quantidades"));
    }
    EXPECT_EQ(tela->QueryPVI.RecordCount(), 0);
    EXPECT_TRUE(focado(tela->EditQtde));
    // A promotional price cannot be changed.
    tdb.exec("insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, promtipovalor) values "
             "(4, 'OFERTA', 'A', current_date, current_date, 'P', 'F')");
    tdb.exec("insert into promocaoi (promipromcod, promiprocod, promivalor) values (4, 2, 11.5)");
    tela->GroupBox1Exit(nullptr);
    digitaProduto(QStringLiteral("2"));
    EXPECT_TRUE(tela->EditVunvend->ReadOnly());
    EXPECT_TRUE(tela->EditDesconto->ReadOnly());
    // Leaving the group unlocks them again for the next product.
    tela->GroupBox1Exit(nullptr);
    EXPECT_FALSE(tela->EditVunvend->ReadOnly());
}

TEST_F(TelaPVItens, ApprovalEntryKeepsTheTotalAndTheWeightPerItem)
{
    novo(TelaPV::Aprovacao);
    digitaProduto(QStringLiteral("2"));
    // The approval screen shows values with two decimals, where the retail screen shows four.
    EXPECT_EQ(tela->EditValor->Text() + "|" + tela->EditVunvend->Text() + "|" + tela->EditDesconto->Text(),
              "13,00|13,00|0,00");
    confirma(QStringLiteral("3"));
    // 3 × 13,00 = 39. The approval screen counts items in panel 0, while the retail screen uses
    // panel 3.
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("39"));
    EXPECT_EQ(painel(0), "Qtde de Ítens: 1");
    EXPECT_EQ(painel(2), "PESO TOTAL: 30,6");
    EXPECT_EQ(tela->QueryPVI.FieldByName(QStringLiteral("ProDes"))->AsString(), "FEIJAO VOVO FD 10");
    ASSERT_EQ(tela->DBGrid2->ColumnCount(), 12);
    EXPECT_EQ(tela->DBGrid2->Columns(6)->Title()->Caption(), "Desc.(%)");
    EXPECT_EQ(tela->QueryPVI.FieldByName(QStringLiteral("ValorTotal"))->AsDecimal(), dv("39"));
    // With items, representative and customer stay.
    EXPECT_FALSE(tela->Panel7->isEnabled());
    EXPECT_FALSE(tela->Panel8->isEnabled());
}

TEST_F(TelaPVItens, RetailOrderDiscountRefusedOrSpread)
{
    novo(TelaPV::Varejo);
    digitaProduto(QStringLiteral("2"));
    confirma(QStringLiteral("5"));
    // 5 × 13,00 = 65,00.
    ASSERT_EQ(tela->Edit11->Text(), "65,00");
    tela->DescontoValorEnter(tela->DBEdit19);
    // A discount equal to the whole order is refused because it must be strictly smaller. The
    // field is reset to 0 and the focus returns to it.
    campo("pvdesc")->SetAsInteger(65);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->DescontoValorExit(tela->DBEdit19);
        EXPECT_EQ(corpoMensagem(script), "Só é possível conceder um desconto menor que o valor do pedido");
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_EQ(campo("pvdesc")->AsDecimal(), dv("0"));
    EXPECT_TRUE(focado(tela->DBEdit19));
    tela->DescontoValorEnter(tela->DBEdit19);
    // 6.5 of 65 is 10 %. The total becomes 58.5 and each item's served unit value becomes 13 × 0,9
    // = 11.7.
    campo("pvdesc")->SetAsDecimal(dv("6.5"));
    tela->DescontoValorExit(tela->DBEdit19);
    EXPECT_EQ(tela->Edit10->Text(), "10,00");
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("58.5"));
    EXPECT_EQ(tela->QueryPVI.FieldByName(QStringLiteral("pvivvate"))->AsDecimal(), dv("11.7"));
    // The percentage field, left unchanged, does nothing.
    tela->Edit10Enter(tela->Edit10);
    tela->Edit10Exit(tela->Edit10);
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("58.5"));
}

TEST_F(TelaPVItens, SearchShowsTheChosenOrderWithItsSubtotal)
{
    pedido(5, "AA", 50);
    // Order 5 asks for 4 × 30 = 120.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, pviqtdeate, pvivv) values "
             "(10, 5, 1, 101, 4, 4, 30)");
    pedido(6, "AP", 50);
    tdb.exec("update pv set pvvtate = 0 where pvcod = 6");
    abre(TelaPV::Varejo);
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("pvcod"), 5));
        tela->tbBuscarClick(nullptr);
    }
    EXPECT_EQ(tela->CodigoPedido(), 5);
    EXPECT_EQ(tela->EditCliDes->Text(), "MERCADO AZUL");
    // 100 served of 120: 17 % without decimals.
    EXPECT_EQ(tela->Edit11->Text() + "|" + tela->Edit10->Text(), "120,00|17");
    EXPECT_EQ(tela->LivroPreco, 5);
    {
        // An order without items shows no percentage.
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("pvcod"), 6));
        tela->tbBuscarClick(nullptr);
    }
    // With no items the requested total is 0, and the percentage shows 0.
    EXPECT_EQ(tela->Edit11->Text() + "|" + tela->Edit10->Text(), "0,00|0");
    {
        // Cancelled: the order stays.
        kv::ModalScript script;
        script.answer(apoiobusca::cancela());
        tela->tbBuscarClick(nullptr);
    }
    // A cancelled search keeps the order already on screen.
    EXPECT_EQ(tela->CodigoPedido(), 6);
}

TEST_F(TelaPVItens, DeletionNamesTheHolderOrGoesThroughTheDialog)
{
    kv::RegistraExclusaoPedido();
    pedido(5, "AA", 50);
    abre(TelaPV::Aprovacao)->MostraPedido(5, 10);
    {
        // A second connection marks order 5 as in use by user 60, so the screen's connection sees
        // another holder. vuzov is pointed back at db at once.
        TDatabase outra;
        outra.SetConnectionString(tdb.conninfo());
        outra.Open();
        vuzov = &outra;
        ASSERT_TRUE(kv::MarcaPedidoEmUso(10, 5, 60, false));
        vuzov = &db;
    }
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->tbExcluirClick(nullptr);
        // Exactly one dialog naming the holder, and the delete button stays enabled.
        EXPECT_EQ(corpoMensagem(script), "Exclusão Rejeitada. Pedido está sendo manipulado pelo usuário :RCA SESSENTA!");
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_TRUE(tela->tbExcluir->Enabled());
    tdb.exec("update pv set pvusuparcodalterando = 0, pvvt = 77");
    {
        kv::ModalScript script;
        // With no holder, deletion goes through the dialog for origin "formpv". Cancelling it
        // still makes the screen reload the order, which picks up pvvt 77.
        script.with<TFormExc>([&](TFormExc &d) {
            EXPECT_EQ(d.Origem, "formpv");
            d.done(mrCancel);
        });
        tela->tbExcluirClick(nullptr);
    }
    // Cancelled, yet the order is read again and "&Excluir" stays off.
    EXPECT_EQ(campo("pvvt")->AsDecimal(), dv("77"));
    EXPECT_FALSE(tela->tbExcluir->Enabled());
}

TEST_F(TelaPVItens, SaveChecksTheFocusedCodeAndTheOrderBeforePosting)
{
    novo(TelaPV::Varejo);
    // A code typed in the focused header field that does not exist.
    tela->DBEdit4->SetFocus();
    QCoreApplication::processEvents();
    tela->DBEdit4->SetText(QStringLiteral("999"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->tbGravarClick(nullptr);
        EXPECT_TRUE(corpoMensagem(script).startsWith("Código \"")) << corpoMensagem(script).toStdString();
        EXPECT_TRUE(corpoMensagem(script).endsWith("\" inexistente!"));
    }
    EXPECT_EQ(tela->QueryPV.State(), dsInsert);
    campo("pvcliparcod")->SetAsInteger(50);
    tela->DBEditProgramado->SetFocus();
    QCoreApplication::processEvents();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->tbGravarClick(nullptr);
        // The item check comes before any transaction is opened, so a refusal leaves no
        // transaction owner.
        EXPECT_EQ(corpoMensagem(script), "Um Pedido deve ter ao menos um Item lançado.");
    }
    EXPECT_EQ(tela->QueryPV.State(), dsInsert);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);

    // Accepted: the order is written; without an invoicing engine in this
    // version it stays approved, and the screen leaves the insert.
    digitaProduto(QStringLiteral("2"));
    // 2 × 13,00 = 26,00.
    confirma(QStringLiteral("2"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->tbGravarClick(nullptr);
        EXPECT_TRUE(corpoMensagem(script).contains("não está disponível nesta versão"));
    }
    // Gravacao keeps that this was an insert and which code was generated, even though the missing
    // invoicing routine was reported.
    EXPECT_TRUE(tela->Gravacao.inserindo);
    EXPECT_EQ(tela->Gravacao.codigoGerado, 1);
    EXPECT_EQ(tela->Edit11->Text(), "26,00");
    EXPECT_NE(tela->QueryPV.State(), dsInsert);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_EQ(noBanco("select pvcod || '/' || pvsta from pv"), "1/AA");
}

TEST_F(TelaPVItens, FiscalCouponReadsThePrintersSerialNumber)
{
    // The test fiscal printer library is loaded here and registered under the Bematech key. Its
    // two test functions set the serial answer and count the reads.
    void *biblioteca = dlopen(KV_TEST_IMPRESSORA_FISCAL, RTLD_NOW);
    ASSERT_NE(biblioteca, nullptr);
    GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), KV_TEST_IMPRESSORA_FISCAL);
    const auto define = reinterpret_cast<void (*)(int)>(dlsym(biblioteca, "teste_define_serie"));
    const auto leituras = reinterpret_cast<int (*)()>(dlsym(biblioteca, "teste_leituras_serie"));
    // Operation 216 with species "CF", sold with a CPF for company 10, makes the save go through
    // the fiscal coupon path.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, opnfsit) "
             "values (216, 'CUPOM', 'S', 'VE', 'CF', 1, 'G', 'A')");
    tdb.exec("insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 216, 'S')");
    novo(TelaPV::Varejo);
    campo("pvopnfcod")->SetAsInteger(216);
    campo("pv_cnpjcpf_ecf")->SetAsString(QStringLiteral("12345678901"));
    digitaProduto(QStringLiteral("2"));
    confirma(QStringLiteral("1"));
    // The printer switched off: its message, and the order stays in insert.
    define(-6);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("OK"));
        tela->tbGravarClick(nullptr);
        EXPECT_EQ(script.last().text, "Impressora Desligada ou Desconectada");
    }
    EXPECT_EQ(tela->QueryPV.State(), dsInsert);
    define(1);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->tbGravarClick(nullptr);
    }
    // With the serial answered, the save reads it exactly once and finishes the insert.
    EXPECT_EQ(leituras(), 1);
    EXPECT_NE(tela->QueryPV.State(), dsInsert);
    dlclose(biblioteca);
}

TEST_F(TelaPVItens, ApprovalChangeKeepsTheStoredOrderForTheSave)
{
    pedido(5, "AA", 50);
    // Null freight and insurance check that the screen shows them as 0.
    tdb.exec("update pv set pvfrete = null, pv_seguro = null where pvcod = 5");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, pviqtdeate, pvivv, "
             "pvivvate, pviuvemult) values (10, 5, 1, 101, 2, 2, 30, 30, 12)");
    abre(TelaPV::Aprovacao)->MostraPedido(5, 10);
    tela->tbAlterarClick(nullptr);
    ASSERT_EQ(tela->QueryPV.State(), dsEdit);
    // Alterar stores the previous status and served total, so the save can compare against them.
    EXPECT_EQ(tela->StatusAnterior, "AA");
    EXPECT_EQ(tela->ValorAtendidoAnterior, dv("100"));
    // What the order reserves (2 boxes of 12) and no line snapshot.
    EXPECT_EQ(QtdeReservadaLista(tela->ListaReserva, 1, 101), dv("24"));
    EXPECT_TRUE(tela->ListaItens.itens.empty());
    EXPECT_EQ(campo("pvfrete")->AsString() + "|" + campo("pv_seguro")->AsString(), "0|0");
}

// The screen's side of the processing after the post: what the user sees,
// and the retail finalisation at the counter with a recording engine.
TEST_F(TelaPVItens, RetailSaveWritesInvoicesAndOpensTheSettlement)
{
    configura("conf_efetiva_pvvarejo = 'S'");
    QStringList chamadas;
    // Records filter, mode and the automatic-effectivation flag. It then writes invoice 77 with an
    // open instalment of 24, so the settlement tab has something to show, and reports success.
    kv::FaturaPedidosHook = [&](int, int empresa, int, int, int, const QString &filtro, const QString &modo, bool) {
        chamadas << filtro + u'/' + modo + u'/' + QString::number(kv::EfetivacaoAutomaticaFaturamento);
        tdb.exec(QStringLiteral(
                     "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdlan, nfhlan) "
                     "values (77, %1, 50, 77, '1', 'NA', 211, now(), now());"
                     "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfippcod) values (77, 2, 201, 1);"
                     "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, cprnfcod) "
                     "values (10, 1, 'CRC', 50, 77, '1', 77);"
                     "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta) values "
                     "(10, 1, 1, 24, 'A')")
                     .arg(empresa));
        return true;
    };
    kv::ImprimeNotaFiscalBalcaoHook = [&](const QString &filtro, const QString &) { chamadas << filtro; };
    novo(TelaPV::Varejo);
    digitaProduto(QStringLiteral("2"));
    confirma(QStringLiteral("2"));
    {
        kv::ModalScript script;
        tela->tbGravarClick(nullptr);
        // A retail save that succeeds shows no dialog. Any message would be printed here.
        EXPECT_TRUE(script.shown().empty()) << corpoMensagem(script).toStdString();
    }
    kv::FaturaPedidosHook = {};
    kv::ImprimeNotaFiscalBalcaoHook = {};
    EXPECT_EQ(chamadas, (QStringList{"pvcod in (1)/balcao_pvvarejo/0",
                                     "nfnum = 77 and nfserie = '1' and nfparcod = 50 and nfempparcod = 10"}));
    EXPECT_EQ(noBanco("select pvsta || '/' || pvusuparcodalterando from pv where pvcod = 1"), "FN/0");
    // The status history holds AA and then FN. ctid breaks ties between rows with the same time.
    EXPECT_EQ(noBanco("select string_agg(pvspvsta, ',' order by pvsdhi, ctid) from pvs where pvspvcod = 1"), "AA,FN");
    EXPECT_EQ(noBanco("select trim_scale(estqtderes) from est where estprocod = 2"), "20");
    // The order has left the screen; the settlement tab shows its invoice.
    EXPECT_TRUE(tela->QueryPV.IsEmpty());
    EXPECT_EQ(tela->UltimoPedidoFaturado, 1);
    EXPECT_EQ(tela->PageControl1->ActivePage(), tela->TabEfetivacao);
    EXPECT_EQ(tela->DBGridCPRPG->DataSource()->DataSet()->RecordCount(), 1);
    EXPECT_EQ(painel(0), "Pedido gravado com sucesso.");
    EXPECT_FALSE(tela->MemoCortes->isVisible());
}

TEST_F(TelaPVItens, FailedSaveShowsTheErrorAndKeepsTheOrderUntilCancelled)
{
    novo(TelaPV::Varejo);
    digitaProduto(QStringLiteral("2"));
    confirma(QStringLiteral("2"));
    // Renaming a column that the save reads makes it fail after the post. The error text names the
    // column.
    tdb.exec("alter table crce rename column crcecarencia to crce_outra");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->tbGravarClick(nullptr);
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_TRUE(corpoMensagem(script).contains(QStringLiteral("crcecarencia")));
    }
    // Nothing reaches the table, yet the screen keeps the header and item so the user can retry or
    // cancel.
    EXPECT_EQ(noBanco("select count(*) from pv"), "0");
    EXPECT_EQ(tela->QueryPV.State(), dsInsert);
    EXPECT_EQ(campo("pvcliparcod")->AsInteger(), 50);
    EXPECT_EQ(tela->QueryPVI.RecordCount(), 1);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);

    // Given up: what was kept goes.
    tela->QueryPV.Cancel();
    EXPECT_EQ(tela->QueryPV.State(), dsBrowse);
    EXPECT_TRUE(tela->QueryPV.IsEmpty());
    EXPECT_EQ(tela->QueryPVI.RecordCount(), 0);
    EXPECT_FALSE(tela->QueryPVI.UpdatesPending());
}

TEST_F(TelaPVItens, ApprovalSaveAnnouncesSuccessAndLeavesTheOrderForInvoicing)
{
    bool faturou = false;
    // The approval save must not invoice. The hook only records whether it was called.
    kv::FaturaPedidosHook = [&](int, int, int, int, int, const QString &, const QString &, bool) {
        return faturou = true;
    };
    novo(TelaPV::Aprovacao);
    digitaProduto(QStringLiteral("2"));
    confirma(QStringLiteral("2"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->tbGravarClick(nullptr);
        EXPECT_EQ(corpoMensagem(script), "Pedido gravado com sucesso.");
        EXPECT_EQ(script.last().flags, 8);
    }
    kv::FaturaPedidosHook = {};
    EXPECT_FALSE(faturou);
    // The order stays approved ("AA") for later invoicing, and the customer is marked for
    // automatic blocking.
    EXPECT_EQ(noBanco("select pvsta from pv where pvcod = 1"), "AA");
    EXPECT_EQ(noBanco("select clibloqauto from cli where cliparcod = 50"), "S");
    EXPECT_EQ(campo("pvcod")->AsInteger(), 1);
}

} // namespace
