/*
 * Routes every message box through one static entry point. That entry point calls an installed
 * handler, prints to stderr when there is no widget application, or otherwise shows a real
 * QMessageBox. The handler is one global guarded by a mutex. MessageRecorder installs one for its
 * lifetime that records each Shown and answers from a queue.
 */
#include "core/Messages.h"
#include <QApplication>
#include <QMessageBox>
#include <QMutex>

namespace {
QMutex g_mutex;
Messages::Handler g_handler;

QMessageBox::Icon boxIcon(Messages::Icon i) {
    switch (i) {
    case Messages::Icon::Information: return QMessageBox::Information;
    case Messages::Icon::Question: return QMessageBox::Question;
    case Messages::Icon::Warning: return QMessageBox::Warning;
    case Messages::Icon::Error: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
    }
}
}  // namespace

QString Messages::lines(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return t;
}

void Messages::setHandler(Handler h) {
    QMutexLocker lock(&g_mutex);
    g_handler = std::move(h);
}

Messages::Button Messages::show(const QString& caption, const QString& text, Icon icon, int buttons, Button def) {
    const Shown s{caption, lines(text), icon, buttons};
    // The handler is copied under the lock and called after the lock is released, so a handler may
    // itself call setHandler or show without blocking on the mutex.
    Handler h;
    {
        QMutexLocker lock(&g_mutex);
        h = g_handler;
    }
    if (h) return h(s);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(s.text));
        // Without a widget application the answer is the default when Yes is offered, otherwise
        // Ok: askYesNo with default No returns No.
        return (buttons & Yes) ? def : Ok;
    }
    QMessageBox box(boxIcon(icon), caption, s.text, QMessageBox::NoButton, QApplication::activeWindow());
    const std::pair<int, QMessageBox::StandardButton> map[] = {{Ok, QMessageBox::Ok}, {Yes, QMessageBox::Yes}, {No, QMessageBox::No}, {Cancel, QMessageBox::Cancel}};
    for (const auto& [mine, theirs] : map)
        if (buttons & mine) box.addButton(theirs);
    for (const auto& [mine, theirs] : map)
        if (mine == def) box.setDefaultButton(theirs);
    const int r = box.exec();
    for (const auto& [mine, theirs] : map)
        if (r == theirs) return Button(mine);
    // When exec returns a value no mapped button has, the most cautious offered button wins:
    // Cancel, then No, then Ok.
    return (buttons & Cancel) ? Cancel : ((buttons & No) ? No : Ok);
}

MessageRecorder::MessageRecorder() {
    // The handler is global, so the newest recorder receives every message, and destroying any
    // recorder restores real boxes.
    Messages::setHandler([this](const Messages::Shown& s) {
        m_shown << s;
        if (!m_answers.isEmpty()) return m_answers.takeFirst();
        return (s.buttons & Messages::Yes) ? Messages::Yes : Messages::Ok;
    });
}

MessageRecorder::~MessageRecorder() {
    Messages::setHandler({});
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const Messages::Shown& s : m_shown) out << s.text;
    return out;
}
