#pragma once
#include <QtMath>

// The character grid of the text output: 15 columns and 8 lines to the inch, positions in
// thousandths of an inch from the paper's edge. The page builder lays pages out on it when the
// output is text, and the text renderer places characters by the same rules, so a value that the
// builder found to fit its column is never cut or run into its neighbour.
namespace Report::TextGrid {

inline constexpr int kColumnsPerInch = 15;
inline constexpr int kLinesPerInch = 8;
inline constexpr int kRowHeight = 1000 / kLinesPerInch;

// The row a position falls on.
inline int row(int mils) { return int(qFloor(mils * kLinesPerInch / 1000.0)); }
// A position or height moved to the nearest whole row.
inline int snap(int mils) { return qRound(mils / double(kRowHeight)) * kRowHeight; }

// The cells a column from x, w wide owns: the first cell that starts inside it up to the last
// cell that ends inside it, so neighbouring columns with any gap between them never share a cell.
struct Cells {
    int first = 0;
    int count = 0;
};
inline Cells cells(int x, int w) {
    const int first = int(qCeil(x * kColumnsPerInch / 1000.0 - 1e-9));
    const int end = int(qFloor((x + w) * kColumnsPerInch / 1000.0 + 1e-9));
    return {first, qMax(1, end - first)};
}

}  // namespace Report::TextGrid
