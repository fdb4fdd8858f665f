/*
 * Builds a dialog from the option list a scanner reports, one editor per option with a value,
 * placed in group boxes following the device's groups. Each editor starts from the profile's kept
 * value when there is one, else from the device's value, and is disabled when the option is not
 * settable or not active. values() reads the enabled editors back and returns the kept map updated
 * with changed or kept options.
 */
#include "ScannerOptionsDialog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

ScannerOptionsDialog::ScannerOptionsDialog(const QList<Scanner::Option>& options, const QVariantMap& kept, QWidget* parent)
    : QDialog(parent), m_kept(kept) {
    setWindowTitle(QStringLiteral("Scanner Interface"));
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    QFormLayout* form = nullptr;
    QString group = QStringLiteral("\x01");
    for (const Scanner::Option& o : options) {
        // Button options hold no value and get no editor.
        if (o.kind == Scanner::Option::Kind::Button) continue;
        // A new box opens whenever the group differs from the previous option's; the null form
        // makes the first option open one too.
        if (o.group != group || !form) {
            group = o.group;
            auto* box = new QGroupBox(group.isEmpty() ? QStringLiteral("Options") : group, inner);
            form = new QFormLayout(box);
            column->addWidget(box);
        }
        // A value kept in the profile wins over the device's current one.
        const QVariant value = kept.contains(o.name) ? kept.value(o.name) : o.value;
        QWidget* w = nullptr;
        if (o.kind == Scanner::Option::Kind::Bool) {
            auto* c = new QCheckBox(inner);
            c->setChecked(value.toBool());
            w = c;
        } else if (!o.choices.isEmpty()) {
            auto* c = new QComboBox(inner);
            for (const QVariant& v : o.choices) c->addItem(v.toString(), v);
            // Matched by text; a value not among the choices falls back to the first one.
            const int at = c->findText(value.toString());
            c->setCurrentIndex(at >= 0 ? at : 0);
            w = c;
        } else if (o.kind == Scanner::Option::Kind::Int) {
            auto* s = new QSpinBox(inner);
            // The device range is used only when max exceeds min, otherwise a wide ±1000000 range;
            // setValue clamps into whichever applies.
            s->setRange(o.max > o.min ? int(o.min) : -1000000, o.max > o.min ? int(o.max) : 1000000);
            if (o.step >= 1) s->setSingleStep(int(o.step));
            s->setValue(value.toInt());
            w = s;
        } else if (o.kind == Scanner::Option::Kind::Fixed) {
            auto* s = new QDoubleSpinBox(inner);
            s->setDecimals(2);
            s->setRange(o.max > o.min ? o.min : -1e6, o.max > o.min ? o.max : 1e6);
            if (o.step > 0) s->setSingleStep(o.step);
            s->setValue(value.toDouble());
            w = s;
        } else {
            auto* e = new QLineEdit(value.toString(), inner);
            w = e;
        }
        w->setObjectName(o.name);
        w->setToolTip(o.description);
        // Disabled editors are also skipped by values(), so those options come back only through
        // the kept map.
        w->setEnabled(o.settable && o.active);
        form->addRow(o.title.isEmpty() ? o.name : o.title, w);
        // Keyed by option name; a later option with the same name replaces the earlier entry.
        m_entries[o.name] = Entry{o, w};
    }
    column->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    resize(520, 480);
}

QWidget* ScannerOptionsDialog::editor(const QString& option) const {
    const auto it = m_entries.find(option);
    return it == m_entries.end() ? nullptr : it->second.editor;
}

QVariant ScannerOptionsDialog::valueOf(const Entry& e) const {
    if (auto* c = qobject_cast<QCheckBox*>(e.editor)) return c->isChecked();
    if (auto* c = qobject_cast<QComboBox*>(e.editor)) return c->currentData();
    if (auto* s = qobject_cast<QSpinBox*>(e.editor)) return s->value();
    if (auto* s = qobject_cast<QDoubleSpinBox*>(e.editor)) return s->value();
    if (auto* l = qobject_cast<QLineEdit*>(e.editor)) return l->text();
    return {};
}

QVariantMap ScannerOptionsDialog::values() const {
    // Starting from the kept map keeps options the device did not list, or whose editors are
    // disabled.
    QVariantMap out = m_kept;
    for (const auto& [name, e] : m_entries) {
        if (!e.editor->isEnabled()) continue;
        const QVariant v = valueOf(e);
        // Fixed values compare within 1e-6; others compare as text, so an int 300 and the string
        // "300" count as the same.
        const bool same = e.option.kind == Scanner::Option::Kind::Fixed ? std::abs(v.toDouble() - e.option.value.toDouble()) < 1e-6
                                                                         : v.toString() == e.option.value.toString();
        // Kept options are always written with the editor's value; others only when they differ
        // from the device's.
        if (!same || m_kept.contains(name)) out.insert(name, v);
    }
    return out;
}
