#pragma once
#include "ui/BrowseWindow.h"

// The working screen of the register: the active parishioners in five orders, the highlighted
// one's details, F6 (tag) and F8 (make inactive), Tag All / UnTag All, Insert + Copy, and the
// buttons to the form, the memo, the telephone list, the export and the printouts. It publishes
// the highlighted parishioner's number and e-mail address in GLO:PARISHIONERS and
// GLO:PARISHIONEREMAILADDRESS for the screens that read them.
class ActiveParishioners : public BrowseWindow {
    Q_OBJECT
public:
    explicit ActiveParishioners(QWidget* parent = nullptr);
    static BrowseDefinition definition();
    void insertAndCopy();   // "Insert + Cop&y"

protected:
    void primeRecord(Record& r) override;
    void currentChanged() override;
    void tabChanged() override;

private:
    bool m_copyNext = false;   // one-shot: the next new record starts as the highlighted one
};
