// The corpus cipher on any buffer, truncated or garbage: decrypting and encrypting are each
// other's inverse at every length, and decrypting from a chunk boundary with the chaining
// value before it gives the same bytes as decrypting the whole text.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "corpus/CorpusCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const qel::TextKeySet keys = qelfuzz::FixedKeys();
    const std::string_view cipher = qelfuzz::AsBytes(data, size);
    const qel::TextKey& key = keys[size == 0 ? 0 : data[0] % keys.size()];

    std::string plain;
    std::string error;
    qelfuzz::Require(qel::DecryptText(key, cipher, plain, error), "any buffer decrypts");
    qelfuzz::Require(plain.size() == cipher.size(), "the plaintext is as long as the buffer");
    std::string again;
    qelfuzz::Require(qel::EncryptText(key, plain, again, error) && again == cipher,
                     "encrypting the plaintext gives the buffer back");
    std::string twice;
    qelfuzz::Require(qel::EncryptText(key, cipher, twice, error) &&
                         qel::DecryptText(key, twice, again, error) && again == cipher,
                     "decrypting an encryption gives the buffer back");

    // A stretch from a chunk boundary, and one from a block boundary the input picks.
    std::vector<std::size_t> starts;
    const auto chunks = qel::ChunkIndexOf(cipher);
    if (!chunks.empty()) starts.push_back(8000);
    if (size > 1) starts.push_back(data[1] % (size / 16 + 1) * 16);
    for (const std::size_t start : starts) {
        qel::ChainBlock chain;
        if (start == 0) {
            qelfuzz::Require(qel::InitialChainingValue(key, chain, error), "initial value");
        } else {
            std::memcpy(chain.data(), data + start - 16, 16);
        }
        if (start == 8000) {
            qelfuzz::Require(chain == chunks[0], "the first index entry chains chunk 1");
        }
        std::string stretch = "kept";
        qelfuzz::Require(qel::DecryptStretch(key, chain, cipher.substr(start), stretch, error),
                         "a stretch to the end decrypts");
        qelfuzz::Require(stretch.substr(4) == std::string_view(plain).substr(start) &&
                             stretch.substr(0, 4) == "kept",
                         "a stretch decrypts as the whole text does, appended");
    }
    return 0;
}
