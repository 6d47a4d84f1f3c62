// The reversal of write-offs through the document module: the sides' lists,
// the amount reversed, the typed reversal date against the register's
// closing, and the batch written whole or not at all.

#include "finance/receivables/TFormBaiEst.h"

#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/DigitacaoGrade.h"

#include <gtest/gtest.h>

namespace {

struct EstornoPeloModulo : ::testing::Test, kv::test::BancoReceber {
    EstornoPeloModulo()
    {
        // Written off on 25/03 through register 1 (closed up to 10/03): 961
        // of 100 with discount 5, interest 3 and a fine of 7; 962 of 50.
        for (const auto &[codigo, valor, tipo] :
             {std::tuple{961, "100", "CRC"}, std::tuple{962, "50", "CRO"}, std::tuple{963, "40", "CRV"},
              std::tuple{964, "30", "CPF"}}) {
            Documento(codigo, "BA", 1, valor, tipo);
            Movimento(codigo - 100, 1, "BR", 1, valor, "2026-03-25", 10, codigo);
        }
        tdb.exec("update doc set docdbai = '2026-03-25 11:00', docdpag = '2026-03-25';"
                 "update doc set docdescb = 5, docjurosb = 3, docmultab = 7 where doccod = 961;"
                 "insert into docs select 10, doccod, 'BA', '2026-03-25 11:00', 101 from doc;"
                 "select setval('seq_cxmv', 900)");
    }

    // A form of that side listing every written-off document.
    std::unique_ptr<TFormBaiEst> Lista(const char *lado)
    {
        auto form = std::make_unique<TFormBaiEst>();
        form->Lado = QString::fromLatin1(lado);
        form->RelogioEstacao = [] { return QDateTime(QDate(2026, 3, 27), QTime(9, 0)); };
        form->Show();
        form->CheckQualquerData->SetChecked(true);
        form->tbSelecionarClick(nullptr);
        return form;
    }
    static QString Documentos(TQuery &q)
    {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("doccod")->AsString();
        return l.join(u' ');
    }
    // Marks the documents, typing a reversal date where one is given.
    static void Marca(TQuery &q, std::initializer_list<std::pair<int, const char *>> linhas)
    {
        for (const auto &[documento, data] : linhas) {
            ASSERT_TRUE(q.Locate("doccod", documento));
            q.Edit();
            q.FieldByName("check")->SetAsString("X");
            if (data)
                q.FieldByName("dtconciliacao")->SetAsDate(QDate::fromString(QString::fromLatin1(data), Qt::ISODate));
            q.Post();
        }
    }
};

TEST_F(EstornoPeloModulo, EachSideListsItsKinds)
{
    EXPECT_EQ(Documentos(Lista("RECEBER")->QueryDoc), "961 962 963");
    EXPECT_EQ(Documentos(Lista("PAGAR")->QueryDoc), "964");
    // The list sits in its titled box on both sides.
    for (const char *lado : {"RECEBER", "PAGAR"}) {
        const auto form = Lista(lado);
        EXPECT_EQ(form->GroupBoxGrade->Caption(), "Documentos a Estornar");
        EXPECT_EQ(form->DBGrid1->parentWidget(), form->GroupBoxGrade);
    }
}

TEST_F(EstornoPeloModulo, TheBatchReversesWhatEachMovementPostedOrNothing)
{
    auto form = Lista("RECEBER");
    // A reversal date the register's closing covers refuses the whole batch.
    Marca(form->QueryDoc, {{961, nullptr}, {962, "2026-03-05"}});
    form->MostraTotal();
    EXPECT_EQ(form->StatusBar1->Panels(0)->Text(), "148,00");
    const QString antes = Situacao() + noBanco("select count(*) from cxmv");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        form->tbEstornarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_NE(script.shown()[1].text.indexOf("Estorno para o documento: 962 não permitido."), -1)
            << script.shown()[1].text.toStdString();
    }
    EXPECT_EQ(Situacao() + noBanco("select count(*) from cxmv"), antes);
    EXPECT_FALSE(form->QueryDoc.Filtered());

    // With the payment dates it passes: 100 reversed for 961, what its
    // movement posted, not the 98 the grid lists (face less discount plus
    // interest, its fine left out).
    Marca(form->QueryDoc, {{962, "2026-03-25"}});
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    form->tbEstornarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(script.shown()[1].text.endsWith("Contas estornadas com sucesso."));
    EXPECT_EQ(noBanco("select string_agg(cxmvdoccod || ' ' || cxmvtipo || ' ' || cxmvv || ' ' || cxmv_d_conc::date, "
                      "', ' order by cxmvdoccod) from cxmv where cxmvcod > 900"),
              "961 D 100 2026-03-25, 962 D 50 2026-03-25");
    EXPECT_EQ(Documentos(form->QueryDoc), "963");
}

TEST_F(EstornoPeloModulo, NothingMarkedIsRefused)
{
    auto form = Lista("RECEBER");
    kv::ModalScript script;
    script.press("&OK");
    form->tbEstornarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Selecione pelo menos um documento para Estorno."));
}

TEST_F(EstornoPeloModulo, TheReversalDateIsTypedInTheGridThroughItsTwoDigitYearMask)
{
    auto form = Lista("RECEBER");
    ASSERT_TRUE(form->QueryDoc.Locate("doccod", 961));
    kv::ModalScript script;
    const kv::test::CelulaDigitada celula = kv::test::DigitaNaCelula(form->DBGrid1, "dtconciliacao", "260326");
    EXPECT_EQ(celula.mascara, "!99/99/00;1;_");
    EXPECT_EQ(celula.mostrado, "26/03/26");
    EXPECT_EQ(form->QueryDoc.FieldByName("dtconciliacao")->AsDate(), QDate(2026, 3, 26));
    EXPECT_TRUE(script.shown().empty());
}

} // namespace
