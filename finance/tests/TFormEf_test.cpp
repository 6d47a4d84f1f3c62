// The settlement screen, headless: the loadings list and the documents of a
// loading with their summaries over invoices, service invoices and CT-e; the
// checks on the marked documents; documents without titles settled by the
// confirmation alone; the split tab's documents and its settlement; the two
// prints; the question on closing.

#include "finance/receivables/TFormEf.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/TRelatorioJasper.h"
#include "finance/receivables/DesdobramentoEfetivacao.h"
#include "finance/tests/ApoioEfetivacao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/TFormMensSenha.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Fixture that joins the gtest fixture with the settlement database helper. Each test gets the
// rows seeded below, adds its own rows, opens the screen with abre and reaches tab 1 through
// documentos.
struct TelaEfetivacao : ::testing::Test, kv::test::BancoEfetivacao {
    // QPointer clears itself when the TFormEf is destroyed elsewhere, so the destructor never
    // deletes an object that is already gone.
    QPointer<TFormEf> tela;

    TelaEfetivacao()
    {
        // Loading 900: invoice 7001 with two open instalments (its CT-e 30
        // stamped, no title), invoices 7002 and 7006 without titles (7002
        // carries the service invoice 20, whose one instalment is settled
        // into document 960), 7004 cancelled. Loading 901: invoice 7005 of
        // customer 51, stamped. Loading 902 is deleted.
        Nota(7001, "150");
        // Title 1's two instalments, 100 and 50, add up to invoice 7001's 150, so 7001 counts as
        // two open instalments worth 150 in the summaries.
        Titulo(1, 7001);
        Parcela(1, 1, "100", 12);
        Parcela(1, 2, "50", 13);
        Nota(7002, "80");
        Nota(7006, "20");
        // 7004 is cancelled by the update below; the loadings totals leave it out, while tab 1
        // with every situation still lists it as CANCELADO.
        Nota(7004, "999");
        // The fourth argument is the return credit, zero here; 7008 in later tests is given 15.
        // The fifth puts 7005 on loading 901 instead of 900.
        Nota(7005, "60", 51, "0", 901);
        // Loading 902 is inserted below with status 'EX', so 7007 appears in none of the loadings
        // lists.
        Nota(7007, "10", 50, "0", 902);
        // The sequences are moved so that documents and movements created by the screen get codes
        // above 1000 and 500; the tests tell new documents apart with doccod > 1000. The fun row
        // gives user 101 register 1, which abre shows in EditCxCod. The md5 password is what the
        // password dialogs are answered with.
        tdb.exec(R"(update nf set nfsta = 'EX' where nfcod = 7004;
                    update nf set nfefetusuparcod = 101, nfefetdt = '2026-03-21 10:00' where nfcod = 7005;
                    update nf set nfctecod = 30 where nfcod = 7001;
                    update nf set nfservcod = 20 where nfcod = 7002;
                    insert into car (carcod, carempparcod, carnum, carsta, carmotparcod, carcadhorario) values
                      (901, 10, 2, 'AT', 70, '2026-03-21 08:00'), (902, 10, 3, 'EX', 70, '2026-03-22 08:00');
                    insert into serv (servcod, servempparcod, servnfnum, servsta, servopnfcod, servcliparcod, servtccod,
                                      servvltotal, servcadhorario) values
                      (20, 10, 20, 'FT', 301, 50, 12, 40, '2026-03-20 09:00');
                    insert into nfeserv (nfeservservcod, nfeserv_infprot_nprot) values (20, '135000000000020');
                    insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cpr_conta_id, cpr_cc_id,
                                     cprservcod) values (10, 3, 'CRC', 50, 50, 1, 3, 20);
                    insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta) values
                      (10, 3, 1, 40, 12, 'E');
                    insert into doc (docempparcod, doccod, docsta, docv, doctccod) values (10, 960, 'BA', 40, 12);
                    insert into cde values (10, 3, 1, 960);
                    insert into cte (ctecod, cteempparcod, ctenum, ctesta, cteopnfcod, ctedestparcod, ctetccod, ctevl,
                                     ctecadhorario, cteefetusuparcod, cteefetdt) values
                      (30, 10, 30, 'AU', 301, 50, 13, 25, '2026-03-20 09:00', 101, '2026-03-21 10:00');
                    insert into ctexml (ctexmlctecod, ctexml_infprot_nprot) values (30, '135000000000030');
                    insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 1);
                    update usu set ususenha = md5('segredo') where usuid = 1;
                    select setval('seq_doc', 1000); select setval('seq_cxmv', 500);)");
    }
    // Both print hooks are global, and the prints test sets one with a lambda that captures a
    // local list by reference. Resetting them here keeps later tests from calling into a dead
    // capture.
    ~TelaEfetivacao() override
    {
        // data() is null when the screen is already gone, and delete on a null pointer does
        // nothing.
        delete tela.data();
        kv::ExecutaRelatorioJasperHook = nullptr;
        kv::MostraGerenciadorImpressao = nullptr;
    }
    // Creates the screen and shows it active. Tests that need extra rows insert them before
    // calling this.
    TFormEf *abre()
    {
        tela = new TFormEf;
        kv::test::showActive(tela);
        return tela;
    }
    // Rows of a list, each "col:col:..." of the columns given.
    static QString linhas(TDataSet &ds, std::initializer_list<const char *> colunas)
    {
        QStringList saida;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList l;
            for (const char *c : colunas)
                l << ds.FieldByName(QString::fromLatin1(c))->AsString();
            saida << l.join(QLatin1Char(':'));
        }
        // Leaves the cursor on the first row rather than past the end, so a following read or edit
        // of the current record starts there.
        ds.First();
        return saida.join(QLatin1Char(' '));
    }
    // Tab 1 of loading 900 with the situation and the marks given.
    void documentos(int situacao, std::initializer_list<int> marcados, int empresa = 10)
    {
        tela->EditEmpCod->SetText(empresa ? QString::number(empresa) : QString());
        // Index 2 lists pending and settled loadings together, as the loadings test shows for 900
        // and 901, so 900 is found whatever its state.
        tela->RGSituacaoCar->SetItemIndex(2);
        tela->tbSelecionarClick(nullptr);
        // A failed ASSERT here returns only from this helper; the calling test goes on and fails
        // on its own expectations.
        ASSERT_TRUE(tela->QueryCar.Locate(QStringLiteral("carcod"), 900));
        // The situation is set before the double-click, so the documents are first read with it
        // already applied.
        tela->RGSituacao->SetItemIndex(situacao);
        tela->DBGridCarDblClick(nullptr);
        for (tela->QueryDoc.First(); !tela->QueryDoc.Eof(); tela->QueryDoc.Next())
            if (std::count(marcados.begin(), marcados.end(), tela->QueryDoc.FieldByName("codigo")->AsInteger())) {
                tela->QueryDoc.Edit();
                tela->QueryDoc.FieldByName("chk")->SetAsString("X");
                tela->QueryDoc.Post();
            }
    }
    // Joins the text corpo gives for each dialog shown under the script, in the order shown, with
    // " | "; an empty string when none was shown.
    static QString mostrado(const kv::ModalScript &roteiro)
    {
        QStringList textos;
        for (const kv::ShownDialog &d : roteiro.shown())
            textos << corpo(d);
        return textos.join(QStringLiteral(" | "));
    }
};

TEST_F(TelaEfetivacao, TheLoadingsListSumsEachLoadingsDocumentsBySituation)
{
    abre();
    // Register 1 comes from the fun row seeded for user 101.
    EXPECT_EQ(tela->EditCxCod->Text(), "1");  // the employee's register
    EXPECT_EQ(tela->EditEmpCod->Text(), "10");
    const struct {
        int situacao;
        const char *nota;
        const char *cliente;
        const char *linhas;
        const char *rodape;
    } casos[] = {
        // 900: 7001 (150, open), 7002 (80) and 7006 (20) unstamped, SE 20
        // (40, settled), CT 30 (25, stamped); the cancelled 7004 left out.
        {0, "", "", "900:6:2:315:65:250:PENDENTE:SETENTA:ENTREGA CENTRO", "01|315,00"},
        {1, "", "", "901:1:1:60:60:0:EFETIVADO:SETENTA:", "01|60,00"},
        {2, "", "", "901:1:1:60:60:0:EFETIVADO:SETENTA: 900:6:2:315:65:250:PENDENTE:SETENTA:ENTREGA "
                    "CENTRO",
         "02|375,00"},
        {2, "7005", "", "901:1:1:60:60:0:EFETIVADO:SETENTA:", "01|60,00"},
        {2, "", "51", "901:1:1:60:60:0:EFETIVADO:SETENTA:", "01|60,00"},
    };
    // Worked for 900. qttit 6 is the two instalments of 7001 plus 7002, 7006, SE 20 and CT 30. vl
    // 315 = 150+80+20+40+25. vlefet 65 = SE 20's 40 + CT 30's 25. vlaberto 250 = 315-65. The
    // footer "02|375,00" is both loadings, 315+60.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.linhas);
        // Each case sets all three filters, so an invoice or customer filter from one case does
        // not carry into the next.
        tela->RGSituacaoCar->SetItemIndex(c.situacao);
        tela->EditNumNF->SetText(QLatin1String(c.nota));
        tela->EditCliCod->SetText(QLatin1String(c.cliente));
        tela->tbSelecionarClick(nullptr);
        EXPECT_EQ(linhas(tela->QueryCar, {"carcod", "qttit", "qttitefet", "vl", "vlefet", "vlaberto", "situacao",
                                          "motorista", "carobs"}),
                  QLatin1String(c.linhas));
        // Panel 1 holds the number of loadings listed and panel 3 their total value.
        EXPECT_EQ(tela->StatusBarCar->Panels(1)->Text() + "|" + tela->StatusBarCar->Panels(3)->Text(),
                  QLatin1String(c.rodape));
    }
}

TEST_F(TelaEfetivacao, TheDocumentsOfTheChosenLoadingWithTheirSummaries)
{
    abre();
    // Situation 3 shows every document, the cancelled 7004 included.
    documentos(3, {});
    EXPECT_EQ(tela->Carregamento(), 900);
    EXPECT_EQ(linhas(tela->QueryDoc, {"tipo", "codigo", "numero", "temconta", "situacao", "qttit", "qttitefet", "vl",
                                      "vlefet", "tcdes", "nprotocolo"}),
              "CT:30:30:N:EFETIVADO:1:1:25:25:BOLETO:135000000000030 "
              "NF:7001:7001:S:PENDENTE:2:0:150:0:BOLETO: NF:7002:7002:N:PENDENTE:1:0:80:0:BOLETO: "
              "NF:7004:7004:N:CANCELADO:1:0:999:0:BOLETO: NF:7006:7006:N:PENDENTE:1:0:20:0:BOLETO: "
              "SE:20:20:S:EFETIVADO:1:1:40:40:A VISTA:135000000000020");
    // By the documents' collection type, by the documents they were split
    // into, and by operation (instalments counted, documents with titles).
    EXPECT_EQ(linhas(tela->QueryResCob, {"tcdes", "qtde", "qtdeefet", "valor", "valorefet"}),
              "A VISTA:1:1:40:40 BOLETO:2:0:150:0");
    EXPECT_EQ(linhas(tela->QueryResDesd, {"tcdes", "qtde", "valor"}), "A VISTA:1:40");
    // Operation 301 counts three instalments (7001's two and SE 20's one) worth 150+40 = 190, with
    // SE 20's 40 settled. CT 30 has no title and is left out.
    EXPECT_EQ(linhas(tela->QueryResOp, {"natureza", "qttit", "qttitefet", "vl", "vlefet"}), "VE-301:3:1:190:40");
    // The same 315/65/250 as the loadings list: the cancelled 7004's 999 is left out of the totals
    // even while it is listed.
    EXPECT_EQ(tela->LabelTotal->Caption() + "|" + tela->LabelTotalEfet->Caption() + "|"
                  + tela->LabelTotalPendente->Caption(),
              "Total: 315,00|Total Efet: 65,00|Total Pendente: 250,00");
    // The filters of the tab.
    tela->RGOrigem->SetItemIndex(2);
    EXPECT_EQ(linhas(tela->QueryDoc, {"tipo", "codigo"}), "SE:20");
    tela->RGOrigem->SetItemIndex(0);
    // Pending only: SE 20 and CT 30 are settled and 7004 is cancelled, so three invoices remain.
    tela->RGSituacao->SetItemIndex(0);
    EXPECT_EQ(linhas(tela->QueryDoc, {"codigo"}), "7001 7002 7006");
}

TEST_F(TelaEfetivacao, TheMarkedDocumentsAreCheckedBeforeSettlingOrSplitting)
{
    // Invoice 7003 of company 20 on the loading; 7008 with a title and a
    // return credit; 7009 not authorised.
    Nota(7003, "30");
    Titulo(4, 7003);
    Parcela(4, 1, "30", 13);
    Nota(7008, "70", 50, "15");
    Titulo(5, 7008);
    Parcela(5, 1, "70", 13);
    // Moves 7003, its title and its instalment to company 20. With company 10 typed they would not
    // be listed, so the two-companies case passes company 0.
    tdb.exec("update nf set nfempparcod = 20 where nfcod = 7003; update cpr set cprempparcod = 20 where cprcod = 4;"
             "update cprpg set cprpgcprempparcod = 20 where cprpgcprcod = 4");
    abre();
    const struct {
        const char *caso;
        int situacao;
        std::initializer_list<int> marcados;
        bool desdobrar;
        int empresa;
        const char *recusa;
    } casos[] = {
        {"nothing marked", 0, {}, false, 10, "Selecione pelo menos um item para efetivação"},
        {"not the pending documents", 3, {7002}, false, 10, "Selecione apenas Notas pendentes."},
        {"with and without titles", 0, {7001, 7002}, false, 10,
         "Não é possível efetivar notas Com contas e Sem contas simultaneamente."},
        {"two companies", 0, {7001, 7003}, false, 0, "Não é possível efetivar notas de Empresas diferentes."},
        {"without titles, split", 0, {7002}, true, 10,
         "Não é possível desdobrar notas Sem contas (Bonificação/Simples Remessa/Troca)."},
        // The credit of 7008 counts though 7008 is not the last row marked.
        {"a return credit among several", 0, {7008, 7001}, true, 10,
         "Não é possível desdobrar notas com Devolução simultaneamente."},
    };
    // Each case builds tab 1 again through documentos before marking its own rows, then answers OK
    // to the single refusal and compares its exact text.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        documentos(c.situacao, c.marcados, c.empresa);
        kv::ModalScript roteiro;
        roteiro.press("&OK");
        // Splitting is requested by moving to page 2 and calling the change handler, as a user's
        // tab click would. A refusal puts the control back on page 1, which is checked at once and
        // again after the message.
        if (c.desdobrar) {
            tela->PageControl1->SetActivePageIndex(2);
            tela->PageControl1Change(nullptr);
            EXPECT_EQ(tela->PageControl1->ActivePageIndex(), 1);
        } else {
            tela->tbEfetivar->Click();
        }
        EXPECT_EQ(mostrado(roteiro), QString::fromUtf8(c.recusa));
        EXPECT_EQ(tela->PageControl1->ActivePageIndex(), 1);
    }
    // A company that issues NF-e settles no invoice without its protocol;
    // each one is named.
    tdb.exec("update conf set conf_usa_nfe = 'S' where confempparcod = 10; update opnf set opnfsta = 'GC'");
    documentos(0, {7002, 7006});
    kv::ModalScript roteiro;
    roteiro.press("&OK");
    tela->tbEfetivar->Click();
    EXPECT_EQ(mostrado(roteiro), "Não é possível efetivar Itens que ainda não foram enviadas para receita.\nNF 7002\nNF "
                                 "7006");
    // Only 7005, stamped by the fixture, carries a settling user, so the refusal stamped nothing.
    EXPECT_EQ(noBanco("select count(*) from nf where nfefetusuparcod is not null"), "1");
}

TEST_F(TelaEfetivacao, DocumentsWithoutTitlesAreSettledByTheConfirmationAlone)
{
    abre();
    documentos(0, {7002, 7006});
    // Counts of documents, history rows and movements plus the joined instalment statuses.
    // Comparing them after the settlement shows that documents without titles write none of these.
    const QString antes = noBanco("select concat_ws(' ', (select count(*) from doc), (select count(*) from docs), "
                                  "(select count(*) from cxmv), (select string_agg(cprpgsta, '') from cprpg))");
    kv::ModalScript roteiro;
    // "Sim" confirms the settlement and "OK" closes the success message.
    roteiro.press("&Sim").press("&OK");
    tela->tbEfetivar->Click();
    // It says what it settled, with the loading's number.
    EXPECT_EQ(mostrado(roteiro), "Tem certeza que deseja efetivar as notas sem conta selecionadas? | Efetivação do "
                                 "carregamento 900 gravada com sucesso: 2 nota(s) sem conta.");
    // 7002 and 7006 get user 101 and one shared settlement time; 7005 keeps the stamp it had.
    EXPECT_EQ(noBanco("select string_agg(nfcod || ':' || nfefetusuparcod || ':' || nfefetdt, ' ' order by nfcod) "
                      "from nf where nfefetusuparcod is not null"),
              "7002:101:2026-03-25 14:30:00 7005:101:2026-03-21 10:00:00 7006:101:2026-03-25 14:30:00");
    EXPECT_EQ(noBanco("select concat_ws(' ', (select count(*) from doc), (select count(*) from docs), (select count(*) "
                      "from cxmv), (select string_agg(cprpgsta, '') from cprpg))"),
              antes);
    // The tab is read again: nothing of them is pending any more.
    EXPECT_EQ(linhas(tela->QueryDoc, {"codigo"}), "7001");
}

TEST_F(TelaEfetivacao, TheSplitTypesDocumentsForTheDifferenceAndSettlesThem)
{
    abre();
    documentos(0, {7001});
    tela->PageControl1->SetActivePageIndex(2);
    tela->PageControl1Change(nullptr);
    ASSERT_EQ(tela->PageControl1->ActivePageIndex(), 2);
    kv::DesdobramentoEfetivacao &d = tela->Desdobramento();
    // Both instalments are listed unmarked, with the amounts 100 and 50 of title 1.
    EXPECT_EQ(linhas(d.QueryParcelas, {"parcela", "cprpgv", "check"}), "7001-1/1:100: 7001-1/2:50:");
    // The first instalment marked; the first document takes its text and
    // the whole difference.
    d.QueryParcelas.First();
    d.MarcaParcela();
    // Status bar 2 shows one instalment marked and its 100,00.
    EXPECT_EQ(tela->StatusBar2->Panels(1)->Text() + "|" + tela->StatusBar2->Panels(3)->Text(), "01|100,00");
    ASSERT_TRUE(d.InsereDocumento());
    EXPECT_EQ(d.QueryDocumentos.FieldByName("docparc")->AsString(), "1/3");
    EXPECT_EQ(d.QueryDocumentos.FieldByName("docv")->AsString(), "100");
    // Cutting the first document to 60 leaves 100-60 = 40 to split, shown in status bar 4.
    d.QueryDocumentos.FieldByName("docv")->SetAsDecimal(kv::Decimal(60));
    d.QueryDocumentos.Post();
    EXPECT_EQ(tela->StatusBar4->Panels(3)->Text(), "40,00");
    // The next one the rest, with the next ordinal.
    ASSERT_TRUE(d.InsereDocumento());
    EXPECT_EQ(d.QueryDocumentos.FieldByName("docparc")->AsString(), "2");
    EXPECT_EQ(d.QueryDocumentos.FieldByName("docv")->AsString(), "40");
    // The first document keeps collection type 12 from the instalment; this one is given 13, as
    // the rows written show.
    d.QueryDocumentos.FieldByName("doctccod")->SetAsInteger(13);
    d.QueryDocumentos.Post();
    EXPECT_EQ(tela->StatusBar4->Panels(3)->Text(), "0,00");
    {
        // Nothing left to split: a new row is refused and stays unposted.
        kv::ModalScript roteiro;
        roteiro.press("&OK");
        // With 0 left the insert is refused but the row stays in insert state, hence the Cancel;
        // otherwise the empty row would still be pending when the settlement posts.
        EXPECT_FALSE(d.InsereDocumento());
        EXPECT_EQ(mostrado(roteiro), "O valor do Documento deve ser maior que zero.");
        d.QueryDocumentos.Cancel();
    }
    {
        kv::ModalScript roteiro;
        // "Sim" to the question and "OK" to the success message.
        roteiro.press("&Sim").press("&OK");
        tela->tbEfetivar->Click();
        EXPECT_EQ(mostrado(roteiro), "Deseja efetivar estas parcelas? | Efetivação do carregamento 900 gravada com "
                                     "sucesso: 1 parcela(s), total 100,00.");
    }
    // Instalment 1/1 is settled, 1/2 is still open and the service invoice's 3/1 is unchanged.
    EXPECT_EQ(Parcelas(), "1/1E 1/2A 3/1E");
    // The two documents keep the values and types typed, and both carry loading 900 and register
    // 1.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', docsta, docv, doctccod, docparc, doccarcod, docefetcxcod), ' | ' "
                      "order by doccod) from doc where doccod > 1000"),
              "BA 60 12 1/3 900 1 | LA 40 13 2 900 1");
    // Both new documents are linked to title 1.
    EXPECT_EQ(noBanco("select count(*) from cde where cdecprpgcprcod = 1"), "2");
    // Back on tab 1, read again.
    EXPECT_EQ(tela->PageControl1->ActivePageIndex(), 1);
    // Back on tab 1, 7001 now shows the 100 it had settled.
    EXPECT_EQ(linhas(tela->QueryDoc, {"codigo", "vlefet"}), "7001:100 7002:0 7006:0");
}

TEST_F(TelaEfetivacao, SettlingOnTab1OpensTheSplitWithEverythingMarkedAndSettlesItByWriteOff)
{
    abre();
    documentos(0, {7001});
    // With a titled invoice marked, the settle button opens the split instead of settling, and
    // every instalment is marked with a payment date filled in.
    tela->tbEfetivar->Click();
    ASSERT_EQ(tela->PageControl1->ActivePageIndex(), 2);
    EXPECT_EQ(linhas(tela->Desdobramento().QueryParcelas, {"check", "cprpgdpag"}),
              "X:25/03/2026 X:25/03/2026");
    // Opening the split writes no document.
    EXPECT_EQ(noBanco("select count(*) from doc where doccod > 1000"), "0");
    kv::ModalScript roteiro;
    roteiro.press("&Sim").press("&OK");
    tela->tbEfetivar->Click();
    EXPECT_EQ(mostrado(roteiro), "Deseja efetivar estas parcelas? | Efetivação do carregamento 900 gravada com "
                                 "sucesso: 2 parcela(s), total 150,00.");
    // Both instalments settled; the documents written carry the instalments' 100 and 50, and the
    // invoice is stamped with user 101.
    EXPECT_EQ(Parcelas(), "1/1E 1/2E 3/1E");
    EXPECT_EQ(noBanco("select string_agg(docsta || ' ' || docv, ' | ' order by doccod) from doc where doccod > 1000"),
              "BA 100 | LA 50");
    EXPECT_EQ(noBanco("select nfefetusuparcod from nf where nfcod = 7001"), "101");
}

TEST_F(TelaEfetivacao, TheGuarantorStampIsUndoneWithAFailedRenegotiation)
{
    // Instalment 1/1 was linked to document 961 by a bank return.
    tdb.exec("insert into doc (docempparcod, doccod, docsta, docv) values (10, 961, 'LA', 100);"
             "insert into cde values (10, 1, 1, 961)");
    abre();
    documentos(0, {7001});
    tela->PageControl1->SetActivePageIndex(2);
    tela->PageControl1Change(nullptr);
    kv::DesdobramentoEfetivacao &d = tela->Desdobramento();
    d.QueryParcelas.First();
    d.MarcaParcela();
    {
        kv::ModalScript roteiro;
        // The password dialog is answered with the right password. Only that dialog appears: no
        // message follows the insert.
        roteiro.answer(kv::ModalAnswer::with<TFormMensSenha>([](TFormMensSenha &f) { f.EditSenha->SetText("segredo"); }))
            .press("&OK");
        ASSERT_TRUE(d.InsereDocumento());
        EXPECT_EQ(roteiro.shown().size(), 1u);
    }
    d.QueryDocumentos.Post();
    // The change account is missing: the change posting fails after the
    // stamp.
    tdb.exec("create function falha_cxmv() returns trigger language plpgsql as $$ begin raise exception 'caixa "
             "recusado'; end $$; create trigger falha_cxmv before insert on cxmv for each row execute function "
             "falha_cxmv();");
    kv::ModalScript roteiro;
    roteiro.press("&Sim").press("&OK");
    tela->tbEfetivar->Click();
    EXPECT_TRUE(mostrado(roteiro).contains("caixa recusado")) << mostrado(roteiro).toStdString();
    // 961's guarantor is back to empty and no instalment changed, so the earlier steps of the
    // attempt were undone too.
    EXPECT_EQ(noBanco("select coalesce(docavalistaparcod, 0) from doc where doccod = 961"), "0");
    EXPECT_EQ(Parcelas(), "1/1A 1/2A 3/1E");
    // Without the trigger the same split settles on a second click, and 961 gets guarantor 10.
    tdb.exec("drop trigger falha_cxmv on cxmv");
    roteiro.press("&Sim").press("&OK");
    tela->tbEfetivar->Click();
    EXPECT_EQ(noBanco("select docavalistaparcod from doc where doccod = 961"), "10");
    EXPECT_EQ(Parcelas(), "1/1E 1/2A 3/1E");
}

TEST_F(TelaEfetivacao, TheSplitKeepsTheReturnCreditWithinWhatTheInvoiceHolds)
{
    // Invoice 7008 holds 15 of return credit over instalments of 10 (cash)
    // and 60 (bank slip).
    Nota(7008, "70", 50, "15");
    Titulo(5, 7008);
    Parcela(5, 1, "10", 12);
    Parcela(5, 2, "60", 13);
    abre();
    documentos(0, {7008});
    tela->PageControl1->SetActivePageIndex(2);
    tela->PageControl1Change(nullptr);
    ASSERT_EQ(tela->PageControl1->ActivePageIndex(), 2);
    kv::DesdobramentoEfetivacao &d = tela->Desdobramento();
    TQuery &docs = d.QueryDocumentos;
    // Panel (2, 6) shows the 15 of return credit still to split before anything is marked.
    EXPECT_EQ(d.Painel(2, 6), "15,00");
    d.QueryParcelas.First();
    // Marks the 10 instalment and posts a document for it.
    d.MarcaParcela();
    ASSERT_TRUE(d.InsereDocumento());
    docs.Post();
    {
        // 10 marked cannot carry the 15 still to split.
        const QString antes = Tudo();
        kv::ModalScript roteiro;
        roteiro.press("&Sim").press("&OK");
        tela->tbEfetivar->Click();
        EXPECT_EQ(mostrado(roteiro), "Deseja efetivar estas parcelas? | O valor restante das parcelas não efetivadas é "
                                     "menor que o valor da devolução que ainda deve ser desdobrada.\nVl não efetivada: "
                                     "10,00\nVl devolução    : 15,00");
        EXPECT_EQ(Tudo(), antes);
    }
    d.QueryParcelas.Next();
    // The second instalment is marked. The next document proposes 60: 70 marked less the 10
    // already posted.
    d.MarcaParcela();
    // A return-credit document is cut down to the credit still to split.
    ASSERT_TRUE(d.InsereDocumento());
    EXPECT_EQ(docs.FieldByName("docv")->AsString(), "60");
    // SaiCobranca cuts the document to the 15 of credit left, and panel (4, 6) drops to 0,00.
    docs.FieldByName("doctccod")->SetAsInteger(15);
    d.SaiCobranca();
    EXPECT_EQ(docs.FieldByName("docv")->AsString(), "15");
    EXPECT_EQ(d.Painel(4, 6), "0,00");
    docs.Post();
    ASSERT_TRUE(d.InsereDocumento());
    // The next document takes 60-15 = 45.
    EXPECT_EQ(docs.FieldByName("docv")->AsString(), "45");
    {
        // More return credit than the invoice holds, and customer credit
        // beside a return-credit document: refused, the cell emptied.
        kv::ModalScript roteiro;
        // One OK for each refusal. A second return-credit document of 20 would make 15+20 = 35
        // against the 15 available, so SaiValor empties the value; customer credit on a
        // return-credit document is refused and emptied as well.
        roteiro.press("&OK").press("&OK");
        docs.FieldByName("doctccod")->SetAsInteger(15);
        docs.FieldByName("docv")->SetAsDecimal(kv::Decimal(20));
        d.SaiValor();
        EXPECT_TRUE(docs.FieldByName("docv")->IsNull());
        docs.FieldByName("docbaicredcli")->SetAsDecimal(kv::Decimal(5));
        EXPECT_FALSE(d.SaiCredito(QStringLiteral("docbaicredcli")));
        EXPECT_TRUE(docs.FieldByName("docbaicredcli")->IsNull());
        EXPECT_EQ(mostrado(roteiro), "Saldo para devolução insuficiente.\nSaldo disponível: 15,00\nValor Lançado   : "
                                     "35,00 | Não possível utilizar crédiito de cliente em cobranças de devolução.");
    }
    // Restores type 13 and 45 so that the split adds up to 70 again before settling.
    docs.FieldByName("doctccod")->SetAsInteger(13);
    docs.FieldByName("docv")->SetAsDecimal(kv::Decimal(45));
    docs.Post();
    kv::ModalScript roteiro;
    roteiro.press("&Sim").press("&OK");
    tela->tbEfetivar->Click();
    EXPECT_EQ(mostrado(roteiro), "Deseja efetivar estas parcelas? | Efetivação do carregamento 900 gravada com "
                                 "sucesso: 2 parcela(s), total 70,00.");
    // Three documents, 10+15+45 = 70, the two instalments.
    EXPECT_EQ(Documentos(), "BA 10 12 | BA 15 15 | LA 45 13");
    // The invoice's return credit is used up to 0 and the invoice is stamped with user 101.
    EXPECT_EQ(noBanco("select nfvlcreddevol::float8 || ' ' || coalesce(nfefetusuparcod, 0) from nf where nfcod = 7008"),
              "0 101");
}

TEST_F(TelaEfetivacao, SplittingSeveralDocumentsTakesThePasswordAndCustomerCreditWithinTheBalance)
{
    Nota(7003, "30");
    Titulo(4, 7003);
    Parcela(4, 1, "30", 13);
    // Gives customer 50 a credit that the split reads as 10, as the refusal below shows.
    tdb.exec("insert into clicred values (1, 50, 10, '2026-03-01', 101, 'C', 'CREDITO ANTIGO', null);"
             "select setval('seq_clicred', 1)");
    abre();
    // Two invoices marked; here the document insert asks for a password, so both answers are
    // tried.
    documentos(0, {7001, 7003});
    tela->PageControl1->SetActivePageIndex(2);
    tela->PageControl1Change(nullptr);
    ASSERT_EQ(tela->PageControl1->ActivePageIndex(), 2);
    kv::DesdobramentoEfetivacao &d = tela->Desdobramento();
    TQuery &docs = d.QueryDocumentos;
    d.QueryParcelas.First();
    d.MarcaParcela();
    // Builds an answer that types the given password into the password dialog.
    const auto senha = [](const char *texto) {
        return kv::ModalAnswer::with<TFormMensSenha>(
            [texto](TFormMensSenha &f) { f.EditSenha->SetText(QString::fromLatin1(texto)); });
    };
    {
        kv::ModalScript roteiro;
        // A wrong password shows "Senha Incorreta!" as a second dialog, and no document row is
        // left.
        roteiro.answer(senha("errada")).press("&OK").press("&OK");
        EXPECT_FALSE(d.InsereDocumento());
        ASSERT_EQ(roteiro.shown().size(), 2u);
        EXPECT_EQ(corpo(roteiro.shown()[1]), "Senha Incorreta!");
        EXPECT_EQ(docs.RecordCount(), 0);
    }
    {
        kv::ModalScript roteiro;
        roteiro.answer(senha("segredo")).press("&OK");
        ASSERT_TRUE(d.InsereDocumento());
        ASSERT_EQ(roteiro.shown().size(), 1u);
        EXPECT_EQ(roteiro.shown().front().dialogClass, "TFormMensSenha");
    }
    // The customer holds 10 of credit: 20 is refused, 8 leaves 2.
    {
        kv::ModalScript roteiro;
        roteiro.press("&OK");
        docs.FieldByName("docbaicredcli")->SetAsDecimal(kv::Decimal(20));
        EXPECT_FALSE(d.SaiCredito(QStringLiteral("docbaicredcli")));
        EXPECT_TRUE(docs.FieldByName("docbaicredcli")->IsNull());
        EXPECT_EQ(mostrado(roteiro), "Crédito insuficiente para esse cliente. ");
    }
    docs.FieldByName("docbaicredcli")->SetAsDecimal(kv::Decimal(8));
    EXPECT_TRUE(d.SaiCredito(QStringLiteral("docbaicredcli")));
    // Of the customer's 10 of credit, 8 is used and panel (3, 6) shows 10-8 = 2.
    EXPECT_EQ(d.Painel(3, 6), "2,00");
    // 92 in value plus 8 in credit makes the 100 of the marked instalment.
    docs.FieldByName("docv")->SetAsDecimal(kv::Decimal(92));
    docs.Post();
    kv::ModalScript roteiro;
    roteiro.press("&Sim").press("&OK");
    tela->tbEfetivar->Click();
    EXPECT_EQ(mostrado(roteiro), "Deseja efetivar estas parcelas? | Efetivação do carregamento 900 gravada com "
                                 "sucesso: 1 parcela(s), total 100,00.");
    // The customer's balance is reduced to 2 by the settlement.
    EXPECT_EQ(noBanco("select clicred from cli where cliparcod = 50"), "2");
    // Only 7001's first instalment was marked, so 7003's instalment 4/1 stays open.
    EXPECT_EQ(Parcelas(), "1/1E 1/2A 3/1E 4/1A");
}

TEST_F(TelaEfetivacao, TheTwoPrintsReachTheRunnerAndThePrintManager)
{
    // The runner is a fake program on PATH that writes down its arguments.
    QTemporaryDir pasta;
    // Saved so that the real PATH is put back once the first print has run.
    const QByteArray pathAnterior = qgetenv("PATH");
    {
        QFile viewer(pasta.filePath("java"));
        ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
        // The script writes its arguments one per line to a temporary name and then renames it, so
        // the output file appears only when complete and the wait loop never reads it
        // half-written.
        viewer.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$KV_VIEWER_SAIDA.tmp\"\nmv \"$KV_VIEWER_SAIDA.tmp\" "
                     "\"$KV_VIEWER_SAIDA\"\n");
        viewer.close();
        // The owner execute permission is needed for the PATH lookup to run the script.
        viewer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Prepended so that this java is found before any other.
    qputenv("PATH", pasta.path().toLocal8Bit() + ':' + pathAnterior);
    const QString saida = pasta.filePath("args");
    qputenv("KV_VIEWER_SAIDA", saida.toLocal8Bit());
    // Report runs go through the viewer launcher with "relatorios/" before the report name, then
    // the format and flag, then the parameters as ArgumentosParametros turns them into arguments.
    kv::ExecutaRelatorioJasperHook = [](const QString &r, const QString &p, const QString &f, const QString &fl) {
        kv::IniciaVisualizador(QStringLiteral("java"),
                               QStringList{QStringLiteral("relatorios/") + r, f, fl} + kv::ArgumentosParametros(p));
    };
    QStringList gerenciador;
    // The print manager only records the report name and parameter string it was given.
    kv::MostraGerenciadorImpressao = [&](const QString &r, const QString &p) { gerenciador << r << p; };

    abre();
    documentos(0, {});
    tela->tbImprimirClick(nullptr);
    // The viewer runs as a separate process, so the output file is polled every 10 ms for up to 10
    // s.
    QDeadlineTimer prazo(10000);
    while (!QFile::exists(saida) && !prazo.hasExpired())
        QThread::msleep(10);
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The demonstration report for loading 900 and user 101 is passed with "VIS" and "N".
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed().split('\n'),
              QStringList({"relatorios/th_demonstrativo_efetivacao", "VIS", "N", "P_USU=101", "P_CAR=900"}));
    qputenv("PATH", pathAnterior);

    tela->PageControl1->SetActivePageIndex(3);
    tela->PageControl1Change(nullptr);
    tela->DTPDe->SetDate(QDate(2026, 3, 1));
    tela->EditMotCod->SetText("70");
    tela->RGGrupo->SetItemIndex(1);
    tela->RGSituacaoRel->SetItemIndex(2);
    tela->tbSelecionarClick(nullptr);
    // P_GRUPO and P_SITUACAO are the radio indexes plus one (1 gives 2, 2 gives 3), and P_CAR is 0
    // with no loading chosen.
    EXPECT_EQ(gerenciador, QStringList({"EFETIVACAO", "P_DTDE=2026-03-01&P_DTATE=2026-03-25&P_MOT=70&P_CAR=0&P_GRUPO=2&"
                                                      "P_SITUACAO=3&"}));
}

// Closed with "Sim" to "Deseja salvar alterações antes de sair?" while the
// settlement is not confirmed, refused (the split does not add up) or fails
// in the database: the screen stays open with the split as typed, and the close
// asks nothing more.
TEST_F(TelaEfetivacao, ClosingWithYesWhileTheSettlementFailsKeepsTheSplitAsTyped)
{
    abre();
    documentos(0, {7001});
    tela->PageControl1->SetActivePageIndex(2);
    tela->PageControl1Change(nullptr);
    kv::DesdobramentoEfetivacao &d = tela->Desdobramento();
    d.QueryParcelas.First();
    d.MarcaParcela();
    // The document is left unposted, so closing finds the split still in the middle of an edit.
    ASSERT_TRUE(d.InsereDocumento());
    {
        // "Sim" to the save, then "Não" to the settlement's question: nothing
        // settled, nothing closed.
        kv::ModalScript roteiro;
        // "Sim" to the save question and "Não" to the settlement question; the spare "Sim" would
        // answer a further close question if one were asked.
        roteiro.press("&Sim").press("&Não").press("&Sim");
        tela->Close();
        EXPECT_FALSE(mostrado(roteiro).contains("Continuar mesmo assim")) << mostrado(roteiro).toStdString();
        ASSERT_TRUE(tela->isVisible());
    }
    // 60 does not add up to the marked 100 and is refused by the screen; 100 adds up but fails at
    // the document insert through the trigger. "select 1" prepares nothing.
    const struct {
        const char *valor, *mensagem, *prepara;
    } casos[] = {
        {"60", "Soma total das parcelas não confere", "select 1"},
        {"100", "documento recusado",
         "create function falha_doc() returns trigger language plpgsql as $$ begin raise exception 'documento "
         "recusado'; end $$; create trigger falha_doc before insert on doc for each row execute function "
         "falha_doc();"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        tdb.exec(c.prepara);
        // After a failed attempt the row may already be posted or still in an edit, so it is
        // opened for edit only when needed.
        if (d.QueryDocumentos.State() != dsInsert && d.QueryDocumentos.State() != dsEdit)
            d.QueryDocumentos.Edit();
        d.QueryDocumentos.FieldByName("docv")->SetAsString(c.valor);
        d.QueryDocumentos.FieldByName("doctccod")->SetAsInteger(13);
        {
            kv::ModalScript roteiro;
            // The last answer would let a close that went on lose the split.
            roteiro.press("&Sim").press("&Sim").press("&OK").press("&Sim");
            tela->Close();
            EXPECT_TRUE(mostrado(roteiro).contains(QString::fromUtf8(c.mensagem))) << mostrado(roteiro).toStdString();
            EXPECT_FALSE(mostrado(roteiro).contains("Continuar mesmo assim")) << mostrado(roteiro).toStdString();
        }
        ASSERT_TRUE(tela->isVisible());
        // Neither failure settled an instalment or wrote a document, and the typed value and type
        // 13 stay in the row.
        EXPECT_EQ(Parcelas(), "1/1A 1/2A 3/1E");
        EXPECT_EQ(noBanco("select count(*) from doc where doccod > 1000"), "0");
        EXPECT_EQ(d.QueryDocumentos.FieldByName("docv")->AsString() + " "
                      + d.QueryDocumentos.FieldByName("doctccod")->AsString(),
                  QString::fromLatin1(c.valor) + " 13");
    }
}

TEST_F(TelaEfetivacao, ClosingAsksOnlyWhileTheLoadingHasSomethingOpen)
{
    abre();
    // Loading 900 still has open instalments and unstamped invoices.
    documentos(0, {});
    {
        kv::ModalScript roteiro;
        // "Não" to the question keeps the screen open.
        roteiro.press("&Não");
        tela->Close();
        EXPECT_EQ(mostrado(roteiro), "Carregamento ainda possui parcelas não efetivadas. Continuar mesmo assim?");
        EXPECT_TRUE(tela->isVisible());
    }
    // Everything settled meanwhile: closed without a question.
    tdb.exec("update cprpg set cprpgsta = 'E'; update nf set nfefetusuparcod = 101");
    kv::ModalScript roteiro;
    tela->Close();
    EXPECT_TRUE(roteiro.shown().empty()) << mostrado(roteiro).toStdString();
}

} // namespace
