-- What the service invoices need to try: two services, an operation of
-- services that generates receivables with ISSQN (its own tax group at 5 %)
-- and PIS/COFINS, a managerial one effected at once, both numbered with the
-- NF-e of layout 41, register 1 for the automatic effectivation, and a
-- service invoice of customer 515 of 250.00 in two instalments, open to be
-- invoiced.
insert into proserv (proservcod, proservdes, proservun, proservncm, proservvl) values
  (9761, 'MANUTENCAO DE EQUIPAMENTO', 'UN', '00000000', 150),
  (9762, 'INSTALACAO', 'UN', '00000000', 100)
on conflict do nothing;
insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (5933, 'PRESTACAO DE SERVICO TRIBUTADO PELO ISSQN', 'S', 'E')
on conflict do nothing;
insert into gt (gtcod, gtdes, gtcstcod, gtaliqicms, gtcfopcod, gtaliqissqn) values
  (7601, 'SERVICOS ISSQN 5%', '41', 0, 5933, 5)
on conflict do nothing;
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnf_conta_id, opnfcpr,
                  opnfcfop, opnfcfopcode, opnfcfopcodi, opnfgt, opnfgtcode, opnfgtcodi, opnfpiscofins, opnfpis,
                  opnfcofins, opnfpis_cst, opnfcofins_cst) values
  (7610, 'PRESTACAO DE SERVICO', 'SE', 'S', 'SE', 'GC', 'A', 1, 'S', 'S', 5933, 6933, 'S', 7601, 7601, 'S', 1.65,
   7.6, '01', '01'),
  (7611, 'SERVICO GERENCIAL', 'SE', 'S', 'SE', 'G', 'A', 1, 'S', 'S', 5933, 6933, 'S', 7601, 7601, 'N', null, null,
   null, null);
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (191, 7610, 41), (191, 7611, 41);
update conf set confcxefetautomatica = 1 where confempparcod = 191 and coalesce(confcxefetautomatica, 0) <= 0;
insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servtccod, servvltotal, servvldesc,
                  servtipofrete, servdtemi, servdtlanc, servcadusuparcod, servcadhorario, servobs)
  values (nextval('serv_servcod_seq'), 191, 'AA', 515, 7610, 2, 250, 0, '9', current_date, current_date, 353, now(),
          'SERVICO DE DEMONSTRACAO');
insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde, servivltotal, servdtlanc)
  values (191, currval('serv_servcod_seq'), 9761, 1, 150, current_date),
         (191, currval('serv_servcod_seq'), 9762, 1, 100, current_date);
insert into servplpg (servplpgpvcod, servplpgparc, servplpgtccod, servplpgv, servplpgdtvenc)
  values (currval('serv_servcod_seq'), 1, 2, 125, current_date + 30),
         (currval('serv_servcod_seq'), 2, 2, 125, current_date + 60);
