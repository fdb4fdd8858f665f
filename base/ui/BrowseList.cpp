#include "ui/BrowseList.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "ui/FieldDisplay.h"
#include "core/Picture.h"
#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWheelEvent>
#include <QtConcurrent>
#include <algorithm>
#include <memory>
#include <mutex>

namespace {
// Up to this many records a count or a position is read at once; above it, in the background.
constexpr qint64 kCountAtOnce = 100000;
constexpr qint64 kPositionAtOnce = 5000;
constexpr int kRowsBeforeShown = 25;

// A count reads a large table once, in the background: it takes little from the foreground
// meanwhile (see Database::setBackgroundScan). -1 when the scan (its status st) or a setting
// fails; *usable false when the settings could not be set back: a connection left so is not
// one to go on with.
qint64 scanInBackground(Database& db, const std::function<qint64()>& scan, const Status& st, bool* usable) {
    *usable = true;
    if (!db.setBackgroundScan(true).ok()) return -1;
    const qint64 n = scan();
    if (!db.setBackgroundScan(false).ok()) {
        *usable = false;
        return -1;
    }
    return st.ok() ? n : -1;
}

// The connection a background count runs on, owned here while the count runs: a cancel from
// another thread reaches it only under the lock, and it is closed only after the worker has
// taken it back, so a cancel never meets a connection that has gone.
struct CountingConnection {
    std::mutex lock;
    std::unique_ptr<Database> db;
    bool stopped = false;
};

// Runs work on the worker thread's connection, lent to counting meanwhile; -1 when the count
// was stopped before it began or the connection cannot be had.
qint64 countOnOwnConnection(CountingConnection& counting, const std::function<qint64(Database&, bool*)>& work) {
    Status s;
    std::unique_ptr<Database> own = Database::takeCurrent(&s);
    if (!own) return -1;
    Database& db = *own;
    {
        const std::lock_guard<std::mutex> hold(counting.lock);
        if (!counting.stopped) counting.db = std::move(own);
    }
    if (own) {   // stopped already
        Database::restoreCurrent(std::move(own));
        return -1;
    }
    bool usable = true;
    const qint64 n = work(db, &usable);
    std::unique_ptr<Database> back;
    {
        const std::lock_guard<std::mutex> hold(counting.lock);
        back = std::move(counting.db);
    }
    if (usable) Database::restoreCurrent(std::move(back));
    return n;   // (an unusable connection closes here, out of the cancel's reach)
}

// Goes with a background count's watcher: when nobody waits for the count any more (the list
// shows another view, or its window closed), the statement is interrupted rather than left to
// read the whole table for nothing.
class CountStop : public QObject {
public:
    CountStop(std::shared_ptr<CountingConnection> c, QObject* parent) : QObject(parent), m_c(std::move(c)) {}
    ~CountStop() override {
        const std::lock_guard<std::mutex> hold(m_c->lock);
        m_c->stopped = true;
        if (m_c->db) m_c->db->interrupt();
    }

private:
    std::shared_ptr<CountingConnection> m_c;
};

Record atOrAfter(const Record& r) {
    // Keys end with the record's identity in ascending order, so "after identity - 1" starts at r.
    Record probe = r;
    probe.setStorage(r.rowId() - 1, r.version());
    return probe;
}
}  // namespace

class BrowseModel : public QAbstractTableModel {
public:
    BrowseModel(std::vector<BrowseColumn> columns, const std::vector<Record>& rows, QObject* parent)
        : QAbstractTableModel(parent), m_columns(std::move(columns)), m_rows(rows) {}
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }
    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
    std::function<RowColours(const Record&)> colours;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const std::vector<BrowseColumn>& columns() const { return m_columns; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount()) return m_columns[size_t(section)].header;
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Record& r = m_rows[size_t(index.row())];
        const BrowseColumn& c = m_columns[size_t(index.column())];
        switch (role) {
        case Qt::DisplayRole: return c.mask.isEmpty() ? FieldDisplay::format(r, c.field.index, c.picture).trimmed() : c.mask;
        case Qt::TextAlignmentRole: {
            Qt::Alignment a = c.alignment;
            if (!(a & Qt::AlignHorizontal_Mask)) a |= FieldDisplay::isNumeric(c.field.def()) ? Qt::AlignRight : Qt::AlignLeft;
            return int(a | Qt::AlignVCenter);
        }
        case Qt::ForegroundRole:
            if (c.text.isValid()) return c.text;
            if (colours) if (const QColor t = colours(r).text; t.isValid()) return t;
            return {};
        case Qt::BackgroundRole:
            if (c.background.isValid()) return c.background;
            if (colours) if (const QColor b = colours(r).background; b.isValid()) return b;
            return {};
        default: return {};
        }
    }

private:
    std::vector<BrowseColumn> m_columns;
    const std::vector<Record>& m_rows;
};

BrowseList::BrowseList(std::vector<BrowseColumn> columns, QWidget* parent)
    : QWidget(parent), m_model(new BrowseModel(std::move(columns), m_rows, this)), m_table(new QTableView(this)), m_bar(new QScrollBar(Qt::Vertical, this)) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_table, 1);
    lay->addWidget(m_bar);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_table->setAutoScroll(false);
    m_table->setWordWrap(false);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    m_bar->setRange(0, 0);
    m_bar->setTracking(false);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        if (m_applying || !now.isValid()) return;
        m_cur = now.row();
        emit movedByHand();
        emit currentChanged();
    });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) emit activated();
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &BrowseList::headerClicked);
    connect(m_bar, &QScrollBar::actionTriggered, this, &BrowseList::onBarAction);
    connect(m_bar, &QScrollBar::sliderReleased, this, [this] {
        emit movedByHand();
        jumpTo(m_bar->sliderPosition());
    });
    setFocusProxy(m_table);
    sizeColumns();
}

// Each column as wide as its picture shows a value (a 13-digit number whole), or its header if
// that is wider; the last one takes what is left of the list's width.
void BrowseList::sizeColumns() {
    const QFontMetrics fm = m_table->fontMetrics();
    const QFontMetrics header = m_table->horizontalHeader()->fontMetrics();
    const int margin = 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + fm.averageCharWidth();
    const int indicator = m_table->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, m_table) +
                          2 * m_table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_table);
    for (int c = 0; c < int(m_model->columns().size()); ++c) {
        const BrowseColumn& col = m_model->columns()[size_t(c)];
        const FieldDef& f = col.field.def();
        int chars = Picture(col.picture.isEmpty() ? FieldDisplay::defaultPicture(f) : col.picture).width();
        if (f.type == FieldType::Memo || chars <= 0) chars = 30;
        if (!col.mask.isEmpty()) chars = int(col.mask.size());
        // Digits all have one width; text is measured by the font's average letter.
        const int text = f.type == FieldType::Text || f.type == FieldType::Memo ? fm.averageCharWidth() * std::min(chars, 40)
                                                                                  : fm.horizontalAdvance(QString(chars, QLatin1Char('0')));
        const int head = header.horizontalAdvance(col.header) + indicator;
        m_table->setColumnWidth(c, std::max(text + margin, head + margin));
    }
}

BrowseList::~BrowseList() { ++m_generation; }

Database* BrowseList::database() {
    Status st;
    Database* db = Database::current(&st);
    if (!db) BASE::context().errors().report(st);
    return db;
}

void BrowseList::setRowColours(std::function<RowColours(const Record&)> rule) {
    m_model->colours = std::move(rule);
    m_table->viewport()->update();
}

void BrowseList::setSortIndicator(int column, bool descending) {
    QHeaderView* h = m_table->horizontalHeader();
    h->setSortIndicatorShown(column >= 0);
    h->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Room for all the columns and a good page of rows: a window that opens at its size hint
// shows its list whole; the layout gives the list whatever room the window has beyond that.
QSize BrowseList::sizeHint() const {
    int width = m_bar->sizeHint().width() + 2 * m_table->frameWidth();
    for (int c = 0; c < m_model->columnCount(); ++c) width += m_table->columnWidth(c);
    const int rows = m_table->verticalHeader()->defaultSectionSize() * kRowsHinted;
    return {width, m_table->horizontalHeader()->sizeHint().height() + rows + 2 * m_table->frameWidth()};
}

QSize BrowseList::minimumSizeHint() const {
    const int rows = m_table->verticalHeader()->defaultSectionSize() * 3;
    return {m_bar->sizeHint().width() + 120, m_table->horizontalHeader()->sizeHint().height() + rows + 2 * m_table->frameWidth()};
}

int BrowseList::capacity() const {
    if (!m_table->isVisible()) return kRowsBeforeShown;
    const int rowHeight = std::max(1, m_table->verticalHeader()->defaultSectionSize());
    return std::max(1, m_table->viewport()->height() / rowHeight);
}

std::vector<Record> BrowseList::fetchForward(const Record* after, int n) {
    if (n <= 0) return {};
    Database* db = database();
    if (!db) return {};
    Query q = m_view.query(*db);
    if (after) q.after(*after);
    q.limit(n);
    Status st;
    std::vector<Record> rows = q.fetch(&st);
    BASE::context().errors().report(st);
    return rows;
}

std::vector<Record> BrowseList::fetchBackward(const Record* before, int n) {
    if (n <= 0) return {};
    Database* db = database();
    if (!db) return {};
    // Backwards is forwards in the reversed order.
    Query q = m_view.query(*db);
    q.reversed();
    if (before) q.after(*before);
    q.limit(n);
    Status st;
    std::vector<Record> rows = q.fetch(&st);
    BASE::context().errors().report(st);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

void BrowseList::present(std::vector<Record> rows, int current, qint64 top) {
    m_applying = true;
    m_model->reset([&] {
        m_rows = std::move(rows);
        m_cur = m_rows.empty() ? -1 : std::clamp(current, 0, int(m_rows.size()) - 1);
    });
    m_top = top;
    if (m_cur >= 0) m_table->setCurrentIndex(m_model->index(m_cur, std::max(0, m_table->currentIndex().column())));
    m_table->scrollToTop();
    m_applying = false;
    syncBar();
    emit currentChanged();
}

void BrowseList::setView(const BrowseView& view) {
    m_view = view;
    // The first rows before the count: on a large table the count reads it all meanwhile.
    stopCounting();
    first();
    recount();
}

void BrowseList::first() { present(fetchForward(nullptr, capacity()), 0, 0); }

void BrowseList::last() {
    std::vector<Record> rows = fetchBackward(nullptr, capacity());
    const int n = int(rows.size());
    present(std::move(rows), n - 1, m_count >= 0 ? std::max<qint64>(0, m_count - n) : -1);
}

void BrowseList::stepBy(int delta) {
    if (m_rows.empty()) return;
    const int target = m_cur + delta;
    if (target >= 0 && target < int(m_rows.size())) {
        setCurrentRow(target);
        return;
    }
    const int cap = capacity();
    std::vector<Record> rows = m_rows;
    qint64 top = m_top;
    int cur;
    if (target >= int(rows.size())) {
        std::vector<Record> more = fetchForward(&rows.back(), target - int(rows.size()) + 1);
        if (more.empty()) { setCurrentRow(int(rows.size()) - 1); return; }
        rows.insert(rows.end(), more.begin(), more.end());
        cur = std::min(target, int(rows.size()) - 1);
        const int drop = std::max(0, int(rows.size()) - cap);
        rows.erase(rows.begin(), rows.begin() + drop);
        cur -= drop;
        if (top >= 0) top += drop;
    } else {
        std::vector<Record> more = fetchBackward(&rows.front(), -target);
        if (more.empty()) { setCurrentRow(0); return; }
        const int added = int(more.size());
        rows.insert(rows.begin(), more.begin(), more.end());
        cur = std::max(0, target + added);
        if (int(rows.size()) > cap) rows.erase(rows.begin() + cap, rows.end());
        if (top >= 0) top = std::max<qint64>(0, top - added);
    }
    present(std::move(rows), cur, top);
}

void BrowseList::pageBy(int pages) {
    if (m_rows.empty()) return;
    const int cap = capacity();
    const int screenRow = m_cur;
    std::vector<Record> rows;
    qint64 top = m_top;
    if (pages > 0) {
        rows = fetchForward(&m_rows.back(), cap * pages);
        if (rows.empty()) { setCurrentRow(int(m_rows.size()) - 1); return; }
        if (int(rows.size()) > cap) rows.erase(rows.begin(), rows.end() - cap);
        if (int(rows.size()) < cap) {
            // The last page: keep a full screen, ending at the last record.
            std::vector<Record> before = fetchBackward(&rows.front(), cap - int(rows.size()));
            rows.insert(rows.begin(), before.begin(), before.end());
            present(std::move(rows), cap, m_count >= 0 ? std::max<qint64>(0, m_count - cap) : -1);
            return;
        }
        if (top >= 0) top += qint64(cap) * pages;
    } else {
        rows = fetchBackward(&m_rows.front(), cap * -pages);
        if (rows.empty()) { setCurrentRow(0); return; }
        if (int(rows.size()) > cap) rows.erase(rows.begin() + cap, rows.end());
        if (int(rows.size()) < cap) { first(); return; }
        if (top >= 0) top = std::max<qint64>(0, top - qint64(cap) * -pages);
    }
    present(std::move(rows), screenRow, top);
}

bool BrowseList::locate(const QVariantList& leading) {
    Database* db = database();
    if (!db) return false;
    Query q = m_view.query(*db);
    q.from(leading).limit(capacity());
    Status st;
    std::vector<Record> rows = q.fetch(&st);
    BASE::context().errors().report(st);
    if (rows.empty()) {
        last();
        return false;
    }
    int cur = 0;
    if (int(rows.size()) < capacity()) {
        std::vector<Record> before = fetchBackward(&rows.front(), capacity() - int(rows.size()));
        cur = int(before.size());
        rows.insert(rows.begin(), before.begin(), before.end());
    }
    present(std::move(rows), cur, -1);
    estimateTop();
    return true;
}

void BrowseList::jumpTo(qint64 position) {
    const int cap = capacity();
    if (m_count < 0) return;
    const qint64 lastTop = std::max<qint64>(0, m_count - cap);
    position = std::clamp<qint64>(position, 0, lastTop);
    if (position == 0) { first(); return; }
    if (position >= lastTop) { last(); return; }
    Database* db = database();
    if (!db) return;
    Query q = m_view.query(*db);
    // Skipping from the nearer end keeps the cost to half the list at most.
    const bool fromEnd = position > m_count / 2;
    if (fromEnd) q.reversed().offset(m_count - position - cap);
    else q.offset(position);
    q.limit(cap);
    Status st;
    std::vector<Record> rows = q.fetch(&st);
    BASE::context().errors().report(st);
    if (fromEnd) std::reverse(rows.begin(), rows.end());
    present(std::move(rows), std::max(0, m_cur), position);
}

void BrowseList::refresh() {
    if (const Record* r = current()) {
        refreshAt(Record(*r));
    } else {
        stopCounting();
        first();
        recount();
    }
}

void BrowseList::refreshAt(const Record& anchor) {
    recount();
    const int cap = capacity();
    const int screenRow = std::clamp(m_cur, 0, cap - 1);
    std::vector<Record> rows = fetchBackward(&anchor, screenRow);
    const Record probe = atOrAfter(anchor);
    std::vector<Record> below = fetchForward(&probe, cap - int(rows.size()));
    int cur = int(rows.size());
    if (below.empty()) cur = int(rows.size()) - 1;   // the anchor and all after it have gone
    rows.insert(rows.end(), below.begin(), below.end());
    if (int(rows.size()) < cap && !rows.empty()) {
        std::vector<Record> before = fetchBackward(&rows.front(), cap - int(rows.size()));
        cur += int(before.size());
        rows.insert(rows.begin(), before.begin(), before.end());
    }
    present(std::move(rows), cur, -1);
    estimateTop();
}

void BrowseList::setCurrentRow(int row) {
    if (m_rows.empty()) return;
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    if (row == m_cur) return;
    m_table->setCurrentIndex(m_model->index(row, std::max(0, m_table->currentIndex().column())));
}

void BrowseList::replaceCurrent(const Record& r) {
    if (m_cur < 0) return;
    m_rows[size_t(m_cur)] = r;
    m_model->rowChanged(m_cur);
    emit currentChanged();
}

const Record* BrowseList::current() const { return m_cur >= 0 && m_cur < int(m_rows.size()) ? &m_rows[size_t(m_cur)] : nullptr; }

void BrowseList::fill() {
    const int cap = capacity();
    if (int(m_rows.size()) == cap || (m_rows.empty() && m_count == 0)) return;
    std::vector<Record> rows = m_rows;
    int cur = m_cur;
    qint64 top = m_top;
    if (int(rows.size()) > cap) {
        // Fewer rows fit: drop from the bottom, or from the top when the highlight is below.
        const int drop = int(rows.size()) - cap;
        if (cur >= cap) {
            rows.erase(rows.begin(), rows.begin() + drop);
            cur -= drop;
            if (top >= 0) top += drop;
        } else {
            rows.erase(rows.begin() + cap, rows.end());
        }
    } else if (rows.empty()) {
        rows = fetchForward(nullptr, cap);
        cur = 0;
        top = 0;
    } else {
        std::vector<Record> more = fetchForward(&rows.back(), cap - int(rows.size()));
        rows.insert(rows.end(), more.begin(), more.end());
        if (int(rows.size()) < cap) {
            std::vector<Record> before = fetchBackward(&rows.front(), cap - int(rows.size()));
            cur += int(before.size());
            if (top >= 0) top = std::max<qint64>(0, top - qint64(before.size()));
            rows.insert(rows.begin(), before.begin(), before.end());
        }
    }
    if (rows.size() == m_rows.size()) return;
    present(std::move(rows), cur, top);
}

void BrowseList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isVisible()) fill();
}

QObject* BrowseList::countView(QObject* context, const BrowseView& view, std::function<void(qint64)> done, qint64 total, bool totalEstimated) {
    Status st;
    Database* db = Database::current(&st);
    if (!db) { BASE::context().errors().report(st); done(-1); return nullptr; }
    if (total < 0) {
        Query all(*db, view.table);
        if (view.run) all.run(view.run);
        total = all.quickCount(&st, &totalEstimated);   // no filter: the smallest index answers
    }
    // An estimated total (a server's large table): the exact count follows in the background.
    if (st.ok() && view.filter.isEmpty() && !totalEstimated) { done(total); return nullptr; }
    if (st.ok() && total <= kCountAtOnce && !totalEstimated) {
        const qint64 n = view.query(*db).count(&st);
        BASE::context().errors().report(st);
        done(st.ok() ? n : -1);
        return nullptr;
    }
    if (!st.ok()) { BASE::context().errors().report(st); done(-1); return nullptr; }
    // A large table under a filter: counting reads every row, so it runs on its own connection
    // while the first rows are already on screen.
    auto* watcher = new QFutureWatcher<qint64>(context);
    auto counting = std::make_shared<CountingConnection>();
    new CountStop(counting, watcher);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([view, counting]() -> qint64 {
        return countOnOwnConnection(*counting, [&view](Database& d, bool* usable) {
            Status s;
            return scanInBackground(d, [&] { return view.query(d).count(&s); }, s, usable);
        });
    }));
    return watcher;
}

void BrowseList::stopCounting() {
    delete m_counting;
    ++m_generation;
    m_count = -1;
}

void BrowseList::recount() {
    stopCounting();   // an older count's answer never comes after this one's
    Status st;
    bool estimated = false;   // then the exact count follows
    if (Database* db = Database::current(&st)) {
        Query all(*db, m_view.table);
        if (m_view.run) all.run(m_view.run);
        m_total = all.quickCount(&st, &estimated);
    }
    syncBar();
    m_counting = countView(this, m_view, [this](qint64 n) { setCount(n); }, m_total, estimated);
}

void BrowseList::setCount(qint64 n) {
    m_count = n;
    if (m_top < 0 && n >= 0 && !m_rows.empty()) estimateTop();
    syncBar();
    emit countChanged(n);
}

void BrowseList::estimateTop() {
    const Record* r = m_rows.empty() ? nullptr : &m_rows.front();
    if (!r) { m_top = 0; syncBar(); return; }
    Database* db = database();
    if (!db) return;
    if (m_total >= 0 && m_total <= kPositionAtOnce) {
        Status st;
        m_top = m_view.query(*db).positionOf(*r, &st);
        if (!st.ok()) m_top = -1;
        syncBar();
        return;
    }
    if (m_count < 0) return;   // estimated once the count is in
    // Where the first row stands among all records in this order, scaled by the share the
    // filter lets through: the order's own index answers without reading the rows.
    const quint64 gen = m_generation;
    auto* watcher = new QFutureWatcher<qint64>(this);
    const Record first = *r;
    const qint64 count = m_count, total = m_total;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, gen, first] {
        watcher->deleteLater();
        if (gen != m_generation || m_rows.empty() || m_rows.front().rowId() != first.rowId()) return;
        m_top = watcher->result();
        syncBar();
    });
    BrowseView unfiltered = m_view;
    unfiltered.filter = Cond();
    watcher->setFuture(QtConcurrent::run([unfiltered, first, count, total]() -> qint64 {
        Status s;
        Database* d = Database::current(&s);
        if (!d) return -1;
        bool usable = true;
        const qint64 p = scanInBackground(*d, [&] { return unfiltered.query(*d).positionOf(first, &s); }, s, &usable);
        // Nothing else reaches this connection: the next use opens a fresh one with the usual settings.
        if (!usable) Database::closeCurrent();
        if (p < 0 || total <= 0) return -1;
        return qint64(double(p) * double(count) / double(total));
    }));
}

void BrowseList::syncBar() {
    const QSignalBlocker block(m_bar);
    const int cap = capacity();
    if (m_count < 0 || m_count <= qint64(m_rows.size())) {
        m_bar->setRange(0, 0);
        m_bar->setEnabled(m_count < 0 && !m_rows.empty());
        return;
    }
    // A scroll bar counts in int; beyond that the thumb moves in proportion.
    const qint64 span = std::max<qint64>(0, m_count - cap);
    m_bar->setEnabled(true);
    m_bar->setRange(0, int(std::min<qint64>(span, INT_MAX)));
    m_bar->setPageStep(cap);
    m_bar->setSingleStep(1);
    const qint64 top = m_top < 0 ? 0 : std::min(m_top, span);
    m_bar->setValue(int(top));
}

void BrowseList::onBarAction(int action) {
    emit movedByHand();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: stepBy(1); break;
    case QAbstractSlider::SliderSingleStepSub: stepBy(-1); break;
    case QAbstractSlider::SliderPageStepAdd: pageBy(1); break;
    case QAbstractSlider::SliderPageStepSub: pageBy(-1); break;
    case QAbstractSlider::SliderToMinimum: first(); break;
    case QAbstractSlider::SliderToMaximum: last(); break;
    default: return;   // dragging: the jump comes when the thumb is let go
    }
    m_bar->setSliderPosition(int(std::max<qint64>(0, m_top)));
}

bool BrowseList::eventFilter(QObject* o, QEvent* e) {
    if (o == m_table && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        switch (k->key()) {
        case Qt::Key_Up: emit movedByHand(); stepBy(-1); return true;
        case Qt::Key_Down: emit movedByHand(); stepBy(1); return true;
        case Qt::Key_PageUp: emit movedByHand(); pageBy(-1); return true;
        case Qt::Key_PageDown: emit movedByHand(); pageBy(1); return true;
        case Qt::Key_Home: emit movedByHand(); first(); return true;
        case Qt::Key_End: emit movedByHand(); last(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: emit activated(); return true;
        case Qt::Key_Backspace:
            if (plain) { emit typed(QString(), k->key()); return true; }
            break;
        default:
            if (plain && !k->text().isEmpty() && k->text().at(0).isPrint()) {
                emit typed(k->text(), k->key());
                return true;
            }
        }
    } else if (o == m_table->viewport() && e->type() == QEvent::Wheel) {
        auto* w = static_cast<QWheelEvent*>(e);
        const int notches = w->angleDelta().y() / 120;
        if (notches) {
            emit movedByHand();
            stepBy(-3 * notches);
        }
        return true;
    }
    return QWidget::eventFilter(o, e);
}
