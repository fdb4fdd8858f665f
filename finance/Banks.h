#pragma once
#include <QWidget>

class BrowseWindow;
class WindowKeeper;

// "Banks Accounts Transactions": the parish's bank accounts above, and below them the statement
// lines of the highlighted account only. Each list has its own form ("Form Bank", "Form
// BankTran"); a line is always added to the highlighted account.
class Banks : public QWidget {
    Q_OBJECT
public:
    explicit Banks(QWidget* parent = nullptr);
    BrowseWindow* accounts() const { return m_accounts; }
    BrowseWindow* lines() const { return m_lines; }
    // The record number of the highlighted account; 0 when there is none.
    qint64 account() const;

private:
    void accountChanged();
    void closeWindow();

    WindowKeeper* m_keeper;
    BrowseWindow* m_accounts;
    BrowseWindow* m_lines;
};
