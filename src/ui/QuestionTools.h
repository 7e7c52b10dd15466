#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class AppContext;
class QToolButton;
class Speaker;
struct TSub;

// The star and the read-aloud button beside a practice question. The star puts the question
// into "我的收藏" or takes it out; read-aloud (and its fixed key F2) reads the question and its
// options in Mandarin. Read-aloud is absent where no voice is installed; both are absent while
// an exam runs.
class QuestionTools : public QWidget
{
    Q_OBJECT
public:
    static inline const QString StarredText = QStringLiteral("★ 已收藏");
    static inline const QString UnstarredText = QStringLiteral("☆ 收藏");

    explicit QuestionTools(AppContext &context, QWidget *parent = nullptr);
    ~QuestionTools() override;

    // The question on screen (null when none) and whether an exam runs.
    void showQuestion(const TSub *question, bool examRunning);
    void setExamRunning(bool running);

    QToolButton *btnFavourite() const { return m_btnFavourite; }
    QToolButton *btnReadAloud() const { return m_btnReadAloud; }
    // What read-aloud says for a question: the stem, then each option with its letter.
    static QString spokenText(const TSub &question);

    // Test seam: the speaker to use instead of the one of the study extras.
    static void setSpeakerFactory(std::function<std::unique_ptr<Speaker>()> factory);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void btnFavouriteClick();
    void btnReadAloudClick();
    void refresh();
    Speaker *speaker();

    AppContext &m_ctx;
    int m_subId = 0;
    QString m_spoken;
    bool m_exam = false;
    bool m_speakerMade = false;
    std::unique_ptr<Speaker> m_speaker;
    QToolButton *m_btnFavourite = nullptr;
    QToolButton *m_btnReadAloud = nullptr;
};
