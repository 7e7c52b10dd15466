#pragma once

#include <QWidget>

class AppContext;
class QLineEdit;
class QLabel;
class QPushButton;
class RemoteClient;

// The school's login page "驾校登陆": school ID and password, checked by the server, and the
// registration link for new schools. The server calls run through the window's RemoteClient;
// the control that asked waits (BusyControl) until the answer is shown.
class SchoolLoginPage : public QWidget
{
    Q_OBJECT
public:
    SchoolLoginPage(AppContext &context, RemoteClient &remote, QWidget *parent = nullptr);

    // Shown from the menu: both edits emptied.
    void enter();
    QLineEdit *edtSchoolUserName() const { return m_edtSchoolUserName; }
    QLineEdit *edtSchoolUserPassword() const { return m_edtSchoolUserPassword; }

public Q_SLOTS:
    void btnSchoolLoginClick();
    void urllblBuyClick();

Q_SIGNALS:
    // The server accepted the login; TSchoolInfo is filled.
    void loggedIn();

private:
    void openRegistration(const QString &address);

    AppContext &m_ctx;
    RemoteClient &m_remote;
    QPushButton *m_btnSchoolLogin = nullptr;
    QLabel *m_urllblBuy = nullptr;
    QLineEdit *m_edtSchoolUserName;
    QLineEdit *m_edtSchoolUserPassword;
};
