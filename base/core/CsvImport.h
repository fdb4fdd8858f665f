#pragma once
#include "core/BaseExport.h"
#include "core/Database.h"
#include "core/Money.h"
#include "core/Picture.h"
#include <QDeadlineTimer>
#include <QHash>
#include <QStringList>
#include <QStringDecoder>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

// Loads rows into one table from CSV text whose first line names the fields ("TOWN" or
// "PSC:TOWN", in any order; fields not named stay blank). Every row is checked against the
// catalogue (width, date, number, no control characters), against the picture and choices its
// form holds a field to, and against the table's rules, all in one pass, and written in one
// transaction: when any row is bad, nothing is loaded and each problem is reported with its
// line number and counted by its kind. The file is read a piece at a time.
//
// A record number the file gives must be free (in the table and in the file); rows without one
// are numbered from one read of the highest, under the storage's numbering lock. A load is one
// batch with an id (ImportBatch), which can be undone while none of its rows has changed.
//
// A dry run checks every row exactly as a load would (against the rows before it in the same
// file too) and then takes nothing: the transaction is rolled back.
class BASE_EXPORT CsvImport {
public:
    class Reader;
    explicit CsvImport(TableId table);
    ~CsvImport();

    void setDryRun(bool on) { m_dryRun = on; }
    bool dryRun() const { return m_dryRun; }
    // The file's own column headings for the catalogue's fields: "Last name" -> "Surname"
    // (or "PAR:Surname"); kIgnore (or an empty field) leaves the column out. Headings are
    // matched without regard to case or surrounding blanks.
    void setHeadings(const QHash<QString, QString>& headingToField);
    static inline const QString kIgnore = QStringLiteral("-");
    // Reads such a list of pairs from a file: "Last name=Surname" lines (an INI file; [sections]
    // and ; or # comments are skipped) or CSV lines of two fields ("Last name","Surname").
    // "Age=" or "Age=-" ignores the column.
    static Status readHeadings(const QString& fileName, QHash<QString, QString>* headingToField);

    // How the file writes decimals. Unclear (the default: nobody has said) takes only amounts
    // that read one way, and detectedMark() then says what the amounts pointed to.
    void setDecimalMark(Money::DecimalMark mark) { m_mark = mark; }
    Money::DecimalMark decimalMark() const { return m_mark; }
    Money::DecimalMark detectedMark() const;
    // The column separator: ',', ';' or tab; a null character (the default) finds it from the
    // header line. separator() is the one read with.
    void setSeparator(QChar c) { m_separator = c; }
    QChar separator() const { return m_usedSeparator; }
    static QString separatorName(QChar c);   // "comma", "semicolon", "tab"

    // The fields of a table as a file may name them: "Surname   text, 20 characters".
    static QStringList fieldList(TableId table);
    // The field a heading names ("Surname" or "PAR:Surname", any case); -1 for none.
    static int fieldNamed(const TableDef& t, const QString& heading);

    // Tables whose rows may be loaded from outside: the reference lists of codes, and the
    // tables a screen library opens with allow(). A completer does to each good row what the
    // table's form does before it saves (copy a description, work out amounts); an error it
    // returns is reported against the row's line.
    using RowCompleter = std::function<Status(Database&, Record&)>;
    static void allow(TableId table, RowCompleter complete = {});
    // A completer that may also note what the user should know of a row it takes (a family
    // name several families share); notes never stop the import.
    using NotingCompleter = std::function<Status(Database&, Record&, QStringList* notes)>;
    static void allowNoting(TableId table, NotingCompleter complete);
    static bool allowed(TableId table);
    static QStringList allowedNames();
    // An amount is held to the picture its form shows it with (sign and width); without one, to
    // kDefaultMoneyPicture.
    static void holdTo(const FieldRef& money, const QString& picture);
    static inline const QString kDefaultMoneyPicture = QStringLiteral("@n-15.2");
    // A text field whose form offers only these (buttons, a drop list): anything else is refused
    // as not one of them, whatever its width.
    static void oneOf(const FieldRef& text, const QStringList& choices);

    // Inside a transaction the caller already holds, the rows join it as a savepoint: a file
    // with bad rows leaves none of its rows behind, whatever the caller then commits.
    Status run(Database& db, QIODevice& in);
    Status run(Database& db, const QString& text);
    Status run(Database& db, Reader& in);

    // The same run in slices, for a window that stays responsive and can be cancelled: begin()
    // reads the header and opens the transaction, step() checks and adds rows until the
    // deadline, finish() commits (or, in a dry run, takes nothing back). An import dropped before
    // finish() leaves nothing behind. The reader must outlive the import.
    Status begin(Database& db, Reader& in);
    Status step(const QDeadlineTimer& deadline, bool* finished, double* progress);
    Status finish();

    // Rows loaded; in a dry run, the rows that would be.
    int loaded() const { return m_loaded; }
    int bad() const { return m_bad; }
    const QStringList& problems() const { return m_problems; }   // "line 7: ...", every one
    // One line per kind of problem, the most frequent first: "185 rows: PAR:Title is not one of ...".
    QStringList counts() const;
    // What the user should know of rows that were taken: "Family name ...: lines 4, 9".
    QStringList notes() const;
    // What the file as a whole should be told: its decimal comma, the table's fields.
    const QStringList& hints() const { return m_hints; }
    // All of the above as one report: the counts per kind (when more than one row is bad), the
    // problems (the first `most`, then how many more; -1 for all), the notes, the hints.
    QStringList findings(int most = -1) const;
    // The batch a load made (its id in the history); 0 for a dry run or nothing loaded.
    qint64 batch() const { return m_batch; }
    // The name the batch's history entry gives the file.
    void setSource(const QString& name) { m_source = name; }

    // One CSV record: its fields and the line it starts on. Quoted fields may hold commas,
    // doubled quotes and line breaks.
    struct Row {
        int line = 0;
        QStringList fields;
    };
    static std::vector<Row> parse(const QString& text, QString* error);

    // Reads the records of CSV text one at a time, from a device or from a string. A device's
    // text is UTF-8, or UTF-16 when it starts with that byte-order mark; a file that can be read
    // twice and is not valid UTF-8 is read as Windows-1252, as spreadsheets of old save it.
    class BASE_EXPORT Reader {
    public:
        explicit Reader(QIODevice& in);
        explicit Reader(const QString& text);
        // The separator between fields; a null character finds it from the first line (the one
        // of ',', ';' and tab it holds most of outside quotes; ',' when none).
        void setSeparator(QChar c) { m_separator = c; }
        QChar separator() const { return m_separator; }
        // The next record; false at the end or on an error, which error() then names.
        bool next(Row& row);
        const QString& error() const { return m_error; }
        // How far through the device reading has come, 0 to 1 (0 for text and unknown sizes).
        double fraction() const;
        bool windows1252() const { return m_windows1252; }

    private:
        bool more();   // decodes the next piece of the device; false at its end
        bool get(QChar& c);
        bool peekIs(QChar c);
        void findSeparator();

        QIODevice* m_in = nullptr;
        QChar m_separator = QLatin1Char(',');
        QString m_text;
        qsizetype m_pos = 0;
        int m_line = 1;
        bool m_first = true;
        QString m_error;
        std::unique_ptr<QStringDecoder> m_decode;
        bool m_windows1252 = false;
        qint64 m_size = 0;
        qint64 m_read = 0;
    };
    // Text of bytes that are UTF-8 (a byte-order mark dropped), or else Windows-1252.
    static QString decode(const QByteArray& bytes);
    // A value as messages show it: at most 40 characters, then "...".
    static QString shown(const QString& value);

private:
    bool mapHeader(const Row& header);
    bool fill(const Row& row, Record& rec);
    bool money(const FieldDef& f, int field, const QString& v, int line, Record& rec);
    bool numberFree(const Record& rec, int line);   // a number the file gives
    void number(Record& rec, int line);             // one for a row without, after the rules
    Status readNumbers();
    // kind: the problem without its row's values, for the count per kind.
    void problem(int line, const QString& what, const QString& kind = QString());

    Status unreadable();
    Status badRows();
    void fileHints();

    TableId m_table;
    bool m_dryRun = false;
    Money::DecimalMark m_mark = Money::DecimalMark::Unclear;
    QChar m_separator;
    QChar m_usedSeparator = QLatin1Char(',');
    QString m_source;
    QHash<QString, QString> m_headings;   // lower-cased heading -> field name
    std::vector<int> m_columns;   // field index per CSV column; -1 ignored
    std::vector<std::optional<Picture>> m_pictures;   // per field: an amount's picture
    std::vector<QStringList> m_choices;               // per field: the form's choices
    Database* m_db = nullptr;
    Reader* m_in = nullptr;
    std::unique_ptr<Transaction> m_tx;
    int m_inserted = 0;
    int m_loaded = 0;
    int m_bad = 0;
    int m_lastBadLine = 0;
    QStringList m_problems;
    QHash<QString, int> m_kindCounts;
    QStringList m_kinds;   // in the order first met
    QHash<QString, QList<int>> m_noteLines;
    QStringList m_noteKinds;
    QStringList m_hints;
    qint64 m_commaAmounts = 0;   // amounts that read only with a decimal comma
    qint64 m_pointAmounts = 0;   // and only with a decimal point
    // Record numbers: every one in the table or given in the file (line, 0 when stored), and the
    // highest, from which a row without one is numbered.
    QHash<qint64, int> m_numbers;
    qint64 m_highest = 0;
    qint64 m_firstEntry = 0;   // the history entry of the first row added
    qint64 m_batch = 0;
};
