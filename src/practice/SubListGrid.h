#pragma once

#include "Navigator.h"

#include <QAbstractScrollArea>

#include <functional>

// The question navigator: numbers 1..N, 15 to a row, rows of 25 pixels, each cell painted
// by the kind its question is in. Arrow keys are swallowed; the main window uses them.
class SubListGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit SubListGrid(QWidget *parent = nullptr);

    // Numbers 1..count; the selection goes back to the first cell.
    void setCount(int count);
    int count() const { return m_count; }
    int rowCount() const { return Navigator::rowCount(m_count); }
    int columnWidth() const { return m_columnWidth; }

    // Selects the cell of question n and scrolls it into view.
    void selectNumber(int n);
    int selectedNumber() const { return m_selected; }
    // The number under a point of the viewport; 0 outside the cells.
    int numberAt(const QPoint &viewportPos) const;
    QRect cellRect(int number) const; // in viewport coordinates

    void setKindOf(std::function<Navigator::CellKind(int number, int selected)> kindOf);

Q_SIGNALS:
    // A left click on a cell: the number it stands for, which may be past the last question.
    void cellClicked(int number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QSize sizeHint() const override;

private:
    void updateGeometry();

    int m_count = 0;
    int m_selected = 1;
    int m_columnWidth = 20;
    std::function<Navigator::CellKind(int, int)> m_kindOf;
};
