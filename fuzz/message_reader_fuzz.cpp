// MessageReader over any payload: the first byte says how many of the next bytes are reads to do
// (one read kind each), the rest is the payload. A read either succeeds and moves the position by
// what it took, or throws net::ReadError and leaves the position where it was. Strings come out
// as well-formed UTF-8 and survive a round trip through MessageWriter.
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/utf8_check.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/read_error.hpp"

namespace {

void CheckString(const std::string& s) {
  FUZZ_CHECK(IsWellFormedUtf8(s));
  net::MessageWriter w;
  w.WriteString(s);
  net::MessageReader again(w.Data());
  FUZZ_CHECK(again.ReadString() == s);
  FUZZ_CHECK(again.Remaining() == 0);
}

void ReadOne(net::MessageReader& r, std::uint8_t kind) {
  switch (kind % 12) {
    case 0: r.ReadByte(); break;
    case 1: r.ReadBool(); break;
    case 2: r.ReadUInt16(); break;
    case 3: r.ReadInt32(); break;
    case 4: r.ReadUInt32(); break;
    case 5: r.ReadInt64(); break;
    case 6: r.ReadSingle(); break;
    case 7: r.ReadBytes(); break;
    case 8: CheckString(r.ReadString()); break;
    case 9: r.ReadU16String(); break;
    case 10:
      for (const auto& s : r.ReadStrings()) CheckString(s);
      break;
    default: {
      const auto before = r.Position();
      const auto bytes = r.ReadBytes();
      FUZZ_CHECK(r.Position() == before + 4 + bytes.size());
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t reads = std::min<std::size_t>(data[0] % 32, size - 1);
  std::span<const std::uint8_t> kinds(data + 1, reads);
  std::span<const std::uint8_t> payload(data + 1 + reads, size - 1 - reads);
  net::MessageReader r(payload);
  for (std::size_t i = 0; i < 4 * reads + 1; ++i) {
    const std::uint8_t kind = reads ? kinds[i % reads] : 8;
    const auto before = r.Position();
    try {
      ReadOne(r, kind);
      FUZZ_CHECK(r.Position() > before);
    } catch (const net::ReadError&) {
      FUZZ_CHECK(r.Position() == before);
      break;
    }
    FUZZ_CHECK(r.Position() <= r.Length());
  }
  return 0;
}
