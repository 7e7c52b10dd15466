// The library "wendril_studyextras": the exam history chart and read-aloud, loaded by the
// trainer on first use (StudyExtras::load).
#include "ui/StudyExtras.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QObject>
#include <QPen>
#include <QScatterSeries>
#include <QTextToSpeech>
#include <QValueAxis>
#include <QVoice>

namespace {

class TtsSpeaker : public Speaker
{
public:
    TtsSpeaker()
    {
        // Speech dispatcher speaks through espeak-ng; without its plugin or a Mandarin
        // voice there is nothing to say.
        if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd"))) return;
        m_tts = std::make_unique<QTextToSpeech>(QStringLiteral("speechd"));
        if (m_tts->state() == QTextToSpeech::Error) return;
        // Voices are listed per locale; espeak-ng's Mandarin may come under a Chinese locale
        // or only by its name ("cmn", "Chinese_Mandarin").
        for (const QLocale &l : m_tts->availableLocales()) {
            m_tts->setLocale(l);
            const QList<QVoice> voices = m_tts->availableVoices();
            for (const QVoice &v : voices) {
                const QString name = v.name().toLower();
                const bool cantonese = name.contains(u"cantonese") || name.startsWith(u"yue");
                if (!cantonese && (l.language() == QLocale::Chinese || name.contains(u"mandarin") ||
                                   name.startsWith(u"cmn") || name.contains(u"chinese"))) {
                    m_tts->setVoice(v);
                    m_voice = true;
                    return;
                }
            }
        }
    }

    bool hasVoice() const override { return m_voice; }
    void say(const QString &text) override
    {
        if (m_voice) m_tts->say(text);
    }
    void stop() override
    {
        if (m_voice) m_tts->stop();
    }

private:
    std::unique_ptr<QTextToSpeech> m_tts;
    bool m_voice = false;
};

} // namespace

class StudyExtrasPlugin : public QObject, public StudyExtras
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID StudyExtras_iid)
    Q_INTERFACES(StudyExtras)
public:
    QWidget *scoreChart(const QList<ScorePoint> &points, int passMark, int fullMark,
                        QWidget *parent) override
    {
        auto *chart = new QChart;
        chart->legend()->setAlignment(Qt::AlignBottom);
        chart->setMargins(QMargins(4, 4, 4, 4));
        chart->setBackgroundRoundness(0);

        auto *marks = new QLineSeries;
        marks->setName(QStringLiteral("考试成绩"));
        marks->setPen(QPen(QColor(0x2f, 0x78, 0xc8), 2));
        auto *dots = new QScatterSeries;
        dots->setMarkerSize(8);
        dots->setColor(QColor(0x2f, 0x78, 0xc8));
        QDateTime first = points.isEmpty() ? QDateTime::currentDateTime() : points.first().when;
        QDateTime last = points.isEmpty() ? first : points.last().when;
        for (const ScorePoint &p : points) {
            marks->append(p.when.toMSecsSinceEpoch(), p.mark);
            dots->append(p.when.toMSecsSinceEpoch(), p.mark);
        }
        // A day either side, so one exam is not drawn on the chart's edge.
        first = first.addDays(-1);
        last = last.addDays(1);
        auto *pass = new QLineSeries;
        pass->setName(QStringLiteral("及格线 %1 分").arg(passMark));
        pass->setPen(QPen(QColor(0xc0, 0x30, 0x30), 1.5, Qt::DashLine));
        pass->append(first.toMSecsSinceEpoch(), passMark);
        pass->append(last.toMSecsSinceEpoch(), passMark);

        chart->addSeries(pass);
        chart->addSeries(marks);
        chart->addSeries(dots);
        auto *x = new QDateTimeAxis;
        x->setFormat(first.daysTo(last) > 300 ? QStringLiteral("yyyy-MM")
                                              : QStringLiteral("MM-dd"));
        x->setRange(first, last);
        x->setTickCount(6);
        auto *y = new QValueAxis;
        y->setRange(0, fullMark);
        y->setTickCount(6);
        y->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (QAbstractSeries *s : chart->series()) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        const auto markers = chart->legend()->markers(dots);
        for (auto *m : markers)
            m->setVisible(false);

        auto *view = new QChartView(chart, parent);
        view->setRenderHint(QPainter::Antialiasing);
        return view;
    }

    std::unique_ptr<Speaker> speaker() override { return std::make_unique<TtsSpeaker>(); }
};

#include "StudyExtrasPlugin.moc"
