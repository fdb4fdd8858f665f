#pragma once
#include <QColor>

// Colour values are written as the screens' texts give them: blue-green-red, 0xBBGGRR.
namespace Colours {
constexpr QRgb rgbFromBgr(quint32 bgr) { return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }
inline QColor fromBgr(quint32 bgr) { return QColor(rgbFromBgr(bgr)); }

// The focused entry's background: the program's own windows and the library's.
constexpr quint32 kProgramHighlight = 0xFEEFFD;
constexpr quint32 kLibraryHighlight = 0xEEFFFF;
constexpr quint32 kHighlightFrame = 0x00FFFF;   // yellow
constexpr quint32 kHighlightMarker = 0x808080;  // grey
}
