#include "TdmMain.h"

#include "MessageBox.h"
#include "StudyTables.h"

#include <QDir>

#include <vector>

namespace {

TdmMain *g_active = nullptr;

std::vector<TdmMain::CreateHook> &createHooks()
{
    static std::vector<TdmMain::CreateHook> hooks;
    return hooks;
}

} // namespace

TdmMain *TdmMain::active() { return g_active; }

void TdmMain::addCreateHook(CreateHook hook) { createHooks().push_back(std::move(hook)); }

TdmMain::TdmMain(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder) {}

TdmMain::~TdmMain() { DataModuleDestroy(); }

bool TdmMain::DataModuleCreate()
{
    adocLocal.close();
    if (!adocLocal.open(QDir(m_folder).filePath(DatabaseFileName))) {
        MessageBox::information(QStringLiteral("本地数据库连接失败，请重新完整安装本系统！"));
        return false;
    }
    StudyTables::ensure(adocLocal);
    for (const CreateHook &hook : createHooks())
        hook(m_folder);
    g_active = this;
    return true;
}

void TdmMain::DataModuleDestroy()
{
    if (g_active == this)
        g_active = nullptr;
    adocLocal.close();
}

bool TdmMain::LocalQuery(Query &query, const QString &sql, const QString &mode, bool report,
                         const QVariantList &params)
{
    const bool execute = mode.compare(u"execute", Qt::CaseInsensitive) == 0;
    if (adocLocal.run(query, sql, params, !execute))
        return true;
    if (report)
        MessageBox::error(LostConnectionText);
    return false;
}
