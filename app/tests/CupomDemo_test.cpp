// The demo user's counter sale with its fiscal coupon, on the demo data as
// the run command loads it and through the screens the menu opens, by keys
// and clicks as db/README.md tells it: the workstation set to the software
// fiscal printer on "Utilitário ECF", a counter order typed and saved (its
// separation map written to a file), received and settled at "Caixa
// Balcão", its coupon printed for the sale's total and then cancelled with
// its invoice. The fiscal coupon screen's own sale: its coupon on the same
// printer, the cash in the register, and its X reading. Beside them, the
// fiscal coupon screen refusing a plan it cannot price with the user's
// words, and the prints whose report viewer is not installed saying so.
// Every message the road meets that it does not expect is a failure, named
// with its text, so a gap in the demo data reads as the message the user
// would have read.

#include "app/tests/ProgramaDemo.h"
#include "core/ListaForms.h"
#include "core/RotinasBematech.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioBusca.h"
#include "core/RotinasDesktop.h"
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
#include "printing/TFormImpressoras.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/counter_order/TFormPVBalcao.h"
#include "shell/TFormPrincipal.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/counter_order/TFormPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVBalcaoBuscaProInsert.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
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

// A press and release of the left button at a point of the widget (its
// centre when none is given), as the mouse gives them.
void clica(QWidget *w, QPoint ponto = QPoint(-1, -1))
{
    // A click on a window makes it the active one.
    if (QApplication::activeWindow() != w->window())
        kv::test::showActive(w->window());
    if (ponto.x() < 0)
        ponto = w->rect().center();
    const QPointF local(ponto), global(w->mapToGlobal(ponto));
    QMouseEvent aperta(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &aperta);
    QMouseEvent solta(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &solta);
    QCoreApplication::processEvents();
}

// A button pressed as the user presses it, with the mouse: it must be shown
// and enabled.
template <class Botao>
void aperta(Botao *botao)
{
    ASSERT_TRUE(botao->isVisible()) << botao->objectName().toStdString() << " is not shown";
    ASSERT_TRUE(botao->isEnabled()) << botao->objectName().toStdString() << " is disabled";
    clica(botao);
}

// A check box ticked or cleared by a click on its box.
void marca(QAbstractButton *caixa)
{
    ASSERT_TRUE(caixa->isVisible() && caixa->isEnabled()) << caixa->objectName().toStdString();
    clica(caixa, QPoint(6, caixa->height() / 2));
}

// The tab of the page clicked on its bar.
void clicaAba(TPageControl *abas, QWidget *pagina)
{
    QTabBar *barra = abas->tabBar();
    clica(barra, barra->tabRect(abas->indexOf(pagina)).center());
}

// The grid's row (from 0) clicked, then double-clicked.
void clicaDuplo(TDBGrid *grade, int linha)
{
    const QPoint ponto = grade->visualRect(grade->model()->index(linha, 1)).center();
    clica(grade->viewport(), ponto);
    const QPointF local(ponto), global(grade->viewport()->mapToGlobal(ponto));
    QMouseEvent duplo(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grade->viewport(), &duplo);
    QMouseEvent solta(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grade->viewport(), &solta);
    QCoreApplication::processEvents();
}

// One key pressed and released where the focus is, as the keyboard sends it;
// the release goes where the focus went, or nowhere when the widget is gone.
void tecla(int qtKey, const QString &texto = {})
{
    const QPointer<QWidget> antes = QApplication::focusWidget();
    ASSERT_TRUE(antes) << "no widget has the focus for the key " << qtKey;
    QKeyEvent aperta(QEvent::KeyPress, qtKey, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(antes, &aperta);
    const QPointer<QWidget> depois = QApplication::focusWidget();
    QWidget *alvo = depois ? depois.data() : antes.data();
    if (alvo) {
        QKeyEvent solta(QEvent::KeyRelease, qtKey, Qt::NoModifier, texto);
        QCoreApplication::sendEvent(alvo, &solta);
    }
    QCoreApplication::processEvents();
}

// A box clicked into, its text selected and the new one typed.
void digita(QWidget *caixa, const QString &texto)
{
    if (QApplication::activeWindow() != caixa->window())
        kv::test::showActive(caixa->window());
    caixa->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), caixa) << caixa->objectName().toStdString();
    kv::test::key(Qt::Key_A, Qt::ControlModifier);
    kv::test::type(texto);
}

// The screen of a routine opened as the user opens it: its shortcut typed
// in the main form's box "Atalho" and Enter (the menu's row then gives the
// screen the user's rights on it). Null, the test failed, when it did not
// open.
template <typename Tela>
Tela *abreAtalho(kv::test::ProgramaDemo &programa, const char *atalho, const kv::ModalScript &roteiro)
{
    TFormPrincipal *principal = programa.principal();
    kv::test::showActive(principal);
    digita(principal->EditAtalho, QString::fromLatin1(atalho));
    tecla(Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    if (Tela *f = kv::test::telaMostrada<Tela>())
        return f;
    ADD_FAILURE() << "the shortcut " << atalho << " did not open its screen:\n" << mensagens(roteiro).toStdString();
    return nullptr;
}

// The demo user signed in, the fiscal-printer files in a folder of the
// test's own, the files the program opens only noted.
struct CupomDemo : ::testing::Test {
    CupomDemo()
    {
        if (::testing::Test::HasFatalFailure())
            return;
        GravaRegistro(QString::fromLatin1(kv::ChavePastaArquivosECF), pastaECF.path());
        kv::AbreEnderecoHook = [this](const QUrl &u) { abertos << u.toLocalFile(); };
    }
    ~CupomDemo() override
    {
        kv::AbreEnderecoHook = {};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaListaForms();
    }
    QString valor(const QString &sql) { return programa.banco().scalar(sql); }

    kv::test::ProgramaDemo programa{QStringLiteral("demo"), QStringLiteral("demo")};
    QTemporaryDir pastaECF;
    QStringList abertos;
};

// The workstation's printer chosen as the user chooses it on "Utilitário
// ECF": the type "ECF Virtual" picked in its box, the serial the company
// registered typed as its port, and on the tab "Alíquotas" the ICMS rate of
// the demo's products programmed once; the settings are kept when the
// screen closes.
void ConfiguraImpressoraVirtual(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    auto *u = abreAtalho<TFormECFUtil>(programa, "6082", roteiro);
    ASSERT_NE(u, nullptr);
    u->cbTipo->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    while (u->cbTipo->ItemIndex() < 2)
        tecla(Qt::Key_Down);
    ASSERT_EQ(u->cbTipo->currentText(), "ECF Virtual");
    digita(u->EditPorta, QStringLiteral("ECFVIRTUAL01"));
    clicaAba(u->PageControl1, u->TabAliquotas);
    ASSERT_EQ(u->PageControl1->ActivePage(), u->TabAliquotas);
    digita(u->EditAliq, QStringLiteral("18"));
    EXPECT_EQ(u->EditAliqTipo->Text(), "T");
    aperta(u->Button3);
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
    ConfiguraImpressoraVirtual(programa);
    ASSERT_FALSE(HasFatalFailure());

    // The counter order: the counter's consumer in cash, the coupon sale's
    // operation, three packs of rice.
    int pedido = 0;
    {
        kv::ModalScript roteiro;
        auto *f = abreAtalho<TFormPVBalcao>(programa, "607", roteiro);
        ASSERT_NE(f, nullptr);
        aperta(f->tbNovo);
        ASSERT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
        pedido = f->CodigoPedido();
        ASSERT_GT(pedido, 0);
        EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->AsInteger(), 787);
        // The operation typed over the one the order brings, and the box
        // left with Tab.
        ASSERT_TRUE(f->DBEditOpnfCod->isEnabled() && !f->DBEditOpnfCod->isReadOnly());
        digita(f->DBEditOpnfCod, QStringLiteral("297"));
        tecla(Qt::Key_Tab);
        QCoreApplication::processEvents();
        ASSERT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
        EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvopnfcod"))->AsInteger(), 297);
        EXPECT_TRUE(f->EditOPNFDes->Text().startsWith(QStringLiteral("VENDA A CONSUMIDOR COM CUPOM")))
            << f->EditOPNFDes->Text().toStdString();

        // On the items page the rice's code typed and left: it sells by the
        // bale and by the pack, so the search lists both; the pack is taken
        // with the arrows and Enter, its quantity typed in the insert dialog,
        // and the search left with Esc.
        clicaAba(f->PageControl1, f->Paginas[1]);
        roteiro.with<TFormPVBalcaoBuscaPro>([](TFormPVBalcaoBuscaPro &d) {
            TDataSet *lista = d.DBGridB->DataSource()->DataSet();
            d.DBGridB->setFocus();
            QCoreApplication::processEvents();
            for (int i = 0; i < 10 && lista->FieldByName(QStringLiteral("uvedes"))->AsString() != "PACOTE 5KG"; ++i)
                kv::test::key(Qt::Key_Down, Qt::NoModifier, QString(), d.DBGridB);
            ASSERT_EQ(lista->FieldByName(QStringLiteral("uvedes"))->AsString(), "PACOTE 5KG");
            kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
            kv::test::key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), d.DBGridB);
        });
        roteiro.with<TFormPVBalcaoBuscaProInsert>([](TFormPVBalcaoBuscaProInsert &i) {
            EXPECT_EQ(i.EditProCod->Text(), "191");
            digita(i.EditQtde, QStringLiteral("3"));
            tecla(Qt::Key_Return, QStringLiteral("\r"));
        });
        digita(f->EditProCod, QStringLiteral("191"));
        tecla(Qt::Key_Tab);
        QCoreApplication::processEvents();
        ASSERT_EQ(f->QueryPVI.RecordCount(), 1) << mensagens(roteiro).toStdString();
    }
    {
        // Saved: it says so with its number, and its separation map goes
        // to the print manager, which writes it to a file and names it.
        kv::ModalScript roteiro;
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        roteiro.with<TFormGerImpr>([](TFormGerImpr &g) {
            aperta(g.bbImpr);
            // Esc leaves the print manager.
            kv::test::key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), g.DBGrid1);
        });
        roteiro.with<TFormImpressoras>([](TFormImpressoras &i) {
            marca(i.CheckBox1);
            aperta(i.Button2);
        });
        roteiro.press(QStringLiteral("&OK"));
        aperta(FormPVBalcao->tbGravar);
        const QStringList vistos = textos(roteiro);
        ASSERT_EQ(vistos.size(), 5) << mensagens(roteiro).toStdString();
        EXPECT_EQ(vistos[0], "Tem certeza que deseja gravar este pedido?");
        EXPECT_EQ(vistos[1], QStringLiteral("Pedido %1 gravado com sucesso.").arg(pedido));
        const QRegularExpressionMatch arquivo =
            QRegularExpression(QStringLiteral("^Mapa de separação gravado no arquivo \"(.+)\"\\.$")).match(vistos[4]);
        ASSERT_TRUE(arquivo.hasMatch()) << vistos[4].toStdString();
        EXPECT_EQ(abertos, QStringList{arquivo.captured(1)});
        QFile mapa(arquivo.captured(1));
        ASSERT_TRUE(mapa.open(QIODevice::ReadOnly));
        const QString texto = QString::fromLatin1(mapa.readAll());
        // The line's own packaging and the order's customer.
        EXPECT_TRUE(texto.contains(QStringLiteral("PACOTE 5KG"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("FARDO"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Cliente: MARIA APARECIDA DA SILVA   Pedido: %1").arg(pedido)))
            << texto.toStdString();
        kv::test::FechaJanela(FormPVBalcao);
    }
    const QString total = valor(QStringLiteral("select pvvltotal from pv where pvcod = %1").arg(pedido));
    EXPECT_EQ(valor(QStringLiteral("select pvsta || ' ' || pvcanal || ' ' || pvopnfcod from pv where pvcod = %1")
                        .arg(pedido)),
              "MP BL 297");

    // Received at the cash desk: the order double-clicked and confirmed,
    // invoiced; then its instalment marked with the space bar, its cash
    // document inserted with Insert, and Gravar: the money goes into the
    // demo user's register.
    int nota = 0;
    {
        kv::ModalScript roteiro;
        auto *c = abreAtalho<TFormCaixaBalcao>(programa, "4222", roteiro);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->Caixa->QueryPV.Locate(QStringLiteral("pvcod"), pedido)) << mensagens(roteiro).toStdString();
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        clicaDuplo(c->DBGridB, c->Caixa->QueryPV.RecNo() - 1);
        nota = valor(QStringLiteral("select max(nfinfcod) from nfi where nfippcod = %1").arg(pedido)).toInt();
        ASSERT_GT(nota, 0) << mensagens(roteiro).toStdString();
        EXPECT_EQ(c->PageControl1->ActivePage(), c->TabDesdobramento);
        ASSERT_EQ(c->Efetivacao->QueryCPRPG.RecordCount(), 1) << mensagens(roteiro).toStdString();
        kv::test::showActive(c);
        c->DBGridCPRPG->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c->DBGridCPRPG);
        tecla(Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(c->Efetivacao->Quantidade, 1);
        tecla(Qt::Key_Insert);
        ASSERT_EQ(c->Efetivacao->QueryDoc.RecordCount(), 1) << mensagens(roteiro).toStdString();
        const size_t antes = roteiro.shown().size();
        roteiro.press(QStringLiteral("&OK")).press(QStringLiteral("&OK"));
        aperta(c->tbGravar);
        const QStringList vistos = textos(roteiro).mid(int(antes));
        ASSERT_FALSE(vistos.isEmpty()) << mensagens(roteiro).toStdString();
        // It says what it settled.
        EXPECT_EQ(vistos[0],
                  QStringLiteral("Efetivação gravada com sucesso: 1 parcela(s), total %1, no caixa 1.\nNota(s) "
                                 "Fiscal(is): %2-ECF.")
                      .arg(kv::Decimal::fromString(total).format(u"#,##0.00"),
                           valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nota))));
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

    // The coupon of the invoice on the software printer: "Qualquer Data"
    // ticked, the invoice's number typed, Selecionar lists it marked, and
    // "Imprimir Cupom Fiscal": the coupon comes to the sale's total and is
    // recorded with the printer's serial. It is the only invoice listed.
    QString cupom;
    {
        kv::ModalScript roteiro;
        auto *u = abreAtalho<TFormECFUtil>(programa, "6082", roteiro);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->cbTipo->ItemIndex(), 2);
        marca(u->CheckQData);
        ASSERT_TRUE(u->CheckQData->Checked());
        aperta(u->bbSelecionar);
        ASSERT_EQ(u->QueryNF.RecordCount(), 1) << mensagens(roteiro).toStdString();
        EXPECT_EQ(u->QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(), nota);
        roteiro.press(QStringLiteral("&OK"));
        aperta(u->bbImprimir);
        TRURoECFVirtualClass &impressora = *u->RURoECFVirtual1->ECFVirtualClass();
        EXPECT_EQ(impressora.Cupom.TotalPago().toString(2), kv::Decimal::fromString(total).toString(2));
        EXPECT_EQ(impressora.Cupom.SubTotalCupom().toString(2), kv::Decimal::fromString(total).toString(2));
        cupom = QString::number(impressora.fpNumCupom);
        // The clerk is told which coupon the invoice got.
        EXPECT_EQ(textos(roteiro), QStringList{QStringLiteral("Cupom %1 impresso para a nota %2.")
                                                   .arg(cupom.rightJustified(6, u'0'),
                                                        valor(QStringLiteral("select nfnum from nf where nfcod = %1")
                                                                  .arg(nota)))})
            << mensagens(roteiro).toStdString();
        // The tape names the company.
        const QString bobina = u->MemoSaidaECF->toPlainText();
        EXPECT_TRUE(bobina.contains(QStringLiteral("ARROZ"))) << "the tape shows the coupon";
        EXPECT_TRUE(bobina.contains(QStringLiteral("KELVORA DISTRIBUIDORA DEMONSTRACAO LTDA")));
        EXPECT_FALSE(bobina.contains(QStringLiteral("Nome da Empresa")));
        EXPECT_EQ(u->QueryNF.RecordCount(), 0) << "a printed invoice leaves the list";
        kv::test::FechaJanela(u);
    }
    EXPECT_EQ(valor(QStringLiteral("select nfecfcupom || ' ' || nfecfnumserie from nfecf where nfecfnfcod = %1")
                        .arg(nota)),
              cupom + " ECFVIRTUAL01");

    // The last coupon, shown with its invoice on its tab, cancelled with it.
    {
        kv::ModalScript roteiro;
        auto *u = abreAtalho<TFormECFUtil>(programa, "6082", roteiro);
        ASSERT_NE(u, nullptr);
        clicaAba(u->PageControl1, u->TabCancelamento);
        EXPECT_EQ(u->EditCancNFCod->Text(), QString::number(nota)) << mensagens(roteiro).toStdString();
        EXPECT_EQ(u->EditCancECFSerie->Text().trimmed(), "ECFVIRTUAL01");
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        aperta(u->Button6);
        EXPECT_EQ(textos(roteiro),
                  (QStringList{QStringLiteral("Tem certeza que deseja Cancelar o último cupom?"),
                               QStringLiteral("Cupom %1 cancelado; nota %2 (código %3) cancelada.")
                                   .arg(cupom.rightJustified(6, u'0'),
                                        valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nota)))
                                   .arg(nota)}))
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
        EXPECT_EQ(textos(grava).value(0), QStringLiteral("Pedido %1 gravado com sucesso.").arg(f->UltimoPedidoFaturado))
            << mensagens(grava).toStdString();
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
    // No coupon is due, and the clerk is told so; the header names the sale.
    const QString semCupom =
        QStringLiteral("A operação do pedido %1 não emite cupom fiscal: a venda saiu na nota %2.")
            .arg(pedido, valor(QStringLiteral("select nfnum || ', série ' || trim(nfserie) from nf join nfi on "
                                              "nfinfcod = nfcod where nfippcod = %1 and nfempparcod = 191")
                                   .arg(pedido)));
    EXPECT_TRUE(f->StatusBar1->Panels(0)->Text().startsWith(semCupom)) << f->StatusBar1->Panels(0)->Text().toStdString();
    EXPECT_EQ(f->PanelCodigo->Caption(), QStringLiteral(" Código => ") + pedido);
    kv::test::FechaJanela(f);
}

// The fiscal coupon screen's own sale, as its cashier makes it: Novo, the
// counter's consumer, the plan "A VISTA" and the coupon sale's operation
// typed in their boxes, a pack of rice taken from the list of its
// packagings and its quantity typed, Gravar. The sale is invoiced in series
// 'ECF', its coupon printed on the workstation's software printer and
// recorded, and the cash sale settled in cash into the demo user's
// register. "Leit. X" then reads the same printer, on the shop's tape.
TEST_F(CupomDemo, TheCouponScreensSaleGetsItsCouponOnTheSoftwarePrinterItsCashAndAnXReading)
{
    ASSERT_FALSE(HasFatalFailure());
    ConfiguraImpressoraVirtual(programa);
    ASSERT_FALSE(HasFatalFailure());
    kv::ModalScript roteiro;
    auto *f = abreAtalho<TFormECF>(programa, "608", roteiro);
    ASSERT_NE(f, nullptr);
    aperta(f->tbNovo);
    ASSERT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
    const std::pair<TDBEdit *, const char *> cabecalho[] = {{f->DBEdit4, "787"}, {f->DBEdit7, "1"}, {f->DBEdit8, "297"}};
    for (const auto &[caixa, texto] : cabecalho) {
        digita(caixa, QString::fromLatin1(texto));
        tecla(Qt::Key_Tab);
        QCoreApplication::processEvents();
        ASSERT_TRUE(roteiro.shown().empty()) << texto << "\n" << mensagens(roteiro).toStdString();
    }
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->AsInteger(), 787);
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvopnfcod"))->AsInteger(), 297);
    {
        kv::ModalScript produto;
        produto.answer(apoiobusca::escolhe(QStringLiteral("descrição"), QStringLiteral("ARROZ TIO JOAO PACOTE 5KG")));
        digita(f->EditCodPro, QStringLiteral("191"));
        tecla(Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(f->EditVUn->Text(), "29,90") << mensagens(produto).toStdString();
        digita(f->EditQtde, QStringLiteral("2"));
        tecla(Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents();
        ASSERT_EQ(f->QueryPVI.RecordCount(), 1) << mensagens(produto).toStdString();
    }
    {
        kv::ModalScript grava;
        grava.press(QStringLiteral("&OK"));
        aperta(f->tbGravar);
        EXPECT_EQ(textos(grava), QStringList{QStringLiteral("Pedido %1 gravado com sucesso.").arg(f->UltimoPedidoFaturado)})
            << mensagens(grava).toStdString();
    }
    // The sale has left the screen, which shows none now; its header names
    // the sale.
    const int pedido = f->UltimoPedidoFaturado;
    ASSERT_GT(pedido, 0);
    EXPECT_EQ(f->CodigoPedido(), 0);
    EXPECT_EQ(f->PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(pedido));
    const QString nota = valor(QStringLiteral("select max(nfinfcod) from nfi where nfippcod = %1").arg(pedido));
    ASSERT_FALSE(nota.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("select pvsta || ' ' || trim_scale(pvvtate) from pv where pvempparcod = 191 and "
                                   "pvcod = %1")
                        .arg(pedido)),
              "FT 59.8");
    // The coupon on the workstation's printer, recorded on the invoice.
    const QString cupom = QString::number(f->RURoECFVirtual1->ECFVirtualClass()->fpNumCupom);
    EXPECT_EQ(valor(QStringLiteral("select nfserie || ' ' || nfecfcupom || ' ' || nfecfnumserie from nf join nfecf on "
                                   "nfecfnfcod = nfcod where nfcod = %1")
                        .arg(nota)),
              QStringLiteral("ECF %1 ECFVIRTUAL01").arg(cupom));
    EXPECT_EQ(f->RURoECFVirtual1->ECFVirtualClass()->Cupom.TotalPago(), kv::Decimal::fromString(u"59.8"));
    EXPECT_TRUE(f->MemoECF->toPlainText().contains(QStringLiteral("ARROZ"))) << f->MemoECF->toPlainText().toStdString();
    // The cash sale settled in cash into the demo user's register.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(cprpgsta, '') from cprpg join cpr on cprcod = cprpgcprcod and "
                                   "cprempparcod = cprpgcprempparcod where cprnfcod = %1")
                        .arg(nota)),
              "E");
    EXPECT_EQ(valor(QStringLiteral("select trim_scale(sum(cxmvv)) from cxmv join doc on doccod = cxmvdoccod join cde "
                                   "on cdedoccod = doccod join cpr on cprcod = cdecprpgcprcod where cprnfcod = %1 and "
                                   "cxmvcxcod = 1")
                        .arg(nota)),
              "59.8");
    EXPECT_EQ(f->StatusBar1->Panels(0)->Text(),
              QStringLiteral("Cupom %1 impresso para a nota %2. Venda recebida em dinheiro no caixa 1.")
                  .arg(cupom.rightJustified(6, u'0'), valor(QStringLiteral("select nfnum from nf where nfcod = %1").arg(nota))));

    // The X reading on the same printer, shown on the printer's page.
    aperta(f->tbLeitX);
    EXPECT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabECF);
    EXPECT_EQ(f->RURoECFVirtual1->ECFVirtualClass()->LeiturasX, 1);
    const QString bobina = f->MemoECF->toPlainText();
    EXPECT_TRUE(bobina.contains(QStringLiteral("LEITURA X"))) << bobina.toStdString();
    EXPECT_TRUE(bobina.contains(QStringLiteral("KELVORA DISTRIBUIDORA DEMONSTRACAO LTDA"))) << bobina.toStdString();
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
