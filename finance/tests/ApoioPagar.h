#pragma once
// What the payables tests share, over the cash tests' database (company 10,
// user 101 "ana"): supplier 30 "FORNECEDOR TRINTA"; collection types 1
// "DINHEIRO" and 2 "BOLETO BANCO"; portfolio 1; cost centres 3 "ADMINISTRATIVO"
// and 4 "COMERCIAL" of the last level (2); the company's configuration with
// payables authorisation off; account 2 offered on the payables screen; the title sequences of companies 10 (from 700)
// and 20 (from 700 too, so both companies hold the same numbers).

#include "finance/payables/DocumentosContasPagar.h"
#include "finance/tests/ApoioCaixa.h"
#include "platform/db/TDatabase.h"

#include <functional>
#include <thread>

namespace kv::test {

struct BancoPagar : BancoCaixa {
    BancoPagar()
    {
        tdb.exec(R"(insert into par (parcod, pardes, parfan, parsit) values (30, 'FORNECEDOR TRINTA', 'TRINTA', 'A');
                    insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values
                      (1, 'DINHEIRO', 'DH', 'N', 'S', 'N', 'S'), (2, 'BOLETO BANCO', 'BO', 'N', 'N', 'N', 'S');
                    update conta set conta_showtela_cpr = 'S' where conta_id = 2;
                    insert into carteiras (cart_codigo, cart_descricao) values (1, 'CARTEIRA PROPRIA');
                    insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel) values
                      (3, '1.1', 'ADMINISTRATIVO', 2), (4, '1.2', 'COMERCIAL', 2);
                    insert into conf (confempparcod, confusaautorizacaocpag, conf_nivel_maximo_cc) values (10, 'N', 2)
                      on conflict (confempparcod) do update set confusaautorizacaocpag = 'N', conf_nivel_maximo_cc = 2;
                    create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);
                    create sequence if not exists seq_cpr20; select setval('seq_cpr20', 700);)");
    }

    // Authorisation in use or not, and the user's two special rights.
    void Autorizacao(bool usa, bool lancar, bool autorizar) const
    {
        tdb.exec(QStringLiteral("update conf set confusaautorizacaocpag = '%1' where confempparcod = 10; "
                                "delete from privesp;")
                     .arg(usa ? QStringLiteral("S") : QStringLiteral("N")));
        if (lancar)
            tdb.exec("insert into privesp values (101, 'PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE')");
        if (autorizar)
            tdb.exec("insert into privesp values (101, 'PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE')");
    }

    // A title 'CPO' of supplier 30 in `empresa`, status `situacao`, with
    // instalments of 50,00 due from 10/04/2026 on, each in `situacao`.
    void Titulo(int empresa, int codigo, const char *situacao, int parcelas) const
    {
        tdb.exec(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdevparcod, "
                                "cprdocnum, cprdocserie, cprdemi, cprdlan, cprvt, cpr_cart_codigo, cpr_conta_id, "
                                "cpr_cc_id, cpr_notafiscal, cprsta, cprobs) values (%1, %2, 'CPO', 'MA', 30, 30, 88%2, "
                                "'1', '2026-03-01', '2026-03-01 09:00', %4 * 50, 1, 2, 3, '88%2', '%3', 'ALUGUEL');"
                                "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
                                "cprpgtccod, cprpgsta, cprpgparc, cprpg_d_competencia, cprpgdescv, cprpgmoradiav) "
                                "select %1, %2, n, date '2026-04-10' + (n - 1) * 30, 50, 2, '%3', n || ' / ' || %4, "
                                "'2026-03-01', 0, 0 from generate_series(1, %4) n;")
                     .arg(empresa)
                     .arg(codigo)
                     .arg(QLatin1String(situacao))
                     .arg(parcelas));
    }

    // Any document written while another exists fails with "segundo
    // documento recusado" (drop the trigger falha_segundo to stop it).
    void FalhaNoSegundoDocumento() const
    {
        tdb.exec(R"(create function falha_segundo() returns trigger language plpgsql as $$
                    begin
                      if (select count(*) from doc) >= 1 then raise exception 'segundo documento recusado'; end if;
                      return new;
                    end $$;
                    create trigger falha_segundo before insert on doc for each row execute function falha_segundo();)");
    }

    // Workstation B (its own connection) approves the instalment in a
    // transaction it keeps open; the approval's answer.
    bool AprovaNaEstacaoB(TDatabase &estacaoB, int empresa, int titulo, int parcela)
    {
        estacaoB.SetConnectionString(tdb.conninfo());
        estacaoB.Open();
        estacaoB.StartTransaction();
        vuzov = &estacaoB;
        TControleTransacao::DefineDatabase(&estacaoB);
        const bool aprovou = kv::AprovaParcelaPagar(empresa, titulo, parcela);
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
        return aprovou;
    }

    // Runs the step on this workstation while B's transaction is open; B
    // commits once some connection waits for a lock.
    void EnquantoBEspera(TDatabase &estacaoB, const std::function<void()> &passo) const
    {
        std::thread terminaB([&] {
            kv::test::waitForLockWaiter(tdb);
            estacaoB.Commit();
        });
        passo();
        terminaB.join();
    }

    // Each document of a title: "instalment docsta docparc history-rows".
    QString Documentos(int empresa, int titulo) const
    {
        return noBanco(QStringLiteral("select string_agg(concat_ws(' ', cdecprpgcod, docsta, docparc, (select count(*) "
                                      "from docs where docsdocempparcod = docempparcod and docsdoccod = doccod)), ',' "
                                      "order by cdecprpgcod) from cde join doc on docempparcod = cdecprpgcprempparcod "
                                      "and doccod = cdedoccod where cdecprpgcprempparcod = %1 and cdecprpgcprcod = %2")
                           .arg(empresa)
                           .arg(titulo));
    }

    // Each instalment's status: "1E 2P".
    QString Parcelas(int empresa, int titulo) const
    {
        return noBanco(QStringLiteral("select string_agg(cprpgcod || cprpgsta, ' ' order by cprpgcod) from cprpg where "
                                      "cprpgcprempparcod = %1 and cprpgcprcod = %2")
                           .arg(empresa)
                           .arg(titulo));
    }
};

} // namespace kv::test
