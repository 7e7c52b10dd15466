#pragma once

#include "TSub.h"

#include <QPoint>

// Arithmetic of the question grid (15 numbers to a row) and the progress bar.
namespace Navigator {

constexpr int Columns = 15;
constexpr int RowHeight = 25;

// Rows for n questions; an empty set keeps one empty row.
int rowCount(int n);
// Cell of question n: x = column, y = row.
QPoint cellOf(int n);
// Number shown in a cell; 0 when the cell is past the last question.
int numberAt(int row, int column, int n);
// Column width for a grid of the given size: all rows fit, or one pixel less for the scroll bar.
int columnWidth(int gridWidth, int gridHeight, int rows);
// Question under the pointer of the progress bar; 0 when outside 1..n.
int progressIndex(int x, int barWidth, int n);

// How a cell is drawn: the grid's current cell (also past the last question); answered right
// (or any answer while a mock exam runs); answered wrong; unanswered; past the last question.
enum class CellKind
{
    Current,
    Right,
    Wrong,
    Unanswered,
    Empty
};
CellKind cellKind(const TSubList &list, int number, int current, bool examRunning);

} // namespace Navigator
