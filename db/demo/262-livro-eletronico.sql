-- What a new user needs to try the electronic fiscal book: the routine in
-- the fiscal files' menu group with the demo user's rights, and the demo
-- company's accountant, whom record 0100 names. The book reads the demo
-- invoices of the other files; its folder and dates are remembered per user.

insert into menu values
  (9603, 'Livro Eletrônico', 9600, '963', 'formlivro_eletronico', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
values ('demo', 'S', 'S', 'S', 'formlivro_eletronico')
on conflict (privusulogin, privmenuform) do nothing;

update emp set emp_cont_nome = 'ESCRITORIO CONTABIL DEMO', emp_cont_cpf = '12345678909',
       emp_cont_crc = 'DF-000000/O-0', emp_cont_uf = 'DF', emp_cont_cep = '70000000',
       emp_cont_rua = 'SCS QUADRA 1', emp_cont_bairro = 'ASA SUL', emp_cont_fone = '6133330000',
       emp_cont_email = 'contabil@demo.com.br'
 where empparcod = 191 and emp_cont_nome is null;
