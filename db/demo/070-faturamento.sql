-- What the counter's invoicing needs to try: a tax group of 18 % for the
-- products of the company, the instalment rules of the payment plans, the
-- customers' delivery towns and two batches of the soya oil, so that a
-- retail order finalised at the counter becomes an invoice with its ICMS,
-- batches and instalments.
insert into gt (gtcod, gtdes, gtcst, gtcstncontricms, gtcfopcod, gtcfopncontricms, gtaliqicms,
                gtaliqicmsncontricms, gtmodbcicms, gtmodbcicmsncontr, gtisento, gtisentoncontricms, gtmens) values
  (71, 'TRIBUTADO 18%', '000', '000', 5102, 5102, 18, 18, 3, 3, 'N', 'N', null);
select setval('seq_gt', greatest(71, (select max(gtcod) from gt)));
update est set estgtcode = 71, estgtcodi = 71, estgtcodecf = 71 where estempparcod = 191;
update pp set pptipo = 1, ppparc = plpgcondicao from plpg where plpgcod = ppcod;
update cli set climuncodent = parmuncod from par where parcod = cliparcod and climuncodent is null;
insert into lote (ltid, ltnumero, ltprocod, ltempparcod, ltestoque, ltvalidade, lotedes) values
  (nextval('lote_lotecod_seq'), 'OL2401', 353, 191, 600, current_date + 90, 'OLEO LOTE 2401'),
  (nextval('lote_lotecod_seq'), 'OL2402', 353, 191, 600, current_date + 180, 'OLEO LOTE 2402');

-- What the invoicing screens of a loading and of selected orders need to
-- try: the two demo orders approved with everything served, the second on a
-- loading with a truck and the first driver; the bank slip of the orders
-- linked to a bank, the company's default freight CIF, and a loading of its
-- own for every order invoiced by order.
update pv set pvsit = 'APROVADO', pvbloq = 'N', pvvltotalatecar = pvvltotal
 where pvempparcod = 191 and pvcod in (100000000, 100000001);
update pvi set pviqtdeatecar = pviqtdeate where pvipvempparcod = 191 and pvipvcod in (100000000, 100000001);
insert into ban (bancod, bandes) values (1, 'BANCO DO BRASIL') on conflict (bancod) do nothing;
update tc set tcban = 1 where tccod = 2 and tcban is null;
insert into vei (veicod, veides, veiplaca, veiativo, veimotcod, vei_capacidade)
  select 9701, 'CAMINHAO BAU', 'KLV1A23', 'A', min(motparcod), 8000 from mot;
insert into car (carcod, carempparcod, carnum, carsta, carveicod, carmotparcod, carcadhorario, carcadusuparcod,
                 car_conf_cega_liberado, carobs)
  select 9701, 191, coalesce(max(carnum), 0) + 1, 'MT', 9701, (select min(motparcod) from mot), now(), 353, 'N',
         'CARREGAMENTO DE DEMONSTRACAO'
    from car where carempparcod = 191;
insert into cars (carscarempparcod, carscarcod, carscarsta, carsdhi, carsobs, carsparcod)
  values (191, 9701, 'MT', now(), 'Carregamento montado.', 353);
update pv set pvcarcod = 9701 where pvempparcod = 191 and pvcod = 100000001;
select setval('car_carcod_seq', greatest(9701, (select last_value from car_carcod_seq)));
update conf set conf_tipo_frete_padrao = 0, confcarregpvsta = 'A' where confempparcod = 191;
