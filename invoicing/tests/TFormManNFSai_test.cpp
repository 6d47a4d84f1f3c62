// The correction of an outgoing invoice: the checks of dates and totals
// before saving, an NF-e the tax authority knows, the freight spread over
// the items, and a save that fails half-way and is corrected.

#include "core/SqlHelpers.h"
#include "invoicing/maintenance/ManutencaoNotaSaida.h"
#include "invoicing/maintenance/TFormManNFSai.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Invoice 920 of customer 50 (operation 212), issued and left on
// 2026-01-10, products 100.00 in two items (ARROZ 60.00, FEIJAO 40.00) with
// 5.00 of freight each, total 110.00; no NF-e record. Today is 2026-02-01.
struct ManutencaoNF : ::testing::Test, kv::test::BancoFaturamento {
    TFormManNFSai *f = nullptr;
    ManutencaoNF()
    {
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nftipoemissao, nfdtemi, "
                 "nfdtsai, nfvlpro, nfvl, nfvlfrete, nfvol, nfobs) values (920, 10, 50, 321, '1', 'FT', 212, 'P', "
                 "'2026-01-10', '2026-01-10', 100, 110, 10, 2, 'ENTREGAR CEDO');"
                 "insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, "
                 "nfiqtde, nfiuvemult, nfivl, nfivlfrete) values (920, 10, 50, 321, '1', 1, 101, 2, 12, 60, 5), "
                 "(920, 10, 50, 321, '1', 2, 201, 4, 10, 40, 5)");
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-02-01 10:00:00-03"));
        f = new TFormManNFSai;
        kv::test::showActive(f);
        f->QueryNF.Params[0].SetAsInteger(920);
        f->QueryNF.Open();
    }
    ~ManutencaoNF() override { delete f; }
    TField *campo(const char *nome) const { return f->QueryNF.FieldByName(QString::fromLatin1(nome)); }
    // Enters edit mode through the Alterar button, as a user would. A failed ASSERT here returns
    // only from this helper, not from the calling test.
    void altera()
    {
        f->tbAlterar->Click();
        ASSERT_EQ(f->QueryNF.State(), dsEdit);
    }
};

// Each case puts the leaving date back to the issue date, types a new one and saves. With issue
// 2026-01-10 and today 2026-02-01: 01-13 (three days later) saves silently; 01-14 and 01-20 raise
// the three-day question; 01-21 (eleven days) raises the ten-day question; 02-02 is after today;
// an empty date or 01-09 is refused with a warning.
TEST_F(ManutencaoNF, TheLeavingDateIsCheckedAgainstTheIssueDate)
{
    struct Caso {
        const char *saida;
        const char *pergunta;  // shown, answered No; empty: none
        const char *aviso;     // a refusal's warning
        // Whether the typed date reaches the table and the query goes back to browse.
        bool grava;
    } const casos[] = {
        {"2026-01-13", "", "", true},
        {"2026-01-14", "A data de saída pode estar errada. Ela supera em três dias a data de emissão. Deseja continuar?",
         "", false},
        {"2026-01-20", "A data de saída pode estar errada. Ela supera em três dias a data de emissão. Deseja continuar?",
         "", false},
        {"2026-01-21", "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo "
                       "assim?",
         "", false},
        {"2026-02-02", "A data de saída é posterior à data atual. Deseja continuar?", "", false},
        {"", "", "Data de emissão não pode ser posterior à data de saída.", false},
        {"2026-01-09", "", "Data de emissão não pode ser posterior à data de saída.", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.saida);
        // Rewriting the stored date and reopening the query undoes the previous case, since
        // refused cases only cancel the edit.
        tdb.exec("update nf set nfdtsai = '2026-01-10' where nfcod = 920");
        f->QueryNF.Close();
        f->QueryNF.Open();
        altera();
        // An empty saida clears the field instead of setting it, which is the null-date refusal.
        if (*c.saida)
            campo("nfdtsai")->SetAsDateTime(QDateTime(QDate::fromString(c.saida, Qt::ISODate), QTime(0, 0)));
        else
            campo("nfdtsai")->Clear();
        // A question is answered No so the save stops there; a warning is answered OK.
        kv::ModalScript script;
        if (*c.pergunta)
            script.press("&Não");
        if (*c.aviso)
            script.press("&OK");
        f->tbGravar->Click();
        // At most one dialog per case: a question answered No ends the save, so no later check can
        // show another.
        EXPECT_EQ(script.shown().size(), (*c.pergunta || *c.aviso) ? 1u : 0u);
        if (!script.shown().empty())
            EXPECT_EQ(script.shown()[0].text.section('\n', 1), QString::fromUtf8(*c.pergunta ? c.pergunta : c.aviso));
        // The date is compared as 'YYYY-MM-DD' text. A refused save leaves the 2026-01-10 written
        // at the start of the case.
        EXPECT_EQ(valor("select nfdtsai::date::text from nf where nfcod = 920"), c.grava ? c.saida : "2026-01-10");
        // A refused save stays in edit so the user can correct it; the Cancel below is needed
        // before the next case reopens the query.
        EXPECT_EQ(f->QueryNF.State(), c.grava ? dsBrowse : dsEdit);
        if (!c.grava)
            f->QueryNF.Cancel();
    }
}

TEST_F(ManutencaoNF, TheProductsMustMatchTheItemsToTheCent)
{
    struct Caso {
        const char *produtos;
        bool grava;
    } const casos[] = {{"100.01", false}, {"99.99", false}, {"100.005", true}, {"100", true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.produtos);
        // nfvol goes back to 2 each round, so a refused save reads "2" and an accepted one reads
        // "7".
        tdb.exec(QStringLiteral("update nf set nfvlpro = %1, nfvol = 2 where nfcod = 920").arg(c.produtos));
        f->QueryNF.Close();
        f->QueryNF.Open();
        altera();
        // The volume change only gives the save something to write; the check under test is on the
        // products.
        campo("nfvol")->SetAsInteger(7);
        kv::ModalScript script;
        if (!c.grava)
            script.press("&OK");
        f->tbGravar->Click();
        EXPECT_EQ(valor("select nfvol from nf where nfcod = 920"), c.grava ? "7" : "2");
        if (!c.grava) {
            ASSERT_EQ(script.shown().size(), 1u);
            // The warning shows the header value with a decimal comma beside the items' total of
            // 100,00.
            EXPECT_EQ(script.shown()[0].text.section('\n', 1),
                      QStringLiteral("O Valor Total do produto não confere.\n- Valor lançado no cabeçalho : %1\n- Total "
                                     "lançado nos itens    : 100,00")
                          .arg(QString::fromLatin1(c.produtos).replace('.', ',')));
            f->QueryNF.Cancel();
        }
    }
}

TEST_F(ManutencaoNF, AnNFeTheTaxAuthorityKnowsCannotBeAltered)
{
    tdb.exec("update conf set conf_usa_nfe = 'S' where confempparcod = 10; update nf set nfopnfcod = 213 where nfcod = "
             "920; insert into nfe (nfenfcod, nfe_infprot_nprot) values (920, '135260000000001')");
    kv::ModalScript script;
    script.press("&OK");
    f->tbAlterar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1),
              "Não é possível alterar a nota.\nEssa nota já foi enviada para receita.");
    EXPECT_EQ(f->QueryNF.State(), dsBrowse);
}

// Transmitted or cancelled on another workstation after "Alterar": the
// save asks the rule again, writes nothing and keeps what was typed.
TEST_F(ManutencaoNF, AnInvoiceTransmittedOrCancelledSinceAlterarIsNotSaved)
{
    // With NF-e in use, an NF-e record with neither key nor protocol lets Alterar through at
    // first.
    tdb.exec("update conf set conf_usa_nfe = 'S' where confempparcod = 10; update nf set nfopnfcod = 213 where nfcod = "
             "920; insert into nfe (nfenfcod) values (920)");
    const struct {
        // outra is run as another workstation would run it; desfaz undoes it for the next case;
        // aviso is the expected refusal.
        const char *outra, *desfaz, *aviso;
    } casos[] = {
        {"update nfe set nfechave = 'NFe3526' where nfenfcod = 920",
         "update nf set nfnfechave = null where nfcod = 920; update nfe set nfechave = null where nfenfcod = 920",
         "Não é possível alterar a nota.\nEssa nota já foi enviada para receita."},
        {"update nf set nfsta = 'EX' where nfcod = 920", "update nf set nfsta = 'FT' where nfcod = 920",
         "Não é possível alterar a nota.\nEssa nota está cancelada."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.outra);
        f->QueryNF.Close();
        f->QueryNF.Open();
        altera();
        campo("nfvol")->SetAsInteger(7);
        // The change lands between Alterar and Gravar, so only a check made at save time can see
        // it.
        tdb.exec(c.outra);
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.aviso));
        // Nothing is written and the typed 7 stays in the still-editing query.
        EXPECT_EQ(valor("select nfvol from nf where nfcod = 920"), "2");
        EXPECT_EQ(f->QueryNF.State(), dsEdit);
        EXPECT_EQ(campo("nfvol")->AsInteger(), 7);
        f->QueryNF.Cancel();
        // Undone so the next case starts again from an invoice that can be altered.
        tdb.exec(c.desfaz);
    }
}

// Freight of 10 over items worth 60 and 40 gives 10·60/100 = 6 and 10·40/100 = 4, and nfvl stays
// 100 + 10 = 110. With products at 0, both shares are 0 and the total is 0 + 7 = 7.
TEST_F(ManutencaoNF, FreightIsSpreadOverTheItemsByTheirValue)
{
    altera();
    campo("nfvlfrete")->SetAsString(QStringLiteral("10"));
    // Calling the exit handler directly does what leaving the freight field does, which is what
    // spreads the freight.
    f->DBEdit10Exit(f->DBEdit10);
    // Walks QueryNFI from first to last and joins each item's freight as a decimal string.
    auto fretes = [this] {
        QStringList r;
        for (f->QueryNFI.First(); !f->QueryNFI.Eof(); f->QueryNFI.Next())
            r << f->QueryNFI.FieldByName(QStringLiteral("nfivlfrete"))->AsDecimal().toString();
        return r.join(' ');
    };
    EXPECT_EQ(fretes(), "6 4");
    EXPECT_EQ(campo("nfvl")->AsDecimal().toString(), "110");
    // Products worth nothing: no share for anyone.
    campo("nfvlpro")->SetAsString(QStringLiteral("0"));
    campo("nfvlfrete")->SetAsString(QStringLiteral("7"));
    f->DBEdit10Exit(f->DBEdit10);
    EXPECT_EQ(fretes(), "0 0");
    EXPECT_EQ(campo("nfvl")->AsDecimal().toString(), "7");
}

TEST_F(ManutencaoNF, TheFreightTypeShowsItsStoredChoiceInEitherCodingAndIsSavedAsTheOthersStoreIt)
{
    const struct {
        const char *guardado;
        int item;
    } casos[] = {{"C", 0}, {"F", 1}, {"0", 0}, {"1", 1}, {nullptr, -1}};
    for (const auto &c : casos) {
        // A null is written unquoted; a letter is quoted.
        tdb.exec(QStringLiteral("update nf set nftipofrete = %1 where nfcod = 920")
                     .arg(c.guardado ? QStringLiteral("'%1'").arg(QLatin1String(c.guardado)) : QStringLiteral("null")));
        f->QueryNF.Close();
        f->QueryNF.Open();
        EXPECT_EQ(f->DBRadioGroup1->ItemIndex(), c.item) << (c.guardado ? c.guardado : "null");
    }
    // A CIF invoice saved here as '0' becomes FOB by the user's click and
    // is stored as every other writer stores it.
    tdb.exec("update nf set nftipofrete = '0' where nfcod = 920");
    f->QueryNF.Close();
    f->QueryNF.Open();
    altera();
    // The group must hold exactly two radio buttons, so index 1 is the second choice.
    const QList<QRadioButton *> botoes = f->DBRadioGroup1->findChildren<QRadioButton *>();
    ASSERT_EQ(botoes.size(), 2);
    botoes[1]->setFocus();
    // Space on the focused radio button selects it, as a user's key would.
    kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(f->DBRadioGroup1->ItemIndex(), 1);
    f->tbGravar->Click();
    // Loaded as '0', but stored as 'F' after the change.
    EXPECT_EQ(valor("select nftipofrete from nf where nfcod = 920"), "F");
}

TEST_F(ManutencaoNF, AFailedSaveRollsBackKeepsTheChangesAndTheCorrectedSaveWritesThemAll)
{
    // The trigger raises on any nfvol above 100, so a header of 500 makes the save fail partway,
    // after the item and observation changes are already queued.
    tdb.exec(R"(create function tst_volumes() returns trigger language plpgsql as $$
      begin if new.nfvol > 100 then raise exception 'volumes demais'; end if; return new; end $$;
      create trigger tst_volumes before update on nf for each row execute function tst_volumes();)");
    altera();
    campo("nfvol")->SetAsInteger(500);
    // The item change is posted only to the item query and waits there for the save.
    f->QueryNFI.First();
    f->QueryNFI.Edit();
    f->QueryNFI.FieldByName(QStringLiteral("nficstcod"))->SetAsString(QStringLiteral("040"));
    f->QueryNFI.Post();
    f->Mnfobs->SetText(QStringLiteral("ENTREGAR A TARDE"));
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
        // The database's error text reaches the dialog.
        EXPECT_TRUE(script.last().text.contains("volumes demais")) << script.last().text.toStdString();
    }
    // None of the three changes is in the table: volume 2, the old observation, and both items'
    // CST null (shown as '-').
    EXPECT_EQ(valor("select nfvol || ' ' || nfobs || ' ' || coalesce((select string_agg(coalesce(nficstcod, '-'), ',' "
                    "order by nfiprocod) from nfi), '') from nf where nfcod = 920"),
              "2 ENTREGAR CEDO -,-");
    // Given back as typed, still being altered.
    EXPECT_EQ(f->QueryNF.State(), dsEdit);
    EXPECT_EQ(campo("nfvol")->AsInteger(), 500);
    EXPECT_EQ(f->Mnfobs->Text(), "ENTREGAR A TARDE");
    // The failed save leaves no transaction open.
    EXPECT_FALSE(db.InTransaction());

    // 50 passes the trigger; the same save now writes all three pending changes and sets
    // nfaltusuparcod to 101.
    campo("nfvol")->SetAsInteger(50);
    f->tbGravar->Click();
    EXPECT_EQ(valor("select nfvol || ' ' || nfobs || ' ' || coalesce((select string_agg(coalesce(nficstcod, '-'), ',' "
                    "order by nfiprocod) from nfi), '') || ' ' || nfaltusuparcod from nf where nfcod = 920"),
              "50 ENTREGAR A TARDE 040,- 101");
    EXPECT_FALSE(f->QueryNF.UpdatesPending());
    // An NF-e record is written only with something in it.
    EXPECT_EQ(valor("select count(*) from nfe"), "0");
}

// For an own issue ('P'), DBEdit3, DBEdit4 and DBEdit28 stay disabled while editing; only the
// observation is changed. EditT is enabled during the edit and disabled after the save.
TEST_F(ManutencaoNF, OwnInvoicesKeepTheirNumberAndTheObservationAloneIsWritten)
{
    altera();
    EXPECT_FALSE(f->DBEdit3->isEnabled());
    EXPECT_FALSE(f->DBEdit4->isEnabled());
    EXPECT_FALSE(f->DBEdit28->isEnabled());
    EXPECT_TRUE(f->EditT->isEnabled());
    f->Mnfobs->SetText(QStringLiteral("PORTAO 2"));
    f->tbGravar->Click();
    EXPECT_EQ(valor("select nfobs from nf where nfcod = 920"), "PORTAO 2");
    EXPECT_FALSE(f->EditT->isEnabled());
}

// Row 921 matches company 10, partner 50, number 321 and series '3', so series 3 is refused. Row
// 922 has series '2' but company 20, so series 2 saves.
TEST_F(ManutencaoNF, APartnersInvoiceGetsItsAccessKeyRecordWithItsKeys)
{
    // Invoices are numbered per company: the other company's invoice of the
    // partner, number and series taken at last is no duplicate.
    tdb.exec("update nf set nftipoemissao = 'T' where nfcod = 920;"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values "
             "(921, 10, 50, 321, '3', 'FT', 212), (922, 20, 50, 321, '2', 'FT', 212)");
    f->QueryNF.Close();
    f->QueryNF.Open();
    altera();
    EXPECT_TRUE(f->DBEdit28->isEnabled());
    // The series of another invoice of the same partner and number.
    campo("nfserie")->SetAsString(QStringLiteral("3"));
    {
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Já existe uma outra nota com mesmo Parceiro, Número e Série");
        EXPECT_EQ(f->QueryNF.State(), dsEdit);
    }
    campo("nfserie")->SetAsString(QStringLiteral("2"));
    // Typing a key creates the NF-e row with the invoice's keys, including the new series 2, and
    // the items' series follow to 2.
    f->QueryNFe.FieldByName(QStringLiteral("nfechave"))->SetAsString(QStringLiteral("3526"));
    f->tbGravar->Click();
    EXPECT_EQ(valor("select nfenfcod || ' ' || nfenfempparcod || ' ' || nfenfparcod || ' ' || nfenfnum || ' ' || "
                    "nfenfserie || ' ' || nfechave || ' ' || nfecadusuparcod from nfe"),
              "920 10 50 321 2 3526 101");
    EXPECT_EQ(valor("select string_agg(nfinfserie, ',') from nfi"), "2,2");
}

TEST_F(ManutencaoNF, TheCfopColumnOffersTheCodesOfThePartnersOrigin)
{
    tdb.exec("insert into par (parcod, pardes, parmuncod) values (53, 'SEM CIDADE', null)");
    EXPECT_EQ(kv::LetraOrigemCFOP(50, 10), "E");
    EXPECT_EQ(kv::LetraOrigemCFOP(51, 10), "I");
    EXPECT_EQ(kv::LetraOrigemCFOP(53, 10), "F");
    // on conflict do nothing keeps any existing CFOP rows with these codes.
    tdb.exec("insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values (5102, 'VENDA', 'S', 'E'), "
             "(6102, 'VENDA', 'S', 'I'), (1102, 'COMPRA', 'E', 'E') on conflict do nothing;"
             "update nf set nfparcod = 51 where nfcod = 920");
    f->QueryNF.Close();
    f->QueryNF.Open();
    // RetornaValor runs the column's query for a code. For partner 51 (letter I), 6102 is found;
    // 5102 (E) and 1102 yield 0.
    const QString porCodigo = f->SQLColuna(10, 1);
    EXPECT_EQ(RetornaValor(porCodigo, 6102).toInt(), 6102);
    EXPECT_EQ(RetornaValor(porCodigo, 5102).toInt(), 0);
    EXPECT_EQ(RetornaValor(porCodigo, 1102).toInt(), 0);
}

} // namespace
