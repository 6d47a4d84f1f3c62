-- What "Venda Futura" needs to try: a future-delivery sale operation and the
-- delivery operation, both numbered by the plain-paper layout 41; the sale's
-- CFOP 5922 delivered as 5117 and the PIS/COFINS CST 01 of the company's
-- regime delivered as 49; one future-delivery sale of 7 boxes of product 191
-- to customer 515, with its NF-e row and the customer's stock record of the
-- boxes; and the screen in the movement menu of the demo user.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcfop,
                  opnfcpr, opnfcv, opnfcped, opnfgt, opnfsit, opnfusaentregafutura) values
  (7160, 'VENDA PARA ENTREGA FUTURA', 'NF', 'S', 'VE', 'GC', 1, 6, 'N', 'N', 'N', 'N', 'N', 'A', 'S'),
  (7161, 'ENTREGA DE VENDA FUTURA', 'NF', 'S', 'SR', 'GC', 1, 6, 'N', 'N', 'N', 'N', 'N', 'A', 'S');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 7160, 41, 'S'), (191, 7161, 41, 'S');
insert into cfop (cfopcod, cfopdes) values (5117, 'REMESSA DE VENDA PARA ENTREGA FUTURA') on conflict do nothing;
insert into cfop (cfopcod, cfopdes, cfop_devolucao) values (5922, 'VENDA PARA ENTREGA FUTURA', 5117)
  on conflict do nothing;
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_descricao, cstpiscofins_cstdevol)
  values ('01', 1, 'OPERACAO TRIBUTAVEL', '49') on conflict do nothing;

insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nftipoemissao, nfdemi, nfdtemi,
                nfdsai, nfvc, nfvlpro, nfobs, nfrcaparcod)
values (nextval('nf_nfcod_seq'), 191, 515, 9860, '9', 7160, 'FT', 'P', current_date, now(), current_date, 1254.40,
        1254.40, 'VENDA PARA ENTREGA FUTURA', 434);
insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie)
  values (currval('nf_nfcod_seq'), 191, 515, 9860, '9');
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiuvedes,
                 nfiuveun, nfiuvemult, nfipuvemult, nfiqtde, nfivlunit, nfivl, nficfopcod, nficstcod,
                 nficstpiscofinscod)
select currval('nf_nfcod_seq'), 191, 515, 9860, '9', 191, u.uvecod, u.uvedes, u.uveun, u.uvemult, u.uvemult, 7,
       179.20, 1254.40, 5922, '000', '01'
  from uve u where u.uveprocod = 191 and u.uvetipo = 'P';
insert into estcli (estcliparcod, estcliprocod, estcliuvecod, estcliest)
select 515, 191, u.uvecod, 7 from uve u where u.uveprocod = 191 and u.uvetipo = 'P' on conflict do nothing;

insert into menu values (7160, 'Entrega de Venda Futura', 3, '7160', 'formvendfut', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formvendfut');
