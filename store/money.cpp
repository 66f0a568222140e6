/*
 * Rounds, formats, parses and checks money amounts in hundredths; formatting and the hundredths
 * check both go through roundMoney.
 */
#include "store/money.h"

#include "store/currency_codes.h"

#include <cfenv>
#include <cmath>

namespace store {

double roundMoney(double amount) {
    // nearbyint follows the current rounding mode, whose default is to nearest, ties to even.
    const int previous = std::fegetround();
    // The mode is forced and then restored, so the caller's setting is untouched; 0.125, exact in
    // binary, becomes 12.5 hundredths and rounds to 12, giving 0.12.
    std::fesetround(FE_TONEAREST);
    const double hundredths = std::nearbyint(amount * 100.0);
    std::fesetround(previous);
    const double result = hundredths / 100.0;
    return result == 0.0 ? 0.0 : result; // no "-0,00"
}

QString formatMoney(double amount) {
    const double rounded = roundMoney(amount);
    // The sign is read after rounding, so -0.004 prints 0,00.
    const bool negative = rounded < 0;
    const QString digits = QString::number(std::fabs(rounded), 'f', 2);
    const qsizetype dot = digits.indexOf('.');
    QString whole = digits.left(dot);
    // Blanks go in from the right every three digits: 1234567 becomes 1 234 567.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',') +
           digits.mid(dot + 1);
}

QString amountRangeMessage(double low, double high, int currency) {
    // Whole bounds read better without their ",00".
    const auto bound = [](double amount) {
        QString text = formatMoney(amount);
        if (text.endsWith(QStringLiteral(",00")))
            text.chop(3);
        return text;
    };
    return QStringLiteral("Сумата трябва да е между %1 и %2 %3!")
        .arg(bound(low), bound(high), currencyText(currency));
}

std::optional<double> parseMoney(const QString& text) {
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QChar(0x00A0));
    // After cleaning, "1 234,5" reads as 1234.5, while "1.234,5" has two dots and is refused.
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    if (cleaned.isEmpty() || cleaned.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool hasAtMostHundredths(double amount) {
    // The margin absorbs binary error: 0.1 + 0.2 passes, 12.345 does not.
    return std::abs(roundMoney(amount) - amount) <= 1e-9;
}

QString hundredthsMessage() {
    return QStringLiteral("Сумата се въвежда с най-много два знака след десетичната запетая!");
}

} // namespace store
