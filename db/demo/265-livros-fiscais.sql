-- What a new user needs to try the fiscal books computed here: the five
-- routines in a menu group of their own, with the demo user's rights, and
-- ICMS refund values on two of the demo company's products so that the
-- refund listing has rows. The books by CFOP, by item and the inventory read
-- the demo invoices of the other files.

insert into menu values
  (9620, 'LIVROS FISCAIS', 9620, '0', '', 'S', 'N'),
  (9621, 'Registro de Entradas/Saídas por CFOP', 9620, '963', 'formlflistacfop', 'S', 'N'),
  (9622, 'Registro de Saídas por Item da Portaria e por CFOP', 9620, '964', 'formlfregitem', 'S', 'N'),
  (9623, 'REA - POR ITEM E CFOP', 9620, '965', 'formlfrea', 'S', 'N'),
  (9624, 'Registro de Inventário  - credito', 9620, '966', 'formlfreginvcredito', 'S', 'N'),
  (9625, 'Listagem do valor de ressarcimento de ICMS', 9620, '967', 'formlistavalorressarc', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
select 'demo', 'S', 'S', 'S', f
  from unnest(array['formlflistacfop', 'formlfregitem', 'formlfrea', 'formlfreginvcredito', 'formlistavalorressarc']) f
on conflict (privusulogin, privmenuform) do nothing;

update est set estvressarc = 1.85 where estprocod = 191 and estempparcod = 191 and estvressarc is null;
update est set estvressarc = 0.42 where estprocod = 272 and estempparcod = 191 and estvressarc is null;
