#pragma once
#include "ui/UiExport.h"
#include "core/Record.h"
#include <QVariant>
#include <optional>

// A field's value as text through a display picture, and typed text read back into a value.
// One place for lists, detail fields and form entries.
class UI_EXPORT FieldDisplay {
public:
    // The picture used when a screen gives none: "@s<width>" text, "@d10" dates, "@t6" times,
    // "@n_<digits>" whole numbers, "@n-15.2" money.
    static QString defaultPicture(const FieldDef& f);
    static QString format(const Record& r, int field, const QString& picture = QString());
    static QString format(const FieldDef& f, const QVariant& value, const QString& picture = QString());
    // The stored value for typed text, or nullopt with the reason in *why.
    static std::optional<QVariant> parse(const FieldDef& f, const QString& text, const QString& picture, QString* why);
    static bool isNumeric(const FieldDef& f);
    static std::pair<qint64, qint64> range(const FieldDef& f);   // what a whole-number field can hold
};
