#pragma once
#include "core/BaseExport.h"
#include "core/Date.h"
#include "core/Money.h"
#include <QString>

// The process-wide data every window reads: the parish's particulars (copied from DEFAULTS at
// log-in), the logged-in user and his rights, and what selection windows hand to reports.
// Texts are kept to the widths below; set them through setText() so they are cut alike.
#define VESPERON_GLOBAL_TEXTS(X) \
    X(PARISHNAME, 80) X(ADDRESS1, 30) X(ADDRESS2, 30) X(POBOX, 10) X(TOWN, 30) X(PCODE, 4) \
    X(TELNUMBER, 20) X(FAXNUMBER, 20) X(SMTP_SERVER, 30) X(EMAILADDRESS, 40) X(EMAILPASSWRD, 30) \
    X(BACKUPPATH, 80) X(CDDRIVE, 1) X(XTERNALDRIVE, 1) X(DATAPATH, 80) X(PARISHIMAGEPATH, 80) \
    X(UIFREGNUMBER, 20) \
    X(INNAME, 20) X(INPASSWD, 128) \
    X(BACKUP, 3) X(BANKING, 3) X(BAPTISM, 3) X(BIRTHDAYS, 3) X(CHEQUES, 3) X(CONFIRMATION, 3) \
    X(CONTACTS, 3) X(EXPENSES, 3) X(INCOME, 3) X(LETTERS, 3) X(MARRIAGES, 3) X(PARISHIONERSUSERS, 3) \
    X(PLEDGES, 3) X(SERMONS, 3) X(SETUP, 3) X(STAFF, 3) X(TASKS, 3) X(USERRIGHTS, 3) X(ALLRIGHTS, 3) \
    X(PRINTPARISHIONERS, 3) X(PRINTTASKS, 3) X(PRINTBAPTISMS, 3) X(PRINTCONFIRMATIONS, 3) \
    X(PRINTMARRIAGES, 3) X(PRINTCONTACTS, 3) X(PRINTFINANCIALS, 3) X(PRINTEMPLOYEES, 3) \
    X(PRINTSALARIES, 3) X(PRINTPLEDGES, 3) X(WARDS, 3) X(BANKTRANSACTIONS, 3) X(ACTIVEASSETREGISTER, 3) \
    X(INACTIVEASSETREGSITER, 3) X(PETTYCASH, 3) X(PRINTGENERALLEDGER, 3) X(PRINTTRIALBALANCE, 3) \
    X(DYear, 4) X(Bank, 20) X(TypeAcc, 10) X(AccNo, 20) X(BCode, 6) \
    X(PARISHIONERS, 20) X(PARISHIONEREMAILADDRESS, 40) X(Month, 3) \
    X(EMAILTODAYSBIRTDAYS, 30) X(EMAILSPECIFIC, 30) X(EMAILADDFORALLBIRTHDAYS, 30) \
    X(LETTERFILENAME, 80) X(PDFFILENAME, 150) X(TIFFFILENAME2, 150) X(PATHFORSCAN, 150)

class BASE_EXPORT Globals {
public:
    static Globals& instance();

#define VESPERON_DECLARE_TEXT(name, width) QString name; static constexpr int name##_width = width;
    VESPERON_GLOBAL_TEXTS(VESPERON_DECLARE_TEXT)
#undef VESPERON_DECLARE_TEXT

    Money UIFTHRESHOLD;
    Date StartDate;                  // date range handed to reports and lists
    Date EndDate;
    qint64 LetterNumber = 0;         // LET:Autonumberfield of the highlighted letter
    qint64 BAPTISMNUMBER = 0;
    qint64 ConfirmationNumber = 0;
    qint64 TRAPBRW1SERMONS = 0;
    qint64 UniqueSalaryRecord = 0;

    // Cuts to the width and drops trailing blanks, as every copy into a global does.
    static QString fit(const QString& value, int width);
    bool hasRight(const QString& right) const { return right == QLatin1String("Yes"); }
};

#define GLO (Globals::instance())
#define GLO_SET(name, value) (Globals::instance().name = Globals::fit((value), Globals::name##_width))

// What a form is asked to do, and how it ended.
enum class Request { None, Insert, Change, Delete, Select, View };
enum class Response { None, Completed, Cancelled };
