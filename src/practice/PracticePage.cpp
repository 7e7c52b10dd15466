#include "PracticePage.h"

#include "PracticeSession.h"
#include "Navigator.h"
#include "PathBar.h"
#include "PlanBar.h"
#include "PracticeModes.h"
#include "ui/QuestionPanel.h"
#include "QuestionSet.h"
#include "SubListGrid.h"
#include "core/AppContext.h"
#include "core/Codec.h"
#include "core/MessageBox.h"
#include "exams/ExamRules.h"
#include "exams/ExamRun.h"
#include "media/Packs.h"
#include "ui/RichTextPicture.h"
#include "ui/SoundPlayer.h"
#include "practice/KeyMap.h"
#include "ui/UiFonts.h"
#include "ui/QuestionTools.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>


QPixmap PracticePage::subPicture() const
{
    return m_question->subPicture();
}

void PracticePage::setAnswerShown(bool shown)
{
    shown = shown && !examRunning();
    m_lblRightAnswer1->parentWidget()->setVisible(shown);
    m_lblRightAnswer->setVisible(shown);
    m_lbl2->setVisible(shown);
    m_lblRightAnswer1->setVisible(shown);
    m_btnHintResult->setText(shown ? HideAnswerText : ShowAnswerText);
}

void PracticePage::setExplanationTabVisible(bool visible)
{
    m_pcSub->setTabVisible(1, visible);
}

bool PracticePage::OpenQuestionSet(const QString &condition, int order, const QVariantList &params)
{
    if (!m_session.OpenQuestionSet(condition, order, params)) return false;
    showLoadedSet();
    return true;
}

bool PracticePage::OpenSequentialSet(bool resume)
{
    if (!m_session.OpenSequentialSet(resume)) return false;
    showLoadedSet();
    return true;
}

void PracticePage::showLoadedSet()
{
    const int n = m_session.count();
    m_onScreen = 0;
    m_revealed = 0;
    m_pbPlan->setMaximum(n);
    m_sgSubList->setCount(n);
    setAnswerShown(false);
    // A click past the last number disabled these; a new set starts with them usable.
    setJumpButtonsEnabled(true);
    if (m_session.CurrentIndex >= 1 && m_session.CurrentIndex <= n)
        ShowQuestion(m_session.CurrentIndex);
    m_pcSub->setCurrentIndex(0);
    m_lblRightRate->setText(m_session.rateText());
    m_lblAllAndRight->setText(m_session.countText());
}

void PracticePage::ShowQuestion(int n)
{
    if (n < 1 || n > m_session.count()) return;
    if (n != m_revealed) endReveal();
    // In an exam, ticks left on a multiple-choice question are its answer.
    if (examRunning() && m_onScreen != n) m_session.takeTicks(m_onScreen, false);
    m_onScreen = n;
    ++m_shown;
    const TSub &q = m_session.SubList.at(n);
    const bool choice = q.SubFormatID == 2 || q.SubFormatID == 3;
    const bool multiple = q.SubFormatID == 3;
    m_btnOK->setVisible(multiple);
    if (choice) {
        m_btn[1]->setText(Letters[1]);
        m_btn[2]->setText(Letters[2]);
        for (QPushButton *b : m_btn)
            b->show();
    } else {
        m_btn[1]->setText(QStringLiteral("对"));
        m_btn[2]->setText(QStringLiteral("错"));
        m_btn[0]->hide();
        m_btn[3]->hide();
        m_btn[1]->show();
        m_btn[2]->show();
    }
    for (QPushButton *b : m_btn)
        b->setEnabled(!handedIn());
    // "确定" takes a multiple-choice answer: a handed-in paper takes none.
    m_btnOK->setEnabled(!handedIn());
    m_question->setOptionsClickable(!handedIn());

    const QString ticked = m_session.ticks(n);
    m_question->showQuestion(n, q, ticked);
    m_tools->showQuestion(&q, examRunning());

    const QString right = Codec::CodeToStr(q.SubAnswer);
    m_lblRightAnswer1->setText(examRunning() ? QString() : right);
    m_lblMyAnswer1->setText(multiple ? ticked : q.MyAnswer);
    m_lblSubResultMark->setText(examRunning() ? QString() : QuestionSet::markOf(q));
    m_pbPlan->setValue(n);
    m_sgSubList->selectNumber(n);

    showExplanation(q);

    const int count = m_session.count();
    if (count == 1) {
        m_btnLast->setEnabled(false);
        m_btnNext->setEnabled(false);
    } else {
        m_btnLast->setEnabled(n > 1);
        m_btnNext->setEnabled(n < count);
    }
}

void PracticePage::showExplanation(const TSub &q)
{
    m_reSubAnalyse->clear();
    if (examRunning()) return;
    m_reSubAnalyse->setPlainText(Codec::CodeToStr(q.SubAnalyse));
    if (q.SubAnalysePic.isEmpty()) return;
    // The text is one line of its own; the picture goes on the line after it.
    QTextCursor caret = m_reSubAnalyse->textCursor();
    caret.movePosition(QTextCursor::End);
    caret.insertBlock();
    m_reSubAnalyse->setTextCursor(caret);
    const QString file = Packs::questionPicture(q.SubjectID, q.SubAnalysePic, q.SubAnalysePicType);
    if (file.isEmpty()) return;
    Media::InsertPicture(m_reSubAnalyse, file);
    QFile::remove(file);
    fitExplanationPicture();
    // The explanation is read from its first line, the picture below it.
    m_reSubAnalyse->moveCursor(QTextCursor::Start);
}

// Explanation pictures are made smaller to fit the area below the text, never larger.
void PracticePage::fitExplanationPicture()
{
    if (m_fitting) return;
    m_fitting = true;
    QTextDocument *doc = m_reSubAnalyse->document();
    const QSize area = m_reSubAnalyse->viewport()->size();
    const qreal margin = doc->documentMargin();
    const qreal width = area.width() - 2 * margin - 4;
    // Measured here, not taken from the document's layout, which may still be for the old
    // size while the area changes.
    const QFontMetricsF metrics(doc->defaultFont());
    qreal above = margin;
    struct Picture
    {
        int position, length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        bool holdsPicture = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (!format.isValid()) continue;
            holdsPicture = true;
            pictures.append({fragment.position(), fragment.length(), format});
        }
        if (!holdsPicture && pictures.isEmpty())
            above += std::max(metrics.height(),
                              metrics
                                  .boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e6),
                                                Qt::TextWordWrap, block.text())
                                  .height());
    }
    const qreal height = std::max<qreal>(area.height() - above - margin - 4, 80);
    // The inserted picture stays as it came; a smoothly scaled copy is what shows.
    const int OriginalName = QTextFormat::UserProperty + 1;
    for (Picture &p : pictures) {
        QString original = p.format.stringProperty(OriginalName);
        if (original.isEmpty()) original = p.format.name();
        const QImage picture =
            doc->resource(QTextDocument::ImageResource, QUrl(original)).value<QImage>();
        if (picture.isNull()) continue;
        const qreal scale = std::min({1.0, width / picture.width(), height / picture.height()});
        const QSize size(std::max(1, int(picture.width() * scale)),
                         std::max(1, int(picture.height() * scale)));
        QString shown = original;
        if (size != picture.size()) {
            shown = original + QStringLiteral("@%1x%2").arg(size.width()).arg(size.height());
            if (doc->resource(QTextDocument::ImageResource, QUrl(shown)).isNull())
                doc->addResource(
                    QTextDocument::ImageResource, QUrl(shown),
                    picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        if (p.format.name() == shown && p.format.width() == size.width()) continue;
        p.format.setProperty(OriginalName, original);
        p.format.setName(shown);
        p.format.setWidth(size.width());
        p.format.setHeight(size.height());
        QTextCursor cursor(doc);
        cursor.setPosition(p.position);
        cursor.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(p.format);
    }
    m_fitting = false;
}

bool PracticePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_reSubAnalyse->viewport() && event->type() == QEvent::Resize)
        fitExplanationPicture();
    return QWidget::eventFilter(watched, event);
}

void PracticePage::SetModeLayout(const QString &mode)
{
    const PracticeModes::Layout layout = PracticeModes::layoutFor(mode);
    m_btnSetError->hide();
    m_mbSetError->hide();
    m_lblTimeHint->hide();
    m_lblTime->hide();
    m_cbToNextSub->hide();
    m_cbShowAnswerOnWrong->hide();
    m_cbSoundHint->hide();
    m_lblSubResultMark->hide();
    m_lblRightRate->setText(QStringLiteral("正确率：0.00%"));
    m_lblAllAndRight->setText(QStringLiteral("正确/答题：0/0"));
    m_revealed = 0;
    setAnswerShown(false);
    if (!layout.mockExam) {
        m_lblSubResultMark->show();
        m_btnHintResult->show();
        m_lblRightRate->show();
        m_lblAllAndRight->show();
        m_cbToNextSub->show();
        m_cbShowAnswerOnWrong->show();
        m_cbSoundHint->show();
        m_btnRepeatExam->hide();
        m_btnNewExam->hide();
    } else {
        m_btnHintResult->hide();
        m_btnNewExam->hide();
        m_lblRightRate->hide();
        m_lblAllAndRight->hide();
        m_btnRepeatExam->setText(QStringLiteral("交卷"));
        m_btnRepeatExam->show();
        m_lblTime->setText(examRules(m_ctx.DriverInfo.SubSubID).fullClock());
        m_lblTimeHint->show();
        m_lblTime->show();
    }
    // The answer buttons follow the exam state, also on a question shown before the layout
    // changed (a handed-in paper disabled them).
    examStateChanged();
    m_pcSub->setCurrentIndex(0);
    m_sgSubList->setFocus();
    m_btnSetError->setVisible(layout.setError);
    m_mbSetError->setVisible(layout.mbSetError);
}

void PracticePage::SetPathBar(const QStringList &pathTexts)
{
    m_pathTexts = pathTexts;
    m_pbMainPath->setPathTexts(pathTexts);
}

void PracticePage::refreshStatistics()
{
    if (m_session.answered() <= 0) return;
    m_lblRightRate->setText(m_session.rateText());
    m_lblAllAndRight->setText(m_session.countText());
}

void PracticePage::focusGridOnList()
{
    if (m_pcSub->currentIndex() == 0) m_sgSubList->setFocus();
}

void PracticePage::setJumpButtonsEnabled(bool on)
{
    for (QPushButton *b : m_btn)
        b->setEnabled(on);
    m_question->setOptionsClickable(on);
    m_btnLast->setEnabled(on);
    m_btnNext->setEnabled(on);
    m_btnSetError->setEnabled(on);
    m_mbSetError->setEnabled(on);
    m_btnHintResult->setEnabled(on);
}

void PracticePage::btnAClick(QPushButton *b)
{
    const int index = m_session.CurrentIndex;
    if (index < 1 || index > m_session.count()) return;
    const TSub &q = m_session.SubList.at(index);
    if (q.SubFormatID == 3) {
        const QString caption = b->text();
        const QString letter =
            caption == u"A" || caption == u"B" || caption == u"C" ? caption : Letters[3];
        const QString ticked = m_session.toggleTick(index, letter);
        m_question->setTicks(ticked);
        m_lblMyAnswer1->setText(ticked);
        return;
    }
    m_lblMyAnswer1->setText(b->text());
    judge(b->text());
}

void PracticePage::btnOKClick()
{
    const int index = m_session.CurrentIndex;
    if (index < 1 || index > m_session.count() || m_session.SubList.at(index).SubFormatID != 3)
        return;
    judge(m_session.ticks(index));
}

void PracticePage::judge(const QString &answer)
{
    const PracticeSession::Judged result = m_session.judge(answer, m_N1->isChecked());
    const bool mockExam = examRunning();
    if (!mockExam)
        m_lblSubResultMark->setText(result.right ? QStringLiteral("√") : QStringLiteral("×"));
    if (!mockExam && m_cbSoundHint->isChecked()) playSound(result.sound);
    if (!result.right && m_cbShowAnswerOnWrong->isChecked()) revealAnswer();
    refreshStatistics();
    m_sgSubList->viewport()->update();

    // After a short pause, move on from a right answer; nothing when the question changed.
    const quint64 shown = m_shown;
    QTimer::singleShot(300, this, [this, shown] {
        if (shown != m_shown || !isVisible()) return;
        if (!examRunning() && m_cbToNextSub->isChecked() && m_btnNext->isEnabled() &&
            m_lblSubResultMark->text() == u"√")
            m_btnNext->click();
        focusGridOnList();
    });
}

// "答错显示答案": the answer and the explanation of this question, in practice only.
void PracticePage::revealAnswer()
{
    if (examRunning() || handedIn()) return;
    if (m_revealed == 0) {
        m_shownBeforeReveal = m_btnHintResult->text() == HideAnswerText;
        m_tabBeforeReveal = m_pcSub->currentIndex();
    }
    setAnswerShown(true);
    m_pcSub->setCurrentIndex(1);
    m_revealed = m_session.CurrentIndex;
}

// Back to what showed before the reveal.
void PracticePage::endReveal()
{
    if (m_revealed == 0) return;
    m_revealed = 0;
    m_pcSub->setCurrentIndex(m_tabBeforeReveal);
    setAnswerShown(m_shownBeforeReveal);
}

void PracticePage::btnLastClick()
{
    if (m_session.CurrentIndex <= 1) return;
    --m_session.CurrentIndex;
    ShowQuestion(m_session.CurrentIndex);
    focusGridOnList();
}

void PracticePage::btnNextClick()
{
    if (m_session.CurrentIndex >= m_session.count()) return;
    ++m_session.CurrentIndex;
    ShowQuestion(m_session.CurrentIndex);
    focusGridOnList();
}

void PracticePage::btnHintResultClick()
{
    m_revealed = 0; // the learner decides from here on
    if (m_btnHintResult->text() == ShowAnswerText) {
        setAnswerShown(true);
        m_pcSub->setCurrentIndex(1);
    } else {
        setAnswerShown(false);
        m_pcSub->setCurrentIndex(0);
    }
    focusGridOnList();
}

void PracticePage::pcSubPageChange(int index)
{
    m_revealed = 0;
    if (index == 1 && examRunning()) {
        m_pcSub->setCurrentIndex(0);
        return;
    }
    setAnswerShown(index == 1);
}

void PracticePage::sgSubListMouseDown(int number)
{
    if (number > m_session.count()) {
        setJumpButtonsEnabled(false);
        return;
    }
    setJumpButtonsEnabled(true);
    m_session.CurrentIndex = number;
    ShowQuestion(number);
}

void PracticePage::pbPlanMouseDown(int x)
{
    const int k = Navigator::progressIndex(x, m_pbPlan->width(), m_session.count());
    if (k >= 1) {
        // Like a jump from the grid, this makes the buttons a click past the end disabled usable
        // again.
        setJumpButtonsEnabled(true);
        m_session.CurrentIndex = k;
        ShowQuestion(k);
    }
    focusGridOnList();
}

void PracticePage::btnSetErrorClick()
{
    m_session.setWrongMark(m_session.CurrentIndex, true);
    focusGridOnList();
}

void PracticePage::N2Click()
{
    if (!m_session.setWrongMark(m_session.CurrentIndex, false)) return;
    focusGridOnList();
    MessageBox::information(QStringLiteral("删除当前错题成功！"), this);
}

void PracticePage::N3Click()
{
    if (!MessageBox::question(QStringLiteral("确定要清空所有错题吗？"), this)) return;
    if (!m_session.clearWrongBook()) return;
    MessageBox::information(QStringLiteral("清空所有错题成功，您暂无错题，请选择其它练习模式！"),
                            this);
    Q_EMIT wrongBookCleared();
}

bool PracticePage::FormKeyUp(int key)
{
    if (key == KeyMap::ConfirmKey) {
        if (!m_btnOK->isVisibleTo(this) || !m_btnOK->isEnabled()) return false;
        m_btnOK->click();
        return true;
    }
    const KeyMap::Decision d =
        KeyMap::decide(key, m_keys, m_btn[1]->text(), m_btn[2]->text());
    if (!d.consumed) return false;
    QPushButton *target = nullptr;
    bool needsVisible = true;
    switch (d.action) {
    case KeyMap::Action::Last:
        target = m_btnLast;
        needsVisible = false;
        break;
    case KeyMap::Action::Next:
        target = m_btnNext;
        needsVisible = false;
        break;
    case KeyMap::Action::A:
        target = m_btn[0];
        break;
    case KeyMap::Action::B:
    case KeyMap::Action::Right:
        target = m_btn[1];
        break;
    case KeyMap::Action::C:
    case KeyMap::Action::Wrong:
        target = m_btn[2];
        break;
    case KeyMap::Action::D:
        target = m_btn[3];
        break;
    }
    if (target->isEnabled() && (!needsVisible || target->isVisibleTo(this))) target->click();
    return true;
}

void PracticePage::playSound(const QString &name)
{
    Media::PlaySound(name);
}
