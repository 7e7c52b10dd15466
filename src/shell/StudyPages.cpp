#include "StudyPages.h"

#include "practice/Favourites.h"
#include "study/ProgressPage.h"
#include "practice/ReviewSchedule.h"
#include "study/SearchPage.h"
#include "study/StudyTransferDialog.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "practice/TheoryMenu.h"
#include "TfrmMain.h"

#include <QEvent>
#include <QToolButton>

namespace StudyPages {

namespace {

// The pages are made when first wanted, so start-up does not pay for them.
class Pages : public QObject
{
public:
    explicit Pages(TfrmMain &w) : QObject(&w), m_w(w) {}

    ProgressPage *progress()
    {
        if (m_progress) return m_progress;
        m_progress = new ProgressPage(m_w.context());
        m_w.setPage(m_progress->objectName(), m_progress);
        connect(m_progress, &ProgressPage::searchWanted, this, [this](const QString &words) {
            SearchPage *page = search();
            page->search(words);
            m_w.showPage(page);
        });
        connect(m_progress, &ProgressPage::transferWanted, this, [this] {
            auto *dialog = new StudyTransferDialog(m_w.context(), &m_w, &m_w.practice().SubList);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialog, &StudyTransferDialog::imported, m_progress, &ProgressPage::refresh);
            dialog->open();
        });
        return m_progress;
    }

    SearchPage *search()
    {
        if (m_search) return m_search;
        m_search = new SearchPage(m_w.context()); // one search index for the run
        m_w.setPage(m_search->objectName(), m_search);
        connect(m_search, &SearchPage::openWanted, this,
                [this](const QList<QuestionSearch::Hit> &hits) {
                    m_w.LeavePage();
                    m_w.theoryMenu()->openSet(QuestionSearch::Mode,
                                              QuestionSearch::condition(hits));
                });
        return m_search;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip)
            static_cast<QWidget *>(watched)->setToolTip(
                QStringLiteral("今天有%1道错题到期复习")
                    .arg(ReviewSchedule::dueCount(m_w.context().dmMain, m_w.context().DriverInfo,
                                                  Clock::now().date())));
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmMain &m_w;
    ProgressPage *m_progress = nullptr;
    SearchPage *m_search = nullptr;
};

} // namespace

void install(TfrmMain &w)
{
    auto *pages = new Pages(w);
    w.setMenuAction(QStringLiteral("tb1n"), [&w, pages] {
        ProgressPage *page = pages->progress();
        page->refresh();
        w.showPage(page);
    });
    TheoryMenu *menu = w.theoryMenu();
    w.setMenuAction(QStringLiteral("tb1o"), [menu] { menu->practiceMode(ReviewSchedule::Mode); });
    w.setMenuAction(QStringLiteral("tb1p"), [menu] { menu->practiceMode(Favourites::Mode); });
    // The review entry tells how many questions are due when the mouse rests on it.
    if (QToolButton *entry = w.menuEntryButton(ReviewSchedule::Mode))
        entry->installEventFilter(pages);
}

} // namespace StudyPages
