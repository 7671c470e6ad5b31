// Throughput of the byte-level parts of a link: the assembler over a stream
// of answers with noise between them, and the send queue folding a dragged
// control.

#include "link/FrameAssembler.h"
#include "link/SendQueue.h"
#include "tests/link/LinkTestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// An answer of unit 1 with `payload` bytes of a pattern.
std::vector<uint8_t> Frame(uint8_t code, size_t payload)
{
    std::vector<uint8_t> bytes(payload);
    for (size_t i = 0; i < payload; ++i)
        bytes[i] = uint8_t(i * 7);
    return linktest::Answer(1, code, bytes);
}

void AssembleStream(benchmark::State& state)
{
    std::vector<uint8_t> stream;
    for (int i = 0; i < 100; ++i) {
        const auto block = Frame(0x24, 52);
        stream.insert(stream.end(), block.begin(), block.end());
        stream.insert(stream.end(), {0x00, 0x10, 0x05, 0x10, 0x02, 0x01, 0x00, 0x00}); // noise, LEN 0
    }
    size_t frames = 0;
    for (auto _ : state) {
        tiro::link::FrameAssembler a;
        for (uint8_t b : stream)
            frames += a.Push(b);
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(AssembleStream);

void QueueDraggedControl(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> gains;
    for (int ch = 0; ch < 8; ++ch)
        for (int v = 0; v < 16; ++v) {
            auto f = Frame(0x34, 3);
            f[6] = uint8_t(ch);
            f[7] = uint8_t(v);
            gains.push_back(f);
        }
    for (auto _ : state) {
        tiro::link::SendQueue q;
        for (const auto& g : gains)
            q.Send(g, false);
        benchmark::DoNotOptimize(q.Size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(gains.size()));
}
BENCHMARK(QueueDraggedControl);

} // namespace
BENCHMARK_MAIN();
