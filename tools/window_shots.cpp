// Renders windows offscreen into PNG files so that their layout can be looked at without a
// display: window_shots OUTPUT_DIR. Uses a throwaway database with a few sample rows, and a
// second one whose books moved to the euro today; window_shots OUTPUT_DIR DATABASE shows the
// finance windows on a copy of that database (the demo).
#include "app/database_start.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "finance/accounts_window.h"
#include "finance/cash_book_window.h"
#include "finance/euro_changeover.h"
#include "finance/euro_changeover_commands.h"
#include "finance/financial_summary_window.h"
#include "finance/income_expense_window.h"
#include "finance/profit_report_window.h"
#include "finance/rate_dialog.h"
#include "invoicing/bank_accounts_window.h"
#include "invoicing/client_firms.h"
#include "invoicing/clients_window.h"
#include "invoicing/invoice_body_dialog.h"
#include "invoicing/invoice_document.h"
#include "invoicing/invoice_header_dialog.h"
#include "invoicing/invoice_register_window.h"
#include "invoicing/unbilled_payments_window.h"
#include "orders/new_order_window.h"
#include "orders/operations_catalogue_window.h"
#include "orders/operations_tree.h"
#include "orders/order_register_window.h"
#include "orders/order_registration.h"
#include "orders/order_report_window.h"
#include "orders/service_contracts_window.h"
#include "orders/symptom_codes_window.h"
#include "orders/visit_schedule_window.h"
#include "orders/warranty_settlements_window.h"
#include "sales/counter_sale_window.h"
#include "sales/goods_receipt.h"
#include "sales/goods_receipt_window.h"
#include "sales/receipt_closing_dialog.h"
#include "sales/sale_return.h"
#include "sales/sale_return_dialog.h"
#include "sales/sales_report_window.h"
#include "secondhand/consignment_window.h"
#include "shell/archive.h"
#include "shell/archive_commands.h"
#include "shell/business_settings.h"
#include "shell/open_windows.h"
#include "shell/own_data.h"
#include "shell/serial_port_settings.h"
#include "shell/server_database_dialog.h"
#include "shell/session.h"
#include "shell/settings_dialog.h"
#include "shell/workstation_presence.h"
#include "staff/quick_services_window.h"
#include "staff/salary_window.h"
#include "staff/tools_window.h"
#include "staff/work_times_report_window.h"
#include "store/database.h"
#include "store/ledger.h"
#include "store/national_currency.h"
#include "store/program_version.h"
#include "store/rights.h"
#include "store/transaction.h"
#include "ui/document_printer.h"
#include "ui/grid_data.h"
#include "ui/grid_printer.h"
#include "ui/message_box.h"
#include "vehicles/all_cars_window.h"
#include "vehicles/car_register.h"
#include "vehicles/car_register_window.h"
#include "vehicles/inspection_dialog.h"
#include "vehicles/inspection_register_window.h"
#include "vehicles/vehicle_catalogue.h"
#include "warehouse/delivery.h"
#include "warehouse/delivery_line_dialog.h"
#include "warehouse/delivery_report_window.h"
#include "warehouse/part_catalogue.h"
#include "warehouse/part_moves_window.h"
#include "warehouse/parts_list_panel.h"
#include "warehouse/parts_window.h"
#include "warehouse/serial_numbers_dialog.h"
#include "warehouse/warehouse_settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QQueue>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Fills a database with four client firms and two brands, each brand with one model and one
// modification. It then adds six cars owned by those firms. All four firms share the same tax
// numbers, address and contacts, and differ only in name.
void sampleData(store::Database& db) {
    const QStringList firms = {"Авто Сервиз ООД", "Д'Артанян ЕООД", "Иван Петров",
                               "Транспорт БГ АД"};
    for (const QString& name : firms) {
        invoicing::ClientFirm f;
        f.name = name;
        f.dn = "1234567890";
        f.bstat = "123456789";
        f.adres = "София, бул. България 1";
        f.mol = "Петър Иванов";
        f.phones = "02 123 456";
        f.email = "office@example.bg";
        f.reduction = 5;
        invoicing::saveFirm(db, f);
    }
    const qint64 vw = vehicles::addBrand(db, "VW");
    const qint64 golf = vehicles::addModel(db, vw, "Golf");
    // The VW modification is written straight into car_modifications, with its period, engine
    // code, kW and ccm filled in. The Opel one below gets only its name.
    db.exec("INSERT INTO car_modifications (idMarka, idModel, Modification, period, engine, kw, "
            "ccm) VALUES (:b, :m, '1.9 TDI', '1997-2003', 'AGR', '66', '1896')",
            {{"b", vw}, {"m", golf}});
    const qint64 opel = vehicles::addBrand(db, "Опел");
    vehicles::addModification(db, opel, vehicles::addModel(db, opel, "Астра"), "1.6 16V");
    // Even values of i give an Opel Astra 1.6 16V and odd values give a VW Golf 1.9 TDI. For
    // example, i = 3 gives a VW from 2001 with registration CA1003AB, VIN ending in 3, owned by
    // firms[3].
    for (int i = 0; i < 6; ++i) {
        vehicles::Car car;
        car.marka = i % 2 ? "VW" : "Опел";
        car.model = i % 2 ? "Golf" : "Астра";
        car.modify = i % 2 ? "1.9 TDI" : "1.6 16V";
        car.yearMade = QString::number(1998 + i);
        car.regNo = QStringLiteral("CA%1AB").arg(1000 + i);
        car.couppe = "WVWZZZ1JZ1W00000" + QString::number(i);
        car.engine = "AGR";
        car.ownerName = firms[i % firms.size()];
        car.ownerAddress = "София";
        car.ownerPhone = "0888 123 45" + QString::number(i);
        vehicles::saveCar(db, car);
    }
}

// Showing the widget and processing events lets it lay out and paint before grab() renders it to a
// pixmap. The PNG format follows from the file extension. The path is printed to stdout so that
// the run lists every file it made.
void shoot(QWidget& w, const QString& path) {
    w.show();
    QApplication::processEvents();
    w.grab().save(path);
    QTextStream(stdout) << path << "\n";
}

// The goods-receipt sale: parts in stock, two lines, the sale panel, the closing dialog and the
// printed receipt.
void receiptShots(store::Database& db, shell::Session& session, const QString& out) {
    // Makes two part types and two makers. The parts and the discount below refer to them by these
    // ids.
    const qint64 filters = warehouse::saveName(db, warehouse::kPartTypes, 0, "Филтри").value();
    const qint64 batteries =
        warehouse::saveName(db, warehouse::kPartTypes, 0, "Акумулатори").value();
    const qint64 bosch = warehouse::saveName(db, warehouse::kPartMakers, 0, "Bosch").value();
    const qint64 varta = warehouse::saveName(db, warehouse::kPartMakers, 0, "Varta").value();
    // Inserts a part directly with its stock count. The purchase price is 70% of the given price,
    // and the out and sale prices are both the given price: 9.99 gives an inPrice of 6.993. The
    // new id is read back as max(id), which relies on each insert taking the highest id.
    auto part = [&db](const QString& name, qint64 type, qint64 maker, const QString& no,
                      const QString& barcode, int amnt, double price) {
        db.exec("INSERT INTO parts (Part, TypeID, idMarka, PartNo, barcode, amnt, inPrice, "
                "ipVal, outPrice, salePrice, opVal) VALUES (:n, :t, :m, :no, :b, :a, :in, 1, "
                ":p, :p, 1)",
                {{"n", name},
                 {"t", type},
                 {"m", maker},
                 {"no", no},
                 {"b", barcode},
                 {"a", amnt},
                 {"in", price * 0.7},
                 {"p", price}});
        return db.scalar("SELECT max(id) FROM parts").toLongLong();
    };
    const qint64 oil =
        part("Филтър масло", filters, bosch, "0 451 103 318", "3165140085922", 24, 9.99);
    part("Филтър въздух", filters, bosch, "1 457 433 529", "3165142361109", 12, 18.4);
    part("Филтър горивен", filters, bosch, "0 450 906 457", "", 7, 31.2);
    const qint64 battery =
        part("Акумулатор 60Ah 540A", batteries, varta, "560 408 054", "4016987119495", 3, 165);
    // Three serial numbers for the battery. The second pending line below sells the first of them.
    for (const char* sn : {"VB-2026-0117", "VB-2026-0118", "VB-2026-0121"})
        db.exec("INSERT INTO PartSN (idPart, SN) VALUES (:p, :s)", {{"p", battery}, {"s", sn}});
    // A 2.5 sale discount for Bosch filters, the maker and type of the oil filter in the pending
    // lines.
    db.exec("INSERT INTO discounts (idMarka, idType, discDlvr, discSale) VALUES (:m, :t, 0, 2.5)",
            {{"m", bosch}, {"t", filters}});
    // The firm comes from sampleData, which must already have run on this database. Otherwise the
    // optional is empty and dereferencing it is undefined.
    const auto firm = invoicing::findFirmByName(db, "Транспорт БГ АД");
    const TfrmPackSale::Client client{firm->id, firm->name, firm->reduction};
    // Pending lines belong to this workstation's key. They are released by the same key at the
    // end, so none remain for the later shots on this database.
    const QString station = session.workstationKey();
    sales::addPendingLine(db, station, {oil, 9.24, 1, 4, {}, firm->id});
    sales::addPendingLine(db, station, {battery, 156.75, 1, 1, "VB-2026-0117", firm->id});

    // The sale window opens over the two pending lines. The steps below move it from the
    // nomenclature, to the sale panel of one part, to the lines alone.
    TfrmPackSale sale(db, session, client);
    sale.resize(1024, 640);
    sale.show();
    shoot(sale, out + "/receipt_parts_list.png");
    // oil + 1 is the air filter, because the parts were inserted one after another just above.
    sale.partsList()->selectPart(oil + 1);
    sale.sellFocusedPart();
    shoot(sale, out + "/receipt_sale_panel.png");
    // The sale panel is cancelled so that the air filter is not added to the lines shown in the
    // next shot.
    sale.cancelSale();
    sale.hideNomenclature();
    shoot(sale, out + "/receipt_lines.png");
    {
        // The closing dialog lives in its own scope, so it is destroyed before the PDF is written
        // from the sale window.
        TendPackSale closing(db, client.id, &sale);
        shoot(closing, out + "/receipt_closing.png");
    }
    // The receipt PDF is printed from the lines grid the window shows, with the window's own print
    // header.
    ui::GridPrinter(ui::GridData::fromView(*sale.linesGrid()), sale.printHeader())
        .writePdf(out + "/receipt.pdf");
    QTextStream(stdout) << out << "/receipt.pdf\n";
    sales::releasePendingLines(db, station);
}

// The finance windows over a year of the demo workshop.
// The staff windows, the inspections and the warranty settlements on the demo workshop.
void staffShots(store::Database& db, shell::Session& session, const QString& out,
                const QDate& today) {
    {
        // Each window lives in its own block, so it is destroyed before the next one is built on
        // the same database.
        TsrZaplati salaries(db, session);
        salaries.resize(1000, 640);
        // The clock is fixed at 18:00 on the given day, the demo's last cash day, so the salary
        // window works on the demo's period rather than the real date.
        salaries.setNow(QDateTime(today, QTime(18, 0)));
        salaries.start();
        // A technician's month: his earnings, advance and the salary paid for it.
        auto* employees = salaries.findChild<QComboBox*>("Combo");
        // Picks the fourth employee, or the last one if there are fewer. With an empty list this
        // gives -1, which leaves nothing selected.
        employees->setCurrentIndex(std::min(3, employees->count() - 1));
        // The search runs only when the window has enabled its button.
        if (auto* search = salaries.findChild<QPushButton*>("btnSearch"); search->isEnabled())
            search->click();
        shoot(salaries, out + "/salaries.png");
    }
    {
        TfrmSprWorkTimes times(db, nullptr, today);
        times.resize(900, 560);
        times.findChild<QPushButton*>("btnSpr")->click();
        shoot(times, out + "/work_times.png");
    }
    {
        TfrmShort services(db, session);
        shoot(services, out + "/quick_services.png");
    }
    {
        TfrmAddGTP inspection(db, session);
        inspection.show();
        shoot(inspection, out + "/inspection.png");
    }
    {
        TfrmSprGTP register_(db);
        register_.resize(1000, 560);
        register_.show();
        register_.findChild<QPushButton*>("btnSpr")->click();
        shoot(register_, out + "/inspection_register.png");
    }
    {
        TfrmTools tools(db);
        tools.resize(900, 500);
        shoot(tools, out + "/tools.png");
    }
    {
        TfrmShedule schedule(db);
        schedule.resize(1000, 560);
        schedule.show();
        // Unlike the other windows, this one's button is looked up with a null check, and the shot
        // is taken whether or not it was found.
        if (auto* run = schedule.findChild<QPushButton*>("btnSpr"))
            run->click();
        shoot(schedule, out + "/visit_schedule.png");
    }
    {
        TfrmAbonament contracts(db, session);
        contracts.show();
        shoot(contracts, out + "/service_contracts.png");
    }
    {
        TfrmSndHand secondHand(db, session);
        secondHand.resize(1000, 560);
        secondHand.show();
        shoot(secondHand, out + "/second_hand.png");
    }
    {
        TfrmOtchWarr warranty(db, session);
        warranty.resize(1000, 560);
        shoot(warranty, out + "/warranty_settlements.png");
    }
}

int financeShots(const QString& database, const QString& out, const QTemporaryDir& dir) {
    // The windows work on a copy in the temporary directory, so nothing they write reaches the
    // given database. QFile::copy returns false if the copy cannot be made, and the function then
    // returns 1.
    const QString copy = dir.filePath(QStringLiteral("demo.mdz"));
    if (!QFile::copy(database, copy))
        return 1;
    auto db = store::Database::openFile(copy);
    // An administrator session with the rights preset for level 0 and the workstation name
    // "shots". The business settings are read from the copied database.
    shell::Session session({1, "Administrator", "Administrator", *store::rightsPresetForLevel(0)},
                           "shots", shell::BusinessSettings::load(*db));
    // The windows open on the day of the last cash entry, which is the demo's last day of
    // business, so their date ranges fall on data. An empty kasa table gives an invalid date, and
    // the real date is used instead.
    const QDate last = db->scalar(QStringLiteral("SELECT max(Data) FROM kasa")).toDate();
    const QDate today = last.isValid() ? last : QDate::currentDate();
    {
        TsrKasa cash(*db, session, nullptr, today);
        cash.resize(1000, 600);
        shoot(cash, out + "/cash_book.png");
        // The first shot shows the cash book alone. The button then opens an entry on the same
        // window for the second shot.
        cash.findChild<QPushButton*>("btnTransact")->click();
        shoot(cash, out + "/cash_book_entry.png");
        ui::GridPrinter(ui::GridData::fromView(*cash.findChild<QTableView*>("Grid")),
                        cash.printHeader())
            .writePdf(out + "/cash_book.pdf");
    }
    {
        TsrSprPech report(*db, nullptr, today);
        report.resize(760, 600);
        shoot(report, out + "/profit_report.png");
        // Tab index 1 holds the chart. The table PDF below is still printed from the grid on the
        // first tab.
        report.findChild<QTabWidget*>("tabsPech")->setCurrentIndex(1);
        shoot(report, out + "/profit_chart.png");
        ui::GridPrinter(ui::GridData::fromView(*report.findChild<QTableView*>("dxDBGrid1")),
                        report.printHeader())
            .writePdf(out + "/profit_report.pdf");
    }
    {
        TfrmFinSum summary(*db, session, nullptr, today);
        summary.findChild<QPushButton*>("btnCalc")->click();
        shoot(summary, out + "/financial_summary.png");
    }
    {
        TsrTransact suppliers(*db, session);
        suppliers.resize(1000, 600);
        shoot(suppliers, out + "/supplier_account.png");
        suppliers.startEntry();
        shoot(suppliers, out + "/supplier_account_entry.png");
        ui::GridPrinter(ui::GridData::fromView(*suppliers.grid()), suppliers.printHeader())
            .writePdf(out + "/supplier_account.pdf");
    }
    {
        TsrClientsDebt clients(*db, session);
        clients.resize(1000, 600);
        shoot(clients, out + "/client_account.png");
        clients.startEntry();
        shoot(clients, out + "/client_account_entry.png");
    }
    {
        TsrRazh expenses(*db, session);
        expenses.resize(900, 560);
        shoot(expenses, out + "/expenses.png");
        expenses.newEntry();
        shoot(expenses, out + "/expenses_entry.png");
        expenses.openTypePanel();
        shoot(expenses, out + "/expenses_types.png");
    }
    // The sales and warehouse reports over the demo's last month, and a return of its last sale.
    {
        TsrSprSales sales(*db, session, nullptr, today);
        sales.resize(1200, 640);
        sales.show();
        sales.findChild<QPushButton*>("btnSpr")->click();
        shoot(sales, out + "/sales_report.png");
        // The last line of the sales report. With an empty table, max(id) reads as 0, loadSaleLine
        // finds no line, and no return shot is taken.
        const qint64 last = db->scalar(QStringLiteral("SELECT max(id) FROM sprSales")).toLongLong();
        if (const auto line = sales::loadSaleLine(*db, last)) {
            TfrmBackSale back(*line);
            shoot(back, out + "/sale_return.png");
        }
        TsrSprDost deliveries(*db, session, nullptr, today);
        deliveries.resize(1200, 640);
        deliveries.show();
        deliveries.findChild<QPushButton*>("btnSpr")->click();
        shoot(deliveries, out + "/delivery_report.png");
        TfrmPartMoves moves(*db, nullptr, std::nullopt, today);
        moves.show();
        moves.findChild<QPushButton*>("btnSpr")->click();
        shoot(moves, out + "/part_moves.png");
    }
    // The invoices: the register of the last month, the unbilled payments of the first client
    // that has some, a new invoice's header and the body of an invoice of those payments.
    {
        TfmSprFact register_(*db, session, nullptr, today);
        register_.resize(1100, 640);
        shoot(register_, out + "/invoice_register.png");
        TfrmNoFactured unbilled(*db, session, nullptr, today);
        unbilled.resize(900, 500);
        // The name of the client owning the earliest unbilled payment, chosen in the combo. With
        // no unbilled payments the name is empty, payments() stays empty, and the invoice body
        // below is skipped.
        const QString owing =
            db->scalar(QStringLiteral("SELECT f.Name FROM payNoFact p JOIN firms f ON f.ID = "
                                      "p.idClient ORDER BY p.id LIMIT 1"))
                .toString();
        unbilled.findChild<QComboBox*>(QStringLiteral("cmbSpr"))->setCurrentText(owing);
        shoot(unbilled, out + "/unbilled_payments.png");
        TfmFactData header(*db, session, nullptr, today);
        header.prepareNew();
        shoot(header, out + "/invoice_header.png");
        if (!unbilled.payments().isEmpty()) {
            TfmFactSt body(*db, header);
            // At most the first five unbilled payments go into the body, and the body is built
            // against the header prepared above.
            body.startPayments(unbilled.payments().mid(0, 5));
            shoot(body, out + "/invoice_body.png");
        }
        TfmBank banks(*db);
        shoot(banks, out + "/bank_accounts.png");
    }
    {
        TsrPrih incomes(*db, session);
        incomes.resize(900, 560);
        shoot(incomes, out + "/incomes.png");
    }
    // The staff shots run last, on the same copy, session and day.
    staffShots(*db, session, out, today);
    return 0;
}

// A workshop whose books moved to the euro today, with the leva of the weeks before: the
// financial summary and the order register across the changeover, and an invoice in euro with
// the leva beside its amounts, printed to PDF.
void euroShots(const QString& out, const QTemporaryDir& dir) {
    // A separate file in the temporary directory holds the euro workshop, so the leva-only
    // databases of the other shots are not touched.
    auto db = store::Database::createFile(dir.filePath("Euro.mdz"));
    shell::saveOwnData(*db, {"Авто Сервиз ООД", "1234567890", "123456789", "София", "Иван Петров",
                             "Сервиз \"При Иван\"", "София, ул. Витоша 1", "02 123 456"});
    const QDate today = QDate::currentDate();
    const QDate from = today.addMonths(-1);
    // Ten leva days, 30, 27 and so on down to 3 days ago. For example, day 30 posts a parts profit
    // of 70 and a labour profit of 180, and day 3 posts 43 and 126.
    for (int day = 30; day > 0; day -= 3) {
        store::postProfit(*db, store::ProfitSource::PartsSale, store::kLeva, 40 + day,
                          today.addDays(-day));
        store::postProfit(*db, store::ProfitSource::LabourInOrders, store::kLeva, 120 + 2 * day,
                          today.addDays(-day));
    }
    store::postExpense(*db, "Наем", 800, "", today.addDays(-20));
    store::postIncome(*db, "Наем на клетка", 150, "", today.addDays(-10));
    // The changeover is made today. The entries after it are therefore posted in euro, while the
    // leva entries above all fall on earlier days.
    finance::changeOverToEuro(*db, today, 1);
    store::postProfit(*db, store::ProfitSource::PartsSale, store::kEur, 35.5, today);
    store::postProfit(*db, store::ProfitSource::LabourInOrders, store::kEur, 61.36, today);
    store::postExpense(*db, "Ток", 45.2, "", today);

    shell::Session session({1, "Administrator", "Administrator", *store::rightsPresetForLevel(0)},
                           "shots", shell::BusinessSettings::load(*db));
    // Turning on showing the leva makes the summary and the invoice below show leva amounts beside
    // the euro ones.
    session.settings().setInt(*db, shell::settingKeys::showLeva, 1);
    {
        TfrmFinSum summary(*db, session, nullptr, today);
        // The summary starts a month back, so its range spans both the leva weeks and today's euro
        // entries.
        summary.findChild<QDateEdit*>("date1")->setDate(from);
        summary.findChild<QPushButton*>("btnCalc")->click();
        shoot(summary, out + "/financial_summary_euro.png");
        ui::GridPrinter(ui::GridData::fromView(*summary.findChild<QTableView*>("grid")),
                        summary.printHeader())
            .writePdf(out + "/financial_summary_euro.pdf");
    }
    // The invoice is built in memory only and printed, and nothing of it is saved to the database.
    invoicing::PrintedInvoice invoice;
    invoice.header.number = invoicing::paddedInvoiceNumber(qint64(17));
    invoice.header.date = invoice.header.receivedDate = today;
    invoice.header.clientName = "Транспорт БГ АД";
    invoice.header.clientTaxNo = "2222222222";
    invoice.header.clientBul = "222222222";
    invoice.header.clientAdres = "Пловдив, ул. Гладстон 3";
    invoice.header.clientMol = invoice.header.receiver = "Георги Колев";
    invoice.header.place = "София";
    invoice.header.drawnUpBy = "Иван Петров";
    invoice.header.bank = true;
    invoice.header.account = {1, "Банка ДСК", "STSABGSF", "1234567890", {}};
    invoice.lines = {{"Смяна на масло и филтри", 1, 85, "бр.", false},
                     {"Накладки предни", 2, 58.1, "к-т", false}};
    invoice.sumBank = 100;
    invoice.own = shell::loadOwnData(*db);
    // The currency is read for today, after the changeover, so the invoice is in euro.
    invoice.currency = store::nationalCurrency(*db, today);
    invoice.levaBeside = session.settings().showLevaBeside();
    // The PDF is made by printing every copy the invoice yields to a high-resolution PDF printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out + "/invoice_euro.pdf");
    ui::printDocuments(printer, invoicing::invoiceCopies(invoice));
    QTextStream(stdout) << out << "/invoice_euro.pdf\n";
}

// The same workshop once its books are in euro: the settings, the day's rates and an inspection
// name the euro.
void euroWindowShots(store::Database& db, shell::Session& session, const QString& out) {
    // Marking the books as euro from today is done last in main, because every window shot before
    // it should still show leva.
    store::setEuroSince(db, QDate::currentDate());
    TsrNastr settingsDialog(db, session.settings(), [](const QString&) { return false; });
    shoot(settingsDialog, out + "/settings_euro.png");
    TsrCurrency rates(db, QDate::currentDate());
    shoot(rates, out + "/rates_euro.png");
    // The rates dialog is closed before the inspection window is opened.
    rates.reject();
    TfrmAddGTP inspection(db, session);
    shoot(inspection, out + "/inspection_euro.png");
}

// The operations catalogue's tree expanded and collapsed, the symptom codes grouped by brand,
// and the serial numbers of a delivery line as a scanner on a pseudo-terminal fills them.
void catalogueShots(store::Database& db, shell::Session& session, const QString& out) {
    // Adds a node to the operations tree and returns its id, dereferencing the optional that
    // addNode gives back.
    const auto node = [&db](qint64 parent, const QString& name) {
        return *orders::addNode(db, parent, name).id;
    };
    const auto operation = [&db](qint64 at, const QString& code, const QString& name) {
        orders::Operation op{.code = code, .name = name, .clientPrice = 60, .workerPrice = 20};
        orders::saveOperation(db, op, at);
    };
    // Builds this tree. VW has an engine node, which holds a timing node with R1 and also holds M1
    // directly, and a brakes node with B1. Opel has a suspension node with no operations. The
    // engine node is the one selected below.
    const qint64 vw = node(orders::kNoParent, "VW");
    const qint64 engine = node(vw, "Двигател");
    operation(node(engine, "Ангренаж"), "R1", "Смяна на ангренажен ремък");
    operation(engine, "M1", "Смяна на масло");
    operation(node(vw, "Спирачки"), "B1", "Смяна на накладки");
    node(node(orders::kNoParent, "Опел"), "Окачване");
    {
        TfrmWorkOp catalogue(db, session);
        catalogue.resize(900, 420);
        catalogue.show();
        catalogue.findChild<QPushButton*>("btnExpand")->click();
        catalogue.selectNode(engine);
        shoot(catalogue, out + "/operations_tree.png");
        catalogue.findChild<QPushButton*>("btnCollapse")->click();
        shoot(catalogue, out + "/operations_tree_collapsed.png");
    }
    // An empty brand or code is stored as NULL, because *group tests the first character. The last
    // symptom therefore has neither a brand nor a code.
    for (const auto& [group, code, text] : {std::tuple{"VW", "P0301", "Прекъсва на празен ход"},
                                            {"VW", "P0171", "Беден смес"},
                                            {"Опел", "P0420", "Катализатор"},
                                            {"", "", "Тракане отпред"}})
        db.exec("INSERT INTO Sympt_Codes (description, marka, code_add, value) "
                "VALUES (:d, :g, :c, 0)",
                {{"d", text},
                 {"g", *group ? QVariant(group) : QVariant()},
                 {"c", *code ? QVariant(code) : QVariant()}});
    {
        TfrmSymp symptoms(db, TfrmSymp::Mode::Browse);
        shoot(symptoms, out + "/symptom_codes.png");
    }
    // A pseudo-terminal plays the scanner: two units scanned, each ended by CR LF.
    const int scanner = posix_openpt(O_RDWR | O_NOCTTY);
    if (scanner < 0 || grantpt(scanner) != 0 || unlockpt(scanner) != 0)
        return;
    // These are per-user settings, which main redirected into the temporary directory. The user's
    // own scanner port is not changed.
    QSettings user(QStringLiteral("Brenvik"), QStringLiteral("Motrela"));
    ui::ScannerSettings port;
    // The scanner port is the slave side of the pseudo-terminal. Whatever this function writes to
    // the master side arrives there as if scanned.
    port.portName = QString::fromLocal8Bit(ptsname(scanner));
    shell::saveScannerPort(user, port);
    shell::setScannerEnabled(user, true);
    {
        const warehouse::Delivery delivery;
        // The delivery line starts with one serial number. The two scans below add the second and
        // third.
        TfrmSN serials(db, {"AKB-2024-0001"}, delivery);
        serials.show();
        QApplication::setActiveWindow(&serials);
        // Events are processed once before any bytes are written, so the window is shown and set
        // up when the first scan arrives.
        QApplication::processEvents();
        for (const char* code : {"AKB-2024-0002\r\n", "AKB-2024-0003\r\n"}) {
            if (::write(scanner, code, qstrlen(code)) < 0)
                break;
            // After each code, ten rounds of event processing with 20 ms pauses give about 200 ms
            // for the bytes to be read and handled before the next code is written.
            for (int i = 0; i < 10; ++i) {
                QApplication::processEvents();
                ::usleep(20000);
            }
        }
        // Partial text is typed into the field so the shot shows an entry in progress next to the
        // scanned numbers.
        serials.findChild<QLineEdit*>("eSN")->setText("AKB-2024-00");
        shoot(serials, out + "/serial_numbers_scanner.png");
    }
    // The scanner is switched off in the settings before the master side is closed.
    shell::setScannerEnabled(user, false);
    ::close(scanner);
}
} // namespace

// Answers the program's questions in turn, for the windows that ask before they work.
class ScriptedAnswers : public ui::Responder {
public:
    // Takes the answers that ask() will give, in order.
    explicit ScriptedAnswers(QList<bool> answers) : answers_(std::move(answers)) {}
    // Messages are dropped without being shown, so a run never stops on one.
    void message(QWidget*, const QString&, const QString&, ui::MessageIcon) override {}
    bool ask(QWidget*, const QString&, const QString&) override {
        // Each question takes the next answer. Once the list runs out, every further question is
        // answered no.
        return !answers_.isEmpty() && answers_.takeFirst();
    }
    // File dialogs are cancelled: an empty name is returned.
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<QString> inputText(QWidget*, const QString&, const QString&, const QString&,
                                     bool) override {
        // Text input is cancelled.
        return std::nullopt;
    }

private:
    QList<bool> answers_;
};

// The clearing of data while it runs: the bar part way through one large table, the dialog's
// buttons and other pages locked.
void clearingShots(const QString& out, const QTemporaryDir& dir) {
    auto db = store::Database::createFile(dir.filePath("Clearing.mdz"));
    {
        // Six thousand cash rows in one transaction give the clearing enough steps for its
        // progress bar to pass 400 while it runs.
        store::Transaction tx(*db);
        for (int i = 0; i < 6000; ++i)
            db->exec("INSERT INTO kasa (Data, Suma, idVal, Notes) VALUES (:d, 10, 1, 'Приход')",
                     {{"d", QDate::currentDate()}});
        tx.commit();
    }
    shell::BusinessSettings settings = shell::BusinessSettings::load(*db);
    TsrNastr dialog(*db, settings, [](const QString&) { return true; });
    dialog.show(); // opens on the general page
    QApplication::processEvents();
    // The dialog opens on its first page, so it is switched to TabSheet2, the page that holds the
    // clearing list.
    dialog.findChild<QTabWidget*>("PageControl1")
        ->setCurrentWidget(dialog.findChild<QWidget*>("TabSheet2"));
    // The tenth entry of the list is checked, and the clearing runs on it.
    dialog.findChild<QListWidget*>("chkList")->item(9)->setCheckState(Qt::Checked);
    ScriptedAnswers answers({true, false}); // delete: yes; archive first: no
    ui::setResponder(&answers);
    bool shot = false;
    // The shot is taken from inside the clearing, on the first progress value of at least 400. The
    // flag keeps later values from shooting again, so exactly one picture shows the run part way
    // through.
    QObject::connect(dialog.findChild<QProgressBar*>("pBar"), &QProgressBar::valueChanged,
                     [&](int value) {
                         if (shot || value < 400)
                             return;
                         shot = true;
                         shoot(dialog, out + "/clearing_progress.png");
                     });
    // The click starts the clearing. The questions it asks are answered from the list set above.
    dialog.findChild<QPushButton*>("btnClear")->click();
    // The responder is removed before answers goes out of scope at the end of the function.
    ui::setResponder(nullptr);
}

// Stands in for the user of the archive commands: answers Yes, picks the archive given, and
// shoots each message box as the program shows it.
class ShootingResponder final : public ui::Responder {
public:
    // Takes the directory into which the message boxes are shot.
    explicit ShootingResponder(QString out) : out_(std::move(out)) {}
    // Each message takes the next name from this queue. With the queue empty, it is saved as
    // message.png, which a later unnamed message overwrites.
    QQueue<QString> shots;     // file names of the next messages
    // Each file dialog returns the next name from this queue, or an empty string when the queue is
    // empty.
    QQueue<QString> fileNames; // what the file dialogs return

    void message(QWidget* parent, const QString& caption, const QString& text,
                 ui::MessageIcon icon) override {
        // Information maps to Information and Error maps to Critical. Any other icon is shown as
        // Warning.
        const QMessageBox::Icon shown = icon == ui::MessageIcon::Information
                                            ? QMessageBox::Information
                                        : icon == ui::MessageIcon::Error ? QMessageBox::Critical
                                                                         : QMessageBox::Warning;
        QMessageBox box(shown, caption, text, QMessageBox::Ok, parent);
        // The button's text is set to "OK" explicitly, so the Bulgarian locale set up in main does
        // not turn it into a translation.
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        shoot(box,
              out_ + "/" + (shots.isEmpty() ? QStringLiteral("message.png") : shots.dequeue()));
    }
    // Every question is answered yes, so each command goes on to the step that refuses it.
    bool ask(QWidget*, const QString&, const QString&) override { return true; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
    std::optional<QString> inputText(QWidget*, const QString&, const QString&, const QString&,
                                     bool) override {
        return std::nullopt;
    }

private:
    QString out_;
};

// The restore refused while another workstation works on the database and for an archive of a
// newer version, and the main window of a file that another computer works on too.
void archiveShots(const QString& out, const QTemporaryDir& dir) {
    // The database lives in its own folder, and the archive of it is written before the restore
    // attempts below.
    QDir().mkpath(dir.filePath("archive/db"));
    auto db = store::Database::createFile(dir.filePath("archive/db/Drumvel.mdz"));
    sampleData(*db);
    shell::saveOwnData(*db, {"Авто Сервиз ООД", "1234567890", "123456789", "София", "Иван Петров",
                             "Сервиз \"При Иван\"", "София, ул. Витоша 1", "02 123 456"});
    const QString archive = dir.filePath("archive/2024-03-05.bkz");
    shell::writeArchive(db->filePath(), archive);
    // Restarts on the restored file. The new database is swapped into db, so the caller's
    // reference stays valid. A database error gives false instead of propagating.
    auto restart = [&db](const QString& path) {
        try {
            app::StartedDatabase next = app::startDatabase(path, false);
            db->swap(*next.db);
            return true;
        } catch (const store::DbError&) {
            return false;
        }
    };
    ShootingResponder responder(out);
    ui::setResponder(&responder);
    {
        // A second connection marks the program window open at station-B, from 90 minutes ago
        // (5400 s) until now. The restore then finds another workstation working on the file and
        // refuses, and the message is shot under the queued name.
        auto other = store::Database::openFile(db->filePath());
        const QDateTime now = QDateTime::currentDateTime();
        shell::markWindowOpen(*other, shell::kProgramWindow,
                              {"station-B", "Каса-2", now.addSecs(-5400), now});
        responder.shots << "restore_refused_other_workstation.png";
        shell::restoreFromArchive(nullptr, *db, "shots", restart);

        shell::Session session(
            {1, "Administrator", "Administrator", *store::rightsPresetForLevel(0)}, "shots",
            shell::BusinessSettings::load(*db));
        // The main window is shot while station-B's mark is still present.
        TsrMain main(*db, session);
        main.resize(1100, 700);
        shoot(main, out + "/main_window_server_advice.png");
        // Exiting without asking lets the main window be destroyed at the end of the block with no
        // question.
        main.setExitWithoutAsking(true);
        // Station-B's mark is removed, so the second restore below is refused only for the
        // archive's version.
        shell::markWindowClosed(*other, shell::kProgramWindow, "station-B");
    }
    {
        QDir().mkpath(dir.filePath("archive/newer"));
        auto newer = store::Database::createFile(dir.filePath("archive/newer/Drumvel.mdz"));
        // The second database records version 2.1 and is archived. The restore picks that archive
        // through the queued file name.
        store::recordProgramVersion(*newer, 2.1);
        shell::writeArchive(newer->filePath(), dir.filePath("archive/newer.bkz"));
    }
    responder.shots << "restore_refused_newer_version.png";
    responder.fileNames << dir.filePath("archive/newer.bkz");
    shell::restoreFromArchive(nullptr, *db, "shots", restart);
    ui::setResponder(nullptr);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt's own buttons and dialogs in Bulgarian, as the program shows them.
    app::setUpLocale();
    // OUTPUT_DIR defaults to the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Every database of the run lives in this temporary directory, which is removed along with it
    // at the end of main.
    QTemporaryDir dir;
    // Never the user's own per-user values; the first-start steps count as done.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings(QStringLiteral("Brenvik"), QStringLiteral("Motrela"))
        .setValue(QStringLiteral("FirstStart"), QDate::currentDate());
    // Asked once per user before the first invoice: a VAT-registered workshop in Sofia.
    QSettings(QStringLiteral("Brenvik"), QStringLiteral("Motrela"))
        .setValue(QStringLiteral("DDS registration"), true);
    QSettings(QStringLiteral("Brenvik"), QStringLiteral("Motrela"))
        .setValue(QStringLiteral("Fact place"), QStringLiteral("София"));
    // With a second argument, only the finance shots run, on a copy of the given database. The run
    // then ends with their exit code.
    if (argc > 2)
        return financeShots(QString::fromLocal8Bit(argv[2]), out, dir);
    // The euro, clearing and archive shots each use their own files. They run before the main
    // sample database is created.
    euroShots(out, dir);
    clearingShots(out, dir);
    archiveShots(out, dir);
    auto db = store::Database::createFile(dir.filePath("Drumvel.mdz"));
    sampleData(*db);

    shell::saveOwnData(*db, {"Авто Сервиз ООД", "1234567890", "123456789", "София", "Иван Петров",
                             "Сервиз \"При Иван\"", "София, ул. Витоша 1", "02 123 456"});
    shell::Session session({1, "Administrator", "Administrator", *store::rightsPresetForLevel(0)},
                           "shots", shell::BusinessSettings::load(*db));
    {
        TsrMain main(*db, session);
        main.resize(1100, 700);
        shoot(main, out + "/main_window.png");
    }

    {
        TsrNastr settingsDialog(*db, session.settings(), [](const QString&) { return false; });
        // With the changeover hook answering false, the settings dialog is shot without the
        // changeover being made.
        settingsDialog.setEuroChangeover([] { return false; });
        shoot(settingsDialog, out + "/settings.png");
        // The question before the changeover, as the message box shows it, for a till with
        // leva in it.
        store::postCash(*db, {1250.40, store::kLeva, QStringLiteral("Начално салдо"), 1});
        QMessageBox question(
            QMessageBox::Question, QStringLiteral("Преминаване към евро"),
            finance::changeoverQuestion(QDate::currentDate(),
                                        finance::changeoverCounts(*db, QDate::currentDate())),
            QMessageBox::Yes | QMessageBox::No);
        // No is made the default button of the question, and the box is only shot, never run.
        question.setDefaultButton(QMessageBox::No);
        shoot(question, out + "/euro_question.png");
        // The server dialog opens on a parsed sample URL, so its fields are filled in the shot.
        TfrmServerDatabase server(
            store::parseServerUrl("postgresql://servis@10.0.0.5:5432/servis"));
        shoot(server, out + "/server_database.png");
    }

    TsmPeoples clients(*db);
    shoot(clients, out + "/clients.png");
    // Each edit form is shot and then cancelled, so the records are left unchanged.
    clients.findChild<QPushButton*>("btnEdit")->click();
    shoot(clients, out + "/clients_edit.png");
    clients.findChild<QPushButton*>("BtnCancel")->click();

    TsrCar cars(*db, TsrCar::Mode::Picker);
    shoot(cars, out + "/cars.png");
    cars.findChild<QPushButton*>("btnEdit")->click();
    shoot(cars, out + "/cars_edit.png");
    cars.findChild<QPushButton*>("btnCancel")->click();

    TfrmAllCars all(*db);
    all.resize(900, 400);
    shoot(all, out + "/all_cars.png");

    // A car that comes back: its registration number, typed with Latin letters, fills the order.
    orders::NewOrder earlier;
    earlier.clientName = "Иван Петров";
    earlier.clientAdres = "София";
    earlier.clientPhone = "0888 123 456";
    earlier.marka = "VW";
    earlier.model = "Golf";
    earlier.modify = "1.9 TDI";
    earlier.engine = "AGR";
    earlier.year = "2001";
    earlier.regNo = "СА1001АВ";
    earlier.couppe = "WVWZZZ1JZ1W000001";
    earlier.km = "150000";
    earlier.defect = "Тракане отпред";
    earlier.dueDate = QDate::currentDate();
    orders::registerOrder(*db, earlier, 1, QDate::currentDate());
    {
        TsrPor order(*db);
        shoot(order, out + "/new_order_empty.png");
        auto* regNo = order.findChild<QLineEdit*>("eRegNo");
        regNo->setText("ca 1001 ab");
        // setText alone does not emit editingFinished, so it is emitted here to make the window
        // look up the car.
        Q_EMIT regNo->editingFinished();
        shoot(order, out + "/new_order_returning_car.png");
    }

    // The parts search that finds nothing says so and keeps the text.
    {
        TsrParts parts(*db, warehouse::WarehouseSettings{});
        parts.resize(1000, 500);
        parts.show();
        // The search runs before receiptShots inserts any parts, so "филт" finds nothing.
        parts.findChild<QAction*>("mnSearch")->trigger();
        parts.findChild<QLineEdit*>("searchStr")->setText("филт");
        parts.findChild<QPushButton*>("btnSpr")->click();
        shoot(parts, out + "/parts_search_nothing.png");
    }
    // A delivery line: prices read as every other amount.
    {
        // Prices above a thousand, with fractions, are used so the shot shows how the dialog
        // formats larger amounts.
        warehouse::DeliveryLine line;
        line.part = QStringLiteral("Маслен филтър");
        line.count = 12;
        line.inPrice = 1234.5;
        line.outPrice = 1500;
        line.salePrice = 1612.25;
        TsrDostData dialog(*db, warehouse::WarehouseSettings{}, line, store::Rates{}, std::nullopt,
                           std::nullopt, warehouse::Delivery{});
        shoot(dialog, out + "/delivery_line.png");
    }
    // The order report: amounts as everywhere else.
    {
        TfrmOtchet report(*db, session);
        // Order 1 is the one registered above from earlier. The report is shot only if the order
        // opens.
        if (report.openOrder(1, orders::OrderMode::Report))
            shoot(report, out + "/order_report.png");
    }

    // The order register printed: a month of orders, to PDF.
    for (int i = 0; i < 60; ++i) {
        orders::NewOrder o = earlier;
        o.clientName = QStringLiteral("Клиент %1 с дълго име ООД").arg(i);
        o.regNo = QStringLiteral("СА%1АВ").arg(2000 + i);
        o.defect = QStringLiteral("Смяна на масло и филтри, проверка на спирачките");
        orders::registerOrder(*db, o, 10 + i, QDate::currentDate().addDays(-(i % 28)));
    }
    {
        TfrmSprPor orders(*db, session, session.settings());
        orders.resize(1200, 700);
        orders.show();
        // The register is shot on the unfinished orders. The PDF below is printed from the same
        // grid.
        orders.findChild<QPushButton*>("BitBtn1")->click(); // unfinished orders
        shoot(orders, out + "/order_register.png");
        const auto* grid = orders.findChild<QTableView*>("grid");
        ui::PrintHeader header;
        header.title = QStringLiteral("Справка за поръчките");
        // 61 counts the sixty orders of the loop plus the one from earlier. The text is fixed, so
        // it must change with the loop count.
        header.totals = {QStringLiteral("Общо: 61 поръчки")};
        ui::GridPrinter(ui::GridData::fromView(*grid), header)
            .writePdf(out + "/order_register.pdf");
        QTextStream(stdout) << out << "/order_register.pdf\n";
    }
    catalogueShots(*db, session, out);
    // The receipt shots need the firms from sampleData, and they add the parts in stock that the
    // counter sale below opens on.
    receiptShots(*db, session, out);
    // The counter sale with its panel open on the first part in stock.
    {
        TsrSale sale(*db, session, warehouse::WarehouseSettings{});
        sale.resize(1024, 640);
        sale.show();
        sale.openSalePanel();
        shoot(sale, out + "/counter_sale.png");
    }
    // The euro shots come last, because after them the books of this database read as euro.
    euroWindowShots(*db, session, out);
    return 0;
}
