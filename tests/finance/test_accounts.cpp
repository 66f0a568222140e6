/*
 * Qt Test cases for the supplier and client account windows and the finance calls behind them,
 * each run against a fresh database from TestEnvironment. Partners and debts are seeded through
 * the builders and post helpers. Entries are driven either through the window widgets, found by
 * object name, or through finance::recordAccountPayment and debtExceededBy directly. The
 * environment's responder supplies the answers to questions in order and records every message and
 * question shown. Most failure cases snapshot the money tables before acting and compare them
 * afterwards, to prove that nothing was written.
 */
#include "finance/accounts.h"
#include "finance/accounts_window.h"
#include "finance/finance_commands.h"
#include "shell/business_settings.h"
#include "shell/session.h"
#include "store/ledger.h"
#include "store/money.h"
#include "support/builders.h"
#include "support/pdf_reading.h"
#include "support/table_reading.h"
#include "support/test_environment.h"
#include "support/widget_access.h"
#include "ui/grid_data.h"
#include "ui/grid_printer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <memory>

using finance::AccountKind;
using namespace store;
using testing::child;
using testing::click;
using testing::TestEnvironment;

// Registers AccountKind with the meta-type system so that QTest::addColumn and QFETCH can carry it
// as a data column.
Q_DECLARE_METATYPE(finance::AccountKind)

namespace {

// Shared reason text for entries. The first test passes it padded with blanks and expects it
// stored without them.
const QString kReason = QStringLiteral("По фактура 125");

// A partner of the kind with an opening debt of `debt` leva recorded two months ago.
qint64 partnerWithDebt(Database& db, AccountKind kind, const QString& name, double debt) {
    // Dating the opening debt two months back keeps it out of the default month-to-date list,
    // while the balances still count it. This is why a freshly opened window lists only the
    // records of this month.
    const QDateTime longAgo = QDateTime::currentDateTime().addMonths(-2);
    if (kind == AccountKind::Suppliers) {
        const qint64 id = builders::supplier(db, name);
        // A zero debt posts nothing, so the partner starts with no ledger rows at all.
        if (debt != 0)
            postSupplierDebt(db, {debt, kLeva, QStringLiteral("Доставка"), int(id)}, longAgo);
        return id;
    }
    const qint64 id = builders::client(db, {.name = name});
    if (debt != 0)
        postClientDebt(db, {debt, kLeva, QStringLiteral("Поръчка"), int(id)}, longAgo);
    return id;
}

QString ledgerTable(AccountKind kind) {
    // Suppliers keep their ledger in "payments" and clients in "payClient". Queries that read a
    // partner's records pick the table through this helper.
    return kind == AccountKind::Suppliers ? "payments" : "payClient";
}

std::unique_ptr<AccountsWindow> openWindow(AccountKind kind, Database& db,
                                           const shell::Session& session) {
    // TsrTransact is the supplier window and TsrClientsDebt the client window. Both are used
    // through the AccountsWindow interface.
    if (kind == AccountKind::Suppliers)
        return std::make_unique<TsrTransact>(db, session);
    return std::make_unique<TsrClientsDebt>(db, session);
}

// Opens the entry panel, fills it in as a user would and presses "Запис".
void enter(AccountsWindow& w, int item, const QString& amount, const QString& reason,
           int currencyIndex = 0) {
    // The entry panel opens only through "btnTransact". The QVERIFY fails the test if the panel
    // did not appear.
    click(w, "btnTransact");
    QVERIFY(w.entryPanelShown());
    child<QComboBox>(w, "PayType")->setCurrentIndex(item);
    child<QLineEdit>(w, "eSuma")->setText(amount);
    child<QComboBox>(w, "eVal")->setCurrentIndex(currencyIndex);
    child<QLineEdit>(w, "eNote")->setText(reason);
    // Pressing "Запис" runs validation, then the confirmation question, then the write. The caller
    // must queue the answer in the responder beforehand.
    click(w, "btnRec");
}

QString field(AccountsWindow& w, const char* name) {
    return child<QLineEdit>(w, name)->text();
}

int gridRows(AccountsWindow& w) {
    // Counts the rows currently in the grid's model. It changes only when the window reloads, not
    // when an entry is written.
    return w.grid()->model()->rowCount();
}

// What the ledger tables and balances hold, to show that nothing changed.
QList<QVariantList> moneyTables(Database& db) {
    // Each table is ordered by id, and the balances by their key columns, so that two snapshots of
    // unchanged data compare equal row for row.
    QList<QVariantList> all = testing::rows(db, "SELECT * FROM payments ORDER BY id");
    all << testing::rows(db, "SELECT * FROM payClient ORDER BY id");
    all << testing::rows(db, "SELECT * FROM kasa ORDER BY id");
    // ledger_balances is included so that a change to a stored total with no new record still
    // shows up as a difference.
    all << testing::rows(db, "SELECT ledger, partner, idVal, total FROM ledger_balances "
                             "ORDER BY ledger, partner, idVal");
    return all;
}

} // namespace

// Each private slot is one test function. A slot with a matching _data slot runs once for each row
// that slot adds.
class TestAccounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entryPostsToAccountAndTill_data();
    void entryPostsToAccountAndTill();
    void listShowsThePeriodLatestFirstWhileBalancesIgnoreIt();
    void foreignDebtsStayPayableAfterTheSwitchToLeva_data();
    void foreignDebtsStayPayableAfterTheSwitchToLeva();
    void paymentElsewhereMeanwhileIsNotOverpaidUnasked();
    void openingChoosesTheFirstPartnerByName();
    void commandsOpenTheWindowsOrRefuse();
    void failureBetweenTheRecordsLeavesNeither_data();
    void failureBetweenTheRecordsLeavesNeither();
    void partnerRemovedElsewhereIsRefused_data();
    void partnerRemovedElsewhereIsRefused();
    void apostropheInThePartnerNameIsStoredAsTyped();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void amountFieldTakesOnlyAnAmount();
    void overpaymentIsAsked_data();
    void overpaymentIsAsked();
    void noConfirmationWritesNothing();
    void windowStaysOpenWhileAnEntryIsMade();
    void printCarriesPartnerPeriodAndBalances();
    void exportWritesAWorkbook_data();
    void exportWritesAWorkbook();
};

void TestAccounts::entryPostsToAccountAndTill_data() {
    QTest::addColumn<AccountKind>("kind");
    QTest::addColumn<int>("item");
    QTest::addColumn<double>("ledger");
    QTest::addColumn<double>("cash");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("balance");
    // One row for each direction and each kind, all starting from a debt of 1234.5. A supplier
    // payment writes -200 to the ledger and -200 to the till, giving a balance of 1234.5-200 = "1
    // 034,50". A client payment writes -200 to the ledger but +200 to the till, because money
    // comes in. The till note is a fixed text for the direction, followed by the partner name.
    QTest::newRow("we pay the supplier") << AccountKind::Suppliers << 0 << -200.0 << -200.0
                                         << "Плащане към доставчик - Авто Части ООД"
                                         << "1 034,50";
    QTest::newRow("the supplier hands us money") << AccountKind::Suppliers << 1 << 200.0 << 200.0
                                                 << "Получаване от доставчик - Авто Части ООД"
                                                 << "1 434,50";
    QTest::newRow("the client pays")
        << AccountKind::Clients << 0 << -200.0 << 200.0 << "Плащане от клиент - Авто Части ООД"
        << "1 034,50";
    QTest::newRow("we hand the client money")
        << AccountKind::Clients << 1 << 200.0 << -200.0 << "Изплащане на клиент - Авто Части ООД"
        << "1 434,50";
}

void TestAccounts::entryPostsToAccountAndTill() {
    QFETCH(AccountKind, kind);
    QFETCH(int, item);
    QFETCH(double, ledger);
    QFETCH(double, cash);
    QFETCH(QString, note);
    QFETCH(QString, balance);
    TestEnvironment env;
    auto db = env.newDatabase();
    // A debt of 1234.5 means the balance field first shows "1 234,50", with a blank thousands
    // separator and a decimal comma.
    const qint64 partner = partnerWithDebt(*db, kind, "Авто Части ООД", 1234.5);
    // Session id 5 is the user id expected later in the till row's UserID column.
    const shell::Session session = builders::session(*db, builders::allRights(), {.id = 5});
    // A record of this month, so that the list has something before the entry.
    if (kind == AccountKind::Suppliers)
        postSupplierDebt(*db, {0, kLeva, "Поправка", int(partner)});
    else
        postClientDebt(*db, {0, kLeva, "Поправка", int(partner)});
    // The window is opened after the zero record of this month exists, so the list holds exactly
    // that one row.
    auto w = openWindow(kind, *db, session);
    QCOMPARE(field(*w, "eBGN"), QString("1 234,50"));
    QCOMPARE(gridRows(*w), 1);

    // This answer is taken by the single confirmation question that the entry raises.
    env.responder().answers << true;
    enter(*w, item, "200", "  " + kReason + " ");
    // A normal entry asks only the confirmation question, with no overpayment question. The
    // payment of 200 is below the debt of 1234.5.
    QCOMPARE(env.responder().questions, QStringList{"Моля потвърдете транзакцията!"});
    QVERIFY(env.responder().messages.isEmpty());
    // A successful write closes the entry panel.
    QVERIFY(!w->entryPanelShown());

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString partnerColumn = kind == AccountKind::Suppliers ? "idDost" : "idName";
    const auto records =
        testing::rows(*db, QString("SELECT Suma, idVal, Notes, %1, Data FROM %2 ORDER BY id")
                               .arg(partnerColumn, ledgerTable(kind)));
    // Three ledger rows: the opening debt, the zero record of this month, and the new entry, which
    // comes last by id.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.last(), (QVariantList{ledger, 1, kReason, partner, today}));
    const auto till = testing::rows(*db, "SELECT Suma, idVal, Notes, UserID, Data FROM kasa");
    // Exactly one till row, carrying the till sign from the data row, the entering user's id and
    // today's date.
    QCOMPARE(till, (QList<QVariantList>{{cash, 1, note, 5, today}}));

    // The balances change at once; the list only when it is loaded again, latest first.
    QCOMPARE(field(*w, "eBGN"), balance);
    // accountBalances reads the stored total. For example, 1234.5 + (-200) = 1034.5 for a payment.
    QCOMPARE(finance::accountBalances(*db, kind, partner).leva, 1234.5 + ledger);
    // The grid still shows one row after the write, while the refresh button becomes enabled to
    // offer the reload.
    QCOMPARE(gridRows(*w), 1);
    QVERIFY(child<QPushButton>(*w, "btnRefresh")->isEnabled());
    click(*w, "btnRefresh");
    QCOMPARE(gridRows(*w), 2);
    const ui::GridData shown = ui::GridData::fromView(*w->grid());
    QCOMPARE(shown.rows[0][4].text, kReason);
    // In the grid, column 2 holds amounts added to the account and column 3 amounts taken off,
    // always shown as positive numbers. A ledger value of +200 therefore lands in column 2 and
    // leaves column 3 empty.
    QCOMPARE(shown.rows[0][ledger > 0 ? 2 : 3].text, QString("200,00"));
    QVERIFY(shown.rows[0][ledger > 0 ? 3 : 2].text.isEmpty());
    QCOMPARE(shown.rows[0][5].text, QString("лв."));
}

void TestAccounts::listShowsThePeriodLatestFirstWhileBalancesIgnoreIt() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 firm = builders::client(*db);
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const QDateTime morning(today, QTime(8, 0)), noon(today, QTime(12, 30));
    // The three-months-old 5000 falls outside the default period but still counts in the balance:
    // 5000 + 1234.5 - 34.5 = 6200 leva. The 80 in dollars is kept apart in its own balance field.
    postClientDebt(*db, {5000, kLeva, "Стара поръчка", int(firm)}, now.addMonths(-3));
    postClientDebt(*db, {1234.5, kLeva, "Сутрешна поръчка", int(firm)}, morning);
    postClientDebt(*db, {-34.5, kLeva, "Плащане", int(firm)}, noon);
    // Posted after the morning leva record with the same timestamp. This tests how ties in time
    // are ordered.
    postClientDebt(*db, {80, kUsd, "Поръчка в долари", int(firm)}, morning);
    const shell::Session session = builders::session(*db);
    TsrClientsDebt w(*db, session);

    QCOMPARE(field(w, "eBGN"), QString("6 200,00"));
    QCOMPARE(field(w, "eUSD"), QString("80,00"));
    QCOMPARE(field(w, "eEUR"), QString("0,00"));
    const ui::GridData shown = ui::GridData::fromView(*w.grid());
    QCOMPARE(shown.headers,
             (QStringList{"Дата", "Час", "Начислено", "Платено", "Основание", "Валута"}));
    QStringList notes;
    for (const auto& row : shown.rows)
        notes << row[4].text;
    // Only this period's records; the same moment keeps the order of entry, latest first.
    QCOMPARE(notes, (QStringList{"Плащане", "Поръчка в долари", "Сутрешна поръчка"}));
    // The -34.5 payment appears in the fourth column as a positive "34,50".
    QCOMPARE(shown.rows[0][3].text, QString("34,50"));
    QCOMPARE(shown.rows[2][2].text, QString("1 234,50"));
    QCOMPARE(shown.rows[2][0].text, today.toString("dd.MM.yyyy"));

    // A wider period shows the old record too; the balances stay what they are.
    auto* date1 = child<QDateEdit>(w, "date1");
    auto* refresh = child<QPushButton>(w, "btnRefresh");
    // The refresh button is enabled only while the shown filter differs from the last load, so it
    // starts disabled.
    QVERIFY(!refresh->isEnabled());
    date1->setDate(today.addMonths(-4));
    QVERIFY(refresh->isEnabled());
    click(w, "btnRefresh");
    // Moving the start four months back brings in the 5000 record: 3 + 1 = 4 rows. The balances,
    // already covering all records, stay at 6200.
    QCOMPARE(gridRows(w), 4);
    QCOMPARE(field(w, "eBGN"), QString("6 200,00"));
    QVERIFY(!refresh->isEnabled());
}

void TestAccounts::openingChoosesTheFirstPartnerByName() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Suppliers are created out of name order. The pick list must sort them, and the window must
    // select the one that sorts first, not the first one created.
    builders::supplier(*db, "Янков ЕООД");
    const qint64 first = builders::supplier(*db, "Авто Части ООД");
    builders::supplier(*db, "Бош Сервиз");
    const shell::Session session = builders::session(*db);
    TsrTransact w(*db, session);
    w.show();
    // The window must be exposed and active for the focus check at the following QTRY_COMPARE to
    // be meaningful.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    auto* pick = child<QComboBox>(w, "cmbDost");
    QCOMPARE(pick->count(), 3);
    QCOMPARE(pick->itemText(0), QString("Авто Части ООД"));
    QCOMPARE(pick->itemText(1), QString("Бош Сервиз"));
    QCOMPARE(pick->itemText(2), QString("Янков ЕООД"));
    QCOMPARE(w.chosenPartner(), std::optional<qint64>(first));
    // On opening, keyboard focus lands on the partner pick list. QTRY_COMPARE waits because focus
    // is set after the window shows.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pick));
    const store::Period month = store::monthToDate(QDate::currentDate());
    // The default period runs from the start of the current month to today, as store::monthToDate
    // gives it.
    QCOMPARE(child<QDateEdit>(w, "date1")->date(), month.from);
    QCOMPARE(child<QDateEdit>(w, "date2")->date(), month.to);

    // Choosing a partner waits for the load; a start after the end moves the start, an end
    // before the start moves the end.
    auto* refresh = child<QPushButton>(w, "btnRefresh");
    QVERIFY(!refresh->isEnabled());
    // Changing the partner does not reload the list. It only enables refresh.
    pick->setCurrentIndex(2);
    QVERIFY(refresh->isEnabled());
    auto* date1 = child<QDateEdit>(w, "date1");
    auto* date2 = child<QDateEdit>(w, "date2");
    const QDate today = QDate::currentDate();
    date1->setDate(today.addDays(-60));
    date2->setDate(today.addDays(-40));
    QCOMPARE(date1->date(), today.addDays(-60));
    // A start of -30 is later than the end of -40, so the start is pulled back to -40 and the end
    // stays where it was.
    date1->setDate(today.addDays(-30));
    QCOMPARE(date1->date(), today.addDays(-40));
    QCOMPARE(date2->date(), today.addDays(-40));
    // An end of -70 is earlier than the start of -40, so the end is moved up to -40 and the start
    // is left alone.
    date2->setDate(today.addDays(-70));
    QCOMPARE(date2->date(), today.addDays(-40));
    QCOMPARE(date1->date(), today.addDays(-40));
    // An end in the future is clamped to today.
    date2->setDate(today.addDays(3));
    QCOMPARE(date2->date(), today);
}

void TestAccounts::commandsOpenTheWindowsOrRefuse() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const shell::Session session = builders::session(*db);
    QStringList opened;
    // Replaces running each window modally. It records the dialog's object name and rejects at
    // once, so the commands return without blocking.
    env.responder().modalRunner = [&](QDialog& d) {
        opened << d.objectName();
        return int(QDialog::Rejected);
    };
    finance::openSupplierAccounts(nullptr, *db, session);
    finance::openClientAccounts(nullptr, *db, session);
    // With no partners of either kind, each command shows one message and opens no window.
    QCOMPARE(env.responder().texts(),
             (QStringList{"Няма въведени доставчици", "Няма въведени фирми-клиенти"}));
    QVERIFY(opened.isEmpty());

    builders::supplier(*db);
    builders::client(*db);
    env.responder().clear();
    finance::openSupplierAccounts(nullptr, *db, session);
    finance::openClientAccounts(nullptr, *db, session);
    // With one partner of each kind, each command opens its window, whose object name is the class
    // name.
    QCOMPARE(opened, (QStringList{"TsrTransact", "TsrClientsDebt"}));
    QVERIFY(env.responder().messages.isEmpty());
}

void TestAccounts::failureBetweenTheRecordsLeavesNeither_data() {
    QTest::addColumn<AccountKind>("kind");
    QTest::newRow("supplier") << AccountKind::Suppliers;
    QTest::newRow("client") << AccountKind::Clients;
}

void TestAccounts::failureBetweenTheRecordsLeavesNeither() {
    QFETCH(AccountKind, kind);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 partner = partnerWithDebt(*db, kind, "Авто Части ООД", 500);
    // The till refuses the cash record after the account record has been written.
    testing::refuseWrites(*db, "fail", "BEFORE INSERT ON kasa", "x");
    const auto before = moneyTables(*db);

    const finance::PaymentEntry entry{finance::EntryType::Settle, 200, kLeva, kReason};
    // Called directly, the failure surfaces as a DbError. The unchanged snapshot shows the account
    // record was rolled back as well.
    QVERIFY_THROWS_EXCEPTION(DbError, finance::recordAccountPayment(*db, kind, partner, entry, 1));
    QCOMPARE(moneyTables(*db), before);

    // In the window: the engine's text, the panel stays open for another try.
    const shell::Session session = builders::session(*db);
    auto w = openWindow(kind, *db, session);
    env.responder().answers << true;
    enter(*w, 0, "200", kReason);
    // Through the window, the same failure becomes one message with the error caption, containing
    // the engine's "x". The panel stays open for a retry, and the balance still reads the original
    // 500.
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(env.responder().messages[0].caption, QString("Грешка"));
    QVERIFY(env.responder().messages[0].text.contains("x"));
    QVERIFY(w->entryPanelShown());
    QCOMPARE(moneyTables(*db), before);
    QCOMPARE(field(*w, "eBGN"), QString("500,00"));
}

void TestAccounts::foreignDebtsStayPayableAfterTheSwitchToLeva_data() {
    QTest::addColumn<AccountKind>("kind");
    QTest::addColumn<double>("tillSign");
    // tillSign is the till direction for a settling payment: money goes out to a supplier (-1) and
    // comes in from a client (+1).
    QTest::newRow("supplier") << AccountKind::Suppliers << -1.0;
    QTest::newRow("client") << AccountKind::Clients << 1.0;
}

void TestAccounts::foreignDebtsStayPayableAfterTheSwitchToLeva() {
    QFETCH(AccountKind, kind);
    QFETCH(double, tillSign);
    TestEnvironment env;
    auto db = env.newDatabase();
    const QDate today = QDate::currentDate();
    // Dollars and euros were owed before the workshop went over to leva only.
    const qint64 partner = partnerWithDebt(*db, kind, "Авто Части ООД", 0);
    const auto owe = [&](double amount, int currency, const QString& note, const QDate& day) {
        if (kind == AccountKind::Suppliers)
            postSupplierDebt(*db, {amount, currency, note, int(partner)},
                             QDateTime(day, QTime(9, 0)));
        else
            postClientDebt(*db, {amount, currency, note, int(partner)},
                           QDateTime(day, QTime(9, 0)));
    };
    owe(80, kUsd, "в долари", today.addDays(-40));
    owe(25, kEur, "в евро", today.addDays(-39));
    shell::BusinessSettings settings = shell::BusinessSettings::load(*db);
    // Setting the currency setting to 0 stands for the switch to leva only. The dollar and euro
    // records made before it must remain visible and payable.
    settings.setInt(*db, shell::settingKeys::currency, 0);
    owe(300, kLeva, "в лева", today.addDays(-2));
    const shell::Session session = builders::session(*db);

    auto w = openWindow(kind, *db, session);
    // A period after the switch shows only the leva record; the balances cover all of them.
    child<QDateEdit>(*w, "date1")->setDate(today.addDays(-10));
    click(*w, "btnRefresh");
    QCOMPARE(gridRows(*w), 1);
    QCOMPARE(field(*w, "eBGN"), QString("300,00"));
    QCOMPARE(field(*w, "eUSD"), QString("80,00"));
    QCOMPARE(field(*w, "eEUR"), QString("25,00"));
    // Forty-five days back includes the records from days -40 and -39, giving 3 rows.
    child<QDateEdit>(*w, "date1")->setDate(today.addDays(-45));
    click(*w, "btnRefresh");
    QCOMPARE(gridRows(*w), 3);
    QCOMPARE(field(*w, "eUSD"), QString("80,00"));

    // The dollar debt is still settled in dollars, through the till in dollars.
    env.responder().answers << true;
    // Currency index 1 chooses dollars in the entry panel, still offered after the switch.
    // Settling 80 brings the dollar balance to 0 and leaves the leva balance at 300.
    enter(*w, 0, "80", kReason, 1);
    QVERIFY(env.responder().messages.isEmpty());
    QCOMPARE(field(*w, "eUSD"), QString("0,00"));
    QCOMPARE(field(*w, "eBGN"), QString("300,00"));
    // The single till row is in dollars with the kind's sign: -80 for a supplier and +80 for a
    // client.
    QCOMPARE(testing::rows(*db, "SELECT Suma, idVal FROM kasa"),
             (QList<QVariantList>{{tillSign * 80, kUsd}}));
}

void TestAccounts::paymentElsewhereMeanwhileIsNotOverpaidUnasked() {
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 supplier = partnerWithDebt(*db, AccountKind::Suppliers, "Авто Части ООД", 100);
    const finance::PaymentEntry payAll{finance::EntryType::Settle, 100, kLeva, kReason};
    // This workstation saw a debt of 100; another one paid 60 of it meanwhile.
    QVERIFY(!finance::debtExceededBy(*db, AccountKind::Suppliers, supplier, payAll));
    auto other = env.otherWorkstation();
    QVERIFY(!finance::recordAccountPayment(*other, AccountKind::Suppliers, supplier,
                                           {finance::EntryType::Settle, 60, kLeva, "Плащане"}, 1));
    const auto before = moneyTables(*db);
    const auto refusal =
        finance::recordAccountPayment(*db, AccountKind::Suppliers, supplier, payAll, 1);
    QVERIFY(refusal);
    QVERIFY2(refusal->text.startsWith("Задължението е променено от друго работно място и вече е "
                                      "40,00 лв."),
             qPrintable(refusal->text));
    QCOMPARE(moneyTables(*db), before);
    // Paying more knowingly is the user's choice.
    finance::PaymentEntry accepted = payAll;
    // overpaymentAccepted skips the check, so the same entry is recorded. The balance becomes 100
    // - 60 - 100 = -60.
    accepted.overpaymentAccepted = true;
    QVERIFY(!finance::recordAccountPayment(*db, AccountKind::Suppliers, supplier, accepted, 1));
    QCOMPARE(finance::accountBalances(*db, AccountKind::Suppliers, supplier).leva, -60.0);
}

void TestAccounts::partnerRemovedElsewhereIsRefused_data() {
    QTest::addColumn<AccountKind>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("supplier") << AccountKind::Suppliers << "Доставчикът вече не съществува";
    QTest::newRow("client") << AccountKind::Clients << "Фирмата-клиент вече не съществува";
}

void TestAccounts::partnerRemovedElsewhereIsRefused() {
    QFETCH(AccountKind, kind);
    QFETCH(QString, expected);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 partner = partnerWithDebt(*db, kind, "Авто Части ООД", 0);
    const shell::Session session = builders::session(*db);
    auto w = openWindow(kind, *db, session);
    auto other = env.otherWorkstation();
    // The partner row is removed through a second connection after the window has loaded it. The
    // window still offers the partner, but the write must notice that it is gone.
    other->exec(kind == AccountKind::Suppliers ? "DELETE FROM delivers WHERE id = :id"
                                               : "DELETE FROM firms WHERE ID = :id",
                {{"id", partner}});
    const auto before = moneyTables(*db);

    env.responder().answers << true;
    enter(*w, 1, "200", kReason);
    QCOMPARE(env.responder().messages.size(), 1);
    // Refused with the plain message caption rather than the error caption. The text starts with
    // the kind's "no longer exists" wording, nothing is written, and the panel stays open.
    QCOMPARE(env.responder().messages[0].caption, QString("Съобщение"));
    QVERIFY2(env.responder().messages[0].text.startsWith(expected),
             qPrintable(env.responder().messages[0].text));
    QCOMPARE(moneyTables(*db), before);
    QVERIFY(w->entryPanelShown());
}

void TestAccounts::apostropheInThePartnerNameIsStoredAsTyped() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // The name contains quotes and statement-like text. The till notes must hold it character for
    // character, and the kasa rows must still be there afterwards.
    const QString name = "O'Brien's Parts'); DELETE FROM kasa; --";
    const qint64 supplier = partnerWithDebt(*db, AccountKind::Suppliers, name, 0);
    // Owe entries for a supplier add to the account. The matching till rows are positive, at +10
    // and +20, as the kasa comparison shows.
    QVERIFY(!finance::recordAccountPayment(*db, AccountKind::Suppliers, supplier,
                                           {finance::EntryType::Owe, 10, kLeva, "Аванс 'върнат'"},
                                           1));
    QVERIFY(!finance::recordAccountPayment(*db, AccountKind::Suppliers, supplier,
                                           {finance::EntryType::Owe, 20, kLeva, kReason}, 1));
    QCOMPARE(testing::rows(*db, "SELECT Notes, Suma FROM kasa ORDER BY id"),
             (QList<QVariantList>{{"Получаване от доставчик - " + name, 10.0},
                                  {"Получаване от доставчик - " + name, 20.0}}));
    QCOMPARE(testing::rows(*db, "SELECT Notes FROM payments ORDER BY id"),
             (QList<QVariantList>{{"Аванс 'върнат'"}, {kReason}}));
}

void TestAccounts::badInputWritesNothing_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("focus");
    // Each row gives an input, the message expected, its icon and the field that should get focus.
    // An amount problem is an error and focuses "eSuma", while a missing reason is a warning and
    // focuses "eNote".
    const QString positive = "Моля въведете положително число!";
    const QString decimals = "Сумата се въвежда с най-много два знака след десетичната запетая!";
    const QString why = "Моля въведете основание за транзакцията на сумата!";
    const int error = int(ui::MessageIcon::Error), warning = int(ui::MessageIcon::Warning);
    QTest::newRow("letters") << "abc" << kReason << positive << error << "eSuma";
    QTest::newRow("letters after digits") << "12a" << kReason << positive << error << "eSuma";
    QTest::newRow("empty") << "" << kReason << positive << error << "eSuma";
    QTest::newRow("blanks") << "   " << kReason << positive << error << "eSuma";
    QTest::newRow("zero") << "0" << kReason << positive << error << "eSuma";
    QTest::newRow("zero with decimals") << "0,00" << kReason << positive << error << "eSuma";
    QTest::newRow("negative") << "-5" << kReason << positive << error << "eSuma";
    // Three decimals draw the decimals message, yet "0,001" draws the positive-number message. The
    // amount's value is judged before its decimal places.
    QTest::newRow("three decimals") << "12,345" << kReason << decimals << error << "eSuma";
    QTest::newRow("a tenth of a stotinka") << "0,001" << kReason << positive << error << "eSuma";
    // Blank and whitespace-only reasons are rejected alike, so the reason is trimmed before it is
    // checked.
    QTest::newRow("no reason") << "10"
                               << "" << why << warning << "eNote";
    QTest::newRow("reason of blanks") << "10"
                                      << "    " << why << warning << "eNote";
}

void TestAccounts::badInputWritesNothing() {
    QFETCH(QString, amount);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(QString, focus);
    TestEnvironment env;
    auto db = env.newDatabase();
    partnerWithDebt(*db, AccountKind::Clients, "Транс ООД", 500);
    const auto before = moneyTables(*db);
    const shell::Session session = builders::session(*db);
    TsrClientsDebt w(*db, session);
    w.show();
    // The window is shown and activated so that the focus moved to the offending field can be
    // observed.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    env.responder().answers << true;
    // enter sets the texts directly rather than typing them. The rejected inputs therefore reach
    // the checks made on recording.
    enter(w, 0, amount, reason);
    QCOMPARE(env.responder().messages.size(), 1);
    QCOMPARE(env.responder().messages[0].text, message);
    QCOMPARE(env.responder().messages[0].caption, QString("Грешка"));
    QCOMPARE(int(env.responder().messages[0].icon), icon);
    // Validation fails before the confirmation, so the queued answer is never used and no question
    // is recorded.
    QVERIFY(env.responder().questions.isEmpty());
    QVERIFY(w.entryPanelShown());
    QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, qPrintable(focus)));
    QCOMPARE(moneyTables(*db), before);
}

void TestAccounts::amountFieldTakesOnlyAnAmount() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::supplier(*db);
    const shell::Session session = builders::session(*db);
    TsrTransact w(*db, session);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    click(w, "btnTransact");
    auto* amount = child<QLineEdit>(w, "eSuma");
    amount->clear();
    // Typed keys are filtered. The minus and the letter are dropped, and decimals stop after two
    // places, so "-1a2,3456" becomes "12,34".
    QTest::keyClicks(amount, "-1a2,3456");
    QCOMPARE(amount->text(), QString("12,34"));
}

void TestAccounts::overpaymentIsAsked_data() {
    QTest::addColumn<AccountKind>("kind");
    QTest::addColumn<double>("debt");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    const QString supplier = "Сумата 150,00 лв. е по-голяма от задължението към доставчика "
                             "(%1 лв.).\nДа бъде ли записано плащането все пак?";
    const QString client = "Сумата 150,00 лв. е по-голяма от задължението на клиента "
                           "(%1 лв.).\nДа бъде ли записано плащането все пак?";
    // The question quotes the amount of 150 and the current debt. The "client in credit" row has a
    // debt of -30, which is shown as 0,00 because the question uses the debt floored at zero.
    QTest::newRow("supplier, yes")
        << AccountKind::Suppliers << 100.0 << true << supplier.arg("100,00");
    QTest::newRow("supplier, no") << AccountKind::Suppliers << 100.0 << false
                                  << supplier.arg("100,00");
    QTest::newRow("client, yes") << AccountKind::Clients << 100.0 << true << client.arg("100,00");
    QTest::newRow("client, no") << AccountKind::Clients << 100.0 << false << client.arg("100,00");
    QTest::newRow("client in credit")
        << AccountKind::Clients << -30.0 << false << client.arg("0,00");
}

void TestAccounts::overpaymentIsAsked() {
    QFETCH(AccountKind, kind);
    QFETCH(double, debt);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    TestEnvironment env;
    auto db = env.newDatabase();
    const qint64 partner = partnerWithDebt(*db, kind, "Авто Части ООД", debt);
    const finance::PaymentEntry exact{finance::EntryType::Settle, 100, kLeva, kReason};
    const finance::PaymentEntry more{finance::EntryType::Settle, 150, kLeva, kReason};
    const finance::PaymentEntry owe{finance::EntryType::Owe, 150, kLeva, kReason};
    const finance::PaymentEntry dollars{finance::EntryType::Settle, 1, kUsd, kReason};
    // An exact payment of 100 counts as an overpayment only when the debt is below 100. Among
    // these rows, that is the -30 credit.
    QCOMPARE(finance::debtExceededBy(*db, kind, partner, exact).has_value(), debt < 100);
    // debtExceededBy returns the debt that is exceeded, floored at zero: 100 for a debt of 100 and
    // 0 for a credit of -30.
    QCOMPARE(finance::debtExceededBy(*db, kind, partner, more), std::optional(std::max(debt, 0.)));
    // Owe entries add to the account and are never checked against the debt.
    QVERIFY(!finance::debtExceededBy(*db, kind, partner, owe));
    // The debt exists only in leva, so any dollar settlement exceeds a dollar debt of 0.
    QCOMPARE(finance::debtExceededBy(*db, kind, partner, dollars), std::optional(0.));

    const auto before = moneyTables(*db);
    const shell::Session session = builders::session(*db);
    auto w = openWindow(kind, *db, session);
    env.responder().answers << yes;
    enter(*w, 0, "150", kReason);
    // Only the overpayment question is asked. Its answer decides the entry, and no separate
    // confirmation follows it.
    QCOMPARE(env.responder().questions, QStringList{question});
    QVERIFY(env.responder().messages.isEmpty());
    // On "no", nothing is written and the panel stays open for the amount to be corrected.
    if (!yes) {
        QCOMPARE(moneyTables(*db), before);
        QVERIFY(w->entryPanelShown());
        return;
    }
    QVERIFY(!w->entryPanelShown());
    QCOMPARE(
        testing::count(*db, "SELECT count(*) FROM " + ledgerTable(kind) + " WHERE Suma = -150"), 1);
    QCOMPARE(testing::rowCount(*db, "kasa"), 1);
    QCOMPARE(field(*w, "eBGN"), QString("-50,00"));
}

void TestAccounts::noConfirmationWritesNothing() {
    TestEnvironment env;
    auto db = env.newDatabase();
    partnerWithDebt(*db, AccountKind::Suppliers, "Авто Части ООД", 500);
    const auto before = moneyTables(*db);
    const shell::Session session = builders::session(*db);
    TsrTransact w(*db, session);
    env.responder().answers << false;
    enter(w, 0, "200", kReason);
    // The confirmation is the only question asked. Answering no leaves every money table as it
    // was.
    QCOMPARE(env.responder().questions, QStringList{"Моля потвърдете транзакцията!"});
    QCOMPARE(moneyTables(*db), before);
    QVERIFY(w.entryPanelShown());
    // Cancel gives the bar and the list back.
    QVERIFY(!child<QComboBox>(w, "cmbDost")->isEnabled());
    QVERIFY(!w.grid()->isEnabled());
    click(w, "btnCancel");
    QVERIFY(!w.entryPanelShown());
    QVERIFY(child<QComboBox>(w, "cmbDost")->isEnabled());
    QVERIFY(w.grid()->isEnabled());
    QCOMPARE(moneyTables(*db), before);
}

void TestAccounts::windowStaysOpenWhileAnEntryIsMade() {
    TestEnvironment env;
    auto db = env.newDatabase();
    builders::supplier(*db);
    const shell::Session session = builders::session(*db);
    TsrTransact w(*db, session);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    click(w, "btnTransact");
    QTRY_COMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(child<QComboBox>(w, "PayType")));
    // Escape in the panel does not close the window, and a close request is refused while an entry
    // is open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(w.entryPanelShown());
    click(w, "btnCancel");
    // Once the panel is cancelled, closing succeeds.
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
}

void TestAccounts::printCarriesPartnerPeriodAndBalances() {
    TestEnvironment env;
    auto db = env.newDatabase();
    // Balances for the header: 1000 + 234.5 = 1234.5 leva, 0 dollars, and -12 euros from the euro
    // payment.
    const qint64 supplier = partnerWithDebt(*db, AccountKind::Suppliers, "Авто Части ООД", 1000);
    postSupplierDebt(*db, {234.5, kLeva, "Доставка на филтри", int(supplier)});
    postSupplierDebt(*db, {-12, kEur, "Плащане в евро", int(supplier)});
    builders::supplier(*db, "Бош Сервиз");
    const shell::Session session = builders::session(*db);
    TsrTransact w(*db, session);
    // The pick list moves on without a load: the printout stays with what the list shows.
    child<QComboBox>(w, "cmbDost")->setCurrentIndex(1);

    const QString pdf = env.path("account.pdf");
    // ModalAnswer handles the print preview when it opens. The handler points the printer at a PDF
    // file, emits paintRequested so the window renders the pages into it, and then rejects. seen
    // counts how many previews were opened.
    testing::ModalAnswer<QPrintPreviewDialog> preview([&](QPrintPreviewDialog* d) {
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(pdf);
        emit d->paintRequested(d->printer());
        d->reject();
    });
    click(w, "btnPrn");
    QCOMPARE(preview.seen, 1);
    const QString text = testing::pdfText(pdf);
    const store::Period month = store::monthToDate(QDate::currentDate());
    QVERIFY2(text.contains("Авто Части ООД"), qPrintable(text));
    QVERIFY2(!text.contains("Бош Сервиз"), qPrintable(text));
    QVERIFY2(text.contains("Финансови операции за периода " + month.from.toString("dd.MM.yyyy") +
                           "-" + month.to.toString("dd.MM.yyyy")),
             qPrintable(text));
    QVERIFY2(text.contains("Задължения: 1 234,50 лв.; 0,00 USD; -12,00 EUR"), qPrintable(text));
    // The name, an empty line, then the balances and the period.
    const QStringList head =
        ui::GridPrinter(ui::GridData::fromView(*w.grid()), w.printHeader()).headerLines();
    QCOMPARE(
        head,
        (QStringList{"Авто Части ООД", QString(), "Задължения: 1 234,50 лв.; 0,00 USD; -12,00 EUR",
                     "Финансови операции за периода " + month.from.toString("dd.MM.yyyy") + "-" +
                         month.to.toString("dd.MM.yyyy")}));
    QVERIFY2(text.contains("Доставка на филтри"), qPrintable(text));
    QVERIFY2(text.contains("234,50"), qPrintable(text));

    // Nothing to print: no preview.
    TsrTransact empty(*db, session);
    // The second supplier has no records, so after a reload the grid is empty.
    child<QComboBox>(empty, "cmbDost")->setCurrentIndex(1);
    click(empty, "btnRefresh");
    QCOMPARE(gridRows(empty), 0);
    click(empty, "btnPrn");
    // The wait gives any deferred preview time to appear. An unchanged seen count means none was
    // opened for an empty list.
    QTest::qWait(100);
    QCOMPARE(preview.seen, 1);
}

void TestAccounts::exportWritesAWorkbook_data() {
    QTest::addColumn<AccountKind>("kind");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("supplier") << AccountKind::Suppliers << "Zadylzhenia_Dostavchici.xlsx";
    QTest::newRow("client") << AccountKind::Clients << "Zadylzhenia_Clients.xlsx";
}

void TestAccounts::exportWritesAWorkbook() {
    QFETCH(AccountKind, kind);
    QFETCH(QString, proposed);
    TestEnvironment env;
    // A separate responder is installed while exporting. It answers the save dialog with the
    // queued file name and records the path the window proposed.
    testing::ScriptedResponder recorder;
    ui::setResponder(&recorder);
    auto db = env.newDatabase();
    const qint64 partner = partnerWithDebt(*db, kind, "Авто Части ООД", 0);
    if (kind == AccountKind::Suppliers)
        postSupplierDebt(*db, {1234.5, kLeva, "Поръчка 17", int(partner)});
    else
        postClientDebt(*db, {1234.5, kLeva, "Поръчка 17", int(partner)});
    const shell::Session session = builders::session(*db);
    auto w = openWindow(kind, *db, session);
    const QString path = env.path("account.xlsx");
    recorder.fileNames << path;
    // "TBItem1" is the grid's export action, found among the grid's children and triggered
    // directly.
    w->grid()->findChild<QAction*>("TBItem1")->trigger();
    // The environment's responder is put back before any check. A failing check returns early and
    // would otherwise leave the global responder pointing at the local recorder after it is
    // destroyed.
    ui::setResponder(&env.responder());
    QCOMPARE(recorder.proposedPaths.size(), 1);
    // The proposed file name depends only on the kind, not on the partner.
    QCOMPARE(QFileInfo(recorder.proposedPaths[0]).fileName(), proposed);
    QVERIFY(QFile::exists(path));
    QVERIFY(recorder.messages.isEmpty());
    // The workbook is a zip archive. Texts such as the reason and the column header are kept in
    // the shared strings part.
    const QString strings = QString::fromUtf8(testing::unzipped(path, "xl/sharedStrings.xml"));
    QVERIFY2(strings.contains("Поръчка 17"), qPrintable(strings));
    QVERIFY2(strings.contains("Начислено"), qPrintable(strings));
    // The amount appears in the sheet as the number 1234.5, not as the grid's formatted "1 234,50"
    // text.
    QVERIFY(testing::unzipped(path, "xl/worksheets/sheet1.xml").contains("1234.5"));
}

QTEST_MAIN(TestAccounts)
#include "test_accounts.moc"
