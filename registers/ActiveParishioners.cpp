/*
 * Sets up the browse of the parishioner file: a static definition of its tabs, grid columns and
 * CSV export, and a constructor that adds the detail panel, count line, note, buttons and keys.
 * Moving the highlight copies the record's number and e-mail address into globals, which the
 * Pledges, Giving Statement and Print Selected buttons read as their number argument. Insert +
 * Copy sets a flag that primeRecord reads to start the new record as a copy of the highlighted
 * one.
 */
#include "ActiveParishioners.h"
#include "MemoWindow.h"
#include "ParishionerViews.h"
#include "core/IdentityNumber.h"
#include "TagProcesses.h"
#include "TelNrsActive.h"
#include "UpdateParishn.h"
#include "ui/BrowseRegistry.h"
#include "ui/FocusHighlight.h"

namespace {
// The note shown under the list; it names the F6 and F8 keys added at the end of the constructor.
const QString kFKeys = QStringLiteral("F6 = Tag/Untag highlighted record  -  F8 = Make highlighted record Inactive");
}

// Static, so the constructor and the browse export below share the same definition.
BrowseDefinition ActiveParishioners::definition() {
    using namespace ParishionerViews;
    BrowseDefinition d;
    d.procedure = QStringLiteral("ActiveParishioners");
    d.title = QStringLiteral("Active Parishioners");
    d.listName = QStringLiteral("Browsing the Parishn file");
    d.table = TableId::PARISHN;
    // The first four tabs filter with active(); the last, the tab named for both active and
    // inactive records, uses the surname key with an empty Cond() in its place.
    d.tabs = {
        {QStringLiteral("&By Rec #"), {QStringLiteral("Sort by unique "), QStringLiteral("record number")}, PAR::KEY_NUMBER, active(), LocatorKind::Step, PAR::Number},
        {QStringLiteral("&By Surname"), {QStringLiteral("Sort by surnames")}, PAR::KEY_SURNAME, active(), LocatorKind::Incremental, PAR::Surname},
        {QStringLiteral("&By Birth Date"), {QStringLiteral("Sort by birth dates")}, PAR::KEY_BIRTHDATES, active(), LocatorKind::Step, PAR::BORNNUMERICMONTH},
        {QStringLiteral("&By Town"), {QStringLiteral("Sort by town"), QStringLiteral("of residence")}, PAR::KEY_TOWN, active(), LocatorKind::Incremental, PAR::Town},
        {QStringLiteral("&Active+Inactive"), {QStringLiteral("Display both Active"), QStringLiteral("and Inactive records"), QStringLiteral("by surname")},
         PAR::KEY_SURNAME, Cond(), LocatorKind::Step, PAR::Surname},
    };
    // The tag and inactive marks come first, then the record's own fields.
    d.columns = {
        tagColumn(),
        inactiveColumn(QStringLiteral("Inact")),
        {PAR::Number, QStringLiteral("No"), QStringLiteral("@n_7")},
        {PAR::Title, QStringLiteral("Title"), QStringLiteral("@s5")},
        {PAR::Surname, QStringLiteral("Surname"), QStringLiteral("@s20")},
        {PAR::FirstName, QStringLiteral("First Name"), QStringLiteral("@s20")},
        {PAR::Born, QStringLiteral("Born"), QStringLiteral("@s6")},
        {PAR::WedAnn, QStringLiteral("Wed Ann"), QStringLiteral("@s6")},
        {PAR::Town, QStringLiteral("Town"), QStringLiteral("@s20")},
        {PAR::IDNumber, QStringLiteral("ID Number"), IdentityNumber::picture()},
        {PAR::SecondName, QStringLiteral("Second Name"), QStringLiteral("@s20")},
        {PAR::ThirdName, QStringLiteral("Third Name"), QStringLiteral("@s20")},
    };
    d.csv.defaultFileName = QStringLiteral("\\Parishn.CSV");
    // The export also carries fields the grid does not show, such as the memo, the addresses and
    // the baptism and confirmation details.
    d.csv.fields = {PAR::Born,       PAR::CellNumber, PAR::DateBaptised, PAR::DateConfirmed,   PAR::EmailAddress, PAR::FirstName, PAR::HomeAddress1,
                    PAR::HomeAddress2, PAR::IDNumber, PAR::Inactive,     PAR::NickName,        PAR::Number,       PAR::PCode,     PAR::POBox,
                    PAR::ParishionerMemo, PAR::PostOffice, PAR::SecondName, PAR::Surname,      PAR::Tag,          PAR::TelNumber, PAR::ThirdName,
                    PAR::Title,      PAR::Town,       PAR::WedAnn,       PAR::WhereBaptised,   PAR::WhereConfirmed};
    return d;
}

ActiveParishioners::ActiveParishioners(QWidget* parent) : BrowseWindow(definition(), parent) {
    using namespace ParishionerViews;
    // Emptied first, so the e-mail line in the details shows nothing until a record becomes
    // current.
    GLO_SET(PARISHIONEREMAILADDRESS, QString());
    // One of the program's own windows, with the program's highlight colour.
    FocusHighlight::useProgramColour(this);
    // Record edits run the UpdateParishn form with the request and the record, and return its
    // result.
    setUpdateForm([](Request rq, Record& r, QWidget* p) { return UpdateParishn(rq, r, p).run(); });

    setDetailColumns(3);
    addDetail(QStringLiteral("Post Office:"), PAR::PostOffice);
    addDetail(QStringLiteral("Postal code:"), PAR::PCode);
    addDetail(QStringLiteral("Date Baptised:"), PAR::DateBaptised, QStringLiteral("@d10b"));
    addDetail(QStringLiteral("Where Baptised:"), PAR::WhereBaptised);
    addDetail(QStringLiteral("Date Confirmed:"), PAR::DateConfirmed, QStringLiteral("@d10b"));
    addDetail(QStringLiteral("Where Confirmed:"), PAR::WhereConfirmed);
    addDetail(QStringLiteral("Home Address1:"), PAR::HomeAddress1);
    addDetail(QStringLiteral("Home Address2:"), PAR::HomeAddress2);
    addDetail(QStringLiteral("Town:"), PAR::Town);
    addDetail(QStringLiteral("Tel Number:"), PAR::TelNumber);
    addDetail(QStringLiteral("Cell Number:"), PAR::CellNumber);
    addDetail(QStringLiteral("P O Box:"), PAR::POBox);
    addDetail(QStringLiteral("Email:"), PAR::EmailAddress);
    addDetail(QStringLiteral("Nickname:"), PAR::NickName);
    // A value with no prompt, shown at the global's declared width and read through the lambda
    // from GLO.PARISHIONEREMAILADDRESS.
    addDetailValue(QString(), Globals::PARISHIONEREMAILADDRESS_width, [] { return GLO.PARISHIONEREMAILADDRESS; });
    // Counted with the same active() condition that the first four tabs use.
    setCountLine(active(), QStringLiteral(" Active Parishioners"));
    addNote({kFKeys});

    // The enabling test for the buttons that need a highlighted record.
    auto record = [this] { return hasRecord(); };
    addProcedureButton(QStringLiteral("&Print All Birth Dates"), {QStringLiteral("Print All Birth Dates"), QStringLiteral("sorted By Birth Date")},
                       QStringLiteral("PrnParishionerByBirthDate"));
    // The number comes from the global that currentChanged writes: a highlighted record numbered
    // 1234 leaves "1234" there, and the procedure gets number 1234.
    addProcedureButton(QStringLiteral("&Pledges"), {}, QStringLiteral("Pledges"), [] { return Procedures::Args{{QStringLiteral("number"), GLO.PARISHIONERS.toLongLong()}}; },
                       record);
    addProcedureButton(QStringLiteral("&Giving Statement"), {QStringLiteral("What the highlighted parishioner"), QStringLiteral("gave in a period")},
                       QStringLiteral("GivingStatement"), [] { return Procedures::Args{{QStringLiteral("number"), GLO.PARISHIONERS.toLongLong()}}; },
                       record);
    addStandardButton(BrowseAction::Export, {QStringLiteral("Export all parishioners and write"), QStringLiteral("the data to an Excel file")});
    addButton(QStringLiteral("&Display Parishioner Memo"), {}, [this] { MemoWindow::run(QStringLiteral("DisplayMemo"), *current(), this); }, record);
    addButton(QStringLiteral("Insert + Cop&y"),
              {QStringLiteral("Copy basic particulars of the HIGHLIGHTED"), QStringLiteral("parishioner and insert a new record"),
               QStringLiteral("containing those particulars")},
              [this] { insertAndCopy(); }, record);
    addHelpButton(QStringLiteral("&Help"), {QStringLiteral("Help on the functionality"), QStringLiteral("within this window")},
                  QStringLiteral("HelpActivePars"));
    // Refreshed afterwards so the new tag marks show in the list.
    addButton(QStringLiteral("&Tag All Parishioners"), {QStringLiteral("Tag all"), QStringLiteral("parishioners")}, [this] {
        TagAll_Process(this);
        refresh();
    });
    addButton(QStringLiteral("&UnTag all Tagged Records"), {QStringLiteral("UnTag all"), QStringLiteral("Tagged parishioners")}, [this] {
        UnTagAll_Process(this);
        refresh();
    });
    addProcedureButton(QStringLiteral("&Print Selected Parishioner"), {QStringLiteral("Print details of the "), QStringLiteral("highlighted parishioner")},
                       QStringLiteral("PrnOneParishioner"), [] { return Procedures::Args{{QStringLiteral("number"), GLO.PARISHIONERS.toLongLong()}}; },
                       record);
    // Runs the telephone listing modally and does not depend on a highlighted record.
    addButton(QStringLiteral("&Tel Numbers"),
              {QStringLiteral("Click to display a listing"), QStringLiteral("of Parishioners & their"), QStringLiteral("telephone numbers")},
              [this] { TelNrsActive(this).runModal(); });
    addProcedureButton(QStringLiteral("&Print All Parishioners"),
                       {QStringLiteral("Print All Parishioners"), QStringLiteral("either by Number or "), QStringLiteral("By Surname")},
                       QStringLiteral("PrintParishionerListing"));
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addStandardButton(BrowseAction::Import);
    addStandardButton(BrowseAction::Close);
    // Passes the record's address and is enabled only when that address is not blank after
    // trimming, so an address of only spaces counts as none.
    addProcedureButton(QStringLiteral("&Email"), {QStringLiteral("Email the highlighted"), QStringLiteral("parishioner")}, QStringLiteral("EmailParishioner2"),
                       [this] { return Procedures::Args{{QStringLiteral("address"), current() ? current()->get(PAR::EmailAddress) : QString()}}; },
                       [this] { return current() && !current()->get(PAR::EmailAddress).trimmed().isEmpty(); });
    addProcedureButton(QStringLiteral("&Birth Days - Anniversaries"),
                       {QStringLiteral("Load a menu screen"), QStringLiteral("for selection of the"), QStringLiteral("relative requirement")},
                       QStringLiteral("BirthDay_Anniver_Window"));

    // Binds F6 to the Tag field and F8 to the Inactive field, as the note describes.
    addFlagKey(QKeySequence(Qt::Key_F6), PAR::Tag, kTagMark);
    addFlagKey(QKeySequence(Qt::Key_F8), PAR::Inactive, kInactiveMark);
    // The same copy-insert, also offered on the list's context menu.
    addContextAction(QStringLiteral("Insert + Cop&y"), [this] { insertAndCopy(); }, record);
}

// The flag is set only around insertRecord and cleared after it, so a later plain insert does not
// copy.
void ActiveParishioners::insertAndCopy() {
    if (!hasRecord()) return;
    m_copyNext = true;
    insertRecord();
    m_copyNext = false;
}

void ActiveParishioners::primeRecord(Record& r) {
    // With the flag down, or no highlighted record, the record is left as it came.
    if (m_copyNext && current()) {
        // The household's particulars come along; the form blanks what belongs to the person.
        r = *current();
        // Detached from storage and its number zeroed, so it does not carry the source record's
        // identity.
        r.forgetStorage();
        r.set(PAR::Number, qint64(0));
    }
    // Cleared either way, so one copy-insert primes one record.
    m_copyNext = false;
}

void ActiveParishioners::currentChanged() {
    if (const Record* r = current()) {
        // Stored as a decimal string; with no current record both globals keep their last values.
        GLO_SET(PARISHIONERS, QString::number(r->get(PAR::Number)));
        GLO_SET(PARISHIONEREMAILADDRESS, r->get(PAR::EmailAddress));
    }
}

void ActiveParishioners::tabChanged() {
    // A tab change refreshes only the e-mail address, not the number.
    if (const Record* r = current()) GLO_SET(PARISHIONEREMAILADDRESS, r->get(PAR::EmailAddress));
}

// Each run shows a new browse window; the definition is also exported under the same name.
VESPERON_PROCEDURE(ActiveParishioners, [](const Procedures::Args&) { Procedures::show(new ActiveParishioners); })
VESPERON_BROWSE_EXPORT(ActiveParishioners, &ActiveParishioners::definition)
