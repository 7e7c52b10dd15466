// Simulation exam benchmark on the real windows offscreen: papers of 100 questions
// ("科目一", car bank, region 1), every question with a picture from the subject-one pack.
// Medians of: the sign-in until question 1 is shown (the paper recorded in the rotation, the
// clock started), and a move to the next question (picture loaded, list recoloured).
// Run from the build folder:  bin/bench_simulation [runs]
#include "BenchTiming.h"
#include "common/FixtureBank.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "exams/ExamRun.h"
#include "exams/TfrmMockExam.h"
#include "media/Packs.h"
#include "shell/TfrmMain.h"
#include "ui/UiFonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Chapter 101 gives 45 judgement, 40 single-choice and 5 multiple-choice questions a paper,
// chapter 103 the region's 5 + 5: 100 questions. Stock for ten papers, all with pictures.
void hundredQuestionPapers(FixtureBank::Files &f)
{
    QStringList pictures;
    for (const QString &svg : QDir(QStringLiteral(WENDRIL_SOURCE_DIR "/data/art/questions"))
                                  .entryList({u"q10*.svg"_qs}, QDir::Files))
        pictures << svg.chopped(4);
    QJsonArray qs;
    for (const QJsonValue &v : f.questions[u"questions"_qs].toArray()) {
        const int chapter = v.toObject()[u"chapter"_qs].toInt();
        if (chapter != 101 && chapter != 103) qs.append(v);
    }
    int n = 0;
    auto add = [&](int chapter, const QString &form, int count) {
        for (int i = 0; i < count; ++i, ++n) {
            QJsonObject q = FixtureBank::question(chapter * 10000 + n + 1, chapter, form,
                                                  form == u"judge" ? (n % 2 ? u"错"_qs : u"对"_qs)
                                                  : form == u"single" ? QString(QChar(u'A' + n % 4))
                                                                      : u"ABD"_qs);
            q[u"stem"_qs] = QStringLiteral("第%1题：在这样的路段上行驶，遇前方车辆停车排队等候时，"
                                           "驾驶人应当怎样做才是安全、文明的？")
                                .arg(n + 1);
            q[u"pic"_qs] = pictures.at(n % pictures.size());
            q[u"picType"_qs] = u"jpg"_qs;
            qs.append(q);
        }
    };
    add(101, u"judge"_qs, 450);
    add(101, u"single"_qs, 400);
    add(101, u"multi"_qs, 50);
    add(103, u"judge"_qs, 50);
    add(103, u"single"_qs, 50);
    f.questions[u"questions"_qs] = qs;
    QJsonArray rows = f.quotas[u"examInfo"_qs].toArray();
    for (int i = 0; i < rows.size(); ++i) {
        QJsonObject r = rows.at(i).toObject();
        if (r[u"chapter"_qs].toInt() == 101) {
            r[u"judge"_qs] = 45;
            r[u"single"_qs] = 40;
            r[u"multi"_qs] = 5;
        }
        rows[i] = r;
    }
    f.quotas[u"examInfo"_qs] = rows;
    QJsonObject sizes = f.quotas[u"paperSize"_qs].toObject();
    sizes[u"1"_qs] = 100;
    f.quotas[u"paperSize"_qs] = sizes;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setFont(UiFonts::songti(14));
    MessageBox::setRecording(true);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;

    QTemporaryDir dir;
    QString errors;
    if (!FixtureBank::build(dir.path(), hundredQuestionPapers, &errors)) {
        std::fprintf(stderr, "bank: %s\n", qPrintable(errors));
        return 1;
    }
    AppContext ctx(dir.path());
    if (!ctx.dmMain.DataModuleCreate()) return 1;
    ctx.writeDriverInfo(u"Name"_qs, u"张三"_qs);
    ctx.writeDriverInfo(u"ID"_qs, u"110101200001011232"_qs);
    TfrmMain w(ctx);
    w.setWindowState(Qt::WindowNoState);
    w.resize(1020, 760);
    w.show();
    QApplication::processEvents();

    QList<double> login, next, display, picture;
    int questions = 0;
    for (int r = 0; r < runs; ++r) {
        TfrmMockExam *sim = TfrmMockExam::open(ctx, *w.examRun(), w.keys());
        if (!sim) return 1;
        sim->resize(1280, 800);
        sim->show();
        QApplication::processEvents();
        questions = w.practice().count();
        auto *btnNext = sim->findChild<QPushButton *>(u"btnNext"_qs);
        login << timed([&] { sim->btnMockExamLoginClick(); });
        for (int i = 0; i < 30; ++i)
            next << timed([&] { btnNext->click(); });
        // The parts of a move: the question put on the panel (its picture included), and
        // the picture alone, decoded and scaled, without painting.
        for (int i = 1; i <= 30; ++i) {
            QElapsedTimer t;
            t.start();
            sim->DisplayQuestion(i);
            display << t.nsecsElapsed() / 1e6;
            const TSub &q = w.practice().SubList.at(i);
            t.restart();
            QPixmap p(Packs::questionPicture(q.SubjectID, q.SubContentPic, q.SubContentPicType));
            const QPixmap scaled =
                p.scaled(976, 278, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            picture << t.nsecsElapsed() / 1e6;
        }
        QApplication::processEvents();
        sim->close(); // the close question is answered Yes
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("paper: %d questions, each with a picture; %d runs\n", questions, runs);
    std::printf("sign-in until question 1 is shown:   %8.2f ms (median)\n", median(login));
    std::printf("next question shown:                 %8.3f ms (median of %lld)\n", median(next),
                qlonglong(next.size()));
    std::printf("  of which the question put on the panel: %5.3f ms; its picture decoded and "
                "scaled: %5.3f ms\n",
                median(display), median(picture));
    ctx.dmMain.DataModuleDestroy();
    return 0;
}
