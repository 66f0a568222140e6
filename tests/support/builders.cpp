/*
 * Builds test rows in the program's database, mostly by calling the program's own save, register,
 * ready and payment operations, and ends the test run through refused() when one of those
 * operations declines. Rows with no operation behind them are written directly with SQL: order
 * heads, part and labour lines, sale lines and past deliveries. Several builders lean on each
 * other: serviceContract creates its default firm through firmNamed, part resolves its type and
 * maker through nameId, and makeReady and paymentInput read back the totals that the line builders
 * left on an order. goodsFile and goodsQuantity work on a separate SQLite file through a
 * short-lived connection of their own.
 */
#include "support/builders.h"

#include "finance/euro_changeover.h"
#include "invoicing/client_firms.h"
#include "orders/order_ready.h"
#include "orders/order_work.h"
#include "shell/own_data.h"
#include "store/database.h"
#include "store/money.h"
#include "store/sql_helpers.h"
#include "vehicles/vehicle_catalogue.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/suppliers.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace builders {

namespace {

// An invalid QDate, such as a default-constructed one, becomes a null QVariant, so the column gets
// NULL. This is how Order's readyDate and payDate stay empty for an order that is not yet ready or
// paid.
QVariant dateOrNull(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

// A builder that cannot build leaves the test without its data; nothing after it means much.
[[noreturn]] void refused(const char* what, const QString& why = {}) {
    // qFatal aborts the process. The message names the builder and the refusal text, which is
    // empty when the caller gives none.
    qFatal("builders: %s refused %s", what, qPrintable(why));
}

// Reuses the smallest existing id whose name column equals the trimmed name, and saves a new entry
// with id 0 only when none matches. Two calls with "Bosch" therefore return the same row. The
// table and column names are spliced into the SQL text from the list, while the name itself is
// bound.
qint64 nameId(store::Database& db, const warehouse::NameList& list, const QString& name) {
    const QVariant known =
        db.scalar(QStringLiteral("SELECT min(id) FROM %1 WHERE %2 = :name")
                      .arg(QString::fromLatin1(list.table), QString::fromLatin1(list.column)),
                  {{QStringLiteral("name"), name.trimmed()}});
    // min() over no matching rows yields NULL, and a NULL here is what marks the name as unknown.
    if (!known.isNull())
        return known.toLongLong();
    const auto id = warehouse::saveName(db, list, 0, name);
    // An empty optional from saveName means the register refused the name.
    if (!id)
        refused(list.table, name);
    return *id;
}

// Returns the firm found by that name, or creates it through client() with a fixed address.
// Repeated calls for one name therefore share a single firm.
qint64 firmNamed(store::Database& db, const QString& name) {
    if (const auto firm = invoicing::findFirmByName(db, name))
        return firm->id;
    return client(db, {.name = name, .adres = QStringLiteral("София, ул. Шипка 5")});
}

} // namespace

// Copies the option fields into a ClientFirm and saves it. The result is the id that firm holds
// after saveFirm returns; a returned problem stops the run with the register's message.
qint64 client(store::Database& db, const Client& c) {
    invoicing::ClientFirm firm;
    firm.name = c.name;
    firm.adres = c.adres;
    firm.reduction = c.partsDiscount;
    firm.reductJobs = c.labourDiscount;
    if (const auto problem = invoicing::saveFirm(db, firm))
        refused("client", problem->message);
    return firm.id;
}

qint64 serviceContract(store::Database& db, const ServiceContract& c) {
    orders::ContractTerms terms;
    terms.number = c.number;
    // With no client given, the contract goes to Транс ООД, which is created on first use and
    // reused afterwards.
    terms.clientId = c.client ? *c.client : firmNamed(db, QStringLiteral("Транс ООД"));
    terms.begin = c.begin;
    terms.end = c.end;
    terms.covers = QStringLiteral("Поддръжка на автопарка");
    terms.fee = c.fee;
    terms.payDay = c.payDay;
    terms.plan = c.plan;
    // createContract judges the terms against c.today rather than the real date. The builder then
    // returns the number it was given, not a value read back from the database.
    if (const auto refusal = orders::createContract(db, terms, c.today))
        refused("contract", refusal->text);
    return c.number;
}

vehicles::Car completeCar() {
    vehicles::Car car;
    car.marka = QStringLiteral("VW");
    car.model = QStringLiteral("Golf");
    car.yearMade = QStringLiteral("2001");
    car.regNo = QStringLiteral("CA1234AB");
    car.couppe = QStringLiteral("WVWZZZ1JZ1W000001");
    car.engine = QStringLiteral("AGR");
    car.ownerName = QStringLiteral("Иван Петров");
    car.ownerAddress = QStringLiteral("София");
    car.ownerPhone = QStringLiteral("0888123456");
    return car;
}

qint64 car(store::Database& db, const vehicles::Car& car) {
    // checkCar runs before saveCar, so a car lacking a required field stops the run with the
    // register's own message instead of being saved.
    if (const auto problem = vehicles::checkCar(db, car))
        refused("car", problem->message);
    return vehicles::saveCar(db, car);
}

// Adds the brand and model only when they are unknown, and the modification only when it has no
// rows yet. It then adds the period unconditionally and re-reads the rows for the modification and
// period. The last row found receives the engine data, and its id is returned.
qint64 catalogueEntry(store::Database& db, const CatalogueEntry& e) {
    const auto knownBrand = vehicles::findBrand(db, e.brand);
    const qint64 brand = knownBrand ? *knownBrand : vehicles::addBrand(db, e.brand);
    const auto knownModel = vehicles::findModel(db, brand, e.model);
    const qint64 model = knownModel ? *knownModel : vehicles::addModel(db, brand, e.model);
    if (vehicles::findRows(db, brand, model, e.modification).isEmpty())
        vehicles::addModification(db, brand, model, e.modification);
    vehicles::addPeriod(db, brand, model, e.modification, e.period);
    const auto rows = vehicles::findRows(db, brand, model, e.modification, e.period);
    if (rows.isEmpty())
        refused("catalogue entry", e.modification + QLatin1Char(' ') + e.period);
    vehicles::updateEngineData(db, rows.last().id, e.engine, e.kw, e.ccm);
    return rows.last().id;
}

qint64 partType(store::Database& db, const QString& name) {
    return nameId(db, warehouse::kPartTypes, name);
}

qint64 partMaker(store::Database& db, const QString& name) {
    return nameId(db, warehouse::kPartMakers, name);
}

// Saves the part through the nomenclature with its type and maker resolved by name. It then writes
// stock and purchase prices directly, the way a delivery leaves them.
qint64 part(store::Database& db, const Part& p) {
    warehouse::Part part;
    part.part = p.name;
    part.partNo = p.partNo;
    part.barcode = p.barcode;
    part.catalogs = p.catalogs;
    part.typeId = partType(db, p.type);
    part.makerId = partMaker(db, p.maker);
    if (const auto problem = warehouse::savePart(db, part))
        refused("part", problem->message);
    db.exec(QStringLiteral("UPDATE parts SET amnt = :a, inPrice = :p, ipVal = :v WHERE id = :id"),
            {{QStringLiteral("a"), p.amount},
             {QStringLiteral("p"), p.inPrice},
             {QStringLiteral("v"), p.inCurrency},
             {QStringLiteral("id"), part.id}});
    // With outPrice given, the sale price defaults to it: outPrice 12 and no salePrice store
    // salePrice 12. With only salePrice given, the order price columns are left as savePart wrote
    // them.
    if (p.outPrice) {
        db.exec(QStringLiteral("UPDATE parts SET outPrice = :o, opVal = :v, salePrice = :s "
                               "WHERE id = :id"),
                {{QStringLiteral("o"), *p.outPrice},
                 {QStringLiteral("v"), p.outCurrency},
                 {QStringLiteral("s"), p.salePrice.value_or(*p.outPrice)},
                 {QStringLiteral("id"), part.id}});
    } else if (p.salePrice) {
        db.exec(QStringLiteral("UPDATE parts SET salePrice = :s WHERE id = :id"),
                {{QStringLiteral("s"), *p.salePrice}, {QStringLiteral("id"), part.id}});
    }
    // The units are already counted in the amount; the serial numbers only name them.
    for (const QString& sn : p.serials)
        db.exec(QStringLiteral("INSERT INTO PartSN (idPart, SN) VALUES (:p, :s)"),
                {{QStringLiteral("p"), part.id}, {QStringLiteral("s"), sn}});
    return part.id;
}

qint64 supplier(store::Database& db, const QString& name) {
    // The supplier starts with id 0 and saveSupplier sets s.id, which is returned. A false return
    // stops the run.
    warehouse::Supplier s{0, name, {}};
    if (!warehouse::saveSupplier(db, s))
        refused("supplier", name);
    return s.id;
}

qint64 warrantyGiver(store::Database& db, const QString& name) {
    // The fourth field set to true marks this supplier as a warranty giver. Otherwise the call
    // matches supplier().
    warehouse::Supplier s{0, name, {}, true};
    if (!warehouse::saveSupplier(db, s))
        refused("warranty giver", name);
    return s.id;
}

// Inserts one sprSales row and returns its new id. A missing date becomes today, a missing price
// becomes 10, and a missing client or receipt becomes NULL, which is the shape of a counter sale.
// The serial goes into the notes column.
qint64 saleLine(store::Database& db, const SaleLine& s) {
    return store::insertAndGetId(
        db, QStringLiteral("sprSales"), QStringLiteral("id"),
        QStringLiteral("INSERT INTO sprSales (idPart, Data, Price, idVal, amnt, notes, idClient, "
                       "RazpNo) VALUES (:p, :d, :pr, :v, :a, :n, :c, :r)"),
        {{QStringLiteral("p"), s.part},
         {QStringLiteral("d"), s.date.value_or(QDate::currentDate())},
         {QStringLiteral("pr"), s.price.value_or(10.0)},
         {QStringLiteral("v"), s.currency},
         {QStringLiteral("a"), s.amount},
         {QStringLiteral("n"), s.serial},
         {QStringLiteral("c"), s.client ? QVariant(*s.client) : QVariant()},
         {QStringLiteral("r"), s.receipt ? QVariant(*s.receipt) : QVariant()}});
}

// Writes the delivery row only; the part's stock and prices are not touched.
void pastDelivery(store::Database& db, const PastDelivery& d) {
    db.exec(QStringLiteral("INSERT INTO sprDost (partID, Data, Price, idVal, amnt, idDost) "
                           "VALUES (:p, :d, :pr, :v, :a, :s)"),
            {{QStringLiteral("p"), d.part},
             {QStringLiteral("d"), d.date},
             {QStringLiteral("pr"), d.price},
             {QStringLiteral("v"), d.currency},
             {QStringLiteral("a"), d.amount},
             {QStringLiteral("s"), d.supplier}});
}

// Starts from newEmployee()'s defaults and overwrites them with the options. Any outcome other
// than Saved stops the run.
qint64 employee(store::Database& db, const Employee& e) {
    staff::Employee saved = staff::newEmployee();
    saved.name = e.name;
    saved.nick = e.nick;
    saved.active = e.active;
    saved.worker = e.kind;
    saved.percent = e.percent;
    saved.rateNormal = e.normalRate;
    saved.rateWarranty = e.warrantyRate;
    saved.pay = e.pay;
    saved.level = e.level;
    // Explicit rights win, then the preset for the level, then an empty string when the level has
    // no preset.
    saved.rights = e.rights.value_or(store::rightsPresetForLevel(e.level).value_or(QString()));
    if (staff::saveEmployee(db, saved, e.password) != staff::SaveOutcome::Saved)
        refused("employee", e.name);
    return saved.id;
}

// The due date is two days after the real current date, whatever `today` a later registration
// uses.
orders::NewOrder completeOrder() {
    orders::NewOrder o;
    o.clientName = QStringLiteral("Иван Петров");
    o.clientAdres = QStringLiteral("София");
    o.clientPhone = QStringLiteral("0888123456");
    o.marka = QStringLiteral("VW");
    o.model = QStringLiteral("Golf");
    o.modify = QStringLiteral("1.9 TDI");
    o.engine = QStringLiteral("AGR");
    o.year = QStringLiteral("2001");
    o.regNo = QStringLiteral("CA1234AB");
    o.couppe = QStringLiteral("WVWZZZ1JZ1W000001");
    o.km = QStringLiteral("150000");
    o.aks = QStringLiteral("резервна гума");
    o.defect = QStringLiteral("Тракане отпред;");
    o.note = QStringLiteral("спешно");
    o.dueDate = QDate::currentDate().addDays(2);
    return o;
}

qint64 registeredOrder(store::Database& db, const orders::NewOrder& order, qint64 number,
                       const QDate& today) {
    // checkNewOrder runs first, so an incomplete order stops the run instead of reaching
    // registration. The returned number is the one registerOrder reports in its result.
    if (const auto problem = orders::checkNewOrder(order))
        refused("order", problem->message);
    return orders::registerOrder(db, order, number, today).number;
}

// Writes the porychka row as given, at any stage. Modify, YearMade, SaveCode and codeGet are fixed
// literals, and invalid dates are stored as NULL. Returns o.id unchanged.
qint64 order(store::Database& db, const Order& o) {
    db.exec(QStringLiteral(
                "INSERT INTO porychka (idPor, PorDate, marka, model, Modify, serial, fiscal, "
                "warName, YearMade, SaveCode, clientnames, clientadres, clientphones, endDate, "
                "codeGet, typeWarr, porState, ready, readyDate, payed, payDate, idClerk, taksa, "
                "sumtrud, sumparts, sumall, Pech) VALUES (:id, :pd, :marka, :model, '1.9 TDI', "
                ":reg, :couppe, :engine, '2001', '150000', :client, :adres, :phone, :end, 'REP', "
                ":type, :state, :ready, :rd, :payed, :payd, :clerk, :taksa, :trud, :parts, :all, "
                ":pech)"),
            {{QStringLiteral("id"), o.id},
             {QStringLiteral("pd"), dateOrNull(o.porDate)},
             {QStringLiteral("marka"), o.marka},
             {QStringLiteral("model"), o.model},
             {QStringLiteral("reg"), o.regNo},
             {QStringLiteral("couppe"), o.couppe},
             {QStringLiteral("engine"), o.engine},
             {QStringLiteral("client"), o.client},
             {QStringLiteral("adres"), o.adres},
             {QStringLiteral("phone"), o.phone},
             {QStringLiteral("end"), dateOrNull(o.endDate)},
             {QStringLiteral("type"), o.type},
             {QStringLiteral("state"), o.state},
             {QStringLiteral("ready"), o.ready},
             {QStringLiteral("rd"), dateOrNull(o.readyDate)},
             {QStringLiteral("payed"), o.payed},
             {QStringLiteral("payd"), dateOrNull(o.payDate)},
             {QStringLiteral("clerk"), o.idClerk},
             {QStringLiteral("taksa"), o.taksa},
             {QStringLiteral("trud"), o.sumTrud},
             {QStringLiteral("parts"), o.sumParts},
             {QStringLiteral("all"), o.sumAll},
             {QStringLiteral("pech"), o.pech}});
    return o.id;
}

// Books the line into PartsInPor only, without moving stock. The price goes into the priceLV
// column.
void partLine(store::Database& db, qint64 idPor, const PartLine& line) {
    db.exec(QStringLiteral("INSERT INTO PartsInPor (idPor, idPart, amnt, priceLV) "
                           "VALUES (:o, :p, :a, :price)"),
            {{QStringLiteral("o"), idPor},
             {QStringLiteral("p"), line.part},
             {QStringLiteral("a"), line.amount},
             {QStringLiteral("price"), line.price}});
}

// The technician's id is stored as idClerk, Pr1 holds the client price and Pr2 the technician's
// amount. The operation is NULL when not given.
void labourLine(store::Database& db, qint64 idPor, const LabourLine& line) {
    db.exec(QStringLiteral("INSERT INTO Jobs_In_Por (idPor, idOp, Trud, Pr1, Pr2, idClerk) "
                           "VALUES (:o, :op, :work, :client, :technician, :clerk)"),
            {{QStringLiteral("o"), idPor},
             {QStringLiteral("op"), line.operation ? QVariant(*line.operation) : QVariant()},
             {QStringLiteral("work"), line.work},
             {QStringLiteral("client"), line.clientPrice},
             {QStringLiteral("technician"), line.technicianAmount},
             {QStringLiteral("clerk"), line.technician}});
}

void makeReady(store::Database& db, qint64 idPor, const Ready& ready) {
    // Reads the order's current line totals, so the part and labour lines must be booked before
    // this call.
    const orders::WorkTotals totals = orders::workTotals(db, idPor);
    // For example, fee 5, parts 10, client labour 20 and discount 3 give 5 + 10 + 20 − 3 = 32,
    // rounded as money.
    const double amount =
        store::roundMoney(ready.fee + totals.parts + totals.labourClient - ready.discount);
    if (orders::markReady(
            db, {idPor, ready.fee, totals.labourClient, totals.parts, amount, ready.resultItem},
            ready.day) != orders::ReadyOutcome::Ready)
        refused("ready order", QString::number(idPor));
}

// Builds the payment input from the stored order head and the current line totals. A missing order
// stops the run. The amount is the head's sumAll, not a fresh sum.
orders::PaymentInput paymentInput(store::Database& db, qint64 idPor, const Payment& payment) {
    const auto head = orders::loadOrderHead(db, idPor);
    if (!head)
        refused("payment of a missing order", QString::number(idPor));
    const orders::WorkTotals totals = orders::workTotals(db, idPor);
    orders::PaymentInput in;
    in.idPor = idPor;
    in.orderNumberText = QString::number(idPor);
    in.clientNames = head->clientNames;
    // The client id comes from the discount lookup by the head's client names.
    in.clientId = orders::clientDiscounts(db, head->clientNames).firmId;
    in.fee = head->taksa;
    in.labourClient = totals.labourClient;
    in.labourClerk = totals.labourClerk;
    in.parts = totals.parts;
    in.amount = head->sumAll;
    // Only type 0 orders get a discount, rebuilt as what the lines add up to minus the stored
    // total. Fee 5, parts 10, labour 20 and sumAll 32 give a discount of 3; every other type gets
    // 0.
    in.discount =
        head->type == 0 ? store::roundMoney(in.fee + in.parts + in.labourClient - in.amount) : 0;
    in.method = payment.method;
    in.foreignCurrencies = payment.foreignCurrencies;
    in.rates = payment.rates;
    in.userId = payment.userId;
    return in;
}

orders::PaymentResult makePaid(store::Database& db, qint64 idPor, const Payment& payment) {
    // The payment is booked at payment.at, and a result not marked paid stops the run.
    const orders::PaymentResult result =
        orders::payOrder(db, paymentInput(db, idPor, payment), payment.at);
    if (!result.paid)
        refused("payment", QString::number(idPor));
    return result;
}

void goodsFile(const QString& path, const QList<GoodsRow>& rows) {
    // A UUID as the connection name keeps this connection apart from any other, including the
    // program's own.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            refused("goods file", path);
        QSqlQuery q(db);
        // The table and column names follow the goods table that the external program keeps.
        q.exec(QStringLiteral(
            "CREATE TABLE goods (Good TEXT, Name TEXT, Q_2 REAL, Price1_2 REAL, Price2_2 REAL)"));
        for (const GoodsRow& r : rows) {
            q.prepare(QStringLiteral("INSERT INTO goods VALUES (?, ?, ?, ?, ?)"));
            q.addBindValue(r.good);
            q.addBindValue(r.name);
            q.addBindValue(r.q2);
            q.addBindValue(r.price1);
            q.addBindValue(r.price2);
            q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

double goodsQuantity(const QString& path, const QString& good) {
    const QString name = QUuid::createUuid().toString();
    // Stays -1 when no row matches, and only the first matching row is read.
    double q2 = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT Q_2 FROM goods WHERE Good = ?"));
        q.addBindValue(good);
        q.exec();
        if (q.next())
            q2 = q.value(0).toDouble();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return q2;
}

store::Rates rates(store::Database& db, const DayRates& r) {
    // The same value is stored and returned, so a test can compare against exactly what was added.
    const store::Rates stored{r.day, r.usd, r.eur};
    store::addRates(db, stored);
    return stored;
}

QString allRights() {
    // One '1' per right, kRightsCount characters long.
    return QString(store::kRightsCount, QLatin1Char('1'));
}

QString rightsWith(std::initializer_list<store::Right> granted) {
    QString rights(store::kRightsCount, QLatin1Char('0'));
    for (store::Right r : granted)
        rights[store::position(r) - 1] = QLatin1Char('1');
    return rights;
}

QString allRightsBut(std::initializer_list<store::Right> withheld) {
    QString rights = allRights();
    // Starts from all rights and clears each withheld position with the same 1-based to 0-based
    // shift.
    for (store::Right r : withheld)
        rights[store::position(r) - 1] = QLatin1Char('0');
    return rights;
}

void euroChangeover(store::Database& db, const QDate& day) {
    // Own data is written only when missing, so an existing record from the test is kept.
    if (!shell::hasOwnData(db))
        shell::saveOwnData(db, {QStringLiteral("Сервиз ООД"), QStringLiteral("1234567890"),
                                QStringLiteral("123456789"), QStringLiteral("София"),
                                QStringLiteral("Иван Иванов"), QStringLiteral("Сервиз Иван"),
                                QStringLiteral("София, ул. 1"), QStringLiteral("02 111")});
    finance::changeOverToEuro(db, day, 1);
}

shell::Session session(const QString& rights, const User& user) {
    // Builds a session from the given rights and user alone, without reading any stored settings.
    return shell::Session(shell::LoggedInUser{user.id, user.nick, user.name, rights},
                          user.workstation);
}

shell::Session session(store::Database& db, const QString& rights, const User& user) {
    // Unlike the other overload, this one loads the business settings stored in the database.
    return shell::Session(shell::LoggedInUser{user.id, user.nick, user.name, rights},
                          user.workstation, shell::BusinessSettings::load(db));
}

} // namespace builders
