#include "core/Procedures.h"
#include <QMap>
#include <QWidget>

namespace Procedures {

namespace {
QMap<QString, Start>& registry() {
    static QMap<QString, Start> r;
    return r;
}
Host& host() {
    static Host h;
    return h;
}
}  // namespace

void add(const QString& name, Start s) { registry().insert(name, std::move(s)); }
bool exists(const QString& name) { return registry().contains(name); }
QStringList names() { return registry().keys(); }

bool start(const QString& name, const Args& args) {
    auto it = registry().constFind(name);
    if (it == registry().constEnd()) return false;
    (*it)(args);
    return true;
}

void setHost(Host h) { host() = std::move(h); }

void show(QWidget* window) {
    if (host()) {
        host()(window);
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
}

}  // namespace Procedures
