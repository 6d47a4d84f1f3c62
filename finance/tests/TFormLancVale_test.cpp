// The voucher screen: a new voucher typed and saved, its alteration refused
// once settled, its deletion, and the two lists with their summary and
// print refusal.

#include "finance/receivables/TFormLancVale.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

namespace {

// Fixture on the receivables database support; its constructor seeds the partner, employee,
// collection type, voucher account and company that every test on the voucher screen relies on.
struct TelaVales : ::testing::Test, kv::test::BancoReceber {
    TelaVales()
    {
        // The sequence is set to 700 so that the next value taken is 701, the code the first test
        // expects for its new voucher. Employee 101 carries cost centre 3, the value the new
        // voucher's cost-centre field is expected to show. Collection type 5 has document kind
        // 'VL', which the search test later changes to stop it counting as a voucher. The voucher
        // account is set to 2, which "Novo" is expected to propose.
        tdb.exec("create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);"
                 "insert into par (parcod, pardes) values (60, 'JOAO FUNCIONARIO');"
                 "insert into fun (funparcod, funempparcod, funcentrocustocod) values (101, 10, 3);"
                 "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(5, 'VALE', 'VL', 'N', 'S', 'N', 'S');"
                 "update confconta set confcontavalecontacod = 2;");
        // The company row with its city is needed for the printed receipt, which is expected to
        // carry "SAO PAULO, ".
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
    }
};

TEST_F(TelaVales, ANewVoucherIsSavedListedAndDeleted)
{
    TFormLancVale form;
    // The clock is fixed so the time the screen stamps does not depend on when the test runs. The
    // due date still comes from the real current date plus ten days, so it always lies in the
    // future.
    form.Relogio = [] { return QDateTime(QDate(2026, 3, 25), QTime(14, 5)); };
    form.Show();
    form.tbNovoClick(nullptr);
    // Account 2 comes from the voucher account set in the fixture, and cost centre 3 from employee
    // 101's row.
    EXPECT_EQ(form.EditContaCod->Text(), "2");
    EXPECT_EQ(form.EditCCCod->Text(), "3");
    form.EditParCod->SetText("60");
    form.EditValor->SetText("150,00");
    form.EditTCCod->SetText("5");
    form.DTPVencimento->SetDate(QDate::currentDate().addDays(10));
    // The first save has no register, so it is refused with exactly one message; respondendo
    // answers "OK" and returns the texts that were shown.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); }), QStringList{"Informe o Caixa."});
    form.EditCxCod->SetText("2");
    form.tbGravarClick(nullptr);
    // 701 is one past the sequence value of 700 set in the fixture.
    EXPECT_EQ(form.Titulo, 701);
    EXPECT_EQ(form.EditCodigo->Text(), "701");
    // The saved document is expected to have type CRV, status LA, value 150, debtor 60 and voucher
    // kind FUN. The subquery follows doccxmvcod to the cash movement, which must sit in register
    // 2.
    EXPECT_EQ(noBanco("select concat_ws(' ', doctipo, docsta, docv, docdevparcod, doc_vale, (select cxmvcxcod from "
                      "cxmv where cxmvcod = doccxmvcod)) from doc"),
              "CRV LA 150 60 FUN 2");

    {
        // The print capture is scoped so it records only this one print; Faltam returns the
        // expected texts that are missing from the printout, so an empty list means every one of
        // them appeared.
        kv::test::ImpressaoRave impressao;
        form.tbImprimirClick(nullptr);
        ASSERT_EQ(impressao.impressoes.size(), 1);
        EXPECT_EQ(impressao.impressoes[0].arquivo, "Vale.RAV");
        EXPECT_EQ(impressao.Faltam({"RECIBO DE VALE", "701", "150,00", "JOAO FUNCIONARIO", "Devedor:", "ALUGUEL (OPERACIONAL)",
                                    "SAO PAULO, ", "ANA SOUZA"}),
                  QStringList{});
    }

    // With any date allowed, the open list holds the single voucher: a two-digit count of 01 and a
    // total of 150,00.
    form.Abertos.CheckQualquerData->SetChecked(true);
    form.SelecionarLista(false);
    EXPECT_EQ(form.Abertos.Resumo->Caption(), "Qt.Títulos: 01              Total: 150,00");
    // A double-click on the listed voucher shows it on the entry tab.
    form.MostraVale(0);
    // The list tab is made active first so the switch to the entry tab can be observed.
    form.PageControl1->SetActivePage(form.TabAbertos);
    form.Abertos.Grade->OnDblClick(form.Abertos.Grade);
    EXPECT_EQ(form.Titulo, 701);
    EXPECT_EQ(form.EditParCod->Text(), "60");
    EXPECT_EQ(form.PageControl1->ActivePage(), form.TabCadastro);
    form.Quitados.CheckQualquerData->SetChecked(true);
    form.SelecionarLista(true);
    // Nothing is settled yet, so the settled list is empty and printing it is refused with a
    // message.
    EXPECT_EQ(form.Quitados.Resumo->Caption(), "Qt.Títulos: 00              Total: 0,00");
    EXPECT_EQ(respondendo({"OK"}, [&] { form.ImprimirLista(true); }), QStringList{"Não há o que ser Impresso"});

    // Status AN is set directly in the database; the alteration must then be refused, and the
    // screen must not enter editing.
    tdb.exec("update doc set docsta = 'AN'");
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbAlterarClick(nullptr); }),
              QStringList{"Esse Vale possui títulos que já foram baixados.\n Não é possível fazer a alteração"});
    EXPECT_FALSE(form.Editando);
    // Advanced, its money is in the cash: the deletion is refused as well.
    EXPECT_EQ(respondendo({"&Sim", "OK"}, [&] { form.tbExcluirClick(nullptr); }).value(1),
              "Exclusão cancelada!\nEsta conta possui parcelas que já foram baixadas; primeiro, deve-se estornar a "
              "baixa destas parcelas !");
    // The refused deletion removed nothing: one receivable row, one cash movement, and the
    // document still AN.
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from cpr), (select count(*) from cxmv), docsta) from doc"),
              "1 1 AN");
    // With the status back to LA, a confirmed deletion removes the receivable and cash rows, marks
    // the document EX rather than deleting it, and resets the screen's voucher code to 0.
    tdb.exec("update doc set docsta = 'LA'");
    respondendo({"&Sim"}, [&] { form.tbExcluirClick(nullptr); });
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from cpr), (select count(*) from cxmv), docsta) from doc"),
              "0 0 EX");
    EXPECT_EQ(form.Titulo, 0);
}

// The search lists vouchers of every company and reopens the chosen one by
// its own code and company, which the alteration then keeps.
TEST_F(TelaVales, TheSearchReopensTheChosenVoucherWithItsCompany)
{
    // The voucher is saved under company 10 by a first screen in its own scope, so that screen is
    // gone before the search runs.
    int titulo = 0;
    {
        TFormLancVale form;
        form.Relogio = [] { return QDateTime(QDate(2026, 3, 25), QTime(14, 5)); };
        form.Show();
        form.tbNovoClick(nullptr);
        form.EditParCod->SetText("60");
        form.EditValor->SetText("150,00");
        form.EditTCCod->SetText("5");
        form.EditCxCod->SetText("2");
        form.DTPVencimento->SetDate(QDate::currentDate().addDays(10));
        form.tbGravarClick(nullptr);
        titulo = form.Titulo;
    }
    ASSERT_GT(titulo, 0);

    // The current company is switched to 20 to show that the search also lists vouchers of other
    // companies; it is restored right after the search.
    const int empresa = CodigoEmpresa;
    CodigoEmpresa = 20;
    TFormLancVale form;
    form.Show();
    QStringList listados;
    // Stands in for the choice dialog. It runs the search statement with "%" as its parameter and
    // records columns 0, 1 and 6 of each row as code/company/name. It returns false when nothing
    // is found; otherwise it hands back the first row as the user's choice.
    form.Escolhe = [&](const QString &sql, QStringList &linha) {
        auto q = AbreConsulta(sql, QStringLiteral("%"));
        for (q->First(); !q->Eof(); q->Next())
            listados << q->Fields()[0]->AsString() + "/" + q->Fields()[1]->AsString() + "/" + q->Fields()[6]->AsString();
        if (q->IsEmpty())
            return false;
        q->First();
        for (int i = 0; i < q->FieldCount(); ++i)
            linha << q->Fields()[i]->AsString();
        return true;
    };
    form.tbBuscarClick(nullptr);
    CodigoEmpresa = empresa;
    // Only the voucher saved under company 10 is listed, even though company 20 is current.
    EXPECT_EQ(listados, QStringList{QString::number(titulo) + "/10/JOAO FUNCIONARIO"});
    EXPECT_EQ(form.Titulo, titulo);
    // The reopened voucher keeps its own company, 10, not the current 20.
    EXPECT_EQ(form.Empresa, 10);
    EXPECT_EQ(form.EditParCod->Text(), "60");
    EXPECT_EQ(form.EditTCCod->Text(), "5");
    EXPECT_EQ(form.EditCxCod->Text(), "2");

    // A voucher whose collection type is not of the voucher kind is not one.
    tdb.exec("update tc set tctdoc = 'DH' where tccod = 5");
    // The list is cleared so that only the second search's rows are checked; once type 5 is no
    // longer of kind 'VL', nothing is listed.
    listados.clear();
    form.tbBuscarClick(nullptr);
    EXPECT_EQ(listados, QStringList{});
}

// The code fields' lookups: the partner of the chosen group only and
// active, the voucher accounts with group and side, voucher collection
// types, registers and cost centres of the company's last level; the shown
// voucher fills each description.
TEST_F(TelaVales, TheLookupsFollowTheGroupAndFillTheDescriptions)
{
    // Partner 62 is an active driver and 63 an inactive employee, while 60 is made active and an
    // employee. Accounts 1 and 2 are classified for employees. Cost centre 3 sits at level 2 and 4
    // at level 1, and the company's last level is set to 2.
    tdb.exec("insert into par (parcod, pardes, parsit) values (62, 'PEDRO MOTORISTA', 'A'), (63, 'INATIVO', 'I');"
             "update par set parsit = 'A' where parcod = 60;"
             "insert into fun (funparcod, funempparcod) values (60, 10), (63, 10);"
             "insert into mot (motparcod) values (62);"
             "update conta set contaclassif = 'FUNCIONARIO' where conta_id in (1, 2);"
             "insert into centro_custo (cc_id, cc_descricao, cc_codigo, cc_nivel) values (3, 'ADMINISTRATIVO', "
             "'1.1', 2), (4, 'GERAL', '1', 1);"
             "insert into conf (confempparcod, conf_nivel_maximo_cc) values (10, 2) on conflict (confempparcod) do "
             "update set conf_nivel_maximo_cc = 2;");
    TFormLancVale form;
    form.Show();
    // Mode 1 of SqlCodigo gives the by-code statement; the helper returns its value for the given
    // code as text, which is empty when the code is not found.
    const auto porCodigo = [&form](TEdit *e, int codigo) {
        QString sql;
        form.SqlCodigo(e, 1, sql);
        return RetornaValor(sql, codigo).toString();
    };
    // Mode 2 gives the search statement; the helper runs it with "%" and joins the first column of
    // every row with commas.
    const auto busca = [&form](TEdit *e) {
        QString sql;
        form.SqlCodigo(e, 2, sql);
        QStringList l;
        auto q = AbreConsulta(sql, QStringLiteral("%"));
        for (q->First(); !q->Eof(); q->Next())
            l << q->Fields()[0]->AsString();
        return l.join(u',');
    };
    EXPECT_EQ(busca(form.EditParCod), "101,60");  // 63 is inactive, 62 a driver
    // The group is switched to option 2 and its click handler is run. After that, only driver 62
    // is listed, and employee 60 is no longer found by code.
    form.RGGrupo->SetItemIndex(2);
    form.RGGrupo->OnClick(form.RGGrupo);
    EXPECT_EQ(busca(form.EditParCod), "62");
    EXPECT_EQ(porCodigo(form.EditParCod, 60), "");
    EXPECT_EQ(busca(form.EditContaCod), "2");  // 1 is an income account
    // The account's description carries its side, here "Credito".
    EXPECT_EQ(porCodigo(form.EditContaCod, 2), "ALUGUEL (OPERACIONAL) - Credito");
    EXPECT_EQ(busca(form.EditTCCod), "5");
    EXPECT_EQ(busca(form.EditCCCod), "3");
    // Cost centre 4 is at level 1, not the company's last level of 2, so it is not found by code.
    EXPECT_EQ(porCodigo(form.EditCCCod, 4), "");
    // Back to group 0, so partner 60 is valid for the voucher saved below.
    form.RGGrupo->SetItemIndex(0);

    form.tbNovoClick(nullptr);
    // "Novo" fills the descriptions of the proposed account and cost centre straight away.
    EXPECT_EQ(form.Descricoes.value(form.EditContaCod)->Text(), "ALUGUEL (OPERACIONAL) - Credito");
    EXPECT_EQ(form.Descricoes.value(form.EditCCCod)->Text(), "ADMINISTRATIVO");
    form.EditParCod->SetText("60");
    form.EditValor->SetText("10,00");
    form.EditTCCod->SetText("5");
    form.EditCxCod->SetText("2");
    form.DTPVencimento->SetDate(QDate::currentDate().addDays(10));
    form.tbGravarClick(nullptr);
    ASSERT_GT(form.Titulo, 0);
    // After saving, the partner, collection type and register descriptions are filled as well;
    // "BANCO CENTRAL" is expected for register 2.
    EXPECT_EQ(form.Descricoes.value(form.EditParCod)->Text(), "JOAO FUNCIONARIO");
    EXPECT_EQ(form.Descricoes.value(form.EditTCCod)->Text(), "VALE");
    EXPECT_EQ(form.Descricoes.value(form.EditCxCod)->Text(), "BANCO CENTRAL");
}

} // namespace
