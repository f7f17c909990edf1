#include "support/httptestserver.h"

#include <QTcpSocket>
#include <QTimer>

// Per-socket state. answering stays true from the moment a request head is parsed until finish
// re-arms a keep-alive connection, so bytes arriving meanwhile are only buffered. nextPiece is -1
// while the head is still unsent.
struct HttpTestServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool answering = false;
    ScriptedResponse response;
    int nextPiece = 0;
    qint64 generatedSent = 0; // of the current generated piece
    bool inGenerated = false;
    // Created with the socket as parent in onNewConnection, so it is destroyed along with the
    // socket.
    QTimer *timer = nullptr;
};

namespace {
// Header names match regardless of case, so "content-length" and "Content-Length" count as one
// header for replacing, removing and lookup.
bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

// Content-Length is the real body size. An empty body adds no piece, so the response is only its
// head.
ScriptedResponse ScriptedResponse::ok(const QByteArray &body, const QByteArray &contentType, bool withLength)
{
    ScriptedResponse r;
    if (!contentType.isEmpty())
        r.header("Content-Type", contentType);
    if (withLength)
        r.header("Content-Length", QByteArray::number(body.size()));
    if (!body.isEmpty())
        r.pieces.append({body, 0, 0});
    return r;
}

ScriptedResponse ScriptedResponse::status(const QByteArray &statusLine, const QByteArray &body, bool withLength)
{
    ScriptedResponse r = ok(body, "text/html", withLength);
    r.statusLine = statusLine;
    return r;
}

ScriptedResponse ScriptedResponse::redirect(const QByteArray &location, int code)
{
    ScriptedResponse r;
    // Only 301 gets "Moved Permanently"; any other code, for example 302 or 307, is labelled
    // "Found".
    r.statusLine = "HTTP/1.1 " + QByteArray::number(code) + (code == 301 ? " Moved Permanently" : " Found");
    r.header("Location", location);
    return r;
}

ScriptedResponse &ScriptedResponse::header(const QByteArray &name, const QByteArray &value)
{
    // Any earlier header of the same name is dropped first, so header() replaces rather than
    // duplicates. lieAboutLength relies on this to overwrite the true length that ok() set.
    withoutHeader(name);
    headers.append({name, value});
    return *this;
}

ScriptedResponse &ScriptedResponse::withoutHeader(const QByteArray &name)
{
    headers.removeIf([&](const QPair<QByteArray, QByteArray> &h) { return sameName(h.first, name); });
    return *this;
}

ScriptedResponse &ScriptedResponse::lieAboutLength(qint64 announced)
{
    return header("Content-Length", QByteArray::number(announced));
}

ScriptedResponse &ScriptedResponse::chunked(bool cut)
{
    // Each piece is framed as its size in hex, CR LF, the data and CR LF; a 5000-byte piece gets
    // the prefix "1388". With cut, no zero-length chunk is appended and the connection closes, so
    // the body stops without its terminator.
    withoutHeader("Content-Length");
    header("Transfer-Encoding", "chunked");
    for (Piece &p : pieces)
        p.data = QByteArray::number(p.data.size(), 16) + "\r\n" + p.data + "\r\n";
    if (cut)
        end = End::Close;
    else
        pieces.append({QByteArray("0\r\n\r\n"), 0, 0});
    return *this;
}

QByteArray RecordedRequest::headerValue(const QByteArray &name) const
{
    // Returns the first header with a matching name, or an empty array when the request had none.
    for (const auto &h : headers)
        if (sameName(h.first, name))
            return h.second;
    return {};
}

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
}

HttpTestServer::~HttpTestServer()
{
    // abort drops the socket without flushing what is still queued. Deleting the socket also takes
    // its timer child.
    for (Connection *c : m_connections) {
        if (c->socket)
            c->socket->abort();
        delete c->socket;
        delete c;
    }
}

bool HttpTestServer::listen()
{
    // Port 0 lets the system pick a free port; port() reports which one.
    return m_server.listen(QHostAddress::LocalHost, 0);
}
quint16 HttpTestServer::port() const
{
    return m_server.serverPort();
}

QByteArray HttpTestServer::url(const QByteArray &path) const
{
    return "http://127.0.0.1:" + QByteArray::number(port()) + path;
}

void HttpTestServer::route(const QByteArray &path, const ScriptedResponse &response)
{
    // The response is captured by value, so every request to this path is answered from the same
    // copy. Paths match exactly, including any query string.
    m_routes.insert(path, [response](const RecordedRequest &) { return response; });
}

void HttpTestServer::routeHandler(const QByteArray &path,
                                  std::function<ScriptedResponse(const RecordedRequest &)> handler)
{
    m_routes.insert(path, std::move(handler));
}

int HttpTestServer::openConnections() const
{
    int n = 0;
    // Records of closed sockets remain in m_connections but are not counted.
    for (Connection *c : m_connections)
        n += c->socket && c->socket->state() == QAbstractSocket::ConnectedState;
    return n;
}

QByteArray HttpTestServer::pattern(qint64 offset, qint64 length)
{
    // Each byte depends only on its absolute offset, so any slice can be rebuilt for comparison.
    // For example, offset 1 gives 131. The i >> 12 term shifts the values in every 4096-byte
    // block, so the sequence does not repeat every 256 bytes.
    QByteArray out(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        out[i] = char(((offset + i) * 131 + ((offset + i) >> 12)) & 0xff);
    return out;
}

void HttpTestServer::onNewConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        auto *c = new Connection;
        c->socket = s;
        c->timer = new QTimer(s);
        c->timer->setSingleShot(true);
        connect(c->timer, &QTimer::timeout, this, [this, c] { sendNext(c); });
        m_connections.append(c);
        connect(s, &QTcpSocket::readyRead, this, [this, c] { onReadyRead(c); });
        // Written bytes matter only while a generated piece is streaming; at that point pump
        // refills the socket.
        connect(s, &QTcpSocket::bytesWritten, this, [this, c] {
            if (c->inGenerated)
                pump(c);
        });
    }
}

void HttpTestServer::onReadyRead(Connection *c)
{
    if (!c->socket)
        return;
    // Reading goes on while a response is in progress, so a pipelined next request waits in the
    // buffer.
    c->buffer += c->socket->readAll();
    if (c->answering)
        return;
    // Nothing is parsed until the blank line that ends the head has arrived.
    const qsizetype end = c->buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    RecordedRequest req;
    req.rawHead = c->buffer.left(end + 4);
    c->buffer.remove(0, end + 4);
    const QList<QByteArray> lines = req.rawHead.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.target = first.value(1);
    req.path = req.target;
    // An absolute-form target is cut down to its path; one with no slash after the host becomes
    // "/".
    if (req.path.startsWith("http://") || req.path.startsWith("https://")) {
        const qsizetype slash = req.path.indexOf('/', req.path.indexOf("://") + 3);
        req.path = slash < 0 ? QByteArray("/") : req.path.mid(slash);
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines with no name, including the empty last line of the head.
        if (colon > 0)
            req.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    requests.append(req);
    emit requestReceived(req);
    // Set before the route runs, so a handler that causes more reads cannot start a second
    // response on this connection.
    c->answering = true;
    auto it = m_routes.constFind(req.path);
    startResponse(c, it == m_routes.constEnd() ? ScriptedResponse::status("HTTP/1.1 404 Not Found", "not found")
                                               : it.value()(req));
}

void HttpTestServer::startResponse(Connection *c, const ScriptedResponse &r)
{
    c->response = r;
    // A silent response sends nothing and leaves answering true, so this connection answers no
    // further requests.
    if (r.silent)
        return;
    bool hasConnection = false;
    for (const auto &h : r.headers)
        hasConnection |= sameName(h.first, "Connection");
    // Adds "Connection: close" unless the script set its own Connection header or keeps the
    // connection alive.
    if (!hasConnection && r.end != ScriptedResponse::End::KeepAlive)
        c->response.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
    c->nextPiece = -1; // the head goes first
    // The head goes out only after headerDelayMs; each later piece waits for its own delayMs.
    c->timer->start(r.headerDelayMs);
}

void HttpTestServer::sendNext(Connection *c)
{
    if (!c->socket)
        return;
    const ScriptedResponse &r = c->response;
    if (c->nextPiece < 0) {
        QByteArray head = r.statusLine + "\r\n";
        for (const auto &h : r.headers)
            head += h.first + ": " + h.second + "\r\n";
        head += "\r\n";
        c->socket->write(head);
        c->nextPiece = 0;
    } else if (c->nextPiece < r.pieces.size()) {
        const ScriptedResponse::Piece &p = r.pieces[c->nextPiece];
        // A generated piece is handed to pump and no timer is started here. The bytesWritten
        // handler keeps pump going until the piece is complete.
        if (p.generated > 0) {
            c->inGenerated = true;
            c->generatedSent = 0;
            pump(c);
            return;
        }
        c->socket->write(p.data);
        ++c->nextPiece;
    }
    // With no pieces left, which is at once for a head-only response, the response finishes.
    if (c->nextPiece < r.pieces.size())
        c->timer->start(r.pieces[c->nextPiece].delayMs);
    else
        finish(c);
}

void HttpTestServer::pump(Connection *c)
{
    if (!c->socket)
        return;
    const ScriptedResponse::Piece &p = c->response.pieces[c->nextPiece];
    // Keep the socket's buffer bounded, so large bodies stream at the reader's pace.
    const qint64 chunk = 256 * 1024;
    // At most 4 chunks, 1 MiB, are queued at a time.
    while (c->generatedSent < p.generated && c->socket->bytesToWrite() < 4 * chunk) {
        const qint64 n = std::min(chunk, p.generated - c->generatedSent);
        // Offsets restart at 0 for each generated piece, so its bytes equal pattern(0, generated).
        c->socket->write(pattern(c->generatedSent, n));
        c->generatedSent += n;
    }
    if (c->generatedSent < p.generated)
        return;
    c->inGenerated = false;
    ++c->nextPiece;
    if (c->nextPiece < c->response.pieces.size())
        c->timer->start(c->response.pieces[c->nextPiece].delayMs);
    else
        finish(c);
}

void HttpTestServer::finish(Connection *c)
{
    // disconnectFromHost waits for queued bytes to be written before it closes.
    if (c->response.end == ScriptedResponse::End::Close && c->socket)
        c->socket->disconnectFromHost();
    if (c->response.end == ScriptedResponse::End::KeepAlive && c->socket) {
        // Ready for the next request on this connection, which may already
        // be waiting in the buffer.
        c->answering = false;
        // The check is deferred because readyRead will not fire again for bytes already read into
        // the buffer. The guard skips the call if the socket is gone or another request is already
        // being answered.
        QTimer::singleShot(0, this, [this, c] {
            if (c->socket && !c->answering)
                onReadyRead(c);
        });
    }
}
