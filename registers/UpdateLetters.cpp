/*
 * Lays out the letter form in two columns, with the letter's content first and the addressee and
 * address after newColumn(). It overrides write so that a new letter is numbered and inserted
 * inside one transaction. Changes and deletes go to UpdateForm::write unchanged.
 */
#include "UpdateLetters.h"
#include "RecordRules.h"

FormDefinition UpdateLetters::definition() {
    return {QStringLiteral("UpdateLetters"), QStringLiteral("Form Letter"), QStringLiteral("View Record"), QStringLiteral("Insert a new letter record"),
            QStringLiteral("Change highlighed letter record"), QStringLiteral("HelpUpdateLetters"), TableId::LETTER};
}

UpdateLetters::UpdateLetters(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addDate(QStringLiteral("Date:"), LET::Date);
    addHint(QStringLiteral("Date letter was written"));
    addText(QStringLiteral("Letter Topic:"), LET::LetterTopic);
    addText(QStringLiteral("Dear Sir:"), LET::DEAR_SIR);
    addHint(QStringLiteral("(Enter e.g. Dear Sir; Dear Peter; Sir; Dear Joanne etc.)"));
    addText(QStringLiteral("Heading:"), LET::HEADING);
    addHint(QStringLiteral("(This will appear in bold as the heading of the letter)"));
    addMemo(QStringLiteral("Letter Body:"), LET::LETTERMEMO);
    addHint(QStringLiteral("The letter itself in memo format"));
    newColumn();
    addText(QStringLiteral("Addressee:"), LET::ADDRESSEE);
    addHint(QStringLiteral("To whom the letter goes"));
    addText(QStringLiteral("Address 1:"), LET::ADDRESSLINE1);
    addHint(QStringLiteral("First address line"));
    addText(QStringLiteral("Address 2:"), LET::ADDRESSLINE2);
    addHint(QStringLiteral("Second address line"));
    addText(QStringLiteral("Town:"), LET::TOWN);
    addText(QStringLiteral("P\\Code:"), LET::PCODE);
    addHint(QStringLiteral("Postal Code"));
}

Status UpdateLetters::write(Database& db, Request how, Record& r) {
    if (how != Request::Insert) return UpdateForm::write(db, how, r);
    // Numbered inside the write's own transaction, so two windows adding letters at once
    // cannot be given the same number.
    Record stored = r;
    Transaction tx(db);
    // If the transaction cannot start, its status is returned and nothing is written.
    if (!tx.status().ok()) return tx.status();
    // Zeroing the field before RecordRules::letter means any number carried in the form is not
    // kept.
    stored.set(LET::Autonumberfield, 0);
    Status st = RecordRules::letter(db, stored);
    // Each failure returns before commit, so the transaction is never committed with part of the
    // work.
    if (!st.ok()) return st;
    if (!(st = db.insert(stored)).ok()) return st;
    if (!(st = tx.commit()).ok()) return st;
    // r is replaced only after the commit. On any failure, the form's record keeps what the user
    // typed, without the new number.
    r = stored;
    return Status();
}
