-- What a new user needs to try the Sintegra and ROI files: the company's
-- Sintegra settings (the invoice species of the demo operations, the exit
-- date column, every operation, the system's temporary folder) and the two
-- routines in a menu group of their own, with the demo user's rights. The
-- ROI form keeps its choices per user and needs nothing here; the demo
-- invoices of the other files are the months it reads.

update conf set conf_sint_data_nf_sai = 'nfdtsai', confespsintegra = 'NF', confnatsintegra = 2,
       confconvsintegra = 2, conffinsintegra = 0, confmodnfsintegra = '01', confmodnfdevsintegra = '01',
       confdirsintegra = '/tmp'
 where confempparcod = 191 and conf_sint_data_nf_sai is null;

insert into menu values
  (9600, 'ARQUIVOS FISCAIS', 9600, '0', '', 'S', 'N'),
  (9601, 'Sintegra', 9600, '961', 'formsintegra', 'S', 'N'),
  (9602, 'Gerar Arquivos ROI', 9600, '962', 'formroi', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
select 'demo', 'S', 'S', 'S', f from unnest(array['formsintegra', 'formroi']) f
on conflict (privusulogin, privmenuform) do nothing;
