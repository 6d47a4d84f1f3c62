-- What the NF-e module of the counter needs to build the demo company's
-- invoices into NF-e (the demo sale 9871 among them): the item's code is the
-- product's code, the items in that order, the portrait DANFE, and the list
-- price's discount not shown per item.
update conf set conf_nfe_cof_ref_prod = '0', conf_nfe_ordem_default = 0, conf_danfe_lay = 1,
                conf_mostra_desc_itens_nfe = 'N'
 where confempparcod = 191;
