#include "QuestionPanel.h"

#include "TSub.h"
#include "core/Codec.h"
#include "media/AnimationPlayer.h"
#include "media/Packs.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString Letters[4] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                            QStringLiteral("D")};

QString withoutLineFeeds(QString text)
{
    text.remove(u'\n');
    text.remove(u'\r');
    return text;
}

} // namespace

QuestionPanel::QuestionPanel(const Look &look, QWidget *parent) : QWidget(parent), m_look(look)
{
    setObjectName(QStringLiteral("pnlQuestion"));
    const QString textStyle = QStringLiteral("color: %1;").arg(look.textColour);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbQuestion"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pnlQuestionBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 4, 0);
    bodyLayout->setSpacing(0);
    m_lblQuestion = new QLabel(body);
    m_lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    m_lblQuestion->setFont(look.questionFont);
    m_lblQuestion->setWordWrap(true);
    m_lblQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblQuestion->setStyleSheet(textStyle);
    bodyLayout->addWidget(m_lblQuestion);

    auto *options = new QHBoxLayout;
    options->setSpacing(2);
    m_pnlQuestionLeft = new QWidget(body);
    m_pnlQuestionLeft->setObjectName(QStringLiteral("pnlQuestionLeft"));
    m_pnlQuestionLeft->setFixedWidth(28);
    m_pnlQuestionClient = new QWidget(body);
    m_pnlQuestionClient->setObjectName(QStringLiteral("pnlQuestionClient"));
    auto *optionLabels = new QVBoxLayout(m_pnlQuestionClient);
    optionLabels->setContentsMargins(0, 0, 0, 0);
    optionLabels->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto *marker = new QCheckBox(Letters[i] + u':', m_pnlQuestionLeft);
        marker->setObjectName(u"cbQuestion"_qs + Letters[i]);
        marker->setFont(look.markerFont);
        marker->setFocusPolicy(Qt::NoFocus);
        marker->setAttribute(Qt::WA_TransparentForMouseEvents); // read-only
        m_cbQuestion[i] = marker;
        auto *option = new QLabel(m_pnlQuestionClient);
        option->setObjectName(u"lblQuestion"_qs + Letters[i]);
        option->setFont(look.questionFont);
        option->setWordWrap(true);
        option->setStyleSheet(textStyle);
        option->installEventFilter(this);
        optionLabels->addWidget(option);
        m_lblQuestionOption[i] = option;
    }
    options->addWidget(m_pnlQuestionLeft);
    options->addWidget(m_pnlQuestionClient, 1);
    bodyLayout->addLayout(options);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    row->addWidget(scroll, 1);

    m_pnlSubPic = new QWidget(this);
    m_pnlSubPic->setObjectName(QStringLiteral("pnlSubPic"));
    m_pnlSubPic->setAttribute(Qt::WA_StyledBackground);
    m_pnlSubPic->setFixedSize(look.pictureSize);
    auto *picLayout = new QVBoxLayout(m_pnlSubPic);
    picLayout->setContentsMargins(1, 1, 1, 1);
    m_imgSubPic = new QLabel(m_pnlSubPic);
    m_imgSubPic->setObjectName(QStringLiteral("imgSubPic"));
    m_imgSubPic->setAlignment(Qt::AlignCenter);
    m_imgSubPic->setCursor(Qt::PointingHandCursor);
    m_imgSubPic->installEventFilter(this);
    picLayout->addWidget(m_imgSubPic);
    m_sfSubMovie = new AnimationPlayer(m_pnlSubPic);
    m_sfSubMovie->setObjectName(QStringLiteral("sfSubMovie"));
    m_sfSubMovie->setCursor(Qt::PointingHandCursor);
    m_sfSubMovie->hide();
    connect(m_sfSubMovie, &AnimationPlayer::clicked, this, &QuestionPanel::movieClicked);
    picLayout->addWidget(m_sfSubMovie);
    if (look.pictureBeside) row->addWidget(m_pnlSubPic, 0, Qt::AlignTop);
}

void QuestionPanel::showQuestion(int n, const TSub &q, const QString &ticked)
{
    m_pnlQuestionClient->hide();
    m_pnlQuestionLeft->hide();
    m_lblQuestion->setText(QString::number(n) + QStringLiteral("、 ") +
                           withoutLineFeeds(Codec::CodeToStr(q.SubContent)) + u'\n');
    const bool choice = q.SubFormatID == 2 || q.SubFormatID == 3;
    const bool multiple = q.SubFormatID == 3;
    if (choice) {
        const QString *texts[4] = {&q.AAnswer, &q.BAnswer, &q.CAnswer, &q.DAnswer};
        for (int i = 0; i < 4; ++i) {
            m_lblQuestionOption[i]->setText(withoutLineFeeds(Codec::CodeToStr(*texts[i])));
            QCheckBox *marker = m_cbQuestion[i];
            marker->setChecked(multiple && ticked.contains(Letters[i]));
            // Restyle only when the kind changes.
            const QVariant was = marker->property("multiple");
            if (!was.isValid() || was.toBool() != multiple) {
                marker->setProperty("multiple", multiple);
                QString sheet;
                if (!multiple)
                    sheet = m_look.radioMarkers
                                ? QStringLiteral("QCheckBox::indicator { border-radius: 6px; "
                                                 "border: 1px solid #555; width: 12px; "
                                                 "height: 12px; background: white; }")
                                : QStringLiteral("QCheckBox::indicator { width: 0px; "
                                                 "height: 0px; } QCheckBox { spacing: 0px; }");
                marker->setStyleSheet(sheet);
            }
        }
        m_pnlQuestionLeft->setFixedWidth(multiple ? 40 : 28);
        for (QCheckBox *marker : m_cbQuestion)
            marker->setFixedWidth(multiple ? 35 : 22);
        m_pnlQuestionLeft->show();
        m_pnlQuestionClient->show();
        placeMarkers();
    }
    showPicture(q);
}

void QuestionPanel::setTicks(const QString &letters)
{
    for (int i = 0; i < 4; ++i)
        m_cbQuestion[i]->setChecked(letters.contains(Letters[i]));
}

QString QuestionPanel::ticks() const
{
    QString letters;
    for (int i = 0; i < 4; ++i)
        if (m_cbQuestion[i]->isChecked()) letters += Letters[i];
    return letters;
}

void QuestionPanel::placeMarkers()
{
    for (int i = 0; i < 4; ++i) {
        QCheckBox *marker = m_cbQuestion[i];
        marker->adjustSize();
        marker->move(0, m_lblQuestionOption[i]->y() + 5);
    }
    m_pnlQuestionLeft->setMinimumHeight(m_pnlQuestionClient->sizeHint().height());
}

bool QuestionPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imgSubPic && event->type() == QEvent::MouseButtonPress) {
        Q_EMIT pictureClicked();
        return true;
    }
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        watched->parent() == m_pnlQuestionClient)
        placeMarkers();
    return QWidget::eventFilter(watched, event);
}

void QuestionPanel::releaseMovie()
{
    m_sfSubMovie->stop();
    m_sfSubMovie->setMovie(QString());
    if (!m_movieFile.isEmpty()) QFile::remove(m_movieFile);
    m_movieFile.clear();
}

void QuestionPanel::showPicture(const TSub &q)
{
    releaseMovie();
    m_subPicture = QPixmap();
    m_imgSubPic->clear();
    if (q.SubContentPic.isEmpty()) {
        m_pnlSubPic->hide();
        return;
    }
    m_pnlSubPic->show();
    const QString file = Packs::questionPicture(q.SubjectID, q.SubContentPic, q.SubContentPicType);
    if (q.SubContentPicType != u"swf") {
        m_imgSubPic->show();
        m_sfSubMovie->hide();
        if (!file.isEmpty() && m_subPicture.load(file))
            m_imgSubPic->setPixmap(m_subPicture.scaled(
                m_pnlSubPic->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (!file.isEmpty()) QFile::remove(file);
    } else {
        m_imgSubPic->hide();
        m_sfSubMovie->show();
        // The player reads its file while it plays; the file goes with the next question.
        m_movieFile = file;
        m_sfSubMovie->setMovie(file);
        m_sfSubMovie->play();
    }
}
