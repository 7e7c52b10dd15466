#pragma once

#include <QBuffer>
#include <QString>
#include <QWidget>

class QMediaPlayer;
class QMovie;
class QVideoWidget;

// Plays the "swf" items of the packs. Animated GIF (and any other animation format that
// QMovie reads here) is drawn scaled into the widget with its proportions kept; MP4 and
// WebM videos play through Qt Multimedia, silently; a real Flash file, which nothing here
// can play, shows a clear placeholder. An empty or missing file shows nothing.
class AnimationPlayer : public QWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        None,
        Movie,
        Video,
        Unsupported
    };
    Q_ENUM(Kind)

    explicit AnimationPlayer(QWidget *parent = nullptr);
    ~AnimationPlayer() override;

    // Takes the file as the movie; the previous one stops. It starts with play(). The file
    // is read at once, so it may be deleted right after this call.
    void setMovie(const QString &path);
    QString movie() const { return m_path; }
    Kind kind() const { return m_kind; }
    void play();
    void stop();
    bool isPlaying() const;

    // What a file holds, judged by its first bytes.
    static Kind kindOfFile(const QString &path);

    static QString unsupportedText();

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clear();

    QString m_path;
    QBuffer m_buffer;
    Kind m_kind = Kind::None;
    QMovie *m_movie = nullptr;
    QMediaPlayer *m_player = nullptr;
    QVideoWidget *m_video = nullptr;
};
