#include "StudyTransferDialog.h"

#include "StudyTransfer.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/MessageBox.h"
#include "ui/UiFonts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

QString countsText(const StudyTransfer::Counts &c)
{
    return QStringLiteral("答题记录%1条，顺序练习进度%2题，错题%3道（复习安排%4道），收藏%5道，"
                          "成绩%6条，考试记录%7次，学员密钥%8个")
        .arg(c.answers)
        .arg(c.sequential)
        .arg(c.wrongBook)
        .arg(c.review)
        .arg(c.favourites)
        .arg(c.grades)
        .arg(c.exams)
        .arg(c.learnerKeys);
}

} // namespace

StudyTransferDialog::StudyTransferDialog(AppContext &context, QWidget *parent, TSubList *shown)
    : QDialog(parent), m_ctx(context), m_shown(shown)
{
    setObjectName(QStringLiteral("dlgStudyTransfer"));
    setWindowTitle(QStringLiteral("导出/导入学习记录"));
    setFont(UiFonts::songti(14));
    setMinimumWidth(560);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);
    auto *about = new QLabel(
        QStringLiteral("换电脑时，把学习记录（练习进度、错题本和复习安排、收藏、成绩、考试记录）"
                       "导出成一个文件，在另一台电脑的同一题库中导入。导入会替换那台电脑上原有的"
                       "学习记录，替换前会先征得你的同意。"),
        this);
    about->setWordWrap(true);
    v->addWidget(about);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("文件："), this));
    m_edtFile = new QLineEdit(this);
    m_edtFile->setObjectName(QStringLiteral("edtRecordFile"));
    // The documents folder when there is one, else the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
    m_edtFile->setText(
        QDir(folder).filePath(QStringLiteral("Wendril学习记录-%1.json")
                                  .arg(Clock::now().toString(QStringLiteral("yyyyMMdd")))));
    row->addWidget(m_edtFile, 1);
    auto *browse = new QPushButton(QStringLiteral("浏览…"), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    connect(browse, &QPushButton::clicked, this, &StudyTransferDialog::btnBrowseClick);
    row->addWidget(browse);
    v->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto add = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(add(QStringLiteral("btnExportRecord"), QStringLiteral("导出到文件")),
            &QPushButton::clicked, this, &StudyTransferDialog::btnExportRecordClick);
    connect(add(QStringLiteral("btnImportRecord"), QStringLiteral("从文件导入")),
            &QPushButton::clicked, this, &StudyTransferDialog::btnImportRecordClick);
    connect(add(QStringLiteral("btnClose"), QStringLiteral("关闭")), &QPushButton::clicked, this,
            &QDialog::reject);
    v->addLayout(buttons);
}

void StudyTransferDialog::btnBrowseClick()
{
    // A save dialog also picks an existing file; replacing one is asked about on export.
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("选择学习记录文件"), m_edtFile->text(),
                                     QStringLiteral("学习记录 (*.json);;所有文件 (*)"), nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty()) m_edtFile->setText(path);
}

void StudyTransferDialog::btnExportRecordClick()
{
    const QString path = m_edtFile->text().trimmed();
    if (path.isEmpty()) {
        MessageBox::information(QStringLiteral("请先填写或选择文件。"), this);
        return;
    }
    if (QFileInfo::exists(path) &&
        !MessageBox::question(QStringLiteral("文件“%1”已存在，是否替换它？").arg(path), this))
        return;
    QString error;
    if (!StudyTransfer::exportTo(m_ctx, path, &error)) {
        MessageBox::error(error, this);
        return;
    }
    MessageBox::information(QStringLiteral("学习记录已导出到：%1").arg(path), this);
}

void StudyTransferDialog::btnImportRecordClick()
{
    const QString path = m_edtFile->text().trimmed();
    if (path.isEmpty()) {
        MessageBox::information(QStringLiteral("请先填写或选择文件。"), this);
        return;
    }
    QString error;
    const std::optional<StudyTransfer::Plan> plan = StudyTransfer::inspect(m_ctx, path, &error);
    if (!plan) {
        MessageBox::error(error, this);
        return;
    }
    QString text = QStringLiteral("文件中的学习记录（导出于%1）：\n%2。\n\n")
                       .arg(plan->exportedAt, countsText(plan->incoming));
    text += plan->replaced.isEmpty()
                ? QStringLiteral("本机还没有学习记录。")
                : QStringLiteral("导入后，本机现有的学习记录将被替换并无法恢复：\n%1。\n")
                      .arg(countsText(plan->replaced));
    text += QStringLiteral("\n是否导入？");
    if (!MessageBox::question(text, this)) return;
    if (!StudyTransfer::apply(m_ctx, *plan, &error, m_shown)) {
        MessageBox::error(error.isEmpty() ? StudyTransfer::ApplyFailedText : error, this);
        return;
    }
    MessageBox::information(QStringLiteral("学习记录已导入。"), this);
    Q_EMIT imported();
}
