#pragma once
#include "ui/BrowseWindow.h"

// The asset register: "Asset Register" lists the items in use, "Asset Register - Items
// Disposed Of" those disposed of. F6 moves the highlighted item to the other window. Only the
// register of items in use has a form; the other shows an item's memo.
class AssetRegister : public BrowseWindow {
    Q_OBJECT
public:
    enum class Kind { InUse, DisposedOf };
    explicit AssetRegister(Kind kind, QWidget* parent = nullptr);
    static BrowseDefinition definition(Kind kind);
    static inline const QString kDisposedMark = QStringLiteral(">");
};
