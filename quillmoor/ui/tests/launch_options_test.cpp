#include "launch_options.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace quillmoor;

class LaunchOptionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << content.toStdString();
        return path;
    }

private slots:
    void fillsEveryOption() {
        const QString book = write("ads.xls", "x");
        const QString ad =
            write("ad.json", R"({"title": "Oak sofa", "price": "12.50", "sameAsCity": true,
                                               "category": "for sale / wanted", "subCategory": "furniture"})");
        const auto parsed = parseLaunchOptions(
            {"--home-page", "http://127.0.0.1:9/", "--ad", ad, "--workbook", book, "--sheet", "1",
             "--start-row", "2", "--city-column", "1", "--email-column", "3", "--start", "--auto",
             "--exit-when-done", "--no-splash"});
        QVERIFY(std::holds_alternative<LaunchOptions>(parsed));
        const auto& options = std::get<LaunchOptions>(parsed);
        QCOMPARE(options.homePage, QString("http://127.0.0.1:9/"));
        QCOMPARE(*options.ad->title, QString("Oak sofa"));
        QCOMPARE(*options.ad->price, QString("12.50"));
        QCOMPARE(*options.ad->sameAsCity, true);
        QVERIFY(!options.ad->body);
        QCOMPARE(*options.startRow, QString("2"));
        QVERIFY(options.start && options.autoPost && options.exitWhenDone && options.noSplash);
    }

    void refusesBadInput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString ad = write("bad.json", R"({"title": 5})");
        const QString notJson = write("not.json", "title: x");
        const QString unknownKey = write("key.json", R"({"titel": "x"})");
        const QString badFlag = write("flag.json", R"({"sameAsCity": "yes"})");
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << "unknown option --frobnicate";
        QTest::newRow("missing value") << QStringList{"--sheet"} << "--sheet needs a value";
        QTest::newRow("not a number")
            << QStringList{"--sheet", "two"} << "--sheet needs a whole number, not \"two\"";
        QTest::newRow("no workbook")
            << QStringList{"--workbook", "/no/such.xls"} << "no such workbook: /no/such.xls";
        QTest::newRow("file home page")
            << QStringList{"--home-page", "file:///etc/passwd"}
            << "--home-page needs an http or https address, not \"file:///etc/passwd\"";
        QTest::newRow("unreadable ad")
            << QStringList{"--ad", "/no/ad.json"} << "cannot read the ad file";
        QTest::newRow("wrong type") << QStringList{"--ad", ad} << "\"title\" must be a string";
        QTest::newRow("not json") << QStringList{"--ad", notJson} << "is not a JSON object";
        QTest::newRow("unknown key") << QStringList{"--ad", unknownKey} << "unknown key \"titel\"";
        QTest::newRow("flag type")
            << QStringList{"--ad", badFlag} << "\"sameAsCity\" must be true or false";
        QTest::newRow("exit without auto")
            << QStringList{"--exit-when-done"} << "--exit-when-done goes with --auto";
    }

    void refusesBadInput() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const auto parsed = parseLaunchOptions(arguments);
        QVERIFY(std::holds_alternative<LaunchError>(parsed));
        QVERIFY2(std::get<LaunchError>(parsed).message.contains(message),
                 qPrintable(std::get<LaunchError>(parsed).message));
    }

    void helpIsNotAnError() {
        QVERIFY(std::holds_alternative<HelpRequested>(parseLaunchOptions({"--help"})));
    }
};

QTEST_GUILESS_MAIN(LaunchOptionsTest)
#include "launch_options_test.moc"
