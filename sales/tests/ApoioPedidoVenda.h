#pragma once
// Company 10 as the order entry screen needs it: the operator Ana (101) and
// another user, Beto (102); the representative José (7); customers Mercado
// Azul (50, a company in São Paulo), João da Silva (51, a private person
// under automatic block) and Bar do Rio (52, delivering in Rio); the book 1
// of São Paulo as the company's default; a cash plan (3) and a 30-day plan
// (4) with their collection types (cash 1, boleto 2); one sale operation.

#include "core/tests/ApoioTelas.h"

#include <QString>

namespace kv::test {

struct BancoPedidoVenda : BancoDeTela {
    BancoPedidoVenda()
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        tdb.exec(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'RIO DE JANEIRO', 'RJ');
insert into par (parcod, pardes, parfan, parsit, parcnpjcpf, parmuncod) values
  (10, 'MATRIZ', 'MATRIZ FANTASIA', 'A', '11222333000181', 1),
  (7, 'JOSE VENDEDOR', 'ZE', 'A', '12345678909', 1),
  (50, 'MERCADO AZUL', 'AZUL', 'A', '11444777000161', 1),
  (51, 'JOAO DA SILVA', 'JOAO', 'A', '52998224725', 1),
  (52, 'BAR DO RIO', 'RIO', 'A', '11444777000242', 2),
  (101, 'ANA OPERADORA', 'ANA', 'A', '', 1),
  (102, 'BETO OPERADOR', 'BETO', 'A', '', 1);
insert into emp (empparcod) values (10);
update conf set conf_usa_pv_orc = 'N', conflpcod = 1, confdiasatraso = 5 where confempparcod = 10;
insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (1, 'TABELA SP', 'SP', 10);
insert into rca (rcaparcod) values (7);
insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgdisp, plpgtipo, plpgnumparc) values
  (3, 'A VISTA', 0, 'S', 'N', 1), (4, '30 DIAS', 30, 'S', 'N', 1);
insert into tc (tccod, tcdes, tctdoc, tcpzmediomin, tcpzmediomax, tccom, tctipo) values
  (1, 'DINHEIRO', 'DH', 0, 0, 'S', 'DINHEIRO'), (2, 'BOLETO', 'BO', 1, 60, 'S', 'BOLETO');
insert into cli (cliparcod, clircaparcod, climuncodent, clibloq, clibloqauto, cli_plano_pagamento, clilim, clipz,
                 clibaient, cliruaent) values
  (50, 7, 1, 'N', 'N', 3, 1000, 60, 'CENTRO', 'RUA A'),
  (51, 7, 1, 'N', 'S', 3, 500, 60, 'CENTRO', 'RUA B'),
  (52, 7, 2, 'N', 'N', 3, 0, 60, 'COPACABANA', 'RUA C');
insert into clitc (clitccliparcod, clitcseq, clitctccod) values (50, 1, 1), (50, 2, 2), (51, 1, 1), (51, 2, 2),
  (52, 1, 1);
insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnfsit, opnftopnfcod, opnf_conta_id) values
  (1, 'VENDA', 'G', 'NF', 'S', 'A', 'VE', 1);
insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 1, 'S');
-- Both operators are logged in: an order either of them holds is held.
insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 101), (10, 102);
)");
    }
    ~BancoPedidoVenda()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Every write of an order's lines refused ("item recusado") until
    // liberaLinhas: a save that fails after it wrote its decisions into the
    // screen's rows.
    void recusaLinhas() const
    {
        tdb.exec(R"(
create table falha_pvi (n integer);
insert into falha_pvi values (1);
create function recusa_pvi() returns trigger language plpgsql as $$
begin if exists (select 1 from falha_pvi) then raise exception 'item recusado'; end if; return new; end $$;
create trigger recusa_pvi before update on pvi for each row execute function recusa_pvi();
)");
    }
    void liberaLinhas() const { tdb.exec("delete from falha_pvi"); }
    // Columns of an order as "a|b|c".
    QString pedido(int codigo, const char *colunas) const
    {
        return tdb.scalar(QStringLiteral("select concat_ws('|', %1) from pv where pvcod = %2")
                              .arg(QString::fromLatin1(colunas))
                              .arg(codigo));
    }
    // A stored order of company 10 for customer 50, in the status and
    // situation given, created by `usuario`.
    void gravaPedido(int codigo, const char *status, const char *situacao, int usuario, int cliente = 50,
                     const char *canal = "TL") const
    {
        tdb.exec(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcadusuparcod, "
                                "pvcliparcod, pvcanal, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvvltotal, "
                                "pvvldesc, pvvlfrete, pvvlseguro, pvusuparcodalterando, pvcadhorario) values "
                                "(10, %1, %1, '%2', '%3', %4, %5, '%6', 7, 1, 3, 1, 150.5, 0, 0, 0, 0, now())")
                     .arg(codigo)
                     .arg(QString::fromLatin1(status), QString::fromLatin1(situacao))
                     .arg(usuario)
                     .arg(cliente)
                     .arg(QString::fromLatin1(canal)));
    }
};

} // namespace kv::test
