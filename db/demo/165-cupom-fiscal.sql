-- What a new user needs to try the fiscal coupon screen ("ECF - Emissor de
-- Cupom Fiscal"): the person customer MARIA APARECIDA (a CPF, paying cash),
-- her representative and the stocked products of 010-demo.sql and
-- 040-venda.sql, a sale operation of type 'VV' (the screen's default) with
-- its print layout, and the routine in the menu with the demo user's rights.
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfop,
                  opnfcfopcode, opnfcfopcodi, opnfcpr, opnfcv, opnfcped, opnfgt, opnftipoemissaonf, opnfsit) values
  (296, 'VENDA A CONSUMIDOR', 'CF', 'S', 'VV', 'GC', 1, 'S', 5102, 6102, 'S', 'S', 'S', 'N', 'P', 'A');
insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (191, 296, 41, 'S');

insert into menu values (48, 'ECF - Emissor de Cupom Fiscal', 9, '608', 'formecf', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formecf');

-- The cancellation of the printer's last coupon ("Cancelameto de Cupom
-- Fiscal"); it reads the printer named in the workstation's setting
-- "BibliotecaImpressoraFiscal".
insert into menu values (16501, 'Cancelameto de Cupom Fiscal', 9, '6081', 'formcancelarcupom', 'S', 'N');
insert into priv values ('demo', 'S', 'S', 'S', 'formcancelarcupom');
