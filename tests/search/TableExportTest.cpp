#include <gtest/gtest.h>

#include <string>

#include "lists/TableExport.h"

namespace {

// Fields a spreadsheet would split or join wrongly are quoted, their quotes doubled.
TEST(TableExport, CsvQuotesOnlyWhatNeedsIt) {
    const struct {
        qel::TableRow fields;
        std::string line;
    } cases[] = {
        {{"a", "1", "-3"}, "a,1,-3\n"},
        {{"Genesis 1:1", "d(MW,SW)"}, "Genesis 1:1,\"d(MW,SW)\"\n"},
        {{"say \"x\"", ""}, "\"say \"\"x\"\"\",\n"},
        {{"two\nlines", "cr\r"}, "\"two\nlines\",\"cr\r\"\n"},
        {{}, "\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(qel::CsvLine(c.fields), c.line);
}

}  // namespace
