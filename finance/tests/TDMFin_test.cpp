// The finance data module's reason datasets and the registers over them:
// keys drawn at the post, a change another workstation makes impossible left
// pending, and the usage checks of the deletion.

#include "core/tests/ApoioTelas.h"
#include "finance/TDMFin.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormTDVNF.h"
#include "registers/TFormTmex.h"
#include "registers/tests/ApoioCadastrosPlanos.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

struct ModuloFinanceiroTest : ::testing::Test, kv::test::BancoDeTela {
    TDMFin modulo;

    ModuloFinanceiroTest() { kv::RegistraTelasCadastros(); }
    ~ModuloFinanceiroTest() override
    {
        delete FormTDVNF;
        delete FormTmex;
        kv::LimpaRegistroTelas();
    }
};

using kv::test::FormComPainel;

TEST_F(ModuloFinanceiroTest, ReasonsDrawTheirKeysAtThePostAndKeepAFailedApplyPending)
{
    struct Caso {
        TQuery *query;
        TDataSource *fonte;
        const char *tabela, *chave, *sequencia;
        // Column and value of each field the row needs.
        std::vector<std::pair<const char *, const char *>> campos;
    } casos[] = {
        {&modulo.QueryTDVNF, &modulo.DsTDVNF, "tdvnf", "tdvnf_id", "seq_tdvnf",
         {{"tdvnf_descricao", "ATRASO"}, {"tdvnf_trataavaria", "S"}}},
        {&modulo.QTmex, &modulo.DSTmex, "tme", "tmecod", "seq_tme", {{"tmedes", "DESISTENCIA"}, {"tmettme", "P"}}},
    };
    for (Caso &c : casos) {
        SCOPED_TRACE(c.tabela);
        FormComPainel form;
        modulo.Serve(c.fonte, kv::FormServido{&form, true, true, true});
        tdb.exec(QStringLiteral("select setval('%1', 6)").arg(QLatin1String(c.sequencia)));
        c.query->Open();
        c.query->Insert();
        for (const auto &[coluna, valor] : c.campos)
            c.query->FieldByName(coluna)->SetAsString(QString::fromLatin1(valor));
        c.query->Post();
        EXPECT_EQ(noBanco(QStringLiteral("select %1 from %2").arg(QLatin1String(c.chave), QLatin1String(c.tabela))), "7");
        EXPECT_EQ(form.PanelCodigo->Caption(), " Código => 7");

        tdb.exec(QStringLiteral("insert into %1 (%2) values (8)").arg(QLatin1String(c.tabela), QLatin1String(c.chave)));
        c.query->Insert();
        for (const auto &[coluna, valor] : c.campos)
            c.query->FieldByName(coluna)->SetAsString(QString::fromLatin1(valor));
        EXPECT_ANY_THROW(c.query->Post());
        EXPECT_TRUE(c.query->UpdatesPending());
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1").arg(QLatin1String(c.tabela))), "2");
        c.query->CancelUpdates();
        c.query->Close();
        modulo.Serve(c.fonte, kv::FormServido{});
    }
}

TEST_F(ModuloFinanceiroTest, ExclusionReasonRequiresItsUse)
{
    modulo.QTmex.Open();
    modulo.QTmex.Insert();
    modulo.QTmex.FieldByName("tmedes")->SetAsString(QStringLiteral("DESISTENCIA"));
    kv::ModalScript script;
    script.press("OK");
    EXPECT_THROW(modulo.QTmex.Post(), EAbort);
    EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("É obrigatório o preenchimento do campo \"Utilidade\""));
    EXPECT_EQ(noBanco("select last_value from seq_tme"), "1");
    modulo.QTmex.Cancel();
}

TEST_F(ModuloFinanceiroTest, DeletionReportsTheFirstUseFound)
{
    tdb.exec("insert into tme values (1, 'PEDIDO E CARGA', 'P'), (2, 'CAIXA', 'L'), (3, 'LIVRE', 'C')");
    tdb.exec("insert into pv (pvempparcod, pvcod, pvtmecod) values (1, 1, 1)");
    tdb.exec("insert into car (carcod, carempparcod, cartmecod) values (1, 1, 1)");
    tdb.exec("insert into cxmv (cxmvempparcod, cxmvcod, cxmvtmecod) values (1, 1, 2)");
    tdb.exec("insert into tdvnf (tdvnf_id, tdvnf_descricao) values (1, 'AVARIA'), (2, 'RECUSA')");
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfmotivdevolnfcod) "
             "values (1, 1, 8, 10, '1', 1)");
    const kv::test::CasoExclusao casos[] = {
        // Used by an order and a loading: only the order is named.
        {"TFormTmex", "tme", "tmecod", 1, "Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em pedido!",
         false},
        {"TFormTmex", "tme", "tmecod", 2,
         "Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em Movimento de Caixa!", false},
        {"TFormTmex", "tme", "tmecod", 3, "tem certeza que deseja excluir o Tipo de Devolução\n\"LIVRE\"?", true},
        {"TFormTDVNF", "tdvnf", "tdvnf_id", 1,
         "Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em Nota Fiscal!", false},
        {"TFormTDVNF", "tdvnf", "tdvnf_id", 2, "tem certeza que deseja excluir o Tipo de Devolução\n\"RECUSA\"?", true},
    };
    for (const kv::test::CasoExclusao &c : casos) {
        SCOPED_TRACE(std::string(c.classe) + " " + std::to_string(c.codigo));
        kv::MostraTela(QString::fromLatin1(c.classe));
        kv::FormCadastroPlano *form = FormTmex;
        if (QLatin1String(c.classe) == QLatin1String("TFormTDVNF"))
            form = FormTDVNF;
        kv::test::ConfereExclusao(*this, form, c);
        delete form;
    }
}

TEST_F(ModuloFinanceiroTest, UtilityGroupWritesTheLetterOfItsItem)
{
    kv::MostraTela(QStringLiteral("TFormTmex"));
    ASSERT_NE(FormTmex, nullptr);
    kv::test::showActive(FormTmex);
    FormTmex->tbNovo->Click();
    FormTmex->Fonte()->DataSet()->FieldByName("tmedes")->SetAsString(QStringLiteral("TROCA"));
    FormTmex->RGUtilidade->SetItemIndex(1);
    FormTmex->tbGravar->Click();
    EXPECT_EQ(noBanco("select tmettme from tme where tmedes = 'TROCA'"), "C");
}

TEST(ModuloFinanceiroAusente, ReasonRegistersSayTheyAreNotAvailable)
{
    ASSERT_EQ(DMFin, nullptr);
    EXPECT_THROW(kv::FonteCadastro(QStringLiteral("DSTmex")), Exception);
    EXPECT_THROW(TFormTDVNF form, Exception);
}

} // namespace
