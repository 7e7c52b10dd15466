#include "SearchPage.h"

#include "core/AppContext.h"
#include "store/Query.h"
#include "ui/UiFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const char *const PageStyle = R"(
#tsSearch { background: #ffffff; }
#lblSearchTitle { color: #0c3566; }
#lblSearchCount { color: #3d5573; }
QPushButton { border: 1px solid #7fa6d6; border-radius: 4px; padding: 4px 14px; color: #0c3566;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d5e5f8); }
QPushButton:hover { border-color: #2f78c8; }
QPushButton:disabled { color: #9aa7b6; border-color: #c3cfdd; background: #eef2f7; }
#lvSearchHits { border: 1px solid #c9d9ee; }
#lvSearchHits::item { padding: 6px 4px; border-bottom: 1px solid #e6eef8; color: #1a2b40; }
#lvSearchHits::item:selected { background: #d5e5f8; color: #0c3566; }
)";

const int Limit = 200;

// Draws a hit with the searched words in red.
class HitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QStringList words;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        QTextDocument doc;
        layout(doc, text, o);
        painter->save();
        painter->translate(o.rect.topLeft() + QPoint(4, 4));
        doc.drawContents(painter);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        QTextDocument doc;
        layout(doc, o.text, o);
        return QSize(o.rect.width(), static_cast<int>(doc.size().height()) + 8);
    }

private:
    void layout(QTextDocument &doc, const QString &text, const QStyleOptionViewItem &o) const
    {
        QString html = text.toHtmlEscaped();
        for (const QString &w : words)
            html.replace(
                w.toHtmlEscaped(),
                QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(w.toHtmlEscaped()),
                Qt::CaseInsensitive);
        // The view hands line breaks over as line separators.
        html.replace(QChar::LineSeparator, u'\n');
        html.replace(u'\n', QStringLiteral("<br><span style=\"color:#5b6f88\">"));
        doc.setDefaultFont(o.font);
        doc.setDocumentMargin(0);
        doc.setTextWidth(std::max(100, o.rect.width() - 8));
        doc.setHtml(html);
    }
};

} // namespace

SearchPage::SearchPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_search(context.dmMain)
{
    setObjectName(QStringLiteral("tsSearch"));
    setWindowTitle(QStringLiteral("试题搜索"));
    setAttribute(Qt::WA_StyledBackground);
    UiFonts::setPageStyle(this, PageStyle);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("试题搜索"), this);
    title->setObjectName(QStringLiteral("lblSearchTitle"));
    title->setFont(UiFonts::songti(18, true));
    top->addWidget(title);
    top->addSpacing(12);
    m_edtSearch = new QLineEdit(this);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_edtSearch->setPlaceholderText(
        QStringLiteral("输入题目、选项或解析中的词语，多个词用空格分开，如：酒驾 驾驶证"));
    m_edtSearch->setFixedHeight(32);
    top->addWidget(m_edtSearch, 1);
    auto *go = new QPushButton(QStringLiteral("搜索"), this);
    go->setObjectName(QStringLiteral("btnSearch"));
    go->setFixedHeight(32);
    top->addWidget(go);
    v->addLayout(top);
    const auto searchNow = [this] { search(m_edtSearch->text()); };
    connect(go, &QPushButton::clicked, this, searchNow);
    connect(m_edtSearch, &QLineEdit::returnPressed, this, searchNow);

    m_lblCount = new QLabel(QStringLiteral("在当前题库的题目、选项和解析中查找。"), this);
    m_lblCount->setObjectName(QStringLiteral("lblSearchCount"));
    v->addWidget(m_lblCount);

    m_lvHits = new QListWidget(this);
    m_lvHits->setObjectName(QStringLiteral("lvSearchHits"));
    m_lvHits->setWordWrap(true);
    m_lvHits->setResizeMode(QListView::Adjust); // rows wrap again when the page resizes
    m_lvHits->setFont(UiFonts::songti(15));
    m_lvHits->setItemDelegate(new HitDelegate(m_lvHits));
    // A double click or Return on a hit (one signal for both, so a hit opens once).
    connect(m_lvHits, &QListWidget::itemActivated, this, &SearchPage::openSelected);
    v->addWidget(m_lvHits, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_btnOpenHit = new QPushButton(QStringLiteral("练习选中的题"), this);
    m_btnOpenHit->setObjectName(QStringLiteral("btnOpenHit"));
    m_btnOpenAll = new QPushButton(QStringLiteral("全部练习"), this);
    m_btnOpenAll->setObjectName(QStringLiteral("btnOpenAllHits"));
    for (QPushButton *b : {m_btnOpenHit, m_btnOpenAll}) {
        b->setFixedHeight(34);
        b->setEnabled(false);
        bottom->addWidget(b);
    }
    connect(m_btnOpenHit, &QPushButton::clicked, this, &SearchPage::openSelected);
    connect(m_btnOpenAll, &QPushButton::clicked, this, [this] {
        if (!m_hits.isEmpty()) Q_EMIT openWanted(m_hits);
    });
    connect(m_lvHits, &QListWidget::currentRowChanged, this,
            [this](int row) { m_btnOpenHit->setEnabled(row >= 0); });
    v->addLayout(bottom);
}

void SearchPage::search(const QString &words)
{
    m_edtSearch->setText(words);
    m_lvHits->clear();
    m_hits.clear();
    if (words.trimmed().isEmpty()) {
        m_lblCount->setText(QStringLiteral("请输入要查找的词语。"));
    } else {
        m_hits = m_search.find(m_ctx.DriverInfo, words, Limit);
        static_cast<HitDelegate *>(m_lvHits->itemDelegate())->words =
            words.simplified().split(u' ', Qt::SkipEmptyParts);
        if (m_hits.isEmpty())
            m_lblCount->setText(QStringLiteral("没有找到含有“%1”的试题。").arg(words.trimmed()));
        else
            m_lblCount->setText(
                m_hits.size() >= Limit
                    ? QStringLiteral("找到很多题，只列出最相关的%1道。").arg(Limit)
                    : QStringLiteral("找到 %1 道题。双击一题即可练习。").arg(m_hits.size()));
    }
    // Each hit with the chapter it belongs to.
    QHash<int, QString> chapters;
    Query q;
    if (!m_hits.isEmpty() &&
        m_ctx.dmMain.LocalQuery(
            q, QStringLiteral("SELECT ChapterID, ChapterMark, ChapterName FROM Chapter"),
            QStringLiteral("open"), false))
        for (; !q.eof(); q.next())
            chapters.insert(q.asInt(QStringLiteral("ChapterID")),
                            QStringLiteral("第%1章 %2")
                                .arg(q.asText(QStringLiteral("ChapterMark")),
                                     q.asText(QStringLiteral("ChapterName"))));
    for (int i = 0; i < m_hits.size(); ++i) {
        const QuestionSearch::Hit &h = m_hits.at(i);
        auto *item = new QListWidgetItem(QStringLiteral("%1. %2").arg(i + 1).arg(h.snippet));
        item->setToolTip(chapters.value(h.chapterId));
        if (chapters.contains(h.chapterId))
            item->setText(item->text() + u"\n　　" + chapters.value(h.chapterId));
        m_lvHits->addItem(item);
    }
    m_btnOpenAll->setText(m_hits.isEmpty() ? QStringLiteral("全部练习")
                                           : QStringLiteral("全部练习（%1题）").arg(m_hits.size()));
    m_btnOpenAll->setEnabled(!m_hits.isEmpty());
    m_btnOpenHit->setEnabled(false);
    m_edtSearch->setFocus();
}

void SearchPage::openSelected()
{
    const int row = m_lvHits->currentRow();
    if (row < 0 || row >= m_hits.size()) return;
    Q_EMIT openWanted({m_hits.at(row)});
}
