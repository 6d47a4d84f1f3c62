-- What the picking maps need to try on the demo loading 9701 and on the
-- demo orders (the products' stock addresses come with the stock demo): the order
-- items' packaging by the per-company key the maps join (the packaging's
-- own code, whose copies the product register keeps), notes on the
-- loading's order, and the company's map settings (default text layout,
-- summary and notes, a new page at each address).
update pvi set pviuvessegcod = pviuvecod
 where pvipvempparcod = 191 and pvipvcod in (100000000, 100000001) and pviuvessegcod is null;
update pv set pvobsmap = 'SEPARAR O OLEO POR ULTIMO', pvobs = 'CLIENTE RECEBE ATE AS 11H'
 where pvempparcod = 191 and pvcod = 100000001;
update conf set confmapcarlay = 0, confimpsummapsep = 'S', confimpobsmapsep = 'S', confquebraend = 'S',
                conf_ordem_map = 1
 where confempparcod = 191;
