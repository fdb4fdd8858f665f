#pragma once
#include <QWidget>

class QPushButton;

// The program's name, rights notice and credit. "&Close" or turning to another window closes it;
// it keeps its place under "About".
class AboutBox : public QWidget {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* over = nullptr);
    QPushButton* closeButton() const { return m_close; }

protected:

private:
    QPushButton* m_close;
};
