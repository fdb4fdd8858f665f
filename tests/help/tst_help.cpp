// The help windows, the about box, the placeholder and the manual viewer: each screen's help
// button and F1 open the window written for it, with its exact heading; any click or turning
// away closes it; it reopens where it was left.
#include "Gui.h"
#include "TestData.h"
#include "admin/UpdDefaults.h"
#include "admin/UpdPassword.h"
#include "admin/UpdateManagers.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "finance/GetGLDateRange.h"
#include "finance/GetTBDateRange.h"
#include "finance/SalaryForm.h"
#include "finance/StaffForm.h"
#include "finance/UpdAssetRegister.h"
#include "finance/UpdBankAccs.h"
#include "finance/UpdChartOfAccounts.h"
#include "finance/UpdPettyCash.h"
#include "finance/UpdateBankTransactions.h"
#include "finance/UpdateBanking.h"
#include "finance/UpdateCheques.h"
#include "finance/UpdateExpenses.h"
#include "finance/UpdateIncome.h"
#include "help/AboutBox.h"
#include "help/HelpTopics.h"
#include "help/HelpWindow.h"
#include "help/ManualViewer.h"
#include "registers/Corvane.h"
#include "registers/UpdBaptism.h"
#include "registers/ConfirmationForm.h"
#include "registers/UpdContacts.h"
#include "registers/UpdMarriage.h"
#include "registers/UpdToDo.h"
#include "registers/UpdateGParents.h"
#include "registers/UpdateLetters.h"
#include "registers/UpdateParishn.h"
#include "registers/UpdatePostalCodesNew.h"
#include "registers/UpdateSermons.h"
#include "ui/FieldEditor.h"
#include "ui/UpdateForm.h"
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {
// The rule line is compared as a whole line, middle dot and spacing included, against the lines of
// each UPDATE help window.
const QString kDateRule = QStringLiteral("· Dates are captured as YYYY MM DD To capture 20th May 2015 enter 20150520");

// openHelp collects every visible help window among the top-level widgets. Callers check its size,
// so exactly one open window is what counts as success.
QList<HelpWindow*> openHelp() {
    QList<HelpWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(w); h && h->isVisible()) out << h;
    return out;
}

// After closing every visible top-level window, pending events are processed so that work
// triggered by the closes is finished before the next test starts.
void closeAll() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->close();
    QApplication::processEvents();
}

// The mnemonic ampersand is ignored, so "&Help" matches. The first such button is returned, or
// nullptr when there is none.
QPushButton* helpButton(QWidget* w) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QLatin1String("Help")) return b;
    return nullptr;
}

// Presses F1 in the window and returns the help window that came up, if one did.
HelpWindow* pressF1(QWidget* window) {
    // If the window cannot be made active, pressF1 returns nullptr at once and the caller's check
    // fails.
    if (!Gui::showActive(window)) return nullptr;
    // The key goes to the focused child, where a user's key press would land, and to the window
    // itself only when nothing inside has focus.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_F1);
    QApplication::processEvents();
    const QList<HelpWindow*> open = openHelp();
    // nullptr is returned both when no help window opened and when more than one did, so a stray
    // second window fails the caller too.
    return open.size() == 1 ? open.first() : nullptr;
}
}  // namespace

class TestHelp : public QObject {
    Q_OBJECT

private:
    // m_cwd is the temporary folder made current for the whole run. It holds the settings file and
    // the manual written by the viewer test.
    QTemporaryDir m_cwd;
    // m_ini is the settings file that help windows, the about box and the viewer store their
    // positions in; tests read it back after closing them.
    std::unique_ptr<IniManager> m_ini;
    // m_data is a fresh test database for each test, created in init and dropped in cleanup.
    std::unique_ptr<TestData> m_data;

private slots:
    void initTestCase();
    void init() { m_data = std::make_unique<TestData>(); }
    // Windows are closed before the data goes, so no window outlives the database it was showing.
    void cleanup() {
        closeAll();
        m_data.reset();
    }

    void everyWindowHasItsHeading_data();
    void everyWindowHasItsHeading();
    void screensOpenTheirHelpWithButtonAndF1_data();
    void screensOpenTheirHelpWithButtonAndF1();
    void formsOpenTheirHelpWithF1_data();
    void formsOpenTheirHelpWithF1();
    void ledgerDateWindowsOpenTheirHelpWithF1();
    void anyClickOrTurningAwayCloses_data();
    void anyClickOrTurningAwayCloses();
    void reopensWhereItWasClosed();
    void aboutBox();
    void helpMainSaysItIsNotThereYet();
    void viewerShowsTheManualUnderItsToolbar();
};

void TestHelp::initTestCase() {
    // The folder is made current first, because the settings file and the viewer's manual are
    // found relative to it.
    QVERIFY(QDir::setCurrent(m_cwd.path()));
    m_ini = std::make_unique<IniManager>(m_cwd.filePath(QStringLiteral("Vesperon.INI")));
    // Corvane is initialised with the test's settings file, so positions saved by the windows land
    // where the tests look.
    Corvane::INIT(nullptr, m_ini.get());
    // If the help topics failed to load, the run stops here with the loader's own error text.
    QVERIFY2(HelpTopics::error().isEmpty(), qPrintable(HelpTopics::error()));
}

// The headings as the screens' users know them, spelled as they always were (trailing blank,
// "REISTER" and the orphan's borrowed heading included).
void TestHelp::everyWindowHasItsHeading_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("heading");
    const char* const rows[][2] = {
        {"HELPACTIVEPARS", "HELP ON THE ACTIVE PARISHIONER WINDOW"},
        {"HELPUPDATEPARISHIONERS", "HELP UPDATE PARISHIONERS"},
        {"HELPINACTIVEPARISHIONERS", "HELP ON THE INACTIVE PARISHIONERS WINDOW"},
        {"HELPFAMILIES", "HELP ON THE FAMILIES WINDOW"},
        {"HELPWARDS", "HELP ON THE WARDS WINDOW"},
        {"HELPBAPTISMS", "HELP ON THE BAPTISMS WINDOW"},
        {"HELPUPDATEBAPTISMS", "HELP UPDATE BAPTISMS "},
        {"HELPUPDATEGODPARENTS", "HELP UPDATE GOD PARENTS"},
        {"HELPCONFIRMATIONS", "HELP ON THE CONFIRMATIONS WINDOW"},
        {"HELPUPDATECONFIRMATIONS", "HELP UPDATE CONFIRMATIONS"},
        {"HELPMARRIAGES", "HELP ON THE MARRIAGES WINDOW"},
        {"HELPUPDATEMARRIAGES", "HELP UPDATE MARRIAGES"},
        {"HELPSERMONS", "HELP ON THE SERMONS WINDOW"},
        {"HELPUPDATESERMONS", "HELP UPDATE SERMONS"},
        {"HELPTODO", "HELP ON THE TO DO WINDOW"},
        {"HELPUPDATETODO", "HELP UPDATE TASKS"},
        {"HELPMANAGERS", "HELP ON THE MANAGERS WINDOW"},
        {"HELPUPDATEMANAGERS", "HELP ON THE UPDATE MANAGERS WINDOW"},
        {"HELPCONTACTS", "HELP ON THE CONTACTS WINDOW"},
        {"HELPUPDATECONTACTS", "HELP ON THE UPDATE CONTACTS WINDOW"},
        {"HELPLETTERS", "HELP ON THE LETTERS WINDOW"},
        {"HELPUPDATELETTERS", "HELP ON THE UPDATE LETTERS WINDOW"},
        {"HELPPOSTALODESX", "HELP ON THE SA POSTAL CODES WINDOW"},
        {"HEPUPDATEPOSTALCODESX", "HELP ON THE UPDATE POSTAL CODES WINDOW"},
        {"HELPCHARTOFACCOUNTS", "HELP ON THE CHART OF ACCOUNTS WINDOW"},
        {"HELPUPDATEGLDESCRIPTION", "HELP ON THE UPDATE CHART OF ACCOUNTS"},
        {"HELPGENERALLEDGER", "HELP ON THE GENERAL LEDGER WINDOW"},
        {"HELPTRIALBALANCEDATERANGEANDOPENINGS", "HELP TRIAL BALANCE DATES AND BALANCES"},
        {"HELPTRIALBALANCEWINDOW", "HELP TRIAL BALANCE WINDOW"},
        {"HELPCHEQUES", "HELP ON THE CHEQUES WINDOW"},
        {"HELPUPDATECHEQUES", "HELP UPDATE CHEQUES"},
        {"HELPEXPENSES", "HELP ON THE EXPENSES WINDOW"},
        {"HELPUPDATEEXPENSES", "HELP UPDATE EXPENSES"},
        {"HELPINCOME", "HELP ON THE INCOME WINDOW"},
        {"HELPUPDATEINCOME", "HELP UPDATE INCOME"},
        {"HELPMONEYBANKED", "HELP ON THE MONEY BANKED WINDOW"},
        {"HELPUPDATEBANKING", "HELP UPDATE BANKING"},
        {"HELPACTIVESTAFF", "HELP ON THE ACTIVE STAFF WINDOW"},
        {"HELPUPDATESTAFF", "HELP UPDATE STAFF"},
        {"HELPUPDATESALARIES", "HELP UPDATE SALARIES"},
        {"HELPPETTYCASH", "HELP ON THE PETTY CASH WINDOW"},
        {"HELPUPDATEPETTYCASH", "HELP UPDATE PETTY CASH"},
        {"HELPBANKACOUNTSANDTRANSACTIONS", "HELP ON THE BANKS AND TRANSACTIONS WINDOW"},
        {"HELPUPDATEBANKS", "HELP UPDATE BANKS AND ACCOUNT NUMBERS WINDOW"},
        {"HELPUPDATEBANKTRANSACTIONS", "HELP ON THE UPDATE BANK TRANSACTIONS WINDOW"},
        {"HELPASSETREGISTER", "HELP ON THE ASSET REGISTER WINDOW"},
        {"HELPUPDATEASSETREGISTER", "HELP UPDATE ASSET REISTER"},
        {"HELPASSETREGISTERDISPOSED", "HELP ON THE ASSET REGISTER DISPOSED OF WINDOW (Inactive records)"},
        {"HELPUPDASSETREGISTERDISPOSED", "HELP UPDATE CHEQUES"},
        {"HELPSETUP", "HELP ON THE SETUP WINDOW"},
        {"HELPUPDATESETUP", "HELP UPDATE SETUP"},
        {"HELPUSERS", "HELP ON THE USERS WINDOW"},
        {"HELPUPDATEUSERS", "HELP UPDATE USERS"},
        {"HELPGIVING", "HELP ON THE GIVING STATEMENTS + RECEIPTS WINDOW"},
        {"HELPISSUEDRECEIPTS", "HELP ON THE ISSUED RECEIPTS WINDOW"},
        {"HELPDONORMAIL", "HELP ON THE E-MAIL TO DONORS WINDOW"},
    };
    // Each row is named after the procedure it starts.
    for (const auto& r : rows) QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    // Because the counts must match, a topic added without a row here fails the data function.
    QCOMPARE(int(HelpTopics::all().size()), int(std::size(rows)));   // no window beyond those
}

void TestHelp::everyWindowHasItsHeading() {
    QFETCH(QString, procedure);
    QFETCH(QString, heading);
    const HelpTopic* topic = HelpTopics::find(procedure);
    QVERIFY(topic);
    // Starting the procedure must open exactly one help window; any other count fails the check
    // that follows.
    QVERIFY(Procedures::start(procedure));
    const QList<HelpWindow*> open = openHelp();
    QCOMPARE(open.size(), 1);
    HelpWindow* w = open.first();
    QCOMPARE(w->heading(), heading);
    const QStringList lines = w->lines();
    QVERIFY(lines.size() >= 2);
    // Both wordings of the closing line are accepted, and on failure all lines are shown joined
    // with "|".
    QVERIFY2(lines.last() == QLatin1String("Click inside this window to close it") || lines.last() == QLatin1String("Click in this window to close it"),
             qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY2(lines.contains(QStringLiteral("Help = To load help on this window.")), "every window names its own Help button");
    // The error manager names the window by its mixed-case name while it is open, and lets go after.
    QCOMPARE(BASE::context().errors().procedure(), topic->procedure);
    // A form's window states the date rule as users type it.
    if (heading.contains(QLatin1String("UPDATE")) && procedure != QLatin1String("HELPUPDASSETREGISTERDISPOSED"))
        QVERIFY2(lines.contains(kDateRule), qPrintable(procedure));
    // The window is closed and events processed before the error manager is checked, so its
    // procedure name has been released.
    w->close();
    QApplication::processEvents();
    QVERIFY(BASE::context().errors().procedure().isEmpty());
}

// A browse screen's Help button is live and F1 does what it does, opening the window written
// for that screen.
void TestHelp::screensOpenTheirHelpWithButtonAndF1_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("heading");
    const char* const rows[][2] = {
        {"ActiveParishioners", "HELP ON THE ACTIVE PARISHIONER WINDOW"},
        {"InactiveParishioners", "HELP ON THE INACTIVE PARISHIONERS WINDOW"},
        {"Families", "HELP ON THE FAMILIES WINDOW"},
        {"Wards", "HELP ON THE WARDS WINDOW"},
        {"Baptism", "HELP ON THE BAPTISMS WINDOW"},
        {"Confirmation", "HELP ON THE CONFIRMATIONS WINDOW"},
        {"Marriage", "HELP ON THE MARRIAGES WINDOW"},
        {"Sermons", "HELP ON THE SERMONS WINDOW"},
        {"ToDo", "HELP ON THE TO DO WINDOW"},
        {"ToDoNew", "HELP ON THE TO DO WINDOW"},
        {"Managers", "HELP ON THE MANAGERS WINDOW"},
        {"Contacts", "HELP ON THE CONTACTS WINDOW"},
        {"Letters", "HELP ON THE LETTERS WINDOW"},
        {"PostalCodesNew", "HELP ON THE SA POSTAL CODES WINDOW"},
        {"ChartOfAccounts", "HELP ON THE CHART OF ACCOUNTS WINDOW"},
        {"Cheques", "HELP ON THE CHEQUES WINDOW"},
        {"Expenses", "HELP ON THE EXPENSES WINDOW"},
        {"Income", "HELP ON THE INCOME WINDOW"},
        {"MoneyBanked", "HELP ON THE MONEY BANKED WINDOW"},
        {"Staff", "HELP ON THE ACTIVE STAFF WINDOW"},
        {"PettyCash", "HELP ON THE PETTY CASH WINDOW"},
        {"Banks", "HELP ON THE BANKS AND TRANSACTIONS WINDOW"},
        {"AssetRegister", "HELP ON THE ASSET REGISTER WINDOW"},
        {"AssetRegisterDisposedOf", "HELP ON THE ASSET REGISTER DISPOSED OF WINDOW (Inactive records)"},
        {"Defaults", "HELP ON THE SETUP WINDOW"},
        {"MyPassword", "HELP ON THE USERS WINDOW"},
        {"GivingStatements", "HELP ON THE GIVING STATEMENTS + RECEIPTS WINDOW"},
        {"IssuedReceipts", "HELP ON THE ISSUED RECEIPTS WINDOW"},
    };
    for (const auto& r : rows) QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

void TestHelp::screensOpenTheirHelpWithButtonAndF1() {
    QFETCH(QString, screen);
    QFETCH(QString, heading);
    // The recorder is created first so it also covers the close at the end of the test.
    MessageRecorder messages;   // a screen's own notices on opening answer themselves
    QWidget* window = nullptr;
    // The host callback captures the widget the procedure creates. It is cleared straight after,
    // so later starts are not captured.
    Procedures::setHost([&](QWidget* w) { window = w; });
    QVERIFY(Procedures::start(screen));
    Procedures::setHost({});
    QVERIFY(window);
    // With WA_DeleteOnClose set, closing the window at the end also frees it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* button = helpButton(window);
    QVERIFY(button);
    QVERIFY(button->isEnabled());

    // F1 is tried first, and its window is closed with events processed, so the button press below
    // must open exactly one new window.
    HelpWindow* byKey = pressF1(window);
    QVERIFY(byKey);
    QCOMPARE(byKey->heading(), heading);
    // The help window opened by F1 must be closed first so it is not counted again after the
    // button press.
    byKey->close();
    QApplication::processEvents();

    QTest::mouseClick(button, Qt::LeftButton);
    const QList<HelpWindow*> open = openHelp();
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first()->heading(), heading);
    messages.answer(Messages::No);   // the settings screens offer a restart on closing: not now
    window->close();
}

// Forms: each names a help window that is there, F1 opens it, and the field its help says the
// cursor waits in is the one that has the focus when the form opens.
namespace {
// FormCase bundles a form's definition, which gives its table, procedure and help procedure, with
// the heading expected for its help and a factory. The factory builds the form in insert mode over
// a Record that the caller owns.
struct FormCase {
    FormDefinition definition;
    const char* heading;
    std::function<UpdateForm*(Record&)> make;
};
// form<Form> requires Form to have a static definition() and a constructor taking a Request and a
// Record&.
template <class Form>
FormCase form(const char* heading) {
    return {Form::definition(), heading, [](Record& r) -> UpdateForm* { return new Form(Request::Insert, r); }};
}
// The vector is built once. The data function and the test index into the same vector, so a row's
// index always names the same form.
const std::vector<FormCase>& formCases() {
    static const std::vector<FormCase> cases = {
        form<UpdateParishn>("HELP UPDATE PARISHIONERS"),
        form<UpdBaptism>("HELP UPDATE BAPTISMS "),
        form<UpdateGParents>("HELP UPDATE GOD PARENTS"),
        form<ConfirmationForm>("HELP UPDATE CONFIRMATIONS"),
        form<UpdMarriage>("HELP UPDATE MARRIAGES"),
        form<UpdateSermons>("HELP UPDATE SERMONS"),
        form<UpdToDo>("HELP UPDATE TASKS"),
        form<UpdateManagers>("HELP ON THE UPDATE MANAGERS WINDOW"),
        form<UpdContacts>("HELP ON THE UPDATE CONTACTS WINDOW"),
        form<UpdateLetters>("HELP ON THE UPDATE LETTERS WINDOW"),
        form<UpdatePostalCodesNew>("HELP ON THE UPDATE POSTAL CODES WINDOW"),
        form<UpdChartOfAccounts>("HELP ON THE UPDATE CHART OF ACCOUNTS"),
        form<UpdateCheques>("HELP UPDATE CHEQUES"),
        form<UpdateExpenses>("HELP UPDATE EXPENSES"),
        form<UpdateIncome>("HELP UPDATE INCOME"),
        form<UpdateBanking>("HELP UPDATE BANKING"),
        form<UpdateStaff>("HELP UPDATE STAFF"),
        form<UpdateSalaries>("HELP UPDATE SALARIES"),
        form<UpdPettyCash>("HELP UPDATE PETTY CASH"),
        form<UpdBankAccs>("HELP UPDATE BANKS AND ACCOUNT NUMBERS WINDOW"),
        form<UpdateBankTransactions>("HELP ON THE UPDATE BANK TRANSACTIONS WINDOW"),
        form<UpdAssetRegister>("HELP UPDATE ASSET REISTER"),
        form<UpdDefaults>("HELP UPDATE SETUP"),
        form<UpdPassword>("HELP UPDATE USERS"),
    };
    return cases;
}

// bare strips the ampersand and colon from a prompt and trims it, so "&Surname:" becomes
// "Surname", ready to compare with the field named in the help text.
QString bare(QString prompt) { return prompt.remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed(); }
}  // namespace

void TestHelp::formsOpenTheirHelpWithF1_data() {
    QTest::addColumn<int>("index");
    // Each row is named after the form's procedure and carries only the form's index.
    for (int i = 0; i < int(formCases().size()); ++i) QTest::newRow(qPrintable(formCases()[i].definition.procedure)) << i;
}

void TestHelp::formsOpenTheirHelpWithF1() {
    QFETCH(int, index);
    const FormCase& c = formCases()[index];
    const QString help = c.definition.helpProcedure;
    // The help procedure the form names must exist before its topic is looked up.
    QVERIFY2(Procedures::exists(help), qPrintable(help));
    const HelpTopic* topic = HelpTopics::find(help);
    QVERIFY(topic);
    QCOMPARE(topic->heading, QString::fromUtf8(c.heading));
    // The pattern captures the field name from the help line about the cursor. If several lines
    // match, the last one wins.
    const QRegularExpression waits(QStringLiteral("^· The cursor waits in the (.+) field when the form opens\\.$"));
    QString named;
    for (const QString& line : topic->lines)
        if (const auto m = waits.match(line); m.hasMatch()) named = m.captured(1);
    QVERIFY2(!named.isEmpty(), "the help names the first field");

    MessageRecorder messages;
    // The record is declared before the form, so it is destroyed after the form that takes it by
    // reference.
    Record r(c.definition.table);
    std::unique_ptr<UpdateForm> f(c.make(r));
    QString focused, heading;
    // The form's own run() is the first callable. The checks on the running form, with its focus
    // and F1, are in the second.
    Gui::runWith(*f, [&] { return f->run(); }, [&] {
        QVERIFY(Gui::showActive(f.get()));   // keys reach the window the user is in
        QWidget* focus = f->focusWidget();
        // An editor counts as focused when the focus widget is its container or lies inside it.
        // The focused editor's bare prompt is kept.
        for (FieldEditor* e : f->editors())
            if (focus && (focus == e->container() || e->container()->isAncestorOf(focus))) focused = bare(e->prompt());
        QTest::keyClick(focus ? focus : f.get(), Qt::Key_F1);
        QApplication::processEvents();
        // value(0) is null when no help window opened. The heading then stays empty and the
        // comparison below fails.
        if (HelpWindow* w = openHelp().value(0)) {
            heading = w->heading();
            w->close();
        }
    });
    QCOMPARE(heading, QString::fromUtf8(c.heading));
    QCOMPARE(focused, named);
}

// The books' date windows call their help directly; F1 there too.
void TestHelp::ledgerDateWindowsOpenTheirHelpWithF1() {
    // The date window is not shown yet; pressF1 shows and activates it.
    GetTBDateRange tb;
    HelpWindow* w = pressF1(&tb);
    QVERIFY(w);
    QCOMPARE(w->heading(), QStringLiteral("HELP TRIAL BALANCE DATES AND BALANCES"));
    // The first help window is closed, because pressF1 returns a window only when exactly one is
    // open.
    closeAll();
    GetGLDateRange gl;
    w = pressF1(&gl);
    QVERIFY(w);
    QCOMPARE(w->heading(), QStringLiteral("HELP ON THE GENERAL LEDGER WINDOW"));
}

void TestHelp::anyClickOrTurningAwayCloses_data() {
    QTest::addColumn<int>("how");   // 0..2: mouse button actions; 3: another window is chosen
    QTest::newRow("left click") << 0;
    QTest::newRow("right click") << 1;
    QTest::newRow("left double click") << 2;
    QTest::newRow("the screen behind is chosen") << 3;
}

void TestHelp::anyClickOrTurningAwayCloses() {
    QFETCH(int, how);
    Record r(TableId::CHEQUES);
    UpdateCheques form(Request::Insert, r);
    HelpWindow* help = pressF1(&form);
    QVERIFY(help);
    QCOMPARE(help->heading(), QStringLiteral("HELP UPDATE CHEQUES"));
    // The test waits until the help window is active. In the last row, turning away then really
    // moves activation from it to the form.
    QTRY_VERIFY(help->isActiveWindow());
    // The help window may delete itself on closing. The guarded pointer then turns null, which the
    // wait below also accepts.
    QPointer<HelpWindow> watch(help);
    // On a line of text, not only on the margin.
    const QPoint onText = help->findChild<QLabel*>(QStringLiteral("heading"))->geometry().center();
    switch (how) {
    case 0: QTest::mouseClick(help, Qt::LeftButton, {}, onText); break;
    case 1: QTest::mouseClick(help, Qt::RightButton, {}, onText); break;
    case 2: QTest::mouseDClick(help, Qt::LeftButton, {}, onText); break;
    // In the default row no click is made; the form behind the help window is activated instead.
    default: QVERIFY(Gui::showActive(&form)); break;
    }
    QTRY_VERIFY(!watch || !watch->isVisible());
    // Only the help window closes; the form that opened it is still shown.
    QVERIFY(form.isVisible());
    form.reject();
}

void TestHelp::reopensWhereItWasClosed() {
    QVERIFY(Procedures::start(QStringLiteral("HelpWards")));
    HelpWindow* first = openHelp().value(0);
    QVERIFY(first);
    // The window is moved away from wherever it opened, and the position it actually takes is read
    // back to be compared.
    first->move(137, 91);
    const QPoint where = first->pos();
    first->close();
    QApplication::processEvents();
    // Closing writes the position under the procedure's name as started, with XPos as one of its
    // keys.
    QVERIFY(m_ini->has(QStringLiteral("HelpWards"), QStringLiteral("XPos")));

    QVERIFY(Procedures::start(QStringLiteral("HELPWARDS")));   // the same window, however spelled
    HelpWindow* again = openHelp().value(0);
    QVERIFY(again);
    QCOMPARE(again->pos(), where);
}

void TestHelp::aboutBox() {
    QVERIFY(Procedures::start(QStringLiteral("About")));
    // The about box is found among the visible windows, since the procedure does not return it.
    AboutBox* box = Gui::visible<AboutBox>();
    QVERIFY(box);
    QStringList texts;
    for (QLabel* l : box->findChildren<QLabel*>()) texts << l->text();
    QVERIFY(texts.contains(QStringLiteral("VESPERON")));
    QVERIFY(texts.join(QLatin1Char('\n')).contains(QStringLiteral("rights reserved")));
    QCOMPARE(box->closeButton()->text(), QStringLiteral("&Close"));
    // The box is moved before closing, and the test then checks that closing stores a position
    // under "About".
    box->move(64, 48);
    // The guarded pointer lets the wait succeed whether the box is hidden or deleted.
    QPointer<AboutBox> watch(box);
    QTest::mouseClick(box->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!watch || !watch->isVisible());
    QVERIFY(m_ini->has(QStringLiteral("About"), QStringLiteral("XPos")));
}

void TestHelp::helpMainSaysItIsNotThereYet() {
    MessageRecorder messages;
    QVERIFY(Procedures::start(QStringLiteral("HelpMain")));
    // Exactly one message appears. It names the procedure and says it is not defined, and no help
    // window opens.
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY(messages.lastText().contains(QStringLiteral("HelpMain")));
    QVERIFY(messages.lastText().contains(QStringLiteral("not been defined")));
    QVERIFY(openHelp().isEmpty());
}

void TestHelp::viewerShowsTheManualUnderItsToolbar() {
    // The manual in the current folder wins over the one beside the program.
    // Its pictures are named relative to it, as the build writes them.
    QVERIFY(QDir(m_cwd.path()).mkpath(QStringLiteral("manual")));
    // The picture is a 40 by 30 image, and the same size is checked after the viewer loads it.
    QImage shot(40, 30, QImage::Format_RGB32);
    shot.fill(Qt::darkCyan);
    QVERIFY(shot.save(m_cwd.filePath(QStringLiteral("manual/shot.png"))));
    // The manual is written into the current folder, and its image source is relative to that
    // folder.
    QFile html(m_cwd.filePath(QStringLiteral("Vesperon.html")));
    QVERIFY(html.open(QIODevice::WriteOnly));
    html.write("<html><body><h1>Parish office guide</h1><p>How to add a parishioner.</p><img src=\"manual/shot.png\"></body></html>");
    html.close();
    QVERIFY(Procedures::start(QStringLiteral("ReadHelpFile")));
    ManualViewer* viewer = Gui::visible<ManualViewer>();
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Help File for Vesperon"));
    // The viewer reports the absolute path of the file it loaded.
    QCOMPARE(viewer->source(), QFileInfo(html).absoluteFilePath());
    QVERIFY(viewer->text()->toPlainText().contains(QStringLiteral("How to add a parishioner.")));
    // The picture is looked up under the same relative URL the page's img tag uses.
    const QVariant picture = viewer->text()->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("manual/shot.png")));
    QVERIFY(picture.isValid());
    // The resource may hold an image or the raw file bytes; either way it is turned into an image
    // so its size can be checked.
    const QImage loaded = picture.canConvert<QImage>() && !picture.value<QImage>().isNull() ? picture.value<QImage>()
                                                                                             : QImage::fromData(picture.toByteArray());
    QCOMPARE(loaded.size(), QSize(40, 30));

    QStringList tools;
    // Tools are named in order, skipping separators. Embedded widgets that are not tool buttons,
    // such as the font choosers, give their widget's object name; all others give the action's
    // name.
    for (QAction* a : viewer->toolBar()->actions()) {
        if (a->isSeparator()) continue;
        QWidget* w = viewer->toolBar()->widgetForAction(a);
        tools << (w && !qobject_cast<QToolButton*>(w) ? w->objectName() : a->objectName());
    }
    // The whole sequence is compared, so both a missing tool and a reordered tool fail.
    QCOMPARE(tools, (QStringList{"New", "Open", "Save", "Print", "Find", "Find and Replace", "Cut", "Copy", "Paste", "Undo", "Redo",
                                 "Tab stops", "Paragraph indents", "Left", "Center", "Right", "Justify", "Bullets and numbering",
                                 "Bullets styles", "Font name", "Font size", "Font charset", "Bold", "Italic", "Underline",
                                 "Font color", "Highlight"}));

    // The formatting buttons work on the text.
    QTextCursor c = viewer->text()->textCursor();
    // The whole document is selected, so the Bold action applies to all of it and the cursor's
    // format shows the result.
    c.select(QTextCursor::Document);
    viewer->text()->setTextCursor(c);
    for (QAction* a : viewer->toolBar()->actions())
        if (a->objectName() == QLatin1String("Bold")) a->trigger();
    QVERIFY(viewer->text()->textCursor().charFormat().fontWeight() >= QFont::Bold);

    QPointer<ManualViewer> watch(viewer);
    QPushButton* close = nullptr;
    // If more than one button has this text, the last one found is used.
    for (QPushButton* b : viewer->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("&Close Window")) close = b;
    QVERIFY(close);
    QCOMPARE(close->toolTip(), QStringLiteral("Close this window"));
    QTest::mouseClick(close, Qt::LeftButton);
    // The guarded pointer must turn null, so the viewer is deleted on closing, not just hidden.
    QTRY_VERIFY(!watch);
    QVERIFY(m_ini->has(QStringLiteral("ReadHelpFile"), QStringLiteral("XPos")));
    // The manual is removed so that nothing later in this folder finds it.
    QVERIFY(html.remove());
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
