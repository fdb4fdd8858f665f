/*
 * A date-range dialog for the ledger's procedures. It has start and end entries filled from GLO,
 * each with a calendar button, optional amount entries, and OK, Cancel and Help buttons. takeRange
 * checks the entries and writes them back to GLO.StartDate and GLO.EndDate only when both parse
 * and the range passes DateRangeWindow's check. runWork then runs the job inside a ProcessWindow
 * on a connection of its own and reports the job's status.
 */
#include "LedgerRangeWindow.h"
#include "core/History.h"
#include "core/UnitOfWork.h"
#include "ui/HelpKey.h"
#include "core/Base.h"
#include "core/Database.h"
#include "core/ErrorManager.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Picture.h"
#include "core/Procedures.h"
#include "ui/CalendarDialog.h"
#include "ui/DateRangeWindow.h"
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Each picture is built once, on first use, and shared by every window.
const Picture& datePicture() {
    static const Picture p(QStringLiteral("@d10"));
    return p;
}
const Picture& amountPicture() {
    static const Picture p(QStringLiteral("@n-14.2"));
    return p;
}
}  // namespace

LedgerRangeWindow::LedgerRangeWindow(const QString& procedure, const QString& title, const QString& help, QWidget* parent)
    : SelectionWindow(procedure, parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_texts = new QVBoxLayout;
    layout->addLayout(m_texts);
    m_grid = new QGridLayout;
    layout->addLayout(m_grid);
    // The entries start from the globals, so the last range accepted is offered again.
    m_start = addDate(QStringLiteral("Start Date:"), QStringLiteral("StartDate"), GLO.StartDate);
    m_end = addDate(QStringLiteral("End Date:"), QStringLiteral("EndDate"), GLO.EndDate);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    QPushButton* helpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    helpButton->setAutoDefault(false);
    // Help is enabled only when the named procedure exists.
    helpButton->setEnabled(Procedures::exists(help));
    connect(helpButton, &QPushButton::clicked, this, [help] { Procedures::start(help); });
    HelpKey::bind(helpButton, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &LedgerRangeWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LedgerRangeWindow::reject);
    layout->addWidget(buttons);
    m_start->setFocus();
}

QLineEdit* LedgerRangeWindow::addDate(const QString& prompt, const QString& name, Date value) {
    // Each row goes below the last one added, so entries appear in the order addDate and addAmount
    // are called.
    const int row = m_grid->rowCount();
    auto* edit = new QLineEdit(datePicture().formatDate(value), this);
    edit->setObjectName(name);
    // The entry takes no more characters than the picture's width.
    edit->setMaxLength(datePicture().width());
    auto* label = new QLabel(prompt, this);
    label->setBuddy(edit);
    auto* pick = new QToolButton(this);
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("Select a Date"));
    // NoFocus keeps Tab moving from entry to entry, past the calendar button.
    pick->setFocusPolicy(Qt::NoFocus);
    connect(pick, &QToolButton::clicked, this, [this, edit] { pickDate(edit); });
    m_grid->addWidget(label, row, 0);
    m_grid->addWidget(edit, row, 1);
    m_grid->addWidget(pick, row, 2);
    chainEntry(edit);
    return edit;
}

QLineEdit* LedgerRangeWindow::addAmount(const QString& prompt, const QString& name) {
    const int row = m_grid->rowCount();
    // The entry starts at the picture's zero amount, trimmed.
    auto* edit = new QLineEdit(amountPicture().formatMoney(Money()).trimmed(), this);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    auto* label = new QLabel(prompt, this);
    label->setBuddy(edit);
    m_grid->addWidget(label, row, 0);
    m_grid->addWidget(edit, row, 1);
    chainEntry(edit);
    return edit;
}

void LedgerRangeWindow::pickDate(QLineEdit* edit) {
    // An entry that does not parse opens the calendar at Date().
    const Date now = datePicture().parseDate(edit->text()).value_or(Date());
    // Cancelling the calendar leaves the text alone; focus returns to the entry either way.
    if (const std::optional<Date> d = CalendarDialog::pick(now, this)) edit->setText(datePicture().formatDate(*d));
    edit->setFocus();
}

bool LedgerRangeWindow::takeRange() {
    const std::optional<Date> start = datePicture().parseDate(m_start->text());
    const std::optional<Date> end = datePicture().parseDate(m_end->text());
    if (!start || !end) {
        // When both dates fail to parse, the start entry is the one selected.
        QLineEdit* bad = start ? m_end : m_start;
        Messages::show(windowTitle(), QStringLiteral("Please enter the date as YYYY/MM/DD."), Messages::Icon::Information);
        bad->setFocus();
        bad->selectAll();
        return false;
    }
    // An empty or reversed range is refused as the day books' windows refuse it: it would post
    // nothing and report books that balance.
    if (!DateRangeWindow::checkEntries(m_start, m_end)) return false;
    // The globals change only after both checks pass, so a refused range leaves the previous one
    // in place.
    GLO.StartDate = *start;
    GLO.EndDate = *end;
    return true;
}

// The result is empty when the text does not parse; the caller decides what to tell the user.
std::optional<Money> LedgerRangeWindow::amountOf(QLineEdit* edit) { return amountPicture().parseMoney(edit->text()); }

bool LedgerRangeWindow::runWork(QWidget* parent, const std::function<ProcessWindow::Slice(Database& db)>& work) {
    Status st;
    // Its own connection: the transaction held while the window runs is the job's alone.
    const std::unique_ptr<UnitOfWork> unit = UnitOfWork::ownConnection(History::user(), &st);
    // Without a connection the job never starts and false is returned.
    if (!unit) {
        BASE::context().errors().report(st);
        return false;
    }
    ProcessWindow progress(parent);
    // The unit outlives run(), so the connection that work was given stays open for every slice.
    const ProcessWindow::Outcome o = progress.run(work(unit->db()));
    // The status goes to the error manager in every case. The result is true only when the job
    // ended well and was not stopped.
    BASE::context().errors().report(o.status);
    return o.status.ok() && !o.cancelled;
}
