// The future-delivery sales' world on top of the invoicing world, for the
// tests of the deliveries and for whoever runs a delivery in its own table.
#pragma once

#include "invoicing/issue/EntregaVendaFutura.h"
#include "tests/support/TestDatabase.h"

#include <QString>

#include <algorithm>

namespace kv::test {

// On top of the invoicing world: the company's tax regime with PIS/COFINS
// CST 01 returned as 49; IPI CST 50 without a return CST (so 99); CFOP 5922
// returned as 5117, 5923 without a return CFOP; customer 54 in Brasília (DF);
// sale operations 260 (GC) and 261 (G) and delivery operations 265 (GC) and
// 266 (G) by layout 41 (next number 101), 267 without a layout, 268 an
// ordinary sale; SAL's batches 31 and 32; the customers' stock records.
inline constexpr const char *kVendaFutura = R"(
insert into regtrib (regtribcod, regtribdes) values (1, 'NORMAL') on conflict do nothing;
update emp set empregtribcod = 1 where empparcod = 10;
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_cstdevol) values ('01', 1, '49'),
  ('07', 1, null);
insert into cst_ipi (cst_ipicod, cst_ipides, cst_ipi_devol) values ('50', 'SAIDA TRIBUTADA', null);
insert into cfop (cfopcod, cfopdes, cfop_devolucao) values (5922, 'VENDA FUTURA', 5117), (5923, 'SEM RETORNO', null);
insert into mun (muncod, mundes, munufsigla) values (4, 'BRASILIA', 'DF');
insert into par (parcod, pardes, parfan, parmuncod, parsit) values (54, 'LOJA BRASILIA', 'BSB', 4, 'A');
insert into cli (cliparcod, clircaparcod, clicontricms, cliloccod, climuncodent) values (54, 60, 'S', 1, 4);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnfusaentregafutura,
                  opnfcfop, opnf_conta_id, opnf_cc_id) values
  (260, 'VENDA FUTURA', 'S', 'VE', 'NF', 'GC', 'A', 'S', 'N', 1, 7),
  (261, 'VENDA FUTURA G', 'S', 'VE', 'NF', 'G', 'A', 'S', 'N', 1, 7),
  (262, 'VENDA FUTURA CUPOM', 'S', 'VE', 'CF', 'GC', 'A', 'S', 'N', 1, 7),
  (265, 'ENTREGA FUTURA', 'S', 'SR', 'NF', 'GC', 'A', 'S', 'N', 1, 7),
  (266, 'ENTREGA FUTURA G', 'S', 'SR', 'NF', 'G', 'A', 'S', 'N', 1, 7),
  (267, 'ENTREGA SEM LAYOUT', 'S', 'SR', 'NF', 'GC', 'A', 'S', 'N', 1, 7),
  (268, 'VENDA COMUM', 'S', 'VE', 'NF', 'GC', 'A', 'N', 'N', 1, 7);
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 260, 41), (10, 261, 41), (10, 262, 41),
  (10, 265, 41), (10, 266, 41), (10, 268, 41);
insert into lote (lotecod, lotedes, loteprocod) values (31, 'L31', 3), (32, 'L32', 3);
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) values
  (10, 3, 31, 100, 0), (10, 3, 32, 100, 0);
insert into estcli (estcliparcod, estcliprocod, estcliuvecod, estcliest) values (50, 1, 101, 7), (50, 3, 301, 4),
  (54, 1, 101, 7), (54, 3, 301, 4);
)";

// A sale of 7 boxes of ARROZ worth 100.00 (ICMS 18.00, ST 3.60 on 120.00,
// freight 5.00, IPI CST 50) and 4 boxes of SAL worth 40.00 without an
// ICMS CST, 3 from batch 31 and 1 from batch 32; with its NF-e row.
inline void VendaFuturaNoBanco(const TestDatabase &tdb, int codigo, int operacao = 260, int cliente = 50,
                               const char *emissao = "P", const char *status = "FT", int cfop = 5922)
{
    tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                            "nftipoemissao, nfdtemi, nfcadhorario, nfvl) values (%1, 10, %2, %1, '1', '%3', %4, "
                            "'%5', '2024-05-02', '2024-05-02 10:00', 140);"
                            "insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie) values "
                            "(%1, 10, %2, %1, '1');"
                            "insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
                            "nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfipuvemult, nfiqtde, "
                            "nfivlunit, nfivl, nfibcicms, nfivlicms, nfialiqicms, nfibcicmsst, nfivlicmsst, "
                            "nfialiqicmsst, nfivlfrete, nficfopcod, nficstcod, nficstpiscofinscod, nficstipicod) "
                            "values (%1, 10, %2, %1, '1', 1, 101, 'CX 12', 'CX', 12, 12, 7, 14.2857, 100, 100, 18, "
                            "18, 120, 3.60, 18, 5, %6, '000', '01', '50'), (%1, 10, %2, %1, '1', 3, 301, 'CX 6', "
                            "'CX', 6, 1, 4, 10, 40, 40, 7.20, 18, 0, 0, 0, 0, %6, null, '01', null);"
                            "insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod, "
                            "nfiloteqtde, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, nfilotepuvemult) values "
                            "(%1, 3, 301, 31, 3, 'CX 6', 'CX', 6, 6), (%1, 3, 301, 32, 1, 'CX 6', 'CX', 6, 6)")
                 .arg(codigo)
                 .arg(cliente)
                 .arg(QLatin1String(status))
                 .arg(operacao)
                 .arg(QLatin1String(emissao))
                 .arg(cfop));
}

// A delivery of the sale under the operation, with these quantities of
// ARROZ and SAL (SAL's from batch 31 first, the rest from 32).
inline kv::EntregaVendaFutura EntregaDaVendaFutura(int codigo, int operacao, int arroz, int sal)
{
    kv::EntregaVendaFutura e;
    kv::MontaEntrega(e, codigo, false);
    kv::DefineOperacaoEntrega(e, operacao);
    kv::DefineQuantidadeItem(e, 0, arroz);
    kv::DefineQuantidadeItem(e, 1, sal);
    kv::DefineQuantidadeLote(e, 0, std::min(sal, 3));
    kv::DefineQuantidadeLote(e, 1, std::max(sal - 3, 0));
    return e;
}

} // namespace kv::test
