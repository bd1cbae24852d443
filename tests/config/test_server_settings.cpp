/*
 * Checks ServerSettings::isAcceptable against a table of addresses. Qt Test calls the test
 * function once for each row its _data function adds, and the row's flag is the answer the check
 * must give.
 */
#include "config/server_settings.h"

#include <QTest>

class TestServerSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Plain HTTP is accepted only for this machine's own addresses, exactly as written.
    void onlyThisMachineTakesPlainHttp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("https anywhere") << "https://api.example.org" << true;
        QTest::newRow("localhost") << "http://localhost:8080" << true;
        QTest::newRow("LOCALHOST") << "http://LOCALHOST" << true;
        QTest::newRow("IPv4 loopback") << "http://127.0.0.1:9" << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]:9" << true;
        QTest::newRow("IPv6 loopback written out") << "http://[0:0:0:0:0:0:0:1]" << true;
        QTest::newRow("another loopback number") << "http://127.0.0.2" << false;
        QTest::newRow("IPv4 mapped in IPv6") << "http://[::ffff:127.0.0.1]" << false;
        QTest::newRow("local network") << "http://192.168.1.10" << false;
        QTest::newRow("a name") << "http://example.org" << false;
        // The host has to match as a whole: a prefix test would accept this one.
        QTest::newRow("a name that starts like localhost") << "http://localhost.example.org" << false;
        QTest::newRow("no host") << "http://" << false;
        // A loopback host does not make up for a scheme that is neither https nor http.
        QTest::newRow("another scheme") << "ftp://127.0.0.1" << false;
    }

    void onlyThisMachineTakesPlainHttp()
    {
        QFETCH(QString, address);
        QFETCH(bool, acceptable);
        QCOMPARE(ServerSettings::isAcceptable(QUrl(address)), acceptable);
    }
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "test_server_settings.moc"
