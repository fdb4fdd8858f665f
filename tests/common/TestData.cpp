/*
 * Keeps the engine choice for the whole process in one static and builds each test's database
 * through the installation routine. It then points the process's database settings at that
 * database, so db() opens it through Database::current. setEngine has to be called before a
 * TestData is made for its database to be on the server.
 */
#include "TestData.h"
#include "TestServer.h"
#include "core/Installation.h"
#include <QtTest>

namespace {
Database::Engine g_engine = Database::Engine::Embedded;
}

void TestData::setEngine(Database::Engine e) { g_engine = e; }
Database::Engine TestData::engine() { return g_engine; }

TestData::TestData() {
    m_location = emptyLocation(m_dir.path());
    InstallDefaults d;
    QStringList done;
    Status st;
    auto db = Installation::initialise(m_location, d, &done, &st);
    if (!db) qFatal("test data folder: %s", qPrintable(st.message()));
    // Drops the handle initialise returned and closes the current database, so that db() opens it
    // again from the folder and server set below.
    db.reset();
    Database::closeCurrent();
    Database::setDataFolder(m_dir.path());
    Database::setServer(g_engine == Database::Engine::Server ? m_location : QString());
}

TestData::~TestData() {
    Database::closeCurrent();
    Database::setServer(QString());
}

Database& TestData::db() {
    Status st;
    Database* d = Database::current(&st);
    if (!d) qFatal("test database: %s", qPrintable(st.message()));
    return *d;
}

QStringList TestData::cliArgs(const QString& folder, const QString& location) {
    QStringList args{QStringLiteral("--data"), folder};
    // On the embedded engine location equals folder, so only --data is given: folder /tmp/x and
    // location /tmp/x give {--data, /tmp/x}.
    if (location != folder) args << QStringLiteral("--db") << location;
    return args;
}

QString TestData::emptyLocation(const QString& folder) {
    return g_engine == Database::Engine::Server ? TestServer::freshDatabase() : folder;
}
