// "Cancelamento de Cheque": the search offers only cheques whose documents
// all still await clearance; a loaded cheque shows its documents and data,
// and its cancellation gives the documents back and keeps the counter.

#include "finance/cash/TFrmCanCheque.h"
#include "core/SqlHelpers.h"

#include "finance/tests/ApoioCheque.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

struct TelaCanCheque : ::testing::Test, kv::test::BancoCheque {
    std::unique_ptr<TFrmCanCheque> f;
    QStringList listados;

    TelaCanCheque()
    {
        kv::ChequeProprio a = Cheque("457", "160", "10");
        kv::GravaPagamentoCheque(a, 2, {Doc(901, "100"), Doc(902, "50")});
        kv::ChequeProprio b = Cheque("458", "70");
        kv::GravaPagamentoCheque(b, 2, {Doc(903, "70")});
        f = std::make_unique<TFrmCanCheque>();
        f->Show();
        // The search lists what it finds and takes the first row.
        f->Escolhe = [this](const QString &sql, QStringList &linha) {
            listados.clear();
            auto q = AbreConsulta(sql, QStringLiteral("%"));
            for (q->First(); !q->Eof(); q->Next())
                listados << q->Fields()[1]->AsString();
            if (q->IsEmpty())
                return false;
            q->First();
            linha << q->Fields()[0]->AsString();
            return true;
        };
    }
};

TEST_F(TelaCanCheque, OffersOnlyChequesWhoseDocumentsStillAwaitClearance)
{
    f->tbBuscarClick();
    EXPECT_EQ(listados, (QStringList{"458", "457"}));
    // Cheque 458's document was written off: only 457 is offered.
    tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-28' where doccod = 903");
    f->tbBuscarClick();
    EXPECT_EQ(listados, QStringList{"457"});
}

TEST_F(TelaCanCheque, CancelsTheLoadedChequeAndLeavesTheCounter)
{
    tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-28' where doccod = 903");
    f->tbBuscarClick();
    EXPECT_EQ(f->QueryDoc.RecordCount(), 2);
    EXPECT_EQ(f->Painel.barra->Panels(1)->Text(), "160,00");
    EXPECT_EQ(f->Painel.EditNCheque->Text(), "000457");
    EXPECT_EQ(f->Painel.EditCxCod->Text(), "2");
    EXPECT_EQ(f->Painel.EditCxDes->Text(), "BANCO CENTRAL");
    EXPECT_EQ(f->Painel.EditJuros->Text(), "10,00");
    EXPECT_TRUE(f->Painel.EditValor->ReadOnly());

    // "Não" changes nothing.
    EXPECT_EQ(respondendo({"&Não"}, [&] { f->tbCancelarClick(); }),
              QStringList{"Deseja Realmente Cancelar esse Cheque?"});
    EXPECT_EQ(noBanco("select count(*) from cheque"), "2");

    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [&] { f->tbCancelarClick(); }),
              (QStringList{"Deseja Realmente Cancelar esse Cheque?", "Cheque Cancelado com Sucesso"}));
    EXPECT_EQ(noBanco("select string_agg(cheq_numero, ' ') from cheque"), "458");
    EXPECT_EQ(Docs("901, 902"), "901 LA B1 - - - 100.00 0.00 LA, 902 LA B2 - - - 50.00 0.00 LA");
    // The lower numbers issued never moved the counter back from 500.
    EXPECT_EQ(Contador(), "500");
    EXPECT_FALSE(f->QueryDoc.Active());
    EXPECT_TRUE(f->Painel.EditNCheque->Text().isEmpty());
}

// A document written off after the cheque was loaded: the cancellation is
// refused with its reason, nothing changes and the screen keeps the cheque.
TEST_F(TelaCanCheque, ACancellationRefusedOnTheServerKeepsTheChequeLoaded)
{
    tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-28' where doccod = 903");
    f->tbBuscarClick();
    tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-29' where doccod = 902");
    EXPECT_EQ(respondendo({"&Sim", "&OK"}, [&] { f->tbCancelarClick(); }),
              (QStringList{"Deseja Realmente Cancelar esse Cheque?",
                           "Erro ao cancelar o cheque.\nO documento 902 do cheque já foi baixado, renegociado ou "
                           "excluído; o cheque não pode ser cancelado."}));
    EXPECT_EQ(noBanco("select count(*) from cheque"), "2");
    EXPECT_EQ(Docs("901"), "901 AC 457 237 1234 5678-9 106.67 6.67 LAAC");
    EXPECT_TRUE(f->QueryDoc.Active());
    EXPECT_EQ(f->Painel.EditNCheque->Text(), "000457");
}

// Two cheques of one number on one account: each lists only the payables
// it paid, whether one was paid with its documents linked and the other is
// a row written before links were kept, or both are such old rows.
TEST_F(TelaCanCheque, TwoChequesOfOneNumberListOnlyTheirOwnDocuments)
{
    const auto listados = [this](int cheque) {
        f->CarregaCheque(cheque);
        QStringList docs;
        for (f->QueryDoc.First(); !f->QueryDoc.Eof(); f->QueryDoc.Next())
            docs << f->QueryDoc.FieldByName(QStringLiteral("doccod"))->AsString();
        return docs.join(u' ');
    };
    // Cheque 71 (457) paid 901 and 902 with links; an old cheque 457 paid 903.
    kv::CancelaCheque(72);
    ChequeAntigo(80, "2026-03-20 10:00", "70");
    PagoAntigo(903, "2026-03-20 10:05");
    EXPECT_EQ(listados(71), "901 902");
    EXPECT_EQ(listados(80), "903");

    // Both old rows: each document goes to the cheque issued last before it
    // was paid.
    kv::CancelaCheque(71);
    kv::CancelaCheque(80);
    ChequeAntigo(81, "2026-03-21 10:00", "100");
    PagoAntigo(901, "2026-03-21 10:05");
    ChequeAntigo(82, "2026-03-22 10:00", "120");
    PagoAntigo(902, "2026-03-22 10:05");
    PagoAntigo(903, "2026-03-22 10:06");
    EXPECT_EQ(listados(81), "901");
    EXPECT_EQ(listados(82), "902 903");
}

} // namespace
