#pragma once
#include "ui/UpdateForm.h"

// "Form AssetReg": one asset with its invoice file and memo. Opening it names the PDF the
// scanning window saves the invoice under ("Asset" + number + ".Pdf").
class UpdAssetRegister : public UpdateForm {
    Q_OBJECT
public:
    UpdAssetRegister(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdAssetRegister(request, record, parent).run(); }
};
