#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

// The command text of a remote call: "exec", one blank, the procedure name, then (after one
// blank) the parameters separated by commas without blanks. A text parameter is quoted with
// single quotes, an inner quote doubled; an integer is written in decimal. A call without
// parameters ends in one blank, and one trailing blank after the parameters is allowed.
namespace CommandText {

using Param = std::variant<QString, qint64>;

struct Call
{
    QString procedure;
    QList<Param> params;

    bool operator==(const Call &other) const = default;
};

inline constexpr qsizetype MaxNameLength = 64;
inline constexpr qsizetype MaxParams = 32;
inline constexpr int MaxDigits = 18; // any such number fits in 64 bits

// Nothing but the grammar above is accepted.
std::optional<Call> parse(QStringView text, QString *error = nullptr);

// A text as a quoted parameter: 'it''s'.
QString quoted(QStringView text);

// "exec name " without parameters, "exec name p1,p2" with.
QString build(const QString &procedure, const QList<Param> &params);

} // namespace CommandText
