-- What a new user needs to try the PIS/COFINS report, the fiscal reports of
-- the report runner, the Prosoft partners file and the remote import: the
-- routines in a menu group of their own with the demo user's rights. For the
-- accounting entries of the Zezuri environment (its "Exportação" tab), the
-- demo supplier and customer, the first two management accounts and the
-- cash register get accounting codes; the export reads the demo titles and
-- documents of the other files. The remote import needs the setting
-- ServidorImportacaoPC (see the README).

insert into menu values
  (9640, 'RELATÓRIOS FISCAIS E CONTÁBEIS', 9640, '0', '', 'S', 'N'),
  (9641, 'Relatório de PIS/COFINS', 9640, '641', 'formlfpiscofins', 'S', 'N'),
  (9642, 'Registro de Apuração do ICMS', 9640, '642', 'formlfapicms', 'S', 'N'),
  (9643, 'Apuração de Venda para CPF', 9640, '643', 'frmlfapvencpf', 'S', 'N'),
  (9644, 'Registro de Crédito Outorgado', 9640, '644', 'formlfcredout', 'S', 'N'),
  (9645, 'Registro de Entradas', 9640, '645', 'formlfregent', 'S', 'N'),
  (9646, 'Registro de Inventário', 9640, '646', 'formlfreginv', 'S', 'N'),
  (9647, 'Registro de Saídas', 9640, '647', 'formlfregsaicpf', 'S', 'N'),
  (9648, 'Fiscal - Relação de Registros de Saída ICMS', 9640, '648', 'formrelfiscalicmsregsaida', 'S', 'N'),
  (9649, 'Ambiente Prosoft', 9640, '649', 'formprosoft', 'S', 'N'),
  (9650, 'Importadora PC', 9640, '650', 'formimportpc', 'S', 'N')
on conflict (menucod) do nothing;
insert into priv (privusulogin, priva, privi, prive, privmenuform)
select 'demo', 'S', 'S', 'S', f
  from unnest(array['formlfpiscofins', 'formlfapicms', 'frmlfapvencpf', 'formlfcredout', 'formlfregent',
                    'formlfreginv', 'formlfregsaicpf', 'formrelfiscalicmsregsaida', 'formprosoft',
                    'formimportpc']) f
on conflict (privusulogin, privmenuform) do nothing;

update forn set forcodcont = '2.1.1.01', forcodhistcont = 101 where forparcod = 868 and forcodcont is null;
update cli set clicodcont = '1.1.2.01', clicodhistcont = 102 where cliparcod = 515 and clicodcont is null;
update conta set conta_conta_contabil = '3.1.1.0' || conta_id
 where conta_id in (1, 2) and conta_conta_contabil is null;
update cx set cx_conta_contabil = '1.1.1.01' where cxcod = 1 and cx_conta_contabil is null;
