/*
 * Encrypts or decrypts with AES-128 in ECB mode through OpenSSL's EVP cipher interface, keeping
 * OpenSSL's default PKCS#7 padding. Both public functions share one routine that differs only in
 * direction.
 */
#include "platform/crypto/Aes.h"

#include <openssl/evp.h>

#include <memory>

namespace crypto {

namespace {
constexpr std::size_t kBlock = 16;

std::optional<std::string> run(bool encrypt, std::string_view key, std::string_view input) {
    if (key.size() != kBlock) return std::nullopt;
    // The context is freed on every return path, including the early failures below.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    // A null IV is passed because ECB takes none.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // There is one block of headroom because encryption can add up to a full block of padding. For
    // example, 20 plain bytes are written as 16 + 16 = 32.
    std::string out(input.size() + kBlock, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), o, &written,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // When decrypting, this is the step that fails on bad padding or on input whose length is not
    // a multiple of 16.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1) return std::nullopt;
    // The buffer is shrunk to what was actually written, which removes the headroom and, after
    // decryption, the padding.
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}
}  // namespace

std::optional<std::string> aes128EcbEncrypt(std::string_view key, std::string_view plain) {
    return run(true, key, plain);
}

std::optional<std::string> aes128EcbDecrypt(std::string_view key, std::string_view cipher) {
    return run(false, key, cipher);
}

}  // namespace crypto
