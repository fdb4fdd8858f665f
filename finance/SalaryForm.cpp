/*
 * Defines the salary form. The constructor builds the entries and a panel of computed Gross, UIF,
 * Deductions and Net labels, with a note shown when no UIF threshold is set. Unless the form is
 * view-only, it then fills zero amounts from the employee's standing values. Each edit recomputes
 * the panel from a copy of the record through SalaryArithmetic::work, and beforeSave repeats that
 * work on the row being saved and asks before keeping a negative net.
 */
#include "SalaryForm.h"
#include "SalaryArithmetic.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"
#include "core/Picture.h"
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

FormDefinition UpdateSalaries::definition() {
    return {QStringLiteral("UpdateSalaries"), QStringLiteral("Form Salaries"), QStringLiteral("View Record"), QStringLiteral("Add new record"),
            QStringLiteral("Change record"), QStringLiteral("HELPUPDATESALARIES"), TableId::SALARIES};
}

UpdateSalaries::UpdateSalaries(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("Rec Number:"), SAL::UniqueField, QStringLiteral("@n012"));
    addDate(QStringLiteral("&Date:"), SAL::Date)->calendarButton()->setToolTip(QStringLiteral("Click for the calander"));
    addMoney(QStringLiteral("&Salary:"), SAL::SALARY, QStringLiteral("@N_12.2"));
    addMoney(QStringLiteral("Allowances:"), SAL::ALLOWANCES, QStringLiteral("@n_10.2b"));
    addMoney(QStringLiteral("Other Income:"), SAL::OTHERINCOME, QStringLiteral("@n_12.2b"));
    addMoney(QStringLiteral("&UIF:"), SAL::UIF, QStringLiteral("@N_12.2"));
    addMoney(QStringLiteral("&Insurance:"), SAL::INSURANCE, QStringLiteral("@N_12.2b"));
    addMoney(QStringLiteral("&Medical Aid:"), SAL::MEDICALAID, QStringLiteral("@N_12.2b"));
    addMoney(QStringLiteral("&Loans:"), SAL::LOANS, QStringLiteral("@N_12.2b"));
    addMoney(QStringLiteral("&Tax:"), SAL::TAX, QStringLiteral("@N_12.2b"));
    addMoney(QStringLiteral("&Other Deduction:"), SAL::OTHERDEDUCTION, QStringLiteral("@N_12.2b"));
    addText(QStringLiteral("&Other Reason:"), SAL::OTHERREASON);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    // Adds one prompt and one right-aligned result label on the given grid row; the object name
    // lets the label be found by name.
    auto result = [&](int row, const QString& prompt, const QString& name) {
        grid->addWidget(new QLabel(prompt, panel), row, 0);
        auto* value = new QLabel(panel);
        value->setObjectName(name);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1);
        return value;
    };
    m_gross = result(0, QStringLiteral("Gross:"), QStringLiteral("Gross"));
    m_uif = result(1, QStringLiteral("UIF:"), QStringLiteral("UIF"));
    m_deductions = result(2, QStringLiteral("Deductions:"), QStringLiteral("Deductions"));
    m_net = result(3, QStringLiteral("Net:"), QStringLiteral("Net"));
    // Without a threshold every UIF is capped to nothing: say so rather than show 0.00 unexplained.
    m_uifNote = new QLabel(QStringLiteral("The setup has no UIF threshold, so UIF comes to 0.00.\nEnter the UIF threshold in the setup."), panel);
    m_uifNote->setObjectName(QStringLiteral("UifNote"));
    QPalette warning = m_uifNote->palette();
    warning.setColor(QPalette::WindowText, Qt::red);   // as a refused entry is marked
    m_uifNote->setPalette(warning);
    // Shown when GLO.UIFTHRESHOLD is zero or below; this is decided once, when the form is built.
    m_uifNote->setVisible(GLO.UIFTHRESHOLD <= Money());
    grid->addWidget(m_uifNote, 4, 0, 1, 2);
    addWidget(panel);

    // Amounts left 0 take the employee's standing values, for a new row and an old one alike.
    if (!viewOnly()) {
        if (Database* db = Database::current()) {
            Record staff(TableId::STAFF);
            // The employee is looked up by SAL::NUMBER; when none exists, the amounts stay as they
            // are and no message is shown.
            const Status st = db->fetch(STA::KEY_NUMBER, {this->record().get(SAL::NUMBER)}, staff);
            if (st.ok()) SalaryArithmetic::fillStanding(this->record(), staff);
            else if (st.code() != Status::NotFound) BASE::context().errors().report(st);
        }
    }
    // Every entry's edited signal refreshes the panel, so the totals follow each edit.
    for (FieldEditor* e : editors())
        connect(e, &FieldEditor::edited, this, &UpdateSalaries::showResults);
}

void UpdateSalaries::opened() {
    // The record number is given by the storage layer, never typed.
    editor(SAL::UniqueField)->setReadOnly(true);
    showResults();
}

void UpdateSalaries::showResults() {
    // Works on a copy, so the preview never changes the record the form saves.
    Record r = record();
    // An entry that does not read as an amount counts as 0 here; Accept names it.
    for (FieldEditor* e : editors()) {
        QString why;
        // Only writable money entries that fail to store are set to 0; for example, a Salary typed
        // as 12x leaves gross without it. A failing entry of another type keeps the record's
        // value.
        if (!e->isReadOnly() && !e->store(r, &why) && e->field().def().type == FieldType::Money) r.setValue(e->field().index, qint64(0));
    }
    // The preview uses the GLO threshold, as beforeSave does, and not storedThreshold.
    SalaryArithmetic::work(r, GLO.UIFTHRESHOLD);
    const Picture p(QStringLiteral("@n_12.2"));
    m_gross->setText(p.formatMoney(r.get(SAL::GROSS)).trimmed());
    m_uif->setText(p.formatMoney(r.get(SAL::UIF)).trimmed());
    m_deductions->setText(p.formatMoney(r.get(SAL::DEDUCTIONS)).trimmed());
    m_net->setText(p.formatMoney(r.get(SAL::NETSALARY)).trimmed());
}

bool UpdateSalaries::beforeSave(Record& r) {
    SalaryArithmetic::work(r, GLO.UIFTHRESHOLD);
    // Deductions larger than the pay are more often a typing slip than a real payment.
    const Money net = r.get(SAL::NETSALARY);
    // For example, gross 1000.00 and deductions 1200.00 give a net of -200.00: the question
    // defaults to No, and only Yes saves.
    if (net < Money())
        return Messages::askYesNo(windowTitle(), QStringLiteral("The net salary is negative: R%1.|The deductions are more than the gross pay. Save this salary anyway?")
                                                     .arg(Picture(QStringLiteral("@n-12.2")).formatMoney(net).trimmed()),
                                  Messages::No);
    return true;
}
