#pragma once
// The active parishioner browse weighed as a user meets it, on whichever database the process
// is set to: each tab opened in a fresh window, the last row, locator jumps, and the CSV export
// window over the first tab. Shared by the benchmarks of the embedded file and of a server.
#include "core/Database.h"
#include "registers/ActiveParishioners.h"
#include "ui/CsvExportWindow.h"
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace BrowseBench {

// n parishioners, every tenth inactive, in one set-based statement: a million rows in seconds
// rather than minutes.
inline void fillParishioners(Database& db, qint64 n) {
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) "
        "INSERT INTO PARISHN (Number, Title, Surname, FirstName, Born, BORNDAY, BORNMONTH, BORNNUMERICMONTH, TelNumber, CellNumber, "
        "HomeAddress1, Town, PCode, NickName, SecondName, IDNumber, Gender, DATEOFBIRTH, EmailAddress, DateBaptised, WhereBaptised, "
        "Inactive, Tag, ParishionerMemo, _Version) "
        "SELECT i, 'Mr', 'Surname' || ((i * 7919) % 50000), 'First' || ((i * 104729) % 3000), printf('%02d-Mar', i % 28 + 1), i % 28 + 1, 'Mar', "
        "(i % 12) + 1, '021 555 ' || (i % 10000), '082' || (i % 1000000), (i % 300) || ' Long Street', 'Town' || ((i * 31) % 500), '7700', "
        "'Nick', 'Second', 6503215000000 + i, 'Male', '1965/03/21', 'person' || i || '@example.org', 70000 + i % 20000, 'St Mary', "
        "CASE WHEN i % 10 = 0 THEN '>' ELSE '' END, '', 'A memo for parishioner ' || i, 1 FROM n")
                            .arg(n);
    Transaction tx(db);
    if (!db.exec(QStringLiteral("PRAGMA cache_size=-400000")).ok()) qFatal("fill: the cache cannot be set");
    const Status st = db.exec(sql);
    if (!st.ok()) qFatal("fill: %s", qPrintable(st.message()));
    if (!tx.commit().ok()) qFatal("fill: commit failed");
    if (!db.exec(QStringLiteral("PRAGMA cache_size=-65536")).ok()) qFatal("fill: the cache cannot be set back");
}

template <class F>
double ms(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// A figure beside its goal, on one line.
inline void line(const char* what, double value, const char* unit, double goal) {
    std::printf("%-46s %10.1f %-3s goal %7.1f  ratio %5.2f  %s\n", what, value, unit, goal, value / goal, value <= goal ? "met" : "NOT MET");
}

struct Tabs {
    double worstOpen = 0, worstLast = 0;
};

// Opening shows the first tab; each other tab is chosen in a freshly opened window. Each tab's
// figures are printed; false when a tab shows no rows.
inline bool timeTabs(Tabs* out) {
    const BrowseDefinition def = ActiveParishioners::definition();
    for (size_t tab = 0; tab < def.tabs.size(); ++tab) {
        auto* w = new ActiveParishioners;
        w->resize(1000, 700);
        double open = ms([&] { w->show(); });
        if (tab > 0) open = ms([&] { w->selectTab(int(tab)); });
        if (w->list()->isEmpty()) {
            delete w;
            return false;
        }
        const double last = ms([&] { w->list()->last(); });
        out->worstOpen = std::max(out->worstOpen, open);
        out->worstLast = std::max(out->worstLast, last);
        std::printf("  tab %-20s first rows %6.1f ms, last row %6.1f ms\n", qPrintable(BrowseDefinition::plainCaption(def.tabs[tab].caption)), open, last);
        delete w;
    }
    return true;
}

// Each name three times from the top of the surname tab of w; the median of the three counts,
// so that a busy machine's one slow moment does not stand for the jump. The worst is returned.
inline double timeJumps(ActiveParishioners& w) {
    w.selectTab(1);
    const QStringList names = {"Surname1", "Surname25", "Surname3", "Surname4999", "Surname777", "Surname9", "surname42", "Surname2"};
    double worst = 0, sum = 0;
    for (const QString& n : names) {
        std::vector<double> t;
        for (int i = 0; i < 3; ++i) {
            w.list()->first();
            t.push_back(ms([&] { w.list()->locate({n}); }));
        }
        std::sort(t.begin(), t.end());
        worst = std::max(worst, t[1]);
        sum += t[1];
    }
    std::printf("  locator jumps: average %.2f ms over %lld names\n", sum / double(names.size()), qint64(names.size()));
    return worst;
}

// The export window as the user drives it, over the first tab's view, into file: its time in ms.
inline double timeExport(const QString& file, qint64* written, ExportFormat format = ExportFormat::Csv) {
    const BrowseDefinition def = ActiveParishioners::definition();
    return ms([&] {
        CsvExportWindow e(format, BrowseView::ofTab(def.table, def.tabs[0]), def);
        e.fileNameEntry()->setText(file);
        QTimer::singleShot(0, &e, [&e] { e.startExport(); });
        e.exec();
        *written = e.written();
    });
}

}  // namespace BrowseBench
