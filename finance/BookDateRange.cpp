#include "BookDateRange.h"
#include <QLabel>

namespace BookDateRange {

void retitle(DateRangeWindow& w, const QString& caption, const QStringList& instructions) {
    w.setWindowTitle(caption);
    // The window's own instruction is its first text; the book says it in its words.
    if (QLabel* first = w.findChild<QLabel*>(); first && first->buddy() == nullptr) first->setText(instructions.join(QLatin1Char('\n')));
}

}  // namespace BookDateRange
