/*
 * Builds a UnitOfWork on a new connection to Database::location(). m_owned keeps that connection
 * alive while db() reaches it through m_db.
 */
#include "core/UnitOfWork.h"
#include "core/Database.h"

UnitOfWork::UnitOfWork(std::unique_ptr<Database> owned, Database* db, const QString& user) : m_owned(std::move(owned)), m_db(db), m_user(user) {}

UnitOfWork::~UnitOfWork() = default;

std::unique_ptr<UnitOfWork> UnitOfWork::ownConnection(const QString& user, Status* st) {
    std::unique_ptr<Database> db = Database::open(Database::location(), Database::Open::Existing, st);
    if (!db) return nullptr;
    // The acting user is set before the unit is returned.
    db->setActingUser(user);
    Database* raw = db.get();
    return std::unique_ptr<UnitOfWork>(new UnitOfWork(std::move(db), raw, user));
}
