-- What the CT-e screens need to try: the company's CT-e configuration
-- (homologation, São Paulo), the freight operation with its tax groups,
-- numbered in the company's invoice layout, and one CT-e entered ("AA")
-- over an authorised invoice of the demo customer, with one instalment,
-- ready to be numbered and sent from the transmission screen.
insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (5353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL', 'S', 'E'),
  (6353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL', 'S', 'I')
  on conflict do nothing;
insert into gt (gtcod, gtdes, gtcstcod, gtcfopcod, gtaliqicms, gtpercredbc) values
  (2701, 'FRETE ESTADUAL', '20', 5353, 12, 20), (2702, 'FRETE INTERESTADUAL', '20', 6353, 12, 20)
  on conflict do nothing;
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcpr, opnfgtcode,
                  opnfgtcodi, opnfsit) values
  (2701, 'PRESTACAO DE SERVICO DE TRANSPORTE', 'CT', 'S', 'CT', 'C', 1, 'S', 2701, 2702, 'A')
  on conflict do nothing;
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (191, 2701, 41) on conflict do nothing;
insert into confcte (confcteempparcod, confcte_dir_arq_xml, confcte_cert_num_serie, confcte_nfe_uf, confcte_ambiente)
values (191, '/tmp/kelvora/cte', '', 'SP', 2) on conflict do nothing;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfdemi, nfdtemi,
                nfdsai, nfvc, nfvlpro, nfvl, nfobs)
values (nextval('nf_nfcod_seq'), 191, 515, 9870, '9', 211, 'FT', 'P', current_date, now(), current_date, 1500.00,
        1500.00, 1500.00, 'NOTA COM FRETE EM CT-E');
insert into nfe (nfenfcod, nfenfempparcod, nfechave, nfe_infprot_nprot)
values (currval('nf_nfcod_seq'), 191, '35260311222333000181550090000098701000098706', '135260000098706');
insert into cte (ctecod, cteempparcod, ctenum, cteserie, ctesta, ctedtemi, ctedtsai, cteopnfcod, ctemodelo, ctevl,
                 ctecstcod, ctepercredbcicms, ctevlicms, ctebcicms, ctealiqicms, ctecfopcod, ctedestparcod,
                 cterespseguro, ctevlmerc, ctetccod)
values (nextval('cte_ctecod_seq'), 191, 0, '0', 'AA', current_date, current_date, 2701, '57', 150.00, 20, 20, 3.60,
        150.00, 12, 5353, 515, 0, 1500.00, 1);
update nf set nfctecod = currval('cte_ctecod_seq') where nfcod = currval('nf_nfcod_seq');
insert into ctexml (ctexmlctecod) values (currval('cte_ctecod_seq'));
insert into cteplpg (cteplpgctecod, cteplpgparc, cteplpgtccod, cteplpgv, cteplpgdtvenc)
values (currval('cte_ctecod_seq'), 1, 1, 150.00, current_date + 30);

-- The CT-e screen and the CT-e listing in the demo user's menu.
insert into menu values
  (9700, 'CT-E', 9700, '0', '', 'S', 'N'),
  (9701, 'Conhecimento de Transporte', 9700, '001', 'formcte', 'S', 'N'),
  (9702, 'Relatório de CT-e de Saída', 9700, '002', 'formrelctesaida', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
select 'demo', 'S', 'S', 'S', f from unnest(array['formcte', 'formrelctesaida']) f
on conflict do nothing;
