/*
 * Reads OSIS XML with pugixml and turns each `<verse>` into a reference and a line of letter
 * bytes. ParseDocument walks the document with VisitDescendants, and ReadVerse splits each osisID
 * and builds the text with VerseText and WordLetters. AppendBook checks one file's verses (one
 * book, numbers up to 255, strictly rising order) and appends them under a book number.
 * ReadOsisFolder parses every .xml file of a folder and ranks files by the canon table. Only after
 * every file is appended does it replace the caller's book.
 */
#include "corpus/OsisReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "corpus/Encoding.h"
#include "corpus/FileIO.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// The books of the Hebrew Bible in canonical order: OSIS name and the name the book list uses.
constexpr std::pair<const char*, const char*> kCanon[] = {
    {"Gen", "Genesis"},    {"Exod", "Exodus"},       {"Lev", "Leviticus"},
    {"Num", "Numbers"},    {"Deut", "Deuteronomy"},  {"Josh", "Joshua"},
    {"Judg", "Judges"},    {"1Sam", "1_Samuel"},     {"2Sam", "2_Samuel"},
    {"1Kgs", "1_Kings"},   {"2Kgs", "2_Kings"},      {"Isa", "Isaiah"},
    {"Jer", "Jeremiah"},   {"Ezek", "Ezekiel"},      {"Hos", "Hosea"},
    {"Joel", "Joel"},      {"Amos", "Amos"},         {"Obad", "Obadiah"},
    {"Jonah", "Jonah"},    {"Mic", "Micah"},         {"Nah", "Nahum"},
    {"Hab", "Habakkuk"},   {"Zeph", "Zephaniah"},    {"Hag", "Haggai"},
    {"Zech", "Zechariah"}, {"Mal", "Malachi"},       {"Ps", "Psalms"},
    {"Prov", "Proverbs"},  {"Job", "Job"},           {"Song", "Song_of_Songs"},
    {"Ruth", "Ruth"},      {"Lam", "Lamentations"},  {"Eccl", "Ecclesiastes"},
    {"Esth", "Esther"},    {"Dan", "Daniel"},        {"Ezra", "Ezra"},
    {"Neh", "Nehemiah"},   {"1Chr", "1_Chronicles"}, {"2Chr", "2_Chronicles"},
};

// Drops any namespace prefix, so "osis:verse" and "verse" both give "verse".
std::string_view LocalName(const pugi::xml_node& n) {
    std::string_view name = n.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Visits the nodes below root in document order, without recursion, so that no nesting depth
// can exhaust the stack. visit returns whether to go into the node's children.
template <typename Visit>
void VisitDescendants(const pugi::xml_node& root, Visit&& visit) {
    // Goes down when visit allows it; otherwise it climbs to the nearest ancestor that has a next
    // sibling. Reaching root again ends the walk, so siblings of root are never visited.
    pugi::xml_node node = root.first_child();
    while (node) {
        if (visit(node) && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node == root) return;
        node = node.next_sibling();
    }
}

// Appends the Hebrew letters of UTF-8 text as letter bytes; points, accents and every other
// character are dropped. Invalid UTF-8 fails.
bool AppendLetters(std::string_view utf8, std::string& out, std::string& error) {
    // NextCodePoint advances i itself, so a failed decode leaves i at the bad byte for the
    // message.
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!NextCodePoint(utf8, i, cp)) {
            error = InvalidUtf8At(utf8, i);
            return false;
        }
        // The Hebrew letter block U+05D0..U+05EA maps in order onto bytes 0xE0..0xFA; U+05D0 gives
        // 0xE0.
        if (cp >= 0x05D0 && cp <= 0x05EA) out.push_back(static_cast<char>(0xE0 + (cp - 0x05D0)));
    }
    return true;
}

// The letters of a <w> word: its text and that of its children, notes left out.
bool WordLetters(const pugi::xml_node& word, std::string& out, std::string& error) {
    // Text nodes return false because their content has just been taken.
    bool ok = true;
    VisitDescendants(word, [&](const pugi::xml_node& n) {
        // Once a decode fails, nothing further is read or descended into; the walk only runs out
        // over the remaining siblings.
        if (!ok) return false;
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            ok = AppendLetters(n.value(), out, error);
            return false;
        }
        return n.type() == pugi::node_element && LocalName(n) != "note";
    });
    return ok;
}

// The text of a verse: its words separated by single spaces, a maqqef segment joining two
// words with the maqaf byte.
bool VerseText(const pugi::xml_node& verse, std::string& text, std::string& error) {
    // joinNext records a maqqef seen since the last word, so the next word gets no space before
    // it.
    bool ok = true;
    bool joinNext = false;
    VisitDescendants(verse, [&](const pugi::xml_node& n) {
        if (!ok || n.type() != pugi::node_element) return false;
        const std::string_view name = LocalName(n);
        if (name == "note") return false;
        if (name == "w") {
            std::string word;
            ok = WordLetters(n, word, error);
            // A word without letters adds nothing and leaves a pending maqqef for the next word.
            if (word.empty()) return false;
            // Words A, B give "A B"; A, maqqef seg, B give A, the maqaf byte, B with no space.
            if (!text.empty() && !joinNext) text.push_back(' ');
            text += word;
            joinNext = false;
            return false;
        }
        if (name == "seg") {
            if (std::strcmp(n.attribute("type").value(), "x-maqqef") == 0) {
                text.push_back(static_cast<char>(kMaqafByte));
                joinNext = true;
            }
            return false;
        }
        // Other elements, such as wrappers around words, are descended into.
        return true;
    });
    return ok;
}

// The whole string must be a number above zero: "0", "", "-1" and "3a" all fail.
bool ParseNumber(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out > 0;
}

struct OsisVerse {
    std::string BookId;
    int Chapter = 0;
    int Verse = 0;
    std::string Text;
};

// One <verse osisID="B.C.V"> element: its reference and text.
bool ReadVerse(const pugi::xml_node& node, const std::string& fileName,
               std::vector<OsisVerse>& verses, std::string& error) {
    std::string_view id = node.attribute("osisID").value();
    if (id.empty()) {
        error = fileName + ": a verse without osisID (milestone verses are not supported)";
        return false;
    }
    // Only the first of several space-separated IDs is used.
    id = id.substr(0, id.find(' '));
    // For "1Sam.3.4", dot2 = 6 and dot1 = 4, which gives book "1Sam", chapter "3" and verse "4".
    // Testing dot2 == 0 first keeps dot2 - 1 from wrapping around.
    const std::size_t dot2 = id.rfind('.');
    const std::size_t dot1 = dot2 == std::string_view::npos || dot2 == 0 ? std::string_view::npos
                                                                         : id.rfind('.', dot2 - 1);
    OsisVerse v;
    if (dot1 == std::string_view::npos ||
        !ParseNumber(id.substr(dot1 + 1, dot2 - dot1 - 1), v.Chapter) ||
        !ParseNumber(id.substr(dot2 + 1), v.Verse)) {
        error = fileName + ": verse \"" + std::string(id) + "\" is no BOOK.CHAPTER.VERSE";
        return false;
    }
    v.BookId = std::string(id.substr(0, dot1));
    std::string what;
    // VerseText writes to its own string so that its message can be prefixed with the file and
    // reference.
    if (!VerseText(node, v.Text, what)) {
        error = fileName + ": " + std::string(id) + ": " + what;
        return false;
    }
    verses.push_back(std::move(v));
    return true;
}

// A document whose root is not `<osis>` is no error here: isOsis comes back false with no verses,
// and the caller decides.
bool ParseDocument(std::string_view xml, const std::string& fileName,
                   std::vector<OsisVerse>& verses, bool& isOsis, std::string& error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error =
            fileName + ": offset " + std::to_string(parsed.offset) + ": " + parsed.description();
        return false;
    }
    isOsis = LocalName(doc.document_element()) == "osis";
    if (!isOsis) return true;
    bool ok = true;
    // Returning ok also descends into matching verse elements; after a failure nothing more is
    // descended into.
    VisitDescendants(doc, [&](const pugi::xml_node& node) {
        if (!ok || node.type() != pugi::node_element) return false;
        if (LocalName(node) == "verse") ok = ReadVerse(node, fileName, verses, error);
        return ok;
    });
    return ok;
}

// Appends one file's verses as one book; book numbers are the index the name gets in BookNames.
bool AppendBook(const std::vector<OsisVerse>& verses, const std::string& fileName,
                const std::string& bookName, SourceBook& book, std::string& error) {
    if (verses.empty()) {
        error = fileName + ": no verse";
        return false;
    }
    // The test comes before the push, so at most 256 names are stored and the number never exceeds
    // 255.
    if (book.BookNames.size() > 255) {
        error = fileName + ": more than 255 books";
        return false;
    }
    book.BookNames.push_back(bookName);
    const int number = static_cast<int>(book.BookNames.size() - 1);
    const std::size_t firstOfBook = book.Verses.size();
    for (const OsisVerse& ov : verses) {
        const std::string where = fileName + ": " + ov.BookId + "." + std::to_string(ov.Chapter) +
                                  "." + std::to_string(ov.Verse);
        // Every verse must share the first verse's book ID.
        if (ov.BookId != verses.front().BookId) {
            error = where + ": a second book in one file";
            return false;
        }
        // Chapter and verse are kept to 255 or below.
        if (ov.Chapter > 255 || ov.Verse > 255) {
            error = where + ": chapter or verse above 255";
            return false;
        }
        // Order is checked only within this book; its first verse may follow anything. 3:5 after
        // 3:5 fails, while 4:1 after 3:30 passes.
        if (book.Verses.size() > firstOfBook) {
            const SourceVerse& last = book.Verses.back();
            if (ov.Chapter < last.Chapter ||
                (ov.Chapter == last.Chapter && ov.Verse <= last.Verse)) {
                error = where + ": does not follow " + std::to_string(last.Chapter) + ":" +
                        std::to_string(last.Verse);
                return false;
            }
        }
        book.Verses.push_back(SourceVerse{number, ov.Chapter, ov.Verse, ov.Text, where});
    }
    return true;
}

}  // namespace

bool ParseOsisBook(std::string_view xml, const std::string& fileName, const std::string& bookName,
                   SourceBook& book, std::string& error) {
    std::vector<OsisVerse> verses;
    bool isOsis = false;
    if (!ParseDocument(xml, fileName, verses, isOsis, error)) return false;
    if (!isOsis) {
        error = fileName + ": the root element is not <osis>";
        return false;
    }
    return AppendBook(verses, fileName, bookName, book, error);
}

// The listing is not recursive, and only paths whose extension is exactly ".xml" are taken.
bool ReadOsisFolder(const std::string& folder, SourceBook& book, std::string& error) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".xml") files.push_back(entry.path());
    }
    // A listing error is reported only after the loop, because the iterator stores it in ec.
    if (ec) {
        error = "cannot read the folder " + folder + ": " + ec.message();
        return false;
    }
    // Sorting the paths fixes the order that the later stable sort keeps among equal ranks.
    std::sort(files.begin(), files.end());
    struct Parsed {
        std::size_t Rank;
        std::string Name;
        std::string File;
        std::vector<OsisVerse> Verses;
    };
    std::vector<Parsed> books;
    for (const fs::path& file : files) {
        std::string bytes;
        std::vector<OsisVerse> verses;
        bool isOsis = false;
        if (!ReadWholeFile(file.string(), bytes, error) ||
            !ParseDocument(bytes, file.string(), verses, isOsis, error)) {
            return false;
        }
        // Files that are not OSIS, or have no verse, are skipped without error.
        if (!isOsis || verses.empty()) continue;
        // The default rank, one past the table, puts books outside the canon after all 39 canon
        // books, and they keep their OSIS ID as their name.
        Parsed p{std::size(kCanon), verses.front().BookId, file.string(), std::move(verses)};
        for (std::size_t i = 0; i < std::size(kCanon); ++i) {
            if (p.Name == kCanon[i].first) {
                p.Rank = i;
                p.Name = kCanon[i].second;
            }
        }
        books.push_back(std::move(p));
    }
    if (books.empty()) {
        error = folder + ": no OSIS book file";
        return false;
    }
    // A stable sort keeps file-name order for books of equal rank.
    std::stable_sort(books.begin(), books.end(),
                     [](const Parsed& a, const Parsed& b) { return a.Rank < b.Rank; });
    // Appending to a local book leaves the caller's book untouched when any file fails.
    SourceBook result;
    for (const Parsed& p : books) {
        if (!AppendBook(p.Verses, p.File, p.Name, result, error)) return false;
    }
    book = std::move(result);
    return true;
}

}  // namespace qel
