#pragma once
#include "ui/UpdateForm.h"

// "Form Parishn": one parishioner. Adds to the framework's form: "Mr" for a blank title, the
// date of birth derived from the identity number (kept and checked as YYYY/MM/DD), a blank
// birthday filled from the date of birth, the birthday and anniversary texts and month
// numbers on Accept, and the ward and family look-ups that copy the ward's name and the
// family's number into the record (a ward or family that does not exist opens its list, and
// cannot be accepted as it is).
class UpdateParishn : public UpdateForm {
    Q_OBJECT
public:
    UpdateParishn(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static const QStringList& months();

    NumberEditor* wardEntry() const { return m_ward; }
    TextEditor* familyEntry() const { return m_family; }

protected:
    void primeRecord(Record& r) override;
    void opened() override;
    bool beforeSave(Record& r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool lookUp(const std::function<bool()>& select);
    bool checkWard(bool accepting);
    bool checkFamily(bool accepting);
    void showWardDescription();
    void showFamilyNumber();
    void deriveDateOfBirth();
    void readDateOfBirth();
    void fillBirthday();
    void recomputeMonths();

    OptionEditor* m_title;
    NumberEditor* m_id;
    TextEditor* m_dateOfBirth;
    SpinEditor* m_bornDay;
    ChoiceEditor* m_bornMonth;
    ChoiceEditor* m_wedMonth;
    NumberEditor* m_ward;
    TextEditor* m_wardDescription;
    TextEditor* m_family;
    NumberEditor* m_familyNumber;
    std::optional<Record> m_wardFound;     // the ward last fetched or selected
    std::optional<Record> m_familyFound;   // the family last fetched or selected
    bool m_lookingUp = false;              // a look-up list is open: leaving the field for it is no new entry
    std::pair<qint64, QString> m_filledBirthday{0, QString()};   // the birthday last filled from the date of birth
};
