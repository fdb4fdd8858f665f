/*
 * Builds the table catalogue once by expanding the macros of catalogue.def into calls on a
 * Builder, then answers lookups on the result. Builder::table appends a table, and each later
 * field, autoNumber, numberedPast and key call works on the last table appended. A key or
 * AUTONUMBER must therefore come after the fields it names, inside the same table. tables() holds
 * the built vector for the life of the program. table() indexes that vector by TableId, which
 * works because the enum and the vector are both expanded from catalogue.def in the same order.
 */
#include "core/Catalogue.h"
#include <QHash>

// Linear scan that compares names case-blind and returns the first match, so "surname" finds
// "Surname".
int TableDef::fieldIndex(const QString& fieldName) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// The same case-blind first-match scan as fieldIndex, over the keys; -1 when absent.
int TableDef::keyIndex(const QString& keyName) const {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].name.compare(keyName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

namespace {

// Value of the KEY macro's U argument; key() turns it into KeyDef::unique.
enum Uniqueness { Unique, Dup };

class Builder {
public:
    std::vector<TableDef> tables;

    // Every following builder call attaches to this table through tables.back(), until the next
    // table() call.
    void table(TableId id, const char* name, const char* prefix, bool work) {
        TableDef t;
        t.id = id;
        t.name = QString::fromLatin1(name);
        t.prefix = QString::fromLatin1(prefix);
        t.workTable = work;
        tables.push_back(std::move(t));
    }
    // Width stays 0 for types the macros give no width to; the qualified name joins prefix and
    // name, e.g. "PAR" and "Surname" give "PAR:Surname".
    void field(const char* name, FieldType type, int width = 0, IntKind kind = IntKind::Long) {
        TableDef& t = tables.back();
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.width = width;
        f.intKind = kind;
        f.qualified = t.prefix + QLatin1Char(':') + f.name;
        t.fields.push_back(std::move(f));
    }
    // The named field must already be declared in this table, or fieldIndex gives -1 and the debug
    // assertion fires.
    void autoNumber(const char* name) {
        TableDef& t = tables.back();
        t.autoNumber = t.fieldIndex(QString::fromLatin1(name));
        Q_ASSERT(t.autoNumber >= 0);
    }
    // Records, on every table already built whose name matches, that the carrier's field holds
    // that table's numbers. A table declared after the carrier is not yet in the vector and gets
    // no link.
    void numberedPast(const char* field, const char* tableName) {
        const TableDef& carrier = tables.back();
        const int fi = carrier.fieldIndex(QString::fromLatin1(field));
        for (TableDef& t : tables)
            if (t.name == QLatin1String(tableName)) t.numberedPast.emplace_back(carrier.id, fi);
        Q_ASSERT(fi >= 0);
    }
    // Components are comma-separated field names; blanks are skipped, spaces trimmed, and a
    // leading '-' marks a descending part. For example, "Surname, -Born" gives Surname ascending,
    // then Born descending.
    void key(const char* name, Uniqueness u, const char* components) {
        TableDef& t = tables.back();
        KeyDef k;
        k.name = QString::fromLatin1(name);
        k.qualified = t.prefix + QLatin1Char(':') + k.name;
        k.unique = u == Unique;
        for (QString c : QString::fromLatin1(components).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            c = c.trimmed();
            const bool desc = c.startsWith(QLatin1Char('-'));
            if (desc) c.remove(0, 1);
            const int fi = t.fieldIndex(c);
            Q_ASSERT_X(fi >= 0, "catalogue", qPrintable(k.qualified + QLatin1String(": ") + c));
            k.parts.push_back({fi, desc});
        }
        t.keys.push_back(std::move(k));
    }
};

// Each macro stringizes its table and field arguments with # so the catalogue carries the names as
// text; END_TABLE needs no action because the builder always works on the last table.
std::vector<TableDef> build() {
    Builder b;
#define TABLE(T, P) b.table(TableId::T, #T, #P, false);
#define WORKTABLE(T, P) b.table(TableId::T, #T, #P, true);
#define TEXT(P, F, W) b.field(#F, FieldType::Text, W);
#define DATE(P, F) b.field(#F, FieldType::Date);
#define TIME(P, F) b.field(#F, FieldType::Time);
#define INT(P, F, K) b.field(#F, FieldType::Int, 0, IntKind::K);
#define MONEY(P, F) b.field(#F, FieldType::Money);
#define MEMO(P, F, L) b.field(#F, FieldType::Memo, L);
#define AUTONUMBER(P, F) b.autoNumber(#F);
#define NUMBERED_PAST(P, F, T) b.numberedPast(#F, #T);
#define KEY(P, K, U, C) b.key(#K, U, C);
#define END_TABLE(T, P)
#include "core/catalogue.def"
    return std::move(b.tables);
}

}  // namespace

namespace Catalogue {

// A function-local static, so the catalogue is built on the first call, once, even when that call
// comes from several threads.
const std::vector<TableDef>& tables() {
    static const std::vector<TableDef> all = build();
    return all;
}

// No range check: id must be a real table, not Count_.
const TableDef& table(TableId id) {
    return tables()[size_t(id)];
}

// Linear case-blind search by table name, returning a pointer into the static vector, which stays
// valid for the whole run.
const TableDef* find(const QString& tableName) {
    for (const TableDef& t : tables())
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

}  // namespace Catalogue

namespace Catalogue {

// Labels are keyed by table name rather than by id, so a table missing from this list reads as
// "Record".
QString recordLabel(TableId id) {
    static const QHash<QString, QString> labels = {
        {QStringLiteral("PARISHN"), QStringLiteral("Parishioner")},
        {QStringLiteral("WARDS"), QStringLiteral("Ward")},
        {QStringLiteral("FAMILIES"), QStringLiteral("Family")},
        {QStringLiteral("BAPTISM"), QStringLiteral("Baptism")},
        {QStringLiteral("GPARENTS"), QStringLiteral("Godparent")},
        {QStringLiteral("CONFIRM"), QStringLiteral("Confirmation")},
        {QStringLiteral("MARRIAGE"), QStringLiteral("Marriage")},
        {QStringLiteral("SERMON"), QStringLiteral("Sermon")},
        {QStringLiteral("TODO"), QStringLiteral("Task")},
        {QStringLiteral("TNUM"), QStringLiteral("Contact")},
        {QStringLiteral("LETTER"), QStringLiteral("Letter")},
        {QStringLiteral("MAINCON"), QStringLiteral("Administrator")},
        {QStringLiteral("TCODES"), QStringLiteral("Telephone code")},
        {QStringLiteral("PCODES"), QStringLiteral("Code")},
        {QStringLiteral("PSCODES"), QStringLiteral("Postal code")},
        {QStringLiteral("BIRTDAYS"), QStringLiteral("Birthday line")},
        {QStringLiteral("CHARTACC"), QStringLiteral("Account")},
        {QStringLiteral("INCOME"), QStringLiteral("Income entry")},
        {QStringLiteral("EXPENCES"), QStringLiteral("Expense entry")},
        {QStringLiteral("CHEQUES"), QStringLiteral("Cheque")},
        {QStringLiteral("BANKING"), QStringLiteral("Deposit")},
        {QStringLiteral("GLEDGER"), QStringLiteral("Ledger line")},
        {QStringLiteral("TBTPS"), QStringLiteral("Trial balance line")},
        {QStringLiteral("BANK"), QStringLiteral("Bank")},
        {QStringLiteral("BANKTRAN"), QStringLiteral("Bank transaction")},
        {QStringLiteral("PETTYCAS"), QStringLiteral("Petty cash entry")},
        {QStringLiteral("PLEDGE"), QStringLiteral("Pledge")},
        {QStringLiteral("STAFF"), QStringLiteral("Staff member")},
        {QStringLiteral("SALARIES"), QStringLiteral("Salary entry")},
        {QStringLiteral("ASSETREG"), QStringLiteral("Asset")},
        {QStringLiteral("USERS"), QStringLiteral("User")},
        {QStringLiteral("DEFAULTS"), QStringLiteral("Settings record")},
        {QStringLiteral("DM"), QStringLiteral("Reminder record")},
        {QStringLiteral("DUMMY"), QStringLiteral("Print record")},
    };
    const TableDef& t = table(id);
    return labels.value(t.name, QStringLiteral("Record"));
}

}  // namespace Catalogue
