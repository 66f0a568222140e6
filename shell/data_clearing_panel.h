#pragma once

#include "shell/data_clearing.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace store {
class Database;
}

namespace shell {

// The clearing page of the settings ("TabSheet2"): the groups of data to delete, with the
// groups a ticked one forces ticked and locked, an archive offered first, the progress, and the
// database start afterwards. It refuses while the program runs on another workstation, and asks
// before unfinished goods receipts lose the stock they hold.
class DataClearingPanel : public QWidget {
    Q_OBJECT
public:
    // Runs the database start again on the file; true when the program works on it.
    using DatabaseRestart = std::function<bool(const QString& path)>;

    DataClearingPanel(store::Database& db, DatabaseRestart restart, QWidget* parent = nullptr);

    // Every group unticked, as the settings dialog opens.
    void reset();
    bool isRunning() const { return running_; }
    ClearingTicks ticks() const { return ticks_; }

Q_SIGNALS:
    // The general page's tab is hidden while the user confirms, and shown again afterwards.
    void generalPageShown(bool shown);
    // From the start of the deleting until the database has been opened again.
    void runningChanged(bool running);

private:
    void applyTicks(const ClearingTicks& ticks);
    void itemChanged(QListWidgetItem* item);
    void tickAll(bool tick);
    void runClearing();
    bool offerArchive();
    void setRunning(bool running);

    store::Database& db_;
    DatabaseRestart restart_;
    ClearingTicks ticks_{};
    bool running_ = false;

    QListWidget* chkList_;
    QCheckBox* checkBox1_;
    QPushButton* btnClear_;
    QLabel* label1_;
    QProgressBar* pBar_;
};

} // namespace shell
