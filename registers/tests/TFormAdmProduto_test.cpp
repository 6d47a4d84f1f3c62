// Product administration: the selection's criteria as bound conditions, the
// limit, the entry list, and the apply of one set of changes to the marked
// products, all or none, also with another workstation at once.

#include "registers/TFormAdmProduto.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TFormExportaArq.h"
#include "core/TGridCustomizado.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/tests/ApoioAplicacao.h"
#include "registers/tests/ApoioProduto.h"
#include "shell/RegistroTelas.h"

#include <QDir>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

// Fixture adding products 101 and 102 beside product 100 from the base data, so three products
// exist in all. Each new product gets a packaging, a company-1 stock row and supplier 5 as
// principal. The constructor then opens the screen by name and keeps the global FormAdmProduto in
// t.
struct AdmProdutos : kv::test::BancoProduto {
    AdmProdutos()
    {
        // The company copies of packagings draw their codes from the sequence.
        tdb.exec("select setval('uve_uvecod_seq', 100000)");
        // Every parameter row points at municipality 1, the only one seeded here.
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CURITIBA', 'PR')");
        tdb.exec("update par set parmuncod = 1");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'MARCA')");
        // Department 1 holds every product; department 2 is the target of the filter case and of
        // the applies.
        tdb.exec("insert into depp (deppcod, deppdes) values (1, 'BEBIDAS'), (2, 'LIMPEZA')");
        tdb.exec("insert into app (appcod, appdes) values (1, 'GERAL')");
        tdb.exec("insert into ce (cecod, cedes) values (1, 'PADRAO')");
        tdb.exec("insert into cstpiscofins (cstpiscofins_regtribcod, cstpiscofins_cod, cstpiscofins_descricao, "
                 "cstpiscofins_nat) values (1, '01', 'TRIBUTAVEL', 'S')");
        // The NCM and CEST written here are the values the filter cases bind and the tax rule of
        // the entry-list test matches.
        tdb.exec("insert into pro (procod, prodes, prodeppcod, promarcascod, proncm, procest) "
                 "select g, 'PRODUTO ' || g, 1, 1, '22021000', '0300700' from generate_series(101, 102) g");
        // 400 + g gives packaging codes 501 and 502.
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) "
                 "select 400 + g, g, 'P', 'UN', 'UN' from generate_series(101, 102) g");
        tdb.exec("insert into est (estprocod, estempparcod, estappcod, estcecod, estcstpiscofinscod) "
                 "select g, 1, 1, 1, '01' from generate_series(101, 102) g");
        tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult) "
                 "select 1, g, 5, 'P', 1 from generate_series(101, 102) g");
        // Supplier B supplies another product already, so its lookup knows it.
        tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult) values (1, 102, 6, 'A', 1)");
        tdb.exec("insert into cest (cestnum, cestdes) values ('1234567', 'CEST TESTE')");
        tdb.exec("insert into cst_ipi (cst_ipicod, cst_ipides) values ('05', 'SAIDA COM SUSPENSAO')");
        // Every stock row starts in line, with both credit flags 'S'. The apply tests compare
        // against this "SS", and the selection's default criterion keeps these rows listed.
        tdb.exec("update est set estforalinha = 'N', estaprovcredicms = 'S', estaprovcredipi = 'S'");
        // Product 100's address is A1/3/9, which an apply with no address typed must leave as it
        // is.
        tdb.exec("update est set estendresumido = 'A1', estendrua = 3, estendapto = 9 where estprocod = 100");
        // The screens must be registered before MostraTela can open one by name; MostraTela sets
        // the global FormAdmProduto.
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormAdmProduto"));
        kv::test::showActive(FormAdmProduto);
        t = FormAdmProduto;
    }
    // Deleting the global form and clearing the registry means the next test opens a new screen.
    ~AdmProdutos() override
    {
        delete FormAdmProduto;
        kv::LimpaRegistroTelas();
    }
    // Walks QueryPro from its first row to the row with this code and toggles that row's mark. The
    // cursor stays there, so the screen's edits show the last product marked. A code that is not
    // listed fails the test without marking anything.
    void marca(int procod)
    {
        TQuery &q = t->QueryPro;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("procod")->AsInteger() == procod) {
                t->Grade()->AlternarMarca();
                return;
            }
        ADD_FAILURE() << "product " << procod << " not listed";
    }
    // Applies, answering the confirmation Yes; the last message shown.
    QString aplica()
    {
        // The confirmation is answered "&Sim" and the result message "&OK". The text after the
        // last message's first line is returned, or an empty string when no dialog appeared.
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        t->bbAplicar->Click();
        return script.shown().empty() ? QString() : script.last().text.section('\n', 1);
    }

    // Alias of the global form; the fixture deletes it through FormAdmProduto, never through t.
    TFormAdmProduto *t = nullptr;
};

// Each case opens a new screen, sets one control and calls Criterios with a list that already
// holds one value. The case passes only if its exact line, trailing spaces included, is among the
// returned lines and its values are appended after that first value.
TEST_F(AdmProdutos, CriteriaBecomeConditionsWithBoundValues)
{
    struct Caso {
        std::function<void()> filtro;
        QString condicao;
        QVariantList valores;
    };
    // The quote goes through as a bound value, so it appears only in the values, never in the
    // condition text.
    const QString quote = QStringLiteral("A'B");
    const Caso casos[] = {
        {[&] { t->EditFForCod->SetText("5"); }, "and fpeforparcod = :1", {"5"}},
        {[&] { t->cbNCM->SetItemIndex(1); }, "and (proncm is not null) ", {}},
        {[&] { t->cbNCM->SetItemIndex(2); }, "and (proncm is null)     ", {}},
        {[&] { t->EditFNCMCod->SetText("22021000"); }, "and proncm = :1", {"22021000"}},
        {[&] { t->cbPossuiCEST->SetItemIndex(2); }, "and (procest is null)     ", {}},
        {[&] { t->EditFCestCod->SetText("0300700"); }, "and procest = :1", {"0300700"}},
        {[&] { t->EditFDepCod->SetText("2"); }, "and prodeppcod = :1", {"2"}},
        {[&] { t->EditFScatCod->SetText("4"); }, "and proscatcod = :1", {"4"}},
        {[&] { t->EditFApCod->SetText("1"); }, "and estappcod = :1", {"1"}},
        {[&] { t->EditFGTCod->SetText("7"); }, "and (tribprogtcod = :1 or tribgtcod = :2)", {"7", "7"}},
        {[&] { t->EditFCSTPISCod->SetText("01"); }, "and estcstpiscofinscod = :1", {"01"}},
        {[&] { t->EditMarcaCod->SetText("1"); }, "and promarcascod = :1", {"1"}},
        {[&] { t->EditEndPro->SetText(quote); }, "and estendresumido = :1", {quote}},
        {[&] { t->EditAptoPro->SetText("9"); }, "and estendapto = :1", {"9"}},
        {[&] { t->cbDispVen1->SetItemIndex(2); }, "and estdispven = 'N'", {}},
        {[&] { t->cbb2b->SetItemIndex(1); }, "and estdispb2b = 'S'", {}},
        {[&] { t->EditFBusca->SetText("REFRI%COLA"); }, " and prodes like :1", {"REFRI%COLA%"}},
        {[&] {
             // CBFCampo index 4 moves the same search text from prodes to proref. Both searches
             // append a trailing '%', so "R-1" binds "R-1%".
             t->EditFBusca->SetText("R-1");
             t->CBFCampo->SetItemIndex(4);
         },
         " and proref like :1",
         {"R-1%"}},
        {[&] { t->cbForadeLinha->SetItemIndex(1); }, " and estforalinha = 'S'", {}},
        {[&] { t->CbStatusVenda->SetItemIndex(1); }, " and estdtultentr is null", {}},
        {[&] {
             // The day count is bound as the integer 30, not the text "30".
             t->CbStatusVenda->SetItemIndex(2);
             t->EditDiasStatusVenda->SetText("30");
         },
         " and CURRENT_DATE - estdtultentr >= :1",
         {30}},
    };
    // A new screen per case keeps the earlier cases' controls from adding their own conditions.
    for (const Caso &c : casos) {
        delete FormAdmProduto;
        kv::MostraTela(QStringLiteral("TFormAdmProduto"));
        t = FormAdmProduto;
        c.filtro();
        QVariantList valores{1};
        const QStringList linhas = t->Criterios(valores).split('\n');
        EXPECT_TRUE(linhas.contains(c.condicao))
            << c.condicao.toStdString() << " in " << linhas.join(" | ").toStdString();
        EXPECT_EQ(valores.mid(1), c.valores) << c.condicao.toStdString();
    }
    // Only the selection's defaults are left in the statement itself.
    delete FormAdmProduto;
    // With no control touched, only the two default lines remain and no value is appended.
    kv::MostraTela(QStringLiteral("TFormAdmProduto"));
    t = FormAdmProduto;
    QVariantList valores{1};
    EXPECT_EQ(t->Criterios(valores), " and estforalinha = 'N'\n and 1=1");
}

TEST_F(AdmProdutos, LimitCapsTheGridAndEmptyListsAll)
{
    // 1001 products (1000 to 2000) are added, giving 1004 in all, enough to exceed the limit of
    // 1000.
    tdb.exec("insert into pro (procod, prodes, prodeppcod, promarcascod) "
             "select g, 'ITEM ' || g, 1, 1 from generate_series(1000, 2000) g");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) "
             "select 10000 + g, g, 'P', 'UN', 'UN' from generate_series(1000, 2000) g");
    tdb.exec("insert into est (estprocod, estempparcod, estappcod, estcecod, estcstpiscofinscod, estforalinha) "
             "select g, 1, 1, 1, '01', 'N' from generate_series(1000, 2000) g");
    tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult) "
             "select 1, g, 5, 'P', 1 from generate_series(1000, 2000) g");
    t->tbSelecionar->Click();
    // The untouched limit caps the grid at 1000 rows.
    EXPECT_EQ(t->QueryPro.RecordCount(), 1000);
    EXPECT_TRUE(t->tbExportar->isEnabled());
    // An empty limit lists every product: 1001 + 3 = 1004.
    t->EditNumRegistros->Clear();
    t->tbSelecionar->Click();
    EXPECT_EQ(t->QueryPro.RecordCount(), 1004);
    // Text after the number must not reach the statement: the selection throws and the product
    // count stays 1004.
    t->EditNumRegistros->SetText("2; delete from pro");
    EXPECT_THROW(t->tbSelecionarClick(nullptr), Exception);
    EXPECT_EQ(noBanco("select count(*) from pro"), "1004");
}

TEST_F(AdmProdutos, ApplyWritesWhatTheUserSetNeverTheShownRowsAddressOrUntouchedFlags)
{
    {
        // With nothing marked, only "&OK" is scripted, so the apply must show its message without
        // asking for confirmation.
        kv::ModalScript script;
        script.press("&OK");
        t->bbAplicar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Informe os Produtos para alteração.");
    }
    // Product 101 gets its own address B7/5 with no apartment, and every supplier row gets the
    // expense V2.
    tdb.exec("update est set estendresumido = 'B7', estendrua = 5 where estprocod = 101");
    tdb.exec("update fpe set fpeoutrasdespforntipovalor = 'V', fpeoutrasdespforn = 2");
    // One entry per product, e.g. "100:SS A1/3/9 V2". The two letters are the IPI credit flag,
    // then the ICMS flag; the address parts are shown as "-" when null; the expense is supplier
    // 5's.
    const QString estado = QStringLiteral(
        "select string_agg(estprocod || ':' || estaprovcredipi || estaprovcredicms || ' ' || coalesce(estendresumido, "
        "'-') || '/' || coalesce(estendrua::text, '-') || '/' || coalesce(estendapto::text, '-') || ' ' || "
        "fpeoutrasdespforntipovalor || fpeoutrasdespforn, ',' order by estprocod) from est join fpe on fpeprocod = "
        "estprocod and fpeforparcod = 5 where estprocod in (100, 101)");
    const QString antes = noBanco(estado);
    ASSERT_EQ(antes, "100:SS A1/3/9 V2,101:SS B7/5/- V2");
    t->tbSelecionar->Click();
    marca(100);
    marca(101);
    // The edits show the current row's address (101's).
    EXPECT_EQ(t->DBEditEndereco->Text(), "B7");
    // The half-ticked box stands for "leave as it is", which the first apply below relies on.
    EXPECT_EQ(t->ChAproveitaICMS->checkState(), Qt::PartiallyChecked);
    // Nothing set: the credit flags, the supplier's expense in money and
    // product 100's address stay as they were.
    EXPECT_EQ(aplica(), "Número de Produtos alterados: 2");
    EXPECT_EQ(noBanco(estado), antes);

    // The street typed and the ICMS credit cleared (two presses of the space
    // bar: ticked, then cleared) reach both; nothing else does.
    t->DBEditRua->setFocus();
    // Selecting all first replaces the street 5 with 8 instead of appending to it.
    t->DBEditRua->selectAll();
    kv::test::type(QStringLiteral("8"));
    t->ChAproveitaICMS->setFocus();
    // Two presses of the space bar take the box from half-ticked to ticked, then to cleared.
    kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(t->ChAproveitaICMS->checkState(), Qt::Unchecked);
    EXPECT_EQ(aplica(), "Número de Produtos alterados: 2");
    // The street 8 reaches both products; the addresses A1 and B7 and the apartments 9 and "-"
    // stay; the ICMS flag becomes N while the IPI flag stays S.
    EXPECT_EQ(noBanco(estado), "100:SN A1/8/9 V2,101:SN B7/8/- V2");
    // The unmarked product is untouched, and the boxes are half-ticked again.
    EXPECT_EQ(noBanco("select estaprovcredicms || estaprovcredipi from est where estprocod = 102"), "SS");
    EXPECT_EQ(t->ChAproveitaICMS->checkState(), Qt::PartiallyChecked);
    // The progress bar is hidden again after a successful apply.
    EXPECT_FALSE(t->Prgss->isVisible());
}

TEST_F(AdmProdutos, AppliedColumnsFollowTheirRules)
{
    t->tbSelecionar->Click();
    marca(100);
    // "Principal" with a supplier the product lacks.
    t->EditAForCod->SetText("6");
    t->cbFornTipo->SetItemIndex(1);
    t->EditADepCod->SetText("0");
    t->EditASecpCod->SetText("-1");
    t->EditACestCod->SetText("1234567");
    t->cbACESTExtCod->setChecked(true);
    t->EditAIPICod->SetText("05");
    // The comma decimal "2,5" must be stored as 2.5.
    t->EditDespForn->SetText("2,5");
    t->cbDespFornTipo->SetItemIndex(1);
    t->ChAproveitaICMS->setChecked(true);
    t->cbDispVen2->SetItemIndex(2);
    t->cbAForadeLinha->SetItemIndex(2);
    EXPECT_EQ(aplica(), "Número de Produtos alterados: 1");
    // Old principal 5 is demoted to 'A' and supplier 6 is inserted as 'P' with multiplier 1.
    EXPECT_EQ(noBanco("select string_agg(fpeforparcod || fpetipo || fpemult, ',' order by fpeforparcod) from fpe "
                      "where fpeprocod = 100"),
              "5A1,6P1");
    // Department 0 and sub-department -1 are left out, so the department stays 1 and the
    // sub-department stays null. With the box ticked, the CEST ends null instead of 1234567, and
    // the NCM is kept.
    EXPECT_EQ(noBanco("select prodeppcod || '/' || coalesce(prosecpcod::text, '-') || '/' || proncm || '/' || "
                      "coalesce(procest, 'null') from pro where procod = 100"),
              "1/-/22021000/null");
    // The IPI code 05 is written; both credit flags are S; sales availability index 2 gives N;
    // out-of-line index 2 gives S.
    EXPECT_EQ(noBanco("select estcstipicod || estaprovcredicms || estaprovcredipi || estdispven || estforalinha "
                      "from est where estprocod = 100"),
              "05SSNS");
    // The expense reaches both supplier rows, including the one just inserted.
    EXPECT_EQ(noBanco("select string_agg(fpeoutrasdespforntipovalor || fpeoutrasdespforn, ',') from fpe "
                      "where fpeprocod = 100"),
              "V2.5,V2.5");
    EXPECT_EQ(t->ChAproveitaICMS->checkState(), Qt::PartiallyChecked);
}

TEST_F(AdmProdutos, ATypedCodeThatNamesNothingIsRefusedBeforeTheQuestion)
{
    // A department of 0 or below is left out, not refused; supplier 7
    // supplies nothing; NCM and CEST are codes written as text.
    const struct {
        TEdit *TFormAdmProduto::*campo;
        const char *digitado;
        const char *recusa;  // empty: applied
        const char *depois;  // product 100's department, brand and NCM
    } casos[] = {
        {&TFormAdmProduto::EditAMarcaCod, "77", "Código \"Marca\" inexistente!", "1/1/22021000"},
        {&TFormAdmProduto::EditAMarcaCod, "1a", "Código \"Marca\" inexistente!", "1/1/22021000"},
        {&TFormAdmProduto::EditANCMCod, "99999999", "Código \"NCM\" inexistente!", "1/1/22021000"},
        {&TFormAdmProduto::EditACestCod, "0100100", "Código \"CEST\" inexistente!", "1/1/22021000"},
        {&TFormAdmProduto::EditAForCod, "7", "Código \"Fornecedor\" inexistente!", "1/1/22021000"},
        {&TFormAdmProduto::EditAForCod, "0", "Código \"Fornecedor\" inexistente!", "1/1/22021000"},
        {&TFormAdmProduto::EditADepCod, "3", "Código \"Departamento\" inexistente!", "1/1/22021000"},
        {&TFormAdmProduto::EditADepCod, "0", "", "1/1/22021000"},
        {&TFormAdmProduto::EditADepCod, "2", "", "2/1/22021000"},
        {&TFormAdmProduto::EditADepCod, "", "", "1/1/22021000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + " " + c.recusa);
        // Every round restores department 1, so each expected text starts from the same product
        // row.
        tdb.exec("update pro set prodeppcod = 1 where procod = 100");
        t->tbSelecionar->Click();
        marca(100);
        (t->*c.campo)->SetText(QString::fromLatin1(c.digitado));
        // With the ICMS flag cleared, an applied case leaves 'N' behind; a refused one leaves 'S'.
        t->ChAproveitaICMS->setCheckState(Qt::Unchecked);
        kv::test::ConfereAplicacao(t, t->*c.campo, c.recusa, QStringLiteral("Número de Produtos alterados: 1"));
        // A refusal ran nothing of the apply, not even the credit flag
        // cleared with it.
        EXPECT_EQ(noBanco("select estaprovcredicms from est where estprocod = 100"), *c.recusa ? "S" : "N");
        EXPECT_EQ(noBanco("select prodeppcod || '/' || promarcascod || '/' || proncm from pro where procod = 100"),
                  c.depois);
        // Neither supplier 0 nor supplier 7 may gain a row, whether the code was refused or not.
        EXPECT_EQ(noBanco("select count(*) from fpe where fpeforparcod in (0, 7)"), "0");
        (t->*c.campo)->Clear();
        tdb.exec("update est set estaprovcredicms = 'S'");
    }
}

TEST_F(AdmProdutos, AnApplyInsideAnotherSaveLeavesTheDecisionToThatSave)
{
    t->tbSelecionar->Click();
    marca(100);
    t->EditADepCod->SetText("2");
    // Another save owns the connection's transaction: the apply writes in
    // it and neither commits nor rolls it back.
    int outra = 0;
    // The int serves only as the owner's identity; its address is what Dono() must still return
    // after the apply.
    TControleTransacao::IniciarTransacao(&outra);
    EXPECT_EQ(aplica(), "Número de Produtos alterados: 1");
    EXPECT_EQ(TControleTransacao::Dono(), &outra);
    ASSERT_TRUE(vuzov->InTransaction());
    // RetornaValor reads inside the open transaction and already sees department 2.
    EXPECT_EQ(RetornaValor("select prodeppcod from pro where procod = 100").toString(), "2");
    // After the owner rolls back, department 1 is back, so the apply committed nothing of its own.
    TControleTransacao::DesfazerTransacao(&outra);
    EXPECT_EQ(noBanco("select prodeppcod from pro where procod = 100"), "1");
}

TEST_F(AdmProdutos, MarkAllAppliesToEveryListedProductOrToNoneOnFailure)
{
    t->tbSelecionar->Click();
    // Marking through the first column's header covers every listed product, here all three.
    t->Grade()->MarcarTodos(t->DBGrid1->Columns(0));
    t->EditADepCod->SetText("2");
    EXPECT_EQ(aplica(), "Número de Produtos alterados: 3");
    EXPECT_EQ(noBanco("select string_agg(prodeppcod::text, ',' order by procod) from pro"), "2,2,2");

    // The last product cannot be written: nothing of the apply stays.
    tdb.exec("create function falha_102() returns trigger language plpgsql as $$ begin "
             "if new.procod = 102 then raise exception 'falha injetada'; end if; return new; end $$");
    tdb.exec("create trigger falha_102 before update on pro for each row execute function falha_102()");
    t->EditADepCod->SetText("1");
    t->ChAproveitaICMS->setCheckState(Qt::Checked);
    kv::ModalScript script;
    script.press("&Sim");
    // Only "&Sim" is scripted and the method is called directly, so the failure reaches the test
    // as an exception.
    EXPECT_THROW(t->bbAplicarClick(nullptr), Exception);
    // The two rows already written are undone too: every department is still 2.
    EXPECT_EQ(noBanco("select string_agg(prodeppcod::text, ',' order by procod) from pro"), "2,2,2");
    // The boxes come back as the user left them, the half state too.
    EXPECT_EQ(t->ChAproveitaICMS->checkState(), Qt::Checked);
    EXPECT_EQ(t->ChAproveitaIPI->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(t->Prgss->isVisible());
}

TEST_F(AdmProdutos, EntryListWithATaxGroupListsOnlyThatGroup)
{
    // Tax group 7 comes from the NCM rule for NCM 22021000. Product 101 is moved off that NCM and
    // given its own rule in group 8, so only product 100 should match group 7.
    tdb.exec("insert into gt (gtcod, gtdes) values (7, 'TRIBUTADO'), (8, 'ST')");
    tdb.exec("insert into trib (tribregtribcod, tribncm, tribuforig, tribufdest, tribgtcod) values "
             "(1, '22021000', 'PR', 'PR', 7)");
    tdb.exec("update pro set proncm = '99999999' where procod = 101");
    tdb.exec("insert into tribpro (tribproprocod, tribproregtribcod, tribprouforig, tribproufdest, tribprogtcod) "
             "values (101, 1, 'PR', 'PR', 8)");
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie) values (1, 1, 5, 900, '1')");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficstcod) values (1, 100, 500, '00'), "
             "(1, 101, 501, '10')");
    // Both products name invoice 900, series 1, supplier 5 as their last entry, so the tax group
    // alone decides who is listed.
    tdb.exec("update est set estnfultentr = 900, estserieultentr = '1', estforparcodultentr = 5 "
             "where estprocod in (100, 101)");
    t->EditFGTCod->SetText("7");
    t->tbSelecionar->Click();
    ASSERT_EQ(t->QProRell.RecordCount(), 1);
    EXPECT_EQ(t->QProRell.FieldByName("codpro")->AsInteger(), 100);
    EXPECT_TRUE(t->tbExportarProEntrada->isEnabled());
}

// Invoice numbers are per company: the last entry a product's stock row
// names is the invoice of that stock row's company.
TEST_F(AdmProdutos, EntryListTakesTheLastEntryInvoiceOfItsOwnCompany)
{
    // Only company 2 has an invoice 900, while the stock row belongs to company 1, so nothing is
    // listed.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie) values (2, 2, 5, 900, '1')");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficstcod) values (2, 100, 500, '00')");
    tdb.exec("update est set estnfultentr = 900, estserieultentr = '1', estforparcodultentr = 5 "
             "where estprocod = 100");
    t->tbSelecionar->Click();
    EXPECT_EQ(t->QProRell.RecordCount(), 0);

    // Company 1's invoice 900 now exists, and product 100 is listed.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie) values (1, 1, 5, 900, '1')");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficstcod) values (1, 100, 500, '00')");
    t->tbSelecionar->Click();
    ASSERT_EQ(t->QProRell.RecordCount(), 1);
    EXPECT_EQ(t->QProRell.FieldByName("codpro")->AsInteger(), 100);
}

TEST_F(AdmProdutos, ExportsWriteTheGridToTheChosenFolderAndRefuseAnEmptyEntryList)
{
    t->tbSelecionar->Click();
    // Export is disabled while the entry list is empty; the direct call below must still refuse
    // with a message.
    EXPECT_FALSE(t->tbExportarProEntrada->isEnabled());
    {
        kv::ModalScript script;
        script.press("&OK");
        t->tbExportarProEntradaClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1), "Não há o que ser exportado!");
    }
    QTemporaryDir pasta;
    // The export screen works on the product grid's query.
    TFormAdmProdutoExporta exporta(&t->QueryPro);
    EXPECT_EQ(exporta.Caption(), "Exportar");
    exporta.EditLocal->SetText(pasta.path());
    kv::ModalScript script;
    // In the nested file-export dialog, the scripted callback picks RadioGroup1's item 1 and
    // presses bbSelAb.
    script.with<TFormExportaArq>([](TFormExportaArq &f) {
        f.RadioGroup1->SetItemIndex(1);
        f.bbSelAb->Click();
    });
    script.result(1);
    script.press("&OK");
    exporta.bbExportar->Click();
    const QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    // The file name is Adm_Produtos_ followed by a two-, two- and four-digit date and a six-digit
    // time, with a .txt extension.
    EXPECT_TRUE(QRegularExpression(R"(^Adm_Produtos_\d\d-\d\d-\d{4} \d{6}\.txt$)").match(arquivos[0]).hasMatch())
        << arquivos[0].toStdString();
}

TEST_F(AdmProdutos, TwoWorkstationsMakingDifferentSuppliersPrincipalLeaveOne)
{
    t->tbSelecionar->Click();
    marca(100);
    t->EditAForCod->SetText("6");
    t->cbFornTipo->SetItemIndex(1);
    {
        // A second connection stands in for another workstation.
        kv::test::OutraEstacao b(tdb.conninfo());
        // Supplier 7 is created through the test's own connection, outside b.
        tdb.exec("insert into par (parcod, pardes, parmuncod) values (7, 'FORNECEDOR C', 1)");
        // b locks product 100's supplier rows, demotes them all to 'A' and inserts supplier 7 as
        // principal. It holds these changes while the apply runs into its locks.
        b.executa("select fpeforparcod from fpe where fpeprocod = 100 and fpeempparcod = 1 for update");
        b.executa("update fpe set fpetipo = 'A' where fpeprocod = 100 and fpeempparcod = 1");
        b.executa("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult) values "
                  "(1, 100, 7, 'P', 1)");
        b.confirmaQuandoAguardada();
        EXPECT_EQ(aplica(), "Número de Produtos alterados: 1");
    }
    // Whatever order the two finish in, exactly one principal remains, and it is the apply's
    // supplier 6.
    EXPECT_EQ(noBanco("select string_agg(fpeforparcod::text, ',') from fpe where fpeprocod = 100 and fpetipo = 'P'"),
              "6");
}

} // namespace
