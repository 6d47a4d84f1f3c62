// The countries, freight zones and customer groups: required fields, keys
// drawn after the checks, deletion rules, copies and failed writes.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/ModuloCadastroSimples.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormCliente_Grupo.h"
#include "registers/TFormPais.h"
#include "registers/TFormZona.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One register screen under test: the form class and the table, key column, description column and
// key sequence it writes; recusa is the refusal shown, after the login line, when deleting the row
// usado, and livre is a key no other table refers to, so its deletion goes through.
struct Membro {
    const char *classe, *tabela, *chave, *descricao, *sequencia;
    const char *obrigatorio; // the label refused when empty; null: nothing required
    int usado;               // a row the module's rule keeps
    const char *recusa;
    int livre;
    const char *palavra;     // the confirmation names it
};

// Each usado is held by a row the fixture seeds: country 11 by UF 'ZZ', zone 20 by supplier 500,
// group 30 by customer 500. The spaces in palavra are part of the expected question text, which is
// built as "excluir " + palavra.
const Membro membros[] = {
    {"TFormPais", "pais", "paiscod", "paisdes", "seq_pais", "Descrição", 11,
     "Exclusão Rejeitada. País está sendo utilizado em UF!", 12, "o País"},
    {"TFormZona", "zona", "zonacod", "zonades", "seq_zona", "Descrição", 20,
     "Exclusão Rejeitada. Zona está sendo utilizado em pelo menos um fornecedor!", 21, " a Zona"},
    {"TFormCliente_Grupo", "cliente_grupo", "cg_codigo", "cg_descricao", "seq_cliente_grupo", nullptr, 30,
     "Exclusão Rejeitada. Grupo de Cliente está sendo utilizado em Cliente!", 31, "o Grupo de Cliente "},
};

// Reads the global the shown screen was created into; any class other than the first two falls
// through to FormCliente_Grupo, so a new Membro needs its own branch here.
kv::FormCadastroCRUD *telaAberta(const QString &classe)
{
    if (classe == "TFormPais")
        return FormPais;
    if (classe == "TFormZona")
        return FormZona;
    return FormCliente_Grupo;
}

// Country 10 is held by partner 500 and country 11 by a UF, so deleting each of them meets a
// different refusal. Every key sequence is set to 90, which makes 91 the next key drawn. The
// screens are registered here because MostraTela finds them by class name.
struct CadastrosCRUD : ::testing::Test, kv::test::BancoDeTela {
    CadastrosCRUD()
    {
        tdb.exec("insert into pais (paiscod, paisdes) values (10, 'DO PARCEIRO'), (11, 'DO ESTADO'), (12, 'LIVRE')");
        tdb.exec("insert into par (parcod, pardes, parpaiscod) values (500, 'FULANO', 10)");
        tdb.exec("insert into uf (ufsigla, ufdes, ufpaiscod) values ('ZZ', 'TESTE', 11)");
        tdb.exec("insert into zona values (20, 'NORTE'), (21, 'SUL')");
        tdb.exec("insert into forn (forparcod, fornzonacod) values (500, 20)");
        tdb.exec("insert into cliente_grupo values (30, 'ATACADO', 'AT'), (31, 'VAREJO', 'VJ')");
        tdb.exec("insert into cli (cliparcod, cli_cg_codigo) values (500, 30)");
        // setval without its third argument marks 90 as already used, so the next nextval returns
        // 91.
        for (const Membro &m : membros)
            tdb.exec(QStringLiteral("select setval('%1', 90)").arg(QLatin1String(m.sequencia)));
        kv::RegistraTelasCadastros();
    }
    ~CadastrosCRUD() override
    {
        // The registry is cleared after the forms are deleted, so the next test registers the
        // screens again from scratch.
        for (TForm *f : std::initializer_list<TForm *>{FormPais, FormZona, FormCliente_Grupo})
            delete f;
        kv::LimpaRegistroTelas();
    }

    // Shows the screen and loads one row, as its search would.
    kv::FormCadastroCRUD *abre(const Membro &m, int chave)
    {
        // Showing the screen by class name is what fills the global that telaAberta reads next.
        kv::MostraTela(QString::fromLatin1(m.classe));
        kv::FormCadastroCRUD *f = telaAberta(QString::fromLatin1(m.classe));
        kv::test::showActive(f);
        // The query is closed before its key parameter changes so that Open runs with the new
        // value; key 0 matches no seeded row and leaves the screen empty.
        f->Modulo->Q.Close();
        f->Modulo->Q.Params[0].SetValue(chave);
        f->Modulo->Q.Open();
        return f;
    }
    QString conta(const Membro &m, int chave)
    {
        // The count comes back as text, so callers compare with "1" or "0".
        return noBanco(QStringLiteral("select count(*) from %1 where %2 = %3")
                           .arg(QLatin1String(m.tabela), QLatin1String(m.chave))
                           .arg(chave));
    }
};

// A refused save must not consume the sequence: had the refused post drawn 91, the saved row would
// get 92 and both checks on 91 would fail.
TEST_F(CadastrosCRUD, NewRowIsCheckedThenTakesTheNextKey)
{
    for (const Membro &m : membros) {
        SCOPED_TRACE(m.classe);
        kv::FormCadastroCRUD *f = abre(m, 0);
        TQuery &q = f->Modulo->Q;
        f->tbNovo->Click();
        // The customer-group screen has no required field, so for it the first save goes straight
        // through.
        if (m.obrigatorio) {
            kv::ModalScript script;
            script.press("OK");
            f->tbGravar->Click();
            EXPECT_EQ(script.last().text.section('\n', 1),
                      QStringLiteral("É obrigatório o preenchimento do campo \"%1\"").arg(QString::fromUtf8(m.obrigatorio)));
            EXPECT_EQ(script.last().flags, 4);
            // After the refusal the row stays in insert, so the description can still be filled in
            // and saved.
            EXPECT_EQ(q.State(), dsInsert);
            q.FieldByName(QString::fromLatin1(m.descricao))->SetAsString("NOVO");
        }
        // The refused post drew nothing: the saved row takes the next value.
        f->tbGravar->Click();
        EXPECT_EQ(q.State(), dsBrowse);
        EXPECT_EQ(conta(m, 91), "1");
        EXPECT_EQ(q.FieldByName(QString::fromLatin1(m.chave))->AsInteger(), 91);
        delete f;
    }
}

// A row in use still asks the question first: after "&Sim" comes the refusal, and the row is kept.
// A free row goes once "&Sim" is pressed.
TEST_F(CadastrosCRUD, RowsInUseStayAndFreeOnesGoAfterTheQuestion)
{
    for (const Membro &m : membros) {
        SCOPED_TRACE(m.classe);
        kv::FormCadastroCRUD *f = abre(m, m.usado);
        const QString nome = f->Modulo->Q.FieldByName(QString::fromLatin1(m.descricao))->AsString();
        {
            kv::ModalScript script;
            script.press("&Sim").press("OK");
            f->tbExcluir->Click();
            // Exactly two dialogs are expected, the question and then the refusal; any other count
            // stops the case before the index below.
            ASSERT_EQ(script.shown().size(), 2u);
            // Carriage returns are removed so the question can be compared against a text joined
            // with a plain newline.
            EXPECT_EQ(script.shown()[0].text.section('\n', 1).remove('\r'),
                      QStringLiteral("tem certeza que deseja excluir ") + QString::fromUtf8(m.palavra) +
                          QStringLiteral("\n\"") + nome + QStringLiteral("\"?"));
            EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(m.recusa));
            EXPECT_EQ(script.last().flags, 4);
        }
        EXPECT_EQ(conta(m, m.usado), "1");
        delete f;

        // A fresh screen is opened for the free key, because the previous one was deleted.
        f = abre(m, m.livre);
        {
            kv::ModalScript script;
            script.press("&Sim");
            f->tbExcluir->Click();
        }
        EXPECT_EQ(conta(m, m.livre), "0");
        delete f;
    }
}

TEST_F(CadastrosCRUD, FailedWriteIsShownAndStaysPending)
{
    for (const Membro &m : membros) {
        SCOPED_TRACE(m.classe);
        // A trigger on the table raises an error before any insert. Each function name carries the
        // table name, so the functions created for later members do not clash with earlier ones.
        // Only the trigger is dropped again.
        tdb.exec(QStringLiteral("create function recusa_%1() returns trigger language plpgsql as $$ begin raise "
                                "exception 'gravacao recusada'; end $$; create trigger recusa before insert on %1 "
                                "for each row execute function recusa_%1()")
                     .arg(QLatin1String(m.tabela)));
        kv::FormCadastroCRUD *f = abre(m, 0);
        TQuery &q = f->Modulo->Q;
        f->tbNovo->Click();
        q.FieldByName(QString::fromLatin1(m.descricao))->SetAsString("PENDENTE");
        {
            kv::ModalScript script;
            script.press("OK");
            f->tbGravar->Click();
            EXPECT_TRUE(script.last().text.contains("gravacao recusada")) << script.last().text.toStdString();
            EXPECT_EQ(script.last().flags, 4);
        }
        // The failed write may leave the change either as a cached update or still in insert;
        // either one counts as kept.
        EXPECT_TRUE(q.UpdatesPending() || q.State() == dsInsert);
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 where %2 = 'PENDENTE'")
                              .arg(QLatin1String(m.tabela), QLatin1String(m.descricao))),
                  "0");
        tdb.exec(QStringLiteral("drop trigger recusa on %1").arg(QLatin1String(m.tabela)));
        // The same change, kept, goes through once the server accepts it.
        if (q.State() == dsInsert)
            f->tbGravar->Click();
        else
            q.ApplyUpdates();
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 where %2 = 'PENDENTE'")
                              .arg(QLatin1String(m.tabela), QLatin1String(m.descricao))),
                  "1");
        delete f;
    }
}

TEST_F(CadastrosCRUD, CountryOfAPartnerIsRefusedBeforeAnyQuestion)
{
    // Country 10 is held by a partner, not by a UF.
    kv::FormCadastroCRUD *f = abre(membros[0], 10);
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbExcluir->Click();
        // A single dialog means the refusal comes before the confirmation question is ever asked.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Não é possivel excluir um País que esta sendo usado em um PARCEIRO.");
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_EQ(conta(membros[0], 10), "1");
}

TEST_F(CadastrosCRUD, ZoneCopyIsANewZoneMarkedCopy)
{
    kv::FormCadastroCRUD *f = abre(membros[1], 20);
    // The copy is made from zone 20 and then saved as a new row, which draws key 91 from the
    // sequence; the source row keeps its description.
    FormZona->tbCopiar->Click();
    f->tbGravar->Click();
    EXPECT_EQ(noBanco("select zonades from zona where zonacod = 91"), "NORTE - COPIA");
    EXPECT_EQ(noBanco("select zonades from zona where zonacod = 20"), "NORTE");
}

TEST_F(CadastrosCRUD, TitlesStayAboveTheFieldsWhileTheCodePanelShowsTheRow)
{
    const struct {
        const Membro &membro;
        const char *titulo;
    } casos[] = {{membros[1], "ZONA DE FRETE [v20.07.07.01]"}, {membros[2], "GRUPOS DE CLIENTE [v17.03.29.01]"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.membro.classe);
        kv::FormCadastroCRUD *f = abre(c.membro, c.membro.livre);
        // The code panel shows the loaded row's key after this prefix, while the title panel keeps
        // the fixed caption below.
        EXPECT_TRUE(f->PanelCodigo->Caption().startsWith(" Código => "));
        auto *titulo = f->findChild<TPanel *>("PanelTitulo");
        ASSERT_NE(titulo, nullptr);
        EXPECT_EQ(titulo->Caption(), c.titulo);
        delete f;
    }
    // The cast follows from telaAberta returning FormPais for this class.
    auto *pais = static_cast<TFormPais *>(abre(membros[0], 12));
    EXPECT_EQ(pais->PageControl1->tabText(0), "Países");
    EXPECT_TRUE(pais->tsPaises->isAncestorOf(pais->DBEditDes));
    EXPECT_TRUE(pais->DBEditDes->isVisible());
    EXPECT_EQ(pais->DBEditDes->Text(), "LIVRE");
}

} // namespace
