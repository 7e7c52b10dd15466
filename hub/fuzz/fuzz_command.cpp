// The command-text parser: never crashes, and what it accepts is what build() writes back.
#include "wire/CommandText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto call = CommandText::parse(text);
    if (call) {
        const auto again = CommandText::parse(CommandText::build(call->procedure, call->params));
        if (!again || !(*again == *call)) std::abort();
    }
    // Any text, quoted, comes back unchanged.
    const auto quoted = CommandText::parse(QStringLiteral("exec p ") + CommandText::quoted(text));
    if (!quoted || quoted->params.size() != 1 || std::get<QString>(quoted->params[0]) != text)
        std::abort();
    return 0;
}
