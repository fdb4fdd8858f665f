#include "Startup.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/FuzzyMatcher.h"
#include "core/IniManager.h"
#include "core/NetTrace.h"
#include "help/Aidrune.h"
#include "core/platform/Platform.h"
#include "registers/Corvane.h"
#include "reports/Scrivel.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Started from the build tree, the settings stay in the current folder where a developer looks for
// them; installed, the program may be started from the desktop menu in any folder, so they go to
// the user's settings folder.
QString settingsFile() {
    const QString name = QStringLiteral("Vesperon.INI");
    const QString folder = Platform::installedSettingsFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return QDir::current().filePath(name);
    return QDir(folder).filePath(name);
}
}  // namespace

struct Startup::Objects {
    ErrorManager errors;
    FuzzyMatcher fuzzy;
    IniManager ini{settingsFile()};
};

Startup::Startup(const QStringList& arguments) : m_args(arguments) {}
Startup::~Startup() { delete m_objects; }

ErrorManager& Startup::errors() { return m_objects->errors; }
IniManager& Startup::ini() { return m_objects->ini; }

void Startup::setUp() {
    m_objects = new Objects;
    m_objects->fuzzy.setOption(1, 1);
    m_objects->fuzzy.setOption(2, 0);
    m_trace = NetTrace::wanted(m_args);
    if (m_trace)
        for (const QString& line : NetTrace::startLines(NetTrace::programName(m_args))) NetTrace::write(line);
    // Windows are dragged as outlines while the program runs; the setting is put back at exit.
    if (Platform::fullWindowDrag().value_or(false)) {
        Platform::setFullWindowDrag(false);
        m_restoreDrag = true;
    }
    Aidrune::INIT(&m_objects->errors, &m_objects->ini);
    Scrivel::INIT(&m_objects->errors, &m_objects->ini);
    Corvane::INIT(&m_objects->errors, &m_objects->ini);
    BASE::INIT(&m_objects->errors, &m_objects->ini);
}

void Startup::shutDown() {
    m_objects->ini.update();
    Aidrune::KILL();
    Scrivel::KILL();
    Corvane::KILL();
    BASE::KILL();
    if (m_trace)
        for (const QString& line : NetTrace::closeLines(NetTrace::programName(m_args))) NetTrace::write(line);
    if (m_restoreDrag) Platform::setFullWindowDrag(true);
}

int Startup::run(const std::function<int()>& mainProcedure) {
    setUp();
    const int rc = mainProcedure();
    shutDown();
    return rc;
}
