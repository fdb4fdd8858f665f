/*
 * Sets up the letters browse: one tab in LET::KEY_COMBINED order with no locator, plus the memo
 * detail and the print, email, export and import actions. Whenever the highlighted row changes,
 * currentChanged() copies its Autonumberfield into GLO.LetterNumber, or 0 when no row is
 * highlighted.
 */
#include "Letters.h"
#include "UpdateLetters.h"
#include "ui/BrowseRegistry.h"

BrowseDefinition Letters::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Letters");
    d.title = QStringLiteral("Letters");
    d.listName = QStringLiteral("Browsing the Letter file");
    d.table = TableId::LETTER;
    // Letter numbers only grow, so their order is the order the letters were added.
    d.tabs = {{QStringLiteral("&By Date"), {}, LET::KEY_COMBINED, Cond(), LocatorKind::None}};
    d.columns = {{LET::Date, QStringLiteral("Date"), QStringLiteral("@d10")}, {LET::LetterTopic, QStringLiteral("Letter Topic"), QStringLiteral("@s40")}};
    d.csv.defaultFileName = QStringLiteral("\\Letters.CSV");
    // The four fields that make up the CSV layout, in this order.
    d.csv.fields = {LET::Date, LET::LetterTopic, LET::Autonumberfield, LET::MyAutoNumber};
    return d;
}

Letters::Letters(QWidget* parent) : BrowseWindow(definition(), parent) {
    setUpdateForm(&UpdateLetters::edit);
    addMemoDetail(QStringLiteral("The letter itself in memo format"), LET::LETTERMEMO);
    // Enabled only with a highlighted row, whose number currentChanged() has already put in
    // GLO.LetterNumber for the print procedure to read.
    addProcedureButton(QStringLiteral("&Print Selected Letter"), {}, QStringLiteral("PrintLetters"), {}, [this] { return hasRecord(); });
    addStandardButton(BrowseAction::Export);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    // The highlighted letter, made into a PDF and sent as an attachment.
    addProcedureButton(QStringLiteral("&Email"), {QStringLiteral("Email the highlighted letter"), QStringLiteral("as a PDF file")}, QStringLiteral("EmailLetter"), {},
                       [this] { return hasRecord(); });
    addStandardButton(BrowseAction::Import);
    addHelpButton(QStringLiteral("&Help"), {}, QStringLiteral("HelpLetters"));
    addStandardButton(BrowseAction::Close);
}

void Letters::currentChanged() {
    GLO.LetterNumber = current() ? current()->get(LET::Autonumberfield) : 0;
}

VESPERON_PROCEDURE(Letters, [](const Procedures::Args&) { Procedures::show(new Letters); })
VESPERON_BROWSE_EXPORT(Letters, &Letters::definition)
