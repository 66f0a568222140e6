/*
 * Qt Test suite that drives the warranty settlements window, its settlement dialog and the order
 * register's claim dialog against a fresh database per test. Claims builds the shared data and
 * Window opens the settlements window on it with a fixed clock. Every modal dialog goes through
 * the environment's responder: its modalRunner types into and clicks the open dialog and returns
 * the result. The responder also records shown texts and questions and answers questions from the
 * queued answers.
 */
#include "orders/order_register_window.h"
#include "orders/warranty_claim_dialog.h"
#include "orders/warranty_settlement_dialog.h"
#include "orders/warranty_settlements.h"
#include "orders/warranty_settlements_window.h"
#include "shell/business_settings.h"
#include "shell/session.h"
#include "store/ledger_balances.h"
#include "support/builders.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace orders;
using testing::child;
using testing::count;
using testing::TestEnvironment;

namespace {

// Fixed clock handed to the window, so date limits do not depend on the real day; test one relies
// on dates after 14 April being clamped back to it.
const QDateTime kNow(QDate(2026, 4, 14), QTime(11, 30));

// A warranty order 7 of the giver, reported ready: parts bought for 50.00, labour for which its
// technician (40%) was credited 30.00.
qint64 readyWarrantyOrder(store::Database& db, qint64 idPor = 7) {
    builders::order(db, {.id = idPor, .type = kWarrantyOrderType});
    // Two pieces bought at 25 give the 50.00 parts cost that the claim dialog later shows as
    // "50,00".
    const qint64 part =
        builders::part(db, {.name = QString("Филтър %1").arg(idPor), .amount = 4, .inPrice = 25});
    builders::partLine(db, idPor, {.part = part, .amount = 2, .price = 0});
    // Looks the technician up by name first, so building order 8 after order 7 reuses the same
    // clerk instead of adding a second one.
    const QVariant known = db.scalar("SELECT id FROM clerks WHERE Name = 'Петър'");
    const qint64 technician = known.isNull()
                                  ? builders::employee(db, {.name = "Петър", .percent = 40})
                                  : known.toLongLong();
    // Client price 0 with a technician amount of 30 is where the 30.00 labour put up for
    // settlement comes from.
    builders::labourLine(db, idPor,
                         {.clientPrice = 0, .technicianAmount = 30, .technician = technician});
    builders::makeReady(db, idPor);
    return idPor;
}

// Fixture for the settlement tests. Members are built in declaration order, so env must come
// before db, which it creates.
struct Claims {
    TestEnvironment env;
    std::unique_ptr<store::Database> db = env.newDatabase();
    // Session id 3 is checked later as the UserID on the cash row written by a settlement.
    shell::Session session = builders::session(builders::allRights(), {.id = 3});
    qint64 giver = 0;
    qint64 open = 0;    // order 7
    qint64 settled = 0; // order 8

    Claims() {
        // A supplier that gives no warranty, so the giver combo is shown to list only the two
        // warranty givers.
        builders::supplier(*db, "Авто Части ООД"); // gives no warranty
        giver = builders::warrantyGiver(*db, "Гаранционен Център АД");
        builders::warrantyGiver(*db, "Втори гарант");
        // Both orders are put up to the first giver for 50 parts and 30 labour at kNow.
        open = putUpForSettlement(*db, {readyWarrantyOrder(*db, 7), giver, 50, 30}, kNow);
        settled = putUpForSettlement(*db, {readyWarrantyOrder(*db, 8), giver, 50, 30}, kNow);
        // Settling order 8 writes the one cash row that the confirmation test counts before its
        // own settlement is written.
        settleClaim(*db, {settled, 50, 30, 1}, kNow);
    }
};

struct Window {
    TfrmOtchWarr w;
    // The clock is set before show so the first listing already uses kNow.
    Window(Claims& c) : w(*c.db, c.session) {
        w.setNow(kNow);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("window not shown");
    }
    QComboBox* combo(const char* name) { return child<QComboBox>(w, name); }
    bool enabled(const char* name) { return child<QWidget>(w, name)->isEnabled(); }
    QTableView* grid() { return child<QTableView>(w, "Grid"); }
    // Scans every row for the ClaimId column value; a missing id leaves the selection unchanged.
    void selectClaim(qint64 id) {
        auto* model = grid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, ClaimId).data().toLongLong() == id)
                grid()->selectRow(row);
        }
    }
};

// setText alone does not emit textEdited, so it is emitted by hand to look like user typing to the
// dialog.
void typeIn(QDialog& d, const char* field, const QString& text) {
    child<QLineEdit>(d, field)->setText(text);
    emit child<QLineEdit>(d, field)->textEdited(text);
}

} // namespace

class TestWarrantySettlementsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensOnTheOpenClaimsOfTheFirstGiver();
    void differenceIsSettledOnlyWhenConfirmed();
    void badAmountsKeepTheDialogOpen_data();
    void badAmountsKeepTheDialogOpen();
    void claimSettledElsewhereMeanwhile();
    void printAndExportTheList();
    void orderRegisterPutsAnOrderUp();
    void orderRegisterWithoutWarrantyGivers();
};

// Filter entries by index: 0 lists open claims, 1 lists claims settled within date1..date2, 2
// lists every claim.
void TestWarrantySettlementsWindow::opensOnTheOpenClaimsOfTheFirstGiver() {
    Claims c;
    Window win(c);
    QCOMPARE(win.combo("cmbGarant")->count(), 2);
    QCOMPARE(win.combo("cmbGarant")->itemText(0), QString("Гаранционен Център АД"));
    QCOMPARE(win.combo("cmbGarant")->itemText(1), QString("Втори гарант"));
    // The default filter lists only open claims, so only order 7's claim is listed and becomes
    // current.
    QCOMPARE(win.combo("cmbFilt")->currentText(), QString("Неотчетени гаранции"));
    QVERIFY(!win.enabled("date1"));
    QVERIFY(!win.enabled("date2"));
    QCOMPARE(win.w.listedClaims(), 1);
    QCOMPARE(win.w.currentClaimId(), std::optional<qint64>(c.open));
    QVERIFY(win.enabled("btnShowOtchet"));
    // Button1 reloads the list; it is enabled only after a filter or giver changes and disabled
    // again once clicked.
    QVERIFY(!win.enabled("Button1"));

    // The settled claim is listed with every other, and cannot be settled again.
    win.combo("cmbFilt")->setCurrentIndex(2);
    QVERIFY(win.enabled("Button1"));
    testing::click(win.w, "Button1");
    QVERIFY(!win.enabled("Button1"));
    QCOMPARE(win.w.listedClaims(), 2);
    win.selectClaim(c.settled);
    QVERIFY(!win.enabled("btnShowOtchet"));
    win.selectClaim(c.open);
    QVERIFY(win.enabled("btnShowOtchet"));

    // Settled in a period: the period fields are for this entry only.
    win.combo("cmbFilt")->setCurrentIndex(1);
    QVERIFY(win.enabled("date1"));
    // Order 8 was settled on 14 April, so a period ending on the 13th lists nothing.
    child<QDateEdit>(win.w, "date2")->setDate(QDate(2026, 4, 13));
    testing::click(win.w, "Button1");
    QCOMPARE(win.w.listedClaims(), 0);
    QVERIFY(!win.enabled("btnShowOtchet"));
    // A date after today is today.
    child<QDateEdit>(win.w, "date2")->setDate(QDate(2026, 4, 20));
    QCOMPARE(child<QDateEdit>(win.w, "date2")->date(), kNow.date());
    testing::click(win.w, "Button1");
    QCOMPARE(win.w.listedClaims(), 1);
    QVERIFY(!win.enabled("btnShowOtchet"));

    // The second giver has no claims, so reloading for it lists none.
    win.combo("cmbGarant")->setCurrentIndex(1);
    QVERIFY(win.enabled("Button1"));
    testing::click(win.w, "Button1");
    QCOMPARE(win.w.listedClaims(), 0);
}

void TestWarrantySettlementsWindow::differenceIsSettledOnlyWhenConfirmed() {
    Claims c;
    Window win(c);
    int shown = 0;
    QStringList seen;
    // Returns -1 on any failed check inside the dialog so that the settlement is not accepted and
    // the outer checks fail.
    c.env.responder().modalRunner = [&](QDialog& dialog) {
        ++shown;
        auto* d = qobject_cast<TfrmAddWarr*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        auto text = [d](const char* name) { return child<QLineEdit>(*d, name)->text(); };
        // The expected figures are 50,00 and 30,00, their sum 80,00, and a typed total that starts
        // at 0,00.
        seen << text("sPart") << text("sTrud") << text("sAll") << text("oAll");
        typeIn(*d, "oPart", "45");
        d->partsOrLabourLeft();
        typeIn(*d, "oTrud", "20");
        // Leaving parts or labour refreshes the total: 45 + 20 gives 65,00.
        d->partsOrLabourLeft();
        seen << text("oAll");
        // A total typed and left: the labour is what remains after the parts.
        typeIn(*d, "oAll", "70");
        // Leaving a total recomputes labour as total minus parts: 70 - 45 gives 25,00.
        d->totalLeft();
        seen << text("oTrud");
        // Recording takes this total even though the field was not left, so labour is saved as 65
        // - 45 = 20, not the 25 shown.
        typeIn(*d, "oAll", "65,00"); // recorded without leaving the field
        // 65 differs from the expected 80, so a question follows; the first answer is No, the
        // second Yes, giving two identical questions.
        c.env.responder().answers.enqueue(false);
        testing::click(*d, "btnRec");
        // No keeps the dialog open with nothing written.
        if (d->result() == QDialog::Accepted || count(*c.db, "SELECT count(*) FROM kasa") != 1)
            return -1;
        c.env.responder().answers.enqueue(true);
        testing::click(*d, "btnRec");
        return d->result();
    };
    testing::click(win.w, "btnShowOtchet");
    QCOMPARE(shown, 1);
    QCOMPARE(seen, (QStringList{"50,00", "30,00", "80,00", "0,00", "65,00", "25,00"}));
    QCOMPARE(
        c.env.responder().questions,
        QStringList(2, "Сумата на отчета е различна от очакваната!\nЖелаете ли да продължите?"));
    const auto claim = loadClaim(*c.db, c.open);
    QVERIFY(claim->ready);
    QCOMPARE(claim->acceptedParts, 45.0);
    QCOMPARE(claim->acceptedLabour, 20.0);
    QCOMPARE(c.db->scalar("SELECT UserID FROM kasa WHERE Suma = 65").toInt(), 3);
    // The giver's balance returns to zero even though only 65 of the 80 put up was received.
    QCOMPARE(store::supplierBalances(*c.db, c.giver).leva, 0.0);
    QCOMPARE(c.db->scalar("SELECT suma FROM paymClerks WHERE notes = 'Корекция гаранционна "
                          "поръчка'")
                 .toDouble(),
             -22.0);
    // Settled: no longer among the open claims.
    QCOMPARE(win.w.listedClaims(), 0);
    QVERIFY(!win.enabled("btnShowOtchet"));
    QVERIFY(warrantyProblems(*c.db).isEmpty());
}

// The first two rows are refused without any message text; the last two show the given message.
void TestWarrantySettlementsWindow::badAmountsKeepTheDialogOpen_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("negative parts") << "oPart"
                                    << "-5" << QString();
    QTest::newRow("total below the parts") << "oAll"
                                           << "10" << QString();
    QTest::newRow("letters") << "oTrud"
                             << "abc"
                             << "Въведете сума в лева, например 125,50!";
    QTest::newRow("beyond the ceiling") << "oPart"
                                        << "2 000 000"
                                        << "Сумата трябва да е между 0 и 1 000 000 лв.!";
}

void TestWarrantySettlementsWindow::badAmountsKeepTheDialogOpen() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Claims c;
    Window win(c);
    const auto before = testing::rows(*c.db, "SELECT * FROM kasa");
    c.env.responder().modalRunner = [&](QDialog& dialog) {
        auto* d = qobject_cast<TfrmAddWarr*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        // Valid amounts are entered first, so only the bad field below can be the reason for the
        // refusal.
        typeIn(*d, "oPart", "50");
        typeIn(*d, "oTrud", "30");
        d->partsOrLabourLeft();
        typeIn(*d, field.toLatin1().constData(), typed);
        // Two Yes answers are queued so that a difference question, if one were asked, would let
        // the write go through; the checks below expect none to be asked.
        c.env.responder().answers << true << true;
        testing::click(*d, "btnRec");
        const int result = d->result();
        testing::click(*d, "btnCancel");
        // If recording was accepted that result is returned; otherwise Cancel closes the dialog
        // and its result is returned.
        return result == QDialog::Accepted ? result : d->result();
    };
    testing::click(win.w, "btnShowOtchet");
    QCOMPARE(c.env.responder().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(c.env.responder().questions.isEmpty());
    QVERIFY(!loadClaim(*c.db, c.open)->ready);
    QCOMPARE(testing::rows(*c.db, "SELECT * FROM kasa"), before);
    QVERIFY(win.enabled("btnShowOtchet"));
}

void TestWarrantySettlementsWindow::claimSettledElsewhereMeanwhile() {
    Claims c;
    // A second connection to the same database, used to change the claim while the dialog is open.
    auto other = c.env.otherWorkstation();
    Window win(c);
    c.env.responder().modalRunner = [&](QDialog& dialog) {
        auto* d = qobject_cast<TfrmAddWarr*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        // While the user types, another workstation settles the same claim.
        settleClaim(*other, {c.open, 50, 30, 2}, kNow);
        typeIn(*d, "oPart", "50");
        typeIn(*d, "oTrud", "30");
        testing::click(*d, "btnRec");
        return d->result();
    };
    testing::click(win.w, "btnShowOtchet");
    // Recording a claim that another connection has already settled shows this message and writes
    // nothing, so only the other connection's cash row carries the order 7 note.
    QCOMPARE(c.env.responder().texts(), QStringList{"Гаранцията по поръчка №7 вече е отчетена!"});
    QCOMPARE(count(*c.db, "SELECT count(*) FROM kasa WHERE Notes = 'Отчет гаранционна поръчка "
                          "No7'"),
             1);
    QCOMPARE(win.w.listedClaims(), 0);
    QVERIFY(warrantyProblems(*c.db).isEmpty());
}

void TestWarrantySettlementsWindow::printAndExportTheList() {
    Claims c;
    Window win(c);
    const QString path = c.env.path("claims.xlsx");
    // Supplies the file name that the save dialog will return.
    c.env.responder().fileNames.enqueue(path);
    testing::click(win.w, "BitBtn2");
    // The first name proposed to the save dialog ends with the export's default file name.
    QVERIFY(c.env.responder().proposedPaths.value(0).endsWith("Warranties.xlsx"));
    const QByteArray sheet = testing::unzipped(path, "xl/sharedStrings.xml");
    // The exported sheet's shared strings hold the column header checked here.
    QVERIFY(sheet.contains("Разлика"));
    // An empty list prints and exports nothing.
    win.combo("cmbGarant")->setCurrentIndex(1);
    testing::click(win.w, "Button1");
    QVERIFY(!win.enabled("BitBtn1"));
    QVERIFY(!win.enabled("BitBtn2"));
}

void TestWarrantySettlementsWindow::orderRegisterPutsAnOrderUp() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 giver = builders::warrantyGiver(*db);
    readyWarrantyOrder(*db, 7);
    // A ready order of type 0 is not a warranty order, so the claim action stays disabled for it.
    builders::order(*db, {.id = 9, .ready = true, .type = 0}); // a repair the client pays
    const auto session = builders::session();
    const auto settings = shell::BusinessSettings::load(*db);
    TfrmSprPor reg(*db, session, settings);
    reg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reg));
    auto find = [&](const char* number) {
        child<QLineEdit>(reg, "ePorNo")->setText(number);
        testing::click(reg, "BitBtn2");
    };
    find("9");
    QVERIFY(!child<QAction>(reg, "mnWarrClaim")->isEnabled());
    find("7");
    QVERIFY(child<QAction>(reg, "mnWarrClaim")->isEnabled());
    QVERIFY(child<QAction>(reg, "popWarrClaim")->isEnabled());

    env.responder().modalRunner = [&](QDialog& dialog) {
        auto* d = qobject_cast<TfrmNewWarr*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        // The claim dialog must preselect the order's giver and show its 50,00 parts and 30,00
        // labour.
        if (child<QComboBox>(*d, "cmbGarant")->currentData().toLongLong() != giver ||
            child<QLineEdit>(*d, "eParts")->text() != "50,00" ||
            child<QLineEdit>(*d, "eTrud")->text() != "30,00")
            return -1;
        child<QLineEdit>(*d, "eTrud")->setText("abc");
        // Letters in labour show the amount message once and keep the dialog open; 35,50 is then
        // accepted.
        testing::click(*d, "btnRec"); // refused: stays open
        child<QLineEdit>(*d, "eTrud")->setText("35,50");
        testing::click(*d, "btnRec");
        return d->result();
    };
    child<QAction>(reg, "mnWarrClaim")->trigger();
    QCOMPARE(env.responder().texts(), QStringList{"Въведете сума в лева, например 125,50!"});
    const auto claim = claimOfOrder(*db, 7);
    QVERIFY(claim);
    QCOMPARE(claim->giverId, giver);
    QCOMPARE(claim->parts, 50.0);
    QCOMPARE(claim->labour, 35.5);
    // Putting the claim up charges the giver 50 + 35.5, so its balance becomes -85.5.
    QCOMPARE(store::supplierBalances(*db, giver).leva, -85.5);
    QVERIFY(!child<QAction>(reg, "mnWarrClaim")->isEnabled());
    // The order cannot go back to work now.
    QVERIFY(child<QPushButton>(reg, "btnRestore")->isEnabled());
    // Earlier texts are cleared so that the check below sees only the message from the restore
    // click.
    env.responder().clear();
    // Restore stays enabled but refuses on click with the claimed-order message.
    testing::click(reg, "btnRestore");
    QCOMPARE(env.responder().texts(), QStringList{orders::claimedOrderText(7)});
    QVERIFY(warrantyProblems(*db).isEmpty());
}

// With only a plain supplier and no warranty giver, the claim action shows a message instead of
// the dialog and writes no claim row.
void TestWarrantySettlementsWindow::orderRegisterWithoutWarrantyGivers() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::supplier(*db);
    readyWarrantyOrder(*db, 7);
    const auto session = builders::session();
    const auto settings = shell::BusinessSettings::load(*db);
    TfrmSprPor reg(*db, session, settings);
    reg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reg));
    child<QLineEdit>(reg, "ePorNo")->setText("7");
    testing::click(reg, "BitBtn2");
    int shown = 0;
    env.responder().modalRunner = [&](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    };
    child<QAction>(reg, "mnWarrClaim")->trigger();
    QCOMPARE(shown, 0);
    QCOMPARE(env.responder().texts(), QStringList{noWarrantyGiversText()});
    QCOMPARE(count(*db, "SELECT count(*) FROM otchet_warranties"), 0);
}

// Builds the application and runs every private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWarrantySettlementsWindow)
#include "test_warranty_settlements_window.moc"
