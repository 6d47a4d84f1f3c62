// The receipt of a counter order, headless: the pages it moves through and
// the one it cannot leave, the cancel questions, the NF invoicing and its
// refusals, the NF-e progress through a scripted NF-e module, the hand-off
// to a local point-of-sale station, the payment lines (settlement recorded)
// and the keys.

#include "counter/cash_desk/TFormCaixaBalcaoRecebTEF.h"

#include "core/GanchosReceber.h"
#include "core/TRegistroWindows.h"
#include "counter/cash_desk/TDMEcf.h"
#include "counter/cash_desk/TFormCaixaBalcaoRecebDetTEF.h"
#include "counter/cash_desk/tests/ApoioCaixaBalcao.h"
#include "ecf/base/RegistroDriversECF.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/ServidorTcp.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The NF-e module as a script: what each step answers, the protocol stored
// by the sending, and what it tells the observer on the way.
struct EmissorRoteiro : EmissorNFeRecebimento {
    // Set by the factory for each form, so the script's messages go to that form's observer.
    IObserverNFE *observador = nullptr;
    const kv::test::TestDatabase *tdb = nullptr;
    // The results GerarNFe and EnviarNFe return.
    bool gera = true, envia = true;
    // An empty protocolo stores nothing; situacao is the status reported to the observer by the
    // sending.
    QString protocolo, situacao = QStringLiteral("confirmada");
    // Records each call, and the answers to the two questions, in the order they happen.
    QStringList passos;
    bool GerarNFe(TDataSet *nota) override
    {
        passos << QStringLiteral("gerar ") + nota->FieldByName(QStringLiteral("nfcod"))->AsString();
        observador->Status(QStringLiteral("Gerando NF-e"));
        // Questions of answer modes 6 and 7 are answered without a dialog.
        passos << QString::number(observador->Mensagem(QStringLiteral("Confirma?"), 16, 6))
               << QString::number(observador->Mensagem(QStringLiteral("Geradas: 1"), 8, 7));
        return gera;
    }
    bool EnviarNFe(TDataSet *nota) override
    {
        passos << QStringLiteral("enviar");
        observador->ResultadoNota(nota->FieldByName(QStringLiteral("numnf"))->AsString(), QStringLiteral("3524"),
                                  situacao, QStringLiteral("Autorizado o uso"), 100);
        // Only a non-empty protocol is written to the nfe row. The tests tie the move on to the
        // receipt to that stored protocol.
        if (!protocolo.isEmpty())
            tdb->exec(QStringLiteral("update nfe set nfe_infprot_nprot = '%1' where nfenfcod = %2")
                          .arg(protocolo, nota->FieldByName(QStringLiteral("nfcod"))->AsString()));
        return envia;
    }
    bool ConsultaNotasNaoConfirmadas(TDataSet *) override
    {
        passos << QStringLiteral("consultar");
        return true;
    }
};

struct TelaRecebimento : ::testing::Test, kv::test::BancoCaixaBalcao {
    EmissorRoteiro *emissor = nullptr;
    EmissorRoteiro roteiro;
    int atualizacoes = 0;

    TelaRecebimento()
    {
        // A cash order over 30/60 days (two instalments of 90,00), cash
        // register 1 of the cashier, a card and a cheque collection type.
        tdb.exec("insert into cx (cxcod, cxdes, cxempparcod, cxsta) values (1, 'CAIXA UM', 10, 'A');"
                 "insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 1);"
                 "insert into tc (tccod, tcdes, tctdoc) values (5, 'CARTAO CREDITO', 'CCR'), (6, 'CHEQUE', 'CH');"
                 "update conf set conf_usa_nfe = 'S' where confempparcod = 10");
        // Order 700 is the order every receipt below is opened on.
        kv::test::PedidoBalcao(tdb, 700, 50, 1);
        // The printer models the data module sets.
        kv::RegistraDriversECF();
        roteiro.tdb = &tdb;
        // The factory copies roteiro when the form asks for an emitter. Settings changed on
        // roteiro after that do not reach the copy, so later changes go through emissor, which
        // points to the copy last made and owned by the form.
        TFormCaixaBalcaoRecebTEF::CriaEmissorNFe = [this](IObserverNFE *o) -> std::unique_ptr<EmissorNFeRecebimento> {
            auto e = std::make_unique<EmissorRoteiro>(roteiro);
            e->observador = o;
            emissor = e.get();
            return e;
        };
        // Short connection and read waits let the station hand-off fail or finish quickly.
        kv::EsperasPDV rapidas;
        rapidas.conexao = 2000;
        rapidas.leitura = 100;
        rapidas.leiturasVazias = 3;
        TFormCaixaBalcaoRecebTEF::EsperasPDV = rapidas;
        // The station host and port start empty, and the destructor empties them again, because
        // the form writes them to the registry when it closes.
        GravaRegistro(QStringLiteral("formcaixabalcaorecebtef_host"), QString());
        GravaRegistro(QStringLiteral("formcaixabalcaorecebtef_porta"), QString());
    }
    ~TelaRecebimento()
    {
        // Puts back the default NF-e factory, the default waits and an empty settlement hook, so
        // nothing from the fixture reaches other tests.
        TFormCaixaBalcaoRecebTEF::CriaEmissorNFe = &CriaEmissorTDMNFe;
        TFormCaixaBalcaoRecebTEF::EsperasPDV = kv::EsperasPDV();
        kv::EfetivarComRenegociacaoHook = {};
        GravaRegistro(QStringLiteral("formcaixabalcaorecebtef_host"), QString());
        GravaRegistro(QStringLiteral("formcaixabalcaorecebtef_porta"), QString());
    }
    std::unique_ptr<TFormCaixaBalcaoRecebTEF> abre()
    {
        // Opens order 700 with 10, the same value the inserts above use for cxempparcod,
        // funempparcod and confempparcod.
        auto f = std::make_unique<TFormCaixaBalcaoRecebTEF>(700, 10);
        // Counts how many times the form asks for the cash register to be refreshed.
        f->AtualizaCaixa = [this] { ++atualizacoes; };
        kv::test::showActive(f.get());
        return f;
    }
    // "1-&NF" answered Yes: the form on "Recebimento" with the first
    // instalment proposed.
    std::unique_ptr<TFormCaixaBalcaoRecebTEF> recebendo()
    {
        auto f = abre();
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->bbNFClick(nullptr);
        EXPECT_EQ(f->PageControl1->ActivePageIndex(), 2);
        return f;
    }
    // A message box's text after the user's name on its first line.
    static QString mensagem(const kv::ShownDialog &d) { return d.text.section(u'\n', 1); }
    static QString linhas(TFormCaixaBalcaoRecebTEF &f)
    {
        QStringList l;
        TDataSet *d = &f.Recebimento.QueryDoc;
        // Walks QueryDoc from the first record to Eof, leaving the cursor past the last line. Each
        // entry is value/collection type, for example "60/1".
        for (d->First(); !d->Eof(); d->Next())
            l << d->FieldByName(QStringLiteral("docv"))->AsString() + u'/'
                     + d->FieldByName(QStringLiteral("doctccod"))->AsString();
        return l.join(u' ');
    }
    static void digita(TFormCaixaBalcaoRecebTEF &f, const char *valor, const char *cobranca = nullptr)
    {
        // Without a type, the proposed one stays; recebendo proposes type 1.
        if (cobranca)
            f.EditTCCod->SetText(QString::fromLatin1(cobranca));
        f.EditDocV->SetText(QString::fromUtf8(valor));
        f.AdicionaCobranca();
    }
};

TEST_F(TelaRecebimento, OpensOnFaturamentoAndTheStationTypedIsReadBackByTheNextReceipt)
{
    // A host stored before the form opens is shown in EditHost.
    GravaRegistro(QStringLiteral("formcaixabalcaorecebtef_host"), QStringLiteral("10.0.0.5"));
    auto f = abre();
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(f->PageControl1->ActivePage()->Caption(), "Faturamento");
    EXPECT_FALSE(f->PageControl1->Pages(0)->TabVisible());
    EXPECT_EQ(QStringList({f->EditPvCod->Text(), f->EditCliDes->Text(), f->EditRcaDes->Text(), f->EditPlPgDes->Text()}),
              (QStringList{"700", "AZUL", "RCA", "30/60"}));
    EXPECT_EQ(f->EditHost->Text() + u'|' + f->EditPorta->Text(), "10.0.0.5|");
    f->EditHost->SetText(QStringLiteral("pdv-1"));
    f->EditPorta->SetText(QStringLiteral("9100"));
    // Closing writes host and port to the registry and releases the printer module.
    f->Close();
    EXPECT_EQ(f->DMEcf, nullptr);
    auto g = abre();
    EXPECT_EQ(g->EditHost->Text() + u'|' + g->EditPorta->Text(), "pdv-1|9100");
    // Emptied fields are written as they stand.
    g->EditHost->SetText(QString());
    g->EditPorta->SetText(QString());
    g->Close();
    // Emptied fields are saved as empty, not skipped, so the stored pair reads "|".
    EXPECT_EQ(LeRegistro(QStringLiteral("formcaixabalcaorecebtef_host")) + u'|'
                  + LeRegistro(QStringLiteral("formcaixabalcaorecebtef_porta")),
              "|");
}

TEST_F(TelaRecebimento, EachCancelAsksItsQuestionAndOnlyYesCloses)
{
    auto f = abre();
    const struct {
        // Member pointers let one loop press each cancel button and check the question that
        // belongs to it.
        TBitBtn *TFormCaixaBalcaoRecebTEF::*botao;
        const char *pergunta;
    } casos[] = {
        {&TFormCaixaBalcaoRecebTEF::bbCancelar1, "Tem certeza que deseja cancelar essa ação?"},
        {&TFormCaixaBalcaoRecebTEF::bbCancelar2,
         "Tem certeza que deseja cancelar essa ação?\nEssa nota ainda precisa ser enviada, consultada ou cancelada."},
        {&TFormCaixaBalcaoRecebTEF::bbCancelar5,
         "Tem certeza que deseja cancelar essa ação?\nAlgumas parcelas ainda precisam ser efetivadas."},
    };
    for (const auto &c : casos) {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        (f.get()->*c.botao)->OnClick(nullptr);
        EXPECT_EQ(mensagem(script.last()), QString::fromUtf8(c.pergunta));
        EXPECT_TRUE(f->isVisible());
    }
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    f->bbCancelar1->OnClick(nullptr);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(TelaRecebimento, NoToTheInvoicingLeavesTheOperationAndNoInvoice)
{
    auto f = abre();
    kv::ModalScript script;
    script.press(QStringLiteral("&Não"));
    f->bbNFClick(nullptr);
    EXPECT_EQ(mensagem(script.last()), "Tem certeza que deseja realizar o faturamento?");
    // After a Não the operation stays 211 and the status stays MP, with no nf row and the form
    // still on page 0.
    EXPECT_EQ(f->EditOpnf->Text(), "211");
    EXPECT_EQ(valor("select pvopnfcod || pvsta from pv where pvcod = 700"), "211MP");
    EXPECT_EQ(valor("select count(*) from nf"), "0");
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
}

TEST_F(TelaRecebimento, NFInvoicesPrintsTheDraftAndProposesTheFirstInstalment)
{
    auto f = recebendo();
    const QString nfcod = valor("select max(nfinfcod) from nfi where nfippcod = 700");
    EXPECT_EQ(f->EditNFCod->Text(), nfcod);
    EXPECT_EQ(f->EditNFnum->Text(), valor("select nfnum from nf where nfcod = " + nfcod));
    // After a Sim the operation is still 211 but the status becomes FT, and the draft is printed
    // with the new nfcod as its parameter.
    EXPECT_EQ(valor("select pvopnfcod || pvsta from pv where pvcod = 700"), "211FT");
    EXPECT_EQ(impressoes, QStringList{"RASCUNHO_NF|P_NFCOD=" + nfcod});
    // The cashier's register, the totals and the first instalment marked.
    EXPECT_EQ(f->EditCxCod->Text() + u' ' + f->EditCxDes->Text(), "1 CAIXA UM");
    // Worked example: the total of 180,00 is the two instalments of 90,00; nothing is paid yet, so
    // 180,00 remains.
    EXPECT_EQ(QStringList({f->EditTotal->Text(), f->EditTotalPago->Text(), f->EditResta->Text(), f->EditTroco->Text()}),
              (QStringList{"180,00", "0,00", "180,00", "0,00"}));
    EXPECT_EQ(f->lbValorTotalCprpg->Caption(), "90,00");
    EXPECT_EQ(f->EditDocV->Text() + u' ' + f->EditTCCod->Text() + u' ' + f->EditTCDes->Text(), "90,00 1 DINHEIRO");
    EXPECT_EQ(f->EditDtVenc->Text(),
              f->Recebimento.QueryCPRPG.FieldByName("cprpgdvenc")->AsDateTime().date().toString(u"dd/MM/yyyy"));
    // Voltar stays hidden when the receipt page is reached straight from the NF invoicing.
    EXPECT_FALSE(f->bbVoltar->isVisibleTo(f->TabRecebimento));
}

TEST_F(TelaRecebimento, AServerRefusalIsShownWithTheOrderAndTheServersText)
{
    auto f = abre();
    // Nothing served: the server refuses it.
    tdb.exec("update pv set pvvtatecar = 0 where pvcod = 700");
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim")).result(mrOk);
    f->bbNFClick(nullptr);
    // The refusal dialog carries flag 4, the same flag the failed station cases below expect.
    EXPECT_EQ(script.last().flags & 4, 4);
    EXPECT_TRUE(mensagem(script.last()).startsWith("Erro no Faturamento do Pedido: 700 - ")) << script.last().text.toStdString();
    // The server's own text must follow the prefix, so the message is longer than the prefix
    // alone.
    EXPECT_GT(mensagem(script.last()).size(), QStringLiteral("Erro no Faturamento do Pedido: 700 - ").size());
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(valor("select pvopnfcod from pv where pvcod = 700"), "211");
    EXPECT_EQ(valor("select count(*) from nf"), "0");
}

TEST_F(TelaRecebimento, NothingButConcluirLeavesParcelasEfetivadas)
{
    auto f = abre();
    // From the first page only page 3 can be selected; pages 2 and 0 are refused.
    ASSERT_TRUE(f->SelecionaPagina(3));
    EXPECT_FALSE(f->SelecionaPagina(2));
    EXPECT_FALSE(f->SelecionaPagina(0));
    // Voltar keeps the form on "Parcelas Efetivadas", and only BitBtn9 closes it.
    f->bbVoltarClick(nullptr);
    EXPECT_EQ(f->PageControl1->ActivePage()->Caption(), "Parcelas Efetivadas");
    EXPECT_TRUE(f->isVisible());
    f->BitBtn9->OnClick(nullptr);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(TelaRecebimento, AnNFeWithItsProtocolMovesOnToTheReceipt)
{
    roteiro.protocolo = QStringLiteral("135240000000001");
    auto f = abre();
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim")).press(QStringLiteral("&Sim"));
    f->bbNFEClick(nullptr);
    EXPECT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(mensagem(script.shown()[0]), "Tem certeza que deseja imprimir Nota Fiscal Eletrônica?");
    const QString nfcod = f->EditNFCod->Text();
    // The module is asked to generate with the invoice's nfcod, answers its two questions and is
    // sent once, with no query step.
    EXPECT_EQ(emissor->passos, (QStringList{"gerar " + nfcod, "6", "0", "enviar"}));
    // With the protocol stored, the operation moves to 213 and the form goes to the receipt page
    // with the send-again panel hidden.
    EXPECT_EQ(valor("select pvopnfcod from pv where pvcod = 700"), "213");
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 2);
    EXPECT_FALSE(f->PanelEnviarNota->isVisibleTo(f->TabProgresso));
    // The log: each line ends in <br>, the result block in green.
    const QStringList log = f->MemoLog->Lines();
    ASSERT_EQ(log.size(), 9);
    EXPECT_EQ(log[0], "Gerando NF-e<br>");
    EXPECT_EQ(log[1], "<font color = 'green'><br>");
    EXPECT_EQ(log[5], "      Status :confirmada<br>");
    EXPECT_EQ(log[6], "      Motivo :Autorizado o uso<br>");
    EXPECT_TRUE(f->wbBobina->BodyText().contains("Autorizado o uso"));
    // The statement of the invoice is kept in the work folder.
    QFile sql(kv::PastaTrabalhoCaixa() + QStringLiteral("sqlnfe.txt"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sql.readAll().contains("where nfcod = " + nfcod.toUtf8()));
}

TEST_F(TelaRecebimento, WithoutAProtocolTheSendAgainPanelShowsAndTheStepCanBeSkipped)
{
    // A denied status with no protocol keeps the form on page 1, with the send-again panel shown
    // and the block coloured orange.
    roteiro.situacao = QStringLiteral("denegada");
    auto f = abre();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&Sim"));
        f->bbNFEClick(nullptr);
    }
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 1);
    EXPECT_TRUE(f->PanelEnviarNota->isVisibleTo(f->TabProgresso));
    EXPECT_EQ(f->MemoLog->Lines().value(1), "<font color = '#FF9933'><br>");
    // "Consultar" builds the note again before asking for it.
    emissor->passos.clear();
    emissor->situacao = QStringLiteral("cancelada");
    f->bbConsultarClick(nullptr);
    // Consultar generates the note again, answers the same two questions and then queries, staying
    // on page 1.
    EXPECT_EQ(emissor->passos, (QStringList{"gerar " + f->EditNFCod->Text(), "6", "0", "consultar"}));
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 1);
    f->bbEnviarNFeClick(nullptr);
    // The cancelled status set on the emitter colours the block red.
    EXPECT_EQ(f->MemoLog->Lines().value(1), "<font color = 'red'><br>");
    // Skipped: the receipt, and back.
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    f->bbNFEProximoClick(nullptr);
    EXPECT_EQ(mensagem(script.last()),
              "Tem certeza que deseja pular essa etapa?\nEssa nota ainda precisa ser enviada ou consultada.");
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 2);
    // After a skip, Voltar is visible on the receipt page and leads back to page 1.
    EXPECT_TRUE(f->bbVoltar->isVisibleTo(f->TabRecebimento));
    f->bbVoltarClick(nullptr);
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 1);
}

TEST_F(TelaRecebimento, TheHandOffToTheStationEndsTheReceiptWhateverHappens)
{
    kv::test::ServidorTcp estacao([](int fd) {
        char buf[8];
        ::recv(fd, buf, sizeof buf, 0);
        kv::test::ServidorTcp::envia(fd, "VENDA 700\r\nTOTAL 180,00\r\nfim\r\n");
    });
    const struct {
        QString porta;
        int flags;
        const char *mensagem;
        QStringList memo;
    } casos[] = {
        {QString::number(estacao.porta), 8, "Favor efetivar pedido no PDV.", {"VENDA 700", "TOTAL 180,00", "fim"}},
        {QString::number(kv::test::ServidorTcp::portaFechada()), 4, "Não foi possível conectar", {}},
        {QString(), 4, "'' is not a valid integer value", {}},
    };
    for (const auto &c : casos) {
        // The order is reset in each pass, because the pass before left it at 214 EP.
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'MP', pvopnfcod = 212 where pvcod = 700");
        atualizacoes = 0;
        auto f = abre();
        f->EditHost->SetText(QStringLiteral("127.0.0.1"));
        f->EditPorta->SetText(c.porta);
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).result(mrOk);
        f->bbECFClick(nullptr);
        EXPECT_EQ(mensagem(script.shown()[0]), "Tem certeza que deseja imprimir Cupom Fiscal?");
        EXPECT_EQ(script.last().flags & 12, c.flags) << c.mensagem;
        EXPECT_TRUE(mensagem(script.last()).startsWith(QString::fromUtf8(c.mensagem))) << script.last().text.toStdString();
        EXPECT_EQ(f->MemoRetTCP->Lines(), c.memo);
        // Whatever the connection result, the order goes to operation 214 with status EP, the
        // register is refreshed once and the form closes.
        EXPECT_EQ(valor("select pvopnfcod || pvsta from pv where pvcod = 700"), "214EP");
        EXPECT_EQ(atualizacoes, 1);
        EXPECT_FALSE(f->isVisible());
    }
}

TEST_F(TelaRecebimento, APartialLineProposesTheRestAndTheCoveringLineSettles)
{
    auto f = recebendo();
    std::vector<QString> efetivacoes;
    // The hook records the register, the count of instalments passed and the payment lines at the
    // moment of settlement.
    kv::EfetivarComRenegociacaoHook = [&](int, int caixa, int, TDataSource *p, TDataSource *) {
        efetivacoes.push_back(QString::number(caixa) + u' ' + QString::number(p->DataSet()->RecordCount()) + u' '
                              + linhas(*f));
    };
    const QString vencimento = f->EditDtVenc->Text();
    // Worked example: 60,00 against the 90,00 instalment adds the line "60/1" and proposes the
    // remaining 30,00 with the same due date, without settling.
    digita(*f, "60,00");
    EXPECT_EQ(linhas(*f), "60/1");
    EXPECT_EQ(f->lbValorTotalDoc->Caption(), "60,00");
    EXPECT_EQ(f->EditDocV->Text(), "30,00");
    EXPECT_EQ(f->EditDtVenc->Text(), vencimento);
    EXPECT_TRUE(efetivacoes.empty());
    // An empty due date is refused before anything is added.
    {
        // An empty due date is refused with a message before the line is added, so the lines stay
        // "60/1".
        f->EditDtVenc->SetText(QString());
        kv::ModalScript script;
        script.result(mrOk);
        digita(*f, "30,00", "1");
        EXPECT_EQ(mensagem(script.last()), "Informe a Data de Vencimento da Cobrança.");
        EXPECT_EQ(linhas(*f), "60/1");
    }
    f->EditDtVenc->SetText(vencimento);
    // 30,00 covers the 90,00 instalment, so settlement runs once: register 1, one instalment,
    // lines "60/1 30/1".
    digita(*f, "30,00", "1");
    ASSERT_EQ(efetivacoes.size(), 1u);
    EXPECT_EQ(efetivacoes[0], "1 1 60/1 30/1");
}

TEST_F(TelaRecebimento, ASettlementErrorRemovesOnlyTheLastLineAndBigAmountsAreReadWhole)
{
    auto f = recebendo();
    QString recebido;
    // The hook throws with the lines already in place, so the test sees that both lines reached
    // the settlement.
    kv::EfetivarComRenegociacaoHook = [&](int, int, int, TDataSource *, TDataSource *) {
        recebido = linhas(*f);
        throw Exception(QStringLiteral("Soma total das parcelas não confere"));
    };
    digita(*f, "40,00");
    kv::ModalScript script;
    script.result(mrOk);
    // "1.050,00" is read as 1050 with the point taken as a thousands separator, not as 1,05.
    digita(*f, "1.050,00", "1");
    EXPECT_EQ(recebido, "40/1 1050/1");
    EXPECT_EQ(mensagem(script.last()), "Soma total das parcelas não confere");
    // Only the line added last is removed; 40,00 stays and the instalment still shows 90,00.
    EXPECT_EQ(linhas(*f), "40/1");
    EXPECT_EQ(f->lbValorTotalDoc->Caption(), "40,00");
    EXPECT_EQ(f->lbValorTotalCprpg->Caption(), "90,00");
}

// A payment line typed key by key: a text that is no amount is refused as
// typed ("10+5" was settled as 105,00), with nothing added; an empty one is
// the screen's "above zero" refusal; the keypad's point is the comma.
TEST_F(TelaRecebimento, APaymentLineTypedThatIsNoAmountIsRefusedAsTypedAndNothingIsSettled)
{
    auto f = recebendo();
    int efetivacoes = 0;
    kv::EfetivarComRenegociacaoHook = [&](int, int, int, TDataSource *, TDataSource *) { ++efetivacoes; };
    const auto digitaComTeclas = [&](const char *valor) {
        // Back on the screen once a message is closed, as the desktop does.
        kv::test::showActive(f.get());
        f->EditDocV->SetFocus();
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::activeWindow(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), f->EditDocV);
        // The text is selected first, so typing replaces it and a Backspace empties the field.
        f->EditDocV->selectAll();
        if (*valor)
            kv::test::type(QString::fromUtf8(valor));
        else  // the field emptied as the user does, erasing what it held
            kv::test::key(Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    };
    const struct {
        const char *digitado, *recusa, *mostra;
    } casos[] = {
        {"abc", "Valor inválido para o campo \"Valor\".", "abc"},
        {"1,5.3", "Valor inválido para o campo \"Valor\".", "1,5,3"},
        {"10+5", "Valor inválido para o campo \"Valor\".", "10+5"},
        {"1/2", "Valor inválido para o campo \"Valor\".", "1/2"},
        {"", "O valor da parcela deve ser maior que zero.", "0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        kv::ModalScript script;
        script.result(mrOk);
        digitaComTeclas(c.digitado);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(mensagem(script.last()), QString::fromUtf8(c.recusa));
        EXPECT_EQ(f->EditDocV->Text(), QString::fromUtf8(c.mostra));
        EXPECT_EQ(linhas(*f), "");
    }
    // "17.5" becomes 17,5, which is accepted as a line. It does not cover the 90,00 instalment, so
    // nothing is settled.
    digitaComTeclas("17.5");
    EXPECT_EQ(linhas(*f), "17,5/1");
    EXPECT_EQ(efetivacoes, 0);
}

TEST_F(TelaRecebimento, ACardLineCannotBeRemovedAndAnotherIsAfterAQuestion)
{
    auto f = recebendo();
    digita(*f, "20,00", "5");
    digita(*f, "10,00", "1");
    ASSERT_EQ(linhas(*f), "20/5 10/1");
    // The first row is the card line, type 5 with document type CCR, and it cannot be removed.
    f->Recebimento.QueryDoc.First();
    {
        kv::ModalScript script;
        script.result(mrOk);
        f->DBGridDocDblClick(nullptr);
        EXPECT_EQ(mensagem(script.last()), "Não é possível excluir um documento pago com TEF.");
    }
    f->Recebimento.QueryDoc.Last();
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    f->DBGridDocDblClick(nullptr);
    EXPECT_EQ(mensagem(script.last()), "Tem certeza que deseja excluir esse documento?");
    // Removing the cash line brings the proposed amount back to 90,00 − 20,00 = 70,00.
    EXPECT_EQ(linhas(*f), "20/5");
    EXPECT_EQ(f->EditDocV->Text(), "70,00");
}

TEST_F(TelaRecebimento, F2TakesTheChequeAndEscInterruptsTheTEFWait)
{
    tdb.exec("insert into ban (bancod, bandes) values (237, 'BRADESCO')");
    auto f = recebendo();
    kv::ModalScript script;
    script.with<TFormCaixaBalcaoRecebDetTEF>([](TFormCaixaBalcaoRecebDetTEF &d) {
        d.EditCMC7->SetText(QStringLiteral("<23703456<0180010035>987654321017:"));
        d.EditCMC7Exit(d.EditCMC7);
        d.EditDtVenc->SetText(QStringLiteral("01/01/2030"));
        d.bbOk->OnClick(nullptr);
    });
    // Key code 113 is passed as F2 and opens the cheque dialog scripted above.
    quint16 f2 = 113;
    f->FormKeyDown(nullptr, f2);
    EXPECT_EQ(QStringList({f->EditDocNum->Text(), f->EditBanco->Text(), f->EditAg->Text(), f->EditCC->Text()}),
              (QStringList{"001003", "237", "0345", "543210-1"}));
    // The number, bank, agency and account come back from the dialog, but the due date typed there
    // does not.
    EXPECT_NE(f->EditDtVenc->Text(), "01/01/2030");
    EXPECT_FALSE(f->DMEcf->CancelarEspera);
    quint16 esc = VK_ESCAPE;
    // Esc sets CancelarEspera on the printer module, which is the flag the TEF wait handler reads.
    f->FormKeyDown(nullptr, esc);
    EXPECT_TRUE(f->DMEcf->CancelarEspera);
    // The printer's observer: state names and the form locked while the
    // TEF client holds the keyboard.
    f->MudouEstado(estLivre, estVenda);
    // A state change is logged as two lines: the previous state's name, then the current one's.
    EXPECT_EQ(f->MemoLogTEF->Lines(), (QStringList{"Anterior: estLivre", "Atual: estVenda"}));
    // The form's enabled state follows the flag HabilitarTela receives.
    f->HabilitarTela(false);
    EXPECT_FALSE(f->isEnabled());
    f->HabilitarTela(true);
    EXPECT_TRUE(f->isEnabled());
}

} // namespace
