// Hebrew text on the system clipboard.
#pragma once

#include <string>

namespace qelui {

// Puts ws on the clipboard as plain text.
void CopyWideText(const std::u16string& ws);

// The clipboard's text, reversed when reverse is set; empty when it holds no text. Text put
// there by 8-bit programs is read too: bytes that are not valid UTF-8 are taken as
// Windows-1255, so Hebrew letters survive.
std::u16string PasteWideText(bool reverse);

// Decoding used by PasteWideText for raw clipboard bytes (exposed for tests).
std::u16string DecodeEightBitText(const std::string& bytes);

}  // namespace qelui
