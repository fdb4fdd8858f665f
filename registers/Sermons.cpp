/*
 * Defines the sermon browse, which has a single date tab with an incremental locator on the date,
 * and the window around it. The window adds six memo panes, a print button, the standard edit
 * buttons and help. Each change of the highlighted row writes that row's sermon number into a
 * global. The print button reads that global back when it builds its report arguments.
 */
#include "Sermons.h"
#include "UpdateSermons.h"
#include "report/ReportDefinition.h"

BrowseDefinition Sermons::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Sermons");
    d.title = QStringLiteral("Sermons");
    d.listName = QStringLiteral("Browsing the Sermon file");
    d.table = TableId::SERMON;
    d.tabs = {{QStringLiteral("&By Date"), {}, SER::KEYDATE, Cond(), LocatorKind::Incremental, SER::DATE}};
    d.columns = {{SER::DATE, QStringLiteral("Date"), QStringLiteral("@D10")},
                 {SER::ATTENDANCE, QStringLiteral("Attendance"), QStringLiteral("@N_4")},
                 {SER::Number, QStringLiteral("Number"), QStringLiteral("@N_6")}};
    return d;
}

Sermons::Sermons(QWidget* parent) : BrowseWindow(definition(), parent) {
    setUpdateForm(&UpdateSermons::edit);
    addMemoDetail(QStringLiteral("Theme for this sermon"), SER::THEME);
    addMemoDetail(QStringLiteral("First Reading:"), SER::FIRSTREADING);
    addMemoDetail(QStringLiteral("Second Reading:"), SER::SECONDREADING);
    addMemoDetail(QStringLiteral("Gospel Reading:"), SER::GOSPELREADING);
    addMemoDetail(QStringLiteral("The Collect:"), SER::THECOLLECT);
    addMemoDetail(QStringLiteral("The Sermon"), SER::SERMON);
    // The argument list is built by the first lambda only when the button is used, so it carries
    // the number of the sermon highlighted at that moment. The second lambda reports whether a
    // record is highlighted at all.
    addProcedureButton(QStringLiteral("&Print highlighted Sermon"), {}, QStringLiteral("PrnSelectedSermon"),
                       [] { return Procedures::Args{{Report::Arg::number(), GLO.TRAPBRW1SERMONS}, {Report::Arg::wait(), true}}; },
                       [this] { return hasRecord(); });
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addStandardButton(BrowseAction::Import);
    addHelpButton(QStringLiteral("&Help"), {}, QStringLiteral("HelpSermons"));
    addStandardButton(BrowseAction::Close);
}

void Sermons::currentChanged() {
    // With no current row the global is set to 0, so the number of a row no longer highlighted is
    // not left behind for the printout.
    GLO.TRAPBRW1SERMONS = current() ? current()->get(SER::Number) : 0;
}

VESPERON_PROCEDURE(Sermons, [](const Procedures::Args&) { Procedures::show(new Sermons); })
