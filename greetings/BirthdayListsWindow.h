#pragma once
#include "greetings/BirthdayLists.h"
#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;

// "Birth Days - Anniversaries Window": the birthday and anniversary lists of today, of a month
// or of the whole year. Each button makes its list in a run of its own and opens it; the list
// removes its rows when it closes, so nothing is left in the work table whichever way it ends.
class BirthdayListsWindow : public QWidget {
    Q_OBJECT
public:
    explicit BirthdayListsWindow(QWidget* parent = nullptr);
    QPushButton* button(const QString& caption) const;
    BirthdayList* lastList() const { return m_last; }   // the list the last button opened, if any

private:
    QPushButton* addChoice(QWidget* group, const QString& caption, std::function<BirthdayList*()> open);
    BirthdayList* fillAndShow(bool (*fill)(qint64, QWidget*), BirthdayList* (*openList)(qint64));

    QPointer<BirthdayList> m_last;
};
