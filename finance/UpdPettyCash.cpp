/*
 * Builds the petty-cash form: a record number that is shown but locked, the transaction type, the
 * date, both amounts, the expense description, and a scan path with its file and scan buttons. The
 * type option drives the rest. opened() and typeChosen() both end in switchEntries(), which
 * enables only the entries for the chosen side. beforeSave() zeroes the amount of the other side.
 * The constructor sets the PDF-name global from the record's number, so the name is in place as
 * soon as the form exists.
 */
#include "UpdPettyCash.h"
#include "BookRows.h"
#include "FormSwitch.h"
#include "InvoiceFile.h"
#include <QToolButton>
#include <QLineEdit>

FormDefinition UpdPettyCash::definition() {
    return {QStringLiteral("UpdPettyCash"), QStringLiteral("Form PettyCas"), QStringLiteral("View Record"), QStringLiteral("Adding a PettyCas Record"),
            QStringLiteral("Changing a PettyCas Record"), QStringLiteral("HelpUpdatePettyCash"), TableId::PETTYCAS};
}

UpdPettyCash::UpdPettyCash(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    // The number comes with the row; the user can see it but never types it.
    addNumber(QStringLiteral("&Rec No:"), PET::RECNO, QStringLiteral("@N_12"))->edit()->setEnabled(false);
    addHint(QStringLiteral("Select Transaction Type:"));
    m_type = addOptions(QStringLiteral("Type Of Transaction"), PET::TYPEOFTRANSACTION, {kTopUp, kInvoice});
    DateEditor* date = addDate(QStringLiteral("&Date:"), PET::Date);
    date->calendarButton()->setToolTip(QStringLiteral("Cick to select a date"));
    addHint(QStringLiteral("(Date format = YYYYMMDD)"));
    addMoney(QStringLiteral("&Top Up Amount:"), PET::TOPUPAMOUNT, BookRows::kAmountPicture);
    addMoney(QStringLiteral("&Expense Amount:"), PET::EXPENSEAMOUNT, BookRows::kAmountPicture);
    m_description = addText(QStringLiteral("&Expense Description:"), PET::EXPENSEDESCRIPTION);
    TextEditor* scanPath = addText(QStringLiteral("&Scan Path:"), PET::SCANPATH);
    InvoiceFile::addFileButton(scanPath, {QStringLiteral("Click to search and"), QStringLiteral("select an Pdf file")});
    InvoiceFile::addScanButton(this, QStringLiteral("&Scan Invoice to Pdf"), QStringLiteral("WinscanToPdf_PettyCash"), scanPath);

    // Only the user's edits reach typeChosen(); the state at opening is set by opened() itself.
    connect(m_type, &FieldEditor::edited, this, &UpdPettyCash::typeChosen);
    GLO_SET(PDFFILENAME, InvoiceFile::pdfName(QStringLiteral("Pcash"), PET::RECNO, record));
}

void UpdPettyCash::opened() {
    // A row whose type was never chosen opens as a top-up; a new one also gets its description,
    // as choosing "Top Up" gives it.
    if (type().isEmpty() && !viewOnly()) {
        m_type->choose(kTopUp);
        if (m_description->valueOrNull().toString().isEmpty()) m_description->load(QVariant(kTopUp));
    }
    // Runs for every row, so a viewed row or one that already has a type also opens with only its
    // own side enabled.
    switchEntries();
}

QString UpdPettyCash::type() const { return m_type->valueOrNull().toString(); }

void UpdPettyCash::typeChosen() {
    // Choosing Top Up writes "Top Up" as the description; choosing Invoice clears it, so a
    // description from the other type never carries over.
    m_description->load(QVariant(type() == kTopUp ? kTopUp : QString()));
    switchEntries();
}

void UpdPettyCash::switchEntries() {
    // Anything but an exact "Top Up" counts as the invoice side, so a blank type on a view-only
    // form enables the expense entries.
    const bool topUp = type() == kTopUp;
    FormSwitch::enable(*this, {PET::TOPUPAMOUNT}, topUp);
    FormSwitch::enable(*this, {PET::EXPENSEAMOUNT, PET::EXPENSEDESCRIPTION}, !topUp);
}

bool UpdPettyCash::beforeSave(Record& r) {
    // The amount of the side that does not apply was disabled; what was typed there before the
    // type changed would otherwise count in the book's totals.
    if (r.get(PET::TYPEOFTRANSACTION) == kTopUp) r.set(PET::EXPENSEAMOUNT, Money());
    else if (r.get(PET::TYPEOFTRANSACTION) == kInvoice) r.set(PET::TOPUPAMOUNT, Money());
    // The save is never refused here; a row whose type is neither value keeps both amounts as
    // typed.
    return true;
}
