// A service invoice of a managerial operation is effected as soon as it is
// invoiced: with the program's registration done, its instalments reach the
// receivables' settlement service, which writes their documents and stamps
// the service invoice; without it the invoicing says the routine is not
// available and the caller's transaction leaves nothing.

#include "app/RegistroSubsistemas.h"
#include "core/GanchosReceber.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "invoicing/services/TServicoPVServEfetivar.h"
#include "invoicing/services/TServicoPVServFaturar.h"
#include "platform/db/Exceptions.h"
#include "sales/tests/ApoioEstacoes.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Fixture that seeds a managerial service operation and service 900; the tests invoice it through
// fatura.
struct EfetivacaoServico : ::testing::Test, kv::test::BancoDeTela {
    EfetivacaoServico()
    {
        // Operation 311 has opnfcpr 'S' and opnfsta 'G', and through eol it uses layout 43, whose
        // sequence sits at 900. The tests flip opnfcpr and opnfsta to reach the other paths.
        tdb.exec(R"(insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP');
                    insert into par (parcod, pardes, parfan, parmuncod) values (10, 'EMPRESA DEZ', 'DEZ', 1),
                      (50, 'CLIENTE', 'CLI', 1), (101, 'ANA SOUZA', 'ANA', 1);
                    insert into emp (empparcod) values (10);
                    create sequence if not exists seq_cpr10;
                    insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
                    insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc) values
                      (2, 'BOLETO', 'BO', 'N', 'N', 'N');
                    insert into cx (cxempparcod, cxcod, cxdes) values (10, 1, 'CAIXA UM');
                    insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id, opnfcpr)
                      values (311, 'SERVICO GERENCIAL', 'S', 'SE', 'SE', 'G', 1, 'S');
                    insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 43, 900, 'S');
                    insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 311, 43);
                    update conf set conf_usa_nfe = 'S', confcxefetautomatica = 1 where confempparcod = 10;)");
        // Service 900 is the one that fatura invoices by default.
        Servico(900);
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    // An entered service invoice of 100 with two instalments of 50 by bank
    // slip.
    void Servico(int codigo) const
    {
        // %1 fills every insert, so one call creates service codigo with its item and its payment
        // plan. The plan's two instalments of 50 on type 2 add up to servvltotal 100.
        tdb.exec(QStringLiteral(R"(insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod,
                                     servtccod, servvltotal, servdtemi) values (%1, 10, 'AA', 50, 311, 2, 100,
                                     '2026-03-02');
                                   insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde,
                                     servivltotal) values (10, %1, 1, 1, 100);
                                   insert into servplpg (servplpgpvcod, servplpgparc, servplpgtccod, servplpgv,
                                     servplpgdtvenc) values (%1, 1, 2, 50, '2026-04-01'), (%1, 2, 2, 50,
                                     '2026-05-01');)")
                     .arg(codigo));
    }
    ~EfetivacaoServico() override
    {
        // All four hooks are globals that RegistraSubsistemas can fill. Clearing them keeps the
        // unregistered test's result independent of test order.
        kv::EfetivarContasHook = {};
        kv::MarcarComoEfetivadaHook = {};
        kv::EfetivarComBaixaHook = {};
        kv::EfetivarComRenegociacaoHook = {};
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Invoices service invoice 900 in a transaction of its own, as the form
    // does; the error shown, or empty.
    QString fatura(int servico = 900)
    {
        // dono is the owner token, passed by address to start, confirm and undo, matching how the
        // form wraps invoicing.
        int dono = 0;
        TControleTransacao::IniciarTransacao(&dono);
        try {
            TServicoPVServFaturar(servico).Executar();
            // The transaction is confirmed only after Executar returns. On any Exception it is
            // undone as a whole, so a failed invoicing leaves nothing of its work.
            TControleTransacao::ConfirmarTransacao(&dono);
            return QString();
        } catch (const Exception &e) {
            TControleTransacao::DesfazerTransacao(&dono);
            // The error message becomes the return value, so an empty string means success.
            return e.message();
        }
    }
};

TEST_F(EfetivacaoServico, WithoutTheRegistrationTheRoutineIsNotAvailableAndNothingIsWritten)
{
    EXPECT_EQ(fatura(), QStringLiteral("A rotina \"EfetivarContas\" não está disponível nesta versão do Kelvora."));
    // "AA 0 900" means the service status is unchanged, no receivable exists and the layout
    // sequence still reads 900 after the rollback.
    EXPECT_EQ(noBanco("select trim(servsta) || ' ' || (select count(*) from cpr) || ' ' || (select elseq from el) "
                      "from serv"),
              "AA 0 900");
}

TEST_F(EfetivacaoServico, WithTheRegistrationTheInstalmentsGetTheirDocumentsAndTheServiceIsStamped)
{
    kv::RegistraSubsistemas();
    EXPECT_EQ(fatura(), QString());
    // One doc per plan instalment, each 50 on type 2 and left 'LA'.
    EXPECT_EQ(noBanco("select string_agg(docsta || ' ' || docv || ' ' || doctccod, ' | ' order by doccod) from doc"),
              "LA 50 2 | LA 50 2");
    // This service's receivable is the only one in the table, so "EE" covers its two instalments.
    EXPECT_EQ(noBanco("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg"), "EE");
    // servsta is trimmed before the comparison. 'FT' with user 101 shows the service was invoiced
    // and stamped.
    EXPECT_EQ(noBanco("select trim(servsta) || ' ' || servefetusuparcod from serv"), "FT 101");
}

TEST_F(EfetivacaoServico, NothingLeftToSettleOnlyStampsTheService)
{
    kv::RegistraSubsistemas();
    // With opnfcpr 'N' no documents are written ("0"), yet the service still gets
    // servefetusuparcod 101.
    tdb.exec("update opnf set opnfcpr = 'N'");
    EXPECT_EQ(fatura(), QString());
    EXPECT_EQ(noBanco("select (select count(*) from doc) || ' ' || servefetusuparcod from serv"), "0 101");
}

// Another workstation changes or settles an open instalment while the
// effectivation waits for its lock: the effectivation settles the row as it
// stands after the other commit, never as it was before.
TEST_F(EfetivacaoServico, AnInstalmentChangedWhileTheEffectivationWaitsIsSettledAsItStandsAfterwards)
{
    kv::RegistraSubsistemas();
    // Each case pairs the change that workstation B writes on instalment 1 with the docs expected
    // afterwards. Each doc is shown as value, agency, account and due date, with '-' for null.
    const struct {
        const char *caso;
        const char *mudanca; // what workstation B writes on instalment 1
        const char *documentos;
    } casos[] = {
        {"value, agency and account changed",
         "cprpgv = 60, cprpgag = '0001', cprpgcc = '12345-6', cprpgdvenc = '2026-04-15'",
         "60 0001 12345-6 2026-04-15 | 50 - - 2026-05-01"},
        {"settled meanwhile", "cprpgsta = 'E'", "50 - - 2026-05-01"},
    };
    // Service 900 exists from the constructor; each further case creates its own service (901, and
    // so on), so no two cases share a receivable.
    int servico = 900;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        if (servico != 900)
            Servico(servico);
        // Invoiced without effecting it, then its operation effects.
        tdb.exec("update opnf set opnfsta = 'N'");
        ASSERT_EQ(fatura(servico), QString());
        tdb.exec("update opnf set opnfsta = 'G'");
        // This is the receivable the invoicing created, linked through cprservcod.
        const QString titulo = noBanco(QStringLiteral("select cprcod from cpr where cprservcod = %1").arg(servico));
        ASSERT_FALSE(titulo.isEmpty());
        // The first lambda writes the other workstation's change to instalment 1 through
        // ExecutaSQL; the second runs the effectivation of the same service.
        kv::test::DuasEstacoes(
            tdb, db,
            [&] {
                ExecutaSQL(QStringLiteral("update cprpg set %1 where cprpgcprcod = %2 and cprpgcod = 1")
                               .arg(QLatin1String(c.mudanca), titulo));
            },
            [&] { TServicoPVServEfetivar(servico).Executar(); });
        // In case 1, instalment 1's doc carries 60 with the new agency, account and due date, and
        // instalment 2 keeps 50 with no bank data. In case 2, only instalment 2 gets a doc, since
        // instalment 1 was already 'E'.
        EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(' ', docv::float8, coalesce(docag, '-'), "
                                         "coalesce(doccc, '-'), docdvenc::date), ' | ' order by doccod) from doc "
                                         "join cde on cdedoccod = doccod where cdecprpgcprcod = %1")
                              .arg(titulo)),
                  QLatin1String(c.documentos));
        // Both instalments end 'E' either way; in case 2, instalment 1 got there through the other
        // workstation.
        EXPECT_EQ(noBanco(QStringLiteral("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg where "
                                         "cprpgcprcod = %1")
                              .arg(titulo)),
                  "EE");
        // The service is stamped even when one of its instalments needed no document.
        EXPECT_EQ(noBanco(QStringLiteral("select servefetusuparcod from serv where servcod = %1").arg(servico)), "101");
        ++servico;
    }
}

} // namespace
