#pragma once
#include "core/BaseExport.h"
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// What the storage layer needs from the system to keep hold of its files while the program
// runs. A POSIX record lock belongs to the process, and closing any descriptor of the file,
// anywhere in the process, drops every one of them. A FileHold keeps a descriptor of its own
// with locks tied to that descriptor alone (Linux: open-file-description locks), which only
// closing this descriptor drops; it also tells whether the process's own POSIX locks are
// still there. Windows stand-in: a lock there belongs to the handle that took it and closing
// another handle keeps it, so the hold takes no locks and reports the process's as held.
namespace Platform {

// A file as the system knows it, whatever its name: renaming keeps it, replacing does not.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The file a path names now; nullopt when there is none.
BASE_EXPORT std::optional<FileIdentity> fileIdentity(const QString& path);

class BASE_EXPORT FileHold {
public:
    // Opens the file to read (without creating it); null when it cannot be opened.
    static std::unique_ptr<FileHold> open(const QString& path);
    ~FileHold();   // closes the descriptor, and with it the hold's locks
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    FileIdentity identity() const { return m_identity; }
    // Whether the file still exists under some name (a deleted file has none).
    bool linked() const;
    // A shared lock of the hold's own on one byte; false when the system has no such locks
    // or another holds the byte exclusively.
    bool holdShared(qint64 offset);
    // Lets go of the hold's locks; the descriptor stays open.
    void release();

    enum class Held { Yes, No, Unknown };
    // Whether this process (through any descriptor but this hold's) holds a POSIX lock on the
    // byte: an exclusive one when exclusive, else any.
    Held processHolds(qint64 offset, bool exclusive) const;

private:
    FileHold() = default;
    int m_fd = -1;
    FileIdentity m_identity;
    QList<qint64> m_held;
};

}  // namespace Platform
