/*
 * Builds a seeded database for the basket order tests. The fixture hands the seed script to
 * BancoDeTela, then points the session codes CodigoEmpresa and CodigoUsuario at company 10 and
 * user 77. The destructor sets both back to 0. The static helpers build a basket line, and an
 * order around it, from the same codes, prices and costs the script inserts. Create the fixture
 * before any code that reads the session codes, and keep it alive until that code is done.
 */
#pragma once
// A small world for the basket sales order: company 10, the logged user
// "ana" (employee and representative 77, supervisor 70), customer 50 with
// 1000 of credit, the basket 9001 of three components (2 x ARROZ 501,
// 1 x FEIJAO 502, 3 x OLEO 503) priced in book 5, and a product 600 that is
// not a basket.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "sales/baskets/GravacaoPedidoCesta.h"

namespace kv::test {

// The conf row of company 10 is deleted first, so the insert replaces any row already there. The
// uve sequence is set to 100, so PostgreSQL hands out codes from 101 on, past the explicit codes 1
// to 5.
inline constexpr const char *kMundoPedidoCesta = R"(
delete from conf where confempparcod = 10;
insert into conf (confempparcod, confpercdescpv, confdiasatraso, conflpcod, conf_usa_cortes, conf_altera_pp,
  conf_usa_qtde_frac, conftravaprodutosemestoque, confvenvispedoutven) values (10, 15, 5, 5, 'N', 'N', 'N', 'N', 'S');
insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77);
insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 77), (10, 78);
insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP');
insert into loc (loccod, locdes) values (1, 'CENTRO');
insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parsit) values
  (77, 'ANA VENDEDORA', 'ANA', '11122233344', 1, 'A'), (70, 'SUPERVISOR', '', '', 1, 'A'),
  (78, 'BETO VENDEDOR', 'BETO', '', 1, 'A'),
  (50, 'MERCADO AZUL', 'AZUL', '12345678000199', 1, 'A'), (51, 'JOAO DA SILVA', 'JOAO', '12345678901', 1, 'A');
insert into rca (rcaparcod, rcalim, rcasupparcod, rca_tipo_comissao) values (77, 0, 70, 'N'), (78, 0, 70, 'N');
insert into cli (cliparcod, clircaparcod, clipz, clilim, climuncodent, cliloccod, clibloq, clibloqauto, clilpcod,
  clinegociacao, cli_plano_pagamento, clidespbol) values
  (50, 77, 90, 1000, 1, 1, 'N', 'N', 5, 'N', 2, 0), (51, 78, 90, 1000, 1, 1, 'N', 'N', 5, 'N', 2, 0);
insert into tc (tccod, tcdes, tctdoc, tccom) values (1, 'DINHEIRO', 'DH', 'S'), (2, 'BOLETO', 'BO', 'S'),
  (3, 'CARTEIRA', 'CA', 'S');
insert into clitc (clitccliparcod, clitctccod, clitcseq) values (50, 3, 1), (50, 2, 2), (50, 1, 3), (51, 3, 1);
insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10);
insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgnumparc, plpgdisp) values
  (1, 'A VISTA', 0, 1, 'S'), (2, '30/60/90', 60, 3, 'S');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, opnfsit) values
  (213, 'VENDA', 'S', 'VE', 'NF', 1, 'G', 'A'), (214, 'VENDA OUTRA', 'S', 'VE', 'NF', 1, 'C', 'A');
insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 213, 'S'), (10, 214, 'N');
insert into app (appcod, appsigla) values (1, 'CB'), (2, 'RE');
insert into pro (procod, prodes, proembmaster) values (501, 'ARROZ', 1), (502, 'FEIJAO', 1), (503, 'OLEO', 1),
  (9001, 'CESTA UM', 1), (600, 'AVULSO', 1);
select setval('uve_uvecod_seq', 100);
insert into uve (uvecod, uvetipo, uveprocod, uvedes, uveun, uvemult, uvedivunit, uvedispven, uvepesobruto) values
  (1, 'P', 501, 'PACOTE', 'PC', 1, 1, 'S', 5), (2, 'P', 502, 'SACO', 'SC', 1, 1, 'S', 1),
  (3, 'P', 503, 'LATA', 'LT', 1, 1, 'S', 1), (4, 'P', 9001, 'CAIXA', 'CX', 1, 1, 'S', 20),
  (5, 'P', 600, 'UNIDADE', 'UN', 1, 1, 'S', 1);
insert into est (estprocod, estempparcod, estappcod, estdispven, estqtde, estqtderes, estqtdebloq, estqtdepend,
  estqtdediverg, estcustocompra, estcustoreal) values
  (501, 10, 2, 'S', 100, 0, 0, 0, 0, 4, 4.5), (502, 10, 2, 'S', 100, 0, 0, 0, 0, 2, 2.5),
  (503, 10, 2, 'S', 100, 0, 0, 0, 0, 3, 3.5), (9001, 10, 1, 'S', 50, 0, 0, 0, 0, 60, 70),
  (600, 10, 2, 'S', 100, 0, 0, 0, 0, 11, 12);
insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (9001, 501, 2), (9001, 502, 1), (9001, 503, 3);
insert into preco (precolpcod, precoprocod, precovlvendaatual, precodesc, precoaum) values
  (5, 501, 10, 5, 3), (5, 502, 5, 5, 3), (5, 503, 8, 5, 3), (5, 9001, 100, 5, 3), (5, 600, 20, 5, 3);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

struct BancoPedidoCesta : BancoDeTela {
    // The script is decoded as UTF-8 and passed to the base fixture, which loads it before this
    // body sets the session codes.
    BancoPedidoCesta() : BancoDeTela(QString::fromUtf8(kMundoPedidoCesta))
    {
        // Company 10 is the company whose conf, book 5, stock and operation links the script
        // inserts.
        CodigoEmpresa = 10;
        // The user code is 77, the employee party of login "ana" in usu, not the usuid 1.
        CodigoUsuario = 77;
    }
    // The destructor clears both codes, so a later fixture or test does not inherit company 10 or
    // user 77.
    ~BancoPedidoCesta()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // The basket 9001 sold `qtde` times at `vlven` (table price 100).
    static LinhaCestaPedido cesta(const char *qtde = "2", const char *vlven = "100")
    {
        LinhaCestaPedido l;
        l.produto = 9001;
        // Packaging 4 is the CAIXA uve row of product 9001.
        l.embalagem = 4;
        l.embalagemDes = QStringLiteral("CAIXA");
        l.unidade = QStringLiteral("CX");
        // CB is app 1, the app of the stock row of 9001.
        l.appsigla = QStringLiteral("CB");
        l.mult = Decimal(1);
        // The text is read as Latin-1 and parsed as a decimal, so callers pass values such as "2"
        // or "2.5".
        l.qtde = Decimal::fromString(QString::fromLatin1(qtde));
        // The table price matches the preco row of 9001 in book 5, even when vlven differs.
        l.vltab = Decimal(100);
        l.vlven = Decimal::fromString(QString::fromLatin1(vlven));
        // With the defaults, 2 x 100 gives a total of 200.00.
        l.vltotal = (l.qtde * l.vlven).round(2);
        // The purchase and real costs match the stock row of 9001 (60 and 70).
        l.custoCompra = Decimal(60);
        l.custoReal = Decimal(70);
        return l;
    }
    // A new order of customer 50 by representative 77, on 30/60/90 days,
    // collection type CARTEIRA, holding `l`.
    static PedidoCestaGravacao pedido(const LinhaCestaPedido &l = cesta())
    {
        PedidoCestaGravacao p;
        p.rca = 77;
        p.cliente = 50;
        p.plano = 2;
        p.cobranca = 3;
        p.programado = QDate(2026, 12, 14);
        // The order holds exactly one basket line.
        p.cestas = {l};
        // The order total is taken from the TotalizaCestas subtotal rather than summed here, so it
        // follows whatever line is passed in.
        const TotaisCesta t = TotalizaCestas(p.cestas);
        p.vltotal = t.subtotal;
        return p;
    }
};

} // namespace kv::test
