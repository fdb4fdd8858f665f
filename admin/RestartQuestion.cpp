/*
 * Both questions go through askWith. It appends the restart question to the reason and calls
 * Platform::requestRestart only when the user answers Yes.
 */
#include "RestartQuestion.h"
#include "core/Messages.h"
#include "core/platform/Platform.h"

namespace RestartQuestion {

namespace {
bool askWith(const QString& why) {
    if (!Messages::askYesNo(QStringLiteral("Restart System"), why + QStringLiteral("Do you wish to exit and restart the system now?"))) return false;
    Platform::requestRestart();
    return true;
}
}  // namespace

bool ask(const QString& what) {
    // For example, "User Settings" fills %1, giving "After you have updated the User Settings you
    // have to restart…".
    return askWith(QStringLiteral("After you have updated the %1 you have to restart |the system before the new Settings will take effect. |").arg(what));
}

bool askAfterRestore() {
    return askWith(QStringLiteral("After a restore you have to restart |the system before every window shows the restored data. |"));
}

}  // namespace RestartQuestion
