// Municipalities and states: names unique per state on insert, the order of
// the deletion refusals, the country guard and the state's message.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/ModuloCadastroSimples.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormMun.h"
#include "registers/TFormUF.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Municipalities 1 to 4 are all in SP. Municipality 2 is used by partner 500 and locality 600, and
// 3 only by locality 601. State ZZ refers to country 99 and region 99. seq_mun is set to 90, so
// the first saved municipality gets code 91.
struct MunicipiosEstados : ::testing::Test, kv::test::BancoDeTela {
    MunicipiosEstados()
    {
        tdb.exec("insert into pais (paiscod, paisdes) values (1, 'BRASIL ANTIGO'), (2, 'ARGENTINA')");
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP'), (2, 'SANTOS', 'SP'), "
                 "(3, 'OSASCO', 'SP'), (4, 'BAURU', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parmuncod) values (500, 'FULANO', 2)");
        tdb.exec("insert into loc (loccod, locdes, locmuncod) values (600, 'CENTRO', 2), (601, 'VILA', 3)");
        tdb.exec("update uf set ufmen = 'MENSAGEM DE SP' where ufsigla = 'SP'");
        tdb.exec("insert into uf (ufsigla, ufdes, ufpaiscod, uftufregcod) values ('ZZ', 'ORFAO', 99, 99)");
        tdb.exec("select setval('seq_mun', 90)");
        kv::RegistraTelasCadastros();
    }
    ~MunicipiosEstados() override
    {
        delete FormMun;
        delete FormUF;
        kv::LimpaRegistroTelas();
    }

    // Shows the form by class name, then reopens its module query with the given key. It returns
    // the form pointer so a test can reach the form's typed controls.
    template <class TTela>
    TTela *abre(const char *classe, TTela *&tela, const QVariant &chave)
    {
        kv::MostraTela(QString::fromLatin1(classe));
        kv::test::showActive(tela);
        TQuery &q = tela->Modulo->Q;
        q.Close();
        q.Params[0].SetValue(chave);
        q.Open();
        return tela;
    }
    // Gravar answered with OK; the warning shown, or "" when none.
    static QString grava(kv::FormCadastroCRUD *f)
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        return script.shown().empty() ? QString() : script.last().text.section('\n', 1);
    }
};

// CAMPINAS is refused in SP, where it exists as 1, and saved in MG as 91. The final aggregate
// therefore reads SP1,MG91.
TEST_F(MunicipiosEstados, NewMunicipalityNameIsUniqueWithinItsStateOnly)
{
    TFormMun *f = abre("TFormMun", FormMun, 0);
    TQuery &q = f->Modulo->Q;
    struct Caso {
        const char *uf, *recusa;
    } casos[] = {
        {"SP", "Já existe um município cadastrado com essa descrição."},
        {"MG", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.uf);
        f->tbNovo->Click();
        q.FieldByName("mundes")->SetAsString("CAMPINAS");
        q.FieldByName("munufsigla")->SetAsString(QString::fromLatin1(c.uf));
        EXPECT_EQ(grava(f), QString::fromUtf8(c.recusa));
        if (q.State() == dsInsert)
            q.Cancel();
    }
    EXPECT_EQ(noBanco("select string_agg(munufsigla || muncod, ',' order by muncod) from mun where mundes = "
                      "'CAMPINAS'"),
              "SP1,MG91");

    // Altering is not checked: a rename onto a name of the same state passes.
    abre("TFormMun", FormMun, 4);
    // Municipality 4 is renamed to SANTOS, the name of 2 in the same state, and the edit saves.
    f->tbAlterar->Click();
    q.FieldByName("mundes")->SetAsString("SANTOS");
    EXPECT_EQ(grava(f), "");
    EXPECT_EQ(noBanco("select mundes from mun where muncod = 4"), "SANTOS");
}

// Municipality 2 is used by both a partner and a locality, but the refusal names Parceiros. The
// partner use is therefore reported first. Both municipalities still exist afterwards.
TEST_F(MunicipiosEstados, MunicipalityDeletionNamesTheFirstUseFound)
{
    struct Caso {
        int muncod;
        const char *recusa;
    } casos[] = {
        {2, "Exclusão Rejeitada. Município está sendo utilizado em Parceiros!"},
        {3, "Exclusão Rejeitada. Município está sendo utilizado em Localidades!"},
    };
    for (const Caso &c : casos) {
        TFormMun *f = abre("TFormMun", FormMun, c.muncod);
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbExcluir->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.recusa));
    }
    EXPECT_EQ(noBanco("select count(*) from mun where muncod in (2, 3)"), "2");
}

TEST_F(MunicipiosEstados, NoNewStateForCountryOne)
{
    // The empty key opens the form with no state loaded.
    TFormUF *f = abre("TFormUF", FormUF, QStringLiteral(""));
    TQuery &q = f->Modulo->Q;
    struct Caso {
        int pais;
        const char *recusa;
    } casos[] = {{1, "Estados referentes ao Brasil já cadastrados."}, {2, ""}};
    for (const Caso &c : casos) {
        f->tbNovo->Click();
        q.FieldByName("ufsigla")->SetAsString("XA");
        q.FieldByName("ufdes")->SetAsString("NOVO");
        q.FieldByName("ufpaiscod")->SetAsInteger(c.pais);
        EXPECT_EQ(grava(f), QString::fromUtf8(c.recusa)) << c.pais;
        if (q.State() == dsInsert)
            q.Cancel();
    }
    EXPECT_EQ(noBanco("select ufpaiscod from uf where ufsigla = 'XA'"), "2");
}

// The memo Mufmen is loaded with the row and written on save only when it was changed.
TEST_F(MunicipiosEstados, StateMessageIsWrittenOnlyWhenChangedAndWithTheRow)
{
    TFormUF *f = abre("TFormUF", FormUF, QStringLiteral("SP"));
    EXPECT_EQ(f->Mufmen->Text(), "MENSAGEM DE SP");
    EXPECT_EQ(f->EditPaisDes->Text(), "BRASIL");
    EXPECT_EQ(f->EditTUFRegDes->Text(), "SUDESTE");

    // Another workstation changes the message meanwhile: saving the row
    // without touching the memo must not put the old text back.
    tdb.exec("update uf set ufmen = 'DE OUTRA ESTACAO' where ufsigla = 'SP'");
    f->tbAlterar->Click();
    f->Modulo->Q.FieldByName("ufconv")->SetAsString("CONV 1");
    EXPECT_EQ(grava(f), "");
    EXPECT_EQ(noBanco("select ufconv || '/' || ufmen from uf where ufsigla = 'SP'"), "CONV 1/DE OUTRA ESTACAO");

    // A message refused by the server takes the row's change back with it.
    tdb.exec("create function recusa_ufmen() returns trigger language plpgsql as $$ begin raise exception "
             "'mensagem recusada'; end $$; create trigger recusa before update on uf for each row when "
             "(new.ufmen is distinct from old.ufmen) execute function recusa_ufmen()");
    abre("TFormUF", FormUF, QStringLiteral("SP"));
    f->tbAlterar->Click();
    f->Modulo->Q.FieldByName("ufconv")->SetAsString("CONV 2");
    f->Mufmen->SetText("NOVA");
    EXPECT_TRUE(grava(f).contains("mensagem recusada"));
    EXPECT_EQ(noBanco("select ufconv || '/' || ufmen from uf where ufsigla = 'SP'"), "CONV 1/DE OUTRA ESTACAO");

    // With the trigger gone, the same memo change saves.
    tdb.exec("drop trigger recusa on uf");
    abre("TFormUF", FormUF, QStringLiteral("SP"));
    f->tbAlterar->Click();
    f->Mufmen->SetText("NOVA");
    EXPECT_EQ(grava(f), "");
    EXPECT_EQ(noBanco("select ufmen from uf where ufsigla = 'SP'"), "NOVA");
}

// SP is loaded first and checked non-empty. That way the empty fields for ZZ show the edits being
// cleared on reopen, not merely never filled.
TEST_F(MunicipiosEstados, StateWithoutCountryOrRegionShowsBothEmpty)
{
    TFormUF *f = abre("TFormUF", FormUF, QStringLiteral("SP"));
    ASSERT_EQ(f->EditPaisDes->Text(), "BRASIL");
    abre("TFormUF", FormUF, QStringLiteral("ZZ"));
    EXPECT_EQ(f->EditPaisDes->Text(), "");
    EXPECT_EQ(f->EditTUFRegDes->Text(), "");
}

} // namespace
