/*
 * Checks an HTTP client against a small web server that lives in the same thread as the tests. The
 * server can accept and answer only while a test runs the event loop, which QTRY_VERIFY and qWait
 * do. A test therefore starts its request, lets the loop run, and then compares what the callback
 * stored in local variables. The path in the URL picks the server's behaviour, so one server
 * covers success, errors, silence and bodies of unknown length. Silence is tested by waiting a
 * little longer and finding that no callback came.
 */
#include "net/DeferredHttpClient.h"
#include "net/HttpClient.h"

#include <QTemporaryDir>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace velmo;

// The data tables below hold these enums in columns, which QtTest stores by metatype. The macro
// has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(velmo::HttpMethod)
Q_DECLARE_METATYPE(velmo::HttpFailure)

namespace {

// Whether `request` holds its whole head and the body its Content-Length announces.
bool complete(const QByteArray& request)
{
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    // The blank line that ends the head has not arrived yet, so no length can be read.
    if (headEnd < 0)
        return false;
    // Stays 0 without a Content-Length, so a plain GET is complete at its blank line.
    qsizetype length = 0;
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes before the number is
    // parsed. The header name is 15 characters long with its colon.
    for (const QByteArray& line : request.left(headEnd).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    // The 4 is the blank line's own "\r\n\r\n". With the head ending at 60 and a length of 5, 69
    // bytes are needed.
    return request.size() >= headEnd + 4 + length;
}

// A web server on the loopback that answers each request with the reply its path names:
// "/ok" 200 with a body, "/stream" 200 with 64 KiB and no announced length, "/missing" 404,
// "/slow" never, "/echo" 200 with the whole request it received as the body, "/big" 200 with 256 KiB
// and its length announced.
class TinyServer : public QObject {
public:
    TinyServer()
    {
        // No port is given, so the system picks a free one; url() asks for it afterwards.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            // Shared, because the buffer must outlive this handler and last as long as the
            // readyRead connection that captures it.
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, received] {
                *received += socket->readAll();
                // A request may arrive in several pieces; each one is appended and the reply waits
                // for the last.
                if (!complete(*received))
                    return;
                const QByteArray request = *received;
                // Looks for the path alone, so it matches whatever the method is; the branches
                // below accept GET only.
                if (request.contains(" /echo ")) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(request.size())
                                  + "\r\nConnection: close\r\n\r\n" + request);
                    // Closes only after the written bytes have gone out, so the reply is not cut
                    // short.
                    socket->disconnectFromHost();
                    return;
                }
                // The connection stays open without a reply, leaving the client to its timeout or
                // a cancel.
                if (request.startsWith("GET /slow"))
                    return;
                if (request.startsWith("GET /big")) {
                    const QByteArray body(256 * 1024, 'b');
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                    return;
                }
                if (request.startsWith("GET /stream")) {
                    // With no Content-Length, closing the connection is what marks the end of the
                    // body.
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(64 * 1024, 'x'));
                    socket->disconnectFromHost();
                    return;
                }
                // Any request not matched so far ends here, and everything but "/ok" gets the 404.
                const bool ok = request.startsWith("GET /ok");
                const QByteArray body = ok ? QByteArray("hello") : QByteArray("not here");
                socket->write((ok ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray("HTTP/1.1 404 Not Found\r\n"))
                              + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                              + body);
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    QTcpServer m_server;
};

// A port nothing listens on: taken and given back.
QUrl closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
}

} // namespace

class TestNet : public QObject {
    Q_OBJECT

private slots:
    // Every kind of outcome a caller has to tell apart.
    void answers_data()
    {
        QTest::addColumn<QString>("path"); // empty: a port nothing listens on
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        // 0 sets no limit: the first row expects its 5-byte body in full with it.
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<HttpFailure>("failure");
        using enum HttpFailure;
        QTest::newRow("success") << "/ok" << 200 << QByteArray("hello") << true << qint64(0) << None;
        QTest::newRow("error status: answered, not ok") << "/missing" << 404 << QByteArray("not here") << false << qint64(0) << Other;
        QTest::newRow("nothing listening") << "" << 0 << QByteArray() << false << qint64(0) << Other;
        QTest::newRow("no answer within the timeout") << "/slow" << 0 << QByteArray() << false << qint64(0) << TimedOut;
        // "hello" is exactly 5 bytes, so this row pins the limit as inclusive; the next one, at 4,
        // is one byte too few.
        QTest::newRow("body at the size limit") << "/ok" << 200 << QByteArray("hello") << true << qint64(5) << None;
        // The status is still reported although the body is withheld, so a caller sees 200
        // together with a failure.
        QTest::newRow("announced body over the limit") << "/ok" << 200 << QByteArray() << false << qint64(4) << Other;
        // Nothing announces the 65536 bytes beforehand, so the excess over 1000 shows only as the
        // body arrives.
        QTest::newRow("unannounced body over the limit") << "/stream" << 200 << QByteArray() << false << qint64(1000) << Other;
    }
    void answers()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(qint64, maxBytes);
        QFETCH(HttpFailure, failure);
        TinyServer server;
        DeferredHttpClient client;
        HttpGet request;
        request.url = path.isEmpty() ? closedPort() : server.url(path);
        // Short enough for the "/slow" row to time out well within the five seconds QTRY_VERIFY
        // waits by default.
        request.timeoutMs = 300;
        request.maxBytes = maxBytes;
        std::optional<HttpAnswer> answer;
        int calls = 0;
        client.get(request, nullptr, [&](const HttpAnswer& a) {
            answer = a;
            ++calls;
        });
        QVERIFY(!answer); // never inside the call
        QTRY_VERIFY(answer);
        QCOMPARE(answer->status, status);
        // A status of 0 stands for no answer at all. The 404 row counts as answered and yet is not
        // ok.
        QCOMPARE(answer->answered(), status != 0);
        QCOMPARE(answer->ok(), ok);
        QCOMPARE(answer->error.isEmpty(), ok);
        QCOMPARE(answer->body, body);
        QCOMPARE(answer->failure, failure);
        // Keeps the loop running after the first answer, so that a second callback would be
        // counted.
        QTest::qWait(50);
        QCOMPARE(calls, 1);
    }

    // Other methods carry their headers and body to the server.
    void sendsMethodHeadersAndBody_data()
    {
        QTest::addColumn<HttpMethod>("method");
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("POST") << HttpMethod::Post << QByteArray("POST");
        QTest::newRow("PATCH") << HttpMethod::Patch << QByteArray("PATCH");
    }
    void sendsMethodHeadersAndBody()
    {
        QFETCH(HttpMethod, method);
        QFETCH(QByteArray, verb);
        TinyServer server;
        DeferredHttpClient client;
        HttpRequest request;
        request.method = method;
        // The echo returns the request as the server received it, so the checks below read the
        // bytes that were really sent.
        request.url = server.url(QStringLiteral("/echo"));
        request.headers = {{"Content-Type", "application/json"}, {"X-Velmo-Test", "yes"}};
        request.body = R"({"email":"a@velmo.test"})";
        request.timeoutMs = 5000;
        std::optional<HttpAnswer> answer;
        client.send(request, nullptr, [&](const HttpAnswer& a) { answer = a; });
        QTRY_VERIFY(answer);
        QVERIFY2(answer->ok(), qPrintable(answer->error));
        const QByteArray received = answer->body;
        QVERIFY2(received.startsWith(verb + " /echo HTTP/1.1\r\n"), received.constData());
        // The leading line break ties the match to the start of a header line.
        QVERIFY(received.contains("\r\nX-Velmo-Test: yes\r\n"));
        QVERIFY(received.contains("\r\nContent-Type: application/json\r\n"));
        // The body must follow the blank line directly and be the last thing sent, with nothing
        // added or lost.
        QVERIFY(received.endsWith("\r\n\r\n" + request.body));
    }

    // A cancelled request, or one whose context went away, delivers nothing.
    void cancelledAndOrphanedRequestsAreSilent()
    {
        TinyServer server;
        DeferredHttpClient client;
        HttpGet request;
        request.url = server.url(QStringLiteral("/ok"));
        bool cancelledCalled = false;
        const HttpClient::Handle handle = client.get(request, nullptr, [&](const HttpAnswer&) { cancelledCalled = true; });
        // Cancelled before the event loop has run, so no answer can have been delivered yet.
        client.cancel(handle);

        bool orphanCalled = false;
        auto* context = new QObject;
        client.get(request, context, [&](const HttpAnswer&) { orphanCalled = true; });
        delete context;

        // This request goes to the same URL after the other two. Its answer shows that server and
        // client work, so the silence of the others is not just a dead connection.
        bool controlCalled = false;
        client.get(request, nullptr, [&](const HttpAnswer&) { controlCalled = true; });
        QTRY_VERIFY(controlCalled);
        QTest::qWait(100);
        QVERIFY(!cancelledCalled);
        QVERIFY(!orphanCalled);
    }

    // A download lands whole at its path or not at all; progress counts up to the announced total.
    void downloads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("size"); // -1: no file afterwards
        // The error row's -2 is never compared, since the progress checks run only when a file is
        // expected.
        QTest::addColumn<qint64>("total"); // the last progress report's total (known by then either way)
        QTest::newRow("announced length") << "/big" << qint64(256 * 1024) << qint64(256 * 1024);
        QTest::newRow("unannounced length") << "/stream" << qint64(64 * 1024) << qint64(64 * 1024);
        QTest::newRow("error status") << "/missing" << qint64(-1) << qint64(-2);
    }
    void downloads()
    {
        QFETCH(QString, path);
        QFETCH(qint64, size);
        QFETCH(qint64, total);
        TinyServer server;
        DeferredHttpClient client;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("update"));
        QFile::remove(file);
        std::optional<HttpAnswer> answer;
        // -2 is no possible byte count, so a successful download that never reported progress
        // fails the comparisons below.
        qint64 lastReceived = -2, lastTotal = -2;
        client.download({server.url(path), file, 5000}, nullptr,
                        [&](qint64 received, qint64 announced) {
                            lastReceived = received;
                            lastTotal = announced;
                        },
                        [&](const HttpAnswer& a) { answer = a; });
        QTRY_VERIFY(answer);
        QCOMPARE(answer->ok(), size >= 0);
        // The content goes to the file alone; even the 404's text is not handed over in the
        // answer.
        QVERIFY(answer->body.isEmpty());
        QCOMPARE(QFileInfo::exists(file), size >= 0);
        if (size >= 0) {
            QCOMPARE(QFileInfo(file).size(), size);
            QCOMPARE(lastReceived, size);
            QCOMPARE(lastTotal, total);
        }
        // Lists the whole directory, hidden files included, so a leftover temporary file under
        // another name is found too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), size >= 0 ? QStringList {"update"} : QStringList {});
    }

    // A cancelled download answers nothing and leaves no file, not even a partial one.
    void cancelledDownloadLeavesNothing()
    {
        TinyServer server;
        DeferredHttpClient client;
        QTemporaryDir dir;
        bool answered = false;
        const auto handle = client.download({server.url(QStringLiteral("/slow")), dir.filePath(QStringLiteral("update")), 0},
                                            nullptr, {}, [&](const HttpAnswer&) { answered = true; });
        // Gives the request time to reach the server, so the cancel hits a download already under
        // way.
        QTest::qWait(100);
        client.cancel(handle);
        QTest::qWait(100);
        QVERIFY(!answered);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Without its module the client says why, for every request, and nothing crashes.
    void missingModuleIsReported()
    {
        DeferredHttpClient client(QStringLiteral("libvelmo-no-such-module.so"));
        HttpGet request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:1/"));
        // The second round checks that a client whose module already failed to load reports the
        // same error again.
        for (int i = 0; i < 2; ++i) {
            std::optional<HttpAnswer> answer;
            client.get(request, nullptr, [&](const HttpAnswer& a) { answer = a; });
            // Even this failure, which needs no network, must arrive through the event loop and
            // not inside get().
            QVERIFY(!answer);
            QTRY_VERIFY(answer);
            QVERIFY(!answer->answered());
            QVERIFY2(answer->error.startsWith(QStringLiteral("Web requests cannot be made: ")), qPrintable(answer->error));
        }
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestNet)
#include "tst_net.moc"
