/*
 * Qt Test cases for the help window. One data-driven test opens a topic for a fresh owner widget,
 * checks that the browser named helpText shows an expected phrase, and checks that hasHelpTopic
 * agrees with whether the no-help text was shown. The other checks that showTopic reuses one
 * window per owner and switches its topic on each call, and that a clicked "topic:" link moves
 * that same window to the linked page.
 */
#include "shell/help_pages.h"
#include "shell/help_window.h"
#include "support/test_environment.h"

#include <QTest>
#include <QTextBrowser>
#include <QUrl>

class TestHelpWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void topicsShowTheirPageOrSayThereIsNone_data();
    void topicsShowTheirPageOrSayThereIsNone();
    void oneWindowPerOwnerFollowsLinks();
};

void TestHelpWindow::topicsShowTheirPageOrSayThereIsNone_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("expected");
    QTest::newRow("program") << "Предназначение_и_функции_на_програмата"
                             << "Предназначение и функции на програмата";
    QTest::newRow("login") << "ИмеПарола"
                           << "Име и парола";
    QTest::newRow("own data") << "Собствени_данни"
                              << "БУЛСТАТ";
    QTest::newRow("delivery report") << "СправкаДоставки"
                                     << "ограничите справката до един доставчик";
    QTest::newRow("sales report") << "СправкаПродажби"
                                  << "приема обратно цялото или част от количеството";
    // Names that are not known topics, including one close to a real topic but spelled
    // differently, get the no-help page rather than a failure.
    QTest::newRow("missing") << "НяматакаваТема"
                             << "Няма помощ за тази тема";
    QTest::newRow("other case") << "именапарола"
                                << "Няма помощ за тази тема";
}

void TestHelpWindow::topicsShowTheirPageOrSayThereIsNone() {
    QFETCH(QString, topic);
    QFETCH(QString, expected);
    testing::TestEnvironment env;
    QWidget owner;
    shell::HelpWindow* window = shell::HelpWindow::showTopic(&owner, topic);
    QVERIFY(window->isVisible());
    const QString text = window->findChild<QTextBrowser*>("helpText")->toPlainText();
    QVERIFY2(text.contains(expected), qPrintable(text));
    // The lookup and the window must agree: hasHelpTopic is true exactly for the rows whose
    // expected text is not the no-help message.
    QCOMPARE(shell::hasHelpTopic(topic), expected != "Няма помощ за тази тема");
}

void TestHelpWindow::oneWindowPerOwnerFollowsLinks() {
    testing::TestEnvironment env;
    QWidget owner;
    shell::HelpWindow* first = shell::HelpWindow::showTopic(&owner, shell::kHelpProgram);
    shell::HelpWindow* second = shell::HelpWindow::showTopic(&owner, shell::kHelpLogin);
    QCOMPARE(first, second);
    QCOMPARE(second->topic(), shell::kHelpLogin);
    auto* browser = second->findChild<QTextBrowser*>("helpText");
    // The owner's window is moved back to the program page before the click, so the check below
    // shows that the link, not the last showTopic call, decides the page.
    shell::HelpWindow::showTopic(&owner, shell::kHelpProgram);
    // The signal is emitted directly, as the browser would on a click; the window must take the
    // topic name after the "topic:" scheme and refill the same browser with that page.
    emit browser->anchorClicked(QUrl("topic:" + shell::kHelpOwnData));
    QCOMPARE(second->topic(), shell::kHelpOwnData);
    QVERIFY(browser->toPlainText().contains("БУЛСТАТ"));
}

QTEST_MAIN(TestHelpWindow)
#include "test_help_window.moc"
