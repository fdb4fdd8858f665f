/*
 * Builds both asset register browses from one definition and then adds the buttons that suit the
 * kind. The kind picks the procedure name, the title and the filter on the tag field: an empty tag
 * for items in use, the disposed mark for items disposed of. Only the in-use window can insert,
 * change, delete and open a scanned invoice. The disposed window can only show an item's memo. F6
 * is bound on both windows to write the disposed mark into the tag field.
 */
#include "AssetRegister.h"
#include "AssetMemo.h"
#include "InvoiceFile.h"
#include "UpdAssetRegister.h"
#include "registers/RegisterViews.h"

// Static, so the constructor can call it in its base initializer before the window exists.
BrowseDefinition AssetRegister::definition(Kind kind) {
    const bool inUse = kind == Kind::InUse;
    BrowseDefinition d;
    d.procedure = inUse ? QStringLiteral("AssetRegister") : QStringLiteral("AssetRegisterDisposedOf");
    d.title = inUse ? QStringLiteral("Asset Register") : QStringLiteral("Asset Register - Items Disposed Of");
    d.listName = QStringLiteral("Browsing the AssetReg file");
    d.table = TableId::ASSETREG;
    // There is a single tab on the purchase-date key with an incremental locator. Its range is the
    // tag test, and the disposed window's literal must stay equal to kDisposedMark, which F6
    // writes. If the two differ, a tagged item shows in neither window.
    d.tabs = {{QStringLiteral("&1) KeyDatePurchased"), {}, ASS::KEYDATEPURCHASED, Cond::eq(ASS::Tag, inUse ? "" : ">"), LocatorKind::Incremental}};
    d.columns = {
        RegisterViews::tagColumn(ASS::Tag),
        {ASS::DATEPURCHASED, QStringLiteral("Date Purchased"), QStringLiteral("@D10")},
        {ASS::SUPPLIER, QStringLiteral("Supplier"), QStringLiteral("@S30")},
        {ASS::INVOICENUMBER, QStringLiteral("Invoice Number"), QStringLiteral("@S20")},
        {ASS::DESCRIPTION, QStringLiteral("Description"), QStringLiteral("@S35")},
        {ASS::PURPRICE, QStringLiteral("Purchase Price"), QStringLiteral("@N_12.2")},
        {ASS::SERIALNUMBER, QStringLiteral("Serial Number"), QStringLiteral("@S25")},
    };
    return d;
}

AssetRegister::AssetRegister(Kind kind, QWidget* parent) : BrowseWindow(definition(kind), parent) {
    const bool inUse = kind == Kind::InUse;
    setButtonColumns(4);
    if (inUse) {
        // Only the in-use kind gets an update form. The disposed window therefore has no Insert,
        // Change or Delete.
        setUpdateForm(&UpdAssetRegister::edit);
        addNote({QStringLiteral("F6 = Tag to disposed of")});
        addProcedureButton(QStringLiteral("&Print Asset Register"), {}, QStringLiteral("PrintAssetManager"));
        // The enable test hasRecord() keeps the button off when no row is highlighted, so
        // current() has a record when the action runs.
        addButton(QStringLiteral("&View Invoice"), {QStringLiteral("Open the scanned invoice")},
                  [this] { InvoiceFile::view(this, current()->get(ASS::SCANPATH)); }, [this] { return hasRecord(); });
        addStandardButton(BrowseAction::Insert);
        addStandardButton(BrowseAction::Change);
        addStandardButton(BrowseAction::Delete);
    } else {
        addNote({QStringLiteral("F6 = Reactivate the seected record to active again")});
        addProcedureButton(QStringLiteral("&Print Inactive Asset Register"), {}, QStringLiteral("PrintInactiveAssetRegister"));
        addButton(QStringLiteral("&Display Asset Memo"), {}, [this] { AssetMemo::run(*current(), this); }, [this] { return hasRecord(); });
    }
    addHelpButton(QStringLiteral("&Help"), {QStringLiteral("Help on this window")},
                  inUse ? QStringLiteral("HelpAssetRegister") : QStringLiteral("HelpAssetRegisterDisposed"));
    addStandardButton(BrowseAction::Close);
    // The disposal date is left as it is: tagging only moves the item between the windows.
    addFlagKey(QKeySequence(Qt::Key_F6), ASS::Tag, kDisposedMark);
}

// Each registered name matches the d.procedure that definition() sets for that kind.
VESPERON_PROCEDURE(AssetRegister, [](const Procedures::Args&) { Procedures::show(new AssetRegister(AssetRegister::Kind::InUse)); })
VESPERON_PROCEDURE(AssetRegisterDisposedOf, [](const Procedures::Args&) { Procedures::show(new AssetRegister(AssetRegister::Kind::DisposedOf)); })
