// Reversing an invoice's cancellation brings its receivable back through a
// hook of the core: with the program's registration done it reaches the
// title module, which restores the instalments and their documents inside
// the caller's transaction; without it nothing changes.

#include "app/RegistroSubsistemas.h"
#include "core/GanchosReceber.h"
#include "core/TControleTransacao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Fixture: receivable 600 of company 10 for customer 50, totalling 150, with both instalments
// cancelled ('X') and document 921 linked to instalment 1 through cde, in state 'EX' with docs
// rows 'LA' then 'EX'.
struct ReativacaoTitulo : ::testing::Test, kv::test::BancoDeTela {
    ReativacaoTitulo()
    {
        tdb.exec(R"(insert into par (parcod, pardes) values (10, 'EMPRESA DEZ'), (50, 'CLIENTE'), (101, 'ANA');
                    insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
                    insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc) values
                      (1, 'BOLETO', 'BO', 'N', 'N', 'N');
                    insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt) values (10, 600, 'CRC', 50, 150);
                    insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgobs)
                      values (10, 600, 1, 100, 1, 'X', 'CANCELADA'), (10, 600, 2, 50, 1, 'X', 'CANCELADA');
                    insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docdlan, docdvenc, docv, doctccod,
                                     docdevparcod) values
                      (10, 921, 'CRC', 'EX', '2026-03-02 08:00', '2026-03-01 08:00', '2026-04-01', 100, 1, 50);
                    insert into docs values (10, 921, 'LA', '2026-03-01 08:00', 101), (10, 921, 'EX', '2026-03-02 08:00', 101);
                    insert into cde values (10, 600, 1, 921);)");
        // Session company and user the hook runs under; the destructor clears them, the hook and
        // the screen registry.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~ReativacaoTitulo() override
    {
        kv::ReativarParcelasHook = {};
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Summarises the state, e.g. '1X,2X / EX': each instalment code followed by its status in code
    // order, then the status of document 921.
    QString Situacao() const
    {
        return noBanco("select concat_ws(' / ', (select string_agg(cprpgcod || cprpgsta, ',' order by cprpgcod) from "
                       "cprpg), (select docsta from doc where doccod = 921))");
    }
};

TEST_F(ReativacaoTitulo, WithoutTheRegistrationNothingChanges)
{
    QString falha;
    try {
        // Without RegistraSubsistemas the hook is empty, so the call throws an Exception whose
        // message names ReativarParcelas and no row changes.
        kv::ReativarParcelas(600, 10);
    } catch (const Exception &e) {
        falha = e.Message();
    }
    EXPECT_TRUE(falha.contains("ReativarParcelas")) << falha.toStdString();
    EXPECT_EQ(Situacao(), "1X,2X / EX");
}

TEST_F(ReativacaoTitulo, WithTheRegistrationTheTitleComesBackInTheCallersTransaction)
{
    kv::RegistraSubsistemas();
    // The address of dono is the owner token; the same pointer must reach IniciarTransacao and
    // then DesfazerTransacao or ConfirmarTransacao.
    const char dono = 0;
    // Undone with the caller's transaction.
    TControleTransacao::IniciarTransacao(&dono);
    kv::ReativarParcelas(600, 10);
    // noBanco still counts both 'X' rows while the transaction is open, so the restore is only
    // seen after it commits.
    EXPECT_EQ(noBanco("select count(*) from cprpg where cprpgsta = 'X'"), "2") << "not visible before the commit";
    TControleTransacao::DesfazerTransacao(&dono);
    EXPECT_EQ(Situacao(), "1X,2X / EX");

    TControleTransacao::IniciarTransacao(&dono);
    kv::ReativarParcelas(600, 10);
    TControleTransacao::ConfirmarTransacao(&dono);
    // After the commit instalment 1, the one linked to the document, is 'E', instalment 2 is 'A',
    // and the document is back at 'LA', the status its docs rows record before 'EX'.
    EXPECT_EQ(Situacao(), "1E,2A / LA");
}

} // namespace

namespace {

// Cancelling a CT-e cancels its receivable through the same registration:
// the open instalments and the document that replaced one become cancelled
// in the caller's transaction.
TEST_F(ReativacaoTitulo, WithTheRegistrationATitleIsCancelledInTheCallersTransaction)
{
    kv::RegistraSubsistemas();
    // Puts the title in the state the reactivation test ends in, so there is something to cancel.
    tdb.exec("update cprpg set cprpgsta = case cprpgcod when 1 then 'E' else 'A' end, cprpgobs = '';"
             "update doc set docsta = 'LA'");
    const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    kv::CancelaTitulo(600, 10);
    // Rolled back, the cancellation leaves '1E,2A / LA' untouched; only the committed run below
    // turns everything back to '1X,2X / EX'.
    TControleTransacao::DesfazerTransacao(&dono);
    EXPECT_EQ(Situacao(), "1E,2A / LA");

    TControleTransacao::IniciarTransacao(&dono);
    kv::CancelaTitulo(600, 10);
    TControleTransacao::ConfirmarTransacao(&dono);
    EXPECT_EQ(Situacao(), "1X,2X / EX");
}

} // namespace
