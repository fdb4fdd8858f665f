#include "core/Clock.h"
#include <QElapsedTimer>
#include <QMutex>

namespace {
QMutex g_mutex;
Date g_today;
QDateTime g_now;
// Reading the system's date consults the time-zone file each time, which a loop over a
// hundred thousand records feels; the date read is kept for a moment.
constexpr qint64 kKeepSystemDateMs = 1000;
Date g_systemDate;
QElapsedTimer g_systemDateRead;
}  // namespace

Date Clock::today() {
    QMutexLocker lock(&g_mutex);
    if (!g_today.isNull()) return g_today;
    if (g_now.isValid()) return Date::fromQDate(g_now.date());
    if (!g_systemDateRead.isValid() || g_systemDateRead.elapsed() >= kKeepSystemDateMs) {
        g_systemDate = Date::fromQDate(QDate::currentDate());
        g_systemDateRead.start();
    }
    return g_systemDate;
}

QDateTime Clock::now() {
    QMutexLocker lock(&g_mutex);
    if (g_now.isValid()) return g_now;
    QDateTime t = QDateTime::currentDateTime();
    if (!g_today.isNull()) t.setDate(g_today.toQDate());
    return t;
}

qint64 Clock::timeOfDay() {
    const QTime t = now().time();
    return qint64(t.msecsSinceStartOfDay() / 10) + 1;
}

void Clock::setToday(Date d) {
    QMutexLocker lock(&g_mutex);
    g_today = d;
}

void Clock::setNow(const QDateTime& t) {
    QMutexLocker lock(&g_mutex);
    g_now = t;
}
