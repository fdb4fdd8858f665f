#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include <QDateTime>
#include <QString>
#include <QStringList>

// Backup and restore of a data folder: the database and the folders of documents beside it.
//
// A backup is one consistent snapshot of the whole database, taken with SQLite's online backup
// API in a single read transaction, so other windows and other programs go on writing meanwhile.
// It is written under a temporary name, checked (every page and tree read back, that it is ours,
// its schema), and only then moved over the previous backup: a backup that fails leaves the last
// good one whole.
//
// Before a restore the backup is checked in full (indexes against tables too) and a file that is
// not ours, is newer or is damaged is refused, changing nothing. The restore keeps the current
// database aside in the data folder ("vesperon.db.before-restore-YYYYMMDD-HHMMSS") and then
// replaces the live database in one write transaction, so that a program with the file open sees
// either the old data or the new.
class BASE_EXPORT Backup {
public:
    struct Info {
        QString file;          // the backup's database file
        QDateTime taken;       // when the snapshot was taken (local time)
        qint64 bytes = 0;      // the database and the copied folders together
        int schema = 0;
    };

    // The database file in a backup folder.
    static QString databaseIn(const QString& backupFolder);
    // The folders of the data folder that go with the database.
    static const QStringList& documentFolders();

    // Takes a backup of dataFolder into backupFolder (made when missing). *info describes it.
    static Status take(const QString& dataFolder, const QString& backupFolder, Info* info = nullptr);
    // Checks the backup in backupFolder in full without changing anything.
    static Status inspect(const QString& backupFolder, Info* info);
    // Replaces the data folder's database (and document folders) with the backup that inspect()
    // passed, refusing it when the file changed since. *keptAside names the copy of the database
    // that was live before (empty when there was none).
    static Status restore(const QString& dataFolder, const Info& checked, QString* keptAside = nullptr);

    // "13/12/2026 14:05, 3.2 MB": how a backup is described to the user.
    static QString describe(const Info& info);
};
