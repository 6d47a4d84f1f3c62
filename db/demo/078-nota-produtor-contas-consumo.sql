-- Demo data of the rural-producer invoices and the utility bills: a purchase
-- operation from rural producers numbered on the company's plain-paper
-- layout, a producer who sells the company maize in 60 kg bags, an energy
-- utility with its service operation and the services its bills carry, the
-- entry CFOPs of energy, and both screens in the purchasing menu.

-- The purchase CFOPs and the situations come with the goods entry's demo.
insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (1253, 'COMPRA DE ENERGIA ELETRICA POR ESTABELECIMENTO COMERCIAL', 'E', 'E'),
  (2253, 'COMPRA DE ENERGIA ELETRICA POR ESTABELECIMENTO COMERCIAL', 'E', 'I')
on conflict do nothing;
insert into marcas (marcascod, marcasdes) values (1, 'DIVERSAS') on conflict do nothing;
update tc set tccom = 'S' where tccom is null;

insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnftrat) values
  (1321, 'COMPRA DE PRODUTOR RURAL', 'NF', 'E', 'CP', 'G', 2, 4, 'S', 'S', 'N', 'N', 'P', 'A', 'N', 'G'),
  (1322, 'ENERGIA ELETRICA', 'NF', 'E', 'SE', 'C', 2, 4, 'S', 'N', 'N', 'N', 'T', 'A', 'S', 'G');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (191, 1321, 41) on conflict do nothing;

insert into par (parcod, parcnpjcpf, parierg, pardes, parfan, parrua, parnro, parbai, parmuncod, parcep,
                 pardddfone, parfone, paremail, parsit, parcontricms, parconsfinal) values
  (13201, '52998224725', 'P0110042490', 'ANTONIO PEREIRA DA SILVA', 'SITIO BOA VISTA', 'ESTRADA MUNICIPAL', 'KM 12',
   'ZONA RURAL', 3, '14000000', '16', '39001320', 'sitio@boavista.demo', 'A', 'S', 'N'),
  (13202, '33000167000101', '110000132020', 'COMPANHIA PAULISTA DE ENERGIA DEMONSTRACAO', 'ENERGIA PAULISTA',
   'RUA DA LUZ', '1322', 'CENTRO', 1, '01000000', '11', '30001322', 'contas@energia.demo', 'A', 'S', 'N');
insert into forn (forparcod, forpze, formargsegest, fortforcod, fortf, fortccod) values
  (13201, 30, 5, 'CO', 'C', 2), (13202, 10, 0, 'CO', 'C', 2);

-- Maize in bags of 60 kg, bought from the producer.
insert into seg (segcod, segdes) values (1320, 'MILHO EM GRAO') on conflict do nothing;
insert into pro (procod, prodes, prodesreduzida, proref, protipo, proncm, proun, promarcascod, prosegcod) values
  (13203, 'MILHO EM GRAO', 'MILHO GRAO', 'MILHO60', 'NO', '10059010', 'SC', 1, 1320);
insert into uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvecodbar, uvepesobruto, uvepesoliq,
                 uvedispven) values
  (13203, 'P', 'SACO 60KG', 'SC', 1, 1, '7890000132035', 60, 60, 'S');
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estcustocompra, estcustoreal, estqtdemin, estforalinha,
                 estcstpiscofinscod, estaprovcredicms, estdispven, estdispcomp) values
  (13203, 191, 0, 0, 0, 0, 10, 'N', '01', 'S', 'S', 'S');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn) values
  (191, 13203, 13201, 'P', 1, 'MILHO-SC');

insert into proserv (proservcod, proservdes, proservun, proservncm, proservvl) values
  (13204, 'CONSUMO DE ENERGIA ELETRICA', 'KWH', '27160000', 0),
  (13205, 'DEMANDA CONTRATADA', 'KW', '27160000', 0)
on conflict do nothing;

insert into menu values
  (13201, 'Entrada de Nota Fiscal de Produtor', 8, '508', 'formnfprod', 'S', 'N'),
  (13202, 'Entrada de Água/Energia Elétrica/Gás', 8, '509', 'formnfentradaaguaenergiagas', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formnfprod'), ('demo', 'S', 'S', 'S', 'formnfentradaaguaenergiagas');
