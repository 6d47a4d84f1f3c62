// The payable title as the payables screen enters it: who may enter it and
// in which status, the instalments (split, entry lines, renumbering), the
// apportionment, the save's checks in order and the save itself, with its
// documents, in one transaction.

#include "finance/payables/TContaPagar.h"

#include "finance/payables/TiposCPR.h"

#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"


#include <gtest/gtest.h>

namespace {

// Fixture for every TEST_F here: it joins gtest with the BancoPagar database helpers used below
// (recusa, noBanco, Titulo, Parcelas, Documentos, tdb). Its two fields script the user's answers
// to the title's questions.
struct ContaPagar : ::testing::Test, kv::test::BancoPagar {
    // Every question the title asks through Confirma, in the order asked, so a test can check both
    // the count and the wording.
    QStringList perguntas;
    // The answer every question gets. It is true unless a test sets it to false to play a "No".
    bool resposta = true;

    // Builds a fresh title wired to this fixture. Tests that need a given authorisation call
    // Autorizacao before this, because the rights are assigned only here.
    std::unique_ptr<TContaPagar> Conta()
    {
        auto c = std::make_unique<TContaPagar>();
        // The rights are read once, when the title is built. A later Autorizacao call does not
        // reach a title that already exists.
        c->Direitos = DireitosContasPagar::Le();
        // Each question is recorded and answered with resposta. The lambda captures this, so the
        // title must not outlive the fixture.
        c->Confirma = [this](const QString &p) {
            perguntas << p;
            return resposta;
        };
        return c;
    }

    // A new title of supplier 30 on document 4455 series "1", account 2 and
    // cost centre 3, with that total.
    static void Preenche(TContaPagar &c, const char *total)
    {
        // Novo comes first, so the fields set below land on a title being inserted rather than on
        // the previous one.
        c.Novo();
        c.QueryCPR.FieldByName("cprparcod")->SetAsInteger(30);
        c.QueryCPR.FieldByName("cprdocnum")->SetAsInteger(4455);
        c.QueryCPR.FieldByName("cprdocserie")->SetAsString("1");
        // The total is parsed with a dot as the decimal separator, as in "100.004" or "0.05",
        // unlike the comma-formatted values typed into entry lines.
        c.QueryCPR.FieldByName("cprvt")->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(total)));
        c.QueryCPR.FieldByName("cpr_conta_id")->SetAsInteger(2);
        c.QueryCPR.FieldByName("cpr_cc_id")->SetAsInteger(3);
    }

    // The instalments in list order: "1 10/01/2027 33,34".
    static QString Lista(TContaPagar &c)
    {
        // Walks QueryCPRPg from First to Eof, so the cursor ends past the last instalment. A title
        // with no instalments gives an empty string.
        QStringList l;
        for (c.QueryCPRPg.First(); !c.QueryCPRPg.Eof(); c.QueryCPRPg.Next())
            l << QStringLiteral("%1 %2 %3")
                     .arg(c.QueryCPRPg.FieldByName("cprpgcod")->AsInteger())
                     .arg(c.QueryCPRPg.FieldByName("cprpgdvenc")->AsDate().toString(u"dd/MM/yyyy"),
                          c.QueryCPRPg.FieldByName("cprpgv")->AsDecimal().format(u"#,##0.00"));
        // Values come out with a comma decimal, e.g. 100/3 as "33,34". Entries are joined with ";
        // ".
        return l.join(u"; ");
    }

    // The fields are, in order: instalment number and value as typed, charging type "2",
    // competence "1/3/26" and due date. The save stores that competence as 2026-03-01.
    static TContaPagar::LinhaParcela Linha(const char *parcela, const char *valor, QDate vencimento)
    {
        return {QString::fromLatin1(parcela), QString::fromLatin1(valor), QStringLiteral("2"),
                QStringLiteral("1/3/26"), vencimento};
    }
};

// Known codes map to "A" or "P" and any other code to "". Parsing reads "p" or "P" as pending and
// anything else, empty and "X" included, as authorised.
TEST(TiposCPR, TheAuthorisationStatusAndItsLetter)
{
    const struct {
        int situacao;
        const char *texto;
    } paraTexto[] = {{sitAutorizada, "A"}, {sitPendente, "P"}, {2, ""}, {-1, ""}};
    for (const auto &c : paraTexto)
        EXPECT_EQ(SituacaoCPRParaTexto(c.situacao), c.texto) << c.situacao;
    const struct {
        const char *texto;
        int situacao;
    } deTexto[] = {{"A", sitAutorizada}, {"", sitAutorizada}, {"P", sitPendente}, {"p", sitPendente},
                   {"a", sitAutorizada}, {"X", sitAutorizada}};
    for (const auto &c : deTexto)
        EXPECT_EQ(SituacaoCPRDeTexto(QString::fromLatin1(c.texto)), c.situacao) << c.texto;
}

// Each row gives whether authorisation is in use, whether the user may enter and may authorise,
// then the expected refusal of Novo, the initial cprsta, whether the status can be edited, and the
// reply to choosing "P".
TEST_F(ContaPagar, WhoMayEnterATitleAndInWhichStatus)
{
    const QString semDireito = QStringLiteral("Você não possui autorização para lançar contas a pagar");
    const QString jaAutorizada = QStringLiteral("Uma conta a pagar não pode ter seu status alterado depois de autorizada");
    const struct {
        bool usa, lancar, autorizar;
        QString recusa, inicial;
        bool editavel;
        QString pendente; // what choosing "Pendente" answers
    } casos[] = {
        {true, false, false, semDireito, "", false, ""},
        {true, true, false, "", "P", false, ""},
        {true, false, true, "", "A", true, jaAutorizada},
        {true, true, true, "", "P", true, ""},
        // Without authorisation in use titles are always approved.
        {false, false, false, "", "A", false, ""},
        {false, true, true, "", "A", false, ""},
    };
    // Traced: with authorisation only, the title starts as "A" and choosing "P" is refused with
    // jaAutorizada. With both rights it starts as "P" and may switch freely.
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.usa << c.lancar << c.autorizar);
        Autorizacao(c.usa, c.lancar, c.autorizar);
        auto conta = Conta();
        // The result is the refusal text, empty when Novo was accepted.
        EXPECT_EQ(recusa([&] { conta->Novo(); }), c.recusa);
        if (!c.recusa.isEmpty()) {
            // A refused Novo must not leave the title in edit mode. The remaining checks need an
            // open record, so they are skipped.
            EXPECT_FALSE(conta->Editando());
            continue;
        }
        EXPECT_EQ(conta->QueryCPR.FieldByName("cprsta")->AsString(), c.inicial);
        EXPECT_EQ(conta->Direitos.SituacaoVisivel(), c.usa);
        EXPECT_EQ(conta->Direitos.SituacaoEditavel(), c.editavel);
        if (c.editavel) {
            EXPECT_EQ(recusa([&] { conta->EscolheSituacao("A"); }), "");
            EXPECT_EQ(recusa([&] { conta->EscolheSituacao("P"); }), c.pendente);
            // After choosing "A" then "P", the status is "P" when that choice was accepted and
            // stays "A" when it was refused.
            EXPECT_EQ(conta->QueryCPR.FieldByName("cprsta")->AsString(), c.pendente.isEmpty() ? "P" : "A");
        }
    }
}

// No Autorizacao call is made here, so the title is saved straight as approved. The save creates
// the documents, their links and the apportionment in one pass.
TEST_F(ContaPagar, AnApprovedTitleGetsOneDocumentPerInstalmentWithItsHistoryLinkAndApportionment)
{
    auto c = Conta();
    Preenche(*c, "100");
    // Three instalments from 10/04/2026 at 30-day steps. The fourth argument, 2, reappears below
    // as doctccod, and false means fixed day intervals rather than the same day of the month.
    c->GeraParcelas(3, QDate(2026, 4, 10), 30, 2, false);
    c->ConfirmaRateio("3", "60", "ADM");
    // "40,00" with a comma is accepted like "60". The empty note is stored as no note.
    c->ConfirmaRateio("4", "40,00", "");
    ASSERT_EQ(recusa([&] { c->Gravar(); }), "");

    // The first title of company 10 draws code 701. Supplier 30, document 4455 and series "1"
    // carry into the row.
    EXPECT_EQ(noBanco("select concat_ws(' ', cprcod, cprempparcod, cprtipo, cprmodg, cprsta, cprdevparcod, "
                      "cpr_notafiscal, cprfunparcod, cpr_cart_codigo) from cpr"),
              "701 10 CPO MA A 30 4455 101 1");
    // "E" on each instalment and one document per instalment, labelled "n / 3".
    EXPECT_EQ(Parcelas(10, 701), "1E 2E 3E");
    EXPECT_EQ(Documentos(10, 701), "1 LA 1 / 3 1,2 LA 2 / 3 1,3 LA 3 / 3 1");
    // The 100 split traces to 33.34 + 33.33 + 33.33, with the odd cent on the first. Due dates
    // step 30 days: 10/04, 10/05, 09/06.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doctipo, docv, docdvenc, doctccod, docdevparcod, docnum, "
                      "doc_notafiscal, doc_conta_id, doc_cc_id, docprovisionado, docobs is null), ',' order by doccod) "
                      "from doc"),
              "CPO 33.34 2026-04-10 2 30 4455 4455 2 3 N t,CPO 33.33 2026-05-10 2 30 4455 4455 2 3 N t,"
              "CPO 33.33 2026-06-09 2 30 4455 4455 2 3 N t");
    // Every apportionment row points at the document of the last instalment.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', rc_cc_id, rc_vl, rc_doccod = (select max(doccod) from doc), "
                      "rc_conta_id, rc_cprcod), ',' order by rc_cc_id) from rateio_conta"),
              "3 60 t 2 701,4 40 t 2 701");
    // Shown again as stored.
    EXPECT_FALSE(c->Editando());
    // After the save the title is reloaded from the database: its status text reads AUTORIZADO and
    // all three instalments are back.
    EXPECT_EQ(c->QueryCPR.FieldByName("status")->AsString(), "AUTORIZADO");
    EXPECT_EQ(c->QueryCPRPg.RecordCount(), 3);
}

TEST_F(ContaPagar, APendingTitleWaitsWithoutDocumentsAndIsApprovedByChangingItsStatus)
{
    // Both rights are held and authorisation is in use, so a new title starts pending.
    Autorizacao(true, true, true);
    auto c = Conta();
    Preenche(*c, "100");
    c->GeraParcelas(2, QDate(2026, 4, 10), 30, 2, false);
    ASSERT_EQ(recusa([&] { c->Gravar(); }), "");
    EXPECT_EQ(Parcelas(10, 701), "1P 2P");
    // Three counts, one per table, concatenated: "000" means a pending title writes no doc, docs
    // or cde row.
    EXPECT_EQ(noBanco("select concat((select count(*) from doc), (select count(*) from docs), (select count(*) from cde))"),
              "000");
    EXPECT_EQ(c->QueryCPR.FieldByName("status")->AsString(), "PENDENTE");

    // Approving means editing the stored title and choosing "A". Only this second save produces
    // the documents and turns the instalments to "E".
    c->Altera();
    c->EscolheSituacao("A");
    ASSERT_EQ(recusa([&] { c->Gravar(); }), "");
    EXPECT_EQ(Documentos(10, 701), "1 LA 1 / 2 1,2 LA 2 / 2 1");
    EXPECT_EQ(Parcelas(10, 701), "1E 2E");
    EXPECT_EQ(noBanco("select cprsta from cpr"), "A");
}

TEST_F(ContaPagar, ApprovingAPendingTitleHereWhileTheApprovalScreenApprovesOneOfItsInstalments)
{
    Autorizacao(true, true, true);
    // Title 650 already exists as pending with two instalments; this workstation opens and
    // approves it.
    Titulo(10, 650, "P", 2);
    auto c = Conta();
    c->AbreTitulo(650, 10);
    c->Altera();
    c->EscolheSituacao("A");

    // Workstation B approves instalment 1 in a transaction it keeps open;
    // A's save waits for B and then leaves B's instalment with B's document.
    TDatabase estacaoB;
    // Workstation B approves instalment 1 in its own connection and keeps the transaction open.
    ASSERT_TRUE(AprovaNaEstacaoB(estacaoB, 10, 650, 1));
    QString falha;
    // A's save runs while B waits. A is expected to finish without error.
    EnquantoBEspera(estacaoB, [&] { falha = recusa([&] { c->Gravar(); }); });
    EXPECT_EQ(falha, "");
    // There is still exactly one document per instalment: A did not add a second document for the
    // instalment B approved.
    EXPECT_EQ(Documentos(10, 650), "1 LA 1 / 2 1,2 LA 2 / 2 1");
    EXPECT_EQ(Parcelas(10, 650), "1E 2E");
}

TEST_F(ContaPagar, AnInstalmentApprovedElsewhereWhileItsValueIsEditedHereKeepsItsDocumentsValue)
{
    Autorizacao(true, true, true);
    // Title 650's sibling 651 is pending with two instalments of 50.
    Titulo(10, 651, "P", 2);
    auto c = Conta();
    c->AbreTitulo(651, 10);
    c->Altera();
    // 60 + 40 instead of 50 + 50: the total still matches.
    for (auto [parcela, valor] : {std::pair{1, "60"}, std::pair{2, "40"}}) {
        ASSERT_TRUE(c->QueryCPRPg.Locate("cprpgcod", parcela));
        c->QueryCPRPg.Edit();
        c->QueryCPRPg.FieldByName("cprpgv")->SetAsDecimal(kv::Decimal::fromString(QString::fromLatin1(valor)));
        c->QueryCPRPg.Post();
    }

    // Workstation B approves instalment 1 at 50 while A saves.
    TDatabase estacaoB;
    ASSERT_TRUE(AprovaNaEstacaoB(estacaoB, 10, 651, 1));
    QString falha;
    EnquantoBEspera(estacaoB, [&] { falha = recusa([&] { c->Gravar(); }); });
    // The refusal names the instalment B approved, because A had changed its value.
    EXPECT_EQ(falha, "A parcela 1 foi aprovada em outra estação e já tem documento: não pode ser alterada nem "
                     "excluída aqui. Recarregue a conta.");
    // The whole save rolled back: instalment 2 is still pending at 50 and not 40. Instalment 1
    // keeps B's "E" at 50.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprpgcod, cprpgsta, cprpgv), ',' order by cprpgcod) from cprpg "
                      "where cprpgcprcod = 651"),
              "1 E 50,2 P 50");
    // Only B's document exists, at the value B approved.
    EXPECT_EQ(noBanco("select string_agg(docv::text, ',') from doc"), "50");
}

// Each case starts from Preenche's title of 100, and exactly one message is expected. Where
// several faults could apply, the expected one is the first the save checks.
TEST_F(ContaPagar, TheSaveChecksInTheirOrderAndWords)
{
    // Text of the numbering refusal, shared with the "a gap" case.
    const QString ordem = QStringLiteral("As parcelas não estão lançadas em ordem. Observe a coluna Parc da tabela de "
                                         "parcelas.\nElas devem começar com 1 e ir aumentando de uma em uma.");
    const struct {
        const char *caso;
        std::function<void(TContaPagar &)> prepara;
        QString recusa;
    } casos[] = {
        {"no instalment", [](TContaPagar &) {}, "Uma conta deve ter ao menos uma parcela."},
        {"total differs",
         [](TContaPagar &c) {
             c.GeraParcelas(2, QDate(2026, 4, 10), 30, 2, false);
             // Two instalments of 50 against a total of 100.01 differ by a cent, so the save is
             // refused.
             c.QueryCPR.FieldByName("cprvt")->SetAsDecimal(kv::Decimal::fromString(u"100.01"));
         },
         "Valor total da conta não confere com o valor total das parcelas."},
        // 150.004 and 150.00 read the same to the cent.
        {"total to the cent",
         [](TContaPagar &c) {
             c.GeraParcelas(2, QDate(2026, 4, 10), 30, 2, false);
             // A total of 100.004 against 50 + 50 is accepted, because the comparison is to the
             // cent.
             c.QueryCPR.FieldByName("cprvt")->SetAsDecimal(kv::Decimal::fromString(u"100.004"));
         },
         ""},
        {"a gap",
         [](TContaPagar &c) {
             c.GeraParcelas(3, QDate(2026, 4, 10), 30, 2, false);
             // Renumbering instalment 3 to 4 leaves 1, 2, 4, which breaks the run that must start
             // at 1 and step by one.
             c.QueryCPRPg.Locate("cprpgcod", 3);
             c.QueryCPRPg.Edit();
             c.QueryCPRPg.FieldByName("cprpgcod")->SetAsInteger(4);
             c.QueryCPRPg.Post();
         },
         ordem},
        {"apportionment value",
         [](TContaPagar &c) {
             c.GeraParcelas(1, QDate(2026, 4, 10), 30, 2, false);
             // A single apportionment row of 60 against instalments totalling 100.
             c.ConfirmaRateio("3", "60", "");
         },
         "Valor total do rateio não confere com o valor total das parcelas."},
        {"apportionment percentage",
         [](TContaPagar &c) {
             c.GeraParcelas(1, QDate(2026, 4, 10), 30, 2, false);
             c.ConfirmaRateio("3", "100", "");
             c.QueryRateio.Edit();
             // The row's value of 100 matches, but its percentage of 90 does not add to 100, so
             // the percentage message is expected.
             c.QueryRateio.FieldByName("rc_perc")->SetAsInteger(90);
             c.QueryRateio.Post();
         },
         "O Rateio não está totalizando 100%"},
        {"required field",
         [](TContaPagar &c) {
             c.GeraParcelas(1, QDate(2026, 4, 10), 30, 2, false);
             c.QueryCPR.FieldByName("cpr_conta_id")->Clear();
         },
         "É obrigatório o preenchimento do campo \"Conta\""},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.caso);
        // The tables are emptied each round so one case's rows cannot trip the duplicate check of
        // the next.
        tdb.exec("delete from cprpg; delete from cpr; delete from rateio_conta; delete from cde; delete from docs; "
                 "delete from doc");
        auto c = Conta();
        Preenche(*c, "100");
        k.prepara(*c);
        EXPECT_EQ(recusa([&] { c->Gravar(); }), k.recusa);
        // A refused save writes no title row, and an accepted one writes exactly one.
        EXPECT_EQ(noBanco("select count(*) from cpr"), k.recusa.isEmpty() ? "1" : "0");
        // A refused title stays editable and draws no number.
        if (!k.recusa.isEmpty())
            EXPECT_TRUE(c->Inserindo());
    }
    // Only the "total to the cent" case saved, and the sequence stands at 701. The six refused
    // saves drew no code.
    EXPECT_EQ(noBanco("select last_value from seq_cpr10"), "701");
}

TEST_F(ContaPagar, ASecondTitleLikeAnotherIsAskedAboutAndNoAbortsSilently)
{
    // Existing approved title 650 is given document 4455 to match the new title's document.
    Titulo(10, 650, "A", 2);
    tdb.exec("update cpr set cprdocnum = 4455 where cprcod = 650");
    auto c = Conta();
    Preenche(*c, "100");
    c->GeraParcelas(1, QDate(2026, 4, 10), 30, 2, false);
    resposta = false;
    // Answering No aborts with "Operation aborted" and no other message.
    EXPECT_EQ(recusa([&] { c->Gravar(); }), "Operation aborted");
    ASSERT_EQ(perguntas.size(), 1);
    // The single question lists supplier, document, series and the value formatted with a comma.
    EXPECT_EQ(perguntas[0], "Já existe um lançamento com essas mesmas caracteristicas.\nParceiro: 30\nNum Nota: "
                            "4455\nSérie Nota: 1\nValor: 100,00\nGostaria de lançar mesmo assim?");
    resposta = true;
    // Saving the same title again with Yes goes through, giving two titles.
    EXPECT_EQ(recusa([&] { c->Gravar(); }), "");
    EXPECT_EQ(noBanco("select count(*) from cpr"), "2");
}

TEST_F(ContaPagar, AFaultOnTheSecondDocumentLeavesNothingAndTheSaveCanBeRepeated)
{
    // Installs a trigger, falha_segundo on doc, that refuses the second document; it is dropped
    // below.
    FalhaNoSegundoDocumento();
    auto c = Conta();
    Preenche(*c, "100");
    c->GeraParcelas(3, QDate(2026, 4, 10), 30, 2, false);
    // One apportionment row of 100, so the rollback must also cover rateio_conta.
    c->ConfirmaRateio("3", "100", "");
    EXPECT_TRUE(recusa([&] { c->Gravar(); }).contains("segundo documento recusado"));
    // Six counts (cpr, cprpg, rateio_conta, doc, docs, cde) concatenated; all zero means the fault
    // undid every write.
    EXPECT_EQ(noBanco("select concat((select count(*) from cpr), (select count(*) from cprpg), (select count(*) from "
                      "rateio_conta), (select count(*) from doc), (select count(*) from docs), (select count(*) from "
                      "cde))"),
              "000000");
    // Still new, with the code its post drew: the next save writes it and
    // draws none, so the sequence keeps no gap.
    EXPECT_TRUE(c->Inserindo());
    // The record keeps code 701 from the failed post.
    EXPECT_EQ(c->QueryCPR.FieldByName("cprcod")->AsInteger(), 701);
    tdb.exec("drop trigger falha_segundo on doc");
    // With the trigger gone the same object saves. The sequence still reads 701, so no second code
    // was drawn.
    EXPECT_EQ(recusa([&] { c->Gravar(); }), "");
    EXPECT_EQ(Documentos(10, 701), "1 LA 1 / 3 1,2 LA 2 / 3 1,3 LA 3 / 3 1");
    // The apportionment was written once despite the earlier rolled-back attempt.
    EXPECT_EQ(noBanco("select count(*) from rateio_conta"), "1");
    EXPECT_EQ(noBanco("select last_value from seq_cpr10"), "701");
}

TEST_F(ContaPagar, ATitleGivenBackAndMovedToAnotherCompanyDrawsThatCompanysCode)
{
    // Company 20's sequence is moved to 800 so its next code, 801, cannot be confused with 701.
    tdb.exec("select setval('seq_cpr20', 800)");
    FalhaNoSegundoDocumento();
    auto c = Conta();
    Preenche(*c, "100");
    c->GeraParcelas(2, QDate(2026, 4, 10), 30, 2, false);
    EXPECT_TRUE(recusa([&] { c->Gravar(); }).contains("segundo documento recusado"));
    // The failed save in company 10 left code 701 on the record.
    EXPECT_EQ(c->QueryCPR.FieldByName("cprcod")->AsInteger(), 701);
    tdb.exec("drop trigger falha_segundo on doc");
    // Moving the title to company 20 before saving again; the instalments are then generated
    // afresh.
    c->QueryCPR.FieldByName("cprempparcod")->SetAsInteger(20);
    c->GeraParcelas(2, QDate(2026, 4, 10), 30, 2, false);
    EXPECT_EQ(recusa([&] { c->Gravar(); }), "");
    // Only 20/801 exists: the code drawn for company 10 was not written under company 20.
    EXPECT_EQ(noBanco("select string_agg(cprempparcod || '/' || cprcod, ',') from cpr"), "20/801");
}

TEST_F(ContaPagar, TwoCompaniesHoldingTheSameTitleNumberNeverMix)
{
    // Company 20 already holds a pending title 701 with three instalments and apportionment row
    // 90.
    Titulo(20, 701, "P", 3);
    tdb.exec("insert into rateio_conta (rc_id, rc_cprcod, rc_cprempparcod, rc_cc_id, rc_vl) values (90, 701, 20, 3, 150)");
    auto c = Conta();
    Preenche(*c, "80");
    // The new title in company 10 also draws 701. The fourth argument here is 1.
    c->GeraParcelas(2, QDate(2026, 4, 10), 30, 1, false);
    c->ConfirmaRateio("4", "80", "");
    ASSERT_EQ(recusa([&] { c->Gravar(); }), "");
    // The reload shows this title's two instalments and one apportionment row, none from company
    // 20.
    EXPECT_EQ(c->QueryCPRPg.RecordCount(), 2);
    EXPECT_EQ(c->QueryRateio.RecordCount(), 1);
    EXPECT_EQ(Documentos(10, 701), "1 LA 1 / 2 1,2 LA 2 / 2 1");
    EXPECT_EQ(Documentos(20, 701), "");
    // Company 20's title keeps its three pending instalments and gets no documents.
    EXPECT_EQ(Parcelas(20, 701), "1P 2P 3P");
    // Its apportionment row stays unlinked to any document.
    EXPECT_EQ(noBanco("select rc_doccod is null from rateio_conta where rc_id = 90"), "t");
}

// The table traces the split. The cents left over from rounding go to the first instalment: 0.05 /
// 3 gives 0.03, 0.01, 0.01. Day intervals count calendar days: 10/01 + 30 = 09/02 in 2026.
TEST_F(ContaPagar, TheTotalSplitOverIntervalsOrTheSameDayOfTheMonth)
{
    const struct {
        const char *total;
        int quantidade;
        QDate primeiro;
        int intervalo;
        bool mesmoDia;
        const char *lista;
    } casos[] = {
        {"100", 3, QDate(2026, 1, 10), 30, false, "1 10/01/2026 33,34; 2 09/02/2026 33,33; 3 11/03/2026 33,33"},
        {"100", 2, QDate(2026, 1, 10), 30, true, "1 10/01/2026 50,00; 2 10/02/2026 50,00"},
        {"0.05", 3, QDate(2026, 12, 10), 30, true, "1 10/12/2026 0,03; 2 10/01/2027 0,01; 3 10/02/2027 0,01"},
        {"90", 3, QDate(2026, 12, 20), 15, false, "1 20/12/2026 30,00; 2 04/01/2027 30,00; 3 19/01/2027 30,00"},
        // The 31st falls on the last day of shorter months.
        {"90", 3, QDate(2026, 12, 31), 30, true, "1 31/12/2026 30,00; 2 31/01/2027 30,00; 3 28/02/2027 30,00"},
        {"90", 0, QDate(2026, 12, 31), 30, true, ""},
    };
    // Each round uses a fresh title, so instalments from the previous case do not accumulate. A
    // quantity of 0 yields no instalment and an empty list.
    for (const auto &k : casos) {
        auto c = Conta();
        Preenche(*c, k.total);
        c->GeraParcelas(k.quantidade, k.primeiro, k.intervalo, 2, k.mesmoDia);
        EXPECT_EQ(Lista(*c), QString::fromLatin1(k.lista)) << k.total << ' ' << k.quantidade;
    }
    auto c = Conta();
    Preenche(*c, "0");
    // A zero total is refused before any instalment is created.
    EXPECT_EQ(recusa([&] { c->GeraParcelas(2, QDate(2026, 1, 10), 30, 2, false); }), "Valor deve ser maior que zero.");
    EXPECT_EQ(c->QueryCPRPg.RecordCount(), 0);
}

TEST_F(ContaPagar, EntryLinesARenumberedNewTitleAndAnExistingOneThatKeepsItsNumbers)
{
    // Dates are relative to the day the test runs, except the fixed competence.
    const QDate hoje = QDate::currentDate();
    auto c = Conta();
    Preenche(*c, "100");
    const struct {
        TContaPagar::LinhaParcela linha;
        QString recusa, controle;
    } recusas[] = {
        {Linha("", "10", hoje), "Informe o número da parcela.", "EditParcela"},
        {Linha("1", "0", hoje), "O valor da parcela deve ser maior que zero.", "Edit2"},
        {Linha("1", "", hoje), "O valor da parcela deve ser maior que zero.", "Edit2"},
        {{"1", "10", "", "1/3/26", hoje}, "Informe o tipo de cobrança da parcela.", "EditTCCod"},
        {{"1", "10", "2", "31/2/26", hoje}, "A data está incorreta.", "MkEditComp"},
    };
    // Each bad line must throw ERecusaLinha carrying both the message and the name of the control
    // to focus. An empty value counts as zero, and 31/2/26 is not a valid date.
    for (const auto &r : recusas) {
        try {
            c->ConfirmaParcela(r.linha, hoje);
            ADD_FAILURE() << r.recusa.toStdString();
        } catch (const ERecusaLinha &e) {
            EXPECT_EQ(e.Message(), r.recusa);
            EXPECT_EQ(e.Controle, r.controle);
        }
    }
    // Due today: no question. Due yesterday: asked; No keeps it out.
    c->ConfirmaParcela(Linha("1", "60", hoje.addDays(40)), hoje);
    c->ConfirmaParcela(Linha("2", "40", hoje), hoje);
    EXPECT_TRUE(perguntas.isEmpty());
    resposta = false;
    // A line due yesterday asks, and the "No" answer raises no refusal, but the line is not added.
    EXPECT_EQ(recusa([&] { c->ConfirmaParcela(Linha("3", "1", hoje.addDays(-1)), hoje); }), "");
    EXPECT_EQ(perguntas, QStringList{"A data de vencimento é anterior à data de hoje.\nDeseja lançar mesmo assim?"});
    // A new title is re-sorted by due date and renumbered.
    EXPECT_EQ(Lista(*c), QStringLiteral("1 %1 40,00; 2 %2 60,00")
                             .arg(hoje.toString(u"dd/MM/yyyy"), hoje.addDays(40).toString(u"dd/MM/yyyy")));
    ASSERT_EQ(recusa([&] { c->Gravar(); }), "");
    // The original due date is stored equal to the due date, and the competence "1/3/26" as
    // 2026-03-01.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprpgcod, cprpgv, cprpgdvenc = cprpgdvenco, "
                      "cprpg_d_competencia), ',' order by cprpgcod) from cprpg"),
              "1 40 t 2026-03-01 00:00:00,2 60 t 2026-03-01 00:00:00");

    // An existing pending title keeps its numbers; its save refuses the gap.
    resposta = true;
    Autorizacao(true, true, true);
    Titulo(10, 650, "P", 2);
    auto e = Conta();
    e->AbreTitulo(650, 10);
    e->Altera();
    // Deleting instalment 1 and adding 3 on an existing title keeps the numbers 2 and 3 as
    // entered. Instalment 2 of 650 falls due on 10/05/2026.
    e->ExcluiParcela(1);
    e->ConfirmaParcela(Linha("3", "50", hoje.addDays(-5)), hoje);
    EXPECT_EQ(Lista(*e), QStringLiteral("2 10/05/2026 50,00; 3 %1 50,00").arg(hoje.addDays(-5).toString(u"dd/MM/yyyy")));
    // Numbers 2 and 3 do not start at 1, so the save refuses with the ordering message.
    EXPECT_TRUE(recusa([&] { e->Gravar(); }).startsWith("As parcelas não estão lançadas em ordem."));
    // A written-off instalment is neither altered nor deleted.
    tdb.exec("update cprpg set cprpgsta = 'B' where cprpgcprcod = 650 and cprpgcod = 2");
    auto b = Conta();
    b->AbreTitulo(650, 10);
    EXPECT_EQ(recusa([&] { b->CarregaParcela(2); }), "Esta parcela já foi baixada. Não poderá ser alterada.");
    EXPECT_EQ(recusa([&] { b->ExcluiParcela(2); }), "Esta parcela já foi baixada. Não poderá ser excluída.");
    // Neither refusal removed anything: both instalments remain.
    EXPECT_EQ(b->QueryCPRPg.RecordCount(), 2);
}

TEST_F(ContaPagar, AnApportionmentEnteredByValueHasNoPercentagesAndSaves)
{
    auto c = Conta();
    Preenche(*c, "100");
    c->GeraParcelas(1, QDate(2026, 4, 10), 30, 2, false);
    // A missing cost centre or value is refused before any row is written.
    EXPECT_EQ(recusa([&] { c->ConfirmaRateio("", "10", ""); }), "Informe o Centro de Custo.");
    EXPECT_EQ(recusa([&] { c->ConfirmaRateio("3", "", ""); }), "Informe o valor.");
    c->ConfirmaRateio("3", "70", "");
    c->ConfirmaRateio("4", "20", "");
    // The same cost centre again alters its row.
    c->ConfirmaRateio("4", "30", "VENDAS");
    EXPECT_EQ(c->QueryRateio.RecordCount(), 2);
    // No percentage was given, so their total is 0 while the values sum to 100.
    EXPECT_EQ(c->TotalRateioPercentual(), kv::Decimal(0));
    EXPECT_EQ(c->TotalRateioValor(), kv::Decimal(100));
    // The grid's recalculations of the current row, both ways.
    c->PercentualPorValor();
    EXPECT_EQ(c->QueryRateio.FieldByName("rc_perc")->AsDecimal(), kv::Decimal(30));
    c->QueryRateio.FieldByName("rc_perc")->SetAsInteger(25);
    // Back from the percentage: 25 % of 100 gives 25.
    c->ValorPorPercentual();
    EXPECT_EQ(c->QueryRateio.FieldByName("rc_vl")->AsDecimal(), kv::Decimal(25));
    c->QueryRateio.FieldByName("rc_vl")->SetAsInteger(30);
    // The value is restored to 30 and the percentage cleared, so the save sees a value-only
    // apportionment that sums to 100.
    c->QueryRateio.FieldByName("rc_perc")->Clear();
    c->QueryRateio.Post();
    ASSERT_EQ(recusa([&] { c->Gravar(); }), "");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', rc_cc_id, rc_vl, rc_obs), ',' order by rc_cc_id) from "
                      "rateio_conta"),
              "3 70,4 30 VENDAS");
}

// Typed and computed amounts are held to the cent (halves to even); the
// apportionment is checked whenever it has a value, and its percentages as
// their total is shown.
TEST_F(ContaPagar, AmountsAreHeldToTheCentAndTheApportionmentIsCheckedAsShown)
{
    // The instalment-total refusal, shared by the cases below.
    const QString parcelas = QStringLiteral("Valor total da conta não confere com o valor total das parcelas.");
    // The apportionment-total refusal, shared by the cases below.
    const QString rateio = QStringLiteral("Valor total do rateio não confere com o valor total das parcelas.");
    // Each apportionment row: cost centre, value and, when given, the
    // percentage from which the grid computes the value.
    struct Rateio {
        // Strings as typed; perc uses a comma and is nullptr when only a value is typed.
        const char *cc, *valor, *perc;
    };
    const struct {
        const char *caso, *total;
        std::vector<const char *> parcelas;
        std::vector<Rateio> rateio;
        bool percentualPorValor;
        QString recusa;
        // Each gravado string reads "instalments|apportionment values|percentages", every figure
        // to two decimals.
        const char *gravado;  // instalments | apportionment values | percentages
    } casos[] = {
        {"sub-cent thirds of 100", "100", {"33,333", "33,333", "33,333"}, {}, false, parcelas, ""},
        {"sub-cent thirds of 99.99", "99.99", {"33,333", "33,333", "33,333"}, {}, false, "",
         "33.33 33.33 33.33||"},
        {"halves to even", "100.02", {"50,005", "50,015"}, {}, false, "", "50.00 50.02||"},
        {"sub-cent total", "100.004", {"100"}, {}, false, "", "100.00||"},
        {"zero first row", "100", {"100"}, {{"3", "0", nullptr}, {"4", "500", nullptr}}, false, rateio, ""},
        {"thirds by value", "300", {"300"}, {{"3", "100", nullptr}, {"4", "100", nullptr}, {"5", "100", nullptr}}, true,
         "", "300.00|100.00 100.00 100.00|33.33 33.33 33.33"},
        {"thirds by percentage", "300", {"300"},
         {{"3", "0", "33,3333"}, {"4", "0", "33,3333"}, {"5", "0", "33,3333"}}, false, "",
         "300.00|100.00 100.00 100.00|33.33 33.33 33.33"},
        // The cents the rounding of each share drops come back on the rows
        // after it, so percentages of 100 give the title.
        {"a cent left by the shares", "10", {"10"},
         {{"3", "0", "33,33"}, {"4", "0", "33,33"}, {"5", "0", "33,34"}}, false, "",
         "10.00|3.33 3.34 3.33|33.33 33.33 33.34"},
        {"thirds of 33.33 %", "300", {"300"}, {{"3", "0", "33,33"}, {"4", "0", "33,33"}, {"5", "0", "33,33"}}, false,
         rateio, ""},
    };
    // Cost centre 5 is added so the three-row cases have a third centre.
    tdb.exec("insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel) values (5, '1.3', 'LOGISTICA', 2)");
    const QDate hoje = QDate::currentDate();
    for (const auto &k : casos) {
        SCOPED_TRACE(k.caso);
        tdb.exec("delete from cprpg; delete from cpr; delete from rateio_conta; delete from cde; delete from docs; "
                 "delete from doc");
        auto c = Conta();
        Preenche(*c, k.total);
        int n = 0;
        for (const char *v : k.parcelas)
            c->ConfirmaParcela(Linha(QByteArray::number(++n).constData(), v, hoje.addDays(30 * n)), hoje);
        for (const Rateio &r : k.rateio) {
            c->ConfirmaRateio(QString::fromLatin1(r.cc), QString::fromLatin1(r.valor), QString());
            // Positions on the row just confirmed, so the percentage edit lands on it.
            c->QueryRateio.Locate("rc_cc_id", QString::fromLatin1(r.cc).toInt());
            if (r.perc) {
                c->QueryRateio.Edit();
                // The comma is swapped for a dot, since Decimal::fromString reads a dot.
                c->QueryRateio.FieldByName("rc_perc")->SetAsDecimal(kv::Decimal::fromString(
                    QString::fromLatin1(r.perc).replace(QLatin1Char(','), QLatin1Char('.'))));
                // The value is recomputed from the percentage before Post, as the grid does.
                c->ValorPorPercentual();
                c->QueryRateio.Post();
            } else if (k.percentualPorValor) {
                c->PercentualPorValor();
                c->QueryRateio.Post();
            }
        }
        EXPECT_EQ(recusa([&] { c->Gravar(); }), k.recusa);
        if (!k.recusa.isEmpty()) {
            EXPECT_EQ(noBanco("select count(*) from cpr"), "0");
            EXPECT_TRUE(c->Inserindo());
            continue;
        }
        // Each group is cast to numeric(12,2) text and joined with spaces. A case with no
        // apportionment gives empty groups, hence "||".
        EXPECT_EQ(noBanco("select concat((select string_agg(cprpgv::numeric(12,2)::text, ' ' order by cprpgcod) "
                          "from cprpg), '|', (select string_agg(rc_vl::numeric(12,2)::text, ' ' order by rc_cc_id) from "
                          "rateio_conta), '|', (select string_agg(rc_perc::numeric(12,2)::text, ' ' order by rc_cc_id) "
                          "from rateio_conta))"),
                  k.gravado);
        // Nothing finer than a cent is stored.
        EXPECT_EQ(noBanco("select count(*) from cprpg where cprpgv <> round(cprpgv, 2)") + " "
                      + noBanco("select count(*) from cpr where cprvt <> round(cprvt, 2)") + " "
                      + noBanco("select count(*) from rateio_conta where rc_vl <> round(rc_vl, 2)"),
                  "0 0 0");
    }
}

} // namespace
