/*
 * Drives a chain of editable combo boxes (brand, model, modification, period, engine) from the
 * vehicle catalogue. A focus-out event filter calls the leave step of the field being left. That
 * step looks the typed text up and offers to add it when it is unknown. When the field's selection
 * differs from the one seen on entry, the step clears the later fields and fills the next list.
 * Brand and model ids found along the way are kept and gate every later lookup. putCar replays the
 * same steps for a stored car, and leaving_ keeps focus moves made during a step from starting
 * another step.
 */
#include "vehicles/vehicle_pick_chain_controls.h"

#include "store/database.h"
#include "ui/message_box.h"
#include "ui/named_widgets.h"
#include "vehicles/vehicle_catalogue.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace vehicles {

namespace {

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The trimmed text is written back only when it differs, so the text looked up afterwards is the
// text shown.
QString trimmedText(QComboBox* field) {
    const QString text = field->currentText().trimmed();
    if (text != field->currentText())
        field->setEditText(text);
    return text;
}

// Leaves the list filled with nothing selected and the edit empty, so the user types or picks
// afresh.
void fillList(QComboBox* field, const QStringList& items) {
    field->clear();
    field->addItems(items);
    field->setCurrentIndex(-1);
    field->setEditText(QString());
}

// Selects the entry that holds exactly text (the one just added).
void selectExact(QComboBox* field, const QString& text) {
    // Case-sensitive exact matching picks the typed spelling even when the list holds entries that
    // differ only in letter case. A miss leaves the selection as it is.
    const int at = field->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        field->setCurrentIndex(at);
}

} // namespace

VehiclePickChain::VehiclePickChain(store::Database& db, const PickChainFields& fields,
                                   EngineStep engineStep, QObject* parent)
    : QObject(parent), db_(db), f_(fields), engineStep_(engineStep) {
    // Only the fields that are present get the pick setup and the filter, so the filter sees focus
    // events of these combo boxes alone.
    for (QComboBox* field : {f_.brand, f_.model, f_.modification, f_.period, f_.engine}) {
        if (!field)
            continue;
        preparePickField(field);
        field->installEventFilter(this);
    }
    // An engine is named as its maker names it ("1.6 TDI", "2.0 HDi (AXR)") or by its number.
    if (f_.engine)
        ui::acceptOnly(f_.engine->lineEdit(), QStringLiteral("[-0-9A-Za-zА-Яа-я .,/()+]*"));
}

void VehiclePickChain::preparePickField(QComboBox* field) {
    // NoInsert keeps Enter from adding the typed text, so the list holds only what the catalogue
    // or this code puts there.
    field->setEditable(true);
    field->setInsertPolicy(QComboBox::NoInsert);
    field->setDuplicatesEnabled(true);
}

int VehiclePickChain::selectedIndex(const QComboBox* field) {
    // Compares the edit text rather than currentIndex, so typed text that matches an entry counts
    // as selected: typing "golf" gives the index of "Golf".
    const QString text = field->currentText();
    for (int i = 0; i < field->count(); ++i) {
        if (field->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void VehiclePickChain::selectOrAppend(QComboBox* field, const QString& text) {
    for (int i = field->count() - 1; i >= 0; --i) {
        if (field->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            field->setCurrentIndex(i);
            return;
        }
    }
    // Adding to an empty list makes Qt select the new entry and replace the edit text, so the text
    // seen before is put back.
    const QString kept = field->currentText();
    field->addItem(text);
    field->setEditText(kept);
}

namespace {

// Selects the catalogue entry of that text; an entry the catalogue lacks is kept as text.
void setPickText(QComboBox* field, const QString& text) {
    // MatchFixedString ignores case, so "bmw" finds "BMW". An empty text never selects an entry;
    // it only clears the edit.
    const int at = field->findText(text, Qt::MatchFixedString);
    if (at >= 0 && !text.isEmpty())
        field->setCurrentIndex(at);
    else
        field->setEditText(text);
}

} // namespace

void VehiclePickChain::putCar(const QString& marka, const QString& model, const QString& modify,
                              const QString& engine) {
    // Each entry index is taken before the field is set, so the leave step that follows sees a
    // change and fills the next list. For example, an empty brand marks -1, setting "BMW" gives an
    // index of 3 or so, and leaveBrand loads the models.
    markEntry(f_.brand);
    setPickText(f_.brand, marka);
    if (selectedIndex(f_.brand) >= 0)
        leaveBrand();
    markEntry(f_.model);
    setPickText(f_.model, model);
    // The model step needs a brand id, which leaveBrand sets only for a brand that was found or
    // added.
    if (selectedIndex(f_.model) >= 0 && brandId_)
        leaveModel();
    markEntry(f_.modification);
    setPickText(f_.modification, modify);
    if (selectedIndex(f_.modification) >= 0 && modelId_) {
        leaveModification();
        // The period is not kept with a car or an order: the catalogue row of its engine tells.
        const QList<CatalogueRow> rows =
            findRows(db_, *brandId_, *modelId_, modify, std::nullopt, engine);
        // With no engine the period stays as it is. When several rows match, the first row's
        // period is used.
        if (!rows.isEmpty() && !engine.isEmpty()) {
            setPickText(f_.period, rows.first().period);
            leavePeriod();
        }
    }
    // The engine is set as plain text after all steps, because the earlier steps clear or refill
    // the engine field. It is not matched against the list.
    f_.engine->setEditText(engine);
    // What was filled in counts as chosen: passing through a field afterwards changes nothing.
    for (QComboBox* field : {f_.brand, f_.model, f_.modification, f_.period, f_.engine})
        markEntry(field);
}

void VehiclePickChain::markEntry(QComboBox* field) {
    // -1 means the text matched no entry when the field was entered.
    entryIndex_[field] = selectedIndex(field);
}

// clearDependents and fillPeriodList reset handledPeriod_, so after any earlier field changes,
// leaving the period refills the engines even when its text is the same.
bool VehiclePickChain::periodChangedSinceEntry() const {
    // Passing through a period whose engines are already offered must not refill the engine
    // nor clear kW and ccm.
    return !handledPeriod_ || *handledPeriod_ != f_.period->currentText().trimmed();
}

bool VehiclePickChain::entryChanged(QComboBox* field) const {
    // A field that was never marked counts as -1, so any selected entry then counts as a change.
    return selectedIndex(field) != entryIndex_.value(field, -1);
}

bool VehiclePickChain::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches: it returns false throughout, so focus events still reach the combo
    // box.
    auto* field = qobject_cast<QComboBox*>(watched);
    if (!field)
        return false;
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus coming back from the drop-down or a message box keeps the index taken at the real
        // entry, so a choice made in the popup is still seen as a change on leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            markEntry(field);
    } else if (event->type() == QEvent::FocusOut && !leaving_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the drop-down or a message box is not leaving the field.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // Set during the step because ui::ask, refuse and the focus moved to afterEngine all shift
        // focus. The focus-out events they cause on other pick fields are ignored instead of
        // starting another step.
        leaving_ = true;
        if (field == f_.brand)
            leaveBrand();
        else if (field == f_.model)
            leaveModel();
        else if (field == f_.modification)
            leaveModification();
        else if (field == f_.period && periodChangedSinceEntry())
            leavePeriod();
        else if (field == f_.engine)
            leaveEngine();
        leaving_ = false;
    }
    return false;
}

void VehiclePickChain::refuse(QComboBox* field) {
    // Empties the rejected text and pulls the focus back with everything selected, so the user
    // types again.
    field->setEditText(QString());
    field->setFocus();
    if (field->lineEdit())
        field->lineEdit()->selectAll();
}

void VehiclePickChain::fillBrandList() {
    QStringList names;
    for (const NamedRow& row : brands(db_))
        names << row.name;
    fillList(f_.brand, names);
}

void VehiclePickChain::leaveBrand() {
    const QString text = trimmedText(f_.brand);
    if (text.isEmpty())
        return;
    const std::optional<qint64> previous = brandId_;
    // An unknown name gives no id. If the user agrees to add it, the brand is added, the list is
    // refilled and the new entry is selected, so the entry index differs and the models load.
    brandId_ = findBrand(db_, text);
    if (!brandId_) {
        const QString question = QStringLiteral("Не е намерена марка ") + quoted(text) +
                                 QStringLiteral("\n\nЖелаете ли да бъде добавена в базата данни?");
        if (ui::ask(f_.brand, question, QStringLiteral("Добавяне на марка"))) {
            brandId_ = addBrand(db_, text);
            fillBrandList();
            selectExact(f_.brand, text);
        } else {
            // A slip of the keyboard must not throw away the models of the brand chosen before.
            brandId_ = previous;
            refuse(f_.brand);
            return;
        }
    }
    // Dependents are reset only when the selected entry changed since entry. Retyping "bmw" over
    // "BMW" keeps the same index and keeps the model and later fields.
    if (f_.model && entryChanged(f_.brand))
        resetAfterBrand();
}

void VehiclePickChain::resetAfterBrand() {
    // Clears modification, period, engine, kW and ccm, then puts back the stored car's engine
    // text, if one is set.
    clearDependents(true, true);
    restoreStoredEngine();
    // The model id belonged to the old brand, so it is dropped before the new brand's models are
    // listed.
    modelId_.reset();
    fillModelList();
}

void VehiclePickChain::clearDependents(bool modification, bool powerAndDisplacement) {
    // The handled period is always forgotten, so the next pass through the period refills the
    // engines.
    handledPeriod_.reset();
    if (modification && f_.modification)
        f_.modification->setEditText(QString());
    if (f_.period)
        f_.period->setEditText(QString());
    if (f_.engine)
        f_.engine->setEditText(QString());
    if (powerAndDisplacement) {
        if (f_.kw)
            f_.kw->clear();
        if (f_.ccm)
            f_.ccm->clear();
    }
}

void VehiclePickChain::restoreStoredEngine() {
    if (storedEngine_ && f_.engine)
        f_.engine->setEditText(*storedEngine_);
}

void VehiclePickChain::fillModelList() {
    QStringList names;
    if (brandId_) {
        for (const NamedRow& row : models(db_, *brandId_))
            names << row.name;
    }
    fillList(f_.model, names);
}

void VehiclePickChain::leaveModel() {
    const QString text = trimmedText(f_.model);
    // Without a brand id there is nothing to search, so the text stays as typed.
    if (text.isEmpty() || !brandId_)
        return;
    modelId_ = findModel(db_, *brandId_, text);
    if (!modelId_) {
        const QString question = QStringLiteral("Не е намерен модел ") +
                                 quoted(f_.brand->currentText() + QLatin1Char(' ') + text) +
                                 QStringLiteral("\n\nЖелаете ли да бъде добавен в базата данни?");
        if (ui::ask(f_.model, question, QStringLiteral("Добавяне на модел"))) {
            modelId_ = addModel(db_, *brandId_, text);
            fillModelList();
            selectExact(f_.model, text);
        } else {
            refuse(f_.model);
        }
    }
    if (f_.modification && entryChanged(f_.model)) {
        // A model change keeps kW and ccm. The modification text is emptied by
        // fillModificationList through fillList.
        clearDependents(false, false);
        restoreStoredEngine();
        fillModificationList();
    }
}

void VehiclePickChain::fillModificationList() {
    QStringList names;
    if (modelId_) {
        for (const CatalogueRow& row : modelRows(db_, *modelId_))
            names << row.modification;
    }
    fillList(f_.modification, names);
}

void VehiclePickChain::leaveModification() {
    const QString text = trimmedText(f_.modification);
    if (text.isEmpty() || !brandId_ || !modelId_)
        return;
    // A modification counts as known when at least one catalogue row exists for this brand, model
    // and text.
    if (findRows(db_, *brandId_, *modelId_, text).isEmpty()) {
        const QString question = QStringLiteral("Не е намеренa модификация ") +
                                 quoted(f_.brand->currentText() + QLatin1Char(' ') +
                                        f_.model->currentText() + QLatin1Char(' ') + text) +
                                 QStringLiteral("\n\nЖелаете ли да бъде добавенa в базата данни?");
        if (ui::ask(f_.modification, question, QStringLiteral("Добавяне на модификация"))) {
            addModification(db_, *brandId_, *modelId_, text);
            fillModificationList();
            selectExact(f_.modification, text);
        } else {
            refuse(f_.modification);
        }
    }
    if (entryChanged(f_.modification)) {
        // Unlike a model change, this also clears kW and ccm, and the period list is refilled from
        // the rows of the shown modification.
        clearDependents(false, true);
        restoreStoredEngine();
        fillPeriodList();
    }
}

void VehiclePickChain::fillPeriodList() {
    if (!f_.period || !brandId_ || !modelId_)
        return;
    // The modification is read from the field's text, so the periods follow what is shown.
    const QList<CatalogueRow> rows =
        findRows(db_, *brandId_, *modelId_, f_.modification->currentText());
    // No rows leaves the period list and its text untouched.
    if (rows.isEmpty())
        return;
    QStringList periods;
    for (const CatalogueRow& row : rows)
        periods << row.period;
    fillList(f_.period, periods);
    // The first period is preselected. handledPeriod_ is reset, so leaving the period fills the
    // engines for that period.
    f_.period->setCurrentIndex(0);
    handledPeriod_.reset();
}

void VehiclePickChain::leavePeriod() {
    const QString text = trimmedText(f_.period);
    if (text.isEmpty() || !brandId_ || !modelId_)
        return;
    const QString modification = f_.modification->currentText();
    // Unlike the earlier steps, declining keeps the unknown period text, and the engines are still
    // refilled while kW and ccm are cleared.
    if (findRows(db_, *brandId_, *modelId_, modification, text).isEmpty()) {
        const QString question = QStringLiteral("За ") + f_.brand->currentText() +
                                 QLatin1Char(' ') + f_.model->currentText() + QLatin1Char(' ') +
                                 modification +
                                 QStringLiteral("\nне е намерен период на производство ") + text +
                                 QStringLiteral(". Да бъде ли добавен?");
        if (ui::ask(f_.period, question, QStringLiteral("Добавяне на период")))
            addPeriod(db_, *brandId_, *modelId_, modification, text);
    }
    if (f_.kw)
        f_.kw->clear();
    if (f_.ccm)
        f_.ccm->clear();
    fillEngineList();
    restoreStoredEngine();
    // Recorded after the engine list is filled, so periodChangedSinceEntry skips this step until
    // the period text changes or an earlier field resets it.
    handledPeriod_ = text;
}

void VehiclePickChain::fillEngineList() {
    if (!f_.engine || !brandId_ || !modelId_)
        return;
    const QList<CatalogueRow> rows = findRows(
        db_, *brandId_, *modelId_, f_.modification->currentText(), f_.period->currentText());
    if (rows.isEmpty())
        return;
    QStringList engines;
    for (const CatalogueRow& row : rows)
        engines << row.engine;
    fillList(f_.engine, engines);
    // The first engine is preselected; leavePeriod may then replace the edit text with the stored
    // engine.
    f_.engine->setCurrentIndex(0);
}

void VehiclePickChain::leaveEngine() {
    const QString text = trimmedText(f_.engine);
    // In TrimOnly mode the engine is only trimmed, and kW, ccm and the focus are left alone.
    if (engineStep_ == EngineStep::TrimOnly || text.isEmpty() || !brandId_ || !modelId_)
        return;
    const QList<CatalogueRow> rows = findRows(
        db_, *brandId_, *modelId_, f_.modification->currentText(), f_.period->currentText(), text);
    if (rows.isEmpty())
        return;
    // The first matching row supplies kW and ccm. When no row matches, the function returned
    // above, so the values and the focus stay as they were.
    if (f_.kw)
        f_.kw->setText(rows.first().kw);
    if (f_.ccm)
        f_.ccm->setText(rows.first().ccm);
    if (f_.afterEngine)
        f_.afterEngine->setFocus();
}

} // namespace vehicles
