#pragma once
// The rule that messages tell the truth (untrue-message): each message
// that says what a cut operation left, or that a command did not reach the
// unit, is held to what the unit received and answered. A download's
// presets written whole, in part or not at all; the preset a cut store
// names; how many of a preset file's settings the unit confirmed; whether
// the unit confirmed a copy, and how many of the new links, before their
// read-back was cut; that a lock code or a disconnect did not reach the
// unit; that the link closes or was lost; that changes were kept in the
// editor only. Pure: no windows, no unit.

#include "tests/app/randomuser/Confirmed.h"
#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Rules.h"

#include <string>
#include <vector>

namespace randomuser {

// The texts of the table the messages are held to, as the program has them.
struct MessageTexts {
    std::string cutDownload, cutDownloadEarly, cutWritten, cutInPart, cutNotWritten, cutNoneWritten;
    std::string cutStore, cutRecall, cutPresetFile, cutUpload;
    std::string cutCopyUnconfirmed, cutCopyReadBack, cutLinksUnconfirmed, cutLinksReadBack, cutLinksInPart;
    std::string cutFactoryEarly, cutFactory;
    // The same cuts where the unit answered otherwise than asked and the
    // editor closed the link, and the message that says so.
    std::string cutOtherAnswer, cutOtherFactoryEarly, cutOtherFactory, cutOtherCopyUnconfirmed, cutOtherCopyReadBack;
    std::string cutOtherLinksUnconfirmed, cutOtherLinksReadBack, cutOtherLinksInPart;
    std::string lockNotReached, disconnectNotReached, quitNotReached;
    // A last command written while the unit still owed answers to what
    // went before it, the link then lost.
    std::string lockUnconfirmed, disconnectUnconfirmed;
    std::string linkClosing, linkLost, closingNotSent, lostNotSent;
};

// What else a message is held to besides the frames.
struct MessageContext {
    // What the user confirmed: the store and recall intents, for the
    // preset a cut one names; the preset file's opening, for the frames
    // its count speaks of.
    std::vector<Intent> intents;
    // The presets of the unit file every download writes: their label
    // ("U01") and the preset index its blocks carry.
    struct FilePreset {
        std::string label;
        std::uint8_t index = 0;
    };
    std::vector<FilePreset> download;
    // At each message saying changes were kept in the editor only: whether
    // the editor then held anything the unit did not.
    std::vector<std::pair<Clock::time_point, bool>> editorHeldMore;
};

// The messages that say more, or other, than the unit received and
// answered: one violation each.
std::vector<Violation> UntrueMessages(const Evidence& run, const MessageTexts& texts, const MessageContext& context);

// "U01", "F00".
std::string PresetLabel(int preset);

} // namespace randomuser
