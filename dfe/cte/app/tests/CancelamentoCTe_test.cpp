// The cancellation of the program's CT-e: what it decides from the CT-e's
// state, what it refuses, and that the CT-e and its receivable title are
// cancelled together or not at all. The title's cancellation is a recording
// double that marks the instalments and documents as the title module does.

#include "ApoioCTeApp.h"

#include "dfe/cte/app/TServicoCTe.h"
#include "dfe/cte/app/TServicoCTeCancelamento.h"

#include "core/TControleTransacao.h"
#include "dfe/cte/TRURoCTe.h"
#include "platform/db/Exceptions.h"
#include "tests/support/LockWait.h"

#include <thread>

using namespace cteappteste;

namespace {

// Records every request that would reach the tax authority.
class ServicosCancelamento : public cte::ConjuntoServicosCTe
{
public:
    // The counter belongs to the fixture, which keeps ownership. Every overridden call increments
    // it, so a nonzero count means some request would have gone out.
    explicit ServicosCancelamento(int *pedidos) : m_pedidos(pedidos) {}
    void LimparEnvio() override { ++*m_pedidos; }
    // The comma expression counts the call and then reports the send as failed.
    bool Envia(const QString &, bool) override { return ++*m_pedidos, false; }
    bool EnviarOS(const QString &) override { return ++*m_pedidos, false; }
    void Consultar(const QString &, bool) override { ++*m_pedidos; }

private:
    int *m_pedidos;
};

// Passed to every cancellation that should get past the justification check.
const QString justificativaCancelamento = QStringLiteral("Frete contratado em duplicidade");

// Adds a receivable title 7 to CT-e 1, a recording cancellation hook, and a service whose messages
// and requests are captured.
class CancelamentoCTe : public CTeAppTest
{
protected:
    // cde ties instalment 1 of title 7 to document 300, which is how the hook finds documents to
    // void. opnfsta 'C' makes the operation accountable ("Contábil" in the messages), while the
    // cases that set 'G' get "Gerencial".
    CancelamentoCTe()
    {
        // CT-e 1's receivable: two open instalments, the first replaced by a
        // launched document.
        tdb.exec(R"(
insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt, cprctecod) values (10, 7, 'CRC', 20, 150, 1);
insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta)
  values (10, 7, 1, 75, 1, 'E'), (10, 7, 2, 75, 1, 'A');
insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docv, doctccod, docdevparcod)
  values (10, 300, 'CRC', 'LA', '2026-04-05', 75, 1, 20);
insert into cde values (10, 7, 1, 300);
update opnf set opnfesp = 'CT', opnfsta = 'C';
)");
        // The double sets every instalment of the title to 'X' and every document linked through
        // cde to 'EX'. Only then does it throw, when falhaNoTitulo is set, so a failure test can
        // check that the service rolls those updates back.
        kv::CancelaTituloHook = [this](int titulo, int empresa) {
            cancelados.push_back({titulo, empresa});
            ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod = :0 and "
                                      "cprpgcprempparcod = :1"),
                       QVariantList{titulo, empresa});
            ExecutaSQL(QStringLiteral("update doc set docsta = 'EX' where doccod in (select cdedoccod from cde where "
                                      "cdecprpgcprcod = :0 and cdecprpgcprempparcod = :1) and docempparcod = :2"),
                       QVariantList{titulo, empresa, empresa});
            if (falhaNoTitulo)
                throw Exception(QStringLiteral("falha no título"));
        };
        // Each message is stored as "kind:text". In the expectations kind 0 is progress and kind 1
        // is a refusal or error.
        servico.aoInformar = [this](const QString &t, int k) { linhas << QStringLiteral("%1:%2").arg(k).arg(t); };
        // The component's web services are replaced by the counter, so the tests can assert that
        // no case reached the authority.
        servico.DMRURoCTe().RURoCTe1.SetWebServices(std::make_unique<ServicosCancelamento>(&pedidos));
    }
    ~CancelamentoCTe() override { kv::CancelaTituloHook = nullptr; }

    // Returns "CT-e status|instalment statuses in instalment order|document 300 status". Before
    // any change this is situacaoInicial, "AA|E,A|LA".
    QString situacao() const
    {
        return tdb.scalar("select concat_ws('|', (select ctesta from cte where ctecod = 1), "
                          "(select string_agg(cprpgsta, ',' order by cprpgcod) from cprpg), "
                          "(select docsta from doc where doccod = 300))");
    }

    TServicoCTe servico;
    QStringList linhas;
    int pedidos = 0;
    std::vector<std::pair<int, int>> cancelados;
    bool falhaNoTitulo = false;
};

// The seeded state: CT-e entered, instalment 1 replaced by a document and instalment 2 open, and
// document 300 launched.
const QString situacaoInicial = QStringLiteral("AA|E,A|LA");
// The cancelled CT-e, both instalments and the document are all voided.
const QString situacaoCancelada = QStringLiteral("EX|X,X|EX");
// The tail of every successful cancellation in the system. "CPR: 7" names the title that gets
// cancelled.
const QStringList linhasNoSistema{"0:Cancelando no Sistema", "0:CPR: 7", "0:Cancelando Contas", "0:Finalizando",
                            "0:CTe cancelado com sucesso"};

TEST_F(CancelamentoCTe, DecidesFromTheStateOfTheCTeAndCancelsItWithItsTitle)
{
    // `preparo` is SQL run after the reset. `titulos` is how many times the cancellation hook is
    // expected to run.
    const struct {
        const char *caso;
        const char *preparo;
        QStringList linhas;
        QString situacao;
        size_t titulos;
    } casos[] = {
        {"never numbered", "",
         QStringList{"0:NÃO Gerou Numeração", "0:NÃO Enviada p/ Receita", "0:Contábil",
                     "0:Validando para cancelamento no sistema"}
             + linhasNoSistema,
         situacaoCancelada, 1},
        // Never in the system only: without the event service it must be
        // cancelled at the authority first.
        {"authorised and accountable, no event service",
         "update cte set ctenum = 101, cteserie = '1', ctesta = 'FT';"
         "update ctexml set ctexml_infprot_nprot = '135260000000001'",
         QStringList{"0:Gerou Numeração", "0:Enviada p/ Receita", "0:Contábil",
                     "0:Validando para cancelamento na receita", "0:Validando para cancelamento no sistema",
                     "1:O cancelamento não foi registrado na SEFAZ: o serviço de eventos não está disponível\n"
                     "O CT-e continua autorizado: cancele-o na SEFAZ antes de cancelá-lo no sistema."},
         QStringLiteral("FT|E,A|LA"), 0},
        // A cancellation event or a voiding the authority registered on an
        // earlier attempt is not asked for again.
        {"authorised, its cancellation event already registered",
         "update cte set ctenum = 101, cteserie = '1', ctesta = 'FT';"
         "update ctexml set ctexml_infprot_nprot = '135260000000001', ctexml_infcanc_nprot = '135260000000002'",
         QStringList{"0:Gerou Numeração", "0:Enviada p/ Receita", "0:Contábil",
                     "0:Validando para cancelamento na receita", "0:Validando para cancelamento no sistema",
                     "0:Cancelando na receita"}
             + linhasNoSistema,
         situacaoCancelada, 1},
        {"numbered, its voiding already stored",
         "update cte set ctenum = 101, cteserie = '1', ctesta = 'FT';"
         "update ctexml set ctexml_infinut_nprot = '135260000000003'",
         QStringList{"0:Gerou Numeração", "0:NÃO Enviada p/ Receita", "0:Contábil", "0:Validando para inutilização",
                     "0:Validando para cancelamento no sistema", "0:Inutilizando na receita"}
             + linhasNoSistema,
         situacaoCancelada, 1},
        {"numbered, management operation: no voiding",
         "update cte set ctenum = 101, cteserie = '1', ctesta = 'FT'; update opnf set opnfsta = 'G'",
         QStringList{"0:Gerou Numeração", "0:NÃO Enviada p/ Receita", "0:Gerencial",
                     "0:Validando para cancelamento no sistema"}
             + linhasNoSistema,
         situacaoCancelada, 1},
        {"without a title", "update cpr set cprctecod = null",
         QStringList{"0:NÃO Gerou Numeração", "0:NÃO Enviada p/ Receita", "0:Contábil",
                     "0:Validando para cancelamento no sistema", "0:Cancelando no Sistema", "0:CPR: 0",
                     "0:Finalizando", "0:CTe cancelado com sucesso"},
         QStringLiteral("EX|E,A|LA"), 0},
        {"already cancelled", "update cte set ctesta = 'EX'",
         QStringList{"0:NÃO Gerou Numeração", "0:NÃO Enviada p/ Receita", "0:Contábil",
                     "0:Validando para cancelamento no sistema", "1:Esse CTe já foi cancelado"},
         QStringLiteral("EX|E,A|LA"), 0},
        {"a settled document", "update doc set docsta = 'BA'",
         QStringList{"0:NÃO Gerou Numeração", "0:NÃO Enviada p/ Receita", "0:Contábil",
                     "0:Validando para cancelamento no sistema",
                     "1:Essa nota possui títulos que já foram baixados e/ou antecipados."},
         QStringLiteral("AA|E,A|BA"), 0},
        {"an advanced document", "update doc set docsta = 'AN'",
         QStringList{"0:NÃO Gerou Numeração", "0:NÃO Enviada p/ Receita", "0:Contábil",
                     "0:Validando para cancelamento no sistema",
                     "1:Essa nota possui títulos que já foram baixados e/ou antecipados."},
         QStringLiteral("AA|E,A|AN"), 0},
    };
    // The cases share one fixture, so each one starts from the reset below and not from the
    // previous case's result.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Puts the CT-e, operation, protocols, link, instalments and document back to the seeded
        // state. An earlier case may have cancelled all of them.
        tdb.exec("update cte set ctenum = 0, cteserie = '0', ctesta = 'AA'; update opnf set opnfsta = 'C';"
                 "update ctexml set ctexml_infprot_nprot = null, ctexml_infcanc_nprot = null, ctexml_infinut_nprot = null;"
                 "update cpr set cprctecod = 1;"
                 "update cprpg set cprpgsta = case cprpgcod when 1 then 'E' else 'A' end;"
                 "update doc set docsta = 'LA'");
        // An empty `preparo` means the case runs on the seeded state.
        if (*c.preparo)
            tdb.exec(c.preparo);
        linhas.clear();
        cancelados.clear();
        servico.Cancelar(1, justificativaCancelamento);
        EXPECT_EQ(linhas, c.linhas);
        EXPECT_EQ(situacao(), c.situacao);
        EXPECT_EQ(cancelados.size(), c.titulos);
        // The hook's pair is (title, company), so the only title cancelled must be 7 of company
        // 10.
        if (c.titulos)
            EXPECT_EQ(cancelados[0], std::make_pair(7, 10));
        // pedidos is never reset across the cases, so 0 here proves that no case sent anything.
        EXPECT_EQ(pedidos, 0) << "nothing reaches the tax authority";
        // Both successes and refusals must end with the transaction closed.
        EXPECT_FALSE(database.InTransaction());
    }
}

TEST_F(CancelamentoCTe, RefusesWithoutCodeOrJustification)
{
    // Code 0 fails the CT-e check. A justification of blanks only counts as empty.
    for (const auto &[codigo, texto, mensagem] :
         {std::tuple{0, justificativaCancelamento, "1:Informe o CT-e"},
          std::tuple{1, QStringLiteral("   "), "1:Informe a Justificativa de Cancelamento"}}) {
        linhas.clear();
        servico.Cancelar(codigo, texto);
        EXPECT_EQ(linhas, QStringList{mensagem});
    }
    // Neither refusal changed the CT-e, its instalments or its document.
    EXPECT_EQ(situacao(), situacaoInicial);

    // Without a handler the refusal raises.
    TServicoCTeCancelamento sozinho;
    try {
        // Passes the fixture's component directly to the cancellation service, skipping
        // TServicoCTe.
        sozinho.Cancelar(servico.DMRURoCTe().RURoCTe1, 1, QString());
        ADD_FAILURE() << "cancelled";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Informe a Justificativa de Cancelamento");
    }
}

// In layout 4.00 the voiding service no longer exists: a numbered CT-e of an
// accountable operation that was never authorised keeps its status.
TEST_F(CancelamentoCTe, ANumberedUnauthorisedAccountableCTeCannotBeVoidedIn400)
{
    tdb.exec("update cte set ctenum = 101, cteserie = '1', ctesta = 'FT'");
    // This service keeps its own component, without the counting double.
    TServicoCTe real;
    real.aoInformar = servico.aoInformar;
    real.Cancelar(1, justificativaCancelamento);
    EXPECT_EQ(linhas,
              (QStringList{"0:Gerou Numeração", "0:NÃO Enviada p/ Receita", "0:Contábil",
                           "0:Validando para inutilização", "0:Validando para cancelamento no sistema",
                           "1:A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado."}));
    EXPECT_EQ(situacao(), "FT|E,A|LA");
    // No voiding protocol or message was stored. concat_ws of two nulls yields the empty string.
    EXPECT_EQ(tdb.scalar("select concat_ws('|', ctexml_infinut_nprot, ctexml_infinut_msg) from ctexml"), "");
    EXPECT_TRUE(cancelados.empty());
}

TEST_F(CancelamentoCTe, AFailureInTheTitlesCancellationLeavesTheCTeAsItWas)
{
    // A numbered CT-e of a management operation goes straight to the cancellation in the system,
    // so the failure comes from the title step alone.
    tdb.exec("update cte set ctenum = 101, cteserie = '1', ctesta = 'FT'; update opnf set opnfsta = 'G'");
    falhaNoTitulo = true;
    servico.Cancelar(1, justificativaCancelamento);
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.last(), "1:falha no título");
    EXPECT_FALSE(linhas.contains("0:CTe cancelado com sucesso"));
    EXPECT_EQ(situacao(), "FT|E,A|LA");
    // After the failure the transaction controller has no owner left, so a later call can open a
    // new transaction.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_FALSE(database.InTransaction());

    // Corrected, it cancels.
    falhaNoTitulo = false;
    linhas.clear();
    servico.Cancelar(1, justificativaCancelamento);
    EXPECT_EQ(situacao(), situacaoCancelada);
}

// Workstation B cancels the CT-e and has not committed yet; A, cancelling
// the same CT-e, waits on its row and then finds it cancelled.
// A write-off of the title's document on another workstation, not yet
// committed when the cancellation checks the documents, is waited for and
// then refuses the cancellation: the settled document is not cancelled.
TEST_F(CancelamentoCTe, AWriteOffOnAnotherWorkstationMeanwhileIsWaitedForAndRefuses)
{
    // The second workstation's connection. It lives until the end of the test so that its open
    // transaction can be committed from the thread below.
    TDatabase estacaoB;
    // B's uncommitted write-off holds document 300's row lock.
    comoOutraEstacao(estacaoB, [&] { ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod = 300")); });
    // B commits only after kv::test::waitForLockWaiter(tdb) returns, so the main thread's
    // cancellation is already blocked on that row when B's change becomes visible.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    // Blocks until B commits, then reads the document as 'BA' and refuses.
    servico.Cancelar(1, justificativaCancelamento);
    terminaB.join();

    EXPECT_EQ(linhas.last(), "1:Essa nota possui títulos que já foram baixados e/ou antecipados.");
    // The CT-e is still entered and the document keeps B's write-off.
    EXPECT_EQ(situacao(), "AA|E,A|BA");
    EXPECT_TRUE(cancelados.empty());
}

TEST_F(CancelamentoCTe, TwoWorkstationsCancellingOneCTeEndWithOneCancellation)
{
    TDatabase estacaoB;
    // B cancels the whole CT-e inside its own open transaction, holding the CT-e's row.
    comoOutraEstacao(estacaoB, [&] { servico.Cancelar(1, justificativaCancelamento); });
    EXPECT_EQ(linhas.last(), "0:CTe cancelado com sucesso");
    // The main connection cannot see B's uncommitted cancellation yet.
    EXPECT_EQ(situacao(), situacaoInicial) << "B has not committed";

    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    linhas.clear();
    // A waits on the CT-e row that B holds. Once B commits, A finds the CT-e already cancelled.
    servico.Cancelar(1, justificativaCancelamento);
    terminaB.join();

    EXPECT_EQ(linhas.last(), "1:Esse CTe já foi cancelado");
    EXPECT_EQ(situacao(), situacaoCancelada);
    // cancelados was never cleared, so the single entry is B's. A never reached the title.
    EXPECT_EQ(cancelados.size(), 1u);
}

} // namespace
