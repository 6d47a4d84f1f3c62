// The operation register headless: an operation entered as a new user would,
// shown again when reopened; the screen's own checks before the data
// module's; a failed save that the user corrects; the expense split, the
// nature question, the lookups and the "+" buttons.

#include "invoicing/records/TFormOpNF.h"

#include "core/SqlHelpers.h"
#include "invoicing/RegistroFaturamento.h"
#include "invoicing/records/TDMOpnf.h"
#include "invoicing/tests/ApoioOperacoes.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/AjustesSessao.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The session globals are set before the form is created, so the form opens for company 10. The
// destructor sets them back to zero and empties the screen registry, so no test leaves state
// behind for the next one.
struct TelaOperacoes : ::testing::Test, kv::test::BancoDeTela {
    TFormOpNF *f = nullptr;

    TelaOperacoes()
    {
        CodigoEmpresa = 10;
        NivelMaximoCentroCusto = 1;
        tdb.exec(kv::test::kOperacoes);
        abreTela();
    }
    ~TelaOperacoes() override
    {
        delete f;
        kv::LimpaRegistroTelas();
        NivelMaximoCentroCusto = 0;
        CodigoEmpresa = 0;
    }
    // The form is opened in its own method so a test can delete it and open a fresh one, to check
    // what is read back from the database.
    void abreTela()
    {
        f = new TFormOpNF;
        kv::test::showActive(f);
    }
    TField *campo(const char *nome) const { return f->DM()->QOpnf.FieldByName(QString::fromLatin1(nome)); }
    // The query is closed before its single parameter is set, so reopening it loads the operation
    // with the requested code.
    void abre(int codigo) const
    {
        f->DM()->QOpnf.Close();
        f->DM()->QOpnf.Params[0].SetAsInteger(codigo);
        f->DM()->QOpnf.Open();
    }
    // Types into the control as a user would, then leaves it for `proximo`.
    static void digita(QWidget *controle, const QString &texto, QWidget *proximo)
    {
        kv::test::Digita(controle, texto);
        // Moving focus to the next control is what runs the exit handlers, and processEvents
        // delivers the focus change before the test checks anything.
        proximo->setFocus();
        QCoreApplication::processEvents();
    }
    bool editando() const
    {
        // Insert and edit both count, since a refused save must leave the user in whichever of the
        // two states they were in.
        return f->DM()->QOpnf.State() == dsEdit || f->DM()->QOpnf.State() == dsInsert;
    }
    // Drops the dialog's first line and compares only the text after it.
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
    // The lookup statement of a code edit.
    QString sqlDe(QWidget *edit, quint8 tipo) const
    {
        // Finds the lookup provider registered for the edit and has it write its statement. Type 1
        // is used here for lookups by code and type 2 for search lists. An edit with no lookup
        // returns an empty string.
        for (const auto &[codigo, provedor] : f->Lookups())
            if (codigo == edit) {
                QString sql;
                provedor(nullptr, tipo, sql);
                return sql;
            }
        return {};
    }
};

TEST_F(TelaOperacoes, AnOperationEnteredAsANewUserWouldIsShownTheSameWhenReopened)
{
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("MANUTENÇÃO DE OPERAÇÕES DE NOTA FISCAL [v25.06.03.01]"));
    f->tbNovo->Click();
    ASSERT_EQ(f->DM()->QOpnf.State(), dsInsert);
    EXPECT_TRUE(f->DBEditCodigo->hasFocus());
    // The description is typed in lower case and stored in upper case, as the stored row shows.
    digita(f->DBEditCodigo, "30", f->DBEditDescricao);
    digita(f->DBEditDescricao, "venda balcao", f->DBEditTOpNF);
    digita(f->DBEditTOpNF, "VE", f->DBEditConta);
    EXPECT_EQ(f->EditTOpNFDes->Text(), "VENDA");
    digita(f->DBEditConta, "1", f->DBEditCC);
    EXPECT_EQ(f->EditContaDes->Text(), "VENDA DE MERCADORIAS");
    digita(f->DBEditCC, "2", f->DBEditLayout);
    EXPECT_EQ(f->EditCCDes->Text(), "DIRETORIA");
    digita(f->DBEditLayout, "42", f->DBEditEspecie);
    EXPECT_EQ(f->EditLayoutDes->Text(), "NOTA DE CONTROLE A4 FAMILIA/MARCA");
    f->DBRadioGroupNatureza->SetItemIndex(1);
    f->DBRadioGroupStatus->SetItemIndex(2);
    f->DBCheckBoxVendeCPF->click();
    f->memoObs->SetText("ENTREGAR COM NOTA IMPRESSA");
    f->tbGravar->Click();
    ASSERT_EQ(f->DM()->QOpnf.State(), dsBrowse);
    // Nature index 1 is stored as "S " with the padding, status index 2 as GC, and the species,
    // which was never typed, as "NF  ".
    EXPECT_EQ(noBanco("select concat_ws('|', opnfdes, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, "
                      "opnfesp, opnfobs) from opnf where opnfcod = 30"),
              "VENDA BALCAO|S |VE|GC|1|2|NF  |ENTREGAR COM NOTA IMPRESSA");
    // The layout and the sell-by-CPF flag are not stored on the operation; they go to eol for
    // company 10.
    EXPECT_EQ(noBanco("select eollaycod || eol_vende_cpf from eol where eolempparcod = 10 and eolopnfcod = 30"), "42S");

    delete f;
    abreTela();
    abre(30);
    EXPECT_EQ(f->DBEditDescricao->Text(), "VENDA BALCAO");
    EXPECT_EQ(f->EditTOpNFDes->Text(), "VENDA");
    EXPECT_EQ(f->EditContaDes->Text(), "VENDA DE MERCADORIAS");
    EXPECT_EQ(f->EditCCDes->Text(), "DIRETORIA");
    EXPECT_EQ(f->DBEditLayout->Text(), "42");
    EXPECT_EQ(f->EditLayoutDes->Text(), "NOTA DE CONTROLE A4 FAMILIA/MARCA");
    EXPECT_TRUE(f->DBCheckBoxVendeCPF->Checked());
    EXPECT_EQ(f->DBRadioGroupNatureza->ItemIndex(), 1);
    EXPECT_EQ(f->DBRadioGroupStatus->ItemIndex(), 2);
    EXPECT_EQ(f->memoObs->Text(), "ENTREGAR COM NOTA IMPRESSA");
    EXPECT_EQ(f->PanelCodigo->Caption(), " Código => 30");
}

TEST_F(TelaOperacoes, TheScreensChecksComeFirstThenTheDataModulesOnTheirTab)
{
    const struct {
        const char *caso;
        const char *sim;          // the switch turned on
        const char *preenchido;   // the one code given, or null
        const char *mensagem;
        int aba;
    } casos[] = {
        {"own CFOPs, none given", "opnfcfop", nullptr,
         "A operaçao está marcada para utilizar CFOP's específicos, mas nenhum foi informado", 0},
        {"own CFOPs, only the non-contributor's", "opnfcfop", "opnfcfopcodincontricms",
         "Informe os C.F.O.P.s da Operação da Nota Fiscal.", 1},
        {"own tax groups, none given", "opnfgt", nullptr,
         "A operaçao está marcada para utilizar Grupos de tributaçao específicos, mas nenhum foi informado", 0},
        {"own tax groups, only the interstate one", "opnfgt", "opnfgtcodi",
         "Informe os Grupos de Tributações da Operação da Nota Fiscal.", 1},
    };
    const QString antes = kv::test::OperacoesGravadas(tdb);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        abre(8);
        f->PageControl1->SetActivePageIndex(0);
        f->tbAlterar->Click();
        campo(c.sim)->SetAsString("S");
        if (c.preenchido)
            campo(c.preenchido)->SetAsInteger(6108);
        {
            kv::ModalScript script;
            script.press("OK");
            f->tbGravar->Click();
            EXPECT_EQ(corpo(script.last()), c.mensagem);
        }
        EXPECT_EQ(f->PageControl1->ActivePageIndex(), c.aba);
        EXPECT_TRUE(editando());
        // Every case leaves the stored operations unchanged, and the screen stays in edit mode so
        // the user can correct the entry.
        EXPECT_EQ(kv::test::OperacoesGravadas(tdb), antes);
        f->DM()->QOpnf.Cancel();
    }
}

TEST_F(TelaOperacoes, AFailedSaveWritesNothingKeepsEditingAndACorrectedSaveWritesAll)
{
    // The link to layout 42 cannot be written: the operation, written
    // before it in the same transaction, must not stay.
    tdb.exec(R"(create function f_teste_recusa() returns trigger language plpgsql as $$
                begin if new.eollaycod = 42 then raise exception 'layout em manutencao'; end if; return new; end $$;
                create trigger eol_teste_recusa before insert on eol for each row execute function f_teste_recusa())");
    f->tbNovo->Click();
    campo("opnfcod")->SetAsInteger(31);
    campo("opnfdes")->SetAsString("TRANSFERENCIA");
    campo("opnftopnfcod")->SetAsString("TF");
    campo("opnf_conta_id")->SetAsInteger(1);
    // The link to layout 42 is written after the operation, so the trigger's refusal shows whether
    // the operation written before it is rolled back too.
    f->DM()->QEOL.FieldByName("eollaycod")->SetAsInteger(42);
    f->memoObs->SetText("ENTRE FILIAIS");
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        EXPECT_EQ(corpo(script.last()), "layout em manutencao");
    }
    EXPECT_TRUE(editando());
    // After the refusal no transaction is left open, neither table holds code 31, and the screen
    // is still editing. Changing to layout 41 and saving again then writes the operation and its
    // link.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(noBanco("select count(*) from opnf where opnfcod = 31"), "0");
    EXPECT_EQ(noBanco("select count(*) from eol where eolopnfcod = 31"), "0");

    f->DM()->QEOL.FieldByName("eollaycod")->SetAsInteger(41);
    f->tbGravar->Click();
    EXPECT_EQ(f->DM()->QOpnf.State(), dsBrowse);
    EXPECT_EQ(noBanco("select opnfdes || '|' || opnfobs || '|' || eollaycod from opnf join eol on eolopnfcod = opnfcod "
                      "where opnfcod = 31"),
              "TRANSFERENCIA|ENTRE FILIAIS|41");
}

TEST_F(TelaOperacoes, TheExpenseSplitIsOfferedOnlyForItsTypes)
{
    abre(7);
    EXPECT_TRUE(f->DBRadioGroupRateio->isEnabled());
    EXPECT_EQ(f->DBRadioGroupRateio->ItemIndex(), 0);
    f->tbAlterar->Click();
    const struct {
        const char *tipo;
        bool oferecido;
        const char *rateio;
    } casos[] = {{"SE", true, "G"}, {"CT", true, "G"}, {"VE", false, ""}, {"CF", true, ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        campo("opnftopnfcod")->SetAsString(c.tipo);
        EXPECT_EQ(f->DBRadioGroupRateio->isEnabled(), c.oferecido);
        EXPECT_EQ(campo("opnftrat")->AsString(), c.rateio);
    }
    f->DM()->QOpnf.Cancel();
    // A stored operation of another type shows no split, even one it holds.
    tdb.exec("update opnf set opnftrat = 'P' where opnfcod = 8");
    abre(8);
    EXPECT_FALSE(f->DBRadioGroupRateio->isEnabled());
    EXPECT_EQ(f->DBRadioGroupRateio->ItemIndex(), -1);
}

TEST_F(TelaOperacoes, ChangingTheNatureOfAnOperationWithItsOwnCFOPsAsksFirst)
{
    abre(5);
    f->tbAlterar->Click();
    // Without its own CFOPs nothing is asked (an unanswered dialog fails).
    {
        kv::ModalScript script;
        f->DBRadioGroupNatureza->SetItemIndex(0);
        f->DBRadioGroupNatureza->SetItemIndex(1);
    }
    campo("opnfcfop")->SetAsString("S");
    campo("opnfcfopcode")->SetAsInteger(5102);
    campo("opnfcfopcodi")->SetAsInteger(6102);
    f->EditCFOPEDes->SetText("VENDA DE MERCADORIA");
    {
        kv::ModalScript script;
        // Answering Não keeps nature S, moves the radio group back to index 1 and keeps the CFOP
        // codes.
        script.press("&Não");
        f->DBRadioGroupNatureza->SetItemIndex(0);
        EXPECT_EQ(corpo(script.last()),
                  "Ao mudar a natureza da operação o sistema irá limpar quaisquer informaçoes que dependem dela (como "
                  "CFOP, etc).\nTem certeza que deseja continuar?");
    }
    EXPECT_EQ(campo("opnfnat")->AsString().trimmed(), "S");
    EXPECT_EQ(f->DBRadioGroupNatureza->ItemIndex(), 1);
    EXPECT_EQ(campo("opnfcfopcode")->AsInteger(), 5102);
    {
        kv::ModalScript script;
        script.press("&Sim");
        f->DBRadioGroupNatureza->SetItemIndex(0);
    }
    EXPECT_EQ(campo("opnfnat")->AsString().trimmed(), "E");
    EXPECT_TRUE(campo("opnfcfopcode")->IsNull());
    EXPECT_TRUE(campo("opnfcfopcodi")->IsNull());
    EXPECT_EQ(f->EditCFOPEDes->Text(), "");
    // The CFOP lookups now look among the entries.
    EXPECT_EQ(RetornaValor(sqlDe(f->DBEditCFOPE, 1), 1102).toString(), "COMPRA PARA COMERCIALIZACAO");
    EXPECT_EQ(RetornaValor(sqlDe(f->DBEditCFOPE, 1), 5102).toString(), "");
}

TEST_F(TelaOperacoes, LookupsOfferOnlyLayoutsWithASequenceVisibleAccountsAndCentresOfTheMaximumLevel)
{
    const struct {
        QWidget *edit;
        int codigo;
        const char *descricao;
    } porCodigo[] = {
        {f->DBEditLayout, 41, "NOTA DE CONTROLE A4"}, {f->DBEditLayout, 16, ""},
        {f->DBEditConta, 1, "VENDA DE MERCADORIAS"},  {f->DBEditConta, 2, ""},
        {f->DBEditCC, 2, "DIRETORIA"},                 {f->DBEditCC, 1, ""},
    };
    // Each lookup by code returns a description only for the codes the filters allow: layout 41,
    // account 1 and cost centre 2. The other codes return an empty string.
    for (const auto &c : porCodigo)
        EXPECT_EQ(RetornaValor(sqlDe(c.edit, 1), c.codigo).toString(), c.descricao)
            << c.edit->objectName().toStdString() << " " << c.codigo;
    // The search lists: layout 16 has no sequence in the company.
    EXPECT_EQ(noBanco("select string_agg(laycod::text, ',' order by laycod) from (" +
                      sqlDe(f->DBEditLayout, 2).remove(QLatin1Char(';')).replace(":0", "'%'") + ") q"),
              "41,42");
    EXPECT_EQ(noBanco("select string_agg(cc_id::text, ',') from (" + sqlDe(f->DBEditCC, 2).replace(":0", "'%'") + ") q"),
              "2");
}

TEST_F(TelaOperacoes, ThePlusButtonsOpenTheAccountAndCostCentreRegisters)
{
    QStringList abertas;
    // A cost-centre screen is registered that only records that it was opened, so the plus button
    // can be checked without opening the real screen.
    kv::RegistraTela(QStringLiteral("TFrmCentro_Custo"),
                     {[&](const QVariant &) { abertas << QStringLiteral("TFrmCentro_Custo"); }, [] { return false; }});
    f->sbCC->click();
    EXPECT_EQ(abertas, QStringList{"TFrmCentro_Custo"});
    kv::ModalScript script;
    script.press("OK");
    // The account button opens no screen; it shows a message instead, which the OK answers.
    f->sbConta->click();
    EXPECT_EQ(corpo(script.last()),
              "A rotina \"Manutenção de Contas Gerênciais\" ainda não está disponível nesta versão do Kelvora.");
}

TEST_F(TelaOperacoes, DeletingAsksAndAnOperationInUseStays)
{
    abre(8);
    {
        kv::ModalScript script;
        script.press("&Sim");
        f->tbExcluir->Click();
        // The confirmation quotes the operation's description before the unused operation 8 is
        // deleted.
        EXPECT_EQ(corpo(script.shown().front()), "tem certeza que deseja excluir a Operação\n\"SEM USO\"?");
    }
    EXPECT_EQ(noBanco("select count(*) from opnf where opnfcod = 8"), "0");
    abre(5);
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        // For operation 5, the confirmation is answered with Sim, then a rejection message is
        // acknowledged with OK, and the row stays in the table.
        f->tbExcluir->Click();
        EXPECT_EQ(corpo(script.last()), "Exclusão Rejeitada. Operação da Nota está sendo utilizada em Notas Fiscais!");
    }
    EXPECT_EQ(noBanco("select count(*) from opnf where opnfcod = 5"), "1");
}

} // namespace
