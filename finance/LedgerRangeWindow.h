#pragma once
#include "core/Date.h"
#include "core/Money.h"
#include "core/Database.h"
#include "ui/ProcessWindow.h"
#include "ui/SelectionWindow.h"
#include <optional>

class QGridLayout;
class QLineEdit;
class QVBoxLayout;

// What the general-ledger and trial-balance windows share: a start and an end date that open
// with the range last chosen anywhere (GLO.StartDate, GLO.EndDate) and have the "..." calendar,
// "&OK", "&Cancel" and help. An empty or reversed range is refused with the date-range windows'
// check. Tab goes through the dates and then any entries a window adds, before the buttons.
class LedgerRangeWindow : public SelectionWindow {
    Q_OBJECT
public:
    LedgerRangeWindow(const QString& procedure, const QString& title, const QString& help, QWidget* parent = nullptr);

    QLineEdit* startEdit() const { return m_start; }
    QLineEdit* endEdit() const { return m_end; }
    void pickDate(QLineEdit* edit);   // what a "..." button does

    // The work behind OK, on the calling thread's connection under the progress window. True
    // when it ran to its end; a failure is reported, and Cancel stops the whole of it.
    static bool runWork(QWidget* parent, const std::function<ProcessWindow::Slice(Database& db)>& work);

protected:
    QGridLayout* grid() const { return m_grid; }
    QVBoxLayout* texts() const { return m_texts; }
    // Stores the typed range into GLO; false (with the entry marked) when a date is not a date
    // or the range is empty or reversed.
    bool takeRange();
    // An amount entry ("n-14.2": a minus sign allowed); false when it holds no amount.
    static std::optional<Money> amountOf(QLineEdit* edit);
    QLineEdit* addAmount(const QString& prompt, const QString& name);

private:
    QLineEdit* addDate(const QString& prompt, const QString& name, Date value);
    QGridLayout* m_grid;
    QVBoxLayout* m_texts;
    QLineEdit* m_start;
    QLineEdit* m_end;
};
