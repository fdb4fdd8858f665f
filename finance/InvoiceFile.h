#pragma once
#include "core/Record.h"
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;
class TextEditor;
class UpdateForm;

// The scanned or chosen invoice PDF that petty-cash rows and assets carry: opening it with the
// desktop's program, choosing it with the form's file button, and the name the scanning window
// is offered for a record.
namespace InvoiceFile {
// Opens the file. No path, or a path that is no longer there, is said so, naming the file,
// rather than left to the desktop's bare error code. True when the file was handed over.
bool view(QWidget* owner, const QString& path);
// The name the scanning window saves under: prefix + the record's number + ".Pdf"; a record
// not yet stored is named by the number it is about to get.
QString pdfName(const QString& prefix, const IntField& number, const Record& r);
// The form's file button beside a scan-path entry: a file dialog (mask "*.*") whose choice
// goes into the entry.
void addFileButton(TextEditor* entry, const QStringList& tip);
// The form's "Scan" button: opens the scanning window of that name; after a successful scan
// the new PDF's path goes into the scan-path entry, where the user may still choose another.
// Disabled on a form that only shows its record.
QPushButton* addScanButton(UpdateForm* form, const QString& caption, const QString& procedure, TextEditor* pathEntry);
}
