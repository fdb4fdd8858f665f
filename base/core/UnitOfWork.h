#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include <QString>
#include <memory>

class Database;

// What a job works with, given to it rather than found: the connection its reads and writes go
// through and the user its writes are recorded against in the history. Long work (postings,
// fills, tag all, imports, backup) has a connection of its own, so that its transaction, held
// while the progress window runs, is never the one a screen's save lands in, nor the screens'
// its. (The screens share the GUI thread's connection, Database::current().)
class BASE_EXPORT UnitOfWork {
public:
    // A connection of its own to the database the screens use, its writes recorded as user's.
    // Null, with *st the reason, when the database cannot be opened.
    static std::unique_ptr<UnitOfWork> ownConnection(const QString& user, Status* st);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    Database& db() const { return *m_db; }
    const QString& user() const { return m_user; }

private:
    UnitOfWork(std::unique_ptr<Database> owned, Database* db, const QString& user);
    std::unique_ptr<Database> m_owned;
    Database* m_db;
    QString m_user;
};
