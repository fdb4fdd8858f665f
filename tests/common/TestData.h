#pragma once
#include "core/Database.h"
#include <QTemporaryDir>
#include <memory>

// A fresh data folder in a temporary directory, initialised as "vesperon-cli init" would,
// and made the current data folder of the process. Nothing touches the user's data.
class TestData {
public:
    TestData();
    ~TestData();
    QString folder() const { return m_dir.path(); }
    Database& db();

private:
    QTemporaryDir m_dir;
};
