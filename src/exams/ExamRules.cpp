#include "ExamRules.h"

namespace {

const ExamRules Table[] = {
    // subject, name, questions, points each, minutes, pass mark, wrong-answer limit
    {1, u"科目一", 100, 1, 45, 90, 11},
    {3, u"科目四", 50, 2, 30, 90, 6},
};

} // namespace

QString ExamRules::fullClock() const
{
    return QString::asprintf("%.2d:00", minutes);
}

QString ExamRules::timeText() const
{
    return QString::number(minutes) + QStringLiteral("分钟");
}

const ExamRules &examRules(int subSubId)
{
    return subSubId == 1 ? Table[0] : Table[1];
}
