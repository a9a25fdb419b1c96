#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "corpus/VerseTable.h"

namespace qeltest {

std::string CorpusDir() {
    if (const char* env = std::getenv("QEL_CORPUS_DIR"); env && *env) return env;
    return QEL_CORPUS_DIR_DEFAULT;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

qel::CorpusState LoadTsvBooks(const std::string& tsvPath, int firstBook, int lastBook) {
    qel::CorpusState corpus;
    std::vector<qel::VerseRow> rows;
    std::string error;
    const std::string bytes = ReadFileBytes(tsvPath);
    if (bytes.empty() || !qel::ParseVerseTable(bytes, tsvPath, rows, error)) {
        ADD_FAILURE() << "cannot read " << tsvPath << ": " << error;
        return corpus;
    }
    std::string plain;
    int book = 0;
    std::string lastName;
    for (const auto& row : rows) {
        if (row.Book != lastName) {
            ++book;
            lastName = row.Book;
        }
        if (book < firstBook || book > lastBook) continue;
        std::string hebrew;
        char32_t bad = 0;
        if (!qel::Utf8HebrewToWindows1255(row.Text, hebrew, bad)) {
            ADD_FAILURE() << tsvPath << ":" << row.Line << ": unexpected character";
            return corpus;
        }
        plain += hebrew;
        plain += "\r\n";
    }
    qel::LoadCorpusText(plain, corpus);
    corpus.RangeFirst = 1;
    corpus.RangeLast = corpus.TextLength;
    for (std::int64_t i = 1; i <= corpus.RangeLast; ++i) ++corpus.LetterCounts[corpus.Letters[i]];
    return corpus;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("qel-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace qeltest
