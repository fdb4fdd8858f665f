/*
 * Lays out the task form. Before saving, it passes the record to RecordRules::task. An Invalid
 * status becomes a warning to the user and any other failure goes to the error manager. Only an ok
 * status lets the save go ahead.
 */
#include "UpdToDo.h"
#include "RecordRules.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"

FormDefinition UpdToDo::definition() {
    return {QStringLiteral("UpdToDo"), QStringLiteral("Form ToDo"), QStringLiteral("View Record"), QStringLiteral("Task Record Will Be Added"),
            QStringLiteral("Task Record Will Be Changed"), QStringLiteral("HelpUpdateToDo"), TableId::TODO};
}

UpdToDo::UpdToDo(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addHeading(QStringLiteral("What to do or remember"));
    addNumber(QStringLiteral("&Number:"), TOD::NUMBER, QStringLiteral("@N_12"));
    numberAtSave(TOD::NUMBER);
    addDate(QStringLiteral("&Date:"), TOD::Date);
    addHint(QStringLiteral("(Use the date YYYY MM DD eg 20140712)"));
    addMemo(QStringLiteral("&What to do:"), TOD::WhatToDo);
}

bool UpdToDo::beforeSave(Record& r) {
    Status st;
    Database* db = Database::current(&st);
    if (db) st = RecordRules::task(*db, r);
    // With no database, st keeps the status from Database::current, which is reported unless its
    // code happens to be Invalid.
    if (st.code() == Status::Invalid) Messages::show(QStringLiteral("Task not saved"), st.message(), Messages::Icon::Warning);
    else if (!st.ok()) BASE::context().errors().report(st);
    return st.ok();
}
