// Every saver of an order line against the stock another workstation frees
// or takes between the typing and the save, where the company sells nothing
// without stock: the order form, its typed line, the counter, retail,
// approval, telesales and the basket order, each with the rice in its box
// of 12 (sold in fractions, its units whole) or in units, a whole or a part
// box, with the packaging conversion at invoicing on or off; then the order
// invoiced by the server or by the program's run. Each row asserts what the
// line was served, that free stock is not below zero, that reservations
// equal their recount after the save and after the invoicing, and that the
// units leaving stock at invoicing are the units served.

#include "invoicing/tests/ApoioFaturamento.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/ui/ModalScript.h"
#include "sales/baskets/GravacaoPedidoCesta.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/pv/TotaisPV.h"
#include "sales/telesales/GravacaoPedidoApoio.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioGravacaoVarejo.h"
#include "sales/tests/ApoioItensPV.h"
#include "sales/tests/ApoioPassosGravacao.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// On the invoicing world: the customers' credit and book, a cash plan with
// its column, the company refusing to sell without stock, the rice's box
// sold in fractions (its units whole) and its units converting to boxes
// where the conversion is on, two baskets (9: a box of rice; 8: half a
// box) and the order codes of the retail and telesales saves.
const char *const kMundoSalvadores = R"(
update cli set clilim = 100000000, clibloqauto = 'N', clilpcod = 5, clipz = 90, cli_plano_pagamento = 1;
insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10);
insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, 'TRINTA', 30);
insert into lpclp (lpclplpcod, lpclpclpcod, lpclpdesc) values (5, 1, 0), (5, 2, 0);
update plpg set plpgcol = plpgcod, plpgpzmedio = 0, plpgdisp = 'S', plpgnumparc = 1;
update tc set tcpzmediomin = 0, tcpzmediomax = 90;
insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 101);
create sequence seq_pv10;
select setval('seq_pv10', 5000);
update conf set conftravaprodutosemestoque = 'S' where confempparcod = 10;
update uve set uvepermitirvendafracionada = case when uvecod = 101 or uvessegcod = 101 then 'S' else 'N' end
 where uvecod in (101, 102) or uvessegcod in (101, 102);
update uve set uve_conv_ssegcod = 101 where uveestempparcod = 10 and uveestprocod = 1 and uvessegcod = 102;
insert into app (appcod, appsigla) values (1, 'CB'), (2, 'RE');
update est set estappcod = 2;
insert into pro (procod, prodes, prosegcod, promarcascod) values (9, 'CESTA CAIXA', 1, 1), (8, 'CESTA MEIA', 1, 1);
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesol, uvepesob, uvevol) values
  (901, 9, 'P', 'CESTA', 'CT', 1, 12, 12.5, 1), (801, 8, 'P', 'CESTA', 'CT', 1, 6, 6.5, 1);
insert into est (estempparcod, estprocod, estqtde, estqtdecont, estqtderes, estqtdediverg, estgtcode, estgtcodi,
                 estappcod) values (10, 9, 0, 0, 0, 0, 1, 1, 1), (10, 8, 0, 0, 0, 0, 1, 1, 1);
insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (9, 1, 1), (8, 1, 0.5);
insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvtccod, pvppcod, pvopnfcod, pvsit)
  values (10, 99, 'AA', 52, 60, 1, 1, 211, 'APROVADO');
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate,
                 pviqtdeatecar) values (10, 99, 1, 1, 102, 1, 19, 19, 19);
select f_tratar_reserva(10);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

enum class Salvador { Pedido, Digitada, Balcao, Varejo, Aprovacao, Apoio, Cesta };
const char *const NomeSalvador[] = {"order form", "typed line", "counter", "retail", "approval", "telesales",
                                    "basket order"};

// The rice line a row asks: its packaging and quantity.
struct Forma {
    const char *nome;
    int embalagem;       // 101 the box of 12, 102 the unit
    const char *qtde;    // packages; for the basket order, the basket (9 a box, 8 half a box)
    // What it is served when another workstation leaves 3 units free, and
    // when it leaves 17.
    const char *comTres, *comDezessete;
};
const Forma Formas[] = {
    // The box is sold in fractions: short, it serves the part whose units
    // are whole.
    {"a whole box", 101, "1", "0.25", "1"},
    {"a part box", 101, "0.5", "0.25", "0.5"},
    {"units", 102, "12", "3", "12"},
};

struct AtendimentoSalvadores : ::testing::Test, kv::test::BancoFaturamento {
    AtendimentoSalvadores() : BancoFaturamento(QString::fromLatin1(kMundoSalvadores)) {}
    ~AtendimentoSalvadores() override
    {
        if (TControleTransacao::Dono())
            TControleTransacao::DesfazerTransacao(TControleTransacao::Dono());
    }

    // 24 rice units in stock, of which order 99 holds 19: 5 free while the
    // clerk types. The figures are laid down as a stock count would leave
    // them.
    void estoqueNaDigitacao()
    {
        tdb.exec("delete from pvi where pvipvcod <> 99; delete from pvicb; delete from pv where pvcod <> 99;"
                 "update pvi set pviqtde = 19, pviqtdeate = 19, pviqtdeatecar = 19 where pvipvcod = 99;"
                 "select teste_estoque(10, 1, 'estqtde', 24), teste_estoque(10, 1, 'estqtdecont', 24),"
                 " teste_estoque(10, 2, 'estqtde', 1000), teste_estoque(10, 2, 'estqtdecont', 1000);"
                 "select f_tratar_reserva(10)");
    }
    // Another workstation, in its own transaction: order 99 takes 2 more
    // units (3 left free) or gives 12 back (17 free).
    static void outraEstacao(bool toma)
    {
        ExecutaSQL(QStringLiteral("update pvi set pviqtde = %1, pviqtdeate = %1, pviqtdeatecar = %1 where pvipvcod = 99 "
                                  "and pvipvempparcod = 10")
                       .arg(toma ? 21 : 7));
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(10, array[1])"));
    }
    QString livreERecontagem() const
    {
        return valor("select string_agg(concat_ws(':', estprocod, estqtde - estqtderes - coalesce(estqtdebloq, 0) - "
                     "coalesce(estqtdepend, 0) - coalesce(estqtdediverg, 0) >= 0, estqtderes = coalesce((select "
                     "sum(qtde) from f_reserva_linhas(10, array[estprocod])), 0)), ' ' order by estprocod) from est "
                     "where estempparcod = 10 and estprocod in (1, 2)");
    }
    QString arrozServido(int pedido) const
    {
        return valor(QStringLiteral("select coalesce(string_agg(trim_scale(pviqtdeate)::text, ' '), '-') from pvi where "
                                    "pvipvcod = %1 and pvipvempparcod = 10 and pviprocod = 1")
                         .arg(pedido));
    }
    Decimal unidadesServidas(int pedido) const
    {
        return Decimal::fromString(valor(QStringLiteral("select coalesce(sum(pviqtdeatecar * pviuvemult), 0) from pvi "
                                                        "where pvipvcod = %1 and pvipvempparcod = 10 and pviprocod = 1")
                                             .arg(pedido)));
    }
    Decimal estoqueArroz() const
    {
        return Decimal::fromString(valor("select estqtde from est where estempparcod = 10 and estprocod = 1"));
    }

    // --- the savers, each on an order of customer 50 with the rice line and
    // a bundle of beans; the other workstation acts while the save waits.

    // The order form's save, and the counter's (an order of the counter
    // channel, whose served lines count unless a quote is approved), of the
    // order's two lines as the screen holds them (what each stored line
    // was served).
    static void gravaPedido(int pedido, bool balcao, const Forma &f)
    {
        kv::GravacaoPedido g;
        g.pedido = pedido;
        g.empresa = 10;
        g.cliente = 50;
        g.rca = 60;
        g.alvo = QStringLiteral("AA");
        g.tipoNotaOperacao = QStringLiteral("VE");
        kv::ContextoAtendimento &a = g.atendimento;
        a.pedido = pedido;
        a.empresa = 10;
        a.cliente = 50;
        a.tipoOperacao = QStringLiteral("GC");
        a.statusCarregado = QStringLiteral("AA");
        a.alvo = QStringLiteral("AA");
        a.travaEstoque = true;
        a.atendidoSoZeraOrcamento = balcao;
        for (const auto &[seq, produto, embalagem, qtde] :
             {std::tuple{1, 1, f.embalagem, QString::fromLatin1(f.qtde)}, std::tuple{2, 2, 201, QStringLiteral("1")}}) {
            kv::ItemAtendimento i;
            i.sequencia = seq;
            i.produto = produto;
            i.embalagem = embalagem;
            i.quantidade = Decimal::fromString(qtde);
            i.atendida = i.carregada = kv::ValorDecimal(
                RetornaValor(QStringLiteral("select coalesce(pviqtdeate, 0) from pvi where pvipvempparcod = 10 and "
                                            "pvipvcod = :0 and pviseq = :1"),
                             QVariantList{pedido, seq}));
            i.valorVenda = Decimal(seq == 1 ? 30 : 20);
            g.itens.push_back(i);
        }
        g.credito = {pedido, 10, 50, 60, 1, 1, g.alvo, QStringLiteral("GC"), Decimal(50), {}};
        kv::PassosGravacao passos = kv::test::PassosGravacaoTela();
        passos.confirma = [](const QString &) { return true; };
        passos.informa = [](const QString &) {};
        passos.recusaCredito = [](const kv::RecusaCreditoFlex &r) { throw Exception(r.mensagem); };
        static const int dono = 0;
        kv::GravaPedido(g, passos, &dono);
    }
    // The order stored as typing leaves it: the rice line and a bundle of
    // beans, nothing served yet.
    void pedidoDigitado(int pedido, bool balcao, const Forma &f) const
    {
        tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, pvcliparcod, "
                                "pvrcaparcod, pvparcod, pvopnfcod, pvplpgcod, pvppcod, pvtccod, pvvlfrete, pvvldesc, "
                                "pvvlseguro, pvcadhorario, pvusuparcodalterando) values (10, %1, %1, 'AA', 'DIGITANDO', "
                                "'%2', 50, 60, 60, 211, 1, 1, 1, 0, 0, 0, now(), 0);"
                                "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
                                "pviqtde, pviqtdeate, pviqtdeatecar, pvivlven, pvivltab) select 10, %1, 1, 1, uvecod, "
                                "uvemult, %3, 0, 0, 30, 30 from uve where uvecod = %4 union all select 10, %1, 2, 2, 201, "
                                "10, 1, 0, 0, 20, 20")
                     .arg(pedido)
                     .arg(QLatin1String(balcao ? "BL" : "TL"), QLatin1String(f.qtde))
                     .arg(f.embalagem));
    }
    int salvaPedido(int pedido, bool balcao, const Forma &f, bool toma)
    {
        pedidoDigitado(pedido, balcao, f);
        duasEstacoes(toma, [&] { gravaPedido(pedido, balcao, f); });
        return pedido;
    }
    // The other workstation changes order 99 and waits to commit until this
    // one's save waits for it; what the save raises is its failure.
    void duasEstacoes(bool toma, const std::function<void()> &salva)
    {
        QString erro;
        kv::test::DuasEstacoes(tdb, db, [toma] { outraEstacao(toma); }, [&] {
            try {
                salva();
            } catch (const kv::BaseException &e) {
                erro = e.message();
            }
        });
        EXPECT_EQ(erro, QString());
    }

    // The typed line of the order form: the order stored with its beans,
    // the rice line typed and written outside the save.
    int salvaLinha(int pedido, const Forma &f, bool toma)
    {
        tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, pvcliparcod, "
                                "pvrcaparcod, pvparcod, pvopnfcod, pvplpgcod, pvppcod, pvtccod, pvvlfrete, pvvldesc, "
                                "pvvlseguro, pvcadhorario, pvusuparcodalterando) values (10, %1, %1, 'AA', 'APROVADO', "
                                "'TL', 50, 60, 60, 211, 1, 1, 1, 0, 0, 0, now(), 0);"
                                "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
                                "pviqtde, pviqtdeate, pviqtdeatecar, pvivlven, pvivltab) values (10, %1, 2, 2, 201, 10, "
                                "1, 1, 1, 20, 20); select f_tratar_reserva(10, array[2])")
                     .arg(pedido));
        TQuery QueryPV, QueryPVI;
        TUpdateSQL UsPV, UsPVI;
        kv::PedidoPV linha{QueryPV, QueryPVI};
        kv::TotaisPV totais{linha};
        kv::EntradaItemPV entrada{linha, totais};
        kv::test::ConfiguraPedidoPV(QueryPV, UsPV, tdb);
        entrada.ConfiguraItens(QueryPVI, UsPVI);
        QueryPVI.SetDatabase(vuzov);
        for (TQuery *q : {&QueryPV, &QueryPVI}) {
            q->Params[0].SetAsInteger(pedido);
            q->Params[1].SetAsInteger(10);
            q->Open();
        }
        linha.Config.Canal = QStringLiteral("TL");
        linha.Config.TipoEstoque = QStringLiteral("GC");
        linha.Config.TravaProdutoSemEstoque = true;
        linha.Config.UsaCortes = true;
        linha.StatusCarregado = [] { return QStringLiteral("AA"); };
        const int mult = f.embalagem == 101 ? 12 : 1;
        QueryPVI.Append();
        const auto define = [&](const char *c, const QVariant &v) {
            QueryPVI.FieldByName(QString::fromLatin1(c))->SetValue(v);
        };
        define("pviseq", 1);
        define("pviprocod", 1);
        define("pviuvecod", f.embalagem);
        define("pviuvemult", mult);
        define("pviqtde", Decimal::fromString(QString::fromLatin1(f.qtde)).toVariant());
        define("pviqtdeate", Decimal::fromString(QString::fromLatin1(f.qtde)).toVariant());
        define("pviqtdeatecar", Decimal::fromString(QString::fromLatin1(f.qtde)).toVariant());
        define("pvivlven", 30);
        define("pvivltab", 30);
        QueryPVI.Post();
        duasEstacoes(toma, [&] { linha.GravaItensPendentes(); });
        // Then the order's save, its status unchanged: it keeps what the
        // line holds.
        gravaPedido(pedido, false, f);
        return pedido;
    }

    // Retail, approval and telesales: a new order typed into the screen's
    // caches and saved by the screen's window-less steps.
    int salvaVarejo(bool aprovacao, const Forma &f, bool toma)
    {
        kv::test::GravacaoEmCache g(db, aprovacao);
        g.processaAposPost();
        g.e.travaSemEstoque = true;
        g.pv.novo(50, 1, 211);
        g.pv.item(1, f.embalagem, f.qtde, "30", "30", f.embalagem == 101 ? 12 : 1);
        g.pv.item(2, 201, "1", "20", "20", 10);
        kv::ModalScript script;
        for (int i = 0; i < 6; ++i)
            script.press(QStringLiteral("&OK"));
        bool gravou = false;
        duasEstacoes(toma, [&] { gravou = g.grava() && g.gravou; });
        EXPECT_TRUE(gravou) << g.erro.toStdString();
        return valor("select max(pvcod) from pv where pvcliparcod = 50").toInt();
    }
    int salvaApoio(const Forma &f, bool toma)
    {
        kv::test::PedidoEmCache pv(db);
        DadosOperacao operacao;
        TListaReserva reservas;
        TListaDisponivel disponiveis;
        TListaItensPedido anteriores;
        kv::MemosPedidoApoio lidos;
        kv::EstadoGravacaoApoio e;
        e.situacao = QStringLiteral("AA");
        e.operacao = &operacao;
        e.reservas = &reservas;
        e.disponiveis = &disponiveis;
        e.itensAnteriores = &anteriores;
        e.livro = 5;
        e.documentoCliente = QStringLiteral("12345678000199");
        e.memosLidos = &lidos;
        // The attendance's items write themselves by their table and key,
        // as the form has them.
        pv.QueryPVI.SetUpdateObject(nullptr);
        pv.QueryPVI.SetTableName(QStringLiteral("pvi"));
        pv.QueryPVI.SetKeyFieldNames(QStringLiteral("pvipvempparcod;pvipvcod;pviprocod;pviuvessegcod"));
        pv.novo(50, 1, 211);
        pv.item(1, f.embalagem, f.qtde, "30", "30", f.embalagem == 101 ? 12 : 1);
        pv.item(2, 201, "1", "20", "20", 10);
        static const int dono = 0;
        pv.QueryPV.BeforePost = [&](TDataSet *) { kv::AntesGravarPedidoApoio(&pv.DsPV, &pv.DsPVI, e); };
        duasEstacoes(toma, [&] {
            TControleTransacao::IniciarTransacao(&dono);
            try {
                pv.QueryPV.Post();
                kv::GravaPedidoApoio(&pv.DsPV, &pv.DsPVI, e);
                TControleTransacao::ConfirmarTransacao(&dono);
            } catch (...) {
                TControleTransacao::DesfazerTransacao(&dono);
                throw;
            }
        });
        return valor("select max(pvcod) from pv where pvcliparcod = 50").toInt();
    }

    // The basket order: one basket (9 a box of rice, 8 half a box) and a
    // bundle of beans sold as itself.
    int salvaCesta(const Forma &f, bool toma)
    {
        const bool meia = QLatin1String(f.qtde) == QLatin1String("0.5");
        const auto linha = [](int produto, int embalagem, const char *descricao, const char *un, const char *sigla,
                              int mult, int valor) {
            kv::LinhaCestaPedido l;
            l.produto = produto;
            l.embalagem = embalagem;
            l.embalagemDes = QString::fromLatin1(descricao);
            l.unidade = QString::fromLatin1(un);
            l.appsigla = QString::fromLatin1(sigla);
            l.mult = Decimal(mult);
            l.qtde = Decimal(1);
            l.vltab = l.vlven = l.vltotal = Decimal(valor);
            return l;
        };
        const kv::LinhaCestaPedido cesta = linha(meia ? 8 : 9, meia ? 801 : 901, "CESTA", "CT", "CB", 1, 30);
        const kv::LinhaCestaPedido feijao = linha(2, 201, "FD 10", "FD", "RE", 10, 20);
        kv::PedidoCestaGravacao p;
        p.rca = 60;
        p.cliente = 50;
        p.plano = 1;
        p.cobranca = 1;
        p.operacao = 211;
        p.programado = QDate::currentDate();
        p.cestas = {cesta, feijao};
        p.vltotal = Decimal(50);
        kv::ObservacoesPedidoCesta lembradas;
        static const int dono = 0;
        int codigo = 0;
        duasEstacoes(toma, [&] { codigo = kv::GravaPedidoCesta(p, lembradas, &dono); });
        return codigo;
    }

};

TEST_F(AtendimentoSalvadores, EverySaverServesOnlyWhatIsFreeAndTheInvoiceTakesOutWhatWasServed)
{
    int codigo = 7000;
    for (const Salvador salvador : {Salvador::Pedido, Salvador::Digitada, Salvador::Balcao, Salvador::Varejo,
                                    Salvador::Aprovacao, Salvador::Apoio, Salvador::Cesta}) {
        for (const Forma &f : Formas) {
            // The basket's components are in the rice's box.
            if (salvador == Salvador::Cesta && f.embalagem != 101)
                continue;
            for (const bool conversao : {false, true}) {
                for (const bool servidor : {true, false}) {
                    const bool toma = (codigo % 2) == 0;
                    SCOPED_TRACE(std::string(NomeSalvador[int(salvador)]) + ", " + f.nome + ", conversion "
                                 + (conversao ? "on" : "off") + ", " + (toma ? "3" : "17") + " units left, "
                                 + (servidor ? "the server" : "the program") + " invoicing");
                    ++codigo;
                    estoqueNaDigitacao();
                    tdb.exec(QStringLiteral("update conf set conf_conversao_de_emb_auto = '%1' where confempparcod = 10")
                                 .arg(QLatin1String(conversao ? "S" : "N")));
                    int pedido = 0;
                    switch (salvador) {
                    case Salvador::Pedido:
                        pedido = salvaPedido(codigo, false, f, toma);
                        break;
                    case Salvador::Balcao:
                        pedido = salvaPedido(codigo, true, f, toma);
                        break;
                    case Salvador::Digitada:
                        pedido = salvaLinha(codigo, f, toma);
                        break;
                    case Salvador::Varejo:
                    case Salvador::Aprovacao:
                        pedido = salvaVarejo(salvador == Salvador::Aprovacao, f, toma);
                        break;
                    case Salvador::Apoio:
                        pedido = salvaApoio(f, toma);
                        break;
                    case Salvador::Cesta:
                        pedido = salvaCesta(f, toma);
                        break;
                    }
                    ASSERT_GT(pedido, 0);
                    // The basket is served whole baskets: none with 3 units left.
                    const char *esperado = toma ? (salvador == Salvador::Cesta ? "0" : f.comTres) : f.comDezessete;
                    EXPECT_EQ(arrozServido(pedido), QString::fromLatin1(esperado));
                    EXPECT_EQ(livreERecontagem(), "1:t:t 2:t:t");

                    const Decimal servidas = unidadesServidas(pedido);
                    const Decimal antes = estoqueArroz();
                    tdb.exec(QStringLiteral("update pv set pvsit = 'APROVADO', pvbloq = 'N' where pvcod = %1")
                                 .arg(pedido));
                    EXPECT_EQ(faturaPedido(pedido, servidor), QString());
                    EXPECT_EQ(valor(QStringLiteral("select pvsta from pv where pvcod = %1").arg(pedido)), "FT");
                    EXPECT_EQ(antes - estoqueArroz(), servidas);
                    EXPECT_EQ(livreERecontagem(), "1:t:t 2:t:t");
                }
            }
        }
    }
}

} // namespace
