// The roads a new user takes on the demo data: signed in as "demo", the
// order entry and the retail order screen each opened from the menu's
// routine, Novo, a customer, an item on the items page, Gravar; the order
// is stored with its item and totals.
// Every message the road meets is a failure, named with its text, so a gap
// in the demo data reads as the message the user would have read.

#include "app/tests/DigitacaoDemo.h"
#include "app/tests/ProgramaDemo.h"
#include "core/GanchosFaturamento.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/tests/ApoioBusca.h"
#include "core/ListaForms.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/TFormCaixaBalcaoRecebTEF.h"
#include "counter/cash_desk/TFormCaixaBalcaoTEF.h"
#include "invoicing/returns/TFormDevNF.h"
#include "invoicing/returns/TFormLNF.h"
#include "invoicing/screens/TFormFat.h"
#include "invoicing/screens/TFormFatPed.h"
#include "finance/receivables/DesdobramentoEfetivacao.h"
#include "finance/receivables/TFormEf.h"
#include "finance/receivables/TFormBaiRC.h"
#include "finance/cash/TFrmExtrMovCx.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "shell/AbrirRotina.h"
#include "shell/ExecutaPrograma.h"

// The fiscal-document headers name their notify event as the window
// controls do.
#define TNotifyEvent TNotifyEventDFe
#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/issuing/TDMNFe.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"
#undef TNotifyEvent

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using kv::test::abreRotina;
using kv::test::mensagens;

TEST(PedidoDemo, TheDemoUserTakesAndSavesAnOrderInTheOrderEntry)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    const QString antes = banco.scalar(QStringLiteral("select count(*) from pv"));

    TFormPV *f = nullptr;
    {
        kv::ModalScript roteiro;
        f = abreRotina<TFormPV>("formpvtl", roteiro);
        ASSERT_NE(f, nullptr);
        f->tbNovo->Click();
        // The customer typed into the header and its field left.
        f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(515);
        f->bbCliClick(f->DBEditCli);
        ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
        ASSERT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->AsInteger(), 515);

        // Two bales of rice on the items page, applied with Enter. The rice
        // is sold by the bale and by the pack: the product search lists
        // both, and the bale is chosen.
        f->PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        roteiro.answer(apoiobusca::escolhe(QStringLiteral("uvedes"), QStringLiteral("FARDO 6X5KG")));
        f->EditProCod->SetText(QStringLiteral("191"));
        f->EditProCodExit(f->EditProCod);
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        EXPECT_EQ(f->EditProDes->Text(), QStringLiteral("ARROZ TIPO 1 5KG"));
        EXPECT_EQ(f->EditEmbDes->Text(), QStringLiteral("FARDO 6X5KG"));
        f->EditQtde->SetText(QStringLiteral("2"));
        quint16 tecla = 0;
        f->EditQtdeKeyUp(f->EditQtde, tecla);
        kv::test::showActive(f);
        f->EditPercDescAplicado->SetFocus();
        QCoreApplication::processEvents();
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditPercDescAplicado);
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        ASSERT_EQ(f->QueryPVI.RecordCount(), 1);
    }
    const int pedido = f->CodigoPedido();
    {
        // "Confirma a gravação?" answered Yes; nothing else may be asked,
        // and the save says what it saved.
        kv::ModalScript roteiro;
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        try {
            f->tbGravar->Click();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the save raised: " << e.what();
        }
        ASSERT_EQ(roteiro.shown().size(), 2u) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(mensagens(roteiro).contains(QStringLiteral("Pedido %1 gravado com sucesso.").arg(pedido)))
            << mensagens(roteiro).toStdString();
    }
    EXPECT_EQ(f->QueryPV.State(), dsBrowse);
    EXPECT_EQ(banco.scalar(QStringLiteral("select count(*) from pv")).toInt(), antes.toInt() + 1);
    // The order of the demo company and customer, approved, with the item
    // at the book's price of the bale and a total that is the item's.
    EXPECT_EQ(banco.scalar(QStringLiteral("select concat_ws('|', pvempparcod, pvcliparcod, pvrcaparcod, pvsta, pvsit, "
                                          "pvcadusuparcod, pvplpgcod > 0, pvtccod > 0) from pv where pvcod = %1")
                               .arg(pedido)),
              QStringLiteral("191|515|434|AA|APROVADO|353|t|t"));
    EXPECT_EQ(banco.scalar(QStringLiteral("select string_agg(concat_ws('|', pviprocod, pviqtde::float8, "
                                          "pvivlven::float8, pvivltotal::float8), ';') from pvi where pvipvcod = %1")
                               .arg(pedido)),
              QStringLiteral("191|2|179.4|358.8"));
    EXPECT_EQ(banco.scalar(QStringLiteral("select pvvltotal = (select sum(pvivltotal) from pvi where pvipvcod = pvcod) "
                                          "and pvvltotal > 0 from pv where pvcod = %1")
                               .arg(pedido)),
              QStringLiteral("t"));
    delete f;
    LiberaListaForms();
}

TEST(PedidoDemo, TheDemoUserTakesAndSavesAnOrderInTheRetailOrderScreen)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    const QString antes = banco.scalar(QStringLiteral("select count(*) from pv"));

    TFormPVvarejo *f = nullptr;
    {
        kv::ModalScript roteiro;
        f = abreRotina<TFormPVvarejo>("formpvvarejo", roteiro);
        ASSERT_NE(f, nullptr);
        f->tbNovoClick(nullptr);
        ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
        ASSERT_EQ(f->QueryPV.State(), dsInsert);
        // The consumer who pays in cash, typed into the header.
        f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(787);
        f->CarregaCliente();
        ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();

        // Three packs of rice: the product has two packagings for sale, the
        // list decides; the quantity is confirmed with Enter.
        f->PageControl1->SetActivePage(f->TabItens);
        QCoreApplication::processEvents();
        roteiro.answer(apoiobusca::escolhe(QStringLiteral("Descrição"), QStringLiteral("ARROZ TIO JOAO PACOTE 5KG")));
        LembrarCodigo = true;
        f->EditCodProEnter(nullptr);
        f->EditCodPro->SetText(QStringLiteral("191"));
        f->EditCodProExit(f->EditCodPro);
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        f->EditQtde->SetFocus();
        QCoreApplication::processEvents();
        f->EditQtde->SetText(QStringLiteral("3"));
        QChar enter(13);
        f->EditQtdeKeyPress(nullptr, enter);
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        ASSERT_EQ(f->QueryPVI.RecordCount(), 1);
    }
    const QString existentes = banco.scalar(QStringLiteral("select coalesce(string_agg(pvcod::text, ','), '') from pv"));
    {
        // Gravar asks nothing. A retail order of status AA goes on to be
        // invoiced at once, and its counter invoice printed; a step this
        // version does not have yet says so, and what came before it stays.
        kv::ModalScript roteiro;
        const bool imprime = static_cast<bool>(kv::ImprimeNotaFiscalBalcaoHook);
        if (!kv::FaturaPedidosHook || !imprime)
            roteiro.press(QStringLiteral("&OK"));
        QList<QUrl> abertos;
        kv::AbreEnderecoHook = [&](const QUrl &url) { abertos << url; };
        try {
            f->tbGravarClick(nullptr);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the save raised: " << e.what();
        }
        kv::AbreEnderecoHook = {};
        if (!kv::FaturaPedidosHook) {
            EXPECT_EQ(mensagens(roteiro),
                      QStringLiteral("TFormMens: DEMO\nA rotina \"FaturaPedidos\" não está disponível nesta versão do "
                                     "Kelvora."));
        } else if (!imprime) {
            EXPECT_TRUE(mensagens(roteiro).endsWith(
                QStringLiteral("A rotina \"ImprimeNotaFiscalBalcao\" não está disponível nesta versão do Kelvora.")))
                << mensagens(roteiro).toStdString();
        } else {
            // The counter invoice on the form of layout 21, written to the
            // desktop's "Nota.txt" and opened in the text editor.
            EXPECT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
            ASSERT_EQ(abertos.size(), 1);
            EXPECT_TRUE(abertos[0].toLocalFile().endsWith(QStringLiteral("/Nota.txt")));
            QFile nota(abertos[0].toLocalFile());
            ASSERT_TRUE(nota.open(QIODevice::ReadOnly));
            const QByteArray texto = nota.readAll();
            EXPECT_TRUE(texto.contains("MARIA APARECIDA DA SILVA - 787")) << texto.constData();
            EXPECT_TRUE(texto.contains("VENDA NO BALCAO"));
            EXPECT_TRUE(texto.contains("89,70"));
        }
    }
    EXPECT_EQ(banco.scalar(QStringLiteral("select count(*) from pv")).toInt(), antes.toInt() + 1);
    const QString pedido = banco.scalar(
        QStringLiteral("select pvcod from pv where not pvcod = any ('{%1}'::int[])").arg(existentes));
    ASSERT_FALSE(pedido.isEmpty());
    // The consumer's cash order at the counter, with the three packs at the
    // book's price of the pack and a total that is the item's.
    EXPECT_EQ(banco.scalar(QStringLiteral("select concat_ws('|', pvempparcod, pvcliparcod, pvca, pvsta) "
                                          "from pv where pvcod = %1")
                               .arg(pedido)),
              kv::FaturaPedidosHook ? QStringLiteral("191|787|BL|FT") : QStringLiteral("191|787|BL|AA"));
    EXPECT_EQ(banco.scalar(QStringLiteral("select string_agg(concat_ws('|', pviprocod, pviqtde::float8, pvivv::float8, "
                                          "pvivt::float8), ';') from pvi where pvipvcod = %1")
                               .arg(pedido)),
              QStringLiteral("191|3|29.9|89.7"));
    EXPECT_EQ(banco.scalar(QStringLiteral("select pvvt::float8 from pv where pvcod = %1").arg(pedido)),
              QStringLiteral("89.7"));
    // Invoiced: one live invoice of the order, not marked printed by a print
    // into the file.
    if (kv::FaturaPedidosHook) {
        EXPECT_EQ(banco.scalar(QStringLiteral("select count(distinct nfcod) from nf join nfi on nfinfcod = nfcod "
                                              "where nfippcod = %1 and nfsta <> 'EX'").arg(pedido)),
                  QStringLiteral("1"));
        EXPECT_EQ(banco.scalar(QStringLiteral("select string_agg(distinct nfsta, ',') from nf join nfi on nfinfcod = "
                                              "nfcod where nfippcod = %1").arg(pedido)),
                  QStringLiteral("FT"));
    }
    delete f;
    LiberaListaForms();
}

// The demo loading invoiced on the server from "Faturar Carregamento" (no
// carrier, answered Yes), then the other demo order ticked and invoiced
// from "Faturar Pedido" on a loading of its own; the NF-e transmitter is
// started after each run.
TEST(PedidoDemo, TheDemoUserInvoicesTheDemoLoadingAndTheOtherOrderOnTheServer)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    int transmissor = 0;
    kv::IniciaProcessoHook = [&](const QString &, const QStringList &) { ++transmissor; };
    {
        kv::ModalScript roteiro;
        TFormFat *f = abreRotina<TFormFat>("formfat", roteiro);
        ASSERT_NE(f, nullptr);
        f->AbreCarregamento(9701);
        roteiro.press(QStringLiteral("&Sim"));
        f->tbFaturarClick(nullptr);
        EXPECT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        EXPECT_EQ(f->MemoMensagem->Text(), QStringLiteral("Nota Fiscal: 1 - Pedido 100000001 faturado."));
        delete f;
    }
    {
        kv::ModalScript roteiro;
        TFormFatPed *f = abreRotina<TFormFatPed>("formfatped", roteiro);
        ASSERT_NE(f, nullptr);
        f->CBQDataAb->SetChecked(true);
        f->bbImprimirClick(nullptr);
        ASSERT_EQ(f->QPv.RecordCount(), 1);
        f->DBGrid1DblClick(nullptr);
        f->bbFaturarClick(nullptr);
        EXPECT_TRUE(roteiro.shown().empty()) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(f->MemoLog->Text().endsWith(QStringLiteral("Nota Fiscal: 2 - Pedido 100000000 faturado.")))
            << f->MemoLog->Text().toStdString();
        delete f;
    }
    EXPECT_EQ(transmissor, 2);
    EXPECT_EQ(banco.scalar(QStringLiteral("select string_agg(pvsta || ':' || (pvcarcod is not null), ',' order by pvcod) "
                                          "from pv where pvcod in (100000000, 100000001)")),
              QStringLiteral("FT:true,FT:true"));
    EXPECT_EQ(banco.scalar(QStringLiteral("select string_agg(carsta, ',' order by carnum) from car where carcod in "
                                          "(select pvcarcod from pv where pvcod in (100000000, 100000001))")),
              QStringLiteral("FT,FT"));
    kv::IniciaProcessoHook = {};
    LiberaListaForms();
}

TEST(PedidoDemo, TheDemoUserSettlesTheDeliveredLoading)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    TFormEf *f = nullptr;
    {
        kv::ModalScript roteiro;
        f = abreRotina<TFormEf>("formef", roteiro);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
    }
    // The demo user settles on the general cash register; the loading
    // delivered yesterday is pending.
    EXPECT_EQ(f->EditCxCod->Text(), QStringLiteral("1"));
    kv::ModalScript roteiro;
    f->tbSelecionar->Click();
    // Other demo loadings may be pending too; this one is the route's.
    ASSERT_TRUE(f->QueryCar.Locate(QStringLiteral("carobs"), QStringLiteral("ENTREGA DA ROTA CENTRO")))
        << mensagens(roteiro).toStdString();
    const int pendentes = f->QueryCar.RecordCount();
    f->DBGridCarDblClick(f->DBGridCar);
    ASSERT_EQ(f->QueryDoc.RecordCount(), 2) << mensagens(roteiro).toStdString();
    auto marca = [f](int numero) {
        for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next()) {
            f->QueryDoc.Edit();
            f->QueryDoc.FieldByName(QStringLiteral("chk"))
                ->SetAsString(f->QueryDoc.FieldByName(QStringLiteral("numero"))->AsInteger() == numero ? QStringLiteral("X")
                                                                                                  : QString());
            f->QueryDoc.Post();
        }
    };
    // The sale: its two instalments, all marked on the split tab, settled
    // by write-off: the cash one written off and posted, the bank slip left
    // open for collection.
    marca(9001);
    f->tbEfetivar->Click();
    ASSERT_EQ(f->PageControl1->ActivePageIndex(), 2) << mensagens(roteiro).toStdString();
    EXPECT_EQ(f->Desdobramento().Quantidade, 2);
    roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
    f->tbEfetivar->Click();
    ASSERT_EQ(roteiro.shown().size(), 2u) << mensagens(roteiro).toStdString();
    EXPECT_TRUE(roteiro.last().text.endsWith(QStringLiteral(" gravada com sucesso: 2 parcela(s), total 500,00.")))
        << mensagens(roteiro).toStdString();
    EXPECT_EQ(banco.scalar(QStringLiteral("select string_agg(docsta || ' ' || docv::float8 || ' ' || doctccod, ' | ' "
                                          "order by doccod) from doc where doccarcod > 0")),
              QStringLiteral("BA 250 1 | LA 250 2"));
    EXPECT_EQ(banco.scalar(QStringLiteral("select cxmvtipo || ' ' || cxmvv::float8 || ' ' || cxmvcxcod from cxmv join "
                                          "tcxmv on tcxmvcod = cxmvtcxmvcod where tcxmvsigla = 'EF'")),
              QStringLiteral("C 250 1"));
    // The remittance, without receivable, by the confirmation alone.
    marca(9002);
    roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
    f->tbEfetivar->Click();
    ASSERT_EQ(roteiro.shown().size(), 4u) << mensagens(roteiro).toStdString();
    EXPECT_TRUE(roteiro.last().text.endsWith(QStringLiteral(" gravada com sucesso: 1 nota(s) sem conta.")))
        << mensagens(roteiro).toStdString();
    EXPECT_EQ(banco.scalar(QStringLiteral("select count(*) from nf where nfnum in (9001, 9002) and nfefetusuparcod = "
                                          "353")),
              QStringLiteral("2"));
    f->RGSituacaoCar->SetItemIndex(0);
    f->PageControl1->SetActivePageIndex(0);
    f->PageControl1Change(nullptr);
    f->tbSelecionar->Click();
    EXPECT_EQ(f->QueryCar.RecordCount(), pendentes - 1);
    EXPECT_FALSE(f->QueryCar.Locate(QStringLiteral("carobs"), QStringLiteral("ENTREGA DA ROTA CENTRO")));
    delete f;
    LiberaListaForms();
}

// The whole road of a sale, each step through its screen and none through
// the database: an order taken in the order entry, invoiced on "Faturar
// Pedido" (whose NF-e transmitter, a program outside the system, is said
// to be missing), its invoice settled on "Efetivação de Carregamento"
// (the demo's sale operation names the cost centre, so nothing more is
// asked), each instalment left open then written off on "Baixa de Títulos a
// Receber", and the cash statement of the general register showing it.
TEST(PedidoDemo, TheDemoUsersSaleGoesFromTheOrderToTheCashStatement)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();

    int pedido = 0;
    {
        kv::ModalScript roteiro;
        auto *f = kv::test::PedidoDeArrozDigitado(roteiro);
        ASSERT_NE(f, nullptr);
        // The header's top line names the customer chosen, not the last saved.
        EXPECT_FALSE(f->EditFantasia->Text().isEmpty());
        EXPECT_EQ(f->EditTopoFantasia->Text(), f->EditFantasia->Text());
        ASSERT_EQ(f->QueryPVI.RecordCount(), 1) << mensagens(roteiro).toStdString();
        pedido = f->CodigoPedido();
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        f->tbGravar->Click();
        ASSERT_EQ(roteiro.shown().size(), 3u) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(mensagens(roteiro).contains(QStringLiteral("Pedido %1 gravado com sucesso.").arg(pedido)))
            << mensagens(roteiro).toStdString();
        delete f;
    }
    ASSERT_EQ(banco.scalar(QStringLiteral("select pvvltotal::float8 from pv where pvcod = %1").arg(pedido)), "358.8");

    {
        kv::ModalScript roteiro;
        auto *f = abreRotina<TFormFatPed>("formfatped", roteiro);
        ASSERT_NE(f, nullptr);
        f->CBQDataAb->SetChecked(true);
        f->bbImprimirClick(nullptr);
        ASSERT_TRUE(f->QPv.Locate(QStringLiteral("pvcod"), pedido)) << mensagens(roteiro).toStdString();
        f->DBGrid1DblClick(nullptr);
        // The transmitter is not in the program's folder: the user is told.
        roteiro.press(QStringLiteral("&OK"));
        f->bbFaturarClick(nullptr);
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(roteiro.last().text.contains(QStringLiteral("O programa \"kelvora-nfe\" não foi encontrado")))
            << mensagens(roteiro).toStdString();
        EXPECT_TRUE(f->MemoLog->Text().contains(QStringLiteral("Pedido %1 faturado.").arg(pedido)))
            << f->MemoLog->Text().toStdString();
        delete f;
    }
    const QString nota = banco.scalar(QStringLiteral("select nfnum from nf where nfcod in (select nfinfcod from nfi where nfippcod = %1)").arg(pedido));
    ASSERT_FALSE(nota.isEmpty());
    // The receivable carries the operation's cost centre.
    EXPECT_EQ(banco.scalar(QStringLiteral("select string_agg(distinct cpr_cc_id::text, ',') from cpr join nf on nfcod = "
                                          "cprnfcod where nfcod in (select nfinfcod from nfi where nfippcod = %1)")
                               .arg(pedido)),
              "6");

    {
        kv::ModalScript roteiro;
        auto *f = abreRotina<TFormEf>("formef", roteiro);
        ASSERT_NE(f, nullptr);
        f->tbSelecionar->Click();
        const int carregamento =
            banco.scalar(QStringLiteral("select pvcarcod from pv where pvcod = %1").arg(pedido)).toInt();
        ASSERT_TRUE(f->QueryCar.Locate(QStringLiteral("carcod"), carregamento)) << mensagens(roteiro).toStdString();
        f->DBGridCarDblClick(f->DBGridCar);
        ASSERT_EQ(f->QueryDoc.RecordCount(), 1) << mensagens(roteiro).toStdString();
        f->QueryDoc.Edit();
        f->QueryDoc.FieldByName(QStringLiteral("chk"))->SetAsString(QStringLiteral("X"));
        f->QueryDoc.Post();
        f->tbEfetivar->Click();
        ASSERT_EQ(f->PageControl1->ActivePageIndex(), 2) << mensagens(roteiro).toStdString();
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        f->tbEfetivar->Click();
        ASSERT_EQ(roteiro.shown().size(), 2u) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(roteiro.last().text.endsWith(QStringLiteral(" gravada com sucesso: 2 parcela(s), total 358,80.")))
            << mensagens(roteiro).toStdString();
        // The summary counts what was settled.
        EXPECT_EQ(f->LabelTotalEfet->Caption(), QStringLiteral("Total Efet: 358,80"));
        delete f;
    }
    const QString documentos = QStringLiteral(" from doc join cde on cdedoccod = doccod join cpr on cprcod = "
                                              "cdecprpgcprcod and cprempparcod = cdecprpgcprempparcod join nf on nfcod "
                                              "= cprnfcod where nfcod in (select nfinfcod from nfi where nfippcod = %1)")
                                   .arg(pedido);
    EXPECT_EQ(banco.scalar("select sum(docv)::float8" + documentos), "358.8");

    // What the settlement left open is written off from the general register.
    const QStringList abertos =
        banco.scalar("select string_agg(doccod::text, ',' order by doccod)" + documentos + " and docsta = 'LA'")
            .split(u',', Qt::SkipEmptyParts);
    if (!abertos.isEmpty()) {
        kv::ModalScript roteiro;
        auto *b = abreRotina<TFormBaiRC>("formbairec", roteiro);
        ASSERT_NE(b, nullptr);
        b->EditCx->SetText(QStringLiteral("1"));
        b->CheckQData->SetChecked(true);
        b->SelecionarAbertos();
        for (const QString &d : abertos) {
            ASSERT_TRUE(b->QueryDoc.Locate(QStringLiteral("doccod"), d.toInt())) << mensagens(roteiro).toStdString();
            b->MarcarLinha();
        }
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        b->ToolButton1Click(nullptr);
        EXPECT_EQ(roteiro.shown().size(), 2u) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(roteiro.last().text.contains(QStringLiteral("Baixa gravada: %1 documento(s)").arg(abertos.size())))
            << mensagens(roteiro).toStdString();
        b->Close();
    }
    EXPECT_EQ(banco.scalar("select string_agg(distinct docsta, ',')" + documentos), "BA");
    const QString movimentos =
        banco.scalar("select string_agg(cxmvcod::text, ',' order by cxmvcod) from cxmv where cxmvcxcod = 1 and "
                     "cxmvdoccod in (select doccod" + documentos + ")");
    ASSERT_FALSE(movimentos.isEmpty());

    kv::ModalScript roteiro;
    auto *extrato = abreRotina<TFrmExtrMovCx>("frmextrmovcx", roteiro);
    ASSERT_NE(extrato, nullptr);
    extrato->EditCxCod->SetText(QStringLiteral("1"));
    extrato->ToolButton3->Click();
    kv::Decimal recebido;
    for (const QString &m : movimentos.split(u',')) {
        ASSERT_TRUE(extrato->QCxmv.Locate(QStringLiteral("cxmvcod"), m.toInt())) << mensagens(roteiro).toStdString();
        recebido += extrato->QCxmv.FieldByName(QStringLiteral("credito"))->AsDecimal();
    }
    EXPECT_EQ(recebido, kv::Decimal::fromString(QStringLiteral("358.80")));
    extrato->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberaListaForms();
}

// The demo sale returned in part from "Devolução de Cliente": chosen in the
// chooser with "Parcial", 2 of its 10 boxes typed, the return operation and
// reason of the demo, Gravar; the return is numbered by the demo layout and
// credited on the sale.
TEST(PedidoDemo, TheDemoUserReturnsPartOfTheDemoSale)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    TFormDevNF *f = nullptr;
    {
        kv::ModalScript roteiro;
        f = abreRotina<TFormDevNF>("formdevnf", roteiro);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
    }
    kv::ModalScript roteiro;
    roteiro.with<TFormLNF>([](TFormLNF &c) {
        ASSERT_TRUE(c.QueryNF.Locate(QStringLiteral("nfnum"), 9871));
        c.RGDev->SetItemIndex(1);
        c.SetModalResult(mrOk);
    });
    f->tbNovo->Click();
    ASSERT_TRUE(f->Inserindo()) << mensagens(roteiro).toStdString();
    f->DBEditOPNFCod->SetText(QStringLiteral("7131"));
    f->DBEditTDVNFCod->SetText(QStringLiteral("7131"));
    f->QueryNFIDev.First();
    f->QueryNFIDev.Edit();
    f->QueryNFIDev.FieldByName(QStringLiteral("nfiqtde"))->SetAsInteger(2);
    f->QueryNFIDev.Post();
    f->tbGravar->Click();
    ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
    EXPECT_GT(f->Nota, 0);
    EXPECT_EQ(banco.scalar(QStringLiteral("select r.nfserie || ' ' || r.nfvl::float8 || ' ' || s.nfvlcreddevol::float8 "
                                          "|| ' ' || (select nficfopcod from nfi where nfinfcod = r.nfcod) from nf r "
                                          "join nf s on s.nfcod = r.nfdevolnfcod where s.nfnum = 9871")),
              QStringLiteral("1 358.4 358.4 1202"));
}

// The demo sale (invoice 9871, with its NF-e row) assembled into its NF-e
// as the counter's NF-e module assembles it, signed with the test
// certificate: the official schema accepts it, its key's digit is right and
// its code is the invoice's own, kept, so that a second assembly gives the
// same key.
TEST(PedidoDemo, TheDemoSalesNFeMeetsTheSchemaWithAKeyOfItsOwn)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    banco.exec(QStringLiteral("update conf set conf_cert_num_serie = '0A1B2C3D' where confempparcod = 191"));
    QTemporaryDir certificados;
    ASSERT_TRUE(QFile::copy(certteste::empresa().pfx, certificados.filePath(QStringLiteral("empresa.pfx"))));
    qputenv("KELVORA_CERTIFICADOS", QFile::encodeName(certificados.path()));
    const auto restaura = qScopeGuard([] { qunsetenv("KELVORA_CERTIFICADOS"); });

    const auto monta = [] {
        TDMNFe dm;
        dm.RURoNFe1.Configuracoes()->Certificados()->SetSenha(certteste::senha());
        dm.RURoNFe1.Configuracoes()->Arquivos()->SetPathSchemas(nfeteste::pastaSchemas());
        TQuery lista;
        lista.SetDatabase(vuzov);
        lista.SQL.SetText(QStringLiteral("select 'X' as \"check\", nfcod from nf where nfnum = 9871 and "
                                         "nfempparcod = 191"));
        lista.Open();
        dm.MontaNotas(&lista, 0, false, QDateTime(), QString());
        EXPECT_EQ(dm.RURoNFe1.NotasFiscais().Count(), 1);
        if (dm.RURoNFe1.NotasFiscais().Count() != 1)
            return QString();
        NotaFiscal &nota = dm.RURoNFe1.NotasFiscais()[0];
        nota.Assinar();
        EXPECT_EQ(nfeteste::errosDeSchema(nota.XMLAssinado), QStringList());
        return nota.NFe().infNFe.Id;
    };
    const QString id = monta();
    const QString chave = ExtrairChaveAcesso(id);
    ASSERT_EQ(chave.size(), 44) << id.toStdString();
    EXPECT_EQ(chave.right(1).toInt(), kv::digitoModulo11(chave.left(43))) << id.toStdString();
    EXPECT_TRUE(ValidarChave(chave)) << id.toStdString();
    EXPECT_EQ(chave.mid(25, 9), QStringLiteral("000009871"));
    const int codigo = ExtrairCodigoChaveAcesso(chave);
    EXPECT_TRUE(kv::codigoNumericoAceito(codigo, 9871)) << id.toStdString();
    EXPECT_EQ(banco.scalar(QStringLiteral("select nfcnf from nf where nfnum = 9871 and nfempparcod = 191")),
              QString::number(codigo));
    EXPECT_EQ(monta(), id);
}

TEST(PedidoDemo, TheDemoUserReceivesTheCardOrderAtTheCardPaymentCashDesk)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    const QString pedido = banco.scalar(QStringLiteral("select pvcod from pv where pvcarcod = 9703"));
    QStringList impressoes;
    kv::MostraGerenciadorImpressao = [&](const QString &r, const QString &) { impressoes << r; };
    TFormCaixaBalcaoRecebTEF::CriaEmissorNFe = [](IObserverNFE *) { return std::unique_ptr<EmissorNFeRecebimento>(); };
    const auto restaura = qScopeGuard([] {
        TFormCaixaBalcaoRecebTEF::CriaEmissorNFe = &CriaEmissorTDMNFe;
        kv::MostraGerenciadorImpressao = nullptr;
    });
    kv::ModalScript roteiro;
    TFormCaixaBalcaoTEF *f = abreRotina<TFormCaixaBalcaoTEF>("formcaixabalcaotef", roteiro);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
    ASSERT_TRUE(f->Caixa->QueryPV.Locate(QStringLiteral("pvcod"), pedido.toInt()));
    // The receipt: "1-&NF", the card line proposed for the whole order and
    // taken with Enter, the settled documents shown.
    QString efetivado;
    roteiro.with<TFormCaixaBalcaoRecebTEF>([&](TFormCaixaBalcaoRecebTEF &r) {
        kv::ModalScript passos;
        passos.press(QStringLiteral("&Sim"));
        r.bbNFClick(nullptr);
        ASSERT_EQ(r.PageControl1->ActivePageIndex(), 2) << mensagens(passos).toStdString();
        EXPECT_EQ(r.EditTCCod->Text() + u' ' + r.EditDocV->Text(), "1501 59,80");
        r.AdicionaCobranca();
        EXPECT_EQ(passos.shown().size(), 1u) << mensagens(passos).toStdString();
        efetivado = r.EditEfTotalPago->Text() + u' ' + QString::number(r.PageControl1->ActivePageIndex());
        r.BitBtn9->OnClick(nullptr);
    });
    f->DBGridBDblClick(nullptr);
    EXPECT_EQ(efetivado, "59,80 3");
    EXPECT_EQ(impressoes, QStringList{"RASCUNHO_NF"});
    EXPECT_EQ(banco.scalar(QStringLiteral("select pvsta from pv where pvcod = ") + pedido), "FT");
    EXPECT_FALSE(f->Caixa->QueryPV.Locate(QStringLiteral("pvcod"), pedido.toInt()));
    LiberaListaForms();
}

} // namespace
