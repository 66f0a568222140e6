#include "app/program_start.h"

#include "app/version.h"
#include "shell/archive.h"
#include "shell/archive_commands.h"
#include "shell/first_password_dialog.h"
#include "shell/login.h"
#include "shell/login_dialog.h"
#include "shell/user_settings.h"
#include "store/compaction.h"
#include "store/national_currency.h"
#include "store/transaction.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

namespace app {

namespace {

const QString kOlderVersionQuestion =
    QStringLiteral("В момента стартирате по-стара версия на програмата\n"
                   "в сравнение с последното стартиране.\n\n"
                   "Желаете ли да продължите?");
const QString kMissingDatabaseQuestion =
    QStringLiteral("Не е намерена базата данни!\n\nЖелаете ли да я потърсите ръчно?");
const QString kOpenFailed = QStringLiteral("Грешка при отварянето на базата данни!");
const QString kRestoreQuestion = QStringLiteral("Желаете ли да възстановите архив?");

bool versionAccepted(QWidget* parent, QSettings& settings) {
    if (isOlderThanLastStart(kProgramVersion, settings.value(shell::keys::version)) &&
        !ui::ask(parent, kOlderVersionQuestion, ui::captionWarning()))
        return false;
    settings.setValue(shell::keys::version, kProgramVersion);
    return true;
}

// Asks for the file until it exists; false when the user gives up.
bool locateMissingFile(QWidget* parent, QSettings& settings, DatabaseChoice& choice,
                       const SplashVisibility& splashVisible) {
    while (!QFileInfo::exists(choice.path)) {
        if (!ui::ask(parent, kMissingDatabaseQuestion, ui::captionError()))
            return false;
        if (splashVisible)
            splashVisible(false);
        const QString chosen = ui::openFileName(
            parent, QStringLiteral("Избор на база данни"), QFileInfo(choice.path).absolutePath(),
            QStringLiteral("База данни (*.mdz);;Всички файлове (*)"));
        if (chosen.isEmpty())
            return false;
        choice.path = chosen;
        if (choice.remember)
            settings.setValue(shell::keys::baseFile, chosen);
        if (splashVisible)
            splashVisible(true);
    }
    return true;
}

const QString kPasswordCaption = QStringLiteral("Вход в базата данни");
const QString kRememberPassword =
    QStringLiteral("Да се запомни ли паролата за базата данни на този компютър?\n\n"
                   "Който влезе с вашия потребител на компютъра, ще отваря базата данни, "
                   "без да пише паролата.");

// The server's own words when it wants a password or refuses the one given.
bool passwordWanted(const store::DbError& e) {
    return e.message().contains(QLatin1String("password"), Qt::CaseInsensitive);
}

// Opens the database; a server that wants a password gets it asked for, and keeps it in the
// user's settings only when the user says so. std::nullopt when the user gave up.
std::optional<StartedDatabase> startAskingPassword(QWidget* parent, QSettings& settings,
                                                   const DatabaseChoice& choice) {
    const bool server = store::isServerUrl(choice.path);
    const QString key = shell::keys::serverPassword(choice.path);
    QString password = server ? settings.value(key).toString() : QString();
    bool typed = false;
    for (int attempt = 0;; ++attempt) {
        try {
            StartedDatabase started = startDatabase(choice.path, choice.createIfMissing, password);
            if (typed && ui::askNoByDefault(parent, kRememberPassword, kPasswordCaption))
                settings.setValue(key, password);
            return started;
        } catch (const store::DbError& e) {
            if (!server || !passwordWanted(e) || attempt == 3)
                throw;
            const auto answer = ui::inputText(
                parent, kPasswordCaption,
                QStringLiteral("Парола за базата данни\n%1:").arg(choice.path), {}, true);
            if (!answer)
                return std::nullopt;
            password = *answer;
            typed = true;
        }
    }
}

// Either answer ends the program; after a restore the user starts it again on the restored file.
// A workshop whose database was made since the euro came says once which currency its books
// are kept in; the euro is proposed.
void chooseNationalCurrency(QWidget* parent, store::Database& db,
                            shell::BusinessSettings& settings) {
    if (!store::currencyChoicePending(db))
        return;
    // Books that already hold leva (a generated or filled-in database) move to the euro only
    // through the changeover, which converts them.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM kasa")).toLongLong() > 0 ||
        db.scalar(QStringLiteral("SELECT count(*) FROM porychka")).toLongLong() > 0) {
        store::keepLeva(db);
        return;
    }
    const bool euro =
        ui::ask(parent,
                QStringLiteral("Счетоводството на тази база данни да се води ли в евро?\n\n"
                               "Еврото е националната валута на България от 01.01.2026. Изберете "
                               "\"Не\" само ако отчетността на сервиза се води в лева."),
                QStringLiteral("Национална валута"));
    if (!euro) {
        store::keepLeva(db);
        return;
    }
    store::Transaction tx(db);
    if (!store::currencyChoicePending(db))
        return; // answered meanwhile on another workstation
    store::setEuroSince(db, QDate::currentDate());
    settings.startInEuro(db);
    tx.commit();
}

// What an archive or a restore killed halfway left beside the database and in the archive
// folder goes before it fills the disk.
void removeLeftovers(const QSettings& settings, const DatabaseChoice& choice) {
    if (!store::isServerUrl(choice.path))
        shell::removeArchiveLeftovers(QFileInfo(choice.path).absolutePath());
    const QString archives = settings.value(shell::keys::archiveDir).toString();
    if (!archives.isEmpty())
        shell::removeArchiveLeftovers(archives);
}

void offerRestore(QWidget* parent, const QString& databaseFile) {
    if (ui::ask(parent, kRestoreQuestion, QStringLiteral("Възстановяване")))
        shell::restoreAfterFailedStart(parent, databaseFile);
}

} // namespace

void keepCNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

bool setUpLocale() {
    QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
    keepCNumericLocale();
    // Owned by the application, so that it lives as long as the texts it translates.
    auto* qtTexts = new QTranslator(QCoreApplication::instance());
    if (!qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTexts;
        return false;
    }
    QCoreApplication::installTranslator(qtTexts);
    return true;
}

void setUpDesktopIdentity() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/workshop-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("bg.brenvik.workshop"));
}

bool isOlderThanLastStart(double running, const QVariant& stored) {
    bool ok = false;
    const double last = stored.toDouble(&ok);
    return stored.isValid() && ok && running < last;
}

DatabaseChoice chooseDatabase(const QSettings& settings, const QString& commandLinePath) {
    if (!commandLinePath.isEmpty())
        return {commandLinePath, false, false};
    const QString stored = settings.value(shell::keys::baseFile).toString();
    if (!stored.isEmpty())
        return {stored, false, true};
    return {defaultDatabasePath(), true, true};
}

std::optional<StartedDatabase> runDatabaseStart(QWidget* parent, QSettings& settings,
                                                const QString& commandLinePath,
                                                const SplashVisibility& splashVisible) {
    if (!versionAccepted(parent, settings))
        return std::nullopt;
    DatabaseChoice choice = chooseDatabase(settings, commandLinePath);
    if (!choice.createIfMissing && !store::isServerUrl(choice.path) &&
        !locateMissingFile(parent, settings, choice, splashVisible))
        return std::nullopt;
    removeLeftovers(settings, choice);

    StartedDatabase started;
    try {
        auto opened = startAskingPassword(parent, settings, choice);
        if (!opened)
            return std::nullopt;
        started = std::move(*opened);
    } catch (const store::DbError& e) {
        qWarning("Cannot open %s: %s", qPrintable(choice.path), qPrintable(e.message()));
        if (store::isServerUrl(choice.path)) {
            // Nothing to restore on this computer: the server or the network is at fault.
            ui::error(parent, kOpenFailed + QStringLiteral("\n\n") + e.message());
            return std::nullopt;
        }
        ui::error(parent, kOpenFailed);
        offerRestore(parent, choice.path);
        return std::nullopt;
    }
    if (choice.remember)
        settings.setValue(shell::keys::baseFile, started.db->location());
    if (!started.created)
        store::compactIfWorthIt(*started.db);
    for (const store::UpgradeNotice& notice : started.notices)
        ui::message(parent, notice.caption, notice.text, ui::MessageIcon::Exclamation);
    chooseNationalCurrency(parent, *started.db, started.settings);
    return started;
}

std::optional<shell::LoggedInUser> logIn(QWidget* parent, store::Database& db) {
    if (shell::needsFirstPassword(db)) {
        // Typed twice just now: asking for it a third time would only slow the first start.
        const shell::FirstPassword first = shell::askFirstPassword(parent, db);
        if (first.cancelled)
            return std::nullopt;
        if (first.administrator)
            return first.administrator;
    }
    TsrPass login(db, parent);
    if (ui::runModal(login) != QDialog::Accepted)
        return std::nullopt;
    return login.loggedIn();
}

} // namespace app
