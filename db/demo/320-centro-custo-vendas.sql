-- The demo's sales carry the cost centre of the company's sales
-- (2.1 VENDAS EXTERNAS, of the level the company's configuration asks for):
-- every operation that creates a receivable names it, so the invoices'
-- titles and documents carry it and the settlement asks for none.
update opnf set opnf_cc_id = 6
 where opnfnat = 'S' and opnfcpr = 'S' and coalesce(opnf_cc_id, 0) = 0;
