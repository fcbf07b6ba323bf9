#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The text of an INI file. Names match without regard to ASCII case, blanks
// trimmed; ';' and '#' start comments. A change touches one line and keeps
// every other byte, which QSettings does not (it drops comments, reorders).
namespace IniText {

// The value of key in section; empty when either is missing.
QByteArray valueIn(const QByteArray &content, const QByteArray &section, const QByteArray &key);

// Replaces the first such key of the first such section, or appends key or section; unchanged
// where the text would read back otherwise: as a comment, a header, another key, a line break.
QByteArray withValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
                     const QByteArray &value);

} // namespace IniText
