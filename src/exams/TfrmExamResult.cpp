#include "TfrmExamResult.h"

#include "ExamPaper.h"
#include "ui/SkinPicture.h"
#include "ui/UiFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmExamResult::TfrmExamResult(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_imgFace(new QLabel(this)), m_lblHint1(new QLabel(this)), m_lblHint2(new QLabel(this)),
      m_lblHint3(new QLabel(this))
{
    setObjectName(QStringLiteral("frmExamResult"));
    setWindowTitle(QStringLiteral("模拟考试成绩"));
    setFixedSize(400, 230);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_imgFace->setObjectName(QStringLiteral("imgFace"));
    m_imgFace->setFixedSize(48, 48);
    m_imgFace->setScaledContents(true);
    const QFont font = UiFonts::songti(24, true);
    const char *names[] = {"lblHint1", "lblHint2", "lblHint3"};
    QLabel *labels[] = {m_lblHint1, m_lblHint2, m_lblHint3};
    for (int i = 0; i < 3; ++i) {
        labels[i]->setObjectName(QLatin1String(names[i]));
        labels[i]->setFont(font);
        labels[i]->setStyleSheet(QStringLiteral("color: red;"));
        labels[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(m_imgFace);
    top->addSpacing(12);
    top->addWidget(m_lblHint1);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 24, 20, 24);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addWidget(m_lblHint2, 0, Qt::AlignHCenter);
    layout->addWidget(m_lblHint3, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void TfrmExamResult::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmExamResult::FormShow()
{
    const bool passed = Score >= ExamPaper::PassMark;
    Media::LoadSkinPicture(m_imgFace, passed ? QStringLiteral("Pass") : QStringLiteral("NoPass"));
    m_lblHint1->setText(QString::number(Score) + QStringLiteral("分"));
    m_lblHint2->setText(passed ? QStringLiteral("恭喜您，本次考试合格！") : QStringLiteral("很遗憾，您本次考试不合格！"));
    m_lblHint3->setText(passed ? QStringLiteral("祝您考试满分！") : QStringLiteral("祝您下次考试成功！"));
}
