/*
 * Checks ui::announce, which shows a confirmation in the status bar of a main window reached by
 * going up the parents from a given widget. The tests expect it to skip a nested main window in
 * favour of the outermost one, and to return false when there is no main window or no widget.
 */
#include "ui/status_announce.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

class TestStatusAnnounce : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reachesTheOutermostMainWindow();
    void withoutAMainWindowNothingIsShown();
};

void TestStatusAnnounce::reachesTheOutermostMainWindow() {
    QMainWindow program;
    // A register that is a main window of its own, a dialog opened from it, a field inside.
    auto* registerWindow = new QMainWindow(&program);
    auto* dialog = new QDialog(registerWindow);
    auto* field = new QLineEdit(dialog);
    QVERIFY(ui::announce(field, QStringLiteral("Доставката е записана.")));
    QCOMPARE(program.statusBar()->currentMessage(), QStringLiteral("Доставката е записана."));
    // The inner main window never got a status bar, so the message went past it.
    QVERIFY(!registerWindow->findChild<QStatusBar*>());
    // The next confirmation replaces the last.
    QVERIFY(ui::announce(dialog, QStringLiteral("Плащането е записано.")));
    QCOMPARE(program.statusBar()->currentMessage(), QStringLiteral("Плащането е записано."));
}

void TestStatusAnnounce::withoutAMainWindowNothingIsShown() {
    QDialog alone;
    auto* field = new QLineEdit(&alone);
    // A dialog with no main window above it has nowhere to show the message.
    QVERIFY(!ui::announce(field, QStringLiteral("Записано.")));
    QVERIFY(!ui::announce(nullptr, QStringLiteral("Записано.")));
}

QTEST_MAIN(TestStatusAnnounce)
#include "test_status_announce.moc"
