#include "shell/document_templates.h"
#include "shell/help_pages.h"
#include "shell/shipped_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// An installed program reads the templates and help pages installed beside it, under whatever
// prefix it was installed; without them it falls back to its built-in copies.
class TestShippedFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installedFilesAreFoundFromTheProgramsFolder_data() {
        QTest::addColumn<QStringList>("made");  // folders made under the prefix
        QTest::addColumn<QString>("data");      // the data folder found, "" for none
        QTest::addColumn<QString>("templates"); // where templates are read
        QTest::newRow("installed")
            << QStringList{"bin", "share/workshop/templates", "share/workshop/help"}
            << "share/workshop"
            << "share/workshop/templates";
        QTest::newRow("help only installed")
            << QStringList{"bin", "share/workshop/help"} << "share/workshop"
            << ":/templates";
        QTest::newRow("build folder") << QStringList{"bin"} << ""
                                      << ":/templates";
    }

    void installedFilesAreFoundFromTheProgramsFolder() {
        QFETCH(QStringList, made);
        QFETCH(QString, data);
        QFETCH(QString, templates);
        QTemporaryDir prefix;
        for (const QString& folder : made)
            QVERIFY(QDir(prefix.path()).mkpath(folder));
        const QString bin = prefix.filePath("bin");
        auto under = [&](const QString& relative) {
            return relative.startsWith(':') ? relative : QDir::cleanPath(prefix.filePath(relative));
        };
        const QString found = shell::installedDataFolder(bin);
        QCOMPARE(found, data.isEmpty() ? QString() : under(data));
        QCOMPARE(shell::shippedFolder("templates", found), under(templates));
        // The program's own folder in a build holds no installed files.
        QCOMPARE(shell::installedDataFolder(QString()), QString());
    }

    void builtInCopiesHoldEveryTemplateAndPage() {
        // This test runs from the build folder: it reads what is built into the program.
        QCOMPARE(shell::installedDataFolder(), QString());
        for (const QString& name : shell::shippedTemplateNames()) {
            QFile file(shell::shippedTemplatePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            QVERIFY2(file.size() > 100, qPrintable(name));
        }
        const QDir sourceHelp(QStringLiteral(WORKSHOP_SOURCE_DIR "/help"));
        const QStringList pages = sourceHelp.entryList({"*.html"}, QDir::Files);
        QVERIFY(!pages.isEmpty());
        QCOMPARE(QDir(":/help").entryList({"*.html"}, QDir::Files), pages);
        QCOMPARE(shell::readHelpPages(":/help").size(), shell::helpTopics().size());
    }
};

QTEST_MAIN(TestShippedFiles)
#include "test_shipped_files.moc"
