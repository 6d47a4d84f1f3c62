// The sales data module's register datasets and the plain forms over them:
// required fields, keys drawn from the sequences only when the post is
// accepted, the apply in a transaction that keeps a failed change pending,
// the code panel, and the route and praça delete rules.

#include "core/tests/ApoioTelas.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TDMVen.h"
#include "registers/TFormPrac.h"
#include "registers/TFormRota.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

struct ModuloVendasTest : ::testing::Test, kv::test::BancoDeTela {
    TDMVen modulo;

    ModuloVendasTest()
    {
        tdb.exec("insert into rota values (1, 'NORTE'), (2, 'SUL')");
        tdb.exec("insert into prac values (1, 'CENTRO'), (2, 'PERIFERIA')");
        tdb.exec("insert into loc (loccod, locdes, locpraccod, locrotacod) values (1, 'VILA', 1, 1)");
        kv::RegistraTelasCadastros();
    }
    ~ModuloVendasTest() override
    {
        delete FormRota;
        delete FormPrac;
        kv::LimpaRegistroTelas();
    }
};

// A form with only the code panel, standing for the driving form.
struct FormComPainel : TForm {
    TPanel *PanelCodigo = new TPanel(this);
    FormComPainel() { PanelCodigo->SetName(QStringLiteral("PanelCodigo")); }
};

struct Cadastro {
    TQuery *query;
    TDataSource *fonte;
    const char *tabela, *chave, *descricao, *sequencia, *codigoMostrado;
    bool descricaoObrigatoria;
};

std::vector<Cadastro> cadastros(TDMVen &m)
{
    return {
        {&m.QueryRota, &m.DsRota, "rota", "rotacod", "rotades", "seq_rota", " Código => 000041", true},
        {&m.QueryPrac, &m.dsPrac, "prac", "praccod", "pracdes", "seq_prac", " Código => 000041", true},
        {&m.QueryRA, &m.DsRA, "ra", "racod", "rades", "seq_ra", " Código => 00041", true},
        {&m.QueryPCred, &m.DsPCred, "pcred", "pcredcod", "pcreddes", "seq_pcred", " Código => 41", true},
        {&m.QueryArea_Venda, &m.DsArea_Venda, "area_venda", "av_codigo", "av_descricao", "seq_area_venda",
         " Código => 0041", false},
    };
}

TEST_F(ModuloVendasTest, PostValidatesThenDrawsTheKeyAndApplies)
{
    for (const Cadastro &c : cadastros(modulo)) {
        SCOPED_TRACE(c.tabela);
        FormComPainel form;
        modulo.Serve(c.fonte, kv::FormServido{&form, true, true, true});
        tdb.exec(QStringLiteral("select setval('%1', 40)").arg(QLatin1String(c.sequencia)));
        c.query->Open();
        c.query->Insert();
        EXPECT_EQ(c.query->FieldByName(c.chave)->AsInteger(), 0);
        if (c.descricaoObrigatoria) {
            kv::ModalScript script;
            script.press("OK");
            EXPECT_THROW(c.query->Post(), EAbort);
            EXPECT_EQ(script.last().text.section('\n', 1),
                      QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""));
            EXPECT_EQ(c.query->State(), dsInsert);
        }
        c.query->FieldByName(c.descricao)->SetAsString(QStringLiteral("NOVA"));
        c.query->Post();
        // The refused post drew nothing: the saved row has the next number.
        EXPECT_EQ(noBanco(QStringLiteral("select %1 from %2 where %3 = 'NOVA'")
                              .arg(QLatin1String(c.chave), QLatin1String(c.tabela), QLatin1String(c.descricao))),
                  "41");
        EXPECT_FALSE(c.query->UpdatesPending());
        EXPECT_EQ(form.PanelCodigo->Caption(), QString::fromUtf8(c.codigoMostrado));

        // Another workstation took the next number meanwhile: the apply
        // fails on the key, is rolled back and the row stays pending.
        tdb.exec(QStringLiteral("insert into %1 (%2, %3) values (43, 'OUTRA')")
                     .arg(QLatin1String(c.tabela), QLatin1String(c.chave), QLatin1String(c.descricao)));
        tdb.exec(QStringLiteral("select setval('%1', 42)").arg(QLatin1String(c.sequencia)));
        c.query->Insert();
        c.query->FieldByName(c.descricao)->SetAsString(QStringLiteral("TERCEIRA"));
        EXPECT_ANY_THROW(c.query->Post());
        EXPECT_TRUE(c.query->UpdatesPending());
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 where %2 = 'TERCEIRA'")
                              .arg(QLatin1String(c.tabela), QLatin1String(c.descricao))),
                  "0");
        c.query->CancelUpdates();
        c.query->Close();
        modulo.Serve(c.fonte, kv::FormServido{});
    }
}

TEST_F(ModuloVendasTest, AlteringRewritesOnlyTheChangedDescription)
{
    modulo.QueryRota.Params[0].SetAsInteger(2);
    modulo.QueryRota.Open();
    modulo.QueryRota.Edit();
    modulo.QueryRota.FieldByName("rotades")->SetAsString(QStringLiteral("SUL NOVO"));
    modulo.QueryRota.Post();
    EXPECT_EQ(noBanco("select rotades from rota where rotacod = 2"), "SUL NOVO");
    EXPECT_EQ(noBanco("select rotades from rota where rotacod = 1"), "NORTE");
}

TEST_F(ModuloVendasTest, BankCodesAreTypedAndNeverRepeated)
{
    tdb.exec("insert into ban values (1, 'BANCO DO BRASIL'), (237, 'BRADESCO')");
    TQuery &q = modulo.QueryBan;
    auto abre = [&q](int codigo) {
        q.Close();
        q.Params[0].SetAsInteger(codigo);
        q.Open();
    };
    struct Caso {
        const char *nome;
        int linha;        // 0: a new bank
        int codigo;
        const char *descricao;
        bool recusado;
    } casos[] = {
        {"new with a known code", 0, 237, "OUTRO", true},
        {"code changed to a known one", 1, 237, "BANCO DO BRASIL", true},
        // Were the check run, the bank would find itself.
        {"name changed, code kept", 1, 1, "BB", false},
        {"new with a free code", 0, 341, "ITAU", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        abre(c.linha);
        if (c.linha)
            q.Edit();
        else
            q.Insert();
        q.FieldByName("bancod")->SetAsInteger(c.codigo);
        q.FieldByName("bandes")->SetAsString(QString::fromLatin1(c.descricao));
        if (c.recusado) {
            kv::ModalScript script;
            script.press("OK");
            EXPECT_THROW(q.Post(), EAbort);
            EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Código do Banco já cadastrado."));
            EXPECT_TRUE(q.State() == dsInsert || q.State() == dsEdit);
            q.Cancel();
        } else {
            q.Post();
            EXPECT_EQ(noBanco(QStringLiteral("select bandes from ban where bancod = %1").arg(c.codigo)),
                      QLatin1String(c.descricao));
        }
    }
    EXPECT_EQ(noBanco("select string_agg(bancod || ':' || bandes, ',' order by bancod) from ban"),
              "1:BB,237:BRADESCO,341:ITAU");

    // Another workstation saves code 104 after this one's check: the apply
    // fails on the key, is rolled back and the new bank stays pending.
    abre(0);
    q.Insert();
    q.FieldByName("bancod")->SetAsInteger(104);
    q.FieldByName("bandes")->SetAsString(QStringLiteral("CAIXA"));
    auto verifica = q.BeforePost;
    q.BeforePost = [&](TDataSet *ds) {
        verifica(ds);
        tdb.exec("insert into ban values (104, 'CEF')");
    };
    EXPECT_ANY_THROW(q.Post());
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(noBanco("select bandes from ban where bancod = 104"), "CEF");
    q.CancelUpdates();
}

TEST_F(ModuloVendasTest, CampaignIsStampedWithServerTimeAndUserOnlyWhenNew)
{
    TQuery &q = modulo.QueryCamp;
    CodigoUsuario = 7;
    q.Open();
    q.Insert();
    q.FieldByName("campdes")->SetAsString(QStringLiteral("VERAO"));
    q.FieldByName("campsigla")->SetAsString(QStringLiteral("V"));
    q.Post();
    const QString codigo = q.FieldByName("campcod")->AsString();
    EXPECT_EQ(noBanco("select campfunparcod from camp where campdes = 'VERAO'"), "7");
    // Read in the program's own session, whose time zone the stamp is in.
    EXPECT_EQ(RetornaValor(QStringLiteral("select count(*) from camp where campdes = 'VERAO' and "
                                          "abs(extract(epoch from now()::timestamp - campdlanc)) < 60"))
                  .toInt(),
              1);
    const QString lancamento = noBanco("select campdlanc from camp where campdes = 'VERAO'");

    CodigoUsuario = 8;
    q.Close();
    q.Params[0].SetValue(codigo);
    q.Open();
    q.Edit();
    q.FieldByName("campdes")->SetAsString(QStringLiteral("INVERNO"));
    q.Post();
    EXPECT_EQ(noBanco("select campfunparcod from camp where campdes = 'INVERNO'"), "7");
    EXPECT_EQ(noBanco("select campdlanc from camp where campdes = 'INVERNO'"), lancamento);
    CodigoUsuario = 0;
}

TEST_F(ModuloVendasTest, RouteOrPracaUsedByALocalityIsNotDeleted)
{
    struct Caso {
        const char *classe, *tabela, *chave;
        int codigo;
        bool usado;
        const char *mensagem;
    } casos[] = {
        {"TFormRota", "rota", "rotacod", 1, true, "Exclusão Rejeitada. Rota está sendo usada em Localidades!"},
        {"TFormRota", "rota", "rotacod", 2, false, "tem certeza que deseja excluir a Rota\n\"SUL\"?"},
        {"TFormPrac", "prac", "praccod", 1, true, "Exclusão Rejeitada. Praça está sendo usada em Localidades!"},
        {"TFormPrac", "prac", "praccod", 2, false, "tem certeza que deseja excluir a Praça\n\"PERIFERIA\"?"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.classe) + " " + std::to_string(c.codigo));
        kv::MostraTela(QString::fromLatin1(c.classe));
        kv::FormCadastroPlano *form = FormRota;
        if (QLatin1String(c.classe) == QLatin1String("TFormPrac"))
            form = FormPrac;
        ASSERT_NE(form, nullptr);
        kv::test::showActive(form);
        auto *ds = static_cast<TQuery *>(form->Fonte()->DataSet());
        ds->Close();
        ds->Params[0].SetAsInteger(c.codigo);
        ds->Open();
        EXPECT_EQ(form->PanelCodigo->Caption().trimmed().left(9), QStringLiteral("Código =>"));
        {
            kv::ModalScript script;
            script.press(c.usado ? "OK" : "&Sim");
            form->tbExcluir->Click();
            EXPECT_TRUE(script.last().text.contains(QString::fromUtf8(c.mensagem))) << script.last().text.toStdString();
        }
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 where %2 = %3")
                              .arg(QLatin1String(c.tabela), QLatin1String(c.chave))
                              .arg(c.codigo)),
                  c.usado ? "1" : "0");
        delete form;
    }
}

TEST_F(ModuloVendasTest, EscWhileInsertingAsksBeforeCancelling)
{
    kv::MostraTela(QStringLiteral("TFormRota"));
    ASSERT_NE(FormRota, nullptr);
    kv::test::showActive(FormRota);
    FormRota->tbNovo->Click();
    TDataSet *ds = FormRota->Fonte()->DataSet();
    ASSERT_EQ(ds->State(), dsInsert);
    for (const char *resposta : {"&Não", "&Sim"}) {
        SCOPED_TRACE(resposta);
        kv::ModalScript script;
        script.press(QString::fromUtf8(resposta));
        quint16 tecla = VK_ESCAPE;
        FormRota->FormKeyDown(FormRota, tecla, {});
        EXPECT_EQ(script.last().text.section('\n', 1), QStringLiteral("Deseja realmente desistir da operação?"));
    }
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(noBanco("select count(*) from rota"), "2");
    // Browsing, Esc closes without asking.
    quint16 tecla = VK_ESCAPE;
    FormRota->FormKeyDown(FormRota, tecla, {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormRota, nullptr);
}

TEST(ModuloVendasAusente, FormSaysTheModuleIsNotAvailable)
{
    ASSERT_EQ(DMVen, nullptr);
    EXPECT_THROW(TFormRota form, Exception);
}

} // namespace
