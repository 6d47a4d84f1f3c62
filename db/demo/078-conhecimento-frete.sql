-- Demo data of the received freight bills: a carrier of São Paulo (a
-- supplier of type 'TR', which the spreadsheet import offers), the freight
-- operations of entry (apportioned into the items' costs, with its payable)
-- and of exit (a receivable), the transport CFOPs, one bill already keyed
-- for the search and the query, and the screens in the purchasing menu.
-- The coffee roaster's invoice 128001 is still on no bill, to be linked.

insert into par (parcod, parcnpjcpf, parierg, pardes, parfan, parrua, parnro, parbai, parmuncod, parcep, parsit)
values (13101, '45723174000110', '110042491110', 'TRANSPORTES RAPIDO DEMO LTDA', 'RAPIDO DEMO',
        'RODOVIA ANHANGUERA', '1200', 'DISTRITO INDUSTRIAL', 2, '13065000', 'A');
insert into forn (forparcod, forpze, formargsegest, fortforcod, fortf) values (13101, 1, 0, 'TR', 'J');

insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values
  (1352, 'AQUISICAO DE SERVICO DE TRANSPORTE POR ESTABELECIMENTO COMERCIAL', 'E', 'E'),
  (2352, 'AQUISICAO DE SERVICO DE TRANSPORTE POR ESTABELECIMENTO COMERCIAL', 'E', 'I'),
  (5352, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL', 'S', 'E'),
  (6352, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL', 'S', 'I')
on conflict do nothing;

insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfsit) values
  (13102, 'FRETE SOBRE COMPRAS', 'CT', 'E', 'CT', 'G', 2, 4, 'S', 'S', 'A'),
  (13103, 'FRETE SOBRE VENDAS', 'CT', 'S', 'CT', 'G', 2, 4, 'S', 'N', 'A');

insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, cfrete_conhecimento, cfrete_serie, cfrete_subserie,
                    cfrete_modelo, cfrete_demi, cfrete_dlan, cfrete_situacao, cfrete_opnfcod, cfrete_frete,
                    cfrete_fornecedor_cod, cfrete_remetente_cod, cfrete_destinatario_cod, cfrete_valornotas,
                    cfrete_comp_totalserv, cfrete_cfop, cfrete_cst, cfrete_comp_bcicms, cfrete_comp_aliqicms,
                    cfrete_comp_vicms, cfrete_comp_isento, cfrete_comp_outros, cfrete_cstpiscofinscod,
                    cfrete_vl_bc_pis, cfrete_aliq_pis, cfrete_vl_pis, cfrete_vl_bc_cofins, cfrete_aliq_cofins,
                    cfrete_vl_cofins)
values (nextval('seq_cfrete'), 191, 'E', 131001, '1', '', '08', current_date - 3, current_date - 2, 'N', 13102, '0',
        13101, 868, 191, 1500, 85, '1352', '000', 85, 12, 10.2, 0, 0, '98', 0, 0, 0, 0, 0, 0);

insert into menu values (13104, 'Conhecimento de Frete - Entrada', 8, '5130', 'frmcfrete_ent', 'S', 'N');
insert into menu values (13105, 'Conhecimento de Frete - Saída', 8, '5131', 'frmcfrete_sai', 'S', 'N');
insert into menu values (13106, 'Consultar Conhecimento de Frete', 8, '5132', 'formconsultacfrete', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'frmcfrete_ent');
insert into priv values ('demo', 'S', 'S', 'S', 'frmcfrete_sai');
insert into priv values ('demo', 'S', 'S', 'S', 'formconsultacfrete');
