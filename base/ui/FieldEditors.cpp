/*
 * Provides a concrete FieldEditor for each kind of entry: line edits for text, whole numbers,
 * money and dates, a two-digit spin box, a drop-down, a radio group and a plain-text memo. The
 * numeric and date line edits use a regular-expression validator that blocks characters outright,
 * and its inputRejected raises a warning. On editingFinished they re-read the text through value
 * and either reload it in the picture's form or show the parse reason. wire forwards
 * editingFinished and textEdited as accepted and edited. The spin box, drop-down and radio group
 * emit edited and accepted together on a user's change.
 */
#include "ui/FieldEditors.h"
#include "ui/CalendarDialog.h"
#include "ui/FieldDisplay.h"
#include "core/Picture.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include "ui/Caption.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>

namespace {

QLineEdit* lineEdit(QWidget* parent, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    // Width is the average character width times the length clamped to 4–40, plus 12 pixels. A
    // length of 100 is drawn 40 characters wide but still takes 100.
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * std::clamp(maxLength, 4, 40) + 12);
    return e;
}

void accepts(QLineEdit* e, const QString& pattern) {
    // The validator is parented to the entry, so it is deleted with it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
}

// Leaving a changed entry or pressing Enter accepts it. A warning stays until the entry is
// read again on leaving it (or, for text, until it is shorter than its limit again).
void wire(FieldEditor* ed, QLineEdit* e) {
    QObject::connect(e, &QLineEdit::editingFinished, ed, &FieldEditor::accepted);
    QObject::connect(e, &QLineEdit::textEdited, ed, &FieldEditor::edited);
}

class TwoDigitSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Shows 7 as "07"; only the displayed text changes.
    QString textFromValue(int v) const override { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
};

}  // namespace

// ---- text ----

TextEditor::TextEditor(const TextField& field, const QString& prompt, QWidget* parentWidget)
    : FieldEditor(field, prompt, parentWidget), m_edit(lineEdit(parentWidget, field.def().width)) {
    wire(this, m_edit);
    const int width = field.def().width;
    // This entry has no validator, so inputRejected here comes from a keystroke past the maximum
    // length.
    connect(m_edit, &QLineEdit::inputRejected, this, [this, width] { warn(QStringLiteral("At most %1 characters fit here.").arg(width)); });
    connect(m_edit, &QLineEdit::textEdited, this, [this, width](const QString& t) {
        // The warning stays while the text is exactly at the limit and goes once a character is
        // removed.
        if (t.size() < width) clearWarning();
    });
}

QWidget* TextEditor::widget() const { return m_edit; }

void TextEditor::load(const QVariant& stored) {
    clearWarning();
    m_edit->setText(stored.toString());
    m_edit->setCursorPosition(0);
}

std::optional<QVariant> TextEditor::value(QString* why) const {
    // An empty picture makes FieldDisplay use the field's own text picture and width check.
    return FieldDisplay::parse(field().def(), m_edit->text(), QString(), why);
}

void TextEditor::setReadOnly(bool on) {
    m_readOnly = on;
    m_edit->setReadOnly(on);
}

// ---- whole numbers ----

NumberEditor::NumberEditor(const IntField& field, const QString& prompt, const QString& picture, QWidget* parentWidget)
    : FieldEditor(field, prompt, parentWidget), m_edit(lineEdit(parentWidget, Picture(picture).width())), m_picture(picture) {
    m_edit->setAlignment(Qt::AlignRight);
    // Only a picture containing '-' lets the pattern admit a leading minus.
    const bool signed_ = picture.contains(QLatin1Char('-'));
    // A picture with decimals shows a whole number as an amount ("1234.00"), and takes it so.
    const bool decimals = Picture(picture).places() > 0;
    // Unsigned without decimals this admits digits, spaces and commas only. With places, up to two
    // decimals may follow a point, as in "1234.5".
    accepts(m_edit, QStringLiteral("^%1[0-9 ,]*%2$").arg(signed_ ? QStringLiteral("-?") : QString(), decimals ? QStringLiteral("(\\.[0-9]{0,2})?") : QString()));
    wire(this, m_edit);
    connect(m_edit, &QLineEdit::inputRejected, this, [this, decimals] {
        warn(decimals ? QStringLiteral("Only digits and a decimal point fit here.") : QStringLiteral("Only digits fit here."));
    });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        QString why;
        // A good value is written back formatted and trimmed, so the entry shows what would be
        // stored.
        if (const auto v = value(&why)) load(*v);
        else warn(why);
    });
}

// Narrower than the field's type allows; it is checked in value after parsing, for amounts as
// well.
void NumberEditor::setRange(qint64 low, qint64 high) { m_range = std::make_pair(low, high); }

QWidget* NumberEditor::widget() const { return m_edit; }

void NumberEditor::load(const QVariant& stored) {
    clearWarning();
    m_edit->setText(FieldDisplay::format(field().def(), stored, m_picture).trimmed());
}

namespace {
// A whole number with a picture of decimals ("@n_9.2": tax in whole rand) is read as an amount
// that must have no cents: "1234.50" is refused, never taken as 123450 or cut to 1234.
std::optional<QVariant> wholeAmount(const Picture& pic, const QString& typed, QString* why) {
    const QString text = typed.trimmed();
    QString reason;
    const std::optional<Money> m = pic.parseMoney(text, Money::DecimalMark::Point, &reason);
    // "1234.00" is 123400 cents and gives 1234. "1234.50" leaves 50 over 100 and is refused.
    if (m && m->cents() % 100 == 0) return QVariant(m->cents() / 100);
    if (why) *why = m ? QStringLiteral("\"%1\" has cents; this amount is kept in whole rand.").arg(text) : QStringLiteral("\"%1\" %2.").arg(text, reason);
    return std::nullopt;
}
}  // namespace

std::optional<QVariant> NumberEditor::value(QString* why) const {
    const Picture pic(m_picture);
    // With places the text is read as a whole amount. Without them FieldDisplay reads it and
    // checks the IntKind range first.
    std::optional<QVariant> v = pic.places() > 0 ? wholeAmount(pic, m_edit->text(), why) : FieldDisplay::parse(field().def(), m_edit->text(), m_picture, why);
    if (v && m_range && (v->toLongLong() < m_range->first || v->toLongLong() > m_range->second)) {
        // The prompt loses '&' and ':', so "&Day:" with range 1 to 31 gives "Day must be from 1 to
        // 31."
        if (why) *why = QStringLiteral("%1 must be from %2 to %3.").arg(QString(prompt()).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed()).arg(m_range->first).arg(m_range->second);
        return std::nullopt;
    }
    return v;
}

void NumberEditor::setReadOnly(bool on) {
    m_readOnly = on;
    m_edit->setReadOnly(on);
}

// ---- money ----

MoneyEditor::MoneyEditor(const MoneyField& field, const QString& prompt, const QString& picture, QWidget* parentWidget)
    : FieldEditor(field, prompt, parentWidget), m_edit(lineEdit(parentWidget, Picture(picture).width() + 1)), m_picture(picture) {
    m_edit->setAlignment(Qt::AlignRight);
    // Unlike the whole-number pattern, a minus is admitted whatever the picture.
    accepts(m_edit, QStringLiteral("^-?[0-9 ,]*(\\.[0-9]{0,2})?$"));
    wire(this, m_edit);
    connect(m_edit, &QLineEdit::inputRejected, this, [this] { warn(QStringLiteral("An amount has digits and at most two decimals.")); });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        QString why;
        if (const auto v = value(&why)) load(*v);
        else warn(why);
    });
}

QWidget* MoneyEditor::widget() const { return m_edit; }

void MoneyEditor::load(const QVariant& stored) {
    clearWarning();
    m_edit->setText(FieldDisplay::format(field().def(), stored, m_picture).trimmed());
}

std::optional<QVariant> MoneyEditor::value(QString* why) const { return FieldDisplay::parse(field().def(), m_edit->text(), m_picture, why); }

void MoneyEditor::setReadOnly(bool on) {
    m_readOnly = on;
    m_edit->setReadOnly(on);
}

// ---- dates ----

DateEditor::DateEditor(const DateField& field, const QString& prompt, QWidget* parentWidget)
    : FieldEditor(field, prompt, parentWidget), m_box(new QWidget(parentWidget)), m_edit(lineEdit(m_box, 10)), m_button(new QToolButton(m_box)) {
    auto* lay = new QHBoxLayout(m_box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(QStringLiteral("Select a Date"));
    // Clicked, never tabbed to: Tab from the date goes on to the next field, so what is typed
    // next lands there and not on the button.
    m_button->setFocusPolicy(Qt::NoFocus);
    // Separators are let through to the picture's parse; letters are blocked.
    accepts(m_edit, QStringLiteral("^[0-9/.\\- ]*$"));
    wire(this, m_edit);
    connect(m_edit, &QLineEdit::inputRejected, this, [this] { warn(QStringLiteral("Type a date as YYYYMMDD, for example 20091031.")); });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        QString why;
        if (const auto v = value(&why)) load(*v);
        else warn(why);
    });
    connect(m_button, &QToolButton::clicked, this, &DateEditor::pickDate);
}

QWidget* DateEditor::widget() const { return m_edit; }

void DateEditor::load(const QVariant& stored) {
    clearWarning();
    // Dates are shown and read with "@d10" whatever picture the form has, and the entry's length
    // of 10 matches it.
    m_edit->setText(FieldDisplay::format(field().def(), stored, QStringLiteral("@d10")));
}

std::optional<QVariant> DateEditor::value(QString* why) const {
    return FieldDisplay::parse(field().def(), m_edit->text(), QStringLiteral("@d10"), why);
}

void DateEditor::setReadOnly(bool on) {
    m_readOnly = on;
    m_edit->setReadOnly(on);
    m_button->setEnabled(!on);
}

void DateEditor::pickDate() {
    // The button is disabled when read-only; this guard also covers direct calls.
    if (m_readOnly) return;
    const QVariant now = valueOrNull();
    // An empty or refused entry opens the calendar at Date(0).
    if (const auto d = CalendarDialog::pick(Date(now.isValid() ? now.toLongLong() : 0), m_edit->window())) {
        // A picked date is loaded as its serial and then reported as a finished, changed entry, as
        // a typed one would be.
        load(d->serial());
        emit edited();
        emit accepted();
    }
}

// ---- day spin ----

SpinEditor::SpinEditor(const IntField& field, const QString& prompt, int low, int high, QWidget* parentWidget)
    : FieldEditor(field, prompt, parentWidget), m_spin(new TwoDigitSpin(parentWidget)) {
    m_spin->setRange(low, high);
    // Each arrow step or typed change emits both signals. load blocks them, so showing a record is
    // not an edit.
    connect(m_spin, &QSpinBox::valueChanged, this, [this] {
        emit edited();
        emit accepted();
    });
}

QWidget* SpinEditor::widget() const { return m_spin; }

void SpinEditor::load(const QVariant& stored) {
    const QSignalBlocker block(m_spin);
    m_spin->setValue(int(stored.toLongLong()));
}

// A spin box always holds a value, so this never refuses and why is not used.
std::optional<QVariant> SpinEditor::value(QString*) const { return qint64(m_spin->value()); }

void SpinEditor::setReadOnly(bool on) {
    m_readOnly = on;
    m_spin->setReadOnly(on);
}

// ---- drop-down list ----

ChoiceEditor::ChoiceEditor(const TextField& field, const QString& prompt, const QStringList& values, QWidget* parentWidget)
    : FieldEditor(field, prompt, parentWidget), m_combo(new QComboBox(parentWidget)), m_values(values) {
    m_combo->addItems(values);
    connect(m_combo, &QComboBox::activated, this, [this] {
        emit edited();
        emit accepted();
    });
}

QWidget* ChoiceEditor::widget() const { return m_combo; }

void ChoiceEditor::load(const QVariant& stored) {
    const QSignalBlocker block(m_combo);
    // A stored value missing from the list gives index -1, no selection, and value then returns an
    // empty string.
    m_combo->setCurrentIndex(int(m_values.indexOf(stored.toString())));
}

std::optional<QVariant> ChoiceEditor::value(QString*) const {
    const int i = m_combo->currentIndex();
    return QVariant(i < 0 ? QString() : m_values[i]);
}

void ChoiceEditor::setReadOnly(bool on) {
    m_readOnly = on;
    m_combo->setEnabled(!on);
}

// ---- option group ----

OptionEditor::OptionEditor(const TextField& field, const QString& prompt, const QStringList& values, QWidget* parentWidget)
    : FieldEditor(field, prompt, parentWidget), m_box(new QGroupBox(Caption::withLiteralAmpersands(prompt), parentWidget)), m_buttons(new QButtonGroup(this)), m_values(values) {
    auto* lay = new QGridLayout(m_box);
    // At most four buttons per row: six values fill row 0, columns 0–3, then row 1, columns 0–1.
    // std::max keeps the division safe when there are no values.
    const int perRow = values.size() > 4 ? 4 : int(values.size());
    for (int i = 0; i < values.size(); ++i) {
        auto* b = new QRadioButton(Caption::withLiteralAmpersands(values[i]), m_box);
        m_buttons->addButton(b, i);
        lay->addWidget(b, i / std::max(1, perRow), i % std::max(1, perRow));
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, [this] {
        emit edited();
        emit accepted();
    });
}

QWidget* OptionEditor::widget() const {
    // Focus goes to the checked button, else the first, else the group box itself when there are
    // no buttons.
    if (QAbstractButton* b = m_buttons->checkedButton()) return b;
    return m_buttons->button(0) ? static_cast<QWidget*>(m_buttons->button(0)) : m_box;
}

QWidget* OptionEditor::container() const { return m_box; }

void OptionEditor::choose(const QString& value) {
    const int i = int(m_values.indexOf(value));
    if (i >= 0) {
        m_buttons->button(i)->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last checked button, so exclusivity is lifted to clear
    // them all and then restored.
    m_buttons->setExclusive(false);
    for (QAbstractButton* b : m_buttons->buttons()) b->setChecked(false);
    m_buttons->setExclusive(true);
}

void OptionEditor::load(const QVariant& stored) { choose(stored.toString()); }

std::optional<QVariant> OptionEditor::value(QString*) const {
    const int i = m_buttons->checkedId();
    return QVariant(i < 0 ? QString() : m_values[i]);
}

void OptionEditor::setReadOnly(bool on) {
    m_readOnly = on;
    // Radio buttons have no read-only state, so they are disabled instead.
    for (QAbstractButton* b : m_buttons->buttons()) b->setEnabled(!on);
}

// ---- memo ----

MemoEditor::MemoEditor(const MemoField& field, const QString& prompt, QWidget* parentWidget)
    : FieldEditor(field, prompt, parentWidget), m_edit(new QPlainTextEdit(parentWidget)) {
    m_edit->setTabChangesFocus(true);
    const int limit = field.def().width;
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this, limit] {
        const QString t = m_edit->toPlainText();
        // Over the limit, the text is cut to it with signals blocked, so setPlainText does not run
        // this handler again. With limit 200, pasting 250 characters keeps the first 200. At
        // exactly the limit the warning is left as it stands.
        if (t.size() > limit) {
            const QSignalBlocker block(m_edit);
            m_edit->setPlainText(t.left(limit));
            m_edit->moveCursor(QTextCursor::End);
            warn(QStringLiteral("A memo holds at most %1 characters; the rest was cut.").arg(limit));
        } else if (t.size() < limit) {
            clearWarning();
        }
        // Emitted for every change, including a cut; accepted is not emitted here.
        emit edited();
    });
}

QWidget* MemoEditor::widget() const { return m_edit; }

void MemoEditor::load(const QVariant& stored) {
    // Blocked before the text is set, so loading a record does not emit edited.
    const QSignalBlocker block(m_edit);
    clearWarning();
    m_edit->setPlainText(stored.toString());
}

std::optional<QVariant> MemoEditor::value(QString*) const {
    // Cut to the width again, so the value never exceeds what the field holds.
    return QVariant(m_edit->toPlainText().left(field().def().width));
}

void MemoEditor::setReadOnly(bool on) {
    m_readOnly = on;
    m_edit->setReadOnly(on);
}
