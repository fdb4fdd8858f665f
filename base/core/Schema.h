#pragma once
#include "core/Catalogue.h"
#include <QStringList>

// SQL generated from the catalogue. Hidden columns beside the fields: _RecId (row identity),
// _Version (bumped by every write, to notice changes made meanwhile) and, in work tables,
// _RunId (the run that owns the row).
namespace Schema {
QString quoted(const QString& identifier);
QString columnList(const TableDef& t);       // fields in record order, then _RecId, _Version
QString createTable(const TableDef& t);
QStringList createIndexes(const TableDef& t);
QString columnDecl(const FieldDef& f);
bool isText(const FieldDef& f);
}
