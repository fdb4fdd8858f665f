#pragma once
#include "core/BaseExport.h"
#include <QMutex>
#include <QString>
#include <QStringList>
#include <map>

class QWidget;

// Settings in an INI file: window geometry under the procedure's name, the "Preserved"
// section, and a few installation settings. Entry names are written as given ("GLO:DYear"),
// which a general-purpose settings class would escape. Missing file or entry: the default.
class BASE_EXPORT IniManager {
public:
    explicit IniManager(const QString& fileName);
    const QString& fileName() const { return m_file; }

    bool has(const QString& section, const QString& entry) const;
    QString fetch(const QString& section, const QString& entry, const QString& def = QString()) const;
    void update(const QString& section, const QString& entry, const QString& value);
    void update();                                      // writes what is pending
    void removeSection(const QString& section);         // with all its entries
    void restoreWindow(const QString& procedure, QWidget* w) const;
    void saveWindow(const QString& procedure, const QWidget* w);

private:
    void load() const;
    bool write();
    QString m_file;
    mutable QMutex m_mutex;
    mutable bool m_loaded = false;
    mutable std::map<QString, std::map<QString, QString>> m_data;  // section -> entry -> value
    mutable QStringList m_sectionOrder;
    mutable std::map<QString, std::map<QString, QString>> m_entryNames;  // lower-case -> as first written
    bool m_dirty = false;
};
