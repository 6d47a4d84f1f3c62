-- Demo data of the import entry: an importing operation kept in the
-- managerial and the accounting books ('GC', so "Importar XML" can read a
-- declaration file under it) and numbered on the company's plain-paper
-- layout, a supplier abroad (a municipality of state "EX", so the CFOP list
-- shows the foreign purchases) that sells the company olive oil in boxes,
-- the product linked to it, and the screen in the purchasing menu.

insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (3102, 'COMPRA PARA COMERCIALIZACAO', 'E', 'F')
on conflict do nothing;
insert into cst (cstcod, cstorigem, csttributacao) values
  ('100', '1', 'ESTRANGEIRA - IMPORTACAO DIRETA - TRIBUTADA INTEGRALMENTE')
on conflict do nothing;

insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnftrat) values
  (1361, 'IMPORTACAO PARA COMERCIALIZACAO', 'NF', 'E', 'IM', 'GC', 2, 4, 'S', 'S', 'N', 'N', 'P', 'A', 'N', 'G');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 1361, 41, 'S')
on conflict do nothing;

insert into uf (ufsigla, ufcodibge, ufdes, ufpaiscod) values ('EX', 99, 'EXTERIOR', 1058)
on conflict do nothing;
insert into mun (muncod, mundes, munufsigla, muncodibge) values (1360, 'EXTERIOR', 'EX', 9999999)
on conflict do nothing;
insert into par (parcod, parcnpjcpf, parierg, pardes, parfan, parrua, parnro, parbai, parmuncod, parcep,
                 pardddfone, parfone, paremail, parsit, parcontricms, parconsfinal) values
  (13601, 'EX13601', 'ISENTO', 'OLIVARES DEL SUR S.A.', 'OLIVARES DEL SUR', 'CALLE DEL PUERTO', '136',
   'ZONA PORTUARIA', 1360, '00000000', '00', '13601360', 'export@olivares.demo', 'A', 'N', 'N');
insert into forn (forparcod, forpze, formargsegest, fortforcod, fortf, fortccod)
values (13601, 30, 5, 'CO', 'F', 2);

-- Olive oil in boxes of 12 bottles (how it is bought) and in single bottles.
insert into pro (procod, prodes, prodesreduzida, proref, protipo, proncm, proun, promarcascod) values
  (13602, 'AZEITE DE OLIVA EXTRA VIRGEM 500ML', 'AZEITE EV 500ML', 'AZ500', 'NO', '15091000', 'CX', 1);
insert into uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvecodbar, uvepesobruto, uvepesoliq,
                 uvedispven) values
  (13602, 'P', 'CAIXA 12X500ML', 'CX', 12, 12, '7890000136020', 6.8, 6, 'S');
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estcustocompra, estcustoreal, estqtdemin, estforalinha,
                 estcstpiscofinscod, estaprovcredicms, estdispven) values
  (13602, 191, 0, 0, 0, 0, 24, 'N', '01', 'S', 'S');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn) values
  (191, 13602, 13601, 'P', 12, 'OS-AZ500');

insert into menu values (13601, 'Entrada de Importação', 8, '507', 'formnfimport', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formnfimport');
