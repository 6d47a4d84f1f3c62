-- The payroll: two employees of the demo company with their pay values for
-- the simple and the complete payroll, a salaries account that every payroll
-- payable books to (collection type 2, bank slip), an advance of 400,00 to
-- the first employee this month, and an open simple payroll of this month to
-- mark, save and generate; both payroll screens in the demo menu.
insert into par (parcod, pardes, parfan, parsit) values
  (1231, 'MARIANA COSTA FOLHA', 'MARIANA', 'A'),
  (1232, 'RICARDO ALVES FOLHA', 'RICARDO', 'A')
  on conflict (parcod) do nothing;
insert into fun (funparcod, funempparcod, fundcad, funcentrocustocod, funfolhasalario, funfolhaadicional,
                 funfolhaajudacusto, funfolhadesconto, fungerarfolha, funfolhavlsalario, funfolhapercinsalubridade,
                 funfolhapercinss, funfolhapercfgts, funfolhapercvaletransp) values
  (1231, 191, current_date, 3, 2500, 200, 100, 50, 'S', 2500, 20, 9, 8, 6),
  (1232, 191, current_date, 3, 1800, 0, 0, 0, 'S', 1800, 0, 7.5, 8, 0)
  on conflict do nothing;

insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_tipo, contaapresentafluxocaixa) values
  (1231, '2.31', 'SALARIOS E ENCARGOS', 3, 'D', 'S')
  on conflict (conta_id) do nothing;
select setval('seq_conta', greatest((select max(conta_id) from conta), 1));
update confconta set confcontafolhacontacod = 1231, cfcfolhasalariocontacod = 1231,
                     cfcfolhainssfuncionariocontacod = 1231, cfcfolhainssempregadorcontacod = 1231,
                     cfcfolhavtempregadorcontacod = 1231, cfcfolhavrempregadorcontacod = 1231,
                     cfcfolhavaempregadorcontacod = 1231, cfcfolhafgtscontacod = 1231, cfcfolhatccod = 2
 where confcontacod = 1;

-- The advance: a voucher title of the employee with its live document.
insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprdemi, cprdlan, cprvt, cprfunparcod, cprobs,
                 cpr_cart_codigo, cprsta) values
  (191, nextval('seq_cpr191'), 'CRV', 1231, 1231, current_date, now(), 400, 353, 'ADIANTAMENTO SALARIAL', 1, 'A');
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta, cprpgparc) values
  (191, currval('seq_cpr191'), 1, date_trunc('month', current_date) + interval '9 days', 400, 1, 'E', '1 / 1');
insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docdlan, docdvenc, docv, doctccod, docdevparcod,
                 docnum, docparc) values
  (191, nextval('seq_doc'), 'CRV', 'LA', now(), now(), date_trunc('month', current_date) + interval '9 days', 400, 1,
   1231, 'ADIANT', '1 / 1');
insert into cde values (191, currval('seq_cpr191'), 1, currval('seq_doc'));

insert into folha (folhacod, folhacadusuparcod, folhacadhorario, folhades, folhames, folhaano, folhasta,
                   folhacontacod, folhatccod, folhadtvenc)
  select nextval('folha_folhacod_seq'), 353, now(),
         'Folha de ' || to_char(current_date, 'MM/YYYY'), extract(month from current_date),
         extract(year from current_date), 'A', 1231, 2, date_trunc('month', current_date) + interval '1 month 5 days'
   where not exists (select 1 from folha where folhames = extract(month from current_date)
                                            and folhaano = extract(year from current_date));
insert into folhai (folhaifolhacod, folhaifunparcod, folhaicentrocustocod, folhaisalario, folhaiadicional,
                    folhaiajudacusto, folhaidesconto, folhaiadiantsalario, folhaisalarioliq, folhaivalida)
  select folhacod, f.funparcod, 3, f.funfolhasalario, f.funfolhaadicional, f.funfolhaajudacusto, f.funfolhadesconto,
         a.adiant, f.funfolhasalario + f.funfolhaadicional + f.funfolhaajudacusto - f.funfolhadesconto - a.adiant, 'S'
    from folha
    join fun f on f.funparcod in (1231, 1232) and f.funempparcod = 191
    cross join lateral (select case when f.funparcod = 1231 then 400 else 0 end as adiant) a
   where folhames = extract(month from current_date) and folhaano = extract(year from current_date)
  on conflict do nothing;

insert into menu values
  (11231, 'Folha de Pagamento', 7, '4231', 'formfolhapagamento', 'S', 'N'),
  (11232, 'Folha de Pagamento Completa', 7, '4232', 'formfolhapagcompleta', 'S', 'N')
  on conflict do nothing;
insert into priv values
  ('demo', 'S', 'S', 'S', 'formfolhapagamento'),
  ('demo', 'S', 'S', 'S', 'formfolhapagcompleta')
  on conflict do nothing;
