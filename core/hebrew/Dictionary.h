// The main dictionary: an English -> Hebrew word list encrypted like the corpus, with an
// index for starting a lookup near the word.
//
//   DICO.QELBc  the encrypted text (CorpusCipher.h, key slot 0), entries sorted by headword:
//               a headword line "light" CR LF, then a translation line of NUL-separated
//               items ended by CR LF: Hebrew words (Windows-1255, reading order), each
//               followed by its part-of-speech mark, an item starting with ')'.
//   DICO.IDX    one record per 8000-byte chunk boundary: Int32 length + headword bytes,
//               then the 16 ciphertext bytes before the boundary. A lookup for a word greater
//               than the headword of record k can start decrypting at chunk k.
//
// Headwords and Hebrew words are compared case-insensitively: both sides upper-cased
// ('a'..'z' only), then byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/BookSwitch.h"
#include "corpus/QEL_const.h"

namespace qel {

inline constexpr const char* kDictionaryFile = "DICO.QELBc";
inline constexpr const char* kDictionaryIndexFile = "DICO.IDX";

// The Hebrew words of one headword: entries 1..EntryCount (element 0 unused). A word without
// a part-of-speech mark has an empty WordTypes entry.
struct T_DICO_HE {
    std::int32_t EntryCount = 0;
    std::vector<std::string> HebrewWords = std::vector<std::string>(1);
    std::vector<std::string> WordTypes = std::vector<std::string>(1);
};

std::string UpperCased(std::string_view s);
// <0, 0, >0 as UpperCased(a) compares with UpperCased(b), byte by byte (unsigned).
int CompareUpper(std::string_view a, std::string_view b);

// The type name of a part-of-speech mark as shown (after the display reversal of its stored
// bytes): "verb", "noun", ..., or "N/A" for anything else.
std::string TypeNameOfMark(std::string_view mark);
// The stored bytes of the mark for a type name; empty for a name without a mark.
std::string StoredMarkOfType(std::string_view typeName);

// --- Building -----------------------------------------------------------------------

struct DictionaryWord {
    std::string Hebrew;  // Windows-1255 letters, reading order, final forms as written
    std::string Type;    // "noun", "verb", ...
};

struct DictionaryEntry {
    std::string Headword;
    std::vector<DictionaryWord> Words;
};

// Reads the source table (UTF-8, "HEADWORD<TAB>HEBREW<TAB>TYPE" a line). Lines of one
// headword (compared case-insensitively) are gathered into one entry, under the spelling of
// its first line; entries come out sorted by headword, words in table order. Errors are
// "file:line: what is wrong".
[[nodiscard]] bool ParseDictionaryTable(std::string_view bytes, const std::string& fileName,
                                        std::vector<DictionaryEntry>& entries, std::string& error);

// The decrypted text of the entries; headwordOffsets gets the byte offset of each entry's
// headword line.
std::string DictionaryPlaintext(const std::vector<DictionaryEntry>& entries,
                                std::vector<std::int64_t>& headwordOffsets);

struct DictionaryIndexRecord {
    std::string Headword;
    ChainBlock Chain{};
};

// Record k (at [k - 1]) names the headword whose line holds byte 8000 * k - 1, the last one
// a lookup starting at chunk k could miss, with the chaining value for chunk k.
std::vector<DictionaryIndexRecord> DictionaryIndexOf(
    const std::vector<DictionaryEntry>& entries, const std::vector<std::int64_t>& headwordOffsets,
    std::string_view ciphertext);

std::string FormatDictionaryIndex(const std::vector<DictionaryIndexRecord>& index);
[[nodiscard]] bool ParseDictionaryIndex(std::string_view bytes, const std::string& fileName,
                                        std::vector<DictionaryIndexRecord>& index,
                                        std::string& error);

// Encrypts the entries with key and makes the index.
[[nodiscard]] bool EncryptDictionary(const std::vector<DictionaryEntry>& entries,
                                     const TextKey& key, std::string& ciphertext,
                                     std::string& indexBytes, std::string& error);

// Reads tablePath and writes DICO.QELBc and DICO.IDX into dataRoot's dictionaries directory
// (key slot 0 of keys); also writes an empty personal list when there is none, so that
// words can be added to it. entryCount gets the number of headwords. A table without a
// headword is refused. The pair is replaced as a book's files are (BookSwitch.h): wherever
// the build stops, readers find the old pair or the new one; hook is for tests.
[[nodiscard]] bool BuildDictionary(const std::string& tablePath, const TextKeySet& keys,
                                   const std::string& dataRoot, std::string& error,
                                   std::size_t* entryCount = nullptr,
                                   const BuildStepHook& hook = {});

// --- Lookup -------------------------------------------------------------------------

// Where a lookup starts: chunk k and the chaining value before it.
struct DictionaryStart {
    std::int64_t Chunk = 0;
    ChainBlock Chain{};
};

// Passes the records whose headword is smaller than word; k = the number passed, with the
// chaining value of the last record passed (initialChain when none).
DictionaryStart IndexLookup(const std::vector<DictionaryIndexRecord>& index, std::string_view word,
                            const ChainBlock& initialChain);

struct DictionaryMatch {
    bool Found = false;
    T_DICO_HE Words;
    std::string Spelling;  // the headword as the dictionary writes it
};

// Scans the encrypted text from start for word. A lookup that starts inside a headword line
// skips it. Fails only when the cipher fails.
[[nodiscard]] bool DictionaryLookup(const TextKey& key, std::string_view ciphertext,
                                    const DictionaryStart& start, std::string_view word,
                                    DictionaryMatch& match, std::string& error);

// The two files, read whole and checked against each other.
struct MainDictionary {
    std::string Ciphertext;
    std::vector<DictionaryIndexRecord> Index;
    TextKey Key{};
    ChainBlock InitialChain{};
};

// Reads DICO.QELBc and DICO.IDX of dictionariesDir (ending with '/'), from where a build
// that was stopped put them (BookSwitch.h). A missing file, a malformed index or an index of
// another text is an error naming the file.
[[nodiscard]] bool LoadMainDictionary(const std::string& dictionariesDir, const TextKey& key,
                                      MainDictionary& dictionary, std::string& error);

// IndexLookup, then DictionaryLookup.
[[nodiscard]] bool LookupWord(const MainDictionary& dictionary, std::string_view word,
                              DictionaryMatch& match, std::string& error);

// --- Both ways ---------------------------------------------------------------------
// Every Hebrew word of the main dictionary with its part of speech and the English headwords
// that give it: a Hebrew word finds its English words, and each Hebrew word listed for an
// English one shows its other English words, so that words of one headword can be told apart.

struct GlossEntry {
    std::string Hebrew;                // as the dictionary writes it (reading order)
    std::string Mark;                  // its part-of-speech mark as stored, or empty
    std::string Letters;               // the letters alone, in their normal forms
    std::vector<std::string> English;  // the headwords, in dictionary order
};

struct DictionaryGlossary {
    std::vector<GlossEntry> Entries;  // by Letters, then Hebrew, then Mark
};

// Reads the whole main dictionary once. Fails only when the cipher fails.
[[nodiscard]] bool ReadGlossary(const MainDictionary& dictionary, DictionaryGlossary& glossary,
                                std::string& error);

// The entries whose letters are those of hebrew (final and normal forms alike; anything but
// letters ignored), each part of speech and spelling once.
std::vector<const GlossEntry*> HebrewLookup(const DictionaryGlossary& glossary,
                                            std::string_view hebrew);

// The entry of one word and mark exactly as the dictionary writes them; null when none.
const GlossEntry* GlossOf(const DictionaryGlossary& glossary, std::string_view hebrew,
                          std::string_view mark);

// The entry's English words but headword (compared case-insensitively), joined by ", ".
std::string GlossText(const GlossEntry& entry, std::string_view headword);

}  // namespace qel
