/*
 * Turns a set of form entries on or off together with the prompt labels whose buddy is the entry's
 * widget; fields the form lacks are skipped.
 */
#include "FormSwitch.h"
#include "ui/UpdateForm.h"
#include <QLabel>

namespace FormSwitch {

void enable(UpdateForm& form, const std::vector<FieldRef>& fields, bool on) {
    const QList<QLabel*> labels = form.findChildren<QLabel*>();
    for (const FieldRef& f : fields) {
        FieldEditor* e = form.editor(f);
        if (!e) continue;
        e->container()->setEnabled(on);
        for (QLabel* l : labels)
            if (l->buddy() == e->widget()) l->setEnabled(on);
    }
}

}  // namespace FormSwitch
