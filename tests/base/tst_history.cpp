/*
 * Tests the history the storage layer keeps, working each time on a fresh database from TestData.
 * Records are written through Database, and the results are read back two ways: entry by entry
 * with History::read, or whole through History::verify and the command line's check. The helpers
 * in the class play the part of an outsider. sql edits on a connection of its own, and
 * rewrittenChain recomputes every hash the way the chain is built. Before the command line runs, a
 * test calls Database::closeCurrent; data.db() then opens the database again.
 */
#include "core/Database.h"
#include "core/History.h"
#include "CliRun.h"
#include "TestData.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <sqlite3.h>
#include <libpq-fe.h>
#include "TestServer.h"
#include "core/Statement.h"

// The history of changes kept by the storage layer: what each write records, what it never
// records, that it goes with its transaction, and that a row edited by hand is noticed.
class TestHistory : public QObject {
    Q_OBJECT

private slots:
    // Each test starts with this user, so every entry written before another setUser names
    // "secretary", as the comparisons expect.
    void init() { History::setUser(QStringLiteral("secretary")); }
    // Cleared after each test so no user name is left set once this class's tests are done.
    void cleanup() { History::setUser(QString()); }
    void aChangeRecordsExactlyTheChangedFields();
    void aDeleteKeepsTheRecordAndItCanBePutBack();
    void passwordsAreRecordedAsChangedOnly_data();
    void passwordsAreRecordedAsChangedOnly();
    void theHistoryGoesWithItsTransaction();
    void workTablesAreNotRecorded();
    void bulkWorkIsRecordedAndTheHistoryCannotBeAltered();
    void anEditedHistoryIsNoticed_data();
    void anEditedHistoryIsNoticed();
    void theAnchorIsPrintedAndCompared();
    void theAnchorBesideTheDatabaseIsKept();
    void recordsFromBeforeTheHistoryAreTakenInAsFound();
    void commandLineNamesItsUserAndFilters();

private:
    // Reads the entries of one record of one table, newest first. On a failed read it warns and
    // returns what it has, so the size comparisons fail instead of the test stopping here.
    static QList<History::Entry> of(Database& db, const QString& table, qint64 recId) {
        History::Filter f;
        f.table = table;
        f.recordId = recId;
        QList<History::Entry> out;
        const Status st = History::read(db, f, &out);
        if (!st.ok()) qWarning("%s", qPrintable(st.message()));
        return out;
    }
    // Keeps the entry's own order, so comparing with a list checks the order of the fields as well
    // as which ones they are.
    static QStringList fieldNames(const History::Entry& e) {
        QStringList names;
        for (const History::FieldChange& c : e.fields) names << c.field;
        return names;
    }
    // As someone with the database's own tool would: on a connection of their own (and on a
    // server, as its owner, with the guard switched off for the moment).
    static bool sql(Database& db, const QString& statement) {
        // The server branch opens a separate libpq connection and wraps the edit in one
        // transaction that switches off the _history_kept trigger; without that, the trigger would
        // refuse the edit.
        if (db.engine() == Database::Engine::Server) {
            PGconn* c = PQconnectdb(Database::server().toUtf8().constData());
            PGresult* r = PQexec(c, QStringLiteral("BEGIN; ALTER TABLE _history DISABLE TRIGGER _history_kept; %1; COMMIT").arg(statement).toUtf8().constData());
            // With several statements in one PQexec, the result is the last command's; any failure
            // aborts the rest and returns an error status, so ok means the whole batch committed.
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok) qWarning("%s", PQerrorMessage(c));
            PQclear(r);
            // (Not there when the edit dropped the table.)
            PQclear(PQexec(c, "ALTER TABLE _history ENABLE TRIGGER _history_kept"));
            PQfinish(c);
            return ok;
        }
        // The embedded engine's file at db.path() is opened on a handle of its own, so the edit
        // never passes through the program's connection.
        sqlite3* raw = nullptr;
        // The exec runs only if the open succeeded. sqlite3_exec runs semicolon-separated
        // statements one after another, which lets the rewritten chain go in as one string.
        bool ok = sqlite3_open(db.path().toUtf8().constData(), &raw) == SQLITE_OK &&
                  sqlite3_exec(raw, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // Closed whether or not the open succeeded, since sqlite3_open can hand back a handle even
        // when it fails.
        sqlite3_close(raw);
        return ok;
    }
    // The chain written anew as someone who knows its form would: a value changed in every
    // entry that has it and each hash recomputed with plain SHA-256, as UPDATE statements.
    static QString rewrittenChain(Database& db) {
        // Each entry's text is the previous hash in hex, then each part prefixed with the 0x1f
        // byte: table, record id, action, user, time, fields. The first entry starts from an empty
        // prev, so its text begins with 0x1f; later ones begin with the 64 hex characters of the
        // hash before.
        QStringList updates;
        QByteArray prev;
        const Status st = db.step(QStringLiteral("SELECT Seq, TableName, RecId, Action, UserName, At, Fields FROM _HISTORY ORDER BY Seq"), {},
                                  QStringLiteral("test"), [&](const Row& row) {
                                      QByteArray fields = row.bytes(6).toByteArray();
                                      // The same value change as the "a value changed" row, but
                                      // with every hash recomputed here, so the chain on its own
                                      // still checks out.
                                      fields.replace("Naidoo", "Naicker");
                                      QByteArray text = prev;
                                      for (const QByteArray& part : {row.bytes(1).toByteArray(), QByteArray::number(row.integer(2)),
                                                                      row.bytes(3).toByteArray(), row.bytes(4).toByteArray(), row.bytes(5).toByteArray(), fields})
                                          text += '\x1f' + part;
                                      prev = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
                                      // Single quotes in the fields text are doubled so it stays
                                      // one SQL literal, and Seq is put in as a plain number.
                                      updates << QStringLiteral("UPDATE _HISTORY SET Fields = '%1', Hash = '%2' WHERE Seq = %3")
                                                     .arg(QString::fromUtf8(fields).replace(QLatin1Char('\''), QStringLiteral("''")),
                                                          QString::fromLatin1(prev))
                                                     .arg(row.integer(0));
                                      // Returning true asks step for the next row; the callbacks
                                      // that return false stop after the first.
                                      return true;
                                  });
        if (!st.ok()) qWarning("%s", qPrintable(st.message()));
        // Joined with "; " so sql() can run every update as one batch.
        return updates.join(QStringLiteral("; "));
    }
    // Inserts one parishioner with a surname, first name and baptism date, and returns it with the
    // row id the insert gave. A failed insert only warns, and the checks that follow then fail.
    static Record parishioner(Database& db) {
        Record r(TableId::PARISHN);
        r.set(PAR::Surname, QStringLiteral("Naidoo"));
        r.set(PAR::FirstName, QStringLiteral("Priya"));
        r.set(PAR::DateBaptised, Date::fromYmd(2001, 4, 8));
        const Status st = db.insert(r);
        if (!st.ok()) qWarning("%s", qPrintable(st.message()));
        return r;
    }
};

void TestHistory::aChangeRecordsExactlyTheChangedFields() {
    TestData data;
    Database& db = data.db();
    Record r = parishioner(db);

    // Saved as it was: nothing changed, nothing to tell.
    QVERIFY(db.update(r).ok());
    // Still only the insert's entry: an update that changes no value adds none.
    QCOMPARE(of(db, QStringLiteral("PARISHN"), r.rowId()).size(), 1);

    r.set(PAR::Surname, QStringLiteral("Naidoo-Pillay"));
    r.set(PAR::DateBaptised, Date::fromYmd(2001, 4, 15));
    // From here entries name "clerk", while the insert made earlier keeps "secretary".
    History::setUser(QStringLiteral("clerk"));
    QVERIFY(db.update(r).ok());

    const QList<History::Entry> h = of(db, QStringLiteral("PARISHN"), r.rowId());
    QCOMPARE(h.size(), 2);
    const History::Entry& change = h[0];   // newest first
    QCOMPARE(change.action, History::Action::Change);
    QCOMPARE(change.user, QStringLiteral("clerk"));
    // Only the two changed fields, in this order; FirstName was left as it was, so it is absent.
    QCOMPARE(fieldNames(change), (QStringList{QStringLiteral("Surname"), QStringLiteral("DateBaptised")}));
    QCOMPARE(change.fields[0].before.toString(), QStringLiteral("Naidoo"));
    QCOMPARE(change.fields[0].after.toString(), QStringLiteral("Naidoo-Pillay"));
    // Dates are kept as serial numbers, so before and after compare as integers.
    QCOMPARE(change.fields[1].before.toLongLong(), Date::fromYmd(2001, 4, 8).serial());
    QCOMPARE(change.fields[1].after.toLongLong(), Date::fromYmd(2001, 4, 15).serial());

    const History::Entry& insert = h[1];
    QCOMPARE(insert.action, History::Action::Insert);
    QCOMPARE(insert.user, QStringLiteral("secretary"));
    QVERIFY(fieldNames(insert).contains(QStringLiteral("FirstName")));
    QVERIFY(!fieldNames(insert).contains(QStringLiteral("Title")));   // left blank
    QVERIFY(insert.at.isValid());

    // A change refused because the row moved on meanwhile records nothing.
    Record stale = r;
    // One version behind the stored row, so the update is refused with Conflict and the history
    // stays at two entries.
    stale.setStorage(r.rowId(), r.version() - 1);
    stale.set(PAR::FirstName, QStringLiteral("P."));
    QCOMPARE(db.update(stale).code(), Status::Conflict);
    QCOMPARE(of(db, QStringLiteral("PARISHN"), r.rowId()).size(), 2);
}

void TestHistory::aDeleteKeepsTheRecordAndItCanBePutBack() {
    TestData data;
    Database& db = data.db();
    Record r = parishioner(db);
    // Parsed from "150.25"; after the restore the stored value must come back as 15025 cents.
    r.set(PAR::PLEDGE, *Money::parse(QStringLiteral("150.25")));
    QVERIFY(db.update(r).ok());
    QVERIFY(db.remove(r).ok());

    const QList<History::Entry> h = of(db, QStringLiteral("PARISHN"), r.rowId());
    // Insert, change and delete, newest first.
    QCOMPARE(h.size(), 3);
    const History::Entry& del = h[0];
    QCOMPARE(del.action, History::Action::Delete);
    QCOMPARE(del.fields.size(), int(r.def().fields.size()));   // the whole record, blanks included

    // A change or an insert is not something to put back.
    QCOMPARE(History::restore(db, h[1].seq).code(), Status::NotFound);

    // The restore fills back with the restored row, and its row id is how the stored copy is
    // looked up.
    Record back(TableId::PARISHN);
    QVERIFY(History::restore(db, del.seq, &back).ok());
    Record stored(TableId::PARISHN);
    // Only the row id is needed for reload to fill the record from storage, and its values must
    // then equal the record as it was before the delete.
    stored.setStorage(back.rowId(), 0);
    QVERIFY(db.reload(stored).ok());
    QVERIFY(stored.sameValues(r));
    QCOMPARE(stored.get(PAR::PLEDGE).cents(), qint64(15025));

    // Putting it back is a change of its own, naming the delete it undoes; the record is no
    // longer among the deleted ones.
    const QList<History::Entry> after = of(db, QStringLiteral("PARISHN"), back.rowId());
    // The restore lists just these five fields, Number among them though the test never set it,
    // unlike the delete, which lists every field including blanks.
    QVERIFY(!after.isEmpty());
    QCOMPARE(after[0].action, History::Action::Restore);
    QCOMPARE(after[0].restores, del.seq);
    QVERIFY(after[0].seq > del.seq);
    QList<History::Entry> deleted;
    QVERIFY(History::deletedRecords(db, &deleted).ok());
    QVERIFY(deleted.isEmpty());
    QCOMPARE(fieldNames(after[0]), (QStringList{QStringLiteral("Number"), QStringLiteral("Surname"), QStringLiteral("FirstName"),
                                                 QStringLiteral("DateBaptised"), QStringLiteral("PLEDGE")}));

    // Put back once only.
    const Status again = History::restore(db, del.seq);
    // A second restore of the same delete is refused with Duplicate and this exact message.
    QCOMPARE(again.code(), Status::Duplicate);
    QCOMPARE(again.message(), QStringLiteral("This record was put back already."));
    // The chain still verifies after a delete and a restore.
    QVERIFY(History::verify(db).ok());
}

void TestHistory::passwordsAreRecordedAsChangedOnly_data() {
    // The table goes in as an int and is turned back into a TableId by the test.
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("field");
    QTest::newRow("user's password") << int(TableId::USERS) << "USERPASSWD";
    QTest::newRow("manager's password") << int(TableId::MAINCON) << "PASSWD";
    QTest::newRow("mail password") << int(TableId::DEFAULTS) << "EMAILPASSWORD";
}

void TestHistory::passwordsAreRecordedAsChangedOnly() {
    QFETCH(int, table);
    QFETCH(QString, field);
    TestData data;
    Database& db = data.db();
    const TableId id = TableId(table);
    const TableDef& t = Catalogue::table(id);
    // The field has to be in the catalogue under this name, or the data row no longer matches the
    // table.
    const int secret = t.fieldIndex(field);
    QVERIFY(secret >= 0);
    Record r(id);
    // The first field gets a text or an integer value, whichever its type asks for.
    r.setValue(0, t.fields[0].type == FieldType::Text ? QVariant(QStringLiteral("hist-owner")) : QVariant(qint64(4242)));
    // Both passwords contain "Secret-", so the search at the end can find any copy of either.
    r.setValue(secret, QStringLiteral("first-Secret-1"));
    QVERIFY(db.insert(r).ok());
    r.setValue(secret, QStringLiteral("second-Secret-2"));
    QVERIFY(db.update(r).ok());
    QVERIFY(db.remove(r).ok());

    const QList<History::Entry> h = of(db, t.name, r.rowId());
    // Insert, change and delete; each one, the delete included, must name the field.
    QCOMPARE(h.size(), 3);
    for (const History::Entry& e : h) {
        bool seen = false;
        for (const History::FieldChange& c : e.fields) {
            if (c.field != field) continue;
            seen = true;
            // The password field never has a before value, and its after value is the word
            // "changed", even in the delete that keeps the whole record.
            QVERIFY(!c.before.isValid());
            QCOMPARE(c.after.toString(), QStringLiteral("changed"));
        }
        QVERIFY2(seen, qPrintable(History::actionName(e.action)));
    }
    // Nowhere in the stored history, in any form.
    qint64 found = -1;
    // The LIKE pattern looks for the marker anywhere in the stored fields and in the hashes; the
    // callback stops after the single count row.
    QVERIFY(db.step(QStringLiteral("SELECT count(*) FROM _HISTORY WHERE Fields LIKE '%Secret-%' OR Hash LIKE '%Secret-%'"), {}, QStringLiteral("test"),
                    [&](const Row& row) { found = row.integer(0); return false; }).ok());
    QCOMPARE(found, qint64(0));
}

void TestHistory::theHistoryGoesWithItsTransaction() {
    TestData data;
    Database& db = data.db();
    History::Filter all;
    QList<History::Entry> before;
    // The count before, so that the test can check that exactly one entry was added.
    QVERIFY(History::read(db, all, &before).ok());

    Record kept(TableId::PARISHN), undone(TableId::PARISHN);
    {
        Transaction outer(db);
        QVERIFY(outer.status().ok());
        kept = parishioner(db);
        {
            Transaction inner(db);
            undone = parishioner(db);
            QVERIFY(undone.rowId() != 0);
            // The inner rollback takes back the inner insert together with its history entry,
            // while the outer transaction goes on.
            QVERIFY(inner.rollback().ok());
        }
        QVERIFY(outer.commit().ok());
    }
    {
        // Never committed: leaving the block rolls back both the insert and the surname change of
        // the kept record, with their entries.
        Transaction abandoned(db);
        Record gone = parishioner(db);
        QVERIFY(gone.rowId() != 0);
        Record changed = kept;
        changed.set(PAR::Surname, QStringLiteral("Moodley"));
        QVERIFY(db.update(changed).ok());
    }   // rolled back unless committed

    QList<History::Entry> now;
    QVERIFY(History::read(db, all, &now).ok());
    // One entry more than before, the kept record's insert, which is newest and so first.
    QCOMPARE(now.size(), before.size() + 1);
    QCOMPARE(now[0].recordId, kept.rowId());
    QCOMPARE(now[0].action, History::Action::Insert);
    QVERIFY(History::verify(db).ok());
}

void TestHistory::workTablesAreNotRecorded() {
    TestData data;
    Database& db = data.db();
    Record w(TableId::BIRTDAYS);
    // The run id marks the row as work of one run; such rows get no history, and removeRun clears
    // them by that id.
    w.setRunId(Database::newRunId());
    w.set(BDS::Surname, QStringLiteral("Khumalo"));
    QVERIFY(db.insert(w).ok());
    QVERIFY(of(db, QStringLiteral("BIRTDAYS"), w.rowId()).isEmpty());
    QVERIFY(db.removeRun(TableId::BIRTDAYS, w.runId()).ok());
}

void TestHistory::bulkWorkIsRecordedAndTheHistoryCannotBeAltered() {
    TestData data;
    Database& db = data.db();
    (void)parishioner(db);
    (void)parishioner(db);
    // Closed first so the command line opens the database itself, under the user that --user
    // names.
    Database::closeCurrent();
    const CliRun run = CliRun::run(data.cliArgs() + QStringList{QStringLiteral("--user"), QStringLiteral("treasurer"),
                                    QStringLiteral("pledges"), QStringLiteral("auto"), QStringLiteral("--date"), QStringLiteral("2026/11/30")});
    QVERIFY2(run.code == 0, qPrintable(run.err));

    // Every row the bulk statement added has its own insert, by the user the command named.
    Database& again = data.db();
    History::Filter pledges;
    pledges.table = QStringLiteral("PLEDGE");
    QList<History::Entry> h;
    QVERIFY(History::read(again, pledges, &h).ok());
    // One pledge row for each of the two parishioners, each with its own insert entry.
    QCOMPARE(h.size(), 2);
    QSet<qint64> ids;
    for (const History::Entry& e : std::as_const(h)) {
        QCOMPARE(e.action, History::Action::Insert);
        QCOMPARE(e.user, QStringLiteral("treasurer"));
        ids.insert(e.recordId);
    }
    // Two distinct record ids, not one entry for the whole bulk statement.
    QCOMPARE(ids.size(), 2);
    QVERIFY(History::verify(again).ok());

    // Not through the program's own connection.
    QVERIFY(!again.exec(QStringLiteral("UPDATE _HISTORY SET UserName = 'nobody'")).ok());
    QVERIFY(!again.exec(QStringLiteral("DELETE FROM _HISTORY")).ok());
    QVERIFY(History::verify(again).ok());
}

void TestHistory::anEditedHistoryIsNoticed_data() {
    // Each edit is made with the database's own tool on a connection of its own; "@chain" is
    // the chain written anew (rewrittenChain) followed by the rest of the edit.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("serverEdit");   // where the server's language differs
    QTest::addColumn<bool>("deep");            // only a record compared with its history shows it
    QTest::addColumn<bool>("anchored");        // only the anchor written down before shows it
    QTest::addColumn<bool>("refused");         // the program writes nothing on top of it
    QTest::addColumn<QString>("told");         // in the check's message; empty: the check passes
    const QString edited = QStringLiteral("history of changes was edited");
    // Points the head at the table's last row and its hash, so the head agrees with whatever the
    // edit left; then only an anchor written down before can show the change.
    const QString headToo = QStringLiteral("UPDATE _HISTORY_HEAD SET Seq = (SELECT max(Seq) FROM _HISTORY), "
                                           "Hash = (SELECT Hash FROM _HISTORY ORDER BY Seq DESC LIMIT 1)");
    QTest::newRow("untouched") << "" << "" << true << true << false << "";
    // The fields change but the hashes stay, so the chain's own check finds the change.
    QTest::newRow("a value changed") << "UPDATE _HISTORY SET Fields = replace(Fields, 'Naidoo', 'Naicker')" << "" << false << false << false << edited;
    QTest::newRow("the user changed") << "UPDATE _HISTORY SET UserName = 'nobody' WHERE Seq = (SELECT max(Seq) - 1 FROM _HISTORY)" << "" << false
                                      << false << false << edited;
    QTest::newRow("a row removed") << "DELETE FROM _HISTORY WHERE Seq = (SELECT max(Seq) - 1 FROM _HISTORY)" << "" << false << false << false << edited;
    // A copy of the last row with the next Seq and the same hash; the plain check tells it, and
    // the program refuses to open on top of it.
    QTest::newRow("a row made up") << "INSERT INTO _HISTORY (Seq, TableName, RecId, Action, UserName, At, Fields, Hash) "
                                      "SELECT Seq + 1, TableName, RecId, Action, UserName, At, Fields, Hash FROM _HISTORY ORDER BY Seq DESC LIMIT 1"
                                   << "" << false << false << true << edited;
    // Removes the last two entries: with a largest Seq of 5, the condition is Seq > 3, which takes
    // 4 and 5.
    QTest::newRow("the last rows removed") << "DELETE FROM _HISTORY WHERE Seq > (SELECT max(Seq) - 2 FROM _HISTORY)" << "" << false << false << true
                                           << "are missing from its end";
    QTest::newRow("every row removed") << "DELETE FROM _HISTORY" << "" << false << false << true << "entries are missing";
    QTest::newRow("the table dropped") << "DROP TABLE _HISTORY" << "" << false << false << true << "entries are missing";
    // With every number moved up by 1000 the first entry is 1001, which the message names.
    QTest::newRow("the numbers shifted") << "UPDATE _HISTORY SET Seq = Seq + 1000" << "" << false << false << true << "entries before entry 1001";
    QTest::newRow("the chain written anew") << "@chain" << "" << false << false << true << "no longer ends where it ended";
    // With the head moved too, only the anchor given shows the rewrite, so the check needs
    // --anchor, and the database still opens.
    QTest::newRow("the chain and its head written anew") << "@chain; " + headToo << "" << false << true << false << "is not the one the anchor";
    QTest::newRow("the last rows and the head cut") << "DELETE FROM _HISTORY WHERE Seq > (SELECT max(Seq) - 2 FROM _HISTORY); " + headToo << "" << false
                                                    << true << false << "fewer than";
    // A register row edited by hand with no entry; only the deep check, which compares records
    // with their history, names it.
    QTest::newRow("a record changed") << "UPDATE \"PARISHN\" SET \"FirstName\" = 'Pree'" << "" << true << false << false
                                      << "record 1 of PARISHN differs from its history (FirstName)";
    QTest::newRow("a record added") << "INSERT INTO \"PARISHN\" (\"Surname\", _Version) VALUES ('Ghost', 1)" << "" << true << false << false
                                    << "of PARISHN has no history";
    QTest::newRow("a record removed") << "DELETE FROM \"PARISHN\"" << "" << true << false << false << "record 1 of PARISHN is gone without a delete";
    // On the server, a plpgsql function that returns NULL stands in for RAISE(IGNORE), so either
    // way the history inserts would be dropped silently.
    QTest::newRow("a trigger that drops history rows")
        << "CREATE TRIGGER hide BEFORE INSERT ON _HISTORY BEGIN SELECT RAISE(IGNORE); END"
        << "CREATE FUNCTION hide() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$; "
           "CREATE TRIGGER hide BEFORE INSERT ON _history FOR EACH ROW EXECUTE FUNCTION hide()"
        << false << false << true << "a trigger \"hide\"";
    // A view changes no data: the check passes, but it names the view on its standard output.
    QTest::newRow("a view of someone else's") << "CREATE VIEW names AS SELECT \"Surname\" FROM \"PARISHN\"" << "" << false << false << false << "";
    // On the server, a rule stands in for the trigger on the register.
    QTest::newRow("a trigger on a register") << "CREATE TRIGGER later AFTER UPDATE ON \"PARISHN\" BEGIN SELECT 1; END"
                                             << "CREATE RULE later AS ON UPDATE TO \"PARISHN\" DO ALSO NOTHING" << false << false << true
                                             << "\"later\" on PARISHN";
}

void TestHistory::anEditedHistoryIsNoticed() {
    QFETCH(QString, edit);
    QFETCH(QString, serverEdit);
    QFETCH(bool, deep);
    QFETCH(bool, anchored);
    QFETCH(bool, refused);
    QFETCH(QString, told);
    TestData data;
    // An insert followed by one change; the record must get row id 1, as the messages above name
    // record 1.
    Record r = parishioner(data.db());
    r.set(PAR::FirstName, QStringLiteral("Prya"));
    QVERIFY(data.db().update(r).ok());
    QCOMPARE(r.rowId(), qint64(1));
    // Opened again since, as the program is every day (which brings the anchor file up to date).
    Database::closeCurrent();
    Database& db = data.db();
    QVERIFY(History::verify(db).ok());
    // The anchor is printed before the edit, so it can be given to the check afterwards.
    const CliRun printed = CliRun::run(data.cliArgs() + QStringList{QStringLiteral("history"), QStringLiteral("--anchor")});
    QVERIFY2(printed.code == 0, qPrintable(printed.err));
    const QString anchor = printed.out.trimmed();

    const bool server = db.engine() == Database::Engine::Server;
    // A data row's server edit is used only when it has one; otherwise the same SQL runs on both
    // engines.
    if (server && !serverEdit.isEmpty()) edit = serverEdit;
    // "@chain" is six characters; they are replaced by the update batch, and whatever followed,
    // such as the head's update, is kept.
    if (edit.startsWith(QLatin1String("@chain"))) edit.replace(0, 6, rewrittenChain(db));
    if (!edit.isEmpty()) QVERIFY(sql(db, edit));
    // Closed so the check runs on a database no connection of this program holds.
    Database::closeCurrent();

    QStringList args = data.cliArgs() + QStringList{QStringLiteral("check")};
    if (deep) args << QStringLiteral("--deep");
    if (anchored) args << QStringLiteral("--anchor") << anchor;
    const CliRun check = CliRun::run(args);
    // Exit code 1 when something is told, 0 when the check passes.
    QCOMPARE(check.code, told.isEmpty() ? 0 : 1);
    // An empty told is contained in any text, so rows that pass check only the exit code.
    QVERIFY2(check.err.contains(told), qPrintable(check.err));
    // What changes nothing is named, and the data are still sound.
    QCOMPARE(check.out.contains(QStringLiteral("holds a view \"names\" that Vesperon did not make")), edit.startsWith(QLatin1String("CREATE VIEW")));
    if (!told.isEmpty() && (deep || anchored)) {
        // Not seen without the deeper look (the embedded engine's anchor file sees what the
        // anchor given does).
        args.removeAll(QStringLiteral("--deep"));
        // Drops the last two arguments, "--anchor" and its value.
        if (anchored) args = args.mid(0, args.size() - 2);
        const CliRun plain = CliRun::run(args);
        // Without the flags, the server and the deep cases pass. An embedded anchored case still
        // fails, because the anchor file kept beside the database holds what the anchor given
        // held.
        QCOMPARE(plain.code, server || deep ? 0 : 1);
    }
    // On these edits the program refuses to open the database to write, and says why.
    if (refused) {
        Status st;
        QVERIFY(!Database::open(data.location(), Database::Open::Existing, &st));
        QVERIFY2(st.message().contains(QStringLiteral("nothing is written")), qPrintable(st.message()));
    }
}

void TestHistory::theAnchorIsPrintedAndCompared() {
    TestData data;
    Record r = parishioner(data.db());
    Database::closeCurrent();
    const CliRun printed = CliRun::run(data.cliArgs() + QStringList{QStringLiteral("history"), QStringLiteral("--anchor")});
    QVERIFY2(printed.code == 0, qPrintable(printed.err));
    // The printed anchor must parse, and its entry count must be the newest entry's seq, the first
    // one that read returns.
    const std::optional<History::Anchor> anchor = History::Anchor::parse(printed.out.trimmed());
    QVERIFY2(anchor, qPrintable(printed.out));
    History::Filter all;
    QList<History::Entry> entries;
    QVERIFY(History::read(data.db(), all, &entries).ok());
    QCOMPARE(anchor->entries, entries.first().seq);

    // The history goes on past an anchor written down: it still holds.
    r.set(PAR::Surname, QStringLiteral("Pillay"));
    QVERIFY(data.db().update(r).ok());
    Database::closeCurrent();
    // The cases use the same entries:hash form. The real anchor still holds after a later change;
    // a hash of twenty zeros is not the one named; five entries beyond the real count gives "fewer
    // than"; and text that is no anchor ends the check with exit code 2.
    const struct {
        QString given;
        int code;
        QString told;
    } cases[] = {
        {anchor->text(), 0, QString()},
        {QStringLiteral("%1:%2").arg(anchor->entries).arg(QString(20, QLatin1Char('0'))), 1, QStringLiteral("is not the one the anchor given names")},
        {QStringLiteral("%1:%2").arg(anchor->entries + 5).arg(QString::fromLatin1(anchor->hash)), 1, QStringLiteral("fewer than")},
        {QStringLiteral("last tuesday"), 2, QStringLiteral("is not an anchor")},
    };
    for (const auto& c : cases) {
        const CliRun check = CliRun::run(data.cliArgs() + QStringList{QStringLiteral("check"), QStringLiteral("--anchor"), c.given});
        QVERIFY2(check.code == c.code, qPrintable(c.given + QLatin1Char(' ') + check.err));
        QVERIFY2(check.err.contains(c.told), qPrintable(check.err));
    }
}

void TestHistory::theAnchorBesideTheDatabaseIsKept() {
    TestData data;
    // Skipped on the server, whose database has no folder to keep an anchor file in.
    if (data.db().engine() == Database::Engine::Server) QSKIP("a server's database has no folder of its own");
    (void)parishioner(data.db());
    Database::closeCurrent();
    // The anchor file's path is taken from the database file's path, and the file is removed so
    // the next open has to write it again.
    const QString file = History::anchorFile(QDir(data.folder()).filePath(Database::fileName()));
    QFile::remove(file);
    (void)data.db();   // opened to write: the file is written, for its owner alone
    QVERIFY(QFile::exists(file));
#ifndef Q_OS_WIN   // Windows keeps a file in the user's own folders from others by the folder's rights
    // Neither the group nor others may read it.
    QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
#endif
    Database::closeCurrent();
    // A history cut short with its head, and then opened again: still told, and not written on.
    QVERIFY(sql(data.db(), QStringLiteral("DELETE FROM _HISTORY WHERE Seq = (SELECT max(Seq) FROM _HISTORY); "
                                          "UPDATE _HISTORY_HEAD SET Seq = Seq - 1, Hash = (SELECT Hash FROM _HISTORY ORDER BY Seq DESC LIMIT 1)")));
    Database::closeCurrent();
    Status st;
    // The open is refused, and the check exits 1, naming the anchor file as what disagrees.
    QVERIFY(!Database::open(data.folder(), Database::Open::Existing, &st));
    const CliRun check = CliRun::run(data.cliArgs() + QStringList{QStringLiteral("check")});
    QCOMPARE(check.code, 1);
    QVERIFY2(check.err.contains(QStringLiteral("anchor kept beside the database")), qPrintable(check.err));
}

void TestHistory::recordsFromBeforeTheHistoryAreTakenInAsFound() {
    TestData data;
    (void)parishioner(data.db());
    // A database kept before its history had a head, with a record older than its history.
    QVERIFY(sql(data.db(), QStringLiteral("DROP TABLE _HISTORY_HEAD; INSERT INTO \"PARISHN\" (\"Surname\", _Version) VALUES ('Older', 1)")));
    Database::closeCurrent();
    // The anchor file goes too, so nothing remembers how long the history was.
    QFile::remove(History::anchorFile(QDir(data.folder()).filePath(Database::fileName())));

    Database& db = data.db();
    qint64 older = 0;
    QVERIFY(db.step(QStringLiteral("SELECT _RecId FROM \"PARISHN\" WHERE \"Surname\" = 'Older'"), {}, QStringLiteral("test"),
                    [&](const Row& row) { older = row.integer(0); return false; }).ok());
    const QList<History::Entry> h = of(db, QStringLiteral("PARISHN"), older);
    // Opening takes the record in with one Baseline entry that holds only its non-blank Surname.
    QCOMPARE(h.size(), 1);
    QCOMPARE(h[0].action, History::Action::Baseline);
    QCOMPARE(fieldNames(h[0]), QStringList{QStringLiteral("Surname")});
    QCOMPARE(h[0].fields[0].after.toString(), QStringLiteral("Older"));
    Database::closeCurrent();
    // The deep check passes: the baseline counts as the record's history.
    const CliRun check = CliRun::run(data.cliArgs() + QStringList{QStringLiteral("check"), QStringLiteral("--deep")});
    QVERIFY2(check.code == 0, qPrintable(check.err));
}

void TestHistory::commandLineNamesItsUserAndFilters() {
    TestData data;
    Record r = parishioner(data.db());
    r.set(PAR::Surname, QStringLiteral("Pillay"));
    QVERIFY(data.db().update(r).ok());
    Database::closeCurrent();

    const QStringList base = data.cliArgs();
    // The password is given twice on standard input, as the command asks for it and then again.
    const CliRun add = CliRun::run(base + QStringList{QStringLiteral("--user"), QStringLiteral("clerk"), QStringLiteral("user"),
                                                      QStringLiteral("passwd"), QStringLiteral("thandi")},
                                   "Plain-Pass-99\nPlain-Pass-99\n");
    QVERIFY2(add.code == 0, qPrintable(add.err));

    const CliRun byClerk = CliRun::run(base + QStringList{QStringLiteral("history"), QStringLiteral("--user"), QStringLiteral("clerk")});
    QCOMPARE(byClerk.code, 0);
    const QStringList lines = byClerk.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only the one entry by "clerk": the insert of the user, its password shown as changed and
    // never in plain text.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains(QStringLiteral("clerk  insert  USERS")));
    QVERIFY(lines[0].contains(QStringLiteral("USERPASSWD: changed")));
    QVERIFY(!byClerk.out.contains(QStringLiteral("Plain-Pass-99")));

    // The table name is given in lower case and is still matched; the output names it in capitals.
    const CliRun record = CliRun::run(base + QStringList{QStringLiteral("history"), QStringLiteral("--table"), QStringLiteral("parishn"),
                                                         QStringLiteral("--record"), QString::number(r.rowId())});
    QCOMPARE(record.code, 0);
    const QStringList two = record.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(two.size(), 2);
    QVERIFY2(two[0].contains(QStringLiteral("change  PARISHN")) && two[0].contains(QStringLiteral("Surname: Naidoo -> Pillay")), qPrintable(two[0]));
    QVERIFY(two[1].contains(QStringLiteral("insert  PARISHN")));

    // A --since far ahead of any entry prints nothing and still exits 0.
    const CliRun future = CliRun::run(base + QStringList{QStringLiteral("history"), QStringLiteral("--since"), QStringLiteral("2999/01/01")});
    QCOMPARE(future.code, 0);
    QVERIFY(future.out.isEmpty());

    const QString csv = data.folder() + QStringLiteral("/history.csv");
    const CliRun file = CliRun::run(base + QStringList{QStringLiteral("history"), QStringLiteral("--table"), QStringLiteral("PARISHN"),
                                                       QStringLiteral("--csv"), csv});
    QVERIFY2(file.code == 0, qPrintable(file.err));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Rows end in CRLF; after the header, the first row is the newest, the change of the surname
    // by "secretary".
    const QStringList rows = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.value(0), QStringLiteral("Time,User,Table,Record,Action,Field,Old,New"));
    QVERIFY(rows.value(1).endsWith(QStringLiteral(",secretary,PARISHN,%1,change,Surname,Naidoo,Pillay").arg(r.rowId())));

    const CliRun badTable = CliRun::run(base + QStringList{QStringLiteral("history"), QStringLiteral("--table"), QStringLiteral("NOSUCH")});
    // An unknown table ends the command with exit code 2.
    QCOMPARE(badTable.code, 2);
}

VESPERON_TEST_BOTH_ENGINES(TestHistory)
#include "tst_history.moc"
