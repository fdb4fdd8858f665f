#include "core/Database.h"
#include "core/Schema.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace {

QMutex g_folderMutex;
QString g_dataFolder;
thread_local std::unique_ptr<Database> t_current;

QString sqliteText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Reads the header values of an existing file without writing to it.
Status inspectFile(const QString& file, bool deep, int* appId, int* version, bool* hasTables) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(file);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = sqliteText(db);
        sqlite3_close(db);
        return Status::error(QStringLiteral("%1 cannot be opened: %2").arg(file, why));
    }
    auto single = [&](const char* sql, int* out) -> int {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) { *out = sqlite3_column_int(s, 0); rc = SQLITE_OK; }
        }
        sqlite3_finalize(s);
        return rc;
    };
    int tables = 0;
    int rc = single("PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = single("PRAGMA user_version", version);
    if (rc == SQLITE_OK) rc = single("SELECT count(*) FROM sqlite_master", &tables);
    if (rc == SQLITE_OK && deep) {
        // Before anything is written to it, a file about to be upgraded or seeded must be sound.
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                rc = verdict && qstrcmp(verdict, "ok") == 0 ? SQLITE_OK : SQLITE_CORRUPT;
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    if (rc == SQLITE_NOTADB) return Status::error(QStringLiteral("%1 is not a Vesperon database").arg(file), Status::Invalid);
    if (rc == SQLITE_CORRUPT) return Status::error(QStringLiteral("%1 is damaged and cannot be read").arg(file), Status::Invalid);
    if (rc != SQLITE_OK) return Status::error(QStringLiteral("%1 cannot be read (%2)").arg(file, QString::fromUtf8(sqlite3_errstr(rc))));
    *hasTables = tables > 0;
    return Status();
}

QString insertSql(const TableDef& t) {
    QStringList cols, marks;
    for (const FieldDef& f : t.fields) { cols << Schema::quoted(f.name); marks << QStringLiteral("?"); }
    cols << QStringLiteral("_Version");
    marks << QStringLiteral("1");
    if (t.workTable) { cols << QStringLiteral("_RunId"); marks << QStringLiteral("?"); }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Schema::quoted(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

QString updateSql(const TableDef& t) {
    QStringList sets;
    for (const FieldDef& f : t.fields) sets << Schema::quoted(f.name) + QStringLiteral("=?");
    sets << QStringLiteral("_Version=_Version+1");
    return QStringLiteral("UPDATE %1 SET %2 WHERE _RecId=? AND _Version=?").arg(Schema::quoted(t.name), sets.join(QLatin1Char(',')));
}

Status checkRanges(const Record& r) {
    const TableDef& t = r.def();
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const FieldDef& f = t.fields[i];
        if (f.type != FieldType::Int) continue;
        const qint64 v = r.value(int(i)).toLongLong();
        bool ok = true;
        switch (f.intKind) {
        case IntKind::Byte: ok = v >= 0 && v <= 255; break;
        case IntKind::Short: ok = v >= -32768 && v <= 32767; break;
        case IntKind::Long: ok = v >= INT32_MIN && v <= INT32_MAX; break;
        default: break;
        }
        if (!ok) return Status::error(QStringLiteral("%1 cannot hold the value %2").arg(f.qualified).arg(v), Status::Invalid);
    }
    return Status();
}

}  // namespace

Database::Database(sqlite3* db, const QString& path) : m_db(db), m_path(path) {}

Database::~Database() {
    for (sqlite3_stmt* s : std::as_const(m_statements)) sqlite3_finalize(s);
    for (sqlite3_stmt* s : m_tableStatements) sqlite3_finalize(s);
    sqlite3_close(m_db);
}

std::unique_ptr<Database> Database::open(const QString& dataFolder, Open mode, Status* status) {
    Status dummy;
    Status& st = status ? *status : dummy;
    st = Status();
    QDir dir(dataFolder);
    if (!dir.exists()) {
        if (mode != Open::CreateOrUpgrade || !QDir().mkpath(dataFolder)) {
            st = Status::error(mode != Open::CreateOrUpgrade ? QStringLiteral("The data folder %1 does not exist").arg(dataFolder)
                                                      : QStringLiteral("The data folder %1 cannot be created").arg(dataFolder));
            return nullptr;
        }
    }
    const QString file = dir.absoluteFilePath(fileName());
    const bool exists = QFileInfo::exists(file);
    if (mode == Open::CreateOrUpgrade || !exists) {
        QFile probe(dir.absoluteFilePath(QStringLiteral(".write-test")));
        if (!probe.open(QIODevice::WriteOnly)) {
            st = Status::error(QStringLiteral("The data folder %1 cannot be written").arg(dir.absolutePath()));
            return nullptr;
        }
        probe.close();
        probe.remove();
    }
    int version = 0;
    if (exists) {
        int appId = 0;
        bool hasTables = false;
        st = inspectFile(file, mode == Open::CreateOrUpgrade, &appId, &version, &hasTables);
        if (!st.ok()) return nullptr;
        if (hasTables && appId != kApplicationId) {
            st = Status::error(QStringLiteral("%1 is not a Vesperon database").arg(file), Status::Invalid);
            return nullptr;
        }
        if (version > kSchemaVersion) {
            st = Status::error(QStringLiteral("%1 was written by a newer Vesperon (schema %2; this program knows up to %3)")
                                   .arg(file).arg(version).arg(kSchemaVersion), Status::Invalid);
            return nullptr;
        }
    } else if (mode != Open::CreateOrUpgrade) {
        st = Status::error(QStringLiteral("%1 does not exist; run \"vesperon-cli init\" first").arg(file), Status::NotFound);
        return nullptr;
    }

    sqlite3* raw = nullptr;
    const QByteArray name = QFile::encodeName(file);
    if (sqlite3_open_v2(name.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        st = Status::error(QStringLiteral("%1 cannot be opened: %2").arg(file, sqliteText(raw)));
        sqlite3_close(raw);
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(raw, file));
    sqlite3_busy_timeout(raw, 10000);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=OFF",
                               "PRAGMA cache_size=-65536", "PRAGMA temp_store=MEMORY"}) {
        st = db->exec(QString::fromLatin1(pragma));
        if (!st.ok()) return nullptr;
    }
    if (version < kSchemaVersion && mode == Open::Existing) {
        st = Status::error(QStringLiteral("%1 has schema %2 and needs an upgrade; run \"vesperon-cli init\"").arg(file).arg(version), Status::Invalid);
        return nullptr;
    }
    if (version < kSchemaVersion && mode == Open::CreateOrUpgrade) {
        st = db->migrate(version);
        if (!st.ok()) return nullptr;
    }
    return db;
}

Status Database::migrate(int from) {
    Transaction tx(*this);
    if (!tx.status().ok()) return tx.status();
    // Numbered steps that reshape existing data go here as the schema grows; the catalogue
    // then brings tables, columns and indexes up to date.
    for (const TableDef& t : Catalogue::tables()) {
        Status st = exec(Schema::createTable(t));
        if (!st.ok()) return st;
        // Columns added to the catalogue after a table was first made.
        QSet<QString> present;
        sqlite3_stmt* info = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"), &st);
        if (!info) return st;
        bindValue(info, 1, t.name);
        while (sqlite3_step(info) == SQLITE_ROW)
            present.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))).toLower());
        sqlite3_reset(info);
        for (const FieldDef& f : t.fields) {
            if (present.contains(f.name.toLower())) continue;
            st = exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(Schema::quoted(t.name), Schema::columnDecl(f)));
            if (!st.ok()) return st;
        }
        for (const QString& sql : Schema::createIndexes(t)) {
            st = exec(sql);
            if (!st.ok()) return st;
        }
    }
    Status st = exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
    if (st.ok()) st = exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    if (!st.ok()) return st;
    st = tx.commit();
    if (st.ok())
        m_upgradeNote = from == 0 ? QStringLiteral("created the schema (version %1)").arg(kSchemaVersion)
                                  : QStringLiteral("upgraded the schema from version %1 to %2").arg(from).arg(kSchemaVersion);
    return st;
}

int Database::schemaVersion() const {
    sqlite3_stmt* s = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return v;
}

void Database::setDataFolder(const QString& folder) {
    QMutexLocker lock(&g_folderMutex);
    g_dataFolder = folder;
}

QString Database::dataFolder() {
    QMutexLocker lock(&g_folderMutex);
    return g_dataFolder;
}

Database* Database::current(Status* status) {
    if (!t_current || QFileInfo(t_current->path()).absolutePath() != QDir(dataFolder()).absolutePath()) {
        t_current.reset();
        Status st;
        t_current = open(dataFolder(), Open::Existing, &st);
        if (status) *status = st;
    }
    return t_current.get();
}

void Database::closeCurrent() {
    t_current.reset();
}

sqlite3_stmt* Database::prepare(const QString& sql, Status* st) {
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        if (st) *st = lastError(QStringLiteral("prepare"));
        return nullptr;
    }
    m_statements.insert(sql, s);
    return s;
}

Status Database::exec(const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        return Status::error(msg);
    }
    return Status();
}

Status Database::lastError(const QString& what) const {
    const int rc = sqlite3_extended_errcode(m_db);
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return Status::error(QStringLiteral("Creating or changing this record would duplicate a unique key (%1)").arg(sqliteText(m_db)), Status::Duplicate);
    return Status::error(QStringLiteral("%1: %2").arg(what, sqliteText(m_db)));
}

void Database::bindValue(sqlite3_stmt* s, int index, const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QString* text = static_cast<const QString*>(v.constData());
        if (text->isEmpty()) {
            sqlite3_bind_text(s, index, "", 0, SQLITE_STATIC);
            return;
        }
        const QByteArray utf8 = text->toUtf8();
        sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(s, index, v.toLongLong());
    }
}

void Database::readRow(sqlite3_stmt* s, Record& r) {
    const TableDef& t = r.def();
    const int n = int(t.fields.size());
    for (int i = 0; i < n; ++i) {
        if (Schema::isText(t.fields[size_t(i)])) {
            const char* txt = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            const int bytes = sqlite3_column_bytes(s, i);
            r.loadValue(i, bytes ? QVariant(QString::fromUtf8(txt, bytes)) : QVariant(QString()));
        } else {
            r.loadValue(i, QVariant(qint64(sqlite3_column_int64(s, i))));
        }
    }
    r.setStorage(sqlite3_column_int64(s, n), sqlite3_column_int64(s, n + 1));
}

namespace {
enum StatementKind { InsertStatement, UpdateStatement, NextNumberStatement, StatementKinds };
}

sqlite3_stmt* Database::tableStatement(int kind, const TableDef& t, Status* st) {
    const size_t slot = size_t(t.id) * StatementKinds + size_t(kind);
    if (m_tableStatements.empty()) m_tableStatements.assign(Catalogue::tables().size() * StatementKinds, nullptr);
    if (sqlite3_stmt* s = m_tableStatements[slot]) {
        sqlite3_reset(s);
        return s;
    }
    QString sql;
    switch (kind) {
    case InsertStatement: sql = insertSql(t); break;
    case UpdateStatement: sql = updateSql(t); break;
    default:
        sql = QStringLiteral("SELECT COALESCE(MAX(%1),0)+1 FROM %2").arg(Schema::quoted(t.fields[size_t(t.autoNumber)].name), Schema::quoted(t.name));
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        if (st) *st = lastError(QStringLiteral("prepare"));
        return nullptr;
    }
    m_tableStatements[slot] = s;
    return s;
}

qint64 Database::nextNumber(const TableDef& t, Status* st) {
    sqlite3_stmt* s = tableStatement(NextNumberStatement, t, st);
    if (!s) return 0;
    qint64 n = 0;
    if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return n;
}

Status Database::insert(Record& r) {
    const TableDef& t = r.def();
    if (t.workTable && r.runId() == 0) return Status::error(QStringLiteral("%1: a work-table row needs its run").arg(t.name), Status::Invalid);
    Status st = checkRanges(r);
    if (!st.ok()) return st;
    if (t.autoNumber >= 0 && r.value(t.autoNumber).toLongLong() == 0) {
        const qint64 n = nextNumber(t, &st);
        if (!st.ok()) return st;
        r.setValue(t.autoNumber, n);
    }
    sqlite3_stmt* s = tableStatement(InsertStatement, t, &st);
    if (!s) return st;
    const int n = r.fieldCount();
    for (int i = 0; i < n; ++i) bindValue(s, i + 1, r.value(i));
    if (t.workTable) sqlite3_bind_int64(s, n + 1, r.runId());
    if (sqlite3_step(s) != SQLITE_DONE) {
        st = lastError(QStringLiteral("Adding to %1").arg(t.name));
        sqlite3_reset(s);
        return st;
    }
    sqlite3_reset(s);
    r.setStorage(sqlite3_last_insert_rowid(m_db), 1);
    return Status();
}

Status Database::update(Record& r) {
    const TableDef& t = r.def();
    if (r.rowId() == 0) return Status::error(QStringLiteral("%1: this record has not been stored").arg(t.name), Status::Invalid);
    Status st = checkRanges(r);
    if (!st.ok()) return st;
    sqlite3_stmt* s = tableStatement(UpdateStatement, t, &st);
    if (!s) return st;
    const int n = r.fieldCount();
    for (int i = 0; i < n; ++i) bindValue(s, i + 1, r.value(i));
    sqlite3_bind_int64(s, n + 1, r.rowId());
    sqlite3_bind_int64(s, n + 2, r.version());
    if (sqlite3_step(s) != SQLITE_DONE) {
        st = lastError(QStringLiteral("Changing %1").arg(t.name));
        sqlite3_reset(s);
        return st;
    }
    sqlite3_reset(s);
    if (sqlite3_changes(m_db) == 0) {
        Record now(t.id);
        now.setStorage(r.rowId(), 0);
        if (reload(now).code() == Status::Deleted)
            return Status::error(QStringLiteral("This record was deleted by another user or window; your changes were not saved."), Status::Deleted);
        return Status::error(QStringLiteral("This record was changed by another user or window since you opened it; your changes were not saved."), Status::Conflict);
    }
    r.setStorage(r.rowId(), r.version() + 1);
    return Status();
}

Status Database::remove(const Record& r) {
    const TableDef& t = r.def();
    Status st;
    sqlite3_stmt* s = prepare(QStringLiteral("DELETE FROM %1 WHERE _RecId=?").arg(Schema::quoted(t.name)), &st);
    if (!s) return st;
    sqlite3_bind_int64(s, 1, r.rowId());
    if (sqlite3_step(s) != SQLITE_DONE) st = lastError(QStringLiteral("Deleting from %1").arg(t.name));
    sqlite3_reset(s);
    return st;
}

Status Database::reload(Record& r) {
    const TableDef& t = r.def();
    Status st;
    sqlite3_stmt* s = prepare(QStringLiteral("SELECT %1 FROM %2 WHERE _RecId=?").arg(Schema::columnList(t), Schema::quoted(t.name)), &st);
    if (!s) return st;
    sqlite3_bind_int64(s, 1, r.rowId());
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) readRow(s, r);
    else st = rc == SQLITE_DONE ? Status::error(QStringLiteral("The record is no longer in %1").arg(t.name), Status::Deleted)
                                : lastError(QStringLiteral("Reading %1").arg(t.name));
    sqlite3_reset(s);
    return st;
}

Status Database::fetch(const KeyRef& key, const QVariantList& values, Record& out) {
    const TableDef& t = Catalogue::table(key.table);
    const KeyDef& k = key.def();
    QStringList where, order;
    for (int i = 0; i < int(k.parts.size()); ++i) {
        const FieldDef& f = t.fields[size_t(k.parts[size_t(i)].field)];
        const QString col = Schema::quoted(f.name) + (Schema::isText(f) ? QStringLiteral(" COLLATE NOCASE") : QString());
        if (i < values.size()) where << col + QStringLiteral("=?");
        order << col + (k.parts[size_t(i)].descending ? QStringLiteral(" DESC") : QString());
    }
    order << QStringLiteral("_RecId");
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
                            .arg(Schema::columnList(t), Schema::quoted(t.name),
                                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                                 order.join(QLatin1Char(',')));
    Status st;
    sqlite3_stmt* s = prepare(sql, &st);
    if (!s) return st;
    for (int i = 0; i < values.size() && i < int(k.parts.size()); ++i) {
        const FieldDef& f = t.fields[size_t(k.parts[size_t(i)].field)];
        bindValue(s, i + 1, Schema::isText(f) ? QVariant(Record::cutText(values[i].toString(), f.width)) : values[i]);
    }
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) readRow(s, out);
    else st = rc == SQLITE_DONE ? Status::error(QStringLiteral("No %1 record matches").arg(t.name), Status::NotFound)
                                : lastError(QStringLiteral("Reading %1").arg(t.name));
    sqlite3_reset(s);
    return st;
}

Status Database::removeRun(TableId workTable, qint64 runId) {
    const TableDef& t = Catalogue::table(workTable);
    Status st;
    sqlite3_stmt* s = prepare(QStringLiteral("DELETE FROM %1 WHERE _RunId=?").arg(Schema::quoted(t.name)), &st);
    if (!s) return st;
    sqlite3_bind_int64(s, 1, runId);
    if (sqlite3_step(s) != SQLITE_DONE) st = lastError(QStringLiteral("Removing %1").arg(t.name));
    sqlite3_reset(s);
    return st;
}

qint64 Database::newRunId() {
    return qint64(QRandomGenerator::system()->generate64() >> 2) + 1;
}

Status Database::begin() {
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Status Database::commit() {
    return exec(QStringLiteral("COMMIT"));
}

Status Database::rollback() {
    return inTransaction() ? exec(QStringLiteral("ROLLBACK")) : Status();
}

bool Database::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

Status Database::integrityCheck(QString* detail) {
    Status st;
    sqlite3_stmt* s = prepare(QStringLiteral("PRAGMA integrity_check"), &st);
    if (!s) return st;
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return lastError(QStringLiteral("Integrity check"));
    if (detail) *detail = lines.join(QLatin1Char('\n'));
    if (lines != QStringList{QStringLiteral("ok")}) return Status::error(QStringLiteral("The database is damaged: %1").arg(lines.value(0)), Status::Invalid);
    return Status();
}
