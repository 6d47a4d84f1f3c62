-- Stock transfers: the transfer screen in the stock menu. The company 191
-- transfers to its Campinas branch (the branch of the tax rules' demo) under
-- operation 231, whose entry at the branch is operation 239; the branch
-- stocks every product of the company, at zero. Try it: "Novo", origin 191,
-- destination the branch, operation 231, a product and its quantity, Enter,
-- then "Gravar"; the tab "Consulta" totals what went out.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfsit, opnfcfopcode,
                  opnfcfopcodi, opnfpis_cst, opnfestpend, opnfbloqest, opnf_nao_mov_est)
values (239, 'ENTRADA DE TRANSFERENCIA ENTRE FILIAIS', 'NF', 'E', 'TF', 'GC', 1, 'A', 1152, 2152, '50', 'N', 'S', 'N')
on conflict (opnfcod) do nothing;
update opnf set opnfcorresp = 239 where opnfcod = 231 and coalesce(opnfcorresp, 0) = 0;
-- The transfer's invoices are numbered on the company's plain-paper layout.
update eol set eollaycod = 41 where eolempparcod = 191 and eolopnfcod = 231 and eollaycod is null;
insert into tribtransf (tribtransforigempparcod, tribtransfdestempparcod, tribtransfprincopnfcod)
select 191, empparcod, 231 from emp where empmatrizempparcod = 191
on conflict (tribtransforigempparcod, tribtransfdestempparcod) do nothing;
insert into est (estprocod, estempparcod, estqtde, estqtdecont, estqtderes, estqtdebloq, estqtdepend, estqtdediverg,
                 estcustoreal, estcstpiscofinscod, estforalinha, estusacontrolelote)
select e.estprocod, f.empparcod, 0, 0, 0, 0, 0, 0, e.estcustoreal, e.estcstpiscofinscod, 'N', e.estusacontrolelote
  from est e cross join emp f
 where e.estempparcod = 191 and f.empmatrizempparcod = 191
on conflict (estprocod, estempparcod) do nothing;
insert into menu values (1241, 'Transferência entre Filiais', 12, '941', 'formtransestoque', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('demo', 'S', 'S', 'S', 'formtransestoque')
on conflict (privusulogin, privmenuform) do nothing;
