/*
 * Supplies the shared part of every entry: storing into a Record through the subclass's value, and
 * the warning shown on refused input. store writes the field only when value succeeds, so a
 * refused entry leaves the record's field as it was.
 */
#include "ui/FieldEditor.h"
#include <QToolTip>
#include <QWidget>

FieldEditor::FieldEditor(const FieldRef& field, const QString& prompt, QObject* parent) : QObject(parent), m_field(field), m_prompt(prompt) {}

QWidget* FieldEditor::container() const { return widget(); }

bool FieldEditor::store(Record& r, QString* why) const {
    const std::optional<QVariant> v = value(why);
    if (!v) return false;
    r.setValue(m_field.index, *v);
    return true;
}

QVariant FieldEditor::valueOrNull() const {
    const std::optional<QVariant> v = value(nullptr);
    return v ? *v : QVariant();
}

void FieldEditor::warn(const QString& why) {
    QWidget* w = widget();
    // The own tip is saved only while no warning shows, so a second warn cannot save the first
    // warning as the entry's tip.
    if (m_warning.isEmpty()) m_tip = w->toolTip();
    m_warning = why;
    QPalette p = w->palette();
    p.setColor(QPalette::Text, Qt::red);
    w->setPalette(p);
    w->setToolTip(why);
    if (w->isVisible()) QToolTip::showText(w->mapToGlobal(QPoint(0, w->height())), why, w);
}

void FieldEditor::clearWarning() {
    if (m_warning.isEmpty()) return;
    m_warning.clear();
    QWidget* w = widget();
    QPalette p = w->palette();
    // The red is replaced with the parent's text colour, or the default palette's when there is no
    // parent.
    p.setColor(QPalette::Text, w->parentWidget() ? w->parentWidget()->palette().color(QPalette::Text) : QPalette().color(QPalette::Text));
    w->setPalette(p);
    w->setToolTip(m_tip);
}
