/*
 * Reads the test server's connection string from the file named by VESPERON_TEST_SERVER_FILE and
 * makes a fresh schema on it for each database a test asks for. It also works out the command line
 * of a suite's second pass, the one on the server. freshDatabase ends the program when that file
 * cannot be read. serverPass only reads the suite's meta-object and the arguments given.
 */
#include "TestServer.h"
#include <QCoreApplication>
#include <QFile>
#include <QMetaMethod>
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
    // Counts calls in this process, so with the pid each schema name is unique: pid 4321's second
    // call makes t4321_2.
    static int made = 0;
    const QString base = baseAddress();
    if (base.isEmpty()) qFatal("no test database server: run the tests through ctest, which starts one");
    const QString schema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    PGconn* c = PQconnectdb(base.toUtf8().constData());
    PGresult* r = PQexec(c, QStringLiteral("CREATE SCHEMA %1").arg(schema).toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The error text is copied before PQfinish, which frees the connection that the message
    // belongs to.
    const QString why = QString::fromUtf8(PQerrorMessage(c));
    PQclear(r);
    PQfinish(c);
    if (!ok) qFatal("test database server: %s", qPrintable(why));
    // The base address with search_path set to the new schema, so the tables the test makes land
    // in it.
    return base + QStringLiteral(" options='-c search_path=%1'").arg(schema);
}

std::optional<QStringList> serverPass(const QMetaObject& suite, int argc, char** argv, const QStringList& serverFunctions) {
    QStringList given;
    for (int i = 0; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
    // With no functions named, the suite runs again with exactly the arguments given.
    if (serverFunctions.isEmpty()) return given;
    // A test function on the command line is a slot's name, perhaps with ":data tag" after it.
    const auto function = [&](const QString& arg) -> std::optional<QString> {
        const QString name = arg.section(QLatin1Char(':'), 0, 0);
        for (int m = suite.methodOffset(); m < suite.methodCount(); ++m)
            if (suite.method(m).methodType() == QMetaMethod::Slot && QString::fromLatin1(suite.method(m).name()) == name) return name;
        return std::nullopt;
    };
    // Arguments that name no slot, such as options and their values, always pass. A slot that is
    // not in serverFunctions is dropped. With {commandLine}, "x -v2" gives "x -v2 commandLine", "x
    // foo" gives nullopt, and "x commandLine:tag" is kept as it is.
    QStringList pass{given.value(0)};
    bool named = false, kept = false;
    for (qsizetype i = 1; i < given.size(); ++i) {
        const std::optional<QString> f = function(given[i]);
        named = named || f;
        if (f && !serverFunctions.contains(*f)) continue;
        kept = kept || f;
        pass << given[i];
    }
    if (!named) return pass + serverFunctions;
    if (!kept) return std::nullopt;
    return pass;
}

}  // namespace TestServer
