/*
 * Sets each field of the seeded settings record and copies the record to the globals through
 * ParishSettings. The globals must then hold the expected cut, while the reloaded record still
 * holds the whole value. A second test inserts another settings record and shows that its name and
 * its hint flag are the ones loaded.
 */
#include "core/Globals.h"
#include "core/Query.h"
#include "TestData.h"
#include "admin/ParishSettings.h"
#include <QTest>

// The parish's settings reach the globals at log-in, each cut to its global's width while the
// table keeps the whole value.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void copiedWithTheirWidths();
    void lastRecordWins();
};

void TestSettings::copiedWithTheirWidths() {
    TestData data;
    Database& db = data.db();
    std::vector<Record> all = Query(db, TableId::DEFAULTS).fetch();
    // TestData seeds exactly one settings record.
    QCOMPARE(int(all.size()), 1);
    Record d = all.front();

    const QString address45 = QStringLiteral("Corner of Church Street and Long Lane, Extens");
    // Forty-five characters, so the ADDRESS1 global keeps only the first 30.
    QCOMPARE(address45.size(), 45);
    // The 12-character prefix plus 188 letters make 200, of which the PARISHIMAGEPATH global keeps
    // 80.
    const QString path200 = QStringLiteral("/srv/parish/") + QString(188, QLatin1Char('p'));
    // Each case holds the field to set, the value, a pointer to the matching member of Globals,
    // and what that global should hold.
    struct Case { TextField field; QString value; QString Globals::*global; QString expected; };
    // Most values fit their globals and come back unchanged. ADDRESS1 and PARISHIMAGEPATH are cut,
    // and so is SMTP_SERVER, from 31 characters to 30, losing its final "e".
    const Case cases[] = {
        {DEF::PARISHNAME, QString(80, QLatin1Char('N')), &Globals::PARISHNAME, QString(80, QLatin1Char('N'))},
        {DEF::ADDRESS1, address45, &Globals::ADDRESS1, address45.left(30)},
        {DEF::ADDRESS2, QStringLiteral("PO Box 17 Parkview"), &Globals::ADDRESS2, QStringLiteral("PO Box 17 Parkview")},
        {DEF::POBOX, QStringLiteral("1234567890"), &Globals::POBOX, QStringLiteral("1234567890")},
        {DEF::TOWN, QStringLiteral("Grahamstown"), &Globals::TOWN, QStringLiteral("Grahamstown")},
        {DEF::PCODE, QStringLiteral("6139"), &Globals::PCODE, QStringLiteral("6139")},
        {DEF::TELNO, QStringLiteral("046 622 1234"), &Globals::TELNUMBER, QStringLiteral("046 622 1234")},
        {DEF::FAXNO, QStringLiteral("046 622 9999"), &Globals::FAXNUMBER, QStringLiteral("046 622 9999")},
        {DEF::SMTP_SERVER, QStringLiteral("smtp.mail.parish-office.example"), &Globals::SMTP_SERVER, QStringLiteral("smtp.mail.parish-office.exampl")},
        {DEF::EMAILADDRESS, QStringLiteral("office@parish.example"), &Globals::EMAILADDRESS, QStringLiteral("office@parish.example")},
        {DEF::EMAILPASSWORD, QStringLiteral("mail secret"), &Globals::EMAILPASSWRD, QStringLiteral("mail secret")},
        {DEF::BACKUPPATH, QStringLiteral("Backup"), &Globals::BACKUPPATH, QStringLiteral("Backup")},
        {DEF::CDDRIVE, QStringLiteral("D"), &Globals::CDDRIVE, QStringLiteral("D")},
        {DEF::XTERNALDRIVE, QStringLiteral("F"), &Globals::XTERNALDRIVE, QStringLiteral("F")},
        {DEF::DATAPATH, QStringLiteral("/srv/parish/data"), &Globals::DATAPATH, QStringLiteral("/srv/parish/data")},
        {DEF::PARISHIMAGEPATH, path200, &Globals::PARISHIMAGEPATH, path200.left(80)},
        {DEF::UIFREGNUMBER, QStringLiteral("U123456789"), &Globals::UIFREGNUMBER, QStringLiteral("U123456789")},
    };
    for (const Case& c : cases) d.set(c.field, c.value);
    // The threshold is a money value rather than text, so it is set and checked apart from the
    // cases: 1486632 cents.
    d.set(DEF::UIFTHRESHOLD, Money::fromCents(1486632));
    QVERIFY(db.update(d).ok());

    QVERIFY(ParishSettings::copyToGlobals(db).ok());
    // Reloaded, so that the comparison reads what the database holds and not the record in memory.
    QVERIFY(db.reload(d).ok());
    for (const Case& c : cases) {
        QCOMPARE(d.get(c.field), c.value);            // the table keeps it whole
        QCOMPARE(GLO.*c.global, c.expected);
    }
    QCOMPARE(GLO.UIFTHRESHOLD.cents(), qint64(1486632));
}

void TestSettings::lastRecordWins() {
    TestData data;
    Database& db = data.db();
    // Inserted after the seeded record. Its parish name and its hidden hint are the values the
    // copy must end with.
    Record second(TableId::DEFAULTS);
    second.set(DEF::PARISHNAME, QStringLiteral("St Columba"));
    second.set(DEF::DONOTDISPLAYPASSWORDHINT, QStringLiteral("Yes"));
    QVERIFY(db.insert(second).ok());
    ParishSettings::Loaded loaded;
    // Loaded reports the hint as hidden, which only the second record says.
    QVERIFY(ParishSettings::copyToGlobals(db, &loaded).ok());
    QCOMPARE(GLO.PARISHNAME, QStringLiteral("St Columba"));
    QVERIFY(loaded.hidePasswordHint);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
