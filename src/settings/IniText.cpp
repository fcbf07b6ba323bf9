#include "settings/IniText.h"

namespace {

constexpr QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

// The key's line, or the one a new key follows: the section's last neither blank nor a comment.
struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    QByteArrayView line;
    QByteArrayView value;
};

QByteArrayView trimmed(QByteArrayView text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Reads up to the end of the first matching section: later ones never count.
Location locate(QByteArrayView content, QByteArrayView section, QByteArrayView key)
{
    Location found;
    for (qsizetype begin = content.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0; begin < content.size();) {
        const qsizetype newline = content.indexOf('\n', begin);
        QByteArrayView line = content.sliced(begin, (newline < 0 ? content.size() : newline) - begin);
        if (newline >= 0 && line.endsWith('\r'))
            line.chop(1);
        begin = newline < 0 ? content.size() : newline + 1;
        const QByteArrayView text = trimmed(line);
        const qsizetype close = text.startsWith('[') ? text.indexOf(']') : -1;
        const qsizetype equals = text.startsWith('[') ? -1 : text.indexOf('=');
        if (text.isEmpty() || text.startsWith(';') || text.startsWith('#') || (!found.sectionFound && close < 0))
            continue;
        if (found.sectionFound && close > 0)
            break;
        // ASCII case only: bytes above 127 belong to whatever code page the file uses.
        found.sectionFound =
            found.sectionFound || trimmed(text.sliced(1, close - 1)).compare(section, Qt::CaseInsensitive) == 0;
        found.line = line;
        if (equals >= 0 && trimmed(text.first(equals)).compare(key, Qt::CaseInsensitive) == 0)
            return {true, true, line, trimmed(text.sliced(equals + 1))};
    }
    return found;
}

// False where the written line would read back otherwise: as a comment, a header, another key,
// or broken in two.
bool isStorable(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const QByteArrayView name = trimmed(key);
    const auto hasLineBreak = [](QByteArrayView text) { return text.contains('\n') || text.contains('\r'); };
    return !name.isEmpty() && !name.contains('=') && !name.startsWith(';') && !name.startsWith('#')
        && !name.startsWith('[') && !section.contains(']') && !hasLineBreak(section) && !hasLineBreak(key)
        && !hasLineBreak(value);
}

} // namespace

QByteArray IniText::valueIn(const QByteArray &content, const QByteArray &section, const QByteArray &key)
{
    const Location found = locate(content, trimmed(section), trimmed(key));
    return found.keyFound && !trimmed(key).isEmpty() ? found.value.toByteArray() : QByteArray();
}

QByteArray IniText::withValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
                              const QByteArray &value)
{
    if (!isStorable(section, key, value))
        return content;
    const QByteArray entry = trimmed(key).toByteArray() + '=' + value;
    // New lines follow the file's first line ending.
    const qsizetype newline = content.indexOf('\n');
    const QByteArray eol = newline > 0 && content[newline - 1] == '\r' ? "\r\n" : "\n";
    const Location found = locate(content, trimmed(section), trimmed(key));
    QByteArray result = content;
    if (!found.sectionFound) {
        if (result.size() > (content.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0) && !result.endsWith('\n'))
            result += eol;
        return result + '[' + trimmed(section).toByteArray() + ']' + eol + entry + eol;
    }
    const qsizetype end = found.line.data() - content.data() + found.line.size();
    if (found.keyFound)
        return result.replace(end - found.line.size(), found.line.size(), entry);
    // After the line's ending, or after the last line where it has none.
    return end == content.size() ? result.insert(end, eol + entry)
                                 : result.insert(content.indexOf('\n', end) + 1, entry + eol);
}
