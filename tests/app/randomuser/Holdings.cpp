#include "tests/app/randomuser/Holdings.h"

#include "device/AnsiText.h"

#include <algorithm>

namespace randomuser {

namespace {

std::string presetLabel(int k) { return (k < 10 ? "U0" : "U") + std::to_string(k); }

std::string yesNo(bool b) { return b ? "yes" : "no"; }

// Whether one allowance covers every byte of the field that differs: a
// word's high byte alone may be allowed, or one bit of a word of bits.
bool allowed(const FieldDifference& d, const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
             const std::vector<Allowance>& apart) {
    return std::any_of(apart.begin(), apart.end(), [&](const Allowance& allowance) {
        for (std::size_t i = d.offset; i < d.offset + FieldAt(d.offset).size && i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i] && !allowance.Covers(i, d.bit)) return false;
        return true;
    });
}

} // namespace

std::string NameAsListed(const std::array<std::uint8_t, 14>& name) {
    std::string text;
    for (std::uint8_t b : name) {
        text += b == 0 ? std::string(" ") : ansi::ByteToUtf8(b);
    }
    return text;
}

std::vector<std::string> Differences(const UnitHoldings& unit, const EditorHoldings& editor,
                                     const std::array<PresetClaim, kUserPresets>& claims, const std::vector<Allowance>& apart) {
    std::vector<std::string> out;
    for (const FieldDifference& d : ImageDifferences(unit.image, editor.image))
        if (!allowed(d, unit.image, editor.image, apart)) out.push_back(DifferenceText(d));
    for (int k = 1; k <= kUserPresets; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        const UnitPreset& p = unit.presets[i];
        const std::string label = presetLabel(k);
        if (p.inUse != editor.presetUsed[i])
            out.push_back(label + " in use: the unit " + yesNo(p.inUse) + ", the editor " + yesNo(editor.presetUsed[i]));
        const std::string listed = NameAsListed(p.name);
        if (editor.storeList[i] != listed)
            out.push_back(label + "'s name: the unit \"" + listed + "\", the store list \"" + editor.storeList[i] + "\"");
        if (editor.recallList[i] != listed)
            out.push_back(label + "'s name: the unit \"" + listed + "\", the recall list \"" + editor.recallList[i] + "\"");
        const PresetClaim& claim = claims[i];
        if (claim.kind == PresetClaim::Kind::NotInUse && p.inUse)
            out.push_back(label + " in use: the unit yes, after " + claim.by + " no");
        if (claim.kind != PresetClaim::Kind::Content) continue;
        if (!p.inUse) {
            out.push_back(label + " in use: the unit no, after " + claim.by + " yes");
            continue;
        }
        // Told field by field, as the image is: the stream of a stored
        // preset is the image's first bytes.
        for (const FieldDifference& d : ImageDifferences(p.slot, claim.slot, kClaimFrom, kClaimTo))
            if (!allowed(d, p.slot, claim.slot, claim.apart))
                out.push_back(label + "'s " + d.name + ": the unit " + d.unit + ", after " + claim.by + " " + d.editor);
    }
    return out;
}

std::vector<std::string> Lasting::Look(Clock::time_point now, const std::vector<std::string>& differences) {
    // One not seen now went its way: it starts again if it comes back.
    const auto gone = [&](const auto& seen) {
        return std::find(differences.begin(), differences.end(), seen.first) == differences.end();
    };
    std::erase_if(FSince, gone);
    std::erase_if(FTold, gone);
    std::vector<std::string> stood;
    for (const std::string& d : differences) {
        const auto [at, fresh] = FSince.try_emplace(d, now);
        if (fresh || now - at->second < FLasting || FTold[d]) continue;
        FTold[d] = true;
        stood.push_back(d);
    }
    return stood;
}

bool Lasting::Pending() const {
    return std::any_of(FSince.begin(), FSince.end(), [this](const auto& seen) {
        const auto told = FTold.find(seen.first);
        return told == FTold.end() || !told->second;
    });
}

std::optional<Violation> UnitDiffers(const std::vector<std::string>& stood, const std::string& when) {
    if (stood.empty()) return std::nullopt;
    // The first few say what kind of difference it is; a whole preset
    // written wrong would fill pages.
    constexpr std::size_t kTold = 6;
    std::string text = "the unit holds other than the editor " + when + ": ";
    for (std::size_t i = 0; i < stood.size() && i < kTold; ++i) text += (i ? "; " : "") + stood[i];
    if (stood.size() > kTold) text += "; and " + std::to_string(stood.size() - kTold) + " more";
    // By the parameter, not its values: a shrunk list breaks it by the same.
    const std::string& first = stood.front();
    return Violation{rule::kUnitDiffers, text, first.substr(0, first.find(':'))};
}

} // namespace randomuser
