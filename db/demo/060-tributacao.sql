-- What a new user needs to try the tax-rule screens: the NCMs and
-- departments of the demo products (the rule screens list products of a
-- registered NCM and department), tax groups with the company's ICMS rules
-- for its state by NCM and one product's own rule, the CST register, the
-- entry CFOPs, operation, groups and rules of the company's suppliers, a tax
-- benefit with a rule, a branch of the company with the transfer operation
-- of both, and the demo user's menu and rights. Rows another demo file may
-- already hold are left as they are.

insert into ncm (ncmnum, ncmdes) values
  ('10063021', 'ARROZ SEMIBRANQUEADO OU BRANQUEADO, NAO PARBOILIZADO, POLIDO OU BRUNIDO'),
  ('07133319', 'FEIJAO COMUM PRETO OU DE OUTRAS CORES'),
  ('15079011', 'OLEO DE SOJA REFINADO EM RECIPIENTES COM CAPACIDADE INFERIOR OU IGUAL A 5 L'),
  ('22021000', 'AGUAS, INCLUIDAS AS MINERAIS E AS GASEIFICADAS, ADICIONADAS DE ACUCAR')
on conflict (ncmnum) do nothing;

insert into depp (deppcod, deppdes) values (1, 'ALIMENTOS'), (2, 'BEBIDAS') on conflict (deppcod) do nothing;
select setval('seq_depp', greatest((select max(deppcod) from depp), 1));
update pro set prodeppcod = case when procod = 434 then 2 else 1 end where prodeppcod is null;

-- Tax groups and the ICMS inside São Paulo by NCM; beans are exempt by
-- their own rule.
insert into gt (gtcod, gtdes, gtcstcod, gtaliqicms, gtcfopcod, gtisento) values
  (1, 'TRIBUTADO 18%', '00', 18, 5102, 'N'), (2, 'ISENTO', '40', 0, 5102, 'S'),
  (3, 'SUBSTITUICAO TRIBUTARIA', '60', 18, 5102, 'N')
on conflict (gtcod) do nothing;
select setval('seq_gt', greatest((select max(gtcod) from gt), 1));
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod)
select emp.empregtribcod, 'SP', 'SP', pro.proncm, case when pro.proncm = '22021000' then 3 else 1 end
  from emp, pro
 where emp.empparcod = 191
on conflict (tribregtribcod, tribuforig, tribufdest, tribncm) do nothing;
insert into tribpro (tribproregtribcod, tribprouforig, tribproufdest, tribproprocod, tribprogtcod) values
  (1, 'SP', 'SP', 272, 2)
on conflict (tribproregtribcod, tribprouforig, tribproufdest, tribproprocod) do nothing;

-- The ICMS tax situations.
insert into cst (cstcod, cstorigem, csttributacao) values
  ('00', '', 'TRIBUTADA INTEGRALMENTE'),
  ('10', '', 'TRIBUTADA E COM COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA'),
  ('20', '', 'COM REDUCAO DE BASE DE CALCULO'),
  ('40', '', 'ISENTA'),
  ('41', '', 'NAO TRIBUTADA'),
  ('51', '', 'DIFERIMENTO'),
  ('60', '', 'ICMS COBRADO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA'),
  ('90', '', 'OUTRAS')
on conflict (cstcod) do nothing;

-- Purchases: the entry CFOPs, the purchase operation, the entry groups and
-- the rules of the suppliers' products.
insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (1102, 'COMPRA PARA COMERCIALIZACAO', 'E', 'E'),
  (2102, 'COMPRA PARA COMERCIALIZACAO', 'E', 'I'),
  (1403, 'COMPRA PARA COMERCIALIZACAO EM OPERACAO COM MERCADORIA SUJEITA AO REGIME DE SUBSTITUICAO TRIBUTARIA',
   'E', 'E')
on conflict (cfopcod) do nothing;
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfsit) values
  (221, 'COMPRA DE MERCADORIA', 'NF', 'E', 'CO', 'GC', 2, 'A')
on conflict (opnfcod) do nothing;
insert into gtentr (gtentrcod, gtentr_des, gtentr_aliqicms, gtentr_isento, gtentr_cfopcod, gtentr_cst, gtentr_modbcicms,
                    gtentr_aliqicmsret, gtentr_aliqiva, gtentr_modbcicmsret, gtentr_mens) values
  (1, 'COMPRA DENTRO DO ESTADO', 18, 'N', 1102, '00', 3, 0, 0, 0, ''),
  (2, 'COMPRA COM SUBSTITUICAO TRIBUTARIA', 18, 'N', 1403, '60', 3, 18, 40, 4, 'ICMS RETIDO PELO FORNECEDOR')
on conflict (gtentrcod) do nothing;
select setval('seq_gtentr', greatest((select max(gtentrcod) from gtentr), 1));
insert into tribentr (tribentrempparcod, tribentrprocod, tribentrforparcod, tribentropnfcod, tribentraliqicms,
                      tribentraliqicmsst, tribentriva, tribentrcfopcod, tribentrcsticms) values
  (191, 191, 868, 221, 18, 0, 0, 1102, '00'),
  (191, 272, 868, 221, 18, 0, 0, 1102, '00'),
  (191, 434, 949, 221, 18, 18, 40, 1403, '60')
on conflict (tribentrempparcod, tribentrprocod, tribentrforparcod, tribentropnfcod) do nothing;

-- A tax benefit, with a rule of the rice under it.
insert into benef (benefcod, benefdes, benefredaliqentrada, benefredaliqsaida) values
  (1, 'CREDITO OUTORGADO', 0, 10)
on conflict (benefcod) do nothing;
select setval('benef_benefcod_seq', greatest((select max(benefcod) from benef), 1));
insert into tribbenef (tribbenefregtribcod, tribbenefuforig, tribbenefufdest, tribbenefbenefcod, tribbenefprocod,
                       tribbenefgtcod) values
  (1, 'SP', 'SP', 1, 191, 2)
on conflict (tribbenefregtribcod, tribbenefuforig, tribbenefufdest, tribbenefbenefcod, tribbenefprocod) do nothing;

-- A branch of the company in Campinas, numbered as the partner register
-- numbers (two check digits), with the sequences the program creates for a
-- new company; both may use the transfer operation.
create or replace function pg_temp.codigo_filial_com_dv(codigo integer) returns integer language plpgsql as $$
declare
  texto text := codigo::text;
  soma integer;
  peso integer;
  resto integer;
begin
  for volta in 1..2 loop
    soma := 0;
    peso := 2;
    for i in reverse length(texto)..1 loop
      soma := soma + (ascii(substr(texto, i, 1)) - 48) * peso;
      peso := case when peso = 8 then 2 else peso + 1 end;
    end loop;
    resto := soma % 11;
    texto := texto || (case when resto < 2 then 0 else 11 - resto end)::text;
  end loop;
  return texto::integer;
end $$;
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfsit) values
  (231, 'TRANSFERENCIA ENTRE FILIAIS', 'NF', 'S', 'TF', 'GC', 1, 'A')
on conflict (opnfcod) do nothing;
do $$
declare
  filial integer := pg_temp.codigo_filial_com_dv(nextval('seq_par')::integer);
begin
  insert into par (parcod, parcnpjcpf, pardes, parfan, parrua, parnro, parbai, parmuncod, parcep, parsit, parpaiscod,
                   parcontricms, parconsfinal)
  values (filial, '11222333000262', 'KELVORA DISTRIBUIDORA DEMONSTRACAO LTDA', 'KELVORA FILIAL CAMPINAS',
          'RUA BARAO DE JAGUARA', '900', 'CENTRO', 2, '13015001', 'A', 1058, 'S', 'N');
  insert into emp (empparcod, empregtribcod, empsta, empmatrizempparcod) values (filial, 1, 'F', 191);
  execute format('create sequence seq_pc%s start 1', filial);
  execute format('create sequence seq_cpr%s start 1', filial);
  execute format('create sequence seq_pv%s start 1', filial);
  insert into eol (eolempparcod, eolopnfcod) values (191, 231), (filial, 231)
  on conflict (eolempparcod, eolopnfcod) do nothing;
end $$;

-- The tax-rule routines in a menu group of their own.
insert into menu values
  (9100, 'FISCAL', 9100, '0', '', 'S', 'N'),
  (9101, 'Tributação', 9100, '901', 'formtrib', 'S', 'N'),
  (9102, 'Tributação por Produto', 9100, '902', 'formtribpro', 'S', 'N'),
  (9103, 'Manutenção de C.S.T', 9100, '903', 'formcadcst', 'S', 'N'),
  (9104, 'Grupos de Tributações de Entrada', 9100, '904', 'formgtentr', 'S', 'N'),
  (9105, 'Tributação de Entrada', 9100, '905', 'formtribentr', 'S', 'N'),
  (9106, 'Tributação de Transferencia entre Empresas', 9100, '906', 'formtribtransf', 'S', 'N'),
  (9107, 'Beneficios', 9100, '907', 'formbenef', 'S', 'N'),
  (9108, 'Tributação por beneficio', 9100, '908', 'formtribbenef', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
select 'demo', 'S', 'S', 'S', f
  from unnest(array['formtrib', 'formtribpro', 'formcadcst', 'formgtentr', 'formtribentr', 'formtribtransf',
                    'formbenef', 'formtribbenef']) f
on conflict (privusulogin, privmenuform) do nothing;

-- The purchase and transfer operations are numbered through the company's
-- plain-paper layout, as its other operations are (010-demo.sql).
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf)
select 191, opnfcod, 41, 'N' from opnf where opnfcod in (221, 231)
on conflict (eolempparcod, eolopnfcod) do update set eollaycod = excluded.eollaycod
 where eol.eollaycod is null;
