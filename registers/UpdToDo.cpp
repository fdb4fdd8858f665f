#include "UpdToDo.h"
#include "RegisterViews.h"

FormDefinition UpdToDo::definition() {
    return {QStringLiteral("UpdToDo"), QStringLiteral("Form ToDo"), QStringLiteral("View Record"), QStringLiteral("Task Record Will Be Added"),
            QStringLiteral("Task Record Will Be Changed"), QStringLiteral("HelpUpdateToDo"), TableId::TODO};
}

UpdToDo::UpdToDo(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addHeading(QStringLiteral("What to do or remember"));
    addNumber(QStringLiteral("&Number:"), TOD::NUMBER, QStringLiteral("@N_12"));
    addDate(QStringLiteral("&Date:"), TOD::Date);
    addHint(QStringLiteral("(Use the date YYYY MM DD eg 20140712)"));
    addMemo(QStringLiteral("&What to do:"), TOD::WhatToDo);
}

void UpdToDo::primeRecord(Record& r) { r.set(TOD::NUMBER, RegisterViews::nextNumber(TOD::NUMBER)); }

bool UpdToDo::beforeSave(Record& r) {
    // Day 0 of the count is a Sunday, so the weekday follows from the date alone; no date, no day.
    r.set(TOD::DayOfWeek, r.get(TOD::Date).weekdayName());
    return true;
}
