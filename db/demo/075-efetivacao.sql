-- The settlement of a delivered loading ("Efetivação de Carregamento"): the
-- demo user's employee settles on the general cash register; the change
-- given back is posted on an account of its own; a loading delivered
-- yesterday by the first demo driver holds a sale to MERCADO BOM PRECO with
-- its receivable in two instalments (cash and bank slip) and a remittance
-- without receivable to SUPERMERCADO CENTRAL; the routine in the finance menu.
update fun set funcxcod = 1 where funparcod = 353;

insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_tipo, contaapresentafluxocaixa) values
  (51, '2.51', 'TROCO DE EFETIVACAO', 3, 'S', 'N')
  on conflict (conta_id) do nothing;
update conf set confcontatroco = 51 where confempparcod = 191;

insert into car (carcod, carempparcod, carnum, carsta, carmotparcod, carcadhorario, carcadusuparcod, carobs,
                 car_conf_cega_liberado)
select nextval('car_carcod_seq'), 191, coalesce((select max(carnum) from car where carempparcod = 191), 0) + 1, 'AT',
       (select min(motparcod) from mot), now() - interval '1 day', 353, 'ENTREGA DA ROTA CENTRO', 'S';

-- The sale, series '9' (no layout numbers it), with its receivable.
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdtemi, nfvc, nfvl, nfvlpro,
                nftccod, nfplpgcod, nfrcaparcod, nfcarcod, nfpvcarcod)
values (nextval('nf_nfcod_seq'), 191, 515, 9001, '9', 211, 'FT', current_date - 1, now() - interval '1 day', 500, 500,
        500, 2, 2, 434, currval('car_carcod_seq'), currval('car_carcod_seq'));
insert into cpr (cprcod, cprempparcod, cprtipo, cprmodg, cprdocnum, cprdocserie, cprparcod, cprdevparcod, cprrcaparcod,
                 cprnfcod, cprdemi, cprdlan, cprvt, cpr_conta_id, cpr_cc_id, cpr_cart_codigo, cpr_notafiscal)
values (nextval('seq_cpr191'), 191, 'CRC', 'FT', 9001, '9', 515, 515, 434, currval('nf_nfcod_seq'),
        current_date - 1, now() - interval '1 day', 500, 1, 6, 1, '9001');
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgparc, cprpgtccod, cprpgdvenc, cprpgdvenco, cprpgv,
                   cprpgsta, cprpg_d_lanc, cprpg_d_competencia) values
  (currval('seq_cpr191'), 191, 1, '1/2', 1, current_date, current_date, 250, 'A', now(), now()),
  (currval('seq_cpr191'), 191, 2, '2/2', 2, current_date + 30, current_date + 30, 250, 'A', now(), now());

-- The remittance, settled by the confirmation alone.
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, nfdtemi, nfvc, nfvl, nfvlpro,
                nfrcaparcod, nfcarcod, nfpvcarcod)
values (nextval('nf_nfcod_seq'), 191, 604, 9002, '9', 270, 'FT', current_date - 1, now() - interval '1 day', 80, 80, 80,
        434, currval('car_carcod_seq'), currval('car_carcod_seq'));

insert into menu values (1071, 'Efetivação de Carregamento', 7, '413', 'formef', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formef');
