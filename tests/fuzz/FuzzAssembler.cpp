// The answer assembler under any byte stream, fed in any splits.
//
// Input: a count of split lengths (0..7), those lengths, then the stream.
// Rules: every frame handed on starts 10 02, is LEN + 8 bytes long and fits
// the buffer; the buffer never grows past it; the splits change nothing;
// and whatever came before, once the line goes quiet for a buffer's length a
// well-formed answer that follows is found whole.

#include "tests/fuzz/FuzzCheck.h"

#include "device/Lcmd.h"
#include "link/FrameAssembler.h"

#include <vector>

using tiro::link::FrameAssembler;

namespace {

void CheckFrame(const std::vector<std::uint8_t>& f)
{
    FUZZ_CHECK(f.size() >= frame::kMinSize);
    FUZZ_CHECK(f.size() <= FrameAssembler::kCapacity);
    FUZZ_CHECK(f[0] == frame::kStart0 && f[1] == frame::kStart1);
    FUZZ_CHECK(f.size() == frame::SizeFromLen(f[4]));
    // What the dispatcher is handed: the end pair and the payload's length.
    const LCmd answer(f, true);
    const bool endOk = f[f.size() - 3] == frame::kEnd0 && f[f.size() - 2] == frame::kEnd1;
    FUZZ_CHECK(answer.IsValid() == endOk);
    if (answer.IsValid())
        FUZZ_CHECK(answer.GetPayload().size() == std::size_t(f[4]) - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    std::vector<std::size_t> splits;
    for (int n = in.Byte() % 8; n > 0; --n)
        splits.push_back(std::size_t(in.Byte()) + 1);
    const auto stream = in.Rest();

    // One byte at a time, as the I/O thread takes them.
    FrameAssembler whole;
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::uint8_t b : stream) {
        if (whole.Push(b)) {
            CheckFrame(whole.Frame());
            frames.push_back(whole.Frame());
        }
        FUZZ_CHECK(whole.Pending() < FrameAssembler::kCapacity);
    }

    // The same stream in the given chunks, with reads between them.
    FrameAssembler chunked;
    std::size_t pos = 0, next = 0, got = 0;
    while (pos < stream.size()) {
        const std::size_t len = splits.empty() ? stream.size() : splits[next++ % splits.size()];
        const std::size_t end = pos + len < stream.size() ? pos + len : stream.size();
        for (; pos < end; ++pos)
            if (chunked.Push(stream[pos])) {
                FUZZ_CHECK(got < frames.size());
                FUZZ_CHECK(chunked.Frame() == frames[got]);
                ++got;
            }
    }
    FUZZ_CHECK(got == frames.size());
    FUZZ_CHECK(chunked.Pending() == whole.Pending());
    FUZZ_CHECK(whole.DroppedBytes() == chunked.DroppedBytes());

    // A quiet line (no 10 in it) lets any half frame finish or be given up;
    // only a lone 10 may wait on for its 02.
    for (std::size_t i = 0; i < FrameAssembler::kCapacity; ++i) {
        if (whole.Push(0x00))
            CheckFrame(whole.Frame());
    }
    FUZZ_CHECK(whole.Pending() <= 1);
    const std::uint8_t payload[] = {0x01, 0x02, 0x10, 0x02, 0x03};
    const auto answer = frame::BuildAnswer(1, 0x24, payload);
    bool delivered = false;
    for (std::size_t i = 0; i < answer.size(); ++i) {
        const bool done = whole.Push(answer[i]);
        FUZZ_CHECK(done == (i + 1 == answer.size()));
        delivered = done;
    }
    FUZZ_CHECK(delivered && whole.Frame() == answer);
    return 0;
}
