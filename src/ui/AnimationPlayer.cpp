#include "AnimationPlayer.h"

#include <QFile>
#include <QImageReader>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QVideoWidget>

AnimationPlayer::AnimationPlayer(QWidget *parent) : QWidget(parent) {}

AnimationPlayer::~AnimationPlayer()
{
    clear();
}

QString AnimationPlayer::unsupportedText()
{
    return QStringLiteral("不支持的动画格式");
}

AnimationPlayer::Kind AnimationPlayer::kindOfFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return Kind::None;
    const QByteArray head = file.read(16);
    if (head.isEmpty()) return Kind::None;
    if (head.startsWith("FWS") || head.startsWith("CWS") || head.startsWith("ZWS"))
        return Kind::Unsupported; // Flash
    if (head.mid(4, 4) == "ftyp" || head.startsWith("\x1A\x45\xDF\xA3"))
        return Kind::Video; // MP4, WebM
    const QByteArray format = QImageReader::imageFormat(path);
    if (!format.isEmpty() && QMovie::supportedFormats().contains(format)) return Kind::Movie;
    return Kind::Unsupported;
}

void AnimationPlayer::clear()
{
    if (m_movie) {
        m_movie->stop();
        delete m_movie;
        m_movie = nullptr;
    }
    if (m_player) {
        m_player->stop();
        m_player->setSourceDevice(nullptr);
    }
    if (m_video) m_video->hide();
    m_buffer.close();
    m_buffer.setData(QByteArray());
    m_kind = Kind::None;
}

void AnimationPlayer::setMovie(const QString &path)
{
    clear();
    m_path = path;
    m_kind = kindOfFile(path);
    // The whole file is read now: callers delete question files right after this call.
    if (m_kind == Kind::Movie || m_kind == Kind::Video) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_kind = Kind::None;
        } else {
            m_buffer.setData(file.readAll());
            m_buffer.open(QIODevice::ReadOnly);
        }
    }
    switch (m_kind) {
    case Kind::Movie:
        m_movie = new QMovie(&m_buffer, QByteArray(), this);
        m_movie->setCacheMode(QMovie::CacheAll);
        connect(m_movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
        m_movie->jumpToFrame(0);
        break;
    case Kind::Video:
        if (!m_player) {
            m_player = new QMediaPlayer(this);
            m_video = new QVideoWidget(this);
            m_video->setGeometry(rect());
            m_player->setVideoOutput(m_video);
            m_player->setLoops(QMediaPlayer::Infinite);
        }
        m_player->setSourceDevice(&m_buffer, QUrl::fromLocalFile(path));
        m_video->show();
        break;
    case Kind::None:
    case Kind::Unsupported:
        break;
    }
    update();
}

void AnimationPlayer::play()
{
    if (m_movie)
        m_movie->start();
    else if (m_player && m_kind == Kind::Video)
        m_player->play();
}

void AnimationPlayer::stop()
{
    if (m_movie) m_movie->stop();
    if (m_player) m_player->stop();
}

bool AnimationPlayer::isPlaying() const
{
    if (m_movie) return m_movie->state() == QMovie::Running;
    if (m_player && m_kind == Kind::Video)
        return m_player->playbackState() == QMediaPlayer::PlayingState;
    return false;
}

void AnimationPlayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_kind == Kind::Movie && m_movie) {
        const QPixmap frame = m_movie->currentPixmap();
        if (frame.isNull()) return;
        const QSize size = frame.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, frame);
    } else if (m_kind == Kind::Unsupported) {
        painter.fillRect(rect(), QColor(245, 245, 245));
        painter.setPen(QColor(160, 160, 160));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, unsupportedText());
    }
}

void AnimationPlayer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) Q_EMIT clicked();
    QWidget::mousePressEvent(event);
}

void AnimationPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_video) m_video->setGeometry(rect());
}
