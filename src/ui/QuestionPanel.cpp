#include "QuestionPanel.h"

#include "practice/TSub.h"
#include "core/Codec.h"
#include "AnimationPlayer.h"
#include "media/Packs.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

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
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbQuestion"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body is sized by arrange(), which also decides on the scroll bar.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->installEventFilter(this);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("pnlQuestionBody"));
    m_lblQuestion = new QLabel(m_body);
    m_lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    m_lblQuestion->setFont(look.questionFont);
    m_lblQuestion->setWordWrap(true);
    m_lblQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblQuestion->setStyleSheet(textStyle);

    m_pnlQuestionLeft = new QWidget(m_body);
    m_pnlQuestionLeft->setObjectName(QStringLiteral("pnlQuestionLeft"));
    m_pnlQuestionLeft->installEventFilter(this);
    m_pnlQuestionClient = new QWidget(m_body);
    m_pnlQuestionClient->setObjectName(QStringLiteral("pnlQuestionClient"));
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
        option->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        option->setStyleSheet(textStyle);
        option->installEventFilter(this);
        m_lblQuestionOption[i] = option;
    }
    setOptionsClickable(look.optionClicks);
    // Nothing of a question shows before the first one is put on the panel.
    m_pnlQuestionLeft->hide();
    m_pnlQuestionClient->hide();
    m_scroll->setWidget(m_body);
    row->addWidget(m_scroll, 1);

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
    m_pnlSubPic->hide();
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
        int widest = 0;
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
            marker->ensurePolished();
            widest = std::max(widest, marker->sizeHint().width());
        }
        // The usual widths, wider where a marker needs more ("D:" is the widest letter).
        const int markerWidth = std::max(multiple ? 35 : 22, widest);
        m_pnlQuestionLeft->setFixedWidth(markerWidth + (multiple ? 5 : 6));
        for (QCheckBox *marker : m_cbQuestion)
            marker->setFixedSize(markerWidth, marker->sizeHint().height());
    }
    // The picture panel first: beside the text it takes width from it.
    showPicture(q);
    if (layout()) layout()->activate();
    if (choice) {
        m_pnlQuestionLeft->show();
        m_pnlQuestionClient->show();
    }
    arrange();
    m_scroll->verticalScrollBar()->setValue(0);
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

void QuestionPanel::setOptionsClickable(bool clickable)
{
    const Qt::CursorShape shape =
        m_look.optionClicks && clickable ? Qt::PointingHandCursor : Qt::ArrowCursor;
    m_pnlQuestionLeft->setCursor(shape);
    for (QLabel *option : m_lblQuestionOption)
        option->setCursor(shape);
}

void QuestionPanel::arrange()
{
    if (m_arranging) return;
    m_arranging = true;
    // Measured on the scroll area itself: its viewport may still have the old size while
    // the area is being resized. Without the scroll bar first; with it only when the texts
    // do not fit.
    const QRect area = m_scroll->contentsRect();
    int width = area.width();
    int height = placeTexts(width);
    const bool overflows = height > area.height();
    if (overflows) {
        width -= m_scroll->verticalScrollBar()->sizeHint().width();
        height = placeTexts(width);
    }
    m_scroll->setVerticalScrollBarPolicy(overflows ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
    m_body->resize(width, std::max(height, area.height()));
    m_arranging = false;
}

// Places the question and the options for a body of this width; returns the height used.
int QuestionPanel::placeTexts(int width)
{
    width = std::max(width, 40);
    m_lblQuestion->ensurePolished();
    int y = m_lblQuestion->heightForWidth(width);
    m_lblQuestion->setGeometry(0, 0, width, y);
    if (m_pnlQuestionClient->isHidden()) return y;

    const int left = m_pnlQuestionLeft->width() + 2;
    const int clientWidth = std::max(width - left, 20);
    const QFontMetrics metrics(m_look.questionFont);
    const int gap = std::max(4, metrics.lineSpacing() / 3);
    int top = 0;
    for (int i = 0; i < 4; ++i) {
        QLabel *option = m_lblQuestionOption[i];
        option->ensurePolished();
        const int h = option->heightForWidth(clientWidth);
        option->setGeometry(0, top, clientWidth, h);
        // The marker's middle on the middle of the option's first line.
        QCheckBox *marker = m_cbQuestion[i];
        const int firstLine = option->contentsRect().top() + option->fontMetrics().height() / 2;
        marker->move(0, std::max(0, top + firstLine - marker->height() / 2));
        top += h + (i < 3 ? gap : 0);
    }
    for (QCheckBox *marker : m_cbQuestion)
        top = std::max(top, marker->geometry().bottom() + 1);
    m_pnlQuestionLeft->setGeometry(0, y, m_pnlQuestionLeft->width(), top);
    m_pnlQuestionClient->setGeometry(left, y, clientWidth, top);
    return y + top + 4;
}

bool QuestionPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imgSubPic && event->type() == QEvent::MouseButtonPress) {
        Q_EMIT pictureClicked();
        return true;
    }
    if (watched == m_scroll && event->type() == QEvent::Resize) arrange();
    if (m_look.optionClicks && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint at = mouse->position().toPoint();
            for (int i = 0; i < 4; ++i) {
                const bool onText = watched == m_lblQuestionOption[i] &&
                                    m_lblQuestionOption[i]->rect().contains(at);
                const bool onMarker =
                    watched == m_pnlQuestionLeft && m_cbQuestion[i]->geometry().contains(at);
                if (onText || onMarker) {
                    Q_EMIT optionClicked(i);
                    return true;
                }
            }
        }
    }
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
