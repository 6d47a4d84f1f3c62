// The retail order screen and the telemarketing approval screen, headless:
// opening from the menu, a new retail order, the in-use mark between
// workstations, the customer, credit and plan rules, the header lookups as
// the screens run them, showing an order, the keys and the fiscal printer.

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/GanchosECF.h"
#include "core/RotinasBematech.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioBusca.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TFormExt.h"
#include "sales/RegistroVendas.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/varejo/TFormPVAprov.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPedidoVarejo.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"
#include "CaminhosTeste.h"

#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

using kv::CampoPV;
using kv::TelaPedidoVarejo;
using kv::TelaPV;

// Checks the retail order screen and the approval screen headless, through fixture TelaPVTeste,
// which gets the order database (tdb, db, pedido, configura) from BancoPedidoVarejo and opens one
// screen at a time into tela. Each call that opens modal dialogs is preceded by a kv::ModalScript
// that queues the answers in order and records what was shown, and corpo keeps a dialog's text
// from its second line on, so "A\nB\nC" gives "B\nC" and a text without a line break gives an
// empty string. The screen, the global hooks, CodigoLembrado and the search state are shared
// process-wide, so the fixture's destructor resets them after every test.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1, -1);
}

// The stand-in of the fiscal printer's library, named in the workstation's
// settings, with its answers set through its own entry points.
struct ImpressoraFalsa {
    // Loaded in the member initializer, before the constructor body writes the registry, and
    // RTLD_NOW resolves every symbol at load time; the handle lives as long as the object.
    void *handle = dlopen(KV_TEST_IMPRESSORA_FISCAL, RTLD_NOW);
    // Writes the library path under the key kept in kv::ChaveBibliotecaBematech, the same library
    // whose counters the tests read back afterwards.
    ImpressoraFalsa() { GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), KV_TEST_IMPRESSORA_FISCAL); }
    // Each test builds this as a local, so the library is unloaded when that test's body ends.
    ~ImpressoraFalsa() { dlclose(handle); }
    // The caller chooses the function type F, which has to match the signature exported under that
    // name; the symbol is looked up again on every call.
    template <typename F> F rotina(const char *nome) const { return reinterpret_cast<F>(dlsym(handle, nome)); }
    // Only the first argument varies: the drawer test passes 0 to make a new order be refused and
    // 1 to let it through; the other four are fixed.
    void gaveta(int estado) const { rotina<void (*)(int, int, int, int, int)>("teste_define")(estado, 1, 6, 0, 0); }
    // Sets what the library answers to readings: 1 lets them run, while -6 makes the screen show
    // the library's message "Impressora Desligada ou Desconectada".
    void leituras(int retorno) const { rotina<void (*)(int)>("teste_define_leituras")(retorno); }
    // Number of Z reductions the library has run since it was loaded.
    int reducoes() const { return rotina<int (*)()>("teste_reducoes")(); }
    // Number of X readings the library has run.
    int leiturasX() const { return rotina<int (*)()>("teste_leituras_x")(); }
};

// Each test gets its own fixture, so the database support and the screen pointer start afresh
// every time.
struct TelaPVTeste : ::testing::Test, kv::test::BancoPedidoVarejo {
    // A QPointer becomes null when the screen deletes itself after Close, so the deletes in the
    // destructor and in the tests do nothing once it is gone.
    QPointer<TelaPedidoVarejo> tela;
    // Collects, in order, the code read from each analysis form that analise() answered, so a test
    // can tell how many opened and for which customer.
    std::vector<int> analises;

    TelaPVTeste()
    {
        // Clears the search helpers' state so that choices recorded by an earlier test cannot
        // answer this test's lookups.
        apoiobusca::BancoBusca::limpaEstado();
    }
    ~TelaPVTeste() override
    {
        delete tela.data();
        // The CAT-52 hook is a global set by the fiscal test, so it is cleared here whatever the
        // test did.
        kv::MostraCat52Hook = nullptr;
        apoiobusca::BancoBusca::limpaEstado();
    }
    // Varejo builds a TFormPVvarejo and any other value a TFormPVAprov; the previous screen is not
    // deleted here, so tests delete it before calling again.
    TelaPedidoVarejo *abre(TelaPV t)
    {
        if (t == TelaPV::Varejo)
            tela = new TFormPVvarejo;
        else
            tela = new TFormPVAprov;
        // Shown and made active, because the focus checks and the simulated keys below need a
        // live, active window.
        kv::test::showActive(tela);
        return tela;
    }
    // Looks the field up by name in the header query QueryPV; the name is read as Latin-1.
    TField *campo(const char *nome) const { return tela->QueryPV.FieldByName(QString::fromLatin1(nome)); }
    // A new order with the focus on a field without rules of its own, so
    // that leaving it checks nothing.
    TelaPedidoVarejo *novo(TelaPV t)
    {
        abre(t)->tbNovoClick(nullptr);
        // processEvents lets the focus change land before the test goes on, because leaving the
        // new order's first field would otherwise fire that field's rules.
        tela->DBEditProgramado->SetFocus();
        QCoreApplication::processEvents();
        return tela;
    }
    // Looks at the customer analysis the screen opened, and closes it.
    kv::ModalAnswer analise()
    {
        // The answer matches a TFormExt dialog, stores its QueryNotas first parameter (50 after
        // customer 50 is chosen) and rejects it, so the analysis closes without effects.
        return kv::ModalAnswer::with<TFormExt>([this](TFormExt &f) {
            analises.push_back(f.QueryNotas.Params[0].AsInteger());
            f.reject();
        });
    }
    QString noBancoMarca(int pedido) const
    {
        // Returns the column as text: "0" when no one holds the order, or the holder's user code,
        // for example "101" once this user starts a change.
        return tdb.scalar(QStringLiteral("select pvusuparcodalterando from pv where pvcod = %1").arg(pedido));
    }
    // A new order with a customer chosen, as typing the code and leaving does.
    void escolheCliente(int cliente)
    {
        // Sets the code and calls CarregaCliente directly, skipping CampoExit and so skipping the
        // comparison with the remembered code.
        campo("pvcliparcod")->SetAsInteger(cliente);
        tela->CarregaCliente();
    }
};

// Empties the screen registry and registers the sales screens so that the classic menu lists them;
// it is emptied again at the end so later tests start without them.
TEST_F(TelaPVTeste, MenuOpensEachScreenWithItsChannel)
{
    kv::LimpaRegistroTelas();
    kv::RegistraTelasVendas();
    const auto itens = kv::ItensMenuClassico();
    const auto varejo = std::find_if(itens.begin(), itens.end(),
                                     [](const kv::ItemMenuClassico &i) { return i.nome == "venpedvarejo"; });
    ASSERT_NE(varejo, itens.end());
    EXPECT_EQ(varejo->caption, "Pedido de Venda Varejo - Kelvora");

    // A full stock count open refuses the retail screen.
    tdb.exec("insert into inventario (inv_id, inv_empparcod, inv_sta, inv_parcial) values (1, 10, 'AB', 'N')");
    {
        // OK answers the refusal; FormPVvarejo staying null shows that no retail screen was built.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        kv::ExecutaItemMenuClassico(QStringLiteral("venpedvarejo"));
        EXPECT_EQ(corpo(script.last()),
                  "Esta tela não pode ser aberta!\nEnquanto estiver aberto o processo de contagem de estoque.");
        EXPECT_EQ(FormPVvarejo, nullptr);
    }
    tdb.exec("delete from inventario");
    // The registry name set here appears both in the window caption and in PanelTitulo.
    GravaRegistro(QStringLiteral("NomeClienteVarejo"), QStringLiteral("CASA DO ARROZ"));
    kv::ExecutaItemMenuClassico(QStringLiteral("venpedvarejo"));
    ASSERT_NE(FormPVvarejo, nullptr);
    // Handing the menu-built screen to tela makes the fixture's destructor delete it.
    tela = FormPVvarejo;
    EXPECT_EQ(FormPVvarejo->Canal, "BL");
    EXPECT_TRUE(FormPVvarejo->Caption().startsWith("Manutenção de Pedidos de Venda - CASA DO ARROZ - [ANA]"))
        << FormPVvarejo->Caption().toStdString();
    EXPECT_EQ(FormPVvarejo->PanelTitulo->Caption(), QStringLiteral("MANUTENÇÃO DE PEDIDOS DE VENDA - CASA DO ARROZ"));

    // The approval screen is held in its own QPointer and deleted here, because the fixture only
    // tracks tela.
    kv::ExecutaItemMenuClassico(QStringLiteral("venaprov"));
    ASSERT_NE(FormPVAprov, nullptr);
    QPointer<TFormPVAprov> aprovacao = FormPVAprov;
    EXPECT_EQ(aprovacao->Canal, "TL");
    EXPECT_EQ(aprovacao->ModoTexto, "TELEMARKETING");
    EXPECT_TRUE(aprovacao->Caption().startsWith("Aprovação de Pedidos de Venda - Telemarketing"));
    delete aprovacao.data();
    kv::LimpaRegistroTelas();
}

TEST_F(TelaPVTeste, RetailNewOrderIsRefusedWhileTheDrawerIsOpen)
{
    ImpressoraFalsa impressora;
    // The drawer check runs only while conf_ecf_usa_gaveta is 'S'.
    configura("conf_ecf_usa_gaveta = 'S'");
    abre(TelaPV::Varejo);
    impressora.gaveta(0);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->tbNovoClick(nullptr);
        // The refused new order leaves QueryPV in browse; after gaveta(1) reports the drawer shut,
        // the same click goes into insert.
        EXPECT_EQ(corpo(script.last()), "A gaveta está aberta, feche a gaveta e tenta novamente.");
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_EQ(tela->QueryPV.State(), dsBrowse);
    impressora.gaveta(1);
    tela->tbNovoClick(nullptr);
    EXPECT_EQ(tela->QueryPV.State(), dsInsert);
}

TEST_F(TelaPVTeste, RetailNewOrderTakesTheFallbacksAndFocusesTheFirstEmptyField)
{
    abre(TelaPV::Varejo);
    // The values checked below come from the test database: seller 101, operation 211, collection
    // type 1, plan 1, company 10, channel BL and status AA.
    tela->tbNovoClick(nullptr);
    ASSERT_EQ(tela->QueryPV.State(), dsInsert);
    EXPECT_EQ(campo("pvcliparcod")->AsInteger(), 0);
    EXPECT_TRUE(tela->EditCliDes->Text().isEmpty());
    EXPECT_EQ(campo("pvparcod")->AsInteger(), 101);
    EXPECT_EQ(tela->EditRCADes->Text(), "ANA VENDEDORA");
    EXPECT_EQ(campo("pvopnfcod")->AsInteger(), 211);
    EXPECT_EQ(campo("pvtccod")->AsInteger(), 1);
    EXPECT_EQ(campo("pvppcod")->AsInteger(), 1);
    EXPECT_EQ(campo("pvca")->AsString(), "BL");
    EXPECT_EQ(campo("pvsta")->AsString(), "AA");
    EXPECT_EQ(campo("pvempparcod")->AsInteger(), 10);
    EXPECT_EQ(tela->RGSituacao->ItemIndex(), 0);
    QCoreApplication::processEvents();
    // The customer code stays 0 and is the one field left empty, and the focus goes to DBEdit4.
    EXPECT_EQ(tela->focusWidget(), tela->DBEdit4);
    // Until a customer is chosen, only operations that may be sold to a person.
    auto operacoes = AbreConsulta(tela->MontaSQLBusca(tela->DBEdit8, 2), QStringLiteral("%"));
    // The search SQL the screen builds for DBEdit8 is opened with "%" as the filter; codes are
    // read from the first column in the order the query returns them.
    QStringList codigos;
    for (; !operacoes->Eof(); operacoes->Next())
        codigos << operacoes->Fields()[0]->AsString();
    // The fallback operation 211 is not among the listed codes.
    EXPECT_EQ(codigos.join(u','), "214,213,212");
    // Starting a new order writes nothing to pv before it is posted.
    EXPECT_FALSE(tdb.scalar("select count(*) from pv") != "0");
}

TEST_F(TelaPVTeste, NewOrdersStartPendingWhenTheCompanySaysSo)
{
    // With confsubpvap 'S' a new order starts on the second situation (index 1) and RGSituacao
    // stays enabled.
    configura("confsubpvap = 'S'");
    abre(TelaPV::Varejo);
    tela->tbNovoClick(nullptr);
    EXPECT_EQ(tela->RGSituacao->ItemIndex(), 1);
    EXPECT_TRUE(tela->RGSituacao->isEnabled());
}

// Each case rebuilds order 5 with its mark set to the case's holder, and removes user 60's session
// unless the case keeps it; both screens go through all three cases.
TEST_F(TelaPVTeste, ChangeOfAnOrderHeldByAnotherLiveSessionIsRefusedNamingTheHolder)
{
    // A live holder keeps everybody else out; the user's own mark (left by a
    // session of his that died) and a mark whose holder's session is gone
    // keep nobody out.
    const struct {
        const char *caso;
        int titular;
        bool sessaoDoTitular;
        bool recusa;
    } casos[] = {
        {"another user, logged in", 60, true, true},
        {"the user himself", 101, true, false},
        {"another user whose session is gone", 60, false, false},
    };
    for (const TelaPV t : {TelaPV::Varejo, TelaPV::Aprovacao}) {
        for (const auto &c : casos) {
            SCOPED_TRACE(c.caso);
            // Clearing pv and user 60's session at the start of each pass keeps one case from
            // leaking into the next.
            tdb.exec("delete from pv; delete from usuonline where usuonlineusuparcod = 60");
            if (c.sessaoDoTitular)
                tdb.exec("insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 60)");
            pedido(5, "AA", 50);
            tdb.exec(QStringLiteral("update pv set pvusuparcodalterando = %1").arg(c.titular));
            abre(t)->MostraPedido(5, 10);
            kv::ModalScript script;
            // Only the refused case queues an answer; the other cases expect no dialog at all,
            // which script.shown() being empty confirms.
            if (c.recusa)
                script.press(QStringLiteral("&OK"));
            tela->tbAlterarClick(nullptr);
            if (c.recusa) {
                EXPECT_EQ(corpo(script.last()),
                          "Este pedido não pode ser alterado pois já está sendo pelo usuário :RCA SESSENTA!");
                EXPECT_EQ(script.last().flags, 8);
                EXPECT_EQ(tela->QueryPV.State(), dsBrowse);
                // A refusal leaves the holder's mark; an accepted change overwrites it with the
                // current user, 101.
                EXPECT_EQ(noBancoMarca(5), "60");
            } else {
                EXPECT_TRUE(script.shown().empty());
                EXPECT_EQ(tela->QueryPV.State(), dsEdit);
                EXPECT_EQ(noBancoMarca(5), "101");
                // Cancel takes QueryPV out of edit before the screen is deleted for the next pass.
                tela->QueryPV.Cancel();
            }
            delete tela.data();
        }
    }
}

TEST_F(TelaPVTeste, TwoWorkstationsChangingOneOrderAtOnce)
{
    // The first lambda takes the mark for user 60 as the other workstation; the second presses
    // Alterar on this screen while that workstation has not committed.
    pedido(5, "AA", 50);
    abre(TelaPV::Aprovacao)->MostraPedido(5, 10);
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // Workstation B takes the mark and has not committed when this screen asks.
    kv::test::DuasEstacoes(
        tdb, db, [] { ASSERT_TRUE(kv::MarcaPedidoEmUso(10, 5, 60, false)); }, [this] { tela->tbAlterarClick(nullptr); });
    // Exactly one dialog is expected: the refusal naming user 60, the same text as when the mark
    // was already there.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), "Este pedido não pode ser alterado pois já está sendo pelo usuário :RCA SESSENTA!");
    EXPECT_EQ(tela->QueryPV.State(), dsBrowse);
    EXPECT_EQ(noBancoMarca(5), "60");
}

TEST_F(TelaPVTeste, AChangeThatWaitedForAnExclusionIsToldTheOrderIsGone)
{
    pedido(5, "AA", 50);
    abre(TelaPV::Aprovacao)->MostraPedido(5, 10);
    EXPECT_TRUE(tela->tbExcluir->Enabled());
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // Workstation B excludes the order and has not committed when Alterar
    // is pressed here.
    kv::test::DuasEstacoes(
        tdb, db, [] { EXPECT_EQ(ExcluiPedido(5, 10, 3, QStringLiteral("DESISTENCIA")), ""); },
        [this] { tela->tbAlterarClick(nullptr); });
    ASSERT_EQ(script.shown().size(), 1u);
    // Once the exclusion lands, the waiting change reports that the order is gone; the mark ends
    // at "0", the screen stays in browse and shows status EX.
    EXPECT_EQ(corpo(script.last()), "Este pedido não mais está disponível para alteração.");
    EXPECT_EQ(tela->QueryPV.State(), dsBrowse);
    EXPECT_EQ(noBancoMarca(5), "0");
    // The excluded order shown has nothing left to exclude.
    EXPECT_EQ(tela->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), "EX");
    EXPECT_FALSE(tela->tbExcluir->Enabled());
}

// Both screens start a change on order 5 (mark 101); Cancel frees the mark only on the retail
// screen, while the approval screen keeps 101 and can change the order again.
TEST_F(TelaPVTeste, CancelFreesTheMarkInTheRetailScreenOnlyAndClosingFreesIt)
{
    struct Caso {
        TelaPV tela;
        const char *marcaAposCancelar;
    };
    for (const Caso &c : {Caso{TelaPV::Varejo, "0"}, Caso{TelaPV::Aprovacao, "101"}}) {
        tdb.exec("delete from pv");
        pedido(5, "AA", 50);
        abre(c.tela)->MostraPedido(5, 10);
        tela->tbAlterarClick(nullptr);
        ASSERT_EQ(tela->QueryPV.State(), dsEdit);
        EXPECT_EQ(noBancoMarca(5), "101");
        tela->QueryPV.Cancel();
        EXPECT_EQ(noBancoMarca(5), QLatin1String(c.marcaAposCancelar));
        // The screen that kept the mark may change the order again.
        tela->tbAlterarClick(nullptr);
        EXPECT_EQ(tela->QueryPV.State(), dsEdit);
        {
            kv::ModalScript script;
            // "Não" answers the save question asked because the order is in edit when the screen
            // closes.
            script.press(QStringLiteral("&Não"));
            tela->Close();
            EXPECT_EQ(corpo(script.last()), "Deseja salvar alterações antes de sair?");
        }
        // Close only posts a deferred delete; sending the DeferredDelete events runs it, and after
        // that the QPointer is null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tela.isNull());
        EXPECT_EQ(noBancoMarca(5), "0");
    }
    // Closing frees the mark of the order shown, whoever set it.
    tdb.exec("update pv set pvusuparcodalterando = 60");
    // The mark was set directly to user 60, no change is started here, and closing still resets it
    // to "0".
    abre(TelaPV::Aprovacao)->MostraPedido(5, 10);
    tela->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(noBancoMarca(5), "0");
}

TEST_F(TelaPVTeste, ApprovalRefusesBlockedCustomersTheRetailScreenTakesThem)
{
    novo(TelaPV::Varejo);
    // On the retail screen customer 52 is accepted and his CNPJ shown, with FiltroCPF left empty.
    escolheCliente(52);
    EXPECT_EQ(campo("pvcliparcod")->AsInteger(), 52);
    EXPECT_EQ(tela->EditCNPJCPFDes->Text(), "98.765.432/0001-55");
    EXPECT_TRUE(tela->FiltroCPF.isEmpty());
    // The customer's order discount counts only while he uses it.
    for (const auto &[usa, desconto] : {std::pair{"S", "7"}, std::pair{"N", "0"}}) {
        // Both passes set cli_pv_desc to 7: with cli_usa_juros_desc 'S' the discount is 7, with
        // 'N' it is 0.
        SCOPED_TRACE(usa);
        tdb.exec(QStringLiteral("update cli set cli_usa_juros_desc = '%1', cli_pv_desc = 7 where cliparcod = 52")
                     .arg(QLatin1String(usa)));
        escolheCliente(52);
        EXPECT_EQ(tela->ClienteUsaDescontoPedido, QLatin1String(usa) == QLatin1String("S"));
        EXPECT_EQ(tela->DescontoPedidoCliente.toString(), desconto);
    }
    delete tela.data();

    novo(TelaPV::Aprovacao);
    // The description is filled first so the test can see that the refusal empties it.
    tela->EditCliDes->SetText(QStringLiteral("CLIENTE BLOQUEADO"));
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    escolheCliente(52);
    EXPECT_EQ(corpo(script.last()), "Cliente Bloqueado.");
    EXPECT_EQ(script.last().flags, 8);
    // The refused code is left null rather than 0.
    EXPECT_TRUE(campo("pvcliparcod")->IsNull());
    EXPECT_TRUE(tela->EditCliDes->Text().isEmpty());
    // The book is still read for a blocked customer.
    EXPECT_EQ(tela->LivroPreco, 5);
    // A blocked customer opens no analysis, unlike the automatic block in the next test.
    EXPECT_TRUE(analises.empty());
}

TEST_F(TelaPVTeste, AutomaticBlockOpensTheAnalysisAndClearsTheCustomer)
{
    // Automatic block for customer 50 together with a CRC document of 10 on him, due ten days ago.
    tdb.exec("update cli set clibloqauto = 'S' where cliparcod = 50");
    tdb.exec("insert into doc (doccod, docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv) values "
             "(1, 10, 50, 'CRC', 'AN', current_date - 10, 10)");
    novo(TelaPV::Aprovacao);
    {
        kv::ModalScript script;
        // Answers are used in the order the dialogs open: OK for the block warning, then analise()
        // for the TFormExt analysis.
        script.press(QStringLiteral("&OK")).answer(analise());
        escolheCliente(50);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[0]),
                  "Recepção de Pedido bloqueada automaticamente devido parcela em atraso. "
                  "Verifique a movimentação do cliente.");
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(script.shown()[1].dialogClass, "TFormExt");
    }
    EXPECT_EQ(analises, std::vector<int>{50});
    EXPECT_TRUE(campo("pvcliparcod")->IsNull());
    // The refusal also empties CodigoLembrado, so the next exit from the field counts as a changed
    // code.
    EXPECT_TRUE(CodigoLembrado.isEmpty());
    EXPECT_EQ(tela->LivroPreco, 0) << "the load ends before the book";

    // With a guarantor, his documents are the ones that count.
    campo("pvavalparcod")->SetAsInteger(62);
    // With guarantor 62 set, customer 50's overdue document no longer blocks him: the code is
    // kept, analises stays at one entry and the limit shows 800,00.
    escolheCliente(50);
    EXPECT_EQ(campo("pvcliparcod")->AsInteger(), 50);
    EXPECT_EQ(analises.size(), 1u);
    EXPECT_EQ(tela->EditLimDes->Text(), "800,00");
}

TEST_F(TelaPVTeste, ApprovalCustomerBringsCollectionTypeRepresentativeAndLimits)
{
    pedido(9, "AA", 50);
    // Order 9 of customer 50 has 250 open, so the available credit is the 1.000,00 limit less 250,
    // giving 750,00.
    tdb.exec("update pv set pvvltotalate = 250 where pvcod = 9");
    novo(TelaPV::Aprovacao);
    escolheCliente(50);
    EXPECT_EQ(campo("pvtccod")->AsInteger(), 2);
    EXPECT_EQ(tela->EditTCDes->Text(), "BOLETO");
    EXPECT_EQ(campo("pvparcod")->AsInteger(), 60);
    EXPECT_EQ(tela->EditRCADes->Text(), "RCA SESSENTA");
    EXPECT_EQ(tela->EditFantDes->Text(), "AZUL");
    EXPECT_EQ(tela->EditCNPJCPFDes->Text(), "12.345.678/0001-99");
    EXPECT_EQ(tela->EditLimDes->Text(), "1.000,00");
    EXPECT_EQ(tela->EditLimDispDes->Text(), "750,00");
    EXPECT_EQ(tela->DescontoCategoriaRCAPedido, kv::Decimal(7));
    EXPECT_EQ(tela->LivroPreco, 5);

    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // Customer 53 has no RCA: the warning leaves pvparcod at 0 and the focus moves to DBEdit1.
    escolheCliente(53);
    EXPECT_EQ(corpo(script.last()), "Não existe RCA configurado para este cliente. Informe um!");
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(campo("pvparcod")->AsInteger(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(tela->focusWidget(), tela->DBEdit1);
}

// Per case: retail with customer 50 and plan 3 is refused on term; approval with 51 and plan 2 is
// refused for credit; the other two cases are accepted.
TEST_F(TelaPVTeste, PlansAboveTheTermOrWithoutCreditAreRefusedAndEmptied)
{
    const struct {
        TelaPV tela;
        int cliente, plano;
        const char *mensagem;
    } casos[] = {{TelaPV::Varejo, 50, 3, "Prazo maior que o permitido."},
                 {TelaPV::Aprovacao, 51, 2, "Sem crédito disponível para compra."},
                 {TelaPV::Aprovacao, 51, 1, nullptr},
                 {TelaPV::Varejo, 50, 2, nullptr}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.plano);
        novo(c.tela);
        escolheCliente(c.cliente);
        campo("pvppcod")->SetAsInteger(c.plano);
        // The description and CodigoLembrado are filled beforehand so the test can see a refusal
        // clear all three.
        tela->EditCPDes->SetText(QStringLiteral("DESCRICAO"));
        CodigoLembrado = QString::number(c.plano);
        kv::ModalScript script;
        if (c.mensagem)
            script.press(QStringLiteral("&OK"));
        tela->ValidaPlanoPagamento();
        if (c.mensagem) {
            EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(script.last().flags, 4);
            EXPECT_TRUE(campo("pvppcod")->IsNull());
            EXPECT_TRUE(tela->EditCPDes->Text().isEmpty());
            EXPECT_TRUE(CodigoLembrado.isEmpty());
        } else {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_EQ(campo("pvppcod")->AsInteger(), c.plano);
            // An accepted plan becomes ColunaPlano, and DescontoColuna is 3 for plan 2 and 0 for
            // plan 1.
            EXPECT_EQ(tela->ColunaPlano, c.plano);
            EXPECT_EQ(tela->DescontoColuna, kv::Decimal(c.plano == 2 ? 3 : 0));
        }
        delete tela.data();
    }
}

TEST_F(TelaPVTeste, RetailCustomerWithAnotherBookAsksToReprice)
{
    // Book 6 prices product 1 in unit 101 at 33 and is customer 53's book, while customer 50 uses
    // book 5.
    tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (6, 'LIVRO SEIS', 10)");
    tdb.exec("update cli set clilpcod = 6 where cliparcod = 53");
    tdb.exec("insert into tp_bl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1) values (6, 1, 101, 33)");
    novo(TelaPV::Varejo);
    escolheCliente(50);
    EXPECT_EQ(tela->LivroPreco, 5);
    TQuery &itens = tela->QueryPVI;
    // One item at price 20 gives the question something to reprice.
    itens.Append();
    itens.FieldByName(QStringLiteral("pviprocod"))->SetAsInteger(1);
    itens.FieldByName(QStringLiteral("pviuvessegcod"))->SetAsInteger(101);
    itens.FieldByName(QStringLiteral("pvivv"))->SetAsInteger(20);
    itens.Post();

    const QString pergunta = QStringLiteral("Esse cliente utiliza um outro livro de preço, os preços podem ser "
                                            "diferenciados.\nDeseja recalcular os preços dos itens?");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        escolheCliente(53);
        EXPECT_EQ(corpo(script.last()), pergunta);
        // "Não" keeps price 20, yet the book still moves from 5 to 6, with 5 stored in
        // LivroPrecoAnterior.
        EXPECT_EQ(itens.FieldByName(QStringLiteral("pvivv"))->AsInteger(), 20);
    }
    EXPECT_EQ(tela->LivroPrecoAnterior, 5);
    EXPECT_EQ(tela->LivroPreco, 6);
    {
        // Back to book 5: asked again.
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        escolheCliente(50);
        EXPECT_EQ(corpo(script.last()), pergunta);
    }
    kv::ModalScript script;
    // Coming from book 5, "Sim" reprices the item from book 6, so its price goes from 20 to 33.
    script.press(QStringLiteral("&Sim"));
    escolheCliente(53);
    EXPECT_EQ(itens.FieldByName(QStringLiteral("pvivv"))->AsInteger(), 33);
}

TEST_F(TelaPVTeste, TypedCodesFollowTheRememberedCodeProtocol)
{
    novo(TelaPV::Aprovacao);
    // Entering the field remembers its code and description.
    campo("pvcliparcod")->SetAsInteger(50);
    tela->EditCliDes->SetText(QStringLiteral("NOME GUARDADO"));
    // CampoEnter stores the code in CodigoLembrado only while LembrarCodigo is true.
    LembrarCodigo = true;
    tela->CampoEnter(CampoPV::Cliente);
    EXPECT_EQ(CodigoLembrado, "50");
    // The name in the database changes, so a later description equal to "NOME GUARDADO" proves it
    // came from the remembered text, not from a new read.
    tdb.exec("update par set pardes = 'OUTRO NOME' where parcod = 50");
    // Left unchanged: the saved description comes back, nothing is loaded.
    tela->EditCliDes->Clear();
    tela->CampoExit(CampoPV::Cliente);
    EXPECT_EQ(tela->EditCliDes->Text(), "NOME GUARDADO");
    // An unchanged code loads nothing, so the collection type stays null.
    EXPECT_TRUE(campo("pvtccod")->IsNull());
    // A changed code is described and loads the customer.
    campo("pvcliparcod")->SetAsInteger(51);
    tela->CampoExit(CampoPV::Cliente);
    EXPECT_EQ(tela->EditCliDes->Text(), "JOAO DA SILVA");
    EXPECT_EQ(campo("pvtccod")->AsInteger(), 1);
    // The changed code 51 loads customer 51: collection type 1 and representative 62.
    EXPECT_EQ(campo("pvparcod")->AsInteger(), 62);
    // An unknown one opens the list.
    campo("pvcliparcod")->SetAsInteger(99);
    kv::ModalScript script;
    // Code 99 has no customer, so the search list opens; the one queued answer cancels it, and
    // remaining() at 0 shows it was used.
    script.answer(apoiobusca::cancela());
    tela->CampoExit(CampoPV::Cliente);
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(TelaPVTeste, ApprovalListsFollowTheChosenRepresentativeAndCustomer)
{
    novo(TelaPV::Aprovacao);
    campo("pvparcod")->SetAsInteger(62);
    {
        kv::ModalScript script;
        // The search answer picks the row whose cliparcod is 51.
        script.answer(apoiobusca::escolhe(QStringLiteral("cliparcod"), 51));
        tela->BotaoClick(CampoPV::Cliente);
        EXPECT_EQ(campo("pvcliparcod")->AsInteger(), 51);
        EXPECT_EQ(tela->EditCliDes->Text(), "JOAO DA SILVA");
        // Choosing the customer loaded him: his main representative.
        EXPECT_EQ(campo("pvparcod")->AsInteger(), 62);
        int linhas = 0;
        // The row count of the search grid's dataset is read before cancelling, showing only the
        // representatives tied to customer 51.
        script.answer(apoiobusca::olhaECancela(
            [&linhas](kv::FormBusca &f) { linhas = f.DBGridB->DataSource()->DataSet()->RecordCount(); }));
        tela->BotaoClick(CampoPV::Representante);
        EXPECT_EQ(linhas, 2) << "his main and his alternative representative";
    }
    // Collection type and plan want a customer first.
    campo("pvcliparcod")->Clear();
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // With no customer, the collection type button asks for one first.
    tela->BotaoClick(CampoPV::Cobranca);
    EXPECT_EQ(corpo(script.last()), "Informe o cliente");
}

TEST_F(TelaPVTeste, OperationOfTypeMFRequiresTheState)
{
    novo(TelaPV::Aprovacao);
    escolheCliente(50);
    campo("pvppcod")->SetAsInteger(2);
    // Operation 213 is of type MF, so OperacaoExigeUF turns on and DBEditUF becomes editable.
    campo("pvopnfcod")->SetAsInteger(213);
    tela->CampoExit(CampoPV::Operacao);
    EXPECT_EQ(tela->EditOPNFDes->Text(), "VENDA MF - GC");
    EXPECT_TRUE(tela->OperacaoExigeUF);
    EXPECT_FALSE(tela->DBEditUF->ReadOnly());
    EXPECT_EQ(tela->Operacao.tipoOperacao, "MF");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // ValidaCabecalho returns false and asks for the UF until pvufmf holds a value.
        EXPECT_FALSE(tela->ValidaCabecalho());
        EXPECT_EQ(corpo(script.last()), "Informe a UF.");
    }
    campo("pvufmf")->SetAsString(QStringLiteral("SP"));
    EXPECT_TRUE(tela->ValidaCabecalho());
    // Another type empties the state.
    campo("pvopnfcod")->SetAsInteger(212);
    // Moving to operation 212 clears pvufmf and makes DBEditUF read-only again.
    tela->CampoExit(CampoPV::Operacao);
    EXPECT_FALSE(tela->OperacaoExigeUF);
    EXPECT_TRUE(campo("pvufmf")->IsNull());
    EXPECT_TRUE(tela->DBEditUF->ReadOnly());
}

TEST_F(TelaPVTeste, TypedBoletoShowsItsMinimumAndChecksTheCommission)
{
    // Representative 60 gets commission type 'C', with a commission row only for collection type
    // 1, so collection type 2 has none configured.
    tdb.exec("update rca set rca_tipo_comissao = 'C' where rcaparcod = 60");
    tdb.exec("insert into crtc (crtcempparcod, crtccrcod, crtctccod, crtcperccom) values (10, 1, 1, 2)");
    novo(TelaPV::Varejo);
    escolheCliente(50);
    campo("pvparcod")->SetAsInteger(60);
    campo("pvppcod")->SetAsInteger(3);
    // A typed cash type: no commission check.
    campo("pvtccod")->SetAsInteger(5);
    // Type 5 is kept with no dialog; the script is created only afterwards, so nothing was queued
    // for this exit.
    tela->CampoExit(CampoPV::Cobranca);
    EXPECT_EQ(campo("pvtccod")->AsInteger(), 5);
    kv::ModalScript script;
    // Two OKs: the first answers the boleto minimum, the second the missing-commission refusal.
    script.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
    campo("pvtccod")->SetAsInteger(2);
    tela->CampoExit(CampoPV::Cobranca);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(corpo(script.shown()[0]), "Valor mínimo para boleto: 07,50");
    EXPECT_EQ(corpo(script.shown()[1]),
              "Este tipo de cobrança não pode ser vendido enquanto não se configurar a "
              "comissão para a categoria deste R.C.A. e deste tipo de cobrança!");
    // The commission refusal empties the collection type.
    EXPECT_TRUE(campo("pvtccod")->IsNull());
}

TEST_F(TelaPVTeste, ShowingAnOrderSetsTheSituationOfEachScreen)
{
    const struct {
        TelaPV tela;
        const char *status, *situacao;
    } casos[] = {{TelaPV::Varejo, "FT", "Orçamento(Pendente)"},
                 {TelaPV::Varejo, "MP", "Pedido(Aprovado)"},
                 {TelaPV::Aprovacao, "RJ", "Rejeitado"},
                 {TelaPV::Aprovacao, "RE", "Pendente"},
                 {TelaPV::Aprovacao, "AB", "Aprovado"}};
    // Each pass builds order 5 with the case's status and reads the text of RGSituacao's selected
    // item; value() gives an empty string when nothing is selected, so that case fails the
    // comparison.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        tdb.exec("delete from pv");
        pedido(5, c.status, 50);
        abre(c.tela)->MostraPedido(5, 10);
        EXPECT_EQ(tela->RGSituacao->Items().value(tela->RGSituacao->ItemIndex()), QString::fromUtf8(c.situacao));
        delete tela.data();
    }
}

TEST_F(TelaPVTeste, ShowingAnOrderFillsTheHeaderItemsAndWeight)
{
    // Product 1 in unit 101 gets multiplier 12 and gross weight 5; order 5 has one item of
    // quantity 2.
    tdb.exec("insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uvemult, uvepesob) values "
             "(9101, 1, 10, 101, 12, 5)");
    pedido(5, "AA", 50);
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde) values "
             "(10, 5, 1, 101, 2)");
    abre(TelaPV::Varejo)->MostraPedido(5, 10);
    EXPECT_EQ(tela->EditRCADes->Text(), "RCA SESSENTA");
    EXPECT_EQ(tela->EditCliDes->Text(), "MERCADO AZUL");
    EXPECT_EQ(tela->EditCNPJCPFDes->Text(), "12.345.678/0001-99");
    EXPECT_EQ(tela->EditTCDes->Text(), "DINHEIRO");
    EXPECT_EQ(tela->EditCPDes->Text(), "30 DIAS");
    EXPECT_EQ(tela->EditOPNFDes->Text(), "VENDA - G");
    EXPECT_EQ(tela->MemoObs->Text(), "ENTREGAR CEDO");
    EXPECT_EQ(tela->ObservacaoCarregada, "ENTREGAR CEDO");
    EXPECT_EQ(tela->Operacao.codigo, 211);
    EXPECT_EQ(tela->QueryPVI.RecordCount(), 1);
    // The same item gives "PESO TOTAL: 12,5" on the retail screen and "PESO TOTAL: 10" on the
    // approval screen.
    EXPECT_EQ(tela->StatusBar1->Panels(2)->Text(), "PESO TOTAL: 12,5");
    // PanelCodigo's caption has to include the order number 5.
    EXPECT_TRUE(tela->PanelCodigo->Caption().contains("5"));
    // The customer's locality and city: both only when he has a locality.
    EXPECT_EQ(campo("Localidade")->AsString() + "|" + campo("Cidade")->AsString(), "|");
    // With locality 3 given to customer 50, showing the order again fills both the locality and
    // the customer's city.
    tdb.exec("insert into loc (loccod, locdes) values (3, 'CENTRO')");
    tdb.exec("update cli set cliloccod = 3 where cliparcod = 50");
    tela->MostraPedido(5, 10);
    EXPECT_EQ(campo("Localidade")->AsString() + "|" + campo("Cidade")->AsString(), "CENTRO|CAMPINAS-SP");
    delete tela.data();

    abre(TelaPV::Aprovacao)->MostraPedido(5, 10);
    EXPECT_EQ(tela->EditFantDes->Text(), "AZUL");
    EXPECT_EQ(tela->StatusBar1->Panels(2)->Text(), "PESO TOTAL: 10");
    // An order no longer there leaves the screen empty.
    tela->MostraPedido(77, 10);
    // Order 77 does not exist, so the description, the observation and the items are all emptied.
    EXPECT_TRUE(tela->EditCliDes->Text().isEmpty());
    EXPECT_TRUE(tela->MemoObs->Text().isEmpty());
    EXPECT_EQ(tela->QueryPVI.RecordCount(), 0);
}

TEST_F(TelaPVTeste, ApprovalAvailableCreditFollowsTheGuarantor)
{
    // Representative 62, order 6's guarantor, gets a 450 limit; order 5 has no guarantor (0).
    tdb.exec("update rca set rcalim = 450 where rcaparcod = 62");
    pedido(5, "AA", 50, 0);
    pedido(6, "AA", 50, 62);
    abre(TelaPV::Aprovacao)->MostraPedido(5, 10);
    // The customer's 1000 less his two open orders of 100.
    EXPECT_EQ(tela->EditLimDispDes->Text(), "800,00");
    EXPECT_TRUE(tela->EditAvalDes->Text().isEmpty());
    tela->MostraPedido(6, 10);
    // With the guarantor, the available credit shown is his 450,00 and EditAvalDes shows his name.
    EXPECT_EQ(tela->EditLimDispDes->Text(), "450,00");
    EXPECT_EQ(tela->EditAvalDes->Text(), "RCA ALTERNATIVO");
    // "Análise" opens the analysis of the order's customer.
    kv::ModalScript script;
    script.answer(analise());
    // tbExtratoClick opens the analysis for the customer of the order shown, 50.
    tela->tbExtratoClick(nullptr);
    EXPECT_EQ(analises, std::vector<int>{50});
}

TEST_F(TelaPVTeste, DownArrowCyclesTheProductSearchMode)
{
    novo(TelaPV::Aprovacao);
    tela->DBEdit4->SetFocus();
    QCoreApplication::processEvents();
    // From DBEdit4 each Down changes bbPro's caption; the third press brings back "Pro.", so there
    // are three modes.
    kv::test::key(Qt::Key_Down);
    EXPECT_EQ(tela->bbPro->Caption(), "Ref.");
    kv::test::key(Qt::Key_Down);
    kv::test::key(Qt::Key_Down);
    EXPECT_EQ(tela->bbPro->Caption(), "Pro.");
    delete tela.data();

    novo(TelaPV::Varejo);
    tela->DBEdit1->SetFocus();
    QCoreApplication::processEvents();
    // On the retail screen a Down from DBEdit1 leaves the mode alone; from EditCodPro on TabItens
    // it changes it.
    kv::test::key(Qt::Key_Down);
    EXPECT_EQ(tela->bbPro->Caption(), "Pro.") << "only from the product code";
    tela->PageControl1->SetActivePage(tela->TabItens);
    tela->EditCodPro->SetFocus();
    QCoreApplication::processEvents();
    kv::test::key(Qt::Key_Down);
    EXPECT_EQ(tela->bbPro->Caption(), "Ref.");
    // The mode is kept for the next screen.
    {
        kv::ModalScript script;
        // "Não" answers the save question asked for the new order on close; the mode chosen then
        // shows on the next screen opened.
        script.press(QStringLiteral("&Não"));
        tela->Close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(abre(TelaPV::Aprovacao)->bbPro->Caption(), "Ref.");
}

TEST_F(TelaPVTeste, FiscalPrinterReadingsAndTheCat52File)
{
    ImpressoraFalsa impressora;
    // Readings return 1, so they succeed until the test sets another value.
    impressora.leituras(1);
    // Each reading runs inside the counter's inquiry of the workstation's
    // printer (its pending steps settled first), which may refuse it.
    int consultas = 0;
    QString recusa;
    // The hook counts each inquiry and throws Exception with recusa's text when it is not empty;
    // otherwise it runs the reading it was given.
    kv::ExecutaLeituraECFEstacaoHook = [&](const std::function<void()> &leitura) {
        ++consultas;
        if (!recusa.isEmpty())
            throw Exception(recusa);
        leitura();
    };
    // The guard clears the hook when the test body ends, including an early return from a failed
    // ASSERT.
    const auto semGancho = qScopeGuard([] { kv::ExecutaLeituraECFEstacaoHook = nullptr; });
    abre(TelaPV::Varejo);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        // ToolButton2 asks before the Z reduction: "Não" runs nothing and "Sim" runs one.
        tela->ToolButton2Click(nullptr);
        EXPECT_EQ(corpo(script.last()),
                  "A Redução Z impossibilitará novas impressões\nde Cupons Fiscais nas próximas "
                  "12Horas!\n\nContinuar ?");
        EXPECT_EQ(impressora.reducoes(), 0);
        script.press(QStringLiteral("&Sim"));
        tela->ToolButton2Click(nullptr);
        EXPECT_EQ(impressora.reducoes(), 1);
    }
    // ToolButton6 runs the X reading with no question; consultas is 2, because the declined
    // reduction never reached the inquiry.
    tela->ToolButton6Click(nullptr);
    EXPECT_EQ(impressora.leiturasX(), 1);
    EXPECT_EQ(consultas, 2);
    // Refused by the inquiry: its reason shown, the library never called.
    recusa = QStringLiteral("A leitura não foi feita: o cancelamento do cupom 000012 da Nota 77 está pendente nesta "
                            "impressora.");
    {
        kv::ModalScript script;
        // Queued answers: "Sim" for the reduction question and OK for its refusal, then OK for the
        // X reading's refusal, three dialogs in all.
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        tela->ToolButton2Click(nullptr);
        script.press(QStringLiteral("&OK"));
        tela->ToolButton6Click(nullptr);
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(corpo(script.shown()[1]), recusa);
        EXPECT_EQ(corpo(script.shown()[2]), recusa);
    }
    EXPECT_EQ(impressora.reducoes(), 1);
    EXPECT_EQ(impressora.leiturasX(), 1);
    // Both refused readings went through the inquiry, taking it from 2 to 4, while neither library
    // counter moved.
    EXPECT_EQ(consultas, 4);
    recusa.clear();
    // A refused command shows the library's own message.
    impressora.leituras(-6);
    {
        kv::ModalScript script;
        // The dialog is compared on its whole text, not through corpo, and is answered with
        // QMessageBox::Ok.
        script.result(QMessageBox::Ok);
        tela->ToolButton6Click(nullptr);
        EXPECT_EQ(script.last().text, "Impressora Desligada ou Desconectada");
    }
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // With MostraCat52Hook unset, tbCat52Click only reports the routine as unavailable.
        tela->tbCat52Click(nullptr);
        EXPECT_EQ(corpo(script.last()),
                  "A rotina \"Salvar Arquivo CAT-52\" não está disponível nesta versão do Kelvora.");
    }
    int aberturas = 0;
    // Once the hook is set, the button calls it once; the fixture's destructor clears it again.
    kv::MostraCat52Hook = [&aberturas] { ++aberturas; };
    tela->tbCat52Click(nullptr);
    EXPECT_EQ(aberturas, 1);
}

} // namespace
