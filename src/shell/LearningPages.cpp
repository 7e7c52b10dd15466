#include "LearningPages.h"

#include "MenuColumn.h"
#include "TfrmMain.h"
#include "core/AppContext.h"
#include "media/ListPage.h"
#include "media/MaterialIndex.h"
#include "media/MaterialPage.h"
#include "practice/ChapterPractice.h"
#include "practice/FilterPage.h"
#include "practice/PracticeModes.h"
#include "practice/PracticePage.h"
#include "practice/SubListGrid.h"
#include "practice/TheoryMenu.h"

#include <QStackedWidget>
#include <QToolButton>

LearningPages::LearningPages(TfrmMain &main) : QObject(&main), m_main(main)
{
    QStackedWidget *stack = main.pcMain();
    m_list = new ListPage(stack);
    m_filter = new FilterPage(stack);
    m_material = new MaterialPage(stack);
    main.setPage(QStringLiteral("tsList"), m_list);
    main.setPage(QStringLiteral("tsFilterTest"), m_filter);
    main.setPage(QStringLiteral("tsShowImage"), m_material);

    connect(m_list, &ListPage::chapterClicked, this, &LearningPages::startChapter);
    connect(m_list, &ListPage::materialClicked, this, &LearningPages::openMaterialList);
    connect(&main, &TfrmMain::pageLeaving, m_material, &MaterialPage::DiscardSlots);
    connect(m_filter, &FilterPage::startWanted, this,
            [this](const ChapterPractice::FilterItem &item, int order) {
                openSet(PracticeModes::Special, ChapterPractice::withoutCount(item.caption),
                        item.condition, order, item.params);
            });
    // The middle path entry leads back to the choice page of the mode.
    connect(main.practicePage(), &PracticePage::pathEntryClicked, this, [this](int index) {
        const QString mode = m_main.practice().CurrentMode;
        if (index == 1 && (mode == PracticeModes::Chapter || mode == PracticeModes::Special))
            m_main.clickEntry(mode);
    });

    const struct
    {
        const char *entry;
        const QString &mode;
    } modes[] = {{"tb1b", PracticeModes::Chapter}, {"tb1e", PracticeModes::Special}};
    for (const auto &m : modes) {
        const QString mode = m.mode;
        main.setMenuAction(QString::fromLatin1(m.entry), [this, mode] {
            m_main.theoryMenu()->practiceMode(mode);
            if (mode == PracticeModes::Chapter)
                BuildChapterList();
            else
                BuildFilterGroups();
        });
    }
    for (const char *entry : {"tb2a", "tb2b", "tb2c", "tb2d", "tb2e", "tb2f"}) {
        const QString name = QString::fromLatin1(entry);
        main.setMenuAction(name, [this, name] {
            if (QToolButton *b = m_main.menuColumn(2)->findChild<QToolButton *>(name))
                tb2aClick(b->text());
        });
    }
}

ListPage *LearningPages::listPage() const
{
    return m_list;
}

FilterPage *LearningPages::filterPage() const
{
    return m_filter;
}

MaterialPage *LearningPages::materialPage() const
{
    return m_material;
}

void LearningPages::showPage(const char *name)
{
    m_main.showPage(m_main.page(QString::fromLatin1(name)));
}

void LearningPages::BuildChapterList()
{
    AppContext &ctx = m_main.context();
    if (!m_list) return;
    // A failed query leaves the list as it was.
    if (const auto entries = ChapterPractice::BuildChapterList(ctx.dmMain, ctx.DriverInfo))
        m_list->BuildTextList(*entries);
}

void LearningPages::BuildFilterGroups()
{
    AppContext &ctx = m_main.context();
    if (!m_filter) return;
    m_filter->BuildFilterGroups(ChapterPractice::BuildFilterGroups(ctx.dmMain, ctx.DriverInfo));
}

void LearningPages::startChapter(int chapterId, const QString &section)
{
    openSet(PracticeModes::Chapter, ChapterPractice::chapterTitle(section),
            QStringLiteral(" and s.ChapterID = ?"), 1, {chapterId});
}

void LearningPages::openSet(const QString &mode, const QString &title, const QString &condition,
                            int order, const QVariantList &params)
{
    AppContext &ctx = m_main.context();
    PracticePage *practice = m_main.practicePage();
    if (!practice->OpenQuestionSet(condition, order, params))
        return; // the message was shown; the page stays
    practice->SetPathBar(
        PracticeModes::pathTexts(ctx.DriverInfo.SubCarTypeName, mode, title, m_main.practice().count()));
    m_main.showPage(practice);
    practice->sgSubList()->setFocus();
}

void LearningPages::openSectionList(const QString &section)
{
    AppContext &ctx = m_main.context();
    const auto entries = MaterialIndex::sectionLists(ctx.dmMain, section);
    if (!entries || !m_list) return;
    if (MaterialIndex::textSection(section))
        m_list->BuildTextList(*entries);
    else
        m_list->BuildPictureList(*entries);
}

bool LearningPages::openMaterialList(int listId)
{
    const auto items = MaterialIndex::materialList(m_main.context().dmMain, listId);
    if (!items || items->isEmpty() || !m_material) return false;
    showPage("tsShowImage");
    m_main.LeavePage();
    return m_material->OpenMaterialList(listId, *items);
}

void LearningPages::tb2aClick(const QString &caption)
{
    const QString section = caption.trimmed();
    if (section == u"交通法规" || section == u"交通标志" || section == u"考试指南") {
        openSectionList(section);
        showPage("tsList");
    } else {
        const int list = section == u"交警手势" ? 13 : section == u"事故图解" ? 14 : 15;
        openMaterialList(list);
        showPage("tsShowImage");
    }
}
