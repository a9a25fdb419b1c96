// The chunk index against its encrypted text. Input: a 4-byte little-endian length, that
// many bytes of encrypted text (fewer when the input ends), then the index file.
#include "FuzzSupport.h"
#include "corpus/BookFiles.h"
#include "corpus/CorpusCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes = qelfuzz::AsBytes(data, size);
    if (bytes.size() < 4) return 0;
    std::size_t cipherSize = 0;
    for (int i = 3; i >= 0; --i) cipherSize = cipherSize << 8 | data[i];
    bytes.remove_prefix(4);
    const std::string_view cipher = bytes.substr(0, cipherSize);
    const std::string_view file = bytes.substr(cipher.size());

    std::vector<qel::ChainBlock> index;
    std::string error;
    if (!qel::ParseChunkIndex(file, "X.IDX", cipher, index, error)) return 0;
    qelfuzz::Require(qel::FormatChunkIndex(index) == file, "an index writes back the same");
    qelfuzz::Require(index.size() == (cipher.empty() ? 0 : (cipher.size() - 1) / 8000),
                     "one entry per chunk after the first");
    for (std::size_t k = 0; k < index.size(); ++k) {
        qelfuzz::Require(cipher.substr(8000 * (k + 1) - 16, 16) ==
                             std::string_view(reinterpret_cast<const char*>(index[k].data()), 16),
                         "entry k holds the 16 bytes before chunk k");
    }
    return 0;
}
