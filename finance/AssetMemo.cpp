/*
 * Shows an asset's memo in a memo window. A procedure named AssetMemo is also registered: it
 * fetches the asset by its record number, and an error from either the database or the fetch is
 * reported and shows no window.
 */
#include "AssetMemo.h"
#include "core/Base.h"
#include "core/Database.h"
#include "core/ErrorManager.h"
#include "core/Procedures.h"

namespace AssetMemo {

MemoWindow::Texts texts(const Record& asset) {
    return {QStringLiteral("Asset Item Memo"), QStringLiteral("Asset Memo:"), asset.get(ASS::ASSETMEMO), QString(),
            QStringLiteral("Click to close this window")};
}

void run(const Record& asset, QWidget* parent) { MemoWindow::runFresh(QStringLiteral("AssetMemo"), asset, &texts, parent); }

}  // namespace AssetMemo

// By name, for the asset's record number ("number").
VESPERON_PROCEDURE(AssetMemo, [](const Procedures::Args& a) {
    Status st;
    Database* db = Database::current(&st);
    Record r(TableId::ASSETREG);
    // A missing or unreadable "number" converts to 0.
    if (db) st = db->fetch(ASS::KEYRECNO, {a.value(QStringLiteral("number")).toLongLong()}, r);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return;
    }
    AssetMemo::run(r, nullptr);
})
