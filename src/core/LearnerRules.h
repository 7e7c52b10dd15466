#pragma once

#include <QString>

// The rules a learner's details must meet before anything is stored or sent. Each check
// returns the message the learner sees, or an empty text when the value passes. The profile
// page and the simulation exam's sign-in use the same identity rule.
namespace LearnerRules {

inline constexpr int MinAge = 16;
inline constexpr int MaxAge = 100;

// A name: not empty, no control characters, every character writable in the settings file's
// code page (GBK).
QString nameProblem(const QString &name);
// An identity number ("证件号码"): not empty, no control characters, writable in GBK; one
// that looks like a mainland identity number (17 digits and a digit or X) must carry the
// right check digit. Other documents (passports, permits) pass.
QString identityProblem(const QString &id);
// Both of the above, name first: the sign-in rule.
QString signInProblem(const QString &name, const QString &id);
// An age text: empty or 0 means not given; otherwise a whole number from 16 to 100. The
// age goes to *age (0 when not given).
QString ageProblem(const QString &text, int *age = nullptr);
// A mobile number: empty, or 11 digits starting with 1.
QString mobileProblem(const QString &mobile);

// 17 digits and a digit or X (either case).
bool looksLikeMainlandId(const QString &id);
// The check character of the first 17 digits ('0'..'9' or 'X').
QChar mainlandCheckDigit(const QString &first17);
// Whether every character of text can be written in GBK.
bool fitsCodePage(const QString &text);

} // namespace LearnerRules
