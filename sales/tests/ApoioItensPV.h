#pragma once
// What the tests of the order entry screen's items page share: company 10
// in SP (regime 1) with its book 5 (SP) and book 6 (RJ); customer 50 of SP
// (locality 1, market area 7, flexible balance on) and customer 51 of RJ;
// representative 60; plan 1 and collection type 1; and five products of
// brand TIO priced in book 5 at 1,00 a unit:
//   1 ARROZ: box of 12 (packaging 11, 6,5 kg, no fractions) and unit
//     (packaging 12, 0,55 kg, fractions allowed), 10 % discount and 3 %
//     increase allowed, IPI 10 %, ST group 20 (margin 40 %, 18 % over 18 %),
//     100 boxes in store 1 and 30 units in store 2;
//   2 FEIJAO: no price in the book;
//   3 SAL: no ICMS rule for its NCM from SP to SP;
//   4 OLEO: an ICMS rule but no PIS/COFINS code;
//   5 ACUCAR: its own ICMS rule but no NCM;
//   6 CAFE: one packaging (61, reference R6), 5 % discount allowed;
//   7 MACARRAO: two packagings of type 'P' (71, 72), 5 % discount allowed.
// Order 900 of company 10 ("AB", representative 60, customer 50) is open
// in edit state on QueryPV, its items on QueryPVI, with the entry row,
// totals and the screen's steps of the items page bound to them, and the
// status it was opened in.

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/ModalScript.h"
#include "registers/RotinasCadastros.h"
#include "sales/counter_order/TDMPVBuscaPro.h"
#include "sales/orders/pv/EntradaItemPV.h"
#include "sales/orders/pv/PedidoPV.h"
#include "sales/orders/pv/TotaisPV.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace kv::test {

inline void CriaCadastrosItensPV(const TestDatabase &tdb)
{
    tdb.exec(R"(
select setval('uve_uvecod_seq', 1000);
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'RIO DE JANEIRO', 'RJ');
insert into par (parcod, pardes, parfan, parmuncod, parsit) values
  (10, 'DISTRIBUIDORA', 'DIST', 1, 'A'), (50, 'MERCADO BOM', 'BOM', 1, 'A'),
  (51, 'ARMAZEM CARIOCA', 'CARIOCA', 2, 'A'), (60, 'JOAO VENDEDOR', 'JOAO', 1, 'A');
insert into emp (empparcod, empregtribcod) values (10, 1);
insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (5, 'LIVRO SP', 'SP', 10), (6, 'LIVRO RJ', 'RJ', 10);
insert into conf (confempparcod, conflpcod) values (10, 5)
  on conflict (confempparcod) do update set conflpcod = 5;
insert into loc (loccod, locdes, locpraccod) values (1, 'CENTRO', 7);
insert into cli (cliparcod, cliloccod, climuncodent, clicalcdebcred) values (50, 1, 1, 'S'), (51, 1, 2, 'S');
insert into rca (rcaparcod, rcausadebcred) values (60, 'S');
insert into plpg (plpgcod, plpgdes) values (1, '30 DIAS');
insert into tc (tccod, tcdes) values (1, 'BOLETO');
insert into marcas (marcascod, marcasdes) values (1, 'TIO');
insert into pro (procod, prodes, proref, promarcascod, proncm, proembmaster) values
  (1, 'ARROZ TIO 5KG', 'R1', 1, '10063021', 6), (2, 'FEIJAO TIO 1KG', 'R2', 1, '07133319', 1),
  (3, 'SAL TIO 1KG', 'R3', 1, '25010020', 1), (4, 'OLEO TIO 900ML', 'R4', 1, '15079011', 1),
  (5, 'ACUCAR TIO 1KG', 'R5', 1, null, 1), (6, 'CAFE TIO 500G', 'R6', 1, '10063021', 1),
  (7, 'MACARRAO TIO 500G', 'R7', 1, '10063021', 1);
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvecodbar, uvemult, uvedivunit, uvepesobruto,
                 uvedispven, uvepermitirvendafracionada) values
  (11, 1, 'P', 'CAIXA 12', 'CX', '7891', 12, 12, 6.5, 'S', 'N'),
  (12, 1, 'A', 'UNIDADE', 'UN', '7892', 1, 1, 0.55, 'S', 'S'),
  (21, 2, 'P', 'FARDO 10', 'FD', '7893', 10, 10, 10, 'S', 'N'),
  (31, 3, 'P', 'SACO', 'SC', '7894', 1, 1, 1, 'S', 'N'),
  (41, 4, 'P', 'LATA', 'LT', '7895', 1, 1, 1, 'S', 'N'),
  (51, 5, 'P', 'PACOTE', 'PC', '7896', 1, 1, 1, 'S', 'N'),
  (61, 6, 'P', 'PACOTE', 'PC', '7897', 1, 1, 0.5, 'S', 'N'),
  (71, 7, 'P', 'PACOTE', 'PC', '7898', 1, 1, 0.5, 'S', 'N'),
  (72, 7, 'P', 'FARDO 20', 'FD', '7899', 20, 20, 10, 'S', 'N');
insert into est (estempparcod, estprocod, estqtde, estqtdecont, estdispven, estcstpiscofinscod, estcalcdebcred,
                 estaliqipi) values
  (10, 1, 1200, 30, 'S', '01', 'S', 10), (10, 2, 100, 0, 'S', '01', 'S', 0), (10, 3, 100, 0, 'S', '01', 'S', 0),
  (10, 4, 100, 0, 'S', null, 'S', 0), (10, 5, 100, 0, 'S', '01', 'S', 0), (10, 6, 100, 0, 'S', '01', 'S', 0),
  (10, 7, 1000, 0, 'S', '01', 'S', 0);
insert into preco (precolpcod, precoprocod, precovlvendaatual, precodesc, precoaum) values
  (5, 1, 1, 10, 3), (5, 3, 1, 0, 0), (5, 4, 1, 0, 0), (5, 5, 1, 0, 0), (5, 6, 1, 5, 0), (5, 7, 1, 5, 0),
  (6, 1, 1, 10, 3);
insert into gt (gtcod, gtdes, gtaliqicms, gtstiva, gtstaliqicms) values (20, 'ICMS ST', 18, 40, 18);
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values
  (1, 'SP', 'SP', '10063021', 20), (1, 'SP', 'SP', '15079011', 20);
insert into tribpro (tribproregtribcod, tribprouforig, tribproufdest, tribproprocod, tribprogtcod) values
  (1, 'SP', 'SP', 5, 20);
insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvrcaparcod, pvcliparcod, pvplpgcod, pvtccod, pvvldesc,
                pvvlfrete, pvvlseguro, pvvltotal, pvvltotalate, pvvltotalatecar, pvmetrocubico)
  values (10, 900, 'AB', 'TL', 60, 50, 1, 1, 0, 0, 0, 0, 0, 0, 0);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
}

// The order's row as the screen reads it, with its header request.
inline void ConfiguraPedidoPV(TQuery &pedido, TUpdateSQL &atualizacao, const TestDatabase &tdb)
{
    pedido.SetName(QStringLiteral("QueryPV"));
    pedido.SetDatabase(vuzov);
    pedido.SQL.SetText(SqlPedidoPV());
    pedido.SetCachedUpdates(true);
    // Every column but the second names of the order's twins, which the
    // database copies from the first ones.
    const QStringList colunas =
        tdb.scalar("select string_agg(column_name::text, ',' order by ordinal_position) from "
                   "information_schema.columns where table_name = 'pv' and table_schema = 'public' and "
                   "column_name not in ('pvca', 'pvdlanc', 'pvvt', 'pvvtate', 'pvvtatecar', 'pvdesc', 'pvfrete', "
                   "'pv_seguro', 'pv_indice', 'pvparcod', 'pvrcaaltparcod', 'pvdprog', 'pv_numserieecf', "
                   "'pv_cnpjcpf_ecf', 'pvcodrem', 'pvretornofv', 'pvobs', 'pvobspv', 'pvobsmap', 'pvpesob', "
                   "'pvppcod')")
            .split(QLatin1Char(','));
    DefineAtualizacao(atualizacao, QStringLiteral("pv"), colunas, {QStringLiteral("pvcod")});
    pedido.SetUpdateObject(&atualizacao);
}

class ItensPVTest : public SessaoTest
{
protected:
    ItensPVTest()
    {
        CriaCadastrosItensPV(tdb);
        dm = std::make_unique<TDMPVBuscaPro>();
        ConfiguraPedidoPV(QueryPV, UsPV, tdb);
        entrada.ConfiguraItens(QueryPVI, UsPVI);
        QueryPVI.SetDatabase(vuzov);
        abre(900);
        pedido.Config.Canal = QStringLiteral("TL");
        pedido.Config.LivroPreco = 5;
        pedido.Config.LocalidadeCliente = 1;
        pedido.Config.PracaCliente = 7;
        pedido.Config.TipoEstoque = QStringLiteral("G");
        pedido.Config.ClienteCalculaFlex = true;
        pedido.Config.RCAUsaFlex = true;
        pedido.Config.SaldoFlex = Decimal(1000);
        pedido.MostraPeso = [this](const QString &t) { statusPeso = t; };
        // As the screens do: the status the order was opened in, whatever
        // the status field shows meanwhile.
        pedido.StatusCarregado = [this] { return statusCarregado; };
    }

    // Another workstation's order 901 (customer 51) of `caixas` boxes of rice,
    // served, with what the rice reserves recounted: the statements, for the
    // connection that runs them.
    static QStringList outroPedidoLevaArroz(int caixas)
    {
        return {QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvrcaparcod, pvcliparcod, "
                               "pvplpgcod, pvtccod) values (10, 901, 'AA', 'TL', 60, 51, 1, 1)"),
                QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
                               "pviqtde, pviqtdeate, pviqtdeatecar) values (10, 901, 1, 1, 11, 12, %1, %1, %1)")
                    .arg(caixas),
                QStringLiteral("select f_tratar_reserva(10, array[1])")};
    }
    // The order's lines and order 901 gone, the rice's reservation recounted.
    void semPedidosDeArroz()
    {
        tdb.exec("delete from pvi where pvipvcod in (900, 901); delete from pv where pvcod = 901;"
                 "select f_tratar_reserva(10, array[1])");
        abre(900);
    }

    // Opens the order for typing, as the screen does after Alterar.
    void abre(int codigo)
    {
        QueryPV.Close();
        QueryPV.Params[0].SetAsInteger(codigo);
        QueryPV.Params[1].SetAsInteger(10);
        QueryPV.Open();
        QueryPVI.Close();
        QueryPVI.Params[0].SetAsInteger(codigo);
        QueryPVI.Params[1].SetAsInteger(10);
        QueryPVI.Open();
        QueryPV.Edit();
        statusCarregado = QueryPV.FieldByName(QStringLiteral("pvsta"))->AsString().trimmed();
    }

    // A product typed by code in mode "Pro." and the code edit left.
    void digitaProduto(const QString &codigo, const QString &embalagem = {})
    {
        entrada.LimpaEntrada();
        entrada.Entrada.ProCod = codigo;
        entrada.Entrada.UVECod = embalagem;
        entrada.EditProCodExit();
    }

    // Types product and packaging (an item of the order is taken to be
    // changed), quantity and applied percentage, and presses Enter in the
    // percentage.
    bool aplica(int produto, int embalagem, const QString &qtde, const QString &percentual = QStringLiteral("0"))
    {
        entrada.LimpaEntrada();
        entrada.Entrada.ProCod = QString::number(produto);
        entrada.Entrada.UVECod = QString::number(embalagem);
        if (entrada.LocalizaItem()) {
            ModalScript altera;
            altera.press(QStringLiteral("&Alterar"));
            entrada.EditProCodExit();
        } else {
            entrada.EditProCodExit();
        }
        entrada.Entrada.Qtde = qtde;
        entrada.EditQtdeKeyUp(false);
        entrada.Entrada.PercDescAplicado = percentual;
        entrada.EditPercDescAplicadoKeyUp(percentual != QLatin1String("0"));
        return entrada.AplicaItem();
    }

    // Items as "product/packaging/seq/qtde/list/sale/total/st/ipi" in sequence order.
    QString itensNoBanco() const
    {
        return tdb.scalar("select string_agg(concat_ws('/', pviprocod, pviuvecod, pviseq, round(pviqtde,4)::float8, "
                          "round(pvivltab,4)::float8, round(pvivlven,4)::float8, round(pvivltotal,4)::float8, "
                          "round(pvivlst,4)::float8, round(pvivlipi,4)::float8), ';' order by pviseq) from pvi "
                          "where pvipvcod = 900");
    }
    QString itensNaTela()
    {
        std::map<int, QString> linhas;
        const auto n = [this](const char *c) {
            return QString::number(QueryPVI.FieldByName(QString::fromLatin1(c))->AsDecimal().round(4).toDouble(), 'g',
                                   15);
        };
        const auto r4 = n;
        for (QueryPVI.First(); !QueryPVI.Eof(); QueryPVI.Next())
            linhas[QueryPVI.FieldByName(QStringLiteral("pviseq"))->AsInteger()] =
                QStringList{n("pviprocod"), n("pviuvecod"), n("pviseq"), n("pviqtde"), n("pvivltab"), n("pvivlven"),
                            n("pvivltotal"), r4("pvivlst"), n("pvivlipi")}
                    .join(QLatin1Char('/'));
        QStringList ordem;
        for (const auto &[seq, linha] : linhas)
            ordem << linha;
        return ordem.join(QLatin1Char(';'));
    }
    QString cabecalhoNoBanco() const
    {
        return tdb.scalar("select concat_ws('/', pvvldesc::float8, pvvltotal::float8, pvvltotalate::float8, "
                          "pvvltotalatecar::float8, pvmetrocubico::float8) from pv where pvcod = 900");
    }
    QString cabecalhoNaTela() const
    {
        QStringList v;
        for (const char *c : {"pvvldesc", "pvvltotal", "pvvltotalate", "pvvltotalatecar", "pvmetrocubico"})
            v << QString::number(QueryPV.FieldByName(QString::fromLatin1(c))->AsDecimal().toDouble());
        return v.join(QLatin1Char('/'));
    }
    // A discount policy of the product and packaging with its bands
    // ("from to rate price"), active today, for any company.
    void politica(int codigo, int produto, int embalagem, const QList<QStringList> &faixas)
    {
        tdb.exec(QStringLiteral("insert into descqtde (dqcod, dqsta, dqdtini, dqdtfim, dqprocod, dquvecod) values "
                                "(%1, 'A', current_date - 1, current_date + 1, %2, %3)")
                     .arg(codigo)
                     .arg(produto)
                     .arg(embalagem));
        for (const QStringList &f : faixas)
            tdb.exec(QStringLiteral("insert into descqtdei (dqidqcod, dqiqtde, dqiqtate, dqitaxa, dqivl) values "
                                    "(%1, %2, %3, %4, %5)")
                         .arg(codigo)
                         .arg(f[0], f[1], f[2], f[3]));
    }

    TQuery QueryPV;
    TUpdateSQL UsPV;
    TQuery QueryPVI;
    TUpdateSQL UsPVI;
    PedidoPV pedido{QueryPV, QueryPVI};
    TotaisPV totais{pedido};
    EntradaItemPV entrada{pedido, totais};
    std::unique_ptr<TDMPVBuscaPro> dm;
    QString statusPeso;
    QString statusCarregado;
};

} // namespace kv::test
