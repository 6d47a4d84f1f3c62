-- Fiscal printers: one printer of the demo company at cash desk 1 (the
-- register mirrors it into ecf, where the cash desk and the monthly import
-- of its records find it).
insert into maq_ecf (maq_ecf_id, maq_ecf_mod, maq_ecf_fab, maq_ecf_cx, maq_empparcod) values
  (1, 'MP-4000 TH FI', 'BE051234567890A', '1', 191);
select setval('seq_maq_ecf', 1);
