#pragma once

#include "DriverInfo.h"
#include "base/IniFile.h"
#include "TdmMain.h"

#include <QObject>
#include <QString>

// What the program shares for the whole run: its folder (where the database, the settings
// file and the photo folders lie), the data module and the global records. main() builds
// one on the executable's folder; tests build one on a temporary folder.
class AppContext : public QObject
{
    Q_OBJECT
public:
    static inline const QString SettingsFileName = QStringLiteral("Configure.ini");
    // Settings of the installation (server endpoints and identity, product addresses).
    static inline const QString InstallFileName = QStringLiteral("Install.ini");

    explicit AppContext(const QString &folder, QObject *parent = nullptr);

    QString folder() const { return m_folder; }
    QString filePath(const QString &name) const;
    IniFile &settings() { return m_settings; }
    const IniFile &installation() const { return m_installation; }

    // Reloads the learner record from the settings file, then UpdateTitle.
    void ReadDriverInfo();
    // Announces the caption built from the learner record.
    void UpdateTitle();
    // Writes one key of "DriverInfo" and reloads the record.
    void writeDriverInfo(const QString &key, const QString &value);
    void writeDriverInfo(const QString &key, int value);

    TdmMain dmMain;
    TDriverInfo DriverInfo;
    TSchoolInfo SchoolInfo;
    TURLInfo URLInfo;

    // Work the program must not quit under (a grade upload): counted begin/end pairs.
    void beginBusy();
    void endBusy();
    bool isBusy() const { return m_busy > 0; }

Q_SIGNALS:
    void titleChanged(const QString &title);
    void idle(); // the last busy work ended

private:
    QString m_folder;
    IniFile m_settings;
    IniFile m_installation;
    int m_busy = 0;
};
