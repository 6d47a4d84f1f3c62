// "Proposta de Importação" headless: the item panel (sequence, removal and
// renumbering, correction changing the totals by the difference, a product
// of two packagings, the ICMS base as the proposal total), the costs the
// panel computes, the expenses tab, and the whole road of a proposal for a
// foreign supplier from the first item to its deletion and its return.

#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TFormL.h"
#include "core/TFormL2.h"
#include "core/TRegistroWindows.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/import/TDMPropImportacao.h"
#include "purchasing/import/TFormPropImportacao.h"
#include "purchasing/import/TFormPropImportacaoIncluiItem.h"
#include "purchasing/tests/ApoioProposta.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The message without its login line, its line breaks as LF.
QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1).remove(QLatin1Char('\r'));
}

struct TelaProposta : ::testing::Test, kv::test::BancoProposta {
    std::unique_ptr<TFormPropImportacao> f;

    TelaProposta()
    {
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-12-10 15:00:00-03"));
        f = std::make_unique<TFormPropImportacao>();
        kv::test::showActive(f.get());
    }
    ~TelaProposta() override
    {
        f.reset();
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
    }
    TField *campo(const char *nome) const { return f->DM()->QPI.FieldByName(QString::fromLatin1(nome)); }
    QString total(const char *nome) const { return f->Total(nome)->Caption(); }
    // A new proposal of Global Trade (foreign) for Mercado Azul.
    void cabecalho(int fornecedor = 40)
    {
        f->tbNovo->Click();
        const std::pair<const char *, QVariant> valores[] = {
            {"piparcod", fornecedor}, {"picliparcod", 30}, {"pivldolar", 5},
            {"pivldolarfrete", 5},    {"piptax", 2},       {"pitaxafuel", 10},
            {"piadicao", 1},          {"pivlpro", 1000},   {"pitaxaorigem", 0},
            {"pipesobruto", 500}};
        for (const auto &[c, v] : valores)
            campo(c)->SetValue(v);
        f->DBEdit1Exit(f->DBEdit1);
    }
    // The product typed by code, then the panel's fields, then Enter in the
    // storage field.
    void item(const char *produto, std::initializer_list<std::pair<const char *, const char *>> campos)
    {
        f->Edit10->SetText(QString::fromLatin1(produto));
        f->Edit10Exit(f->Edit10);
        for (const auto &[nome, texto] : campos)
            f->Edit(nome)->SetText(QString::fromUtf8(texto));
        f->IncluirItem();
    }
    QString itens() const
    {
        QStringList linhas;
        TQuery &q = f->DM()->QPII;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName("piiseq")->AsString() + QLatin1Char(':') + q.FieldByName("piiprocod")->AsString()
                          + QLatin1Char('=') + q.FieldByName("piivl")->AsString();
        return linhas.join(QLatin1Char(' '));
    }
};

TEST_F(TelaProposta, ItemsAreNumberedRenumberedAndTotalledByTheirICMSBase)
{
    kv::ModalScript script;
    cabecalho();
    // Beans have one packaging for entry: taken at once.
    item("2", {{"EditQtde", "5"},
               {"EditValor", "400,00"},
               {"EditBCICMS", "450,00"},
               {"EditVLICMS", "81,00"},
               {"EditVlFrete", "10,00"}});
    EXPECT_EQ(script.shown().size(), 0u) << script.last().text.toStdString();
    EXPECT_EQ(campo("pivl")->AsString(), "450");
    EXPECT_EQ(f->DM()->QPII.FieldByName("piiuvemult")->AsString(), "10");

    // Rice has two packagings: the list of them opens and the box is taken.
    QStringList embalagens;
    script.with<TFormL>([&](TFormL &d) {
        for (d.QueryLoc.First(); !d.QueryLoc.Eof(); d.QueryLoc.Next())
            embalagens << d.QueryLoc.FieldByName(QStringLiteral("Embalagem"))->AsString();
        ASSERT_TRUE(d.QueryLoc.Locate(QStringLiteral("Embalagem"), 11));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
    });
    item("1", {{"EditQtde", "10"},
               {"EditValor", "600,00"},
               {"EditBCICMS", "700,00"},
               {"EditVLICMS", "126,00"},
               {"EditVlFrete", "20,00"}});
    EXPECT_EQ(embalagens, QStringList({"11", "12"}));
    EXPECT_EQ(itens(), "1:2=400 2:1=600");
    // The proposal total grows by the ICMS base, not by the value.
    EXPECT_EQ(campo("pivl")->AsString(), "1150");
    EXPECT_EQ(campo("pibcicms")->AsString(), "1150");
    EXPECT_EQ(campo("pivlfrete")->AsString(), "30");
    EXPECT_EQ(total("lbTotalVlProdutos"), "1.000,00");
    EXPECT_EQ(total("lbTotalVlFOB"), "1.030,00");

    // Correcting rice: its values come back into the panel, and Enter in
    // the storage field changes each total by the difference.
    f->DM()->QPII.Last();
    script.result(6);
    f->DBGrid2DblClick(f->DBGrid2);
    EXPECT_EQ(corpo(script.last()), "Registro já existente. O que deseja fazer?");
    EXPECT_EQ(f->Edit("EditValor")->Text(), "600,00");
    EXPECT_EQ(f->EditNFISeq->Text(), "2");
    f->Edit("EditValor")->SetText(QStringLiteral("650,00"));
    f->Edit("EditBCICMS")->SetText(QStringLiteral("760,00"));
    f->IncluirItem();
    EXPECT_EQ(itens(), "1:2=400 2:1=650");
    EXPECT_EQ(campo("pivl")->AsString(), "1210");
    EXPECT_EQ(total("lbTotalBCICMS"), "1.210,00");

    // Removing beans (the first) renumbers rice to 1 and lowers the totals.
    f->DM()->QPII.First();
    script.result(7).result(6);
    f->DBGrid2DblClick(f->DBGrid2);
    EXPECT_EQ(itens(), "1:1=650");
    EXPECT_EQ(campo("pivl")->AsString(), "760");
    EXPECT_EQ(campo("pivlfrete")->AsString(), "20");
    EXPECT_EQ(f->Edit10->Text(), "");
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(TelaProposta, ItemRefusalsNameTheFieldAndKeepThePanel)
{
    kv::ModalScript script;
    cabecalho();
    // The supplier's record of rice for this supplier gives no multiplier.
    tdb.exec("update fpe set fpemult = null where fpeforparcod = 40 and fpeprocod = 2");
    const struct {
        const char *produto, *qtde, *mult, *valor, *mensagem;
    } casos[] = {
        {"2", "", "10", "400", "A quantidade do item deve ser maior que zero!"},
        {"2", "5", "", "400", "O multiplicador do item deve ser maior que zero!"},
        {"2", "5", "10", "0", "O valor total do item deve ser maior que zero!"},
        // What a lookup closed without a choice leaves in the field: it was
        // stored as product 0.
        {"1,2", "5", "10", "400", "Informe o produto deste item."},
        {"ARROZ", "5", "10", "400", "Informe o produto deste item."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        f->Edit10->SetText(QString::fromLatin1(c.produto));
        f->Edit("EditQtde")->SetText(QString::fromLatin1(c.qtde));
        f->Edit("EditMult")->SetText(QString::fromLatin1(c.mult));
        f->Edit("EditValor")->SetText(QString::fromLatin1(c.valor));
        script.result(1);
        f->IncluirItem();
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(f->DM()->QPII.IsEmpty(), true);
        EXPECT_EQ(f->Edit10->Text(), QString::fromLatin1(c.produto));
    }
    // A product the supplier keeps no multiplier for reaches the panel
    // with 0 and is refused until one is typed.
    f->Edit10->SetText(QString());
    f->Edit10Exit(f->Edit10);
    f->Edit10->SetText(QStringLiteral("2"));
    f->Edit10Exit(f->Edit10);
    EXPECT_EQ(f->Edit("EditMult")->Text(), "0");
}

TEST_F(TelaProposta, ThePanelComputesFreightTaxesAndStorageAsTheUserMovesThroughIt)
{
    kv::ModalScript script;
    cabecalho();
    f->Edit10->SetText(QStringLiteral("2"));
    f->Edit10Exit(f->Edit10);
    // 10 boxes of beans: 200 kg against 10 x 5000 / 5000 = 10: the band of
    // 100 to 500 kg (100), with 10 % fuel.
    f->Edit("EditQtde")->SetText(QStringLiteral("10"));
    f->Edit("EditValor")->SetText(QStringLiteral("1000,00"));
    f->EditVlFreteEnter(f->Edit("EditVlFrete"));
    EXPECT_EQ(f->Edit("EditVlFrete")->Text(), "110,00");
    f->EditValorFreteExit(f->Edit("EditVlFrete"));
    EXPECT_EQ(f->Edit("EditBCII")->Text(), "1110,00");
    EXPECT_EQ(f->Edit("EditBCPis")->Text(), "1110,00");
    // A PIS base typed by hand becomes the II base.
    f->Edit("EditBCPis")->SetText(QStringLiteral("1200,00"));
    f->Edit("EditAliqPis")->SetText(QStringLiteral("2,10"));
    f->EditAliqPisExit(f->Edit("EditAliqPis"));
    EXPECT_EQ(f->Edit("EditVlPis")->Text(), "25,20");
    EXPECT_EQ(f->Edit("EditBCII")->Text(), "1200,00");
    f->Edit("EditAliqII")->SetText(QStringLiteral("14"));
    f->EditBCIIExit(f->Edit("EditBCII"));
    EXPECT_EQ(f->Edit("EditVlII")->Text(), "168,00");
    // IPI over total + fee + freight + II.
    f->EditBCIPIEnter(f->Edit("EditBCIPI"));
    EXPECT_EQ(f->Edit("EditBCIPI")->Text(), "1278,00");
    // Siscomex for one addition: 214.50 reais / 5.10.
    f->EditDIVlSiscomexEnter(f->Edit("EditDIVlSiscomex"));
    EXPECT_EQ(f->Edit("EditDIVlSiscomex")->Text(), "42,06");
    // Storage of period 1: A = 0.5 % of 1110 = 5.55; T = 20 x 10 x 0.1 =
    // 20 against 300 / 5 = 60; (5.55 + 60) x 1.6 x 5.10 = 534.888.
    f->Edit("EditPeriodo")->SetText(QStringLiteral("1"));
    f->EditVlArmazenagemEnter(f->Edit("EditVlArmazenagem"));
    EXPECT_EQ(f->Edit("EditVlArmazenagem")->Text(), "534,89");
    // No storage type for period 9.
    f->Edit("EditPeriodo")->SetText(QStringLiteral("9"));
    f->EditVlArmazenagemEnter(f->Edit("EditVlArmazenagem"));
    EXPECT_EQ(f->Edit("EditVlArmazenagem")->Text(), "0,00");
    EXPECT_EQ(script.shown().size(), 0u) << script.last().text.toStdString();

    // The explanation of the freight.
    script.result(1);
    f->bbOrigemFreteClick(f->bbOrigemFrete);
    EXPECT_EQ(corpo(script.last()), "Zona: 3\npeso Bruto: 200,00\nCubagem / fator: 10,00\npeso final: "
                                    "200,00\nvalor da zona: 100\nValor + taxa fuel: 110,00\nvalor cambio ptax: "
                                    "5,10\nvalor do frete: 21,57");

    // A packaging without gross weight refuses the storage.
    tdb.exec("update uve set uvepesobruto = null where uvecod = 21");
    f->Edit("EditVlArmazenagem")->SetText(QStringLiteral("7,00"));
    script.result(1);
    f->EditVlArmazenagemEnter(f->Edit("EditVlArmazenagem"));
    EXPECT_EQ(corpo(script.last()), "Informe o Peso Bruto no cadastro do produto.");
    EXPECT_EQ(f->Edit("EditVlArmazenagem")->Text(), "7,00");
}

TEST_F(TelaProposta, ADomesticSupplierGetsNoSiscomexNorInsuranceAndKeepsTypedFreight)
{
    kv::ModalScript script;
    cabecalho(20);
    f->Edit10->SetText(QStringLiteral("2"));
    f->Edit10Exit(f->Edit10);
    f->Edit("EditVlFrete")->SetText(QStringLiteral("33,00"));
    f->EditVlFreteEnter(f->Edit("EditVlFrete"));
    EXPECT_EQ(f->Edit("EditVlFrete")->Text(), "33,00");
    f->EditDIVlSiscomexEnter(f->Edit("EditDIVlSiscomex"));
    EXPECT_EQ(f->Edit("EditDIVlSiscomex")->Text(), "");
    // The table is listed anyway.
    script.result(1);
    f->bbSiscomexClick(f->bbSiscomex);
    EXPECT_EQ(corpo(script.last()), QString::fromUtf8(" Adição: 1  Valor R$: 214,5  Valor $: 42,06\n Adição: 2  "
                                                      "Valor R$: 257,4  Valor $: 50,47\n"));
    f->Edit("EditQtde")->SetText(QStringLiteral("5"));
    f->Edit("EditValor")->SetText(QStringLiteral("400,00"));
    f->IncluirItem();
    EXPECT_EQ(f->DM()->QPII.FieldByName("piivlseguro")->AsString(), "0");
}

TEST_F(TelaProposta, LeavingTheItemPanelEmptiesItButTheSupplierFee)
{
    kv::ModalScript script;
    cabecalho();
    f->Edit10->SetText(QStringLiteral("2"));
    f->Edit10Exit(f->Edit10);
    f->Edit("EditQtde")->SetText(QStringLiteral("5"));
    f->Edit("EditVlTaxaForn")->SetText(QStringLiteral("12,00"));
    f->Edit("EditQtde")->setFocus();
    // The user clicks the header.
    f->DBEdit15->setFocus();
    EXPECT_EQ(f->Edit10->Text(), "");
    EXPECT_EQ(f->EditProDes->Text(), "");
    EXPECT_EQ(f->Edit("EditQtde")->Text(), "");
    EXPECT_EQ(f->Edit("EditVlTaxaForn")->Text(), "12,00");
    EXPECT_EQ(script.shown().size(), 0u) << script.last().text.toStdString();
}

TEST_F(TelaProposta, ExpensesKeepOneRowPerTypeAndTheirTotal)
{
    kv::ModalScript script;
    cabecalho();
    f->PageControl1->SetActivePageIndex(1);
    const auto lanca = [&](const char *tipo, const char *valor) {
        f->EditTopCod->SetText(QString::fromLatin1(tipo));
        f->Edit9->SetText(QString::fromLatin1(valor));
        f->IncluiDespesas();
    };
    lanca("5", "100,00");
    lanca("2", "950,00");
    EXPECT_EQ(f->lbTotalNFOD->Caption(), "1.050,00");
    EXPECT_TRUE(f->lbTotalNFOD->alignment() & Qt::AlignRight);
    // The same type again replaces its value.
    lanca("2", "250,00");
    EXPECT_EQ(f->DM()->QPIOD.RecordCount(), 2);
    EXPECT_EQ(f->lbTotalNFOD->Caption(), "350,00");
    EXPECT_EQ(script.shown().size(), 0u) << script.last().text.toStdString();
    script.result(1);
    lanca("5", "");
    EXPECT_EQ(corpo(script.last()), "O valor desta despesa deve ser maior que zero!");
    EXPECT_EQ(f->lbTotalNFOD->Caption(), "350,00");

    // The computed value of a type, on entering the value field: 1000 x
    // 5.10 x 0.02096241.
    f->EditTopCod->SetText(QStringLiteral("2"));
    f->Edit9->Clear();
    f->Edit9Enter(f->Edit9);
    EXPECT_EQ(f->Edit9->Text(), "106,91");
    // A figure the type needs and the header lacks is named.
    campo("pivl")->Clear();
    f->EditTopCod->SetText(QStringLiteral("4"));
    script.result(1);
    f->Edit9Enter(f->Edit9);
    EXPECT_EQ(corpo(script.last()), "Informe o valor total da proposta.");

    // Deleting through the list lowers the total.
    f->DM()->QPIOD.First();
    script.result(7).result(6);
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(f->DM()->QPIOD.RecordCount(), 1);
    EXPECT_EQ(f->lbTotalNFOD->Caption(), "250,00");
}

TEST_F(TelaProposta, TheSupplierOfANewProposalWithItemsCannotChange)
{
    kv::ModalScript script;
    cabecalho();
    f->EditForDes->SetText(QStringLiteral("GLOBAL TRADE INC"));
    item("2", {{"EditQtde", "5"}, {"EditValor", "400,00"}});
    f->DBEdit1->DoEnter();
    campo("piparcod")->SetAsInteger(20);
    f->EditForDes->SetText(QStringLiteral("ALIMENTOS SA"));
    script.result(1);
    f->DBEdit1Exit(f->DBEdit1);
    EXPECT_EQ(corpo(script.last()),
              QString::fromUtf8("O fornecedor não pode ser alterado quando se tem item lançado!"));
    EXPECT_EQ(campo("piparcod")->AsInteger(), 40);
    EXPECT_EQ(f->EditForDes->Text(), "GLOBAL TRADE INC");
}

TEST_F(TelaProposta, AProposalIsSavedFoundPrintedDeletedAndSavedBack)
{
    QString relatorio, parametros;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        relatorio = r;
        parametros = p;
    };
    kv::ModalScript script;
    // Printing with no proposal shown sends code 0.
    f->tbImprProp->Click();
    EXPECT_EQ(relatorio, "th_proposta_importacao");
    EXPECT_EQ(parametros, " P_USU=101 P_EMP=10 P_USU=101 P_PICOD=0");

    cabecalho();
    // The first item through the add-item dialog on the empty list, then
    // completed in the panel.
    script.with<TFormPropImportacaoIncluiItem>([](TFormPropImportacaoIncluiItem &d) {
        d.EditProCod->SetText(QStringLiteral("2"));
        d.EditUveCod->SetText(QStringLiteral("21"));
        d.EditMult->SetText(QStringLiteral("10"));
        d.EditCST->SetText(QStringLiteral("100"));
        d.EditCFOP->SetText(QStringLiteral("3102"));
        d.EditCSTIPI->SetText(QStringLiteral("00"));
        d.EditCSTPisCofins->SetText(QStringLiteral("50"));
        d.EditDICodExport->SetText(QStringLiteral("EXP1"));
        d.cbDIUF->SetItemIndex(kv::UFsDesembaraco().indexOf(QStringLiteral("SP")));
        d.EditDILocal->SetText(QStringLiteral("SANTOS"));
        d.EditDIDtDesemb->SetText(QStringLiteral("28/11/2026"));
        d.bbImprExtPro->Click();
    });
    f->DBGrid2DblClick(f->DBGrid2);
    ASSERT_EQ(f->DM()->QPII.RecordCount(), 1);
    EXPECT_EQ(f->DM()->QPII.FieldByName("piicfopcod")->AsString(), "3102");
    EXPECT_EQ(f->DM()->QPII.FieldByName("piiseq")->AsString(), "1");
    EXPECT_EQ(TFormPropImportacao::UltimaDeclaracao.local, "SANTOS");
    script.result(6);
    f->DBGrid2DblClick(f->DBGrid2);
    for (const auto &[nome, texto] : {std::pair{"EditQtde", "5"},
                                      {"EditValor", "400,00"},
                                      {"EditVlFrete", "10,00"},
                                      {"EditBCICMS", "500,00"},
                                      {"EditVLICMS", "90,00"},
                                      {"EditVlII", "40,00"}})
        f->Edit(nome)->SetText(QString::fromLatin1(texto));
    f->IncluirItem();
    script.with<TFormL>([&](TFormL &d) {
        ASSERT_TRUE(d.QueryLoc.Locate(QStringLiteral("Embalagem"), 11));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
    });
    item("1", {{"EditQtde", "10"}, {"EditValor", "600,00"}, {"EditBCICMS", "700,00"}});
    EXPECT_EQ(itens(), "1:2=400 2:1=600");
    f->EditTopCod->SetText(QStringLiteral("5"));
    f->Edit9->SetText(QStringLiteral("100,00"));
    f->IncluiDespesas();
    f->EditTopCod->SetText(QStringLiteral("2"));
    f->Edit9->SetText(QStringLiteral("50,00"));
    f->IncluiDespesas();
    f->Mnfobs->SetText(QStringLiteral("ENTREGA EM SANTOS"));
    script.press("&Sim");
    f->tbGravar->Click();
    const int picod = campo("picod")->AsInteger();
    ASSERT_GT(picod, 0) << script.last().text.toStdString();
    EXPECT_EQ(noBanco(QStringLiteral("select concat_ws(' ', pista, pivl, piobs) from pi where picod = %1").arg(picod)),
              "AA 1200 ENTREGA EM SANTOS");
    // The foreign supplier's insurance, from the values as the item was
    // written: beans V + F = 410, S1 = 41, S2 = 45.1, taxes 130, x 0.0015;
    // rice 600 + 60 + 66. Rice had no freight: it takes the header's 10 x
    // 10 on save.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(concat_ws(' ', piiseq, piiprocod, piivlfrete, piivloutrasdesp, "
                                     "piivlseguro::float8), '; ' order by piiseq) from pii where piipicod = %1")
                          .arg(picod)),
              "1 2 10 150 0.93915; 2 1 100 150 1.089");

    // Found again by the supplier's name, with its items and expenses.
    script.with<TFormL2>([&](TFormL2 &d) {
        ASSERT_TRUE(d.QueryLoc.Locate(QStringLiteral("picod"), picod));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), d.DBGridB);
    });
    f->tbBuscar->Click();
    EXPECT_EQ(campo("picod")->AsInteger(), picod);
    EXPECT_EQ(f->DM()->QPII.RecordCount(), 2);
    EXPECT_EQ(f->lbTotalNFOD->Caption(), "150,00");
    EXPECT_EQ(f->Mnfobs->Text(), "ENTREGA EM SANTOS");
    EXPECT_EQ(f->EditForDes->Text(), "GLOBAL TRADE INC");
    EXPECT_EQ(total("lbTotalBCICMS"), "1.200,00");

    f->tbImprProp->Click();
    EXPECT_EQ(parametros, QStringLiteral(" P_USU=101 P_EMP=10 P_USU=101 P_PICOD=%1").arg(picod));

    script.press("&Sim");
    f->tbExcluir->Click();
    EXPECT_EQ(noBanco(QStringLiteral("select pista from pi where picod = %1").arg(picod)), "EX");
    EXPECT_EQ(campo("pista")->AsString(), "EX");
    f->tbAlterar->Click();
    script.press("&Sim");
    f->tbGravar->Click();
    EXPECT_EQ(noBanco(QStringLiteral("select pista from pi where picod = %1").arg(picod)), "AA");
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(TelaProposta, TheSearchModeOutlivesTheScreenAndTheForeignSupplierFollowsTheProposalShown)
{
    const QString anterior = LeRegistro(QStringLiteral("nf_bbpro_Caption"));
    GravaRegistro(QStringLiteral("nf_bbpro_Caption"), QStringLiteral("Pro."));
    f->bbseta->Click();
    f.release()->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LeRegistro(QStringLiteral("nf_bbpro_Caption")), "Ref.");
    f = std::make_unique<TFormPropImportacao>();
    kv::test::showActive(f.get());
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    GravaRegistro(QStringLiteral("nf_bbpro_Caption"), anterior);

    // A proposal of the foreign supplier, then one of a domestic supplier:
    // the second computes no Siscomex fee.
    tdb.exec("insert into pi (picod, piempparcod, piparcod, pista, pivldolar, pivldolarfrete, piptax, piadicao) "
             "values (501, 10, 40, 'AA', 5, 5, 2, 1), (502, 10, 20, 'AA', 5, 5, 2, 1)");
    kv::ModalScript script;
    for (const auto &[picod, siscomex] : {std::pair{501, "42,06"}, {502, ""}}) {
        TQuery &pi = f->DM()->QPI;
        pi.Close();
        pi.Params[0].SetAsInteger(picod);
        AbreTabela(&pi);
        f->Edit("EditDIVlSiscomex")->Clear();
        f->EditDIVlSiscomexEnter(f->Edit("EditDIVlSiscomex"));
        EXPECT_EQ(f->Edit("EditDIVlSiscomex")->Text(), siscomex) << picod;
    }
    EXPECT_EQ(script.shown().size(), 0u);
}

} // namespace
