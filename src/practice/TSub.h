#pragma once

#include <QList>
#include <QString>

#include <optional>

// One question of the current set. Texts marked encoded stay as stored and are decoded
// where they are shown or compared.
struct TSub
{
    qint32 SubID = 0;
    qint32 SubjectID = 0;
    qint32 ChapterID = 0;
    qint32 SubFormatID = 0; // 1 judgement, 2 single choice, 3 multiple choice
    QString SubMark;
    QString SubContent; // encoded
    QString SubContentPic;
    QString SubContentPicType;
    QString AAnswer, BAnswer, CAnswer, DAnswer; // encoded
    QString SubAnswer;                          // encoded
    QString SubAnalyse;                         // encoded
    QString SubAnalysePic;
    QString SubAnalysePicType;
    bool WrongMark = false;
    QString MyAnswer; // empty: not answered
    // Multiple choice: letters ticked (A to D order) and not yet taken as the answer.
    std::optional<QString> Ticked;
};

// Entry 0 is a placeholder; the questions are entries 1 to N.
using TSubList = QList<TSub>;
