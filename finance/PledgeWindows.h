#pragma once
#include "ui/BrowseWindow.h"
#include "ui/SelectionWindow.h"
#include "ui/UpdateForm.h"

class DateEditor;
class QLineEdit;
class QPushButton;

// "Pledges": the pledges of one parishioner, never another's.
class Pledges : public BrowseWindow {
    Q_OBJECT
public:
    explicit Pledges(qint64 parishioner, QWidget* parent = nullptr);
    static BrowseDefinition definition(qint64 parishioner);

protected:
    void primeRecord(Record& r) override;

private:
    qint64 m_parishioner;
    QString m_heading;
};

// "Form Pledge" (UpdatePledges): one pledge; the mode stored is the parishioner's own.
class UpdatePledges : public UpdateForm {
    Q_OBJECT
public:
    UpdatePledges(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdatePledges(request, record, parent).run(); }

protected:
    void opened() override;
    bool beforeSave(Record& r) override;
};

// "Auto enter pledges" (GetMonthlyPledgesDetail): books every parishioner's pledge on one date.
// Before a second run for a date that already has pledges it asks, since every parishioner
// would get a second row.
class GetMonthlyPledgesDetail : public SelectionWindow {
    Q_OBJECT
public:
    explicit GetMonthlyPledgesDetail(QWidget* parent = nullptr);
    QLineEdit* dateEdit() const;
    QPushButton* runButton() const { return m_run; }
    void runAuto();   // what "&Click for the autorun" does

private:
    DateEditor* m_date;
    QPushButton* m_run;
};

// The question asked before booking pledges on a date that already has some; true: go ahead.
bool confirmSecondRun(qint64 existing, Date date);
