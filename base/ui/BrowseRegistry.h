#pragma once
#include "BaseExport.h"
#include "BrowseDefinition.h"
#include <functional>

// The browses that offer "Export to CSV", by procedure name, so that the command line can
// export any of them with the window's own writer. A browse joins with
//     VESPERON_BROWSE_EXPORT(ActiveParishioners, &ActiveParishioners::definition)
// in its .cpp; nothing else needs to change.
namespace BrowseRegistry {
using Definer = std::function<BrowseDefinition()>;
BASE_EXPORT void add(const QString& procedure, Definer definer);
BASE_EXPORT std::optional<BrowseDefinition> find(const QString& procedure);
BASE_EXPORT QStringList names();
}

#define VESPERON_BROWSE_EXPORT(name, definer) \
    namespace { const bool browse_export_##name##_registered = (BrowseRegistry::add(QStringLiteral(#name), definer), true); }
