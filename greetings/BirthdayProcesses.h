#pragma once
#include <QtGlobal>

class QWidget;

// The four fills as the selection windows run them: one pass with the "Progress..." window,
// whose Cancel drops the pass and leaves no rows. True when the list of run is complete;
// a storage error is reported naming the procedure.
bool GetAllBirthDays(qint64 run, QWidget* parent = nullptr);
bool GetTodaysBirtDays(qint64 run, QWidget* parent = nullptr);
bool GetAllAnniversaries(qint64 run, QWidget* parent = nullptr);
bool GetTodaysAnniversaries(qint64 run, QWidget* parent = nullptr);
