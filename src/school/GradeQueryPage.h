#pragma once

#include "GradeBook.h"
#include "GradeUpload.h"

#include <QWidget>

class AppContext;
class QLabel;
class QPushButton;
class QTableView;

// The page "成绩查询" (tsGradeQuery): the learner's grade rows, newest first, deleting one
// row, and the exam application per subject with its upload window.
class GradeQueryPage : public QWidget
{
    Q_OBJECT
public:
    explicit GradeQueryPage(AppContext &context, QWidget *parent = nullptr);

    GradeListModel *model() const { return m_model; }
    // The refresh, run after the current handler has finished.
    void postRefresh();
    // How the last application's upload ended; empty before any.
    std::optional<GradeUpload::Outcome> lastUpload() const { return m_lastUpload; }

public Q_SLOTS:
    void refresh();
    void btnDeleteGradeClick();
    void btnApply1Click();
    void btnApply4Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const QString &subject);

    AppContext &m_ctx;
    GradeListModel *m_model;
    QTableView *m_dbgGradeData;
    QLabel *m_lblMarkTitle;
    QLabel *m_lblApply1;
    QLabel *m_lblApply4;
    QPushButton *m_btnDeleteGrade;
    std::optional<GradeUpload::Outcome> m_lastUpload;
};
