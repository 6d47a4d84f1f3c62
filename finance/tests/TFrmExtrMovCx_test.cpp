// The cash statement screen: its labels for one register and for several,
// the marks with their count and total, the reconciliation filter, the
// reconciliation command's refusals and its roads (direct with the
// server's time, undone with the special right, or handed to the
// bank-statement reconciliation), the reports and the export.

#include "finance/cash/TFrmExtrMovCx.h"

#include "core/GanchosImpressao.h"
#include "core/TFormExportaArq.h"
#include "finance/cash/TFormExtOFX.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/RelogioServidor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The refusal shown when the marked movements mix credit and debit natures.
const char *const kTiposDiferentes = "Existem títulos com tipos diferentes (crédito/débito). Marque apenas um tipo "
                                     "antes de conciliar via OFX.";

// Holds one statement screen over register 1 (a plain register) and register 2 (a bank account
// with statement lines). The server clock is fixed before the screen is built.
struct TelaExtrato : ::testing::Test, kv::test::BancoCaixa {
    std::unique_ptr<TFrmExtrMovCx> form;

    TelaExtrato()
    {
        // Register 1: 1.000,00 before the period; 100,00 in and 40,00 out on
        // 11/03; 25,00 in (reconciled) and 10,00 out on 12/03.
        Movimento(599, 1, "BR", 1, "1000", "2026-03-09");
        // In the 11/03–12/03 window register 1 starts at 1.000,00 because of 599. It takes in 100
        // + 25 = 125 and pays out 40 + 10 = 50, so it ends at 1.075,00.
        Movimento(600, 1, "BR", 1, "100", "2026-03-11");
        Movimento(601, 1, "BP", 2, "40", "2026-03-11");
        Movimento(602, 1, "BR", 1, "25", "2026-03-12");
        Movimento(603, 1, "BP", 2, "10", "2026-03-12");
        // 602 is reconciled at 17:00 by user 7. The undo cases reset it to exactly this state.
        tdb.exec("update cxmv set cxmvcheckdt = '2026-03-12 17:00', cxmvcheckusuparcod = 7 where cxmvcod = 602");
        // Register 2, a bank account with statement lines: 60,00, 40,00 and
        // 25,00 out.
        Movimento(610, 2, "BP", 2, "60", "2026-03-22");
        Movimento(611, 2, "BP", 2, "40", "2026-03-22");
        Movimento(612, 2, "BP", 2, "25", "2026-03-23");
        // The partner name's apostrophe is doubled for SQL. 9102, the 5000 line, is the balance
        // line: it counts in the day's sum but is not listed as a detail.
        tdb.exec("update cx set cxusaofx = 'S' where cxcod = 2;"
                 "insert into par (parcod, pardes) values (787, 'FORNECEDOR D''OURO');"
                 "update cxmv set cxmvparcod = 787 where cxmvcod = 610;"
                 "insert into cxmvofx (cxmvofxcod, cxmvofxempparcod, cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, "
                 "cxmvofxtrnamt, cxmvofxchecknum, cxmvofxmemo) values "
                 "(9101, 10, 2, '2026-03-22', 'D', 100, '5501', 'PAGTO FORNECEDOR'), "
                 "(9102, 10, 2, '2026-03-22', 'D', 5000, '', 'SALDO TOTAL DISPONIVEL'), "
                 "(9103, 10, 2, '2026-03-23', 'C', 10, '5502', 'TARIFA ESTORNADA')");
        // Direct reconciliation stamps this server time, which shows up as "24/03 10:00:00" in the
        // expectations.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-03-24 10:00:00-03"));
        // The screen is built after the data and the clock, so its first reads already see both.
        form = std::make_unique<TFrmExtrMovCx>();
        kv::test::showActive(form.get());
    }
    // The report hook in the reports test captures a local list by reference. It is cleared here
    // so that no later test calls into a finished one.
    ~TelaExtrato() override { kv::ExecutaRelatorioJasperHook = nullptr; }

    // When the code is "VÁRIOS", the description field carries the list of registers. ToolButton3
    // reads the statement again, and the undo loop also uses it to refresh.
    void seleciona(const QString &caixa, const QDate &de, const QDate &ate, const QString &lista = QString())
    {
        form->EditCxCod->SetText(caixa);
        form->EditCxDes->SetText(lista);
        form->Dti->SetDate(de);
        form->Dtf->SetDate(ate);
        form->ToolButton3->Click();
    }
    void selecionaCaixa1() { seleciona("1", QDate(2026, 3, 11), QDate(2026, 3, 12)); }
    // A double-click toggles the mark on the current row, so marking the same movement twice
    // unmarks it.
    void marca(int movimento)
    {
        ASSERT_TRUE(form->QCxmv.Locate("cxmvcod", movimento)) << movimento;
        form->DBGridCXMV->OnDblClick(form->DBGridCXMV);
    }
    // Clicks the reconcile command, answers its dialogs in the given order and returns their
    // texts. With no answers expected, no dialog may appear.
    QStringList concilia(std::initializer_list<const char *> respostas)
    {
        return respondendo(respostas, [&] { form->ToolButton8->Click(); });
    }
    // The movement codes the statement shows.
    QStringList mostrados()
    {
        // Rows are read by index from 1 to RecordCount.
        QStringList codigos;
        for (int r = 1; r <= form->QCxmv.RecordCount(); ++r)
            codigos << form->QCxmv.ValueAt(r, form->QCxmv.FieldByName("cxmvcod")).toString();
        return codigos;
    }
    QString marcados() const
    {
        // Shows the count of marked rows, then their total, as "count / total".
        return form->StatusBar6->Panels(1)->Text() + " / " + form->StatusBar6->Panels(3)->Text();
    }
    QString rotulos() const
    {
        // The order is initial balance, final balance, entries, exits and difference.
        return QStringList{form->lbSaldoInicial->Caption(), form->lbSaldoFinal->Caption(),
                           form->lbEntradas->Caption(), form->lbSaidas->Caption(), form->lbDiferenca->Caption()}
            .join(" | ");
    }
    QString conciliacao(int movimento) const
    {
        // Gives the reconciliation time, the user, the statement line and the reconciliation day,
        // with "-" for null, e.g. "12/03 17:00:00 7 - 12/03".
        return noBanco(QStringLiteral("select coalesce(to_char(cxmvcheckdt, 'DD/MM HH24:MI:SS'), '-') || ' ' || "
                                      "coalesce(cxmvcheckusuparcod::text, '-') || ' ' || "
                                      "coalesce(cxmvcxmvofxcod::text, '-') || ' ' || to_char(cxmv_d_conc, 'DD/MM') "
                                      "from cxmv where cxmvcod = %1")
                           .arg(movimento));
    }
};

TEST_F(TelaExtrato, TheLabelsShowOneRegistersBalancesAndOnlyTheTotalsOfSeveral)
{
    selecionaCaixa1();
    EXPECT_EQ(mostrados(), (QStringList{"600", "601", "602", "603"}));
    // The difference is entries minus exits: 125 - 50 = 75.
    EXPECT_EQ(rotulos(), "1.000,00 | 1.075,00 | 125,00 | 50,00 | 75,00");
    EXPECT_EQ(form->StatusBar2->Panels(2)->Text(), "4");
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabMovimentos);
    EXPECT_EQ(form->QCaixa.RecordCount(), 1);
    EXPECT_FALSE(form->GBOfx->isVisibleTo(form.get()));

    seleciona("VÁRIOS", QDate(2026, 3, 11), QDate(2026, 3, 23), "1,2");
    // With several registers the balances stay at 0,00. Exits sum both registers: 50 + 60 + 40 +
    // 25 = 175, so the difference is 125 - 175 = -50.
    EXPECT_EQ(rotulos(), "0,00 | 0,00 | 125,00 | 175,00 | -50,00");
    EXPECT_EQ(form->QCaixa.RecordCount(), 2);
    EXPECT_FALSE(form->GBOfx->isVisibleTo(form.get()));

    // One bank account shows its statement lines of the period; the
    // balance line is summed but never listed.
    seleciona("2", QDate(2026, 3, 22), QDate(2026, 3, 23));
    EXPECT_TRUE(form->GBOfx->isVisibleTo(form.get()));
    // There is one row per day, 22/03 and 23/03. The first day's 5.100,00 is 100 + 5000, but its
    // details list only 9101.
    ASSERT_EQ(form->QCxmvOfx.RecordCount(), 2);
    form->QCxmvOfx.First();
    EXPECT_EQ(form->QCxmvOfx.FieldByName("cxmvofxtrnamt")->DisplayText(), "5.100,00");
    EXPECT_EQ(form->QCxmvOfxDet.RecordCount(), 1);
    EXPECT_EQ(form->QCxmvOfxDet.FieldByName("cxmvofxcod")->AsInteger(), 9101);
}

TEST_F(TelaExtrato, MarksShowTheirCountAndTotalAndTheBankRouteRefusesMixedNatures)
{
    selecionaCaixa1();
    marca(600);
    marca(601);
    // 100 + 40 = 140. Unmarking 600 leaves only 601's 40.
    EXPECT_EQ(marcados(), "2 / 140,00");
    marca(600);
    EXPECT_EQ(marcados(), "1 / 40,00");
    marca(600);
    // 600 is a receipt and 601 a payment, so the selection is refused. Only the fixture's 602
    // remains reconciled.
    EXPECT_EQ(concilia({"&OK"}), QStringList{kTiposDiferentes});
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmvcheckdt is not null"), "1");
    // Every command ends with the statement read again: no mark is left.
    EXPECT_EQ(marcados(), "0 / 0,00");

    // The mark column's title marks every row, then none.
    form->DBGridCXMV->OnTitleClick(form->DBGridCXMV->Columns(0));
    // All four rows are marked: 100 + 40 + 25 + 10 = 175.
    EXPECT_EQ(marcados(), "4 / 175,00");
    form->DBGridCXMV->OnTitleClick(form->DBGridCXMV->Columns(0));
    EXPECT_EQ(marcados(), "0 / 0,00");
}

TEST_F(TelaExtrato, AMixedSelectionIsRefusedAndUndoingNeedsTheSpecialRight)
{
    selecionaCaixa1();
    marca(602);
    marca(603);
    // 602 is already reconciled and 603 is not.
    EXPECT_EQ(concilia({"&OK"}),
              QStringList{"Seleção contem títulos já conciliados e outros não conciliados. Separe a seleção."});
    const struct {
        const char *caso;
        const char *login;
        bool direito;
        const char *mensagem;
        const char *estado;
    } casos[] = {
        {"without the right", "ana", false, "Usuário sem permissão para estornar conciliação.", "12/03 17:00:00 7 - 12/03"},
        {"with the right", "ana", true, "Conciliação estornada.", "- - - 12/03"},
        {"the support login", "kelvora", false, "Conciliação estornada.", "- - - 12/03"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case first drops every special right and restores 602's reconciliation, so no case
        // depends on the one before it.
        tdb.exec("delete from privesp; update cxmv set cxmvcheckdt = '2026-03-12 17:00', cxmvcheckusuparcod = 7 "
                 "where cxmvcod = 602");
        if (c.direito)
            tdb.exec("insert into privesp (privespusucod, privespacao) values (101, 'PERMITE_DESCONCILIAR_CXMV')");
        LoginUsuario = QString::fromLatin1(c.login);
        // Reading again clears earlier marks before 602 is marked alone.
        form->ToolButton3->Click();
        marca(602);
        EXPECT_EQ(concilia({"&OK"}), QStringList{QString::fromUtf8(c.mensagem)});
        // Undoing clears the time, the user and the statement link, but keeps the reconciliation
        // day.
        EXPECT_EQ(conciliacao(602), c.estado);
    }
}

TEST_F(TelaExtrato, DirectReconciliationTakesTheServersTimeAndTheFilterFollows)
{
    selecionaCaixa1();
    // Index 2 shows only unreconciled movements, so 602 and its 25 of entries are hidden.
    form->RgVerificado->SetItemIndex(2);
    EXPECT_EQ(mostrados(), (QStringList{"600", "601", "603"}));
    EXPECT_EQ(form->lbEntradas->Caption(), "100,00");
    marca(601);
    marca(603);
    // The reconciliation goes through with no dialog and is stamped with the server's fixed time.
    EXPECT_EQ(concilia({}), QStringList{});
    EXPECT_EQ(conciliacao(601), "24/03 10:00:00 101 - 11/03");
    EXPECT_EQ(conciliacao(603), "24/03 10:00:00 101 - 12/03");
    // Still "Não Conciliados": the movements just reconciled are hidden and
    // the totals are those of the rows shown.
    EXPECT_EQ(mostrados(), QStringList{"600"});
    EXPECT_EQ(form->lbEntradas->Caption() + " " + form->lbSaidas->Caption(), "100,00 0,00");
    EXPECT_EQ(form->ToolButton8->Caption(), "&Conciliar");
    form->RgVerificado->SetItemIndex(1);
    // Index 1 shows the reconciled movements. Entries are then 25 and exits 40 + 10 = 50, and the
    // command turns into undoing.
    EXPECT_EQ(mostrados(), (QStringList{"601", "602", "603"}));
    EXPECT_EQ(form->lbEntradas->Caption() + " " + form->lbSaidas->Caption(), "25,00 50,00");
    EXPECT_EQ(form->ToolButton8->Caption(), "&Desconciliar");
}

TEST_F(TelaExtrato, OneBankAccountWithStatementLinesGoesToTheirReconciliation)
{
    seleciona("2", QDate(2026, 3, 22), QDate(2026, 3, 23));
    marca(611);
    // Marking in the order 611, 610 still hands the selection over in code order, as the expected
    // list shows.
    marca(610);
    kv::ModalScript script;
    QStringList cabecalho, entregues;
    script.with<TFormExtOFX>([&](TFormExtOFX &d) {
        cabecalho << d.EditTipo->Text() << d.EditCxmvV->Text() << d.EditDtComp->Text() << d.EditParDes->Text()
                  << d.EditCxcod->Text();
        entregues = d.Selecionados;
        d.RelogioEstacao = [] { return QDateTime(QDate(2026, 3, 24), QTime(8, 15, 30)); };
        ASSERT_TRUE(d.QCxmvOfxDet.Locate("cxmvofxcod", 9101));
        d.DBGrid2->OnDblClick(d.DBGrid2);
        d.bbImprimir->Click();
    });
    script.press("&OK");
    form->ToolButton8->Click();
    // The header shows the nature, the 60 + 40 = 100 total, the day, the number of movements and
    // the register.
    EXPECT_EQ(cabecalho, (QStringList{"DEBITO", "100,00", "22/03/2026", "2 títulos selecionados", "2"}));
    // Each entry is code|company|value|nature|register|date|partner. 611 has no partner, so it
    // ends empty.
    EXPECT_EQ(entregues, (QStringList{"610|10|60,00|DEBITO|2|2026-03-22|FORNECEDOR D'OURO", "611|10|40,00|DEBITO|2|2026-03-22|"}));
    EXPECT_EQ(corpo(script.last()), "2 título(s) conciliado(s) com sucesso.");
    EXPECT_EQ(conciliacao(610), "24/03 08:15:30 101 9101 22/03");
    EXPECT_EQ(conciliacao(611), "24/03 08:15:30 101 9101 22/03");
    // The dialog is gone once it closes.
    EXPECT_EQ(FormExtOFX, nullptr);
    // The statement was read again: the panel shows the day reconciled.
    form->QCxmvOfx.First();
    EXPECT_EQ(form->QCxmvOfx.FieldByName("conciliado")->DisplayText(), "100,00");
    EXPECT_EQ(marcados(), "0 / 0,00");
}

TEST_F(TelaExtrato, OtherSelectionsAreReconciledDirectly)
{
    const struct {
        const char *caso;
        const char *usaOfx;
        QList<int> movimentos;
    } casos[] = {
        {"a bank account without statement lines", "N", {612}},
        {"two registers, one of them such a bank account", "S", {603, 612}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case first clears any earlier reconciliation of 603 and 612.
        tdb.exec(QStringLiteral("update cx set cxusaofx = '%1' where cxcod = 2; update cxmv set cxmvcheckdt = null "
                                "where cxmvcod in (603, 612)")
                     .arg(QLatin1String(c.usaOfx)));
        // Several registers skip the statement-line dialog even when one of them uses statement
        // lines.
        seleciona("VÁRIOS", QDate(2026, 3, 11), QDate(2026, 3, 23), "1,2");
        for (int m : c.movimentos)
            marca(m);
        EXPECT_EQ(concilia({}), QStringList{});
        for (int m : c.movimentos)
            EXPECT_EQ(conciliacao(m).left(14), "24/03 10:00:00") << m;
    }
}

TEST_F(TelaExtrato, ReportsRunByNameWithTheFiltersAndAnEmptyStatementPrintsNothing)
{
    QStringList chamadas;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &flag) {
        chamadas << r + p + " " + f + " " + flag;
    };
    form->EditCxCod->SetText("3");
    // Register 3 has no movements, so the report hook is never reached.
    EXPECT_EQ(respondendo({"&OK"}, [&] { form->ToolButton4->Click(); }), QStringList{"não há o que ser impresso!"});
    EXPECT_TRUE(chamadas.isEmpty());

    CodigoUsuario = 101;
    selecionaCaixa1();
    // The date-type index and the account become P_TPDT=1 and P_CONTACOD=1 in every call.
    form->ComboData->SetItemIndex(1);
    form->EditConta->SetText("1");
    form->ToolButton4->Click();
    // ToolButton4 runs the detailed report. ToolButton2 runs the summary with layout 0 and "layout
    // II" with layout 1, which adds P_VISAO.
    form->ToolButton2->Click();
    form->ComboLayoutImpres->SetItemIndex(1);
    form->ToolButton2->Click();
    const QString meio = " P_USU=101 P_TPDT=1 P_DTDE=2026-03-11 P_DTATE=2026-03-12 P_CX=1 P_EMPCOD=0 P_PARCOD=0 "
                         "P_TCCOD=0 P_DOCNUM=0 P_VLRINI=.0000 P_VLRFIM=.0000 P_CONTACOD=1";
    EXPECT_EQ(chamadas, (QStringList{"th_extrato_caixa" + meio + " P_CCCOD=0 VIS N",
                                     "th_extrato_caixa_resumo" + meio + " P_CCCOD=0 VIS N",
                                     "th_extrato_cx_layout_II" + meio + " P_VISAO=0 P_CCCOD=0 VIS N"}));
}

TEST_F(TelaExtrato, TheExportLandsOnTheDesktopWithTheStatementsColumns)
{
    QTemporaryDir casa;
    const QByteArray casaAntiga = qgetenv("HOME"), configAntiga = qgetenv("XDG_CONFIG_HOME");
    // HOME points to a temporary directory and XDG_CONFIG_HOME is unset, so the desktop folder is
    // looked up under the temporary home.
    qputenv("HOME", casa.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    QDir(casa.path()).mkpath(QStringLiteral("Desktop"));
    form->EditCxCod->SetText("3");
    // Register 3 has nothing to export, so only the message appears.
    const QStringList vazio = respondendo({"&OK"}, [&] { form->ToolButton6->Click(); });
    form->EditCxCod->SetText("1");
    form->Dti->SetDate(QDate(2026, 3, 11));
    form->Dtf->SetDate(QDate(2026, 3, 11));
    {
        kv::ModalScript script;
        script.with<TFormExportaArq>([](TFormExportaArq &d) {
            // Radio index 1 and bbSelAb pick the export format that writes the ";"-separated text
            // file.
            d.RadioGroup1->SetItemIndex(1);
            d.bbSelAb->Click();
        });
        script.press("&OK");
        form->ToolButton6->Click();
    }
    // The environment is restored before the assertions, so an ASSERT that fails and returns early
    // cannot leave HOME changed.
    qputenv("HOME", casaAntiga);
    if (!configAntiga.isEmpty())
        qputenv("XDG_CONFIG_HOME", configAntiga);
    EXPECT_EQ(vazio, QStringList{"não há o que ser exportado!"});
    QFile arquivo(casa.path() + "/Desktop/Extrato de Movimentação de Caixa.txt");
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromLatin1(arquivo.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // The file holds a header and the two movements of 11/03.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], "cxmvdlanc;conta_dtemi;conta_dvenc;doc_notafiscal;docparc;cxmv_conta_id;conta_descricao;"
                         "conta_contabil;conta_descricao_1;cxmv_par_des;credito;debito;acumulado;t_acumulado;"
                         "t_entrada;t_saida;");
    EXPECT_TRUE(linhas[2].startsWith("03/11/2026")) << linhas[2].toStdString();
    // The last row is 601: debit 40, running balance 1000 + 100 - 40 = 1060, day entries 100 and
    // exits 40.
    EXPECT_TRUE(linhas[2].endsWith(";0,00;40,00;1060,00;1060,00;100,00;40,00;")) << linhas[2].toStdString();
}

} // namespace
