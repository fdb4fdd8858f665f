#pragma once
#include <QWidget>

class QPushButton;

// "Financial Menu": the day books and the screens of the parish's money in one place. Each
// button starts its screen as a window of its own, so several can be open together. The
// user's rights are read once, when the menu opens; a button whose screen is not installed
// stays disabled.
class FinancialMenu : public QWidget {
    Q_OBJECT
public:
    explicit FinancialMenu(QWidget* parent = nullptr);
    QPushButton* button(const QString& caption) const;
};
