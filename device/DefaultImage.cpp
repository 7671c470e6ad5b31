/*
 * Builds the preset image used as the default and offers it as a structure or as raw bytes.
 * build() zeroes an image and then fills it record by record; DefaultPresetImage keeps the one
 * result, and DefaultPresetImageBytes copies from it. The byte form therefore depends on the
 * memory layout of PresetImage, and a change to a record's fields changes it too.
 */
#include "device/DefaultImage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Cuts the text at N bytes and leaves zeros behind a shorter one. A text of N bytes or more fills
// the field with no NUL at its end, so readers must stop at the field's width.
template <std::size_t N>
void putName(std::array<std::uint8_t, N>& field, std::string_view text)
{
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(N, text.size()));
}

ChannelName numbered(std::string_view stem, int number)
{
    ChannelName name{};
    std::string text(stem);
    text += std::to_string(number);
    putName(name, text);
    return name;
}

// Bands 0..4 share gain 0 dB, Q code 25 and the peak type; only the lowest
// band's frequency differs between the inputs and the other equalisers.
void putBands(PeqBandParams (&bands)[kBandCount], FreqIndex lowest)
{
    const FreqIndex freqs[kBandCount] = {lowest, 101, 148, 200, 255};
    for (int b = 0; b < kBandCount; ++b)
        bands[b] = PeqBandParams{120, freqs[b], 25, 0};
}

constexpr CrossoverParams kOpenCrossover{0, 0, 0, 300};
constexpr CompParams kOutputComp{0, 49, 499, 220};

PresetImage build()
{
    PresetImage img;
    // Clears the object's bytes directly, padding included if there is any, since they may be
    // copied out raw. It also gives zero to every field not set below.
    std::memset(&img, 0, sizeof img);

    putName(img.Name, "Default Preset");

    for (int ch = 0; ch < 8; ++ch) {
        InputRecord& in = img.Inputs[ch];
        in.Name = numbered("In", ch + 1);
        in.Phantom = 0;
        in.LineMic = 0;
        in.FbqLevel = 0;
        in.Gate = GateParams{0, 2999, 99, 0};
        putBands(in.Bands, 49);
        in.Crossover = kOpenCrossover;
        in.Gain = 0;
        in.Polarity = 0;
        // Each input starts linked to itself alone: ch = 2 sets just bit 2, the value 4.
        in.Link = static_cast<LinkMask>(1u << ch);
    }

    for (int k = 0; k < 8; ++k) {
        DanteInputRecord& d = img.DanteInputs[k];
        d.Name = numbered("Dante ", k + 1);
        d.Gain = 0;
        d.Polarity = 0;
    }

    AuxRecord& aux = img.Aux;
    putName(aux.Name, "Aux Mix");
    aux.Route = 0;
    aux.AuxOption = 1;
    aux.MixSlope = 0;
    aux.AutoMix = MixGateParams{499, 99, 180, 0, 0};
    aux.Camera = MixGateParams{999, 2999, 180, 0, 0};
    putBands(aux.Bands, 41);
    aux.Comp = CompParams{0, 49, 199, 220};
    aux.Gain = 280;

    EffRecord& eff = img.Eff;
    putName(eff.Name, "Eff Mix");
    eff.Route = 0;
    eff.EffectOn = 0;
    eff.EffectOption = 55;
    putBands(eff.Bands, 41);
    eff.Echo = EchoParams{10, 200, 60, 70};
    eff.Reverb = ReverbParams{50, 32, 139, 15};
    eff.Gain = 280;

    for (int k = 0; k < 8; ++k) {
        OutputRecord& out = img.Outputs[k];
        out.Name = numbered("Out", k + 1);
        // Sets two bits, k and k + 8: output index 2 gets 0x0004 | 0x0400 = 0x0404. The Dante
        // outputs below set bit k alone.
        out.RouteLow = static_cast<std::uint16_t>((1u << k) | (1u << (8 + k)));
        out.RouteHigh = 0;
        // The reference is needed, as a copy would leave the crosspoints at zero.
        for (CrosspointGain& g : out.Crosspoints)
            g = 280;
        out.Crossover = kOpenCrossover;
        putBands(out.Bands, 41);
        out.Comp = kOutputComp;
        out.Gain = 280;
        out.Polarity = 0;
        out.Delay = 0;
        out.Link = static_cast<LinkMask>(1u << k);
    }

    for (int k = 0; k < 8; ++k) {
        DanteOutputRecord& out = img.DanteOutputs[k];
        out.Name = numbered("Dante ", k + 1);
        out.RouteLow = static_cast<std::uint16_t>(1u << k);
        out.RouteHigh = 0;
        for (CrosspointGain& g : out.Crosspoints)
            g = 280;
        out.Crossover = kOpenCrossover;
        out.Comp = kOutputComp;
        out.Gain = 280;
        out.Polarity = 0;
        out.Delay = 0;
    }

    img.SubCtrl[0] = SubCtrlParams{100, 0, 0};
    img.SubCtrl[1] = SubCtrlParams{100, 0, 0};
    img.WorkingStatus = 1;
    return img;
}

} // namespace

const PresetImage& DefaultPresetImage()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid; the language makes this initialisation happen once even with several threads.
    static const PresetImage image = build();
    return image;
}

std::array<std::uint8_t, kPresetImageSize> DefaultPresetImageBytes()
{
    std::array<std::uint8_t, kPresetImageSize> bytes{};
    // Reads kPresetImageSize bytes from the object, so PresetImage must be at least that large and
    // trivially copyable.
    std::memcpy(bytes.data(), &DefaultPresetImage(), kPresetImageSize);
    return bytes;
}
