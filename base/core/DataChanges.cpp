/*
 * A process-wide relay: the storage layer announces the tables each commit changed, and every
 * watcher hears them later, on its own thread.
 */
#include "core/DataChanges.h"

DataChanges& DataChanges::instance() {
    static DataChanges* one = new DataChanges;   // kept to the end: windows may watch until then
    return *one;
}

QMetaObject::Connection DataChanges::watch(QObject* context, std::function<void(const QList<TableId>&)> react) {
    return connect(&instance(), &DataChanges::committed, context, std::move(react), Qt::QueuedConnection);
}

void DataChanges::announce(const QList<TableId>& tables) {
    if (!tables.isEmpty()) emit instance().committed(tables);
}
