/*
 * Builds the asset register form over ASSETREG. The fields come first, then the scan path with
 * buttons to pick a PDF or scan an invoice into it, and the memo goes in a second column. Building
 * the form also sets the global PDFFILENAME from the record's RECNO through InvoiceFile::pdfName.
 */
#include "UpdAssetRegister.h"
#include "BookRows.h"
#include "InvoiceFile.h"
#include <QLineEdit>

FormDefinition UpdAssetRegister::definition() {
    return {QStringLiteral("UpdAssetRegister"), QStringLiteral("Form AssetReg"), QStringLiteral("View Record"), QStringLiteral("Adding a AssetReg Record"),
            QStringLiteral("Changing a AssetReg Record"), QStringLiteral("HelpUpdateAssetRegister"), TableId::ASSETREG};
}

UpdAssetRegister::UpdAssetRegister(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    // The record number is the storage layer's; it is shown, never typed.
    addNumber(QStringLiteral("&Rec No:"), ASS::RECNO, QStringLiteral("@N_12"))->edit()->setEnabled(false);
    addDate(QStringLiteral("&Date Purchased:"), ASS::DATEPURCHASED);
    addText(QStringLiteral("&Supplier:"), ASS::SUPPLIER);
    addText(QStringLiteral("&Invoice Number:"), ASS::INVOICENUMBER);
    addText(QStringLiteral("&Description:"), ASS::DESCRIPTION);
    addMoney(QStringLiteral("&Pur Price:"), ASS::PURPRICE, BookRows::kAmountPicture);
    addText(QStringLiteral("&Serial Number:"), ASS::SERIALNUMBER);
    addDate(QStringLiteral("Date Disposed Of:"), ASS::DATEDISPOSEDOF);
    TextEditor* scanPath = addText(QStringLiteral("Scan Path:"), ASS::SCANPATH);
    // The file button and the scan button are both given this same entry, so a chosen or scanned
    // file ends up in the record's SCANPATH.
    InvoiceFile::addFileButton(scanPath, {QStringLiteral("Click to search and"), QStringLiteral("select an Pdf file")});
    InvoiceFile::addScanButton(this, QStringLiteral("&Scan Invoice"), QStringLiteral("WnScan2PDF"), scanPath);
    newColumn();
    addMemo(QStringLiteral("Asset Memo:"), ASS::ASSETMEMO);
    // Set on every opening, view included, from RECNO as the record holds it at construction,
    // before any save numbers a new record.
    GLO_SET(PDFFILENAME, InvoiceFile::pdfName(QStringLiteral("Asset"), ASS::RECNO, record));
}
