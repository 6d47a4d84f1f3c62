// The order entry screen headless: how each opening sets its channel, Novo
// writing the order at once, Esc abandoning it for good, the recovery of an
// order left being typed, Alterar and Excluir refused or allowed, the header
// fields that stay open, the customer's checks, a plan change re-pricing the
// items, the statement tab without the interest function and the product
// search mode kept between openings.

#include "core/TFormExc.h"
#include "core/TRegistroWindows.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/StatusPedido.h"
#include "sales/orders/pv/InformacoesPedido.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct TelaPV : ::testing::Test, kv::test::BancoPedidoVenda {
    TFormPV *f = nullptr;
    std::vector<int> analises;

    TelaPV()
    {
        TFormPV::AbrirAnaliseCliente = [this](int cliente) { analises.push_back(cliente); };
    }
    ~TelaPV() override
    {
        delete f;
        TFormPV::AbrirAnaliseCliente = nullptr;
        kv::LimpaRegistroTelas();
    }
    TFormPV *abre(const QString &canal = QStringLiteral("TL"), bool admin = false)
    {
        f = new TFormPV;
        f->DefineModo(QVariantList{canal, admin});
        kv::test::showActive(f);
        return f;
    }
    static void tecla(TFormPV *tela, quint16 k)
    {
        tela->FormKeyDown(tela, k, 0);
    }
    // Esc while editing, answered Yes.
    void desiste()
    {
        kv::ModalScript script;
        script.press("&Sim");
        tecla(f, VK_ESCAPE);
        EXPECT_EQ(corpo(script.last()), "Deseja realmente desistir da operação?");
    }
    // The customer typed into the header, as leaving its code field does.
    void escolheCliente(int cliente)
    {
        f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(cliente);
        f->bbCliClick(f->DBEditCli);
    }
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
    QString campo(const char *nome) const { return f->QueryPV.FieldByName(QString::fromLatin1(nome))->AsString(); }
    void direito(const char *nome)
    {
        tdb.exec(QStringLiteral("insert into privesp (privespusucod, privespacao) values (101, '%1')")
                     .arg(QString::fromLatin1(nome)));
    }
};

// Product 1 starts with 3 units reserved although no order holds it, so the reading after the
// abandon shows that the exclusion released nothing it had not added.
TEST_F(TelaPV, NovoWritesTheOrderAtOnceAndEscExcludesItForGood)
{
    tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
    tdb.exec("insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 100, 3)"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    abre();
    f->tbNovo->Click();
    const int codigo = f->CodigoPedido();
    // New order numbers start at 100000000, well above the hand-written orders the other tests use
    // (500 to 970).
    EXPECT_GE(codigo, 100000000);
    // pedido returns the chosen columns of one order joined by '|'. Here: the number equals the
    // code, status AA, situation DIGITANDO, channel TL, creator 101, company 10, not blocked,
    // freight type 0, and a creation time is present.
    EXPECT_EQ(pedido(codigo, "pvnumped = pvcod, pvsta, pvsit, pvcanal, pvcadusuparcod, pvempparcod, pvbloq, "
                             "pvtipofrete, pvcadhorario is not null"),
              "t|AA|DIGITANDO|TL|101|10|N|0|t");
    // Exactly one order row outside those marked TESTE, so the click wrote the header once and
    // nothing more.
    EXPECT_EQ(noBanco("select count(*) from pv where pvsit is distinct from 'TESTE'"), "1");
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
    EXPECT_TRUE(f->PedidoEmDigitacao);
    EXPECT_EQ(f->StatusCarregado, "AA");
    EXPECT_TRUE(f->tbImportProp->Enabled());
    EXPECT_EQ(f->PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(codigo));

    desiste();
    EXPECT_EQ(pedido(codigo, "pvsta"), "EX");
    // The abandon moves what the order held (nothing here): a product it
    // never had is not read, however wrong its figure.
    EXPECT_EQ(noBanco("select estqtderes from est"), "3");
    // After the abandon the dataset is back in browse, which is the state the next Novo starts
    // from.
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);

    // A later order on the same screen writes nothing back over the
    // abandoned one; with quotations in use it starts pending.
    tdb.exec("update conf set conf_usa_pv_orc = 'S'");
    f->tbNovo->Click();
    const int segundo = f->CodigoPedido();
    // Numbers only grow, so the abandoned code is not handed out again.
    EXPECT_GT(segundo, codigo);
    EXPECT_EQ(pedido(segundo, "pvsta, pvsit"), "AP|DIGITANDO");
    // Index 1 is the items page. Switching to it writes the header, and the check of the change
    // user below depends on that write.
    f->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(pedido(codigo, "pvsta"), "EX");
    // Entering the items page wrote the header again: the first change user
    // is the creator.
    EXPECT_EQ(pedido(segundo, "pvaltusuparcod, pvalthorario is not null"), "101|t");
}

TEST_F(TelaPV, TwoWorkstationsGetDifferentNumbersAndAnAbandonedOneLeavesAGap)
{
    // A second connection with its own open transaction plays the other workstation. Pointing
    // vuzov at it makes NovoCodigoPedido draw the number there, and vuzov goes back to db before
    // this screen opens.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    vuzov = &outra;
    const int daOutra = kv::NovoCodigoPedido();
    vuzov = &db;
    abre();
    f->tbNovo->Click();
    const int desta = f->CodigoPedido();
    // The other workstation gives up its order: its number stays unused.
    outra.Rollback();
    EXPECT_NE(daOutra, desta);
    // The rolled-back number has no order row: it is left as a gap, not reused.
    EXPECT_EQ(noBanco(QStringLiteral("select count(*) from pv where pvcod = %1").arg(daOutra)), "0");
    // No order number appears twice in pv.
    EXPECT_EQ(noBanco("select count(distinct pvcod) = count(*) from pv"), "t");
}

TEST_F(TelaPV, EachOpeningGivesItsChannelAndAdministratorMode)
{
    // Registers the sales screens so the menu items below can open them.
    kv::RegistraTelasVendas();
    // Each case gives the menu item (null for opening by class name), the expected channel and the
    // administrator flag. The direct opening expects an empty channel and operator mode.
    const struct {
        const char *item;
        const char *canal;
        bool admin;
    } casos[] = {{"venpvpvoa", "TL", false}, {"venpvpvop", "OP", false}, {"VenPedpvAdmin", "TL", true},
                 {nullptr, "", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.item ? c.item : "main form");
        if (c.item)
            kv::ExecutaItemMenuClassico(QString::fromLatin1(c.item));
        else
            kv::MostraTela(QStringLiteral("TFormPV"));
        ASSERT_TRUE(FormPV);
        EXPECT_EQ(FormPV->Canal, QString::fromLatin1(c.canal));
        EXPECT_EQ(FormPV->ModoAdministrador, c.admin);
        // A second opening brings the same screen forward.
        TFormPV *primeira = FormPV;
        // Opening through venpvpvop, whose channel is OP, while the screen exists returns the same
        // instance and keeps the first channel.
        kv::ExecutaItemMenuClassico(QStringLiteral("venpvpvop"));
        EXPECT_EQ(FormPV, primeira);
        EXPECT_EQ(FormPV->Canal, QString::fromLatin1(c.canal));
        // Deleting the screen clears the global FormPV, so the next case builds a new one.
        delete FormPV;
        EXPECT_EQ(FormPV, nullptr);
    }
}

TEST_F(TelaPV, AnOrderLeftBeingTypedIsOfferedBackToItsCreator)
{
    tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
    tdb.exec("insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 100, 0)"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    // Two orders by user 101 are left being typed. Only 510 has an item, 5 units of product 1.
    gravaPedido(500, "AA", "DIGITANDO", 101);
    gravaPedido(510, "AA", "DIGITANDO", 101);
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult) "
             "values (10, 510, 1, 1, 5, 5, 1)");
    {
        kv::ModalScript script;
        // Declining the offer makes the screen exclude the order it offered.
        script.press("&Não");
        abre();
        ASSERT_EQ(script.shown().size(), 1u);
        // The offer names the order, company, customer and total. The dialog's first line is
        // removed by corpo, so the body starts at "Pedido".
        EXPECT_EQ(corpo(script.shown()[0]), "Pedido 510\nEmpresa MATRIZ (Cód: 10)\nCliente MERCADO AZUL "
                                             "(Cód: 50)\nR$150,50\nesta em digitação, deseja recuperar?");
    }
    EXPECT_EQ(pedido(510, "pvsta"), "EX");
    // Reserved stock is still 0 after excluding 510 with its 5 units, so nothing was taken from
    // it.
    EXPECT_EQ(noBanco("select estqtderes from est"), "0");
    // Only the latest was offered.
    EXPECT_EQ(pedido(500, "pvsta, pvsit"), "AA|DIGITANDO");
    // After declining, no order is loaded and the code reads 0.
    EXPECT_EQ(f->CodigoPedido(), 0);
    delete f;
    f = nullptr;

    // Taken up, it opens in change mode, held by its creator.
    {
        kv::ModalScript script;
        // Accepting reopens 500, the order that remains once 510 is excluded.
        script.press("&Sim");
        abre();
    }
    EXPECT_EQ(f->CodigoPedido(), 500);
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
    EXPECT_TRUE(f->PedidoEmDigitacao);
    // While it is being changed, the order carries 101 as its holder.
    EXPECT_EQ(pedido(500, "pvsit, pvusuparcodalterando"), "DIGITANDO|101");
    desiste();
    // Abandoning a recovered order excludes it and clears the holder mark.
    EXPECT_EQ(pedido(500, "pvsta, pvusuparcodalterando"), "EX|0");
}

TEST_F(TelaPV, AlterarAndExcluirReadTheStatusAgainAndRespectTheHolder)
{
    // Registers the deletion routine used by Excluir. Motive 3 is the reason typed into the
    // deletion dialog further down.
    kv::RegistraExclusaoPedido();
    tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (3, 'DESISTENCIA', 'P')");
    // Order 600 is approved and was created by user 102, so Alterar must take it before editing.
    gravaPedido(600, "AA", "APROVADO", 102);
    abre();
    f->AbrePedido(600, 10);

    // Separated meanwhile by another workstation.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'MP' where pvcod = 600");
    {
        kv::ModalScript script;
        // Two OK answers are queued in order, one for each refusal. Both buttons read the status
        // again from the database rather than using the status loaded with the order.
        script.press("&OK").press("&OK");
        f->tbAlterar->Click();
        f->tbExcluir->Click();
        EXPECT_EQ(corpo(script.shown()[0]), "Pedido já foi Separado. Solicite ao supervisor a alteração do pedido.");
        EXPECT_EQ(corpo(script.shown()[1]), "Pedido já foi Separado. Solicite ao supervisor a exclusão do pedido.");
    }
    // The refusals leave the dataset in browse.
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);

    // Held by Beto.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA', pvusuparcodalterando = 102 where pvcod = 600");
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbAlterar->Click();
        // The holder is named from user 102's record.
        EXPECT_EQ(corpo(script.last()), "Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO "
                                        "OPERADOR!");
    }
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    // A refused Alterar changes neither the holder nor the situation.
    EXPECT_EQ(pedido(600, "pvusuparcodalterando, pvsit"), "102|APROVADO");

    // Free, the order is taken for the change.
    tdb.exec("update pv set pvusuparcodalterando = 0 where pvcod = 600");
    f->tbAlterar->Click();
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
    // Taking the order marks 101 as holder and sets the situation to DIGITANDO.
    EXPECT_EQ(pedido(600, "pvusuparcodalterando, pvsit"), "101|DIGITANDO");
    // Esc gives the change up: the situation goes back and the mark is freed.
    desiste();
    // Giving up the change restores APROVADO and clears the holder.
    EXPECT_EQ(pedido(600, "pvsta, pvsit, pvusuparcodalterando"), "AA|APROVADO|0");

    // Excluded through the deletion-reason dialog.
    {
        kv::ModalScript script;
        // The answers run in order: Sim to the confirmation, then the deletion dialog gets motive
        // 3 and a note and is confirmed by ToolButton5Click, then OK closes the final message.
        script.press("&Sim").with<TFormExc>([](TFormExc &d) {
            d.EditMot->SetText(QStringLiteral("3"));
            d.Memo1->SetText(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            d.ToolButton5Click(nullptr);
        });
        script.press("&OK");
        f->tbExcluir->Click();
        EXPECT_EQ(corpo(script.shown()[0]), "Tem certeza que deseja excluir esse pedido?");
    }
    // pvacao records a fixed prefix followed by the note typed in the dialog.
    EXPECT_EQ(pedido(600, "pvsta, pvacao"), "EX|EXCLUSAO DE PEDIDO - CLIENTE DESISTIU DA COMPRA");
    EXPECT_EQ(f->CodigoPedido(), 0);
    // With no order loaded after the exclusion, Excluir is disabled.
    EXPECT_FALSE(f->tbExcluir->Enabled());
}

TEST_F(TelaPV, AssembledOrdersNeedTheRight)
{
    // Status MT, and the creator is 101 itself, so the refusal below comes from the status and not
    // from a holder.
    gravaPedido(610, "MT", "APROVADO", 101);
    abre();
    f->AbrePedido(610, 10);
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbAlterar->Click();
        EXPECT_EQ(corpo(script.last()), "Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido.");
    }
    delete f;
    // With the right granted and the screen opened again, the same order goes into edit.
    direito("ALTERAR_PEDIDO_MONTADO");
    abre();
    f->AbrePedido(610, 10);
    f->tbAlterar->Click();
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
}

TEST_F(TelaPV, WhoTheOrderIsForStaysOpenUntilTheItemsPage)
{
    // Each pass uses a fresh screen in one of the two modes.
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "operator");
        abre(QStringLiteral("TL"), admin);
        f->tbNovo->Click();
        // After Novo the customer, its search button, the representative and the company are all
        // open.
        for (TControl *c : std::initializer_list<TControl *>{f->DBEditCli, f->bbCli, f->DBEditRCA, f->DBEditEmp})
            EXPECT_TRUE(c->Enabled());
        f->PageControl1->setCurrentIndex(1);
        EXPECT_EQ(f->QueryPV.State(), dsEdit);
        // On the items page only the administrator keeps the customer search and the
        // representative open.
        EXPECT_EQ(f->bbCli->Enabled(), admin);
        EXPECT_EQ(f->DBEditRCA->Enabled(), admin);
        // Leaving the item box without items opens them again.
        f->GroupBox1Exit(f->GroupBox1);
        EXPECT_TRUE(f->bbCli->Enabled());
        // The loading and invoicing commands are hidden while editing.
        EXPECT_FALSE(f->tbFaturarPedido->isVisibleTo(f));
        delete f;
        f = nullptr;
    }
}

TEST_F(TelaPV, TheLoadingAndInvoicingCommandsFollowTheUsersRights)
{
    // Rights per menu form and login: formcar and formfatped bring the route loading and invoicing
    // commands, while formcarpv, granted only to another login, leaves the per-order loading
    // command hidden.
    tdb.exec("insert into priv (privmenuform, privusulogin) values ('formcar', 'ana'), ('formfatped', 'ana'), "
             "('formcarpv', 'outro')");
    abre();
    EXPECT_TRUE(f->tbMontarCarregamentoRota->isVisibleTo(f));
    EXPECT_FALSE(f->tbMontarCarregamentoPedido->isVisibleTo(f));
    EXPECT_TRUE(f->tbFaturarPedido->isVisibleTo(f));
    // While an order is being typed, all three commands are hidden whatever the rights.
    f->tbNovo->Click();
    for (TToolButton *b : {f->tbMontarCarregamentoRota, f->tbMontarCarregamentoPedido, f->tbFaturarPedido})
        EXPECT_FALSE(b->isVisibleTo(f)) << b->Name().toStdString();
}

TEST_F(TelaPV, CustomerChecks)
{
    // Customer 52 is blocked by hand with a note. Customer 51 has an open CRC instalment 9 days
    // overdue.
    tdb.exec("update cli set clibloq = 'S', clibloqobs = 'CHEQUE SEM FUNDO' where cliparcod = 52");
    tdb.exec("insert into doc (doccod, docempparcod, docdevparcod, doctccod, docsta, doctipo, docv, docdvenc) "
             "values (1, 10, 51, 2, 'LA', 'CRC', 100, current_date - 9)");
    abre();
    f->tbNovo->Click();

    // Blocked: refused with its note, header cleared.
    {
        kv::ModalScript script;
        script.press("&OK");
        escolheCliente(52);
        EXPECT_EQ(corpo(script.last()), "Cliente Bloqueado.\nCHEQUE SEM FUNDO");
    }
    // The refusal clears the collection type and the plan too, not only the customer.
    EXPECT_EQ(campo("pvcliparcod") + "|" + campo("pvtccod") + "|" + campo("pvplpgcod"), "||");

    // Automatically blocked for the overdue instalment: the analysis opens.
    {
        kv::ModalScript script;
        script.press("&OK");
        escolheCliente(51);
        EXPECT_EQ(corpo(script.last()), "Recepção de Pedido bloqueada automaticamente devido parcela em atraso. "
                                        "Verifique a movimentação do cliente.");
    }
    // The analysis hook got customer 51 once, and the customer was not kept in the header.
    EXPECT_EQ(analises, std::vector<int>{51});
    EXPECT_EQ(campo("pvcliparcod"), "");

    // In negotiation, confirmed: accepted, a private person limited to the
    // operations for private persons.
    tdb.exec("update cli set clinegociacao = 'S' where cliparcod = 51");
    {
        kv::ModalScript script;
        // Confirming the pending-finance question keeps the customer.
        script.press("&Sim");
        escolheCliente(51);
        EXPECT_EQ(corpo(script.last()), "Esse cliente possui pendencias financeiras mas está configurado para aceitar "
                                        "pedidos nessa situação. Deseja continuar?");
    }
    // Once accepted, the customer's collection type 1, plan 3 and representative 7 come into the
    // header with it.
    EXPECT_EQ(campo("pvcliparcod") + "|" + campo("pvtccod") + "|" + campo("pvplpgcod") + "|" + campo("pvrcaparcod"),
              "51|1|3|7");
    // The filter is an SQL fragment added to operation lookups, so a private person is offered
    // only operations with eol_vende_cpf 'S'. The CPF is shown formatted.
    EXPECT_EQ(f->FiltroOperacaoCPF, " and eol_vende_cpf = 'S' ");
    EXPECT_EQ(f->EditCNPJCPF->Text(), "529.982.247-25");

    // A company: no restriction; its book shown.
    escolheCliente(50);
    EXPECT_EQ(campo("pvcliparcod"), "50");
    EXPECT_EQ(f->FiltroOperacaoCPF, "");
    EXPECT_EQ(f->Editlpdes->Text(), "1-TABELA SP");
    EXPECT_EQ(f->EditLimite->Text(), "1.000,00");

    // The pending order does not look at pendencies.
    tdb.exec("update cli set clinegociacao = 'N' where cliparcod = 51");
    // Status AP is set directly on the field. With it, 51 passes even though negotiation is off
    // and its instalment is still overdue.
    f->QueryPV.FieldByName(QStringLiteral("pvsta"))->SetAsString(QStringLiteral("AP"));
    escolheCliente(51);
    EXPECT_EQ(campo("pvcliparcod"), "51");
}

TEST_F(TelaPV, OnlyTelemarketingTakesTheCustomersRepresentativeAndPrivatePersonsSeeTheirOperations)
{
    // An operation not enabled for private persons.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id) "
             "values (2, 'VENDA PJ', 'G', 'NF', 'S', 'A', 'VE', 1)");
    tdb.exec("insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 2, 'N')");
    // Runs the screen's own lookup for the operation edit in mode 1 with one code parameter. It
    // returns the first column, or "" when that code is not offered.
    const auto operacao = [this](int codigo) {
        TQuery q;
        q.SetDatabase(&db);
        q.SQL.SetText(f->MontaSQLBusca(f->DBEditOPNF, 1));
        q.Params[0].SetAsInteger(codigo);
        q.Open();
        return q.IsEmpty() ? QString() : q.Fields()[0]->AsString();
    };
    abre(QStringLiteral("OP"));
    f->tbNovo->Click();
    // Before any customer is chosen, operation 2 is not offered either.
    EXPECT_EQ(operacao(2), "");
    escolheCliente(50);
    EXPECT_EQ(campo("pvcliparcod"), "50");
    // On channel OP, unlike TL in CustomerChecks, the customer's representative is not copied into
    // the header.
    EXPECT_EQ(campo("pvrcaparcod"), "");
    EXPECT_EQ(operacao(2), "VENDA PJ - G");
    escolheCliente(51);
    // For private person 51, operation 2 (marked 'N' for CPF sales at company 10) disappears while
    // operation 1 stays.
    EXPECT_EQ(operacao(2), "");
    EXPECT_EQ(operacao(1), "VENDA - G");
}

TEST_F(TelaPV, TheHeaderCheckNamesTheFirstMissingField)
{
    // NF-e is on for company 10, operation 3 is created with opnfsta 'C', and customer 50 loses
    // its delivery street, so the last step can fail on the address.
    tdb.exec("update conf set conf_usa_nfe = 'S' where confempparcod = 10");
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id) "
             "values (3, 'VENDA NFE', 'C', 'NF', 'S', 'A', 'VE', 1)");
    tdb.exec("update cli set cliruaent = null where cliparcod = 50");
    abre();
    f->tbNovo->Click();
    // Returns "" when the check passes; otherwise the failing field's name and its message joined
    // by ": ".
    const auto confere = [this]() -> QString {
        try {
            f->ValidaCabecalho();
            return QString();
        } catch (const TExcecaoDataSet &e) {
            return e.Campo()->FieldName() + QStringLiteral(": ") + e.message();
        }
    };
    // The steps fill one field each on the same header and are never undone. Each expected message
    // names the next missing field, so the checks run vendor, customer, operation, plan,
    // collection.
    const struct {
        const char *campo;
        int valor;
        const char *recusa;
    } passos[] = {
        {nullptr, 0, "pvrcaparcod: Informe o Vendedor."},
        {"pvrcaparcod", 7, "pvcliparcod: Informe o Cliente."},
        {"pvcliparcod", 50, "pvopnfcod: Informe a Operação da Nota Fiscal."},
        {"pvopnfcod", 1, "pvplpgcod: Informe o Plano de Pagamento."},
        {"pvplpgcod", 3, "pvtccod: Informe a Cobrança."},
        // A managerial operation issues no NF-e: nothing more to ask.
        {"pvtccod", 1, ""},
        {"pvopnfcod", 3, "pvcliparcod: Cliente não possui Endereço de Entrega."},
    };
    for (const auto &p : passos) {
        if (p.campo)
            f->QueryPV.FieldByName(QString::fromLatin1(p.campo))->SetAsInteger(p.valor);
        // The field just set is streamed with a failure, to show which step broke.
        EXPECT_EQ(confere(), QString::fromUtf8(p.recusa)) << (p.campo ? p.campo : "");
    }
}

TEST_F(TelaPV, AnotherPlanRepricesTheItemsKeepingTheirRatio)
{
    // Product 1 has book price 12 and is on the order at table 10, sold at 9, 2 units, total 18.
    // Product 2 has table price 0 and is sold at 5.
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'CASA')");
    tdb.exec("insert into pro (procod, prodes, promarcascod) values (1, 'ARROZ', 1), (2, 'FEIJAO', 1)");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (101, 1, 'P', 1, 'S'), "
             "(201, 2, 'P', 1, 'S')");
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 1, 12), (1, 2, 20)");
    tdb.exec("update conf set conf_altera_pp = 'S' where confempparcod = 10");
    gravaPedido(950, "AA", "APROVADO", 101);
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
             "pviuvemult, pvivltab, pvivlven, pvivltotal) values "
             "(10, 950, 1, 1, 101, 2, 2, 1, 10, 9, 18), (10, 950, 2, 2, 201, 1, 1, 1, 0, 5, 5)");
    abre();
    f->AbrePedido(950, 10);
    f->tbAlterar->Click();
    ASSERT_EQ(f->QueryPV.State(), dsEdit);
    f->QueryPV.FieldByName(QStringLiteral("pvplpgcod"))->SetAsInteger(4);
    // The plan is set first, then the button handler is called with the plan edit as sender, which
    // reprices the items.
    f->bbPPClick(f->DBEditPP);
    // Item 1 keeps its 9/10 ratio on the new book price 12: 12 × 0.9 = 10.8, and 2 units give
    // 21.6. Item 2 had table price 0, so there is no ratio and it takes the book price 20. The
    // header total is 21.6 + 20 = 41.6, and the discount is (12 − 10.8) × 2 = 2.4.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', pvivltab, pvivlven, pvivltotal), ' ' order by pviseq) "
                      "from pvi"),
              "12:10.8:21.6 20:20:20");
    // Written with the header: the plan, the discount and the totals.
    EXPECT_EQ(pedido(950, "pvplpgcod, pvvldesc, pvvltotal"), "4|2.4|41.6");
    // The cash collection type does not serve a 30-day plan.
    EXPECT_EQ(campo("pvtccod"), "");
}

TEST_F(TelaPV, WithTheRightToKeepPricesThePlanChangeAsks)
{
    // With this right the plan change asks before repricing.
    direito("NAO_RECALCULAR_PRECO_TROCA_PLANO");
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'CASA')");
    tdb.exec("insert into pro (procod, prodes, promarcascod) values (1, 'ARROZ', 1)");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (101, 1, 'P', 1, 'S')");
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 1, 12)");
    gravaPedido(951, "AA", "APROVADO", 101);
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pvivltab, pvivlven) "
             "values (10, 951, 1, 1, 101, 2, 10, 9)");
    abre();
    f->AbrePedido(951, 10);
    f->tbAlterar->Click();
    f->QueryPV.FieldByName(QStringLiteral("pvplpgcod"))->SetAsInteger(4);
    {
        kv::ModalScript script;
        script.press("&Não");
        f->bbPPClick(f->DBEditPP);
        EXPECT_EQ(corpo(script.last()),
                  "Deseja recalcular os preços dos itens de acordo com o plano de pagamento selecionado?");
    }
    // Declining keeps the sold price at 9.
    EXPECT_EQ(noBanco("select pvivlven from pvi"), "9");
}

TEST_F(TelaPV, TheStatementSaysWhenInterestCannotBeComputed)
{
    // Customer 50 has 100 three days overdue, 80 due in three days, and 60 one day overdue with
    // guarantor 7 and status PT.
    tdb.exec("insert into doc (doccod, docempparcod, docdevparcod, doctccod, docsta, doctipo, docv, docdvenc, "
             "docavalistaparcod) values (1, 10, 50, 2, 'LA', 'CRC', 100, current_date - 3, 0), "
             "(2, 10, 50, 2, 'LA', 'CRC', 80, current_date + 3, 0), (3, 10, 50, 2, 'PT', 'CRC', 60, current_date - 1, 7)");
    // A database without the receivables' interest routine.
    tdb.exec("drop function f_calc_juros(integer, date, numeric, text)");
    gravaPedido(960, "AA", "APROVADO", 101);
    abre();
    f->AbrePedido(960, 10);
    // Index 4 is the statement tab. Entering it checks for the interest routine before querying.
    f->PageControl1->setCurrentIndex(4);
    EXPECT_TRUE(f->LabelExtratoIndisponivel->isVisibleTo(f->Paginas[4]));
    EXPECT_EQ(f->LabelExtratoIndisponivel->Caption(),
              "A rotina \"f_calc_juros\" não está disponível nesta versão do Kelvora.");
    // With the routine absent, the statement query is not opened.
    EXPECT_FALSE(f->QueryExt.Active());

    // With the receivables' function the titles come, oldest due first.
    tdb.exec("create function f_calc_juros(integer, date, numeric, text) returns numeric language sql as "
             "$$ select case when $4 = 'J' then round($2 - current_date, 0) * -1 else $3 end $$");
    // Leaving and entering the tab again reruns the check, so the label hides and the query opens.
    f->PageControl1->setCurrentIndex(0);
    f->PageControl1->setCurrentIndex(4);
    EXPECT_FALSE(f->LabelExtratoIndisponivel->isVisibleTo(f->Paginas[4]));
    ASSERT_EQ(f->QueryExt.RecordCount(), 3);
    QStringList linhas;
    for (f->QueryExt.First(); !f->QueryExt.Eof(); f->QueryExt.Next()) {
        const auto c = [this](const char *n) { return f->QueryExt.FieldByName(QString::fromLatin1(n))->DisplayText(); };
        linhas << c("docv") + ":" + c("atraso") + ":" + c("juros") + ":" + c("vencido");
    }
    // Rows come in due-date order: 100 (3 days late), 60 (1 day late), 80 (not due, atraso 0 while
    // the function gives -3). vencido is 100 + 60 = 160 on every row, the sum of the overdue
    // titles only.
    EXPECT_EQ(linhas.join(' '), "100,00:3:3,00:160,00 60,00:1:1,00:160,00 80,00:0:-3,00:160,00");
    // Guaranteed titles are purple even when late; late ones red.
    const struct {
        int atraso, avalista;
        TColor cor;
    } cores[] = {{3, 0, clRed}, {0, 0, clBlack}, {1, 7, TColor(0x800080)}, {0, 7, TColor(0x800080)}};
    for (const auto &c : cores)
        EXPECT_EQ(kv::CorTituloExtrato(c.atraso, c.avalista), c.cor) << c.atraso << "/" << c.avalista;
}

TEST_F(TelaPV, ObservationsAreAnnouncedOnTheirTabs)
{
    gravaPedido(970, "AA", "APROVADO", 101);
    tdb.exec("update pv set pvobsped = 'ENTREGAR CEDO' where pvcod = 970");
    abre();
    f->AbrePedido(970, 10);
    // A saved observation marks its tab as new. The mapping tab keeps its caption as written.
    EXPECT_EQ(f->TabObsPed->Caption(), "Observação do Pedido - NOVA OBSERVAÇÃO");
    EXPECT_EQ(f->TabObsMapa->Caption(), "Obeservação do Mapeamento");
    EXPECT_EQ(f->MemoObsPed->Text(), "ENTREGAR CEDO");
    EXPECT_EQ(f->PanelObs->Color(), TColor(0xFFFF));
    // Loading order 0 of company 0 clears the loaded order, resetting the tab caption and the
    // panel colour.
    f->AbrePedido(0, 0);
    EXPECT_EQ(f->TabObsPed->Caption(), "Observação do Pedido");
    EXPECT_EQ(f->PanelObs->Color(), clBtnFace);
}

TEST_F(TelaPV, TheProductSearchModeCyclesAndIsKeptForTheNextOpening)
{
    // The test writes the user's registry value, so the earlier value is kept here and written
    // back at the end.
    const QString anterior = LeRegistro(QStringLiteral("pv_bbpro_Caption"));
    GravaRegistro(QStringLiteral("pv_bbpro_Caption"), QStringLiteral("Ref."));
    abre();
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    QStringList vistos;
    for (int i = 0; i < 3; ++i) {
        // Each Down steps through the cycle Ref. → C.B. → Pro. → Ref.
        tecla(f, VK_DOWN);
        vistos << f->bbPro->Caption();
    }
    EXPECT_EQ(vistos.join(' '), "C.B. Pro. Ref.");
    // A caption outside the cycle steps to Pro. on the next Down.
    f->bbPro->SetCaption(QStringLiteral("XYZ"));
    tecla(f, VK_DOWN);
    EXPECT_EQ(f->bbPro->Caption(), "Pro.");
    // From Pro. one more Down gives Ref., the value that closing must save.
    tecla(f, VK_DOWN);
    f->Close();
    // The deferred deletions posted by closing are processed, and f is cleared so the destructor
    // does not delete the form again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = nullptr;
    EXPECT_EQ(LeRegistro(QStringLiteral("pv_bbpro_Caption")), "Ref.");
    GravaRegistro(QStringLiteral("pv_bbpro_Caption"), anterior);
}

TEST_F(TelaPV, F11WithoutAProductAsksForOne)
{
    abre();
    kv::ModalScript script;
    script.press("&OK");
    // 122 is the Windows virtual-key code for F11. With no product picked in the search or in the
    // item grid, the screen only asks for one.
    tecla(f, 122);
    EXPECT_EQ(corpo(script.last()), "Selecione um produto na busca de produto ou no grid de Itens do Pedido");
}

} // namespace
