#pragma once

#include "store/Database.h"
#include "store/Query.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

// The data module: the local connection and the shared queries.
class TdmMain : public QObject
{
    Q_OBJECT
public:
    static inline const QString DatabaseFileName = QStringLiteral("Wendrilbase.mdb");
    static inline const QString LostConnectionText =
        QStringLiteral("与本地服务器断开连接，操作失败！");

    explicit TdmMain(const QString &folder, QObject *parent = nullptr);
    ~TdmMain() override;

    // Opens the local database of the folder; false (with the installation message shown)
    // when it cannot be opened.
    bool DataModuleCreate();
    void DataModuleDestroy();

    // Work a room above runs each time a data module opens its database, with the folder
    // (the remote calls choose their server there). Registered before main() runs.
    using CreateHook = std::function<void(const QString &folder)>;
    static void addCreateHook(CreateHook hook);

    // The data module whose database is open, for readers that have no context (the question
    // pictures stored with the bank); null when none is.
    static TdmMain *active();

    // Runs one statement on the query: mode "execute" (any case) runs a command, anything
    // else opens rows. Texts from outside go in params, bound to the "?" placeholders.
    // A failure returns false and, with report set, shows the one fixed message.
    bool LocalQuery(Query &query, const QString &sql, const QString &mode, bool report,
                    const QVariantList &params = {});

    Database adocLocal;
    Query adoqSub;

private:
    QString m_folder;
};
