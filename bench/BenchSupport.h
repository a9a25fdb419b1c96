// Helpers shared by the benchmark programs (each bench/*.cpp is a program of its own, so
// this header holds their bodies).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "corpus/DataRoot.h"
#include "corpus/FileIO.h"
#include "corpus/VerseTable.h"

namespace qelbench {

// Books firstBook..lastBook (1-based) of the WLC verse table, the range covering all of
// them. Exits when the table cannot be read: a benchmark without its text measures nothing.
inline qel::CorpusState LoadBooks(int firstBook, int lastBook) {
    const std::string path = qel::CorpusFolder() + "/tanach-wlc.tsv";
    std::string bytes;
    std::string error;
    qel::CorpusState corpus;
    if (!qel::ReadWholeFile(path, bytes, error) ||
        !qel::LoadVerseTableBooks(bytes, path, firstBook, lastBook, corpus, error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    return corpus;
}

}  // namespace qelbench
