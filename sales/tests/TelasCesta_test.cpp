// The basket register and the proposal screens as a user drives them:
// items typed into the composition with the existing-item question and the
// quantity refusal, a basket saved and found again; a proposal with items
// priced from the entry line, its totals and scenarios, the stock question
// and the save; an approved proposal refused for alteration; the customer's
// groups; the action text of the form's approval and disapproval.

#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/Legibilidade.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/RegistroVendas.h"
#include "sales/baskets/TFormCesta.h"
#include "sales/baskets/TFormCestaProp.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractItemModel>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

struct TelasCesta : ::testing::Test, kv::test::BancoDeTela {
    TelasCesta()
    {
        CodigoEmpresa = 10;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into app (appcod, appsigla, appdes) values (1, 'RE', 'REVENDA'), (2, 'CB', 'CESTA')");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'DIVERSAS')");
        tdb.exec("insert into pro (procod, prodes, promarcascod) values (501, 'ARROZ', 1), (502, 'FEIJAO', 1)");
        tdb.exec("insert into est (estprocod, estempparcod, estappcod, estqtde) values (501, 10, 1, 40), "
                 "(502, 10, 1, 2); select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (8001, 501, 'P', 1, 'S'), "
                 "(8002, 502, 'P', 1, 'S')");
        tdb.exec("insert into par (parcod, pardes, parsit) values (50, 'MERCADO', 'A')");
        tdb.exec("insert into cli (cliparcod) values (50)");
        tdb.exec("select setval('seq_pro', 9000)");
        kv::RegistraTelasVendas();
    }
    ~TelasCesta() override
    {
        delete FormCesta;
        delete FormCestaProp;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
    }
    static void entrada(TEdit *codigo, TEdit *qtde, const QString &produto, const QString &quantidade)
    {
        codigo->SetText(produto);
        qtde->SetText(quantidade);
    }
};

TEST_F(TelasCesta, BasketRegisterTypesItemsAndSavesThem)
{
    kv::MostraTela(QStringLiteral("TFormCesta"));
    kv::test::showActive(FormCesta);
    TFormCesta *f = FormCesta;
    f->tbNovo->Click();
    EXPECT_TRUE(f->GroupBoxItens->isEnabled());
    f->DBEditDes->SetText(QStringLiteral("CESTA TELA"));
    {
        kv::ModalScript script;
        script.press("OK");
        entrada(f->EditProCod, f->EditQt, QStringLiteral("501"), QStringLiteral("2,5"));
        f->IncluirItem();
        EXPECT_EQ(script.last().text.section('\n', 1), "Informe a Qtde que compoe o produto");
    }
    entrada(f->EditProCod, f->EditQt, QStringLiteral("501"), QStringLiteral("2"));
    f->IncluirItem();
    entrada(f->EditProCod, f->EditQt, QStringLiteral("502"), QStringLiteral("1"));
    f->IncluirItem();
    EXPECT_EQ(f->EditNumItens->Text(), "2");
    {
        // The product again: alter takes its quantity into the entry line.
        kv::ModalScript script;
        script.press("&Alterar");
        f->EditProCod->SetText(QStringLiteral("501"));
        f->TratarItemNoPedido();
        EXPECT_EQ(f->EditQt->Text(), "2");
    }
    f->EditQt->SetText(QStringLiteral("4"));
    f->IncluirItem();
    EXPECT_EQ(f->EditNumItens->Text(), "2");
    {
        // It says what it saved, with the basket's code.
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1), "Cesta 9001 - CESTA TELA gravada com sucesso.");
    }
    EXPECT_EQ(noBanco("select string_agg(cbicbprocod || ':' || cbiitemprocod || ':' || cbiqtde, ',' order by "
                      "cbiitemprocod) from cbi"),
              "9001:501:4,9001:502:1");
    EXPECT_EQ(f->QueryCesta.FieldByName(QStringLiteral("procod"))->AsInteger(), 9001);
    EXPECT_EQ(f->DsCesta.State(), dsBrowse);
    EXPECT_EQ(f->QueryItens.RecordCount(), 2);

    // Altered while another workstation takes 502 out of the basket: the
    // save of the composition this screen loaded is refused, writes
    // nothing, and the screen stays as typed.
    f->tbAlterar->Click();
    ASSERT_EQ(f->DsCesta.State(), dsEdit);
    tdb.exec("delete from cbi where cbiitemprocod = 502");
    entrada(f->EditProCod, f->EditQt, QStringLiteral("501"), QStringLiteral("3"));
    f->IncluirItem();
    {
        kv::ModalScript script;
        script.press("OK");
        f->tbGravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), kv::CestaAlteradaPorOutro());
    }
    EXPECT_EQ(noBanco("select string_agg(cbiitemprocod || ':' || cbiqtde, ',') from cbi"), "501:4");
    EXPECT_EQ(f->DsCesta.State(), dsEdit);
}

// The clerk's keyboard: code typed, quantity typed, Enter in the quantity.
// The line is added (the form's Enter-to-next-field does not take that
// Enter), the entry line emptied and the code focused again; typing and
// then leaving the item group empties the entry line and adds nothing.
TEST_F(TelasCesta, EnterInTheRegistersQuantityAddsTheLine)
{
    kv::MostraTela(QStringLiteral("TFormCesta"));
    kv::test::showActive(FormCesta);
    TFormCesta *f = FormCesta;
    f->tbNovo->Click();
    f->EditProCod->setFocus();
    kv::test::type(QStringLiteral("501"));
    f->EditQt->setFocus();
    kv::test::type(QStringLiteral("2"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(f->QueryItens.RecordCount(), 1);
    EXPECT_EQ(f->QueryItens.FieldByName(QStringLiteral("cbiitemprocod"))->AsInteger(), 501);
    EXPECT_EQ(f->QueryItens.FieldByName(QStringLiteral("cbiqtde"))->AsDecimal(), kv::Decimal(2));
    EXPECT_EQ(f->EditNumItens->Text(), "1");
    EXPECT_EQ(f->EditProCod->Text() + f->EditQt->Text(), "");
    EXPECT_EQ(QApplication::focusWidget(), f->EditProCod);

    kv::test::type(QStringLiteral("502"));
    f->EditQt->setFocus();
    kv::test::type(QStringLiteral("1"));
    f->DBEditDes->setFocus();
    EXPECT_EQ(f->EditProCod->Text() + f->EditProDes->Text() + f->EditQt->Text(), "");
    EXPECT_EQ(f->QueryItens.RecordCount(), 1);
}

// The item code takes three typed characters, while a product chosen in
// the lookup keeps its whole code: "280" is no product, so leaving the
// field opens the lookup, where the clerk picks the five-digit 28010. A
// typed code that is no product, the lookup closed, is not taken.
TEST_F(TelasCesta, ALookedUpCodeIsKeptWholeAndAnUnknownTypedCodeIsNotTaken)
{
    tdb.exec("insert into pro (procod, prodes, promarcascod) values (28010, 'OLEO DE SOJA', 1); "
             "insert into est (estprocod, estempparcod, estappcod, estqtde) values (28010, 10, 1, 30); "
             "insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (8003, 28010, 'P', 1, 'S')"
             "; select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    kv::MostraTela(QStringLiteral("TFormCesta"));
    kv::test::showActive(FormCesta);
    TFormCesta *f = FormCesta;
    f->tbNovo->Click();
    f->DBEditDes->SetText(QStringLiteral("CESTA OLEO"));
    f->EditProCod->setFocus();
    kv::test::type(QStringLiteral("28010"));
    EXPECT_EQ(f->EditProCod->Text(), "280");
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("Código"), 28010));
        kv::test::key(Qt::Key_Tab);
        EXPECT_EQ(f->EditProCod->Text(), "28010");
        EXPECT_EQ(f->EditProDes->Text(), "OLEO DE SOJA");
    }
    f->EditQt->setFocus();
    kv::test::type(QStringLiteral("2"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(f->QueryItens.RecordCount(), 1);
    EXPECT_EQ(f->QueryItens.FieldByName(QStringLiteral("cbiitemprocod"))->AsInteger(), 28010);

    {
        kv::ModalScript script;
        script.answer(apoiobusca::cancela());
        f->EditProCod->setFocus();
        kv::test::type(QStringLiteral("999"));
        kv::test::key(Qt::Key_Tab);
        EXPECT_EQ(f->EditProCod->Text() + f->EditProDes->Text(), "");
        script.press("OK");
        f->EditQt->setFocus();
        kv::test::type(QStringLiteral("1"));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(script.last().text.section('\n', 1), "Informe o produto");
    }
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Cesta 9001 - CESTA OLEO gravada com sucesso.");
    }
    EXPECT_EQ(noBanco("select string_agg(cbiitemprocod || ':' || cbiqtde, ',') from cbi"), "28010:2");
}

// The proposal's entry line from the keyboard: code, unit value, quantity
// and Enter add the line and bring the totals and the scenarios up to it.
TEST_F(TelasCesta, EnterInTheProposalsQuantityAddsTheLineAndTotals)
{
    kv::MostraTela(QStringLiteral("TFormCestaProp"));
    kv::test::showActive(FormCestaProp);
    TFormCestaProp *f = FormCestaProp;
    f->tbNovo->Click();
    f->PageControlProp->SetActivePage(f->TabItens);
    f->EditProCod->setFocus();
    kv::test::type(QStringLiteral("501"));
    f->EditVlVen->setFocus();
    kv::test::type(QStringLiteral("10,00"));
    f->EditQtde->setFocus();
    kv::test::type(QStringLiteral("3"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(f->QueryItens.RecordCount(), 1);
    EXPECT_EQ(f->QueryItens.FieldByName(QStringLiteral("cbpropiqtde"))->AsDecimal(), kv::Decimal(3));
    EXPECT_EQ(f->EditNumItens->Text(), "1");
    EXPECT_EQ(f->QueryProp.FieldByName(QStringLiteral("cbpropvl"))->AsDecimal(), kv::Decimal(30));
    EXPECT_EQ(f->QueryProp.FieldByName(QStringLiteral("cbpropvlven"))->AsDecimal(), kv::Decimal(30));
    EXPECT_EQ(f->EditCenVl[3]->Text(), "30,00");
    EXPECT_EQ(f->EditProCod->Text() + f->EditVlVen->Text() + f->EditQtde->Text(), "");
    EXPECT_EQ(QApplication::focusWidget(), f->EditProCod);
}

TEST_F(TelasCesta, ProposalFromTheEntryLineToTheSave)
{
    tdb.exec("insert into lp (lpcod, lpdes) values (1, 'VAREJO')");
    kv::MostraTela(QStringLiteral("TFormCestaProp"));
    kv::test::showActive(FormCestaProp);
    TFormCestaProp *f = FormCestaProp;
    f->tbNovo->Click();
    EXPECT_EQ(f->QueryProp.FieldByName(QStringLiteral("cbpropsta"))->AsString(), "P");
    EXPECT_EQ(f->QueryProp.FieldByName(QStringLiteral("cbpropcadpro"))->AsString(), "A");
    f->QueryProp.FieldByName(QStringLiteral("cbpropdes"))->SetAsString(QStringLiteral("CESTA TELA"));
    f->QueryProp.FieldByName(QStringLiteral("cbpropcliparcod"))->SetAsInteger(50);
    f->QueryProp.FieldByName(QStringLiteral("cbpropcadpro"))->SetAsString(QStringLiteral("C"));
    f->QueryProp.FieldByName(QStringLiteral("cbproppercdesc"))->SetAsInteger(10);
    // A unit value as the search formats it.
    f->EditProCod->SetText(QStringLiteral("501"));
    f->EditProDes->SetText(QStringLiteral("ARROZ"));
    f->EditVlVen->SetText(QStringLiteral("1.234,56"));
    f->EditEstDisp->SetText(QStringLiteral("40"));
    f->EditQtde->SetText(QStringLiteral("2"));
    f->IncluirItem();
    f->EditProCod->SetText(QStringLiteral("502"));
    f->EditProDes->SetText(QStringLiteral("FEIJAO"));
    f->EditVlVen->SetText(QStringLiteral("10,00"));
    f->EditEstDisp->SetText(QStringLiteral("2"));
    f->EditQtde->SetText(QStringLiteral("3"));
    f->IncluirItem();
    f->CalcularTotais();
    EXPECT_EQ(f->QueryProp.FieldByName(QStringLiteral("cbpropvl"))->AsDecimal(), kv::Decimal::fromString(u"2499.12"));
    EXPECT_EQ(f->QueryProp.FieldByName(QStringLiteral("cbpropvlven"))->AsDecimal(),
              kv::Decimal::fromString(u"2249.21"));
    EXPECT_EQ(f->EditCenVl[0]->Text(), "2.316,69");
    EXPECT_EQ(f->EditCenCom[3]->Text(), "44,98");
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbGravarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1),
                  "Crítica: \n** Produto FEIJAO com estoque insuficiente.\n\nDeseja continuar mesmo assim?");
        EXPECT_EQ(script.shown()[1].text.section('\n', 1), "Proposta gravada com sucesso!");
    }
    const QString cod = noBanco("select max(cbpropcod) from cbprop");
    EXPECT_EQ(noBanco("select string_agg(cbpropiprocod || ':' || cbpropivl || ':' || cbpropiqtde, ',' order by "
                      "cbpropiprocod) from cbpropi"),
              "501:1234.56:2,502:10:3");
    EXPECT_EQ(f->QueryProp.FieldByName(QStringLiteral("cbpropcod"))->AsString(), cod);
    EXPECT_EQ(f->QueryItens.RecordCount(), 2);
    // The unit values in the grid and the total as money.
    const QAbstractItemModel *grade = f->DBGridItens->model();
    int valor = -1;
    for (int c = 0; c < grade->columnCount(); ++c)
        if (grade->headerData(c, Qt::Horizontal).toString() == QLatin1String("Valor"))
            valor = c;
    ASSERT_GE(valor, 0);
    QStringList valores;
    for (int r = 0; r < grade->rowCount(); ++r)
        valores << grade->index(r, valor).data().toString();
    valores.sort();
    EXPECT_EQ(valores, (QStringList{QStringLiteral("1.234,56"), QStringLiteral("10,00")}));
    EXPECT_EQ(f->DBEditTotal->Text(), "2.249,21");

    // Altered while another workstation takes 502 out of the proposal: the
    // save of the items this screen loaded is refused, writes nothing (502
    // is not put back), and the screen stays as typed.
    f->tbAlterar->Click();
    ASSERT_EQ(f->DsProp.State(), dsEdit);
    tdb.exec("delete from cbpropi where cbpropiprocod = 502");
    f->QueryProp.FieldByName(QStringLiteral("cbpropdes"))->SetAsString(QStringLiteral("CESTA ALTERADA"));
    {
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        f->tbGravarClick(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1), kv::PropostaAlteradaPorOutro());
    }
    EXPECT_EQ(noBanco("select cbpropdes || '|' || (select string_agg(cbpropiprocod::text, ',') from cbpropi) from "
                      "cbprop"),
              "CESTA TELA|501");
    EXPECT_EQ(f->DsProp.State(), dsEdit);
    EXPECT_EQ(f->QueryItens.RecordCount(), 2);
    f->QueryProp.Cancel();

    // Approved meanwhile: no alteration.
    tdb.exec("update cbprop set cbpropsta = 'A'");
    f->QueryProp.Close();
    f->QueryProp.Open();
    kv::ModalScript script;
    script.press("OK");
    f->tbAlterar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "Proposta não pode ser alterada depois de aprovada.");
    EXPECT_EQ(f->DsProp.State(), dsBrowse);
    EXPECT_FALSE(f->tbAprovar->isEnabled());
    EXPECT_TRUE(f->tbDesaprovar->isEnabled());
}

TEST_F(TelasCesta, TheCustomerGroupHoldsTheRegisteredCustomerAndTheBasicData)
{
    kv::MostraTela(QStringLiteral("TFormCestaProp"));
    kv::test::showActive(FormCestaProp);
    TFormCestaProp *f = FormCestaProp;
    f->PageControlProp->SetActivePage(f->TabProposta);
    EXPECT_EQ(f->GroupBoxCliente->Caption(), "Cliente");
    EXPECT_EQ(f->GroupBoxCarteira->Caption(), "Cliente carteira");
    EXPECT_EQ(f->GroupBoxNaoCadastrado->Caption(), "Dados básicos para cliente não cadastrado");
    EXPECT_EQ(f->GroupBoxCarteira->parentWidget(), f->GroupBoxCliente);
    EXPECT_EQ(f->GroupBoxNaoCadastrado->parentWidget(), f->GroupBoxCliente);
    for (QWidget *w : std::initializer_list<QWidget *>{f->DBEditCli, f->bbCli, f->EditCliDes})
        EXPECT_TRUE(f->GroupBoxCarteira->isAncestorOf(w)) << w->objectName().toStdString();
    // The seven fields of a customer who is not registered.
    for (QWidget *w : std::initializer_list<QWidget *>{f->DBEditCliNome, f->DBEditCliCnpj, f->DBEditCliEmail,
                                                       f->DBEditCliUF, f->DBEditCliMun, f->DBEditCliFone,
                                                       f->DBEditCliContato})
        EXPECT_TRUE(f->GroupBoxNaoCadastrado->isAncestorOf(w)) << w->objectName().toStdString();
    EXPECT_TRUE(f->GroupBoxCliente->isAncestorOf(f->DBCheckCadCli));
    // Every text of the group can be read where it is drawn.
    QStringList problemas;
    for (const QString &p : kv::test::ProblemasLegibilidade(f))
        if (p.contains(QLatin1String("GroupBoxCliente")))
            problemas << p;
    EXPECT_TRUE(problemas.isEmpty()) << problemas.join(QLatin1Char('\n')).toStdString();
}

// Approving and disapproving in the proposal form are later posts of its
// header: each writes the form's action text with the user who did it.
TEST_F(TelasCesta, TheFormsApprovalAndDisapprovalWriteTheFormsActionText)
{
    tdb.exec("insert into cbprop (cbpropcod, cbpropsta, cbpropdes, cbpropcadcli, cbpropcliparcod, cbpropcadpro, "
             "cbpropcbprocod, cbpropcadusuparcod, cbpropacao) values (40, 'P', 'CESTA TELA', 'N', 50, 'A', 502, 1, "
             "'INSERT-Tela Proposta Cesta Básica')");
    tdb.exec("insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropiqtde, cbpropivl, cbpropipercdesc, "
             "cbpropivlven) values (40, 501, 2, 5, 0, 5)");
    kv::MostraTela(QStringLiteral("TFormCestaProp"));
    kv::test::showActive(FormCestaProp);
    TFormCestaProp *f = FormCestaProp;
    const struct {
        void (TFormCestaProp::*botao)(TObject *);
        const char *mensagem, *gravado;
    } passos[] = {
        {&TFormCestaProp::tbAprovarClick, "Proposta aprovada com sucesso.", "A|UPDATE-Tela Proposta Cesta Básica|77"},
        {&TFormCestaProp::tbDesaprovarClick, "Proposta desaprovada com sucesso.",
         "P|UPDATE-Tela Proposta Cesta Básica|77"},
    };
    for (const auto &p : passos) {
        SCOPED_TRACE(p.mensagem);
        tdb.exec("update cbprop set cbpropacao = null, cbpropaltusuparcod = null");
        f->QueryProp.Close();
        f->QueryProp.Params[0].SetValue(40);
        f->QueryProp.Open();
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        (f->*p.botao)(nullptr);
        EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(p.mensagem));
        EXPECT_EQ(noBanco("select concat_ws('|', trim(cbpropsta), cbpropacao, cbpropaltusuparcod) from cbprop"),
                  QString::fromUtf8(p.gravado));
    }
}

} // namespace
