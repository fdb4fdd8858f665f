/*
 * Builds the "Marriages Printouts" selection window: a label, one button for each entry of
 * kPrintouts that starts that entry's procedure, and an Accept and Cancel row below. A button
 * whose procedure is not registered is shown but disabled. run() opens the window modally and
 * returns once it closes, and the MarriagePrintoutMenu procedure runs it with no parent.
 */
#include "MarriagePrintoutMenu.h"
#include "core/Procedures.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Pairs a button caption with the name of the procedure that button starts; the order of
// kPrintouts is the order of the buttons.
struct Printout { const char* caption; const char* procedure; };
const Printout kPrintouts[] = {
    {"&Print Tagged Marriage Certificates", "PrintMarriageCertificate"},
    {"&Print All Marriages", "PrintMarriages"},
    {"&Print Tagged Marriages", "PrintTaggedMarriages"},
    {"&Print Marriages By Date Range", "GetdateRangeForMarriages"},
};
}  // namespace

MarriagePrintoutMenu::MarriagePrintoutMenu(QWidget* parent) : SelectionWindow(QStringLiteral("MarriagePrintoutMenu"), parent) {
    setWindowTitle(QStringLiteral("Marriages Printouts"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Select an option:-"), this));
    for (const Printout& p : kPrintouts) {
        auto* b = new QPushButton(QString::fromLatin1(p.caption), this);
        // Keeps the printout buttons from becoming the dialog's default, so Enter does not start a
        // printout on its own.
        b->setAutoDefault(false);
        const QString procedure = QString::fromLatin1(p.procedure);
        b->setEnabled(Procedures::exists(procedure));
        // The procedure name is captured by value, so each button keeps its own name after the
        // loop variable is gone.
        connect(b, &QPushButton::clicked, this, [procedure] { Procedures::start(procedure); });
        lay->addWidget(b);
    }
    auto* row = new QHBoxLayout;
    auto* accept = new QPushButton(QStringLiteral("&Accept"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    accept->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addStretch();
    row->addWidget(accept);
    row->addWidget(cancel);
    lay->addLayout(row);
}

// Matches the full button text, ampersand included (for example "&Print All Marriages"), and
// returns the first match in findChildren order, or nullptr when there is none.
QPushButton* MarriagePrintoutMenu::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

void MarriagePrintoutMenu::run(QWidget* parent) {
    // The window lives on the stack for the modal exec() loop and is destroyed when run returns.
    MarriagePrintoutMenu w(parent);
    w.exec();
}

VESPERON_PROCEDURE(MarriagePrintoutMenu, [](const Procedures::Args&) { MarriagePrintoutMenu::run(nullptr); })
