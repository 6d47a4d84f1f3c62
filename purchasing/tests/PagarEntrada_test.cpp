// The payment conditions and payables of a goods entry: instalments keyed on
// the screen (renumbered by due date, an existing number replaced, a past
// due date asked once, an empty value refused), and the rows the save writes
// for the entry's payable and an expense's, with and without authorisation.

#include "core/TControleTransacao.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/TFormNF.h"
#include "purchasing/tests/ApoioEntrada.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Drives the goods-entry screen and the payable routines directly, to check the instalments keyed
// for an entry and the rows a save writes for them. CondicoesPagamento adds a sequence and an
// operation row to the entry database and pins the server clock at 10/06/2026 09:15. TelaCondicoes
// opens a new entry on a shown TFormNF with operation 1, nfparcod 20 and a total of 300. It keys
// instalments through the panel and reads the grid back. PagaveisDaEntrada builds the note,
// instalment and expense queries with cached updates and no form, then runs both payable steps
// inside one transaction. texto strips a dialog's first line, so the tests compare only the body.
QString texto(const kv::ShownDialog &d)
{
    // section from index 1 keeps every line after the first, so a two-line body such as the
    // past-due question stays whole. A text with no line break gives an empty string.
    return d.text.section(QLatin1Char('\n'), 1);
}

// Base fixture shared by the screen tests and the routine tests, so both see the same seq_cpr10
// sequence, operation 20 and server clock.
struct CondicoesPagamento : ::testing::Test, kv::test::BancoEntrada {
    CondicoesPagamento()
    {
        tdb.exec(R"(
create sequence seq_cpr10;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnftrat, opnfsit) values
  (20, 'FRETE', 'E', 'CT', 'G', 'CT', 2, 5, 'S', 'G', 'A');
)");
        // With the clock pinned, "today" is 10/06/2026. The due dates 01/06 and 02/06 used below
        // are therefore in the past, and cprpg_d_lanc is expected as 10/06/2026 09:15.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-06-10 09:15:00-03"));
    }
};

// The form is created and owned here and deleted in the destructor; each test starts from a fresh
// entry in insert mode.
struct TelaCondicoes : CondicoesPagamento {
    TFormNF *f = nullptr;

    TelaCondicoes()
    {
        f = new TFormNF;
        kv::test::showActive(f);
        f->tbNovo->Click();
        f->QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->SetAsInteger(1);
        // The operation handler is called by hand after nfopnfcod is set, as the button would call
        // it; the past-date test repeats this same sequence for its second entry.
        f->bbOperacaoClick(f->DBEditOperacao);
        f->QueryNF.FieldByName(QStringLiteral("nfparcod"))->SetAsInteger(20);
        // The 300 total is what LabelDiferenca is measured against: 250 keyed leaves 50, and 350
        // keyed gives -50.
        f->QueryNF.FieldByName(QStringLiteral("nfvl"))->SetAsDecimal(Decimal(300));
    }
    ~TelaCondicoes() override { delete f; }
    // An instalment typed and Enter pressed in its due date.
    void parcela(const char *numero, const char *valor, const char *vencimento)
    {
        f->EditParcela->SetText(QString::fromLatin1(numero));
        f->EditTC->SetText(QStringLiteral("1"));
        f->EditTCDes->SetText(QStringLiteral("BOLETO"));
        f->EditParcValor->SetText(QString::fromLatin1(valor));
        f->EditParcVenc->SetText(QString::fromLatin1(vencimento));
        // Character 13 is the carriage return. Passing it straight to OnKeyPress commits the
        // instalment without focus or real key events, unlike the keypad test.
        QChar enter(13);
        f->EditParcVenc->OnKeyPress(f->EditParcVenc, enter);
    }
    // Walks QueryCPRPG from first to last row and writes "number value dd/MM type" for each,
    // joined by "; ". The string therefore shows the grid in its stored order after renumbering,
    // and decimals use Decimal::toString, e.g. 120.5.
    QString lista()
    {
        QStringList linhas;
        TQuery &q = f->QueryCPRPG;
        for (q.First(); !q.Eof(); q.Next())
            linhas << QStringLiteral("%1 %2 %3 %4")
                          .arg(q.FieldByName(QStringLiteral("cprpgcod"))->AsString(),
                               q.FieldByName(QStringLiteral("cprpgv"))->AsDecimal().toString(),
                               q.FieldByName(QStringLiteral("cprpgdvenc"))->AsDate().toString(QStringLiteral("dd/MM")),
                               q.FieldByName(QStringLiteral("tcdes"))->AsString());
        return linhas.join(QStringLiteral("; "));
    }
};

TEST_F(TelaCondicoes, InstalmentsAreRenumberedInDueDateOrderAndAKeyedNumberReplacesItsRow)
{
    // The first instalment has the later due date. Once the second (15/06) arrives, the numbers
    // are swapped with their values: 150 becomes number 1.
    parcela("1", "100", "30/06/2026");
    parcela("2", "150", "15/06/2026");
    EXPECT_EQ(lista(), "1 150 15/06 BOLETO; 2 100 30/06 BOLETO");
    // The panel fields are cleared after each accepted instalment, ready for the next one.
    EXPECT_TRUE(f->EditParcela->Text().isEmpty());
    EXPECT_TRUE(f->EditParcValor->Text().isEmpty());
    EXPECT_EQ(f->LabelTotalParcelas->Caption(), "Total Parcelas: 250,00");
    EXPECT_EQ(f->LabelDiferenca->Caption(), "Diferença Valor Total: 50,00");

    // Instalment 2 typed again: its value and due date replaced, the totals
    // right, the order by due date kept.
    parcela("2", "200", "12/06/2026");
    // 12/06 is now the earliest date, so the replaced row becomes number 1 and the old 150 of
    // 15/06 becomes number 2. 200 + 150 = 350 is 50 over the 300 total, shown as -50.
    EXPECT_EQ(lista(), "1 200 12/06 BOLETO; 2 150 15/06 BOLETO");
    EXPECT_EQ(f->LabelTotalParcelas->Caption(), "Total Parcelas: 350,00");
    EXPECT_EQ(f->LabelDiferenca->Caption(), "Diferença Valor Total: -50,00");
    // Each row: the company, no title yet, 'E' without authorisation, the
    // due date as original and competence date, the server's clock.
    TQuery &q = f->QueryCPRPG;
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("cprpgcprempparcod"))->AsInteger(), 10);
    EXPECT_EQ(q.FieldByName(QStringLiteral("cprpgcprcod"))->AsInteger(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("cprpgsta"))->AsString(), "E");
    EXPECT_EQ(q.FieldByName(QStringLiteral("cprpgdvenco"))->AsDate(), QDate(2026, 6, 12));
    EXPECT_EQ(q.FieldByName(QStringLiteral("cprpg_d_competencia"))->AsDate(), QDate(2026, 6, 12));
    EXPECT_EQ(q.FieldByName(QStringLiteral("cprpg_d_lanc"))->AsDateTime(), QDateTime(QDate(2026, 6, 10), QTime(9, 15)));
}

// An instalment's value typed on the numeric keypad goes into the grid as
// typed (the panel dropped the point and stored 1205 for 120.5); a text
// that is no number ("1,5" and the keypad's point, "1,5,3") is refused as
// such, naming the value and focusing it, adding no row.
TEST_F(TelaCondicoes, AnInstalmentValueTypedWithTheKeypadsPointGoesIntoTheGridAsTyped)
{
    // Types the value with real key events into the focused edit, puts the keypad's period between
    // the two parts, then moves to the due date and presses Return. Focus is checked first because
    // typed keys go to the focus widget.
    const auto digita = [this](const char *antes, const char *depois) {
        f->EditParcela->SetText(QStringLiteral("1"));
        f->EditTC->SetText(QStringLiteral("1"));
        f->EditTCDes->SetText(QStringLiteral("BOLETO"));
        kv::test::showActive(f);
        f->PageControl1->SetActivePageIndex(0);
        f->PageControl2->SetActivePage(f->TabPagamento);
        f->EditParcValor->SetFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), f->EditParcValor);
        // Selecting all makes the typed text replace whatever the previous call left, such as the
        // refused "1,5,3".
        f->EditParcValor->selectAll();
        kv::test::type(QString::fromLatin1(antes));
        kv::test::key(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
        kv::test::type(QString::fromLatin1(depois));
        f->EditParcVenc->SetFocus();
        QCoreApplication::processEvents();
        f->EditParcVenc->SetText(QStringLiteral("30/06/2026"));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    };
    {
        kv::ModalScript script;
        script.press("&OK");
        // "1,5", then the keypad point entered as a comma, then "3" gives "1,5,3". With two
        // separators, the value is refused.
        digita("1,5", "3");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(texto(script.last()), "Valor inválido para o campo \"Valor\".");
    }
    EXPECT_TRUE(f->QueryCPRPG.IsEmpty());
    // The refused text stays in the edit as typed, and focus is back on it for correction.
    EXPECT_EQ(f->EditParcValor->Text(), "1,5,3");
    EXPECT_EQ(QApplication::focusWidget(), f->EditParcValor);
    // "120", the keypad point and "5" give 120,5, stored as 120.5. The total label shows it with
    // two decimals.
    digita("120", "5");
    EXPECT_EQ(lista(), "1 120.5 30/06 BOLETO");
    EXPECT_EQ(f->LabelTotalParcelas->Caption(), "Total Parcelas: 120,50");
}

TEST_F(TelaCondicoes, APastDueDateIsAskedOncePerEntryAndAnEmptyValueIsRefused)
{
    {
        kv::ModalScript script;
        script.press("&Não");
        // Answering "Não" to the past-date question drops the instalment, so the grid stays empty.
        parcela("1", "100", "01/06/2026");
        EXPECT_EQ(texto(script.last()), "A data de vencimento é anterior à data atual.\nDeseja lançar mesmo assim?");
    }
    EXPECT_TRUE(f->QueryCPRPG.IsEmpty());
    {
        kv::ModalScript script;
        script.press("&Sim");
        // After one "Sim", the second past date, 02/06 written in short form, is not asked about
        // again: only one dialog appears in this block.
        parcela("1", "100", "01/06/2026");
        parcela("2", "100", "2/6/26");
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(lista(), "1 100 01/06 BOLETO; 2 100 02/06 BOLETO");
    {
        kv::ModalScript script;
        script.press("&OK");
        // An empty value is refused. The edit is then left at 0 and no third row is added.
        parcela("3", "", "30/06/2026");
        EXPECT_EQ(texto(script.last()), "O valor deve ser maior que zero.");
        EXPECT_EQ(script.last().flags, 4);
    }
    EXPECT_EQ(f->EditParcValor->Text(), "0");
    EXPECT_EQ(f->QueryCPRPG.RecordCount(), 2);
    // A new entry asks again.
    f->QueryNF.Cancel();
    // Only the operation is set and loaded again for the second entry; nfparcod and nfvl keep
    // whatever the new record starts with.
    f->tbNovo->Click();
    f->QueryNF.FieldByName(QStringLiteral("nfopnfcod"))->SetAsInteger(1);
    f->bbOperacaoClick(f->DBEditOperacao);
    kv::ModalScript script;
    script.press("&Não");
    parcela("1", "100", "01/06/2026");
    EXPECT_EQ(script.shown().size(), 1u);
}

// Builds an entry with three instalments and one expense in queries on the fixture's database,
// without the form, so the payable routines can be called the way the save calls them.
struct PagaveisDaEntrada : CondicoesPagamento {
    TQuery nota, parcelas, despesas;
    std::unique_ptr<kv::ParcelasEntrada> regras;

    PagaveisDaEntrada()
    {
        // With cached updates on, appended rows stay in each query; the tests look at the tables
        // only after grava.
        for (TQuery *q : {&nota, &parcelas, &despesas}) {
            q->SetDatabase(&db);
            q->SetCachedUpdates(true);
        }
        nota.SQL.SetText(QStringLiteral("select * from nf where nfcod=:0"));
        parcelas.SQL.SetText(QStringLiteral("select cprpg.*, tcdes from cprpg join tc on tccod = cprpgtccod where "
                                            "cprpgcprcod = :0 and cprpgcprempparcod = :1 and cprpgsta not in "
                                            "('D','X') order by cprpgcod"));
        despesas.SQL.SetText(QStringLiteral("select *,cast('' as varchar) as nfodobs from nfod where "
                                            "(nfodnfnum = :0) and (nfodnfserie = :1) and (nfodnfparcod =:2) and "
                                            "(nfodnfempparcod = :3)"));
        // regras is given the note and instalment queries, and grava passes its Autorizacao flag
        // on to LancaPagarEntrada.
        regras = std::make_unique<kv::ParcelasEntrada>(nota, parcelas);
        nota.Params[0].SetAsInteger(0);
        nota.Open();
        // The note is opened on code 0 and a row inserted for note 900 of company 10, number 4321,
        // series 1.
        nota.Insert();
        const std::pair<const char *, QVariant> cabecalho[] = {
            {"nfcod", 900},      {"nfempparcod", 10}, {"nfparcod", 20},
            {"nfnum", 4321},     {"nfserie", "1"},    {"nfdtemi", QDateTime(QDate(2026, 6, 8), QTime(14, 0))},
            {"nfcadhorario", QDateTime(QDate(2026, 6, 10), QTime(9, 0))}};
        for (const auto &[c, v] : cabecalho)
            nota.FieldByName(QString::fromLatin1(c))->SetValue(v);
        // Opened on title 0 and company 10, the key of instalments with no title yet, as on the
        // screen before saving.
        parcelas.Params[0].SetAsInteger(0);
        parcelas.Params[1].SetAsInteger(10);
        parcelas.Open();
        int numero = 0;
        // The three instalments of 100, 100 and 100.01 add up to 300.01. With the fourth of 5 in
        // the authorisation test, the title shows 305.01.
        for (const auto &[valor, vencimento] : {std::pair{"100", QDate(2026, 7, 8)},
                                                std::pair{"100", QDate(2026, 8, 7)},
                                                std::pair{"100.01", QDate(2026, 9, 6)}}) {
            parcelas.Append();
            parcelas.FieldByName(QStringLiteral("cprpgcod"))->SetAsInteger(++numero);
            parcelas.FieldByName(QStringLiteral("cprpgtccod"))->SetAsInteger(1);
            parcelas.FieldByName(QStringLiteral("cprpgv"))
                ->SetAsDecimal(Decimal::fromString(QString::fromLatin1(valor)));
            parcelas.FieldByName(QStringLiteral("cprpgdvenc"))->SetAsDate(vencimento);
            parcelas.Post();
        }
        // The expense query is opened on an empty key, and one expense of 80 with its own number
        // 55 and series U is appended to it.
        despesas.Params[0].SetAsInteger(0);
        despesas.Params[1].SetAsString(QString());
        despesas.Params[2].SetAsInteger(0);
        despesas.Params[3].SetAsInteger(10);
        despesas.Open();
        despesas.Append();
        const std::pair<const char *, QVariant> despesa[] = {
            {"nfodnfempparcod", 10}, {"nfodopnfcod", 20},    {"nfodforparcod", 21},
            {"nfodnum", 55},         {"nfodserie", "U"},     {"nfoddemi", QDate(2026, 6, 7)},
            {"nfoddvenc", QDate(2026, 7, 7)}, {"nfodtccod", 1}, {"nfodvc", 80},
            {"nfodobs", "FRETE DA NOTA 4321"}};
        for (const auto &[c, v] : despesa)
            despesas.FieldByName(QString::fromLatin1(c))->SetValue(v);
        despesas.Post();
    }
    // The save's two payable steps in one transaction, as the save runs them.
    void grava()
    {
        const auto d = kv::DadosPagarEntrada::DaNota(nota, 2, 5, QDateTime(QDate(2026, 6, 10), QTime(9, 14, 30)));
        TControleTransacao::IniciarTransacao(this);
        try {
            // The expense is written before the entry's instalments, so the expense gets title 1
            // and the entry title 2, as both tests expect.
            kv::LancaPagarDespesa(despesas, d);
            kv::LancaPagarEntrada(parcelas, d, regras->Autorizacao);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(this);
            throw;
        }
        TControleTransacao::ConfirmarTransacao(this);
    }
    // The payable rows written, table by table, each row as the server
    // writes a record.
    QString tabelas() const
    {
        // Each entry names a table, the columns joined into one row value, and the sort order. The
        // query turns the whole table into lines of "table (values)", so the full dump can be
        // compared with a single file.
        const struct {
            const char *tabela, *colunas, *ordem;
        } tabelas[] = {
            {"cpr",
             "cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdevparcod, cprdocnum, cprdocserie, cpr_notafiscal, "
             "cprprev, cprdemi, cprdlan, cprvt, cprobs, cprfunparcod, cpr_cart_codigo, cpr_conta_id, cpr_cc_id, "
             "cprnfcod, cprsta",
             "cprcod"},
            {"cprpg",
             "cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgdvenco, cprpgv, cprpgtccod, cprpgsta, "
             "cprpg_d_lanc, cprpg_d_competencia, cprpgmoradiav, cprpgdescv, cprpgparc",
             "cprpgcprcod, cprpgcod"},
            {"doc",
             "docempparcod, doccod, doctipo, docsta, docdsta, docdlan, docfunparcod, docdemi, docdvenc, docdvenco, "
             "docv, doctccod, docdesc, docjuros, docdevparcod, docobs, doc_d_competencia, doc_cart_codigo, "
             "doc_conta_id, doc_cc_id, doc_notafiscal, docparc",
             "doccod"},
            {"cde", "cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod", "cdedoccod"},
            {"docs", "docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod", "docsdoccod"}};
        QString dump;
        for (const auto &t : tabelas)
            dump += noBanco(QStringLiteral("select string_agg('%1 ' || (%2)::text || E'\\n', '' order by %3) from %1")
                                .arg(QString::fromLatin1(t.tabela), QString::fromLatin1(t.colunas),
                                     QString::fromLatin1(t.ordem)));
        return dump;
    }
};

TEST_F(PagaveisDaEntrada, ThreeInstalmentsAndAnExpenseWriteTheGoldenRows)
{
    grava();
    // The expected file sits with the sources and must match the column lists in tabelas line for
    // line.
    QFile esperado(kv::test::sourceDir() + QStringLiteral("/purchasing/tests/fixtures/pagar_entrada.txt"));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    EXPECT_EQ(tabelas(), QString::fromUtf8(esperado.readAll()));
    // The cache knows the title and the labels; nothing is left to apply but
    // the rows the statements wrote.
    parcelas.First();
    EXPECT_EQ(parcelas.FieldByName(QStringLiteral("cprpgcprcod"))->AsInteger(), 2);
    EXPECT_EQ(parcelas.FieldByName(QStringLiteral("cprpgparc"))->AsString(), "1 / 3");
}

TEST_F(PagaveisDaEntrada, WithAuthorisationTheEntrysPayableWaitsWithoutDocumentsButTheExpensesDoesNot)
{
    tdb.exec("update conf set confusaautorizacaocpag = 'S' where confempparcod = 10");
    // The setting is read as an instalment row is created.
    parcelas.Append();
    // A fourth instalment of 5 raises the entry's title to 305.01 and turns the labels into "n /
    // 4".
    parcelas.FieldByName(QStringLiteral("cprpgcod"))->SetAsInteger(4);
    parcelas.FieldByName(QStringLiteral("cprpgtccod"))->SetAsInteger(1);
    parcelas.FieldByName(QStringLiteral("cprpgv"))->SetAsDecimal(Decimal(5));
    parcelas.FieldByName(QStringLiteral("cprpgdvenc"))->SetAsDate(QDate(2026, 10, 6));
    parcelas.Post();
    ASSERT_TRUE(regras->Autorizacao);
    grava();
    // The expense's title 1 has no status and its instalment stays "E" without a label, while the
    // entry's title 2 and all four of its instalments are "P".
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprcod, cprmodg, coalesce(cprsta, '-'), cprvt), '; ' order by "
                      "cprcod) from cpr"),
              "1 OD - 80; 2 NF P 305.01");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprpgcprcod, cprpgcod, cprpgsta, cprpgparc), '; ' order by "
                      "cprpgcprcod, cprpgcod) from cprpg"),
              "1 1 E; 2 1 P 1 / 4; 2 2 P 2 / 4; 2 3 P 3 / 4; 2 4 P 4 / 4");
    // Only the expense's instalment gets a document: one cde link to a doc for note 4321-1 with
    // status LA.
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cdecprpgcprcod, cdecprpgcod, doc_notafiscal, docs.docsdocsta), "
                      "'; ') from cde join doc on doccod = cdedoccod join docs on docsdoccod = doccod"),
              "1 1 4321-1 LA");
}

} // namespace
