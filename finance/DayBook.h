#pragma once
#include "ui/BrowseWindow.h"

// What sets the four day books (income, expenses, cheques, money banked) apart; the rest
// they share: two date orders with a date locator, the update form, "Export to CSV", help and
// the button that asks for a date range and prints.
struct DayBookDefinition {
    QString procedure;          // "Income"
    QString caption;            // "Income"
    QString listName;           // "Browsing the Income file"
    TableId table;
    DateField date;
    std::vector<BrowseColumn> columns;
    QString byDateCaption;      // "&By Date"
    KeyRef byDate;
    QString youngestCaption;    // "&Youngest Day On Top"
    KeyRef youngest;
    QString printCaption;       // "&Print Income By Date Range"
    QString printWindow;        // "GetIncomeDR"
    QString csvFile;            // "\\Income.CSV"
    std::vector<FieldRef> csvFields;
    QString help;               // "HELPINCOME"
    BrowseWindow::FormRunner form;

    BrowseDefinition browse() const;
};

class DayBook : public BrowseWindow {
    Q_OBJECT
public:
    explicit DayBook(const DayBookDefinition& definition, QWidget* parent = nullptr);

    static const DayBookDefinition& income();
    static const DayBookDefinition& expenses();
    static const DayBookDefinition& cheques();
    static const DayBookDefinition& moneyBanked();
};
