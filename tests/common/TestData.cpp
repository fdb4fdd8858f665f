#include "TestData.h"
#include "core/Installation.h"
#include <QtTest>

TestData::TestData() {
    InstallDefaults d;
    QStringList done;
    Status st;
    auto db = Installation::initialise(m_dir.path(), d, &done, &st);
    if (!db) qFatal("test data folder: %s", qPrintable(st.message()));
    db.reset();
    Database::setDataFolder(m_dir.path());
}

TestData::~TestData() {
    Database::closeCurrent();
}

Database& TestData::db() {
    Status st;
    Database* d = Database::current(&st);
    if (!d) qFatal("test database: %s", qPrintable(st.message()));
    return *d;
}
