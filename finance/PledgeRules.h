#pragma once
#include "core/Database.h"
#include <QDeadlineTimer>
#include <functional>

// What is true of every pledge row, whoever writes it, and the auto-enter run.
namespace PledgeRules {

// How the pledge form shows and takes an amount, which the import holds a file's amounts to.
inline const QString kAmountPicture = QStringLiteral("@N_13.2");

// The stored mode of payment is always the parishioner's standing mode (PAR:METHOD); a row whose
// parishioner does not exist is refused.
Status complete(Database& db, Record& pledge);

// "Surname-FirstName", as the pledges window heads its list.
QString heading(const Record& parishioner);

// Pledge rows already dated on that day (before a second auto-enter run).
qint64 rowsOn(Database& db, Date date, Status* status);

// The auto-enter run: every parishioner (inactive ones and zero pledges too) gets a pledge row
// of his promised amount on the date. The caller holds the transaction; step() suits the
// progress window, execute() runs it through.
class MonthlyRun {
public:
    MonthlyRun(Database& db, Date date);
    ~MonthlyRun();
    Status step(const QDeadlineTimer& deadline, bool* finished, double* progress);
    qint64 written() const;

private:
    struct Impl;
    Impl* m;
};

struct Outcome {
    Status status;
    qint64 written = 0;
    bool cancelled = false;
};
// One transaction; progress(percent) returning false stops the run and keeps what was written.
Outcome run(Database& db, Date date, const std::function<bool(int)>& progress = {});

}  // namespace PledgeRules
