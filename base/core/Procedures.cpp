/*
 * Keeps the process-wide table of named procedures and the window host, both as function-local
 * statics made on first use. Lookups go through a case-folded key, while each entry keeps the
 * spelling it was registered with, which names() returns and the duplicate warning quotes.
 */
#include "core/Procedures.h"
#include <QMap>
#include <QWidget>

namespace Procedures {

namespace {
struct Entry {
    QString name;   // as registered
    Start start;
};
// Names are found without regard to case: a screen may spell its help procedure "HELPINCOME" or
// "HelpIncome" and mean the same one.
QMap<QString, Entry>& registry() {
    static QMap<QString, Entry> r;
    return r;
}
QString key(const QString& name) { return name.toCaseFolded(); }
Host& host() {
    static Host h;
    return h;
}
QStringList& refusedNames() {
    static QStringList r;
    return r;
}
}  // namespace

bool add(const QString& name, Start s) {
    // The test uses the folded key, so "HelpIncome" after "HELPINCOME" is refused and recorded.
    if (auto it = registry().constFind(key(name)); it != registry().constEnd()) {
        refusedNames() << name;
        qWarning("The procedure %s is registered already (as %s); the second registration is refused", qPrintable(name), qPrintable(it->name));
        return false;
    }
    registry().insert(key(name), {name, std::move(s)});
    return true;
}

QStringList refused() { return refusedNames(); }

Start replace(const QString& name, Start s) {
    Start before;
    if (auto it = registry().find(key(name)); it != registry().end()) {
        before = std::move(it->start);
        registry().erase(it);
    }
    // The old entry was erased first, so the new one carries the new spelling; a null start only
    // withdraws.
    if (s) registry().insert(key(name), {name, std::move(s)});
    return before;
}


bool exists(const QString& name) { return registry().contains(key(name)); }

QStringList names() {
    QStringList out;
    // In the order of the folded keys, as QMap sorts them, not in the order of registration.
    for (const Entry& e : std::as_const(registry())) out << e.name;
    return out;
}

bool start(const QString& name, const Args& args) {
    auto it = registry().constFind(key(name));
    if (it == registry().constEnd()) return false;
    it->start(args);
    return true;
}

void setHost(Host h) { host() = std::move(h); }

void show(QWidget* window) {
    if (host()) {
        host()(window);
    } else {
        // Without a host, the window deletes itself when it is closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
}

}  // namespace Procedures
