#include "BirthdayFill.h"
#include "BulkCopy.h"
#include "Clock.h"

namespace BirthdayFill {

Result fill(Database& db, Kind kind, qint64 run, const Progress& progress) {
    BulkCopy copy(db, TableId::PARISHN, TableId::BIRTDAYS);
    copy.run(run)
        .field(BDS::Surname, PAR::Surname)
        .field(BDS::FirstName, PAR::FirstName)
        .field(BDS::TelNumber, PAR::TelNumber)
        .field(BDS::CellNumber, PAR::CellNumber)
        .field(BDS::EmailAddress, PAR::EmailAddress);

    const Date today = Clock::today();
    const Cond active = Cond::eq(PAR::Inactive, "");
    switch (kind) {
    case Kind::AllBirthDays:
        // The month is the one written in the day-and-month text, so that the month lists
        // show exactly the birthdays whose text names that month.
        copy.field(BDS::BORNDAY, PAR::BORNDAY)
            .field(BDS::BornString, PAR::Born)
            .part(BDS::BornMonth, PAR::Born, 4, 3)
            .field(BDS::BORNNUMERICMONTH, PAR::BORNNUMERICMONTH)
            .where(active);
        break;
    case Kind::TodaysBirthDays:
        copy.field(BDS::BORNDAY, PAR::BORNDAY)
            .field(BDS::BornString, PAR::Born)
            .where(Cond::eq(PAR::BORNDAY, qint64(today.day())) && Cond::eq(PAR::BORNNUMERICMONTH, qint64(today.month())));
        break;
    case Kind::AllAnniversaries:
        copy.field(BDS::ANNIVERDAY, PAR::WEDANNDAY)
            .field(BDS::AnniverString, PAR::WedAnn)
            .part(BDS::AnniverMonth, PAR::WedAnn, 4, 3)
            .field(BDS::ANNIVERNUMERICMONTH, PAR::WedAnnNumericMonth)
            .where(active);
        break;
    case Kind::TodaysAnniversaries:
        copy.field(BDS::ANNIVERDAY, PAR::WEDANNDAY)
            .field(BDS::AnniverString, PAR::WedAnn)
            .where(Cond::eq(PAR::WEDANNDAY, qint64(today.day())) && Cond::eq(PAR::WedAnnNumericMonth, qint64(today.month())));
        break;
    }

    Result result;
    Transaction tx(db);
    if (!tx.status().ok()) {
        result.status = tx.status();
        return result;
    }
    const BulkCopy::Outcome out = copy.execute(progress);
    if (!out.status.ok() || out.stopped) {
        // The transaction rolls back: no half list is left behind.
        result.status = out.status;
        result.cancelled = out.stopped;
        return result;
    }
    result.status = tx.commit();
    if (result.status.ok()) result.added = out.copied;
    return result;
}

}  // namespace BirthdayFill
