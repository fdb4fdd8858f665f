#include "MainFrame.h"
#include "core/Base.h"
#include "core/Clock.h"
#include "core/Mail.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "StatusZones.h"
#include "admin/SetupDone.h"
#include "core/platform/DocumentOpener.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <cmath>

namespace {
const QString kHelpDocument = QStringLiteral("Vesperon.Pdf");

// The help document in the current folder, else the one beside the program (the run script starts
// it from the checkout, the build puts the manual beside it), else the installed one. Neither: the plain
// name, so that the message says which file is missing.
QString helpDocument() {
    if (QFileInfo::exists(QDir::current().filePath(kHelpDocument))) return kHelpDocument;
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString& beside : {bin.filePath(kHelpDocument), bin.filePath(QStringLiteral("../share/doc/vesperon/") + kHelpDocument)})
        if (QFileInfo::exists(beside)) return QFileInfo(beside).absoluteFilePath();
    return kHelpDocument;
}

// The frame's wallpaper tile: warm paper with a faint cross, drawn rather than shipped.
QPixmap wallpaper() {
    QPixmap pm(96, 96);
    pm.fill(QColor(0xe9, 0xe2, 0xd0));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xdd, 0xd3, 0xbb), 3));
    p.drawLine(48, 30, 48, 66);
    p.drawLine(36, 42, 60, 42);
    p.setPen(QPen(QColor(0xe2, 0xda, 0xc5), 1));
    p.drawRect(0, 0, 95, 95);
    return pm;
}

int widest(const QStringList& texts, const QFontMetrics& fm) {
    int w = 0;
    for (const QString& t : texts) w = std::max(w, fm.horizontalAdvance(t));
    return w + 12;
}
}  // namespace

MainFrame::MainFrame() {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Vesperon"));
    m_area = new QMdiArea(this);
    m_area->setBackground(QBrush(wallpaper()));
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);

    for (const MenuItem& item : MenuPlan::bar()) {
        if (item.kind == MenuItem::Kind::Submenu) {
            QMenu* m = menuBar()->addMenu(item.text);
            m->setObjectName(item.text);
            for (const MenuItem& child : item.children) build(m, child);
            if (item.right) m_guarded.emplace_back(item.right, m->menuAction());
        } else {
            addCommand(menuBar(), item);
        }
    }

    // Zone 1 also carries the menu hints while a menu is open, as a status line does.
    for (int i = 0; i < 4; ++i) {
        m_zones[i] = new QLabel(this);
        m_zones[i]->setTextFormat(Qt::PlainText);
        m_zones[i]->setObjectName(QStringLiteral("zone%1").arg(i + 1));
    }
    const QFontMetrics fm(m_zones[0]->font());
    // Wide enough for the longest date ("Wednesday, September 30, ...") and time of the year.
    m_zones[1]->setMinimumWidth(widest({StatusZones::version()}, fm));
    m_zones[2]->setMinimumWidth(widest({StatusZones::date(Date::fromYmd(2026, 9, 30))}, fm));
    m_zones[3]->setMinimumWidth(widest({StatusZones::time(4320001), StatusZones::time(8639901)}, fm));
    // On a narrow frame the leading blanks and the credit give way before the user's name does.
    m_zones[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->addWidget(m_zones[0], 1);
    for (int i = 1; i < 4; ++i) statusBar()->addPermanentWidget(m_zones[i]);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MainFrame::tick);

    Procedures::setHost([this](QWidget* window) { adopt(window); });
    resize(1100, 760);
}

MainFrame::~MainFrame() {
    Procedures::setHost({});
    delete m_printer;
}

void MainFrame::build(QMenu* menu, const MenuItem& item) {
    switch (item.kind) {
    case MenuItem::Kind::Separator:
        menu->addSeparator();
        return;
    case MenuItem::Kind::Submenu: {
        QMenu* m = menu->addMenu(item.text);
        m->setObjectName(item.text);
        for (const MenuItem& child : item.children) build(m, child);
        if (item.right) m_guarded.emplace_back(item.right, m->menuAction());
        return;
    }
    default:
        addCommand(menu, item);
    }
}

QAction* MainFrame::addCommand(QWidget* container, const MenuItem& item) {
    auto* a = new QAction(item.text, this);
    a->setObjectName(item.target);
    a->setStatusTip(item.hint);
    const QString target = item.target;
    if (item.kind == MenuItem::Kind::Frame) {
        connect(a, &QAction::triggered, this, [this, target] { runFrameCommand(target); });
    } else {
        // A screen that is not part of this build yet leaves its entry visible but unavailable.
        a->setEnabled(Procedures::exists(target));
        connect(a, &QAction::triggered, this, [target] { Procedures::start(target); });
    }
    container->addAction(a);
    if (!m_actions.contains(target)) m_actions.insert(target, a);
    if (item.right) m_guarded.emplace_back(item.right, a);
    return a;
}

void MainFrame::opened() {
    m_zones[0]->setText(StatusZones::credit(GLO.INNAME));
    m_zones[1]->setText(StatusZones::version());
    SetupDone::runIfWanted(this);
    hideForbiddenEntries();
    tick();
    m_timer->start();
}

void MainFrame::hideForbiddenEntries() {
    const Globals& g = GLO;
    for (const auto& [right, action] : m_guarded) action->setVisible(g.*right != QLatin1String("No"));
    if (QAction* support = action(QStringLiteral("EmailDeveloper2"))) support->setVisible(!Mail::Settings::current().supportAddress.isEmpty());
}

void MainFrame::tick() {
    m_zones[2]->setText(StatusZones::date(Clock::today()));
    m_zones[3]->setText(StatusZones::time(Clock::timeOfDay()));
}

void MainFrame::runFrameCommand(const QString& command) {
    if (command == QLatin1String("Exit")) close();
    else if (command == QLatin1String("PrintSetup")) {
        if (!m_printer) m_printer = new QPrinter;
        QPrintDialog dialog(m_printer, this);
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        // Setting up prints nothing: the button that keeps the choice says so.
        if (auto* box = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
        dialog.exec();
    } else if (command == QLatin1String("Cut")) clipboard("cut", QKeySequence::Cut);
    else if (command == QLatin1String("Copy")) clipboard("copy", QKeySequence::Copy);
    else if (command == QLatin1String("Paste")) clipboard("paste", QKeySequence::Paste);
    else if (command == QLatin1String("Tile")) tile();
    else if (command == QLatin1String("Cascade")) m_area->cascadeSubWindows();
    else if (command == QLatin1String("ArrangeIcons")) arrangeIcons();
    else if (command == QLatin1String("About")) about();
    else if (command == QLatin1String("ReadHelpFile")) DocumentOpener::openOrReport(this, helpDocument());
}

void MainFrame::clipboard(const char* method, QKeySequence::StandardKey key) {
    QWidget* w = QApplication::focusWidget();
    if (!w) return;
    const QByteArray signature = QByteArray(method) + "()";
    if (w->metaObject()->indexOfMethod(signature.constData()) >= 0) {
        QMetaObject::invokeMethod(w, method);
        return;
    }
    // Controls without the slots (spin boxes, editable lists) know the standard keys.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) return;
    const QKeyCombination c = keys.first()[0];
    QKeyEvent press(QEvent::KeyPress, c.key(), c.keyboardModifiers());
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, c.key(), c.keyboardModifiers());
    QApplication::sendEvent(w, &release);
}

// Side by side in a grid over the area. A window that needs more than its cell (its fields
// and buttons have a minimum) grows over its neighbour rather than past the frame's edge.
void MainFrame::tile() {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (sub->isVisible() && !sub->isMinimized()) windows << sub;
    if (windows.isEmpty()) return;
    const QRect room = m_area->viewport()->rect();
    const int n = int(windows.size());
    const int columns = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + columns - 1) / columns;
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        if (sub->isMaximized()) sub->showNormal();
        const int row = i / columns, column = i % columns;
        // The last row's windows share its whole width.
        const int inRow = row == rows - 1 ? n - row * columns : columns;
        const int w = room.width() / inRow, h = room.height() / rows;
        QRect cell(room.left() + column * w, room.top() + row * h, column == inRow - 1 ? room.width() - column * w : w,
                   row == rows - 1 ? room.height() - row * h : h);
        const QSize size = cell.size().expandedTo(sub->minimumSizeHint().expandedTo(sub->minimumSize())).boundedTo(room.size());
        QRect r(cell.topLeft(), size);
        r.moveLeft(std::min(r.left(), room.right() - r.width() + 1));
        r.moveTop(std::min(r.top(), room.bottom() - r.height() + 1));
        sub->setGeometry(r);
    }
}

void MainFrame::arrangeIcons() {
    int x = 0;
    const int bottom = m_area->viewport()->height();
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (!sub->isMinimized()) continue;
        if (x > 0 && x + sub->width() > m_area->viewport()->width()) x = 0;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void MainFrame::about() {
    if (Procedures::start(QStringLiteral("About"))) return;
    Messages::info(QStringLiteral("About"), QStringLiteral("VESPERON|Parish administration||Version ") + StatusZones::release());
}

void MainFrame::adopt(QWidget* window) {
    // A screen that placed itself (its last position from the INI file) keeps that place.
    const bool placed = window->testAttribute(Qt::WA_Moved);
    const QPoint where = window->pos();
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // When the screen closes itself (Close, Accept, Esc), its frame in the area goes with it.
    connect(window, &QObject::destroyed, sub, &QMdiSubWindow::close);
    if (placed) sub->move(where);
    sub->show();
    m_area->setActiveSubWindow(sub);
    // The entry the screen chose for the first key (its first field, its list) gets the focus.
    if (QWidget* first = window->focusWidget()) first->setFocus();
    else window->setFocus();
}

void MainFrame::closeEvent(QCloseEvent* e) {
    m_area->closeAllSubWindows();
    if (!m_area->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    m_timer->stop();
    e->accept();
    emit closed();
}
