/*
 * Scans the header and source files directly inside each subsystem folder, the store, the widget
 * kit and the shell. It pulls every include line out with a regular expression and checks it
 * against layer rules. The rules depend on the folder of the including file and the first path
 * segment of the included header. Angle-bracket includes are only checked against the widget
 * header names. Quoted ones go through the folder rules. Every violation is gathered before the
 * test fails, so one run lists them all.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The include lines of the sources keep to the program's layers: the store knows nothing above
// it, the widget kit knows no database, nothing below the main window knows it, the warehouse
// does not reach into the orders, and logic files carry no widgets.
namespace {

// Peer subsystems: each is scanned as a logic layer, and the shell may include none of them.
const QStringList kSubsystems = {"orders",  "warehouse", "sales", "secondhand",
                                 "finance", "invoicing", "staff", "vehicles"};

struct Include {
    QString file;   // "orders/order_work.cpp"
    QString header; // "store/database.h" or "QWidget"
    bool system;    // <...>
};

// Reads the whole file and splits it on newlines; the pattern has no end anchor, so a trailing
// carriage return does no harm. A file that cannot be opened aborts the run instead of passing
// unchecked. Capture 1 is the opening delimiter and capture 2 the path.
QList<Include> includesOf(const QString& root, const QString& file) {
    QFile f(QDir(root).filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    static const QRegularExpression line(
        QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    QList<Include> result;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw));
        if (m.hasMatch())
            result.append({file, m.captured(2), m.captured(1) == QLatin1String("<")});
    }
    return result;
}

QStringList sourcesUnder(const QString& root, const QString& dir) {
    QStringList files;
    // Not recursive: without the subdirectory flag, only files directly in the folder are listed.
    // Paths come back relative to the root, for example orders/order_work.cpp, which is the form
    // isWidgetFile and the messages use.
    QDirIterator it(QDir(root).filePath(dir), {"*.h", "*.cpp"}, QDir::Files);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString folderOf(const QString& header) {
    // First path segment: store/database.h gives store, while a header without a slash, such as
    // QWidget, gives its whole name.
    return header.section('/', 0, 0);
}

// Files that build or drive widgets say so in their names; every other file of a subsystem, the
// shell or the store is logic.
bool isWidgetFile(const QString& file) {
    // The suffix must follow an underscore and end the name, so window_rules.cpp is logic and
    // order_report_window.cpp is not.
    static const QRegularExpression name(
        QStringLiteral("_(window|dialog|panel|controls|commands)\\.(h|cpp)$"));
    return name.match(file).hasMatch();
}

QSet<QString> widgetHeaders() {
    QSet<QString> names;
    // Every file name directly in the widgets include directory given by the build counts as a
    // widget header.
    for (const QString& entry : QDir(QStringLiteral(QT_WIDGETS_INCLUDE_DIR)).entryList(QDir::Files))
        names.insert(entry);
    names.insert(QStringLiteral("QtWidgets"));
    return names;
}

// The only store headers the widget kit may use: plain values and helpers without a database.
const QStringList kStoreValuesForUi = {"store/money.h", "store/period.h", "store/currency_codes.h"};

} // namespace

class TestLayering : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void includesKeepToTheLayers() {
        const QString root = QStringLiteral(WORKSHOP_SOURCE_DIR);
        const QSet<QString> widgets = widgetHeaders();
        // A wrong or empty include directory would make the widget rule pass vacuously, so two
        // known names are demanded first.
        QVERIFY2(widgets.contains("QWidget") && widgets.contains("QDialog"),
                 "the widget headers must be known for this check to mean anything");

        QStringList violations;
        auto refuse = [&](const Include& inc, const char* why) {
            violations << QStringLiteral("%1 includes %2: %3").arg(inc.file, inc.header, why);
        };
        QStringList folders = kSubsystems;
        folders << "store"
                << "ui"
                << "shell";
        int checked = 0;
        for (const QString& folder : folders) {
            for (const QString& file : sourcesUnder(root, folder)) {
                for (const Include& inc : includesOf(root, file)) {
                    ++checked;
                    const QString to = folderOf(inc.header);
                    if (inc.system) {
                        // Widget files and everything under ui may include widget headers. Other
                        // system headers pass without further checks.
                        const bool logic = folder != "ui" && !isWidgetFile(file);
                        if (logic && widgets.contains(inc.header))
                            refuse(inc, "a logic file holds no widgets");
                        continue;
                    }
                    if (folder == "store" && to != "store")
                        refuse(inc, "the store includes nothing above it");
                    if (folder == "ui" && to == "store" && !kStoreValuesForUi.contains(inc.header))
                        refuse(inc, "the widget kit uses no database header");
                    if (folder == "ui" && to != "ui" && to != "store")
                        refuse(inc, "the widget kit includes nothing above it");
                    if (folder == "shell" && kSubsystems.contains(to))
                        refuse(inc, "the shell includes no subsystem");
                    // Holds for every scanned folder, including ui and store.
                    if (to == "app")
                        refuse(inc, "only the program itself knows the main window");
                    if (folder == "warehouse" && to == "orders")
                        refuse(inc, "the warehouse does not reach into the orders");
                    // The scanner settings header is the one ui header a logic file may include.
                    if (folder != "ui" && !isWidgetFile(file) &&
                        (isWidgetFile(inc.header) || inc.header.startsWith("ui/")) &&
                        inc.header != "ui/scanner_settings.h")
                        refuse(inc, "a logic file includes no window or widget of the kit");
                }
            }
        }
        // A floor on the include lines seen, so a wrong source root fails instead of passing with
        // no violations.
        QVERIFY(checked > 500);
        for (const QString& violation : violations)
            qWarning("%s", qPrintable(violation));
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join('\n')));
    }

    void widgetFileNamesAreRecognised_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("widgets");
        QTest::newRow("window") << "orders/order_report_window.cpp" << true;
        QTest::newRow("dialog header") << "staff/employee_dialog.h" << true;
        QTest::newRow("entry functions") << "warehouse/warehouse_commands.cpp" << true;
        QTest::newRow("logic") << "orders/order_work.cpp" << false;
        QTest::newRow("window in the middle of a name") << "orders/window_rules.cpp" << false;
    }
    void widgetFileNamesAreRecognised() {
        QFETCH(QString, file);
        QFETCH(bool, widgets);
        QCOMPARE(isWidgetFile(file), widgets);
    }
};

QTEST_MAIN(TestLayering)
#include "test_layering.moc"
