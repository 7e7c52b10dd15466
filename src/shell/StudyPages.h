#pragma once

class TfrmMain;

// Puts the study pages into the main window: "学习统计" (progress, with search and moving
// records), the search page, and the actions of the entries " 学习统计", " 今日复习" and
// " 我的收藏".
namespace StudyPages {
void install(TfrmMain &window);
} // namespace StudyPages
