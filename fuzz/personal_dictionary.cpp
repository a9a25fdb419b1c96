// Feeds arbitrary bytes to the personal word list reader. Whatever it accepts must write
// back to a list that reads the same, and survive adding and removing a word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hebrew/DictionaryPersonal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<qel::PersonalEntry> entries;
    std::string error;
    if (!qel::ParsePersonalList(bytes, "MyDICO.txt", entries, error)) {
        if (error.rfind("MyDICO.txt:", 0) != 0) std::abort();  // every fault names its line
        return 0;
    }
    // Headwords or words holding a line break cannot be written back; the reader never
    // makes such entries.
    const std::string written = qel::FormatPersonalList(entries);
    std::vector<qel::PersonalEntry> again;
    if (!qel::ParsePersonalList(written, "MyDICO.txt", again, error)) std::abort();
    if (qel::FormatPersonalList(again) != written) std::abort();

    const std::string headword = entries.empty() ? std::string("word") : entries.front().Headword;
    qel::PersonalAdd(again, headword, "\xE0\xE1\xE2", "noun");
    if (qel::PersonalLookup(again, headword).EntryCount < 1) std::abort();
    qel::PersonalRemove(again, headword, "\xE0\xE1\xE2");
    (void)qel::PersonalLookup(again, headword);
    return 0;
}
