#pragma once
#include "core/Record.h"
#include "ui/SelectionWindow.h"

class QPlainTextEdit;

// "Asset Item Memo": the memo of one asset, read-only. A click anywhere in it closes it, and so
// does leaving it for another window.
class AssetMemo : public SelectionWindow {
    Q_OBJECT
public:
    AssetMemo(const Record& asset, QWidget* parent = nullptr);
    // Shows the memo as stored now, not as the list read it.
    static void run(const Record& asset, QWidget* parent);
    QPlainTextEdit* memo() const { return m_memo; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPlainTextEdit* m_memo;
};
