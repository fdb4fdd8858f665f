#pragma once
#include "core/BaseExport.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ErrorManager;
class IniManager;
class FuzzyMatcher;

// What one library works with: its own fallback error manager, INI manager (on a file named
// after the library) and fuzzy matcher, until the program hands it the process-wide ones.
class BASE_EXPORT ModuleContext {
public:
    explicit ModuleContext(const QString& iniFileName);
    ~ModuleContext();
    void adopt(ErrorManager* errors, IniManager* ini);   // null keeps the fallback
    ErrorManager& errors() const;
    IniManager& ini() const;
    FuzzyMatcher& fuzzy() const;

private:
    QString m_iniFile;
    mutable std::unique_ptr<ErrorManager> m_ownErrors;
    mutable std::unique_ptr<IniManager> m_ownIni;
    mutable std::unique_ptr<FuzzyMatcher> m_ownFuzzy;
    ErrorManager* m_errors = nullptr;
    IniManager* m_ini = nullptr;
};

// The libraries start and stop through this registry, so that each one's INIT and KILL run
// once, in one fixed order, whichever of them the program happens to call first.
class BASE_EXPORT ModuleRegistry {
public:
    struct Module {
        QString name;
        int initRank;   // smaller starts first
        int killRank;   // smaller stops first
        std::function<void(ErrorManager*, IniManager*)> init;
        std::function<void()> kill;
    };
    static ModuleRegistry& instance();
    void add(Module m);
    void init(ErrorManager* errors, IniManager* ini);
    void kill();
    bool initialised(const QString& name) const;
    bool killed(const QString& name) const;
    QStringList trail() const { return m_trail; }  // "INIT name" / "KILL name" in the order done

private:
    struct Entry { Module m; bool inited = false; bool killed = false; };
    std::vector<Entry> m_modules;
    QStringList m_trail;
};
