// "Transferência entre Caixas" driven as the user drives it: idle until
// "Novo", the money type preset, cheque mode following the type, the
// destination search without the source, the default remarks, a refusal
// with its focus, and a transfer by cheque whose number the next one follows.

#include "finance/cash/TFormTransfCaixa.h"

#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "finance/tests/ApoioCheque.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

struct TelaTransf : ::testing::Test, kv::test::BancoCheque {
    std::unique_ptr<TFormTransfCaixa> f = std::make_unique<TFormTransfCaixa>();

    TelaTransf()
    {
        tdb.exec("update tc set tctransf = 'S' where tccod = 1");
        f->Show();
    }
    // Source 2 and destination 4 chosen, accounts and value typed.
    void preenche(const char *tipo) const
    {
        f->EditCxDCod->SetText("2");
        f->LookupCxD->ExecutarLookup(f->EditCxDCod);
        f->EditTCCod->SetText(tipo);
        f->LookupTC->ExecutarLookup(f->EditTCCod);
        f->AtualizaModoCheque();
        f->EditCxCCod->SetText("4");
        f->LookupCxC->ExecutarLookup(f->EditCxCCod);
        f->DestinoEscolhido();
        f->EditContaD->SetText("4");
        f->EditContaC->SetText("3");
        f->EditValor->SetText("300,00");
        const QDateTime dia(QDate(2026, 3, 25), QTime(9, 0));
        f->DTPDConcD->SetDateTime(dia);
        f->DTPDConcC->SetDateTime(dia);
    }
};

TEST_F(TelaTransf, IdleUntilNewThenMoneyPresetAndChequeModeFollowsTheType)
{
    EXPECT_TRUE(f->EditCxDCod->ReadOnly());
    EXPECT_FALSE(f->tbGravar->Enabled());
    f->tbNovoClick();
    EXPECT_FALSE(f->EditCxDCod->ReadOnly());
    EXPECT_FALSE(f->tbNovo->Enabled());
    EXPECT_EQ(f->EditTCCod->Text(), "1");
    EXPECT_EQ(f->EditTCDes->Text(), "DINHEIRO");
    EXPECT_FALSE(f->ModoCheque);
    EXPECT_TRUE(f->EditNCheque->ReadOnly());

    f->EditTCCod->SetText("3");
    f->AtualizaModoCheque();
    EXPECT_TRUE(f->ModoCheque);
    EXPECT_FALSE(f->EditNCheque->ReadOnly());

    // The source proposes its next cheque number, agency, account and issuer.
    f->EditCxDCod->SetText("2");
    f->LookupCxD->ExecutarLookup(f->EditCxDCod);
    EXPECT_EQ(f->EditNCheque->Text(), "501");
    EXPECT_EQ(f->EditAg->Text(), "1234");
    EXPECT_EQ(f->EditCC->Text(), "5678-9");
    EXPECT_EQ(f->EditEmitente->Text(), "EMPRESA DEZ");
    // The destination search never lists the source.
    auto q = AbreConsulta(f->SqlBuscaDestino(), QStringLiteral("%"));
    QStringList caixas;
    for (q->First(); !q->Eof(); q->Next())
        caixas << q->Fields()[0]->AsString();
    EXPECT_EQ(caixas, (QStringList{"4", "3", "1"}));
}

TEST_F(TelaTransf, TheDestinationNeedsASourceAndGetsTheDefaultRemarks)
{
    f->tbNovoClick();
    EXPECT_EQ(respondendo({"&OK"}, [&] { f->bbCxC->Click(); }),
              QStringList{"Informe de qual caixa saíra a transferência."});
    preenche("1");
    EXPECT_EQ(f->EditObsDeb->Text(), "Deb.Transf-Cx.Dest:4");
    EXPECT_EQ(f->EditObsCred->Text(), "Cred.Transf-Cx.Orig:2");
    // A remark typed by the user stays.
    f->EditObsDeb->SetText("PARA O BANCO DOIS");
    f->DestinoEscolhido();
    EXPECT_EQ(f->EditObsDeb->Text(), "PARA O BANCO DOIS");

    // One register on both sides: refused, the source focused, nothing written.
    f->EditCxCCod->SetText("2");
    EXPECT_EQ(respondendo({"&OK"}, [&] { f->tbGravarClick(); }),
              QStringList{"A transferência deve ser feita entre caixas distintos."});
    EXPECT_EQ(noBanco("select count(*) from cxmv"), "0");
    EXPECT_TRUE(f->Entrando);
}

TEST_F(TelaTransf, AChequeTransferMovesTheCounterSoTheNextProposesTheFollowingNumber)
{
    f->tbNovoClick();
    preenche("3");
    f->EditNCheque->SetText("000457");
    EXPECT_TRUE(f->tbGravarClick());
    EXPECT_FALSE(f->Entrando);
    EXPECT_TRUE(f->tbNovo->Enabled());
    // The fields stay on screen, read-only.
    EXPECT_EQ(f->EditValor->Text(), "300,00");
    EXPECT_TRUE(f->EditValor->ReadOnly());
    EXPECT_EQ(noBanco("select string_agg(cheq_numero || ' ' || round(cheq_valor, 2), ', ') from cheque"),
              "000457 300.00");
    EXPECT_EQ(noBanco("select string_agg(cxmvtipo || cxmvcxcod || ' ' || cxmvobs, ', ' order by cxmvcod) from cxmv"),
              "D2 Deb.Transf-Cx.Dest:4, C4 Cred.Transf-Cx.Orig:2");
    EXPECT_EQ(Contador(), "457");

    f->tbNovoClick();
    f->EditCxDCod->SetText("2");
    f->LookupCxD->ExecutarLookup(f->EditCxDCod);
    EXPECT_EQ(f->EditNCheque->Text(), "458");
}

} // namespace
