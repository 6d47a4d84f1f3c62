-- Demo data of the letters of extended due dates: a supplier's entry invoice
-- of today whose goods came late, its payment dates pushed back 5 days: the
-- two original instalments replaced ('D') by two open ones that keep their
-- codes in cprpgcodo.

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdsai, nfdlan, nfvl,
                nfqtdediasp) values
  (912401, 191, 868, 12401, '1', 251, 'NA', current_date - 10, current_date - 9, now(), 1000, 5)
on conflict do nothing;
insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi,
                 cprdlan, cprvt, cprsta) values
  (191, 912401, 'CPF', 'MA', 868, 868, 12401, '1', current_date - 10, now(), 1000, 'A')
on conflict do nothing;
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta, cprpgcodo,
                   cprpgparc) values
  (191, 912401, 1, current_date + 20, 500, 2, 'D', null, '1 / 2'),
  (191, 912401, 2, current_date + 50, 500, 2, 'D', null, '2 / 2'),
  (191, 912401, 3, current_date + 25, 500, 2, 'A', 1, '1 / 2'),
  (191, 912401, 4, current_date + 55, 500, 2, 'A', 2, '2 / 2')
on conflict do nothing;
