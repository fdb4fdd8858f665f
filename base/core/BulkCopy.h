#pragma once
#include "core/BaseExport.h"
#include "core/Query.h"
#include <QDeadlineTimer>
#include <functional>
#include <optional>
#include <vector>

// Copies the rows of one table that meet a condition into another table (above all a work
// table), letting the storage engine move them set by set instead of row by row. Columns are
// catalogue fields and the condition binds its values, so no outside text becomes SQL.
//
// The source is read once in record order, a slice of record identities at a time; after each
// slice the progress function hears how far the pass has come and may stop it. The copy runs in
// the caller's transaction: the caller commits the whole pass, or rolls it back when stopped.
class BASE_EXPORT BulkCopy {
public:
    BulkCopy(Database& db, TableId source, TableId target);

    // target <- source; text longer than the target's width is cut to it.
    BulkCopy& field(const FieldRef& target, const FieldRef& source);
    // target <- characters first .. first+length-1 (counted from 1) of a text field.
    BulkCopy& part(const TextField& target, const TextField& source, int first, int length);
    // target <- one value for every row (a date chosen by the user), bound as a parameter.
    BulkCopy& constant(const FieldRef& target, const QVariant& value);
    BulkCopy& where(const Cond& c);
    BulkCopy& run(qint64 runId);            // the run that owns the rows, for a work table
    // Record identities per statement. By default slices start small, so that progress shows
    // at once, and double up to 65536: each statement costs a little beyond its rows, which
    // large slices spread thin. A size given here is kept throughout.
    BulkCopy& sliceSize(qint64 recordIds);

    // Copies slices until the deadline has passed (one slice at least); *finished once the
    // whole source has been read, *progress (0 to 1) how far the pass has come. Suits
    // ProcessWindow, which calls it between the events of its window.
    Status step(const QDeadlineTimer& deadline, bool* finished, double* progress);
    qint64 copied() const { return m_copied; }

    struct Outcome {
        Status status;
        qint64 copied = 0;
        bool stopped = false;   // the progress function asked to stop
    };
    // The whole pass at once; progress(percent done) after each slice, returning false stops
    // after the slice in hand.
    Outcome execute(const std::function<bool(int percent)>& progress = {});

private:
    struct Column { int target; QString expression; std::optional<QVariant> bound; };
    Status check() const;
    Status start();
    QString statement() const;

    Database& m_db;
    const TableDef& m_source;
    const TableDef& m_target;
    std::vector<Column> m_columns;
    Cond m_cond;
    qint64 m_run = 0;
    qint64 m_slice = 1024;
    qint64 m_maxSlice = 65536;
    QString m_error;
    bool m_started = false;
    qint64 m_low = 0, m_high = 0, m_done = 0;
    qint64 m_copied = 0;
};
