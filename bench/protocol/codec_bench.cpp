// Encode + decode of typical payloads against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "net/frame_decoder.hpp"
#include "net/framing.hpp"
#include "net/message.hpp"
#include "net/message_reader.hpp"
#include "net/message_writer.hpp"
#include "net/room_record.hpp"

namespace {

const std::vector<std::uint8_t> kCiphertext(512, 0x5A);

// LoginUser: user name, 512-byte encrypted password, Facebook id.
void WriteLogin(net::MessageWriter& w) { w.WriteString("Guest1234567").WriteBytes(kCiphertext).WriteString("notFb"); }
void ReadLogin(net::MessageReader& r) {
  benchmark::DoNotOptimize(r.ReadString());
  benchmark::DoNotOptimize(r.ReadBytes());
  benchmark::DoNotOptimize(r.ReadString());
}

// A room member record: Id, Name, IsHost, posi, TypeNo, DbRegId.
void WritePlayer(net::MessageWriter& w) {
  net::WritePlayer(w, {.Id = 17, .Name = "Guest1234567", .IsHost = true, .posi = 2, .TypeNo = 5, .DbRegId = "1042"});
}
void ReadPlayer(net::MessageReader& r) { benchmark::DoNotOptimize(net::ReadPlayer(r)); }

// A race update: a member id and a float.
void WriteSpeed(net::MessageWriter& w) { w.WriteUInt32(17).WriteSingle(0.42f); }
void ReadSpeed(net::MessageReader& r) {
  benchmark::DoNotOptimize(r.ReadUInt32());
  benchmark::DoNotOptimize(r.ReadSingle());
}

template <void (*Write)(net::MessageWriter&), void (*Read)(net::MessageReader&)>
void BM_EncodeDecode(benchmark::State& state) {
  net::MessageWriter w;
  for (auto _ : state) {
    w.Clear();
    Write(w);
    net::MessageReader r(w.Data());
    Read(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * w.Length()));
}

template <void (*Write)(net::MessageWriter&)>
void BM_Memcpy(benchmark::State& state) {
  net::MessageWriter w;
  Write(w);
  std::vector<std::uint8_t> src(w.Data().begin(), w.Data().end()), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}

// Frame, then split the stream back into the message.
template <void (*Write)(net::MessageWriter&)>
void BM_FrameAndUnframe(benchmark::State& state) {
  net::MessageWriter w;
  Write(w);
  net::FrameDecoder decoder;
  std::vector<std::uint8_t> frame;
  net::Message message;
  for (auto _ : state) {
    frame.clear();
    net::Framing::Append(frame, 0, 768, w.Data());
    decoder.Feed(frame);
    net::FrameDecoder::Frame f;
    decoder.Next(f);
    message.Assign(f.tag, f.payload);
    benchmark::DoNotOptimize(message.Payload().data());
  }
}

BENCHMARK(BM_EncodeDecode<WriteLogin, ReadLogin>)->Name("EncodeDecode/LoginUser_540B");
BENCHMARK(BM_Memcpy<WriteLogin>)->Name("Memcpy/LoginUser_540B");
BENCHMARK(BM_EncodeDecode<WritePlayer, ReadPlayer>)->Name("EncodeDecode/Player_51B");
BENCHMARK(BM_Memcpy<WritePlayer>)->Name("Memcpy/Player_51B");
BENCHMARK(BM_EncodeDecode<WriteSpeed, ReadSpeed>)->Name("EncodeDecode/SpeedFactor_8B");
BENCHMARK(BM_Memcpy<WriteSpeed>)->Name("Memcpy/SpeedFactor_8B");
BENCHMARK(BM_FrameAndUnframe<WritePlayer>)->Name("FrameAndUnframe/Player_51B");

}  // namespace
