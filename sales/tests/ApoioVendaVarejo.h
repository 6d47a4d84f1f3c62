#pragma once
// The world of the retail and approval item, discount and save tests,
// company 10, user 101 (ANA, herself a representative):
//   representatives 101 and 60 (category 1, discount 7 %, order margin 5 %,
//   supervisor 70) and 62 (category 2, no commission rates);
//   customers 50 MERCADO AZUL (a company, limit 1000, term 30, minimum
//   order 0) and 51 JOAO DA SILVA (a person), both in book 5;
//   plans 1 A VISTA (column 1, 0 days) and 2 30 DIAS (column 2, 30 days);
//   collection types 1 DINHEIRO (DH) and 2 BOLETO (BO);
//   operations 211 VENDA (G, VE), 214 VENDA C (C), 216 CUPOM (G, CF);
//   products 1 ARROZ TIO (box of 12, code 101, 6.5 kg, divisor 12; unit 102),
//   2 FEIJAO VOVO (bundle of 10, code 201), 3 SAL SEM PRECO (box 301, no
//   price in the book), 4 OLEO SEM COMISSAO (category 9 without rate) and 5
//   ACUCAR SEM TRIBUTO (no tax codes); 240 units of product 1 and 100 of 2
//   in stock. Book 5 sells the box of 1 at 30 (column 1) or 33 (column 2),
//   the bundle of 2 at 12 / 13, product 3 at 0, with a 3 % discount and 2 %
//   increase limit.

#include "core/tests/ApoioTelas.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/ItemPedidoVarejo.h"

namespace kv::test {

inline kv::Decimal dv(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// The products of both worlds: five products of company 10 with their
// packagings, stock, tax codes, commission rates of category 1 and prices
// in book 5.
inline constexpr const char *kProdutosVarejo = R"(
insert into seg (segcod, segdes) values (1, 'ARROZ'), (2, 'FEIJAO'), (3, 'SAL'), (4, 'OLEO'), (5, 'ACUCAR');
insert into marcas (marcascod, marcasdes) values (1, 'TIO'), (2, 'VOVO');
insert into pro (procod, prodes, prosegcod, promarcascod, proref) values (1, 'ARROZ TIO', 1, 1, 'R1'),
  (2, 'FEIJAO VOVO', 2, 2, 'R2'), (3, 'SAL', 3, 1, 'R3'), (4, 'OLEO', 4, 1, 'R4'), (5, 'ACUCAR', 5, 1, 'R5');
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvediv, uvepesob, uve_cod_barras) values
  (101, 1, 'P', 'CX 12', 'CX', 12, 12, 6.5, '789101'), (102, 1, 'A', 'UNIDADE', 'UN', 1, 1, 0.55, '789102'),
  (201, 2, 'P', 'FD 10', 'FD', 10, 10, 10.2, '789201'), (301, 3, 'P', 'CX 30', 'CX', 30, 30, 30, '789301'),
  (401, 4, 'P', 'CX 6', 'CX', 6, 6, 5, '789401'), (501, 5, 'P', 'FD 5', 'FD', 5, 5, 5, '789501');
insert into est (estempparcod, estprocod, estqtde, estdispven, estgtcode, estgtcodi, estcecod, estcre, estcfi,
  estcme, estcmf, estccb) values (10, 1, 240, 'S', 1, 1, 1, 1.234, 1.235, 1.245, 2, 2.5),
  (10, 2, 100, 'S', 1, 1, 1, 1, 1, 1, 1, 1), (10, 3, 300, 'S', 1, 1, 1, 0, 0, 0, 0, 0),
  (10, 4, 60, 'S', 1, 1, 9, 0, 0, 0, 0, 0), (10, 5, 50, 'S', 0, 1, 1, 0, 0, 0, 0, 0);
insert into crce (crcecrcod, crcececod, crceempparcod, crceperccom) values (1, 1, 10, 2);
insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp, tp_preco_venda_telem, tp_preco_venda_balcao,
  tp_desconto_produto, tp_acrescimo_produto) values (5, 1, 'S', 30, 30, 3, 2), (5, 2, 'S', 12, 12, 3, 2),
  (5, 3, 'S', 0, 0, 3, 2), (5, 4, 'S', 10, 10, 3, 2), (5, 5, 'S', 10, 10, 3, 2);
insert into tp_bl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2) values (5, 1, 101, 30, 33),
  (5, 1, 102, 2.6, 2.9), (5, 2, 201, 12, 13), (5, 3, 301, 0, 0), (5, 4, 401, 10, 11), (5, 5, 501, 10, 11);
insert into tp_tl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2) values (5, 1, 101, 30, 33),
  (5, 1, 102, 2.6, 2.9), (5, 2, 201, 12, 13), (5, 3, 301, 0, 0), (5, 4, 401, 10, 11), (5, 5, 501, 10, 11);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

inline void CriaProdutosVarejo(const TestDatabase &tdb)
{
    tdb.exec(QString::fromUtf8(kProdutosVarejo));
}

// Company 10 with its representatives, customers, charge types, plans and
// operations; the products come from kProdutosVarejo.
inline constexpr const char *kMundoVendaVarejo = R"(
delete from conf where confempparcod = 10;
insert into conf (confempparcod) values (10);
insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP');
insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parsit) values
  (101, 'ANA VENDEDORA', 'ANA', '11122233344', 1, 'A'), (60, 'RCA SESSENTA', '', '', 1, 'A'),
  (62, 'RCA SEM COMISSAO', '', '', 1, 'A'), (70, 'SUPERVISOR', '', '', 1, 'A'),
  (50, 'MERCADO AZUL', 'AZUL', '12345678000199', 1, 'A'), (51, 'JOAO DA SILVA', 'JOAO', '12345678901', 1, 'A');
insert into cr (crcod, crdes, crdesc) values (1, 'CATEGORIA', 7), (2, 'SEM TAXAS', 0);
insert into rca (rcaparcod, rcalim, rcacrcod, rcamargempedido, rcasupparcod, rca_tipo_comissao) values
  (101, 0, 1, 5, 70, 'N'), (60, 0, 1, 5, 70, 'N'), (62, 0, 2, 0, 0, 'N');
insert into cli (cliparcod, clircaparcod, clipz, clilim, clilpcod, climuncodent, clibloq, cli_av_codigo,
  cli_cg_codigo, cli_plano_pagamento) values (50, 60, 30, 1000, 5, 1, 'N', 3, 4, 2),
  (51, 60, 30, 0, 5, 1, 'N', 0, 0, 1);
insert into tc (tccod, tcdes, tctdoc, tccom) values (1, 'DINHEIRO', 'DH', 'S'), (2, 'BOLETO', 'BO', 'S');
insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, 'TRINTA', 30);
insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10);
insert into lpclp (lpclplpcod, lpclpclpcod, lpclpdesc) values (5, 1, 0), (5, 2, 0);
insert into plpg (plpgcod, plpgdes, plpgcol, plpgpzmedio, plpgcondicao, plpgnumparc) values
  (1, 'A VISTA', 1, 0, '0', 1), (2, '30 DIAS', 2, 30, '30', 1);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, opnfsit,
  opnfcpr) values (211, 'VENDA', 'S', 'VE', 'NF', 1, 'G', 'A', 'S'),
  (214, 'VENDA C', 'S', 'VE', 'NF', 1, 'C', 'A', 'S'), (216, 'CUPOM', 'S', 'VE', 'CF', 1, 'G', 'A', 'N');
insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 211, 'N'), (10, 214, 'S'), (10, 216, 'S');
-- The users are logged in: an order one of them holds is held.
insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 101), (10, 60), (10, 62);
)";

struct BancoVendaVarejo : BancoDeTela {
    BancoVendaVarejo()
        : BancoDeTela(QString::fromUtf8(kMundoVendaVarejo) + QString::fromUtf8(kProdutosVarejo))
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~BancoVendaVarejo()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    void configura(const char *atribuicoes) const
    {
        tdb.exec(QStringLiteral("update conf set %1 where confempparcod = 10").arg(QString::fromLatin1(atribuicoes)));
    }
};

// The order and its items as the two screens hold them: cached updates,
// written only by the save.
struct PedidoEmCache {
    TQuery QueryPV;
    TUpdateSQL UsPV;
    TDataSource DsPV;
    TQuery QueryPVI;
    TUpdateSQL UsPVI;
    TDataSource DsPVI;

    explicit PedidoEmCache(TDatabase &db)
    {
        PreparaConsultaCache(QueryPV, UsPV, DsPV, "QueryPV", QStringLiteral("select * from pv where pvcod=:0  and pvempparcod=:1"));
        PreparaConsultaCache(QueryPVI, UsPVI, DsPVI, "QueryPVI",
                             QStringLiteral("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1"));
        for (TQuery *q : {&QueryPV, &QueryPVI})
            q->SetDatabase(&db);
        QueryPVI.OnNewRecord = [this](TDataSet *itens) { kv::NovoItemPV(&QueryPV, itens); };
        abre(0);
    }
    void abre(int pedido)
    {
        for (TQuery *q : {&QueryPV, &QueryPVI}) {
            q->Close();
            q->Params[0].SetValue(pedido);
            q->Params[1].SetValue(10);
            q->Open();
        }
    }
    // A new order of customer `cliente` and representative 60 in insert
    // state, as the new-order step leaves it.
    void novo(int cliente, int plano = 2, int operacao = 211)
    {
        QueryPV.Insert();
        QueryPV.FieldByName(QStringLiteral("pvempparcod"))->SetAsInteger(10);
        QueryPV.FieldByName(QStringLiteral("pvcod"))->SetAsInteger(0);
        QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(cliente);
        QueryPV.FieldByName(QStringLiteral("pvparcod"))->SetAsInteger(60);
        QueryPV.FieldByName(QStringLiteral("pvppcod"))->SetAsInteger(plano);
        QueryPV.FieldByName(QStringLiteral("pvtccod"))->SetAsInteger(1);
        QueryPV.FieldByName(QStringLiteral("pvopnfcod"))->SetAsInteger(operacao);
        QueryPV.FieldByName(QStringLiteral("pvca"))->SetAsString(QStringLiteral("BL"));
        QueryPV.FieldByName(QStringLiteral("pvsta"))->SetAsString(QStringLiteral("AA"));
        for (const char *c : {"pvvt", "pvvtate", "pvqtdetitens", "pvqtdetitensate", "pvpesob", "pvdesc"})
            QueryPV.FieldByName(QString::fromLatin1(c))->SetAsInteger(0);
        QueryPV.FieldByName(QStringLiteral("pvdprog"))->SetAsDateTime(QDateTime::currentDateTime());
        QueryPV.FieldByName(QStringLiteral("pvdlanc"))->SetAsDateTime(QDateTime::currentDateTime());
    }
    // An item row of product, packaging, quantity, gross and net value.
    void item(int produto, int embalagem, const char *qtde, const char *vv, const char *vvate, int multiplicador = 12)
    {
        QueryPVI.Append();
        QueryPVI.FieldByName(QStringLiteral("pvipvempparcod"))->SetAsInteger(10);
        QueryPVI.FieldByName(QStringLiteral("pvipvcod"))->SetAsInteger(QueryPV.FieldByName(QStringLiteral("pvcod"))->AsInteger());
        QueryPVI.FieldByName(QStringLiteral("pviprocod"))->SetAsInteger(produto);
        QueryPVI.FieldByName(QStringLiteral("pviuvessegcod"))->SetAsInteger(embalagem);
        QueryPVI.FieldByName(QStringLiteral("pviqtde"))->SetAsDecimal(dv(qtde));
        QueryPVI.FieldByName(QStringLiteral("pviqtdeate"))->SetAsDecimal(dv(qtde));
        QueryPVI.FieldByName(QStringLiteral("pvivv"))->SetAsDecimal(dv(vv));
        QueryPVI.FieldByName(QStringLiteral("pvivvate"))->SetAsDecimal(dv(vvate));
        QueryPVI.FieldByName(QStringLiteral("pviuvemult"))->SetAsInteger(multiplicador);
        QueryPVI.Post();
    }
    QString campo(const char *nome) { return QueryPV.FieldByName(QString::fromLatin1(nome))->AsString(); }
    kv::Decimal valor(const char *nome) { return QueryPV.FieldByName(QString::fromLatin1(nome))->AsDecimal(); }
    // The items as "product/packaging:quantity:net" in order.
    QString itens(const char *coluna = "pvivvate")
    {
        QStringList l;
        TField *q = QueryPVI.FieldByName(QStringLiteral("pviqtde"));
        TField *v = QueryPVI.FieldByName(QString::fromLatin1(coluna));
        for (int r = 1; r <= QueryPVI.RecordCount(); ++r)
            l << QStringLiteral("%1:%2")
                     .arg(kv::Decimal::fromString(QueryPVI.ValueAt(r, q).toString()).toString(),
                          kv::Decimal::fromString(QueryPVI.ValueAt(r, v).toString()).toString());
        return l.join(u' ');
    }
};

} // namespace kv::test
