#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include <QFile>
#include <QString>

// Every file the program writes for the user (report PDF and text, CSV exports) goes through
// this: the data is written to a temporary "<target>.<owner>-XXXXXX.part" beside the target and moved
// over it only when complete, so a failed, cancelled or killed run never leaves a half-written
// file under the final name, and an older file of that name stays until then.
//
// A symbolic link is written through: the link stays and the file it names is replaced. An
// existing file keeps its permissions (and, where allowed, its owner). A target that is not a
// regular file (a folder, a FIFO, a device) is refused. The temporary is removed when the run
// is discarded or the object goes, and on SIGINT or SIGTERM.
class BASE_EXPORT SafeFile {
public:
    explicit SafeFile(const QString& target);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Checks the target and creates the temporary, open for reading and writing. A failure's
    // message is the reason alone ("the folder /x does not exist", "it is not a regular file"),
    // for the caller to put after its own words and the file name.
    Status open();
    QFile& file() { return m_file; }
    bool isOpen() const { return m_file.isOpen(); }
    const QString& target() const { return m_target; }
    QString temporaryPath() const { return m_temporary; }

    // Flushes the temporary to the disk and moves it over the target; on failure it is removed
    // and the message is the reason.
    Status commit();
    // Closes and removes the temporary; nothing changes at the target.
    void discard();

    // The temporaries still open in this process (for tests).
    static int liveTemporaries();

    // Temporary names carry their owner: "<process id>-<its start>-<host>-<6 random letters>",
    // so that what a killed run left is told from the work of a run still going.
    static QString uniqueTag();
    // A QRegularExpression fragment that matches a tag made by uniqueTag(), nothing else.
    static QString tagPattern();
    // Whether tag names a process of this host that has ended (a tag of another host, or one
    // that does not read as ours, is not).
    static bool ownerGone(const QString& tag);

private:
    QString m_target;
    QString m_resolved;    // the file the target names, links followed
    QString m_temporary;
    QFile m_file;
    int m_slot = -1;       // in the registry the signal handler empties
};
