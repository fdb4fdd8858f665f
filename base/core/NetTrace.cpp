/*
 * Builds the trace lines printed at start-up and close-down, and decides from the command line
 * whether they are wanted. Both line lists share one prefix and the runtime line, and the program
 * name in them comes from programName. write prints a single line to standard error in the local
 * 8-bit encoding.
 */
#include "core/NetTrace.h"
#include <QFileInfo>
#include <cstdio>

namespace NetTrace {

namespace {
const QString kTemplate = QStringLiteral("[Nettalk Template] ");
QString runtimeLine() {
    // Qt's major and minor version are packed as major×1000 + minor×100, so that runtimeVersion
    // can read them back from the first two digits.
    return kTemplate + QStringLiteral("NetTalk Template using Qt ") + runtimeVersion(QT_VERSION_MAJOR * 1000 + QT_VERSION_MINOR * 100);
}
}  // namespace

bool wanted(const QStringList& arguments) {
    auto has = [&](const char* sw) { return arguments.contains(QString::fromLatin1(sw), Qt::CaseInsensitive); };
    // "/netnolog" is checked first, so it silences tracing even when a trace switch is also given;
    // each switch must match a whole argument, in any case.
    if (has("/netnolog")) return false;
    return has("/nettalklog") || has("/nettalklogerrors") || has("/neterrors") || has("/netall");
}

QString programName(const QStringList& arguments) {
    return arguments.isEmpty() ? QString() : QFileInfo(arguments.first().trimmed()).fileName().toLower();
}

QString runtimeVersion(int number) {
    const QString digits = QString::number(number);
    return digits.size() < 2 ? digits : QString(digits[0]) + QLatin1Char('.') + digits[1];
}

QStringList startLines(const QString& program) {
    return {kTemplate + QStringLiteral("NetTalk Template version 5.00"), runtimeLine(),
            kTemplate + QStringLiteral("NetTalk Object version 5.00 in application ") + program,
            kTemplate + QStringLiteral("ABC Template Chain")};
}

QStringList closeLines(const QString& program) {
    return {kTemplate + QStringLiteral("NetTalk Template version 5.00"), runtimeLine(),
            kTemplate + QStringLiteral("Closing Down NetTalk (Object) version 5.00 in application ") + program};
}

void write(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace NetTrace
