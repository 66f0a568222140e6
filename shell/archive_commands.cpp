/*
 * Runs the archive and restore commands on the user's side. Each command builds a TsrArhiv strip
 * on the stack, fills it with prepare from the database path, shows it with showAtWork and passes
 * its showProgress to the writing or unpacking routine of shell/archive.h as the progress
 * callback. Every ArchiveError is caught here: the strip is closed first, the reason is shown, and
 * nothing escapes to the caller. A restore keeps a fixed order: refusal check, question, archive
 * choice, unpack and check, a second refusal check, closing the database, putInPlace, and then the
 * restart callback, with takeBack when the restored file will not open. Databases on a server are
 * turned away before any window appears.
 */
#include "shell/archive_commands.h"

#include "shell/archive.h"
#include "shell/archive_window.h"
#include "shell/settings_dialog.h"
#include "shell/user_settings.h"
#include "shell/workstation_presence.h"
#include "store/database.h"
#include "ui/message_box.h"
#include "ui/wait_message.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

namespace shell {

namespace {

using Kind = ArchiveError::Kind;

// Captions and messages shown to the user; the two captions go on the strip, where the task bar
// shows them.
const QString kArchiveCaption = QStringLiteral("Архивиране на базите данни");
const QString kRestoreCaption = QStringLiteral("Възстановяване на базите данни от архив");
const QString kNoFiles = QStringLiteral("Няма файлове");
const QString kArchiveFailed = QStringLiteral("Грешка при архивирането. Опитайте отново");
const QString kAutoArchiveFailed = QStringLiteral("Грешка при архивирането");
const QString kRestoreQuestion =
    QStringLiteral("Внимание! Базите данни ще бъдат презаписани и текущите\nВи данни ще бъдат "
                   "заменени с тези от архива\n\nЖелаете ли да продължите?");
const QString kRestoreFailed = QStringLiteral("Грешка при възстановяването!");
const QString kInUse = QStringLiteral("В момента базата данни сe използва от друг потребител");
const QString kRestored = QStringLiteral("Възстановяването от архива е успешно");
const QString kRestoredStartAgain =
    QStringLiteral("Възстановяването от архива е успешно!\nСтартирайте програмата отново!");
// How long a result stays in the wait-message window.
constexpr int kResultShownMs = 4000;

// The result of an operation in the wait-message window, which closes by itself.
void showResult(QWidget* parent, const QString& text) {
    // The window deletes itself when closed, and the timer is tied to it as context, so a window
    // the user closes early cancels the timed close instead of leaving it to reach a deleted
    // object.
    auto* window = new TfmMess(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMessage(text);
    QTimer::singleShot(kResultShownMs, window, &QWidget::close);
}

QString withReason(const QString& message, const ArchiveError& e) {
    // An error without text gives the plain message; otherwise its text follows after a blank
    // line.
    return e.text().isEmpty() ? message : message + QStringLiteral("\n\n") + e.text();
}

void showRestoreFailure(QWidget* parent, const ArchiveError& e) {
    // A database held by another workstation gets its own warning without the error text; every
    // other kind shows the failure message with its reason.
    if (e.kind() == Kind::InUse)
        ui::message(parent, ui::captionWarning(), kInUse, ui::MessageIcon::Warning);
    else
        ui::error(parent, withReason(kRestoreFailed, e));
}

QString keptText(const SetAside& aside) {
    // With no folder recorded, the message adds nothing about kept files.
    if (aside.folder.isEmpty())
        return {};
    return QStringLiteral("\nПредишните файлове са запазени в папка\n") +
           QDir::toNativeSeparators(aside.folder);
}

// The archive as the user names it; a name typed without an extension gets the program's.
QString withArchiveExtension(const QString& path) {
    // QFileInfo takes the suffix after the last dot of the file name: "C:/Arh/copy" has none and
    // becomes "C:/Arh/copy.bkz", while "C:/Arh/copy.zip" is kept as typed.
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + kArchiveExtension;
}

QString chooseArchiveToRestore(QWidget* parent) {
    // The open dialog starts in the archive folder, which archiveFolder first writes into the
    // settings when it is missing; an empty result means the user cancelled.
    QSettings reg = userSettings();
    return ui::openFileName(parent, QStringLiteral("Възстановяване от архив"), archiveFolder(reg),
                            kArchiveFilter);
}

// The archive packs the database file and its templates; a database on a server has no file.
const QString kServerArchive =
    QStringLiteral("Базата данни е на сървър PostgreSQL и не се архивира от програмата.\n"
                   "Архивирайте я със средствата на сървъра или я копирайте във файл с\n"
                   "workshop --copy-database АДРЕС ФАЙЛ.");

const QString kRestoreOperation = QStringLiteral("Възстановяването");

// The restore replaces the file under every program that has it open; another workstation
// would go on writing into a file that is no longer there.
std::optional<QString> restoreRefusal(store::Database& db, const QString& station) {
    try {
        // A failure of the presence check itself becomes the refusal, so the restore is refused
        // rather than run without knowing who else is working.
        return refusalWhileOthersPresent(db, station, kRestoreOperation);
    } catch (const store::DbError& e) {
        return e.message();
    }
}

void showRefusal(QWidget* parent, const QString& refusal) {
    ui::message(parent, ui::captionWarning(), refusal, ui::MessageIcon::Warning);
}

bool refusedOnServer(QWidget* parent, const store::Database& db) {
    // Returns true and shows the reason for a database on a server, which has no file to archive
    // or restore; every caller then stops at once.
    if (!db.isOnServer())
        return false;
    ui::info(parent, kServerArchive);
    return true;
}

} // namespace

bool archiveNow(QWidget* parent, store::Database& db) {
    if (refusedOnServer(parent, db))
        return false;
    TsrArhiv window(parent);
    window.setWindowTitle(kArchiveCaption);
    // prepare fills the proposed date name and the file list that the check below reads; an empty
    // list ends the command before any dialog appears.
    window.prepare(db.filePath());
    QSettings reg = userSettings();
    const QString folder = archiveFolder(reg);
    if (window.archiveList().isEmpty()) {
        ui::message(parent, ui::captionMessage(), kNoFiles, ui::MessageIcon::Information);
        return false;
    }
    const QString proposed =
        QDir(folder).filePath(window.proposedName() + QLatin1Char('.') + kArchiveExtension);
    const QString chosen = ui::saveFileName(parent, QStringLiteral("Архивиране на базата данни"),
                                            proposed, kArchiveFilter);
    if (chosen.isEmpty())
        return false;
    // A name typed without a suffix gets the archive extension, and the path is made absolute
    // before its folder is stored as the next starting folder.
    const QString target = withArchiveExtension(QFileInfo(chosen).absoluteFilePath());

    window.showAtWork();
    ArchiveSummary summary;
    try {
        summary = writeArchive(db.filePath(), target, [&window](const QString& name, int p) {
            window.showProgress(name, p);
        });
    } catch (const ArchiveError& e) {
        window.close();
        ui::error(parent, withReason(kArchiveFailed, e));
        return false;
    }
    window.close();
    // Stored only after a successful write, so a failed archive does not change where the next
    // dialog starts.
    reg.setValue(keys::archiveDir, QFileInfo(target).absolutePath());
    showResult(parent, QStringLiteral("Архивирането базите данни е успешно. Компресията е %1 %")
                           .arg(summary.compressionPercent()));
    return true;
}

std::optional<QString> archiveBeforeChange(QWidget* parent, store::Database& db,
                                           const QString& name) {
    // The question defaults to No. Only a confirmed server archive lets the operation go on, and
    // it returns an empty path because nothing was written here.
    if (db.isOnServer()) {
        if (!ui::askNoByDefault(parent,
                                QStringLiteral("Базата данни е на сървър и програмата не "
                                               "я архивира. Има ли сървърът архив от днес?")))
            return std::nullopt;
        return QString();
    }
    TsrArhiv window(parent);
    window.setWindowTitle(kArchiveCaption);
    window.prepare(db.filePath());
    QSettings reg = userSettings();
    // No save dialog is shown: the caller's name is used as given, and an existing archive of that
    // name is replaced only after the new one has been read back.
    const QString target =
        QDir(archiveFolder(reg)).filePath(name + QLatin1Char('.') + kArchiveExtension);
    window.showAtWork();
    try {
        writeArchive(db.filePath(), target, [&window](const QString& file, int percent) {
            window.showProgress(file, percent);
        });
    } catch (const ArchiveError& e) {
        window.close();
        ui::error(parent, withReason(kArchiveFailed, e));
        return std::nullopt;
    }
    window.close();
    return target;
}

RestoreResult restoreFromArchive(QWidget* parent, store::Database& db, const QString& station,
                                 const DatabaseRestart& restart) {
    if (refusedOnServer(parent, db))
        return RestoreResult::NotRestored;
    // Checked before the question, so a refused restore never asks the user anything.
    if (const auto refusal = restoreRefusal(db, station)) {
        showRefusal(parent, *refusal);
        return RestoreResult::NotRestored;
    }
    if (!ui::ask(parent, kRestoreQuestion, QStringLiteral("ВНИМАНИЕ")))
        return RestoreResult::NotRestored;
    TsrArhiv window(parent);
    window.setWindowTitle(kRestoreCaption);
    window.prepare(db.filePath());
    const QString archive = chooseArchiveToRestore(parent);
    if (archive.isEmpty())
        return RestoreResult::NotRestored;
    // The path given to prepare above, that is, the file of the open database.
    const QString databaseFile = window.databaseFile();

    window.showAtWork();
    SetAside aside;
    try {
        // Everything is read and checked while the current database stays open and untouched.
        const UnpackedArchive unpacked =
            unpackArchive(archive, databaseFile,
                          [&window](const QString& name, int p) { window.showProgress(name, p); });
        // Another workstation may have started while the archive was read.
        if (const auto refusal = restoreRefusal(db, station)) {
            window.close();
            showRefusal(parent, *refusal);
            return RestoreResult::NotRestored;
        }
        // putInPlace needs the database file closed. From here on the program has no open database
        // until restart succeeds, which is why every later path calls restart.
        db.close();
        try {
            aside = putInPlace(unpacked, databaseFile);
        } catch (const ArchiveError&) {
            // The current files are back in place; work goes on with them.
            window.close();
            // putInPlace has already put the current files back. If they will not reopen either,
            // the loss is reported without the error; otherwise the error is rethrown so the outer
            // handler shows it.
            if (!restart(databaseFile))
                return RestoreResult::DatabaseLost;
            throw;
        }
    } catch (const ArchiveError& e) {
        window.close();
        showRestoreFailure(parent, e);
        return RestoreResult::NotRestored;
    }
    window.close();
    // The restored database will not open. takeBack brings the set-aside files back and the
    // previous database is started again; only if that fails too is the database lost.
    if (!restart(databaseFile)) {
        takeBack(aside, databaseFile);
        if (!restart(databaseFile))
            return RestoreResult::DatabaseLost;
        ui::error(parent, kRestoreFailed +
                              QStringLiteral("\n\nБазата данни от архива не може да бъде отворена. "
                                             "Програмата работи с предишната база данни."));
        return RestoreResult::NotRestored;
    }
    showResult(parent, kRestored + keptText(aside));
    return RestoreResult::Restored;
}

bool autoArchiveOn() {
    return userSettings().value(keys::autoArchive, false).toBool();
}

bool archiveAtClosing(QWidget* parent, store::Database& db) {
    if (refusedOnServer(parent, db))
        return false;
    TsrArhiv window(parent);
    window.setWindowTitle(kArchiveCaption);
    window.prepare(db.filePath());
    if (window.archiveList().isEmpty()) {
        ui::message(parent, ui::captionMessage(), kNoFiles, ui::MessageIcon::Information);
        return false;
    }
    QSettings reg = userSettings();
    // Unlike archiveNow, there is no name dialog: the folder comes straight from the settings, and
    // the automatic archive keeps the previous one as its backup.
    const QString folder = archiveFolder(reg);
    window.showAtWork();
    try {
        writeAutomaticArchive(db.filePath(), folder, [&window](const QString& name, int p) {
            window.showProgress(name, p);
        });
    } catch (const ArchiveError& e) {
        window.close();
        ui::error(parent, withReason(kAutoArchiveFailed, e));
        return false;
    }
    window.close();
    return true;
}

// Runs with no database open, so there is no workstation check and no restart. A warning tells the
// user to start the program again and names the folder of the set-aside files.
bool restoreAfterFailedStart(QWidget* parent, const QString& databaseFile) {
    const QString archive = chooseArchiveToRestore(parent);
    if (archive.isEmpty())
        return false;
    TsrArhiv window(parent);
    window.setWindowTitle(kRestoreCaption);
    window.prepare(databaseFile);
    window.showAtWork();
    SetAside aside;
    try {
        const UnpackedArchive unpacked =
            unpackArchive(archive, databaseFile,
                          [&window](const QString& name, int p) { window.showProgress(name, p); });
        aside = putInPlace(unpacked, databaseFile);
    } catch (const ArchiveError& e) {
        window.close();
        showRestoreFailure(parent, e);
        return false;
    }
    window.close();
    ui::message(parent, ui::captionMessage(), kRestoredStartAgain + keptText(aside),
                ui::MessageIcon::Warning);
    return true;
}

} // namespace shell
