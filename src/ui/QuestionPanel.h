#pragma once

#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QWidget>

class AnimationPlayer;
class QCheckBox;
class QLabel;
class QScrollArea;
struct TSub;

// The question area every question screen shows: the numbered question `lblQuestion`, the
// option markers `cbQuestionA`..`cbQuestionD` in `pnlQuestionLeft`, the option labels
// `lblQuestionA`..`lblQuestionD` in `pnlQuestionClient`, and the picture `imgSubPic` or the
// animation `sfSubMovie` in `pnlSubPic`. Screens differ only in the look they pass and in
// where the picture panel goes; the panel shows no answer and no explanation.
// The texts are laid out for the panel's width each time a question is shown and each time
// the panel changes size, before anything is painted: every marker sits level with the
// first line of its option, nothing is cut off, and the scroll bar shows only when the
// content is taller than the area.
class QuestionPanel : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QFont questionFont;
        QFont markerFont;
        QString textColour = QStringLiteral("#10233f");
        QSize pictureSize{300, 150};
        // The picture panel sits right of the text; otherwise the screen places
        // subPicPanel() itself.
        bool pictureBeside = true;
        // Single-choice markers drawn as round buttons (exam terminal) instead of the letter
        // alone.
        bool radioMarkers = false;
        // A click on an option's text (or its marker) is reported by optionClicked.
        bool optionClicks = false;
    };

    explicit QuestionPanel(const Look &look, QWidget *parent = nullptr);

    // Shows question q as number n with the letters of `ticked` ticked on a multiple-choice
    // question; the picture or animation comes from the question picture packs.
    void showQuestion(int n, const TSub &q, const QString &ticked);
    // Ticks exactly the markers of these letters.
    void setTicks(const QString &letters);
    QString ticks() const;
    // With option clicks on: whether a click would answer now (the hand cursor shows).
    void setOptionsClickable(bool clickable);

    QWidget *subPicPanel() const { return m_pnlSubPic; }
    // The question picture on screen, unscaled; null when none.
    QPixmap subPicture() const { return m_subPicture; }
    // The animation file on screen; empty when none.
    QString movieFile() const { return m_movieFile; }

Q_SIGNALS:
    // A click on the picture or on the animation.
    void pictureClicked();
    void movieClicked();
    // A click on option 0..3 (A..D) of a choice question, when the look asks for it.
    void optionClicked(int index);

private:
    void arrange();
    int placeTexts(int width);
    void showPicture(const TSub &q);
    void releaseMovie();
    bool eventFilter(QObject *watched, QEvent *event) override;

    Look m_look;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    bool m_arranging = false;
    QLabel *m_lblQuestion = nullptr;
    QWidget *m_pnlQuestionLeft = nullptr;
    QWidget *m_pnlQuestionClient = nullptr;
    QCheckBox *m_cbQuestion[4] = {};
    QLabel *m_lblQuestionOption[4] = {};
    QWidget *m_pnlSubPic = nullptr;
    QLabel *m_imgSubPic = nullptr;
    AnimationPlayer *m_sfSubMovie = nullptr;
    QString m_movieFile;
    QPixmap m_subPicture;
};
