#pragma once
// What an invoice of company 10 refers to when its note is built, shared by
// the building tests and the building benchmark: the towns São Paulo (1) and
// Campinas (2), representative 20, carrier 30 and its driver 31, vehicle 1,
// the sale operation 5 that creates receivables, the bank-slip collection
// type 1, payment plan 2, order 100 of representative 20, and products 1..n,
// each with its company row and its packaging 1000 + n.

#include <QString>

namespace emissaoteste {

inline QString CadastrosNota(int produtos)
{
    return QStringLiteral(R"(
insert into mun (muncod, muncodibge, mundes, munufsigla) values (1, 3550308, 'São Paulo', 'SP'),
  (2, 3509502, 'Campinas', 'SP');
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parbai, parcep, parmuncod, pardddfone,
  parfone, paremail, parcel) values
  (30, 'Transportes Rápidos Ltda', 'RAPIDOS', '11444777000161', '123456789', 'Rua do Porto', 'Cais', '', 1, '', '',
   '', null),
  (31, 'José Motorista', '', '12345678909', '', '', '', '', 1, '', '', '', null),
  (20, 'Vendedor Vinte', '', '', '', '', '', '', 1, '', '', '', '11999998888');
insert into vei (veicod, veiplaca, veiufplaca, vei_rntc) values (1, 'ABC1D23', 'SP', '12345678');
insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta, opnfcpr) values
  (5, 1, 'VENDA DE MERCADORIA', 'VE', 'S', 'NF', 'GC', 'S');
insert into tc (tccod, tcdes, tctdoc, tctipo) values (1, 'BOLETO', 'BOL', 'BOLETO');
insert into plpg (plpgcod, plpgdes) values (2, '30/60 DIAS');
insert into pv (pvcod, pvempparcod, pvrcaparcod, pvpedcli, pvtccod) values (100, 10, 20, 'PC-77', 1);
insert into marcas (marcascod, marcasdes) values (1, 'MARCA');
insert into pro (procod, prodes, proref, proncm, promarcascod)
  select g, 'Produto ' || g, 'REF' || g, '22030000', 1 from generate_series(1, %1) g;
insert into est (estprocod, estempparcod) select g, 10 from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvedes, uvecodbar, uvepesobruto, uvepesoliq)
  select 1000 + g, g, 'CX 12', '', 1.5, 1.25 from generate_series(1, %1) g;
)")
        .arg(produtos);
}

} // namespace emissaoteste
