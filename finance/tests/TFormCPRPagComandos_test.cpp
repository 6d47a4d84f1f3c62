// The payables screen's commands on a saved title: editing handed over to
// the renegotiation, deleting, the write-off hand-off and the print.

#include "finance/payables/TFormCPRPag.h"

#include "finance/payables/TFormRenDocCPag.h"

#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AjustesSessao.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

namespace {

// Builds payables title 701 of company 10 for supplier 30, with documents in chosen statuses
// linked to its instalments, and presses the screen's edit, delete, write-off and print commands
// against it. Each test checks the dialogs the command showed, the editing state, the rows left in
// the database or the printout. `LeNivelMaximoCentroCusto` sets the shared
// `NivelMaximoCentroCusto`, and the destructor puts it back to 0 so later tests don't inherit it.
// A `kv::ModalScript` has to exist before the command whose dialogs it answers, and its answers
// are used in the order they were pressed.
struct ComandosTelaPagar : ::testing::Test, kv::test::BancoPagar {
    ComandosTelaPagar()
    {
        tdb.exec("insert into forn (forparcod) values (30)");
        kv::LeNivelMaximoCentroCusto();
        Titulo(10, 701, "A", 2);
    }
    ~ComandosTelaPagar() override { NivelMaximoCentroCusto = 0; }

    // Each space-separated status becomes document 900+n on instalment n, with value 50 and debtor
    // 30. For example, "LA BA" gives 901 LA on instalment 1 and 902 BA on instalment 2, and ""
    // adds none. The title is then opened and shown. A second call must follow a delete of `cde`
    // and `doc`, because the document codes start again at 901.
    std::unique_ptr<TFormCPRPag> Tela(const char *situacoes)
    {
        // One document per instalment, in the statuses given ("LA BA").
        int parcela = 0;
        for (const QString &s : QString::fromLatin1(situacoes).split(u' ', Qt::SkipEmptyParts)) {
            ++parcela;
            tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docsta) values "
                                    "(10, %1, 'CPO', 30, 50, '%2'); insert into cde values (10, 701, %3, %1);")
                         .arg(900 + parcela)
                         .arg(s)
                         .arg(parcela));
        }
        auto f = std::make_unique<TFormCPRPag>();
        f->Show();
        f->Conta.AbreTitulo(701, 10);
        f->MostraTitulo();
        return f;
    }

    // `section(u'\n', 1)` keeps each dialog's text from its second line on and drops the first
    // line, so the result is "" when no dialog was shown.
    QString Mensagens(const kv::ModalScript &script) const
    {
        QStringList l;
        for (const auto &d : script.shown())
            l << d.text.section(u'\n', 1);
        return l.join(u" | ");
    }
};

// Mixed LA/BA documents offer the renegotiation, all BA refuses the edit, and all EX edits with no
// message at all.
TEST_F(ComandosTelaPagar, EditingFollowsTheStatusesOfTheTitlesDocuments)
{
    struct Caso {
        const char *situacoes;
        const char *resposta; // the answer to the one message
        const char *mensagem;
        bool edita;
    };
    const Caso casos[] = {
        {"LA BA", "&Não",
         "Esta conta não pode ser alterada na rotina de Lançamento.\nDeseja abrir a rotina Renegociação de Contas a "
         "Pagar para realizar a alteração?",
         false},
        {"BA", "&OK", "Documento já baixado!", false},
        {"EX EX", "", "", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.situacoes);
        // Clears the documents so that `Tela` can reuse codes 901 onwards in each case.
        tdb.exec("delete from cde; delete from doc");
        auto f = Tela(c.situacoes);
        kv::ModalScript script;
        // An answer is scripted only for the cases that expect a message.
        if (*c.resposta)
            script.press(QString::fromUtf8(c.resposta));
        f->tbAlterarClick(nullptr);
        EXPECT_EQ(Mensagens(script), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(f->Conta.Editando(), c.edita);
        // Leaves the edit before the next case deletes the rows under the open query.
        f->Conta.QueryCPR.Cancel();
    }
}

TEST_F(ComandosTelaPagar, EditingALiveTitleHandsItToTheRenegotiationFilteredOnIt)
{
    // Registers the renegotiation screen so the hand-off can create it, and `LimpaRegistroTelas`
    // at the end removes it again.
    kv::RegistraTela(QStringLiteral("TFormRenDocCPag"), kv::TelaDe(FormRenDocCPag));
    // An entry day of today lets the `DTPVenc1` check compare with `QDate::currentDate()`.
    tdb.exec("update cpr set cprdlan = current_date where cprcod = 701");
    auto f = Tela("LA LA");
    kv::ModalScript script;
    script.press("&Sim");
    f->tbAlterarClick(nullptr);
    ASSERT_TRUE(FormRenDocCPag);
    EXPECT_EQ(FormRenDocCPag->EditDev->Text(), "30");
    EXPECT_EQ(FormRenDocCPag->EditNF->Text(), "88701");
    // The search ran on the title's entry day.
    EXPECT_EQ(FormRenDocCPag->DTPVenc1->Date(), QDate::currentDate());
    EXPECT_TRUE(FormRenDocCPag->QueryDoc.Active());
    // The screen created by the hand-off belongs to the test, which deletes it.
    delete FormRenDocCPag;
    kv::LimpaRegistroTelas();
}

TEST_F(ComandosTelaPagar, DeletingAsksAndRefusesATitleWithAWrittenOffDocument)
{
    {
        auto f = Tela("LA BA");
        kv::ModalScript script;
        // The first answer confirms the delete and the second closes the refusal, so both
        // instalments stay "A".
        script.press("&Sim").press("&OK");
        f->tbExcluirClick(nullptr);
        EXPECT_EQ(Mensagens(script), "Deseja realmente excluir esta conta? | Esse Conta a pagar possui parcelas que já "
                                     "foram baixadas.\nPrimeiro, deve-se estornar a baixa destas parcelas!");
        EXPECT_EQ(Parcelas(10, 701), "1A 2A");
    }
    tdb.exec("delete from cde; delete from doc");
    auto f = Tela("LA LA");
    kv::ModalScript script;
    script.press("&Sim");
    f->tbExcluirClick(nullptr);
    // A confirmed delete marks every instalment X and sets every document to EX.
    EXPECT_EQ(Parcelas(10, 701), "1X 2X");
    EXPECT_EQ(noBanco("select string_agg(docsta, ' ' order by doccod) from doc"), "EX EX");
}

TEST_F(ComandosTelaPagar, TheWriteOffHandOffNeedsAnOpenDocument)
{
    // A BA document is reported as already written off.
    auto f = Tela("BA EX");
    kv::ModalScript script;
    script.press("&OK");
    f->tbBaixarClick(nullptr);
    EXPECT_EQ(Mensagens(script), "Documento já baixado!");

    tdb.exec("delete from cde; delete from doc");
    auto g = Tela("EX");
    // With no answers scripted, an empty `shown()` proves the EX-only title opened no dialog.
    kv::ModalScript nada;
    g->tbBaixarClick(nullptr);
    EXPECT_TRUE(nada.shown().empty());
}

TEST_F(ComandosTelaPagar, ThePrintShowsTheTitleItsInstalmentsAndTheDate)
{
    // Gives company 10 a city, which is why the Data value starts with "SAO PAULO, ".
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
    auto f = Tela("");
    kv::test::ImpressaoRave impressao;
    f->tbImprimirClick(nullptr);
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "ContaPagar.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes, QStringList{"Data"});
    EXPECT_TRUE(impressao.impressoes[0].valores.value(0).startsWith("SAO PAULO, "))
        << impressao.impressoes[0].valores.value(0).toStdString();
    // `Faltam` lists the expected texts that the printout lacks, so an empty list means all of
    // them were printed.
    EXPECT_EQ(impressao.Faltam({"Contas a Pagar", "88701", "50,00", "10/04/2026", "10/05/2026", "BOLETO BANCO",
                                impressao.impressoes[0].valores.value(0)}),
              QStringList{});
    EXPECT_TRUE(f->tbImprimir->Enabled());
}

} // namespace
