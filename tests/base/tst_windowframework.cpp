#include "core/Base.h"
#include "Gui.h"
#include "core/IniManager.h"
#include "TestData.h"
#include "registers/UpdateParishn.h"
#include "registers/UpdateWards.h"
#include "registers/Wards.h"
#include "ui/Colours.h"
#include "ui/FocusHighlight.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// What every framework window does: the focus highlight and its geometry in the INI file.
class TestWindowFramework : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void focusHighlightFollowsTheEntry();
    void geometryIsKeptPerProcedure();

private:
    QTemporaryDir m_cwd;
};

void TestWindowFramework::initTestCase() { QDir::setCurrent(m_cwd.path()); }

void TestWindowFramework::focusHighlightFollowsTheEntry() {
    TestData data;
    // A window of the records library and one of the program itself, each with its own colour.
    Record ward(TableId::WARDS);
    UpdateWards library(Request::Insert, ward);
    Record person(TableId::PARISHN);
    UpdateParishn program(Request::Insert, person);
    const std::pair<UpdateForm*, quint32> cases[] = {{&library, Colours::kLibraryHighlight}, {&program, Colours::kProgramHighlight}};
    for (const auto& [form, colour] : cases) {
        Gui::runWith(*form, [form = form] { return form->run(); }, [form = form, colour = colour] {
            QList<QLineEdit*> entries;
            for (FieldEditor* e : form->editors())
                if (auto* l = qobject_cast<QLineEdit*>(e->widget())) entries << l;
            QLineEdit* first = entries[0];
            QLineEdit* second = entries[1];
            const QColor plain = second->palette().color(QPalette::Base);
            first->setFocus();
            QTRY_COMPARE(FocusHighlight::highlighted(), static_cast<QWidget*>(first));
            QCOMPARE(first->palette().color(QPalette::Base), Colours::fromBgr(colour));
            QVERIFY(first->font().bold());
            second->setFocus();
            QTRY_COMPARE(FocusHighlight::highlighted(), static_cast<QWidget*>(second));
            QVERIFY(!first->font().bold());   // its own look back
            QCOMPARE(first->palette().color(QPalette::Base), plain);
            form->acceptButton()->setFocus();   // buttons are never marked
            QTRY_COMPARE(FocusHighlight::highlighted(), static_cast<QWidget*>(nullptr));
            QVERIFY(!second->font().bold());
            form->reject();
        });
    }
}

void TestWindowFramework::geometryIsKeptPerProcedure() {
    TestData data;
    IniManager& ini = BASE::context().ini();
    {
        Wards w;
        QVERIFY(Gui::showActive(&w));
        w.resize(512, 333);
        w.close();
    }
    QCOMPARE(ini.fetch(QStringLiteral("Wards"), QStringLiteral("Width")), QStringLiteral("512"));
    QCOMPARE(ini.fetch(QStringLiteral("Wards"), QStringLiteral("Height")), QStringLiteral("333"));
    Wards again;
    QVERIFY(Gui::showActive(&again));
    QCOMPARE(again.size(), QSize(512, 333));
}

QTEST_MAIN(TestWindowFramework)
#include "tst_windowframework.moc"
