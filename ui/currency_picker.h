#pragma once

#include <QList>

class QComboBox;

namespace ui {

// Fills a currency picker with the texts of the codes ("EUR", "USD"), each item holding its code,
// in the order given (store::currenciesOffered: the national currency first); the first is
// current.
void fillCurrencyPicker(QComboBox* picker, const QList<int>& codes);
// Makes the currency of that code current; when it is not offered the first one is, and false
// comes back.
bool selectCurrency(QComboBox* picker, int code);

} // namespace ui
