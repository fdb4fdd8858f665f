#pragma once
#include "ui/UiExport.h"
#include "ui/BrowseDefinition.h"
#include <QVariantMap>
#include <functional>

// The browses that offer "Export to CSV", by procedure name, so that the command line can
// export any of them with the window's own writer. A browse joins with
//     VESPERON_BROWSE_EXPORT(ActiveParishioners, &ActiveParishioners::definition)
// in its .cpp; nothing else needs to change.
//
// A browse over a work table shows nothing until its rows are made. It joins with a preparer
//     VESPERON_BROWSE_EXPORT_PREPARED(DisplayAllBirthDays, &definer, preparation)
// that makes the rows of a new run, as the window's caller would, and points the view at them;
// the command line exports that view and then removes the run.
namespace BrowseRegistry {
using Definer = std::function<BrowseDefinition()>;

struct Preparation {
    // Command-line options the preparer reads, without the dashes ("month"); each value is
    // handed over under its name.
    QStringList options;
    // Fills the work table for a new run and sets view.run (and any filter the options give).
    std::function<Status(Database& db, const QVariantMap& options, BrowseView& view)> prepare;
};

UI_EXPORT void add(const QString& procedure, Definer definer);
UI_EXPORT void add(const QString& procedure, Definer definer, Preparation preparation);
UI_EXPORT std::optional<BrowseDefinition> find(const QString& procedure);
UI_EXPORT const Preparation* preparation(const QString& procedure);   // nullptr: none needed
UI_EXPORT QStringList names();
}

#define VESPERON_BROWSE_EXPORT(name, definer) \
    namespace { const bool browse_export_##name##_registered = (BrowseRegistry::add(QStringLiteral(#name), definer), true); }
#define VESPERON_BROWSE_EXPORT_PREPARED(name, definer, preparation) \
    namespace { const bool browse_export_##name##_registered = (BrowseRegistry::add(QStringLiteral(#name), definer, preparation), true); }
