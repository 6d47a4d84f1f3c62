// The sales data module's register datasets and the plain forms over them:
// required fields, keys drawn from the sequences only when the post is
// accepted, the apply in a transaction that keeps a failed change pending,
// the code panel, and the route and praça delete rules.

#include "core/tests/ApoioTelas.h"
#include "registers/tests/ApoioCadastrosPlanos.h"
#include "core/RegistroParceiro.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TDMVen.h"
#include "registers/TFormArea_Venda.h"
#include "registers/TFormBan.h"
#include "registers/TFormPCred.h"
#include "registers/TFormPrac.h"
#include "registers/TFormRA.h"
#include "registers/TFormReg.h"
#include "registers/TFormRota.h"
#include "shell/DatasetsCompartilhados.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

#include <QDate>

#include <functional>

namespace {

// Each test gets a fresh database, with one locality using route 1 and praça 1, and the register
// forms registered for MostraTela.
struct ModuloVendasTest : ::testing::Test, kv::test::BancoDeTela {
    TDMVen modulo;

    ModuloVendasTest()
    {
        tdb.exec("insert into rota values (1, 'NORTE'), (2, 'SUL')");
        tdb.exec("insert into prac values (1, 'CENTRO'), (2, 'PERIFERIA')");
        tdb.exec("insert into loc (loccod, locdes, locpraccod, locrotacod) values (1, 'VILA', 1, 1)");
        kv::RegistraTelasCadastros();
    }
    // The forms are deleted before the screen registry is cleared; deleting a null pointer does
    // nothing, so forms never opened cost nothing.
    ~ModuloVendasTest() override
    {
        delete FormRota;
        delete FormPrac;
        delete FormBan;
        delete FormPCred;
        delete FormRA;
        delete FormReg;
        delete FormArea_Venda;
        kv::LimpaRegistroTelas();
    }
};

using kv::test::FormComPainel;

// One register exercised by the post test: its dataset and data source, table and key, the field
// left empty first, its sequence and the code panel's caption.
struct Cadastro {
    TQuery *query;
    TDataSource *fonte;
    const char *tabela, *chave;
    // The required field the test leaves empty, then fills.
    const char *campo, *rotulo;
    // The caption's zero padding differs per register: six, five, four or two digits for key 41.
    const char *sequencia, *codigoMostrado;
    // False where an empty campo is not refused, so the refused post is skipped.
    bool obrigatorio;
    // Any other required field.
    std::function<void(TDataSet *)> completa;
};

// The value of the tested field in the i-th row of a case: text, or a
// number for an integer column.
QString valor(const Cadastro &c, int i)
{
    // regfunparcod is an integer column, so its value is a number: i = 1 gives "101" where the
    // others get "NOVA1".
    return QLatin1String(c.campo) == QLatin1String("regfunparcod") ? QString::number(100 + i)
                                                                    : QStringLiteral("NOVA%1").arg(i);
}

std::vector<Cadastro> cadastros(TDMVen &m)
{
    // The channel also requires the start of its link, filled here so that only campo decides the
    // post.
    const auto inicioDoVinculo = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("ca_dt_vinc_inicio"))->SetValue(QDate(2026, 1, 2));
    };
    return {
        {&m.QueryRota, &m.DsRota, "rota", "rotacod", "rotades", "Descrição", "seq_rota", " Código => 000041", true, {}},
        {&m.QueryPrac, &m.dsPrac, "prac", "praccod", "pracdes", "Descrição", "seq_prac", " Código => 000041", true, {}},
        {&m.QueryRA, &m.DsRA, "ra", "racod", "rades", "Descrição", "seq_ra", " Código => 00041", true, {}},
        {&m.QueryPCred, &m.DsPCred, "pcred", "pcredcod", "pcreddes", "Descrição", "seq_pcred", " Código => 41", true, {}},
        {&m.QueryArea_Venda, &m.DsArea_Venda, "area_venda", "av_codigo", "av_descricao", "Descrição",
         "seq_area_venda", " Código => 0041", false, {}},
        {&m.QueryReg, &m.DsReg, "reg", "regcod", "regfunparcod", "Supervisor", "seq_reg", " Código => 0041", true, {}},
        {&m.QCanal_Atendimento, &m.DSCanal_Atendimento, "canal_atendimento", "ca_cod", "ca_des", "Descrição",
         "seq_canal_atendimento", " Código => 41", true, inicioDoVinculo},
    };
}

TEST_F(ModuloVendasTest, PostValidatesThenDrawsTheKeyAndApplies)
{
    for (const Cadastro &c : cadastros(modulo)) {
        SCOPED_TRACE(c.tabela);
        FormComPainel form;
        // The form is served so that the code panel is updated from the dataset.
        modulo.Serve(c.fonte, kv::FormServido{&form, true, true, true});
        // With the sequence at 40, the next key drawn is 41.
        tdb.exec(QStringLiteral("select setval('%1', 40)").arg(QLatin1String(c.sequencia)));
        c.query->Open();
        c.query->Insert();
        // The key stays 0 while inserting; it is drawn only when the post is accepted.
        EXPECT_EQ(c.query->FieldByName(c.chave)->AsInteger(), 0);
        if (c.completa)
            c.completa(c.query);
        if (c.obrigatorio) {
            kv::ModalScript script;
            script.press("OK");
            EXPECT_THROW(c.query->Post(), EAbort);
            // The first line of the message is skipped; the rest names the field's label.
            EXPECT_EQ(script.last().text.section('\n', 1),
                      QStringLiteral("É obrigatório o preenchimento do campo \"%1\"").arg(QString::fromUtf8(c.rotulo)));
            // After the refusal the row is still being inserted, so filling the field and posting
            // again works.
            EXPECT_EQ(c.query->State(), dsInsert);
        }
        c.query->FieldByName(c.campo)->SetAsString(valor(c, 1));
        c.query->Post();
        // The refused post drew nothing: the saved row has the next number.
        EXPECT_EQ(noBanco(QStringLiteral("select %1 from %2 where %3 = '%4'")
                              .arg(QLatin1String(c.chave), QLatin1String(c.tabela), QLatin1String(c.campo),
                                   valor(c, 1))),
                  "41");
        // The post applied the row at once, so nothing is left pending.
        EXPECT_FALSE(c.query->UpdatesPending());
        EXPECT_EQ(form.PanelCodigo->Caption(), QString::fromUtf8(c.codigoMostrado));

        // Another workstation took the next number meanwhile: the apply
        // fails on the key, is rolled back and the row stays pending.
        tdb.exec(QStringLiteral("insert into %1 (%2, %3) values (43, '%4')")
                     .arg(QLatin1String(c.tabela), QLatin1String(c.chave), QLatin1String(c.campo), valor(c, 2)));
        // The sequence now yields 43, the key the other row already holds.
        tdb.exec(QStringLiteral("select setval('%1', 42)").arg(QLatin1String(c.sequencia)));
        c.query->Insert();
        if (c.completa)
            c.completa(c.query);
        c.query->FieldByName(c.campo)->SetAsString(valor(c, 3));
        // The post draws 43, and the apply fails on the duplicate key.
        EXPECT_ANY_THROW(c.query->Post());
        EXPECT_TRUE(c.query->UpdatesPending());
        // Nothing of the third row reached the table: the failed apply was rolled back.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 where %2 = '%3'")
                              .arg(QLatin1String(c.tabela), QLatin1String(c.campo), valor(c, 3))),
                  "0");
        // The pending row is discarded and the form is unserved, so the next register starts
        // clean.
        c.query->CancelUpdates();
        c.query->Close();
        modulo.Serve(c.fonte, kv::FormServido{});
    }
}

// The goal types of a sales area show the type's description, and a change
// is written by the row's whole key.
TEST_F(ModuloVendasTest, GoalTypesOfASalesAreaShowTheirTypeAndSaveByKey)
{
    // Area 7 has two goals of the same type 3 that differ only in their start date; area 8 has
    // one.
    tdb.exec("insert into tm (tmcod, tmdes) values (3, 'POSITIVACAO');"
             "insert into tmav (tmavavcod, tmavtmcod, tmavdi, tmavdf, tmavmetav) values "
             "  (7, 3, date '2026-01-01', date '2026-06-30', 1000), (7, 3, date '2026-07-01', date '2026-12-31', 2000),"
             "  (8, 3, date '2026-01-01', date '2026-12-31', 5000)");
    TQuery &q = modulo.QueryTMAV;
    q.Close();
    // The first parameter is the sales area whose goals are listed.
    q.Params[0].SetAsInteger(7);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("TMDes")->AsString(), "POSITIVACAO");
    // The area code is shown with six digits.
    EXPECT_EQ(q.FieldByName("tmavavcod")->DisplayText(), "000007");
    ASSERT_TRUE(q.Locate("tmavdi", QDate(2026, 7, 1)));
    q.Edit();
    q.FieldByName("tmavmetav")->SetAsFloat(2500);
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    // Both area 7 rows share type 3, so only the start date keeps the change to the July row; the
    // January row and area 8 keep their goals.
    EXPECT_EQ(noBanco("select string_agg(tmavavcod || ':' || tmavdi || ':' || tmavmetav::float8, ',' order by "
                      "tmavavcod, tmavdi) from tmav"),
              "7:2026-01-01:1000,7:2026-07-01:2500,8:2026-01-01:5000");
}

TEST_F(ModuloVendasTest, AlteringRewritesOnlyTheChangedDescription)
{
    // The first parameter is the route code, so only route 2 is open.
    modulo.QueryRota.Params[0].SetAsInteger(2);
    modulo.QueryRota.Open();
    modulo.QueryRota.Edit();
    modulo.QueryRota.FieldByName("rotades")->SetAsString(QStringLiteral("SUL NOVO"));
    modulo.QueryRota.Post();
    // Post alone writes the change, with no separate apply.
    EXPECT_EQ(noBanco("select rotades from rota where rotacod = 2"), "SUL NOVO");
    EXPECT_EQ(noBanco("select rotades from rota where rotacod = 1"), "NORTE");
}

TEST_F(ModuloVendasTest, BankCodesAreTypedAndNeverRepeated)
{
    tdb.exec("insert into ban values (1, 'BANCO DO BRASIL'), (237, 'BRADESCO')");
    TQuery &q = modulo.QueryBan;
    // Code 0 opens no bank and is used for inserting; otherwise the bank with that code is opened
    // for editing.
    auto abre = [&q](int codigo) {
        q.Close();
        q.Params[0].SetAsInteger(codigo);
        q.Open();
    };
    struct Caso {
        const char *nome;
        int linha;        // 0: a new bank
        int codigo;
        const char *descricao;
        bool recusado;
    } casos[] = {
        {"new with a known code", 0, 237, "OUTRO", true},
        {"code changed to a known one", 1, 237, "BANCO DO BRASIL", true},
        // Were the check run, the bank would find itself.
        {"name changed, code kept", 1, 1, "BB", false},
        {"new with a free code", 0, 341, "ITAU", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // linha doubles as the code opened: 0 for a new bank, 1 for the existing bank 1.
        abre(c.linha);
        if (c.linha)
            q.Edit();
        else
            q.Insert();
        q.FieldByName("bancod")->SetAsInteger(c.codigo);
        q.FieldByName("bandes")->SetAsString(QString::fromLatin1(c.descricao));
        if (c.recusado) {
            kv::ModalScript script;
            script.press("OK");
            EXPECT_THROW(q.Post(), EAbort);
            EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Código do Banco já cadastrado."));
            // The refused post leaves the row in its editing state, so Cancel discards it before
            // the next case.
            EXPECT_TRUE(q.State() == dsInsert || q.State() == dsEdit);
            q.Cancel();
        } else {
            q.Post();
            EXPECT_EQ(noBanco(QStringLiteral("select bandes from ban where bancod = %1").arg(c.codigo)),
                      QLatin1String(c.descricao));
        }
    }
    // Bank 1 was renamed, 237 kept its name and 341 was added; no refused case wrote anything.
    EXPECT_EQ(noBanco("select string_agg(bancod || ':' || bandes, ',' order by bancod) from ban"),
              "1:BB,237:BRADESCO,341:ITAU");

    // Another workstation saves code 104 after this one's check: the apply
    // fails on the key, is rolled back and the new bank stays pending.
    abre(0);
    q.Insert();
    q.FieldByName("bancod")->SetAsInteger(104);
    q.FieldByName("bandes")->SetAsString(QStringLiteral("CAIXA"));
    // Keeps the module's own check so that it still runs before the other insert.
    auto verifica = q.BeforePost;
    q.BeforePost = [&](TDataSet *ds) {
        verifica(ds);
        // The duplicate is inserted after the check has passed, so only the apply can meet it.
        tdb.exec("insert into ban values (104, 'CEF')");
    };
    EXPECT_ANY_THROW(q.Post());
    EXPECT_TRUE(q.UpdatesPending());
    // The row from the other workstation is untouched, and the pending bank 104 stays in the
    // dataset.
    EXPECT_EQ(noBanco("select bandes from ban where bancod = 104"), "CEF");
    q.CancelUpdates();
}

TEST_F(ModuloVendasTest, CampaignIsStampedWithServerTimeAndUserOnlyWhenNew)
{
    TQuery &q = modulo.QueryCamp;
    // The global user code is what the campaign is stamped with.
    CodigoUsuario = 7;
    q.Open();
    q.Insert();
    q.FieldByName("campdes")->SetAsString(QStringLiteral("VERAO"));
    q.FieldByName("campsigla")->SetAsString(QStringLiteral("V"));
    q.Post();
    // The drawn key is kept to reopen this campaign for editing.
    const QString codigo = q.FieldByName("campcod")->AsString();
    EXPECT_EQ(noBanco("select campfunparcod from camp where campdes = 'VERAO'"), "7");
    // Read in the program's own session, whose time zone the stamp is in.
    EXPECT_EQ(RetornaValor(QStringLiteral("select count(*) from camp where campdes = 'VERAO' and "
                                          "abs(extract(epoch from now()::timestamp - campdlanc)) < 60"))
                  .toInt(),
              1);
    const QString lancamento = noBanco("select campdlanc from camp where campdes = 'VERAO'");

    // Another user edits the campaign; neither the user nor the time may change.
    CodigoUsuario = 8;
    q.Close();
    q.Params[0].SetValue(codigo);
    q.Open();
    q.Edit();
    q.FieldByName("campdes")->SetAsString(QStringLiteral("INVERNO"));
    q.Post();
    EXPECT_EQ(noBanco("select campfunparcod from camp where campdes = 'INVERNO'"), "7");
    EXPECT_EQ(noBanco("select campdlanc from camp where campdes = 'INVERNO'"), lancamento);
    // Reset so later tests do not inherit this user.
    CodigoUsuario = 0;
}

// Maps a form class name to the global pointer MostraTela filled; returns nullptr for a name not
// in the list.
kv::FormCadastroPlano *formAberto(const QString &classe)
{
    // The array is built at each call, so it reads the pointers' current values and not those from
    // before the form opened.
    const std::pair<const char *, kv::FormCadastroPlano *> forms[] = {
        {"TFormRota", FormRota}, {"TFormPrac", FormPrac}, {"TFormBan", FormBan},
        {"TFormPCred", FormPCred}, {"TFormRA", FormRA}, {"TFormReg", FormReg},
        {"TFormArea_Venda", FormArea_Venda},
    };
    for (const auto &[nome, form] : forms)
        if (classe == QLatin1String(nome))
            return form;
    return nullptr;
}

TEST_F(ModuloVendasTest, DeletionFollowsEachRegistersUsageRule)
{
    // Area 1 is used by customer 50, and area 2 is free.
    tdb.exec("insert into area_venda values (1, 'OESTE'), (2, 'LESTE')");
    tdb.exec("insert into cli (cliparcod, cli_av_codigo) values (50, 1)");
    tdb.exec("insert into ra (racod, rades) values (1, 'ATACADO')");
    tdb.exec("insert into par (parcod, pardes) values (5, 'JOAO')");
    // Regional 3 is headed by partner 5, whose name it is shown with.
    tdb.exec("insert into reg values (3, 5)");
    tdb.exec("insert into ban values (237, 'BRADESCO')");
    tdb.exec("insert into pcred (pcredcod, pcreddes) values (1, 'SERASA')");
    // Route 1 and praça 1 are used by the fixture's locality; route 2 and praça 2 are free and
    // confirmed by their descriptions.
    const kv::test::CasoExclusao casos[] = {
        {"TFormRota", "rota", "rotacod", 1, "Exclusão Rejeitada. Rota está sendo usada em Localidades!", false},
        {"TFormRota", "rota", "rotacod", 2, "tem certeza que deseja excluir a Rota\n\"SUL\"?", true},
        {"TFormPrac", "prac", "praccod", 1, "Exclusão Rejeitada. Praça está sendo usada em Localidades!", false},
        {"TFormPrac", "prac", "praccod", 2, "tem certeza que deseja excluir a Praça\n\"PERIFERIA\"?", true},
        {"TFormArea_Venda", "area_venda", "av_codigo", 1,
         "Exclusão Rejeitada. Área de Venda está sendo utilizada em Cliente!", false},
        {"TFormArea_Venda", "area_venda", "av_codigo", 2, "tem certeza que deseja excluir a Área de Venda\n\"LESTE\"?",
         true},
        {"TFormRA", "ra", "racod", 1, "tem certeza que deseja excluir o Ramo de Atividade\n\"ATACADO\"?", true},
        // A regional is confirmed by the name it is shown with.
        {"TFormReg", "reg", "regcod", 3, "tem certeza que deseja excluir a Regional\n\"REGIONAL JOAO\"?", true},
        {"TFormBan", "ban", "bancod", 237, "", false},
        {"TFormPCred", "pcred", "pcredcod", 1, "", false},
    };
    for (const kv::test::CasoExclusao &c : casos) {
        SCOPED_TRACE(std::string(c.classe) + " " + std::to_string(c.codigo));
        kv::MostraTela(QString::fromLatin1(c.classe));
        kv::FormCadastroPlano *form = formAberto(QString::fromLatin1(c.classe));
        // ConfereExclusao checks the delete against the case's message and flag.
        kv::test::ConfereExclusao(*this, form, c);
        delete form;
    }
}

TEST_F(ModuloVendasTest, OnlyAFreeSupervisorHeadsANewRegional)
{
    tdb.exec("insert into par (parcod, pardes) values (5, 'JOAO'), (6, 'MARIA'), (7, 'PEDRO')");
    tdb.exec("insert into func (funccod, funcdes, funcsigla) values (1, 'SUPERVISOR', 'SP'), (2, 'VENDEDOR', 'VE')");
    // Partners 5 and 6 have function 1 and partner 7 has function 2; partner 5 already heads
    // regional 3.
    tdb.exec("insert into fun (funparcod, funempparcod, funfunccod) values (5, 1, 1), (6, 1, 1), (7, 1, 2)");
    tdb.exec("insert into reg values (3, 5)");
    kv::MostraTela(QStringLiteral("TFormReg"));
    ASSERT_NE(FormReg, nullptr);
    kv::test::showActive(FormReg);
    struct Caso {
        const char *codigo;
        // Not found by its code: the search opens instead.
        bool procura;
        const char *regional;
    } casos[] = {
        {"6", false, "REGIONAL MARIA"},
        {"5", true, ""},  // already heads regional 3
        {"7", true, ""},  // not a supervisor
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        FormReg->tbNovo->Click();
        ASSERT_EQ(FormReg->Fonte()->DataSet()->State(), dsInsert);
        // The supervisor search button is enabled while inserting.
        EXPECT_TRUE(FormReg->bbSup->isEnabled());
        // Enter then Exit on the code edit runs the lookup, as leaving the field on screen would.
        FormReg->DBEdit1Enter(FormReg->DBEdit1);
        FormReg->DBEdit1->SetText(QString::fromLatin1(c.codigo));
        kv::ModalScript script;
        // Result 0 closes the search dialog without choosing anyone, which leaves the name empty.
        if (c.procura)
            script.result(0);
        FormReg->DBEdit1Exit(FormReg->DBEdit1);
        EXPECT_EQ(script.shown().size(), c.procura ? 1u : 0u);
        // A supervisor found by his code names the regional "REGIONAL " followed by the partner's
        // name.
        EXPECT_EQ(FormReg->EditRegDes->Text(), QString::fromLatin1(c.regional));
        FormReg->Fonte()->DataSet()->Cancel();
    }
    FormReg->tbNovo->Click();
    FormReg->Fonte()->DataSet()->FieldByName("regfunparcod")->SetAsInteger(6);
    FormReg->tbGravar->Click();
    // The saved regional is headed by supervisor 6.
    EXPECT_EQ(noBanco("select count(*) from reg where regfunparcod = 6"), "1");
    // After the save the form is browsing again and the search button is off.
    EXPECT_FALSE(FormReg->bbSup->isEnabled());
    EXPECT_EQ(FormReg->EditRegDes->Text(), "REGIONAL MARIA");

    // Another workstation gave supervisor 8 a regional after this one's
    // lookup: the save fails on the table and the regional stays pending.
    tdb.exec("insert into par (parcod, pardes) values (8, 'ANA')");
    tdb.exec("insert into fun (funparcod, funempparcod, funfunccod) values (8, 1, 1)");
    // The code is set straight on the field and posted, without the edit's lookup.
    TDataSet *ds = FormReg->Fonte()->DataSet();
    FormReg->tbNovo->Click();
    ds->FieldByName("regfunparcod")->SetAsInteger(8);
    // The other workstation's regional for 8 is inserted before the post, so the table rejects the
    // save.
    tdb.exec("insert into reg values (90, 8)");
    EXPECT_ANY_THROW(ds->Post());
    EXPECT_TRUE(static_cast<TQuery *>(ds)->UpdatesPending());
    // Only the other workstation's regional 90 exists for supervisor 8.
    EXPECT_EQ(noBanco("select string_agg(regcod::text, ',') from reg where regfunparcod = 8"), "90");
    static_cast<TQuery *>(ds)->CancelUpdates();
}

TEST_F(ModuloVendasTest, EscWhileInsertingAsksBeforeCancelling)
{
    kv::MostraTela(QStringLiteral("TFormRota"));
    ASSERT_NE(FormRota, nullptr);
    kv::test::showActive(FormRota);
    FormRota->tbNovo->Click();
    TDataSet *ds = FormRota->Fonte()->DataSet();
    ASSERT_EQ(ds->State(), dsInsert);
    // Both answers get the question: "&Não" keeps the insert, then "&Sim" cancels it.
    for (const char *resposta : {"&Não", "&Sim"}) {
        SCOPED_TRACE(resposta);
        kv::ModalScript script;
        script.press(QString::fromUtf8(resposta));
        // FormKeyDown takes the key by reference, so a fresh Escape is given on each press.
        quint16 tecla = VK_ESCAPE;
        FormRota->FormKeyDown(FormRota, tecla, {});
        EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Deseja realmente desistir da operação?"));
    }
    EXPECT_EQ(ds->State(), dsBrowse);
    // Only the fixture's two routes exist: the cancelled insert wrote nothing.
    EXPECT_EQ(noBanco("select count(*) from rota"), "2");
    // Browsing, Esc closes without asking.
    quint16 tecla = VK_ESCAPE;
    FormRota->FormKeyDown(FormRota, tecla, {});
    // The close deletes the form later, so the posted deletes must run before the global pointer
    // is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormRota, nullptr);
}

TEST_F(ModuloVendasTest, NewChannelIsActiveAndRegionalIsNamedAfterItsSupervisor)
{
    modulo.QCanal_Atendimento.Open();
    modulo.QCanal_Atendimento.Insert();
    // A new channel starts active, with ca_ativo 'S'.
    EXPECT_EQ(modulo.QCanal_Atendimento.FieldByName("ca_ativo")->AsString(), "S");
    modulo.QCanal_Atendimento.Cancel();

    tdb.exec("insert into par (parcod, pardes) values (5, 'JOAO')");
    tdb.exec("insert into reg values (3, 5)");
    FormComPainel form;
    // The form's edits carry the names under which the module fills in the supervisor and regional
    // names, as the checks below show.
    auto *sup = new TEdit(&form);
    sup->SetName(QStringLiteral("EditSupDes"));
    auto *nome = new TEdit(&form);
    nome->SetName(QStringLiteral("EditRegDes"));
    modulo.Serve(&modulo.DsReg, kv::FormServido{&form, true, true, true});
    modulo.QueryReg.Params[0].SetAsInteger(3);
    modulo.QueryReg.Open();
    // The regional's name is "REGIONAL " followed by its supervisor's name.
    EXPECT_EQ(nome->Text(), "REGIONAL JOAO");
    EXPECT_EQ(sup->Text(), "JOAO");
    // The regional code is shown with four digits.
    EXPECT_EQ(form.PanelCodigo->Caption(), " Código => 0003");
    modulo.Serve(&modulo.DsReg, kv::FormServido{});
}

TEST_F(ModuloVendasTest, CustomerSubTablesBelongToTheCustomerOnTheRegister)
{
    tdb.exec("insert into ban values (237, 'BRADESCO')");
    tdb.exec("insert into cliban (clibanid, clibancliparcod, clibanbancod) values (9, 77, 237)");
    TQuery cliente;
    cliente.SetDatabase(vuzov);
    // A one-row customer dataset with code 77 serves as the customer on the register.
    cliente.SQL.SetText(QStringLiteral("select 77 as cliparcod"));
    cliente.Open();
    TDataSource dsCliente;
    dsCliente.SetDataSet(&cliente);
    FormComPainel form;
    kv::CadastroAberto aberto;
    aberto.cadastro = kv::CadastroParceiro::Cliente;
    aberto.form = &form;
    aberto.papel = &dsCliente;
    // With the customer register registered, new sub-table rows take their customer code from its
    // data source.
    kv::RegistraCadastroParceiro(aberto);

    modulo.QueryCliBan.Params[0].SetAsInteger(77);
    modulo.QueryCliBan.Open();
    // The bank's description is looked up from the bank code of the customer's row.
    EXPECT_EQ(modulo.QueryCliBan.FieldByName("CliBanDes")->AsString(), "BRADESCO");
    // Each sub-table with its customer column and, where one exists, its key column, which stays 0
    // until the customer is saved.
    struct Caso {
        TQuery *query;
        const char *cliente, *zero;
    } casos[] = {
        {&modulo.QueryCliBan, "clibancliparcod", "clibanid"}, {&modulo.QueryCliR, "clircliparcod", "clircod"},
        {&modulo.QueryCliSoc, "clisoccliparcod", nullptr},    {&modulo.QueryCliTC, "clitccliparcod", nullptr},
        {&modulo.QueryCliRCA, "clircacliparcod", nullptr},    {&modulo.QueryCliPCred, "clipcredcliparcod", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cliente);
        // Some of these datasets may already be open; opening is only done when needed.
        if (!c.query->Active())
            c.query->Open();
        c.query->Insert();
        EXPECT_EQ(c.query->FieldByName(c.cliente)->AsInteger(), 77);
        if (c.zero) {
            EXPECT_EQ(c.query->FieldByName(c.zero)->Value(), QVariant(0));
        }
        // Nothing is written until the customer is saved.
        c.query->Post();
        // The posted row stays pending, because only the customer's save writes it.
        EXPECT_TRUE(c.query->UpdatesPending());
        c.query->CancelUpdates();
    }

    // The customer's save gives the keys still 0 and writes the rows.
    aberto.QueryCliBan = &modulo.QueryCliBan;
    aberto.QueryCliR = &modulo.QueryCliR;
    // The register is re-registered so that the customer's save knows which sub-table datasets to
    // write.
    kv::RetiraCadastroParceiro(kv::CadastroParceiro::Cliente);
    kv::RegistraCadastroParceiro(aberto);
    // The next cliban key drawn will be 21.
    tdb.exec("select setval('seq_cliban', 20)");
    modulo.QueryCliBan.Insert();
    modulo.QueryCliBan.FieldByName("clibanbancod")->SetAsInteger(237);
    modulo.QueryCliBan.Post();
    modulo.QueryCliR.Insert();
    modulo.QueryCliR.FieldByName("clircontato")->SetAsString(QStringLiteral("MARIA"));
    modulo.QueryCliR.Post();
    // Giving the customer code writes the pending rows and draws their keys; the confirmation
    // follows as a separate step.
    kv::GravaDependentesCliente(77);
    kv::ConfirmaDependentesCliente();
    // The existing row keeps 9 and the new one is drawn 21.
    EXPECT_EQ(noBanco("select string_agg(clibanid::text, ',' order by clibanid) from cliban"), "9,21");
    // The customer's first contact is numbered 1.
    EXPECT_EQ(noBanco("select clircod from clir where clircliparcod = 77 and clircontato = 'MARIA'"), "1");
    kv::RetiraCadastroParceiro(kv::CadastroParceiro::Cliente);
}

TEST_F(ModuloVendasTest, LoadingHandlersWaitForTheLoadingForm)
{
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (4, 1, 'MT')");
    tdb.exec("insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) "
             "values (4, 1, 'MT', '2026-03-04 10:20')");
    // Invoice 3 is cancelled ('EX'), so only invoices 1 and 2 count.
    tdb.exec("insert into nf (nfcod, nfnum, nfserie, nfparcod, nfpvcarcod, nfempparcod, nfvc, nfpesob, nfvol) values "
             "(1, 10, '1', 8, 4, 1, 100.50, 12, 2), (2, 11, '1', 8, 4, 1, 49.50, 3, 1);"
             // Cancelled, it stays on the loading but is neither counted nor summed.
             "insert into nf (nfcod, nfnum, nfserie, nfparcod, nfpvcarcod, nfempparcod, nfvc, nfpesob, nfvol, nfsta) "
             "values (3, 12, '1', 8, 4, 1, 1000, 100, 10, 'EX')");
    TQuery &car = modulo.QueryCar;
    // The loading's code and company are its two parameters.
    car.Params[0].SetAsInteger(4);
    car.Params[1].SetAsInteger(1);

    // The totals are computed for every row fetched; the handlers wait for
    // the loading subsystem to lend its form. Assembled a second time, the
    // loading keeps its first assembly's time.
    tdb.exec("insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) "
             "values (4, 1, 'MT', '2026-03-05 08:00')");
    car.Open();
    // Two invoices, shown with five digits; 100.50 + 49.50 = 150 and weights 12 + 3 = 15.
    EXPECT_EQ(car.FieldByName("Qtde")->DisplayText(), "00002");
    EXPECT_EQ(car.FieldByName("Valor")->DisplayText(), "150,00");
    EXPECT_EQ(car.FieldByName("Peso")->DisplayText(), "15,00");
    EXPECT_EQ(car.FieldByName("carcod")->DisplayText(), "0000000004");
    // Without the loading form's callbacks, Insert and Cancel run without opening anything.
    car.Insert();
    car.Cancel();
    car.Close();
    // A loading without invoices: the empty date and zeros.
    tdb.exec("insert into car (carcod, carempparcod, carsta) values (5, 1, 'MT')");
    car.Params[0].SetAsInteger(5);
    car.Open();
    // A loading with no status row shows 1500-01-01 as its date and time, and no invoices count as
    // zero.
    EXPECT_EQ(car.FieldByName("CarsDataHora")->AsDateTime(), QDateTime(QDate(1500, 1, 1), QTime(0, 0)));
    EXPECT_EQ(car.FieldByName("Qtde")->AsInteger(), 0);
    EXPECT_EQ(car.FieldByName("Peso")->DisplayText(), "0,00");
    car.Close();
    car.Params[0].SetAsInteger(4);

    // The callbacks stand for the loading form: one says it is open, the other counts how often
    // the invoices are opened.
    int abertas = 0;
    modulo.FormCarNfAberto = [] { return true; };
    modulo.AbreNotas = [&abertas] { ++abertas; };
    car.Open();
    EXPECT_EQ(car.FieldByName("Qtde")->AsInteger(), 2);
    EXPECT_EQ(car.FieldByName("Valor")->AsString(), "150");
    EXPECT_EQ(car.FieldByName("Peso")->AsString(), "15");
    // The loading keeps the time of its first assembly, 2026-03-04 10:20, and not the later
    // 2026-03-05 row.
    EXPECT_EQ(car.FieldByName("CarsDataHora")->AsDateTime(), QDateTime(QDate(2026, 3, 4), QTime(10, 20)));
    car.Insert();
    // Inserting a loading opens the invoices once, now that the form is reported open.
    EXPECT_EQ(abertas, 1);
    car.Cancel();
    car.Close();
    // Cleared so that other tests see no loading form.
    modulo.FormCarNfAberto = nullptr;
    modulo.AbreNotas = nullptr;

    // A lot of an invoice item takes its invoice's keys, and says so when
    // the invoice dataset is not there.
    TQuery lote;
    lote.SetDatabase(vuzov);
    // An empty, cached-updates lot dataset is enough to take one new row.
    lote.SQL.SetText(QStringLiteral("select nfiltnfempparcod, nfiltnfparcod from nfilote where false"));
    lote.SetCachedUpdates(true);
    lote.Open();
    lote.Insert();
    // With no invoice dataset provided, the new lot row cannot take its keys, and an Exception is
    // raised.
    EXPECT_THROW(modulo.QueryNFILoteNewRecord(&lote), Exception);
    TQuery nota;
    nota.SetDatabase(vuzov);
    nota.SQL.SetText(QStringLiteral("select 1 as nfempparcod, 33 as nfparcod"));
    nota.Open();
    // The module reads the current invoice through this callback.
    modulo.QueryNF = [&nota] { return &nota; };
    modulo.QueryNFILoteNewRecord(&lote);
    EXPECT_EQ(lote.FieldByName("nfiltnfempparcod")->AsInteger(), 1);
    // Company 1 and partner 33 come from the invoice's nfempparcod and nfparcod.
    EXPECT_EQ(lote.FieldByName("nfiltnfparcod")->AsInteger(), 33);
    modulo.QueryNF = nullptr;
}

TEST_F(ModuloVendasTest, RoleRowsTakeThePartnerCodeAndCancelShowsTheRowAgain)
{
    tdb.exec("insert into par (parcod, pardes) values (5, 'JOAO')");
    tdb.exec("insert into cr (crcod, crdes) values (1, 'CAT A'), (2, 'CAT B')");
    tdb.exec("insert into prom values (5, 1)");
    kv::DatasetsCompartilhados comp;
    comp.QueryPar.Params[0].SetAsInteger(5);
    // The shared partner dataset is open on partner 5, the partner whose role rows are created
    // below.
    comp.QueryPar.Open();

    // A new role row belongs to the partner on the shared partner dataset.
    const std::pair<TQuery *, const char *> papeis[] = {{&modulo.QueryMot, "motparcod"},
                                                         {&modulo.QuerySupervisor, "sup_parcod"}};
    for (const auto &[q, chave] : papeis) {
        SCOPED_TRACE(chave);
        q->Open();
        q->Insert();
        // The new role row takes partner 5 from the shared dataset.
        EXPECT_EQ(q->FieldByName(chave)->AsInteger(), 5);
        q->Cancel();
        q->Close();
    }

    FormComPainel form;
    auto *categoria = new TEdit(&form);
    categoria->SetName(QStringLiteral("EditCRDes"));
    auto *bbCR = new TEdit(&form);
    bbCR->SetName(QStringLiteral("bbCR"));
    // Served with the named category edit and the bbCR control so that the module can update them.
    modulo.Serve(&modulo.DsProm, kv::FormServido{&form, true, true, true});
    modulo.QueryProm.Params[0].SetAsInteger(5);
    modulo.QueryProm.Open();
    EXPECT_EQ(categoria->Text(), "CAT A");
    // The category button is enabled only while editing.
    EXPECT_FALSE(bbCR->isEnabled());
    modulo.QueryProm.Edit();
    EXPECT_TRUE(bbCR->isEnabled());
    modulo.QueryProm.FieldByName("promcrcod")->SetAsInteger(2);
    categoria->SetText(QStringLiteral("CAT B"));
    modulo.QueryProm.Cancel();
    // Cancel shows the row's own category again and turns the button back off.
    EXPECT_EQ(categoria->Text(), "CAT A");
    EXPECT_FALSE(bbCR->isEnabled());
    modulo.Serve(&modulo.DsProm, kv::FormServido{});
}

TEST(ModuloVendasAusente, FormSaysTheModuleIsNotAvailable)
{
    // No sales module exists here.
    ASSERT_EQ(DMVen, nullptr);
    // Constructing a route form without the sales module throws.
    EXPECT_THROW(TFormRota form, Exception);
}

} // namespace
