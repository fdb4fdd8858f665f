/*
 * Drives the Defaults browse and its UpdDefaults form through their widgets. The form is handled
 * in a callback registered with Gui::whenShown before the click that opens it, and the file dialog
 * is handled the same way inside that callback. After the form is accepted, the reloaded record is
 * checked. Closing the browse and answering No to the restart question then shows that the globals
 * change only when ParishSettings copies them again.
 */
#include "core/Base.h"
#include "core/Globals.h"
#include "Gui.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "TestData.h"
#include "admin/Defaults.h"
#include "admin/ParishSettings.h"
#include "admin/UpdDefaults.h"
#include "core/platform/Platform.h"
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The setup screens: the settings browse and its form, the picture chooser, and settings that
// reach the globals only at the next log-in.
class TestSetup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void changeThroughTheForm();

private:
    // Select-all and Backspace empty the entry through keys before the new text is typed.
    static void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    // The cast gives null if the field's editor is not a line edit.
    static QLineEdit* entry(UpdateForm& f, const FieldRef& field) { return qobject_cast<QLineEdit*>(f.editor(field)->widget()); }

    QTemporaryDir m_dir;
    std::unique_ptr<IniManager> m_ini;
    int m_restarts = 0;
};

void TestSetup::initTestCase() {
    // The temporary folder becomes the current folder for the whole test case; it also holds the
    // INI and the picture.
    QDir::setCurrent(m_dir.path());
    m_ini = std::make_unique<IniManager>(m_dir.filePath(QStringLiteral("Vesperon.INI")));
    BASE::context().adopt(nullptr, m_ini.get());
    Platform::setRestartHandler([this] { ++m_restarts; });
}

void TestSetup::changeThroughTheForm() {
    TestData data;
    Database& db = data.db();
    Record d = Query(db, TableId::DEFAULTS).fetch().front();
    d.set(DEF::PARISHNAME, QStringLiteral("St Mary's Parish"));
    d.set(DEF::ADDRESS1, QStringLiteral("1 Church Street"));
    d.set(DEF::EMAILPASSWORD, QStringLiteral("mail-secret"));
    d.set(DEF::UIFTHRESHOLD, Money::fromCents(1486632));
    QVERIFY(db.update(d).ok());
    // Copied now, so the globals hold the old address before the form changes it; the check after
    // Close relies on this.
    QVERIFY(ParishSettings::copyToGlobals(db).ok());

    // An empty file, made so the chooser has an existing file to pick.
    QFile picture(m_dir.filePath(QStringLiteral("church.png")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.close();
    const QString address45 = QStringLiteral("Corner of Church Street and Long Lane, Extens");

    auto* w = new Defaults;
    QVERIFY(Gui::showActive(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("Setup"));
    QCOMPARE(w->list()->table()->model()->index(0, 0).data().toString(), QStringLiteral("St Mary's Parish"));
    QStringList details;
    // Each label with a buddy gives its text joined to the entry's text, such as "Address1:1
    // Church Street".
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy()) details << l->text() + qobject_cast<QLineEdit*>(l->buddy())->text();
    QVERIFY(details.contains(QStringLiteral("Address1:1 Church Street")));
    // 1486632 cents are shown as R14,866.32.
    QVERIFY(details.contains(QStringLiteral("UIF Threshold pm:R14,866.32")));
    // The email password appears in no detail entry.
    QVERIFY(!details.join(QString()).contains(QLatin1String("mail-secret")));
    // The browse offers no Insert or Delete button, so button returns null for both.
    QVERIFY(!w->button(QStringLiteral("&Insert")));
    QVERIFY(!w->button(QStringLiteral("&Delete")));

    // Registered before the Change click, because the form is shown within that click.
    Gui::whenShown<UpdDefaults>([&](UpdDefaults* f) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Edit Setup"));
        QCOMPARE(entry(*f, DEF::EMAILPASSWORD)->echoMode(), QLineEdit::Password);
        type(entry(*f, DEF::ADDRESS1), address45);
        for (QRadioButton* b : static_cast<OptionEditor*>(f->editor(DEF::XTERNALDRIVE))->group()->findChildren<QRadioButton*>())
            if (b->text() == QLatin1String("F")) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        Gui::whenShown<QFileDialog>([&](QFileDialog* dialog) {
            QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("All Files (*.*)")});
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QTest::keyClicks(name, picture.fileName());
            QTest::keyClick(name, Qt::Key_Return);
            // Rejected if Return did not close it, so that an open dialog cannot hold up the test.
            if (dialog->isVisible()) dialog->reject();
        });
        f->chooseImage();
        // Both sides are compared with forward slashes, since the entry may hold native
        // separators.
        QCOMPARE(QDir::fromNativeSeparators(entry(*f, DEF::PARISHIMAGEPATH)->text()), QFileInfo(picture).absoluteFilePath());
        QTest::mouseClick(f->acceptButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w->button(QStringLiteral("&Change")), Qt::LeftButton);

    QVERIFY(db.reload(d).ok());
    QCOMPARE(d.get(DEF::ADDRESS1), address45);   // whole in the table
    QCOMPARE(d.get(DEF::XTERNALDRIVE), QStringLiteral("F"));
    QCOMPARE(QDir::fromNativeSeparators(d.get(DEF::PARISHIMAGEPATH)), QFileInfo(picture).absoluteFilePath());
    QCOMPARE(d.get(DEF::EMAILPASSWORD), QStringLiteral("mail-secret"));   // untouched, though never shown
    QCOMPARE(d.get(DEF::UIFTHRESHOLD).cents(), qint64(1486632));

    // Answering No leaves the old settings in force ...
    MessageRecorder messages;
    // The recorder answers No to the next question.
    messages.answer(Messages::No);
    QTest::mouseClick(w->button(QStringLiteral("&Close")), Qt::LeftButton);
    QCOMPARE(messages.lastCaption(), QStringLiteral("Restart System"));
    QVERIFY(messages.lastText().startsWith(QLatin1String("After you have updated the Default Settings you have to restart")));
    // With No there is no restart, and the global keeps the address copied before the form.
    QCOMPARE(m_restarts, 0);
    QCOMPARE(GLO.ADDRESS1, QStringLiteral("1 Church Street"));
    // ... until the next log-in, which takes the first 30 characters.
    QVERIFY(ParishSettings::copyToGlobals(db).ok());
    QCOMPARE(GLO.ADDRESS1, address45.left(30));
    // The drive chosen in the form reaches its global only through this copy.
    QCOMPARE(GLO.XTERNALDRIVE, QStringLiteral("F"));
}

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
