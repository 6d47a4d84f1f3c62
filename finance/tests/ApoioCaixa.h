#pragma once
// What the cash tests share: a database of their own on `vuzov`, the session
// of user 101 ("ana") in company 10, and a small set of registers,
// accounts and movements:
//   registers 1 "CAIXA LOJA" (closed up to 10/03/2026) and 2 "BANCO
//   CENTRAL" (closed up to 20/03/2026) of company 10, and 3 "CAIXA FILIAL"
//   of company 20, never closed;
//   accounts 1 revenue ('R'), 2 expense ('D'), 3 credit movement ('E') and
//   4 debit movement ('S').
// Movements are added by the tests with Movimento().

#include "core/TControleTransacao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <thread>

namespace kv::test {

// The registers, accounts and closed days every cash test starts from.
inline constexpr const char *kMundoCaixa = R"(insert into par (parcod, pardes, parfan) values (10, 'EMPRESA DEZ', 'DEZ'), (20, 'EMPRESA VINTE', 'VINTE'),
                      (101, 'ANA SOUZA', 'ANA');
                    insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
                    insert into ban (bancod, bandes) values (1, 'BANCO UM');
                    insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta) values
                      (10, 1, 'CAIXA LOJA', 'CAIXA', 'A'), (10, 2, 'BANCO CENTRAL', 'BANCO', 'A'),
                      (20, 3, 'CAIXA FILIAL', 'CAIXA', 'A');
                    select setval('seq_cx', 3);
                    insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values
                      (10, 1, '2026-03-09'), (10, 1, '2026-03-10'), (10, 2, '2026-03-20');
                    insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (1, 'OPERACIONAL', '1');
                    insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo,
                                       contaapresentafluxocaixa) values
                      (1, 'VENDAS', '1.1', 1, 'R', 'S'), (2, 'ALUGUEL', '2.1', 1, 'D', 'S'),
                      (3, 'TRANSFERENCIA ENTRADA', '3.1', 1, 'E', 'S'), (4, 'TRANSFERENCIA SAIDA', '3.2', 1, 'S', 'S');)";

struct BancoCaixa : BancoDeTela {
    // `mais`: the rows a fixture built on this one adds, loaded with these
    // once per run (see TestDatabase(fixture)).
    explicit BancoCaixa(const QString &mais = {})
        : BancoDeTela(QString::fromUtf8(kMundoCaixa) + QLatin1Char('\n') + mais)
    {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~BancoCaixa()
    {
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // A movement in effect of company `empresa` on the register, of the
    // type with that abbreviation, on the account, posted and reconciled on
    // `dia` ("2026-03-11"), with its open history row. It is history: posted
    // before its day was closed, so the database's closed-day rule is held
    // off while the fixture writes it (a test of the rule posts otherwise).
    // The deferred checks run before the rule is turned back on: PostgreSQL
    // refuses to alter a table with checks still pending on it.
    void Movimento(int codigo, int caixa, const char *sigla, int conta, const char *valor, const char *dia,
                   int empresa = 10, int documento = 0) const
    {
        tdb.exec(QStringLiteral("alter table cxmv disable trigger cxmv_dia_fechado;"
                                "insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, cxmvsta, "
                                "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvv, cxmv_conta_id, cxmv_d_conc, cxmvdoccod) "
                                "select %1, %2, tcxmvcod, 'DOC%2', 'B', case when %5 in (1, 3) then 'C' else 'D' end, "
                                "%3, '%7 10:00', %6, nullif(%5, 0), '%7', nullif(%8, 0) from tcxmv where "
                                "tcxmvsigla = '%4';"
                                "insert into cxmvs values (%1, %2, 'B', '%7 10:00', null, 'Lancamento no Caixa', 101);"
                                "set constraints all immediate;"
                                "alter table cxmv enable trigger cxmv_dia_fechado")
                     .arg(empresa)
                     .arg(codigo)
                     .arg(caixa)
                     .arg(QLatin1String(sigla))
                     .arg(conta)
                     .arg(QLatin1String(valor))
                     .arg(QLatin1String(dia))
                     .arg(documento));
    }

    // Rewrites history as a fixture: `sql` runs with the database's
    // closed-day rule held off (a test of the rule never uses this).
    void ReescreveHistorico(const QString &sql) const
    {
        tdb.exec(QStringLiteral("alter table cxmv disable trigger cxmv_dia_fechado;") + sql
                 + QStringLiteral(";set constraints all immediate;alter table cxmv enable trigger cxmv_dia_fechado"));
    }

    // The message of the error `passo` raises; empty when it raises none.
    static QString recusa(const std::function<void()> &passo)
    {
        try {
            passo();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    // The message without the login line Mensagem puts in front of it.
    static QString corpo(const ShownDialog &dialogo) { return dialogo.text.section(QLatin1Char('\n'), 1); }

    // Runs `acao` answering the dialogs it shows with the buttons given, in
    // order; the bodies of the dialogs shown, line ends as "\n".
    static QStringList respondendo(std::initializer_list<const char *> respostas, const std::function<void()> &acao)
    {
        ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        acao();
        QStringList corpos;
        for (const auto &d : script.shown())
            corpos << corpo(d).replace(QLatin1String("\r"), QString());
        return corpos;
    }
};

// A second workstation on the database of `a`: B runs its step inside a
// transaction it keeps open; A runs its own meanwhile, waits for B's lock,
// and goes on once B commits.
struct SegundaEstacao {
    TDatabase estacaoB;

    explicit SegundaEstacao(BancoCaixa &a) : m_a(a)
    {
        estacaoB.SetConnectionString(a.tdb.conninfo());
        estacaoB.Open();
    }
    void emB(const std::function<void()> &passo)
    {
        estacaoB.StartTransaction();
        vuzov = &estacaoB;
        TControleTransacao::DefineDatabase(&estacaoB);
        passo();
        vuzov = &m_a.db;
        TControleTransacao::DefineDatabase(&m_a.db);
    }
    // The message of A's step (empty when it went through).
    QString emAEnquantoBTermina(const std::function<void()> &passo)
    {
        std::thread terminaB([&] {
            waitForLockWaiter(m_a.tdb);
            estacaoB.Commit();
        });
        const QString mensagem = BancoCaixa::recusa(passo);
        terminaB.join();
        return mensagem;
    }

private:
    BancoCaixa &m_a;
};

} // namespace kv::test
