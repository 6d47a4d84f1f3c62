// The cancellation of a service invoice: its refusals in order, each
// leaving everything as it was; the cases that pass (within 24 hours of
// the authorisation, a voided or denied NF-e, an open invoice, a managerial
// operation, the right to cancel over effected titles); a failure in the
// last step undoing the whole cancellation.

#define TNotifyEvent TNotifyEventDFe
#include "invoicing/tests/ApoioNFeServico.h"
#undef TNotifyEvent

#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/services/CancelamentoNotaServico.h"

#include "core/TFormExc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "tests/support/LockWait.h"

#include <thread>

using namespace nfeservteste;

namespace {

// Service invoice 900 of the fixture, authorised on 05/03/2026 at 10:00,
// referred to by goods invoice 70; the server's clock on 06/03/2026.
class CancelamentoNotaServico : public NFeServicoTest
{
protected:
    // Links goods invoice 70 to service invoice 900 and gives the NF-e a protocol and receipt
    // time. The server clock is swapped for one reading agora, and the title-cancelling hook
    // records "title/company" into titulos, so tests steer time and observe receivables.
    CancelamentoNotaServico()
    {
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfservcod) values "
                 "(70, 10, 50, 501, '1', 900);"
                 "update nfeserv set nfeserv_infprot_nprot = '135260000000042', "
                 "nfeserv_infprot_dhrecbto = '2026-03-05 10:00:00'");
        m_relogio = kv::RelogioCancelamento;
        kv::RelogioCancelamento = [this] { return agora; };
        kv::CancelaTituloHook = [this](int titulo, int empresa) { titulos << QStringLiteral("%1/%2").arg(titulo).arg(empresa); };
    }
    // Puts the clock back and clears the hook, since both lambdas capture this fixture and must
    // not outlive it.
    ~CancelamentoNotaServico() override
    {
        kv::RelogioCancelamento = m_relogio;
        kv::CancelaTituloHook = {};
    }

    // Status, action, the goods invoice's link and the customer's last
    // invoice.
    QString estado() const
    {
        // Fields joined by '|': trimmed status, action or '-', nfservcod of invoice 70, and the
        // customer's last invoice number/series. The untouched fixture gives "FT|-|900|-/-".
        return tdb.scalar("select concat_ws('|', trim(servsta), coalesce(servacao, '-'), "
                          "(select coalesce(nfservcod::text, '-') from nf where nfcod = 70), "
                          "(select coalesce(cliultnfnum::text, '-') || '/' || coalesce(cliultnfserie, '-') from cli "
                          "where cliparcod = 50)) from serv where servcod = 900");
    }

    // Worked number: 06/03/2026 09:00 is 23 hours after the 05/03 10:00 authorisation, so the
    // default time is inside the 24-hour window.
    QDateTime agora{QDate(2026, 3, 6), QTime(9, 0)};
    QStringList titulos;

private:
    std::function<QDateTime()> m_relogio;
};

// Each case first restores status FT, open instalments and the authorisation, so cases do not
// build on each other. The order of the cases follows the order the checks refuse in. Worked
// number: 11:00 on 06/03 minus 10:00 on 05/03 is 25 hours, over the limit of 24.
TEST_F(CancelamentoNotaServico, RefusalsInOrderLeaveEverythingAsItWas)
{
    struct Caso {
        const char *nome;
        const char *preparo;
        const char *hora;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"already cancelled", "update serv set servsta = 'EX'", "09:00", "Esta nota já está cancelada"},
        {"effected title before the NF-e", "update cprpg set cprpgsta = 'E' where cprpgcod = 2", "09:00",
         "Essa nota já possui Títulos que foram efetivados.\r\nNão é possível realizar o cancelamento."},
        {"not sent", "update nfeserv set nfeserv_infprot_nprot = ''", "09:00",
         "Essa nota não foi enviada para a receita. \r\nPara cancelar essa nota é necessário primeiramente "
         "enviá-la para receita."},
        {"25 hours after the authorisation", "", "11:00",
         "Essa nota não pode ser cancelada pois ultrapassou o limite de tempo para cancelamento após o envio.\r\n"
         "Dt. Envio: 05/03/2026 10:00:00\r\nDiferença:25 hora(s).\r\nLimite   : 24 hora(s)."},
        {"a typed receipt time, 26 hours after", "update nfeserv set nfeserv_infprot_dhrecbto = '05/03/2026 09:00:00'",
         "11:00",
         "Essa nota não pode ser cancelada pois ultrapassou o limite de tempo para cancelamento após o envio.\r\n"
         "Dt. Envio: 05/03/2026 09:00:00\r\nDiferença:26 hora(s).\r\nLimite   : 24 hora(s)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("update serv set servsta = 'FT'; update cprpg set cprpgsta = 'A'; "
                 "update nfeserv set nfeserv_infprot_nprot = '135260000000042', "
                 "nfeserv_infprot_dhrecbto = '2026-03-05 10:00:00'");
        if (*c.preparo)
            tdb.exec(QString::fromLatin1(c.preparo));
        // Only the hour changes per case; the day stays 06/03/2026.
        agora = QDateTime(QDate(2026, 3, 6), QTime::fromString(QString::fromLatin1(c.hora), QStringLiteral("HH:mm")));
        const QString antes = estado();
        try {
            ValidaCancelamentoNotaServico(900);
            ADD_FAILURE() << "cancelled";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
        // A refusal must leave status, action, the goods invoice's link and the customer's last
        // invoice as they were, and must cancel no title.
        EXPECT_EQ(estado(), antes);
        EXPECT_TRUE(titulos.isEmpty());
    }
}

// Every case resets status, link, last invoice, instalments, the operation's status (GC) and the
// rights. It then cancels and checks the final state and the titles cancelled.
TEST_F(CancelamentoNotaServico, CasesThatPass)
{
    struct Caso {
        const char *nome;
        const char *preparo;
        const char *estado;
        QStringList titulos;
    };
    // In every case the link from invoice 70 is cleared. Only the open, never-sent invoice cancels
    // no title and leaves the customer's last invoice empty; the others record 901/1 and cancel
    // title 1 of company 10. Effected titles pass here only because the right is granted.
    const Caso casos[] = {
        {"authorised 23 hours ago", "", "EX|UPDATE - EXCLUSAO DE SERVICO |-|901/1", {"1/10"}},
        {"voided, days ago",
         "update nfeserv set nfeserv_infinut_nprot = '135', nfeserv_infprot_dhrecbto = '2026-03-01 10:00:00'",
         "EX|UPDATE - EXCLUSAO DE SERVICO |-|901/1",
         {"1/10"}},
        {"denied, never authorised",
         "update nfeserv set nfeserv_infdeneg_nprot = '136', nfeserv_infprot_nprot = null",
         "EX|UPDATE - EXCLUSAO DE SERVICO |-|901/1",
         {"1/10"}},
        {"effected titles with the right to cancel",
         "update cprpg set cprpgsta = 'E'; insert into privesp values (101, 'PERMITIR_CANCELAR_NF')",
         "EX|UPDATE - EXCLUSAO DE SERVICO |-|901/1",
         {"1/10"}},
        {"open, never sent", "update serv set servsta = 'AA'; update nfeserv set nfeserv_infprot_nprot = null",
         "EX|UPDATE - EXCLUSAO DE SERVICO |-|-/-",
         {}},
        {"managerial, never sent",
         "update opnf set opnfsta = 'G' where opnfcod = 610; update nfeserv set nfeserv_infprot_nprot = null",
         "EX|UPDATE - EXCLUSAO DE SERVICO |-|901/1",
         {"1/10"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec("update serv set servsta = 'FT', servacao = null; update nf set nfservcod = 900; "
                 "update cli set cliultnfnum = null, cliultnfserie = null; update cprpg set cprpgsta = 'A'; "
                 "update opnf set opnfsta = 'GC'; delete from privesp; "
                 "update nfeserv set nfeserv_infprot_nprot = '135260000000042', nfeserv_infinut_nprot = null, "
                 "nfeserv_infdeneg_nprot = null, nfeserv_infprot_dhrecbto = '2026-03-05 10:00:00'");
        if (*c.preparo)
            tdb.exec(QString::fromLatin1(c.preparo));
        titulos.clear();
        kv::ModalScript script;
        // One OK answers the "Nota Fiscal cancelada." dialog shown after a successful
        // cancellation.
        script.press("OK");
        ValidaCancelamentoNotaServico(900);
        EXPECT_EQ(script.last().text.section('\n', 1), "Nota Fiscal cancelada.\n");
        EXPECT_EQ(estado(), QString::fromLatin1(c.estado));
        EXPECT_EQ(titulos, c.titulos);
        // The cancelling user, 101, is recorded on the service invoice.
        EXPECT_EQ(tdb.scalar("select servaltusuparcod from serv where servcod = 900"), "101");
    }
}

TEST_F(CancelamentoNotaServico, AFailureInTheLastStepLeavesNothingCancelled)
{
    // The trigger makes any update of cli raise 'falha', failing the customer's last-invoice
    // update.
    tdb.exec("create function f_falha() returns trigger language plpgsql as $$ begin raise exception 'falha'; end $$");
    tdb.exec("create trigger cli_falha before update on cli for each row execute function f_falha()");
    const QString antes = estado();
    try {
        ValidaCancelamentoNotaServico(900);
        ADD_FAILURE() << "cancelled";
    } catch (const Exception &e) {
        // The message carries the fixed prefix and then the database error text, which must
        // include "falha".
        EXPECT_TRUE(e.message().startsWith("Erro ao cancelar Nota Fiscal: ")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("falha")) << e.message().toStdString();
    }
    // Status, action and the goods invoice's link written before the failing step are undone with
    // it, leaving the fixture's untouched state.
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(antes, "FT|-|900|-/-");
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

// The service invoice form's deletion dialog: a refusal shows its fixed
// text, a cancellation its own message and then the dialog's.
TEST_F(CancelamentoNotaServico, TheDeletionDialogOfTheServiceInvoiceForm)
{
    // Registers the deletion handler for the form origin formpvserv, which RetiraExclusao removes
    // at the end. Reason 7103 is created so the dialog can use it.
    kv::RegistraExclusaoNotaServico();
    tdb.exec("insert into tme (tmecod, tmedes, tmettme) values (7103, 'DESISTENCIA', 'P')");
    TQuery lista;
    lista.SetDatabase(vuzov);
    lista.SQL.SetText(QStringLiteral("select servcod from serv where servcod = 900"));
    lista.Open();
    TDataSource fonte(&lista);
    // Fills the reason code and the free text, then triggers the dialog's ToolButton5Click on the
    // row of serv 900 given through fonte.
    const auto exclui = [&fonte] {
        TFormExc dialogo;
        dialogo.Origem = QStringLiteral("formpvserv");
        dialogo.Fonte = &fonte;
        dialogo.EditMot->SetText(QStringLiteral("7103"));
        dialogo.Memo1->SetText(QStringLiteral("CLIENTE DESISTIU DO SERVICO"));
        dialogo.ToolButton5Click(nullptr);
    };

    // At 11:00 the NF-e is past its window. The dialog shows only its fixed text, aborts with
    // EAbort and leaves the invoice untouched.
    agora = QDateTime(QDate(2026, 3, 6), QTime(11, 0));
    {
        kv::ModalScript script;
        script.press("OK");
        EXPECT_THROW(exclui(), EAbort);
        EXPECT_EQ(script.last().text.section('\n', 1), "Problema na exclusão!");
    }
    EXPECT_EQ(estado(), "FT|-|900|-/-");

    // At 09:00 the cancellation passes: first its own message, then the dialog's confirmation,
    // each answered by one queued OK.
    agora = QDateTime(QDate(2026, 3, 6), QTime(9, 0));
    {
        kv::ModalScript script;
        script.press("OK").press("OK");
        exclui();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Nota Fiscal cancelada.\n");
        EXPECT_EQ(script.shown()[1].text.section('\n', 1), "Exclusão efetuada.");
    }
    EXPECT_EQ(estado(), "EX|UPDATE - EXCLUSAO DE SERVICO |-|901/1");
    kv::RetiraExclusao(QStringLiteral("formpvserv"));
}

// Another workstation cancels the same service invoice while this one
// checks: this one waits on the row, then finds it cancelled and writes
// nothing; the receivable is cancelled once, by the other.
TEST_F(CancelamentoNotaServico, TwoWorkstationsCancellingOneInvoiceCancelItOnce)
{
    // The other connection marks the invoice EX inside an open transaction, holding its row. The
    // thread commits only once tdb shows this session waiting on that lock, so the check is sure
    // to wait and then read the committed EX.
    kv::test::ConexaoPropria outra(tdb.conninfo());
    outra.executa("begin");
    outra.executa("update serv set servsta = 'EX', servacao = 'OUTRA ESTACAO' where servcod = 900");
    std::thread confirma([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.executa("commit");
    });
    try {
        ValidaCancelamentoNotaServico(900);
        ADD_FAILURE() << "cancelled twice";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Esta nota já está cancelada"));
    }
    // Joined before the checks so the other transaction is surely committed.
    confirma.join();
    // The other's action stays and the link to 900 is kept, because the other workstation never
    // touched it. This one wrote nothing.
    EXPECT_EQ(estado(), "EX|OUTRA ESTACAO|900|-/-");
    EXPECT_TRUE(titulos.isEmpty());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

// Another workstation invoices the open service invoice while this one
// cancels it: this one waits on the row, then checks what the other made of
// it: an authorised NF-e past its window is refused, nothing written.
TEST_F(CancelamentoNotaServico, AnInvoiceInvoicedMeanwhileIsCheckedAsInvoiced)
{
    // The invoice starts open and the clock at 11:00, 25 hours after the authorisation. The other
    // connection turns it FT and commits only after this session waits on the row, so the checks
    // run against the invoiced state and the window refuses it.
    tdb.exec("update serv set servsta = 'AA' where servcod = 900");
    agora = QDateTime(QDate(2026, 3, 6), QTime(11, 0));
    kv::test::ConexaoPropria outra(tdb.conninfo());
    outra.executa("begin");
    outra.executa("update serv set servsta = 'FT' where servcod = 900");
    std::thread confirma([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.executa("commit");
    });
    try {
        ValidaCancelamentoNotaServico(900);
        ADD_FAILURE() << "cancelled without its checks";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("Essa nota não pode ser cancelada pois ultrapassou o limite de tempo para "
                                    "cancelamento após o envio.\r\nDt. Envio: 05/03/2026 10:00:00\r\nDiferença:25 "
                                    "hora(s).\r\nLimite   : 24 hora(s)."));
    }
    confirma.join();
    EXPECT_EQ(estado(), "FT|-|900|-/-");
    EXPECT_TRUE(titulos.isEmpty());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

} // namespace
