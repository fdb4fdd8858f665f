#pragma once
#include "ui/BrowseWindow.h"

// "To Do Tasks": the to-do list under the heading "TO DO OR TO REMEMBER TO DO", kept with
// "Form ToDo". F6 tags a task for the tagged printout, F8 marks it done (inactive) or active
// again. The two printouts need the user's right to print tasks. ToDoNew (the menu's list)
// and ToDo (the older one, with fewer tabs) are this window over their own definitions.
class TaskList : public BrowseWindow {
    Q_OBJECT
public:
    explicit TaskList(const BrowseDefinition& definition, QWidget* parent = nullptr);

    // What both definitions share.
    static std::vector<BrowseColumn> columns();
    static CsvLayout csv(const QString& defaultFileName);
    static BrowseTab activeTab();
    static BrowseTab inactiveTab();
    static BrowseTab todaysTab();
    inline static const QString kDoneMark = QStringLiteral(">");
};
