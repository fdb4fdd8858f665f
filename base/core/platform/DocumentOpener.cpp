#include "DocumentOpener.h"
#include "core/Database.h"
#include "core/Messages.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#endif

namespace DocumentOpener {

namespace {
constexpr int kOpened = 42;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

struct Code { int code; const char* text; };
const Code kMessages[] = {
    {0, "Out of memory or file is corrupt when running program"},
    {2, "File not found"},
    {3, "Path not found"},
    {5, "Sharing violation"},
    {6, "Data segment error"},
    {8, "Not enough memory to run program"},
    {10, "Incorrect Windows version"},
    {11, "Invalid program file.  Non Windows or corrupt .exe file"},
    {12, "Not a Windows program"},
    {13, "MS-DOS 4.0 program"},
    {14, "Unknown program type"},
    {15, "Can not run a real mode program"},
    {16, "This program is already running and can only have one instance running"},
    {19, "This is a compressed program file"},
    {20, "One or more run time libraries are missing or corrupt"},
    {21, "This program requires 32bit extension for Windows"},
    {31, "No program associated with this file"},
};

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
// Asks the desktop's own tools which program opens this type; returns the command that opens
// files with it, or nothing when no program is associated.
QStringList launcherFor(const QString& mimeType) {
    auto ask = [](const QString& tool, const QStringList& args) {
        QProcess p;
        p.start(tool, args);
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(1000);
            return QString();
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    };
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgMime.isEmpty() && !xdgOpen.isEmpty()) {
        if (ask(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType}).trimmed().isEmpty()) return {};
        return {xdgOpen};
    }
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty()) {
        if (!ask(gio, {QStringLiteral("mime"), mimeType}).contains(QLatin1String("Default application for"))) return {};
        return {gio, QStringLiteral("open")};
    }
    return {};
}
#endif
}  // namespace

QString message(int code) {
    for (const Code& c : kMessages)
        if (c.code == code) return QString::fromLatin1(c.text).trimmed();
    return QString();
}

int open(QWidget* owner, const QString& fileName) {
    const QString name = fileName.trimmed();
#ifdef Q_OS_WIN
    // A relative name is the current folder's, as the help file expects: the shell alone would
    // also look beside the program and along the path and open another file of that name.
    if (name.isEmpty()) return kFileNotFound;
    const QString path = QDir::toNativeSeparators(QFileInfo(QDir::current(), name).absoluteFilePath());
    HWND hwnd = owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr;
    const INT_PTR r = reinterpret_cast<INT_PTR>(ShellExecuteW(hwnd, nullptr, reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return int(r);
#else
    Q_UNUSED(owner);
    if (name.isEmpty()) return kFileNotFound;
    const QFileInfo fi(QDir::current(), name);
    if (!fi.dir().exists()) return kPathNotFound;
    if (!fi.exists()) return kFileNotFound;
    // The database's files are the storage layer's alone; nothing else is started on them.
    if (!fi.isReadable() || Database::isDatabaseFile(name)) return kAccessDenied;
#ifdef Q_OS_MACOS
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())) ? kOpened : kNoAssociation;
#else
    // Elsewhere the association lives with the desktop's MIME handlers; the nearest real thing to
    // the shell's answer is to ask them first, so that "no program" is reported rather than lost.
    // By the name, as the Windows shell goes by the extension: the content is never read here.
    QStringList launcher = launcherFor(QMimeDatabase().mimeTypeForFile(fi, QMimeDatabase::MatchExtension).name());
    if (launcher.isEmpty()) return kNoAssociation;
    const QString program = launcher.takeFirst();
    return QProcess::startDetached(program, launcher << fi.absoluteFilePath()) ? kOpened : kNoAssociation;
#endif
#endif
}

bool openOrReport(QWidget* owner, const QString& fileName) {
    const int code = open(owner, fileName);
    if (code > 32) return true;
    const QString text = message(code);
    if (!text.isEmpty()) Messages::show(QStringLiteral("Vesperon"), text + QLatin1Char('|') + fileName.trimmed(), Messages::Icon::Error);
    return false;
}

}  // namespace DocumentOpener
