#include "StudyExtras.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

StudyExtras *StudyExtras::load()
{
    static StudyExtras *extras = [] {
        // Beside the program only, as every library it loads.
        static QPluginLoader loader(QDir(QCoreApplication::applicationDirPath())
                                        .filePath(QStringLiteral("libwendril_studyextras.so")));
        auto *loaded = qobject_cast<StudyExtras *>(loader.instance());
        if (!loaded) qWarning("study extras: %s", qPrintable(loader.errorString()));
        return loaded;
    }();
    return extras;
}
