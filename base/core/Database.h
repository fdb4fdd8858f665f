#pragma once
#include "core/BaseExport.h"
#include "core/Record.h"
#include "core/Status.h"
#include <QHash>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// One connection to the data folder's database. One per thread (see Database::current());
// statements are prepared once and reused.
class BASE_EXPORT Database {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kApplicationId = 0x56535052;
    static QString fileName() { return QStringLiteral("vesperon.db"); }

    // Existing: an older schema is refused ("init" upgrades it); AsIs: opened whatever its version,
    // for inspection; CreateOrUpgrade: made or brought up to date.
    enum class Open { Existing, AsIs, CreateOrUpgrade };
    // Opens the database of a data folder. Refuses, without changing the file, what is not a
    // database of ours, a newer schema and a folder that cannot be written.
    static std::unique_ptr<Database> open(const QString& dataFolder, Open mode, Status* status);

    // The calling thread's connection to the data folder set by setDataFolder(); opened on first use.
    static void setDataFolder(const QString& folder);
    static QString dataFolder();
    static Database* current(Status* status = nullptr);
    static void closeCurrent();

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return m_path; }
    int schemaVersion() const;
    QString upgradeNote() const { return m_upgradeNote; }

    Status insert(Record& r);                // gives a record number when the autonumber field is 0
    Status update(Record& r);                // refuses when the row was changed or deleted meanwhile
    Status remove(const Record& r);
    Status reload(Record& r);                // reads the row again by its identity
    // First record (in key order) whose leading key components equal the values given.
    Status fetch(const KeyRef& key, const QVariantList& values, Record& out);
    Status removeRun(TableId workTable, qint64 runId);
    static qint64 newRunId();

    Status begin();
    Status commit();
    Status rollback();
    bool inTransaction() const;

    Status integrityCheck(QString* detail);

    // For the storage layer's own machinery (queries, schema, import).
    sqlite3* handle() const { return m_db; }
    sqlite3_stmt* prepare(const QString& sql, Status* st);
    Status exec(const QString& sql);
    Status lastError(const QString& what) const;
    static void bindValue(sqlite3_stmt* s, int index, const QVariant& v);
    static void readRow(sqlite3_stmt* s, Record& r);   // columns: fields, then _RecId, _Version

private:
    explicit Database(sqlite3* db, const QString& path);
    Status migrate(int from);
    qint64 nextNumber(const TableDef& t, Status* st);

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_upgradeNote;
    sqlite3_stmt* tableStatement(int kind, const TableDef& t, Status* st);

    QHash<QString, sqlite3_stmt*> m_statements;
    // Per table: insert, update and next-number statements, kept out of the text-keyed cache
    // because inserts in bulk would otherwise hash their SQL for every row.
    std::vector<sqlite3_stmt*> m_tableStatements;
};

// Rolls back unless committed: bulk work either lands whole or not at all.
class BASE_EXPORT Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_status = db.begin(); }
    ~Transaction() { if (m_status.ok() && !m_done) m_db.rollback(); }
    const Status& status() const { return m_status; }
    Status commit() { m_done = true; return m_status.ok() ? m_db.commit() : m_status; }

private:
    Database& m_db;
    Status m_status;
    bool m_done = false;
};
