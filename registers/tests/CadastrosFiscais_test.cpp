// The fiscal code registers: CFOP (typed code, description written by its
// own statement, return-CFOP lookup, delete guard), NCM, tax regimes and
// CEST with their refusals, and a code another workstation takes between
// the check and the save.

#include "core/tests/ApoioTelas.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TDMCest.h"
#include "registers/TFormCEST.h"
#include "registers/TFormCFOP.h"
#include "registers/TFormNCM.h"
#include "registers/TFormRegTrib.h"
#include "shell/RegistroTelas.h"
#include "shell/TDMComp.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// CFOP 5102 names 1202 as its return code and tax group 1 uses 1102. The NCM sequence is at 40, so
// the next NCM key is 41. Product 100 uses NCM 22021000, company 900 uses regime 20 while 21 is
// free, and CEST 0300100 exists.
struct CadastrosFiscais : ::testing::Test, kv::test::BancoDeTela {
    CadastrosFiscais()
    {
        tdb.exec("insert into cfop (cfopcod, cfopnat, cfoporig, cfopdes, cfop_devolucao) values "
                 "(1102, 'E', 'E', 'COMPRA', null), (1202, 'E', 'E', 'DEVOLUCAO DE VENDA', null), "
                 "(5102, 'S', 'E', 'VENDA', 1202)");
        tdb.exec("insert into gt (gtcod, gtdes, gtcfopcod) values (1, 'TRIBUTADO', 1102)");
        tdb.exec("insert into ncm (ncmcod, ncmnum, ncmdes) values (1, '22021000', 'REFRIGERANTES'), "
                 "(2, '19053100', 'BISCOITOS')");
        tdb.exec("select setval('ncm_codigo_seq', 40)");
        tdb.exec("insert into pro (procod, prodes, proncm) values (100, 'GUARANA', '22021000')");
        tdb.exec("insert into ccsa (ccsacod, ccsades, ccsatipo) values ('01', 'APLICACAO UM', 'A'), "
                 "('02', 'APLICACAO DOIS', 'A')");
        tdb.exec("insert into regtrib (regtribcod, regtribdes, regtribtipo) values (20, 'USADO', 'LR'), "
                 "(21, 'LIVRE', 'SN')");
        tdb.exec("insert into emp (empparcod, empregtribcod) values (900, 20)");
        tdb.exec("insert into cest (cestnum, cestitem, cestdes) values ('0300100', '1', 'CERVEJA')");
        kv::RegistraTelasCadastros();
    }
    ~CadastrosFiscais() override
    {
        delete FormCFOP;
        delete FormNCM;
        delete FormRegTrib;
        delete FormCEST;
        kv::LimpaRegistroTelas();
    }

    // Takes the global by reference so its value is read after MostraTela has set it. EXPECT is
    // used rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void; on null the caller's own ASSERT stops the test.
    template <class TTela>
    TTela *abre(const char *classe, TTela *&global)
    {
        kv::MostraTela(QString::fromLatin1(classe));
        EXPECT_NE(global, nullptr);
        if (global)
            kv::test::showActive(global);
        return global;
    }
    // Closing first makes Open run with the new key; an unmatched key leaves the query open and
    // empty.
    static void carrega(TQuery &q, const QVariant &chave)
    {
        q.Close();
        q.Params[0].SetValue(chave);
        q.Open();
    }
};

// The translated text the application's handler shows for an error.
QString traduzido(const std::exception &e)
{
    return TraduzMensagemExcecao(QString::fromUtf8(e.what())).texto;
}

// Of the three cases, only the one whose code is unchanged posts without a dialog, as the check
// would otherwise find the row itself. The closing query shows that the refused cases added
// nothing and that 5102 was not renamed.
TEST_F(CadastrosFiscais, CfopCodeIsCheckedOnlyWhenItChanges)
{
    TFormCFOP *form = abre("TFormCFOP", FormCFOP);
    ASSERT_NE(form, nullptr);
    TQuery &q = form->QueryCFOP;
    struct Caso {
        const char *nome;
        int linha;  // 0: a new CFOP
        int codigo;
        bool recusado;
    } casos[] = {
        {"new with a known code", 0, 1102, true},
        {"renamed to a known code", 5102, 1202, true},
        // Were the check run, the CFOP would find itself.
        {"code kept", 5102, 5102, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        carrega(q, c.linha);
        if (c.linha)
            form->tbAlterar->Click();
        else
            form->tbNovo->Click();
        q.FieldByName("cfopcod")->SetAsInteger(c.codigo);
        kv::ModalScript script;
        if (c.recusado) {
            script.press("OK");
            // The refusal shows its message and then stops the post with EAbort.
            EXPECT_THROW(q.Post(), EAbort);
            EXPECT_EQ(script.last().text.section('\n', 1),
                      QStringLiteral("Código Fiscal de Operação já cadastrado."));
            EXPECT_NE(q.State(), dsBrowse);
            // The refused row is cancelled so the next case loads from browse.
            q.Cancel();
        } else {
            q.Post();
            EXPECT_EQ(script.shown().size(), 0u);
        }
    }
    EXPECT_EQ(noBanco("select string_agg(cfopcod::text, ',' order by cfopcod) from cfop"), "1102,1202,5102");
}

TEST_F(CadastrosFiscais, CfopDescriptionIsWrittenByItsOwnStatement)
{
    TFormCFOP *form = abre("TFormCFOP", FormCFOP);
    ASSERT_NE(form, nullptr);
    TQuery &q = form->QueryCFOP;

    // Browsing, the memo shows the description and cannot be typed in.
    carrega(q, 5102);
    EXPECT_EQ(form->MemoCFOPDes->Text(), QStringLiteral("VENDA"));
    EXPECT_TRUE(form->MemoCFOPDes->isReadOnly());
    EXPECT_FALSE(form->bbCFOPDev->isEnabled());

    // Only the description changes: no column of the row differs.
    form->tbAlterar->Click();
    EXPECT_FALSE(form->MemoCFOPDes->isReadOnly());
    EXPECT_TRUE(form->bbCFOPDev->isEnabled());
    form->MemoCFOPDes->SetText(QStringLiteral("VENDA DE MERCADORIA"));
    form->tbGravar->Click();
    EXPECT_EQ(noBanco("select cfopdes from cfop where cfopcod = 5102"), "VENDA DE MERCADORIA");

    // Cancelling an edit brings the stored text back.
    form->tbAlterar->Click();
    form->MemoCFOPDes->SetText(QStringLiteral("RASCUNHO"));
    q.Cancel();
    EXPECT_EQ(form->MemoCFOPDes->Text(), QStringLiteral("VENDA DE MERCADORIA"));

    // A new CFOP starts as an entry within the state, and an empty memo
    // stores no description.
    form->tbNovo->Click();
    EXPECT_EQ(form->MemoCFOPDes->Text(), QString());
    EXPECT_EQ(form->DBRadioGroupNat->Value(), QStringLiteral("E"));
    EXPECT_EQ(form->DBRadioGroupOrig->Value(), QStringLiteral("E"));
    q.FieldByName("cfopcod")->SetAsInteger(6102);
    form->DBRadioGroupNat->SetItemIndex(1);
    form->tbGravar->Click();
    EXPECT_EQ(noBanco("select cfopnat || cfoporig || coalesce(cfopdes, 'NULL') from cfop where cfopcod = 6102"),
              "SENULL");
}

TEST_F(CadastrosFiscais, ReturnCfopLookupNeverOffersTheCfopItself)
{
    TFormCFOP *form = abre("TFormCFOP", FormCFOP);
    ASSERT_NE(form, nullptr);
    carrega(form->QueryCFOP, 5102);
    // The lookup by code finds 1202 by its description but gives nothing for 5102, the CFOP being
    // edited.
    EXPECT_EQ(RetornaValor(form->SqlCFOPDevolucao(1), 1202).toString(), QStringLiteral("DEVOLUCAO DE VENDA"));
    EXPECT_EQ(RetornaValor(form->SqlCFOPDevolucao(1), 5102).toString(), QString());
    TQuery busca;
    // A separate query on the application's connection runs the search form of the statement with
    // a wildcard pattern.
    busca.SetDatabase(vuzov);
    busca.SQL.SetText(form->SqlCFOPDevolucao(2));
    busca.Params[0].SetAsString(QStringLiteral("%"));
    busca.Open();
    QStringList codigos;
    for (; !busca.Eof(); busca.Next())
        codigos << busca.Fields()[0]->AsString();
    // The wildcard lists every CFOP except the loaded 5102, in code order.
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("1102"), QStringLiteral("1202")}));
}

// Each extra CFOP is held by a different column: 5405 by a tax group's second CFOP column, 1403 by
// an entry rule, 5101 by an operation and 5949 by an invoice item. CFOP 1202 is referred to only
// by another CFOP's return code.
TEST_F(CadastrosFiscais, CfopUsedByATaxGroupIsNotDeleted)
{
    tdb.exec("insert into cfop (cfopcod, cfopdes) values (5405, 'SUBSTITUTO'), (1403, 'ENTRADA ST'),"
             " (5101, 'PRODUCAO'), (5949, 'OUTRA SAIDA');"
             " insert into gt (gtcod, gtdes, gtcfopcod, gtcfopncontricms) values (2, 'ST', 1102, 5405);"
             " insert into gtentr (gtentrcod, gtentr_cfopcod) values (1, 1403);"
             " insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnf_conta_id, opnfcfopcodi)"
             " values (90, 'PRODUCAO', 'VE', 'S', 'NFE', 1, 5101);"
             " insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod) values (1, 1, 1, 5949)");
    TFormCFOP *form = abre("TFormCFOP", FormCFOP);
    ASSERT_NE(form, nullptr);
    struct Caso {
        int codigo;
        const char *mensagem;
        bool excluido;
    } casos[] = {
        {1102, "Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Grupos de Tributações!", false},
        // Any CFOP column of a tax group, an entry tax rule, an operation or
        // an invoice item holds it too.
        {5405, "Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Grupos de Tributações!", false},
        {1403, "Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Grupos de Tributações!", false},
        {5101, "Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Operações de Nota Fiscal!", false},
        {5949, "Exclusão Rejeitada. C.F.O.P. está sendo utilizado em Notas Fiscais!", false},
        // Another CFOP's return code does not hold it.
        {1202, "tem certeza que deseja excluir o Código Fiscal de Operação\n\"DEVOLUCAO DE VENDA\"?", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        carrega(form->QueryCFOP, c.codigo);
        kv::ModalScript script;
        // A refusal is acknowledged with "OK"; only the free CFOP meets the question, which is
        // answered "&Sim".
        script.press(c.excluido ? "&Sim" : "OK");
        form->tbExcluir->Click();
        // A substring check covers both the refusal and the question, whose first line differs.
        EXPECT_TRUE(script.last().text.contains(QString::fromUtf8(c.mensagem))) << script.last().text.toStdString();
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from cfop where cfopcod = %1").arg(c.codigo)),
                  c.excluido ? "0" : "1");
    }
}

// The refusals of the NCM, tax-regime and CEST registers.
TEST_F(CadastrosFiscais, RefusalsOfTheNcmRegimeAndCestRegisters)
{
    TFormNCM *ncm = abre("TFormNCM", FormNCM);
    TFormRegTrib *regime = abre("TFormRegTrib", FormRegTrib);
    TFormCEST *cest = abre("TFormCEST", FormCEST);
    ASSERT_TRUE(ncm && regime && cest);
    // Starts from an empty query each time, so every case inserts a new NCM with the given number.
    auto novoNcm = [&](const char *numero) {
        carrega(ncm->QueryNCM, 0);
        ncm->tbNovo->Click();
        ncm->QueryNCM.FieldByName("ncmnum")->SetAsString(QString::fromLatin1(numero));
        ncm->QueryNCM.FieldByName("ncmdes")->SetAsString(QStringLiteral("NOVO"));
        ncm->tbGravar->Click();
    };
    // Each action must raise exactly one dialog, and the query then shows that nothing was
    // written.
    struct Caso {
        const char *nome;
        std::function<void()> acao;
        const char *mensagem;
        const char *consulta;  // what the database holds afterwards
        const char *esperado;
    } casos[] = {
        {"NCM of 7 characters", [&] { novoNcm("2202100"); }, "O código deve possuir 8 dígitos.",
         "select count(*) from ncm", "2"},
        {"NCM of 9 characters", [&] { novoNcm("220210001"); }, "O código deve possuir 8 dígitos.",
         "select count(*) from ncm", "2"},
        {"NCM with a letter", [&] { novoNcm("2202100A"); }, "O código deve possuir 8 dígitos.",
         "select count(*) from ncm", "2"},
        {"NCM registered", [&] { novoNcm("19053100"); }, "NCM 19053100 já cadastrado.", "select count(*) from ncm",
         "2"},
        {"NCM altered to 7 characters",
         [&] {
             carrega(ncm->QueryNCM, QStringLiteral("19053100"));
             ncm->tbAlterar->Click();
             ncm->QueryNCM.FieldByName("ncmnum")->SetAsString(QStringLiteral("1905310"));
             ncm->tbGravar->Click();
         },
         "O código deve possuir 8 dígitos.", "select ncmnum from ncm where ncmcod = 2", "19053100"},
        {"NCM of a product altered",
         [&] {
             carrega(ncm->QueryNCM, QStringLiteral("22021000"));
             // The alteration is refused as soon as it starts, with the deletion message, because
             // the NCM belongs to a product.
             ncm->tbAlterar->Click();
         },
         "Exclusão Rejeitada. NCM está sendo utilizado em Produto!", "select count(*) from ncm", "2"},
        {"NCM of a product deleted",
         [&] {
             carrega(ncm->QueryNCM, QStringLiteral("22021000"));
             ncm->tbExcluir->Click();
         },
         "Exclusão Rejeitada. NCM está sendo utilizado em Produto!", "select count(*) from ncm", "2"},
        {"regime of a company deleted",
         [&] {
             carrega(regime->QueryRegTrib, 20);
             regime->tbExcluir->Click();
         },
         "Não é possivel excluir esse Regime de tributação pois já está sendo utilizado no Cadastro de Empresa",
         "select count(*) from regtrib where regtribcod = 20", "1"},
        {"unknown SPED code saved from its edit",
         [&] {
             carrega(regime->QueryRegTrib, 21);
             regime->tbAlterar->Click();
             regime->DBEditCCSACod->SetText(QStringLiteral("9"));
             // The focus is left on the edit, as if the user saved while still in that field.
             regime->SetActiveControl(regime->DBEditCCSACod);
             regime->tbGravar->Click();
         },
         "Código \"CCSA\" inexistente!", "select coalesce(regtribccsacod, 'NULL') from regtrib where regtribcod = 21",
         "NULL"},
        {"CEST registered",
         [&] {
             cest->tbNovo->Click();
             cest->DMCest->QCest.FieldByName("cestnum")->SetAsString(QStringLiteral("0300100"));
             cest->tbGravar->Click();
         },
         "O CEST número \"0300100\" já está cadastrado.", "select count(*) from cest", "1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        {
            kv::ModalScript script;
            script.press("OK");
            // Some refusals end the click with EAbort and others return normally; both are
            // accepted, and only the dialog and the database are checked.
            try {
                c.acao();
            } catch (const EAbort &) {
                // A refused post stops silently after its message.
            }
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.mensagem));
        }
        EXPECT_EQ(noBanco(QString::fromLatin1(c.consulta)), QLatin1String(c.esperado));
        // A refused post leaves the row in edit; a refused alteration or
        // deletion leaves it browsed.
        for (TDataSet *ds : std::initializer_list<TDataSet *>{&ncm->QueryNCM, &regime->QueryRegTrib,
                                                              &cest->DMCest->QCest})
            if (ds->Active() && ds->State() != dsBrowse)
                ds->Cancel();
    }
}

TEST_F(CadastrosFiscais, AcceptedRowsGetTheirKeysAndAlterationsSkipTheDuplicateCheck)
{
    TFormNCM *ncm = abre("TFormNCM", FormNCM);
    TFormRegTrib *regime = abre("TFormRegTrib", FormRegTrib);
    TFormCEST *cest = abre("TFormCEST", FormCEST);
    ASSERT_TRUE(ncm && regime && cest);
    // This script presses nothing and only records dialogs; the later check that it saw none
    // covers every save up to that point.
    kv::ModalScript nenhuma;

    ncm->tbNovo->Click();
    ncm->QueryNCM.FieldByName("ncmnum")->SetAsString(QStringLiteral("04022110"));
    ncm->QueryNCM.FieldByName("ncmdes")->SetAsString(QStringLiteral("LEITE"));
    ncm->tbGravar->Click();
    // Key 41 follows from the fixture's setval to 40.
    EXPECT_EQ(noBanco("select ncmcod from ncm where ncmnum = '04022110'"), "41");
    EXPECT_EQ(ncm->PanelCodigo->Caption(), QStringLiteral(" Código => 41"));

    tdb.exec("select setval('regtrib_regtribcod_seq', 30)");
    regime->tbNovo->Click();
    regime->QueryRegTrib.FieldByName("regtribdes")->SetAsString(QStringLiteral("NOVO"));
    regime->DBRadioGroupTipo->SetItemIndex(1);
    regime->QueryRegTrib.FieldByName("regtribccsacod")->SetAsString(QStringLiteral("02"));
    regime->DBCheckBoxCredito->click();
    regime->tbGravar->Click();
    // Trace: regime key 31 follows from the setval to 30. Item 1 of the type group gives "LP", the
    // SPED code is "02" and the ticked credit box gives "S", so the row reads "LP02S".
    EXPECT_EQ(noBanco("select regtribtipo || regtribccsacod || regtribaprovcredicms from regtrib "
                      "where regtribcod = 31"),
              "LP02S");
    // The description field follows the chosen SPED code.
    EXPECT_EQ(regime->EditCCSADes->Text(), QStringLiteral("APLICACAO DOIS"));

    // Altering a CEST keeps its number: were the duplicate check run, the
    // row would find itself.
    carrega(cest->DMCest->QCest, QStringLiteral("0300100"));
    cest->tbAlterar->Click();
    cest->DMCest->QCest.FieldByName("cestdes")->SetAsString(QStringLiteral("CERVEJA EM LATA"));
    cest->tbGravar->Click();
    EXPECT_EQ(noBanco("select cestdes from cest where cestnum = '0300100'"), "CERVEJA EM LATA");
    cest->tbNovo->Click();
    // A new CEST starts with no number, not with the last one saved.
    EXPECT_EQ(cest->DMCest->QCest.FieldByName("cestnum")->AsString(), QString());
    cest->DMCest->QCest.FieldByName("cestnum")->SetAsString(QStringLiteral("0300200"));
    cest->tbGravar->Click();
    EXPECT_EQ(noBanco("select count(*) from cest"), "2");
    EXPECT_EQ(nenhuma.shown().size(), 0u);

    // An unused regime is deleted after the question.
    carrega(regime->QueryRegTrib, 21);
    kv::ModalScript script;
    script.press("&Sim");
    regime->tbExcluir->Click();
    EXPECT_EQ(noBanco("select count(*) from regtrib where regtribcod = 21"), "0");
}

TEST_F(CadastrosFiscais, LeavingTheSpedCodeWithAnUnknownCodeOpensTheSearch)
{
    TFormRegTrib *regime = abre("TFormRegTrib", FormRegTrib);
    ASSERT_NE(regime, nullptr);
    carrega(regime->QueryRegTrib, 21);
    regime->tbAlterar->Click();
    // Enter and exit events are fired directly, since there is no real focus change in the test.
    regime->DBEditCCSACod->OnEnter(regime->DBEditCCSACod);
    regime->DBEditCCSACod->SetText(QStringLiteral("01"));
    regime->DBEditCCSACod->OnExit(regime->DBEditCCSACod);
    EXPECT_EQ(regime->EditCCSADes->Text(), QStringLiteral("APLICACAO UM"));

    kv::ModalScript script;
    // The script answers the dialog it expects with a fixed result instead of a button press.
    script.result(2);
    regime->DBEditCCSACod->OnEnter(regime->DBEditCCSACod);
    regime->DBEditCCSACod->SetText(QStringLiteral("77"));
    regime->DBEditCCSACod->OnExit(regime->DBEditCCSACod);
    ASSERT_EQ(script.shown().size(), 1u);
    // An unknown code on leaving the field opens the search form instead of a message.
    EXPECT_EQ(script.shown()[0].dialogClass, QStringLiteral("TFormL"));
    // The edit is cancelled so nothing from this test is posted.
    regime->QueryRegTrib.Cancel();
}

// A code free at the check is taken by another workstation before the
// apply: the table's key refuses it, the transaction is rolled back and the
// row stays pending for the user.
TEST_F(CadastrosFiscais, CodeTakenMeanwhileByAnotherWorkstationStaysPending)
{
    TFormCFOP *cfop = abre("TFormCFOP", FormCFOP);
    TFormNCM *ncm = abre("TFormNCM", FormNCM);
    TFormCEST *cest = abre("TFormCEST", FormCEST);
    ASSERT_TRUE(cfop && ncm && cest);
    struct Caso {
        const char *nome;
        TQuery *q;
        TToolButton *novo;
        std::function<void()> preenche;
        const char *outra;  // the other workstation's insert
        const char *consulta;
        const char *esperado;
    } casos[] = {
        {"CFOP", &cfop->QueryCFOP, cfop->tbNovo, [&] { cfop->QueryCFOP.FieldByName("cfopcod")->SetAsInteger(6102); },
         "insert into cfop (cfopcod, cfopdes) values (6102, 'OUTRA')", "select cfopdes from cfop where cfopcod = 6102",
         "OUTRA"},
        {"NCM", &ncm->QueryNCM, ncm->tbNovo,
         [&] {
             ncm->QueryNCM.FieldByName("ncmnum")->SetAsString(QStringLiteral("04022110"));
             ncm->QueryNCM.FieldByName("ncmdes")->SetAsString(QStringLiteral("LEITE"));
         },
         "insert into ncm (ncmcod, ncmnum, ncmdes) values (90, '04022110', 'OUTRA')",
         "select string_agg(ncmdes, ',') from ncm where ncmnum = '04022110'", "OUTRA"},
        {"CEST", &cest->DMCest->QCest, cest->tbNovo,
         [&] { cest->DMCest->QCest.FieldByName("cestnum")->SetAsString(QStringLiteral("0300200")); },
         "insert into cest (cestnum, cestdes) values ('0300200', 'OUTRA')",
         "select string_agg(cestdes, ',') from cest where cestnum = '0300200'", "OUTRA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TQuery &q = *c.q;
        // The screen's own check is kept and wrapped, so the other insert lands after the check
        // has passed and before the apply.
        auto verifica = q.BeforePost;
        // The wrapper captures c and verifica by reference, both local to this iteration, so the
        // original handler has to be restored before the iteration ends.
        q.BeforePost = [&](TDataSet *ds) {
            verifica(ds);
            // The second workstation's own connection and transaction.
            tdb.exec(QString::fromLatin1(c.outra));
        };
        c.novo->Click();
        c.preenche();
        // The CEST screen catches the failure and warns; the other two let it out of Post for the
        // application's handler to translate.
        if (c.q == &cest->DMCest->QCest) {
            // The CEST register shows the failure itself, as a warning.
            kv::ModalScript script;
            script.press("OK");
            cest->tbGravar->Click();
            EXPECT_TRUE(script.last().text.toUpper().contains(QStringLiteral("DUPLICATE KEY")))
                << script.last().text.toStdString();
        } else {
            try {
                q.Post();
                ADD_FAILURE() << "the apply was accepted";
            } catch (const std::exception &e) {
                EXPECT_TRUE(traduzido(e).startsWith(QStringLiteral("Ocorreu o seguinte erro:")));
                EXPECT_TRUE(traduzido(e).contains(QStringLiteral("DUPLICATE KEY"))) << traduzido(e).toStdString();
            }
        }
        // The refused apply keeps the row as a cached update and leaves no transaction open.
        EXPECT_TRUE(q.UpdatesPending());
        EXPECT_FALSE(vuzov->InTransaction());
        // Only the other workstation's row is stored, so string_agg returns its description alone.
        EXPECT_EQ(noBanco(QString::fromLatin1(c.consulta)), QLatin1String(c.esperado));
        q.BeforePost = verifica;
        // The pending row is dropped so it cannot be applied later in the test.
        q.CancelUpdates();
    }
}

} // namespace
