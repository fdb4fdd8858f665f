/*
 * Builds each help panel from a HelpTopic: a bold heading, a plain rule, the body lines and a bold
 * closing line, on a pale cream background. Every label lets clicks through, so the window itself
 * catches them. A left or right press or double click closes it, and closing clears the error
 * manager's current procedure. At load one procedure is registered per topic in the help texts,
 * and each opens a new panel over the active window.
 */
#include "HelpWindow.h"
#include "CloseOnLeave.h"
#include "HelpTopics.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Procedures.h"
#include "ui/WindowKeeper.h"
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// Marks the body and closing labels so lines() can tell them from the heading, which carries no
// mark.
const char* const kLineRole = "helpLine";

QFont helpFont(int points, bool bold) {
    QFont f(QStringLiteral("Verdana"), points);
    f.setStyleHint(QFont::SansSerif);
    f.setBold(bold);
    return f;
}

QLabel* textLine(const QString& text, const QFont& font, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setWordWrap(false);
    // Clicks go through to the window, which closes on any of them.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
}  // namespace

HelpWindow::HelpWindow(const HelpTopic& topic, QWidget* over)
    : QWidget(over, Qt::Tool), m_procedure(topic.procedure), m_keeper(new WindowKeeper(this, topic.procedure)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(topic.procedure);
    new CloseOnLeave(this);
    setWindowTitle(QStringLiteral("Help"));
    m_keeper->setFitContents(true);
    // Without filling its background, a plain QWidget would not paint the palette's window colour.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xfd, 0xf0));
    setPalette(pal);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 12, 16, 12);
    QLabel* heading = textLine(topic.heading, helpFont(11, true), this);
    heading->setObjectName(QStringLiteral("heading"));
    lay->addWidget(heading);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(rule);
    const QFont body = helpFont(9, false);
    for (const QString& text : topic.lines) {
        QLabel* l = textLine(text, body, this);
        l->setProperty(kLineRole, true);
        lay->addWidget(l);
    }
    lay->addSpacing(8);
    QLabel* closing = textLine(topic.closing, helpFont(9, true), this);
    closing->setProperty(kLineRole, true);
    closing->setObjectName(QStringLiteral("closing"));
    lay->addWidget(closing);
}

HelpWindow* HelpWindow::open(const HelpTopic& topic) {
    QWidget* over = QApplication::activeWindow();
    auto* w = new HelpWindow(topic, over);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// Found by object name; empty if the label is gone.
QString HelpWindow::heading() const {
    const auto* l = findChild<QLabel*>(QStringLiteral("heading"));
    return l ? l->text() : QString();
}

QStringList HelpWindow::lines() const {
    QStringList out;
    for (const QLabel* l : findChildren<QLabel*>())
        if (l->property(kLineRole).toBool()) out << l->text();
    return out;
}

// Any other button, such as the middle one, leaves the window open.
void HelpWindow::closeOnButton(Qt::MouseButton button) {
    if (button == Qt::LeftButton || button == Qt::RightButton) close();
}

void HelpWindow::mousePressEvent(QMouseEvent* e) { closeOnButton(e->button()); }
void HelpWindow::mouseDoubleClickEvent(QMouseEvent* e) { closeOnButton(e->button()); }

void HelpWindow::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // Runs on every close, whether by a click, by leaving the window or from the caller.
    BASE::context().errors().setProcedure(QString());
}

// One procedure per topic of the help texts, registered when the library loads.
namespace {
const bool registered = [] {
    for (const HelpTopic& t : HelpTopics::all()) {
        const QString name = t.procedure;
        // The name is captured by value and looked up again when the procedure runs; with an
        // unreadable help file all() is empty and no help procedure is registered.
        Procedures::add(name, [name](const Procedures::Args&) {
            if (const HelpTopic* topic = HelpTopics::find(name)) HelpWindow::open(*topic);
        });
    }
    return true;
}();
}  // namespace
