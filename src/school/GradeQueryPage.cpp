#include "GradeQueryPage.h"

#include "TfrmReferMarkStatus.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "core/TdmMain.h"
#include "school/Remote.h"
#include "ui/UiFonts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char *const PageStyle = R"(
#tsGradeQuery { background: #ffffff; }
#pnlMarkHead { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f9ff, stop:1 #dbe9f9);
               border: 1px solid #b7cde8; border-radius: 4px; }
#lblMarkTitle { color: #1f5fae; }
QTableView { border: 1px solid #b7cde8; gridline-color: #d3e1f2; alternate-background-color: #eef5fd;
             selection-background-color: #3d7cc9; selection-color: #ffffff; }
QHeaderView::section { background: #dbe9f9; border: 0; border-right: 1px solid #b7cde8;
                       border-bottom: 1px solid #b7cde8; padding: 4px; color: #0c3566; }
QPushButton { border: 1px solid #7fa6d6; border-radius: 4px; padding: 5px 18px; color: #0c3566;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d5e5f8); }
QPushButton:hover { border-color: #2f78c8; }
QPushButton:disabled { color: #9aa8b8; border-color: #c5d3e3; }
)";

const QString Rule = QStringLiteral("90分以上成绩10次，95分以上成绩5次。");

const QString NotQualified = QStringLiteral("成绩不得少于10次90分以上，5次95分以上，"
                                            "请达到规定次数后再申请报考！");

QString outcomeText(const TfrmReferMarkStatus &upload, const QString &school)
{
    switch (upload.outcome()) {
    case GradeUpload::Outcome::Accepted:
        return QStringLiteral("您已成功申请报考！");
    case GradeUpload::Outcome::Unreachable:
        return QStringLiteral("无法连接远程服务器，成绩未能全部上传，已保留在成绩单中，"
                              "请检查网络后重新申请报考！");
    case GradeUpload::Outcome::Refused:
        // How many, and why when the server said: a school it does not know is chosen anew.
        if (upload.schoolUnknown())
            return QStringLiteral("驾校服务器上没有您所属的驾校“%1”，%2条成绩（共%3条）未被接收，"
                                  "成绩已保留在成绩单中。请在个人信息中重新选择所属驾校后"
                                  "再申请报考！")
                .arg(school)
                .arg(upload.refusedCount())
                .arg(upload.gradeCount());
        return QStringLiteral("驾校服务器未接收%1条成绩（共%2条），成绩已保留在成绩单中，"
                              "请确认所属驾校后重新申请报考！")
            .arg(upload.refusedCount())
            .arg(upload.gradeCount());
    case GradeUpload::Outcome::RegisteredElsewhere:
        return LearnerKeyRefusedText;
    case GradeUpload::Outcome::Cancelled:
        return QStringLiteral("已取消申请报考，成绩已保留在成绩单中。");
    case GradeUpload::Outcome::NothingToSend:
        return NotQualified;
    case GradeUpload::Outcome::LocalFailure:
        break;
    }
    return TdmMain::LostConnectionText;
}

} // namespace

GradeQueryPage::GradeQueryPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("tsGradeQuery"));
    setWindowTitle(QStringLiteral("成绩查询"));
    setAttribute(Qt::WA_StyledBackground);
    UiFonts::setPageStyle(this, PageStyle);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 14, 18, 14);
    v->setSpacing(10);

    auto *head = new QWidget(this);
    head->setObjectName(QStringLiteral("pnlMarkHead"));
    head->setAttribute(Qt::WA_StyledBackground);
    auto *g = new QGridLayout(head);
    g->setContentsMargins(12, 8, 12, 8);
    g->setVerticalSpacing(6);
    const QFont bold = UiFonts::songti(14, true);
    m_lblMarkTitle = new QLabel(QStringLiteral("用户信息："), head);
    m_lblMarkTitle->setObjectName(QStringLiteral("lblMarkTitle"));
    m_lblMarkTitle->setFont(UiFonts::songti(15, true));
    g->addWidget(m_lblMarkTitle, 0, 0, 1, 3);
    auto applyRow = [&](int row, const QString &subject, const char *labelName,
                        const char *buttonName) {
        auto *l = new QLabel(subject + Rule, head);
        l->setObjectName(QString::fromLatin1(labelName));
        l->setFont(bold);
        auto *b = new QPushButton(QStringLiteral("申请报考"), head);
        b->setObjectName(QString::fromLatin1(buttonName));
        g->addWidget(l, row, 0);
        g->addWidget(b, row, 1);
        return std::pair{l, b};
    };
    auto [l1, b1] = applyRow(1, GradeBook::Subject1, "lblApply1", "btnApply1");
    auto [l4, b4] = applyRow(2, GradeBook::Subject4, "lblApply4", "btnApply4");
    m_lblApply1 = l1;
    m_lblApply4 = l4;
    g->setColumnStretch(2, 1);
    connect(b1, &QPushButton::clicked, this, &GradeQueryPage::btnApply1Click);
    connect(b4, &QPushButton::clicked, this, &GradeQueryPage::btnApply4Click);
    v->addWidget(head);

    m_model = new GradeListModel(this);
    m_dbgGradeData = new QTableView(this);
    m_dbgGradeData->setObjectName(QStringLiteral("dbgGradeData"));
    m_dbgGradeData->setModel(m_model);
    m_dbgGradeData->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbgGradeData->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbgGradeData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbgGradeData->setAlternatingRowColors(true);
    m_dbgGradeData->verticalHeader()->hide();
    m_dbgGradeData->verticalHeader()->setDefaultSectionSize(26);
    m_dbgGradeData->horizontalHeader()->setHighlightSections(false);
    m_dbgGradeData->viewport()->installEventFilter(this);
    v->addWidget(m_dbgGradeData, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_btnDeleteGrade = new QPushButton(QStringLiteral("删 除"), this);
    m_btnDeleteGrade->setObjectName(QStringLiteral("btnDeleteGrade"));
    bottom->addWidget(m_btnDeleteGrade);
    v->addLayout(bottom);
    connect(m_btnDeleteGrade, &QPushButton::clicked, this, &GradeQueryPage::btnDeleteGradeClick);
}

bool GradeQueryPage::eventFilter(QObject *watched, QEvent *event)
{
    // The designed column widths, widened in proportion when the grid has more room.
    if (watched == m_dbgGradeData->viewport() && event->type() == QEvent::Resize) {
        int designed = 0;
        for (const auto &c : GradeListModel::Columns)
            designed += c.width;
        const double scale = std::max(1.0, double(m_dbgGradeData->viewport()->width()) / designed);
        for (int c = 0; c < static_cast<int>(std::size(GradeListModel::Columns)); ++c)
            m_dbgGradeData->setColumnWidth(c, int(GradeListModel::Columns[c].width * scale));
    }
    return QWidget::eventFilter(watched, event);
}

void GradeQueryPage::postRefresh()
{
    QMetaObject::invokeMethod(this, &GradeQueryPage::refresh, Qt::QueuedConnection);
}

void GradeQueryPage::refresh()
{
    const TDriverInfo &d = m_ctx.DriverInfo;
    m_lblMarkTitle->setText(QStringLiteral("用户信息：") + d.SchoolName + u' ' + d.Name +
                            QStringLiteral("（") + d.ID + QStringLiteral("），"));
    auto rows = GradeBook::load(m_ctx.dmMain, d);
    if (!rows) {
        m_model->setRows({});
        return;
    }
    const bool any = !rows->isEmpty();
    m_model->setRows(std::move(*rows));
    const GradeBook::Counts counts =
        GradeBook::counts(m_ctx.dmMain, d).value_or(GradeBook::Counts{});
    m_lblApply1->setText(GradeBook::applyText(GradeBook::Subject1, counts));
    m_lblApply4->setText(GradeBook::applyText(GradeBook::Subject4, counts));
    if (any) m_dbgGradeData->selectRow(0);
    m_btnDeleteGrade->setEnabled(any);
}

void GradeQueryPage::btnDeleteGradeClick()
{
    const QModelIndex current = m_dbgGradeData->currentIndex();
    if (!current.isValid() || current.row() >= m_model->rowCount()) return;
    if (!MessageBox::question(QStringLiteral("是否删除选中的成绩记录？"), this)) return;
    if (GradeBook::deleteRow(m_ctx.dmMain, m_model->rows().at(current.row()).RowID)) {
        MessageBox::information(QStringLiteral("成绩删除成功！"), this);
        postRefresh();
    } else {
        MessageBox::warning(QStringLiteral("成绩删除失败！"), this);
    }
}

void GradeQueryPage::btnApply1Click()
{
    apply(GradeBook::Subject1);
}

void GradeQueryPage::btnApply4Click()
{
    apply(GradeBook::Subject4);
}

void GradeQueryPage::apply(const QString &subject)
{
    const TDriverInfo &d = m_ctx.DriverInfo;
    if (d.SchoolName.isEmpty()) {
        MessageBox::information(
            QStringLiteral("请在个人信息中设置您的所属驾校，设置后再申请报考！"), this);
        return;
    }
    const auto counts = GradeBook::counts(m_ctx.dmMain, d);
    if (!counts || !counts->qualifies(subject)) {
        MessageBox::information(NotQualified, this);
        return;
    }
    if (!MessageBox::question(QStringLiteral("你已符合申请资格，是否现在申请报考？"), this)) return;
    TfrmReferMarkStatus upload(m_ctx, window());
    upload.Subject = subject;
    upload.exec();
    m_lastUpload = upload.outcome();
    postRefresh();
    const QString text = outcomeText(upload, d.SchoolName);
    if (upload.outcome() == GradeUpload::Outcome::Accepted)
        MessageBox::information(text, this);
    else
        MessageBox::warning(text, this);
}
