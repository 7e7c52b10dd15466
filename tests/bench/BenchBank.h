#pragma once

// A large chapter for the benchmarks, built on the fixture bank.

#include "common/FixtureBank.h"

#include <QJsonArray>
#include <QJsonObject>

// Puts `count` questions of chapter 101 (the car bank of subject one) in place of the
// fixture's: the three forms, difficulties and topics mixed, with texts of a real length.
// With `someSurplus`, every tenth question is surplus.
inline void replaceChapter101(FixtureBank::Files &f, int count, bool someSurplus)
{
    QJsonArray qs;
    for (const QJsonValue &v : f.questions[u"questions"_qs].toArray())
        if (v.toObject()[u"chapter"_qs].toInt() != 101) qs.append(v);
    for (int i = 1; i <= count; ++i) {
        const int form = i % 10 < 5 ? 0 : i % 10 < 9 ? 1 : 2;
        QJsonObject q = FixtureBank::question(1010000 + i, 101,
                                              form == 0   ? u"judge"_qs
                                              : form == 1 ? u"single"_qs
                                                          : u"multi"_qs,
                                              form == 0   ? (i % 2 ? u"对"_qs : u"错"_qs)
                                              : form == 1 ? QString(QChar(u'A' + i % 4))
                                                          : u"ABD"_qs);
        q[u"stem"_qs] = QStringLiteral("第%1题：驾驶机动车在道路上行驶，遇前方路口交通阻塞时，"
                                       "应当依次停在路口以外等候，不得进入路口，这样做对吗？")
                            .arg(i);
        q[u"explain"_qs] = QStringLiteral("试题%1：前方路口堵塞时进入路口会造成路口锁死，"
                                          "应当依次在路口外等候。依据：道路交通安全法第四十五条。")
                               .arg(i);
        q[u"difficulty"_qs] = 1 + i % 3;
        q[u"topic"_qs] = 1 + i % 2;
        if (someSurplus && i % 10 == 7) q[u"surplus"_qs] = true;
        qs.append(q);
    }
    f.questions[u"questions"_qs] = qs;
}
