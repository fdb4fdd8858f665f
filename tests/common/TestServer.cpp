#include "TestServer.h"
#include <QCoreApplication>
#include <QFile>
#include <QtTest>
#include <libpq-fe.h>

namespace TestServer {

namespace {
QString baseAddress() {
    QFile f(qEnvironmentVariable("VESPERON_TEST_SERVER_FILE"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}
}  // namespace

bool available() { return !baseAddress().isEmpty(); }

QString freshDatabase() {
    static int made = 0;
    const QString base = baseAddress();
    if (base.isEmpty()) qFatal("no test database server: run the tests through ctest, which starts one");
    const QString schema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    PGconn* c = PQconnectdb(base.toUtf8().constData());
    PGresult* r = PQexec(c, QStringLiteral("CREATE SCHEMA %1").arg(schema).toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString why = QString::fromUtf8(PQerrorMessage(c));
    PQclear(r);
    PQfinish(c);
    if (!ok) qFatal("test database server: %s", qPrintable(why));
    return base + QStringLiteral(" options='-c search_path=%1'").arg(schema);
}

}  // namespace TestServer
