#pragma once

#include <QByteArray>
#include <QString>

// Password hashes (Argon2id through libsodium) and session tokens.
namespace Password {

bool initialise(); // false when libsodium cannot start

// An Argon2id hash string ("$argon2id$..."); empty on failure.
QString hash(const QByteArray &password);
bool verify(const QString &hash, const QByteArray &password);

// A fresh random session token (64 hex digits) and the digest under which it is stored.
QString newToken();
QByteArray tokenDigest(const QString &token);

// A keyed digest (hex) of a text, so a log can tell records apart without holding them.
QString keyedDigest(const QByteArray &key, const QString &text);
QByteArray newSecret(); // 32 random bytes

// A random password of letters and digits, for the demo school.
QString randomPassword(int length);

} // namespace Password
