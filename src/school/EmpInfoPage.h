#pragma once

#include "LearnerProfile.h"
#include "TClientDataSet.h"

#include <QWidget>

#include <functional>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RemoteClient;

// The page "学员信息" (tsEmpInfo): the learner's details, the photo and the school cascade.
// Each visit reloads the record and rebuilds the lists; submit checks every field first and
// writes nothing when one fails. Reports the new school logo with a signal.
class EmpInfoPage : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Offline =
        QStringLiteral("暂时无法连接服务器，驾校列表不能更新，其他信息可以照常提交。");

    EmpInfoPage(AppContext &context, RemoteClient &remote, QWidget *parent = nullptr);

    // The picture dialog; tests put their own chooser here (empty: nothing chosen).
    static void setPhotoChooser(std::function<QString(QWidget *parent)> chooser);

    // A visit from the menu: the page loaded from the local records at once; the school list
    // is copied from the server once per run, aside (the lists wait, disabled, until it has
    // answered, and are then filled again).
    void enter();
    // The photo path the page holds until submit.
    QString photoPath() const { return m_photo; }

public Q_SLOTS:
    void cbProvinceChange();
    void cbCityChange();
    void imgEmpPicClick();
    void btnEmpReferClick();
    void btnResetClick();

Q_SIGNALS:
    void schoolLogoChanged(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadPage();
    // The province, city and school lists from the local copy, at the record's choice.
    void fillLists();
    void schoolListFetched(bool fetched, TClientDataSet &remote);
    void showPhoto(const QString &path);
    static void refill(QComboBox *box, const QString &first, const QStringList &items);
    // The record's photo, else the default picture.
    QString storedPhoto() const;
    // An empty age field becomes 0.
    void zeroEmptyAge();

    AppContext &m_ctx;
    RemoteClient &m_remote;
    LearnerProfile::SchoolList m_schools;
    bool m_fetching = false; // the school list is on its way
    QPushButton *m_btnEmpRefer = nullptr;
    QString m_photo;
    QComboBox *m_cbProvince;
    QComboBox *m_cbCity;
    QComboBox *m_cbSchool;
    QLabel *m_lblOffline;
    QLineEdit *m_edtEmpName;
    QLineEdit *m_edtEmpID;
    QComboBox *m_cbEmpSex;
    QLineEdit *m_edtEmpMobile;
    QLineEdit *m_edtEmpAge;
    QLabel *m_imgEmpPic;
};
