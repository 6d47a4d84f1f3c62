// The demo user's road through a goods entry: the coffee roaster's invoice
// keyed on "Entrada de Mercadoria" under the purchase operation and saved,
// then counted blind on "Entrada Cega" by the pack's barcode and approved;
// and its payable approved on "Aprovação de Contas a Pagar", paid on "Baixa
// de Títulos a Pagar" and found in the cash statement.
// Every message the road meets that it does not expect is a failure, named
// with its text, so a gap in the demo data reads as the message the user
// would have read.

#include "app/tests/DigitacaoDemo.h"
#include "app/tests/ProgramaDemo.h"
#include "core/ListaForms.h"
#include "finance/cash/TFrmExtrMovCx.h"
#include "finance/payables/TFormCpagAprov.h"
#include "finance/receivables/TFormBaiRC.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/entry/TFormEntrCega.h"
#include "purchasing/entry/TFormNF.h"
#include "shell/AbrirRotina.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using kv::test::abreRotina;
using kv::test::mensagens;

// Keys and saves the roaster's invoice of 1,500.00 in three instalments of
// 500.00, as the demo user does; its code, 0 after a failure.
int gravaEntrada(kv::test::TestDatabase &banco)
{
    TFormNF *f = nullptr;
    {
        kv::ModalScript roteiro;
        f = kv::test::EntradaDoTorrefadorDigitada(roteiro, banco);
        if (!f)
            return 0;
        EXPECT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
        EXPECT_EQ(f->QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger(), 12701);
        roteiro.press("&OK");
        try {
            f->tbGravar->Click();
        } catch (const EAbort &) {
            ADD_FAILURE() << "the save stopped:\n" << mensagens(roteiro).toStdString();
            return 0;
        }
        EXPECT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(roteiro.last().text.section(QLatin1Char('\n'), 1).startsWith("Nota fiscal gravada com sucesso!\nEntrada "))
            << roteiro.last().text.toStdString();
    }
    // Closed as the user leaves it, so that no screen outlives its program.
    kv::test::FechaJanela(f);
    const int nfcod = banco.scalar("select nfcod from nf where nfparcod = 12701 and nfnum = 12701").toInt();
    EXPECT_EQ(banco.scalar(QStringLiteral("select count(*) from cprpg join cpr on cprcod = cprpgcprcod where "
                                          "cprnfcod = %1")
                               .arg(nfcod)),
              "3");
    return nfcod;
}

TEST(EntradaDemo, TheDemoUserKeysSavesAndCountsAGoodsEntry)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    const int nfcod = gravaEntrada(banco);
    ASSERT_GT(nfcod, 0);

    // The demo counts entries blind: the saved entry waits on its screen.
    kv::ModalScript roteiro;
    auto *cega = abreRotina<TFormEntrCega>("formentrcega", roteiro);
    ASSERT_NE(cega, nullptr);
    cega->Abre(nfcod);
    ASSERT_TRUE(cega->Contagem().has_value());
    cega->tbAlterar->Click();
    cega->EditProduto->SetText(QStringLiteral("7890000127035"));
    cega->EditProdutoExit();
    EXPECT_EQ(cega->EditProdutoDes->Text(), "CAFE TORRADO E MOIDO 500G");
    cega->EditQtdeConfer->SetText(QStringLiteral("100"));
    cega->LancaItem();
    cega->tbGravar->Click();
    ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
    roteiro.press("&Sim").press("&OK");
    cega->tbAprovar->Click();
    EXPECT_EQ(banco.scalar(QStringLiteral("select entrcegasta from entrcega where entrceganfcod = %1").arg(nfcod)),
              "A");
    kv::test::FechaJanela(cega);
    LiberaListaForms();
}

// The payable the entry saved waits for approval (the demo company approves
// its payables); approved, its first instalment is paid from the general
// cash register and the payment shows in that register's statement. Every
// step through its screen, none through the database.
TEST(EntradaDemo, TheEntrysPayableIsApprovedPaidAndShownInTheCashStatement)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();
    const int nfcod = gravaEntrada(banco);
    ASSERT_GT(nfcod, 0);
    const QString daNota = QStringLiteral(" from cpr join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = "
                                          "cprempparcod where cprnfcod = %1")
                               .arg(nfcod);
    EXPECT_EQ(banco.scalar("select string_agg(cprsta || cprpgsta, ' ' order by cprpgcod)" + daNota), "PP PP PP");

    {
        kv::ModalScript roteiro;
        auto *a = abreRotina<TFormCpagAprov>("formcpagaprov", roteiro);
        ASSERT_NE(a, nullptr);
        a->tbSelecionar->Click();
        int listadas = 0;
        for (a->QueryCPRPG.First(); !a->QueryCPRPG.Eof(); a->QueryCPRPG.Next())
            if (a->QueryCPRPG.FieldByName(QStringLiteral("cprdocnum"))->AsInteger() == 12701) {
                a->MarcaLinha();
                ++listadas;
            }
        ASSERT_EQ(listadas, 3) << mensagens(roteiro).toStdString();
        roteiro.press(QStringLiteral("&OK"));
        a->tbGravar->Click();
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(roteiro.last().text.endsWith(QStringLiteral("Documentos APROVADOS com sucesso.")))
            << mensagens(roteiro).toStdString();
        a->Close();
    }
    EXPECT_EQ(banco.scalar("select string_agg(cprsta || cprpgsta, ' ' order by cprpgcod)" + daNota), "AE AE AE");
    const int documento = banco.scalar("select min(cdedoccod) from cde join cpr on cprcod = cdecprpgcprcod and "
                                       "cprempparcod = cdecprpgcprempparcod where cprnfcod = " + QString::number(nfcod))
                              .toInt();
    ASSERT_GT(documento, 0);

    {
        kv::ModalScript roteiro;
        auto *b = abreRotina<TFormBaiRC>("formbaipag", roteiro);
        ASSERT_NE(b, nullptr);
        // The instalment falls due in 30 days: any due date.
        b->EditCx->SetText(QStringLiteral("1"));
        b->CheckQData->SetChecked(true);
        b->SelecionarAbertos();
        ASSERT_TRUE(b->QueryDoc.Locate(QStringLiteral("doccod"), documento)) << mensagens(roteiro).toStdString();
        b->MarcarLinha();
        roteiro.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        b->ToolButton1Click(nullptr);
        EXPECT_FALSE(b->QueryDoc.Locate(QStringLiteral("doccod"), documento)) << mensagens(roteiro).toStdString();
        EXPECT_TRUE(roteiro.last().text.endsWith("Baixa gravada: 1 documento(s), total 500,00; lançado no caixa 1: "
                                                 "500,00."))
            << mensagens(roteiro).toStdString();
        b->Close();
    }
    EXPECT_EQ(banco.scalar(QStringLiteral("select docsta || ' ' || docv::float8 from doc where doccod = %1").arg(documento)),
              "BA 500");
    const int movimento =
        banco.scalar(QStringLiteral("select cxmvcod from cxmv where cxmvdoccod = %1 and cxmvcxcod = 1").arg(documento))
            .toInt();
    ASSERT_GT(movimento, 0);

    kv::ModalScript roteiro;
    auto *extrato = abreRotina<TFrmExtrMovCx>("frmextrmovcx", roteiro);
    ASSERT_NE(extrato, nullptr);
    extrato->EditCxCod->SetText(QStringLiteral("1"));
    extrato->ToolButton3->Click();
    ASSERT_TRUE(extrato->QCxmv.Locate(QStringLiteral("cxmvcod"), movimento)) << mensagens(roteiro).toStdString();
    EXPECT_EQ(extrato->QCxmv.FieldByName(QStringLiteral("debito"))->AsDecimal(), kv::Decimal(500));
    extrato->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberaListaForms();
}

} // namespace
