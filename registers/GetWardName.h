#pragma once
#include "ui/SelectionWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// "Select Ward Number": picks a ward from a drop-down list and prints the active parishioners
// of that ward. Only wards 1 to 255 are offered: the printout's parameter holds one byte.
class GetWardName : public SelectionWindow {
    Q_OBJECT
public:
    explicit GetWardName(QWidget* parent = nullptr);
    QComboBox* wardList() const { return m_list; }
    QLineEdit* numberField() const { return m_number; }
    QLineEdit* descriptionField() const { return m_description; }
    QPushButton* acceptButton() const { return m_accept; }
    int chosenWard() const { return m_chosen; }

private:
    void choose(int index);
    QComboBox* m_list;
    QLineEdit* m_number;
    QLineEdit* m_description;
    QPushButton* m_accept;
    int m_chosen = 0;
};
