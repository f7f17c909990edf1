/*
 * Checks, table by table, the helpers that turn response headers into a file name and type and
 * turn a wanted name into a save path. Covered are the Content-Disposition lookup and filename
 * split, the type choice from Content-Type, the duplicate-name policy captions, the numbered save
 * paths of 重命名保存路径 and UniqueFilePath, the size limit and FileSystemPath. Each _data slot builds
 * rows that Qt Test passes one at a time to the slot of the same name, which fetches the columns
 * and compares. Slots that touch the disk first create the listed names as empty files in a
 * TempHome folder, so only those names count as taken.
 */
#include "app/utilities.h"
#include "support/testhome.h"
#include "transfer/headers.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Creates or truncates an empty file so the naming helpers find the name taken; QVERIFY2 puts the
// path in the failure message if the file cannot be opened.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

} // namespace

class TestHeaders : public QObject {
    Q_OBJECT
private slots:
    // Rows pin the lookup rules. The header name matches in any case, and spaces before the name
    // and around the value are dropped. A space before the colon stops the match, the first of two
    // matching lines wins, and no match or empty input gives an empty string.
    void dispositionLine_data()
    {
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("value");
        // The disposition line starts with two spaces and its value has spaces on both sides; the
        // expected value has neither.
        QTest::newRow("found and trimmed") << "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n  "
                                              "Content-Disposition:  attachment; filename=a.pdf \r\n"
                                           << "attachment; filename=a.pdf";
        QTest::newRow("capitals") << "CONTENT-DISPOSITION: inline"
                                  << "inline";
        // The name must be followed directly by the colon, so this line is not found.
        QTest::newRow("space before colon") << "Content-Disposition : inline"
                                            << "";
        QTest::newRow("first of two") << "content-disposition:a\r\ncontent-disposition:b"
                                      << "a";
        QTest::newRow("none") << "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dispositionLine()
    {
        QFETCH(QString, headers);
        QFETCH(QString, value);
        QCOMPARE(从网络文件Header获取ContentDisposition(headers), value);
    }

    // Rows pin the filename split. Surrounding double or single quotes go, percent escapes decode
    // as UTF-8 with or without a charset, '+' reads as a space, control characters are removed,
    // and a parameter after ';' is not part of the name. The base is the text before the last dot.
    // The extension is the run of letters after it, so mp4 gives mp, 7z gives nothing and the
    // seven letters of abcdefg are too many. Directory parts stay in the base, as the last row
    // shows.
    void dispositionFileName_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("extension");
        QTest::newRow("quoted") << "attachment; filename=\"paper.PDF\""
                                << "paper"
                                << "PDF";
        QTest::newRow("utf-8 escapes without the word")
            << "attachment; filename=%E6%96%87%E7%8C%AE.pdf" << QStringLiteral("文献") << "pdf";
        QTest::newRow("utf-8 mentioned") << "attachment; filename=\"%E6%96%87.pdf\"; charset=UTF-8"
                                         << QStringLiteral("文") << "pdf";
        QTest::newRow("last dot") << "attachment; filename=data.tar.gz"
                                  << "data.tar"
                                  << "gz";
        QTest::newRow("letters only") << "filename=a.mp4"
                                      << "a"
                                      << "mp";
        QTest::newRow("digit first") << "filename=archive.7z"
                                     << "archive"
                                     << "";
        QTest::newRow("too long") << "filename=x.abcdefg"
                                  << "x"
                                  << "";
        QTest::newRow("no dot") << "filename=README"
                                << "README"
                                << "";
        // FILENAME in capitals, a space after '=', single quotes and a later size parameter still
        // give the base a b and the extension doc.
        QTest::newRow("parameters after") << "inline; FILENAME= 'a b.doc' ; size=10"
                                          << "a b"
                                          << "doc";
        QTest::newRow("no filename") << "attachment"
                                     << ""
                                     << "";
        // The tab, CR, LF and NUL vanish from both halves: a\tb becomes ab and pd\0f becomes pdf.
        // QStringLiteral keeps the embedded NUL, where the plain literals of the other rows would
        // end at it.
        QTest::newRow("controls removed") << QStringLiteral("filename=\"a\tb\r\n.pd\0f\"") << "ab"
                                          << "pdf";
        QTest::newRow("plus is a space") << "filename=a+b.pdf"
                                         << "a b"
                                         << "pdf";
        QTest::newRow("path in the name") << "filename=\"../../etc/cron.d/x\""
                                          << "../../etc/cron"
                                          << "d";
    }
    void dispositionFileName()
    {
        QFETCH(QString, value);
        QFETCH(QString, base);
        QFETCH(QString, extension);
        // ext starts non-empty, so rows expecting an empty extension also prove the function
        // clears it rather than leaving it untouched.
        QString ext = QStringLiteral("unset");
        QCOMPARE(从下载头信息ContentDisposition获取文件名(value, ext), base);
        QCOMPARE(ext, extension);
    }

    // Each value goes through both the filename split and TypeFromResponseHeaders. The latter gets
    // the value as Content-Type, the same value as Content-Disposition in the header block, and
    // pdf as the current type. Both results must be zero to five ASCII letters.
    void hostileHeaderValues()
    {
        // Whatever a server sends, the extension is a short run of letters,
        // so it can never carry a path into a file name.
        const QRegularExpression letters(QStringLiteral("^[A-Za-z]{0,5}$"));
        // The inputs: a 1 MiB run of '%', 100000 slashes between the dot and pdf, broken escapes,
        // an absolute path, a path after the dot, a name made of NULs, and unpaired surrogates
        // before and after the text.
        const QStringList values{
            QStringLiteral("filename=") + QString(1 << 20, QLatin1Char('%')),
            QStringLiteral("filename=a.") + QString(100000, QLatin1Char('/')) + QStringLiteral("pdf"),
            QStringLiteral("filename=%u%u%zz%.%2"),
            QStringLiteral("filename=/etc/passwd"),
            QStringLiteral("filename=x./../../a"),
            QStringLiteral("filename=\"\0\0.\0\0\""),
            QString(QChar(0xD800)) + QStringLiteral("filename=.") + QChar(0xDC00),
        };
        for (const QString &value : values) {
            QString ext;
            从下载头信息ContentDisposition获取文件名(value, ext);
            // Only the first 40 characters go into the message, since a failing result could be
            // very long.
            QVERIFY2(letters.match(ext).hasMatch(), qPrintable(ext.left(40)));
            QString type =
                TypeFromResponseHeaders(value, QStringLiteral("Content-Disposition: ") + value, QStringLiteral("pdf"));
            QVERIFY2(letters.match(type).hasMatch(), qPrintable(type.left(40)));
        }
    }

    // Rows pin the type choice. The type is the Content-Type subtype with parameters cut and only
    // its leading letters kept (x-foo gives x). For application/octet-stream, the
    // Content-Disposition extension comes first, then a charset given as its first parameter
    // (which means htm), then the current type. An empty Content-Type also keeps the current type.
    void responseType_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("type");
        const QString pdfName =
            QStringLiteral("HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=x.pdf\r\n");
        // text/html becomes html and the row's xxx is dropped.
        QTest::newRow("html with charset") << "text/html; charset=utf-8"
                                           << ""
                                           << "xxx"
                                           << "html";
        QTest::newRow("octet-stream keeps the row's type") << "application/octet-stream"
                                                           << ""
                                                           << "PDF"
                                                           << "PDF";
        // Here the disposition's x.pdf replaces the current htm.
        QTest::newRow("octet-stream takes the disposition") << "application/octet-stream" << pdfName << "htm"
                                                            << "pdf";
        // A subtype other than octet-stream wins over the disposition.
        QTest::newRow("subtype passes through") << "application/x-foo; charset=gbk" << pdfName << "htm"
                                                << "x";
        QTest::newRow("charset alone means a page") << "application/octet-stream;charset=gbk"
                                                    << ""
                                                    << "pdf"
                                                    << "htm";
        // With q=1 before it, the charset is not seen and the current pdf stays.
        QTest::newRow("charset must be the first parameter") << "application/octet-stream; q=1; charset=gbk"
                                                             << ""
                                                             << "pdf"
                                                             << "pdf";
        QTest::newRow("disposition before charset") << "application/octet-stream; charset=gbk" << pdfName << "htm"
                                                    << "pdf";
        // a.7z yields no extension, so the charset rule decides.
        QTest::newRow("disposition without usable extension") << "application/octet-stream; charset=gbk"
                                                              << "Content-Disposition: filename=a.7z"
                                                              << "pdf"
                                                              << "htm";
        QTest::newRow("nothing at all") << ""
                                        << ""
                                        << "caj"
                                        << "caj";
    }
    void responseType()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, headers);
        QFETCH(QString, current);
        QFETCH(QString, type);
        QCOMPARE(TypeFromResponseHeaders(contentType, headers, current), type);
        // Taken from a header block, the Content-Type line gives the same answer.
        const QString block = headers + QStringLiteral("\r\ncontent-type: ") + contentType + QStringLiteral("\r\n");
        // The block starts with the other headers, or with a bare CRLF when there are none, and
        // ends with a lower-case content-type line, empty in the last row.
        QCOMPARE(TypeFromResponseHeaders(block, current), type);
    }

    // Each caption, padded with a space on both sides, maps back to its policy, so the lookup
    // trims. Any other text, and an empty string, falls back to Rename.
    void policyCaptions()
    {
        for (auto p : {DuplicateNamePolicy::Skip, DuplicateNamePolicy::Overwrite, DuplicateNamePolicy::Rename})
            QCOMPARE(DuplicateNamePolicyFromCaption(QStringLiteral(" ") + DuplicateNamePolicyCaption(p)
                                                    + QStringLiteral(" ")),
                     p);
        QCOMPARE(DuplicateNamePolicyCaption(DuplicateNamePolicy::Skip), QStringLiteral("跳过"));
        QCOMPARE(DuplicateNamePolicyCaption(DuplicateNamePolicy::Overwrite), QStringLiteral("覆盖"));
        QCOMPARE(DuplicateNamePolicyCaption(DuplicateNamePolicy::Rename), QStringLiteral("重命名"));
        QCOMPARE(DuplicateNamePolicyFromCaption(QStringLiteral("other")), DuplicateNamePolicy::Rename);
        QCOMPARE(DuplicateNamePolicyFromCaption(QString()), DuplicateNamePolicy::Rename);
    }

    // Rows list the files made beforehand, the wanted name, type and policy, then the name the
    // call reports and the file name of the returned path. With a taken name, Rename and Skip
    // alike add a three-digit bracketed number (report and report[001] present give report[002]).
    // A name already ending in [n] is renumbered from n: report[7] gives report[007], or
    // report[008] when that is taken. Other brackets turn into 『』 when the name is taken.
    // Overwrite keeps the taken path.
    void renameSavePath_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("file"); // the file name of the returned path
        const int skip = int(DuplicateNamePolicy::Skip), over = int(DuplicateNamePolicy::Overwrite),
                  rename = int(DuplicateNamePolicy::Rename);
        QTest::newRow("free") << QStringList() << "report"
                              << "pdf" << rename << "report"
                              << "report.pdf";
        QTest::newRow("overwrite keeps the path") << QStringList{"report.pdf"} << "report"
                                                  << "pdf" << over << "report"
                                                  << "report.pdf";
        QTest::newRow("numbered on") << QStringList{"report.pdf", "report[001].pdf"} << "report"
                                     << "pdf" << rename << "report[002]"
                                     << "report[002].pdf";
        QTest::newRow("continues its own number") << QStringList{"report[7].pdf"} << "report[7]"
                                                  << "pdf" << rename << "report[007]"
                                                  << "report[007].pdf";
        QTest::newRow("own number taken") << QStringList{"report[7].pdf", "report[007].pdf"} << "report[7]"
                                          << "pdf" << rename << "report[008]"
                                          << "report[008].pdf";
        QTest::newRow("brackets replaced")
            << QStringList{"a[b].pdf"} << "a[b]"
            << "pdf" << rename << QStringLiteral("a『b』") << QStringLiteral("a『b』.pdf");
        QTest::newRow("brackets kept when free") << QStringList() << "a[b]"
                                                 << "pdf" << rename << "a[b]"
                                                 << "a[b].pdf";
        QTest::newRow("inner number keeps the tail")
            << QStringList{"a[7]b.pdf"} << "a[7]b"
            << "pdf" << rename << QStringLiteral("a『7』b") << QStringLiteral("a『7』b.pdf");
        // With r[0] the number comes out as 001 rather than 000.
        QTest::newRow("zero number") << QStringList{"r[0].pdf", "r.pdf"} << "r[0]"
                                     << "pdf" << rename << "r[001]"
                                     << "r[001].pdf";
        // The existing r.PDF does not count as r.pdf here.
        QTest::newRow("type of another case is another file") << QStringList{"r.PDF"} << "r"
                                                              << "pdf" << rename << "r"
                                                              << "r.pdf";
        // The type PDF is written as the lower-case extension pdf, so it collides with r.pdf.
        QTest::newRow("upper-case type, lower-case extension") << QStringList{"r.pdf"} << "r"
                                                               << "PDF" << rename << "r[001]"
                                                               << "r[001].pdf";
        // The path ends in a lone dot, yet the file named report counts as taken.
        QTest::newRow("empty type names the file without dot") << QStringList{"report"} << "report"
                                                               << "" << rename << "report[001]"
                                                               << "report[001].";
        QTest::newRow("skip never replaces a file") << QStringList{"report.pdf"} << "report"
                                                    << "pdf" << skip << "report[001]"
                                                    << "report[001].pdf";
        // Numbers beyond 999 simply grow to four digits.
        QTest::newRow("past three digits") << QStringList{"r.pdf", "r[999].pdf"} << "r[999]"
                                           << "pdf" << rename << "r[1000]"
                                           << "r[1000].pdf";
        // The whole name, number and type included, fits 255 bytes of UTF-8.
        const QString wen = QStringLiteral("文");
        // 260 n's are cut to 251, so 251 plus the 4 bytes of .pdf is 255. With a number the cut is
        // 246, as [001] adds 5 more.
        QTest::newRow("long name cut before its type")
            << QStringList() << QString(260, 'n') << "pdf" << rename << QString(251, 'n') << QString(251, 'n') + ".pdf";
        QTest::newRow("long name cut before its number")
            << QStringList{QString(251, 'n') + ".pdf"} << QString(260, 'n') << "pdf" << rename
            << QString(246, 'n') + "[001]" << QString(246, 'n') + "[001].pdf";
        // 文 takes 3 bytes in UTF-8: 83 of them make 249 bytes, and 253 with .htm. 84 would make
        // 256, so the cut lands on a whole character.
        QTest::newRow("cut at a character")
            << QStringList() << wen.repeated(90) << "htm" << over << wen.repeated(83) << wen.repeated(83) + ".htm";
    }
    void renameSavePath()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(int, policy);
        QFETCH(QString, newName);
        QFETCH(QString, file);
        TempHome home;
        const QString folder = home.folder(QStringLiteral("save"));
        for (const QString &f : present)
            touch(folder + QLatin1Char('/') + f);
        // The folder is passed with and without a trailing slash; both must give one slash in the
        // returned path and the same name.
        for (const QString &dir : {folder, folder + QLatin1Char('/')}) {
            QString gotName;
            QCOMPARE(重命名保存路径(dir, name, type, DuplicateNamePolicy(policy), gotName),
                     folder + QLatin1Char('/') + file);
            QCOMPARE(gotName, newName);
        }
    }

    // A folder that does not exist is not an error: the wanted name comes back unchanged, joined
    // to the folder with one slash.
    void renameSavePathMissingFolder()
    {
        QString newName;
        QCOMPARE(重命名保存路径(QStringLiteral("/no/such/folder"), QStringLiteral("a"), QStringLiteral("pdf"),
                                DuplicateNamePolicy::Rename, newName),
                 QStringLiteral("/no/such/folder/a.pdf"));
        QCOMPARE(newName, QStringLiteral("a"));
    }

    // Rows pin UniqueFilePath. A taken name gets a four-digit bracketed number before the last
    // extension, after any trailing numeric bracket is dropped. So x[0003].htm with x.htm present
    // gives x[0001].htm, and x[12].htm with no x.htm gives plain x.htm. [a] is not a number and
    // stays, and a leading dot belongs to the base.
    void uniqueFilePath_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("result");
        QTest::newRow("free") << QStringList() << "x.htm"
                              << "x.htm";
        QTest::newRow("taken") << QStringList{"x.htm"} << "x.htm"
                               << "x[0001].htm";
        QTest::newRow("next") << QStringList{"x.htm", "x[0001].htm"} << "x.htm"
                              << "x[0002].htm";
        QTest::newRow("number dropped") << QStringList{"x[0003].htm", "x.htm"} << "x[0003].htm"
                                        << "x[0001].htm";
        QTest::newRow("number dropped, base free") << QStringList{"x[12].htm"} << "x[12].htm"
                                                   << "x.htm";
        QTest::newRow("brackets not a number") << QStringList{"x[a].htm"} << "x[a].htm"
                                               << "x[a][0001].htm";
        QTest::newRow("no extension") << QStringList{"x"} << "x"
                                      << "x[0001]";
        QTest::newRow("hidden file counts") << QStringList{".x.pdf"} << ".x.pdf"
                                            << ".x[0001].pdf";
        const QString longBase(150, QLatin1Char('b'));
        // The result is the base cut to 100 characters plus [0001]; the uncut name and the
        // 100-character name are both present in this row.
        QTest::newRow("long base cut") << QStringList{longBase + ".pdf", QString(100, QLatin1Char('b')) + ".pdf"}
                                       << longBase + ".pdf" << QString(100, QLatin1Char('b')) + "[0001].pdf";
    }
    void uniqueFilePath()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, file);
        QFETCH(QString, result);
        TempHome home;
        // The folder ends in a slash, so names are appended as they are.
        const QString folder = home.folder(QStringLiteral("d")) + QLatin1Char('/');
        for (const QString &f : present)
            touch(folder + f);
        QCOMPARE(UniqueFilePath(folder + file), folder + result);
    }

    void uniqueFilePathWithoutFolder()
    {
        // A bare name has no folder to number in: it is returned as it is.
        QCOMPARE(UniqueFilePath(QStringLiteral("x.htm")), QStringLiteral("x.htm"));
    }

    // Rows pin IsOverSizeLimit. The limit is in MiB, and only a size strictly above limit × 1024 ×
    // 1024 is over: 10485760 bytes passes at 10 and one byte more does not. With 0.5, 524288 is
    // the largest size that passes. Zero bytes at a zero limit passes, and a negative limit puts
    // even 5 bytes over.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("over");
        QTest::newRow("exactly 10 MiB") << qint64(10) * 1024 * 1024 << 10.0 << false;
        QTest::newRow("one byte more") << qint64(10) * 1024 * 1024 + 1 << 10.0 << true;
        QTest::newRow("fractional limit") << qint64(512) * 1024 + 1 << 0.5 << true;
        QTest::newRow("empty file") << qint64(0) << 0.0 << false;
        QTest::newRow("negative limit") << qint64(5) << -1.0 << true;
    }
    void sizeLimit()
    {
        QFETCH(qint64, bytes);
        QFETCH(double, limit);
        QFETCH(bool, over);
        QCOMPARE(IsOverSizeLimit(bytes, limit), over);
    }

    // Rows pin FileSystemPath: only a single dot ending a name is dropped; a double dot and the .
    // and .. components stay as given.
    void fileSystemPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("onDisk");
        QTest::newRow("lone dot") << "/d/x."
                                  << "/d/x";
        QTest::newRow("relative") << "x."
                                  << "x";
        QTest::newRow("two dots kept") << "/d/x.."
                                       << "/d/x..";
        QTest::newRow("dot folder kept") << "/d/."
                                         << "/d/.";
        QTest::newRow("parent kept") << "/d/.."
                                     << "/d/..";
        QTest::newRow("ordinary") << "/d/x.pdf"
                                  << "/d/x.pdf";
    }
    void fileSystemPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, onDisk);
        QCOMPARE(FileSystemPath(path), onDisk);
    }
};

VELMORA_TEST_MAIN(TestHeaders)
#include "tst_headers.moc"
