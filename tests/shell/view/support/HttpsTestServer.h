#pragma once

// A real HTTPS server for the network tests: a QSslServer on its own thread,
// listening on 127.0.0.1 with a self-signed certificate that the test makes
// with openssl and that only the test trusts. Beside it a plain HTTP
// listener that only counts the connections it gets, to show that nothing
// is ever fetched over plain HTTP.

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QThread>
#include <QUrl>
#include <map>
#include <mutex>
#include <optional>

namespace tarnwick::testing {

struct TestCertificate {
  QSslCertificate certificate;
  QSslKey key;
};

// A self-signed certificate for 127.0.0.1 and localhost, made once per test
// program; nullopt (with the reason in `error`) when openssl fails.
std::optional<TestCertificate> testCertificate(QString* error = nullptr);

class HttpsTestServer {
 public:
  struct Response {
    Response(int status = 200, QByteArray body = {}) : status(status), body(std::move(body)) {}
    int status = 200;
    QByteArray body;
    QByteArray location;      // a Location header
    bool omitLength = false;  // the body ends when the connection closes
    qint64 stallAfter = -1;   // send this much of the body, then nothing more
  };

  explicit HttpsTestServer(const TestCertificate& certificate);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  quint16 port() const { return port_; }
  quint16 plainPort() const { return plainPort_; }
  QUrl url(const QString& path) const;
  QUrl plainUrl(const QString& path) const;

  void serve(const QByteArray& path, Response response);
  // How many requests asked for `path`; how many connections the plain
  // listener accepted.
  int requests(const QByteArray& path) const;
  int plainConnections() const;

  // Called on the server thread.
  std::optional<Response> responseFor(const QByteArray& path);
  void countPlainConnection();

 private:
  QThread thread_;
  QObject* worker_ = nullptr;
  quint16 port_ = 0;
  quint16 plainPort_ = 0;
  mutable std::mutex mutex_;
  std::map<QByteArray, Response> responses_;
  std::map<QByteArray, int> requests_;
  int plainConnections_ = 0;
};

}  // namespace tarnwick::testing
