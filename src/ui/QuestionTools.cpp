#include "QuestionTools.h"

#include "practice/Favourites.h"
#include "StudyExtras.h"
#include "core/AppContext.h"
#include "core/Codec.h"
#include "practice/TSub.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {
std::function<std::unique_ptr<Speaker>()> g_speakerFactory;
} // namespace

void QuestionTools::setSpeakerFactory(std::function<std::unique_ptr<Speaker>()> factory)
{
    g_speakerFactory = std::move(factory);
}

QuestionTools::QuestionTools(AppContext &context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("pnlQuestionTools"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto tool = [this, h](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(28);
        b->setStyleSheet(QStringLiteral(
            "QToolButton { border: 1px solid #7fa6d6; border-radius: 4px; padding: 2px 6px; "
            "color: #0c3566; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
            "stop:1 #d5e5f8); } QToolButton:hover { border-color: #2f78c8; } "
            "QToolButton:checked { color: #a85f00; border-color: #e0a030; background: #fff4d6; }"));
        h->addWidget(b);
        return b;
    };
    m_btnFavourite =
        tool(QStringLiteral("btnFavourite"), UnstarredText, QStringLiteral("加入或移出“我的收藏”"));
    m_btnFavourite->setCheckable(true);
    connect(m_btnFavourite, &QToolButton::clicked, this, &QuestionTools::btnFavouriteClick);
    m_btnReadAloud = tool(QStringLiteral("btnReadAloud"), QStringLiteral("朗读"),
                          QStringLiteral("朗读题目和选项（F2）"));
    // A fixed key, outside the configurable answer keys; it acts only while the button shows.
    m_btnReadAloud->setShortcut(QKeySequence(Qt::Key_F2));
    connect(m_btnReadAloud, &QToolButton::clicked, this, &QuestionTools::btnReadAloudClick);
    refresh();
}

QuestionTools::~QuestionTools() = default;

void QuestionTools::hideEvent(QHideEvent *event)
{
    // Leaving the page ends the reading.
    if (m_speaker) m_speaker->stop();
    QWidget::hideEvent(event);
}

QString QuestionTools::spokenText(const TSub &q)
{
    QString text = Codec::CodeToStr(q.SubContent);
    if (q.SubFormatID == 1) return text;
    const QString options[4] = {q.AAnswer, q.BAnswer, q.CAnswer, q.DAnswer};
    const QString letters = QStringLiteral("ABCD");
    for (int i = 0; i < 4; ++i) {
        const QString option = Codec::CodeToStr(options[i]);
        if (!option.isEmpty()) text += QStringLiteral("。%1、%2").arg(letters.at(i), option);
    }
    return text;
}

void QuestionTools::showQuestion(const TSub *q, bool examRunning)
{
    if (m_speaker) m_speaker->stop(); // never read a question that is gone
    m_subId = q ? q->SubID : 0;
    m_spoken = q && !examRunning ? spokenText(*q) : QString();
    m_exam = examRunning;
    refresh();
}

void QuestionTools::setExamRunning(bool running)
{
    m_exam = running;
    if (running) m_spoken.clear();
    refresh();
}

Speaker *QuestionTools::speaker()
{
    if (!m_speakerMade) {
        m_speakerMade = true;
        if (g_speakerFactory) {
            m_speaker = g_speakerFactory();
        } else if (StudyExtras *extras = StudyExtras::load()) {
            m_speaker = extras->speaker();
        }
    }
    return m_speaker && m_speaker->hasVoice() ? m_speaker.get() : nullptr;
}

void QuestionTools::refresh()
{
    const bool question = m_subId > 0 && !m_exam;
    m_btnFavourite->setVisible(question);
    if (question) {
        const bool on = Favourites::contains(m_ctx.dmMain, m_subId);
        m_btnFavourite->setChecked(on);
        m_btnFavourite->setText(on ? StarredText : UnstarredText);
    }
    // The speech engine starts with the first question shown, not with the program.
    const bool speak = question && speaker();
    m_btnReadAloud->setVisible(speak);
    m_btnReadAloud->setEnabled(speak);
    if (m_exam && m_speaker) m_speaker->stop();
}

void QuestionTools::btnFavouriteClick()
{
    if (m_subId <= 0 || m_exam) return;
    Favourites::toggle(m_ctx.dmMain, m_subId);
    refresh();
}

void QuestionTools::btnReadAloudClick()
{
    Speaker *s = m_exam ? nullptr : speaker();
    if (!s || m_spoken.isEmpty()) return;
    s->stop();
    s->say(m_spoken);
}
