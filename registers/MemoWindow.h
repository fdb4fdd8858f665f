#pragma once
#include "core/Record.h"
#include "ui/SelectionWindow.h"
#include <functional>

class QLabel;
class QPlainTextEdit;

// A memo shown read-only under a heading. A click anywhere in it closes it, and so does leaving
// it for another window. The parishioner's is "Memo Window" under "Memo for : Surname, First,
// Second": DisplayMemo (from the active browse) and DisplayInactiveMemo (from the inactive one)
// are this window; other records' memos (an asset's) give their own caption and texts.
class MemoWindow : public SelectionWindow {
    Q_OBJECT
public:
    struct Texts {
        QString caption;
        QString heading;
        QString memo;
        QString memoTip;
        QString closeHint;
    };
    MemoWindow(const QString& procedure, const Texts& texts, QWidget* parent = nullptr);
    MemoWindow(const QString& procedure, const Record& parishioner, QWidget* parent = nullptr);
    static void run(const QString& procedure, const Record& parishioner, QWidget* parent);
    // Runs the window over the record as stored now (not as a list read it a while ago); the
    // texts are made from that record.
    static void runFresh(const QString& procedure, const Record& record, const std::function<Texts(const Record&)>& texts, QWidget* parent);
    static Texts parishionerTexts(const Record& parishioner);
    static QString heading(const Record& parishioner);
    QLabel* headingLine() const { return m_heading; }
    QPlainTextEdit* memo() const { return m_memo; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* m_heading;
    QPlainTextEdit* m_memo;
};
