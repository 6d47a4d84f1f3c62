// The registers around the gate: gate occurrences (frozen once a trip used
// them, the service's value copied, the observation and action saved with
// the row, the printed occurrence), checkers (a partner with a category,
// saved in one transaction, the relation and its print) and the fleet
// services (one launched service per type and company).

#include "core/GanchosImpressao.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/ModelosFrota.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/loading/TDMConferente.h"
#include "logistics/loading/TDMPortariaOcorr.h"
#include "logistics/loading/TFormConferente.h"
#include "logistics/loading/TFormFrota.h"
#include "logistics/loading/TFormPortariaOcorr.h"
#include "logistics/loading/TServicoPortaria.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/TDMPar.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Tests for gate occurrences, checkers and fleet services, run against a test database through the
// registered screens. The fixture seeds company 10, driver partner 56, vehicle 4, gate service 2
// worth 35.5 and the open occurrence 7. It moves the occurrence sequence to 20, so the next
// occurrence saved gets key 21. A test opens a screen by class name with abre, clicks toolbar
// buttons with clica, which scripts the modal answers and returns the message texts, and checks
// rows with noBanco. clicaDuranteSaida races a second connection that holds the exit of occurrence
// 7 against this workstation's save or delete.
struct RegistrosPortaria : ::testing::Test, kv::test::BancoDeTela {
    RegistrosPortaria()
    {
        // The company 10 matches the seeded company, so new occurrences default to it. The user
        // 101 appears as the registering and altering user in the saved rows.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        tdb.exec("insert into par (parcod, pardes) values (10, 'DISTRIBUIDORA'), (56, 'PEDRO MOTORISTA');"
                 "insert into emp (empparcod) values (10); insert into mot (motparcod) values (56);"
                 "insert into vei (veicod, veides) values (4, 'VAN BRANCA');"
                 "insert into servicoportaria (servportcod, servportdes, servportvl) values (2, 'BUSCA', 35.5);"
                 "insert into portariaocorr (portocorrcod, portocorrempparcod, portocorrdes, portocorrveicod, "
                 "  portocorrmotparcod, portocorrservportcod, portocorrservportvl, portocorrsta) values "
                 "  (7, 10, 'BUSCAR PALETES', 4, 56, 2, 35.5, 'A');"
                 "select setval('portariaocorr_portocorrcod_seq', 20)");
        // Registers the loading screens, so that MostraTela can open them by their class name.
        kv::RegistraTelasCarregamento();
    }
    ~RegistrosPortaria() override
    {
        // The screens live in globals that abre fills. They are deleted and the registry reset
        // here so the next test opens fresh instances.
        for (TForm *f : std::initializer_list<TForm *>{FormPortariaOcorr, FormConferente, FormServico,
                                                        FormTipoServico, FormServicoDePortaria})
            delete f;
        kv::LimpaRegistroTelas();
        // The print test installs a lambda that captures its own locals by reference, so the hook
        // is cleared before those locals are gone.
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    template <class Tela>
    Tela *abre(const char *classe, Tela *&global)
    {
        // Opens the screen through the registry by class name, then hands the global form pointer
        // by reference to showActive before returning it.
        kv::MostraTela(QString::fromLatin1(classe));
        kv::test::showActive(global);
        return global;
    }
    // Clicks the button; the texts of the messages shown, answered OK/Yes.
    static QStringList clica(TToolButton *botao, std::initializer_list<const char *> respostas = {"OK"})
    {
        // The answers are queued before the click, so each modal raised during Click is answered
        // in order with the given captions. The default answers a single message with OK.
        kv::ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        botao->Click();
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << d.text.section(QLatin1Char('\n'), 1).remove(QLatin1Char('\r'));
        return textos;
    }
    TFormPortariaOcorr *ocorrencia(int codigo)
    {
        TFormPortariaOcorr *f = abre("TFormPortariaOcorr", FormPortariaOcorr);
        TQuery &q = f->DMPortariaOcorr->Q;
        // Reopens the occurrence query with the code as its only parameter. The tests pass 0 to
        // get a screen with no occurrence loaded.
        q.Close();
        q.Params[0].SetAsInteger(codigo);
        q.Open();
        return f;
    }
    // Workstation B posts the exit of occurrence 7 in a transaction it keeps
    // open; the click of this workstation waits for B's lock on the
    // occurrence, B commits once it waits, and the click then sees the gate
    // record. The texts of the messages the click showed.
    QStringList clicaDuranteSaida(TToolButton *botao, std::initializer_list<const char *> respostas = {"OK"})
    {
        // The second connection stands for workstation B and shares the test database.
        TDatabase estacaoB;
        estacaoB.SetConnectionString(tdb.conninfo());
        estacaoB.Open();
        estacaoB.StartTransaction();
        // vuzov and the transaction control point at B while the exit runs, so TServicoPortaria
        // writes inside B's open transaction. Both are pointed back at db before the click, so
        // this workstation uses its own connection.
        vuzov = &estacaoB;
        TControleTransacao::DefineDatabase(&estacaoB);
        {
            // The block ends the service object's lifetime while B is still the current database.
            TServicoPortaria saida(TServicoPortaria::tpOcorrencia, 7, TServicoPortaria::opSaida);
            saida.KM = 10;
            saida.DataHoraEvento = QDateTime(QDate(2026, 5, 4), QTime(8, 0));
            saida.Executar();
        }
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
        // The thread commits B only after some session is blocked on a lock, which here is the
        // click waiting on B's lock on occurrence 7. Committing earlier would let the click run
        // without any contention.
        std::thread terminaB([&] {
            kv::test::waitForLockWaiter(tdb);
            estacaoB.Commit();
        });
        const QStringList mensagens = clica(botao, respostas);
        // Joined before returning, because estacaoB lives in this frame and the thread still uses
        // it.
        terminaB.join();
        return mensagens;
    }
};

TEST_F(RegistrosPortaria, AnOccurrenceIsSavedWithItsActionObservationAndTheServicesValue)
{
    // Code 0 loads no occurrence, so tbNovo starts from an empty screen.
    TFormPortariaOcorr *f = ocorrencia(0);
    TQuery &q = f->DMPortariaOcorr->Q;
    f->tbNovo->Click();
    // The new row takes its company from CodigoEmpresa, set to 10 in the fixture, and the screen
    // shows that company's name.
    EXPECT_EQ(q.FieldByName("portocorrempparcod")->AsInteger(), 10);
    EXPECT_EQ(f->EditEmpresaDes->Text(), "DISTRIBUIDORA");
    q.FieldByName("portocorrdes")->SetAsString("LEVAR VASILHAMES");
    q.FieldByName("portocorrmotparcod")->SetAsInteger(56);
    {
        // The search raised by bbServ is answered by picking the row with codigo 2. That copies
        // the service code and its value into the occurrence.
        kv::ModalScript script;
        script.answer(apoiobusca::escolhe(QStringLiteral("codigo"), 2));
        f->bbServ->Click();
    }
    EXPECT_EQ(q.FieldByName("portocorrservportcod")->AsInteger(), 2);
    // The field's string form shows a decimal comma, while the database text checked below reads
    // 35.5.
    EXPECT_EQ(q.FieldByName("portocorrservportvl")->AsString(), "35,5");
    // Without a vehicle the save is refused and nothing is written.
    EXPECT_EQ(clica(f->tbGravar), QStringList{"É obrigatório o preenchimento do campo \"Veículo\""});
    EXPECT_EQ(noBanco("select count(*) from portariaocorr"), "1");

    q.FieldByName("portocorrveicod")->SetAsInteger(4);
    f->MemoObs->SetText("RETORNA NO MESMO DIA");
    EXPECT_EQ(clica(f->tbGravar), QStringList{});
    // Key 21 follows from the sequence set to 20. Status A, action INSERCAO, user 101 and a
    // registration time are expected to be filled on insert.
    EXPECT_EQ(noBanco("select concat_ws('|', portocorrcod, portocorrsta, portocorracao, portocorrobs, "
                      "portocorrservportvl, portocorrcadusuparcod, portocorrcadhorario is not null) from portariaocorr "
                      "where portocorrcod = 21"),
              "21|A|INSERCAO|RETORNA NO MESMO DIA|35.5|101|t");

    // The service's value changes later: the occurrence keeps the one it copied.
    tdb.exec("update servicoportaria set servportvl = 99 where servportcod = 2");
    // The service's value has just become 99. The edited row keeps its copied 35.5 and gets action
    // ALTERACAO with the altering user.
    f->tbAlterar->Click();
    q.FieldByName("portocorrdes")->SetAsString("LEVAR VASILHAMES VAZIOS");
    EXPECT_EQ(clica(f->tbGravar), QStringList{});
    EXPECT_EQ(noBanco("select concat_ws('|', portocorracao, portocorrservportvl, portocorraltusuparcod) from "
                      "portariaocorr where portocorrcod = 21"),
              "ALTERACAO|35.5|101");
}

TEST_F(RegistrosPortaria, AnOccurrenceThatLeftTheGateIsFrozen)
{
    // A gate row with operation S that references occurrence 7 marks the occurrence as having
    // left.
    tdb.exec("insert into portaria (portcod, porttipooper, portportocorrcod, portsaidausuparcod) values (1, 'S', 7, 101)");
    TFormPortariaOcorr *f = ocorrencia(7);
    // The refusal leaves the dataset in browse, so no edit stays pending.
    EXPECT_EQ(clica(f->tbAlterar), QStringList{TDMPortariaOcorr::RecusaAlteracao});
    EXPECT_EQ(f->DMPortariaOcorr->Q.State(), dsBrowse);
    // The deletion first asks for confirmation, answered with Sim, so the refusal is the second
    // message shown.
    EXPECT_EQ(clica(f->tbExcluir, {"&Sim", "OK"}).value(1), TDMPortariaOcorr::RecusaExclusao);
    EXPECT_EQ(noBanco("select count(*) from portariaocorr where portocorrcod = 7"), "1");
}

TEST_F(RegistrosPortaria, AnAlterationSavedWhileTheTripLeavesIsRefused)
{
    TFormPortariaOcorr *f = ocorrencia(7);
    f->tbAlterar->Click();
    f->DMPortariaOcorr->Q.FieldByName("portocorrdes")->SetAsString("OUTRA DESCRICAO");
    // B's exit is committed while the save waits on its lock. The save then sees the gate record
    // and is refused. The description and the empty action, read as '-', stay as seeded.
    EXPECT_EQ(clicaDuranteSaida(f->tbGravar), QStringList{TDMPortariaOcorr::RecusaAlteracao});
    EXPECT_EQ(noBanco("select portocorrdes || ' ' || coalesce(portocorracao, '-') from portariaocorr where "
                      "portocorrcod = 7"),
              "BUSCAR PALETES -");
}

// The same while the occurrence is deleted: the deletion waits for B's
// lock, then sees the gate record and keeps the occurrence on the screen.
TEST_F(RegistrosPortaria, ADeletionWhileTheTripLeavesIsRefused)
{
    TFormPortariaOcorr *f = ocorrencia(7);
    EXPECT_EQ(clicaDuranteSaida(f->tbExcluir, {"&Sim", "OK"}).value(1), TDMPortariaOcorr::RecusaExclusao);
    EXPECT_EQ(noBanco("select count(*) from portariaocorr where portocorrcod = 7"), "1");
    // The screen still holds the occurrence's data after the refused deletion.
    EXPECT_EQ(f->DMPortariaOcorr->Q.FieldByName("portocorrdes")->AsString(), "BUSCAR PALETES");
    // The refusal leaves no transaction open on this workstation's connection.
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(RegistrosPortaria, ThePrintedOccurrenceGoesToTheReportRunner)
{
    QStringList chamadas;
    // Replaces the report runner and records the report name and parameter string of each call.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        chamadas << r + QStringLiteral("|") + p;
    };
    TFormPortariaOcorr *f = ocorrencia(0);
    // With no occurrence loaded, printing shows a message and the runner is never called.
    EXPECT_EQ(clica(f->tbImprimir), QStringList{"Busque uma ocorrência!"});
    EXPECT_TRUE(chamadas.isEmpty());
    f = ocorrencia(7);
    f->tbImprimir->Click();
    ASSERT_EQ(chamadas.size(), 1);
    // The report name comes first, and the parameters carry the loaded occurrence's code as
    // P_OCORRCOD=7.
    EXPECT_TRUE(chamadas[0].startsWith("th_ocorrencia_portaria_duplo|")) << chamadas[0].toStdString();
    EXPECT_TRUE(chamadas[0].contains(" P_OCORRCOD=7")) << chamadas[0].toStdString();
}

TEST_F(RegistrosPortaria, ACheckerIsAPartnerWithACategorySavedTogether)
{
    // Sets up categories 1 and 2, a city and country for the partner fields, and the partner
    // sequence at 700, so the first checker's partner gets key 701.
    tdb.exec("insert into cr (crcod, crdes) values (1, 'CONFERENTES'), (2, 'TEMPORARIOS');"
             "insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP') on conflict do nothing;"
             "insert into pais (paiscod, paisdes) values (1058, 'BRASIL') on conflict do nothing;"
             "update par set parmuncod = 3550308 where parcod = 10; select setval('seq_par', 700)");
    TFormConferente *f = abre("TFormConferente", FormConferente);
    TDMConferente *dm = f->DMConferente;
    // Starts a new checker and fills its partner dataset. The category, which lives on the
    // checker's own query, is left to the caller.
    auto novo = [&](const char *nome) {
        f->tbNovo->Click();
        TDataSet &par = dm->DMPar->QPar;
        par.FieldByName("pardes")->SetAsString(nome);
        par.FieldByName("parcnpjcpf")->SetAsString("*");
        par.FieldByName("parmuncod")->SetAsInteger(3550308);
        par.FieldByName("parpaiscod")->SetAsInteger(1058);
    };
    novo("ANA CONFERENTE");
    // With the category missing the save is refused, and no partner above 700 exists. The partner
    // is therefore not written before the checker passes its checks.
    EXPECT_EQ(clica(f->tbGravar), QStringList{"É obrigatório o preenchimento do campo \"Categoria\""});
    EXPECT_EQ(noBanco("select count(*) from par where parcod > 700"), "0");

    dm->Q.FieldByName("conferentecrcod")->SetAsInteger(1);
    EXPECT_EQ(clica(f->tbGravar), QStringList{});
    // The trade name is filled with the name and the situation with A on save.
    EXPECT_EQ(noBanco("select concat_ws('|', parcod, pardes, parfan, parsit, conferentecrcod) from conferente join par "
                      "on parcod = conferenteparcod"),
              "701|ANA CONFERENTE|ANA CONFERENTE|A|1");

    // A failure writing the checker leaves no partner behind either.
    tdb.exec("create function falha_conf() returns trigger language plpgsql as $$ begin raise exception 'recusado'; "
             "end $$; create trigger falha_conf before insert on conferente for each row execute function falha_conf()");
    // With a trigger raising on every conferente insert, the partner insert must roll back with
    // it. One error message is shown and no partner named BIA remains.
    novo("BIA CONFERENTE");
    dm->Q.FieldByName("conferentecrcod")->SetAsInteger(2);
    // Index 1 of the situation radio group is saved as I, as the aggregate below shows.
    f->RGSituacao->SetItemIndex(1);
    EXPECT_EQ(clica(f->tbGravar).size(), 1);
    EXPECT_EQ(noBanco("select count(*) from par where pardes = 'BIA CONFERENTE'"), "0");
    tdb.exec("drop trigger falha_conf on conferente");
    // After the trigger is dropped, the same pending record saves without another edit.
    EXPECT_EQ(clica(f->tbGravar), QStringList{});
    EXPECT_EQ(noBanco("select string_agg(pardes || ':' || parsit, ',' order by parcod) from conferente join par on "
                      "parcod = conferenteparcod"),
              "ANA CONFERENTE:A,BIA CONFERENTE:I");

    // Deleting a checker keeps its partner.
    EXPECT_EQ(clica(f->tbExcluir, {"&Sim"}), QStringList{"tem certeza que deseja excluir o Conferente\n\"BIA CONFERENTE\"?"});
    // Only the conferente row is removed; its par row stays.
    EXPECT_EQ(noBanco("select count(*) from conferente"), "1");
    EXPECT_EQ(noBanco("select count(*) from par where pardes = 'BIA CONFERENTE'"), "1");

    // The relation by situation, and its print.
    const struct {
        int situacao;
        const char *categoria;
        const char *esperado;
    } casos[] = {{0, "", "ANA CONFERENTE"}, {2, "", ""}, {1, "1", "ANA CONFERENTE"}, {0, "2", ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.situacao);
        f->ComboSituacao->SetItemIndex(c.situacao);
        f->EditFiltroCat->SetText(c.categoria);
        f->bbSelecionar->Click();
        QStringList nomes;
        for (f->QRelConferente.First(); !f->QRelConferente.Eof(); f->QRelConferente.Next())
            nomes << f->QRelConferente.FieldByName("pardes")->AsString();
        EXPECT_EQ(nomes.join(','), c.esperado);
        // The panel counts the rows the selection listed, so the count is 0 for the empty cases.
        EXPECT_EQ(f->PanelQtde->Caption(), "Qtde Total: " + QString::number(nomes.size()));
    }
    {
        kv::ModalScript script;
        script.press("OK");
        // The last case listed nobody, so printing shows a message instead of producing a report.
        f->bbImprCob->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Nao há o que ser Impresso");
    }
    // Captures Rave print jobs instead of printing them.
    kv::test::ImpressaoRave impressao;
    f->ComboSituacao->SetItemIndex(0);
    f->EditFiltroCat->Clear();
    f->bbSelecionar->Click();
    f->bbImprCob->Click();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "RelMotSintetico.RAV");
    EXPECT_EQ(impressao.impressoes[0].valores, QStringList{"1"});
    // Faltam returns the expected texts that the print lacks, so an empty list means code, name
    // and category all appear.
    EXPECT_EQ(impressao.Faltam({"701", "ANA CONFERENTE", "CONFERENTES"}), QStringList{});
}

// Altering a checker, its document is typed without the mask, which comes
// back when the field is left; a document already registered is still
// refused on a new checker.
TEST_F(RegistrosPortaria, TheCheckersDocumentLosesItsMaskWhileItIsTyped)
{
    tdb.exec("insert into cr (crcod, crdes) values (1, 'CONFERENTES');"
             "insert into par (parcod, pardes, parcnpjcpf) values (702, 'CAIO CONFERENTE', '12345678909');"
             "insert into conferente (conferenteparcod, conferentecrcod) values (702, 1)");
    TFormConferente *f = abre("TFormConferente", FormConferente);
    // Loads the checker whose partner is 702.
    f->DMConferente->Abrir(702);
    TDataSet &par = f->DMConferente->DMPar->QPar;
    ASSERT_EQ(par.FieldByName("parcod")->AsInteger(), 702);
    // The document is stored as bare digits and shown through the field's mask.
    EXPECT_EQ(f->DBEditParCNPJCPF->displayText(), "123.456.789-09");
    f->tbAlterar->Click();
    ASSERT_EQ(par.State(), dsEdit);
    // Focusing the document field or the RG field clears the mask on parcnpjcpf. Focusing the
    // street field restores it. processEvents lets the focus handlers run before each check.
    for (TDBEdit *campo : {f->DBEditParCNPJCPF, f->DBEditRG}) {
        SCOPED_TRACE(campo->Name().toStdString());
        campo->SetFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(par.FieldByName("parcnpjcpf")->EditMask(), "");
        if (campo == f->DBEditParCNPJCPF)
            EXPECT_EQ(f->DBEditParCNPJCPF->displayText(), "12345678909");
        f->DBEditRua->SetFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(f->DBEditParCNPJCPF->displayText(), "123.456.789-09");
    }
    // Drops the edit before a new checker is started.
    f->DMConferente->Q.Cancel();

    f->tbNovo->Click();
    // The script is set up before the assignment because the duplicate check runs as the field is
    // set, without any button click.
    kv::ModalScript script;
    script.press("OK");
    par.FieldByName("parcnpjcpf")->SetAsString("12345678909");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Registro já Cadastrado!");
    // The refused document did not add a second partner.
    EXPECT_EQ(noBanco("select count(*) from par where parcnpjcpf = '12345678909'"), "1");
}

TEST_F(RegistrosPortaria, OneLaunchedServicePerTypeAndCompany)
{
    // Open service 5 of type 1 already exists for company 10, and the service sequence stands at
    // 30.
    tdb.exec("insert into tipo_servico (tservcod, tservdes) values (1, 'TROCA DE OLEO'), (2, 'REVISAO');"
             "insert into servico (servempparcod, servcod, servtservcod, servsta, servdtlanc, servkmlanc) values "
             "(10, 5, 1, 'LA', '2026-04-01', 1000); select setval('seq_servico', 30)");
    // The server clock is fixed, so the default launch time can be compared exactly.
    kv::test::FixaRelogio(tdb, QStringLiteral("2026-05-04 09:15:00-03"));
    TFormServico *f = abre("TFormServico", FormServico);
    TQuery &q = f->QueryCadastro;
    // Reopens the query on parameters 0 and 0 so no service is loaded, then inserts one with the
    // given type and 2000 km.
    auto novo = [&](int tipo) {
        q.Close();
        q.Params[0].SetAsInteger(0);
        q.Params[1].SetAsInteger(0);
        q.Open();
        f->tbNovo->Click();
        q.FieldByName("servtservcod")->SetAsInteger(tipo);
        q.FieldByName("servkmlanc")->SetAsFloat(2000);
    };
    novo(1);
    // A new service defaults to status LA and takes its launch time from the server clock.
    EXPECT_EQ(q.FieldByName("servsta")->AsString(), "LA");
    EXPECT_EQ(q.FieldByName("servdtlanc")->AsDateTime(), QDateTime(QDate(2026, 5, 4), QTime(9, 15)));
    // Type 1 already has open service 5 for company 10, so the save is refused and the count stays
    // at 1.
    EXPECT_EQ(clica(f->tbGravar), QStringList{ModeloServico::RecusaServicoAberto});
    EXPECT_EQ(noBanco("select count(*) from servico"), "1");
    // The same pending record switches to type 2, which has no open service.
    q.FieldByName("servtservcod")->SetAsInteger(2);
    EXPECT_EQ(clica(f->tbGravar), QStringList{});
    // The key the refused attempt drew (31) is gone: a gap, never a reuse.
    EXPECT_EQ(noBanco("select concat_ws('|', servcod, servtservcod, servsta, servfunparcod, serv_sta_obs) from servico "
                      "where servcod = 32"),
              "32|2|LA|101|Serviço lancado na tela de lancamento de servico.");
    // The open service itself may be altered.
    f->tbAlterar->Click();
    // Altering the open service does not trip the one-open-service rule against itself.
    q.FieldByName("servkmlanc")->SetAsFloat(2100);
    EXPECT_EQ(clica(f->tbGravar), QStringList{});
    EXPECT_EQ(noBanco("select servkmlanc from servico where servcod = 32"), "2100");
}

TEST_F(RegistrosPortaria, TwoWorkstationsLaunchingOneTypeKeepOneOpenService)
{
    // There is no open service yet; the sequence is moved so that B's explicit key 90 stands apart
    // from A's drawn key.
    tdb.exec("insert into tipo_servico (tservcod, tservdes) values (1, 'TROCA DE OLEO'); select setval('seq_servico', 30)");
    TFormServico *f = abre("TFormServico", FormServico);
    TQuery &q = f->QueryCadastro;
    q.Close();
    q.Params[0].SetAsInteger(0);
    q.Params[1].SetAsInteger(0);
    q.Open();
    f->tbNovo->Click();
    q.FieldByName("servtservcod")->SetAsInteger(1);
    q.FieldByName("servkmlanc")->SetAsFloat(500);
    // Workstation B launches the same type through the model's rule in its
    // open transaction; A's save waits for B's lock, then finds B's service.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // Points vuzov at B so that the model's rule below queries inside B's transaction.
    vuzov = &estacaoB;
    {
        TQuery b;
        b.SetDatabase(&estacaoB);
        b.SQL.SetText(QStringLiteral("select * from servico where servcod = 0"));
        // A cached dataset on servico, with its table and key named, gives the model a record to
        // check. The row itself is written by the explicit insert below.
        b.SetCachedUpdates(true);
        b.SetTableName(QStringLiteral("servico"));
        b.SetKeyFieldNames(QStringLiteral("servcod;servempparcod"));
        b.Open();
        TDataSource fonte;
        fonte.SetDataSet(&b);
        auto modelo = kv::CriaModelo<ModeloServico>(&fonte);
        b.Insert();
        b.FieldByName("servempparcod")->SetAsInteger(10);
        b.FieldByName("servcod")->SetAsInteger(90);
        b.FieldByName("servtservcod")->SetAsInteger(1);
        b.FieldByName("servsta")->SetAsString("LA");
        // The rule runs in B's transaction and finds no open service. B then inserts service 90
        // and holds it uncommitted.
        modelo->AntesDeGravar(&b);
        estacaoB.Execute(QStringLiteral("insert into servico (servempparcod, servcod, servtservcod, servsta, "
                                        "servdtlanc, servkmlanc) values (10, 90, 1, 'LA', now(), 400)"));
    }
    // A's save goes through its own connection again.
    vuzov = &db;
    // Commits B only once A's save is waiting on B's lock, so A's check runs after B's service
    // exists.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    const QStringList mensagens = clica(f->tbGravar);
    terminaB.join();
    EXPECT_EQ(mensagens, QStringList{ModeloServico::RecusaServicoAberto});
    // Only B's service 90 is open; A's launch left no row.
    EXPECT_EQ(noBanco("select string_agg(servcod::text, ',') from servico where servsta = 'LA'"), "90");
}

TEST_F(RegistrosPortaria, GateServicesAndServiceTypesTakeTheirKeysFromTheirSequences)
{
    // Moves both sequences, so the new gate service gets key 41 and the new service type gets key
    // 61.
    tdb.exec("select setval('servicoportaria_servportcod_seq', 40); select setval('seq_tservico', 60)");
    TFormServicoDePortaria *s = abre("TFormServicoDePortaria", FormServicoDePortaria);
    s->QueryCadastro.Close();
    s->QueryCadastro.Params[0].SetAsInteger(0);
    s->QueryCadastro.Open();
    s->tbNovo->Click();
    // An empty description is refused, and the first message names that field.
    EXPECT_EQ(clica(s->tbGravar).value(0), "É obrigatório o preenchimento do campo \"Descrição\"");
    s->QueryCadastro.FieldByName("servportdes")->SetAsString("ENTREGA URGENTE");
    s->QueryCadastro.FieldByName("servportvl")->SetAsFloat(12.5);
    EXPECT_EQ(clica(s->tbGravar), QStringList{});
    EXPECT_EQ(noBanco("select servportdes || ' ' || servportvl from servicoportaria where servportcod = 41"),
              "ENTREGA URGENTE 12.5");

    TFormTipoServico *t = abre("TFormTipoServico", FormTipoServico);
    t->QueryCadastro.Close();
    t->QueryCadastro.Params[0].SetAsInteger(0);
    t->QueryCadastro.Open();
    t->tbNovo->Click();
    t->QueryCadastro.FieldByName("tservdes")->SetAsString("ALINHAMENTO");
    EXPECT_EQ(clica(t->tbGravar), QStringList{});
    // Key 61 comes from seq_tservico, which was set to 60.
    EXPECT_EQ(noBanco("select tservdes from tipo_servico where tservcod = 61"), "ALINHAMENTO");
}

} // namespace
