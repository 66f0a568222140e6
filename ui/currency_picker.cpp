/*
 * Fills a combo box with one item per code, the code as item data, and selects items by that data.
 */
#include "ui/currency_picker.h"

#include "store/currency_codes.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace ui {

void fillCurrencyPicker(QComboBox* picker, const QList<int>& codes) {
    // Blocked so that clearing and refilling send no index-change signals.
    const QSignalBlocker quiet(picker);
    picker->clear();
    for (const int code : codes)
        picker->addItem(store::currencyText(code), code);
    picker->setCurrentIndex(codes.isEmpty() ? -1 : 0);
}

bool selectCurrency(QComboBox* picker, int code) {
    const int index = picker->findData(code);
    picker->setCurrentIndex(index >= 0 ? index : 0);
    return index >= 0;
}

} // namespace ui
