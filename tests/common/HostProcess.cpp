/*
 * Runs a helper program on the host machine, either directly through QProcess or, when the tests
 * run under Wine, through a spool folder that an outside runner watches. A spool request is a JSON
 * file written as ".part" and then renamed to ".request"; the runner answers through files with
 * the same id: ".out" and ".code" for a run, ".line" for a background process, and ".stopped"
 * after a ".stop". run() is a single wait for the exit code and output. The constructor starts a
 * background process and keeps its first output line, and the destructor stops that process.
 */
#include "HostProcess.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUuid>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The runner's spool folder when the tests run under Wine; empty when they run natively.
QString spool() { return HostProcess::underWine() ? qEnvironmentVariable("VESPERON_TEST_HOST_RUNNER") : QString(); }

// File of the spool folder named by the request id and a suffix such as ".code".
QString spoolFile(const QString& id, const char* suffix) { return QDir(spool()).filePath(id + QLatin1String(suffix)); }

// Returns the new request's id, or an empty string when writing or renaming fails. The timeout is
// sent in whole seconds, so 2500 ms becomes 2.
QString request(const QString& program, const QStringList& args, bool background, int timeoutMs) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonArray argv{program};
    for (const QString& a : args) argv.append(a);
    const QJsonObject o{{QStringLiteral("argv"), argv}, {QStringLiteral("background"), background}, {QStringLiteral("timeout"), timeoutMs / 1000}};
    QFile f(spoolFile(id, ".part"));
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson()) < 0) return QString();
    f.close();
    // Renaming after the write means the runner never sees a half-written ".request".
    return QFile::rename(f.fileName(), spoolFile(id, ".request")) ? id : QString();
}

// Polls every 20 ms until the file exists; it returns false once more than timeoutMs has passed.
bool waitFor(const QString& file, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(file)) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

// An empty array when the file cannot be opened.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

bool HostProcess::underWine() {
#ifdef Q_OS_WIN
    // The presence of the Wine-only kernel32 export is taken as the sign of running under Wine.
    return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name") != nullptr;
#else
    return false;
#endif
}

QString HostProcess::hostPath(const QString& path) {
#ifdef Q_OS_WIN
    using ToUnix = char* (*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Outside Wine, or when the conversion fails, the path is returned unchanged.
    if (!toUnix) return path;
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    char* unix = toUnix(reinterpret_cast<LPCWSTR>(native.utf16()));
    if (!unix) return path;
    const QString out = QString::fromUtf8(unix);
    // The converted name is freed from the process heap once it has been copied into the QString.
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
#else
    return path;
#endif
}

QStringList HostProcess::hostArguments(const QStringList& args) {
    QStringList out;
    // Only arguments that name existing files are turned into host paths; the others pass
    // unchanged.
    for (const QString& a : args) out << (QFileInfo::exists(a) ? hostPath(a) : a);
    return out;
}

HostProcess::Result HostProcess::run(const QString& program, const QStringList& args, int timeoutMs) {
    Result r;
    if (spool().isEmpty()) {
        QProcess p;
        p.start(program, args);
        // The exit code is set only for a normal exit within the timeout; output is read either
        // way.
        if (p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit) r.code = p.exitCode();
        r.out = p.readAllStandardOutput();
        return r;
    }
    const QString id = request(program, args, false, timeoutMs);
    // Allows the runner 5 s beyond the program's own timeout to write its ".code".
    if (id.isEmpty() || !waitFor(spoolFile(id, ".code"), timeoutMs + 5000)) return r;
    r.out = readAll(spoolFile(id, ".out"));
    bool ok = false;
    r.code = readAll(spoolFile(id, ".code")).trimmed().toInt(&ok);
    // A ".code" file that does not hold a number counts as -1.
    if (!ok) r.code = -1;
    return r;
}

HostProcess::HostProcess(const QString& program, const QStringList& args, int timeoutMs) {
    if (spool().isEmpty()) {
        m_process.setProgram(program);
        m_process.setArguments(args);
        // Standard error goes to the test's own error stream, so standard output carries only the
        // line read below.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(timeoutMs)) return;
        QElapsedTimer t;
        t.start();
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && t.elapsed() < timeoutMs) m_process.waitForReadyRead(200);
        m_line = m_process.readLine();
        return;
    }
    m_spoolId = request(program, args, true, timeoutMs);
    // Under Wine the runner writes the first line to ".line".
    if (!m_spoolId.isEmpty() && waitFor(spoolFile(m_spoolId, ".line"), timeoutMs)) m_line = readAll(spoolFile(m_spoolId, ".line"));
}

HostProcess::~HostProcess() {
    if (!m_spoolId.isEmpty()) {
        // An empty ".stop" file asks the runner to end the process; the destructor then waits up
        // to 15 s for ".stopped".
        QFile stop(spoolFile(m_spoolId, ".stop"));
        if (stop.open(QIODevice::WriteOnly)) stop.close();
        waitFor(spoolFile(m_spoolId, ".stopped"), 15000);
        return;
    }
    if (m_process.state() == QProcess::NotRunning) return;
    // Closing standard input is the stop signal for the native process, which is killed if it has
    // not ended within 10 s.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}
