// The user register over a test database: the rights tree and what a routine
// reads back, passwords, the refusals, duplication, a failed save, deletion,
// the main tree rebuilt on close, and two workstations saving one user.

#include "shell/TFormUsr.h"

#include "core/Privilegios.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/ArvoreMenu.h"
#include "shell/TDMConf.h"
#include "shell/TFormUsrCopiarPermissoes.h"
#include "shell/tests/ApoioPrincipal.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/LockWait.h"

#include <QInputDialog>
#include <QListWidget>
#include <QScopeGuard>
#include <QTreeWidget>

#include <thread>

namespace {

using kv::test::BasePrincipalTest;

// Two special rights, ana's employee holding one; a second company; an
// employee without a login (103); the three employees with a function and
// a section.
const char *const kDadosUsuarios = R"(
insert into privacao values ('VER CUSTO', 'Vê o custo dos produtos'), ('CANCELAR NF', 'Cancela notas');
insert into privesp values (101, 'VER CUSTO');
insert into par (parcod, pardes, parfan, parsit) values (20, 'FILIAL LTDA', 'FILIAL', 'A'), (103, 'CARLA', 'CARLA', 'A');
insert into emp (empparcod, empsta) values (20, 'F');
insert into func (funccod, funcdes) values (1, 'VENDEDORA');
insert into depe values (1, 'VENDAS');
insert into sece (secedepecod, sececod, secedes) values (1, 1, 'VENDAS');
insert into fun (funparcod, funempparcod, funfunccod, funsecedepecod, funsececod)
  values (101, 10, 1, 1, 1), (102, 10, 1, 1, 1), (103, 10, 1, 1, 1);
update usu set usu_ger_cli = 'S', usu_ren_ef_desc = 5, usu_perfil = 'DIRETOR' where usulogin = 'ana';
select setval('usu_usuid_seq', 100);
)";

// Fixture for the user register: loads kDadosUsuarios, makes DireitosRotinaAtual grant all three
// rights so the form's toolbar actions are allowed, and builds the form.
class FormUsrTest : public BasePrincipalTest
{
protected:
    FormUsrTest()
    {
        tdb.exec(QString::fromUtf8(kDadosUsuarios));
        kv::DireitosRotinaAtual = [] { return kv::DireitosRotina{"S", "S", "S"}; };
        form = std::make_unique<TFormUsr>();
    }
    // The form is destroyed first, then the three global hooks are reset to empty so later tests
    // start without them.
    ~FormUsrTest() override
    {
        form.reset();
        kv::DireitosRotinaAtual = {};
        kv::QueryMenuHook = {};
        TFormUsr::MontaMenuPrincipal = {};
    }

    // The node captioned so (a group's caption or a routine's "atalho-des").
    QTreeWidgetItem *no(const QString &texto) const
    {
        // Walks every node, collapsed children included, and returns the first with that caption;
        // a missing caption fails the test and gives null.
        for (QTreeWidgetItemIterator it(form->TreeView1); *it; ++it)
            if ((*it)->text(0) == texto)
                return *it;
        ADD_FAILURE() << "no node " << texto.toStdString();
        return nullptr;
    }
    void checa(const QString &letras)  // a, i, e
    {
        // Signals are blocked so setting the boxes does not run the form's item handling; a test
        // calls ChkListUsuClick itself when it needs that. Letter i of "aie" sets item i: "ai"
        // checks items 0 and 1 and clears item 2.
        const QSignalBlocker bloqueio(form->ChkListUsu);
        for (int i = 0; i < 3; ++i)
            form->ChkListUsu->item(i)->setCheckState(letras.contains(QLatin1String("aie").mid(i, 1)) ? Qt::Checked
                                                                                                   : Qt::Unchecked);
    }
    void marcaEmpresa(int parcod, const char *marca = "X")
    {
        // Writes the marca into the company row's marcado field through Edit and Post; "X" marks,
        // " " unmarks, and a company not in the list fails the test.
        ASSERT_TRUE(form->QUsuEmp.Locate("parcod", parcod));
        form->QUsuEmp.Edit();
        form->QUsuEmp.FieldByName("marcado")->SetAsString(QString::fromLatin1(marca));
        form->QUsuEmp.Post();
    }
    // Saves answering each message with OK; the messages shown.
    QStringList grava(bool esperado = true)
    {
        // Two OK presses answer up to two messages; all message bodies are returned, and a save
        // result other than esperado fails the test with them joined by '|'.
        kv::ModalScript script;
        script.press("&OK").press("&OK");
        const bool gravou = form->Grava();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << corpo(d);
        EXPECT_EQ(gravou, esperado) << textos.join(u'|').toStdString();
        return textos;
    }
    QString direitos(const QString &login) const
    {
        // Each routine as form=aie letters, ordered by form, such as "formban=SSN".
        return tdb.scalar(QStringLiteral("select string_agg(privmenuform || '=' || priva || privi || prive, ' ' order "
                                         "by privmenuform) from priv where privusulogin = '%1'")
                              .arg(login));
    }
    QString marcados() const
    {
        // Captions of every marked node in tree order, comma-joined; an empty string when none is
        // marked.
        QStringList s;
        for (QTreeWidgetItemIterator it(form->TreeView1); *it; ++it)
            if (kv::NoMarcado(*it))
                s << (*it)->text(0);
        return s.join(u',');
    }

    std::unique_ptr<TFormUsr> form;
};

TEST_F(FormUsrTest, MarkingAGroupGrantsItsRoutinesAndARoutineReadsThoseRights)
{
    // usuid 3 is bruno, who starts with no routine marked.
    form->CarregaUsuario(3);  // bruno, no rights
    EXPECT_EQ(marcados(), "");
    form->tbAlterarClick(nullptr);
    // a and i checked, e left clear, so every routine marked next gets SSN.
    checa("ai");
    // Toggling the group marks the group and both its routines.
    form->AlternaNo(no("CADASTROS"));
    EXPECT_EQ(marcados(), "CADASTROS,101-Cadastro de Clientes,102-Rotina Secreta");
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(direitos("bruno"), "formban=SSN formcli=SSN");

    // The routine opened from bruno's menu reads the rights just saved.
    TDMConf dm;
    // The menu builder reads from dm.QMenu, which it fills for the login given.
    kv::QueryMenuHook = [&dm] { return &dm.QMenu; };
    QTreeWidget arvore;
    MontaMenuArvore("bruno", &arvore, QString());
    // Positioning on formcli makes it the current routine, whose rights VerificaPrivilegios reads.
    ASSERT_TRUE(dm.QMenu.Locate("menuform", "formcli"));
    // excluir starts true so the check shows that it is overwritten with the saved N.
    bool incluir = false, alterar = false, excluir = true;
    VerificaPrivilegios(incluir, alterar, excluir);
    EXPECT_TRUE(incluir);
    EXPECT_TRUE(alterar);
    EXPECT_FALSE(excluir);
}

TEST_F(FormUsrTest, UnmarkedRoutinesLoseTheirRowsAndMarkedOnesTakeTheirRecordsFlags)
{
    // ana: formcli, formban, formcar with SSS; a secret routine is shown
    // without its rights, as the menu never offers it to her.
    form->CarregaUsuario(2);
    EXPECT_EQ(marcados(), QStringLiteral("CADASTROS,101-Cadastro de Clientes,MOVIMENTAÇÃO,401-Montagem de Carregamento"));
    form->tbAlterarClick(nullptr);
    // With 401 current, ChkListUsuClick applies only e to it, so formcar is saved as NNS.
    form->TreeView1->setCurrentItem(no("401-Montagem de Carregamento"));
    checa("e");
    form->ChkListUsuClick();
    // The group stays marked while any of its routines is, and is unmarked when the last one is
    // toggled off.
    form->AlternaNo(no("102-Rotina Secreta"));
    form->AlternaNo(no("101-Cadastro de Clientes"));
    EXPECT_TRUE(kv::NoMarcado(no("CADASTROS")));  // 102 is still marked
    form->AlternaNo(no("102-Rotina Secreta"));
    EXPECT_FALSE(kv::NoMarcado(no("CADASTROS")));  // its last routine went
    EXPECT_TRUE(grava().isEmpty());
    // Unmarked routines lose their priv rows; only formcar is left.
    EXPECT_EQ(direitos("ana"), "formcar=NNS");
}

TEST_F(FormUsrTest, APasswordIsRewrittenOnlyWhenTypedAndMustBeConfirmed)
{
    // EditSenha shows the stored digest, and saving without typing writes it back unchanged, not
    // hashed again.
    const QString digest = tdb.scalar("select ususenha from usu where usulogin = 'bruno'");
    form->CarregaUsuario(3);
    EXPECT_EQ(form->EditSenha->Text(), digest);
    form->tbAlterarClick(nullptr);
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(tdb.scalar("select ususenha from usu where usulogin = 'bruno'"), digest);

    form->tbAlterarClick(nullptr);
    form->EditSenha->SetText("nova");
    form->EditConfirmaSenha->SetText("outra");
    {
        kv::ModalScript script;
        script.press("&OK");
        // Leaving the password with a different confirmation warns at once; saving is refused with
        // the same text and the stored digest stays.
        form->EditSenhaExit(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Senha não confere.");
    }
    EXPECT_EQ(grava(false), QStringList{"Senha não confere."});
    EXPECT_EQ(tdb.scalar("select ususenha from usu where usulogin = 'bruno'"), digest);

    form->EditConfirmaSenha->SetText("nova");
    EXPECT_TRUE(grava().isEmpty());
    // Once the two match, the stored value equals md5 of the typed text.
    EXPECT_EQ(tdb.scalar("select ususenha = md5('nova') from usu where usulogin = 'bruno'"), "t");
}

TEST_F(FormUsrTest, RefusalsKeepTheScreenAsItWas)
{
    // A login that exists, on insert.
    form->tbNovoClick(nullptr);
    // A login that already exists is refused on insert, and the record stays in insert so the user
    // can change it.
    form->QueryUsr.FieldByName("usulogin")->SetAsString("ana");
    form->QueryUsr.FieldByName("usufunparcod")->SetAsInteger(103);
    marcaEmpresa(10);
    EXPECT_EQ(grava(false), QStringList{"Login já cadastrado. Escolha outro."});
    EXPECT_EQ(form->QueryUsr.State(), dsInsert);
    form->Desiste();

    // No company marked: the tab of the companies is shown.
    form->CarregaUsuario(3);
    form->tbAlterarClick(nullptr);
    // Unmarking the only company refuses the save, switches to TabEmpresas and keeps the stored
    // company row.
    marcaEmpresa(10, " ");
    EXPECT_EQ(grava(false), QStringList{"Selecione pelo menos um empresa"});
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabEmpresas);
    EXPECT_EQ(tdb.scalar("select count(*) from usuemp where usuempfunparcod = 102"), "1");
    form->Desiste();

    // The logged-in user cannot be deleted.
    form->CarregaUsuario(2);
    kv::ModalScript script;
    script.press("&OK");
    // usuid 2 is the session's own user, so deletion is refused with one message and the row
    // stays.
    form->tbExcluirClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Não se pode excluir este usuário porque ele está logado nesta sessão.");
    EXPECT_EQ(tdb.scalar("select count(*) from usu where usulogin = 'ana'"), "1");
}

TEST_F(FormUsrTest, ALoginWithAQuoteReadsItsOwnRights)
{
    // The login goes to the tree's statement as a value, not as SQL text.
    tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (7, 'd''avila', 103);"
             "insert into priv values ('d''avila', 'S', 'N', 'N', 'formcar')");
    form->CarregaUsuario(7);
    EXPECT_EQ(marcados(), QStringLiteral("MOVIMENTAÇÃO,401-Montagem de Carregamento"));
}

TEST_F(FormUsrTest, TheSpecialRightsTitlesMarkEveryRightOrSearchAColumn)
{
    form->CarregaUsuario(2);
    form->tbAlterarClick(nullptr);
    // The title of column 0 marks every special right with X.
    form->DBGridPrivEspTitleClick(form->DBGridPrivEsp->Columns(0));
    for (const char *direito : {"VER CUSTO", "CANCELAR NF"})
        EXPECT_EQ(form->QueryPrivEsp.Lookup("privacaodes", direito, "marcado").toString(), "X") << direito;

    kv::ModalScript script;
    // Builds a dialog callback that fills the QInputDialog's text and accepts it.
    const auto responde = [](const char *texto) {
        return [texto](QDialog &d) {
            static_cast<QInputDialog &>(d).setTextValue(QString::fromLatin1(texto));
            d.accept();
        };
    };
    script.call(responde("ver")).call(responde("xyz")).press("&OK");
    // The title of column 1 asks for a text and moves to the matching right: "ver" finds "VER
    // CUSTO", so the match ignores case. "xyz" finds nothing, which shows a third message.
    form->DBGridPrivEspTitleClick(form->DBGridPrivEsp->Columns(1));
    EXPECT_EQ(form->QueryPrivEsp.FieldByName("privacaodes")->AsString(), "VER CUSTO");
    form->DBGridPrivEspTitleClick(form->DBGridPrivEsp->Columns(1));
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[0].caption, "Busca de Privilégios");
    EXPECT_EQ(corpo(script.shown()[2]), "Privilégios não encontrado.");
}

TEST_F(FormUsrTest, TheSearchNeverListsTheSupportLogin)
{
    // With "%" as the pattern exactly two logins come back, in this order.
    const auto q = AbreConsulta(kv::SqlBuscaUsuarios(), QStringLiteral("%"));
    QStringList logins;
    for (; !q->Eof(); q->Next())
        logins << q->FieldByName("usulogin")->AsString();
    EXPECT_EQ(logins, (QStringList{"ana", "bruno"}));
}

TEST_F(FormUsrTest, DuplicarCarriesRightsAndSpecialRightsButNotTheIdentity)
{
    form->CarregaUsuario(2);
    // The copy is a new record: login, employee and profile are emptied, the other fields kept,
    // the password cleared and no company marked.
    form->tbDuplicarClick(nullptr);
    EXPECT_EQ(form->QueryUsr.State(), dsInsert);
    for (const char *vazio : {"usulogin", "usufunparcod", "usu_perfil"})
        EXPECT_TRUE(form->QueryUsr.FieldByName(vazio)->IsNull()) << vazio;
    EXPECT_EQ(form->QueryUsr.FieldByName("usu_ger_cli")->AsString(), "S");
    EXPECT_EQ(form->QueryUsr.FieldByName("usu_ren_ef_desc")->AsString(), "5");
    EXPECT_TRUE(form->EditSenha->Text().isEmpty());
    EXPECT_EQ(form->QUsuEmp.Lookup("parcod", 10, "marcado").toString(), " ");
    // Special rights are carried over: only the one the source holds stays marked.
    EXPECT_EQ(form->QueryPrivEsp.Lookup("privacaodes", "VER CUSTO", "marcado").toString(), "X");
    EXPECT_EQ(form->QueryPrivEsp.Lookup("privacaodes", "CANCELAR NF", "marcado").toString(), " ");

    form->QueryUsr.FieldByName("usulogin")->SetAsString("carla");
    form->QueryUsr.FieldByName("usufunparcod")->SetAsInteger(103);
    form->EditSenha->SetText("c1");
    form->EditConfirmaSenha->SetText("c1");
    marcaEmpresa(20);
    EXPECT_TRUE(grava().isEmpty());
    // The rights ana's tree shows (a secret routine is not among them).
    EXPECT_EQ(direitos("carla"), "formcar=SSS formcli=SSS");
    // The copy saves the source's special right and only the company marked for it.
    EXPECT_EQ(tdb.scalar("select string_agg(privespacao, ',') from privesp where privespusucod = 103"), "VER CUSTO");
    EXPECT_EQ(tdb.scalar("select string_agg(usuempempparcod::text, ',') from usuemp where usuempfunparcod = 103"),
              "20");
    EXPECT_EQ(tdb.scalar("select ususenha = md5('c1') and usu_ger_cli = 'S' from usu where usulogin = 'carla'"), "t");
}

TEST_F(FormUsrTest, AFailedSaveRollsEverythingBackAndKeepsTheEdits)
{
    // The trigger fails only on the formcar row, so the save breaks after the user row and the
    // companies have been written.
    tdb.exec(R"(create function falha_priv() returns trigger language plpgsql as $$
                begin
                  if new.privmenuform = 'formcar' then raise exception 'falha injetada'; end if;
                  return new;
                end $$;
                create trigger falha_priv before insert or update on priv for each row execute function falha_priv();)");
    const QString digest = tdb.scalar("select ususenha from usu where usulogin = 'ana'");
    form->CarregaUsuario(2);
    form->tbAlterarClick(nullptr);
    form->QueryUsr.FieldByName("usu_perfil")->SetAsString("OUTROS");
    form->EditSenha->SetText("s2");
    form->EditConfirmaSenha->SetText("s2");
    marcaEmpresa(20);
    form->AlternaNo(no("101-Cadastro de Clientes"));
    // The save reports the database error in its one message and returns false.
    const QStringList textos = grava(false);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains("falha injetada")) << textos[0].toStdString();
    // Everything was rolled back: profile, password digest, one company row and the three rights
    // rows are as before.
    EXPECT_EQ(tdb.scalar("select usu_perfil from usu where usulogin = 'ana'"), "DIRETOR");
    EXPECT_EQ(tdb.scalar("select ususenha from usu where usulogin = 'ana'"), digest);
    EXPECT_EQ(tdb.scalar("select count(*) from usuemp where usuempfunparcod = 101"), "1");
    EXPECT_EQ(direitos("ana"), "formban=SSS formcar=SSS formcli=SSS");
    // Nothing was lost on screen, which is still being edited: the user
    // goes on typing and the next attempt writes it all.
    EXPECT_EQ(form->QueryUsr.State(), dsEdit);
    EXPECT_FALSE(form->EditSenha->isReadOnly());
    EXPECT_EQ(form->EditSenha->Text(), "s2");
    EXPECT_EQ(form->QUsuEmp.Lookup("parcod", 20, "marcado").toString(), "X");
    EXPECT_FALSE(kv::NoMarcado(no("101-Cadastro de Clientes")));
    // After the trigger is dropped the same edits, plus a new profile, save at once: company 20 is
    // added to 10 and only formcar keeps a rights row.
    form->QueryUsr.FieldByName("usu_perfil")->SetAsString("SUPERVISOR");
    tdb.exec("drop trigger falha_priv on priv");
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(tdb.scalar("select usu_perfil || (ususenha = md5('s2')) from usu where usulogin = 'ana'"),
              "SUPERVISORtrue");
    EXPECT_EQ(tdb.scalar("select count(*) from usuemp where usuempfunparcod = 101"), "2");
    EXPECT_EQ(direitos("ana"), "formcar=SSS");
}

TEST_F(FormUsrTest, ANewUserWhoseSaveFailsStaysNewWithItsKey)
{
    // Every company row insert fails, so a new user never reaches the table.
    tdb.exec(R"(create function falha_usuemp() returns trigger language plpgsql as $$
                begin raise exception 'falha injetada'; end $$;
                create trigger falha_usuemp before insert on usuemp for each row execute function falha_usuemp();)");
    form->tbNovoClick(nullptr);
    form->QueryUsr.FieldByName("usulogin")->SetAsString("carla");
    form->QueryUsr.FieldByName("usufunparcod")->SetAsInteger(103);
    form->EditSenha->SetText("c1");
    form->EditConfirmaSenha->SetText("c1");
    marcaEmpresa(20);
    ASSERT_EQ(grava(false).size(), 1);
    EXPECT_EQ(tdb.scalar("select count(*) from usu where usulogin = 'carla'"), "0");
    EXPECT_EQ(form->QueryUsr.State(), dsInsert);
    EXPECT_FALSE(form->DBEditLogin->ReadOnly());
    // The key is kept: the fixture set the sequence to 100, the failed save took 101, and the
    // retry saves the same 101.
    EXPECT_EQ(form->QueryUsr.FieldByName("usuid")->AsInteger(), 101);
    tdb.exec("drop trigger falha_usuemp on usuemp");
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(tdb.scalar("select usuid || '|' || usufunparcod || '|' || (ususenha = md5('c1')) from usu "
                         "where usulogin = 'carla'"),
              "101|103|true");
    EXPECT_EQ(tdb.scalar("select string_agg(usuempempparcod::text, ',') from usuemp where usuempfunparcod = 103"),
              "20");
}

TEST_F(FormUsrTest, DeletingAUserLeavesItsRightsAndSavingTheSessionUserRebuildsTheMenu)
{
    // Gives bruno a special right and a rights row, so the counts after deletion show what is left
    // behind.
    tdb.exec("insert into privesp values (102, 'VER CUSTO'); insert into priv values ('bruno', 'S', 'S', 'S', 'formcli')");
    form->CarregaUsuario(3);
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->tbExcluirClick(nullptr);
    }
    EXPECT_EQ(tdb.scalar("select count(*) from usu where usulogin = 'bruno'"), "0");
    // The usu row is gone, but the priv, privesp and usuemp rows remain: "1/1/1".
    EXPECT_EQ(tdb.scalar("select (select count(*) from priv where privusulogin = 'bruno') || '/' || (select count(*) "
                         "from privesp where privespusucod = 102) || '/' || (select count(*) from usuemp where "
                         "usuempfunparcod = 102)"),
              "1/1/1");

    QStringList reconstrucoes;
    // Records each login the main menu would be rebuilt for, instead of rebuilding it.
    TFormUsr::MontaMenuPrincipal = [&reconstrucoes](const QString &login) { reconstrucoes << login; };
    TCloseAction acao = caHide;
    form->CarregaUsuario(2);
    // Closing without a save rebuilds nothing.
    form->FormClose(nullptr, acao);
    EXPECT_TRUE(reconstrucoes.isEmpty());  // nothing saved
    form->CarregaUsuario(2);
    form->tbAlterarClick(nullptr);
    // Saving the session's own user makes the next close rebuild the menu once, for ana.
    EXPECT_TRUE(grava().isEmpty());
    form->FormClose(nullptr, acao);
    EXPECT_EQ(reconstrucoes, QStringList{"ana"});
}

TEST_F(FormUsrTest, AnEmployeeThatGotALoginMeanwhileIsRefusedClearly)
{
    form->tbNovoClick(nullptr);
    form->QueryUsr.FieldByName("usulogin")->SetAsString("dora");
    form->QueryUsr.FieldByName("usufunparcod")->SetAsInteger(103);
    marcaEmpresa(10);
    // The code was checked when left; then another workstation gives
    // employee 103 a login first.
    form->DBEditLogin->setFocus();
    // Employee 103 gets a login from another connection after the code was checked.
    tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (50, 'carla', 103)");
    // The save looks again, refuses with a clear message and leaves the record in insert, with no
    // dora row written.
    EXPECT_EQ(grava(false), QStringList{"Este funcionário já tem outro login. Escolha outro funcionário."});
    EXPECT_EQ(form->QueryUsr.State(), dsInsert);
    EXPECT_EQ(tdb.scalar("select count(*) from usu where usulogin = 'dora'"), "0");
}

TEST_F(FormUsrTest, TwoWorkstationsSavingOneUsersRightsBothSucceed)
{
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    // The other workstation writes bruno's rights and holds its transaction.
    outra.StartTransaction();
    // The other connection upserts bruno's formcli row and keeps its transaction open, holding
    // that row's lock.
    outra.Execute(QStringLiteral("insert into priv values ('bruno', 'N', 'N', 'N', 'formcli') on conflict "
                                 "(privusulogin, privmenuform) do update set priva = excluded.priva"));
    // Commits the other transaction only once tdb shows a session waiting on a lock, so the form's
    // save is sure to meet the lock.
    std::thread confirma([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    form->CarregaUsuario(3);
    form->tbAlterarClick(nullptr);
    checa("aie");
    form->AlternaNo(no("CADASTROS"));
    // The save waits for the lock and then succeeds.
    EXPECT_TRUE(grava().isEmpty());
    confirma.join();
    // The form's values win: formcli ends as SSS, not the other connection's NNN.
    EXPECT_EQ(direitos("bruno"), "formban=SSS formcli=SSS");
}

TEST_F(FormUsrTest, EscDropsTheEditAndTheToolbarFollowsEveryStateChange)
{
    kv::test::showActive(form.get());
    form->CarregaUsuario(2);
    // Into edit without the button: the toolbar still follows.
    form->QueryUsr.Edit();
    EXPECT_TRUE(form->tbGravar->isEnabled());
    EXPECT_FALSE(form->tbNovo->isEnabled() || form->tbDuplicar->isEnabled() || form->tbCopiar->isEnabled());
    form->AlternaNo(no("101-Cadastro de Clientes"));
    {
        kv::ModalScript script;
        script.press("&Sim");
        // Esc, confirmed with "Sim", drops the edit and the tree goes back to its saved marks.
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, form.get());
    }
    EXPECT_EQ(form->QueryUsr.State(), dsBrowse);
    EXPECT_FALSE(form->tbGravar->isEnabled());
    EXPECT_TRUE(form->tbNovo->isEnabled() && form->tbDuplicar->isEnabled());
    EXPECT_EQ(marcados(), QStringLiteral("CADASTROS,101-Cadastro de Clientes,MOVIMENTAÇÃO,401-Montagem de Carregamento"));

    // A duplicate dropped by Esc gives back the user it came from.
    form->tbDuplicarClick(nullptr);
    {
        kv::ModalScript script;
        script.press("&Sim");
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, form.get());
    }
    EXPECT_EQ(form->QueryUsr.FieldByName("usulogin")->AsString().trimmed(), "ana");
    EXPECT_FALSE(form->EditSenha->Text().isEmpty());
    EXPECT_EQ(form->QUsuEmp.Lookup("parcod", 10, "marcado").toString(), "X");
    // Dropping the duplicate restores the source user, its password and its company, and writes no
    // new row.
    EXPECT_EQ(tdb.scalar("select count(*) from usu"), "3");
}

TEST_F(FormUsrTest, AnUnknownEmployeeCodeStillInItsFieldIsRefusedAtSaving)
{
    form->tbNovoClick(nullptr);  // the code gets the focus
    form->QueryUsr.FieldByName("usulogin")->SetAsString("dora");
    marcaEmpresa(10);
    // 999 is no employee and 101 already has a login; both are refused with the same message while
    // the record stays in insert.
    for (const int funcionario : {999, 101}) {  // none; ana's, who has a login
        form->QueryUsr.FieldByName("usufunparcod")->SetAsInteger(funcionario);
        EXPECT_EQ(grava(false), QStringList{"Código \"usufunparcod\" inexistente!"}) << funcionario;
    }
    EXPECT_EQ(form->QueryUsr.State(), dsInsert);
    form->QueryUsr.FieldByName("usufunparcod")->SetAsInteger(103);
    // Employee 103, who has no login, is accepted.
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(tdb.scalar("select usufunparcod from usu where usulogin = 'dora'"), "103");
}

TEST_F(FormUsrTest, CopiarOpensTheCopyForTheShownUserAndReloadsItOnSuccess)
{
    form->CarregaUsuario(3);
    EXPECT_EQ(marcados(), "");
    QStringList alvo;
    kv::ModalScript script;
    // Records what the dialog was given, writes a rights row as the copy would and closes with
    // mrYes, after which the form reloads the user.
    script.with<TFormUsrCopiarPermissoes>([&](TFormUsrCopiarPermissoes &d) {
        alvo << d.FuncionarioDestino << d.LoginDestino.trimmed() << d.NomeDestino;
        // What the dialog's copy writes.
        ExecutaSQL(QStringLiteral("insert into priv values ('bruno', 'S', 'N', 'N', 'formcar')"));
        d.SetModalResult(mrYes);
    });
    form->tbCopiarClick(nullptr);
    // The login is trimmed, as it can arrive padded.
    EXPECT_EQ(alvo, (QStringList{"102", "bruno", "BRUNO"}));
    EXPECT_EQ(marcados(), QStringLiteral("MOVIMENTAÇÃO,401-Montagem de Carregamento"));

    // Not offered while editing.
    form->tbAlterarClick(nullptr);
    EXPECT_FALSE(form->tbCopiar->isEnabled());
    // While editing, Copiar is disabled and clicking it opens no dialog, so one dialog is still
    // all that was shown.
    form->tbCopiarClick(nullptr);
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(FormUsrTest, TheHistoryLinksClearTheShownUsersHistoryAndShowThePanel)
{
    QWidget historico;
    TEdit limite;
    TPanel painel;
    painel.hide();
    kv::ControlesMenu controles;
    // The menu controls are local widgets registered globally; the scope guard frees the history
    // panels and unregisters them even when an assertion returns early.
    controles.Panel_hist_acesso = &historico;
    controles.EditLimRotinas = &limite;
    controles.Panel_hist = &painel;
    kv::DefineControlesMenu(&controles);
    const auto fim = qScopeGuard([] {
        LiberaPaineisHistorico(kv::PaineisHistorico());
        kv::DefineControlesMenu(nullptr);
    });
    tdb.exec("insert into hist_acesso values (101, 'formcli', now()), (101, 'formcar', now()), (102, 'formcli', now())");
    // Builds the history panels of session user 101 inside historico.
    MontaHistoricoAcesso();
    ASSERT_TRUE(historico.findChild<QWidget *>("panel_formcli"));

    form->CarregaUsuario(2);
    {
        kv::ModalScript script;
        script.press("&Não");
        form->LabelLimparHistoricoClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Tem certeza que deseja esvaziar seu histórico de acesso?");
    }
    // "Não" leaves all three history rows.
    EXPECT_EQ(tdb.scalar("select count(*) from hist_acesso"), "3");
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->LabelLimparHistoricoClick(nullptr);
    }
    // "Sim" removes only user 101's rows, leaves 102's, releases the panels and removes them from
    // historico.
    EXPECT_EQ(tdb.scalar("select string_agg(ha_usuparcod::text, ',') from hist_acesso"), "102");
    EXPECT_EQ(kv::PaineisHistorico().get(), nullptr);
    EXPECT_FALSE(historico.findChild<QWidget *>("panel_formcli"));

    // The other link shows Panel_hist.
    form->LabelExibirHistoricoClick(nullptr);
    EXPECT_FALSE(painel.isHidden());
}

} // namespace
