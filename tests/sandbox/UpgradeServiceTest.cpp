// The sandbox's upgrade service driven directly: what the knobs put into the
// version answer and the description, that the zipped packages hold their
// folders, and that faults hit only what they name, as often as asked.

#include "GbkText.h"
#include "UpgradeService.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <zip.h>

namespace {

HttpRequestView get(const QString &path, const QByteArray &query = {})
{
    HttpRequestView r;
    r.path = path;
    r.rawQuery = query;
    r.headers.append(qMakePair(QByteArray("host"), QByteArray("127.0.0.1:4321")));
    return r;
}

// Percent-encodes the value so that '&', '=', '<', backslashes or Chinese text stay inside one
// control value. For example, knob("latest", "2.1") gives latest=2.1 because '.' is unreserved.
QByteArray knob(const QString &name, const QString &value)
{
    return name.toLatin1() + '=' + QUrl::toPercentEncoding(value);
}

class UpgradeServiceTest : public ::testing::Test
{
protected:
    // Writes the tree the tests read before loadFolder is called. Packages 2.1 (with a bin/tool
    // file) and 2.0.9 are package folders. The files folder holds a 5-byte readme.txt and a
    // 1024-byte bin/new.exe, which are the sizes the description test expects.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        put("packages/2.1/upgrade.xml", "<ROOT/>");
        put("packages/2.1/bin/tool", "tool");
        put("packages/2.0.9/upgrade.xml", "<ROOT/>");
        put("files/readme.txt", "12345");
        put("files/bin/new.exe", QByteArray(1024, 'x'));
        QString error;
        ASSERT_TRUE(service.loadFolder(dir.path(), &error)) << qPrintable(error);
    }

    // mkpath creates the parent folders first, so nested paths such as files/bin/new.exe can be
    // opened. The file is closed when f goes out of scope.
    void put(const QString &relative, const QByteArray &bytes)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A body that is not JSON gives an empty object, so value("ok").toBool() reads false.
    QJsonObject control(const QByteArray &query)
    {
        return QJsonDocument::fromJson(service.serveControl(get(UpgradeService::kControlPath, query)).body).object();
    }

    // Asks for the version answer, decodes it from GBK and parses it into the member doc. Each
    // call replaces doc's content, so elements from an earlier call should not be relied on.
    QDomElement answer()
    {
        const HttpReply r = service.serveService(get(UpgradeService::kServicePath, "ProductID=4&ExeName=x"));
        EXPECT_EQ(r.status, 200);
        doc.setContent(GbkText::decode(r.body));
        return doc.documentElement();
    }

    QTemporaryDir dir;
    UpgradeService service;
    QDomDocument doc;
};

TEST_F(UpgradeServiceTest, VersionAnswerFollowsTheKnobs)
{
    // With no knob set, the answer has LATESTVERSION 0 and no HINT element.
    QDomElement root = answer();
    EXPECT_EQ(root.tagName(), QStringLiteral("ROOT"));
    EXPECT_EQ(root.firstChildElement("LATESTVERSION").text(), QStringLiteral("0")) << "nothing new by default";
    EXPECT_TRUE(root.firstChildElement("HINT").isNull());

    // The C++ literal "\\r\\n" is a backslash-r-backslash-n text, not a line break, and the
    // service returns it unchanged. The packages list keeps the order it was given.
    ASSERT_TRUE(control(knob("latest", "2.1") + '&' + knob("hint", "新版本\\r\\n说明") + "&force=1&" + knob("packages", "2.1,2.0.9"))
                    .value("ok").toBool());
    root = answer();
    EXPECT_EQ(root.firstChildElement("LATESTVERSION").text(), QStringLiteral("2.1"));
    EXPECT_EQ(root.firstChildElement("HINT").text(), QStringLiteral("新版本\\r\\n说明"));
    EXPECT_EQ(root.firstChildElement("FORCEUPGRADE").text(), QStringLiteral("TRUE"));
    // Gathers each PACKAGEURLDETAIL as "VER url", in document order, to compare with the packages
    // knob.
    QStringList offered;
    for (QDomElement d = root.firstChildElement("PACKAGEURL").firstChildElement("PACKAGEURLDETAIL"); !d.isNull();
         d = d.nextSiblingElement())
        offered << d.attribute("VER") + ' ' + d.text();
    EXPECT_EQ(offered, (QStringList{"2.1 http://127.0.0.1:4321/upgrade/packages/2.1.zip",
                                    "2.0.9 http://127.0.0.1:4321/upgrade/packages/2.0.9.zip"}));

    // A verbatim answer for hostile values; reset brings the defaults back.
    control(knob("answer", "<ROOT><LATESTVERSION>2=x</LATESTVERSION></ROOT>"));
    // The answer knob replaces the whole reply, so "2=x" comes back as written.
    EXPECT_EQ(answer().firstChildElement("LATESTVERSION").text(), QStringLiteral("2=x"));
    // A bare "reset" with no value brings back the defaults.
    control("reset");
    EXPECT_EQ(answer().firstChildElement("LATESTVERSION").text(), QStringLiteral("0"));
}

TEST_F(UpgradeServiceTest, DescriptionListsTheFilesWithTheirSizes)
{
    // Without a query the service path gives the ini-style description. ini_version and run_file
    // fill Version and RunFileName.
    control("ini_version=2.5&run_file=new.exe");
    const HttpReply r = service.serveService(get(UpgradeService::kServicePath));
    const QString ini = GbkText::decode(r.body);
    // FileCount is 2 from the files folder, and DownloadURL is built on the request's host.
    EXPECT_TRUE(ini.contains("Version=2.5\r\nRunFileName=new.exe\r\nDownloadURL=http://127.0.0.1:4321/upgrade/files/\r\nFileCount=2\r\n"))
        << qPrintable(ini);
    // Each file is listed by its path relative to the files folder with its size in bytes:
    // bin/new.exe 1024, then readme.txt 5.
    EXPECT_TRUE(ini.contains("File1=bin/new.exe,1024\r\nFile2=readme.txt,5\r\n")) << qPrintable(ini);
    EXPECT_EQ(service.serveFile(get("/upgrade/files/bin/new.exe")).body, QByteArray(1024, 'x'));
    // A path that climbs out of the files folder with ".." is answered with 404, not with the
    // package file.
    EXPECT_EQ(service.serveFile(get("/upgrade/files/../packages/2.1/upgrade.xml")).status, 404);
}

TEST_F(UpgradeServiceTest, PackagesAreTheirFoldersZipped)
{
    // The zip is built from the folder packages/2.1.
    const HttpReply r = service.servePackage(get("/upgrade/packages/2.1.zip"));
    ASSERT_EQ(r.status, 200);
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip does not free the buffer, which stays owned by r.body. r.body lives
    // past zip_close.
    zip_source_t *src = zip_source_buffer_create(r.body.constData(), zip_uint64_t(r.body.size()), 0, &error);
    zip_t *za = zip_open_from_source(src, ZIP_RDONLY, &error);
    ASSERT_NE(za, nullptr);
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    zip_close(za);
    // The directory entry "bin/" is listed along with the files.
    EXPECT_EQ(names, (QStringList{"bin/", "bin/tool", "upgrade.xml"}));
    // A version with no package folder answers 404.
    EXPECT_EQ(service.servePackage(get("/upgrade/packages/9.zip")).status, 404);
}

TEST_F(UpgradeServiceTest, FaultsHitTheirTargetAsOftenAsAsked)
{
    // A delay fault with no target and count=2 lands on the next two version answers.
    ASSERT_TRUE(control("fault=delay&delay_ms=1234&count=2").value("ok").toBool());
    ASSERT_TRUE(control("fault=drop&target=package").value("ok").toBool());
    ASSERT_TRUE(control("fault=oversize&target=ini").value("ok").toBool());
    // An unknown fault name is refused with ok false.
    EXPECT_FALSE(control("fault=explode").value("ok").toBool());

    const HttpRequestView version = get(UpgradeService::kServicePath, "ProductID=4");
    EXPECT_EQ(service.serveService(version).delayMs, 1234);
    EXPECT_EQ(service.serveService(version).delayMs, 1234);
    // The third version answer has no delay because the count of two is used up.
    EXPECT_EQ(service.serveService(version).delayMs, 0);
    // The drop on package hits once only; the second download goes through.
    EXPECT_TRUE(service.servePackage(get("/upgrade/packages/2.1.zip")).dropConnection);
    EXPECT_FALSE(service.servePackage(get("/upgrade/packages/2.1.zip")).dropConnection);
    // A request without a query is the description, the oversize fault's target. The next
    // description is small again.
    const HttpReply ini = service.serveService(get(UpgradeService::kServicePath));
    EXPECT_GT(ini.body.size(), UpgradeService::kOversizeBytes);
    EXPECT_LT(service.serveService(get(UpgradeService::kServicePath)).body.size(), 1024);
}

} // namespace
