-- Demo data of saving a goods entry: a coffee roaster that sells the
-- company one product in boxes and in packs, the entry tax rule that gives
-- purchase operation 251 its CFOP for that supplier's products, a three
-- instalment payment plan. The company counts
-- its entries blind, so that a saved entry shows up on the blind count
-- screen (menu 504), where its barcodes can be counted and approved.

insert into par (parcod, parcnpjcpf, parierg, pardes, parfan, parrua, parnro, parbai, parmuncod, parcep,
                 pardddfone, parfone, paremail, parsit, parpaiscod, parcontricms, parconsfinal) values
  (12701, '12701270000109', '127012701129', 'TORREFACAO SERRA AZUL LTDA', 'CAFE SERRA AZUL', 'RUA DOS CAFEZAIS',
   '1270', 'DISTRITO INDUSTRIAL', 2, '13065100', '19', '32701270', 'vendas@serraazul.demo', 'A', 1058, 'S', 'N');
insert into forn (forparcod, forpze, formargsegest, fortforcod, fortf, fortccod, forcpg)
values (12701, 5, 5, 'CO', 'C', 2, '30;60;90');

insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgdisp, plpgnegociado, plpgdispfv,
                  plpgpercfin) values
  (12703, '30/60/90 DIAS', '30;60;90', 3, 60, 'S', 'N', 'N', 0);

-- Coffee in boxes of 10 packs (how it is bought) and in single packs.
insert into pro (procod, prodes, prodesreduzida, proref, protipo, proncm, proun, promarcascod) values
  (12702, 'CAFE TORRADO E MOIDO 500G', 'CAFE T/M 500G', 'CAF5', 'NO', '09012100', 'CX', 1);
insert into uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvecodbar, uvepesobruto, uvepesoliq,
                 uvedispven) values
  (12702, 'P', 'CAIXA 10X500G', 'CX', 10, 10, '7890000127028', 5.3, 5, 'S'),
  (12702, 'A', 'PACOTE 500G', 'PC', 1, 1, '7890000127035', 0.52, 0.5, 'S');
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estcustocompra, estcustoreal, estqtdemin, estforalinha,
                 estcstpiscofinscod, estaprovcredicms, estdispven) values
  (12702, 191, 200, 200, 14.20, 14.60, 40, 'N', '01', 'S', 'S');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn) values
  (191, 12702, 12701, 'P', 10, 'SA-500'), (191, 191, 12701, 'A', 6, 'SA-ARZ'), (191, 272, 12701, 'A', 10, 'SA-FJC');
insert into preco (precocadusuparcod, precocadhorario, precolpcod, precoprocod, precodisp,
                   precovlvendaatual, precovlvendafuturo, precomargideal) values
  (272, now(), 1, 12702, 'S', 19.90, 19.90, 30);

-- Bought inside the state: CFOP 1102, ICMS 18% with full credit. The rice
-- and beans may come from this supplier too.
insert into tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod, tribentropnfcod, tribentraliqicms,
                      tribentraliqicmsst, tribentriva, tribentrcfopcod, tribentrcsticms) values
  (191, 12702, 12701, 251, 18, 0, 0, 1102, '00'),
  (191, 191, 12701, 251, 18, 0, 0, 1102, '00'),
  (191, 272, 12701, 251, 18, 0, 0, 1102, '00'),
  (191, 191, 868, 251, 18, 0, 0, 1102, '00'),
  (191, 272, 868, 251, 18, 0, 0, 1102, '00')
on conflict (tribentrempparcod, tribentrprocod, tribentrforparcod, tribentropnfcod) do nothing;

-- An entry whose purchase cost is more than 10% away from the product's
-- stored cost is refused.
update conf set confusaentradacega = 'S', confdifcustoentrada = 10 where confempparcod = 191;
