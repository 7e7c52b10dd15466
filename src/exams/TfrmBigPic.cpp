#include "TfrmBigPic.h"

#include "ui/AnimationPlayer.h"
#include "media/Packs.h"
#include "practice/TSub.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmBigPic::TfrmBigPic(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmBigPic"));
    setWindowTitle(QStringLiteral("大图显示 -- 单击图片关闭"));
    resize(800, 500);
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#frmBigPic { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_imgSubPic = new QLabel(this);
    m_imgSubPic->setObjectName(QStringLiteral("imgSubPic"));
    m_imgSubPic->setAlignment(Qt::AlignCenter);
    m_imgSubPic->setCursor(Qt::PointingHandCursor);
    m_imgSubPic->setMinimumSize(1, 1);
    m_imgSubPic->installEventFilter(this);
    m_imgSubPic->hide();
    layout->addWidget(m_imgSubPic);
    m_sfSubMovie = new AnimationPlayer(this);
    m_sfSubMovie->setObjectName(QStringLiteral("sfSubMovie"));
    m_sfSubMovie->setCursor(Qt::PointingHandCursor);
    m_sfSubMovie->hide();
    connect(m_sfSubMovie, &AnimationPlayer::clicked, this, &QDialog::accept);
    layout->addWidget(m_sfSubMovie);
    // Centred on the screen, as the learner looks at it rather than at the page behind.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmBigPic::showPicture(const QPixmap &picture)
{
    m_picture = picture;
    m_sfSubMovie->hide();
    m_imgSubPic->show();
    fitPicture();
}

void TfrmBigPic::showMovie(const TSub &q, const QString &onScreen)
{
    m_imgSubPic->hide();
    m_sfSubMovie->show();
    const QString file = Packs::questionPicture(q.SubjectID, q.SubContentPic, q.SubContentPicType);
    m_sfSubMovie->setMovie(file.isEmpty() ? onScreen : file);
    m_sfSubMovie->play();
    // The player has read the file; the page's own file stays with the page.
    if (!file.isEmpty()) QFile::remove(file);
}

void TfrmBigPic::fitPicture()
{
    if (m_picture.isNull()) {
        m_imgSubPic->clear();
        return;
    }
    const QSize area = m_imgSubPic->isVisible() ? m_imgSubPic->size() : size();
    // A picture larger than the window is shrunk in proportion; a smaller one keeps its size.
    if (m_picture.width() > area.width() || m_picture.height() > area.height())
        m_imgSubPic->setPixmap(
            m_picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_imgSubPic->setPixmap(m_picture);
}

void TfrmBigPic::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitPicture();
}

void TfrmBigPic::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitPicture();
}

void TfrmBigPic::closeEvent(QCloseEvent *event)
{
    m_sfSubMovie->stop();
    QDialog::closeEvent(event);
}

bool TfrmBigPic::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imgSubPic && event->type() == QEvent::MouseButtonPress) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBigPic::openPicture(const QPixmap &picture, QWidget *parent)
{
    if (picture.isNull()) return;
    TfrmBigPic window(parent);
    window.showPicture(picture);
    window.exec();
}

void TfrmBigPic::openMovie(const TSub &q, const QString &onScreen, QWidget *parent)
{
    TfrmBigPic window(parent);
    window.showMovie(q, onScreen);
    window.exec();
    window.sfSubMovie()->stop();
}
