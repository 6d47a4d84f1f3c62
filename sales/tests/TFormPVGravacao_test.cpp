// The order entry screen's save and the commands around it, headless: the
// checks that refuse a save with their messages, a save writing the whole
// order with its instalments and the server's follow-ups, an error of the
// server rolling everything back, the negotiated plan's page, the status
// group, the supervisor's authorisation (F12), the block details, the order
// print, the separation map and the three shortcuts.

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/tests/DigitacaoGrade.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/pv/AutorizacaoPedido.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "shell/RegistroTelas.h"
#include "shell/TFormLogin.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <QRadioButton>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Exercises the order entry screen's save and the commands around it, with the screen created
// directly in channel TL mode rather than through the registry. The fixture seeds a product with
// stock, a supervisor for representative 7 and a negotiated plan 5, and collects the customers
// sent to analysis through the static AbrirAnaliseCliente hook. pedidoPronto stores an order that
// passes every check, and altera opens it for a change. grava scripts Yes to the save confirmation
// and then the given answers, swallows the EAbort of a refused save, requires every answer to be
// used, and returns what was shown after the confirmation. recusa and gravado build on grava to
// read a refusal's text or to assert the success message.
struct GravacaoTelaPV : ::testing::Test, kv::test::BancoPedidoVenda {
    TFormPV *f = nullptr;
    std::vector<int> analises;

    GravacaoTelaPV()
    {
        // The hook is static and this lambda captures the fixture, so the destructor clears it.
        TFormPV::AbrirAnaliseCliente = [this](int cliente) { analises.push_back(cliente); };
        // Rice by the unit, in stock; the representative's supervisor; a
        // negotiated 30-day plan.
        tdb.exec(R"(
insert into marcas (marcascod, marcasdes) values (1, 'CASA');
insert into pro (procod, prodes, promarcascod) values (1, 'ARROZ', 1);
insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven, uveun) values (101, 1, 'P', 1, 'S', 'UN');
insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 100, 0);
update rca set rcasupparcod = 8 where rcaparcod = 7;
insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgdisp, plpgtipo, plpgnumparc, plpgnegociado) values
  (5, 'NEGOCIADO', 30, 'S', 'N', 1, 'S');
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
    }
    ~GravacaoTelaPV() override
    {
        delete f;
        TFormPV::AbrirAnaliseCliente = nullptr;
        // The print manager hook is set only by the print test, but clearing it in every test
        // keeps it from leaking.
        kv::MostraGerenciadorImpressao = nullptr;
        kv::LimpaRegistroTelas();
    }
    TFormPV *abre()
    {
        // Deletes any earlier screen first, so a test may reopen without leaking one.
        delete f;
        f = new TFormPV;
        f->DefineModo(QVariantList{QStringLiteral("TL"), false});
        kv::test::showActive(f);
        return f;
    }
    // A stored order of the customer ready to be saved: 30-day plan, boleto,
    // programmed for today, two units of rice at 50.
    void pedidoPronto(int codigo, int cliente = 50, const char *situacao = "APROVADO") const
    {
        // Items of 2 × 50 = 100 match the header's totals, and pvbloq is N. The cases then break
        // one check at a time on top of this.
        gravaPedido(codigo, "AA", situacao, 101, cliente);
        tdb.exec(QStringLiteral("update pv set pvplpgcod = 4, pvtccod = 2, pvdtprog = current_date, pvvltotal = 100, "
                                "pvvltotalate = 100, pvvltotalatecar = 100, pvbloq = 'N' where pvcod = %1")
                     .arg(codigo));
        tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, "
                                "pviqtdeate, pviqtdeatecar, pviuvemult, pvivltab, pvivlven, pvivltotal) values (10, %1, "
                                "1, 1, 101, 2, 2, 2, 1, 50, 50, 100)")
                     .arg(codigo));
    }
    // The stored order opened and taken for a change.
    void altera(int codigo)
    {
        abre();
        // The assertion makes sure the screen really entered edit, since refused cases expect it
        // to stay there.
        f->AbrePedido(codigo, 10);
        f->tbAlterar->Click();
        ASSERT_EQ(f->QueryPV.State(), dsEdit);
    }
    // "&Gravar" answered Yes, then the answers given; what was shown after
    // the confirmation.
    std::vector<kv::ShownDialog> grava(const std::vector<const char *> &respostas = {})
    {
        kv::ModalScript script;
        // The first answer is for the save confirmation; the rest follow in the order given.
        script.press("&Sim");
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        try {
            f->tbGravar->Click();
        } catch (const EAbort &) {
            // The refused save stops silently.
        }
        // An answer left unused means an expected question was never asked.
        EXPECT_EQ(script.remaining(), 0);
        std::vector<kv::ShownDialog> depois(script.shown());
        // Drops the confirmation itself, so callers see only what followed it.
        if (!depois.empty())
            depois.erase(depois.begin());
        return depois;
    }
    // The warning of a refused save, after the questions answered first.
    QString recusa(std::vector<const char *> antes = {})
    {
        antes.push_back("&OK");
        const auto d = grava(antes);
        // Empty when nothing was shown after the confirmation.
        return d.empty() ? QString() : corpo(d.back());
    }
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
    // A save that goes through says so, with the order's number: the one
    // thing shown after the confirmation.
    void gravado(int pedido)
    {
        // Exactly one dialog after the confirmation: the success, with no further warning.
        const auto d = grava({"&OK"});
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(corpo(d.back()), QStringLiteral("Pedido %1 gravado com sucesso.").arg(pedido));
    }
    void campo(const char *nome, const QVariant &valor) const
    {
        f->QueryPV.FieldByName(QString::fromLatin1(nome))->SetValue(valor);
    }
    QRadioButton *opcao(const char *titulo) const
    {
        // Finds a status option by its caption, or returns null when none matches.
        for (QRadioButton *b : f->DBRGStatus->findChildren<QRadioButton *>())
            if (b->text() == QString::fromUtf8(titulo))
                return b;
        return nullptr;
    }
};

TEST_F(GravacaoTelaPV, TheSaveRefusesAnOrderThatCannotBeSavedAndSaysWhy)
{
    // Each case breaks one check, either in the database before the order is opened or on the
    // screen in change mode, and the whole warning is compared. For credit, a limit of 60 faces
    // the total of 100; for the index, index 2 falls under operation 3, of kind GC.
    const struct {
        const char *caso;
        std::function<void(GravacaoTelaPV &)> antes; // on the stored order, before it is opened
        std::function<void(GravacaoTelaPV &)> depois; // on the screen, in change mode
        const char *mensagem;
    } casos[] = {
        {"a stored order excluded meanwhile", {},
         [](GravacaoTelaPV &t) { t.tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = 900"); },
         "Este pedido não está mais disponível para alteração.\nSituação atual: EX."},
        {"no items", [](GravacaoTelaPV &t) { t.tdb.exec("delete from pvi where pvipvcod = 900"); }, {},
         "Um Pedido deve ter ao menos um Item lançado."},
        {"a zero total", [](GravacaoTelaPV &t) { t.tdb.exec("update pv set pvvltotal = 0 where pvcod = 900"); }, {},
         "O valor do pedido deve ser maior que zero."},
        {"cash collection for a 30-day plan", [](GravacaoTelaPV &t) { t.tdb.exec("update pv set pvtccod = 1 where pvcod = 900"); },
         {}, "Cobrança inválida para esse plano de pagamento"},
        {"credit above what is available", [](GravacaoTelaPV &t) { t.tdb.exec("update cli set clilim = 60 where cliparcod = 50"); },
         {},
         "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui nenhum limite "
         "disponível.\nValor:  100,00\nLimite: 60,00\n"},
        {"a negotiated plan without instalments", [](GravacaoTelaPV &t) { t.tdb.exec("update pv set pvplpgcod = 5 where pvcod = 900"); },
         {}, "Este pedido possui um plano negociado mas nao há valores lançados nas parcelas do plano."},
        {"the final consumer's document", [](GravacaoTelaPV &t) { t.tdb.exec("update pv set pvecfcpf = '123' where pvcod = 900"); },
         {}, "CNPJ/CPF - Consumidor Final Inválido."},
        {"an index under an operation not of kind G",
         [](GravacaoTelaPV &t) {
             t.tdb.exec("insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, "
                        "opnf_conta_id) values (3, 'VENDA GC', 'GC', 'NF', 'S', 'A', 'VE', 1) on conflict do nothing");
             t.tdb.exec("update pv set pvopnfcod = 3, pvindice = 2 where pvcod = 900");
         },
         {}, "Não é permitido aplicar índice para o tipo de operação informado."},
        {"no programmed date", [](GravacaoTelaPV &t) { t.tdb.exec("update pv set pvdtprog = null where pvcod = 900"); },
         {}, "É obrigatório o preenchimento do campo \"Programado p/\""},
        {"instalments under a plan that is not negotiated",
         [](GravacaoTelaPV &t) {
             t.tdb.exec("insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, pvplpgv, pvplpgdtvenc) values "
                        "(900, 1, 2, 100, current_date + 30)");
         },
         {}, "Este pedido não tem um plano negociado mas há valores lançados na aba de plano negociado."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        pedidoPronto(900);
        if (c.antes)
            c.antes(*this);
        altera(900);
        if (c.depois)
            c.depois(*this);
        EXPECT_EQ(recusa(), QString::fromUtf8(c.mensagem));
        // Opening for a change set the situation to DIGITANDO, and a refused save leaves it there.
        EXPECT_EQ(pedido(900, "pvsit"), "DIGITANDO");
        delete f;
        f = nullptr;
        // The order, its lines and instalments are wiped and the limit put back, so the cases do
        // not add up.
        tdb.exec("delete from pvplpg; delete from pvi; delete from pv; update cli set clilim = 1000 where cliparcod = 50");
    }

    // A new order cannot start invoiced: the one left being typed, taken up.
    pedidoPronto(901, 50, "DIGITANDO");
    {
        // An order left DIGITANDO makes the opening screen ask to take it up; Yes loads it as the
        // order being typed.
        kv::ModalScript script;
        script.press("&Sim");
        abre();
    }
    ASSERT_TRUE(f->PedidoEmDigitacao);
    // An FT status put on the order being typed is refused.
    campo("pvsta", QStringLiteral("FT"));
    EXPECT_EQ(recusa(), "O pedido não pode ter seu Status inicial como \"Faturado\".");
}

TEST_F(GravacaoTelaPV, APendingOrderSkipsTheCreditCheckAndIsStoredBlocked)
{
    // Customer 52 has no limit left, so the credit warning shows a limit of 0,00.
    pedidoPronto(905, 52);
    altera(905);
    EXPECT_EQ(recusa(), "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui nenhum "
                        "limite disponível.\nValor:  100,00\nLimite: 0,00\n");
    // The screen goes on with the order.
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
    // Pending (AP) skips the credit check. The order is stored with situation BLOQUEADO and its
    // editing user cleared to 0.
    campo("pvsta", QStringLiteral("AP"));
    gravado(905);
    EXPECT_EQ(pedido(905, "pvsta, pvsit, pvusuparcodalterando"), "AP|BLOQUEADO|0");
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
}

TEST_F(GravacaoTelaPV, ClosingWithAnUnsavedOrderKeepsTheScreenWhenTheSaveDoesNotHappen)
{
    pedidoPronto(906);
    altera(906);
    {
        kv::ModalScript script;
        // Yes to saving on the way out, then No to the save's own confirmation.
        script.press("&Sim").press("&Não");
        // The refused save stops the close silently.
        EXPECT_THROW(f->Close(), EAbort);
        EXPECT_EQ(corpo(script.shown()[0]), "Deseja salvar alterações antes de sair?");
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
    // Saved on the way out, the screen closes.
    {
        kv::ModalScript script;
        // Yes to saving, Yes to the confirmation, and OK to the success message.
        script.press("&Sim").press("&Sim").press("&OK");
        f->Close();
        EXPECT_EQ(corpo(script.last()), "Pedido 906 gravado com sucesso.");
    }
    EXPECT_EQ(pedido(906, "pvsit, pvusuparcodalterando"), "APROVADO|0");
    EXPECT_FALSE(f->isVisible());
}

TEST_F(GravacaoTelaPV, BelowTheMinimumValueTheSaveAsksForAnAuthorisationAndMayBlockForSeparation)
{
    // Turns on both the minimum order value and the block for separation for company 10.
    tdb.exec("update conf set conf_usavalminped_desk = 'S', conf_usa_bloq_pv = 'S' where confempparcod = 10");
    // The customer's minimum of 500 is above the order's 100.
    tdb.exec("update cli set cli_valorminped = 500 where cliparcod = 50");
    pedidoPronto(915);
    altera(915);
    // Without the authorisation requests the minimum refuses the save; the
    // block for separation was asked before it, with nothing locked.
    EXPECT_EQ(recusa({"&Não"}), "Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido, definido nos "
                        "Dados Gerenciais desse cliente .\nValor Mínimo para Pedido atual:500,00.");
    EXPECT_EQ(pedido(915, "pvsit"), "DIGITANDO");
    EXPECT_EQ(f->QueryPV.State(), dsEdit);

    // With authorisation requests on, a total under the minimum asks instead of refusing.
    tdb.exec("update conf set confusasolicitautorizdesc = 'S' where confempparcod = 10");
    delete f;
    f = nullptr;
    // Releases the lock and the situation left by the refused attempt, so altera can take the
    // order again.
    tdb.exec("update pv set pvusuparcodalterando = 0, pvsit = 'APROVADO' where pvcod = 915");
    altera(915);
    // Yes to the block, Yes to the authorisation request, then OK to the success and OK to the
    // block notice.
    const auto mostrados = grava({"&Sim", "&Sim", "&OK", "&OK"});
    ASSERT_EQ(mostrados.size(), 4u);
    // Asked with nothing locked: the block for separation before the save's
    // transaction, the minimum once the transaction found the order below it
    // and was rolled back.
    EXPECT_EQ(corpo(mostrados[0]), "Deseja gravar pedido de venda bloqueado para separação?");
    EXPECT_EQ(corpo(mostrados[1]), "Valor do pedido menor que o valor minimo.\nValor do pedido: 100,00\nValor Minimo: "
                                   "500,00\nDeseja requisitar autorização de desconto para esse pedido?");
    EXPECT_EQ(corpo(mostrados[2]), "Pedido 915 gravado com sucesso.");
    EXPECT_EQ(corpo(mostrados[3]), "Pedido bloqueado pois existem descontos especiais ainda não autorizados.");
    // Blocked for separation, the situation still follows the status chosen.
    EXPECT_EQ(pedido(915, "pvsta, pvsit, pvbloq"), "AB|APROVADO|S");
    // The request stores the minimum of 500, the order's 100 and type P.
    EXPECT_EQ(noBanco("select descpvvlmin || '|' || descpvvlminsolicitado || '|' || descpvtipo from descpv where "
                      "descpvpvcod = 915"),
              "500|100|P");
}

TEST_F(GravacaoTelaPV, ASaveWritesTheWholeOrderAndTheServerFollowsUp)
{
    // Discount 5 is stored with status D and 3%.
    tdb.exec("insert into descontopv (descpvcod, descpvsta, descpvperc) values (5, 'D', 3)");
    pedidoPronto(910, 50, "DIGITANDO");
    // Plan 5 is negotiated and the freight is 10. The second line is 3 × 10 = 30, so the total is
    // 100 + 30 + 10 = 140.
    tdb.exec("update pv set pvplpgcod = 5, pvdescpvcod = 5, pvvlfrete = 10, pvvltotal = 110, pvvltotalate = 110 "
             "where pvcod = 910");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
             "pviqtdeatecar, pviuvemult, pvivltab, pvivlven, pvivltotal) values (10, 910, 2, 1, 101, 3, 3, 3, 1, 10, "
             "10, 30)");
    tdb.exec("update pv set pvvltotal = 140, pvvltotalate = 140 where pvcod = 910");
    {
        kv::ModalScript script;
        script.press("&Sim");
        abre();
    }
    ASSERT_EQ(f->CodigoPedido(), 910);
    EXPECT_EQ(f->EditVlTotal->Text(), "140,00");
    // Two instalments of the negotiated plan, generated on page 2 from a
    // date a month ahead.
    f->PageControl1->setCurrentIndex(2);
    f->EditPlpgTC->SetText(QStringLiteral("2"));
    f->EditPlpgNumParc->SetText(QStringLiteral("2"));
    f->EditPlpgNumParcExit(f->EditPlpgNumParc);
    EXPECT_EQ(f->EditPlpgIntervalo->Text(), "30");
    const QDate vencimento = QDate::currentDate().addDays(30);
    f->EditDtVenc->SetText(vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    QChar enter(13);
    f->EditDtVencKeyPress(f->EditDtVenc, enter);
    EXPECT_EQ(f->QPvPlpg.RecordCount(), 2);
    EXPECT_EQ(f->LabelTotalLancado->Caption(), "140,00");
    EXPECT_EQ(f->LabelDiferenca->Caption(), "0,00");
    f->MemoObsPed->SetText(QStringLiteral("ENTREGAR CEDO"));

    gravado(910);
    EXPECT_EQ(pedido(910, "pvsta, pvsit, pvsupparcod, pvusuparcodalterando, pvvltotal, pvvltotalate, pvvltotalatecar, "
                          "pvobsped"),
              "AA|APROVADO|8|0|140|140|140|ENTREGAR CEDO");
    // The freight of 10 is shared by line value: 100/130 × 10 = 7.69 and 30/130 × 10 = 2.31.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', pviqtdeate, pviqtdeatecar, pvivltotal, pvivlfrete), ' ' "
                      "order by pviseq) from pvi where pvipvcod = 910"),
              "2:2:100:7.69 3:3:30:2.31");
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(':', pvplpgparc, pvplpgtccod, pvplpgv, pvplpgdtvenc = "
                                     "current_date + 30 + 30 * (pvplpgparc - 1)), ' ' order by pvplpgparc) from pvplpg")),
              "1:2:70:t 2:2:70:t");
    // The save's follow-ups changed the discount's status and set the customer's automatic block.
    EXPECT_EQ(noBanco("select descpvsta from descontopv"), "U");
    EXPECT_EQ(noBanco("select clibloqauto from cli where cliparcod = 50"), "S");
    // The reservations moved within the save.
    EXPECT_EQ(noBanco("select estqtderes from est"), "5");
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    EXPECT_EQ(f->StatusCarregado, "AA");
    EXPECT_FALSE(f->PedidoEmDigitacao);
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);

    // Opened again later, it saves again with its own grant.
    altera(910);
    gravado(910);
    EXPECT_EQ(pedido(910, "pvsit"), "APROVADO");
}

TEST_F(GravacaoTelaPV, AnErrorOfTheServerLeavesNothingOfTheSave)
{
    tdb.exec("insert into descontopv (descpvcod, descpvsta, descpvperc) values (5, 'D', 3)");
    // Replaces the freight sharing with a function that raises, so the save fails late, on the
    // server.
    tdb.exec("create or replace function f_ratear_frete_pedido(p_pedido integer) returns void language plpgsql as "
             "$$ begin raise exception 'frete indisponível'; end $$");
    // Leaves no stock, and the line asks for 5.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 0) from est");
    pedidoPronto(920);
    tdb.exec("update pv set pvdescpvcod = 5 where pvcod = 920");
    tdb.exec("update pvi set pviqtde = 5 where pvipvcod = 920");
    altera(920);
    const QString mensagem = recusa();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("frete indisponível"))) << mensagem.toStdString();
    // Nothing free and no lock: the line was served in full and its served
    // quantity written at once; that went back with the rest.
    EXPECT_EQ(noBanco("select pviqtde || '|' || pviqtdeate || '|' || coalesce(pvivlfrete::text, '-') from pvi"),
              "5|2|-");
    // The order stays DIGITANDO and still held by user 101.
    EXPECT_EQ(pedido(920, "pvsit, pvusuparcodalterando"), "DIGITANDO|101");
    // The discount's status and the customer's block are rolled back with the rest.
    EXPECT_EQ(noBanco("select descpvsta from descontopv"), "D");
    EXPECT_EQ(noBanco("select clibloqauto from cli where cliparcod = 50"), "N");
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
}

TEST_F(GravacaoTelaPV, ASaveRepeatedAfterAFailureFollowsTheNewAnswerToTheBlockForSeparation)
{
    tdb.exec("update conf set conf_usa_bloq_pv = 'S' where confempparcod = 10");
    // The first save is answered Yes to the block and then fails on an item refusal.
    recusaLinhas();
    pedidoPronto(925);
    altera(925);
    const auto mostrados = grava({"&Sim", "&OK"});
    ASSERT_EQ(mostrados.size(), 2u);
    EXPECT_EQ(corpo(mostrados[0]), "Deseja gravar pedido de venda bloqueado para separação?");
    EXPECT_TRUE(corpo(mostrados[1]).contains(QStringLiteral("item recusado"))) << corpo(mostrados[1]).toStdString();
    // The stored status stays AA, and the group shows AA, not the AB the block would have given.
    EXPECT_EQ(pedido(925, "pvsta"), "AA");
    // The status group shows what the user chose, not what the failed save
    // decided.
    EXPECT_EQ(f->DBRGStatus->Value(), "AA");
    EXPECT_EQ(f->QueryPV.State(), dsEdit);

    liberaLinhas();
    // This time No to the block: the order saves as AA.
    const auto segunda = grava({"&Não", "&OK"});
    ASSERT_EQ(segunda.size(), 2u);
    EXPECT_EQ(corpo(segunda[0]), "Deseja gravar pedido de venda bloqueado para separação?");
    EXPECT_EQ(corpo(segunda[1]), "Pedido 925 gravado com sucesso.");
    EXPECT_EQ(pedido(925, "pvsta, pvsit"), "AA|APROVADO");
}

TEST_F(GravacaoTelaPV, TheNegotiatedPlanPageKeepsTheInstalmentsOnTheTotal)
{
    pedidoPronto(930);
    tdb.exec("update pv set pvplpgcod = 5 where pvcod = 930");
    // Five instalments of 20 sum to the total of 100.
    for (int p = 1; p <= 5; ++p)
        tdb.exec(QStringLiteral("insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, pvplpgv, pvplpgdtvenc) values "
                                "(930, %1, 2, 20, current_date + %1)")
                     .arg(p));
    altera(930);
    EXPECT_EQ(f->LabelTotalLancado->Caption(), "100,00");
    // Three over five: the last two go, the first three are written again.
    f->EditPlpgTC->SetText(QStringLiteral("2"));
    f->EditPlpgNumParc->SetText(QStringLiteral("3"));
    f->EditPlpgIntervalo->SetText(QStringLiteral("10"));
    f->EditDtVenc->SetText(QDate::currentDate().addDays(5).toString(QStringLiteral("dd/MM/yyyy")));
    QChar enter(13);
    f->EditDtVencKeyPress(f->EditDtVenc, enter);
    const auto linhas = [this] {
        QStringList l;
        const TField *parc = f->QPvPlpg.FieldByName(QStringLiteral("pvplpgparc"));
        const TField *v = f->QPvPlpg.FieldByName(QStringLiteral("pvplpgv"));
        for (int i = 1; i <= f->QPvPlpg.RecordCount(); ++i)
            l << f->QPvPlpg.ValueAt(i, parc).toString() + ":" + kv::ValorDecimal(f->QPvPlpg.ValueAt(i, v)).format(u"0.00");
        return l.join(u' ');
    };
    EXPECT_EQ(linhas(), "1:33,34 2:33,33 3:33,33");
    // The count is cleared once the instalments are generated.
    EXPECT_EQ(f->EditPlpgNumParc->Text(), "");

    // The first changed to 50: the others share the rest.
    f->QPvPlpg.First();
    f->QPvPlpg.Edit();
    f->QPvPlpg.FieldByName(QStringLiteral("pvplpgv"))->SetAsString(QStringLiteral("50"));
    f->QPvPlpg.Post();
    // The first set to 50: the remaining 50 is split into 25 and 25.
    EXPECT_EQ(linhas(), "1:50,00 2:25,00 3:25,00");
    // Beyond the total: nothing moves, the difference shows it.
    f->QPvPlpg.First();
    f->QPvPlpg.Edit();
    f->QPvPlpg.FieldByName(QStringLiteral("pvplpgv"))->SetAsString(QStringLiteral("120"));
    f->QPvPlpg.Post();
    // 120 leaves the others as they are; the difference 100 − 170 shows as −70,00.
    EXPECT_EQ(linhas(), "1:120,00 2:25,00 3:25,00");
    EXPECT_EQ(f->LabelDiferenca->Caption(), "-70,00");

    // The second deleted from its button: two left, numbered again.
    f->QPvPlpg.SetRecNo(2);
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Column 5 of the grid is the delete button.
        f->DBGridPvPlpgCellClick(f->DBGridPvPlpg->Columns(5));
        EXPECT_EQ(corpo(script.last()), "Tem certeza que deseja excluir essa parcela?");
    }
    // After the second is deleted, the two left are renumbered and set to 50 each, summing to 100.
    EXPECT_EQ(linhas(), "1:50,00 2:50,00");

    // Cash must fall due today and a bank slip must not.
    f->QPvPlpg.First();
    f->QPvPlpg.Edit();
    f->QPvPlpg.FieldByName(QStringLiteral("pvplpgtccod"))->SetAsInteger(1);
    f->QPvPlpg.Post();
    // Cash is type 1: with a later due date it is refused, and the plan's page stays in front.
    EXPECT_EQ(recusa(), "Pagamentos em Dinheiro(DH) têm que ser à vista.");
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 2);
    f->QPvPlpg.First();
    f->QPvPlpg.Edit();
    f->QPvPlpg.FieldByName(QStringLiteral("pvplpgtccod"))->SetAsInteger(2);
    f->QPvPlpg.FieldByName(QStringLiteral("pvplpgdtvenc"))->SetValue(QDate::currentDate());
    f->QPvPlpg.Post();
    // A bank slip, type 2, due today is refused.
    EXPECT_EQ(recusa(), "Pagamentos em Boleto(BO) têm que ser à prazo.");

    // Due later, the instalments are saved renumbered.
    f->QPvPlpg.First();
    f->QPvPlpg.Edit();
    f->QPvPlpg.FieldByName(QStringLiteral("pvplpgdtvenc"))->SetValue(QDate::currentDate().addDays(3));
    f->QPvPlpg.Post();
    gravado(930);
    EXPECT_EQ(noBanco("select string_agg(pvplpgparc || ':' || pvplpgv, ' ' order by pvplpgparc) from pvplpg"),
              "1:50 2:50");
}

TEST_F(GravacaoTelaPV, TheNegotiatedPlansDatesAreTypedThroughTheirMasks)
{
    // The first due date was a plain edit: the eight digits typed over the
    // date that leaving the count put there came out as no date.
    pedidoPronto(935);
    tdb.exec("update pv set pvplpgcod = 5 where pvcod = 935");
    altera(935);
    // The screen is shown again after the page change, so typing reaches its edits.
    f->PageControl1->SetActivePageIndex(2);
    kv::test::showActive(f);
    f->EditPlpgTC->SetFocus();
    kv::test::type(QStringLiteral("2"));
    f->EditPlpgNumParc->SetFocus();
    kv::test::type(QStringLiteral("2"));
    f->EditDtVenc->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->EditDtVenc->EditMask(), "!99/99/9999;1;_");
    // Home puts the cursor on the mask's first slot before the eight digits.
    kv::test::key(Qt::Key_Home);
    kv::test::type(QStringLiteral("25112030"));
    EXPECT_EQ(f->EditDtVenc->displayText(), "25/11/2030");
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    ASSERT_EQ(f->QPvPlpg.RecordCount(), 2);
    const auto vencimentos = [this] {
        QStringList l;
        const TField *v = f->QPvPlpg.FieldByName(QStringLiteral("pvplpgdtvenc"));
        for (int i = 1; i <= f->QPvPlpg.RecordCount(); ++i)
            l << f->QPvPlpg.ValueAt(i, v).toDate().toString(Qt::ISODate);
        return l.join(u' ');
    };
    // The two instalments are one 30-day interval apart, the interval filled when the count was
    // left.
    EXPECT_EQ(vencimentos(), "2030-11-25 2030-12-25");

    // The grid's due date has room for the year's two digits.
    f->QPvPlpg.First();
    const kv::test::CelulaDigitada celula = kv::test::DigitaNaCelula(f->DBGridPvPlpg, "pvplpgdtvenc", "011230");
    // The grid's two-digit year mask reads "30" as 2030.
    EXPECT_EQ(celula.mascara, "!99/99/00;1;_");
    EXPECT_EQ(celula.mostrado, "01/12/30");
    EXPECT_EQ(vencimentos(), "2030-12-01 2030-12-25");
}

TEST_F(GravacaoTelaPV, LeavingTheNegotiatedPlanGroupDropsWhatWasHalfTypedThere)
{
    pedidoPronto(940);
    tdb.exec("update pv set pvplpgcod = 5 where pvcod = 940");
    altera(940);
    f->PageControl1->SetActivePageIndex(2);
    QCoreApplication::processEvents();
    f->EditPlpgTC->SetFocus();
    // Focus is set first so the group's exit handling sees a field inside it.
    f->EditPlpgTC->SetText(QStringLiteral("2"));
    // Moving within the group keeps what was typed.
    f->EditPlpgIntervalo->SetFocus();
    f->EditPlpgIntervalo->SetText(QStringLiteral("10"));
    EXPECT_EQ(f->EditPlpgTC->Text(), "2");

    // The instalments' grid is outside the group: nothing was generated, so
    // the half-typed plan goes.
    f->DBGridPvPlpg->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->DBGridPvPlpg->hasFocus());
    EXPECT_EQ(f->EditPlpgTC->Text(), "");
    EXPECT_EQ(f->EditPlpgIntervalo->Text(), "");
    EXPECT_EQ(f->QPvPlpg.RecordCount(), 0);
}

TEST_F(GravacaoTelaPV, OnlyApprovedAndPendingMayBeChosen)
{
    pedidoPronto(940);
    altera(940);
    // Choosing any other option is refused, and both the field and the group stay AA.
    for (const char *titulo : {"Separando", "Montado", "Faturado"}) {
        SCOPED_TRACE(titulo);
        kv::ModalScript script;
        script.press("&OK");
        ASSERT_TRUE(opcao(titulo));
        opcao(titulo)->click();
        EXPECT_EQ(corpo(script.last()), "Só é possivel alterar a situação do pedido em Aprovado e/ou Pendente");
        EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), "AA");
        EXPECT_EQ(f->DBRGStatus->Value(), "AA");
    }
    // Orçamento sets the status AP.
    opcao("Orçamento")->click();
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), "AP");

    // Approving a customer with a guaranteed instalment overdue: his
    // pendency counts here, and the analysis opens.
    tdb.exec("update cli set clibloqauto = 'S' where cliparcod = 50");
    // A guaranteed instalment nine days overdue, with guarantor 7.
    tdb.exec("insert into doc (doccod, docempparcod, docdevparcod, doctccod, docsta, doctipo, docv, docdvenc, "
             "docavalistaparcod) values (1, 10, 50, 2, 'LA', 'CRC', 100, current_date - 9, 7)");
    {
        kv::ModalScript script;
        script.press("&OK");
        opcao("Aprovado")->click();
        EXPECT_EQ(corpo(script.last()), "Recepção de Pedido bloqueada automaticamente devido parcela em atraso. "
                                        "Verifique a movimentação do cliente.");
    }
    EXPECT_EQ(analises, std::vector<int>{50});
    // The choice stays; the save looks at it again.
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), "AA");
    // Confirmed for a customer in negotiation.
    tdb.exec("update cli set clinegociacao = 'S' where cliparcod = 50");
    opcao("Bloqueado")->click();
    {
        kv::ModalScript script;
        script.press("&Sim");
        opcao("Aprovado")->click();
        // For a customer in negotiation only the question is shown, and no analysis is added.
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(analises.size(), 1u);
}

// Adds the users and a second company needed by the F12 login: one user with the rights row for
// the special authorisation screen and one without. It also adds three discount requests, two on
// order 950 and one on order 951.
struct AutorizacaoTelaPV : GravacaoTelaPV {
    AutorizacaoTelaPV()
    {
        // The supervisor Carla (8) with the rights row of the special
        // authorisation screen, and Beto (102) without it; a second company.
        tdb.exec(R"(
insert into par (parcod, pardes, parfan, parsit) values (8, 'CARLA SUPERVISORA', 'CARLA', 'A'), (20, 'FILIAL', 'FILIAL', 'A');
insert into emp (empparcod) values (20);
insert into usu (usuid, usufunparcod, usulogin, ususenha) values (8, 8, 'carla', md5('segredo')), (102, 102, 'beto', md5('beto'));
insert into usuemp (usuempfunparcod, usuempempparcod) values (8, 10), (102, 10);
insert into priv (privmenuform, privusulogin) values ('FormAutorizDescEspecial', 'carla');
)");
        pedidoPronto(950);
        // The order's request, its line's, and another order's.
        tdb.exec(R"(
insert into descpv (descpvcod, descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq, descpvparecerusuparcod) values
  (1, 'P', 950, 0, 0, 0), (2, 'I', 950, 1, 1, 0), (3, 'I', 951, 1, 1, 0);
)");
    }
    // Answers the login dialog: it picks the company whose item starts with its code and a space,
    // fills in user and password, and clicks enter.
    static kv::ModalAnswer login(const char *usuario, const char *senha, int empresa = 20)
    {
        return kv::ModalAnswer::with<TFormLogin>([=](TFormLogin &d) {
            for (int i = 0; i < d.ComboEmp->Items().size(); ++i)
                if (d.ComboEmp->Items().at(i).startsWith(QString::number(empresa) + QLatin1Char(' ')))
                    d.ComboEmp->SetItemIndex(i);
            d.EditUsuario->SetText(QString::fromLatin1(usuario));
            d.EditSenha->SetText(QString::fromLatin1(senha));
            d.spEntrar->Click();
        });
    }
};

TEST_F(AutorizacaoTelaPV, F12GrantsTheOrdersOwnRequestsWithTheSupervisorsLogin)
{
    // The test writes the remembered company, so the earlier value is kept and put back at the
    // end.
    const QString lembrada = LeRegistro(QStringLiteral("empresa"));
    GravaRegistro(QStringLiteral("empresa"), QStringLiteral("10"));
    tdb.exec("update conf set confusasolicitautorizdesc = 'S' where confempparcod = 10");
    altera(950);
    {
        kv::ModalScript script;
        // Wrong password, a user without rights, then the supervisor: three logins and two
        // warnings, five dialogs in all.
        script.answer(login("carla", "errada")).press("&OK");
        script.answer(login("beto", "beto")).press("&OK");
        script.answer(login("carla", "segredo"));
        quint16 f12 = VK_F12;
        f->FormKeyDown(f, f12, 0);
        ASSERT_EQ(script.shown().size(), 5u);
        EXPECT_EQ(corpo(script.shown()[1]), "Login e/ou senha incorretos!");
        EXPECT_EQ(corpo(script.shown()[3]), "O usuário beto não possui acesso à tela de autorização de desconto!");
    }
    // Only order 950's two requests are granted by user 8.
    EXPECT_EQ(noBanco("select string_agg(descpvcod || ':' || coalesce(descpvparecerusuparcod, 0) || ':' || "
                      "coalesce(descpvacao, ''), ' ' order by descpvcod) from descpv"),
              "1:8:CONCESSAO 2:8:CONCESSAO 3:0:");
    // The operator's session and remembered company are his own still.
    EXPECT_EQ(CodigoEmpresa, 10);
    EXPECT_EQ(CodigoUsuario, 101);
    EXPECT_EQ(LeRegistro(QStringLiteral("empresa")), "10");
    // Saved, the order is no longer blocked.
    gravado(950);
    EXPECT_EQ(pedido(950, "pvbloq"), "N");
    GravaRegistro(QStringLiteral("empresa"), lembrada);
}

TEST_F(AutorizacaoTelaPV, ARequestAnsweredElsewhereMeanwhileKeepsItsAnswer)
{
    // Another approver refuses the order's request while the supervisor
    // grants all: the grant waits for him and then leaves it refused; the
    // other order's request is not the order's to grant.
    int concedidas = -1;
    // Two connections: the first refuses request 1 while the second grants all three. Only request
    // 2 is granted (count 1), request 1 keeps its refusal, and request 3 belongs to order 951.
    kv::test::DuasEstacoes(
        tdb, db,
        [] {
            ExecutaSQL(QStringLiteral("update descpv set descpvparecerusuparcod = 102, descpvparecer = 'N' where "
                                      "descpvcod = 1"));
        },
        [&] { concedidas = kv::ConcedeAutorizacoesPedido(950, {1, 2, 3}, 8); });
    EXPECT_EQ(concedidas, 1);
    EXPECT_EQ(noBanco("select string_agg(descpvcod || ':' || coalesce(descpvparecerusuparcod, 0) || ':' || "
                      "coalesce(descpvparecer, ''), ' ' order by descpvcod) from descpv"),
              "1:102:N 2:8: 3:0:");
}

TEST_F(AutorizacaoTelaPV, WithoutTheGrantTheSaveBlocksTheOrderAndTheDetailsReleaseItOnceAnswered)
{
    tdb.exec("update conf set confusasolicitautorizdesc = 'S' where confempparcod = 10");
    altera(950);
    // F12 cancelled: nothing granted.
    {
        kv::ModalScript script;
        // Exit on the login grants nothing.
        script.with<TFormLogin>([](TFormLogin &d) { d.spSair->Click(); });
        f->tbAutorizacao->Click();
    }
    EXPECT_EQ(noBanco("select count(*) from descpv where descpvparecerusuparcod > 0"), "0");
    {
        // Saved with requests unanswered: the success, then the block notice.
        const auto mostrados = grava({"&OK", "&OK"});
        ASSERT_EQ(mostrados.size(), 2u);
        EXPECT_EQ(corpo(mostrados[0]), "Pedido 950 gravado com sucesso.");
        EXPECT_EQ(corpo(mostrados[1]), "Pedido bloqueado pois existem descontos especiais ainda não autorizados.");
    }
    EXPECT_EQ(pedido(950, "pvbloq"), "S");
    const auto detalhes = [this] {
        kv::ModalScript script;
        script.press("&OK");
        f->bbDetalhesBloq->Click();
        return corpo(script.last());
    };
    EXPECT_EQ(detalhes(), "Aguardando autorização");
    tdb.exec("update descpv set descpvparecerusuparcod = 8, descpvparecer = 'N' where descpvcod = 2");
    tdb.exec("update pv set pvbloqobs = 'DESCONTO ALTO' where pvcod = 950");
    tdb.exec("update descpv set descpvparecerusuparcod = 8, descpvparecer = 'A' where descpvcod = 1");
    // With request 2 refused, the details show the block note and the order stays blocked.
    EXPECT_EQ(detalhes(), "DESCONTO ALTO");
    EXPECT_EQ(pedido(950, "pvbloq"), "S");
    tdb.exec("update descpv set descpvparecer = 'A' where descpvcod = 2");
    // Once every request is accepted, the details release the order both in the database and on
    // screen.
    EXPECT_EQ(detalhes(), "Pedido autorizado com sucesso");
    EXPECT_EQ(pedido(950, "pvbloq"), "N");
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvbloq"))->AsString(), "N");
}

TEST_F(GravacaoTelaPV, PrintAndMapGoToThePrintManager)
{
    std::vector<QString> impressos;
    // Records each report with its parameters instead of showing the manager.
    kv::MostraGerenciadorImpressao = [&](const QString &relatorio, const QString &parametros) {
        impressos.push_back(relatorio + QStringLiteral(" ") + parametros);
    };
    const auto avisos = [this](TToolButton *b) {
        kv::ModalScript script;
        script.press("&OK");
        b->Click();
        return corpo(script.last());
    };
    abre();
    EXPECT_EQ(avisos(f->tbImprPed), "Busque um pedido!");
    pedidoPronto(960);
    altera(960);
    // Printing an order still in edit is refused.
    EXPECT_EQ(avisos(f->tbImprPed), "É necessário gravar os dados antes de imprimir.");
    EXPECT_TRUE(impressos.empty());
    {
        kv::ModalScript script;
        script.press("&Sim");
        quint16 esc = VK_ESCAPE;
        // Esc answered Yes cancels the edit, and printing then goes through.
        f->FormKeyDown(f, esc, 0);
    }
    f->tbImprPed->Click();
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_EQ(impressos[0], "PEDIDO_VENDA P_PVCOD=960&P_USU=101&P_EMP=10");

    // Blocked or pending orders are not mapped.
    tdb.exec("update pv set pvbloq = 'S' where pvcod = 960");
    f->AbrePedido(960, 10);
    EXPECT_EQ(avisos(f->tbMapear), "Pedido pendente de autorização de desconto!");
    tdb.exec(KV_CARGA_STATUS "update pv set pvbloq = 'N', pvsta = 'AP' where pvcod = 960");
    f->AbrePedido(960, 10);
    EXPECT_EQ(avisos(f->tbMapear), "Pedido com status PENDENTE, por favor mudar o status para APROVADO primeiro.");
    EXPECT_EQ(impressos.size(), 1u);
    // AA and AB map, and both the database and the screen move to MP.
    for (const char *status : {"AA", "AB"}) {
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = '%1' where pvcod = 960").arg(QString::fromLatin1(status)));
        f->AbrePedido(960, 10);
        f->tbMapear->Click();
        EXPECT_EQ(impressos.back(), "MAPA_SEP_PED P_PVCOD=960");
        EXPECT_EQ(pedido(960, "pvsta"), "MP");
        EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), "MP");
    }
    // Orders already MT, FT or EX cannot be mapped; the button is disabled.
    for (const char *status : {"MT", "FT", "EX"}) {
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = '%1' where pvcod = 960").arg(QString::fromLatin1(status)));
        f->AbrePedido(960, 10);
        EXPECT_FALSE(f->tbMapear->Enabled()) << status;
    }

    // Without the print manager the map stops before the status.
    kv::MostraGerenciadorImpressao = nullptr;
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA' where pvcod = 960");
    // Without the print manager, mapping shows the unavailable-routine message and the status
    // stays AA.
    f->AbrePedido(960, 10);
    EXPECT_EQ(avisos(f->tbMapear), kv::RotinaIndisponivel(QStringLiteral("GerenciadorImpressao")));
    EXPECT_EQ(pedido(960, "pvsta"), "AA");
}

TEST_F(GravacaoTelaPV, TheShortcutsOpenTheirScreensThroughTheRegistry)
{
    std::vector<QString> abertas;
    for (const char *tela : {"TFormCar", "TFormCarPV", "TFormFatPed"}) {
        // Each registered screen records its name when shown; Existe always answers false.
        kv::Tela t;
        t.Mostra = [&abertas, nome = QString::fromLatin1(tela)](const QVariant &) { abertas.push_back(nome); };
        t.Existe = [] { return false; };
        kv::RegistraTela(QString::fromLatin1(tela), t);
    }
    abre();
    f->tbMontarCarregamentoRota->Click();
    f->tbMontarCarregamentoPedido->Click();
    f->tbFaturarPedido->Click();
    // The three shortcuts open their screens in order through the registry.
    EXPECT_EQ(abertas, (std::vector<QString>{"TFormCar", "TFormCarPV", "TFormFatPed"}));
}

} // namespace
