/*
 * Checks the `velmora get` command at two levels. Direct calls to ParseGetArguments,
 * EntryFromLine, IsFileType, EscapeForOutput and CollectGetEntries cover option parsing, row
 * naming, type checks and output escaping. The other slots use runGet to start the program in a
 * TempHome, while a loopback HttpTestServer answers from this process's event loop. They then
 * check the exit code, the tab-separated stdout rows, stderr and which files exist on disk. Server
 * routes and any --from list must be set up before runGet, because the child process starts
 * fetching as soon as it runs.
 */
#include "support/challengepage.h"
#include "support/httptestserver.h"
#include "support/runprogram.h"
#include "support/testfiles.h"
#include "support/testhome.h"
#include "transfer/getcommand.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sys/types.h>

namespace {

// Flattens every GetOptions field into one line so a single QCOMPARE checks the whole parse.
// Fields appear in a fixed order that the expected strings in parsesItsOptions_data copy. The
// proxy shows as "host:port", or as nothing when no host is set. The final two-argument arg()
// fills both %9 and %10.
QString describe(const GetOptions &o)
{
    // Indexed by the integer value of sameName, so this order has to follow the enum's order. The
    // "defaults" row expects index 2, "rename".
    static const char *const policies[] = {"skip", "overwrite", "rename"};
    return QString("folder=%1 mode=%2 threads=%3 interval=%4 same=%5 max=%6 proxy=%7 retries=%8 from=%9 urls=%10")
        .arg(o.folder)
        .arg(o.mode)
        .arg(o.threads)
        .arg(o.interval)
        .arg(policies[int(o.sameName)])
        .arg(o.maxSizeMB)
        .arg(o.proxyHost.isEmpty() ? QString() : o.proxyHost + ":" + o.proxyPort)
        .arg(o.retries)
        .arg(o.fromFile, o.urls.join(','));
}

QString binary()
{
    // Returns an empty string when the variable is unset; starting the browser-fetch probe with an
    // empty program then fails, and so does its waitForFinished check.
    return qEnvironmentVariable("VELMORA_TEST_BIN");
}

struct GetRun {
    // Stays -1 unless RunProgram reports an exit code.
    int exitCode = -1;
    // Each row is one output line cut at tabs: status, name, type, two size fields, a progress or
    // message field, then the target path.
    QList<QStringList> rows; // stdout, split into lines and fields
    // Raw stderr bytes; tests count its newlines to check that exactly one error line was printed.
    QByteArray err;
};

// Runs `velmora get` in folder while the test's own event loop keeps serving
// the loopback server.
GetRun runGet(const QString &home, const QString &folder, const QStringList &args,
              const std::function<void(QProcess &)> &started = {})
{
    // The folder is the child's working directory, and it is also where files go when no --folder
    // is given, because the default folder is the current directory.
    ProgramSetup setup;
    setup.home = home;
    setup.folder = folder;
    // Called with the running QProcess, so a caller can hook its pid; the interrupt check uses
    // this.
    setup.started = started;
    const ProgramRun program = RunProgram(QStringList{"get"} + args, setup);
    GetRun run;
    run.exitCode = program.exitCode;
    run.err = program.err;
    // SkipEmptyParts drops the trailing newline and any blank lines, so a run that prints nothing
    // leaves rows empty; fields are not trimmed.
    for (const QString &line : QString::fromUtf8(program.out).split('\n', Qt::SkipEmptyParts))
        run.rows << line.split('\t');
    return run;
}

// Reads a whole file for byte comparison against expected bodies.
QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields the marker "<missing>" rather than empty bytes, so
    // comparing it with an expected body fails and shows why.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Each *_data slot adds columns and named rows that the slot of the same name reads through
// QFETCH, once per row.
class TestGetCommand : public QObject {
    Q_OBJECT
private slots:
    void parsesItsOptions_data()
    {
        // The parsed folder always ends in "/", so even the default current directory is expected
        // with a trailing slash.
        const QString cwd = QDir::currentPath() + "/";
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("defaults")
            << QStringList{"http://h/a.pdf"}
            << "folder=" + cwd
                   + " mode=2 threads=3 interval=0 same=rename max=10 proxy= retries=0 from= urls=http://h/a.pdf";
        // Shows that --same-name is case-insensitive ("Skip" becomes skip), that --max-size keeps
        // decimals, that /tmp/x gains a trailing slash, and that the leftover arguments become the
        // URL list in order.
        QTest::newRow("everything") << QStringList{"--folder",   "/tmp/x",     "--mode",    "1",           "--threads",
                                                   "6",          "--interval", "600",       "--same-name", "Skip",
                                                   "--max-size", "2.5",        "--retries", "4",           "--from",
                                                   "list.txt",   "u1",         "u2"}
                                    << "folder=/tmp/x/ mode=1 threads=6 interval=600 same=skip max=2.5 proxy= "
                                       "retries=4 from=list.txt urls=u1,u2";
        // No --mode is given, yet a proxy makes the mode 1. The "=" form works for every option,
        // and the relative "sub" resolves to cwd + "sub/".
        QTest::newRow("proxy implies mode 1, = form, relative folder")
            << QStringList{"--proxy=10.0.0.1:3128", "--folder=sub", "--same-name=overwrite", "u"}
            << "folder=" + cwd
                   + "sub/ mode=1 threads=3 interval=0 same=overwrite max=10 proxy=10.0.0.1:3128 retries=0 from= "
                     "urls=u";
        // After "--", an argument that starts with dashes is taken as a URL rather than an option.
        QTest::newRow("after --")
            << QStringList{"--", "--odd-url"}
            << "folder=" + cwd
                   + " mode=2 threads=3 interval=0 same=rename max=10 proxy= retries=0 from= urls=--odd-url";
    }
    void parsesItsOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        GetOptions options;
        QString error;
        // QVERIFY2 prints the parser's own error text when it rejects the arguments.
        QVERIFY2(ParseGetArguments(args, options, error), qPrintable(error));
        QCOMPARE(describe(options), expected);
    }

    // Each row must be refused, with an error that names the offending option. Together the rows
    // give the ranges: threads 1 to 6 and numeric, mode at most 2, interval at most 600, no
    // negative sizes or retries, and a proxy needing host:port.
    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown option") << QStringList{"--fast", "u"} << "--fast";
        QTest::newRow("threads 0") << QStringList{"--threads", "0", "u"} << "--threads";
        QTest::newRow("threads 7") << QStringList{"--threads", "7", "u"} << "--threads";
        QTest::newRow("threads text") << QStringList{"--threads", "three", "u"} << "--threads";
        QTest::newRow("mode 3") << QStringList{"--mode", "3", "u"} << "--mode";
        // The option comes last with no value after it, so the parser runs out of arguments.
        QTest::newRow("value missing") << QStringList{"u", "--folder"} << "--folder";
        QTest::newRow("interval too long") << QStringList{"--interval", "601", "u"} << "--interval";
        QTest::newRow("same-name unknown") << QStringList{"--same-name", "keep", "u"} << "--same-name";
        QTest::newRow("max-size negative") << QStringList{"--max-size", "-1", "u"} << "--max-size";
        QTest::newRow("proxy without port") << QStringList{"--proxy", "10.0.0.1", "u"} << "--proxy";
        // An explicit mode 2 conflicts with a proxy, whereas a proxy alone just selects mode 1.
        QTest::newRow("proxy in mode 2") << QStringList{"--mode", "2", "--proxy", "p:1", "u"} << "--proxy";
        QTest::newRow("retries negative") << QStringList{"--retries", "-2", "u"} << "--retries";
    }
    void refusesBadArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        GetOptions options;
        QString error;
        QVERIFY(!ParseGetArguments(args, options, error));
        QVERIFY2(error.contains(mentions), qPrintable(error));
        // The error must be one line, since the program prints it as its only stderr line (see
        // usageErrorsExitWithTwo).
        QVERIFY(!error.contains('\n'));
    }

    // A line is either a bare URL or "title\tURL" with an optional third TYPE column. The name
    // comes from the title when it survives cleaning; otherwise it is the percent-decoded last
    // path segment without its extension. The type is the given TYPE, or else that extension.
    void namesRowsFromUrlsAndLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("bare URL") << "http://h/dir/Report%20One.pdf"
                                  << "http://h/dir/Report%20One.pdf"
                                  << "Report One"
                                  << "pdf";
        // The query is ignored, so "get.php?id=3" gives name "get" and type "php".
        QTest::newRow("query is not the name") << "http://h/get.php?id=3"
                                               << "http://h/get.php?id=3"
                                               << "get"
                                               << "php";
        QTest::newRow("no extension") << "http://h/paper"
                                      << "http://h/paper"
                                      << "paper"
                                      << "";
        // A URL ending in "/" has no last segment, so the host "h.org" becomes the name.
        QTest::newRow("folder URL") << "http://h.org/files/"
                                    << "http://h.org/files/"
                                    << "h.org"
                                    << "";
        // The ':' and '?' are removed from the title, giving "A title". The trailing '\r' is
        // stripped, so the given type stays exactly "PDF".
        QTest::newRow("title line") << "A: title?\thttp://h/x.pdf\tPDF\r"
                                    << "http://h/x.pdf"
                                    << "A title"
                                    << "PDF";
        QTest::newRow("title that cleans to nothing") << "??\thttp://h/x.pdf\thtm"
                                                      << "http://h/x.pdf"
                                                      << "x"
                                                      << "htm";
        QTest::newRow("title and URL only") << "Paper\thttp://h/y.pdf"
                                            << "http://h/y.pdf"
                                            << "Paper"
                                            << "pdf";
        // Only letters and digits make a type; the rest stays in the name.
        QTest::newRow("URL ending in no type") << "http://h/a.b%20c"
                                               << "http://h/a.b%20c"
                                               << "a.b c"
                                               << "";
        // The decoded ESC (%1B) and BEL (%07) are dropped while the printable "]0;" stays, giving
        // "a]0;tb".
        QTest::newRow("control characters in a URL name") << "http://h/a%1B%5D0%3Bt%07b.pdf"
                                                          << "http://h/a%1B%5D0%3Bt%07b.pdf"
                                                          << "a]0;tb"
                                                          << "pdf";
    }
    void namesRowsFromUrlsAndLines()
    {
        QFETCH(QString, line);
        GetEntry entry;
        QVERIFY(EntryFromLine(line, entry));
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(entry, (GetEntry{url, name, type}));
        // A whitespace-only line, even with a carriage return, yields no entry; this is how blank
        // lines in a list are passed over.
        QVERIFY(!EntryFromLine("  \r", entry));
    }

    // Each row is a TYPE column that must be refused, because the type ends up in a file name.
    void refusesATypeThatIsNoType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("path") << "x/../../../escaped";
        QTest::newRow("dots") << "..";
        QTest::newRow("too long") << QString(250, 'p');
        QTest::newRow("control character") << QString("p") + QChar(0x1b) + "df";
    }
    void refusesATypeThatIsNoType()
    {
        QFETCH(QString, type);
        GetEntry entry;
        QString error;
        // The optional error pointer receives a message starting with the command's prefix.
        QVERIFY(!EntryFromLine("paper\thttp://h/blob.bin\t" + type, entry, &error));
        QVERIFY(error.startsWith("velmora get:"));
        // Upper case, digits and the empty type (a URL with no extension) all count as types.
        QVERIFY(IsFileType("pdf") && IsFileType("PDF") && IsFileType("mp4") && IsFileType(""));
    }

    void escapesWhatItPrints()
    {
        const QString raw = QString("a\tb\\c\n") + QChar(0x1b) + "]0;x" + QChar(0x07) + QChar(0x9b) + "é";
        QCOMPARE(EscapeForOutput(raw), QString("a\\tb\\\\c\\n\\x1b]0;x\\x07\\u009bé"));
    }

    void collectsFileRowsThenArguments()
    {
        TempHome home;
        const QString path = home.path() + "/list.txt";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Holds a titled row, a blank line that must be skipped, and a bare URL.
        f.write("T1\thttp://h/1.pdf\tPDF\n\nhttp://h/2.htm\n");
        f.close();
        GetOptions options;
        QString error;
        QVERIFY(ParseGetArguments({"--from", path, "http://h/3.pdf"}, options, error));
        QList<GetEntry> entries;
        QVERIFY(CollectGetEntries(options, entries, error));
        // List rows come first in file order, then command-line URLs. The bare "2.htm" line gets
        // name "2" and type "htm".
        QCOMPARE(entries,
                 (QList<GetEntry>{
                     {"http://h/1.pdf", "T1", "PDF"}, {"http://h/2.htm", "2", "htm"}, {"http://h/3.pdf", "3", "pdf"}}));

        // The same options object is reused; each later expectation holds only if every parse
        // replaces what the earlier one set.
        QVERIFY(ParseGetArguments({"--from", home.path() + "/missing.txt"}, options, error));
        // An unreadable --from file fails at collection time, not at parse time, and the error
        // names the file.
        QVERIFY(!CollectGetEntries(options, entries, error));
        QVERIFY(error.contains("missing.txt"));
        QVERIFY(ParseGetArguments({}, options, error));
        // An empty argument list parses, but collecting then finds nothing and reports "no URLs".
        QVERIFY(!CollectGetEntries(options, entries, error));
        QVERIFY(error.contains("no URLs"));
    }

    // Covers both parse errors and collection errors; all must give exit status 2.
    void usageErrorsExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("args");
        // These URLs are never fetched, because the run stops before any download.
        QTest::newRow("unknown option") << QStringList{"--bogus", "http://127.0.0.1:9/a"};
        QTest::newRow("threads outside 1..6") << QStringList{"--threads", "9", "http://127.0.0.1:9/a"};
        QTest::newRow("unreadable list") << QStringList{"--from", "/nonexistent/list.txt"};
        QTest::newRow("no URL") << QStringList{};
    }
    void usageErrorsExitWithTwo()
    {
        QFETCH(QStringList, args);
        TempHome home;
        const GetRun run = runGet(home.path(), home.path(), args);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.startsWith("velmora get:"), run.err.constData());
        QVERIFY(run.rows.isEmpty());
        // Nothing may be written to the folder before the program gives up.
        QVERIFY(QDir(home.path()).entryList(QDir::Files).isEmpty());
    }

    void downloadsEveryRowInBothModes_data()
    {
        QTest::addColumn<QStringList>("modeArgs");
        // The list row carries TYPE "PDF"; mode 2 reports it as given, while mode 1 reports the
        // response's "pdf".
        QTest::addColumn<QString>("titledType"); // mode 1 takes the type from the response
        QTest::newRow("mode 2, 3 threads (defaults)") << QStringList{} << "PDF";
        QTest::newRow("mode 1") << QStringList{"--mode", "1"} << "pdf";
    }
    void downloadsEveryRowInBothModes()
    {
        QFETCH(QStringList, modeArgs);
        QFETCH(QString, titledType);
        TempHome home;
        HttpTestServer server;
        QVERIFY(server.listen());
        const QByteArray pdf = "%PDF-1.4\n" + HttpTestServer::pattern(0, 5000) + "\n%%EOF\n";
        server.route("/files/paper.pdf", ScriptedResponse::ok(pdf, "application/pdf"));
        server.route("/two.pdf", ScriptedResponse::ok(pdf, "application/pdf"));
        const QString save = home.folder("out");
        const QString list = home.path() + "/list.txt";
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("A study: of things\t" + server.url("/two.pdf") + "\tPDF\n").constData());
        f.close();

        // No --folder is given, so files land in save, the child's working directory.
        const GetRun run =
            runGet(home.path(), save, modeArgs + QStringList{"--from", list, server.urlString("/files/paper.pdf")});
        QCOMPARE(run.exitCode, 0);
        const QString size = QString::number(pdf.size());
        // One file fills both size columns and reads "100%". Rows follow input order, list row
        // first, which is what this exact comparison relies on.
        QCOMPARE(run.rows, (QList<QStringList>{{"Finished", "A study of things", titledType, size, size, "100%",
                                                save + "/A study of things.pdf"},
                                               {"Finished", "paper", "pdf", size, size, "100%", save + "/paper.pdf"}}));
        QCOMPARE(contents(save + "/paper.pdf"), pdf);
        // The type word "PDF" names the file ".pdf" in both modes.
        QCOMPARE(contents(save + "/A study of things.pdf"), pdf);
        // Not on a terminal: no running counts on stderr.
        QVERIFY2(!run.err.contains("总数"), run.err.constData());
    }

    // No --from line, header or URL puts a file anywhere but --folder, in
    // either mode; a TYPE that is no type stops the run before anything is
    // fetched, and what is printed carries no raw control character.
    void nothingLandsOutsideTheFolder_data()
    {
        QTest::addColumn<QStringList>("modeArgs");
        QTest::newRow("mode 2") << QStringList{};
        QTest::newRow("mode 1") << QStringList{"--mode", "1"};
    }
    void nothingLandsOutsideTheFolder()
    {
        QFETCH(QStringList, modeArgs);
        TempHome home;
        HttpTestServer server;
        QVERIFY(server.listen());
        const QByteArray body = "plain bytes";
        // Both the Content-Type and the Content-Disposition filename try to climb out of the
        // folder with "..".
        ScriptedResponse hostile = ScriptedResponse::ok(body, "application/../../x; charset=utf-8");
        hostile.header("Content-Disposition", "attachment; filename=\"../../../../up.a/../b\"");
        server.route("/blob.bin", hostile);
        // Encoded slashes and dots in the path must not decode into directories.
        server.route("/a%2F..%2F..%2Fb.pdf", ScriptedResponse::ok(body, "text/x-../../z"));
        // ESC and BEL in the path must not reach a file name or the output.
        server.route("/t%1Bx%07.pdf", ScriptedResponse::ok(body, "application/octet-stream"));
        const QString save = home.folder("deep/er/out");
        // If a name were built from "paper" plus a type such as "x/..", this directory would give
        // a traversal a place to resolve through.
        QVERIFY(QDir().mkpath(save + "/paper.x")); // a folder the traversal could have used
        const QString list = home.path() + "/list.txt";

        auto writeList = [&](const QByteArray &text) {
            QFile f(list);
            // Truncate lets the second list fully replace the first.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        writeList("paper\t" + server.url("/blob.bin") + "\tx/../../../escaped\n");
        GetRun run = runGet(home.path(), save, modeArgs + QStringList{"--folder", save, "--from", list});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err.count('\n'), 1);
        // One bad TYPE in the list stops the run with exit 2 before any request is made, so every
        // row is checked before any fetch.
        QVERIFY(server.requests.isEmpty());

        // Three rows: a titled row with type "bin", a titled row "a" with no type column, and a
        // bare URL carrying control characters.
        writeList("up\t" + server.url("/blob.bin") + "\tbin\n" + "a" + QByteArray(1, '\t')
                  + server.url("/a%2F..%2F..%2Fb.pdf") + "\n" + server.url("/t%1Bx%07.pdf") + "\n");
        run = runGet(home.path(), save, modeArgs + QStringList{"--folder", save, "--from", list});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.rows.size(), 3);
        for (const QStringList &row : run.rows) {
            QCOMPARE(row.size(), 7);
            // Each target path sits directly in save, with no further "/" after the folder prefix.
            QVERIFY2(row[6].startsWith(save + "/") && !row[6].mid(save.size() + 1).contains('/'), qPrintable(row[6]));
        }
        QVERIFY(!run.err.contains('\x1b') && !run.err.contains('\x07'));
        QVERIFY(QDir(home.path()).entryList(QDir::Files).contains("list.txt"));
        QCOMPARE(QDir(home.path()).entryList(QDir::Files).size(), 1);
        // Hidden entries are listed too, so a dotfile or temporary body left in a parent directory
        // would also count.
        QCOMPARE(QDir(home.path() + "/deep").entryList(QDir::Files | QDir::Hidden).size(), 0);
        QCOMPARE(QDir(home.path() + "/deep/er").entryList(QDir::Files | QDir::Hidden).size(), 0);
        QStringList names = QDir(save).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(names.size(), 3);
        for (const QString &n : names)
            for (const QChar c : n)
                QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f, qPrintable(n));
    }

    // Without a display, a row behind a browser check is fetched through the
    // browser engine in a child process, in both modes; a check that yields
    // only a page fails the row with the status word and leaves no file.
    void passesABrowserCheck_data()
    {
        QTest::addColumn<QStringList>("modeArgs");
        QTest::addColumn<bool>("passes");
        QTest::newRow("mode 2") << QStringList{} << true;
        QTest::newRow("mode 1") << QStringList{"--mode", "1"} << true;
        QTest::newRow("mode 2, only a page behind it") << QStringList{} << false;
    }
    void passesABrowserCheck()
    {
        QFETCH(QStringList, modeArgs);
        QFETCH(bool, passes);
        {
            // A build of the engine alone has no browser engine to run.
            QProcess probe;
            // With no arguments this only probes whether the subcommand exists; a build without it
            // says so on stderr. The 30-second wait bounds the probe.
            probe.start(binary(), {"browser-fetch"});
            QVERIFY(probe.waitForFinished(30000));
            if (probe.readAllStandardError().contains("unknown subcommand"))
                QSKIP("this build has no browser engine");
        }
        TempHome home;
        HttpTestServer server;
        QVERIFY(server.listen());
        const QByteArray pdf = "%PDF-1.4\n" + HttpTestServer::pattern(0, 20000) + "\n%%EOF\n";
        // A fresh random challenge each run keeps a stored answer from passing.
        const QByteArray challenge = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        server.routeHandler("/articles/PMC9/pdf/", [&](const RecordedRequest &request) {
            // Until the Cookie header proves the work for this challenge, the route serves only
            // the challenge page. After that it serves the PDF, or an HTML page when passes is
            // false.
            if (!ProofOfWorkPasses(request.headerValue("Cookie"), challenge, 8))
                return ScriptedResponse::ok(ChallengePage(challenge, 8), "text/html; charset=utf-8");
            return passes ? ScriptedResponse::ok(pdf, "application/pdf")
                          : ScriptedResponse::ok("<html><body>Article</body></html>", "text/html");
        });
        const QString save = home.folder("out");
        const QString list = home.path() + "/list.txt";
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("A paper\t" + server.url("/articles/PMC9/pdf/") + "\tPDF\n");
        f.close();

        const GetRun run = runGet(home.path(), save, modeArgs + QStringList{"--from", list});
        QCOMPARE(run.rows.size(), 1);
        if (passes) {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.rows[0].value(0), QString("Finished"));
            QCOMPARE(run.rows[0].value(6), save + "/A paper.pdf");
            QCOMPARE(contents(save + "/A paper.pdf"), pdf);
        } else {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.rows[0].value(0), QString("Failed"));
            // The failed row carries the status word in column 3 and still reports the list's
            // TYPE.
            QCOMPARE(run.rows[0].value(3), QString("需要浏览器验证"));
            QCOMPARE(run.rows[0].value(2), QString("PDF"));
        }
        // A failed check must leave no file, not even a partial one.
        QCOMPARE(entries(save), passes ? QStringList{"A paper.pdf"} : QStringList());
    }

    void aFailedRowMakesTheExitStatusOne()
    {
        TempHome home;
        HttpTestServer server;
        QVERIFY(server.listen());
        server.route("/ok.pdf", ScriptedResponse::ok("%PDF-1.4 small", "application/pdf"));
        const QString save = home.folder("out");
        // The file already exists, so the default rename policy must choose another name.
        QFile old(save + "/ok.pdf");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("mine");
        old.close();
        const GetRun run =
            runGet(home.path(), save, {"--threads", "2", server.urlString("/ok.pdf"), "http://127.0.0.1:9/gone.pdf"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.rows.size(), 2);
        // Renamed beside the file that was there; that one is untouched.
        QCOMPARE(run.rows[0].mid(0, 3), (QStringList{"Finished", "ok[001]", "pdf"}));
        QCOMPARE(contents(save + "/ok[001].pdf"), QByteArray("%PDF-1.4 small"));
        QCOMPARE(contents(save + "/ok.pdf"), QByteArray("mine"));
        QCOMPARE(run.rows[1][0], QString("Failed"));
        // Even a row that fails before downloading reports the target path its URL names.
        QCOMPARE(run.rows[1][6], save + "/gone.pdf");
    }

    // A row that fails before it could take its own name still names the
    // user's file; the retry round must not delete it.
    void retriesNeverDeleteAFileTheyDidNotWrite_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("mode 1") << "1";
        QTest::newRow("mode 2") << "2";
    }
    void retriesNeverDeleteAFileTheyDidNotWrite()
    {
        QFETCH(QString, mode);
        TempHome home;
        const QString save = home.folder("out");
        QFile old(save + "/report.pdf");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("MY OWN REPORT");
        old.close();
        // The URL never answers, so both the first attempt and the one retry round fail, and the
        // retry round must leave the user's report.pdf in place.
        const GetRun run =
            runGet(home.path(), save, {"--mode", mode, "--retries", "1", "http://127.0.0.1:9/report.pdf"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.rows.value(0).value(0), QString("Failed"));
        QCOMPARE(contents(save + "/report.pdf"), QByteArray("MY OWN REPORT"));
    }

    // A message of the folder creation would wait for a click nobody can
    // give: it goes to standard error and the row fails.
    void anUncreatableFolderFailsWithoutWaiting()
    {
        TempHome home;
        const GetRun run =
            runGet(home.path(), home.path(), {"--folder", home.path() + "/a/../b", "http://127.0.0.1:9/x.pdf"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("文件夹名称有误！不能创建文件夹！"), run.err.constData());
        QCOMPARE(run.rows.value(0).value(0), QString("Failed"));
    }

    // Interrupted while rows are running, it still stops them as the stop
    // command does: they end Failed and are reported, their reservations
    // stay and no temporary body is left behind.
    void anInterruptStopsTheRunningRows_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void anInterruptStopsTheRunningRows()
    {
        QFETCH(int, signalNumber);
        TempHome home;
        HttpTestServer server;
        QVERIFY(server.listen());
        // Content-Length promises 1000000 bytes, but only 50000 are sent and the connection stays
        // open, so both downloads hang mid-body.
        ScriptedResponse slow = ScriptedResponse::ok({}, "application/pdf", false);
        slow.header("Content-Length", "1000000");
        slow.pieces.append({QByteArray(50000, 'x'), 0, 0});
        slow.end = ScriptedResponse::End::KeepOpen;
        server.route("/a.pdf", slow);
        server.route("/b.pdf", slow);
        const QString save = home.folder("out");
        int seen = 0;
        const GetRun run =
            runGet(home.path(), save, {server.urlString("/a.pdf"), server.urlString("/b.pdf")}, [&](QProcess &p) {
                // The pid is captured when the process starts, and the process is the connection's
                // context, so the hook goes away with it. The second request means both rows are
                // running, and the signal follows 300 ms later.
                QObject::connect(&server, &HttpTestServer::requestReceived, &p, [&, pid = p.processId()] {
                    if (++seen == 2)
                        QTimer::singleShot(300, [pid, signalNumber] { ::kill(pid_t(pid), signalNumber); });
                });
            });
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.rows.size(), 2);
        QCOMPARE(run.rows[0][0], QString("Failed"));
        QCOMPARE(run.rows[1][0], QString("Failed"));
        // Their reservations go with them: a later run must not take them
        // for downloaded files.
        QCOMPARE(entries(save), QStringList());
    }

    void skipLeavesExistingFilesAlone()
    {
        TempHome home;
        HttpTestServer server;
        QVERIFY(server.listen());
        server.route("/a.pdf", ScriptedResponse::ok("%PDF-1.4 new", "application/pdf"));
        const QString save = home.folder("out");
        QFile old(save + "/a.pdf");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old!");
        old.close();
        // The working directory is home, so only --folder puts the file in save.
        const GetRun run =
            runGet(home.path(), home.path(), {"--folder", save, "--same-name", "skip", server.urlString("/a.pdf")});
        QCOMPARE(run.exitCode, 0);
        // The size fields come from the existing 4-byte file "old!", and the path is that file's.
        QCOMPARE(run.rows, (QList<QStringList>{{"Finished", "a", "pdf", "4", "4", "已存在，跳过", save + "/a.pdf"}}));
        QCOMPARE(contents(save + "/a.pdf"), QByteArray("old!"));
        // The skip is decided before any request is sent.
        QVERIFY(server.requests.isEmpty());
    }

    void proxyImpliesModeOne()
    {
        TempHome home;
        HttpTestServer proxy;
        QVERIFY(proxy.listen());
        proxy.route("/doc.pdf", ScriptedResponse::ok("%PDF-1.4 via proxy", "application/pdf"));
        const QString save = home.folder("out");
        const GetRun run =
            runGet(home.path(), save,
                   {"--proxy", QString("127.0.0.1:%1").arg(proxy.port()), "http://example.invalid/doc.pdf"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.rows.value(0).value(0), QString("Finished"));
        QCOMPARE(contents(save + "/doc.pdf"), QByteArray("%PDF-1.4 via proxy"));
        QVERIFY(!proxy.requests.isEmpty());
        // Through a proxy, the request target is the absolute URL.
        QCOMPARE(proxy.requests[0].target, QByteArray("http://example.invalid/doc.pdf"));
        // The mode-1 request carries its Referer.
        QCOMPARE(proxy.requests[0].headerValue("Referer"), QByteArray("http://example.invalid"));
    }

    void retriesRunRoundsOfFailedRows_data()
    {
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("exitCode");
        // Without retry rounds the flaky row fails; one round is enough to fetch it.
        QTest::newRow("no rounds") << 0 << 1;
        QTest::newRow("one round") << 1 << 0;
    }
    void retriesRunRoundsOfFailedRows()
    {
        QFETCH(int, retries);
        QFETCH(int, exitCode);
        TempHome home;
        HttpTestServer server;
        QVERIFY(server.listen());
        // Everything asked within the first attempt (the request and any
        // fall-back fetch) gets nothing; a round starts a second or more
        // later and gets the file.
        int served = 0;
        QElapsedTimer sinceFirst;
        server.route("/flaky.pdf", ScriptedResponse::ok("", "application/pdf"));
        server.routeHandler("/flaky.pdf", [&](const RecordedRequest &) {
            ++served;
            if (!sinceFirst.isValid())
                sinceFirst.start();
            // Every request within 800 ms of the first gets 503; later ones get the file. So only
            // a retry round, starting a second or more later, can succeed.
            return sinceFirst.elapsed() < 800 ? ScriptedResponse::status("HTTP/1.1 503 Service Unavailable", "", false)
                                              : ScriptedResponse::ok("%PDF-1.4 at last", "application/pdf");
        });
        const QString save = home.folder("out");
        const GetRun run = runGet(
            home.path(), save, {"--mode", "1", "--retries", QString::number(retries), server.urlString("/flaky.pdf")});
        // On a mismatch this prints the exit code, the request count and the row, which shows what
        // the retry timing was.
        QVERIFY2(
            run.exitCode == exitCode,
            qPrintable(
                QString("exit %1, served %2, rows %3").arg(run.exitCode).arg(served).arg(run.rows.value(0).join('|'))));
        QCOMPARE(run.rows.size(), 1);
        // The single row's status has to agree with the exit code.
        QCOMPARE(run.rows[0][0], QString(exitCode == 0 ? "Finished" : "Failed"));
        if (exitCode == 0)
            QCOMPARE(contents(save + "/flaky.pdf"), QByteArray("%PDF-1.4 at last"));
    }
};

VELMORA_TEST_MAIN(TestGetCommand)
#include "tst_getcommand.moc"
