/*
 * Runs the one-time changeover from leva to euro from the user interface and builds the question
 * shown before it. runEuroChangeover goes in a fixed order: the refusal check, the per-kind
 * counts, the confirmation question, an archive of the database, then changeOverToEuro under a
 * window-modal progress dialog, and last a message with the result. Nothing is converted unless
 * the check passes, the user confirms and the archive step returns a value. A ChangeoverRefused
 * from the conversion is shown as a warning and a store::DbError as an error. Both return false,
 * and the error names the archive when its path is not empty.
 */
#include "finance/euro_changeover_commands.h"

#include "finance/euro_changeover.h"
#include "shell/archive_commands.h"
#include "store/database.h"
#include "store/national_currency.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QDate>
#include <QProgressDialog>

namespace finance {

namespace {

const QString kCaption = QStringLiteral("Преминаване към евро");

QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// Kinds with zero records are left out of the list and the total. For example, counts of 3, 0 and
// 5 give two lines and a total of 8. When every count is zero, one sentence saying there is
// nothing in leva replaces the list.
QString changeoverQuestion(const QDate& day, const QList<ChangeoverCount>& counts) {
    QString text = QStringLiteral("Преминаване към евро от %1 по фиксирания курс 1,95583 лв. за "
                                  "1 евро.\n\n")
                       .arg(dayText(day));
    qint64 total = 0;
    QStringList lines;
    for (const ChangeoverCount& c : counts) {
        if (c.records == 0)
            continue;
        lines << QStringLiteral("    %1: %2").arg(c.what).arg(c.records);
        total += c.records;
    }
    if (lines.isEmpty())
        text += QStringLiteral("Няма салда, цени или незавършени документи в лева.\n");
    else
        text += QStringLiteral("Записи, които ще бъдат превърнати в евро (общо %1):\n").arg(total) +
                lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    text += QStringLiteral("\nНеизплатените заработки на служителите се превръщат със закръгляване "
                           "нагоре до цент, а заплатата изплаща заработката за месеца в цели евро "
                           "(както досега в цели лева): първата заплата в евро може да е до "
                           "0,50 EUR по-малка от заработеното.\n");
    text += QStringLiteral("\nЗаписаното дотук остава в лева, а от %1 сметките се водят в евро. "
                           "Преминаването не може да бъде отменено; преди него ще бъде направен "
                           "архив на базата данни.\n\nПродължаване?")
                .arg(dayText(day));
    return text;
}

bool runEuroChangeover(QWidget* parent, store::Database& db, int userId, const QString& station) {
    // Read once, so the check, the counts, the archive name and the conversion all use the same
    // day.
    const QDate day = QDate::currentDate();
    // The refusal is checked before the question so the user is not asked in vain;
    // changeOverToEuro checks again inside its own transaction.
    if (const auto refusal = changeoverRefusal(db, day, station)) {
        ui::warning(parent, *refusal);
        return false;
    }
    const QList<ChangeoverCount> counts = changeoverCounts(db, day);
    // The answer defaults to no, so pressing Enter does not start an irreversible change.
    if (!ui::askNoByDefault(parent, changeoverQuestion(day, counts), kCaption))
        return false;
    const auto archive = shell::archiveBeforeChange(
        parent, db, QStringLiteral("Преди евро ") + day.toString(Qt::ISODate));
    // An empty optional stops the changeover before anything is written. An empty path still lets
    // it go on, and the messages then drop the archive sentence.
    if (!archive)
        return false;

    // The empty cancel text hides the cancel button, because one transaction cannot be interrupted
    // halfway. The maximum is one more than the number of kinds.
    QProgressDialog progress(QStringLiteral("Преминаване към евро..."), QString(), 0,
                             int(counts.size()) + 1, parent);
    progress.setObjectName(QStringLiteral("euroProgress"));
    progress.setWindowTitle(kCaption);
    progress.setWindowModality(Qt::WindowModal);
    // Zero makes the dialog appear at once instead of after the default delay.
    progress.setMinimumDuration(0);
    int step = 0;
    try {
        changeOverToEuro(
            db, day, userId,
            [&](const QString& what) {
                progress.setLabelText(what);
                // The value is set before the increment, so the first step shows 0.
                progress.setValue(step++);
                // Lets the dialog repaint between steps while the conversion holds the event loop.
                QApplication::processEvents();
            },
            station);
    } catch (const ChangeoverRefused& e) {
        progress.close();
        ui::warning(parent, e.reason());
        return false;
    } catch (const store::DbError& e) {
        progress.close();
        ui::error(parent, QStringLiteral("Преминаването към евро не е извършено; данните са "
                                         "такива, каквито бяха.%1\n\n%2")
                              .arg(archive->isEmpty()
                                       ? QString()
                                       : QStringLiteral(" Архивът отпреди е %1.").arg(*archive),
                                   e.message()));
        return false;
    }
    // Moving to the maximum finishes the bar whatever number of steps were reported.
    progress.setValue(progress.maximum());
    ui::info(parent, QStringLiteral("От %1 сметките се водят в евро. Касата, сметките с "
                                    "доставчици и клиенти, цените и незавършените документи са "
                                    "превърнати по курс 1,95583 лв. за 1 евро.%2")
                         .arg(dayText(day),
                              archive->isEmpty()
                                  ? QString()
                                  : QStringLiteral("\n\nАрхивът отпреди е %1.").arg(*archive)));
    return true;
}

} // namespace finance
