// The small finance registers of the receivables: write-off and bonus types
// on the finance data module, account groups and bank-slip configurations on
// their own models: what each keeps from deletion, the account groups' own
// key sequence, and the listing of each.

#include "finance/TDMFin.h"
#include "finance/receivables/TFormBoleto.h"
#include "finance/receivables/TFormGrupo_Conta.h"
#include "finance/receivables/TFormTB.h"
#include "finance/receivables/TFormTBon.h"

#include "core/RotinasGravacao.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Fixture with write-off types 1 and 2 and bonus types 1 and 2, of which pctbon uses 1, an empty
// account group 3 beside group 1, seq_gc set to 3, and one bank-slip configuration.
struct RegistrosReceber : ::testing::Test, kv::test::BancoCaixa {
    // The data module whose QueryTB and QueryTBon hold the record that the write-off and
    // bonus-type forms delete.
    TDMFin modulo;

    RegistrosReceber()
    {
        tdb.exec("insert into tb (tbcod, tbdes) values (1, 'PARCIAL'), (2, 'INTEGRAL');"
                 "insert into tbon (tboncod, tbondes, tbonpp, tbon_conta_id) values (1, 'BONUS PEDIDO', 'N', 1), "
                 "(2, 'BONUS LIVRE', 'S', 2);"
                 "insert into tc (tccod, tcdes) values (1, 'BONIFICACAO');"
                 "insert into pctbon (pctbontccod, pctbontboncod, pctbonpccod) values (1, 1, 77);"
                 "insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (3, 'VAZIO', '9');"
                 "select setval('seq_gc', 3);"
                 "insert into boleto (bolcod, boldes, bolcodban) values (1, 'BB CARTEIRA 17', 1)");
    }
    // Close first so the new key in the first parameter is read on Open; the opened record is the
    // one the delete button acts on.
    static void abre(TQuery &q, int chave)
    {
        q.Close();
        q.Params[0].SetAsInteger(chave);
        q.Open();
    }
};

TEST_F(RegistrosReceber, DeletionsKeepWhatIsStillInUse)
{
    auto tb = std::make_unique<TFormTB>();
    kv::test::showActive(tb.get());
    auto tbon = std::make_unique<TFormTBon>();
    kv::test::showActive(tbon.get());
    auto grupo = std::make_unique<TFormGrupo_Conta>();
    kv::test::showActive(grupo.get());
    // Each case opens one record, answers the single dialog shown, and lists the keys left in tb,
    // tbon and grupo_conta, in that order.
    const struct {
        const char *nome;
        std::function<void()> abre;
        TToolButton *excluir;
        const char *resposta, *mostrado, *restam;
    } casos[] = {
        {"bonus type of a bonus", [&] { abre(modulo.QueryTBon, 1); }, tbon->tbExcluir, "&OK",
         "Exclusão Rejeitada. Tipo de Bonificação está sendo utilizado em Bônus!", "1 2 1 2 1 3"},
        {"free bonus type", [&] { abre(modulo.QueryTBon, 2); }, tbon->tbExcluir, "&Sim",
         "tem certeza que deseja excluir o Tipo de Bônus\n\"BONUS LIVRE\"?", "1 2 1 1 3"},
        {"write-off type", [&] { abre(modulo.QueryTB, 2); }, tb->tbExcluir, "&Sim",
         "tem certeza que deseja excluir o Tipo de Baixa\n\"INTEGRAL\"?", "1 1 1 3"},
        {"group with accounts", [&] { abre(grupo->QueryCadastro, 1); }, grupo->tbExcluir, "&OK",
         "Exclusão rejeitada: este grupo possui contas vinculadas!", "1 1 1 3"},
        {"empty group", [&] { abre(grupo->QueryCadastro, 3); }, grupo->tbExcluir, "&Sim",
         "tem certeza que deseja excluir o Grupo de Conta\n\"VAZIO\"?", "1 1 1"},
    };
    // The cases run in order and each expected list carries earlier deletions forward: "1 2 1 2 1
    // 3" becomes "1 2 1 1 3" once bonus type 2 is deleted.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        c.abre();
        kv::ModalScript script;
        // "&OK" closes a refusal; "&Sim" confirms a deletion.
        script.press(QString::fromUtf8(c.resposta));
        c.excluir->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(c.mostrado));
        EXPECT_EQ(noBanco("select concat_ws(' ', (select string_agg(tbcod::text, ' ' order by tbcod) from tb), "
                          "(select string_agg(tboncod::text, ' ' order by tboncod) from tbon), "
                          "(select string_agg(gc_id::text, ' ' order by gc_id) from grupo_conta))"),
                  QString::fromLatin1(c.restam));
    }
}

TEST_F(RegistrosReceber, ANewAccountGroupDrawsFromItsOwnSequence)
{
    auto grupo = std::make_unique<TFormGrupo_Conta>();
    kv::test::showActive(grupo.get());
    // seq_gc stands at 3, so the group saved here takes 5, not 4.
    grupo->tbNovo->Click();
    grupo->QueryCadastro.FieldByName(QStringLiteral("gc_descricao"))->SetAsString(QStringLiteral("IMPOSTOS"));
    grupo->QueryCadastro.FieldByName(QStringLiteral("gc_codigo"))->SetAsString(QStringLiteral("4"));
    grupo->tbGravar->Click();
    // seq_gc draws the odd keys, the finance data module's dataset the even.
    EXPECT_EQ(noBanco("select gc_id || ' ' || gc_descricao from grupo_conta where gc_codigo = '4'"), "5 IMPOSTOS");
}

TEST_F(RegistrosReceber, EachRegisterListsItsRows)
{
    QString titulo;
    QStringList linhas;
    // Captures the title and the first two fields of each row instead of showing the listing;
    // cleared at the end so the hook does not outlive the test.
    kv::MostraListagem = [&](kv::DadosListagem &d) {
        titulo = d.tituloImpressao;
        linhas.clear();
        // Walks from First so the rows are kept in the query's own order.
        for (d.consulta->First(); !d.consulta->Eof(); d.consulta->Next())
            linhas << d.consulta->Fields()[0]->AsString() + ':' + d.consulta->Fields()[1]->AsString();
    };
    auto tb = std::make_unique<TFormTB>();
    auto tbon = std::make_unique<TFormTBon>();
    auto grupo = std::make_unique<TFormGrupo_Conta>();
    auto boleto = std::make_unique<TFormBoleto>();
    // The expected rows come in description order, which is why 2:INTEGRAL precedes 1:PARCIAL.
    const struct {
        QWidget *form;
        TToolButton *listar;
        const char *titulo, *linhas;
    } casos[] = {
        {tb.get(), tb->tbListagem, "Tipos de Baixa", "2:INTEGRAL,1:PARCIAL"},
        {tbon.get(), tbon->tbListagem, "Tipos de Bônus", "2:BONUS LIVRE,1:BONUS PEDIDO"},
        {grupo.get(), grupo->tbListagem, "GRUPO DE CONTAS", "1:OPERACIONAL,3:VAZIO"},
        {boleto.get(), boleto->tbListagem, "CONFIGURAÇÕES DE BOLETOS", "1:BB CARTEIRA 17"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.titulo);
        kv::test::showActive(c.form);
        c.listar->Click();
        // Checked with contains, so extra text around the register's name in the print title still
        // passes.
        EXPECT_TRUE(titulo.contains(QString::fromUtf8(c.titulo))) << titulo.toStdString();
        EXPECT_EQ(linhas.join(QLatin1Char(',')), QString::fromUtf8(c.linhas));
    }
    kv::MostraListagem = {};
}

} // namespace
