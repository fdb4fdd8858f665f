#pragma once
#include "report/ReportExport.h"
#include <QDialog>

class QListWidget;

namespace Report {

// The parishioner listings' choice of order.
class REPORT_EXPORT SortSelectionWindow : public QDialog {
    Q_OBJECT
public:
    static QString bySurname() { return QStringLiteral("Sort Report By Surname"); }
    static QString byNumber() { return QStringLiteral("Sort Report By Number"); }
    enum class Order { Key, Surname, Number };

    explicit SortSelectionWindow(QWidget* parent = nullptr);
    QString chosenText() const;
    // The order an entry's text stands for; text that is neither keeps the report's key.
    static Order orderFor(const QString& text);

private:
    QListWidget* m_list;
};

}  // namespace Report
