/*
 * Tests the unit file from both ends, writing and reading. The model builds a header and twelve
 * fixed-size records, one per preset cell, and saves them under a given or asked-for name. The
 * reader turns such bytes, from memory or from disk, into unit info, records and slots in use, or
 * into a fault with a message.
 */
#include "RecordingHost.h"
#include "TempFolder.h"

#include "device/Lunitcontrol.h"
#include "device/PresetFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Answers the file name question from a field and counts how often it is asked. While answer is
// empty, the save counts as cancelled.
class NamingHost : public RecordingHost {
public:
    std::optional<std::string> answer;
    int asked = 0;
    std::optional<std::string> AskUnitFileName() override
    {
        ++asked;
        return answer;
    }
};

// A 35-byte header, then records of 2202 data bytes plus CR and LF. Record 2 starts at 35 + 4408 =
// 4443, and p = 12 gives the file size, 26483.
constexpr std::size_t recordAt(std::size_t p) { return 35 + 2204 * p; }

} // namespace

TEST(UnitFile, NoPresetInUseGives26483BytesOfHeaderAndHundreds)
{
    TempFolder dir;
    LUnitControl m;
    for (std::size_t i = 0; i < m.UnitInfo().size(); ++i)
        m.UnitInfo()[i] = static_cast<std::uint8_t>(0xA0 + i);
    const LUnitControl::SaveResult r = m.SaveUnitFileAs((dir / "rack").string());
    ASSERT_EQ(r.outcome, LUnitControl::SaveOutcome::Saved) << r.error.message();
    EXPECT_EQ(r.path, (dir / "rack.unt").string());

    const Bytes file = ReadAll(r.path);
    ASSERT_EQ(file.size(), 26483u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 16), "***TIRO47V010***");
    EXPECT_TRUE(std::equal(m.UnitInfo().begin(), m.UnitInfo().end(), file.begin() + 16));
    for (std::size_t p = 0; p < 12; ++p) {
        SCOPED_TRACE(p);
        const auto rec = file.begin() + std::ptrdiff_t(recordAt(p));
        // A preset not in use has 100 in all its data bytes, the number byte included.
        EXPECT_EQ(std::count(rec, rec + 2202, 100), 2202);
        EXPECT_EQ(rec[2202], 0x0D);
        EXPECT_EQ(rec[2203], 0x0A);
    }
}

TEST(UnitFile, PresetInUseWritesItsNumberAndTheFirst2201SlotBytes)
{
    LUnitControl m;
    PresetCell& cell = m.PresetCells()[2];
    cell.Number = 3;
    for (std::size_t i = 0; i < kPresetSlotSize; ++i)
        cell.Slot[i] = static_cast<std::uint8_t>(i * 7);
    cell.Slot[0] = 0xFF;
    m.PresetCells()[5].Number = 6; // stored, but its flag is not set
    m.SetPresetUsed(2);

    const Bytes file = m.BuildUnitFile();
    ASSERT_EQ(file.size(), 26483u);
    EXPECT_EQ(file[recordAt(2)], 3);
    EXPECT_EQ(file[recordAt(2) + 1], 0xFF);
    EXPECT_TRUE(std::equal(cell.Slot, cell.Slot + 2201, file.begin() + std::ptrdiff_t(recordAt(2) + 1)));
    EXPECT_EQ(file[recordAt(5)], 100);

    const files::UnitFileRead read = files::CheckUnitFile(file);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.SlotsInUse(), 1);
    // SlotInUse takes preset numbers from 1, while cells and records are indexed from 0: cell 2 is
    // slot 3.
    EXPECT_TRUE(read.SlotInUse(3));
    EXPECT_FALSE(read.SlotInUse(6));
    EXPECT_TRUE(std::equal(read.records[2].begin(), read.records[2].end(), file.begin() + std::ptrdiff_t(recordAt(2))));
}

TEST(UnitFile, ReaderTable)
{
    LUnitControl m;
    m.PresetCells()[11] = PresetCell{12, {0xFF}};
    m.SetPresetUsed(11);
    for (std::size_t i = 0; i < m.UnitInfo().size(); ++i)
        m.UnitInfo()[i] = static_cast<std::uint8_t>(i + 1);
    const Bytes full = m.BuildUnitFile();
    const auto cut = [&](std::size_t n) { return Bytes(full.begin(), full.begin() + std::ptrdiff_t(n)); };
    Bytes longer = full;
    longer.insert(longer.end(), 500, 0x77);
    Bytes lower = full;
    // Index 3 is the first T of the signature. The length stays valid, so only the signature can
    // cause the fault.
    lower[3] = 't';

    struct Case {
        const char* what;
        Bytes bytes;
        files::ReadFault fault;
    };
    // The shortest accepted length is 26459, which is 24 bytes less than the writer produces;
    // bytes after the last record are ignored.
    const std::vector<Case> cases = {
        {"as written", full, files::ReadFault::None},
        {"longer", longer, files::ReadFault::None},
        {"26459 bytes", cut(26459), files::ReadFault::None},
        {"26458 bytes", cut(26458), files::ReadFault::WrongSize},
        {"header only", cut(35), files::ReadFault::WrongSize},
        {"signature in another case", lower, files::ReadFault::WrongSignature},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "case.unt";
        // The cases share one path, so the file must be truncated each time: the longer case is
        // followed by shorter ones.
        WriteAll(path, c.bytes);
        // Bytes checked in memory and the same bytes read from disk must give the same result.
        for (const files::UnitFileRead& r : {files::CheckUnitFile(c.bytes), files::ReadUnitFile(path)}) {
            EXPECT_EQ(r.fault, c.fault);
            if (c.fault != files::ReadFault::None) {
                EXPECT_EQ(r.messageKey, "SID_INFO_ERROR_DOWNLAOD");
                EXPECT_EQ(r.messageText, "Download File Error !!");
                EXPECT_EQ(r.SlotsInUse(), 0);
                continue;
            }
            EXPECT_EQ(r.unitInfo, m.UnitInfo());
            EXPECT_EQ(r.SlotsInUse(), 1);
            EXPECT_EQ(r.records[11][0], 12);
            EXPECT_TRUE(r.SlotInUse(12));
        }
    }

    // In a 26459-byte file the last record begins 22 bytes early and its end
    // is missing: what is not there reads as 0.
    const files::UnitFileRead shortRead = files::CheckUnitFile(cut(26459));
    // Record 11 starts at 35 + 2204 * 11 = 24279, so the file's last byte, 26458, is at index 2179
    // of the record. Indexes 2180 to 2201 have no bytes in the file.
    const auto& last = shortRead.records[11];
    EXPECT_EQ(last[0], 12);
    EXPECT_EQ(last[2202 - 22 - 1], full[26458]);
    EXPECT_EQ(std::count(last.end() - 22, last.end(), 0), 22);

    EXPECT_EQ(files::ReadUnitFile(dir / "missing.unt").fault, files::ReadFault::CannotRead);
}

TEST(UnitFile, SaveAsksTheHostAndWritesUnderTheNameRule)
{
    TempFolder dir;
    NamingHost host;
    LUnitControl m(&host);

    EXPECT_EQ(m.SaveUnitFile().outcome, LUnitControl::SaveOutcome::Cancelled);
    EXPECT_EQ(host.asked, 1);
    EXPECT_TRUE(dir.Entries().empty());

    // The capital extension is turned into .unt; a second one is not appended.
    host.answer = (dir / "hall.UNT").string();
    const auto r = m.SaveUnitFile();
    EXPECT_EQ(r.outcome, LUnitControl::SaveOutcome::Saved);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"hall.unt"});
    EXPECT_TRUE(host.sent.empty());

    LUnitControl noHost;
    EXPECT_EQ(noHost.SaveUnitFile().outcome, LUnitControl::SaveOutcome::Cancelled);
}
