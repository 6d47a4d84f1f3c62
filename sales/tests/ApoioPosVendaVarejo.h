#pragma once
// Company 10 (in CAMPINAS) as the steps after saving a retail or approval
// order need it, user ANA (101, login "ana"):
//   representatives 60 (commission class 1) and 61 (class 2);
//   customers 50 MERCADO AZUL and 51 BAR DO RIO;
//   collection type 1 DINHEIRO; plan 2 30 DIAS; cash register 1;
//   operations 211 VENDA (kind G, type VE), 214 VENDA C (kind C), 215
//   REMESSA (kind G, type RM), 216 CUPOM (kind G, type VE, species CF),
//   217 VENDA GC (kind GC, type VE);
//   products 1 ARROZ TIO (box of 12, segment 101, category 1, 240 units in
//   stock) and 2 FEIJAO VOVO (bundle of 10, segment 201, category 9, which
//   has no commission rates, 100 units);
//   commission rates: class 1 / category 1: 2, 1, 0.5, 0.25, 0.1, 5 days;
//   class 2 / category 1: 3, 1.5, 0.6, 0.3, 0.2, 7 days; class 1 /
//   collection type 1: 1.5, 0.75, 0.2.
//
// PedidoVarejoCache holds an order and its items as the two screens do
// (cached updates) with a stand-in for the before-post step: it sets the
// key of a new order, the totals from the served quantities and the status
// of the situation, and opens the save's transaction.

#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "core/RotinasGravacao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/PosGravacaoPedidoVarejo.h"
#include "sales/orders/ReservaEstoque.h"
#include "sales/orders/StatusPedido.h"
#include "sales/tests/ApoioVendaVarejo.h"

#include <QDateTime>
#include <QStringList>

namespace kv::test {

inline constexpr const char *kMundoPosVendaVarejo = R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP');
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod, parsit) values
  (10, 'MATRIZ', 'MATRIZ', '11222333000181', '', 1, 'A'),
  (101, 'ANA VENDEDORA', 'ANA', '', '', 1, 'A'),
  (60, 'RCA SESSENTA', 'SESSENTA', '', '', 1, 'A'), (61, 'RCA SESSENTA E UM', '', '', '', 1, 'A'),
  (50, 'MERCADO AZUL', 'AZUL', '12345678000199', '123.456.789.110', 1, 'A'),
  (51, 'BAR DO RIO', 'RIO', '98765432000155', 'ISENTO', 1, 'A');
insert into emp (empparcod) values (10);
insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
insert into cr (crcod, crdes) values (1, 'CLASSE UM'), (2, 'CLASSE DOIS');
insert into rca (rcaparcod, rcacrcod) values (60, 1), (61, 2);
insert into cli (cliparcod, clircaparcod, clibloqauto, cliultpvcod) values (50, 60, 'N', 0), (51, 60, 'N', 0);
insert into tc (tccod, tcdes, tctdoc, tccom) values (1, 'DINHEIRO', 'DH', 'S');
insert into clp (clpcod, clpdes, clpqtdedias) values (2, 'TRINTA', 30);
insert into plpg (plpgcod, plpgdes, plpgcol, plpgpzmedio, plpgcondicao, plpgnumparc) values (2, '30 DIAS', 2, 30, '30', 1);
insert into cx (cxcod, cxdes) values (1, 'CAIXA UM');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id) values
  (211, 'VENDA', 'S', 'VE', 'NF', 'G', 'A', 1), (214, 'VENDA C', 'S', 'VE', 'NF', 'C', 'A', 1),
  (215, 'REMESSA', 'S', 'RM', 'NF', 'G', 'A', 1), (216, 'CUPOM', 'S', 'VE', 'CF', 'G', 'A', 1),
  (217, 'VENDA GC', 'S', 'VE', 'NF', 'GC', 'A', 1);
insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO');
insert into marcas (marcascod, marcasdes) values (1, 'TIO'), (2, 'VOVO');
insert into pro (procod, prodes, prosegcod, promarcascod) values (1, 'ARROZ TIO', 1, 1), (2, 'FEIJAO VOVO', 2, 2);
insert into est (estempparcod, estprocod, estqtde, estqtderes, estcecod) values (10, 1, 240, 0, 1), (10, 2, 100, 0, 9);
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values
  (101, 1, 'P', 'CX 12', 'CX', 12), (201, 2, 'P', 'FD 10', 'FD', 10);
insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom, crcepercdesc, crcepercded, crcepercinter,
                  crcepercmin, crcecarencia) values
  (10, 1, 1, 2, 1, 0.5, 0.25, 0.1, 5), (10, 2, 1, 3, 1.5, 0.6, 0.3, 0.2, 7);
insert into crtc (crtcempparcod, crtccrcod, crtctccod, crtcperccom, crtcpercdesc, crtcpercded) values
  (10, 1, 1, 1.5, 0.75, 0.2);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

struct BancoPosVendaVarejo : BancoDeTela {
    BancoPosVendaVarejo() : BancoDeTela(QString::fromUtf8(kMundoPosVendaVarejo))
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~BancoPosVendaVarejo()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    QString valor(const QString &sql) const { return tdb.scalar(sql); }
    // The status history of the order as "status:text:open" rows in order.
    QString historico(int pedido) const
    {
        return tdb.scalar(QStringLiteral("select coalesce(string_agg(pvspvsta || ':' || pvsobs || ':' || "
                                         "case when pvsdhf is null then 'aberto' else 'fechado' end, ' | ' order by "
                                         "pvsdhi, ctid), '') from pvs where pvspvcod = %1")
                              .arg(pedido));
    }
    QString reservado(int produto) const
    {
        return tdb.scalar(QStringLiteral("select trim_scale(estqtderes)::text from est where estprocod = %1 and "
                                         "estempparcod = 10")
                              .arg(produto));
    }
    // A stored order of company 10 and its lines (product, segment,
    // quantity, served, multiplier, unit value).
    void gravaPedido(int codigo, const char *status, int cliente = 50, int operacao = 211) const
    {
        tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvtccod, pvppcod, "
                                "pvopnfcod, pvca, pvvt, pvvtate, pvqtdetitensate, pvdlanc, pvobs, "
                                "pvusuparcodalterando) values (10, %1, '%2', %3, 60, 1, 2, %4, 'BL', 0, 0, 0, "
                                "'2024-05-02 10:00', 'OBS', 101)")
                     .arg(codigo)
                     .arg(QString::fromLatin1(status))
                     .arg(cliente)
                     .arg(operacao));
    }
    void gravaItem(int pedido, int produto, int segmento, const char *qtde, const char *qtdeate, int multiplicador,
                   const char *valor) const
    {
        tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvessegcod, pviqtde, "
                                "pviqtdeate, pviqtdeatecar, pviuvemult, pvivv, pvivvate) values (10, %1, %2, %3, %4, "
                                "%5, %5, %6, %7, %7)")
                     .arg(pedido)
                     .arg(produto)
                     .arg(segmento)
                     .arg(QString::fromLatin1(qtde), QString::fromLatin1(qtdeate))
                     .arg(multiplicador)
                     .arg(QString::fromLatin1(valor)));
    }
    // The invoice the engine made of the order: number, series "1", one
    // item, status "NA" with its open history period.
    void gravaNota(int pedido, int numero, int operacao = 211, int cliente = 50) const
    {
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdlan, "
                                "nfhlan, nfdemi) values (%1, 10, %3, %1, '1', 'NA', %2, '2024-05-02', '10:00', "
                                "'2024-05-02');"
                                "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfippcod) values (%1, 1, 101, %4);"
                                "insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, "
                                "nfsobs) values (10, %3, %1, '1', 'NA', now() - interval '2 days', '')")
                     .arg(numero)
                     .arg(operacao)
                     .arg(cliente)
                     .arg(pedido));
    }
    // The receivables of invoice 4321: title 1 (CRC) with instalments 1
    // (40, cash) and 2 (40.50, boleto with its bank number) open and 3
    // settled; title 2 a payable (CPA). Collection type 2 BOLETO, account 5
    // VENDAS.
    void gravaParcelas() const
    {
        tdb.exec(R"(
insert into tc (tccod, tcdes, tctdoc, tccom) values (2, 'BOLETO', 'BO', 'S');
insert into grupo_conta (gc_id, gc_descricao) values (1, 'RECEITAS');
insert into conta (conta_id, conta_descricao, conta_gc_id, conta_tipo, conta_status) values (5, 'VENDAS', 1, 'R', 'A');
insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, cprdevparcod, cprrcaparcod,
                 cpr_conta_id, cpr_cc_id, cpr_cart_codigo, cpr_notafiscal, cprdemi, cprnfcod) values
  (10, 1, 'CRC', 50, 4321, '1', 50, 60, 5, 2, 3, '4321', '2024-05-02', 4321),
  (10, 2, 'CPA', 50, 4321, '1', 50, 60, 5, 2, 3, '4321', '2024-05-02', 4321);
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta, cprpgnn,
                   cprpg_d_competencia, cprpg_arq_remessa) values
  (10, 1, 1, '2024-06-01', 40, 1, 'A', '', '2024-05-02', ''),
  (10, 1, 2, '2024-07-01', 40.5, 2, 'A', '00012345', '2024-05-02', 'REM01'),
  (10, 1, 3, '2024-08-01', 10, 1, 'E', '', '2024-05-02', ''),
  (10, 2, 1, '2024-06-01', 99, 1, 'A', '', '2024-05-02', '');
)");
    }
};

struct PedidoVarejoCache : PedidoEmCache {
    DadosOperacao operacao;
    TListaReserva reservas;
    TListaDisponivel disponiveis;
    TListaItensPedido itensAnteriores;
    QString observacaoCarregada;
    kv::EstadoPosGravacaoPV e;
    int dono = 0;
    // The code the stand-in gives a new order.
    int proximoCodigo = 501;
    QStringList mostrados;
    int finalizacoes = 0;

    explicit PedidoVarejoCache(TDatabase &db, bool aprovacao = false) : PedidoEmCache(db)
    {
        if (aprovacao) {
            QueryPVI.Close();
            QueryPVI.AddField(QStringLiteral("ProDes"), ftString, fkCalculated, 254);
            QueryPVI.OnCalcFields = [](TDataSet *d) {
                d->FieldByName(QStringLiteral("ProDes"))
                    ->SetAsString(QStringLiteral("DESC ") + d->FieldByName(QStringLiteral("pviprocod"))->AsString());
            };
            QueryPVI.Open();
        }
        e.aprovacao = aprovacao;
        e.dono = &dono;
        e.operacao = &operacao;
        e.reservas = &reservas;
        e.disponiveis = &disponiveis;
        e.itensAnteriores = &itensAnteriores;
        e.observacaoCarregada = &observacaoCarregada;
        e.campoDescricao = aprovacao ? QStringLiteral("ProDes") : QStringLiteral("pviprodes");
        e.mostraResultado = [this](const kv::ResultadoGravacaoPV &r) {
            mostrados = r.cortes;
            mostrados.prepend(r.mostraCortes ? QStringLiteral("<memo>") : QStringLiteral("<sucesso>"));
        };
        e.finaliza = [this] { ++finalizacoes; };
        QueryPV.BeforePost = [this](TDataSet *) { antesGravar(); };
        QueryPV.AfterPost = [this](TDataSet *) { kv::ProcessaGravacaoPedidoPV(&DsPV, &DsPVI, e); };
    }
    ~PedidoVarejoCache()
    {
        if (TControleTransacao::Dono() == &dono)
            TControleTransacao::DesfazerTransacao(&dono);
    }
    // The stored order with the observation the screen remembers.
    void carrega(int pedido)
    {
        abre(pedido);
        observacaoCarregada = QueryPV.IsEmpty() ? QString() : campo("pvobs")->AsString();
        e.observacao = observacaoCarregada;
    }
    TField *campo(const char *nome) const { return QueryPV.FieldByName(QString::fromLatin1(nome)); }
    TField *item(const char *nome) const { return QueryPVI.FieldByName(QString::fromLatin1(nome)); }
    // A new order of the customer in insert state, with an alternative
    // representative.
    void novo(int cliente, int operacaoCodigo = 211)
    {
        PedidoEmCache::novo(cliente, 2, operacaoCodigo);
        campo("pvrcaaltparcod")->SetAsInteger(61);
        CarregaOperacao(operacaoCodigo, operacao);
    }
    // An item row: product, segment, ordered and served packages,
    // multiplier, unit value.
    void linha(int produto, int segmento, const char *qtde, const char *qtdeate, int multiplicador,
               const char *valor, const char *descricao)
    {
        QueryPVI.Append();
        item("pvipvempparcod")->SetAsInteger(10);
        item("pvipvcod")->SetAsInteger(campo("pvcod")->AsInteger());
        item("pviprocod")->SetAsInteger(produto);
        item("pviuvessegcod")->SetAsInteger(segmento);
        item("pviuvemult")->SetAsInteger(multiplicador);
        item("pviqtde")->SetAsDecimal(dv(qtde));
        item("pviqtdeate")->SetAsDecimal(dv(qtdeate));
        item("pviqtdeatecar")->SetAsDecimal(dv(qtdeate));
        item("pvivv")->SetAsDecimal(dv(valor));
        item("pvivvate")->SetAsDecimal(dv(valor));
        item("pviprodes")->SetAsString(QString::fromLatin1(descricao));
        QueryPVI.Post();
    }
    // Starts a change of the stored order shown, with its snapshots.
    void altera()
    {
        CarregaOperacao(campo("pvopnfcod")->AsInteger(), operacao);
        e.statusAnterior = campo("pvsta")->AsString();
        e.tipoOperacaoAnterior = operacao.status;
        CarregaListaItensPedido(itensAnteriores, &DsPVI);
        MemorizaReservaPedido(reservas, &DsPV, &DsPVI, operacao.status);
        QueryPV.Edit();
    }
    // Posts the order in the situation given; true when it was written.
    bool grava(int situacao)
    {
        e.situacao = situacao;
        QueryPV.Post();
        return QueryPV.State() == dsBrowse;
    }

private:
    void antesGravar()
    {
        TControleTransacao::IniciarTransacao(&dono);
        kv::Decimal vt, vtate;
        int atendidos = 0;
        for (int r = 1; r <= QueryPVI.RecordCount(); ++r) {
            const auto v = [&](const char *c) {
                kv::Decimal d;
                kv::Decimal::fromVariant(QueryPVI.ValueAt(r, item(c)), &d);
                return d;
            };
            vt += v("pviqtde") * v("pvivvate");
            vtate += v("pviqtdeate") * v("pvivvate");
            if (v("pviqtdeate") > kv::Decimal())
                ++atendidos;
        }
        campo("pvvt")->SetAsDecimal(vt);
        campo("pvvtate")->SetAsDecimal(vtate);
        campo("pvvtatecar")->SetAsDecimal(vtate);
        campo("pvqtdetitensate")->SetAsInteger(atendidos);
        if (!StatusReservaEstoque(e.statusAnterior))
            campo("pvsta")->SetAsString(e.situacao == 1   ? QStringLiteral("AP")
                                        : e.situacao == 2 ? QStringLiteral("RJ")
                                        : atendidos > 0   ? QStringLiteral("AA")
                                                          : QStringLiteral("RE"));
        e.inserindo = QueryPV.State() == dsInsert;
        if (e.inserindo)
            campo("pvcod")->SetAsInteger(proximoCodigo++);
        ValidaEGeraSQL(&DsPV, QStringLiteral("pv"), QStringList{QStringLiteral("pvcod"), QStringLiteral("pvempparcod")});
    }
};

} // namespace kv::test
