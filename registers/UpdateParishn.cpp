/*
 * Builds the three-column parishioner form and keeps its derived fields in step as the user works.
 * Accepted signals drive a chain: an ID number fills a blank date of birth, and a typed date of
 * birth is parsed and reloaded in the form ParishionerDerived returns. Either one then fills an
 * untouched birthday and the numeric months in the record. Ward and family entries are fetched on
 * focus and checked on accept; when there is no match, WardsLookup or Families opens. m_wardFound
 * and m_familyFound hold what was found, and m_lookingUp stops a second list while one is open.
 * beforeSave runs both checks again, copies the looked-up values into the record and applies
 * RecordRules::parishioner.
 */
#include "UpdateParishn.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/IdentityNumber.h"
#include "Families.h"
#include "ParishionerDerived.h"
#include "RecordRules.h"
#include "core/Messages.h"
#include "WardsLookup.h"
#include "ui/FocusHighlight.h"
#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>

// Static so the constructor can pass it to UpdateForm before the object is built; the last entry
// binds the form to the PARISHN table.
FormDefinition UpdateParishn::definition() {
    return {QStringLiteral("UpdateParishn"),
            QStringLiteral("Form Parishn"),
            QStringLiteral("View Record"),
            QStringLiteral("Add a new Parishioner record"),
            QStringLiteral("Change an existing Parishioner record"),
            QStringLiteral("HelpUpdateParishioners"),
            TableId::PARISHN};
}

// Built once, on the first call, as a function-local static and returned by reference, so both
// month lists start from one copy; the anniversary list puts an empty entry in front of it.
const QStringList& UpdateParishn::months() {
    static const QStringList m = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return m;
}

UpdateParishn::UpdateParishn(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    FocusHighlight::useProgramColour(this);
    addNumber(QStringLiteral("Record Number:"), PAR::Number, QStringLiteral("@n_7"));
    // Kept so that opened() can give a blank title its default.
    m_title = addOptions(QStringLiteral("Title"), PAR::Title, RecordRules::kTitles);
    addText(QStringLiteral("Surname:"), PAR::Surname, {QStringLiteral("The surname of the parishioner")});
    addText(QStringLiteral("First Name:"), PAR::FirstName, {QStringLiteral("First name of parishioner")});
    addText(QStringLiteral("Nick Name:"), PAR::NickName, {QStringLiteral("Parishioner nickname")});
    addHint(QStringLiteral("(For dates use the format 20091031 eg)"));
    addText(QStringLiteral("Second Name:"), PAR::SecondName, {QStringLiteral("Second name of the parishioner")});
    addText(QStringLiteral("Third Name:"), PAR::ThirdName, {QStringLiteral("Third name of the parishioner")});
    // All 13 digits, so that a number starting with 0 reads as it was typed.
    m_id = addNumber(QStringLiteral("ID Number:"), PAR::IDNumber, IdentityNumber::picture(), {QStringLiteral("ID number of parishioner")});
    // Shown so that a date worked out from the number can be seen and one that is wrong put right.
    m_dateOfBirth = addText(QStringLiteral("Date of Birth:"), PAR::DATEOFBIRTH, {QStringLiteral("Date of birth - format YYYY/MM/DD")});
    addOptions(QStringLiteral("Gender"), PAR::Gender, RecordRules::kGenders);
    // Day 0 is allowed because fillBirthday reads day 0 with an empty month as a birthday that has
    // not yet been filled.
    m_bornDay = addSpin(QStringLiteral("Birth Day & Month:"), PAR::BORNDAY, 0, 31, {QStringLiteral("Click on the Up or Down"), QStringLiteral("arrows to adjust the day")});
    // addBeside puts the month chooser next to the day spin; this list has no empty entry, unlike
    // the anniversary list below.
    m_bornMonth = addBeside(new ChoiceEditor(PAR::BORNMONTH, QStringLiteral("Birth Month"), months(), this));
    m_bornMonth->widget()->setToolTip(QStringLiteral("Click on the down arrow\nyo select the Month"));
    addSpin(QStringLiteral("Wed Anniv Day & Month:"), PAR::WEDANNDAY, 0, 31);
    // The leading empty entry lets the anniversary month stay blank; recomputeMonths writes a
    // month number only when monthNumber gives a nonzero result.
    m_wedMonth = addBeside(new ChoiceEditor(PAR::WEDANNMONTH, QStringLiteral("Anniversary Month"), QStringList{QString()} + months(), this));

    newColumn();
    addText(QStringLiteral("Home Address 1:"), PAR::HomeAddress1, {QStringLiteral("Home address of parishioner")});
    addText(QStringLiteral("Home Address 2:"), PAR::HomeAddress2, {QStringLiteral("Home address second filed")});
    addText(QStringLiteral("Town:"), PAR::Town, {QStringLiteral("Home town of parishioner")});
    addText(QStringLiteral("P/Code:"), PAR::PCode, {QStringLiteral("The postal code")});
    addText(QStringLiteral("Email Address:"), PAR::EmailAddress);
    addText(QStringLiteral("Tel Number:"), PAR::TelNumber, {QStringLiteral("Area code & Telephone number")});
    addText(QStringLiteral("Cell Number:"), PAR::CellNumber, {QStringLiteral("Cellular phone number")});
    addText(QStringLiteral("PO Box:"), PAR::POBox, {QStringLiteral("P O Box number (eg P O Box 4567")});
    addText(QStringLiteral("Post Office:"), PAR::PostOffice, {QStringLiteral("Post office where PO Box is held")});
    addDate(QStringLiteral("Date Baptised:"), PAR::DateBaptised, {QStringLiteral("Date parishioner was baptised")});
    addText(QStringLiteral("Where Baptised:"), PAR::WhereBaptised, {QStringLiteral("Parish parishioner was baptised")});
    addDate(QStringLiteral("Date Confirmed:"), PAR::DateConfirmed, {QStringLiteral("Date parishioner was confirmed - format YYYYMMDD")});
    addText(QStringLiteral("Where Confirmed:"), PAR::WhereConfirmed, {QStringLiteral("Parish parishioner was confirmed")});

    newColumn();
    addHeading(QStringLiteral("PLEDGE UNDERTAKING"));
    addMoney(QStringLiteral("Pledge Amount:"), PAR::PLEDGE, RecordRules::kPledgePicture, {QStringLiteral("The pledge amount")});
    addOptions(QStringLiteral("Method"), PAR::METHOD, RecordRules::kMethods, {QStringLiteral("Method of payment")});
    // The stored ward number holds one byte.
    m_ward = addNumber(QStringLiteral("Ward No:"), PAR::WardNo, QStringLiteral("@n3b"), {QStringLiteral("Ward number")});
    // 0 stays allowed because checkWard skips any look-up for ward 0.
    m_ward->setRange(0, RecordRules::kHighestWard);
    m_wardDescription = addText(QStringLiteral("Ward Description:"), PAR::WARDDESCRIPTION, {QStringLiteral("Ward Name")});
    m_family = addText(QStringLiteral("Family Name:"), PAR::FAMILYNAME, {QStringLiteral("Name of family group")});
    m_familyNumber = addNumber(QStringLiteral("Family Number:"), PAR::FamilyNumber, QStringLiteral("@n_12b"));
    addMemo(QStringLiteral("Memo:"), PAR::ParishionerMemo, {QStringLiteral("Any memo on this parishioner")});

    // Each accepted signal updates what depends on that field; ward and family are checked with
    // accepting false, so a failed check here does not pull focus back.
    connect(m_id, &FieldEditor::accepted, this, &UpdateParishn::deriveDateOfBirth);
    connect(m_dateOfBirth, &FieldEditor::accepted, this, &UpdateParishn::readDateOfBirth);
    connect(m_bornMonth, &FieldEditor::accepted, this, &UpdateParishn::recomputeMonths);
    connect(m_wedMonth, &FieldEditor::accepted, this, &UpdateParishn::recomputeMonths);
    connect(m_ward, &FieldEditor::accepted, this, [this] { checkWard(false); });
    connect(m_family, &FieldEditor::accepted, this, [this] { checkFamily(false); });
    // The filter lets eventFilter see focus entering these two widgets.
    m_ward->widget()->installEventFilter(this);
    m_family->widget()->installEventFilter(this);
}

// Surname, addresses, phone numbers, email, ward and family are in none of these lists, so they
// carry over into a copied record.
void UpdateParishn::primeRecord(Record& r) {
    // What belongs to the person rather than the household starts blank, also when copying.
    for (const TextField& f : {PAR::Title, PAR::FirstName, PAR::Born, PAR::BORNMONTH, PAR::BornText, PAR::NickName, PAR::SecondName, PAR::ThirdName,
                               PAR::Gender, PAR::DATEOFBIRTH, PAR::WhereBaptised, PAR::WhereConfirmed, PAR::Tag, PAR::Inactive, PAR::METHOD})
        r.set(f, QString());
    // BORNNUMERICMONTH is cleared here because recomputeMonths only ever writes it with a nonzero
    // month.
    for (const IntField& f : {PAR::BORNDAY, PAR::BORNNUMERICMONTH, PAR::IDNumber}) r.set(f, qint64(0));
    r.set(PAR::DateBaptised, Date());
    r.set(PAR::DateConfirmed, Date());
    r.set(PAR::PLEDGE, Money());
    r.set(PAR::ParishionerMemo, QString());
}

// Does nothing on a view-only form; otherwise a blank title becomes "Mr" and a title already set
// is kept.
void UpdateParishn::opened() {
    if (viewOnly()) return;
    if (m_title->valueOrNull().toString().isEmpty()) m_title->choose(QStringLiteral("Mr"));
}

bool UpdateParishn::eventFilter(QObject* o, QEvent* e) {
    // Acts only on focus-in while editing; every event, handled here or not, is still passed to
    // UpdateForm at the end.
    if (e->type() == QEvent::FocusIn && !viewOnly()) {
        // Entering the field fetches what it names, so that the description or number shown
        // follows it.
        Status st;
        // With no current database nothing is fetched, and both cached records keep what they
        // held.
        Database* db = Database::current(&st);
        if (db && o == m_ward->widget()) {
            Record w(TableId::WARDS);
            // Cleared before the fetch, so a missing ward or a failed read leaves no stale record
            // for showWardDescription; read errors are not reported here.
            m_wardFound.reset();
            if (db->fetch(WAR::KEYNUMBER, {m_ward->valueOrNull().toLongLong()}, w).ok()) m_wardFound = w;
        } else if (db && o == m_family->widget()) {
            Record f(TableId::FAMILIES);
            m_familyFound.reset();
            // The family is fetched by name, the same key checkFamily uses.
            if (db->fetch(FAM::KEYFAMILYNAME, {m_family->valueOrNull().toString()}, f).ok()) m_familyFound = f;
        }
    }
    return UpdateForm::eventFilter(o, e);
}

// Raises m_lookingUp for as long as the list is open, so a check set off while the list has focus
// returns false at its not-found branch instead of opening another list; the result of select is
// passed back as it is.
bool UpdateParishn::lookUp(const std::function<bool()>& select) {
    m_lookingUp = true;
    const bool chosen = select();
    m_lookingUp = false;
    return chosen;
}

namespace {
// Three outcomes, so that a read failure is never taken for a missing record.
enum class Found { Yes, No, Failed };
// A record by its key. A storage failure is not "no such record": it is reported, and the
// caller neither offers a look-up nor accepts the value.
Found findBy(const KeyRef& key, const QVariant& value, Record& out) {
    Status st;
    Database* db = Database::current(&st);
    // With no database, st keeps what Database::current wrote and is sorted by the same two tests
    // below.
    if (db) st = db->fetch(key, {value}, out);
    if (st.ok()) return Found::Yes;
    if (st.code() == Status::NotFound) return Found::No;
    BASE::context().errors().report(st);
    return Found::Failed;
}
}  // namespace

// Returns false when the ward does not exist and its list was left without a choice.
bool UpdateParishn::checkWard(bool accepting) {
    // Example: ward 12 typed but not stored opens WardsLookup. Picking ward 14 loads 14 and its
    // description and returns true, while closing the list returns false. Ward 0 skips the look-up
    // and returns true.
    const qint64 number = m_ward->valueOrNull().toLongLong();
    bool ok = true;
    if (number != 0) {
        Record w(TableId::WARDS);
        const Found found = findBy(WAR::KEYNUMBER, number, w);
        if (found == Found::Yes) {
            m_wardFound = w;
        } else if (found == Found::Failed) {
            // accepting is true only from beforeSave: focus goes back to the ward so it can be
            // corrected; a read failure returns before the description is touched.
            if (accepting) m_ward->widget()->setFocus();
            return false;
        } else if (m_lookingUp) {
            // A check that runs while a list is already open stops here without opening a second
            // list.
            return false;
        } else if (lookUp([&] { return WardsLookup::select(this, &w); })) {
            m_wardFound = w;
            m_ward->load(w.get(WAR::NUMBER));
        } else {
            ok = false;
            if (accepting) m_ward->widget()->setFocus();
        }
    }
    showWardDescription();
    return ok;
}

// Loads nothing for ward 0 or when no ward is cached, so the description field then keeps its
// previous text.
void UpdateParishn::showWardDescription() {
    if (m_ward->valueOrNull().toLongLong() != 0 && m_wardFound) m_wardDescription->load(m_wardFound->get(WAR::DESCRIPTION));
}

bool UpdateParishn::checkFamily(bool accepting) {
    const QString name = m_family->valueOrNull().toString();
    bool ok = true;
    // Cleared first, unlike the ward, so a blank name, or one for which no family was found or
    // picked, ends with no family cached and family number 0.
    m_familyFound.reset();
    if (!name.isEmpty()) {
        Record f(TableId::FAMILIES);
        const Found found = findBy(FAM::KEYFAMILYNAME, name, f);
        if (found == Found::Yes) {
            m_familyFound = f;
        } else if (found == Found::Failed) {
            if (accepting) m_family->widget()->setFocus();
            return false;
        } else if (m_lookingUp) {
            return false;
        } else if (lookUp([&] { return Families::select(this, &f); })) {
            m_familyFound = f;
            m_family->load(f.get(FAM::FAMILYNAME));
        } else {
            ok = false;
            if (accepting) m_family->widget()->setFocus();
        }
    }
    showFamilyNumber();
    return ok;
}

// Loads 0 whenever the name is blank or no family is cached, so a number is not left beside a name
// that matched nothing.
void UpdateParishn::showFamilyNumber() {
    qint64 number = 0;
    if (!m_family->valueOrNull().toString().isEmpty() && m_familyFound) number = m_familyFound->get(FAM::NUMBER);
    m_familyNumber->load(number);
}

void UpdateParishn::deriveDateOfBirth() {
    // A date of birth that is already typed or derived is never replaced from the ID number; only
    // a blank field is filled.
    if (!m_dateOfBirth->edit()->text().trimmed().isEmpty()) return;
    m_dateOfBirth->load(ParishionerDerived::dateOfBirthFromId(m_id->valueOrNull().toLongLong()));
    fillBirthday();
}

void UpdateParishn::readDateOfBirth() {
    QString why;
    // On failure the text is left as typed and the reason from ParishionerDerived is shown; on
    // success the field is reloaded with the returned text and the birthday is refilled.
    const std::optional<QString> born = ParishionerDerived::readDateOfBirth(m_dateOfBirth->edit()->text(), &why);
    if (!born) {
        m_dateOfBirth->warn(why);
        return;
    }
    m_dateOfBirth->load(*born);
    fillBirthday();
}

// The rule Accept applies, shown as soon as the date of birth is known. A birthday this form
// filled in follows a date of birth put right; one the user chose stays.
void UpdateParishn::fillBirthday() {
    const std::pair<qint64, QString> shown{m_bornDay->spin()->value(), m_bornMonth->valueOrNull().toString()};
    // Example: a birthday still at 0 and blank, or still at the 14 and Mar filled last time, is
    // refilled from the new date; one the user changed to 3 and Jun matches neither and stays.
    if (shown != std::pair<qint64, QString>{0, QString()} && shown != m_filledBirthday) return;
    // A scratch record runs ParishionerDerived::apply on the date alone; only the day and month it
    // sets are taken back, and the form's own record is not touched.
    Record r(TableId::PARISHN);
    r.set(PAR::DATEOFBIRTH, m_dateOfBirth->edit()->text());
    ParishionerDerived::apply(r);
    m_filledBirthday = {r.get(PAR::BORNDAY), r.get(PAR::BORNMONTH)};
    m_bornDay->load(m_filledBirthday.first);
    m_bornMonth->load(m_filledBirthday.second);
    // Keeps BORNNUMERICMONTH in the record in line with the month just loaded.
    recomputeMonths();
}

void UpdateParishn::recomputeMonths() {
    // Written straight into record(); month text for which monthNumber gives 0 leaves the stored
    // number unchanged.
    if (const int m = ParishionerDerived::monthNumber(m_bornMonth->valueOrNull().toString())) record().set(PAR::BORNNUMERICMONTH, qint64(m));
    if (const int m = ParishionerDerived::monthNumber(m_wedMonth->valueOrNull().toString())) record().set(PAR::WedAnnNumericMonth, qint64(m));
}

bool UpdateParishn::beforeSave(Record& r) {
    // A ward or family that does not exist cannot be accepted as it is.
    if (!checkWard(true) || !checkFamily(true)) return false;
    // The checks above may have just loaded a new ward, description, family or family number, so
    // the editors' current values are written into r by index before the rules see it.
    r.setValue(PAR::i_WardNo, m_ward->valueOrNull());
    r.setValue(PAR::i_WARDDESCRIPTION, m_wardDescription->valueOrNull());
    r.setValue(PAR::i_FAMILYNAME, m_family->valueOrNull());
    r.setValue(PAR::i_FamilyNumber, m_familyNumber->valueOrNull());
    Status st;
    Database* db = Database::current(&st);
    // With no database, st holds what Database::current wrote and goes through the same two tests.
    if (db) st = RecordRules::parishioner(*db, r);
    // Invalid means the record breaks a rule: the message is shown to the user, and focus moves to
    // the date of birth only when its text does not parse.
    if (st.code() == Status::Invalid) {
        Messages::show(QStringLiteral("Parishioner not saved"), st.message(), Messages::Icon::Warning);
        if (!ParishionerDerived::readDateOfBirth(m_dateOfBirth->edit()->text())) m_dateOfBirth->widget()->setFocus();
        return false;
    }
    // Any other failure goes to the error manager; either way the save is refused.
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return false;
    }
    return true;
}
