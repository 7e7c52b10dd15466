#include "SubListGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
const QColor SkyBlue(166, 202, 240);
const QColor MoneyGreen(192, 220, 192);
const QColor GridLine(200, 208, 220);
} // namespace

SubListGrid::SubListGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("sgSubList"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(Navigator::RowHeight);
    updateGeometry();
}

void SubListGrid::setCount(int count)
{
    m_count = count;
    m_selected = 1;
    updateGeometry();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void SubListGrid::selectNumber(int n)
{
    m_selected = n;
    const QPoint cell = Navigator::cellOf(n);
    const int top = cell.y() * Navigator::RowHeight;
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + Navigator::RowHeight > bar->value() + viewport()->height())
        bar->setValue(top + Navigator::RowHeight - viewport()->height());
    viewport()->update();
}

void SubListGrid::setKindOf(std::function<Navigator::CellKind(int, int)> kindOf)
{
    m_kindOf = std::move(kindOf);
    viewport()->update();
}

int SubListGrid::numberAt(const QPoint &pos) const
{
    if (pos.x() < 0 || pos.y() < 0 || m_columnWidth <= 0) return 0;
    const int column = pos.x() / m_columnWidth;
    const int row = (pos.y() + verticalScrollBar()->value()) / Navigator::RowHeight;
    if (column >= Navigator::Columns || row >= rowCount()) return 0;
    return row * Navigator::Columns + column + 1;
}

QRect SubListGrid::cellRect(int number) const
{
    const QPoint cell = Navigator::cellOf(number);
    return {cell.x() * m_columnWidth,
            cell.y() * Navigator::RowHeight - verticalScrollBar()->value(), m_columnWidth,
            Navigator::RowHeight};
}

void SubListGrid::updateGeometry()
{
    m_columnWidth = std::max(1, Navigator::columnWidth(width(), height(), rowCount()));
    const int total = rowCount() * Navigator::RowHeight;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

void SubListGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometry();
}

QSize SubListGrid::sizeHint() const
{
    return {Navigator::Columns * 40 + 25, 4 * Navigator::RowHeight};
}

void SubListGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    const int offset = verticalScrollBar()->value();
    const int firstRow = offset / Navigator::RowHeight;
    const int lastRow =
        std::min(rowCount() - 1, (offset + viewport()->height()) / Navigator::RowHeight);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < Navigator::Columns; ++column) {
            const int number = row * Navigator::Columns + column + 1;
            const QRect r(column * m_columnWidth, row * Navigator::RowHeight - offset,
                          m_columnWidth, Navigator::RowHeight);
            const Navigator::CellKind kind =
                m_kindOf ? m_kindOf(number, m_selected)
                         : (number == m_selected ? Navigator::CellKind::Current
                            : number <= m_count  ? Navigator::CellKind::Unanswered
                                                 : Navigator::CellKind::Empty);
            QColor background = palette().color(QPalette::Base);
            QColor text = Qt::black;
            switch (kind) {
            case Navigator::CellKind::Current:
                background = SkyBlue;
                text = Qt::blue;
                break;
            case Navigator::CellKind::Right:
                background = MoneyGreen;
                break;
            case Navigator::CellKind::Wrong:
                background = MoneyGreen;
                text = Qt::red;
                break;
            case Navigator::CellKind::Unanswered:
                background = Qt::white;
                break;
            case Navigator::CellKind::Empty:
                break;
            }
            p.fillRect(r, background);
            p.setPen(GridLine);
            p.drawLine(r.topRight(), r.bottomRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
            if (number <= m_count) {
                p.setPen(text);
                p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::number(number));
            }
        }
    }
}

void SubListGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    const int number = numberAt(event->position().toPoint());
    if (number == 0) return;
    m_selected = number;
    viewport()->update();
    Q_EMIT cellClicked(number);
}

void SubListGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        return;
    default:
        event->ignore();
    }
}
