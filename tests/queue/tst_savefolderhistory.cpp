/*
 * Tests loading and saving of a save-folder history file, a list of folder paths with one path per
 * line. The load rows write raw bytes to a file and compare them with what LoadFolderHistoryLines
 * returns. The save rows pass a list to SaveFolderHistoryLines, then compare the written bytes and
 * reload them. The helpers folderLines and folders build matching byte and list forms of numbered
 * folders, which lets the 100-entry limit be tested. The paths come from a TempHome, and
 * folderPicker checks BrowseInitialFolder and BrowseResult against a start path.
 */
#include "queue/savefolderhistory.h"
#include "support/testfiles.h"
#include "support/testhome.h"

namespace {

// n distinct folders "/f1" .. "/fn", one CR LF line each.
QByteArray folderLines(int first, int last)
{
    // Builds the lines "/f<first>" to "/f<last>", both ends included and each ended by CR LF; for
    // example (1, 2) gives "/f1\r\n/f2\r\n".
    QByteArray bytes;
    for (int i = first; i <= last; ++i)
        bytes += "/f" + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Builds the same numbered paths as a list without line ends, which is the form the loader returns
// for folderLines(first, last).
QStringList folders(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << QStringLiteral("/f%1").arg(i);
    return list;
}

} // namespace

class TestSaveFolderHistory : public QObject {
    Q_OBJECT
private slots:
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        // "/PDF/" counts as a repeat of "/pdf/", so repeats are found without regard to case and
        // the first spelling is kept; the line of spaces only is dropped.
        QTest::newRow("repeats in other case and blank lines dropped")
            << QByteArray("/pdf/\r\n   \r\n/PDF/\r\n/x/\r\n") << QStringList{"/pdf/", "/x/"};
        // Only spaces are trimmed from both ends: the trailing spaces of "/a b" go, but the
        // leading tab of "\t/c" stays.
        QTest::newRow("outer spaces trimmed, tabs kept")
            << QByteArray("  /a b  \r\n\t/c\r\n") << QStringList{"/a b", "\t/c"};
        // CR alone, LF alone and CR LF each end a line; the empty line after "/c" is dropped, and
        // "/d" is read even without a line end.
        QTest::newRow("CR, LF and a last line without end")
            << QByteArray("/a\r/b\n/c\r\n\r\n/d") << QStringList{"/a", "/b", "/c", "/d"};
        // The file bytes are GBK, and loading decodes them to the Unicode path.
        QTest::newRow("GBK") << QByteArray("/\xce\xc4\xcf\xd7/\xc2\xdb\xce\xc4\r\n")
                             << QStringList{QStringLiteral("/文献/论文")};
        // A file holding only a line end loads as an empty list, yet it still counts as found.
        QTest::newRow("empty history") << QByteArray("\r\n") << QStringList();
        // Only the first 100 lines are read: 150 folders give "/f1" to "/f100".
        QTest::newRow("first 100 of 150") << folderLines(1, 150) << folders(1, 100);
        // The repeat of line 1 counts toward the 100, so "/f100" is not read.
        QTest::newRow("a repeat counts toward the 100")
            << QByteArray("/f1\r\n") + folderLines(1, 100) << folders(1, 99);
        // Sixty copies of two blank lines put 120 blank lines ahead of the folders, yet all 100
        // folders still load, so blank lines do not use up the limit.
        QTest::newRow("blank lines do not count")
            << QByteArray("\r\n  \r\n").repeated(60) + folderLines(1, 100) << folders(1, 100);
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        TempHome home;
        const QString path = home.path() + "/SaveList.dat";
        writeFile(path, file);
        // found starts false, so the check below proves that the loader sets it for an existing
        // file.
        bool found = false;
        QCOMPARE(LoadFolderHistoryLines(path, &found), expected);
        QVERIFY(found);
    }

    void missingFileIsNotAHistory()
    {
        TempHome home;
        // found starts true, so the check below proves that the loader clears it when the file is
        // missing.
        bool found = true;
        QVERIFY(LoadFolderHistoryLines(home.path() + "/SaveList.dat", &found).isEmpty());
        QVERIFY(!found);
        // A folder of that name is no history file either.
        QVERIFY(QDir(home.path()).mkdir("SaveList.dat"));
        found = true;
        LoadFolderHistoryLines(home.path() + "/SaveList.dat", &found);
        QVERIFY(!found);
        // The default history path is SaveList.dat in the data folder under the home path.
        QCOMPARE(SaveListFilePath(), home.path() + "/data/SaveList.dat");
    }

    void save_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("reloaded");
        // An empty list is written as a single CR LF, the same bytes that the "empty history" load
        // row reads back as empty.
        QTest::newRow("empty") << QStringList() << QByteArray("\r\n") << QStringList();
        // Entries are encoded as GBK, each is ended by CR LF, and they are written in list order.
        QTest::newRow("GBK, CR LF, list order") << QStringList{QStringLiteral("/文献/论文"), "/a"}
                                                << QByteArray("/\xce\xc4\xcf\xd7/\xc2\xdb\xce\xc4\r\n/a\r\n")
                                                << QStringList{QStringLiteral("/文献/论文"), "/a"};
        // Below the limit the list is written as it stands, repeats too.
        QTest::newRow("repeat kept below the limit")
            << QStringList{"/a", "/b", "/a"} << QByteArray("/a\r\n/b\r\n/a\r\n") << QStringList{"/a", "/b"};
        // A folder appended to a full history must survive the next load:
        // the oldest entry makes room for it.
        QTest::newRow("new folder on a full history")
            << folders(1, 100) + QStringList{"/new"} << folderLines(2, 100) + "/new\r\n"
            << folders(2, 100) + QStringList{"/new"};
        // Re-choosing a listed folder costs no other entry.
        QTest::newRow("repeat on a full history")
            << folders(1, 100) + QStringList{"/F5"} << folderLines(1, 100) << folders(1, 100);
        // "?" in place of a character GBK lacks would name another folder.
        QTest::newRow("entry GBK cannot hold")
            << QStringList{QStringLiteral("/한국"), "/a"} << QByteArray("/a\r\n") << QStringList{"/a"};
    }
    void save()
    {
        QFETCH(QStringList, list);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, reloaded);
        TempHome home;
        const QString path = home.path() + "/SaveList.dat";
        // The file is first filled with longer text, so the exact comparison shows that the save
        // replaces the whole file rather than overwriting only its start.
        writeFile(path, "old contents that are longer than the new ones\r\n");
        QVERIFY(SaveFolderHistoryLines(list, path));
        QCOMPARE(readFile(path), file);
        QCOMPARE(LoadFolderHistoryLines(path), reloaded);
    }

    void reloadedHistoryIsWrittenBackAsRead()
    {
        TempHome home;
        const QString path = home.path() + "/SaveList.dat";
        // "/a" with outer spaces is followed by 149 folders: the load keeps 100 trimmed lines, and
        // the save writes exactly those back.
        writeFile(path, "  /a  \r\n" + folderLines(1, 149));
        QVERIFY(SaveFolderHistoryLines(LoadFolderHistoryLines(path), path));
        QCOMPARE(readFile(path), "/a\r\n" + folderLines(1, 99));
    }

    void fileThatCannotBeWritten()
    {
        TempHome home;
        // The parent is a file: nothing can be created below it.
        writeFile(home.path() + "/plain");
        // The save reports failure because its parent path is a plain file.
        QVERIFY(!SaveFolderHistoryLines({"/a"}, home.path() + "/plain/SaveList.dat"));
        // A folder in the file's place stays a folder.
        const QString path = home.path() + "/SaveList.dat";
        QVERIFY(QDir(home.path()).mkdir("SaveList.dat"));
        // Saving onto a path that is a directory fails, and the directory is left in place.
        QVERIFY(!SaveFolderHistoryLines({"/a"}, path));
        QVERIFY(QFileInfo(path).isDir());
    }

    void folderPicker_data()
    {
        QTest::addColumn<QString>("start"); // HOME is the test's home folder
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("cancelled"); // the answer when the user cancels
        // A blank start opens at the root, and cancelling returns the start as given, spaces
        // included, with "/" appended.
        QTest::newRow("blank") << "  "
                               << "/"
                               << "  /";
        // With or without a trailing slash, the picker opens in the parent of the last part, and
        // cancelling returns the start with exactly one trailing slash.
        QTest::newRow("with trailing /") << "HOME/a/b/"
                                         << "HOME/a/"
                                         << "HOME/a/b/";
        QTest::newRow("without trailing /") << "HOME/a/b"
                                            << "HOME/a/"
                                            << "HOME/a/b/";
        // When the parent does not exist, the picker falls back to "/", but cancelling still
        // returns the start plus "/".
        QTest::newRow("missing parent") << "/no/such/place/x"
                                        << "/"
                                        << "/no/such/place/x/";
        QTest::newRow("root") << "/"
                              << "/"
                              << "/";
    }
    void folderPicker()
    {
        QFETCH(QString, start);
        QFETCH(QString, initial);
        QFETCH(QString, cancelled);
        TempHome home;
        // Creates HOME/a/b so that the parents named in the rows exist.
        QVERIFY(QDir().mkpath(home.path() + "/a/b"));
        // Turns the "HOME" placeholder into the real home path before the calls below.
        start.replace("HOME", home.path());
        QCOMPARE(BrowseInitialFolder(start), initial.replace("HOME", home.path()));
        QCOMPARE(BrowseResult(QString(), start), cancelled.replace("HOME", home.path()));
        // A chosen folder always comes back with a trailing slash, whatever the start was.
        QCOMPARE(BrowseResult("/chosen", start), QString("/chosen/"));
    }
};

VELMORA_TEST_MAIN(TestSaveFolderHistory)
#include "tst_savefolderhistory.moc"
