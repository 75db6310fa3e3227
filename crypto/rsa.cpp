/*
 * Loads an RSA public key from XML and encrypts short inputs with it through OpenSSL. FromXml
 * parses the text, checks the numbers and builds the OpenSSL key, which the object then owns;
 * Encrypt sets up a new context on that key for each call. Failures at any stage surface as
 * CryptoError.
 */
#include "crypto/rsa.hpp"

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/params.h>
#include <openssl/rsa.h>

#include "crypto/crypto_error.hpp"
#include "crypto/detail/openssl.hpp"
#include "crypto/rsa_key_xml.hpp"

namespace crypto {

using detail::BnPtr;
using detail::PkeyCtxPtr;
using detail::PkeyPtr;

namespace {

// The lower bound also keeps MaxInputSize from wrapping below zero: 1024 bits are 128 bytes, which
// leaves 86 for input.
constexpr int kMinBits = 1024;
constexpr int kMaxBits = 16384;

[[noreturn]] void FailLoad(const std::string& reason) { throw CryptoError("Failed to load key: " + reason); }

PkeyPtr BuildPublicKey(const RsaKeyXml::Parts& parts) {
  BnPtr n(BN_bin2bn(parts.modulus.data(), static_cast<int>(parts.modulus.size()), nullptr));
  BnPtr e(BN_bin2bn(parts.exponent.data(), static_cast<int>(parts.exponent.size()), nullptr));
  if (!n || !e) FailLoad(detail::TakeOpensslError());
  // Counts from the highest set bit, so leading zero bytes in the modulus do not make a key look
  // longer.
  const int bits = BN_num_bits(n.get());
  if (bits < kMinBits || bits > kMaxBits) {
    FailLoad("a modulus of " + std::to_string(bits) + " bits is outside " + std::to_string(kMinBits) + "-" +
             std::to_string(kMaxBits));
  }
  // A product of two odd primes is odd, and a usable exponent is odd too. An exponent of 1 would
  // leave the message unchanged.
  if (!BN_is_odd(n.get()) || !BN_is_odd(e.get()) || BN_is_one(e.get()) || BN_cmp(e.get(), n.get()) >= 0) {
    FailLoad("the modulus and exponent do not form an RSA public key");
  }
  // The builder refers to n and e until OSSL_PARAM_BLD_to_param has run, so they must stay alive
  // up to that point.
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
  if (!builder || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
      !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get())) {
    FailLoad(detail::TakeOpensslError());
  }
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(builder.get()),
                                                                 OSSL_PARAM_free);
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) {
    FailLoad(detail::TakeOpensslError());
  }
  return PkeyPtr(raw);
}

}  // namespace

// Defined here so that the header needs no OpenSSL types. The move operations and destructor are
// defaulted below because unique_ptr needs the complete Key to delete it.
struct Rsa::Key {
  PkeyPtr pkey;
};

Rsa::Rsa(std::unique_ptr<Key> key) : key_(std::move(key)) {}
Rsa::Rsa(Rsa&&) noexcept = default;
Rsa& Rsa::operator=(Rsa&&) noexcept = default;
Rsa::~Rsa() = default;

Rsa Rsa::FromXml(std::string_view keyXml) {
  std::string error;
  auto parts = RsaKeyXml::Parse(keyXml, error);
  if (!parts) FailLoad(error);
  auto key = std::make_unique<Key>();
  key->pkey = BuildPublicKey(*parts);
  return Rsa(std::move(key));
}

std::vector<std::uint8_t> Rsa::Encrypt(std::span<const std::uint8_t> input, std::string_view keyXml) {
  return FromXml(keyXml).Encrypt(input);
}

std::size_t Rsa::ModulusSize() const { return static_cast<std::size_t>(EVP_PKEY_get_size(key_->pkey.get())); }

std::vector<std::uint8_t> Rsa::Encrypt(std::span<const std::uint8_t> input) const {
  // OAEP with SHA-1 costs two 20-byte digests plus 2 bytes, so a 512-byte modulus takes at most
  // 470 bytes.
  if (input.size() > MaxInputSize()) {
    throw CryptoError("Failed to encrypt: " + std::to_string(input.size()) + " bytes are more than this key takes (" +
                      std::to_string(MaxInputSize()) + ")");
  }
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_->pkey.get(), nullptr));
  // The padding mode has to be set before the OAEP digest, which OpenSSL accepts only in that
  // mode.
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha1()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha1()) <= 0) {
    throw CryptoError("Failed to encrypt: " + detail::TakeOpensslError());
  }
  static const unsigned char kEmpty = 0;
  const unsigned char* in = input.empty() ? &kEmpty : input.data();
  std::size_t length = 0;
  // With a null output buffer this call only reports the size to allocate.
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &length, in, input.size()) <= 0) {
    throw CryptoError("Failed to encrypt: " + detail::TakeOpensslError());
  }
  std::vector<std::uint8_t> out(length);
  if (EVP_PKEY_encrypt(ctx.get(), out.data(), &length, in, input.size()) <= 0) {
    throw CryptoError("Failed to encrypt: " + detail::TakeOpensslError());
  }
  // The second call stores the number of bytes actually written in length.
  out.resize(length);
  return out;
}

}  // namespace crypto
