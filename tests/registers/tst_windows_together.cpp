#include "Gui.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/DataChanges.h"
#include "core/History.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "core/UnitOfWork.h"
#include "registers/Corvane.h"
#include "registers/TaskList.h"
#include "registers/ToDo.h"
#include "registers/UpdBaptism.h"
#include "registers/ConfirmationForm.h"
#include "registers/UpdContacts.h"
#include "registers/UpdMarriage.h"
#include "registers/UpdToDo.h"
#include "registers/UpdatePostalCodesNew.h"
#include "registers/UpdateSermons.h"
#include "ui/ProcessWindow.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

// Several windows and workstations on the same records: numbers given at save, the tables a
// commit changed announced once, browses and forms that learn of another window's save.
class TestWindowsTogether : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formsOpenTogetherSaveDistinctNumbers_data();
    void formsOpenTogetherSaveDistinctNumbers();
    void changesAnnouncedOnceAfterCommit_data();
    void changesAnnouncedOnceAfterCommit();
    void browseRefreshedByAnotherWindowsSave();
    void formToldOfAnotherWindowsSaveKeepsWhatWasTyped();
    void longJobAndScreenWriteKeepTheirOwnTransactions();
    void aJobsWritesAreRecordedAsItsUsers();

private:
    QTemporaryDir m_cwd;
};

namespace {
using FormMaker = std::function<std::unique_ptr<UpdateForm>(Record&)>;

template <class Form>
FormMaker maker() {
    return [](Record& r) { return std::make_unique<Form>(Request::Insert, r); };
}

qint64 shownNumber(UpdateForm& f, const IntField& number) {
    return qobject_cast<QLineEdit*>(f.editor(number)->widget())->text().remove(QLatin1Char(',')).trimmed().toLongLong();
}

// A record as its form needs it to save (a contact must have a name).
Record fresh(TableId table) {
    Record r(table);
    if (table == TableId::TNUM) r.set(TNU::Name, QStringLiteral("Sexton"));
    return r;
}

Record task(Database& db, const QString& what, Date date) {
    Record r(TableId::TODO);
    r.set(TOD::WhatToDo, what);
    r.set(TOD::Date, date);
    if (!db.insert(r).ok()) qFatal("task not stored");
    return r;
}

using Work = std::function<void(Database&)>;
}  // namespace
Q_DECLARE_METATYPE(FormMaker)
Q_DECLARE_METATYPE(Work)

void TestWindowsTogether::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    Corvane::INIT(nullptr, nullptr);
}

void TestWindowsTogether::formsOpenTogetherSaveDistinctNumbers_data() {
    QTest::addColumn<FormMaker>("form");
    QTest::addColumn<int>("field");   // the table's record number, by index
    QTest::addColumn<int>("table");
    auto row = [](const char* name, FormMaker m, const IntField& f) { QTest::newRow(name) << m << f.index << int(f.table); };
    row("to-do", maker<UpdToDo>(), TOD::NUMBER);
    row("contacts", maker<UpdContacts>(), TNU::NUMBER);
    row("postal codes", maker<UpdatePostalCodesNew>(), PSC::RECNO);
    row("sermons", maker<UpdateSermons>(), SER::Number);
    row("marriages", maker<UpdMarriage>(), MAR::NUMBER);
    row("confirmations", maker<ConfirmationForm>(), CON::Number);
    row("baptisms", maker<UpdBaptism>(), BAP::NUMBER);
}

// Two forms opened at once show the same provisional number; meanwhile another workstation
// saves first. Each save is numbered in the storage layer's lock: three records, three numbers.
void TestWindowsTogether::formsOpenTogetherSaveDistinctNumbers() {
    QFETCH(FormMaker, form);
    QFETCH(int, field);
    QFETCH(int, table);
    const IntField number{{TableId(table), field}};
    TestData data;
    Status st;
    std::unique_ptr<Database> workstation = Database::open(data.location(), Database::Open::Existing, &st);
    QVERIFY2(workstation, qPrintable(st.message()));
    // Some tables come with records (the postal codes): numbers go on after theirs.
    const qint64 next = data.db().provisionalNumber(number.table, &st);
    QVERIFY(st.ok());
    const qint64 before = Query(data.db(), number.table).count(&st);

    Record first = fresh(number.table);
    Record second = fresh(number.table);
    Record elsewhere = fresh(number.table);
    std::unique_ptr<UpdateForm> a = form(first);
    qint64 shownA = 0, shownB = 0;
    Response savedB = Response::Cancelled;
    const Response savedA = Gui::runWith(*a, [&] { return a->run(); }, [&] {
        shownA = shownNumber(*a, number);
        std::unique_ptr<UpdateForm> b = form(second);
        savedB = Gui::runWith(*b, [&] { return b->run(); }, [&] {
            shownB = shownNumber(*b, number);
            if (!workstation->insert(elsewhere).ok()) return;
            QTest::mouseClick(b->acceptButton(), Qt::LeftButton);
        });
        QTest::mouseClick(a->acceptButton(), Qt::LeftButton);
    });
    QCOMPARE(shownA, next);
    QCOMPARE(shownB, next);
    QCOMPARE(elsewhere.get(number), next);
    QCOMPARE(savedB, Response::Completed);
    QCOMPARE(savedA, Response::Completed);
    QCOMPARE(second.get(number), next + 1);
    QCOMPARE(first.get(number), next + 2);
    QCOMPARE(Query(data.db(), number.table).count(&st), before + 3);
    QCOMPARE(Query(data.db(), number.table).where(Cond::ge(number, next)).count(&st), qint64(3));
}

void TestWindowsTogether::changesAnnouncedOnceAfterCommit_data() {
    QTest::addColumn<Work>("work");
    QTest::addColumn<QList<TableId>>("announced");   // empty: nothing announced
    auto contact = [](Database& db) {
        Record c = fresh(TableId::TNUM);
        QVERIFY(db.insert(c).ok());
    };
    QTest::newRow("a write on its own") << Work([](Database& db) { task(db, QStringLiteral("Ring"), Date()); }) << QList<TableId>{TableId::TODO};
    QTest::newRow("one transaction over two tables") << Work([=](Database& db) {
        Transaction tx(db);
        Record t = task(db, QStringLiteral("Ring"), Date());
        task(db, QStringLiteral("Write"), Date());
        contact(db);
        t.set(TOD::WhatToDo, QStringLiteral("Ring twice"));
        QVERIFY(db.update(t).ok());
        QVERIFY(tx.commit().ok());
    }) << QList<TableId>{TableId::TODO, TableId::TNUM};
    QTest::newRow("rolled back") << Work([=](Database& db) {
        Transaction tx(db);
        task(db, QStringLiteral("Ring"), Date());
        contact(db);
    }) << QList<TableId>{};
    QTest::newRow("an inner level rolled back") << Work([=](Database& db) {
        Transaction tx(db);
        contact(db);
        {
            Transaction inner(db);
            task(db, QStringLiteral("Ring"), Date());
            QVERIFY(inner.rollback().ok());
        }
        QVERIFY(tx.commit().ok());
    }) << QList<TableId>{TableId::TNUM};
    QTest::newRow("a change refused") << Work([](Database& db) {
        Record t = task(db, QStringLiteral("Ring"), Date());
        Record stale = t;
        QVERIFY(db.update(t).ok());
        QSignalSpy later(&DataChanges::instance(), &DataChanges::committed);
        QCOMPARE(db.update(stale).code(), Status::Conflict);
        QCOMPARE(later.count(), 0);
    }) << QList<TableId>{TableId::TODO};
}

void TestWindowsTogether::changesAnnouncedOnceAfterCommit() {
    QFETCH(Work, work);
    QFETCH(QList<TableId>, announced);
    TestData data;
    QSignalSpy spy(&DataChanges::instance(), &DataChanges::committed);
    work(data.db());
    if (QTest::currentTestFailed()) return;
    if (announced.isEmpty()) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    // The refused change's case announces its two earlier writes; every other case once.
    QList<TableId> heard;
    for (const QList<QVariant>& args : std::as_const(spy))
        for (TableId t : args.at(0).value<QList<TableId>>())
            if (!heard.contains(t)) heard << t;
    QCOMPARE(spy.count(), QTest::currentDataTag() == QLatin1String("a change refused") ? 2 : 1);
    std::sort(heard.begin(), heard.end());
    std::sort(announced.begin(), announced.end());
    QCOMPARE(heard, announced);
}

// Another window saves while the list is open: the list shows it without being asked, and the
// highlight stays on the record the user had.
void TestWindowsTogether::browseRefreshedByAnotherWindowsSave() {
    TestData data;
    Database& db = data.db();
    for (int day = 1; day <= 3; ++day) task(db, QStringLiteral("Task %1").arg(day), Date::fromYmd(2024, 5, day * 2));
    TaskList w(ToDo::definition());
    QVERIFY(Gui::showActive(&w));
    w.list()->setCurrentRow(1);
    QVERIFY(w.current());
    const qint64 had = w.current()->rowId();
    QCOMPARE(w.list()->rows().size(), size_t(3));

    Record added = fresh(TableId::TODO);
    added.set(TOD::Date, Date::fromYmd(2024, 5, 1));
    UpdToDo form(Request::Insert, added);
    QCOMPARE(Gui::runWith(form, [&] { return form.run(); }, [&] { QTest::mouseClick(form.acceptButton(), Qt::LeftButton); }), Response::Completed);
    QTRY_COMPARE(w.list()->rows().size(), size_t(4));
    QVERIFY(w.current());
    QCOMPARE(w.current()->rowId(), had);

    // A change another window saves shows in place.
    Record second = *w.current();
    second.set(TOD::WhatToDo, QStringLiteral("Changed elsewhere"));
    QVERIFY(db.update(second).ok());
    QTRY_COMPARE(w.current()->get(TOD::WhatToDo), QStringLiteral("Changed elsewhere"));
}

// A form open on a record hears at once that another window saved it; what the user typed stays,
// and the save over it is still the user's choice.
void TestWindowsTogether::formToldOfAnotherWindowsSaveKeepsWhatWasTyped() {
    TestData data;
    Database& db = data.db();
    MessageRecorder messages;
    Record r = task(db, QStringLiteral("Order candles"), Date::fromYmd(2024, 5, 2));
    Record elsewhere = r;
    UpdToDo form(Request::Change, r);
    const Response saved = Gui::runWith(form, [&] { return form.run(); }, [&] {
        auto* memo = qobject_cast<QPlainTextEdit*>(form.editor(TOD::WhatToDo)->widget());
        QVERIFY(memo);
        memo->setPlainText(QStringLiteral("Order candles and oil"));
        elsewhere.set(TOD::WhatToDo, QStringLiteral("Order wine"));
        QVERIFY(db.update(elsewhere).ok());
        QTRY_COMPARE(messages.shown().size(), 1);
        QVERIFY2(messages.lastText().contains(QStringLiteral("changed by another user or window")), qPrintable(messages.lastText()));
        QCOMPARE(memo->toPlainText(), QStringLiteral("Order candles and oil"));
        QVERIFY(!form.acceptForm());   // refused once, saying so
        QCOMPARE(messages.shown().size(), 2);
        QVERIFY(form.acceptForm());
    });
    QCOMPARE(saved, Response::Completed);
    QVERIFY(db.reload(r).ok());
    QCOMPARE(r.get(TOD::WhatToDo), QStringLiteral("Order candles and oil"));
}

// A long job holds its transaction while its progress window runs; a screen that saves meanwhile
// must neither land in it (undone if the job fails, unseen until it ends) nor hold it open.
void TestWindowsTogether::longJobAndScreenWriteKeepTheirOwnTransactions() {
    TestData data;
    Database& screens = data.db();
    for (int day = 1; day <= 3; ++day) task(screens, QStringLiteral("Task %1").arg(day), Date::fromYmd(2024, 5, day));
    Status st;
    std::unique_ptr<Database> workstation = Database::open(data.location(), Database::Open::Existing, &st);
    QVERIFY2(workstation, qPrintable(st.message()));
    const bool server = TestData::engine() == Database::Engine::Server;
    bool screensInJob = true, screenSaved = false;
    qint64 contactsSeen = -1, doneSeen = -1;
    RecordProcess job(TableId::TODO, [&](Record& r) {
        if (contactsSeen < 0) {
            screensInJob = screens.inTransaction();
            // The embedded file takes one writer at a time: there a screen's save waits for the job.
            if (server) {
                Record c = fresh(TableId::TNUM);
                screenSaved = screens.insert(c).ok();
            }
            contactsSeen = Query(*workstation, TableId::TNUM).count(&st);
            doneSeen = Query(*workstation, TableId::TODO).where(Cond::eq(TOD::Done, ">")).count(&st);
        }
        r.set(TOD::Done, QStringLiteral(">"));
        return true;
    });
    const RecordProcess::Result result = job.run(nullptr);
    QVERIFY2(result.status.ok(), qPrintable(result.status.message()));
    QCOMPARE(result.written, qint64(3));
    QVERIFY(!screensInJob);
    QVERIFY(st.ok());
    QCOMPARE(doneSeen, qint64(0));   // the job's work is its own until it commits
    if (server) {
        QVERIFY(screenSaved);
        QCOMPARE(contactsSeen, qint64(1));   // the screen's save stood on its own at once
    }
    QCOMPARE(Query(*workstation, TableId::TODO).where(Cond::eq(TOD::Done, ">")).count(), qint64(3));
}

// The history's author of a job's writes is the user the job was given, whatever the process-wide
// name says by the time it writes; the screens' writes keep theirs.
void TestWindowsTogether::aJobsWritesAreRecordedAsItsUsers() {
    TestData data;
    History::setUser(QStringLiteral("secretary"));
    Status st;
    const std::unique_ptr<UnitOfWork> job = UnitOfWork::ownConnection(QStringLiteral("treasurer"), &st);
    QVERIFY2(job, qPrintable(st.message()));
    const Record byJob = task(job->db(), QStringLiteral("Post the month"), Date());
    const Record byScreen = task(data.db(), QStringLiteral("Ring"), Date());
    History::setUser(QString());
    auto author = [&](const Record& r) {
        History::Filter f;
        f.table = QStringLiteral("TODO");
        f.recordId = r.rowId();
        QList<History::Entry> entries;
        const Status read = History::read(data.db(), f, &entries);
        return read.ok() && entries.size() == 1 ? entries.front().user : read.message();
    };
    QCOMPARE(author(byJob), QStringLiteral("treasurer"));
    QCOMPARE(author(byScreen), QStringLiteral("secretary"));
}

VESPERON_TEST_BOTH_ENGINES(TestWindowsTogether)
#include "tst_windows_together.moc"
