/*
 * Builds the four status-bar texts from the user's name, the build's version macros, and Picture
 * formats of a date and a time of day.
 */
#include "StatusZones.h"
#include "core/Picture.h"
#include "core/Record.h"

namespace StatusZones {

namespace {
// Seven 9-character slots, indexed by the day serial mod 7 (0 is Sunday).
const QString kWeekdays = QStringLiteral("Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ");
}

QString credit(const QString& userName) {
    return QString(64, QLatin1Char(' ')) + QStringLiteral("Parish administration by the Vesperon developers  -  ") +
           Record::cutText(userName, int(userName.size())) + QStringLiteral(" is logged in");
}

// The major number is padded with zeros to two digits in base 10, so 1 shows as "01" after the
// eight leading blanks.
QString version() { return QStringLiteral("        Version %1").arg(VESPERON_VERSION_MAJOR, 2, 10, QLatin1Char('0')); }

QString release() { return QStringLiteral(VESPERON_VERSION); }

QString date(Date today) {
    // Each name fills a 9-character slot, so Wednesday (3) starts at 27. The slots are padded with
    // blanks, which trimmed removes before the ", " is added.
    const QString weekday = kWeekdays.mid(today.weekday() * 9, 9).trimmed();
    return weekday + QStringLiteral(", ") + Picture(QStringLiteral("D4")).formatDate(today);
}

QString time(qint64 timeOfDay) { return Picture(QStringLiteral("T6")).formatTime(timeOfDay); }

}  // namespace StatusZones
