// The files of the server's certificate: made once, kept, refused with a reason; and what the command line may say.
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "several_tests.h"
#include "server/load/command_line.h"
#include "server/serve_options.h"

namespace kalvor::testing {

using namespace server;

namespace {

// A key that asks for a password.
constexpr const char* lockedKey =
    "-----BEGIN ENCRYPTED PRIVATE KEY-----\n"
    "MIHsMFcGCSqGSIb3DQEFDTBKMCkGCSqGSIb3DQEFDDAcBAj6ySNVqDHsZwICCAAw\n"
    "DAYIKoZIhvcNAgkFADAdBglghkgBZQMEAQIEEEcjGEk1Bop6h5ma/tYKXYoEgZDW\n"
    "pGJ4OSjF8YejglYbn6Gp98YMQ10jdC4mosVFwnTBoMoUHx9gd+CMQBRhNdxPrVO1\n"
    "2nqoGzYPdjxGwie7PJy7nYyOhaXt9WFkRzbradIsSONZarx09tzUtrFyQsIrckpk\n"
    "oNM50VKGHobQV/VI3SQ2WHJ3LlFQyQRqaQzFm9Z2T0LuAPSD1lxSSpM+m1DadxI=\n"
    "-----END ENCRYPTED PRIVATE KEY-----\n";

template <class Body>
QString failure(Body body)
{
  try {
    body();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

void overwrite(const QString& path, const QByteArray& content)
{
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

}  // namespace

class CertificateTest : public QObject {
  Q_OBJECT

 private slots:
  void madeOnceAndKept()
  {
    const QTemporaryDir folder;
    const CertificateFiles files = certificateFilesIn(folder.filePath(QStringLiteral("tls")));
    std::vector<QByteArray> made(6);
    std::vector<std::thread> servers;
    for (QByteArray& fingerprint : made) {
      servers.emplace_back([&] { fingerprint = readOrMakeCertificate(files).fingerprint; });
    }
    for (std::thread& server : servers) {
      server.join();
    }
    for (const QByteArray& fingerprint : made) {
      QCOMPARE(fingerprint.size(), 32);
      QCOMPARE(fingerprint, made.front());
    }
    const auto permissions = QFile::permissions(files.key);
    QCOMPARE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    QCOMPARE(QDir(folder.filePath(QStringLiteral("tls"))).entryList(QDir::Files).size(), 2);
    // A start that was cut off between the two files.
    QVERIFY(QFile::remove(files.certificate));
    const QByteArray again = readOrMakeCertificate(files).fingerprint;
    QCOMPARE(readOrMakeCertificate(files).fingerprint, again);
  }

  void refused_data()
  {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no key") << "no key" << "is missing";
    QTest::newRow("another's key") << "foreign key" << "is not the key of";
    QTest::newRow("key is no key") << "garbage key" << "holds no private key";
    QTest::newRow("key with a password") << "locked key" << "without a password";
    QTest::newRow("certificate is none") << "garbage certificate" << "holds no certificate";
    QTest::newRow("empty certificate") << "empty certificate" << "holds no certificate";
  }
  void refused()
  {
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const QTemporaryDir folder;
    const QTemporaryDir other;
    const CertificateFiles files = certificateFilesIn(folder.path());
    readOrMakeCertificate(files);
    if (damage == u"no key") {
      QFile::remove(files.key);
    } else if (damage == u"foreign key") {
      overwrite(files.key, readOrMakeCertificate(certificateFilesIn(other.path())).key);
    } else if (damage == u"locked key") {
      overwrite(files.key, lockedKey);
    } else {
      overwrite(damage.endsWith(u"key") ? files.key : files.certificate, damage.startsWith(u"empty") ? "" : "rubbish");
    }
    const QString text = failure([&] { readOrMakeCertificate(files); });
    QVERIFY2(text.contains(reason) && text.contains(folder.path()), qPrintable(text));
  }

  void commandLine_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::newRow("nothing") << QStringList() << true;
    QTest::newRow("limits") << QStringList{"--idle-hours", "2", "--session-days", "1"} << true;
    QTest::newRow("own certificate") << QStringList{"--certificate", "c", "--key", "k"} << true;
    QTest::newRow("a certificate without its key") << QStringList{"--certificate", "c"} << false;
    QTest::newRow("encrypted and not") << QStringList{"--tls", "--plaintext"} << false;
    QTest::newRow("no hours") << QStringList{"--idle-hours", "0"} << false;
    QTest::newRow("hours without end") << QStringList{"--idle-hours", "2000000000"} << false;
    QTest::newRow("days that are no number") << QStringList{"--session-days", "-1"} << false;
    QTest::newRow("port beyond") << QStringList{"--port", "70000"} << false;
  }
  void commandLine()
  {
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    ServerOptions options;
    const QString text = failure([&] { options = serveOptions(arguments); });
    QVERIFY2(text.isEmpty() == valid, qPrintable(text));
    if (arguments.contains(QStringLiteral("--idle-hours")) && valid) {
      QCOMPARE(options.sessions.idleSeconds, 7200);
      QCOMPARE(options.sessions.absoluteSeconds, 86400);
    }
  }
};

static RegisterTest<CertificateTest> certificateTest;

}  // namespace kalvor::testing

#include "certificate_test.moc"
