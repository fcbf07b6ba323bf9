#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The text of a private-profile (INI) file. Section and key names match
// without regard to ASCII case, blanks trimmed; values compare exactly. Lines
// starting with ';' or '#' are comments. A change touches one line (or adds
// a key or a section) and keeps every other byte: QSettings drops comments
// and reorders keys.
namespace IniText {

// The value of key in section; empty when the section or the key is missing.
QByteArray valueIn(const QByteArray &content, const QByteArray &section, const QByteArray &key);

// Replaces the first such key of the first such section, or appends the key
// to the section, or the section to the text; content as it was when the
// names or the value are not storable.
QByteArray withValue(const QByteArray &content, const QByteArray &section, const QByteArray &key,
                     const QByteArray &value);

// False for names that would read back as something else (a comment, a
// header, another key or section) and for values with a line break.
bool isStorable(QByteArrayView section, QByteArrayView key, QByteArrayView value);

} // namespace IniText
