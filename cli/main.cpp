#include "CliCommand.h"
#include "core/Clock.h"
#include "core/History.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <optional>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vesperon-cli %s\n", VESPERON_VERSION);
        return 0;
    }
    // Reports draw with fonts, which needs a GUI application even without a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a desktop session there is no runtime folder; give the toolkit a private one so
    // that every error stays the one line this tool promises. A fixed name in the shared temp
    // folder could be made first by another account; a fresh one (0700) is ours alone, and goes
    // when the command ends.
    std::optional<QTemporaryDir> runtime;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        runtime.emplace(QDir::tempPath() + QStringLiteral("/vesperon-runtime-XXXXXX"));
        if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const CliArgs args(QApplication::arguments(), Cli::globalOptions(), Cli::find);
    if (!args.error().isEmpty()) {
        err << "vesperon-cli: " << args.error() << "\n";
        return 2;
    }
    if (const auto today = args.date(QStringLiteral("--today"))) Clock::setToday(*today);
    // The history records the command line's changes against the user it names, else the account.
    History::setUser(args.option(QStringLiteral("--user")).value_or(History::systemAccount()));
    if (const CliCommand* c = args.command()) return c->run(args, out, err);
    const QString command = args.positional().value(0);
    err << (command.isEmpty() ? QStringLiteral("vesperon-cli: no command given") : QStringLiteral("vesperon-cli: unknown command \"%1\"").arg(command)) << "\n";
    err << "usage: vesperon-cli [--data DIR] [--db ADDRESS] [--today YYYY/MM/DD] [--user NAME] COMMAND ...\n       vesperon-cli --version\n";
    for (const CliCommand& c : Cli::commands()) err << "  " << c.usage << "\n";
    return 2;
}
