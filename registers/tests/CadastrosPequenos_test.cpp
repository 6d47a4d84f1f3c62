// The classification and small registers: deletion guards, duplicate
// descriptions, keys from sequences, and the barcode function of the server.

#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/ModuloCadastroSimples.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormAgrup.h"
#include "registers/TFormApp.h"
#include "registers/TFormCat.h"
#include "registers/TFormDepP.h"
#include "registers/TFormFam.h"
#include "registers/TFormMarcas.h"
#include "registers/TFormSCat.h"
#include "registers/TFormSecP.h"
#include "registers/TFormUnidade.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Tests the small registers against a database fixture. The first test covers the server function
// f_gerar_codbar. The others seed a chain of classification rows and one product that uses them,
// then open each screen on a single row through abre. Each screen's delete button must refuse a
// row that other rows still carry, and must delete it once nothing does. Saves are checked for
// duplicate brand and unit descriptions and for keys drawn from sequences. Dialogs are answered in
// advance by a kv::ModalScript, and their recorded text is compared from the second line on.
TEST(CodigoBarras, ServerBuildsEan13FromTheSeed)
{
    kv::test::TestDatabase tdb;
    struct Caso {
        // For EAN13 the expected value is 20, then the ten-digit seed, then a check digit. For
        // 200000100001 the digits in odd places sum to 3 and those in even places to 1, which
        // times 3 is 3, for a total of 6, so the check digit is 10 - 6 = 4. For CODE128 the seed
        // comes back unchanged.
        const char *semente, *simbologia, *esperado;
    } casos[] = {
        {"0000100001", "EAN13", "2000001000014"},
        {"1234500007", "EAN13", "2012345000070"},
        {"9999999999", "EAN13", "2099999999998"},
        {"0000100001", "CODE128", "0000100001"},
    };
    // All cases run in one test, so the seed is streamed into each failure message to show which
    // case failed.
    for (const Caso &c : casos)
        EXPECT_EQ(tdb.scalar(QStringLiteral("select f_gerar_codbar('%1','%2')")
                                 .arg(QLatin1String(c.semente), QLatin1String(c.simbologia))),
                  QLatin1String(c.esperado))
            << c.semente;
}

// Seeds rows that other tables refer to for every register under test, plus spare rows nothing
// uses, then registers the register screens before any test opens one.
struct CadastrosPequenos : ::testing::Test, kv::test::BancoDeTela {
    CadastrosPequenos()
    {
        // Department 1 is held by sections 10 and 11, and department 2 by product 100 only.
        // Department 3 is free until a test gives it a section.
        tdb.exec("insert into depp values (1, 'BEBIDAS'), (2, 'LIMPEZA'), (3, 'VAZIO')");
        tdb.exec("insert into secp (secpcod, secpdes, secpdeppcod) values (10, 'REFRIGERANTES', 1), (11, 'SUCOS', 1)");
        // Category 20 is held by subcategories 30 and 31, category 21 only by the fcr row below,
        // and category 22 by nothing.
        tdb.exec("insert into cat (catcod, catsecpcod, catdes) values (20, 10, 'COLA'), (21, 10, 'GUARANA'), "
                 "(22, 11, 'UVA')");
        tdb.exec("insert into scat (scatcod, scatdes, scatcatcod) values (30, 'LATA', 20), (31, 'PET', 20)");
        // The fcr row is the only reference to category 21, which gives that category's Fornecedor
        // refusal.
        tdb.exec("insert into emp (empparcod) values (1); insert into rep (repparcod) values (5);"
                 "insert into fcr (fcrcatcod, fcrempparcod, fcrrepparcod) values (21, 1, 5)");
        tdb.exec("insert into marcas values (40, 'ACME'), (41, 'SEM USO')");
        tdb.exec("insert into fam values (50, 'USADA'), (51, 'LIVRE')");
        tdb.exec("insert into app (appcod, appdes) values (60, 'USADA')");
        tdb.exec("insert into agrupamento (agr_id, agr_prodes) values (70, 'USADO'), (71, 'LIVRE')");
        tdb.exec("insert into unidade (uncod, undes) values ('CX', 'CAIXA'), ('UN', 'UNIDADE')");
        // Product 100 holds department 2, subcategory 30, brand 40 and family 50. Its stock row
        // holds application 60 and grouping 70, and its packaging 500 holds unit CX.
        tdb.exec("insert into pro (procod, prodes, prodeppcod, proscatcod, promarcascod, profamcod) values "
                 "(100, 'REFRIGERANTE', 2, 30, 40, 50)");
        tdb.exec("insert into est (estprocod, estempparcod, estappcod, est_agrupamento) values (100, 1, 60, 70)");
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) values (500, 100, 'P', 'CX', 'CX')");
        // Moving the sequence to 90 makes the next brand key 91, which
        // BrandDescriptionsNeverRepeatExactly reads back.
        tdb.exec("select setval('seq_marcas', 90)");
        kv::RegistraTelasCadastros();
    }
    ~CadastrosPequenos() override
    {
        // The screens live in global pointers, and each of the nine a test can open is deleted
        // before the screen registry is cleared.
        for (TForm *f : std::initializer_list<TForm *>{FormDepP, FormSecP, FormCat, FormSCat, FormMarcas, FormAgrup,
                                                      FormFam, FormApp, FormUnidade})
            delete f;
        kv::LimpaRegistroTelas();
    }
};

// The open screen of a class: its dataset and its delete button.
struct Tela {
    // The dataset behind the screen; abre reopens it on one key.
    TQuery *dados = nullptr;
    TToolButton *excluir = nullptr;
    TToolButton *gravar = nullptr;
    TForm *form = nullptr;
};

// Maps a screen class to its parts. The four module-backed screens expose the query of their
// Modulo, and the others expose their own QueryCadastro. Any name not listed falls through to
// FormUnidade.
Tela telaAberta(const QString &classe)
{
    auto crud = [](kv::FormCadastroCRUD *f) { return Tela{&f->Modulo->Q, f->tbExcluir, f->tbGravar, f}; };
    auto cadastro = [](TFormBaseCadastro *f) { return Tela{&f->QueryCadastro, f->tbExcluir, f->tbGravar, f}; };
    if (classe == "TFormDepP")
        return crud(FormDepP);
    if (classe == "TFormSCat")
        return crud(FormSCat);
    if (classe == "TFormMarcas")
        return crud(FormMarcas);
    if (classe == "TFormAgrup")
        return crud(FormAgrup);
    if (classe == "TFormSecP")
        return cadastro(FormSecP);
    if (classe == "TFormCat")
        return cadastro(FormCat);
    if (classe == "TFormFam")
        return cadastro(FormFam);
    if (classe == "TFormApp")
        return cadastro(FormApp);
    return cadastro(FormUnidade);
}

// Shows the screen and loads one row, as its search would.
Tela abre(const char *classe, const QVariant &chave)
{
    // telaAberta dereferences the global form, so the screen is shown first.
    kv::MostraTela(QString::fromLatin1(classe));
    Tela t = telaAberta(QString::fromLatin1(classe));
    kv::test::showActive(t.form);
    // Closing first lets the new value of the first parameter take effect on Open. Keys such as 0
    // or 'XX' match no fixture row and leave an empty dataset for tbNovo.
    t.dados->Close();
    t.dados->Params[0].SetValue(chave);
    t.dados->Open();
    return t;
}

TEST_F(CadastrosPequenos, RowsStillReferredToAreNotDeleted)
{
    // A module's refusal comes after the confirmation, as a warning; a
    // screen's own refusal comes first, as information.
    struct Caso {
        // confirma says whether a confirmation comes before the refusal, and so whether a Sim is
        // queued ahead of the OK.
        const char *classe, *tabela, *chave;
        QVariant valor;
        bool confirma;
        const char *mensagem;
    } casos[] = {
        {"TFormDepP", "depp", "deppcod", 1, true,
         "Exclusão Rejeitada. Departamento está sendo utilizado em Seções do Produto!"},
        {"TFormSecP", "secp", "secpcod", 10, false,
         "Exclusão Rejeitada. Seção do Produto está sendo utilizada em Categorias!"},
        {"TFormCat", "cat", "catcod", 20, false, "Exclusão Rejeitada. Categoria está sendo utilizada em Sub-Categoria!"},
        {"TFormCat", "cat", "catcod", 21, false, "Exclusão Rejeitada. Categoria está sendo utilizada em Fornecedor!"},
        {"TFormSCat", "scat", "scatcod", 30, true, "Exclusão Rejeitada. SubCategoria está sendo utilizada em Segmentos!"},
        {"TFormMarcas", "marcas", "marcascod", 40, true, "Exclusão Rejeitada. Marca está sendo utilizada em Produtos!"},
        {"TFormAgrup", "agrupamento", "agr_id", 70, true,
         "Exclusão Rejeitada. Agrupamento está sendo utilizado em Produto!"},
        {"TFormFam", "fam", "famcod", 50, false, "Exclusão Rejeitada. Família está sendo utilizada em Produto!"},
        {"TFormApp", "app", "appcod", 60, false, "Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!"},
        {"TFormUnidade", "unidade", "uncod", QStringLiteral("CX"), false,
         "Exclusão Rejeitada. Unidade está sendo utilizada em Embalagem de Produto!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.classe);
        Tela t = abre(c.classe, c.valor);
        {
            // Answers are queued before the click and used in order: with confirma, the Sim goes
            // to the confirmation and the OK to the refusal after it.
            kv::ModalScript script;
            if (c.confirma)
                script.press("&Sim");
            script.press("OK");
            t.excluir->Click();
            // The last dialog shown is the refusal, whatever came before it, so it alone is
            // checked.
            EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(script.last().flags, c.confirma ? 4 : 8);
        }
        // The key is quoted so one query serves both the numeric keys and the text key CX. The row
        // must still be there.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 where %2 = '%3'")
                              .arg(QLatin1String(c.tabela), QLatin1String(c.chave), c.valor.toString())),
                  "1");
        // Each case deletes its screen before the next one opens, including the second TFormCat
        // case.
        delete t.form;
    }
}
} // namespace

namespace {

// A department, section or category that only products carry stays: the
// products would drop out of every list that joins their classification.
TEST_F(CadastrosPequenos, ClassificationHeldOnlyByProductsIsNotDeleted)
{
    // Section 12 has no category, category 23 has no subcategory, and department 2 has no section.
    // So in each of the three cases the product is the only thing holding the target row.
    tdb.exec("insert into secp (secpcod, secpdes, secpdeppcod) values (12, 'SEM CATEGORIA', 3);"
             "insert into cat (catcod, catsecpcod, catdes) values (23, 11, 'SEM SUB');"
             "update pro set prosecpcod = 12, procatcod = 23 where procod = 100");
    struct Caso {
        const char *classe, *tabela, *chave;
        int valor;
        bool confirma;
        const char *mensagem;
    } casos[] = {
        {"TFormDepP", "depp", "deppcod", 2, true, "Exclusão Rejeitada. Registro em uso em Produtos (Departamento 2)."},
        {"TFormSecP", "secp", "secpcod", 12, true,
         "Exclusão Rejeitada. Registro em uso em Produtos (Seção do Produto 12)."},
        {"TFormCat", "cat", "catcod", 23, true, "Exclusão Rejeitada. Registro em uso em Produtos (Categoria 23)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.classe);
        Tela t = abre(c.classe, c.valor);
        {
            kv::ModalScript script;
            script.press("&Sim").press("OK");
            t.excluir->Click();
            EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.mensagem));
        }
        // Here the key is an int, so it goes into the query unquoted.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 where %2 = %3")
                              .arg(QLatin1String(c.tabela), QLatin1String(c.chave))
                              .arg(c.valor)),
                  "1");
        delete t.form;
    }
    // Once no product carries it, it goes.
    tdb.exec("update pro set prodeppcod = 1, prosecpcod = null, procatcod = null where procod = 100");
    Tela t = abre("TFormDepP", 2);
    {
        kv::ModalScript script;
        // Only the confirmation is answered this time.
        script.press("&Sim");
        t.excluir->Click();
    }
    EXPECT_EQ(noBanco("select count(*) from depp where deppcod = 2"), "0");
    delete t.form;
}

TEST_F(CadastrosPequenos, BrandDescriptionsNeverRepeatExactly)
{
    // Key 0 matches no brand, so the screen starts empty before Novo.
    Tela t = abre("TFormMarcas", 0);
    FormMarcas->tbNovo->Click();
    t.dados->FieldByName("marcasdes")->SetAsString("ACME");
    {
        kv::ModalScript script;
        script.press("OK");
        // ACME already exists as brand 40, so the save is refused and the insert stays open for
        // correction.
        t.gravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "A descrição dessa marca está cadastrada");
    }
    EXPECT_EQ(t.dados->State(), dsInsert);
    // Blanks count: the comparison is exact.
    t.dados->FieldByName("marcasdes")->SetAsString("ACME ");
    // With the trailing blank the save goes through and takes key 91 from the sequence moved to 90
    // in the fixture.
    t.gravar->Click();
    EXPECT_EQ(noBanco("select marcasdes from marcas where marcascod = 91"), "ACME ");
    delete t.form;
}

TEST_F(CadastrosPequenos, UnitWithAKnownDescriptionIsRefusedBeforeAnyWrite)
{
    Tela t = abre("TFormUnidade", QStringLiteral("XX"));
    FormUnidade->tbNovo->Click();
    t.dados->FieldByName("uncod")->SetAsString("PC");
    t.dados->FieldByName("undes")->SetAsString("CAIXA");
    {
        kv::ModalScript script;
        script.press("OK");
        // CAIXA is the description of CX, so the save throws EAbort after the message, and the
        // table still holds only CX and UN.
        EXPECT_THROW(t.gravar->Click(), EAbort);
        EXPECT_EQ(script.last().text.section('\n', 1), "Já existe uma unidade com a descrição CAIXA");
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_EQ(noBanco("select count(*) from unidade"), "2");
    t.dados->FieldByName("undes")->SetAsString("PECA");
    t.gravar->Click();
    EXPECT_EQ(noBanco("select undes from unidade where uncod = 'PC'"), "PECA");
    delete t.form;
}

TEST_F(CadastrosPequenos, GroupingSavesWithItsBarcodeAndSequenceKey)
{
    // With the sequence at 7, the new grouping must get key 8.
    tdb.exec("select setval('seq_agrupamento', 7)");
    Tela t = abre("TFormAgrup", 0);
    FormAgrup->tbNovo->Click();
    // Every field of the new row is set by name before the single save.
    for (auto [campo, valor] : {std::pair{"agr_prodes", "KIT"}, {"agr_embalagem", "CX"}, {"agr_un", "CX"},
                                {"agr_ref", "R1"}, {"agr_cod_barras", "789"}})
        t.dados->FieldByName(campo)->SetAsString(valor);
    t.gravar->Click();
    EXPECT_EQ(noBanco("select agr_prodes || agr_cod_barras from agrupamento where agr_id = 8"), "KIT789");
    delete t.form;
}

} // namespace
