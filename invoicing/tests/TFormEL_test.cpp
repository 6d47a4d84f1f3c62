// The invoice number sequences screen headless: the operations of a layout
// entered, changed and removed through the code and CPF-flag edits, and the
// sequence written with them in one transaction.

#include "invoicing/records/TFormEL.h"

#include "invoicing/records/ModuloSequenciaNotas.h"
#include "invoicing/tests/ApoioOperacoes.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Drives the invoice sequence screen with no user present, using a fixture that seeds the
// operations for company 10, adds operation 9 with no layout, and opens the form. Most tests load
// layout 41 with abre and enter edit mode from the toolbar. They then enter operations with lanca
// and answer dialogs with a ModalScript. Results are checked two ways: in the working copy through
// operacoes, and in the tables through noBanco. The tests expect a save to write the sequence
// header and its operations together, or neither after a failure.
struct TelaSequencias : ::testing::Test, kv::test::BancoDeTela {
    TFormEL *f = nullptr;

    TelaSequencias()
    {
        // Set before the form opens: abre binds it as the query's second parameter, and every
        // noBanco check filters on company 10.
        CodigoEmpresa = 10;
        tdb.exec(kv::test::kOperacoes);
        // Operation 9 has no layout in the company yet.
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values "
                 "(9, 'BONIFICACAO', 'S', 'BO', 'NF', 1)");
        abreTela();
    }
    ~TelaSequencias() override
    {
        delete f;
        // Deleted first, then CodigoEmpresa goes back to 0, so the next fixture starts without
        // company 10.
        CodigoEmpresa = 0;
    }
    void abreTela()
    {
        f = new TFormEL;
        kv::test::showActive(f);
    }
    kv::ModuloSequenciaNotas &m() const { return *f->Modulo(); }
    void abre(int layout) const
    {
        // The query is closed before rebinding: parameter 0 is the layout, parameter 1 the
        // company.
        m().QueryEL.Close();
        m().QueryEL.Params[0].SetAsInteger(layout);
        m().QueryEL.Params[1].SetAsInteger(CodigoEmpresa);
        m().QueryEL.Open();
    }
    // Types the code, moves to the flag edit, types the flag and presses Enter.
    void lanca(const QString &codigo, const QString &cpf) const
    {
        // Both edits are emptied so Digita types into blank edits; Enter in the flag edit is what
        // adds the operation.
        f->EditCodOPNF->Clear();
        f->EditVCPF->Clear();
        kv::test::Digita(f->EditCodOPNF, codigo);
        kv::test::Digita(f->EditVCPF, cpf);
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditVCPF);
    }
    // The operations of the working copy with their flags.
    QString operacoes() const
    {
        QStringList linhas;
        TQuery &q = m().QueryEOL;
        // Walks QueryEOL from first to end; the sort makes the result independent of the query's
        // order, e.g. "5S,6S,8N".
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName("eolopnfcod")->AsString() + q.FieldByName("eol_vende_cpf")->AsString();
        linhas.sort();
        return linhas.join(',');
    }
    bool editando() const { return m().QueryEL.State() == dsEdit || m().QueryEL.State() == dsInsert; }
    // Drops the dialog text's first line and keeps the message body that the tests compare.
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
};

TEST_F(TelaSequencias, AnOperationTheLayoutHasOffersAlterDeleteOrCancel)
{
    EXPECT_EQ(f->PanelTitulo->Caption(), "SEQUENCIA DE NOTAS FISCAIS [v23.03.23.01]");
    // Each case lists the dialog answers in order, the working copy expected afterwards, and what
    // the code and flag edits then hold.
    const struct {
        std::vector<const char *> respostas;
        const char *operacoes;
        const char *codigo;
        const char *cpf;
    } casos[] = {
        {{"&Alterar"}, "5S,6S,8N", "5", "S"},
        {{"&Cancelar"}, "5S,6S,8N", "", ""},
        {{"&Excluir", "&Sim"}, "6S,8N", "", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.respostas.front());
        abre(41);
        f->tbAlterar->Click();
        // Created after tbAlterar and before typing the existing code 5, so it answers "Registro
        // já existente". Alterar loads 5 with its flag S into the edits, Cancelar leaves them
        // empty, and Excluir then Sim removes 5.
        kv::ModalScript script;
        for (const char *r : c.respostas)
            script.press(r);
        kv::test::Digita(f->EditCodOPNF, "5");
        kv::test::Digita(f->EditVCPF, "");
        ASSERT_FALSE(script.shown().empty());
        EXPECT_EQ(corpo(script.shown().front()), "Registro já existente. O que deseja fazer?");
        EXPECT_EQ(operacoes(), c.operacoes);
        EXPECT_EQ(f->EditCodOPNF->Text(), c.codigo);
        EXPECT_EQ(f->EditVCPF->Text(), c.cpf);
        // Saving then cancelling leaves QueryEL closed to edits, so the next case reopens layout
        // 41 from the table.
        f->tbGravar->Click();
        m().QueryEL.Cancel();
    }
    // Only the deletion reached the database, with the save.
    EXPECT_EQ(noBanco("select string_agg(eolopnfcod::text, ',' order by eolopnfcod) from eol where eolempparcod = 10 "
                      "and eollaycod = 41"),
              "6,8");
}

TEST_F(TelaSequencias, EnterWantsTheCodeAndTheCpfFlagAndKeepsEachOperationToOneLayout)
{
    abre(41);
    f->tbAlterar->Click();
    // Each refusal shows one message, leaves the working copy untouched and puts focus where the
    // fix belongs: the flag edit for a missing value, the code edit for an operation already on
    // layout 42.
    const struct {
        const char *codigo;
        const char *cpf;
        const char *mensagem;
        QWidget *foco;
    } recusas[] = {
        {"", "S", "Informe o código da operação.", f->EditVCPF},
        {"9", "", "Informe se o cliente é CPF.", f->EditVCPF},
        {"7", "N", "A operação 7 já está ligada ao layout 42 nesta empresa.", f->EditCodOPNF},
    };
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.mensagem);
        kv::ModalScript script;
        script.press("OK");
        lanca(r.codigo, r.cpf);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), r.mensagem);
        EXPECT_TRUE(r.foco->hasFocus());
        EXPECT_EQ(operacoes(), "5S,6S,8N");
    }
    // Only the flag's letters are typed, in capitals.
    lanca("9", "xn");
    // After an accepted entry both edits are cleared and focus returns to the code edit for the
    // next operation.
    EXPECT_EQ(operacoes(), "5S,6S,8N,9N");
    EXPECT_EQ(f->EditCodOPNF->Text(), "");
    EXPECT_EQ(f->EditVCPF->Text(), "");
    EXPECT_TRUE(f->EditCodOPNF->hasFocus());
    // A double click brings a row's operation back to the code edit.
    m().LocalizaOperacao(6);
    f->DBGridCPDblClick(nullptr);
    EXPECT_EQ(f->EditCodOPNF->Text(), "6");
}

TEST_F(TelaSequencias, ATypedNumberAndSeriesAreSavedWithTheOperationsAndShownWhenReopened)
{
    abre(41);
    f->tbAlterar->Click();
    // The number also sets elseq, and the lowercase series is stored as "A".
    kv::test::Digita(f->DBEditNumero, "150");
    kv::test::Digita(f->DBEditSerie, "a");
    lanca("9", "S");
    f->tbGravar->Click();
    EXPECT_FALSE(editando());
    EXPECT_EQ(noBanco("select concat_ws('|', elnfnum, elseq, elnfserie, elserie) from el where elempparcod = 10 and "
                      "ellaycod = 41"),
              "150|150|A|A");
    EXPECT_EQ(noBanco("select eollaycod || eol_vende_cpf from eol where eolempparcod = 10 and eolopnfcod = 9"), "41S");

    // Recreating the form shows the values come back from the tables, not from the earlier working
    // copy.
    delete f;
    abreTela();
    abre(41);
    EXPECT_EQ(f->DBEditNumero->Text(), "150");
    EXPECT_EQ(f->DBEditSerie->Text(), "A");
    EXPECT_EQ(f->EditLayoutDes->Text(), "NOTA DE CONTROLE A4");
    EXPECT_EQ(operacoes(), "5S,6S,8N,9S");
    EXPECT_EQ(m().QueryEOL.FieldByName("opnfdes")->AsString().isEmpty(), false);
}

TEST_F(TelaSequencias, ANewSequenceNeedsALayoutOfItsOwnAndTakesTheOperationsEnteredBefore)
{
    // Operation 9 is entered while the new header has no layout yet; it must wait until the save.
    f->tbNovo->Click();
    ASSERT_EQ(m().QueryEL.State(), dsInsert);
    kv::test::Digita(f->DBEditNumero, "1");
    kv::test::Digita(f->DBEditSerie, "G");
    lanca("9", "N");
    const struct {
        const char *layout;  // null: none typed
        const char *mensagem;
    } recusas[] = {
        {nullptr, "Informe o layout da sequência de notas fiscais."},
        {"41", "Já existe uma sequência de notas fiscais do layout 41 nesta empresa."},
    };
    // Every refused save keeps the insert state and writes nothing: el still has its two rows and
    // eol has no row for operation 9.
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.mensagem);
        if (r.layout)
            m().QueryEL.FieldByName("ellaycod")->SetAsString(r.layout);
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        EXPECT_EQ(corpo(script.last()), r.mensagem);
        EXPECT_TRUE(editando());
        EXPECT_EQ(noBanco("select count(*) from el"), "2");
        EXPECT_EQ(noBanco("select count(*) from eol where eolopnfcod = 9"), "0");
    }
    // Layout 16 has no sequence in company 10, so the save goes through and operation 9 is written
    // with layout 16.
    m().QueryEL.FieldByName("ellaycod")->SetAsInteger(16);
    f->tbGravar->Click();
    EXPECT_FALSE(editando());
    EXPECT_EQ(noBanco("select concat_ws('|', elnfnum, elserie) from el where elempparcod = 10 and ellaycod = 16"), "1|G");
    EXPECT_EQ(noBanco("select eollaycod || eol_vende_cpf from eol where eolempparcod = 10 and eolopnfcod = 9"), "16N");
}

TEST_F(TelaSequencias, AFailedSaveWritesNeitherTheNumberNorTheOperations)
{
    // The trigger rejects every eol insert, so the save fails after the header could have been
    // written; its text becomes the dialog message.
    tdb.exec(R"(create function f_teste_recusa() returns trigger language plpgsql as $$
                begin raise exception 'operacao bloqueada'; end $$;
                create trigger eol_teste_recusa before insert on eol for each row execute function f_teste_recusa())");
    abre(41);
    f->tbAlterar->Click();
    m().QueryEL.FieldByName("elnfnum")->SetAsInteger(200);
    lanca("9", "S");
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        EXPECT_EQ(corpo(script.last()), "operacao bloqueada");
    }
    EXPECT_TRUE(editando());
    // No transaction is left open and elnfnum is still 0, so the header change was rolled back
    // along with the operation.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(noBanco("select elnfnum from el where elempparcod = 10 and ellaycod = 41"), "0");

    // The pending edits survived the failure, so saving again without retyping writes both 200 and
    // operation 9.
    tdb.exec("drop trigger eol_teste_recusa on eol");
    f->tbGravar->Click();
    EXPECT_FALSE(editando());
    EXPECT_EQ(noBanco("select elnfnum from el where elempparcod = 10 and ellaycod = 41"), "200");
    EXPECT_EQ(noBanco("select eollaycod from eol where eolempparcod = 10 and eolopnfcod = 9"), "41");
}

} // namespace
