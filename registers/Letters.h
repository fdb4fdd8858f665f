#pragma once
#include "ui/BrowseWindow.h"

// "Letters": the letters the office has written, in the order they were added, kept with
// "Form Letter". The highlighted letter's number goes to GLO.LetterNumber, which the letter
// printouts read.
class Letters : public BrowseWindow {
    Q_OBJECT
public:
    explicit Letters(QWidget* parent = nullptr);
    static BrowseDefinition definition();

protected:
    void currentChanged() override;
};
