/*
 * Exercises TDataSet through TQuery against a test database holding three products: navigation
 * flags, Locate, Lookup and bookmarks, event order, required and invalid values with their
 * messages, cached updates applied through a TUpdateSQL or through the table and key, calculated,
 * lookup and filtered fields, data source notices, times in a clock gap and numbers out of range.
 * The fixture opens the database and sets the query and the three update statements; openCached
 * turns on cached updates and binds the update object before Open, and each test relies on the
 * same three rows in id order.
 */
#include "platform/db/TDataSet.h"

#include "platform/db/FieldText.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using kv::Decimal;

namespace {


// Records what a data source hears.
struct Recorder : TDataLink {
    QStringList events;
    void ActiveChanged() override { events << QStringLiteral("active"); }
    void DataSetChanged() override { events << QStringLiteral("changed"); }
    void DataSetScrolled() override { events << QStringLiteral("scrolled"); }
    // A null field means the whole record changed, logged as "field:" with nothing after.
    void RecordChanged(TField *f) override { events << QStringLiteral("field:") + (f ? f->FieldName() : QString()); }
    void EditingChanged() override { events << QStringLiteral("editing"); }
    // Writes pendingText into descr when set, as a control holding typed but unsaved text would.
    void UpdateData() override
    {
        events << QStringLiteral("update");
        if (pendingText.has_value() && DataSet())
            DataSet()->FieldByName(QStringLiteral("descr"))->SetText(*pendingText);
    }
    // Claiming the focus ends the dataset's search for a control for that field.
    void FocusControl(TField *f, bool &handled) override
    {
        events << QStringLiteral("focus:") + f->FieldName();
        handled = true;
    }
    std::optional<QString> pendingText;
};

} // namespace

struct DataSetTest : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;
    TQuery q;
    TUpdateSQL us;

    DataSetTest()
    {
        tdb.exec(QStringLiteral(R"(
            create table kv_prod (id int primary key, descr varchar(40), price numeric(14,2), qty int, dt date);
            insert into kv_prod values (1, 'ARROZ', 10.50, 3, '2024-01-10'),
                                       (2, 'FEIJAO', 7.25, 0, null),
                                       (3, 'acucar', 4.99, 8, '2024-02-01');)"));
        db.DatabaseName = QStringLiteral("dstest");
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        q.SetName(QStringLiteral("QProd"));
        q.SetDatabase(&db);
        q.SQL.SetText(QStringLiteral("select id, descr, price, qty, dt from kv_prod order by id"));
        // OLD_id lets the modify change the key itself: the where clause finds the row by the id
        // it had before the edit.
        us.ModifySQL.SetText(
            QStringLiteral("update kv_prod set descr = :descr, price = :price, qty = :qty, id = :id where id = :OLD_id"));
        us.InsertSQL.SetText(
            QStringLiteral("insert into kv_prod (id, descr, price, qty, dt) values (:id, :descr, :price, :qty, :dt)"));
        us.DeleteSQL.SetText(QStringLiteral("delete from kv_prod where id = :OLD_id"));
    }

    void openCached()
    {
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&us);
        q.Open();
    }

    QString rows() const
    {
        // Read on the test connection, so it shows what the server holds and not what the cache
        // holds.
        return tdb.scalar(QStringLiteral("select string_agg(id || ':' || descr || ':' || price, ' ' order by id) from kv_prod"));
    }
};

TEST_F(DataSetTest, NavigationFlagsFollowTheClassLibrary)
{
    q.Open();
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 3);
    QStringList seen;
    while (!q.Eof()) {
        seen << q.FieldByName(QStringLiteral("descr"))->AsString();
        q.Next();
    }
    EXPECT_EQ(seen, (QStringList{"ARROZ", "FEIJAO", "acucar"}));
    EXPECT_EQ(q.RecNo(), 3);  // Next at the last record stays there
    q.Prior();
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.RecNo(), 2);
    q.First();
    // Prior at the first record sets Bof and stays on record 1.
    q.Prior();
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecNo(), 1);
    q.Last();
    // Last sets Eof at once, while the walk above needed a Next past the last record.
    EXPECT_TRUE(q.Eof());

    TQuery empty;
    empty.SetDatabase(&db);
    empty.SQL.SetText(QStringLiteral("select * from kv_prod where id < 0"));
    empty.Open();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Eof() && empty.Bof());
    // An open but empty dataset reads its fields as null; only a closed one raises.
    EXPECT_TRUE(empty.FieldByName(QStringLiteral("id"))->IsNull());
    q.Close();
    EXPECT_THROW(q.FieldByName(QStringLiteral("id"))->Value(), EDatabaseError);
}

TEST_F(DataSetTest, LocateLookupAndBookmarks)
{
    q.Open();
    // loPartialKey matches a prefix and loCaseInsensitive ignores case, so "ACU" finds "acucar";
    // without options the match is exact.
    EXPECT_TRUE(q.Locate(QStringLiteral("descr"), QStringLiteral("ACU"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    EXPECT_FALSE(q.Locate(QStringLiteral("descr"), QStringLiteral("ACU")));
    EXPECT_EQ(q.RecNo(), 3) << "a failed Locate does not move";
    // Several fields are split by ';' with one value each; the text "2" matches the integer id.
    EXPECT_TRUE(q.Locate(QStringLiteral("id;qty"), QVariantList{QStringLiteral("2"), 0}));
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_FALSE(q.Locate(QStringLiteral("id"), QStringLiteral("abc"))) << "a key of another type matches nothing";
    // The result fields come back as a list, the numeric price as a Decimal variant equal to 10.5.
    EXPECT_EQ(q.Lookup(QStringLiteral("id"), 1, QStringLiteral("descr;price")),
              QVariant(QVariantList{QStringLiteral("ARROZ"), Decimal::fromString(u"10.5").toVariant()}));
    EXPECT_EQ(q.RecNo(), 2) << "Lookup does not move";
    const TBookmark mark = q.GetBookmark();
    q.First();
    q.GotoBookmark(mark);
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
}

TEST_F(DataSetTest, EventsRunInTheClassLibraryOrder)
{
    openCached();
    QStringList log;
    auto rec = [&log](const char *name) { return [&log, name](TDataSet *) { log << QString::fromLatin1(name); }; };
    q.BeforeInsert = rec("BeforeInsert");
    q.AfterInsert = rec("AfterInsert");
    q.BeforePost = rec("BeforePost");
    q.AfterPost = rec("AfterPost");
    q.BeforeScroll = rec("BeforeScroll");
    q.AfterScroll = rec("AfterScroll");
    q.BeforeEdit = rec("BeforeEdit");
    q.AfterEdit = rec("AfterEdit");
    q.BeforeCancel = rec("BeforeCancel");
    q.AfterCancel = rec("AfterCancel");
    q.BeforeDelete = rec("BeforeDelete");
    q.AfterDelete = rec("AfterDelete");
    q.OnNewRecord = [&log](TDataSet *ds) {
        log << QStringLiteral("OnNewRecord");
        ds->FieldByName(QStringLiteral("qty"))->SetAsInteger(0);
    };
    // Insert moves to the new record, so BeforeScroll follows BeforeInsert and AfterScroll follows
    // AfterInsert; Delete leaves its record, so it too fires a scroll pair.
    q.Insert();
    EXPECT_FALSE(q.Modified()) << "values set by OnNewRecord do not count as changes";
    q.FieldByName(QStringLiteral("id"))->SetAsInteger(9);
    q.Post();
    q.Edit();
    q.Cancel();
    q.Delete();
    EXPECT_EQ(log, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                "BeforePost", "AfterPost", "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel",
                                "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));

    // Moving away from an untouched new record drops it; from a changed one posts it.
    log.clear();
    const int before = q.RecordCount();
    q.Append();
    q.First();
    EXPECT_EQ(q.RecordCount(), before);
    q.Append();
    q.FieldByName(QStringLiteral("id"))->SetAsInteger(10);
    q.First();
    EXPECT_EQ(q.RecordCount(), before + 1);
    EXPECT_TRUE(log.contains(QStringLiteral("AfterPost")));
}

TEST_F(DataSetTest, RequiredFieldsAreCheckedAfterBeforePostWithTheirLabel)
{
    openCached();
    TField *descr = q.FieldByName(QStringLiteral("descr"));
    descr->SetDisplayLabel(QStringLiteral("Descrição"));
    descr->SetRequired(true);
    TDataSource ds(&q);
    Recorder link;
    link.SetDataSource(&ds);
    bool beforePostRan = false;
    q.BeforePost = [&](TDataSet *) { beforePostRan = true; };
    q.Edit();
    descr->SetAsString(QString());  // an empty text is no value
    // Cleared after Edit so the log holds only what Post sends.
    link.events.clear();
    try {
        q.Post();
        FAIL() << "posted without the required value";
    } catch (const EDatabaseError &e) {
        // The message names the field by its display label, not its field name.
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'Descrição' must have a value"));
    }
    EXPECT_TRUE(beforePostRan);
    // Post asks the controls for their pending text before the check, then, finding descr empty,
    // asks a control to take focus on it before raising.
    EXPECT_EQ(link.events, (QStringList{"update", "focus:descr"}));
    EXPECT_EQ(q.State(), dsEdit) << "the record stays in edit";

    // The control's pending text is written before the check.
    link.pendingText = QStringLiteral("ARROZ TIPO 1");
    // This time UpdateData writes the text into descr before the required check, so Post succeeds.
    q.Post();
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(descr->AsString(), QStringLiteral("ARROZ TIPO 1"));
}

TEST_F(DataSetTest, InvalidValuesRaiseTheClassLibraryTexts)
{
    tdb.exec(QStringLiteral("create table kv_kinds (s smallint, i int, n numeric, d date, t time, ts timestamp)"));
    TQuery k;
    k.SetDatabase(&db);
    k.SetCachedUpdates(true);
    k.SQL.SetText(QStringLiteral("select * from kv_kinds"));
    k.Open();
    k.Insert();
    // Each case first sets a valid value and then an invalid one; the exception must carry the
    // class library's wording and the field must keep the valid value.
    struct Case {
        const char *field;
        const char *valid;
        const char *text;
        const char *message;
    } cases[] = {
        {"i", "1", "abc", "'abc' is not a valid integer value"},
        {"i", "1", "12.5", "'12.5' is not a valid integer value"},
        {"n", "1,5", "x", "'x' is not a valid floating point value"},
        {"n", "1,5", "1,5.3", "'1,5.3' is not a valid floating point value"},
        {"n", "1,5", "1.23,4", "'1.23,4' is not a valid floating point value"},
        {"d", "01/02/2024", "x", "'x' is not a valid date"},
        {"d", "01/02/2024", "31/02/2024", "'31/02/2024' is not a valid date"},
        {"t", "10:30", "25:00", "'25:00' is not a valid time"},
        {"ts", "01/02/2024 10:00", "01/13/2024", "'01/13/2024' is not a valid date and time"},
        {"s", "1", "40000", "40000 is not a valid value for field 's'. The allowed range is -32768 to 32767"},
    };
    for (const auto &c : cases) {
        TField *f = k.FieldByName(QString::fromLatin1(c.field));
        f->SetAsString(QString::fromLatin1(c.valid));
        const QVariant kept = f->Value();
        try {
            f->SetAsString(QString::fromLatin1(c.text));
            ADD_FAILURE() << c.field << " took " << c.text;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
        EXPECT_EQ(f->Value(), kept) << "the old value stays in " << c.field;
    }
    // A comma decimal with four places keeps all four in an unscaled numeric.
    k.FieldByName(QStringLiteral("n"))->SetAsString(QStringLiteral("-1234,5678"));
    EXPECT_EQ(k.FieldByName(QStringLiteral("n"))->AsDecimal(), Decimal::fromString(u"-1234.5678"));
    // The keypad's point is the decimal comma; points before a comma group thousands.
    k.FieldByName(QStringLiteral("n"))->SetAsString(QStringLiteral("17.5"));
    EXPECT_EQ(k.FieldByName(QStringLiteral("n"))->AsDecimal(), Decimal::fromString(u"17.5"));
    k.FieldByName(QStringLiteral("n"))->SetText(QStringLiteral("1.234,56"));
    EXPECT_EQ(k.FieldByName(QStringLiteral("n"))->AsDecimal(), Decimal::fromString(u"1234.56"));
    // Dates read day first: 05/03 gives day 5 of month 3.
    k.FieldByName(QStringLiteral("d"))->SetAsString(QStringLiteral("05/03/2024"));
    EXPECT_EQ(k.FieldByName(QStringLiteral("d"))->AsDate(), QDate(2024, 3, 5));
    // An empty text sets the field null, not zero.
    k.FieldByName(QStringLiteral("i"))->SetAsString(QString());
    EXPECT_TRUE(k.FieldByName(QStringLiteral("i"))->IsNull());
}

TEST_F(DataSetTest, WritesNeedEditModeAndRespectReadOnlyAndOnValidate)
{
    openCached();
    TField *qty = q.FieldByName(QStringLiteral("qty"));
    // Outside edit or insert state any write raises, the message prefixed by the dataset's name.
    try {
        qty->SetAsInteger(1);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QProd: Dataset not in edit or insert mode"));
    }
    q.Edit();
    qty->SetDisplayLabel(QStringLiteral("Quantidade"));
    qty->SetReadOnly(true);
    try {
        qty->SetAsInteger(1);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'Quantidade' cannot be modified"));
    }
    qty->SetReadOnly(false);
    int changes = 0;
    qty->OnChange = [&](TField *) { ++changes; };
    // A throw from OnValidate restores the old value and skips OnChange, which is why changes ends
    // at 1 after the refused -1 and the accepted 5.
    qty->OnValidate = [](TField *f) {
        if (f->AsInteger() < 0)
            throw Exception(QStringLiteral("Quantidade negativa"));
    };
    EXPECT_THROW(qty->SetAsInteger(-1), Exception);
    EXPECT_EQ(qty->AsInteger(), 3) << "a refused value is undone";
    qty->SetAsInteger(5);
    EXPECT_EQ(changes, 1);
    // OldValue stays the value read, 3, through both writes.
    EXPECT_EQ(qty->OldValue(), QVariant(3));
}

TEST_F(DataSetTest, CachedUpdatesApplyInsideTheCallersTransactionAndStayPendingOnFailure)
{
    openCached();
    q.Edit();
    q.FieldByName(QStringLiteral("descr"))->SetAsString(QStringLiteral("ARROZ INTEGRAL"));
    q.Post();
    q.Next();
    q.Delete();  // FEIJAO
    q.Append();
    q.FieldByName(QStringLiteral("id"))->SetAsInteger(3);  // clashes with an existing key
    q.FieldByName(QStringLiteral("descr"))->SetAsString(QStringLiteral("SAL"));
    // "2,5" reads as 2.5 and numeric(14,2) stores it as 2.50.
    q.FieldByName(QStringLiteral("price"))->SetAsString(QStringLiteral("2,5"));
    q.Post();
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(q.UpdateStatus(), usInserted);
    const QString before = rows();

    // The save routine: begin, apply, commit; on error roll back and raise again.
    db.StartTransaction();
    try {
        q.ApplyUpdates();
        FAIL() << "the duplicate key was accepted";
    } catch (const EDBEngineError &e) {
        // The engine error carries the server's SQLSTATE for the duplicate key; the caller rolls
        // back, which also undoes the modify and delete applied before it.
        EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        db.Rollback();
    }
    EXPECT_EQ(rows(), before) << "the edit and the delete applied before the failure were rolled back";
    EXPECT_TRUE(q.UpdatesPending());
    // The cache still shows the edited ARROZ, acucar and the new SAL, with FEIJAO's delete
    // pending, so a second ApplyUpdates can send the same changes.
    EXPECT_EQ(q.RecordCount(), 3);

    // Correct the record and save again.
    q.Last();
    q.Edit();
    q.FieldByName(QStringLiteral("id"))->SetAsInteger(4);
    q.Post();
    db.StartTransaction();
    q.ApplyUpdates();
    EXPECT_TRUE(q.UpdatesPending()) << "pending until the caller commits the cache";
    db.Commit();
    // Only CommitUpdates marks the applied changes done and empties the cache.
    q.CommitUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(rows(), QStringLiteral("1:ARROZ INTEGRAL:10.50 3:acucar:4.99 4:SAL:2.50"));

    // Later edits of the same records use the values now in the database.
    q.First();
    q.Edit();
    // With OLD_id now 1, the update finds the saved row and moves it to id 5.
    q.FieldByName(QStringLiteral("id"))->SetAsInteger(5);
    q.Post();
    q.ApplyUpdates();  // no transaction open: it takes one of its own
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(rows(), QStringLiteral("3:acucar:4.99 4:SAL:2.50 5:ARROZ INTEGRAL:10.50"));
}

TEST_F(DataSetTest, ApplyWithoutATransactionWritesAllOrNothing)
{
    openCached();
    q.Edit();
    q.FieldByName(QStringLiteral("descr"))->SetAsString(QStringLiteral("MUDOU"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("id"))->SetAsInteger(1);  // duplicate
    q.Post();
    const QString before = rows();
    // Its own transaction is rolled back on the failure: the modify is undone, no transaction is
    // left open, and the cache keeps both changes.
    EXPECT_THROW(q.ApplyUpdates(), EDBEngineError);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(q.UpdatesPending());

    // The cache is dropped and the records return as read: the appended one goes and descr is
    // ARROZ again.
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("descr"))->AsString(), QStringLiteral("ARROZ"));
}

TEST_F(DataSetTest, CancelUpdatesRestoresDeletedRecordsInPlace)
{
    openCached();
    q.Next();
    q.Delete();
    q.First();
    q.Edit();
    q.FieldByName(QStringLiteral("qty"))->SetAsInteger(99);
    q.Post();
    EXPECT_EQ(q.RecordCount(), 2);
    // The deleted record comes back between 1 and 3, and the qty edit returns to 3.
    q.CancelUpdates();
    QStringList ids;
    for (q.First(); !q.Eof(); q.Next())
        ids << q.FieldByName(QStringLiteral("id"))->AsString() + QLatin1Char('/') +
                   q.FieldByName(QStringLiteral("qty"))->AsString();
    EXPECT_EQ(ids, (QStringList{"1/3", "2/0", "3/8"}));
}

TEST_F(DataSetTest, AnEditThatChangesNothingLeavesNothingPending)
{
    openCached();
    q.Edit();
    // Writing the text descr already holds leaves the record unchanged, so Post queues no update.
    q.FieldByName(QStringLiteral("descr"))->SetAsString(QStringLiteral("ARROZ"));
    q.Post();
    EXPECT_FALSE(q.UpdatesPending());
}

TEST_F(DataSetTest, WithoutAnUpdateObjectTheTableAndKeyWriteOnlyChangedColumns)
{
    // A trigger tells which columns the update named.
    tdb.exec(QStringLiteral(R"(
        create table kv_audit (cols text);
        create function kv_audit_fn() returns trigger language plpgsql as $$
        begin
          insert into kv_audit values (concat_ws(',', case when new.descr is distinct from old.descr then 'descr' end,
                                                      case when new.qty is distinct from old.qty then 'qty' end));
          return new;
        end $$;
        create trigger kv_audit_tg before update on kv_prod for each row execute function kv_audit_fn();)"));
    // With a table name and key fields and no update object, the dataset writes its own
    // statements, finding the row by the key.
    q.SetTableName(QStringLiteral("kv_prod"));
    q.SetKeyFieldNames(QStringLiteral("id"));
    q.Open();  // not cached: each post and delete writes at once
    q.Edit();
    q.FieldByName(QStringLiteral("qty"))->SetAsInteger(4);
    q.Post();
    EXPECT_EQ(tdb.scalar(QStringLiteral("select qty from kv_prod where id = 1")), QStringLiteral("4"));
    EXPECT_EQ(tdb.scalar(QStringLiteral("select string_agg(cols, '|') from kv_audit")), QStringLiteral("qty"));
    q.Append();
    q.FieldByName(QStringLiteral("id"))->SetAsInteger(7);
    q.FieldByName(QStringLiteral("descr"))->SetAsString(QStringLiteral("NOVO"));
    q.Post();
    EXPECT_EQ(tdb.scalar(QStringLiteral("select descr from kv_prod where id = 7")), QStringLiteral("NOVO"));
    q.Delete();
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from kv_prod where id = 7")), QStringLiteral("0"));

    // A record someone else removed cannot be updated.
    q.First();
    // The row is deleted on the test connection behind the dataset; the update then touches no
    // row, raises "Update failed" and leaves the record in edit.
    tdb.exec(QStringLiteral("delete from kv_prod where id = 1"));
    q.Edit();
    q.FieldByName(QStringLiteral("qty"))->SetAsInteger(5);
    try {
        q.Post();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Update failed"));
    }
    EXPECT_EQ(q.State(), dsEdit);

    TQuery readOnly;
    readOnly.SetDatabase(&db);
    readOnly.SQL.SetText(QStringLiteral("select * from kv_prod"));
    readOnly.Open();
    // A query with no table, key or update object cannot be edited.
    EXPECT_THROW(readOnly.Edit(), EDatabaseError);
}

TEST_F(DataSetTest, FilterCalculatedAndLookupFields)
{
    TQuery names;
    names.SetDatabase(&db);
    names.SQL.SetText(QStringLiteral("select 3 as qty, 'TRES' as nome union all select 8, 'OITO'"));
    names.Open();

    // Added before Open, the calculated and lookup fields join the five columns, making seven
    // fields.
    TField *total = q.AddField(QStringLiteral("total"), ftFloat, fkCalculated);
    TField *nome = q.AddField(QStringLiteral("nome_qty"), ftString, fkLookup);
    nome->SetLookupDataSet(&names);
    nome->SetKeyFields(QStringLiteral("qty"));
    nome->SetLookupKeyFields(QStringLiteral("qty"));
    nome->SetLookupResultField(QStringLiteral("nome"));
    int calcs = 0;
    // OnCalcFields runs in dsCalcFields state for each record computed: 10.50 times 3 gives 31.50
    // on the first.
    q.OnCalcFields = [&](TDataSet *ds) {
        ++calcs;
        EXPECT_EQ(ds->State(), dsCalcFields);
        ds->FieldByName(QStringLiteral("total"))
            ->SetAsDecimal(ds->FieldByName(QStringLiteral("price"))->AsDecimal().multiply(
                ds->FieldByName(QStringLiteral("qty"))->AsInteger(), 2));
    };
    q.Open();
    EXPECT_EQ(q.FieldCount(), 7);
    EXPECT_EQ(total->AsDecimal(), Decimal::fromString(u"31.5"));
    EXPECT_EQ(nome->AsString(), QStringLiteral("TRES"));
    // Record 3's total is computed without moving: 4.99 times 8 = 39.92, shown with a decimal
    // comma.
    EXPECT_EQ(q.DisplayTextAt(3, total), QStringLiteral("39,92"));
    // Record 2 has qty 0, which names has no row for, so its lookup is null.
    EXPECT_TRUE(q.ValueAt(2, nome).isNull());
    EXPECT_EQ(q.RecNo(), 1) << "reading other records does not move";

    q.OnFilterRecord = [](TDataSet *ds, bool &accept) {
        accept = ds->FieldByName(QStringLiteral("qty"))->AsInteger() > 0;
    };
    // Filtering on qty > 0 hides FEIJAO, so RecordCount counts only passing records and Last lands
    // on id 3.
    q.SetFiltered(true);
    EXPECT_EQ(q.RecordCount(), 2);
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    q.SetFiltered(false);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_GT(calcs, 0);
}

// A post judges the posted record against the filter again, and only it:
// the other records follow new criteria once ApplyFilter runs.
TEST_F(DataSetTest, APostFiltersThePostedRecordOnly)
{
    openCached();
    int minimo = 1;
    q.OnFilterRecord = [&minimo](TDataSet *ds, bool &accept) {
        accept = ds->FieldByName(QStringLiteral("qty"))->AsInteger() >= minimo;
    };
    q.SetFiltered(true);
    ASSERT_EQ(q.RecordCount(), 2);
    // Reads ids through ValueAt so listing them does not move the cursor.
    auto ids = [this] {
        QStringList l;
        for (int r = 1; r <= q.RecordCount(); ++r)
            l << q.ValueAt(r, q.FieldByName(QStringLiteral("id"))).toString();
        return l.join(QLatin1Char(','));
    };
    // Still passing: it stays where it is.
    q.First();
    q.Edit();
    q.FieldByName(QStringLiteral("qty"))->SetAsInteger(5);
    q.Post();
    EXPECT_EQ(ids(), "1,3");
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 1);
    // No longer passing: it leaves, and the cursor is on the next record.
    minimo = 6;
    q.Edit();
    q.FieldByName(QStringLiteral("qty"))->SetAsInteger(4);
    q.Post();
    EXPECT_EQ(ids(), "3");
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    // The new criteria reach the others with ApplyFilter.
    minimo = 9;
    EXPECT_EQ(ids(), "3");
    q.ApplyFilter();
    EXPECT_EQ(ids(), "");
    // With no record passing, the dataset is empty and Eof is set.
    EXPECT_TRUE(q.Eof());
}

TEST_F(DataSetTest, DataSourcesHearStateAndDataChanges)
{
    openCached();
    TDataSource ds;
    Recorder link;
    link.SetDataSource(&ds);
    QStringList states;
    ds.OnStateChange = [&](TDataSource *s) { states << QString::number(s->State()); };
    int dataChanges = 0;
    ds.OnDataChange = [&](TDataSource *, TField *) { ++dataChanges; };
    // The link is attached before the dataset is set; the clears below drop what the attach
    // reported.
    ds.SetDataSet(&q);
    link.events.clear();
    states.clear();
    dataChanges = 0;
    q.Edit();
    q.FieldByName(QStringLiteral("qty"))->SetAsInteger(1);
    q.Post();
    q.Next();
    EXPECT_EQ(states, (QStringList{QString::number(dsEdit), QString::number(dsBrowse)}));
    // Edit reports editing and a whole-record change, the write reports qty, Post asks for pending
    // text, leaves edit and reports a data change, and Next reports the scroll.
    EXPECT_EQ(link.events, (QStringList{"editing", "field:", "field:qty", "update", "editing", "changed", "scrolled"}));
    EXPECT_EQ(dataChanges, 4);

    link.events.clear();
    // While controls are disabled no notice goes out; EnableControls sends a single "changed" for
    // all that happened.
    q.DisableControls();
    q.First();
    q.Next();
    EXPECT_TRUE(link.events.isEmpty());
    q.EnableControls();
    EXPECT_EQ(link.events, QStringList{"changed"});

    ds.AutoEdit = false;
    ds.Edit();
    EXPECT_EQ(q.State(), dsBrowse);
    // Closing reports the active change and ends with a data change.
    q.Close();
    EXPECT_EQ(link.events.last(), QStringLiteral("changed"));
    EXPECT_TRUE(link.events.contains(QStringLiteral("active")));
}

TEST_F(DataSetTest, ATimeInsideADaylightSavingGapReadsAndSavesAsItsWallClock)
{
    // Brazil moved its clocks from 00:00 to 01:00 on 04/11/2018: that night's
    // first hour never happened, yet stored rows hold it.
    tdb.exec(QStringLiteral("create table kv_ev (id int primary key, descr varchar(20), quando timestamp);"
                            "insert into kv_ev values (1, 'A', '2018-11-04 00:30'), (2, 'B', null)"));
    TQuery e;
    e.SetDatabase(&db);
    e.SQL.SetText(QStringLiteral("select id, descr, quando from kv_ev order by id"));
    e.SetCachedUpdates(true);
    e.SetTableName(QStringLiteral("kv_ev"));
    e.SetKeyFieldNames(QStringLiteral("id"));
    e.Open();
    TField *quando = e.FieldByName(QStringLiteral("quando"));
    EXPECT_TRUE(quando->AsDateTime().isValid());
    // The stored wall-clock time never existed locally, yet it reads as a valid value and shows as
    // 00:30.
    EXPECT_EQ(quando->AsString(), "04/11/2018 00:30:00");

    const auto noBanco = [this](int id) {
        return tdb.scalar(
            QStringLiteral("select descr || ' ' || coalesce(quando::text, '-') from kv_ev where id = %1").arg(id));
    };
    // Another column changed: the row saves and the time stays.
    e.Edit();
    e.FieldByName(QStringLiteral("descr"))->SetAsString(QStringLiteral("AA"));
    e.Post();
    e.ApplyUpdates();
    EXPECT_EQ(noBanco(1), "AA 2018-11-04 00:30:00");

    // The time itself goes back as it reads, and a typed day of the gap saves.
    e.Next();
    e.Edit();
    // The value read from record 1 by Lookup is written back unchanged and saves as the same
    // wall-clock time.
    quando->SetValue(e.Lookup(QStringLiteral("id"), 1, QStringLiteral("quando")));
    e.Post();
    e.ApplyUpdates();
    EXPECT_EQ(noBanco(2), "B 2018-11-04 00:30:00");
    e.Edit();
    // A date alone means midnight, which falls in the skipped hour and still saves as 00:00.
    quando->SetAsString(QStringLiteral("04/11/2018"));
    e.Post();
    e.ApplyUpdates();
    EXPECT_EQ(noBanco(2), "B 2018-11-04 00:00:00");

    // An invalid date-time is refused by name instead of reaching the server as "".
    QByteArray texto;
    unsigned oid = 0;
    try {
        // toServerText turns a value into the text and type code sent to the server; an invalid
        // QDateTime must raise an error naming the column.
        kv::fieldtext::toServerText(QVariant(QDateTime()), ftDateTime, &texto, &oid, QStringLiteral("quando"));
        ADD_FAILURE() << "an invalid date-time was sent";
    } catch (const kv::EConvertError &erro) {
        EXPECT_TRUE(erro.message().contains(QStringLiteral("\"quando\""))) << erro.message().toStdString();
    }
}

TEST_F(DataSetTest, NumbersBeyondTheExactRangeRaiseNamingTheColumn)
{
    TQuery n;
    n.SetDatabase(&db);
    n.SQL.SetText(QStringLiteral("select 1e30::numeric as grande, 1e300::float8 as enorme, 'NaN'::float8 as nan, "
                                 "'-Infinity'::float8 as infinito, 12.5::numeric as normal"));
    n.Open();
    // 1e30 has more integer digits than Decimal holds and 1e300 as a double lies beyond it too;
    // reading either raises naming the column, while NaN and infinity read as null.
    for (const char *coluna : {"grande", "enorme"}) {
        SCOPED_TRACE(coluna);
        try {
            n.FieldByName(QLatin1String(coluna))->AsString();
            ADD_FAILURE() << "read as a value";
        } catch (const kv::EConvertError &erro) {
            EXPECT_TRUE(erro.message().contains(QStringLiteral("\"%1\"").arg(QLatin1String(coluna))))
                << erro.message().toStdString();
        }
    }
    EXPECT_TRUE(n.FieldByName(QStringLiteral("nan"))->IsNull());
    EXPECT_TRUE(n.FieldByName(QStringLiteral("infinito"))->IsNull());
    EXPECT_EQ(n.FieldByName(QStringLiteral("normal"))->AsDecimal(), Decimal::fromString(u"12.5"));
}
