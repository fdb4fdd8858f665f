#pragma once
#include <QString>
#include <QTextStream>
#include <optional>

namespace Cli {
// A new password from standard input, never from the command line (where other users of the
// machine could see it). On a terminal it is asked twice without echo ("New password for
// <whose>: "); otherwise it is the next line of the input. nullopt, with the reason on err,
// when there is none or the two differ.
std::optional<QString> readNewPassword(const QString& whose, QTextStream& err);
// A yes-or-no question asked on the terminal (the question on err); nullopt when standard input
// is not a terminal, so that nothing is confirmed by input nobody typed.
std::optional<bool> confirmOnTerminal(const QString& question, QTextStream& err);
}
