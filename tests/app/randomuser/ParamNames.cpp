/*
 * Turns a byte offset in the parameter image into a named field, and two images into a list of
 * named differences. Layouts built once per kind of record hold offsets relative to the record and
 * name makers that take the channel, so one layout serves each channel of its kind. FieldAt first
 * looks the offset up in the rows of channel records, then in the fields that follow them, and
 * otherwise names the bare byte. ImageDifferences steps through the images by the fields FieldAt
 * returns, and splits words of bits through BitName.
 */
#include "tests/app/randomuser/ParamNames.h"

#include "device/ModelRecords.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace randomuser {

namespace {

using Bits = ImageField::Bits;

// A field inside a record, by its offset from the record's start; `name`
// is completed with the channel: "gain" becomes "gain of Out3".
struct RecordField {
    // Relative to the record; FieldAt adds the record's own start before it returns the field.
    std::size_t offset;
    std::size_t size;
    // Called only when a byte falls in this field, with the channel's text: "gain" and "Out3" give
    // "gain of Out3".
    std::function<std::string(const std::string& ch)> name;
    bool text = false;
};

std::string of(const std::string& what, const std::string& ch) { return what + " of " + ch; }

// The fields of a record, each sub-record spelt out: a band's four
// fields, a compressor's four.
class RecordLayout {
public:
    // The name maker keeps its own copy of `what`, because the layout lives on long after the
    // caller's argument is gone.
    RecordLayout& Plain(std::size_t at, std::size_t size, const std::string& what, bool text = false) {
        FFields.push_back({at, size, [what](const std::string& ch) { return of(what, ch); }, text});
        return *this;
    }
    // "gate of In1: attack": each part's offset in the sub-record, then
    // a row for the sub-record's end.
    RecordLayout& Group(std::size_t at, const std::string& group, const std::vector<std::pair<std::size_t, std::string>>& parts) {
        // The last row marks the sub-record's end only.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            // Copied out of the list so that the name maker can hold it by value: the list itself
            // ends with the call.
            const std::string part = parts[i].second;
            // A part's size is the distance to the next row's offset: rows at 0, 2, 4 and an end
            // row at 8 give sizes 2, 2 and 4. The rows must therefore stand in rising order of
            // offset, or the unsigned difference wraps to a huge size. A part left out of the list
            // is counted to the one before it.
            FFields.push_back({at + parts[i].first, parts[i + 1].first - parts[i].first,
                               [group, part](const std::string& ch) { return of(group, ch) + ": " + part; }});
        }
        // Each builder method returns the layout itself, so that the calls can be chained.
        return *this;
    }
    // The five bands of an equaliser: "band 2 of In1's EQ: frequency".
    RecordLayout& Bands(std::size_t at) {
        // Unlike Group, the sizes are written out here, so a change to a member's width in
        // PeqBandParams needs a change here too.
        for (int b = 0; b < kBandCount; ++b) {
            const std::size_t base = at + static_cast<std::size_t>(b) * sizeof(PeqBandParams);
            // A function that makes name makers: the band number is fixed here, the part at the
            // push, the channel only when a name is asked for. The band counts from 0 in the code
            // and from 1 in the text, so b = 1 reads "band 2".
            const auto band = [b](const std::string& part) {
                return [b, part](const std::string& ch) { return "band " + std::to_string(b + 1) + " of " + ch + "'s EQ: " + part; };
            };
            FFields.push_back({base + offsetof(PeqBandParams, Gain), 2, band("gain")});
            FFields.push_back({base + offsetof(PeqBandParams, Freq), 2, band("frequency")});
            FFields.push_back({base + offsetof(PeqBandParams, Q), 1, band("Q")});
            FFields.push_back({base + offsetof(PeqBandParams, Type), 1, band("type")});
        }
        return *this;
    }
    // The rows follow the offsets of CrossoverParams; a member added to that struct needs its row
    // in the right place, or its bytes are shown as part of the row before.
    RecordLayout& Crossover(std::size_t at) {
        return Group(at, "crossover", {{offsetof(CrossoverParams, HighPassType), "high-pass slope"},
                                       {offsetof(CrossoverParams, HighPassFreq), "high-pass frequency"},
                                       {offsetof(CrossoverParams, LowPassType), "low-pass slope"},
                                       {offsetof(CrossoverParams, LowPassFreq), "low-pass frequency"},
                                       {sizeof(CrossoverParams), ""}});
    }
    RecordLayout& Comp(std::size_t at) {
        return Group(at, "compressor", {{offsetof(CompParams, Ratio), "ratio"},
                                        {offsetof(CompParams, Attack), "attack"},
                                        {offsetof(CompParams, Release), "release"},
                                        {offsetof(CompParams, Threshold), "threshold"},
                                        {sizeof(CompParams), ""}});
    }
    // Two groups share this struct, so the caller gives the group's name to tell their fields
    // apart.
    RecordLayout& MixGate(std::size_t at, const std::string& group) {
        return Group(at, group, {{offsetof(MixGateParams, Attack), "attack"},
                                 {offsetof(MixGateParams, Release), "release"},
                                 {offsetof(MixGateParams, Threshold), "threshold"},
                                 {offsetof(MixGateParams, EnableMask), "channels"},
                                 {offsetof(MixGateParams, On), "on"},
                                 {sizeof(MixGateParams), ""}});
    }
    // The 18 crosspoints of an output: "crosspoint of Out1 from In3".
    RecordLayout& Crosspoints(std::size_t at) {
        // A source's number is its channel number, two bytes each: s = 2 lies at `at` + 4 and
        // reads "from In3", and s = 8 is the first Dante input.
        for (unsigned s = 0; s < kCrosspointCount; ++s)
            FFields.push_back({at + 2 * s, 2, [s](const std::string& ch) { return "crosspoint of " + ch + " from " + ChannelText(s); }});
        return *this;
    }

    const std::vector<RecordField>& Fields() const { return FFields; }

private:
    std::vector<RecordField> FFields;
};

// Built on the first call and kept for the whole run, so the reference stays valid and repeated
// lookups by FieldAt cost no rebuilding. The other layout functions below work the same way.
const RecordLayout& inputLayout() {
    static const RecordLayout layout = [] {
        RecordLayout l;
        // FieldAt searches by range and takes the first match, so the order of these calls matters
        // only if two fields were to overlap. Offsets come from the struct itself and follow a
        // moved member; the sizes given to Plain do not.
        l.Plain(offsetof(InputRecord, Name), kChannelNameSize, "name", true)
            .Plain(offsetof(InputRecord, Phantom), 1, "phantom power")
            .Plain(offsetof(InputRecord, LineMic), 1, "line/mic")
            .Plain(offsetof(InputRecord, FbqLevel), 2, "FBQ level")
            .Group(offsetof(InputRecord, Gate), "gate", {{offsetof(GateParams, Attack), "attack"},
                                                         {offsetof(GateParams, Release), "release"},
                                                         {offsetof(GateParams, Hold), "hold"},
                                                         {offsetof(GateParams, Threshold), "threshold"},
                                                         {sizeof(GateParams), ""}})
            .Bands(offsetof(InputRecord, Bands))
            .Crossover(offsetof(InputRecord, Crossover))
            .Plain(offsetof(InputRecord, Gain), 2, "gain")
            .Plain(offsetof(InputRecord, Polarity), 2, "polarity")
            .Plain(offsetof(InputRecord, Link), 2, "link mask");
        return l;
    }();
    return layout;
}

const RecordLayout& danteInputLayout() {
    static const RecordLayout layout = [] {
        RecordLayout l;
        l.Plain(offsetof(DanteInputRecord, Name), kChannelNameSize, "name", true)
            .Plain(offsetof(DanteInputRecord, Gain), 2, "gain")
            .Plain(offsetof(DanteInputRecord, Polarity), 2, "polarity");
        return l;
    }();
    return layout;
}

// The two MixGate groups have the same parts, and only the group name keeps "AutoMix of AUX:
// attack" apart from "camera gate of AUX: attack".
const RecordLayout& auxLayout() {
    static const RecordLayout layout = [] {
        RecordLayout l;
        l.Plain(offsetof(AuxRecord, Name), kChannelNameSize, "name", true)
            .Plain(offsetof(AuxRecord, Route), 2, "route")
            .Plain(offsetof(AuxRecord, AuxOption), 2, "option")
            .Plain(offsetof(AuxRecord, MixSlope), 2, "mix slope")
            .MixGate(offsetof(AuxRecord, AutoMix), "AutoMix")
            .MixGate(offsetof(AuxRecord, Camera), "camera gate")
            .Bands(offsetof(AuxRecord, Bands))
            .Comp(offsetof(AuxRecord, Comp))
            .Plain(offsetof(AuxRecord, Gain), 2, "gain");
        return l;
    }();
    return layout;
}

// Echo and reverb both have a predelay and a gain, and the record has a gain of its own; the group
// prefix keeps the three gains distinct.
const RecordLayout& effLayout() {
    static const RecordLayout layout = [] {
        RecordLayout l;
        l.Plain(offsetof(EffRecord, Name), kChannelNameSize, "name", true)
            .Plain(offsetof(EffRecord, Route), 2, "route")
            .Plain(offsetof(EffRecord, EffectOn), 2, "effect on")
            .Plain(offsetof(EffRecord, EffectOption), 2, "effect option")
            .Bands(offsetof(EffRecord, Bands))
            .Group(offsetof(EffRecord, Echo), "echo", {{offsetof(EchoParams, Predelay), "predelay"},
                                                       {offsetof(EchoParams, Delay), "delay"},
                                                       {offsetof(EchoParams, Repeat), "repeat"},
                                                       {offsetof(EchoParams, Gain), "gain"},
                                                       {sizeof(EchoParams), ""}})
            .Group(offsetof(EffRecord, Reverb), "reverb", {{offsetof(ReverbParams, Predelay), "predelay"},
                                                           {offsetof(ReverbParams, Reflect), "reflect"},
                                                           {offsetof(ReverbParams, Time), "time"},
                                                           {offsetof(ReverbParams, Gain), "gain"},
                                                           {sizeof(ReverbParams), ""}})
            .Plain(offsetof(EffRecord, Gain), 2, "gain");
        return l;
    }();
    return layout;
}

// The route takes two words, told as separate fields: a changed route is reported as the number of
// the word that changed, not as single bits.
const RecordLayout& outputLayout() {
    static const RecordLayout layout = [] {
        RecordLayout l;
        l.Plain(offsetof(OutputRecord, Name), kChannelNameSize, "name", true)
            .Plain(offsetof(OutputRecord, RouteLow), 2, "route (inputs)")
            .Plain(offsetof(OutputRecord, RouteHigh), 2, "route (buses)")
            .Crosspoints(offsetof(OutputRecord, Crosspoints))
            .Crossover(offsetof(OutputRecord, Crossover))
            .Bands(offsetof(OutputRecord, Bands))
            .Comp(offsetof(OutputRecord, Comp))
            .Plain(offsetof(OutputRecord, Gain), 2, "gain")
            .Plain(offsetof(OutputRecord, Polarity), 2, "polarity")
            .Plain(offsetof(OutputRecord, Delay), 2, "delay")
            .Plain(offsetof(OutputRecord, Link), 2, "link mask");
        return l;
    }();
    return layout;
}

// Shorter than an analog output's layout: no equaliser bands and no link mask.
const RecordLayout& danteOutputLayout() {
    static const RecordLayout layout = [] {
        RecordLayout l;
        l.Plain(offsetof(DanteOutputRecord, Name), kChannelNameSize, "name", true)
            .Plain(offsetof(DanteOutputRecord, RouteLow), 2, "route (inputs)")
            .Plain(offsetof(DanteOutputRecord, RouteHigh), 2, "route (buses)")
            .Crosspoints(offsetof(DanteOutputRecord, Crosspoints))
            .Crossover(offsetof(DanteOutputRecord, Crossover))
            .Comp(offsetof(DanteOutputRecord, Comp))
            .Plain(offsetof(DanteOutputRecord, Gain), 2, "gain")
            .Plain(offsetof(DanteOutputRecord, Polarity), 2, "polarity")
            .Plain(offsetof(DanteOutputRecord, Delay), 2, "delay");
        return l;
    }();
    return layout;
}

// A row of like channel records: where the first starts, their size, how
// many, the first channel's number.
struct RecordRow {
    // `at` and `stride` are in bytes, and record k of the row starts at `at` + k * `stride`.
    std::size_t at, stride;
    unsigned count, firstChannel;
    const RecordLayout& (*layout)();
};
// The table holds the layout functions, not the layouts, so a layout is built only when an offset
// first falls in its row. The counts must agree with the arrays in PresetImage: a count too small
// would leave the last records to be named byte by byte.
const RecordRow kRecordRows[] = {
    {offsetof(PresetImage, Inputs), sizeof(InputRecord), 8, channel::kFirstInput, inputLayout},
    {offsetof(PresetImage, DanteInputs), sizeof(DanteInputRecord), 8, channel::kFirstDanteInput, danteInputLayout},
    {offsetof(PresetImage, Aux), sizeof(AuxRecord), 1, channel::kAux, auxLayout},
    {offsetof(PresetImage, Eff), sizeof(EffRecord), 1, channel::kEff, effLayout},
    {offsetof(PresetImage, Outputs), sizeof(OutputRecord), 8, channel::kFirstOutput, outputLayout},
    {offsetof(PresetImage, DanteOutputs), sizeof(DanteOutputRecord), 8, channel::kFirstDanteOutput, danteOutputLayout},
};

// The fields after the channel records, in the image's order.
std::vector<ImageField> tailFields() {
    std::vector<ImageField> f;
    f.push_back({offsetof(PresetImage, Header), 2, "header of the image"});
    // The zero fills the channel, which only words of band bits use; the last value marks the
    // field as text.
    f.push_back({offsetof(PresetImage, Name), kPresetNameSize, "name of the preset", Bits::None, 0, true});
    f.push_back({offsetof(PresetImage, Mute.Inputs), 2, "mutes of the inputs", Bits::Inputs});
    f.push_back({offsetof(PresetImage, Mute.DanteInputs), 2, "mutes of the Dante inputs", Bits::DanteInputs});
    f.push_back({offsetof(PresetImage, Mute.Outputs), 2, "mutes of the outputs", Bits::Outputs});
    f.push_back({offsetof(PresetImage, Mute.DanteOutputs), 2, "mutes of the Dante outputs", Bits::DanteOutputs});
    f.push_back({offsetof(PresetImage, Mute.Aux), 2, "mute of AUX"});
    f.push_back({offsetof(PresetImage, Mute.Eff), 2, "mute of EFF"});
    // Input and output words are added in turn, though they lie in separate arrays. That does no
    // harm, as FieldAt tests each field's range and does not rely on the order. Outputs start at
    // channel 18, so k = 2 names Out3.
    for (unsigned k = 0; k < 8; ++k) {
        f.push_back({offsetof(PresetImage, BandBypass.Inputs) + 2 * k, 2, "band bypass of " + ChannelText(k) + "'s EQ", Bits::Bands,
                     channel::kFirstInput + k});
        f.push_back({offsetof(PresetImage, BandBypass.Outputs) + 2 * k, 2, "band bypass of " + ChannelText(18 + k) + "'s EQ",
                     Bits::Bands, channel::kFirstOutput + k});
    }
    // The EQ bands of AUX and EFF have a word each, and the channel given here is what BitName
    // puts in the text.
    f.push_back({offsetof(PresetImage, BandBypass.Aux), 2, "band bypass of AUX's EQ", Bits::Bands, channel::kAux});
    f.push_back({offsetof(PresetImage, BandBypass.Eff), 2, "band bypass of EFF's EQ", Bits::Bands, channel::kEff});
    // Volume and mute are single bytes and the channel mask is a word, so one group gives three
    // fields.
    for (unsigned g = 0; g < 2; ++g) {
        const std::size_t base = offsetof(PresetImage, SubCtrl) + g * sizeof(SubCtrlParams);
        const std::string group = g == 0 ? "sub control of the inputs: " : "sub control of the outputs: ";
        f.push_back({base + offsetof(SubCtrlParams, Volume), 1, group + "volume"});
        f.push_back({base + offsetof(SubCtrlParams, Mute), 1, group + "mute"});
        f.push_back({base + offsetof(SubCtrlParams, ChannelMask), 2, group + "channels"});
    }
    f.push_back({offsetof(PresetImage, TestSource), 2, "test signal: source"});
    f.push_back({offsetof(PresetImage, SineIndex), 2, "test signal: sine frequency"});
    f.push_back({offsetof(PresetImage, Reserved), 2, "reserved word"});
    f.push_back({offsetof(PresetImage, WorkingStatus), 2, "working status"});
    // These two names must begin with "EQ bypasses", since isEqBypass tells them from the mute
    // words by that text alone.
    f.push_back({offsetof(PresetImage, EqBypass.Inputs), 2, "EQ bypasses of the inputs", Bits::Inputs});
    f.push_back({offsetof(PresetImage, EqBypass.Outputs), 2, "EQ bypasses of the outputs", Bits::Outputs});
    f.push_back({offsetof(PresetImage, EqBypass.Aux), 2, "EQ bypass of AUX"});
    f.push_back({offsetof(PresetImage, EqBypass.Eff), 2, "EQ bypass of EFF"});
    return f;
}

// Mute words and EQ bypass words share Bits::Inputs and Bits::Outputs, so the kind is read from
// the name. The singular "EQ bypass of AUX" does not match and need not, as its bits are not
// named.
bool isEqBypass(const ImageField& f) { return f.name.rfind("EQ bypasses", 0) == 0; }

// Reads the field low byte first, for fields of up to four bytes; the high bytes of a longer one
// would be shifted out.
std::uint32_t valueOf(const std::vector<std::uint8_t>& bytes, const ImageField& f) {
    std::uint32_t v = 0;
    // Goes from the last byte down to the first: 0x18, 0x01 gives 1, then 1 * 256 + 24 = 280. A
    // byte past the end of the image counts as 0.
    for (std::size_t i = f.size; i-- > 0;) v = v << 8 | (f.offset + i < bytes.size() ? bytes[f.offset + i] : 0);
    return v;
}

// Shows the bytes of the whole field, without stopping at a zero, so that names which differ only
// after their end still look different: 0x41, 0x00 becomes "A\x00".
std::string textOf(const std::vector<std::uint8_t>& bytes, const ImageField& f) {
    std::string t = "\"";
    for (std::size_t i = 0; i < f.size && f.offset + i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[f.offset + i];
        if (b >= 0x20 && b < 0x7F) {
            t += static_cast<char>(b);
        } else {
            // Four characters and the closing zero are needed, so eight is enough for one byte.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            t += hex;
        }
    }
    return t + "\"";
}

} // namespace

// Numbers run 0 to 7, 8 to 15, AUX, EFF, 18 to 25 and 26 upward, and each range is counted from 1
// in the text: 8 gives "Dante In1", 18 gives "Out1", 26 gives "Dante Out1".
std::string ChannelText(unsigned ch) {
    if (ch < 8) return "In" + std::to_string(ch + 1);
    if (ch < 16) return "Dante In" + std::to_string(ch - 7);
    if (ch == channel::kAux) return "AUX";
    if (ch == channel::kEff) return "EFF";
    // This test has no lower bound, so AUX and EFF must have returned before it; for them ch - 17
    // would not give an output's number.
    if (ch < 26) return "Out" + std::to_string(ch - 17);
    if (ch < channel::kCount) return "Dante Out" + std::to_string(ch - 25);
    return "channel " + std::to_string(ch);
}

// Works for any offset. The field returned has its offset counted from the image's start, and may
// begin before the byte asked for: the second byte of a word gives the whole word.
ImageField FieldAt(std::size_t offset) {
    for (const RecordRow& row : kRecordRows) {
        if (offset < row.at || offset >= row.at + row.stride * row.count) continue;
        // Whole division picks the record: 5 bytes into the third record gives k = 2, and the
        // row's first channel plus 2 is the channel to name.
        const std::size_t k = (offset - row.at) / row.stride;
        const std::size_t base = row.at + k * row.stride;
        const std::string ch = ChannelText(row.firstChannel + static_cast<unsigned>(k));
        // A byte of the record that no field covers ends this loop without a result, and goes on
        // to the tail and then to its bare number.
        for (const RecordField& f : row.layout().Fields())
            if (f.size > 0 && offset >= base + f.offset && offset < base + f.offset + f.size)
                return {base + f.offset, f.size, f.name(ch), Bits::None, 0, f.text};
    }
    // Built once, on the first offset that is not found in a record.
    static const std::vector<ImageField> tail = tailFields();
    for (const ImageField& f : tail)
        if (offset >= f.offset && offset < f.offset + f.size) return f;
    return {offset, 1, "byte " + std::to_string(offset)};
}

// Expects the field as FieldAt gives it. Bit 2 of the inputs' mute word gives "mute of In3", and
// bit 1 of a word of bands "bypass of band 2".
std::string BitName(const ImageField& field, unsigned bit) {
    const std::string what = isEqBypass(field) ? "EQ bypass of " : "mute of ";
    // A word holds eight channels, or five bands: the bits above are no
    // channel's and no band's.
    const unsigned used = field.bits == Bits::Bands ? kBandCount : 8;
    // Tested before the switch, where bit 9 of the inputs would otherwise be named as a Dante
    // input.
    if (field.bits != Bits::None && bit >= used) return field.name + ", spare bit " + std::to_string(bit);
    switch (field.bits) {
    case Bits::Inputs: return what + ChannelText(channel::kFirstInput + bit);
    case Bits::DanteInputs: return what + ChannelText(channel::kFirstDanteInput + bit);
    case Bits::Outputs: return what + ChannelText(channel::kFirstOutput + bit);
    case Bits::DanteOutputs: return what + ChannelText(channel::kFirstDanteOutput + bit);
    case Bits::Bands: return "bypass of band " + std::to_string(bit + 1) + " of " + ChannelText(field.channel) + "'s EQ";
    case Bits::None: break;
    }
    return field.name + ", bit " + std::to_string(bit);
}

// Compares the bytes from `from` up to `to`, and no further than the shorter image. A field that
// `from` falls inside is compared from its own first byte.
std::vector<FieldDifference> ImageDifferences(const std::vector<std::uint8_t>& unit, const std::vector<std::uint8_t>& editor,
                                              std::size_t from, std::size_t to) {
    std::vector<FieldDifference> out;
    const std::size_t end = std::min({to, unit.size(), editor.size()});
    for (std::size_t at = from; at < end;) {
        const ImageField f = FieldAt(at);
        // The next field begins where this one ends; the at + 1 makes sure that the loop moves
        // forward.
        const std::size_t next = std::max(at + 1, f.offset + f.size);
        // Cut at `end`, so that neither image is read past its last byte. The values told below
        // are still those of the whole field.
        const bool differs = !std::equal(unit.begin() + static_cast<std::ptrdiff_t>(f.offset),
                                         unit.begin() + static_cast<std::ptrdiff_t>(std::min(f.offset + f.size, end)),
                                         editor.begin() + static_cast<std::ptrdiff_t>(f.offset));
        // Must come before the `continue`, or equal fields would be looked at without end.
        at = next;
        if (!differs) continue;
        if (f.text) {
            out.push_back({f.name, f.offset, textOf(unit, f), textOf(editor, f)});
        } else if (f.bits != Bits::None) {
            // One difference for each bit that differs: words 5 and 4 differ in bit 0 alone, told
            // as unit 1, editor 0.
            const std::uint32_t u = valueOf(unit, f), e = valueOf(editor, f);
            for (unsigned bit = 0; bit < 8 * f.size; ++bit)
                if (((u ^ e) >> bit) & 1u)
                    out.push_back({BitName(f, bit), f.offset, std::to_string((u >> bit) & 1u), std::to_string((e >> bit) & 1u),
                                   static_cast<int>(bit)});
        } else {
            out.push_back({f.name, f.offset, std::to_string(valueOf(unit, f)), std::to_string(valueOf(editor, f))});
        }
    }
    return out;
}

std::string DifferenceText(const FieldDifference& d) { return d.name + ": the unit " + d.unit + ", the editor " + d.editor; }

} // namespace randomuser
