// The configuration screen over the configuration data module and a test
// database: what loading fills, what saving writes (and does not), the
// collection rules, a failed save, the mail test and the logo dialog.

#include "shell/TFormConf.h"

#include "core/Privilegios.h"
#include "core/tests/ApoioFalhaInjetada.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/TDMConf.h"
#include "shell/tests/ApoioConfig.h"
#include "tests/support/ServidorSmtp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QRadioButton>

namespace {

using kv::test::BaseConfigTest;

class FormConfTest : public BaseConfigTest
{
protected:
    FormConfTest()
    {
        // Company 10 gets every value the screen shows on load, and there is a customer for code
        // 500, a default customer, a price book row and a PDV row. The triggers write a column
        // name into log_memos whenever an UPDATE names the note memo or the delivery-list memo, so
        // a test can tell whether a save sent those columns at all. The end time 'xx' cannot be
        // read as a time.
        tdb.exec(R"(insert into par (parcod, pardes, parsit) values (500, 'CLIENTE VAREJO', 'A');
                    insert into conf (confempparcod, confmensnf, conf_obs_romaneio, conf_ordem_map, conf_cli_pvvarejo,
                                      confhorarioinireceberfv, confhorariofimreceberfv, conf_regua_host,
                                      conf_regua_email, conf_regua_from, conf_regua_assunto, conf_regua_ssl,
                                      conf_regua_tsl, conf_regua_email_senha, conf_tipo_frete_padrao, confportaria)
                      values (10, 'MENSAGEM DA NOTA', 'OBS DO ROMANEIO', 2, 500, '08:30:15', 'xx', '127.0.0.1',
                              'fin@kelvora.test', 'cobranca@kelvora.test', 'Cobranca', 'N', 'N', 'segredo', 1, 'S');
                    insert into confclipadrao (ccpcod, ccpbloqobs) values (1, 'BLOQUEADO');
                    insert into lp (lpcod, lpdes, lpuf) values (3, 'TABELA SP', 'SP');
                    insert into confclipadraolp (ccplpempparcod, ccplplpcod, ccplpuf) values (10, 3, 'SP');
                    insert into pdv.conf (conf_pdvempparcod) values (10);
                    create table log_memos (coluna text);
                    create function log_mensnf() returns trigger language plpgsql as $$
                      begin insert into log_memos values ('confmensnf'); return new; end $$;
                    create function log_romaneio() returns trigger language plpgsql as $$
                      begin insert into log_memos values ('conf_obs_romaneio'); return new; end $$;
                    create trigger log_mensnf after update of confmensnf on conf
                      for each row execute function log_mensnf();
                    create trigger log_romaneio after update of conf_obs_romaneio on conf
                      for each row execute function log_romaneio();)");
        // Rights that would allow everything.
        kv::DireitosRotinaAtual = [] { return kv::DireitosRotina{"S", "S", "S"}; };
        // The form is created and shown after the seed and after the rights hook is set, so its
        // first load sees both.
        form = std::make_unique<TFormConf>();
        form->FormShow(nullptr);
    }
    ~FormConfTest() override
    {
        // The form goes first; the hook is then emptied so later tests do not inherit full rights.
        form.reset();
        kv::DireitosRotinaAtual = {};
    }

    // Saves answering each message with OK; the messages shown.
    QStringList grava(bool esperado = true)
    {
        // One OK answers the message a failed save shows. Grava's result is compared with
        // esperado, and the bodies of the messages shown are returned, which is empty after a
        // clean save.
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_EQ(form->Grava(), esperado);
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << corpo(d);
        return textos;
    }
    // The memo columns whose update fired a trigger, comma-joined, or '' when none did.
    QString log() const { return tdb.scalar("select coalesce(string_agg(coluna, ','), '') from log_memos"); }

    // Declared before the form; the tests set fields on its queries and see the screen follow.
    TDMConf dm;
    std::unique_ptr<TFormConf> form;
};

TEST_F(FormConfTest, LoadingFillsTheUnboundControlsAndOnlyAlterIsOffered)
{
    EXPECT_EQ(form->MemoMensNF->Text(), "MENSAGEM DA NOTA");
    EXPECT_EQ(form->MemoObsRomaneio->Text(), "OBS DO ROMANEIO");
    // conf_ordem_map 2 shows the third option: the combo index is the stored value minus one, as
    // the save tests confirm where index 0 stores 1.
    EXPECT_EQ(form->ComboOrdemMap->Text(), "Endereço - Referência - Descrição");
    // The customer name comes from par for the code in conf_cli_pvvarejo, 500.
    EXPECT_EQ(form->EditCliDes->Text(), "CLIENTE VAREJO");
    // '08:30:15' is split across three combos as 08, 30 and 15.
    EXPECT_EQ(form->cbInterINIHora->Text() + form->cbInterINIMin->Text() + form->cbInterINISegundo->Text(), "083015");
    // A malformed interval shows zeros.
    EXPECT_EQ(form->cbInterFIMHora->Text() + form->cbInterFIMMin->Text() + form->cbInterFIMSegundo->Text(), "000000");
    // Only Alter is enabled, even with rights that allow everything.
    EXPECT_FALSE(form->tbNovo->isEnabled());
    EXPECT_FALSE(form->tbExcluir->isEnabled());
    EXPECT_TRUE(form->tbAlterar->isEnabled());
    EXPECT_EQ(form->MemoCliPadraoBloqObs->Text(), "BLOQUEADO");
    // A column of fixed values shows its caption; a check box its "S".
    EXPECT_EQ(form->findChild<QComboBox *>("Combo_conf_tipo_frete_padrao")->currentText(), "FOB");
    EXPECT_TRUE(form->findChild<QCheckBox *>("Check_confportaria")->isChecked());
    EXPECT_EQ(TFormConf::OpcoesSSLType().first(), "LT_all,");
    EXPECT_EQ(TFormConf::OpcoesSSLLib().at(3), "libCapicomDelphiSoap");
}

TEST_F(FormConfTest, MemosAreWrittenOnlyWhenChangedAndTwoSavesApplyEachChangeOnce)
{
    // A save with nothing changed sends neither memo, so no trigger fires.
    form->tbAlterarClick(nullptr);
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(log(), "");

    form->tbAlterarClick(nullptr);
    form->MemoObsRomaneio->SetText("NOVA OBS");
    form->EditDias->SetText("7");
    form->MemoMens->SetText("VENCE EM 7 DIAS");
    form->EditSMS->SetText("SMS 7");
    // GravaRegra moves the typed rule into the rule list before the save.
    form->GravaRegra();
    // Hour index 18 is stored as 18:00:00, replacing the unreadable 'xx'.
    form->cbInterFIMHora->SetItemIndex(18);
    // A value set directly on the field is followed by the bound combo: 0 shows as CIF.
    dm.QueryConf.FieldByName("conf_tipo_frete_padrao")->SetAsInteger(0);
    EXPECT_TRUE(grava().isEmpty());
    // Only the changed memo was written; the note memo, equal to its stored text, was left out of
    // the UPDATE.
    EXPECT_EQ(log(), "conf_obs_romaneio");
    EXPECT_EQ(form->findChild<QComboBox *>("Combo_conf_tipo_frete_padrao")->currentText(), "CIF");
    EXPECT_EQ(tdb.scalar("select conf_tipo_frete_padrao from conf where confempparcod = 10"), "0");
    EXPECT_EQ(tdb.scalar("select conf_obs_romaneio || '|' || confhorariofimreceberfv from conf where confempparcod = 10"),
              "NOVA OBS|18:00:00");

    form->tbAlterarClick(nullptr);
    EXPECT_TRUE(grava().isEmpty());
    // A third save adds no log line and no second rule row: the earlier changes were applied once.
    EXPECT_EQ(log(), "conf_obs_romaneio");
    EXPECT_EQ(tdb.scalar("select count(*) || ':' || string_agg(confreguacob_mensagem, ',') from confreguacob"),
              "1:VENCE EM 7 DIAS");
}

TEST_F(FormConfTest, ARuleForExistingDaysUpdatesThatRow)
{
    tdb.exec("insert into confreguacob (confreguacob_empparcod, confreguacob_dias, confreguacob_mensagem) "
             "values (10, 5, 'ANTIGA')");
    // Reloading brings in the day-5 rule.
    form->FormShow(nullptr);
    form->tbAlterarClick(nullptr);
    form->EditDias->SetText("5");
    form->MemoMens->SetText("NOVA");
    form->EditSMS->SetText("sms");
    // Days equal to an existing rule change that rule instead of adding one, and the entry is
    // cleared.
    form->GravaRegra();
    EXPECT_TRUE(form->EditDias->Text().isEmpty());
    EXPECT_TRUE(grava().isEmpty());
    // Still one row, now with the new message and SMS.
    EXPECT_EQ(tdb.scalar("select string_agg(confreguacob_dias || '=' || confreguacob_mensagem || '/' || "
                         "confreguacob_sms, ',') from confreguacob"),
              "5=NOVA/sms");
}

TEST_F(FormConfTest, AFailedSaveRollsBackAndKeepsTheEdit)
{
    // The trigger makes any insert into the rule table fail, so the save fails inside its
    // transaction.
    tdb.exec(R"(create function falha_regua() returns trigger language plpgsql as $$
                  begin raise exception 'falha injetada'; end $$;
                create trigger falha_regua before insert on confreguacob
                  for each row execute function falha_regua();)");
    form->tbAlterarClick(nullptr);
    form->MemoMensNF->SetText("OUTRA MENSAGEM");
    form->ComboOrdemMap->SetItemIndex(0);
    form->EditDias->SetText("3");
    form->MemoMens->SetText("TRES DIAS");
    form->GravaRegra();
    const QStringList textos = grava(false);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains("falha injetada"));
    // The note and map order are still the stored ones and the log is empty: the memo update was
    // rolled back with the rest.
    EXPECT_EQ(tdb.scalar("select confmensnf || conf_ordem_map from conf where confempparcod = 10"),
              "MENSAGEM DA NOTA2");
    EXPECT_EQ(log(), "");

    tdb.exec("drop trigger falha_regua on confreguacob");
    // With the trigger gone, the same edit saves what the failed try kept: the new note, index 0
    // stored as 1, and the rule.
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(tdb.scalar("select confmensnf || conf_ordem_map from conf where confempparcod = 10"),
              "OUTRA MENSAGEM1");
    EXPECT_EQ(tdb.scalar("select count(*) from confreguacob"), "1");
}

// A save failing at any statement of its transaction, the commit included,
// gives the screen back as the user left it: still being edited, the memos,
// the order of the map and the new rule as typed, nothing written; the next
// "Gravar" writes everything a first save writes, the blocking note too.
TEST_F(FormConfTest, AFailedSaveAtAnyStatementGivesTheScreenBackBeingEditedAndTheNextSaveWritesAll)
{
    // Note, map order, customer 1's blocking note and the rule count in one string, compared
    // before and after each try.
    const QString guardado = "select confmensnf || '|' || conf_ordem_map || '|' || (select ccpbloqobs from "
                             "confclipadrao where ccpcod = 1) || '|' || (select count(*) from confreguacob) from conf "
                             "where confempparcod = 10";
    ASSERT_EQ(tdb.scalar(guardado), "MENSAGEM DA NOTA|2|BLOQUEADO|0");
    form->tbAlterarClick(nullptr);
    form->MemoMensNF->SetText("OUTRA MENSAGEM");
    form->MemoCliPadraoBloqObs->SetText("BLOQUEADO POR ATRASO");
    form->ComboOrdemMap->SetItemIndex(0);
    form->EditDias->SetText("3");
    form->MemoMens->SetText("TRES DIAS");
    form->GravaRegra();
    // Snapshot of the screen: query state, note text and read-only flag, blocking note, map index
    // and enabled flag, and the number of rule rows.
    const auto tela = [this] {
        return QStringList{QString::number(int(dm.QueryConf.State())), form->MemoMensNF->Text(),
                           QString::number(form->MemoMensNF->ReadOnly()), form->MemoCliPadraoBloqObs->Text(),
                           QString::number(form->ComboOrdemMap->ItemIndex()),
                           QString::number(form->ComboOrdemMap->isEnabled()),
                           QString::number(dm.QueryConfReguaCob.RecordCount())}
            .join(u'|');
    };
    const QString digitada = tela();
    // As typed: still in edit, note editable, index 0 with its combo enabled, and one rule
    // waiting.
    ASSERT_EQ(digitada, QStringLiteral("%1|OUTRA MENSAGEM|0|BLOQUEADO POR ATRASO|0|1|1").arg(int(dsEdit)));
    QStringList vistos;
    bool gravou = false;
    // Each run given a command number must fail with one message naming it, give back the typed
    // screen and leave the stored values as they were. Afterwards the count must exceed 2 and the
    // final run must have saved.
    const int falhas = kv::test::FalhaEmCadaComando(
        *vuzov,
        [&] {
            kv::ModalScript script;
            script.press("&OK");
            gravou = form->Grava();
            // Cleared after each save and then refilled, so only this run's messages are checked.
            vistos.clear();
            for (const kv::ShownDialog &d : script.shown())
                vistos << corpo(d);
        },
        [&](int comando) {
            SCOPED_TRACE(comando);
            EXPECT_FALSE(gravou);
            ASSERT_EQ(vistos.size(), 1);
            EXPECT_TRUE(vistos[0].contains(QStringLiteral("falha injetada no comando %1 (").arg(comando)))
                << vistos[0].toStdString();
            EXPECT_EQ(tela(), digitada);
            EXPECT_EQ(tdb.scalar(guardado), "MENSAGEM DA NOTA|2|BLOQUEADO|0");
        });
    EXPECT_GT(falhas, 2);
    EXPECT_TRUE(gravou);
    EXPECT_TRUE(vistos.isEmpty()) << vistos.join(u'\n').toStdString();
    // After all the failures, the next save writes every part, the blocking note included, and
    // leaves edit.
    EXPECT_EQ(tdb.scalar(guardado), "OUTRA MENSAGEM|1|BLOQUEADO POR ATRASO|1");
    EXPECT_EQ(dm.QueryConf.State(), dsBrowse);
}

TEST_F(FormConfTest, TestarSendsTheFirstRuleThroughTheRowsMailSettings)
{
    kv::test::ServidorSmtp servidor;
    // The mail port points at the local SMTP server; FormShow reloads the row to pick it up.
    tdb.exec(QStringLiteral("update conf set conf_regua_porta = '%1'").arg(servidor.porta()));
    form->FormShow(nullptr);
    form->bbTestarClick(nullptr);
    // Envelope sender and recipient come from conf_regua_from and conf_regua_email.
    EXPECT_TRUE(servidor.comandos.contains("MAIL FROM:<cobranca@kelvora.test>"));
    EXPECT_TRUE(servidor.comandos.contains("RCPT TO:<fin@kelvora.test>"));
    const QByteArray &m = servidor.mensagem;
    EXPECT_TRUE(m.startsWith("From: Cobranca <cobranca@kelvora.test>\r\n")) << m.constData();
    EXPECT_TRUE(m.contains("To: fin@kelvora.test <fin@kelvora.test>\r\n"));
    // A read-receipt header is included.
    EXPECT_TRUE(m.contains("Disposition-Notification-To:"));
    // No rule yet: the body is empty.
    EXPECT_TRUE(m.mid(m.lastIndexOf("base64") + 6).trimmed().isEmpty()) << m.constData();
}

TEST_F(FormConfTest, TheLogoDialogListsJpgFilesFirst)
{
    QStringList filtros;
    kv::ModalScript script;
    // The script handles the file dialog itself: it reads the filters and rejects, so no logo is
    // chosen.
    script.call([&filtros](QDialog &d) {
        filtros = static_cast<QFileDialog &>(d).nameFilters();
        d.reject();
    });
    form->SbDir1Click(nullptr);
    ASSERT_FALSE(filtros.isEmpty());
    EXPECT_TRUE(filtros.first().contains("*.jpg"));
}

TEST_F(FormConfTest, EscDropsTheEditAfterAskingAndTheCaptionNamesUserAndCompany)
{
    // The caption carries the user and the company, checked here only up to the company's bracket.
    EXPECT_TRUE(form->Caption().startsWith("Configurações do Sistema - [ANA] - [")) << form->Caption().toStdString();
    kv::test::showActive(form.get());
    form->tbAlterarClick(nullptr);
    form->MemoObsRomaneio->SetText("DESCARTADA");
    // The map order is changed on the field as well as in a memo.
    dm.QueryConf.FieldByName("conf_ordem_map")->SetAsInteger(1);
    {
        kv::ModalScript script;
        script.press("&Não");
        kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, form.get());
        EXPECT_EQ(dm.QueryConf.State(), dsEdit);
    }
    kv::ModalScript script;
    script.press("&Sim");
    kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, form.get());
    EXPECT_EQ(dm.QueryConf.State(), dsBrowse);
    // The stored row is shown again, memos included.
    EXPECT_EQ(form->MemoObsRomaneio->Text(), "OBS DO ROMANEIO");
    // The stored 2 shows again as index 1.
    EXPECT_EQ(form->ComboOrdemMap->ItemIndex(), 1);
    // Esc drops the edit, not the window.
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormConfTest, DefaultCustomerFieldsAndDiscountKindAreBoundFilteredAndSaved)
{
    // Stored values set before the reload: limit 1500, term 28, discount kind 'P'.
    tdb.exec("update confclipadrao set ccpvllim = 1500, ccppzmax = 28; "
             "update pdv.conf set conf_pdvambientedesc = 'P'");
    form->FormShow(nullptr);
    auto *limite = form->findChild<TDBEdit *>("DBEdit_ccpvllim");
    auto *prazo = form->findChild<TDBEdit *>("DBEdit_ccppzmax");
    auto *desconto = form->findChild<TRadioGroup *>("RGTipoDesconto");
    ASSERT_TRUE(limite && prazo && desconto);
    EXPECT_EQ(prazo->Text(), "28");
    // 'P' shows as the second choice.
    EXPECT_EQ(desconto->ItemIndex(), 1);

    kv::test::showActive(form.get());
    form->tbAlterarClick(nullptr);
    // Key filters: a decimal comma in the amounts, digits only in the term.
    limite->SetFocus();
    limite->selectAll();
    // The letter is dropped and the period becomes a decimal comma, giving 12,5.
    kv::test::type("12a.5");
    EXPECT_EQ(limite->Text(), "12,5");
    prazo->SetFocus();
    prazo->selectAll();
    kv::test::type("4x5");
    EXPECT_EQ(prazo->Text(), "45");
    // The first choice writes 'C' into the PDV row at once.
    desconto->findChildren<QRadioButton *>().at(0)->click();
    EXPECT_EQ(dm.QueryPDV.FieldByName("conf_pdvambientedesc")->AsString(), "C");
    form->MemoMensNF->SetFocus();
    EXPECT_TRUE(grava().isEmpty());
    // The comma amount is stored as 12.5.
    EXPECT_EQ(tdb.scalar("select ccpvllim || '/' || ccppzmax from confclipadrao"), "12.5/45");
    EXPECT_EQ(tdb.scalar("select conf_pdvambientedesc from pdv.conf"), "C");
}

TEST_F(FormConfTest, DependentCheckBoxesFollowEachOther)
{
    const auto marca = [this](const char *campo) {
        return form->findChild<TDBCheckBox *>(QStringLiteral("Check_") + QString::fromLatin1(campo));
    };
    const auto valor = [this](const char *campo) { return dm.QueryConf.FieldByName(campo)->AsString(); };
    auto *layout = form->findChild<QWidget *>("DBEdit_confmappvlay");
    auto *rotulo = form->findChild<QWidget *>("Label_confmappvlay");
    ASSERT_TRUE(layout && rotulo);
    // With confmappv not 'S', the layout field and its label are hidden.
    EXPECT_TRUE(layout->isHidden() && rotulo->isHidden());

    form->tbAlterarClick(nullptr);
    // Checking shows both; unchecking hides them again.
    marca("confmappv")->click();
    EXPECT_FALSE(layout->isHidden() || rotulo->isHidden());
    marca("confmappv")->click();
    EXPECT_TRUE(layout->isHidden());
    // A stored "S" shows them when the row is loaded.
    tdb.exec("update conf set confmappv = 'S'");
    // Desiste reloads the stored row, now 'S', which shows them.
    form->Desiste();
    EXPECT_FALSE(layout->isHidden());
    form->tbAlterarClick(nullptr);

    // Grouping distinct collections needs the grouped posting...
    marca("conf_permite_agrup_cob_dist")->click();
    // Checking distinct-collection grouping also checks grouped posting; unchecking grouped
    // posting clears both.
    EXPECT_EQ(valor("conf_agrup_doc_baixa") + valor("conf_permite_agrup_cob_dist"), "SS");
    marca("conf_agrup_doc_baixa")->click();
    EXPECT_EQ(valor("conf_agrup_doc_baixa") + valor("conf_permite_agrup_cob_dist"), "NN");
    // ...and is dropped when the employee's cash register may be changed no more.
    marca("conf_alt_cx_func")->click();
    // Trace: conf_alt_cx_func goes to S, grouping is checked (posting stays S), and
    // conf_alt_cx_func back to N clears grouping only, giving N, N and S.
    marca("conf_permite_agrup_cob_dist")->click();
    marca("conf_alt_cx_func")->click();
    EXPECT_EQ(valor("conf_alt_cx_func") + valor("conf_permite_agrup_cob_dist") + valor("conf_agrup_doc_baixa"),
              "NNS");
    // The check box follows its field.
    EXPECT_FALSE(marca("conf_permite_agrup_cob_dist")->isChecked());
    EXPECT_TRUE(grava().isEmpty());
    EXPECT_EQ(tdb.scalar("select conf_alt_cx_func || conf_permite_agrup_cob_dist || conf_agrup_doc_baixa from conf"),
              "NNS");
}

// Every page's caption is in sight at once, in the column left of the
// pages: choosing one shows its page, and turning the page marks its line.
TEST_F(FormConfTest, EveryPageCaptionIsInSightAndChoosingOneShowsItsPage)
{
    form->FormShow(nullptr);
    kv::test::showActive(form.get());
    QListWidget *lista = form->ListaAbas;
    // One list line per page, each with its page's caption and fully inside the visible area.
    ASSERT_EQ(lista->count(), form->PageControl1->count());
    const QRect visivel = lista->viewport()->rect();
    for (int i = 0; i < lista->count(); ++i) {
        EXPECT_EQ(lista->item(i)->text(), form->PageControl1->tabText(i));
        EXPECT_TRUE(visivel.contains(lista->visualItemRect(lista->item(i)))) << lista->item(i)->text().toStdString();
    }
    EXPECT_LE(lista->geometry().right(), form->PageControl1->geometry().left());
    // Row 19 selects the page captioned PDV, and activating page 8 in turn selects its line.
    lista->setCurrentRow(19);
    EXPECT_EQ(form->PageControl1->tabText(form->PageControl1->currentIndex()), "PDV");
    form->PageControl1->SetActivePageIndex(8);
    EXPECT_EQ(lista->currentItem()->text(), "Impressoras");
}

// The days of a rule count from the due date, negative before it: typed
// "-3" is stored as -3, never as 3; a text that is no whole number is
// refused naming the field, nothing stored and the entry kept.
TEST_F(FormConfTest, ARulesDaysAreReadAsTypedOrRefused)
{
    form->FormShow(nullptr);
    kv::test::showActive(form.get());
    form->tbAlterarClick(nullptr);
    // Page 18 holds the rule entry.
    form->PageControl1->SetActivePageIndex(18);
    struct Caso {
        const char *dias;
        const char *recusa;
        const char *guardadas;
    } casos[] = {
        {"-3", nullptr, "-3"},
        {"1,5", "Valor inválido para o campo \"Dias\".", "-3"},
        {"2.0", "Valor inválido para o campo \"Dias\".", "-3"},
        {"12", nullptr, "-3,12"},
    };
    // Each case types the days and a message, then presses Enter in the SMS field, which adds the
    // rule or shows the refusal.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dias);
        form->EditDias->SetFocus();
        kv::test::type(QString::fromLatin1(c.dias));
        form->MemoMens->SetFocus();
        kv::test::type("AVISO");
        form->EditSMS->SetFocus();
        kv::ModalScript script;
        script.press("&OK");
        kv::test::key(Qt::Key_Return, Qt::NoModifier, "\r");
        if (c.recusa) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(c.recusa));
            // A refused entry keeps the typed days; the test clears it before the next case.
            EXPECT_EQ(form->EditDias->Text(), c.dias);
            form->EditDias->SetText(QString());
            form->MemoMens->Clear();
        } else {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_TRUE(form->EditDias->Text().isEmpty());
        }
        QStringList dias;
        // ValueAt is read from 1 to RecordCount, and the strings are sorted, so '-3' comes before
        // '12'.
        for (int i = 1; i <= dm.QueryConfReguaCob.RecordCount(); ++i)
            dias << dm.QueryConfReguaCob.ValueAt(i, dm.QueryConfReguaCob.FieldByName("confreguacob_dias")).toString();
        dias.sort();
        EXPECT_EQ(dias.join(u','), c.guardadas);
    }
    EXPECT_TRUE(grava().isEmpty());
    // Only the two accepted rules are saved.
    EXPECT_EQ(tdb.scalar("select string_agg(confreguacob_dias::text, ',' order by confreguacob_dias) from confreguacob"),
              "-3,12");
}

TEST_F(FormConfTest, LeavingTheRuleGroupClearsItsEntryAndEnterWalksTheSpoolerGrid)
{
    tdb.exec("insert into esi (esiempparcod, esiserv, esilay, esiimp) values (10, 'PV', 1, 'LASER')");
    form->FormShow(nullptr);
    kv::test::showActive(form.get());
    form->tbAlterarClick(nullptr);
    form->PageControl1->SetActivePageIndex(18);
    form->EditDias->SetFocus();
    kv::test::type("7");
    form->MemoMens->SetFocus();
    kv::test::type("AVISO");
    // Moving inside the group keeps the entry.
    EXPECT_EQ(form->EditDias->Text() + "|" + form->MemoMens->Text(), "7|AVISO");
    // Focus leaving the rule group clears days, message and SMS.
    form->DBGridRegua->SetFocus();
    EXPECT_EQ(form->EditDias->Text() + "|" + form->MemoMens->Text() + "|" + form->EditSMS->Text(), "||");

    // Page 8 holds the esi grid, which has the row inserted for company 10.
    form->PageControl1->SetActivePageIndex(8);
    form->DBGridEsi->SetFocus();
    form->DBGridEsi->SetSelectedIndex(0);
    // Enter moves from column 0 to column 1, and focus stays in the form.
    kv::test::key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form->DBGridEsi->SelectedIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr, form.get());
}

TEST_F(FormConfTest, PathsPasswordsAndMessagesKeepTheirCaseOtherTextIsCapitalised)
{
    kv::test::showActive(form.get());
    form->tbAlterarClick(nullptr);
    // The paths, the SMS text and the PDV password keep their case and accent, while the
    // installation folder is upper-cased with its accent removed.
    const struct {
        const char *controle;
        const char *esperado;
    } casos[] = {
        {"DBEdit_conf_jasper_caminho", "/opt/relá"},
        {"DBEdit_conf_jasper_banco", "/opt/relá"},
        {"EditSMS", "/opt/relá"},
        {"EditPDVPass", "/opt/relá"},
        {"DBEdit_confdirinst", "/OPT/RELA"},
    };
    for (const auto &caso : casos) {
        auto *w = form->findChild<QLineEdit *>(caso.controle);
        ASSERT_TRUE(w) << caso.controle;
        // Activates every tab on the way up to the control, so the control can take focus.
        for (QWidget *p = w; p; p = p->parentWidget())
            if (auto *aba = dynamic_cast<TTabSheet *>(p))
                form->PageControl1->SetActivePage(aba);
        w->setFocus();
        w->clear();
        kv::test::type(QStringLiteral("/opt/relá"));
        EXPECT_EQ(w->text(), QString::fromUtf8(caso.esperado)) << caso.controle;
    }
}

} // namespace
