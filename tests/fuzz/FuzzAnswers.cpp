// The answers the model and the main window take, without any window: a run
// of answers of any kind and any length, in any order.
//
// Input: records of a kind byte, a length byte and that many payload bytes.
// Rules: nothing is read or written out of place (the sanitizers); preset
// names always fill 14 columns of a row 1..12; level values are finite dB
// within the meters' range; and whatever came before, a clean upload and a
// clean preset read that follow are taken whole.

#include "tests/fuzz/FuzzCheck.h"

#include "app/MainLevels.h"
#include "device/AnsiText.h"
#include "device/DeviceHost.h"
#include "device/Lcmd.h"
#include "device/Lunitcontrol.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Host : public LDeviceHost {
public:
    std::uint8_t GetUnitId() const override { return 1; }
    bool IsLoading() const override { return false; }
    void SendCommand(const LCmd& cmd, SendMode) override { FUZZ_CHECK(!cmd.GetPacket().empty()); }
    void SetPresetRow(PresetList list, int row, const std::string& name) override
    {
        const int low = list == PresetList::Recall ? 1 : 0;
        FUZZ_CHECK(row >= low && row < low + int(kPresetCount));
        // Fourteen characters, each one byte as UTF-8 (one to three bytes).
        FUZZ_CHECK(name.size() >= kPresetNameSize && name.size() <= 3 * kPresetNameSize);
    }
};

void CheckDb(double dB)
{
    FUZZ_CHECK(std::isfinite(dB));
    FUZZ_CHECK(dB >= levels::kMinDb && dB <= levels::kMaxDb);
}

void Levels(std::span<const std::uint8_t> payload)
{
    // The windows read a level answer only when it holds the whole layout.
    if (payload.size() < levels::kPayloadSize)
        return;
    for (std::size_t k = 0; k < levels::kValues; ++k) {
        CheckDb(levels::InputDb(payload.data(), k));
        const float out = levels::OutputDb(payload.data(), k);
        CheckDb(out);
        FUZZ_CHECK(out == std::trunc(out));
    }
    const std::uint16_t slope = std::uint16_t(payload[0] | payload[1] << 8);
    FUZZ_CHECK(std::isfinite(levels::AutoMixGain(payload[levels::kStatus0], slope)));
    FUZZ_CHECK(!levels::AutoMixGainText(payload[levels::kStatus0], slope).empty());
    FUZZ_CHECK(!levels::CameraPositionText(payload[levels::kStatus0 + 2]).empty());
}

// The stream bytes 0..2249 the clean transfers carry, block by block.
std::uint8_t StreamByte(std::size_t i) { return std::uint8_t(i * 7 + 3); }

std::vector<std::uint8_t> Block(std::size_t n)
{
    std::vector<std::uint8_t> p{std::uint8_t(n)};
    for (std::size_t i = 0; i < kBlockSize; ++i)
        p.push_back(StreamByte(n * kBlockSize + i));
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Host host;
    LUnitControl model(&host);
    fuzz::Input in(data, size);

    while (!in.Empty()) {
        const std::uint8_t kind = in.Byte();
        const auto payload = in.Bytes(in.Byte());
        switch (kind % 8) {
        case 0: {  // any frame as the dispatcher receives it
            const LCmd answer(payload, true);
            if (answer.IsValid()) {
                // Bytes after LEN + 8 are not the frame's; the assembler never
                // hands any on, but the parser must not take them either.
                FUZZ_CHECK(payload.size() >= frame::SizeFromLen(payload[4]));
                FUZZ_CHECK(answer.GetPayload().size() == std::size_t(payload[4]) - 1);
            } else {
                FUZZ_CHECK(answer.GetPayload().empty() && answer.GetPacket().empty());
            }
            break;
        }
        case 1: model.ReceiveUploadBlock(payload); break;
        case 2: model.ReceivePresetBlock(int(kind >> 3) - 2, payload); break;
        case 3: model.SetUnitInfo(payload); break;
        case 4: model.ShowPresetName(payload.empty() ? 0 : payload[0] + 1, payload); break;
        case 5: model.SetPresetUsedFlags(payload); break;
        case 6: Levels(payload); break;
        case 7: {  // the text of a unit's name bytes
            for (std::uint8_t b : payload)
                FUZZ_CHECK(!ansi::ByteToUtf8(b).empty() || b == 0);
            break;
        }
        }
        for (std::uint8_t f : model.PresetUsedFlags())
            FUZZ_CHECK(f <= 1);
    }

    // Nothing left over blocks the next transfer: a clean upload replaces
    // image bytes 2..2207, a clean preset read fills its cell.
    const std::array<std::uint8_t, 2> head{model.GetImageBytes()[0], model.GetImageBytes()[1]};
    for (std::size_t n = 0; n < kBlockCount; ++n)
        FUZZ_CHECK(model.ReceiveUploadBlock(Block(n)) == (n + 1 == kBlockCount));
    const auto image = model.GetImageBytes();
    FUZZ_CHECK(image[0] == head[0] && image[1] == head[1]);
    for (std::size_t i = 2; i < kPresetImageSize; ++i)
        FUZZ_CHECK(image[i] == StreamByte(i));
    const int k = 1 + int(size % kPresetCount);
    for (std::size_t n = 0; n < kBlockCount; ++n)
        model.ReceivePresetBlock(k, Block(n));
    const PresetCell& cell = model.PresetCells()[std::size_t(k - 1)];
    FUZZ_CHECK(cell.Number == k);
    for (std::size_t i = 0; i < kPresetSlotSize; ++i)
        FUZZ_CHECK(cell.Slot[i] == StreamByte(i));
    return 0;
}
