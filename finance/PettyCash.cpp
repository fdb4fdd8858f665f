/*
 * Lists petty cash rows from the PETTYCAS table and wires up the window's buttons. definition()
 * gives the single tab, which locates incrementally on PET::KEYDATE, and the four shown columns.
 * The constructor adds editing through UpdPettyCash::edit, a print button and an invoice viewer.
 * Two procedures are registered: PettyCash shows the browse, and GetPettyCashDateRange asks for
 * the date range that the PrintPettyCash report runs on.
 */
#include "PettyCash.h"
#include "BookDateRange.h"
#include "InvoiceFile.h"
#include "UpdPettyCash.h"

BrowseDefinition PettyCash::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("PettyCash");
    d.title = QStringLiteral("Petty Cash");
    d.listName = QStringLiteral("Browsing the PettyCas file");
    d.table = TableId::PETTYCAS;
    d.tabs = {{QStringLiteral("&1) KeyDate"), {}, PET::KEYDATE, Cond(), LocatorKind::Incremental}};
    d.columns = {
        {PET::Date, QStringLiteral("Date"), QStringLiteral("@D10")},
        {PET::TOPUPAMOUNT, QStringLiteral("Top Up Amount"), QStringLiteral("@N_12.2b")},
        {PET::EXPENSEAMOUNT, QStringLiteral("Expense Amount"), QStringLiteral("@N_12.2b")},
        {PET::EXPENSEDESCRIPTION, QStringLiteral("Expense Description"), QStringLiteral("@S25")},
    };
    return d;
}

PettyCash::PettyCash(QWidget* parent) : BrowseWindow(definition(), parent) {
    resize(720, 520);
    setButtonColumns(4);
    setUpdateForm(&UpdPettyCash::edit);
    // Runs the GetPettyCashDateRange procedure registered at the end of this file rather than
    // printing directly.
    addProcedureButton(QStringLiteral("&Print Petty Cash"), {}, QStringLiteral("GetPettyCashDateRange"));
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addHelpButton(QStringLiteral("&Help"), {QStringLiteral("Help on this window")}, QStringLiteral("HelpPettyCash"));
    // The action reads the highlighted row through current(), so it is paired with a hasRecord()
    // check.
    addButton(QStringLiteral("&View Selected Invoice"),
              {QStringLiteral("If you scanned or imported "), QStringLiteral("an Pdf invoice file click here "), QStringLiteral("to view the file")},
              [this] { InvoiceFile::view(this, current()->get(PET::SCANPATH)); }, [this] { return hasRecord(); });
    addStandardButton(BrowseAction::Close);
}

VESPERON_PROCEDURE(PettyCash, [](const Procedures::Args&) { Procedures::show(new PettyCash); })

VESPERON_PROCEDURE(GetPettyCashDateRange, [](const Procedures::Args&) {
    // The two names are the calling procedure and the report run on OK; retitle then replaces the
    // caption and the two prompt lines.
    DateRangeWindow w(QStringLiteral("GetPettyCashDateRange"), QStringLiteral("PrintPettyCash"));
    BookDateRange::retitle(w, QStringLiteral("Petty Cash Date Range"),
                           {QStringLiteral("Enter the Start & End Dates and click on Ok."), QStringLiteral("Format = YYYYMMDD")});
    w.exec();
})
