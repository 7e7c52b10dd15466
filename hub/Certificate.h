#pragma once

#include <QString>

// The deployment's TLS key and self-signed certificate, shared by all its server processes.
namespace Certificate {

// Makes a P-256 key and a certificate for it (valid 20 years) in PEM files; the key file is
// readable by its owner only. False with a reason on failure.
bool make(const QString &certificatePath, const QString &keyPath, QString *error);
// Makes both files when neither exists; false when one is missing or making them failed.
bool ensure(const QString &certificatePath, const QString &keyPath, QString *error);
// The SHA-256 fingerprint of the certificate in a PEM file, as lower-case hex; empty on failure.
QString fingerprint(const QString &certificatePath);

} // namespace Certificate
