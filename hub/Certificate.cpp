#include "Certificate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSslCertificate>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace Certificate {

namespace {

template <auto Free> struct Deleter
{
    template <typename T> void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BN_free>>;

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

bool save(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() &&
           f.setPermissions(permissions) && f.commit();
}

} // namespace

bool make(const QString &certificatePath, const QString &keyPath, QString *error)
{
    auto fail = [error](const char *why) {
        if (error) *error = QString::fromLatin1(why);
        return false;
    };
    Key key(EVP_EC_gen("P-256"));
    Cert cert(X509_new());
    Bignum serial(BN_new());
    if (!key || !cert || !serial) return fail("cannot make a key");
    if (!BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) ||
        !X509_set_version(cert.get(), 2) ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 20L * 365 * 24 * 3600) ||
        !X509_set_pubkey(cert.get(), key.get()))
        return fail("cannot fill the certificate");
    X509_NAME *name = X509_get_subject_name(cert.get());
    if (!X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char *>("wendrilhub"), -1, -1,
                                    0) ||
        !X509_set_issuer_name(cert.get(), name) ||
        X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        return fail("cannot sign the certificate");
    Bio keyPem(BIO_new(BIO_s_mem()));
    Bio certPem(BIO_new(BIO_s_mem()));
    if (!keyPem || !certPem ||
        !PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_X509(certPem.get(), cert.get()))
        return fail("cannot write PEM");
    if (!save(keyPath, bioBytes(keyPem.get()), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail("cannot write the key file");
    if (!save(certificatePath, bioBytes(certPem.get()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                  QFileDevice::ReadOther))
        return fail("cannot write the certificate file");
    return true;
}

bool ensure(const QString &certificatePath, const QString &keyPath, QString *error)
{
    const bool haveCert = QFileInfo::exists(certificatePath);
    const bool haveKey = QFileInfo::exists(keyPath);
    if (haveCert && haveKey) return true;
    if (haveCert || haveKey) {
        if (error)
            *error = QStringLiteral("%1 exists without %2")
                         .arg(haveCert ? certificatePath : keyPath,
                              haveCert ? keyPath : certificatePath);
        return false;
    }
    return make(certificatePath, keyPath, error);
}

QString fingerprint(const QString &certificatePath)
{
    const auto certs = QSslCertificate::fromPath(certificatePath, QSsl::Pem);
    if (certs.size() != 1) return {};
    return QString::fromLatin1(certs.first().digest(QCryptographicHash::Sha256).toHex());
}

} // namespace Certificate
