#pragma once
#include "core/Installation.h"
#include <QTemporaryDir>

// A new data folder in dir, set up as "vesperon-cli init" sets one up, made the current one.
inline Database& freshDatabase(QTemporaryDir& dir) {
    QStringList done;
    Status st;
    Installation::initialise(dir.path(), InstallDefaults(), &done, &st).reset();
    Database::closeCurrent();
    Database::setDataFolder(dir.path());
    Database* db = Database::current(&st);
    if (!db) qFatal("data folder: %s", qPrintable(st.message()));
    return *db;
}
