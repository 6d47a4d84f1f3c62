// The transmission and configuration screens of the CT-e, headless: the log
// lines with their time and colour, the buttons disabled during an action
// and enabled after it, also after a failure, the day's log file replaced by
// each transmission, the justification dialog of the cancellation, and the
// configuration's first save and later updates.

#include "dfe/cte/app/tests/ApoioCTeApp.h"

#include "core/tests/ApoioBusca.h"
#include "platform/ui/tests/UiTestSupport.h"

#include "dfe/cte/app/TDMCTe.h"
#include "dfe/cte/app/TFormCTe.h"
#include "dfe/cte/app/TFormCTeConfig.h"
#include "dfe/cte/app/TFormCTeIncluirNF.h"
#include "dfe/cte/app/TFormCTeSefaz.h"

#include "core/TGridCustomizado.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

using namespace cteappteste;

namespace {

// Each fragment of the log as "colour:text", the colour as #rrggbb.
QStringList fragmentosLog(const TRichEdit &log)
{
    QStringList r;
    for (QTextBlock b = log.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            r << it.fragment().charFormat().foreground().color().name() + u':' + it.fragment().text();
    return r;
}

class TelasCTe : public CTeAppTest
{
protected:
    TelasCTe()
    {
        anterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        kv::CancelaTituloHook = [](int, int) {};
    }
    ~TelasCTe() override
    {
        QDir::setCurrent(anterior);
        kv::CancelaTituloHook = nullptr;
    }

    std::unique_ptr<TFormCTeSefaz> abreSefaz()
    {
        auto tela = std::make_unique<TFormCTeSefaz>();
        tela->CodigoCTe = 1;
        tela->Relogio = [this, t = tela.get()] {
            habilitados << t->bbEnviar->Enabled();
            return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
        };
        tela->DoCreate();
        return tela;
    }
    QString arquivoLog() const
    {
        QFile f(pasta.filePath("2026_03_05.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }

    QTemporaryDir pasta;
    QString anterior;
    QList<bool> habilitados;
};

TEST_F(TelasCTe, LogLinesCarryTheTimeAndTheKindsColour)
{
    auto tela = abreSefaz();
    // No configuration for the company: one red line, buttons usable.
    const QStringList configuracao = fragmentosLog(*tela->RichEdit1);
    ASSERT_GE(configuracao.size(), 2);
    EXPECT_EQ(configuracao[0], "#000000: [14:07:09]");
    EXPECT_TRUE(configuracao[1].startsWith("#ff0000: Não foi encontrada nenhuma configuração de CT-e válida"))
        << configuracao[1].toStdString();
    EXPECT_TRUE(tela->bbEnviar->Enabled());

    tela->RichEdit1->Clear();
    tela->Informar("Gerando...", 0);
    tela->Informar("Arquivo Gerado", 3);
    EXPECT_EQ(fragmentosLog(*tela->RichEdit1),
              (QStringList{"#000000: [14:07:09] Gerando...", "#000000: [14:07:09]", "#008000: Arquivo Gerado"}));
    EXPECT_EQ(tela->RichEdit1->Text(), " [14:07:09] Gerando...\n [14:07:09] Arquivo Gerado\n");
}

TEST_F(TelasCTe, AFailingSendEnablesTheButtonsAndReplacesTheDaysLogFile)
{
    auto tela = abreSefaz();
    QFile antigo(pasta.filePath("2026_03_05.log"));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("linhas de outra transmissao\nque somem\n");
    antigo.close();

    for (int vez = 0; vez < 2; ++vez) {
        habilitados.clear();
        tela->bbEnviar->Click();
        ASSERT_FALSE(habilitados.isEmpty());
        EXPECT_FALSE(habilitados.contains(true)) << "buttons disabled while it runs";
        for (TBitBtn *b : {tela->bbConfig, tela->bbGerarXml, tela->bbImprimir, tela->bbConsultar, tela->bbEnviar,
                           tela->bbFechar, tela->bbCancelar})
            EXPECT_TRUE(b->Enabled()) << b->Caption().toStdString();
        const QString log = tela->RichEdit1->Text();
        EXPECT_TRUE(log.startsWith(" [14:07:09] ")) << log.toStdString();
        // The documents are checked against the schemas before anything is
        // signed; this program folder has none, so the send stops there.
        EXPECT_TRUE(log.contains("cteModalRodoviario_v4.00.xsd") && log.contains("Não encontrado"))
            << log.toStdString();
        EXPECT_EQ(arquivoLog(), log) << "the file holds exactly this transmission";
    }
}

TEST_F(TelasCTe, CancellingAsksForTheJustificationAndGivingUpChangesNothing)
{
    auto tela = abreSefaz();
    const QString antes = tela->RichEdit1->Text();
    {
        kv::ModalScript script;
        script.result(QDialog::Rejected);
        tela->bbCancelar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].caption, "Justificativa");
    }
    EXPECT_EQ(tela->RichEdit1->Text(), antes);
    EXPECT_EQ(numeracao(), "0|0|AA");

    kv::ModalScript script;
    script.call([](QDialog &d) {
        static_cast<QInputDialog &>(d).setTextValue(QStringLiteral("Frete lançado em duplicidade"));
        d.accept();
    });
    tela->bbCancelar->Click();
    EXPECT_EQ(numeracao(), "0|0|EX");
    EXPECT_TRUE(tela->RichEdit1->Text().endsWith(" [14:07:09] CTe cancelado com sucesso\n"))
        << tela->RichEdit1->Text().toStdString();
    EXPECT_TRUE(tela->bbCancelar->Enabled());
}

TEST_F(TelasCTe, ConfigurationInsertsTheCompanysRowOnceAndThenUpdatesIt)
{
    CodigoEmpresa = 10;
    const auto salva = [](const char *serie, int ambiente, const char *uf) {
        TFormCTeConfig tela;
        tela.DoCreate();
        TQuery &q = tela.DMConfCTe.QConfCTe;
        q.FieldByName("confcte_cert_num_serie")->SetAsString(QString::fromLatin1(serie));
        q.FieldByName("confcte_dir_arq_xml")->SetAsString(QStringLiteral("/srv/cte"));
        q.FieldByName("confcte_nfe_uf")->SetAsString(QString::fromLatin1(uf));
        tela.cbAmbiente->SetItemIndex(ambiente);
        tela.bbSalvar->Click();
    };
    salva("0a 1b 2c", 1, "SP");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', count(*), min(confcte_cert_num_serie), min(confcte_ambiente), "
                         "min(confcte_nfe_uf), min(confcte_dir_arq_xml)) from confcte where confcteempparcod = 10"),
              "1|0a 1b 2c|2|SP|/srv/cte");
    salva("ff 01", 0, "RJ");
    EXPECT_EQ(tdb.scalar("select concat_ws('|', count(*), min(confcte_cert_num_serie), min(confcte_ambiente), "
                         "min(confcte_nfe_uf)) from confcte"),
              "1|ff 01|1|RJ");

}

TEST_F(TelasCTe, GivingUpTheConfigurationAsksAndStoresNothing)
{
    CodigoEmpresa = 10;
    TFormCTeConfig tela;
    tela.Show();
    tela.DMConfCTe.QConfCTe.FieldByName("confcte_cert_num_serie")->SetAsString(QStringLiteral("abc"));
    {
        kv::ModalScript script;
        script.press("&Não");
        tela.bbFechar->Click();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_TRUE(tela.isVisible());
    kv::ModalScript script;
    script.press("&Sim");
    quint16 esc = VK_ESCAPE;
    tela.FormKeyDown(&tela, esc, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(contagem("confcte"), "0");
}

// The picker opens on the customer's invoices of today, the one already on
// the CT-e marked; "&Incluir" returns with the rows the user marked, Esc asks
// and gives up.
TEST_F(TelasCTe, ThePickerListsTheCustomersInvoicesAndReturnsTheMarkedOnes)
{
    tdb.exec(R"(
create temp table opnf_venda as select * from opnf where opnfcod = 5;
update opnf_venda set opnfcod = 6, opnfdes = 'VENDA', opnfsta = 'C', opnftopnfcod = 'VE', opnfesp = 'NF';
insert into opnf select * from opnf_venda;
update nf set nfopnfcod = 6, nftipoemissao = 'P', nfsta = 'FT', nfdtemi = now(), nfvl = 100;
update nfe set nfe_infprot_nprot = '135';
)");
    TFormCTeIncluirNF tela;
    tela.StatusOperacao = QStringLiteral("C");
    tela.Cliente = 20;
    tela.NotasLigadas = {900};
    tela.Show();
    EXPECT_EQ(tela.EditParDes->Text(), "Cliente O'Brien");
    TQuery &q = tela.QueryNFIncluir;
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("jaselecionada")->AsString(), "S");
    q.Next();
    tela.Marcas()->AlternarMarca();
    tela.bbIncluir->Click();
    EXPECT_TRUE(tela.Incluido);
    QStringList marcadas;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("check")->AsString() == "X")
            marcadas << q.FieldByName("nfcod")->AsString();
    EXPECT_EQ(marcadas, QStringList{"901"});

    // Typed filters narrow the list; Esc asks before giving up.
    TFormCTeIncluirNF outra;
    outra.StatusOperacao = QStringLiteral("C");
    outra.Cliente = 20;
    outra.Show();
    outra.EditNumInicial->SetText("901");
    outra.bbSelecionar->Click();
    EXPECT_EQ(outra.QueryNFIncluir.RecordCount(), 1);
    EXPECT_EQ(outra.QueryNFIncluir.FieldByName("jaselecionada")->AsString(), "N");
    kv::ModalScript script;
    script.press("&Sim");
    quint16 esc = VK_ESCAPE;
    outra.FormKeyDown(&outra, esc, {});
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_FALSE(outra.Incluido);
}

// The loading is searched among the loadings of invoices, with their
// driver; the chosen one narrows the list, and a typed code is kept as typed.
TEST_F(TelasCTe, ThePickersLoadingSearchFillsTheFilter)
{
    tdb.exec(R"(
insert into car (carcod, carempparcod, carnum, carsta, carparcod) values (71, 10, 1, 'FT', 30), (72, 10, 2, 'FT', null);
update opnf set opnfsta = 'G' where opnfcod = 5;
update nf set nfopnfcod = 5, nftipoemissao = 'P', nfsta = 'FT', nfdtemi = now(), nfvl = 100;
update nf set nfcarcod = 71 where nfcod = 900;
update nf set nfcarcod = 72 where nfcod = 901;
)");
    TFormCTeIncluirNF tela;
    tela.StatusOperacao = QStringLiteral("G");
    tela.Cliente = 20;
    tela.Show();
    ASSERT_EQ(tela.QueryNFIncluir.RecordCount(), 2);
    kv::ModalScript script;
    QStringList motoristas;
    script.answer(kv::ModalAnswer::with<kv::FormBusca>([&](kv::FormBusca &f) {
        TDataSet *ds = f.DBGridB->DataSource()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            motoristas << ds->FieldByName(QStringLiteral("carregamento"))->AsString() + u'/' + ds->FieldByName(QStringLiteral("motorista"))->AsString();
        ASSERT_TRUE(ds->Locate(QStringLiteral("carregamento"), 71));
        apoiobusca::teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    }));
    tela.bbCar->Click();
    EXPECT_EQ(motoristas, (QStringList{"72/", "71/Seguradora Boa"}));
    EXPECT_EQ(tela.EditCarCod->Text(), "71");
    tela.bbSelecionar->Click();
    ASSERT_EQ(tela.QueryNFIncluir.RecordCount(), 1);
    EXPECT_EQ(tela.QueryNFIncluir.FieldByName("nfcod")->AsInteger(), 900);
    EXPECT_EQ(script.shown().size(), 1u);
}

// The CT-e screen over the fixture's CT-e 1 (two invoices, instalments of
// 75.00 and 75.00 for 150.00, an operation with receivables).
class TelaCTe : public TelasCTe
{
protected:
    TelaCTe()
    {
        tdb.exec(R"(
update nf set nfopnfcod = 5, nftipoemissao = 'P', nfsta = 'FT', nfvl = 1000;
insert into gt (gtcod, gtdes, gtcstcod, gtcfopcod, gtaliqicms, gtpercredbc) values (40, 'GT INTER', '0', 6353, 12, 0);
update opnf set opnfgtcodi = 40, opnfsta = 'C', opnfsit = 'A' where opnfcod = 5;
)");
        tela.Show();
        tela.DM()->Abrir(1);
    }
    TQuery &cte() { return tela.DM()->QCTe; }
    QString ligadas() { return tdb.scalar("select string_agg(nfcod || '>' || coalesce(nfctecod, 0), ',' order by nfcod) from nf"); }

    TFormCTe tela;
};

// Altering is offered for a CT-e "AA" without protocol; once invoices are
// linked the customer and the operation are fixed, and removing them all
// frees both again, taking their value off the merchandise.
TEST_F(TelaCTe, StateRulesFollowTheStatusTheProtocolAndTheLinkedInvoices)
{
    EXPECT_TRUE(tela.tbAlterar->Enabled());
    EXPECT_TRUE(tela.tbCTE->Enabled());
    ASSERT_EQ(tela.NotasListadas(), (QList<int>{900, 901}));
    tela.tbAlterar->Click();
    ASSERT_EQ(cte().State(), dsEdit);
    EXPECT_FALSE(tela.bbOpNF->Enabled());
    EXPECT_FALSE(tela.bbCli->Enabled());
    EXPECT_TRUE(tela.bbIncluirNotas->Enabled());

    kv::ModalScript script;
    script.press("&Sim").press("&Sim");
    tela.DBGridNotasDblClick(nullptr);
    tela.DBGridNotasDblClick(nullptr);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Tem certeza que deseja remover a nota: 900?"));
    EXPECT_TRUE(tela.NotasListadas().isEmpty());
    EXPECT_EQ(cte().FieldByName("ctevlmerc")->AsString(), "0");
    EXPECT_TRUE(tela.bbOpNF->Enabled());
    EXPECT_TRUE(tela.bbCli->Enabled());
    // Nothing is written before the save.
    EXPECT_EQ(ligadas(), "900>1,901>1");

    // "CT-e" is offered only while consulting, and opens the transmission
    // screen with the CT-e on screen.
    EXPECT_FALSE(tela.tbCTE->Enabled());
    tela.Controle()->Cancelar();
    ASSERT_TRUE(tela.tbCTE->Enabled());
    {
        kv::ModalScript sefaz;
        int codigo = 0;
        sefaz.with<TFormCTeSefaz>([&](TFormCTeSefaz &f) {
            codigo = f.CodigoCTe;
            f.bbFechar->Click();
        });
        tela.tbCTE->Click();
        EXPECT_EQ(sefaz.remaining(), 0);
        EXPECT_EQ(codigo, 1);
    }

    // Sent to the authority: only shown.
    tdb.exec("update ctexml set ctexml_infprot_nprot = '135' where ctexmlctecod = 1");
    tela.DM()->Abrir(1);
    EXPECT_FALSE(tela.tbAlterar->Enabled());
    EXPECT_TRUE(tela.tbCTE->Enabled());
    EXPECT_EQ(tela.findChild<TDBEdit *>("DBEditProt")->Text(), "135");
}

// The instalments must add up to the value as "#,##0.00" texts; a refused
// save stays in edit with the typed value, a good one writes the key row
// once and points the listed invoices at the CT-e.
TEST_F(TelaCTe, SavingChecksTheInstalmentsAndWritesTheLinks)
{
    tela.tbAlterar->Click();
    cte().FieldByName("ctevl")->SetAsString("150,01");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&OK");
        tela.tbGravarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.endsWith(
            "O valor do Conhecimento difere do somatório das parcelas lançadas nas condições de pagamento\n"
            "Valor do Conhecimento: 150,01\nValor das Parcelas: 150,00"))
            << script.shown()[1].text.toStdString();
    }
    EXPECT_EQ(cte().State(), dsEdit);
    EXPECT_EQ(tdb.scalar("select ctevl from cte where ctecod = 1"), "150.00");

    // One invoice removed, the value corrected: the save goes through.
    cte().FieldByName("ctevl")->SetAsString("150");
    {
        kv::ModalScript script;
        script.press("&Sim").press("&Sim");
        tela.DBGridNotasDblClick(nullptr);
        tela.tbGravarClick(nullptr);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(cte().State(), dsBrowse);
    EXPECT_EQ(ligadas(), "900>0,901>1");
    EXPECT_EQ(tdb.scalar("select count(*) from ctexml where ctexmlctecod = 1"), "1");
    EXPECT_EQ(tdb.scalar("select ctevl || '/' || ctebcicms || '/' || ctevlicms from cte where ctecod = 1"),
              "150/150/1.8");
}

// An invoice linked to another CT-e after the screen listed it is refused on
// its locked row: nothing of the save remains and the screen stays in edit.
TEST_F(TelaCTe, AnInvoiceTakenMeanwhileLeavesNothingWrittenAndTheScreenInEdit)
{
    tela.tbAlterar->Click();
    cte().FieldByName("ctevl")->SetAsString("150");
    cte().FieldByName("cteobs")->SetAsString("x");
    tdb.exec(R"(
insert into cte (ctecod, cteempparcod, ctenum, cteserie, ctesta, cteopnfcod, ctevl) values (2, 10, 0, '0', 'AA', 5, 1);
update nf set nfctecod = 2 where nfcod = 901;
)");
    tela.MemoObs->SetText("corrigir");
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    tela.tbGravarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(script.shown()[1].text.endsWith("A nota 901 já está relacionada ao CT-e 2"))
        << script.shown()[1].text.toStdString();
    EXPECT_EQ(cte().State(), dsEdit);
    EXPECT_EQ(cte().FieldByName("cteobs")->AsString(), "corrigir");
    EXPECT_EQ(tdb.scalar("select coalesce(cteobs, '<null>') from cte where ctecod = 1"), "<null>");
    EXPECT_EQ(ligadas(), "900>1,901>2");
}

// The operation's tax group is refused without a CST, clearing the
// operation; the picker's marked rows join the list once each.
TEST_F(TelaCTe, AGroupWithoutCSTIsRefusedAndPickedInvoicesCountOnce)
{
    tela.tbAlterar->Click();
    kv::ModalScript script;
    script.press("&OK");
    EXPECT_FALSE(tela.CarregarTributacao());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("O Grupo de Tributação GT INTER não possui CST."));
    EXPECT_TRUE(cte().FieldByName("cteopnfcod")->IsNull());

    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfsta, nfvl) "
             "values (902, 10, 20, 902, '1', 5, 'P', 'FT', 40)");
    TQuery marcadas;
    marcadas.SetDatabase(vuzov);
    marcadas.SQL.SetText("select nfcod,nfnum,nfserie,nfdtemi,nfparcod,'' as pardes,nfempparcod,nfvl,"
                         "'' as nfe_infprot_nprot,'' as nfechave,'X' as check from nf where nfcod in (901, 902) "
                         "union all select nfcod,nfnum,nfserie,nfdtemi,nfparcod,'',nfempparcod,nfvl,'','','X' from nf "
                         "where nfcod = 902");
    marcadas.Open();
    tela.IncluirNotas(marcadas);
    EXPECT_EQ(tela.NotasListadas(), (QList<int>{900, 901, 902}));
    EXPECT_EQ(cte().FieldByName("ctevlmerc")->AsString(), "2040");
}

// A new CT-e: the operation needs the customer first, then brings the
// interstate group; the plan spreads the value with the remainder on the
// first instalment; the save writes the CT-e, its instalments, one key row
// and the link of the picked invoice.
TEST_F(TelaCTe, ANewCTeTakesItsTaxesFromTheOperationAndItsInstalmentsFromThePlan)
{
    tdb.exec(R"(
update gt set gtcstcod = '20', gtpercredbc = 20 where gtcod = 40;
insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc) values (3, '30/60/90', '30;60;90', 3);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfsta, nfvl)
  values (902, 10, 20, 902, '1', 5, 'P', 'FT', 40);
)");
    tela.Controle()->Cancelar();
    tela.tbNovoClick(nullptr);
    ASSERT_EQ(cte().State(), dsInsert);
    EXPECT_EQ(cte().FieldByName("cteempparcod")->AsInteger(), 10);
    EXPECT_TRUE(tela.NotasListadas().isEmpty());
    EXPECT_FALSE(tela.TabPagamento->TabVisible());
    {
        kv::ModalScript script;
        script.press("&OK");
        tela.bbOpNF->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Selecione o Cliente"));
    }
    cte().FieldByName("ctedestparcod")->SetAsInteger(20);
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("opnfcod"), 5));
        tela.bbOpNF->Click();
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(cte().FieldByName("cteopnfcod")->AsInteger(), 5);
    EXPECT_EQ(cte().FieldByName("ctecstcod")->AsInteger(), 20);
    EXPECT_EQ(cte().FieldByName("ctecfopcod")->AsInteger(), 6353);
    EXPECT_TRUE(tela.TabPagamento->TabVisible());

    cte().FieldByName("ctevl")->SetAsString("100");
    tela.DBEdit5Exit(nullptr);
    EXPECT_EQ(cte().FieldByName("ctevlicms")->AsString(), "2,4");
    cte().FieldByName("ctetccod")->SetAsInteger(1);
    {
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("codigo"), 3));
        tela.bbPlpg->Click();
        EXPECT_EQ(script.remaining(), 0);
    }
    QStringList parcelas;
    TQuery &p = tela.DM()->QCTePlpg;
    for (p.First(); !p.Eof(); p.Next())
        parcelas << p.FieldByName("cteplpgparc")->AsString() + u'=' + p.FieldByName("cteplpgv")->AsString();
    EXPECT_EQ(parcelas, (QStringList{"1=33,34", "2=33,33", "3=33,33"}));

    TQuery marcadas;
    marcadas.SetDatabase(vuzov);
    marcadas.SQL.SetText("select nfcod,nfnum,nfserie,nfdtemi,nfparcod,'' as pardes,nfempparcod,nfvl,"
                         "'' as nfe_infprot_nprot,'' as nfechave,'X' as check from nf where nfcod = 902");
    marcadas.Open();
    tela.IncluirNotas(marcadas);
    EXPECT_FALSE(tela.bbOpNF->Enabled());
    kv::ModalScript script;
    script.press("&Sim");
    tela.tbGravarClick(nullptr);
    EXPECT_EQ(script.remaining(), 0);
    ASSERT_EQ(cte().State(), dsBrowse);
    const QString novo = cte().FieldByName("ctecod")->AsString();
    EXPECT_EQ(tdb.scalar("select string_agg(cteplpgparc || '=' || cteplpgv, ',' order by cteplpgparc) from cteplpg "
                         "where cteplpgctecod = " + novo),
              "1=33.34,2=33.33,3=33.33");
    EXPECT_EQ(tdb.scalar("select count(*) from ctexml where ctexmlctecod = " + novo), "1");
    EXPECT_EQ(tdb.scalar("select nfctecod from nf where nfcod = 902"), novo);
    EXPECT_EQ(ligadas(), "900>1,901>1,902>" + novo);
}

// An instalment typed into the panel is stored by Enter in its due date,
// the panel clears for the next one, and the save counts it in the sum.
TEST_F(TelaCTe, AnInstalmentTypedIntoThePanelCountsInTheSave)
{
    EXPECT_FALSE(tela.EditCTePlpgV->isEnabled());
    tela.tbAlterar->Click();
    ASSERT_TRUE(tela.EditCTePlpgV->isEnabled());
    tela.PageControl1->SetActivePage(tela.TabPagamento);
    tela.EditCTePlpgCod->SetText("3");
    tela.EditTCCod->SetText("1");
    tela.EditCTePlpgV->SetText("10,00");
    tela.EditCTePlpgDVenc->SetText("05/06/2026");
    kv::test::showActive(&tela);
    tela.EditCTePlpgDVenc->setFocus();
    {
        kv::ModalScript nenhuma;
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), tela.EditCTePlpgDVenc);
        for (const auto &m : nenhuma.shown())
            ADD_FAILURE() << m.text.toStdString();
    }
    ASSERT_EQ(tela.DM()->QCTePlpg.RecordCount(), 3);
    EXPECT_EQ(tela.EditCTePlpgV->Text(), "");

    cte().FieldByName("ctevl")->SetAsString("150");
    kv::ModalScript script;
    script.press("&Sim").press("&OK");
    tela.tbGravarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_TRUE(script.shown()[1].text.endsWith("Valor das Parcelas: 160,00")) << script.shown()[1].text.toStdString();
    EXPECT_EQ(cte().State(), dsEdit);
    EXPECT_EQ(tdb.scalar("select count(*) from cteplpg where cteplpgctecod = 1"), "2");
}

// The value of the service typed as a clerk does, with the keypad's point
// or the comma, on a workstation whose system language is not Brazilian:
// what the edit shows reaches the CT-e with its decimals (it was dropped,
// the CT-e keeping its earlier value).
TEST_F(TelaCTe, TheValueTypedWithThePointOrTheCommaKeepsItsDecimals)
{
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TFormCTe outra;
    QLocale::setDefault(antes);
    outra.Show();
    outra.DM()->Abrir(1);
    kv::test::showActive(&outra);
    outra.tbAlterar->Click();
    ASSERT_EQ(outra.DM()->QCTe.State(), dsEdit);
    const struct {
        const char *caso;
        int tecla;
        Qt::KeyboardModifiers modificador;
        const char *texto;
    } separadores[] = {
        {"keypad point", Qt::Key_Period, Qt::KeypadModifier, "."},
        {"comma", Qt::Key_Comma, Qt::NoModifier, ","},
    };
    for (const auto &s : separadores) {
        SCOPED_TRACE(s.caso);
        outra.DBEdit5->setFocus();
        QCoreApplication::processEvents();
        outra.DBEdit5->selectAll();
        kv::test::type(QStringLiteral("17"));
        kv::test::key(s.tecla, s.modificador, QString::fromLatin1(s.texto));
        kv::test::type(QStringLiteral("5"));
        EXPECT_EQ(outra.DBEdit5->Text(), "17,5");
        outra.DBEditOpNF->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(outra.DM()->QCTe.FieldByName("ctevl")->AsDecimal().toString(), "17.5");
    }
}

} // namespace
