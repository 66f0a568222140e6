/*
 * Builds the values that fill an order's two printed documents, and adapts old repair card
 * templates so they print the order's currency. Each value builder reads the order row once
 * through orderRow, whose query also decides the currency, and fills a fixed list of key and value
 * pairs. The repair card adds part and labour lines laid out in fixed-width columns by fitted and
 * documentAmount. The placeholder lists repeat the builders' keys for the template editor, and the
 * message functions give the texts shown when a template or the service name is missing.
 */
#include "orders/order_documents.h"

#include "orders/order_texts.h"
#include "shell/own_data.h"
#include "shell/user_settings.h"
#include "store/currency.h"
#include "store/database.h"
#include "store/money.h"
#include "store/national_currency.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

namespace orders {

namespace {

// Each service order value is cut to this many characters after it is built.
constexpr int kServiceOrderValueLength = 255;
// Widths of the repair card's part and labour descriptions: each is padded or cut to its width, so
// the quantities and prices after it line up.
constexpr int kPartWidth = 64;
constexpr int kLabourWidth = 72;
const QString kLineEnd = QStringLiteral("\r\n");

QString text(const QSqlQuery& q, const char* column) {
    return q.value(QString::fromLatin1(column)).toString();
}

double amount(const QSqlQuery& q, const char* column) {
    return q.value(QString::fromLatin1(column)).toDouble(); // null reads 0
}

// Cuts to width, then pads with blanks, so the result is always exactly width characters: a
// 12-character description at width 64 gets 52 blanks, and a 70-character one loses its last 6.
QString fitted(const QString& value, int width) {
    return value.left(width).leftJustified(width, QLatin1Char(' '));
}

// One line per part of the order, in id order. The LEFT JOINs keep a line whose part, type or
// brand row is gone, with those words empty. The quantity is right-aligned in 4 places, and wider
// numbers widen the line. For quantity 3 and price 12.5 the tail reads "   3 бр.   12.50", with
// the locale's decimal mark.
QString partLines(store::Database& db, qint64 idPor, bool withPrices) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT partMarka.Marka AS brand, typeParts.Type AS kind, parts.Part AS "
                       "part, l.amnt AS amnt, l.priceLV AS price FROM PartsInPor l "
                       "LEFT JOIN parts ON parts.id = l.idPart "
                       "LEFT JOIN typeParts ON typeParts.id = parts.TypeID "
                       "LEFT JOIN partMarka ON partMarka.id = parts.idMarka "
                       "WHERE l.idPor = :id ORDER BY l.id"),
        {{QStringLiteral("id"), idPor}});
    QString lines;
    while (q.next()) {
        lines += fitted(text(q, "brand") + QLatin1Char(' ') + text(q, "kind") + QLatin1Char(' ') +
                            text(q, "part"),
                        kPartWidth);
        lines += QString::asprintf("%4d", q.value(QStringLiteral("amnt")).toInt());
        lines += QStringLiteral(" бр.");
        if (withPrices)
            lines += documentAmount(amount(q, "price"));
        lines += kLineEnd;
    }
    return lines;
}

// Clerk name and work are joined by " - " and fitted to 72 characters, then the price follows when
// asked for. A job whose clerk row is missing still prints, with an empty name.
QString labourLines(store::Database& db, qint64 idPor, bool withPrices) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT clerks.Name AS clerk, j.Trud AS work, j.Pr1 AS price "
                               "FROM Jobs_In_Por j LEFT JOIN clerks ON clerks.id = j.idClerk "
                               "WHERE j.idPor = :id ORDER BY j.id"),
                {{QStringLiteral("id"), idPor}});
    QString lines;
    while (q.next()) {
        lines += fitted(text(q, "clerk") + QStringLiteral(" - ") + text(q, "work"), kLabourWidth);
        if (withPrices)
            lines += documentAmount(amount(q, "price"));
        lines += kLineEnd;
    }
    return lines;
}

// The order with the currency of its amounts as "currency" (its lines share it).
QSqlQuery orderRow(store::Database& db, qint64 idPor) {
    // %1 becomes an SQL expression from store::rowCurrencySql over the euroSince value and the
    // order's PorDate, so the currency is decided per row in the query. The query comes back
    // unpositioned: callers call next() and treat false as a missing order.
    QSqlQuery q = db.exec(QStringLiteral("SELECT porychka.*, %1 AS currency FROM porychka "
                                         "WHERE idPor = :id")
                              .arg(store::rowCurrencySql(store::euroSince(db), store::kNationalMark,
                                                         QStringLiteral("PorDate"))),
                          {{QStringLiteral("id"), idPor}});
    return q;
}

const QString kPricePlaceholder = QStringLiteral("%price%");
const QString kCurrencyPlaceholder = QStringLiteral("%currency%");
// "%price% лв." of the templates shipped before the euro: the blanks between may vary, the dot
// may be missing.
const QRegularExpression& levaAfterPrice() {
    // Static, so the pattern is compiled once. Group 1 holds the blanks, which the replacements
    // keep; both "%price%  лв." and "%price%лв" match.
    static const QRegularExpression pattern(QStringLiteral("%price%(\\s*)лв\\.?"));
    return pattern;
}

} // namespace

// Only the exact stored text "Matrix" selects Text; any other value, a misspelt one included,
// gives Rich.
PrintMode printMode() {
    QSettings settings = shell::userSettings();
    if (!settings.contains(kPrinterKey))
        settings.setValue(kPrinterKey, QStringLiteral("Windows"));
    return settings.value(kPrinterKey).toString() == QLatin1String("Matrix") ? PrintMode::Text
                                                                             : PrintMode::Rich;
}

// %8.2f always prints a '.', which is then swapped for the locale's mark: 1234.5 gives " 1234.50",
// then " 1234,50" where the mark is a comma. Values longer than 8 characters are not cut, and
// negatives keep their sign.
QString documentAmount(double value) {
    QString printed = QString::asprintf("%8.2f", value);
    printed.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return printed;
}

shell::TemplateValues serviceOrderValues(store::Database& db, qint64 idPor, PrintMode mode) {
    const shell::OwnData own = shell::loadOwnData(db);
    QSqlQuery q = orderRow(db, idPor);
    // For a missing order found stays false, so every column reads empty and the list still comes
    // back complete, with the number, date and car blank.
    const bool found = q.next();
    auto column = [&](const char* name) { return found ? text(q, name) : QString(); };

    QString car = column("marka") + QLatin1Char(' ') + column("model");
    // An empty modification counts as none, as when the order is typed in.
    const QString modify = column("Modify").trimmed();
    if (!modify.isEmpty())
        car += QLatin1Char(' ') + modify;
    // The car reads "marka model - YearMade година", with the modification between model and dash
    // only when it is not blank.
    car += QStringLiteral(" - ") + column("YearMade") + QStringLiteral(" година");

    QString name = own.serviceName;
    // Only the text templates get the framed name; the rich ones get it plain.
    if (mode == PrintMode::Text)
        name = QChar(0x0E) + name + QChar(0x14);
    const QDate date = found ? q.value(QStringLiteral("PorDate")).toDate() : QDate();

    shell::TemplateValues values = {
        {QStringLiteral("servicename"), name},
        {QStringLiteral("serviceaddress"), own.serviceAddress},
        {QStringLiteral("servicephone"), own.servicePhones},
        {QStringLiteral("nomer"), found ? QString::number(idPor) : QString()},
        {QStringLiteral("date"), date.toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("car"), found ? car : QString()},
        {QStringLiteral("regno"), column("serial")},
        {QStringLiteral("couppe"), column("fiscal")},
        {QStringLiteral("engine"), column("warName")},
        {QStringLiteral("probeg"), column("SaveCode")},
        {QStringLiteral("defect"), column("defect")},
        {QStringLiteral("accesories"), column("aks")},
        {QStringLiteral("clientname"), column("clientnames")},
        {QStringLiteral("clientaddress"), column("clientadres")},
        {QStringLiteral("clientphone"), column("clientphones")},
    };
    // The cut runs after the framing, so the framed name's two added characters count toward the
    // limit.
    for (shell::TemplateValue& value : values)
        value.value.truncate(kServiceOrderValueLength);
    return values;
}

shell::TemplateValues repairCardValues(store::Database& db, qint64 idPor, bool withPrices) {
    const shell::OwnData own = shell::loadOwnData(db);
    QSqlQuery q = orderRow(db, idPor);
    const bool found = q.next();
    auto column = [&](const char* name) { return found ? text(q, name) : QString(); };
    auto money = [&](const char* name) { return found ? amount(q, name) : 0.0; };
    // The currency comes from the query's computed column, or is leva when the order is missing.
    const QString currency =
        store::currencyText(found ? q.value(QStringLiteral("currency")).toInt() : store::kLeva);

    const double fee = money("taksa");
    const double total = money("sumall");
    // Compared rounded: amounts that differ by a fraction of a stotinka give no discount line
    // (and never "-0.00").
    const double difference = store::roundMoney(total - fee - money("sumparts") - money("sumtrud"));
    QString discount;
    // Example: sumall 90, taksa 10, sumparts 50 and sumtrud 40 leave a difference of -10, printed
    // as a discount of 10.00. A total above the sum of the parts gives a positive difference,
    // which is shown negated.
    if (difference != 0)
        discount = QStringLiteral("Отстъпка: ") + documentAmount(-difference) + QLatin1Char(' ') +
                   currency;

    // "taksa" is empty without prices, while "price" always carries the total. "ured" joins Modify
    // untrimmed, so an empty one leaves a trailing blank, unlike the service order's car. "clerk"
    // is always empty.
    return {
        {QStringLiteral("servicename"), own.serviceName},
        {QStringLiteral("serviceaddress"), own.serviceAddress},
        {QStringLiteral("servicephone"), own.servicePhones},
        {QStringLiteral("nomer"), found ? QString::number(idPor) : QString()},
        {QStringLiteral("ured"), found ? column("marka") + QLatin1Char(' ') + column("model") +
                                             QLatin1Char(' ') + column("Modify")
                                       : QString()},
        {QStringLiteral("regno"), column("serial")},
        {QStringLiteral("defect"), column("defect")},
        {QStringLiteral("clientname"), column("clientnames")},
        {QStringLiteral("clientaddress"), column("clientadres")},
        {QStringLiteral("clientphone"), column("clientphones")},
        {QStringLiteral("type"),
         found ? stateText(q.value(QStringLiteral("porState"))) : QString()},
        {QStringLiteral("taksa"), withPrices ? QStringLiteral("Сервизна такса: ") +
                                                   documentAmount(fee) + QLatin1Char(' ') + currency
                                             : QString()},
        {QStringLiteral("price"), documentAmount(total)},
        {QStringLiteral("parts"), found ? partLines(db, idPor, withPrices) : QString()},
        {QStringLiteral("operations"), found ? labourLines(db, idPor, withPrices) : QString()},
        {QStringLiteral("clerk"), QString()},
        {QStringLiteral("discount"), discount},
        {QStringLiteral("currency"), currency},
    };
}

// A text that already has the currency placeholder anywhere is left untouched, even if it still
// has leva after a price. Otherwise every match is replaced: "%price% лв." becomes "%price%
// %currency%", with the blanks kept through \1.
QString withCurrencyPlaceholder(const QString& text) {
    if (text.contains(kCurrencyPlaceholder))
        return text;
    QString adapted = text;
    adapted.replace(levaAfterPrice(),
                    kPricePlaceholder + QStringLiteral("\\1") + kCurrencyPlaceholder);
    return adapted;
}

// The rich-template counterpart. It works in place on the document, so each run keeps its
// character format.
void giveCurrencyPlaceholder(QTextDocument& document) {
    if (!document.find(kCurrencyPlaceholder, 0, QTextDocument::FindCaseSensitively).isNull())
        return;
    for (QTextCursor found = document.find(levaAfterPrice()); !found.isNull();
         found = document.find(levaAfterPrice(), found)) {
        // Only the leva are replaced: the amount's placeholder keeps its place and format.
        QTextCursor leva(&document);
        const QString matched = found.selectedText();
        // Only the leva of the match are selected. In "%price% лв." the leva start at index 8 of
        // the 11-character match, so the selection covers its last three characters.
        const int start = found.selectionStart() + int(matched.indexOf(QStringLiteral("лв")));
        leva.setPosition(start);
        leva.setPosition(found.selectionEnd(), QTextCursor::KeepAnchor);
        leva.insertText(kCurrencyPlaceholder);
        found = leva;
    }
}

// The keys must match the ones serviceOrderValues fills, or a listed placeholder would print
// nothing.
QList<PlaceholderInfo> serviceOrderPlaceholders() {
    return {
        {QStringLiteral("servicename"), QStringLiteral("Име на сервиза")},
        {QStringLiteral("serviceaddress"), QStringLiteral("Адрес на сервиза")},
        {QStringLiteral("servicephone"), QStringLiteral("Телефони на сервиза")},
        {QStringLiteral("nomer"), QStringLiteral("Номер на поръчката")},
        {QStringLiteral("date"), QStringLiteral("Дата на поръчката")},
        {QStringLiteral("car"), QStringLiteral("Марка, модел, модификация и година")},
        {QStringLiteral("regno"), QStringLiteral("Регистрационен номер")},
        {QStringLiteral("couppe"), QStringLiteral("Номер на рама")},
        {QStringLiteral("engine"), QStringLiteral("Двигател")},
        {QStringLiteral("probeg"), QStringLiteral("Пробег")},
        {QStringLiteral("defect"), QStringLiteral("Оплакване / дефект")},
        {QStringLiteral("accesories"), QStringLiteral("Предадени принадлежности")},
        {QStringLiteral("clientname"), QStringLiteral("Клиент")},
        {QStringLiteral("clientaddress"), QStringLiteral("Адрес на клиента")},
        {QStringLiteral("clientphone"), QStringLiteral("Телефон на клиента")},
    };
}

// The keys match repairCardValues, including "clerk", which it always fills empty.
QList<PlaceholderInfo> repairCardPlaceholders() {
    return {
        {QStringLiteral("servicename"), QStringLiteral("Име на сервиза")},
        {QStringLiteral("serviceaddress"), QStringLiteral("Адрес на сервиза")},
        {QStringLiteral("servicephone"), QStringLiteral("Телефони на сервиза")},
        {QStringLiteral("nomer"), QStringLiteral("Номер на поръчката")},
        {QStringLiteral("ured"), QStringLiteral("Марка, модел и модификация")},
        {QStringLiteral("regno"), QStringLiteral("Регистрационен номер")},
        {QStringLiteral("defect"), QStringLiteral("Оплакване / дефект")},
        {QStringLiteral("clientname"), QStringLiteral("Клиент")},
        {QStringLiteral("clientaddress"), QStringLiteral("Адрес на клиента")},
        {QStringLiteral("clientphone"), QStringLiteral("Телефон на клиента")},
        {QStringLiteral("type"), QStringLiteral("Резултат от ремонта")},
        {QStringLiteral("taksa"), QStringLiteral("Сервизна такса (с цени)")},
        {QStringLiteral("price"), QStringLiteral("Сума за плащане")},
        {QStringLiteral("parts"), QStringLiteral("Вложени части, по един ред")},
        {QStringLiteral("operations"), QStringLiteral("Извършени работи, по един ред")},
        {QStringLiteral("clerk"), QStringLiteral("Винаги празно")},
        {QStringLiteral("discount"), QStringLiteral("Отстъпка, когато има")},
        {QStringLiteral("currency"), QStringLiteral("Валута на сумите (лв. или EUR)")},
    };
}

QString missingServiceOrderTemplateText(const QString& path) {
    return QStringLiteral("Не е намерен файла за печат на сервизната карта!\nФалът трябва да е ") +
           QDir::toNativeSeparators(path);
}

QString missingServiceNameText() {
    return QStringLiteral("Не е намерена променливата за името на сервиза!\nНе можете да "
                          "отпечатате сервизна карта");
}

// The file name follows the mode: the TXT template for Text, the HTML one for Rich. The folder is
// shown with native separators.
QString missingRepairCardTemplateText(PrintMode mode, const QString& folder) {
    return QStringLiteral("Не е намерен файлът за печат на ремонтната карта!\nТози файл е %1 и "
                          "трябва да се намира в директория \n%2")
        .arg(mode == PrintMode::Text ? QStringLiteral("READY_CARD.TXT")
                                     : QStringLiteral("READY_CARD.HTML"),
             QDir::toNativeSeparators(folder));
}

} // namespace orders
