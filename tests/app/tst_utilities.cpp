/*
 * Tests the file and folder helpers and the desktop launch helpers. Folders are built inside a
 * TempHome. MessageRecorder captures user-facing messages so tests can count them. ShellRecorder
 * replaces the opener and starter with recorders, so no real program is launched, and it can make
 * opening fail to exercise the xdg-open fallback.
 */
#include "app/utilities.h"
#include "support/messagerecorder.h"
#include "support/testhome.h"

namespace {
// Message a folder name that cannot be used produces; tests count how often it appears.
const QString FolderNameWrong = QStringLiteral("文件夹名称有误！不能创建文件夹！");
// Error message expected for a path that cannot be opened as a file.
const QString FileMissing = QStringLiteral("文件不存在！");

// Creates or overwrites a one-byte file. QVERIFY in a void helper returns only from the helper, so
// the calling test goes on after a failure.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Records what the open helpers hand to the desktop instead of launching it.
struct ShellRecorder {
    // Each URL passed to the opener, in call order.
    QList<QUrl> opened;
    QList<QStringList> started; // program followed by its arguments
    // Result the fake opener reports; false makes the helpers take their fallback path.
    bool openSucceeds = true;
    ShellRecorder()
    {
        // Both lambdas capture this, so the handlers must be cleared before the recorder is
        // destroyed.
        Shell::setOpener([this](const QUrl &url) {
            opened << url;
            return openSucceeds;
        });
        Shell::setStarter([this](const QString &program, const QStringList &arguments) {
            started << (QStringList{program} + arguments);
            return true;
        });
    }
    ~ShellRecorder()
    {
        // Clearing both handlers leaves none pointing at a destroyed recorder.
        Shell::setOpener({});
        Shell::setStarter({});
    }
};
} // namespace

class TestUtilities : public QObject {
    Q_OBJECT
private slots:
    void existenceTests()
    {
        TempHome home;
        // The returned path is used as the parent of every file below.
        const QString dir = home.folder(QStringLiteral("d"));
        touch(dir + "/a.pdf");
        touch(dir + "/.hidden");
        home.folder(QStringLiteral("d/My%20Files"));
        touch(dir + "/My%20Files/b.pdf");

        QVERIFY(FolderExists(dir));
        // FolderExists is false for a file, FileExists is false for a folder, and an empty string
        // fails both.
        QVERIFY(!FolderExists(dir + "/a.pdf"));
        QVERIFY(!FolderExists(dir + "/none"));
        QVERIFY(!FolderExists(QString()));

        QVERIFY(FileExists(dir + "/a.pdf"));
        QVERIFY(FileExists(dir + "/.hidden"));
        QVERIFY(!FileExists(dir));
        QVERIFY(!FileExists(dir + "/none"));
        QVERIFY(!FileExists(QString()));
        QVERIFY(FileExists("FILE://" + dir + "/a.pdf"));
        QVERIFY(FileExists("file://" + dir + "/My%20Files/b.pdf")); // no percent-decoding
        QVERIFY(!FileExists("file://" + dir));
    }

    void createFolderPath_data()
    {
        // Paths below the temporary base folder; "expected" is "" for failure.
        QTest::addColumn<QString>("path");
        // created lists the folders that must exist under base afterwards, pre-made ones included.
        // messages is the number of FolderNameWrong messages expected.
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<int>("messages");
        // A trailing slash is dropped from the result.
        QTest::newRow("trailing slash") << "a/b/"
                                        << "a/b" << QStringList{"a", "a/b"} << 0;
        // An empty component ends creation silently and returns the deepest folder made so far.
        QTest::newRow("doubled slash stops") << "a//b"
                                             << "a" << QStringList{"a"} << 0;
        // Split into adjacent literals so that no trigraph can form. A component made only of
        // illegal characters stops creation with one message.
        QTest::newRow("illegal-only component") << "a/?"
                                                   "?"
                                                   "?/c"
                                                << "a" << QStringList{"a"} << 1;
        // ".." is refused as a component rather than leading up a level.
        QTest::newRow("dot-dot is no way up") << "a/../c"
                                              << "a" << QStringList{"a"} << 1;
        // Colons are removed from new folder names, so a:b becomes ab.
        QTest::newRow("colon removed") << "a:b/c"
                                       << "ab/c" << QStringList{"ab", "ab/c"} << 0;
        QTest::newRow("existing folders") << "f"
                                          << "f" << QStringList{"f"} << 0;
        // Existing folders are used as they are written, never cleaned into new ones.
        QTest::newRow("existing hidden folder") << ".papers/2024"
                                                << ".papers/2024" << QStringList{".papers", ".papers/2024"} << 0;
        QTest::newRow("existing folder with a colon")
            << "Papers: 2024/x"
            << "Papers: 2024/x" << QStringList{"Papers: 2024", "Papers: 2024/x"} << 0;
        // A regular file in the path fails the whole call with an empty result and no message.
        QTest::newRow("below a regular file") << "file.txt/sub/x"
                                              << "" << QStringList{} << 0;
    }
    void createFolderPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(QStringList, created);
        QFETCH(int, messages);
        TempHome home;
        // The pre-made folders and the regular file that the rows rely on.
        const QString base = home.folder(QStringLiteral("base"));
        home.folder(QStringLiteral("base/f"));
        home.folder(QStringLiteral("base/.papers/2024"));
        home.folder(QStringLiteral("base/Papers: 2024"));
        touch(base + "/file.txt");
        MessageRecorder rec;

        const QString result = CreateFolderPath(base + "/" + path);

        // An empty expected column means a null result.
        QCOMPARE(result, expected.isEmpty() ? QString() : base + "/" + expected);
        QCOMPARE(rec.count(FolderNameWrong), messages);
        QCOMPARE(rec.messages.size(), messages);
        QStringList found;
        // Lists every folder below base, relative to base.
        QDirIterator it(base, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(base.size() + 1);
        // Pre-made folders are removed from both lists, so only the new folders are compared.
        for (const QString &existing : {QStringLiteral("f"), QStringLiteral(".papers"), QStringLiteral(".papers/2024"),
                                        QStringLiteral("Papers: 2024")}) {
            found.removeOne(existing);
            created.removeOne(existing);
        }
        // Sorted because the iterator's order is not fixed.
        found.sort();
        QCOMPARE(found, created);
    }

    void createFolderPathRootAndRelative()
    {
        TempHome home;
        MessageRecorder rec;
        // base is absolute, so prefixing "/" gives a path that starts with "//".
        const QString base = home.folder(QStringLiteral("base"));
        // A leading "//" is the root like "/", not a network path.
        QCOMPARE(CreateFolderPath("/" + base + "/n"), base + "/n");
        // The root alone comes back as "/".
        QCOMPARE(CreateFolderPath(QStringLiteral("/")), QStringLiteral("/"));
        const QString previous = QDir::currentPath();
        // A relative path resolves against the current folder. That folder is restored before any
        // check can return early and leave it changed.
        QDir::setCurrent(base);
        const QString relative = CreateFolderPath(QStringLiteral("r/s"));
        QDir::setCurrent(previous);
        // Canonical paths are compared because the result may be relative.
        QCOMPARE(QFileInfo(relative).canonicalFilePath(), QFileInfo(base + "/r/s").canonicalFilePath());
        QVERIFY(QFileInfo(base + "/r/s").isDir());
        QVERIFY(rec.messages.isEmpty());
    }

    void sanitizeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString wen = QStringLiteral("文");
        // Illegal characters vanish and dots are trimmed from both ends, so ..a/b:c?.pdf.. becomes
        // abc.pdf.
        QTest::newRow("illegal characters and dots") << "..a/b:c?.pdf.."
                                                     << "abc.pdf";
        QTest::newRow("all illegal") << "???"
                                     << "";
        QTest::newRow("every illegal character") << "a\\/:*?\"<>|b"
                                                 << "ab";
        QTest::newRow("line breaks and NUL") << QStringLiteral("a\r\nb\nc\rd") + QChar(0) + "e"
                                             << "abcde";
        QTest::newRow("spaces stay, tabs become spaces") << " a\tb "
                                                         << " a b ";
        // Escape, bell, delete and 0x01 are removed; the visible ]0;x between them stays.
        QTest::newRow("control characters go")
            << QString("a") + QChar(0x1b) + "]0;x" + QChar(0x07) + "b" + QChar(0x7f) + QChar(0x01) + "c"
            << "a]0;xbc";
        QTest::newRow("only dots") << "..."
                                   << "";
        // Cutting 201 characters to 200 leaves 199 a's and a dot; the trailing dot is then
        // dropped.
        QTest::newRow("cut that ends on a dot") << QString(199, 'a') + ".b" << QString(199, 'a');
        // The limit is 200 bytes of UTF-8. 文 takes three bytes, so 66 fit in 198 bytes, and a 67th
        // would make 201.
        QTest::newRow("300 ASCII to 200") << QString(300, 'x') << QString(200, 'x');
        // 100 characters would fill 200 bytes of GBK but 300 of UTF-8.
        QTest::newRow("150 Chinese to 200 bytes of UTF-8") << wen.repeated(150) << wen.repeated(66);
        // Each emoji takes four bytes. 1 + 49 × 4 = 197 fits, a 50th would reach 201, and no emoji
        // is split.
        QTest::newRow("emoji kept whole")
            << "x" + QStringLiteral("😀").repeated(60) << "x" + QStringLiteral("😀").repeated(49);
    }
    void sanitizeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(SanitizeFileName(name), expected);
    }

    void openFileWithShell()
    {
        TempHome home;
        const QString dir = home.folder(QStringLiteral("d"));
        touch(dir + "/a b.pdf");
        touch(dir + "/.hidden.pdf");
        MessageRecorder rec;
        ShellRecorder shell;

        // A missing file, a hidden file that does exist, a folder and an empty path each give
        // exactly one FileMissing error and launch nothing.
        for (const QString &missing : {dir + "/none.pdf", dir + "/.hidden.pdf", dir, QString()}) {
            rec.clear();
            OpenFileWithShell(missing);
            QCOMPARE(rec.texts(), QStringList{FileMissing});
            QCOMPARE(rec.messages.first().kind, Msg::Kind::Error);
        }
        QVERIFY(shell.opened.isEmpty());
        QVERIFY(shell.started.isEmpty());

        rec.clear();
        // An existing file goes to the opener as a local-file URL, with its space kept.
        OpenFileWithShell(dir + "/a b.pdf");
        QCOMPARE(shell.opened, QList<QUrl>{QUrl::fromLocalFile(dir + "/a b.pdf")});
        QVERIFY(shell.started.isEmpty());

        // When the opener fails, the helper starts xdg-open with the plain path and shows no
        // message.
        shell.openSucceeds = false;
        OpenFileWithShell(dir + "/a b.pdf");
        QCOMPARE(shell.started, QList<QStringList>{(QStringList{"xdg-open", dir + "/a b.pdf"})});
        QVERIFY(rec.messages.isEmpty());
    }

    void openUrlInBrowser()
    {
        ShellRecorder shell;
        OpenUrlInBrowser(QStringLiteral("https://example.org/a?b=1"));
        // Passing true as the second argument still sends the same URL through the opener.
        OpenUrlInBrowser(QStringLiteral("https://example.org/c"), true);
        QCOMPARE(shell.opened, (QList<QUrl>{QUrl("https://example.org/a?b=1"), QUrl("https://example.org/c")}));
        QVERIFY(shell.started.isEmpty());

        shell.openSucceeds = false;
        // When the opener fails, the URL text goes to xdg-open.
        OpenUrlInBrowser(QStringLiteral("https://example.org/d"));
        QCOMPARE(shell.started, QList<QStringList>{(QStringList{"xdg-open", "https://example.org/d"})});
    }
};

VELMORA_TEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
