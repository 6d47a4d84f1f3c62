// The counter order's save through its screen, headless: the checks that
// stop it, an approved counter sale getting its one loading and going to
// separation with its map, a quote left alone, the credit limit with and
// without authorisation requests, a failure inside the transaction leaving
// nothing written and a second save of the same edits succeeding, a loading
// that fails after the save keeping the order out of separation, an order
// moved by another workstation neither separated nor given a line; and the
// debit/credit, statement and invoice tabs.

#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "core/TFormExc.h"
#include "core/tests/ApoioFalhaInjetada.h"
#include "sales/counter_order/GravacaoBalcao.h"
#include "sales/counter_order/TDMPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVBalcaoBuscaProInsert.h"
#include "sales/counter_order/TFormPVBalcao.h"
#include "sales/orders/ExclusaoPedido.h"

#include <QDialog>
#include "sales/orders/pv/PedidoPV.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "shell/RegistroTelas.h"
#include "shell/TFormLogin.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <QRadioButton>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Base fixture for the counter screen's save. It provides stock for product 1, a no-op customer
// analysis hook and a print hook that records each report, plus helpers that store an order, open
// it for change, save it answering dialogs, and summarise the company's loadings.
struct GravacaoBalcaoTela : ::testing::Test, kv::test::BancoPedidoVenda {
    TFormPVBalcao *f = nullptr;
    std::vector<QString> impressos;

    GravacaoBalcaoTela()
    {
        // Rice by the unit with 100 in stock; a counter customer on the
        // 30-day plan with a boleto.
        tdb.exec(R"(
insert into marcas (marcascod, marcasdes) values (1, 'CASA');
insert into pro (procod, prodes, promarcascod) values (1, 'ARROZ', 1);
insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven, uveun) values (101, 1, 'P', 1, 'S', 'UN');
insert into est (estempparcod, estprocod, estqtde, estqtderes) values (10, 1, 100, 0);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
        // The save would open the customer analysis; replacing the hook with a no-op keeps any
        // window from opening.
        TFormPVBalcao::AbrirAnaliseCliente = [](int) {};
        // Each report sent to the print manager is recorded as "report parameters", so tests can
        // check which maps were printed.
        kv::MostraGerenciadorImpressao = [this](const QString &relatorio, const QString &parametros) {
            impressos.push_back(relatorio + QStringLiteral(" ") + parametros);
        };
    }
    // Restores both hooks to null and deletes the screen, so no later test sees these stubs.
    ~GravacaoBalcaoTela() override
    {
        delete f;
        TFormPVBalcao::AbrirAnaliseCliente = nullptr;
        kv::MostraGerenciadorImpressao = nullptr;
        kv::LimpaRegistroTelas();
    }
    // A stored counter order in `status`, typed by another user: two units
    // of rice at 50.
    void pedidoPronto(int codigo, const char *status = "AA") const
    {
        // Stored with situation "DIGITANDO". Tests that expect nothing written check that this
        // situation is still there.
        gravaPedido(codigo, status, "DIGITANDO", 102, 50, "BL");
        // Payment plan 4 with collection type 2 passes the collection check; one case changes
        // pvtccod to 1 to fail it. All totals are 2 x 50 = 100.
        tdb.exec(QStringLiteral("update pv set pvplpgcod = 4, pvtccod = 2, pvdtprog = current_date, pvvltotal = 100, "
                                "pvvltotalate = 100, pvvltotalatecar = 100, pvbloq = 'N' where pvcod = %1")
                     .arg(codigo));
        // A single line: 2 ordered and 2 served at 50, total 100, matching the header.
        tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, "
                                "pviqtdeate, pviqtdeatecar, pviuvemult, pvivltab, pvivlven, pvivltotal) values (10, %1, "
                                "1, 1, 101, 2, 2, 2, 1, 50, 50, 100)")
                     .arg(codigo));
    }
    void altera(int codigo)
    {
        // Every call builds a fresh screen and deletes the previous one, so no query state carries
        // over between saves.
        delete f;
        f = new TFormPVBalcao;
        f->DefineModo(QStringLiteral("BL"));
        kv::test::showActive(f);
        f->AbrePedido(codigo, 10);
        // Entering change mode is what every save here starts from; the ASSERT stops the test if
        // the order was refused.
        f->tbAlterar->Click();
        ASSERT_EQ(f->QueryPV.State(), dsEdit);
    }
    // "&Gravar" answered Yes, then the answers given; the texts shown after
    // the confirmation. A save that goes through first says so with the
    // order's number: that message is answered here and kept in `gravado`,
    // apart from the texts.
    QString gravado;
    QStringList grava(std::initializer_list<const char *> respostas = {})
    {
        gravado.clear();
        QStringList pendentes;
        for (const char *r : respostas)
            pendentes << QString::fromUtf8(r);
        kv::ModalScript script;
        // The first dialog is always the "save?" confirmation, answered Yes.
        script.press("&Sim");
        // One handler more than the answers given, so the success message can be handled wherever
        // it appears. With {"&OK"}, two handlers are queued.
        for (qsizetype i = 0; i <= pendentes.size(); ++i)
            script.call([this, &script, &pendentes](QDialog &d) {
                const QString texto = script.shown().back().text.section(QLatin1Char('\n'), 1);
                // The success text is recognised by its ending and taken only once. It is answered
                // with OK without using one of the caller's answers.
                if (gravado.isEmpty() && texto.endsWith(QStringLiteral(" gravado com sucesso."))) {
                    gravado = texto;
                    kv::ModalAnswer::press(QStringLiteral("&OK")).apply(d);
                } else if (!pendentes.isEmpty()) {
                    kv::ModalAnswer::press(pendentes.takeFirst()).apply(d);
                } else {
                    // An unexpected dialog fails the test and is rejected, so the save returns
                    // instead of waiting.
                    ADD_FAILURE() << "no answer for " << texto.toStdString();
                    d.reject();
                }
            });
        f->tbGravar->Click();
        // Every answer given must have been used; a leftover one means a dialog the test expected
        // never came.
        EXPECT_TRUE(pendentes.isEmpty()) << pendentes.join(u'|').toStdString();
        QStringList textos;
        // The dialogs show line breaks as "\n".
        for (size_t i = 1; i < script.shown().size(); ++i) {
            const QString texto = script.shown()[i].text.section(QLatin1Char('\n'), 1);
            if (texto != gravado)
                textos << QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        return textos;
    }
    QString carregamentos() const
    {
        // Count, lowest status, lowest observation and lowest number of company 10's loadings.
        // With no loading it reads "0|||0".
        return tdb.scalar("select count(*) || '|' || coalesce(min(carsta), '') || '|' || coalesce(min(carobs), '') "
                          "|| '|' || coalesce(min(carnum), 0) from car where carempparcod = 10");
    }
};

TEST_F(GravacaoBalcaoTela, ANewApprovedCounterSaleGetsOneLoadingGoesToSeparationAndIsMapped)
{
    // An existing loading numbered 41: the new one is expected to be numbered 42.
    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (500, 10, 41, 'MT')");
    pedidoPronto(700);
    altera(700);
    // Marked as new, as a freshly typed order would be before its first save.
    f->PedidoNovo = true;
    EXPECT_EQ(grava(), QStringList());
    // It says what it saved.
    EXPECT_EQ(gravado, "Pedido 700 gravado com sucesso.");
    // Approved and sent to separation ('MP'), with pvcarcod pointing at the new loading 42.
    EXPECT_EQ(pedido(700, "pvsta, pvsit, pvbloq, pvcarcod = (select carcod from car where carnum = 42)"),
              "MP|APROVADO|N|t");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', carsta, carobs, caracao, trim(cartf), car_conf_cega_liberado) from car "
                         "where carnum = 42"),
              "MT|Carregamento Balcão|CARREGAMENTO VIA PEDIDO BALCAO|F|N");
    // The separation map is printed once, with the order's code as parameter.
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_EQ(impressos[0], "MAPA_SEP_PED P_PVCOD=700");
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), "MP");

    // Saved again: no second loading.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA' where pvcod = 700");
    altera(700);
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(tdb.scalar("select count(*) from car where carempparcod = 10"), "2");
}

TEST_F(GravacaoBalcaoTela, AQuoteSkipsTheOrderChecksAndIsNeitherSeparatedNorMapped)
{
    // Over the credit limit, with an index under a 'G' operation fine, and
    // the final-consumer document invalid: none of it is looked at.
    pedidoPronto(701, "AP");
    // Limit 10 is below the total of 100, and '123' is not a valid document. A quote saves
    // regardless.
    tdb.exec("update cli set clilim = 10 where cliparcod = 50; update pv set pvecfcpf = '123' where pvcod = 701");
    altera(701);
    EXPECT_EQ(grava(), QStringList());
    // A quote is saved as "BLOQUEADO" with no loading.
    EXPECT_EQ(pedido(701, "pvsta, pvsit, coalesce(pvcarcod, 0)"), "AP|BLOQUEADO|0");
    EXPECT_EQ(carregamentos(), "0|||0");
    EXPECT_TRUE(impressos.empty());
}

TEST_F(GravacaoBalcaoTela, ChecksStopTheSaveBeforeAnythingIsWritten)
{
    const struct {
        const char *caso, *preparo, *mensagem;
    } casos[] = {
        {"total 0", "update pvi set pvivlven = 0, pvivltotal = 0 where pvipvcod = 702; update pv set pvvltotal = 0, "
                    "pvvltotalate = 0 where pvcod = 702",
         "O valor do pedido deve ser maior que zero."},
        {"no items", "delete from pvi where pvipvcod = 702", "Um Pedido deve ter ao menos um Item lançado."},
        {"collection", "update pv set pvtccod = 1 where pvcod = 702", "Cobrança inválida para esse plano de pagamento"},
        {"consumer", "update pv set pvecfcpf = '12345678900' where pvcod = 702",
         "CNPJ/CPF - Consumidor Final Inválido."},
        {"credit", "update cli set clilim = 10 where cliparcod = 50",
         "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui nenhum limite "
         "disponível.\r\nValor:  100,00\r\nLimite: 10,00\r\n"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from a clean order and a limit of 1000, so only the check under test
        // can fail.
        tdb.exec("delete from pvi; delete from pv; update cli set clilim = 1000");
        pedidoPronto(702);
        tdb.exec(c.preparo);
        altera(702);
        // The single OK answers the refusal message.
        const QStringList textos = grava({"&OK"});
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_EQ(textos.back(), QString::fromUtf8(c.mensagem).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // The stored situation is still "DIGITANDO" and no loading exists, so nothing of the save
        // was written.
        EXPECT_EQ(pedido(702, "pvsit, coalesce(pvcarcod, 0)"), "DIGITANDO|0");
        // The screen stays in edit so the clerk can correct the order and save again.
        EXPECT_EQ(f->QueryPV.State(), dsEdit);
    }
    EXPECT_TRUE(impressos.empty());
}

TEST_F(GravacaoBalcaoTela, CreditOverTheLimitWithRequestsAndYesSavesTheOrderHeldAndUnmapped)
{
    // With authorisation requests on, the credit overflow becomes a question rather than a
    // refusal.
    tdb.exec("update conf set confusasolicitautorizdesc = 'S' where confempparcod = 10; "
             "update cli set clilim = 10 where cliparcod = 50");
    pedidoPronto(703);
    altera(703);
    // Yes to the credit question, then OK to the two notices about the held order.
    const QStringList textos = grava({"&Sim", "&OK", "&OK"});
    ASSERT_EQ(textos.size(), 3);
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Valor do pedido ultrapassa o limite de crédito disponivel para "
                                                    "esse cliente.\nValor do pedido: 100,00")));
    EXPECT_EQ(textos[1], "Pedido bloqueado pois existem descontos especiais ainda não autorizados.");
    EXPECT_EQ(textos[2], "Pedido pendente de autorização de desconto!");
    // Saved approved but held (pvbloq 'S'); it stays 'AA' and is not sent to separation.
    EXPECT_EQ(pedido(703, "pvsta, pvsit, pvbloq"), "AA|APROVADO|S");
    // Answering Yes files one request of type 'P' for the order.
    EXPECT_EQ(tdb.scalar("select count(*) from descpv where descpvpvcod = 703 and descpvtipo = 'P'"), "1");
    EXPECT_TRUE(impressos.empty());
}

TEST_F(GravacaoBalcaoTela, AFailureInsideTheSaveLeavesNothingAndTheSameEditsSaveLater)
{
    // A grant the order uses, an observation typed, and the item row the
    // database refuses.
    tdb.exec(R"(
insert into descontopv (descpvcod, descpvsta, descpvcliparcod, descpvrcaparcod, descpvplpgcod, descpvperc)
  values (9, 'A', 50, 0, 0, 20);
create function recusa_pvi() returns trigger language plpgsql as $$
begin raise exception 'item recusado'; end $$;
create trigger recusa_pvi before update on pvi for each row execute function recusa_pvi();
)");
    pedidoPronto(704);
    altera(704);
    // The grant and the observation are edits that must be rolled back with the rest and then
    // saved on the next attempt.
    f->QueryPV.FieldByName(QStringLiteral("pvdescpvcod"))->SetAsInteger(9);
    f->MemoObsPed->SetText(QStringLiteral("ENTREGAR CEDO"));
    const QStringList textos = grava({"&OK"});
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_TRUE(textos.back().contains(QStringLiteral("item recusado"))) << textos.back().toStdString();
    // The header is as stored before the save, with no grant, no observation and no loading.
    EXPECT_EQ(pedido(704, "pvsta, pvsit, coalesce(pvdescpvcod, 0), coalesce(pvobsped, ''), coalesce(pvcarcod, 0)"),
              "AA|DIGITANDO|0||0");
    // The line keeps its stored served quantity, and its freight stays null.
    EXPECT_EQ(tdb.scalar("select trim_scale(pviqtdeate) || '|' || (pvivlfrete is null) from pvi where pvipvcod = 704"),
              "2|true");
    // Grant 9 keeps status 'A'; it is marked used only by a save that commits.
    EXPECT_EQ(tdb.scalar("select descpvsta from descontopv where descpvcod = 9"), "A");
    EXPECT_EQ(carregamentos(), "0|||0");
    EXPECT_EQ(f->QueryPV.State(), dsEdit);

    // Without the trigger, the same screen is saved with no retyping.
    tdb.exec("drop trigger recusa_pvi on pvi");
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(pedido(704, "pvsta, pvsit, pvdescpvcod, pvobsped"), "MP|APROVADO|9|ENTREGAR CEDO");
    // Now committed, grant 9 is marked 'U'.
    EXPECT_EQ(tdb.scalar("select descpvsta from descontopv where descpvcod = 9"), "U");
    // The company's first loading, numbered 1.
    EXPECT_EQ(carregamentos(), "1|MT|Carregamento Balcão|1");
}

TEST_F(GravacaoBalcaoTela, ASaveRepeatedAfterAFailureFollowsTheNewAnswerToTheBlockForSeparation)
{
    // Blocked for separation the first time, the save fails at its lines;
    // saved again unblocked, the order goes to separation.
    tdb.exec("update conf set conf_usa_bloq_pv = 'S' where confempparcod = 10");
    recusaLinhas();
    pedidoPronto(706);
    altera(706);
    // Yes to the block for separation, then OK to the failure.
    const QStringList textos = grava({"&Sim", "&OK"});
    ASSERT_EQ(textos.size(), 2);
    EXPECT_EQ(textos[0], "Deseja gravar pedido de venda bloqueado para separação?");
    EXPECT_TRUE(textos[1].contains(QStringLiteral("item recusado"))) << textos[1].toStdString();
    EXPECT_EQ(pedido(706, "pvsta, pvsit"), "AA|DIGITANDO");
    // The screen as the clerk left it.
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed(), "AA");
    EXPECT_EQ(f->QueryPV.State(), dsEdit);

    liberaLinhas();
    // The question is asked again on the second save, and answering No this time sends the order
    // to separation. The first attempt's Yes is not reused.
    EXPECT_EQ(grava({"&Não"}), QStringList{"Deseja gravar pedido de venda bloqueado para separação?"});
    EXPECT_EQ(pedido(706, "pvsta, pvsit"), "MP|APROVADO");
}

TEST_F(GravacaoBalcaoTela, ASaveDoesNotWaitForAnotherWorkstationRecountingTheCompany)
{
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    // The other connection keeps its transaction open while holding the company's stock lock.
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select f_trava_estoque_empresa(10)"));
    pedidoPronto(707);
    altera(707);
    // A three-second lock timeout turns any wait on that lock into a failure, so a save that
    // waited would fail here instead of hanging.
    ExecutaSQL(QStringLiteral("set lock_timeout = '3s'"));
    const QStringList textos = grava();
    // Reset before the other connection rolls back, so the timeout applies only to the save.
    ExecutaSQL(QStringLiteral("reset lock_timeout"));
    outra.Rollback();
    EXPECT_EQ(textos, QStringList());
    EXPECT_EQ(pedido(707, "pvsta, pvsit"), "MP|APROVADO");
    // The two units are reserved even though the company's lock was held elsewhere.
    EXPECT_EQ(tdb.scalar("select trim_scale(estqtderes) from est where estprocod = 1"), "2");
}

TEST_F(GravacaoBalcaoTela, TwoOrdersTakingTheSameFreeGrantAtOnceOnlyOneGetsIt)
{
    // Grant 1 of customer 50 was used by an earlier order; grant 2 is free.
    tdb.exec("insert into descontopv (descpvcod, descpvsta, descpvcliparcod, descpvrcaparcod, descpvplpgcod, "
             "descpvperc) values (1, 'U', 50, 0, 0, 20), (2, 'D', 50, 0, 0, 20)");
    pedidoPronto(711);
    pedidoPronto(712);
    // Both clerks priced a line under grant 2.
    altera(711);
    f->QueryPV.FieldByName(QStringLiteral("pvdescpvcod"))->SetAsInteger(2);
    QStringList textosB, textosA;
    // Two connections run one workstation each. Workstation B saves 712 and holds its transaction
    // open while A saves 711.
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            // Workstation B saves order 712 and has not committed yet.
            auto *b = new TFormPVBalcao;
            b->DefineModo(QStringLiteral("BL"));
            kv::test::showActive(b);
            b->AbrePedido(712, 10);
            b->tbAlterar->Click();
            b->QueryPV.FieldByName(QStringLiteral("pvdescpvcod"))->SetAsInteger(2);
            kv::ModalScript script;
            // Yes to the confirmation, OK to B's success message.
            script.press("&Sim").press("&OK");
            b->tbGravar->Click();
            for (size_t i = 1; i < script.shown().size(); ++i)
                textosB << script.shown()[i].text.section(QLatin1Char('\n'), 1);
            delete b;
        },
        [&] { textosA = grava({"&OK"}); });
    EXPECT_EQ(textosB, QStringList{"Pedido 712 gravado com sucesso."});
    // A is refused because grant 2 has been taken by 712.
    EXPECT_EQ(textosA, QStringList{QStringLiteral("O desconto concedido 2 já foi utilizado por outro pedido.")});
    EXPECT_EQ(pedido(712, "pvsta, pvdescpvcod"), "MP|2");
    EXPECT_EQ(pedido(711, "pvsit, coalesce(pvdescpvcod, 0)"), "DIGITANDO|0");
    // Grant 1 was already used, and grant 2 is now used by 712 only.
    EXPECT_EQ(tdb.scalar("select string_agg(descpvsta, '' order by descpvcod) from descontopv"), "UU");
}

TEST_F(GravacaoBalcaoTela, AnOrderDiscountAboveTheAverageIsRefusedOrWaitsOnAHeldOrder)
{
    // An approved order: two units at 50 whose line allows 2 %, so 5 % off
    // the order is above the lines' average.
    pedidoPronto(713);
    tdb.exec("update pvi set pvidescflex = 2 where pvipvcod = 713");
    // Simulates typing into the percentage box: enter, text, exit. The check runs on exit.
    const auto digita = [this](const char *texto) {
        f->EditTotalPercDesc->OnEnter(f->EditTotalPercDesc);
        f->EditTotalPercDesc->SetText(QString::fromLatin1(texto));
        f->EditTotalPercDesc->OnExit(f->EditTotalPercDesc);
    };
    const QString informacao = QStringLiteral("Desconto no cabeçalho maior que a média dos flexíveis nos itens.\n"
                                              "Percentual Desconto Informado: 5,00\nMédia Itens: 2,00");

    // Without authorisation requests: the information alone, nothing applied.
    altera(713);
    {
        kv::ModalScript script;
        script.press("&OK");
        digita("5");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().flags, 8);
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1), informacao);
    }
    // The footer shows the order as it stands: no discount.
    EXPECT_EQ(f->EditTotalPercDesc->Text(), "0");
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvvldesc"))->AsDecimal(), kv::Decimal());
    // The line price stays at 50 and no request is filed.
    EXPECT_EQ(tdb.scalar("select trim_scale(pvivlven) from pvi where pvipvcod = 713"), "50");
    EXPECT_EQ(tdb.scalar("select count(*) from descpv"), "0");

    // With them: the information, then the question; asked for, the lines
    // take the discount only with the order held and its request filed.
    tdb.exec("update conf set confusasolicitautorizdesc = 'S' where confempparcod = 10");
    altera(713);
    {
        kv::ModalScript script;
        script.press("&OK").press("&Sim");
        digita("5");
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1), informacao);
        EXPECT_EQ(script.shown()[1].flags, 16);
        EXPECT_EQ(script.shown()[1].text.section(QLatin1Char('\n'), 1),
                  "Deseja requisitar autorização de desconto para esse pedido?");
    }
    EXPECT_EQ(pedido(713, "pvsta, pvbloq"), "AA|S");
    // The lines take the 5 %: 50 x 0.95 = 47.5.
    EXPECT_EQ(tdb.scalar("select trim_scale(pvivlven) from pvi where pvipvcod = 713"), "47.5");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', descpvtipo, trim_scale(descpvdescsolicitado)) from descpv"), "P|5");
}

TEST_F(GravacaoBalcaoTela, ALoadingThatFailsAfterTheSaveKeepsTheOrderApprovedUntilItIsSavedAgain)
{
    // The trigger refuses every insert into car, so the save's own transaction commits and only
    // the loading step fails.
    tdb.exec(R"(
create function recusa_car() returns trigger language plpgsql as $$
begin raise exception 'carregamento recusado'; end $$;
create trigger recusa_car before insert on car for each row execute function recusa_car();
)");
    pedidoPronto(709);
    altera(709);
    const QStringList textos = grava({"&OK"});
    ASSERT_EQ(textos.size(), 1);
    // The message has three parts: that the order was saved, the database's text, and how to
    // create the loading.
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("O pedido foi gravado, mas falhou: o carregamento do pedido.\n")))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[0].contains(QStringLiteral("carregamento recusado")));
    EXPECT_TRUE(textos[0].endsWith(
        QStringLiteral("\nO pedido não foi enviado para separação: grave-o novamente para criar o carregamento.")));
    // Saved and approved, neither separated nor mapped; what it reserves is
    // what a recount gives.
    EXPECT_EQ(pedido(709, "pvsta, pvsit, coalesce(pvcarcod, 0)"), "AA|APROVADO|0");
    EXPECT_EQ(carregamentos(), "0|||0");
    EXPECT_TRUE(impressos.empty());
    // The reservation stored by the save (2) equals what the recount computes, so the failed step
    // left the stock consistent.
    const QString reserva = tdb.scalar("select trim_scale(estqtderes) from est where estprocod = 1");
    EXPECT_EQ(reserva, "2");
    tdb.exec("select f_tratar_reserva(10)");
    EXPECT_EQ(tdb.scalar("select trim_scale(estqtderes) from est where estprocod = 1"), reserva);

    // It can still be changed; saved again, it gets its loading, goes to
    // separation and its map is printed.
    tdb.exec("drop trigger recusa_car on car");
    // The order can still be opened for change.
    altera(709);
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(pedido(709, "pvsta, pvcarcod = (select carcod from car)"), "MP|t");
    EXPECT_EQ(carregamentos(), "1|MT|Carregamento Balcão|1");
    EXPECT_EQ(impressos, std::vector<QString>{QStringLiteral("MAPA_SEP_PED P_PVCOD=709")});
    tdb.exec("select f_tratar_reserva(10)");
    EXPECT_EQ(tdb.scalar("select trim_scale(estqtderes) from est where estprocod = 1"), reserva);
}

TEST_F(GravacaoBalcaoTela, AnOrderMovedBetweenTheSaveAndItsSeparationIsNeitherSeparatedNorMapped)
{
    // Another workstation takes the order to the point-of-sale station
    // right after the save committed: the hand-over to separation, locking
    // the order, finds it so.
    tdb.exec(R"(
create function entrega_pdv() returns trigger language plpgsql as $$
begin perform set_config('kv.pvsta_rotina', 'carga', true); update pv set pvsta = 'EP' where pvcod = new.pvcod and pvempparcod = new.pvempparcod;
  perform set_config('kv.pvsta_rotina', '', true); return null; end $$;
create trigger entrega_pdv after update of pvcarcod on pv for each row
  when (coalesce(old.pvcarcod, 0) = 0 and coalesce(new.pvcarcod, 0) > 0) execute function entrega_pdv();
)");
    pedidoPronto(710);
    altera(710);
    const QStringList textos = grava({"&OK"});
    ASSERT_EQ(textos.size(), 1);
    // The hand-over reads the order's current status and names it.
    EXPECT_EQ(textos[0], "Este pedido não está mais disponível para alteração.\nSituação atual: EP.");
    // The loading number is kept, but the order stays 'EP' and no map is printed.
    EXPECT_EQ(pedido(710, "pvsta, pvcarcod > 0"), "EP|t");
    EXPECT_TRUE(impressos.empty());
}

TEST_F(GravacaoBalcaoTela, ADiscountValueOrAServedTotalTypedInTheFooterGivesPercentageAndSubTotal)
{
    // Two units at a table value of 100, each line allowing 10 %.
    pedidoPronto(707);
    // Table value 2 x 100 = 200; each line allows 10 %.
    tdb.exec("update pvi set pvivltab = 100, pvivlven = 100, pvivltotal = 200, pvidescflex = 10 where pvipvcod = 707; "
             "update pv set pvvltotal = 200, pvvltotalate = 200, pvvltotalatecar = 200 where pvcod = 707");
    altera(707);
    ASSERT_EQ(f->EditValorTabela->Text(), "200,00");
    const struct {
        const char *caso;
        void (*digita)(TFormPVBalcao *);
        const char *desconto, *percentual, *subTotal, *venda;
    } casos[] = {
        {"discount value",
         [](TFormPVBalcao *t) {
             t->DBEditVlDesc->OnEnter(t->DBEditVlDesc);
             t->QueryPV.FieldByName(QStringLiteral("pvvldesc"))->SetAsDecimal(kv::Decimal(10));
             t->DBEditVlDesc->OnExit(t->DBEditVlDesc);
         },
         "10,00", "5,00", "190,00", "95"},
        {"served total",
         [](TFormPVBalcao *t) {
             t->QueryPV.FieldByName(QStringLiteral("pvvltotalate"))->SetAsDecimal(kv::Decimal(180));
             t->DBEdit19Exit(t->DBEdit19);
         },
         "20,00", "10,00", "180,00", "90"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::ModalScript script;
        c.digita(f);
        // Neither entry is above the lines' 10 %, so no dialog appears.
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(kv::TextoFormatado(f->QueryPV.FieldByName(QStringLiteral("pvvldesc"))->AsDecimal(), "#,##0.00"),
                  c.desconto);
        EXPECT_EQ(f->EditTotalPercDesc->Text(), c.percentual);
        EXPECT_EQ(f->EditSubTotal->Text(), c.subTotal);
        // The served total, not being typed in, shows its money format.
        EXPECT_EQ(f->DBEdit19->text(), c.subTotal);
        EXPECT_EQ(tdb.scalar("select trim_scale(pvivlven) from pvi where pvipvcod = 707"), c.venda);
    }
}

TEST_F(GravacaoBalcaoTela, TheDebitCreditTabShowsANegativeBalanceInRed)
{
    // No special limit; another open order of the representative sold one
    // unit a cent below its table value, then at it.
    pedidoPronto(705);
    // Debit/credit on for representative 7, with no limit.
    tdb.exec("update rca set rcausadebcred = 'S', rca_d_debcred = current_date, rcadclimite = 0 where rcaparcod = 7");
    gravaPedido(706, "AA", "APROVADO", 102, 50, "BL");
    // The other order sells one unit at 0.99 against a table value of 1, giving a balance of
    // -0.01.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pvivltab, pvivlven) "
             "values (10, 706, 1, 1, 101, 1, 1, 0.99)");
    altera(705);
    const struct {
        const char *venda, *saldo;
        TColor cor;
    } casos[] = {{"0.99", "-0,01", clRed}, {"1", "0,00", clBlack}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.saldo);
        tdb.exec(QStringLiteral("update pvi set pvivlven = %1 where pvipvcod = 706").arg(QLatin1String(c.venda)));
        // The change handler is called explicitly so the tab is read again after each update.
        f->PageControl1->SetActivePageIndex(2);
        f->PageControl1Change(f->PageControl1);
        EXPECT_EQ(f->EditSaldo->Text(), c.saldo);
        // A negative balance is shown in red and zero in black.
        EXPECT_EQ(f->EditSaldo->Font()->Color(), c.cor);
    }
    EXPECT_EQ(f->EditLimiteRCA->Text(), "0,00");
    EXPECT_TRUE(f->CheckUsaDebCred->isChecked());
    EXPECT_EQ(f->EditDebCredPedido->Text(), "0,00");
}

TEST_F(GravacaoBalcaoTela, TheLinesShowTheirDebitCreditTheFooterItsWeightAndTheDateReadsTheTabAgain)
{
    // Two units sold at 49 on a table value of 50, loaded; 1.255 kg each.
    pedidoPronto(708);
    tdb.exec("update pvi set pvivlven = 49, pvivltotal = 98 where pvipvcod = 708; "
             "update uve set uvepesobruto = 1.255 where uvecod = 101; "
             "update rca set rcausadebcred = 'S', rca_d_debcred = current_date - 1, rcadclimite = 0 "
             "where rcaparcod = 7");
    altera(708);
    EXPECT_TRUE(f->ColunaDebCred->Visible());
    // Two units at 49 on a table value of 50 give a debit/credit of 2,00.
    EXPECT_EQ(f->QueryPVI.DisplayTextAt(1, f->QueryPVI.FieldByName(QStringLiteral("vldebcred"))), "2,00");
    // 2 x 1.255 = 2.51 to the cent; "Itens.Ate" has no field behind it.
    EXPECT_EQ(f->EditPesoTotal->Text(), "2,51");
    EXPECT_EQ(f->EditQtdeItensAte->Text(), "");

    f->PageControl1->SetActivePageIndex(2);
    f->PageControl1Change(f->PageControl1);
    // The tab shows the representative's stored date, yesterday, and the date field is disabled.
    EXPECT_EQ(f->DTPrca_d_debcred->Date(), QDate::currentDate().addDays(-1));
    EXPECT_FALSE(f->DTPrca_d_debcred->Enabled());
    // A date set while the order is edited reads the tab again.
    tdb.exec("update rca set rcadclimite = 7 where rcaparcod = 7");
    // Setting the date reads the tab again, so the updated limit of 7 appears.
    f->DTPrca_d_debcred->SetDate(QDate::currentDate());
    EXPECT_EQ(f->EditLimiteRCA->Text(), "7,00");
}

TEST_F(GravacaoBalcaoTela, TheStoredStatusRefusesAChangeOrAnExclusionWithItsOwnText)
{
    const struct {
        const char *status;
        bool mapeado;
        const char *alteracao, *exclusao;
    } casos[] = {
        {"MP", false, "Pedido já foi Separado. Solicite ao supervisor a alteração do pedido.",
         "Pedido já foi Separado. Solicite ao supervisor a exclusão do pedido."},
        {"CX", false, "Pedido já foi pro Caixa. Solicite ao supervisor a alteração do pedido.",
         "Pedido já foi pro Caixa. Solicite ao supervisor a exclusão do pedido."},
        {"FT", true, "Pedido já foi Faturado. Solicite ao supervisor a alteração do pedido.",
         "Pedido já foi Faturado. Solicite ao supervisor a exclusão do pedido."},
        {"MP", true, nullptr, nullptr},
        {"MT", false, nullptr, nullptr},
    };
    int codigo = 720;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.status) + (c.mapeado ? " with the right" : ""));
        pedidoPronto(++codigo, c.status);
        delete f;
        f = new TFormPVBalcao;
        f->DefineModo(QStringLiteral("BL"));
        kv::test::showActive(f);
        f->AbrePedido(codigo, 10);
        // The right to change mapped orders allows 'MP' but not 'FT'.
        f->AlteraPedidoMapeado = c.mapeado;
        {
            // An exclusion that passes asks first; No leaves the order.
            kv::ModalScript script;
            // An exclusion that passes asks for confirmation and is answered No so the order
            // remains. A refused one shows its text, answered with OK.
            script.press(c.exclusao ? "&OK" : "&Não");
            f->tbExcluir->Click();
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1),
                      c.exclusao ? QString::fromUtf8(c.exclusao)
                                 : QStringLiteral("Tem certeza que deseja excluir esse pedido?"));
        }
        kv::ModalScript script;
        if (c.alteracao)
            script.press("&OK");
        f->tbAlterar->Click();
        if (c.alteracao)
            EXPECT_EQ(script.shown().at(0).text.section(QLatin1Char('\n'), 1), QString::fromUtf8(c.alteracao));
        // A refused change leaves the screen browsing; an allowed one puts it in edit.
        EXPECT_EQ(f->QueryPV.State(), c.alteracao ? dsBrowse : dsEdit);
        // Neither button changes the stored status.
        EXPECT_EQ(tdb.scalar(QStringLiteral("select pvsta from pv where pvcod = %1").arg(codigo)), c.status);
    }
}

TEST_F(GravacaoBalcaoTela, AnExclusionThroughTheDialogExcludesTheOrderAndItsLoadingAndRecountsTheReservation)
{
    kv::RegistraExclusaoPedido();
    tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (3, 'DESISTENCIA', 'P')");
    pedidoPronto(730);
    // The order gets a loading, which the exclusion must mark as excluded too.
    const int car = kv::CriaCarregamentoBalcao(730, 10, QStringLiteral("BL"), QStringLiteral("AA"));
    // A reservation the recount must put right.
    tdb.exec("select teste_estoque_legado(null, 1, 'estqtderes', 99)");
    delete f;
    f = new TFormPVBalcao;
    f->DefineModo(QStringLiteral("BL"));
    kv::test::showActive(f);
    f->AbrePedido(730, 10);
    {
        kv::ModalScript script;
        // Yes to the confirmation. The exclusion dialog then takes motive 3 and a text, and its
        // button confirms. OK answers the final notice.
        script.press("&Sim").with<TFormExc>([](TFormExc &d) {
            d.EditMot->SetText(QStringLiteral("3"));
            d.Memo1->SetText(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            d.ToolButton5Click(nullptr);
        });
        script.press("&OK");
        f->tbExcluir->Click();
    }
    EXPECT_EQ(tdb.scalar("select pvsta from pv where pvcod = 730"), "EX");
    EXPECT_EQ(tdb.scalar(QStringLiteral("select carsta || '|' || caracao from car where carcod = %1").arg(car)),
              "EX|EXCLUSÃO");
    EXPECT_EQ(tdb.scalar("select trim_scale(estqtderes) from est where estprocod = 1"), "0");
    // Once the order is excluded, the exclude button is disabled.
    EXPECT_FALSE(f->tbExcluir->Enabled());
    kv::RetiraExclusao(QStringLiteral("formpvbalcao"));
    kv::RetiraExclusao(QStringLiteral("formpv"));
}

TEST_F(GravacaoBalcaoTela, PrintsNeedAnOrderAndGoToThePrintManagerWithItsCode)
{
    pedidoPronto(740);
    delete f;
    f = new TFormPVBalcao;
    f->DefineModo(QStringLiteral("BL"));
    kv::test::showActive(f);
    {
        kv::ModalScript script;
        script.press("&OK");
        // With no order open, printing is refused with a message.
        f->tbImprPedidoClick(nullptr);
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1), "Selecione pelo menos um pedido");
    }
    f->AbrePedido(740, 10);
    f->tbImprPedido->Click();
    f->tbMapearPedido->Click();
    // Each print goes to the print manager with the order code as its parameter.
    EXPECT_EQ(impressos, (std::vector<QString>{QStringLiteral("PEDIDO_BALCAO P_PVCOD=740"),
                                               QStringLiteral("MAPA_SEP_PED P_PVCOD=740")}));
}

TEST_F(GravacaoBalcaoTela, TheStatusChoiceMovesOnlyBetweenQuoteAndApprovedFromTheStatusItRead)
{
    pedidoPronto(750);
    altera(750);
    // Finds a radio button of the status group by its caption; returns null if none matches.
    const auto opcao = [this](const char *titulo) -> QRadioButton * {
        for (QRadioButton *b : f->DBRadioGroupSta->findChildren<QRadioButton *>())
            if (b->text() == QString::fromUtf8(titulo))
                return b;
        return nullptr;
    };
    const auto gravado = [this] { return tdb.scalar("select pvsta from pv where pvcod = 750"); };
    {
        kv::ModalScript script;
        script.press("&OK");
        // 'Faturado' is refused and the field keeps 'AA'.
        opcao("Faturado")->click();
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1),
                  "Só é possivel alterar a situação do pedido em Aprovado e/ou Pendente");
    }
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), "AA");
    // A quote, written at once from the status read.
    opcao("Orçamento")->click();
    // The quote choice is written to the database at once, not at save time.
    EXPECT_EQ(gravado(), "AP");
    // Another workstation approves and maps it meanwhile: the choice is
    // refused, nothing is written and the field shows the status read.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'MP' where pvcod = 750");
    {
        kv::ModalScript script;
        script.press("&OK");
        opcao("Aprovado")->click();
        EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1),
                  "Pedido já foi Separado. Solicite ao supervisor a alteração do pedido.");
    }
    // The refusal writes nothing; the database keeps 'MP' and the field keeps the 'AP' it read.
    EXPECT_EQ(gravado(), "MP");
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), "AP");
}

// The product button opens the counter's search over the order; a product
// taken there opens the insert dialog, which hands its line to the order.
struct InsercaoBalcaoTela : GravacaoBalcaoTela {
    TDMPVBalcaoBuscaPro modulo;

    InsercaoBalcaoTela()
    {
        // Beans at 50,00 with all taxes, 10 % off from 10 packages.
        tdb.exec(R"(
update emp set empregtribcod = 1 where empparcod = 10;
insert into pro (procod, prodes, promarcascod, proncm) values (2, 'FEIJAO', 1, '07133319');
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvedispven)
  values (201, 2, 'P', 'PACOTE', 'PC', 1, 1, 'S');
insert into est (estempparcod, estprocod, estqtde, estqtderes, estdispven, estcstpiscofinscod)
  values (10, 2, 100, 0, 'S', '01');
insert into preco (precolpcod, precoprocod, precovlvendaatual, precodesc, precoaum) values (1, 2, 50, 10, 0);
insert into gt (gtcod, gtdes, gtaliqicms, gtstiva, gtstaliqicms) values (20, 'ICMS', 18, 0, 0);
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values (1, 'SP', 'SP', '07133319', 20);
insert into descqtde (dqcod, dqsta, dqdtini, dqdtfim, dqprocod, dquvecod)
  values (1, 'A', current_date - 1, current_date + 1, 2, 201);
insert into descqtdei (dqidqcod, dqiqtde, dqiqtate, dqitaxa, dqivl) values (1, 10, 99, 10, 0);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
        pedidoPronto(760);
        altera(760);
    }
    // The search takes the beans and, the insert dialog done, is left with
    // Esc; `buscaAberta` says whether it was still open after the dialog.
    void insereFeijao(kv::ModalScript &script, const std::function<void(TFormPVBalcaoBuscaProInsert &)> &dialogo)
    {
        // Locates the beans and presses Enter, which opens the insert dialog whose handler runs
        // before Enter returns. It then records whether the search is still visible and leaves
        // with Esc.
        script.with<TFormPVBalcaoBuscaPro>([this](TFormPVBalcaoBuscaPro &d) {
            ASSERT_TRUE(DMPVBalcaoBuscaPro->QueryPro.Locate(QStringLiteral("procod"), 2));
            QChar enter(13);
            d.DBGridBKeyPress(d.DBGridB, enter);
            buscaAberta = d.isVisible();
            QChar esc(27);
            d.DBGridBKeyPress(d.DBGridB, esc);
        });
        // Queued after the search, since the insert dialog opens from within it.
        script.with<TFormPVBalcaoBuscaProInsert>(dialogo);
    }
    bool buscaAberta = false;
    QString feijaoNoPedido() const
    {
        // One "quantity/price/range code" entry per line of beans on order 760; empty when there
        // is none.
        return tdb.scalar("select coalesce(string_agg(concat_ws('/', pviqtde::float8, pvivlven::float8, "
                          "pvidescqtdecod), ';'), '') from pvi where pvipvcod = 760 and pviprocod = 2");
    }
};

TEST_F(InsercaoBalcaoTela, EscInTheSearchTakesNothingAndClearsTheProductCode)
{
    // A code typed beforehand; Esc must clear it along with the packaging code.
    f->EditProCod->SetText(QStringLiteral("9"));
    kv::ModalScript script;
    script.with<TFormPVBalcaoBuscaPro>([](TFormPVBalcaoBuscaPro &d) {
        // Rice has no price in the customer's book.
        EXPECT_EQ(DMPVBalcaoBuscaPro->QueryPro.RecordCount(), 1);
        QChar esc(27);
        d.DBGridBKeyPress(d.DBGridB, esc);
    });
    f->bbPro->Click();
    // Every scripted answer was used.
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(f->EditProCod->Text(), "");
    EXPECT_EQ(f->EditUVECod->Text(), "");
}

TEST_F(InsercaoBalcaoTela, QuantityZeroIsRefusedByTheOrderTheDialogClosesAndTheSearchStaysOpen)
{
    kv::ModalScript script;
    insereFeijao(script, [](TFormPVBalcaoBuscaProInsert &i) {
        EXPECT_EQ(i.EditProCod->Text(), "2");
        EXPECT_EQ(i.EditEmbDes->Text(), "PACOTE");
        EXPECT_EQ(i.EditVlProduto->Text(), "50,00");
        EXPECT_EQ(i.EditQtde->Text(), "1");
        // No picture file: the dialog's own picture.
        EXPECT_TRUE(i.FotoPropria());
        i.EditQtde->SetText(QStringLiteral("0"));
        i.Button1Click(i.Button1);
    });
    script.press("&OK");
    f->bbPro->Click();
    EXPECT_EQ(script.remaining(), 0);
    // Three dialogs: the search, the insert dialog and the refusal.
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[2].text.section(QLatin1Char('\n'), 1), "A quantidade deve ser maior que zero!");
    // The search was still open after the refused line, ready for another product.
    EXPECT_TRUE(buscaAberta);
    EXPECT_EQ(feijaoNoPedido(), "");
}

TEST_F(InsercaoBalcaoTela, AQuantityDiscountRangeAppliesInTheDialogAsInTheOrder)
{
    kv::ModalScript script;
    insereFeijao(script, [](TFormPVBalcaoBuscaProInsert &i) {
        EXPECT_TRUE(i.bbDescQtde->Enabled());
        i.EditQtde->SetText(QStringLiteral("10"));
        // Key 0 is passed only to fire the key-up handler, which recalculates for the typed
        // quantity.
        quint16 tecla = 0;
        i.EditQtde->OnKeyUp(i.EditQtde, tecla, 0);
        EXPECT_EQ(i.EditPercDescAplicado->Text(), "10,00");
        // Ten packages fall within the range, so the price is 50 x 0.9 = 45.
        EXPECT_EQ(i.EditVlVenda->Text(), "45,00");
        EXPECT_EQ(i.EditDescQtdeCod->Text(), "1");
        i.Button1Click(i.Button1);
    });
    f->bbPro->Click();
    EXPECT_EQ(script.remaining(), 0);
    // The line is stored with quantity 10, price 45 and range 1, as the dialog showed.
    EXPECT_EQ(feijaoNoPedido(), "10/45/1");
}

TEST_F(InsercaoBalcaoTela, ALineOnAnOrderInvoicedMeanwhileIsRefusedAndTheOrderShownAsStored)
{
    // A cash desk invoiced the order after the clerk opened it for change.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 760");
    kv::ModalScript script;
    insereFeijao(script, [](TFormPVBalcaoBuscaProInsert &i) {
        i.EditQtde->SetText(QStringLiteral("2"));
        i.Button1Click(i.Button1);
    });
    script.press("&OK");
    f->bbPro->Click();
    EXPECT_EQ(script.remaining(), 0);
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[2].text.section(QLatin1Char('\n'), 1),
              "Este pedido não está mais disponível para alteração.\nSituação atual: FT.");
    EXPECT_EQ(feijaoNoPedido(), "");
    // The order as stored, its mark given back.
    EXPECT_EQ(pedido(760, "pvsta, pvusuparcodalterando, trim_scale(pvvltotal)"), "FT|0|100");
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString(), "FT");
    // The screen has reloaded the order, with no pending line edits left.
    EXPECT_FALSE(f->QueryPVI.UpdatesPending());
}

TEST_F(InsercaoBalcaoTela, ALineTypedAfterAnotherClerkSoldTheLastUnitsIsRefusedOverTheStockAsItIsNow)
{
    // Turns on the rule that refuses a product without enough stock.
    tdb.exec("update conf set conftravaprodutosemestoque = 'S' where confempparcod = 10");
    altera(760);
    f->PageControl1->SetActivePageIndex(1);
    f->EditProCod->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f->EditProCod);
    // Typed through real key events on the focused box, so the screen's own key handlers run.
    kv::test::type(QStringLiteral("2"));
    kv::test::key(Qt::Key_Tab);
    EXPECT_EQ(f->EditProDes->Text(), "FEIJAO");
    EXPECT_EQ(f->EditEstoqueGerencial->Text(), "100");
    f->EditQtde->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f->EditQtde);
    f->EditQtde->selectAll();
    kv::test::type(QStringLiteral("100"));
    EXPECT_EQ(f->EditQtde->Text(), "100");
    // Another clerk's order takes every package of beans before Enter.
    gravaPedido(901, "AA", "APROVADO", 102, 51, "BL");
    // Another order reserves all 100 packages, and the recount for product 2 updates the
    // reservation before Enter.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, pviqtde, "
             "pviqtdeate, pviqtdeatecar) values (10, 901, 1, 2, 201, 1, 100, 100, 100);"
             "select f_tratar_reserva(10, array[2])");
    kv::ModalScript script;
    script.press("&OK");
    // Enter on the quantity box writes the line; the stock rule refuses it.
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1),
              "Estoque Loja I insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA).");
    // The row as typed, showing the stock there is now; nothing written.
    EXPECT_EQ(f->EditProCod->Text(), "2");
    EXPECT_EQ(f->EditQtde->Text(), "100");
    // The refusal shows the stock as it is now, 0, not the 100 read when the product was typed.
    EXPECT_EQ(f->EditEstoqueGerencial->Text(), "0");
    EXPECT_EQ(feijaoNoPedido(), "");
    EXPECT_EQ(tdb.scalar("select trim_scale(estqtde - estqtderes) from est where estprocod = 2"), "0");
}

// A line of beans typed into the entry row and written by Enter, the write
// failing at each of its statements in turn (the commit included): every
// time the clerk reads the failure, the order stays in edit with its lines,
// totals and the entry row as typed, the product box and "Gravar" open,
// and nothing is stored; the Enter after the last failure writes the line
// as a first Enter does.
TEST_F(InsercaoBalcaoTela, ALineWhoseWriteFailsAtAnyStatementKeepsTheRowAsTypedAndTheOrderEditable)
{
    f->PageControl1->SetActivePageIndex(1);
    f->EditProCod->SetFocus();
    QCoreApplication::processEvents();
    kv::test::type(QStringLiteral("2"));
    kv::test::key(Qt::Key_Tab);
    ASSERT_EQ(f->EditProDes->Text(), "FEIJAO");
    f->EditQtde->SetFocus();
    QCoreApplication::processEvents();
    f->EditQtde->selectAll();
    kv::test::type(QStringLiteral("3"));
    // Snapshot of the screen: lines, entry row, total, edit state, pending updates, and whether
    // the product box and save button are enabled.
    const auto tela = [this] {
        QStringList linhas;
        for (int r = 1; r <= f->QueryPVI.RecordCount(); ++r)
            linhas << f->QueryPVI.ValueAt(r, f->QueryPVI.FieldByName(QStringLiteral("pviprocod"))).toString() + u'/'
                          + f->QueryPVI.ValueAt(r, f->QueryPVI.FieldByName(QStringLiteral("pviqtde"))).toString();
        return QStringList{linhas.join(u';'),
                           f->EditProCod->Text(),
                           f->EditProDes->Text(),
                           f->EditQtde->Text(),
                           f->EditVlVenda->Text(),
                           f->QueryPV.FieldByName(QStringLiteral("pvvltotal"))->AsString(),
                           QString::number(f->QueryPV.State()),
                           QString::number(f->QueryPVI.UpdatesPending()),
                           QString::number(f->EditProCod->isEnabled()),
                           QString::number(f->tbGravar->Enabled())};
    };
    const QStringList digitada = tela();
    ASSERT_EQ(digitada.mid(0, 4), QStringList({"1/2", "2", "FEIJAO", "3"}));
    // Stored lines, order total and the reservation summed over all stock rows, compared before
    // and after each failure.
    const QString banco = QStringLiteral("select (select string_agg(pviprocod || '/' || trim_scale(pviqtde), ';' "
                                         "order by pviseq) from pvi where pvipvcod = 760) || ' ' || (select "
                                         "trim_scale(pvvltotal) from pv where pvcod = 760) || ' ' || (select "
                                         "trim_scale(sum(estqtderes)) from est)");
    const QString antes = noBanco(banco);
    QString dito;
    // Repeats the write, making statement 1, 2 and onward fail in turn, and checks each round. It
    // returns the number of failures it injected.
    const int falhas = kv::test::FalhaEmCadaComando(
        *vuzov,
        [&] {
            kv::ModalScript script;
            script.press(QStringLiteral("&OK"));
            // Shown and refocused each round so that Return reaches the quantity box again.
            kv::test::showActive(f);
            f->EditQtde->SetFocus();
            QCoreApplication::processEvents();
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            dito = script.shown().empty() ? QString() : script.last().text.section(QLatin1Char('\n'), 1);
        },
        [&](int comando) {
            // The message names the statement that failed.
            EXPECT_TRUE(dito.contains(QStringLiteral("falha injetada no comando %1 (").arg(comando), Qt::CaseInsensitive))
                << comando << ": " << dito.toStdString();
            EXPECT_EQ(tela(), digitada) << comando << ": " << dito.toStdString();
            EXPECT_EQ(noBanco(banco), antes) << comando << ": " << dito.toStdString();
        });
    EXPECT_GT(falhas, 0);
    // On the write that succeeds, 3 packages are below the range's 10, so the line is stored at 50
    // with range 0.
    EXPECT_EQ(feijaoNoPedido(), "3/50/0");
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
    EXPECT_EQ(f->QueryPVI.RecordCount(), 2);
    // After the write, the entry row is cleared for the next line.
    EXPECT_EQ(f->EditProCod->Text(), "");
}

TEST(InsercaoBalcaoFoto, TheDialogsOwnPictureWhenThereIsNoneOrItCannotBeRead)
{
    QTemporaryDir pasta;
    const QString texto = pasta.filePath(QStringLiteral("foto.jpg"));
    QFile arquivo(texto);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("nao e uma imagem");
    arquivo.close();
    const QString jpeg = pasta.filePath(QStringLiteral("boa.jpg"));
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(jpeg, "JPG"));
    const struct {
        QString arquivo;
        bool propria;
    } casos[] = {{QString(), true}, {pasta.filePath(QStringLiteral("nenhuma.jpg")), true}, {texto, true},
                 {jpeg, false}};
    TFormPVBalcaoBuscaProInsert dialogo;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        dialogo.MostraFotoProduto(c.arquivo);
        EXPECT_EQ(dialogo.FotoPropria(), c.propria);
    }
}

// "Autorização [F12]" on the counter order: another login, checked on the
// server, grants the order's requests.
struct AutorizacaoBalcaoTela : GravacaoBalcaoTela {
    AutorizacaoBalcaoTela()
    {
        // Carla (8) may authorise in company 10; Beto (102) lacks the
        // routine; Dora (9) has no row for company 10; the support login
        // has none either.
        tdb.exec(R"(
insert into par (parcod, pardes, parfan, parsit) values (8, 'CARLA SUPERVISORA', 'CARLA', 'A'),
  (9, 'DORA SUPERVISORA', 'DORA', 'A'), (99, 'SUPORTE', 'SUPORTE', 'A'), (20, 'FILIAL', 'FILIAL', 'A');
insert into emp (empparcod) values (20);
insert into usu (usuid, usufunparcod, usulogin, ususenha) values (8, 8, 'carla', md5('segredo')),
  (102, 102, 'beto', md5('beto')), (9, 9, 'dora', md5('dora')), (99, 99, 'kelvora', md5('suporte'));
insert into usuemp (usuempfunparcod, usuempempparcod) values (8, 10), (102, 10), (9, 20);
insert into priv (privmenuform, privusulogin) values ('FormAutorizDescEspecial', 'carla'),
  ('FormAutorizDescEspecial', 'dora'), ('FormAutorizDescEspecial', 'kelvora');
)");
        pedidoPronto(770);
        tdb.exec("update pv set pvbloq = 'S' where pvcod = 770;"
                 "insert into descpv (descpvcod, descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq, "
                 "descpvparecerusuparcod) values (1, 'P', 770, 0, 0, 0)");
        // The stored "empresa" value is kept and set to 10 so the login dialog offers company 10;
        // the destructor writes the old value back.
        lembrada = LeRegistro(QStringLiteral("empresa"));
        GravaRegistro(QStringLiteral("empresa"), QStringLiteral("10"));
    }
    ~AutorizacaoBalcaoTela() override { GravaRegistro(QStringLiteral("empresa"), lembrada); }
    static kv::ModalAnswer login(const char *usuario, const char *senha)
    {
        return kv::ModalAnswer::with<TFormLogin>([=](TFormLogin &d) {
            // Picks the combo entry that starts with "10 ".
            for (int i = 0; i < d.ComboEmp->Items().size(); ++i)
                if (d.ComboEmp->Items().at(i).startsWith(QStringLiteral("10 ")))
                    d.ComboEmp->SetItemIndex(i);
            d.EditUsuario->SetText(QString::fromLatin1(usuario));
            d.EditSenha->SetText(QString::fromLatin1(senha));
            d.spEntrar->Click();
        });
    }
    QString requisicao() const
    {
        return tdb.scalar("select concat_ws('|', coalesce(descpvparecerusuparcod, 0), coalesce(descpvacao, ''), "
                          "descpvparecerhorario is not null) from descpv where descpvcod = 1");
    }
    QString lembrada;
};

TEST_F(AutorizacaoBalcaoTela, EachRefusalNamesItsReasonAndTheSupportLoginNeedsNoCompanyRow)
{
    altera(770);
    kv::ModalScript script;
    // Each refused login is followed by its message, answered with OK, and the login dialog opens
    // again.
    script.answer(login("carla", "errada")).press("&OK");
    script.answer(login("dora", "dora")).press("&OK");
    script.answer(login("beto", "beto")).press("&OK");
    script.answer(login("kelvora", "suporte"));
    f->tbAutorizacao->Click();
    EXPECT_EQ(script.remaining(), 0);
    // Seven dialogs: four logins alternating with three refusals, whose bodies are at positions 1,
    // 3 and 5.
    ASSERT_EQ(script.shown().size(), 7u);
    const auto corpo = [&script](int i) { return script.shown()[size_t(i)].text.section(QLatin1Char('\n'), 1); };
    EXPECT_EQ(corpo(1), "Login e/ou senha incorretos!");
    EXPECT_EQ(corpo(3), "O usuário digitado não possui acesso à empresa selecionada!");
    EXPECT_EQ(corpo(5), "O usuário beto não possui acesso à tela de autorização de desconto!");
    // The request is granted in the name of user 99.
    EXPECT_EQ(requisicao(), "99|CONCESSAO|t");
    // The session's user code is expected to be 101 afterwards, not the authoriser's.
    EXPECT_EQ(CodigoUsuario, 101);
}

TEST_F(AutorizacaoBalcaoTela, AValidAuthoriserGrantsAndTheDetailsThenClearTheBlock)
{
    altera(770);
    {
        kv::ModalScript script;
        script.answer(login("carla", "segredo"));
        f->tbAutorizacao->Click();
        EXPECT_EQ(script.remaining(), 0);
    }
    // The request is granted by user 8 and stamped with a time.
    EXPECT_EQ(requisicao(), "8|CONCESSAO|t");
    kv::ModalScript script;
    script.press("&OK");
    f->bbDetalheBloqueio->Click();
    EXPECT_EQ(script.last().text.section(QLatin1Char('\n'), 1), "Pedido autorizado com sucesso");
    // With the request granted, the details button clears the block on the screen.
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvbloq"))->AsString(), "N");
}

} // namespace
