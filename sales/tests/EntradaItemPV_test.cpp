// The entry row of the order entry screen's items page: finding the product
// and its packaging, the price row with its tax readiness, the
// quantity-discount bands, the checks of an item and its writing, which
// leaves order and items in the database as the screen shows them.

#include "core/EstadoInterface.h"
#include "core/tests/ApoioBusca.h"
#include "sales/counter_order/TFormPVBuscaPro.h"
#include "core/SqlHelpers.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/tests/ApoioItensPV.h"

#include <gtest/gtest.h>

namespace {

using kv::CampoPedidoPV;

class EntradaItemPVTest : public kv::test::ItensPVTest
{
};

TEST_F(EntradaItemPVTest, PriceRowFillsTheEntryRow)
{
    digitaProduto(QStringLiteral("1"), QStringLiteral("11"));
    const kv::EntradaItemTexto &e = entrada.Entrada;
    EXPECT_EQ(e.ProDes, "ARROZ TIO 5KG");
    EXPECT_EQ(e.EmbDes, "CAIXA 12");
    EXPECT_EQ(e.Un, "CX");
    EXPECT_EQ(e.Master, "6");
    EXPECT_EQ(e.EstoqueGerencial, "100");
    EXPECT_EQ(e.EstoqueContabil, "30");
    EXPECT_EQ(e.EstoqueReservado, "0,000");
    EXPECT_EQ(e.VlProduto, "12,00");
    EXPECT_EQ(e.VlVenda, "12,00");
    EXPECT_EQ(e.PercDesc, "10,00");
    EXPECT_EQ(e.PercAum, "3,00");
    EXPECT_EQ(e.Promocao, "0");
    EXPECT_EQ(e.VlUnit, "1,00");
    EXPECT_EQ(e.PercDescAplicado, "0,00");
    EXPECT_EQ(e.Qtde, "1");
    // ST of 12,00 under a 40 % margin at 18 %: 16,80 x 18 % - 12,00 x 18 %;
    // IPI 10 %.
    EXPECT_EQ(e.PviVlST, "0,86");
    EXPECT_EQ(e.PviVlIPI, "1,20");
    EXPECT_EQ(e.PviVlFinal, "14,0640");
    EXPECT_EQ(e.PviVlFinalUnit, "14,0640");
    EXPECT_EQ(pedido.IndiceIPI, kv::Decimal::fromString(u"0.1"));
    EXPECT_EQ(pedido.Foco, CampoPedidoPV::InfoAdicional);

    // Typing the sale value or the percentage keeps the other in step.
    entrada.Entrada.VlVenda = QStringLiteral("12,60");
    entrada.EditVlVendaExit(true);
    EXPECT_EQ(e.PercDescAplicado, "-5,00");
    EXPECT_EQ(e.VlUnit, "1,05");
    entrada.Entrada.PercDescAplicado = QStringLiteral("10");
    entrada.EditPercDescAplicadoKeyUp(true);
    EXPECT_EQ(e.VlVenda, "10,80");
    EXPECT_EQ(e.VlUnit, "0,90");
}

TEST_F(EntradaItemPVTest, MissingPriceOrTaxesAreRefusedInTheirOrder)
{
    const struct {
        const char *produto, *embalagem, *mensagem;
        int flags;
        bool codigoFica;
    } casos[] = {
        {"2", "21", "Produto sem valor de venda.", 8, true},
        {"3", "31", "Produto sem Tributação ICMS.\nEstado :SP\nNCM:    25010020", 4, false},
        {"4", "41", "Produto sem Tributação Federal.", 4, false},
        // The ICMS rule of the product passes first; its missing NCM is what is said.
        {"5", "51", "Produto sem NCM.", 4, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.produto);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        digitaProduto(QString::fromLatin1(c.produto), QString::fromLatin1(c.embalagem));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(script.last().flags, c.flags);
        EXPECT_EQ(entrada.Entrada.ProCod, c.codigoFica ? QString::fromLatin1(c.produto) : QString());
        // Nothing of the bands or taxes was filled.
        EXPECT_TRUE(entrada.Entrada.PviVlFinal.isEmpty());
    }
}

TEST_F(EntradaItemPVTest, TheSearchModesFindProductAndPackaging)
{
    const struct {
        const char *modo, *texto, *produto, *embalagem;
    } casos[] = {
        {"Pro.", "6", "6", "61"},
        {"Ref.", "R6", "6", "61"},
        // Only the packagings with that barcode count: one, though the
        // product has two.
        {"C.B.", "7892", "1", "12"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.modo);
        kv::ModalScript script;
        entrada.ModoBusca = QString::fromLatin1(c.modo);
        digitaProduto(QString::fromLatin1(c.texto));
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(entrada.Entrada.ProCod, c.produto);
        EXPECT_EQ(entrada.Entrada.UVECod, c.embalagem);
        EXPECT_EQ(entrada.Entrada.VlProduto, "1,00");
    }
}

TEST_F(EntradaItemPVTest, AnUncertainOrUnsaleableProductOpensTheSearch)
{
    // Two saleable packagings: the search opens on that code alone; the
    // chosen row's price is read once, however the row came.
    {
        kv::ModalScript script;
        QStringList linhas;
        script.answer(kv::ModalAnswer::with<TFormPVBuscaPro>([&](TFormPVBuscaPro &f) {
            TDataSet *ds = f.DBGridB->DataSource()->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                linhas << ds->FieldByName(QStringLiteral("procod"))->AsString() + QLatin1Char('/')
                              + ds->FieldByName(QStringLiteral("uvecod"))->AsString();
            ASSERT_TRUE(ds->Locate(QStringLiteral("uvecod"), 12));
            apoiobusca::teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
        }));
        entrada.ModoBusca = QStringLiteral("Pro.");
        digitaProduto(QStringLiteral("1"));
        EXPECT_EQ(linhas, (QStringList{"1/12", "1/11"}));
        EXPECT_EQ(entrada.Entrada.ProCod, "1");
        EXPECT_EQ(entrada.Entrada.UVECod, "12");
        EXPECT_EQ(entrada.Entrada.EmbDes, "UNIDADE");
        EXPECT_EQ(entrada.Entrada.VlProduto, "1,00");
        EXPECT_EQ(script.shown().size(), 1u);
    }
    // A product the company does not sell, or outside the representative's
    // products, is never refused with a message: the full search opens;
    // cancelling it clears the code.
    tdb.exec("update est set estdispven = 'N' where estprocod = 6");
    tdb.exec("insert into rcapro (rcaprorcaparcod, rcaproprocod) values (60, 1)");
    for (const auto &[codigo, filtro] :
         {std::pair{"6", QString()},
          std::pair{"7", QStringLiteral("join rcapro on rcaproprocod = procod and rcaprorcaparcod = 60")}}) {
        SCOPED_TRACE(codigo);
        pedido.Config.FiltroProdutosRCA = filtro;
        kv::ModalScript script;
        QString textoBusca = QStringLiteral("?");
        script.answer(kv::ModalAnswer::with<TFormPVBuscaPro>([&](TFormPVBuscaPro &f) {
            textoBusca = f.TextoBusca;
            apoiobusca::teclaNaGrade(f, Qt::Key_Escape, QString(QChar(27)));
        }));
        digitaProduto(QString::fromLatin1(codigo));
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(textoBusca.isEmpty());
        EXPECT_TRUE(entrada.Entrada.ProCod.isEmpty());
        EXPECT_TRUE(entrada.Entrada.UVECod.isEmpty());
        EXPECT_EQ(pedido.Foco, CampoPedidoPV::ProCod);
    }
}

TEST_F(EntradaItemPVTest, QuantityBandsSetPriceAndPercentage)
{
    // Overlapping bands 1-10 and 5-20: the lower one first.
    politica(1, 1, 11, {{"1", "10", "5", "0"}, {"5", "20", "10", "0"}, {"21", "30", "0", "9.60"}});
    digitaProduto(QStringLiteral("1"), QStringLiteral("11"));
    kv::EntradaItemTexto &e = entrada.Entrada;
    EXPECT_EQ(e.DescQtdeCod, "1");
    EXPECT_EQ(e.PercDescAplicado, "5,00");
    EXPECT_EQ(e.VlVenda, "11,40");
    const struct {
        const char *qtde, *codigo, *percentual, *venda;
    } casos[] = {
        {"7", "1", "5,00", "11,40"},
        // The whole part chooses: 11,5 lies in 5-20 only.
        {"11,5", "1", "10,00", "10,80"},
        // A fixed price gives its percentage.
        {"25", "1", "20,00", "9,60"},
        // Leaving every band restores the reference price.
        {"40", "", "0,00", "12,00"},
        {"10,9", "1", "5,00", "11,40"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.qtde);
        e.Qtde = QString::fromLatin1(c.qtde);
        entrada.EditQtdeKeyUp(false);
        EXPECT_EQ(e.DescQtdeCod, c.codigo);
        EXPECT_EQ(e.PercDescAplicado, c.percentual);
        EXPECT_EQ(e.VlVenda, c.venda);
    }
    // The band button's lines.
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    entrada.bbDescQtdeClick();
    EXPECT_EQ(corpo(script.last()), QStringLiteral("\n de 1 à 10 quantidades => 5,00% de desconto \n de 5 à 20 "
                                                   "quantidades => 10,00% de desconto \n de 21 à 30 quantidades => "
                                                   "0,00% de desconto "));

    // A product without bands says so.
    digitaProduto(QStringLiteral("6"), QStringLiteral("61"));
    script.press(QStringLiteral("&OK"));
    entrada.bbDescQtdeClick();
    EXPECT_EQ(corpo(script.last()), "Nenhum desconto por quantidade encontrado para esse produto.");
}

TEST_F(EntradaItemPVTest, AppliedItemsLeaveOrderAndItemsInTheDatabaseAsShown)
{
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("2")));
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("3"), QStringLiteral("5")));
    EXPECT_EQ(itensNoBanco(), "1/11/1/2/12/12/24/1.728/2.4;6/61/2/3/1/0.95/2.85/0.2052/0");
    EXPECT_EQ(itensNoBanco(), itensNaTela());
    EXPECT_EQ(cabecalhoNoBanco(), cabecalhoNaTela());
    EXPECT_EQ(cabecalhoNoBanco(), "0.15/26.85/26.85/26.85/0");
    EXPECT_EQ(pedido.Totais.ValorTabela, "27,00");
    EXPECT_EQ(pedido.Totais.TotalPercDesc, "0,56");
    EXPECT_EQ(pedido.Totais.VlST, "1,93");
    EXPECT_EQ(pedido.Totais.VlIPI, "2,40");
    EXPECT_EQ(pedido.Totais.VlTotal, "31,18");
    EXPECT_EQ(pedido.Totais.QtdeItens, "2");
    EXPECT_EQ(statusPeso, "PESO TOTAL: 14,5");
    EXPECT_EQ(pedido.Foco, CampoPedidoPV::ProCod);
    // The entry row is clear for the next item.
    EXPECT_TRUE(entrada.Entrada.ProCod.isEmpty());
    EXPECT_TRUE(entrada.Entrada.VlVenda.isEmpty());
    EXPECT_EQ(tdb.scalar("select concat_ws('/', pvidescflex::float8, pvicanal, pvicadusuparcod, pvibasedebcred::float8, "
                         "pviuvedes, pviuveun, pviuvemult::float8, pviqtdeate::float8, pviqtdeatecar::float8, "
                         "pvicadhorario is not null) from pvi where pviprocod = 6"),
              "5/TL/101/1/PACOTE/PC/1/3/3/t");

    // The same product and packaging again changes the item: its sequence stays.
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("1")));
    EXPECT_EQ(itensNoBanco(), "1/11/1/1/12/12/12/0.864/1.2;6/61/2/3/1/0.95/2.85/0.2052/0");
    EXPECT_EQ(itensNoBanco(), itensNaTela());
    EXPECT_EQ(cabecalhoNoBanco(), cabecalhoNaTela());
    EXPECT_EQ(statusPeso, "PESO TOTAL: 8");
    EXPECT_EQ(tdb.scalar("select concat_ws('/', pvialtusuparcod, pvialthorario is not null) from pvi where "
                         "pviprocod = 1"),
              "101/t");
}

TEST_F(EntradaItemPVTest, ItemChecksRefuseWithTheirMessages)
{
    const struct {
        const char *caso;
        int produto, embalagem;
        const char *qtde, *percentual;
        const char *mensagem;
        CampoPedidoPV foco;
        const char *qtdeMostrada;
    } casos[] = {
        {"fraction of a whole packaging", 1, 11, "2,5", "0",
         "O sistema está configurado para utilizar somente quantidades inteiras nas vendas.\nNão é permitido inserir "
         "valores fracionados!\nSe você deseja trabalhar com quantidades fracionadas vá no cadastro de produtos e "
         "altere a opção: \n\"Vende quantidade fracionada.\" ",
         CampoPedidoPV::Qtde, "2,5"},
        {"empty quantity", 1, 11, "", "0", "A quantidade deve ser maior que zero!", CampoPedidoPV::Qtde, "0"},
        {"more than the stock", 1, 11, "101", "0", "Estoque insuficiente!", CampoPedidoPV::Qtde, "101"},
        {"increase above the allowed", 1, 11, "1", "-5",
         "Aumento não permitido.\n\n%Aum.Permitido: 3,00\n%Aum.Aplicado : 5,00\nVl.Produto : 12,00\nVl.Venda : "
         "12,60\nVl.Máx : 12,36",
         CampoPedidoPV::PercDescAplicado, "1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        EXPECT_FALSE(aplica(c.produto, c.embalagem, QString::fromLatin1(c.qtde), QString::fromLatin1(c.percentual)));
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(pedido.Foco, c.foco);
        // A refusal leaves the row as typed (an empty quantity shows 0).
        EXPECT_EQ(entrada.Entrada.Qtde, c.qtdeMostrada);
        EXPECT_EQ(tdb.scalar("select count(*) from pvi"), "0");
    }

    // A whole quantity, a fraction of a packaging sold in fractions, and the
    // increase under the special right pass.
    EXPECT_TRUE(aplica(1, 11, QStringLiteral("2")));
    EXPECT_TRUE(aplica(1, 12, QStringLiteral("2,5")));
    pedido.Config.PermiteDescontoPVMax = true;
    EXPECT_TRUE(aplica(6, 61, QStringLiteral("1"), QStringLiteral("-5")));
    EXPECT_EQ(itensNoBanco(), itensNaTela());
}

TEST_F(EntradaItemPVTest, StockRulesOfTheOperationAndQuotes)
{
    pedido.Config.TravaProdutoSemEstoque = true;
    pedido.Config.TravaProdutoSemEstoqueCont = true;
    pedido.Config.UsaCortes = true;
    const struct {
        const char *tipo, *qtde, *mensagem;
    } casos[] = {
        {"G", "101", "Estoque Loja I insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA)."},
        {"C", "31", "Estoque Loja II insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA)."},
        {"GC", "31", "Estoque Loja II insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA)."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        pedido.Config.TipoEstoque = QString::fromLatin1(c.tipo);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        EXPECT_FALSE(aplica(1, 11, QString::fromLatin1(c.qtde)));
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
    }
    // A quote ("AP") skips both stock rules and the stock checks of the quantity.
    pedido.Config.UsaCortes = false;
    pedido.Define("pvsta", QStringLiteral("AP"));
    pedido.Config.TipoEstoque = QStringLiteral("GC");
    EXPECT_TRUE(aplica(1, 11, QStringLiteral("101")));

    // With cuts in use and both rules off, an item above store 1 stock
    // enters and is shown red.
    pedido.Define("pvsta", QStringLiteral("AB"));
    pedido.Config.UsaCortes = true;
    pedido.Config.TravaProdutoSemEstoque = false;
    pedido.Config.TravaProdutoSemEstoqueCont = false;
    EXPECT_TRUE(aplica(7, 71, QStringLiteral("1001")));
    ASSERT_TRUE(QueryPVI.Locate(QStringLiteral("pviprocod"), 7));
    EXPECT_EQ(QueryPVI.FieldByName(QStringLiteral("ultrapassaEstoqueDisponivel"))->AsString(), "S");
    EXPECT_EQ(itensNoBanco(), itensNaTela());
}

TEST_F(EntradaItemPVTest, ALineIsCheckedAgainstTheStockAsItIsWhenItIsWritten)
{
    // The row showed 100 boxes when the rice was chosen; another order took
    // some of them before Enter. The line's rules are asked again over the
    // stock as it is then: a refusal writes nothing, and a line the rules
    // let through takes no more than is free.
    const struct {
        const char *caso;
        bool trava, cortes;
        int levadas;
        const char *qtde;
        const char *recusa;    // null: written
        const char *estoque;   // the row's store 1 stock after Enter
        const char *atendida;  // the line's served quantity
        const char *livre;     // free rice units afterwards
    } casos[] = {
        {"the lock on products without stock, the last boxes sold", true, true, 100, "100",
         "Estoque Loja I insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA).", "0", nullptr, "0"},
        {"the lock on, fewer boxes left than typed", true, true, 60, "41",
         "Estoque Loja I insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA).", "40", nullptr, "480"},
        {"no cuts, nothing left", false, false, 100, "1", "Este produto precisa ter estoque!", "0", nullptr, "0"},
        {"no cuts, fewer boxes left than typed", false, false, 60, "41", "Estoque insuficiente!", "40", nullptr,
         "480"},
        {"the lock on, as many boxes as are left", true, true, 60, "40", nullptr, nullptr, "40", "0"},
        {"cuts without the lock: the line takes what is left", false, true, 60, "50", nullptr, nullptr, "40", "0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        semPedidosDeArroz();
        pedido.Config.TravaProdutoSemEstoque = c.trava;
        pedido.Config.UsaCortes = c.cortes;
        digitaProduto(QStringLiteral("1"), QStringLiteral("11"));
        ASSERT_EQ(entrada.Entrada.EstoqueGerencial, "100");
        tdb.exec(outroPedidoLevaArroz(c.levadas).join(QLatin1Char(';')));
        entrada.Entrada.Qtde = QString::fromLatin1(c.qtde);
        entrada.EditQtdeKeyUp(false);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        if (c.recusa) {
            EXPECT_FALSE(entrada.AplicaItem());
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.recusa));
            // The row as typed, with the stock as it is now.
            EXPECT_EQ(entrada.Entrada.Qtde, QString::fromLatin1(c.qtde));
            EXPECT_EQ(entrada.Entrada.EstoqueGerencial, QString::fromLatin1(c.estoque));
            EXPECT_EQ(tdb.scalar("select count(*) from pvi where pvipvcod = 900"), "0");
            EXPECT_EQ(QueryPVI.RecordCount(), 0);
        } else {
            EXPECT_TRUE(entrada.AplicaItem());
            EXPECT_TRUE(script.shown().empty());
            EXPECT_EQ(tdb.scalar("select trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate) || '/' || "
                                 "trim_scale(pviqtdeatecar) from pvi where pvipvcod = 900"),
                      QStringLiteral("%1/%2/%2").arg(QString::fromLatin1(c.qtde), QString::fromLatin1(c.atendida)));
            ASSERT_TRUE(QueryPVI.Locate(QStringLiteral("pviprocod"), 1));
            EXPECT_EQ(QueryPVI.FieldByName(QStringLiteral("pviqtdeate"))->AsDecimal().toString(),
                      QString::fromLatin1(c.atendida));
        }
        EXPECT_EQ(tdb.scalar("select trim_scale(estqtde - estqtderes) from est where estprocod = 1"),
                  QString::fromLatin1(c.livre));
    }
}

TEST_F(EntradaItemPVTest, ALineTypedWhileAnotherWorkstationSellsTheLastBoxesWaitsAndIsRefused)
{
    // B's order of every box is saved and not yet committed when A, whose
    // row showed 100 boxes, presses Enter: A waits for the rice's stock row,
    // then finds nothing free.
    pedido.Config.TravaProdutoSemEstoque = true;
    digitaProduto(QStringLiteral("1"), QStringLiteral("11"));
    ASSERT_EQ(entrada.Entrada.EstoqueGerencial, "100");
    entrada.Entrada.Qtde = QStringLiteral("100");
    entrada.EditQtdeKeyUp(false);
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    bool gravou = true;
    kv::test::DuasEstacoes(
        tdb, database,
        [] {
            for (const QString &sql : outroPedidoLevaArroz(100))
                ExecutaSQL(sql);
        },
        [&] { gravou = entrada.AplicaItem(); });
    EXPECT_FALSE(gravou);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.last()), "Estoque Loja I insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA).");
    EXPECT_EQ(tdb.scalar("select count(*) from pvi where pvipvcod = 900"), "0");
    EXPECT_EQ(tdb.scalar("select trim_scale(estqtde) || '/' || trim_scale(estqtderes) from est where estprocod = 1"),
              "1200/1200");
}

TEST_F(EntradaItemPVTest, ATypedLineHoldsWhatTheOrdersSaveWouldServeIt)
{
    // The box of 12 sold in fractions and the rice's units whole. After the
    // rice was chosen another workstation sold all but 5 units. The line is
    // served by the save's own routine under the same locks: a part box only
    // in whole units (a quarter box, 3 units), never more than is free, and
    // the row shows that stock when it refuses; the order's save then keeps
    // what the line holds.
    tdb.exec("update uve set uvepermitirvendafracionada = case when uvecod = 11 or uvessegcod = 11 then 'S' else 'N' "
             "end where uvecod in (11, 12) or uvessegcod in (11, 12)");
    const struct {
        const char *caso;
        bool trava;
        const char *qtde;
        const char *recusa;    // null: written
        const char *estoque;   // the row's store 1 stock after a refusal
        const char *atendida;  // the line's served quantity
        const char *livre;     // free rice units afterwards
    } casos[] = {
        {"cuts without the lock: half a box holds the quarter box left", false, "0,5", nullptr, nullptr, "0.25", "2"},
        {"the lock on, the quarter box left", true, "0,25", nullptr, nullptr, "0.25", "2"},
        {"the lock on, 0,4166 box is more than the quarter box left", true, "0,4166",
         "Estoque Loja I insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA).", "0,25", nullptr, "5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        semPedidosDeArroz();
        pedido.Config.TravaProdutoSemEstoque = c.trava;
        pedido.Config.UsaCortes = true;
        digitaProduto(QStringLiteral("1"), QStringLiteral("11"));
        ASSERT_EQ(entrada.Entrada.EstoqueGerencial, "100");
        tdb.exec("insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvrcaparcod, pvcliparcod, pvplpgcod, pvtccod) "
                 "values (10, 901, 'AA', 'TL', 60, 51, 1, 1);"
                 "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, pviqtde, "
                 "pviqtdeate, pviqtdeatecar) values (10, 901, 1, 1, 12, 1, 1195, 1195, 1195);"
                 "select f_tratar_reserva(10, array[1])");
        entrada.Entrada.Qtde = QString::fromLatin1(c.qtde);
        entrada.EditQtdeKeyUp(false);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        if (c.recusa) {
            EXPECT_FALSE(entrada.AplicaItem());
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.recusa));
            EXPECT_EQ(entrada.Entrada.EstoqueGerencial, QString::fromLatin1(c.estoque));
            EXPECT_EQ(tdb.scalar("select count(*) from pvi where pvipvcod = 900"), "0");
        } else {
            EXPECT_TRUE(entrada.AplicaItem());
            EXPECT_TRUE(script.shown().empty());
            const QString qtde = QString::fromLatin1(c.qtde).replace(u',', u'.');
            EXPECT_EQ(tdb.scalar("select trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate) from pvi where "
                                 "pvipvcod = 900"),
                      qtde + QLatin1Char('/') + QLatin1String(c.atendida));
            // Where the company forbids selling without stock, the order's
            // save, its status unchanged, serves the line what it holds
            // (without the lock, with nothing left, it serves all it asks).
            if (c.trava) {
                kv::ContextoAtendimento ctx;
                ctx.pedido = 900;
                ctx.empresa = 10;
                ctx.cliente = 50;
                ctx.tipoOperacao = QStringLiteral("G");
                ctx.statusCarregado = ctx.alvo = QStringLiteral("AB");
                ctx.travaEstoque = c.trava;
                kv::ItemAtendimento item;
                item.sequencia = tdb.scalar("select pviseq from pvi where pvipvcod = 900").toInt();
                item.produto = 1;
                item.embalagem = 11;
                item.quantidade = kv::Decimal::fromString(qtde);
                item.atendida = item.carregada = kv::Decimal::fromString(QString::fromLatin1(c.atendida));
                std::vector<kv::ItemAtendimento> itens{item};
                kv::CalculaQuantidadesAtendidas(ctx, itens);
                EXPECT_EQ(itens[0].atendida.toString(), QString::fromLatin1(c.atendida));
            }
        }
        EXPECT_EQ(tdb.scalar("select trim_scale(estqtde - estqtderes) from est where estprocod = 1"),
                  QString::fromLatin1(c.livre));
    }
}

TEST_F(EntradaItemPVTest, RowColours)
{
    using kv::EntradaItemPV;
    EXPECT_EQ(EntradaItemPV::CorItem(QStringLiteral("S"), 0, QString()), clRed);
    EXPECT_EQ(EntradaItemPV::CorItem(QStringLiteral("N"), 7, QStringLiteral("N")), clMaroon);
    // Short of stock and denied: maroon wins.
    EXPECT_EQ(EntradaItemPV::CorItem(QStringLiteral("S"), 7, QStringLiteral("N")), clMaroon);
    EXPECT_EQ(EntradaItemPV::CorItem(QStringLiteral("S"), 7, QString()), clRed);
    EXPECT_EQ(EntradaItemPV::CorItem(QStringLiteral("N"), 0, QStringLiteral("N")), clBlack);
}

TEST_F(EntradaItemPVTest, DiscountAboveTheAllowedAsksForAnAuthorisation)
{
    pedido.Config.UsaAutorizacaoDesconto = true;
    tdb.exec("select setval('descpv_descpvcod_seq', 40)");
    {
        // No: refused with the limits.
        kv::ModalScript script;
        script.press(QStringLiteral("&Não")).press(QStringLiteral("&OK"));
        EXPECT_FALSE(aplica(1, 11, QStringLiteral("1"), QStringLiteral("12")));
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[0]), "Não é possível inserir este item com o desconto informado.\nGostaria de "
                                            "solicitar uma autorização de desconto para esse produto?");
        EXPECT_EQ(corpo(script.shown()[1]),
                  "Desconto não permitido.\n\n%Desc.Permitido: 10,00\n%Desc.Aplicado : 12,00\nVl.Produto : "
                  "12,00\nVl.Venda : 10,56\nVl.Mín : 10,80");
        EXPECT_EQ(tdb.scalar("select count(*) from pvi"), "0");
    }
    {
        // Yes: the item is written at 12 % with a pending request.
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        EXPECT_TRUE(aplica(1, 11, QStringLiteral("1"), QStringLiteral("12")));
        EXPECT_EQ(corpo(script.last()),
                  "Foi envidada uma solicitação para autorização de desconto.\nAguarde aprovação.");
    }
    EXPECT_EQ(tdb.scalar("select concat_ws('/', descpvcod, descpvtipo, descpvpviprocod, descpvpviseq, "
                         "descpvdesctab::float8, descpvdescsolicitado::float8, descpvparecerusuparcod) from descpv"),
              "41/I/1/1/10/12/0");
    EXPECT_EQ(itensNoBanco(), "1/11/1/1/12/10.56/10.56/0.7603/1.06");
    QueryPVI.Close();
    QueryPVI.Open();
    EXPECT_EQ(QueryPVI.FieldByName(QStringLiteral("descpvcod"))->AsInteger(), 41);

    // Applied again within the allowed discount, the item's request goes.
    EXPECT_TRUE(aplica(1, 11, QStringLiteral("1"), QStringLiteral("5")));
    EXPECT_EQ(tdb.scalar("select count(*) from descpv"), "0");

    // Without requests in the company: plainly refused.
    pedido.Config.UsaAutorizacaoDesconto = false;
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    EXPECT_FALSE(aplica(6, 61, QStringLiteral("1"), QStringLiteral("6")));
    EXPECT_TRUE(corpo(script.last()).startsWith("Desconto não permitido.\n"));
}

TEST_F(EntradaItemPVTest, AnOrderWithAHeaderRequestKeepsItemDiscounts)
{
    // An item at 15 % under the special right, then the order's own
    // request, pending.
    pedido.Config.PermiteDescontoPVMax = true;
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("1"), QStringLiteral("15")));
    pedido.Config.PermiteDescontoPVMax = false;
    tdb.exec("insert into descpv (descpvcod, descpvtipo, descpvpvcod, descpvparecerusuparcod) values (7, 'P', 900, 0)");
    pedido.Define("descpvcod", 7);
    const struct {
        const char *caso;
        int produto, embalagem;
        const char *percentual, *mensagem;
    } casos[] = {
        {"new item", 6, 61, "6",
         "Não é permitido dar um desconto no item maior que o permtido se o pedido já possui requisição de desconto "
         "para o cabeçalho"},
        {"stored item priced lower", 1, 11, "16",
         "Não é permitido dar um desconto maior que o existente para esse item se o pedido já possui requisição de "
         "desconto para o cabeçalho"},
        {"stored item keeping its price", 1, 11, "15", nullptr},
        {"stored item priced higher", 1, 11, "14", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::ModalScript script;
        if (c.mensagem)
            script.press(QStringLiteral("&OK"));
        EXPECT_EQ(aplica(c.produto, c.embalagem, QStringLiteral("1"), QString::fromLatin1(c.percentual)),
                  c.mensagem == nullptr);
        if (c.mensagem)
            EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
    }
}

TEST_F(EntradaItemPVTest, FlexibleBalanceCountsAChangedItemsDiscountOnce)
{
    pedido.Config.SaldoFlex = kv::Decimal(2);
    // 10 boxes at 1 % off: 1,20 of the 2,00 balance.
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("10"), QStringLiteral("1")));
    EXPECT_EQ(pedido.Valor("pvvldesc"), kv::Decimal::fromString(u"1.2"));
    // Changing that item to 1,5 % (1,80) fits: its earlier 1,20 is not counted twice.
    EXPECT_TRUE(aplica(1, 11, QStringLiteral("10"), QStringLiteral("1,5")));
    // A second item taking the rest beyond the balance is refused.
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    EXPECT_FALSE(aplica(6, 61, QStringLiteral("10"), QStringLiteral("5")));
    EXPECT_EQ(corpo(script.last()), "Saldo flexível insuficiente para incluir o item.");
    EXPECT_EQ(pedido.Foco, CampoPedidoPV::PercDescAplicado);
    // An item of a product outside the flexible rule passes.
    tdb.exec("update est set estcalcdebcred = 'N' where estprocod = 6");
    EXPECT_TRUE(aplica(6, 61, QStringLiteral("10"), QStringLiteral("5")));
    EXPECT_EQ(itensNoBanco(), itensNaTela());
    // The debit/credit base follows the product's rule: list price for 1, sale price for 6.
    EXPECT_EQ(tdb.scalar("select string_agg(pvibasedebcred::float8::text, '/' order by pviseq) from pvi"), "12/0.95");
}

TEST_F(EntradaItemPVTest, ExistingItemIsChangedDeletedOrLeft)
{
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("2"), QStringLiteral("5")));
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("1")));
    pedido.Config.UsaAutorizacaoDesconto = true;
    tdb.exec("insert into descpv (descpvcod, descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq, "
             "descpvparecerusuparcod) values (70, 'I', 900, 1, 1, 0)");
    {
        // Change: the stored prices come back into the entry row.
        kv::ModalScript script;
        script.press(QStringLiteral("&Alterar"));
        digitaProduto(QStringLiteral("1"), QStringLiteral("11"));
        const kv::EntradaItemTexto &e = entrada.Entrada;
        EXPECT_EQ(e.VlProduto, "12,00");
        EXPECT_EQ(e.VlVenda, "11,40");
        EXPECT_EQ(e.PercDescAplicado, "5,00");
        EXPECT_EQ(e.VlUnit, "0,95");
        EXPECT_EQ(e.Qtde, "2");
        EXPECT_EQ(e.EmbDes, "CAIXA 12");
        EXPECT_EQ(pedido.Foco, CampoPedidoPV::VlVenda);
    }
    {
        // Cancel leaves the item and clears the row.
        kv::ModalScript script;
        script.press(QStringLiteral("&Cancelar"));
        digitaProduto(QStringLiteral("1"), QStringLiteral("11"));
        EXPECT_TRUE(entrada.Entrada.ProCod.isEmpty());
        EXPECT_EQ(QueryPVI.RecordCount(), 2);
    }
    {
        // Delete: its requests go at once; the row goes with the next write.
        kv::ModalScript script;
        script.press(QStringLiteral("&Excluir")).press(QStringLiteral("&Sim"));
        digitaProduto(QStringLiteral("1"), QStringLiteral("11"));
        EXPECT_EQ(tdb.scalar("select count(*) from descpv"), "0");
        EXPECT_EQ(QueryPVI.RecordCount(), 1);
        EXPECT_EQ(pedido.Totais.QtdeItens, "1");
        EXPECT_EQ(pedido.Totais.ValorTabela, "1,00");
        EXPECT_EQ(statusPeso, "PESO TOTAL: 0,5");
        EXPECT_TRUE(entrada.Entrada.ProCod.isEmpty());
    }
    ASSERT_TRUE(aplica(7, 71, QStringLiteral("1")));
    EXPECT_EQ(itensNoBanco(), itensNaTela());
    EXPECT_EQ(itensNoBanco(), "6/61/2/1/1/1/1/0.072/0;7/71/3/1/1/1/1/0.072/0");
}

TEST_F(EntradaItemPVTest, RepeatedPackagingsAreSeparateItemsFoundByTheirSequence)
{
    pedido.Config.PermiteUVERepetida = true;
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("1")));
    // Typed again without a sequence: not located, a new item.
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("2")));
    EXPECT_EQ(tdb.scalar("select string_agg(pviseq || ':' || pviqtde::float8, ',' order by pviseq) from pvi"),
              "1:1,2:2");
    // Double click on the second item finds it by its sequence.
    ASSERT_TRUE(QueryPVI.Locate(QStringLiteral("pviseq"), 2));
    kv::ModalScript script;
    script.press(QStringLiteral("&Alterar"));
    entrada.DBGrid2DblClick();
    EXPECT_EQ(entrada.Entrada.PviSeq, "2");
    EXPECT_EQ(entrada.Entrada.Qtde, "2");
    entrada.Entrada.Qtde = QStringLiteral("3");
    ASSERT_TRUE(entrada.AplicaItem());
    EXPECT_EQ(tdb.scalar("select string_agg(pviseq || ':' || pviqtde::float8, ',' order by pviseq) from pvi"),
              "1:1,2:3");
}

TEST_F(EntradaItemPVTest, PriceOriginNeedsTheHeaderAndTheProduct)
{
    const auto recusa = [this] {
        try {
            entrada.bbOrigemPrecoClick();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    };
    pedido.Define("pvplpgcod", 0);
    EXPECT_EQ(recusa(), "Selecione o plano de pagamento.");
    pedido.Define("pvplpgcod", 1);
    EXPECT_EQ(recusa(), "Selecione o Produto.");
    tdb.exec("insert into promocao (promcod, promdes, promsta, promtipo, promtipovalor, promvalor, promdtini, "
             "promdtfim, promprocod) values (3, 'QUEIMA', 'A', 'G', 'P', 10, current_date, current_date, 6)");
    digitaProduto(QStringLiteral("6"), QStringLiteral("61"));
    EXPECT_EQ(entrada.Entrada.Promocao, "3");
    EXPECT_EQ(entrada.Entrada.VlProduto, "0,90");
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    entrada.bbOrigemPrecoClick();
    EXPECT_EQ(corpo(script.last()), "QUEIMA");
    // A promotion's price is the debit/credit base's sale price when a band also applies.
    politica(2, 6, 61, {{"1", "99", "0", "0"}});
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("2")));
    EXPECT_EQ(tdb.scalar("select concat_ws('/', pvipromcod, pvidescqtdecod, pvibasedebcred::float8) from pvi"),
              "3/2/0.9");
}

} // namespace
