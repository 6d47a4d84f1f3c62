// The telesales attendance form: opened by its routine key with the
// telesales channel and the situations of its status level, the customer's
// statement, the visit and prospect lists and starting a visit.

#include "sales/telesales/TFrmApoio.h"

#include "core/TRegistroWindows.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/RegistroVendas.h"
#include "sales/telesales/CadastroApoio.h"
#include "sales/telesales/ExtratoApoio.h"
#include "sales/telesales/VisitasApoio.h"
#include "shell/AbrirRotina.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QInputDialog>

#include <gtest/gtest.h>

namespace {

QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

struct TelaApoio : ::testing::Test, kv::test::BancoDeTela {
    TFrmApoio *f = nullptr;

    TelaApoio()
    {
        tdb.exec(R"(insert into conf (confempparcod, conf_lay_col_disp_pvi, conf_usa_clicabecas_gado) values (10, 0, 'N');
            insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP'), (3304557, 'RIO DE JANEIRO', 'RJ');
            insert into par (parcod, pardes, parmuncod, parsit) values (101, 'ANA SOUZA', 3550308, 'A'),
              (102, 'BRUNO LIMA', 3550308, 'A'), (7, 'REPRESENTANTE SETE', 3550308, 'A'),
              (60, 'CLIENTE EM DIA', 3550308, 'A'), (61, 'CLIENTE ATRASADO', 3304557, 'A'),
              (62, 'PROSPECT NOVO', 3550308, 'A');
            insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 101);
            insert into rca (rcaparcod) values (7);
            insert into cli (cliparcod, clista, cli_av_codigo, climuncodent, cliusuparcodalterando) values
              (60, 'M', 2, 3550308, 0), (61, 'M', 2, 3304557, 0), (62, 'M', 1, 3304557, 0);
            insert into tc (tccod, tcdes, tctdoc) values (1, 'CARTEIRA', 'CAR');
            insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docdlan, docv, doctccod, docdevparcod) values
              (10, 1, 'CRC', 'LA', current_date, now(), 100, 1, 60),
              (10, 2, 'CRC', 'LA', current_date - 1, now(), 50, 1, 61);
            insert into pp (ppcod, ppdes) values (1, 'A VISTA');
            insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values (211, 'VENDA', 'S', 'VE', 'NF', 1);
            insert into pv (pvcod, pvempparcod, pvcliparcod, pvparcod, pvppcod, pvtccod, pvopnfcod, pvsta, pvdlanc, pvvt) values
              (1, 10, 60, 7, 1, 1, 211, 'AP', now() - interval '3 days', 100),
              (2, 10, 60, 7, 1, 1, 211, 'FT', now() - interval '10 days', 200),
              (3, 10, 61, 7, 1, 1, 211, 'EX', now() - interval '1 day', 10),
              (4, 10, 61, 7, 1, 1, 211, 'NC', now() - interval '1 day', 10),
              (5, 10, 61, 7, 1, 1, 211, 'RJ', now() - interval '1 day', 10);
            insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, visitas_data_realizacao,
                                 visitas_cod_vendedor, visitas_cod_vendedor_realizou, visitas_nat, visitas_tipo) values
              (1, 61, current_date + interval '10 hours', null, 101, null, 'E', 'N'),
              (2, 60, current_date + interval '9 hours', null, 101, null, 'I', 'R'),
              (3, 60, current_date + interval '8 hours', null, 102, null, 'I', 'N'),
              (4, 60, current_date - interval '5 days', null, 101, null, 'I', 'N'),
              (5, 62, current_date + interval '11 hours', current_date + interval '11 hours 30 minutes', 101, 101, 'I', 'P'),
              (6, 60, current_date + interval '1 day 7 hours', null, 101, null, 'I', 'N'),
              (7, 62, current_date + interval '12 hours', null, 7, null, 'I', 'N');)");
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        kv::RegistraTelasVendas();
    }
    ~TelaApoio() override
    {
        if (FrmApoio)
            delete FrmApoio;
        kv::LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    void abre()
    {
        ASSERT_TRUE(AbrirRotina(QStringLiteral("frmapoio")));
        ASSERT_TRUE(FrmApoio);
        f = FrmApoio;
    }
    static QStringList coluna(TDataSet &ds, const char *nome)
    {
        QStringList valores;
        for (ds.First(); !ds.Eof(); ds.Next())
            valores << ds.FieldByName(QString::fromLatin1(nome))->AsString();
        ds.First();
        return valores;
    }
};

TEST_F(TelaApoio, TheRoutineKeyOpensOneTelesalesFormWithTheSituationsOfItsLevel)
{
    const QString anterior = LeRegistro(QStringLiteral("frmapoio_nivel_status"));
    GravaRegistro(QStringLiteral("frmapoio_nivel_status"), QString());
    abre();
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Apoio - Tavrin Gestão")));
    EXPECT_EQ(f->Canal, "TL");
    EXPECT_EQ(f->NivelStatus, "OR");
    EXPECT_EQ(f->ComboSit->Items(), (QStringList{QStringLiteral("NC - Orçamento"), QStringLiteral("AP - Aceito Pendente")}));
    EXPECT_EQ(f->PageControlPV->count(), 4);
    EXPECT_EQ(f->PageControlCLI->count(), 6);
    EXPECT_EQ(f->LabelCabecasGado->Caption(), "Qtde. de Funcionarios");
    // The representatives' list starts on its blank item; the user is none.
    EXPECT_EQ(f->ComboVendedor->ItemIndex(), 0);
    EXPECT_FALSE(f->UsuarioRCA);
    ASSERT_TRUE(AbrirRotina(QStringLiteral("frmapoio")));
    EXPECT_EQ(FrmApoio, f);
    // The municipality list buttons do nothing and say nothing.
    kv::ModalScript script;
    f->bbCidade->Click();
    EXPECT_TRUE(script.shown().empty());
    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmApoio, nullptr);

    // Each status level offers its two situations; an unknown one none.
    const struct {
        const char *nivel;
        QStringList itens;
    } niveis[] = {{"AC", {QStringLiteral("AP - Aceito Pendente"), QStringLiteral("CA - Crédito Analisado")}},
                  {"AP", {QStringLiteral("CA - Crédito Analisado"), QStringLiteral("AA - Aceito Aprovado")}},
                  {"XX", {}}};
    for (const auto &n : niveis)
        EXPECT_EQ(kv::SituacoesPedido(QString::fromLatin1(n.nivel)), n.itens) << n.nivel;
    GravaRegistro(QStringLiteral("frmapoio_nivel_status"), anterior);
}

TEST_F(TelaApoio, TheStatementShowsTitlesOrdersAndDaysWithoutPurchase)
{
    abre();
    f->Cadastro->AbreParceiro(60);
    // Due today: no delay.
    EXPECT_EQ(coluna(f->QueryExt, "atraso"), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(kv::PossuiTituloAtrasado(&f->QueryExt));
    EXPECT_EQ(coluna(f->QiPV, "pvcod"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(coluna(f->QHistPV, "pvcod"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(f->EditDiasSemCompra->Text(), "3");
    EXPECT_EQ(f->EditValorVendido->Text(), "0,00");
    EXPECT_FALSE(f->EditLimDisp->Text().isEmpty());

    // Only cancelled, unregistered and rejected orders: no days shown.
    f->Cadastro->AbreParceiro(61);
    EXPECT_EQ(f->EditDiasSemCompra->Text(), "");
    EXPECT_EQ(coluna(f->QueryExt, "atraso"), QStringList{QStringLiteral("1")});

    // Chosen in the customer search, the overdue title warns.
    f->Cadastro->AbreParceiro(0);
    kv::ModalScript script;
    script.answer(apoiobusca::escolhe(QStringLiteral("parcod"), 61));
    script.result(1);
    f->tbclibuscarClick();
    EXPECT_EQ(f->Cadastro->CodigoCliente(), 61);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].flags, 4);
    EXPECT_EQ(corpo(script.shown()[1]), "Este cliente possui pendência financeira.");
}

TEST_F(TelaApoio, TheVisitListsFilterSortAndCount)
{
    abre();
    f->PageControlPV->SetActivePageIndex(2);
    f->Dti->SetDate(QDate::currentDate().addDays(-1));
    f->Dtf->SetDate(QDate::currentDate().addDays(1));
    f->bbSelecionarVisitas->Click();
    // The user's own pending visits of the period, by day and then by name.
    EXPECT_EQ(coluna(f->QVisitas, "visitas_cod"), (QStringList{"1", "2", "6"}));
    EXPECT_EQ(f->stVisita->Panels(0)->Text(), "Total de visitas: 3");
    EXPECT_TRUE(f->popmenuagendaPopup());

    f->ComboSitV->SetItemIndex(1);
    f->bbSelecionarVisitas->Click();
    EXPECT_EQ(coluna(f->QVisitas, "visitas_cod"), QStringList{"5"});
    EXPECT_EQ(f->stVisita->Panels(0)->Text(), "Total de visitas: 1");
    EXPECT_FALSE(f->popmenuagendaPopup());

    // Prospects of sales area 1, of every representative when none is chosen.
    f->PageControlPV->SetActivePageIndex(3);
    f->ComboData->SetItemIndex(1);
    f->DateTimePicker1->SetDate(QDate::currentDate());
    f->DateTimePicker2->SetDate(QDate::currentDate());
    f->bbSelecionarProspects->Click();
    EXPECT_EQ(coluna(f->QProspect, "visitas_cod"), QStringList{"7"});
    EXPECT_EQ(f->stProspect->Panels(0)->Text(), "Total de visitas: 1");
    // A city filter of the prospects is the customer's delivery city.
    f->Edit12->SetText(QStringLiteral("3550308"));
    f->bbSelecionarProspects->Click();
    EXPECT_TRUE(f->QProspect.IsEmpty());
}

TEST_F(TelaApoio, StartingAnExternalVisitAsksFirstAndLocksTheCustomer)
{
    abre();
    f->PageControlPV->SetActivePageIndex(2);
    f->Dti->SetDate(QDate::currentDate());
    f->Dtf->SetDate(QDate::currentDate());
    f->bbSelecionarVisitas->Click();
    ASSERT_EQ(f->QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger(), 1);
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        f->RealizarVisita1Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.shown()[0]), "Este atendimento é externo! Deseja realmente realizar esta visita?");
        EXPECT_EQ(f->VisitaAtendida, 0);
    }
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).result(1);
        f->RealizarVisita1Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(f->VisitaAtendida, 1);
        EXPECT_EQ(f->Cadastro->CodigoCliente(), 61);
        EXPECT_EQ(f->PageControlPV->ActivePageIndex(), 0);
        EXPECT_FALSE(f->tbclinovo->isEnabled());
        EXPECT_FALSE(f->tbclibuscar->isEnabled());
    }
    // An internal visit starts without the question.
    f->PageControlPV->SetActivePageIndex(2);
    f->QVisitas.Next();
    ASSERT_EQ(f->QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger(), 2);
    kv::ModalScript script;
    script.result(1);
    f->RealizarVisita1Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags, 8);
    EXPECT_EQ(f->VisitaAtendida, 2);
    EXPECT_EQ(f->Cadastro->CodigoCliente(), 60);
}

TEST_F(TelaApoio, TheTitleSearchFindsARowWhoseNameBeginsWithTheText)
{
    abre();
    f->PageControlPV->SetActivePageIndex(2);
    f->Dti->SetDate(QDate::currentDate().addDays(-1));
    f->Dtf->SetDate(QDate::currentDate().addDays(1));
    f->bbSelecionarVisitas->Click();
    const auto responde = [](const QString &texto) {
        return kv::ModalAnswer::with<QInputDialog>([texto](QInputDialog &d) {
            d.setTextValue(texto);
            d.accept();
        });
    };
    kv::ModalScript script;
    script.answer(responde(QStringLiteral("cliente em")));
    f->DBGridVisitasTitleClick(f->DBGridVisitas, QStringLiteral("razao"));
    EXPECT_EQ(f->QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger(), 2);
    // Text found only further inside the name is not a match.
    script.answer(responde(QStringLiteral("DIA"))).result(1);
    f->DBGridVisitasTitleClick(f->DBGridVisitas, QStringLiteral("razao"));
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(corpo(script.shown()[2]), "Registro não encontrado.");
    EXPECT_EQ(f->QVisitas.FieldByName(QStringLiteral("visitas_cod"))->AsInteger(), 2);
}

} // namespace
