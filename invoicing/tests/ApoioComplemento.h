#pragma once
// The world of the tests of complementary invoices, over the invoicing world
// (ApoioFaturamento.h): complement operations of type IC, 601 of exit (GC,
// own issue, layout 41) and 602 of entry (GC, issued by the supplier), 603
// of entry with status G; supplier 70 (SP, CNPJ 11222333000181); and
// invoices of company 10 that a complement may or may not refer to:
//   1 sale 77 to MERCADO AZUL (211, GC, own issue), with 10 boxes of ARROZ
//     (ICMS 18 % of 100.00) and 3 bundles of FEIJAO;
//   2 cancelled, 3 'NA', 4 of an 'AJ' operation, 5 a complement itself,
//   6 of company 11, 7 of a 'G' operation, 8 issued by the customer;
//   9 entry 555 from supplier 70 (operation 401, GC), 10 boxes of ARROZ
//     known to the supplier as "A-10" and 3 of SAL as "S-30".
namespace kv::test {

inline constexpr const char *kComplemento = R"(
insert into par (parcod, pardes, parfan, parmuncod, parsit, parcnpjcpf) values
  (70, 'ATACADO SP', 'ATACADO', 1, 'A', '99888777000166');
update par set parcnpjcpf = '11222333000181' where parcod = 10;
insert into forn (forparcod) values (70);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnftipoemissaonf, opnf_conta_id) values
  (601, 'COMPLEMENTO ICMS', 'S', 'IC', 'NF', 'GC', 'A', 'P', 1),
  (602, 'COMPLEMENTO ENTRADA', 'E', 'IC', 'NF', 'GC', 'A', 'T', 1),
  (603, 'COMPLEMENTO ENTRADA G', 'E', 'IC', 'NF', 'G', 'A', 'T', 1),
  (401, 'COMPRA', 'E', 'CO', 'NF', 'GC', 'A', 'T', 1),
  (290, 'AJUSTE', 'S', 'AJ', 'NF', 'GC', 'A', 'P', 1);
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 601, 41);
insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta, nfdtemi, nfvl, nftipoemissao,
                nfcadhorario) values
  (1, 77, '1', 10, 50, 211, 'FT', '2024-05-02', 130, 'P', '2024-05-02 10:00'),
  (2, 78, '1', 10, 50, 211, 'EX', '2024-05-02', 10, 'P', '2024-05-02 11:00'),
  (3, 79, '1', 10, 50, 211, 'NA', '2024-05-02', 10, 'P', '2024-05-02 12:00'),
  (4, 80, '1', 10, 50, 290, 'FT', '2024-05-02', 10, 'P', '2024-05-02 13:00'),
  (5, 81, '1', 10, 50, 601, 'FT', '2024-05-02', 10, 'P', '2024-05-02 14:00'),
  (6, 82, '1', 11, 50, 211, 'FT', '2024-05-02', 10, 'P', '2024-05-02 15:00'),
  (7, 83, '1', 10, 50, 212, 'FT', '2024-05-02', 10, 'P', '2024-05-02 16:00'),
  (8, 84, '1', 10, 50, 211, 'FT', '2024-05-02', 10, 'T', '2024-05-02 17:00'),
  (9, 555, '1', 10, 70, 401, 'SA', '2024-05-03', 150, 'T', '2024-05-03 10:00');
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfiqtde,
                 nfivlunit, nfivl, nficfopcod, nficstcod, nfibcicms, nfialiqicms, nfivlicms, nfialiqicmsst,
                 nficstpiscofinscod) values
  (1, 10, 50, 1, 101, 'CX 12', 'CX', 12, 10, 10, 100, 5102, '000', 100, 18, 18, 0, '01'),
  (1, 10, 50, 2, 201, 'FD 10', 'FD', 10, 3, 10, 30, 5102, '000', 30, 18, 5.4, 0, '01'),
  (9, 10, 70, 1, 101, 'CX 12', 'CX', 12, 10, 10, 100, 1102, '000', 100, 18, 18, 0, '50'),
  (9, 10, 70, 3, 301, 'CX 6', 'CX', 6, 3, 10, 30, 1102, '000', 30, 18, 5.4, 0, '50');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpecodproforn) values (10, 1, 70, 'A-10'), (10, 3, 70, 'S-30');
update uve set uvedispentr = 'S';
select setval('nf_nfcod_seq', 1000);
)";

} // namespace kv::test
