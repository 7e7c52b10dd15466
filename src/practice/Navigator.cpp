#include "Navigator.h"

#include "QuestionSet.h"

namespace Navigator {

int rowCount(int n)
{
    return n <= 0 ? 1 : n / Columns + (n % Columns ? 1 : 0);
}

QPoint cellOf(int n)
{
    if (n % Columns != 0) return {n % Columns - 1, n / Columns};
    return {Columns - 1, n / Columns - 1};
}

int numberAt(int row, int column, int n)
{
    const int k = row * Columns + column + 1;
    return k <= n ? k : 0;
}

int columnWidth(int gridWidth, int gridHeight, int rows)
{
    const int width = (gridWidth - 25) / Columns;
    return rows < gridHeight / RowHeight ? width : width - 1;
}

int progressIndex(int x, int barWidth, int n)
{
    if (barWidth <= 0) return 0;
    const int k = static_cast<int>(static_cast<qint64>(x) * n / barWidth);
    return k >= 1 && k <= n ? k : 0;
}

CellKind cellKind(const TSubList &list, int number, int current, bool examRunning)
{
    if (number == current) return CellKind::Current;
    const int n = static_cast<int>(list.size()) - 1;
    if (number < 1 || number > n) return CellKind::Empty;
    const TSub &sub = list.at(number);
    if (sub.MyAnswer.isEmpty()) return CellKind::Unanswered;
    return examRunning || QuestionSet::isRight(sub) ? CellKind::Right : CellKind::Wrong;
}

} // namespace Navigator
