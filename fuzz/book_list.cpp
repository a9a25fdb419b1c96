// The book list: whatever it accepts is written back byte for byte.
#include "FuzzSupport.h"
#include "corpus/BookFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = qelfuzz::AsBytes(data, size);
    std::vector<std::string> names;
    std::string error;
    if (!qel::ParseBookList(bytes, "X.LST", names, error)) return 0;
    qelfuzz::Require(!names.empty() && names[0].empty() && names.size() - 1 <= 255,
                     "element 0 empty, then at most 255 books");
    qelfuzz::Require(qel::FormatBookList(names) == bytes, "a book list writes back the same");
    return 0;
}
