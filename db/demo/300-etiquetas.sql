-- Labels of the demo company: a thermal label layout over the product label
-- view (ZPL II, two labels side by side, printed to a file so that it can be
-- tried without a printer) with the description, the packaging price, the
-- bar code and a frame; and a label sheet of 3 columns by 10 rows for the
-- address labels of the mail merge.
insert into layetiq (lecod, leempparcod, ledes, letipo, leview, lemodelo, leporta, lecolunas, le_dif_colunas) values
  (9301, 191, 'GONDOLA PRODUTOS', 0, 'sd.vw_etiq_produto', 3, '/tmp/kelvora-etiquetas.prn', 2, 420)
on conflict do nothing;
insert into layetiq_it (itempparcod, itlecod, itcampo, itorientacao, itfonte, itmultiplicadorh, itmultiplicadorv,
                        itvertical, ithorizontal, itsubfonte, itimprimirreverso) values
  (191, 9301, 'prodes', 0, 0, 25, 25, 20, 20, 0, 'N'),
  (191, 9301, 'precovlemb', 0, 0, 40, 40, 60, 20, 0, 'N')
on conflict do nothing;
insert into layetiq_icb (icbempparcod, icblecod, icbcampo, icborientacao, icbtipobarras, icblargurabarralarga,
                         icblargurabarrafina, icbvertical, icbhorizontal, icbalturacodbarras, icbexibecodigo) values
  (191, 9301, 'uvecodbar', 0, 'E30', 3, 2, 110, 40, 60, 'S')
on conflict do nothing;
insert into layetiq_icx (icxempparcod, icxlecod, icxnum, icxvertical, icxhorizontal, icxlargura, icxaltura,
                         icxespessuravertical, icxespessurahorizontal) values
  (191, 9301, 1, 5, 5, 400, 220, 2, 2)
on conflict do nothing;
select setval('seq_layetiq', greatest((select max(lecod) from layetiq), (select last_value from seq_layetiq)));

insert into confgetiq (confgetiqid, confgetiqdes, confgetiqimpr, confgetiqpag, confgetiqfonte, confgetiqms, confgetiqme,
                       confgetiqew, confgetiqeh, confgetiqems, confgetiqeme, confgetiqeql, confgetiqecar, confgetiqle,
                       confgetiqce) values
  (9301, 'CARTA 3 X 10', 'PDF', 'Letter', 'DejaVu Sans Mono', 1.27, 0.48, 6.98, 2.54, 0.2, 0.3, 5, 28, 10, 3)
on conflict do nothing;
select setval('confgetiq_confgetiqid_seq',
              greatest((select max(confgetiqid) from confgetiq), (select last_value from confgetiq_confgetiqid_seq)));
update conf set conflay_etiq_maladireta = 9301, conflaycntuetiq = 9301 where confempparcod = 191;
