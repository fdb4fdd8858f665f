/*
 * Implements Statement for the embedded SQLite engine and for a server reached through libpq, plus
 * the server half of Row. prepareServer rewrites '?' marks as $1, $2… and prepares the text under
 * a name taken from link.named. The ServerStatement it returns keeps bound values as text until
 * step() runs the statement. On the server path, failures leave their text in link.message and
 * their SQLSTATE in link.state.
 */
#include "core/Engines.h"
#include <libpq-fe.h>
#include <vector>

bool Statement::bind(int index, const QVariant& v) {
    // A QString is copied as UTF-8 text. Anything else goes through toLongLong, so true binds 1
    // and an invalid QVariant binds 0.
    if (v.typeId() == QMetaType::QString) return bindText(index, static_cast<const QString*>(v.constData())->toUtf8());
    return bindInt(index, v.toLongLong());
}

namespace {

class EmbeddedStatement final : public Statement {
public:
    explicit EmbeddedStatement(sqlite3_stmt* s) : m_s(s) {}
    ~EmbeddedStatement() override { sqlite3_finalize(m_s); }
    bool bindInt(int index, qint64 v) override { return sqlite3_bind_int64(m_s, index, v) == SQLITE_OK; }
    bool bindText(int index, QByteArrayView utf8, bool keptByCaller) override {
        // An empty text is still text, not a null.
        return sqlite3_bind_text(m_s, index, utf8.isEmpty() ? "" : utf8.data(), int(utf8.size()),
                                 keptByCaller || utf8.isEmpty() ? SQLITE_STATIC : SQLITE_TRANSIENT) == SQLITE_OK;
    }
    Step step() override {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW) return HasRow;
        if (rc == SQLITE_DONE) {
            // Counted only once the run is complete, from the connection's most recently completed
            // statement.
            m_changes = sqlite3_changes(sqlite3_db_handle(m_s));
            return Done;
        }
        return Failed;
    }
    Row row() const override { return Row(m_s); }
    void reset() override {
        sqlite3_reset(m_s);
        // Clearing the bindings means the next run starts with every place set to NULL.
        sqlite3_clear_bindings(m_s);
    }
    bool busy() const override { return sqlite3_stmt_busy(m_s) != 0; }
    qint64 changes() const override { return m_changes; }

private:
    sqlite3_stmt* m_s;
    qint64 m_changes = 0;
};

// Runs on the server as one prepared statement; its results come whole, in text form.
class ServerStatement final : public Statement {
public:
    // params is the number of marks numberedMarks counted. Every place starts unset.
    ServerStatement(ServerLink& link, QByteArray name, int params) : m_link(link), m_name(std::move(name)), m_values(size_t(params)), m_set(size_t(params), false) {}
    // The server keeps the prepared statement until it is deallocated or the connection closes.
    ~ServerStatement() override {
        clearResult();
        // The name is queued on link.retired instead of being deallocated here.
        m_link.retired.push_back(m_name);
    }
    bool bindInt(int index, qint64 v) override {
        if (index < 1 || index > int(m_values.size())) return bindOutOfRange();
        m_values[size_t(index - 1)] = QByteArray::number(v);
        m_set[size_t(index - 1)] = true;
        return true;
    }
    // The flag is ignored because the bytes are always copied into m_values.
    bool bindText(int index, QByteArrayView utf8, bool) override {
        if (index < 1 || index > int(m_values.size())) return bindOutOfRange();
        m_values[size_t(index - 1)] = utf8.toByteArray();
        m_set[size_t(index - 1)] = true;
        return true;
    }
    Step step() override {
        // The first step runs the whole statement and keeps every row. Later steps only move m_at
        // along.
        if (!m_result) {
            std::vector<const char*> values(m_values.size());
            std::vector<int> lengths(m_values.size());
            for (size_t i = 0; i < m_values.size(); ++i) {
                // A place left unbound is sent as a null pointer, which the server reads as SQL
                // NULL.
                values[i] = m_set[i] ? m_values[i].constData() : nullptr;
                lengths[i] = int(m_values[i].size());
            }
            m_result = PQexecPrepared(m_link.conn, m_name.constData(), int(values.size()), values.data(), lengths.data(), nullptr, 0);
            const ExecStatusType status = PQresultStatus(m_result);
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                // A null result means the call itself failed, so the reason comes from the
                // connection.
                m_link.message = QString::fromUtf8(m_result ? PQresultErrorMessage(m_result) : PQerrorMessage(m_link.conn)).trimmed();
                m_link.state = m_result ? QByteArray(PQresultErrorField(m_result, PG_DIAG_SQLSTATE)) : QByteArray();
                clearResult();
                return Failed;
            }
            // PQcmdTuples is empty for commands that report no count, and toLongLong turns that
            // into 0.
            m_changes = QByteArray(PQcmdTuples(m_result)).toLongLong();
            m_rows = status == PGRES_TUPLES_OK ? PQntuples(m_result) : 0;
            m_at = -1;
        }
        // With two rows, m_at goes from -1 to 0 and then 1, giving HasRow both times. At 2 the
        // result is freed and Done is returned, so the next step runs the statement again with the
        // same values.
        if (++m_at < m_rows) return HasRow;
        clearResult();
        return Done;
    }
    Row row() const override { return Row(m_result, m_at); }
    void reset() override {
        clearResult();
        for (size_t i = 0; i < m_values.size(); ++i) {
            m_values[i].clear();
            m_set[i] = false;
        }
    }
    // True only while a row is current.
    bool busy() const override { return m_result && m_at >= 0 && m_at < m_rows; }
    qint64 changes() const override { return m_changes; }

private:
    bool bindOutOfRange() {
        m_link.message = QStringLiteral("a value was passed for a place the statement does not have");
        m_link.state.clear();
        return false;
    }
    void clearResult() {
        if (m_result) PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
        m_at = -1;
    }
    ServerLink& m_link;
    QByteArray m_name;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_set;
    PGresult* m_result = nullptr;
    int m_rows = 0;
    int m_at = -1;
    qint64 m_changes = 0;
};

}  // namespace

std::unique_ptr<Statement> prepareEmbedded(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) return nullptr;
    return std::make_unique<EmbeddedStatement>(s);
}

// Replaces each '?' outside quotes with $1, $2… and stores the count in *marks. For example, a=?
// AND b='?' AND c=? becomes a=$1 AND b='?' AND c=$2, with a count of 2. A doubled quote closes the
// quoted text and opens it again, so the text stays quoted. Working on UTF-8 bytes is enough
// because '?' and the quote characters never occur inside a multibyte sequence.
QByteArray numberedMarks(const QString& sql, int* marks) {
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    int& n = *marks;
    n = 0;
    char quote = 0;
    for (const char c : in) {
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

std::unique_ptr<Statement> prepareServer(ServerLink& link, const QString& sql) {
    int marks = 0;
    const QByteArray text = numberedMarks(sql, &marks);
    // The names run v1, v2… per link, so none repeats on one connection.
    const QByteArray name = "v" + QByteArray::number(++link.named);
    // No parameter types are given, so the server infers them.
    PGresult* r = PQprepare(link.conn, name.constData(), text.constData(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) {
        link.message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(link.conn)).trimmed();
        link.state = r ? QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QByteArray();
        PQclear(r);
        return nullptr;
    }
    PQclear(r);
    return std::make_unique<ServerStatement>(link, name, marks);
}

qint64 Row::serverInteger(int c) const {
    const char* v = PQgetvalue(m_r, m_row, c);
    // A null or empty value reads as 0.
    if (!v || !*v) return 0;
    if (*v == 't') return 1;   // a truth value
    if (*v == 'f') return 0;
    // The number is read in base 10, so "-42" gives -42 and text that does not start with a number
    // gives 0.
    return qint64(std::strtoll(v, nullptr, 10));
}

QByteArrayView Row::serverBytes(int c) const {
    // A null gives an empty view with no data, as the embedded branch does.
    if (PQgetisnull(m_r, m_row, c)) return QByteArrayView();
    return QByteArrayView(PQgetvalue(m_r, m_row, c), PQgetlength(m_r, m_row, c));
}

bool Row::serverHoldsText(int c) const {
    switch (PQftype(m_r, c)) {
    case 25: case 1043: case 1042: case 19: return true;   // text, varchar, char, name
    default: return false;
    }
}

bool Row::serverIsNull(int c) const { return PQgetisnull(m_r, m_row, c) != 0; }
