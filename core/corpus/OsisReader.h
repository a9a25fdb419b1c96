// Reading the Hebrew text of OSIS XML files (one book a file) into a source book.
#pragma once

#include <string>
#include <string_view>

#include "corpus/BookBuilder.h"

namespace qel {

// Reads every OSIS book file of a folder: the books of the Hebrew Bible in their canonical
// order under their English names (Genesis, 1_Samuel, ...), then any other book files in file
// name order under their OSIS book name. Files whose root is not <osis> are skipped.
// Each <verse osisID="B.C.V"> gives one verse: the letters of its <w> words (everything else
// of a word dropped), words separated by one space, <seg type="x-maqqef"> as the maqaf
// joining two words; anything inside <note> (read variants, remarks) and every other <seg> is
// left out. Elements may nest to any depth. Errors name the file.
[[nodiscard]] bool ReadOsisFolder(const std::string& folder, SourceBook& book, std::string& error);

// One book file's bytes, appended to book under bookName; what ReadOsisFolder does for each
// file, except that a document whose root is not <osis> is an error here.
[[nodiscard]] bool ParseOsisBook(std::string_view xml, const std::string& fileName,
                                 const std::string& bookName, SourceBook& book, std::string& error);

}  // namespace qel
