-- Write-off and renegotiation of receivables: the screens in the demo menu,
-- interest suggested on the write-off list at the company's rates, the
-- demo user's renegotiation limits, a late receivable and a payable of the
-- cashier's partner record, and a credit balance of the first demo customer
-- to consume in a renegotiation.
update conf set conf_sug_valor_juros = 'S', conf_tx_juros = coalesce(conf_tx_juros, 3),
                conf_mora = coalesce(conf_mora, 2)
 where confempparcod = 191;
update usu set usu_ren_ef_juros = 10, usu_ren_ef_desc = 5 where usulogin in ('kelvora', 'demo');

insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdvenc, docv, doctccod,
                 docnum, docdevparcod, doc_conta_id, doc_notafiscal, docparc, docdvenco, docdemi, docprovisionado)
values (191, 10801, 'CRC', 'LA', now(), 0, current_date - 40, current_date - 10, 320, 1, 'DEMO-ATRASO', 353, 1,
        '10801', '1/1', current_date - 10, current_date - 40, 'N'),
       (191, 10802, 'CPF', 'LA', now(), 0, current_date - 5, current_date + 5, 180, 1, 'DEMO-PAGAR', 353, 2,
        '10802', '', current_date + 5, current_date - 5, 'S')
on conflict do nothing;
insert into docs select docempparcod, doccod, docsta, docdsta, 0 from doc where doccod in (10801, 10802)
  on conflict do nothing;
select setval('seq_doc', greatest((select max(doccod) from doc), 1));

insert into clicred (clicredcod, clicredcliparcod, clicredv, clicreddlanc, clicredfunparcod, clicredtipo, clicredobs)
select 10801, c.cliparcod, 100, now(), 272, 'C', 'CREDITO DE DEMONSTRACAO'
  from (select cliparcod from cli order by cliparcod limit 1) c
on conflict do nothing;
select setval('seq_clicred', greatest((select max(clicredcod) from clicred), 1));

insert into menu values
  (10801, 'Baixa de Títulos a Receber', 7, '4191', 'formbairec', 'S', 'N'),
  (10802, 'Baixa de Títulos a Pagar', 7, '4192', 'formbaipag', 'S', 'N'),
  (10803, 'Estorno de Baixas a Receber', 7, '4193', 'formbaiestrec', 'S', 'N'),
  (10804, 'Renegociação de Títulos a Receber', 7, '4194', 'formrendocrec', 'S', 'N')
  on conflict do nothing;
insert into priv values
  ('demo', 'S', 'S', 'S', 'formbairec'),
  ('demo', 'S', 'S', 'S', 'formbaipag'),
  ('demo', 'S', 'S', 'S', 'formbaiestrec'),
  ('demo', 'S', 'S', 'S', 'formrendocrec')
  on conflict do nothing;
