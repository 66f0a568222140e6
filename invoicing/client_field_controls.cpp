/*
 * Fills a window's client name, address and phone edits from the client firms: either by an
 * exact-or-case-insensitive name lookup, or through the firm chooser dialog, whose chosen firm
 * overwrites all three edits.
 */
#include "invoicing/client_field_controls.h"

#include "invoicing/firm_chooser_dialog.h"

#include <QLineEdit>

namespace invoicing {

bool fillFromRegisteredName(store::Database& db, const ClientFields& fields) {
    const QString name = fields.name->text().trimmed();
    // The trimmed name is written back even when no firm is found.
    fields.name->setText(name);
    if (name.isEmpty())
        return false;
    const auto firm = findFirmByName(db, name);
    if (!firm)
        return false;
    fields.address->setText(firm->adres);
    fields.phone->setText(firm->phones);
    return true;
}

std::optional<ClientFirm> chooseClientInto(store::Database& db, const ClientFields& fields,
                                           QWidget* parent, TypedNameInRegister inRegister) {
    TfrmIzbFirm chooser(db, parent);
    // Started hands the raw typed name to the chooser; Ignored only preselects on the trimmed
    // name.
    if (inRegister == TypedNameInRegister::Started)
        chooser.setTypedName(fields.name->text());
    else
        chooser.preselect(fields.name->text().trimmed());
    // A cancelled dialog, or one accepted with no firm, returns nothing and leaves the three
    // fields untouched.
    const auto firm = chooser.exec() == QDialog::Accepted ? chooser.chosenFirm() : std::nullopt;
    if (firm) {
        fields.name->setText(firm->name);
        fields.address->setText(firm->adres);
        fields.phone->setText(firm->phones);
    }
    return firm;
}

} // namespace invoicing
