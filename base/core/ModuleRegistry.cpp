/*
 * Keeps the program's modules and starts and stops them in rank order. It also gives a context
 * that supplies an error manager, an INI file and a fuzzy matcher. init and kill each sort
 * pointers to the entries by their own rank, visit each entry at most once and record every step
 * in the trail. A context uses the instances given through adopt, and otherwise makes its own on
 * first use.
 */
#include "core/ModuleRegistry.h"
#include "core/ErrorManager.h"
#include "core/FuzzyMatcher.h"
#include "core/IniManager.h"
#include <algorithm>

ModuleContext::ModuleContext(const QString& iniFileName) : m_iniFile(iniFileName) {}
ModuleContext::~ModuleContext() = default;

void ModuleContext::adopt(ErrorManager* errors, IniManager* ini) {
    // A null argument leaves the current one in place, so adopt may pass only one of the two.
    if (errors) m_errors = errors;
    if (ini) m_ini = ini;
}

ErrorManager& ModuleContext::errors() const {
    if (m_errors) return *m_errors;
    // Created on first use when none was adopted; an instance adopted later takes over for later
    // calls.
    if (!m_ownErrors) m_ownErrors = std::make_unique<ErrorManager>();
    return *m_ownErrors;
}

IniManager& ModuleContext::ini() const {
    if (m_ini) return *m_ini;
    if (!m_ownIni) m_ownIni = std::make_unique<IniManager>(m_iniFile);
    return *m_ownIni;
}

FuzzyMatcher& ModuleContext::fuzzy() const {
    if (!m_ownFuzzy) {
        m_ownFuzzy = std::make_unique<FuzzyMatcher>();
        m_ownFuzzy->setOption(1, 1);
        m_ownFuzzy->setOption(2, 0);
    }
    return *m_ownFuzzy;
}

ModuleRegistry& ModuleRegistry::instance() {
    static ModuleRegistry r;
    return r;
}

void ModuleRegistry::add(Module m) {
    for (const Entry& e : m_modules)
        if (e.m.name == m.name) return;
    m_modules.push_back({std::move(m)});
}

void ModuleRegistry::init(ErrorManager* errors, IniManager* ini) {
    std::vector<Entry*> order;
    for (Entry& e : m_modules) order.push_back(&e);
    // A stable sort keeps modules of equal rank in the order they were added.
    std::stable_sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->m.initRank < b->m.initRank; });
    for (Entry* e : order) {
        if (e->inited) continue;
        // Marked before init runs, so a module is started at most once, even across later calls
        // that start modules added since.
        e->inited = true;
        m_trail << QStringLiteral("INIT ") + e->m.name;
        if (e->m.init) e->m.init(errors, ini);
    }
}

void ModuleRegistry::kill() {
    std::vector<Entry*> order;
    for (Entry& e : m_modules) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->m.killRank < b->m.killRank; });
    for (Entry* e : order) {
        // Only modules that were started are stopped, each once.
        if (e->killed || !e->inited) continue;
        e->killed = true;
        m_trail << QStringLiteral("KILL ") + e->m.name;
        if (e->m.kill) e->m.kill();
    }
}

bool ModuleRegistry::initialised(const QString& name) const {
    for (const Entry& e : m_modules)
        if (e.m.name == name) return e.inited;
    return false;
}

bool ModuleRegistry::killed(const QString& name) const {
    for (const Entry& e : m_modules)
        if (e.m.name == name) return e.killed;
    return false;
}

