/*
 * Seals and opens per-user secrets with AES-256-GCM under a 32-byte key kept in one file. protect
 * reads the key, creating it on a "missing" failure, and writes version byte, random nonce,
 * ciphertext and tag into one string. unprotect checks length and version, reads the key without
 * ever creating it, and opens the data with the same entropy as associated data. A new key is
 * written to a temporary file and then hard-linked to its name, so readers only see a whole key.
 */
#include "platform/data_protection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace orvalis::platform {

namespace fs = std::filesystem;

namespace {

// These sizes fix the sealed layout at 1 + 12 + n + 16 bytes, so a 5-byte secret seals to 34
// bytes.
constexpr std::size_t key_size = 32;
constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;
// unprotect refuses any first byte other than this one as not protected data.
constexpr unsigned char format_version = 1;

using Key = std::array<unsigned char, key_size>;

std::string os_text(int code) { return std::system_category().message(code); }

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Reads the key; Failure "missing" when there is none yet.
Result<Key> read_key(const fs::path& path) {
    // O_NOFOLLOW makes the open fail when the path's last component is a symbolic link. Only
    // ENOENT maps to "missing", the exact text protect tests before creating a key.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return fail(errno == ENOENT ? "missing" : os_text(errno));
    Key key{};
    std::size_t got = 0;
    // read may return fewer bytes than asked, so it loops; EINTR retries, while end of file or an
    // error stops with got short.
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    char extra;
    // Reading one byte past a full key tells a longer file from an exact one; short and long files
    // are both refused as damaged.
    const bool longer = got == key.size() && ::read(fd, &extra, 1) > 0;
    ::close(fd);
    if (got != key.size() || longer) return fail("the key file is damaged");
    return key;
}

// Continues after partial writes and retries after EINTR; any other return of zero or less ends
// with a failure.
Status write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(os_text(errno));
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// Makes the key at most once: the complete key file appears under its name in one step
// (a hard link, which fails when the name exists), so a second writer that loses the
// race finds the winner's whole key and uses it.
Result<Key> create_key(const fs::path& path) {
    std::error_code error;
    // The folder is created if needed and restricted to its owner before the key is written into
    // it.
    fs::create_directories(path.parent_path(), error);
    if (error) return fail(error.message());
    ::chmod(path.parent_path().c_str(), 0700);

    Key key{};
    if (RAND_priv_bytes(key.data(), static_cast<int>(key.size())) != 1) return fail("no secure random source");
    // mkstemp fills in the six X characters and creates the file beside the key, in the same
    // folder, which the later link requires.
    std::string temporary_name = (path.parent_path() / (path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary_name.data());
    if (fd < 0) return fail(os_text(errno));
    const fs::path temporary(temporary_name);
    // The chmod, write and fsync are chained so the first failure is kept and the rest skipped; on
    // any failure the temporary file is removed.
    Status written = ::fchmod(fd, 0600) == 0 ? Status() : fail(os_text(errno));
    if (written) written = write_all(fd, key.data(), key.size());
    if (written && ::fsync(fd) != 0) written = fail(os_text(errno));
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return fail(written.error());
    }
    // Unlike rename, link fails with EEXIST instead of replacing an existing key; errno is saved
    // before unlink can change it.
    const int linked = ::link(temporary.c_str(), path.c_str());
    const int link_error = errno;
    ::unlink(temporary.c_str());
    if (linked != 0) {
        // Another writer won the race, so its complete key is read and both callers seal with the
        // same key.
        if (link_error == EEXIST) return read_key(path);
        return fail(os_text(link_error));
    }
    // Syncing the folder makes the new name durable; a failure here is ignored because the key is
    // already in place.
    if (const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return key;
}

}  // namespace

DataProtection::DataProtection(fs::path key_file) : m_key_file(std::move(key_file)) {}

fs::path DataProtection::default_key_file() {
    fs::path base;
    // XDG_CONFIG_HOME counts only when absolute; else HOME/.config, else the temporary folder.
    // With HOME=/home/u the key is /home/u/.config/pt.orvalis.desktop/protect/user.key.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".config";
    } else {
        base = fs::temp_directory_path();
    }
    return base / "pt.orvalis.desktop" / "protect" / "user.key";
}

Result<std::string> DataProtection::protect(std::string_view plain, std::string_view entropy) const {
    auto key = read_key(m_key_file);
    // Only "missing" leads to creation; a damaged key file fails rather than being replaced, which
    // would leave earlier sealed data unopenable.
    if (!key && key.error() == "missing") key = create_key(m_key_file);
    if (!key) return key.failure();

    // Sized in one step: GCM adds no padding, so the ciphertext has the plaintext's length and the
    // tag follows it.
    std::string sealed(1 + nonce_size + plain.size() + tag_size, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    out[0] = format_version;
    unsigned char* nonce = out + 1;
    if (RAND_bytes(nonce, static_cast<int>(nonce_size)) != 1) return fail("no secure random source");

    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    // The first update has a null output, so entropy is authenticated as associated data but never
    // stored in the result.
    bool good = cipher && EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce_size), nullptr) == 1 &&
                EVP_EncryptInit_ex(cipher.get(), nullptr, nullptr, key->data(), nonce) == 1 &&
                EVP_EncryptUpdate(cipher.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(entropy.data()),
                                  static_cast<int>(entropy.size())) == 1;
    unsigned char* text = nonce + nonce_size;
    good = good && EVP_EncryptUpdate(cipher.get(), text, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                                     static_cast<int>(plain.size())) == 1;
    int final_length = 0;
    // Final writes no bytes for GCM; the tag goes right after the ciphertext, at text +
    // plain.size().
    good = good && EVP_EncryptFinal_ex(cipher.get(), text + length, &final_length) == 1 &&
           EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_size), text + plain.size()) == 1;
    if (!good) return fail("encryption failed");
    return sealed;
}

Result<std::string> DataProtection::unprotect(std::string_view sealed, std::string_view entropy) const {
    // Anything under 29 bytes (1 + 12 + 16) or with another first byte is refused before the key
    // is read.
    if (sealed.size() < 1 + nonce_size + tag_size || static_cast<unsigned char>(sealed[0]) != format_version) {
        return fail("not protected data");
    }
    auto key = read_key(m_key_file);
    if (!key) return key.failure();

    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    const unsigned char* nonce = in + 1;
    const unsigned char* text = nonce + nonce_size;
    // A 34-byte sealed value leaves 34 - 1 - 12 - 16 = 5 bytes of ciphertext.
    const std::size_t text_size = sealed.size() - 1 - nonce_size - tag_size;
    std::array<unsigned char, tag_size> tag{};
    std::copy(text + text_size, text + text_size + tag_size, tag.begin());

    std::string plain(text_size, '\0');
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    bool good = cipher && EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce_size), nullptr) == 1 &&
                EVP_DecryptInit_ex(cipher.get(), nullptr, nullptr, key->data(), nonce) == 1 &&
                EVP_DecryptUpdate(cipher.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(entropy.data()),
                                  static_cast<int>(entropy.size())) == 1 &&
                EVP_DecryptUpdate(cipher.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, text,
                                  static_cast<int>(text_size)) == 1 &&
                EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_size), tag.data()) == 1;
    int final_length = 0;
    // The final step checks the tag; a wrong key, other entropy or any changed byte fails here,
    // and the partly decrypted buffer is not returned.
    good = good && EVP_DecryptFinal_ex(cipher.get(), reinterpret_cast<unsigned char*>(plain.data()) + length,
                                       &final_length) == 1;
    if (!good) return fail("the data does not open with this key");
    return plain;
}

}  // namespace orvalis::platform
