/*
 * Checks Profile, which reads and writes GBK-encoded INI files the way Windows profile functions
 * do. Section and key names match without regard to case and the first match wins. Values are
 * trimmed and lose one pair of quotes. Values and sections are cut at fixed limits, and rewrites
 * leave every other line byte for byte as it was. Each test writes raw bytes through the fixture,
 * calls Profile with the file path, and inspects the returned strings or the bytes left on disk.
 */
#include "platform/core/GbkText.h"
#include "platform/core/ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class ProfileFileTest : public ::testing::Test
{
protected:
    // dir is declared before path because path's initialiser calls dir.filePath, and members
    // initialise in declaration order. Each test gets a fresh folder.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("t.ini"));

    void writeBytes(const QByteArray &bytes)
    {
        QFile f(path);
        // An ASSERT inside a void helper returns only from the helper, so the test goes on after a
        // failed open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readBytes()
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(ProfileFileTest, ReadsLikeWindowsProfiles)
{
    // The file holds a second "loginurl" differing only in case, a second "[server]" section, a
    // quoted value, GBK text, a line starting with ';' and a key with an empty value.
    writeBytes(Gbk::encode(QStringLiteral("[Server]\r\nLoginUrl = http://a/b \r\nloginurl=second\r\n"
                                          "[server]\r\nOther=x\r\n[Text]\r\nName=\"  quoted  \"\r\n"
                                          "Chinese=美元\r\n;Comment=1\r\nEmpty=\r\n")));
    // An expected QString() covers both an absent key and an empty value, because readString
    // returns the same for both.
    struct Case {
        const char *section, *key;
        QString expected;
    } cases[] = {
        {"Server", "LoginUrl", QStringLiteral("http://a/b")},  // trimmed
        {"SERVER", "LOGINURL", QStringLiteral("http://a/b")},  // case ignored, first match wins
        {"Server", "Other", QString()},                         // only the first section of a name is read
        {"Text", "Name", QStringLiteral("  quoted  ")},        // one pair of quotes removed
        {"Text", "Chinese", QStringLiteral("美元")},            // GBK decoded
        {"Text", ";Comment", QString()},
        {"Text", "Empty", QString()},
        {"Missing", "Key", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Profile::readString(path, QLatin1String(c.section), QLatin1String(c.key)), c.expected)
            << c.section << "/" << c.key;
    // hasKey tells the empty "Empty=" apart from a missing key, which readString cannot, and
    // matches "text"/"empty" case-insensitively.
    EXPECT_TRUE(Profile::hasKey(path, QStringLiteral("text"), QStringLiteral("empty")));
}

TEST_F(ProfileFileTest, CutsValuesAndSections)
{
    // The 2000-byte value exceeds kMaxValueLength, and 3000 "KeyN=value" lines exceed
    // kMaxSectionBytes.
    QByteArray data = "[A]\r\nLong=" + QByteArray(2000, 'x') + "\r\n[B]\r\n";
    for (int i = 0; i < 3000; ++i)
        data += "Key" + QByteArray::number(i) + "=value\r\n";
    writeBytes(data);
    EXPECT_EQ(Profile::readString(path, QStringLiteral("A"), QStringLiteral("Long")).size(), Profile::kMaxValueLength);
    const QStringList lines = Profile::readSection(path, QStringLiteral("B"));
    // The size is counted as NUL-terminated lines plus one final terminator: it starts at 1 and
    // each line adds its length plus 1. "Key0=value" therefore costs 11.
    qsizetype bytes = 1;
    for (const QString &l : lines)
        bytes += l.size() + 1;
    EXPECT_LE(bytes, Profile::kMaxSectionBytes);
    // The section is cut, not emptied, and keeps its lines from the start.
    EXPECT_GT(lines.size(), 1000);
    EXPECT_EQ(lines.first(), QStringLiteral("Key0=value"));
}

TEST_F(ProfileFileTest, WritesKeepOtherLinesByteForByte)
{
    // A byte sequence that is not GBK must survive a rewrite of another key.
    const QByteArray odd = "Odd=\xff\xfe\x80\r\n";
    // The bytes \xff\xfe\x80 do not decode as GBK, so the rewrite must copy lines it does not
    // change instead of decoding and re-encoding the file.
    writeBytes("[Keep]\r\n" + odd + "\r\n[Setting]\r\nSaveIni=0\r\n");
    // Lower-case names match the existing "[Setting]" and "SaveIni", and the line is rewritten in
    // place with the bool as 1.
    ASSERT_TRUE(Profile::writeBool(path, QStringLiteral("setting"), QStringLiteral("saveini"), true));
    ASSERT_TRUE(Profile::writeInt(path, QStringLiteral("Setting"), QStringLiteral("UserMarketType"), -1));
    // A section that does not exist is appended with its key, and the value is stored GBK-encoded.
    ASSERT_TRUE(Profile::writeString(path, QStringLiteral("New"), QStringLiteral("Name"), QStringLiteral("日元")));
    const QByteArray after = readBytes();
    EXPECT_TRUE(after.contains(odd));
    EXPECT_TRUE(after.contains("SaveIni=1\r\n"));
    EXPECT_TRUE(after.contains("UserMarketType=-1\r\n"));
    EXPECT_TRUE(after.contains("[New]\r\nName=" + Gbk::encode(QStringLiteral("日元"))));
    EXPECT_EQ(Profile::readString(path, QStringLiteral("New"), QStringLiteral("Name")), QStringLiteral("日元"));
}

TEST_F(ProfileFileTest, EraseAndRewriteSection)
{
    writeBytes("[A]\r\nx=1\r\n\r\n[List]\r\nold=1\r\nother=2\r\n\r\n[Z]\r\nz=9\r\n");
    // "list" matches "[List]" case-insensitively, and all of its old lines are replaced while [A]
    // and [Z] stay readable.
    ASSERT_TRUE(Profile::writeSection(path, QStringLiteral("list"), {QStringLiteral("n1=5"), QStringLiteral("n2=6")}));
    EXPECT_EQ(Profile::readSection(path, QStringLiteral("List")), (QStringList{"n1=5", "n2=6"}));
    EXPECT_EQ(Profile::readString(path, QStringLiteral("Z"), QStringLiteral("z")), QStringLiteral("9"));
    ASSERT_TRUE(Profile::eraseSection(path, QStringLiteral("LIST")));
    EXPECT_FALSE(Profile::hasSection(path, QStringLiteral("List")));
    // After erasing, the section names come back in file order with their stored case.
    EXPECT_EQ(Profile::sectionNames(path), (QStringList{"A", "Z"}));
}

TEST_F(ProfileFileTest, MissingAndUnwritableFiles)
{
    EXPECT_TRUE(Profile::readString(path, QStringLiteral("A"), QStringLiteral("b")).isEmpty());
    EXPECT_TRUE(Profile::readSection(path, QStringLiteral("A")).isEmpty());
    // Writing creates the file.
    ASSERT_TRUE(Profile::writeString(path, QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
    // A new file holds exactly the section and key with CRLF line ends and no blank line.
    EXPECT_EQ(readBytes(), QByteArray("[A]\r\nb=c\r\n"));
    // A read-only file is not changed and the write reports failure.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // With owner-read permission only, the write fails and the old value "c" stays readable.
    EXPECT_FALSE(Profile::writeString(path, QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("d")));
    EXPECT_EQ(Profile::readString(path, QStringLiteral("A"), QStringLiteral("b")), QStringLiteral("c"));
}

} // namespace
