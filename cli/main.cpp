#include "CliCommand.h"
#include "core/Clock.h"
#include <QApplication>
#include <QDir>
#include <unistd.h>

int main(int argc, char** argv) {
    // Reports draw with fonts, which needs a GUI application even without a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a desktop session there is no runtime folder; give the toolkit a private one so
    // that every error stays the one line this tool promises.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/vesperon-runtime-%1").arg(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    QApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const CliArgs args(QApplication::arguments(), Cli::globalOptions(), Cli::find);
    if (!args.error().isEmpty()) {
        err << "vesperon-cli: " << args.error() << "\n";
        return 2;
    }
    if (const auto today = args.date(QStringLiteral("--today"))) Clock::setToday(*today);
    if (const CliCommand* c = args.command()) return c->run(args, out, err);
    const QString command = args.positional().value(0);
    err << (command.isEmpty() ? QStringLiteral("vesperon-cli: no command given") : QStringLiteral("vesperon-cli: unknown command \"%1\"").arg(command)) << "\n";
    err << "usage: vesperon-cli [--data DIR] [--today YYYY/MM/DD] COMMAND ...\n";
    for (const CliCommand& c : Cli::commands()) err << "  " << c.usage << "\n";
    return 2;
}
