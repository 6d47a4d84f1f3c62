// The financial report screen: the mode it keeps, its show step, the range
// edits and what "&Gerar" composes (and that it starts no report).
#include "finance/receivables/TFormRelFin.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "finance/RegistroFinanceiro.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fixture on the screen database support. User 101 has the fantasy name ANA, which "Gerar" is
// expected to send as P_USU. Types 1 and 3 share document kind BO. The report hook is replaced by
// a counter, and the finance screens are registered.
struct RelFin : ::testing::Test, kv::test::BancoDeTela {
    // Counts calls to the report hook; the tests expect none.
    int execucoes = 0;

    RelFin()
    {
        CodigoUsuario = 101;
        tdb.exec("insert into par (parcod, pardes, parfan) values (101, 'ANA MARIA SOUZA', 'ANA');"
                 "insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BO'), (2, 'CHEQUE', 'CH'), "
                 "(3, 'CARTEIRA', 'BO')");
        kv::ExecutaRelatorioJasperHook = [this](const QString &, const QString &, const QString &, const QString &) {
            ++execucoes;
        };
        kv::RegistraTelasFinanceiro();
    }
    // Deletes the screen that the menu created, then clears the screen registry, the hook and the
    // user, so no test sees another's state.
    ~RelFin() override
    {
        delete FormRelFin;
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoUsuario = 0;
    }
};

TEST_F(RelFin, GerarComposesFormatAndUserOnlyForEachFormat)
{
    // The screen is opened through its menu entry, which sets the global FormRelFin.
    kv::ExecutaItemMenuClassico("FinCPRel");
    ASSERT_NE(FormRelFin, nullptr);
    const char *formatos[] = {"html", "pdf", "xls", "txt"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(formatos[i]);
        FormRelFin->RGFormato->SetItemIndex(i);
        // The number typed is expected to play no part in the composed parameters.
        FormRelFin->EditNFAb->SetText("123");
        FormRelFin->tbImprimir->Click();
        // For index 1 the expected value is "formato=pdf&P_USU=ANA&"; each format differs only in
        // its first pair.
        EXPECT_EQ(FormRelFin->Parametros, QString("formato=") + formatos[i] + "&P_USU=ANA&");
    }
    EXPECT_EQ(execucoes, 0);
    // The format choice stays on the last one set, index 3.
    EXPECT_EQ(FormRelFin->RGFormato->ItemIndex(), 3);
}

TEST_F(RelFin, EachMenuEntryOpensItsModeAndAnOpenScreenKeepsItsOwn)
{
    // Each case pairs a menu entry with the mode, caption prefix, panel text and partner choice
    // the screen must show.
    struct Caso {
        const char *item;
        QString modo, titulo, painel;
        int parceiros;
    } casos[] = {
        {"FinCRRel", "RECEBER", "Relatório Financeiro - Contas A Receber", "RELATORIO FINANCEIRO - CONTAS A RECEBER", 2},
        {"FinCPRel", "PAGAR", "Relatório Financeiro - Contas A Pagar", "RELATORIO FINANCEIRO - CONTAS A PAGAR", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.item);
        // Deleted first so that each entry creates a fresh screen in its own mode.
        delete FormRelFin;
        kv::ExecutaItemMenuClassico(c.item);
        ASSERT_NE(FormRelFin, nullptr);
        EXPECT_EQ(FormRelFin->Modo, c.modo);
        EXPECT_TRUE(FormRelFin->Caption().startsWith(c.titulo)) << FormRelFin->Caption().toStdString();
        EXPECT_EQ(FormRelFin->Panel5->Caption(), c.painel);
        EXPECT_EQ(FormRelFin->ComboBoxParceiro->ItemIndex(), c.parceiros);
        // The start date is the server's date.
        EXPECT_EQ(FormRelFin->DTP1Ab->Date(), DataHoraServidor().date());
        // The accounts of the mode's side only; both statements run.
        EXPECT_NO_THROW(AbreConsulta(FormRelFin->SQLConta(1), 1));
        EXPECT_NO_THROW(AbreConsulta(FormRelFin->SQLConta(2), QStringLiteral("%")));
        // The account statement ends with the side filter, so receivables take types R and E and
        // payables take everything else.
        EXPECT_TRUE(FormRelFin->SQLConta(1).endsWith(c.modo == "PAGAR" ? "(conta_tipo not in ('R','E'))"
                                                                        : "(conta_tipo in ('R','E'))"));
    }
    // The payables entry while the receivables screen is open brings it to
    // the front in receivables mode.
    delete FormRelFin;
    // With the receivables screen still open, the payables entry reuses it, and it keeps its
    // RECEBER mode and panel.
    kv::ExecutaItemMenuClassico("FinCRRel");
    TFormRelFin *aberta = FormRelFin;
    kv::ExecutaItemMenuClassico("FinCPRel");
    EXPECT_EQ(FormRelFin, aberta);
    EXPECT_EQ(FormRelFin->Modo, "RECEBER");
    EXPECT_EQ(FormRelFin->Panel5->Caption(), "RELATORIO FINANCEIRO - CONTAS A RECEBER");
}

TEST_F(RelFin, CollectionKindsAreListedOnceHoweverOftenShownAndRangesShowTheirSecondEdit)
{
    kv::ExecutaItemMenuClassico("FinCPRel");
    for (int vez = 0; vez < 3; ++vez) {
        FormRelFin->Hide();
        FormRelFin->Show();
    }
    EXPECT_EQ(FormRelFin->ComboBoxTc->Items(), (QStringList{"Todos", "BO", "CH"}));
    EXPECT_EQ(FormRelFin->ComboBoxTc->ItemIndex(), 0);

    // For each range combo, option 2 shows the second edit and its label, and option 1 hides them
    // again.
    for (auto [combo, segundo, e] : {std::tuple{FormRelFin->ComboFlagVNF, FormRelFin->Edit5, FormRelFin->LabelE5},
                                     std::tuple{FormRelFin->ComboFlagDias, FormRelFin->Edit7, FormRelFin->LabelE7}}) {
        EXPECT_FALSE(segundo->isVisibleTo(FormRelFin));
        combo->SetItemIndex(2);
        EXPECT_TRUE(segundo->isVisibleTo(FormRelFin));
        EXPECT_TRUE(e->isVisibleTo(FormRelFin));
        combo->SetItemIndex(1);
        EXPECT_FALSE(segundo->isVisibleTo(FormRelFin));
        EXPECT_FALSE(e->isVisibleTo(FormRelFin));
    }
}

} // namespace
