-- Demo data of the returns to suppliers and of the work on saved entries:
-- Alimentos Brasil's codes for its products (a loading map names them so),
-- the return operation numbered by the company's layout, two entries of
-- Alimentos Brasil still returnable (the older one first), a return reason,
-- a rice under lot control with an entry still to be released whose lots
-- can be corrected, and the four screens in the purchasing menu.
--
-- A loading map to try "Capturar XML" with:
--   <MAPA><NUMCAR>1</NUMCAR><DTEMISS>01/06/2026</DTEMISS>
--     <PRODUTO><CODPROD>13301</CODPROD><NOMEPROD>ARROZ</NOMEPROD><QUANT>8</QUANT></PRODUTO></MAPA>

update fpe set fpecodproforn = '13301' where fpeempparcod = 191 and fpeforparcod = 868 and fpeprocod = 191
  and fpecodproforn is null;
update fpe set fpecodproforn = '13302' where fpeempparcod = 191 and fpeforparcod = 868 and fpeprocod = 272
  and fpecodproforn is null;

insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (5202, 'DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO', 'S', 'E'),
  (6202, 'DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO', 'S', 'I')
on conflict do nothing;
update cstpiscofins set cstpiscofins_cstdevol = '98' where cstpiscofins_cod = '50' and cstpiscofins_regtribcod = 1
  and cstpiscofins_cstdevol is null;

insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfsit, opnfcfopcode,
                  opnfcfopcodi, opnfobs) values
  (1331, 'DEVOLUCAO A FORNECEDOR', 'NF', 'S', 'DF', 'G', 2, 'A', 5202, 6202, 'DEVOLUCAO DE MERCADORIA AO FORNECEDOR');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 1331, 41, 'N')
on conflict do nothing;
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade, tdvnf_trataavaria) values
  (1331, 'PRODUTO FORA DO PRAZO DE VALIDADE', 0, 'N') on conflict do nothing;

-- Two released purchases of rice and beans from Alimentos Brasil.
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfmodelo, nfdemi,
                nfdtemi, nfdtsai, nfdlan, nfcadhorario, nfvl, nfvlpro, nfbcicms, nfvlicms)
values (nextval('nf_nfcod_seq'), 191, 868, 133001, '1', 251, 'SA', 'T', '55', current_date - 40, now() - interval '40 days',
        now() - interval '39 days', now() - interval '38 days', now() - interval '38 days', 300, 300, 300, 54);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun,
                 nfiuvemult, nfiqtde, nfivl, nfivlunit, nfibcicms, nfialiqicms, nfivlicms, nficstcod, nficfopcod,
                 nficstpiscofinscod, nfiseq)
select currval('nf_nfcod_seq'), 191, 868, 133001, '1', uveprocod, uvecod, uvedes, uveun, uvemult, q, v, v / q, v, 18,
       v * 0.18, '000', 1102, '50', s
  from uve join (values (191, 5, 200.0, 1), (272, 10, 100.0, 2)) i(pro, q, v, s) on uveprocod = i.pro
 where uvetipo = 'P';
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfmodelo, nfdemi,
                nfdtemi, nfdtsai, nfdlan, nfcadhorario, nfvl, nfvlpro, nfbcicms, nfvlicms)
values (nextval('nf_nfcod_seq'), 191, 868, 133002, '1', 251, 'SA', 'T', '55', current_date - 10, now() - interval '10 days',
        now() - interval '9 days', now() - interval '8 days', now() - interval '8 days', 240, 240, 240, 43.2);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun,
                 nfiuvemult, nfiqtde, nfivl, nfivlunit, nfibcicms, nfialiqicms, nfivlicms, nficstcod, nficfopcod,
                 nficstpiscofinscod, nfiseq)
select currval('nf_nfcod_seq'), 191, 868, 133002, '1', uveprocod, uvecod, uvedes, uveun, uvemult, 6, 240, 40, 240, 18,
       43.2, '000', 1102, '50', 1
  from uve where uveprocod = 191 and uvetipo = 'P';

-- A rice under lot control, received from Alimentos Brasil in two lots and
-- still to be released.
insert into pro (procod, prodes, prodesreduzida, proref, protipo, proncm, proun, promarcascod) values
  (13301, 'ARROZ PARBOILIZADO LOTE 5KG', 'ARROZ PARB LOTE', 'ARL5', 'P', '10063021', 'FD', 1);
insert into uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedispentr, uvedispven) values
  (13301, 'P', 'FARDO 6X5KG', 'FD', 6, 'S', 'S');
-- Its 60 units, the entry's below, are held blocked until the entry update.
insert into est (estprocod, estempparcod, estqtde, estqtdebloq, estusacontrolelote, estcstpiscofinscod,
                 estaprovcredicms) values
  (13301, 191, 60, 60, 'S', '01', 'S');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn) values
  (191, 13301, 868, 'P', 6, '13303');
insert into lote (lotecod, loteprocod, lotedes, lotepartida, lotedtfab, lotedtvenc) values
  (13301, 13301, 'ARROZ SAFRA 1', 'P-01', current_date - 60, current_date + 300),
  (13302, 13301, 'ARROZ SAFRA 2', 'P-02', current_date - 30, current_date + 330);
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) values
  (191, 13301, 13301, 36, 0), (191, 13301, 13302, 24, 0);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfmodelo, nfdemi,
                nfdtemi, nfdtsai, nfdlan, nfcadhorario, nfvl, nfvlpro)
values (nextval('nf_nfcod_seq'), 191, 868, 133003, '1', 251, 'NA', 'T', '55', current_date - 2, now() - interval '2 days',
        now() - interval '1 day', now(), now(), 250, 250);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun,
                 nfiuvemult, nfiqtde, nfivl, nfivlunit, nficstcod, nficfopcod, nficstpiscofinscod, nfiseq)
select currval('nf_nfcod_seq'), 191, 868, 133003, '1', 13301, uvecod, uvedes, uveun, uvemult, 10, 250, 25, '000', 1102,
       '50', 1
  from uve where uveprocod = 13301;
insert into nfilote (nfilotenfcod, nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie, nfiloteprocod,
                     nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, nfilotelotecod, nfiloteqtde,
                     nfiloteqtdedevolpend)
select currval('nf_nfcod_seq'), 191, 868, 133003, '1', 13301, uvecod, uvedes, uveun, uvemult, l.lote, l.qtde, 0
  from uve join (values (13301, 6), (13302, 4)) l(lote, qtde) on true where uveprocod = 13301;

insert into menu values
  (1331, 'Devolução para Fornecedor por Carregamento', 8, '505', 'formdevforncar', 'S', 'N'),
  (1332, 'Manutenção de Notas de Entrada', 8, '505', 'formmannf', 'S', 'N'),
  (1333, 'Manutenção de Entrada de Lote', 8, '505', 'formentrlote', 'S', 'N'),
  (1334, 'Autorização de Recebimento de Mercadorias', 8, '505', 'formautrec', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formdevforncar'), ('demo', 'S', 'S', 'S', 'formmannf'),
  ('demo', 'S', 'S', 'S', 'formentrlote'), ('demo', 'S', 'S', 'S', 'formautrec');
