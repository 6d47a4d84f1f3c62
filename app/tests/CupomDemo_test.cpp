// The demo user's counter sale with its fiscal coupon, on the demo data as
// the run command loads it and through the screens the menu opens: the
// workstation set to the software fiscal printer on "Utilitário ECF", a
// counter order typed and saved, received and settled at "Caixa Balcão",
// its coupon printed for the sale's total and then cancelled with its
// invoice. Beside it, the fiscal coupon screen refusing a plan it cannot
// price with the user's words, and the prints whose report viewer is not
// installed saying so.
// Every message the road meets that it does not expect is a failure, named
// with its text, so a gap in the demo data reads as the message the user
// would have read.

#include "app/tests/ProgramaDemo.h"
#include "core/ListaForms.h"
#include "core/RotinasBematech.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioBusca.h"
#include "core/TRegistroWindows.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"
#include "counter/cash_desk/TFormCaixaBalcao.h"
#include "counter/coupon/ArquivoRegistrosECF.h"
#include "counter/coupon/TFormECF.h"
#include "counter/coupon/TFormECFUtil.h"
#include "counter/coupon/TFormCancelaCupomECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "finance/cash/TFrmExtrMovCx.h"
#include "finance/receivables/TFormEf.h"
#include "platform/db/TField.h"
#include "platform/report/Pintura.h"
#include "printing/TFormGerImpr.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/counter_order/TFormPVBalcao.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/counter_order/TFormPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVBalcaoBuscaProInsert.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kv::test::abreRotina;
using kv::test::mensagens;

// The texts of the messages shown, without the login line in front.
QStringList textos(const kv::ModalScript &roteiro)
{
    QStringList r;
    for (const kv::ShownDialog &d : roteiro.shown())
        r << d.text.section(QLatin1Char('\n'), 1).remove(QLatin1Char('\r'));
    return r;
}

// The demo user signed in, the fiscal-printer files in a folder of the
// test's own.
struct CupomDemo : ::testing::Test {
    CupomDemo()
    {
        if (::testing::Test::HasFatalFailure())
            return;
        GravaRegistro(QString::fromLatin1(kv::ChavePastaArquivosECF), pastaECF.path());
    }
    ~CupomDemo() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaListaForms();
    }
    QString valor(const QString &sql) { return programa.banco().scalar(sql); }

    kv::test::ProgramaDemo programa{QStringLiteral("demo"), QStringLiteral("demo")};
    QTemporaryDir pastaECF;
};

// The workstation's printer chosen as the user chooses it on "Utilitário
// ECF": the type "ECF Virtual" with the serial the company registered as
// its port, and the ICMS rate of the demo's products programmed once; the
// settings are kept when the screen closes.
void ConfiguraImpressoraVirtual()
{
    kv::ModalScript roteiro;
    auto *u = abreRotina<TFormECFUtil>("formecfutil", roteiro);
    ASSERT_NE(u, nullptr);
    u->cbTipo->SetItemIndex(2);
    u->EditPorta->SetText(QStringLiteral("ECFVIRTUAL01"));
    u->PageControl1->SetActivePage(u->TabAliquotas);
    u->PageControl1Change(nullptr);
    u->EditAliq->SetText(QStringLiteral("18"));
    u->EditAliqTipo->SetText(QStringLiteral("T"));
    u->Button3Click(nullptr);
    EXPECT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
    EXPECT_TRUE(u->MemoAliq->Lines().join(u'\n').contains(QStringLiteral("Aliq  : 18,00")))
        << u->MemoAliq->Lines().join(u'\n').toStdString();
    kv::test::FechaJanela(u);
    EXPECT_EQ(LeRegistro(QStringLiteral("ecf_tipo")) + u' ' + LeRegistro(QStringLiteral("ecf_porta")),
              "2 ECFVIRTUAL01");
}

TEST_F(CupomDemo, TheCounterSaleIsReceivedSettledItsCouponPrintedOnTheSoftwarePrinterAndCancelled)
{
    ASSERT_FALSE(HasFatalFailure());
    ConfiguraImpressoraVirtual();
    ASSERT_FALSE(HasFatalFailure());

    // The counter order: the counter's consumer in cash, the coupon sale's
    // operation, three packs of rice.
    int pedido = 0;
    {
        kv::ModalScript roteiro;
        auto *f = abreRotina<TFormPVBalcao>("formpvbalcao", roteiro);
        ASSERT_NE(f, nullptr);
        f->tbNovo->Click();
        ASSERT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
        pedido = f->CodigoPedido();
        ASSERT_GT(pedido, 0);
        EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->AsInteger(), 787);
        // The operation typed over the one the order brings, as the user
        // types it, and the box left with Tab.
        ASSERT_TRUE(f->DBEditOpnfCod->isEnabled() && !f->DBEditOpnfCod->isReadOnly());
        kv::test::showActive(f->window());
        f->DBEditOpnfCod->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), f->DBEditOpnfCod);
        kv::test::key(Qt::Key_A, Qt::ControlModifier);
        kv::test::type(QStringLiteral("297"));
        kv::test::key(Qt::Key_Tab);
        QCoreApplication::processEvents();
        ASSERT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
        EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvopnfcod"))->AsInteger(), 297);
        EXPECT_TRUE(f->EditOPNFDes->Text().startsWith(QStringLiteral("VENDA A CONSUMIDOR COM CUPOM")))
            << f->EditOPNFDes->Text().toStdString();

        // The rice sells by the bale and by the pack: the product search
        // lists both, the pack is taken, and its quantity typed in the
        // insert dialog.
        f->PageControl1->SetActivePageIndex(1);
        QCoreApplication::processEvents();
        roteiro.with<TFormPVBalcaoBuscaPro>([](TFormPVBalcaoBuscaPro &d) {
            ASSERT_TRUE(d.DBGridB->DataSource()->DataSet()->Locate(QStringLiteral("uvedes"),
                                                                   QStringLiteral("PACOTE 5KG")));
            QChar enter(13);
            d.DBGridBKeyPress(d.DBGridB, enter);
            QChar esc(27);
            d.DBGridBKeyPress(d.DBGridB, esc);
        });
        roteiro.with<TFormPVBalcaoBuscaProInsert>([](TFormPVBalcaoBuscaProInsert &i) {
            EXPECT_EQ(i.EditProCod->Text(), "191");
            i.EditQtde->SetText(QStringLiteral("3"));
            i.Button1Click(i.Button1);
        });
        f->EditProCod->SetText(QStringLiteral("191"));
        f->EditProCodExit(f->EditProCod);
        ASSERT_EQ(f->QueryPVI.RecordCount(), 1) << mensagens(roteiro).toStdString();
    }
    {
        kv::ModalScript roteiro;
        roteiro.press(QStringLiteral("&Sim"));
        // The separation map goes to the print manager, left here unprinted.
        roteiro.with<TFormGerImpr>([](TFormGerImpr &g) { g.Close(); });
        FormPVBalcao->tbGravar->Click();
        EXPECT_EQ(textos(roteiro).first(), "Tem certeza que deseja gravar este pedido?");
        EXPECT_EQ(roteiro.shown().size(), 2u) << mensagens(roteiro).toStdString();
        kv::test::FechaJanela(FormPVBalcao);
    }
    const QString total = valor(QStringLiteral("select pvvltotal from pv where pvcod = %1").arg(pedido));
    EXPECT_EQ(valor(QStringLiteral("select pvsta || ' ' || pvcanal || ' ' || pvopnfcod from pv where pvcod = %1")
                        .arg(pedido)),
              "MP BL 297");

    // Received at the cash desk: invoiced, then its instalment paid in cash
    // into the demo user's register.
    int nota = 0;
    {
        kv::ModalScript roteiro;
        auto *c = abreRotina<TFormCaixaBalcao>("formcaixabalcao", roteiro);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->Caixa->QueryPV.Locate(QStringLiteral("pvcod"), pedido)) << mensagens(roteiro).toStdString();
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        c->DBGridBDblClick(nullptr);
        nota = valor(QStringLiteral("select max(nfinfcod) from nfi where nfippcod = %1").arg(pedido)).toInt();
        ASSERT_GT(nota, 0) << mensagens(roteiro).toStdString();
        EXPECT_EQ(c->PageControl1->ActivePage(), c->TabDesdobramento);
        ASSERT_EQ(c->Efetivacao->QueryCPRPG.RecordCount(), 1) << mensagens(roteiro).toStdString();
        c->Efetivacao->MarcaTodas();
        quint16 tecla = VK_INSERT;
        c->DBGridCPRPGKeyDown(nullptr, tecla, 0);
        roteiro.press(QStringLiteral("&Sim"));
        c->tbGravarClick(nullptr);
        kv::test::FechaJanela(c);
        // The coupon sale's kind starts the NFC-e program, which is not part
        // of the system: the desk says so by name.
        EXPECT_TRUE(mensagens(roteiro).contains(QStringLiteral("kelvora-nfce"))) << mensagens(roteiro).toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("select nfserie || ' ' || (nfvl = %2) from nf where nfcod = %1").arg(nota).arg(total)),
              "ECF true");
    EXPECT_EQ(valor(QStringLiteral("select sum(cxmvv) from cxmv join doc on doccod = cxmvdoccod join cde on "
                                   "cdedoccod = doccod join cpr on cprcod = cdecprpgcprcod where cprnfcod = %1 and "
                                   "cxmvcxcod = 1")
                        .arg(nota)),
              total);

    // The coupon of the invoice on the software printer: the coupon comes
    // to the sale's total and is recorded with the printer's serial.
    QString cupom;
    {
        kv::ModalScript roteiro;
        auto *u = abreRotina<TFormECFUtil>("formecfutil", roteiro);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->cbTipo->ItemIndex(), 2);
        u->CheckQData->SetChecked(true);
        u->Editnfnum->SetText(valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nota)));
        u->bbSelecionarClick(nullptr);
        ASSERT_EQ(u->QueryNF.RecordCount(), 1) << mensagens(roteiro).toStdString();
        u->bbImprimirClick(nullptr);
        EXPECT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
        TRURoECFVirtualClass &impressora = *u->RURoECFVirtual1->ECFVirtualClass();
        EXPECT_EQ(impressora.Cupom.TotalPago().toString(2), kv::Decimal::fromString(total).toString(2));
        EXPECT_EQ(impressora.Cupom.SubTotalCupom().toString(2), kv::Decimal::fromString(total).toString(2));
        cupom = QString::number(impressora.fpNumCupom);
        EXPECT_TRUE(u->MemoSaidaECF->toPlainText().contains(QStringLiteral("ARROZ"))) << "the tape shows the coupon";
        EXPECT_EQ(u->QueryNF.RecordCount(), 0) << "a printed invoice leaves the list";
        kv::test::FechaJanela(u);
    }
    EXPECT_EQ(valor(QStringLiteral("select nfecfcupom || ' ' || nfecfnumserie from nfecf where nfecfnfcod = %1")
                        .arg(nota)),
              cupom + " ECFVIRTUAL01");

    // The last coupon, shown with its invoice, cancelled with it.
    {
        kv::ModalScript roteiro;
        auto *u = abreRotina<TFormECFUtil>("formecfutil", roteiro);
        ASSERT_NE(u, nullptr);
        u->PageControl1->SetActivePage(u->TabCancelamento);
        u->PageControl1Change(nullptr);
        EXPECT_EQ(u->EditCancNFCod->Text(), QString::number(nota)) << mensagens(roteiro).toStdString();
        EXPECT_EQ(u->EditCancECFSerie->Text().trimmed(), "ECFVIRTUAL01");
        roteiro.press(QStringLiteral("&Sim"));
        u->Button6Click(nullptr);
        EXPECT_EQ(textos(roteiro), QStringList{"Tem certeza que deseja Cancelar o último cupom?"})
            << mensagens(roteiro).toStdString();
        EXPECT_TRUE(u->EditCancNFCod->Text().isEmpty());
        EXPECT_EQ(u->RURoECFVirtual1->ECFVirtualClass()->CuponsCancelados, 1);
        kv::test::FechaJanela(u);
    }
    EXPECT_EQ(valor(QStringLiteral("select nfsta from nf where nfcod = %1").arg(nota)), "EX");
    // The cash the desk took for the sale goes back with it, once: its
    // movement cancelled, no longer counted by the register's statement,
    // and its documents cancelled with the instalments.
    const QString movimentosDaVenda = QStringLiteral(
        "from cxmv join doc on doccod = cxmvdoccod join cde on cdedoccod = doccod join cpr on cprcod = cdecprpgcprcod "
        "where cprnfcod = %1 and cxmvcxcod = 1").arg(nota);
    EXPECT_EQ(valor(QStringLiteral("select string_agg(cxmvsta, ',') ") + movimentosDaVenda), "X");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from sd.vw_cxmv where cxmv_doc_cod in (select doccod ")
                    + movimentosDaVenda + u')'),
              "0");
    EXPECT_EQ(valor(QStringLiteral("select string_agg(distinct docsta, ',') ") + movimentosDaVenda), "EX");
}

// A new coupon on the fiscal coupon screen for the counter's consumer (787).
TFormECF *novoCupomDoConsumidor(kv::ModalScript &roteiro)
{
    auto *f = abreRotina<TFormECF>("formecf", roteiro);
    if (f) {
        f->tbNovoClick(nullptr);
        f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(787);
        f->CarregaCliente();
    }
    return f;
}

// The fiscal coupon screen prices items by the plan's column: without a
// plan, or with a plan that selects no column, the user reads what to do,
// never the database's text, and nothing reaches it as a broken statement.
TEST_F(CupomDemo, TheDemoLoadedTheDayBeforeStillTakesTheConsumersCounterOrder)
{
    ASSERT_FALSE(HasFatalFailure());
    // The demo as loaded yesterday: its receivables a day older, and the
    // consumer already under the automatic block her first order turns on.
    programa.banco().exec(QStringLiteral(
        "update doc set docdemi = docdemi - interval '1 day', docdvenc = docdvenc - interval '1 day', "
        "docdlan = docdlan - interval '1 day'; "
        "update cli set clibloqauto = 'S' where cliparcod = 787"));
    EXPECT_EQ(kv::PendenciaFinanceiraCliente(787, kv::DiasAtrasoEmpresa(191), true), "");
    kv::ModalScript roteiro;
    auto *f = abreRotina<TFormPVBalcao>("formpvbalcao", roteiro);
    ASSERT_NE(f, nullptr);
    f->tbNovo->Click();
    EXPECT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->AsInteger(), 787);
    kv::test::FechaJanela(f);
}

TEST_F(CupomDemo, TheCouponScreenRefusesAMissingPlanOrAPlanWithoutAPriceColumnWithTheUsersWords)
{
    ASSERT_FALSE(HasFatalFailure());
    kv::ModalScript roteiro;
    TFormECF *f = novoCupomDoConsumidor(roteiro);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
    f->QueryPV.FieldByName(QStringLiteral("pvppcod"))->Clear();

    // A product typed without a plan, taken from the list of its
    // packagings, and Gravar.
    {
        kv::ModalScript produto;
        produto.answer(apoiobusca::escolhe(QStringLiteral("descrição"), QStringLiteral("ARROZ TIO JOAO PACOTE 5KG")));
        for (int i = 0; i < 4; ++i)
            produto.press(QStringLiteral("&OK"));
        LembrarCodigo = true;
        f->EditCodProEnter(nullptr);
        f->EditCodPro->SetText(QStringLiteral("191"));
        // As the focus leaving the box and the button's click run them: an
        // error goes to the application's handler, which shows it.
        kv::guarded(f, [f] { f->EditCodProExit(f->EditCodPro); });
        kv::guarded(f, [f] { f->tbGravarClick(nullptr); });
        const QStringList semPlano = textos(produto).mid(1);
        ASSERT_FALSE(semPlano.isEmpty());
        EXPECT_TRUE(semPlano.first().startsWith(QStringLiteral("Informe o Plano de Pagamento.")))
            << mensagens(produto).toStdString();
        for (const QString &t : semPlano)
            EXPECT_FALSE(t.contains(QStringLiteral("tp_cl_")) || t.contains(QStringLiteral("column")))
                << t.toStdString();
        EXPECT_EQ(programa.banco().scalar(QStringLiteral("select count(*) from pvi where pvipvcod = %1")
                                              .arg(f->QueryPV.FieldByName(QStringLiteral("pvcod"))->AsInteger())),
                  "0");
    }

    // A plan whose price column was removed from its register.
    programa.banco().exec("update plpg set plpgcol = null where plpgcod = 1");
    kv::ModalScript plano;
    plano.press(QStringLiteral("&OK"));
    f->QueryPV.FieldByName(QStringLiteral("pvppcod"))->SetAsInteger(1);
    f->ValidaPlanoPagamento();
    EXPECT_EQ(textos(plano), QStringList{"O plano de pagamento 1 - A VISTA não tem coluna de preço: informe a Coluna "
                                         "do plano em \"Manutenção de Planos de Pagamento\"."});
    EXPECT_TRUE(f->QueryPV.FieldByName(QStringLiteral("pvppcod"))->IsNull());
    kv::test::FechaJanela(f);
}

// The fiscal coupon screen on the demo: the counter's consumer in cash on
// the plan "A VISTA", a pack of rice at the book's price, Gravar: the sale is
// saved, finalised and invoiced at once.
TEST_F(CupomDemo, TheCouponScreenRecordsASaleOnTheDemo)
{
    ASSERT_FALSE(HasFatalFailure());
    kv::ModalScript roteiro;
    TFormECF *f = novoCupomDoConsumidor(roteiro);
    ASSERT_NE(f, nullptr);
    f->QueryPV.FieldByName(QStringLiteral("pvppcod"))->SetAsInteger(1);
    f->ValidaPlanoPagamento();
    ASSERT_TRUE(f->ValidaCabecalho()) << mensagens(roteiro).toStdString();
    ASSERT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
    {
        kv::ModalScript produto;
        produto.answer(apoiobusca::escolhe(QStringLiteral("descrição"), QStringLiteral("ARROZ TIO JOAO PACOTE 5KG")));
        LembrarCodigo = true;
        f->EditCodProEnter(nullptr);
        f->EditCodPro->SetText(QStringLiteral("191"));
        f->EditCodProExit(f->EditCodPro);
        EXPECT_EQ(f->EditVUn->Text(), "29,90") << mensagens(produto).toStdString();
        f->EditQtde->SetFocus();
        QCoreApplication::processEvents();
        f->EditQtde->SetText(QStringLiteral("2"));
        QChar enter(13);
        f->EditQtdeKeyPress(nullptr, enter);
        ASSERT_EQ(f->QueryPVI.RecordCount(), 1) << mensagens(produto).toStdString();
    }
    {
        // Saved, then its invoice shown on the plain-paper layout of the
        // operation, in the preview.
        kv::ModalScript grava;
        grava.press(QStringLiteral("&OK"));
        int paginas = 0;
        grava.call([&paginas](QDialog &d) {
            auto *p = dynamic_cast<kv::PreviaRelatorio *>(&d);
            ASSERT_NE(p, nullptr) << d.metaObject()->className();
            paginas = p->Paginas();
            d.reject();
        });
        f->EditCodPro->SetFocus();
        QCoreApplication::processEvents();
        f->tbGravarClick(nullptr);
        EXPECT_EQ(grava.remaining(), 0) << mensagens(grava).toStdString();
        EXPECT_EQ(textos(grava).value(0), "Pedido gravado com sucesso.") << mensagens(grava).toStdString();
        EXPECT_EQ(paginas, 1);
    }
    // The sale of the consumer under the screen's default operation, on the
    // company's own order numbers, finalised and invoiced.
    const QString pedido = valor(QStringLiteral("select pvcod from pv where pvempparcod = 191 and pvcliparcod = 787 "
                                                "and pvopnfcod = 296 and pvca = 'BL' and pvcod < 100000000"));
    ASSERT_FALSE(pedido.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("select pvsta || ' ' || pvppcod || ' ' || trim_scale(pvvtate) from pv where "
                                   "pvempparcod = 191 and pvcod = %1")
                        .arg(pedido)),
              "FT 1 59.8");
    EXPECT_EQ(valor(QStringLiteral("select count(*) || ' ' || trim_scale(sum(nfivt)) from nfi where nfippcod = %1 "
                                   "and nfinfempparcod = 191")
                        .arg(pedido)),
              "1 59.8");
    kv::test::FechaJanela(f);
}

// "Imprimir" of the loading settlement and of the cash statement run the
// report viewer, which this installation does not have: each says so,
// naming it, instead of starting a viewer that shows nothing.
TEST_F(CupomDemo, PrintsWhoseReportViewerIsNotInstalledSayWhatIsMissing)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString falta = QStringLiteral("O visualizador de relatórios \"jasperviewer.jar\" não foi encontrado");
    {
        kv::ModalScript roteiro;
        auto *ef = abreRotina<TFormEf>("formef", roteiro);
        ASSERT_NE(ef, nullptr);
        ef->tbSelecionarClick(nullptr);
        ASSERT_FALSE(ef->QueryCar.IsEmpty()) << mensagens(roteiro).toStdString();
        ef->DBGridCarDblClick(nullptr);
        roteiro.press(QStringLiteral("&OK"));
        ef->tbImprimir->Click();
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(textos(roteiro)[0].startsWith(falta)) << mensagens(roteiro).toStdString();
        kv::test::FechaJanela(ef);
    }
    {
        kv::ModalScript roteiro;
        auto *extrato = abreRotina<TFrmExtrMovCx>("frmextrmovcx", roteiro);
        ASSERT_NE(extrato, nullptr);
        extrato->EditCxCod->SetText(QStringLiteral("1"));
        extrato->ToolButton3->Click();
        roteiro.press(QStringLiteral("&OK"));
        extrato->ToolButton4->Click();
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(textos(roteiro)[0].startsWith(falta)) << mensagens(roteiro).toStdString();
        kv::test::FechaJanela(extrato);
    }
}

} // namespace
