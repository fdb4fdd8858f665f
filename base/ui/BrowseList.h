#pragma once
#include "ui/UiExport.h"
#include "ui/BrowseDefinition.h"
#include <QPointer>
#include <QWidget>
#include <functional>

class QTableView;
class QScrollBar;
class BrowseModel;

struct RowColours {
    QColor text;
    QColor background;
};

// The list of a browse. It holds only the rows on screen: moving the highlight past the edge
// reads the next rows after (or before) the last one shown in the view's order, so the first
// and the last page of a million records come equally fast. The scroll bar's range is the
// view's count (read in the background when the table is large); its thumb is where the rows
// on screen stand, exact after Home, End and scrolling, estimated after a locator jump.
class UI_EXPORT BrowseList : public QWidget {
    Q_OBJECT
public:
    explicit BrowseList(std::vector<BrowseColumn> columns, QWidget* parent = nullptr);
    ~BrowseList() override;

    void setView(const BrowseView& view);            // shows the view from its first record
    const BrowseView& view() const { return m_view; }
    void setRowColours(std::function<RowColours(const Record&)> rule);
    void setSortIndicator(int column, bool descending);   // -1: none

    void first();
    void last();
    void stepBy(int rows);                           // Up, Down, the wheel
    void pageBy(int pages);                          // PageUp, PageDown
    bool locate(const QVariantList& leading);        // first record at or after; false: none, shows the last
    void jumpTo(qint64 position);                    // the scroll bar's thumb
    void refresh();                                  // counts and re-reads; the highlighted record (or the next) stays put
    void refreshAt(const Record& r);                 // the same with r (or the record after it) highlighted
    void setCurrentRow(int row);
    void replaceCurrent(const Record& r);            // shows a changed record in place, without reading

    const Record* current() const;
    int currentRow() const { return m_cur; }
    const std::vector<Record>& rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.empty(); }
    qint64 count() const { return m_count; }         // records in the view; -1 while being counted
    qint64 topPosition() const { return m_top; }     // position of the first row shown; -1 unknown
    int capacity() const;
    QTableView* table() const { return m_table; }
    QScrollBar* scrollBar() const { return m_bar; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    static constexpr int kRowsHinted = 20;

    // Counts a view's records and hands the number to done: at once for a table of modest size,
    // otherwise on a worker with its own connection (done then runs later, if context lives).
    // total: the table's records when already known, -1 otherwise; totalEstimated: total is the
    // database's estimate, and the exact count is still to be made. A count in the background
    // returns its handle (a child of context): deleting it stops the count, and done is not
    // called; null when done has been called already.
    static QObject* countView(QObject* context, const BrowseView& view, std::function<void(qint64)> done, qint64 total = -1,
                              bool totalEstimated = false);

signals:
    void currentChanged();
    void countChanged(qint64 count);
    void activated();                                // Enter or a double click on a row
    void typed(const QString& text, int key);        // printable keys and Backspace, for locators
    void headerClicked(int column);
    void movedByHand();                              // keys, clicks, the wheel or the scroll bar moved the highlight

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::vector<Record> fetchForward(const Record* after, int n);
    std::vector<Record> fetchBackward(const Record* before, int n);
    void present(std::vector<Record> rows, int current, qint64 top);
    void fill();
    void sizeColumns();
    void recount();
    void stopCounting();
    void estimateTop();
    void setCount(qint64 n);
    void syncBar();
    void onBarAction(int action);
    Database* database();

    BrowseView m_view;
    BrowseModel* m_model;
    QTableView* m_table;
    QScrollBar* m_bar;
    std::vector<Record> m_rows;
    int m_cur = -1;
    qint64 m_top = 0;
    qint64 m_count = -1;
    qint64 m_total = -1;           // records of the table, unfiltered
    quint64 m_generation = 0;      // stale background answers are dropped
    QPointer<QObject> m_counting;  // the count in the background, if one runs
    bool m_applying = false;
};
