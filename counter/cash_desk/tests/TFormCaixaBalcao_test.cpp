// The counter cash desk's window, headless: the rights on the code columns,
// the invoicing leading to the settlement tab filtered on the customer, the
// settlement tab holding the cashier while settlement is mandatory and the
// fiscal document following the settlement then, closing over a loading
// with open instalments, and the settlement report's call.

#include "counter/cash_desk/TFormCaixaBalcao.h"

#include "core/GanchosReceber.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"
#include "counter/cash_desk/tests/ApoioCaixaBalcao.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include "platform/db/TField.h"

#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

struct TelaCaixaBalcao : ::testing::Test, kv::test::BancoCaixaBalcao {
    TelaCaixaBalcao()
    {
        tdb.exec("insert into cx (cxcod, cxdes, cxempparcod, cxsta) values (1, 'CAIXA UM', 10, 'A');"
                 "insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 1)");
    }
    ~TelaCaixaBalcao()
    {
        delete FormCaixaBalcao;
        kv::EfetivarComBaixaHook = {};
    }
    TFormCaixaBalcao *abre()
    {
        FormCaixaBalcao = new TFormCaixaBalcao();
        kv::test::showActive(FormCaixaBalcao);
        return FormCaixaBalcao;
    }
    static TColumn *coluna(TDBGrid *g, const char *campo)
    {
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Columns(i)->FieldName() == QLatin1String(campo))
                return g->Columns(i);
        return nullptr;
    }
};

TEST_F(TelaCaixaBalcao, OnlyTheCodeColumnsTheUserHasTheRightForAreEditable)
{
    direito("ALTERAR_PLPG_CAIXA_BALCAO");
    TFormCaixaBalcao *f = abre();
    const struct {
        const char *campo;
        bool editavel;
    } casos[] = {{"pvcliparcod", false}, {"tccod", false}, {"plpgcod", true}, {"opnfcod", false}, {"cliente", false}};
    for (const auto &k : casos) {
        TColumn *c = coluna(f->DBGridB, k.campo);
        ASSERT_TRUE(c) << k.campo;
        EXPECT_EQ(c->ReadOnly(), !k.editavel) << k.campo;
        if (QByteArray(k.campo) != "cliente")
            EXPECT_EQ(c->Color(), k.editavel ? clWindow : clInfoBk) << k.campo;
    }
    EXPECT_EQ(f->EditCxCod->Text() + u' ' + f->EditCxDes->Text(), "1 CAIXA UM");
    EXPECT_TRUE(f->EditCxCod->isReadOnly());
}

TEST_F(TelaCaixaBalcao, WithSettlementMandatoryTheFiscalDocumentFollowsTheSettlement)
{
    tdb.exec("update conf set confusadesdobramentocxbalcao = 'S' where confempparcod = 10");
    kv::test::PedidoBalcao(tdb, 700, 50, 2);
    std::vector<int> carregamentos;
    kv::EfetivarComBaixaHook = [&](int, int, int carregamento, TDataSource *) { carregamentos.push_back(carregamento); };
    TFormCaixaBalcao *f = abre();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->DBGridBDblClick(nullptr);
    }
    // The settlement tab, on the order's customer, with its instalments;
    // nothing started yet.
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabDesdobramento);
    EXPECT_EQ(f->EditDev->Text() + u' ' + f->EditDevDes->Text(), "50 AZUL");
    EXPECT_EQ(f->Efetivacao->QueryCPRPG.RecordCount(), 2);
    EXPECT_TRUE(partidas.empty());
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->PageControl1->SetActivePage(f->TabFaturamento);
        f->PageControl1Change(nullptr);
        EXPECT_EQ(script.last().text.section(u'\n', 1), "Realize o desdobramento atual.");
        EXPECT_EQ(f->PageControl1->ActivePage(), f->TabDesdobramento);
    }
    f->Efetivacao->MarcaTodas();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->tbGravarClick(nullptr);
    }
    EXPECT_EQ(carregamentos, std::vector<int>{0});
    const QStringList nfe{kv::CaminhoPrograma(QStringLiteral("kelvora-nfe")), "srv01", "5432", "operador", "s3nha",
                          "kelvora_db", "10", "101", "ana"};
    EXPECT_EQ(partidas, std::vector<QStringList>{nfe});
}

TEST_F(TelaCaixaBalcao, InsertOnAMarkedInstalmentAddsItsDocumentAndTitlesSearch)
{
    kv::test::PedidoBalcao(tdb, 700, 50, 2);
    kv::CaixaBalcao::RealizaFaturamento(10, 700);
    TFormCaixaBalcao *f = abre();
    f->PageControl1->SetActivePage(f->TabDesdobramento);
    f->EditDev->SetText(QStringLiteral("50"));
    f->tbSelecionarClick(nullptr);
    ASSERT_EQ(f->Efetivacao->QueryCPRPG.RecordCount(), 2);
    f->Efetivacao->QueryCPRPG.Last();
    f->DBGridCPRPGDblClick(nullptr);
    quint16 tecla = VK_INSERT;
    f->DBGridCPRPGKeyDown(nullptr, tecla, 0);
    EXPECT_EQ(tecla, 0);
    ASSERT_EQ(f->Efetivacao->QueryDoc.RecordCount(), 1);
    EXPECT_EQ(f->Efetivacao->QueryDoc.FieldByName(QStringLiteral("doctccod"))->AsInteger(), 2);
    EXPECT_EQ(f->StatusBar4->Panels(4)->Text(), "0,00");

    // A title searches its column from the start of the text.
    TColumn *parcela = coluna(f->DBGridCPRPG, "cprpgdvenc");
    ASSERT_TRUE(parcela);
    f->Efetivacao->QueryCPRPG.First();
    kv::ModalScript script;
    script.with<QInputDialog>([](QInputDialog &d) {
        d.setTextValue(QStringLiteral("zz"));
        d.accept();
    });
    script.press(QStringLiteral("&OK"));
    f->DBGridCPRPGTitleClick(parcela);
    EXPECT_EQ(script.shown()[0].caption, "Busca de Parcelas");
    EXPECT_EQ(script.last().text.section(u'\n', 1), "Parcela não encontrada.");
}

TEST_F(TelaCaixaBalcao, ClosingOverALoadingWithOpenInstalmentsAsks)
{
    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (5, 10, 1, 'MT')");
    kv::test::PedidoBalcao(tdb, 700, 50, 2);
    tdb.exec("update pv set pvcarcod = 5");
    kv::CaixaBalcao::RealizaFaturamento(10, 700);
    TFormCaixaBalcao *f = abre();
    f->EditCarCod->SetText(QStringLiteral("5"));
    bool fecha = true;
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        f->FormCloseQuery(nullptr, fecha);
        EXPECT_EQ(script.last().text.section(u'\n', 1),
                  "Carregamento ainda possui parcelas não efetivadas. Continuar mesmo assim?");
    }
    EXPECT_FALSE(fecha);
    f->EditCarCod->SetText(QString());
    fecha = true;
    kv::ModalScript script;
    f->FormCloseQuery(nullptr, fecha);
    EXPECT_TRUE(fecha);
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(TelaCaixaBalcao, FilterCodesShowTheirNamesWhenLeft)
{
    TFormCaixaBalcao *f = abre();
    const struct {
        TEdit *codigo, *nome;
        const char *texto, *esperado;
    } casos[] = {
        {f->EditDev, f->EditDevDes, "50", "MERCADO AZUL"},
        {f->EditDev, f->EditDevDes, "X", ""},
        {f->EditRca, f->EditRcaDes, "60", "RCA"},
        {f->EditRca, f->EditRcaDes, "50", ""},  // a customer is no representative
        {f->EditEmp, f->EditEmpDes, "10", "MATRIZ"},
    };
    for (const auto &k : casos) {
        k.codigo->SetText(QString::fromLatin1(k.texto));
        k.codigo->OnExit(k.codigo);
        EXPECT_EQ(k.nome->Text(), QString::fromLatin1(k.esperado)) << k.texto;
    }
    EXPECT_EQ(f->EditDevFan->Text(), "");
}

TEST_F(TelaCaixaBalcao, TheSettlementReportGoesToThePrintManager)
{
    TFormCaixaBalcao *f = abre();
    f->DtEfet->SetDate(QDate(2026, 3, 5));
    f->EditEmp->SetText(QStringLiteral("10"));
    f->bbImprimirClick(nullptr);
    EXPECT_EQ(impressoes, QStringList{"CAIXA_BALCAO|P_DT=05/03/2026&P_EMP=10"});
}

} // namespace
