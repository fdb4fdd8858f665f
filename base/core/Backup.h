#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// Backup and restore of a data folder: the database and the folders of documents beside it.
//
// A backup is one consistent snapshot of the whole database, taken with SQLite's online backup
// API in a single read transaction, so other windows and other programs go on writing meanwhile.
// It is written under a temporary name, checked (every page and tree read back, that it is ours,
// its schema), and only then moved over the previous backup, followed by the document folders.
// Last comes the completion mark ("backup-manifest.txt"): the backup's run, and every file with
// its size and SHA-256. A backup whose mark is missing or names another run was interrupted
// between its parts and is refused by name. A backup taken by a version before these marks has
// neither a run in its database nor a mark: it is restored with the same checks, its documents
// as they are (there is nothing to hold their contents to).
//
// A restore copies the backup into a private staging folder in the data folder first, checks
// that every byte is what the mark names (a backup changed under the restore is refused), that
// the database is sound, ours, of a version this program opens, and that its history holds.
// Only then is the current database kept aside ("vesperon.db.before-restore-YYYYMMDD-HHMMSS")
// and replaced in one write transaction, so that a program with the file open sees either the
// old data or the new; then the document folders are swapped, the old ones kept aside likewise.
// A journal in the staging folder, written before anything is replaced, lets the next start (or
// "check") finish a restore that was killed once its database was in, or undo it before.
//
// Every temporary file and folder carries its owner in its name (SafeFile::uniqueTag()): tidy()
// removes what a killed backup or restore left, and nothing of a run still going.
class BASE_EXPORT Backup {
public:
    struct Info {
        QString file;          // the backup's database file
        QDateTime taken;       // when the snapshot was taken (local time)
        qint64 bytes = 0;      // the database and the copied folders together
        int schema = 0;
        QString run;           // the backup's own mark, written into its database
        QByteArray manifest;   // the completion mark as inspect() read it
        bool older = false;    // taken by an older version of Vesperon, with no completion mark
    };

    // What a backup or restore is doing, for a window's progress and for tests.
    enum class Step {
        Reading,          // a piece of a file was copied (what: the file, relative to its folder)
        Staged,           // everything is copied to temporaries and checked
        KeptAside,        // restore: the current data are copied aside
        DatabaseInPlace,  // the database is in place
        FolderInPlace,    // a document folder is in place (what: its name)
        Complete          // backup: the completion mark is written; restore: all is done
    };
    using Progress = std::function<void(Step step, const QString& what)>;

    // The database file in a backup folder.
    static QString databaseIn(const QString& backupFolder);
    // The folders of the data folder that go with the database.
    static const QStringList& documentFolders();

    // Takes a backup of dataFolder into backupFolder. The folder is made when missing, but the
    // drive (or folder) it is on must be there. *info describes the backup.
    static Status take(const QString& dataFolder, const QString& backupFolder, Info* info = nullptr, const Progress& progress = {});
    // Checks the backup in backupFolder without changing anything: that it is complete, and
    // every page of its database read and checked (restore() checks its copy in full).
    static Status inspect(const QString& backupFolder, Info* info);
    // Replaces the data folder's database (and document folders) with the backup that inspect()
    // passed, refusing it when it changed since. *keptAside names the copy of the database that
    // was live before (empty when there was none); a failure's message names it too once made.
    static Status restore(const QString& dataFolder, const Info& checked, QString* keptAside = nullptr, const Progress& progress = {});

    // Finishes or undoes a restore into folder that was killed, and removes the temporaries of
    // killed backups and restores in it; the work of a run still going is left alone. server:
    // the server a workstation's restore went to (empty for the embedded data). *done hears
    // what was done, a line each.
    static Status tidy(const QString& folder, const QString& server, QStringList* done = nullptr);

    // "13/12/2026 14:05, 3.2 MB": how a backup is described to the user (saying so when an
    // older version took it).
    static QString describe(const Info& info);
};
