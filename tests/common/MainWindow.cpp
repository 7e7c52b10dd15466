#include "MainWindow.h"

#include "core/MessageBox.h"
#include "school/RemoteClient.h"
#include "school/WebLinks.h"
#include "shell/MenuColumn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

MainWindow::MainWindow(const std::function<void(FixtureBank::Files &)> &change)
{
    MessageBox::setRecording(true);
    m_built = FixtureBank::build(dir.path(), change);
}

MainWindow::~MainWindow()
{
    close();
}

void MainWindow::start()
{
    close();
    ctx = std::make_unique<AppContext>(dir.path());
    ctx->dmMain.DataModuleCreate();
    w = std::make_unique<TfrmMain>(*ctx);
    w->setWindowState(Qt::WindowNoState);
    w->resize(1020, 760);
    w->show();
    QApplication::processEvents();
    // The start-up lookups (after the first paint) have answered before the test goes on.
    for (int i = 0; i < 100 && !w->webLinks()->started(); ++i)
        QTest::qWait(10);
    w->webLinks()->start(); // as the first paint does, had it not come yet
    w->webLinks()->waitForWorkers();
    settle();
    QApplication::processEvents();
    MessageBox::forgetShown(WebLinks::NoNetworkText); // no server in these tests
}

void MainWindow::close()
{
    w.reset();
    if (ctx) ctx->dmMain.DataModuleDestroy();
    ctx.reset();
}

void MainWindow::click(const QString &buttonName) const
{
    auto *b = find<QAbstractButton>(buttonName);
    if (!b) {
        QTest::qFail(qPrintable(u"no button "_qs + buttonName), __FILE__, __LINE__);
        return;
    }
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
}

void MainWindow::settle() const
{
    if (w && !w->remote()->waitIdle())
        QTest::qFail("a server call did not end", __FILE__, __LINE__);
}

void MainWindow::clickMenu(const QString &caption) const
{
    auto *menu = qobject_cast<MenuColumn *>(w->pcMenu()->currentWidget());
    QToolButton *entry = menu ? menu->entry(caption) : nullptr;
    if (!entry) {
        QTest::qFail(qPrintable(u"no menu entry "_qs + caption), __FILE__, __LINE__);
        return;
    }
    QTest::mouseClick(entry, Qt::LeftButton);
    settle();
}

QString MainWindow::text(const QString &labelName) const
{
    if (auto *l = find<QLabel>(labelName)) return l->text();
    if (auto *b = find<QAbstractButton>(labelName)) return b->text();
    return u"<no "_qs + labelName + u'>';
}

QString MainWindow::currentPage() const
{
    return w->pcMain()->currentWidget()->objectName();
}
