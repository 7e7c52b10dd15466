#include "ExamRun.h"

#include "ExamPaper.h"
#include "core/AppContext.h"
#include "practice/PracticeSession.h"
#include "practice/QuestionSet.h"

#include <QTimer>

ExamRun::ExamRun(AppContext &context, PracticeSession &session, QObject *parent)
    : QObject(parent), m_ctx(context), m_session(session), m_rules(&examRules(context.DriverInfo.SubSubID))
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ExamRun::tick);
}

void ExamRun::begin()
{
    m_rules = &examRules(m_ctx.DriverInfo.SubSubID);
    m_state = State::Running;
    m_timedOut = false;
    m_score = 0;
    m_secondsLeft = m_rules->seconds();
    m_timer->start();
    Q_EMIT clockChanged(clockText());
    Q_EMIT begun();
}

void ExamRun::end()
{
    m_timer->stop();
    if (m_state == State::Idle) return;
    m_state = State::Idle;
    Q_EMIT ended();
}

TSubList &ExamRun::paper()
{
    return m_session.SubList;
}

const TSubList &ExamRun::paper() const
{
    return m_session.SubList;
}

int ExamRun::count() const
{
    return static_cast<int>(paper().size()) - 1;
}

QString ExamRun::clockText() const
{
    return QString::asprintf("%.2d:%.2d", m_secondsLeft / 60, m_secondsLeft % 60);
}

void ExamRun::setSecondsLeft(int seconds)
{
    m_secondsLeft = qBound(0, seconds, m_rules->seconds());
    Q_EMIT clockChanged(clockText());
}

int ExamRun::useTime() const
{
    return ExamPaper::useTime(clockText(), m_rules->seconds());
}

int ExamRun::unanswered() const
{
    int n = 0;
    for (int i = 1; i <= count(); ++i) {
        const TSub &q = paper().at(i);
        // Pending ticks are the answer the hand-in will take.
        n += q.Ticked.value_or(q.MyAnswer).isEmpty() ? 1 : 0;
    }
    return n;
}

int ExamRun::wrongCount() const
{
    int n = 0;
    for (int i = 1; i <= count(); ++i) {
        const TSub &q = paper().at(i);
        n += !q.MyAnswer.isEmpty() && !QuestionSet::isRight(q) ? 1 : 0;
    }
    return n;
}

bool ExamRun::wrongLimitReached() const
{
    return wrongCount() >= m_rules->wrongLimit;
}

int ExamRun::score() const
{
    return isHandedIn() ? m_score : ExamPaper::Score(paper(), m_rules->subSubId);
}

QString ExamRun::handInQuestion() const
{
    const int left = unanswered();
    const QString ask = QStringLiteral("确定要交卷？");
    return left > 0 ? QStringLiteral("还有%1题未答，").arg(left) + ask : ask;
}

bool ExamRun::handIn()
{
    if (m_state != State::Running) return false;
    m_state = State::HandedIn;
    m_timer->stop();
    PracticeSession &session = m_session;
    for (int i = 1; i <= count(); ++i)
        session.takeTicks(i, false);
    m_score = ExamPaper::Score(paper(), m_rules->subSubId);
    ExamPaper::SaveGrade(m_ctx, m_session.CurrentMode, m_score, clockText());
    Q_EMIT handedIn(m_score, m_timedOut);
    return true;
}

void ExamRun::tick()
{
    if (m_state != State::Running) {
        m_timer->stop();
        return;
    }
    if (m_secondsLeft - 1 > 0) {
        --m_secondsLeft;
        Q_EMIT clockChanged(clockText());
        return;
    }
    m_timedOut = true;
    handIn();
}
