#include "app/program_start.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTest>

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
};

QTEST_MAIN(TestDesktopIdentity)
#include "test_desktop_identity.moc"
