/*
 * Computes MD5 and HMAC-SHA1 through OpenSSL's EVP and HMAC calls and turns digests into
 * lower-case hex. The in-memory functions report failure as an empty string, and the file function
 * reports it as none.
 */
#include "platform/crypto/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <memory>

namespace crypto {

namespace {
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Returns null when allocation or MD5 initialisation fails, so callers check one condition.
MdContext newMd5Context() {
    MdContext ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) ctx.reset();
    return ctx;
}

// Returns empty if finalising fails. In that case hex() of it is also empty.
std::string finish(EVP_MD_CTX* ctx) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx, out, &len) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out), len);
}
}  // namespace

std::string hmacSha1(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // A zero-length key still needs a non-null pointer.
    static const unsigned char kEmpty = 0;
    // For an empty key, the address of a static zero byte stands in for data() together with
    // length 0.
    const void* keyPtr = key.empty() ? &kEmpty : static_cast<const void*>(key.data());
    if (!HMAC(EVP_sha1(), keyPtr, static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len))
        return {};
    return std::string(reinterpret_cast<const char*>(out), len);
}

std::string md5(std::string_view data) {
    auto ctx = newMd5Context();
    if (!ctx || EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1) return {};
    return finish(ctx.get());
}

std::string md5Hex(std::string_view data) {
    return hex(md5(data));
}

std::optional<std::string> md5HexOfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    auto ctx = newMd5Context();
    if (!ctx) return std::nullopt;
    char buffer[64 * 1024];
    // The last read usually comes up short and sets failbit, but gcount still reports the partial
    // chunk, which is hashed before the loop ends.
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(got)) != 1)
            return std::nullopt;
    }
    // Hitting end of file is the normal way out of the loop. Only badbit indicates an actual read
    // error.
    if (in.bad()) return std::nullopt;
    return hex(finish(ctx.get()));
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // The high nibble comes first; for example, byte 0xA5 gives "a5".
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 0x0f]);
    }
    return out;
}

}  // namespace crypto
