// The database server's side of Database: connecting, the schema's version mark, and the
// server's errors in the user's words. Credentials come from the client library's own places
// (a password file, a service file, its environment), never from our settings.
#include "core/Database.h"
#include "core/CheckedSum.h"
#include "core/DatabaseFiles.h"
#include "core/Engines.h"
#include "core/History.h"
#include "core/Schema.h"
#include <QRegularExpression>
#include <libpq-fe.h>
#include <malloc.h>
#include <mutex>

namespace {

// The version mark of a database on a server (the embedded file keeps it in its header).
const QString kCreateMark = QStringLiteral("CREATE TABLE IF NOT EXISTS _VESPERON (Name TEXT PRIMARY KEY, Value BIGINT NOT NULL)");

QString connectionText(pg_conn* conn) {
    return QString::fromUtf8(conn ? PQerrorMessage(conn) : "out of memory").trimmed();
}

// The parts of an address that hold a password, read as the client library reads them: a URI's
// "user:password@", a URI parameter whose name (percent-decoded, as the library decodes it)
// names a password, and a keyword whose name does ("password", "sslpassword"). Names are
// matched without regard to case, so more is refused than the library reads, never less. Each
// part is where in the text it stands (what is hidden when the address is shown) and the
// password itself (what is hidden in the library's messages).
struct Secret {
    qsizetype from = 0;
    qsizetype to = 0;
    QStringList values;
};

QString percentDecoded(const QString& raw) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw.toUtf8()));
}

bool namesPassword(const QString& text) {
    return text.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

QList<Secret> uriSecrets(const QString& a, qsizetype start) {
    QList<Secret> out;
    // The user's part runs to the first '@' before any '/'.
    qsizetype p = start;
    while (p < a.size() && a[p] != QLatin1Char('@') && a[p] != QLatin1Char('/')) ++p;
    qsizetype rest = start;
    if (p < a.size() && a[p] == QLatin1Char('@')) {
        const qsizetype colon = a.indexOf(QLatin1Char(':'), start);
        if (colon >= 0 && colon < p) {
            const QString raw = a.mid(colon + 1, p - colon - 1);
            out.append({colon, p, {raw, percentDecoded(raw)}});
        } else if (namesPassword(percentDecoded(a.mid(start, p - start)))) {
            out.append({start, p, {}});
        }
        rest = p + 1;
    }
    const qsizetype query = a.indexOf(QLatin1Char('?'), rest);
    if (query < 0) return out;
    qsizetype from = query + 1;
    while (from <= a.size()) {
        qsizetype to = a.indexOf(QLatin1Char('&'), from);
        if (to < 0) to = a.size();
        const QString param = a.mid(from, to - from);
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        // A parameter without its '=' is refused by the library with the parameter in the
        // message; one that decodes to a password's name is hidden whole.
        if (eq < 0 && namesPassword(percentDecoded(param))) out.append({from, to, {param, percentDecoded(param)}});
        else if (eq >= 0 && namesPassword(percentDecoded(param.left(eq)))) {
            const QString raw = param.mid(eq + 1);
            out.append({from + eq + 1, to, {raw, percentDecoded(raw)}});
        }
        from = to + 1;
    }
    return out;
}

// "key = value" pairs; a value may be quoted ('...') and carries backslash escapes.
QList<Secret> keywordSecrets(const QString& a) {
    QList<Secret> out;
    qsizetype p = 0;
    const qsizetype n = a.size();
    auto skipSpace = [&] { while (p < n && a[p].isSpace()) ++p; };
    while (true) {
        skipSpace();
        if (p >= n) break;
        const qsizetype keyStart = p;
        while (p < n && a[p] != QLatin1Char('=') && !a[p].isSpace()) ++p;
        const QString key = a.mid(keyStart, p - keyStart);
        skipSpace();
        if (p >= n || a[p] != QLatin1Char('=')) {
            // Not a pair: the library refuses it, naming it; hidden when it names a password.
            if (namesPassword(key)) out.append({keyStart, p, {key}});
            continue;
        }
        ++p;
        skipSpace();
        const qsizetype valueStart = p;
        QString value;
        if (p < n && a[p] == QLatin1Char('\'')) {
            ++p;
            while (p < n && a[p] != QLatin1Char('\'')) {
                if (a[p] == QLatin1Char('\\') && p + 1 < n) ++p;
                value += a[p++];
            }
            if (p < n) ++p;
        } else {
            while (p < n && !a[p].isSpace()) {
                if (a[p] == QLatin1Char('\\') && p + 1 < n) ++p;
                value += a[p++];
            }
        }
        if (namesPassword(key)) out.append({valueStart, p, {a.mid(valueStart, p - valueStart), value}});
    }
    return out;
}

QList<Secret> secretsIn(const QString& address) {
    for (const QLatin1String scheme : {QLatin1String("postgresql://"), QLatin1String("postgres://")})
        if (address.startsWith(scheme)) return uriSecrets(address, scheme.size());
    return keywordSecrets(address);
}

// The client library's message with any password of the address taken out.
QString withoutSecrets(QString text, const QString& address) {
    for (const Secret& s : secretsIn(address))
        for (const QString& value : s.values)
            if (!value.isEmpty()) text.replace(value, QStringLiteral("..."));
    return text;
}

QString connectionText(pg_conn* conn, const QString& address) {
    return withoutSecrets(connectionText(conn), address);
}

// A server hands over each batch of a long read (the browse's export: megabytes a batch) in
// memory of its own, freed when the next comes; by default the freed memory goes back to the
// system at once and is asked for again, page by page, for the next batch. Kept instead.
void keepFreedMemoryForTheNextBatch() {
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef M_TRIM_THRESHOLD   // the GNU C library's allocator; Windows' keeps freed memory itself
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_TOP_PAD, 32 * 1024 * 1024);
#endif
    });
}

}  // namespace

QString Database::withoutPassword(const QString& address) {
    QString shown = address;
    const QList<Secret> secrets = secretsIn(address);
    for (auto it = secrets.crbegin(); it != secrets.crend(); ++it) {
        // A URI's "user:password@" keeps the user; elsewhere the name stays and its value goes.
        const bool userPart = it->from < address.size() && address[it->from] == QLatin1Char(':');
        shown.replace(it->from, it->to - it->from, userPart ? QString() : QStringLiteral("..."));
    }
    return shown;
}

bool Database::carriesPassword(const QString& address) {
    return !secretsIn(address).isEmpty();
}

bool Database::isServerAddress(const QString& where) {
    static const QRegularExpression keyValue(QStringLiteral("^\\s*[A-Za-z_]+\\s*="));
    return where.startsWith(QLatin1String("postgresql://")) || where.startsWith(QLatin1String("postgres://")) || keyValue.match(where).hasMatch();
}

Database::Database(std::unique_ptr<ServerLink> server, const QString& address) : m_server(std::move(server)), m_path(withoutPassword(address)) {}

void Database::closeServer() {
    if (!m_server) return;
    if (m_server->cancel) PQfreeCancel(m_server->cancel);
    m_server->cancel = nullptr;
    if (m_server->conn) PQfinish(m_server->conn);
    m_server->conn = nullptr;
}

void Database::releaseRetired() {
    if (!m_server || !m_server->conn || PQtransactionStatus(m_server->conn) != PQTRANS_IDLE) return;
    std::vector<QByteArray> names;
    names.swap(m_server->retired);
    for (const QByteArray& name : names) {
        // A statement that cannot be deallocated (the connection lost) goes with the connection.
        if (!execServer(QStringLiteral("DEALLOCATE %1").arg(QString::fromLatin1(name))).ok()) break;
    }
}

void Database::interruptServer() {
    char reason[256];
    // A request that cannot be sent leaves the statement to end by itself; nothing is lost.
    if (m_server->cancel) (void)PQcancel(m_server->cancel, reason, int(sizeof reason));
}

std::unique_ptr<Database> Database::openServer(const QString& address, Open mode, Status* status) {
    Status dummy;
    Status& st = status ? *status : dummy;
    st = Status();
    const bool create = mode == Open::CreateOrUpgrade;
    const bool readOnly = mode == Open::ReadOnly || mode == Open::AsIsReadOnly;
    keepFreedMemoryForTheNextBatch();
    auto link = std::make_unique<ServerLink>();
    link->conn = PQconnectdb(address.toUtf8().constData());
    const QString shown = withoutPassword(address);
    if (!link->conn || PQstatus(link->conn) != CONNECTION_OK) {
        st = Status::error(QStringLiteral("The database server cannot be reached (%1): %2").arg(shown, connectionText(link->conn, address)));
        if (link->conn) PQfinish(link->conn);
        return nullptr;
    }
    link->cancel = PQgetCancel(link->conn);
    std::unique_ptr<Database> db(new Database(std::move(link), address));
    db->m_readOnly = readOnly;
    // Brief locks of other workstations are waited out as long as the embedded engine waits;
    // notices (an index that exists already) are not the user's concern.
    QStringList settings = {QStringLiteral("SET client_encoding = 'UTF8'"), QStringLiteral("SET client_min_messages = warning"),
                            QStringLiteral("SET lock_timeout = %1").arg(kBusyTimeoutMs)};
    if (readOnly) settings << QStringLiteral("SET default_transaction_read_only = on");
    for (const QString& sql : std::as_const(settings))
        if (!(st = db->exec(sql)).ok()) return nullptr;
    int appId = 0, version = 0;
    bool hasTables = false;
    if (!(st = db->serverVersion(&appId, &version, &hasTables)).ok()) return nullptr;
    if (hasTables && appId != kApplicationId) {
        st = Status::error(QStringLiteral("The database at %1 is not a Vesperon database").arg(shown), Status::Invalid);
        return nullptr;
    }
    if (version > newestSchemaVersion()) {
        st = Status::error(QStringLiteral("The database at %1 was written by a newer Vesperon (schema %2; this program knows up to %3)")
                               .arg(shown).arg(version).arg(newestSchemaVersion()), Status::Invalid);
        return nullptr;
    }
    if (!hasTables && !create) {
        st = Status::error(QStringLiteral("The database at %1 holds no parish data yet; run \"vesperon-cli init\" first").arg(shown), Status::NotFound);
        return nullptr;
    }
    st = db->finishOpening(mode, version, QStringLiteral("The database at %1").arg(shown));
    return st.ok() ? std::move(db) : nullptr;
}

Status Database::serverVersion(int* appId, int* version, bool* hasTables) {
    *appId = 0;
    *version = 0;
    *hasTables = false;
    Status st = step(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"), {}, QStringLiteral("Reading the schema"),
                     [&](const Row& row) { *hasTables = row.integer(0) > 0; return false; });
    if (!st.ok() || !*hasTables) return st;
    if (!hasTable(QStringLiteral("_VESPERON"), &st)) return st;
    return step(QStringLiteral("SELECT Name, Value FROM _VESPERON"), {}, QStringLiteral("Reading the schema version"), [&](const Row& row) {
        if (row.bytes(0) == "application_id") *appId = int(row.integer(1));
        else if (row.bytes(0) == "schema_version") *version = int(row.integer(1));
        return true;
    });
}

Status Database::markVersion() {
    if (!m_server) {
        Status st = exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
        if (st.ok()) st = exec(QStringLiteral("PRAGMA user_version=%1").arg(newestSchemaVersion()));
        return st;
    }
    Status st = exec(kCreateMark);
    for (const auto& [name, value] : {std::pair{QStringLiteral("application_id"), qint64(kApplicationId)},
                                      std::pair{QStringLiteral("schema_version"), qint64(newestSchemaVersion())}}) {
        if (!st.ok()) break;
        st = step(QStringLiteral("INSERT INTO _VESPERON (Name, Value) VALUES (?, ?) ON CONFLICT (Name) DO UPDATE SET Value = EXCLUDED.Value"),
                  {name, value}, QStringLiteral("Marking the schema version"));
    }
    return st;
}

Status Database::execServer(const QString& sql) {
    PGresult* r = PQexec(m_server->conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        PQclear(r);
        return Status();
    }
    m_server->message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_server->conn)).trimmed();
    m_server->state = r ? QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QByteArray();
    PQclear(r);
    return serverError(QStringLiteral("The database server refused a step"));
}

Status Database::serverError(const QString& what) const {
    const QByteArray& state = m_server->state;
    if (PQstatus(m_server->conn) != CONNECTION_OK)
        return Status::error(QStringLiteral("The connection to the database server was lost: %1").arg(connectionText(m_server->conn)));
    if (state == "23505")
        return Status::error(QStringLiteral("A record with the same key already exists."), Status::Duplicate);
    // Another workstation held what this one needed for longer than the wait allows.
    if (state == "55P03" || state == "40001" || state == "40P01")
        return Status::error(QStringLiteral("The data is being written by another workstation; try again when it has finished"));
    // A sum or value out of the 64-bit range, refused by the server rather than stored wrapped.
    if (state == "22003") return CheckedSum::tooLarge();
    if (state == "25006") return Status::error(QStringLiteral("%1: this connection may only read").arg(what));
    return Status::error(QStringLiteral("%1: %2").arg(what, m_server->message.section(QLatin1Char('\n'), 0, 0)));
}

bool Database::serverInTransaction() const {
    return PQtransactionStatus(m_server->conn) != PQTRANS_IDLE;
}

bool Database::serverTransactionFailed() const {
    return PQtransactionStatus(m_server->conn) == PQTRANS_INERROR;
}

Status Database::copyIn(const QString& table, const QStringList& columns, const QByteArray& rows, const QString& what) {
    if (!m_server) return Status::error(QStringLiteral("%1: the bulk path is a server's").arg(what));
    PGresult* r = PQexec(m_server->conn, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QLatin1Char(','))).toUtf8().constData());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (started) {
        const bool sent = PQputCopyData(m_server->conn, rows.constData(), int(rows.size())) == 1;
        const int ended = PQputCopyEnd(m_server->conn, sent ? nullptr : "the rows could not be sent");
        if (ended == 1) {
            r = PQgetResult(m_server->conn);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok) {
                m_server->message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
                m_server->state = QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            }
            PQclear(r);
            while ((r = PQgetResult(m_server->conn))) PQclear(r);
            if (ok) {
                if (const TableDef* t = Catalogue::find(table)) touched(t->id);
                return Status();
            }
            return serverError(QStringLiteral("Adding to %1").arg(what));
        }
    }
    m_server->message = QString::fromUtf8(PQerrorMessage(m_server->conn)).trimmed();
    m_server->state.clear();
    while ((r = PQgetResult(m_server->conn))) PQclear(r);
    return serverError(QStringLiteral("Adding to %1").arg(what));
}

Status Database::continueNumbering(const QString& table) {
    if (!m_server) return Status();   // the embedded engine numbers after the highest identity anyway
    return step(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, '_recid'), GREATEST(max(_RecId), 1), max(_RecId) IS NOT NULL) FROM %1").arg(table),
                {table}, QStringLiteral("Numbering %1").arg(table));
}
