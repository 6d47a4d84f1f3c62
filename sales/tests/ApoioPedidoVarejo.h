#pragma once
// The small world of the retail and approval order tests, company 10 and
// user 101 ("ana", himself a representative):
//   representatives 60 (active, limit 5000), 61 (inactive), 62 (limit 800);
//   customers 50 MERCADO AZUL (a company, main representative 60, term 30,
//   limit 1000, boleto fee 2.50), 51 JOAO DA SILVA (a person, main 62 and
//   alternative 60, term 60), 52 CLIENTE BLOQUEADO (blocked), 53 CLIENTE SEM
//   RCA (no main representative); all in book 5;
//   collection types 1 DINHEIRO (DH), 2 BOLETO (BO, configured), 3 BOLETO
//   SEM CONF (BO, no boleto configuration), 4 CHEQUE (not sellable), 5
//   DINHEIRO B (DH); customer 50 buys with 2 then 1;
//   plans 1 A VISTA (0 days), 2 30 DIAS (30), 3 30/60/90 (60) in book 5,
//   and 4 OUTRO LIVRO (10 days) outside it;
//   operations 211 VENDA (G, not to persons), 212 VENDA PESSOA (G), 213
//   VENDA MF (type MF, GC), 214 VENDA C (C), 215 ENTRADA (an input);
//   cash register 1; a tolerance of 5 days for overdue instalments.

#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioTelas.h"

#include <QTemporaryDir>

namespace kv::test {

struct BancoPedidoVarejo : BancoDeTela {
    QTemporaryDir registro;

    BancoPedidoVarejo()
    {
        kv::definirPastaRegistro(registro.path());
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        tdb.exec("delete from conf where confempparcod = 10");
        tdb.exec("insert into conf (confempparcod, confdiasatraso, confchlimcredpzmaior) values (10, 5, '60')");
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP')");
        tdb.exec("insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parsit) values "
                 "(101, 'ANA VENDEDORA', 'ANA', '11122233344', 1, 'A'), "
                 "(60, 'RCA SESSENTA', '', '22233344455', 1, 'A'), (61, 'RCA INATIVO', '', '', 1, 'I'), "
                 "(62, 'RCA ALTERNATIVO', '', '', 1, 'A'), "
                 "(50, 'MERCADO AZUL', 'AZUL', '12345678000199', 1, 'A'), "
                 "(51, 'JOAO DA SILVA', 'JOAO', '12345678901', 1, 'A'), "
                 "(52, 'CLIENTE BLOQUEADO', 'BLOQ', '98765432000155', 1, 'A'), "
                 "(53, 'CLIENTE SEM RCA', 'SEMRCA', '11222333000144', 1, 'A')");
        tdb.exec("insert into cr (crcod, crdes, crdesc) values (1, 'CATEGORIA', 7)");
        tdb.exec("insert into rca (rcaparcod, rcalim, rcacrcod, rca_tipo_comissao) values (101, 0, 1, 'N'), "
                 "(60, 5000, 1, 'N'), (61, 0, 1, 'N'), (62, 800, 1, 'N')");
        tdb.exec("insert into cli (cliparcod, clircaparcod, clipz, clilim, clilpcod, clibloq, clibloqauto, clidespbol) "
                 "values (50, 60, 30, 1000, 5, 'N', 'N', 2.5), (51, 62, 60, 0, 5, 'N', 'N', 0), "
                 "(52, 60, 30, 0, 5, 'S', 'N', 0), (53, 0, 30, 0, 5, 'N', 'N', 0)");
        tdb.exec("insert into clirca (clircacliparcod, clircarcaparcod) values (51, 60)");
        tdb.exec("insert into tc (tccod, tcdes, tctdoc, tccom) values (1, 'DINHEIRO', 'DH', 'S'), "
                 "(2, 'BOLETO', 'BO', 'S'), (3, 'BOLETO SEM CONF', 'BO', 'S'), (4, 'CHEQUE', 'CH', 'N'), "
                 "(5, 'DINHEIRO B', 'DH', 'S')");
        tdb.exec("insert into tbe (tbetccod, tbeempparcod, tbebolcod) values (2, 10, 1)");
        tdb.exec("insert into clitc (clitccliparcod, clitctccod, clitcseq) values (50, 2, 1), (50, 1, 2), "
                 "(51, 1, 1), (52, 1, 1), (53, 1, 1)");
        tdb.exec("insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, 'TRINTA', 30), "
                 "(3, 'SESSENTA', 60), (4, 'DEZ', 10)");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10)");
        tdb.exec("insert into lpclp (lpclplpcod, lpclpclpcod, lpclpdesc) values (5, 1, 0), (5, 2, 3), (5, 3, 0)");
        tdb.exec("insert into plpg (plpgcod, plpgdes, plpgcol, plpgpzmedio, plpgcondicao, plpgnumparc) values "
                 "(1, 'A VISTA', 1, 0, '0', 1), (2, '30 DIAS', 2, 30, '30', 1), (3, '30/60/90', 3, 60, '30;60;90', 3), "
                 "(4, 'OUTRO LIVRO', 4, 10, '10', 1)");
        tdb.exec("update pp set ppcom = 'S'");
        tdb.exec(
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta, opnfsit) "
            "values (211, 'VENDA', 'S', 'VE', 'NF', 1, 'G', 'A'), (212, 'VENDA PESSOA', 'S', 'VE', 'NF', 1, 'G', 'A'), "
            "(213, 'VENDA MF', 'S', 'MF', 'NF', 1, 'GC', 'A'), (214, 'VENDA C', 'S', 'VE', 'NF', 1, 'C', 'A'), "
            "(215, 'ENTRADA', 'E', 'VE', 'NF', 1, 'G', 'A')");
        tdb.exec("insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (10, 211, 'N'), (10, 212, 'S'), "
                 "(10, 213, 'S'), (10, 214, 'S'), (10, 215, 'S')");
        tdb.exec("insert into cx (cxcod, cxdes) values (1, 'CAIXA UM')");
        // The users are logged in: an order one of them holds is held.
        tdb.exec("insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 101), (10, 60), (10, 62)");
    }
    ~BancoPedidoVarejo()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    void configura(const char *atribuicoes) const
    {
        tdb.exec(QStringLiteral("update conf set %1 where confempparcod = 10").arg(QString::fromLatin1(atribuicoes)));
    }
    // An order of company 10 in the older columns.
    void pedido(int codigo, const char *status, int cliente, int avalista = 0) const
    {
        tdb.exec(
            QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvparcod, pvtccod, pvppcod, "
                           "pvopnfcod, pvca, pvvt, pvvtate, pvavalparcod, pvobs, pvpesob, pvusuparcodalterando) "
                           "values (10, %1, '%2', %3, 60, 1, 2, 211, 'BL', 100, 100, %4, 'ENTREGAR CEDO', 12.5, 0)")
                .arg(codigo)
                .arg(QLatin1String(status))
                .arg(cliente)
                .arg(avalista));
    }
};

} // namespace kv::test
