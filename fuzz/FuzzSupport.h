// Shared by the fuzz targets. A target feeds its input to one reader of outside bytes and
// then checks what the reader promises of everything it accepts; a broken promise aborts,
// so that the fuzzer keeps the input as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "corpus/QEL_const.h"

namespace qelfuzz {

inline void Require(bool ok, const char* promise) {
    if (ok) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

inline std::string_view AsBytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Keys that differ from slot to slot, the same in every run.
inline qel::TextKeySet FixedKeys() {
    qel::TextKeySet keys{};
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
        for (std::size_t i = 0; i < keys[slot].size(); ++i) {
            keys[slot][i] = static_cast<std::uint8_t>(slot * 37 + i * 11 + 5);
        }
    }
    return keys;
}

}  // namespace qelfuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
