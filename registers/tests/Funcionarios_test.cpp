// The employee register: the partner and employee rows saved together with
// the new code, the document rules, the delete refusals in their order, the
// payroll tab behind its right, the cost centres of the deepest level, the
// list with its filters and its report, and the link to the users form.

#include "registers/tests/ApoioPessoal.h"

#include "core/Documentos.h"
#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TFormFun.h"
#include "shell/AjustesSessao.h"

namespace {

// Three cost centres form one chain of levels 0, 1 and 2, and the deepest level is set to 2;
// partner 102 is inactive, all three employees belong to company 10, and employee 101 has the
// login 'ana'. The partner sequence is left at 600 so new partners start at 601.
struct Funcionarios : kv::test::BancoPessoal {
    Funcionarios()
    {
        tdb.exec(R"(insert into depe values (1, 'VENDAS'), (2, 'COMPRAS');
            insert into sece values (1, 1, 'BALCAO'), (2, 1, 'COMPRADORES');
            insert into cbo values (252105, 'ADMINISTRADOR');
            insert into func (funccod, funcdes, funcsigla, funccbocod) values (1, 'GERENTE', 'GE', 252105);
            insert into cx (cxcod, cxdes) values (1, 'CAIXA UM');
            insert into centro_custo values (1, 'A', 'ADMINISTRATIVO', null, 0, 'S'),
                (2, 'A.1', 'PESSOAL', 1, 1, 'S'), (3, 'A.1.1', 'FOLHA', 2, 2, 'S');
            insert into par (parcod, pardes, parfan, parmuncod, parsit) values (100, 'SUPORTE', 'SUPORTE', 3550308, 'A'),
                (102, 'BRUNO', 'BRUNO', 3550308, 'I');
            insert into fun (funparcod, funempparcod, funsecedepecod, funadmissao) values (100, 10, 1, '2019-01-01'),
                (101, 10, 1, '2020-03-01'), (102, 10, 2, '2023-05-01');
            insert into usu (usuid, usufunparcod, usulogin) values (1, 101, 'ana');
            update par set parsit = 'A' where parcod = 101;
            select setval('seq_par', 600);)");
        NivelMaximoCentroCusto = 2;
        abre();
    }
    // The deepest cost-centre level is a shared setting, put back so later tests do not inherit 2.
    ~Funcionarios() override { NivelMaximoCentroCusto = 0; }

    void abre()
    {
        // Opens the form through the screen registry and makes the global FormFun the active
        // window, which typing and focus checks need.
        kv::MostraTela(QStringLiteral("TFormFun"));
        kv::test::showActive(FormFun);
    }
    TField *par(const char *c) const { return FormFun->QueryPar.FieldByName(QString::fromLatin1(c)); }
    TField *fun(const char *c) const { return FormFun->QueryFun.FieldByName(QString::fromLatin1(c)); }
    // Reopens the employee query with its first parameter set to the partner code; which company's
    // row comes back is decided by the form's query.
    void carrega(int codigo)
    {
        FormFun->QueryFun.Close();
        FormFun->QueryFun.Params[0].SetAsInteger(codigo);
        FormFun->QueryFun.Open();
    }
    // Starts a new employee and fills every field the save checks; cost centre 3 is the only one
    // at the deepest level.
    void novo(const char *documento)
    {
        FormFun->tbNovo->Click();
        par("parcnpjcpf")->SetAsString(documento);
        par("pardes")->SetAsString("CARLA SOUZA");
        par("parrg")->SetAsString("12345678");
        par("parmuncod")->SetAsInteger(3550308);
        for (const auto &[coluna, valor] : {std::pair{"funfunccod", 1}, std::pair{"funsecedepecod", 1},
                                           std::pair{"funsececod", 1}, std::pair{"funcxcod", 1},
                                           std::pair{"funcentrocustocod", 3}})
            fun(coluna)->SetAsInteger(valor);
    }
};

TEST_F(Funcionarios, NewEmployeeIsSavedWithItsNewPartnerCodeInItsRow)
{
    // With the check-digit setting on for company 10, the new code is CodigoComDV of the sequence
    // value: of 601 for the first case and of 602 for the second.
    tdb.exec("update conf set conf_usa_dv_kor_par = 'S' where confempparcod = 10");
    const struct {
        const char *documento, *guardado;
        int sequencia;
    } casos[] = {
        {"529.982.247-25", "52998224725", 601},
        // An employee without a document: "*" is neither checked nor reduced.
        {"*", "*", 602},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.documento);
        novo(c.documento);
        // The employee row is posted before the partner has its code.
        EXPECT_EQ(fun("funparcod")->AsInteger(), 0);
        EXPECT_TRUE(mensagens([] { FormFun->tbGravar->Click(); }).isEmpty());
        const int codigo = CodigoComDV(c.sequencia);
        // The document is stored as digits only, the fantasy name copied from the description, the
        // company 10 and the registering user 101 taken from the session, and the register date
        // set to today.
        EXPECT_EQ(noBanco(QStringLiteral("select parcnpjcpf || ' ' || parfan || ' ' || funempparcod || ' ' || "
                                         "funusucad || ' ' || (fundcad = current_date) from par join fun on funparcod "
                                         "= parcod where parcod = %1")
                              .arg(codigo)),
                  QString::fromLatin1(c.guardado) + " CARLA SOUZA 10 101 true");
        // After a successful save the employee query is back to browsing.
        EXPECT_EQ(FormFun->QueryFun.State(), dsBrowse);
    }
}

// The document typed in its box shows through its mask, also after the RG
// is typed (entering it drops the document's mask from the field); a save
// that fails gives the box back as it showed, and the next save stores the
// digits.
TEST_F(Funcionarios, ATypedDocumentIsGivenBackThroughItsMaskWhenASaveFails)
{
    novo("*");
    // Types as a user would: focus must truly land on the box, checked after events are processed,
    // the text replaces the selection, and Tab leaves the box so its exit handling runs.
    const auto digita = [](TDBEdit *caixa, const QString &texto) {
        kv::test::showActive(FormFun);
        FormFun->PageControl1->SetActivePageIndex(0);
        caixa->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), caixa);
        caixa->selectAll();
        kv::test::type(texto);
        kv::test::key(Qt::Key_Tab);
        QCoreApplication::processEvents();
    };
    digita(FormFun->DBEditParCNPJCPF, QStringLiteral("52998224725"));
    digita(FormFun->DBEditParRG, QStringLiteral("87654321"));
    ASSERT_EQ(FormFun->DBEditParCNPJCPF->displayText(), "529.982.247-25");

    // A check added as not valid refuses only new employee rows, so the save fails at the database
    // after the screen's own checks pass.
    tdb.exec("alter table fun add constraint recusa_teste check (funparcod < 0) not valid");
    EXPECT_EQ(mensagens([] { FormFun->tbGravar->Click(); }, {"&OK"}).size(), 1);
    // The failed save leaves the partner in insert state, its box still masked and editable.
    EXPECT_EQ(FormFun->QueryPar.State(), dsInsert);
    EXPECT_EQ(FormFun->DBEditParCNPJCPF->displayText(), "529.982.247-25");
    EXPECT_FALSE(FormFun->DBEditParCNPJCPF->isReadOnly());

    tdb.exec("alter table fun drop constraint recusa_teste");
    EXPECT_TRUE(mensagens([] { FormFun->tbGravar->Click(); }).isEmpty());
    // The partner lands at 601 with the document's digits and the RG, both typed before the
    // failure.
    EXPECT_EQ(noBanco("select parcnpjcpf || ' ' || parrg from par where parcod = 601"), "52998224725 87654321");
}

TEST_F(Funcionarios, DeleteRefusalsRunInOrderAndOnlyAFreeEmployeeRowGoes)
{
    // Each of the four tables names employee 102, so each refusal is met in turn.
    tdb.exec(R"(insert into gce (gceempparcod, gcefunparcod, gcecatcod) values (10, 102, 1);
        insert into pc (pccod, pcempparcod, pcaltusuparcod) values (1, 10, 102);
        insert into nf (nfcod, nfempparcod, nfnum, nfparcod, nfserie, nfcadusuparcod) values (1, 10, 1, 5, '1', 102);
        insert into cpr (cprempparcod, cprcod, cprfunparcod) values (10, 1, 102);)");
    const struct {
        int funcionario;
        const char *mensagem;
        const char *libera;
    } casos[] = {
        {102, "Exclusão Rejeitada. Funcionário está sendo utilizado em Gerentes de Categorias!", "delete from gce"},
        {102, "Exclusão Rejeitada. Funcionário está sendo utilizado em Pedidos de Compra!", "delete from pc"},
        {102, "Exclusão Rejeitada. Funcionário está sendo utilizado em Notas Fiscais!", "delete from nf"},
        {102, "Exclusão Rejeitada. Funcionário está sendo utilizado em Contas a Pagar e a Receber!", "delete from cpr"},
        // Nothing uses the logged-in user's employee, and still it stays.
        {101, "Não se pode excluir este funcionário porque ele está logado nesta sessão.", "select 1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        carrega(c.funcionario);
        // The first dialog is the delete confirmation, answered Sim; the second is the refusal,
        // closed with OK.
        const QStringList vistas = mensagens([] { FormFun->tbExcluir->Click(); }, {"&Sim", "OK"});
        ASSERT_EQ(vistas.size(), 2);
        EXPECT_EQ(vistas[1], QString::fromUtf8(c.mensagem));
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from fun where funparcod = %1").arg(c.funcionario)), "1");
        // Removing this blocker lets the next check be the first to refuse, which proves the
        // order; the last case's statement changes nothing.
        tdb.exec(QString::fromLatin1(c.libera));
    }
    carrega(102);
    mensagens([] { FormFun->tbExcluir->Click(); }, {"&Sim"});
    EXPECT_EQ(noBanco("select count(*) from fun where funparcod = 102"), "0");
    // Only the employee row goes; partner 102 stays.
    EXPECT_EQ(noBanco("select count(*) from par where parcod = 102"), "1");
}

// An employee is one row per company: the screen shows and deletes this
// company's row, asks for this company's documents, and keeps the last row
// of an employee whose login still names him.
TEST_F(Funcionarios, TheScreenWorksOnThisCompanysRowAndALoginKeepsTheLastOne)
{
    // Bruno now has rows in companies 20 and 10, with company 20's invoice and a login naming him.
    tdb.exec(R"(delete from fun where funparcod = 102;
        insert into fun (funparcod, funempparcod, funsecedepecod, funadmissao) values (102, 20, 1, '2024-01-01'),
            (102, 10, 2, '2023-05-01');
        insert into nf (nfcod, nfempparcod, nfnum, nfparcod, nfserie, nfcadusuparcod) values (1, 20, 1, 5, '1', 102);
        insert into usu (usuid, usufunparcod, usulogin) values (2, 102, 'bruno');)");
    carrega(102);
    // Company 10's row is the one loaded, told apart by its department 2.
    EXPECT_EQ(fun("funempparcod")->AsInteger(), 10);
    EXPECT_EQ(fun("funsecedepecod")->AsInteger(), 2);
    // The other company's invoice and his login (he stays on company 20's
    // roll) leave this company's row free.
    mensagens([] { FormFun->tbExcluir->Click(); }, {"&Sim"});
    // Deleted without a refusal, so only the company 20 row remains.
    EXPECT_EQ(noBanco("select string_agg(funempparcod::text, ',') from fun where funparcod = 102"), "20");

    // Switching the session company makes company 20's row the one shown; now that company's
    // invoice refuses first, then the login.
    CodigoEmpresa = 20;
    const struct {
        const char *mensagem, *libera;
    } casos[] = {
        {"Exclusão Rejeitada. Funcionário está sendo utilizado em Notas Fiscais!", "delete from nf"},
        {"Exclusão Rejeitada. Funcionário possui login de acesso ao sistema!", "delete from usu where usuid = 2"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        carrega(102);
        ASSERT_EQ(fun("funempparcod")->AsInteger(), 20);
        const QStringList vistas = mensagens([] { FormFun->tbExcluir->Click(); }, {"&Sim", "OK"});
        ASSERT_EQ(vistas.size(), 2);
        EXPECT_EQ(vistas[1], QString::fromUtf8(c.mensagem));
        EXPECT_EQ(noBanco("select count(*) from fun where funparcod = 102"), "1");
        tdb.exec(QString::fromLatin1(c.libera));
    }
    carrega(102);
    mensagens([] { FormFun->tbExcluir->Click(); }, {"&Sim"});
    EXPECT_EQ(noBanco("select count(*) from fun where funparcod = 102"), "0");
}

TEST_F(Funcionarios, PayrollTabShowsOnlyWithTheSpecialRight)
{
    EXPECT_FALSE(FormFun->TabFolha->TabVisible());
    // The right is read when the form is built, so the form is destroyed and opened again after
    // user 101 is granted it.
    delete FormFun;
    tdb.exec("insert into privesp values (101, 'PERMITIR_ACESSO_DADOS_FOLHA_PAGAMENTO')");
    abre();
    EXPECT_TRUE(FormFun->TabFolha->TabVisible());
}

TEST_F(Funcionarios, CostCentreLookupOffersOnlyTheDeepestLevel)
{
    QString porCodigo, busca;
    // Mode 1 gives the statement that checks a typed code and mode 2 the one that lists for the
    // search; both come back as text and are run below.
    FormFun->RetornaSQL(FormFun->DBEditCC, 1, porCodigo);
    FormFun->RetornaSQL(FormFun->DBEditCC, 2, busca);
    for (const auto &[codigo, oferecido] : {std::pair{1, false}, std::pair{2, false}, std::pair{3, true}})
        EXPECT_EQ(ExisteRegistro(porCodigo, codigo), oferecido) << codigo;
    const auto lista = AbreConsulta(busca, QStringLiteral("%"));
    EXPECT_EQ(lista->RecordCount(), 1);
    EXPECT_EQ(lista->FieldByName("codigo")->AsInteger(), 3);

    // A centre of another level typed and saved at once is refused.
    novo("529.982.247-25");
    fun("funcentrocustocod")->SetAsInteger(2);
    // With focus left on the centre box the save meets the code check and stops; no partner above
    // 600 is written.
    FormFun->DBEditCC->SetFocus();
    EXPECT_EQ(mensagens([] { FormFun->tbGravar->Click(); }, {"OK"}),
              QStringList{"Código \"Centro de Custo\" inexistente!"});
    EXPECT_EQ(noBanco("select count(*) from par where parcod > 600"), "0");
}

TEST_F(Funcionarios, ListFiltersAndOrdersTheEmployeesButNeverPartner100)
{
    // Bruno is on company 20's roll too, in another department, admitted later.
    tdb.exec("insert into fun (funparcod, funempparcod, funsecedepecod, funadmissao) values (102, 20, 1, '2024-01-01')");
    const struct {
        int situacao, ordem;
        const char *departamento, *funcionario;
        const char *esperado;
    } casos[] = {
        {0, 0, "", "", "101 102"},
        {0, 2, "", "", "102 101"},
        {1, 0, "", "", "101"},
        {2, 0, "", "", "102"},
        {0, 0, "2", "", "102"},
        {0, 0, "", "101", "101"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.situacao) + "/" + std::to_string(c.ordem) + "/" + c.departamento + "/" +
                     c.funcionario);
        FormFun->cbSituacao->SetItemIndex(c.situacao);
        FormFun->cbOrdem->SetItemIndex(c.ordem);
        FormFun->EditRelDepp->SetText(c.departamento);
        FormFun->EditRelFun->SetText(c.funcionario);
        EXPECT_TRUE(mensagens([] { FormFun->bbSelVend->Click(); }).isEmpty());
        QStringList codigos;
        for (FormFun->QueryFunRel.First(); !FormFun->QueryFunRel.Eof(); FormFun->QueryFunRel.Next())
            codigos << FormFun->QueryFunRel.FieldByName("parcod")->AsString();
        EXPECT_EQ(codigos.join(' '), c.esperado);
        // The counter label carries the number of rows read, with no space after the colon.
        EXPECT_EQ(FormFun->lbQtdeReg->Caption(),
                  QStringLiteral("Qtde Registros:") + QString::number(codigos.size()));
    }
    // Typed text never reaches the statement.
    FormFun->EditRelDepp->SetText("1 or 1=1");
    // The department text is refused as an invalid code, its text echoed in the message.
    EXPECT_EQ(mensagens([] { FormFun->bbSelVend->Click(); }, {"OK"}), QStringList{"Código inválido: 1 or 1=1"});
}

TEST_F(Funcionarios, ListPrintGoesToTheReportRunnerWithItsFilters)
{
    // Without a report hook the print shows the unavailable-routine message for
    // ExecutaRelatorioJasper.
    EXPECT_EQ(mensagens([] { FormFun->bbImprimir->Click(); }, {"OK"}),
              QStringList{kv::RotinaIndisponivel("ExecutaRelatorioJasper")});
    QStringList chamadas;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &flag) {
        chamadas << r + '|' + p + '|' + f + '|' + flag;
    };
    FormFun->EditRelDepp->SetText("2");
    FormFun->cbSituacao->SetItemIndex(1);
    FormFun->cbOrdem->SetItemIndex(2);
    // Filters go as parameters: user 101, employee 0 when its box is empty, department 2,
    // situation 1 and order 2, with format VIS and flag N.
    FormFun->bbImprimir->Click();
    // The hook is cleared before the checks so no later test calls into this lambda and its local
    // list.
    kv::ExecutaRelatorioJasperHook = nullptr;
    EXPECT_EQ(chamadas, QStringList{"th_lista_funcionario| P_USU=101 P_FUN=0 P_DEPP=2 P_STA=1 P_ORDEM=2|VIS|N"});
}

TEST_F(Funcionarios, CreateUserOpensTheUsersForm)
{
    int mostrado = 0;
    // Registers TFormUsr with a show function that only counts, so the button's effect can be
    // counted.
    kv::RegistraTela(QStringLiteral("TFormUsr"), kv::Tela{[&](const QVariant &) { ++mostrado; }, [] { return false; }});
    FormFun->tbControleAcesso->Click();
    EXPECT_EQ(mostrado, 1);
}

} // namespace
