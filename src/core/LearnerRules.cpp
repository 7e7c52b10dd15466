#include "LearnerRules.h"

#include <QStringEncoder>

namespace LearnerRules {

namespace {

bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

bool fitsCodePage(const QString &text)
{
    QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError() && QStringDecoder("GBK").decode(bytes) == text;
}

bool looksLikeMainlandId(const QString &id)
{
    if (id.size() != 18 || !allDigits(QStringView(id).left(17))) return false;
    const QChar last = id.at(17);
    return (last >= u'0' && last <= u'9') || last == u'X' || last == u'x';
}

QChar mainlandCheckDigit(const QString &first17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (first17.at(i).unicode() - u'0') * weights[i];
    return QChar::fromLatin1(checks[sum % 11]);
}

QString nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty()) return QStringLiteral("请填写姓名！");
    if (hasControl(name) || !fitsCodePage(name))
        return QStringLiteral("姓名中含有无法保存的字符，请修改后再提交！");
    return {};
}

QString identityProblem(const QString &id)
{
    if (id.trimmed().isEmpty()) return QStringLiteral("请填写证件号码！");
    if (hasControl(id) || !fitsCodePage(id))
        return QStringLiteral("证件号码中含有无效字符，请修改后再提交！");
    if (looksLikeMainlandId(id) && mainlandCheckDigit(id.left(17)) != id.at(17).toUpper())
        return QStringLiteral("身份证号码的校验位不正确，请核对后再提交！");
    return {};
}

QString signInProblem(const QString &name, const QString &id)
{
    const QString n = nameProblem(name);
    return n.isEmpty() ? identityProblem(id) : n;
}

QString ageProblem(const QString &text, int *age)
{
    const QString t = text.trimmed();
    if (age) *age = 0;
    if (t.isEmpty()) return {};
    bool ok = false;
    const int value = allDigits(t) && t.size() <= 9 ? t.toInt(&ok) : 0;
    if (ok && value == 0) return {};
    if (!ok || value < MinAge || value > MaxAge)
        return QStringLiteral("年龄应为%1至%2岁，不填写请留空！").arg(MinAge).arg(MaxAge);
    if (age) *age = value;
    return {};
}

QString mobileProblem(const QString &mobile)
{
    const QString t = mobile.trimmed();
    if (t.isEmpty()) return {};
    if (t.size() != 11 || t.at(0) != u'1' || !allDigits(t))
        return QStringLiteral("手机号码应为以1开头的11位数字！");
    return {};
}

} // namespace LearnerRules
