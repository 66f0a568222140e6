#include "app/about_box.h"
#include "app/program_start.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QTest>

namespace {

QByteArray sourceFile(const QString& name) {
    QFile file(QStringLiteral(WORKSHOP_SOURCE_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// The program's windows carry its icon and name the menu entry that starts them, so that the
// desktop shows them under the entry's icon.
class TestDesktopIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsCarryTheIconAndNameTheMenuEntry() {
        app::setUpDesktopIdentity();
        const QIcon icon = QApplication::windowIcon();
        const QList<QSize> sizes = icon.availableSizes();
        for (int size : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
        QVERIFY(!icon.pixmap(QSize(48, 48)).toImage().isNull());

        // The entry the package installs under that name starts this program.
        const QString entry = QStringLiteral(WORKSHOP_SOURCE_DIR "/packaging/") +
                              QGuiApplication::desktopFileName() + QStringLiteral(".desktop");
        QFile file(entry);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(entry));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("\nExec=workshop\n"));
        QVERIFY(text.contains("\nIcon=" + QGuiApplication::desktopFileName().toUtf8() + "\n"));
    }

    // The program is GPL-3.0-or-later, and says so wherever a user or a distribution looks:
    // the licence's text beside the sources, the package's copyright, the software centre's
    // metadata and the about box.
    void everyPlaceStatesTheSameLicence() {
        const QByteArray licence = sourceFile(QStringLiteral("LICENSE"));
        QVERIFY2(licence.contains("GNU GENERAL PUBLIC LICENSE\n                       Version 3, "
                                  "29 June 2007"),
                 "LICENSE is not the GPL version 3");
        QVERIFY(licence.contains("END OF TERMS AND CONDITIONS")); // the whole text, not a notice

        const QByteArray copyright = sourceFile(QStringLiteral("packaging/copyright"));
        QVERIFY(copyright.startsWith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
        QVERIFY(copyright.contains("\nFiles: *\n"));
        QVERIFY(copyright.contains("\nLicense: GPL-3+\n"));
        QVERIFY(copyright.contains("either version 3 of the License, or (at your option)"));
        QVERIFY(copyright.contains("/usr/share/common-licenses/GPL-3"));

        const QByteArray metadata =
            sourceFile(QStringLiteral("packaging/") + QGuiApplication::desktopFileName() +
                       QStringLiteral(".metainfo.xml"));
        QVERIFY(metadata.contains("<project_license>GPL-3.0-or-later</project_license>"));

        QVERIFY(sourceFile(QStringLiteral("README.md")).contains("GPL-3.0-or-later"));

        TsrAbout about;
        const auto* label = about.findChild<QLabel*>(QStringLiteral("lbLicence"));
        QVERIFY(label);
        QVERIFY2(label->text().contains(QStringLiteral("GPL-3.0-or-later")),
                 qPrintable(label->text()));
        QVERIFY(label->text().contains(QStringLiteral("версия 3 или по-нова")));
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestDesktopIdentity)
#include "test_desktop_identity.moc"
