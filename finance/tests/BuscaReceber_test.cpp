// The receivables search: its statement keeps cancelled instalments and
// other title kinds out, searches and orders by the column chosen, binds
// what the user typed, and refuses a typed number that is none.

#include "finance/receivables/BuscaReceber.h"

#include "core/FormBusca.h"
#include "core/SqlHelpers.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"

#include <gtest/gtest.h>

namespace {

// The base statement allows any date and has its search parameter at position 0 in `p`.
TEST(AlteraSQLReceber, MovesTheSearchAndTheFirstOrderingKeyToTheColumnsExpression)
{
    QVariantList p;
    const QString base = kv::SqlBuscaReceber({.QualquerData = true}, p);
    // Each case pairs a search column with the expression it must be replaced by, both in WHERE
    // and in the first ORDER BY key.
    const struct {
        const char *campo;
        const char *expressao;
    } casos[] = {
        {"razao", "PARDES"},
        {"valor_parcela", "ROUND(CPRPGV,2)"},
        {"cprobs", "CAST(CPROBS AS VARCHAR(250))"},
        {"cprcod", "CPRCOD"},
        {"cprdocnum", "CAST(CPRDOCNUM||CASE WHEN COALESCE(CPRPGPARC,'')='' THEN '' ELSE CAST('-'||COALESCE(CPRPGPARC,'') "
                      "AS VARCHAR) END AS VARCHAR(20))"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        const QString e = QString::fromLatin1(c.expressao);
        // Applied twice, as a second column change does.
        for (const QString &sql : {kv::AlteraSQL(base, QString::fromLatin1(c.campo)),
                                   kv::AlteraSQL(kv::AlteraSQL(base, QStringLiteral("razao")), QString::fromLatin1(c.campo))}) {
            // The search compares the upper-cased expression, cast to varchar(254), with parameter
            // :0.
            EXPECT_TRUE(sql.contains(QStringLiteral("WHERE UPPER(cast(") + e + QStringLiteral(" as varchar(254))) LIKE :0")))
                << sql.toStdString();
            // Ordering is descending by the same expression, capped at 200 rows and ending in a
            // space.
            EXPECT_TRUE(sql.endsWith(QStringLiteral("ORDER BY ") + e + QStringLiteral(" DESC LIMIT 200 ")))
                << sql.toStdString();
            // A single LIKE after two changes shows the second change replaced the first instead
            // of adding to it.
            EXPECT_EQ(sql.count(QStringLiteral("LIKE")), 1);
        }
    }
}

// Company 10 has titles 120 to 123, and company 20 has title 12. 120's second instalment is
// cancelled ('X'), 122 is a 'CPO' title, 121's instalment number is empty and its our-number is
// '45', and partner 62's name holds a quote and a "%".
struct BuscaTitulos : ::testing::Test, kv::test::BancoReceber {
    BuscaTitulos()
    {
        tdb.exec(R"(insert into par (parcod, pardes, parfan) values (60, 'CASA NOVA LTDA', 'NOVA'),
                      (61, 'CASA VELHA', 'VELHA'), (63, 'CASA AZUL', 'AZUL'), (62, 'O''BRIEN 50% ALIMENTOS', 'OBRIEN');
                    insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, cprvt, cprdlan,
                                     cpr_notafiscal, cprfunparcod) values
                      (10, 120, 'CRO', 60, 777, '1', 100, '2026-03-02', '777', 101),
                      (10, 121, 'CRC', 61, 778, '1', 50, '2026-03-05', '00778', 101),
                      (10, 122, 'CPO', 60, 779, '1', 80, '2026-03-05', '779', 101),
                      (10, 123, 'CRO', 62, 780, '1', 30, '2026-03-06', '780', 101),
                      (20, 12, 'CRO', 63, 781, '1', 10, '2026-03-06', '781', 101);
                    insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta,
                                       cprpgdvenc, cprpgparc, cprpgnn) values
                      (10, 120, 1, 60, 1, 'E', '2026-04-01', '1', '0045'), (10, 120, 2, 40, 2, 'X', '2026-05-01', '2', null),
                      (10, 121, 1, 50, 2, 'E', '2026-04-10', '', '45'), (10, 122, 1, 80, 1, 'E', '2026-04-01', '1', null),
                      (10, 123, 1, 30, 3, 'E', '2026-04-20', '1', null), (20, 12, 1, 10, 1, 'E', '2026-04-20', '1', null);)");
    }

    // "title-instalment label" of every row, in the list's order.
    QString Lista(const kv::FiltroBuscaReceber &f, const QString &campo = QString(), const QString &padrao = "%")
    {
        QVariantList p;
        QString sql = kv::SqlBuscaReceber(f, p);
        if (!campo.isEmpty())
            sql = kv::AlteraSQL(sql, campo);
        // The pattern goes into parameter 0, the one the search binds; the default "%" matches
        // every row.
        p[0] = padrao;
        auto q = AbreConsulta(sql, p);
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName("cprdocnum")->AsString();
        return linhas.join(u' ');
    }
};

TEST_F(BuscaTitulos, ListsLiveReceivableInstalmentsByTheFilterAndTheSearchColumn)
{
    kv::FiltroBuscaReceber todos;
    todos.QualquerData = true;
    // Cancelled instalments and payable titles never appear.
    EXPECT_EQ(Lista(todos), "780-1 778 777-1 781-1");
    // Two words in a text column, ordered by it descending.
    EXPECT_EQ(Lista(todos, "razao", kv::PadraoBusca("CASA NOVA", true, "razao")), "777-1");
    // The names descend as CASA VELHA, CASA NOVA LTDA, CASA AZUL, giving 778, 777-1, 781-1.
    EXPECT_EQ(Lista(todos, "razao", kv::PadraoBusca("CASA", true, "razao")), "778 777-1 781-1");
    // What is typed stays text: a quote and a "%" are the partner's own.
    EXPECT_EQ(Lista(todos, "razao", kv::PadraoBusca("O'BRIEN 50%", true, "razao")), "780-1");
    // "50%X" matches nothing, so the "%" is taken as a character and not as a wildcard.
    EXPECT_EQ(Lista(todos, "razao", kv::PadraoBusca("50%X", true, "razao")), "");
    // A number column starts with what is typed.
    EXPECT_EQ(Lista(todos, "cprcod", kv::PadraoBusca("12", false, "cprcod")), "780-1 778 777-1 781-1");
    EXPECT_EQ(Lista(todos, "cprcod", kv::PadraoBusca("121", false, "cprcod")), "778");

    const struct {
        const char *caso;
        kv::FiltroBuscaReceber filtro;
        const char *lista;
    } casos[] = {
        {"launched in the period", {.De = QDate(2026, 3, 5), .Ate = QDate(2026, 3, 5)}, "778"},
        {"due in the period", {.PorLancamento = false, .De = QDate(2026, 4, 1), .Ate = QDate(2026, 4, 10)}, "778 777-1"},
        {"invoice as the server reads a number", {.QualquerData = true, .Nota = "0778"}, ""},
        {"invoice", {.QualquerData = true, .Nota = "780"}, "780-1"},
        {"document", {.QualquerData = true, .NumDoc = "777"}, "777-1"},
        {"our number, leading zeros dropped", {.QualquerData = true, .NossoNumero = "0045"}, "778"},
        {"instalment value", {.QualquerData = true, .Valor = kv::Decimal(60)}, "777-1"},
        {"company", {.QualquerData = true, .Empresa = 20}, "781-1"},
        {"partner", {.QualquerData = true, .Parceiro = 61}, "778"},
        {"several collection types", {.QualquerData = true, .Cobrancas = {2, 3}}, "780-1 778"},
        {"user", {.QualquerData = true, .Usuario = 102}, ""},
    };
    // For the due period, only 120/1 (01/04) and 121 (10/04) qualify. For our-number "0045", the
    // stored '45' of 121 matches but the stored '0045' of 120 does not. For collection types 2 and
    // 3, only 121 and 123 match, because 120's type-2 instalment is cancelled.
    for (const auto &c : casos)
        EXPECT_EQ(Lista(c.filtro), QString::fromLatin1(c.lista)) << c.caso;
}

TEST_F(BuscaTitulos, ATypedNumberThatIsNoneIsRefusedNamingItsField)
{
    const struct {
        kv::FiltroBuscaReceber filtro;
        const char *recusa;
    } casos[] = {
        {{.NossoNumero = "12A"}, "N.Número"},
        {{.NumDoc = "1'; drop table cpr; --"}, "Num.Doc."},
        {{.Nota = "7 7"}, "Nota"},
    };
    for (const auto &c : casos) {
        QVariantList p;
        // Each refusal is raised while the statement is being built, before anything reaches the
        // server.
        EXPECT_EQ(Falha([&] { kv::SqlBuscaReceber(c.filtro, p); }),
                  QStringLiteral("Valor inválido para o campo \"%1\".").arg(QString::fromUtf8(c.recusa)));
    }
    // All five titles are still there, so the quoted text typed as a document number ran nothing.
    EXPECT_EQ(noBanco("select count(*) from cpr"), "5");
}

} // namespace
