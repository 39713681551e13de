/*
 * Escapes control characters in two passes: the first only looks for one, so that ordinary text is
 * returned as it came without building a new string.
 */
#include "utils/terminal_text.h"

QString terminalText(const QString &text)
{
    auto isControl = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
    bool any = false;
    for (const QChar ch : text)
        any = any || isControl(ch.unicode());
    if (!any)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!isControl(c)) {
            out += ch;
            continue;
        }
        switch (c) {
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case 0x1B:
            out += QLatin1String("\\e");
            break;
        default:
            out += (c < 0x80 ? QLatin1String("\\x") : QLatin1String("\\u")) +
                   QString::number(uint(c), 16).toUpper().rightJustified(c < 0x80 ? 2 : 4, QLatin1Char('0'));
        }
    }
    return out;
}
