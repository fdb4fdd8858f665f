/*
 * Tests the parishioner form by driving UpdateParishn through Qt Test, as a user would, against a
 * fresh TestData database in each test. Each test primes a Record, builds the form with a Request
 * kind, and calls Gui::runWith: the first lambda runs the form, and the second performs the user's
 * steps on it. Afterwards the test reads the saved row back through stored() by its key number, or
 * counts rows with Query. MessageRecorder captures every message shown and hands out queued
 * answers to questions. cleanup resets the Clock after each test, and every test shares the
 * temporary working directory set in initTestCase.
 */
#include "BirthdayCases.h"
#include "registers/Families.h"
#include "Gui.h"
#include "core/Messages.h"
#include "core/Picture.h"
#include "TestData.h"
#include "registers/UpdateParishn.h"
#include "registers/WardsLookup.h"
#include "ui/CalendarDialog.h"
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The parishioner form: priming and defaults, the fields it derives, the ward and family
// look-ups, view mode, typed dates and other bad input, Ctrl+H, and a record changed or deleted
// by another window while the form was open.
class TestUpdateParishn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after every test function and clears the day that birthdaysThroughTheForm fixes, so
    // later tests do not inherit it.
    void cleanup() { Clock::setToday(Date()); }
    void newRecordIsPrimedAndTitledMr();
    void derivedFieldsOnAccept_data();
    void derivedFieldsOnAccept();
    // The rows come from birthdayCases(); their columns must match the QFETCH names in
    // birthdaysThroughTheForm.
    void birthdaysThroughTheForm_data() { birthdayCases(); }
    void birthdaysThroughTheForm();
    void aBirthdayFilledInFollowsTheDateOfBirth();
    void wardFoundOrLookedUp();
    void idNumberWithoutADateIsSavedByTheForm();
    void wardLookupCancelledKeepsTheFormOpen();
    void aStorageFailureIsNotAMissingWard();
    void clearingTheFamilyClearsItsNumber();
    void viewModeLocksEverything();
    void datesTypedOrPicked_data();
    void datesTypedOrPicked();
    void badInputIsRefusedVisibly();
    void ctrlHRestoresTheLastSavedValue();
    void changedOrDeletedMeanwhile();
    void deleteAsksFirst();

private:
    static Record stored(Database& db, qint64 number);
    // qobject_cast gives null when the editor's widget is not a QLineEdit (a spin box, combo box
    // or memo), so use this only on text entries.
    static QLineEdit* line(UpdateForm& f, const FieldRef& field) { return qobject_cast<QLineEdit*>(f.editor(field)->widget()); }
    static void type(UpdateForm& f, const FieldRef& field, const QString& text);
    // Exists as long as the test object does; QTemporaryDir removes the directory and its contents
    // when it is destroyed.
    QTemporaryDir m_cwd;
};

// Points the current directory at the temporary one, so anything written by relative path during
// the tests lands there.
void TestUpdateParishn::initTestCase() { QDir::setCurrent(m_cwd.path()); }

Record TestUpdateParishn::stored(Database& db, qint64 number) {
    Record r(TableId::PARISHN);
    // A failed fetch leaves r cleared, so asserts on a deleted or never-saved row see blank values
    // instead of a half-filled record.
    if (!db.fetch(PAR::KEY_NUMBER, {number}, r).ok()) r.clear();
    return r;
}

// Types into an entry and leaves it with Tab, as a user would.
void TestUpdateParishn::type(UpdateForm& f, const FieldRef& field, const QString& text) {
    // Going through key events lets the editor's own key handling (filtering, truncation,
    // warnings) run. Tab then moves focus off the entry, which triggers whatever the form does
    // when an entry is left. With empty text only Backspace and Tab are sent, which clears the
    // entry.
    QLineEdit* e = line(f, field);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}

// An Insert request starts from a partly filled record: the surname and phone survive, while the
// first name, tag and pledge are dropped and the title defaults to Mr.
void TestUpdateParishn::newRecordIsPrimedAndTitledMr() {
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, "Mokoena");
    r.set(PAR::FirstName, "Thabo");
    r.set(PAR::Tag, "*");
    r.set(PAR::PLEDGE, Money::fromUnits(50));
    r.set(PAR::TelNumber, "011 555 1234");
    UpdateParishn f(Request::Insert, r);
    QCOMPARE(f.windowTitle(), QStringLiteral("Add a new Parishioner record"));
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        QCOMPARE(line(f, PAR::FirstName)->text(), QString());
        QCOMPARE(line(f, PAR::Surname)->text(), QStringLiteral("Mokoena"));
        QCOMPARE(f.editor(PAR::Title)->valueOrNull().toString(), QStringLiteral("Mr"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    QCOMPARE(resp, Response::Completed);
    // A completed insert writes the new key number back into the caller's record, and stored()
    // relies on that number.
    QVERIFY(r.get(PAR::Number) > 0);
    const Record s = stored(data.db(), r.get(PAR::Number));
    QCOMPARE(s.get(PAR::Title), QStringLiteral("Mr"));
    QCOMPARE(s.get(PAR::Tag), QString());
    QCOMPARE(s.get(PAR::PLEDGE), Money());
    QCOMPARE(s.get(PAR::TelNumber), QStringLiteral("011 555 1234"));
}

// Each row sets the birthday and anniversary controls, an optional ID number and a stored date of
// birth, then gives the values expected after Accept.
void TestUpdateParishn::derivedFieldsOnAccept_data() {
    QTest::addColumn<int>("bornDay");
    QTest::addColumn<QString>("bornMonth");
    QTest::addColumn<int>("wedDay");
    QTest::addColumn<QString>("wedMonth");
    QTest::addColumn<QString>("idNumber");
    QTest::addColumn<QString>("dateOfBirth");   // stored before
    QTest::addColumn<QString>("born");
    QTest::addColumn<int>("bornNumeric");
    QTest::addColumn<QString>("wedAnn");
    QTest::addColumn<QString>("dateOfBirthAfter");
    // Born is stored as a two-digit day, a dash and the month's short name, and BORNNUMERICMONTH
    // holds the month's number: 5 and Mar give 05-Mar and 3, and day 0 gives 00-Mar.
    QTest::newRow("5 March") << 5 << "Mar" << 0 << "" << "" << "" << "05-Mar" << 3 << "old" << "";
    QTest::newRow("no day") << 0 << "Mar" << 0 << "" << "" << "" << "00-Mar" << 3 << "old" << "";
    // An anniversary month without a day leaves WedAnn as stored ("old"); only row 112, with day 9
    // and Dec, rewrites it to 09-Dec.
    QTest::newRow("anniversary month without a day") << 1 << "Jan" << 0 << "Apr" << "" << "" << "01-Jan" << 1 << "old" << "";
    QTest::newRow("anniversary") << 1 << "Jan" << 9 << "Dec" << "" << "" << "01-Jan" << 1 << "09-Dec" << "";
    // With no date of birth stored, the ID number fills it in as 1965/03/21; the next row shows
    // that an existing date of birth is kept instead.
    QTest::newRow("birth from the ID number") << 21 << "Mar" << 0 << "" << "6503215009087" << "" << "21-Mar" << 3 << "old" << "1965/03/21";
    QTest::newRow("a date of birth stays") << 21 << "Mar" << 0 << "" << "6503215009087" << "1970/01/01" << "21-Mar" << 3 << "old" << "1970/01/01";
}

void TestUpdateParishn::derivedFieldsOnAccept() {
    QFETCH(int, bornDay);
    QFETCH(QString, bornMonth);
    QFETCH(int, wedDay);
    QFETCH(QString, wedMonth);
    QFETCH(QString, idNumber);
    QFETCH(QString, dateOfBirth);
    QFETCH(QString, born);
    QFETCH(int, bornNumeric);
    QFETCH(QString, wedAnn);
    QFETCH(QString, dateOfBirthAfter);
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, "Naidoo");
    // WedAnn starts as "old" so each row can tell whether Accept rewrote it.
    r.set(PAR::WedAnn, "old");
    r.set(PAR::DATEOFBIRTH, dateOfBirth);
    QVERIFY(data.db().insert(r).ok());
    UpdateParishn f(Request::Change, r);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        qobject_cast<QSpinBox*>(f.editor(PAR::BORNDAY)->widget())->setValue(bornDay);
        auto* month = qobject_cast<QComboBox*>(f.editor(PAR::BORNMONTH)->widget());
        month->setCurrentText(bornMonth);
        // QComboBox::setCurrentText does not emit activated, which fires only on a user's choice,
        // so the signal is sent by hand to run the form's handler for a chosen month.
        emit month->activated(month->currentIndex());
        qobject_cast<QSpinBox*>(f.editor(PAR::WEDANNDAY)->widget())->setValue(wedDay);
        // The wedding month is only set, not activated, and the rows expect it to be read at
        // Accept all the same.
        qobject_cast<QComboBox*>(f.editor(PAR::WEDANNMONTH)->widget())->setCurrentText(wedMonth);
        if (!idNumber.isEmpty()) type(f, PAR::IDNumber, idNumber);
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    const Record s = stored(data.db(), r.get(PAR::Number));
    QCOMPARE(s.get(PAR::Born), born);
    QCOMPARE(s.get(PAR::BORNNUMERICMONTH), qint64(bornNumeric));
    QCOMPARE(s.get(PAR::WedAnn), wedAnn);
    QCOMPARE(s.get(PAR::DATEOFBIRTH), dateOfBirthAfter);
}

// The date of birth typed, or worked out from the identity number, shows in its kept form and
// fills a blank birthday before Accept; one that is no date is marked and refused.
void TestUpdateParishn::birthdaysThroughTheForm() {
    QFETCH(QString, given);
    QFETCH(QString, id);
    QFETCH(int, day);
    QFETCH(QString, month);
    QFETCH(bool, refused);
    QFETCH(QString, dateOfBirth);
    QFETCH(QString, born);
    QFETCH(int, bornNumeric);
    // The cases' expected values hold for the day birthdayToday() gives; cleanup clears it again.
    Clock::setToday(birthdayToday());
    TestData data;
    MessageRecorder messages;
    Record r(TableId::PARISHN);
    UpdateParishn f(Request::Insert, r);
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        auto* daySpin = qobject_cast<QSpinBox*>(f.editor(PAR::BORNDAY)->widget());
        auto* monthList = qobject_cast<QComboBox*>(f.editor(PAR::BORNMONTH)->widget());
        type(f, PAR::Surname, "Dube");
        // A day of 0 or an empty month in a case means that control is left untouched.
        if (day) daySpin->setValue(day);
        if (!month.isEmpty()) {
            monthList->setCurrentText(month);
            emit monthList->activated(monthList->currentIndex());
        }
        if (!given.isEmpty()) type(f, PAR::DATEOFBIRTH, given);
        if (!id.isEmpty()) type(f, PAR::IDNumber, id);
        if (refused) {
            // A refused date is already marked on its editor before Accept is pressed.
            QVERIFY(!f.editor(PAR::DATEOFBIRTH)->warning().isEmpty());
        } else {
            QCOMPARE(line(f, PAR::IDNumber)->text(), id);   // all 13 digits, a leading zero too
            QCOMPARE(line(f, PAR::DATEOFBIRTH)->text(), dateOfBirth);
            // born is like "05-Mar": left(2) gives "05", which becomes 5, and mid(3) gives "Mar".
            QCOMPARE(daySpin->value(), born.left(2).toInt());
            QCOMPARE(monthList->currentText(), born.mid(3));
        }
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
        // A refused Accept leaves the form open, with a message and the focus on the date of
        // birth.
        QCOMPARE(f.isVisible(), refused);
        if (refused) {
            QVERIFY2(messages.lastText().startsWith(QStringLiteral("The date of birth")), qPrintable(messages.lastText()));
            QCOMPARE(f.focusWidget(), f.editor(PAR::DATEOFBIRTH)->widget());
        }
    });
    // A refused case ends Cancelled, and the check below confirms that no row was written.
    QCOMPARE(resp, refused ? Response::Cancelled : Response::Completed);
    if (refused) {
        QCOMPARE(Query(data.db(), TableId::PARISHN).count(), qint64(0));
        return;
    }
    const Record s = stored(data.db(), r.get(PAR::Number));
    // IDNumber is stored as an integer, so a leading zero survives only in the entry's text;
    // toLongLong drops it here too.
    QCOMPARE(s.get(PAR::IDNumber), id.toLongLong());
    QCOMPARE(s.get(PAR::DATEOFBIRTH), dateOfBirth);
    QCOMPARE(s.get(PAR::Born), born);
    QCOMPARE(s.get(PAR::BORNNUMERICMONTH), qint64(bornNumeric));
}

// A date of birth put right moves the birthday the form filled in from it; once the user has
// chosen a birthday, that stays.
void TestUpdateParishn::aBirthdayFilledInFollowsTheDateOfBirth() {
    TestData data;
    Record r(TableId::PARISHN);
    UpdateParishn f(Request::Insert, r);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        auto* daySpin = qobject_cast<QSpinBox*>(f.editor(PAR::BORNDAY)->widget());
        auto* monthList = qobject_cast<QComboBox*>(f.editor(PAR::BORNMONTH)->widget());
        type(f, PAR::Surname, "Dube");
        type(f, PAR::DATEOFBIRTH, "1952/05/04");
        QCOMPARE(daySpin->value(), 4);
        type(f, PAR::DATEOFBIRTH, "1952/06/07");
        // The user had not chosen a birthday yet, so the second date of birth moves the day from 4
        // to 7 and the month to Jun.
        QCOMPARE(daySpin->value(), 7);
        QCOMPARE(monthList->currentText(), QStringLiteral("Jun"));
        monthList->setCurrentText(QStringLiteral("Mar"));
        // Activating the month counts as the user's own choice; after that a new date of birth
        // leaves both day and month alone, even though only the month was picked.
        emit monthList->activated(monthList->currentIndex());
        type(f, PAR::DATEOFBIRTH, "1952/08/09");
        QCOMPARE(daySpin->value(), 7);
        QCOMPARE(monthList->currentText(), QStringLiteral("Mar"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    const Record s = stored(data.db(), r.get(PAR::Number));
    QCOMPARE(s.get(PAR::DATEOFBIRTH), QStringLiteral("1952/08/09"));
    // Born is taken from the controls (7 and Mar), not from the saved date of birth 1952/08/09.
    QCOMPARE(s.get(PAR::Born), QStringLiteral("07-Mar"));
}

void TestUpdateParishn::wardFoundOrLookedUp() {
    TestData data;
    Record ward(TableId::WARDS);
    // Ward 7 is the only ward in the table, so the look-up has no other row to start on.
    ward.set(WAR::NUMBER, 7);
    ward.set(WAR::DESCRIPTION, "St Peter's");
    QVERIFY(data.db().insert(ward).ok());
    Record r(TableId::PARISHN);
    int lookups = 0;
    UpdateParishn f(Request::Insert, r);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(f, PAR::Surname, "Botha");
        // A ward number that exists fills in its description when the entry is left, and no
        // look-up opens.
        type(f, PAR::WardNo, "7");
        QCOMPARE(line(f, PAR::WARDDESCRIPTION)->text(), QStringLiteral("St Peter's"));
        // Ward 8 does not exist: the look-up opens; choosing ward 7 there puts 7 in the field.
        Gui::whenShown<WardsLookup>([&](WardsLookup* l) {
            ++lookups;
            QCOMPARE(l->windowTitle(), QStringLiteral("Wards Lookup"));
            QCOMPARE(l->current()->get(WAR::NUMBER), qint64(7));
            QTest::mouseClick(l->button(QStringLiteral("&Select")), Qt::LeftButton);
        });
        type(f, PAR::WardNo, "8");
        QCOMPARE(line(f, PAR::WardNo)->text(), QStringLiteral("7"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    // Exactly one look-up opened, for ward 8; typing 7 opened none.
    QCOMPARE(lookups, 1);
    const Record s = stored(data.db(), r.get(PAR::Number));
    QCOMPARE(s.get(PAR::WardNo), qint64(7));
    QCOMPARE(s.get(PAR::WARDDESCRIPTION), QStringLiteral("St Peter's"));
}

// An identity number that gives no date of birth is saved from the form (the typist sees the
// date left empty beside it); only a row of a file is refused for it.
void TestUpdateParishn::idNumberWithoutADateIsSavedByTheForm() {
    TestData data;
    MessageRecorder messages;
    Record r(TableId::PARISHN);
    UpdateParishn f(Request::Insert, r);
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(f, PAR::Surname, "Botha");
        type(f, PAR::IDNumber, "6513215009087");   // month 13
        QCOMPARE(line(f, PAR::DATEOFBIRTH)->text(), QString());
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
        QVERIFY2(!f.isVisible(), qPrintable(messages.lastText()));
    });
    QCOMPARE(resp, Response::Completed);
    // Not even a warning was shown for the ID number that gives no date.
    QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.lastText()));
    const Record s = stored(data.db(), r.get(PAR::Number));
    QCOMPARE(s.get(PAR::Surname), QStringLiteral("Botha"));
    QCOMPARE(s.get(PAR::IDNumber), qint64(6513215009087));
    QCOMPARE(s.get(PAR::DATEOFBIRTH), QString());
}

void TestUpdateParishn::wardLookupCancelledKeepsTheFormOpen() {
    TestData data;
    Record r(TableId::PARISHN);
    UpdateParishn f(Request::Insert, r);
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(f, PAR::Surname, "Botha");
        // setText moves no focus, so the ward is checked only when acceptForm runs.
        line(f, PAR::WardNo)->setText(QStringLiteral("8"));   // typed, not yet left
        // Closing the look-up chooses no ward, so Accept must fail and send the user back to the
        // ward entry.
        Gui::whenShown<WardsLookup>([](WardsLookup* l) { QTest::mouseClick(l->button(QStringLiteral("&Close")), Qt::LeftButton); });
        QVERIFY(!f.acceptForm());
        QVERIFY(f.isVisible());
        QCOMPARE(f.focusWidget(), f.wardEntry()->widget());
    });
    // The form was never accepted, so it ends Cancelled with no row written.
    QCOMPARE(resp, Response::Cancelled);
    QCOMPARE(Query(data.db(), TableId::PARISHN).count(), qint64(0));
}

void TestUpdateParishn::aStorageFailureIsNotAMissingWard() {
    TestData data;
    // Dropping the table makes the ward check fail as a storage error, not as a ward that is not
    // found.
    QVERIFY(data.db().exec(QStringLiteral("DROP TABLE WARDS")).ok());   // every look at the wards now fails
    MessageRecorder messages;
    Record r(TableId::PARISHN);
    int lookups = 0;
    // The look-up must not open at all: watch for it while the form runs, closing and counting
    // any that does, and stop watching when the test ends.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (WardsLookup* l = Gui::visible<WardsLookup>()) {
            ++lookups;
            QTest::mouseClick(l->button(QStringLiteral("&Close")), Qt::LeftButton);
        }
    });
    // Polls every 10 ms; the timer lives on the stack, so it stops when the test function returns.
    watch.start(10);
    UpdateParishn f(Request::Insert, r);
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(f, PAR::Surname, "Botha");
        line(f, PAR::WardNo)->setText(QStringLiteral("8"));
        QVERIFY(!f.acceptForm());
        QVERIFY(!messages.shown().isEmpty());   // the failure is reported, not taken for "no such ward"
    });
    QCOMPARE(resp, Response::Cancelled);
    // No look-up opened, because the failed read was reported rather than treated as a missing
    // ward.
    QCOMPARE(lookups, 0);
}

void TestUpdateParishn::clearingTheFamilyClearsItsNumber() {
    TestData data;
    Record fam(TableId::FAMILIES);
    fam.set(FAM::FAMILYNAME, "Van Wyk");
    QVERIFY(data.db().insert(fam).ok());
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, "Van Wyk");
    UpdateParishn f(Request::Insert, r);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        // Lower case "van wyk" still finds the family stored as "Van Wyk", and its number is
        // filled in.
        type(f, PAR::FAMILYNAME, "van wyk");
        QCOMPARE(line(f, PAR::FamilyNumber)->text(), QString::number(fam.get(FAM::NUMBER)));
        // Emptying the family name must also empty the number, or the record would stay linked to
        // a family it no longer names.
        type(f, PAR::FAMILYNAME, "");
        QCOMPARE(line(f, PAR::FamilyNumber)->text(), QString());
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    const Record s = stored(data.db(), r.get(PAR::Number));
    QCOMPARE(s.get(PAR::FAMILYNAME), QString());
    // No family is stored as number 0.
    QCOMPARE(s.get(PAR::FamilyNumber), qint64(0));
}

void TestUpdateParishn::viewModeLocksEverything() {
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, "Zulu");
    // The title is stored empty on purpose, so the test can show that view mode does not default
    // it to Mr.
    r.set(PAR::Title, QString());
    QVERIFY(data.db().insert(r).ok());
    // The version is kept to prove later that Accept in view mode writes nothing.
    const qint64 version = r.version();
    UpdateParishn f(Request::View, r);
    QCOMPARE(f.windowTitle(), QStringLiteral("View Record"));
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        for (FieldEditor* e : f.editors()) QVERIFY2(e->isReadOnly(), qPrintable(e->prompt()));
        QVERIFY(line(f, PAR::Surname)->isReadOnly());
        QVERIFY(!qobject_cast<DateEditor*>(f.editor(PAR::DateBaptised))->calendarButton()->isEnabled());
        QVERIFY(!qobject_cast<DateEditor*>(f.editor(PAR::DateConfirmed))->calendarButton()->isEnabled());
        QVERIFY(!f.editor(PAR::BORNMONTH)->widget()->isEnabled());
        QVERIFY(!f.editor(PAR::WEDANNMONTH)->widget()->isEnabled());
        QVERIFY(!f.helpButton()->isEnabled());
        QCOMPARE(f.editor(PAR::Title)->valueOrNull().toString(), QString());   // no "Mr" put in
        // Typing into the read-only entry must not change its text.
        QTest::keyClicks(line(f, PAR::Surname), QStringLiteral("xyz"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    // Accept in view mode still ends Completed, but the surname and version stay as they were.
    QCOMPARE(resp, Response::Completed);
    const Record s = stored(data.db(), r.get(PAR::Number));
    QCOMPARE(s.get(PAR::Surname), QStringLiteral("Zulu"));
    QCOMPARE(s.version(), version);
}

void TestUpdateParishn::datesTypedOrPicked_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");      // after leaving the entry
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("expected");   // stored, yyyy/mm/dd; "" for none
    // Eight digits are read as year, month and day, and the entry shows them with slashes once
    // left.
    QTest::newRow("YYYYMMDD") << "20091031" << "2009/10/31" << false << "2009/10/31";
    QTest::newRow("slashes") << "2009/10/31" << "2009/10/31" << false << "2009/10/31";
    QTest::newRow("empty") << "" << "" << false << "";
    // An impossible date stays exactly as typed, marked, and refused at Accept; the stored date
    // stays empty.
    QTest::newRow("month 13") << "20091331" << "20091331" << true << "";
    QTest::newRow("31 June") << "20090631" << "20090631" << true << "";
    // Letters are filtered out as they are typed, so the remaining eight digits form the date.
    QTest::newRow("letters are not taken") << "2009ab1031" << "2009/10/31" << false << "2009/10/31";
}

void TestUpdateParishn::datesTypedOrPicked() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    QFETCH(QString, expected);
    TestData data;
    MessageRecorder messages;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, "Dlamini");
    QVERIFY(data.db().insert(r).ok());
    UpdateParishn f(Request::Change, r);
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        // The record is reopened with a Change request, so a refused date leaves the stored empty
        // date untouched.
        type(f, PAR::DateBaptised, typed);
        QCOMPARE(line(f, PAR::DateBaptised)->text(), shown);
        QCOMPARE(!f.editor(PAR::DateBaptised)->warning().isEmpty(), refused);
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
        QCOMPARE(f.isVisible(), refused);
        if (refused) {
            QVERIFY(messages.lastText().startsWith(QStringLiteral("Date Baptised: \"")));
            QCOMPARE(f.focusWidget(), f.editor(PAR::DateBaptised)->widget());
        }
    });
    QCOMPARE(resp, refused ? Response::Cancelled : Response::Completed);
    const Date d = stored(data.db(), r.get(PAR::Number)).get(PAR::DateBaptised);
    // "@d10" formats a date as yyyy/mm/dd, and an empty date formats as "", matching the expected
    // column.
    QCOMPARE(Picture(QStringLiteral("@d10")).formatDate(d), expected);

    // The "..." button: the calendar "Select a Date" opens on the field's date.
    UpdateParishn g(Request::Change, r);
    Gui::runWith(g, [&] { return g.run(); }, [&] {
        type(g, PAR::DateConfirmed, "20100102");
        // Registered before the click, since the calendar opens during it; it must show the
        // field's date 2010/01/02.
        Gui::whenShown<CalendarDialog>([](CalendarDialog* c) {
            QCOMPARE(c->windowTitle(), QStringLiteral("Select a Date"));
            QCOMPARE(c->calendar()->selectedDate(), QDate(2010, 1, 2));
            c->calendar()->setSelectedDate(QDate(2011, 5, 6));
            c->accept();
        });
        QTest::mouseClick(qobject_cast<DateEditor*>(g.editor(PAR::DateConfirmed))->calendarButton(), Qt::LeftButton);
        QCOMPARE(line(g, PAR::DateConfirmed)->text(), QStringLiteral("2011/05/06"));
        QTest::mouseClick(g.acceptButton(), Qt::LeftButton);
    });
    // The date picked in the calendar is both shown in the entry and saved.
    QCOMPARE(stored(data.db(), r.get(PAR::Number)).get(PAR::DateConfirmed), Date::fromYmd(2011, 5, 6));
}

void TestUpdateParishn::badInputIsRefusedVisibly() {
    TestData data;
    MessageRecorder messages;
    Record r(TableId::PARISHN);
    UpdateParishn f(Request::Insert, r);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        // Too long: cut at the field's width, with a sign.
        type(f, PAR::Surname, QStringLiteral("Abcdefghijklmnopqrstuvwxyz"));
        // Cut at 20 characters, the field's width, and the warning names that limit.
        QCOMPARE(line(f, PAR::Surname)->text(), QStringLiteral("Abcdefghijklmnopqrst"));
        QVERIFY(f.editor(PAR::Surname)->warning().contains(QStringLiteral("20")));
        // Not a number: letters are not taken, and the refusal shows.
        line(f, PAR::IDNumber)->setFocus();
        line(f, PAR::IDNumber)->selectAll();
        // The x is refused as it is typed, and the warning shows while "65" stays.
        QTest::keyClicks(line(f, PAR::IDNumber), QStringLiteral("65x"));
        QVERIFY(!f.editor(PAR::IDNumber)->warning().isEmpty());
        QTest::keyClicks(line(f, PAR::IDNumber), QStringLiteral("03"));
        // Typing carries on after the refusal: "65" followed by "03" gives 6503.
        QCOMPARE(line(f, PAR::IDNumber)->text(), QStringLiteral("6503"));
        // Not an amount, and a ward number the stored byte cannot hold.
        type(f, PAR::PLEDGE, QStringLiteral("12.345"));
        // The third decimal is dropped, not rounded: 12.345 becomes 12.34, stored as 1234 cents.
        QCOMPARE(line(f, PAR::PLEDGE)->text(), QStringLiteral("12.34"));
        // 300 is beyond what the stored byte holds; the entry is marked, and Accept fails with a
        // message naming 0 to 255.
        type(f, PAR::WardNo, QStringLiteral("300"));
        QVERIFY(!f.editor(PAR::WardNo)->warning().isEmpty());
        QVERIFY(!f.acceptForm());
        QVERIFY(messages.lastText().contains(QStringLiteral("0 to 255")));
        // A memo longer than its limit is cut, with a sign.
        auto* memo = qobject_cast<QPlainTextEdit*>(f.editor(PAR::ParishionerMemo)->widget());
        // 20010 characters are cut to the 20000-character limit, and the memo is marked.
        memo->setPlainText(QString(20010, QLatin1Char('m')));
        QCOMPARE(memo->toPlainText().size(), 20000);
        QVERIFY(!f.editor(PAR::ParishionerMemo)->warning().isEmpty());
        // Clearing the out-of-range ward is enough for Accept to succeed with the cut values.
        type(f, PAR::WardNo, QString());
        QVERIFY(f.acceptForm());
    });
    const Record s = stored(data.db(), r.get(PAR::Number));
    QCOMPARE(s.get(PAR::Surname), QStringLiteral("Abcdefghijklmnopqrst"));
    QCOMPARE(s.get(PAR::IDNumber), qint64(6503));
    QCOMPARE(s.get(PAR::PLEDGE), Money::fromCents(1234));
    QCOMPARE(s.get(PAR::ParishionerMemo).size(), 20000);
}

void TestUpdateParishn::ctrlHRestoresTheLastSavedValue() {
    TestData data;
    Record first(TableId::PARISHN);
    UpdateParishn f(Request::Insert, first);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(f, PAR::Surname, "Pretorius");
        // The first form saves Pretorius and Paarl, the values Ctrl+H can bring back in the second
        // form.
        type(f, PAR::Town, "Paarl");
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    Record second(TableId::PARISHN);
    UpdateParishn g(Request::Insert, second);
    Gui::runWith(g, [&] { return g.run(); }, [&] {
        type(g, PAR::Surname, "X");
        line(g, PAR::Town)->setText(QStringLiteral("Worcester"));
        line(g, PAR::Surname)->setFocus();
        // Ctrl+H replaces only the focused entry with the last value saved for that field, so Town
        // keeps Worcester.
        QTest::keyClick(line(g, PAR::Surname), Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(line(g, PAR::Surname)->text(), QStringLiteral("Pretorius"));
        QCOMPARE(line(g, PAR::Town)->text(), QStringLiteral("Worcester"));   // only the focused entry
        // Rejected, so the second record is never saved.
        g.reject();
    });
}

void TestUpdateParishn::changedOrDeletedMeanwhile() {
    TestData data;
    Database& db = data.db();
    MessageRecorder messages;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, "Smit");
    QVERIFY(db.insert(r).ok());
    UpdateParishn f(Request::Change, r);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(f, PAR::FirstName, "Anna");
        // Saving a copy through the database changes the stored row behind the form's back, so the
        // form's copy is now out of date.
        Record other = r;
        other.set(PAR::Town, "George");
        QVERIFY(db.update(other).ok());
        // The first Accept refuses to overwrite, reports the clash, and keeps what was typed.
        QVERIFY(!f.acceptForm());
        QVERIFY(messages.lastText().contains(QStringLiteral("changed by another")));
        QCOMPARE(line(f, PAR::FirstName)->text(), QStringLiteral("Anna"));   // what was typed stays
        // A second Accept is taken as the user's choice to save over the other change.
        QVERIFY(f.acceptForm());   // again: saved over the other window's version
    });
    QCOMPARE(stored(db, r.get(PAR::Number)).get(PAR::FirstName), QStringLiteral("Anna"));

    UpdateParishn g(Request::Change, r);
    Gui::runWith(g, [&] { return g.run(); }, [&] {
        type(g, PAR::FirstName, "Beth");
        // The row is deleted while the form is open.
        QVERIFY(db.remove(r).ok());
        QVERIFY(!g.acceptForm());
        QVERIFY(messages.lastText().contains(QStringLiteral("deleted by another")));
        // The second Accept inserts the record again, and it is found under the same number.
        QVERIFY(g.acceptForm());   // again: added back with what was typed
    });
    QCOMPARE(stored(db, r.get(PAR::Number)).get(PAR::FirstName), QStringLiteral("Beth"));
}

void TestUpdateParishn::deleteAsksFirst() {
    TestData data;
    Database& db = data.db();
    MessageRecorder messages;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, "Kruger");
    QVERIFY(db.insert(r).ok());
    // Answers are used in order: No to the first confirmation and Yes to the second.
    messages.answer(Messages::No);
    messages.answer(Messages::Yes);
    UpdateParishn f(Request::Delete, r);
    QCOMPARE(f.windowTitle(), QStringLiteral("Form Parishn"));
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        QVERIFY(line(f, PAR::Surname)->isReadOnly());
        // After No, the row must still be there.
        QVERIFY(!f.acceptForm());
        QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(1));
        // After Yes the row is deleted, and the form ends Completed.
        QVERIFY(f.acceptForm());
    });
    QCOMPARE(resp, Response::Completed);
    // Exactly one question was shown for each attempt.
    QCOMPARE(messages.shown().size(), 2);
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(0));
}

// Creates the application object and runs each private slot in turn, with initTestCase first and
// cleanup after each test.
QTEST_MAIN(TestUpdateParishn)
#include "tst_updateparishn.moc"
