#pragma once
#include "core/BaseExport.h"
#include "core/Date.h"
#include "core/Money.h"
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The catalogue's field macros take the name TEXT, which Windows' headers also define: theirs is
// put aside while the catalogue is read, and given back at the end.
#pragma push_macro("TEXT")
#undef TEXT

// The description of every table, written once as data (catalogue.def). The SQL schema, width
// checks, CSV padding, form limits and the typed field constants below all come from it.

enum class FieldType { Text, Date, Time, Int, Money, Memo };
enum class IntKind { Byte, Short, Long, Decimal, Real };

enum class TableId {
#define TABLE(T, P) T,
#define WORKTABLE(T, P) T,
#define TEXT(P, F, W)
#define DATE(P, F)
#define TIME(P, F)
#define INT(P, F, K)
#define MONEY(P, F)
#define MEMO(P, F, L)
#define AUTONUMBER(P, F)
#define NUMBERED_PAST(P, F, T)
#define KEY(P, K, U, C)
#define END_TABLE(T, P)
#include "core/catalogue.def"
#undef TABLE
#undef WORKTABLE
#undef TEXT
#undef DATE
#undef TIME
#undef INT
#undef MONEY
#undef MEMO
#undef AUTONUMBER
#undef KEY
#undef END_TABLE
    Count_
};

struct FieldDef {
    QString name;        // "Surname"
    FieldType type;
    int width = 0;       // text width or memo limit
    IntKind intKind = IntKind::Long;
    QString qualified;   // "PAR:Surname"
};

struct KeyPart {
    int field;           // index into TableDef::fields
    bool descending;
};

struct KeyDef {
    QString name;        // "KEY_SURNAME"
    QString qualified;   // "PAR:KEY_SURNAME", also the SQL index name
    bool unique;
    std::vector<KeyPart> parts;
};

struct BASE_EXPORT TableDef {
    TableId id;
    QString name;        // "PARISHN"
    QString prefix;      // "PAR"
    bool workTable = false;
    int autoNumber = -1; // field given a number on insert when 0
    // Fields of other tables that carry this table's numbers: a new number is past them too.
    std::vector<std::pair<TableId, int>> numberedPast;
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;

    int fieldIndex(const QString& fieldName) const;  // case-blind; -1 when absent
    int keyIndex(const QString& keyName) const;
};

namespace Catalogue {
BASE_EXPORT const std::vector<TableDef>& tables();
BASE_EXPORT const TableDef& table(TableId id);
BASE_EXPORT const TableDef* find(const QString& tableName);  // case-blind; nullptr when absent
// What one record of the table is called in messages: "Ward", "Parishioner".
BASE_EXPORT QString recordLabel(TableId id);
}

// Typed references to fields and keys, so that code never spells a field name as a string.
struct FieldRef {
    TableId table;
    int index;
    const FieldDef& def() const { return Catalogue::table(table).fields[size_t(index)]; }
};
template <class V>
struct TypedField : FieldRef {};
using TextField = TypedField<QString>;
using DateField = TypedField<Date>;
using IntField = TypedField<qint64>;
using MoneyField = TypedField<Money>;
struct TimeField : FieldRef {};
struct MemoField : TypedField<QString> {};

struct KeyRef {
    TableId table;
    int index;
    const KeyDef& def() const { return Catalogue::table(table).keys[size_t(index)]; }
};

// Field and key indexes per table: PAR::i_Surname, PAR::k_KEY_SURNAME.
#define TABLE(T, P) namespace P { inline constexpr TableId table = TableId::T; enum FieldIndex : int {
#define WORKTABLE(T, P) TABLE(T, P)
#define TEXT(P, F, W) i_##F,
#define DATE(P, F) i_##F,
#define TIME(P, F) i_##F,
#define INT(P, F, K) i_##F,
#define MONEY(P, F) i_##F,
#define MEMO(P, F, L) i_##F,
#define AUTONUMBER(P, F)
#define KEY(P, K, U, C)
#define END_TABLE(T, P) FieldCount_ }; }
#include "core/catalogue.def"
#undef TEXT
#undef DATE
#undef TIME
#undef INT
#undef MONEY
#undef MEMO
#undef KEY
#undef END_TABLE
#undef TABLE
#define TABLE(T, P) namespace P { enum KeyIndex : int {
#define TEXT(P, F, W)
#define DATE(P, F)
#define TIME(P, F)
#define INT(P, F, K)
#define MONEY(P, F)
#define MEMO(P, F, L)
#define KEY(P, K, U, C) k_##K,
#define END_TABLE(T, P) KeyCount_ }; }
#include "core/catalogue.def"
#undef TEXT
#undef DATE
#undef TIME
#undef INT
#undef MONEY
#undef MEMO
#undef KEY
#undef END_TABLE
#undef TABLE

// The typed constants themselves: PAR::Surname, PAR::KEY_SURNAME.
#define TABLE(T, P) namespace P {
#define TEXT(P, F, W) inline constexpr TextField F{{table, i_##F}};
#define DATE(P, F) inline constexpr DateField F{{table, i_##F}};
#define TIME(P, F) inline constexpr TimeField F{{table, i_##F}};
#define INT(P, F, K) inline constexpr IntField F{{table, i_##F}};
#define MONEY(P, F) inline constexpr MoneyField F{{table, i_##F}};
#define MEMO(P, F, L) inline constexpr MemoField F{{{table, i_##F}}};
#define KEY(P, K, U, C) inline constexpr KeyRef K{table, k_##K};
#define END_TABLE(T, P) }
#include "core/catalogue.def"
#undef TABLE
#undef WORKTABLE
#undef TEXT
#undef DATE
#undef TIME
#undef INT
#undef MONEY
#undef MEMO
#undef AUTONUMBER
#undef KEY
#undef END_TABLE
#undef NUMBERED_PAST

#pragma pop_macro("TEXT")
