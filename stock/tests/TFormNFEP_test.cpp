/*
 * Tests the production entry screen end to end against the BancoProducao database. The fixture
 * seeds order 7 with its item, raw materials and two batches, then registers and shows the screen.
 * Helpers choose order 7 through the search, find a grid column by field name, and type a batch
 * and a quantity followed by Enter. The tests cover a typed entry and its save, completing the
 * order, printing and reversal, a reversal refused after another workstation reversed the order,
 * the reversal of a partial entry, the Esc question, the quantity calculator and the check that
 * runs made stay within runs planned. Dialogs are answered by ModalScript, and results are read
 * back from est, estlote, estmv, op and opi.
 */
#include "stock/TFormNFEP.h"

#include "core/tests/ApoioBusca.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "stock/ComandosEstoque.h"
#include "stock/RegistroEstoque.h"
#include "stock/TFormNFEPCalc.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Order 7 of the basket 800 (2 rice and 1 beans a run, 1 finished unit a
// run), 10 runs planned, the basket under batch control with batches 41
// and 43.
struct TelaEntradaProducao : ::testing::Test, kv::test::BancoProducao {
    // Points at the FormNFEP global once MostraTela has created it; the destructor deletes the
    // form through that global.
    TFormNFEP *f = nullptr;

    TelaEntradaProducao()
    {
        tdb.exec("insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opobsentrada) values "
                 "(7, 10, 'AA', 66, '2026-03-02 08:00', 'TURNO A');"
                 "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate, opiqtdeperda, opiproacabqtde) values "
                 "(7, 800, 10, 0, 0, 1);"
                 "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpreprocesso) values "
                 "(7, 800, 100, 2, 'N'), (7, 800, 200, 1, 'N');"
                 "update est set estusacontrolelote = 'S' where estprocod = 800;"
                 "insert into lote (lotecod, loteprocod, lotedes, lotepartida) values (41, 800, 'CESTA L1', 'P1'), "
                 "(43, 800, 'CESTA L2', 'P2');"
                 "select f_tratar_reserva(10)");
        kv::RegistraTelasEstoque();
        kv::MostraTela(QStringLiteral("TFormNFEP"));
        f = FormNFEP;
        kv::test::showActive(f);
    }
    ~TelaEntradaProducao() override
    {
        delete FormNFEP;
        kv::LimpaRegistroTelas();
    }
    void escolheOrdem()
    {
        kv::ModalScript script;
        // The search dialog that tbNovo opens is answered by picking the row whose opcod is 7.
        script.answer(apoiobusca::escolhe(QStringLiteral("opcod"), 7));
        f->tbNovo->Click();
    }
    TColumn *coluna(const char *campo) const
    {
        for (int i = 0; i < f->DBGrid3->ColumnCount(); ++i)
            if (f->DBGrid3->Columns(i)->FieldName() == QLatin1String(campo))
                return f->DBGrid3->Columns(i);
        // An unknown field records a non-fatal failure naming it and returns nullptr.
        ADD_FAILURE() << campo;
        return nullptr;
    }
    void loteDigitado(const char *lote, const char *qtde)
    {
        f->EditLoteCod->SetText(QLatin1String(lote));
        f->EditQtde->SetText(QLatin1String(qtde));
        QChar enter(VK_RETURN);
        // Calls the key handler directly with VK_RETURN in place of a key event; an accepted batch
        // clears the batch field, as the test checks.
        f->EditQtdeKeyPress(f->EditQtde, enter);
    }
};

// An entry as a user makes it: the order chosen from the search, the runs
// typed into the grid, the batches typed into their panel, the save; then
// the buttons of a produced order.
TEST_F(TelaEntradaProducao, AnEntryTypedOnTheScreenIsSaved)
{
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("ENTRADA DE PRODUÇÃO [v25.03.20.01]"));
    for (TToolButton *b : {f->tbGravar, f->tbExcluir, f->tbImprimir})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    escolheOrdem();
    // Choosing an order enters entry mode, where Gravar is the only enabled button among those
    // checked.
    ASSERT_TRUE(f->Entrada.Entrando());
    EXPECT_TRUE(f->tbGravar->isEnabled());
    for (TToolButton *b : {f->tbNovo, f->tbBuscar, f->tbExcluir, f->tbImprimir})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(f->EditFunParDes->Text(), "BETO PRODUCAO");
    EXPECT_EQ(f->Mobs->Text(), "TURNO A");
    EXPECT_TRUE(f->GroupBoxLotes->isVisible());
    // Only the runs-now and loss columns are editable during an entry; product, description,
    // planned and already-made runs are not.
    for (const char *campo : {"qtde", "opiqtdeperda"})
        EXPECT_FALSE(coluna(campo)->ReadOnly()) << campo;
    for (const char *campo : {"opiprocod", "prodes", "opiqtde", "opiqtdeate"})
        EXPECT_TRUE(coluna(campo)->ReadOnly()) << campo;

    f->Entrada.QueryOPI.Edit();
    // 5 of the 10 planned runs at 1 finished unit a run gives the 5.00 stock checked after the
    // save, matched by batches 41:3 and 43:2.
    f->Entrada.QueryOPI.FieldByName("qtde")->SetAsString(QStringLiteral("5"));
    f->Entrada.QueryOPI.Post();
    {
        kv::ModalScript script;
        script.press("OK");
        // A batch with an empty quantity only shows a warning and adds nothing.
        loteDigitado("41", "");
        EXPECT_EQ(script.last().text.section(u'\n', 1), QStringLiteral("Informe a Quantidade."));
    }
    loteDigitado("41", "3");
    EXPECT_TRUE(f->EditLoteCod->Text().isEmpty());
    loteDigitado("43", "2");
    EXPECT_EQ(f->Entrada.QOPILote.RecordCount(), 2);
    f->Mobs->SetText(QStringLiteral("TURNO B"));
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbGravar->Click();
        // Two dialogs are shown: the confirmation and the success message.
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.last().text.section(u'\n', 1), QStringLiteral("Entrada de produção gravada com sucesso!"));
    }
    EXPECT_FALSE(f->Entrada.Entrando());
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_TRUE(coluna("qtde")->ReadOnly());
    EXPECT_EQ(estoque(800, "estqtde"), "5.00");
    EXPECT_EQ(noBanco("select string_agg(estlotelotecod || ':' || estloteqtde::numeric(14,2), ',' order by 1) from "
                      "estlote"),
              "41:3.00,43:2.00");
    EXPECT_EQ(noBanco("select opobsentrada from op"), "TURNO B");

    // The other five runs complete the order: it may then be reversed.
    escolheOrdem();
    f->Entrada.QueryOPI.Edit();
    f->Entrada.QueryOPI.FieldByName("qtde")->SetAsString(QStringLiteral("5"));
    f->Entrada.QueryOPI.Post();
    loteDigitado("43", "5");
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbGravar->Click();
    }
    EXPECT_EQ(status(7), "PD");
    EXPECT_TRUE(f->tbExcluir->isEnabled());
    f->tbImprimir->Click();
    // The report request carries the order number as P_OPCOD.
    EXPECT_EQ(impressoes, QStringList{"ENTRADA_PRODUCAO|P_OPCOD=7"});
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        // The reversal returns the order to status AA and the stock of 800 to 0.00.
        f->tbExcluir->Click();
    }
    EXPECT_EQ(status(7), "AA");
    EXPECT_EQ(estoque(800, "estqtde"), "0.00");
    EXPECT_FALSE(f->tbExcluir->isEnabled());
}

// "Buscar" finds a produced order for its reversal; when another
// workstation reversed it meanwhile, the reversal is refused without a
// question.
TEST_F(TelaEntradaProducao, AReversalOfAnOrderReversedElsewhereIsRefused)
{
    // The order is marked as fully produced before the search; the later update puts it back in
    // the database while the screen still holds it as produced.
    tdb.exec("update op set opsta = 'PD'; update opi set opiqtdeate = 10");
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("opcod"), 7));
        f->tbBuscar->Click();
    }
    EXPECT_EQ(f->Entrada.Ordem(), 7);
    EXPECT_TRUE(f->tbExcluir->isEnabled());
    EXPECT_TRUE(f->tbImprimir->isEnabled());
    tdb.exec("update op set opsta = 'AA'; update opi set opiqtdeate = 0");
    kv::ModalScript script;
    script.press("OK");
    f->tbExcluir->Click();
    // A single dialog and no stock movement: the refusal comes before any question is asked.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().text.section(u'\n', 1), QStringLiteral("Ordem de Produção já estornada"));
    EXPECT_EQ(noBanco("select count(*) from estmv"), "0");
}

// "Buscar" finds an open order with a partial entry too, and its reversal
// takes the runs back and leaves the order open.
TEST_F(TelaEntradaProducao, AnOpenOrderWithAPartialEntryIsFoundAndReversed)
{
    // 5 runs are already made while the status stays AA, so the order is open with a partial
    // entry.
    tdb.exec("update opi set opiqtdeate = 5");
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("opcod"), 7));
        f->tbBuscar->Click();
    }
    EXPECT_EQ(f->Entrada.Ordem(), 7);
    EXPECT_TRUE(f->tbExcluir->isEnabled());
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbExcluir->Click();
        EXPECT_EQ(script.shown().size(), 2u);
    }
    EXPECT_EQ(status(7), "AA");
    // The reversal takes the made runs back to 0.00.
    EXPECT_EQ(noBanco("select opiqtdeate::numeric(14,2) from opi where opiopcod = 7"), "0.00");
}

// Esc during an entry asks first: No keeps what was typed, Yes gives the
// entry up.
TEST_F(TelaEntradaProducao, EscapeDuringAnEntryAsksBeforeGivingItUp)
{
    escolheOrdem();
    f->Entrada.QueryOPI.Edit();
    f->Entrada.QueryOPI.FieldByName("qtde")->SetAsString(QStringLiteral("4"));
    f->Entrada.QueryOPI.Post();
    quint16 esc = VK_ESCAPE;
    {
        kv::ModalScript script;
        script.press("&Não");
        f->FormKeyDown(f, esc, {});
        EXPECT_EQ(script.last().text.section(u'\n', 1), QStringLiteral("Deseja realmente desistir da operação?"));
    }
    EXPECT_TRUE(f->Entrada.Entrando());
    EXPECT_EQ(f->Entrada.QueryOPI.FieldByName("qtde")->AsString(), "4");
    // esc is set again so the second call starts from VK_ESCAPE whatever the first call left in
    // the variable it takes.
    esc = VK_ESCAPE;
    {
        kv::ModalScript script;
        script.press("&Sim");
        f->FormKeyDown(f, esc, {});
    }
    EXPECT_FALSE(f->Entrada.Entrando());
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_TRUE(f->tbNovo->isEnabled());
    EXPECT_EQ(noBanco("select count(*) from estmv"), "0");
}

// The calculator of "Qtde Já Prod.": the item's product and its produced
// packaging's sub-segment; a quantity typed in the stock packaging divided
// by the produced packaging's multiplier becomes the runs produced now; a
// product without that packaging in the view divides by 1.
TEST_F(TelaEntradaProducao, TheCalculatorTurnsStockUnitsIntoRunsProducedNow)
{
    // Packaging 8001 becomes the CX 12 with multiplier 12 tied to stock product 800, and 8000 is
    // added as the UN with multiplier 1.
    tdb.exec("insert into seg (segcod, segdes) values (1, 'CESTA BASICA');"
             "insert into sseg (ssegcod, ssegdes) values (1, 'UN'), (2, 'CX 12');"
             "update pro set prosegcod = 1, prossegcod = 1 where procod = 800;"
             "update uve set uvessegcod = 2, uvemult = 12, uveestprocod = 800, uveestempparcod = 10 where uvecod = 8001;"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uveestprocod, uveestempparcod, "
             "uvessegcod) values (8000, 800, 'V', 'UNIDADE', 'UN', 1, 800, 10, 1)");
    struct Caso {
        const char *digitado, *calculado, *produzidaDes, *estoqueDes;
        bool comEmbalagem;
    } casos[] = {
        {"30", "2.5", "CESTA BASICA MARCA CX 12", "CESTA BASICA MARCA UN", true},
        {"abc", "0", "CESTA BASICA MARCA CX 12", "CESTA BASICA MARCA UN", true},
        {"7", "7", "", "", false},
    };
    escolheOrdem();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        if (!c.comEmbalagem)
            tdb.exec("update uve set uvessegcod = null where uvecod = 8001");
        // Selecting the already-made column before the space key is what opens the calculator.
        f->DBGrid3->SetSelectedIndex(coluna("opiqtdeate")->Index());
        kv::ModalScript script;
        script.with<TFormNFEPCalc>([&](TFormNFEPCalc &d) {
            EXPECT_EQ(d.Produto, 800);
            EXPECT_EQ(d.EditEPProdes->Text(), QLatin1String(c.produzidaDes));
            EXPECT_EQ(d.EditEEProdes->Text(), QLatin1String(c.estoqueDes));
            d.EditQtdeInfo->SetText(QLatin1String(c.digitado));
            d.bbOk->Click();
            EXPECT_EQ(d.EditQtdeCalc->Text(), QLatin1String(c.calculado));
        });
        QChar espaco(u' ');
        f->DBGrid3KeyPress(f->DBGrid3, espaco);
        EXPECT_EQ(script.shown().size(), 1u);
        // A result of 0 leaves the runs as they were.
        EXPECT_EQ(kv::DecimalOuZero(f->Entrada.QueryOPI.FieldByName("qtde")).toString(),
                  QString::fromLatin1(c.calculado) == "0" ? QStringLiteral("2.5") : QLatin1String(c.calculado));
    }
}

// Planned runs cannot be exceeded by the runs already made: leaving the
// column refuses it and keeps the focus in the grid.
TEST_F(TelaEntradaProducao, LeavingAColumnRefusesMoreRunsMadeThanPlanned)
{
    escolheOrdem();
    f->Entrada.QueryOPI.Edit();
    f->Entrada.QueryOPI.FieldByName("opiqtdeate")->SetAsString(QStringLiteral("11"));
    kv::ModalScript script;
    script.press("OK");
    // With 11 made against 10 planned, leaving the column shows the message and throws EAbort,
    // which keeps the focus in the grid.
    EXPECT_THROW(f->DBGrid3ColExit(f->DBGrid3), EAbort);
    EXPECT_EQ(script.last().text.section(u'\n', 1),
              QStringLiteral("A quantidade produzida não pode ser maior que a quantidade que se planejava produzir"));
}

} // namespace
