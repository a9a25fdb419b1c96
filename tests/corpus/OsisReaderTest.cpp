#include <gtest/gtest.h>

#include "TestSupport.h"
#include "corpus/OsisReader.h"

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Elements nested far deeper than any stack could follow, around words and inside a word,
// read like flat ones; a word that is not UTF-8 is named with its verse.
TEST(OsisReader, DeepNestingAndBadBytes) {
    constexpr int kDepth = 200000;
    const std::string alef = "\xD7\x90";
    const std::string bet = "\xD7\x91";
    struct Case {
        const char* what;
        std::string verse;
        const char* text;   // letters read, or nullptr when it must fail
        const char* error;  // part of the error
    };
    const Case cases[] = {
        {"around a word",
         "<w>" + alef + "</w>" + Repeat("<a>", kDepth) + "<w>" + bet + "</w>" +
             Repeat("</a>", kDepth),
         "\xE0 \xE1", ""},
        {"inside a word",
         "<w>" + alef + Repeat("<a>", kDepth) + bet + Repeat("</a>", kDepth) + "</w>", "\xE0\xE1",
         ""},
        {"maqqef and note",
         "<w>" + alef + "</w><seg type=\"x-maqqef\">-</seg><w>" + bet + "<note>" + alef +
             "</note></w>",
         "\xE0\xAF\xE1", ""},
        {"invalid UTF-8", "<w>" + alef + "\xD7</w>", nullptr, "Gen.1.1: invalid UTF-8 byte 0xD7"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        qeltest::TempDir dir;
        qeltest::WriteFileBytes(dir.path() / "Gen.xml",
                                "<osis><verse osisID=\"Gen.1.1\">" + k.verse + "</verse></osis>");
        qel::SourceBook book;
        std::string error;
        const bool ok = qel::ReadOsisFolder(dir.path().string(), book, error);
        ASSERT_EQ(ok, k.text != nullptr) << error;
        if (ok) {
            ASSERT_EQ(book.Verses.size(), 1u);
            EXPECT_EQ(book.Verses[0].Text, k.text);
            EXPECT_EQ(book.BookNames[1], "Genesis");
        } else {
            EXPECT_NE(error.find(k.error), std::string::npos) << error;
            EXPECT_NE(error.find("Gen.xml"), std::string::npos) << error;
        }
    }
}

}  // namespace
