-- What a new user needs to try the book of the Zezuri accounting
-- environment: the routine in the fiscal files' menu group with the demo
-- user's rights. The book reads the demo invoices, titles and CT-e of the
-- other files and the accountant that 262 gives the demo company; its
-- folder and dates are the ones the electronic fiscal book remembers.

insert into menu values
  (9604, 'Ambiente Zezuri', 9600, '964', 'formzezuri', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
values ('demo', 'S', 'S', 'S', 'formzezuri')
on conflict (privusulogin, privmenuform) do nothing;
