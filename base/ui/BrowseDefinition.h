#pragma once
#include "ui/UiExport.h"
#include "core/Query.h"
#include <QColor>
#include <QStringList>
#include <optional>
#include <vector>

// The data side of a browse, with no widgets: its sort tabs, its list columns and its CSV
// layout. A screen writes it once (a static function) and hands it to BrowseWindow; the same
// definition lets "vesperon-cli export-csv" export a tab's view without opening a window.

enum class LocatorKind {
    None,
    Step,          // each typed character jumps to the first record starting with it
    Incremental,   // typed characters add up ("smi" finds Smith); Backspace takes one back
    Entry,         // an entry above the list; the text typed there positions the list on Tab
};

struct BrowseTab {
    // A tab that lists the records in the order they were added, with no key (and no locator).
    static KeyRef recordOrder(TableId table) { return KeyRef{table, -1}; }
    BrowseTab(const QString& caption_, const QStringList& tip_, const KeyRef& key_, const Cond& filter_ = Cond(),
              LocatorKind locator_ = LocatorKind::None, std::optional<FieldRef> locatorField_ = std::nullopt,
              const QString& locatorPrompt_ = QString())
        : caption(caption_), tip(tip_), key(key_), filter(filter_), locator(locator_), locatorField(locatorField_),
          locatorPrompt(locatorPrompt_) {}
    QString caption;                        // "&By Surname"
    QStringList tip;                        // lines of the tab's tip
    KeyRef key;                             // the tab's order; recordOrder(): the table's own
    Cond filter;                            // empty: every record of the table
    LocatorKind locator = LocatorKind::None;
    std::optional<FieldRef> locatorField;   // default: the key's first component
    QString locatorPrompt;                  // the prompt of an Entry locator
};

struct BrowseColumn {
    BrowseColumn(const FieldRef& field_, const QString& header_, const QString& picture_ = QString(), Qt::Alignment alignment_ = {},
                 const QColor& text_ = QColor(), const QColor& background_ = QColor())
        : field(field_), header(header_), picture(picture_), alignment(alignment_), text(text_), background(background_) {}
    FieldRef field;
    QString header;
    QString picture;                        // "@s20", "@n_7", "@d10"; empty: the field's default
    Qt::Alignment alignment;                // default: numbers right, the rest left
    QColor text;                            // fixed colours of the column; invalid: the list's own
    QColor background;
    QString mask;                           // shown for every row instead of the value (secrets)
};

struct UI_EXPORT CsvLayout {
    QString defaultFileName;                // "\\Parishn.CSV": placed in the current folder
    std::vector<FieldRef> fields;           // in file order
    QStringList headers;                    // empty: the fields' qualified names ("PAR:Surname")
    bool isEmpty() const { return fields.empty(); }
    QString header(size_t i) const;
};

// The records a list shows: one table under a filter, in a key's order or, after a click on a
// column header, in that column's order.
struct UI_EXPORT BrowseView {
    TableId table = TableId::PARISHN;
    Cond filter;
    KeyRef key{TableId::PARISHN, 0};
    std::optional<FieldRef> column;         // header-click order, replaces the key's
    bool descending = false;
    qint64 run = 0;                         // work tables: the run whose rows are shown

    static BrowseView ofTab(TableId table, const BrowseTab& tab);
    Query query(Database& db) const;        // filter and order applied
    bool hasOrderField(const FieldRef& f) const;
};

struct UI_EXPORT BrowseDefinition {
    QString procedure;                      // "ActiveParishioners": INI section, error manager, export registry
    QString title;                          // window caption
    QString listName;                       // "Browsing the Parishn file"
    TableId table = TableId::PARISHN;
    std::vector<BrowseTab> tabs;
    std::vector<BrowseColumn> columns;
    CsvLayout csv;                          // empty: the browse has no "Export to CSV"

    int tabIndex(const QString& captionWithoutAmpersand) const;   // case-blind; -1 when absent
    static QString plainCaption(const QString& caption);          // "&By Rec #" -> "By Rec #"
};
