// The commission category registers: the sales data module's datasets draw
// the key only on insert and refuse a category without its required fields;
// the deletion checks run in order, the product ones on the current company.

#include "commercial/commissions/CategoriasComissao.h"

#include "commercial/commissions/tests/ApoioComissoes.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TDMVen.h"
#include "registers/tests/ApoioCadastrosPlanos.h"

#include <gtest/gtest.h>

namespace {

struct CategoriasComissao : ::testing::Test, kv::test::BancoComissoes {
    TDMVen modulo;
    ~CategoriasComissao() override
    {
        delete FormCE;
        delete FormCR;
    }
    kv::FormCadastroPlano *abre(const char *classe)
    {
        kv::MostraTela(QString::fromLatin1(classe));
        return QLatin1String(classe) == QLatin1String("TFormCE") ? static_cast<kv::FormCadastroPlano *>(FormCE)
                                                                 : FormCR;
    }
};

TEST_F(CategoriasComissao, DeletionChecksRunInOrderAndTheDatabaseHoldsBackWhatAnotherCompanyUses)
{
    // 8 "FRIOS" is used by a product of company 2 only; 9 "SEM USO" by a
    // rate of company 2 only; 6 by a product of company 1; 5 by a rate of
    // company 1 only (its product moved to another category).
    tdb.exec("insert into ce (cecod, cedes, cesigla) values (8, 'FRIOS', 'F'), (9, 'SEM USO', 'S');"
             "insert into est (estprocod, estempparcod, estcecod) values (104, 2, 8);"
             "update est set estcecod = 7 where estprocod = 100;"
             "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) values (1, 1, 5, 3), (2, 2, 9, 1);"
             // Rep categories: 4 only of a driver, a promoter and a supervisor;
             // 2 only of a rate; 1 of a representative.
             "insert into cr (crcod, crdes) values (4, 'APOIO');"
             "update rca set rcacrcod = 1 where rcaparcod = 11;"
             "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) values (1, 2, 6, 1);"
             "insert into prom (promparcod, promcrcod) values (13, 4);"
             "insert into supervisor (supparcod, supcrcod) values (14, 4);"
             "update mot set motcrcod = 4");
    const char *produtos = "Exclusão Rejeitada. Esta categoria está sendo utilizada no cadastro de Produtos!";
    const char *comissoes = "Exclusão Rejeitada. Esta categoria está sendo utilizada no cadastro de Comissões!";
    const kv::test::CasoExclusao casos[] = {
        {"TFormCE", "ce", "cecod", 6, produtos, false},
        {"TFormCE", "ce", "cecod", 5, comissoes, false},
        // The screen asks its questions for the current company; what another
        // company still uses is refused by the database after the question.
        {"TFormCE", "ce", "cecod", 8, "tem certeza que deseja excluir a Categoria\n\"FRIOS\"?", true, produtos},
        {"TFormCE", "ce", "cecod", 9, "tem certeza que deseja excluir a Categoria\n\"SEM USO\"?", true, comissoes},
        {"TFormCR", "cr", "crcod", 1, "Exclusão Rejeitada. Esta categoria está sendo utilizada no cadastro de R.C.A.!",
         false},
        {"TFormCR", "cr", "crcod", 2, comissoes, false},
        {"TFormCR", "cr", "crcod", 4, "tem certeza que deseja excluir a Categoria\n\"APOIO\"?", true},
    };
    for (const kv::test::CasoExclusao &c : casos) {
        SCOPED_TRACE(std::string(c.classe) + " " + std::to_string(c.codigo));
        kv::FormCadastroPlano *form = abre(c.classe);
        kv::test::ConfereExclusao(*this, form, c);
        delete form;
    }
}

TEST_F(CategoriasComissao, ANewCategoryDrawsItsCodeOnInsertOnlyAndNeedsItsRequiredFields)
{
    kv::FormCadastroPlano *form = abre("TFormCE");
    kv::test::showActive(form);
    TDataSet *ds = form->Fonte()->DataSet();
    form->tbNovo->Click();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("cecod"))->AsInteger(), 0);
    ds->FieldByName(QStringLiteral("cedes"))->SetAsString(QStringLiteral("PADARIA"));
    const QStringList recusa = respondendo({"OK"}, [&] { EXPECT_ANY_THROW(form->tbGravar->Click()); });
    EXPECT_EQ(recusa, QStringList{"É obrigatório o preenchimento do campo \"Sigla\""});
    EXPECT_EQ(noBanco("select count(*) from ce"), "3");
    ds->FieldByName(QStringLiteral("cesigla"))->SetAsString(QStringLiteral("P"));
    form->tbGravar->Click();
    // The refused save drew no number.
    EXPECT_EQ(noBanco("select cecod || cesigla from ce where cedes = 'PADARIA'"), "8P");
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 0008");

    form->tbAlterar->Click();
    ds->FieldByName(QStringLiteral("cedes"))->SetAsString(QStringLiteral("PADARIA E DOCES"));
    form->tbGravar->Click();
    EXPECT_EQ(noBanco("select string_agg(cecod || ' ' || cedes, ', ' order by cecod) from ce where cecod >= 7"),
              "7 DIVERSOS, 8 PADARIA E DOCES");
    EXPECT_EQ(noBanco("select last_value from seq_ce"), "8");
}

TEST_F(CategoriasComissao, TheRatesOfARepCategoryInACompanyCarryTheirCategoryName)
{
    Comissao(1, 6, 1, "4");
    Comissao(1, 5, 1, "3");
    Comissao(1, 5, 2, "9");
    TQuery &q = modulo.QueryCRCE;
    q.Close();
    q.Params[0].SetAsInteger(1);
    q.Params[1].SetAsInteger(1);
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.FieldByName("crcececod")->AsString() + ' ' + q.FieldByName("CRCECEDes")->AsString() + ' '
                      + q.FieldByName("crceperccom")->AsString();
    EXPECT_EQ(linhas, (QStringList{"5 BEBIDAS 3", "6 LIMPEZA 4"}));
}

} // namespace
