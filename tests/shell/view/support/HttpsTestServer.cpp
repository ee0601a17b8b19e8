#include "shell/view/support/HttpsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

namespace tarnwick::testing {

namespace {

// The phrase is for show: a status not listed still goes out with its own number, so 500 gives
// "HTTP/1.1 500 Status".
QByteArray reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

class Worker : public QObject {
 public:
  Worker(HttpsTestServer& owner, const TestCertificate& certificate)
      : owner_(owner), certificate_(certificate) {}

  void start(quint16* port, quint16* plainPort) {
    ssl_ = new QSslServer(this);
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(certificate_.certificate);
    conf.setPrivateKey(certificate_.key);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    ssl_->setSslConfiguration(conf);
    ssl_->listen(QHostAddress::LocalHost, 0);
    // A TLS connection enters the queue only after its handshake, which is later than
    // newConnection, so the loop waits for this signal.
    connect(ssl_, &QTcpServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket* socket = ssl_->nextPendingConnection()) handle(socket);
    });
    plain_ = new QTcpServer(this);
    plain_->listen(QHostAddress::LocalHost, 0);
    connect(plain_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = plain_->nextPendingConnection()) {
        // Counted before the abort, so a client that sees its connection drop finds it already in
        // the count.
        owner_.countPlainConnection();
        socket->abort();
        socket->deleteLater();
      }
    });
    *port = ssl_->serverPort();
    *plainPort = plain_->serverPort();
  }

 private:
  void handle(QTcpSocket* socket) {
    // Shared by the copies of the lambda, so the bytes collected so far last as long as the
    // connection does.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      // A request may arrive in pieces; nothing is answered until the blank line that ends the
      // header is in.
      if (buffer->indexOf("\r\n\r\n") < 0) return;
      // "GET /a HTTP/1.1" splits into three parts and value(1) is "/a"; a line without spaces
      // gives an empty path, not an index out of range.
      const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
      buffer->clear();
      respond(socket, requestLine.value(1));
    });
  }

  void respond(QTcpSocket* socket, const QByteArray& path) {
    // This lookup also counts the request, so paths answered with 404 show up in requests() too.
    std::optional<HttpsTestServer::Response> found = owner_.responseFor(path);
    HttpsTestServer::Response r = found ? *found : HttpsTestServer::Response{404, "not here"};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " " + reason(r.status) +
                      "\r\nConnection: close\r\nContent-Type: text/html; charset=utf-8\r\n";
    if (!r.location.isEmpty()) head += "Location: " + r.location + "\r\n";
    if (!r.omitLength) head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);
    // With a body of 10 bytes and stallAfter 4, the header still announces 10, 4 are sent and the
    // connection stays open, so the client is left waiting. 0 sends the header alone.
    if (r.stallAfter >= 0) {
      socket->write(r.body.left(r.stallAfter));  // and nothing more
      return;
    }
    socket->write(r.body);
    // Closes only after the bytes still queued are written; abort() here would cut the reply
    // short.
    socket->disconnectFromHost();
  }

  HttpsTestServer& owner_;
  TestCertificate certificate_;
  QSslServer* ssl_ = nullptr;
  QTcpServer* plain_ = nullptr;
};

}  // namespace

std::optional<TestCertificate> testCertificate(QString* error) {
  // Static, so the folder and its key files stay until the program ends.
  static QTemporaryDir dir;
  static std::optional<TestCertificate> made;
  static QString why;
  // Set before the attempt, so a failure is remembered as well and openssl is not run again for
  // each test.
  static bool tried = false;
  if (!tried) {
    tried = true;
    const QString key = dir.filePath("key.pem");
    const QString cert = dir.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    // waitForFinished is also false when openssl could not be started; errorString then tells why,
    // as stderr is empty.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
      why = "openssl failed: " + QString::fromLocal8Bit(openssl.readAllStandardError()) +
            openssl.errorString();
    } else {
      QFile certFile(cert), keyFile(key);
      certFile.open(QIODevice::ReadOnly);
      keyFile.open(QIODevice::ReadOnly);
      TestCertificate t{QSslCertificate(certFile.readAll(), QSsl::Pem),
                        QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem)};
      if (t.certificate.isNull() || t.key.isNull())
        why = "the certificate made by openssl cannot be read";
      else
        made = t;
    }
  }
  if (error) *error = why;
  return made;
}

HttpsTestServer::HttpsTestServer(const TestCertificate& certificate) {
  // No parent: Qt does not move an object that has one to another thread.
  auto* worker = new Worker(*this, certificate);
  worker->moveToThread(&thread_);
  worker_ = worker;
  thread_.start();
  // start runs on the server thread so that the listeners belong to it; the blocking call makes
  // the ports valid before the constructor returns.
  QMetaObject::invokeMethod(
      worker, [this, worker] { worker->start(&port_, &plainPort_); }, Qt::BlockingQueuedConnection);
}

HttpsTestServer::~HttpsTestServer() {
  // The worker and its sockets must be deleted on their own thread, while its event loop still
  // runs; only then is the loop stopped. Destroying the server from that same thread would
  // deadlock here.
  QMetaObject::invokeMethod(
      worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

QUrl HttpsTestServer::url(const QString& path) const {
  // The path is filled in last, so an escape such as %20 in it is not taken for a place marker. It
  // has to begin with a slash.
  return QUrl(QString("https://127.0.0.1:%1%2").arg(port_).arg(path));
}

QUrl HttpsTestServer::plainUrl(const QString& path) const {
  return QUrl(QString("http://127.0.0.1:%1%2").arg(plainPort_).arg(path));
}

void HttpsTestServer::serve(const QByteArray& path, Response response) {
  std::lock_guard lock(mutex_);
  responses_[path] = std::move(response);
}

int HttpsTestServer::requests(const QByteArray& path) const {
  std::lock_guard lock(mutex_);
  auto it = requests_.find(path);
  return it == requests_.end() ? 0 : it->second;
}

int HttpsTestServer::plainConnections() const {
  std::lock_guard lock(mutex_);
  return plainConnections_;
}

// Returns a copy, so the server thread can go on using the reply after the lock is released, even
// if serve replaces it meanwhile.
std::optional<HttpsTestServer::Response> HttpsTestServer::responseFor(const QByteArray& path) {
  std::lock_guard lock(mutex_);
  ++requests_[path];
  auto it = responses_.find(path);
  if (it == responses_.end()) return std::nullopt;
  return it->second;
}

void HttpsTestServer::countPlainConnection() {
  std::lock_guard lock(mutex_);
  ++plainConnections_;
}

}  // namespace tarnwick::testing
