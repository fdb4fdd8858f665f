/*
 * A drop-list dialog that writes the chosen month into GLO:Month as the selection changes, and the
 * two functions that run it ahead of the month lists. monthList runs the dialog modally. Only
 * after Accepted does it take a new run, run the fill of every birthday or anniversary and open
 * the month list. A cancelled dialog or fill returns nullptr.
 */
#include "BirthdayMonth.h"
#include "BirthdayLists.h"
#include "BirthdayProcesses.h"
#include "core/Messages.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BirthdayMonth::BirthdayMonth(const QString& procedure, const QString& title, QWidget* parent)
    : SelectionWindow(procedure, parent), m_months(new QComboBox(this)), m_accept(new QPushButton(QStringLiteral("&Accept"), this)),
      m_cancel(new QPushButton(QStringLiteral("&Cancel"), this)) {
    setWindowTitle(title);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Click on the down arrow to select a Month"), this));
    auto* row = new QHBoxLayout;
    auto* prompt = new QLabel(QStringLiteral("Select the Month:"), this);
    prompt->setBuddy(m_months);
    row->addWidget(prompt);
    row->addWidget(m_months, 1);
    lay->addLayout(row);
    m_months->addItems(BirthdayListDefinition::monthNames());
    // The window opens with no month chosen.
    m_months->setCurrentIndex(-1);
    GLO_SET(Month, QString());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    lay->addLayout(buttons);
    m_accept->setDefault(true);
    // Index -1 (nothing chosen) stores an empty string, which acceptMonth takes as no month.
    connect(m_months, &QComboBox::currentIndexChanged, this, [this](int i) { GLO_SET(Month, i < 0 ? QString() : m_months->itemText(i)); });
    connect(m_accept, &QPushButton::clicked, this, &BirthdayMonth::acceptMonth);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_months->setFocus();
}

void BirthdayMonth::acceptMonth() {
    // The check reads the global rather than the combo box; the two agree through the connection
    // above.
    if (GLO.Month.isEmpty()) {
        Messages::show(QStringLiteral("Month not Selected,"), QStringLiteral("Please click on the down arrow to select a month!"), Messages::Icon::Warning);
        m_months->setFocus();
        return;
    }
    accept();
}

namespace {

BirthdayList* monthList(const char* procedure, const char* title, bool (*fill)(qint64, QWidget*), BirthdayList* (*openList)(qint64), QWidget* parent) {
    {
        BirthdayMonth window(QString::fromLatin1(procedure), QString::fromLatin1(title), parent);
        if (window.exec() != QDialog::Accepted) return nullptr;
    }
    const qint64 run = Database::newRunId();
    // The fill makes the rows for the whole year; narrowing them to the month is left to the list
    // opened next.
    if (!fill(run, parent)) return nullptr;
    return openList(run);
}

}  // namespace

BirthdayList* GetBirthdayMonth(QWidget* parent) {
    return monthList("GetBirthdayMonth", "Birthdays for a specific Month", &GetAllBirthDays, &BirtDaysAfterSelection, parent);
}

BirthdayList* GetAnniversaryMonth(QWidget* parent) {
    return monthList("GetAnniversaryMonth", "Anniversaries for a specific Month", &GetAllAnniversaries, &AnniversariesAfterSelection, parent);
}
