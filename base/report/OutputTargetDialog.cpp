/*
 * Shows the report's title and three radio buttons, with the printer button checked and focused,
 * above OK and Cancel, which close the dialog through accept and reject; target then tells which
 * button was chosen.
 */
#include "report/OutputTargetDialog.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Report {

OutputTargetDialog::OutputTargetDialog(const QString& reportTitle, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Report Output"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Where should \"%1\" go?").arg(reportTitle), this));
    m_printer = new QRadioButton(QStringLiteral("&Printer"), this);
    m_pdf = new QRadioButton(QStringLiteral("P&DF file"), this);
    m_text = new QRadioButton(QStringLiteral("&Text file"), this);
    m_printer->setChecked(true);
    lay->addWidget(m_printer);
    lay->addWidget(m_pdf);
    lay->addWidget(m_text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
    m_printer->setFocus();
}

// Pdf and Text are tested first, so anything else, the preselected printer included, gives
// Printer. The buttons share one parent, which lets Qt keep only one of them checked.
Target OutputTargetDialog::target() const {
    if (m_pdf->isChecked()) return Target::Pdf;
    if (m_text->isChecked()) return Target::Text;
    return Target::Printer;
}

}  // namespace Report
