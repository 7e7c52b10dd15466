#include "StudyPages.h"

#include "Favourites.h"
#include "ProgressPage.h"
#include "ReviewSchedule.h"
#include "SearchPage.h"
#include "StudyTransferDialog.h"
#include "practice/TheoryMenu.h"
#include "shell/TfrmMain.h"

namespace StudyPages {

void install(TfrmMain &w)
{
    AppContext &ctx = w.context();
    auto *progress = new ProgressPage(ctx);
    w.setPage(progress->objectName(), progress);
    auto *search = new SearchPage(ctx);
    w.setPage(search->objectName(), search);

    w.setMenuAction(QStringLiteral("tb1n"), [&w, progress] {
        progress->refresh();
        w.showPage(progress);
    });
    for (const auto &[entry, mode] :
         {std::pair{"tb1o", ReviewSchedule::Mode}, std::pair{"tb1p", Favourites::Mode}}) {
        TheoryMenu *menu = w.theoryMenu();
        w.setMenuAction(QString::fromLatin1(entry), [menu, mode] { menu->practiceMode(mode); });
    }

    QObject::connect(progress, &ProgressPage::searchWanted, search,
                     [&w, search](const QString &words) {
                         search->search(words);
                         w.showPage(search);
                     });
    QObject::connect(
        search, &SearchPage::openWanted, &w, [&w](const QList<QuestionSearch::Hit> &hits) {
            w.LeavePage();
            w.theoryMenu()->openSet(QuestionSearch::Mode, QuestionSearch::condition(hits));
        });
    QObject::connect(progress, &ProgressPage::transferWanted, &w, [&w, &ctx, progress] {
        auto *dialog = new StudyTransferDialog(ctx, &w);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &StudyTransferDialog::imported, progress, &ProgressPage::refresh);
        dialog->open();
    });
}

} // namespace StudyPages
