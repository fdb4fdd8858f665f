#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// The administrator's gate to user maintenance: a record of MAINCON must match before the
// users browse opens.
class ChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit ChangePassword(QWidget* parent = nullptr);
    QLineEdit* nameEntry() const { return m_name; }
    QLineEdit* passwordEntry() const { return m_password; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void check();
    QLineEdit* m_name;
    QLineEdit* m_password;
    QPushButton* m_accept;
    QPushButton* m_cancel;
};
