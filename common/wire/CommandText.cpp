#include "CommandText.h"

namespace CommandText {

namespace {

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::optional<Call> fail(QString *error, const QString &why)
{
    if (error) *error = why;
    return std::nullopt;
}

} // namespace

std::optional<Call> parse(QStringView text, QString *error)
{
    static constexpr QStringView Keyword = u"exec ";
    if (!text.startsWith(Keyword))
        return fail(error, QStringLiteral("command must start with \"exec \""));
    qsizetype i = Keyword.size();
    const qsizetype n = text.size();

    Call call;
    const qsizetype nameStart = i;
    if (i >= n || !isNameStart(text[i]))
        return fail(error, QStringLiteral("procedure name expected"));
    while (i < n && isNameChar(text[i]))
        ++i;
    if (i - nameStart > MaxNameLength)
        return fail(error, QStringLiteral("procedure name too long"));
    call.procedure = text.mid(nameStart, i - nameStart).toString();

    if (i == n) return call;
    if (text[i] != u' ')
        return fail(error, QStringLiteral("blank expected after the procedure name"));
    ++i;
    if (i == n) return call;

    for (;;) {
        if (call.params.size() >= MaxParams)
            return fail(error, QStringLiteral("too many parameters"));
        const QChar c = text[i];
        if (c == u'\'') {
            QString value;
            ++i;
            for (;;) {
                if (i >= n) return fail(error, QStringLiteral("unterminated quoted text"));
                if (text[i] == u'\'') {
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        value.append(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Copy the run up to the next quote at once.
                qsizetype j = i;
                while (j < n && text[j] != u'\'')
                    ++j;
                value.append(text.mid(i, j - i));
                i = j;
            }
            call.params.append(std::move(value));
        } else if (c == u'-' || isDigit(c)) {
            const bool negative = c == u'-';
            if (negative) ++i;
            const qsizetype digitsStart = i;
            qint64 value = 0;
            while (i < n && isDigit(text[i])) {
                if (i - digitsStart >= MaxDigits)
                    return fail(error, QStringLiteral("integer too long"));
                value = value * 10 + (text[i].unicode() - u'0');
                ++i;
            }
            if (i == digitsStart) return fail(error, QStringLiteral("digits expected"));
            call.params.append(negative ? -value : value);
        } else {
            return fail(error, QStringLiteral("quoted text or integer expected"));
        }

        if (i == n) return call;
        if (text[i] == u',') {
            ++i;
            if (i == n) return fail(error, QStringLiteral("parameter expected after comma"));
            continue;
        }
        if (text[i] == u' ' && i + 1 == n) return call;
        return fail(error, QStringLiteral("comma or end expected after a parameter"));
    }
}

QString quoted(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'\'');
    for (const QChar c : text) {
        if (c == u'\'') out.append(u'\'');
        out.append(c);
    }
    out.append(u'\'');
    return out;
}

QString build(const QString &procedure, const QList<Param> &params)
{
    QString out = QStringLiteral("exec ") + procedure + u' ';
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (i > 0) out.append(u',');
        if (const auto *text = std::get_if<QString>(&params[i]))
            out.append(quoted(*text));
        else
            out.append(QString::number(std::get<qint64>(params[i])));
    }
    return out;
}

} // namespace CommandText
