/*
 * Loads, saves and converts the system settings record and compares both the fields in g_settings
 * and the bytes of system.dat. Loading reads the file, decodes it and replaces values out of
 * range; a missing file is created from the defaults, and one that cannot be read is reported and
 * then kept from being overwritten. The record is a row of little-endian dwords with a font face
 * of varying length in the middle, so the offsets of all later fields depend on that face.
 * SaveWindowModeSetting is a separate path that changes just the first dword of an existing file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SaveFolderFixture.h"
#include "game/core/SaveFile.h"
#include "game/core/Settings.h"
#include "helpers/SettingsImage.h"

namespace {

class SettingsTest : public SaveFolderTest {
protected:
    void SetUp() override
    {
        // The base class must run first: it points the program folder at the temporary one, so
        // that the real settings are not touched.
        SaveFolderTest::SetUp();
        // Cleared so that any value seen later comes from the load under test.
        std::memset(&g_settings, 0, sizeof(g_settings));
    }

    // The default record as the file format describes it, built without the encoder.
    static std::string DefaultImage()
    {
        // The first list is the 11 dwords in front of the face (bytes 0 to 43), the second the 10
        // from the font size on. Music level is entry 5 of the first, 55; filter level is entry 8
        // of the second, 44.
        return SettingsImage({1u, 1u, 1u, 1u, 0u, 55u, 0u, 20u, 3u, 1u, 0u},
                             {20u, 1u, 3u, 0u, 50u, 1u, 0u, 0u, 44u, 0u});
    }

    std::string ReadSystemDat() const { return ReadSaveBytes("system.dat"); }
};

TEST_F(SettingsTest, MissingFileIsCreatedWithTheDefaultImage)
{
    LoadSystemSettings();
    // A missing file is the normal first start, so no box may appear.
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(ReadSystemDat(), DefaultImage());
    EXPECT_EQ(g_settings.windowed, 1);
    EXPECT_EQ(g_settings.musicLevel, 55);
    EXPECT_STREQ(g_settings.fontFace, "ＭＳ ゴシック");
    EXPECT_EQ(g_settings.fontSize, 20);
    // The character width is set along with the font size when the settings load.
    EXPECT_EQ(g_charWidth, 20);
    EXPECT_EQ(g_settings.voiceGenderBits, 3);
    EXPECT_EQ(g_settings.charVoiceOn[127], 1);
}

TEST_F(SettingsTest, DefaultsKeepOtherGenderBits)
{
    SystemSettings s;
    // The second argument holds the gender bits already set. The default adds 1 and 2 to them: 4 |
    // 3 = 7.
    DefaultSystemSettings(&s, 4);
    EXPECT_EQ(s.voiceGenderBits, 7);
}

TEST_F(SettingsTest, StoredFileLoadsAndSavesBack)
{
    std::string image = DefaultImage();
    image.replace(0, 4, Le32(0));       // full screen
    // Dword 5, so bytes 20 to 23.
    image.replace(5 * 4, 4, Le32(77));  // music level
    // With the default face the later fields start at byte 60: 44 for the first 11 dwords plus 16
    // for 13 bytes of face padded to 4 dwords. Entry 8 is then at byte 92.
    image.replace(60 + 4 * 8, 4, Le32(90)); // filter level
    ASSERT_TRUE(WriteFileBytes(SavePath("system.dat"), image));
    LoadSystemSettings();
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(g_settings.windowed, 0);
    EXPECT_EQ(g_settings.musicLevel, 77);
    EXPECT_EQ(g_settings.filterLevel, 90);
    SaveSystemSettings();
    // Saving unchanged settings must give back the same file byte for byte.
    EXPECT_EQ(ReadSystemDat(), image);
}

struct FaceCase {
    const char* face;    // as stored (Shift-JIS bytes)
    size_t fontSizeWord; // dword index of fontSize
};

TEST_F(SettingsTest, FieldsBehindTheFaceMoveWithItsLength)
{
    // The expected index is 11 + length / 4 + 1, because the face always has a NUL behind it.
    // Eleven bytes give 11 + 2 + 1 = 14; twelve give 11 + 3 + 1 = 15, as the NUL needs a dword of
    // its own.
    const FaceCase cases[] = {
        {"", 12},
        {"abc", 12},
        {"abcdefghijk", 14},                        // 11 bytes: 3 dwords
        {"abcdefghijkl", 15},                       // 12 bytes: 4 dwords
        {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 15}, // the default, 13 bytes
        {"abcdefghijklmnopqrstuvwxyz01234", 19},   // 31 bytes: 8 dwords
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.face);
        SystemSettings s;
        DefaultSystemSettings(&s, 0);
        // The whole buffer is cleared, not just overwritten: bytes of the longer default face left
        // behind the NUL would spoil the memcmp at the end.
        std::memset(s.fontFace, 0, sizeof(s.fontFace));
        std::strcpy(s.fontFace, c.face);
        s.fontSize = 33;
        s.battleEasy = 1;
        s.charVoiceLevel[0] = 7;
        s.charVoiceOn[127] = 0;
        unsigned char record[SYSTEM_RECORD_SIZE];
        EncodeSystemSettings(s, record);
        EXPECT_EQ(GetLE32(record + 4 * c.fontSizeWord), 33u);
        // battleEasy is the tenth field counted from the font size, so it sits 9 dwords behind it.
        EXPECT_EQ(GetLE32(record + 4 * (c.fontSizeWord + 9)), 1u);
        EXPECT_EQ(GetLE32(record + 4 * (c.fontSizeWord + 10)), 7u);
        // The 256 dwords of character voice settings start 10 behind the font size, with
        // charVoiceLevel[0] first and charVoiceOn[127] last. For "abc" that last one is dword 12 +
        // 10 + 255 = 277.
        EXPECT_EQ(GetLE32(record + 4 * (c.fontSizeWord + 10 + 255)), 0u);
        EXPECT_EQ(GetLE32(record + 4 * (c.fontSizeWord + 10 + 254)), 1u);
        // Everything behind the last field must be zero, as a shorter face leaves more unused room
        // at the end of the fixed-size record.
        for (size_t i = 4 * (c.fontSizeWord + 10 + 256); i < SYSTEM_RECORD_SIZE; ++i)
            ASSERT_EQ(record[i], 0) << i;

        SystemSettings back;
        DecodeSystemSettings(record, SYSTEM_RECORD_SIZE, &back);
        // Decoding has to find the moved fields by the stored face alone, as it is given no
        // length.
        EXPECT_EQ(std::memcmp(&back, &s, sizeof(s)), 0);
    }
}

TEST_F(SettingsTest, OverlongOrUnterminatedFaceKeepsWholeCharacters)
{
    // 32 bytes of face without a NUL: 31 are kept and the fields lie behind 8 dwords.
    unsigned char record[SYSTEM_RECORD_SIZE] = {};
    std::memset(record + 44, 'a', 32);
    // The face fills dwords 11 to 18, so the font size belongs in 19.
    PutLE32(record + 4 * 19, 24);
    SystemSettings s;
    DecodeSystemSettings(record, sizeof(record), &s);
    EXPECT_EQ(std::strlen(s.fontFace), 31u);
    EXPECT_EQ(s.fontSize, 24);

    // A two-byte character across the 31st byte is dropped whole.
    std::memset(record + 44, 'a', 30);
    // The character occupies bytes 30 and 31 of the face. Cutting at 31 would keep half of it, so
    // 30 bytes remain, while the fields still start at dword 19.
    record[44 + 30] = '\x82';
    record[44 + 31] = '\x60';
    DecodeSystemSettings(record, sizeof(record), &s);
    EXPECT_EQ(std::strlen(s.fontFace), 30u);
    EXPECT_EQ(s.fontSize, 24);

    // The encoder never writes more than 31 bytes.
    SystemSettings wide;
    DefaultSystemSettings(&wide, 0);
    // Fills the buffer without a NUL, so the encoder has to stop by its own limit.
    std::memset(wide.fontFace, 'b', sizeof(wide.fontFace));
    EncodeSystemSettings(wide, record);
    // The 32nd byte stays free for the NUL, and the font size (default 20) follows at dword 19.
    EXPECT_EQ(record[44 + 31], 0);
    EXPECT_EQ(GetLE32(record + 4 * 19), 20u);
}

TEST_F(SettingsTest, ShortFileLeavesLaterFieldsZero)
{
    // Ends right in front of the face, so just the first 11 dwords are there.
    std::string image = DefaultImage().substr(0, 44);
    image.replace(4 * 5, 4, Le32(66));
    ASSERT_TRUE(WriteFileBytes(SavePath("system.dat"), image));
    LoadSystemSettings();
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(g_settings.windowed, 1);
    EXPECT_EQ(g_settings.musicLevel, 66);
    EXPECT_EQ(g_settings.textSpeed, 3);
    EXPECT_STREQ(g_settings.fontFace, "");
    // Fields the file does not reach become 0 and not their defaults; the font size below is the
    // exception.
    EXPECT_EQ(g_settings.bgmFadeOut, 0);
    EXPECT_EQ(g_settings.filterLevel, 0);
    EXPECT_EQ(g_settings.charVoiceOn[0], 0);
    // A zero font height would divide the window layout by zero.
    EXPECT_EQ(g_settings.fontSize, 20);
    EXPECT_EQ(g_charWidth, 20);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(SavePath("system.dat"), &bytes));
    // Loading a short file must not complete or rewrite it.
    EXPECT_EQ(bytes, image);
}

struct RangeCase {
    size_t word; // dword index in a record with the default face
    int value;
    // A pointer to member lets one table cover different fields.
    int SystemSettings::*field;
    int expected;
};

TEST_F(SettingsTest, OutOfRangeValuesTakeTheDefault)
{
    // Each row changes one dword of a valid image. The rows come in pairs around a limit: a font
    // size of 64 is kept and 65 becomes 20; a text speed of 4 is kept and 5 becomes 3. The value
    // 0x101 has a low byte of 1, so a check of that byte alone would wrongly take it as windowed.
    const RangeCase cases[] = {
        // Only 1 is windowed; anything else is full screen.
        {0, 0, &SystemSettings::windowed, 0},
        {0, 1, &SystemSettings::windowed, 1},
        {0, 2, &SystemSettings::windowed, 0},
        {0, -1, &SystemSettings::windowed, 0},
        {0, 0x100, &SystemSettings::windowed, 0},
        {0, 0x101, &SystemSettings::windowed, 0},
        {8, 4, &SystemSettings::textSpeed, 4},
        {8, 5, &SystemSettings::textSpeed, 3},
        {8, -1, &SystemSettings::textSpeed, 3},
        {15, 64, &SystemSettings::fontSize, 64},
        {15, 65, &SystemSettings::fontSize, 20},
        {15, 0, &SystemSettings::fontSize, 20},
        {15, -20, &SystemSettings::fontSize, 20},
        {19, 1000, &SystemSettings::msPerChar, 1000},
        {19, 1001, &SystemSettings::msPerChar, 50},
        {19, -1, &SystemSettings::msPerChar, 50},
        {20, 10, &SystemSettings::extraSeconds, 10},
        {20, 11, &SystemSettings::extraSeconds, 1},
        {21, 100, &SystemSettings::minSeconds, 100},
        {21, 0x7FFFFFFF, &SystemSettings::minSeconds, 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "word " << c.word << " value " << c.value);
        std::string image = DefaultImage();
        image.replace(4 * c.word, 4, Le32(static_cast<unsigned>(c.value)));
        SystemSettings s;
        // Decoded straight from memory, because the range checks belong to the decoder and need no
        // file.
        DecodeSystemSettings(reinterpret_cast<const unsigned char*>(image.data()), image.size(),
                             &s);
        EXPECT_EQ(s.*c.field, c.expected);
    }
}

TEST_F(SettingsTest, OnlyAStoredOneIsWindowedAndShutDownStoresTheLiveFlag)
{
    struct Case {
        unsigned stored;
        int live;
    };
    const Case cases[] = {
        {0u, 0}, {1u, 1}, {2u, 0}, {0xFFFFFFFFu, 0} /* -1 */, {0x80000000u, 0}, {0x100u, 0},
        {0x101u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        std::string image = DefaultImage();
        image.replace(0, 4, Le32(c.stored));
        ASSERT_TRUE(WriteFileBytes(SavePath("system.dat"), image));
        // Without this, values loaded for the previous case could hide a field that was not read.
        std::memset(&g_settings, 0, sizeof(g_settings));
        LoadSystemSettings();
        EXPECT_TRUE(m_boxes.Boxes().empty());
        EXPECT_EQ(g_settings.windowed, c.live);
        EXPECT_EQ(g_settings.musicLevel, 55) << "the rest of the record is read as it is";

        // Shut-down stores the live flag; the rest of the record comes back unchanged.
        std::string expected = image;
        // The flag is written as it was understood, not as it was stored: a 2 in the file loads as
        // 0 and is saved as 0.
        expected.replace(0, 4, Le32(static_cast<unsigned>(c.live)));
        SaveSystemSettings();
        EXPECT_EQ(ReadSystemDat(), expected);
    }
}

TEST_F(SettingsTest, EveryTruncationLoadsAndKeepsTheFile)
{
    const std::string image = DefaultImage();
    // Byte by byte up to 64, which cuts inside every one of the first dwords, the face and the
    // font size; after that steps of 37 are enough and still fall inside dwords.
    for (size_t len = 0; len <= image.size(); len += (len < 64 ? 1 : 37)) {
        SCOPED_TRACE(len);
        std::string cut = image.substr(0, len);
        ASSERT_TRUE(WriteFileBytes(SavePath("system.dat"), cut));
        LoadSystemSettings();
        EXPECT_TRUE(m_boxes.Boxes().empty());
        // The font size is used as a divisor, so it may not be 0 whatever the length of the file.
        EXPECT_GE(g_settings.fontSize, 1);
        EXPECT_LE(g_settings.textSpeed, 4);
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(SavePath("system.dat"), &bytes));
        // This includes length 0: an empty file is not a missing one, so no defaults are written
        // to it.
        EXPECT_EQ(bytes, cut);
    }
}

TEST_F(SettingsTest, LockedFileReportsAndIsNotOverwrittenAtShutDown)
{
    std::string image = DefaultImage();
    // A music level that differs from the default, so an overwrite with defaults would show.
    image.replace(4 * 5, 4, Le32(99));
    ASSERT_TRUE(WriteFileBytes(SavePath("system.dat"), image));
    HANDLE other = HoldExclusively("system.dat");
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    LoadSystemSettings();
    // Released before the save below: the file could then be written, so only the remembered load
    // failure can keep the save from doing it.
    CloseHandle(other);

    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "システム情報のロードに失敗しました。");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "エラー");
    // Play goes on with the defaults rather than all zeros.
    EXPECT_EQ(g_settings.musicLevel, 55);
    EXPECT_EQ(g_settings.fontSize, 20);
    EXPECT_EQ(g_settings.textSpeed, 3);

    SaveSystemSettings();
    // Writing here would replace the player's stored settings with the defaults that merely stood
    // in for them.
    EXPECT_EQ(ReadSystemDat(), image);
}

TEST_F(SettingsTest, FileLockedAtSaveIsReportedAndUnchanged)
{
    // Creates the file and ends with a successful load, so the save below really tries to write.
    LoadSystemSettings();
    const std::string before = ReadSystemDat();
    g_settings.musicLevel = 10;
    HANDLE other = HoldExclusively("system.dat");
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    SaveSystemSettings();
    // This call fails as well but shows nothing, so the single box counted below comes from
    // SaveSystemSettings.
    EXPECT_EQ(SaveWindowModeSetting(), 0);
    CloseHandle(other);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "システム情報のセーブに失敗しました。");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "確認");
    EXPECT_EQ(ReadSystemDat(), before);
}

TEST_F(SettingsTest, MissingFileThatCannotBeCreatedReports)
{
    // Works because the folder is still empty. With no folder, system.dat is missing and cannot be
    // created either.
    ASSERT_TRUE(RemoveDirectoryA(m_dir.File("save").c_str()));
    LoadSystemSettings();
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "エラー");
    // The defaults are in use even though they could not be stored.
    EXPECT_EQ(g_settings.musicLevel, 55);
}

TEST_F(SettingsTest, WindowModeRewritesOnlyTheFirstWord)
{
    LoadSystemSettings();
    g_settings.musicLevel = 5;
    SaveSystemSettings();
    const std::string saved = ReadSystemDat();

    g_settings.windowed = 0;
    // Changed in memory only: this 80 must not reach the file along with the window mode.
    g_settings.musicLevel = 80;
    EXPECT_EQ(SaveWindowModeSetting(), 1280);
    std::string expected = saved;
    // The first dword is the window flag; all other bytes must be those saved before, with the
    // music level still 5.
    expected.replace(0, 4, Le32(0));
    EXPECT_EQ(ReadSystemDat(), expected);
    g_settings.windowed = 1;
    EXPECT_EQ(SaveWindowModeSetting(), 1280);
    // Switching back restores the file exactly, so repeated changes of mode leave no trace.
    EXPECT_EQ(ReadSystemDat(), saved);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(SettingsTest, WindowModeWithoutFileFailsSilently)
{
    g_settings.windowed = 0;
    EXPECT_EQ(SaveWindowModeSetting(), 0);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    // Only existing files are changed; creating one here would leave the other settings without
    // proper values.
    EXPECT_FALSE(FileExists(SavePath("system.dat")));
}

TEST_F(SettingsTest, WindowModeLeavesAHugeFileAlone)
{
    // A 3 GB (sparse) system.dat: reading it whole to write it back cannot work.
    const std::string path = SavePath("system.dat");
    const DWORD huge = 0xC0000000u;
    ASSERT_TRUE(MakeLargeFile("system.dat", huge));

    g_settings.windowed = 0;
    EXPECT_EQ(SaveWindowModeSetting(), 0);
    // The failure is silent here too, as with the missing file.
    EXPECT_TRUE(m_boxes.Boxes().empty());
    WIN32_FILE_ATTRIBUTE_DATA info;
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info));
    // 3 GB fits in 32 bits, so the low half of the size is all of it. An equal size shows that the
    // file was neither cut nor replaced.
    EXPECT_EQ(info.nFileSizeLow, huge);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

} // namespace
