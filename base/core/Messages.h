#pragma once
#include "core/BaseExport.h"
#include <QString>
#include <QStringList>
#include <functional>

// Every message box of the program goes through here. A "|" in a text starts a new line.
// Tests install a handler that answers for the user and keeps what was shown.
class BASE_EXPORT Messages {
public:
    enum class Icon { None, Information, Question, Warning, Error };
    enum Button { Ok = 1, Cancel = 2, Yes = 4, No = 8 };
    struct Shown {
        QString caption;
        QString text;      // with "|" already turned into line breaks
        Icon icon;
        int buttons;
    };
    using Handler = std::function<Button(const Shown&)>;

    static Button show(const QString& caption, const QString& text, Icon icon = Icon::Information, int buttons = Ok, Button def = Ok);
    static void info(const QString& caption, const QString& text) { show(caption, text, Icon::Information); }
    static void error(const QString& caption, const QString& text) { show(caption, text, Icon::Error); }
    static bool askYesNo(const QString& caption, const QString& text, Button def = Yes) {
        return show(caption, text, Icon::Question, Yes | No, def) == Yes;
    }
    static void setHandler(Handler h);   // empty handler: real message boxes again
    static QString lines(const QString& text);
};

// Records what was shown and answers with queued buttons (Ok/Yes when none is queued).
class BASE_EXPORT MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    void answer(Messages::Button b) { m_answers << b; }
    const QList<Messages::Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    QString lastCaption() const { return m_shown.isEmpty() ? QString() : m_shown.last().caption; }
    void clear() { m_shown.clear(); }

private:
    QList<Messages::Shown> m_shown;
    QList<Messages::Button> m_answers;
};
