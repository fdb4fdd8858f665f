#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The log-in window. run() loads the parish settings, shows the window and returns true once a
// user has logged in with his rights copied into the globals; false when the user cancelled
// (Cancel or Esc), the settings could not be read, or a restart was asked for meanwhile.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);
    bool run();

    // Exposed for the keyboard-driven tests and the notice.
    QLineEdit* nameEntry() const { return m_name; }
    QLineEdit* passwordEntry() const { return m_password; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* hintButton() const { return m_hint; }

    bool loadSettings();

private:
    void tryLogIn();
    void showHint();

    QLineEdit* m_name;
    QLineEdit* m_password;
    QPushButton* m_accept;
    QPushButton* m_cancel;
    QPushButton* m_hint;
    bool m_settingsLoaded = false;
    bool m_hideHint = false;
};
