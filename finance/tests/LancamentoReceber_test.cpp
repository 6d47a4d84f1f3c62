// A receivable title entered by hand: the instalments of a plan and of the
// panel, the customer's term, the shares, the save with one document per
// instalment in one transaction, the deletion, and an edited title keeping
// its documents in step (also against a second workstation).

#include "finance/receivables/LancamentoReceber.h"

#include "finance/receivables/EstornoBaixaReceber.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using kv::Decimal;

// Parses a decimal from Latin-1 text, so the case tables below can hold plain C strings for
// amounts.
Decimal D(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// Worked cases: 100 in 3 gives 33.34 + 33.33 + 33.33, the leftover cent on the first instalment.
// With mesmoDia false the interval counts days (10/01 + 30 = 09/02, + 30 = 11/03). With mesmoDia
// true and interval 1 it steps whole months on the same day, falling back to the month's last day:
// 31/12 gives 31/01, then 28/02. A count of 0 yields no instalment at all.
TEST(PlanoParcelasReceber, DividesTheTotalAndSpacesTheDueDates)
{
    const struct {
        const char *caso;
        const char *total;
        int quantidade;
        QDate primeiro;
        int intervalo;
        bool mesmoDia;
        QString esperado;
    } casos[] = {
        {"remainder on the first", "100", 3, QDate(2025, 1, 10), 30, false,
         "1 33.34 10/01/2025|2 33.33 09/02/2025|3 33.33 11/03/2025"},
        {"ten in three", "10", 3, QDate(2025, 1, 10), 30, false, "1 3.34 10/01/2025|2 3.33 09/02/2025|3 3.33 11/03/2025"},
        {"across the year end", "90", 3, QDate(2025, 11, 15), 1, true,
         "1 30 15/11/2025|2 30 15/12/2025|3 30 15/01/2026"},
        {"from the 31st", "90", 3, QDate(2025, 12, 31), 1, true, "1 30 31/12/2025|2 30 31/01/2026|3 30 28/02/2026"},
        {"none", "90", 0, QDate(2025, 12, 31), 30, false, ""},
    };
    // SCOPED_TRACE names the failing case, since every case shares the one EXPECT below.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QStringList linhas;
        // Each instalment becomes "number amount dd/MM/yyyy"; Decimal::toString drops trailing
        // zeros, hence "30" and not "30.00".
        for (const kv::ParcelaPlano &p :
             kv::PlanoParcelas(D(c.total), c.quantidade, c.primeiro, c.intervalo, c.mesmoDia))
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(p.Numero)
                          .arg(p.Valor.toString(), p.Vencimento.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(linhas.join(QLatin1Char('|')), c.esperado);
    }
}

// The fixture's TLancamentoReceber is parented to dono, so the screen is deleted with the fixture.
// perguntas collects every term question the screen asks, and resposta is the answer all of them
// get.
struct LancamentoTitulo : ::testing::Test, kv::test::BancoReceber {
    QObject dono;
    TLancamentoReceber *l = new TLancamentoReceber(&dono);
    QStringList perguntas;
    bool resposta = true;

    LancamentoTitulo()
    {
        // The sequences are set so that codes are predictable: titles draw 701 onwards, documents
        // 1001 onwards, shares 41 onwards. Partner 50 is a customer with a term of 60 days.
        // Partner 60 has no cli row. Partner 70 is a customer whose term is null. Cost centres 8
        // and 9 back the shares.
        tdb.exec(R"(create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);
                    select setval('seq_doc', 1000); select setval('seq_rateio_conta', 40);
                    insert into carteiras values (3, 'CARTEIRA TRES'), (5, 'CARTEIRA CINCO');
                    insert into cli (cliparcod, clipz) values (50, 60);
                    insert into par (parcod, pardes) values (60, 'FORNECEDOR SESSENTA'), (70, 'CLIENTE SEM PRAZO');
                    insert into cli (cliparcod, clipz) values (70, null);
                    insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (8, 'VENDAS', 1), (9, 'LOJA', 1);)");
        // Stands in for the confirmation dialog. Returning false makes GerarParcelas or
        // LancarParcela return false and keep the instalments they found.
        l->ConfirmaPrazo = [this](const QString &p) {
            perguntas << p;
            return resposta;
        };
    }

    // The title row.
    TDataSet *T() { return &l->Titulo->QCPR; }
    // The instalment grid. Parcelas() walks it, so it leaves the cursor at Eof.
    TDataSet *P() { return &l->Titulo->QCPRPg; }

    // A new title of the partner on document 4455 series "1", launched on
    // 01/03/2026, with that total.
    void Novo(const char *total, int parceiro = 50)
    {
        // Novo() starts an insert. Every field a save needs is then filled, and the launch date
        // 01/03/2026 is the base of the term checks.
        l->Novo();
        T()->FieldByName("cprparcod")->SetAsInteger(parceiro);
        T()->FieldByName("cprdocnum")->SetAsInteger(4455);
        T()->FieldByName("cprdocserie")->SetAsString("1");
        T()->FieldByName("cprdlan")->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        T()->FieldByName("cprdemi")->SetAsDateTime(QDateTime(QDate(2026, 2, 27), QTime(9, 0)));
        T()->FieldByName("cpr_conta_id")->SetAsInteger(1);
        T()->FieldByName("cprvt")->SetAsDecimal(D(total));
    }

    // Adds one share row and posts it at once, so a missing cost centre would fail right here.
    void Rateio(int cc, const char *perc)
    {
        l->NovoRateio();
        l->QueryRateio.FieldByName("rc_cc_id")->SetAsInteger(cc);
        l->QueryRateio.FieldByName("rc_perc")->SetAsDecimal(D(perc));
        l->QueryRateio.Post();
    }

    // "número valor dd/MM/yyyy", in the grid's order.
    QString Parcelas()
    {
        QStringList linhas;
        for (P()->First(); !P()->Eof(); P()->Next())
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(P()->FieldByName("cprpgcod")->AsInteger())
                          .arg(P()->FieldByName("cprpgv")->AsDecimal().toString(),
                               P()->FieldByName("cprpgdvenc")->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        return linhas.join(QLatin1Char('|'));
    }

    // Every row the saves write, one text per table.
    QString Gravado() const
    {
        // concat_ws skips nulls, so a null column simply vanishes from its row's text: only
        // document 1003 shows a due date in the save test. With every table empty, each subquery
        // is null and the whole result is "", which is what a rolled-back save is checked against.
        return noBanco("select concat_ws(' / ', (select string_agg(concat_ws(' ', cprcod, cprtipo, cprmodg, "
                       "cpr_cart_codigo, cprvt), ',') from cpr), (select string_agg(concat_ws(' ', cprpgcod, cprpgsta, "
                       "cprpgparc, cprpgv), ',' order by cprpgcod) from cprpg), (select string_agg(concat_ws(' ', doccod, "
                       "docsta, doctipo, docv, docnum, docparc, docdvenco, docdevparcod, doc_conta_id), ',' order by "
                       "doccod) from doc), (select string_agg(concat_ws(' ', docsdoccod, docsdocsta, docsfunparcod), ',' "
                       "order by docsdoccod, docsdocsta) from docs), (select string_agg(concat_ws(' ', cdecprpgcprcod, "
                       "cdecprpgcod, cdedoccod), ',' order by cdedoccod) from cde), (select string_agg(concat_ws(' ', "
                       "rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, rc_perc), ',' order by rc_id) from "
                       "rateio_conta))");
    }
};

// The term checked by a plan is count × interval days, against the customer's maximum.
TEST_F(LancamentoTitulo, APlanReplacesTheInstalmentsAndAsksWhenItGoesBeyondACustomersTerm)
{
    Novo("100");
    // 3 × 20 = 60 equals the term of 60, so nothing is asked.
    ASSERT_TRUE(l->GerarParcelas(3, QDate(2026, 3, 10), 20, false, 1));
    EXPECT_EQ(Parcelas(), "1 33.34 10/03/2026|2 33.33 30/03/2026|3 33.33 19/04/2026");
    EXPECT_TRUE(perguntas.isEmpty()) << "3 x 20 = 60 days is within the term of 60";

    // One day above the term asks; No keeps what there was.
    resposta = false;
    // 2 × 31 = 62 > 60 asks; the answer No returns false and keeps the three instalments.
    EXPECT_FALSE(l->GerarParcelas(2, QDate(2026, 3, 10), 31, false, 1));
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0], "O prazo dado excede o prazo máximo do cliente.\r\nPrazo dado em cada pracela: 31 dias\r\n"
                            "Quantidade de Parcelas: 2\r\nPrazo calculado : 62 dias\r\nPrazo máximo do cliente: 60 dias");
    EXPECT_EQ(l->QuantidadeParcelas(), 3);

    // A count of 0 removes every instalment.
    EXPECT_TRUE(l->GerarParcelas(0, QDate(2026, 3, 10), 30, false, 1));
    EXPECT_EQ(l->QuantidadeParcelas(), 0);

    // Only customers have a term; a customer without one has 0 days.
    const struct {
        int parceiro;
        int perguntas;
    } parceiros[] = {{60, 0}, {70, 1}};
    for (const auto &p : parceiros) {
        perguntas.clear();
        T()->FieldByName("cprparcod")->SetAsInteger(p.parceiro);
        l->GerarParcelas(1, QDate(2026, 3, 10), 1, false, 1);
        EXPECT_EQ(perguntas.size(), p.perguntas) << p.parceiro;
    }
}

// 0.05 over 6 instalments would leave one of them at zero cents. The plan is refused with the grid
// back in browse and the earlier instalment kept. 0.05 over 5 gives one cent each and passes; an
// interval of 1 day keeps it within the term.
TEST_F(LancamentoTitulo, APlanOfMoreInstalmentsThanCentsIsRefusedAndKeepsTheInstalmentsThereWere)
{
    Novo("0.05");
    ASSERT_TRUE(l->GerarParcelas(1, QDate(2026, 3, 10), 30, false, 1));
    EXPECT_EQ(Falha([&] { l->GerarParcelas(6, QDate(2026, 3, 10), 30, false, 1); }),
              "O valor da parcela deve ser maior que zero.");
    EXPECT_EQ(P()->State(), dsBrowse);
    EXPECT_EQ(Parcelas(), "1 0.05 10/03/2026");
    EXPECT_TRUE(perguntas.isEmpty());
    // Five instalments of one cent each are still a plan.
    ASSERT_TRUE(l->GerarParcelas(5, QDate(2026, 3, 10), 1, false, 1));
    EXPECT_EQ(l->QuantidadeParcelas(), 5);
}

// On a new title, the typed numbers 1, 2, 3 (due March, January, February) are renumbered by due
// date to 1 January, 2 February, 3 March.
TEST_F(LancamentoTitulo, LaunchedInstalmentsAreRenumberedByDueDateOnANewTitleAndAskPastTheTerm)
{
    Novo("60");
    ASSERT_TRUE(l->LancarParcela(1, D("10"), QDate(2026, 3, 10), 1, QDate(2026, 3, 1)));
    ASSERT_TRUE(l->LancarParcela(2, D("20"), QDate(2026, 1, 10), 1, QDate(2026, 3, 1)));
    ASSERT_TRUE(l->LancarParcela(3, D("30"), QDate(2026, 2, 10), 1, QDate(2026, 3, 1)));
    EXPECT_EQ(Parcelas(), "1 20 10/01/2026|2 30 10/02/2026|3 10 10/03/2026");
    // The number of an existing instalment replaces it.
    ASSERT_TRUE(l->LancarParcela(3, D("15"), QDate(2026, 3, 10), 2, QDate(2026, 3, 1)));
    EXPECT_EQ(Parcelas(), "1 20 10/01/2026|2 30 10/02/2026|3 15 10/03/2026");
    EXPECT_TRUE(perguntas.isEmpty());

    // 30/04 is 60 days after the launch on 01/03, 01/05 is 61.
    ASSERT_TRUE(l->LancarParcela(4, D("1"), QDate(2026, 4, 30), 1, QDate(2026, 3, 1)));
    EXPECT_TRUE(perguntas.isEmpty());
    resposta = false;
    EXPECT_FALSE(l->LancarParcela(5, D("1"), QDate(2026, 5, 1), 1, QDate(2026, 3, 1)));
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0], "A data de vencimento excede o prazo máximo para esse cliente.\r\nData de lançamento: "
                            "01/03/2026\r\nData de vencimento: 01/05/2026\r\nPrazo calculado entre as datas: 61 dias\r\n"
                            "Prazo máximo do cliente: 60 dias");
    EXPECT_EQ(l->QuantidadeParcelas(), 4);

    // Each missing value gets its own refusal, thrown through Falha. None of them adds an
    // instalment: the count stays at 4.
    const struct {
        int numero;
        const char *valor;
        int cobranca;
        QString recusa;
    } recusas[] = {
        {0, "1", 1, "Informe o número da parcela."},
        {6, "0", 1, "O valor da parcela deve ser maior que zero."},
        {6, "1", 0, "Informe o tipo de cobrança da parcela."},
    };
    for (const auto &r : recusas)
        EXPECT_EQ(Falha([&] { l->LancarParcela(r.numero, D(r.valor), QDate(2026, 3, 2), r.cobranca, QDate()); }),
                  r.recusa);
    EXPECT_EQ(l->QuantidadeParcelas(), 4);
}

// Two generated instalments of 50, a launched third of 20, then the first edited to 30, so 30 + 50
// + 20 = 100. The 20/05 due date is past the term, but resposta is true, so it is accepted. The
// save writes the title 701, one LA document per instalment (1001 to 1003), a cde link for each,
// and the shares 41 and 42 under title 701.
TEST_F(LancamentoTitulo, SavingWritesTheTitleItsInstalmentsDocumentsAndSharesTogether)
{
    Novo("100");
    ASSERT_TRUE(l->GerarParcelas(2, QDate(2026, 3, 10), 30, false, 1));
    ASSERT_TRUE(l->LancarParcela(3, D("20"), QDate(2026, 5, 20), 2, QDate(2026, 3, 1)));
    P()->First();
    P()->Edit();
    P()->FieldByName("cprpgv")->SetAsDecimal(D("30"));
    P()->Post();
    Rateio(8, "60");
    Rateio(9, "40");
    // 60% and 40% of the total 100 give 100.
    EXPECT_EQ(l->TotalizarRateio().Valor.toString(), "100");
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");
    EXPECT_EQ(Gravado(),
              "701 CRO MA 3 100 / 1 E 1 30,2 E 2 50,3 E 3 20 / "
              "1001 LA CRO 30 4455 1 50 1,1002 LA CRO 50 4455 2 50 1,1003 LA CRO 20 4455 3 2026-05-20 50 1 / "
              "1001 LA 101,1002 LA 101,1003 LA 101 / 701 1 1001,701 2 1002,701 3 1003 / "
              "41 701 10 1 8 60,42 701 10 1 9 40");
    // The screen shows the saved title for browsing.
    EXPECT_EQ(T()->State(), dsBrowse);
    EXPECT_EQ(T()->FieldByName("cprcod")->AsInteger(), 701);
    EXPECT_EQ(l->QueryRateio.RecordCount(), 2);
}

// The shares must total either nothing or exactly 100%. 50, or 60 + 39.99, is refused.
TEST_F(LancamentoTitulo, SharesMustTotalNothingOrAHundredPercent)
{
    const struct {
        std::vector<const char *> percentuais;
        bool grava;
    } casos[] = {{{}, true}, {{"60", "40"}, true}, {{"50"}, false}, {{"60", "39.99"}, false}};
    for (const auto &c : casos) {
        // Clears the tables so that each case saves a fresh title.
        tdb.exec("delete from cprpg; delete from cpr; delete from rateio_conta");
        Novo("100");
        l->LancarParcela(1, D("100"), QDate(2026, 3, 10), 1, QDate(2026, 3, 1));
        for (const char *p : c.percentuais)
            Rateio(8, p);
        EXPECT_EQ(Falha([&] { l->Gravar(); }), c.grava ? "" : "O Rateio não está totalizando 100%");
        // A refused save leaves the title in insert; it is cancelled so that the next Novo can
        // start.
        if (!c.grava)
            T()->Cancel();
        // Discards this case's share rows, saved or not, so the next case starts with none.
        l->QueryRateio.CancelUpdates();
    }

    // A typed amount is a share of the total; without a total it cannot be.
    Novo("1000");
    l->NovoRateio();
    l->QueryRateio.FieldByName("rc_cc_id")->SetAsInteger(8);
    // A typed amount of 250 against a total of 1000 is turned into 25%, and the amount itself is
    // kept in the share's "valor" field.
    l->ValorRateioAlterado(D("250"));
    EXPECT_EQ(l->QueryRateio.FieldByName("rc_perc")->AsDecimal().toString(), "25");
    EXPECT_EQ(l->QueryRateio.FieldByName("valor")->AsDecimal().toString(), "250");
    // A share needs its cost centre.
    l->QueryRateio.FieldByName("rc_cc_id")->Clear();
    EXPECT_EQ(Falha([&] { l->QueryRateio.Post(); }), "Informe o Centro de Custo");
    l->QueryRateio.Cancel();
    T()->Cancel();
    // Setting the total and then cancelling leaves no saved total. The title opened next by Novo()
    // therefore has none, and typing a share amount is refused.
    Novo("1");
    T()->FieldByName("cprvt")->SetAsDecimal(D("1000"));
    T()->Cancel();
    l->Novo();
    l->NovoRateio();
    EXPECT_EQ(Falha([&] { l->ValorRateioAlterado(D("250")); }),
              "Informe o valor total da conta antes do valor do rateio.");
}

// A trigger refuses every share row, so the save fails after the title, instalments and documents
// were written.
TEST_F(LancamentoTitulo, AFailureWhileTheSharesAreWrittenLeavesNothingAndTheSaveCanBeRepeated)
{
    tdb.exec("create function tst_recusa() returns trigger language plpgsql as $$ begin raise exception 'rateio "
             "recusado'; end $$; create trigger tst_recusa before insert on rateio_conta for each row execute "
             "function tst_recusa()");
    Novo("100");
    l->GerarParcelas(2, QDate(2026, 3, 10), 30, false, 1);
    Rateio(8, "100");
    EXPECT_TRUE(Falha([&] { l->Gravar(); }).contains("rateio recusado"));
    // Nothing of the failed save stays in the database.
    EXPECT_EQ(Gravado(), "");
    EXPECT_EQ(l->QuantidadeParcelas(), 2);
    // The screen keeps its pending rows and the insert state. The code drawn for the title, 701,
    // stays with the row.
    EXPECT_TRUE(T()->UpdatesPending());
    // Still new, with the code its post drew for the next attempt.
    EXPECT_EQ(T()->State(), dsInsert);
    EXPECT_EQ(T()->FieldByName("cprcod")->AsInteger(), 701);

    tdb.exec("drop trigger tst_recusa on rateio_conta");
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");
    // The retry saves under the same 701: the sequence's last value is still 701, so no second
    // code was drawn.
    EXPECT_EQ(noBanco("select concat_ws(' ', (select string_agg(cprcod::text, ',') from cpr), (select count(*) from "
                      "cprpg), (select count(*) from doc), (select count(*) from cde), (select string_agg(rc_cprcod::text, "
                      "',') from rateio_conta), (select last_value from seq_cpr10))"),
              "701 2 2 2 701 701");
}

// The first save of partner 50's document 4455 series "1" passes. The identical second one calls
// AceitaDuplicado with the description. No aborts the save and leaves the title in insert; Yes
// saves it as 702.
TEST_F(LancamentoTitulo, ADuplicateIsAskedAndSavedOnlyOnYes)
{
    Novo("100");
    l->LancarParcela(1, D("100"), QDate(2026, 3, 10), 1, QDate(2026, 3, 1));
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");

    QStringList textos;
    bool lancar = false;
    l->Titulo->AceitaDuplicado = [&](const QString &t) {
        textos << t;
        return lancar;
    };
    Novo("100");
    l->LancarParcela(1, D("100"), QDate(2026, 3, 10), 1, QDate(2026, 3, 1));
    EXPECT_EQ(Falha([&] { l->Gravar(); }), "Operation aborted");
    EXPECT_EQ(T()->State(), dsInsert);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].startsWith("Já existe um lançamento com essas mesmas caracteristicas.\r\nParceiro: 50"));
    lancar = true;
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");
    EXPECT_EQ(noBanco("select string_agg(cprcod::text, ',' order by cprcod) from cpr"), "701,702");
}

// Deleting cancels instalments and documents but keeps the title row.
TEST_F(LancamentoTitulo, DeletionCancelsInstalmentsAndDocumentsTogetherUnlessOneIsWrittenOff)
{
    Novo("100");
    l->GerarParcelas(2, QDate(2026, 3, 10), 30, false, 1);
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");
    // Gives the documents an existing note, so that the deletion's appended note can be seen after
    // it.
    tdb.exec("update doc set docobs = 'OBS'");
    const QString antes = Gravado();

    // A document settled in any way (written off, advanced, in custody)
    // refuses the whole deletion: its money is in the cash.
    for (const char *status : {"BA", "AN", "CS"}) {
        SCOPED_TRACE(status);
        // Each settled state refuses the whole deletion. The document is put back to LA after each
        // try, and Gravado() shows nothing changed.
        tdb.exec(QStringLiteral("update doc set docsta = '%1' where doccod = 1002").arg(QLatin1String(status)));
        EXPECT_EQ(Falha([&] { l->Excluir(); }),
                  "Exclusão cancelada!\r\nEsta conta possui parcelas que já foram baixadas; primeiro, deve-se "
                  "estornar a baixa destas parcelas !");
        tdb.exec("update doc set docsta = 'LA' where doccod = 1002");
        EXPECT_EQ(Gravado(), antes);
    }

    // A failure on the last statement undoes the first two.
    tdb.exec("create function tst_recusa() returns trigger language plpgsql as $$ begin raise exception 'parcela "
             "recusada'; end $$; create trigger tst_recusa before update on cprpg for each row execute function "
             "tst_recusa()");
    // The trigger fails the instalment update after the documents' updates; all of it is rolled
    // back.
    EXPECT_TRUE(Falha([&] { l->Excluir(); }).contains("parcela recusada"));
    EXPECT_EQ(Gravado(), antes);
    tdb.exec("drop trigger tst_recusa on cprpg");

    ASSERT_EQ(Falha([&] { l->Excluir(); }), "");
    // Instalments become X. Documents become EX with the note appended to "OBS", and each
    // document's history gains an EX row beside its LA row.
    EXPECT_EQ(noBanco("select concat_ws(' / ', (select count(*) from cpr), (select string_agg(cprpgsta, ',') from "
                      "cprpg), (select string_agg(docsta || ' ' || docobs, ',' order by doccod) from doc), (select "
                      "string_agg(docsdoccod || docsdocsta, ',' order by docsdoccod, docsdocsta) from docs))"),
              "1 / X,X / EX OBS * Documento excluído pela tela Manutenção de contas,EX OBS * Documento excluído pela "
              "tela Manutenção de contas / 1001EX,1001LA,1002EX,1002LA");
    // The instalments are gone from the grid; the title stays.
    EXPECT_EQ(l->QuantidadeParcelas(), 0);
    EXPECT_EQ(T()->FieldByName("cprcod")->AsInteger(), 701);
}

// A second connection holds document 1001's row lock with an uncommitted write-off. The thread
// commits only once tdb is seen waiting on a lock. The deletion must therefore wait for that row
// and read BA after the commit, and it refuses.
TEST_F(LancamentoTitulo, ADeletionWaitsForAWriteOffUnderWayAndThenRefuses)
{
    Novo("100");
    l->GerarParcelas(2, QDate(2026, 3, 10), 30, false, 1);
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");
    const QString antes = Gravado();
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("update doc set docsta = 'BA' where doccod = 1001"));
    std::thread baixa([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    const QString recusa = Falha([&] { l->Excluir(); });
    baixa.join();
    EXPECT_TRUE(recusa.startsWith("Exclusão cancelada!")) << recusa.toStdString();
    // The only change is the other connection's committed status of 1001.
    EXPECT_EQ(Gravado(), QString(antes).replace("1001 LA CRO", "1001 BA CRO"));
}

// An edited title of the receivable entry screen: its documents are in
// awaiting compensation ('AC'), the state in which a title may be edited.
struct EdicaoTitulo : LancamentoTitulo {
    // ManterDocumentos is set before the first save. The saved documents are moved to AC, and the
    // title is reopened with Abre(701, 10) and put in edit, as the entry screen does.
    EdicaoTitulo()
    {
        l->ManterDocumentos = true;
        Novo("100");
        l->GerarParcelas(2, QDate(2026, 3, 10), 30, false, 1);
        EXPECT_EQ(Falha([&] { l->Gravar(); }), "");
        tdb.exec("update doc set docsta = 'AC'");
        l->Abre(701, 10);
        T()->Edit();
    }
};

// A save without changes writes nothing. Changing instalment 2's amount and due date renews 1002
// (RN, with its RN history row) and adds 1003 (LA). cde then links instalment 2 to both 1002 and
// 1003. 1002's due date 09/04 is 10/03 + 30 days.
TEST_F(EdicaoTitulo, OnlyAChangedInstalmentGetsANewDocument)
{
    // Unchanged: nothing written.
    const QString antes = Gravado();
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");
    EXPECT_EQ(Gravado(), antes);

    T()->Edit();
    ASSERT_TRUE(l->LancarParcela(2, D("50"), QDate(2026, 4, 15), 1, QDate(2026, 2, 27)));
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doccod, docsta, docdvenc), ',' order by doccod) from doc"),
              "1001 AC 2026-03-10,1002 RN 2026-04-09,1003 LA 2026-04-15");
    EXPECT_EQ(noBanco("select string_agg(docsdoccod || docsdocsta, ',' order by docsdoccod, docsdocsta) from docs"),
              "1001LA,1002LA,1002RN,1003LA");
    EXPECT_EQ(noBanco("select string_agg(cdecprpgcod || ' ' || cdedoccod, ',' order by cdedoccod) from cde"),
              "1 1001,2 1002,2 1003");
}

// The deleted instalment's document takes its own movement out with it,
// not a transfer half that carries the same number in cxmvdoccod (a
// transfer keeps its other half's movement code there).
TEST_F(EdicaoTitulo, ADeletedInstalmentTakesItsDocumentOutAndThePartnerFollowsTheTitle)
{
    // Movement 801 and the TR movement 6002 both carry 1002 in the last argument.
    Movimento(801, 1, "BR", 1, "50", "2026-03-25", 10, 1002);
    Movimento(6002, 1, "TR", 4, "40", "2026-03-25", 10, 1002);
    // Instalment 1 now carries 100 in place of 50, so its document 1001 is renewed and 1003 is
    // created.
    ASSERT_TRUE(l->LancarParcela(1, D("100"), QDate(2026, 3, 10), 1, QDate(2026, 2, 27)));
    ASSERT_TRUE(l->LocalizaParcela(2));
    l->ExcluirParcela();
    // The partner change reaches every document, including the one being excluded.
    T()->FieldByName("cprparcod")->SetAsInteger(60);
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doccod, docsta, docdevparcod, docobs), ',' order by doccod) "
                      "from doc"),
              "1001 RN 60,1002 EX 60,1003 LA 60");
    EXPECT_EQ(noBanco("select string_agg(cdecprpgcod || ' ' || cdedoccod, ',' order by cdedoccod) from cde"),
              "1 1001,1 1003");
    // Only 801 is cancelled (X) and gains a second history row; 6002 stays B with its one row.
    EXPECT_EQ(noBanco("select string_agg(cxmvcod || ' ' || cxmvsta || ' ' || (select count(*) from cxmvs where "
                      "cxmvscxmvcod = cxmvcod), ',' order by cxmvcod) from cxmv"),
              "801 X 2,6002 B 1");
}

// Both documents paid in one group payment of 100 and the group reversed:
// each reversal's counter-posting gave back its part, and the cash is back
// at nothing. Deleting instalment 2 (and replacing instalment 1) leaves the
// cash so: a reversal's counter-posting is not the document's money to
// cancel, and neither is the payment it gave back.
TEST_F(EdicaoTitulo, AnInstalmentDeletedAfterItsGroupWasReversedLeavesTheCashAsItIs)
{
    const QString caixa = QStringLiteral("select round(coalesce(sum(cxmv_vlnat), 0), 2) from sd.vw_cxmv where "
                                         "cxmv_cx_cod = 1");
    // Movement 850 of 100 is the group payment of both documents. The documents are then marked BA
    // on it, and EstornaBaixas reverses both on 27/03, which brings the cash back to 0.00.
    Movimento(850, 1, "BR", 1, "100", "2026-03-25");
    tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-25 10:00', docdpag = '2026-03-25' where doccod in "
             "(1001, 1002); update doc set doccxmvcod = 850 where doccod in (1001, 1002)");
    kv::EstornaBaixas(&dono, {{1001, 10}, {1002, 10}}, QDateTime(QDate(2026, 3, 27), QTime(9, 0)));
    EXPECT_EQ(noBanco(caixa), "0.00");
    ASSERT_TRUE(l->LancarParcela(1, D("100"), QDate(2026, 3, 10), 1, QDate(2026, 2, 27)));
    ASSERT_TRUE(l->LocalizaParcela(2));
    l->ExcluirParcela();
    ASSERT_EQ(Falha([&] { l->Gravar(); }), "");
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc"), "1001RN 1002EX 1003LA");
    EXPECT_EQ(noBanco(caixa), "0.00");
    // After the save, the cash is still zero. The rows are still the group movement without a
    // document (CB) and one DB per document.
    EXPECT_EQ(noBanco("select string_agg(coalesce(cxmvdoccod::text, '-') || cxmvtipo || cxmvsta, ' ' order by "
                      "coalesce(cxmvdoccod, 0)) from cxmv"),
              "-CB 1001DB 1002DB");
}

// While the title is edited, both its documents are put in custody in one
// credit of 100 (the custody's grouped movement): deleting instalment 2
// would cancel its document with its 50 still in that movement, which no
// reversal could give back then. The save is refused and nothing moves.
TEST_F(EdicaoTitulo, AnInstalmentOfATitleSettledInAGroupIsNotDeleted)
{
    const QString caixa = QStringLiteral("select round(coalesce(sum(cxmv_vlnat), 0), 2) from sd.vw_cxmv where "
                                         "cxmv_cx_cod = 1");
    Movimento(850, 1, "BR", 1, "100", "2026-03-25");
    // Both documents sit in custody on the one movement 850.
    tdb.exec("update doc set docsta = 'CS', doccxmvcod = 850 where doccod in (1001, 1002)");
    ASSERT_TRUE(l->LancarParcela(1, D("100"), QDate(2026, 3, 10), 1, QDate(2026, 2, 27)));
    ASSERT_TRUE(l->LocalizaParcela(2));
    l->ExcluirParcela();
    const QString antes = Gravado();
    // The instalment deletion is refused at save. The database, the cash of 100 and the custody
    // link all stay as they were.
    EXPECT_EQ(Falha([&] { l->Gravar(); }), "Esta conta possui parcelas que já foram efetivadas! Não é possivel "
                                           "alterar as parcelas que já foram efetivadas.");
    EXPECT_EQ(Gravado(), antes);
    EXPECT_EQ(noBanco(caixa), "100.00");
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta || coalesce(doccxmvcod::text, '-'), ' ' order by doccod) "
                      "from doc"),
              "1001CS850 1002CS850");
}

// The edit changes instalment 2, whose document 1002 must be renewed.
TEST_F(EdicaoTitulo, ADocumentWrittenOffMeanwhileByAnotherWorkstationStopsTheSave)
{
    ASSERT_TRUE(l->LancarParcela(2, D("50"), QDate(2026, 4, 15), 1, QDate(2026, 2, 27)));
    const QString antes = Gravado();
    // The other workstation writes document 1002 off in a transaction it
    // commits only once this save waits for it.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("update doc set docsta = 'BA' where doccod = 1002"));
    std::thread baixa([&] {
        kv::test::waitForLockWaiter(tdb);
        outra.Commit();
    });
    const QString recusa = Falha([&] { l->Gravar(); });
    baixa.join();
    EXPECT_EQ(recusa, "Esta conta possui parcelas que já foram efetivadas! Não é possivel alterar as parcelas que já "
                      "foram efetivadas.");
    // Only the other workstation's write-off is in the database; nothing of this save is.
    EXPECT_EQ(Gravado(), QString(antes).replace("1002 AC CRO", "1002 BA CRO"));
}

} // namespace
