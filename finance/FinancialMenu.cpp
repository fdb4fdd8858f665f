#include "FinancialMenu.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "ui/WindowKeeper.h"
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct Entry {
    const char* caption;
    const char* procedure;
    QString Globals::*right;   // nullptr: open to every user
};
const Entry kEntries[] = {
    {"&Banking/Transactions", "Banks", &Globals::BANKTRANSACTIONS},
    {"Income", "Income", &Globals::INCOME},
    {"Money Banked", "MoneyBanked", &Globals::BANKING},
    {"Expenses", "Expenses", &Globals::EXPENSES},
    // Cheques has no other way in from the screens; its right is the cheques right.
    {"Cheques", "Cheques", &Globals::CHEQUES},
    {"Salaries + Wages", "Staff", &Globals::STAFF},
    {" Inactive Staff", "InactiveStaff", nullptr},
    // Statements and receipts are the pledges' printouts, so they go with that right.
    {"&Giving Statements + Receipts", "GivingStatements", &Globals::PRINTPLEDGES},
};
}  // namespace

FinancialMenu::FinancialMenu(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Financial Menu"));
    new WindowKeeper(this, QStringLiteral("FinancialMenu"));
    auto* lay = new QVBoxLayout(this);
    for (const Entry& e : kEntries) {
        auto* b = new QPushButton(QString::fromLatin1(e.caption), this);
        b->setAutoDefault(false);
        const QString procedure = QString::fromLatin1(e.procedure);
        // Only "No" shuts a button: a right never set leaves it open, as the menu always did.
        const bool refused = e.right && (GLO.*(e.right)) == QLatin1String("No");
        b->setEnabled(!refused && Procedures::exists(procedure));
        connect(b, &QPushButton::clicked, this, [procedure] { Procedures::start(procedure); });
        lay->addWidget(b);
    }
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    lay->addSpacing(8);
    lay->addWidget(close);
}

QPushButton* FinancialMenu::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

VESPERON_PROCEDURE(FinancialMenu, [](const Procedures::Args&) { Procedures::show(new FinancialMenu); })
