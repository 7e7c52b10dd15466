#pragma once

#include <QWidget>

class AppContext;
class QLineEdit;
class QLabel;

// The school's login page "驾校登陆": school ID and password, checked by the server, and the
// registration link for new schools.
class SchoolLoginPage : public QWidget
{
    Q_OBJECT
public:
    explicit SchoolLoginPage(AppContext &context, QWidget *parent = nullptr);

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
    AppContext &m_ctx;
    QLineEdit *m_edtSchoolUserName;
    QLineEdit *m_edtSchoolUserPassword;
};
