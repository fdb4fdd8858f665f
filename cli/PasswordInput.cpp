/*
 * Reads a new password and a yes/no answer from standard input, without Qt. When stdin is a
 * terminal, prompts go to err, echo is turned off while a password is typed, and the password must
 * be typed twice and match. When stdin is not a terminal, readNewPassword takes a single line, so
 * it can be piped in, and confirmOnTerminal returns nullopt instead of asking.
 */
#include "PasswordInput.h"
#include <cstdio>
#include <string>
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

bool stdinIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(fileno(stdin)) != 0;
#endif
}

void setEcho(bool on) {
#ifdef Q_OS_WIN
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // If stdin is not a console, GetConsoleMode fails and echo is left as it is.
    if (!GetConsoleMode(h, &mode)) return;
    SetConsoleMode(h, on ? (mode | ENABLE_ECHO_INPUT) : (mode & ~DWORD(ENABLE_ECHO_INPUT)));
#else
    termios t{};
    // If stdin has no terminal attributes, echo is left unchanged.
    if (tcgetattr(fileno(stdin), &t) != 0) return;
    if (on) t.c_lflag |= ECHO;
    else t.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(fileno(stdin), TCSANOW, &t);
#endif
}

// Reads bytes up to a newline. It returns nullopt only when end of input comes before any byte, so
// an empty line yields an empty string. A trailing CR is dropped, so "pw\r\n" gives "pw".
std::optional<QString> readLine() {
    std::string line;
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(char(c));
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

}  // namespace

std::optional<QString> Cli::readNewPassword(const QString& whose, QTextStream& err) {
    if (!stdinIsTerminal()) {
        auto pw = readLine();
        if (!pw) err << "vesperon-cli: no password" << (whose.isEmpty() ? QString() : QStringLiteral(" for ") + whose) << " on standard input\n";
        return pw;
    }
    auto ask = [&](const QString& prompt) {
        err << prompt;
        err.flush();
        // Echo is off only for the read and is turned back on right after it.
        setEcho(false);
        auto pw = readLine();
        setEcho(true);
        // Prints the newline that the unechoed Enter key did not show.
        err << "\n";
        err.flush();
        return pw;
    };
    const auto first = ask(whose.isEmpty() ? QStringLiteral("New password: ") : QStringLiteral("New password for %1: ").arg(whose));
    if (!first) return std::nullopt;
    const auto second = ask(QStringLiteral("Type it again: "));
    // End of input at the second prompt is treated the same as a mismatch.
    if (!second || *second != *first) {
        err << "vesperon-cli: the two passwords differ; nothing was changed\n";
        return std::nullopt;
    }
    return first;
}

std::optional<bool> Cli::confirmOnTerminal(const QString& question, QTextStream& err) {
    if (!stdinIsTerminal()) return std::nullopt;
    err << question << " [y/N] ";
    err.flush();
    const auto answer = readLine();
    // End of input gives an empty answer, and so false. Only "y" or "yes", in any case and with
    // surrounding spaces trimmed, counts as yes.
    const QString a = answer ? answer->trimmed().toLower() : QString();
    return a == QLatin1String("y") || a == QLatin1String("yes");
}
