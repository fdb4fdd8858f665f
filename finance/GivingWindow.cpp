/*
 * Every button acts on one period, held in m_period and shown in the label; it starts as the tax
 * year that holds today. A new period comes through askPeriod, whose date range window leaves the
 * accepted dates in GLO.StartDate and GLO.EndDate for the callback to read back. Printing
 * statements hands the period over the same way, through the globals, before starting the print
 * procedure. Issuing receipts calls Giving::issueReceipts on a connection of its own and then
 * offers to print the numbers it got.
 */
#include "GivingWindow.h"
#include "DonorMailWindow.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/History.h"
#include "core/Messages.h"
#include "core/Picture.h"
#include "core/Procedures.h"
#include "core/UnitOfWork.h"
#include "reports/GivingReports.h"
#include "ui/DateRangeWindow.h"
#include "ui/HelpKey.h"
#include "ui/WindowKeeper.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Giving Statements + Receipts");
const QString kStatements = QStringLiteral("PrintGivingStatements");
const QString kReceipts = QStringLiteral("PrintDonationReceipts");
}  // namespace

GivingWindow::GivingWindow(QWidget* parent) : QWidget(parent), m_period(Giving::taxYear(Clock::today())) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    new WindowKeeper(this, QStringLiteral("GivingStatements"));
    auto* lay = new QVBoxLayout(this);
    m_shown = new QLabel(this);
    lay->addWidget(m_shown);
    // Each button goes below the last. It is not auto-default, so Enter in the window does not
    // press it. The button is returned so that Help can be bound to the help key.
    auto add = [&](const QString& caption, const QString& tip, std::function<void()> action) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, std::move(action));
        lay->addWidget(b);
        return b;
    };
    add(QStringLiteral("Change the &Period..."), QStringLiteral("Choose the dates of the gifts"), [this] { choosePeriod(); });
    add(QStringLiteral("Print &Statements"), QStringLiteral("A statement for every parishioner who gave in the period"), [this] { printStatements(); });
    add(QStringLiteral("&Issue Receipts"), QStringLiteral("A numbered donation receipt for every donor of the period"), [this] { issueReceipts(); });
    add(QStringLiteral("Issued &Receipts"), QStringLiteral("The register of every receipt issued"), [] { Procedures::start(QStringLiteral("IssuedReceipts")); });
    // The mail window gets the period as it stands when the button is pressed, since the lambda
    // reads m_period then.
    add(QStringLiteral("&E-mail to Donors"), QStringLiteral("Statements and receipts to every donor with an e-mail address"),
        [this] { Procedures::show(new DonorMailWindow(m_period)); });
    lay->addSpacing(8);
    HelpKey::bind(add(QStringLiteral("&Help"), QStringLiteral("Help on this window"), [] { Procedures::start(QStringLiteral("HelpGiving")); }), this);
    add(QStringLiteral("&Close"), QString(), [this] { close(); });
    // Only fills the label: m_period already holds the tax year from the initializer.
    setPeriod(m_period);
}

void GivingWindow::setPeriod(const Giving::Period& p) {
    m_period = p;
    const Picture d10(QStringLiteral("@D10"));
    // The formatted dates are trimmed so that any padding the picture adds does not show inside
    // the sentence.
    m_shown->setText(QStringLiteral("Gifts from %1 to %2").arg(d10.formatDate(p.start).trimmed(), d10.formatDate(p.end).trimmed()));
}

void GivingWindow::askPeriod(const QString& procedure, const Giving::Period& period, std::function<void()> then, QWidget* parent) {
    DateRangeWindow w(procedure, std::move(then), parent);
    w.setText(QStringLiteral("The tax year runs from 1 March to the end of February."));
    const Picture d10(QStringLiteral("@D10"));
    // The entries are filled after the window is built, so any dates it set itself are replaced by
    // the period given.
    w.startEdit()->setText(d10.formatDate(period.start));
    w.endEdit()->setText(d10.formatDate(period.end));
    w.exec();
}

void GivingWindow::choosePeriod() {
    // The callback copies the globals into m_period, so a cancelled window leaves the period as it
    // was.
    askPeriod(QStringLiteral("GetGivingDateRange"), m_period, [this] { setPeriod({GLO.StartDate, GLO.EndDate}); }, this);
}

void GivingWindow::printStatements() {
    // The period reaches the statements procedure through the globals, so they must be set before
    // it starts.
    GLO.StartDate = m_period.start;
    GLO.EndDate = m_period.end;
    Procedures::start(kStatements);
}

void GivingWindow::issueReceipts() {
    // The default answer is No, because numbers once given are never used again.
    if (!Messages::askYesNo(kCaption, QStringLiteral("Issue a numbered donation receipt to every donor of the period?|"
                                                     "A donor whose gifts of the period have a receipt already gets none."),
                            Messages::No))
        return;
    Status st;
    // A connection of its own keeps the numbering transaction apart from the rest of the program.
    // When it cannot be opened, st carries the reason and the error below shows it.
    const std::unique_ptr<UnitOfWork> unit = UnitOfWork::ownConnection(History::user(), &st);
    Giving::Issued issued;
    // Number 0 asks for every donor of the period rather than one parishioner.
    if (unit) st = Giving::issueReceipts(unit->db(), m_period, 0, Clock::today(), &issued);
    if (!st.ok()) {
        Messages::error(kCaption, st.message());
        return;
    }
    // The numbers come back in order, so the first and last bound them: receipts 120, 121 and 122
    // read "3 receipts were issued, numbers 120 to 122."
    QString text = issued.receipts.empty() ? QStringLiteral("No receipt was issued.")
                                           : QStringLiteral("%1 receipts were issued, numbers %2 to %3.")
                                                 .arg(issued.receipts.size())
                                                 .arg(issued.receipts.front())
                                                 .arg(issued.receipts.back());
    // Donors skipped for an overlapping receipt are counted even when nothing was issued.
    if (!issued.alreadyReceipted.empty())
        text += QStringLiteral("|%1 donors have a receipt for these gifts already.").arg(issued.alreadyReceipted.size());
    // With nothing issued there is nothing to print, so only the summary is shown.
    if (issued.receipts.empty()) {
        Messages::info(kCaption, text);
        return;
    }
    if (Messages::askYesNo(kCaption, text + QStringLiteral("||Print them now?"))) {
        QVariantList numbers;
        for (qint64 n : issued.receipts) numbers << n;
        Procedures::start(kReceipts, {{Giving::Arg::numbers(), numbers}});
    }
}

VESPERON_PROCEDURE(GivingStatements, [](const Procedures::Args&) { Procedures::show(new GivingWindow); })

// One parishioner's statement, from his browse: the period asked first, the tax year offered.
VESPERON_PROCEDURE(GivingStatement, [](const Procedures::Args& a) {
    const qint64 number = a.value(QStringLiteral("number")).toLongLong();
    // The number is captured by value, so the callback does not depend on this lambda's arguments
    // once it runs; the window has no parent.
    GivingWindow::askPeriod(QStringLiteral("GetGivingDateRange"), Giving::taxYear(Clock::today()),
                            [number] { Procedures::start(kStatements, {{QStringLiteral("number"), number}}); }, nullptr);
})
