#include "QEL_Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>
#include <algorithm>

namespace qelui {

namespace {

QString FromU16(const std::u16string& ws) {
    return QString(reinterpret_cast<const QChar*>(ws.data()), static_cast<qsizetype>(ws.size()));
}

std::u16string ToU16(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                          static_cast<std::size_t>(s.size()));
}

}  // namespace

void CopyWideText(const std::u16string& ws) {
    QGuiApplication::clipboard()->setText(FromU16(ws));
}

std::u16string DecodeEightBitText(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return ToU16(text);
    std::u16string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes)
        out.push_back(b >= 0xE0 && b <= 0xFA ? static_cast<char16_t>(0x05D0 + (b - 0xE0))
                                             : static_cast<char16_t>(b));
    return out;
}

std::u16string PasteWideText(bool reverse) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    std::u16string out;
    if (data) {
        if (data->hasText() && !data->text().isEmpty()) {
            out = ToU16(data->text());
        } else {
            // An 8-bit program may offer its text only under a charset-qualified plain-text
            // format that Qt does not decode.
            for (const QString& format : data->formats()) {
                if (!format.startsWith(QStringLiteral("text/plain"))) continue;
                const QByteArray raw = data->data(format);
                if (raw.isEmpty()) continue;
                out = DecodeEightBitText(raw.toStdString());
                break;
            }
        }
    }
    while (!out.empty() && out.back() == u'\0') out.pop_back();
    // The toolkit reads an 8-bit program's text as Latin-1, which turns Windows-1255 letters
    // into accented Latin ones; without a single Hebrew character, read them back as Hebrew.
    const bool hasHebrew =
        std::any_of(out.begin(), out.end(), [](char16_t c) { return c >= 0x0590 && c <= 0x05FF; });
    if (!hasHebrew)
        for (char16_t& c : out)
            if (c >= 0xE0 && c <= 0xFA) c = static_cast<char16_t>(0x05D0 + (c - 0xE0));
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace qelui
