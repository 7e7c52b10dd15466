#include "Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <kessarn.h>

namespace {

QByteArray toGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

template <typename F> QString call(F f, const QString &in)
{
    const QByteArray bytes = toGbk(in);
    char *out = f(bytes.constData());
    if (!out)
        return {};
    QString result = fromGbk(QByteArray(out));
    KessarnFree(out);
    return result;
}

} // namespace

namespace Codec {

QString CodeToStr(const QString &code) { return call(::CodeToStr, code); }

QString StrToCode(const QString &text) { return call(::StrToCode, text); }

bool fitsGbk(const QString &text)
{
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError() && fromGbk(bytes) == text;
}

} // namespace Codec
