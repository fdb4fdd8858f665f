#pragma once
#include <QWidget>

struct HelpTopic;
class WindowKeeper;

// A panel of fixed text beside the screen that asked for it: the heading in capitals, a rule,
// the lines and the closing line. Any click in it closes it, and so does the user turning to
// another window. It keeps its place in the INI file under its procedure's name.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const HelpTopic& topic, QWidget* over = nullptr);
    // Opens a new window over the active one; several may be open at once.
    static HelpWindow* open(const HelpTopic& topic);
    QString procedure() const { return m_procedure; }
    QString heading() const;
    QStringList lines() const;   // every line shown after the rule, the closing line last

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void closeOnButton(Qt::MouseButton button);
    QString m_procedure;
    WindowKeeper* m_keeper;
};
