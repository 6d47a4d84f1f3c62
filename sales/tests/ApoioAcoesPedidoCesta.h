/*
 * Gives the basket action tests one shared world in company 10. The SQL script seeds it. The
 * fixture sets the session's company and user to 10 and 77 before running the script, and sets
 * both back to 0 when it is destroyed.
 */
#pragma once
// A stored basket order for the actions on it: company 10, the logged user
// "ana" (77) and "beto" (78), both in session, customer 50 (main
// representative 77) in CAMPINAS, order 900 of representative 1077 with two basket rows (9001 and
// 9002) exploded into item lines, and a produced production order 300 of
// proposal 40 for the same customer that no order refers to yet.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"

namespace kv::test {

// Beyond the header's list: customer 51 has representative 0. Order 900 points to production order
// 303 of proposal 40 through pvcbopcod, which an update sets after the op rows are inserted. Order
// 301 of proposal 40 is still 'AA' with nothing served, and 302 belongs to proposal 41 of customer
// 51. Product 9002 holds no stock although order 900 asks 2.5 of it. Company 10's conf row is
// deleted before the insert, so its report settings are these.
inline constexpr const char *kMundoAcoesCesta = R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP');
insert into loc (loccod, locdes) values (3, 'CENTRO');
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod) values
  (10, 'EMPRESA DEZ', 'DEZ', '', '', 1), (77, 'ANA VENDEDORA', 'ANA', '', '', 1),
  (78, 'BETO VENDEDOR', 'BETO', '', '', 1), (1077, 'CARLOS REPRESENTANTE', 'CARLOS', '', '', 1),
  (50, 'MERCADO AZUL LTDA', 'AZUL', '12345678000199', '123456789', 1),
  (51, 'SEM RCA', 'SEMRCA', '', '', 1);
insert into emp (empparcod) values (10);
insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77), (2, 'beto', 78);
insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 77), (10, 78);
insert into rca (rcaparcod) values (77), (78), (1077);
insert into cli (cliparcod, clircaparcod, cliloccod) values (50, 77, 3), (51, 0, 3);
insert into tc (tccod, tcdes, tctdoc, tccom) values (1, 'DINHEIRO', 'DH', 'S'), (2, 'CHEQUE', 'CH', 'S'),
  (3, 'BOLETO', 'BK', 'S'), (4, 'CARTEIRA', 'CA', 'S');
insert into plpg (plpgcod, plpgdes) values (2, '30 DIAS');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id) values
  (213, 'VENDA', 'S', 'VE', 'NF', 'G', 'A', 1), (223, 'VENDA CONSUMIDOR', 'S', 'VE', 'NF', 'G', 'A', 1),
  (300, 'BONIFICACAO', 'S', 'BO', 'NF', 'G', 'A', 1);
delete from conf where confempparcod = 10;
insert into conf (confempparcod, conf_jasper_ip, conf_jasper_porta, conf_jasper_banco) values
  (10, 'relatorios.local', '8080', 'kelvora');
insert into app (appcod, appsigla) values (1, 'CB'), (2, 'RE');
insert into seg (segcod, segdes) values (1, 'CESTA'), (2, 'ARROZ');
insert into marcas (marcascod, marcasdes) values (1, 'BOA'), (2, 'TIO');
insert into pro (procod, prodes, prosegcod, promarcascod, proref) values (9001, 'CESTA UM', 1, 1, 'C1'),
  (9002, 'CESTA DOIS', 1, 1, 'C2'), (501, 'ARROZ TIO', 2, 2, 'A1');
insert into est (estempparcod, estprocod, estappcod, estqtde, estqtderes, estqtdebloq, estqtdepend, estqtdediverg,
  estcustocompra, estcustoreal) values
  (10, 9001, 1, 40, 0, 0, 0, 1, 60, 70), (10, 9002, 1, 0, 0, 0, 0, 0, 50, 55), (10, 501, 2, 100, 0, 0, 0, 0, 4, 5);
select teste_estoque(10, 9001, 'estqtderes', 2), teste_estoque(10, 9001, 'estqtdebloq', 1);
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit) values
  (11, 9001, 'P', 'CAIXA', 'CX', 1, 1), (12, 9002, 'P', 'FARDO', 'FD', 1, 1), (13, 501, 'P', 'PACOTE 5KG', 'PC', 2, 1);
insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvrcaparcod, pvcliparcod, pvplpgcod, pvtccod, pvopnfcod,
  pvvltotal, pvvltotalate, pvpedcli, pvcadhorario, pvcanal, pvobsped) values
  (10, 900, 900, 'AA', 1077, 50, 2, 3, 213, 1234.5, 1200, 'PC-77', '2026-05-02 09:30', 'BR', 'ENTREGAR PELA MANHA');
insert into pvicb (pvipvempparcod, pvipvcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pvivltab, pvivlven,
  pvicadhorario) values
  (10, 900, 9001, 11, 10, 10, 100, 95.5, '2026-05-02 09:30'), (10, 900, 9002, 12, 2.5, 2.5, 80, 80, '2026-05-02 09:31');
insert into cbprop (cbpropcod, cbpropsta, cbpropcliparcod, cbpropplpgcod, cbproptccod, cbpropcbprocod, cbpropvl,
  cbpropvlven, cbproppercdesc, cbpropcadusuparcod, cbpropobs, cbpropobssep, cbpropobsnf) values
  (40, 'A', 50, 2, 3, 9001, 100, 90, 10, 78, 'OBS PEDIDO', 'OBS MAPA', 'OBS NOTA'),
  (41, 'A', 51, 2, 3, 9001, 100, 90, 10, 78, '', '', '');
insert into op (opcod, opempparcod, opsta, opcadhorario, opcbpropcod) values
  (300, 10, 'PD', '2026-05-01 08:00', 40), (301, 10, 'AA', '2026-05-01 09:00', 40),
  (302, 10, 'PD', '2026-05-01 10:00', 41), (303, 10, 'PD', '2026-05-01 11:00', 40);
insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (300, 9001, 12, 12), (301, 9001, 5, 0),
  (302, 9001, 3, 3), (303, 9001, 4, 4);
update pv set pvcbopcod = 303 where pvcod = 900;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)";

// Fixture over the screen database helper that seeds kMundoAcoesCesta, so a test deriving from it
// finds the world above in tdb with the session already set.
struct BancoAcoesCesta : BancoDeTela {
    BancoAcoesCesta()
    {
        // The session is set before the script runs, as user ana (77) working in company 10.
        CodigoEmpresa = 10;
        CodigoUsuario = 77;
        // The whole script runs as one exec and ends with its own commit.
        tdb.exec(QString::fromUtf8(kMundoAcoesCesta));
    }
    // Setting both back to 0 keeps the next test from starting inside this session.
    ~BancoAcoesCesta() { CodigoEmpresa = 0; CodigoUsuario = 0; }
};

} // namespace kv::test
