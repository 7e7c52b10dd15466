#pragma once

#include "TClientDataSet.h"

#include <QWidget>

#include <functional>
#include <utility>

class QDate;

class AppContext;
class RemoteClient;
struct RemoteReply;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The school's backend page "驾校后台": its learners' uploaded results, filtered by identity
// number, name and upload period, one row per learner; a learner's results of the queried
// period can be deleted, the learner's key reset or the learner removed from the school. A
// session the server no longer knows leads back to the login; "退出登陆" ends it. The server
// calls run through the window's RemoteClient; the button that asked waits (BusyControl) until
// the answer is shown.
class SchoolManagePage : public QWidget
{
    Q_OBJECT
public:
    SchoolManagePage(AppContext &context, RemoteClient &remote, QWidget *parent = nullptr);

    // After an accepted login: the period is the last month up to today; the grid is empty.
    void startPeriod();
    // Shown from the menu: the grid stays empty until "刷 新".
    void enter();

    // The period from the first day's start to the last day's end on this computer's clock, as
    // the server's UTC upload times are compared with it ("yyyy-MM-dd HH:mm:ss").
    static std::pair<QString, QString> utcBounds(const QDate &first, const QDate &last);

    QDateEdit *dtpStartDateB() const { return m_dtpStartDateB; }
    QDateEdit *dtpEndDateB() const { return m_dtpEndDateB; }
    QTableWidget *dbgGradeDataB() const { return m_dbgGradeDataB; }
    const TClientDataSet &cdsGradeB() const { return m_cdsGradeB; }

public Q_SLOTS:
    void btnQueryGradeBClick();
    void btnDeleteGradeBClick();
    // Ends the session on the server and returns to the login page.
    void btnLogoutBClick();
    // The selected learner's key: the next registration of the number, from any computer,
    // is taken afresh (a learner who lost the computer or whose number was taken by another).
    void btnResetKeyBClick();
    // Removes the selected learner from the school: grades, and the profile when it names it.
    void btnRemoveEmpBClick();

Q_SIGNALS:
    // The server refused the session: the login page again.
    void loginWanted();

private:
    void cdsGradeBAfterScroll();
    // The selected row's name and identity number; false when no row is selected.
    bool selected(QString &name, QString &id);
    // Sends a call about one learner from that button; done gets whether it succeeded, unless
    // the server no longer knew the session (the login page is then on its way).
    void learnerCall(QPushButton *button, const QString &procedure, const QString &id,
                     std::function<void(bool ok)> done);
    // Sends a call from that button (busy until its answer has been handled).
    void send(QPushButton *button, const QString &command, const QString &mode,
              std::function<void(const RemoteReply &)> done);
    void showRows();
    // Handles a failed backend call; true when it was the session.
    bool sessionEnded(const TClientDataSet &reply);

    AppContext &m_ctx;
    RemoteClient &m_remote;
    TClientDataSet m_cdsGradeB;
    quint64 m_epoch = 0; // bumped when a session starts or ends
    QString m_queriedFrom; // the period bounds of the rows on show
    QString m_queriedTo;
    QLineEdit *m_edtEmpIDB;
    QLineEdit *m_edtEmpNameB;
    QDateEdit *m_dtpStartDateB;
    QDateEdit *m_dtpEndDateB;
    QPushButton *m_btnDeleteGradeB;
    QPushButton *m_btnResetKeyB;
    QPushButton *m_btnRemoveEmpB;
    QPushButton *m_btnQueryGradeB = nullptr;
    QPushButton *m_btnLogoutB = nullptr;
    QTableWidget *m_dbgGradeDataB;
};
