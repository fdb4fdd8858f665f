/*
 * UI_EXPORT exports symbols when UI_LIBRARY is defined, else imports them.
 */
#pragma once
#include <QtGlobal>

#if defined(UI_LIBRARY)
#define UI_EXPORT Q_DECL_EXPORT
#else
#define UI_EXPORT Q_DECL_IMPORT
#endif
