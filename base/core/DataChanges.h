#pragma once
#include "core/BaseExport.h"
#include "core/Catalogue.h"
#include <QList>
#include <QObject>
#include <functional>

// What the storage layer announces after a transaction's outermost commit: the tables it changed,
// once, whichever thread's connection wrote them (a write outside any transaction is its own).
// Nothing is announced for work that was rolled back. Open windows watch it to stay current.
class BASE_EXPORT DataChanges : public QObject {
    Q_OBJECT
public:
    static DataChanges& instance();
    // Calls react on context's thread, from its event loop (never inside the commit that caused
    // it), while context lives; react hears the tables the commit changed.
    static QMetaObject::Connection watch(QObject* context, std::function<void(const QList<TableId>&)> react);
    // The storage layer's side: one announcement for the tables of a commit.
    static void announce(const QList<TableId>& tables);

signals:
    void committed(const QList<TableId>& tables);

private:
    DataChanges() = default;
};
