/*
 * Converts between a record field's stored QVariant and display text, choosing the conversion by
 * FieldType. format and parse both use the picture given or, when it is empty, defaultPicture for
 * the field. Stored forms are a date serial, a time number from the picture, money in cents, whole
 * numbers as qint64 and text as a string. parse returns nullopt on refused text and writes the
 * reason only when why is non-null.
 */
#include "ui/FieldDisplay.h"
#include "core/Picture.h"
#include <limits>

QString FieldDisplay::defaultPicture(const FieldDef& f) {
    switch (f.type) {
    // The text picture takes the field's width, so a field of width 30 gets "@s30".
    case FieldType::Text: return QStringLiteral("@s%1").arg(f.width);
    // A memo has no picture; format hands its text back unchanged.
    case FieldType::Memo: return QString();
    case FieldType::Date: return QStringLiteral("@d10");
    case FieldType::Time: return QStringLiteral("@t6");
    case FieldType::Money: return QStringLiteral("@n-15.2");
    case FieldType::Int: return QStringLiteral("@n_15");
    }
    // Reached only for a FieldType outside the listed cases.
    return QString();
}

bool FieldDisplay::isNumeric(const FieldDef& f) { return f.type == FieldType::Int || f.type == FieldType::Money; }

std::pair<qint64, qint64> FieldDisplay::range(const FieldDef& f) {
    switch (f.intKind) {
    case IntKind::Byte: return {0, 255};
    case IntKind::Short: return {-32768, 32767};
    case IntKind::Long: return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    // Any other IntKind gets fifteen nines either way.
    default: return {-999999999999999LL, 999999999999999LL};
    }
}

QString FieldDisplay::format(const Record& r, int field, const QString& picture) {
    // field indexes def().fields directly, so it must be a valid field number of the record.
    return format(r.def().fields[size_t(field)], r.value(field), picture);
}

QString FieldDisplay::format(const FieldDef& f, const QVariant& value, const QString& picture) {
    const Picture pic(picture.isEmpty() ? defaultPicture(f) : picture);
    switch (f.type) {
    case FieldType::Text: return pic.formatText(value.toString());
    case FieldType::Memo: return value.toString();
    case FieldType::Date: return pic.formatDate(Date(value.toLongLong()));
    case FieldType::Time: return pic.formatTime(value.toLongLong());
    // The value is cents, so 123450 is formatted as the amount 1234.50 under the picture.
    case FieldType::Money: return pic.formatMoney(Money::fromCents(value.toLongLong()));
    case FieldType::Int: return pic.formatInt(value.toLongLong());
    }
    return QString();
}

std::optional<QVariant> FieldDisplay::parse(const FieldDef& f, const QString& text, const QString& picture, QString* why) {
    const Picture pic(picture.isEmpty() ? defaultPicture(f) : picture);
    QString reason;
    std::optional<QVariant> out;
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        const QString t = Record::cutText(text, 0);
        // Too long is refused, not cut. With width 10, an 11-character text gives the reason and
        // no value, for memos as well.
        if (t.size() > f.width) reason = QStringLiteral("At most %1 characters fit here.").arg(f.width);
        else out = t;
        break;
    }
    case FieldType::Date:
        if (const auto d = pic.parseDate(text)) out = d->serial();
        else reason = QStringLiteral("\"%1\" is not a date. Type it as YYYYMMDD, for example 20091031.").arg(text.trimmed());
        break;
    case FieldType::Time:
        if (const auto t = pic.parseTime(text)) out = *t;
        else reason = QStringLiteral("\"%1\" is not a time of day.").arg(text.trimmed());
        break;
    case FieldType::Money: {
        QString whyNot;
        // Money is read with a point as the decimal mark. Picture's own reason completes the
        // sentence after the quoted text.
        if (const auto m = pic.parseMoney(text, Money::DecimalMark::Point, &whyNot)) out = m->cents();
        else reason = QStringLiteral("\"%1\" %2.").arg(text.trimmed(), whyNot);
        break;
    }
    case FieldType::Int: {
        const auto v = pic.parseInt(text);
        const auto [lo, hi] = range(f);
        if (!v) reason = QStringLiteral("\"%1\" is not a whole number.").arg(text.trimmed());
        else if (*v < lo || *v > hi) reason = QStringLiteral("%1 is outside %2 to %3.").arg(*v).arg(lo).arg(hi);
        else out = *v;
        break;
    }
    }
    // why is written only on failure; on success its content is left as it was.
    if (!out && why) *why = reason;
    return out;
}
