/*
 * Follows a preset through a file: the model builds signature and body, a helper adds the line
 * end, the save applies the name rule, and the read checks size and signature before handing back
 * a body for a model to apply. Round trips run on real files in a temporary folder and compare
 * them byte for byte. The refusal tests show which check rejects which input, with one message for
 * all of them. The last test covers the name rule alone, for preset and unit files.
 */
#include "TempFolder.h"

#include "device/Lunitcontrol.h"
#include "device/PresetFiles.h"
#include "device/WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// BuildPresetFile gives 2206 bytes, 16 of signature and 2190 of image; the helper appends CR and
// LF to make 2208.
Bytes presetFileOf(const LUnitControl& m) { return files::PresetFileBytes(m.BuildPresetFile()); }

std::string text(const Bytes& b, std::size_t at, std::size_t n) { return std::string(b.begin() + at, b.begin() + at + n); }

// Saves the model the way File > Save does, under the name rule.
std::string save(const LUnitControl& m, const TempFolder& dir, const std::string& chosen)
{
    const files::SaveResult r = files::SavePresetFile(m.BuildPresetFile(), (dir / chosen).string());
    EXPECT_EQ(r.outcome, files::SaveOutcome::Saved) << r.error.message();
    // Callers must use this path, since the save may have added the extension: the chosen name
    // plain is stored as plain.prs.
    return r.path;
}

} // namespace

TEST(PresetFile, FromANewModelIs2208BytesWithSignatureNameRecordsAndLineEnd)
{
    LUnitControl m;
    const Bytes built = m.BuildPresetFile();
    ASSERT_EQ(built.size(), 2206u) << "zero bytes in the image must not end the string";
    const Bytes file = presetFileOf(m);
    ASSERT_EQ(file.size(), 2208u);
    EXPECT_EQ(text(file, 0, 16), "***TIRO47V010***");
    EXPECT_EQ(text(file, 16, 14), "Default Preset");
    // The first input's name sits at image offset 16, hence at 30 in the file.
    EXPECT_EQ(text(file, 30, 4), std::string("In1\0", 4));
    EXPECT_EQ(file[2206], 0x0D);
    EXPECT_EQ(file[2207], 0x0A);
    const auto image = m.GetImageBytes();
    EXPECT_TRUE(std::equal(image.begin() + 2, image.begin() + 2192, file.begin() + 16)) << "file offset = image offset + 14";
}

TEST(PresetFile, SaveChangeAndReopenRoundTripsByteForByte)
{
    TempFolder dir;
    LUnitControl original;
    const std::string plain = save(original, dir, "plain");
    EXPECT_EQ(ReadAll(plain), presetFileOf(original));
    // Exactly one entry: a save leaves no helper file behind in the folder.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain.prs"});

    LUnitControl edited;
    edited.SetGain(3, 412);
    edited.SetMute(17, 1);
    edited.SetPeqBand(20, 4, PeqBandParams{0, 0, 0, 0}, 1); // zero bytes inside the body
    edited.SetChannelNameText(5, "Kick");
    edited.SetSubControl(1, SubCtrlParams{0, 0xFF, 0x00FF});
    // The working status lies beyond the saved range, so the reopened model may differ in it and
    // the files still match.
    edited.GetImage().WorkingStatus = 1; // not in the file
    const std::string changed = save(edited, dir, "changed.prs");
    const Bytes changedBytes = ReadAll(changed);
    ASSERT_EQ(changedBytes.size(), 2208u);
    EXPECT_NE(changedBytes, ReadAll(plain));

    // Reopen both into models that held other presets, save again.
    LUnitControl reopened;
    // Holds another gain first, so a value the load failed to replace would show up in the saved
    // bytes.
    reopened.SetGain(0, 1);
    const files::PresetFileRead read = files::ReadPresetFile(changed);
    ASSERT_TRUE(read.Ok());
    ASSERT_TRUE(reopened.ApplyPresetFile(read.body));
    EXPECT_EQ(reopened.GetGain(3), 412);
    EXPECT_EQ(reopened.GetChannelNameText(5), "Kick");
    EXPECT_EQ(ReadAll(save(reopened, dir, "again")), changedBytes);

    LUnitControl back;
    back.SetMute(2, 1);
    ASSERT_TRUE(back.ApplyPresetFile(files::ReadPresetFile(plain).body));
    EXPECT_EQ(presetFileOf(back), ReadAll(plain));
}

TEST(PresetFile, RefusalTable)
{
    LUnitControl m;
    const Bytes good = presetFileOf(m);
    struct Case {
        const char* what;
        Bytes bytes;
        files::ReadFault fault;
    };
    const auto with = [&](std::size_t at, std::uint8_t value) {
        // Starts from a fresh copy, so each case built with it differs from a good file in one
        // byte.
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes lower = good;
    for (std::size_t i = 3; i < 9; ++i)
        lower[i] = static_cast<std::uint8_t>(std::tolower(lower[i]));
    Bytes longer = good;
    longer.push_back(0x0A);
    const std::vector<Case> cases = {
        {"2207 bytes", Bytes(good.begin(), good.end() - 1), files::ReadFault::WrongSize},
        {"2209 bytes", longer, files::ReadFault::WrongSize},
        {"empty", {}, files::ReadFault::WrongSize},
        {"signature in lower case", lower, files::ReadFault::WrongSignature},
        {"one letter of the signature in lower case", with(3, 't'), files::ReadFault::WrongSignature},
        {"a 0 inside the signature", with(8, 0), files::ReadFault::WrongSignature},
        {"a 0 at the signature's end", with(15, 0), files::ReadFault::WrongSignature},
        {"another version", with(13, '1'), files::ReadFault::WrongSignature},
        {"the right size of something else", Bytes(2208, '*'), files::ReadFault::WrongSignature},
        {"a wrong line end is not looked at", with(2207, 'x'), files::ReadFault::None},
        {"nor a wrong CR", with(2206, 0), files::ReadFault::None},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "case.prs";
        WriteAll(path, c.bytes);
        // Both entry points must give the same verdict, one from bytes in memory and one from the
        // file on disk.
        for (const files::PresetFileRead& r : {files::CheckPresetFile(c.bytes), files::ReadPresetFile(path)}) {
            EXPECT_EQ(r.fault, c.fault);
            if (c.fault == files::ReadFault::None) {
                EXPECT_TRUE(r.messageKey.empty());
                // 2208 less the 16 signature bytes. The unchecked CR and LF are still in the body,
                // and ApplyPresetFile reads just the first 2190.
                EXPECT_EQ(r.body.size(), 2192u);
            } else {
                EXPECT_EQ(r.messageKey, "SID_INFO_ERROR_FILE");
                EXPECT_EQ(r.messageText, "Open File Error !!");
                EXPECT_TRUE(r.body.empty());
            }
        }
    }
}

TEST(PresetFile, FilesThatCannotBeReadAreRefusedWithTheSameMessage)
{
    TempFolder dir;
    std::filesystem::create_directory(dir / "folder.prs");
    // Opening a pipe for reading normally blocks until a writer appears, and none does here; a
    // reader that simply opened it would hang this test.
    ASSERT_EQ(::mkfifo((dir / "pipe.prs").c_str(), 0600), 0);
    for (const std::string name : {"missing.prs", "folder.prs", "pipe.prs"}) {
        SCOPED_TRACE(name);
        const files::PresetFileRead r = files::ReadPresetFile(dir / name);
        EXPECT_EQ(r.fault, files::ReadFault::CannotRead);
        EXPECT_EQ(r.messageText, "Open File Error !!");
    }
}

TEST(PresetFile, AHugeFileIsRefusedBySize)
{
    TempFolder dir;
    const auto path = dir / "big.prs";
    {
        // The inner block closes the stream before the resize; otherwise the buffered signature
        // might not be on disk yet.
        std::ofstream out(path, std::ios::binary);
        out << "***TIRO47V010***";
    }
    std::filesystem::resize_file(path, std::uintmax_t(1) << 26); // sparse, 64 MiB
    const files::PresetFileRead r = files::ReadPresetFile(path);
    // The first 16 bytes are a good signature, so it is the size alone that refuses this file.
    EXPECT_EQ(r.fault, files::ReadFault::WrongSize);
}

TEST(FileName, ExtensionRule)
{
    struct Case {
        const char* chosen;
        const char* prs;
        const char* unt;
    };
    // The extension counts if it is all lower or all upper case; the name is cut where it starts
    // and the lower-case form is added, so show.prs.bak and show.PRS both give show.prs. Mixed
    // case such as Prs is kept and extended. The search covers the file name only: the folder
    // sets.prs stays whole.
    const Case cases[] = {
        {"show", "show.prs", "show.unt"},
        {"show.prs", "show.prs", "show.prs.unt"},
        {"show.PRS", "show.prs", "show.PRS.unt"},
        {"show.Prs", "show.Prs.prs", "show.Prs.unt"},
        {"show.prs.bak", "show.prs", "show.prs.bak.unt"},
        {"a.unt.prs", "a.unt.prs", "a.unt"},
        {"rack.UNT", "rack.UNT.prs", "rack.unt"},
        {"rack.uNt", "rack.uNt.prs", "rack.uNt.unt"},
        {"live.", "live..prs", "live..unt"},
        {"x.prst", "x.prs", "x.prst.unt"},
        {"/home/u/sets.prs/hall", "/home/u/sets.prs/hall.prs", "/home/u/sets.prs/hall.unt"},
        {"/home/u/sets/hall.prs", "/home/u/sets/hall.prs", "/home/u/sets/hall.prs.unt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(files::PresetFileName(c.chosen), c.prs);
        EXPECT_EQ(files::UnitFileName(c.chosen), c.unt);
    }
}
