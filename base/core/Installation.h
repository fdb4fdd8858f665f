#pragma once
#include "core/BaseExport.h"
#include "core/Database.h"
#include <QStringList>

class IniManager;

// What a new data folder receives once: the settings record, the reminder record, the record
// that lets the blank forms print, the default user and the default administrator. The default
// names and passwords are settings (section "Installation" of the INI file).
struct BASE_EXPORT InstallDefaults {
    QString user = QStringLiteral("tolvan");
    QString userPassword = QStringLiteral("574");
    QString manager = QStringLiteral("keldran");
    QString managerPassword = QStringLiteral("806");
    static InstallDefaults fromIni(const IniManager& ini);
};

namespace Installation {
// Creates or upgrades the data folder's database and seeds a new one. Says what it did.
BASE_EXPORT std::unique_ptr<Database> initialise(const QString& folder, const InstallDefaults& defaults, QStringList* done, Status* st);
BASE_EXPORT Status seed(Database& db, const InstallDefaults& defaults, QStringList* done);
// Each seeding step a later part of the program adds (reference data) registers here.
using SeedStep = std::function<Status(Database&, QStringList*)>;
BASE_EXPORT void addSeedStep(SeedStep step);
// The covering text of the statements and receipts mailed to donors until the setup has its own.
BASE_EXPORT QString donorMailText();
}
