#pragma once
#include "ui/UiExport.h"
#include "core/Date.h"
#include "core/Messages.h"
#include "ui/SelectionWindow.h"
#include <functional>

class QLabel;
class QLineEdit;

// The one window that asks for a date range ("Date Range Window"). It opens with both dates
// empty, checks the range on Accept (a start, an end, not before the start; the same day is a
// range) and, when it is good, hands it on through GLO.StartDate / GLO.EndDate, closes and then
// starts the report (or does what its caller asked). Like every small selection window it
// closes when another window takes the focus.
class UI_EXPORT DateRangeWindow : public SelectionWindow {
    Q_OBJECT
public:
    // procedure: the window's own name (settings, error messages); report: started on a good range.
    DateRangeWindow(const QString& procedure, const QString& report, QWidget* parent = nullptr);
    DateRangeWindow(const QString& procedure, std::function<void()> whenAccepted, QWidget* parent = nullptr);
    ~DateRangeWindow() override;

    // Runs the window; the caller waits until it is closed.
    static void run(const QString& procedure, const QString& report, QWidget* parent = nullptr);

    // One date instead of a range: the end date is hidden and not asked for, the start date
    // takes the prompt given, and only its own check is made. The end date stays 0.
    void setSingleDate(const QString& prompt);
    void setText(const QString& text);   // the line above the dates
    bool singleDate() const { return m_single; }
    // The day books' windows answer a reversed range with the focus on the end date and their
    // messages with the information icon; the registers' keep the start date and the warning.
    void setDayBookChecks() { m_reversedFocusesEnd = true; m_icon = Messages::Icon::Information; }
    static void runForDayBook(const QString& procedure, const QString& report, QWidget* parent = nullptr);

    QLineEdit* startEdit() const { return m_start; }
    QLineEdit* endEdit() const { return m_end; }
    void pickDate(QLineEdit* edit);   // what a "..." button does

    // The checks in the order Accept makes them: the first failing one, or none.
    enum class Problem { None, NoStart, NoEnd, EndBeforeStart };
    static Problem check(Date start, Date end);
    static QString problemCaption(Problem p);
    static QString problemText(Problem p);
    // The check of two date entries, as the day books' windows make it: false after the message
    // (information icon) with the offending entry focused, the end date for a reversed range.
    static bool checkEntries(QLineEdit* start, QLineEdit* end);

public slots:
    void accept() override;

private:
    static Date dateOf(QLineEdit* edit);

    std::function<void()> m_whenAccepted;
    QLabel* m_text = nullptr;
    QLabel* m_startPrompt = nullptr;
    QWidget* m_endRow[3] = {};
    bool m_single = false;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    bool m_reversedFocusesEnd = false;
    Messages::Icon m_icon = Messages::Icon::Warning;
};
