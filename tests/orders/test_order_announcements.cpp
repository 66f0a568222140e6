// A saved order and a paid one are confirmed in the main window's status bar.
#include "orders/new_order_window.h"
#include "orders/order_commands.h"
#include "orders/order_registration.h"
#include "orders/order_report_window.h"
#include "shell/session.h"
#include "store/sql_values.h"
#include "support/builders.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

using namespace orders;
using testing::child;
using testing::click;
using testing::ModalAnswer;
using testing::TestEnvironment;

// Each private slot is one Qt Test case, run in declaration order by QTEST_MAIN; a slot ending in
// _data supplies the rows for the test of the same name without that suffix.
class TestOrderAnnouncements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savedOrderIsAnnounced();
    void paymentIsAnnouncedOnlyWhenPaid_data();
    void paymentIsAnnouncedOnlyWhenPaid();
};

void TestOrderAnnouncements::savedOrderIsAnnounced() {
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    // An order numbered 41 already exists, so the order typed below gets the next number, 42,
    // which the status bar must name, and the table then holds two rows.
    builders::registeredOrder(*db, builders::completeOrder(), 41); // no start number asked
    QMainWindow program;
    // Answers the modal new-order window when it opens: every field is filled from the same
    // complete order and btnRec is pressed; seen counts how often the window appeared, so a window
    // that never opened fails the first check.
    ModalAnswer<TsrPor> typed([](TsrPor* w) {
        const NewOrder o = builders::completeOrder();
        child<QLineEdit>(*w, "eClientName")->setText(o.clientName);
        child<QLineEdit>(*w, "eClientAdres")->setText(o.clientAdres);
        child<QLineEdit>(*w, "eClientPhone")->setText(o.clientPhone);
        child<QComboBox>(*w, "eMarka")->setEditText(o.marka);
        child<QComboBox>(*w, "eModels")->setEditText(o.model);
        child<QLineEdit>(*w, "eYear")->setText(o.year);
        child<QLineEdit>(*w, "eRegNo")->setText(o.regNo);
        child<QLineEdit>(*w, "eKM")->setText(o.km);
        child<QPlainTextEdit>(*w, "eDefect")->setPlainText(o.defect);
        click(*w, "btnRec");
        if (w->isVisible())
            w->reject(); // refused: the test fails below rather than waiting
    });
    // Returns only after the modal window has been answered and closed, so the checks below see
    // the saved state.
    openNewOrder(&program, *db, session);
    QCOMPARE(typed.seen, 1);
    QCOMPARE(db->scalar("SELECT count(*) FROM porychka").toInt(), 2);
    QCOMPARE(program.statusBar()->currentMessage(), QStringLiteral("Поръчка № 42 е записана."));
}

void TestOrderAnnouncements::paymentIsAnnouncedOnlyWhenPaid_data() {
    QTest::addColumn<bool>("pay");
    QTest::newRow("paid") << true;
    QTest::newRow("closed without paying") << false;
}

void TestOrderAnnouncements::paymentIsAnnouncedOnlyWhenPaid() {
    QFETCH(bool, pay);
    TestEnvironment env;
    auto db = env.newDatabase();
    shell::Session session = builders::session(*db);
    // Order 5 gets one priced labour line with a technician and is then made ready, the state the
    // payment command works on before it shows the report window.
    builders::registeredOrder(*db, builders::completeOrder(), 5);
    const qint64 technician = builders::employee(*db);
    builders::labourLine(*db, 5,
                         {.clientPrice = 30, .technicianAmount = 12, .technician = technician});
    builders::makeReady(*db, 5);
    QMainWindow program;
    // pay is captured by value; in the unpaid row the window is closed by reject alone, so no
    // payment may be written and no message shown.
    ModalAnswer<TfrmOtchet> window([pay](TfrmOtchet* w) {
        if (pay)
            click(*w, "btnPay");
        if (w->isVisible())
            w->reject();
    });
    runOrderCommand(&program, *db, session, OrderMode::Payment, 5);
    QCOMPARE(window.seen, 1);
    // The payed column is read through boolFromDb, so the check does not depend on how the flag is
    // stored.
    QCOMPARE(store::boolFromDb(db->scalar("SELECT payed FROM porychka WHERE idPor = 5")), pay);
    // An empty QString means the command left the status bar untouched.
    QCOMPARE(program.statusBar()->currentMessage(),
             pay ? QStringLiteral("Поръчка № 5 е платена.") : QString());
}

QTEST_MAIN(TestOrderAnnouncements)
#include "test_order_announcements.moc"
