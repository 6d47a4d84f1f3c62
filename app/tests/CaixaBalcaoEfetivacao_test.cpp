// The counter cash desk's settlement through the receivables services the
// program registers: the marked instalments of an invoiced counter order
// written off into documents worth exactly what was marked, two cash desks
// settling the same instalments at once, and the payment lines of the
// card-payment receipt settling each instalment into the cashier's register.

#include "app/RegistroSubsistemas.h"
#include "core/GanchosReceber.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"
#include "counter/cash_desk/TFormCaixaBalcaoRecebTEF.h"
#include "counter/cash_desk/tests/ApoioCaixaBalcao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Fixture that builds a counter order with two receivable instalments on the shared test database;
// each test starts from that invoiced order.
struct CaixaBalcaoEfetivacao : ::testing::Test, kv::test::BancoCaixaBalcao {
    CaixaBalcaoEfetivacao()
    {
        // Plan 2's condition '30;60' gives the order two instalments, which the tests count and
        // compare as "EE" and "EA".
        tdb.exec("insert into cx (cxcod, cxdes, cxempparcod, cxsta) values (1, 'CAIXA UM', 10, 'A');"
                 "insert into car (carcod, carempparcod, carnum, carsta) values (5, 10, 1, 'MT');"
                 "update plpg set plpgcondicao = '30;60' where plpgcod = 2");
        kv::test::PedidoBalcao(tdb, 700, 50, 2);
        tdb.exec("update pv set pvcarcod = 5 where pvcod = 700");
        // The order is invoiced here, so its receivables exist before any test selects them.
        kv::CaixaBalcao::RealizaFaturamento(10, 700);
        kv::RegistraSubsistemas();
        // Today to today, customer "50", so the selection finds only this order's instalments.
        filtros.inicio = filtros.fim = QDate::currentDate();
        filtros.cliente = QStringLiteral("50");
    }
    // The hooks and the screen registry are process-wide, so they are cleared here to keep them
    // from leaking into later tests.
    ~CaixaBalcaoEfetivacao()
    {
        kv::EfetivarComBaixaHook = {};
        kv::EfetivarComRenegociacaoHook = {};
        kv::LimpaRegistroTelas();
    }
    kv::FiltrosDesdobramento filtros;
};

TEST_F(CaixaBalcaoEfetivacao, MarkedInstalmentsAreWrittenOffIntoDocumentsOfExactlyTheirValue)
{
    kv::EfetivacaoCaixaBalcao ef;
    ef.SelecionaParcelas(filtros);
    // One row per instalment from the '30;60' condition.
    ASSERT_EQ(ef.QueryCPRPG.RecordCount(), 2);
    ef.MarcaTodas();
    // The sum is read while the instalments are still 'A'; once settled, this query would find
    // none.
    const QString marcado = valor("select trim_scale(sum(cprpgv)) from cprpg where cprpgsta = 'A'");
    kv::ModalScript script;
    // The settlement's confirmation is answered "&Sim" ahead of time, since it is shown modally.
    script.press(QStringLiteral("&Sim"));
    kv::NotaEfetivada nota;
    ASSERT_TRUE(ef.EfetivaParcelas(1, &nota));
    EXPECT_EQ(valor("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg"), "EE");
    EXPECT_EQ(valor("select trim_scale(sum(docv)) from doc"), marcado);
    // 180 is the order's total, split into two instalments of 90 (see the 90,00 proposed in the
    // last test).
    EXPECT_EQ(marcado, "180");
    // Written off at the settlement, today.
    EXPECT_EQ(valor("select count(*) from doc where docsta = 'BA' and docdbai::date = current_date"),
              valor("select count(*) from doc where doctccod = 1"));
    // Settled instalments leave the selection, so a second selection comes back empty.
    ef.SelecionaParcelas(filtros);
    EXPECT_TRUE(ef.QueryCPRPG.IsEmpty());
}

TEST_F(CaixaBalcaoEfetivacao, TwoCashDesksSettlingTheSameInstalmentsSettleThemOnce)
{
    // Each desk has the instalments marked and one cash document for them.
    auto prepara = [this](kv::EfetivacaoCaixaBalcao &ef) {
        ef.SelecionaParcelas(filtros);
        ef.MarcaTodas();
        ef.QueryDoc.Insert();
        ef.QueryDoc.FieldByName(QStringLiteral("doctccod"))->SetAsInteger(1);
        ef.QueryDoc.FieldByName(QStringLiteral("doc_cc_id"))->SetAsInteger(7);
        ef.QueryDoc.Post();
    };
    kv::EfetivacaoCaixaBalcao primeira, segunda;
    prepara(primeira);
    prepara(segunda);
    int vez = 0;
    // The lambda runs once per station: the first call uses the first desk and the second call the
    // second. The returned text is the refusal one of them got.
    const QString recusa = duasEstacoes([&] {
        kv::EfetivacaoCaixaBalcao &ef = vez++ == 0 ? primeira : segunda;
        kv::EfetivarComRenegociacao(0, 1, 5, &ef.DSCPRPG, &ef.DsDoc);
    });
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("A parcela "))) << recusa.toStdString();
    // Both desks posted a document, but only the one that settled survives.
    EXPECT_EQ(valor("select count(*) from doc"), "1");
    EXPECT_EQ(valor("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg"), "EE");
}

TEST_F(CaixaBalcaoEfetivacao, TheReceiptsLinesSettleEachInstalmentIntoTheCashiersRegister)
{
    // Employee 101 is tied to cash desk 1, which is why each document below carries doc_cx_ef 1.
    tdb.exec("insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 1)");
    // The emitter factory returns no emitter, so the receipt runs without one. The scope guard
    // restores it even when an ASSERT leaves the test early.
    TFormCaixaBalcaoRecebTEF::CriaEmissorNFe = [](IObserverNFE *) { return std::unique_ptr<EmissorNFeRecebimento>(); };
    const auto restaura = qScopeGuard([] { TFormCaixaBalcaoRecebTEF::CriaEmissorNFe = &CriaEmissorTDMNFe; });
    TFormCaixaBalcaoRecebTEF f(700, 10);
    f.EditNFCod->SetText(valor("select max(nfinfcod) from nfi where nfippcod = 700"));
    ASSERT_TRUE(f.SelecionaPagina(2));
    // The first instalment, 180 / 2.
    ASSERT_EQ(f.EditDocV->Text(), "90,00");
    // Two lines for the first instalment: 50,00, then the 40,00 proposed.
    f.EditDocV->SetText(QStringLiteral("50,00"));
    f.AdicionaCobranca();
    // After a 50,00 line, the remainder of the instalment, 90 − 50, is proposed.
    EXPECT_EQ(f.EditDocV->Text(), "40,00");
    f.EditTCCod->SetText(QStringLiteral("1"));
    f.AdicionaCobranca();
    // The first instalment is now settled ('E'); the second is still 'A'.
    EXPECT_EQ(valor("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg"), "EA");
    EXPECT_EQ(valor("select string_agg(trim_scale(docv)::text || '/' || doc_cx_ef, ' ' order by docv desc) from doc"),
              "50/1 40/1");
    // One cde row per payment line settles instalment 1.
    EXPECT_EQ(valor("select count(*) from cde where cdecprpgcod = 1"), "2");
    EXPECT_EQ(f.EditTotalPago->Text() + u' ' + f.EditResta->Text(), "90,00 90,00");
    // The receipt's pending documents are emptied once their instalment is settled.
    EXPECT_EQ(f.Recebimento.QueryDoc.RecordCount(), 0);
    // The last instalment: the settled documents shown with the totals.
    ASSERT_EQ(f.EditDocV->Text(), "90,00");
    f.AdicionaCobranca();
    EXPECT_EQ(valor("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg"), "EE");
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), 3);
    // 50 + 40 for the first instalment and 90 for the second, totalling the 180,00 shown.
    EXPECT_EQ(f.Recebimento.QueryDocEF.RecordCount(), 3);
    EXPECT_EQ(QStringList({f.EditEfTotal->Text(), f.EditEfTotalPago->Text(), f.EditEfResta->Text(),
                           f.EditEfTroco->Text()}),
              (QStringList{"180,00", "180,00", "0,00", "0,00"}));
}

} // namespace
