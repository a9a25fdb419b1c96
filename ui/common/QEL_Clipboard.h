// Hebrew text on the system clipboard.
#pragma once

#include <string>

namespace qelui {

// Puts ws on the clipboard as plain text.
void CopyWideText(const std::u16string& ws);

// The clipboard's text, reversed when reverse is set; empty when it holds no text. Text put
// there by 8-bit programs is read too: it is taken as Windows-1255, so Hebrew letters
// survive whether the toolkit hands over raw bytes or decodes them as Latin-1.
std::u16string PasteWideText(bool reverse);

// Decoding used by PasteWideText for raw clipboard bytes (exposed for tests).
std::u16string DecodeEightBitText(const std::string& bytes);

}  // namespace qelui
