#include "RestartQuestion.h"
#include "core/Messages.h"
#include "core/platform/Platform.h"

namespace RestartQuestion {

bool ask(const QString& what) {
    const QString text = QStringLiteral("After you have updated the %1 you have to restart |the system before the new Settings will take effect. |"
                                        "Do you wish to exit and restart the system now?")
                             .arg(what);
    if (!Messages::askYesNo(QStringLiteral("Restart System"), text)) return false;
    Platform::requestRestart();
    return true;
}

}  // namespace RestartQuestion
