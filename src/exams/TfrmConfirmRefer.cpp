#include "TfrmConfirmRefer.h"

#include "ExamRun.h"
#include "ui/UiFonts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString AskOK = QStringLiteral("确认交卷");
const QString AskCancel = QStringLiteral("继续考试");
const QString ResultOK = QStringLiteral("查看错题");
const QString ResultCancel = QStringLiteral("关 闭");
const QString TwoLines = QStringLiteral("1：点击【确认交卷】，将提交考试成绩，结束考试！\n"
                                        "2：点击【继续考试】，将关闭本窗口，继续考试！");

QFrame *framedPanel(const char *name, QWidget *parent)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setLineWidth(1);
    return p;
}

QLabel *centredLabel(const char *name, const QFont &font, const QString &colour, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    l->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(l);
    return l;
}

} // namespace

TfrmConfirmRefer::TfrmConfirmRefer(ExamRun &run, Form form, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_run(run),
      m_form(form)
{
    setObjectName(QStringLiteral("frmConfirmRefer"));
    setWindowTitle(QStringLiteral("提示"));
    setFixedSize(470, 470);
    setModal(true);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);
    QFrame *pnl1 = framedPanel("pnl1", this);
    pnl1->setFixedHeight(60);
    pnl1->setAutoFillBackground(true);
    pnl1->setStyleSheet(QStringLiteral("#pnl1 { background: #008080; }"));
    m_lbl1 = centredLabel("lbl1", UiFonts::songti(32, true), QStringLiteral("red"), pnl1);
    QFrame *pnl2 = framedPanel("pnl2", this);
    pnl2->setFixedHeight(45);
    m_lbl2 = centredLabel("lbl2", UiFonts::songti(29, true), QStringLiteral("black"), pnl2);
    m_lbl2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFrame *pnl3 = framedPanel("pnl3", this);
    m_lbl3 = new QLabel(pnl3);
    m_lbl3->setObjectName(QStringLiteral("lbl3"));
    m_lbl3->setWordWrap(true);
    m_lbl3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lbl3->setStyleSheet(QStringLiteral("color: black;"));
    auto *l3 = new QVBoxLayout(pnl3);
    l3->setContentsMargins(10, 8, 10, 4);
    l3->addWidget(m_lbl3);
    QFrame *pnl4 = framedPanel("pnl4", this);
    pnl4->setFixedHeight(125);
    m_btnOK = new QPushButton(AskOK, pnl4);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel = new QPushButton(AskCancel, pnl4);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {m_btnOK, m_btnCancel}) {
        b->setFont(UiFonts::songti(19, true));
        b->setFixedSize(125, 45);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_btnOK->move(92, 42);
    m_btnCancel->move(244, 42);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmConfirmRefer::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmConfirmRefer::btnCancelClick);
    v->addWidget(pnl1);
    v->addWidget(pnl2);
    v->addWidget(pnl3, 1);
    v->addWidget(pnl4);

    m_lbl1->setText(QStringLiteral("考试确认窗口"));
    m_lbl2->setText(QStringLiteral("操作提示："));
    setForm(form);
}

void TfrmConfirmRefer::setForm(Form form)
{
    if (!isAsking()) return;
    m_form = form;
    QString text = TwoLines;
    if (form == Form::EarlyFail) {
        text = QStringLiteral("你考试已不及格！\n") + text;
    } else if (form == Form::Normal) {
        const int left = m_run.unanswered();
        if (left > 0) text = QStringLiteral("还有%1题未答。\n").arg(left) + text;
    }
    // Three lines of the asking form fit at the designed size; one more takes a smaller one.
    m_lbl3->setFont(UiFonts::songti(text.count(u'\n') > 1 ? 24 : 29, true));
    m_lbl3->setText(text);
    m_btnCancel->setEnabled(form != Form::TimeUp);
}

bool TfrmConfirmRefer::isAsking() const
{
    return m_btnOK->text() == AskOK;
}

QString TfrmConfirmRefer::resultText(int score, int passMark)
{
    return score < passMark
               ? QStringLiteral("很遗憾，您本次考试得%1分，不及格！祝你下次考试成功！").arg(score)
               : QStringLiteral("您本次考试得%1分，及格！").arg(score);
}

void TfrmConfirmRefer::btnOKClick()
{
    m_btnCancel->setEnabled(true);
    if (m_btnOK->text() == AskOK) {
        // At time-up the run has graded the paper already; otherwise it does so now, once.
        m_run.handIn();
        m_lbl1->setText(QStringLiteral("信 息 提 示"));
        m_lbl2->setText(QStringLiteral("学员："));
        m_lbl3->setFont(UiFonts::songti(29, true));
        m_lbl3->setText(resultText(m_run.score(), m_run.rules().passMark));
        m_btnOK->setText(ResultOK);
        m_btnCancel->setText(ResultCancel);
        return;
    }
    m_outcome = Outcome::Review;
    done(Accepted);
}

void TfrmConfirmRefer::btnCancelClick()
{
    m_outcome = m_btnCancel->text() == ResultCancel ? Outcome::Close : Outcome::Continue;
    done(Rejected);
}
