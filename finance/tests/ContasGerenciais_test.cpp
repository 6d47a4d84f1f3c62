// The chart of management accounts: the reserved reversal account, the
// order of the refusals of an account in use, a new account's flags, the
// search with its credit/debit suffix and inactive rows in red, the printed
// chart and the runner report; and the main groups above the account
// groups, which stay while an account group uses them.

#include "finance/TDMFin.h"
#include "finance/payables/TFormConta.h"
#include "finance/payables/TFormGrupoPrinc.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasGravacao.h"
#include "core/TFormL2.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/ImpressaoRave.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ContasGerenciais : ::testing::Test, kv::test::BancoCaixa {
    TDMFin modulo;
    std::unique_ptr<TFormConta> form;

    ContasGerenciais()
    {
        // Company 10 with its city; the printed chart test expects the date parameter to begin
        // with this city's name.
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        // Accounts 5 and 6 are the reversal account in upper and in mixed case, both in group 1; 7
        // is inactive ('I') in the new group 5; 8 is active and used nowhere, the free account for
        // deletions. The sequence set to 8 makes the next new account id 9.
        tdb.exec("insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (5, 'DESPESAS GERAIS', '2');"
                 "insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo, "
                 "conta_tipo_conta, conta_status) values "
                 "(5, 'ESTORNO BAIXA', '9.1', 1, 'S', 'V', 'A'), (6, 'Estorno Baixa', '9.2', 1, 'S', 'V', 'A'), "
                 "(7, 'ENERGIA', '2.2', 5, 'D', 'F', 'I'), (8, 'LIVRE', '2.3', 5, 'D', 'V', 'A');"
                 "select setval('seq_conta', 8);");
    }
    // Builds the screen only after the fixture rows exist and shows it as the active window; every
    // test that touches form must call this first, since form stays empty until then.
    void abre()
    {
        form = std::make_unique<TFormConta>();
        kv::test::showActive(form.get());
    }
    // Makes one account the current record for the toolbar buttons: QueryConta is closed, given
    // the id as its only parameter and reopened, because a new parameter value only takes effect
    // on a fresh open.
    void carrega(int conta)
    {
        modulo.QueryConta.Close();
        modulo.QueryConta.Params[0].SetAsInteger(conta);
        modulo.QueryConta.Open();
    }
};

TEST_F(ContasGerenciais, TheReversalAccountCanBeNeitherAlteredNorDeletedWhateverItsCase)
{
    abre();
    // One typed through the form, stored upper case; one written in mixed
    // case by some other path.
    form->tbNovo->Click();
    // The description is typed into the focused edit rather than set on the field, so the
    // upper-casing seen below comes from the screen's own input path.
    form->DBEdit1->setFocus();
    kv::test::type(QStringLiteral("Estorno Baixa"));
    modulo.QueryConta.FieldByName("conta_codigo")->SetAsString("9.3");
    modulo.QueryConta.FieldByName("conta_gc_id")->SetAsInteger(1);
    modulo.QueryConta.FieldByName("conta_tipo_conta")->SetAsString("V");
    form->tbGravar->Click();
    const int digitada = noBanco("select conta_id from conta where conta_codigo = '9.3'").toInt();
    EXPECT_EQ(noBanco("select conta_descricao from conta where conta_codigo = '9.3'"), "ESTORNO BAIXA");
    // Covers both stored spellings and the one just saved, so the refusal must match the
    // description however its case was written.
    for (int conta : {5, 6, digitada}) {
        SCOPED_TRACE(conta);
        carrega(conta);
        EXPECT_EQ(respondendo({"&OK"}, [&] { form->tbAlterar->Click(); }),
                  QStringList{QString::fromUtf8("Essa conta não pode ser alterada")});
        // Still browsing shows the refusal came before the dataset entered edit mode, not after a
        // cancelled edit.
        EXPECT_EQ(modulo.QueryConta.State(), dsBrowse);
        EXPECT_EQ(respondendo({"&OK"}, [&] { form->tbExcluir->Click(); }),
                  QStringList{QString::fromUtf8("Essa conta não pode ser excluida")});
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from conta where conta_id = %1").arg(conta)), "1");
    }
}

TEST_F(ContasGerenciais, AnAccountInUseIsRefusedByTheFirstUseFoundAndAFreeOneAfterConfirmation)
{
    // Account 2 is used by a bonus type and by a title, account 3 by a title and an invoice
    // operation, and account 1 by an invoice operation. With the expected messages this fixes the
    // order: bonus types before titles, invoice operations before titles.
    tdb.exec("insert into tbon (tboncod, tbondes, tbon_conta_id) values (1, 'BONUS', 2);"
             "insert into cpr (cprempparcod, cprcod, cpr_conta_id) values (10, 1, 2), (10, 2, 3);"
             "insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfnat, opnfsta, opnfesp, opnf_conta_id) values "
             "(1, 'VENDA', 'VE', 'S', 'A', 'NF', 1), (2, 'DEVOLUCAO', 'DV', 'E', 'A', 'NF', 3)");
    // Posts a movement on account 4, its only use here, so the movement refusal is reached on its
    // own.
    Movimento(1, 1, "TR", 4, "10.00", "2026-03-11");
    abre();
    const struct {
        int conta;
        const char *resposta, *mostrado;
        bool fica;
    } casos[] = {
        // Used by a bonus type and by a title: only the bonus type is named.
        {2, "&OK", "Exclusão Rejeitada. Esta Conta está sendo utilizada em Tipos de Bônus!", true},
        {3, "&OK", "Exclusão Rejeitada. Esta Conta está sendo utilizada em Operações da Nota Fiscal!", true},
        {1, "&OK", "Exclusão Rejeitada. Esta Conta está sendo utilizada em Operações da Nota Fiscal!", true},
        {4, "&OK", "Exclusão Rejeitada. Esta Conta está sendo utilizada em Movimentos!", true},
        {8, "&Não", "tem certeza que deseja excluir A Conta\n\"LIVRE\"?", true},
        {8, "&Sim", "tem certeza que deseja excluir A Conta\n\"LIVRE\"?", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mostrado);
        carrega(c.conta);
        EXPECT_EQ(respondendo({c.resposta}, [&] { form->tbExcluir->Click(); }),
                  QStringList{QString::fromUtf8(c.mostrado)});
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from conta where conta_id = %1").arg(c.conta)),
                  c.fica ? "1" : "0");
    }
    // A title alone refuses with its own message.
    tdb.exec("update tbon set tbon_conta_id = null; delete from opnf");
    carrega(2);
    EXPECT_EQ(respondendo({"&OK"}, [&] { form->tbExcluir->Click(); }),
              QStringList{QString::fromUtf8("Exclusão Rejeitada. Esta Conta está sendo utilizada em Contas!")});
}

// Another workstation posts a movement to the account while the question is
// shown: the check before it found nothing, and the deletion is refused all
// the same in the screen's words; the account stays, and no movement is left
// naming an account that is gone.
TEST_F(ContasGerenciais, AnAccountTakenIntoUseWhileTheQuestionIsShownStays)
{
    abre();
    carrega(8);
    kv::ModalScript script;
    // Runs when the first dialog, the confirmation, appears: the movement is written between the
    // earlier usage check and the answer Yes, and the second dialog is then answered OK.
    script.call([&](QDialog &d) {
        Movimento(1, 1, "TR", 8, "10.00", "2026-03-11");
        kv::ModalAnswer::press(QStringLiteral("&Sim")).apply(d);
    });
    script.press("&OK");
    form->tbExcluir->Click();
    ASSERT_EQ(script.shown().size(), 2u);
    // endsWith rather than equality, since only the closing words of the database's refusal are
    // fixed here.
    EXPECT_TRUE(script.shown()[1].text.endsWith(
        QString::fromUtf8("Exclusão Rejeitada. Esta Conta está sendo utilizada em Movimentos!")))
        << script.shown()[1].text.toStdString();
    EXPECT_EQ(noBanco("select count(*) from conta where conta_id = 8"), "1");
    // Checks that no movement was left pointing at a missing account, in case the deletion had
    // gone through.
    EXPECT_EQ(noBanco("select count(*) from cxmv where cxmv_conta_id not in (select conta_id from conta)"), "0");
}

TEST_F(ContasGerenciais, ANewAccountSavedAsItComesHasEveryScreenFlagAndIsActive)
{
    abre();
    form->tbNovo->Click();
    // The operations and cash flow boxes start checked on a new record, while DBCheckBox1 starts
    // unchecked.
    EXPECT_TRUE(form->DBCheckOPNF->Checked());
    EXPECT_TRUE(form->DBFluxocaixa->Checked());
    EXPECT_FALSE(form->DBCheckBox1->Checked());
    modulo.QueryConta.FieldByName("conta_descricao")->SetAsString("TELEFONE");
    modulo.QueryConta.FieldByName("conta_codigo")->SetAsString("2.4");
    modulo.QueryConta.FieldByName("conta_gc_id")->SetAsInteger(5);
    modulo.QueryConta.FieldByName("conta_tipo_conta")->SetAsString("F");
    form->tbGravar->Click();
    // With the sequence at 8 the id is 9, the status defaults to A, and each of the six screen
    // flags and the cash flow flag is S. The DRE flag is left null, which coalesce shows as '-'.
    EXPECT_EQ(noBanco("select concat_ws(' ', conta_id, conta_status, conta_showtela_opnf, conta_showtela_cpr, "
                      "conta_showtela_cxmv, conta_showtela_estorno, conta_showtela_antecipacao, "
                      "conta_showtela_renegociacao, contaapresentafluxocaixa, coalesce(contamostradre, '-')) "
                      "from conta where conta_descricao = 'TELEFONE'"),
              "9 A S S S S S S S -");
}

TEST_F(ContasGerenciais, EachAccountShowsItsGroupAndItsBalanceLineBesideTheCodes)
{
    tdb.exec("insert into contabalgerenc (contabalgerenccod, contabalgerencdescricao) values "
             "(3, 'DESPESAS OPERACIONAIS');"
             "update conta set conta_contabalgerenccod = 3 where conta_id = 7;"
             "update conta set conta_contabalgerenccod = 99 where conta_id = 2");
    abre();
    const struct {
        int conta;
        const char *grupo, *linha;
    } casos[] = {{7, "DESPESAS GERAIS", "DESPESAS OPERACIONAIS"},
                 // A line that no longer exists and no line at all leave it empty.
                 {2, "OPERACIONAL", ""},
                 {8, "DESPESAS GERAIS", ""},
                 {7, "DESPESAS GERAIS", "DESPESAS OPERACIONAIS"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.conta);
        carrega(c.conta);
        EXPECT_EQ(form->EditGrupo_ContaDes->Text(), c.grupo);
        EXPECT_EQ(form->EditContaBalGerencDes->Text(), c.linha);
    }
}

TEST_F(ContasGerenciais, SearchNamesTheSideOfEachAccountAndPaintsTheInactiveRed)
{
    abre();
    QStringList linhas;
    kv::ModalScript script;
    // Runs against the lookup form while it is open: it checks that status 'I' is painted red,
    // then collects description, type and status for each row.
    script.with<TFormL2>([&](TFormL2 &f) {
        EXPECT_EQ(f.CampoCor.toLower(), "status");
        EXPECT_EQ(f.ValoresCor[0], "I");
        EXPECT_EQ(f.CoresCor[0], clRed);
        for (f.QueryLoc.First(); !f.QueryLoc.Eof(); f.QueryLoc.Next())
            linhas << f.QueryLoc.Fields()[1]->AsString() + '|' + f.QueryLoc.Fields()[2]->AsString() + '|'
                          + f.QueryLoc.Fields()[3]->AsString();
        ASSERT_TRUE(f.QueryLoc.Locate(QStringLiteral("conta_id"), 7));
        // Press and release of Return are sent to the grid as a real key would arrive, picking
        // account 7 and closing the lookup.
        for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent tecla(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(f.DBGridB, &tecla);
        }
    });
    form->tbBuscar->Click();
    // The lookup writes the statement's texts in capitals; the data keep
    // their own case.
    linhas.sort();
    // Type D gets the suffix DEBITO and the others CREDITO; F reads FIXAS and V VARIÁVEIS. Rows
    // without a status show an empty last column.
    EXPECT_EQ(linhas, QStringList({"ALUGUEL - DEBITO|VARIÁVEIS|", "ENERGIA - DEBITO|FIXAS|I",
                                   "ESTORNO BAIXA - DEBITO|VARIÁVEIS|A", "Estorno Baixa - DEBITO|VARIÁVEIS|A",
                                   "LIVRE - DEBITO|VARIÁVEIS|A", "TRANSFERENCIA ENTRADA - CREDITO|VARIÁVEIS|",
                                   "TRANSFERENCIA SAIDA - DEBITO|VARIÁVEIS|", "VENDAS - CREDITO|VARIÁVEIS|"}));
    EXPECT_EQ(modulo.QueryConta.FieldByName("conta_id")->AsInteger(), 7);
}

TEST_F(ContasGerenciais, PrintedChartListsEachGroupWithItsAccounts)
{
    kv::test::ImpressaoRave impressao;
    abre();
    form->tbListagem->Click();
    // ImpressaoRave records each report run instead of printing it, so the count shows that
    // exactly one listing was produced.
    ASSERT_EQ(impressao.impressoes.size(), 1);
    const auto &relatorio = impressao.impressoes[0];
    EXPECT_EQ(relatorio.arquivo, "RelPlanoConta.RAV");
    EXPECT_EQ(relatorio.nomes, QStringList{"Data"});
    EXPECT_TRUE(relatorio.valores.value(0).startsWith("SAO PAULO, ")) << relatorio.valores.value(0).toStdString();
    // Faltam returns the expected texts that are absent from the printed text, so an empty list
    // means the title and the date both appear.
    EXPECT_EQ(impressao.Faltam({"Plano de Contas Gerenciais", relatorio.valores.value(0)}), QStringList{});
    // Group 1's accounts by code, then group 5's.
    qsizetype desde = 0;
    for (const char *linha : {"OPERACIONAL", "VENDAS", "ALUGUEL", "TRANSFERENCIA ENTRADA", "TRANSFERENCIA SAIDA",
                              "ESTORNO BAIXA", "DESPESAS GERAIS", "ENERGIA", "LIVRE"}) {
        // Each name is searched from where the previous one was found, so a name printed earlier
        // than expected is not found and the check fails.
        const qsizetype achado = relatorio.texto.indexOf(QString::fromLatin1(linha), desde);
        EXPECT_GE(achado, 0) << linha << " missing or out of order\n" << relatorio.texto.toStdString();
        // std::max keeps the search position when a name is missing, since indexOf then returns
        // -1.
        desde = std::max(achado, desde);
    }
    // Both report queries must be closed again once printing is done.
    EXPECT_FALSE(form->QueryGC.Active() || form->QRelConta.Active());

    // With no groups or accounts left, the listing warns and prints nothing; the count stays at
    // the single earlier run.
    tdb.exec("delete from conta; delete from grupo_conta");
    EXPECT_EQ(respondendo({"&OK"}, [&] { form->tbListagem->Click(); }),
              QStringList{QString::fromUtf8("Nestas condições não há o que ser impresso.")});
    EXPECT_EQ(impressao.impressoes.size(), 1);
}

TEST_F(ContasGerenciais, RunnerReportCarriesTheUsersIdBehindTheSessionUser)
{
    QStringList chamada;
    // Replaces the report runner and records its four arguments: report name, parameter string,
    // output mode and flag.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &fl) {
        chamada = {r, p, f, fl};
    };
    abre();
    form->tbImpr->Click();
    // Cleared right after the click so no later test calls a lambda that captures this test's
    // local list.
    kv::ExecutaRelatorioJasperHook = nullptr;
    // The parameter string is compared verbatim, including its leading space and both P_USU
    // entries.
    EXPECT_EQ(chamada, QStringList({"th_contas_gerenciais", " P_USU=101 P_USU=1", "VIS", "N"}));
}

struct GruposPrincipais : ::testing::Test, kv::test::BancoCaixa {
    GruposPrincipais()
    {
        // Three main groups, with the sequence at 3 so the next one gets id 4; group 1 is given to
        // account group 1 and is therefore in use.
        tdb.exec("insert into grupo_princ (gp_id, gp_descricao, gp_codigo) values (1, 'RECEITAS', 'A'), "
                 "(2, 'DESPESAS', 'B'), (3, 'ATIVO', 'C'); select setval('seq_gp', 3);"
                 "update grupo_conta set gc_gp_id = 1 where gc_id = 1");
    }
};

TEST_F(GruposPrincipais, AGroupInUseIsRefusedWithoutConfirmationAndAFreeOneDeletedOnYes)
{
    auto form = std::make_unique<TFormGrupoPrinc>();
    kv::test::showActive(form.get());
    const struct {
        int grupo;
        const char *resposta, *mostrado, *restam;
    } casos[] = {
        {1, "&OK", "Exclusão Rejeitada. Grupo Principal está sendo utilizado em Grupo de Contas!", "1 2 3"},
        {2, "&Não", "tem certeza que deseja excluir o Grupo Principal\n\"DESPESAS\"?", "1 2 3"},
        {2, "&Sim", "tem certeza que deseja excluir o Grupo Principal\n\"DESPESAS\"?", "1 3"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mostrado);
        // Reopens the form's query with the group id as its only parameter so that group becomes
        // the current record.
        form->QueryCadastro.Close();
        form->QueryCadastro.Params[0].SetAsInteger(c.grupo);
        form->QueryCadastro.Open();
        EXPECT_EQ(respondendo({c.resposta}, [&] { form->tbExcluir->Click(); }),
                  QStringList{QString::fromUtf8(c.mostrado)});
        EXPECT_EQ(noBanco("select string_agg(gp_id::text, ' ' order by gp_id) from grupo_princ"),
                  QString::fromLatin1(c.restam));
    }
}

// Another workstation files an account group under the main group while
// the question is shown: the main group stays, with the refusal, and no
// account group is left pointing to nothing.
TEST_F(GruposPrincipais, AGroupTakenIntoUseWhileTheQuestionIsShownStays)
{
    auto form = std::make_unique<TFormGrupoPrinc>();
    kv::test::showActive(form.get());
    form->QueryCadastro.Close();
    form->QueryCadastro.Params[0].SetAsInteger(2);
    form->QueryCadastro.Open();
    kv::ModalScript script;
    // Inserts account group 41 under main group 2 after the usage check has passed and before Yes
    // is pressed.
    script.call([&](QDialog &d) {
        tdb.exec("insert into grupo_conta (gc_id, gc_descricao, gc_codigo, gc_gp_id) values (41, 'FRETES', '4', 2)");
        kv::ModalAnswer::press(QStringLiteral("&Sim")).apply(d);
    });
    script.press("&OK");
    form->tbExcluir->Click();
    ASSERT_EQ(script.shown().size(), 2u);
    // The check before the question found nothing: the database's refusal,
    // naming the account groups.
    EXPECT_TRUE(script.shown()[1].text.endsWith(
        QString::fromUtf8("Exclusão Rejeitada. Registro em uso em Grupo de Contas (Grupo Principal 2).")))
        << script.shown()[1].text.toStdString();
    EXPECT_EQ(noBanco("select string_agg(gp_id::text, ' ' order by gp_id) from grupo_princ"), "1 2 3");
    // Null parent ids are excluded, so only an account group pointing at a deleted main group
    // would count.
    EXPECT_EQ(noBanco("select count(*) from grupo_conta where gc_gp_id is not null and gc_gp_id not in (select gp_id "
                      "from grupo_princ)"),
              "0");
}

TEST_F(GruposPrincipais, ANewGroupIsKeyedFromItsSequenceAndTheListingOrdersByDescription)
{
    auto form = std::make_unique<TFormGrupoPrinc>();
    kv::test::showActive(form.get());
    form->tbNovo->Click();
    form->QueryCadastro.FieldByName("gp_descricao")->SetAsString("PASSIVO");
    form->QueryCadastro.FieldByName("gp_codigo")->SetAsString("D");
    form->tbGravar->Click();
    // The sequence was set to 3, so the new group's key is 4, whatever code it was given.
    EXPECT_EQ(noBanco("select gp_id from grupo_princ where gp_codigo = 'D'"), "4");

    QStringList linhas;
    // The listing hook walks the query it is handed and collects the description column of each
    // row instead of showing it.
    kv::MostraListagem = [&](kv::DadosListagem &d) {
        for (d.consulta->First(); !d.consulta->Eof(); d.consulta->Next())
            linhas << d.consulta->Fields()[1]->AsString();
    };
    form->tbListagem->Click();
    kv::MostraListagem = {};
    // Ordered by description; ordered by code the list would read RECEITAS, DESPESAS, ATIVO,
    // PASSIVO.
    EXPECT_EQ(linhas, QStringList({"ATIVO", "DESPESAS", "PASSIVO", "RECEITAS"}));
}

} // namespace
