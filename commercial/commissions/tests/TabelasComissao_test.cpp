// The commission tables: the entry checks of "Manutenção de Comissões",
// one row per category and company in the list, the save in one
// transaction read back so that order entry finds the rates through crce;
// and the collection-type screen, which holds no transaction while the
// user edits.

#include "commercial/commissions/TDMComissao.h"
#include "commercial/commissions/TFormCRCE.h"
#include "commercial/commissions/TFormCRTC.h"

#include "commercial/commissions/tests/ApoioComissoes.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TDMVen.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <thread>

namespace {

// Each test starts from record 1 with the screen already in alter mode, so entries go straight to
// the in-memory list; the QPointer lets the destructor delete the form only if it still exists,
// since deleting a null pointer does nothing.
struct TabelaComissao : ::testing::Test, kv::test::BancoComissoes {
    QPointer<TFormCRCE> form;
    TabelaComissao()
    {
        // Plan 4 is created here so that entries narrowed with plano "4" name a plan that exists.
        tdb.exec("insert into plpg (plpgcod, plpgdes) values (4, 'TRINTA DIAS')");
        form = new TFormCRCE;
        kv::test::showActive(form);
        form->Escolhe(1);
        form->tbAlterarClick(nullptr);
    }
    ~TabelaComissao() override { delete form.data(); }

    // An entry typed and stored with Enter in "% Máximo"; the messages shown.
    QStringList entra(const char *categoria, const char *empresa, const char *com, const char *min, const char *max,
                      const char *plano = "")
    {
        form->Categoria.codigo->SetText(QString::fromLatin1(categoria));
        form->Empresa.codigo->SetText(QString::fromLatin1(empresa));
        form->Plano.codigo->SetText(QString::fromLatin1(plano));
        form->EditPercCom->SetText(QString::fromLatin1(com));
        // The discount is always 1, which is why every rate read through taxaPedido ends in "/1".
        form->EditPercDesc->SetText(QStringLiteral("1"));
        form->EditPercMin->SetText(QString::fromLatin1(min));
        form->EditPercMax->SetText(QString::fromLatin1(max));
        // The returned list holds the text of each message the store raised, each answered with
        // OK; an empty list means the entry was accepted.
        return respondendo({"OK"}, [&] { form->ArmazenaEntrada(); });
    }
    // The list as the screen holds it: category/company/plan:commission.
    QString lista()
    {
        QStringList r;
        // Reads the module's QComissao, the list the screen edits, not the comissao table, so it
        // shows rows that are not yet saved.
        TQuery &q = form->Modulo().QComissao;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("comisscecod")->AsString() + '/' + q.FieldByName("comissempparcod")->AsString() + '/'
                     + q.FieldByName("comissplpgcod")->AsString() + ':'
                     + q.FieldByName("comissperccom")->AsDecimal().toString();
        return r.join(' ');
    }
    // What order entry reads for representative 10 and the product.
    QString taxaPedido(int produto)
    {
        // Follows the path order entry takes: representative 10's class (rcacrcod), the product's
        // category in company 1 (estcecod), then crce for that class, category and company; for
        // product 100 after the first save this yields "3.5/1".
        return noBanco(QStringLiteral("select crceperccom || '/' || crcepercdesc from rca join est on rcaparcod=10 and "
                                      "estprocod=%1 and estempparcod=1 join crce on crcecrcod=rcacrcod and "
                                      "crcececod=estcecod and crceempparcod = estempparcod")
                           .arg(produto));
    }
};

TEST_F(TabelaComissao, TheCommissionMustLieWithinItsBandLimitsIncluded)
{
    // An empty minimum or maximum counts as 0,00, so the first case fails with any positive
    // commission; the last two sit exactly on the maximum 10 and the minimum 2 and pass, because
    // both limits are included.
    const struct {
        const char *com, *min, *max, *mensagem;
    } casos[] = {
        {"5", "", "", "Perc. comissão informado é maior que o Perc. Máximo.\nPerc. Máximo    :0,00\nPerc. Informado :5,00"},
        {"1234,5", "", "1000", "Perc. comissão informado é maior que o Perc. Máximo.\nPerc. Máximo    :1.000,00\n"
                               "Perc. Informado :1.234,50"},
        {"2", "2,5", "10", "Perc. comissão informado é menor que o Perc. Mínimo.\nPerc. Mínimo    :2,50\nPerc. "
                           "Informado :2,00"},
        {"10", "2", "10", nullptr},
        {"2", "2", "10", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.com);
        const QStringList textos = entra("5", "1", c.com, c.min, c.max);
        if (c.mensagem) {
            EXPECT_EQ(textos, QStringList{QString::fromUtf8(c.mensagem)});
            EXPECT_EQ(form->EditPercCom->Text(), QString::fromLatin1(c.com)) << "the entry stays to be corrected";
        } else {
            EXPECT_TRUE(textos.isEmpty()) << textos.join('|').toStdString();
            // An accepted entry clears the category field, which is how the test tells it apart
            // from a refused one.
            EXPECT_EQ(form->Categoria.codigo->Text(), "");
        }
    }
    // Both accepted cases used category 5 and company 1, so the second (2) replaced the first (10)
    // and one row remains.
    EXPECT_EQ(lista(), "5/1/:2");
    EXPECT_EQ(entra("", "1", "1", "", "5"), QStringList{"Informe a Categoria."});
    EXPECT_EQ(entra("5", "", "1", "", "5"), QStringList{"Informe a Empresa."});
}

TEST_F(TabelaComissao, OneRowPerCategoryAndCompanyAndOrderEntryFindsTheSavedRates)
{
    EXPECT_TRUE(entra("5", "1", "3", "", "10").isEmpty());
    EXPECT_TRUE(entra("5", "2", "8", "", "10").isEmpty());
    // The same category and company again replaces the row.
    EXPECT_TRUE(entra("5", "1", "3,5", "", "10").isEmpty());
    // A row narrowed to a plan is a rate order entry reads too.
    EXPECT_TRUE(entra("6", "1", "4", "", "10", "4").isEmpty());
    // The replaced 5/1 row shows 3.5, and only the plan-narrowed row carries a plan code between
    // its slashes.
    EXPECT_EQ(lista(), "5/1/:3.5 5/2/:8 6/1/4:4");
    EXPECT_EQ(noBanco("select count(*) from comissao"), "0") << "nothing is written before Gravar";

    EXPECT_TRUE(respondendo({"OK"}, [&] { EXPECT_TRUE(form->tbGravarClick(nullptr)); }).isEmpty());
    EXPECT_FALSE(form->Alterando());
    // Each saved row is stamped with user 9, and its type and status are concatenated here as
    // "RCA" and "A".
    EXPECT_EQ(noBanco("select string_agg(comisscecod || '/' || comissempparcod || '/' || comisscadusuparcod || '/' || "
                      "comisstipo || comisssta, ' ' order by comisscecod, comissempparcod) from comissao"),
              "5/1/9/RCAA 5/2/9/RCAA 6/1/9/RCAA");
    EXPECT_EQ(taxaPedido(100), "3.5/1");
    EXPECT_EQ(taxaPedido(101), "4/1") << "the only rate of category 6 is narrowed to a plan";
    EXPECT_EQ(noBanco("select count(*) from rca join crce on rcaparcod=10 and crcecrcod=rcacrcod join est on "
                      "estprocod=100 and crcececod=estcecod and crceempparcod=1"),
              "1");

    // The list was read again: the row just inserted carries its key, and
    // altering it a second time reaches the database.
    EXPECT_FALSE(form->Modulo().QComissao.FieldByName("comisscod")->IsNull());
    // Because the list was read again after the save, this alteration updates the stored 5/1 row
    // instead of inserting a new one, so the count stays 3.
    form->tbAlterarClick(nullptr);
    EXPECT_TRUE(entra("5", "1", "6", "", "10").isEmpty());
    EXPECT_TRUE(form->tbGravarClick(nullptr));
    EXPECT_EQ(taxaPedido(100), "6/1");
    EXPECT_EQ(noBanco("select count(*) from comissao"), "3");

    // Narrowing the plain row to a plan keeps its rates where order entry
    // finds them, so the product can still be sold.
    form->tbAlterarClick(nullptr);
    // Moving the 5/1 row to plan 4 must leave crce with exactly one rate for that class, category
    // and company, still 6/1.
    EXPECT_TRUE(entra("5", "1", "6", "", "10", "4").isEmpty());
    EXPECT_TRUE(form->tbGravarClick(nullptr));
    EXPECT_EQ(taxaPedido(100), "6/1");
    EXPECT_EQ(noBanco("select count(*) from rca join crce on rcaparcod=10 and crcecrcod=rcacrcod join est on "
                      "estprocod=100 and crcececod=estcecod and crceempparcod=1"),
              "1");
}

TEST_F(TabelaComissao, TheExistingRowQuestionAltersOrDeletesUnlessAProductOfTheCompanyUsesTheCategory)
{
    // Both rows belong to company 2: category 6 at 8 and category 7 at 2; Escolhe is called again
    // so the list includes them.
    Comissao(1, 6, 2, "8");
    Comissao(1, 7, 2, "2");
    form->Escolhe(1);
    form->tbAlterarClick(nullptr);
    const QString pergunta = QStringLiteral("Registro já existente. O que deseja fazer?");

    // The category of another company's row: Alterar loads that row.
    form->Categoria.codigo->SetText("6");
    form->Empresa.codigo->SetText("1");
    // Company 1 is typed, yet the question appears because category 6 already has a row under
    // company 2, and answering Alterar loads that company-2 row with its rates.
    EXPECT_EQ(respondendo({"&Alterar"}, [&] { form->EmpresaEscolhida(); }), QStringList{pergunta});
    EXPECT_EQ(form->Empresa.codigo->Text(), "2");
    EXPECT_EQ(form->Empresa.descricao->Text(), "EMPRESA DOIS");
    EXPECT_EQ(form->EditPercCom->Text(), "8");
    EXPECT_EQ(form->EditPercMax->Text(), "10");

    // Excluir: refused while a product of the current company carries the
    // category, even for another company's row; allowed otherwise.
    form->Categoria.codigo->SetText("6");
    // The delete is refused because a product of company 1 still carries category 6, even though
    // the row belongs to company 2.
    EXPECT_EQ(respondendo({"&Excluir", "&Sim", "OK"}, [&] { form->EmpresaEscolhida(); }),
              (QStringList{pergunta, "Tem certeza que deseja excluir?",
                           "Esta comissão não pode ser excluída enquanto existir produto que a utilize."}));
    // With no product left in category 7, the same Excluir answer is allowed to remove that row.
    tdb.exec("delete from est where estcecod = 7");
    form->Categoria.codigo->SetText("7");
    respondendo({"&Excluir", "&Sim"}, [&] { form->EmpresaEscolhida(); });
    EXPECT_EQ(lista(), "6/2/:8");
    EXPECT_EQ(noBanco("select count(*) from comissao"), "2") << "deleted from the list only, until Gravar";
    EXPECT_TRUE(form->tbGravarClick(nullptr));
    EXPECT_EQ(noBanco("select string_agg(comisscecod::text, ' ') from comissao"), "6");
}

TEST_F(TabelaComissao, GravarRefusesAnEmptyListAndAFailedSaveKeepsTheRows)
{
    // An empty list is refused, naming the record being edited, and the screen stays in alter
    // mode.
    EXPECT_EQ(respondendo({"OK"}, [&] { EXPECT_FALSE(form->tbGravarClick(nullptr)); }),
              QStringList{"Informe ao menos uma Categoria de Comissão para o R.C.A.: VAREJO"});
    EXPECT_TRUE(form->Alterando());

    EXPECT_TRUE(entra("5", "1", "3", "", "10").isEmpty());
    EXPECT_TRUE(entra("6", "1", "4", "", "10").isEmpty());
    // The second insert fails at the server: nothing of the save stays, the
    // rows stay listed, and a second Gravar stores both.
    tdb.exec("create function f_recusa() returns trigger language plpgsql as $$ begin "
             "if new.comisscecod = 6 then raise exception 'categoria bloqueada'; end if; return new; end $$;"
             "create trigger recusa before insert on comissao for each row execute function f_recusa()");
    // The trigger rejects only the category 6 insert, which comes after category 5, so the whole
    // save, including the first insert, must roll back.
    const QStringList textos = respondendo({"OK"}, [&] { EXPECT_FALSE(form->tbGravarClick(nullptr)); });
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains("categoria bloqueada")) << textos[0].toStdString();
    EXPECT_TRUE(form->Alterando());
    EXPECT_EQ(noBanco("select count(*) from comissao"), "0");
    EXPECT_EQ(lista(), "5/1/:3 6/1/:4");
    tdb.exec("drop trigger recusa on comissao");
    EXPECT_TRUE(form->tbGravarClick(nullptr));
    // After the trigger is dropped, the save also writes both rates into crce for class 1 and
    // company 1.
    EXPECT_EQ(noBanco("select count(*) from crce where crcecrcod = 1 and crceempparcod = 1"), "2");
}

// Two managers saving rates of one category and company at once: the rate
// order entry reads is the one the rows hold once both have committed, not
// what the later one read before the first committed.
struct TaxasDuasEstacoes : ::testing::Test, kv::test::BancoComissoes {};

TEST_F(TaxasDuasEstacoes, TheRateOrderEntryReadsIsTheOneTheCommittedRowsHold)
{
    const struct {
        const char *caso, *antes, *estacaoB, *esperado;
    } casos[] = {
        {"B raises the plain rate while A adds a rate narrowed to a plan", "plain",
         "update comissao set comissperccom = 4, comissalthorario = now() where comissplpgcod is null", "4"},
        {"B adds the first plain rate while A adds a rate narrowed to a plan", "",
         "insert into comissao (comisssta, comisstipo, comisscatcomcod, comisscecod, comissempparcod, "
         "comissperccom, comisscadhorario) values ('A', 'RCA', 1, 5, 1, 4, now() - interval '1 day')",
         "4"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from comissao; delete from crce");
        // A non-empty antes means a plain rate of 3 already exists before the two stations race.
        if (*c.antes)
            Comissao(1, 5, 1, "3");
        // Station B uses its own connection and keeps its change uncommitted, so it holds row
        // locks that A's save must wait for.
        TDatabase estacaoB;
        estacaoB.SetConnectionString(tdb.conninfo());
        estacaoB.Open();
        estacaoB.StartTransaction();
        estacaoB.Execute(QString::fromLatin1(c.estacaoB));
        // B commits only once the main connection is seen waiting on a lock, so A's save is
        // certain to have started and blocked first.
        std::thread terminaB([&] {
            kv::test::waitForLockWaiter(tdb);
            estacaoB.Commit();
        });
        // Station A adds rate 7 narrowed to plan 4; in both cases crce must end with B's committed
        // plain rate 4, not A's 7 or the old 3.
        Comissao(1, 5, 1, "7", "4");
        terminaB.join();
        EXPECT_EQ(noBanco("select crceperccom from crce where crceempparcod = 1 and crcecrcod = 1 and crcececod = 5"),
                  QString::fromLatin1(c.esperado));
    }
}

// The TDMVen member is constructed before the form and lives for the whole test.
struct TabelaTipoCobranca : ::testing::Test, kv::test::BancoComissoes {
    TDMVen modulo;
    QPointer<TFormCRTC> form;
    TabelaTipoCobranca()
    {
        // The starting crtc row reads back as type 3 at 2 % with deduction 0, which gravadas shows
        // as "3:2/0".
        tdb.exec("insert into tc (tccod, tcdes) values (4, 'CHEQUE'); insert into crtc values (1, 1, 3, 2, 0, 0)");
        form = new TFormCRTC;
        kv::test::showActive(form);
        form->Escolhe(1);
    }
    ~TabelaTipoCobranca() override { delete form.data(); }
    QStringList entra(const char *tipo, const char *com)
    {
        form->Edit1->SetText(QString::fromLatin1(tipo));
        form->Edit2->SetText(QString::fromLatin1(com));
        // Edit3 and Edit4 are cleared on each entry, so stored rows always carry deduction 0.
        form->Edit3->SetText(QString());
        form->Edit4->SetText(QString());
        return respondendo({"OK"}, [&] { form->ArmazenaEntrada(); });
    }
    QString gravadas()
    {
        return noBanco("select string_agg(crtctccod || ':' || crtcperccom || '/' || crtcpercded, ' ' order by "
                       "crtctccod) from crtc where crtccrcod = 1 and crtcempparcod = 1");
    }
};

TEST_F(TabelaTipoCobranca, EditsStayInTheListWithoutATransactionAndGravarAppliesThemTogether)
{
    form->tbAlterarClick(nullptr);
    // Entering alter mode opens no transaction, so other connections never block on rows while the
    // user edits.
    EXPECT_FALSE(db.InTransaction()) << "no transaction while the user edits";
    EXPECT_EQ(entra("", "1"), QStringList{"Informe o Tipo de Cobrança."});
    EXPECT_TRUE(entra("3", "2,5").isEmpty());
    EXPECT_TRUE(entra("4", "1").isEmpty());
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(gravadas(), "3:2/0");
    // Another workstation reads the table meanwhile without waiting.
    EXPECT_EQ(noBanco("select count(*) from crtc"), "1");

    EXPECT_TRUE(form->tbGravarClick(nullptr));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(form->Alterando());
    // Gravar applied the changed type 3 and the new type 4 together and left no transaction open.
    EXPECT_EQ(gravadas(), "3:2.5/0 4:1/0");
    // What order entry then reads for representative 10 and type 4.
    EXPECT_EQ(noBanco("select crtcperccom from rca join tc on rcaparcod=10 and tccod=4 join crtc on "
                      "crtccrcod=rcacrcod and crtctccod=tccod"),
              "1");
}

TEST_F(TabelaTipoCobranca, AnExistingTypeIsAlteredOrDeletedAndAFailedApplyIsReported)
{
    form->tbAlterarClick(nullptr);
    form->Edit1->SetText("3");
    // Choosing an existing type asks the question, and Alterar loads its stored commission 2 into
    // Edit2.
    EXPECT_EQ(respondendo({"&Alterar"}, [&] { form->TipoEscolhido(); }),
              QStringList{"Registro já existente. O que deseja fazer?"});
    EXPECT_EQ(form->Edit2->Text(), "2");
    form->Edit1->SetText("3");
    // Excluir removes type 3 from the list only; it is applied together with the other changes at
    // Gravar.
    respondendo({"&Excluir", "&Sim"}, [&] { form->TipoEscolhido(); });
    EXPECT_TRUE(entra("4", "1").isEmpty());

    // This trigger refuses every insert on crtc, so the save fails on type 4 after type 3's
    // deletion has already been issued.
    tdb.exec("create function f_recusa() returns trigger language plpgsql as $$ begin "
             "raise exception 'tipo bloqueado'; end $$;"
             "create trigger recusa before insert on crtc for each row execute function f_recusa()");
    const QStringList textos = respondendo({"OK"}, [&] { EXPECT_FALSE(form->tbGravarClick(nullptr)); });
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains("tipo bloqueado")) << textos[0].toStdString();
    EXPECT_TRUE(form->Alterando());
    EXPECT_FALSE(db.InTransaction());
    // The failure rolled back the deletion as well, so only the original row remains.
    EXPECT_EQ(gravadas(), "3:2/0") << "the failed save left the deletion undone too";
    tdb.exec("drop trigger recusa on crtc");
    EXPECT_TRUE(form->tbGravarClick(nullptr));
    EXPECT_EQ(gravadas(), "4:1/0");
}

} // namespace
