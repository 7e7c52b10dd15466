#include "Admin.h"

#include "Certificate.h"
#include "HubStore.h"
#include "Password.h"
#include "Procedures.h"
#include "base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int fail(const QString &message)
{
    err() << "wendrilhub admin: " << message << Qt::endl;
    return 1;
}

// --key value pairs; false on a stray word or a missing value.
bool options(const QStringList &args, const QStringList &known, QHash<QString, QString> &values,
             QString *error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!a.startsWith(u"--") || !known.contains(a.mid(2))) {
            *error = QStringLiteral("unexpected argument ") + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            *error = a + QStringLiteral(" needs a value");
            return false;
        }
        values.insert(a.mid(2), args[++i]);
    }
    return true;
}

// One line from standard input without its line end; without echo when it is a terminal.
QByteArray readPassword(const char *prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    int ch;
    while ((ch = std::fgetc(stdin)) != EOF && ch != '\n')
        line.append(char(ch));
    if (line.endsWith('\r')) line.chop(1);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    return line;
}

int addSchool(HubStore &store, const QStringList &args)
{
    QHash<QString, QString> v;
    QString why;
    if (!options(
            args,
            {u"name"_qs, u"area"_qs, u"city"_qs, u"phone"_qs, u"address"_qs, u"url"_qs, u"logo"_qs},
            v, &why))
        return fail(why);
    THubSchool s;
    s.SchoolName = v.value(u"name"_qs).trimmed();
    bool ok = false;
    s.AreaID = v.value(u"area"_qs).toInt(&ok);
    s.CityName = v.value(u"city"_qs).trimmed();
    if (s.SchoolName.isEmpty() || !ok || s.AreaID < 1 || s.CityName.isEmpty())
        return fail(
            QStringLiteral("add-school needs --name, --area (a province's AreaID) and --city"));
    s.Phone = v.value(u"phone"_qs);
    s.Address = v.value(u"address"_qs);
    s.MainURL = v.value(u"url"_qs);
    if (v.contains(u"logo"_qs)) {
        QFile logo(v.value(u"logo"_qs));
        if (!logo.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the logo ") + logo.fileName());
        if (logo.size() > MaxLogoBytes)
            return fail(QStringLiteral("the logo is larger than 1 MiB; make it smaller"));
        s.LogoImg = logo.readAll();
        s.LogoName = QFileInfo(logo.fileName()).fileName();
        if (s.LogoImg.isEmpty()) return fail(QStringLiteral("the logo file is empty"));
    }
    if (store.schoolID(s.SchoolName)) return fail(QStringLiteral("a school of that name exists"));
    const auto id = store.addSchool(s);
    if (!id) return fail(QStringLiteral("cannot add the school: ") + store.lastError());
    out() << "SchoolID " << *id << Qt::endl;
    return 0;
}

int addUser(HubStore &store, const QStringList &args)
{
    QHash<QString, QString> v;
    QString why;
    if (!options(args, {u"login"_qs, u"school"_qs}, v, &why)) return fail(why);
    const QString login = v.value(u"login"_qs);
    if (login.trimmed().isEmpty() || !v.contains(u"school"_qs))
        return fail(QStringLiteral("add-user needs --login and --school (the school's name)"));
    const auto school = store.schoolID(v.value(u"school"_qs));
    if (!school) return fail(QStringLiteral("no such school"));
    const QByteArray password = readPassword("Password: ");
    if (QString::fromUtf8(password).size() < Procedures::MinPasswordLength)
        return fail(QStringLiteral("the password needs at least %1 characters")
                        .arg(Procedures::MinPasswordLength));
    const QString hash = Password::hash(password);
    if (hash.isEmpty()) return fail(QStringLiteral("cannot hash the password"));
    bool created = false;
    if (!store.setSchoolUser(login, *school, hash, &created))
        return fail(QStringLiteral("cannot store the login: ") + store.lastError());
    out() << (created ? "login created" : "password changed") << Qt::endl;
    return 0;
}

int listSchools(HubStore &store)
{
    Query q;
    if (!store.listSchools(q)) return fail(store.lastError());
    for (; !q.eof(); q.next()) {
        out() << q.asText(u"SchoolID"_qs) << '\t' << q.asText(u"SchoolName"_qs) << '\t'
              << q.asText(u"AreaID"_qs) << '\t' << q.asText(u"CityName"_qs) << '\t'
              << q.asText(u"LogoName"_qs) << '\t' << q.asText(u"Logins"_qs) << Qt::endl;
    }
    return 0;
}

int auditLog(HubStore &store, const QStringList &args)
{
    QHash<QString, QString> v;
    QString why;
    if (!options(args, {u"limit"_qs}, v, &why)) return fail(why);
    bool ok = true;
    const int limit = v.contains(u"limit"_qs) ? v.value(u"limit"_qs).toInt(&ok) : 100;
    if (!ok || limit < 1) return fail(QStringLiteral("--limit needs a positive number"));
    Query q;
    if (!store.auditLog(limit, q)) return fail(store.lastError());
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < q.columns().size(); ++c)
            cells.append(q.value(c).toString());
        out() << cells.join(u'\t') << Qt::endl;
    }
    return 0;
}

// A store that has never been set up gets a demo school, its login and the web addresses.
int initDemo(HubStore &store)
{
    Query q;
    if (!store.sql().run(q, u"SELECT count(*) AS n FROM School"_qs, {}, true))
        return fail(store.lastError());
    if (q.asInt(u"n"_qs) > 0) return 0;
    const QString base = QStringLiteral("https://wendril.example/");
    const struct
    {
        const char16_t *name;
        const char16_t *path;
    } urls[] = {{u"WebSchoolURL", u"portal"},
                {u"StudyGameURL", u"games"},
                {u"VideoTeachURL", u"videos"},
                {u"SoftUpdateURL", u"download"},
                {u"SchoolIDRegisterURL", u"register"}};
    for (const auto &u : urls) {
        if (!store.setInfo(QString::fromUtf16(u.name), base + QString::fromUtf16(u.path)))
            return fail(store.lastError());
    }
    if (!store.setVersion(u"V9.25"_qs)) return fail(store.lastError());
    THubSchool s;
    s.SchoolName = u"文德演示驾校"_qs;
    s.AreaID = 2;
    s.CityName = u"广州"_qs;
    s.Phone = u"020-00000000"_qs;
    s.Address = u"演示路1号"_qs;
    s.MainURL = base + u"school/demo"_qs;
    const auto id = store.addSchool(s);
    if (!id) return fail(store.lastError());
    const QString password = Password::randomPassword(12);
    const QString hash = Password::hash(password.toUtf8());
    if (hash.isEmpty() || !store.setSchoolUser(u"demo"_qs, *id, hash))
        return fail(QStringLiteral("cannot store the demo login"));
    out() << "Demo school " << s.SchoolName << " set up. Backend login: ID demo, password "
          << password << Qt::endl
          << "(The password is shown only now; change it with: wendrilhub admin add-user "
             "--login demo --school "
          << s.SchoolName << ")" << Qt::endl;
    return 0;
}

int certificate(const HubSettings &settings, const QStringList &args)
{
    QHash<QString, QString> v;
    QString why;
    if (!options(args, {u"install-ini"_qs}, v, &why)) return fail(why);
    if (!Certificate::ensure(settings.certificateFile(), settings.keyFile(), &why))
        return fail(why);
    const QString print = Certificate::fingerprint(settings.certificateFile());
    if (print.isEmpty()) return fail(QStringLiteral("cannot read ") + settings.certificateFile());
    if (v.contains(u"install-ini"_qs)) {
        IniFile ini(v.value(u"install-ini"_qs));
        HubSettings tls = settings;
        tls.transport = u"tls"_qs;
        if (!writeServerIdentity(tls, ini))
            return fail(QStringLiteral("cannot write ") + ini.path());
    }
    out() << settings.certificateFile() << '\n' << "SHA-256 " << print << Qt::endl;
    return 0;
}

} // namespace

bool writeServerIdentity(const HubSettings &settings, IniFile &installation)
{
    const QString section = QStringLiteral("Server");
    if (settings.plain())
        return installation.writeString(section, QStringLiteral("Transport"), u"plain"_qs) &&
               installation.writeString(section, QStringLiteral("CertificateSHA256"), QString());
    const QString print = Certificate::fingerprint(settings.certificateFile());
    return !print.isEmpty() &&
           installation.writeString(section, QStringLiteral("Transport"), u"tls"_qs) &&
           installation.writeString(section, QStringLiteral("CertificateSHA256"), print);
}

int runAdmin(const HubSettings &settings, const QStringList &arguments)
{
    if (arguments.isEmpty()) return fail(QStringLiteral("a command is needed\n") + hubUsage());
    if (!Password::initialise()) return fail(QStringLiteral("libsodium cannot start"));
    HubStore store;
    QString why;
    if (!store.open(settings.storePath, &why))
        return fail(QStringLiteral("cannot open the store %1: %2")
                        .arg(HubSql::displayName(settings.storePath), why));

    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == u"certificate") return certificate(settings, rest);
    if (command == u"add-school") return addSchool(store, rest);
    if (command == u"add-user") return addUser(store, rest);
    if (command == u"set-url") {
        if (rest.size() != 2 || rest[0].trimmed().isEmpty())
            return fail(QStringLiteral("set-url needs a name and an address"));
        return store.setInfo(rest[0], rest[1]) ? 0 : fail(store.lastError());
    }
    if (command == u"set-version") {
        if (rest.size() != 1 || rest[0].trimmed().isEmpty())
            return fail(QStringLiteral("set-version needs the version text"));
        return store.setVersion(rest[0]) ? 0 : fail(store.lastError());
    }
    if (command == u"list-schools" && rest.isEmpty()) return listSchools(store);
    if (command == u"audit-log") return auditLog(store, rest);
    if (command == u"init-demo" && rest.isEmpty()) return initDemo(store);
    return fail(QStringLiteral("unknown command ") + command + u'\n' + hubUsage());
}
