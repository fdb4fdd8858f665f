#include "Gui.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/Query.h"
#include "registers/Corvane.h"
#include "registers/UpdBaptism.h"
#include "registers/UpdConfirmat.h"
#include "registers/UpdContacts.h"
#include "registers/UpdMarriage.h"
#include "registers/UpdToDo.h"
#include "registers/UpdatePostalCodesNew.h"
#include "registers/UpdateSermons.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

// Several windows and workstations on the same records: numbers given at save.
class TestWindowsTogether : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formsOpenTogetherSaveDistinctNumbers_data();
    void formsOpenTogetherSaveDistinctNumbers();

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
}  // namespace
Q_DECLARE_METATYPE(FormMaker)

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
    row("confirmations", maker<UpdConfirmat>(), CON::Number);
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

VESPERON_TEST_BOTH_ENGINES(TestWindowsTogether)
#include "tst_windows_together.moc"
