// The settlement of the documents marked on the receivables consultation:
// the amounts of a row as each column is left, with and without the
// interest suggestion; the refusals that leave every document as it was
// (a large discount answered No, a closed day, another workstation's
// write-off, two collection types grouped); advanced and custody documents
// settled without cash; and the form closing with Baixou after success.

#include "finance/receivables/TFormBaixaCReceb.h"

#include "core/TControleTransacao.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct BaixaConsulta : ::testing::Test, kv::test::BancoReceber {
    // 971 and 972 'LA' on cash-posting type 1, 973 'LA' on the bank slip
    // type 2, 974 'AN' and 975 'CS' with their register holder; 976 without
    // an account.
    BaixaConsulta()
    {
        Documento(971, "LA", 1, "100");
        Documento(972, "LA", 1, "50");
        Documento(973, "LA", 2, "80");
        Documento(974, "AN", 1, "40");
        Documento(975, "CS", 1, "60");
        Documento(976, "LA", 1, "30");
        tdb.exec("update doc set doc_conta_id = null where doccod = 976;"
                 "update doc set docdonocxcod = 2, docdonousuparcod = 55, docdonodt = '2026-02-01 08:00' "
                 "where doccod in (974, 975);"
                 "update conf set conf_tx_juros = 3, conf_mora = 0 where confempparcod = 10;"
                 "select setval('seq_cxmv', 899)");
    }

    std::unique_ptr<TFormBaixaCReceb> Tela(const char *codigos, bool juros = false)
    {
        tdb.exec(QStringLiteral("update conf set conf_sug_valor_juros = '%1' where confempparcod = 10")
                     .arg(juros ? QLatin1Char('S') : QLatin1Char('N')));
        auto f = std::make_unique<TFormBaixaCReceb>();
        f->Show();
        f->EditCxCod->SetText(QStringLiteral("1"));
        f->CarregarDocumentos(QString::fromLatin1(codigos));
        return f;
    }
    static int Coluna(TFormBaixaCReceb &f, const char *campo)
    {
        for (int i = 0; i < f.DBGrid1->ColumnCount(); ++i)
            if (f.DBGrid1->Columns(i)->FieldName() == QLatin1String(campo))
                return i;
        return -1;
    }
    // Types the value into the row's column and leaves the cell.
    static void Digita(TFormBaixaCReceb &f, const char *campo, const char *valor)
    {
        f.DBGrid1->SetSelectedIndex(Coluna(f, campo));
        f.QueryDoc.Edit();
        f.QueryDoc.FieldByName(campo)->SetAsString(QString::fromLatin1(valor));
        f.DBGrid1->SetSelectedIndex(Coluna(f, "docnum") == Coluna(f, campo) ? Coluna(f, "docv") : Coluna(f, "docnum"));
    }
    static QString Valores(TFormBaixaCReceb &f)
    {
        QStringList l;
        for (const char *c : {"docdescb", "docjurosb", "valor_pag"})
            l << f.QueryDoc.FieldByName(c)->AsDecimal().toString(2);
        return l.join(u' ');
    }
    // Each document's status with its write-off holder, and the movements.
    QString Estado() const
    {
        return noBanco("select string_agg(doccod || docsta || coalesce(docdonocxcod, 0), ' ' order by doccod) "
                       "from doc")
               + QLatin1Char('|') + noBanco("select count(*) from cxmv where cxmvcod > 899");
    }
    // Presses Baixar answering each message with the buttons in turn; the
    // texts shown.
    static QStringList Baixar(TFormBaixaCReceb &f, std::initializer_list<const char *> respostas)
    {
        kv::ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        f.bbBaixarClick(nullptr);
        QStringList textos;
        for (const auto &s : script.shown())
            textos << s.text.section(u'\n', 1);
        return textos;
    }
};

TEST_F(BaixaConsulta, LoadsTheListedDocumentsWithAnAccountAndTheirTotals)
{
    auto f = Tela("973,971,976");
    QStringList linhas;
    for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next())
        linhas << f->QueryDoc.FieldByName("doccod")->AsString() + QLatin1Char(':') + Valores(*f);
    EXPECT_EQ(linhas.join(u','), "971:0.00 0.00 100.00,973:0.00 0.00 80.00");
    EXPECT_EQ(f->StatusLanc->Panels(1)->Text(), "2");
    EXPECT_EQ(f->StatusLanc->Panels(3)->Text(), "180,00");
    EXPECT_EQ(f->StatusLanc->Panels(5)->Text(), "180,00");
    // Without the interest suggestion the three amounts are the user's.
    EXPECT_FALSE(f->DBGrid1->Columns(Coluna(*f, "valor_pag"))->ReadOnly());
    EXPECT_TRUE(f->DBGrid1->Columns(Coluna(*f, "docv"))->ReadOnly());
    // A code that is not a number never reaches the statement.
    EXPECT_ANY_THROW(f->CarregarDocumentos(QStringLiteral("971,1) or (1=1")));
}

TEST_F(BaixaConsulta, LeavingACellGivesTheRowsDiscountInterestAndAmountPaid)
{
    const struct {
        bool juros;
        const char *coluna, *valor;
        const char *linha; // discount, interest, paid
    } casos[] = {
        {false, "valor_pag", "90", "10.00 0.00 90.00"},   // a shortfall is discount
        {false, "valor_pag", "112", "0.00 12.00 112.00"}, // an excess is interest
        {false, "docdescb", "4", "4.00 0.00 96.00"},      // face - discount + interest
        {false, "docjurosb", "2,5", "0.00 2.50 102.50"},
        // Thirty days late at 3 % a month.
        {true, "docdpag", "29/04/2026", "0.00 3.00 103.00"},
        {true, "docdpag", "30/03/2026", "0.00 0.00 100.00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.valor);
        auto f = Tela("971", c.juros);
        Digita(*f, c.coluna, c.valor);
        EXPECT_EQ(Valores(*f), c.linha);
        f->QueryDoc.Post();
        EXPECT_EQ(Valores(*f), c.linha);
    }
    // With the suggestion the list holds the interest up to today and the
    // amounts are read-only.
    auto f = Tela("971", true);
    EXPECT_EQ(f->QueryDoc.FieldByName("docjurosb")->AsDecimal().toString(2),
              noBanco("select round(f_calc_juros(10, '2026-03-30', 100, 'J'), 2)"));
    EXPECT_TRUE(f->DBGrid1->Columns(Coluna(*f, "valor_pag"))->ReadOnly());
}

TEST_F(BaixaConsulta, ASettlementSucceedsClosesTheFormAndPostsOnlyWhatWasNotAdvancedOrInCustody)
{
    auto f = Tela("971,973,974,975");
    ASSERT_TRUE(f->isVisible());
    for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next())
        Digita(*f, "docdpag", "25/03/2026");
    f->QueryDoc.Post();
    EXPECT_EQ(Baixar(*f, {"&OK"}), QStringList{"Baixa realizada com Sucesso."});
    EXPECT_TRUE(f->Baixou);
    EXPECT_FALSE(f->isVisible());
    // 971 posts to cash; 973's type does not; 974 and 975 keep register 2.
    EXPECT_EQ(Estado(), "971BA1 972LA0 973BA1 974BA2 975BA2 976LA0|1");
    EXPECT_EQ(noBanco("select cxmvdoccod || ' ' || cxmvv || ' ' || cast(cxmv_d_conc as date) from cxmv where "
                      "cxmvcod > 899"),
              "971 100 2026-03-25");
}

TEST_F(BaixaConsulta, ARefusalOrANoLeavesEveryDocumentAsItWas)
{
    const QString antes = Estado();
    const struct {
        const char *nome;
        const char *documentos;
        std::function<void(TFormBaixaCReceb &)> prepara;
        std::vector<const char *> respostas;
        const char *mensagem; // the last one shown; empty: none
    } casos[] = {
        {"10 % discount passes", "971", [](TFormBaixaCReceb &f) { Digita(f, "valor_pag", "90"); }, {"&OK"},
         "Baixa realizada com Sucesso."},
        {"10.01 % asks, No", "972", [](TFormBaixaCReceb &f) { Digita(f, "valor_pag", "44,99"); }, {"&Não"},
         "Valor de descontos informado no documento 972 - CLIENTE CINQUENTA excede a 10%. Deseja continuar?"},
        {"one closed day", "972,973",
         [](TFormBaixaCReceb &f) {
             f.QueryDoc.Last();
             Digita(f, "docdpag", "10/03/2026");
         },
         {"&OK"}, "Data de Lançamento não permitida. Caixa fechado para a Data : 10/03/2026"},
        {"two types grouped", "972,973",
         [](TFormBaixaCReceb &f) { f.CheckAgrupLanc->SetChecked(true); }, {"&OK"},
         "Para se Agrupar o lançamento os documentos selecionados devem ser do mesmo Tipo de Cobrança.\r\n"
         "DINHEIRO\r\nBOLETO BANCO"},
        {"a typed negative discount", "972", [](TFormBaixaCReceb &f) { Digita(f, "docdescb", "-5"); }, {"&OK"},
         "O desconto do documento NF972 não pode ser negativo."},
        {"no register", "972", [](TFormBaixaCReceb &f) { f.EditCxCod->SetText(QStringLiteral("x")); }, {"&OK"},
         "Informe o Caixa."},
        {"nothing listed", "976", [](TFormBaixaCReceb &) {}, {"&OK"}, "Selecione ao menos um documento."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("update doc set docsta = 'LA', docdonocxcod = null where doccod = 971; delete from cxmv where "
                 "cxmvcod > 899");
        auto f = Tela(c.documentos);
        c.prepara(*f);
        kv::ModalScript script;
        for (const char *r : c.respostas)
            script.press(QString::fromUtf8(r));
        f->bbBaixarClick(nullptr);
        ASSERT_FALSE(script.shown().empty());
        // The line breaks of a message are shown as the dialog's own.
        EXPECT_EQ(script.shown().back().text.section(u'\n', 1), QString::fromUtf8(c.mensagem).remove(u'\r'));
        if (QString::fromUtf8(c.mensagem).startsWith("Baixa realizada"))
            continue;
        EXPECT_FALSE(f->Baixou);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(Estado(), antes);
    }
}

// The consultation's "Todos" lists cancelled and renegotiated documents
// too: marked and settled from there, they are refused.
TEST_F(BaixaConsulta, ACancelledOrRenegotiatedDocumentIsNotSettled)
{
    for (const char *status : {"EX", "RN"}) {
        SCOPED_TRACE(status);
        tdb.exec(QStringLiteral("update doc set docsta = '%1' where doccod = 972").arg(QLatin1String(status)));
        const QString antes = Estado();
        auto f = Tela("971,972");
        ASSERT_EQ(f->QueryDoc.RecordCount(), 2);
        EXPECT_EQ(Baixar(*f, {"&OK"}),
                  QStringList{"O Documento: NF972 não está mais em aberto e não pode ser baixado."});
        EXPECT_FALSE(f->Baixou);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(Estado(), antes);
    }
}

TEST_F(BaixaConsulta, ADocumentAnotherWorkstationSettlesMeanwhileStopsTheWholeSettlement)
{
    auto f = Tela("971,972");
    // Workstation B settles 972 in a transaction it keeps open until this
    // one waits for the document's lock.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    estacaoB.Execute(QStringLiteral("update doc set docsta = 'BA' where doccod = 972"));
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QStringList textos = Baixar(*f, {"&OK"});
    terminaB.join();
    EXPECT_EQ(textos, QStringList{"O Documento: NF972 já foi baixado anteriormente"});
    EXPECT_FALSE(f->Baixou);
    // 971 stays open and no cash was posted.
    EXPECT_EQ(Estado(), "971LA0 972BA0 973LA0 974AN2 975CS2 976LA0|0");
}

TEST_F(BaixaConsulta, TheRegisterIsTheEmployeesAndOnlyTheRightChangesIt)
{
    tdb.exec("insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 2)");
    for (const bool direito : {false, true}) {
        SCOPED_TRACE(direito);
        LoginUsuario = QStringLiteral("ana");
        tdb.exec(direito ? "insert into privesp (privespusucod, privespacao) values (101, "
                           "'PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_RECEBER')"
                         : "delete from privesp");
        TFormBaixaCReceb f;
        f.Show();
        EXPECT_EQ(f.EditCxDes->Text(), "BANCO CENTRAL");
        EXPECT_EQ(f.EditCxCod->ReadOnly(), !direito);
        EXPECT_EQ(f.bbCx->Enabled(), direito);
    }
    LoginUsuario.clear();
}

TEST_F(BaixaConsulta, TheBoxesFollowEachOtherAndTheCompanysSettings)
{
    tdb.exec("update conf set conf_agrup_doc_baixa = 'S', conf_permite_agrup_cob_dist = 'N' where confempparcod = 10");
    TFormBaixaCReceb f;
    EXPECT_TRUE(f.CheckAgrupLanc->Checked());
    EXPECT_FALSE(f.CheckOutrasCob->isVisibleTo(&f));
    f.CheckAgrupLanc->SetChecked(false);
    f.CheckOutrasCob->SetChecked(true);
    EXPECT_TRUE(f.CheckAgrupLanc->Checked());
    f.CBDescCheque->SetChecked(true);
    f.CBDescCheque->SetChecked(false);
    EXPECT_FALSE(f.CheckOutrasCob->Checked());
}

} // namespace
