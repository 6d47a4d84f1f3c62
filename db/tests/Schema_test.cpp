// The database schema: it loads from scratch, holds every table, column,
// sequence and view of the catalogue, keeps each pair of twin columns equal,
// and its triggers keep the facts stored in two places consistent.

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QTime>

#include <gtest/gtest.h>

namespace {

using kv::test::TestDatabase;

// Every row of a query as JSON objects, in one round trip.
QJsonArray queryRows(const TestDatabase &db, const QString &sql)
{
    // The query becomes the subquery q, and json_agg turns each of its rows into one object keyed
    // by its column names or aliases, so callers pick fields by the aliases they wrote (o["t"],
    // o["c"]). coalesce gives '[]' when there are no rows, because json_agg over nothing is NULL.
    const QString json = db.scalar(QStringLiteral("select coalesce(json_agg(q), '[]') from (%1) q").arg(sql));
    // A reply that is not a JSON array parses to an empty array, so callers see it as no rows. The
    // tests that need rows assert a non-empty result or a minimum size.
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

// Builds an SQL string literal by doubling each single quote, so O'BRIEN becomes 'O''BRIEN'. The
// copy is needed because replace() changes the string in place and text is const.
QString quoted(const QString &text)
{
    return '\'' + QString(text).replace('\'', QStringLiteral("''")) + '\'';
}

// Lines of a file under the source tree, with blank and whitespace-only lines dropped and the
// others kept untrimmed. A missing or unreadable file gives an empty list, which the callers'
// minimum-size assertions turn into a failure.
QStringList fileLines(const QString &relative)
{
    QFile f(kv::test::sourceDir() + '/' + relative);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

// ok is true only for a loader that finished in time, exited normally and returned code 0. errors
// holds whatever it wrote to standard error, on success as well.
struct LoadResult {
    bool ok = false;
    QString errors;
};

// Runs scripts/db-load with the database name first and the extra options after it. PGHOST and
// PGPORT come from the test database and are set on top of the inherited environment, so the
// loader reaches the server the test then reads.
LoadResult runLoader(const TestDatabase &db, const QStringList &extra = {})
{
    QProcess load;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), db.host());
    env.insert(QStringLiteral("PGPORT"), QString::number(db.port()));
    load.setProcessEnvironment(env);
    load.start(kv::test::sourceDir() + QStringLiteral("/scripts/db-load"), QStringList{db.name()} + extra);
    // Waits at most 120000 ms, two minutes. A loader still running then leaves finished false and
    // the result fails, as a crash (CrashExit) or any non-zero exit code also does.
    const bool finished = load.waitForFinished(120000);
    LoadResult r;
    r.ok = finished && load.exitStatus() == QProcess::NormalExit && load.exitCode() == 0;
    // Read after the wait, so it holds all the loader printed to standard error up to its end or
    // the timeout.
    r.errors = QString::fromUtf8(load.readAllStandardError());
    return r;
}

// How long the load takes is the benchmark db_CargaSchema_bench's figure.
TEST(SchemaLoad, LoadsIntoTwoEmptyDatabases)
{
    // Each round makes a database of its own, so the load must succeed a second time on the same
    // server, not only once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TestDatabase empty(TestDatabase::Empty);
        const LoadResult r = runLoader(empty);
        ASSERT_TRUE(r.ok) << r.errors.toStdString();
        // More than 300 tables across the public and pdv schemas show that the load got well past
        // its first files.
        EXPECT_GT(empty.scalar(QStringLiteral("select count(*) from pg_tables where schemaname in ('public','pdv')")).toInt(),
                  300);
    }
}

TEST(SchemaLoad, DemoDataGiveALoginToTheSupportAndTheDemoUser)
{
    TestDatabase empty(TestDatabase::Empty);
    // The --demo option adds the demonstration data this test reads: logins, the sequences of
    // company 191, layouts, invoices, orders and promotions.
    const LoadResult r = runLoader(empty, {QStringLiteral("--demo")});
    ASSERT_TRUE(r.ok) << r.errors.toStdString();
    // The login is checked on the server as the MD5 digest of the password,
    // and the user must be allowed into the company.
    const QString login = QStringLiteral(
        "select count(*) from usu join usuemp on usuempfunparcod = usufunparcod "
        "join conf on confempparcod = usuempempparcod "
        "where usulogin = %1 and ususenha = md5(%2) and confrelease = 1");
    // The login statement compares ususenha with md5 of the typed password, reaches a company
    // through usuemp and conf with confrelease 1, and counts the matches. The support login and
    // the demo login each find exactly one row with their own passwords.
    EXPECT_EQ(empty.scalar(login.arg(quoted("kelvora"), quoted("kelvora"))), "1");
    EXPECT_EQ(empty.scalar(login.arg(quoted("demo"), quoted("demo"))), "1");
    // The demo login with the support password finds none, so the count depends on the password
    // and not only on the login.
    EXPECT_EQ(empty.scalar(login.arg(quoted("demo"), quoted("kelvora"))), "0");
    // The company can number its orders and titles.
    EXPECT_EQ(empty.scalar(QStringLiteral("select count(*) from pg_class where relkind = 'S' and relname in "
                                          "('seq_pv191', 'seq_cpr191', 'seq_pc191')")),
              "3");
    // Every operation of an invoice the company issues is numbered through
    // its layout's sequence (the entries of invoices a partner issued are
    // not numbered).
    EXPECT_EQ(empty.scalar(QStringLiteral("select count(*) from (select f_elseqserie(191, opnfcod) from opnf where "
                                          "opnftipoemissaonf = 'P') n")),
              "19");
    // Each layout gives its code, a colon, then elseq and elserie run together without a
    // separator, in layout order. The string must match the demo data's layouts exactly.
    EXPECT_EQ(empty.scalar(QStringLiteral("select string_agg(ellaycod || ':' || elseq || elserie, ',' order by ellaycod) "
                                          "from el")),
              "2:22,15:215,16:0G,21:13,41:131,42:21,60:1ECF");
    // The demo invoice of the order-sheet layout 2 reads as that layout reads
    // it: its items through the per-company packaging copies, its two
    // grouped products under one grouping.
    EXPECT_EQ(empty.scalar(QStringLiteral("select string_agg(est_agrupamento || ' ' || nfiqtde, ',' order by "
                                          "est_agrupamento desc, prodes) from nf join nfi on nfinfcod = nfcod join "
                                          "vw_produto on procod = nfipprocod and ssegcod = nfipuvessegcod and "
                                          "estempparcod = nfinfempparcod where nfopnfcod = 217")),
              "1 2,1 3,0 4");
    // Orders are readable by both families of names.
    // (every demo order item, however many demo files add).
    EXPECT_EQ(empty.scalar(QStringLiteral("select count(*) from pv join pvi on pvipvcod = pvcod "
                                          "where pvvt = pvvltotal and pviuvessegcod = pviuvecod")),
              empty.scalar(QStringLiteral("select count(*) from pv join pvi on pvipvcod = pvcod")));
    // Guards the count comparison above, which would also hold if there were no order items at
    // all.
    EXPECT_NE(empty.scalar(QStringLiteral("select count(*) from pvi")), "0");
    // The demo promotions price one packaging each in the default book.
    EXPECT_EQ(empty.scalar(QStringLiteral("select string_agg(uvedes || ' ' || fprvlven, ', ' order by uvedes) "
                                          "from f_preco(1, null, null, null, null, null, null) "
                                          "join uve on uvecod = fprembcod where fprprocod in (353, 434)")),
              "CAIXA 20X900ML 142.3100, FARDO 6X2L 53.4000, FRASCO 900ML 7.4900, GARRAFA 2L 7.9900");
}

// A catalogue type and the types that hold its values.
bool compatibleType(const QString &catalogue, const QString &dataType, int length, QString *why)
{
    // Splits a catalogue type into its base word and an optional length. "numeric(12,2) NOT NULL"
    // gives numeric and 12, "varchar(40)" gives varchar and 40, and "date" gives date with no
    // length. Only the start is anchored, so a trailing NOT NULL is ignored here and checked by
    // the caller.
    static const QRegularExpression shape(QStringLiteral("^(\\w+)(?:\\((\\d+)(?:,\\d+)?\\))?"));
    const auto m = shape.match(catalogue);
    const QString base = m.captured(1);
    // A catalogue type without a length is read as 0, which the character rule below treats as no
    // limit.
    const int wanted = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    // Any of the three character types may hold a varchar, char or text catalogue column.
    const bool character =
        dataType == "character varying" || dataType == "character" || dataType == "text";
    // A stored type may be wider where it holds every value: smallint may be stored as integer and
    // date as a timestamp. A character column needs a stored length at least the catalogue's
    // unless either side has none, so varchar(40) stored as character varying(30) fails and stored
    // as text passes. A base word not listed stays false and is reported.
    bool ok = false;
    if (base == "integer")
        ok = dataType == "integer";
    else if (base == "smallint")
        ok = dataType == "smallint" || dataType == "integer";
    else if (base == "numeric")
        ok = dataType == "numeric";
    else if (base == "varchar" || base == "char" || base == "text")
        ok = character && (wanted == 0 || length == 0 || length >= wanted);
    else if (base == "date")
        ok = dataType == "date" || dataType == "timestamp without time zone";
    else if (base == "timestamp")
        ok = dataType == "timestamp without time zone";
    else if (base == "time")
        ok = dataType == "time without time zone";
    else if (base == "boolean")
        ok = dataType == "boolean";
    // why is written only on a mismatch, for example "varchar(40) stored as character
    // varying(30)". The caller reads it only when the result is false.
    if (!ok)
        *why = QStringLiteral("%1 stored as %2(%3)").arg(catalogue, dataType).arg(length);
    return ok;
}

TEST(SchemaCatalogue, EveryTableAndColumnExistsWithACompatibleType)
{
    TestDatabase db;
    // Keys are table.column, with the schema in front for tables outside public, which matches the
    // first two fields of columns.tsv.
    QHash<QString, QJsonObject> columns;
    for (const auto &v : queryRows(db, QStringLiteral(
             "select case when table_schema = 'public' then '' else table_schema || '.' end || table_name as t, "
             "column_name as c, data_type as ty, coalesce(character_maximum_length, 0) as len, is_nullable as n "
             "from information_schema.columns where table_schema in ('public', 'pdv')"))) {
        const QJsonObject o = v.toObject();
        columns.insert(o["t"].toString() + '.' + o["c"].toString(), o);
    }
    // The catalogue is a header line, then one tab-separated line per column: table, column and
    // type. The type ends in NOT NULL where the column must refuse NULL.
    const QStringList lines = fileLines(QStringLiteral("db/tests/columns.tsv"));
    // A minimum line count, so a missing or truncated file fails instead of passing with nothing
    // to check.
    ASSERT_GT(lines.size(), 4500);
    QStringList problems;
    // mid(1) skips the header line.
    for (const QString &line : lines.mid(1)) {
        const QStringList f = line.split('\t');
        // A line without exactly three fields stops the test, since f[2] below would be out of
        // range.
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        const QString key = f[0] + '.' + f[1];
        const auto it = columns.constFind(key);
        // A missing column is reported once, and its type checks are skipped.
        if (it == columns.constEnd()) {
            problems << key + " is missing";
            continue;
        }
        QString why;
        if (!compatibleType(f[2], (*it)["ty"].toString(), (*it)["len"].toInt(), &why))
            problems << key + ": " + why;
        // Only the catalogue's NOT NULL is enforced. A column that the database declares NOT NULL
        // and the catalogue does not is accepted.
        if (f[2].endsWith("NOT NULL") && (*it)["n"].toString() != "NO")
            problems << key + " accepts NULL";
    }
    // Problems are gathered across the whole file and reported in one failure, so a single run
    // lists every mismatch.
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST(SchemaCatalogue, EverySequenceExistsUnderItsExactName)
{
    TestDatabase db;
    QSet<QString> present;
    // Sequence names are collected from every schema, so only the name is checked, not where the
    // sequence lives.
    for (const auto &v : queryRows(db, QStringLiteral("select relname from pg_class where relkind = 'S'")))
        present.insert(v.toObject()["relname"].toString());
    const QStringList names = fileLines(QStringLiteral("db/tests/sequences.txt"));
    // As with columns.tsv, a minimum size catches a missing or empty list.
    ASSERT_GT(names.size(), 100);
    QStringList missing;
    for (const QString &name : names)
        if (!present.contains(name))
            missing << name;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
}

// Sequences that share a code space with another numbering: the first values
// they hand out, and the step that keeps two of them apart.
TEST(SchemaCatalogue, SequencesThatShareACodeSpaceNeverMeet)
{
    TestDatabase db;
    const struct {
        const char *sequence;
        const char *firstTwo;
    } cases[] = {
        {"pv_pvcod_seq", "100000000,100000001"},   // above every per-company order number
        {"seq_gc", "1,3"},                         // account groups, odd codes
        {"seq_grupo_conta", "2,4"},                // account groups, even codes
        {"lote_lotecod_seq", "1,3"},               // batches, odd codes
        {"seq_lote_id", "2,4"},                    // batches, even codes
        {"menurel_menucod_seq", "100000,100001"},  // custom reports beside menu codes
    };
    // Each test gets its own database, so the two values are the start and the start plus the
    // step. The pairs that start at 1 and 2 step by 2, so one hands out odd codes and the other
    // even ones: seq_gc gives 1,3 and seq_grupo_conta gives 2,4, and their account-group codes
    // never meet.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sequence);
        // Both nextval calls run in one statement, and their results are joined with a comma.
        EXPECT_EQ(db.scalar(QStringLiteral("select nextval('%1') || ',' || nextval('%1')").arg(c.sequence)),
                  c.firstTwo);
    }
}

TEST(SchemaCatalogue, ViewsExistWithTheColumnsTheirReadersUse)
{
    TestDatabase db;
    const struct {
        const char *view;
        const char *columns;
    } views[] = {
        {"sd.vw_cpr", "cpr_cod cpr_emp_cod cpr_dev_cod cpr_sta cpr_tipo cpr_nfnum cpr_conta_des cpr_dtemi "
                      "cpr_dtvenc cpr_dtpag cpr_vl cpr_vlpag cpr_obs"},
        {"sd.vw_cxmv", "cxmv_cx_des cxmv_cx_cod cxmv_cod cxmv_vl cxmv_vlnat cxmv_dtconc cxmv_emp_cod cxmv_dtlan "
                       "cxmv_tc_tdoc cxmv_tc_cod cxmv_parc cxmv_numdoc cxmv_par_cod cxmv_par_des cxmv_grupoconta_cod "
                       "cxmv_grupoconta_des cxmv_conta_cod cxmv_conta_des cxmv_cc_cod cxmv_cc_desc cxmv_natureza "
                       "cxmv_obs cxmv_fun_des cxmv_tcxmv_desc cxmv_tipo cxmv_checkdt cxmv_check_par_cod cxmvsta "
                       "cxmv_cx_conta_contabil cxmv_doc_cod"},
        {"sd.vw_cxmv_dados", "caixa caixa_id filial_id id vl vlnat dtconc dtlan tipocobranca cobranca_id parc "
                             "numdocumento parceiro_id parceiro conta_id conta conta_codigo conta_dvenc conta_dtemi "
                             "conta_contabil natureza cc_id cc observacao funcionario tipo_movimento checkdt "
                             "chack_funcionario_id"},
        {"sd.vw_fech_caixa", "cliente_id filial_id filial fantasiafilial dtmov caixa_id vlmov vlentrada vlsaida"},
        {"sd.vw_est", "est_pro_cod est_pro_des est_uve_cod est_uve_des est_uve_un est_dtultentr est_qtultentr "
                      "est_vlultentr est_qt est_qtdisp est_girodia est_duracao est_duracaodisp est_qtmin "
                      "est_qtcompra est_aprovcredicms est_custoreal est_custocompra est_forn_cod est_foralinha "
                      "est_emp_cod est_depp_cod est_secp_cod est_cat_cod est_scat_cod"},
        {"sd.vw_fat", "fat_nf_cod fat_nf_num fat_nf_serie fat_nf_sta fat_nf_dtemi fat_nf_dtlan fat_nf_dtsai "
                      "fat_emp_cod fat_emp_des fat_emp_fan fat_par_cod fat_par_des fat_par_fan fat_par_despadrao "
                      "fat_opnf_cod fat_opnf_des fat_opnf_tipo fat_opnftipo_cod fat_opnf_sta fat_rca_cod fat_rca_des "
                      "fat_rca_fan fat_rca_perccom fat_rca_perccom_dc fat_penalidade_dc fat_sup_cod fat_loc_cod "
                      "fat_loc_des fat_plpg_cod fat_plpg_des fat_tc_cod fat_tc_des fat_depp_cod fat_depp_des "
                      "fat_secp_cod fat_secp_des fat_cat_cod fat_cat_des fat_scat_cod fat_scat_des fat_forn_cod "
                      "fat_forn_des fat_forn_fan fat_pro_cod fat_qtmult fat_vl fat_vltab fat_vl_tr fat_vl_bo "
                      "fat_vl_dc fat_custo"},
        {"sd.vw_fluxo_caixa", "dt tipo descricao vl"},
        {"sd.vw_pv", "pv_vl pv_sta pv_dtlan pv_opnftipo_cod pv_opnf_sta pv_emp_cod"},
        {"vw_folhasdisponiveis", "ano mescod mesdes"},
        {"vw_produto", "procod estprocod prodes proref ssegcod uvessegcod prossegcod uvemult estempparcod "
                       "estgtcode estgtcodi est_agrupamento estclfiscal"},
    };
    for (const auto &v : views) {
        SCOPED_TRACE(v.view);
        const QString name = QString::fromLatin1(v.view);
        // A dotted name gives its schema and its view, so "sd.vw_cpr" gives sd and vw_cpr. A bare
        // name such as vw_produto is looked up in public.
        const QString schema = name.contains('.') ? name.section('.', 0, 0) : QStringLiteral("public");
        const QString table = name.section('.', -1);
        QSet<QString> present;
        // information_schema.columns lists the columns of views as well as tables, so the same
        // query serves here.
        for (const auto &c : queryRows(db, QStringLiteral("select column_name from information_schema.columns "
                                                          "where table_schema = %1 and table_name = %2")
                                               .arg(quoted(schema), quoted(table))))
            present.insert(c.toObject()["column_name"].toString());
        // No columns means the view is not there. The assertion stops the test instead of
        // reporting each column as missing.
        ASSERT_FALSE(present.isEmpty());
        for (const QString &column : QString::fromLatin1(v.columns).split(' '))
            EXPECT_TRUE(present.contains(column)) << column.toStdString();
        // The definition runs.
        EXPECT_NO_THROW(db.scalar(QStringLiteral("select count(*) from %1").arg(name)));
    }
    // A folha row takes its period out of the payroll periods on offer.
    const QString offered = QStringLiteral(
        "select count(*) from vw_folhasdisponiveis where ano = extract(year from current_date) and mescod = 13");
    // The current year's month 13 is offered while no folha row holds it.
    EXPECT_EQ(db.scalar(offered), "1");
    // Once a folha row takes that month and year, the view stops offering it and the count falls
    // to 0.
    db.exec(QStringLiteral("insert into folha (folhacod, folhames, folhaano) "
                           "values (1, 13, extract(year from current_date))"));
    EXPECT_EQ(db.scalar(offered), "0");
}

TEST(SchemaCatalogue, ConstraintsTheStatementsNameExist)
{
    TestDatabase db;
    // Each name is looked up across all tables. A count of exactly 1 means the name exists and is
    // not repeated.
    for (const char *name : {"pk_pro", "pk_uve", "pk_est", "fpe_pkey", "pk_metai"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from pg_constraint where conname = '%1'").arg(name)), "1");
    }
    // The news service records a reading once, however often it is sent.
    db.exec(QStringLiteral("insert into news (id_news, titulo) values (1, 'A');"
                           "insert into news_visto (id_news, cod_usuario) values (1, 5) on conflict (id_news, cod_usuario) do nothing;"
                           "insert into news_visto (id_news, cod_usuario) values (1, 5) on conflict (id_news, cod_usuario) do nothing"));
    // ON CONFLICT (id_news, cod_usuario) needs a unique index or constraint on those two columns,
    // or the statement fails. The exec above therefore proves that one exists, and the count of 1
    // shows that the second insert was skipped.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from news_visto")), "1");
}

TEST(SchemaCatalogue, TheReportAccountReadsEverythingAndWritesNothing)
{
    TestDatabase db;
    // Objects the program creates later (a company's sequences) are readable too.
    db.exec(QStringLiteral("create sequence seq_pv999 start 1"));
    const struct {
        const char *check;
        const char *expected;
    } cases[] = {
        {"has_table_privilege('consulta', 'public.pro', 'select')", "t"},
        {"has_table_privilege('consulta', 'pdv.conf', 'select')", "t"},
        {"has_table_privilege('consulta', 'sd.vw_fat', 'select')", "t"},
        {"has_sequence_privilege('consulta', 'seq_pv999', 'select')", "t"},
        {"has_table_privilege('consulta', 'public.pro', 'insert')", "f"},
        {"has_table_privilege('consulta', 'public.usu', 'update')", "f"},
        {"has_table_privilege('consulta', 'public.nf', 'delete')", "f"},
    };
    // Each case is a whole select expression, and PostgreSQL prints booleans as t and f.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.check);
        EXPECT_EQ(db.scalar(QStringLiteral("select %1").arg(c.check)), c.expected);
    }
}

// ---- twin columns --------------------------------------------------------

struct Twin {
    const char *table;
    const char *a;        // the name that wins when a writer gives both
    const char *b;
    bool fillOnly;        // a value already there is never overwritten
    const char *dflt;     // both take it when a row is inserted without either
};

// Each entry is one pair that the database's f_trg_twins triggers keep equal. Its index in the
// array is the pair's id in the write test's script and result rows.
// TheDatabaseDeclaresExactlyThePairsOfTheTable compares the whole array with the triggers'
// arguments, so a pair added to the schema must be added here too.
const Twin kTwins[] = {
    {"car", "cartranspparcod", "carparcod", false, ""},
    {"conf", "conf_usa_dv_kor", "conf_usa_dv_kor_pro", false, ""},
    {"contabalgerenc", "contabalgerencdes", "contabalgerencdescricao", false, ""},
    {"cprpg", "cprpg_arq_remessa", "cprpgarqremessa", false, ""},
    {"ecf", "ecfserie", "ecfnumserie", false, ""},
    {"el", "elseq", "elnfnum", false, ""},
    {"el", "elserie", "elnfserie", false, ""},
    {"emp", "empcontdes", "empcontato", false, ""},
    {"est", "estcustoreal", "estcre", false, ""},
    {"est", "estdtultentr", "estdue", false, ""},
    {"est", "estqtdeultentr", "estqtdeue", false, ""},
    {"est", "estnfultentr", "est_uenfnum", false, ""},
    {"est", "estserieultentr", "est_uenfserie", false, ""},
    {"est", "estqtdecompra", "estqtdecomp", false, "0"},
    {"est", "estendresumido", "estend", false, ""},
    {"est", "estrenasem", "est_renasem", false, ""},
    {"est", "estclassiffiscal", "estclfiscal", false, ""},
    {"estcli", "estcliuvecod", "estcliuvessegcod", false, ""},
    {"gt", "gtcstcod", "gtcst", false, ""},
    {"gt", "gtpercredbc", "gtpercrbcicms", false, ""},
    {"gt", "gtstiva", "gtaliqiva", false, ""},
    {"gt", "gtstaliqicms", "gtaliqicmsret", false, ""},
    {"gt", "gtperccredicmssn", "gtpcredsn", false, ""},
    {"gt", "gtpercdescisencaocond", "gt_perc_desconto_isencao", false, ""},
    {"gt", "gtmensagem", "gtmens", false, ""},
    {"gt", "gtmodalidbcicms", "gtmodbcicms", false, ""},
    {"gt", "gtstmodalidbcicms", "gtmodbcicmsret", false, ""},
    {"gt", "gtstpercredbc", "gtpercrbcicmsret", false, ""},
    {"gt", "gtncontribaliqicms", "gtaliqicmsncontricms", false, ""},
    {"gt", "gtncontribpercredbc", "gtpercrbcicmsncontricms", false, ""},
    {"gt", "gtncontribmodalidbcicms", "gtmodbcicmsncontr", false, ""},
    {"gt", "gtncontribcfopcod", "gtcfopncontricms", false, ""},
    {"gt", "gtncontribcstcod", "gtcstncontricms", false, ""},
    {"lote", "lotepartida", "ltnumero", false, ""},
    {"lote", "loteprocod", "ltprocod", false, ""},
    {"lote", "lotedtvenc", "ltvalidade", false, ""},
    {"lote", "lotecod", "ltid", false, ""},
    {"nf", "nfvl", "nfvc", false, ""},
    {"nf", "nfvlpro", "nfvp", false, ""},
    {"nf", "nfvlicms", "nfvicms", false, ""},
    {"nf", "nfbcicmsst", "nfbcicmssub", false, ""},
    {"nf", "nfvlicmsst", "nfvicmssub", false, ""},
    {"nf", "nfvlfrete", "nfvf", false, ""},
    {"nf", "nfvlseguro", "nfvs", false, ""},
    {"nf", "nfvloutrasdesp", "nfvodesp", false, ""},
    {"nf", "nfvldesc", "nfvodesc", false, ""},
    {"nf", "nfvlipi", "nfvipi", false, ""},
    {"nf", "nfvlisento", "nfvisento", false, ""},
    {"nf", "nfvloutros", "nfvoutros", false, ""},
    {"nf", "nfdtemi", "nfdemi", false, ""},
    {"nf", "nfdtsai", "nfdsai", false, ""},
    {"nf", "nfhrsai", "nfhsai", false, ""},
    {"nf", "nfrcaauxparcod", "nfrcaaltparcod", false, ""},
    {"nf", "nfcarcod", "nfpvcarcod", false, ""},
    {"nf", "nfcarcodorig", "nfpvcarcodorig", false, ""},
    {"nf", "nfordcar", "nf_car_ordenacao", false, ""},
    {"nf", "nfmotparcod", "nfmotcod", false, ""},
    {"nf", "nftipofrete", "nftf", false, ""},
    {"nf", "nfpesobruto", "nfpesob", false, ""},
    {"nf", "nfpesoliq", "nfpesol", false, ""},
    {"nf", "nfdevolnum", "nfdevnum", false, ""},
    {"nf", "nfdevolserie", "nfdevserie", false, ""},
    {"nf", "nfmotivdevolnfcod", "nf_tdvnf_id", false, ""},
    {"nf", "nfespecie", "nfopnfesp", false, ""},
    {"nf", "nfcadusuparcod", "nffunparcod", false, ""},
    {"nf", "nfplpgcod", "nfppcod", false, ""},
    {"nfi", "nfiprocod", "nfipprocod", false, ""},
    {"nfi", "nfiuvecod", "nfipuvessegcod", false, ""},
    {"nfi", "nfivlunit", "nfivv", false, ""},
    {"nfi", "nfivltabunit", "nfivtab", false, ""},
    {"nfi", "nfivl", "nfivt", false, ""},
    {"nfi", "nfivldesc", "nfivdesc", false, ""},
    {"nfi", "nfibcicms", "nfivbcicms", false, ""},
    {"nfi", "nfibcicmsst", "nfivbcicmsret", false, ""},
    {"nfi", "nfivlicmsst", "nfivret", false, ""},
    {"nfi", "nfivlisento", "nfivisento", false, ""},
    {"nfi", "nfivloutros", "nfivoutros", false, ""},
    {"nfi", "nfivlipi", "nfivipi", false, ""},
    {"nfi", "nfivloutrasdesp", "nfivodesp", false, ""},
    {"nfi", "nfivldesprat", "nfivdesprat", false, ""},
    {"nfi", "nfivldespnrat", "nfivdespnrat", false, ""},
    {"nfi", "nfivlfrete", "nfi_frete", false, ""},
    {"nfi", "nfivlseguro", "nfi_seguro", false, ""},
    {"nfi", "nficstcod", "nfigtcst", false, ""},
    {"nfi", "nficfopcod", "nfigtcfopcod", false, ""},
    {"nfi", "nficsosncod", "nfigtcsosncod", false, ""},
    {"nfi", "nficstipicod", "nfiipi_cst", false, ""},
    {"nfi", "nfialiqipi", "nfipercipi", false, ""},
    {"nfi", "nfialiqcredsn", "nfipcredsn", false, ""},
    {"nfi", "nfivlcredicmssn", "nfivcredicmssn", false, ""},
    {"nfi", "nfivlpautaicms", "nfigtpauta", false, ""},
    {"nfi", "nfivlpautaicmsst", "nfigtpautaret", false, ""},
    {"nfi", "nfipercredbcicms", "nfigtpercrbcicms", false, ""},
    {"nfi", "nfipercredbcicmsst", "nfigtpercrbcicmsret", false, ""},
    {"nfi", "nfialiqiva", "nfigtaliqiva", false, ""},
    {"nfi", "nfialiqicmsst", "nfigtaliqicmsret", false, ""},
    {"nfi", "nfifcpaliqicms", "nfialiqfcp", false, ""},
    {"nfi", "nfifcpvlqicms", "nfivlfcp", false, ""},
    {"nfi", "nfifcpaliqicmsst", "nfialiqfcpst", false, ""},
    {"nfi", "nfifcpvlqicmsst", "nfivlfcpst", false, ""},
    {"nfi", "nfiuveun", "nfipuveun", true, ""},
    {"nfi", "nfiuvemult", "nfipuvemult", true, ""},
    {"nfilote", "nfilotenfempparcod", "nfiltnfempparcod", false, ""},
    {"nfilote", "nfilotenfparcod", "nfiltnfparcod", false, ""},
    {"nfilote", "nfilotenfnum", "nfiltnfnum", false, ""},
    {"nfilote", "nfilotenfserie", "nfiltnfserie", false, ""},
    {"nfilote", "nfiloteprocod", "nfiltprocod", false, ""},
    {"nfilote", "nfiloteuvemult", "nfiltuvemult", false, ""},
    {"nfilote", "nfiloteqtde", "nfiltqtde", false, ""},
    {"nfilote", "nfiloteuvecod", "nfiltuvessegcod", false, ""},
    {"nfilote", "nfilotelotecod", "nfiltid", false, ""},
    {"opi", "opicustocompra", "opicustomediocompra", false, ""},
    {"opi", "opicustoreal", "opicustomedioreal", false, ""},
    {"par", "par_end_numero", "parnro", false, ""},
    {"pc", "pcvltotal", "pcvt", false, ""},
    {"pci", "pciuvecod", "pciuvessegcod", false, ""},
    {"pcpg", "pcpgvl", "pcpgvalor", false, ""},
    {"pcpg", "pcpgdtvenc", "pcpgdvenc", false, ""},
    {"pv", "pvcanal", "pvca", false, ""},
    {"pv", "pvcadhorario", "pvdlanc", false, ""},
    {"pv", "pvvltotal", "pvvt", false, ""},
    {"pv", "pvvltotalate", "pvvtate", false, ""},
    {"pv", "pvvltotalatecar", "pvvtatecar", false, ""},
    {"pv", "pvvldesc", "pvdesc", false, ""},
    {"pv", "pvvlfrete", "pvfrete", false, ""},
    {"pv", "pvvlseguro", "pv_seguro", false, ""},
    {"pv", "pvindice", "pv_indice", false, ""},
    {"pv", "pvrcaparcod", "pvparcod", false, ""},
    {"pv", "pvrcaauxparcod", "pvrcaaltparcod", false, ""},
    {"pv", "pvdtprog", "pvdprog", false, ""},
    {"pv", "pvecfnumserie", "pv_numserieecf", false, ""},
    {"pv", "pvecfcpf", "pv_cnpjcpf_ecf", false, ""},
    {"pv", "pvfvcodrem", "pvcodrem", false, ""},
    {"pv", "pvfvresposta", "pvretornofv", false, ""},
    {"pv", "pvobsnf", "pvobs", false, ""},
    {"pv", "pvobsped", "pvobspv", false, ""},
    {"pv", "pvobsmapa", "pvobsmap", false, ""},
    {"pv", "pvpesobruto", "pvpesob", false, ""},
    {"pv", "pvplpgcod", "pvppcod", false, ""},
    {"pvi", "pviuvecod", "pviuvessegcod", false, ""},
    {"pvi", "pvivltab", "pvivv", false, ""},
    {"pvi", "pvivlven", "pvivvate", false, ""},
    {"pvi", "pvipromcod", "pvipopcod", false, ""},
    {"pvi", "pvicanal", "pvi_ca", false, ""},
    {"supervisor", "supparcod", "sup_parcod", false, ""},
    {"tp_av", "tp_cl_lpcod", "tl_cl_lpcod", false, ""},
    {"tp_av_ncontr", "tp_cl_lpcod", "tl_cl_lpcod", false, ""},
    {"tp_bl", "tp_cl_lpcod", "tl_cl_lpcod", false, ""},
    {"tp_bl_ncontr", "tp_cl_lpcod", "tl_cl_lpcod", false, ""},
    {"tp_tl", "tp_cl_lpcod", "tl_cl_lpcod", false, ""},
    {"tp_tl_ncontr", "tp_cl_lpcod", "tl_cl_lpcod", false, ""},
    {"unidade", "uncod", "unid", false, ""},
    {"uve", "uvecodbar", "uve_cod_barras", false, ""},
    {"uve", "uvepesobruto", "uvepesob", false, "0"},
    {"uve", "uvepesoliq", "uvepesol", false, "0"},
    {"uve", "uvevolume", "uvevol", false, "0"},
    {"uve", "uvedivunit", "uvediv", false, "1"},
    {"uve", "uvepercdifpreco", "uvepercdifvv", false, "0"},
    {"uve", "uvedispven", "uvecom", false, "S"},
};

// One column of a table, with its type as format_type prints it, length and scale included, for
// example character varying(8) or numeric(12,2).
struct Column {
    QString type;
    bool needsValue = false;  // NOT NULL without a default
};

// Builds the statements of one pair's case: rows with every required column
// filled by a value of its type that no other row of the test uses.
class TwinCase {
public:
    // Holds references to the pair, to its table's columns and to a counter that every case
    // shares, so each value drawn is new across the whole script. The references must outlive the
    // object; in the test the object is a temporary used for a single block() call.
    TwinCase(const Twin &t, const QHash<QString, Column> &columns, int &counter)
        : m_t(t), m_columns(columns), m_counter(counter) {}

    // An unknown column gives a default Column, whose type is empty.
    QString type(const QString &column) const { return m_columns.value(column).type; }

    // A distinct value of the column's type, as SQL, at most `width` characters.
    QString value(const QString &column, int width)
    {
        // The order of the tests matters: date and timestamp are caught before the "time" prefix,
        // which would also match timestamp.
        const QString t = type(column);
        // Each call takes the next counter value, so no two values in the script share n.
        const int n = ++m_counter;
        QString text;
        // With n = 40 the value is 1040 for an integer, 40.5 for a numeric, 2024-02-10 for a date,
        // 00:40:00 for a time, and "14" (40 in base 36) for text. Text keeps only its last width
        // characters, so with width 1 "14" becomes "4".
        if (t == "integer" || t == "smallint")
            text = QString::number(1000 + n);
        else if (t.startsWith("numeric"))
            text = QString::number(n) + ".5";
        else if (t == "date" || t.startsWith("timestamp"))
            text = QDate(2024, 1, 1).addDays(n).toString(Qt::ISODate);
        else if (t.startsWith("time"))
            text = QTime(0, 0).addSecs(n * 60).toString(QStringLiteral("HH:mm:ss"));
        else
            text = QString::number(n, 36).toUpper().right(width);
        // The value is a literal cast to the column's full type, for example cast('14' as
        // character varying(8)), so it is read as the column stores it.
        return QStringLiteral("cast(%1 as %2)").arg(quoted(text), t);
    }
    // Casts an SQL expression to a column's type. A value drawn for one twin is then compared with
    // the other twin in that twin's own type, even when the two types differ.
    QString as(const QString &sql, const QString &column) const
    {
        return QStringLiteral("cast(%1 as %2)").arg(sql, type(column));
    }
    // One insert of one row. Every required column other than the two twins gets a fresh value of
    // width 8, then the given columns are added; with no columns at all the row takes default
    // values. RETURNING reads the row as stored after the triggers have run, and puts its ctid
    // into t and the check into ok.
    QString insert(const QHash<QString, QString> &given, const QString &check)
    {
        QStringList names, values;
        for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it)
            if (it->needsValue && it.key() != m_t.a && it.key() != m_t.b) {
                names << it.key();
                values << value(it.key(), 8);
            }
        for (auto it = given.cbegin(); it != given.cend(); ++it) {
            names << it.key();
            values << it.value();
        }
        const QString row = names.isEmpty() ? QStringLiteral("default values")
                                            : QStringLiteral("(%1) values (%2)").arg(names.join(','), values.join(','));
        return QStringLiteral("insert into %1 %2 returning ctid, %3 into t, ok;").arg(m_t.table, row, check);
    }
    // Targets the row that the previous step left in t. An update writes a new row version with a
    // new ctid, and RETURNING puts it back into t for the next step.
    QString update(const QString &assignment, const QString &check) const
    {
        return QStringLiteral("update %1 set %2 where ctid = t returning ctid, %3 into t, ok;")
            .arg(m_t.table, assignment, check);
    }

    // One block that records each step's check, or the error that stopped it.
    QString block(int id)
    {
        const QString a = m_t.a, b = m_t.b;
        // The width is the smaller declared length of the two twins, capped at 8, so every value
        // fits both columns. char(2) beside varchar(10) gives 2, and two columns without a length
        // give 8.
        static const QRegularExpression len(QStringLiteral("\\((\\d+)\\)"));
        const auto widthOf = [&](const QString &c) {
            const auto m = len.match(type(c));
            return m.hasMatch() ? std::min(8, m.captured(1).toInt()) : 8;
        };
        const int width = std::min(widthOf(a), widthOf(b));
        // Six distinct values drawn from the shared counter in this order: v1 for the insert
        // through a, v2 through b, v3 and v4 for the updates, and v5 and v6 for the insert that
        // gives both.
        const QString v1 = value(a, width), v2 = value(b, width), v3 = value(b, width), v4 = value(a, width),
                      v5 = value(a, width), v6 = value(b, width);
        // Builds "col = value cast to col's type" for the checks in RETURNING.
        const auto eq = [&](const QString &col, const QString &v) {
            return QStringLiteral("%1 = %2").arg(col, as(v, col));
        };
        QStringList steps;
        // Each step is its statement followed by a result row with the pair's id, the step's name
        // and its check. error stays NULL for a step that ran.
        const auto step = [&](const QString &name, const QString &sql) {
            steps << sql + QStringLiteral(" insert into twin_result values (%1, %2, ok, null);").arg(id).arg(quoted(name));
        };
        // Insert through a alone, after which b must read v1.
        step("insert " + a, insert({{a, v1}}, eq(b, v1)));
        // Keeps the first row's ctid, so the updates can go back to the row written through a.
        const QString first = QStringLiteral("t1 := t;");
        // Insert through b alone, after which a must read v2.
        step("insert " + b, insert({{b, v2}}, eq(a, v2)));
        if (!m_t.fillOnly) {
            // Back to the first row: writing b must copy v3 into a.
            step("update " + b, "t := t1; " + update(b + " = " + v3, eq(a, v3)));
            // The same row, now written through a: b must follow to v4.
            step("update " + a, update(a + " = " + v4, eq(b, v4)));
            // Both twins given with different values: a's value wins, so both must read v5 and v6
            // is dropped.
            step("insert both", insert({{a, v5}, {b, v6}}, eq(a, v5) + " and " + eq(b, v5)));
        } else {
            // Fill-only: the first row already holds v1 in a, so writing v3 into b must leave a at
            // v1.
            step("update keeps", "t := t1; " + update(b + " = " + v3, eq(a, v1) + " and " + eq(b, v3)));
        }
        // Neither twin written: both must read the pair's default, cast to each column's type.
        if (*m_t.dflt)
            step("default", insert({}, eq(a, quoted(m_t.dflt)) + " and " + eq(b, quoted(m_t.dflt))));
        // Placed at index 1, right after the first insert, once that step's ctid is in t. step()
        // only appends, so the line is inserted after the list is built.
        steps.insert(1, first);
        // One DO block per pair. The first error jumps to the handler, which skips the pair's
        // remaining steps and rolls back everything the block wrote, its twin_result rows
        // included, then records one 'error' row with the message. Each pair's error is caught in
        // its own block, so the script goes on to the next pair.
        return QStringLiteral("do $twin$ declare t tid; t1 tid; ok boolean; begin %1 "
                              "exception when others then insert into twin_result values (%2, 'error', false, sqlerrm); "
                              "end $twin$;")
            .arg(steps.join(' '))
            .arg(id);
    }

private:
    const Twin &m_t;
    const QHash<QString, Column> &m_columns;
    int &m_counter;
};

TEST(SchemaTwins, TheDatabaseDeclaresExactlyThePairsOfTheTable)
{
    TestDatabase db;
    QSet<QString> declared;
    // Captures every single-quoted string in a trigger definition, since pg_get_triggerdef prints
    // a trigger's arguments as quoted literals.
    static const QRegularExpression arg(QStringLiteral("'([^']*)'"));
    for (const auto &v : queryRows(db, QStringLiteral(
             "select c.relname as t, pg_get_triggerdef(g.oid) as def from pg_trigger g "
             "join pg_class c on c.oid = g.tgrelid join pg_proc p on p.oid = g.tgfoid "
             "where p.proname = 'f_trg_twins'"))) {
        const QJsonObject o = v.toObject();
        // Each argument becomes "table:argument", so the same pair on two tables stays two
        // entries, as with tp_cl_lpcod on the six tp_ tables.
        for (auto it = arg.globalMatch(o["def"].toString()); it.hasNext();)
            declared.insert(o["t"].toString() + ':' + it.next().captured(1));
    }
    QSet<QString> expected;
    // Encodes each pair as the trigger arguments read: a, then = (or ? for fill-only), then b,
    // then /default when there is one. {"uve","uvedispven","uvecom",false,"S"} gives
    // "uve:uvedispven=uvecom/S", and the fill-only nfiuveun pair gives "nfi:nfiuveun?nfipuveun".
    for (const Twin &t : kTwins)
        expected.insert(QStringLiteral("%1:%2%3%4%5").arg(t.table, t.a, t.fillOnly ? "?" : "=", t.b,
                                                           *t.dflt ? QStringLiteral("/") + t.dflt : QString()));
    // Set equality: a pair in the database but not in kTwins fails, as does the reverse, a changed
    // flag or a changed default.
    EXPECT_EQ(declared, expected);
}

// Each pair: a row inserted through either name reads the value through the
// other; an update through either name is copied to the other; when both are
// given, the first name wins (fill-only pairs keep what they hold); a pair
// with a default gets it in both when neither is written.
TEST(SchemaTwins, WritingEitherNameIsReadBackThroughTheOther)
{
    TestDatabase db;
    QHash<QString, QHash<QString, Column>> tables;
    // Columns of the public schema's ordinary tables, with their types printed in full. needs is
    // true for a NOT NULL column without a default, which is a column insert() must fill.
    for (const auto &v : queryRows(db, QStringLiteral(
             "select c.relname as t, a.attname as name, format_type(a.atttypid, a.atttypmod) as type, "
             "a.attnotnull and d.adbin is null as needs from pg_attribute a "
             "join pg_class c on c.oid = a.attrelid and c.relkind = 'r' "
             "join pg_namespace s on s.oid = c.relnamespace and s.nspname = 'public' "
             "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
             "where a.attnum > 0 and not a.attisdropped"))) {
        const QJsonObject o = v.toObject();
        tables[o["t"].toString()].insert(o["name"].toString(), Column{o["type"].toString(), o["needs"].toBool()});
    }
    // All cases in one round trip; each block records its own failure.
    // The pairs take any value: what a value names is not this test's
    // question, so the checks of the references are off in its database.
    db.exec(QStringLiteral("do $$ declare t record; begin for t in select tgrelid::regclass as r, tgname "
                           "from pg_trigger where tgname like 'ref\\_aponta\\_%' loop "
                           "execute format('alter table %s disable trigger %I', t.r, t.tgname); end loop; end $$"));
    // A temporary table that the blocks write their result rows into.
    QString script = QStringLiteral("create temp table twin_result (twin int, step text, ok boolean, error text);");
    // One counter for all pairs, so values never repeat between pairs of the same table.
    int counter = 0;
    const int count = int(std::size(kTwins));
    for (int i = 0; i < count; ++i) {
        // A kTwins table missing from the schema stops the test before the script is built.
        ASSERT_TRUE(tables.contains(kTwins[i].table)) << kTwins[i].table;
        script += TwinCase(kTwins[i], tables[kTwins[i].table], counter).block(i);
    }
    // The script's last statement returns every result row as one JSON array in pair order, so the
    // whole check takes a single round trip.
    script += QStringLiteral("select coalesce(json_agg(r order by twin), '[]') from twin_result r");
    const QJsonArray results = QJsonDocument::fromJson(db.scalar(script).toUtf8()).array();

    // One list per pair, indexed by the pair's position in kTwins.
    QVector<QStringList> outcome(count);
    for (const auto &v : results) {
        const QJsonObject o = v.toObject();
        // A passing row adds an empty entry. A failing row adds the step's name and either the
        // error or, when the check just came out false, "not equal".
        const QString line = o["ok"].toBool() ? QStringLiteral("ok")
                                              : o["step"].toString() + ": " + (o["error"].isNull()
                                                                                   ? QStringLiteral("not equal")
                                                                                   : o["error"].toString());
        outcome[o["twin"].toInt()] << (o["ok"].toBool() ? QString() : line);
    }
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(QStringLiteral("%1: %2 / %3").arg(kTwins[i].table, kTwins[i].a, kTwins[i].b).toStdString());
        // An ordinary pair has five steps and a fill-only pair three, plus one for a default. A
        // pair that hit an error has a single entry, so its count fails in addition to the error
        // reported below.
        const int expectedSteps = (kTwins[i].fillOnly ? 3 : 5) + (*kTwins[i].dflt ? 1 : 0);
        EXPECT_EQ(outcome[i].size(), expectedSteps);
        // Only non-empty entries, the failed ones, are reported.
        const QStringList failures = QStringList(outcome[i]).filter(QRegularExpression(QStringLiteral(".+")));
        EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
    }
}

// ---- facts kept in two places ----------------------------------------------

TEST(SchemaTriggers, PackagingsAreCopiedPerCompanyForTheOlderScreens)
{
    TestDatabase db;
    db.exec(QStringLiteral(
        "insert into pro (procod, prodes) values (10, 'ARROZ');"
        "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvecodbar) values "
        "  (501, 10, 'P', 'FARDO', 6, '789'), (502, 10, 'A', 'PACOTE', 1, null), (503, 10, 'S', 'CESTA', 1, null);"
        "insert into est (estprocod, estempparcod) values (10, 1), (10, 2)"));
    // Copies are the rows with uveestprocod set, one per company and packaging. Each is listed as
    // company, packaging code, description and multiple.
    const QString copies = QStringLiteral(
        "select string_agg(uveestempparcod || ':' || uvessegcod || ':' || uvedes || ':' || uvemult, ' ' "
        "order by uveestempparcod, uvessegcod) from uve where uveestprocod = 10");
    // One copy per main or alternative packaging and company; none of the
    // basket sub-segment packaging.
    EXPECT_EQ(db.scalar(copies), "1:501:FARDO:6 1:502:PACOTE:1 2:501:FARDO:6 2:502:PACOTE:1");
    // The older names read the register's values.
    EXPECT_EQ(db.scalar(QStringLiteral("select uve_cod_barras from uve where uveestempparcod = 1 and uvessegcod = 501")),
              "789");
    // The product's main packaging is the 'P' one, 501.
    EXPECT_EQ(db.scalar(QStringLiteral("select prossegcod from pro where procod = 10")), "501");
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(ssegcod || ':' || ssegdes, ' ' order by ssegcod) from sseg")),
              "501:FARDO 502:PACOTE 503:CESTA");

    // A change to the register reaches every company's copy.
    db.exec(QStringLiteral("update uve set uvedes = 'FARDO 6X5KG', uvemult = 5 where uvecod = 501"));
    EXPECT_EQ(db.scalar(copies), "1:501:FARDO 6X5KG:5 1:502:PACOTE:1 2:501:FARDO 6X5KG:5 2:502:PACOTE:1");
    // Removing company 2's stock row drops its copies, and deleting packaging 502 drops its copy
    // in company 1.
    db.exec(QStringLiteral("delete from est where estempparcod = 2; delete from uve where uvecod = 502"));
    EXPECT_EQ(db.scalar(copies), "1:501:FARDO 6X5KG:5");
    // Each family sees only its own rows.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from uve where uveprocod = 10")), "2");
    // The one remaining copy, company 1's 501, matches this count of 1. uveprocod above counts the
    // register rows still present, 501 and 503.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from vw_produto where procod = 10")), "1");
}

TEST(SchemaTriggers, InvoiceRowsFindTheirInvoiceByEitherKey)
{
    TestDatabase db;
    // Invoices 7 and 8 share number 100 in series 1, but 7 is cancelled ('EX'). Invoice 9 has
    // number 101.
    db.exec(QStringLiteral(
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta) values "
        "  (7, 1, 2, 100, '1', 'EX'), (8, 1, 2, 100, '1', 'FT'), (9, 1, 2, 101, '1', 'FT');"
        // Natural key written: the live invoice of that number.
        "insert into nfi (nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfipprocod, nfipuvessegcod) "
        "  values (1, 2, 100, '1', 10, 501);"
        // Code written: the number comes from the invoice.
        "insert into nfi (nfinfcod, nfiprocod, nfiuvecod) values (9, 11, 502);"
        "insert into lote (lotecod, loteprocod) values (3, 11);"
        "insert into nfilote (nfiltnfempparcod, nfiltnfparcod, nfiltnfnum, nfiltnfserie, nfiltprocod, "
        "  nfiltuvessegcod, nfiltid) values (1, 2, 101, '1', 11, 502, 3);"
        "insert into forn (forparcod) values (5);"
        "insert into nfod (nfodnfempparcod, nfodforparcod, nfodnum, nfodserie, nfodnfparcod, nfodnfnum, nfodnfserie) "
        "  values (1, 5, 1, '1', 2, 101, '1');"
        "insert into cpr (cprempparcod, cprcod, cprmodg, cprdocnum, cprdocserie, cprparcod) values "
        "  (1, 1, 'FT', 100, '1', 2), (1, 2, 'MA', 100, '1', 2)"));
    // The natural key finds invoice 8, the live invoice of number 100, and not 7.
    EXPECT_EQ(db.scalar(QStringLiteral("select nfinfcod from nfi where nfiprocod = 10")), "8");
    // An item written by code 9 takes its invoice's number and series.
    EXPECT_EQ(db.scalar(QStringLiteral("select nfinfnum || '/' || nfinfserie from nfi where nfiprocod = 11")), "101/1");
    // The batch row finds invoice 9 through its natural key, and its batch code arrives through
    // nfiltid, the twin of nfilotelotecod.
    EXPECT_EQ(db.scalar(QStringLiteral("select nfilotenfcod || ':' || nfilotelotecod from nfilote")), "9:3");
    // The row in nfod finds invoice 9 through the number and series it names.
    EXPECT_EQ(db.scalar(QStringLiteral("select nfodnfcod from nfod")), "9");
    // Only invoice titles are linked.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(cprcod || ':' || coalesce(cprnfcod::text, '-'), ' ' "
                                       "order by cprcod) from cpr")),
              "1:8 2:-");
    // Neither key: the item cannot be stored.
    EXPECT_ANY_THROW(db.exec(QStringLiteral("insert into nfi (nfiprocod, nfiuvecod) values (12, 1)")));
}

TEST(SchemaTriggers, ElectronicInvoiceDataAreTheSameInNfAndNfe)
{
    TestDatabase db;
    // Operation 1 is an outgoing sale, 2 an outgoing adjustment and 3 an incoming purchase.
    // Invoice 1 has series 1, and invoices 2 to 4 have series ECF, one for each operation.
    db.exec(QStringLiteral(
        "insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnf_conta_id) values "
        "  (1, 'VENDA', 'NF', 'S', 'VE', 1), (2, 'AJUSTE', 'NF', 'S', 'AJ', 1), (3, 'COMPRA', 'NF', 'E', 'CO', 1);"
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod) values "
        "  (1, 1, 2, 10, '1', 1), (2, 1, 2, 11, 'ECF', 1), (3, 1, 2, 12, 'ECF', 2), (4, 1, 2, 13, 'ECF', 3)"));
    // Writing invoices without an electronic key creates no nfe row.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from nfe")), "0");
    // Writing the key and the protocol on nf creates invoice 1's nfe row, which carries its
    // number, 10.
    db.exec(QStringLiteral("update nf set nfnfechave = 'NFe351', nfs_ws_retorno_infprot_nprot = '135' where nfcod = 1"));
    EXPECT_EQ(db.scalar(QStringLiteral("select nfenfnum || ':' || nfechave || ':' || nfe_infprot_nprot from nfe "
                                       "where nfenfcod = 1")),
              "10:NFe351:135");
    // The other direction: values written on nfe reach nf, and the key written earlier stays.
    db.exec(QStringLiteral("update nfe set nfe_texto_xml = '<nfeProc/>', nfe_infprot_cstat = '100' where nfenfcod = 1"));
    EXPECT_EQ(db.scalar(QStringLiteral("select nfe_texto_xml || ':' || nfs_ws_retorno_infprot_cstat || ':' || "
                                       "nfnfechave from nf where nfcod = 1")),
              "<nfeProc/>:100:NFe351");
    // Only outgoing 'ECF' invoices that are not adjustments wait for a coupon.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(nfecfnfcod::text, ' ') from nfecf")), "2");
    // Updating invoice 2 leaves its waiting row in place, so there is still one row.
    db.exec(QStringLiteral("update nf set nfdtemi = now() where nfcod = 2"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from nfecf")), "1");
}

TEST(SchemaTriggers, InvoiceEntryMomentIsFilledFromEitherFamily)
{
    TestDatabase db;
    db.exec(QStringLiteral(
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfcadhorario) values "
        "  (1, 1, 2, 1, '1', '2024-03-05 14:30:00');"
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfdlan, nfhlan) values "
        "  (2, 1, 2, 2, '1', '2024-03-06', '09:15')"));
    // A moment written whole is split into a date and a time.
    EXPECT_EQ(db.scalar(QStringLiteral("select nfdlan::date || ' ' || nfhlan from nf where nfcod = 1")),
              "2024-03-05 14:30:00");
    // A date and a time written apart are joined into the moment.
    EXPECT_EQ(db.scalar(QStringLiteral("select nfcadhorario from nf where nfcod = 2")), "2024-03-06 09:15:00");
}

TEST(SchemaTriggers, RegisteredValuesReachTheTablesThatReadThem)
{
    TestDatabase db;
    db.exec(QStringLiteral(
        // Commission rates: the newest active row without plan or group,
        // else the newest active one narrowed to a plan or a group.
        "insert into ce (cecod, cedes) values (1, 'GERAL');"
        "insert into comissao (comissempparcod, comisscatcomcod, comisscecod, comisssta, comissperccom, "
        "  comissplpgcod, comisscadhorario) values "
        "  (1, 1, 1, 'A', 2, null, '2024-01-01'), (1, 1, 1, 'A', 3, null, '2024-02-01'),"
        "  (1, 1, 1, 'A', 9, 4, '2024-03-01'), (1, 1, 1, 'I', 8, null, '2024-04-01');"
        // Fiscal printers and payment plans.
        "insert into maq_ecf (maq_ecf_id, maq_empparcod, maq_ecf_fab) values (4, 1, 'BE0001');"
        "insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgcol) values (6, '30 DIAS', 30, 2);"
        // A price column.
        "insert into clp (clpcod, clpdes) values (12, 'ATACADO')"));
    // Among the active rows without a plan, the newest is February's 3%. The 9% row is newer but
    // narrowed to plan 4, and the 8% row is inactive.
    EXPECT_EQ(db.scalar(QStringLiteral("select crceperccom from crce where crceempparcod = 1 and crcecrcod = 1 "
                                       "and crcececod = 1")),
              "3");
    db.exec(QStringLiteral("update comissao set comisssta = 'I' where comissperccom = 3"));
    // With the 3% inactive, the older 2% becomes the newest active row without a plan.
    EXPECT_EQ(db.scalar(QStringLiteral("select crceperccom from crce")), "2");
    db.exec(QStringLiteral("delete from comissao where comissperccom = 2"));
    // With no active row without a plan left, the narrowed 9% takes its place.
    EXPECT_EQ(db.scalar(QStringLiteral("select crceperccom from crce")), "9");
    db.exec(QStringLiteral("update comissao set comisssta = 'I' where comissperccom = 9"));
    // With no active row left, the crce row is removed instead of keeping an old rate.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from crce")), "0");

    // The printer's serial reaches both twin serial columns of ecf, and its company is copied
    // along.
    EXPECT_EQ(db.scalar(QStringLiteral("select ecfempparcod || ':' || ecfserie || ':' || ecfnumserie from ecf "
                                       "where ecfcod = 4")),
              "1:BE0001:BE0001");
    db.exec(QStringLiteral("delete from maq_ecf"));
    // Deleting the printer deletes its ecf row.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from ecf")), "0");

    // pp takes its description, average term and price column from plpg, so plpgcol 2 becomes
    // ppclpcod.
    EXPECT_EQ(db.scalar(QStringLiteral("select ppdes || ':' || pp_pz_medio || ':' || ppclpcod from pp where ppcod = 6")),
              "30 DIAS:30:2");
    db.exec(QStringLiteral("update plpg set plpgdes = '30/60' where plpgcod = 6"));
    // A later change of the description follows.
    EXPECT_EQ(db.scalar(QStringLiteral("select ppdes from pp where ppcod = 6")), "30/60");

    // Price column 12 adds tp_cl_12 to each of the six tp_ tables. The underscore after tp is
    // escaped so that LIKE reads it literally.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from information_schema.columns "
                                       "where column_name = 'tp_cl_12' and table_name like 'tp\\_%'")),
              "6");
}

TEST(SchemaTriggers, ConfigurationRowsFollowTheCompaniesAndTheInstallation)
{
    TestDatabase db;
    // Inserting company 515 gives it a conf row, which the update fills before company 191 is
    // added.
    db.exec(QStringLiteral("insert into emp (empparcod) values (515);"
                           "update conf set confdirinst = '/opt/k', confrelease = 3 where confempparcod = 515;"
                           "insert into emp (empparcod) values (191)"));
    // A new company starts with a copy of the first company's configuration.
    EXPECT_EQ(db.scalar(QStringLiteral("select confdirinst || ':' || confrelease from conf where confempparcod = 191")),
              "/opt/k:3");
    // The release and the order-visibility setting hold for the installation.
    db.exec(QStringLiteral("update conf set confrelease = 4, confvenvispedoutven = 'S', confdirinst = '/x' "
                           "where confempparcod = 191"));
    // The release and the visibility setting written on 191 reach 515, while confdirinst stays per
    // company.
    EXPECT_EQ(db.scalar(QStringLiteral("select confrelease || confvenvispedoutven || confdirinst from conf "
                                       "where confempparcod = 515")),
              "4S/opt/k");
    // The card-fee account of the installation is copied to every company;
    // a rate with decimals is not an account.
    db.exec(QStringLiteral("update confconta set confcontataxacartao = 77"));
    // There are two conf rows, so there are two copies of 77.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(confcontataxacartao::text, ' ') from conf")), "77 77");
    db.exec(QStringLiteral("update confconta set confcontataxacartao = 2.5"));
    // The 2.5 leaves both rows at 77.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(confcontataxacartao::text, ' ') from conf")), "77 77");
}

TEST(SchemaTriggers, MovementsKeepTheirTotalsAndNumbers)
{
    TestDatabase db;
    db.exec(QStringLiteral(
        "insert into cli (cliparcod, clicred) values (5, 999);"
        "insert into clicred values (1, 5, 50, now(), 1, 'C', 'CREDITO', 1), (2, 5, 20, now(), 1, 'D', 'USO', 2)"));
    // The balance is the signed sum of the movements, whatever is written.
    EXPECT_EQ(db.scalar(QStringLiteral("select clicred from cli")), "30");
    // A direct write of the balance is undone, and the balance goes back to 50 − 20 = 30.
    db.exec(QStringLiteral("update cli set clicred = clicred + 10"));
    EXPECT_EQ(db.scalar(QStringLiteral("select clicred from cli")), "30");
    db.exec(QStringLiteral("delete from clicred where clicredcod = 2"));
    // Without the 20 debit, the balance is the 50 credit alone.
    EXPECT_EQ(db.scalar(QStringLiteral("select clicred from cli")), "50");

    // Order lines without a number get the next one of their order.
    db.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod) values (1, 100, 4, 10);"
                           "insert into pvi (pvipvempparcod, pvipvcod, pviprocod) values (1, 100, 11), (1, 200, 12)"));
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(pvipvcod || ':' || pviseq, ' ' order by pviprocod) from pvi")),
              "100:4 100:5 200:1");

    // The gate stamps the loading's exit and entry.
    db.exec(QStringLiteral(
        "insert into car (carcod, carempparcod) values (40, 1);"
        "insert into portaria (portcod, portcarcod, portsaidahorariolan) values (1, 40, '2024-05-01 08:00');"
        "update portaria set portentradahorariolan = '2024-05-01 18:00' where portcod = 1"));
    // The gate's exit and entry moments reach loading 40's row.
    EXPECT_EQ(db.scalar(QStringLiteral("select carportariasaidahorariolan || ' ' || carportariaentradahorariolan "
                                       "from car")),
              "2024-05-01 08:00:00 2024-05-01 18:00:00");
    // An undo deletes the record: the loading loses both stamps.
    db.exec(QStringLiteral("delete from portaria where portcod = 1"));
    // Both stamps are cleared.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from car where carportariasaidahorariolan is null and "
                                       "carportariaentradahorariolan is null")),
              "1");

    // A product with a segment gets its hierarchy; codes it has stay.
    db.exec(QStringLiteral(
        "insert into depp (deppcod, deppdes) values (4, 'BEBIDAS');"
        "insert into secp (secpcod, secpdeppcod) values (3, 4); insert into cat (catcod, catsecpcod) values (2, 3);"
        "insert into scat (scatcod, scatcatcod) values (1, 2); insert into seg (segcod, segscatcod) values (9, 1);"
        "insert into pro (procod, prodes, prosegcod, procatcod) values (20, 'X', 9, 7)"));
    // Segment 9 leads up to subcategory 1, category 2, section 3 and department 4. The category 7
    // written on the product is kept, so the result reads 4:3:7:1 and not 4:3:2:1.
    EXPECT_EQ(db.scalar(QStringLiteral("select prodeppcod || ':' || prosecpcod || ':' || procatcod || ':' || proscatcod "
                                       "from pro")),
              "4:3:7:1");
}

TEST(SchemaKeys, KeysAcceptWhatTheWritersStoreAndRefuseDuplicates)
{
    TestDatabase db;
    // An invoice number is unique among live, numbered invoices only.
    db.exec(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta) values "
                           "(1, 2, 5, '1', 'EX'), (1, 2, 5, '1', 'FT'), (1, 2, 0, '', 'FT'), (1, 2, 0, '', 'FT')"));
    // A second live invoice of number 5 ('IM') is refused. The 'EX' row and the two unnumbered
    // rows (number 0, empty series) were accepted above.
    EXPECT_ANY_THROW(db.exec(QStringLiteral(
        "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta) values (1, 2, 5, '1', 'IM')")));
    // Orders of the global range are found by code alone; per-company numbers
    // repeat across companies.
    db.exec(QStringLiteral("insert into pv (pvempparcod, pvcod) values (1, 1), (2, 1), (1, 100000000)"));
    // 100000000 is where pv_pvcod_seq starts, and a code in that range may appear only once
    // whatever the company. Per-company numbers such as 1 repeat.
    EXPECT_ANY_THROW(db.exec(QStringLiteral("insert into pv (pvempparcod, pvcod) values (2, 100000000)")));
    // Codes drawn from one sequence for all companies are unique alone.
    db.exec(QStringLiteral("insert into doc (docempparcod, doccod) values (1, 10)"));
    // doc codes are unique whatever the company.
    EXPECT_ANY_THROW(db.exec(QStringLiteral("insert into doc (docempparcod, doccod) values (2, 10)")));
    // One active quantity-discount policy per product, packaging and book.
    db.exec(QStringLiteral("insert into descqtde (dqcod, dqprocod, dquvecod, dqlpcod, dqsta) values "
                           "(1, 1, 1, 1, 'A'), (2, 1, 1, 1, 'I')"));
    // The inactive duplicate was accepted; a second active row is refused.
    EXPECT_ANY_THROW(db.exec(QStringLiteral(
        "insert into descqtde (dqcod, dqprocod, dquvecod, dqlpcod, dqsta) values (3, 1, 1, 1, 'A')")));
    // Deleting a header takes its items; items may be written first.
    db.exec(QStringLiteral("begin;"
                           "insert into promocaoi (promipromcod, promiprocod) values (8, 1);"
                           "insert into promocao (promcod) values (8);"
                           "commit;"
                           "insert into descqtdei (dqidqcod, dqiqtde, dqiqtate) values (1, 1, 10);"
                           "delete from promocao; delete from descqtde where dqcod = 1"));
    // The item written before its header in one transaction was accepted. Deleting the two headers
    // removed promocao 8's item and descqtde 1's item, so the sum is 0.
    EXPECT_EQ(db.scalar(QStringLiteral("select (select count(*) from promocaoi) + (select count(*) from descqtdei)")),
              "0");
    // An item without its header cannot be committed.
    EXPECT_ANY_THROW(db.exec(QStringLiteral("insert into entrcegai (entrcegaientrcegacodigo, entrcegaiprocod) "
                                            "values (99, 1)")));
}

} // namespace
