/*
 * Checks how links, files, mail texts and dropped items pass between the application and the
 * desktop, and how downloaded files are named and stored. Tests on the fixture put fake services
 * in the platform's place and compare three records: what was handed over, which toasts appeared
 * and what was logged. The naming and model tests work on plain values, while the folder test uses
 * a real temporary directory and reads its POSIX permissions. The services, the logger and the
 * toast service are shared by the whole process, so the fixture undoes its changes after each
 * test.
 */
#include "fake_desktop_services.h"

#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/desktop/desktop_actions.h>
#include <dorvo/shell/desktop/desktop_qml.h>
#include <dorvo/shell/desktop/drop_payload.h>
#include <dorvo/shell/desktop/open_in_app_file.h>
#include <dorvo/shell/texts.h>
#include <dorvo/ui_kit/toast_service.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace dorvo::shell {
namespace {

using fakes::FakeDesktopServices;

// Puts a fake in place of the platform and records the toasts and log records of one test.
class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        services = std::make_shared<FakeDesktopServices>();
        setDesktopServices(services);
        m_listener = appLogger().addListener([this](const LogRecord &record) { records.push_back(record); });
        // The context object belongs to the fixture, so Qt ends the connection when the fixture is
        // destroyed and the lambda does not run with a dangling pointer.
        QObject::connect(ui_kit::ToastService::shared(), &ui_kit::ToastService::presented, &m_context,
                         [this](int, const QString &message, const QString &kind) {
                             toasts.append(kind + QLatin1Char(':') + message);
                         });
    }
    void TearDown() override
    {
        // The listener captures the fixture and must be gone before the fixture is.
        appLogger().removeListener(m_listener);
        setDesktopServices(nullptr);
        // A toast left visible would hold back the first one of the next test.
        ui_kit::ToastService::shared()->presenter().closeCurrent();
    }

    // The toasts shown since the last call; the visible one is closed so the next one shows at once.
    QStringList takeToasts()
    {
        // The first run of the event loop lets pending toasts appear before the copy is made. What
        // is presented during the second run, after closing, is cleared with the rest and not
        // returned.
        QCoreApplication::processEvents();
        const QStringList shown = toasts;
        ui_kit::ToastService::shared()->presenter().closeCurrent();
        QCoreApplication::processEvents();
        toasts.clear();
        return shown;
    }

    // Matches the exact level, not that level and above.
    QStringList logLines(LogLevel level) const
    {
        QStringList lines;
        for (const LogRecord &record : records) {
            if (record.level == level)
                lines.append(record.message);
        }
        return lines;
    }

    std::shared_ptr<FakeDesktopServices> services;
    std::vector<LogRecord> records;
    QStringList toasts;

private:
    QObject m_context;
    int m_listener = 0;
};

TEST(SafeLinkUriTest, TrimsAddsHttpsAndRefusesScriptAndFileLinks)
{
    struct Case {
        const char *text;
        std::optional<const char *> expected;
    };
    const std::vector<Case> cases{
        {"https://example.invalid/a?b=1", "https://example.invalid/a?b=1"},
        {"  http://example.invalid  ", "http://example.invalid"},
        {"example.invalid/docs", "https://example.invalid/docs"},
        {"mailto:someone@example.invalid", "mailto:someone@example.invalid"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"JavaScript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ht tp://example.invalid", std::nullopt},
        {"data:text/html,hi", "data:text/html,hi"},
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> url = safeLinkUri(QString::fromUtf8(c.text));
        if (!c.expected) {
            EXPECT_FALSE(url.has_value()) << c.text;
        } else {
            ASSERT_TRUE(url.has_value()) << c.text;
            EXPECT_EQ(url->toString().toStdString(), *c.expected) << c.text;
        }
    }
}

TEST_F(DesktopFixture, OpensAllowedLinksAndRefusesEveryOtherSchemeWithAToast)
{
    const auto texts = lookupAppLocalizations(QStringLiteral("en"));
    struct Case {
        const char *link;
        bool handedToPlatform;
    };
    // In these rows only http, https and mailto reach the platform, the bare host after being
    // completed to https. Another scheme is refused even when it is merely unknown, such as the
    // custom one.
    const std::vector<Case> cases{
        {"https://example.invalid/page", true},
        {"http://example.invalid", true},
        {"mailto:team@example.invalid", true},
        {"example.invalid", true},
        {"javascript:alert(document.cookie)", false},
        {"file:///home/user/.ssh/id_rsa", false},
        {"data:text/html;base64,PHNjcmlwdD4=", false},
        {"smb://share/x", false},
        {"dorvo-custom://open?token=secret", false},
        {"ht tp://example.invalid", false},
    };
    for (const Case &c : cases) {
        // Cleared for each row, so the size below is the number of links this row handed over.
        services->opened.clear();
        const bool opened = openUrlExternally(QString::fromUtf8(c.link), *texts);
        EXPECT_EQ(opened, c.handedToPlatform) << c.link;
        EXPECT_EQ(services->opened.size(), c.handedToPlatform ? 1 : 0) << c.link;
        EXPECT_EQ(takeToasts(), c.handedToPlatform ? QStringList() : QStringList{QStringLiteral("error:Could not open the URL")})
            << c.link;
    }
    // Each refused scheme is logged, without the rest of the link that may carry a token.
    const QStringList warnings = logLines(LogLevel::Warning);
    // Six rows are refused but five are logged: the link with a space in its scheme shows the
    // toast and leaves no warning.
    ASSERT_EQ(warnings.size(), 5) << warnings.join(QLatin1Char('\n')).toStdString();
    for (const char *scheme : {"javascript", "file", "data", "smb", "dorvo-custom"})
        EXPECT_TRUE(warnings.join(QLatin1Char('\n')).contains(QStringLiteral("\"%1\"").arg(QLatin1String(scheme))))
            << scheme;
    // These words come from the refused rows: the token of the custom link, the script's argument
    // and the content of the data link.
    for (const QString &line : warnings) {
        EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("cookie"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("base64"))) << line.toStdString();
    }
}

TEST_F(DesktopFixture, PlatformRefusalOrErrorShowsTheToastOnlyWhileTheCallerIsMounted)
{
    const auto texts = lookupAppLocalizations(QStringLiteral("de"));
    // Covers four combinations: the platform declines or throws, and the caller is present or
    // gone. The result is false in each of them, and an exception does not escape.
    for (bool throws : {false, true}) {
        for (bool mounted : {true, false}) {
            services->openSucceeds = false;
            services->openThrows = throws;
            // The callback reports whether the caller is still there. When it answers false, the
            // toast is dropped but the failure is still returned.
            EXPECT_FALSE(openUrlExternally(QStringLiteral("https://example.invalid"), *texts, [mounted] { return mounted; }));
            EXPECT_EQ(takeToasts(), mounted ? QStringList{QStringLiteral("error:Die URL konnte nicht geöffnet werden")}
                                      : QStringList())
                << "throws " << throws << " mounted " << mounted;
        }
    }
    // A refusal by the platform is an expected outcome and must not appear as an error in the log.
    EXPECT_TRUE(logLines(LogLevel::Error).isEmpty());
}

TEST_F(DesktopFixture, LinkSpanOpensQuietly)
{
    DesktopActions actions;
    services->openSucceeds = false;
    EXPECT_FALSE(actions.openLink(QStringLiteral("https://example.invalid/terms")));
    EXPECT_FALSE(actions.openLink(QStringLiteral("javascript:void(0)")));
    // Only the first link got as far as the platform; the script link was stopped before it. Both
    // failures stay without a toast, unlike those of openUrlExternally.
    EXPECT_EQ(services->opened, QStringList{QStringLiteral("https://example.invalid/terms")});
    EXPECT_TRUE(takeToasts().isEmpty());
}

TEST_F(DesktopFixture, RevealShowsTheFileThenFallsBackToTheFolderThenDoesNothing)
{
    const QString file = QStringLiteral("/data/Downloads/report.pdf");
    const QString folder = QStringLiteral("/data/Downloads");
    // Whether a path exists is answered from these two lists, so the test needs no real files.
    services->files = {file};
    services->directories = {folder};

    EXPECT_EQ(revealFile(file, folder), RevealOutcome::ShowedFile);
    EXPECT_EQ(services->shownItems, QStringList{QStringLiteral("file:///data/Downloads/report.pdf")});
    EXPECT_TRUE(services->opened.isEmpty());

    // The file manager cannot show items (no such service on the bus): the folder opens instead.
    services->shownItems.clear();
    services->fileManagerAvailable = false;
    // The outcome is still ShowedFile although the folder was opened: it reflects that the file
    // exists, not which way of showing it worked.
    EXPECT_EQ(revealFile(file, folder), RevealOutcome::ShowedFile);
    EXPECT_EQ(services->opened, QStringList{QStringLiteral("file:///data/Downloads")});

    // Deleted since the download: its folder opens.
    services->opened.clear();
    services->fileManagerAvailable = true;
    services->files.clear();
    EXPECT_EQ(revealFile(file, folder), RevealOutcome::OpenedFolder);
    EXPECT_EQ(services->opened, QStringList{QStringLiteral("file:///data/Downloads")});
    // The list was last cleared before the previous step, so this covers both: one request to show
    // the item in total, with the file manager unavailable and then with the file deleted.
    EXPECT_TRUE(services->shownItems.size() == 1);

    // The folder is gone too: nothing at all.
    services->opened.clear();
    services->directories.clear();
    EXPECT_EQ(revealFile(file, folder), RevealOutcome::Nothing);
    EXPECT_TRUE(services->opened.isEmpty());
}

TEST_F(DesktopFixture, OpenWithDefaultApplicationHandsOverALocalFileUrl)
{
    // A "#" left as it is would start the URL's fragment and cut the name to "my file". The path
    // is therefore encoded, with the space as %20 and the "#" as %23.
    EXPECT_TRUE(openWithDefaultApplication(QStringLiteral("/data/my file#1.txt")));
    services->openSucceeds = false;
    EXPECT_FALSE(openWithDefaultApplication(QStringLiteral("/data/other.txt")));
    // The second path is listed too, because the fake records a request even when it declines it.
    EXPECT_EQ(services->opened, (QStringList{QStringLiteral("file:///data/my%20file%231.txt"),
                                             QStringLiteral("file:///data/other.txt")}));
}

TEST_F(DesktopFixture, MailLinkEncodesSubjectThenBodyAsUrlComponents)
{
    struct Case {
        const char *subject;
        const char *body;
        const char *expected;
    };
    // Subject and body are encoded as components, so "&" and "=" inside them cannot split the
    // query: "a=b&c" becomes "a%3Db%26c". A plus turns into %2B, a line break into %0A, and "ö"
    // into its two UTF-8 bytes, %C3%B6. Brackets and the exclamation mark stay. An empty body
    // still writes "body=".
    const std::vector<Case> cases{
        {"Plan change", "Hello team", "mailto:sales@example.invalid?subject=Plan%20change&body=Hello%20team"},
        {"Q&A", "a=b&c", "mailto:sales@example.invalid?subject=Q%26A&body=a%3Db%26c"},
        {"Blocked", "", "mailto:sales@example.invalid?subject=Blocked&body="},
        {"Größe + 1", "line 1\nline 2", "mailto:sales@example.invalid?subject=Gr%C3%B6%C3%9Fe%20%2B%201&body=line%201%0Aline%202"},
        {"#1?", "(ok)!", "mailto:sales@example.invalid?subject=%231%3F&body=(ok)!"},
    };
    for (const Case &c : cases) {
        services->opened.clear();
        const QString subject = QString::fromUtf8(c.subject);
        const QString body = QString::fromUtf8(c.body);
        // Mind the order of arguments: address, body, subject, although the link puts the subject
        // before the body.
        EXPECT_EQ(mailtoLink(QStringLiteral("sales@example.invalid"), body, subject).toStdString(), c.expected);
        EXPECT_TRUE(launchMailto(QStringLiteral("sales@example.invalid"), body, subject));
        // What reaches the platform keeps the encoding: nothing is decoded or re-encoded on the way.
        EXPECT_EQ(services->opened, QStringList{QString::fromUtf8(c.expected)});
    }
    services->openSucceeds = false;
    EXPECT_FALSE(launchMailto(QStringLiteral("sales@example.invalid"), {}, QStringLiteral("x")));
}

TEST(MoveResourceDtoModelTest, ValueSemanticsTextAndJsonOrder)
{
    const MoveResourceDtoModel file{QStringLiteral("r1"), QStringLiteral("f9"), QStringLiteral("Notes.pdf"),
                                    MoveResourceDtoModel::Type::File};
    MoveResourceDtoModel same = file;
    MoveResourceDtoModel folder = file;
    folder.type = MoveResourceDtoModel::Type::Folder;
    // A missing parent stands for the root level.
    MoveResourceDtoModel rootLevel = file;
    rootLevel.parentId = std::nullopt;
    MoveResourceDtoModel emptyParent = file;
    // The optional holds a value here, if only an empty one, so this is not the root level.
    emptyParent.parentId = QString();

    EXPECT_EQ(file, same);
    EXPECT_EQ(qHash(file), qHash(same));
    for (const MoveResourceDtoModel &other : {folder, rootLevel, emptyParent}) {
        EXPECT_NE(file, other);
        EXPECT_NE(qHash(file), qHash(other));
    }
    // The two must stay apart in the hash as well; hashing a missing parent as an empty string
    // would make them alike.
    EXPECT_NE(rootLevel, emptyParent);
    EXPECT_NE(qHash(rootLevel), qHash(emptyParent));

    EXPECT_EQ(file.toString().toStdString(), "MoveResourceDtoModel(id: r1, parentId: f9, name: Notes.pdf, type: FILE)");
    // A missing parent is written as null in the text and in the JSON, where the key is kept and
    // not left out.
    EXPECT_EQ(rootLevel.toString().toStdString(),
              "MoveResourceDtoModel(id: r1, parentId: null, name: Notes.pdf, type: FILE)");
    EXPECT_EQ(folder.toJson().dump(), R"({"id":"r1","parentId":"f9","name":"Notes.pdf","type":"FOLDER"})");
    EXPECT_EQ(rootLevel.toJson().dump(), R"({"id":"r1","parentId":null,"name":"Notes.pdf","type":"FILE"})");
    // The round trip is made with and without a parent, so null has to be read back as a missing
    // one.
    EXPECT_EQ(MoveResourceDtoModel::fromJson(folder.toJson()), folder);
    EXPECT_EQ(MoveResourceDtoModel::fromJson(rootLevel.toJson()), rootLevel);
}

TEST_F(DesktopFixture, DropPayloadCases)
{
    const QVariantMap good{{QStringLiteral("id"), QStringLiteral("r1")},
                           {QStringLiteral("parentId"), QStringLiteral("f1")},
                           {QStringLiteral("name"), QStringLiteral("a.txt")},
                           {QStringLiteral("type"), QStringLiteral("FOLDER")}};
    // Copies the good payload with one key changed. An invalid QVariant removes the key, while one
    // that holds nullptr counts as valid and is inserted; this is how "no parent" differs from
    // "missing id".
    const auto with = [&good](const QString &key, const QVariant &value) {
        QVariantMap map = good;
        if (value.isValid())
            map.insert(key, value);
        else
            map.remove(key);
        return QVariant(map);
    };
    struct Case {
        const char *name;
        QVariant data;
        bool readable;
        bool logged;
    };
    // There are three outcomes. A complete map is read. Data that is not a map comes from some
    // other kind of drop and is passed over in silence. A map with a missing, mistyped or unknown
    // value is taken for a broken payload and logged once as an error. The type must be written in
    // capitals, so "file" is refused.
    const std::vector<Case> cases{
        {"payload", QVariant(good), true, false},
        {"payload as a JSON object", QVariant(QJsonObject::fromVariantMap(good)), true, false},
        {"no parent", with(QStringLiteral("parentId"), QVariant::fromValue(nullptr)), true, false},
        {"drop from the file manager", QVariant(), false, false},
        {"uri list text", QVariant(QStringLiteral("file:///tmp/a.txt")), false, false},
        {"a list", QVariant(QVariantList{good}), false, false},
        {"unknown type", with(QStringLiteral("type"), QStringLiteral("LINK")), false, true},
        {"lower-case type", with(QStringLiteral("type"), QStringLiteral("file")), false, true},
        {"missing id", with(QStringLiteral("id"), QVariant()), false, true},
        {"numeric name", with(QStringLiteral("name"), 7), false, true},
        {"numeric parent", with(QStringLiteral("parentId"), 3), false, true},
    };
    for (const Case &c : cases) {
        // Emptied for each row, so the counts below belong to this payload alone.
        records.clear();
        const std::optional<MoveResourceDtoModel> payload = readDropItemPayload(c.data);
        EXPECT_EQ(payload.has_value(), c.readable) << c.name;
        const QStringList errors = logLines(LogLevel::Error);
        EXPECT_EQ(errors.size(), c.logged ? 1 : 0) << c.name;
        if (c.logged && !errors.isEmpty()) {
            EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Failed to deserialize DropItem: "))) << c.name;
        }
        // No record of another level may accompany the error.
        EXPECT_EQ(records.size(), errors.size()) << c.name;
    }
    const std::optional<MoveResourceDtoModel> read = readDropItemPayload(QVariant(good));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (MoveResourceDtoModel{QStringLiteral("r1"), QStringLiteral("f1"), QStringLiteral("a.txt"),
                                           MoveResourceDtoModel::Type::Folder}));
}

TEST(OpenInAppFileTest, SafeNames)
{
    struct Case {
        QString downloaded;
        QString expected;
    };
    // Only the last part of a path survives, with both slashes as separators. Leading dots and
    // spaces are then dropped, so " . .x" becomes "x", and control characters are taken out
    // wherever they stand. If nothing is left, as with ".." or "dir/", the name is "download".
    // Umlauts and inner spaces are kept.
    const std::vector<Case> cases{
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("../../.bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\Windows\\evil.exe"), QStringLiteral("evil.exe")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral(" . .x"), QStringLiteral("x")},
        {QStringLiteral(".."), QStringLiteral("download")},
        {QStringLiteral("dir/"), QStringLiteral("download")},
        {QString(), QStringLiteral("download")},
        {QStringLiteral("a\nb\tc\x01.txt"), QStringLiteral("abc.txt")},
        // A right-to-left override would show "invoice_fdp.exe" as "invoice_exe.pdf".
        {QStringLiteral("invoice_") + QChar(0x202E) + QStringLiteral("fdp.exe"), QStringLiteral("invoice_fdp.exe")},
        {QStringLiteral("Bericht März.docx"), QStringLiteral("Bericht März.docx")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(safeDownloadName(c.downloaded).toStdString(), c.expected.toStdString()) << c.downloaded.toStdString();

    const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral(".pdf");
    const QString shortened = safeDownloadName(longName);
    // Many file systems allow 255 bytes for a name, so the UTF-8 size counts and not the number of
    // characters. The 304 characters put in are cut before the ending, which tells the desktop
    // what kind of file it is.
    EXPECT_LE(shortened.toUtf8().size(), 255);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral(".pdf")));
}

TEST(OpenInAppFileTest, PrivateFolderNeverExecutableNeverOverwrites)
{
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    // Declared outside the block, because the path is needed once the folder object is gone.
    QString folderPath;
    {
        const OpenInAppFolder folder(parent.path());
        ASSERT_TRUE(folder.isValid());
        folderPath = folder.path();
        EXPECT_EQ(QFileInfo(folderPath).absolutePath(), QFileInfo(parent.path()).absoluteFilePath());
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folderPath).constData(), &info), 0);
        // Only the owner may list, enter or change the folder.
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // The path in front of the name is dropped, so the file cannot land outside the folder.
        const std::optional<QString> first = folder.createFile(QStringLiteral("../x/run.sh"));
        ASSERT_TRUE(first);
        EXPECT_EQ(QFileInfo(*first).absolutePath(), QFileInfo(folderPath).absoluteFilePath());
        EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("run.sh"));
        {
            QFile file(*first);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // This content shows later whether one of the following calls touched the file.
            file.write("first");
        }
        ASSERT_EQ(::stat(QFile::encodeName(*first).constData(), &info), 0);
        // Readable and writable by the owner, with no execute bit even for a script.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // Both names come down to "run.sh", which is taken. The number goes before the ending, so
        // the file type is kept, and counts up from 2.
        const std::optional<QString> second = folder.createFile(QStringLiteral("run.sh"));
        const std::optional<QString> third = folder.createFile(QStringLiteral("/tmp/run.sh"));
        ASSERT_TRUE(second && third);
        EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("run (2).sh"));
        EXPECT_EQ(QFileInfo(*third).fileName(), QStringLiteral("run (3).sh"));
        QFile kept(*first);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("first"));

        // A link planted under the name is not followed.
        const QString target = QDir(parent.path()).filePath(QStringLiteral("target"));
        // The target does not exist, so the link dangles. QFileInfo::exists follows links and
        // would call the name free, and opening it for writing in the usual way would create the
        // target outside the folder.
        ASSERT_TRUE(QFile::link(target, QDir(folderPath).filePath(QStringLiteral("planted.txt"))));
        const std::optional<QString> planted = folder.createFile(QStringLiteral("planted.txt"));
        ASSERT_TRUE(planted);
        // The link occupies the name, so the file gets the next number as it would beside an
        // ordinary file.
        EXPECT_EQ(QFileInfo(*planted).fileName(), QStringLiteral("planted (2).txt"));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    // The folder object removes its directory when destroyed, together with the files and the link
    // inside.
    EXPECT_FALSE(QFileInfo::exists(folderPath));
}

}  // namespace
}  // namespace dorvo::shell
