/*
 * Marks the report library's symbols exported when building it, imported otherwise.
 */
#pragma once
#include <QtGlobal>

#if defined(REPORT_LIBRARY)
#define REPORT_EXPORT Q_DECL_EXPORT
#else
#define REPORT_EXPORT Q_DECL_IMPORT
#endif
