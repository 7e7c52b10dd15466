#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtPlugin>

#include <memory>

class QWidget;

// Reads texts aloud in Mandarin. Made by the study extras; silent when no voice exists.
class Speaker
{
public:
    virtual ~Speaker() = default;
    // A Mandarin voice is installed and the speech service answers.
    virtual bool hasVoice() const = 0;
    virtual void say(const QString &text) = 0;
    virtual void stop() = 0;
};

// What the trainer loads on first use from the library "wendril_studyextras" beside the
// program: the exam history chart (Qt Charts) and read-aloud (Qt TextToSpeech). The program
// links neither, so start-up does not pay for them.
class StudyExtras
{
public:
    struct ScorePoint
    {
        QDateTime when;
        int mark = 0;
    };

    virtual ~StudyExtras() = default;
    // A chart of the marks over time with the pass line, owned by parent.
    virtual QWidget *scoreChart(const QList<ScorePoint> &points, int passMark, int fullMark,
                                QWidget *parent) = 0;
    // A new speaker for Mandarin.
    virtual std::unique_ptr<Speaker> speaker() = 0;

    // The extras, loaded on the first call; null (with a warning) when the library is
    // missing or broken.
    static StudyExtras *load();
};

#define StudyExtras_iid "org.wendril.StudyExtras/1"
Q_DECLARE_INTERFACE(StudyExtras, StudyExtras_iid)
