/*
 * Helpers shared by the forms whose records carry an invoice PDF. view opens the file after
 * checking it is there, and pdfName names a new scan by the record's number. The two button
 * helpers put a chosen or freshly scanned path into the form's path entry and emit its edited
 * signal.
 */
#include "InvoiceFile.h"
#include "ScanToPdfWindow.h"
#include "core/Messages.h"
#include "core/platform/DocumentOpener.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "ui/UpdateForm.h"
#include <QAction>
#include <QDir>
#include "core/FileChooser.h"
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace InvoiceFile {

namespace {
const QString kCaption = QStringLiteral("View Invoice");
}

bool view(QWidget* owner, const QString& path) {
    // Surrounding spaces are dropped, so a path of blanks counts as none.
    const QString name = path.trimmed();
    if (name.isEmpty()) {
        Messages::show(kCaption, QStringLiteral("No invoice file has been attached to this record.|Scan the invoice or choose its file on the form first."),
                       Messages::Icon::Information);
        return false;
    }
    // A relative name is looked up from the current directory.
    const QFileInfo fi(QDir::current(), name);
    if (!fi.exists()) {
        Messages::show(kCaption,
                       QStringLiteral("The invoice file|%1|cannot be found. It may have been moved, renamed or deleted.").arg(QDir::toNativeSeparators(name)),
                       Messages::Icon::Warning);
        return false;
    }
    return DocumentOpener::openOrReport(owner, name);
}

QString pdfName(const QString& prefix, const IntField& number, const Record& r) {
    qint64 n = r.get(number);
    // A new record's file is named by the number it would be given now.
    Status st;
    // Only a record whose number is still 0 asks the database. A stored record keeps its own
    // number: prefix "Inv" and number 42 give "Inv42.Pdf".
    Database* db = n == 0 ? Database::current(&st) : nullptr;
    if (db) n = db->provisionalNumber(number.table, &st);
    // A failure is reported rather than returned, and a name is still built.
    if (!st.ok()) BASE::context().errors().report(st);
    return prefix + QString::number(n) + QStringLiteral(".Pdf");
}

void addFileButton(TextEditor* entry, const QStringList& tip) {
    QLineEdit* edit = entry->edit();
    QAction* browse = edit->addAction(edit->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setToolTip(tip.join(QLatin1Char('\n')));
    QObject::connect(browse, &QAction::triggered, entry, [entry, edit] {
        // On a read-only entry the button does nothing.
        if (entry->isReadOnly()) return;
        // The dialog opens in the folder of the path already entered.
        const QString chosen = FileChooser::openFile(edit->window(), QStringLiteral("Select a File"), QFileInfo(edit->text().trimmed()).path(),
                                                     QStringLiteral("All Files (*.*)"));
        if (chosen.isEmpty()) return;
        edit->setText(QDir::toNativeSeparators(chosen));
        // Emitted after setText so that the form hears of the chosen path as an edit.
        emit entry->edited();
    });
}

QPushButton* addScanButton(UpdateForm* form, const QString& caption, const QString& procedure, TextEditor* pathEntry) {
    auto* b = new QPushButton(caption, form);
    b->setAutoDefault(false);
    b->setEnabled(!form->viewOnly());
    // The QPointer lets the callback see whether the entry was deleted while the scanning window
    // was open.
    QObject::connect(b, &QPushButton::clicked, form, [procedure, entry = QPointer<TextEditor>(pathEntry)] {
        ScanToPdfWindow::open(procedure, [entry](const QString& pdf) {
            if (!entry || entry->isReadOnly()) return;   // the form has closed meanwhile
            entry->edit()->setText(QDir::toNativeSeparators(pdf));
            emit entry->edited();
        });
    });
    form->addWidget(b);
    return b;
}

}  // namespace InvoiceFile
