/*
 * Wraps an OpenSSL private key behind an opaque Key. Generate and FromPem each build a finished
 * EVP_PKEY and hand its ownership to the new object; the const methods then read or use it.
 * Generating, loading and writing report failure by throwing CryptoError with a reason, while
 * Decrypt returns nullopt and drops the reason.
 */
#include "crypto/rsa_private_key.hpp"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "crypto/crypto_error.hpp"
#include "crypto/detail/openssl.hpp"
#include "crypto/rsa_key_xml.hpp"

namespace crypto {

using detail::BnPtr;
using detail::PkeyCtxPtr;
using detail::PkeyPtr;

namespace {

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// With raw null, OpenSSL allocates the number and the caller owns it, hence BnPtr. BN_bn2bin
// writes no leading zeros, so 65537 comes out as the three bytes 01 00 01.
std::vector<std::uint8_t> BigEndianParam(EVP_PKEY* pkey, const char* name) {
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(pkey, name, &raw) <= 0)
    throw CryptoError("Failed to read key: " + detail::TakeOpensslError());
  BnPtr bn(raw);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(BN_num_bytes(bn.get())));
  BN_bn2bin(bn.get(), out.data());
  return out;
}

}  // namespace

struct RsaPrivateKey::Key {
  PkeyPtr pkey;
};

RsaPrivateKey::RsaPrivateKey(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// Defined here because destroying the unique_ptr needs the complete Key type, which the header
// only declares. A moved-from object has a null key_, so it may be assigned to or destroyed but
// not used.
RsaPrivateKey::RsaPrivateKey(RsaPrivateKey&&) noexcept = default;
RsaPrivateKey& RsaPrivateKey::operator=(RsaPrivateKey&&) noexcept = default;
RsaPrivateKey::~RsaPrivateKey() = default;

RsaPrivateKey RsaPrivateKey::Generate(int bits) {
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) <= 0 ||
      EVP_PKEY_generate(ctx.get(), &raw) <= 0) {
    throw CryptoError("Failed to generate an RSA key: " + detail::TakeOpensslError());
  }
  auto key = std::make_unique<Key>();
  key->pkey.reset(raw);
  return RsaPrivateKey(std::move(key));
}

RsaPrivateKey RsaPrivateKey::FromPem(std::string_view pem) {
  if (pem.empty()) throw CryptoError("Failed to load key: the key text is empty");
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  EVP_PKEY* raw = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
  if (!raw) throw CryptoError("Failed to load key: " + detail::TakeOpensslError());
  PkeyPtr pkey(raw);
  if (!EVP_PKEY_is_a(pkey.get(), "RSA")) throw CryptoError("Failed to load key: not an RSA key");
  PkeyCtxPtr check(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
  if (!check || EVP_PKEY_private_check(check.get()) <= 0) {
    throw CryptoError("Failed to load key: " + detail::TakeOpensslError());
  }
  auto key = std::make_unique<Key>();
  key->pkey = std::move(pkey);
  return RsaPrivateKey(std::move(key));
}

std::string RsaPrivateKey::ToPem() const {
  // The secure-memory BIO wipes its buffer when freed. The data pointer leads into that buffer and
  // the text is not null-terminated, so it is copied by size while bio still lives.
  BioPtr bio(BIO_new(BIO_s_secmem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key_->pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) <= 0) {
    throw CryptoError("Failed to write key: " + detail::TakeOpensslError());
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string RsaPrivateKey::PublicKeyXml() const {
  return RsaKeyXml::Format({BigEndianParam(key_->pkey.get(), OSSL_PKEY_PARAM_RSA_N),
                            BigEndianParam(key_->pkey.get(), OSSL_PKEY_PARAM_RSA_E)});
}

int RsaPrivateKey::Bits() const { return EVP_PKEY_get_bits(key_->pkey.get()); }
std::size_t RsaPrivateKey::ModulusSize() const { return static_cast<std::size_t>(EVP_PKEY_get_size(key_->pkey.get())); }

std::optional<std::vector<std::uint8_t>> RsaPrivateKey::Decrypt(std::span<const std::uint8_t> ciphertext) const {
  if (ciphertext.size() != ModulusSize()) return std::nullopt;
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_->pkey.get(), nullptr));
  // OAEP padding has to be chosen before its digest, since OpenSSL rejects the OAEP digest under
  // another padding mode.
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha1()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha1()) <= 0) {
    // Entries left on this thread's error queue could otherwise be reported as the cause of a
    // later, unrelated failure.
    ERR_clear_error();
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(ModulusSize());
  // Goes in as the buffer's capacity and comes back as the plaintext size, at most 256 - 42 = 214
  // bytes for a 2048-bit key with SHA-1.
  std::size_t length = out.size();
  if (EVP_PKEY_decrypt(ctx.get(), out.data(), &length, ciphertext.data(), ciphertext.size()) <= 0) {
    OPENSSL_cleanse(out.data(), out.size());
    ERR_clear_error();
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

}  // namespace crypto
