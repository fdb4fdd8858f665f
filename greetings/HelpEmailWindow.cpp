// HelpEmailWindow: how to send an e-mail, shown until the user clicks in it or leaves it.
#include "core/Procedures.h"
#include "registers/MemoWindow.h"
#include <QStringList>

namespace {
// One string per line of help; the procedure joins them with newlines into a single memo text.
const QStringList kLines = {
    QStringLiteral("In the Email window you send emails."),
    QStringLiteral("You have to specify a smtp server in the systems setup to be able to send emails."),
    QStringLiteral("Enter the recipient as well as a subject for this email."),
    QStringLiteral("If you wish to attach a file to this email, click on the green button to select a file."),
    QStringLiteral("To select more than on file seperate the files by a semi colon (eg tax.doc;will.doc etc.)."),
    QStringLiteral("Enter a message for this email and finally click on Send Email."),
    QStringLiteral("Click on the close button to close the Email window."),
};
}  // namespace

// The memo runs modally through exec, so the caller waits until it is closed; the last string is
// the hint shown to the user.
VESPERON_PROCEDURE(HelpEmailWindow, [](const Procedures::Args&) {
    MemoWindow(QStringLiteral("HelpEmailWindow"),
               {QStringLiteral("Help Email window"), QString(), kLines.join(QLatin1Char('\n')), QString(), QStringLiteral("Click inside this window to close it")})
        .exec();
})
