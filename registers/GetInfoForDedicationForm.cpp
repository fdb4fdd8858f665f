/*
 * Builds the dialog that edits the dedication year and bank details held in GLO, with one line
 * edit per entry of kEntries. Each edit writes its Globals member on every change, passed through
 * Globals::fit with the entry's width, so nothing waits for Accept. Accepting closes the dialog
 * and then starts the JoinerForm procedure with RegisterViews::waitFor().
 */
#include "GetInfoForDedicationForm.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "RegisterViews.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One row of the form: its prompt, the object name entry() finds it by, a pointer to the Globals
// member it edits, and that member's width.
struct Entry { const char* prompt; const char* name; QString Globals::*global; int width; };
const Entry kEntries[] = {
    {"Dedication Year:", "DYear", &Globals::DYear, Globals::DYear_width},
    {"Bank Name:", "Bank", &Globals::Bank, Globals::Bank_width},
    {"Type of Acc:", "TypeAcc", &Globals::TypeAcc, Globals::TypeAcc_width},
    {"Acc Number:", "AccNo", &Globals::AccNo, Globals::AccNo_width},
    {"Branch Code:", "BCode", &Globals::BCode, Globals::BCode_width},
};
}  // namespace

GetInfoForDedicationForm::GetInfoForDedicationForm(QWidget* parent) : SelectionWindow(QStringLiteral("GetInfoForDedicationForm"), parent) {
    setWindowTitle(QStringLiteral("Info for report"));
    auto* lay = new QVBoxLayout(this);
    for (const char* line : {"The information you enter here will be used in the Dedication",
                             "Printout. Once you have entered it, it will be saved until you",
                             "change it. If you enter no detail here, it will be omitted."})
        lay->addWidget(new QLabel(QString::fromLatin1(line), this));
    auto* form = new QFormLayout;
    for (const Entry& e : kEntries) {
        auto* edit = new QLineEdit(GLO.*e.global, this);
        edit->setObjectName(QString::fromLatin1(e.name));
        // Typing stops at the width; the same width is given to Globals::fit when the text is
        // stored.
        edit->setMaxLength(e.width);
        // The lambda captures the member pointer and width by value, so it needs nothing from the
        // loop once the loop ends.
        QString Globals::*global = e.global;
        const int width = e.width;
        connect(edit, &QLineEdit::textChanged, this, [global, width](const QString& text) { GLO.*global = Globals::fit(text, width); });
        form->addRow(QString::fromLatin1(e.prompt), edit);
    }
    lay->addLayout(form);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&Accept"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ok->setObjectName(QStringLiteral("Accept"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    // Enter triggers Accept; Cancel never becomes the default, even when it has the focus.
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &GetInfoForDedicationForm::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
}

// Finds an edit by a name from kEntries, such as "BCode"; null when no child has that name.
QLineEdit* GetInfoForDedicationForm::entry(const QString& objectName) const { return findChild<QLineEdit*>(objectName); }

void GetInfoForDedicationForm::accept() {
    // Closed first: the form's preview would otherwise take the focus from a window still open.
    SelectionWindow::accept();
    Procedures::start(QStringLiteral("JoinerForm"), RegisterViews::waitFor());
}

// Modal; the values typed are already in GLO, so the result of exec() is not used.
void GetInfoForDedicationForm::run(QWidget* parent) {
    GetInfoForDedicationForm w(parent);
    w.exec();
}

VESPERON_PROCEDURE(GetInfoForDedicationForm, [](const Procedures::Args&) { GetInfoForDedicationForm::run(nullptr); })
