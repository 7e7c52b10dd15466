#include "SchoolManagePage.h"

#include "wire/CommandText.h"
#include "Remote.h"
#include "RemoteClient.h"
#include "ui/BusyControl.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/MessageBox.h"

#include <QDateEdit>
#include <QDateTime>
#include <QTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

struct Column
{
    const char *field;
    const char16_t *title;
    int width;
};

const Column Columns[] = {
    {"Num", u"序号", 40},
    {"EmpName", u"姓名", 60},
    {"EmpID", u"证件号码", 150},
    {"EmpSex", u"性别", 40},
    {"EmpMobile", u"手机号码", 90},
    {"EmpAge", u"年龄", 40},
    {"SubRemark1", u"科目一【95/90】", 110},
    {"SubRemark4", u"科目四【95/90】", 110},
};

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

SchoolManagePage::SchoolManagePage(AppContext &context, RemoteClient &remote, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_remote(remote), m_edtEmpIDB(new QLineEdit(this)),
      m_edtEmpNameB(new QLineEdit(this)), m_dtpStartDateB(new QDateEdit(this)),
      m_dtpEndDateB(new QDateEdit(this)), m_btnDeleteGradeB(new QPushButton(this)),
      m_dbgGradeDataB(new QTableWidget(this))
{
    setObjectName(QStringLiteral("tsSchoolManage"));
    setWindowTitle(QStringLiteral("驾校后台"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#tsSchoolManage { background: #ffffff; }"
                                 "#pnlFilterB { background: #eef5fd; border-bottom: 1px solid "
                                 "#9bb4d3; }"
                                 "#pnlActionsB { background: #eef5fd; border-top: 1px solid "
                                 "#9bb4d3; }"));

    auto *filter = new QWidget(this);
    filter->setObjectName(QStringLiteral("pnlFilterB"));
    filter->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(filter);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(4);
    m_edtEmpIDB->setObjectName(QStringLiteral("edtEmpIDB"));
    m_edtEmpIDB->setFixedWidth(150);
    m_edtEmpNameB->setObjectName(QStringLiteral("edtEmpNameB"));
    m_edtEmpNameB->setFixedWidth(70);
    for (QDateEdit *d : {m_dtpStartDateB, m_dtpEndDateB}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setMinimumWidth(112);
    }
    m_dtpStartDateB->setObjectName(QStringLiteral("dtpStartDateB"));
    m_dtpEndDateB->setObjectName(QStringLiteral("dtpEndDateB"));
    auto *query = new QPushButton(QStringLiteral("刷 新"), filter);
    query->setObjectName(QStringLiteral("btnQueryGradeB"));
    m_btnQueryGradeB = query;
    connect(query, &QPushButton::clicked, this, &SchoolManagePage::btnQueryGradeBClick);
    m_btnDeleteGradeB->setObjectName(QStringLiteral("btnDeleteGradeB"));
    m_btnDeleteGradeB->setText(QStringLiteral("删 除"));
    connect(m_btnDeleteGradeB, &QPushButton::clicked, this,
            &SchoolManagePage::btnDeleteGradeBClick);
    row->addWidget(label("lblEmpIDB", QStringLiteral("身份证号"), filter));
    row->addWidget(m_edtEmpIDB);
    row->addSpacing(6);
    row->addWidget(label("lblEmpoNameB", QStringLiteral("姓名"), filter));
    row->addWidget(m_edtEmpNameB);
    row->addSpacing(6);
    row->addWidget(label("lblReferGradeB", QStringLiteral("上传时间"), filter));
    row->addWidget(m_dtpStartDateB);
    row->addWidget(label("lblToB", QStringLiteral("到"), filter));
    row->addWidget(m_dtpEndDateB);
    row->addSpacing(6);
    row->addWidget(query);
    row->addWidget(m_btnDeleteGradeB);
    row->addStretch(1);

    // What a school does with one learner, and signing out: a bar under the grid.
    auto *actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("pnlActionsB"));
    actions->setAttribute(Qt::WA_StyledBackground);
    auto *bar = new QHBoxLayout(actions);
    bar->setContentsMargins(10, 6, 10, 6);
    m_btnResetKeyB = new QPushButton(QStringLiteral("重置密钥"), actions);
    m_btnResetKeyB->setObjectName(QStringLiteral("btnResetKeyB"));
    connect(m_btnResetKeyB, &QPushButton::clicked, this, &SchoolManagePage::btnResetKeyBClick);
    m_btnRemoveEmpB = new QPushButton(QStringLiteral("删除学员"), actions);
    m_btnRemoveEmpB->setObjectName(QStringLiteral("btnRemoveEmpB"));
    connect(m_btnRemoveEmpB, &QPushButton::clicked, this, &SchoolManagePage::btnRemoveEmpBClick);
    auto *logout = new QPushButton(QStringLiteral("退出登陆"), actions);
    logout->setObjectName(QStringLiteral("btnLogoutB"));
    m_btnLogoutB = logout;
    connect(logout, &QPushButton::clicked, this, &SchoolManagePage::btnLogoutBClick);
    bar->addWidget(m_btnResetKeyB);
    bar->addWidget(m_btnRemoveEmpB);
    bar->addStretch(1);
    bar->addWidget(logout);

    m_dbgGradeDataB->setObjectName(QStringLiteral("dbgGradeDataB"));
    m_dbgGradeDataB->setColumnCount(static_cast<int>(std::size(Columns)));
    QStringList titles;
    for (int c = 0; c < static_cast<int>(std::size(Columns)); ++c) {
        titles << QString::fromUtf16(Columns[c].title);
        m_dbgGradeDataB->setColumnWidth(c, Columns[c].width);
    }
    m_dbgGradeDataB->setHorizontalHeaderLabels(titles);
    m_dbgGradeDataB->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_dbgGradeDataB->verticalHeader()->hide();
    m_dbgGradeDataB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgGradeDataB->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgGradeDataB->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbgGradeDataB->setAlternatingRowColors(true);
    connect(m_dbgGradeDataB, &QTableWidget::currentCellChanged, this,
            &SchoolManagePage::cdsGradeBAfterScroll);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(filter);
    v->addWidget(m_dbgGradeDataB, 1);
    v->addWidget(actions);
    cdsGradeBAfterScroll();
}

std::pair<QString, QString> SchoolManagePage::utcBounds(const QDate &first, const QDate &last)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return {QDateTime(first, QTime(0, 0)).toUTC().toString(format),
            QDateTime(last, QTime(23, 59, 59)).toUTC().toString(format)};
}

void SchoolManagePage::startPeriod()
{
    // A new session starts without the filters of the one before.
    ++m_epoch;
    m_edtEmpIDB->clear();
    m_edtEmpNameB->clear();
    const QDate today = Clock::now().date();
    m_dtpStartDateB->setDate(today.addMonths(-1)); // the month's last day when the day is missing
    m_dtpEndDateB->setDate(today);
    enter();
}

void SchoolManagePage::enter()
{
    m_cdsGradeB.close();
    showRows();
}

void SchoolManagePage::showRows()
{
    m_dbgGradeDataB->clearContents();
    m_dbgGradeDataB->setRowCount(m_cdsGradeB.isOpen() ? m_cdsGradeB.recordCount() : 0);
    if (m_cdsGradeB.isOpen()) {
        int r = 0;
        for (m_cdsGradeB.first(); !m_cdsGradeB.eof(); m_cdsGradeB.next(), ++r) {
            for (int c = 0; c < static_cast<int>(std::size(Columns)); ++c) {
                auto *item =
                    new QTableWidgetItem(m_cdsGradeB.asText(QString::fromLatin1(Columns[c].field)));
                item->setTextAlignment(Qt::AlignCenter);
                m_dbgGradeDataB->setItem(r, c, item);
            }
        }
        m_cdsGradeB.first();
        if (r > 0) m_dbgGradeDataB->setCurrentCell(0, 0);
        // A column is never narrower than its texts (a mobile number in the window's font).
        for (int c = 0; c < static_cast<int>(std::size(Columns)); ++c) {
            m_dbgGradeDataB->resizeColumnToContents(c);
            if (m_dbgGradeDataB->columnWidth(c) < Columns[c].width)
                m_dbgGradeDataB->setColumnWidth(c, Columns[c].width);
        }
    }
    cdsGradeBAfterScroll();
}

void SchoolManagePage::cdsGradeBAfterScroll()
{
    const bool rows = m_cdsGradeB.isOpen() && m_cdsGradeB.recordCount() > 0;
    for (QPushButton *b : {m_btnDeleteGradeB, m_btnResetKeyB, m_btnRemoveEmpB})
        if (!BusyControl::isBusy(b)) b->setEnabled(rows);
}

bool SchoolManagePage::selected(QString &name, QString &id)
{
    const int row = m_dbgGradeDataB->currentRow();
    if (!m_cdsGradeB.isOpen() || row < 0 || row >= m_cdsGradeB.recordCount()) return false;
    m_cdsGradeB.first();
    for (int i = 0; i < row; ++i)
        m_cdsGradeB.next();
    name = m_cdsGradeB.asText(QStringLiteral("EmpName"));
    id = m_cdsGradeB.asText(QStringLiteral("EmpID"));
    return true;
}

void SchoolManagePage::send(QPushButton *button, const QString &command, const QString &mode,
                            std::function<void(const RemoteReply &)> done)
{
    BusyControl::set(button, true);
    m_remote.call(this, command, mode,
                  [this, button, done = std::move(done), epoch = m_epoch](const RemoteReply &reply) {
                      BusyControl::set(button, false);
                      cdsGradeBAfterScroll();
                      // An answer for a session that has ended since is not shown.
                      if (epoch == m_epoch) done(reply);
                  });
}

void SchoolManagePage::learnerCall(QPushButton *button, const QString &procedure,
                                   const QString &id, std::function<void(bool ok)> done)
{
    send(button, CommandText::build(procedure, {id}), QStringLiteral("Execute"),
         [this, done = std::move(done)](const RemoteReply &reply) {
             if (reply.ok)
                 done(true);
             else if (!sessionEnded(reply.data))
                 done(false);
         });
}

void SchoolManagePage::btnLogoutBClick()
{
    if (BusyControl::isBusy(m_btnLogoutB)) return;
    // Signed out here whatever the server says: the session is forgotten at once, and the
    // server is told on the side (its answer changes nothing).
    m_remote.call(this, CommandText::build(QStringLiteral("proc_Logout_SchoolUser"), {}),
                  QStringLiteral("Execute"), [](const RemoteReply &) {});
    ++m_epoch;
    m_ctx.SchoolInfo = {};
    SetSessionToken({});
    m_cdsGradeB.close();
    m_edtEmpIDB->clear();
    m_edtEmpNameB->clear();
    showRows();
    Q_EMIT loginWanted();
}

void SchoolManagePage::btnResetKeyBClick()
{
    QString name, id;
    if (!selected(name, id)) return;
    if (!MessageBox::question(QStringLiteral("是否要重置以下学员的密钥：\n姓名：") + name +
                                  QStringLiteral("\n身份证号：") + id,
                              this))
        return;
    learnerCall(m_btnResetKeyB, QStringLiteral("proc_Reset_EmpKey"), id, [this](bool ok) {
        MessageBox::information(ok ? QStringLiteral("学员密钥已重置！")
                                   : QStringLiteral("学员密钥重置失败！"),
                                this);
    });
}

void SchoolManagePage::btnRemoveEmpBClick()
{
    QString name, id;
    if (!selected(name, id)) return;
    if (!MessageBox::question(QStringLiteral("是否要删除以下学员及其在本驾校的所有成绩：\n姓名：") +
                                  name + QStringLiteral("\n身份证号：") + id,
                              this))
        return;
    learnerCall(m_btnRemoveEmpB, QStringLiteral("proc_Delete_SchoolEmp"), id, [this](bool ok) {
        if (ok) {
            MessageBox::warning(QStringLiteral("学员删除成功！"), this);
            btnQueryGradeBClick();
        } else {
            MessageBox::information(QStringLiteral("学员删除失败！"), this);
        }
    });
}

bool SchoolManagePage::sessionEnded(const TClientDataSet &reply)
{
    const QString why = reply.lastError();
    if (why != u"not signed in" && why != u"school not signed in") return false;
    ++m_epoch;
    m_ctx.SchoolInfo = {};
    SetSessionToken({});
    m_cdsGradeB.close();
    showRows();
    MessageBox::warning(QStringLiteral("驾校登陆已失效，请重新登陆！"), this);
    Q_EMIT loginWanted();
    return true;
}

void SchoolManagePage::btnQueryGradeBClick()
{
    if (BusyControl::isBusy(m_btnQueryGradeB)) return;
    const auto bounds = utcBounds(m_dtpStartDateB->date(), m_dtpEndDateB->date());
    const QString from = bounds.first;
    const QString to = bounds.second;
    const QString command = CommandText::build(QStringLiteral("proc_Select_SchoolEmpGrade"),
                                               {m_edtEmpIDB->text(), m_edtEmpNameB->text(), from,
                                                to, qint64(0), m_ctx.SchoolInfo.SchoolName});
    send(m_btnQueryGradeB, command, QStringLiteral("open"),
         [this, from, to](const RemoteReply &reply) {
             if (reply.ok) {
                 m_cdsGradeB = reply.data;
                 m_queriedFrom = from;
                 m_queriedTo = to;
                 showRows();
                 return;
             }
             if (reply.data.lastError().isEmpty() && !reply.data.answered()) {
                 // The server cannot be reached: the rows on show stay.
                 MessageBox::error(ConnectFailedText, this);
                 return;
             }
             if (!reply.data.answered()) {
                 // Reached but silent (wedged or overloaded): the rows on show stay too.
                 MessageBox::error(NoAnswerText, this);
                 return;
             }
             if (sessionEnded(reply.data)) return;
             MessageBox::error(CommandFailedText, this);
             m_cdsGradeB.close();
             showRows();
         });
}

void SchoolManagePage::btnDeleteGradeBClick()
{
    QString name, id;
    if (!selected(name, id)) return;
    if (!MessageBox::question(QStringLiteral("是否要删除以下学员所有成绩：\n姓名：") + name +
                                  QStringLiteral("\n身份证号：") + id,
                              this))
        return;
    // The period of the rows on show, not what the pickers say now.
    const QString command = CommandText::build(QStringLiteral("proc_Delete_SchoolEmpGrade"),
                                               {id, name, m_queriedFrom, m_queriedTo});
    send(m_btnDeleteGradeB, command, QStringLiteral("Execute"), [this](const RemoteReply &reply) {
        if (reply.ok) {
            MessageBox::warning(QStringLiteral("成绩删除成功！"), this);
            btnQueryGradeBClick();
            return;
        }
        if (sessionEnded(reply.data)) return;
        MessageBox::information(QStringLiteral("成绩删除失败！"), this);
    });
}
