#pragma once
#include "core/platform/Scanner.h"
#include <QDialog>
#include <QVariantMap>
#include <map>

// The scanner's own options, as the device reports them, in one dialog: a check box, number
// box, list or entry each, grouped as the device groups them. Values kept in a profile are
// shown over the device's; the user's choices come back as a map of option names to values.
class ScannerOptionsDialog : public QDialog {
    Q_OBJECT
public:
    ScannerOptionsDialog(const QList<Scanner::Option>& options, const QVariantMap& kept, QWidget* parent = nullptr);
    // Options whose value differs from what the device reported, plus the kept ones.
    QVariantMap values() const;
    QWidget* editor(const QString& option) const;

private:
    struct Entry {
        Scanner::Option option;
        QWidget* editor = nullptr;
    };
    QVariant valueOf(const Entry& e) const;
    std::map<QString, Entry> m_entries;
    QVariantMap m_kept;
};
