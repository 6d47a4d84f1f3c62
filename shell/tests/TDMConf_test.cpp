/*
 * Drives the configuration data module over a seeded test database and checks what reaching a
 * company's configuration row loads, what editing and posting that row do to the lists that depend
 * on it, how cancel and save behave, and the lookups built on the same tables. The fixture's
 * `abre` sets the current company and reopens the main query, which is what fills the per-company
 * lists. `grava` applies every cached query inside one transaction and clears the caches only
 * after the commit. Posts and cancels are issued on the main query alone, and the tests check that
 * the dependent lists follow it.
 */
#include "shell/TDMConf.h"

#include "core/Privilegios.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "shell/ModeloConfig.h"
#include "core/tests/ApoioSessao.h"

namespace {

class TDMConfTest : public kv::test::SessaoTest
{
protected:
    TDMConfTest()
    {
        // Company 10 gets every setting the lookup test reads, and company 20 only its folder, so
        // the NULL-default cases have a row to read. Collection types are sequenced with code 2
        // first, and the only collection rule belongs to company 20. The esi rows are inserted by
        // position, one per company. No price book, PDV or default-customer row exists yet, so
        // editing has to insert them.
        tdb.exec(R"(insert into conf (confempparcod, confdirinst, conf_perc_fat_cpf, confbloqmotefetpend,
                                      confcarregpvsta, confdifcustoentrada, confusaratualizentrada)
                      values (10, '/opt/kelvora', 30, 5, 'M', 2.75, 'S'), (20, '/srv/filial', null, null, null, null, null);
                    insert into lp (lpcod, lpdes, lpuf) values (5, 'TABELA RJ', 'RJ'), (3, 'TABELA SP', 'SP');
                    insert into tc (tccod, tcdes) values (1, 'DINHEIRO'), (2, 'BOLETO');
                    insert into confclipadraotc (ccptctccod, ccptcseq) values (2, 1), (1, 2);
                    insert into impressora (impr_nome, impr_porta) values ('EPSON', 'LPT1'), ('ARGOX', 'USB1');
                    insert into esi values (10, 'MP', 1, 'EPSON'), (20, 'RC', 1, 'ARGOX');
                    insert into confreguacob (confreguacob_empparcod, confreguacob_dias, confreguacob_mensagem)
                      values (20, -3, 'LEMBRETE DA FILIAL'))");
    }

    // Sets the global company code as well as the query parameter, so code that reads the current
    // company agrees with the loaded row. The query is closed before the parameter changes and
    // then reopened, so its row and everything loaded on reaching it belong to the new company.
    void abre(int empresa)
    {
        CodigoEmpresa = empresa;
        dm.QueryConf.Close();
        dm.QueryConf.Params[0].SetAsInteger(empresa);
        dm.QueryConf.Open();
    }

    // What the configuration screen's save does: every cache applied in one
    // transaction.
    void grava()
    {
        // Applies the main row first and the dependent lists after it, all in one transaction.
        // CommitUpdates runs only after Commit returns, so if applying or committing throws, every
        // cache still holds its changes for a later save.
        database.StartTransaction();
        for (TQuery *q : {&dm.QueryConf, &dm.QImpressora, &dm.QEsi, &dm.QConfCliPadrao, &dm.QConfCliPadraoLP,
                          &dm.QConfCliPadraoTC, &dm.QueryConfReguaCob, &dm.QueryPDV, &dm.QueryPDVi})
            q->ApplyUpdates();
        database.Commit();
        for (TQuery *q : {&dm.QueryConf, &dm.QImpressora, &dm.QEsi, &dm.QConfCliPadrao, &dm.QConfCliPadraoLP,
                          &dm.QConfCliPadraoTC, &dm.QueryConfReguaCob, &dm.QueryPDV, &dm.QueryPDVi})
            q->CommitUpdates();
    }

    // Built anew for each test; the first test checks that it registers itself as the global
    // DMConf.
    TDMConf dm;
};

TEST_F(TDMConfTest, MovingToTheRowLoadsTheCompanysListsAndTheSharedOnes)
{
    // Counts PreencheTela calls: one each time a configuration row is actually reached.
    int preenchimentos = 0;
    dm.PreencheTela = [&preenchimentos] { ++preenchimentos; };
    EXPECT_EQ(DMConf, &dm);

    abre(20);
    EXPECT_EQ(preenchimentos, 1);
    EXPECT_EQ(dm.QueryConf.FieldByName("confdirinst")->AsString(), "/srv/filial");
    // Company 20 owns the only collection rule, so its list has one row.
    EXPECT_EQ(dm.QueryConfReguaCob.RecordCount(), 1);
    // The current printer is the one inserted second, so this list is not in insertion order.
    EXPECT_EQ(dm.QImpressora.FieldByName("impr_nome")->AsString(), "ARGOX");
    // Both esi rows are listed although only one belongs to company 20: this list is not filtered
    // by company.
    EXPECT_EQ(dm.QEsi.RecordCount(), 2);
    // Collection types come in their order, with their names.
    EXPECT_EQ(dm.QConfCliPadraoTC.FieldByName("tcdes")->AsString(), "BOLETO");

    abre(10);
    // Reaching company 10's row runs the fill a second time, and company 20's rule no longer
    // shows.
    EXPECT_EQ(preenchimentos, 2);
    EXPECT_TRUE(dm.QueryConfReguaCob.IsEmpty());
    // The collection types are not per company either and keep both rows.
    EXPECT_EQ(dm.QConfCliPadraoTC.RecordCount(), 2);
    // These lists are open even with nothing to show, so editing can insert into them.
    for (TQuery *q : {&dm.QConfCliPadraoLP, &dm.QueryPDV, &dm.QueryPDVi})
        EXPECT_TRUE(q->Active() && q->IsEmpty()) << qPrintable(q->Name());

    // A company without its row shows nothing and loads nothing.
    abre(30);
    // Company 30 has no configuration row: the query opens empty, the fill is not called and the
    // count stays at 2.
    EXPECT_TRUE(dm.QueryConf.IsEmpty());
    EXPECT_EQ(preenchimentos, 2);
}

TEST_F(TDMConfTest, EditingOpensEveryCompanyListAndSavingStoresThem)
{
    abre(10);
    // Editing the main row puts each empty company list into insert, while the printer list, whose
    // rows carry no company, keeps browsing.
    dm.QueryConf.Edit();
    for (TQuery *q : {&dm.QConfCliPadrao, &dm.QConfCliPadraoLP, &dm.QueryConfReguaCob, &dm.QueryPDV, &dm.QueryPDVi})
        EXPECT_EQ(q->State(), dsInsert) << qPrintable(q->Name());
    EXPECT_EQ(dm.QImpressora.State(), dsBrowse);
    // A new default price book proposes the lowest code.
    EXPECT_EQ(dm.QConfCliPadraoLP.FieldByName("ccplplpcod")->AsInteger(), 3);

    // Changes go into three different queries but only the main one is posted; the next check
    // shows that this post also posts each dependent list.
    dm.QueryConf.FieldByName("confwebporta")->SetAsString("8080");
    dm.QConfCliPadrao.FieldByName("ccppzmax")->SetAsInteger(28);
    dm.QueryPDV.FieldByName("conf_pdvusatef")->SetAsString("S");
    dm.QueryConf.Post();
    for (TQuery *q : {&dm.QConfCliPadrao, &dm.QConfCliPadraoLP, &dm.QueryConfReguaCob, &dm.QueryPDV, &dm.QueryPDVi})
        EXPECT_EQ(q->State(), dsBrowse) << qPrintable(q->Name());
    grava();

    // Only company 10's row carries the new port; company 20's stays NULL.
    EXPECT_EQ(tdb.scalar("select confwebporta || ' ' || confdirinst from conf where confempparcod = 10"),
              "8080 /opt/kelvora");
    EXPECT_EQ(tdb.scalar("select coalesce(confwebporta, '-') from conf where confempparcod = 20"), "-");
    EXPECT_EQ(tdb.scalar("select ccpcod || ' ' || ccppzmax from confclipadrao"), "1 28");
    // The price book row is stamped with the company and with the state taken from the chosen
    // book, and book 3 is the SP one.
    EXPECT_EQ(tdb.scalar("select ccplpempparcod || ' ' || ccplplpcod || ' ' || ccplpuf from confclipadraolp"),
              "10 3 SP");
    EXPECT_EQ(tdb.scalar("select conf_pdvempparcod || ' ' || conf_pdvusatef from pdv.conf"), "10 S");
    // Rows nobody typed in carry only their company.
    EXPECT_EQ(tdb.scalar("select pdvlojacod || ' ' || coalesce(pdvdes, '-') from pdv.pdv"), "10 -");
    // Company 10 gets a rule row with NULL days: its list was in insert when the main row was
    // posted, though nothing was typed into it. Company 20's rule is untouched.
    EXPECT_EQ(tdb.scalar("select string_agg(confreguacob_empparcod || ' ' || coalesce(confreguacob_dias::text, '-'),"
                         " ', ' order by confreguacob_empparcod) from confreguacob"),
              "10 -, 20 -3");

    // The default price book's state follows the chosen book on each post.
    abre(10);
    dm.QueryConf.Edit();
    // After the save the price book row exists, so the second edit edits it instead of inserting.
    EXPECT_EQ(dm.QConfCliPadraoLP.State(), dsEdit);
    dm.QConfCliPadraoLP.FieldByName("ccplplpcod")->SetAsInteger(5);
    dm.QueryConf.Post();
    grava();
    // Choosing book 5 re-derives the state on post: 5 is the RJ book.
    EXPECT_EQ(tdb.scalar("select ccplplpcod || ' ' || ccplpuf from confclipadraolp"), "5 RJ");
}

TEST_F(TDMConfTest, CancelReloadsAndDropsWhatTheListsCached)
{
    abre(20);
    dm.QueryConf.Edit();
    dm.QueryConfReguaCob.FieldByName("confreguacob_dias")->SetAsInteger(10);
    dm.QueryConfReguaCob.Post();
    // Cancelling the main row discards the rule list's posted but unapplied change and reloads it,
    // so the stored -3 is back and nothing waits to be applied.
    dm.QueryConf.Cancel();
    EXPECT_FALSE(dm.QueryConfReguaCob.UpdatesPending());
    EXPECT_EQ(dm.QueryConfReguaCob.State(), dsBrowse);
    EXPECT_EQ(dm.QueryConfReguaCob.FieldByName("confreguacob_dias")->AsInteger(), -3);
}

TEST_F(TDMConfTest, SavingRefusesAnOutOfRangeShareAndAMissingPriceBook)
{
    // The message of the refused post; empty when it went through.
    auto posta = [this]() -> QString {
        try {
            dm.QueryConf.Post();
        } catch (const Exception &e) {
            // A refused post leaves the row in edit so the user can correct it.
            EXPECT_EQ(dm.QueryConf.State(), dsEdit);
            return e.Message();
        }
        return {};
    };
    abre(10);
    dm.QueryConf.Edit();
    TField *percentual = dm.QueryConf.FieldByName("conf_perc_fat_cpf");
    // Values just outside the range, above 100 and below 0; each message gives its bound with a
    // decimal comma.
    const struct {
        const char *valor;
        const char *mensagem;
    } casos[] = {
        {"100.01", "O valor de: percentual de limite de faturamento para CPF deve ser menor que 100,00"},
        {"-0.5", "O valor de: percentual de limite de faturamento para CPF deve ser maior que 0,00"},
    };
    for (const auto &c : casos) {
        percentual->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(c.valor)));
        EXPECT_EQ(posta(), QString::fromUtf8(c.mensagem)) << c.valor;
    }

    // The bound passes; the price book of the new default row is required.
    percentual->SetAsInteger(100);
    // 100 itself passes, so the upper bound is inclusive; clearing the book of the row inserted on
    // edit is what refuses the post now.
    dm.QConfCliPadraoLP.FieldByName("ccplplpcod")->Clear();
    EXPECT_EQ(posta(), "É obrigatório o preenchimento do campo \"Livro de Preço do Cliente Padrão\"");
    dm.QConfCliPadraoLP.FieldByName("ccplplpcod")->SetAsInteger(3);
    EXPECT_EQ(posta(), "");
    grava();
    // The stored share is the accepted bound, 100.
    EXPECT_EQ(tdb.scalar("select conf_perc_fat_cpf from conf where confempparcod = 10"), "100");
}

TEST_F(TDMConfTest, PrintersAreDeletedOnlyAfterYes)
{
    abre(10);
    const struct {
        TQuery *q;
        const char *pergunta;
    } casos[] = {{&dm.QImpressora, "Deseja realmente excluir esta impressora ARGOX ?"},
                 {&dm.QEsi, "Deseja realmente excluir esta impressora EPSON ?"}};
    for (const auto &c : casos) {
        // Each list is asked about its current row, and the question names that row's printer.
        const int linhas = c.q->RecordCount();
        {
            // Scoped so that this script, answering No, ends before the next one answers Yes.
            kv::ModalScript script;
            script.press("&Não");
            // Refusing aborts the delete with EAbort and leaves the row count as it was.
            EXPECT_THROW(c.q->Delete(), EAbort);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].flags, 16);
            EXPECT_EQ(corpo(script.shown()[0]), c.pergunta);
        }
        EXPECT_EQ(c.q->RecordCount(), linhas);
        kv::ModalScript script;
        script.press("&Sim");
        // Answering Yes deletes exactly the current row.
        c.q->Delete();
        EXPECT_EQ(c.q->RecordCount(), linhas - 1);
    }
    grava();
    // Each table keeps only the name it was not asked about, so both deletes reached the database
    // through grava.
    EXPECT_EQ(tdb.scalar("select string_agg(impr_nome, ' ') from impressora"), "EPSON");
    EXPECT_EQ(tdb.scalar("select string_agg(esiimp, ' ') from esi"), "ARGOX");
}

TEST_F(TDMConfTest, RoutineRightsComeFromTheMenuQueryRow)
{
    tdb.exec(R"(insert into menu (menucod, menudes, menuform) values (1, 'CLIENTES', 'formcli');
                insert into priv values ('ana', 'S', 'N', 'S', 'formcli'))");
    bool incluir = true, alterar = false, excluir = false;
    // With the menu query closed every right comes back false, incluir included, although it was
    // true on entry: the outputs are overwritten, not kept.
    VerificaPrivilegios(incluir, alterar, excluir);
    EXPECT_FALSE(incluir || alterar || excluir);

    // The menu query gets a statement joining the rights row of the login in its first parameter,
    // so its current row carries the three flag columns.
    dm.QMenu.SQL.SetText("select menucod, menuform, priva, privi, prive from menu"
                         " join priv on privmenuform = menuform and privusulogin = :0");
    dm.QMenu.Params[0].SetAsString("ana");
    dm.QMenu.Open();
    // With the seeded rights row, insert comes back off, while alter and delete come back on.
    VerificaPrivilegios(incluir, alterar, excluir);
    EXPECT_FALSE(incluir);
    EXPECT_TRUE(alterar);
    EXPECT_TRUE(excluir);
}

TEST_F(TDMConfTest, SingleSettingsOfTheCurrentCompany)
{
    // No abre here: the values come from company 10's fully filled row.
    EXPECT_EQ(ModeloConfig::ValorConfiguracao("confdirinst").toString(), "/opt/kelvora");
    EXPECT_EQ(ModeloConfig::DiasBloqueioMotorista(), 5);
    EXPECT_EQ(ModeloConfig::StatusPedidoCarregamento(), "M");
    EXPECT_EQ(ModeloConfig::DiferencaCustoEntrada(), kv::Decimal::fromString(u"2.75"));
    // 'S' reads as true; a column left NULL reads as false.
    EXPECT_TRUE(ModeloConfig::UsaAtualizacaoEntrada());
    EXPECT_FALSE(ModeloConfig::UsaAtualizacaoPrecoFuturo());

    // NULL columns read as their type's default.
    CodigoEmpresa = 20;
    EXPECT_EQ(ModeloConfig::DiasBloqueioMotorista(), 0);
    EXPECT_EQ(ModeloConfig::StatusPedidoCarregamento(), "");
    EXPECT_EQ(ModeloConfig::DiferencaCustoEntrada(), kv::Decimal());
    EXPECT_FALSE(ModeloConfig::UsaAtualizacaoEntrada());

    // An empty name asks nothing of the database.
    vuzov = nullptr;
    EXPECT_FALSE(ModeloConfig::ValorConfiguracao("").isValid());
}

TEST_F(TDMConfTest, NfeViewOfTheConfigurationRow)
{
    // A separate configuration view with eight columns, opened by company code and applied on its
    // own, without a surrounding transaction.
    TDMConfig config;
    config.AbreConfiguracao(20);
    EXPECT_EQ(config.QConf.FieldCount(), 8);
    EXPECT_EQ(config.QConf.FieldByName("confdirinst")->AsString(), "/srv/filial");
    config.QConf.Edit();
    config.QConf.FieldByName("conf_nfe_uf")->SetAsString("RJ");
    config.QConf.Post();
    config.QConf.ApplyUpdates();
    // Only company 20's row gets the state; the '-' stands for company 10's NULL.
    EXPECT_EQ(tdb.scalar("select string_agg(confempparcod || coalesce(conf_nfe_uf, '-'), ' ' order by confempparcod) from conf"),
              "10- 20RJ");
    // Opening with another code moves the view to that company's row.
    config.AbreConfiguracao(10);
    EXPECT_EQ(config.QConf.FieldByName("confdirinst")->AsString(), "/opt/kelvora");
}

} // namespace
