// The cipher of the encrypted texts: AES-256 in CBC over the whole file as one chain, with
//  - initial chaining value = AES-encrypt(16 zero bytes) under the same key,
//  - no padding: a final partial block of r bytes is XORed with the first r bytes of
//    AES-encrypt(last full ciphertext block), or of AES-encrypt(initial chaining value) when
//    the file is shorter than 16 bytes.
// The ciphertext is exactly as long as the plaintext.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corpus/QEL_const.h"

namespace qel {

// AES-encrypt of a zero block under key.
[[nodiscard]] bool InitialChainingValue(const TextKey& key, ChainBlock& chain, std::string& error);

[[nodiscard]] bool EncryptText(const TextKey& key, std::string_view plaintext,
                               std::string& ciphertext, std::string& error);
[[nodiscard]] bool DecryptText(const TextKey& key, std::string_view ciphertext,
                               std::string& plaintext, std::string& error);

// Decrypts a stretch of an encrypted file that starts on a 16-byte boundary, given the
// chaining value before it (the 16 ciphertext bytes that precede it, or the initial chaining
// value at the start of the file). A stretch whose length is not a multiple of 16 must end
// at the end of the file: its tail is the file's partial block. Appends to plaintext.
[[nodiscard]] bool DecryptStretch(const TextKey& key, const ChainBlock& chain,
                                  std::string_view ciphertext, std::string& plaintext,
                                  std::string& error);

// The chunk index of an encrypted text: entry k (at [k - 1]) is the 16 ciphertext bytes
// before byte 8000 * k, for every k >= 1 with 8000 * k < size.
std::vector<ChainBlock> ChunkIndexOf(std::string_view ciphertext);

}  // namespace qel
