// The packetiser, the expander and the walk on 1 MiB (or --size_mib=N) of each kind of input, beside a plain
// memcpy of the same bytes, which is the ceiling; and libkobic's streaming calls beside
// the internal paths they wrap.
#include "bench/inputs.h"
#include "codec/decoder/expand.h"
#include "codec/decoder/expand_path.h"
#include "codec/decoder/walk_packets.h"
#include "codec/decoder/zero_blocks.h"
#include "codec/encoder/packetise.h"
#include "codec/encoder/packetise_path.h"

#include <kobic.h>

#include <benchmark/benchmark.h>

#ifdef KOBIC_BENCH_LZ4
#include <lz4.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace kobic::bench {
namespace {

// The size of each input: 1 MiB, which the caches hold, unless --size_mib=N
// asks for more, which they do not (the memcpy beside it then runs at the
// speed of memory).
struct InputSize {
    std::size_t bytes = 1 << 20;
};

InputSize& input_size()
{
    static InputSize size;
    return size;
}

const Bytes& input(std::size_t kind)
{
    static Bytes inputs[std::size(kInputKinds)];
    if (inputs[kind].empty())
        inputs[kind] = kInputKinds[kind].make(input_size().bytes);
    return inputs[kind];
}

Bytes packets_of(const Bytes& in)
{
    Bytes out(packed_capacity(in.size()));
    out.resize(packetise_blocks(in, out.data()));
    return out;
}

void BM_Memcpy(benchmark::State& state)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    Bytes out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

void BM_Packetise(benchmark::State& state)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    Bytes out(packed_capacity(in.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(packetise_blocks(in, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

#ifdef KOBIC_BENCH_LZ4
// LZ4_compress_default, a peer at about the packetiser's speed, on the same input.
void BM_Lz4Compress(benchmark::State& state)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    Bytes out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(in.size()))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LZ4_compress_default(reinterpret_cast<const char*>(in.data()),
                                                      reinterpret_cast<char*>(out.data()), static_cast<int>(in.size()),
                                                      static_cast<int>(out.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}
#endif

// The packetiser with its path forced, block by block, to compare the dense path
// with the general one on the same input.
void packetise_by_path(benchmark::State& state, BlockPath path)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    Bytes out(packed_capacity(in.size()));
    for (auto _ : state) {
        std::size_t written = 0;
        for (std::size_t at = 0; at < in.size(); at += kBlockSize)
            written += packetise_block_by({in.data() + at, kBlockSize}, out.data() + written, path);
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

void BM_PacketiseGeneral(benchmark::State& state) { packetise_by_path(state, BlockPath::general); }
void BM_PacketiseDense(benchmark::State& state) { packetise_by_path(state, BlockPath::dense); }
void BM_PacketiseWide(benchmark::State& state) { packetise_by_path(state, BlockPath::wide); }
// Its two ways, each for every block: where they cost the same sets its choice.
void BM_PacketiseWideWindows(benchmark::State& state) { packetise_by_path(state, BlockPath::wide_windows); }
void BM_PacketiseWidePackets(benchmark::State& state) { packetise_by_path(state, BlockPath::wide_packets); }

void BM_Expand(benchmark::State& state)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    const Bytes packets = packets_of(in);
    Bytes out(in.size() + kExpandMinOutput);
    for (auto _ : state) {
        ExpandState st;
        benchmark::DoNotOptimize(expand(packets, out, st));
        benchmark::ClobberMemory();
    }
    // Bytes produced, as for the memcpy beside it.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

// Only the chain from one control byte to the next, writing nothing: what bounds
// the expander where it cannot guess where the next packet starts.
void BM_ControlChain(benchmark::State& state)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    const Bytes packets = packets_of(in);
    for (auto _ : state) {
        std::size_t produced = 0;
        for (std::size_t p = 0; p < packets.size();) {
            const std::uint8_t control = packets[p];
            const std::size_t n = control & kCountMask;
            p += (control & kRunFlag) ? 2 : 1 + n;
            produced += n;
        }
        benchmark::DoNotOptimize(produced);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

// Following the packets by their lengths, as unkobic's expanders learn where
// their pieces start.
void BM_WalkPackets(benchmark::State& state)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    const Bytes packets = packets_of(in);
    for (auto _ : state) {
        ExpandState walked;
        walk_packets(packets, walked);
        benchmark::DoNotOptimize(walked);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

// Expands `packets` at `made` in `out`, going on from `st`, as unkobic's expanders do it
// (decode_workers.cpp): expand, and rows of zero blocks taken as a count and stored as
// zeros. Returns where the output ends.
std::size_t expand_stream(std::span<const std::uint8_t> packets, Bytes& out, std::size_t made, ExpandState& st,
                          ExpandPath path)
{
    std::size_t at = 0;
    while (at < packets.size()) {
        const std::span<const std::uint8_t> rest = packets.subspan(at);
        if (st.literal_left == 0 && !st.run_pending && starts_with_zero_block(rest)) {
            const std::size_t blocks = count_zero_blocks(rest);
            std::memset(out.data() + made, 0, blocks * kBlockSize);
            at += blocks * kZeroBlockPacketsLength;
            made += blocks * kBlockSize;
            continue;
        }
        const ExpandResult r = expand_by(rest, {out.data() + made, out.size() - made}, st, path);
        at += r.consumed;
        made += r.produced;
    }
    return made;
}

// The whole stream expanded in one pass. (A lone expand call stops at the first
// block of zeros, which Expand measures.)
void expand_whole(benchmark::State& state, ExpandPath path)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    const Bytes packets = packets_of(in);
    Bytes out(in.size() + kExpandMinOutput);
    for (auto _ : state) {
        ExpandState st;
        benchmark::DoNotOptimize(expand_stream(packets, out, 0, st, path));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

void BM_ExpandWhole(benchmark::State& state) { expand_whole(state, ExpandPath::wide); }
// With the loops of every processor, as where the 64-byte ones do not run.
void BM_ExpandWholePlain(benchmark::State& state) { expand_whole(state, ExpandPath::plain); }
// With the 32-byte loop, as where AVX2 runs but not the 64-byte loops.
void BM_ExpandWholeAvx2(benchmark::State& state) { expand_whole(state, ExpandPath::avx2); }

// ExpandWhole's work 256 KiB of stream at a time, each piece expanded twice into
// the same place and only the second pass timed: the same packets, with the
// piece and what it writes in the caches (apart from long runs, as on the
// sparse input). Beside ExpandWhole at --size_mib=64 it tells what reading and
// writing memory costs from what the packets of that input cost; beside
// ExpandWhole at 1 MiB, how the inputs' first MiB differs from the rest.
void BM_ExpandCached(benchmark::State& state)
{
    constexpr std::size_t kPiece = 256 << 10;
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    const Bytes packets = packets_of(in);
    Bytes out(in.size() + kExpandMinOutput);
    for (auto _ : state) {
        ExpandState st;
        std::size_t made = 0;
        std::chrono::duration<double> timed{0};
        for (std::size_t at = 0; at < packets.size(); at += kPiece) {
            const std::span<const std::uint8_t> piece =
                std::span(packets).subspan(at, std::min(kPiece, packets.size() - at));
            ExpandState again = st;
            expand_stream(piece, out, made, st, ExpandPath::wide);
            const auto start = std::chrono::steady_clock::now();
            made = expand_stream(piece, out, made, again, ExpandPath::wide);
            timed += std::chrono::steady_clock::now() - start;
        }
        benchmark::DoNotOptimize(made);
        benchmark::ClobberMemory();
        state.SetIterationTime(timed.count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

// libkobic's streaming calls with input and output in pieces of state.range(1)
// bytes, each output piece taken out before the next call, as a program that
// writes them would; beside Packetise and ExpandWhole.
std::size_t stream_through(bool encoding, const Bytes& src, std::size_t piece, Bytes& out)
{
    kobic_encoder encoder;
    kobic_decoder decoder;
    kobic_encoder_init(&encoder);
    kobic_decoder_init(&decoder);
    std::size_t at = 0, made = 0;
    for (;;) {
        const bool last = src.size() - at <= piece;
        kobic_in in{src.data() + at, last ? src.size() - at : piece, 0};
        kobic_out o{out.data(), piece, 0};
        const kobic_result r = encoding ? kobic_encode_stream(&encoder, &in, &o, last)
                                        : kobic_decode_stream(&decoder, &in, &o, last);
        at += in.pos;
        made += o.pos;
        benchmark::DoNotOptimize(out.data());
        if (r != KOBIC_OUTPUT_FULL && (r != KOBIC_OK || last))
            return made;
    }
}

void BM_EncodeStream(benchmark::State& state)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    const auto piece = static_cast<std::size_t>(state.range(1));
    Bytes out(piece);
    for (auto _ : state)
        benchmark::DoNotOptimize(stream_through(true, in, piece, out));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

void BM_DecodeStream(benchmark::State& state)
{
    const Bytes& in = input(static_cast<std::size_t>(state.range(0)));
    const auto header = encoded_header();
    Bytes stream(header.begin(), header.end());
    const Bytes packets = packets_of(in);
    stream.insert(stream.end(), packets.begin(), packets.end());
    const auto piece = static_cast<std::size_t>(state.range(1));
    Bytes out(piece);
    for (auto _ : state)
        benchmark::DoNotOptimize(stream_through(false, stream, piece, out));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
    state.SetLabel(kInputKinds[state.range(0)].name);
}

void kinds(benchmark::internal::Benchmark* b)
{
    for (std::size_t k = 0; k < std::size(kInputKinds); ++k)
        b->Arg(static_cast<std::int64_t>(k));
}

BENCHMARK(BM_Memcpy)->Apply(kinds);
BENCHMARK(BM_Packetise)->Apply(kinds);
#ifdef KOBIC_BENCH_LZ4
BENCHMARK(BM_Lz4Compress)->Apply(kinds);
#endif
BENCHMARK(BM_PacketiseGeneral)->Apply(kinds);
BENCHMARK(BM_PacketiseDense)->Apply(kinds);
BENCHMARK(BM_PacketiseWide)->Apply(kinds);
BENCHMARK(BM_PacketiseWideWindows)->Apply(kinds);
BENCHMARK(BM_PacketiseWidePackets)->Apply(kinds);
BENCHMARK(BM_Expand)->Apply(kinds);
BENCHMARK(BM_ControlChain)->Apply(kinds);
BENCHMARK(BM_WalkPackets)->Apply(kinds);
BENCHMARK(BM_ExpandWhole)->Apply(kinds);
BENCHMARK(BM_ExpandWholePlain)->Apply(kinds);
BENCHMARK(BM_ExpandWholeAvx2)->Apply(kinds);
BENCHMARK(BM_ExpandCached)->Apply(kinds)->UseManualTime();

void kinds_and_pieces(benchmark::internal::Benchmark* b)
{
    for (std::size_t k = 0; k < std::size(kInputKinds); ++k) {
        for (std::int64_t piece : {64 << 10, 256 << 10, 1 << 20})
            b->Args({static_cast<std::int64_t>(k), piece});
    }
}

BENCHMARK(BM_EncodeStream)->Apply(kinds_and_pieces);
BENCHMARK(BM_DecodeStream)->Apply(kinds_and_pieces);

}  // namespace
}  // namespace kobic::bench

int main(int argc, char** argv)
{
    // Our own flag first, taken out of what the benchmark library parses.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--size_mib="))
            kobic::bench::input_size().bytes = std::stoul(std::string(arg.substr(11))) << 20;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
