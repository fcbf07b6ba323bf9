#include "settings/IniText.h"

namespace {

constexpr QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

// Offsets of one line: its text ends before the line ending, at end.
struct Line
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// Where a key is, or where it would go: after the section's last line
// that is neither blank nor a comment.
struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    Line key;
    Line anchor;
    QByteArrayView value;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// ASCII only: bytes above 127 belong to whatever code page the file uses.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype bodyStart(QByteArrayView content)
{
    return content.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
}

Line lineAt(QByteArrayView content, qsizetype begin)
{
    const qsizetype newline = content.indexOf('\n', begin);
    if (newline < 0)
        return {begin, content.size(), content.size()};
    return {begin, newline > begin && content[newline - 1] == '\r' ? newline - 1 : newline, newline + 1};
}

// Reads only up to the end of the first matching section: later duplicates
// never count.
Location locate(QByteArrayView content, QByteArrayView section, QByteArrayView key)
{
    Location found;
    for (qsizetype at = bodyStart(content); at < content.size();) {
        const Line line = lineAt(content, at);
        at = line.next;
        const QByteArrayView text = trimmed(content.sliced(line.begin, line.end - line.begin));
        if (text.isEmpty() || text.startsWith(';') || text.startsWith('#'))
            continue;
        const qsizetype close = text.startsWith('[') ? text.indexOf(']') : -1;
        if (close > 0) {
            if (found.sectionFound)
                break;
            found.sectionFound = sameName(trimmed(text.sliced(1, close - 1)), section);
            found.anchor = line;
            continue;
        }
        if (!found.sectionFound)
            continue;
        found.anchor = line;
        const qsizetype equals = text.startsWith('[') ? -1 : text.indexOf('=');
        if (equals >= 0 && sameName(trimmed(text.first(equals)), key)) {
            found = {true, true, line, line, trimmed(text.sliced(equals + 1))};
            break;
        }
    }
    return found;
}

bool hasLineBreak(QByteArrayView text)
{
    return text.contains('\n') || text.contains('\r');
}

// New lines follow the file's first line ending.
QByteArray lineEnding(QByteArrayView content)
{
    const qsizetype newline = content.indexOf('\n');
    return newline > 0 && content[newline - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

} // namespace

bool IniText::isStorable(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const QByteArrayView name = trimmed(key);
    return !name.isEmpty() && !name.contains('=') && !name.startsWith(';') && !name.startsWith('#')
        && !name.startsWith('[') && !section.contains(']') && !hasLineBreak(section) && !hasLineBreak(key)
        && !hasLineBreak(value);
}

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
    const QByteArray eol = lineEnding(content);
    const Location found = locate(content, trimmed(section), trimmed(key));
    QByteArray result = content;
    if (found.keyFound)
        return result.replace(found.key.begin, found.key.end - found.key.begin, entry);
    if (found.sectionFound && found.anchor.next == found.anchor.end) // the last line, without a line ending
        return result.insert(found.anchor.end, eol + entry);
    if (found.sectionFound)
        return result.insert(found.anchor.next, entry + eol);
    if (result.size() > bodyStart(content) && !result.endsWith('\n'))
        result += eol;
    return result + '[' + trimmed(section).toByteArray() + ']' + eol + entry + eol;
}
