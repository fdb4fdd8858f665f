/*
 * Lays out the godparent form with three text fields over GPARENTS and overrides write so that
 * accepting the form stores nothing.
 */
#include "UpdateGParents.h"

FormDefinition UpdateGParents::definition() {
    return {QStringLiteral("UpdateGParents"), QStringLiteral("Form GParents"), QStringLiteral("View Record"), QStringLiteral("Record Will Be Added"),
            QStringLiteral("Record Will Be Changed"), QStringLiteral("HelpUpdateGodParents"), TableId::GPARENTS};
}

UpdateGParents::UpdateGParents(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addText(QStringLiteral("&Surname:"), GPA::SURNAME);
    addText(QStringLiteral("&Name:"), GPA::NAME);
    addText(QStringLiteral("&Relationship:"), GPA::RELATIONSHIP);
}

// The empty Status counts as success, so the form completes with the edits left in the caller's
// record.
Status UpdateGParents::write(Database&, Request, Record&) { return Status(); }
