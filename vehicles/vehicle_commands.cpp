/*
 * Each function builds its window on the stack with the database and parent, runs it modally
 * through ui::runModal and drops it when the call returns.
 */
#include "vehicles/vehicle_commands.h"

#include "ui/message_box.h"
#include "vehicles/all_cars_window.h"
#include "vehicles/brands_window.h"
#include "vehicles/car_register_window.h"
#include "vehicles/inspection_dialog.h"
#include "vehicles/inspection_register_window.h"

namespace vehicles {

void openBrands(QWidget* parent, store::Database& db) {
    TfrmArtsMarks brands(db, parent);
    ui::runModal(brands);
}

void openCarRegister(QWidget* parent, store::Database& db,
                     const std::function<void(const QString&)>& ordersOfCar) {
    TsrCar cars(db, TsrCar::Mode::Register, parent);
    // The callback holds the window by reference, which stays valid only while runModal runs. The
    // register is disabled during the ordersOfCar call so that it takes no input meanwhile.
    cars.setOrdersOfCar([&cars, ordersOfCar](const QString& regNo) {
        cars.setEnabled(false);
        ordersOfCar(regNo);
        cars.setEnabled(true);
    });
    ui::runModal(cars);
}

void openAllCars(QWidget* parent, store::Database& db) {
    TfrmAllCars cars(db, parent);
    ui::runModal(cars);
}

bool openNewInspection(QWidget* parent, store::Database& db, const shell::Session& session,
                       const std::function<void(const QString&)>& ordersOfCar) {
    TfrmAddGTP inspection(db, session, parent);
    if (ordersOfCar)
        inspection.setOrdersOfCar(ordersOfCar);
    ui::runModal(inspection);
    // Read after the modal run has ended, so it tells whether the window recorded an inspection
    // while it was open.
    return inspection.recorded();
}

void openInspectionRegister(QWidget* parent, store::Database& db) {
    TfrmSprGTP inspections(db, parent);
    ui::runModal(inspections);
}

} // namespace vehicles
