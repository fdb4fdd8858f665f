#pragma once
#include "core/Statement.h"
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_cancel;

// The storage layer's own: the two engines' statements behind Statement.

// A connection to a database server and the last error it reported.
struct ServerLink {
    pg_conn* conn = nullptr;
    pg_cancel* cancel = nullptr;   // what another thread uses to stop the running statement
    QString message;
    QByteArray state;     // the server's five-character error code
    int named = 0;        // prepared statements named so far
    // Statements dropped from the cache whose names the server still holds: deallocated when
    // no transaction is open, since a failed DEALLOCATE would spoil the transaction it is in.
    std::vector<QByteArray> retired;
    void clearError() { message.clear(); state.clear(); }
};

// Null when the text does not prepare (the engine keeps the reason).
std::unique_ptr<Statement> prepareEmbedded(sqlite3* db, const QByteArray& sql);
// '?' marks values in either engine's text; the server's are numbered here (*marks: how many).
std::unique_ptr<Statement> prepareServer(ServerLink& link, const QString& sql);
QByteArray numberedMarks(const QString& sql, int* marks);
