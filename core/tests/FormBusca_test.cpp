// The typing search of the search forms without a database: the keys each
// column takes, the typed text, the LIKE pattern, and the statement rebuilt
// to search and sort another column.
#include "core/FormBusca.h"

#include "core/TCriadorSQL.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::ReconstrucaoBusca;

// Each case passes a search statement, the column typed in or clicked, a rebuild mode and a
// descending flag to kv::ReconstroiBusca, and compares the whole result text. Spaces and case are
// part of the expectation, so any change in how the statement is spaced or uppercased breaks these
// rows.
TEST(FormBusca, StatementIsRebuiltForTheSearchedColumn)
{
    // Built from table, key and description the way the lookups build it. The first case shows its
    // Codigo alias turning into the PAISCOD column in WHERE and ORDER BY, while the select list
    // keeps CODIGO.
    const QString pais = TCriadorSQL(QStringLiteral("pais"), QStringLiteral("paiscod"), QStringLiteral("paisdes"))
                             .SQLBusca();
    // The key is cast to varchar(20) here. The expectations show that cast replaced by
    // UPPER(cast(... as varchar(254))) on the chosen column, so text and numbers are matched
    // alike.
    const QString pro = QStringLiteral(
        "select procod as Codigo, prodes from pro where cast(procod as varchar(20)) like :0 order by procod");
    struct Caso {
        const char *nome;
        QString sql;
        QString campo;
        // In the DigitacaoL cases DESC is added even with decrescente false. DigitacaoL2L4 adds it
        // only with the flag. TituloL2L4LAvanc orders by the alias and turns DESC on and off.
        // DigitacaoLAvanc rewrites only the first LIKE and ORDER BY and leaves the part after
        // UNION unchanged.
        ReconstrucaoBusca modo;
        bool decrescente;
        QString esperado;
    } casos[] = {
        // The alias is resolved to its column and the former order column dropped.
        {"alias resolved", pais, QStringLiteral("Codigo"), ReconstrucaoBusca::DigitacaoL, false,
         QStringLiteral("SELECT PAISCOD AS CODIGO,PAISDES  FROM PAIS  WHERE UPPER(cast(PAISCOD as varchar(254))) "
                        "LIKE :0  ORDER BY PAISCOD DESC ")},
        {"second column", pro, QStringLiteral("prodes"), ReconstrucaoBusca::DigitacaoL, false,
         QStringLiteral("SELECT PROCOD AS CODIGO, PRODES FROM PRO WHERE UPPER(cast(PRODES as varchar(254))) "
                        "LIKE :0 ORDER BY PRODES DESC ")},
        // A search statement already rebuilt and sorted descending.
        {"rebuilt again", QStringLiteral("SELECT A, B FROM T WHERE UPPER(cast(A as varchar(254))) LIKE :0 ORDER BY A "
                                         "DESC  LIMIT 50;"),
         QStringLiteral("b"), ReconstrucaoBusca::DigitacaoL, false,
         QStringLiteral("SELECT A, B FROM T WHERE UPPER(cast(B as varchar(254))) LIKE :0 ORDER BY B DESC   LIMIT 50;")},
        // Typing in the register form: descending only when asked, and an
        // ORDER BY already descending keeps its own DESC.
        {"register ascending", pro, QStringLiteral("prodes"), ReconstrucaoBusca::DigitacaoL2L4, false,
         QStringLiteral("SELECT PROCOD AS CODIGO, PRODES FROM PRO WHERE UPPER(cast(PRODES as varchar(254))) "
                        "LIKE :0 ORDER BY PRODES")},
        {"register descending flag", pro, QStringLiteral("prodes"), ReconstrucaoBusca::DigitacaoL2L4, true,
         QStringLiteral("SELECT PROCOD AS CODIGO, PRODES FROM PRO WHERE UPPER(cast(PRODES as varchar(254))) "
                        "LIKE :0 ORDER BY PRODES DESC ")},
        {"register already descending",
         QStringLiteral("select a, b from t where a like :0 order by a desc , b"), QStringLiteral("b"),
         ReconstrucaoBusca::DigitacaoL2L4, true,
         QStringLiteral("SELECT A, B FROM T WHERE UPPER(cast(B as varchar(254))) LIKE :0 ORDER BY B DESC , B")},
        // Title click: the alias itself orders; the same column again reverses.
        {"title first click", pais, QStringLiteral("Codigo"), ReconstrucaoBusca::TituloL2L4LAvanc, false,
         QStringLiteral("SELECT PAISCOD AS CODIGO,PAISDES  FROM PAIS  WHERE UPPER(cast(PAISCOD as varchar(254))) "
                        "LIKE :0  ORDER BY CODIGO")},
        {"title second click",
         QStringLiteral("SELECT A AS X FROM T WHERE UPPER(cast(A as varchar(254))) LIKE :0 ORDER BY X"),
         QStringLiteral("x"), ReconstrucaoBusca::TituloL2L4LAvanc, true,
         QStringLiteral("SELECT A AS X FROM T WHERE UPPER(cast(A as varchar(254))) LIKE :0 ORDER BY X DESC ")},
        {"title third click",
         QStringLiteral("SELECT A AS X FROM T WHERE UPPER(cast(A as varchar(254))) LIKE :0 ORDER BY X DESC "),
         QStringLiteral("x"), ReconstrucaoBusca::TituloL2L4LAvanc, true,
         QStringLiteral("SELECT A AS X FROM T WHERE UPPER(cast(A as varchar(254))) LIKE :0 ORDER BY X ")},
        // The multi-selection form goes by the first LIKE and ORDER BY.
        {"multi-selection",
         QStringLiteral("select a, b from t where a like :0 order by a limit 9 union select a, b from u where a "
                        "like :0 order by a"),
         QStringLiteral("b"), ReconstrucaoBusca::DigitacaoLAvanc, false,
         QStringLiteral("SELECT A, B FROM T WHERE UPPER(cast(B as varchar(254))) LIKE :0 ORDER BY B LIMIT 9 UNION "
                        "SELECT A, B FROM U WHERE A LIKE :0 ORDER BY A")},
    };
    // The case name goes into the failure message, so a failing row can be told apart among the
    // ten cases.
    for (const Caso &c : casos)
        EXPECT_EQ(kv::ReconstroiBusca(c.sql, c.campo, c.modo, c.decrescente), c.esperado) << c.nome;
}

TEST(FormBusca, KeysOfTextAndNumberColumns)
{
    // tecla is the key typed, texto says whether the column holds text, and letrasEmNumero whether
    // a number column also takes letters. Per the table, text columns take letters, underscore,
    // backslash and double quote, but refuse asterisk, single quote and ç. Number columns take
    // digits, turn a comma into a dot, and refuse space and letters unless letrasEmNumero is set.
    // The control codes 8, 27 and 13 pass either way.
    struct Caso {
        char16_t tecla;
        bool texto;
        bool letrasEmNumero;
        char16_t chega;  // 0: refused
    } casos[] = {
        {u'a', true, false, u'a'},   {u'_', true, false, u'_'},   {u'\\', true, false, u'\\'},
        {u'"', true, false, u'"'},   {u'*', true, false, 0},      {u'\'', true, false, 0},
        {u'ç', true, false, 0},      {u'5', false, false, u'5'},  {u',', false, false, u'.'},
        {u'a', false, false, 0},     {u'a', false, true, u'a'},   {u' ', false, false, 0},
        {8, false, false, 8},        {27, true, false, 27},       {13, false, false, 13},
    };
    for (const Caso &c : casos) {
        QChar k(c.tecla);
        // The key is changed in place. A refused key comes back as the null QChar, which is why
        // chega uses 0 for it.
        kv::FiltraTeclaBusca(k, c.texto, c.letrasEmNumero);
        EXPECT_EQ(k, QChar(c.chega)) << int(c.tecla) << (c.texto ? " text" : " number");
    }
}

// The text is built one key at a time through kv::DigitaTextoBusca and then turned into a LIKE
// pattern by kv::PadraoBusca.
TEST(FormBusca, TypedTextAndItsPattern)
{
    QString texto;
    // The leading space is dropped and letters come back uppercased, while the inner space is
    // kept, giving "CAFE MOIDO".
    for (QChar k : QStringLiteral(" cafe moido"))
        texto = kv::DigitaTextoBusca(texto, k);
    EXPECT_EQ(texto, "CAFE MOIDO");
    // Key 8 removes the last character. texto is not reassigned, so the patterns below still start
    // from "CAFE MOIDO".
    EXPECT_EQ(kv::DigitaTextoBusca(texto, QChar(8)), "CAFE MOID");

    // For prodes each space becomes % and the text is wrapped in %, so the words match anywhere
    // but in order. For MUNDES and for the code column only a trailing % is added, so those match
    // from the start.
    EXPECT_EQ(kv::PadraoBusca(texto, true, QStringLiteral("prodes")), "%CAFE%MOIDO%");
    EXPECT_EQ(kv::PadraoBusca(QStringLiteral("AB"), true, QStringLiteral("MUNDES")), "AB%");
    EXPECT_EQ(kv::PadraoBusca(QStringLiteral("12"), false, QStringLiteral("procod")), "12%");
    // Empty text gives "%" alone, which matches every row.
    EXPECT_EQ(kv::PadraoBusca(QString(), true, QStringLiteral("prodes")), "%");
    // The user's own wildcard and escape characters are made literal.
    EXPECT_EQ(kv::PadraoBusca(QStringLiteral("50% A_B\\C"), true, QStringLiteral("prodes")), "%50\\%%A\\_B\\\\C%");
}

// Table, key and description list are given separately, and both statements are derived from them.
TEST(TCriadorSQL, StatementsFromTableKeyAndDescriptions)
{
    const TCriadorSQL pais(QStringLiteral("pais"), QStringLiteral("paiscod"), QStringLiteral("paisdes"));
    // The by-code statement selects only the descriptions and binds the code to :0.
    EXPECT_EQ(pais.SQLPorCodigo(), " select paisdes from pais  where paiscod = :0 ");
    // The search statement aliases the key as Codigo and casts it to varchar(20) so that LIKE
    // works on a number. It sorts by the key column, not the alias.
    EXPECT_EQ(pais.SQLBusca(),
              "select paiscod as Codigo,paisdes  from pais  where cast(paiscod as varchar(20)) like :0  order by paiscod");

    // A description list with its own alias is copied into the select list as given.
    const TCriadorSQL mun(QStringLiteral("mun"), QStringLiteral("muncod"), QStringLiteral("mundes,munufsigla as UF"));
    EXPECT_EQ(mun.SQLBusca(), "select muncod as Codigo,mundes,munufsigla as UF  from mun  where cast(muncod as "
                              "varchar(20)) like :0  order by muncod");

    // A key with its own alias gets no second one, and the conditions use the column.
    const TCriadorSQL par(QStringLiteral("par"), QStringLiteral("parcod as Codigo"), QStringLiteral("pardes"));
    EXPECT_EQ(par.SQLPorCodigo(), " select pardes from par  where parcod = :0 ");
    EXPECT_EQ(par.SQLBusca(),
              "select parcod as Codigo,pardes  from par  where cast(parcod as varchar(20)) like :0  order by parcod");

    // The provider answers kinds 1 and 2 and leaves others alone.
    QString sql = QStringLiteral("x");
    // The provider is a callable taking a first argument (null here), a kind and the statement by
    // reference. Kind 3 leaves "x" as it was, kind 1 writes the by-code statement and kind 2 the
    // search statement.
    const TProvedorSQL provedor = pais.Provedor();
    provedor(nullptr, 3, sql);
    EXPECT_EQ(sql, "x");
    provedor(nullptr, 1, sql);
    EXPECT_EQ(sql, pais.SQLPorCodigo());
    provedor(nullptr, 2, sql);
    EXPECT_EQ(sql, pais.SQLBusca());
}

// From a whole select, the first column is taken as the key and the rest as descriptions. The
// select comes back uppercased, except for the clauses that are inserted.
TEST(TCriadorSQL, StatementsFromASelect)
{
    const TCriadorSQL comWhere(QStringLiteral("select parcod as Codigo, pardes from par where parsit = 'A'"));
    // An existing WHERE condition is kept after the new one and joined by "and". The key's alias
    // is left out of the conditions and the ORDER BY.
    EXPECT_EQ(comWhere.SQLBusca(), "SELECT PARCOD AS CODIGO, PARDES FROM PAR WHERE  cast(PARCOD as varchar(20)) like "
                                   ":0  and PARSIT = 'A' order by PARCOD");
    EXPECT_EQ(comWhere.SQLPorCodigo(), "SELECT PARDES FROM PAR WHERE  PARCOD = :0 and PARSIT = 'A'");

    // A statement without WHERE gets one added, and the expectations keep the extra spaces around
    // it.
    const TCriadorSQL semWhere(QStringLiteral("select muncod, mundes from mun"));
    EXPECT_EQ(semWhere.SQLBusca(), "SELECT MUNCOD, MUNDES FROM MUN WHERE   cast(MUNCOD as varchar(20)) like :0  "
                                   "order by MUNCOD");
    EXPECT_EQ(semWhere.SQLPorCodigo(), "SELECT MUNDES FROM MUN WHERE   MUNCOD = :0");

    // One column: no key, no by-code statement.
    EXPECT_TRUE(TCriadorSQL(QStringLiteral("select muncod from mun")).SQLPorCodigo().isEmpty());
}
