#pragma once

#include <QList>
#include <QString>

class TdmMain;

// The learner's starred questions, kept apart from the wrong-question book.
namespace Favourites {

inline const QString Mode = QStringLiteral("我的收藏");

bool add(TdmMain &dm, int subId);
bool remove(TdmMain &dm, int subId);
// Stars or unstars; returns the new state (the old one when the database refused).
bool toggle(TdmMain &dm, int subId);
bool contains(TdmMain &dm, int subId);
QList<int> ids(TdmMain &dm);
// Practice-set condition ("and ...") for the "我的收藏" set.
QString condition();

} // namespace Favourites
