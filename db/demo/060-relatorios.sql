-- Demo data of the printed listings that the registers run by name: a tree
-- of cost centres and two drivers with their categories (the other listings
-- print the products, partners and orders above).

insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_pai_id, cc_nivel, cc_ativo) values
  (1, '1', 'ADMINISTRATIVO', null, 0, 'S'),
  (2, '1.1', 'PESSOAL', 1, 1, 'S'),
  (3, '1.1.1', 'FOLHA DE PAGAMENTO', 2, 2, 'S'),
  (4, '1.2', 'ESCRITORIO', 1, 1, 'S'),
  (5, '2', 'COMERCIAL', null, 0, 'S'),
  (6, '2.1', 'VENDAS EXTERNAS', 5, 1, 'S'),
  (7, '2.1.1', 'VIAGENS', 6, 2, 'S');
select setval('seq_cc', 7);

-- Category 1 is the representatives' (040-venda.sql).
insert into cr (crcod, crdes, crsigla) values (2, 'ENTREGA LEVE', 'EL'), (3, 'ENTREGA PESADA', 'EP');
select setval('seq_cr', 3);

-- Partner codes carry two check digits, as the registers write them.
create function pg_temp.codigo_com_dv(codigo integer) returns integer language plpgsql as $$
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

with motorista (nome, cpf, celular, categoria, cnh) as (
  values ('ANTONIO PEREIRA MOTORISTA', '52998224725', '999991111', 2, 'B'),
         ('BENEDITO SOUZA MOTORISTA', '71428793860', '999992222', 3, 'D')
), novo as (
  select pg_temp.codigo_com_dv(nextval('seq_par')::integer) as parcod, m.* from motorista m
), par_novo as (
  insert into par (parcod, parcnpjcpf, pardes, parfan, parmuncod, pardddcel, parcel, parsit, parpaiscod,
                   parcontricms, parconsfinal)
  select parcod, cpf, nome, split_part(nome, ' ', 1), 1, '11', celular, 'A', 1058, 'N', 'S' from novo
  returning parcod
)
insert into mot (motparcod, motcrcod, motcnhcat, motbloqauto)
select n.parcod, n.categoria, n.cnh, 'N' from novo n join par_novo p on p.parcod = n.parcod;
