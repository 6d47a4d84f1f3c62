// The approval of pending payables: what is listed, what approving writes,
// a failure in the middle of a run, and two workstations approving the same
// instalment.

#include "finance/payables/TFormCpagAprov.h"

#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>


namespace {

struct AprovacaoPagar : ::testing::Test, kv::test::BancoPagar {
    AprovacaoPagar()
    {
        // Company 10: 701 pending with two instalments, 702 a pending payable
        // to a customer; company 20: its own 701 pending.
        Titulo(10, 701, "P", 2);
        Titulo(10, 702, "P", 1);
        tdb.exec("update cpr set cprtipo = 'CPC' where cprempparcod = 10 and cprcod = 702");
        Titulo(20, 701, "P", 2);
        tdb.exec("insert into rateio_conta (rc_id, rc_cprcod, rc_cprempparcod, rc_cc_id, rc_vl) values "
                 "(1, 701, 10, 3, 100), (2, 701, 20, 3, 100)");
    }

    std::unique_ptr<TFormCpagAprov> Tela()
    {
        auto f = std::make_unique<TFormCpagAprov>();
        f->CheckQData->SetChecked(true);
        f->tbSelecionarClick(nullptr);
        return f;
    }

    // The listed rows: "company/title/instalment".
    static QString Lista(TFormCpagAprov &f)
    {
        QStringList l;
        for (f.QueryCPRPG.First(); !f.QueryCPRPG.Eof(); f.QueryCPRPG.Next())
            l << QStringLiteral("%1/%2/%3")
                     .arg(f.QueryCPRPG.FieldByName("cprempparcod")->AsInteger())
                     .arg(f.QueryCPRPG.FieldByName("cprcod")->AsInteger())
                     .arg(f.QueryCPRPG.FieldByName("cprpgcod")->AsInteger());
        return l.join(u' ');
    }

    static QString Totais(TFormCpagAprov &f)
    {
        return f.StatusSelect->Panels(1)->Text() + u' ' + f.StatusSelect->Panels(3)->Text();
    }
};

TEST_F(AprovacaoPagar, OneOfTwoPendingInstalmentsIsApprovedAndTheOtherStaysListed)
{
    auto f = std::make_unique<TFormCpagAprov>();
    EXPECT_FALSE(f->tbGravar->Enabled());
    f->CheckQData->SetChecked(true);
    f->tbSelecionarClick(nullptr);
    // Neither the payable to a customer nor another company's title.
    EXPECT_EQ(Lista(*f), "10/701/1 10/701/2");
    EXPECT_TRUE(f->tbGravar->Enabled());

    f->QueryCPRPG.First();
    f->MarcaLinha();
    EXPECT_EQ(Totais(*f), "01 50,00");
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Documentos APROVADOS com sucesso."));
    EXPECT_EQ(Lista(*f), "10/701/2");
    EXPECT_EQ(Documentos(10, 701), "1 LA 1 / 2 1");
    EXPECT_EQ(Parcelas(10, 701), "1E 2P");
    EXPECT_EQ(noBanco("select concat_ws(' ', doctipo, docv, docdvenc, docprovisionado is null, docdevparcod, docnum) "
                      "from doc"),
              "CPO 50 2026-04-10 t 30 88701");
    // The apportionment of that title, not the other company's, points at it.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', rc_id, rc_doccod is not null), ',' order by rc_id) from "
                      "rateio_conta"),
              "1 t,2 f");
    EXPECT_EQ(Parcelas(20, 701), "1P 2P");
    EXPECT_EQ(Documentos(20, 701), "");
}

TEST_F(AprovacaoPagar, MarkingAllUnmarkingOneAndTheTitleAgainLeavesNothingMarked)
{
    auto f = Tela();
    f->MarcaTodos();
    EXPECT_EQ(Totais(*f), "02 100,00");
    f->QueryCPRPG.First();
    f->MarcaLinha();
    EXPECT_EQ(Totais(*f), "01 50,00");
    f->MarcaTodos();
    EXPECT_EQ(Totais(*f), "00 00,00");
    // Nothing marked: nothing approved, the message all the same.
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravarClick(nullptr);
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(noBanco("select count(*) from doc"), "0");
}

TEST_F(AprovacaoPagar, AFailureOnTheSecondMarkedInstalmentKeepsTheFirstApprovedAndTheSecondUntouched)
{
    FalhaNoSegundoDocumento();
    auto f = Tela();
    f->MarcaTodos();
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.contains("segundo documento recusado"));
    EXPECT_EQ(Parcelas(10, 701), "1E 2P");
    EXPECT_EQ(Documentos(10, 701), "1 LA 1 / 2 1");
    EXPECT_EQ(Lista(*f), "10/701/2");
}

// Marked instalments another workstation approved or cancelled, or removed,
// after the list was read are not approved here and are named with the
// reason; the rest are approved and the message says how many.
TEST_F(AprovacaoPagar, InstalmentsChangedElsewhereAreNamedAndNotReportedAsApproved)
{
    Titulo(10, 703, "P", 2);
    tdb.exec("update cprpg set cprpgdvenc = '2026-06-10' where cprpgcprcod = 703 and cprpgcod = 2");
    auto f = Tela();
    f->MarcaTodos();
    EXPECT_EQ(Totais(*f), "04 200,00");
    tdb.exec("update cprpg set cprpgsta = 'E' where cprpgcprempparcod = 10 and cprpgcprcod = 701 and cprpgcod = 1; "
             "update cprpg set cprpgsta = 'X' where cprpgcprempparcod = 10 and cprpgcprcod = 701 and cprpgcod = 2; "
             "delete from cprpg where cprpgcprempparcod = 10 and cprpgcprcod = 703 and cprpgcod = 2");
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section(QLatin1Char('\n'), 1),
              "1 de 4 documento(s) aprovado(s). Não foram aprovadas:\n"
              "Título 701, parcela 1 (N.Fiscal 88701): já aprovada por outra estação.\n"
              "Título 701, parcela 2 (N.Fiscal 88701): cancelada por outra estação.\n"
              "Título 703, parcela 2 (N.Fiscal 88703): excluída por outra estação.");
    EXPECT_FALSE(script.shown()[0].text.contains("APROVADOS com sucesso"));
    EXPECT_EQ(script.shown()[0].flags, 4);
    EXPECT_EQ(Parcelas(10, 703), "1E");
    EXPECT_EQ(Documentos(10, 701), "");
}

TEST_F(AprovacaoPagar, TwoWorkstationsApprovingOneInstalmentMakeOneDocument)
{
    // Workstation B approves instalment 1 in a transaction it keeps open; A
    // waits on the instalment's lock until B commits, then finds it approved.
    TDatabase estacaoB;
    ASSERT_TRUE(AprovaNaEstacaoB(estacaoB, 10, 701, 1));
    bool aprovouA = true;
    EnquantoBEspera(estacaoB, [&] { aprovouA = kv::AprovaParcelaPagar(10, 701, 1); });
    EXPECT_FALSE(aprovouA);
    EXPECT_EQ(Documentos(10, 701), "1 LA 1 / 2 1");
    EXPECT_EQ(noBanco("select count(*) || ' ' || (select count(*) from docs) from doc"), "1 1");
}

TEST_F(AprovacaoPagar, AFilterThatIsNoNumberIsRefusedNamingIt)
{
    auto f = Tela();
    f->EditValorAb->SetText("12;drop table cpr");
    kv::ModalScript script;
    script.press("&OK");
    f->tbSelecionarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Valor inválido para o campo \"Valor\"."));
    f->EditValorAb->SetText("50,00");
    f->EditObs->SetText("it's");
    f->tbSelecionarClick(nullptr);
    EXPECT_EQ(Lista(*f), "");
    f->EditObs->Clear();
    f->tbSelecionarClick(nullptr);
    EXPECT_EQ(Lista(*f), "10/701/1 10/701/2");
}

// The date window as the screen opens with it (the last seven days by
// launch date) and by due date: the window's first and last days count, the
// days around them do not.
TEST_F(AprovacaoPagar, TheDateWindowListsWhatWasLaunchedOrFallsDueBetweenItsTwoDays)
{
    tdb.exec("update cprpg set cprpg_d_lanc = current_date - 7 + time '10:00' where cprpgcprempparcod = 10 and "
             "cprpgcprcod = 701 and cprpgcod = 1");
    tdb.exec("update cprpg set cprpg_d_lanc = current_date - 8 + time '23:59' where cprpgcprempparcod = 10 and "
             "cprpgcprcod = 701 and cprpgcod = 2");
    Titulo(10, 703, "P", 1);
    tdb.exec("update cprpg set cprpg_d_lanc = current_date + time '23:30' where cprpgcprcod = 703");
    auto f = std::make_unique<TFormCpagAprov>();
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_EQ(f->DTPVenc2->Date(), QDate::currentDate());
    f->tbSelecionar->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(Lista(*f), "10/701/1 10/703/1");

    // By due date: 10/04 and 10/05/2026 are the instalments of 701.
    f->ComboData->SetItemIndex(1);
    f->DTPVenc1->SetDate(QDate(2026, 4, 10));
    f->DTPVenc2->SetDate(QDate(2026, 4, 10));
    f->tbSelecionar->Click();
    EXPECT_EQ(Lista(*f), "10/701/1 10/703/1");
    f->DTPVenc1->SetDate(QDate(2026, 4, 11));
    f->DTPVenc2->SetDate(QDate(2026, 5, 10));
    f->tbSelecionar->Click();
    EXPECT_EQ(Lista(*f), "10/701/2");
    // A window that finds nothing says so.
    f->DTPVenc1->SetDate(QDate(2026, 5, 11));
    f->DTPVenc2->SetDate(QDate(2026, 6, 30));
    f->tbSelecionar->Click();
    EXPECT_EQ(Lista(*f), "");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Nenhum registro foi encontrado com os filtros informados."));
}

} // namespace
