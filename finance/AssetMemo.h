#pragma once
#include "registers/MemoWindow.h"

// "Asset Item Memo": the memo of one asset in the memo window, read-only; a click closes it.
namespace AssetMemo {
MemoWindow::Texts texts(const Record& asset);
// Shows the memo as stored now, not as the list read it.
void run(const Record& asset, QWidget* parent);
}
