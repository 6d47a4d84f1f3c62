// The retail and approval order screens settle the instalments of the
// invoice they made through a hook of the core: with the program's
// registration done it reaches the receivables' settlement service, which
// writes the documents; without it the screen says the routine is not
// available and nothing is written.

#include "app/RegistroSubsistemas.h"
#include "core/GanchosReceber.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/EfetivacaoPedidoVarejo.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

// Fixture whose constructor seeds one invoiced order with its open receivable and whose destructor
// resets every global the tests touch; gtest builds a fresh one for each test.
struct EfetivacaoPedido : ::testing::Test, kv::test::BancoDeTela {
    EfetivacaoPedido()
    {
        // Invoice 4321 points to order 700 through nfippcod. Receivable 1 of company 10 has two
        // open ('A') instalments: 40 on type 1, whose tcbaidoc and tclancx are 'S', and 40.5 on
        // type 2, where both are 'N'. The registered test shows the difference: the 40 ends 'BA'
        // with a cash movement, and the 40.5 ends 'LA' without one.
        tdb.exec(R"(insert into par (parcod, pardes, parfan) values (10, 'EMPRESA DEZ', 'DEZ'), (50, 'CLIENTE', 'CLI'),
                      (101, 'ANA SOUZA', 'ANA');
                    insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
                    insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc) values
                      (1, 'DINHEIRO', 'DH', 'S', 'S', 'N'), (2, 'BOLETO', 'BO', 'N', 'N', 'N');
                    insert into cx (cxempparcod, cxcod, cxdes) values (10, 1, 'CAIXA UM');
                    insert into conta (conta_id, conta_descricao) values (1, 'VENDAS');
                    insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id) values
                      (211, 'VENDA', 'S', 'VE', 'NF', 'G', 1);
                    insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi) values
                      (4321, 10, 50, 4321, '1', 'FT', 211, '2026-03-20');
                    insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfippcod) values (4321, 1, 1, 700);
                    insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, cprdevparcod,
                                     cpr_conta_id, cpr_cc_id, cpr_cart_codigo, cpr_notafiscal, cprdemi, cprnfcod) values
                      (10, 1, 'CRC', 50, 4321, '1', 50, 1, 3, 1, '4321', '2026-03-20', 4321);
                    insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod,
                                       cprpgsta) values
                      (10, 1, 1, '2026-04-20', 40, 1, 'A'), (10, 1, 2, '2026-05-20', 40.5, 2, 'A');)");
        // Company 10 owns the seeded receivable. User 101 is the employee behind login 'ana' and
        // is the code the settlement stamps into nfefetusuparcod.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~EfetivacaoPedido() override
    {
        // The hooks and the screen registry are globals that RegistraSubsistemas fills. Left set,
        // they would make the routine look available to a later test in the same process.
        kv::EfetivarComBaixaHook = {};
        kv::EfetivarComRenegociacaoHook = {};
        kv::LimpaRegistroTelas();
        // Codes go back to 0 so no later test inherits company 10 or user 101.
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // The settlement of order 700's invoice with every instalment marked,
    // confirmed; what the screen showed after the confirmation.
    QString efetiva(bool &efetivou)
    {
        kv::EfetivacaoPedidoPV tela;
        EXPECT_TRUE(tela.Abre(700));
        // Every instalment is marked, so both reach the settlement.
        tela.MarcaTodas();
        kv::ModalScript roteiro;
        // The answers are queued before Efetiva because its dialogs are modal: "&Sim" confirms the
        // question and "&OK" closes the message that follows it.
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        efetivou = tela.Efetiva(1);
        QStringList mostrado;
        for (const kv::ShownDialog &d : roteiro.shown())
            mostrado << d.text.section(QLatin1Char('\n'), 1);
        // Joining with " | " lets one comparison check the whole sequence of dialogs and their
        // order.
        return mostrado.join(QStringLiteral(" | "));
    }
};

TEST_F(EfetivacaoPedido, WithoutTheRegistrationTheRoutineIsNotAvailableAndNothingIsWritten)
{
    // It starts true, so the later EXPECT_FALSE proves that Efetiva itself returned false.
    bool efetivou = true;
    EXPECT_EQ(efetiva(efetivou), QStringLiteral("Deseja efetivar estas parcelas? | A rotina \"EfetivarComBaixa\" não está "
                                                "disponível nesta versão do Kelvora."));
    EXPECT_FALSE(efetivou);
    // Both counts are summed, so "0" holds only when neither doc nor cxmv has a row.
    EXPECT_EQ(noBanco("select count(*) + (select count(*) from cxmv) from doc"), "0");
    // "AA" means both instalments, in cprpgcod order, are still open.
    EXPECT_EQ(noBanco("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg"), "AA");
}

TEST_F(EfetivacaoPedido, WithTheRegistrationTheSettlementWritesItsDocuments)
{
    kv::RegistraSubsistemas();
    bool efetivou = false;
    // Only the confirmation question appears; no second message follows it.
    EXPECT_EQ(efetiva(efetivou), QStringLiteral("Deseja efetivar estas parcelas?"));
    EXPECT_TRUE(efetivou);
    // One doc per instalment in doccod order: type 1 ends 'BA' and type 2 ends 'LA', with the
    // values 40 and 40.5 kept.
    EXPECT_EQ(noBanco("select string_agg(docsta || ' ' || docv || ' ' || doctccod, ' | ' order by doccod) from doc"),
              "BA 40 1 | LA 40.5 2");
    EXPECT_EQ(noBanco("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg"), "EE");
    // Only the type-1 instalment, whose tclancx is 'S', shows as a movement 'C' of 40 on cash
    // register 1.
    EXPECT_EQ(noBanco("select cxmvtipo || ' ' || cxmvv || ' ' || cxmvcxcod from cxmv"), "C 40 1");
    // The invoice records who effected it, taken from CodigoUsuario.
    EXPECT_EQ(noBanco("select nfefetusuparcod from nf"), "101");
}

} // namespace
