#pragma once

#include "RemoteFailure.h"

#include <QString>
#include <QStringList>

#include <atomic>

class TClientDataSet;
class AppContext;
class TdmMain;

// The widget-free side of the learner's profile: the school list copied from the server once
// per run, the province → city → school cascade over it, the photo and logo files, and the
// submit that checks every field before anything is written.
namespace LearnerProfile {

inline const QString PhotoFolder = QStringLiteral("EmpPic");
inline const QString LogoFolder = QStringLiteral("SchoolPic");
inline const QString PhotoName = QStringLiteral("学员头像.jpg");
inline const QString DefaultPhotoName = QStringLiteral("DefaultEmpPic.jpg");

// The local copy of the server's school list.
class SchoolList
{
public:
    explicit SchoolList(TdmMain &dm) : m_dm(dm) {}

    // Copies the list from the server unless that already happened in this run; false when
    // the server could not be asked or the copy could not be stored (the old list then
    // stands). The list is replaced in one transaction.
    bool SyncSchoolList();
    // The two halves of SyncSchoolList, for a caller that fetches on another thread: whether
    // the copy already happened in this run, the fetch (any thread; false when the server
    // could not be asked), and the store of what was fetched (this object's thread).
    bool synced() const { return m_synced; }
    static bool fetch(TClientDataSet &remote, const std::atomic<bool> *abort = nullptr);
    bool store(TClientDataSet &remote);

    QStringList provinces() const;
    QStringList cities(const QString &province) const;
    QStringList schools(const QString &province, const QString &city) const;
    // The logo file name and home page of that school; false when there is no such school.
    bool details(const QString &province, const QString &city, const QString &school,
                 QString *logoName, QString *homePage) const;

private:
    TdmMain &m_dm;
    bool m_synced = false;
};

// A logo name from the server as a file name inside SchoolPic: only a plain name (no folder
// parts, no "..", no control characters); empty when it is not one.
QString plainFileName(const QString &name);

// Copies a chosen photo to the learner's photo file (atomically). Choosing that file itself
// keeps it. False when the source cannot be read or the copy not written.
bool takePhoto(const QString &source, const QString &target);

// What the profile page submits; texts as typed.
struct Form
{
    QString name;
    QString id;
    QString sex;
    QString mobile;
    QString age;
    QString pic;
    QString province; // empty when none is chosen, and so on down
    QString city;
    QString school;
};

// The first field that fails its rule, as the learner's message; empty when all pass (age,
// when given, then holds the parsed age). An empty name or identity number passes.
QString check(const Form &form, int *age = nullptr);

struct Submitted
{
    QString problem; // the field that failed its rule; then nothing was written
    RemoteFailure serverCopy = RemoteFailure::None; // the learner's details on the server
    QString logoPath;                               // the school's logo file ("" without one)
};

// Stores the form (checked first: nothing is written when a field fails) in the settings
// file, reloads the learner record, sends the details to the server (when there is an identity
// number to file them under) and fetches the school's logo when it is not there yet.
Submitted submit(AppContext &ctx, const SchoolList &schools, const Form &form);

// The two halves of submit, for a caller that talks to the server on another thread.
struct ServerCopy
{
    QStringList details; // the command's parameters, empty when nothing is sent
    QString school;
    QString logoPath; // where the logo goes when it is not there yet ("" without one)
};
// Checks and stores the form as submit does; what the server is then to get.
Submitted store(AppContext &ctx, const SchoolList &schools, const Form &form, ServerCopy *copy);
// Sends the details and fetches the logo (any thread; nothing of the context is used).
RemoteFailure send(const ServerCopy &copy, const std::atomic<bool> *abort = nullptr);

} // namespace LearnerProfile
