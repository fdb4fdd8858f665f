#pragma once
#include "ui/BrowseWindow.h"

// The look-up lists of telephone and postal codes ("SA Telephone Codes", "SA Postal Codes"):
// a tab by place and a tab by code, each with an entry that positions the list when Tab is
// pressed, the instructions for it, and a panel with the highlighted place and code.
class CodeListWindow : public BrowseWindow {
    Q_OBJECT
public:
    CodeListWindow(const BrowseDefinition& definition, const TextField& where, const TextField& code, FormRunner form, QWidget* parent = nullptr);

    // A list's two tabs and columns, over its table's place and code fields and keys.
    static void describe(BrowseDefinition& d, const TextField& where, const KeyRef& byWhere, int whereWidth, const TextField& code,
                         const KeyRef& byCode, int codeWidth);
};
