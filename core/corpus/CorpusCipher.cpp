/*
 * Encrypts and decrypts corpus text with AES-256 in a chained mode built from raw block
 * operations. Full 16-byte blocks are chained CBC-style, starting from the encryption of a zero
 * block, and a short tail is XORed with the encryption of the last chain block. DecryptStretch
 * decrypts from any given chain value, so with ChunkIndexOf's entries a reader can start at a
 * chunk boundary; DecryptText is the case that starts at the beginning.
 */
#include "corpus/CorpusCipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace qel {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string OpenSslError(const char* what) {
    const unsigned long code = ERR_get_error();
    char text[256] = "unknown error";
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    return std::string("OpenSSL ") + what + ": " + text;
}

// The AES-256 block primitive (ECB, no padding) in one direction.
class AesBlocks {
public:
    AesBlocks(const TextKey& key, bool encrypt) : ctx_(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free) {
        // Padding is off so that Run's output length equals its input length; ok_ is false when
        // the context could not be made or set up.
        ok_ = ctx_ &&
              EVP_CipherInit_ex(ctx_.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr,
                                encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx_.get(), 0) == 1;
    }
    bool ok() const { return ok_; }

    // Transforms n bytes (a multiple of 16) from in to out.
    bool Run(const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            // EVP takes int lengths; stay well below the limit.
            const std::size_t part = std::min<std::size_t>(n - done, std::size_t(1) << 24);
            int outLen = 0;
            if (EVP_CipherUpdate(ctx_.get(), out + done, &outLen, in + done,
                                 static_cast<int>(part)) != 1 ||
                outLen != static_cast<int>(part)) {
                return false;
            }
            done += part;
        }
        return true;
    }

private:
    CipherCtx ctx_;
    bool ok_ = false;
};

const std::uint8_t* Bytes(std::string_view s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

bool EncryptBlock(AesBlocks& aes, const ChainBlock& in, ChainBlock& out) {
    return aes.Run(in.data(), out.data(), 16);
}

}  // namespace

// The chaining value before the first block is the block cipher applied to sixteen zero bytes, so
// it depends only on the key.
bool InitialChainingValue(const TextKey& key, ChainBlock& chain, std::string& error) {
    AesBlocks aes(key, true);
    const ChainBlock zero{};
    if (!aes.ok() || !EncryptBlock(aes, zero, chain)) {
        error = OpenSslError("AES encryption failed");
        return false;
    }
    return true;
}

bool EncryptText(const TextKey& key, std::string_view plaintext, std::string& ciphertext,
                 std::string& error) {
    AesBlocks aes(key, true);
    ChainBlock chain{};
    if (!aes.ok() || !EncryptBlock(aes, ChainBlock{}, chain)) {
        error = OpenSslError("AES encryption failed");
        return false;
    }
    ciphertext.assign(plaintext.size(), '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(ciphertext.data());
    const std::uint8_t* in = Bytes(plaintext);
    // Example: 37 bytes give full = 32; two blocks go through the chain and the last 5 bytes are
    // XORed with the encryption of the second ciphertext block.
    const std::size_t full = plaintext.size() / 16 * 16;
    for (std::size_t i = 0; i < full; i += 16) {
        ChainBlock block;
        // Each plaintext block is XORed with the previous ciphertext block (the initial value for
        // the first); its encryption is both the output and the next chain.
        for (int j = 0; j < 16; ++j) block[j] = in[i + j] ^ chain[j];
        if (!EncryptBlock(aes, block, chain)) {
            error = OpenSslError("AES encryption failed");
            return false;
        }
        std::memcpy(out + i, chain.data(), 16);
    }
    // The tail is not padded, so the ciphertext is as long as the plaintext; empty plaintext gives
    // empty ciphertext.
    if (full < plaintext.size()) {
        ChainBlock pad;
        if (!EncryptBlock(aes, chain, pad)) {
            error = OpenSslError("AES encryption failed");
            return false;
        }
        for (std::size_t i = full; i < plaintext.size(); ++i) out[i] = in[i] ^ pad[i - full];
    }
    return true;
}

bool DecryptStretch(const TextKey& key, const ChainBlock& chain, std::string_view ciphertext,
                    std::string& plaintext, std::string& error) {
    const std::size_t full = ciphertext.size() / 16 * 16;
    const std::size_t base = plaintext.size();
    // Output is appended after whatever plaintext already holds; each failure resizes it back to
    // base, so earlier text survives.
    plaintext.resize(base + ciphertext.size());
    auto* out = reinterpret_cast<std::uint8_t*>(plaintext.data()) + base;
    const std::uint8_t* in = Bytes(ciphertext);
    if (full > 0) {
        // The block decryptions are independent; only the XOR needs the previous block.
        AesBlocks aes(key, false);
        if (!aes.ok() || !aes.Run(in, out, full)) {
            plaintext.resize(base);
            error = OpenSslError("AES decryption failed");
            return false;
        }
        // The first block is XORed with chain, each later one with the ciphertext block before it
        // in the input.
        for (int j = 0; j < 16; ++j) out[j] ^= chain[j];
        for (std::size_t i = 16; i < full; ++i) out[i] ^= in[i - 16];
    }
    if (full < ciphertext.size()) {
        // The tail's key block comes from the last full ciphertext block, or from chain when the
        // stretch is shorter than one block, as EncryptText made it; this needs an encrypting
        // context.
        ChainBlock last = chain;
        if (full > 0) std::memcpy(last.data(), in + full - 16, 16);
        AesBlocks aes(key, true);
        ChainBlock pad;
        if (!aes.ok() || !EncryptBlock(aes, last, pad)) {
            plaintext.resize(base);
            error = OpenSslError("AES encryption failed");
            return false;
        }
        for (std::size_t i = full; i < ciphertext.size(); ++i) out[i] = in[i] ^ pad[i - full];
    }
    return true;
}

bool DecryptText(const TextKey& key, std::string_view ciphertext, std::string& plaintext,
                 std::string& error) {
    plaintext.clear();
    ChainBlock chain;
    if (!InitialChainingValue(key, chain, error)) return false;
    return DecryptStretch(key, chain, ciphertext, plaintext, error);
}

std::vector<ChainBlock> ChunkIndexOf(std::string_view ciphertext) {
    std::vector<ChainBlock> index;
    // Each entry is the 16 ciphertext bytes ending at a multiple of kChunkSize strictly inside the
    // text, the chain DecryptStretch needs to resume there when kChunkSize is a multiple of 16.
    // The start needs no entry; a text of 2.5 kChunkSize gets two.
    for (std::size_t at = kChunkSize; at < ciphertext.size(); at += kChunkSize) {
        ChainBlock entry;
        std::memcpy(entry.data(), ciphertext.data() + at - 16, 16);
        index.push_back(entry);
    }
    return index;
}

}  // namespace qel
