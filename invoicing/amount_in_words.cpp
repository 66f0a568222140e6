/*
 * Spells out money amounts in Bulgarian words. The amount is printed to text, and the cents come
 * from its decimals, either rounded on the third decimal or cut after two. The whole part is split
 * into groups of three digits from the right, and groupWords words each group. The thousands and
 * millions groups then get their agreeing forms and group names, and in euro the units group takes
 * the neuter form. The pieces are joined, the currency word and the cents in digits are added, and
 * the first letter is capitalised.
 */
#include "invoicing/amount_in_words.h"

#include "store/currency.h"

#include <QStringList>

namespace invoicing {

namespace {

// Index 0 of the units and hundreds lists stands for the digit one, the tens list starts at twenty
// and the teens list at ten, which is why callers subtract 1, 2 or nothing from the digit.
const QStringList& units() {
    static const QStringList words = {"един ", "два ",   "три ",  "четири ", "пет ",
                                      "шест ", "седем ", "осем ", "девет "};
    return words;
}

const QStringList& teens() {
    static const QStringList words = {
        "десет ",      "единадесет ",  "дванадесет ",   "тринадесет ",  "четиринадесет ",
        "петнадесет ", "шестнадесет ", "седемнадесет ", "осемнадесет ", "деветнадесет "};
    return words;
}

const QStringList& tens() {
    static const QStringList words = {"двадесет ",  "тридесет ",   "четиридесет ", "петдесет ",
                                      "шестдесет ", "седемдесет ", "осемдесет ",   "деветдесет "};
    return words;
}

const QStringList& hundreds() {
    static const QStringList words = {"сто ",          "двеста ",     "триста ",
                                      "четиристотин ", "петстотин ",  "шестстотин ",
                                      "седемстотин ",  "осемстотин ", "деветстотин "};
    return words;
}

const QString kAnd = QStringLiteral("и ");

int digit(QChar c) {
    return c.digitValue();
}

// Thousands agree with the feminine "хиляди": "две хиляди", "двадесет и една хиляди".
QString feminineBeforeThousands(QString words) {
    // "два " ends in a blank, so the letter at size minus 2 is its final "а", which becomes "е".
    // "един " is matched only as the whole text or after a blank, so its letters inside another
    // word are left alone.
    if (words.endsWith(QStringLiteral("два ")))
        words.replace(words.size() - 2, 1, QStringLiteral("е"));
    else if (words.endsWith(QStringLiteral(" един ")) || words == QStringLiteral("един "))
        words.replace(words.size() - 5, 5, QStringLiteral("една "));
    return words;
}

// An empty or zero group adds nothing, so 1 000 005 has no thousands words. A group of 1 or -1
// uses the single word for a thousand instead of a number.
QString thousandsText(const QString& group) {
    const int value = group.toInt();
    if (value == 0)
        return {};
    if (value == 1)
        return QStringLiteral("хиляда ");
    if (value == -1)
        return QStringLiteral("минус хиляда ");
    return feminineBeforeThousands(groupWords(value)) + QStringLiteral("хиляди ");
}

QString millionsText(const QString& group) {
    const int value = group.toInt();
    // A millions group of 1 takes the masculine singular "един милион"; every other value is
    // worded by groupWords and followed by the plural.
    if (value == 1)
        return QStringLiteral("един милион ");
    if (value == -1)
        return QStringLiteral("минус един милион ");
    return groupWords(value) + QStringLiteral("милиона ");
}

QString capitalized(QString text) {
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// "Евро" is neuter: "едно евро", "две евро", "двадесет и едно евро".
QString neuterUnits(QString words) {
    if (words == QStringLiteral("един ") || words.endsWith(QStringLiteral(" един ")))
        words.replace(words.size() - 5, 5, QStringLiteral("едно "));
    else if (words == QStringLiteral("два ") || words.endsWith(QStringLiteral(" два ")))
        words.replace(words.size() - 2, 1, QStringLiteral("е"));
    return words;
}

// The cents in digits with the masculine "евроцент": singular after a number ending in one,
// other than eleven ("01 евроцент", "21 евроцент", "11 евроцента").
QString euroCents(const QString& cents) {
    const int n = cents.toInt();
    return cents +
           (n % 10 == 1 && n != 11 ? QStringLiteral(" евроцент") : QStringLiteral(" евроцента"));
}

enum class Stotinki { Rounded, Truncated };

QString amountInWords(double amount, Stotinki mode, int currency) {
    // Up to 15 significant digits, no exponent in the range callers use, "." as mark.
    const QString text = QString::number(amount, 'g', 15);
    const qsizetype separator = text.indexOf(QLatin1Char('.'));
    QString cents = QStringLiteral("00");
    int carry = 0;
    // Rounded example: 12.995 prints as "12.995". The third decimal 5 lifts the second decimal
    // from 9 to 10, which carries into the first decimal and then into the whole part, giving
    // cents "00" and 13 leva. With fewer than three decimals, or in truncated mode, the first two
    // decimals are taken as they are, and a single decimal is padded, so 12.5 gives "50".
    if (separator >= 0) {
        const QString fraction = text.mid(separator + 1);
        if (mode == Stotinki::Truncated || fraction.size() < 3) {
            cents = fraction.left(2);
        } else {
            int d1 = digit(fraction.at(0));
            int d2 = digit(fraction.at(1));
            if (digit(fraction.at(2)) >= 5)
                ++d2;
            if (d2 == 10) {
                d2 = 0;
                ++d1;
            }
            if (d1 == 10) {
                d1 = 0;
                carry = 1;
            }
            cents = QString::number(d1) + QString::number(d2);
        }
        while (cents.size() < 2)
            cents += QLatin1Char('0');
    }

    QString whole = separator >= 0 ? text.left(separator) : text;
    const bool negative = whole.startsWith(QLatin1Char('-'));
    // A rounded-up cent adds to the size of the amount, whatever its sign.
    const qint64 magnitude = (negative ? whole.mid(1) : whole).toLongLong() + carry;
    whole = (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude);
    if (whole.size() > 9)
        whole = whole.right(9); // only the last nine digits of the leva are worded

    QString leva;
    QString thousands;
    QString millions;
    // Up to three characters, a minus sign included, form a single group. Longer text is split
    // from the right, so "-1234" gives the units 234 and the thousands group "-1", which is worded
    // as minus one thousand.
    if (whole.size() <= 3) {
        leva = groupWords(whole.toInt());
    } else {
        const int unitsValue = whole.right(3).toInt();
        leva = groupWords(unitsValue);
        whole.chop(3);
        QString thousandsGroup = whole;
        if (whole.size() > 3) {
            thousandsGroup = whole.right(3);
            millions = millionsText(whole.left(whole.size() - 3));
        }
        thousands = thousandsText(thousandsGroup);
        // When a higher group is present, a units part below one hundred is joined with "и", so
        // 1005 reads as one thousand and five. A units part of zero is dropped instead of being
        // read as zero.
        if (!millions.isEmpty() || !thousands.isEmpty()) {
            if (unitsValue < 100)
                leva = kAnd + leva;
            if (unitsValue == 0)
                leva.clear();
        }
    }
    // Euro amounts use the neuter units and write the cents with the euro-cent word; leva amounts
    // end with "лв." and the cents in digits followed by "ст.".
    if (currency == store::kEur) {
        if (!leva.isEmpty())
            leva = neuterUnits(leva);
        return capitalized(millions + thousands + leva + QStringLiteral("евро и ") +
                           euroCents(cents));
    }
    return capitalized(millions + thousands + leva + QStringLiteral("лв. ") + cents +
                       QStringLiteral(" ст."));
}

} // namespace

// The sign is written first and the magnitude is worded after it. The hundreds digit comes first,
// then either the teen word or the tens word, then the units digit, with "и" before the last word:
// 115 gives "сто и петнадесет ", 120 "сто и двадесет ", 125 "сто двадесет и пет " and 105 "сто и
// пет ".
QString groupWords(int n) {
    if (n == 0)
        return QStringLiteral("нула ");
    QString result;
    if (n < 0) {
        result = QStringLiteral("минус ");
        n = -n;
    }
    QString digits = QString::number(n);
    bool hundredsWritten = false;
    bool tensWritten = false;
    if (n >= 100) {
        hundredsWritten = true;
        result += hundreds().at(digit(digits.at(0)) - 1);
        digits.remove(0, 1);
        // Dropping the hundreds digit leaves the last two digits, such as "05" for 105, so n
        // becomes 5 and only the units step runs.
        n = digits.toInt();
    }
    if (n >= 10 && n <= 19) {
        if (hundredsWritten)
            result += kAnd;
        result += teens().at(digit(digits.back()));
    }
    if (n >= 20) {
        tensWritten = true;
        if (digits.back() == QLatin1Char('0') && hundredsWritten)
            result += kAnd;
        result += tens().at(digit(digits.at(0)) - 2);
        digits.remove(0, 1);
        n = digits.toInt();
    }
    if (n >= 1 && n <= 9) {
        if (hundredsWritten || tensWritten)
            result += kAnd;
        result += units().at(n - 1);
    }
    return result;
}

QString amountInWordsRounded(double amount, int currency) {
    return amountInWords(amount, Stotinki::Rounded, currency);
}

QString amountInWordsTruncated(double amount, int currency) {
    return amountInWords(amount, Stotinki::Truncated, currency);
}

} // namespace invoicing
