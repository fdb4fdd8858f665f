#pragma once
#include "core/BaseExport.h"
#include "core/Record.h"
#include "core/Status.h"
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct ServerLink;
class DatabaseFiles;
class Row;
class Statement;
class Transaction;

// One connection to the parish's database: the embedded file of a data folder, or a database
// server that several workstations share. One per thread (see Database::current()); statements
// are prepared once and reused. Every connection waits out another program's brief lock
// (kBusyTimeoutMs) before it gives up.
class BASE_EXPORT Database {
public:
    enum class Engine { Embedded, Server };
    // The schema version this program writes (see Migrations); a database of an older one is
    // upgraded by "init", one of a newer one is refused.
    static int newestSchemaVersion();
    static constexpr int kApplicationId = 0x56535052;
    static constexpr int kBusyTimeoutMs = 10000;
    static QString fileName() { return QStringLiteral("vesperon.db"); }
    // Whether path names one of the files the embedded engine keeps (the database and its
    // -wal, -shm and -journal, wherever they lie): nothing but the storage layer opens them.
    static bool isDatabaseFile(const QString& path);

    // Existing: an older schema is refused ("init" upgrades it); AsIs: opened whatever its version,
    // for inspection, its journal mode kept; CreateOrUpgrade: made or brought up to date, missing
    // tables and indexes made again; ReadOnly: like Existing, but the file is only read.
    enum class Open { Existing, AsIs, CreateOrUpgrade, ReadOnly, AsIsReadOnly };
    // Opens the database of a data folder, or of a server when given a server's address
    // (isServerAddress). Refuses, without changing it, what is not a database of ours (an empty
    // file included), a newer schema and a folder that cannot be written. A folder and database
    // made here are private to the user (0700, 0600).
    static std::unique_ptr<Database> open(const QString& where, Open mode, Status* status);
    // A connection string of the server's client library ("postgresql://..." or "key=value ...").
    static bool isServerAddress(const QString& where);
    // The address as messages show it: without a password written into it.
    static QString withoutPassword(const QString& address);
    static bool carriesPassword(const QString& address);

    // The calling thread's connection: to the server set by setServer() when there is one, else
    // to the data folder set by setDataFolder(); opened on first use.
    static void setDataFolder(const QString& folder);
    static QString dataFolder();
    static void setServer(const QString& address);
    static QString server();
    // Where current() connects: the server's address or the data folder.
    static QString location();
    static Database* current(Status* status = nullptr);
    // Opens the calling thread's connection read-only (for commands that only read); the next
    // current() keeps it while the data folder stays the same.
    static Database* currentReadOnly(Status* status = nullptr);
    static void closeCurrent();
    // Hands the calling thread's connection (opened when it has none) to the caller, who may
    // lend it to another thread's cancel while it works; restoreCurrent() gives it back, to be
    // reused, unless the thread has another by then or the location changed (then it closes).
    static std::unique_ptr<Database> takeCurrent(Status* status);
    static void restoreCurrent(std::unique_ptr<Database> db);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Engine engine() const { return m_server ? Engine::Server : Engine::Embedded; }
    // The file, or the server's address as given (without any password in it).
    const QString& path() const { return m_path; }
    int schemaVersion(Status* st = nullptr) const;   // -1 (and *st the reason) when it cannot be read
    QString upgradeNote() const { return m_upgradeNote; }

    Status insert(Record& r);                // gives a record number when the autonumber field is 0
    // Inserts a deleted record again; its history names the delete entry it puts back.
    Status putBack(Record& r, qint64 deleteEntry);
    Status update(Record& r);                // refuses when the row was changed or deleted meanwhile
    Status remove(const Record& r);          // likewise; and fails when nothing was deleted
    Status reload(Record& r);                // reads the row again by its identity
    // The number a new record of the table would be given now: what a form shows until it
    // saves. insert() numbers a record whose number is 0 inside its transaction and lock, and
    // may give another when someone saved first.
    qint64 provisionalNumber(TableId table, Status* st);
    // First record (in key order) whose leading key components equal the values given.
    Status fetch(const KeyRef& key, const QVariantList& values, Record& out);
    // Work-table runs: a new run's id; its rows are written with insert() or BulkCopy, which
    // register the run with its owner (this process) on the first row; removeRun() drops its
    // rows and its registration.
    static qint64 newRunId();
    Status removeRun(TableId workTable, qint64 runId);
    // Registers runId as this process's (done by the writers of work rows; idempotent).
    Status claimRun(qint64 runId);
    // Removes the rows of runs whose owner on this host has ended, and rows no run owns.
    // *runs (optional) hears how many runs went.
    Status removeAbandonedRuns(int* runs = nullptr);

    bool inTransaction() const;
    // The user this connection's writes are recorded against; empty: History::user().
    void setActingUser(const QString& user) { m_actingUser = user; }
    const QString& actingUser() const { return m_actingUser; }
    bool readOnly() const { return m_readOnly; }

    // Tables and indexes of the catalogue that the file lacks, by name; empty when complete.
    QStringList missingSchema(Status* st);

    Status integrityCheck(QString* detail);
    // A scan of a whole large table in the background (on) takes little from the foreground:
    // the embedded engine keeps its page cache small meanwhile, so that what it passed does not
    // stay in memory; a server reads it with one process rather than all its cores. false sets
    // it back.
    Status setBackgroundScan(bool on);
    // Stops the statement running on this connection, from any thread; it fails as interrupted.
    // Nothing happens when none is running.
    void interrupt();

    // For the storage layer's own machinery (queries, schema, import). SQL text marks values
    // with '?' on both engines; the text that differs between them comes from Schema.
    sqlite3* handle() const { return m_db; }   // the embedded engine's; null on a server
    // A statement from the connection's cache: valid until the next prepare() on this
    // connection, except while it is stepping (a statement between its first row and its end
    // is never evicted).
    Statement* prepare(const QString& sql, Status* st);
    // A statement outside the cache, the caller's to keep; it must go before the connection.
    std::unique_ptr<Statement> prepareKept(const QString& sql, Status* st);
    // The cache keeps the statements used most recently, up to kStatementCache; the least
    // recently used goes (finalized, or deallocated on the server) to make room.
    static constexpr size_t kStatementCache = 64;
    size_t cachedStatements() const { return m_cachedCount; }
    Status exec(const QString& sql);
    Status lastError(const QString& what) const;
    // Binds values from index 1 on; a failure is told in the user's words.
    Status bindAll(Statement* s, const QVariantList& values, int first = 1) const;
    // Prepares sql, binds the values and steps it, handing each row to fn until fn returns false
    // (fn may be empty for a statement that returns none). A failure is told as "<what>: ...".
    // *changed (optional) hears how many rows it inserted, changed or deleted.
    Status step(const QString& sql, const QVariantList& binds, const QString& what,
                const std::function<bool(const Row&)>& fn = {}, qint64* changed = nullptr);
    static void readRow(const Row& row, Record& r);   // columns: fields, then _RecId, _Version
    // Adds rows (COPY's text form, one per line) to a table of a server through its bulk path;
    // what names the table for messages.
    Status copyIn(const QString& table, const QStringList& columns, const QByteArray& rows, const QString& what);
    // After rows were added with their identities given: new records are numbered after them.
    Status continueNumbering(const QString& table);
    // Whether the database has the table (by its name, case-blind).
    bool hasTable(const QString& name, Status* st);
    // "Ward 7 already exists." for the unique key of r's table that r's values would repeat.
    // With surely false, no clash found is no error (a look before a change).
    Status duplicateOf(const Record& r, bool surely = true);

    // The end of the history's chain as this connection knows it: known only inside the write
    // transaction that read or wrote it, since other connections write between transactions.
    // The user's name and the insert statement are kept with it for the many rows of bulk work.
    struct HistoryChain { QByteArray lastHash; qint64 lastSeq = 0; QByteArray user; bool known = false; std::unique_ptr<Statement> insert; };
    HistoryChain& historyChain() { return m_chain; }
    // For statements that add rows in bulk: the highest record identity of t now (0 when
    // empty), and afterwards the history rows of every row added after it.
    qint64 lastRecId(const TableDef& t, Status* st);
    Status recordInserts(const TableDef& t, qint64 afterRecId);

private:
    friend class Transaction;
    explicit Database(sqlite3* db, const QString& path);
    explicit Database(std::unique_ptr<ServerLink> server, const QString& address);
    static std::unique_ptr<Database> openServer(const QString& address, Open mode, Status* status);
    Status serverVersion(int* appId, int* version, bool* hasTables);
    Status markVersion();
    // The steps of opening both engines share: refusing an old schema where it is not to be
    // upgraded, making or upgrading it, and the history's table and guard.
    Status finishOpening(Open mode, int version, const QString& shown);
    // The server's side of exec(), lastError() and inTransaction().
    Status execServer(const QString& sql);
    Status serverError(const QString& what) const;
    void interruptServer();
    bool serverInTransaction() const;
    bool serverTransactionFailed() const;
    void closeServer();
    Status migrate(int from);
    Status ensureSchema(QStringList* made);
    qint64 nextNumber(const TableDef& t, Status* st);
    qint64 highestPlusOne(const TableDef& t, Status* st);
    // Transactions nest: the outermost level begins and commits, inner levels are savepoints.
    Status begin();
    Status commit();
    Status rollback();

    sqlite3* m_db = nullptr;
    // The embedded file's -wal and -shm and SQLite's locks on them: a write is refused once
    // another program could have taken them (see DatabaseFiles).
    std::unique_ptr<DatabaseFiles> m_files;
    static int beforeCommit(void* db);
    std::unique_ptr<ServerLink> m_server;
    QString m_path;
    QString m_upgradeNote;
    bool m_readOnly = false;
    QString m_actingUser;
    int m_depth = 0;
    QSet<qint64> m_claimedRuns;
    HistoryChain m_chain;
    // A recorded write that failed inside a caller's transaction: the record may be written
    // without its history, so that transaction is rolled back when it would commit (unless
    // the level that held the write is rolled back first).
    Status m_spoiled;
    int m_spoiledDepth = 0;
    Status spoil(const Status& why, bool ownTransaction);
    // The tables written at each level of the transaction, announced after the outermost commit.
    std::vector<std::pair<int, TableId>> m_touched;
    void touched(TableId table);
    Status insertRecorded(Record& r, qint64 restores);
    // A change or delete of a table the history keeps: opens the write's own transaction when
    // the caller has none, and reads the row as stored (before it is written over) into the
    // history's fields of the write.
    Status beginRecorded(const Record& r, std::optional<Transaction>& tx, bool removing, QByteArray* fields);
    Statement* tableStatement(int kind, const TableDef& t, Status* st);
    // Makes room in the cache for one more statement: the least recently used that is not
    // stepping goes. A server's statements are deallocated once no transaction is open.
    void evictLeastRecent();
    void releaseRetired();

    // Statements by SQL text. A statement still stepping (a loop that runs the same query inside
    // itself) is never handed out again: the inner use gets another, so neither loop restarts
    // the other. The list per text is as long as the deepest such nesting.
    struct Cached { std::unique_ptr<Statement> statement; quint64 used = 0; };
    std::unordered_map<QString, std::vector<Cached>> m_statements;
    size_t m_cachedCount = 0;
    quint64 m_uses = 0;
    // Per table: insert, update and next-number statements, kept out of the text-keyed cache
    // because inserts in bulk would otherwise hash their SQL for every row.
    std::vector<std::unique_ptr<Statement>> m_tableStatements;
};

// Rolls back unless committed: bulk work either lands whole or not at all. Guards nest: inside
// another guard this one is a savepoint, so an inner failure undoes only the inner work and
// the outermost guard alone makes the work permanent. A failed commit rolls back.
class BASE_EXPORT Transaction {
public:
    explicit Transaction(Database& db) : m_db(db), m_status(db.begin()) { m_open = m_status.ok(); }
    ~Transaction() { if (m_open) (void)m_db.rollback(); }   // nothing left to tell in a destructor
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    const Status& status() const { return m_status; }
    Status commit();
    Status rollback();

private:
    Database& m_db;
    Status m_status;
    bool m_open = false;
};
