#include "RecordRules.h"
#include "ParishionerDerived.h"
#include "core/CsvImport.h"
#include "core/Query.h"

namespace RecordRules {

namespace {
Status invalid(const QString& message) { return Status::error(message, Status::Invalid); }

// "07-Dec" -> 7, "Dec"; false for anything else. A birthday list or an export carries only the
// combined text; the day and month it stands for are what the record keeps.
bool splitDayMonth(const QString& text, qint64* day, QString* month) {
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 2) return false;
    bool ok = false;
    const int d = parts[0].toInt(&ok);
    if (!ok || d < 0 || d > 31) return false;
    if (!parts[1].isEmpty() && ParishionerDerived::monthNumber(parts[1]) == 0) return false;
    *day = d;
    *month = parts[1];
    return true;
}

Status dayAndMonth(Record& r, const TextField& combined, const IntField& day, const TextField& month, const QString& what) {
    // Text that is no day and month is left as it is, as the form leaves it.
    qint64 d = 0;
    QString m;
    if (r.get(day) == 0 && r.get(month).isEmpty() && splitDayMonth(r.get(combined), &d, &m)) {
        r.set(day, d);
        r.set(month, m);
    }
    if (r.get(day) < 0 || r.get(day) > 31) return invalid(QStringLiteral("The %1 day %2 is not from 0 to 31").arg(what).arg(r.get(day)));
    if (!r.get(month).isEmpty() && ParishionerDerived::monthNumber(r.get(month)) == 0)
        return invalid(QStringLiteral("The %1 month \"%2\" is not one of Jan to Dec").arg(what, r.get(month)));
    return Status();
}

// The form offers these as buttons; blank is what a record has before one is chosen.
Status oneOf(const Record& r, const TextField& f, const QStringList& choices, const QString& what) {
    const QString v = r.get(f);
    if (v.isEmpty() || choices.contains(v)) return Status();
    return invalid(QStringLiteral("The %1 \"%2\" is not one of %3").arg(what, v, choices.join(QStringLiteral(", "))));
}

// A number given must not be another record's; the storage checks this itself where the number
// is a unique key, the rest come here.
Status numberFree(Database& db, const IntField& number, const Record& r, const QString& what) {
    const qint64 n = r.get(number);
    if (n == 0) return Status();
    Status st;
    const std::vector<Record> same = Query(db, number.table).where(Cond::eq(number, n)).limit(2).fetch(&st);
    if (!st.ok()) return st;
    for (const Record& other : same)
        if (other.rowId() != r.rowId()) return Status::error(QStringLiteral("There is already a %1 with the number %2").arg(what).arg(n), Status::Duplicate);
    return Status();
}

qint64 highest(Database& db, const IntField& number, Status* st) {
    const auto last = Query(db, number.table).orderBy(FieldRef(number), true).limit(1).fetch(st);
    return last.empty() ? 0 : last.front().get(number);
}
}  // namespace

Status parishioner(Database& db, Record& r) {
    Status st;
    if (!(st = dayAndMonth(r, PAR::Born, PAR::BORNDAY, PAR::BORNMONTH, QStringLiteral("birthday"))).ok()) return st;
    if (!(st = dayAndMonth(r, PAR::WedAnn, PAR::WEDANNDAY, PAR::WEDANNMONTH, QStringLiteral("anniversary"))).ok()) return st;
    if (!(st = oneOf(r, PAR::Title, kTitles, QStringLiteral("title"))).ok()) return st;
    if (!(st = oneOf(r, PAR::Gender, kGenders, QStringLiteral("gender"))).ok()) return st;
    if (!(st = oneOf(r, PAR::METHOD, kMethods, QStringLiteral("method of payment"))).ok()) return st;

    const qint64 id = r.get(PAR::IDNumber);
    if (id < 0 || id > 9999999999999) return invalid(QStringLiteral("The ID number %1 has more than 13 digits").arg(id));

    const qint64 wardNumber = r.get(PAR::WardNo);
    if (wardNumber != 0) {
        Record w(TableId::WARDS);
        st = db.fetch(WAR::KEYNUMBER, {wardNumber}, w);
        if (st.code() == Status::NotFound) return invalid(QStringLiteral("There is no ward number %1").arg(wardNumber));
        if (!st.ok()) return st;
        r.set(PAR::WARDDESCRIPTION, w.get(WAR::DESCRIPTION));
    }
    const QString familyName = r.get(PAR::FAMILYNAME);
    qint64 familyNumber = 0;
    if (!familyName.isEmpty()) {
        Record f(TableId::FAMILIES);
        st = db.fetch(FAM::KEYFAMILYNAME, {familyName}, f);
        if (st.code() == Status::NotFound) return invalid(QStringLiteral("There is no family \"%1\"").arg(familyName));
        if (!st.ok()) return st;
        familyNumber = f.get(FAM::NUMBER);
    }
    r.set(PAR::FamilyNumber, familyNumber);
    return ParishionerDerived::complete(r);
}

Status importedParishioner(Database& db, Record& r, QStringList* notes) {
    // A family number the file gives is the link: a name shared by several families cannot say
    // which of them is meant, and the number is never replaced from the name.
    const qint64 familyNumber = r.get(PAR::FamilyNumber);
    Status st;
    if (familyNumber != 0) {
        const std::vector<Record> family = Query(db, TableId::FAMILIES).where(Cond::eq(FAM::NUMBER, familyNumber)).limit(1).fetch(&st);
        if (!st.ok()) return st;
        if (family.empty()) return invalid(QStringLiteral("There is no family with the number %1 (FamilyNumber)").arg(familyNumber));
        const QString name = family.front().get(FAM::FAMILYNAME);
        if (!r.get(PAR::FAMILYNAME).isEmpty() && r.get(PAR::FAMILYNAME).compare(name, Qt::CaseInsensitive) != 0)
            return invalid(QStringLiteral("The family number %1 is the family \"%2\", not \"%3\"").arg(familyNumber).arg(name, r.get(PAR::FAMILYNAME)));
        r.set(PAR::FAMILYNAME, name);
    }
    // The date of birth is read from the number when none is given: in a file of thousands a
    // number that does not start with a real date would leave the person out of every birthday
    // list unnoticed. The form lets it pass; the person typing sees the empty date there.
    if (!(st = parishioner(db, r)).ok()) return st;
    if (familyNumber != 0) {
        r.set(PAR::FamilyNumber, familyNumber);
    } else if (!r.get(PAR::FAMILYNAME).isEmpty()) {
        const qint64 sharing = Query(db, TableId::FAMILIES).where(Cond::eq(FAM::FAMILYNAME, r.get(PAR::FAMILYNAME))).count(&st);
        if (!st.ok()) return st;
        if (sharing > 1)
            *notes << QStringLiteral("%1 families are called \"%2\"; these rows were linked to the first of them (number %3), as the form links them: "
                                     "give FamilyNumber to link each to its own")
                          .arg(sharing)
                          .arg(r.get(PAR::FAMILYNAME))
                          .arg(r.get(PAR::FamilyNumber));
    }
    // Empty after the form's rules only when none was given and the number gave none.
    if (r.get(PAR::IDNumber) > 0 && r.get(PAR::DATEOFBIRTH).isEmpty())
        return invalid(QStringLiteral("The ID number %1 does not start with a date of birth (YYMMDD)").arg(r.get(PAR::IDNumber)));
    return Status();
}

Status ward(Database&, Record& r) {
    const qint64 n = r.get(WAR::NUMBER);
    if (n < kLowestWard || n > kHighestWard) return invalid(QStringLiteral("The ward number %1 is not from %2 to %3").arg(n).arg(kLowestWard).arg(kHighestWard));
    return Status();
}

Status family(Database& db, Record& r) { return numberFree(db, FAM::NUMBER, r, QStringLiteral("family")); }

Status godparent(Database& db, Record& r) {
    const qint64 n = r.get(GPA::NUMBER);
    Status st;
    const qint64 found = n > 0 ? Query(db, TableId::BAPTISM).where(Cond::eq(BAP::NUMBER, n)).count(&st) : 0;
    if (!st.ok()) return st;
    if (found == 0) return invalid(QStringLiteral("There is no baptism with the number %1 for this godparent").arg(n));
    return Status();
}

Status marriage(Database&, Record& r) { return oneOf(r, MAR::TypeOfMarr, {"ANC", "ICP"}, QStringLiteral("type of marriage")); }

Status task(Database&, Record& r) {
    if (!r.get(TOD::Done).isEmpty() && r.get(TOD::Done) != QLatin1String(">"))
        return invalid(QStringLiteral("Done is \"%1\"; it must be empty (to do) or \">\" (done)").arg(r.get(TOD::Done)));
    // Day 0 of the count is a Sunday, so the weekday follows from the date alone; no date, no day.
    r.set(TOD::DayOfWeek, r.get(TOD::Date).weekdayName());
    return Status();
}

QString contactNameMissing() { return QStringLiteral("You have to enter a contact name as this is a required field!"); }

Status contact(Database& db, Record& r) {
    if (r.get(TNU::Name).trimmed().isEmpty()) return invalid(contactNameMissing());
    return numberFree(db, TNU::NUMBER, r, QStringLiteral("contact"));
}

Status letter(Database& db, Record& r) {
    // A letter carries its number twice; a new one is numbered past the highest.
    if (r.get(LET::Autonumberfield) == 0) {
        Status st;
        const qint64 last = highest(db, LET::Autonumberfield, &st);
        if (!st.ok()) return st;
        r.set(LET::Autonumberfield, last + 1);
    }
    r.set(LET::MyAutoNumber, r.get(LET::Autonumberfield));
    return Status();
}

namespace {
const bool registered = [] {
    CsvImport::allowNoting(TableId::PARISHN, importedParishioner);
    CsvImport::oneOf(PAR::Title, kTitles);
    CsvImport::oneOf(PAR::Gender, kGenders);
    CsvImport::oneOf(PAR::METHOD, kMethods);
    CsvImport::holdTo(PAR::PLEDGE, kPledgePicture);
    CsvImport::allow(TableId::WARDS, ward);
    // The import itself holds every given record number to be free, as it numbers the rest.
    CsvImport::allow(TableId::FAMILIES);
    CsvImport::allow(TableId::BAPTISM);
    CsvImport::allow(TableId::GPARENTS, godparent);
    CsvImport::allow(TableId::CONFIRM);
    CsvImport::allow(TableId::MARRIAGE, marriage);
    CsvImport::allow(TableId::SERMON);
    CsvImport::allow(TableId::TODO, task);
    CsvImport::allow(TableId::TNUM, [](Database&, Record& r) { return r.get(TNU::Name).trimmed().isEmpty() ? invalid(contactNameMissing()) : Status(); });
    CsvImport::allow(TableId::LETTER, letter);
    return true;
}();
}  // namespace

}  // namespace RecordRules
