#include "core/Base.h"
#include "Gui.h"
#include "core/IniManager.h"
#include "TestData.h"
#include "registers/UpdateParishn.h"
#include "registers/UpdateWards.h"
#include "registers/Wards.h"
#include "registers/WardsLookup.h"
#include "ui/BrowseDefinition.h"
#include "ui/Caption.h"
#include "ui/Colours.h"
#include "ui/FocusHighlight.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// What every framework window does: the focus highlight, its geometry in the INI file, where it
// opens, and how its prompts read.
class TestWindowFramework : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void focusHighlightFollowsTheEntry();
    void geometryIsKeptPerProcedure();
    void lookUpOpensOverItsCaller();
    void promptsShowALiteralAmpersand();
    void aCaptionIsGivenToOneButton();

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
    // The size the window took (a style's fonts may keep it wider than asked) is the one kept.
    QSize size;
    {
        Wards w;
        QVERIFY(Gui::showActive(&w));
        w.resize(std::max(512, w.minimumSizeHint().width()), std::max(333, w.minimumSizeHint().height()));
        size = w.size();
        w.close();
    }
    QCOMPARE(ini.fetch(QStringLiteral("Wards"), QStringLiteral("Width")), QString::number(size.width()));
    QCOMPARE(ini.fetch(QStringLiteral("Wards"), QStringLiteral("Height")), QString::number(size.height()));
    Wards again;
    QVERIFY(Gui::showActive(&again));
    QCOMPARE(again.size(), size);
}

void TestWindowFramework::lookUpOpensOverItsCaller() {
    TestData data;
    // A size kept from an earlier use, but no place: it opens over the window that called it.
    IniManager& ini = BASE::context().ini();
    ini.update(QStringLiteral("WardsLookup"), QStringLiteral("Width"), QStringLiteral("320"));
    ini.update(QStringLiteral("WardsLookup"), QStringLiteral("Height"), QStringLiteral("260"));
    QWidget caller;
    caller.setGeometry(260, 160, 480, 400);
    QVERIFY(Gui::showActive(&caller));
    QRect shown;
    Gui::whenShown<WardsLookup>([&](WardsLookup* w) {
        shown = w->frameGeometry();
        w->closeWindow();
    });
    Record ward(TableId::WARDS);
    QVERIFY(!WardsLookup::select(&caller, &ward));
    const QRect room = caller.screen()->availableGeometry();
    QVERIFY(shown.width() < room.width() && shown.height() < room.height());
    // Centred on the caller (give or take its frame), moved no further than needed to stay on
    // the screen.
    QRect expected(QPoint(), shown.size());
    expected.moveCenter(caller.frameGeometry().center());
    expected.moveTopLeft({std::clamp(expected.left(), room.left(), room.right() - expected.width() + 1),
                          std::clamp(expected.top(), room.top(), room.bottom() - expected.height() + 1)});
    QVERIFY2((shown.topLeft() - expected.topLeft()).manhattanLength() <= 8,
             qPrintable(QStringLiteral("at %1,%2, not %3,%4").arg(shown.x()).arg(shown.y()).arg(expected.x()).arg(expected.y())));
}

void TestWindowFramework::promptsShowALiteralAmpersand() {
    TestData data;
    Record person(TableId::PARISHN);
    UpdateParishn form(Request::Insert, person);
    QStringList prompts;
    Gui::runWith(form, [&form] { return form.run(); }, [&] {
        // What Qt shows of a label that names an entry: "&&" as "&", a single "&" underlines.
        for (QLabel* l : form.findChildren<QLabel*>())
            if (l->buddy()) prompts << BrowseDefinition::plainCaption(l->text());
        form.reject();
    });
    QVERIFY2(prompts.contains(QStringLiteral("Birth Day & Month:")), qPrintable(prompts.join(QLatin1Char('|'))));
    QVERIFY(prompts.contains(QStringLiteral("Wed Anniv Day & Month:")));
    // The rule the framework applies to every caption and prompt it sets.
    const std::pair<const char*, const char*> cases[] = {
        {"&Surname:", "&Surname:"},                       // a mnemonic stays one
        {"Birth Day & Month:", "Birth Day && Month:"},    // before a blank: the character itself
        {"Salt && Light", "Salt && Light"},               // already doubled
        {"Tea &", "Tea &&"},                              // at the end
    };
    for (const auto& [text, set] : cases) QCOMPARE(Caption::withLiteralAmpersands(QString::fromLatin1(text)), QString::fromLatin1(set));
}

// Two buttons of one caption, the second found by nobody (the Wards window had two Help
// buttons): the framework refuses the second and hands back the first.
void TestWindowFramework::aCaptionIsGivenToOneButton() {
    TestData data;
    Wards w;
    const auto helps = [&w] {
        int n = 0;
        for (const QPushButton* b : w.findChildren<QPushButton*>()) n += BrowseDefinition::plainCaption(b->text()) == QLatin1String("Help");
        return n;
    };
    QCOMPARE(helps(), 1);
    QPushButton* help = w.button(QStringLiteral("Help"));
    QVERIFY(help);
    QTest::ignoreMessage(QtWarningMsg, "Wards: a second button \"Help\" is refused");
    QCOMPARE(w.addProcedureButton(QStringLiteral("&Help"), {}, QStringLiteral("HelpWards")), help);
    QCOMPARE(helps(), 1);
    QVERIFY(w.addButton(QStringLiteral("Help && Hints"), {}, [] {}) != help);   // a caption of its own is taken
}

QTEST_MAIN(TestWindowFramework)
#include "tst_windowframework.moc"
