-- What the invoice query, the accumulated sales, the print, reprint and
-- draft of invoices, the delivery list and the daily invoicing report need
-- to try: a sale of today to the customer BOM PRECO, numbered by layout 41,
-- on a loading invoiced today, with its NF-e authorised and not printed yet;
-- a customer return of part of it, so that the query draws the sale purple
-- with the return's number; an address of the customer with its
-- institution; and the menu entries of the six screens.
insert into car (carcod, carempparcod, carnum, carsta, carveicod, carmotparcod, carcadhorario, carcadusuparcod,
                 car_conf_cega_liberado, carobs)
  select 10401, 191, coalesce(max(carnum), 0) + 1, 'FT', 9701, (select min(motparcod) from mot), now(), 353, 'N',
         'CARREGAMENTO FATURADO DE DEMONSTRACAO'
    from car where carempparcod = 191;
insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi, carsobs, carsparcod) values
  (191, 10401, 'MT', now() - interval '1 hour', 'Carregamento montado.', 353),
  (191, 10401, 'FT', now(), 'Carregamento faturado.', 353);
select setval('car_carcod_seq', greatest(10401, (select last_value from car_carcod_seq)));

-- The sale's number lies far above what the demo's own invoicing of layout
-- 41 will reach, whose sequence stays as it was.
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, nfdemi, nfdtemi,
                nfcadhorario, nfdlan, nfvc, nfvlpro, nfrcaparcod, nfpvcarcod, nfplpgcod, nftccod, nfobs, nfcadusuparcod)
values (nextval('nf_nfcod_seq'), 191, 515, 10401, '1', 211, 'FT', 'NF', current_date, now(), now(), now(), 472.80,
        472.80, 434, 10401, 1, 2, 'VENDA DE DEMONSTRACAO', 353);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiuvemult, nfiqtde, nfivt, nfivltabunit, nfivlunit,
                 nficre, nfigtcfopcod, nfigtcst, nfialiqicms)
select currval('nf_nfcod_seq'), i.pro, u.uvecod, u.uveun, u.uvemult, i.qtde, i.total, i.total / i.qtde,
       i.total / i.qtde, i.custo, 5102, '000', 18
  from (values (191, 4, 269.60, 3.75), (353, 6, 203.20, 4.90)) i(pro, qtde, total, custo)
  join uve u on u.uveprocod = i.pro and u.uvetipo = 'P';
insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod)
  select 191, 515, nfnum, nfserie, 'FT', now(), '', 353 from nf where nfcod = currval('nf_nfcod_seq');
insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie, nfesituacao, nfe_infprot_nprot)
  select nfcod, 191, 515, nfnum, nfserie, 'AUTORIZADO', '135260000010401' from nf where nfcod = currval('nf_nfcod_seq');

-- One box of the oil comes back the same day (the customer's return of the
-- goods entry's demo).
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, nfdemi, nfdtemi,
                nfcadhorario, nfdlan, nfvc, nfvlpro, nfrcaparcod, nfdevolnfcod, nfdevolnum, nfdevolserie,
                nfcadusuparcod)
  select nextval('nf_nfcod_seq'), 191, 515, 10401, 'D', 252, 'FT', 'NF', current_date, now(), now(), now(), 33.87,
         33.87, 434, nfcod, nfnum, nfserie, 353
    from nf where nfcod = currval('nf_nfcod_seq');
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuveun, nfiuvemult, nfiqtde, nfivt, nfivltabunit, nfivlunit,
                 nficre, nfigtcfopcod, nfigtcst, nfialiqicms)
select currval('nf_nfcod_seq'), 353, u.uvecod, u.uveun, u.uvemult, 1, 33.87, 33.87, 33.87, 4.90, 1202, '000', 18
  from uve u where u.uveprocod = 353 and u.uvetipo = 'P';

insert into cliend (cliendcliparcod, cliendseq, cliendtipo, cliendrua, cliendnro, cliendbai, cliendmuncod,
                    cliendinstituicao, cliendinvestidor)
  values (515, 10401, 'E', 'RUA BARAO DE JAGUARA', '1200', 'CENTRO', 2, 'BANCO DO BRASIL', 'FUNDO REGIONAL');

insert into menu values
  (10401, 'Consultar Nota Fiscal', 11, '8401', 'frmconsultanf', 'S', 'N'),
  (10402, 'Vendas Acumuladas', 10, '7401', 'formvenacumulada', 'S', 'N'),
  (10403, 'Imprimir Notas Fiscais de Venda', 9, '6401', 'formimprnf', 'S', 'N'),
  (10404, 'ReImprimir Notas Fiscais de Venda', 9, '6402', 'formreimprnf', 'S', 'N'),
  (10405, 'Imprimir Rascunho', 9, '6403', 'formimprrascnf', 'S', 'N'),
  (10406, 'Imprimir Romaneios de Entrega', 9, '6404', 'formimprrom', 'S', 'N'),
  (10407, 'Relatório de Faturamento Diário', 9, '6405', 'formrelfatdia', 'S', 'N');
insert into priv values
  ('demo', 'S', 'S', 'S', 'frmconsultanf'),
  ('demo', 'S', 'S', 'S', 'formvenacumulada'),
  ('demo', 'S', 'S', 'S', 'formimprnf'),
  ('demo', 'S', 'S', 'S', 'formreimprnf'),
  ('demo', 'S', 'S', 'S', 'formimprrascnf'),
  ('demo', 'S', 'S', 'S', 'formimprrom'),
  ('demo', 'S', 'S', 'S', 'formrelfatdia');
