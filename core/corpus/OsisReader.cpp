#include "corpus/OsisReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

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

std::string_view LocalName(const pugi::xml_node& n) {
    std::string_view name = n.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Hebrew letters of UTF-8 text as Windows-1255 bytes; everything else is dropped.
void AppendLetters(std::string_view utf8, std::string& out) {
    for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
        const auto a = static_cast<unsigned char>(utf8[i]);
        const auto b = static_cast<unsigned char>(utf8[i + 1]);
        if ((a & 0xE0) != 0xC0 || (b & 0xC0) != 0x80) continue;
        const unsigned cp = ((a & 0x1Fu) << 6) | (b & 0x3Fu);
        if (cp >= 0x05D0 && cp <= 0x05EA) out.push_back(static_cast<char>(0xE0 + (cp - 0x05D0)));
        ++i;
    }
}

void WordLetters(const pugi::xml_node& node, std::string& out) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            AppendLetters(child.value(), out);
        } else if (child.type() == pugi::node_element && LocalName(child) != "note") {
            WordLetters(child, out);
        }
    }
}

struct Builder {
    std::string text;
    bool joinNext = false;
};

void CollectVerse(const pugi::xml_node& node, Builder& b) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = LocalName(child);
        if (name == "note") continue;
        if (name == "w") {
            std::string word;
            WordLetters(child, word);
            if (word.empty()) continue;
            if (!b.text.empty() && !b.joinNext) b.text.push_back(' ');
            b.text += word;
            b.joinNext = false;
        } else if (name == "seg") {
            if (std::strcmp(child.attribute("type").value(), "x-maqqef") == 0) {
                b.text.push_back('\xAF');
                b.joinNext = true;
            }
        } else {
            CollectVerse(child, b);
        }
    }
}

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
    for (const pugi::xpath_node& xn : doc.select_nodes("//*[local-name()='verse']")) {
        const pugi::xml_node node = xn.node();
        std::string_view id = node.attribute("osisID").value();
        if (id.empty()) {
            error = fileName + ": a verse without osisID (milestone verses are not supported)";
            return false;
        }
        id = id.substr(0, id.find(' '));
        const std::size_t dot2 = id.rfind('.');
        const std::size_t dot1 = dot2 == std::string_view::npos || dot2 == 0
                                     ? std::string_view::npos
                                     : id.rfind('.', dot2 - 1);
        OsisVerse v;
        if (dot1 == std::string_view::npos ||
            !ParseNumber(id.substr(dot1 + 1, dot2 - dot1 - 1), v.Chapter) ||
            !ParseNumber(id.substr(dot2 + 1), v.Verse)) {
            error = fileName + ": verse \"" + std::string(id) + "\" is no BOOK.CHAPTER.VERSE";
            return false;
        }
        v.BookId = std::string(id.substr(0, dot1));
        Builder b;
        CollectVerse(node, b);
        v.Text = std::move(b.text);
        verses.push_back(std::move(v));
    }
    return true;
}

bool AppendBook(const std::vector<OsisVerse>& verses, const std::string& fileName,
                const std::string& bookName, SourceBook& book, std::string& error) {
    if (verses.empty()) {
        error = fileName + ": no verse";
        return false;
    }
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
        if (ov.BookId != verses.front().BookId) {
            error = where + ": a second book in one file";
            return false;
        }
        if (ov.Chapter > 255 || ov.Verse > 255) {
            error = where + ": chapter or verse above 255";
            return false;
        }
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

bool ReadOsisFolder(const std::string& folder, SourceBook& book, std::string& error) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".xml") files.push_back(entry.path());
    }
    if (ec) {
        error = "cannot read the folder " + folder + ": " + ec.message();
        return false;
    }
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
        if (!isOsis || verses.empty()) continue;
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
    std::stable_sort(books.begin(), books.end(),
                     [](const Parsed& a, const Parsed& b) { return a.Rank < b.Rank; });
    SourceBook result;
    for (const Parsed& p : books) {
        if (!AppendBook(p.Verses, p.File, p.Name, result, error)) return false;
    }
    book = std::move(result);
    return true;
}

}  // namespace qel
