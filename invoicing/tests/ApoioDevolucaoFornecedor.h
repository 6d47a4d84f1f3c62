#pragma once
// The world of the tests of returns to suppliers, over the invoicing world
// (ApoioFaturamento.h).

namespace kv::test {

// Suppliers 70 (SP, the company's state) and 71 (RJ). Entry invoice 1
// (number 555, series "1") of supplier 70 on operation 401: 10 boxes of
// ARROZ (CFOP 1102, no ICMS CST, IPI CST "X0" whose return code is not
// set) with every amount filled, 3 bundles of FEIJAO for 50.00 and 4 boxes
// of SAL from batches 31 (3) and 32 (1). Return operations, all of type DF
// and numbered by layout 41 (sequence at 100): 501 GC (CFOPs 5202/6202,
// PIS/COFINS CST 49, account 1, cost centre 7), 502 as 501 with blocked
// stock, 503 as 501 without cost centre, 504 G, 505 without CFOPs or
// PIS/COFINS CST. The company allows a receivable from a return.
inline constexpr const char *kEntradaFornecedor = R"(
insert into par (parcod, pardes, parfan, parmuncod, parsit) values (70, 'ATACADO SP', 'ATACADO', 1, 'A'),
  (71, 'ATACADO RJ', 'RIO', 2, 'A');
insert into forn (forparcod) values (70), (71);
insert into cfop (cfopcod, cfopdes, cfopnat) values (1102, 'COMPRA', 'E'), (5202, 'DEVOLUCAO', 'S'),
  (6202, 'DEVOLUCAO INTER', 'S') on conflict do nothing;
update cfop set cfop_devolucao = 5202 where cfopcod = 1102;
insert into cst_ipi (cst_ipicod, cst_ipides, cst_ipi_devol) values ('X0', 'ENTRADA', null), ('X1', 'OUTRA', 'X9');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id,
                  opnftipoemissaonf, opnfbloqest, opnfcpr, opnfcfopcode, opnfcfopcodi, opnfpis_cst) values
  (401, 'COMPRA', 'E', 'CO', 'NF', 'GC', 'A', 1, 7, 'T', 'N', 'N', null, null, null),
  (501, 'DEVOLUCAO', 'S', 'DF', 'NF', 'GC', 'A', 1, 7, 'P', 'N', 'S', 5202, 6202, '49'),
  (502, 'DEVOLUCAO BLOQ', 'S', 'DF', 'NF', 'GC', 'A', 1, 7, 'P', 'S', 'S', 5202, 6202, '49'),
  (503, 'DEVOLUCAO SEM CC', 'S', 'DF', 'NF', 'GC', 'A', 1, null, 'P', 'N', 'S', 5202, 6202, '49'),
  (504, 'DEVOLUCAO G', 'S', 'DF', 'NF', 'G', 'A', 1, 7, 'P', 'N', 'S', 5202, 6202, '49'),
  (505, 'DEVOLUCAO SEM CFOP', 'S', 'DF', 'NF', 'GC', 'A', 1, 7, 'P', 'N', 'S', null, null, null);
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 501, 41), (10, 502, 41), (10, 503, 41),
  (10, 504, 41), (10, 505, 41);
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade) values (1, 'AVARIA', 0);
insert into conf (confempparcod, conf_perm_cpr_nfdev) values (10, 'S')
  on conflict (confempparcod) do update set conf_perm_cpr_nfdev = 'S';
select teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdepend', 50), teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est;
insert into lote (lotecod, lotedes, loteprocod) values (31, 'L31', 3), (32, 'L32', 3);
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) values
  (10, 3, 31, 30, 0), (10, 3, 32, 30, 0);
insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta, nfdtemi, nfvl)
values (1, 555, '1', 10, 70, 401, 'SA', '2024-05-02', 250);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes,
                 nfiuveun, nfiuvemult, nfiqtde, nfivlunit, nfivl, nficfopcod, nficstcod, nficstipicod, nfibcicms,
                 nfialiqicms, nfivlicms, nfivlipi, nfialiqipi, nfibcicmsst, nfivlicmsst, nfialiqicmsst, nfivlfrete,
                 nfivlseguro, nfivldesc, nfivloutrasdesp, nfivlpis, nfialiqpis, nfivlcofins, nfibcfcp,
                 nfifcpaliqicms, nfifcpvlqicms, nficbsvl, nficbsaliq, nfiibsvluf, nfiibsaliquf) values
  (1, 10, 70, 555, '1', 1, 101, 'CX 12', 'CX', 12, 10, 10, 100, 1102, null, 'X0', 100, 18, 18, 10, 10, 120, 4, 18,
   5, 1, 2, 3, 1.65, 1.65, 7.6, 100, 2, 2, 0.9, 0.9, 0.1, 0.1),
  (1, 10, 70, 555, '1', 2, 201, 'FD 10', 'FD', 10, 3, 16.6667, 50, 1102, '000', null, 50, 18, 9, 0, 0, 0, 0, 0,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (1, 10, 70, 555, '1', 3, 301, 'CX 6', 'CX', 6, 4, 25, 100, 1102, '000', null, 100, 18, 18, 0, 0, 0, 0, 0,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult,
                     nfilotelotecod, nfiloteqtde) values
  (1, 3, 301, 'CX 6', 'CX', 6, 31, 3), (1, 3, 301, 'CX 6', 'CX', 6, 32, 1);
select setval('nf_nfcod_seq', 1000);
)";

} // namespace kv::test
