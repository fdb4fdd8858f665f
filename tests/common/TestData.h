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
    QStringList cliArgs() const;

private:
    QTemporaryDir m_dir;
    QString m_location;
};
