// Times the operations users wait for on a large database: bench --database FILE.
//
// Each case runs in a child process of its own, so that its peak resident memory is its own,
// and reports the median of several runs. Cases that write work on a copy of the database.
#include "app/command_line.h"
#include "app/program_start.h"
#include "finance/accounts.h"
#include "finance/accounts_window.h"
#include "finance/cash_book.h"
#include "finance/cash_book_window.h"
#include "finance/euro_changeover.h"
#include "finance/financial_summary_window.h"
#include "finance/income_expense.h"
#include "finance/income_expense_window.h"
#include "finance/profit_report_window.h"
#include "invoicing/invoices.h"
#include "orders/order_documents.h"
#include "orders/order_payment.h"
#include "orders/order_ready.h"
#include "orders/order_register_window.h"
#include "orders/order_registration.h"
#include "orders/order_work.h"
#include "orders/visit_schedule.h"
#include "orders/warranty_settlements.h"
#include "sales/counter_sale.h"
#include "sales/goods_receipt.h"
#include "sales/sales_report_window.h"
#include "secondhand/consignment_list.h"
#include "shell/business_settings.h"
#include "shell/document_templates.h"
#include "shell/login.h"
#include "shell/login_dialog.h"
#include "shell/session.h"
#include "staff/earnings.h"
#include "staff/quick_services.h"
#include "staff/salaries.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/database_copy.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/rights.h"
#include "store/server_admin.h"
#include "store/sql_values.h"
#include "store/sqlite_functions.h"
#include "ui/message_box.h"
#include "ui/optional_date_edit.h"
#include "vehicles/car_register.h"
#include "vehicles/inspections.h"
#include "warehouse/delivery.h"
#include "warehouse/delivery_report_window.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/part_moves_window.h"
#include "warehouse/parts_list_panel.h"
#include "warehouse/parts_search.h"
#include "warehouse/warehouse_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDriver>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Everything a case needs to know about its run.
struct Context {
    QString database; // the generated database, only read: a file or a server address
    QString work;     // a copy for the cases that write, on the same engine
    int runs = 7;
};

bool onServer(const QString& location) {
    return store::isServerUrl(location);
}

struct Timings {
    double coldMs = 0; // the first run, with the file out of every cache
    QList<double> ms;  // the runs after it
    // The same statements run to their last row on a connection of the SQLite library alone.
    double rawColdMs = 0;
    QList<double> rawMs;
    qint64 rows = -1; // the largest result among them: the true number of matching rows
    QString note{};
};

struct Case {
    const char* name;
    const char* target; // the goal, as text
    double targetMs;    // 0: none
    std::function<Timings(const Context&)> run;
    // Searches and reports: their statements are run again through the SQLite library alone
    // and the case must stay within maxRatio times their cost (0: replayed, no bound).
    bool replay = false;
    double maxRatio = 0;
};

double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What the running case has open and asked, for the cold run and the replay.
struct CaseRun {
    bool replay = false;
    QString database;            // where the replay reads
    QStringList files;           // put out of the system's cache before the cold run
    QList<sqlite3*> connections; // their pages dropped before the cold run
    bool tracing = false;
    QStringList statements; // what the first run asked, values written in
};

CaseRun& current() {
    static CaseRun run;
    return run;
}

int traceStatement(unsigned type, void*, void* statement, void* text) {
    if (type != SQLITE_TRACE_STMT || !current().tracing)
        return 0;
    // A trigger's statements come as comments; the statement that fired them is kept.
    if (const auto* sql = static_cast<const char*>(text); sql && qstrncmp(sql, "--", 2) == 0)
        return 0;
    if (char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
        current().statements << QString::fromUtf8(expanded);
        sqlite3_free(expanded);
    }
    return 0;
}

sqlite3* handleOf(store::Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    return *static_cast<sqlite3* const*>(handle.constData());
}

// A connection of a case: traced, and known to the cold run until it closes.
struct Closer {
    void operator()(store::Database* db) const {
        if (!db->isOnServer())
            current().connections.removeAll(handleOf(*db));
        delete db;
    }
};
using Db = std::unique_ptr<store::Database, Closer>;

// BENCH_SYNC_OFF=1 (or --sync-off): postings without waiting for the disk's flushes. Empty or 0
// means off.
bool flushesOff() {
    const QByteArray value = qgetenv("BENCH_SYNC_OFF").trimmed();
    return !value.isEmpty() && value != "0";
}

Db open(const QString& location) {
    Db db(store::Database::open(location).release());
    if (db->isOnServer())
        return db;
    sqlite3* handle = handleOf(*db);
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, traceStatement, nullptr);
    current().connections << handle;
    return db;
}

// The first run finds nothing in memory: neither in the connections' page caches nor in the
// system's cache of the files.
void dropCaches(bool connections = true) {
    for (sqlite3* handle : std::as_const(current().connections)) {
        if (connections)
            sqlite3_db_release_memory(handle);
    }
    for (const QString& file : std::as_const(current().files)) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

bool isRead(const QString& statement) {
    const QString start = statement.trimmed().left(6).toUpper();
    return start == QLatin1String("SELECT") || start.startsWith(QLatin1String("WITH"));
}

// The statements of a case on a connection of the SQLite library alone (with the program's
// case-folding LIKE, so that they find the same rows), each read to its last row.
class RawReplay {
public:
    explicit RawReplay(const QString& file) {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("the raw connection failed");
        store::registerSqliteFunctions(db_);
    }
    ~RawReplay() { sqlite3_close(db_); }
    RawReplay(const RawReplay&) = delete;
    RawReplay& operator=(const RawReplay&) = delete;

    // Milliseconds for all of them; rows: the largest result.
    double run(const QStringList& statements, qint64& rows) {
        QElapsedTimer timer;
        timer.start();
        rows = 0;
        for (const QString& sql : statements) {
            if (!isRead(sql))
                continue;
            sqlite3_stmt* stmt = nullptr;
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) !=
                SQLITE_OK)
                throw std::runtime_error(std::string("replay: ") + sqlite3_errmsg(db_));
            qint64 n = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW)
                ++n;
            sqlite3_finalize(stmt);
            rows = std::max(rows, n);
        }
        return timer.nsecsElapsed() / 1e6;
    }

private:
    sqlite3* db_ = nullptr;
};

// Times fn once cold, then once per run; prepare (untimed) runs before each. A replayed case
// runs its statements through the SQLite library alone after each of its own runs, so that
// both see the same moments of a busy machine.
Timings repeat(int runs, const std::function<void()>& fn,
               const std::function<void()>& prepare = {}) {
    Timings t;
    std::unique_ptr<RawReplay> raw;
    for (int i = 0; i <= runs; ++i) {
        if (prepare)
            prepare();
        const bool cold = i == 0;
        if (cold) {
            dropCaches();
            current().statements.clear();
            current().tracing = true;
        }
        QElapsedTimer timer;
        timer.start();
        fn();
        const double ms = timer.nsecsElapsed() / 1e6;
        current().tracing = false;
        (cold ? t.coldMs : t.ms.emplace_back()) = ms;
        if (!current().replay)
            continue;
        if (cold) {
            dropCaches(false);
            t.rawColdMs = RawReplay(current().database).run(current().statements, t.rows);
            raw = std::make_unique<RawReplay>(current().database);
        } else {
            qint64 rows = 0;
            t.rawMs << raw->run(current().statements, rows);
        }
    }
    return t;
}

// Message boxes would block a run: every text is kept and every question answered Yes.
class SilentResponder : public ui::Responder {
public:
    QStringList texts;
    void message(QWidget*, const QString&, const QString& text, ui::MessageIcon) override {
        texts << text;
    }
    bool ask(QWidget*, const QString&, const QString& text) override {
        texts << text;
        return true;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<QString> inputText(QWidget*, const QString&, const QString&, const QString&,
                                     bool) override {
        return std::nullopt;
    }
};

SilentResponder& responder() {
    static SilentResponder r;
    return r;
}

shell::Session adminSession(store::Database& db) {
    shell::LoggedInUser admin{1, QStringLiteral("Administrator"), QStringLiteral("Administrator"),
                              *store::rightsPresetForLevel(0)};
    return shell::Session(admin, QStringLiteral("bench"), shell::BusinessSettings::load(db));
}

QDate today() {
    return QDate::currentDate();
}

// Start and login -------------------------------------------------------------------------------

// What happens between the splash and the login dialog on the screen.
Timings databaseStart(const Context& c) {
    QSettings settings(QDir(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation))
                           .filePath(QStringLiteral("bench.ini")),
                       QSettings::IniFormat);
    return repeat(c.runs, [&] {
        std::optional<app::StartedDatabase> started =
            app::runDatabaseStart(nullptr, settings, c.database);
        if (!started)
            throw std::runtime_error("the database start failed");
        TsrPass login(*started->db);
        login.show();
        QApplication::processEvents();
    });
}

Timings login(const Context& c) {
    auto db = open(c.database);
    return repeat(c.runs, [&] {
        shell::LoginAttempts attempts;
        if (attempts.submit(*db, QStringLiteral("Administrator"), QStringLiteral("demo")) !=
            shell::LoginAttempts::Outcome::LoggedIn)
            throw std::runtime_error("the demo login failed");
    });
}

// Order register --------------------------------------------------------------------------------

// The register window on the screen, driven through its controls as a user would.
struct RegisterWindow {
    Db db;
    shell::Session session;
    std::unique_ptr<TfrmSprPor> window;

    explicit RegisterWindow(const QString& path) : db(open(path)), session(adminSession(*db)) {
        window = std::make_unique<TfrmSprPor>(*db, session, session.settings());
        window->show();
        QApplication::processEvents();
    }
    template <typename T> T* child(const char* name) {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no control ") + name);
        return w;
    }
    void clearCriteria() {
        for (const char* name :
             {"ePorNo", "eNames", "eAdres", "ePhone", "eModel", "eRegNo", "eCouppe", "eEngine"})
            child<QLineEdit>(name)->clear();
        child<QComboBox>("eMarka")->setCurrentIndex(0);
        child<QComboBox>("eClerk")->setCurrentIndex(0);
        child<ui::OptionalDateEdit>("fdate1")->clearValue();
        child<ui::OptionalDateEdit>("fdate2")->clearValue();
    }
    Timings timed(int runs, const std::function<void()>& action) {
        Timings t = repeat(runs, [&] {
            action();
            QApplication::processEvents();
        });
        if (!responder().texts.isEmpty())
            t.note = QStringLiteral("said: ") + responder().texts.constLast();
        return t;
    }
};

Timings criteriaSearch(const Context& c, const std::function<void(RegisterWindow&)>& fill) {
    RegisterWindow w(c.database);
    w.clearCriteria();
    fill(w);
    return w.timed(c.runs, [&] { w.window->search(); });
}

Timings fixedReport(const Context& c, const char* button, std::optional<QDate> from) {
    RegisterWindow w(c.database);
    w.child<QRadioButton>(button)->setChecked(true);
    if (from) {
        w.child<ui::OptionalDateEdit>("date1")->setValue(*from);
        w.child<ui::OptionalDateEdit>("date2")->setValue(today());
    }
    return w.timed(c.runs, [&] { w.window->runReport(); });
}

// A registration number of a car that has been in the workshop, for a search that finds few.
QString someRegNo(const QString& path) {
    auto db = open(path);
    return db
        ->scalar(QStringLiteral("SELECT serial FROM porychka WHERE idPor = "
                                "(SELECT max(idPor) / 2 FROM porychka)"))
        .toString();
}

// Parts search ----------------------------------------------------------------------------------

Timings partsSearch(const Context& c, warehouse::PartsSearch search) {
    auto db = open(c.database);
    warehouse::PartsList list(*db, {1, true, false, true, true});
    list.resize(900, 500);
    list.show();
    QApplication::processEvents();
    const auto condition = warehouse::partsSearchCondition(*db, search);
    Timings t = repeat(c.runs, [&] {
        list.loadRestricted(*condition);
        QApplication::processEvents();
    });
    if (list.isEmpty())
        t.note = QStringLiteral("nothing found");
    return t;
}

QString somePartNo(const QString& path) {
    auto db = open(path);
    return db
        ->scalar(QStringLiteral("SELECT PartNo FROM parts WHERE id = "
                                "(SELECT max(id) / 3 FROM parts)"))
        .toString();
}

// Postings, on the copy -------------------------------------------------------------------------

struct Workshop {
    Db db;
    shell::BusinessSettings settings;
    store::Rates rates;
    int userId = 0;
    qint64 technician = 0;

    explicit Workshop(const QString& path)
        : db(open(path)), settings(shell::BusinessSettings::load(*db)) {
        // Diagnosis only: what a posting costs without waiting for the disk's flushes.
        if (flushesOff() && !db->isOnServer())
            db->exec(QStringLiteral("PRAGMA synchronous = OFF"));
        rates = store::latestRates(*db).value_or(store::Rates{today(), 1.7, 1.95583});
        userId =
            db->scalar(QStringLiteral("SELECT min(id) FROM clerks WHERE Nick = 'priemna'")).toInt();
        technician = db->scalar(QStringLiteral("SELECT min(id) FROM clerks WHERE worker = 0 AND "
                                               "Active = :t"),
                                {{QStringLiteral("t"), true}})
                         .toLongLong();
    }

    orders::NewOrder newOrder() {
        QSqlQuery q = db->exec(QStringLiteral(
            "SELECT Marka, Model, Modify, Engine, YearMade, RegNo, Couppe, OwnerName, "
            "OwnerAddress, OwnerPhone FROM cars WHERE id = (SELECT max(id) / 2 FROM cars)"));
        if (!q.next())
            throw std::runtime_error("no car");
        orders::NewOrder o;
        o.marka = q.value(0).toString();
        o.model = q.value(1).toString();
        o.modify = q.value(2).toString();
        o.engine = q.value(3).toString();
        o.year = q.value(4).toString();
        o.regNo = q.value(5).toString();
        o.couppe = q.value(6).toString();
        o.clientName = q.value(7).toString();
        o.clientAdres = q.value(8).toString();
        o.clientPhone = q.value(9).toString();
        o.km = QStringLiteral("185000");
        o.defect = QStringLiteral("Скърцат спирачките;");
        o.dueDate = orders::dueDateForType(today(), 0);
        return o;
    }

    qint64 registerOne() {
        const orders::NewOrder o = newOrder();
        return orders::registerOrder(*db, o, orders::proposedOrderNumber(*db).value_or(1), today())
            .number;
    }

    // Parts with units in stock (at least units) that carry no serial numbers, priced, those
    // booked into the most orders first: a posting must cost as little for them as for a new
    // part.
    QList<qint64> stockedParts(int count, int units = 3) {
        QList<qint64> ids;
        QSqlQuery q = db->exec(
            QStringLiteral("SELECT p.id, u.lines FROM parts p JOIN (SELECT idPart, count(*) AS "
                           "lines FROM PartsInPor GROUP BY idPart) u ON u.idPart = p.id "
                           "WHERE p.amnt >= :units AND p.salePrice > 0 AND NOT EXISTS (SELECT 1 "
                           "FROM PartSN s WHERE s.idPart = p.id) ORDER BY u.lines DESC, p.id "
                           "LIMIT :n"),
            {{QStringLiteral("n"), count}, {QStringLiteral("units"), units}});
        while (q.next()) {
            ids << q.value(0).toLongLong();
            bookedLines << q.value(1).toLongLong();
        }
        return ids;
    }
    // Order lines of the parts stockedParts chose, in its order.
    QList<qint64> bookedLines;
    QString partsNote() const {
        if (bookedLines.isEmpty())
            return {};
        return QStringLiteral("parts booked in %1 to %2 order lines before")
            .arg(bookedLines.constLast())
            .arg(bookedLines.constFirst());
    }

    orders::MoneyContext context(qint64 idPor, bool partsOnly) {
        const auto head = orders::loadOrderHead(*db, idPor);
        const auto discounts = orders::clientDiscounts(*db, head->clientNames);
        return {head->taksa, discounts.parts, discounts.jobs, partsOnly};
    }

    // What the report window does when a part is picked: its price, then the booking.
    void addPart(qint64 idPor, qint64 partId, const orders::MoneyContext& context) {
        const auto part = warehouse::loadPart(*db, partId);
        double price = 0;
        if (const auto first = orders::existingLinePrice(*db, idPor, partId))
            price = *first;
        else
            price = orders::newLinePrice(*part, 0, rates.national, rates);
        orders::addStockPart(*db, {idPor, partId, 1, QString(), price, userId}, context);
    }

    orders::OrderMoney addLabour(qint64 idPor) {
        orders::LabourBooking b;
        b.idPor = idPor;
        b.description = QStringLiteral("Смяна на предни накладки");
        b.clientPrice = 40;
        b.technicianAmount = 16;
        b.technicianId = technician;
        return orders::addLabourLine(*db, b, context(idPor, false));
    }

    // An order with two parts and two labour lines, reported and ready for marking ready.
    orders::OrderMoney workedOrder(qint64& idPor, QList<qint64>& parts) {
        idPor = registerOne();
        const orders::MoneyContext partsContext = context(idPor, true);
        for (int i = 0; i < 2 && !parts.isEmpty(); ++i)
            addPart(idPor, parts.takeFirst(), partsContext);
        const auto head = orders::loadOrderHead(*db, idPor);
        orders::storeReportOpening(*db, idPor, orders::clientDiscounts(*db, head->clientNames));
        addLabour(idPor);
        return addLabour(idPor);
    }

    void markReady(qint64 idPor, const orders::OrderMoney& m) {
        if (orders::markReady(*db, {idPor, m.fee, m.labourClient, m.parts, m.amount, 0}) !=
            orders::ReadyOutcome::Ready)
            throw std::runtime_error("not marked ready");
    }

    // What the payment window does on "pay": the order's money as stored, rates, posting.
    void pay(qint64 idPor) {
        const auto head = orders::loadOrderHead(*db, idPor);
        const auto client = orders::clientDiscounts(*db, head->clientNames);
        const orders::WorkTotals totals = orders::workTotals(*db, idPor);
        orders::PaymentInput in;
        in.idPor = idPor;
        in.orderNumberText = QString::number(idPor);
        in.clientNames = head->clientNames;
        in.clientId = client.firmId;
        in.fee = head->taksa;
        in.labourClient = totals.labourClient;
        in.labourClerk = totals.labourClerk;
        in.parts = totals.parts;
        in.amount = head->sumAll;
        in.discount = store::roundMoney(in.fee + in.parts + in.labourClient - in.amount);
        in.foreignCurrencies = settings.foreignCurrencies();
        in.userId = userId;
        if (orders::paymentNeedsRates(*db, idPor, in.foreignCurrencies))
            in.rates = store::ratesOf(*db, today()).value_or(rates);
        if (!orders::payOrder(*db, in).paid)
            throw std::runtime_error("not paid");
    }
};

Timings newOrderSave(const Context& c) {
    Workshop w(c.work);
    const orders::NewOrder o = w.newOrder();
    return repeat(c.runs, [&] {
        orders::registerOrder(*w.db, o, orders::proposedOrderNumber(*w.db).value_or(1), today());
    });
}

Timings addPart(const Context& c) {
    Workshop w(c.work);
    const qint64 idPor = w.registerOne();
    QList<qint64> parts = w.stockedParts(c.runs + 1);
    const orders::MoneyContext context = w.context(idPor, true);
    Timings t = repeat(c.runs, [&] { w.addPart(idPor, parts.takeFirst(), context); });
    t.note = w.partsNote();
    return t;
}

// Taking a part's line off an order: the units go back to stock with their movement.
Timings removePart(const Context& c) {
    Workshop w(c.work);
    const qint64 idPor = w.registerOne();
    QList<qint64> parts = w.stockedParts(c.runs + 1);
    const orders::MoneyContext context = w.context(idPor, true);
    qint64 line = 0;
    Timings t = repeat(
        c.runs, [&] { orders::removePartLine(*w.db, line, w.userId, {}, context); },
        [&] {
            w.addPart(idPor, parts.takeFirst(), context);
            line = w.db->scalar(QStringLiteral("SELECT max(id) FROM PartsInPor")).toLongLong();
        });
    t.note = w.partsNote();
    return t;
}

// The repair card of an order with 30 parts and 10 labour lines: its values read, the shipped
// template filled and laid out on A4 pages.
Timings repairCard(const Context& c) {
    Workshop w(c.work);
    const qint64 idPor = w.registerOne();
    const orders::MoneyContext partsContext = w.context(idPor, true);
    for (const qint64 part : w.stockedParts(30))
        w.addPart(idPor, part, partsContext);
    for (int i = 0; i < 10; ++i)
        w.addLabour(idPor);
    const QString html =
        shell::readHtmlTemplate(shell::shippedTemplatePath(orders::kRepairCardTemplate + ".html"));
    int pages = 0;
    Timings t = repeat(c.runs, [&] {
        QTextDocument card;
        card.setHtml(html);
        shell::fillDocument(card, orders::repairCardValues(*w.db, idPor, true));
        card.setPageSize(QSizeF(794, 1123)); // A4 at 96 dpi
        pages = card.pageCount();
    });
    t.note = QStringLiteral("%1 pages").arg(pages);
    return t;
}

Timings markReady(const Context& c) {
    Workshop w(c.work);
    QList<qint64> parts = w.stockedParts(2 * (c.runs + 1));
    qint64 idPor = 0;
    orders::OrderMoney money;
    Timings t = repeat(
        c.runs, [&] { w.markReady(idPor, money); }, [&] { money = w.workedOrder(idPor, parts); });
    t.note = w.partsNote();
    return t;
}

Timings payment(const Context& c) {
    Workshop w(c.work);
    QList<qint64> parts = w.stockedParts(2 * (c.runs + 1));
    qint64 idPor = 0;
    Timings t = repeat(
        c.runs, [&] { w.pay(idPor); },
        [&] {
            const orders::OrderMoney money = w.workedOrder(idPor, parts);
            w.markReady(idPor, money);
        });
    t.note = w.partsNote();
    return t;
}

Timings delivery(const Context& c) {
    Workshop w(c.work);
    const qint64 supplier =
        w.db->scalar(QStringLiteral("SELECT min(id) FROM delivers")).toLongLong();
    const qint64 parts = w.db->scalar(QStringLiteral("SELECT max(id) FROM parts")).toLongLong();
    warehouse::WarehouseSettings ws;
    ws.currency = store::CurrencyMode::ThreeCurrencies;
    int run = 0;
    warehouse::Delivery d;
    return repeat(
        c.runs, [&] { warehouse::recordDelivery(*w.db, d, warehouse::Payment::Debt, w.userId); },
        [&] {
            // Fifty parts spread over the nomenclature, different ones each run.
            d = warehouse::Delivery{today(), supplier, QStringLiteral("Доставчик"), w.rates, {}};
            for (int i = 0; i < 50; ++i) {
                const qint64 id = 1 + (qint64(i) * parts / 50 + run * 7) % parts;
                const auto part = warehouse::loadPart(*w.db, id);
                warehouse::DeliveryLine line = warehouse::proposeLine(*w.db, *part, supplier, ws);
                line.count = 5;
                line.inPrice = 20;
                line.ipId = store::kLeva;
                line.opId = store::kLeva;
                warehouse::applyMarkup(line, 40, w.rates);
                d.lines << line;
            }
            ++run;
        });
}

// Finance windows -------------------------------------------------------------------------------

// A finance window on the screen over the benchmark database, timed from its command to the
// filled grid.
struct FinanceWindow {
    Db db;
    shell::Session session;
    std::unique_ptr<QDialog> window;

    explicit FinanceWindow(const QString& path) : db(open(path)), session(adminSession(*db)) {}
    void show(std::unique_ptr<QDialog> w) {
        window = std::move(w);
        window->show();
        QApplication::processEvents();
    }
    // The pickers take the dates as a user would.
    void setPeriod(const char* from, const char* to, int days) {
        child<QDateEdit>(from)->setDate(today().addDays(-days + 1));
        child<QDateEdit>(to)->setDate(today());
    }
    template <typename T> T* child(const char* name) {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no control ") + name);
        return w;
    }
    Timings timed(int runs, const std::function<void()>& action) {
        return repeat(runs, [&] {
            action();
            QApplication::processEvents();
        });
    }
};

// The cash book of a period: its movements with the employee's name, and the till's balance
// in each currency.
Timings cashBook(const Context& c, int days) {
    FinanceWindow w(c.database);
    auto* cash = new TsrKasa(*w.db, w.session);
    w.show(std::unique_ptr<QDialog>(cash));
    w.setPeriod("Picker2", "Picker3", days);
    Timings t = w.timed(c.runs, [&] {
        cash->loadPeriod();
        cash->showBalances();
    });
    t.note = QStringLiteral("first screen of %1 movements")
                 .arg(w.db->scalar(QStringLiteral("SELECT count(*) FROM kasa WHERE Data >= :d"),
                                   {{QStringLiteral("d"), today().addDays(-days + 1)}})
                          .toLongLong());
    return t;
}

// A report of the sales or deliveries of a year, all parts or those whose name holds a text.
Timings partsReportYear(const Context& c, bool sales, const QString& text) {
    FinanceWindow w(c.database);
    warehouse::PartsReportWindow* report =
        sales ? static_cast<warehouse::PartsReportWindow*>(new TsrSprSales(*w.db, w.session))
              : new TsrSprDost(*w.db, w.session);
    w.show(std::unique_ptr<QDialog>(report));
    w.setPeriod("date1", "date2", 365);
    w.child<QLineEdit>("searchStr")->setText(text);
    Timings t = w.timed(c.runs, [&] { report->search(); });
    t.note = QStringLiteral("%1 lines of the year")
                 .arg(w.db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Data >= :d")
                                       .arg(sales ? "sprSales" : "sprDost"),
                                   {{QStringLiteral("d"), today().addDays(-364)}})
                          .toLongLong());
    return t;
}

// The movements of the part that moved most, over its whole history.
Timings partMovesOfOnePart(const Context& c) {
    FinanceWindow w(c.database);
    const qint64 part = w.db->scalar(QStringLiteral("SELECT idPart FROM Part_Moves GROUP BY idPart "
                                                    "ORDER BY count(*) DESC LIMIT 1"))
                            .toLongLong();
    auto* moves = new TfrmPartMoves(*w.db, nullptr, part);
    w.show(std::unique_ptr<QDialog>(moves));
    Timings t = w.timed(c.runs, [&] { moves->search(); });
    t.note =
        QStringLiteral("%1 movements")
            .arg(w.db->scalar(QStringLiteral("SELECT count(*) FROM Part_Moves WHERE idPart = :p"),
                              {{QStringLiteral("p"), part}})
                     .toLongLong());
    return t;
}

// The invoices of the last year with their lines, as the register reads them.
Timings invoiceRegisterYear(const Context& c) {
    auto db = open(c.database);
    qsizetype count = 0;
    Timings t = repeat(c.runs, [&] {
        count = invoicing::invoiceRegister(*db, today().addDays(-364), today()).size();
    });
    t.note = QStringLiteral("%1 invoices").arg(count);
    return t;
}

// The salary window's month: everybody's records of last month, and each working employee's
// salary worked out as the window does when one is chosen.
Timings salaryMonth(const Context& c) {
    auto db = open(c.database);
    const staff::SalaryMonth month = staff::SalaryMonth::of(today()).previous();
    qsizetype records = 0;
    qsizetype employees = 0;
    Timings t = repeat(c.runs, [&] {
        records = staff::monthRecords(*db, month, std::nullopt).size();
        const auto working = staff::workingEmployees(*db, staff::EmployeeOrder::ByName);
        employees = working.size();
        for (const staff::WorkingEmployee& employee : working)
            staff::workOutSalary(*db, employee.id, month);
    });
    t.note = QStringLiteral("%1 records, %2 employees").arg(records).arg(employees);
    return t;
}

// The technicians' work times of a year, all technicians.
Timings workTimesYear(const Context& c) {
    auto db = open(c.database);
    int rows = 0;
    Timings t = repeat(c.runs, [&] {
        QSqlQuery q = staff::workTimeRows(*db, {today().addDays(-364), today()});
        rows = 0;
        while (q.next())
            ++rows;
    });
    t.note = QStringLiteral("%1 rows").arg(rows);
    return t;
}

// The inspection register searched by a part of a registration number, over every year.
Timings inspectionSearch(const Context& c) {
    auto db = open(c.database);
    const QString regNo = db->scalar(QStringLiteral("SELECT RegNo FROM carsGTP WHERE id = "
                                                    "(SELECT max(id) / 2 FROM carsGTP)"))
                              .toString();
    vehicles::InspectionSearch search;
    search.text = QStringLiteral("*") + regNo.mid(2, 4) + QStringLiteral("*");
    int rows = 0;
    Timings t = repeat(c.runs, [&] {
        QSqlQuery q = vehicles::inspectionRows(*db, search);
        rows = 0;
        while (q.next())
            ++rows;
    });
    t.note = QStringLiteral("\"%1\": %2 inspections").arg(*search.text).arg(rows);
    return t;
}

// Every visit of the last month in the visit schedule, reported or not.
Timings scheduleMonth(const Context& c) {
    auto db = open(c.database);
    orders::ScheduleSelection selection;
    selection.choice = orders::ScheduleChoice::AllInPeriod;
    selection.from = today().addMonths(-1);
    selection.to = today();
    const auto query = orders::scheduleQuery(selection);
    int rows = 0;
    Timings t = repeat(c.runs, [&] {
        QSqlQuery q = orders::scheduleRows(*db, *query);
        rows = 0;
        while (q.next())
            ++rows;
    });
    t.note = QStringLiteral("%1 visits").arg(rows);
    return t;
}

// The claims the warranty giver settled in the last year.
Timings warrantyYear(const Context& c) {
    auto db = open(c.database);
    const qint64 giver =
        db->scalar(QStringLiteral("SELECT min(idDost) FROM otchet_warranties")).toLongLong();
    int rows = 0;
    Timings t = repeat(c.runs, [&] {
        QSqlQuery q = orders::claimRows(*db, giver, orders::ClaimFilter::SettledInPeriod,
                                        {today().addDays(-364), today()});
        rows = 0;
        while (q.next())
            ++rows;
    });
    t.note = QStringLiteral("%1 claims").arg(rows);
    return t;
}

// The second-hand register: every article taken in, and a search of the articles by name.
Timings consignmentList(const Context& c) {
    auto db = open(c.database);
    int rows = 0;
    Timings t = repeat(c.runs, [&] {
        QSqlQuery q =
            secondhand::articleRows(*db, secondhand::View::TakenIn, {QDate(2000, 1, 1), today()});
        rows = 0;
        while (q.next())
            ++rows;
    });
    t.note = QStringLiteral("%1 articles").arg(rows);
    return t;
}

Timings consignmentSearch(const Context& c) {
    auto db = open(c.database);
    const secondhand::Search search{secondhand::SearchField::Article, secondhand::Match::Contains,
                                    QStringLiteral("гуми")};
    int rows = 0;
    Timings t = repeat(c.runs, [&] {
        QSqlQuery q = secondhand::searchRows(*db, search);
        rows = 0;
        while (q.next())
            ++rows;
    });
    t.note = QStringLiteral("\"%1\": %2 articles").arg(search.text).arg(rows);
    return t;
}

// The payments still to be invoiced of the client that has the most.
Timings unbilledOfBusiestClient(const Context& c) {
    auto db = open(c.database);
    const qint64 client = db->scalar(QStringLiteral("SELECT idClient FROM payNoFact GROUP BY "
                                                    "idClient ORDER BY count(*) DESC LIMIT 1"))
                              .toLongLong();
    qsizetype count = 0;
    Timings t = repeat(c.runs, [&] { count = invoicing::unbilledPayments(*db, client).size(); });
    t.note = QStringLiteral("%1 payments").arg(count);
    return t;
}

// The profit report of a year.
Timings profitYear(const Context& c) {
    FinanceWindow w(c.database);
    auto* report = new TsrSprPech(*w.db);
    w.show(std::unique_ptr<QDialog>(report));
    w.setPeriod("date1", "date2", 365);
    Timings t = w.timed(c.runs, [&] { report->loadPeriod(); });
    t.note = QStringLiteral("%1 profit rows").arg(report->rows().rowCount());
    return t;
}

// The financial summary of a year, converted at today's rates.
Timings financialSummaryYear(const Context& c) {
    FinanceWindow w(c.database);
    if (!store::ratesOf(*w.db, today()))
        store::addRates(*w.db, store::proposedRates(*w.db, today()));
    auto* summary = new TfrmFinSum(*w.db, w.session);
    w.show(std::unique_ptr<QDialog>(summary));
    w.setPeriod("date1", "date2", 365);
    return w.timed(c.runs, [&] { summary->compute(); });
}

// The account of the supplier with the longest history, over ten years.
Timings supplierAccount(const Context& c) {
    FinanceWindow w(c.database);
    const QString busiest =
        w.db->scalar(
                QStringLiteral("SELECT d.Name FROM payments p JOIN delivers d ON d.id = p.idDost "
                               "GROUP BY d.id, d.Name ORDER BY count(*) DESC LIMIT 1"))
            .toString();
    auto* account = new TsrTransact(*w.db, w.session);
    w.show(std::unique_ptr<QDialog>(account));
    w.child<QComboBox>("cmbDost")->setCurrentText(busiest);
    w.setPeriod("date1", "date2", 3653);
    Timings t = w.timed(c.runs, [&] {
        account->loadRecords();
        account->showBalances();
    });
    t.note = QStringLiteral("%1 records of %2")
                 .arg(w.db->scalar(QStringLiteral("SELECT count(*) FROM payments p JOIN delivers d "
                                                  "ON d.id = p.idDost WHERE d.Name = :n"),
                                   {{QStringLiteral("n"), busiest}})
                          .toLongLong())
                 .arg(busiest);
    return t;
}

// A manual deposit into the till, as the cash book records it.
Timings manualCashEntry(const Context& c) {
    Workshop w(c.work);
    return repeat(c.runs, [&] {
        if (finance::recordManualEntry(
                *w.db, {12.5, true, store::kLeva, QStringLiteral("Бенчмарк")}, w.userId))
            throw std::runtime_error("cash entry refused");
    });
}

// One unit at the counter: till, sale line, profit and stock.
Timings counterSale(const Context& c) {
    Workshop w(c.work);
    // One unit a run.
    const QList<qint64> parts = w.stockedParts(1, c.runs + 1);
    const auto part = warehouse::loadPart(*w.db, parts.value(0));
    if (!part)
        throw std::runtime_error("no part in stock");
    const auto rates = store::latestRates(*w.db);
    return repeat(c.runs, [&] {
        if (sales::recordCounterSale(*w.db, {part->id, part->salePrice, part->opVal, 1, {}},
                                     w.userId, rates))
            throw std::runtime_error("counter sale refused");
    });
}

// A goods receipt of twenty lines recorded; the lines are put together beforehand.
Timings goodsReceipt(const Context& c) {
    Workshop w(c.work);
    const QList<qint64> parts = w.stockedParts(20, c.runs + 1);
    const qint64 client = w.db->scalar(QStringLiteral("SELECT min(ID) FROM firms")).toLongLong();
    const auto rates = store::latestRates(*w.db);
    const QString station = QStringLiteral("bench");
    return repeat(
        c.runs,
        [&] {
            const auto outcome = sales::recordReceipt(
                *w.db, station, {client, QStringLiteral("Бенчмарк"), true, w.userId, rates});
            if (!outcome.receipt)
                throw std::runtime_error("receipt refused");
        },
        [&] {
            for (const qint64 id : parts) {
                const auto part = warehouse::loadPart(*w.db, id);
                if (sales::addPendingLine(*w.db, station,
                                          {id, part->salePrice, part->opVal, 1, {}, client}))
                    throw std::runtime_error("line refused");
            }
        });
}

// A payment to the supplier with the longest history, with its cash record.
Timings supplierPayment(const Context& c) {
    Workshop w(c.work);
    const qint64 supplier =
        w.db->scalar(QStringLiteral("SELECT idDost FROM payments GROUP BY idDost "
                                    "ORDER BY count(*) DESC LIMIT 1"))
            .toLongLong();
    finance::PaymentEntry entry{finance::EntryType::Settle, 10, store::kLeva,
                                QStringLiteral("Бенчмарк")};
    entry.overpaymentAccepted = true;
    return repeat(c.runs, [&] {
        if (finance::recordAccountPayment(*w.db, finance::AccountKind::Suppliers, supplier, entry,
                                          w.userId))
            throw std::runtime_error("payment refused");
    });
}

// An expense with its cash record.
Timings expenseEntry(const Context& c) {
    Workshop w(c.work);
    const qint64 type =
        w.db->scalar(QStringLiteral("SELECT min(id) FROM typeexpenses")).toLongLong();
    return repeat(c.runs, [&] {
        if (finance::recordLedgerEntry(*w.db, finance::RegisterKind::Expenses, type, 25,
                                       QStringLiteral("Бенчмарк"), w.userId))
            throw std::runtime_error("expense refused");
    });
}

// The expense register of a year.
Timings expensesYear(const Context& c) {
    FinanceWindow w(c.database);
    auto* expenses = new TsrRazh(*w.db, w.session);
    w.show(std::unique_ptr<QDialog>(expenses));
    w.setPeriod("FromDate", "ToDate", 365);
    return w.timed(c.runs, [&] { expenses->loadPeriod(); });
}

// Leaving the registration number of a new order: the car's last order, else the car register,
// and its previous repairs; typed with Latin look-alikes as people do.
Timings returningCar(const Context& c) {
    auto db = open(c.database);
    const QString stored = db->scalar(QStringLiteral("SELECT serial FROM porychka WHERE idPor = "
                                                     "(SELECT max(idPor) / 2 FROM porychka)"))
                               .toString();
    QString typed = stored.toLower();
    const QString cyrillic = QStringLiteral("авекмнорстух");
    const QString latin = QStringLiteral("abekmhopctyx");
    for (int i = 0; i < cyrillic.size(); ++i)
        typed.replace(cyrillic.at(i), latin.at(i));
    int found = 0;
    Timings t = repeat(c.runs, [&] {
        found = 0;
        if (const auto earlier = orders::latestOrderOfCar(*db, typed)) {
            found = int(orders::previousRepairs(*db, earlier->marka, earlier->model, typed).size());
        } else if (vehicles::findCarByRegNo(*db, typed)) {
            found = 1;
        }
    });
    t.note = QStringLiteral("%1 typed as \"%2\", %3 earlier orders").arg(stored, typed).arg(found);
    return t;
}

// The cases -------------------------------------------------------------------------------------

// The move to euro ------------------------------------------------------------------------------

bool copyToDisk(const QString& from, const QString& to);

// A copy of the generated database of its own, on the same engine, for what the shared work copy
// cannot take: the move to euro happens once. Not timed.
QString separateCopy(const Context& c, const QString& name) {
    if (onServer(c.database)) {
        store::ServerLocation copy = *store::parseServerUrl(c.database);
        const QString source = copy.database;
        copy.database = source + QLatin1Char('_') + name;
        store::duplicateServerDatabase(*store::parseServerUrl(c.database), copy.database);
        return copy.url();
    }
    const QString path = QFileInfo(c.work).absoluteDir().filePath(name + QStringLiteral(".mdz"));
    QFile::remove(path);
    if (!copyToDisk(c.database, path))
        throw std::runtime_error("cannot copy the database");
    return path;
}

QString euroCopyLocation(const Context& c) {
    if (onServer(c.database)) {
        store::ServerLocation copy = *store::parseServerUrl(c.database);
        copy.database += QStringLiteral("_euro");
        return copy.url();
    }
    return QFileInfo(c.work).absoluteDir().filePath(QStringLiteral("euro.mdz"));
}

// The books of the ten years moved to euro today, in one transaction; rates for today first, as
// the changeover asks for them.
QList<finance::ChangeoverCount> changeOver(store::Database& db) {
    if (!store::ratesOf(db, today()))
        store::addRates(db, store::proposedRates(db, today()));
    return finance::changeOverToEuro(db, today(), 1);
}

// Once, timed: the copy it converts stays for the cases that read across the changeover.
Timings changeoverOfTenYears(const Context& c) {
    const QString copy = separateCopy(c, QStringLiteral("euro"));
    Db db = open(copy);
    Timings t;
    QElapsedTimer timer;
    timer.start();
    const QList<finance::ChangeoverCount> counts = changeOver(*db);
    t.coldMs = timer.nsecsElapsed() / 1e6;
    t.ms = {t.coldMs};
    qint64 records = 0;
    for (const finance::ChangeoverCount& count : counts)
        records += count.records;
    t.rows = records;
    t.note = QStringLiteral("records converted");
    return t;
}

// The database moved to euro today: the one the changeover case left, or made now (not timed).
Context acrossTheChangeover(const Context& c) {
    Context euro = c;
    euro.database = euroCopyLocation(c);
    bool ready = false;
    try {
        if (onServer(euro.database) || QFileInfo::exists(euro.database)) {
            Db db = open(euro.database);
            ready = store::euroSince(*db).has_value();
        }
    } catch (const store::DbError&) {
        // not there yet
    }
    if (!ready) {
        Db db = open(separateCopy(c, QStringLiteral("euro")));
        changeOver(*db);
    }
    current().database = euro.database;
    if (!onServer(euro.database))
        current().files = {euro.database};
    return euro;
}

QList<Case> cases() {
    using warehouse::PartsSearch;
    const QDate monthStart(today().year(), today().month(), 1);
    return {
        {"start: open, upgrade check, settings, login dialog", "< 1 s, < 150 MB", 1000,
         databaseStart},
        {"login", "", 0, login},
        {"register: client name contains \"Петров\"", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) {
             return criteriaSearch(c, [](RegisterWindow& w) {
                 w.child<QLineEdit>("eNames")->setText(QStringLiteral("Петров"));
             });
         },
         true, 3},
        {"register: registration number contains", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) {
             const QString regNo = someRegNo(c.database);
             return criteriaSearch(c, [&](RegisterWindow& w) {
                 w.child<QLineEdit>("eRegNo")->setText(regNo.right(6));
             });
         },
         true, 3},
        {"register: brand VW, model contains \"Golf\"", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) {
             return criteriaSearch(c, [](RegisterWindow& w) {
                 w.child<QComboBox>("eMarka")->setCurrentText(QStringLiteral("VW"));
                 w.child<QLineEdit>("eModel")->setText(QStringLiteral("Golf"));
             });
         },
         true, 3},
        {"register: received in one month", "< 30 ms, 3x sqlite", 30,
         [monthStart](const Context& c) {
             return criteriaSearch(c, [&](RegisterWindow& w) {
                 w.child<ui::OptionalDateEdit>("fdate1")->setValue(monthStart.addMonths(-1));
                 w.child<ui::OptionalDateEdit>("fdate2")->setValue(monthStart.addDays(-1));
             });
         },
         true, 3},
        {"report: unfinished", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return fixedReport(c, "rb1", std::nullopt); }, true, 3},
        {"report: overdue", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return fixedReport(c, "rb6", std::nullopt); }, true, 3},
        {"report: ready, not collected", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return fixedReport(c, "rb2", std::nullopt); }, true, 3},
        {"report: received this month", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return fixedReport(c, "rb3", std::nullopt); }, true, 3},
        {"report: repaired this month", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return fixedReport(c, "rb4", std::nullopt); }, true, 3},
        {"report: paid this month", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return fixedReport(c, "rb5", std::nullopt); }, true, 3},
        {"report: paid in one year", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return fixedReport(c, "rb5", today().addYears(-1).addDays(1)); },
         true, 3},
        {"parts search: name contains \"филтър маслен\"", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) {
             return partsSearch(c, {QStringLiteral("*филтър маслен*"), true});
         },
         true, 3},
        {"parts search: name contains \"турбокомпресор bmw x3\"", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) {
             return partsSearch(c, {QStringLiteral("*турбокомпресор bmw x3*"), true});
         },
         true, 3},
        {"parts search: a number in all four columns", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) {
             return partsSearch(c, {somePartNo(c.database), true, true, true, true});
         },
         true, 3},
        {"new order save", "", 0, newOrderSave},
        {"new order: a returning car by its number", "< 20 ms", 20, returningCar, true},
        {"add a part to an order", "< 20 ms", 20, addPart},
        {"remove a part from an order", "< 20 ms", 20, removePart},
        {"mark an order ready", "< 20 ms", 20, markReady},
        {"order payment", "< 20 ms", 20, payment},
        {"delivery of 50 lines", "", 0, delivery},
        {"cash book: one month", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return cashBook(c, 31); }, true, 3},
        {"cash book: one year", "< 200 ms", 200, [](const Context& c) { return cashBook(c, 365); },
         true},
        {"cash book: ten years", "", 0, [](const Context& c) { return cashBook(c, 3653); }, true},
        {"profit report: one year", "< 200 ms", 200, profitYear, true},
        {"financial summary: one year", "< 200 ms", 200, financialSummaryYear, true},
        {"supplier account: ten years", "< 200 ms", 200, supplierAccount, true},
        {"expense register: one year", "< 200 ms", 200, expensesYear, true},
        {"cash book: manual entry", "< 20 ms", 20, manualCashEntry},
        {"supplier payment with its cash record", "< 20 ms", 20, supplierPayment},
        {"expense with its cash record", "< 20 ms", 20, expenseEntry},
        {"sales report: one year", "< 200 ms", 200,
         [](const Context& c) { return partsReportYear(c, true, {}); }, true},
        {"sales report: one year, name contains \"филтър\"", "< 200 ms", 200,
         [](const Context& c) { return partsReportYear(c, true, QStringLiteral("филтър")); }, true},
        {"delivery report: one year", "< 200 ms", 200,
         [](const Context& c) { return partsReportYear(c, false, {}); }, true},
        {"part movements: one part, ten years", "< 200 ms", 200, partMovesOfOnePart, true},
        {"invoice register: one year", "< 200 ms", 200, invoiceRegisterYear, true},
        {"unbilled payments of the busiest client", "< 200 ms", 200, unbilledOfBusiestClient, true},
        {"repair card of 40 lines: filled and laid out", "< 100 ms", 100, repairCard},
        {"counter sale", "< 20 ms", 20, counterSale},
        {"goods receipt of 20 lines", "< 50 ms", 50, goodsReceipt},
        {"salary window: last month, every employee", "< 200 ms", 200, salaryMonth, true},
        {"work-times report: one year", "< 200 ms", 200, workTimesYear, true},
        {"inspection register: registration number contains", "< 200 ms", 200, inspectionSearch,
         true},
        {"visit schedule: one month", "< 200 ms", 200, scheduleMonth, true},
        {"warranty settlements: one year of the giver", "< 200 ms", 200, warrantyYear, true},
        {"second-hand register: every article taken in", "< 200 ms", 200, consignmentList, true},
        {"second-hand search: article contains \"гуми\"", "< 200 ms", 200, consignmentSearch, true},
        // Last: the move to euro, then reports over periods that hold leva and euro.
        {"changeover to euro: ten years of books", "< 2 min", 120000, changeoverOfTenYears},
        {"across the changeover: received this month", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return fixedReport(acrossTheChangeover(c), "rb3", std::nullopt); },
         true, 3},
        {"across the changeover: cash book, one month", "< 30 ms, 3x sqlite", 30,
         [](const Context& c) { return cashBook(acrossTheChangeover(c), 31); }, true, 3},
        {"across the changeover: profit report, one year", "< 200 ms", 200,
         [](const Context& c) { return profitYear(acrossTheChangeover(c)); }, true},
        {"across the changeover: financial summary, one year", "< 200 ms", 200,
         [](const Context& c) { return financialSummaryYear(acrossTheChangeover(c)); }, true},
        {"across the changeover: salary window, last month", "< 200 ms", 200,
         [](const Context& c) { return salaryMonth(acrossTheChangeover(c)); }, true},
    };
}

// Child: one case, one result line on stdout.
int runCase(const QString& name, const Context& c) {
    for (const Case& k : cases()) {
        if (QString::fromUtf8(k.name) != name)
            continue;
        // The server's caches cannot be emptied from here, nor its statements replayed by the
        // SQLite library: there the first run is only the first.
        current().replay = k.replay && !onServer(c.database);
        current().database = c.database;
        if (!onServer(c.database))
            current().files = {c.database, c.work};
        const Timings t = k.run(c);
        QTextStream out(stdout);
        if (qEnvironmentVariableIsSet("BENCH_STATEMENTS")) {
            // What the case asked the database, for a look at the plans.
            for (const QString& statement : std::as_const(current().statements))
                out << "STATEMENT\t" << statement << Qt::endl;
        }
        out << "RESULT\t" << median(t.ms) << '\t' << t.coldMs << '\t' << t.ms.size() << '\t'
            << peakKiB() << '\t' << median(t.rawMs) << '\t' << t.rawColdMs << '\t' << t.rows << '\t'
            << t.note << Qt::endl;
        return 0;
    }
    QTextStream(stderr) << "no case " << name << Qt::endl;
    return 2;
}

// The copy is written through to the disk before any case runs: otherwise the commits of the
// writing cases would wait for the write-back of hundreds of megabytes.
bool copyToDisk(const QString& from, const QString& to) {
    if (!QFile::copy(from, to))
        return false;
    QFile copy(to);
    if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
        return false;
    ::sync(); // and whatever else the disk still has to write, a deleted earlier copy included
    return true;
}

QString cell(const QString& text, int width) {
    return text.leftJustified(width);
}

// One case in a child of its own: the fields of its result line, or nothing when it failed
// (its error output written to out).
std::optional<QStringList> runChild(const QString& name, const QString& database,
                                    const QString& work, int runs, QTextStream& out) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--case"), name, QStringLiteral("--database"), database,
                 QStringLiteral("--work"), work, QStringLiteral("--runs"), QString::number(runs)});
    child.waitForFinished(-1);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const qsizetype at = output.indexOf(QStringLiteral("RESULT\t"));
    if (child.exitCode() != 0 || at < 0) {
        out << "FAILED (exit " << child.exitCode() << ")" << Qt::endl
            << QString::fromUtf8(child.readAllStandardError());
        return std::nullopt;
    }
    return output.mid(at).trimmed().split(QLatin1Char('\t'));
}

QString number(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

// Parent: every case in a child of its own, on the file and then on the server when there is
// one; a table on stdout.
int runAll(const Context& c, const std::optional<Context>& server, const QString& only) {
    QTextStream out(stdout);
    out << cell(QStringLiteral("case"), 52) << cell(QStringLiteral("median ms"), 11)
        << cell(QStringLiteral("cold ms"), 9) << cell(QStringLiteral("sqlite ms"), 11)
        << cell(QStringLiteral("cold"), 8) << cell(QStringLiteral("ratio"), 7)
        << cell(QStringLiteral("rows"), 8) << cell(QStringLiteral("peak MB"), 9);
    if (server)
        out << cell(QStringLiteral("server ms"), 11) << cell(QStringLiteral("first"), 8);
    out << cell(QStringLiteral("target"), 19) << QStringLiteral("result") << Qt::endl;
    int failures = 0;
    for (const Case& k : cases()) {
        const QString name = QString::fromUtf8(k.name);
        if (!only.isEmpty() && !name.contains(only))
            continue;
        out << cell(name, 52);
        const auto f = runChild(name, c.database, c.work, c.runs, out);
        if (!f) {
            ++failures;
            continue;
        }
        const double med = f->at(1).toDouble();
        const double peakMb = f->at(4).toDouble() / 1024;
        const double raw = f->at(5).toDouble();
        const double ratio = k.replay && raw > 0 ? med / raw : 0;
        const bool judged = k.targetMs > 0 || k.maxRatio > 0;
        bool met = k.targetMs == 0 || med < k.targetMs;
        if (QString::fromUtf8(k.target).contains(QStringLiteral("MB")))
            met = met && peakMb < 150;
        if (k.maxRatio > 0)
            met = met && ratio <= k.maxRatio;
        out << cell(number(med, 1), 11) << cell(number(f->at(2).toDouble(), 1), 9)
            << cell(k.replay ? number(raw, 1) : QStringLiteral("-"), 11)
            << cell(k.replay ? number(f->at(6).toDouble(), 1) : QStringLiteral("-"), 8)
            << cell(k.replay ? number(ratio, 1) : QStringLiteral("-"), 7)
            << cell(f->at(7).toLongLong() >= 0 ? f->at(7) : QStringLiteral("-"), 8)
            << cell(number(peakMb, 0), 9);
        QString serverResult;
        if (server) {
            // The same case on the server; its targets are the time targets alone, the ratio
            // being the file's.
            QString failure;
            QTextStream failureOut(&failure);
            if (const auto g = runChild(name, server->database, server->work, c.runs, failureOut)) {
                const double serverMed = g->at(1).toDouble();
                out << cell(number(serverMed, 1), 11) << cell(number(g->at(2).toDouble(), 1), 8);
                if (k.targetMs > 0)
                    serverResult = serverMed < k.targetMs ? QStringLiteral(", server met")
                                                          : QStringLiteral(", server MISSED");
            } else {
                ++failures;
                out << cell(QStringLiteral("FAILED"), 19);
                serverResult = QStringLiteral(", server: ") + failure.simplified().left(200);
            }
        }
        out << cell(QString::fromUtf8(k.target), 19)
            << (!judged ? QStringLiteral("-")
                : met   ? QStringLiteral("met")
                        : QStringLiteral("MISSED"))
            << serverResult
            << (f->size() > 8 && !f->at(8).isEmpty()
                    ? QStringLiteral("  (") + f->at(8) + QLatin1Char(')')
                    : QString())
            << Qt::endl;
    }
    return failures == 0 ? 0 : 1;
}

// The generated file on the server beside it: copied once (and again whenever the file's rows
// or money differ from it), then duplicated on the server for the writing cases.
Context serverContext(const QString& file, const QString& serverAddress, int runs) {
    auto server = store::parseServerUrl(serverAddress);
    if (!server)
        throw std::runtime_error("not a server address: " + serverAddress.toStdString());
    store::ServerLocation source = *server;
    source.database = QStringLiteral("bench_") +
                      QFileInfo(file).completeBaseName().toLower().replace(
                          QRegularExpression(QStringLiteral("[^a-z0-9]")), QStringLiteral("_"));
    bool current = false;
    try {
        auto copy = store::Database::openServer(source);
        auto original = store::Database::openFile(file);
        current = store::tallyTables(*copy) == store::tallyTables(*original);
    } catch (const store::DbError&) {
        // not there yet, or not what it should be: copied afresh below
    }
    QTextStream out(stdout);
    if (!current) {
        out << "copying " << file << " to " << source.url() << Qt::endl;
        store::Database::dropServerDatabase(source);
        QTextStream err(stderr);
        if (app::copyDatabaseCommand(file, source.url(), out, err) != 0)
            throw std::runtime_error("the copy to the server failed");
    }
    const QString workName = source.database + QStringLiteral("_work");
    store::duplicateServerDatabase(source, workName);
    store::ServerLocation work = source;
    work.database = workName;
    return {source.url(), work.url(), runs};
}

} // namespace

int main(int argc, char** argv) {
    // The windows are shown offscreen; the children need a GUI application, the parent not.
    bool child = false;
    for (int i = 1; i < argc; ++i)
        child = child || QByteArray(argv[i]) == "--case";
    if (child && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (child)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brenvik"));
    QCoreApplication::setApplicationName(QStringLiteral("MotrelaBench"));
    QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
    // Never the user's own settings or data folders.
    QStandardPaths::setTestModeEnabled(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times searches, reports and postings on a generated database."));
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("The generated database (read only)."),
                                      QStringLiteral("file"));
    const QCommandLineOption work(QStringLiteral("work"), QStringLiteral("Copy for writing cases."),
                                  QStringLiteral("file"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs per case."),
                                  QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Only cases whose name contains this text."),
                                  QStringLiteral("text"));
    const QCommandLineOption syncOff(QStringLiteral("sync-off"),
                                     QStringLiteral("Postings without waiting for the disk "
                                                    "(to tell their own cost from the disk's)."));
    const QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("Run one case."),
                                        QStringLiteral("name"));
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("Also on this PostgreSQL server (postgresql://user@host:port/db): the "
                       "database is copied there once, beside the given one."),
        QStringLiteral("address"));
    parser.addOptions({database, work, runs, only, syncOff, caseOption, serverOption});
    parser.process(*app);
    Context c;
    c.database = parser.value(database);
    if (!onServer(c.database))
        c.database = QFileInfo(c.database).absoluteFilePath();
    c.runs = std::max(1, parser.value(runs).toInt());
    if (!onServer(c.database) && !QFileInfo::exists(c.database)) {
        QTextStream(stderr) << "no database: bench --database FILE" << Qt::endl;
        return 2;
    }
    if (parser.isSet(syncOff))
        qputenv("BENCH_SYNC_OFF", "1");
    else if (!flushesOff())
        qunsetenv("BENCH_SYNC_OFF"); // an empty or "0" value means off for the children too
    ui::setResponder(&responder());
    try {
        if (parser.isSet(caseOption)) {
            c.work = parser.value(work);
            return runCase(parser.value(caseOption), c);
        }
        // A file generated by an older version is brought up to the current schema once here,
        // as the program's first start would, so that the start case times a current file.
        app::startDatabase(c.database, false);
        QTemporaryDir dir(QFileInfo(c.database).absolutePath() + QStringLiteral("/bench-XXXXXX"));
        c.work = dir.filePath(QStringLiteral("work.mdz"));
        if (!copyToDisk(c.database, c.work)) {
            QTextStream(stderr) << "cannot copy the database" << Qt::endl;
            return 1;
        }
        QTextStream(stdout) << "database: " << c.database << " ("
                            << QFileInfo(c.database).size() / (1024 * 1024) << " MiB)" << Qt::endl;
        std::optional<Context> server;
        if (parser.isSet(serverOption))
            server = serverContext(c.database, parser.value(serverOption), c.runs);
        return runAll(c, server, parser.value(only));
    } catch (const store::DbError& e) {
        QTextStream(stderr) << "database error: " << e.message() << Qt::endl;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "error: " << e.what() << Qt::endl;
    }
    return 1;
}
