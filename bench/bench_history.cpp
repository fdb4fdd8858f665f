// Tagging every parishioner the way "Tag All Parishioners" does (file order, 200 records a slice,
// one change per record, one transaction), twice in the same run over the same records: once
// writing each change with one prepared UPDATE through the SQLite C API on a connection of its
// own (which records no history), once through the storage layer, whose connection also writes
// each change's history row. Prints both times and their ratio
// (goal: 1.5 or less). The number of parishioners is the first argument (1,000,000 by default).
#include "FreshData.h"
#include "core/Database.h"
#include "core/Query.h"
#include "core/Schema.h"
#include "core/Statement.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <optional>
#include <sqlite3.h>

namespace {

void fill(sqlite3* db, qint64 n) {
    // Filled in bulk beneath the storage layer: the parishioners are the stage, not the measure.
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO PARISHN (Number, Surname, FirstName, Town, _Version) VALUES (?,?,?,?,1)", -1, &s, nullptr) != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("begin");
    static const char* const surnames[] = {"Naidoo", "Dlamini", "Botha", "Smith", "Nkosi", "Pillay", "Jacobs", "Mokoena"};
    for (qint64 i = 1; i <= n; ++i) {
        const QByteArray surname = QByteArray(surnames[i % 8]) + QByteArray::number(i % 997);
        sqlite3_bind_int64(s, 1, i);
        sqlite3_bind_text(s, 2, surname.constData(), int(surname.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, "Ann", 3, SQLITE_STATIC);
        sqlite3_bind_text(s, 4, "Durban", 6, SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE) qFatal("fill: %s", sqlite3_errmsg(db));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("commit");
}

// The process's loop: slices in file order, each record changed and written by write().
double tagAll(Database& db, const QString& mark, const std::function<Status(Record&)>& write, qint64* written, sqlite3* plain = nullptr) {
    QElapsedTimer t;
    t.start();
    *written = 0;
    // The plain connection's own transaction; the storage layer's otherwise.
    std::optional<Transaction> tx;
    if (plain) {
        if (sqlite3_exec(plain, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("begin");
    } else if (!tx.emplace(db).status().ok()) {
        qFatal("begin");
    }
    std::optional<Record> last;
    for (;;) {
        Query q(db, TableId::PARISHN);
        if (last) q.after(*last);
        q.limit(200);
        Status st;
        const std::vector<Record> rows = q.fetch(&st);
        if (!st.ok()) qFatal("read: %s", qPrintable(st.message()));
        for (const Record& r : rows) {
            Record rec = r;
            rec.set(PAR::Tag, mark);
            if (!(st = write(rec)).ok()) qFatal("write: %s", qPrintable(st.message()));
            ++*written;
        }
        if (rows.size() < 200) break;
        last = rows.back();
    }
    if (plain ? sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK : !tx->commit().ok()) qFatal("commit");
    return double(t.elapsed());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 n = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    Database& db = freshDatabase(dir);
    sqlite3* plain = nullptr;
    if (sqlite3_open(db.path().toUtf8().constData(), &plain) != SQLITE_OK) qFatal("open");
    sqlite3_busy_timeout(plain, Database::kBusyTimeoutMs);
    if (sqlite3_exec(plain, "PRAGMA cache_size=-65536; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("pragma");
    fill(plain, n);

    const TableDef& t = Catalogue::table(TableId::PARISHN);
    QStringList sets;
    for (const FieldDef& f : t.fields) sets << Schema::quoted(f.name) + QStringLiteral("=?");
    const QByteArray sql = QStringLiteral("UPDATE PARISHN SET %1,_Version=_Version+1 WHERE _RecId=? AND _Version=?").arg(sets.join(QLatin1Char(','))).toUtf8();
    sqlite3_stmt* update = nullptr;
    if (sqlite3_prepare_v2(plain, sql.constData(), -1, &update, nullptr) != SQLITE_OK) qFatal("prepare");
    const int fields = int(t.fields.size());
    auto direct = [&](Record& r) {
        for (int i = 0; i < fields; ++i) {
            const QVariant& v = r.value(i);
            const QByteArray text = v.typeId() == QMetaType::QString ? v.toString().toUtf8() : QByteArray();
            const int rc = v.typeId() == QMetaType::QString ? sqlite3_bind_text(update, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT)
                                                            : sqlite3_bind_int64(update, i + 1, v.toLongLong());
            if (rc != SQLITE_OK) return Status::error(QStringLiteral("bind"));
        }
        sqlite3_bind_int64(update, fields + 1, r.rowId());
        sqlite3_bind_int64(update, fields + 2, r.version());
        const int rc = sqlite3_step(update);
        sqlite3_reset(update);
        return rc == SQLITE_DONE ? Status() : Status::error(QString::fromUtf8(sqlite3_errmsg(plain)));
    };

    qint64 plainRows = 0, recorded = 0;
    const double without = tagAll(db, QStringLiteral("*"), direct, &plainRows, plain);
    const double with = tagAll(db, QString(), [&](Record& r) { return db.update(r); }, &recorded);
    sqlite3_finalize(update);
    sqlite3_close(plain);

    qint64 rows = 0;
    (void)db.step(QStringLiteral("SELECT count(*) FROM _HISTORY WHERE TableName='PARISHN'"), {}, QStringLiteral("count"),
                  [&](const Row& s) { rows = s.integer(0); return false; });
    std::printf("tag all over %lld parishioners\n", n);
    std::printf("  without history (one prepared UPDATE): %8.0f ms\n", without);
    std::printf("  with history (storage layer):          %8.0f ms, %lld history rows\n", with, rows);
    std::printf("  ratio: %.2f (goal: 1.5 or less)\n", without > 0 ? with / without : 0.0);
    Database::closeCurrent();
    return plainRows == n && recorded == n && rows == n ? 0 : 1;
}
