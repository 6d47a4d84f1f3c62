// The demo user's road through a goods entry: the coffee roaster's invoice
// keyed on "Entrada de Mercadoria" under the purchase operation and saved,
// then counted blind on "Entrada Cega" by the pack's barcode and approved.
// Every message the road meets that it does not expect is a failure, named
// with its text, so a gap in the demo data reads as the message the user
// would have read.

#include "app/tests/ProgramaDemo.h"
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

TEST(EntradaDemo, TheDemoUserKeysSavesAndCountsAGoodsEntry)
{
    kv::test::ProgramaDemo programa(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    kv::test::TestDatabase &banco = programa.banco();

    TFormNF *f = nullptr;
    {
        kv::ModalScript roteiro;
        f = abreRotina<TFormNF>("formnf", roteiro);
        ASSERT_NE(f, nullptr);
        f->tbNovo->Click();
        const auto campo = [f](const char *nome) { return f->QueryNF.FieldByName(QString::fromLatin1(nome)); };
        campo("nfopnfcod")->SetAsInteger(251);
        f->bbOperacaoClick(f->DBEditOperacao);
        f->EditCNPJ->OnEnter(f->EditCNPJ);
        f->EditCNPJ->SetText(QStringLiteral("12701270000109"));
        f->EditCNPJExit(f->EditCNPJ);
        ASSERT_EQ(roteiro.shown().size(), 0u) << mensagens(roteiro).toStdString();
        ASSERT_EQ(campo("nfparcod")->AsInteger(), 12701);
        f->EditCentroCusto->SetText(QStringLiteral("4"));
        f->EditConta->SetText(QStringLiteral("2"));
        const QDateTime emissao = QDateTime::currentDateTime().addSecs(-3600);
        const std::pair<const char *, QVariant> cabecalho[] = {
            {"nfnum", 12701}, {"nfserie", "1"},       {"nfdtemi", emissao}, {"nfdtsai", emissao},
            {"nftipofrete", "C"}, {"nfvlpro", 1500}, {"nfvl", 1500}, {"nfbcicms", 1500}, {"nfvlicms", 270}};
        for (const auto &[c, v] : cabecalho)
            campo(c)->SetValue(v);
        // A hundred packs of coffee at 15.00 (the stored cost is 14.20), paid in
        // 30, 60 and 90 days.
        f->QueryNFI.Append();
        const std::pair<const char *, QVariant> linha[] = {
            {"nfiprocod", 12702}, {"nfiuvecod", banco.scalar("select uvecod from uve where uveprocod = 12702 and "
                                                             "uvetipo = 'A'").toInt()},
            {"nfiuvedes", "PACOTE 500G"}, {"nfiuveun", "PC"}, {"nfiqtde", 100}, {"nfiuvemult", 1},
            {"nfivl", 1500}, {"nficfopcod", 1102}};
        for (const auto &[c, v] : linha)
            f->QueryNFI.FieldByName(QString::fromLatin1(c))->SetValue(v);
        f->QueryNFI.Post();
        for (int i = 1; i <= 3; ++i) {
            f->QueryCPRPG.Append();
            f->QueryCPRPG.FieldByName(QStringLiteral("cprpgcod"))->SetAsInteger(i);
            f->QueryCPRPG.FieldByName(QStringLiteral("cprpgtccod"))->SetAsInteger(2);
            f->QueryCPRPG.FieldByName(QStringLiteral("cprpgv"))->SetAsInteger(500);
            f->QueryCPRPG.FieldByName(QStringLiteral("cprpgdvenc"))->SetAsDate(QDate::currentDate().addDays(30 * i));
            f->QueryCPRPG.Post();
        }
        roteiro.press("&OK");
        try {
            f->tbGravar->Click();
        } catch (const EAbort &) {
            FAIL() << "the save stopped:\n" << mensagens(roteiro).toStdString();
        }
        ASSERT_EQ(roteiro.shown().size(), 1u) << mensagens(roteiro).toStdString();
        EXPECT_EQ(roteiro.last().text.section(QLatin1Char('\n'), 1), "Nota fiscal gravada com sucesso!");
    }
    const int nfcod = banco.scalar("select nfcod from nf where nfparcod = 12701 and nfnum = 12701").toInt();
    ASSERT_GT(nfcod, 0);
    EXPECT_EQ(banco.scalar(QStringLiteral("select count(*) from cprpg join cpr on cprcod = cprpgcprcod where "
                                          "cprnfcod = %1")
                               .arg(nfcod)),
              "3");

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
}

} // namespace
