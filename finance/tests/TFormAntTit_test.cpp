// The advance screen: the rows to advance with their fees from the server,
// marking and counters, the advance onto the typed register, the advanced
// list and the refusal without a register.

#include "finance/receivables/TFormAntTit.h"

#include "core/FormBusca.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

// Adds the cheque collection type 4 and points the advance fee at account 2 and the card fee at
// account 4. Documents 901 (1000) and 902 (500) are cheques, and 903 (700) is a slip.
struct TelaAntecipacao : ::testing::Test, kv::test::BancoReceber {
    TelaAntecipacao()
    {
        tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(4, 'CHEQUE', 'CH', 'N', 'N', 'N', 'S');"
                 "update confconta set confcontaanteciptittaxa = 2, confcontataxacartao = 4;"
                 // The advances post on 13/02 on register 2: closed up to
                 // 12/02 here.
                 "update cxf set cxfdfech = '2026-02-12' where cxfcxcod = 2;");
        Documento(901, "LA", 4, "1000");
        Documento(902, "LA", 4, "500");
        Documento(903, "LA", 2, "700");
    }
    // The cheques of any date at 3% a month, simple interest, advanced on
    // 13/02/2026.
    static void Seleciona(TFormAntTit &form)
    {
        form.Show();
        form.FAntecipar.CheckQualquerData->SetChecked(true);
        form.EditTaxa->SetText("3");
        form.DTPAntecipacao->SetDate(QDate(2026, 2, 13));
        form.RGTipoCalculo->SetItemIndex(1);
        form.SelecionarAAntecipar();
    }
};

TEST_F(TelaAntecipacao, MarkedChequesAreAdvancedWithTheirFeesAndLeaveForTheAdvancedList)
{
    TFormAntTit form;
    // The station clock is pinned to the advance day so what the advance writes does not depend on
    // today.
    form.RelogioEstacao = [] { return QDateTime(QDate(2026, 2, 13), QTime(9, 0)); };
    Seleciona(form);
    // The cheques only, each with its simple fee over 45 days.
    ASSERT_EQ(form.QueryAntecipar.RecordCount(), 2);
    EXPECT_EQ(form.StatusAntecipar->Panels(2)->Text(), "Nº de Títulos: 2");
    form.QueryAntecipar.First();
    EXPECT_EQ(form.QueryAntecipar.FieldByName("numdias")->AsInteger(), 45);
    // The fee is 1000 × 3% × 45/30 = 45. For 902 the same rule gives 500 × 3% × 1.5 = 22,50.
    EXPECT_EQ(form.QueryAntecipar.FieldByName("vltaxa")->AsDecimal(), kv::Decimal(45));
    // Marking acts on the current row, 901 after First.
    form.MarcarLinha();
    EXPECT_EQ(form.StatusAntecipar->Panels(0)->Text(), "Nº títulos selecionados: 1");
    EXPECT_EQ(form.StatusAntecipar->Panels(1)->Text(), "Total títulos selecionados: 1.000,00");

    // Without a register the advance stops at the warning and writes nothing; only the second
    // call, with register 2, goes through.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.Antecipar(); }), QStringList{"Informe o Caixa."});
    form.EditCaixa->SetText("2");
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.Antecipar(); }),
              QStringList{"Deseja antecipar os títulos selecionados?"});
    // Only the marked 901 changes to AN. The register receives its face value as a credit and its
    // fee as a debit.
    EXPECT_EQ(Situacao(), "901AN 902LA 903LA");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvtipo, cxmvv), ' | ' order by cxmvcod) from cxmv"),
              "C 1000 | D 45");
    // The advanced title leaves the list to advance, which keeps only 902.
    EXPECT_EQ(form.QueryAntecipar.RecordCount(), 1);

    form.FAntecipados.CheckQualquerData->SetChecked(true);
    form.SelecionarAntecipados();
    ASSERT_EQ(form.QueryAntecipados.RecordCount(), 1);
    // The advanced list keeps the 45 days the advance was computed with.
    EXPECT_EQ(form.QueryAntecipados.FieldByName("numdiasantecip")->AsInteger(), 45);
    EXPECT_EQ(form.StatusAntecipados->Panels(0)->Text(), "Nº de Títulos: 1");
}

// Marking every row shows the count and the total advance fee in panels of
// their own; F9 gives the marked rows one rate, and a date typed in one row
// recomputes that row's days and fees as the selection would.
TEST_F(TelaAntecipacao, MarkAllF9AndATypedDateRecalculateTheFees)
{
    TFormAntTit form;
    Seleciona(form);
    ASSERT_EQ(form.QueryAntecipar.RecordCount(), 2);
    EXPECT_EQ(form.StatusBarForm->Panels(0)->Text(), "[F9] Atribuir mesmo valor para o campo");

    TDBGrid *grade = form.GradeAntecipar;
    const auto coluna = [grade](const char *campo) {
        for (int i = 0; i < grade->ColumnCount(); ++i)
            if (grade->Columns(i)->FieldName() == QLatin1String(campo))
                return i;
        return -1;
    };
    const auto linhas = [&form] {
        QStringList l;
        for (form.QueryAntecipar.First(); !form.QueryAntecipar.Eof(); form.QueryAntecipar.Next()) {
            const auto c = [&form](const char *n) { return form.QueryAntecipar.FieldByName(n)->AsString(); };
            const auto v = [&form](const char *n) {
                return form.QueryAntecipar.FieldByName(n)->AsDecimal().format(u"0.00");
            };
            l << c("doccod") + " " + c("check") + " " + c("numdias") + " " + v("vltaxa") + " " + v("vlliq");
        }
        form.QueryAntecipar.First();
        return l.join(u',');
    };

    // Clicking the mark column's title marks every row and sets the title to X. The fees total 45
    // + 22,50 = 67,50.
    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(grade->Columns(0)->Title()->Caption(), "X");
    EXPECT_EQ(form.StatusAntecipar->Panels(0)->Text(), "Nº títulos selecionados: 2");
    EXPECT_EQ(form.StatusAntecipar->Panels(1)->Text(), "Total títulos selecionados: 1.500,00");
    EXPECT_EQ(form.StatusAntecipar->Panels(2)->Text(), "Nº de Títulos: 2");
    EXPECT_EQ(form.StatusAntecipar->Panels(3)->Text(), "Total taxa antecipação selecionados: 67,50");

    // A read-only column asks nothing.
    grade->SetSelectedIndex(coluna("docv"));
    {
        kv::ModalScript script;
        kv::test::key(Qt::Key_F9, Qt::NoModifier, {}, grade);
        EXPECT_TRUE(script.shown().empty());
    }

    // One row unmarked keeps its rate; the marked one takes 2%.
    form.QueryAntecipar.Locate("doccod", 902);
    form.MarcarLinha();
    grade->SetSelectedIndex(coluna("doctaxaantecip"));
    QString pergunta;
    {
        kv::ModalScript script;
        script.answer(kv::ModalAnswer::with<QInputDialog>([&pergunta](QInputDialog &d) {
            pergunta = d.windowTitle() + QLatin1Char('|') + d.labelText();
            d.setTextValue(QStringLiteral("2"));
            d.accept();
        }));
        // F9 on the rate column asks one value through an input dialog. The value is applied to
        // marked rows only.
        kv::test::key(Qt::Key_F9, Qt::NoModifier, {}, grade);
    }
    EXPECT_EQ(pergunta, "Mesmo valor|Atribuir para %Taxa.Antecip o Valor: ");
    // Document 901 at 2%: 1000 × 2% × 45/30 = 30,00, net 970,00. The unmarked 902 keeps 3%, so
    // 22,50 and 477,50.
    EXPECT_EQ(linhas(), "901 X 45 30,00 970,00,902  45 22,50 477,50");
    // The fee panel counts marked rows only, so it drops from 67,50 to 30,00.
    EXPECT_EQ(form.StatusAntecipar->Panels(3)->Text(), "Total taxa antecipação selecionados: 30,00");
    EXPECT_EQ(form.StatusBarForm->Panels(1)->Text(), "");

    // A later advance date: 30 days at 2% a month.
    form.QueryAntecipar.Locate("doccod", 901);
    form.QueryAntecipar.Edit();
    // Moving the advance 15 days later cuts 45 days to 30. That gives 1000 × 2% × 30/30 = 20,00,
    // net 980,00.
    form.QueryAntecipar.FieldByName("docantecipdt")->SetAsDateTime(QDateTime(QDate(2026, 2, 28), QTime()));
    form.QueryAntecipar.Post();
    EXPECT_EQ(linhas(), "901 X 30 20,00 980,00,902  45 22,50 477,50");

    // What the advance writes is the recalculated fee.
    form.EditCaixa->SetText("2");
    respondendo({"&Sim"}, [&] { form.Antecipar(); });
    // The written debit is the recalculated 20, not the 45 the selection first showed.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvtipo, cxmvv), ' | ' order by cxmvcod) from cxmv"),
              "C 1000 | D 20");

    grade->OnTitleClick(grade->Columns(0));
    // Two title clicks end with no row marked, a blank title and a zero count.
    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(grade->Columns(0)->Title()->Caption(), " ");
    EXPECT_EQ(form.StatusAntecipar->Panels(0)->Text(), "Nº títulos selecionados: 0");
}

// The code filters of both tabs and the cash register are lookups: a known
// code shows its name, an unknown one opens the search, whose choice fills
// the code and the name.
TEST_F(TelaAntecipacao, CodeFiltersAndTheRegisterFindTheirNamesOrOpenTheSearch)
{
    tdb.exec("insert into cliente_grupo (cg_codigo, cg_descricao) values (7, 'ATACADO');"
             "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
             "(5, 'DEPOSITO', 'DP', 'S', 'N', 'N', 'S')");
    TFormAntTit form;
    form.Show();
    struct Caso {
        const char *nome;
        TEdit *codigo, *descricao;
        const char *existente, *nomeExistente, *escolhido, *nomeEscolhido;
    };
    // For the collection types and the register, the chosen code differs from the known one. This
    // shows the search choice fills the fields rather than the earlier text.
    const Caso casos[] = {
        {"Cliente a antecipar", form.FAntecipar.EditCli, form.FAntecipar.EditCliDes, "50", "CLIENTE CINQUENTA", "50",
         "CLIENTE CINQUENTA"},
        {"Grupo a antecipar", form.FAntecipar.EditGrupo, form.FAntecipar.EditGrupoDes, "7", "ATACADO", "7", "ATACADO"},
        {"Cobrança a antecipar", form.FAntecipar.EditTC, form.FAntecipar.EditTCDes, "2", "BOLETO BANCO", "1", "DINHEIRO"},
        {"Cliente antecipado", form.FAntecipados.EditCli, form.FAntecipados.EditCliDes, "50", "CLIENTE CINQUENTA", "50",
         "CLIENTE CINQUENTA"},
        {"Grupo antecipado", form.FAntecipados.EditGrupo, form.FAntecipados.EditGrupoDes, "7", "ATACADO", "7", "ATACADO"},
        {"Cobrança antecipada", form.FAntecipados.EditTC, form.FAntecipados.EditTCDes, "2", "BOLETO BANCO", "1",
         "DINHEIRO"},
        {"Caixa", form.EditCaixa, form.EditCaixaDes, "2", "BANCO CENTRAL", "1", "CAIXA LOJA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.codigo->SetText(QString::fromLatin1(c.existente));
        // Leaving the edit with a known code looks up its name without opening the search.
        c.codigo->OnExit(c.codigo);
        EXPECT_EQ(c.descricao->Text(), QString::fromUtf8(c.nomeExistente));

        c.codigo->SetText("999");
        // Changing the code alone clears the name, before the edit is left.
        EXPECT_EQ(c.descricao->Text(), "");
        int buscas = 0;
        {
            kv::ModalScript script;
            script.with<kv::FormBusca>([&](kv::FormBusca &f) {
                ++buscas;
                TDataSet *ds = f.DBGridB->DataSource()->DataSet();
                // The script picks the record whose first field holds the chosen code. It confirms
                // with Return as a user would in the grid.
                ASSERT_TRUE(ds->Locate(ds->Fields()[0]->FieldName(), QString::fromLatin1(c.escolhido).toInt()));
                kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f.DBGridB);
            });
            c.codigo->OnExit(c.codigo);
        }
        // An unknown code opens the search exactly once per exit.
        EXPECT_EQ(buscas, 1);
        EXPECT_EQ(c.codigo->Text(), QString::fromLatin1(c.escolhido));
        EXPECT_EQ(c.descricao->Text(), QString::fromUtf8(c.nomeEscolhido));
    }

    // The collection types' search tells automatic write-off and cash
    // posting apart per row.
    QStringList linhas;
    {
        kv::ModalScript script;
        script.with<kv::FormBusca>([&](kv::FormBusca &f) {
            TDataSet *ds = f.DBGridB->DataSource()->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                linhas << ds->Fields()[1]->AsString().trimmed() + '|' + ds->Fields()[2]->AsString().trimmed() + '|'
                              + ds->Fields()[3]->AsString().trimmed();
            // Escape closes the search without choosing, so the filter keeps its previous value.
            kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, f.DBGridB);
        });
        form.FAntecipar.bbTC->click();
    }
    // contains is used so the check does not rely on the order the search lists rows in.
    for (const char *linha : {"BOLETO BANCO|-|-", "DEPOSITO|BAIXA AUTOMATICA|-", "DINHEIRO|-|LANC NO CAIXA"})
        EXPECT_TRUE(linhas.contains(QString::fromLatin1(linha))) << linha << linhas.join(u',').toStdString();
}

// The register takes digits only and Space opens its search; "Antecipar" is
// enabled only while the list has titles, and still asks for the register.
TEST_F(TelaAntecipacao, TheRegisterTakesDigitsAndAntecipateIsEnabledOnlyWithTitles)
{
    TFormAntTit form;
    // The button starts disabled and follows the selection's row count: zero rows disable it, any
    // rows enable it.
    EXPECT_FALSE(form.BtnAntecipar->isEnabled());
    EXPECT_EQ(form.BtnAntecipar->parentWidget(), form.GroupAntecipacao);
    EXPECT_EQ(form.GroupAntecipacao->Caption(), "Dados de Antecipação");
    EXPECT_EQ(form.EditCaixa->parentWidget(), form.GroupAntecipacao);
    Seleciona(form);
    EXPECT_EQ(form.EditCaixa->Text(), "");
    EXPECT_TRUE(form.BtnAntecipar->isEnabled());

    form.FAntecipar.EditDoc->SetText("NENHUM");
    form.SelecionarAAntecipar();
    EXPECT_EQ(form.QueryAntecipar.RecordCount(), 0);
    EXPECT_FALSE(form.BtnAntecipar->isEnabled());
    form.FAntecipar.EditDoc->SetText("");
    form.SelecionarAAntecipar();
    EXPECT_TRUE(form.BtnAntecipar->isEnabled());

    form.QueryAntecipar.First();
    form.MarcarLinha();
    // A marked row with no register still gets the register warning, whether Antecipar is called
    // directly or the button is clicked.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.BtnAntecipar->click(); }), QStringList{"Informe o Caixa."});

    form.EditCaixa->setFocus();
    for (const auto &[tecla, texto] : {std::pair{Qt::Key_A, "a"}, std::pair{Qt::Key_2, "2"}, std::pair{Qt::Key_X, "x"}})
        kv::test::key(tecla, Qt::NoModifier, QString::fromLatin1(texto), form.EditCaixa);
    // Only the digit gets through; both letters are dropped.
    EXPECT_EQ(form.EditCaixa->Text(), "2");
    QString escolhido;
    {
        kv::ModalScript script;
        script.with<kv::FormBusca>([&](kv::FormBusca &f) {
            TDataSet *ds = f.DBGridB->DataSource()->DataSet();
            ASSERT_TRUE(ds->Locate("cxcod", 1));
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f.DBGridB);
        });
        // Space opens the register search. Choosing register 1 replaces the typed 2 and fills its
        // name.
        kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), form.EditCaixa);
        escolhido = form.EditCaixa->Text();
    }
    EXPECT_EQ(escolhido, "1");
    EXPECT_EQ(form.EditCaixaDes->Text(), "CAIXA LOJA");
}

// Each title type lists its own columns on both tabs; rates show ten
// decimals and the advance date is typed under its mask.
TEST_F(TelaAntecipacao, EachTitleTypeShowsItsColumnsAndRatesShowTenDecimals)
{
    TFormAntTit form;
    Seleciona(form);
    const auto visiveis = [](TDBGrid *g) {
        QStringList l;
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Columns(i)->Visible())
                l << g->Columns(i)->Title()->Caption();
        return l;
    };
    struct Caso {
        bool antecipados;
        int tipo;
        QStringList mostra, esconde;
        // For the list to advance, the counts follow from the fixture: two cheques for type 0, one
        // slip for type 1, none for type 2. The default of -1 marks the advanced tab, whose counts
        // are not checked.
        int titulos = -1;  // listed to advance: the cheques 901 and 902, the slip 903, no card
    };
    const Caso casos[] = {
        {false, 0, {"Nº.Cheque", "Banco", "Agência", "C.Corrente", "Vl.Taxa.Antecip", "Vl.Líquido"},
         {"%Taxa.Oper", "Vl.Taxa.Oper", "Cód.Cob", "Cobrança", "Nº.Documento"}, 2},
        {false, 1, {"Nº.Documento", "Banco", "Vl.Líquido"},
         {"Agência", "C.Corrente", "%Taxa.Oper", "Cód.Cob", "Nº.Cheque"}, 1},
        {false, 2, {"%Taxa.Oper", "Vl.Taxa.Oper", "Cód.Cob", "Cobrança", "Nº.Documento", "Banco"},
         {"Agência", "C.Corrente", "Nº.Cheque"}, 0},
        {true, 0, {"Nº.Cheque", "Banco", "Agência", "C.Corrente"},
         {"Vl.Taxa.Antecip", "Vl.Líquido", "Parc.", "%Taxa.Oper", "Cód.Cob"}},
        {true, 1, {"Nº.Documento", "Banco", "Vl.Taxa.Antecip", "Vl.Líquido"},
         {"Agência", "C.Corrente", "Parc.", "%Taxa.Oper", "Cobrança"}},
        {true, 2, {"Parc.", "%Taxa.Oper", "Vl.Taxa.Oper", "Cód.Cob", "Cobrança", "Vl.Líquido"},
         {"Agência", "C.Corrente"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.antecipados).arg(c.tipo).toStdString());
        const TFormAntTit::Filtros &f = c.antecipados ? form.FAntecipados : form.FAntecipar;
        f.RGTipoTitulo->SetItemIndex(c.tipo);
        // Each case reads only the grid of the tab whose type was changed.
        const QStringList v = visiveis(c.antecipados ? form.GradeAntecipados : form.GradeAntecipar);
        for (const QString &t : c.mostra)
            EXPECT_TRUE(v.contains(t)) << t.toStdString();
        for (const QString &t : c.esconde)
            EXPECT_FALSE(v.contains(t)) << t.toStdString();
        // Choosing the type ran the tab's selection.
        if (!c.antecipados)
            EXPECT_EQ(form.QueryAntecipar.RecordCount(), c.titulos);
    }

    form.FAntecipar.RGTipoTitulo->SetItemIndex(0);
    // The rate is typed with a decimal comma. Its display pads it to two integer digits and ten
    // decimals.
    form.EditTaxa->SetText("1,5");
    form.SelecionarAAntecipar();
    ASSERT_EQ(form.QueryAntecipar.RecordCount(), 2);
    EXPECT_EQ(form.QueryAntecipar.FieldByName("doctaxaantecip")->DisplayText(), "01,5000000000");
    EXPECT_EQ(form.QueryAntecipar.FieldByName("doctaxacartao")->DisplayText(), "00,0000000000");
    EXPECT_EQ(form.QueryAntecipar.FieldByName("docv")->DisplayText(), "1.000,00");
    // The advance date is typed under a day/month/year mask.
    EXPECT_EQ(form.QueryAntecipar.FieldByName("docantecipdt")->EditMask(), "!99/99/0000;1;_");
}

} // namespace
