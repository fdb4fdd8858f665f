/*
 * Marks the base library's symbols exported while it is built and imported by its users.
 */
#pragma once
#include <QtGlobal>

#if defined(BASE_LIBRARY)
#define BASE_EXPORT Q_DECL_EXPORT
#else
#define BASE_EXPORT Q_DECL_IMPORT
#endif
