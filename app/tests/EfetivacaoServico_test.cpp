// A service invoice of a managerial operation is effected as soon as it is
// invoiced: with the program's registration done, its instalments reach the
// receivables' settlement service, which writes their documents and stamps
// the service invoice; without it the invoicing says the routine is not
// available and the caller's transaction leaves nothing.

#include "app/RegistroSubsistemas.h"
#include "core/GanchosReceber.h"
#include "core/tests/ApoioTelas.h"
#include "invoicing/services/TServicoPVServEfetivar.h"
#include "invoicing/services/TServicoPVServFaturar.h"
#include "platform/db/Exceptions.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

struct EfetivacaoServico : ::testing::Test, kv::test::BancoDeTela {
    EfetivacaoServico()
    {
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
                    update conf set conf_usa_nfe = 'S', confcxefetautomatica = 1 where confempparcod = 10;
                    insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servtccod,
                                      servvltotal, servdtemi) values (900, 10, 'AA', 50, 311, 2, 100, '2026-03-02');
                    insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde, servivltotal)
                      values (10, 900, 1, 1, 100);
                    insert into servplpg (servplpgpvcod, servplpgparc, servplpgtccod, servplpgv, servplpgdtvenc)
                      values (900, 1, 2, 50, '2026-04-01'), (900, 2, 2, 50, '2026-05-01');)");
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~EfetivacaoServico() override
    {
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
    QString fatura()
    {
        int dono = 0;
        TControleTransacao::IniciarTransacao(&dono);
        try {
            TServicoPVServFaturar(900).Executar();
            TControleTransacao::ConfirmarTransacao(&dono);
            return QString();
        } catch (const Exception &e) {
            TControleTransacao::DesfazerTransacao(&dono);
            return e.message();
        }
    }
};

TEST_F(EfetivacaoServico, WithoutTheRegistrationTheRoutineIsNotAvailableAndNothingIsWritten)
{
    EXPECT_EQ(fatura(), QStringLiteral("A rotina \"EfetivarContas\" não está disponível nesta versão do Kelvora."));
    EXPECT_EQ(noBanco("select trim(servsta) || ' ' || (select count(*) from cpr) || ' ' || (select elseq from el) "
                      "from serv"),
              "AA 0 900");
}

TEST_F(EfetivacaoServico, WithTheRegistrationTheInstalmentsGetTheirDocumentsAndTheServiceIsStamped)
{
    kv::RegistraSubsistemas();
    EXPECT_EQ(fatura(), QString());
    EXPECT_EQ(noBanco("select string_agg(docsta || ' ' || docv || ' ' || doctccod, ' | ' order by doccod) from doc"),
              "LA 50 2 | LA 50 2");
    EXPECT_EQ(noBanco("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg"), "EE");
    EXPECT_EQ(noBanco("select trim(servsta) || ' ' || servefetusuparcod from serv"), "FT 101");
}

TEST_F(EfetivacaoServico, NothingLeftToSettleOnlyStampsTheService)
{
    kv::RegistraSubsistemas();
    tdb.exec("update opnf set opnfcpr = 'N'");
    EXPECT_EQ(fatura(), QString());
    EXPECT_EQ(noBanco("select (select count(*) from doc) || ' ' || servefetusuparcod from serv"), "0 101");
}

} // namespace
