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
