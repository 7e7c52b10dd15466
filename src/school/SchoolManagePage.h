#pragma once

#include "TClientDataSet.h"

#include <QWidget>

class AppContext;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The school's backend page "驾校后台": its learners' uploaded results, filtered by identity
// number, name and upload period, one row per learner; a learner's results of the queried
// period can be deleted. A session the server no longer knows leads back to the login.
class SchoolManagePage : public QWidget
{
    Q_OBJECT
public:
    explicit SchoolManagePage(AppContext &context, QWidget *parent = nullptr);

    // After an accepted login: the period is the last month up to today; the grid is empty.
    void startPeriod();
    // Shown from the menu: the grid stays empty until "刷 新".
    void enter();

    QDateEdit *dtpStartDateB() const { return m_dtpStartDateB; }
    QDateEdit *dtpEndDateB() const { return m_dtpEndDateB; }
    QTableWidget *dbgGradeDataB() const { return m_dbgGradeDataB; }
    const TClientDataSet &cdsGradeB() const { return m_cdsGradeB; }

public Q_SLOTS:
    void btnQueryGradeBClick();
    void btnDeleteGradeBClick();

Q_SIGNALS:
    // The server refused the session: the login page again.
    void loginWanted();

private:
    void cdsGradeBAfterScroll();
    void showRows();
    // Handles a failed backend call; true when it was the session.
    bool sessionEnded(const TClientDataSet &reply);

    AppContext &m_ctx;
    TClientDataSet m_cdsGradeB;
    QString m_queriedFrom; // the period bounds of the rows on show
    QString m_queriedTo;
    QLineEdit *m_edtEmpIDB;
    QLineEdit *m_edtEmpNameB;
    QDateEdit *m_dtpStartDateB;
    QDateEdit *m_dtpEndDateB;
    QPushButton *m_btnDeleteGradeB;
    QTableWidget *m_dbgGradeDataB;
};
