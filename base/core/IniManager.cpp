/*
 * Keeps an INI-style settings file in memory, writes it back whole after every change, and stores
 * window places and sizes in it per procedure. Sections and entry names are matched
 * case-insensitively through lower-cased keys. For writing, it keeps the first spelling of each
 * section and the latest spelling of each entry. The file is read once, by the first call that
 * needs it. has, fetch, update and removeSection hold m_mutex, which write() expects its callers
 * to hold.
 */
#include "core/IniManager.h"
#include <QFile>
#include <QMdiSubWindow>
#include <QSaveFile>
#include <QTextStream>
#include <QWidget>

IniManager::IniManager(const QString& fileName) : m_file(fileName) {}

void IniManager::load() const {
    // m_loaded is set before the file is opened, so a missing or unreadable file is not retried
    // and counts as empty; a later write creates it.
    if (m_loaded) return;
    m_loaded = true;
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&f);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        // Entries that come before any section header are kept under an empty section name.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!m_sectionOrder.contains(section, Qt::CaseInsensitive)) m_sectionOrder << section;
            continue;
        }
        // The value is everything after the first '=', so "Path=a=b" gives the name "Path" and the
        // value "a=b"; a line with no '=' or with nothing before it is skipped, and a repeated
        // name replaces the earlier value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString name = line.left(eq).trimmed();
        m_data[section.toLower()][name.toLower()] = line.mid(eq + 1);
        m_entryNames[section.toLower()][name.toLower()] = name;
    }
}

bool IniManager::has(const QString& section, const QString& entry) const {
    QMutexLocker lock(&m_mutex);
    load();
    auto s = m_data.find(section.toLower());
    return s != m_data.end() && s->second.count(entry.toLower()) > 0;
}

QString IniManager::fetch(const QString& section, const QString& entry, const QString& def) const {
    QMutexLocker lock(&m_mutex);
    load();
    auto s = m_data.find(section.toLower());
    if (s == m_data.end()) return def;
    auto e = s->second.find(entry.toLower());
    return e == s->second.end() ? def : e->second;
}

void IniManager::update(const QString& section, const QString& entry, const QString& value) {
    QMutexLocker lock(&m_mutex);
    load();
    if (!m_sectionOrder.contains(section, Qt::CaseInsensitive)) m_sectionOrder << section;
    QString v = value;
    // Newlines become spaces because load() reads one line per entry; a value spanning lines would
    // be cut at the first newline and the rest read as separate lines.
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_data[section.toLower()][entry.toLower()] = v;
    m_entryNames[section.toLower()][entry.toLower()] = entry;
    m_dirty = true;
    write();
}

void IniManager::removeSection(const QString& section) {
    QMutexLocker lock(&m_mutex);
    load();
    // Only the data and the names are erased; the section stays in m_sectionOrder, which write()
    // skips while it has no data, so a section added again returns to its old place.
    if (m_data.erase(section.toLower()) == 0) return;
    m_entryNames.erase(section.toLower());
    m_dirty = true;
    write();
}

// Writes only when an earlier write failed to commit and left m_dirty set.
void IniManager::update() {
    QMutexLocker lock(&m_mutex);
    if (m_dirty) write();
}

bool IniManager::write() {
    // QSaveFile writes to a temporary file and replaces the old one on commit, so a failed write
    // leaves the previous file intact and m_dirty true for a later retry.
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&f);
    for (const QString& section : std::as_const(m_sectionOrder)) {
        auto s = m_data.find(section.toLower());
        if (s == m_data.end()) continue;
        out << '[' << section << "]\n";
        const auto& names = m_entryNames[section.toLower()];
        for (const auto& [key, value] : s->second) {
            auto n = names.find(key);
            out << (n == names.end() ? key : n->second) << '=' << value << '\n';
        }
        out << '\n';
    }
    out.flush();
    m_dirty = !f.commit();
    return !m_dirty;
}

namespace {
// A screen inside the frame sits in a sub-window of the frame's area: its place is the
// sub-window's place there, its size its own.
QWidget* placed(QWidget* w) {
    QWidget* p = w->parentWidget();
    return qobject_cast<QMdiSubWindow*>(p) ? p : w;
}
}  // namespace

void IniManager::restoreWindow(const QString& procedure, QWidget* w) const {
    const QString x = fetch(procedure, QStringLiteral("XPos")), y = fetch(procedure, QStringLiteral("YPos"));
    const QString wd = fetch(procedure, QStringLiteral("Width")), ht = fetch(procedure, QStringLiteral("Height"));
    // The size is applied only when both values are stored and positive; for example, a stored 200
    // by 100 on a layout that needs 400 by 300 comes back as 400 by 300.
    if (!wd.isEmpty() && !ht.isEmpty() && wd.toInt() > 0 && ht.toInt() > 0) {
        // A size kept from a window squeezed by hand (or by a fault) never comes back smaller
        // than the window's layout needs: its fields and buttons stay usable.
        const QSize usable = w->minimumSizeHint().expandedTo(w->minimumSize());
        w->resize(QSize(wd.toInt(), ht.toInt()).expandedTo(usable));
    }
    // The place goes to the sub-window when the screen sits in one, and the size to the screen
    // itself; a value that is not a number is read as 0.
    if (!x.isEmpty() && !y.isEmpty()) placed(w)->move(x.toInt(), y.toInt());
}

void IniManager::saveWindow(const QString& procedure, const QWidget* w) {
    const QRect g = w->geometry();
    // The position is read from the same widget that restoreWindow moves, and the size from the
    // one it resizes; each of the four updates below writes the whole file again.
    const QPoint at = placed(const_cast<QWidget*>(w))->pos();
    update(procedure, QStringLiteral("XPos"), QString::number(at.x()));
    update(procedure, QStringLiteral("YPos"), QString::number(at.y()));
    update(procedure, QStringLiteral("Width"), QString::number(g.width()));
    update(procedure, QStringLiteral("Height"), QString::number(g.height()));
}
