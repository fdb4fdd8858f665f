#pragma once
#include "core/BaseExport.h"
#include <QStringList>

class IniManager;

// Where the data lives: "--data DIR", else $VESPERON_DATA, else the user's data folder. An
// office whose workstations share one database server names it instead (server()); the data
// folder then keeps only this workstation's files.
namespace DataFolder {
BASE_EXPORT QString choose(const QStringList& arguments);
// The server's connection string: "--db ADDRESS", else $VESPERON_DB, else [Database]
// Connection= of the settings (ini may be null); empty for the folder's own database. One that
// carries a password is refused (*error says why, and the result is empty): the password
// belongs in the client library's password file, service file or environment.
BASE_EXPORT QString server(const QStringList& arguments, const IniManager* ini, QString* error);
// The same check for an address given some other way.
BASE_EXPORT QString passwordProblem(const QString& address);
}
