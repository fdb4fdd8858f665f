#pragma once
#include "core/Database.h"
#include <QTemporaryDir>
#include <memory>

// A fresh data folder in a temporary directory, initialised as "vesperon-cli init" would,
// and made the current data folder of the process. Nothing touches the user's data. With the
// server engine chosen (setEngine), its database is a fresh one on the test server.
class TestData {
public:
    static void setEngine(Database::Engine e);
    static Database::Engine engine();
    TestData();
    ~TestData();
    QString folder() const { return m_dir.path(); }
    Database& db();
    // Where the database is: the data folder, or the server's address.
    QString location() const { return m_location; }
    // The command line's options that reach this database.
    QStringList cliArgs() const { return cliArgs(folder(), m_location); }
    // The options that reach the database at location, with folder as the data folder.
    static QStringList cliArgs(const QString& folder, const QString& location);
    // Where a database not made yet is on the chosen engine: the data folder given, or a fresh,
    // empty database on the test server.
    static QString emptyLocation(const QString& folder);

private:
    QTemporaryDir m_dir;
    QString m_location;
};
