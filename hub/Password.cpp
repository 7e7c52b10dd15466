#include "Password.h"

#include <sodium.h>

namespace Password {

bool initialise()
{
    return sodium_init() >= 0;
}

QString hash(const QByteArray &password)
{
    if (!initialise()) return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(
            out, password.constData(), static_cast<unsigned long long>(password.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verify(const QString &hash, const QByteArray &password)
{
    if (!initialise()) return false;
    const QByteArray h = hash.toLatin1();
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(h.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

QString newToken()
{
    initialise();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

QByteArray tokenDigest(const QString &token)
{
    initialise();
    const QByteArray t = token.toUtf8();
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(t.constData()),
                       static_cast<unsigned long long>(t.size()), nullptr, 0);
    return QByteArray(reinterpret_cast<const char *>(out), sizeof out);
}

QString keyedDigest(const QByteArray &key, const QString &text)
{
    initialise();
    const QByteArray t = text.toUtf8();
    unsigned char out[16];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(t.constData()),
                       static_cast<unsigned long long>(t.size()),
                       reinterpret_cast<const unsigned char *>(key.constData()),
                       size_t(qMin<qsizetype>(key.size(), crypto_generichash_KEYBYTES_MAX)));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

QByteArray newSecret()
{
    initialise();
    QByteArray out(32, Qt::Uninitialized);
    randombytes_buf(out.data(), size_t(out.size()));
    return out;
}

QString randomPassword(int length)
{
    initialise();
    static constexpr char Alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(Alphabet[randombytes_uniform(sizeof Alphabet - 1)]));
    return out;
}

} // namespace Password
