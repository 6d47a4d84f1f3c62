// The company's organisation registers: departments and sections, job
// functions and CBO occupations, category managers and cost centres: their
// refusals, the keys they draw, the cost-centre tree's levels and lookups,
// and the two checks that hold when two workstations save at once.

#include "registers/tests/ApoioPessoal.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "registers/ModeloCentroCusto.h"
#include "registers/TDMCBO.h"
#include "registers/TDMGCE.h"
#include "registers/TFormCBO.h"
#include "registers/TFormDepE.h"
#include "registers/TFormFunc.h"
#include "registers/TFormGCE.h"
#include "registers/TFormSecE.h"
#include "registers/TFrmCentro_Custo.h"
#include "shell/AjustesSessao.h"
#include "tests/support/ImpressaoRave.h"

namespace {

// Fixture and tests drive the organisation forms as a user would: each test opens a form by its
// class name, moves its dataset to a record or a new one, sets fields, clicks toolbar buttons,
// then checks the dialogs shown and the rows in the test database. The fixture seeds three
// departments, two sections, two employees, two occupations, a job function, a category manager
// for company 10 and a three-level cost-centre chain. It moves the job-function and cost-centre
// sequences so drawn keys can be predicted. It also sets the maximum cost-centre level for each
// test, which the level, lookup and report tests rely on. The two concurrency tests let a second
// connection hold an advisory lock and insert first while this form saves.
struct Organizacao : kv::test::BancoPessoal {
    Organizacao()
    {
        tdb.exec(R"(insert into depe values (1, 'VENDAS'), (2, 'COMPRAS'), (3, 'SEM SECOES');
            insert into sece values (1, 1, 'BALCAO'), (1, 2, 'EXTERNA');
            insert into par (parcod, pardes, parfan) values (102, 'BRUNO', 'BRUNO');
            insert into fun (funparcod, funempparcod, funsecedepecod, funsececod) values (101, 10, 1, 2),
                (102, 10, 3, 1);
            insert into cbo values (252105, 'ADMINISTRADOR'), (521110, 'VENDEDOR');
            insert into func (funccod, funcdes, funcsigla, funccbocod) values (1, 'GERENTE', 'GE', 252105);
            insert into gce (gceempparcod, gcefunparcod, gcecatcod) values (10, 101, 5);
            insert into centro_custo values (1, 'A', 'ADMINISTRATIVO', null, 0, 'S'),
                (2, 'A.1', 'PESSOAL', 1, 1, 'S'), (3, 'A.1.1', 'FOLHA', 2, 2, 'S');
            select setval('seq_depe', 40); select setval('seq_func', 30); select setval('seq_cc', 60);)");
        // With the limit at 2, FOLHA at level 2 is the deepest allowed level, which the lookup and
        // report tests below depend on.
        NivelMaximoCentroCusto = 2;
    }
    // Restores the global limit so tests outside this fixture do not inherit the limit of 2.
    ~Organizacao() override { NivelMaximoCentroCusto = 0; }

    // Shows the form registered under the class name, activates the form the global pointer refers
    // to and returns that pointer for the test to use.
    template <class T>
    T *abre(const char *classe, T *&variavel)
    {
        kv::MostraTela(QString::fromLatin1(classe));
        kv::test::showActive(variavel);
        return variavel;
    }
    // Reloads a parameterised query on a key whose values bind to parameters by position, so the
    // list must follow the query's parameter order; for example, section {1, 2} is department 1,
    // section 2. The dataset must be a TQuery.
    static void carrega(TDataSet *ds, QVariantList chave)
    {
        auto *q = static_cast<TQuery *>(ds);
        q->Close();
        for (int i = 0; i < chave.size(); ++i)
            q->Params[i].SetValue(chave[i]);
        q->Open();
    }
    // Starts an unsaved cost centre. A parent of 0 leaves cc_pai_id null and makes a root. The
    // caller saves with tbGravar, possibly while another station saves at the same time.
    void novoCentro(const char *codigo, const char *descricao, int pai)
    {
        TFrmCentro_Custo *f = abre("TFrmCentro_Custo", FrmCentro_Custo);
        f->tbNovo->Click();
        f->QueryCadastro.FieldByName("cc_codigo")->SetAsString(codigo);
        f->QueryCadastro.FieldByName("cc_descricao")->SetAsString(descricao);
        if (pai)
            f->QueryCadastro.FieldByName("cc_pai_id")->SetAsInteger(pai);
    }
    // Starts an unsaved category manager; the company comes from the current company code, as the
    // company-20 test shows, and nothing is written until tbGravar.
    void novoGerente(int funcionario, int categoria)
    {
        TFormGCE *f = abre("TFormGCE", FormGCE);
        f->tbNovo->Click();
        f->DMGCE->QGCE.FieldByName("gcefunparcod")->SetAsInteger(funcionario);
        f->DMGCE->QGCE.FieldByName("gcecatcod")->SetAsInteger(categoria);
    }
};

// Each case runs its action and answers the dialogs with the listed buttons in order. It then
// expects the last dialog to be the refusal and the probed row to still be there; the occupation
// case answers a confirmation before its refusal.
TEST_F(Organizacao, EachRegisterRefusesWhatWouldBreakTheOrganisation)
{
    const struct {
        const char *caso;
        std::function<void(Organizacao &)> acao;
        std::initializer_list<const char *> respostas;
        const char *mensagem;
        const char *conferencia;
        const char *esperado;
    } casos[] = {
        {"department with sections",
         [](Organizacao &t) {
             TFormDepE *f = t.abre("TFormDepE", FormDepE);
             carrega(&t.compartilhados.QueryDepE, {1});
             f->tbExcluir->Click();
         },
         {"OK"}, "Exclusão Rejeitada. Departamento está sendo utilizado em Seções da Empresa!",
         "select count(*) from depe where depecod = 1", "1"},
        {"section used by an employee",
         [](Organizacao &t) {
             TFormSecE *f = t.abre("TFormSecE", FormSecE);
             carrega(&t.compartilhados.QuerySecE, {1, 2});
             f->tbExcluir->Click();
         },
         {"OK"}, "Exclusão Rejeitada. Seção da Empresa está sendo utilizada em Funcionários!",
         "select count(*) from sece where secedepecod = 1 and sececod = 2", "1"},
        {"occupation used by a job function",
         [](Organizacao &t) {
             TFormCBO *f = t.abre("TFormCBO", FormCBO);
             carrega(&f->DMCBO->QCBO, {252105});
             f->tbExcluir->Click();
         },
         {"&Sim", "OK"}, "Exclusão Rejeitada. C.B.O está sendo utilizado em Funções!",
         "select count(*) from cbo where cbocod = 252105", "1"},
        {"second manager of a category in the same company",
         [](Organizacao &t) {
             t.novoGerente(102, 5);
             FormGCE->tbGravar->Click();
         },
         {"OK"}, "Categoria já possui gerente cadastrado.", "select count(*) from gce where gcecatcod = 5", "1"},
        {"cost centre code already held",
         [](Organizacao &t) {
             t.novoCentro("A.1", "OUTRO", 0);
             FrmCentro_Custo->tbGravar->Click();
         },
         {"OK"}, "Esse código de Centro de Custo já está sendo utilizado",
         "select count(*) from centro_custo where cc_codigo = 'A.1'", "1"},
        {"cost centre with children",
         [](Organizacao &t) {
             TFrmCentro_Custo *f = t.abre("TFrmCentro_Custo", FrmCentro_Custo);
             carrega(&f->QueryCadastro, {2});
             f->tbExcluir->Click();
         },
         {"OK"}, "Exclusão Rejeitada. Centro de Custo já é SUPERIOR do Centro de Custo FOLHA!",
         "select count(*) from centro_custo where cc_id = 2", "1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QStringList vistas = mensagens([&] { c.acao(*this); }, c.respostas);
        // Guards last(), which needs at least one message.
        ASSERT_FALSE(vistas.isEmpty());
        EXPECT_EQ(vistas.last(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(noBanco(QString::fromLatin1(c.conferencia)), c.esperado);
    }
}

TEST_F(Organizacao, WhatIsFreeIsSavedOrDeleted)
{
    // A department that only employees name goes.
    TFormDepE *departamentos = abre("TFormDepE", FormDepE);
    // Department 3 has no sections and is named only by employee 102, so the confirmation answered
    // with Sim deletes it.
    carrega(&compartilhados.QueryDepE, {3});
    mensagens([&] { departamentos->tbExcluir->Click(); }, {"&Sim"});
    EXPECT_EQ(noBanco("select count(*) from depe where depecod = 3"), "0");

    // The same category in another company takes its own manager.
    CodigoEmpresa = 20;
    novoGerente(102, 5);
    EXPECT_TRUE(mensagens([] { FormGCE->tbGravar->Click(); }).isEmpty());
    EXPECT_EQ(noBanco("select string_agg(gceempparcod || ':' || gcefunparcod, ' ' order by gceempparcod) from gce "
                      "where gcecatcod = 5"),
              "10:101 20:102");
    // And one employee may manage several categories.
    novoGerente(102, 6);
    // Category 6 is free in company 20, so employee 102 ends up managing both 5 and 6 there.
    EXPECT_TRUE(mensagens([] { FormGCE->tbGravar->Click(); }).isEmpty());
    EXPECT_EQ(noBanco("select count(*) from gce where gcefunparcod = 102"), "2");
}

TEST_F(Organizacao, SectionsAreNumberedWithinTheirDepartment)
{
    TFormSecE *f = abre("TFormSecE", FormSecE);
    // Department 2 has no sections and gets section 1, while department 1 already holds 1 and 2
    // and gets 3, so the number is drawn per department, not globally.
    for (const int departamento : {2, 1}) {
        f->tbNovo->Click();
        compartilhados.QuerySecE.FieldByName("secedepecod")->SetAsInteger(departamento);
        compartilhados.QuerySecE.FieldByName("secedes")->SetAsString("NOVA");
        f->tbGravar->Click();
    }
    EXPECT_EQ(noBanco("select string_agg(secedepecod || '/' || sececod, ' ' order by secedepecod) from sece where "
                      "secedes = 'NOVA'"),
              "1/3 2/1");
    // After a successful save the shared section query is back in browse.
    EXPECT_EQ(compartilhados.QuerySecE.State(), dsBrowse);
}

TEST_F(Organizacao, JobFunctionDrawsItsCodeOnlyWhenSaved)
{
    TFormFunc *f = abre("TFormFunc", FormFunc);
    // Neither the cancelled insert nor the refused save may consume the sequence: it was set to 30
    // and the one saved function is expected to get 31.
    f->tbNovo->Click();
    f->QueryFunc.Cancel();
    f->tbNovo->Click();
    f->QueryFunc.FieldByName("funcdes")->SetAsString("VENDEDOR");
    f->QueryFunc.FieldByName("funcsigla")->SetAsString("VD");
    // The occupation is required: refused, nothing drawn.
    EXPECT_EQ(mensagens([&] { f->tbGravar->Click(); }, {"OK"}),
              QStringList{"É obrigatório o preenchimento do campo \"CBO\""});
    f->QueryFunc.FieldByName("funccbocod")->SetAsInteger(521110);
    EXPECT_TRUE(mensagens([&] { f->tbGravar->Click(); }).isEmpty());
    EXPECT_EQ(noBanco("select funccod || ' ' || funcdes || ' ' || funccbocod from func where funccod > 1"),
              "31 VENDEDOR 521110");
}

TEST_F(Organizacao, AnOccupationsCodeIsCheckedOnlyWhenItChanges)
{
    TFormCBO *f = abre("TFormCBO", FormCBO);
    TQuery &q = f->DMCBO->QCBO;
    carrega(&q, {521110});
    // Changing only the description keeps the code, which must not clash with its own row.
    f->tbAlterar->Click();
    q.FieldByName("cbodes")->SetAsString("VENDEDOR DE COMERCIO");
    EXPECT_TRUE(mensagens([&] { f->tbGravar->Click(); }).isEmpty());
    f->tbAlterar->Click();
    // Changing the code to one held by another occupation is refused, and the row keeps 521110
    // with the description saved just above.
    q.FieldByName("cbocod")->SetAsInteger(252105);
    EXPECT_EQ(mensagens([&] { f->tbGravar->Click(); }, {"OK"}),
              QStringList{"Código Brasileiro de Ocupação já cadastrado."});
    EXPECT_EQ(noBanco("select string_agg(cbocod || ' ' || cbodes, ', ' order by cbocod) from cbo"),
              "252105 ADMINISTRADOR, 521110 VENDEDOR DE COMERCIO");
}

TEST_F(Organizacao, CostCentreLevelsFollowTheirParents)
{
    // seq_cc stands at 60, so B draws 61 at level 0, and B.1, under 61, draws 62 at level 1.
    novoCentro("B", "COMERCIAL", 0);
    FrmCentro_Custo->tbGravar->Click();
    novoCentro("B.1", "VENDAS", 61);
    FrmCentro_Custo->tbGravar->Click();
    EXPECT_EQ(noBanco("select string_agg(cc_id || ':' || cc_nivel || ':' || coalesce(cc_pai_id, 0), ' ' order by "
                      "cc_id) from centro_custo where cc_codigo like 'B%'"),
              "61:0:0 62:1:61");

    // Moved under a level-1 centre it is recomputed; its own code is no
    // conflict with itself.
    TFrmCentro_Custo *f = FrmCentro_Custo;
    // The form still holds centre 62, the last one saved, and centre 2 is at level 1, so level 2
    // is expected after the move.
    f->tbAlterar->Click();
    f->QueryCadastro.FieldByName("cc_pai_id")->SetAsInteger(2);
    EXPECT_TRUE(mensagens([&] { f->tbGravar->Click(); }).isEmpty());
    EXPECT_EQ(noBanco("select cc_nivel from centro_custo where cc_id = 62"), "2");
}

TEST_F(Organizacao, ParentLookupNeverOffersTheCentreItselfNorTheDeepestLevel)
{
    TFrmCentro_Custo *f = abre("TFrmCentro_Custo", FrmCentro_Custo);
    carrega(&f->QueryCadastro, {2});
    QString porCodigo, busca;
    // Both SQL texts are built for the loaded centre 2. The first is probed by code below and the
    // second is searched with a pattern.
    f->RetornaSQLPai(nullptr, 1, porCodigo);
    f->RetornaSQLPai(nullptr, 2, busca);
    // 2 is the centre itself, 3 of the deepest level.
    for (const auto &[codigo, achado] : {std::pair{1, true}, std::pair{2, false}, std::pair{3, false}})
        EXPECT_EQ(ExisteRegistro(porCodigo, codigo), achado) << codigo;
    // A search on % returns one row, centre 1, because centre 2 is the one loaded and centre 3
    // sits at level 2, the maximum set by the fixture.
    const auto lista = AbreConsulta(busca, QStringLiteral("%"));
    EXPECT_EQ(lista->RecordCount(), 1);
    EXPECT_EQ(lista->FieldByName("Codigo")->AsInteger(), 1);
}

TEST_F(Organizacao, TreeReportPrintsEachCentreUnderItsParentDownToTheSecondLevel)
{
    // Adds a second root B with a child, a level-1 centre under A whose last column is N, and a
    // level-3 centre under FOLHA beyond the fixture's maximum of 2.
    tdb.exec(R"(insert into centro_custo values (4, 'B', 'COMERCIAL', null, 0, 'S'), (5, 'B.1', 'VENDAS', 4, 1, 'S'),
                  (6, 'A.2', 'FINANCEIRO', 1, 1, 'N'), (7, 'A.1.1.1', 'TERCEIRO NIVEL', 3, 3, 'S'))");
    kv::test::ImpressaoRave impressao;
    TFrmCentro_Custo *f = abre("TFrmCentro_Custo", FrmCentro_Custo);
    f->tbListagem->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    const auto &relatorio = impressao.impressoes[0];
    EXPECT_EQ(relatorio.arquivo, "RelCentroCusto.RAV");
    // The first report value is the place and date line; it must start with the city and carry no
    // time.
    EXPECT_TRUE(relatorio.valores.value(0).startsWith("SAO PAULO, ")) << relatorio.valores.value(0).toStdString();
    EXPECT_FALSE(relatorio.valores.value(0).contains(QStringLiteral(" às ")));
    // An empty result means neither the title nor the date line is reported missing from the
    // printed text.
    EXPECT_EQ(impressao.Faltam({"Centros de Custo", relatorio.valores.value(0)}), QStringList{});
    // Roots by code, each followed by its own centres and theirs.
    qsizetype desde = 0;
    // Each name is searched from where the previous one was found. So the print must show A
    // followed by PESSOAL, FOLHA and FINANCEIRO, depth first, before B and VENDAS.
    for (const char *centro : {"ADMINISTRATIVO", "PESSOAL", "FOLHA", "FINANCEIRO", "COMERCIAL", "VENDAS"}) {
        const qsizetype achado = relatorio.texto.indexOf(QString::fromLatin1(centro), desde);
        EXPECT_GE(achado, 0) << centro << " missing or out of order\n" << relatorio.texto.toStdString();
        // A missing name yields -1, and max keeps the search position so one failure does not hide
        // the order of the rest.
        desde = std::max(achado, desde);
    }
    EXPECT_FALSE(relatorio.texto.contains("TERCEIRO NIVEL"));
    // The three level queries must be closed once the print is done.
    EXPECT_FALSE(f->QueryCC0.Active() || f->QueryCC1.Active() || f->QueryCC2.Active());

    // With no centres left the listing is refused and the print count stays at 1.
    tdb.exec("delete from centro_custo");
    EXPECT_EQ(mensagens([&] { f->tbListagem->Click(); }, {"OK"}),
              QStringList{"Nestas condições não há o que ser impresso."});
    EXPECT_EQ(impressao.impressoes.size(), 1);
}

TEST_F(Organizacao, TwoWorkstationsNamingOneCategorysManagerAtOnceTheSecondIsRefused)
{
    // Employee 102 for category 7 is typed but not saved. The other station takes the transaction
    // advisory lock for company 10 and category 7 and inserts employee 101 for it while this save
    // runs.
    novoGerente(102, 7);
    QStringList vistas;
    kv::test::EmOutraEstacao(tdb,
                             {"select pg_advisory_xact_lock(hashtextextended('kelvora.gce.' || '10' || '.' || '7', 0))",
                              "insert into gce (gceempparcod, gcefunparcod, gcecatcod) values (10, 101, 7)"},
                             [&] { vistas = mensagens([] { FormGCE->tbGravar->Click(); }, {"OK"}); });
    // The save is refused, so only 101 is stored, and the form stays in insert with the typed
    // record.
    EXPECT_EQ(vistas, QStringList{"Categoria já possui gerente cadastrado."});
    EXPECT_EQ(noBanco("select string_agg(gcefunparcod::text, ' ') from gce where gcecatcod = 7"), "101");
    EXPECT_EQ(FormGCE->DMGCE->QGCE.State(), dsInsert);
}

TEST_F(Organizacao, TwoWorkstationsSavingOneCostCentreCodeAtOnceTheSecondIsRefused)
{
    // Same pattern for code C: the other station locks on the code and inserts centre 90 first,
    // and this save must be refused, leaving OUTRA ESTACAO as the only C.
    novoCentro("C", "LOGISTICA", 0);
    QStringList vistas;
    kv::test::EmOutraEstacao(
        tdb,
        {"select pg_advisory_xact_lock(hashtextextended('kelvora.centro_custo.' || 'C', 0))",
         "insert into centro_custo values (90, 'C', 'OUTRA ESTACAO', null, 0, 'S')"},
        [&] { vistas = mensagens([] { FrmCentro_Custo->tbGravar->Click(); }, {"OK"}); });
    EXPECT_EQ(vistas, QStringList{"Esse código de Centro de Custo já está sendo utilizado"});
    EXPECT_EQ(noBanco("select string_agg(cc_descricao, ' ') from centro_custo where cc_codigo = 'C'"), "OUTRA ESTACAO");
}

} // namespace
