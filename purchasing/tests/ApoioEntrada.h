#pragma once
// Company 10 (São Paulo) as the goods entry needs it: the operator Ana (101);
// the suppliers Alimentos (20, São Paulo) and Bebidas (21, Rio); the
// customer Mercado Azul (30); the representative José (7); rice (1) in two
// entry packagings and beans (2) from Alimentos, soda (3) from Bebidas; the
// PIS/COFINS situations of regime 1 (output '01' naming '50' for purchases
// and '98' for returns); entry CFOPs, CSTs; a cost centre and an account;
// and the operations the tests steer the screen with:
//   1 'CO' purchase, status 'G', payables, issued by the partner
//   2 'CO' purchase that requires an order, status 'G'
//   3 'DC' customer return, status 'GC', checking the invoice returned
//   4 'TR' transfer, 5 'SR', 6 'RM', status 'G'
//   7 'CO' accounting only ('C') that would require an order
//   8 'CO' issued by the company ('P')
//   9 'BO' bonus that requires an order, status 'G'
//  10 'AJ' adjustment, status 'G'
//  11 'EF' posting no stock, status 'G'
//  12 'AI' with neither its own PIS/COFINS nor a purchase's
//  40 'VE' outgoing sale, status 'GC' (the invoices customers return)

#include "core/tests/ApoioTelas.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace kv::test {

// The company, suppliers, products and entry operations of the purchasing tests.
inline constexpr const char *kMundoEntrada = R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'RIO DE JANEIRO', 'RJ');
insert into par (parcod, pardes, parfan, parsit, parcnpjcpf, parmuncod) values
  (10, 'MATRIZ', 'MATRIZ FANTASIA', 'A', '11222333000181', 1),
  (20, 'ALIMENTOS SA', 'ALIMENTOS', 'A', '12345678000195', 1),
  (21, 'BEBIDAS LTDA', 'BEBIDAS', 'A', '24680135000103', 2),
  (30, 'MERCADO AZUL', 'AZUL', 'A', '11444777000161', 1),
  (7, 'JOSE VENDEDOR', 'ZE', 'A', '12345678909', 1),
  (101, 'ANA OPERADORA', 'ANA', 'A', '', 1);
insert into emp (empparcod, empregtribcod, empaprovcredpiscofins) values (10, 1, 'S');
update conf set confmfitemaitemmin = 5, confmfitemaitemmax = 10, conf_nivel_maximo_cc = 1, conflpcod = 1
 where confempparcod = 10;
insert into forn (forparcod) values (20), (21);
insert into cli (cliparcod, clircaparcod) values (30, 7);
insert into rca (rcaparcod) values (7);
insert into lp (lpcod, lpdes, lpempparcod, lpuf) values (1, 'TABELA SP', 10, 'SP');
insert into marcas (marcascod, marcasdes) values (1, 'GERAL');
insert into pro (procod, prodes, proref, promarcascod, proncm) values
  (1, 'ARROZ', 'ARZ', 1, '10063021'), (2, 'FEIJAO', 'FJN', 1, '07133319'), (3, 'REFRIGERANTE', 'RFC', 1, '22021000');
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar, uvedispentr, uvedispven) values
  (11, 1, 'P', 'FARDO 6X5KG', 'FD', 6, '7890000000017', 'S', 'S'),
  (12, 1, 'A', 'PACOTE 5KG', 'PC', 1, '7890000000024', 'S', 'S'),
  (21, 2, 'P', 'FARDO 10X1KG', 'FD', 10, '7890000000031', 'S', 'S'),
  (31, 3, 'P', 'FARDO 6X2L', 'FD', 6, '7890000000079', 'S', 'S');
insert into est (estprocod, estempparcod, estcustoreal, estcstpiscofinscod, estaprovcredicms) values
  (1, 10, 20.5, '01', 'S'), (2, 10, 7, '01', 'S'), (3, 10, 6, '01', 'N');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpecodproforn, fpepercoutrasdespforn) values
  (10, 1, 20, 6, 'A-1', 2), (10, 2, 20, 10, 'A-2', null), (10, 3, 21, 6, 'B-3', null);
insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 1, 30);
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_descricao, cstpiscofins_nat,
                          cstpiscofins_cstcompra, cstpiscofins_cstdevol, cstpiscofins_aliq_pis,
                          cstpiscofins_aliq_cofins) values
  ('01', 1, 'OPERACAO TRIBUTAVEL', 'S', '50', '98', null, null),
  ('50', 1, 'CREDITO VINCULADO', 'E', null, null, 1.65, 7.60),
  ('98', 1, 'OUTRAS ENTRADAS', 'E', null, null, 0.65, 3.00);
insert into cst (cstcod, cstorigem, csttributacao) values
  ('000', '0', 'TRIBUTADA INTEGRALMENTE'), ('010', '0', 'TRIBUTADA COM ST'), ('060', '0', 'ICMS COBRADO POR ST');
insert into csosn (csosncod, csosndes) values (101, 'TRIBUTADA COM CREDITO');
insert into cst_ipi (cst_ipicod, cst_ipides) values ('00', 'ENTRADA COM CREDITO'), ('50', 'SAIDA TRIBUTADA');
insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (1102, 'COMPRA PARA COMERCIALIZACAO', 'E', 'E'), (2102, 'COMPRA PARA COMERCIALIZACAO', 'E', 'I'),
  (1202, 'DEVOLUCAO DE VENDA', 'E', 'E'), (5102, 'VENDA', 'S', 'E');
insert into tc (tccod, tcdes) values (1, 'BOLETO');
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade, tdvnf_trataavaria) values
  (1, 'PRODUTO VENCIDO', 0, 'N'), (2, 'AVARIA', 10, 'S');
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (3, 'DESPESAS', '2');
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_status) values
  (2, '2.01', 'COMPRA DE MERCADORIAS', 3, 'A');
insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel, cc_ativo) values (5, '1', 'COMPRAS', 1, 'S');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnfnaovalidanfentrada,
                  opnfpiscofins, opnfpis_cst, opnfpis, opnfcofins) values
  (1, 'COMPRA', 'E', 'CO', 'G', 'NF', 2, 5, 'S', 'S', 'N', 'T', 'A', 'N', 'S', 'N', null, null, null),
  (2, 'COMPRA COM PEDIDO', 'E', 'CO', 'G', 'NF', 2, 5, 'S', 'S', 'S', 'T', 'A', 'N', 'S', 'N', null, null, null),
  (3, 'DEVOLUCAO DE CLIENTE', 'E', 'DC', 'GC', 'NF', 2, null, 'N', 'N', 'N', 'T', 'A', 'N', 'N', 'N', null, null,
   null),
  (4, 'TRANSFERENCIA', 'E', 'TR', 'G', 'NF', 2, null, 'N', 'N', 'N', 'T', 'A', 'N', 'S', 'S', '98', 0, 0),
  (5, 'SIMPLES REMESSA', 'E', 'SR', 'G', 'NF', 2, null, 'N', 'N', 'N', 'T', 'A', 'N', 'S', 'S', '98', 0, 0),
  (6, 'REMESSA', 'E', 'RM', 'G', 'NF', 2, null, 'N', 'N', 'N', 'T', 'A', 'N', 'S', 'S', '98', 0, 0),
  (7, 'COMPRA CONTABIL', 'E', 'CO', 'C', 'NF', 2, null, 'S', 'S', 'S', 'T', 'A', 'N', 'S', 'N', null, null, null),
  (8, 'COMPRA EMISSAO PROPRIA', 'E', 'CO', 'G', 'NF', 2, null, 'S', 'S', 'N', 'P', 'A', 'N', 'S', 'N', null, null,
   null),
  (9, 'BONIFICACAO', 'E', 'BO', 'G', 'NF', 2, null, 'N', 'S', 'S', 'T', 'A', 'N', 'S', 'S', '98', 0, 0),
  (10, 'AJUSTE', 'E', 'AJ', 'G', 'NF', 2, null, 'N', 'N', 'N', 'T', 'A', 'N', 'S', 'S', '98', 0, 0),
  (11, 'ENTRADA SEM ESTOQUE', 'E', 'EF', 'G', 'NF', 2, null, 'N', 'N', 'N', 'T', 'A', null, 'S', 'S', '98', 0, 0),
  (12, 'AMOSTRA', 'E', 'AI', 'G', 'NF', 2, null, 'N', 'N', 'N', 'T', 'A', 'N', 'S', 'N', null, null, null),
  (40, 'VENDA', 'S', 'VE', 'GC', 'NF', 2, null, 'S', 'S', 'N', 'P', 'A', 'N', 'S', 'N', null, null, null);
)";

struct BancoEntrada : BancoDeTela {
    BancoEntrada() : BancoDeTela(QString::fromUtf8(kMundoEntrada))
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~BancoEntrada()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // An order of Alimentos in status 'AA' under operation 2 with its line
    // of rice (packaging 11): quantity 10 at 10.00 (order value 100.00).
    void pedido(int codigo = 500, int operacao = 2) const
    {
        tdb.exec(QStringLiteral(R"(
insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pctipofrete, pcvltotal) values
  (%1, 10, 'AA', 20, %2, 'F', 100);
insert into pci (pcipcempparcod, pcipccod, pciprocod, pciuvecod, pciqtde, pcivl, pcivlun, pcivlunipi) values
  (10, %1, 1, 11, 10, 10, 10, 0);
)")
                     .arg(codigo)
                     .arg(operacao));
    }
    // Order 500 of Alimentos received on the order's entry screen, under
    // operation 1 (status 'G', updating cost): rice 10 FD x6 for 600 and
    // beans 4 FD x10 for 400, paid 60 % at 30 days and 40 % at 60 days by
    // deposit (collection type 2); Alimentos delivers in 10 days.
    void pedidoRecebido() const
    {
        tdb.exec(R"(
insert into tc (tccod, tcdes) values (2, 'DEPOSITO');
update forn set forpze = 10 where forparcod = 20;
insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcopnfcod, pctipofrete, pcvt, pcvt_prcontabil) values
  (500, 10, 'AA', 20, 1, 'F', 1000, 1000);
insert into pci (pcipccod, pcipcempparcod, pciprocod, pciuvessegcod, pciuveun, pciuvemult, pciqtde, pciprcompra,
                 pcialiqicms, pci_valor_vbcicms, pci_custo_vipi, pcivendor) values
  (500, 10, 1, 11, 'FD', 6, 10, 600, 18, 600, 0, 0), (500, 10, 2, 21, 'FD', 10, 4, 400, 12, 400, 0, 0);
insert into pcpg (pcpgpccod, pcpgpcempparcod, pcpgcod, pcpgvalor, pcpgdvenc, pcpgtccod, pcpgpz, pcpgperc) values
  (500, 10, 1, 600, '2026-07-01', 2, 30, 60), (500, 10, 2, 400, '2026-07-31', 2, 60, 40);
)");
    }
    // A stored entry of company 10 from `parceiro`.
    void entrada(int nfcod, int parceiro, int numero, const char *serie, const char *status, int operacao = 1) const
    {
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                                "nfdtemi) values (%1, 10, %2, %3, '%4', '%5', %6, now())")
                     .arg(nfcod)
                     .arg(parceiro)
                     .arg(numero)
                     .arg(QString::fromLatin1(serie), QString::fromLatin1(status))
                     .arg(operacao));
    }
};

// Fields of the current row set by name; a row appended, set and posted.
using ColunasTeste = std::initializer_list<std::pair<const char *, QVariant>>;
inline void DefineCampos(TDataSet &ds, ColunasTeste colunas)
{
    for (const auto &[c, v] : colunas)
        ds.FieldByName(QString::fromLatin1(c))->SetValue(v);
}
inline void LinhaCampos(TDataSet &ds, ColunasTeste colunas)
{
    ds.Append();
    DefineCampos(ds, colunas);
    ds.Post();
}

} // namespace kv::test
