/*
 * Fills a drop-down with the wards numbered 1 to 255 from WARDS in key order, each row keeping its
 * number as user data and showing its description. Choosing a row, by changing the index or
 * activating it, copies the number and description into two read-only fields and into m_chosen.
 * Accept closes the dialog and then starts the ward printout with that number as its "ward"
 * argument.
 */
#include "GetWardName.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Procedures.h"
#include "core/Query.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kReport = QStringLiteral("PrintParishionersByWardName");
}

GetWardName::GetWardName(QWidget* parent)
    : SelectionWindow(QStringLiteral("GetWardName"), parent), m_list(new QComboBox(this)), m_number(new QLineEdit(this)),
      m_description(new QLineEdit(this)), m_accept(new QPushButton(QStringLiteral("&Accept"), this)) {
    setWindowTitle(QStringLiteral("Select Ward Number"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Click the down arrow to select the ward"), this));

    // Two columns, the number and the description; the closed combo shows only the second.
    auto* model = new QStandardItemModel(0, 2, this);
    model->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("Description")});
    Status st;
    // With no current database the list stays empty; st is handed to the error manager either way.
    if (Database* db = Database::current(&st)) {
        st = Query(*db, TableId::WARDS)
                 .where(Cond::between(WAR::NUMBER, qint64(1), qint64(255)))
                 .orderBy(WAR::KEYNUMBER)
                 .forEach([&](const Record& w) {
                     // Padded with spaces to width 3, so 7 shows as "  7"; the raw number goes in
                     // UserRole for choose().
                     auto* no = new QStandardItem(QStringLiteral("%1").arg(w.get(WAR::NUMBER), 3, 10, QLatin1Char(' ')));
                     no->setData(w.get(WAR::NUMBER), Qt::UserRole);
                     model->appendRow({no, new QStandardItem(w.get(WAR::DESCRIPTION))});
                     return true;
                 });
    }
    BASE::context().errors().report(st);
    auto* view = new QTableView(m_list);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    m_list->setModel(model);
    m_list->setView(view);
    m_list->setModelColumn(1);
    // No ward starts selected, so the fields stay empty and m_chosen stays 0 until the user picks
    // one.
    m_list->setCurrentIndex(-1);
    m_list->setMinimumWidth(m_list->fontMetrics().averageCharWidth() * 34);
    lay->addWidget(m_list);

    auto* form = new QFormLayout;
    m_number->setReadOnly(true);
    m_number->setMaxLength(3);
    m_description->setReadOnly(true);
    m_description->setMaxLength(25);
    form->addRow(QStringLiteral("No:"), m_number);
    form->addRow(QStringLiteral("Description:"), m_description);
    lay->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_accept->setToolTip(QStringLiteral("Accept the ward number\nand proceed to print"));
    m_accept->setStatusTip(QStringLiteral("Accept and print"));
    cancel->setToolTip(QStringLiteral("do not print"));
    cancel->setStatusTip(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    // The printout comes with the reports; until it is there, there is nothing to accept.
    m_accept->setEnabled(Procedures::exists(kReport));

    connect(m_list, &QComboBox::currentIndexChanged, this, &GetWardName::choose);
    // activated also fires when the user picks the row that is already current, which
    // currentIndexChanged does not report.
    connect(m_list, &QComboBox::activated, this, &GetWardName::choose);
    connect(m_accept, &QPushButton::clicked, this, [this] {
        // Taken before accept() closes the dialog; it is 0 if no ward was ever chosen.
        const int ward = m_chosen;
        accept();
        Procedures::start(kReport, {{QStringLiteral("ward"), ward}});
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void GetWardName::choose(int index) {
    auto* model = static_cast<QStandardItemModel*>(m_list->model());
    if (index < 0 || index >= model->rowCount()) return;
    // Masked to the low byte, within the 1 to 255 the query allowed, so 12 stays 12.
    m_chosen = int(model->item(index, 0)->data(Qt::UserRole).toLongLong() & 0xFF);
    m_number->setText(QString::number(m_chosen));
    m_description->setText(model->item(index, 1)->text());
}

VESPERON_PROCEDURE(GetWardName, [](const Procedures::Args&) { GetWardName().exec(); })
