#pragma once
#include "core/Catalogue.h"
#include "core/Database.h"
#include <QStringList>

// SQL generated from the catalogue, and the few pieces of SQL that differ between the embedded
// engine and a server. Hidden columns beside the fields: _RecId (row identity), _Version (bumped
// by every write, to notice changes made meanwhile) and, in work tables, _RunId (the run that
// owns the row).
namespace Schema {
using Engine = Database::Engine;
BASE_EXPORT QString quoted(const QString& identifier);
BASE_EXPORT QString columnList(const TableDef& t);      // fields in record order, then _RecId, _Version
QString createTable(Engine e, const TableDef& t);
QStringList createIndexes(Engine e, const TableDef& t);
QString columnDecl(Engine e, const FieldDef& f);
BASE_EXPORT bool isText(const FieldDef& f);

// Text keys order and compare case-blind, ASCII letters only, the same on both engines:
// caseBlind(column) against caseBlindValue() (a '?' mark).
QString caseBlind(Engine e, const QString& expression);
QString caseBlindValue(Engine e);
QString beginWrite(Engine e);                  // the outermost transaction of a writer
QString beginSnapshot(Engine e);               // a reader's transaction that sees one moment
QString runTable(Engine e);                    // the registry of work-table runs
QString tableQuery(Engine e);                  // one row when the table '?' exists
BASE_EXPORT QString objectsQuery(Engine e);               // ('table'|'index', name) of every table and index
BASE_EXPORT QString columnsQuery(Engine e);               // the column names of table '?'
// A server's transaction-long lock, taken with lockQuery(): per table for numbering it, and one
// for the history's chain.
QString lockQuery();                           // the key as '?'
qint64 lockKey(int tableId);
qint64 historyLockKey();
// A server's estimate of a table's rows (negative when it has none), for the table named '?'.
QString estimatedRowsQuery();
}
