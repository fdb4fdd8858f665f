#pragma once
#include "ui/UpdateForm.h"

// The form of the parish's settings record.
class UpdDefaults : public UpdateForm {
    Q_OBJECT
public:
    static FormDefinition definition();
    UpdDefaults(Request request, Record& record, QWidget* parent = nullptr);
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdDefaults(request, record, parent).run(); }

    TextEditor* imagePath() const { return m_image; }
    TextEditor* signaturePath() const { return m_signature; }
    void chooseImage() { choosePicture(m_image, QStringLiteral("Church Image Path")); }   // what the image path's file button does

private:
    void choosePicture(TextEditor* editor, const QString& caption);
    TextEditor* m_image;
    TextEditor* m_signature;
};
