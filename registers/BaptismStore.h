#pragma once
#include "core/Database.h"
#include "core/Globals.h"
#include <vector>

// A baptism and its godparents are kept as one: the godparents carry the baptism's number, so
// they are written with it in one transaction, follow it when the number is changed, and are
// deleted with it (left behind, they would belong to the next baptism given that number).
namespace BaptismStore {

// The godparents of one baptism, in list order.
std::vector<Record> godparents(Database& db, qint64 number, Status* st);

// Inserts or changes the baptism and writes its godparents: those in the list get its number
// (and are added when new), those removed from the list are deleted.
Status save(Database& db, Request how, Record& baptism, std::vector<Record>& godparents, const std::vector<Record>& removed);

// Deletes the baptism and every godparent of its number.
Status remove(Database& db, const Record& baptism);

}  // namespace BaptismStore
