// "Entrada de Água/Energia Elétrica/Gás" headless: the model's combos, the
// tax values of an item, and a bill keyed and saved on the screen.

#include "purchasing/producer/TFormNFEntradaAguaEnergiaGas.h"

#include "core/TFormL.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/producer/TDMServ.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drops the dialog's first line and returns the rest. A text with no newline gives an empty
// string.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

struct TelaContaConsumo : ::testing::Test, kv::test::BancoEntrada {
    std::unique_ptr<TFormNFEntradaAguaEnergiaGas> f;
    // The screen is destroyed in the destructor body, before the database fixture base is torn
    // down.
    ~TelaContaConsumo() override { f.reset(); }
};

// A bill keyed on the screen: a due date before the emission is refused
// naming both dates; then saved with the combos' codes and its payable.
TEST_F(TelaContaConsumo, ABillKeyedOnTheScreenIsSavedWithItsCodesAndPayable)
{
    // Operation 80 and service 1 exist only for this test. seq_cpr10 is created if it is absent,
    // before the save needs it.
    tdb.exec("create sequence if not exists seq_cpr10; "
             "insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcpr, "
             "opnfsit) values (80, 'ENERGIA ELETRICA', 'NF', 'E', 'SE', 'C', 2, 5, 'S', 'A'); "
             "insert into proserv (proservcod, proservdes) values (1, 'CONSUMO DE ENERGIA'); update tc set tccom = 'S'");
    // The server clock is fixed on 10 December 2026, after the emission date of the 1st.
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-12-10 15:00:00-03"));
    f = std::make_unique<TFormNFEntradaAguaEnergiaGas>();
    kv::test::showActive(f.get());
    f->tbNovoClick(nullptr);
    TQuery &serv = f->DM()->QServ;
    // Header values are set straight on QServ's fields rather than through the screen's edits.
    const std::pair<const char *, QVariant> valores[] = {{"servcliparcod", 21},  {"servopnfcod", 80},
                                                         {"servtccod", 1},       {"servnfnum", 4471},
                                                         {"servnfserie", "U"},   {"servdtemi", QDate(2026, 12, 1)}};
    for (const auto &[c, v] : valores)
        serv.FieldByName(c)->SetValue(v);
    f->EditServico->SetText("1");
    f->EditVlTotal->SetText("1.500,00");
    f->EditCFOP->SetText("1253");
    f->EditCST->SetText("090");
    // Adds the item from the edits above: service 1 for 1.500,00.
    f->IncluiItem();
    f->cbServModelo->SetItemIndex(1);
    // The change handler runs by hand, filling the consumption list for model index 1 before its
    // item is chosen.
    f->cbServModeloChange(nullptr);
    f->cbCodConsumo->SetItemIndex(1);
    f->cbTipoLigacao->SetItemIndex(3);
    f->cbGrupoTensao->SetItemIndex(12);
    // The due date of 30 November is a day before the emission of 1 December, so the save refuses
    // and names both dates. result(1) closes that message.
    f->dtpVencimento->SetDate(QDate(2026, 11, 30));
    {
        kv::ModalScript script;
        script.result(1);
        f->tbGravarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "A data de vencimento deve ser igual ou maior que a data de emissãoDt. "
                                            "Venc.: 30/11/2026\nDt. Emi. : 01/12/2026");
    }
    f->dtpVencimento->SetDate(QDate(2027, 1, 5));
    kv::ModalScript script;
    // Two dialogs in order, answered 6 and then 1; the second is the success message.
    script.result(6).result(1);
    f->tbGravarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(corpo(script.shown()[1]), "Entrada gravada com sucesso.");
    // The chosen indices land as model 06, consumption 01, connection 3 and tension group 12, with
    // the payable due on the date typed.
    EXPECT_EQ(noBanco("select concat_ws('|', servsta, servmodelo, servcodconsumo, servcodtipoligacao, servcodgrupotensao, "
                      "servvltotal, (select cprpgdvenc from cprpg)) from serv"),
              "FT|06|01|3|12|1500|2027-01-05");
    // After saving, the screen still shows the due date and the tension group.
    EXPECT_EQ(f->dtpVencimento->Date(), QDate(2027, 1, 5));
    EXPECT_EQ(f->cbGrupoTensao->ItemIndex(), 12);
}

TEST_F(TelaContaConsumo, TheModelChoosesTheConsumptionListAndEnablesTheConnectionFields)
{
    f = std::make_unique<TFormNFEntradaAguaEnergiaGas>();
    kv::test::showActive(f.get());
    f->tbNovoClick(nullptr);
    const struct {
        int modelo;
        int consumo;
        bool ligacao;
    } casos[] = {{1, 9, true}, {2, 9, false}, {3, 27, false}, {4, 1, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.modelo);
        // Set to 2 before each change, so the check below shows that the change resets it to 0.
        f->cbTipoLigacao->SetItemIndex(2);
        f->cbServModelo->SetItemIndex(c.modelo);
        f->cbServModeloChange(nullptr);
        EXPECT_EQ(f->cbCodConsumo->Items().size(), c.consumo);
        EXPECT_EQ(f->cbTipoLigacao->isEnabled(), c.ligacao);
        EXPECT_EQ(f->cbTipoLigacao->ItemIndex(), 0);
        EXPECT_EQ(f->cbGrupoTensao->isEnabled(), c.ligacao);
    }
    // A rate on a base replaces the value typed.
    TEdit *aliquota = nullptr, *base = nullptr, *valor = nullptr;
    // EditsItem pairs each item edit with the PainelItemServ member it holds. The loop picks the
    // ICMS rate, base and value edits by member pointer.
    for (const auto &[e, membro] : f->EditsItem) {
        if (membro == &kv::PainelItemServ::AliqICMS)
            aliquota = e;
        if (membro == &kv::PainelItemServ::BaseICMS)
            base = e;
        if (membro == &kv::PainelItemServ::ValorICMS)
            valor = e;
    }
    ASSERT_TRUE(aliquota && base && valor);
    aliquota->SetText("12");
    base->SetText("1.500,00");
    valor->SetText("99,99");
    f->CalculaImpostos();
    // 12 % of 1.500,00 is 180,00, which overwrites the 99,99 typed.
    EXPECT_EQ(valor->Text(), "180,00");
}

// Moving between the item's fields keeps what was typed; leaving the panel
// for the grid below empties every field of it.
TEST_F(TelaContaConsumo, LeavingTheItemPanelClearsIt)
{
    f = std::make_unique<TFormNFEntradaAguaEnergiaGas>();
    kv::test::showActive(f.get());
    f->tbNovoClick(nullptr);
    f->PageControl1->SetActivePage(f->TabItens);
    kv::ModalScript script;
    // Focus starts inside the panel, so the moves below are between its fields.
    f->EditVlTotal->setFocus();
    for (const auto &[e, membro] : f->EditsItem)
        e->SetText(QStringLiteral("7"));
    f->EditObs->setFocus();
    ASSERT_TRUE(f->EditObs->hasFocus());
    EXPECT_EQ(f->EditVlTotal->Text(), "7");
    EXPECT_EQ(f->EditServico->Text(), "7");
    EXPECT_EQ(f->EditCSTPisCofins->Text(), "7");
    // Moving focus to the grid is what clears the panel; the move to EditObs just above kept all
    // the 7s.
    f->DBGridItens->setFocus();
    ASSERT_TRUE(f->DBGridItens->hasFocus());
    for (const auto &[e, membro] : f->EditsItem)
        EXPECT_EQ(e->Text(), "") << e->objectName().toStdString();
    // The clearing shows no dialog.
    EXPECT_EQ(script.shown().size(), 0u) << script.last().text.toStdString();
}

// The search lists the company's saved bills only. The invoicing's service
// orders share the table and its status 'FT'; another company's bills are
// not this company's to show or delete.
TEST_F(TelaContaConsumo, TheSearchListsOnlyTheCompanysOwnBills)
{
    // Of the four bills, only 701 should be listed: 702 is under operation 81, 703 has
    // servempparcod 11 rather than 10, and 704 has status EX.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfsit) "
             "values (80, 'ENERGIA ELETRICA', 'NF', 'E', 'SE', 'C', 2, 'A'), (81, 'PRESTACAO DE SERVICO', 'NF', 'S', "
             "'SE', 'C', 2, 'A'); "
             "insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servvltotal, servnfnum, "
             "servnfserie) values (701, 10, 'FT', 21, 80, 150, 4471, 'U'), (702, 10, 'FT', 21, 81, 90, 15, '1'), "
             "(703, 11, 'FT', 21, 80, 60, 4472, 'U'), (704, 10, 'EX', 21, 80, 10, 4470, 'U')");
    f = std::make_unique<TFormNFEntradaAguaEnergiaGas>();
    kv::test::showActive(f.get());
    QStringList listados;
    kv::ModalScript script;
    // Collects the first column of every listed row, then picks 701 with Return on the grid.
    script.with<TFormL>([&](TFormL &d) {
        for (d.QueryLoc.First(); !d.QueryLoc.Eof(); d.QueryLoc.Next())
            listados << d.QueryLoc.Fields()[0]->AsString();
        ASSERT_TRUE(d.QueryLoc.Locate(d.QueryLoc.Fields()[0]->FieldName(), 701));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
    });
    f->tbBuscar->Click();
    // The handler was used up, so the search window did open.
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(listados, QStringList{"701"});
    // The picked bill is loaded into QServ.
    EXPECT_EQ(f->DM()->QServ.FieldByName("servcod")->AsInteger(), 701);
}

} // namespace
