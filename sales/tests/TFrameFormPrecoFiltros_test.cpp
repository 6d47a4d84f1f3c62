// The filter panel of the pricing screens: clearing, enabling, the product
// search bound to 100 rows, and the book lookup that follows the
// representative and the customer group.

#include "core/FormBusca.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "core/TFormLAvanc.h"
#include "core/TFrameValorMinMax.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct FiltrosPrecificacao : ::testing::Test, kv::test::BancoDeTela {
    FiltrosPrecificacao()
    {
        // The customer books and stock rows below are of company 1, so product 129, stocked only
        // at company 2, must drop out of the search. The value is set back to 0 in the destructor
        // so the next test does not inherit it.
        CodigoEmpresa = 1;
        // Hosted by a screen, as the pricing screens hold it.
        tela = new TForm;
        tela->resize(900, 450);
        // The frame is created under the screen, and the destructor deletes only the screen.
        frame = new TFrameFormPrecoFiltros(tela);
        // The screen is shown and made active so that focus changes and typed keys reach the
        // frame's edits.
        kv::test::showActive(tela);
    }
    ~FiltrosPrecificacao() override
    {
        delete tela;
        CodigoEmpresa = 0;
    }

    // Representative 901 serves customer 801 (his own) and 802 (linked);
    // customer 803 is someone else's and 804 is inactive. Group 5 holds 802.
    void clientesELivros()
    {
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP')");
        tdb.exec("insert into ra (racod, rades) values (1, 'AREA')");
        tdb.exec("insert into loc (loccod, locdes) values (1, 'LOCAL')");
        tdb.exec("insert into cliente_grupo (cg_codigo, cg_descricao) values (5, 'GRUPO CINCO'), (6, 'OUTRO')");
        // Representative 901 is a party like the customers. Customer 804 has situation 'I', which
        // is what keeps its book 14 out even though its representative is 901.
        tdb.exec("insert into par (parcod, pardes, parsit, parmuncod) values (901, 'VENDEDOR', 'A', 1), "
                 "(801, 'PROPRIO', 'A', 1), (802, 'LIGADO', 'A', 1), (803, 'DE OUTRO', 'A', 1), "
                 "(804, 'INATIVO', 'I', 1)");
        tdb.exec("insert into rca (rcaparcod) values (901)");
        // 801 is served by 901 directly through clircaparcod. 802 has representative 0 and reaches
        // 901 only through the clirca link below.
        tdb.exec("insert into cli (cliparcod, clircaparcod, cliracod, cliloccod, cli_cg_codigo) values "
                 "(801, 901, 1, 1, null), (802, 0, 1, 1, 5), (803, 0, 1, 1, null), (804, 901, 1, 1, 5)");
        tdb.exec("insert into clirca (clircacliparcod, clircarcaparcod) values (802, 901)");
        // Book 15 gets no clilp row, so only the unfiltered lookup can offer it.
        tdb.exec("insert into lp (lpcod, lpdes, lpuf) values (11, 'DO PROPRIO', 'SP'), (12, 'DO LIGADO', 'SP'), "
                 "(13, 'DE OUTRO', 'SP'), (14, 'DO INATIVO', 'SP'), (15, 'SEM CLIENTE', 'SP')");
        tdb.exec("insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values "
                 "(801, 1, 11), (802, 1, 12), (803, 1, 13), (804, 1, 14)");
    }

    // The rows the book button offers, by code, and the search left
    // unanswered; with no row there is only the message that says so.
    QStringList livrosOferecidos()
    {
        QStringList codigos;
        kv::ModalScript script;
        // Every dialog the button opens is answered here. When it is not the lookup, it is the
        // message for an empty result; done(1) closes it and leaves the list empty.
        script.call([&](QDialog &dialogo) {
            auto *f = dynamic_cast<TFormLAvanc *>(&dialogo);
            if (!f) {
                dialogo.done(1);
                return;
            }
            for (f->QueryLoc.First(); !f->QueryLoc.Eof(); f->QueryLoc.Next())
                codigos << f->QueryLoc.FieldByName(QStringLiteral("Código"))->AsString();
            // Escape in the lookup's grid closes it without choosing, so the book field keeps what
            // it had between cases.
            kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), f->DBGridB);
        });
        frame->bbLP->Click();
        // Sorted so the comparison does not depend on the order the query returns.
        codigos.sort();
        return codigos;
    }

    // A code typed into a field that is then left, as the user does it.
    void digitaESai(TEdit *campo, const QString &codigo)
    {
        kv::test::showActive(tela);
        campo->SetFocus();
        QCoreApplication::processEvents();
        kv::test::type(codigo);
        // Moving focus to another edit is what makes the typed field run its exit lookup.
        // processEvents lets the focus events arrive before the caller checks the result.
        frame->EditUFSigla->SetFocus();
        QCoreApplication::processEvents();
    }

    TForm *tela = nullptr;
    TFrameFormPrecoFiltros *frame = nullptr;
};

TEST_F(FiltrosPrecificacao, ClearingEmptiesCodesAndRangeAndResetsChoicesButKeepsTheDates)
{
    TFrameFormPrecoFiltros &f = *frame;
    const QList<TEdit *> codigos{f.EditForn,    f.EditFamCod,   f.EditDepCod,      f.EditSecpCod, f.EditCatCod,
                                 f.EditScatCod, f.EditProCod,   f.EditMarcaCod,    f.EditUFSigla, f.EditLPCod,
                                 f.EditEmpCod,  f.EditRCACod,   f.EditGrupoCliCod, f.EditAppCod,
                                 f.FrameValorMinMax1->EditVlIni, f.FrameValorMinMax1->EditVlFim};
    for (TEdit *e : codigos)
        e->SetText(QStringLiteral("7"));
    f.CBQ->SetChecked(false);
    f.checkUltAltPreco->SetChecked(false);
    // Index 2 is used so that a reset to index 0 can be seen.
    for (TComboBox *c : {f.FrameValorMinMax1->cbFlag, f.cbPrecoCampo, f.cbCPOperador, f.cbCPA, f.cbCPB})
        c->SetItemIndex(2);
    const QDate dia(2024, 3, 5);
    // The dates get a fixed day only to prove that clearing leaves them untouched.
    for (TDateTimePicker *d : {f.DTI_Prod, f.DTF_Prod, f.DTI_Preco, f.DTF_Preco})
        d->SetDate(dia);

    f.LimpaFiltros();

    for (TEdit *e : codigos)
        EXPECT_EQ(e->Text(), "") << e->objectName().toStdString();
    EXPECT_TRUE(f.CBQ->Checked());
    EXPECT_TRUE(f.checkUltAltPreco->Checked());
    for (TComboBox *c : {f.FrameValorMinMax1->cbFlag, f.cbPrecoCampo, f.cbCPOperador, f.cbCPA, f.cbCPB})
        EXPECT_EQ(c->ItemIndex(), 0) << c->objectName().toStdString();
    EXPECT_EQ(f.cbCPA->Text(), "Sem Filtro");
    for (TDateTimePicker *d : {f.DTI_Prod, f.DTF_Prod, f.DTI_Preco, f.DTF_Preco})
        EXPECT_EQ(d->Date(), dia);
}

TEST_F(FiltrosPrecificacao, DisablingLeavesTheStateCompanyBookAndCustomerGroupControlsAlone)
{
    TFrameFormPrecoFiltros &f = *frame;
    const QList<QWidget *> seguem{f.gbProduto,   f.EditForn,      f.EditDepCod,     f.EditProCod,  f.EditUFSigla,
                                  f.EditEmpCod,  f.EditLPCod,     f.bbForn,         f.bbPro,       f.bbRCA,
                                  f.CBQ,         f.checkUltAltPreco, f.cbPrecoCampo, f.cbCPA,       f.cbCPB,
                                  f.cbCPOperador, f.cbProd,       f.cbAlteracaoPreco, f.DTI_Prod,   f.DTF_Preco,
                                  f.FrameValorMinMax1->EditVlIni, f.FrameValorMinMax1->cbFlag};
    // These stay enabled after HabilitaFiltros(false).
    const QList<QWidget *> ficam{f.bbUF, f.bbEmp, f.bbLP, f.EditRCACod, f.EditGrupoCliCod, f.bbGrupoCli};

    f.HabilitaFiltros(false);
    for (QWidget *w : seguem)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget *w : ficam)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Disabled edits turn clBtnFace; the description edit below does so too.
    EXPECT_EQ(f.EditForn->Color(), clBtnFace);
    EXPECT_EQ(f.EditProDes->Color(), clBtnFace);

    f.HabilitaFiltros(true);
    for (QWidget *w : seguem)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(f.EditForn->Color(), clWhite);
    // On enabling again, code edits go back to clWhite while description edits take clInfoBk.
    EXPECT_EQ(f.EditProDes->Color(), clInfoBk);
}

TEST_F(FiltrosPrecificacao, ProductSearchOffersAtMostAHundredSaleableProductsOfTheCompanyByDescription)
{
    tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'ACME')");
    // Descriptions run opposite to codes: product n is described as 200 - n padded to three
    // digits. Product 1 is "ITEM 199" and product 130 is "ITEM 070", so sorting by description
    // reverses code order.
    tdb.exec("insert into pro (procod, prodes, promarcascod) "
             "select n, 'ITEM ' || lpad((200 - n)::text, 3, '0'), 1 from generate_series(1, 130) n");
    // Each product gets one packaging, 'CX', coded 1000 plus the product code. The typed code
    // later shows it.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes) "
             "select 1000 + procod, procod, 'P', 'CX' from pro");
    // Product 130 ("ITEM 070", first by description) is not for sale here;
    // product 129 is for sale only at another company.
    tdb.exec("insert into est (estprocod, estempparcod, estdispven) "
             "select procod, case when procod = 129 then 2 else 1 end, case when procod = 130 then 'N' else 'S' end "
             "from pro");

    QStringList descricoes;
    kv::ModalScript script;
    script.with<TFormLAvanc>([&](TFormLAvanc &f) {
        for (f.QueryLoc.First(); !f.QueryLoc.Eof(); f.QueryLoc.Next())
            descricoes << f.QueryLoc.FieldByName(QStringLiteral("Descrição"))->AsString();
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), f.DBGridB);
    });
    frame->bbPro->Click();
    // 128 products qualify (all but 129 and 130), and the search stops at 100.
    ASSERT_EQ(descricoes.size(), 100);
    // The first row is product 128, described as 200 - 128 = 072. The hundredth is product 29,
    // described as 171.
    EXPECT_EQ(descricoes.first(), "ITEM 072");
    EXPECT_EQ(descricoes.last(), "ITEM 171");

    // A typed code fills the description and the packaging.
    digitaESai(frame->EditProCod, QStringLiteral("2"));
    // Code 2 gives 200 - 2 = 198.
    EXPECT_EQ(frame->EditProDes->Text(), "ITEM 198");
    EXPECT_EQ(frame->EditUveDes->Text(), "CX");
}

TEST_F(FiltrosPrecificacao, BookLookupFollowsTheRepresentativeAndTheCustomerGroup)
{
    clientesELivros();
    const struct {
        const char *rca, *grupo;
        QStringList livros;
    } casos[] = {
        {"", "", {"11", "12", "13", "14", "15"}},
        {"901", "", {"11", "12"}},
        {"", "5", {"12"}},
        {"901", "5", {"12"}},
        {"", "6", {}},
    };
    for (const auto &c : casos) {
        // Each failure is labelled with the representative and group of its case.
        SCOPED_TRACE(std::string(c.rca) + "/" + c.grupo);
        frame->EditRCACod->SetText(QString::fromLatin1(c.rca));
        frame->EditGrupoCliCod->SetText(QString::fromLatin1(c.grupo));
        EXPECT_EQ(livrosOferecidos(), c.livros);
    }
}

TEST_F(FiltrosPrecificacao, ChoosingARepresentativeByTheButtonEmptiesTheBookButTypingDoesNot)
{
    clientesELivros();
    // Book 13 belongs to customer 803, which 901 does not serve. This shows the typed
    // representative does not clear a book that does not match.
    frame->EditLPCod->SetText(QStringLiteral("13"));
    frame->EditLPDes->SetText(QStringLiteral("DE OUTRO"));

    // Typed and left: the representative is found, the book stays.
    digitaESai(frame->EditRCACod, QStringLiteral("901"));
    EXPECT_EQ(frame->EditRCADes->Text(), "VENDEDOR");
    EXPECT_EQ(frame->EditLPCod->Text(), "13");

    // Chosen with the button: the book goes.
    kv::ModalScript script;
    script.with<kv::FormBusca>([](kv::FormBusca &f) {
        // The search dialog is positioned on 901, and Return in its grid picks that row as the
        // user would.
        ASSERT_TRUE(f.Consulta().Locate(QStringLiteral("Código"), 901));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f.DBGridB);
    });
    frame->bbRCA->Click();
    EXPECT_EQ(frame->EditRCACod->Text(), "901");
    // Choosing through the button clears both the book code and its description.
    EXPECT_EQ(frame->EditLPCod->Text(), "");
    EXPECT_EQ(frame->EditLPDes->Text(), "");
}

} // namespace
