#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;

// The notice that tells a new installation how to get in. Its check box hides the log-in
// window's hint button for good and restarts the program.
class DefaultPassword : public QDialog {
    Q_OBJECT
public:
    explicit DefaultPassword(QWidget* parent = nullptr);
    QCheckBox* doNotDisplay() const { return m_box; }
    QPushButton* closeButton() const { return m_close; }

private:
    void confirmChanged(bool ticked);
    QCheckBox* m_box;
    QPushButton* m_close;
};
