/*
 * Runs InetTransfer against a scripted local HTTP server and tests a few of its helpers directly.
 * init gives each test a ManualClock installed as the Clock, a TempHome with a save folder,
 * default Program settings, a listening HttpTestServer, a DownloadSession and an InetTransfer on
 * that session. cleanup frees them in reverse and uninstalls the clock. A test routes paths to
 * ScriptedResponses, adds a row in the Downloading state, starts it with Inet下载当前文件 and waits for
 * ended. It then checks the row, the save folder and the recorded requests. Time limits are
 * reached by advancing the manual clock and calling check() by hand.
 */
#include "app/clock.h"
#include "app/settings.h"
#include "support/httptestserver.h"
#include "support/messagerecorder.h"
#include "support/testfiles.h"
#include "support/testhome.h"
#include "transfer/inettransfer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

// Starts with the PDF signature, so content checks see a PDF; tests cut it at fixed offsets to
// script partial or piecewise bodies.
const QByteArray PdfBody = "%PDF-1.4\n" + HttpTestServer::pattern(0, 4991); // 5000 bytes

// Answers every request itself and keeps what it was sent, as a named HTTP
// proxy would see it.
class RecordingProxy : public QObject {
public:
    // Listens on a port the system picks. For each connection it appends what arrives to head and,
    // once head holds the blank line that ends a request head, answers 200 with the five bytes
    // hello and closes. head is shared by all connections.
    RecordingProxy()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    head += s->readAll();
                    // Answering only after the blank line keeps the whole request head in head,
                    // which the proxy tests search for the request line and the Referer.
                    if (!head.contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 5\r\n"
                             "Connection: close\r\n\r\nhello");
                    s->disconnectFromHost();
                });
            }
        });
    }
    QTcpServer server;
    QByteArray head;
};

// Keeps the sound number of each notice and the flag of each login request, in call order, for
// finishStep to compare.
class RecordingHooks : public TransferHooks {
public:
    void playNotice(int sound) override { notices << sound; }
    void loginNow(bool showMessages) override { logins << showMessages; }
    QList<int> notices;
    QList<bool> logins;
};

} // namespace

class TestInetTransfer : public QObject {
    Q_OBJECT

    ManualClock clock;
    // Held by pointer so init builds fresh ones for every test and cleanup can destroy them in a
    // fixed order.
    std::unique_ptr<TempHome> home;
    std::unique_ptr<HttpTestServer> server;
    std::unique_ptr<DownloadSession> session;
    std::unique_ptr<InetTransfer> inet;
    QString folder;

    DownloadList &list() { return session->list(); }

    // A row as the scheduler hands it over: Downloading, folder with "/".
    ItemRef addRow(const QString &url, const QString &name = "paper", const QString &type = "pdf")
    {
        list().add(url, name, type, folder + "/");
        // The row is found again by its URL, so the rows of one test use distinct URLs.
        ItemRef row = list().find(url);
        list().setState(row, Downloading);
        return row;
    }
    ItemRef addPath(const QByteArray &path) { return addRow(server->urlString(path)); }

    // Starts the row and waits until its transfer has ended.
    bool runToEnd(const ItemRef &row)
    {
        // The spy exists before the start in case ended is emitted before the call returns; then
        // the count is already 1 and no wait happens. Two ended signals, or none within 10 s, give
        // false.
        QSignalSpy ended(inet.get(), &InetTransfer::ended);
        inet->Inet下载当前文件(row);
        return ended.count() == 1 || (ended.wait(10000) && ended.count() == 1);
    }

    QString saved(const QString &file) const { return folder + "/" + file; }
    QStringList filesInFolder() const
    {
        // Files only, hidden ones included, so a leftover temporary is seen while a folder, such
        // as the one in sameName, is not.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        // The transfer reads time through Clock, so the limits tested below move only with
        // clock.advance.
        Clock::setInstance(&clock);
        home = std::make_unique<TempHome>();
        folder = home->folder("save");
        // Resets the global settings that tests change, such as the proxy and the size limit.
        Program() = ProgramValues{};
        server = std::make_unique<HttpTestServer>();
        QVERIFY(server->listen());
        session = std::make_unique<DownloadSession>();
        inet = std::make_unique<InetTransfer>(*session);
    }

    void cleanup()
    {
        // Reverse order of construction: the transfer before the session it was built on, and the
        // home with its folders last.
        inet.reset();
        session.reset();
        server.reset();
        home.reset();
        Clock::setInstance(nullptr);
    }

    void completeBody_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("with length") << true;
        QTest::newRow("without length") << false;
    }
    // Three pieces of 2100, 2100 and 800 bytes, with or without Content-Length, must give the
    // whole file under the row's name. Size, received and percent are filled, the session is no
    // longer busy, and the finish time comes from the clock. The status shows state 12, and there
    // is one request only, so a complete 200 body is not fetched again.
    void completeBody()
    {
        QFETCH(bool, withLength);
        ScriptedResponse r = ScriptedResponse::ok({}, "application/pdf", false);
        if (withLength)
            r.header("Content-Length", "5000");
        r.pieces = {{PdfBody.left(2100), 0, 0}, {PdfBody.mid(2100, 2100), 30, 0}, {PdfBody.mid(4200), 30, 0}};
        server->route("/a.pdf", r);
        ItemRef row = addPath("/a.pdf");
        // Moves the clock off its start, so the LastFinishTime check shows the time is read from
        // the clock.
        clock.advance(5);

        QVERIFY(runToEnd(row));
        QCOMPARE(row->state, Finished);
        QCOMPARE(row->size, QString("5000"));
        QCOMPARE(row->received, QString("5000"));
        QCOMPARE(row->percent, QString("100%"));
        QCOMPARE(readFile(saved("paper.pdf")), PdfBody);
        QVERIFY(!session->DownloadBusy);
        QCOMPARE(session->LastFinishTime, clock.now());
        QCOMPARE(session->statusText(2), QString("完成下载:paper"));
        QCOMPARE(session->statusText(3), QString("12 该请求已经完成，并且所有数据均已接收到。"));
        QVERIFY(inet->GetHeader().startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(server->requests.size(), 1);
    }

    void requestHeaders_data()
    {
        QTest::addColumn<QString>("referer");
        QTest::addColumn<QString>("expected"); // "" = the site root of the URL
        QTest::newRow("row without referer") << ""
                                             << "";
        QTest::newRow("row referer") << "http://pages.example/list?p=2"
                                     << "http://pages.example/list?p=2";
        // A line break in the row's text cannot start a header of its own.
        QTest::newRow("line break in the referer") << "http://pages.example/a\r\nX-Injected: 1"
                                                   << "http://pages.example/a%0D%0AX-Injected:%201";
    }
    // The request must be a GET with exactly one Referer, identity encoding, and no header beyond
    // host, connection, user-agent, accept-encoding and accept-language. A row without a referer
    // sends the URL's site root, here scheme, host and port.
    void requestHeaders()
    {
        QFETCH(QString, referer);
        QFETCH(QString, expected);
        server->route("/d/a.pdf", ScriptedResponse::ok(PdfBody, "application/pdf"));
        ItemRef row = addPath("/d/a.pdf");
        row->referer = referer;
        QVERIFY(runToEnd(row));
        QCOMPARE(row->state, Finished);

        const RecordedRequest &req = server->requests.value(0);
        QCOMPARE(req.method, QByteArray("GET"));
        int referers = 0;
        QStringList others;
        for (const auto &h : req.headers) {
            // Header names are compared in lower case since their case is free.
            const QByteArray name = h.first.toLower();
            if (name == "referer")
                ++referers;
            else if (name != "host" && name != "connection" && name != "user-agent" && name != "accept-encoding"
                     && name != "accept-language")
                others << QString::fromLatin1(h.first);
        }
        QCOMPARE(referers, 1);
        QCOMPARE(others, QStringList());
        QCOMPARE(req.headerValue("Accept-Encoding"), QByteArray("identity"));
        const QString root = "http://127.0.0.1:" + QString::number(server->port());
        QCOMPARE(QString::fromLatin1(req.headerValue("Referer")), expected.isEmpty() ? root : expected);
    }

    // A body short of its announced length: a closed connection fails at
    // once, an open one after 120 s without growth, as does a stalled body
    // without any length.
    void shortOrStalledBody_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::addColumn<bool>("keepOpen");
        QTest::newRow("short, closed") << true << false;
        QTest::newRow("short, kept open") << true << true;
        QTest::newRow("no length, stalled") << false << true;
    }
    void shortOrStalledBody()
    {
        QFETCH(bool, announce);
        QFETCH(bool, keepOpen);
        // 3000 bytes are sent; with lieAboutLength the head announces 5000.
        ScriptedResponse r = ScriptedResponse::ok(PdfBody.left(3000), "application/pdf", false);
        if (announce)
            r.lieAboutLength(5000);
        if (keepOpen)
            r.end = ScriptedResponse::End::KeepOpen;
        server->route("/s.pdf", r);
        ItemRef row = addPath("/s.pdf");
        QSignalSpy ended(inet.get(), &InetTransfer::ended);
        inet->Inet下载当前文件(row);

        if (!keepOpen) {
            QVERIFY(ended.wait(10000));
        } else {
            // Waits in real time until all 3000 bytes have arrived; from then on only the manual
            // clock counts toward the 120 s.
            QTRY_COMPARE(row->received, QString("3000"));
            clock.advance(119);
            inet->check();
            QCOMPARE(ended.count(), 0);
            // The body grows under a temporary name, never the final one.
            QVERIFY(!QFile::exists(saved("paper.pdf")));
            // The one file present is the temporary that holds the growing body.
            QCOMPARE(filesInFolder().size(), 1);
            clock.advance(2);
            inet->check();
            QCOMPARE(ended.count(), 1);
        }
        // Every case ends Failed with the failure text and no file left, the temporary included.
        QCOMPARE(row->state, Failed);
        QCOMPARE(row->size, QString("下载失败"));
        QCOMPARE(filesInFolder(), QStringList());
        QVERIFY(!session->DownloadBusy);
    }

    // A chunked body cut off by the server, after an earlier whole file on a
    // kept-alive connection, ends Failed with nothing under its name; both
    // the streamed body and the one-piece fetch of a non-200 answer.
    void cutChunkedBodyAfterAKeptAliveOne_data()
    {
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("streamed (200 OK)") << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("one-piece fetch (203)") << QByteArray("HTTP/1.1 203 Non-Authoritative Information");
    }
    void cutChunkedBodyAfterAKeptAliveOne()
    {
        QFETCH(QByteArray, statusLine);
        // The first answer keeps the connection alive; the second, chunked, sends 2000 then 1000
        // bytes and is then cut.
        ScriptedResponse first = ScriptedResponse::ok(PdfBody, "application/pdf");
        first.end = ScriptedResponse::End::KeepAlive;
        server->route("/whole.pdf", first);
        ScriptedResponse cut = ScriptedResponse::ok({}, "application/pdf", false);
        cut.statusLine = statusLine;
        cut.pieces = {{PdfBody.left(2000), 0, 0}, {PdfBody.mid(2000, 1000), 20, 0}};
        cut.chunked(true);
        server->route("/cut.pdf", cut);
        const ItemRef whole = addRow(server->urlString("/whole.pdf"), "whole");
        QVERIFY(runToEnd(whole));
        QCOMPARE(whole->state, Finished);
        const ItemRef row = addRow(server->urlString("/cut.pdf"), "cut");
        QVERIFY(runToEnd(row));
        QCOMPARE(row->state, Failed);
        // fileWritten stays false, and only whole.pdf, intact, is in the folder.
        QVERIFY(!row->fileWritten);
        QCOMPARE(filesInFolder(), QStringList{"whole.pdf"});
        QCOMPARE(readFile(saved("whole.pdf")), PdfBody);
    }

    // The server takes the request but never answers. The head wait is 30 s, so nothing ends at 30
    // and the row fails at 31. The size text stays empty and no header is kept, unlike the body
    // failures that set 下载失败.
    void noHeadersWithinTheWait()
    {
        ScriptedResponse r;
        r.silent = true;
        server->route("/quiet", r);
        ItemRef row = addPath("/quiet");
        QSignalSpy ended(inet.get(), &InetTransfer::ended);
        inet->Inet下载当前文件(row);
        // The clock is advanced only once the request has arrived, so the head wait is already
        // running.
        QTRY_COMPARE(server->requests.size(), 1);
        clock.advance(30);
        inet->check();
        QCOMPARE(ended.count(), 0);
        clock.advance(1);
        inet->check();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(row->state, Failed);
        QCOMPARE(row->size, QString());
        QCOMPARE(inet->GetHeader(), QString());
        QCOMPARE(filesInFolder(), QStringList());
    }

    void unreachableHostFails()
    {
        // Listening and then closing yields a local port where nothing listens when the row runs.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString url = "http://127.0.0.1:" + QString::number(closed.serverPort()) + "/x.pdf";
        closed.close();
        ItemRef row = addRow(url);
        QVERIFY(runToEnd(row));
        QCOMPARE(row->state, Failed);
        QCOMPARE(row->size, QString());
        // The status gives state 11 followed by the error text.
        QVERIFY(session->statusText(3).startsWith("11 与主机通讯时出现了错误:"));
        QCOMPARE(filesInFolder(), QStringList());
    }

    // Responses without a usable length and without "200 OK" are fetched
    // again in one piece, following redirects, without the Referer; a
    // redirect's own body never becomes the file.
    void redirect_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("redirectHasLength");
        QTest::addColumn<bool>("expectFile");
        QTest::newRow("302 without length") << QByteArray("/file.pdf") << false << true;
        QTest::newRow("302 with length") << QByteArray("/file.pdf") << true << true;
        QTest::newRow("302 to a missing page") << QByteArray("/missing") << false << false;
    }
    // Without Content-Length, or with a 20-byte HTML body (6 + 6 + 7 + 1 bytes), the 302 leads to
    // the one-piece fetch. /missing has no route, so that row fails.
    void redirect()
    {
        QFETCH(QByteArray, location);
        QFETCH(bool, redirectHasLength);
        QFETCH(bool, expectFile);
        ScriptedResponse r = ScriptedResponse::redirect(location);
        if (redirectHasLength) {
            r.header("Content-Type", "text/html").header("Content-Length", "20");
            r.pieces = {{"<html>moved.</html>\n", 0, 0}};
        }
        server->route("/r", r);
        server->route("/file.pdf", ScriptedResponse::ok(PdfBody, "application/pdf", false));
        ItemRef row = addPath("/r");
        QVERIFY(runToEnd(row));

        // The first request carries the Referer (the network layer may send a
        // request twice when the server closes right after the head); the one-piece
        // fetch and the redirect it follows carry none.
        QVERIFY(!server->requests.first().headerValue("Referer").isEmpty());
        int fetchRequests = 0;
        // Requests to the redirect target must carry no Referer. Any other request without one
        // counts as the one-piece fetch of /r, and at least one is needed.
        for (const RecordedRequest &req : std::as_const(server->requests)) {
            if (req.path == location)
                QCOMPARE(req.headerValue("Referer"), QByteArray());
            else
                fetchRequests += req.headerValue("Referer").isEmpty();
        }
        QVERIFY(fetchRequests >= 1);
        // The target is requested last, so the redirect was followed.
        QCOMPARE(server->requests.last().path, location);
        if (expectFile) {
            QCOMPARE(row->state, Finished);
            QCOMPARE(row->size, QString("5000"));
            QCOMPARE(row->received, QString("5000"));
            QCOMPARE(row->percent, QString("100%"));
            QCOMPARE(readFile(saved("paper.pdf")), PdfBody);
        } else {
            QCOMPARE(row->state, Failed);
            QCOMPARE(row->size, QString("下载失败"));
            QCOMPARE(filesInFolder(), QStringList());
        }
    }

    // The one-piece fetch can hang too: it ends on the stall limit and on
    // the stop like the streamed body does.
    void fetchStalledOrStopped_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("size");
        QTest::newRow("stall") << false << "";
        QTest::newRow("stop") << true << "下载取消";
    }
    void fetchStalledOrStopped()
    {
        QFETCH(bool, stop);
        // /r redirects to /hang.pdf, which sends 100 of 5000 announced bytes and stays open.
        server->route("/r", ScriptedResponse::redirect("/hang.pdf"));
        ScriptedResponse hang = ScriptedResponse::ok(PdfBody.left(100), "application/pdf", false);
        hang.lieAboutLength(5000);
        hang.end = ScriptedResponse::End::KeepOpen;
        server->route("/hang.pdf", hang);
        ItemRef row = addPath("/r");
        QSignalSpy ended(inet.get(), &InetTransfer::ended);
        inet->Inet下载当前文件(row);
        // value() returns a default request for index -1 while the list is empty, so this polls
        // until the last recorded path is /hang.pdf.
        QTRY_COMPARE(server->requests.value(server->requests.size() - 1).path, QByteArray("/hang.pdf"));
        QTest::qWait(50);
        // Stopping ends with 下载取消 and the stall of this fetch with an empty size text; both are
        // noticed by the one check() below.
        if (stop) {
            session->DownloadBusy = false;
        } else {
            clock.advance(119);
            inet->check();
            QCOMPARE(ended.count(), 0);
            clock.advance(2);
        }
        inet->check();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(row->state, Failed);
        QTEST(row->size, "size");
        QCOMPARE(filesInFolder(), QStringList());
    }

    // An error page is not the file: the row fails and an old file of that
    // name is left alone.
    void errorStatus_data()
    {
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<bool>("withLength");
        QTest::newRow("404 with length") << QByteArray("HTTP/1.1 404 Not Found") << true;
        QTest::newRow("404 without length") << QByteArray("HTTP/1.1 404 Not Found") << false;
        QTest::newRow("500 with length") << QByteArray("HTTP/1.1 500 Internal Server Error") << true;
    }
    void errorStatus()
    {
        QFETCH(QByteArray, statusLine);
        QFETCH(bool, withLength);
        // Overwrite would replace paper.pdf, so the old content surviving shows the error body was
        // never written there.
        session->sameName = DuplicateNamePolicy::Overwrite;
        writeFile(saved("paper.pdf"), "old");
        server->route("/e.pdf", ScriptedResponse::status(statusLine, "<html>no such file</html>", withLength));
        ItemRef row = addPath("/e.pdf");
        QVERIFY(runToEnd(row));
        QCOMPARE(row->state, Failed);
        QCOMPARE(row->size, QString("下载失败"));
        QCOMPARE(readFile(saved("paper.pdf")), QByteArray("old"));
        QCOMPARE(filesInFolder(), QStringList{"paper.pdf"});
        // mid(9, 3) skips the 9 characters of "HTTP/1.1 " and takes the code, so the status must
        // read state 11 followed by 404: or 500:.
        QVERIFY(session->statusText(3).startsWith("11 与主机通讯时出现了错误:" + statusLine.mid(9, 3) + ":"));
    }

    void throughNamedProxy()
    {
        RecordingProxy proxy;
        const QString port = QString::number(proxy.server.serverPort());
        Program().ProxyEnabled = 1;
        Program().ProxyAddress = "127.0.0.1";
        Program().ProxyPort = port;
        // The host uses the reserved .invalid name, which does not resolve, so the row can finish
        // only through the proxy.
        ItemRef row = addRow("http://files.example.invalid/dir/paper.pdf");
        QVERIFY(runToEnd(row));

        // Access type 2, the proxy as address:port, the proxy port as remote port and protocol 4
        // for http match the connectionSetup rows.
        QCOMPARE(inet->AccessType(), 2);
        QCOMPARE(inet->Proxy(), "127.0.0.1:" + port);
        QCOMPARE(inet->RemotePort(), port.toInt());
        QCOMPARE(inet->Protocol(), 4);
        const QList<QByteArray> lines = proxy.head.split('\n');
        // Through a proxy the request line carries the absolute URL, and the Referer is the site
        // root without the path.
        QCOMPARE(lines.value(0).trimmed(), QByteArray("GET http://files.example.invalid/dir/paper.pdf HTTP/1.1"));
        QCOMPARE(proxy.head.count("Referer:"), 1);
        QVERIFY(proxy.head.contains("\r\nReferer: http://files.example.invalid\r\n"));
        QCOMPARE(row->state, Finished);
        QCOMPARE(readFile(saved("paper.pdf")), QByteArray("hello"));
    }

    // Without a named proxy the system's own setting applies, as it does for
    // the mode-2 transfers (here the environment's http_proxy).
    void systemProxyWithoutANamedOne()
    {
        RecordingProxy proxy;
        qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.server.serverPort()));
        ItemRef row = addRow("http://files.example.invalid/paper.pdf");
        // The result is kept so the variable is removed before a QVERIFY can return early.
        const bool ended = runToEnd(row);
        qunsetenv("http_proxy");
        QVERIFY(ended);
        // Access type 0 marks the system setting rather than a named proxy.
        QCOMPARE(inet->AccessType(), 0);
        QVERIFY(proxy.head.startsWith("GET http://files.example.invalid/paper.pdf HTTP/1.1"));
        QCOMPARE(row->state, Finished);
    }

    // A certificate the system does not trust fails the row; the error is
    // never waved through.
    void untrustedCertificateFails()
    {
        // The server needs a certificate made on the spot, so the test is skipped without TLS in
        // Qt or without the openssl tool.
        if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable("openssl").isEmpty())
            QSKIP("no TLS support or no openssl to make a certificate");
        const QString key = home->path() + "/key.pem", cert = home->path() + "/cert.pem";
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                                  "-days", "1", "-subj", "/CN=127.0.0.1"});
        QVERIFY(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
        QFile keyFile(key), certFile(cert);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        QSslServer tlsServer;
        tlsServer.setSslConfiguration(tls);
        // Counts requests that get past the handshake; it must stay 0.
        int answered = 0;
        connect(&tlsServer, &QTcpServer::pendingConnectionAvailable, this, [&] {
            while (QTcpSocket *s = tlsServer.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [&answered, s] {
                    s->readAll();
                    ++answered;
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
                    s->disconnectFromHost();
                });
        });
        QVERIFY(tlsServer.listen(QHostAddress::LocalHost, 0));

        ItemRef row = addRow("https://127.0.0.1:" + QString::number(tlsServer.serverPort()) + "/a.pdf");
        QVERIFY(runToEnd(row));
        QCOMPARE(inet->Protocol(), 5);
        // The remote port reported is 443 whatever the URL names, as in the https connectionSetup
        // rows.
        QCOMPARE(inet->RemotePort(), 443);
        QCOMPARE(row->state, Failed);
        QCOMPARE(answered, 0);
        QCOMPARE(filesInFolder(), QStringList());
    }

    // Rows pin InetConnectionFor. With a proxy: access type 2, the proxy as address:port, and that
    // port as remote port, or 0 when it is not a number. Without one: access type 0, and the port
    // from host:port only when a slash follows it and it is a number, so the rows with a path
    // colon, user:pass@ or no slash give 80. https, in any case, is protocol 5 on port 443 even
    // with a port; http is 4.
    void connectionSetup_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("proxyEnabled");
        QTest::addColumn<QString>("proxyPort");
        QTest::addColumn<int>("accessType");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<int>("remotePort");
        QTest::addColumn<int>("protocol");
        QTest::newRow("proxy") << "http://a.example/x" << 1 << "3128" << 2 << "10.0.0.1:3128" << 3128 << 4;
        QTest::newRow("proxy, https") << "https://a.example/x" << 1 << "3128" << 2 << "10.0.0.1:3128" << 443 << 5;
        QTest::newRow("proxy port not a number") << "http://a.example/x" << 1 << "x" << 2 << "10.0.0.1:x" << 0 << 4;
        QTest::newRow("port in host") << "http://host.example:8080/x" << 0 << "" << 0 << "" << 8080 << 4;
        QTest::newRow("no port") << "http://host.example/x" << 0 << "" << 0 << "" << 80 << 4;
        QTest::newRow("one-letter host with port") << "http://a:8080/x" << 0 << "" << 0 << "" << 8080 << 4;
        QTest::newRow("slash before position 10") << "http://a/b:81/" << 0 << "" << 0 << "" << 80 << 4;
        QTest::newRow("no slash after host") << "http://host.example:8080" << 0 << "" << 0 << "" << 80 << 4;
        QTest::newRow("port not a number") << "http://host.example:80x/" << 0 << "" << 0 << "" << 80 << 4;
        QTest::newRow("two colons") << "http://u:p@host.example:81/" << 0 << "" << 0 << "" << 80 << 4;
        QTest::newRow("https with port") << "HTTPS://host.example:8443/" << 0 << "" << 0 << "" << 443 << 5;
    }
    void connectionSetup()
    {
        QFETCH(QString, url);
        QFETCH(int, proxyEnabled);
        QFETCH(QString, proxyPort);
        const InetConnectionSetup s = InetConnectionFor(url, proxyEnabled, "10.0.0.1", proxyPort);
        QTEST(s.accessType, "accessType");
        QTEST(s.proxy, "proxy");
        QTEST(s.remotePort, "remotePort");
        QTEST(s.protocol, "protocol");
    }

    // Rows pin SiteRoot: the URL up to the first slash after the host, or the whole URL without
    // one; without a scheme the text before the slash, except that ab/cd comes back whole.
    void siteRoot_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("root");
        QTest::newRow("path") << "https://www.example.org/pmc/a.pdf"
                              << "https://www.example.org";
        QTest::newRow("no path") << "http://www.example.org"
                                 << "http://www.example.org";
        QTest::newRow("no scheme") << "www.example.org/a"
                                   << "www.example.org";
        QTest::newRow("no scheme, early slash") << "ab/cd"
                                                << "ab/cd";
        QTest::newRow("empty") << ""
                               << "";
    }
    void siteRoot()
    {
        QFETCH(QString, url);
        QTEST(SiteRoot(url), "root");
    }

    void stop_data()
    {
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("DownloadBusy cleared") << false;
        QTest::newRow("Cancel") << true;
    }
    // Cancel() ends through the event loop, so the test waits for ended; a cleared DownloadBusy is
    // noticed by check(), which ends the row before returning. Both give Failed, 下载取消, an empty
    // folder and a transfer no longer executing.
    void stop()
    {
        QFETCH(bool, byCancel);
        ScriptedResponse r = ScriptedResponse::ok(PdfBody.left(3000), "application/pdf", false);
        r.lieAboutLength(5000);
        r.end = ScriptedResponse::End::KeepOpen;
        server->route("/s.pdf", r);
        ItemRef row = addPath("/s.pdf");
        QSignalSpy ended(inet.get(), &InetTransfer::ended);
        inet->Inet下载当前文件(row);
        QTRY_COMPARE(row->received, QString("3000"));
        if (byCancel) {
            inet->Cancel();
            QVERIFY(ended.wait(5000));
        } else {
            session->DownloadBusy = false;
            inet->check();
            QCOMPARE(ended.count(), 1);
        }
        QCOMPARE(row->state, Failed);
        QCOMPARE(row->size, QString("下载取消"));
        QCOMPARE(filesInFolder(), QStringList());
        QVERIFY(!inet->StillExecuting());
    }

    void sizeLimit_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("announced length over the limit") << true;
        QTest::newRow("no length, grows over the limit") << false;
    }
    // 20000 bytes against a 0.01 MiB limit. Announced, the row is skipped at once; unannounced,
    // reading stops once received passes 10485 bytes, at most 2048 bytes past it. Either way the
    // row counts as Finished, with the skip text in percent, not as Failed.
    void sizeLimit()
    {
        QFETCH(bool, withLength);
        Program().MaxFileSizeMB = 0.01; // 10485.76 bytes
        ScriptedResponse r = ScriptedResponse::ok({}, "application/pdf", false);
        if (withLength)
            r.header("Content-Length", "20000");
        r.pieces = {{{}, 0, 20000}};
        server->route("/big.pdf", r);
        ItemRef row = addPath("/big.pdf");
        QVERIFY(runToEnd(row));
        QCOMPARE(row->state, Finished);
        QCOMPARE(row->percent, QString("大文件，跳过"));
        // Nothing of a skipped file is kept: its first part would pass for
        // the file in a later run.
        QCOMPARE(filesInFolder(), QStringList());
        QVERIFY(!row->fileWritten);
        if (!withLength) {
            const qint64 received = row->received.toLongLong();
            QVERIFY(received > 10485 && received <= 10485 + 2048);
            // Without a length the size shows 未知.
            QCOMPARE(row->size, QString("未知"));
        }
    }

    // With a file at paper.pdf, Skip and Overwrite both replace it, while Rename writes
    // paper[001].pdf and leaves it. With a folder there, Overwrite fails with 无法替换 and the folder
    // keeps its contents.
    void sameName_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("oldIsFolder");
        QTest::addColumn<QString>("newFile");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("percent");
        QTest::newRow("skip: old file replaced")
            << int(DuplicateNamePolicy::Skip) << false << "paper.pdf" << int(Finished) << "100%";
        QTest::newRow("overwrite: old file replaced")
            << int(DuplicateNamePolicy::Overwrite) << false << "paper.pdf" << int(Finished) << "100%";
        QTest::newRow("rename: numbered name")
            << int(DuplicateNamePolicy::Rename) << false << "paper[001].pdf" << int(Finished) << "100%";
        QTest::newRow("overwrite: cannot replace")
            << int(DuplicateNamePolicy::Overwrite) << true << "" << int(Failed) << "无法替换";
    }
    void sameName()
    {
        QFETCH(int, policy);
        QFETCH(bool, oldIsFolder);
        QFETCH(QString, newFile);
        session->sameName = DuplicateNamePolicy(policy);
        if (oldIsFolder) {
            QVERIFY(QDir().mkpath(saved("paper.pdf")));
            writeFile(saved("paper.pdf/inside.txt"), "keep");
        } else {
            writeFile(saved("paper.pdf"), "old");
        }
        server->route("/n.pdf", ScriptedResponse::ok(PdfBody, "application/pdf"));
        ItemRef row = addPath("/n.pdf");
        QVERIFY(runToEnd(row));
        QTEST(int(row->state), "state");
        QTEST(row->percent, "percent");
        if (oldIsFolder) {
            QCOMPARE(readFile(saved("paper.pdf/inside.txt")), QByteArray("keep"));
            // The expected size text comes from QFileInfo itself, since a folder's size is not a
            // fixed number.
            const QString length = QString::number(QFileInfo(saved("paper.pdf")).size());
            QCOMPARE(row->size, length);
            QCOMPARE(row->received, length);
            QCOMPARE(filesInFolder(), QStringList());
            return;
        }
        QCOMPARE(readFile(saved(newFile)), PdfBody);
        // The row's name follows the file actually written, paper[001] under Rename.
        QCOMPARE(row->name, QFileInfo(newFile).completeBaseName());
        if (newFile != "paper.pdf")
            QCOMPARE(readFile(saved("paper.pdf")), QByteArray("old"));
    }

    // A link at the target is replaced by the file, never written through:
    // what it points to stays as it was.
    void linkAtTheTargetIsNotFollowed()
    {
        const QString outside = home->folder("elsewhere") + "/precious.pdf";
        writeFile(outside, "precious");
        // paper.pdf is made a symbolic link to a file in another folder.
        QVERIFY(QFile::link(outside, saved("paper.pdf")));
        session->sameName = DuplicateNamePolicy::Overwrite;
        server->route("/l.pdf", ScriptedResponse::ok(PdfBody, "application/pdf"));
        ItemRef row = addPath("/l.pdf");
        QVERIFY(runToEnd(row));
        QCOMPARE(row->state, Finished);
        QVERIFY(!QFileInfo(saved("paper.pdf")).isSymLink());
        QCOMPARE(readFile(saved("paper.pdf")), PdfBody);
        QCOMPARE(readFile(outside), QByteArray("precious"));
    }

    // The type from Content-Type, else Content-Disposition, else "htm" for a
    // charset; then the type the content shows, and a base for saved pages.
    void typing_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("initialType");
        QTest::addColumn<QString>("type");
        const QByteArray page = "<html><head><title>t</title></head><body>x</body></html>";
        // initialType xxx shows the header's choice replacing the row's type; with nothing usable
        // the row's pdf stays.
        QTest::newRow("content type") << QByteArray("application/pdf") << QByteArray() << PdfBody << "xxx"
                                      << "pdf";
        QTest::newRow("disposition") << QByteArray("application/octet-stream")
                                     << QByteArray("attachment; filename=\"paper.PDF\"") << PdfBody << "xxx"
                                     << "PDF";
        QTest::newRow("nothing usable keeps the type")
            << QByteArray("application/octet-stream") << QByteArray() << PdfBody << "pdf"
            << "pdf";
        // "html" from the header; the content then shows "htm".
        QTest::newRow("web page") << QByteArray("text/html; charset=utf-8") << QByteArray() << page << "xxx"
                                  << "htm";
        // A PDF body served as text/html ends up typed pdf.
        QTest::newRow("content shows another type") << QByteArray("text/html") << QByteArray() << PdfBody << "xxx"
                                                    << "pdf";
    }
    void typing()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, disposition);
        QFETCH(QByteArray, body);
        QFETCH(QString, initialType);
        QFETCH(QString, type);
        ScriptedResponse r = ScriptedResponse::ok(body, contentType);
        if (!disposition.isEmpty())
            r.header("Content-Disposition", disposition);
        server->route("/t", r);
        const QString url = server->urlString("/t");
        ItemRef row = addRow(url, "paper", initialType);
        QVERIFY(runToEnd(row));
        QCOMPARE(row->state, Finished);
        QCOMPARE(row->type, type);
        // The extension on disk is the type in lower case.
        QCOMPARE(filesInFolder(), QStringList{"paper." + type.toLower()});
        const QByteArray onDisk = readFile(saved("paper." + type.toLower()));
        // A saved page gains a Base tag pointing at the download URL; other types are stored byte
        // for byte.
        if (type == "htm")
            QVERIFY(onDisk.contains("<Base href='" + url.toLatin1() + "'>"));
        else
            QCOMPARE(onDisk, body);
    }

    // A silent first request keeps the transfer executing. Starting a second row then only marks
    // it Waiting with 等待重新下载 and leaves the first Downloading. After Cancel, a set DownloadBusy
    // does the same to a third row. The server sees only the first request.
    void waitingAgain()
    {
        ScriptedResponse quiet;
        quiet.silent = true;
        server->route("/slow", quiet);
        ItemRef first = addPath("/slow");
        ItemRef second = addRow(server->urlString("/other"), "other");
        QSignalSpy ended(inet.get(), &InetTransfer::ended);

        inet->Inet下载当前文件(first);
        QVERIFY(inet->StillExecuting());
        QTRY_COMPARE(server->requests.size(), 1);
        session->DownloadBusy = false; // even without the flag, the running request holds it off
        inet->Inet下载当前文件(second);
        QCOMPARE(second->state, Waiting);
        QCOMPARE(second->size, QString("等待重新下载"));
        QCOMPARE(first->state, Downloading);
        // Cancel ends the first row, so the third row is held off by DownloadBusy alone.
        inet->Cancel();
        QVERIFY(ended.wait(5000));

        ItemRef third = addRow(server->urlString("/third"), "third");
        session->DownloadBusy = true;
        inet->Inet下载当前文件(third);
        QCOMPARE(third->state, Waiting);
        QCOMPARE(third->size, QString("等待重新下载"));
        QVERIFY(!inet->StillExecuting());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(server->requests.size(), 1);
    }

    // The save folder lies under plain, which is a file, so the folder cannot be made. The row
    // fails, plain stays the only file, and nothing is written at /paper.pdf.
    void folderNotCreatable()
    {
        MessageRecorder messages;
        writeFile(saved("plain"), "a file, not a folder");
        server->route("/a.pdf", ScriptedResponse::ok(PdfBody, "application/pdf"));
        list().add(server->urlString("/a.pdf"), "paper", "pdf", saved("plain/sub/"));
        // The list is fresh for each test, so the new row is at index 0.
        ItemRef row = list().at(0);
        list().setState(row, Downloading);
        QVERIFY(runToEnd(row));
        QCOMPARE(row->state, Failed);
        QCOMPARE(row->size, QString("下载失败"));
        QCOMPARE(filesInFolder(), QStringList{"plain"});
        QVERIFY(!QFile::exists("/paper.pdf"));
    }

    // The finish step: notices for web types and failures, the automatic login.
    void finishStep_data()
    {
        // A page gives notice 101 and one login request with false; a missing page adds 103; a pdf
        // gives nothing; a missing pdf gives only 103.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QList<int>>("notices");
        QTest::addColumn<bool>("login");
        QTest::newRow("page") << QByteArray("/page") << QList<int>{101} << true;
        QTest::newRow("missing page") << QByteArray("/gone") << QList<int>{101, 103} << true;
        QTest::newRow("pdf") << QByteArray("/a.pdf") << QList<int>{} << false;
        QTest::newRow("missing pdf") << QByteArray("/gone.pdf") << QList<int>{103} << false;
    }
    void finishStep()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, login);
        RecordingHooks hooks;
        session->setHooks(&hooks);
        session->soundNotices = true;
        session->autoLogin = true;
        server->route("/page", ScriptedResponse::ok("<html><head></head></html>", "text/html; charset=utf-8"));
        server->route("/a.pdf", ScriptedResponse::ok(PdfBody, "application/pdf"));
        ItemRef row = addRow(server->urlString(path), "x", path.contains(".pdf") ? "pdf" : "htm");
        QVERIFY(runToEnd(row));
        // The hooks are detached before they go out of scope, so the session keeps no pointer to
        // them.
        session->setHooks(nullptr);
        QTEST(hooks.notices, "notices");
        QCOMPARE(hooks.logins, login ? QList<bool>{false} : QList<bool>{});
        // The status says the download finished even when the row failed.
        QCOMPARE(session->statusText(2), QString("完成下载:x"));
    }

    void stateTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0 无状态可报告。";
        QTest::newRow("3") << 3 << "3 正在与主机连接...";
        QTest::newRow("11") << 11 << "11 与主机通讯时出现了错误:404:Not Found";
        QTest::newRow("12") << 12 << "12 该请求已经完成，并且所有数据均已接收到。";
        QTest::newRow("other") << 13 << "404:Not Found";
    }
    // InetStateText puts the state number before its text. State 11 appends code:text, and a state
    // without its own text gives code:text alone.
    void stateTexts()
    {
        QFETCH(int, state);
        QTEST(InetStateText(state, 404, "Not Found"), "text");
    }
};

VELMORA_TEST_MAIN(TestInetTransfer)
#include "tst_inettransfer.moc"
