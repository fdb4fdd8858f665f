#pragma once
#include "ui/UiExport.h"
#include "core/Record.h"
#include <QObject>
#include <optional>

class QWidget;

// An entry of an update form bound to one record field. It shows the stored value through the
// field's picture and reads back what was typed; input that does not fit (too long, not a
// number, not a date) is refused or cut with a visible sign, never stored.
class UI_EXPORT FieldEditor : public QObject {
    Q_OBJECT
public:
    FieldEditor(const FieldRef& field, const QString& prompt, QObject* parent);
    const FieldRef& field() const { return m_field; }
    const QString& prompt() const { return m_prompt; }

    virtual QWidget* widget() const = 0;      // what takes the focus
    virtual QWidget* container() const;       // what the form lays out (the entry and its buttons)
    virtual bool spansPrompt() const { return false; }   // carries its own caption (option groups)
    virtual void load(const QVariant& stored) = 0;
    // The value to store for what the entry shows, or nullopt with the reason.
    virtual std::optional<QVariant> value(QString* why) const = 0;
    virtual void setReadOnly(bool on) = 0;
    bool isReadOnly() const { return m_readOnly; }

    void load(const Record& r) { load(r.value(m_field.index)); }
    bool store(Record& r, QString* why) const;
    QVariant valueOrNull() const;             // invalid QVariant when the entry holds no value

    // The visible sign of refused input: red text and a tip at the entry until the next change.
    void warn(const QString& why);
    void clearWarning();
    const QString& warning() const { return m_warning; }

signals:
    void accepted();   // the user finished an entry: left a changed field, pressed Enter, picked
    void edited();

protected:
    bool m_readOnly = false;

private:
    FieldRef m_field;
    QString m_prompt;
    QString m_warning;
    QString m_tip;   // the entry's own tip, back when the warning goes
};
