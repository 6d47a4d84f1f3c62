// The loading assembly from orders as the user drives it: the new loading's
// filter and blocked orders, the tree, marking, the save (number, status,
// the orders attached and released, the refusals before and inside the
// save's transaction, a failure rolling everything back), two workstations
// marking the same order, the driver check, the map and the deletion.
#include "logistics/loading/TFormCar.h"

#include "core/RotinasDesktop.h"
#include "core/TFormExc.h"
#include "core/tests/ApoioFalhaInjetada.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/TFormCarNovo.h"
#include "sales/orders/TFormInfoPedidoCorte.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QProgressBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// Fixture with two routes of orders plus four orders that never appear; print requests are
// recorded in impressoes instead of reaching the print manager.
struct TelaMontagemCarregamento : ::testing::Test, kv::test::BancoDeTela {
    TelaMontagemCarregamento()
    {
        kv::test::CriaBaseCarregamento(tdb);
        // Route 1: order 1 (customer 100 at locality 10), order 2 (customer
        // 100 delivered at locality 11), order 3 (customer 101, a bonus);
        // route 2: order 4 (customer 102). Orders that never appear: 5 of
        // the counter channel, 6 excluded, 7 blocked, 8 scheduled tomorrow.
        kv::test::CriaPedido(tdb, 1, 100, 10);
        kv::test::CriaPedido(tdb, 2, 100, 4, 5, 1, QStringLiteral("pvcliendcod = 5"));
        kv::test::CriaPedido(tdb, 3, 101, 6, 6);
        kv::test::CriaPedido(tdb, 4, 102, 8);
        kv::test::CriaPedido(tdb, 5, 100, 1, 5, 1, QStringLiteral("pvcanal = 'BL'"));
        kv::test::CriaPedido(tdb, 6, 100, 1, 5, 1, QStringLiteral("pvsta = 'EX'"));
        kv::test::CriaPedido(tdb, 7, 100, 1, 5, 1, QStringLiteral("pvbloq = 'S'"));
        kv::test::CriaPedido(tdb, 8, 100, 1, 5, 1, QStringLiteral("pvdtprog = current_date + 1"));
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // Each print request is kept as report name, a bar and its parameters.
        kv::MostraGerenciadorImpressao = [this](const QString &relatorio, const QString &parametros) {
            impressoes << relatorio + QLatin1Char('|') + parametros;
        };
    }
    ~TelaMontagemCarregamento() override
    {
        // Deletes the global screen and clears the print hook and the company and user globals.
        delete FormCar;
        kv::MostraGerenciadorImpressao = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    TFormCar *Abre()
    {
        FormCar = new TFormCar();
        kv::test::showActive(FormCar);
        return FormCar;
    }
    // A new loading of every free order, blocked ones acknowledged.
    TFormCar *Novo()
    {
        TFormCar *f = Abre();
        kv::ModalScript script;
        // The OK press answers the blocked-orders warning, which order 7 causes on every new
        // loading.
        script.press("&OK");
        f->NovoCarregamento({});
        return f;
    }
    // Returns the index of the matching node at the given occurrence, or -1; because of the && the
    // counter drops only on nodes whose text matches, so occurrence 1 is the second match.
    static int noDoTexto(TFormCar *f, const QString &inicio, int ocorrencia = 0)
    {
        const auto &nos = f->Arvore().Nos();
        for (size_t i = 0; i < nos.size(); ++i)
            if (nos[i].texto.startsWith(inicio) && ocorrencia-- == 0)
                return int(i);
        return -1;
    }
    static void alterna(TFormCar *f, const QString &inicio, int ocorrencia = 0)
    {
        const int no = noDoTexto(f, inicio, ocorrencia);
        ASSERT_GE(no, 0) << inicio.toStdString();
        // AlternaNo toggles the mark of the node and of the nodes under it.
        f->AlternaNo(f->ItemDoNo(no));
    }
    static void alternaPedido(TFormCar *f, int pvcod)
    {
        f->AlternaNo(f->ItemDoNo(f->Arvore().NoDoPedido(pvcod, 1)));
    }
    // Reads the mark kept in role UserRole + 1 of the order's tree item, to compare with
    // MarcaMarcado, MarcaDesmarcado or MarcaRecusado; -1 when the order is not in the tree.
    static int marca(TFormCar *f, int pvcod)
    {
        const int no = f->Arvore().NoDoPedido(pvcod, 1);
        return no < 0 ? -1 : f->ItemDoNo(no)->data(0, Qt::UserRole + 1).toInt();
    }
    static void campo(TFormCar *f, const char *nome, const QVariant &valor)
    {
        f->QueryCar.FieldByName(QLatin1String(nome))->SetValue(valor);
    }
    static QStringList Grava(TFormCar *f, const std::vector<const char *> &respostas = {})
    {
        return kv::test::ClicaRespondendo(f->tbGravar, respostas);
    }
    // Lists orders 1 to 4 as code:status:loading with 0 when unattached, e.g.
    // "1:MT:5,2:MT:5,3:MT:5,4:AA:0", restricted by the condition.
    QString pedidos(const char *condicao = "true")
    {
        return noBanco(QStringLiteral("select string_agg(pvcod || ':' || pvsta || ':' || coalesce(pvcarcod, 0), ',' "
                                      "order by pvcod) from pv where pvcod <= 4 and (%1)")
                           .arg(QLatin1String(condicao)));
    }

    QStringList impressoes;
};

TEST_F(TelaMontagemCarregamento, ANewLoadingListsTheFreeOrdersOfTheFilter)
{
    TFormCar *f = Abre();
    // Saving is disabled until a loading is started.
    EXPECT_FALSE(f->tbGravar->Enabled());
    {
        kv::ModalScript script;
        // The filter dialog chooses company 1; the OK press then answers the blocked-orders
        // warning.
        script.with<TFormCarNovo>([](TFormCarNovo &d) {
            EXPECT_EQ(d.Caption(), "Filtro [v16.10.06.01]");
            d.EditEmp->SetText(QStringLiteral("1"));
            d.bbSelecionar->Click();
        });
        script.press("&OK");
        f->tbNovoClick(f->tbNovo);
        // Two dialogs appear in turn, the filter and the warning listing order 7.
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text.section('\n', 1),
                  "Existem pedidos bloqueados para essa configuração de busca.\nPedidos:  7");
    }
    ASSERT_TRUE(f->Editando());
    EXPECT_EQ(f->Filtro().empresas, "1");
    EXPECT_TRUE(f->tbGravar->Enabled());
    // Orders 1 to 3 are on route 1 and order 4 on route 2, so there are two top-level nodes.
    EXPECT_EQ(f->TreeView1->topLevelItemCount(), 2);
    for (const int listado : {1, 2, 3, 4})
        EXPECT_GE(f->Arvore().NoDoPedido(listado, 1), 0) << listado;
    for (const int fora : {5, 6, 7, 8})
        EXPECT_EQ(f->Arvore().NoDoPedido(fora, 1), -1) << fora;
    // The free totals count four orders worth 140,00 with three deliveries, since order 3 is a
    // bonus; nothing is marked yet.
    EXPECT_EQ(f->LabelQtde->text(), "00004");
    EXPECT_EQ(f->LabelValor->text(), "140,00");
    EXPECT_EQ(f->LabelEntregas->text(), "00003");
    EXPECT_EQ(f->EditQtde->Text(), "00000");

    // The node information of the customer shown under locality 11.
    f->TreeView1->setCurrentItem(f->ItemDoNo(noDoTexto(f, QStringLiteral("CLIENTE: 00000100"), 1)));
    EXPECT_EQ(f->LabelTipoNo->text(), "Cliente:");
    EXPECT_EQ(f->LabelCodigoNo->text(), "00000100");
    EXPECT_EQ(f->LabelQtdeNo->text(), "001");
    EXPECT_EQ(f->LabelValorNo->text(), "20,00");
    f->TreeView1->setCurrentItem(f->ItemDoNo(f->Arvore().NoDoPedido(3, 1)));
    EXPECT_EQ(f->LabelTipoNo->text(), "Pedido:");
    EXPECT_EQ(f->LabelEntregasNo->text(), "000") << "a bonus is not delivered";

    // Marking a route moves its orders out of the free totals.
    alterna(f, QStringLiteral("ROTA: 00000001"));
    // Route 1 marks orders 1 to 3, value 100,00 and weight 50,00, leaving order 4 as the single
    // free order.
    EXPECT_EQ(f->EditQtde->Text(), "00003");
    EXPECT_EQ(f->EditValor->Text(), "100,00");
    EXPECT_EQ(f->EditPesoB->Text(), "50,00");
    EXPECT_EQ(f->LabelQtde->text(), "00001");
    EXPECT_EQ(marca(f, 2), kv::MarcaMarcado);
    EXPECT_EQ(marca(f, 4), kv::MarcaDesmarcado);
    // The occupancy bar follows the capacity typed.
    f->EditCapacidade->SetText(QStringLiteral("200"));
    // Capacity 200 against weight 50 gives 25; a volume limit of 20 raises the bar to 50.
    EXPECT_EQ(f->Prgss->value(), 25);
    f->EditVolume->SetText(QStringLiteral("20"));
    EXPECT_EQ(f->Prgss->value(), 50);

    // A filter without free orders starts nothing.
    f->QueryCar.Cancel();
    kv::FiltroCarregamento outra;
    outra.empresas = QStringLiteral("2");
    try {
        f->NovoCarregamento(outra);
        ADD_FAILURE() << "company 2 has no order";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Não existe pedido disponível para carregamento.");
    }
    // The refused filter leaves the screen out of edit.
    EXPECT_FALSE(f->Editando());
}

TEST_F(TelaMontagemCarregamento, SavingANewLoadingAndEditingIt)
{
    TFormCar *f = Novo();
    alterna(f, QStringLiteral("ROTA: 00000001"));
    campo(f, "carveicod", 1);
    campo(f, "carmotparcod", 30);
    EXPECT_EQ(Grava(f), QStringList());
    ASSERT_FALSE(f->Editando());
    const QString car = noBanco("select carcod from car");
    // The new loading is number 1, status MT, with the screen's action text, user 3 and blind
    // check "S".
    EXPECT_EQ(noBanco("select carnum || '/' || carsta || '/' || caracao || '/' || carcadusuparcod || '/' || "
                      "car_conf_cega_liberado from car"),
              "1/MT/INSERT-TELA MONTAGEM DE CARREGAMENTO/3/S");
    // Orders 1 to 3 go to MT on the loading; order 4 stays AA with no loading.
    EXPECT_EQ(pedidos(), QStringLiteral("1:MT:%1,2:MT:%1,3:MT:%1,4:AA:0").arg(car));
    EXPECT_EQ(noBanco("select trim_scale(sum(pvvltotalatecar)) from pv where pvcarcod is not null"), "100");
    // The saved loading is shown with its orders marked.
    EXPECT_EQ(f->CarregamentoAtual(), car.toInt());
    EXPECT_EQ(f->DBEditNumero->Text(), "1");
    EXPECT_EQ(f->EditQtde->Text(), "00003");
    // Three orders make two deliveries, since order 3 is a bonus.
    EXPECT_EQ(f->EditEntregas->Text(), "00002");
    EXPECT_EQ(marca(f, 1), kv::MarcaMarcado);
    EXPECT_EQ(f->EditVeiDes->Text(), "CAMINHAO");

    // Editing lists its own orders beside the free ones: order 2 leaves,
    // order 4 joins.
    ASSERT_TRUE(f->tbAlterar->Enabled());
    f->tbAlterar->Click();
    ASSERT_TRUE(f->Editando());
    EXPECT_EQ(marca(f, 1), kv::MarcaMarcado);
    EXPECT_EQ(marca(f, 4), kv::MarcaDesmarcado);
    // In edit the free list holds only order 4.
    EXPECT_EQ(f->LabelQtde->text(), "00001");
    alternaPedido(f, 2);
    alternaPedido(f, 4);
    // Order 2 out and order 4 in keep the quantity at three: orders 1, 3 and 4.
    EXPECT_EQ(f->EditQtde->Text(), "00003");
    EXPECT_EQ(Grava(f), QStringList());
    // The released order 2 returns to AA with no loading and the loading keeps number 1.
    EXPECT_EQ(pedidos(), QStringLiteral("1:MT:%1,2:AA:0,3:MT:%1,4:MT:%1").arg(car));
    EXPECT_EQ(noBanco("select count(*) || '/' || max(carnum) from car"), "1/1");

    // The second loading of the company is number 2.
    {
        kv::ModalScript script;
        script.press("&OK");
        // A second new loading for the company; only order 2 is free, and it is saved as number 2.
        f->NovoCarregamento({});
    }
    alternaPedido(f, 2);
    EXPECT_EQ(Grava(f), QStringList());
    EXPECT_EQ(noBanco("select string_agg(carnum::text, ',' order by carnum) from car"), "1,2");
}

// A loading being edited here that another workstation maps, invoices or
// excludes meanwhile is not written over (its status would come back as
// assembled): the save is refused, naming its status, with the loading and
// its orders as the other left them and the screen still editing; once it
// is as loaded again, the same save goes through.
TEST_F(TelaMontagemCarregamento, ALoadingMovedElsewhereWhileEditedIsNotWrittenOver)
{
    TFormCar *f = Novo();
    alterna(f, QStringLiteral("ROTA: 00000001"));
    ASSERT_EQ(Grava(f), QStringList());
    const QString car = noBanco("select carcod from car");
    // Each pass toggles order 4, so it joins, leaves and joins again across the three passes.
    for (const char *status : {"MP", "FT", "EX"}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(f->tbAlterar->Enabled());
        f->tbAlterar->Click();
        ASSERT_TRUE(f->Editando());
        alternaPedido(f, 4);
        // The status change lands after the edit started and before the save.
        tdb.exec(QStringLiteral("update car set carsta = '%1' where carcod = %2").arg(QLatin1String(status), car));
        const QString antes = pedidos();
        EXPECT_EQ(Grava(f, {"&OK"}),
                  QStringList{QStringLiteral("O carregamento %1 não está mais disponível para alteração.\nSituação "
                                             "atual: %2.")
                                  .arg(car, QLatin1String(status))});
        EXPECT_EQ(noBanco("select carsta from car"), status);
        EXPECT_EQ(pedidos(), antes) << "nothing written";
        EXPECT_TRUE(f->Editando());
        // With the status back to MT the same edit saves and the screen leaves edit.
        tdb.exec(QStringLiteral("update car set carsta = 'MT' where carcod = %1").arg(car));
        EXPECT_EQ(Grava(f), QStringList());
        EXPECT_FALSE(f->Editando());
        EXPECT_EQ(noBanco("select carsta from car"), "MT");
    }
    EXPECT_EQ(pedidos(), QStringLiteral("1:MT:%1,2:MT:%1,3:MT:%1,4:MT:%1").arg(car)) << "order 4 joined, left, joined";
}

TEST_F(TelaMontagemCarregamento, RefusalsBeforeSavingKeepTheRowInEdit)
{
    TFormCar *f = Novo();
    // An empty loading is refused before anything is written.
    EXPECT_EQ(Grava(f, {"&OK"}), QStringList{"O carregamento deve ter ao menos um pedido marcado!"});
    EXPECT_TRUE(f->Editando());

    alternaPedido(f, 1);  // weight 25, volume 5
    // Capacity 20 against weight 25 is more than 10% over, 25 > 22; "Não" stops the save.
    f->EditCapacidade->SetText(QStringLiteral("20"));
    EXPECT_EQ(Grava(f, {"&Não"}),
              QStringList{"O peso do carregamento está SUPERIOR em mais de 10% ao limite estabelecido.\nDeseja "
                          "realmente continuar?"});
    EXPECT_TRUE(f->Editando());
    // A volume limit of 10 against volume 5 is more than 10% under; "Sim" passes the weight
    // question and "Não" stops at the volume question.
    f->EditVolume->SetText(QStringLiteral("10"));
    EXPECT_EQ(Grava(f, {"&Sim", "&Não"}).value(1),
              "O volume do carregamento está INFERIOR em mais de 10% ao limite estabelecido.\nDeseja realmente "
              "continuar?");
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(noBanco("select count(*) from car"), "0");

    // Orders invoiced first need vehicle and driver.
    tdb.exec("update conf set confcarregpvsta = 'F'");
    f->EditCapacidade->Clear();
    f->EditVolume->Clear();
    EXPECT_EQ(Grava(f, {"&OK"}), QStringList{"Informe o Veículo!"});
    campo(f, "carveicod", 1);
    EXPECT_EQ(Grava(f, {"&OK"}), QStringList{"Informe o Motorista!"});
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(noBanco("select count(*) from car"), "0");
}

TEST_F(TelaMontagemCarregamento, OrdersWithCutItemsAskBeforeSaving)
{
    // Order 3 was served 4 of its 6 packages.
    tdb.exec("update pvi set pviqtdeate = 4 where pvipvcod = 3");
    TFormCar *f = Novo();
    alterna(f, QStringLiteral("ROTA: 00000001"));
    {
        kv::ModalScript script;
        script.with<TFormInfoPedidoCorte>([](TFormInfoPedidoCorte &d) {
            // The dialog lists one order with a cut item, order 3.
            EXPECT_EQ(d.Pedidos(), "0,1,2,3");
            EXPECT_EQ(d.QInfoCorte.RecordCount(), 1);
            // "Não" leaves the loading in edit with nothing written.
            d.bbNao->Click();
        });
        f->tbGravar->Click();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(noBanco("select count(*) from car"), "0");
    kv::ModalScript script;
    // "Sim" lets the save go on, and the three orders of route 1 become MT.
    script.with<TFormInfoPedidoCorte>([](TFormInfoPedidoCorte &d) { d.bbSim->Click(); });
    f->tbGravar->Click();
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(noBanco("select count(*) from pv where pvsta = 'MT'"), "3");
}

TEST_F(TelaMontagemCarregamento, AFailureInsideTheSaveLeavesNoLoadingAndNoOrderChange)
{
    TFormCar *f = Novo();
    alterna(f, QStringLiteral("ROTA: 00000001"));
    // The constraint makes the statement that attaches order 3 fail inside the save.
    tdb.exec("alter table pv add constraint pedido_tres_sem_carga check (pvcod <> 3 or pvcarcod is null)");
    const QStringList textos = Grava(f, {"&OK"});
    ASSERT_EQ(textos.size(), 1);
    // The database error is shown with the constraint's name.
    EXPECT_TRUE(textos[0].contains(QStringLiteral("pedido_tres_sem_carga"))) << textos[0].toStdString();
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(noBanco("select count(*) from car"), "0");
    // The failed save leaves no order attached and none out of status AA.
    EXPECT_EQ(pedidos("pvcarcod is not null or pvsta <> 'AA'"), "");
    EXPECT_EQ(marca(f, 2), kv::MarcaMarcado) << "the marks stay for the next try";

    tdb.exec("alter table pv drop constraint pedido_tres_sem_carga");
    EXPECT_EQ(Grava(f), QStringList());
    // After the failed save the next loading still gets number 1.
    EXPECT_EQ(noBanco("select carnum from car"), "1");
    EXPECT_EQ(noBanco("select count(*) from pv where pvsta = 'MT'"), "3");
}

// A saved loading is edited to let order 2 go and take order 4, by Space on
// their nodes, and its save fails at each of its statements in turn: every
// time the loading stays in edit with the marks and totals as typed and the
// database as it was, and the "Gravar" after the last failure saves the
// change.
TEST_F(TelaMontagemCarregamento, AnEditedLoadingWhoseSaveFailsStaysAsTypedAndTheNextGravarSavesIt)
{
    TFormCar *f = Novo();
    alterna(f, QStringLiteral("ROTA: 00000001"));
    ASSERT_EQ(Grava(f), QStringList());
    const QString car = noBanco("select carcod from car");
    f->tbAlterar->Click();
    ASSERT_TRUE(f->Editando());
    for (const int pedido : {2, 4}) {
        // Space on the focused tree toggles the current order node, like a click.
        f->TreeView1->setFocus();
        f->TreeView1->setCurrentItem(f->ItemDoNo(f->Arvore().NoDoPedido(pedido, 1)));
        kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), f->TreeView1);
    }
    // Snapshot of the marks of orders 1 to 4, quantity, value, the free count and whether saving
    // is enabled.
    const auto tela = [f] {
        return QStringList{QString::number(marca(f, 1)), QString::number(marca(f, 2)), QString::number(marca(f, 3)),
                           QString::number(marca(f, 4)), f->EditQtde->Text(), f->EditValor->Text(),
                           f->LabelQtde->text(), QString::number(f->tbGravar->Enabled())};
    };
    const QStringList digitada = tela();
    // After the toggles order 2 is unmarked and order 4 marked.
    ASSERT_EQ(digitada.mid(0, 4), QStringList({"1", "0", "1", "1"}));
    const QString antes = pedidos();
    ASSERT_EQ(antes, QStringLiteral("1:MT:%1,2:MT:%1,3:MT:%1,4:AA:0").arg(car));
    QStringList textos;
    // Runs the save once for each database statement, failing that statement, and checks the
    // screen and orders after each failure; a last run saves with no failure.
    const int falhas = kv::test::FalhaEmCadaComando(
        db, [&] { textos = Grava(f, {"&OK"}); },
        [&](int comando) {
            ASSERT_EQ(textos.size(), 1);
            EXPECT_TRUE(textos[0].contains(QStringLiteral("falha injetada no comando %1 (").arg(comando), Qt::CaseInsensitive))
                << textos[0].toStdString();
            EXPECT_TRUE(f->Editando()) << textos[0].toStdString();
            EXPECT_EQ(tela(), digitada) << textos[0].toStdString();
            EXPECT_EQ(pedidos(), antes) << textos[0].toStdString();
        });
    // The save runs at least five statements.
    EXPECT_GE(falhas, 5);
    EXPECT_EQ(textos, QStringList());
    EXPECT_FALSE(f->Editando());
    EXPECT_EQ(pedidos(), QStringLiteral("1:MT:%1,2:AA:0,3:MT:%1,4:MT:%1").arg(car));
}

TEST_F(TelaMontagemCarregamento, OrdersTakenAfterTheTreeWasBuiltAreRefused)
{
    TFormCar *f = Novo();
    alterna(f, QStringLiteral("ROTA: 00000001"));
    // Another workstation attaches orders 1 and 2 to loading 999 after the tree was built.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'MT', pvcarcod = 999 where pvcod in (1, 2)");
    EXPECT_EQ(Grava(f, {"&OK"}),
              QStringList{"Os pedidos 1, 2 não estão disponíveis para esta montagem de carregamento. Complete seu "
                          "carregamento e clique novamente em \"Gravar\"\nPedido 1: situação MT, no carregamento "
                          "999.\nPedido 2: situação MT, no carregamento 999."});
    EXPECT_TRUE(f->Editando());
    // The taken orders come back refused; quantity falls to order 3 alone and the free count is 3.
    EXPECT_EQ(marca(f, 1), kv::MarcaRecusado);
    EXPECT_EQ(marca(f, 2), kv::MarcaRecusado);
    EXPECT_EQ(f->EditQtde->Text(), "00001");
    EXPECT_EQ(f->LabelQtde->text(), "00003");
    // Toggling a refused order, alone or through its customer node, does not mark it again.
    alternaPedido(f, 1);
    alterna(f, QStringLiteral("CLIENTE: 00000100"));
    EXPECT_EQ(marca(f, 1), kv::MarcaRecusado) << "refused until the tree is rebuilt";
    EXPECT_EQ(f->EditQtde->Text(), "00001");

    // The next save goes through with order 3 only, leaving orders 1 and 2 on 999.
    EXPECT_EQ(Grava(f), QStringList());
    EXPECT_EQ(pedidos(), QStringLiteral("1:MT:999,2:MT:999,3:MT:%1,4:AA:0").arg(noBanco("select carcod from car")));
}

TEST_F(TelaMontagemCarregamento, TwoWorkstationsMarkingTheSameOrderAttachItOnce)
{
    TFormCar *f = Novo();
    alternaPedido(f, 1);
    // The other workstation attaches order 1 to its loading and commits only
    // once this save waits for the order.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    std::promise<void> vinculou;
    std::thread estacao([&] {
        // The thread locks order 1, attaches it to loading 999, signals, waits until this save is
        // blocked on that lock and only then commits.
        outra.StartTransaction();
        outra.Execute(QStringLiteral("select pvcod from pv where pvcod = 1 and pvempparcod = 1 for update"));
        outra.Execute(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'MT', pvcarcod = 999 where pvcod = 1 and pvempparcod = 1"));
        vinculou.set_value();
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    // The save starts only after the lock is held, so it always waits for the other workstation's
    // commit.
    vinculou.get_future().wait();
    const QStringList textos = Grava(f, {"&OK"});
    // The thread is joined after the save has returned.
    estacao.join();
    EXPECT_EQ(textos, QStringList{"O pedido 1 não está disponível para esta montagem de carregamento. Complete seu "
                                  "carregamento e clique novamente em \"Gravar\"\nPedido 1: situação MT, no "
                                  "carregamento 999."});
    EXPECT_EQ(noBanco("select count(*) from car"), "0");
    // Order 1 keeps the other workstation's loading, and no loading of this screen is saved.
    EXPECT_EQ(pedidos("pvcod = 1"), "1:MT:999");
    EXPECT_EQ(marca(f, 1), kv::MarcaRecusado);
    EXPECT_TRUE(f->Editando());
}

TEST_F(TelaMontagemCarregamento, DriverCheckAndTheAutomaticBlock)
{
    TFormCar *f = Novo();
    alternaPedido(f, 1);
    // Driver 32's licence has expired: the validation refuses him and clears both the field and
    // the description.
    campo(f, "carmotparcod", 32);
    f->DBEdit10->SetText(QStringLiteral("32"));
    f->EditMotDes->SetText(QStringLiteral("MOT SEM CNH"));
    {
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(f->ValidaMotorista());
        EXPECT_EQ(script.last().text.section('\n', 1), "Este motorista esta com a CNH vencida");
    }
    EXPECT_TRUE(f->QueryCar.FieldByName("carmotparcod")->IsNull());
    EXPECT_EQ(f->EditMotDes->Text(), "");

    // Driver 30 has an invoice unsettled for 6 days, the limit is 5 and his
    // block is off: accepted, and the save switches the block on.
    tdb.exec("update conf set confbloqmotefetpend = 5;"
             "insert into car (carcod, carempparcod, carnum, carsta, carmotparcod, carcadhorario) values "
             "(700, 1, 50, 'MT', 30, current_date - 6);"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfvl, nfcarcod, nfsta) "
             "values (1, 1, 100, 10, '1', 5, 100, 700, 'FT')");
    // The driver was cleared by the refused validation, so the save asks for one.
    EXPECT_EQ(Grava(f, {"&OK"}), QStringList{"Informe o Motorista!"});
    campo(f, "carmotparcod", 30);
    EXPECT_TRUE(f->ValidaMotorista());
    EXPECT_EQ(Grava(f), QStringList());
    // The save switches on the driver's automatic block.
    EXPECT_EQ(noBanco("select motbloqauto from mot where motparcod = 30"), "S");
    // Number 51 is the company's highest number, 50, plus 1.
    EXPECT_EQ(noBanco("select carnum from car where carcod <> 700"), "51");

    {
        kv::ModalScript script;
        script.press("&OK");
        f->NovoCarregamento({});
    }
    campo(f, "carmotparcod", 30);
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(f->ValidaMotorista());
    // Once blocked, driver 30 is refused on the next loading and the field is cleared.
    EXPECT_EQ(script.last().text.section('\n', 1), "Este motorista possui pendências de acerto (efetivação) de 5 dias.");
    EXPECT_TRUE(f->QueryCar.FieldByName("carmotparcod")->IsNull());
}

TEST_F(TelaMontagemCarregamento, MapInvoicingAndDeletion)
{
    TFormCar *f = Novo();
    alternaPedido(f, 4);
    ASSERT_EQ(Grava(f), QStringList());
    const QString car = noBanco("select carcod from car");
    f->tbImprimir->Click();
    // The picking map goes to the print manager with the loading and company 1.
    EXPECT_EQ(impressoes, QStringList{QStringLiteral("MAPA_SEP_CAR|P_CARCOD=%1&P_EMP=1").arg(car)});
    EXPECT_TRUE(f->tbBuscar->Enabled()) << "the buttons come back after printing";

    int faturamentos = 0;
    kv::RegistraTela(QStringLiteral("TFormFat"), kv::Tela{[&](const QVariant &) { ++faturamentos; }, [] { return false; }});
    f->tbFaturarCarregamento->Click();
    EXPECT_EQ(faturamentos, 1);
    kv::LimpaRegistroTelas();

    // Deleting goes through the reason dialog, for the loadings' routine.
    ASSERT_TRUE(f->tbExcluir->Enabled());
    {
        kv::ModalScript script;
        // The reason dialog receives origin "formcar" and the loading's data source; cancelling it
        // deletes nothing.
        script.with<TFormExc>([f](TFormExc &d) {
            EXPECT_EQ(d.Origem, "formcar");
            EXPECT_EQ(d.Fonte, &f->DsCar);
            d.done(mrCancel);
        });
        f->tbExcluir->Click();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    {
        // With another reason dialog already shown the deletion is refused with this message.
        TFormExc aberto;
        aberto.show();
        kv::ModalScript script;
        script.press("&OK");
        f->tbExcluir->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Apenas uma exclusão com motivo pode ser efetuada por vez!");
    }

    // An invoiced loading can be neither altered nor deleted.
    tdb.exec("update car set carsta = 'FT'");
    // The status change is made in the database, so the state-change handler is called to refresh
    // the buttons.
    f->DsCarStateChange(&f->DsCar);
    EXPECT_FALSE(f->tbExcluir->Enabled());
    EXPECT_FALSE(f->tbAlterar->Enabled());
    kv::ModalScript script;
    script.press("&OK");
    // Deleting the invoiced loading is aborted after the message.
    EXPECT_THROW(f->QueryCar.Delete(), EAbort);
    EXPECT_EQ(script.last().text.section('\n', 1),
              "Este carregamento não pode ser excluído porque já foi mapeado e/ou faturado!");
}

} // namespace
