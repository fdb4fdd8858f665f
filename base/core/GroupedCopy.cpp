/*
 * Builds and runs one INSERT ... SELECT that folds rows from several source tables into the
 * target, one row per group text. The builder calls record the target's group, first-row texts and
 * sums, and which source fields feed them. statement() makes one SELECT per source with matching
 * aliased columns, joins them with UNION ALL and groups the union in the engine's own syntax.
 * execute() checks the description, runs the statement and hands new rows to History where the
 * target is recorded. source() must come before the group(), first() and sum() calls meant for it.
 */
#include "core/GroupedCopy.h"
#include "core/History.h"
#include "core/Schema.h"
#include "core/Statement.h"

GroupedCopy::GroupedCopy(Database& db, TableId target) : m_db(db), m_target(Catalogue::table(target)) {}

GroupedCopy& GroupedCopy::run(qint64 runId) { m_run = runId; return *this; }

GroupedCopy& GroupedCopy::source(TableId table, const Cond& where, qint64 sourceRun) {
    // A source starts without a group field; execute() refuses any source that never got one from
    // group().
    m_sources.push_back(Source{&Catalogue::table(table), where, sourceRun, -1, {}, {}});
    return *this;
}

namespace {
// Keeps each target field once, in the order first named, so every source's SELECT lists its
// columns in the same order for the UNION ALL.
void note(std::vector<int>& targets, int field) {
    if (std::find(targets.begin(), targets.end(), field) == targets.end()) targets.push_back(field);
}
}  // namespace

GroupedCopy& GroupedCopy::group(const TextField& target, const TextField& source) {
    Q_ASSERT(target.table == m_target.id && !m_sources.empty() && source.table == m_sources.back().table->id);
    // A second group() naming another target field is kept as an error that execute() reports.
    if (m_group >= 0 && m_group != target.index) m_error = QStringLiteral("%1: one group field only").arg(m_target.name);
    m_group = target.index;
    m_sources.back().group = source.index;
    return *this;
}

GroupedCopy& GroupedCopy::first(const TextField& target, const TextField& source) {
    Q_ASSERT(target.table == m_target.id && !m_sources.empty() && source.table == m_sources.back().table->id);
    note(m_firsts, target.index);
    m_sources.back().firsts.push_back({target.index, source.index});
    return *this;
}

GroupedCopy& GroupedCopy::sum(const MoneyField& target, const MoneyField& source) {
    Q_ASSERT(target.table == m_target.id && !m_sources.empty() && source.table == m_sources.back().table->id);
    note(m_sums, target.index);
    m_sources.back().sums.push_back({target.index, source.index});
    return *this;
}

QString GroupedCopy::statement(QVariantList* binds) const {
    // Each column is aliased by the target field's index, such as c3, so the differently named
    // columns of the sources line up under one name.
    auto name = [this](int field) { return Schema::quoted(QStringLiteral("c%1").arg(field)); };
    auto cut = [this](int target, const FieldDef& s) {
        const FieldDef& t = m_target.fields[size_t(target)];
        const QString col = Schema::quoted(s.name);
        // A source text wider than its target is cut and stripped of trailing blanks in the
        // engine: with widths 40 and 30, rtrim(substr(col,1,30),' ') is selected.
        return s.width > t.width ? QStringLiteral("rtrim(substr(%1,1,%2),' ')").arg(col).arg(t.width) : col;
    };
    // Each source row carries its place: sources in the order given, each in record order.
    QStringList selects;
    for (size_t i = 0; i < m_sources.size(); ++i) {
        const Source& s = m_sources[i];
        QStringList cols;
        cols << cut(m_group, s.table->fields[size_t(s.group)]) + QStringLiteral(" AS ") + name(m_group);
        // The source index is scaled by the multiplier and added to the record id, so _Seq orders
        // by source, then by record, while record ids stay below the multiplier: source 1, record
        // 5 gives 1099511627781.
        cols << QStringLiteral("(%1 * 1099511627776 + _RecId) AS _Seq").arg(i);
        for (int t : m_firsts) {
            // A first-row text this source does not supply is selected as an empty text; if a
            // target is paired twice, the last pairing wins.
            QString expr = QStringLiteral("''");
            for (const auto& [target, field] : s.firsts)
                if (target == t) expr = cut(t, s.table->fields[size_t(field)]);
            cols << expr + QStringLiteral(" AS ") + name(t);
        }
        for (int t : m_sums) {
            QString expr = QStringLiteral("0");
            for (const auto& [target, field] : s.sums)
                if (target == t) expr = Schema::quoted(s.table->fields[size_t(field)].name);
            cols << expr + QStringLiteral(" AS ") + name(t);
        }
        QStringList where;
        // A work-table source gives only the rows of its own run; its mark is bound in the order
        // the text lists it.
        if (s.table->workTable) {
            where << QStringLiteral("_RunId = ?");
            *binds << s.run;
        }
        if (!s.where.isEmpty()) {
            where << QStringLiteral("(%1)").arg(s.where.sql(m_db.engine()));
            *binds << s.where.binds();
        }
        selects << QStringLiteral("SELECT %1 FROM %2%3")
                       .arg(cols.join(QLatin1Char(',')), Schema::quoted(s.table->name),
                            where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    }
    // With min() the only min/max aggregate, the plain columns come from the group's first row.
    QStringList inner{name(m_group), QStringLiteral("min(_Seq) AS _First")};
    for (int t : m_firsts) inner << name(t);
    for (int t : m_sums) inner << QStringLiteral("sum(%1) AS %1").arg(name(t));
    QStringList targetCols{Schema::quoted(m_target.fields[size_t(m_group)].name)}, outer{name(m_group)};
    for (int t : m_firsts) targetCols << Schema::quoted(m_target.fields[size_t(t)].name), outer << name(t);
    for (int t : m_sums) targetCols << Schema::quoted(m_target.fields[size_t(t)].name), outer << name(t);
    if (m_target.autoNumber >= 0) {
        targetCols << Schema::quoted(m_target.fields[size_t(m_target.autoNumber)].name);
        // An autonumber target field is numbered 1, 2, 3 in first-seen group order, not by group
        // text.
        outer << QStringLiteral("row_number() OVER (ORDER BY _First)");
    }
    targetCols << QStringLiteral("_Version");
    outer << QStringLiteral("1");
    if (m_target.workTable) {
        targetCols << QStringLiteral("_RunId");
        outer << QStringLiteral("?");
        binds->prepend(m_run);   // the outer select's mark comes first in the text
    }
    if (m_db.engine() == Database::Engine::Server) {
        // The server's form of the same: each group's first row, with the group's sums beside it.
        const QString key = Schema::caseBlind(Database::Engine::Server, name(m_group));
        QStringList firstRow{name(m_group), QStringLiteral("_Seq AS _First")};
        for (int t : m_firsts) firstRow << name(t);
        for (int t : m_sums) firstRow << QStringLiteral("sum(%1) OVER (PARTITION BY %2) AS %1").arg(name(t), key);
        // The window sums are worked out before DISTINCT ON, so every row carries its group's
        // totals, and ordering by key then _Seq makes DISTINCT ON keep each group's first row.
        return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (SELECT DISTINCT ON (%4) %5 FROM (%6) AS rows ORDER BY %4, _Seq) AS groups ORDER BY _First")
            .arg(Schema::quoted(m_target.name), targetCols.join(QLatin1Char(',')), outer.join(QLatin1Char(',')), key, firstRow.join(QLatin1Char(',')),
                 selects.join(QStringLiteral(" UNION ALL ")));
    }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (SELECT %4 FROM (%5) GROUP BY %6) ORDER BY _First")
        .arg(Schema::quoted(m_target.name), targetCols.join(QLatin1Char(',')), outer.join(QLatin1Char(',')), inner.join(QLatin1Char(',')),
             selects.join(QStringLiteral(" UNION ALL ")), Schema::caseBlind(Database::Engine::Embedded, name(m_group)));
}

Status GroupedCopy::execute(qint64* rows) {
    // statement() indexes fields by m_group and by each source's group field, so these checks must
    // pass before it is built.
    if (!m_error.isEmpty()) return Status::error(m_error, Status::Invalid);
    if (m_sources.empty() || m_group < 0) return Status::error(QStringLiteral("%1: nothing to group").arg(m_target.name), Status::Invalid);
    for (const Source& s : m_sources)
        if (s.group < 0) return Status::error(QStringLiteral("%1: a source without its group field").arg(m_target.name), Status::Invalid);
    if (m_target.workTable && m_run == 0) return Status::error(QStringLiteral("%1: a work-table row needs its run").arg(m_target.name), Status::Invalid);
    QVariantList binds;
    const QString sql = statement(&binds);
    Status st;
    // For a recorded table the last record id before the insert is read and later passed to
    // recordInserts; if reading it fails, nothing is inserted.
    const qint64 before = History::recorded(m_target) ? m_db.lastRecId(m_target, &st) : 0;
    qint64 added = 0;
    if (st.ok()) st = m_db.step(sql, binds, QStringLiteral("Adding to %1").arg(m_target.name), {}, &added);
    if (st.ok() && History::recorded(m_target)) st = m_db.recordInserts(m_target, before);
    if (st.ok() && rows) *rows = added;
    return st;
}
