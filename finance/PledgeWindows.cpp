/*
 * Holds the pledge screens and the auto-enter job. Pledges browses one parishioner's rows,
 * filtered by PLE::NUMBER and headed with his name, and UpdatePledges edits a row and on save lets
 * PledgeRules::complete set its mode. GetMonthlyPledgesDetail takes a date and starts the
 * MonthlyPledges procedure. That procedure opens its own connection and counts the rows already on
 * that date, asking through confirmSecondRun when there are any. It then runs
 * PledgeRules::MonthlyRun under a ProcessWindow inside one transaction and commits. The procedures
 * registered at the end are the entry points.
 */
#include "PledgeWindows.h"
#include "core/History.h"
#include "core/UnitOfWork.h"
#include "PledgeRules.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"
#include "core/Picture.h"
#include "ui/DateRangeWindow.h"
#include "ui/FieldEditors.h"
#include "ui/ProcessWindow.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// ---- the browse ----

BrowseDefinition Pledges::definition(qint64 parishioner) {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Pledges");
    d.title = QStringLiteral("Pledges");
    d.listName = QStringLiteral("Browsing the Pledge file");
    d.table = TableId::PLEDGE;
    // The key and the condition both start at PLE::NUMBER, so the list holds only this
    // parishioner's pledges, in date order, with a stepping locator on PLE::Date.
    d.tabs = {{QStringLiteral("&By Date"), {}, PLE::KEYNUMBERDATE, Cond::eq(PLE::NUMBER, parishioner), LocatorKind::Step, PLE::Date}};
    d.columns = {{PLE::Date, QStringLiteral("Date"), QStringLiteral("@d10")},
                 {PLE::Amount, QStringLiteral("Amount"), QStringLiteral("@N_13.2")},
                 {PLE::Mode, QStringLiteral("Mode"), QStringLiteral("@s13")}};
    // Export writes these three columns; the parishioner number is left out, as every listed row
    // has the same one.
    d.csv = {QStringLiteral("\\Pledges.CSV"), {PLE::Date, PLE::Amount, PLE::Mode}, {}};
    return d;
}

Pledges::Pledges(qint64 parishioner, QWidget* parent) : BrowseWindow(definition(parishioner), parent), m_parishioner(parishioner) {
    resize(520, 520);
    // The heading is read once, here. With no current database, or no such parishioner, it stays
    // empty without a message; any other fetch failure is reported.
    if (Database* db = Database::current()) {
        Record p(TableId::PARISHN);
        const Status st = db->fetch(PAR::KEY_NUMBER, {parishioner}, p);
        if (st.ok()) m_heading = PledgeRules::heading(p);
        else if (st.code() != Status::NotFound) BASE::context().errors().report(st);
    }
    // Forty wide, matching the cut that PledgeRules::heading applies.
    addDetailValue(QString(), 40, [this] { return m_heading; });
    setUpdateForm(&UpdatePledges::edit);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addProcedureButton(QStringLiteral("&Prepare Autorun"),
                       {QStringLiteral("This option must be selected "), QStringLiteral("BEFORE you waNt to update the "), QStringLiteral("monthly pledge updates")},
                       QStringLiteral("GetMonthlyPledgesDetail"));
    addStandardButton(BrowseAction::Export);
    addStandardButton(BrowseAction::Close);
}

// New rows start with this window's parishioner, the same number the list is filtered by.
void Pledges::primeRecord(Record& r) { r.set(PLE::NUMBER, m_parishioner); }

// ---- the form ----

FormDefinition UpdatePledges::definition() {
    return {QStringLiteral("UpdatePledges"), QStringLiteral("Form Pledge"), QStringLiteral("View Record"), QStringLiteral("Add new record"),
            QStringLiteral("Change record"), QString(), TableId::PLEDGE};
}

UpdatePledges::UpdatePledges(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("Rec Number:"), PLE::NUMBER, QStringLiteral("@N015"));
    addDate(QStringLiteral("&Date:"), PLE::Date, {QStringLiteral("Pledge date")})->calendarButton()->setToolTip(QStringLiteral("Load the calendar"));
    addMoney(QStringLiteral("&Amount:"), PLE::Amount, PledgeRules::kAmountPicture, {QStringLiteral("Pleadge amount")});
    // The mode typed here does not last: beforeSave replaces it with the parishioner's
    // PAR::METHOD.
    addText(QStringLiteral("Mode of Payment:"), PLE::Mode, {QStringLiteral("Type of payment")});
}

void UpdatePledges::opened() {
    // The parishioner is the window's; the row never moves to another.
    editor(PLE::NUMBER)->setReadOnly(true);
}

bool UpdatePledges::beforeSave(Record& r) {
    Database* db = Database::current();
    // Without a connection nothing can be checked, so the save is refused.
    if (!db) return false;
    const Status st = PledgeRules::complete(*db, r);
    if (st.ok()) return true;
    // Invalid is what complete returns for a missing parishioner, and it is shown as a warning.
    // Any other status is a database failure and goes to the error manager.
    if (st.code() == Status::Invalid) Messages::show(windowTitle(), QStringLiteral("This pledge has no parishioner: ") + st.message(), Messages::Icon::Warning);
    else BASE::context().errors().report(st);
    return false;
}

// ---- auto enter ----

bool confirmSecondRun(qint64 existing, Date date) {
    // Messages::No is passed as the default answer, so an accidental Enter adds no second set of
    // rows. For example, 120 existing rows puts 120 in the question.
    const QString day = Picture(QStringLiteral("@d10")).formatDate(date);
    return Messages::askYesNo(QStringLiteral("Auto enter pledges"),
                              QStringLiteral("There are already %1 pledges dated %2.|Running again adds another pledge for every parishioner on "
                                             "that date.|Do you want to add them?")
                                  .arg(existing)
                                  .arg(day),
                              Messages::No);
}

GetMonthlyPledgesDetail::GetMonthlyPledgesDetail(QWidget* parent)
    : SelectionWindow(QStringLiteral("GetMonthlyPledgesDetail"), parent) {
    setWindowTitle(QStringLiteral("Auto enter pledges"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Enter a pledge date and click on OK.\n"
                                             "The pledge due, for each Parishioner, will be entered into\n"
                                             "the system. If a Parishioner did not pay the pledge amount,\n"
                                             "go to that record and delete it. The majority of Parishioners will\n"
                                             "pay the pledge amount, therefore it is worth it to enter all expected\n"
                                             "pledges and then to edit the ones that did not pay or who paid less\n"
                                             "than the expected amount.\n"
                                             "You may omit this option and enter pledges manually!"),
                              this));
    auto* row = new QHBoxLayout;
    m_date = new DateEditor(PLE::Date, QStringLiteral("Pledge Date:"), this);
    m_date->calendarButton()->setToolTip(QStringLiteral("Click for the calendar"));
    // The editor starts from 0 rather than a real date, so the user must pick one, and runAuto
    // rejects any entry that value() cannot read.
    m_date->load(QVariant(qint64(0)));
    auto* prompt = new QLabel(QStringLiteral("Pledge Date:"), this);
    prompt->setBuddy(m_date->widget());
    row->addWidget(prompt);
    row->addWidget(m_date->container());
    row->addStretch();
    lay->addLayout(row);
    auto* buttons = new QHBoxLayout;
    m_run = new QPushButton(QStringLiteral("&Click for the autorun"), this);
    m_run->setToolTip(QStringLiteral("Click to write pledges for all\nParishioners. This process \nis irreversable!"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setToolTip(QStringLiteral("Cancel & close window"));
    // Cancel never becomes the default button, so Enter does not close the window through it.
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_run);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(m_run, &QPushButton::clicked, this, &GetMonthlyPledgesDetail::runAuto);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* GetMonthlyPledgesDetail::dateEdit() const { return m_date->edit(); }

void GetMonthlyPledgesDetail::runAuto() {
    QString why;
    // value() fills why when the entry is not a date; the entry is then marked and the job never
    // starts.
    const std::optional<QVariant> v = m_date->value(&why);
    if (!v) {
        m_date->warn(why);
        Messages::show(windowTitle(), QStringLiteral("Pledge Date: ") + why, Messages::Icon::Warning);
        return;
    }
    // The date travels as its serial number and the window as a QObject pointer; monthlyPledges
    // turns them back and parents the progress window on this window.
    Procedures::start(QStringLiteral("MonthlyPledges"), {{QStringLiteral("date"), v->toLongLong()}, {QStringLiteral("parent"), QVariant::fromValue<QObject*>(this)}});
}

namespace {

void monthlyPledges(const Procedures::Args& a) {
    const Date date(a.value(QStringLiteral("date")).toLongLong());
    // qobject_cast gives null when no widget was passed, and the progress window then has no
    // parent.
    auto* parent = qobject_cast<QWidget*>(a.value(QStringLiteral("parent")).value<QObject*>());
    ErrorManager& errors = BASE::context().errors();
    Status st;
    // Its own connection: the transaction held while the window runs is the job's alone.
    const std::unique_ptr<UnitOfWork> unit = UnitOfWork::ownConnection(History::user(), &st);
    if (!unit) {
        errors.report(st);
        return;
    }
    Database* db = &unit->db();
    // Counted on the job's own connection before the transaction starts; a failed count stops the
    // job without asking.
    const qint64 existing = PledgeRules::rowsOn(*db, date, &st);
    if (!st.ok()) {
        errors.report(st);
        return;
    }
    // The question is asked only when the date already has pledges; answering No ends the job with
    // nothing written.
    if (existing > 0 && !confirmSecondRun(existing, date)) return;
    Transaction t(*db);
    if (!t.status().ok()) {
        errors.report(t.status());
        return;
    }
    PledgeRules::MonthlyRun run(*db, date);
    ProcessWindow w(parent);
    // run is captured by reference; it lives until this function returns, which is after
    // ProcessWindow::run has finished.
    const ProcessWindow::Outcome out = w.run([&run](const QDeadlineTimer& deadline, bool* finished, double* progress) { return run.step(deadline, finished, progress); });
    // Rows added before a cancel stay; an error leaves nothing half done.
    if (!out.status.ok()) {
        errors.report(out.status);
        return;
    }
    // Reached after a cancel as well, so the committed rows are the ones written before it.
    st = t.commit();
    if (!st.ok()) errors.report(st);
}

}  // namespace

VESPERON_PROCEDURE(Pledges, [](const Procedures::Args& a) {
    // Without a number argument, the browse opens on the parishioner held in GLO.PARISHIONERS.
    const qint64 number = a.contains(QStringLiteral("number")) ? a.value(QStringLiteral("number")).toLongLong() : GLO.PARISHIONERS.toLongLong();
    Procedures::show(new Pledges(number));
})
VESPERON_PROCEDURE(GetMonthlyPledgesDetail, [](const Procedures::Args&) {
    GetMonthlyPledgesDetail w;
    w.exec();
})
VESPERON_PROCEDURE(MonthlyPledges, monthlyPledges)
VESPERON_PROCEDURE(GetDateRangeForPledges, [](const Procedures::Args&) {
    // Opens the range window for GetDateRangeForPledges, which leads to the
    // PrintPledgesByDateRange report.
    DateRangeWindow::run(QStringLiteral("GetDateRangeForPledges"), QStringLiteral("PrintPledgesByDateRange"));
})
