// The counter order screen headless: Novo storing the order at once with
// the company's counter defaults, Esc abandoning a new order for good and
// only cancelling a change, the order left in typing offered back, the
// customer's checks, the operations of private persons, the keys and the
// product-code mode kept between openings through the dispatcher.

#include "core/GanchosImpressao.h"
#include "core/TRegistroWindows.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/counter_order/TFormPVBalcao.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "shell/AbrirRotina.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Fixture owning at most one counter screen in f, and recording in analises each customer whose
// analysis the screen asks to open, through the static hook set in the constructor.
struct TelaBalcao : ::testing::Test, kv::test::BancoPedidoVenda {
    TFormPVBalcao *f = nullptr;
    // Customer codes handed to AbrirAnaliseCliente, in call order; CustomerChecks clears it before
    // each case.
    std::vector<int> analises;

    TelaBalcao()
    {
        // The counter's representative comes from the company; operation 2
        // may not be sold to private persons.
        tdb.exec(R"(
update conf set conf_rca_pvvarejo = 7, conf_altera_pp = 'N' where confempparcod = 10;
insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id)
  values (2, 'VENDA PJ', 'G', 'NF', 'S', 'A', 'VE', 1);
insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 2, 'N');
insert into tc (tccod, tcdes, tctdoc, tcpzmediomin, tcpzmediomax, tccom, tctipo)
  values (3, 'CARTAO', 'CC', 0, 0, 'S', 'CARTAO_CREDITO');
)");
        // The hook is static and captures this, so the destructor must set it back to nullptr
        // before the fixture goes away.
        TFormPVBalcao::AbrirAnaliseCliente = [this](int cliente) { analises.push_back(cliente); };
    }
    ~TelaBalcao() override
    {
        // f is deleted before the hook and the screen registry are cleared; deleting a null f does
        // nothing.
        delete f;
        TFormPVBalcao::AbrirAnaliseCliente = nullptr;
        kv::LimpaRegistroTelas();
    }
    // The screen opens in mode "BL", the channel later checked in pvcanal and Canal; callers
    // delete any earlier f first, as the first test does before each case.
    TFormPVBalcao *abre()
    {
        f = new TFormPVBalcao;
        f->DefineModo(QStringLiteral("BL"));
        kv::test::showActive(f);
        return f;
    }
    // Sends the key straight to the form's key handler with no shift state, as if the form itself
    // had received it.
    static void tecla(TFormPVBalcao *tela, quint16 k) { tela->FormKeyDown(tela, k, 0); }
    // Answers the confirmation with "&Sim" and checks its question; the same Esc excludes a new
    // order and only cancels a change, as the first two tests show.
    void desiste()
    {
        kv::ModalScript script;
        script.press("&Sim");
        tecla(f, VK_ESCAPE);
        EXPECT_EQ(corpo(script.last()), "Deseja realmente desistir da operação?");
    }
    // Sets the code and then runs the customer button's handler, which is where the customer
    // checks run and their dialogs appear.
    void escolheCliente(int cliente)
    {
        f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(cliente);
        f->bbCliClick(f->DBEditCliCod);
    }
    // The operations the search list offers now.
    QString operacoes()
    {
        // Runs the screen's own lookup SQL for the operation field against the test database,
        // binding "%" so no row is filtered by typed text; first columns are joined with commas,
        // as in "1,2".
        TQuery q;
        q.SetDatabase(&db);
        q.SQL.SetText(f->SQLLookup(f->DBEditOpnfCod, 2));
        q.Params[0].SetAsString(QStringLiteral("%"));
        q.Open();
        QStringList l;
        for (; !q.Eof(); q.Next())
            l << q.Fields()[0]->AsString();
        return l.join(QLatin1Char(','));
    }
    // section(sep, 1) keeps everything after the dialog text's first line, so a message of several
    // lines is compared whole.
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
    // Value of a column in the screen's current order row, as a string; a null column gives an
    // empty string.
    QString campo(const char *nome) const { return f->QueryPV.FieldByName(QString::fromLatin1(nome))->AsString(); }
};

TEST_F(TelaBalcao, NovoStoresTheCounterOrderAtOnceAndEscExcludesItForGood)
{
    // Counter defaults: customer 50, operation 1, payment plan 3, collection type 1; the
    // representative 7 comes from the fixture.
    tdb.exec("update conf set conf_cli_pvvarejo = 50, conf_opnf_pvvarejo = 1, conf_pp_pvvarejo = 3, "
             "conf_tc_pvvarejo = 1 where confempparcod = 10");
    const struct {
        const char *orcamento, *status, *alteraPlano;
        bool cabecalhoAberto;
    } casos[] = {{"N", "AA", "N", false}, {"S", "AP", "S", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        tdb.exec(QStringLiteral("update conf set conf_usa_pv_orc = '%1', conf_altera_pp = '%2'")
                     .arg(QString::fromLatin1(c.orcamento), QString::fromLatin1(c.alteraPlano)));
        // Each case builds a fresh screen so it reads the conf values just written.
        delete f;
        abre();
        f->tbNovo->Click();
        const int codigo = f->CodigoPedido();
        ASSERT_GT(codigo, 0);
        // The helper joins the columns with '|' and shows booleans as t, so "t" at both ends means
        // pvnumped equals pvcod and the entry time is set.
        EXPECT_EQ(pedido(codigo, "pvnumped = pvcod, pvsta, pvsit, pvcanal, pvcadusuparcod, pvempparcod, pvbloq, "
                                 "pvtipofrete, pvcadhorario is not null"),
                  QStringLiteral("t|%1|DIGITANDO|BL|101|10|N|0|t").arg(QString::fromLatin1(c.status)));
        // The order is stored at once, before any item exists.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from pvi where pvipvcod = %1").arg(codigo)), "0");
        EXPECT_EQ(f->QueryPV.State(), dsEdit);
        EXPECT_TRUE(f->PedidoNovo);
        EXPECT_EQ(f->StatusAnterior, c.status);
        // The counter defaults fill the header.
        EXPECT_EQ(campo("pvrcaparcod") + "|" + campo("pvcliparcod") + "|" + campo("pvopnfcod") + "|"
                      + campo("pvplpgcod") + "|" + campo("pvtccod"),
                  "7|50|1|3|1");
        EXPECT_EQ(f->EditCliDes->Text(), "MERCADO AZUL");
        EXPECT_TRUE(f->RCAPadrao);
        // Without the right to change the plan, operation, plan, collection
        // type and company come only from the defaults and the customer.
        for (QWidget *w : std::initializer_list<QWidget *>{f->DBEditOpnfCod, f->DBEditPPCod, f->DBEditTCCod,
                                                           f->DBEditEmpCod}) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_EQ(w->isEnabled(), c.cabecalhoAberto);
        }

        desiste();
        // Abandoning leaves the row with status "EX" rather than deleting it.
        EXPECT_EQ(pedido(codigo, "pvsta"), "EX");
        EXPECT_EQ(f->QueryPV.State(), dsBrowse);
        EXPECT_FALSE(f->PedidoNovo);
    }
}

TEST_F(TelaBalcao, EscOnAChangedOrderOnlyCancelsTheChange)
{
    // Approved counter order 700 of user 101 for customer 50.
    gravaPedido(700, "AA", "APROVADO", 101, 50, "BL");
    abre();
    f->AbrePedido(700, 10);
    f->tbAlterar->Click();
    ASSERT_EQ(f->QueryPV.State(), dsEdit);
    // Entering change mode marks the row as being changed by user 101.
    EXPECT_EQ(pedido(700, "pvusuparcodalterando"), "101");
    f->QueryPV.FieldByName(QStringLiteral("pvvlfrete"))->SetAsString(QStringLiteral("9"));
    desiste();
    // Cancelling restores freight 0, keeps status and situation, and clears the change mark to 0.
    EXPECT_EQ(pedido(700, "pvsta, pvsit, pvvlfrete::float8, pvusuparcodalterando"), "AA|APROVADO|0|0");
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    EXPECT_EQ(campo("pvcod"), "700");
}

TEST_F(TelaBalcao, TheUsersCounterOrderLeftInTypingIsOfferedBack)
{
    tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ')");
    // Product 1 has 100 in stock and nothing reserved before the typing order's item is added.
    tdb.exec("insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 100, 0)"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    gravaPedido(800, "AA", "DIGITANDO", 101, 50, "BL");
    // An order of the order entry screen is not the counter's to offer.
    gravaPedido(810, "AA", "DIGITANDO", 101, 50, "TL");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviqtde, pviqtdeate, pviuvemult) "
             "values (10, 800, 1, 1, 5, 5, 1)");
    // Reservations are recomputed after order 800's 5 units, so abandoning it can be seen to bring
    // estqtderes back to 0.
    tdb.exec("select f_tratar_reserva(10)");
    {
        kv::ModalScript script;
        // Answering "&Não" abandons order 800.
        script.press("&Não");
        abre();
        // Only one offer is shown although two orders are in typing, because 810 is on another
        // channel.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Pedido 800\nEmpresa MATRIZ (Cód: 10)\nCliente MERCADO AZUL (Cód: 50)\n"
                                        "R$150,50\nesta em digitação, deseja recuperar?");
    }
    EXPECT_EQ(pedido(800, "pvsta"), "EX");
    EXPECT_EQ(pedido(810, "pvsta"), "AA");
    // Abandoning the offered order releases its reservation.
    EXPECT_EQ(noBanco("select estqtderes from est"), "0");
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    // f is nulled so the destructor does not delete it twice.
    delete f;
    f = nullptr;

    gravaPedido(820, "AA", "DIGITANDO", 101, 50, "BL");
    {
        kv::ModalScript script;
        // Answering "&Sim" recovers order 820: it opens in edit mode with its customer shown,
        // marked as changed by user 101, and keeps status "AA".
        script.press("&Sim");
        abre();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(f->CodigoPedido(), 820);
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
    EXPECT_EQ(f->EditCliDes->Text(), "MERCADO AZUL");
    EXPECT_EQ(pedido(820, "pvsta, pvusuparcodalterando"), "AA|101");
}

TEST_F(TelaBalcao, CustomerChecks)
{
    // Per case: SQL to prepare and undo, the status forced before choosing, the customer, the
    // first dialog's expected text (empty means no dialog), whether the customer stays and whether
    // the analysis opens.
    const struct {
        const char *caso, *preparo, *desfaz, *status;
        int cliente;
        const char *mensagem;
        bool aceito;
        bool analise;
    } casos[] = {
        {"blocked", "update cli set clibloq = 'S', clibloqobs = 'CHEQUE SEM FUNDO' where cliparcod = 52",
         "update cli set clibloq = 'N' where cliparcod = 52", "AA", 52, "Cliente Bloqueado.\nCHEQUE SEM FUNDO", false,
         false},
        {"overdue bank slip on a sale",
         "insert into doc (doccod, docempparcod, docdevparcod, doctccod, docsta, doctipo, docv, docdvenc) "
         "values (1, 10, 51, 2, 'LA', 'CRC', 100, current_date - 9)",
         "delete from doc", "AA", 51,
         "Recepção de Pedido bloqueada automaticamente devido parcela em atraso. Verifique a movimentação do "
         "cliente.",
         true, true},
        {"overdue bank slip on a quote",
         "insert into doc (doccod, docempparcod, docdevparcod, doctccod, docsta, doctipo, docv, docdvenc) "
         "values (1, 10, 51, 2, 'LA', 'CRC', 100, current_date - 9)",
         "delete from doc", "AP", 51, "", true, false},
        {"overdue card, cash and other instalments",
         "insert into tc (tccod, tcdes, tctdoc, tctipo) values (4, 'OUTRO', 'OU', 'OUTRO'); "
         "insert into doc (doccod, docempparcod, docdevparcod, doctccod, docsta, doctipo, docv, docdvenc) values "
         "(1, 10, 51, 3, 'LA', 'CRC', 100, current_date - 9), (2, 10, 51, 1, 'LA', 'CRO', 100, current_date - 30), "
         "(3, 10, 51, 4, 'LA', 'CRC', 100, current_date - 30)",
         "delete from doc; delete from tc where tccod = 4", "AA", 51, "", true, false},
        {"no price book", "update conf set conflpcod = null", "update conf set conflpcod = 1", "AA", 50,
         "Cliente sem livro de preço vinculado.", false, false},
        {"price book of another state", "", "", "AA", 52,
         "UF Venda difere da UF Livro de Preço.\nUF Venda: RJ\nUF Livro: SP\nInformar Livro de Preço correto no "
         "cadastro de cliente em dados gerenciais.",
         false, false},
    };
    // Customer 51 is collected by bank slip first: the collection type the
    // block clears stays cleared.
    tdb.exec("update clitc set clitcseq = 3 - clitcseq where clitccliparcod = 51");
    // One screen serves every case; each case ends by abandoning its new order so the next Novo
    // starts clean.
    abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        if (*c.preparo)
            tdb.exec(QString::fromUtf8(c.preparo));
        analises.clear();
        f->tbNovo->Click();
        // Forcing "AP" shows that an overdue bank slip on a quote neither warns nor opens the
        // analysis.
        f->QueryPV.FieldByName(QStringLiteral("pvsta"))->SetAsString(QString::fromLatin1(c.status));
        // Collection type 2 is set before choosing, so the analysis case can show the block
        // clearing it.
        f->QueryPV.FieldByName(QStringLiteral("pvtccod"))->SetAsInteger(2);
        {
            kv::ModalScript script;
            // Up to two dialogs are answered; only the first one's text is compared.
            script.press("&OK").press("&OK");
            escolheCliente(c.cliente);
            if (*c.mensagem) {
                ASSERT_FALSE(script.shown().empty());
                EXPECT_EQ(corpo(script.shown().front()), QString::fromUtf8(c.mensagem));
            } else {
                EXPECT_TRUE(script.shown().empty());
            }
        }
        // A refused customer leaves the customer field empty.
        EXPECT_EQ(campo("pvcliparcod"), c.aceito ? QString::number(c.cliente) : QString());
        EXPECT_EQ(analises, c.analise ? std::vector<int>{c.cliente} : std::vector<int>{});
        if (c.analise) {
            EXPECT_EQ(campo("pvtccod"), "");
        }
        // Each case's undo runs before the next case's preparation.
        if (*c.desfaz)
            tdb.exec(QString::fromUtf8(c.desfaz));
        desiste();
    }
}

// Operation 2 is marked in the fixture as not sold to private persons, so the list depends on the
// current customer.
TEST_F(TelaBalcao, APrivatePersonIsOfferedOnlyTheOperationsForPrivatePersons)
{
    abre();
    f->tbNovo->Click();
    // Until a customer with a CNPJ is chosen.
    EXPECT_EQ(operacoes(), "1");
    // Customer 50 has the CNPJ shown below, which unlocks operation 2.
    escolheCliente(50);
    ASSERT_EQ(campo("pvcliparcod"), "50");
    EXPECT_EQ(operacoes(), "1,2");
    EXPECT_EQ(f->EditCNPJCPF->Text(), "11.444.777/0001-61");
    EXPECT_EQ(f->Editlpdes->Text(), "1-TABELA SP");
    EXPECT_EQ(f->EditLimite->Text(), "1.000,00");
    // Choosing customer 51 hides operation 2 again, so the list follows the customer now chosen.
    escolheCliente(51);
    ASSERT_EQ(campo("pvcliparcod"), "51");
    EXPECT_EQ(operacoes(), "1");
}

TEST_F(TelaBalcao, TheHeaderCheckBeforeAProductNamesItsFieldAndKeepsTheHeader)
{
    abre();
    f->tbNovo->Click();
    // No customer yet: the product waits, the header's page shows the field.
    {
        // The product code is typed on page 1, and its exit handler runs the header check.
        f->PageControl1->SetActivePageIndex(1);
        f->EditProCod->SetText(QStringLiteral("1"));
        kv::ModalScript script;
        script.press("&OK");
        f->EditProCodExit(f->EditProCod);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Informe o Cliente.");
        // The screen returns to page 0 and clears the product code, while the header keeps
        // representative 7.
        EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
        EXPECT_EQ(f->EditProCod->Text(), "");
        EXPECT_EQ(campo("pvrcaparcod"), "7");
    }

    // An operation whose invoice is an NFC-e sells only inside the
    // company's state.
    tdb.exec("insert into lay (laycod, laydes, laymodelo) values (65, 'NFCE', '65')");
    // Operation 1's layout becomes the NFC-e model 65.
    tdb.exec("update eol set eollaycod = 65 where eolopnfcod = 1");
    const struct {
        int cliente;
        const char *recusa;
    } casos[] = {{50, ""}, {52, "UF do cliente diferente da UF da empresa para emissão de NFCe."}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cliente);
        // All four header fields are set to 1 first, so only the customer differs between cases.
        for (const char *coluna : {"pvcliparcod", "pvopnfcod", "pvplpgcod", "pvtccod"})
            f->QueryPV.FieldByName(QString::fromLatin1(coluna))->SetAsInteger(1);
        f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(c.cliente);
        QString recusa;
        // Acceptance leaves recusa empty; a refusal arrives as a TExcecaoDataSet naming the
        // offending field.
        try {
            f->ValidaDadosNFe();
        } catch (const TExcecaoDataSet &e) {
            recusa = e.message();
            EXPECT_EQ(e.Campo(), f->QueryPV.FieldByName(QStringLiteral("pvcliparcod")));
        }
        EXPECT_EQ(recusa, QString::fromUtf8(c.recusa));
        // The typed header stays as it was.
        EXPECT_EQ(campo("pvcliparcod"), QString::number(c.cliente));
    }
}

TEST_F(TelaBalcao, KeysTabsAndTheCodeModeKeptThroughTheDispatcher)
{
    // The stored code mode is saved here, forced to "Pro." for the test and written back at the
    // end.
    const QString anterior = LeRegistro(QStringLiteral("pv_bbpro_Caption"));
    GravaRegistro(QStringLiteral("pv_bbpro_Caption"), QStringLiteral("Pro."));
    // Debit/credit is enabled for representative 7, which the balance tab named below relies on.
    tdb.exec("update rca set rcausadebcred = 'S', rca_d_debcred = current_date where rcaparcod = 7");
    kv::RegistraTelasVendas();
    // Opening through the dispatcher fills the global FormPVBalcao that the test then takes over.
    ASSERT_TRUE(AbrirRotina(QStringLiteral("formpvbalcao")));
    ASSERT_TRUE(FormPVBalcao);
    f = FormPVBalcao;
    EXPECT_EQ(f->Canal, "BL");
    f->tbNovo->Click();
    escolheCliente(50);
    // The representative's balance and the customer's tabs are shown now.
    for (quint16 k = 116; k <= 120; ++k) {
        SCOPED_TRACE(k);
        tecla(f, k);
        EXPECT_EQ(f->PageControl1->ActivePageIndex(), k - 116);
    }

    // Only digits in the code mode; a reference takes letters.
    QChar letra('A');
    // In code mode a letter is blanked by the key handler.
    f->EditProCod->OnKeyPress(f->EditProCod, letra);
    EXPECT_EQ(letra, QChar());
    // Down arrow moves the mode from "Pro." to "Ref." and then to "C.B.".
    tecla(f, VK_DOWN);
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    letra = QLatin1Char('A');
    f->EditProCod->OnKeyPress(f->EditProCod, letra);
    EXPECT_EQ(letra, QLatin1Char('A'));
    tecla(f, VK_DOWN);
    EXPECT_EQ(f->bbPro->Caption(), "C.B.");

    desiste();
    f->Close();
    // Posted deferred deletions are run, so the closed form is destroyed and the global goes back
    // to nullptr.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = nullptr;
    EXPECT_EQ(FormPVBalcao, nullptr);
    ASSERT_TRUE(AbrirRotina(QStringLiteral("formpvbalcao")));
    f = FormPVBalcao;
    // The reopened screen starts in the "C.B." mode left at closing.
    EXPECT_EQ(f->bbPro->Caption(), "C.B.");
    GravaRegistro(QStringLiteral("pv_bbpro_Caption"), anterior);
}

TEST_F(TelaBalcao, WhatLaterStepsBringSaysItIsNotAvailableYet)
{
    abre();
    const struct {
        TToolButton *botao;
        QString mensagem;
    } casos[] = {
        {f->tbCaixaBalcao, kv::TextoTelaIndisponivel(QStringLiteral("TFormCaixaBalcao"))},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.botao->objectName().toStdString());
        kv::ModalScript script;
        script.press("&OK");
        c.botao->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), c.mensagem);
    }
    kv::ModalScript script;
    script.press("&OK");
    // With no product chosen, this key asks for one from the search or the item grid.
    tecla(f, 122);
    EXPECT_EQ(corpo(script.last()), "Selecione um produto na busca de produto ou no grid de Itens do Pedido");
}

} // namespace
