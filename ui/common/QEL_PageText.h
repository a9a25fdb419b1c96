// Conversions between the core's strings and Qt's, and the Hebrew font of the pages.
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "corpus/Alphabet.h"

namespace qelui {

inline QString FromU16(const std::u16string& ws) {
    return QString(reinterpret_cast<const QChar*>(ws.data()), static_cast<qsizetype>(ws.size()));
}

inline std::u16string ToU16(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                          static_cast<std::size_t>(s.size()));
}

// Core text that is ASCII or UTF-8 (transliterations, translations, status texts).
inline QString FromStd(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string ToStd(const QString& s) {
    return s.toStdString();
}

// Windows-1255 letters as Unicode Hebrew.
inline QString HebrewText(const std::string& letters) {
    return FromU16(qel::HebrewToWide(letters));
}

// Hebrew on the pages is drawn in "David CLM" (Debian's culmus fonts): a free Hebrew face
// that every install has, so grids and boxes look the same on every machine.
inline QFont HebrewFont(int pixelSize) {
    QFont font(QStringLiteral("David CLM"));
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace qelui
