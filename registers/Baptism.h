#pragma once
#include "ui/BrowseWindow.h"

// "Baptisms": the baptism register, kept with "Form Baptism". F6 tags a baptism for the
// certificates and the tagged list; the highlighted number is published in GLO.BAPTISMNUMBER.
class Baptism : public BrowseWindow {
    Q_OBJECT
public:
    explicit Baptism(QWidget* parent = nullptr);
    static BrowseDefinition definition();

protected:
    void currentChanged() override;
};
