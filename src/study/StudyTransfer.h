#pragma once

#include "core/DriverInfo.h"
#include "practice/TSub.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class AppContext;
class TdmMain;

// Moving the learner's records to another computer: progress (answers, the sequential
// practice), the wrong-question book with its review schedule, favourites, grades, the exam
// history and the learner keys, in one versioned JSON file that names the bank it belongs to
// (a digest of the question identifiers). Importing is two steps: inspect reads and checks
// the whole file and says what it would replace; apply replaces, in one transaction, only
// when the caller (the learner) has confirmed. A damaged file or one of another bank is
// refused with nothing changed.
namespace StudyTransfer {

inline const QString Format = QStringLiteral("Wendril study record");
inline constexpr int Version = 1;

inline const QString DamagedText = QStringLiteral("文件已损坏或不是学习记录文件，无法导入。");
inline const QString OtherBankText = QStringLiteral("该文件属于其他题库，不能导入到当前题库。");
inline const QString NewerText = QStringLiteral("该文件由更新版本的程序导出，请先升级本程序。");
inline const QString ReadFailedText = QStringLiteral("无法读取文件：%1");
inline const QString WriteFailedText = QStringLiteral("无法写入文件：%1");
inline const QString ApplyFailedText = QStringLiteral("导入失败，原有学习记录未改变。");

struct Counts
{
    int answers = 0, sequential = 0, wrongBook = 0, review = 0, favourites = 0, grades = 0,
        exams = 0, learnerKeys = 0;
    bool isEmpty() const
    {
        return answers + sequential + wrongBook + review + favourites + grades + exams +
                   learnerKeys ==
               0;
    }
};

struct Plan
{
    QJsonObject record; // checked
    QString exportedAt;
    Counts incoming; // what the file holds
    Counts replaced; // what this computer holds now and would lose (keys: those that differ)
};

// The bank's name in a record file: SHA-256 of the sorted question identifiers.
QString bankDigest(TdmMain &dm);

// Writes the record file (owner-only permissions: it holds the learner keys).
bool exportTo(AppContext &ctx, const QString &path, QString *error);
// Reads and checks a record file; nothing is changed.
std::optional<Plan> inspect(AppContext &ctx, const QString &path, QString *error);
// Replaces this computer's records by the plan's. Call only after the learner confirmed.
bool apply(AppContext &ctx, const Plan &plan, QString *error, TSubList *shown = nullptr);

} // namespace StudyTransfer
