#pragma once
#include "ui/UpdateForm.h"

class OptionEditor;
class TextEditor;

// "Form PettyCas": a top-up into the cash box or an invoice paid from it. The type decides the
// entries: a top-up has its amount and the description "Top Up", an invoice its expense
// amount and description. Opening it names the PDF the scanning window saves the invoice
// under ("Pcash" + number + ".Pdf").
class UpdPettyCash : public UpdateForm {
    Q_OBJECT
public:
    UpdPettyCash(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdPettyCash(request, record, parent).run(); }
    static inline const QString kTopUp = QStringLiteral("Top Up");
    static inline const QString kInvoice = QStringLiteral("Invoice");

    OptionEditor* typeOption() const { return m_type; }

protected:
    void opened() override;
    bool beforeSave(Record& r) override;

private:
    void typeChosen();
    void switchEntries();
    QString type() const;

    OptionEditor* m_type;
    TextEditor* m_description;
};
