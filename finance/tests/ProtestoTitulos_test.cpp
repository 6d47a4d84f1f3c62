// Protest of receivable documents and the return of documents in a protest
// state: the refusals that write nothing, the exact columns written and
// cleared, the whole-or-nothing saves, and two workstations returning one
// document.

#include "finance/receivables/ProtestoTitulos.h"

#include "core/TControleTransacao.h"
#include "finance/tests/ApoioReceber.h"
#include "finance/tests/VisualizadorFalso.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::LinhaEstornoProtesto;
using kv::LinhaProtesto;

// Fixture with two open documents, 901 and 902, and a portfolio 4 that every complete protest row
// names; 902 is moved to portfolio 3 first, so a saved protest visibly moves it to 4.
struct ProtestoDocumentos : ::testing::Test, kv::test::BancoReceber {
    // Passed as the first argument to the save and undo calls made by workstation A in these
    // tests.
    QObject dono;

    ProtestoDocumentos()
    {
        Documento(901, "LA", 2, "100");
        Documento(902, "LA", 2, "50");
        tdb.exec("insert into carteiras (cart_codigo, cart_descricao) values (4, 'CARTEIRA SIMPLES');"
                 "update doc set doc_cart_codigo = 3 where doccod = 902");
    }

    // Every column of the documents, to compare what a step changed.
    QString Documentos(const char *semColunas = "") const
    {
        // Each row becomes its JSON minus the quoted column names in semColunas, joined in doccod
        // order, so two snapshots differ only where a kept column changed.
        return noBanco(QStringLiteral("select string_agg((to_jsonb(d) - array[%1]::text[])::text, ' | ' order by "
                                      "doccod) from doc d")
                           .arg(QString::fromLatin1(semColunas)));
    }
    QString Protesto() const
    {
        // concat_ws skips nulls, so cleared protest columns drop out of the string: an undone
        // document reads "902 4 LA", with only its code, portfolio and status.
        return noBanco("select string_agg(concat_ws(' ', doccod, doc_valor_protesto, doc_orgao_protesto, "
                       "docprotestodt::date, docprotestousuparcod, doc_cart_codigo, docsta), ' | ' order by doccod) "
                       "from doc");
    }
    // A row that passes every check, with partner, value, protest amount 12.5, office, date and
    // portfolio 4 all set; the refusal cases remove fields from it.
    static LinhaProtesto Completa(int documento, const char *valor)
    {
        LinhaProtesto l;
        l.Documento = documento;
        l.Parceiro = QStringLiteral("CLIENTE CINQUENTA");
        l.Valor = Decimal::fromString(QString::fromLatin1(valor));
        l.ValorProtesto = Decimal::fromString(QStringLiteral("12.5"));
        l.Orgao = QStringLiteral("CARTORIO 1");
        l.DataProtesto = QDate(2026, 4, 2);
        l.Carteira = 4;
        return l;
    }
};

TEST_F(ProtestoDocumentos, AMarkedRowMissingProtestDataIsRefusedNamingThePartnerAndEachFieldAndNothingIsWritten)
{
    // Each case removes fields from 902's row and gives the exact lines the refusal must list for
    // them, in field order.
    struct Caso {
        const char *nome;
        void (*tira)(LinhaProtesto &);
        const char *campos;
    };
    const Caso casos[] = {
        {"portfolio", [](LinhaProtesto &l) { l.Carteira.reset(); }, "\n      -informe o campo: Cód.Carteira"},
        {"date", [](LinhaProtesto &l) { l.DataProtesto.reset(); }, "\n      -informe o campo: Dt.Protesto"},
        {"amount and office",
         [](LinhaProtesto &l) {
             l.ValorProtesto.reset();
             // Two spaces count as a missing office, just as an unset amount does.
             l.Orgao = QStringLiteral("  ");
         },
         "\n      -informe o campo: Vl.Protesto\n      -informe o campo: Órgão.Protesto"},
    };
    // Taken once before all cases: every refused attempt must leave every column as it was.
    const QString antes = Documentos();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // 901 stays complete, so the refusal names only the failing row's partner, and the
        // unchanged snapshot shows that 901 was not written alone either.
        LinhaProtesto falha = Completa(902, "50");
        c.tira(falha);
        const QString esperado = QStringLiteral("\n* Na linha \"CLIENTE CINQUENTA\":") + QString::fromUtf8(c.campos);
        // FaltasProtesto and the failure of GravaProtesto must give the identical text for the
        // same rows.
        EXPECT_EQ(kv::FaltasProtesto({Completa(901, "100"), falha}), esperado);
        EXPECT_EQ(Falha([&] { kv::GravaProtesto(&dono, {Completa(901, "100"), falha}, 101); }), esperado);
        EXPECT_EQ(Documentos(), antes);
    }
    // An empty selection gets its own message and also writes nothing.
    EXPECT_EQ(Falha([&] { kv::GravaProtesto(&dono, {}, 101); }), "Selecione ao menos um título.");
    EXPECT_EQ(Documentos(), antes);
    // No transaction is left with an owner after any of the refusals.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(ProtestoDocumentos, AProtestWritesExactlyItsFiveColumnsAndTheUndoClearsFourKeepingPortfolioAndStatus)
{
    // The five columns a protest may write, quoted as JSON keys for Documentos to remove.
    const char *cinco = "'doc_valor_protesto','doc_orgao_protesto','docprotestodt','docprotestousuparcod',"
                        "'doc_cart_codigo'";
    // Every other column, which both the protest and its undo must leave untouched.
    const QString resto = Documentos(cinco);
    kv::GravaProtesto(&dono, {Completa(901, "100"), Completa(902, "50")}, 101);
    EXPECT_EQ(Documentos(cinco), resto);
    // Both rows carry amount 12.5, the office, the date, 101 taken from GravaProtesto's last
    // argument, and portfolio 4; 902 moved from 3 to 4 and both stay LA.
    EXPECT_EQ(Protesto(), "901 12.5 CARTORIO 1 2026-04-02 101 4 LA | 902 12.5 CARTORIO 1 2026-04-02 101 4 LA");

    // Only 902 is undone; 901 must keep its protest.
    kv::EstornaProtesto(&dono, {902});
    EXPECT_EQ(Documentos(cinco), resto);
    // Amount, office, date and user of 902 are now null and vanish from the string, while
    // portfolio 4 and status LA survive the undo.
    EXPECT_EQ(Protesto(), "901 12.5 CARTORIO 1 2026-04-02 101 4 LA | 902 4 LA");
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(ProtestoDocumentos, AFailureOnTheSecondDocumentLeavesTheFirstUnprotested)
{
    // The trigger raises on any update of 902, listed after 901; the whole save must roll back, so
    // 901 keeps no protest either.
    tdb.exec("create function falha_doc() returns trigger language plpgsql as $$ begin if new.doccod = 902 then "
             "raise exception 'falha no protesto'; end if; return new; end $$; create trigger falha_doc before "
             "update on doc for each row execute function falha_doc()");
    const QString antes = Documentos();
    // Falha returns the failure text, which carries the trigger's message.
    EXPECT_TRUE(Falha([&] { kv::GravaProtesto(&dono, {Completa(901, "100"), Completa(902, "50")}, 101); })
                    .contains("falha no protesto"));
    EXPECT_EQ(Documentos(), antes);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

// Listed open, 902 is written off at another workstation before the
// protest is saved: no protest lands on a settled document.
TEST_F(ProtestoDocumentos, ADocumentWrittenOffSinceTheListIsNotProtested)
{
    // Each settled status in turn on 902; only BA also gets a timestamp in docdbai, the others get
    // null from the case expression.
    for (const char *status : {"BA", "RN", "EX"}) {
        SCOPED_TRACE(status);
        // Changed straight in the database, after the rows to protest were built.
        tdb.exec(QStringLiteral("update doc set docsta = '%1', docdbai = case when '%1' = 'BA' then "
                                "timestamp '2026-04-01 09:00' end where doccod = 902")
                     .arg(QLatin1String(status)));
        const QString antes = Documentos();
        // The refusal names 902, and the unchanged snapshot shows 901, listed with it, was not
        // protested either.
        EXPECT_EQ(Falha([&] { kv::GravaProtesto(&dono, {Completa(901, "100"), Completa(902, "50")}, 101); }),
                  "O documento 902 não está mais em aberto e não pode ser protestado.");
        EXPECT_EQ(Documentos(), antes);
    }
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(ProtestoDocumentos, TheLetterReceivesZeroAndTheMarkedCodesInOrder)
{
    // Records the arguments of the report call instead of opening a viewer.
    kv::test::VisualizadorFalso visualizador;
    kv::ImprimeCartaProtesto({15, 27});
    // The marked codes follow a leading 0, in the order given: {15, 27} becomes "0,15,27".
    EXPECT_EQ(visualizador.Argumentos(),
              QStringList({"relatorios/th_carta_protesto", "VIS", "N", "P_USU=101", "P_DOCCOD=0,15,27"}));
    // An empty selection is refused before any report call.
    EXPECT_EQ(Falha([] { kv::ImprimeCartaProtesto({}); }), "Selecione ao menos um título.");
}

// Adds 903 to 905 and rewrites the docs history so each protest state has a known posted row to
// return to.
struct EstadosProtesto : ProtestoDocumentos {
    EstadosProtesto()
    {
        // One document in each protest state, each with its 'LA' row of
        // 10/03 by user 55 and a later row of its state; 904 has no 'LA'
        // row at all; 905 is open and is never touched.
        Documento(903, "LA", 2, "30");
        // Created as NE and its docs rows deleted below, so it keeps only the NE row inserted
        // afterwards and has no LA row.
        Documento(904, "NE", 2, "40");
        Documento(905, "LA", 2, "60");
        // 901 is EP, 902 PT, 903 NE; every LA history row gets 10/03 15:30 and user 55, which a
        // return must restore. 902 also holds EP, PT and a later BA row.
        tdb.exec("update doc set docsta = 'EP' where doccod = 901; update doc set docsta = 'PT' where doccod = 902;"
                 "update doc set docsta = 'NE' where doccod = 903;"
                 "update docs set docsd = '2026-03-10 15:30', docsfunparcod = 55 where docsdocsta = 'LA';"
                 "delete from docs where docsdoccod = 904;"
                 "insert into docs values (10, 901, 'EP', '2026-03-12 09:00', 101), (10, 902, 'EP', '2026-03-11', 101),"
                 "  (10, 902, 'PT', '2026-03-12', 101), (10, 902, 'BA', '2026-03-13', 101),"
                 "  (10, 903, 'NE', '2026-03-12', 101), (10, 904, 'NE', '2026-03-12', 101)");
    }
    // A row for EstornaEstadosProtesto in company 10; only marked rows change state.
    static LinhaEstornoProtesto Linha(int documento, bool marcada)
    {
        LinhaEstornoProtesto l;
        l.Documento = documento;
        l.Empresa = 10;
        l.Marcada = marcada;
        l.Valor = Decimal(10);
        return l;
    }
    QString Historico() const
    {
        // One token per history row, code then trimmed status, ordered by document and date, as in
        // "902BA".
        return noBanco("select string_agg(docsdoccod || trim(docsdocsta), ' ' order by docsdoccod, docsd) from docs");
    }
    QString Estados() const
    {
        // Status, status date and user of each document, for checking what a return restored.
        return noBanco("select string_agg(concat_ws(' ', doccod, docsta, docdsta, docfunparcod), ' | ' order by "
                       "doccod) from doc");
    }
};

TEST_F(EstadosProtesto, EachProtestStateReturnsToPostedWithItsPostedRowsDayAndUserAndLosesItsProtestRows)
{
    kv::EstornaEstadosProtesto(&dono, {Linha(901, true), Linha(902, true), Linha(903, true), Linha(904, true)});
    // 901 to 903 take the LA row's day at midnight, dropping 15:30, and user 55; 904, with no LA
    // row, gets 1500-01-01 and user 0; 905 is untouched.
    EXPECT_EQ(Estados(), "901 LA 2026-03-10 00:00:00 55 | 902 LA 2026-03-10 00:00:00 55 | "
                         "903 LA 2026-03-10 00:00:00 55 | 904 LA 1500-01-01 00:00:00 0 | 905 LA 2026-03-01 10:00:00");
    // The EP, PT and NE rows are gone; 902's BA row stays, as do the LA rows.
    EXPECT_EQ(Historico(), "901LA 902LA 902BA 903LA 905LA");
}

TEST_F(EstadosProtesto, UnmarkedRowsKeepTheirStateButTheirEditedProtestDataIsWritten)
{
    // Unmarked, but with a new protest amount and office.
    auto editada = Linha(902, false);
    editada.ValorProtesto = Decimal(7);
    editada.Orgao = QStringLiteral("CARTORIO 2");
    kv::EstornaEstadosProtesto(&dono, {Linha(901, true), editada});
    // 902 stays PT yet takes amount 7 and CARTORIO 2, while the marked 901 returns to LA in the
    // same call.
    EXPECT_EQ(noBanco("select concat_ws(' ', docsta, doc_valor_protesto, doc_orgao_protesto) from doc "
                      "where doccod = 902"),
              "PT 7 CARTORIO 2");
    EXPECT_EQ(noBanco("select docsta from doc where doccod = 901"), "LA");

    const QString antes = Estados() + Historico();
    // A batch whose only row is unmarked is refused although it holds a row, and nothing changes.
    EXPECT_EQ(Falha([&] { kv::EstornaEstadosProtesto(&dono, {Linha(902, false)}); }),
              "Selecione ao menos um documento.");
    EXPECT_EQ(Estados() + Historico(), antes);
}

TEST_F(EstadosProtesto, AFailedDeletionKeepsTheStatesAndTheHistory)
{
    // The trigger raises when 902's history rows are deleted; 901, marked in the same call, must
    // keep its state and history too.
    tdb.exec("create function falha_docs() returns trigger language plpgsql as $$ begin if old.docsdoccod = 902 then "
             "raise exception 'falha no historico'; end if; return old; end $$; create trigger falha_docs before "
             "delete on docs for each row execute function falha_docs()");
    const QString antes = Estados() + Historico();
    EXPECT_TRUE(Falha([&] { kv::EstornaEstadosProtesto(&dono, {Linha(901, true), Linha(902, true)}); })
                    .contains("falha no historico"));
    EXPECT_EQ(Estados() + Historico(), antes);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(EstadosProtesto, TwoWorkstationsReturningOneDocumentReturnItOnce)
{
    // B returns 902 first; A's batch holding 902 runs while B finishes and finds it out of
    // protest.
    kv::test::SegundaEstacao b(*this);
    QObject donoB;
    b.emB([&] { kv::EstornaEstadosProtesto(&donoB, {Linha(902, true)}); });
    const QString recusa =
        b.emAEnquantoBTermina([&] { kv::EstornaEstadosProtesto(&dono, {Linha(901, true), Linha(902, true)}); });
    // The message names the document that B had already returned.
    EXPECT_EQ(recusa, "O documento 902 não está mais em estado de protesto.");
    // A's whole batch was undone: 901 is still in protest.
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc where doccod < 903"),
              "901EP 902LA");
}

} // namespace
