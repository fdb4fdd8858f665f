/*
 * Gives the one shared Globals and cuts texts as Record::cutText does.
 */
#include "core/Globals.h"
#include "core/Record.h"

Globals& Globals::instance() {
    static Globals g;
    return g;
}

QString Globals::fit(const QString& value, int width) {
    return Record::cutText(value, width);
}
