-- What the picking maps need to try on the demo loading 9701 and on the
-- demo orders: a stock address for each product of the company, the order
-- items' packaging by the per-company key the maps join (the packaging's
-- own code, whose copies the product register keeps), notes on the
-- loading's order, and the company's map settings (default text layout,
-- summary and notes, a new page at each address).
update est set estend = case estprocod when 191 then 'A-01-01' when 272 then 'A-01-02' when 353 then 'B-02-01'
                                       else 'B-02-02' end
 where estempparcod = 191 and estprocod in (191, 272, 353, 434) and estend is null;
update pvi set pviuvessegcod = pviuvecod
 where pvipvempparcod = 191 and pvipvcod in (100000000, 100000001) and pviuvessegcod is null;
update pv set pvobsmap = 'SEPARAR O OLEO POR ULTIMO', pvobs = 'CLIENTE RECEBE ATE AS 11H'
 where pvempparcod = 191 and pvcod = 100000001;
update conf set confmapcarlay = 0, confimpsummapsep = 'S', confimpobsmapsep = 'S', confquebraend = 'S',
                conf_ordem_map = 1
 where confempparcod = 191;
