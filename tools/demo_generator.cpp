/*
 * Fills a database with a workshop's simulated years of business by calling the same functions its
 * windows call. generateDemo checks the options and hands them to a Generator. The Generator first
 * sets up the workshop in two transactions: own data, settings, staff, suppliers, firms,
 * catalogues and the part nomenclature. It then prices an opening stock and walks every calendar
 * day from the first to the last, each day in one transaction. Alongside the database it keeps its
 * own record of stock, serials, debts, cars, contracts and second-hand articles, plus date-keyed
 * schedules of orders to work on, orders to pay and warranty claims to settle, so later days act
 * on what earlier days did. All randomness comes from one seeded engine drawn in a fixed order, so
 * the same options give the same data.
 */
#include "tools/demo_generator.h"

#include "finance/accounts.h"
#include "finance/cash_book.h"
#include "finance/euro_changeover.h"
#include "finance/income_expense.h"
#include "invoicing/client_firms.h"
#include "invoicing/invoices.h"
#include "orders/labour_pricing.h"
#include "orders/operations_tree.h"
#include "orders/order_payment.h"
#include "orders/order_ready.h"
#include "orders/order_registration.h"
#include "orders/order_work.h"
#include "orders/service_contracts.h"
#include "orders/symptom_codes.h"
#include "orders/warranty_settlements.h"
#include "sales/counter_sale.h"
#include "sales/goods_receipt.h"
#include "sales/sale_return.h"
#include "secondhand/consignment.h"
#include "shell/business_settings.h"
#include "shell/login.h"
#include "shell/own_data.h"
#include "staff/earnings.h"
#include "staff/employees.h"
#include "staff/quick_services.h"
#include "staff/salaries.h"
#include "staff/tools_register.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/ledger_balances.h"
#include "store/money.h"
#include "store/national_currency.h"
#include "store/rights.h"
#include "store/schema.h"
#include "store/sql_values.h"
#include "store/text_search.h"
#include "store/transaction.h"
#include "tools/demo_words.h"
#include "vehicles/car_register.h"
#include "vehicles/inspections.h"
#include "vehicles/vehicle_catalogue.h"
#include "warehouse/delivery.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/suppliers.h"
#include "warehouse/warehouse_settings.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>

namespace demo {

namespace {

using store::roundMoney;

// mt19937_64 is specified bit for bit, so a seed gives the same data on every machine; the
// standard distributions are not, hence the small helpers.
class Random {
public:
    explicit Random(quint64 seed) : engine_(seed) {}
    // Reduces the engine's 64-bit output modulo n, giving 0..n-1. For n of 1 or less it returns 0
    // without drawing, so picking from a one-item list does not advance the engine and the later
    // sequence shifts.
    int below(int n) { return n <= 1 ? 0 : int(engine_() % quint64(n)); }
    // Both ends are included: between(30, 45) is 30 + below(16), so any of 30..45.
    int between(int low, int high) { return low + below(high - low + 1); }
    // Keeps the top 53 bits and scales them by 2^-53, giving a double in [0, 1) whose every value
    // is exact.
    double unit() { return double(engine_() >> 11) * 0x1.0p-53; }
    // Half-open: the result can equal low but never reaches high.
    double between(double low, double high) { return low + (high - low) * unit(); }
    // Since unit() is below 1, p of 1 is always true and p of 0 never.
    bool chance(double p) { return unit() < p; }
    // Index into n items, most draws near the front: a few parts sell all the time.
    int skewed(int n, double power = 3) {
        // Raising a uniform draw to a power bunches results near 0. With n 100 and power 3, a draw
        // of 0.5 gives index 12, so half of all draws land in the first eighth.
        return std::min(n - 1, int(n * std::pow(unit(), power)));
    }
    // Uniform choice from any container with size() and operator[], such as the std::array word
    // lists.
    template <typename Array> auto pick(const Array& items) {
        return items[below(int(items.size()))];
    }

private:
    std::mt19937_64 engine_;
};

// All literal text here is UTF-8 and goes through this conversion.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Each digit costs one draw, and leading zeros are kept, so the length is always count.
QString digits(Random& rnd, int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + rnd.below(10));
    return text;
}

// Mon..Fri and Saturday mornings; Sundays closed.
bool isWorkingDay(const QDate& day) {
    return day.dayOfWeek() != Qt::Sunday;
}

// Adds the given days and then steps forward over closed days. Adding 1 to a Saturday lands on
// Sunday, which moves on to Monday; adding 0 leaves a working day unchanged.
QDate nextWorkingDay(QDate day, int days) {
    day = day.addDays(days);
    while (!isWorkingDay(day))
        day = day.addDays(1);
    return day;
}

// The generator's own record of one part, kept in step with every delivery, sale and return so the
// next sale can check stock and take a serial without querying.
struct PartState {
    qint64 id = 0;
    // Index into kPartKinds, used to pick quantities by the kind's name.
    int kind = 0;
    double basePrice = 0; // purchase price in leva at the start
    int stock = 0;
    // The out and sale prices as the last delivery set them, or as reloadPrices read them after
    // the changeover.
    double outPrice = 0;
    double salePrice = 0;
    // Currency code of the part's prices; a delivery sets it from the line's opId.
    int opVal = store::kLeva;
    bool serialNumbered = false; // every unit carries its number (batteries)
    QStringList serials{};       // of the units in stock, oldest first
};

// A car registered once and brought back on later orders; firmId is set when a client firm owns
// it.
struct CarState {
    vehicles::Car car;
    std::optional<qint64> firmId;
    // Odometer reading, raised by 3,000 to 25,000 on each order.
    int km = 0;
};

// A technician with the rates labour is priced at, built from the employee's percent and normal
// and warranty rates.
struct TechnicianState {
    staff::Employee employee;
    orders::TechnicianRates rates;
};

// The supplier's billing currency; leva suppliers turn into euro suppliers on the changeover.
struct SupplierState {
    qint64 id = 0;
    QString name;
    int currency = store::kLeva;
};

// The firm's fields the generator reuses for firm-owned cars, receipts and invoices.
struct FirmState {
    qint64 id = 0;
    QString name;
    QString address;
    QString phone;
    double reduction = 0; // parts discount, percent
};

// An order on its way through the workshop.
struct OpenOrder {
    // The order number the database returned on registration.
    qint64 idPor = 0;
    // 0, 1 or 2, drawn in registerOrders. Only type 0 carries the service fee and client amounts,
    // and only type 2 is claimed from the warranty giver.
    int type = 0;
    int carIndex = 0;
    // 0 to 3; values below 2 count as repaired, with parts and up to four labour lines, the others
    // get one fixed labour line.
    int resultItem = 0;
    // Otherwise the working day on which pay() is scheduled.
    QDate payDay; // invalid: never collected
};

// Runs the whole simulation. run() drives setUpWorkshop, the opening stock and runDay for each
// date; the members below are its memory between days.
class Generator {
public:
    // The first day is one day after the last day moved back by the given years, so the span holds
    // exactly that many years with both ends included.
    Generator(store::Database& db, const DemoOptions& options)
        : db_(db), options_(options), rnd_(options.seed),
          firstDay_(options.lastDay.addYears(-options.years).addDays(1)) {}

    GenerationSummary run(const std::function<void(const Progress&)>& progress);

private:
    // The workshop before its first day.
    void setUpWorkshop();
    void ownData();
    void settings();
    void employees();
    void suppliers();
    void firms();
    void vehicleCatalogue();
    void operationsCatalogue();
    void symptomCodes();
    void ledgerTypes();
    void nomenclature();
    void openingStock();
    void quickServiceCatalogue();
    void workshopTools();

    // One day of business.
    void runDay(const QDate& day);
    void addRates(const QDate& day);
    void settleAccounts(const QDate& day);
    void runningCosts(const QDate& day);
    void buyCurrency(const QDate& day);
    void fundTill(const QDate& day, double toPay = 0);
    void deliver(const QDate& day, QList<int> wanted, bool paidNow);
    void registerOrders(const QDate& day);
    void workOn(const OpenOrder& order, const QDate& day);
    void pay(const OpenOrder& order, const QDate& day);
    void sellAtCounter(const QDate& day);
    void sellOnReceipt(const QDate& day);
    void takeBackSales(const QDate& day);
    void issueInvoices(const QDate& day);
    void paySalaries(const QDate& day);
    void staffAmounts(const QDate& day);
    void performQuickServices(const QDate& day);
    void inspectCars(const QDate& day);
    void claimWarranty(const OpenOrder& order, const QDate& day);
    void signContract(const QDate& day);
    void payContracts(const QDate& day);
    void takeOnConsignment(const QDate& day);
    void sellSecondHand(const QDate& day);
    void payOutOwners(const QDate& day);
    void settleWarranty(qint64 claimId, const QDate& day);
    // The morning the books move to euro: what the generator remembers in leva follows.
    void changeOverToEuro(const QDate& day);
    void cancelLevaSecondHandSale(const QDate& day);
    void invoiceBeforeTheChangeover(const QDate& day);
    void reloadPrices();
    // An amount the simulation thinks of in leva (a fee, an advance, the till's reserve), in the
    // currency the workshop keeps on the day.
    double money(double leva) const {
        return national_ == store::kLeva ? leva : leva / store::kLevaPerEuro;
    }
    // Stores one invoice with the next free number. Returns false, storing nothing, when the firm
    // is missing or lacks either tax number.
    bool storeInvoiceFor(const FirmState& firm, const QDate& day,
                         const QList<invoicing::InvoiceLine>& lines,
                         const QList<invoicing::UnbilledPayment>& payments);
    // The next serial number of a serial-numbered part's units; empty for any other part.
    QString takeSerial(PartState& part);

    int pickCar();
    CarState newCar();
    QString personName();
    QString addressIn(const Town& town);
    QString mobilePhone();
    QString uniquePlate(const Town& town);
    int wantedQuantity(int partIndex);
    int quantityFor(const PartState& part);
    QDateTime at(const QDate& day);
    const TechnicianState& someTechnician();
    qint64 expectedOrders() const;

    store::Database& db_;
    DemoOptions options_;
    Random rnd_;
    QDate firstDay_;
    shell::BusinessSettings settings_;
    warehouse::WarehouseSettings warehouseSettings_;
    store::Rates rates_;
    // Currency code the books are kept in: leva until changeOverToEuro sets it to euro.
    int national_ = store::kLeva;
    int clerkUser_ = 1;   // the receptionist: registers, reports and takes payments
    int managerUser_ = 1; // the manager: receives deliveries, pays suppliers

    QList<TechnicianState> technicians_;
    QList<SupplierState> suppliers_;
    QList<FirmState> firms_;
    QList<orders::CatalogueOperation> operations_;
    QList<PartState> parts_;
    QList<CarState> cars_;
    // Every registration number issued, so uniquePlate never repeats one within a run.
    QSet<QString> plates_;
    QList<int> wanted_; // parts that ran short, for the next delivery
    // Membership test for wanted_, so a short part is queued at most once a day.
    QSet<int> wantedSet_;
    // Orders by the day they are worked on; runDay consumes and erases each day's entry.
    std::map<QDate, QList<OpenOrder>> work_;
    // Orders by the day their payment is taken, filled by workOn.
    std::map<QDate, QList<OpenOrder>> payments_;
    // Ordered maps: the monthly settlement draws random amounts in their order, and a hash's
    // order changes from run to run.
    std::map<qint64, double> clientDebt_;                   // firm id -> national currency
    std::map<std::pair<qint64, int>, double> supplierDebt_; // (supplier, currency) -> amount
    // Types of the workshop's own expenses and incomes, with a typical monthly amount.
    QList<std::pair<qint64, double>> expenseTypes_;
    QList<std::pair<qint64, double>> incomeTypes_;
    // Number proposed to the next registration; replaced by the registered number plus one.
    qint64 nextOrder_ = 1001;
    // Minutes after 8:00 of the last posting, reset at the start of each day.
    int minuteOfDay_ = 0;
    // Set once a technician has been made inactive, so only one ever leaves.
    bool departureDone_ = false;
    // Running counter that makes every generated serial number unique across deliveries.
    int serialsGiven_ = 0;
    // Set after the one typed invoice of the last month has been cancelled.
    bool cancelDone_ = false;
    // The invoice issued in leva on the last working day before the changeover, cancelled after it.
    std::optional<qint64> levaInvoice_;
    QList<qint64> recentSales_; // counter-sale lines of the last days that may come back
    QList<staff::QuickService> quickServices_;
    // Id of the supplier that reimburses warranty repairs; 0 while none is set.
    qint64 warrantyGiver_ = 0;
    struct ContractState {
        // The contract number passed to createContract and payNextInstalment.
        qint64 number = 0;
        QList<QDate> dues; // of the instalments not paid yet, earliest first
    };
    // Contracts signed so far, with their unpaid instalment dates.
    QList<ContractState> contracts_;
    struct ArticleState {
        qint64 id = 0;
        double salePrice = 0;
        // What the consignor gets for the article, paid out by payOutOwners.
        double ownerPrice = 0;
        QDate day; // taken in, or sold for the ones waiting for their payout
    };
    QList<ArticleState> onShelf_;                // second-hand articles for sale, oldest first
    QList<ArticleState> toPayOut_;               // sold, their owners not paid yet, oldest first
    std::map<QDate, QList<qint64>> settlements_; // warranty claims, by the day they are settled
    // Counts returned to the caller and reported with the progress.
    GenerationSummary summary_;
};

// Setting up ----------------------------------------------------------------------------------

void Generator::ownData() {
    // Builds the workshop's own identity, which must pass checkOwnData before it is saved; any
    // problem aborts the generation.
    shell::OwnData own;
    own.name = u("Мотрела Демо ООД");
    own.taxNumber = u("1204567893");
    own.bulstat = u("204567893");
    own.address = u("София, ул. Витоша 120");
    own.representative = u("Георги Петров Иванов");
    own.serviceName = u("Автосервиз Мотрела");
    own.serviceAddress = u("София, бул. Ботевградско шосе 247");
    own.servicePhones = u("02 945 12 30, 0888 123 456");
    // checkOwnData returns a problem with a message, turned into an exception, rather than saving
    // data it rejects.
    if (const auto problem = shell::checkOwnData(own))
        throw std::runtime_error(problem->message.toStdString());
    shell::saveOwnData(db_, own);
    // The account printed on the invoices paid by bank transfer.
    invoicing::BankAccount account{0, u("Банка ДСК"), QStringLiteral("STSA9300"),
                                   QStringLiteral("1000123456"), QString()};
    if (const auto problem = invoicing::saveBankAccount(db_, account))
        throw std::runtime_error(problem->message.toStdString());
}

void Generator::settings() {
    // Loads the stored settings and overwrites the ones the simulation relies on; each setInt or
    // setNum writes through to the database. The warehouse settings are kept in warehouseSettings_
    // and handed to proposeLine on each delivery.
    settings_ = shell::BusinessSettings::load(db_);
    settings_.setInt(db_, shell::settingKeys::currency, 1);
    settings_.setNum(db_, shell::settingKeys::taksa, 10);
    settings_.setInt(db_, shell::settingKeys::firstTimeMonth, firstDay_.month());
    settings_.setInt(db_, shell::settingKeys::firstTimeYear, firstDay_.year());
    // Three-currency mode lets suppliers bill in leva, euro or dollars.
    warehouseSettings_.currency = store::CurrencyMode::ThreeCurrencies;
    // Serial numbers are switched on in both places, so delivery lines of serial-numbered parts
    // carry and check their serials.
    settings_.setInt(db_, shell::settingKeys::useSn, 1);
    warehouseSettings_.useSerialNumbers = true;
    settings_.setNum(db_, shell::settingKeys::taksaGtp, 45);
    settings_.setNum(db_, shell::settingKeys::clerkGtp, 8);
}

void Generator::employees() {
    // Sets the administrator's first password; it fails when one already exists, so generation
    // aborts on a database that already has one.
    if (!shell::setFirstPassword(db_, u(kDemoUsers[0].password)))
        throw std::runtime_error("the administrator already has a password");

    // Creates an office employee with the rights preset of its level; level 1 gets pay 2200,
    // others 1500. The returned id becomes the user the postings are recorded under.
    const auto office = [&](const QString& name, const char* nick, const char* password,
                            int level) {
        staff::Employee e = staff::newEmployee();
        e.name = name;
        e.nick = u(nick);
        e.level = level;
        // The preset is dereferenced directly, and this code calls it only with levels 1 and 2.
        e.rights = *store::rightsPresetForLevel(level);
        e.worker = staff::kOtherEmployee;
        e.pay = level == 1 ? 2200 : 1500;
        if (staff::saveEmployee(db_, e, u(password)) != staff::SaveOutcome::Saved)
            throw std::runtime_error("employee not saved");
        return int(e.id);
    };
    managerUser_ = office(u("Стефан Колев"), kDemoUsers[1].nick, kDemoUsers[1].password, 1);
    clerkUser_ = office(u("Десислава Маринова"), kDemoUsers[2].nick, kDemoUsers[2].password, 2);

    // Four technicians plus one per twelve daily orders: 30 orders a day gives 4 + 2 = 6.
    const int count = 4 + options_.ordersPerDay / 12;
    for (int i = 0; i < count; ++i) {
        staff::Employee e = staff::newEmployee();
        // Names are redrawn until nameTaken reports none with the same name.
        do {
            e.name = personName();
        } while (staff::nameTaken(db_, e.name, 0));
        e.worker = staff::kTechnician;
        e.percent = rnd_.between(30, 45);
        e.rateNormal = rnd_.between(35, 50);
        e.rateWarranty = rnd_.between(20, 30);
        e.pay = rnd_.between(900, 1400);
        e.info = u("Техник");
        if (staff::saveEmployee(db_, e, QString()) != staff::SaveOutcome::Saved)
            throw std::runtime_error("technician not saved");
        // The technician's record is appended only after saving, so e.id holds the database id.
        technicians_.append({e, {double(e.percent), e.rateNormal, e.rateWarranty}});
    }
}

void Generator::suppliers() {
    // Five suppliers bill in leva, two in euro and one in dollars. Order matters: deliver draws
    // suppliers skewed toward the front, and the first becomes the warranty giver.
    const std::array<std::pair<const char*, int>, 8> names{{
        {"Авто Части България ЕООД", store::kLeva},
        {"Интер Карс България ООД", store::kLeva},
        {"Мото-Пфое ЕООД", store::kLeva},
        {"Юг Ауто Дистрибуция ООД", store::kLeva},
        {"Автокомерс Варна АД", store::kLeva},
        {"Euro Parts GmbH", store::kEur},
        {"Autoteile Müller KG", store::kEur},
        {"Global Auto Supply Inc.", store::kUsd},
    }};
    for (const auto& [name, currency] : names) {
        warehouse::Supplier s;
        s.name = u(name);
        s.info = currency == store::kLeva ? u("Доставки до 24 часа") : u("Внос, доставка до 5 дни");
        // The first distributor reimburses the warranty repairs of what it delivers.
        s.garant = suppliers_.isEmpty();
        if (!warehouse::saveSupplier(db_, s))
            throw std::runtime_error("supplier not saved");
        if (s.garant)
            warrantyGiver_ = s.id;
        suppliers_.append({s.id, s.name, currency});
    }
}

void Generator::firms() {
    // Firm names join a word from the first list, one from the second and a legal form, which
    // gives a limited pool, so collisions are handled below.
    static constexpr std::array first{"Транс",  "Строй",  "Агро",  "Евро",    "Мега",  "Техно",
                                      "Еко",    "Инвест", "Медия", "Експрес", "Фарма", "Бизнес",
                                      "Енерго", "Балкан", "Дунав", "Тракия",  "Пирин", "Родопа"};
    static constexpr std::array second{"Логистик", "Груп",   "Трейд",     "Сервиз",  "Консулт",
                                       "Билд",     "Маркет", "Транспорт", "Продукт", "Дистрибуция"};
    static constexpr std::array form{"ЕООД", "ООД", "АД", "ЕТ"};
    // Fifteen firms plus twelve per year: two years gives 39.
    const int count = 15 + 12 * options_.years;
    QSet<QString> used;
    while (firms_.size() < count) {
        invoicing::ClientFirm f;
        // A repeated name gets a second first-list word in front; if that is taken too the draw is
        // dropped and the loop tries again.
        f.name = u(rnd_.pick(first)) + u(rnd_.pick(second)) + QLatin1Char(' ') + u(rnd_.pick(form));
        if (used.contains(f.name))
            f.name = u(rnd_.pick(first)) + QLatin1Char(' ') + f.name;
        if (used.contains(f.name))
            continue;
        used.insert(f.name);
        const Town& town = rnd_.pick(kTowns);
        // A leading 1 or 2 and then nine digits make a ten-digit tax number, and the bstat gets
        // nine digits. Both are non-empty, which storeInvoiceFor requires before invoicing a firm.
        f.dn = QString::number(rnd_.between(1, 2)) + digits(rnd_, 9);
        f.bstat = QString::number(rnd_.between(1, 2)) + digits(rnd_, 8);
        f.adres = addressIn(town);
        f.mol = personName();
        f.contact = personName();
        f.phones = u(town.phone) + QLatin1Char(' ') + digits(rnd_, 6);
        // The running firm count keeps each address distinct.
        f.email = QStringLiteral("office%1@example.bg").arg(firms_.size() + 1);
        // 40% of firms get a parts discount of 3, 5 or 10 percent, and 30% a labour discount of 5
        // or 10.
        f.reduction = rnd_.chance(0.4) ? rnd_.pick(std::array{3, 5, 10}) : 0;
        f.reductJobs = rnd_.chance(0.3) ? rnd_.pick(std::array{5, 10}) : 0;
        if (const auto problem = invoicing::saveFirm(db_, f))
            throw std::runtime_error(problem->message.toStdString());
        firms_.append({f.id, f.name, f.adres, f.phones, f.reduction});
    }
}

void Generator::vehicleCatalogue() {
    // Several models share a brand, so the brand is looked up before being added.
    for (const CarModel& m : kCarModels) {
        const QString brand = u(m.brand);
        const auto known = vehicles::findBrand(db_, brand);
        const qint64 brandId = known ? *known : vehicles::addBrand(db_, brand);
        const qint64 modelId = vehicles::addModel(db_, brandId, u(m.model));
        for (int i = 0; i < 3; ++i) {
            // Three engines per model, chosen from the model id rather than drawn. With model id 3
            // and ten engines the indexes are 15, 22 and 29 modulo 10: 5, 2 and 9.
            const Engine& engine = kEngines[(int(modelId) * 5 + i * 7) % kEngines.size()];
            const QString modification = u(engine.modification);
            // An index can repeat for a model, and a modification already present is skipped so it
            // is not added twice.
            if (!vehicles::findRows(db_, brandId, modelId, modification).isEmpty())
                continue;
            vehicles::addModification(db_, brandId, modelId, modification);
            // One period is drawn per modification.
            vehicles::addPeriod(db_, brandId, modelId, modification, u(rnd_.pick(kPeriods)));
        }
    }
}

void Generator::operationsCatalogue() {
    // All operation groups hang under one root node; a group is added the first time an operation
    // names it.
    const auto root = orders::addNode(db_, orders::kNoParent, u("Всички марки"));
    if (!root.ok())
        throw std::runtime_error("operations root not added");
    QHash<QString, qint64> groups;
    int code = 100;
    for (const WorkOperation& w : kOperations) {
        const QString group = u(w.group);
        if (!groups.contains(group)) {
            const auto node = orders::addNode(db_, *root.id, group);
            if (!node.ok())
                throw std::runtime_error("operations group not added");
            groups.insert(group, *node.id);
        }
        orders::Operation op;
        // Codes run T100, T101 and so on in the order of kOperations.
        op.code = QStringLiteral("T%1").arg(code++);
        op.name = u(w.name);
        op.clientPrice = w.price;
        // The technician's and the warranty prices are fixed shares of the client price: 80 gives
        // 32 and 28.
        op.workerPrice = roundMoney(w.price * 0.4);
        op.warrantyPrice = roundMoney(w.price * 0.35);
        op.hours = w.hours;
        // saveOperation returns something truthy when it fails, which aborts the generation.
        if (orders::saveOperation(db_, op, groups.value(group)))
            throw std::runtime_error("operation not saved");
        // Kept as catalogue operations so workOn can price labour without reading the catalogue
        // back.
        operations_.append(orders::toCatalogueOperation(op));
    }
}

// The symptom catalogue is a register edited through its table model; its rows are prepared
// by the same function the window uses.
void Generator::symptomCodes() {
    QSqlTableModel model(nullptr, db_.connection());
    model.setTable(QStringLiteral("Sympt_Codes"));
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    int code = 1;
    // Rows are collected in the model and written together by submitAll at the end.
    for (const char* complaint : kComplaints) {
        QSqlRecord row = model.record();
        row.setValue(QStringLiteral("description"), u(complaint));
        row.setValue(QStringLiteral("marka"),
                     code % 4 == 0 ? u(rnd_.pick(kCarModels).brand) : QVariant());
        row.setValue(QStringLiteral("code_add"),
                     QStringLiteral("S%1").arg(code++, 2, 10, QChar(u'0')));
        // Rows prepareSymptomRecord rejects are left out rather than failing the generation.
        if (!orders::prepareSymptomRecord(row))
            continue;
        // ID is not generated, so the database assigns it on insert.
        row.setGenerated(QStringLiteral("ID"), false);
        if (!model.insertRecord(-1, row))
            throw std::runtime_error("symptom code not added");
    }
    if (!model.submitAll())
        throw std::runtime_error(model.lastError().text().toStdString());
}

void Generator::ledgerTypes() {
    // Adds a register type and returns its id; any outcome other than Saved aborts.
    const auto add = [&](finance::RegisterKind kind, const char* text) {
        const finance::TypeSave saved = finance::addLedgerType(db_, kind, u(text));
        if (saved.outcome != finance::TypeSave::Outcome::Saved)
            throw std::runtime_error(std::string("cannot add the type ") + text);
        return saved.id;
    };
    // Typical monthly amounts grow with the workshop: 25 orders a day scales them by 2.5, and
    // fewer than ten keeps them at their base.
    const double scale = std::max(1.0, options_.ordersPerDay / 10.0);
    for (const auto& [text, amount] : {std::pair{"Наем", 1200.0},
                                       {"Електроенергия", 380.0},
                                       {"Вода", 60.0},
                                       {"Телефон и интернет", 90.0},
                                       {"Консумативи", 250.0},
                                       {"Гориво", 180.0}})
        expenseTypes_.append({add(finance::RegisterKind::Expenses, text), amount * scale});
    for (const auto& [text, amount] :
         {std::pair{"Предадено отпадъчно масло", 40.0}, {"Наем на паркомясто", 120.0}})
        incomeTypes_.append({add(finance::RegisterKind::Incomes, text), amount * scale});
}

void Generator::nomenclature() {
    QList<qint64> typeIds;
    // saveName's result is dereferenced directly; the ids are kept in list order so a kind's type
    // index and a drawn maker index map onto them.
    for (const char* type : kPartTypes)
        typeIds << *warehouse::saveName(db_, warehouse::kPartTypes, 0, u(type));
    QList<qint64> makerIds;
    for (const char* maker : kPartMakers)
        makerIds << *warehouse::saveName(db_, warehouse::kPartMakers, 0, u(maker));

    QSet<QString> keys;
    // Barcodes start from a random point above this base and only grow, so one run never repeats a
    // barcode.
    qint64 barcode = 380000000000LL + rnd_.below(1000000) * 10LL;
    parts_.reserve(options_.parts);
    // Draws until the requested count is reached; duplicates and refused parts do not count, so
    // the loop may draw more times than there are parts.
    while (parts_.size() < options_.parts) {
        const int kind = rnd_.below(int(kPartKinds.size()));
        const PartKind& k = kPartKinds[kind];
        const int maker = rnd_.below(int(makerIds.size()));
        warehouse::Part p;
        p.part = u(k.name);
        // Kinds made per model are named after a brand, model and engine; others get a size number
        // from 1 to 40.
        if (k.perModel) {
            const CarModel& m = rnd_.pick(kCarModels);
            const Engine& e = rnd_.pick(kEngines);
            p.part += QLatin1Char(' ') + u(m.brand) + QLatin1Char(' ') + u(m.model) +
                      QLatin1Char(' ') + u(e.modification);
        } else {
            p.part += QStringLiteral(" %1").arg(rnd_.between(1, 40));
        }
        // A name is unique only together with its maker, so the same name from two makers is kept.
        const QString key = p.part + QLatin1Char('|') + QString::number(maker);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        p.typeId = typeIds[k.type];
        p.makerId = makerIds[maker];
        p.partNo =
            QStringLiteral("%1 %2 %3").arg(digits(rnd_, 1), digits(rnd_, 3), digits(rnd_, 3));
        p.catalogs = QStringLiteral("%1%2 %3 %4")
                         .arg(digits(rnd_, 1), QChar(u'A' + rnd_.below(26)), digits(rnd_, 3),
                              digits(rnd_, 3));
        // 60% of parts get a barcode, each 1 to 7 above the last.
        if (rnd_.chance(0.6)) {
            barcode += 1 + rnd_.below(7);
            // EAN-13 check digit over the twelve digits.
            const QString twelve = QStringLiteral("%1").arg(barcode, 12, 10, QChar(u'0'));
            // Weights alternate 1 and 3 from the first digit. A weighted sum of 87 gives check
            // digit 3; a sum of 90 gives 0 thanks to the outer modulo.
            int sum = 0;
            for (int i = 0; i < 12; ++i)
                sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
            p.barcode = twelve + QString::number((10 - sum % 10) % 10);
        }
        if (rnd_.chance(0.2))
            p.opis = u("Оригинално качество");
        // A part the database rejects as already entered or with a taken barcode is skipped; any
        // other problem aborts.
        if (const auto problem = warehouse::savePart(db_, p)) {
            if (problem->kind == warehouse::PartProblemKind::AlreadyEntered ||
                problem->kind == warehouse::PartProblemKind::BarcodeTaken)
                continue;
            throw std::runtime_error(problem->message.toStdString());
        }
        // The starting purchase price is the kind's price times 0.6 to 1.8, in leva; deliver later
        // applies inflation to it.
        PartState state{p.id, kind, roundMoney(k.price * rnd_.between(0.6, 1.8))};
        // Serial-numbered parts are recognised by the start of their kind's name.
        state.serialNumbered = u(k.name).startsWith(u("Акумулатор"));
        parts_.append(state);
    }
    summary_.parts = parts_.size();
}

// Reorder quantity depends on how popular the index is, matching skewed's bias toward low indexes.
// With 1000 parts, indexes below 20 get 10 to 25, below 200 get 3 to 8, the rest 1 to 3.
int Generator::wantedQuantity(int partIndex) {
    const int n = int(parts_.size());
    if (partIndex < n / 50)
        return rnd_.between(10, 25);
    if (partIndex < n / 5)
        return rnd_.between(3, 8);
    return rnd_.between(1, 3);
}

// The first stock: the parts that sell most, so the first days have something to fit.
void Generator::openingStock() {
    // The first fifth of the parts, at least one, delivered in batches of 50 with a coin deciding
    // whether each is paid at once. 1000 parts give 200, so four deliveries.
    const int top = std::max(1, int(parts_.size()) / 5);
    QList<int> all;
    for (int i = 0; i < top; ++i)
        all << i;
    for (qsizetype from = 0; from < all.size(); from += 50)
        deliver(firstDay_, all.mid(from, 50), rnd_.chance(0.5));
}

// A day ---------------------------------------------------------------------------------------

QDateTime Generator::at(const QDate& day) {
    // Postings of a day follow each other from 8:00 on, a minute or two apart.
    minuteOfDay_ = std::min(minuteOfDay_ + 1 + rnd_.below(2), 11 * 60);
    // The minute goes up by one or two per posting, plus random seconds, and stops at 660, so the
    // latest time is 19:00:59. The third posting of a day lands between 8:03 and 8:06.
    return QDateTime(day, QTime(8, 0).addSecs(minuteOfDay_ * 60 + rnd_.below(60)));
}

void Generator::addRates(const QDate& day) {
    // The dollar wanders a little from day to day; rates have four decimals. Once the euro is
    // national they are euro per dollar, wandering as much at the fixed rate.
    const double scale = money(1);
    // The first call, with no rate yet, starts the dollar at 1.62.
    const double usd = rates_.usd > 0 ? rates_.usd : 1.62;
    rates_.date = day;
    rates_.national = national_;
    // Each day moves the rate by up to ±0.006, keeps it within 1.35 to 1.95, and rounds it to four
    // decimals: 1.6200 drifting by 0.0031 becomes 1.6231. After the changeover the scale divides
    // all three by the fixed rate.
    rates_.usd = std::round(std::clamp(usd + rnd_.between(-0.006, 0.006) * scale, 1.35 * scale,
                                       1.95 * scale) *
                            10000) /
                 10000;
    rates_.eur = national_ == store::kLeva ? store::kLevaPerEuro : 1; // the lev is pegged
    // runDay calls this first, so every posting of the day finds the day's rates.
    store::addRates(db_, rates_);
}

// The administrator, who alone may move the books to euro.
constexpr int kAdministrator = 1;

void Generator::changeOverToEuro(const QDate& day) {
    // The optional callback is told false before the changeover and true once the generator has
    // caught up with it.
    if (options_.aroundChangeover)
        options_.aroundChangeover(false);
    finance::changeOverToEuro(db_, day, kAdministrator);
    national_ = store::kEur;
    // The converted rates are read back; value() expects the changeover to have stored them for
    // the day.
    rates_ = store::ratesOf(db_, day).value();
    // Settings are reloaded so fees read later come as the changeover left them.
    settings_ = shell::BusinessSettings::load(db_);
    for (SupplierState& supplier : suppliers_) {
        if (supplier.currency == store::kLeva)
            supplier.currency = store::kEur;
    }
    // The leva debts went over to euro on the accounts; the generator's own reckoning follows.
    std::map<std::pair<qint64, int>, double> supplierDebt;
    // A supplier owed both leva and euro ends up with one euro entry holding the converted leva
    // plus the euro already owed.
    for (const auto& [key, debt] : supplierDebt_) {
        if (key.second == store::kLeva)
            supplierDebt[{key.first, store::kEur}] += store::levaToEuro(debt);
        else
            supplierDebt[key] += debt;
    }
    supplierDebt_ = std::move(supplierDebt);
    // Client debts are kept in the national currency, so all of them are converted.
    for (auto& [firm, debt] : clientDebt_)
        debt = store::levaToEuro(debt);
    // Prices, technician rates, operations, quick services and article prices are read back
    // converted.
    reloadPrices();
    if (options_.aroundChangeover)
        options_.aroundChangeover(true);
}

// A buyer brings back, the morning after the changeover, what he bought in leva before it: the
// whole sale of the oldest article whose owner still waits for his money. The refund is what
// he paid, in euro at the fixed rate.
void Generator::cancelLevaSecondHandSale(const QDate& day) {
    // With no sold article waiting for its payout there is nothing to bring back.
    if (toPayOut_.isEmpty())
        return;
    // The sale number of the oldest waiting article; every article still marked sold under that
    // number is cancelled.
    const QVariant sale = db_.scalar(QStringLiteral("SELECT saleDog FROM sndhand WHERE id = :id"),
                                     {{QStringLiteral("id"), toPayOut_.front().id}});
    QList<qint64> articles;
    QSqlQuery q = db_.exec(QStringLiteral("SELECT id FROM sndhand WHERE saleDog = :n AND saled = "
                                          ":yes ORDER BY id"),
                           {{QStringLiteral("n"), sale}, {QStringLiteral("yes"), true}});
    while (q.next())
        articles << q.value(0).toLongLong();
    for (const qint64 id : articles) {
        const auto cancelled = secondhand::cancelSale(db_, id, clerkUser_, at(day));
        if (!cancelled.done)
            throw std::runtime_error(cancelled.refusal->text.toStdString());
        // A cancelled article leaves the payout queue and goes back on the shelf dated today, so
        // its 90 days before return start again.
        for (qsizetype i = 0; i < toPayOut_.size(); ++i) {
            if (toPayOut_[i].id == id) {
                ArticleState back = toPayOut_.takeAt(i);
                back.day = day;
                onShelf_.append(back);
                break;
            }
        }
    }
}

// The prices the changeover converted, as the database now holds them.
void Generator::reloadPrices() {
    // Pointers into parts_ stay valid because the list is not resized while they are used.
    QHash<qint64, PartState*> parts;
    for (PartState& part : parts_)
        parts.insert(part.id, &part);
    QSqlQuery q = db_.exec(QStringLiteral("SELECT id, outPrice, salePrice, opVal FROM parts"));
    while (q.next()) {
        if (PartState* part = parts.value(q.value(0).toLongLong())) {
            part->outPrice = store::amountFromDb(q.value(1));
            part->salePrice = store::amountFromDb(q.value(2));
            // A null currency is read as leva.
            part->opVal = q.value(3).isNull() ? store::kLeva : q.value(3).toInt();
        }
    }
    for (TechnicianState& technician : technicians_) {
        // value() expects every technician to still exist; the employee is reloaded because the
        // changeover converted its rates.
        technician.employee = staff::loadEmployee(db_, technician.employee.id).value();
        technician.rates = {double(technician.employee.percent), technician.employee.rateNormal,
                            technician.employee.rateWarranty};
    }
    for (orders::CatalogueOperation& op : operations_)
        op = orders::toCatalogueOperation(orders::loadOperation(db_, op.id).value());
    quickServices_ = staff::quickServices(db_);
    // The prices of all tracked articles are reread; an article missing from the table aborts the
    // generation.
    for (QList<ArticleState>* articles : {&onShelf_, &toPayOut_}) {
        for (ArticleState& article : *articles) {
            QSqlQuery a =
                db_.exec(QStringLiteral("SELECT dlvPrice, salePrice FROM sndhand WHERE id = :id"),
                         {{QStringLiteral("id"), article.id}});
            if (!a.next())
                throw std::runtime_error("a second-hand article vanished");
            article.ownerPrice = store::amountFromDb(a.value(0));
            article.salePrice = store::amountFromDb(a.value(1));
        }
    }
}

// Once a month the firms pay what they owe on account and the suppliers are paid, as the
// account windows record it.
void Generator::settleAccounts(const QDate& day) {
    // Records one settlement on a client or supplier account under the given user; a refusal
    // aborts.
    const auto record = [&](finance::AccountKind kind, qint64 partner, double amount, int currency,
                            const QString& reason, int user) {
        const auto refusal = finance::recordAccountPayment(
            db_, kind, partner, {finance::EntryType::Settle, amount, currency, reason}, user,
            at(day));
        if (refusal)
            throw std::runtime_error(refusal->text.toStdString());
    };
    // Each firm pays 70% to 100% of what it owes and the rest carries over: a debt of 500 is paid
    // as 350 to 500.
    for (auto& [firmId, debt] : clientDebt_) {
        const double amount = roundMoney(debt * rnd_.between(0.7, 1.0));
        // Debts already at zero or below are skipped, including entries added with nothing owed.
        if (amount <= 0)
            continue;
        record(finance::AccountKind::Clients, firmId, amount, national_, u("Плащане по сметка"),
               clerkUser_);
        debt -= amount;
    }
    // The reason names the previous month, as MM.yyyy.
    const QString month = day.addMonths(-1).toString(QStringLiteral("MM.yyyy"));
    for (auto& [key, debt] : supplierDebt_) {
        const auto [supplierId, currency] = key;
        // Suppliers get 80% to 100% of what they are owed, in the currency owed.
        const double amount = roundMoney(debt * rnd_.between(0.8, 1.0));
        if (amount <= 0)
            continue;
        // Payments in the national currency first make sure the till can cover them. Foreign ones
        // rely on buyCurrency, which runDay calls just before.
        if (currency == national_)
            fundTill(day, amount);
        record(finance::AccountKind::Suppliers, supplierId, amount, currency,
               u("Доставки за ") + month, managerUser_);
        debt -= amount;
    }
}

// The rent, the bills and the consumables of the month, and the little the workshop earns
// besides its orders.
void Generator::runningCosts(const QDate& day) {
    // Draws 85% to 115% of the typical amount and records it under the manager; a refusal aborts.
    const auto record = [&](finance::RegisterKind kind, qint64 type, double typical,
                            const QString& note) {
        const double amount = roundMoney(typical * rnd_.between(0.85, 1.15));
        const auto refusal =
            finance::recordLedgerEntry(db_, kind, type, amount, note, managerUser_, at(day));
        if (refusal)
            throw std::runtime_error(refusal->text.toStdString());
    };
    const QString month = day.toString(QStringLiteral("MM.yyyy"));
    // Each expense type is paid in nine months out of ten and each income comes in six out of ten;
    // the typical amounts are in leva and are converted to the day's currency.
    for (const auto& [type, typical] : expenseTypes_) {
        if (rnd_.chance(0.9))
            record(finance::RegisterKind::Expenses, type, money(typical), u("за ") + month);
    }
    for (const auto& [type, typical] : incomeTypes_) {
        if (rnd_.chance(0.6))
            record(finance::RegisterKind::Incomes, type, money(typical), {});
    }
}

// Suppliers paid in a foreign currency are paid from the till: before the monthly payments the
// manager buys the currency they need with the national one, as two manual entries in the cash
// book.
void Generator::buyCurrency(const QDate& day) {
    // The till is read once, before either currency is bought.
    const store::CurrencyAmounts till = store::cashBalances(db_);
    for (int currency : {store::kUsd, store::kEur}) {
        if (currency == national_)
            continue;
        double owed = 0;
        for (const auto& [key, debt] : supplierDebt_) {
            if (key.second == currency)
                owed += debt;
        }
        // The reserve kept besides what is owed grows with the workshop in the same way as the
        // running costs.
        const double reserve = money(1000 * std::max(1.0, options_.ordersPerDay / 10.0));
        // What is owed in the currency plus the reserve, less what the till already holds; nothing
        // is bought when the till already covers it.
        const double needed = roundMoney(owed + reserve - till.of(currency));
        if (needed <= 0)
            continue;
        // Purchases are rounded up to whole hundreds: 1234.50 needed buys 1300.
        const double bought = std::ceil(needed / 100) * 100;
        const QString name = store::currencyText(currency);
        // The national amount the purchase costs is made available in the till first.
        fundTill(day, store::toNational(bought, currency, rates_));
        // Two manual entries: the bought amount in its own currency, and its national price at the
        // day's rates, flagged the other way from the owner's deposit in fundTill.
        for (const finance::ManualCashEntry& entry :
             {finance::ManualCashEntry{bought, true, currency, u("Закупени ") + name},
              finance::ManualCashEntry{roundMoney(store::toNational(bought, currency, rates_)),
                                       false, national_, u("Покупка на ") + name}}) {
            if (const auto refusal = finance::recordManualEntry(db_, entry, managerUser_, at(day)))
                throw std::runtime_error(refusal->text.toStdString());
        }
    }
}

// The stock grows faster than the orders pay for it: when the month's payments leave the till
// short, the owner puts money in.
void Generator::fundTill(const QDate& day, double toPay) {
    // What the till would hold after paying toPay, compared with a reserve that grows with the
    // workshop.
    const double held = store::cashBalances(db_).of(national_) - toPay;
    const double reserve = money(5000 * std::max(1.0, options_.ordersPerDay / 10.0));
    if (held >= reserve)
        return;
    // The deposit is rounded up to whole thousands: held 1200 against a reserve of 5000 gives
    // 3800, deposited as 4000.
    const double deposit = std::ceil((reserve - held) / 1000) * 1000;
    if (const auto refusal = finance::recordManualEntry(
            db_, {deposit, true, national_, u("Внесени от собственика")}, managerUser_, at(day)))
        throw std::runtime_error(refusal->text.toStdString());
}

void Generator::deliver(const QDate& day, QList<int> wanted, bool paidNow) {
    // Suppliers are drawn with a mild skew toward the front of the list, so the first leva
    // distributors deliver most.
    const SupplierState& supplier = suppliers_[rnd_.skewed(int(suppliers_.size()), 1.5)];
    warehouse::Delivery delivery;
    delivery.date = day;
    delivery.supplierId = supplier.id;
    delivery.supplierName = supplier.name;
    delivery.rates = rates_;
    // Purchase prices rise 3% a year from the first day: after 730 days they are 6% higher.
    const double inflation = 1 + 0.03 * firstDay_.daysTo(day) / 365.0;
    QList<int> lineParts; // index into parts_ of each line
    for (const int index : wanted) {
        const PartState& state = parts_[index];
        warehouse::Part part;
        part.id = state.id;
        part.outPrice = state.outPrice;
        part.salePrice = state.salePrice;
        part.opVal = state.opVal;
        // The line is proposed from the part's current prices, as the delivery window proposes it.
        warehouse::DeliveryLine line =
            warehouse::proposeLine(db_, part, supplier.id, warehouseSettings_);
        line.count = wantedQuantity(index);
        line.ipId = supplier.currency;
        // The base price in leva, inflated and varied by ±5%, is converted to the day's currency
        // and then into the supplier's currency.
        const double price = money(state.basePrice * inflation * rnd_.between(0.95, 1.05));
        line.inPrice = roundMoney(store::fromNational(price, supplier.currency, rates_));
        // A part that has no out price yet takes the supplier's currency for its prices.
        if (line.outPrice == 0)
            line.opId = supplier.currency;
        // Each unit gets SN, the part id, a dash and the run-wide counter, so no two serials are
        // equal.
        if (state.serialNumbered) {
            for (int unit = 0; unit < line.count; ++unit)
                line.serials << QStringLiteral("SN%1-%2").arg(state.id).arg(++serialsGiven_);
        }
        warehouse::applyMarkup(line, rnd_.between(30, 60), rates_);
        // A line that checkLine objects to is dropped and the rest of the delivery goes ahead.
        if (warehouse::checkLine(line, rates_, false))
            continue;
        delivery.lines.append(line);
        lineParts.append(index);
    }
    // A delivery whose lines were all dropped is not recorded.
    if (delivery.lines.isEmpty())
        return;
    // Recorded as paid at once or as a debt to the supplier; the returned totals are per currency,
    // indexed by the code minus one.
    const auto totals = warehouse::recordDelivery(
        db_, delivery, paidNow ? warehouse::Payment::PaidNow : warehouse::Payment::Debt,
        managerUser_, at(day));
    // The record of each part is updated only after recording, walking lineParts in step with the
    // lines that were kept.
    for (qsizetype i = 0; i < delivery.lines.size(); ++i) {
        const warehouse::DeliveryLine& line = delivery.lines[i];
        PartState& state = parts_[lineParts[i]];
        state.stock += line.count;
        state.serials += line.serials;
        state.outPrice = line.outPrice;
        state.salePrice = line.salePrice;
        state.opVal = line.opId;
    }
    if (!paidNow) {
        // Every currency code from kLeva to kEur gets an entry, even with a zero total;
        // settleAccounts skips those.
        for (int currency = store::kLeva; currency <= store::kEur; ++currency)
            supplierDebt_[{supplier.id, currency}] += totals[currency - 1];
    }
    ++summary_.deliveries;
    summary_.deliveryLines += delivery.lines.size();
}

QString Generator::personName() {
    // Three names in ten are female; their surname gets the feminine ending.
    const bool female = rnd_.chance(0.3);
    QString surname = u(rnd_.pick(kSurnames));
    if (female)
        surname += u("а");
    return (female ? u(rnd_.pick(kFemaleNames)) : u(rnd_.pick(kMaleNames))) + QLatin1Char(' ') +
           surname;
}

QString Generator::addressIn(const Town& town) {
    return u(town.name) + QStringLiteral(", ") + u(rnd_.pick(kStreets)) +
           QStringLiteral(" %1").arg(rnd_.between(1, 180));
}

QString Generator::mobilePhone() {
    // 08, then 7, 8 or 9, a space and seven digits.
    return QStringLiteral("08%1 %2").arg(rnd_.pick(std::array{7, 8, 9})).arg(digits(rnd_, 7));
}

QString Generator::uniquePlate(const Town& town) {
    const QString letters = u(kPlateLetters);
    // Plates are drawn until one not yet issued comes up.
    for (;;) {
        const QString plate = u(town.plate) + digits(rnd_, 4) +
                              letters[rnd_.below(letters.size())] +
                              letters[rnd_.below(letters.size())];
        if (!plates_.contains(plate)) {
            plates_.insert(plate);
            return plate;
        }
    }
}

CarState Generator::newCar() {
    // Towns are skewed toward the front of kTowns, so the first towns supply most cars.
    const Town& town = kTowns[rnd_.skewed(int(kTowns.size()), 2)];
    const CarModel& model = rnd_.pick(kCarModels);
    const Engine& engine = rnd_.pick(kEngines);
    CarState state;
    vehicles::Car& car = state.car;
    car.marka = u(model.brand);
    car.model = u(model.model);
    car.modify = u(engine.modification);
    car.period = u(rnd_.pick(kPeriods));
    // A year from 1998 to the year after the first day, and at least 1999.
    car.yearMade = QString::number(rnd_.between(1998, std::max(1999, firstDay_.year() + 1)));
    car.regNo = uniquePlate(town);
    static const QString vin = QStringLiteral("ABCDEFGHJKLMNPRSTUVWXYZ0123456789");
    // A 17-character chassis number drawn from the given alphabet.
    for (int i = 0; i < 17; ++i)
        car.couppe += vin[rnd_.below(int(vin.size()))];
    car.engine = u(engine.code) + digits(rnd_, 6);
    car.kw = u(engine.kw);
    car.ccm = u(engine.ccm);
    // Once firms exist, 15% of new cars belong to one, skewed toward the first firms, and carry
    // its name, address and phones.
    if (!firms_.isEmpty() && rnd_.chance(0.15)) {
        const FirmState& firm = firms_[rnd_.skewed(int(firms_.size()), 2)];
        state.firmId = firm.id;
        car.ownerName = firm.name;
        car.ownerAddress = firm.address;
        car.ownerPhone = firm.phone;
    } else {
        car.ownerName = personName();
        car.ownerAddress = addressIn(town);
        car.ownerPhone = mobilePhone();
    }
    // New cars arrive with 20,000 to 250,000 km.
    state.km = rnd_.between(20, 250) * 1000;
    // The car must pass checkCar before saving; its saved id is kept in the record.
    if (const auto problem = vehicles::checkCar(db_, car))
        throw std::runtime_error(problem->message.toStdString());
    car.id = vehicles::saveCar(db_, car);
    ++summary_.cars;
    return state;
}

int Generator::pickCar() {
    // Regular clients come back; a third of the orders bring a car seen for the first time.
    if (cars_.isEmpty() || rnd_.chance(0.33)) {
        cars_.append(newCar());
        return int(cars_.size()) - 1;
    }
    // Returning cars are skewed toward the newest: with 100 cars, a skewed draw of 0 picks car 99,
    // the last registered.
    return int(cars_.size()) - 1 - rnd_.skewed(int(cars_.size()), 1.5);
}

void Generator::registerOrders(const QDate& day) {
    // Saturday works with half the daily orders.
    const int base =
        day.dayOfWeek() == Qt::Saturday ? options_.ordersPerDay / 2 : options_.ordersPerDay;
    // The count varies by up to a quarter either way: 20 gives 15 to 25, and a Saturday's 10 gives
    // 8 to 12.
    const int count = std::max(0, base + rnd_.between(-base / 4, base / 4));
    for (int i = 0; i < count; ++i) {
        const int carIndex = pickCar();
        CarState& state = cars_[carIndex];
        state.km += rnd_.between(3, 25) * 1000;
        const vehicles::Car& car = state.car;
        orders::NewOrder o;
        o.clientName = car.ownerName;
        o.clientAdres = car.ownerAddress;
        o.clientPhone = car.ownerPhone;
        o.marka = car.marka;
        o.model = car.model;
        o.modify = car.modify;
        o.engine = car.engine;
        o.year = car.yearMade;
        o.regNo = car.regNo;
        o.couppe = car.couppe;
        o.km = QString::number(state.km);
        o.aks = rnd_.chance(0.3) ? u("Ключ, талон") : u("Ключ");
        // Every order has one complaint line, and one in five gets a second.
        o.defect = orders::symptomLine(u(rnd_.pick(kComplaints)), QVariant(), QVariant());
        if (rnd_.chance(0.2))
            o.defect = orders::appendLine(o.defect, u(rnd_.pick(kComplaints)));
        const double kind = rnd_.unit();
        // 93% of orders are type 0, 4% type 1 and 3% type 2.
        o.type = kind < 0.93 ? 0 : kind < 0.97 ? 1 : 2;
        o.dueDate = orders::dueDateForType(day, o.type);
        o.place =
            rnd_.chance(0.02) ? orders::RepairPlace::HomeVisit : orders::RepairPlace::Workshop;
        if (rnd_.chance(0.1))
            o.note = u("Клиентът чака на място");
        // The number actually registered may differ from the one proposed, so the next proposal
        // follows it.
        const orders::RegisteredOrder registered =
            orders::registerOrder(db_, orders::trimmed(o), nextOrder_, day);
        nextOrder_ = registered.number + 1;
        ++summary_.orders;

        OpenOrder open;
        open.idPor = registered.number;
        open.type = o.type;
        open.carIndex = carIndex;
        const double result = rnd_.unit();
        // Results 0, 1, 2 and 3 with 85%, 10%, 3% and 2%; the first two count as repaired in
        // workOn.
        open.resultItem = result < 0.85 ? 0 : result < 0.95 ? 1 : result < 0.98 ? 2 : 3;
        const double delay = rnd_.unit();
        // 40% are worked on the same day, 30% the next working day, 15% two days later and the
        // rest after 3 to 7 days.
        const QDate workDay = nextWorkingDay(day, delay < 0.4    ? 0
                                                  : delay < 0.7  ? 1
                                                  : delay < 0.85 ? 2
                                                                 : rnd_.between(3, 7));
        // One order in two hundred is never collected; 70% of the others are paid on their work
        // day and the rest 1 to 4 days later.
        const double waits = rnd_.unit();
        if (waits >= 0.995)
            open.payDay = QDate(); // never collected
        else
            open.payDay = nextWorkingDay(workDay, waits < 0.7 ? 0 : rnd_.between(1, 4));
        work_[workDay].append(open);
    }
}

// Quantity fitted on an order, by the start of the kind's name: a fixed four for one kind, 1 to 3
// for two fluids, one or two for two others, otherwise one.
int Generator::quantityFor(const PartState& part) {
    const QString name = u(kPartKinds[part.kind].name);
    if (name.startsWith(u("Свещ")))
        return 4;
    if (name.startsWith(u("Антифриз")) || name.startsWith(u("Спирачна течност")))
        return rnd_.between(1, 3);
    if (name.startsWith(u("Амортисьор")) || name.startsWith(u("Диск")))
        return rnd_.chance(0.6) ? 2 : 1;
    return 1;
}

// Loops until it draws an active technician. It ends because only one technician is ever made
// inactive, and only when there are more than two.
const TechnicianState& Generator::someTechnician() {
    for (;;) {
        const TechnicianState& t = technicians_[rnd_.below(int(technicians_.size()))];
        if (t.employee.active)
            return t;
    }
}

// What the order report window does: parts first, then the report with its labour, then ready.
void Generator::workOn(const OpenOrder& order, const QDate& day) {
    // Orders come from work_, so a missing one aborts the generation.
    const auto head = orders::loadOrderHead(db_, order.idPor);
    if (!head)
        throw std::runtime_error("order vanished");
    const orders::ClientDiscounts discounts = orders::clientDiscounts(db_, head->clientNames);
    // Repaired orders get 0 to 6 part lines and 1 to 4 labour lines; the others get one labour
    // line and no parts.
    const bool repaired = order.resultItem < 2;
    const int partLines = repaired ? rnd_.below(7) : 0;
    const int labourLines = repaired ? 1 + rnd_.below(4) : 1;

    // The part lines are booked with the order's own fee from its head, unlike the labour lines
    // below.
    const orders::MoneyContext partsContext{head->taksa, discounts.parts, discounts.jobs, true};
    QSet<int> taken;
    for (int line = 0; line < partLines; ++line) {
        // Up to eight draws per line, skewed toward popular parts; a part drawn twice or short of
        // stock is passed over, and one short of stock is queued for the next delivery.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int index = rnd_.skewed(int(parts_.size()));
            PartState& part = parts_[index];
            // Serial-numbered parts are fitted one unit at a time, so each line has one serial.
            const int quantity = part.serialNumbered ? 1 : quantityFor(part);
            if (taken.contains(index))
                continue;
            if (part.stock < quantity) {
                if (!wantedSet_.contains(index)) {
                    wantedSet_.insert(index);
                    wanted_.append(index);
                }
                continue;
            }
            warehouse::Part p;
            p.id = part.id;
            p.outPrice = part.outPrice;
            p.opVal = part.opVal;
            // The line price is worked out as for a new line of this order type, in the day's
            // national currency.
            const double price = orders::newLinePrice(p, order.type, rates_.national, rates_);
            const QString serial = takeSerial(part);
            orders::addStockPart(db_, {order.idPor, part.id, quantity, serial, price, clerkUser_},
                                 partsContext, at(day));
            part.stock -= quantity;
            taken.insert(index);
            ++summary_.partLines;
            // A part from the popular fifth with fewer than two left is reordered before it runs
            // out.
            if (part.stock < 2 && index < int(parts_.size()) / 5 && !wantedSet_.contains(index)) {
                wantedSet_.insert(index);
                wanted_.append(index);
            }
            break;
        }
    }

    // Only type 0 orders carry the service fee from the settings.
    const double fee = head->type == 0 ? settings_.serviceFee() : 0;
    orders::storeReportOpening(db_, order.idPor, discounts);
    const orders::MoneyContext context{fee, discounts.parts, discounts.jobs, false};
    const orders::PayMode mode = orders::payModeOf(settings_);
    orders::OrderMoney money;
    for (int line = 0; line < labourLines; ++line) {
        // Unrepaired orders always book the same catalogue operation, the one at index 23.
        const orders::CatalogueOperation& op =
            repaired ? operations_[rnd_.below(int(operations_.size()))] : operations_[23];
        const TechnicianState& technician = someTechnician();
        const orders::LabourEntry entry =
            orders::priceCatalogueOperation(mode, order.type, technician.rates, op);
        orders::LabourBooking booking;
        booking.idPor = order.idPor;
        booking.operationId = op.id;
        booking.description = entry.description;
        booking.clientPrice = entry.clientPrice;
        booking.technicianAmount = entry.technicianAmount;
        booking.technicianId = technician.employee.id;
        booking.hours = entry.hours;
        booking.coefficient = entry.coefficient;
        booking.byTime = settings_.workByTime();
        // Each added line returns the order's running totals, so after the loop money holds the
        // totals of all lines.
        money = orders::addLabourLine(db_, booking, context, at(day));
        ++summary_.labourLines;
    }
    // Non-type-0 orders are marked ready with no fee, discount or amount for the client.
    if (order.type != 0) {
        money.fee = 0;
        money.discount = 0;
        money.amount = 0;
    } else if (money.amount > 30 && rnd_.chance(0.08)) {
        // 8% of orders over 30 are rounded down to whole tens: 47.80 becomes 40.
        money.amountTyped(std::floor(money.amount / 10) * 10); // rounded down for the client
    } else if (rnd_.chance(0.01)) {
        money.discountTyped(-5); // a small surcharge
    }
    // Marking ready is refused when the order is already ready, which would mean it was scheduled
    // twice.
    if (orders::markReady(db_,
                          {order.idPor, money.fee, money.labourClient, money.parts, money.amount,
                           order.resultItem},
                          day) != orders::ReadyOutcome::Ready)
        throw std::runtime_error("order already ready");
    // Only type 2 orders are claimed from the warranty giver.
    if (order.type == 2)
        claimWarranty(order, day);
    // Uncollected orders are never scheduled for payment.
    if (order.payDay.isValid()) {
        OpenOrder paying = order;
        payments_[order.payDay].append(paying);
    }
}

void Generator::pay(const OpenOrder& order, const QDate& day) {
    // The order is read back as it was marked ready, so the paid amount is the one workOn settled
    // on.
    const auto head = orders::loadOrderHead(db_, order.idPor);
    const orders::ClientDiscounts client = orders::clientDiscounts(db_, head->clientNames);
    const orders::WorkTotals totals = orders::workTotals(db_, order.idPor);
    orders::PaymentInput in;
    in.idPor = order.idPor;
    in.orderNumberText = QString::number(order.idPor);
    in.clientNames = head->clientNames;
    in.clientId = client.firmId;
    in.fee = head->taksa;
    in.labourClient = totals.labourClient;
    in.labourClerk = totals.labourClerk;
    in.parts = totals.parts;
    in.amount = head->sumAll;
    // For type 0 the discount is what the parts, labour and fee exceed the amount by: 10 + 20 +
    // 17.80 against an amount of 40 gives 7.80, so a rounded-down amount reappears as a discount.
    in.discount = head->type == 0 ? roundMoney(in.fee + in.parts + in.labourClient - in.amount) : 0;
    // Orders of a firm client are put on its account six times in ten; all others are paid in
    // cash.
    in.method =
        client.firmId && rnd_.chance(0.6) ? orders::PayMethod::Account : orders::PayMethod::Cash;
    in.foreignCurrencies = settings_.foreignCurrencies();
    in.rates = rates_;
    in.userId = clerkUser_;
    const orders::PaymentResult result = orders::payOrder(db_, in, at(day));
    if (!result.paid)
        throw std::runtime_error("order not paid");
    // Account payments add to the firm's debt, collected by the monthly settlement.
    if (in.method == orders::PayMethod::Account && in.amount > 0)
        clientDebt_[*client.firmId] += in.amount;
}

void Generator::runDay(const QDate& day) {
    // Each day's postings start again from 8:00 and the whole day is committed as one transaction.
    minuteOfDay_ = 0;
    store::Transaction tx(db_);
    addRates(day);
    // On the changeover morning the books move to euro, a leva second-hand sale is taken back, and
    // the leva invoice of the day before, if one was stored, is cancelled.
    if (day == options_.euroSince) {
        changeOverToEuro(day);
        cancelLevaSecondHandSale(day);
        // The invoice of the day before was wrong: it is cancelled, and its payments, given back
        // in leva, are invoiced again in euro with the month's invoices.
        if (levaInvoice_ && !invoicing::cancelInvoice(db_, *levaInvoice_, day))
            throw std::runtime_error("the invoice issued in leva could not be cancelled");
    }
    if (isWorkingDay(day)) {
        // Month start runs on the 1st when it is a working day, or on the 2nd when the 1st was a
        // Sunday: a Sunday 1st moves it to Monday the 2nd, while a Monday 1st runs it then and
        // skips the 2nd. Currency is bought before the supplier payments that need it.
        if (day.day() <= 2 && !(day.day() == 2 && isWorkingDay(day.addDays(-1)))) {
            buyCurrency(day);
            settleAccounts(day);
            runningCosts(day);
            issueInvoices(day);
            paySalaries(day);
        }
        // Each week the till is topped up for the deliveries paid on the spot.
        if (day.dayOfWeek() == Qt::Monday) {
            buyCurrency(day);
            fundTill(day);
        }
        // Yesterday's shortages arrive in the morning, with a few parts new to the shelves.
        QList<int> wanted = wanted_;
        wanted_.clear();
        wantedSet_.clear();
        for (int i = 0; i < 5; ++i) {
            const int index = rnd_.below(int(parts_.size()));
            if (!wanted.contains(index))
                wanted.append(index);
        }
        for (qsizetype from = 0; from < wanted.size(); from += 50)
            deliver(day, wanted.mid(from, 50), rnd_.chance(0.35));

        // The first technician leaves once more than half of the span has passed, and only while
        // more than two technicians exist.
        if (!departureDone_ && firstDay_.daysTo(day) * 2 > firstDay_.daysTo(options_.lastDay) &&
            technicians_.size() > 2) {
            // A technician leaves half-way; his earnings and orders stay with his name.
            TechnicianState& leaving = technicians_.front();
            leaving.employee.active = false;
            staff::saveEmployee(db_, leaving.employee, QString());
            departureDone_ = true;
        }
        // On the last working day before the changeover one invoice is issued in leva, to be
        // cancelled on the changeover day.
        if (options_.euroSince && day < *options_.euroSince &&
            nextWorkingDay(day, 1) >= *options_.euroSince)
            invoiceBeforeTheChangeover(day);
        registerOrders(day);
        takeBackSales(day);
        // Old sale lines are dropped after today's return, keeping the latest 40 for later
        // returns.
        if (recentSales_.size() > 40) // only the last days' sales come back
            recentSales_.remove(0, recentSales_.size() - 40);
        sellAtCounter(day);
        if (!firms_.isEmpty() && rnd_.chance(0.4))
            sellOnReceipt(day);
        staffAmounts(day);
        performQuickServices(day);
        inspectCars(day);
        // A few firms sign service contracts over the years; their fees come in on Mondays.
        if (!firms_.isEmpty() && rnd_.chance(0.004 * std::max(1, options_.ordersPerDay / 10)))
            signContract(day);
        if (day.dayOfWeek() == Qt::Monday)
            payContracts(day);
        takeOnConsignment(day);
        sellSecondHand(day);
        payOutOwners(day);
    }
    // Scheduled work runs before payments, so an order paid on its work day is already ready.
    // These maps hold only working days, as they are filled through nextWorkingDay.
    if (const auto it = work_.find(day); it != work_.end()) {
        for (const OpenOrder& order : it->second)
            workOn(order, day);
        work_.erase(it);
    }
    if (const auto it = payments_.find(day); it != payments_.end()) {
        for (const OpenOrder& order : it->second)
            pay(order, day);
        payments_.erase(it);
    }
    if (const auto it = settlements_.find(day); it != settlements_.end()) {
        for (const qint64 claim : it->second)
            settleWarranty(claim, day);
        settlements_.erase(it);
    }
    tx.commit();
}

// Walk-in customers buy a part or two of what is on the shelves.
void Generator::sellAtCounter(const QDate& day) {
    // Up to 1 + ordersPerDay/4 walk-in customers a day, each buying one part drawn skewed toward
    // popular parts.
    const int customers = rnd_.below(2 + options_.ordersPerDay / 4);
    for (int i = 0; i < customers; ++i) {
        PartState& part = parts_[rnd_.skewed(int(parts_.size()))];
        if (part.stock < 1 || part.salePrice <= 0)
            continue;
        // Two units only for a part without serials that has more than four in stock, three times
        // in ten.
        const int count = !part.serialNumbered && part.stock > 4 && rnd_.chance(0.3) ? 2 : 1;
        // Now and then the price is bargained down a little.
        const double price = rnd_.chance(0.1) ? roundMoney(part.salePrice * 0.95) : part.salePrice;
        const QString serial = takeSerial(part);
        if (sales::recordCounterSale(db_, {part.id, price, part.opVal, count, serial}, clerkUser_,
                                     rates_, at(day)))
            throw std::runtime_error("a demo counter sale was refused");
        part.stock -= count;
        // The new sale line's id is taken as the highest in the table right after the sale, for
        // takeBackSales.
        recentSales_.append(
            db_.scalar(QStringLiteral("SELECT max(id) FROM sprSales")).toLongLong());
        ++summary_.counterSales;
    }
}

// A client firm takes a few parts on a goods receipt, paid at once or on its account.
void Generator::sellOnReceipt(const QDate& day) {
    // Pending lines are gathered under one station name and turned into a receipt by
    // recordReceipt.
    const FirmState& firm = firms_[rnd_.below(int(firms_.size()))];
    const QString station = QStringLiteral("demo");
    const int lines = 1 + rnd_.below(4);
    bool foreign = false;
    QSet<int> taken;
    for (int i = 0; i < lines; ++i) {
        const int index = rnd_.skewed(int(parts_.size()));
        PartState& part = parts_[index];
        if (taken.contains(index) || part.stock < 1 || part.salePrice <= 0)
            continue;
        // Never more than the stock, and one unit for serial-numbered parts.
        const int count = part.serialNumbered ? 1 : std::min(part.stock, 1 + rnd_.below(3));
        // The firm's parts discount is applied to the sale price.
        const double price = sales::discountedPrice(part.salePrice, firm.reduction, 0);
        const QString serial = takeSerial(part);
        if (sales::addPendingLine(db_, station,
                                  {part.id, price, part.opVal, count, serial, firm.id}))
            throw std::runtime_error("a demo receipt line was refused");
        taken.insert(index);
        part.stock -= count;
        foreign = foreign || part.opVal != national_;
    }
    // A receipt is recorded only if at least one line was added.
    if (taken.isEmpty())
        return;
    // The monthly settlement collects debts in the national currency: foreign amounts are paid
    // at once.
    const bool payNow = foreign || rnd_.chance(0.6);
    const sales::ReceiptOutcome outcome = sales::recordReceipt(
        db_, station, {firm.id, firm.name, payNow, clerkUser_, rates_}, at(day));
    if (!outcome.receipt)
        throw std::runtime_error("a demo receipt was refused");
    if (!payNow)
        clientDebt_[firm.id] += outcome.receipt->totals[national_ - 1];
    ++summary_.receipts;
}

// At the start of a month about half of the firms get an invoice of what they paid without
// one, and a few an invoice typed by hand; in the last month one typed invoice is cancelled.
void Generator::issueInvoices(const QDate& day) {
    for (const FirmState& firm : firms_) {
        // Each firm has an even chance of being invoiced this month, and only if it has payments
        // without an invoice.
        if (!rnd_.chance(0.5))
            continue;
        const QList<invoicing::UnbilledPayment> open = invoicing::unbilledPayments(db_, firm.id);
        if (open.isEmpty())
            continue;
        // An invoice holds at most fifteen lines: the oldest payments first.
        const QList<invoicing::UnbilledPayment> billed = open.mid(0, 15);
        storeInvoiceFor(
            firm, day,
            invoicing::linesOfPayments(billed, true, store::entryCurrency(db_, day).code), billed);
    }
    // Two typed invoices of 1 to 6 hours at 40 to 60 leva an hour, converted; a firm that cannot
    // be invoiced is skipped.
    for (int i = 0; i < 2; ++i) {
        const FirmState& firm = firms_[rnd_.below(int(firms_.size()))];
        const double hours = rnd_.between(1, 6);
        QList<invoicing::InvoiceLine> lines{{u("Диагностика на автомобилния парк"), hours,
                                             roundMoney(money(rnd_.between(40, 60))), u("час"),
                                             false}};
        if (!storeInvoiceFor(firm, day, lines, {}))
            continue;
        // Only within the last 31 days of the span, and only once, the typed invoice just stored,
        // the highest id, is cancelled.
        if (!cancelDone_ && day.daysTo(options_.lastDay) < 31) {
            const qint64 id =
                db_.scalar(QStringLiteral("SELECT max(id) FROM FactData")).toLongLong();
            invoicing::cancelInvoice(db_, id, day);
            cancelDone_ = true;
        }
    }
}

// The open payments of the first firm that has some and can be invoiced, on one invoice.
void Generator::invoiceBeforeTheChangeover(const QDate& day) {
    // Firms are tried in list order until one with payments without an invoice can be invoiced.
    for (const FirmState& firm : firms_) {
        const QList<invoicing::UnbilledPayment> open = invoicing::unbilledPayments(db_, firm.id);
        if (open.isEmpty())
            continue;
        const QList<invoicing::UnbilledPayment> billed = open.mid(0, 15);
        if (!storeInvoiceFor(
                firm, day,
                invoicing::linesOfPayments(billed, true, store::entryCurrency(db_, day).code),
                billed))
            continue;
        // The highest invoice id is the one just stored; runDay cancels it on the changeover day.
        levaInvoice_ = db_.scalar(QStringLiteral("SELECT max(id) FROM FactData")).toLongLong();
        return;
    }
}

bool Generator::storeInvoiceFor(const FirmState& firm, const QDate& day,
                                const QList<invoicing::InvoiceLine>& lines,
                                const QList<invoicing::UnbilledPayment>& payments) {
    // The firm is read back from the database, so its current tax numbers decide.
    const std::optional<invoicing::ClientFirm> client = invoicing::loadFirm(db_, firm.id);
    if (!client || client->dn.isEmpty() || client->bstat.isEmpty())
        return false;
    invoicing::InvoiceHeader header;
    // The next number, or the padded number 1 when there is none yet.
    header.number = invoicing::nextInvoiceNumber(db_).value_or(invoicing::paddedInvoiceNumber(1));
    header.date = day;
    header.receivedDate = day;
    header.clientId = firm.id;
    header.clientName = client->name;
    header.clientTaxNo = client->dn;
    header.clientBul = client->bstat;
    header.clientAdres = client->adres;
    header.clientMol = client->mol;
    header.receiver = client->mol;
    header.clientResponsible = client->mol;
    header.place = u("София");
    header.issuerResponsible = u("Десислава Маринова");
    header.drawnUpBy = u("Десислава Маринова");
    // The invoice is stored with the given lines and payments; the payments passed are the ones it
    // bills.
    invoicing::storeInvoice(db_, header, lines, 0, payments);
    ++summary_.invoices;
    return true;
}

// Takes the oldest serial of a serial-numbered part; any other part, or one with no serial left,
// gets an empty one.
QString Generator::takeSerial(PartState& part) {
    if (!part.serialNumbered || part.serials.isEmpty())
        return {};
    return part.serials.takeFirst();
}

// Now and then a customer brings back a part bought at the counter in the last days: a unit,
// or the whole line, refunded from the till.
void Generator::takeBackSales(const QDate& day) {
    // 15% of days see a return; the line is taken out of recentSales_, so it comes back at most
    // once.
    if (recentSales_.isEmpty() || !rnd_.chance(0.15))
        return;
    const qint64 id = recentSales_.takeAt(rnd_.below(int(recentSales_.size())));
    const std::optional<sales::SaleLine> line = sales::loadSaleLine(db_, id);
    // A line that can no longer be loaded is left alone.
    if (!line)
        return;
    // Half of multi-unit lines come back one unit at a time; the rest come back whole.
    const int count = line->amount > 1 && rnd_.chance(0.5) ? 1 : line->amount;
    if (const auto refusal = sales::returnSale(db_, *line, count, sales::Settlement::Refund,
                                               clerkUser_, rates_, at(day)))
        throw std::runtime_error(refusal->text.toStdString());
    // The returned units go back into stock, and a serial goes to the end of the part's list,
    // behind the older ones.
    for (PartState& part : parts_) {
        if (part.id != line->partId)
            continue;
        part.stock += count;
        if (!line->serial.isEmpty())
            part.serials.append(line->serial);
        break;
    }
    ++summary_.returns;
}

// The planned order count across the span, used for the progress; the actual count varies by up to
// a quarter a day.
qint64 Generator::expectedOrders() const {
    qint64 total = 0;
    for (QDate d = firstDay_; d <= options_.lastDay; d = d.addDays(1)) {
        if (isWorkingDay(d))
            total +=
                d.dayOfWeek() == Qt::Saturday ? options_.ordersPerDay / 2 : options_.ordersPerDay;
    }
    return total;
}

// Staff ---------------------------------------------------------------------------------------

void Generator::quickServiceCatalogue() {
    // The typical services are written in, then read back so their ids and prices come from the
    // database.
    staff::fillQuickServiceCatalogue(db_, staff::typicalQuickServices());
    quickServices_ = staff::quickServices(db_);
    if (quickServices_.isEmpty())
        throw std::runtime_error("no quick services");
}

// The workshop's devices: most belong to the workshop, hand tools to their technicians; one
// worn-out device has been written off.
void Generator::workshopTools() {
    static const char* const kDevices[][2] = {
        {"Диагностичен уред Bosch KTS 560", "KTS560-"},
        {"Повдигач двуколонен 4 т", "PL4-"},
        {"Компресор 300 л", "CMP300-"},
        {"Машина за климатици", "AC-"},
        {"Баланс машина за гуми", "BM-"},
        {"Демонтажна машина за гуми", "TC-"},
        {"Стенд за геометрия", "GEO-"},
        {"Зарядно устройство 12/24 V", "CH-"},
        {"Динамометричен ключ 40-200 Nm", "TQ-"},
        {"Комплект гаечни ключове", "GD-"},
        {"Преса хидравлична 20 т", "PR20-"},
        {"Ендоскоп за двигатели", "END-"},
    };
    QList<qint64> ids;
    for (const auto& device : kDevices) {
        staff::Tool tool;
        tool.name = u(device[0]);
        tool.serial = QString::fromLatin1(device[1]) + digits(rnd_, 6);
        tool.price = roundMoney(rnd_.between(80, 9000));
        tool.date = firstDay_.addDays(-rnd_.between(30, 2000));
        // Devices under 600 go to a random technician; dearer ones stay with the workshop.
        if (tool.price < 600 && !technicians_.isEmpty())
            tool.holderId = technicians_[rnd_.below(int(technicians_.size()))].employee.id;
        ids.append(staff::addTool(db_, tool));
    }
    // The first device added is written off.
    staff::writeOffTool(db_, ids.front());
}

// On the first working day of a month the previous month's salaries are paid from the till.
void Generator::paySalaries(const QDate& day) {
    // The month before the one the day falls in; nothing is paid for months before the first
    // day's.
    const staff::SalaryMonth month = staff::SalaryMonth::of(day).previous();
    if (month < staff::SalaryMonth::of(firstDay_))
        return;
    const QList<staff::WorkingEmployee> working =
        staff::workingEmployees(db_, staff::EmployeeOrder::AsEntered);
    // All salaries are worked out first, so the till is funded once for their total.
    double total = 0;
    for (const staff::WorkingEmployee& employee : working)
        total += staff::workOutSalary(db_, employee.id, month).total();
    fundTill(day, total);
    for (const staff::WorkingEmployee& employee : working) {
        // An employee whose month is not payable is skipped.
        if (!staff::salaryPayable(db_, employee.id, month))
            continue;
        const staff::SalaryPayment paid =
            staff::paySalary(db_, employee.id, month, managerUser_, at(day));
        if (paid.refusal)
            throw std::runtime_error(paid.refusal->toStdString());
        ++summary_.salaries;
    }
}

// Advances in the middle of the month; now and then a bonus or a deduction.
void Generator::staffAmounts(const QDate& day) {
    const auto enter = [&](staff::PaymentKind kind, qint64 clerkId, double amount,
                           const QString& notes) {
        if (const auto refusal =
                staff::addPayment(db_, {kind, clerkId, amount, notes, managerUser_}, at(day)))
            throw std::runtime_error(refusal->text.toStdString());
    };
    // On the 15th, when it is a working day, each active technician has a 40% chance of an advance
    // of 100 to 400 leva.
    if (day.day() == 15) {
        for (const TechnicianState& t : technicians_) {
            if (t.employee.active && rnd_.chance(0.4))
                enter(staff::PaymentKind::Advance, t.employee.id,
                      roundMoney(money(50.0 * rnd_.between(2, 8))), {});
        }
    }
    // On any day there is a 3% chance of a bonus of 50 to 200 and a 1% chance of a deduction of 20
    // to 100, in leva before conversion.
    if (rnd_.chance(0.03)) {
        enter(staff::PaymentKind::Bonus, someTechnician().employee.id,
              roundMoney(money(10.0 * rnd_.between(5, 20))), u("Награда за качествена работа"));
    }
    if (rnd_.chance(0.01)) {
        enter(staff::PaymentKind::Deduction, someTechnician().employee.id,
              roundMoney(money(10.0 * rnd_.between(2, 10))), u("Удръжка за повреден инструмент"));
    }
}

// Walk-in jobs without an order: a bulb, a wiper, a wheel balanced.
void Generator::performQuickServices(const QDate& day) {
    // Up to 1 + ordersPerDay/10 jobs a day, each of one or two services done by the same
    // technician.
    const int jobs = rnd_.below(2 + options_.ordersPerDay / 10);
    for (int job = 0; job < jobs; ++job) {
        const TechnicianState& technician = someTechnician();
        QList<staff::PerformedService> lines;
        for (int i = 0, count = 1 + rnd_.below(2); i < count; ++i) {
            const staff::QuickService& service = rnd_.pick(quickServices_);
            lines.append({technician.employee.id, technician.employee.name, service.name,
                          service.clientPrice, service.technicianAmount});
        }
        if (const auto refusal = staff::recordPerformedServices(
                db_, lines, staff::servicesTotal(lines), clerkUser_, at(day)))
            throw std::runtime_error(refusal->text.toStdString());
        summary_.quickServices += lines.size();
    }
}

// Annual inspections, of cars the workshop knows and of cars seen for the first time.
void Generator::inspectCars(const QDate& day) {
    const int count = rnd_.below(2 + options_.ordersPerDay / 15);
    for (int i = 0; i < count; ++i) {
        // Six times in ten a known car, drawn through pickCar, which may itself register a new
        // one; otherwise a new car.
        const vehicles::Car car =
            !cars_.isEmpty() && rnd_.chance(0.6) ? cars_[pickCar()].car : newCar().car;
        vehicles::Inspection inspection;
        inspection.date = day;
        inspection.marka = car.marka;
        inspection.model = car.model;
        inspection.modify = car.modify;
        inspection.regNo = car.regNo;
        inspection.couppe = car.couppe;
        inspection.engine = car.engine;
        inspection.yearMade = car.yearMade;
        inspection.ownerName = car.ownerName;
        inspection.ownerAddress = car.ownerAddress;
        inspection.ownerPhone = car.ownerPhone;
        // One inspection in twenty is done free.
        inspection.fee = rnd_.chance(0.05) ? 0 : settings_.inspectionFee();
        inspection.clerkId = someTechnician().employee.id;
        if (const auto problem = vehicles::recordInspection(db_, inspection, clerkUser_, at(day)))
            throw std::runtime_error(problem->message.toStdString());
        ++summary_.inspections;
    }
}

// Warranty ------------------------------------------------------------------------------------

// Most outside-warranty repairs are claimed from the giver as soon as they are ready; the giver
// settles a few weeks later, now and then accepting less labour than claimed.
void Generator::claimWarranty(const OpenOrder& order, const QDate& day) {
    // With a warranty giver, 85% of type 2 orders are claimed.
    if (!warrantyGiver_ || !rnd_.chance(0.85))
        return;
    const orders::ClaimProposal proposal = orders::proposeClaim(db_, order.idPor);
    // An order with nothing to claim is not put up for settlement.
    if (proposal.parts + proposal.labour <= 0)
        return;
    const qint64 claim = orders::putUpForSettlement(
        db_, {order.idPor, warrantyGiver_, proposal.parts, proposal.labour}, at(day));
    // Until it settles, the claim lowers what the workshop owes the giver.
    supplierDebt_[{warrantyGiver_, national_}] -= proposal.parts + proposal.labour;
    // Settlement comes 15 to 44 calendar days later, moved to a working day.
    QDate settleOn = nextWorkingDay(day, 15 + rnd_.below(30));
    // The claims of the last two months in leva are settled after the changeover, in euro.
    const std::optional<QDate>& euroDay = options_.euroSince;
    // A claim made within 60 days before the changeover that would settle before it is moved to 1
    // to 10 days after it.
    if (euroDay && day < *euroDay && day.daysTo(*euroDay) <= 60 && settleOn < *euroDay)
        settleOn = nextWorkingDay(*euroDay, 1 + rnd_.below(10));
    // Claims settling after the last day, and one in ten of the others, stay open.
    if (settleOn <= options_.lastDay && rnd_.chance(0.9))
        settlements_[settleOn].append(claim);
}

void Generator::settleWarranty(qint64 claimId, const QDate& day) {
    const auto claim = orders::loadClaim(db_, claimId);
    // A scheduled claim must still exist and be unsettled.
    if (!claim || claim->ready)
        throw std::runtime_error("warranty claim gone or settled");
    // A quarter of claims are settled with 70% to 95% of the labour claimed; the parts are always
    // accepted in full.
    const double labour =
        rnd_.chance(0.25) ? roundMoney(claim->labour * rnd_.between(0.7, 0.95)) : claim->labour;
    orders::settleClaim(db_, {claimId, claim->parts, labour, managerUser_}, at(day));
    // The repayment and the correction of a smaller acceptance together undo the claim.
    supplierDebt_[{warrantyGiver_, national_}] += claim->parts + claim->labour;
}

// Service contracts -----------------------------------------------------------------------------

// A firm's contract for a year or two: weekly visits on one or two weekdays, or monthly ones
// (now and then on the 31st, which shorter months move to their last day).
void Generator::signContract(const QDate& day) {
    const FirmState& firm = firms_[rnd_.below(int(firms_.size()))];
    orders::ContractTerms terms;
    // Contract numbers run 101, 102 and so on.
    terms.number = 100 + contracts_.size() + 1;
    terms.clientId = firm.id;
    // Contracts start today or 7 to 20 days later and run one or two years.
    terms.begin = rnd_.chance(0.5) ? day : day.addDays(7 + rnd_.below(14));
    // Some contracts run to the end of a month, so that their last day is a 30th or 31st.
    terms.end = terms.begin.addYears(1 + rnd_.below(2));
    if (rnd_.chance(0.5))
        terms.end = QDate(terms.end.year(), terms.end.month(), terms.end.daysInMonth());
    terms.covers = u("Профилактика на служебните автомобили на фирмата");
    terms.fee = roundMoney(money(50.0 * rnd_.between(3, 12)));
    // Instalments fall due on day 1 to 28 of a month.
    terms.payDay = 1 + rnd_.below(28);
    if (rnd_.chance(0.4)) {
        terms.plan.pattern = orders::VisitPattern::Weekly;
        // A weekday from 1 to 5, and in three cases out of ten the next day as well, unless the
        // first is the fifth.
        terms.plan.weekdays = {1 + rnd_.below(5)};
        if (rnd_.chance(0.3) && terms.plan.weekdays.front() < 5)
            terms.plan.weekdays.append(terms.plan.weekdays.front() + 1);
    } else {
        terms.plan.pattern = orders::VisitPattern::Monthly;
        // Three monthly contracts in ten visit on the 31st.
        terms.plan.firstDay = rnd_.chance(0.3) ? 31 : 1 + rnd_.below(28);
    }
    if (const auto refusal = orders::createContract(db_, terms, day))
        throw std::runtime_error(refusal->text.toStdString());
    // The due dates are worked out from the pay day and the period as of the signing day.
    contracts_.append(
        {terms.number, orders::instalmentDueDates(terms.payDay, terms.begin, terms.end, day)});
}

// Most clients pay an instalment within days of its due date; a few fall behind for a while.
void Generator::payContracts(const QDate& day) {
    for (ContractState& contract : contracts_) {
        // Each Monday due instalments are paid in order, each with an 85% chance; a miss ends that
        // contract's payments until the next Monday.
        while (!contract.dues.isEmpty() && contract.dues.front() <= day && rnd_.chance(0.85)) {
            if (!orders::payNextInstalment(db_, contract.number, at(day), clerkUser_))
                throw std::runtime_error("no instalment to pay");
            contract.dues.removeFirst();
        }
    }
}

// Second-hand consignment -----------------------------------------------------------------------

// People bring used parts and accessories to sell on their behalf; a few are paid at once.
void Generator::takeOnConsignment(const QDate& day) {
    static const char* const kArticles[][2] = {
        {"Джанти алуминиеви 15\"", "комплект 4 бр."},
        {"Гуми зимни 205/55 R16", "4 бр., 6 мм грайфер"},
        {"Гуми летни 195/65 R15", "4 бр."},
        {"Автокасетофон Pioneer", "с дистанционно"},
        {"Детско столче за кола", "9-18 кг"},
        {"Багажник за таван", "с ключ"},
        {"Навигация Garmin", "с карти на Европа"},
        {"Фар ляв VW Golf IV", "оригинал"},
        {"Огледало дясно Opel Astra G", "с подгрев"},
        {"Акумулатор 60 Ah", "употребяван, 2 години"},
        {"Теглич за Ford Focus", "с електрическа инсталация"},
        {"Стелки гумени", "комплект"},
    };
    // Up to ordersPerDay/4 intakes a day, each of one to three articles.
    const int intakes = rnd_.below(1 + options_.ordersPerDay / 4);
    for (int i = 0; i < intakes; ++i) {
        secondhand::Intake intake;
        const Town& town = kTowns[rnd_.skewed(int(kTowns.size()), 2)];
        intake.consignor = {personName(), addressIn(town), digits(rnd_, 9), digits(rnd_, 10)};
        for (int line = 0, count = 1 + rnd_.below(3); line < count; ++line) {
            const auto& article = kArticles[rnd_.below(int(std::size(kArticles)))];
            // Sale prices of 30 to 600 leva, converted, with the owner getting 70% to 85% of the
            // sale price.
            const double sale = roundMoney(money(10.0 * rnd_.between(3, 60)));
            intake.lines.append(
                {u(article[0]), u(article[1]), roundMoney(sale * rnd_.between(0.7, 0.85)), sale});
        }
        intake.payNow = rnd_.chance(0.05);
        intake.userId = clerkUser_;
        const auto taken = secondhand::takeOnConsignment(db_, intake, at(day));
        if (!taken.done)
            throw std::runtime_error(taken.refusal->text.toStdString());
        for (qsizetype line = 0; line < intake.lines.size(); ++line) {
            // The ids of the taken articles come back in the order of the intake's lines.
            const ArticleState article{taken.done->articles[line], intake.lines[line].salePrice,
                                       intake.lines[line].consignorPrice, day};
            // Articles paid at once are not put on the shelf, so this simulation never sells them.
            if (!intake.payNow)
                onShelf_.append(article);
        }
        summary_.secondHand += intake.lines.size();
    }
}

// Most articles sell within weeks, some with a discount; what stays three months on the shelf
// goes back to its owner. Now and then a buyer brings a purchase back.
void Generator::sellSecondHand(const QDate& day) {
    // The shelf is oldest first, so articles past 90 days are given back from the front until a
    // younger one is reached.
    while (!onShelf_.isEmpty() && onShelf_.front().day.daysTo(day) > 90) {
        if (const auto refusal = secondhand::giveBack(db_, onShelf_.front().id, day))
            throw std::runtime_error(refusal->text.toStdString());
        onShelf_.removeFirst();
    }
    // Up to ordersPerDay/4 sales a day, while the shelf holds something.
    const int sales = rnd_.below(1 + options_.ordersPerDay / 4);
    for (int i = 0; i < sales && !onShelf_.isEmpty(); ++i) {
        secondhand::Sale sale;
        sale.buyer = {personName(), addressIn(kTowns[0]), {}};
        sale.userId = clerkUser_;
        QList<ArticleState> sold;
        // One sale in five has two lines.
        for (int line = 0, count = 1 + int(rnd_.chance(0.2)); line < count && !onShelf_.isEmpty();
             ++line) {
            // Articles are drawn from the 30 longest on the shelf.
            const qsizetype index = rnd_.below(int(std::min<qsizetype>(onShelf_.size(), 30)));
            sold.append(onShelf_.takeAt(index));
            sale.lines.append({sold.back().id, sold.back().salePrice});
        }
        // One sale in ten gets a discount of 5 to 15 leva, converted.
        if (rnd_.chance(0.1))
            sale.discount = roundMoney(money(5.0 * rnd_.between(1, 3)));
        const auto done = secondhand::sellArticles(db_, sale, at(day));
        if (!done.done)
            throw std::runtime_error(done.refusal->text.toStdString());
        for (ArticleState article : sold) {
            // One sold article in two hundred is taken back the same day and goes back on the
            // shelf.
            if (rnd_.chance(0.005)) {
                const auto cancelled = secondhand::cancelSale(db_, article.id, clerkUser_, at(day));
                if (!cancelled.done)
                    throw std::runtime_error(cancelled.refusal->text.toStdString());
                onShelf_.append(article);
                continue;
            }
            // Dated with the sale day, from which payOutOwners counts a week.
            article.day = day;
            toPayOut_.append(article);
        }
    }
}

// Owners come for their money a week or two after the sale.
void Generator::payOutOwners(const QDate& day) {
    // Owners are paid oldest first once a week has passed, each with a 90% chance; the first miss
    // ends the day's payouts.
    while (!toPayOut_.isEmpty() && toPayOut_.front().day.daysTo(day) > 7 && rnd_.chance(0.9)) {
        const ArticleState article = toPayOut_.takeFirst();
        const auto paid =
            secondhand::payConsignor(db_, article.id, article.ownerPrice, managerUser_, at(day));
        if (!paid.done)
            throw std::runtime_error(paid.refusal->text.toStdString());
    }
}

void Generator::setUpWorkshop() {
    // The catalogues go in one transaction. Technicians come before workshopTools, which gives
    // them hand tools.
    store::Transaction tx(db_);
    ownData();
    settings();
    employees();
    suppliers();
    firms();
    vehicleCatalogue();
    operationsCatalogue();
    symptomCodes();
    ledgerTypes();
    quickServiceCatalogue();
    workshopTools();
    tx.commit();
    // A hundred thousand parts in one go: their text index is made once they are all there,
    // rather than kept in step part by part (each of which flushed it anew).
    const store::TextIndexDef* index = store::findTextIndex(QStringLiteral("parts"));
    store::Transaction parts(db_);
    if (index) {
        for (const QString& sql : db_.dialect().dropTextIndex(index->name, index->table))
            db_.exec(sql);
    }
    nomenclature();
    if (index)
        store::makeTextIndex(db_, *index);
    parts.commit();
}

GenerationSummary Generator::run(const std::function<void(const Progress&)>& progress) {
    setUpWorkshop();
    // Worked out before the days run, for the progress reports.
    const qint64 expected = expectedOrders();
    // The first day's rates come before the opening stock is priced.
    {
        store::Transaction tx(db_);
        // Rates are stored for the day before the first, so the opening stock is priced with them.
        addRates(firstDay_.addDays(-1));
        openingStock();
        tx.commit();
    }
    // Each day is committed on its own, and progress is reported after each one.
    for (QDate day = firstDay_; day <= options_.lastDay; day = day.addDays(1)) {
        runDay(day);
        if (progress)
            progress({day, summary_.orders, expected});
    }
    return summary_;
}

} // namespace

GenerationSummary generateDemo(store::Database& db, const DemoOptions& options,
                               const std::function<void(const Progress&)>& progress) {
    // At least one year, one order a day and ten parts, or nothing is generated.
    if (options.years < 1 || options.ordersPerDay < 1 || options.parts < 10)
        throw std::invalid_argument("years, orders per day and parts must be positive");
    // A changeover day must not precede the euro's introduction, must fall after the span's first
    // day, and no later than its last.
    if (options.euroSince && (*options.euroSince < store::kEuroIntroduced ||
                              *options.euroSince <= options.lastDay.addYears(-options.years) ||
                              *options.euroSince > options.lastDay))
        throw std::invalid_argument("the changeover must fall within the simulated years, on or "
                                    "after 2026-01-01, after the first day");
    Generator generator(db, options);
    return generator.run(progress);
}

} // namespace demo
