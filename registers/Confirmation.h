#pragma once
#include "ui/BrowseWindow.h"

// "Confirmations": the confirmation register, kept with "Form Confirm". The highlighted
// confirmation's number goes to GLO.ConfirmationNumber for "&Print selected Record".
class Confirmation : public BrowseWindow {
    Q_OBJECT
public:
    explicit Confirmation(QWidget* parent = nullptr);
    static BrowseDefinition definition();

protected:
    void currentChanged() override;
};
