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
    std::string error;
    const std::string bytes = ReadFileBytes(tsvPath);
    if (bytes.empty() ||
        !qel::LoadVerseTableBooks(bytes, tsvPath, firstBook, lastBook, corpus, error)) {
        ADD_FAILURE() << "cannot read " << tsvPath << ": " << error;
        return qel::CorpusState{};
    }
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
