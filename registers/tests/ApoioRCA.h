#pragma once
// What the representative screens' tests share: company 10 in São Paulo,
// a commission category, supervisor 50, and representatives 7 (ANA VENDAS,
// of company 10, supervisor 50) and 9 (BRUNO VENDAS, inactive); the login is
// employee 101. Operations 1 'VE', 2 'DC', 3 'BV', 4 'TR' and 5 'VE'
// cancelled exist for orders and invoices.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"

#include <QString>

namespace kv::test {

struct BancoRCA : BancoDeTela {
    BancoRCA()
    {
        tdb.exec(R"(insert into conf (confempparcod, conf_usa_dv_kor_par) values (10, 'N');
            insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP');
            insert into par (parcod, pardes, parfan, parmuncod, parsit) values
              (10, 'EMPRESA DEZ LTDA', 'EMPRESA DEZ', 3550308, 'A'),
              (50, 'CARLOS SUPERVISOR', 'CARLOS', 3550308, 'A'),
              (101, 'ANA USUARIA', 'ANA', 3550308, 'A'),
              (7, 'ANA VENDAS', 'ANINHA', 3550308, 'A'),
              (9, 'BRUNO VENDAS', 'BRUNO', 3550308, 'I');
            insert into emp (empparcod) values (10);
            insert into cr (crcod, crdes) values (1, 'PADRAO');
            insert into supervisor (supparcod) values (50);
            insert into rca (rcaparcod, rcacrcod, rcasupparcod, rca_fv_empparcod, rca_tipo_comissao, rcaav,
                             rca_usa_roterizacao, rcausadebcred, rca_usa_bonif_troca_dc, rcadclimite)
              values (7, 1, 50, 10, 'P', 'N', 'N', 'N', 'N', 0), (9, 1, 50, 10, 'P', 'N', 'N', 'N', 'N', 0);
            insert into opnf (opnfcod, opnfdes, opnftopnfcod, opnfsta, opnfnat, opnfesp, opnf_conta_id) values
              (1, 'VENDA', 'VE', 'A', 'S', 'N', 1), (2, 'DEVOLUCAO', 'DC', 'A', 'E', 'N', 1),
              (3, 'BONIFICACAO', 'BV', 'A', 'S', 'N', 1), (4, 'TROCA', 'TR', 'A', 'S', 'N', 1),
              (5, 'VENDA CANCELADA', 'VE', 'C', 'S', 'N', 1);
            select setval('seq_par', 700, false);)");
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~BancoRCA()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
};

// The message without the login line in front of it.
inline QString CorpoMensagem(const QString &texto)
{
    return texto.section(QLatin1Char('\n'), 1);
}

} // namespace kv::test
