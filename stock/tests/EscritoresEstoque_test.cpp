// Every writer of the stock (est), its movements (estmv) and its pending
// movements (estpendmv), each in the world of its own tests, through its
// document, its deletion or cancellation and its reversal where there is
// one, with the database's checks at commit on: after every step each
// product's reserved and blocked stock equal their recount, and its stock
// and pending stock differ from its movements by exactly what they did
// before (no step moves stock without a movement that says so).

#include "core/tests/ApoioTelas.h"
#include "invoicing/cancellation/EstornoCancelamento.h"
#include "invoicing/cancellation/TGerenteCancelamentoNotaFiscal.h"
#include "invoicing/issue/EntregaVendaFutura.h"
#include "invoicing/returns/GravacaoDevolucao.h"
#include "invoicing/run/ContextoFaturamento.h"
#include "invoicing/tests/ApoioVendaFutura.h"
#include "logistics/loading/TrocaItens.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/entry/TServicoAtualizacaoEntrada.h"
#include "purchasing/orders/TFormNFPedCompra.h"
#include "purchasing/tests/ApoioGravacaoEntrada.h"
#include "purchasing/tests/ApoioImportacao.h"
#include "purchasing/tests/ApoioNFProd.h"
#include "sales/baskets/OrdemProducaoCesta.h"
#include "sales/baskets/TrocaItemCesta.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/tests/ApoioGravacaoVarejo.h"
#include "shell/RegistroTelas.h"
#include "stock/AjusteEstoque.h"
#include "stock/ControleContagem.h"
#include "stock/ConversaoEstoque.h"
#include "stock/Desagregacao.h"
#include "stock/EntradaProducao.h"
#include "stock/EstoquePendente.h"
#include "stock/OrdemProducao.h"
#include "stock/QuantidadesEstoque.h"
#include "stock/tests/ApoioContagem.h"
#include "stock/tests/ApoioNotasSaida.h"
#include "stock/tests/ApoioProducao.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using kv::Decimal;
using kv::test::DecimalOrigem;

// Each product's stock and pending stock less what their movements moved,
// in every company: what no movement explains, which no step may change.
const char *const kAlemDosMovimentos = R"(
select string_agg(e.estempparcod || '/' || e.estprocod || ':'
                  || trim_scale(coalesce(e.estqtde, 0) - coalesce(m.q, 0)) || '/'
                  || trim_scale(coalesce(e.estqtdepend, 0) - coalesce(p.q, 0)), ' '
                  order by e.estempparcod, e.estprocod)
  from est e
  left join (select estmvempparcod, estmvprocod, sum(f_estmv_delta(estmvnatcod, estmvqtde, estmvuvemult)) q
               from estmv where estmvesp in ('G', 'GC') and coalesce(estmvorigem, '') <> 'ESTOQUE REPROCESSO'
              group by estmvempparcod, estmvprocod) m
    on m.estmvempparcod = e.estempparcod and m.estmvprocod = e.estprocod
  left join (select estpendmvempparcod, estpendmvprocod, sum(f_estmv_delta(estpendmvnatcod, estpendmvqtde,
                                                                          estpendmvuvemult)) q
               from estpendmv group by estpendmvempparcod, estpendmvprocod) p
    on p.estpendmvempparcod = e.estempparcod and p.estpendmvprocod = e.estprocod)";

// The products whose reserved or blocked stock differs from its recount,
// with both figures; empty when every one agrees.
const char *const kForaDaRecontagem = R"(
select coalesce(string_agg(e.estempparcod || '/' || e.estprocod || ' res ' || trim_scale(coalesce(e.estqtderes, 0))
                           || '=' || trim_scale(r.q) || ' bloq ' || trim_scale(coalesce(e.estqtdebloq, 0)) || '='
                           || trim_scale(b.q), '; ' order by e.estempparcod, e.estprocod), '')
  from est e
  cross join lateral (select coalesce(sum(qtde), 0) q from f_reserva_linhas(e.estempparcod, array[e.estprocod])) r
  cross join lateral (select coalesce(sum(qtde), 0) q from f_bloqueio_linhas(e.estempparcod, array[e.estprocod])) b
 where coalesce(e.estqtderes, 0) <> r.q or coalesce(e.estqtdebloq, 0) <> b.q)";

// The steps of one writer in its world, each checked as it ends.
class Conferencia
{
public:
    explicit Conferencia(const kv::test::TestDatabase &tdb) : m_tdb(tdb), m_base(tdb.scalar(kAlemDosMovimentos))
    {
        EXPECT_EQ(m_tdb.scalar(kForaDaRecontagem), QString()) << "the world itself";
    }
    void passo(const char *nome, const std::function<void()> &faz)
    {
        SCOPED_TRACE(nome);
        const QString estoque = figuras();
        faz();
        EXPECT_EQ(m_tdb.scalar(kForaDaRecontagem), QString());
        EXPECT_EQ(m_tdb.scalar(kAlemDosMovimentos), m_base);
        EXPECT_NE(figuras(), estoque) << "the step moved nothing";
    }

    // A step whose writer, by a fault, leaves a reservation one unit above
    // what it wrote (a trigger stands for the fault): the database refuses
    // it at commit, the writer says so (`faz` asserts how), and nothing of
    // the step is left, neither stock figures nor the document's rows
    // (`documento` counts them).
    void recusado(const char *nome, const char *documento, const std::function<void()> &faz)
    {
        SCOPED_TRACE(nome);
        const QString estoque = figuras(), linhas = m_tdb.scalar(documento);
        m_tdb.exec("create function teste_reserva_errada() returns trigger language plpgsql as $$ begin "
                   "new.estqtderes := new.estqtderes + 1; return new; end $$;"
                   "create trigger teste_reserva_errada before update of estqtderes on est for each row when "
                   "(new.estqtderes is distinct from old.estqtderes) execute function teste_reserva_errada()");
        faz();
        m_tdb.exec("drop trigger teste_reserva_errada on est; drop function teste_reserva_errada()");
        EXPECT_EQ(figuras(), estoque);
        EXPECT_EQ(m_tdb.scalar(documento), linhas);
        EXPECT_EQ(m_tdb.scalar(kForaDaRecontagem), QString());
        EXPECT_EQ(m_tdb.scalar(kAlemDosMovimentos), m_base);
    }

private:
    // Every stock figure of every company, so a step is seen to move.
    QString figuras() const
    {
        return m_tdb.scalar("select string_agg(concat_ws('/', estempparcod, estprocod, trim_scale(estqtde), "
                            "trim_scale(estqtdecont), trim_scale(estqtderes), trim_scale(estqtdebloq), "
                            "trim_scale(estqtdepend), trim_scale(estqtdediverg)), ' ' order by estempparcod, "
                            "estprocod) from est");
    }
    const kv::test::TestDatabase &m_tdb;
    const QString m_base;
};

// An outgoing invoice: saved, cancelled, its cancellation reversed and
// cancelled again.
void NotaDeSaida(kv::test::Origem &mundo)
{
    Conferencia c(mundo.banco());
    int nota = 0;
    c.passo("the invoice", [&] { nota = mundo.grava(1); });
    c.passo("its cancellation", [&] {
        mundo.antesDeCancelar(nota);
        ASSERT_TRUE(TGerenteCancelamentoNotaFiscal(nota, QStringLiteral("X")).Executar());
    });
    c.passo("the cancellation reversed", [&] { kv::EstornaCancelamentoNF(nota, QStringLiteral("ESTORNO")); });
    c.passo("cancelled again", [&] {
        ASSERT_TRUE(TGerenteCancelamentoNotaFiscal(nota, QStringLiteral("X")).Executar());
    });
}

template <class Mundo>
std::function<void()> Saida()
{
    return [] {
        Mundo mundo;
        NotaDeSaida(mundo);
    };
}

// The invoicing screens' run of loading 5 (FaturaPedidos as they call it):
// order 701 of the loading, its line of FEIJAO served but not carried, which
// the run gives to divergence.
struct FaturamentoCarregamento : kv::test::MundoFaturamento {
    struct Tela : kv::TelaFaturamento {
        QDate DataEmissao() const override { return QDate(2024, 5, 6); }
        QDate DataSaida() const override { return QDate(2024, 5, 7); }
        QTime HoraSaida() const override { return QTime(14, 30); }
        int TipoFrete() const override { return 1; }
        int CobrancaBoleto() const override { return 0; }
        int Motorista() const override { return 77; }
    } tela;
    FaturamentoCarregamento()
    {
        tdb.exec("insert into par (parcod, pardes) values (77, 'MOTORISTA'), (88, 'TRANSPORTADORA');"
                 "insert into vei (veicod, veides) values (3, 'CAMINHAO');"
                 "insert into car (carcod, carempparcod, carsta, carparcod) values (5, 10, 'MP', 88);"
                 "insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi) values (10, 5, 'MP', "
                 "'2024-05-01')");
        kv::RegistraTelaFaturamento(kv::TelaDeFaturamento::Pedidos, &tela);
    }
    int grava(int vez) override
    {
        const int codigo = 700 + vez;
        kv::test::Pedido(tdb, codigo, 50, 211, "MP");
        kv::test::Item(tdb, codigo, 1, 101, "2", "30");
        kv::test::Item(tdb, codigo, 2, 201, "1", "10");
        tdb.exec(QStringLiteral("update pv set pvsit = 'APROVADO', pvbloq = 'N', pvcarcod = 5 where pvcod = %1;"
                                "update pvi set pviqtdeatecar = 0 where pvipvcod = %1 and pviprocod = 2")
                     .arg(codigo));
        if (!FaturaPedidos(5, 10, 88, 3, 77, QString(), QString(), false))
            throw Exception(QStringLiteral("o faturamento do carregamento não gravou"));
        return valor("select max(nfcod) from nf").toInt();
    }
};

// A delivery of a future-delivery sale (3 boxes of ARROZ and 2 of SAL, from
// batch 31, of sale 9000 + vez) under the delivery operation that moves
// both stocks.
struct EntregaFutura : kv::test::MundoFaturamento {
    EntregaFutura() : MundoFaturamento(QString::fromLatin1(kv::test::kVendaFutura)) {}
    int grava(int vez) override
    {
        kv::test::VendaFuturaNoBanco(tdb, 9000 + vez);
        kv::EntregaVendaFutura e = kv::test::EntregaDaVendaFutura(9000 + vez, 265, 3, 2);
        kv::PostaEntrega(e, QStringLiteral("ENTREGA FUTURA"));
        kv::GravaEntrega(e);
        return e.cabecalho.value(QStringLiteral("nfcod")).toInt();
    }
};

// A sale of the invoicing run returned by the customer (1 box of ARROZ of
// the sale's 2, one unit of it damaged), the return cancelled.
void DevolucaoDeCliente()
{
    kv::test::FaturamentoServidor mundo;
    mundo.tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, "
                   "opnf_conta_id, opnftipoemissaonf) values (311, 'DEVOLUCAO', 'E', 'DC', 'NF', 'GC', 'A', 1, 'P');"
                   "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 311, 41);"
                   "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_trataavaria) values (9, 'AVARIA', 'S');"
                   "insert into cfop (cfopcod, cfopdes, cfopnat) values (1202, 'DEVOLUCAO', 'E') on conflict do nothing");
    Conferencia c(mundo.tdb);
    int venda = 0, retorno = 0;
    c.passo("the sale", [&] { venda = mundo.grava(1); });
    c.passo("the customer's return", [&] {
        kv::Devolucao d;
        d.venda = venda;
        d.operacao = 311;
        d.motivo = 9;
        d.itens = {{1, 101, Decimal(1), Decimal(1), {}, 1202, {}}};
        retorno = kv::GravaDevolucao(d).nfcod;
    });
    c.passo("the return cancelled", [&] { kv::CancelaDevolucao(retorno); });
}

// A goods entry of Alimentos under operation 1 (it posts and blocks): one
// saved and released by the entry update, another saved and deleted.
struct MundoEntrada : kv::test::BancoEntrada {
    MundoEntrada() { tdb.exec("create sequence if not exists seq_cpr10; update opnf set opnfbloqest = 'N'"); }
    // Saves entry `numero` (10 boxes of 6 of rice for 240.00, one
    // instalment), awaiting its update; its code.
    int grava(int numero)
    {
        kv::test::EntradaCompleta e(&db);
        const QDateTime momento(QDate(2026, 6, 15), QTime(10, 30));
        const int nfcod = RetornaValor(QStringLiteral("select nextval('nf_nfcod_seq')")).toInt();
        e.linha(e.nota, {{"nfcod", nfcod}, {"nfempparcod", 10}, {"nfparcod", 20}, {"nfnum", numero}, {"nfserie", "1"},
                         {"nfopnfcod", 1}, {"nfsta", "NA"}, {"nftipoemissao", "T"}, {"nfcadhorario", momento},
                         {"nfcadusuparcod", 101}, {"nfdtemi", momento}, {"nfdtsai", momento}, {"nfvlpro", 240},
                         {"nfvl", 240}});
        e.linha(e.itens, {{"nfiprocod", 1}, {"nfiuvecod", 11}, {"nfiuvedes", "FARDO 6X5KG"}, {"nfiuveun", "FD"},
                          {"nfiqtde", 10}, {"nfiuvemult", 6}, {"nfivl", 240}});
        e.linha(e.parcelas, {{"cprpgcod", 1}, {"cprpgtccod", 1}, {"cprpgv", 240}, {"cprpgdvenc", QDate(2026, 7, 10)}});
        CarregaOperacao(1, e.g.Operacao);
        e.g.Momento = momento;
        e.g.Conta = 2;
        e.g.CentroCusto = 5;
        e.g.AtualizaEntrada = false;
        kv::GravaEntrada(e.g);
        return nfcod;
    }
};

void EntradaDeMercadoria()
{
    MundoEntrada mundo;
    Conferencia c(mundo.tdb);
    int atualizada = 0, excluida = 0;
    c.passo("an entry saved", [&] { atualizada = mundo.grava(4321); });
    c.passo("its update", [&] {
        TServicoAtualizacaoEntrada s;
        s.AdicionaNota(atualizada, 4321, QStringLiteral("1"), 20, 1, QStringLiteral("CO"));
        s.Atualiza(true, false);
    });
    c.passo("another entry saved", [&] { excluida = mundo.grava(4322); });
    c.passo("its deletion", [&] {
        kv::ExclusaoEntrada x;
        x.nfcod = excluida;
        x.empresa = 10;
        x.numero = 4322;
        x.parceiro = 20;
        x.Rotina = QStringLiteral("ENTRADA DE MERCADORIA");
        CarregaOperacao(1, x.Operacao);
        kv::ExcluiEntrada(x);
    });
}

// Order 500 of Alimentos under operation 1 (it posts and blocks), received
// in part on the order's entry screen (invoice 4711), then the entry
// deleted there.
struct MundoEntradaPedido : kv::test::BancoEntrada {
    MundoEntradaPedido()
    {
        pedidoRecebido();
        tdb.exec("create sequence if not exists seq_cpr10");
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:00-03"));
        f = new TFormNFPedCompra;
        kv::test::showActive(f);
    }
    ~MundoEntradaPedido()
    {
        delete f;
        kv::LimpaRegistroTelas();
    }
    void recebe(int produto, const char *qtde)
    {
        for (f->QueryPCI.First(); f->QueryPCI.FieldByName("pciprocod")->AsInteger() != produto;)
            f->QueryPCI.Next();
        f->QueryPCI.Edit();
        f->QueryPCI.FieldByName("pciqtdeent")->SetAsDecimal(DecimalOrigem(qtde));
        f->QueryPCI.Post();
    }
    TFormNFPedCompra *f = nullptr;
};

void EntradaDePedidoDeCompra()
{
    MundoEntradaPedido mundo;
    Conferencia c(mundo.tdb);
    c.passo("the entry from the order", [&] {
        ASSERT_TRUE(mundo.f->EscolhePedido(500, 10));
        mundo.recebe(1, "5");
        mundo.recebe(2, "4");
        mundo.f->CalculaNota();
        mundo.f->QueryNF.FieldByName("nfnum")->SetAsInteger(4711);
        mundo.f->QueryNF.FieldByName("nfserie")->SetAsString("1");
        mundo.f->QueryNF.FieldByName("nfdemi")->SetAsDate(QDate(2026, 6, 1));
        mundo.f->DBEditEmissaoExit();
        mundo.f->ComboModelo->SetItemIndex(1);
        kv::ModalScript script;
        ASSERT_TRUE(mundo.f->tbGravarClick());
    });
    c.passo("its deletion", [&] {
        kv::ModalScript script;
        script.press("&Sim");
        script.press("&OK");
        mundo.f->tbExcluirClick();
        EXPECT_EQ(script.last().text.section('\n', 1), "Nota Excluída.");
    });
}

void NotaDeProdutor()
{
    kv::test::BancoProdutor mundo;
    Conferencia c(mundo.tdb);
    int nota = 0;
    c.passo("the producer's invoice", [&] {
        kv::test::NotaProdutor n;
        n.completa(72);
        ASSERT_EQ(n.grava(), QString());
        nota = n.nfcod();
    });
    c.passo("its deletion", [&] { EXPECT_EQ(kv::test::ExcluiNotaProdutor(nota), QString()); });
}

void NotaDeImportacao()
{
    kv::test::BancoImportacao mundo;
    Conferencia c(mundo.tdb);
    kv::test::NotaImportacao n;
    c.passo("the import invoice", [&] {
        n.nova(66);
        ASSERT_EQ(n.grava(), QString());
    });
    c.passo("its deletion", [&] {
        // As one issued by the supplier, which this screen deletes.
        mundo.tdb.exec("update nf set nftipoemissao = 'T'");
        kv::test::NotaImportacao salva;
        salva.carrega(n.nfcod());
        EXPECT_EQ(salva.exclui(), QString());
    });
}

// Rice 100 cut into beans 200 (33.333 %) and corn 300 (50 %): entry 1 of
// 10 bales of rice, updated.
void Desagregacao()
{
    kv::test::BancoContagem mundo;
    mundo.tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id) "
                   "values (1, 'COMPRA', 'E', 'CO', 'NF', 'GC', 1);"
                   "insert into procorte (procorteprincprocod, procorteitemprocod, procortepercdesag) values "
                   "(100, 200, 33.333), (100, 300, 50);"
                   "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi) values "
                   "(1, 10, 600, 101, '1', 'SA', 1, '2026-01-05');"
                   "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvemult, nfiqtde, nficustocompra, "
                   "nficustoreal, nfinfempparcod) values (1, 1, 100, 1001, 1, 10, 3, 4, 10)");
    Conferencia c(mundo.tdb);
    c.passo("the disaggregation", [&] {
        int feitas = 0;
        kv::DesagregaNotas({1}, 55, feitas);
        EXPECT_EQ(feitas, 1);
    });
}

void Contagem()
{
    kv::test::BancoContagem mundo;
    Conferencia c(mundo.tdb);
    c.passo("a count closed and applied", [&] {
        kv::ControleContagem contagem;
        contagem.Mostra(kv::AbreContagem(10, 55, false, {}));
        ASSERT_TRUE(contagem.QItemInv.Locate("i_proid", 100));
        contagem.QItemInv.Edit();
        contagem.QItemInv.FieldByName("i_qtde1")->SetAsString(QStringLiteral("7,5"));
        contagem.QItemInv.FieldByName("i_qtdecont")->SetAsString(QStringLiteral("13"));
        contagem.QItemInv.Post();
        kv::ModalScript script;
        script.press("&Sim").press("&Sim").press("&Sim").press("&Sim");
        EXPECT_EQ(contagem.Finaliza(false), kv::FimContagem::Aplicada);
    });
}

void EstoqueAvariado()
{
    kv::test::BancoContagem mundo;
    Conferencia c(mundo.tdb);
    c.passo("damaged units", [&] { kv::GravaQuantidadePendente(100, 10, 5, std::nullopt); });
    c.passo("released for sale", [&] { kv::LiberaEstoquePendente(10, 100, DecimalOrigem("1.5"), 55); });
}

// The divergent quantity typed on its screen's grid for rice.
void QuantidadeDivergente()
{
    kv::test::BancoContagem mundo;
    mundo.tdb.exec("insert into seg (segcod, segdes) values (1, 'CEREAIS'); update pro set prosegcod = 1 where "
                   "procod = 100");
    Conferencia c(mundo.tdb);
    c.passo("a divergent quantity", [&] {
        TQuery q;
        TUpdateSQL atualizacao;
        TDataSource fonte;
        kv::PreparaQtdeDiverg(q, atualizacao, fonte);
        kv::AbreQtdeDiverg(q, 10);
        ASSERT_TRUE(q.Locate("estprocod", 100));
        q.Edit();
        q.FieldByName("estqtdediverg")->SetAsString(QStringLiteral("2,5"));
        q.Post();
        EXPECT_FALSE(q.UpdatesPending());
    });
}

void AjusteDeEstoque()
{
    kv::test::BancoContagem mundo;
    Conferencia c(mundo.tdb);
    c.passo("an adjustment", [&] {
        // 5 bales of rice in, a box of 12 out.
        kv::ItemAjuste entrada, saida;
        entrada.produto = saida.produto = 100;
        entrada.embalagem = 1001;
        entrada.embalagemDes = QStringLiteral("FARDO");
        entrada.unidade = QStringLiteral("FD");
        entrada.mult = Decimal(1);
        entrada.natureza = QLatin1Char('E');
        entrada.qtde = Decimal(5);
        saida.embalagem = 1002;
        saida.embalagemDes = QStringLiteral("CAIXA");
        saida.unidade = QStringLiteral("CX");
        saida.mult = Decimal(12);
        saida.natureza = QLatin1Char('S');
        saida.qtde = Decimal(1);
        kv::GravaAjusteEstoque(QStringLiteral("INVENTARIO"), QStringLiteral("GC"), {entrada, saida}, 10, 55);
    });
}

// An order of the basket 800 (2 rice and 1 beans a run) for 10 runs,
// saved as its screen saves it: its reservation, an entry of 6 runs, the
// entry reversed, the order deleted.
void Producao()
{
    kv::test::BancoProducao mundo;
    Conferencia c(mundo.tdb);
    int ordem = 0;
    c.passo("the production order", [&] {
        kv::OrdemProducao o;
        o.Mostra(0);
        o.Novo();
        const kv::FigurasProduto f = o.CarregaProduto(800, 8001);
        kv::ItemDigitado item;
        item.produto = 800;
        item.descricao = QStringLiteral("CESTA");
        item.acabado = f.acabado;
        item.quantidade = Decimal(10);
        o.IncluiItem(item);
        o.Grava(QString());
        ordem = o.Ordem();
    });
    c.passo("its entry", [&] {
        kv::EntradaProducao e;
        e.Escolhe(ordem);
        ASSERT_TRUE(e.QueryOPI.Locate("opiprocod", 800));
        e.QueryOPI.Edit();
        e.QueryOPI.FieldByName("qtde")->SetAsDecimal(Decimal(6));
        e.QueryOPI.Post();
        kv::ModalScript script;
        script.press("&Sim");
        EXPECT_TRUE(e.Grava(QString()));
    });
    c.passo("the entry reversed", [&] { kv::EstornaEntradaProducao(ordem, 10); });
    c.passo("the order deleted", [&] { kv::ExcluiOrdemProducao(ordem, 10); });
}

// Rice outlet 950 made of rice 100 (12 units a package) and beans 200.
void Conversao()
{
    kv::test::BancoProducao mundo;
    mundo.tdb.exec("insert into pro (procod, prodes, proref, protipo, promarcascod) values (950, 'ARROZ OUTLET', 'AO', "
                   "'NO', 1); insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispven) values "
                   "(9501, 950, 'P', 'UNIDADE', 'UN', 1, 'S'); insert into est (estprocod, estempparcod, estqtde, "
                   "estcustocompra, estcustoreal) values (950, 10, 5, 9, 9); insert into proconvert "
                   "(proconvertprocod, proconvertmpprocod, proconvertmult) values (950, 100, 12), (950, 200, 1)"
                   "; select teste_estoque_inseridos(); commit; "
                   "select teste_estoque_inseridos_sem_movimentos()");
    Conferencia c(mundo.tdb);
    c.passo("a conversion", [&] {
        auto origens = kv::OrigensConversao(950, 10);
        ASSERT_EQ(origens.size(), 2);
        origens[0].qtde = Decimal(2);
        origens[1].qtde = Decimal(3);
        kv::ConverteEstoque(kv::ProdutoFinalConversao(950, 10), origens, 10, 55);
    });
}

// The refusal at commit as a writer's message shows it.
const char *const kRecusaReserva = "mas os pedidos e ordens de produção reservam";

// A retail order of Mercado Azul (2 boxes of rice) saved as the screens
// save it, then changed to 3 boxes (the order save's moves of its
// reservation), and a new order whose reservation a fault leaves wrong.
struct MundoVarejo : kv::test::BancoVendaVarejo {
    MundoVarejo()
    {
        tdb.exec("create sequence seq_pv10; select setval('seq_pv10', 500)");
    }
    ~MundoVarejo()
    {
        if (TControleTransacao::Dono())
            TControleTransacao::DesfazerTransacao(TControleTransacao::Dono());
    }
};

void PedidoVarejo()
{
    MundoVarejo mundo;
    Conferencia c(mundo.tdb);
    int pedido = 0;
    c.passo("a new order", [&] {
        kv::test::GravacaoEmCache g(mundo.db);
        g.processaAposPost();
        g.pv.novo(50, 2);
        g.pv.item(1, 101, "2", "30", "30", 12);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        ASSERT_TRUE(g.grava() && g.gravou) << g.erro.toStdString();
        pedido = g.pv.QueryPV.FieldByName("pvcod")->AsInteger();
    });
    c.passo("the order changed", [&] {
        kv::test::GravacaoEmCache g(mundo.db);
        g.processaAposPost();
        g.e.statusAnterior = QStringLiteral("AA");
        g.e.valorAtendidoAnterior = kv::test::dv("60");
        g.pv.abre(pedido);
        // The snapshots the screen takes as the change begins.
        CarregaListaItensPedido(g.itensAnteriores, &g.pv.DsPVI);
        MemorizaReservaPedido(g.reservas, &g.pv.DsPV, &g.pv.DsPVI, QStringLiteral("G"));
        g.pv.QueryPV.Edit();
        g.pv.QueryPVI.Edit();
        g.pv.QueryPVI.FieldByName("pviqtde")->SetAsDecimal(Decimal(3));
        g.pv.QueryPVI.Post();
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        ASSERT_TRUE(g.grava() && g.gravou) << g.erro.toStdString();
        EXPECT_EQ(mundo.noBanco("select trim_scale(estqtderes) from est where estempparcod = 10 and estprocod = 1"),
                  "36");
    });
    c.recusado("a new order reserving wrong", "select count(*) from pv", [&] {
        kv::test::GravacaoEmCache g(mundo.db);
        g.processaAposPost();
        g.pv.novo(51, 1);
        g.pv.item(2, 201, "1", "12", "12", 10);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        g.grava();
        EXPECT_FALSE(g.gravou);
        ASSERT_FALSE(script.shown().empty());
        EXPECT_TRUE(script.last().text.contains(QString::fromUtf8(kRecusaReserva))) << script.last().text.toStdString();
    });
}

// Loading 700 of company 1 in separation: order 1 (10 of product 1) under
// the sale operation 5, order 3 (5 of product 1) under operation 7, which
// moves the accounting stock only and so reserves nothing. The exchange
// gives each order units of product 2.
struct MundoTroca : kv::test::BancoDeTela {
    MundoTroca()
    {
        kv::test::CriaBaseCarregamento(tdb);
        kv::test::CriaBaseProdutos(tdb);
        tdb.exec("insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) values "
                 "(7, 1, 'VENDA CONTABIL', 'VE', 'S', 'NF', 'C');"
                 "insert into car (carcod, carempparcod, carnum, carsta) values (700, 1, 1, 'MP');"
                 "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (700, 1, 'MT', now()), "
                 "(700, 1, 'MP', now())");
        const QString comum = QStringLiteral("pvtccod = 1, pvplpgcod = 1, pvsta = 'MP', pvcarcod = 700");
        kv::test::CriaPedido(tdb, 1, 100, 10, 5, 1, comum);
        kv::test::CriaPedido(tdb, 3, 102, 5, 7, 1, comum);
        tdb.exec("select f_tratar_reserva(1)");
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
    }
    ~MundoTroca()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // The exchange as the screen saves it: `unidades` of product 2 for each
    // order's product 1.
    void troca(const std::vector<std::pair<int, int>> &unidades)
    {
        kv::CarregamentoTroca carregado{700, QStringLiteral("MP"), {{1, QStringLiteral("MP")}, {3, QStringLiteral("MP")}}};
        std::vector<kv::SubstitutoTroca> substitutos;
        for (const auto &[pedido, qtde] : unidades)
            substitutos.push_back({{{pedido, 2, 2}, 1, 1}, QStringLiteral("UN"), Decimal(1), qtde});
        const int dono = 0;
        kv::GravaTrocaItens(1, 3, carregado, substitutos, {{1, 1, 1}, {3, 1, 1}}, {1, 2}, &dono);
    }
};

void TrocaDeItens()
{
    MundoTroca mundo;
    Conferencia c(mundo.tdb);
    c.passo("the exchange", [&] {
        // Order 3's units reserve nothing: the recount holds 3 of the 5.
        mundo.troca({{1, 3}, {3, 2}});
        EXPECT_EQ(mundo.noBanco("select trim_scale(estqtderes) from est where estempparcod = 1 and estprocod = 2"),
                  "3");
    });
    c.recusado("an exchange reserving wrong", "select count(*) from pvi", [&] {
        try {
            mundo.troca({{1, 4}});
            ADD_FAILURE() << "the exchange was saved";
        } catch (const kv::BaseException &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(kRecusaReserva))) << e.message().toStdString();
        }
    });
}

// Basket 9001 (2 of sugar 501) and 9002 (1 of sugar, 3 of beans 502): an
// order of 10 baskets 9001 saved, sugar exchanged for beans, 8 baskets
// entered, the entry cancelled and the order deleted.
void ProducaoDeCestas()
{
    kv::test::BancoDeTela mundo;
    mundo.tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77);"
                   "insert into pro (procod, prodes) values (501, 'ACUCAR A'), (502, 'FEIJAO B'), (9001, 'CESTA UM');"
                   "select setval('uve_uvecod_seq', 100);"
                   "insert into uve (uvecod, uvetipo, uveprocod, uvedes, uveun, uvemult, uvedispven) values "
                   "(1, 'P', 501, 'PACOTE', 'PC', 1, 'S'), (2, 'P', 502, 'SACO', 'SC', 1, 'S'), "
                   "(3, 'P', 9001, 'CAIXA', 'CX', 1, 'S');"
                   "insert into est (estprocod, estempparcod, estcustoreal) values (501, 10, 3.25), (502, 10, 1.10), "
                   "(9001, 10, 0);"
                   "select teste_estoque(10, p, 'estqtde', 100) from unnest(array[501, 502]) p;"
                   "insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (9001, 501, 2)");
    CodigoEmpresa = 10;
    Conferencia c(mundo.tdb);
    int ordem = 0;
    c.passo("the basket order", [&] {
        kv::OrdemProducaoCesta op;
        op.linhas = {{9001, Decimal(10), {}}};
        ordem = kv::GravaOrdemProducaoCesta(op);
    });
    c.passo("its item exchange", [&] {
        const QList<kv::ComponenteTroca> lidos = kv::ComponentesTroca(ordem);
        QList<kv::ComponenteTroca> componentes = lidos;
        kv::AplicaTroca(componentes, 9001, 501, {{502, Decimal(2), Decimal(2), Decimal(3)}});
        kv::GravaTrocaItens(ordem, lidos, componentes);
    });
    c.passo("its entry", [&] { kv::EntradaProducaoCesta(ordem, {{9001, {}, Decimal(8)}}); });
    c.passo("the entry cancelled", [&] { EXPECT_EQ(kv::CancelaEntradaProducaoCesta(ordem), QString()); });
    c.passo("the order deleted", [&] { EXPECT_EQ(kv::ExcluiOrdemProducaoCesta(ordem), QString()); });
    CodigoEmpresa = 0;
}

TEST(EscritoresEstoque, EveryWriterLeavesStockAtItsMovementsAndReservedAndBlockedAtTheirRecount)
{
    const struct {
        const char *nome;
        std::function<void()> roda;
    } escritores[] = {
        {"server invoicing", Saida<kv::test::FaturamentoServidor>()},
        {"invoicing run of a loading", Saida<FaturamentoCarregamento>()},
        {"counter and coupon run", Saida<kv::test::FaturamentoCupom>()},
        {"other outgoing invoice", Saida<kv::test::OutraSaida>()},
        {"supplier return on screen", Saida<kv::test::DevolucaoNaTela>()},
        {"supplier return from a loading", Saida<kv::test::DevolucaoCarregamento>()},
        {"stock transfer", Saida<kv::test::Transferencia>()},
        {"future-sale delivery", Saida<EntregaFutura>()},
        {"customer return", DevolucaoDeCliente},
        {"goods entry, its update and deletion", EntradaDeMercadoria},
        {"entry from a purchase order and its deletion", EntradaDePedidoDeCompra},
        {"producer entry", NotaDeProdutor},
        {"import", NotaDeImportacao},
        {"disaggregation", Desagregacao},
        {"stock count", Contagem},
        {"damaged goods", EstoqueAvariado},
        {"divergent quantity", QuantidadeDivergente},
        {"stock adjustment", AjusteDeEstoque},
        {"stock conversion", Conversao},
        {"production order and its entry", Producao},
        {"retail order save and its change", PedidoVarejo},
        {"loading's item exchange", TrocaDeItens},
        {"basket production order, its exchange and entry", ProducaoDeCestas},
    };
    for (const auto &e : escritores) {
        SCOPED_TRACE(e.nome);
        e.roda();
    }
}

} // namespace
