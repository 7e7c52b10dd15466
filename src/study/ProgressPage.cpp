#include "ProgressPage.h"

#include "Readiness.h"
#include "practice/ReviewSchedule.h"
#include "ui/StudyExtras.h"
#include "StudyProgress.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "exams/ExamRules.h"
#include "ui/UiFonts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char *const PageStyle = R"(
#tsProgress { background: #ffffff; }
#pnlReadiness { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #eaf2fc);
                border: 1px solid #b7cde8; border-radius: 4px; }
#lblProgressTitle { color: #0c3566; }
#lblReadiness { color: #0c3566; }
#lblReadinessBasis { color: #0c3566; }
#lblReadinessNote, #lblStudyTime, #lblReviewDue, #lblExamCount { color: #3d5573; }
QPushButton { border: 1px solid #7fa6d6; border-radius: 4px; padding: 4px 12px; color: #0c3566;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d5e5f8); }
QPushButton:hover { border-color: #2f78c8; }
QTableWidget { gridline-color: #d6e2f1; }
QHeaderView::section { background: #e4eefa; color: #0c3566; border: 0px;
                       border-right: 1px solid #c9d9ee; padding: 3px; }
)";

QString percent(double p)
{
    return QString::number(std::lround(100.0 * p)) + u'%';
}

// The headline: never "0%" or "100%", which would read as certainty.
QString chanceText(double p)
{
    if (p < 0.005) return QStringLiteral("考试通过可能性：不到1%");
    if (p > 0.995) return QStringLiteral("考试通过可能性：超过99%");
    return QStringLiteral("考试通过可能性约 ") + percent(p);
}

QTableWidgetItem *cell(const QString &text, bool number = true)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(number ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    return item;
}

} // namespace

QString ProgressPage::durationText(qint64 seconds)
{
    const qint64 minutes = seconds / 60;
    if (minutes < 1) return seconds > 0 ? QStringLiteral("不到1分钟") : QStringLiteral("0分钟");
    if (minutes < 60) return QStringLiteral("%1分钟").arg(minutes);
    return QStringLiteral("%1小时%2分").arg(minutes / 60).arg(minutes % 60);
}

ProgressPage::ProgressPage(AppContext &context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("tsProgress"));
    setWindowTitle(QStringLiteral("学习统计"));
    setAttribute(Qt::WA_StyledBackground);
    UiFonts::setPageStyle(this, PageStyle);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(8);

    auto label = [this](const QString &name, int size = 14, bool bold = false) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        l->setFont(UiFonts::songti(size, bold));
        l->setWordWrap(true);
        return l;
    };

    // Title, search and moving records.
    auto *top = new QHBoxLayout;
    m_lblTitle = label(QStringLiteral("lblProgressTitle"), 18, true);
    m_lblTitle->setWordWrap(false);
    top->addWidget(m_lblTitle, 1);
    m_edtSearch = new QLineEdit(this);
    m_edtSearch->setObjectName(QStringLiteral("edtQuickSearch"));
    m_edtSearch->setPlaceholderText(QStringLiteral("搜索试题，如：酒驾"));
    m_edtSearch->setFixedWidth(200);
    m_edtSearch->setFixedHeight(30);
    top->addWidget(m_edtSearch);
    auto *search = new QPushButton(QStringLiteral("搜索试题"), this);
    search->setObjectName(QStringLiteral("btnQuickSearch"));
    search->setFixedHeight(30);
    top->addWidget(search);
    auto *transfer = new QPushButton(QStringLiteral("导出/导入学习记录"), this);
    transfer->setObjectName(QStringLiteral("btnTransfer"));
    transfer->setFixedHeight(30);
    top->addSpacing(12);
    top->addWidget(transfer);
    const auto searchNow = [this] { Q_EMIT searchWanted(m_edtSearch->text().trimmed()); };
    connect(search, &QPushButton::clicked, this, searchNow);
    connect(m_edtSearch, &QLineEdit::returnPressed, this, searchNow);
    connect(transfer, &QPushButton::clicked, this, &ProgressPage::transferWanted);
    v->addLayout(top);

    // The estimate, never a promise.
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("pnlReadiness"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto *b = new QVBoxLayout(box);
    b->setContentsMargins(12, 8, 12, 8);
    b->setSpacing(4);
    auto *line = new QHBoxLayout;
    m_lblReadiness = label(QStringLiteral("lblReadiness"), 20, true);
    m_lblReadiness->setWordWrap(false);
    m_lblReadinessBasis = label(QStringLiteral("lblReadinessBasis"), 17, true);
    line->addWidget(m_lblReadiness);
    line->addSpacing(24);
    line->addWidget(m_lblReadinessBasis, 1);
    b->addLayout(line);
    m_lblReadinessNote = label(QStringLiteral("lblReadinessNote"), 14);
    b->addWidget(m_lblReadinessNote);
    v->addWidget(box);

    // Chapters beside the exam history.
    auto *middle = new QHBoxLayout;
    middle->setSpacing(10);
    m_sgChapters = new QTableWidget(0, 6, this);
    m_sgChapters->setObjectName(QStringLiteral("sgChapterProgress"));
    m_sgChapters->setHorizontalHeaderLabels({QStringLiteral("章节"), QStringLiteral("题数"),
                                             QStringLiteral("已做"), QStringLiteral("答对"),
                                             QStringLiteral("正确率"), QStringLiteral("未做")});
    m_sgChapters->verticalHeader()->hide();
    m_sgChapters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sgChapters->setSelectionMode(QAbstractItemView::NoSelection);
    m_sgChapters->setFocusPolicy(Qt::NoFocus);
    m_sgChapters->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_sgChapters->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_sgChapters->verticalHeader()->setDefaultSectionSize(26);
    middle->addWidget(m_sgChapters, 5);

    auto *history = new QVBoxLayout;
    m_lblExams = label(QStringLiteral("lblExamCount"), 14, true);
    history->addWidget(m_lblExams);
    m_pnlScoreChart = new QWidget(this);
    m_pnlScoreChart->setObjectName(QStringLiteral("pnlScoreChart"));
    m_chartLayout = new QVBoxLayout(m_pnlScoreChart);
    m_chartLayout->setContentsMargins(0, 0, 0, 0);
    history->addWidget(m_pnlScoreChart, 1);
    middle->addLayout(history, 6);
    v->addLayout(middle, 1);

    m_lblStudyTime = label(QStringLiteral("lblStudyTime"), 14);
    m_lblReviewDue = label(QStringLiteral("lblReviewDue"), 14);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_lblStudyTime, 1);
    bottom->addWidget(m_lblReviewDue);
    v->addLayout(bottom);
}

void ProgressPage::refresh()
{
    const TDriverInfo &d = m_ctx.DriverInfo;
    const ExamRules &rules = examRules(d.SubSubID);
    m_lblTitle->setText(
        QStringLiteral("学习统计　【%1】%2").arg(d.SubCarTypeName, rules.subject()));

    const StudyProgress::Progress p = StudyProgress::load(m_ctx.dmMain, d);

    // The estimate rests on the latest answer of each question; few answers, wide interval.
    const Readiness::Estimate e = Readiness::estimate(m_ctx);
    if (e.answered == 0) {
        m_lblReadiness->setText(QStringLiteral("考试通过可能性：暂无估计"));
        m_lblReadinessBasis->setText(QStringLiteral("还没有作答记录"));
        m_lblReadinessNote->setText(
            QStringLiteral("做一些练习后，这里会根据你的作答估计考试得%1分以上的可能性。")
                .arg(rules.passMark));
    } else {
        m_lblReadiness->setText(chanceText(e.probability));
        m_lblReadinessBasis->setText(QStringLiteral("依据你做过的 %1 道题（本题库共 %2 道）")
                                         .arg(e.answered)
                                         .arg(p.questions));
        const double low = std::floor(100.0 * e.low), high = std::ceil(100.0 * e.high);
        // At either end the headline says it all.
        QString note = high <= 1 || low >= 99
                           ? QString()
                           : QStringLiteral("估计区间 %1%～%2%（八成把握落在其中）。")
                                 .arg(low)
                                 .arg(std::min(100.0, high));
        note += e.answered < 2 * e.questions ? QStringLiteral("做过的题还少，估计很粗略。")
                                             : QStringLiteral("每道题按最近一次作答计算。");
        note += QStringLiteral("这只是根据练习情况的估计，不是对考试结果的保证。");
        m_lblReadinessNote->setText(note);
    }

    // Chapters and their sum.
    m_sgChapters->setRowCount(0);
    auto addRow = [this](const QString &name, int questions, int seen, int right, bool bold) {
        const int row = m_sgChapters->rowCount();
        m_sgChapters->insertRow(row);
        const QString accuracy =
            seen > 0 ? QString::number(100.0 * right / seen, 'f', 1) + u'%' : QStringLiteral("—");
        const QString texts[] = {name,
                                 QString::number(questions),
                                 QString::number(seen),
                                 QString::number(right),
                                 accuracy,
                                 QString::number(questions - seen)};
        for (int c = 0; c < 6; ++c) {
            QTableWidgetItem *item = cell(texts[c], c > 0);
            if (bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            m_sgChapters->setItem(row, c, item);
        }
    };
    for (const StudyProgress::Chapter &c : p.chapters)
        addRow(c.mark.isEmpty() ? c.name : QStringLiteral("第%1章 %2").arg(c.mark, c.name),
               c.questions, c.seen, c.right, false);
    addRow(QStringLiteral("合计"), p.questions, p.seen, p.right, true);

    // Exam history.
    if (m_chart) {
        m_chart->deleteLater();
        m_chart = nullptr;
    }
    if (p.exams.isEmpty()) {
        m_lblExams->setText(QStringLiteral("考试成绩"));
        auto *none = new QLabel(
            QStringLiteral("还没有考试记录。做完一次模拟考试或仿真考试后，这里会画出成绩的变化。"),
            m_pnlScoreChart);
        none->setObjectName(QStringLiteral("lblNoExams"));
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #5b6f88; border: 1px dashed #b7cde8;"));
        m_chart = none;
    } else {
        int passed = 0;
        QList<StudyExtras::ScorePoint> points;
        for (const StudyProgress::Exam &x : p.exams) {
            points.append({x.when, x.mark});
            passed += x.mark >= rules.passMark ? 1 : 0;
        }
        m_lblExams->setText(QStringLiteral("考试成绩：共%1次，及格%2次，最近一次%3分")
                                .arg(p.exams.size())
                                .arg(passed)
                                .arg(p.exams.last().mark));
        if (StudyExtras *extras = StudyExtras::load()) {
            m_chart = extras->scoreChart(points, rules.passMark, 100, m_pnlScoreChart);
        } else {
            QStringList lines;
            for (const StudyProgress::Exam &x : p.exams)
                lines << x.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + u"　" +
                             QString::number(x.mark) + u'分';
            auto *list = new QLabel(lines.join(u'\n'), m_pnlScoreChart);
            list->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            m_chart = list;
        }
        m_chart->setObjectName(QStringLiteral("chScores"));
    }
    m_chartLayout->addWidget(m_chart);

    m_lblStudyTime->setText(QStringLiteral("练习用时：%1（作答%2次）　　考试用时：%3（%4次）")
                                .arg(durationText(p.practiceSeconds))
                                .arg(p.answers)
                                .arg(durationText(p.examSeconds))
                                .arg(p.exams.size()));
    m_lblReviewDue->setText(
        QStringLiteral("今日复习：%1 道题到期")
            .arg(ReviewSchedule::dueCount(m_ctx.dmMain, d, Clock::now().date())));
}
