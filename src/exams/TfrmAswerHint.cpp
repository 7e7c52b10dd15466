#include "TfrmAswerHint.h"

#include "core/Codec.h"
#include "ui/QuestionPanel.h"
#include "practice/TSub.h"
#include "ui/UiFonts.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmAswerHint::TfrmAswerHint(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAswerHint"));
    setWindowTitle(QStringLiteral("正确答案"));
    setFixedSize(820, 540);
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#frmAswerHint { background: #eef4fb; }"
                                 "#pnlQuestion { background: #ffffff; }"
                                 "#pnlBottom { background: #dfe9f5; }"
                                 "#pnlNote { background: #ffffff; }"));

    QuestionPanel::Look look;
    look.questionFont = UiFonts::songti(18, true);
    look.markerFont = UiFonts::songti(16, true);
    look.pictureSize = {230, 152};
    look.radioMarkers = true;
    m_question = new QuestionPanel(look, this);
    m_question->setAttribute(Qt::WA_StyledBackground);
    m_question->setGeometry(16, 22, 780, 290);
    // Nothing here enlarges the picture, so it does not look clickable.
    for (QWidget *shown : m_question->subPicPanel()->findChildren<QWidget *>())
        shown->setCursor(Qt::ArrowCursor);

    m_lblAnswer = new QLabel(QStringLiteral("正确答案："), this);
    m_lblAnswer->setObjectName(QStringLiteral("lblAnswer"));
    m_lblAnswer->setFont(UiFonts::songti(16, true));
    m_lblAnswer->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_lblAnswer->setGeometry(24, 320, 770, 28);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setGeometry(0, 356, 820, 184);
    m_btnContinue = new QPushButton(QStringLiteral("继续考试"), bottom);
    m_btnContinue->setObjectName(QStringLiteral("btnContinue"));
    m_btnContinue->setGeometry(334, 10, 140, 45);
    m_btnContinue->setFont(UiFonts::songti(18, true));
    m_btnContinue->setAutoDefault(false);
    m_btnContinue->setEnabled(false);
    connect(m_btnContinue, &QPushButton::clicked, this, &QDialog::accept);
    auto *note = new QWidget(bottom);
    note->setObjectName(QStringLiteral("pnlNote"));
    note->setAttribute(Qt::WA_StyledBackground);
    note->setGeometry(0, 66, 820, 118);
    auto *noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(8, 4, 8, 8);
    noteLayout->setSpacing(2);
    auto *lbl1 = new QLabel(
        QStringLiteral("\n以上正确答案确认无误后点击“继续考试”按钮开始下一题答题。\n"), note);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(UiFonts::songti(16, true));
    lbl1->setAlignment(Qt::AlignCenter);
    m_lbl2 = new QLabel(QStringLiteral("页面将在 秒后自动关闭，回到考试主界面"), note);
    m_lbl2->setObjectName(QStringLiteral("lbl2"));
    m_lbl2->setFont(UiFonts::songti(14));
    m_lbl2->setStyleSheet(QStringLiteral("color: blue;"));
    m_lbl2->setAlignment(Qt::AlignCenter);
    noteLayout->addWidget(lbl1);
    noteLayout->addWidget(m_lbl2);

    m_tmr1 = new QTimer(this);
    m_tmr1->setObjectName(QStringLiteral("tmr1"));
    m_tmr1->setInterval(1000);
    connect(m_tmr1, &QTimer::timeout, this, &TfrmAswerHint::tmr1Timer);
    m_tmr1->start();
}

void TfrmAswerHint::showQuestion(int n, const TSub &q, int seconds)
{
    m_question->showQuestion(n, q, q.MyAnswer);
    m_lblAnswer->setText(QStringLiteral("正确答案：") + Codec::CodeToStr(q.SubAnswer));
    setSecondsLeft(seconds);
}

void TfrmAswerHint::setSecondsLeft(int seconds)
{
    m_secondsLeft = seconds;
    // The opener's seconds show at once, not only after the first tick.
    showCountdown();
}

void TfrmAswerHint::showCountdown()
{
    m_lbl2->setText(QStringLiteral("页面将在%1秒后自动关闭，回到考试主界面").arg(m_secondsLeft));
}

void TfrmAswerHint::tmr1Timer()
{
    --m_secondsLeft;
    showCountdown();
    if (m_secondsLeft <= 0) {
        m_tmr1->stop();
        if (isVisible()) done(Accepted);
        return;
    }
    if (m_secondsLeft <= 5) m_btnContinue->setEnabled(true);
}
