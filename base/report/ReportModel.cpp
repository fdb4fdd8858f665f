#include "report/ReportModel.h"
#include <algorithm>

namespace Report {

QStringList Page::texts() const {
    std::vector<const PageItem*> t;
    for (const PageItem& i : items)
        if (i.kind == PageItem::Kind::Text) t.push_back(&i);
    std::stable_sort(t.begin(), t.end(), [](const PageItem* a, const PageItem* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });
    QStringList out;
    for (const PageItem* i : t) out << i->text;
    return out;
}

Status PageCollector::begin(const DocumentInfo& info) {
    m_live = &info;
    m_info = info;
    m_pages.clear();
    m_begun = true;
    return {};
}

Status PageCollector::page(Page&& p) {
    // Fonts are added while pages are made; keep the table complete for whoever reads us later.
    if (m_live) m_info.fonts = m_live->fonts;
    m_pages.push_back(std::move(p));
    return {};
}

Status PageCollector::end() {
    if (m_live) m_info.fonts = m_live->fonts;
    m_live = nullptr;
    return {};
}

}  // namespace Report
