#pragma once

#include <QDialog>
#include <QPixmap>

class AnimationPlayer;
class QLabel;
struct TSub;

// The enlarged picture: the question's picture (shrunk to fit when larger than the window,
// never enlarged) or its animation played again, until the learner clicks it or closes the
// window.
class TfrmBigPic : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBigPic(QWidget *parent = nullptr);

    // Shows a copy of the picture.
    void showPicture(const QPixmap &picture);
    // Fetches the question's animation again from the picture packs and plays it; while the
    // page still holds its extracted file, that file (onScreen) is played instead.
    void showMovie(const TSub &q, const QString &onScreen = {});

    QLabel *imgSubPic() const { return m_imgSubPic; }
    AnimationPlayer *sfSubMovie() const { return m_sfSubMovie; }

    // The window, modal, over the practice page (the openers of the practice page's clicks).
    static void openPicture(const QPixmap &picture, QWidget *parent);
    static void openMovie(const TSub &q, const QString &onScreen, QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitPicture();

    QPixmap m_picture;
    QLabel *m_imgSubPic;
    AnimationPlayer *m_sfSubMovie;
};
