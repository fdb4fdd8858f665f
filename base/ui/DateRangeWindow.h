#pragma once
#include "BaseExport.h"
#include "Date.h"
#include <QDialog>

class QLineEdit;
class QPushButton;

// The one window that asks for a date range before a by-date-range list is printed. It opens
// with both dates empty, checks the range on Accept (start, end, order) and, when it is good,
// hands it to the report through GLO.StartDate / GLO.EndDate, closes and starts the report.
// Like every small selection window it closes when another window takes the focus.
class BASE_EXPORT DateRangeWindow : public QDialog {
    Q_OBJECT
public:
    // procedure: the window's own name (settings, error messages); report: started on a good range.
    DateRangeWindow(const QString& procedure, const QString& report, QWidget* parent = nullptr);
    ~DateRangeWindow() override;

    // Makes the window and shows it beside the others; returns it for callers that watch it.
    static DateRangeWindow* start(const QString& procedure, const QString& report);

    const QString& procedure() const { return m_procedure; }
    QLineEdit* startEdit() const { return m_start; }
    QLineEdit* endEdit() const { return m_end; }

    // The checks in the order Accept makes them: the first failing one, or none.
    enum class Problem { None, NoStart, NoEnd, EndBeforeStart };
    static Problem check(Date start, Date end);

public slots:
    void accept() override;

protected:
    void done(int r) override;

private:
    void focusMoved(QWidget*, QWidget* to);
    Date dateOf(QLineEdit* edit) const;
    void pickDate(QLineEdit* edit);

    QString m_procedure;
    QString m_report;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    int m_ownDialogs = 0;   // our own message or calendar is up: the focus has not really left
    bool m_saved = false;
    bool m_hadFocus = false;
};
