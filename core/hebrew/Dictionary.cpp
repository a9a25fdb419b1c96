/*
 * Builds, stores and searches an encrypted English-to-Hebrew dictionary. The build parses a
 * tab-separated table into entries kept sorted by headword without regard to case. It lays them
 * out as plaintext, encrypts it, and records for each chunk boundary the headword in force there
 * and the chaining value. A lookup uses that index to pick the chunk to start from, decrypts
 * forward one chunk at a time, and lets LookupScanner read headword lines until it meets or passes
 * the word. ReadGlossary decrypts the whole text once and inverts it into a list keyed by Hebrew
 * words, sorted for binary search.
 */
#include "hebrew/Dictionary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

#include "corpus/Alphabet.h"
#include "corpus/BookSwitch.h"
#include "corpus/CorpusCipher.h"
#include "corpus/DataRoot.h"
#include "corpus/FileIO.h"
#include "corpus/Lines.h"
#include "corpus/VerseTable.h"
#include "hebrew/DictionaryPersonal.h"

namespace qel {

namespace {

// The marks as the window compares them (after the display reversal); the file stores each
// reversed, so that it starts with ')'.
struct MarkName {
    // The mark as the window compares it; StoredMarkOfType reverses it into the form kept in the
    // file.
    const char* Mark;
    const char* Name;
};
// Searched linearly both ways: by mark in TypeNameOfMark and by name in StoredMarkOfType, which
// returns the first match.
constexpr std::array<MarkName, 10> kMarks{{
    {"(\x27\xF4)", "verb"},
    {"(\xF4\x22\xE4\xFA)", "adverb"},
    {"(\x27\xFA)", "adjective"},
    {"(\xF2\x22\xF9)", "noun"},
    {"(\xE2\x22\xEE)", "pronoun"},
    {"(\xF7\x22\xEE)", "interjection"},
    {"(\xE9\x22\xEE)", "preposition"},
    {"(\x27\xE3\xE9\xF7)", "prefix"},
    {"(\xE7\x22\xEE)", "conjunction"},
    {"(\x27\xEE\xE5\xE9\xF1)", "suffix"},
}};

constexpr char kCR = '\r';
constexpr char kLF = '\n';

bool IsLatinLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Blanks and the signs a headword or an item may hold besides its letters.
bool IsSign(unsigned char c) {
    // Only these signs may follow the first letter of a headword; in TranslationStep they are also
    // kept inside items, which is how the quote and parenthesis bytes of the marks survive.
    return c == ' ' || c == '!' || c == '"' || c == '\'' || c == '(' || c == ')' || c == '-' ||
           c == '.' || c == ',';
}

int HebrewLetterCount(std::string_view s) {
    return static_cast<int>(std::count_if(
        s.begin(), s.end(), [](char c) { return IsHebrewLetter(static_cast<std::uint8_t>(c)); }));
}

// Little-endian whatever the host byte order; GetInt32 reads the same layout back.
void PutInt32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// No bounds check here: the caller has to make sure four bytes remain at at, as
// ParseDictionaryIndex does before each call.
std::int32_t GetInt32(std::string_view bytes, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// Algorithm of a lookup over the decrypted bytes, fed in pieces.
class LookupScanner {
public:
    // The word is upper-cased once here, so each headword costs a single UpperCased call.
    // skipFirstLine discards every byte up to and including the first CR.
    LookupScanner(std::string_view word, bool skipFirstLine, DictionaryMatch& match)
        : word_(UpperCased(word)), skipping_(skipFirstLine), match_(match) {}
    // Reads every entry instead of one: each headword with its words goes to onEntry.
    LookupScanner(DictionaryMatch& match, std::function<void(const DictionaryMatch&)> onEntry)
        : skipping_(false), match_(match), onEntry_(std::move(onEntry)) {}

    // Feeds bytes; true once the lookup has ended (found or passed the word).
    bool Feed(std::string_view bytes) {
        // All the state lives in members, so a headword or an item cut between two pieces
        // continues where the previous Feed stopped.
        for (const char ch : bytes) {
            if (Step(static_cast<unsigned char>(ch))) return true;
        }
        return false;
    }

private:
    // While skipping, the CR that ends the partial line is consumed too; the LF after it reaches
    // KeyStep, which ignores it.
    bool Step(unsigned char c) {
        if (skipping_) {
            skipping_ = c != kCR;
            return false;
        }
        return translating_ ? TranslationStep(c) : KeyStep(c);
    }

    // Latin letters start or extend a headword. A Hebrew letter or a zero byte shows that this is
    // a translation line that is not being read, so the key is dropped. A CR ends the line, and LF
    // or other bytes are ignored.
    bool KeyStep(unsigned char c) {
        if (IsLatinLetter(c)) {
            inHeadword_ = true;
            key_.push_back(static_cast<char>(c));
        } else if (IsHebrewLetter(c) || c == 0) {
            inHeadword_ = false;
            key_.clear();
        } else if (c == kCR) {
            // In reading-every-entry mode each headword line opens its entry without a comparison,
            // and match_ is reset so that the words of the previous entry do not carry over.
            if (inHeadword_ && onEntry_) {
                match_ = DictionaryMatch{};
                translating_ = true;
                match_.Spelling = key_;
            } else if (inHeadword_) {
                // Headwords are stored in ascending upper-case order, so the first greater
                // headword proves the word is absent and the scan stops. For example, looking for
                // "CAT" stops at "Cave".
                const int order = UpperCased(key_).compare(word_);
                if (order == 0) {
                    translating_ = true;
                    match_.Spelling = key_;
                } else if (order > 0) {
                    return true;
                }
            }
            inHeadword_ = false;
            key_.clear();
        } else if (inHeadword_ && IsSign(c)) {
            key_.push_back(static_cast<char>(c));
        }
        return false;
    }

    // Hebrew letters and signs build the current item. A zero byte or a CR closes it, and the LF
    // after a headword's CR reaches this step and is ignored. The CR at the end of the translation
    // line ends the entry: a single lookup stops there, while reading every entry hands it to
    // onEntry_ and goes back to headword lines.
    bool TranslationStep(unsigned char c) {
        if (IsHebrewLetter(c) || IsSign(c)) {
            item_.push_back(static_cast<char>(c));
            return false;
        }
        if (c != 0 && c != kCR) return false;
        StoreItem();
        if (c != kCR) return false;
        match_.Found = true;
        if (!onEntry_) return true;
        onEntry_(match_);
        translating_ = false;
        return false;
    }

    // Items alternate between a word and its mark, and a mark starts with ')' because the file
    // keeps it reversed. The mark goes into the slot at EntryCount, the 1-based position of the
    // word stored last, which is the position ReadGlossary reads it from. A mark with no word
    // before it is dropped.
    void StoreItem() {
        T_DICO_HE& words = match_.Words;
        if (!item_.empty() && item_.front() == ')') {
            if (words.EntryCount > 0) {
                words.WordTypes[static_cast<std::size_t>(words.EntryCount)] = item_;
                // Marks also follow fragments too short to be words; those go again.
                if (HebrewLetterCount(words.HebrewWords.back()) < 3) {
                    words.HebrewWords.pop_back();
                    words.WordTypes.pop_back();
                    --words.EntryCount;
                }
            }
        } else if (!item_.empty()) {
            words.HebrewWords.push_back(item_);
            words.WordTypes.emplace_back();
            ++words.EntryCount;
        }
        item_.clear();
    }

    // The sought word, upper-cased; it stays empty in the mode that reads every entry, where it is
    // never compared.
    std::string word_;
    bool skipping_;
    DictionaryMatch& match_;
    // True from the CR of the headword being read until the CR that closes its translation line;
    // it routes bytes to TranslationStep.
    bool translating_ = false;
    bool inHeadword_ = false;
    // The headword letters and signs gathered since the line began; a Hebrew byte or a zero byte
    // clears them.
    std::string key_;
    std::string item_;
    std::function<void(const DictionaryMatch&)> onEntry_;
};

// The letters of a Hebrew word in their normal forms, everything else left out.
std::string LetterKey(std::string_view hebrew) {
    std::string key;
    for (const char ch : hebrew) {
        const auto b = static_cast<std::uint8_t>(ch);
        // Folding to the normal forms makes a word spelled with a final letter and the same word
        // spelled with the normal letter share one key.
        if (IsHebrewLetter(b)) key.push_back(static_cast<char>(ToNormalForm(b)));
    }
    return key;
}

// Letters come first so that all entries with one letter key sit next to each other, which
// HebrewLookup relies on; Hebrew and Mark then order the entries inside that group for GlossOf.
bool GlossBefore(const GlossEntry& a, const GlossEntry& b) {
    return std::tie(a.Letters, a.Hebrew, a.Mark) < std::tie(b.Letters, b.Hebrew, b.Mark);
}

}  // namespace

// Only ASCII letters change, so Windows-1255 Hebrew bytes and the signs pass through as they are.
std::string UpperCased(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

int CompareUpper(std::string_view a, std::string_view b) {
    return UpperCased(a).compare(UpperCased(b));
}

std::string TypeNameOfMark(std::string_view mark) {
    for (const MarkName& m : kMarks) {
        if (mark == m.Mark) return m.Name;
    }
    // Any mark not in kMarks, including an empty one, is shown under this name.
    return "N/A";
}

std::string StoredMarkOfType(std::string_view typeName) {
    for (const MarkName& m : kMarks) {
        if (typeName == m.Name) return ReverseText(m.Mark);
    }
    // The empty result doubles as the parser's test that a part-of-speech name is known.
    return {};
}

// --- Building -----------------------------------------------------------------------

bool ParseDictionaryTable(std::string_view bytes, const std::string& fileName,
                          std::vector<DictionaryEntry>& entries, std::string& error) {
    // The result goes into out and is moved into entries only at the end, so a failing line leaves
    // the caller's vector as it was.
    std::vector<DictionaryEntry> out;
    const std::vector<std::string_view> lines = SplitLines(bytes);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (line.empty()) continue;
        const std::string where = fileName + ":" + std::to_string(n + 1) + ": ";
        const std::size_t tab1 = line.find('\t');
        // The line must hold exactly two tabs: a missing second tab or any third tab fails the
        // same check.
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos) {
            error = where + "expected HEADWORD<TAB>HEBREW<TAB>TYPE";
            return false;
        }
        const std::string_view headword = line.substr(0, tab1);
        const std::string_view hebrewUtf8 = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string_view type = line.substr(tab2 + 1);
        if (headword.empty() || !IsLatinLetter(static_cast<unsigned char>(headword.front())) ||
            !std::all_of(headword.begin(), headword.end(), [](char c) {
                return IsLatinLetter(static_cast<unsigned char>(c)) ||
                       IsSign(static_cast<unsigned char>(c));
            })) {
            error = where + "the headword \"" + std::string(headword) +
                    "\" must start with a Latin letter and hold only letters, blanks and ! \" ' "
                    "( ) - . ,";
            return false;
        }
        std::string hebrew;
        char32_t bad = 0;
        if (!Utf8HebrewToWindows1255(hebrewUtf8, hebrew, bad) || hebrew.empty() ||
            !std::all_of(hebrew.begin(), hebrew.end(),
                         [](char c) { return IsHebrewLetter(static_cast<std::uint8_t>(c)); })) {
            error = where + "the Hebrew word must hold Hebrew letters only";
            return false;
        }
        if (StoredMarkOfType(type).empty()) {
            error = where + "unknown part of speech \"" + std::string(type) + "\"";
            return false;
        }
        DictionaryWord word{std::move(hebrew), std::string(type)};
        // Entries are kept sorted as they are read, comparing without case. A later line whose
        // headword differs only in case adds its word to the entry already there, keeping the
        // first spelling, and words within an entry stay in table order.
        auto at = std::lower_bound(out.begin(), out.end(), headword,
                                   [](const DictionaryEntry& e, std::string_view h) {
                                       return CompareUpper(e.Headword, h) < 0;
                                   });
        if (at != out.end() && CompareUpper(at->Headword, headword) == 0) {
            at->Words.push_back(std::move(word));
        } else {
            DictionaryEntry entry{std::string(headword), {}};
            entry.Words.push_back(std::move(word));
            out.insert(at, std::move(entry));
        }
    }
    entries = std::move(out);
    return true;
}

std::string DictionaryPlaintext(const std::vector<DictionaryEntry>& entries,
                                std::vector<std::int64_t>& headwordOffsets) {
    // Layout of one entry: the headword, CR LF, then word, zero byte and stored mark for each
    // word, with a zero byte between words, then CR LF. For example, "Go" with two words gives
    // "Go\r\nW1\0M1\0W2\0M2\r\n".
    std::string text;
    headwordOffsets.clear();
    for (const DictionaryEntry& e : entries) {
        headwordOffsets.push_back(static_cast<std::int64_t>(text.size()));
        text += e.Headword;
        text += "\r\n";
        for (std::size_t i = 0; i < e.Words.size(); ++i) {
            if (i > 0) text.push_back('\0');
            text += e.Words[i].Hebrew;
            text.push_back('\0');
            text += StoredMarkOfType(e.Words[i].Type);
        }
        text += "\r\n";
    }
    return text;
}

std::vector<DictionaryIndexRecord> DictionaryIndexOf(
    const std::vector<DictionaryEntry>& entries, const std::vector<std::int64_t>& headwordOffsets,
    std::string_view ciphertext) {
    const std::vector<ChainBlock> chains = ChunkIndexOf(ciphertext);
    std::vector<DictionaryIndexRecord> index;
    index.reserve(chains.size());
    std::size_t entry = 0;
    // Record k belongs to the boundary at k * kChunkSize. It names the last entry whose headword
    // begins before that boundary and carries chains[k - 1] as its chaining value, so any later
    // headword starts at or after the boundary.
    for (std::size_t k = 1; k <= chains.size(); ++k) {
        const auto boundary = static_cast<std::int64_t>(k) * kChunkSize;
        while (entry + 1 < headwordOffsets.size() && headwordOffsets[entry + 1] < boundary) ++entry;
        index.push_back({entries.empty() ? std::string() : entries[entry].Headword, chains[k - 1]});
    }
    return index;
}

std::string FormatDictionaryIndex(const std::vector<DictionaryIndexRecord>& index) {
    std::string out;
    // One record is a 4-byte little-endian length, the headword bytes and the 16-byte chaining
    // value; a headword "Go" takes 4 + 2 + 16 = 22 bytes.
    for (const DictionaryIndexRecord& r : index) {
        PutInt32(out, static_cast<std::int32_t>(r.Headword.size()));
        out += r.Headword;
        out.append(reinterpret_cast<const char*>(r.Chain.data()), r.Chain.size());
    }
    return out;
}

bool ParseDictionaryIndex(std::string_view bytes, const std::string& fileName,
                          std::vector<DictionaryIndexRecord>& index, std::string& error) {
    std::vector<DictionaryIndexRecord> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string where = fileName + ": record " + std::to_string(out.size() + 1) +
                                  " (byte " + std::to_string(at) + ")";
        if (bytes.size() - at < 4) {
            error = where + " is cut short";
            return false;
        }
        const std::int32_t length = GetInt32(bytes, at);
        at += 4;
        // A negative length and a length whose headword plus chaining value would run past the end
        // are refused alike; comparing against the bytes left avoids adding to the read position.
        if (length < 0 || static_cast<std::size_t>(length) + 16 > bytes.size() - at) {
            error = where + ": headword length " + std::to_string(length) +
                    " runs past the end of the file";
            return false;
        }
        DictionaryIndexRecord r;
        r.Headword = std::string(bytes.substr(at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
        std::memcpy(r.Chain.data(), bytes.data() + at, 16);
        at += 16;
        out.push_back(std::move(r));
    }
    index = std::move(out);
    return true;
}

bool EncryptDictionary(const std::vector<DictionaryEntry>& entries, const TextKey& key,
                       std::string& ciphertext, std::string& indexBytes, std::string& error) {
    std::vector<std::int64_t> offsets;
    const std::string plaintext = DictionaryPlaintext(entries, offsets);
    if (!EncryptText(key, plaintext, ciphertext, error)) return false;
    indexBytes = FormatDictionaryIndex(DictionaryIndexOf(entries, offsets, ciphertext));
    return true;
}

bool BuildDictionary(const std::string& tablePath, const TextKeySet& keys,
                     const std::string& dataRoot, std::string& error, std::size_t* entryCount,
                     const BuildStepHook& hook) {
    std::string table;
    std::vector<DictionaryEntry> entries;
    if (!ReadWholeFile(tablePath, table, error) ||
        !ParseDictionaryTable(table, tablePath, entries, error)) {
        return false;
    }
    // Refusing an empty table here stops the build before any file is written.
    if (entries.empty()) {
        error = tablePath + ": no headword; the dictionary is left as it was";
        return false;
    }
    std::string ciphertext, index;
    // The dictionary is always encrypted with the first key of the set.
    if (!EncryptDictionary(entries, keys[0], ciphertext, index, error)) return false;
    const std::string dir = DataDirectoriesOf(dataRoot).Dictionaries;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The text and its index are put in place as a book's files are (BookSwitch.h), so that
    // readers find both old or both new wherever the build stops.
    const BuildLock lock(dir);
    if (!lock.Locked()) {
        error = lock.Error();
        return false;
    }
    std::string folder;
    if (!FinishStoppedBuilds(dir, error) || !MakeBuildFolder(dir, folder, error)) return false;
    const std::string build = dir + folder + "/";
    if (!WriteFileAtomic(build + kDictionaryFile, ciphertext, error, false) ||
        !WriteFileAtomic(build + kDictionaryIndexFile, index, error, false)) {
        // A failed write removes the unfinished build folder, and the committed pair is left as it
        // was.
        std::filesystem::remove_all(build, ec);
        return false;
    }
    if (!CommitBuildFolder(dir, folder, hook, error)) return false;
    // The personal list is created empty after the commit, and only when it is missing, so an
    // existing list is never overwritten by a rebuild.
    const std::string personal = dir + kPersonalListFile;
    if (!std::filesystem::exists(personal, ec) && !WriteFileAtomic(personal, {}, error)) {
        return false;
    }
    if (entryCount != nullptr) *entryCount = entries.size();
    return true;
}

// --- Lookup -------------------------------------------------------------------------

DictionaryStart IndexLookup(const std::vector<DictionaryIndexRecord>& index, std::string_view word,
                            const ChainBlock& initialChain) {
    // The start is the count of index records whose headword is below the word, with the chaining
    // value of the last such record. For example, with records "Apple" then "Dog", looking up
    // "Bee" starts at chunk 1 with Apple's chain. No record below the word means chunk 0 with the
    // initial chain.
    DictionaryStart start{0, initialChain};
    const std::string upper = UpperCased(word);
    for (const DictionaryIndexRecord& r : index) {
        // The records ascend as the entries do, so the first one that is not below the word ends
        // the scan.
        if (UpperCased(r.Headword).compare(upper) >= 0) break;
        ++start.Chunk;
        start.Chain = r.Chain;
    }
    return start;
}

bool DictionaryLookup(const TextKey& key, std::string_view ciphertext, const DictionaryStart& start,
                      std::string_view word, DictionaryMatch& match, std::string& error) {
    // match is reset first; a start past the end returns success with nothing found.
    match = DictionaryMatch{};
    const auto size = static_cast<std::int64_t>(ciphertext.size());
    std::int64_t at = start.Chunk * kChunkSize;
    if (start.Chunk < 0 || at > size) return true;
    // A chunk that starts inside a line starts inside a headword or its translations: that
    // line belongs to a headword the index says is smaller than the word.
    bool skipFirstLine = false;
    if (at > 0) {
        std::string before;
        ChainBlock chain{};
        // The 16 bytes just before the chunk are decrypted with the ciphertext block before them
        // as their chaining value, only to look at the last plaintext byte.
        std::memcpy(chain.data(), ciphertext.data() + at - 32, 16);
        if (!DecryptStretch(key, chain, ciphertext.substr(static_cast<std::size_t>(at - 16), 16),
                            before, error)) {
            return false;
        }
        skipFirstLine = before.back() != kCR && before.back() != kLF;
    }
    LookupScanner scanner(word, skipFirstLine, match);
    ChainBlock chain = start.Chain;
    std::string plain;
    while (at < size) {
        const std::int64_t n = std::min(kChunkSize, size - at);
        plain.clear();
        const std::string_view piece =
            ciphertext.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
        if (!DecryptStretch(key, chain, piece, plain, error)) return false;
        if (scanner.Feed(plain)) break;
        // The last 16 ciphertext bytes of this piece become the chaining value for the next piece.
        if (n >= 16) std::memcpy(chain.data(), piece.data() + n - 16, 16);
        at += n;
    }
    // A scan that ends without a closing CR could leave a half-read spelling or words behind;
    // these are cleared, so Found alone tells the caller whether anything was matched.
    if (!match.Found) {
        match.Words = T_DICO_HE{};
        match.Spelling.clear();
    }
    return true;
}

bool LoadMainDictionary(const std::string& dictionariesDir, const TextKey& key,
                        MainDictionary& dictionary, std::string& error) {
    MainDictionary d;
    const std::string textPath = dictionariesDir + kDictionaryFile;
    const std::string indexPath = dictionariesDir + kDictionaryIndexFile;
    std::string indexBytes;
    // Both files from one build of the pair.
    const bool read = ReadOneBuild(
        dictionariesDir,
        [&](std::string& readError) {
            return ReadBookFile(dictionariesDir, kDictionaryFile, d.Ciphertext, readError) &&
                   ReadBookFile(dictionariesDir, kDictionaryIndexFile, indexBytes, readError);
        },
        error);
    if (!read || !ParseDictionaryIndex(indexBytes, indexPath, d.Index, error) ||
        !InitialChainingValue(key, d.InitialChain, error)) {
        return false;
    }
    // The chaining values are computed again from the text and compared with each index record; a
    // count or value mismatch means the two files do not belong together, and the lookup would
    // start at the wrong places.
    const std::vector<ChainBlock> chains = ChunkIndexOf(d.Ciphertext);
    bool same = chains.size() == d.Index.size();
    for (std::size_t k = 0; same && k < chains.size(); ++k) same = chains[k] == d.Index[k].Chain;
    if (!same) {
        error = indexPath + ": does not belong to " + textPath + " (" +
                std::to_string(d.Index.size()) + " records for " + std::to_string(chains.size()) +
                " chunk boundaries, or other chaining values)";
        return false;
    }
    // The key is stored and the result moved out only after every check has passed, so a failing
    // load leaves dictionary untouched.
    d.Key = key;
    dictionary = std::move(d);
    return true;
}

bool LookupWord(const MainDictionary& dictionary, std::string_view word, DictionaryMatch& match,
                std::string& error) {
    const DictionaryStart start = IndexLookup(dictionary.Index, word, dictionary.InitialChain);
    return DictionaryLookup(dictionary.Key, dictionary.Ciphertext, start, word, match, error);
}

// --- Both ways ---------------------------------------------------------------------

bool ReadGlossary(const MainDictionary& dictionary, DictionaryGlossary& glossary,
                  std::string& error) {
    std::string plain;
    // The whole text is decrypted from the initial chain in one piece and scanned in the mode that
    // reads every entry.
    if (!DecryptStretch(dictionary.Key, dictionary.InitialChain, dictionary.Ciphertext, plain,
                        error)) {
        return false;
    }
    std::map<std::tuple<std::string, std::string>, std::vector<std::string>> english;
    DictionaryMatch entry;
    LookupScanner scanner(entry, [&](const DictionaryMatch& m) {
        for (int i = 1; i <= m.Words.EntryCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            std::vector<std::string>& words =
                english[{m.Words.HebrewWords[at], m.Words.WordTypes[at]}];
            // Headwords arrive in sorted order, so a headword that lists the same word with the
            // same mark twice appears next to itself and is recorded once.
            if (words.empty() || words.back() != m.Spelling) words.push_back(m.Spelling);
        }
    });
    (void)scanner.Feed(plain);
    DictionaryGlossary g;
    g.Entries.reserve(english.size());
    for (auto& [word, headwords] : english) {
        GlossEntry e;
        e.Hebrew = std::get<0>(word);
        e.Mark = std::get<1>(word);
        e.Letters = LetterKey(e.Hebrew);
        e.English = std::move(headwords);
        g.Entries.push_back(std::move(e));
    }
    // The map is ordered by Hebrew spelling, but the glossary needs letter-key order, so it is
    // sorted again.
    std::sort(g.Entries.begin(), g.Entries.end(), GlossBefore);
    glossary = std::move(g);
    return true;
}

std::vector<const GlossEntry*> HebrewLookup(const DictionaryGlossary& glossary,
                                            std::string_view hebrew) {
    GlossEntry probe;
    probe.Letters = LetterKey(hebrew);
    std::vector<const GlossEntry*> found;
    if (probe.Letters.empty()) return found;
    // The comparator looks only at Letters, which agrees with the GlossBefore order, so every
    // entry with the probe's letters lies in the range starting here.
    auto it = std::lower_bound(
        glossary.Entries.begin(), glossary.Entries.end(), probe,
        [](const GlossEntry& a, const GlossEntry& b) { return a.Letters < b.Letters; });
    for (; it != glossary.Entries.end() && it->Letters == probe.Letters; ++it)
        found.push_back(&*it);
    return found;
}

const GlossEntry* GlossOf(const DictionaryGlossary& glossary, std::string_view hebrew,
                          std::string_view mark) {
    GlossEntry probe;
    probe.Letters = LetterKey(hebrew);
    probe.Hebrew = hebrew;
    probe.Mark = mark;
    const auto it =
        std::lower_bound(glossary.Entries.begin(), glossary.Entries.end(), probe, GlossBefore);
    // lower_bound returns the first entry that is not smaller, so the Hebrew spelling and the mark
    // must still be checked for an exact match.
    if (it == glossary.Entries.end() || it->Hebrew != hebrew || it->Mark != mark) return nullptr;
    return &*it;
}

std::string GlossText(const GlossEntry& entry, std::string_view headword) {
    std::string text;
    for (const std::string& english : entry.English) {
        // The headword being shown is left out of the list, compared without case; for example,
        // English {"Go", "Walk"} with headword "go" gives "Walk".
        if (CompareUpper(english, headword) == 0) continue;
        if (!text.empty()) text += ", ";
        text += english;
    }
    return text;
}

}  // namespace qel
