// The supplier types and the distributions: a distribution's key comes from
// its sequence at the save, and neither a distribution nor a type that a
// supplier uses is deleted.

#include "registers/TFormDistr.h"
#include "registers/TFormTipoForn.h"

#include "core/TFormL2.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/CadastroUnico.h"
#include "registers/RegistroCadastros.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Tests the supplier type and distribution registers. The fixture seeds two suppliers of type SE
// and moves the distribution sequence to 40. Each test shows one screen and saves a new row. It
// then tries to delete that row while a supplier refers to it, and again once none does. Refusals
// and confirmations are read through corpo, which returns the dialog text after its first line.
QString corpo(const kv::ShownDialog &dialogo)
{
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

struct ClassificacaoFornecedores : ::testing::Test, kv::test::BancoDeTela {
    ClassificacaoFornecedores()
    {
        // Both suppliers start with type SE and no distribution, and setval to 40 makes the next
        // distribution key 41.
        tdb.exec(R"(insert into par (parcod, pardes) values (50, 'GRAFICA'), (51, 'ATACADO');
            insert into forn (forparcod, fortforcod) values (50, 'SE'), (51, 'SE');
            select setval('seq_distri', 40);)");
        kv::RegistraTelasCadastros();
    }
    ~ClassificacaoFornecedores() override
    {
        delete FormDistr;
        delete FormTipoForn;
        kv::LimpaRegistroTelas();
    }
    // Deletes the row shown, answering the confirmation (when asked) with
    // Yes; returns the messages.
    static QStringList exclui(kv::FormCadastroPlano *form)
    {
        kv::ModalScript script;
        // exclui queues &OK and collects the body of every dialog shown.
        script.press("&OK");
        form->tbExcluir->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << corpo(d);
        return textos;
    }
};

TEST_F(ClassificacaoFornecedores, ANewDistributionTakesTheNextSequenceValueAndOneInUseIsKept)
{
    kv::MostraTela(QStringLiteral("TFormDistr"));
    kv::test::showActive(FormDistr);
    TQuery &q = FormDistr->Cadastro->Query;
    FormDistr->tbNovo->Click();
    // Whatever code is shown meanwhile.
    q.FieldByName("distri_cod")->SetAsInteger(999);
    q.FieldByName("distri_des")->SetAsString(QStringLiteral("NORTE"));
    FormDistr->tbGravar->Click();
    EXPECT_EQ(noBanco("select distri_cod || ' ' || distri_des from distri"), "41 NORTE");

    // A supplier of any company that uses it keeps it.
    tdb.exec("update forn set forn_distri_cod = 41 where forparcod = 51");
    EXPECT_EQ(exclui(FormDistr), QStringList{"Exclusão Rejeitada. Distribuição está sendo utilizada em Fornecedor!"});
    EXPECT_EQ(noBanco("select count(*) from distri"), "1");
    // Clearing every supplier's distribution frees it, and the confirmation then names the
    // description on its second line.
    tdb.exec("update forn set forn_distri_cod = null");
    kv::ModalScript script;
    script.press("&Sim");
    FormDistr->tbExcluir->Click();
    EXPECT_EQ(corpo(script.shown()[0]), "tem certeza que deseja excluir a Distribuição\n\"NORTE\"?");
    EXPECT_EQ(noBanco("select count(*) from distri"), "0");
}

TEST_F(ClassificacaoFornecedores, ATypedSupplierTypeIsSavedAndNotDeletedWhileSuppliersUseIt)
{
    kv::MostraTela(QStringLiteral("TFormTipoForn"));
    kv::test::showActive(FormTipoForn);
    TQuery &q = FormTipoForn->Cadastro->Query;
    FormTipoForn->tbNovo->Click();
    // Supplier type codes are typed in, not drawn from a sequence.
    q.FieldByName("tforcod")->SetAsString(QStringLiteral("SE"));
    q.FieldByName("tfordes")->SetAsString(QStringLiteral("SERVICO"));
    FormTipoForn->tbGravar->Click();
    EXPECT_EQ(noBanco("select tforcod || ' ' || tfordes from tforn"), "SE SERVICO");

    // The search lists the types and loads the one chosen.
    q.Close();
    // An empty parameter matches no type, so the search must be what loads SE.
    q.Params[0].SetAsString(QString());
    q.Open();
    ASSERT_TRUE(q.IsEmpty());
    {
        kv::ModalScript script;
        script.with<TFormL2>([](TFormL2 &f) {
            ASSERT_TRUE(f.QueryLoc.Locate(QStringLiteral("tforcod"), QStringLiteral("SE")));
            for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
                // After Locate puts the cursor on SE, Return is sent to the grid as a press and a
                // release, choosing that row.
                QKeyEvent tecla(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(f.DBGridB, &tecla);
            }
        });
        FormTipoForn->tbBuscar->Click();
    }
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName("tforcod")->AsString(), "SE");
    EXPECT_EQ(exclui(FormTipoForn),
              QStringList{"Exclusão Rejeitada. Tipo de Fornecedor está sendo utilizado em Fornecedor!"});
    // Moving every supplier to RE leaves SE unused, so it can be deleted.
    tdb.exec("update forn set fortforcod = 'RE'");
    kv::ModalScript script;
    script.press("&Sim");
    FormTipoForn->tbExcluir->Click();
    EXPECT_EQ(noBanco("select count(*) from tforn"), "0");
}

} // namespace
