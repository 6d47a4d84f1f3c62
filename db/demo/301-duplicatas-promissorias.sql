-- What the trade-bill, promissory-note and loading-listing screens need to
-- try: loading 16101 of the delivery-list demo mapped once, so that
-- "Listagem de Carregamentos" offers it with its customers and items; the
-- collection type 16201 "DUPLICATA" ('DP'); invoice 161013 of BOM PRECO in
-- that loading, sold by JOSE CARLOS, with a title of two trade-bill
-- instalments; BOM PRECO's billing address. "Imprimir Duplicatas" and
-- "Imprimir Promissórias" with "Não Efetivados" list those instalments.
insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tccancdoc, tclancx) values
  (16201, 'DUPLICATA', 'DP', 'N', 'N', 'S') on conflict do nothing;
insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi, carsobs, carsparcod) values
  (191, 16101, 'MP', timestamp '2026-01-15 12:00', 'Carregamento mapeado.', 353);

-- Promissory notes are printed to the billing address.
update cli set climuncodcob = p.parmuncod, cliruacob = p.parrua || ', ' || p.parnro, clibaicob = p.parbai,
               clicepcob = p.parcep
  from par p
 where p.parcod = cli.cliparcod and cli.cliparcod = 515 and cli.climuncodcob is null;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfespecie, nfdemi, nfdtemi,
                nfcadhorario, nfdlan, nfvc, nfvlpro, nfrcaparcod, nfpvcarcod, nfmotcod, nfplpgcod, nftccod,
                nfcadusuparcod)
  select nextval('nf_nfcod_seq'), 191, 515, 161013, '1', 211, 'FT', 'NF', date '2026-01-15',
         timestamp '2026-01-15 17:05', timestamp '2026-01-15 17:05', timestamp '2026-01-15 17:05', 420.00, 420.00,
         434, 16101, (select min(motparcod) from mot), 2, 16201, 353;
insert into cpr (cprcod, cprempparcod, cprtipo, cprdocnum, cprdocserie, cprparcod, cprdevparcod, cprrcaparcod,
                 cprnfcod, cpr_notafiscal, cprdlan, cprdemi, cprvt)
  select nextval('seq_cpr191'), 191, 'CRC', nfnum, nfserie, nfparcod, nfparcod, 434, nfcod, '161013', nfcadhorario,
         nfdemi, nfvc
    from nf where nfempparcod = 191 and nfnum = 161013 and nfserie = '1';
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgtccod, cprpgdvenc, cprpgv, cprpgsta)
  select cprcod, 191, p.parcela, 16201, date '2026-01-15' + 30 * p.parcela, 210.00, 'A'
    from cpr, (values (1), (2)) p(parcela)
   where cprempparcod = 191 and cprtipo = 'CRC' and cprdocnum = 161013 and cprdocserie = '1';
