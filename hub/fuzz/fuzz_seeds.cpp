// Writes seed inputs for the fuzz targets into FOLDER/command and FOLDER/frame.
#include "wire/CommandText.h"
#include "wire/Wire.h"

#include <QDir>
#include <QFile>

int main(int argc, char *argv[])
{
    if (argc != 2) return 2;
    const QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("command"));
    root.mkpath(QStringLiteral("frame"));
    int n = 0;
    auto write = [&](const QString &folder, const QByteArray &bytes) {
        QFile f(root.filePath(folder + QStringLiteral("/seed%1").arg(++n)));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QStringList commands{
        QStringLiteral("exec proc_Select_ExeVersion "),
        QStringLiteral("exec proc_Select_DBInfo 'SchoolIDRegisterURL' "),
        QStringLiteral("exec proc_Insert_Feedback '','O''Neil','it''s','第一行\n第二行'"),
        QStringLiteral(
            "exec proc_Insert_SchoolEmpGrade '','4401','名','男','138',30,'addr','/p.jpg',"
            "'驾校','科目一',1500,96,'2013-05-24 09:07:05'"),
        QStringLiteral("exec proc_Select_SchoolEmpGrade '','','2013-04-24 00:00:00',"
                       "'2013-05-24 23:59:59',0,'驾校'"),
        QStringLiteral("exec p -12,0,''''"),
    };
    for (const QString &c : commands) {
        write(QStringLiteral("command"), c.toUtf8());
        const QByteArray request = Wire::encodeRequest(
            {Wire::ServerName, Wire::DefaultServerGUID, QStringLiteral("dspClient1"),
             Wire::ModeOpen, c, QStringLiteral("0123abcd"), QStringLiteral("k3y")});
        write(QStringLiteral("frame"), QByteArray(1, '\x03') + request);
    }
    Wire::Reply reply;
    reply.ok = true;
    reply.columns = {QStringLiteral("Num"), QStringLiteral("LogoImg"), QStringLiteral("Name")};
    reply.rows = {{qint64(1), QByteArray("\x89PNG\0", 5), QStringLiteral("甲")},
                  {qint64(-2), QVariant(), 2.5}};
    reply.session = QStringLiteral("feed");
    reply.learnerKey = QStringLiteral("beef");
    write(QStringLiteral("frame"), QByteArray(1, '\x05') + Wire::encodeReply(reply));
    write(QStringLiteral("frame"),
          QByteArray(1, '\x00') + Wire::encodeReply(Wire::Reply::failure(QStringLiteral("no"))));
    return 0;
}
