// The add-basket dialog: a basket of the legacy list put into an order, with
// the quantity of each product in the baskets, its weight and costs; the
// refusals before anything is added; the replacement of the basket added
// earlier. Over a test order first, then through the "Cesta" button of the
// order entry screen and of the retail screen, whose order then saves.

#include "core/TControleTransacao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/baskets/TFormCesta.h"
#include "sales/baskets/TFormCestaOP.h"
#include "sales/baskets/TFormCestaProp.h"
#include "sales/baskets/TFormCestaTroca.h"
#include "sales/baskets/TFrmAddCesta.h"
#include "sales/orders/ICestaPedido.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "sales/tests/ApoioPedidoVarejo.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QPointer>

#include <functional>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Basket 7 holds 3 of product 1 (packaging 101) and 1 of product 2
// (packaging 201); basket 8 holds 2 of product 2.
const char *const kCestas = R"(
insert into cesta (cesta_id, cesta_descricao) values (7, 'CESTA SETE'), (8, 'CESTA OITO');
insert into cesta_item (ci_cesta_id, ci_pro_id, ci_sseg_id, ci_qtde) values (7, 1, 101, 3), (7, 2, 201, 1),
  (8, 2, 201, 2);
)";

QString corpo(const kv::ModalScript &s)
{
    return s.shown().empty() ? QString() : s.last().text.section(QLatin1Char('\n'), 1, -1);
}

// What a user does in the dialog: the basket code typed and left, the
// number of baskets typed, then whatever `depois` does (marks, the button).
kv::ModalAnswer digitaCesta(const QString &cesta, const QString &quantidade,
                            std::function<void(TFrmAddCesta &)> depois)
{
    return kv::ModalAnswer::with<TFrmAddCesta>([=](TFrmAddCesta &d) {
        d.EditCesta->SetFocus();
        QCoreApplication::processEvents();
        d.EditCesta->SetText(cesta);
        d.EditCestaExit(d.EditCesta);
        d.EditQtde->SetText(quantidade);
        depois(d);
    });
}

void inclui(TFrmAddCesta &d)
{
    d.SbIncluir->Click();
}

// The items as "product/packaging/quantity/basket", sorted (a row is
// inserted before the current one).
QString itens(TDataSet &ds)
{
    QStringList linhas;
    const int atual = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const auto t = [&ds](const char *c) { return ds.FieldByName(QString::fromLatin1(c))->AsString(); };
        linhas << t("pviprocod") + u'/' + t("pviuvessegcod") + u'/' + t("pviqtde") + u'/' + t("pvi_cesta_id");
    }
    if (atual > 0)
        ds.SetRecNo(atual);
    linhas.sort();
    return linhas.join(u';');
}

// An order held in two cached queries, as an order form holds it.
struct PedidoTeste : ICestaPedido {
    TQuery pv, pvi;
    Decimal peso;
    int cesta = 0;
    QStringList pesosMostrados;

    PedidoTeste()
    {
        for (TQuery *q : {&pv, &pvi}) {
            q->SetDatabase(vuzov);
            q->SetCachedUpdates(true);
        }
        pv.SQL.SetText(QStringLiteral("select * from pv where false"));
        pvi.SQL.SetText(QStringLiteral("select * from pvi where false"));
        pv.Open();
        pvi.Open();
        pv.Insert();
        pv.FieldByName(QStringLiteral("pvqtdetitens"))->SetAsInteger(0);
        pv.FieldByName(QStringLiteral("pvvt"))->SetAsInteger(0);
    }
    // An item row already in the order, after the others.
    void item(int produto, int embalagem, const char *qtde, const char *vvate, int cestaItem)
    {
        pvi.Append();
        pvi.FieldByName(QStringLiteral("pvipvempparcod"))->SetAsInteger(10);
        pvi.FieldByName(QStringLiteral("pviprocod"))->SetAsInteger(produto);
        pvi.FieldByName(QStringLiteral("pviuvessegcod"))->SetAsInteger(embalagem);
        pvi.FieldByName(QStringLiteral("pviqtde"))->SetAsDecimal(kv::test::dv(qtde));
        pvi.FieldByName(QStringLiteral("pvivvate"))->SetAsDecimal(kv::test::dv(vvate));
        pvi.FieldByName(QStringLiteral("pvi_cesta_id"))->SetAsInteger(cestaItem);
        pvi.Post();
    }
    QString campo(const char *nome) { return pv.FieldByName(QString::fromLatin1(nome))->AsString(); }

    TDataSet &PedidoCesta() override { return pv; }
    TDataSet &ItensCesta() override { return pvi; }
    Decimal PesoTotal() const override { return peso; }
    void DefinePesoTotal(const Decimal &p) override { peso = p; }
    int CestaLancada() const override { return cesta; }
    void DefineCestaLancada(int c) override { cesta = c; }
    void MostraPesoTotal() override { pesosMostrados << peso.toString(); }
};

struct InclusaoCesta : ::testing::Test, kv::test::BancoPedidoVarejo {
    InclusaoCesta()
    {
        kv::test::CriaProdutosVarejo(tdb);
        tdb.exec(QString::fromLatin1(kCestas));
    }
};

TEST_F(InclusaoCesta, TwoBasketsGiveEachProductItsQuantityWeightAndCosts)
{
    PedidoTeste pedido;
    QString descricao;
    int linhas = 0;
    {
        kv::ModalScript script;
        script.answer(digitaCesta(QStringLiteral("7"), QStringLiteral("2"), [&](TFrmAddCesta &d) {
            descricao = d.EditCestaDes->Text();
            linhas = d.QCesta.RecordCount();
            inclui(d);
        }));
        kv::MostraInclusaoCesta(pedido);
        // Added without a question: no basket was there.
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(descricao, "CESTA SETE");
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(itens(pedido.pvi), "1/101/6/7;2/201/2/7");
    // 6 boxes of 6,5 kg and 2 bundles of 10,2 kg.
    EXPECT_EQ(pedido.peso, kv::test::dv("59.4"));
    EXPECT_EQ(pedido.pesosMostrados.last(), "59.4");
    EXPECT_EQ(pedido.cesta, 7);
    EXPECT_EQ(pedido.campo("pvqtdetitens"), "2");
    EXPECT_EQ(pedido.campo("pv_qtde_cestas"), "2");
    // No sale value: the order's total stays.
    EXPECT_EQ(pedido.campo("pvvt"), "0");
    ASSERT_TRUE(pedido.pvi.Locate(QStringLiteral("pviprocod"), 1));
    const auto v = [&pedido](const char *c) { return pedido.pvi.FieldByName(QString::fromLatin1(c))->AsDecimal(); };
    EXPECT_EQ(v("pvivv"), Decimal());
    EXPECT_EQ(v("pvivvate"), Decimal());
    EXPECT_EQ(v("pviuvemult"), Decimal(12));
    EXPECT_EQ(pedido.pvi.FieldByName(QStringLiteral("pviuveun"))->AsString(), "CX");
    // The product's stock costs to cents, halves to even.
    EXPECT_EQ(v("pvivcre").toString() + u'|' + v("pvivcfi").toString() + u'|' + v("pvivcme").toString() + u'|'
                  + v("pvivcmf").toString() + u'|' + v("pvivccb").toString(),
              "1.23|1.24|1.24|2|2.5");
}

TEST_F(InclusaoCesta, RefusalsAddNothingAndKeepTheDialogOpen)
{
    // Each case types a basket and a number, may unmark every product with
    // the mark column's title, then presses the button.
    const struct {
        const char *cesta, *quantidade;
        bool desmarca;
        const char *mensagem;
    } casos[] = {
        {"", "2", false, "Escolha uma cesta."},
        {"7", "", false, "Informe quantas cestas deseja incluir."},
        {"7", "0", false, "Informe quantas cestas deseja incluir."},
        {"7", "2", true, "Marque os produtos que compõem a cesta."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        PedidoTeste pedido;
        QString titulo;
        bool aberto = false;
        kv::ModalScript script;
        script.answer(digitaCesta(QString::fromLatin1(c.cesta), QString::fromLatin1(c.quantidade),
                                  [&](TFrmAddCesta &d) {
                                      if (c.desmarca)
                                          d.DBGrid1TitleClick(d.DBGrid1->Columns(0));
                                      titulo = d.DBGrid1->Columns(0)->Title()->Caption();
                                      kv::ModalScript mensagem;
                                      mensagem.press(QStringLiteral("&OK"));
                                      inclui(d);
                                      EXPECT_EQ(corpo(mensagem), QString::fromUtf8(c.mensagem));
                                      EXPECT_EQ(mensagem.last().flags, 8);
                                      aberto = d.ModalResult() == mrNone;
                                      d.Close();
                                  }));
        kv::MostraInclusaoCesta(pedido);
        EXPECT_TRUE(aberto);
        EXPECT_EQ(titulo, c.desmarca ? " " : "X");
        EXPECT_EQ(pedido.pvi.RecordCount(), 0);
        EXPECT_EQ(pedido.cesta, 0);
        EXPECT_TRUE(pedido.pv.FieldByName(QStringLiteral("pv_qtde_cestas"))->IsNull());
    }
}

TEST_F(InclusaoCesta, ASecondBasketReplacesTheRowsOfTheFirstWhenTheUserAgrees)
{
    PedidoTeste pedido;
    // A typed item, the two rows of basket 8 one after the other, another
    // typed item.
    pedido.item(3, 301, "1", "5", 0);
    pedido.item(2, 201, "4", "0", 8);
    pedido.item(1, 101, "2", "1.5", 8);
    pedido.item(4, 401, "1", "10", 0);
    pedido.cesta = 8;
    pedido.peso = kv::test::dv("100.00004");
    pedido.pv.FieldByName(QStringLiteral("pvqtdetitens"))->SetAsInteger(4);
    pedido.pv.FieldByName(QStringLiteral("pvvt"))->SetAsInteger(18);

    // No: nothing changes and the dialog stays.
    {
        kv::ModalScript script;
        script.answer(digitaCesta(QStringLiteral("7"), QStringLiteral("1"), [&](TFrmAddCesta &d) {
            kv::ModalScript pergunta;
            pergunta.press(QStringLiteral("&Não"));
            inclui(d);
            EXPECT_EQ(corpo(pergunta), "Uma Cesta já foi lançada deseja substituir?");
            EXPECT_EQ(pergunta.last().flags, 16);
            EXPECT_EQ(d.ModalResult(), mrNone);
            d.Close();
        }));
        kv::MostraInclusaoCesta(pedido);
    }
    EXPECT_EQ(itens(pedido.pvi), "1/101/2/8;2/201/4/8;3/301/1/0;4/401/1/0");
    EXPECT_EQ(pedido.cesta, 8);

    // Yes, with product 2 unmarked: basket 8's rows go, then product 1 of
    // basket 7 comes in.
    {
        kv::ModalScript script;
        script.answer(digitaCesta(QStringLiteral("7"), QStringLiteral("1"), [&](TFrmAddCesta &d) {
            ASSERT_TRUE(d.QCesta.Locate(QStringLiteral("ci_pro_id"), 2));
            d.DBGrid1DblClick(d.DBGrid1);
            kv::ModalScript pergunta;
            pergunta.press(QStringLiteral("&Sim"));
            inclui(d);
        }));
        kv::MostraInclusaoCesta(pedido);
    }
    EXPECT_EQ(itens(pedido.pvi), "1/101/3/7;3/301/1/0;4/401/1/0");
    EXPECT_EQ(pedido.cesta, 7);
    // 4 - 2 removed + 1 added; the total loses 2 × 1,5.
    EXPECT_EQ(pedido.campo("pvqtdetitens"), "3");
    EXPECT_EQ(pedido.campo("pvvt"), "15");
    EXPECT_EQ(pedido.campo("pv_qtde_cestas"), "1");
    // The weight: 100,0000 - 4 × 10,2 - 2 × 6,5 (each to four decimals)
    // + 3 × 6,5.
    EXPECT_EQ(pedido.peso, kv::test::dv("65.7"));
}

// --- through the order entry screen ----------------------------------------

// Every quantity and value typed on the basket screens, as a clerk types a
// decimal: a point is the decimal comma, as the comma is, never dropped (a
// "2.5" read as 25 baskets or components). A whole quantity then refuses
// it as it refuses "2,5"; a value or a production quantity reads 2.5.
TEST_F(InclusaoCesta, AQuantityOrValueTypedWithAPointKeepsItsDecimalSeparator)
{
    PedidoTeste pedido;
    TFormCesta cesta;
    TFormCestaProp proposta;
    TFormCestaOP producao;
    TFormCestaTrocaItem troca(1, 50, 1, 1);
    TFrmAddCesta inclusao(pedido);
    // The registers take items while a new one is typed.
    const std::pair<QWidget *, TToolButton *> novos[] = {
        {&cesta, cesta.tbNovo}, {&proposta, proposta.tbNovo}, {&producao, producao.tbNovo}};
    for (const auto &[tela, novo] : novos) {
        kv::test::showActive(tela);
        novo->Click();
    }
    proposta.PageControlProp->SetActivePage(proposta.TabItens);
    const struct {
        QWidget *tela;
        TEdit *campo;
        const char *nome;
    } campos[] = {
        {&cesta, cesta.EditQt, "basket register: quantity"},
        {&proposta, proposta.EditQtde, "proposal: quantity"},
        {&producao, producao.EditQtde, "production order: quantity"},
        {&troca, troca.EditVlVen, "item exchange: selling value"},
        {&troca, troca.EditQtde, "item exchange: quantity"},
        {&inclusao, inclusao.EditQtde, "add-basket dialog: number of baskets"},
    };
    for (const auto &c : campos) {
        for (const char *digitado : {"2.5", "2,5"}) {
            SCOPED_TRACE(std::string(c.nome) + " " + digitado);
            kv::test::showActive(c.tela);
            c.campo->SetText(QString());
            c.campo->setFocus();
            kv::test::type(QString::fromLatin1(digitado));
            EXPECT_EQ(c.campo->Text(), "2,5");
        }
    }
}

struct InclusaoCestaTelaPV : ::testing::Test, kv::test::BancoPedidoVenda {
    TFormPV *f = nullptr;

    InclusaoCestaTelaPV()
    {
        tdb.exec(R"(
select setval('uve_uvecod_seq', 1000);
insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO');
insert into marcas (marcascod, marcasdes) values (1, 'CASA');
insert into pro (procod, prodes, proref, promarcascod, prosegcod) values (1, 'ARROZ', 'R1', 1, 1),
  (2, 'FEIJAO', 'R2', 1, 2);
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvepesobruto, uvedispven) values
  (101, 1, 'P', 'FARDO', 'FD', 1, 1, 2, 'S'), (201, 2, 'P', 'SACO', 'SC', 1, 1, 1, 'S');
insert into est (estempparcod, estprocod, estqtde, estdispven, estcstpiscofinscod) values
  (10, 1, 100, 'S', '01'), (10, 2, 100, 'S', '01');
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
        tdb.exec(QString::fromLatin1(kCestas));
        kv::RegistraTelasVendas();
    }
    ~InclusaoCestaTelaPV() override
    {
        delete f;
        kv::AbreCestaPedido = nullptr;
        kv::LimpaRegistroTelas();
    }
};

TEST_F(InclusaoCestaTelaPV, TheBasketButtonAddsTheBasketToTheOrderOnScreen)
{
    f = new TFormPV;
    f->DefineModo(QVariantList{QStringLiteral("TL"), false});
    kv::test::showActive(f);
    f->tbNovo->Click();
    f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(50);
    f->bbCliClick(f->DBEditCli);
    f->PageControl1->setCurrentIndex(1);
    {
        kv::ModalScript script;
        script.answer(digitaCesta(QStringLiteral("7"), QStringLiteral("2"), inclui));
        f->sbCesta->Click();
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(itens(f->QueryPVI), "1/101/6/7;2/201/2/7");
    // 6 bundles of 2 kg and 2 bags of 1 kg.
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "PESO TOTAL: 14");
    EXPECT_EQ(f->QueryPV.FieldByName(QStringLiteral("pv_qtde_cestas"))->AsInteger(), 2);
}

// --- through the retail screen ---------------------------------------------

struct InclusaoCestaVarejo : ::testing::Test, kv::test::BancoPedidoVarejo {
    QPointer<kv::TelaPedidoVarejo> tela;

    InclusaoCestaVarejo()
    {
        kv::test::CriaProdutosVarejo(tdb);
        tdb.exec("create sequence seq_pv10");
        tdb.exec(QString::fromLatin1(kCestas));
        configura("conf_cestabasica = 'S'");
        kv::RegistraTelasVendas();
    }
    ~InclusaoCestaVarejo() override
    {
        delete tela.data();
        if (TControleTransacao::Dono())
            TControleTransacao::DesfazerTransacao(TControleTransacao::Dono());
        kv::AbreCestaPedido = nullptr;
        kv::LimpaRegistroTelas();
    }
    TField *campo(const char *nome) const { return tela->QueryPV.FieldByName(QString::fromLatin1(nome)); }
};

TEST_F(InclusaoCestaVarejo, TheBasketRowsPassTheItemCheckAndTheOrderSaves)
{
    tela = new TFormPVvarejo;
    kv::test::showActive(tela);
    tela->tbNovoClick(nullptr);
    campo("pvcliparcod")->SetAsInteger(50);
    tela->CarregaCliente();
    campo("pvppcod")->SetAsInteger(2);
    campo("pvtccod")->SetAsInteger(1);
    campo("pvopnfcod")->SetAsInteger(211);
    tela->PageControl1->SetActivePage(tela->TabItens);
    ASSERT_TRUE(tela->sbCesta->isVisibleTo(tela));
    {
        kv::ModalScript script;
        script.answer(digitaCesta(QStringLiteral("7"), QStringLiteral("2"), inclui));
        tela->sbCesta->Click();
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(itens(tela->QueryPVI), "1/101/6/7;2/201/2/7");
    EXPECT_EQ(campo("pvpesob")->AsDecimal(), kv::test::dv("59.4"));
    EXPECT_EQ(tela->StatusBar1->Panels(2)->Text(), "PESO TOTAL: 59,4");
    EXPECT_EQ(campo("pvqtdetitens")->AsInteger(), 2);

    // A basket row taken back into the entry names the launched basket, so
    // the item check lets it through.
    ASSERT_TRUE(tela->QueryPVI.Locate(QStringLiteral("pviprocod"), 1));
    tela->EditCodPro->SetText(QStringLiteral("1"));
    tela->EditEmb->SetText(QStringLiteral("101"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Alterar"));
        EXPECT_EQ(tela->VerificaItemExistente(), kv::ItemExistentePV::Alterar);
    }
    EXPECT_EQ(tela->EditCesta->Text(), "7");
    // Priced as the user would, the row passes with the launched basket and
    // is refused with another one.
    tela->EditValor->SetText(QStringLiteral("33,0000"));
    tela->EditVunvend->SetText(QStringLiteral("33"));
    tela->EditQtde->SetText(QStringLiteral("6"));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->EditCesta->SetText(QStringLiteral("8"));
        EXPECT_FALSE(tela->ValidaItem());
        EXPECT_EQ(corpo(script), "Esta cesta não está lançada!");
    }
    {
        kv::ModalScript script;
        tela->EditCesta->SetText(QStringLiteral("7"));
        EXPECT_TRUE(tela->ValidaItem()) << corpo(script).toStdString();
    }
    tela->GroupBox1Exit(nullptr);

    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela->tbGravarClick(nullptr);
        EXPECT_TRUE(corpo(script).contains("não está disponível nesta versão")) << corpo(script).toStdString();
    }
    EXPECT_EQ(noBanco("select pvsta || '/' || pv_qtde_cestas from pv"), "AA/2");
    EXPECT_EQ(noBanco("select string_agg(pviprocod || ':' || trim_scale(pviqtde) || ':' || pvi_cesta_id, ',' "
                      "order by pviprocod) from pvi"),
              "1:6:7,2:2:7");
}

} // namespace
