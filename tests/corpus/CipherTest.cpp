/*
 * Checks that EncryptText and DecryptText agree with a reference built from OpenSSL's AES-256
 * modes: CBC over the whole 16-byte blocks, starting from a chaining value derived from the key,
 * then an XOR pad for any shorter tail. Evp runs one unpadded OpenSSL transform, and Reference
 * chains three of them: chaining value, full blocks, tail pad. A second test checks that
 * ChunkIndexOf gives DecryptStretch what it needs to start at each 8000-byte boundary.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>

#include "corpus/CorpusCipher.h"

namespace {

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OpenSSL one-shot transform with padding off.
std::string Evp(const EVP_CIPHER* cipher, bool encrypt, const qel::TextKey& key,
                const std::uint8_t* iv, std::string_view in) {
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv, encrypt ? 1 : 0), 1);
    // With padding off, every input here must be a whole number of 16-byte blocks, or
    // EVP_CipherFinal_ex fails.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // Room for one extra block, the most the update can write beyond the input; the resize below
    // trims to what was actually written.
    std::string out(in.size() + 16, '\0');
    int n = 0;
    int m = 0;
    EXPECT_EQ(EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                               reinterpret_cast<const unsigned char*>(in.data()),
                               static_cast<int>(in.size())),
              1);
    EXPECT_EQ(EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &m),
              1);
    out.resize(static_cast<std::size_t>(n + m));
    return out;
}

// The expected ciphertext, computed with OpenSSL's own CBC for the full blocks and its ECB
// for the chaining value and the partial-block pad.
std::string Reference(const qel::TextKey& key, std::string_view plain) {
    // The chaining value is the ECB encryption of one zero block under the key.
    const std::string iv = Evp(EVP_aes_256_ecb(), true, key, nullptr, std::string(16, '\0'));
    // Bytes in whole blocks: for 8013 bytes this is 8000, leaving a 13-byte tail.
    const std::size_t full = plain.size() / 16 * 16;
    std::string out = Evp(EVP_aes_256_cbc(), true, key,
                          reinterpret_cast<const std::uint8_t*>(iv.data()), plain.substr(0, full));
    if (full < plain.size()) {
        // The pad comes from the last ciphertext block, or from the chaining value when there is
        // no full block, as for sizes 1 and 15; the XOR keeps the ciphertext as long as the
        // plaintext.
        const std::string last = full == 0 ? iv : out.substr(full - 16, 16);
        const std::string pad = Evp(EVP_aes_256_ecb(), true, key, nullptr, last);
        for (std::size_t i = full; i < plain.size(); ++i) out.push_back(plain[i] ^ pad[i - full]);
    }
    return out;
}

qel::TextKey RandomKey(std::mt19937& rng) {
    qel::TextKey key;
    for (auto& b : key) b = static_cast<std::uint8_t>(rng());
    return key;
}

std::string RandomBytes(std::mt19937& rng, std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

TEST(Cipher, MatchesOpenSslCbcWithItsPartialBlockRule) {
    std::mt19937 rng(7);
    // Empty, a 15-byte file (one partial block against the initial chaining value), exact
    // multiples of 16, and partial tails after full blocks.
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 32u, 47u, 8000u, 8013u}) {
        const qel::TextKey key = RandomKey(rng);
        const std::string plain = RandomBytes(rng, size);
        std::string cipher, back, error;
        ASSERT_TRUE(qel::EncryptText(key, plain, cipher, error)) << error;
        EXPECT_EQ(cipher, Reference(key, plain)) << "size " << size;
        ASSERT_TRUE(qel::DecryptText(key, cipher, back, error)) << error;
        EXPECT_EQ(back, plain) << "size " << size;
    }
}

TEST(Cipher, DecryptsFromAnyChunkWithItsIndexEntry) {
    std::mt19937 rng(11);
    const qel::TextKey key = RandomKey(rng);
    // 24009 bytes hold boundaries at 8000, 16000 and 24000, the last with 9 bytes after it, so
    // three entries are expected.
    const std::string plain = RandomBytes(rng, 3 * 8000 + 9);
    std::string cipher, error;
    ASSERT_TRUE(qel::EncryptText(key, plain, cipher, error));
    const auto index = qel::ChunkIndexOf(cipher);
    ASSERT_EQ(index.size(), 3u);
    for (std::size_t k = 1; k <= index.size(); ++k) {
        std::string part;
        // Entry k - 1 goes with the ciphertext from offset 8000 k, which must decrypt to the
        // plaintext from that same offset to the end.
        ASSERT_TRUE(qel::DecryptStretch(key, index[k - 1],
                                        std::string_view(cipher).substr(8000 * k), part, error));
        EXPECT_EQ(part, plain.substr(8000 * k)) << "chunk " << k;
    }
}

}  // namespace
