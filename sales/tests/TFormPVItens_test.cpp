// The order entry screen's items page headless: an item typed into the
// entry row and applied with Enter leaves order and items in the database
// as the screen shows them; a refusal focuses its edit; the order discount
// typed in the bottom strip; deleting the last item opens the header again;
// the basket button with and without the baskets subsystem; the proposal
// import with its list, quantities and packagings, and its refusals.

#include "core/RotinasDominio.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioFalhaInjetada.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct ItensTelaPV : ::testing::Test, kv::test::BancoPedidoVenda {
    TFormPV *f = nullptr;

    ItensTelaPV()
    {
        tdb.exec(R"(
select setval('uve_uvecod_seq', 1000);
update emp set empregtribcod = 1 where empparcod = 10;
update conf set confpvobsprop = 'PEDIDO DE PROPOSTA' where confempparcod = 10;
insert into marcas (marcascod, marcasdes) values (1, 'CASA');
insert into pro (procod, prodes, proref, promarcascod, proncm) values
  (1, 'ARROZ', 'R1', 1, '10063021'), (2, 'FEIJAO', 'R2', 1, '07133319'), (3, 'SAL', 'R3', 1, '10063021');
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvepesobruto, uvedispven) values
  (101, 1, 'P', 'FARDO', 'FD', 1, 1, 2, 'S'), (201, 2, 'P', 'SACO', 'SC', 1, 1, 1, 'S'),
  (202, 2, 'P', 'CAIXA', 'CX', 10, 10, 10, 'S'), (301, 3, 'A', 'PACOTE', 'PC', 1, 1, 1, 'S');
insert into est (estempparcod, estprocod, estqtde, estdispven, estcstpiscofinscod) values
  (10, 1, 100, 'S', '01'), (10, 2, 100, 'S', '01'), (10, 3, 100, 'S', '01');
insert into preco (precolpcod, precoprocod, precovlvendaatual, precodesc) values (1, 1, 12, 10), (1, 2, 5, 10),
  (1, 3, 1, 0);
insert into gt (gtcod, gtdes, gtaliqicms) values (30, 'ICMS', 18);
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values
  (1, 'SP', 'SP', '10063021', 30), (1, 'SP', 'SP', '07133319', 30);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
    }
    ~ItensTelaPV() override
    {
        delete f;
        kv::AbreCestaPedido = nullptr;
        kv::LimpaRegistroTelas();
    }
    // A new order of customer 50 on the items page.
    void novoPedido()
    {
        f = new TFormPV;
        f->DefineModo(QVariantList{QStringLiteral("TL"), false});
        kv::test::showActive(f);
        f->tbNovo->Click();
        f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(50);
        f->bbCliClick(f->DBEditCli);
        f->QueryPV.FieldByName(QStringLiteral("pvopnfcod"))->SetAsInteger(1);
        CarregaOperacaoAtual(1);
        f->PageControl1->setCurrentIndex(1);
        ASSERT_EQ(f->QueryPV.State(), dsEdit);
    }
    // The product code typed and left, the quantity typed.
    void digita(const char *produto, const char *qtde)
    {
        f->EditProCod->SetText(QString::fromLatin1(produto));
        f->EditProCodExit(f->EditProCod);
        f->EditQtde->SetText(QString::fromLatin1(qtde));
        quint16 k = 0;
        f->EditQtdeKeyUp(f->EditQtde, k);
    }
    // Enter in the applied-discount edit.
    void enter()
    {
        f->EditPercDescAplicado->SetFocus();
        QCoreApplication::processEvents();
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditPercDescAplicado);
    }
    QString itensNoBanco() const
    {
        return tdb.scalar(QStringLiteral("select string_agg(concat_ws('/', pviprocod, pviuvecod, pviseq, "
                                         "pviqtde::float8, pvivlven::float8), ';' order by pviseq) from pvi where "
                                         "pvipvcod = %1")
                              .arg(f->CodigoPedido()));
    }
    QString itensNaTela() const
    {
        QStringList linhas;
        for (int l = 1; l <= f->QueryPVI.RecordCount(); ++l) {
            QStringList v;
            for (const char *c : {"pviprocod", "pviuvecod", "pviseq", "pviqtde", "pvivlven"})
                v << QString::number(
                    kv::ValorDecimal(f->QueryPVI.ValueAt(l, f->QueryPVI.FieldByName(QString::fromLatin1(c)))).toDouble());
            linhas << v.join(QLatin1Char('/'));
        }
        return linhas.join(QLatin1Char(';'));
    }
    static QString corpo(const kv::ShownDialog &d) { return d.text.section(QLatin1Char('\n'), 1); }
};

TEST_F(ItensTelaPV, AnItemAppliedWithEnterIsWrittenWithTheOrder)
{
    novoPedido();
    // Before a product, the entry row's prices are empty; after, the price row shows.
    digita("1", "2");
    EXPECT_EQ(f->EditProDes->Text(), "ARROZ");
    EXPECT_EQ(f->EditEmbDes->Text(), "FARDO");
    EXPECT_EQ(f->EditUVECod->Text(), "101");
    EXPECT_EQ(f->EditVlProduto->Text(), "12,00");
    EXPECT_EQ(f->EditPercDesc->Text(), "10,00");
    EXPECT_EQ(f->EditPviVlFinal->Text(), "24,0000");
    // The sale value typed: the percentage follows when the edit is left.
    f->EditVlVenda->SetFocus();
    QCoreApplication::processEvents();
    f->EditVlVenda->SetText(QStringLiteral("11,40"));
    f->EditPercDescAplicado->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->EditPercDescAplicado->Text(), "5,00");
    enter();
    EXPECT_EQ(f->EditProCod->Text(), "");
    EXPECT_EQ(f->EditVlVenda->Text(), "");
    EXPECT_EQ(f->EditQtdeItens->Text(), "1");
    EXPECT_EQ(f->EditValorTabela->Text(), "24,00");
    EXPECT_EQ(f->EditTotalPercDesc->Text(), "5");
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "PESO TOTAL: 4");
    EXPECT_EQ(itensNoBanco(), "1/101/1/2/11.4");
    EXPECT_EQ(itensNoBanco(), itensNaTela());
    EXPECT_EQ(pedido(f->CodigoPedido(), "pvvldesc::float8, pvvltotal::float8"), "1.2|22.8");
    EXPECT_EQ(QApplication::focusWidget(), f->EditProCod);
}

// Quantity and discount typed on the numeric keypad: its point is the
// decimal comma, never a dropped key (25 for 2.5) nor a thousands point
// (75 % for 7.5).
TEST_F(ItensTelaPV, AQuantityAndADiscountTypedWithTheKeypadsPointAreWrittenAsTyped)
{
    novoPedido();
    f->EditProCod->SetText(QStringLiteral("1"));
    f->EditProCodExit(f->EditProCod);
    const auto digitaEm = [this](TEdit *edit, const char *antes, const char *depois) {
        // Back on the screen once a message is closed, as the desktop does.
        kv::test::showActive(f);
        edit->SetFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), f);
        ASSERT_EQ(QApplication::focusWidget(), edit) << edit->Name().toStdString();
        edit->selectAll();
        kv::test::type(QString::fromLatin1(antes));
        kv::test::key(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
        kv::test::type(QString::fromLatin1(depois));
    };
    // A packaging sold in whole units refuses the fraction, storing nothing
    // and leaving the row as typed.
    digitaEm(f->EditQtde, "2", "5");
    EXPECT_EQ(f->EditQtde->Text(), "2,5");
    {
        kv::ModalScript script;
        script.press("&OK");
        enter();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(corpo(script.last()).contains("Não é permitido inserir valores fracionados!"))
            << corpo(script.last()).toStdString();
    }
    EXPECT_EQ(itensNoBanco(), "");
    EXPECT_EQ(f->EditQtde->Text(), "2,5");
    tdb.exec("update uve set uvepermitirvendafracionada = 'S' where uvecod = 101");
    digitaEm(f->EditQtde, "2", "5");
    EXPECT_EQ(f->EditQtde->Text(), "2,5");
    digitaEm(f->EditPercDescAplicado, "7", "5");
    EXPECT_EQ(f->EditPercDescAplicado->Text(), "7,5");
    enter();
    EXPECT_EQ(itensNoBanco(), "1/101/1/2.5/11.1");
    EXPECT_EQ(itensNoBanco(), itensNaTela());
}

// A line whose write fails at each of its statements in turn, the commit
// included: the order stays in edit with nothing stored, the grid without
// the line, the entry row as typed and "Gravar" enabled; the Enter after the
// last failure writes the line as a first Enter does.
TEST_F(ItensTelaPV, ALineWhoseWriteFailsKeepsTheRowAsTypedAndTheOrderEditable)
{
    novoPedido();
    digita("1", "2");
    const auto tela = [this] {
        return QStringList{itensNaTela(),
                           f->EditProCod->Text(),
                           f->EditProDes->Text(),
                           f->EditQtde->Text(),
                           f->EditVlVenda->Text(),
                           f->EditQtdeItens->Text(),
                           f->EditValorTabela->Text(),
                           QString::number(f->tbGravar->Enabled()),
                           QString::number(f->QueryPV.State())};
    };
    const QStringList digitada = tela();
    ASSERT_EQ(digitada.mid(1, 2), QStringList({"1", "ARROZ"}));
    const QString banco = QStringLiteral("select (select count(*) from pv) || '/' || (select count(*) from pvi) || '/' "
                                         "|| (select trim_scale(sum(estqtderes)) from est)");
    const QString antes = noBanco(banco);
    kv::ModalScript script;
    kv::test::FalhaEmCadaComando(
        db,
        [&] {
            script.press(QStringLiteral("&OK"));
            // Back on the screen once the message is closed.
            kv::test::showActive(f);
            enter();
        },
        [&](int comando) {
            const QString dito = corpo(script.last());
            EXPECT_TRUE(dito.contains(QStringLiteral("falha injetada no comando %1 (").arg(comando), Qt::CaseInsensitive))
                << dito.toStdString();
            EXPECT_EQ(tela(), digitada) << dito.toStdString();
            EXPECT_EQ(noBanco(banco), antes) << dito.toStdString();
        });
    EXPECT_EQ(itensNoBanco(), "1/101/1/2/12");
    EXPECT_EQ(itensNoBanco(), itensNaTela());
    EXPECT_EQ(f->EditQtdeItens->Text(), "1");
    EXPECT_EQ(f->EditProCod->Text(), "");
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
}

TEST_F(ItensTelaPV, ARefusedItemFocusesItsEditAndWritesNothing)
{
    tdb.exec("update uve set uvepermitirvendafracionada = 'N'");
    novoPedido();
    digita("1", "2,5");
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    enter();
    EXPECT_TRUE(corpo(script.last()).startsWith("O sistema está configurado para utilizar somente quantidades inteiras"));
    EXPECT_EQ(QApplication::focusWidget(), f->EditQtde);
    EXPECT_EQ(f->EditProCod->Text(), "1");
    EXPECT_EQ(noBanco("select count(*) from pvi"), "0");
}

TEST_F(ItensTelaPV, AnItemTypedAfterAnotherOrderTookTheLastUnitsIsRefusedOverTheStockAsItIsNow)
{
    tdb.exec("update conf set conftravaprodutosemestoque = 'S' where confempparcod = 10");
    novoPedido();
    digita("1", "100");
    EXPECT_EQ(f->EditEstoqueGerencial->Text(), "100");
    // Another clerk's order takes every unit before Enter.
    gravaPedido(901, "AA", "APROVADO", 102, 51);
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, pviqtde, "
             "pviqtdeate, pviqtdeatecar) values (10, 901, 1, 1, 101, 1, 100, 100, 100);"
             "select f_tratar_reserva(10, array[1])");
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    enter();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), "Estoque Loja I insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA).");
    // The row as typed, showing the stock there is now; nothing written.
    EXPECT_EQ(f->EditProCod->Text(), "1");
    EXPECT_EQ(f->EditQtde->Text(), "100");
    EXPECT_EQ(f->EditEstoqueGerencial->Text(), "0");
    EXPECT_EQ(itensNoBanco(), "");
    EXPECT_EQ(noBanco("select trim_scale(estqtde - estqtderes) from est where estprocod = 1"), "0");
}

TEST_F(ItensTelaPV, TheOrderDiscountRepricesTheItemsAndTheLastDeletionOpensTheHeader)
{
    novoPedido();
    digita("1", "1");
    enter();
    digita("3", "3");
    enter();
    // 5 % over 15,00 within the average allowed discount (5 %).
    f->EditTotalPercDescEnter(f->EditTotalPercDesc);
    f->EditTotalPercDesc->SetText(QStringLiteral("5"));
    f->EditTotalPercDescExit(f->EditTotalPercDesc);
    EXPECT_EQ(itensNoBanco(), "1/101/1/1/11.4;3/301/2/3/0.95");
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvvldesc"))->AsDecimal(), kv::Decimal::fromString(u"0.75"));
    EXPECT_EQ(f->EditFlexDisponivel->Text(), "-0,75");

    // Freight typed counts at once.
    f->DBEditVlFrete->SetText(QStringLiteral("10"));
    f->DBEditVlFreteKeyUp(f->DBEditVlFrete);
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pvvltotal"))->AsDecimal(), kv::Decimal::fromString(u"24.25"));

    // Deleting both items: the header is open again.
    for (int produto : {1, 3}) {
        ASSERT_TRUE(f->QueryPVI.Locate(QStringLiteral("pviprocod"), produto));
        kv::ModalScript script;
        script.press(QStringLiteral("&Excluir")).press(QStringLiteral("&Sim"));
        f->DBGrid2DblClick(f->DBGrid2);
    }
    EXPECT_EQ(f->EditQtdeItens->Text(), "0");
    EXPECT_TRUE(f->bbCli->Enabled());
    EXPECT_TRUE(f->DBEditRCA->Enabled());
}

TEST_F(ItensTelaPV, TheBasketButtonOpensTheBasketDialogOverTheOrder)
{
    novoPedido();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->sbCesta->Click();
        EXPECT_EQ(corpo(script.last()), kv::RotinaIndisponivel(QStringLiteral("Incluir Cesta")));
    }
    ICestaPedido *recebido = nullptr;
    kv::AbreCestaPedido = [&](ICestaPedido &pedido) {
        recebido = &pedido;
        // What the dialog works on: the screen's own order and items.
        EXPECT_EQ(&pedido.PedidoCesta(), &f->QueryPV);
        EXPECT_EQ(&pedido.ItensCesta(), &f->QueryPVI);
        pedido.DefinePesoTotal(kv::Decimal(6));
        pedido.MostraPesoTotal();
    };
    f->sbCesta->Click();
    EXPECT_NE(recebido, nullptr);
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "PESO TOTAL: 6");
}

struct ImportacaoTelaPV : ItensTelaPV {
    ImportacaoTelaPV()
    {
        tdb.exec(R"(
insert into pi (picod, pinum, piparcod, picadhorario, pivl, pista, piempparcod, picliparcod, piobs) values
  (1, 'P-1', 50, now(), 100, 'AA', 10, 50, 'OBS DA PROPOSTA'), (2, 'P-2', 52, now(), 100, 'AA', 10, 52, ''),
  (3, 'P-3', 50, now(), 100, 'AA', 10, 50, ''), (4, 'P-4', 50, now(), 100, 'AB', 10, 50, ''),
  (5, 'P-5', 50, now(), 100, 'AA', 10, 50, '');
insert into pii (piipicod, piiprocod, piiuvecod, piipiempparcod, piiqtde, piivl) values
  (1, 1, 101, 10, 2.5, 1), (1, 2, 201, 10, 2.6, 1), (1, 3, 301, 10, 1, 1);
)");
        gravaPedido(960, "AB", "APROVADO", 101);
        gravaPedido(961, "EX", "APROVADO", 101);
        tdb.exec("update pv set pvpropcod = 3 where pvcod = 960");
        tdb.exec("update pv set pvpropcod = 5 where pvcod = 961");
    }
};

TEST_F(ImportacaoTelaPV, TheCustomersFreeProposalBecomesItemsOfTheOrder)
{
    novoPedido();
    QStringList listadas;
    kv::ModalScript script;
    script.answer(kv::ModalAnswer::with<kv::FormBusca>([&](kv::FormBusca &busca) {
        TDataSet *ds = busca.DBGridB->DataSource()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            listadas << ds->Fields()[0]->AsString();
        ASSERT_TRUE(ds->Locate(ds->Fields()[0]->FieldName(), 1));
        apoiobusca::teclaNaGrade(busca, Qt::Key_Return, QStringLiteral("\r"));
    }));
    f->tbImportProp->Click();
    // Another customer's, one held by a live order and one not approved are
    // never listed; an excluded order frees its proposal.
    EXPECT_EQ(listadas, (QStringList{"5", "1"}));
    // 2,5 enters as 2 and 2,6 as 3; a product with two packagings of type
    // 'P' gives two items, one without any gives none.
    EXPECT_EQ(itensNoBanco(), "1/101/1/2/12;2/201/2/3/5;2/202/3/3/50");
    EXPECT_EQ(itensNoBanco(), itensNaTela());
    EXPECT_EQ(pedido(f->CodigoPedido(), "pvpropcod"), "1");
    EXPECT_EQ(f->MemoObsNF->Text(), "OBS DA PROPOSTA");
    EXPECT_EQ(f->MemoObsPed->Text(), "PEDIDO DE PROPOSTA");
    EXPECT_EQ(f->EditProposta->Text(), "1");
    EXPECT_EQ(f->bbPro->Caption(), "Pro.");
    EXPECT_EQ(f->QueryPV.State(), dsEdit);
}

TEST_F(ImportacaoTelaPV, AHeaderRefusalDiscardsTheHeaderChanges)
{
    novoPedido();
    const int codigo = f->CodigoPedido();
    {
        // The list closed without a choice: no message.
        kv::ModalScript script;
        script.answer(apoiobusca::cancela());
        f->tbImportProp->Click();
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_NE(f->QueryPV.State(), dsEdit);
    }
    f->tbAlterar->Click();
    ASSERT_EQ(f->QueryPV.State(), dsEdit);
    f->tbImportProp->SetEnabled(true);
    // The customer now receives in Rio: the book of São Paulo is refused.
    tdb.exec("update cli set climuncodent = 2 where cliparcod = 50");
    kv::ModalScript script;
    script.answer(apoiobusca::escolhe(QStringLiteral("Código"), 1)).press(QStringLiteral("&OK"));
    f->tbImportProp->Click();
    EXPECT_EQ(corpo(script.last()), "UF Venda difere da UF Livro de Preço.\nUF Venda: RJ\nUF Livro: SP\nInformar Livro "
                                    "de Preço correto no cadastro de cliente em dados gerenciais.");
    EXPECT_NE(f->QueryPV.State(), dsEdit);
    EXPECT_EQ(noBanco("select count(*) from pvi"), "0");
    EXPECT_EQ(pedido(codigo, "coalesce(pvpropcod, 0)"), "0");
    EXPECT_EQ(f->MemoObsNF->Text(), "");
}

} // namespace
