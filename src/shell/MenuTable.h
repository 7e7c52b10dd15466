#pragma once

#include <QLatin1String>
#include <QString>

// The shell's table of pages and left-menu entries: what each entry is called and which page
// it shows. TfrmMain builds its menus from it and dispatches every click through it.
namespace MenuTable {

struct PageName
{
    const char *name;
    const char16_t *caption;
};

// Pages filled by later work; empty until then.
inline constexpr PageName LaterPages[] = {
    {"tsMainPage", u"首页"},         {"tsFilterTest", u"专项练习"},
    {"tsMockExam", u"模拟考试"},     {"tsList", u"列表"},
    {"tsShowImage", u"显示图像"},    {"tsSchoolLogin", u"驾校登陆"},
    {"tsSchoolManage", u"驾校后台"},
};

// The left menus: every entry with the page it shows. Entries whose work is more than showing
// a page get an action by name (setMenuAction); an action replaces the page.
struct MenuEntry
{
    int section; // 1 "理论学习", 2 "驾考课堂", 3 "学员信息"
    const char *name;
    const char16_t *caption;
    const char *page = nullptr;
    bool shown = true;
    bool leavePage = true; // the page-switch clean-up runs first
};

inline constexpr MenuEntry Menu[] = {
    {1, "tb1a", u" 题库选择", "tsSelectCarType"},
    {1, "tb1b", u" 章节练习"},
    {1, "tb1c", u" 顺序练习"},
    {1, "tb1d", u" 随机练习"},
    {1, "tb1e", u" 强化练习"},
    {1, "tb1f", u" 错题练习"},
    {1, "tb1g", u" 模拟考试", nullptr, true, false}, // the clean-up comes after the check
    {1, "tb1h", u" 仿真考试", "tsMockExam"},
    {1, "tb1j", u" 键盘设置", "tsKeyboardSet"},
    {1, "tb1i", u" 模拟驾驶", nullptr, false, false},
    {1, "tb1l", u" 学车游戏", "tsMainPage"},
    {1, "tb1m", u" 学车视频", "tsMainPage"},
    {1, "tb1n", u" 学习统计", "tsProgress"},
    {1, "tb1o", u" 今日复习"},
    {1, "tb1p", u" 我的收藏"},
    {2, "tb2a", u" 交通法规", "tsList"},
    {2, "tb2b", u" 交通标志", "tsList"},
    {2, "tb2c", u" 交警手势", "tsShowImage"},
    {2, "tb2d", u" 事故图解", "tsShowImage"},
    {2, "tb2e", u" 仪表图解", "tsShowImage"},
    {2, "tb2f", u" 考试指南", "tsList"},
    {3, "tb3a", u" 个人信息", "tsEmpInfo"},
    {3, "tb3b", u" 我的成绩", "tsGradeQuery"},
    {3, "tb3c", u" 驾校首页", "tsMainPage"},
    {3, "tb3d", u" 驾校后台", "tsSchoolLogin"},
};

inline const MenuEntry *menuEntry(const QString &name)
{
    for (const MenuEntry &e : Menu)
        if (name == QLatin1String(e.name)) return &e;
    return nullptr;
}

} // namespace MenuTable
