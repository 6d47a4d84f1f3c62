// The goods entry screen headless: a new entry on the server's clock, Esc
// and closing while inserting, the product search mode kept per user, the
// operation rules that steer the screen, the header's checks with their
// messages and kinds, the partner by CNPJ, and a line keyed on the panel.

#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/RegistroCompras.h"
#include "purchasing/entry/ItensEntrada.h"
#include "purchasing/entry/TFormNF.h"
#include "purchasing/entry/CabecalhoEntrada.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "shell/RegistroTelas.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <QApplication>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Drives the goods entry screen without a display on the BancoEntrada fixture's database. Each
// test creates a TFormNF and starts an entry with the Novo button. It then calls the screen's
// handlers directly or sends real key events, with a ModalScript queued beforehand to press dialog
// buttons and record what was shown. corpo drops everything up to the first line break, so checks
// compare only the message body. Helpers replay a user's order: the operation then its lookup, the
// CNPJ's enter, typing and exit. Table-driven tests discard each case's entry with Esc and Yes.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

// Fixture on the entry database; f is a raw pointer deleted by the destructor, so a test that lets
// the screen go away by itself must null f first.
struct TelaNF : ::testing::Test, kv::test::BancoEntrada {
    TFormNF *f = nullptr;

    ~TelaNF() override
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    // Creates the screen and shows it as the active window; starting an entry is left to novo,
    // because some tests check the screen before that.
    TFormNF *abre()
    {
        f = new TFormNF;
        kv::test::showActive(f);
        return f;
    }
    void novo()
    {
        f->tbNovo->Click();
    }
    // Sends a virtual key straight to the form's key handler with no shift state.
    void tecla(quint16 k)
    {
        f->FormKeyDown(f, k, 0);
    }
    TField *campo(const char *nome) const { return f->QueryNF.FieldByName(QString::fromLatin1(nome)); }
    // The operation typed into the header and confirmed by its lookup.
    void operacao(int codigo)
    {
        campo("nfopnfcod")->SetAsInteger(codigo);
        // The lookup button handler is called with the operation edit as sender, as confirming the
        // typed code does.
        f->bbOperacaoClick(f->DBEditOperacao);
    }
    // The partner's CNPJ typed and the field left.
    void documento(const QString &texto)
    {
        // Enter, typing and exit are replayed in that order, as a user passing through the CNPJ
        // field triggers them.
        f->EditCNPJ->OnEnter(f->EditCNPJ);
        f->EditCNPJ->SetText(texto);
        f->EditCNPJExit(f->EditCNPJ);
    }
    // A new entry of operation 1 from the supplier, on the items tab with
    // the beans' code typed and left for the quantity.
    void feijaoNoPainel()
    {
        abre();
        novo();
        operacao(1);
        documento(QStringLiteral("12345678000195"));
        f->PageControl1->SetActivePage(f->TabItens);
        f->EditProCod->SetFocus();
        f->EditProCod->SetText(QStringLiteral("2"));
        f->EditQtde->SetFocus();
    }
    // A line of rice written straight into the items.
    void item()
    {
        // Appends and posts a rice line, product 1 with packaging 11, bypassing the panel, so the
        // header sees an item.
        f->QueryNFI.Append();
        f->QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->SetAsInteger(1);
        f->QueryNFI.FieldByName(QStringLiteral("nfiuvecod"))->SetAsInteger(11);
        f->QueryNFI.Post();
    }
};

TEST_F(TelaNF, NovoStartsAnEntryOnTheServersClockWithTheFocusOnTheOperation)
{
    // Pins the server's clock so the new entry's timestamps can be compared exactly.
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:00-03"));
    abre();
    EXPECT_TRUE(f->tbFreteEntrada->isEnabled());
    // Page 2 is chosen first so that Novo's return to page 0 can be seen.
    f->PageControl1->SetActivePageIndex(2);
    novo();
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(f->QueryNF.State(), dsInsert);
    const QDateTime servidor(QDate(2026, 6, 15), QTime(10, 30));
    // The posting, issue and exit times all take the server's pinned time.
    for (const char *c : {"nfcadhorario", "nfdtemi", "nfdtsai"})
        EXPECT_EQ(campo(c)->AsDateTime(), servidor) << c;
    EXPECT_EQ(campo("nftipoemissao")->AsString(), "T");
    EXPECT_EQ(campo("nfempparcod")->AsInteger(), 10);
    EXPECT_EQ(campo("nfcadusuparcod")->AsInteger(), 101);
    EXPECT_TRUE(campo("nfpccod")->IsNull());
    EXPECT_EQ(f->QueryNFE.FieldByName(QStringLiteral("nfecadhorario"))->AsDateTime(), servidor);
    EXPECT_TRUE(f->QueryNFI.IsEmpty());
    EXPECT_TRUE(f->QueryNFOD.IsEmpty());
    EXPECT_TRUE(f->QueryCPRPG.IsEmpty());
    EXPECT_EQ(f->LabelTotalParcelas->Caption(), "Total Parcelas: 0,00");
    // LabelTotais[9] shows the items' total, 0,00 on an empty entry.
    EXPECT_EQ(f->LabelTotais[9]->Caption(), "0,00");
    EXPECT_EQ(QApplication::focusWidget(), f->DBEditOperacao);
    EXPECT_FALSE(f->tbFreteEntrada->isEnabled());
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_FALSE(f->tbNovo->isEnabled());
    EXPECT_FALSE(f->tbSair->isEnabled());
    EXPECT_EQ(f->PanelTitulo->Caption(), "ENTRADA DE MERCADORIA [v26.06.03.01]");
}

TEST_F(TelaNF, EscAndClosingWhileInsertingAskAndHonourTheAnswer)
{
    abre();
    novo();
    {
        kv::ModalScript script;
        // Answering No to Esc leaves the insert as it was.
        script.press("&Não");
        tecla(VK_ESCAPE);
        EXPECT_EQ(corpo(script.last()), "Deseja realmente desistir da operação?");
        EXPECT_EQ(f->QueryNF.State(), dsInsert);
    }
    // With an operation and an item present, Yes discards the header and its lines and brings back
    // the browse toolbar.
    operacao(1);
    item();
    {
        kv::ModalScript script;
        script.press("&Sim");
        tecla(VK_ESCAPE);
    }
    EXPECT_EQ(f->QueryNF.State(), dsBrowse);
    EXPECT_TRUE(f->QueryNF.IsEmpty());
    EXPECT_TRUE(f->QueryNFI.IsEmpty());
    EXPECT_TRUE(f->tbNovo->isEnabled());
    EXPECT_TRUE(f->tbFreteEntrada->isEnabled());

    novo();
    {
        kv::ModalScript script;
        // Cancel on close makes Close throw EAbort, and the screen stays open in insert.
        script.press("&Cancelar");
        EXPECT_THROW(f->Close(), EAbort);
        EXPECT_EQ(corpo(script.last()), "Deseja salvar alterações antes de sair?");
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->QueryNF.State(), dsInsert);
    // Yes saves: an empty entry is refused and kept.
    {
        kv::ModalScript script;
        // Yes tries to save; the empty header is refused, the second dialog names the missing
        // operation, and the close is aborted again.
        script.press("&Sim").press("&OK");
        EXPECT_THROW(f->Close(), EAbort);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[1]), "Informe a operação da nota fiscal.");
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->QueryNF.State(), dsInsert);
    {
        kv::ModalScript script;
        // No closes without saving, so no nf row is left.
        script.press("&Não");
        f->Close();
    }
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(noBanco("select count(*) from nf"), "0");
}

TEST_F(TelaNF, TheProductSearchModeChosenIsShownAgainToTheSameUser)
{
    // Saves the user's stored search mode and blanks it so the screen starts from Pro.; the old
    // value is written back at the end.
    const QString anterior = LeRegistro(QStringLiteral("nf_bbpro_Caption"));
    GravaRegistro(QStringLiteral("nf_bbpro_Caption"), QString());
    abre();
    EXPECT_EQ(f->bbPro->Caption(), "Pro.");
    QStringList vistos;
    // Each click moves on one mode: from Pro. to Ref., C.B., then back to Pro.
    for (int i = 0; i < 3; ++i) {
        f->bbPro->Click();
        vistos << f->bbPro->Caption();
    }
    EXPECT_EQ(vistos.join(' '), "Ref. C.B. Pro.");
    // One more click leaves Ref. as the mode, and closing stores it.
    f->bbPro->Click();
    f->Close();
    // Pending deferred deletes are processed and f is nulled, so the fixture's destructor does not
    // delete the closed screen again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = nullptr;
    EXPECT_EQ(LeRegistro(QStringLiteral("nf_bbpro_Caption")), "Ref.");
    abre();
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    // The reopened screen shows Ref., and its items helper searches in that mode.
    EXPECT_EQ(f->Itens().ModoBusca, "Ref.");
    GravaRegistro(QStringLiteral("nf_bbpro_Caption"), anterior);
}

TEST_F(TelaNF, TheOperationSteersLabelsGroupsAndFields)
{
    // Each row gives one operation code and what it should show: the partner label, the return
    // group and pending quantity, the order, freight, number and payment controls.
    const struct {
        int operacao;
        const char *caso, *rotulo;
        bool devolucao, pedido, frete, numero, pagamento;
    } casos[] = {
        {1, "purchase", "Fornecedor", false, false, true, true, true},
        {2, "purchase requiring an order", "Fornecedor", false, true, false, true, true},
        {3, "customer return", "Cliente", true, false, true, true, false},
        {4, "transfer", "Parceiro", false, false, true, true, false},
        {5, "simple remittance", "Parceiro", false, false, true, true, false},
        {6, "remittance", "Parceiro", false, false, true, true, false},
        {7, "accounting purchase that would require an order", "Fornecedor", false, false, true, true, true},
        {8, "own issue", "Fornecedor", false, false, true, false, true},
    };
    abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts a new entry with model index 1 chosen before the operation, and ends by
        // discarding it with Esc and Yes.
        novo();
        f->ComboModelo->SetItemIndex(1);
        operacao(c.operacao);
        EXPECT_EQ(f->LabelParceiro->Caption(), QString::fromLatin1(c.rotulo));
        EXPECT_EQ(f->GroupDevolucao->Visible(), c.devolucao);
        EXPECT_EQ(f->LabelQtdePend->Visible(), c.devolucao);
        EXPECT_EQ(f->EditQtdePend->Visible(), c.devolucao);
        // The quantity edit narrows to 70 when the pending quantity is shown, and is 144
        // otherwise.
        EXPECT_EQ(f->EditQtde->Width(), c.devolucao ? 70 : 144);
        // Finds the pending-return column by field name and expects it to be shown only for the
        // return.
        for (int i = 0; i < f->DBGridItens->ColumnCount(); ++i) {
            if (f->DBGridItens->Columns(i)->FieldName() == QLatin1String("nfiqtdedevolpend")) {
                EXPECT_EQ(f->DBGridItens->Columns(i)->Visible(), c.devolucao);
            }
        }
        EXPECT_EQ(!f->DBEditPedido->ReadOnly(), c.pedido);
        EXPECT_EQ(f->bbPedido->isEnabled(), c.pedido);
        EXPECT_EQ(f->LabelPedido->isEnabled(), c.pedido);
        EXPECT_EQ(f->DBRGTipoFrete->isEnabled(), c.frete);
        EXPECT_EQ(f->DBEditNumero->isEnabled(), c.numero);
        EXPECT_EQ(f->DBEditSerie->isEnabled(), c.numero);
        // The model combo reads 01 while number and series are editable, and 55 for operation 8,
        // whose number fields are disabled.
        EXPECT_EQ(f->ComboModelo->Text(), c.numero ? "01 - Formulário" : "55 - NFe");
        EXPECT_EQ(f->EditParcela->isEnabled(), c.pagamento);
        EXPECT_EQ(f->bbTC->isEnabled(), c.pagamento);
        EXPECT_EQ(f->Operacao().codigo, c.operacao);
        kv::ModalScript script;
        script.press("&Sim");
        tecla(VK_ESCAPE);
    }
    // The operation's cost centre and account are proposed.
    novo();
    operacao(1);
    EXPECT_EQ(f->EditOperacaoDes->Text(), "COMPRA - G");
    EXPECT_EQ(f->EditCentroCusto->Text(), "5");
    EXPECT_EQ(f->EditCentroCustoDes->Text(), "COMPRAS");
    EXPECT_EQ(f->EditConta->Text(), "2");
    EXPECT_EQ(f->EditContaDes->Text(), "COMPRA DE MERCADORIAS");
    EXPECT_FALSE(f->NaoMovimentaEstoque);
    // Operation 11 proposes no cost centre, emptying the one operation 1 filled in.
    operacao(11);
    EXPECT_EQ(f->EditCentroCusto->Text(), "");
    // The screen's flag says what the save does with the lines: an
    // operation of type 'EF' posts none, whatever its flag of its own.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, "
             "opnftipoemissaonf, opnfsit, opnf_nao_mov_est) values (13, 'ENTRADA EF', 'E', 'EF', 'G', 'NF', 2, "
             "'T', 'A', 'N'), (14, 'COMPRA SEM FLAG', 'E', 'CO', 'G', 'NF', 2, 'T', 'A', null), "
             "(15, 'COMPRA SEM ESTOQUE', 'E', 'CO', 'G', 'NF', 2, 'T', 'A', 'S')");
    const struct {
        int operacao;
        bool naoMovimenta;
    } operacoes[] = {{1, false}, {11, true}, {13, true}, {14, true}, {15, true}};
    for (const auto &o : operacoes) {
        SCOPED_TRACE(o.operacao);
        operacao(o.operacao);
        EXPECT_EQ(f->NaoMovimentaEstoque, o.naoMovimenta);
    }
}

TEST_F(TelaNF, TheHeaderChecksSayTheirMessagesWithTheirKinds)
{
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:00-03"));
    // Fixture entry 800 of partner 20, number 55, series 1, status 'SA', is what the duplicate
    // case finds; freight checking is switched on and operation 14 gets type 'CF'.
    entrada(800, 20, 55, "1", "SA");
    tdb.exec("update conf set conf_critica_tfrete = 'S' where confempparcod = 10; insert into opnf (opnfcod, opnfdes, "
             "opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnfsit) values (14, 'FRETE', 'E', 'CF', 'G', "
             "'CT', 2, 'A')");
    // Builds midnight dates in the pinned month, so days 16 and 20 fall after the pinned day and
    // day 10 falls before it.
    const auto data = [](int dia) { return QDateTime(QDate(2026, 6, dia), QTime(0, 0)); };
    // Each case runs its step on a fresh new entry with one OK queued, and expects exactly that
    // one dialog with its body and flags.
    const struct {
        const char *caso;
        std::function<void(TelaNF &)> passo;
        const char *mensagem;
        int tipo;
    } casos[] = {
        {"partner typed without an operation", [](TelaNF &t) { t.documento(QStringLiteral("12345678000195")); },
         "Informe a operação desta nota fiscal.", 4},
        {"partner searched without an operation", [](TelaNF &t) { t.f->bbParceiroClick(t.f->bbParceiro); },
         "Informe a operação desta nota fiscal.", 4},
        {"partner changed with items",
         [](TelaNF &t) {
             t.operacao(1);
             t.item();
             t.documento(QStringLiteral("24680135000103"));
         },
         "O fornecedor não pode ser alterado quando se tem item lançado!", 8},
        {"order without partner",
         [](TelaNF &t) {
             t.operacao(2);
             t.f->bbPedidoClick(t.f->bbPedido);
         },
         "Informe o fornecedor desta nota fiscal", 4},
        {"order without operation",
         [](TelaNF &t) {
             t.campo("nfparcod")->SetAsInteger(20);
             t.f->bbPedidoClick(t.f->bbPedido);
         },
         "Informe a operação desta nota fiscal", 4},
        {"order with items",
         [](TelaNF &t) {
             t.operacao(2);
             t.campo("nfparcod")->SetAsInteger(20);
             t.item();
             t.f->bbPedidoClick(t.f->bbPedido);
         },
         "Não é possivel alterar o pedido de compra pois existem itens lançados", 4},
        {"a live entry of the partner with that number and series",
         [](TelaNF &t) {
             // Entry 800 already holds number 55, series 1 for this partner, so typing its CNPJ
             // after them meets a duplicate.
             t.operacao(1);
             t.campo("nfnum")->SetAsInteger(55);
             t.campo("nfserie")->SetAsString(QStringLiteral("1"));
             t.documento(QStringLiteral("12345678000195"));
         },
         "Nota Fiscal já cadastrada.", 8},
        {"issue date after the posting",
         [data](TelaNF &t) {
             t.campo("nfdtemi")->SetAsDateTime(data(20));
             t.f->DBEditEmissaoExit(t.f->DBEditEmissao);
         },
         "A data de emissão não pode ser posterior à data atual.", 4},
        {"exit date before the issue date",
         [data](TelaNF &t) {
             t.campo("nfdtsai")->SetAsDateTime(data(10));
             t.f->DBEditSaidaExit(t.f->DBEditVolumes);
         },
         "A data de saída não pode ser anterior à data de emissão.", 4},
        {"exit date after the posting",
         [data](TelaNF &t) {
             t.operacao(1);
             t.campo("nfdtsai")->SetAsDateTime(data(16));
             t.f->DBEditSaidaExit(t.f->DBEditSaida);
         },
         "A data de saída não pode ser posterior à data atual.", 4},
        {"posting date after the server's",
         [data](TelaNF &t) {
             t.campo("nfcadhorario")->SetAsDateTime(data(16));
             t.f->DBEditLancamentoExit(t.f->DBEditLancamento);
         },
         "A data de lançamento não pode ser posterior à data atual.", 4},
        {"freight type changed with a freight expense",
         [](TelaNF &t) {
             // The type on entry is 'C', and a freight expense is appended but not posted when the
             // type moves to 'F'.
             t.campo("nftipofrete")->SetAsString(QStringLiteral("C"));
             t.f->TipoFreteEntrada = QStringLiteral("C");
             t.f->QueryNFOD.Append();
             t.f->QueryNFOD.FieldByName(QStringLiteral("nfodopnfcod"))->SetAsInteger(14);
             t.campo("nftipofrete")->SetAsString(QStringLiteral("F"));
             t.f->DBRGTipoFreteClick();
         },
         "O Tipo de Frete não pode ser alterado quando existe uma despesa do tipo frete em \"Outras Despesas.\"", 8},
        {"return reference without an operation",
         [](TelaNF &t) {
             t.campo("nfdevolnum")->SetAsInteger(123);
             // The return-reference checks throw EAbort after their message; each case expects the
             // throw in place.
             EXPECT_THROW(t.f->DBEditDevolucaoExit(t.f->DBEditDevolNum), EAbort);
         },
         "Informe a Operação.", 4},
        {"return reference without a customer",
         [](TelaNF &t) {
             t.operacao(3);
             t.campo("nfdevolnum")->SetAsInteger(123);
             EXPECT_THROW(t.f->DBEditDevolucaoExit(t.f->DBEditDevolNum), EAbort);
         },
         "Informe o Cliente.", 4},
        {"returned invoice not found",
         [](TelaNF &t) {
             t.operacao(3);
             t.documento(QStringLiteral("11444777000161"));
             t.campo("nfdevolnum")->SetAsInteger(123);
             t.campo("nfdevolserie")->SetAsString(QStringLiteral("1"));
             t.campo("nfmotivdevolnfcod")->SetAsInteger(1);
             // A reference that is not found also clears the return number and the return reason.
             EXPECT_THROW(t.f->DBEditDevolucaoExit(t.f->DBEditDevolSerie), EAbort);
             EXPECT_TRUE(t.campo("nfdevolnum")->IsNull());
             EXPECT_TRUE(t.campo("nfmotivdevolnfcod")->IsNull());
         },
         "Não foi possível encontrar a nota de saída informada.\nSta.Operação : GC\nNúmero  : 123\nSérie   : 1\n"
         "Parceiro: 30 - MERCADO AZUL\nEmpresa : 10 - MATRIZ FANTASIA",
         4},
        {"a return reason treating damage",
         [](TelaNF &t) {
             t.operacao(3);
             // Typing reason 2 alone is expected to bring up the damage notice.
             t.f->DBEditMotivo->SetText(QStringLiteral("2"));
         },
         "Foi selecionado um \"Motivo de devolução\" com a função de avaria selecionada.\nTodos os produtos serão "
         "laçados com o estoque \"Pendente\".",
         8},
    };
    abre();
    // After each case a new script answers Yes to Esc, so the next case starts from browse.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        novo();
        {
            kv::ModalScript script;
            script.press("&OK");
            c.passo(*this);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(script.last().flags, c.tipo);
        }
        kv::ModalScript script;
        script.press("&Sim");
        tecla(VK_ESCAPE);
    }
}

// A new entry is issued "now", with the time of day: an exit date typed for
// the same day is not before it; the day before is.
TEST_F(TelaNF, TodayTypedAsTheExitDateOfANewEntryIsAccepted)
{
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:00-03"));
    const struct {
        const char *digitado;
        QDate gravada;
        const char *mensagem;
    } casos[] = {
        {"15062026", QDate(2026, 6, 15), nullptr},
        {"14062026", QDate(2026, 6, 14), "A data de saída não pode ser anterior à data de emissão."},
    };
    abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        novo();
        operacao(1);
        f->DBEditSaida->SetFocus();
        // Selects all, erases the masked date, returns to its start and types the digits as keys,
        // so the mask and the exit handler receive the text as a user would give it.
        kv::test::key(Qt::Key_A, Qt::ControlModifier);
        kv::test::key(Qt::Key_Backspace);
        kv::test::key(Qt::Key_Home);
        kv::test::type(QString::fromLatin1(c.digitado));
        {
            kv::ModalScript script;
            script.press("&OK");
            // Tab leaves the field; a refusal keeps the focus on the exit date, and an accepted
            // day lets the focus move on.
            kv::test::key(Qt::Key_Tab);
            if (c.mensagem) {
                ASSERT_EQ(script.shown().size(), 1u);
                EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
                EXPECT_EQ(QApplication::focusWidget(), f->DBEditSaida);
            } else {
                EXPECT_TRUE(script.shown().empty()) << qPrintable(script.shown().empty() ? QString() : corpo(script.last()));
                EXPECT_NE(QApplication::focusWidget(), f->DBEditSaida);
            }
        }
        // In both cases the field ends up holding the day that was typed.
        EXPECT_EQ(campo("nfdtsai")->AsDateTime().date(), c.gravada);
        kv::ModalScript script;
        script.press("&Sim");
        tecla(VK_ESCAPE);
    }
}

TEST_F(TelaNF, ThePartnerByItsCnpjAndWhatAChangeKeeps)
{
    abre();
    novo();
    operacao(1);
    // An instalment is keyed before the partner so the test can show that the new partner deletes
    // it.
    f->QueryCPRPG.Append();
    f->QueryCPRPG.FieldByName(QStringLiteral("cprpgcod"))->SetAsInteger(1);
    f->QueryCPRPG.Post();
    // The CNPJ typed with its punctuation still finds partner 20.
    documento(QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(campo("nfparcod")->AsInteger(), 20);
    EXPECT_EQ(f->EditParceiroDes->Text(), "ALIMENTOS SA");
    EXPECT_EQ(f->EditParceiroFan->Text(), "ALIMENTOS");
    // A new partner deletes the instalments keyed.
    EXPECT_TRUE(f->QueryCPRPG.IsEmpty());

    // With items, another supplier's CNPJ keeps the one on entry.
    item();
    {
        kv::ModalScript script;
        script.press("&OK");
        documento(QStringLiteral("24680135000103"));
    }
    EXPECT_EQ(campo("nfparcod")->AsInteger(), 20);
    // The refused CNPJ is put back as it was shown, punctuation included.
    EXPECT_EQ(f->EditCNPJ->Text(), "12.345.678/0001-95");
    EXPECT_EQ(f->EditParceiroDes->Text(), "ALIMENTOS SA");

    // A deleted entry with the number and series is no duplicate.
    entrada(801, 21, 77, "2", "EX");
    {
        // Entry 801 of partner 21, number 77, series 2, was written just above with status 'EX';
        // Esc and Yes discard the current entry before the check.
        kv::ModalScript script;
        script.press("&Sim");
        tecla(VK_ESCAPE);
    }
    novo();
    operacao(1);
    campo("nfnum")->SetAsInteger(77);
    campo("nfserie")->SetAsString(QStringLiteral("2"));
    kv::ModalScript script;
    // No answer is queued, because any dialog here would be a failure caught through shown().
    documento(QStringLiteral("24680135000103"));
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(campo("nfparcod")->AsInteger(), 21);

    // The supplier's code typed instead of the CNPJ is taken as it is, with
    // no list to choose from; a customer's code is no supplier.
    documento(QStringLiteral("20"));
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(campo("nfparcod")->AsInteger(), 20);
    EXPECT_EQ(f->EditParceiroDes->Text(), "ALIMENTOS SA");
    // With true the lookup refuses customer 30 and returns code 0; with false it returns 30.
    EXPECT_EQ(kv::ParceiroPorDocumento(QStringLiteral("30"), true).codigo, 0);
    EXPECT_EQ(kv::ParceiroPorDocumento(QStringLiteral("30"), false).codigo, 30);
}

TEST_F(TelaNF, AReturnReferenceFindsTheOutgoingInvoiceAndItsRepresentative)
{
    // Outgoing invoice 700 to customer 30, number 123, series 1, status 'FT', representative 7.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfrcaparcod) values "
             "(700, 10, 30, 123, '1', 'FT', 40, 7)");
    abre();
    novo();
    operacao(3);
    documento(QStringLiteral("11444777000161"));
    campo("nfdevolnum")->SetAsInteger(123);
    campo("nfdevolserie")->SetAsString(QStringLiteral("1"));
    kv::ModalScript script;
    // Leaving the series with a matching number links nfdevolnfcod to 700 and copies its
    // representative and name.
    f->DBEditDevolucaoExit(f->DBEditDevolSerie);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(campo("nfdevolnfcod")->AsInteger(), 700);
    EXPECT_EQ(campo("nfrcaparcod")->AsInteger(), 7);
    EXPECT_EQ(f->EditRCADes->Text(), "JOSE VENDEDOR");

    // The clerk corrects the number: the reference follows it; a number not
    // found clears it with the other fields.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfrcaparcod) values "
             "(701, 10, 30, 124, '1', 'FT', 40, 7)");
    campo("nfdevolnum")->SetAsInteger(124);
    f->DBEditDevolucaoExit(f->DBEditDevolNum);
    EXPECT_EQ(campo("nfdevolnfcod")->AsInteger(), 701);
    campo("nfdevolnum")->SetAsInteger(999);
    // The OK is queued on the same script only now, since the earlier exits showed nothing.
    script.press("&OK");
    EXPECT_THROW(f->DBEditDevolucaoExit(f->DBEditDevolNum), EAbort);
    EXPECT_TRUE(campo("nfdevolnfcod")->IsNull());
}

TEST_F(TelaNF, TheFreightTypeSnapsBackOnlyWhileAFreightExpenseIsBeingKeyed)
{
    // Switches freight checking on and adds operation 14 of type 'CF' for the freight expense.
    tdb.exec("update conf set conf_critica_tfrete = 'S' where confempparcod = 10; insert into opnf (opnfcod, opnfdes, "
             "opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnfsit) values (14, 'FRETE', 'E', 'CF', 'G', "
             "'CT', 2, 'A')");
    abre();
    novo();
    campo("nftipofrete")->SetAsString(QStringLiteral("C"));
    f->TipoFreteEntrada = QStringLiteral("C");
    // The expense stays in append and is not posted while the type is changed.
    f->QueryNFOD.Append();
    f->QueryNFOD.FieldByName(QStringLiteral("nfodopnfcod"))->SetAsInteger(14);
    f->QueryNFOD.FieldByName(QStringLiteral("nfodforparcod"))->SetAsInteger(21);
    f->QueryNFOD.FieldByName(QStringLiteral("nfodnum"))->SetAsInteger(1);
    f->QueryNFOD.FieldByName(QStringLiteral("nfodserie"))->SetAsString(QStringLiteral("1"));
    f->QueryNFOD.FieldByName(QStringLiteral("nfodnfempparcod"))->SetAsInteger(10);
    {
        kv::ModalScript script;
        script.press("&OK");
        campo("nftipofrete")->SetAsString(QStringLiteral("F"));
        f->DBRGTipoFreteClick();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    // The refusal put the type back to 'C'.
    EXPECT_EQ(campo("nftipofrete")->AsString(), "C");
    // The expense posted, the change stands.
    f->QueryNFOD.Post();
    kv::ModalScript script;
    campo("nftipofrete")->SetAsString(QStringLiteral("F"));
    f->DBRGTipoFreteClick();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(campo("nftipofrete")->AsString(), "F");
}

TEST_F(TelaNF, AnExpenseKeyedOnItsTabIsWrittenOnEnterInItsDueDateAndTotalled)
{
    // Operation 20 is the expense's own operation, with opnfcpr 'S'.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnfcpr, "
             "opnftrat, opnfsit) values (20, 'FRETE', 'E', 'CT', 'G', 'CT', 2, 'S', 'G', 'A')");
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:00-03"));
    abre();
    novo();
    f->PageControl1->SetActivePage(f->TabDespesas);
    // Enter on the due-date edit is sent as character 13 through its key-press handler, which is
    // what records the expense.
    const auto enter = [this] {
        QChar k(13);
        f->EditDespVenc->OnKeyPress(f->EditDespVenc, k);
    };
    {
        kv::ModalScript script;
        script.press("&OK");
        // Without the invoice's operation, the expense is refused.
        enter();
        EXPECT_EQ(corpo(script.last()), "Informe a operação da nota fiscal de compra.");
    }
    operacao(1);
    // The nine panel fields are filled, ending with value 80,50 and the due date.
    const std::pair<kv::EditBase *, const char *> campos[] = {
        {f->EditDespOpe, "20"},           {f->EditDespFor, "21"},         {f->EditDespNota, "55"},
        {f->EditDespSerie, "U"},          {f->EditDespEmissao, "10/06/2026"}, {f->EditDespSaida, "10/06/2026"},
        {f->EditDespTC, "1"},             {f->EditDespValor, "80,50"},    {f->EditDespVenc, "10/07/2026"}};
    for (const auto &[edit, texto] : campos)
        edit->SetText(QString::fromLatin1(texto));
    enter();
    ASSERT_EQ(f->QueryNFOD.RecordCount(), 1);
    EXPECT_EQ(f->QueryNFOD.FieldByName(QStringLiteral("nfodnum"))->AsInteger(), 55);
    // tcdes comes from payment type 1, and the tab's total shows the 80,50 written.
    EXPECT_EQ(f->QueryNFOD.FieldByName(QStringLiteral("tcdes"))->AsString(), "BOLETO");
    EXPECT_EQ(f->LabelTotalDespesas->Caption(), "Total Despesas: 80,50");
    // The panel is empty for the next expense (a date keeps its mask).
    for (const auto &[edit, texto] : campos)
        EXPECT_TRUE(edit->Text().remove(QLatin1Char('/')).trimmed().isEmpty()) << edit->objectName().toStdString();
}

TEST_F(TelaNF, ALineKeyedOnThePanelIsWrittenOnEnterAndTotalled)
{
    // feijaoNoPainel leaves the focus on the quantity, so the product's packaging 21, name and
    // multiple 10 are already shown.
    feijaoNoPainel();
    EXPECT_EQ(f->EditUVECod->Text(), "21");
    EXPECT_EQ(f->EditProDes->Text(), "FEIJAO");
    EXPECT_EQ(f->EditMult->Text(), "10");
    f->EditQtde->SetText(QStringLiteral("5"));
    f->EditVlTotal->SetText(QStringLiteral("250,00"));
    f->EditCST->SetText(QStringLiteral("000"));
    f->EditCFOP->SetText(QStringLiteral("1102"));
    f->EditBC->SetText(QStringLiteral("250"));
    // The rate is typed and then left; ICMS is expected as 18% of the 250 base, 45,00.
    f->EditAliqICMS->SetFocus();
    f->EditAliqICMS->SetText(QStringLiteral("18"));
    f->EditDespNRat->SetFocus();
    EXPECT_EQ(f->EditVlICMS->Text(), "45,00");
    // Return writes the line: totals index 9 shows 250,00 and index 1 shows the ICMS, the panel is
    // emptied and the focus goes back to the product code.
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(f->QueryNFI.RecordCount(), 1);
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nfivl"))->AsString(), "250");
    EXPECT_EQ(f->LabelTotais[9]->Caption(), "250,00");
    EXPECT_EQ(f->LabelTotais[1]->Caption(), "45,00");
    EXPECT_EQ(f->EditProCod->Text(), "");
    EXPECT_EQ(QApplication::focusWidget(), f->EditProCod);
    EXPECT_TRUE(f->RichValidacao->Text().contains("** Tributação cadastrada com sucesso **"));
}

// A line typed on the panel and left without Enter is not lost: without its
// CST the user is told and finds the panel as typed; complete, it is added.
TEST_F(TelaNF, ALineLeftOnThePanelIsAddedOrSaysWhatItLacksKeepingWhatWasTyped)
{
    feijaoNoPainel();
    f->EditQtde->SetText(QStringLiteral("5"));
    f->EditVlTotal->SetText(QStringLiteral("250,00"));
    f->EditCFOP->SetText(QStringLiteral("1102"));
    f->EditCST->SetText(QString());
    // Focus rests on a panel field while the CST is empty.
    f->EditDespNRat->SetFocus();
    {
        // Leaving the panel for the grid of lines.
        kv::ModalScript roteiro;
        roteiro.press(QStringLiteral("&OK"));
        // Focusing the grid and processing events is what makes the screen try to add the line.
        f->DBGridItens->SetFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(roteiro.shown().size(), 1u);
        EXPECT_TRUE(roteiro.last().text.endsWith(QStringLiteral("Informe a CST do ICMS!")))
            << roteiro.last().text.toStdString();
    }
    EXPECT_EQ(f->QueryNFI.RecordCount(), 0);
    EXPECT_EQ(f->EditProCod->Text(), "2");
    EXPECT_EQ(f->EditQtde->Text(), "5");
    EXPECT_EQ(f->EditCFOP->Text(), "1102");
    // The typed values remain and the focus is sent to the missing CST.
    EXPECT_EQ(f->focusWidget(), f->EditCST);

    // The CST typed, leaving again adds the line and empties the panel.
    kv::test::showActive(f);
    f->EditCST->SetFocus();
    QCoreApplication::processEvents();
    f->EditCST->SetText(QStringLiteral("000"));
    {
        kv::ModalScript roteiro;
        f->DBGridItens->SetFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(roteiro.shown().empty());
    }
    ASSERT_EQ(f->QueryNFI.RecordCount(), 1);
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nficstcod"))->AsString().trimmed(), "000");
    EXPECT_EQ(f->EditProCod->Text(), "");
    EXPECT_EQ(QApplication::focusWidget(), f->DBGridItens);
}

TEST_F(TelaNF, ChoosingTheOrderTakesItsFreightType)
{
    // Stores order 500, whose freight type the test expects to be 'F'.
    pedido(500);
    abre();
    novo();
    operacao(2);
    documento(QStringLiteral("12345678000195"));
    campo("nftipofrete")->SetAsString(QStringLiteral("C"));
    // The order code is set and confirmed through its button handler, with the edit as sender.
    campo("nfpccod")->SetAsInteger(500);
    f->bbPedidoClick(f->DBEditPedido);
    EXPECT_EQ(campo("nftipofrete")->AsString(), "F");
    // Another partner's CNPJ clears the order chosen.
    documento(QStringLiteral("24680135000103"));
    EXPECT_TRUE(campo("nfpccod")->IsNull());
}

TEST_F(TelaNF, HelpOpensTheEntrysContext)
{
    // Records the context number passed by each help request; the file name is ignored.
    struct Registro : kv::HelpService {
        QList<int> contextos;
        void showContext(const QString &, int contexto) override { contextos << contexto; }
    };
    auto ajuda = std::make_shared<Registro>();
    Application().SetHelpService(ajuda);
    Application().SetHelpFile(QStringLiteral("/tmp/kelvora-ajuda.html"));
    abre();
    // F1 and the help button are both expected to ask for the same context, 53.
    tecla(VK_F1);
    f->tbAjuda->Click();
    // Help file and service are reset so that later tests have no recorder attached.
    Application().SetHelpFile(QString());
    Application().SetHelpService(nullptr);
    EXPECT_EQ(ajuda->contextos, QList<int>({53, 53}));
}

TEST_F(TelaNF, IsRegisteredForItsMenuKey)
{
    kv::RegistraTelasCompras();
    ASSERT_NE(kv::TelaRegistrada(QStringLiteral("TFormNF")), nullptr);
    // MostraTela creates the screen under its class name and sets the global FormNF; closing and
    // running deferred deletes are expected to bring it back to null.
    kv::MostraTela(QStringLiteral("TFormNF"));
    ASSERT_NE(FormNF, nullptr);
    EXPECT_TRUE(kv::TelaExiste(QStringLiteral("TFormNF")));
    FormNF->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormNF, nullptr);
}

} // namespace
