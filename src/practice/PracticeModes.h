#pragma once

#include <QString>
#include <QStringList>

// The practice modes: their names, what the practice page shows for each, the path texts.
namespace PracticeModes {

inline const QString Chapter = QStringLiteral("章节练习");
inline const QString Sequential = QStringLiteral("顺序练习");
inline const QString Random = QStringLiteral("随机练习");
inline const QString Special = QStringLiteral("强化练习");
inline const QString WrongBook = QStringLiteral("错题练习");
inline const QString MockExam = QStringLiteral("模拟考试");
inline const QString Simulation = QStringLiteral("仿真考试");
inline const QString SimulationLayout = QStringLiteral("仿真练习");
inline const QString SearchResults = QStringLiteral("搜索结果"); // hits of the question search

struct Layout
{
    bool mockExam = false;   // clock and "交卷" instead of the answer hint and statistics
    bool setError = false;   // "设为错题"
    bool mbSetError = false; // "清空错题"
};
Layout layoutFor(const QString &mode);

// The three path texts: "【小车类】", "随机练习（共计N题）", "".
QStringList pathTexts(const QString &carTypeName, const QString &mode, int count);
// A set of the mode with its own title: "【小车类】", mode, title + "（共计N题）".
QStringList pathTexts(const QString &carTypeName, const QString &mode, const QString &title,
                      int count);

} // namespace PracticeModes
