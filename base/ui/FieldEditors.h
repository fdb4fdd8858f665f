#pragma once
#include "ui/FieldEditor.h"
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

// The entries an update form is built from, one per kind of field.

// Text at most the field's width; longer typing or pasting is refused with a sign.
class UI_EXPORT TextEditor : public FieldEditor {
    Q_OBJECT
public:
    TextEditor(const TextField& field, const QString& prompt, QWidget* parentWidget);
    QWidget* widget() const override;
    void load(const QVariant& stored) override;
    std::optional<QVariant> value(QString* why) const override;
    void setReadOnly(bool on) override;
    QLineEdit* edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};

// A whole number through a picture ("@n_7", "@n03", "@n3b"); only digits are taken, and the
// value must fit the field and the range given.
class UI_EXPORT NumberEditor : public FieldEditor {
    Q_OBJECT
public:
    NumberEditor(const IntField& field, const QString& prompt, const QString& picture, QWidget* parentWidget);
    void setRange(qint64 low, qint64 high);
    QWidget* widget() const override;
    void load(const QVariant& stored) override;
    std::optional<QVariant> value(QString* why) const override;
    void setReadOnly(bool on) override;
    QLineEdit* edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
    QString m_picture;
    std::optional<std::pair<qint64, qint64>> m_range;
};

// An amount with two decimals ("@n10.2").
class UI_EXPORT MoneyEditor : public FieldEditor {
    Q_OBJECT
public:
    MoneyEditor(const MoneyField& field, const QString& prompt, const QString& picture, QWidget* parentWidget);
    QWidget* widget() const override;
    void load(const QVariant& stored) override;
    std::optional<QVariant> value(QString* why) const override;
    void setReadOnly(bool on) override;
    QLineEdit* edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
    QString m_picture;
};

// A date typed as YYYYMMDD (or yyyy/mm/dd) and shown as yyyy/mm/dd, with a "..." button that
// opens the calendar "Select a Date". Text that is not a date is marked and never stored.
class UI_EXPORT DateEditor : public FieldEditor {
    Q_OBJECT
public:
    DateEditor(const DateField& field, const QString& prompt, QWidget* parentWidget);
    QWidget* widget() const override;
    QWidget* container() const override { return m_box; }
    void load(const QVariant& stored) override;
    std::optional<QVariant> value(QString* why) const override;
    void setReadOnly(bool on) override;
    QLineEdit* edit() const { return m_edit; }
    QToolButton* calendarButton() const { return m_button; }
    void pickDate();   // what the "..." button does

private:
    QWidget* m_box;
    QLineEdit* m_edit;
    QToolButton* m_button;
};

// A day spin box shown with two digits ("05").
class UI_EXPORT SpinEditor : public FieldEditor {
    Q_OBJECT
public:
    SpinEditor(const IntField& field, const QString& prompt, int low, int high, QWidget* parentWidget);
    QWidget* widget() const override;
    void load(const QVariant& stored) override;
    std::optional<QVariant> value(QString* why) const override;
    void setReadOnly(bool on) override;
    QSpinBox* spin() const { return m_spin; }

private:
    QSpinBox* m_spin;
};

// A drop-down list of fixed texts; a stored value not in the list shows as no choice.
class UI_EXPORT ChoiceEditor : public FieldEditor {
    Q_OBJECT
public:
    ChoiceEditor(const TextField& field, const QString& prompt, const QStringList& values, QWidget* parentWidget);
    QWidget* widget() const override;
    void load(const QVariant& stored) override;
    std::optional<QVariant> value(QString* why) const override;
    void setReadOnly(bool on) override;
    QComboBox* combo() const { return m_combo; }

private:
    QComboBox* m_combo;
    QStringList m_values;
};

// An option group: one radio button per value, the prompt as the group's caption.
class UI_EXPORT OptionEditor : public FieldEditor {
    Q_OBJECT
public:
    OptionEditor(const TextField& field, const QString& prompt, const QStringList& values, QWidget* parentWidget);
    QWidget* widget() const override;
    QWidget* container() const override;
    bool spansPrompt() const override { return true; }
    void load(const QVariant& stored) override;
    std::optional<QVariant> value(QString* why) const override;
    void setReadOnly(bool on) override;
    void choose(const QString& value);
    QGroupBox* group() const { return m_box; }

private:
    QGroupBox* m_box;
    QButtonGroup* m_buttons;
    QStringList m_values;
};

// Free text of several lines, at most the memo's length; more is cut with a sign.
class UI_EXPORT MemoEditor : public FieldEditor {
    Q_OBJECT
public:
    MemoEditor(const MemoField& field, const QString& prompt, QWidget* parentWidget);
    QWidget* widget() const override;
    void load(const QVariant& stored) override;
    std::optional<QVariant> value(QString* why) const override;
    void setReadOnly(bool on) override;
    QPlainTextEdit* edit() const { return m_edit; }

private:
    QPlainTextEdit* m_edit;
};
