/*
 * Turns a tab-separated verse table into a Book's letter arrays. ParseVerseTable checks each
 * non-empty line and makes a VerseRow of book name, chapter, verse, text and line number.
 * LoadVerseTableBooks numbers books by runs of equal names and converts the text of the chosen
 * books to letter bytes. LoadCorpusText then records each letter with its final flag and word
 * number. The Book is reset to Book{} before loading, so only these arrays and Length are filled
 * afterwards.
 */
#include "corpus/VerseTable.h"

#include <algorithm>
#include <charconv>

#include "corpus/Lines.h"

namespace qel {
namespace {

// Returns at least one field: n tabs give n + 1 fields, empty ones included, so a trailing tab
// adds an empty field.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

bool ParsePositive(std::string_view s, int& value) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Rejects empty, partly numeric, out-of-range, zero and negative fields.
    return ec == std::errc() && ptr == s.data() + s.size() && value > 0;
}

}  // namespace

bool ParseVerseTable(std::string_view bytes, const std::string& fileName,
                     std::vector<VerseRow>& rows, std::string& error) {
    rows.clear();
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);  // UTF-8 byte order mark
    const auto lines = SplitLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Line numbers are 1-based and count blank lines too, so errors point at the file's own
        // lines.
        const int lineNo = static_cast<int>(i) + 1;
        if (line.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + what;
            return false;
        };
        auto fields = SplitTabs(line);
        // Exactly 4 fields are required, so the verse text itself can hold no tab.
        if (fields.size() != 4) {
            return fail("expected 4 tab-separated fields, found " + std::to_string(fields.size()));
        }
        VerseRow row;
        row.Book = std::string(fields[0]);
        if (row.Book.empty()) return fail("empty book name");
        if (!ParsePositive(fields[1], row.Chapter)) return fail("bad chapter number");
        if (!ParsePositive(fields[2], row.Verse)) return fail("bad verse number");
        row.Text = std::string(fields[3]);
        row.Line = lineNo;
        rows.push_back(std::move(row));
    }
    return true;
}

void LoadCorpusText(std::string_view plaintext, Book& corpus) {
    // Counted first, so that each array is made once at its size.
    const auto letters =
        static_cast<std::size_t>(std::count_if(plaintext.begin(), plaintext.end(), [](char ch) {
            const auto b = static_cast<std::uint8_t>(ch);
            return b >= 0xE0 && b <= 0xFA;
        }));
    // Index 0 stays unused, so letter positions run 1..Length.
    const std::size_t size = letters + 1;
    corpus.Letters.assign(size, 0);
    corpus.FinalFlags.assign(size, 0);
    corpus.WordNumbers.assign(size, 0);
    std::size_t n = 0;
    std::int32_t word = 0;
    bool separator = false;
    for (char ch : plaintext) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (b >= 0xE0 && b <= 0xFA) {
            // The first word is 0 unless separators precede it; each later run of
            // separators before a letter starts a new word.
            if (separator) {
                ++word;
                separator = false;
            }
            ++n;
            // A byte the code treats as final is stored as the next byte value with its flag set,
            // so Letters holds a single value per letter whatever its form.
            const bool isFinal = b == 0xEA || b == 0xED || b == 0xEF || b == 0xF3 || b == 0xF5;
            corpus.Letters[n] = isFinal ? static_cast<std::uint8_t>(b + 1) : b;
            corpus.FinalFlags[n] = isFinal ? 1 : 0;
            corpus.WordNumbers[n] = word;
        } else {
            separator = true;
        }
    }
    // Length is the letter count, one less than the arrays' size.
    corpus.Length = static_cast<std::int32_t>(n);
}

bool LoadVerseTableBooks(std::string_view bytes, const std::string& fileName, int firstBook,
                         int lastBook, Book& corpus, std::string& error) {
    std::vector<VerseRow> rows;
    if (!ParseVerseTable(bytes, fileName, rows, error)) return false;
    std::string plain;
    int book = 0;
    std::string lastName;
    for (const auto& row : rows) {
        // Books are numbered 1, 2, ... at each change of name, so a name that recurs after another
        // book counts as a new book.
        if (row.Book != lastName) {
            ++book;
            lastName = row.Book;
        }
        // Rows outside firstBook..lastBook still count toward numbering, so book numbers match the
        // whole table.
        if (book < firstBook || book > lastBook) continue;
        std::string hebrew;
        if (!Utf8VerseTextToLetterBytes(row.Text, hebrew, error)) {
            error = fileName + ":" + std::to_string(row.Line) + ": " + error;
            return false;
        }
        plain += hebrew;
        // Each verse ends in CR LF, which are separators, so the next verse's first letter always
        // starts a new word.
        plain += "\r\n";
    }
    // The corpus is replaced only after every row has converted; any failure leaves it as it was.
    corpus = Book{};
    LoadCorpusText(plain, corpus);
    return true;
}

}  // namespace qel
