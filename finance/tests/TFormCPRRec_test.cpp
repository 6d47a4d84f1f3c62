// The receivables screen, headless: a title generated through "Dividir
// Parcelas" and saved, the deletion's refusal, the hand-over to write-off
// and renegotiation, the print, the search dialog and the summary page.

#include "finance/receivables/TFormCPRRec.h"

#include "finance/RegistroFinanceiro.h"
#include "finance/receivables/TFormBaiRC.h"
#include "finance/receivables/TFormCRecebBusca.h"
#include "finance/receivables/TFormDivParc.h"
#include "finance/receivables/TFormRenDocCReceb.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AjustesSessao.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>

#include <gtest/gtest.h>

namespace {

// Exercises the receivables screen without a window system. Titles are generated through the split
// dialog and saved, and are then deleted, written off, renegotiated, printed, searched and
// summarised. The fixture sets the sequences so that the first saved title gets code 701 and its
// documents 1001–1003, and it gives customer 50 a term of 90. `Lanca` is the shared path: `Novo`,
// fields set straight on `QCPR`, the split dialog answered by a scripted handler, then `Gravar`
// answering its one question with Sim. Tests that need hand-off screens register them first and
// clear the registry at the end.
struct TelaReceber : ::testing::Test, kv::test::BancoReceber {
    TelaReceber()
    {
        tdb.exec(R"(create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);
                    select setval('seq_doc', 1000);
                    insert into carteiras values (1, 'CARTEIRA');
                    insert into cli (cliparcod, clipz) values (50, 90);)");
    }
    std::unique_ptr<TFormCPRRec> Tela()
    {
        auto f = std::make_unique<TFormCPRRec>();
        f->Show();
        return f;
    }
    // A new title of customer 50 of 100,00 in three instalments through the
    // dialog, due from `primeiro` every 30 days, saved.
    void Lanca(TFormCPRRec &f, const QDate &primeiro)
    {
        // `Novo` puts the title into insert, and the fields are then written directly to the
        // dataset.
        f.Novo();
        TDataSet *t = &f.Lancamento->Titulo->QCPR;
        t->FieldByName("cprparcod")->SetAsInteger(50);
        t->FieldByName("cprdocnum")->SetAsInteger(4455);
        t->FieldByName("cprdocserie")->SetAsString("1");
        t->FieldByName("cpr_conta_id")->SetAsInteger(1);
        t->FieldByName("cprvt")->SetAsDecimal(kv::Decimal(100));
        // `GerarParcelas` reads the count of 3 from this field before it opens the dialog.
        f.Cadastro->EditQtParc->SetText("3");
        {
            kv::ModalScript script;
            script.with<TFormDivParc>([&](TFormDivParc &d) {
                d.EditTCCod->SetText("1");
                d.DtVenc->SetDate(primeiro);
                d.EditDias->SetText("30");
                d.bbOK->Click();
            });
            // The inner script is scoped so that it is gone before the save's script answers the
            // question.
            f.Cadastro->GerarParcelas();
            EXPECT_EQ(script.remaining(), 0);
        }
        kv::ModalScript script;
        // On failure, the assert prints the last dialog's text.
        script.press("&Sim");
        f.Gravar();
        ASSERT_EQ(script.shown().size(), 1u) << script.last().text.toStdString();
    }
};

TEST_F(TelaReceber, AGeneratedTitleIsSavedWithItsDocumentsAndShownForBrowsing)
{
    auto f = Tela();
    Lanca(*f, QDate(2026, 4, 10));
    // The first instalment carries the extra cent (33.34 + 33.33 × 2 = 100). The due dates are 30
    // days apart: 10/04 + 30 = 10/05, and 10/05 + 30 = 09/06 because May has 31 days.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprpgcod, cprpgv, cprpgdvenc, cprpgsta), ',' order by "
                      "cprpgcod) from cprpg where cprpgcprcod = 701"),
              "1 33.34 2026-04-10 E,2 33.33 2026-05-10 E,3 33.33 2026-06-09 E");
    // One LA document per instalment.
    EXPECT_EQ(noBanco("select count(*) || ' ' || string_agg(docsta, '') from doc join cde on cdedoccod = doccod where "
                      "cdecprpgcprcod = 701"),
              "3 LALALA");
    EXPECT_EQ(f->Lancamento->Titulo->QCPR.State(), dsBrowse);
    EXPECT_EQ(f->Cadastro->EditQtParc->Text(), "3");
    EXPECT_EQ(f->Cadastro->EditParDes->Text(), "CLIENTE CINQUENTA");
    EXPECT_EQ(f->Cadastro->PanelCodigo->Caption(), " Código => 701");
}

TEST_F(TelaReceber, TheTermQuestionComesOnlyAboveTheCustomersTerm)
{
    auto f = Tela();
    f->Novo();
    TDataSet *t = &f->Lancamento->Titulo->QCPR;
    t->FieldByName("cprparcod")->SetAsInteger(50);
    t->FieldByName("cprvt")->SetAsDecimal(kv::Decimal(100));
    const struct {
        const char *quantidade;
        bool pergunta;
    } casos[] = {{"3", false}, {"4", true}};
    // Customer 50's term is 90: 3 × 30 = 90 asks nothing, while 4 × 30 = 120 is above it and asks.
    for (const auto &c : casos) {
        f->Cadastro->EditQtParc->SetText(c.quantidade);
        kv::ModalScript script;
        script.with<TFormDivParc>([](TFormDivParc &d) {
            d.EditTCCod->SetText("1");
            d.EditDias->SetText("30");
            d.bbOK->Click();
        });
        if (c.pergunta)
            script.press("&Não");
        f->Cadastro->GerarParcelas();
        // The first shown entry is the split dialog itself, and the second is the term question.
        ASSERT_EQ(script.shown().size(), c.pergunta ? 2u : 1u) << c.quantidade;
        if (c.pergunta) {
            EXPECT_TRUE(script.last().text.contains("Prazo calculado : 120 dias"));
            // No clears the count and keeps the three instalments.
            EXPECT_EQ(f->Cadastro->EditQtParc->Text(), "");
        }
        // After No, the three instalments from the first case are still there.
        EXPECT_EQ(f->Lancamento->QuantidadeParcelas(), 3);
    }
}

TEST_F(TelaReceber, ThePanelLaunchesReplacesAndAsksAboutPastDueDatesAndEsc)
{
    auto f = Tela();
    f->Novo();
    TDataSet *t = &f->Lancamento->Titulo->QCPR;
    t->FieldByName("cprparcod")->SetAsInteger(50);
    t->FieldByName("cprvt")->SetAsDecimal(kv::Decimal(100));
    // Today is read from the database, so the comparison follows the server's `current_date`.
    const QDate hoje = QDate::fromString(noBanco("select to_char(current_date, 'DD/MM/YYYY')"), "dd/MM/yyyy");
    const auto lanca = [&](const char *numero, const QDate &vencimento) {
        f->Cadastro->EditParc->SetText(numero);
        f->Cadastro->EditValor->SetText("50,00");
        f->Cadastro->EditVenc->SetText(vencimento.toString("dd/MM/yyyy"));
        f->Cadastro->EditTC->SetText("1");
        f->Cadastro->EditComp->SetText(hoje.toString("dd/MM/yyyy"));
        f->Cadastro->LancarParcela();
    };
    {
        // Today is no question; the day before asks, and No keeps the panel.
        kv::ModalScript script;
        // Only one answer is needed, because a due date of today asks nothing.
        script.press("&Não");
        lanca("1", hoje);
        lanca("2", hoje.addDays(-1));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "A data de vencimento é anterior à data de hoje.\nDeseja lançar mesmo assim?");
        EXPECT_EQ(f->Cadastro->EditParc->Text(), "2");
    }
    EXPECT_EQ(f->Lancamento->QuantidadeParcelas(), 1);
    {
        // Leaving "Parcela" on an existing number asks what to do with it.
        kv::ModalScript script;
        // Choosing Alterar loads instalment 1 back into the panel, with its 50,00.
        script.press("&Alterar");
        f->Cadastro->LimpaPainel();
        f->Cadastro->EditParc->SetText("1");
        f->Cadastro->ParcelaExistente();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(f->Cadastro->EditValor->Text(), "50,00");
    }
    {
        // Esc on a share asks about the share; on the title, about the title.
        kv::ModalScript script;
        // Sim cancels the share and returns the share query to browse; Não keeps the title in
        // insert.
        script.press("&Sim").press("&Não");
        f->Lancamento->NovoRateio();
        // `OnKeyDown` takes the key by reference, so `esc` is set again before it is reused.
        quint16 esc = VK_ESCAPE;
        f->OnKeyDown(f.get(), esc, {});
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja realmente cancelar a alteração no rateio?");
        EXPECT_EQ(f->Lancamento->QueryRateio.State(), dsBrowse);
        esc = VK_ESCAPE;
        f->OnKeyDown(f.get(), esc, {});
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text.section('\n', 1), "Deseja realmente cancelar a alteração na conta?");
        EXPECT_EQ(t->State(), dsInsert);
    }
}

TEST_F(TelaReceber, ASharesCostCentreIsCheckedInTheGridAndATypedAmountBecomesItsPercentage)
{
    // Cost centre 8 is created at the maximum level read by the fixture.
    tdb.exec(QStringLiteral("insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (8, 'VENDAS', %1)")
                 .arg(NivelMaximoCentroCusto));
    auto f = Tela();
    f->Novo();
    f->Lancamento->Titulo->QCPR.FieldByName("cprvt")->SetAsDecimal(kv::Decimal(1000));
    TDBGrid *g = f->Cadastro->DBGridRateio;
    TQuery &r = f->Lancamento->QueryRateio;
    f->Lancamento->NovoRateio();
    // Leaving column 0 for column 3 checks the cost centre and fills `cc_descricao`. Leaving
    // `valor` for column 2 turns 250 of 1000 into 250 / 1000 × 100 = 25 percent.
    g->SetSelectedIndex(0);
    r.FieldByName("rc_cc_id")->SetAsInteger(8);
    g->SetSelectedIndex(3);
    EXPECT_EQ(r.FieldByName("cc_descricao")->AsString(), "VENDAS");
    r.FieldByName("valor")->SetAsDecimal(kv::Decimal(250));
    g->SetSelectedIndex(2);
    EXPECT_EQ(r.FieldByName("rc_perc")->AsDecimal().toString(), "25");
    r.Post();
    EXPECT_EQ(f->Cadastro->LabelTotalPerc->Caption(), "25,00");
    EXPECT_EQ(f->Cadastro->LabelTotalValor->Caption(), "250,00");
}

TEST_F(TelaReceber, DeletionAndTheWriteOffFollowTheDocumentsStatus)
{
    // Registers the financial screens so that the hand-offs create `FormRenDocCReceb` and
    // `FormBaiRC`.
    kv::RegistraTelasFinanceiro();
    auto f = Tela();
    Lanca(*f, QDate(2026, 4, 10));

    // Written off: deletion refused, "Baixar" says so.
    tdb.exec("update doc set docsta = 'BA' where doccod = 1002");
    {
        kv::ModalScript script;
        // The answers are used in order: OK closes the delete refusal, OK closes the "already
        // written off" message, and Sim accepts the renegotiation question from `Alterar`.
        script.press("&OK").press("&OK").press("&Sim");
        f->Excluir();
        EXPECT_EQ(script.shown()[0].text.section('\n', 1),
                  "Exclusão cancelada!\nEsta conta possui parcelas que já foram baixadas; primeiro, deve-se estornar "
                  "a baixa destas parcelas !");
        // After this only 1002 is BA and the rest are EX, so `Baixar` meets the written-off
        // document.
        tdb.exec("update doc set docsta = 'EX' where doccod <> 1002");
        f->Baixar();
        EXPECT_EQ(script.shown()[1].text.section('\n', 1), "Documento já baixado anteriormente.");
        // A live document opens the renegotiation with the title's filters.
        f->Alterar();
        ASSERT_EQ(script.shown().size(), 3u);
        ASSERT_NE(FormRenDocCReceb, nullptr);
        EXPECT_EQ(FormRenDocCReceb->EditDev->Text(), "50");
        EXPECT_EQ(FormRenDocCReceb->EditNF->Text(), "4455");
        delete FormRenDocCReceb;
    }
    // Neither refusal touched the instalments, which stay E.
    EXPECT_EQ(noBanco("select string_agg(cprpgsta, '') from cprpg"), "EEE");

    // Open documents: "Baixar" hands the title to the write-off screen.
    tdb.exec("update doc set docsta = 'LA'");
    {
        kv::ModalScript script;
        script.press("&Sim");
        f->Baixar();
        ASSERT_NE(FormBaiRC, nullptr);
        EXPECT_EQ(FormBaiRC->Lado, "RECEBER");
        EXPECT_TRUE(FormBaiRC->CheckQData->Checked());
        EXPECT_EQ(FormBaiRC->EditDev->Text(), "50");
        EXPECT_EQ(FormBaiRC->EditNF->Text(), "4455");
        EXPECT_TRUE(FormBaiRC->QueryDoc.Active());
        delete FormBaiRC;
    }
    {
        kv::ModalScript script;
        script.press("&Sim");
        f->Excluir();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1), "Deseja realmente excluir esta conta?");
    }
    // The delete turns every instalment to X and every document to EX.
    EXPECT_EQ(noBanco("select string_agg(cprpgsta, '') || ' ' || (select string_agg(docsta, '') from doc) from cprpg"),
              "XXX EXEXEX");
    // Nothing left to write off; the count still shows the cancelled ones.
    EXPECT_EQ(f->Cadastro->EditQtParc->Text(), "3");
    kv::ModalScript script;
    script.press("&OK");
    // With every document cancelled, `Baixar` refuses with the "not effective" message.
    f->Baixar();
    EXPECT_EQ(script.last().text.section('\n', 1),
              "O documento selecionado não esta efetivado, portanto não pode ser baixado.");
    kv::LimpaRegistroTelas();
}

TEST_F(TelaReceber, ThePrintShowsTheTitleItsInstalmentsAndTheDate)
{
    // Gives company 10 a city for the printed Data line.
    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
    auto f = Tela();
    {
        kv::ModalScript script;
        script.press("&OK");
        // Before any title is open, `Imprimir` only shows that there is nothing to print.
        f->Imprimir();
        EXPECT_EQ(script.last().text.section('\n', 1), "Nestas condições não há o que ser impresso.");
    }
    Lanca(*f, QDate(2026, 4, 10));
    kv::test::ImpressaoRave impressao;
    f->Imprimir();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "ContaReceber.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes, QStringList{"Data"});
    EXPECT_EQ(impressao.Faltam({"Contas a Receber", "4455", "33,34", "09/06/2026", "DINHEIRO",
                                impressao.impressoes[0].valores.value(0)}),
              QStringList{});
    EXPECT_TRUE(f->tbImprimir->Enabled());
}

TEST_F(TelaReceber, TheSearchLoadsTheChosenTitleAndKeepsItsColumn)
{
    auto f = Tela();
    Lanca(*f, QDate(2026, 4, 10));
    // `ColunaBusca` is static and outlives each dialog, so the second dialog opens on column 9,
    // the column chosen in the first.
    TFormCRecebBusca::ColunaBusca = 0;
    for (int vez = 0; vez < 2; ++vez) {
        TFormCRecebBusca b;
        b.Show();
        b.CheckQData->SetChecked(true);
        b.Selecionar();
        EXPECT_EQ(b.DBGrid1->SelectedIndex(), vez == 0 ? 0 : 9);
        EXPECT_EQ(b.QueryLoc.RecordCount(), 3);
        if (vez == 0) {
            // Typing in the partner's column searches and orders by it.
            b.DBGrid1->SetSelectedIndex(9);
            // Typed letters are upper-cased and search the partner column, ordered by `PARDES
            // DESC`. A 'Z' leaves no rows, and a backspace removes it again.
            for (QChar c : QStringLiteral("cli cin"))
                b.Digita(c);
            EXPECT_EQ(b.Digitado(), "CLI CIN");
            EXPECT_TRUE(b.QueryLoc.SQL.Text().contains("ORDER BY PARDES DESC")) << b.QueryLoc.SQL.Text().toStdString();
            EXPECT_EQ(b.QueryLoc.RecordCount(), 3);
            b.Digita(QChar(u'Z'));
            EXPECT_EQ(b.QueryLoc.RecordCount(), 0);
            b.Digita(QChar(u'\b'));
            EXPECT_EQ(b.QueryLoc.RecordCount(), 3);
        }
    }

    // Choosing a row drops a new title without a question for the one chosen.
    f->Novo();
    kv::ModalScript script;
    // `Escolher` takes the selected row. The one shown entry is this search dialog, so dropping
    // the new title asked nothing.
    script.with<TFormCRecebBusca>([](TFormCRecebBusca &b) {
        b.CheckQData->SetChecked(true);
        b.Selecionar();
        b.Escolher();
    });
    f->Buscar();
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(f->Lancamento->Titulo->QCPR.State(), dsBrowse);
    EXPECT_EQ(f->Lancamento->Titulo->QCPR.FieldByName("cprcod")->AsInteger(), 701);
    EXPECT_EQ(f->Lancamento->QuantidadeParcelas(), 3);
}

TEST_F(TelaReceber, TheSummaryTotalsOpenAgainstReceivedAndChartsThem)
{
    // Received amounts are value + interest − discount: 50 + 5 − 1 = 54 and 30 + 5 − 1 = 34,
    // giving 88 paid against the 100 open on 901. Documents 904 and 905 appear in neither total.
    Documento(901, "LA", 1, "100");
    Documento(902, "BA", 1, "50");
    Documento(903, "BA", 2, "30");
    Documento(904, "EX", 1, "70");
    Documento(905, "LA", 1, "20", "CPF");
    tdb.exec("update doc set docdbai = '2026-03-15 10:00', docjurosb = 5, docdescb = 1 where docsta = 'BA'");
    auto f = Tela();
    // Each bar set reads as its label followed by its first value.
    const auto barras = [&f] {
        QStringList b;
        for (QAbstractSeries *s : f->Grafico->chart()->series())
            for (QBarSet *set : static_cast<QBarSeries *>(s)->barSets())
                b << set->label() + " " + QString::number(set->at(0));
        return b.join(u',');
    };

    // An empty period.
    f->DTPRes1->SetDate(QDate(2025, 1, 1));
    f->DTPRes2->SetDate(QDate(2025, 1, 31));
    // Over an empty period the totals are zero, no series is drawn, and exporting refuses.
    f->SelecionarResumo();
    EXPECT_EQ(f->LabelTotais->Caption(),
              "Total de Resgistros: 0         Total em Aberto: 0,00        Total Pago: 0,00");
    EXPECT_EQ(barras(), "");
    {
        kv::ModalScript script;
        script.press("&OK");
        f->ExportarResumo();
        EXPECT_EQ(script.last().text.section('\n', 1), "Não há o que ser Exportado!");
    }

    // March: one open, two received with interest and without discount.
    f->DTPRes1->SetDate(QDate(2026, 3, 1));
    f->DTPRes2->SetDate(QDate(2026, 3, 31));
    const struct {
        int agrupar;
        const char *linhas;
    } casos[] = {
        {0, "1 DINHEIRO 100 54|2 BOLETO BANCO 0 34"},
        {1, "2026 3 15 0 88|2026 3 30 100 0"},
        {2, "2026 3 100 88"},
        {3, "2026 100 88"},
    };
    for (const auto &c : casos) {
        // Grouping 0 is by document type, 1 by day (the 15th holds the 88 received, the 30th holds
        // the 100 open), 2 by month and 3 by year.
        f->ComboAgrupar->SetItemIndex(c.agrupar);
        f->SelecionarResumo();
        TQuery *r = f->Resumo();
        QStringList linhas;
        for (r->First(); !r->Eof(); r->Next()) {
            QStringList l;
            for (int i = 0; i < r->FieldCount(); ++i)
                l << r->Fields()[i]->AsString();
            linhas << l.join(u' ');
        }
        EXPECT_EQ(linhas.join(u'|'), c.linhas) << c.agrupar;
        EXPECT_EQ(r->FieldByName("valor_aberto")->DisplayLabel(), "Valor em Aberto");
    }
    EXPECT_EQ(barras(), "ABERTOS 100,QUITADOS 88");
    EXPECT_EQ(f->LabelTotais->Caption(),
              "Total de Resgistros: 1         Total em Aberto: 100,00        Total Pago: 88,00");

    // A partner limits everything.
    f->EditResPar->SetText("51");
    // Partner 51 has no documents, so the summary is empty.
    f->SelecionarResumo();
    EXPECT_EQ(f->Resumo()->RecordCount(), 0);
}

} // namespace
