/*
 * Builds the update form for a DEFAULTS record in two columns. The record number is read-only, the
 * mail password is masked, and the external drive is chosen from letters. The church image and
 * signature paths each get a trailing folder button that opens a file chooser through
 * choosePicture. choosePicture writes the chosen path with native separators and emits edited.
 * Once every field has been added, each text editor's width is capped.
 */
#include "UpdDefaults.h"
#include <QAction>
#include <QDir>
#include "core/FileChooser.h"
#include <QLineEdit>
#include <QStyle>

FormDefinition UpdDefaults::definition() {
    // The fourth caption, for adding a record, is left empty here, whereas the users and managers
    // forms set one.
    return {QStringLiteral("UpdDefaults"), QStringLiteral("Form Defaults"), QStringLiteral("View Record"), QString(), QStringLiteral("Edit Setup"),
            QStringLiteral("HelpUpdateSetup"), TableId::DEFAULTS};
}

UpdDefaults::UpdDefaults(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    // The record number is the storage layer's; it is shown, never typed.
    addNumber(QStringLiteral("&Number:"), DEF::NUMBER, QStringLiteral("@n3"))->edit()->setEnabled(false);
    addText(QStringLiteral("&Church Name:"), DEF::PARISHNAME);
    addText(QStringLiteral("&Address 1:"), DEF::ADDRESS1);
    addText(QStringLiteral("&Address 2:"), DEF::ADDRESS2);
    addText(QStringLiteral("&PO Box:"), DEF::POBOX);
    addText(QStringLiteral("&Town:"), DEF::TOWN);
    addText(QStringLiteral("&P Code:"), DEF::PCODE);
    addText(QStringLiteral("&Tel No:"), DEF::TELNO);
    // The mail account's password has to be kept as it is to log in to the server, but it is
    // never shown.
    addText(QStringLiteral("Email Password:"), DEF::EMAILPASSWORD)->edit()->setEchoMode(QLineEdit::Password);
    addText(QStringLiteral("&Fax No:"), DEF::FAXNO);
    addText(QStringLiteral("SMTP Server:"), DEF::SMTP_SERVER);
    addText(QStringLiteral("Email Address:"), DEF::EMAILADDRESS);
    addText(QStringLiteral("Backup Path:"), DEF::BACKUPPATH);
    // The tall drive group ends the first column, where no row of the second shares its height.
    QStringList drives;
    // Counting from 'A' to 'L' inclusive gives twelve single-letter choices, A to L.
    for (char c = 'A'; c <= 'L'; ++c) drives << QString(QLatin1Char(c));
    addOptions(QStringLiteral("XT ernal Drive"), DEF::XTERNALDRIVE, drives);
    newColumn();
    addText(QStringLiteral("Data Path:"), DEF::DATAPATH);
    addHint(QStringLiteral("* The user cannot change these fields!"));
    m_image = addText(QStringLiteral("Church Image Path:"), DEF::PARISHIMAGEPATH);
    // The action sits at the trailing end of the line edit. Its trigger calls chooseImage, which
    // leads to the same choosePicture as the signature button.
    QAction* browse = m_image->edit()->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setToolTip(QStringLiteral("Select the picture file"));
    connect(browse, &QAction::triggered, this, &UpdDefaults::chooseImage);
    addText(QStringLiteral("UIF Reg Number:"), DEF::UIFREGNUMBER);
    addMoney(QStringLiteral("UIF Threshold pm:"), DEF::UIFTHRESHOLD, QStringLiteral("@n10.2"));
    addHint(QStringLiteral("If you are doing salaries in this system,\nthis value must be captured as it is\nused in the calculations of UIF"));
    addText(QStringLiteral("PBO Approval Number:"), DEF::APPROVALNUMBER, {QStringLiteral("The approval reference number the"), QStringLiteral("donation receipts print")});
    m_signature = addText(QStringLiteral("Signature Image Path:"), DEF::SIGNATUREPATH, {QStringLiteral("The picture of the signature"), QStringLiteral("the donation receipts print")});
    QAction* chooseSignature = m_signature->edit()->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    chooseSignature->setToolTip(QStringLiteral("Select the picture file"));
    connect(chooseSignature, &QAction::triggered, this, [this] { choosePicture(m_signature, QStringLiteral("Signature Image Path")); });
    // Only editors that are TextEditor are capped, at 48 average characters plus 12 pixels. Other
    // editors keep their width.
    for (FieldEditor* e : editors())
        if (auto* t = dynamic_cast<TextEditor*>(e)) t->edit()->setMaximumWidth(t->edit()->fontMetrics().averageCharWidth() * 48 + 12);
}

void UpdDefaults::choosePicture(TextEditor* editor, const QString& caption) {
    // A read-only editor ignores the button, so the chooser does not open.
    if (editor->isReadOnly()) return;
    // The chooser starts from the path already typed and lists all files.
    const QString chosen = FileChooser::openFile(this, caption, editor->edit()->text(), QStringLiteral("All Files (*.*)"));
    // An empty result leaves the field as it was.
    if (chosen.isEmpty()) return;
    editor->edit()->setText(QDir::toNativeSeparators(chosen));
    // Emitted by hand after the programmatic setText, so that listeners of edited learn of the new
    // path just as they would of a typed one.
    emit editor->edited();
}
