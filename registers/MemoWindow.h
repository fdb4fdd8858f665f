#pragma once
#include "core/Record.h"
#include "ui/SelectionWindow.h"

class QLabel;
class QPlainTextEdit;

// "Memo Window": a parishioner's memo under the heading "Memo for : Surname, First, Second".
// A click anywhere in it closes it, and so does leaving it for another window. DisplayMemo
// (from the active browse) and DisplayInactiveMemo (from the inactive one) are this window.
class MemoWindow : public SelectionWindow {
    Q_OBJECT
public:
    MemoWindow(const QString& procedure, const Record& parishioner, QWidget* parent = nullptr);
    static void run(const QString& procedure, const Record& parishioner, QWidget* parent);
    static QString heading(const Record& parishioner);
    QLabel* headingLine() const { return m_heading; }
    QPlainTextEdit* memo() const { return m_memo; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* m_heading;
    QPlainTextEdit* m_memo;
};
