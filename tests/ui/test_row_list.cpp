/*
 * Checks the ui row-list helpers: showRows fills a QSqlQueryModel from a store::listQuery,
 * prepareRowList sets up a QTableView, rows are selected and read back by an id column, columns
 * are sized, and CellTextDelegate renders cells. Database tests start from a fresh database made
 * by TestEnvironment; the display tests use an in-memory QStandardItemModel. prepareRowList is
 * called before any fitting or delegate check, because it installs the delegate and view settings
 * those checks read. The tests expect fitColumnsOnce to size columns once per set of header
 * labels, keepColumnWidths to mark the current set as already sized, and fitColumns to size them
 * every time.
 */
#include "store/database.h"
#include "store/list_query.h"
#include "store/transaction.h"
#include "support/builders.h"
#include "support/test_environment.h"
#include "ui/row_list.h"

#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

using testing::TestEnvironment;

namespace {

// More suppliers than a SQL model reads in its first batch.
void addSuppliers(store::Database& db, int count) {
    // One transaction holds all inserts, so the many rows are written in a single commit.
    store::Transaction tx(db);
    for (int i = 0; i < count; ++i)
        builders::supplier(db, QString("Доставчик %1").arg(i, 4, 10, QChar('0')));
    tx.commit();
}

// Opens the delegate's style option to the test.
struct DelegateProbe : ui::CellTextDelegate {
    using ui::CellTextDelegate::initStyleOption;
};

} // namespace

class TestRowList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectsRowNotFetchedYet() {
        TestEnvironment env;
        auto db = env.newDatabase();
        // 1200 rows are more than the model fetches at first, so the last row starts out
        // unfetched.
        addSuppliers(*db, 1200);
        QSqlQueryModel model;
        ui::showRows(model, store::listQuery(*db, "SELECT Name, id FROM delivers ORDER BY id"),
                     {"Име"});
        QTableView view;
        view.setModel(&model);
        ui::prepareRowList(&view);
        // rowCount counts only the rows fetched so far, not the whole result.
        const int fetched = model.rowCount();
        // When the database reports the result's full size up front, there are no held-back rows
        // to test.
        if (db->isOnServer())
            QSKIP("the server hands the whole result at once: no row is held back");
        QVERIFY2(fetched < 1200, "the model must hold rows back for this test to mean anything");

        // With ORDER BY id, the largest id sits in the very last row.
        const qint64 last = db->scalar("SELECT max(id) FROM delivers").toLongLong();
        // Column 1 holds the id. The selection must fetch further batches until it reaches the
        // last of 1200 rows, which is row 1199.
        QVERIFY(ui::selectRowWithId(&view, 1, last));
        QCOMPARE(ui::currentRowId(&view, 1), std::optional<qint64>(last));
        QCOMPARE(view.currentIndex().row(), 1199);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Име"));

        // An id that is not present makes the look-up fail after all rows are read.
        QVERIFY(!ui::selectRowWithId(&view, 1, last + 1));
        // A failed look-up leaves the current row alone.
        QCOMPARE(ui::currentRowId(&view, 1), std::optional<qint64>(last));
    }

    void emptyListHasNoCurrentRow() {
        TestEnvironment env;
        auto db = env.newDatabase();
        QSqlQueryModel model;
        ui::showRows(model, store::listQuery(*db, "SELECT Name, id FROM delivers"), {"Име"});
        QTableView view;
        view.setModel(&model);
        // With no rows there is nothing to select, and no current row to read back.
        QVERIFY(!ui::selectRowWithId(&view, 1, 1));
        QCOMPARE(ui::currentRowId(&view, 1), std::nullopt);
    }

    void refusedQueryThrows() {
        TestEnvironment env;
        auto db = env.newDatabase();
        // A query the database rejects throws DbError instead of leaving an empty list.
        QVERIFY_THROWS_EXCEPTION(store::DbError,
                                 store::listQuery(*db, "SELECT nothing FROM no_such_table"));
    }

    // A column fits its header and the first rows, not a text far down a long list.
    void columnsFitASampleOfRows() {
        QStandardItemModel model(1000, 2);
        for (int r = 0; r < model.rowCount(); ++r) {
            model.setData(model.index(r, 0), QString("Ред %1").arg(r));
            model.setData(model.index(r, 1), r);
        }
        const QString early = "Дълго име на клиент, което трябва да се вижда цялото";
        // 300 copies of a wide letter, placed at row 900, far past the first rows.
        const QString late(300, QChar(u'Ш'));
        model.setData(model.index(3, 0), early);
        model.setData(model.index(900, 0), late);
        model.setHorizontalHeaderLabels({"Клиент", "Номер с дълго заглавие"});
        QTableView view;
        view.setModel(&model);
        ui::prepareRowList(&view);
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(ui::fitColumnsOnce(&view));
        const QFontMetrics metrics = view.fontMetrics();
        // The column is wide enough for the long text in row 3, which is among the first rows.
        QVERIFY(view.columnWidth(0) >= metrics.horizontalAdvance(early));
        // It is less than half as wide as the text in row 900, so that row was not measured.
        QVERIFY(view.columnWidth(0) < metrics.horizontalAdvance(late) / 2);
        // The late text, wider than its column, is cut with "…" on its row's one line rather
        // than broken into lines the row cannot show.
        QVERIFY(!view.wordWrap());
        QCOMPARE(view.textElideMode(), Qt::ElideRight);
        // The header is wider than the numbers below it, so the header sets this width.
        QVERIFY(view.columnWidth(1) >= metrics.horizontalAdvance("Номер с дълго заглавие"));
    }

    // Widths are set once per set of columns: the user's own, or a restored layout's, stay
    // when the list is loaded again; hidden columns keep theirs.
    void widthsStayAcrossLoads() {
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels({"А", "Б", "В"});
        QTableView view;
        view.setModel(&model);
        ui::prepareRowList(&view);
        // A hidden column gets a width, to check later that sizing leaves hidden columns alone.
        view.setColumnWidth(2, 41);
        view.setColumnHidden(2, true);
        // With no rows, nothing is sized and the call reports false.
        QVERIFY(!ui::fitColumnsOnce(&view)); // nothing to size to yet
        auto load = [&model](const QString& text) {
            // Each load empties the model and appends five rows; the header labels stay the same.
            model.removeRows(0, model.rowCount());
            for (int r = 0; r < 5; ++r)
                model.appendRow(
                    {new QStandardItem(text), new QStandardItem("x"), new QStandardItem(text)});
        };
        load("кратко");
        QVERIFY(ui::fitColumnsOnce(&view));
        view.setColumnWidth(0, 333);
        load("доста по-дълъг текст от предишния, който не се побира в колоната");
        // The labels are the same as before, so this load is not sized and the user's width stays.
        QVERIFY(!ui::fitColumnsOnce(&view));
        QCOMPARE(view.columnWidth(0), 333);

        // Other columns are sized afresh.
        model.setHorizontalHeaderLabels({"Г", "Д", "Е"});
        QVERIFY(ui::fitColumnsOnce(&view));
        QVERIFY(view.columnWidth(0) != 333);

        view.setColumnWidth(0, 77);
        model.setHorizontalHeaderLabels({"Ж", "З", "И"});
        // Marks the current labels as already sized, as after restoring a saved layout, so the
        // next fitColumnsOnce leaves them as they are.
        ui::keepColumnWidths(&view);
        QVERIFY(!ui::fitColumnsOnce(&view));
        QCOMPARE(view.columnWidth(0), 77);
        // The command that fits the columns still does.
        ui::fitColumns(&view);
        QVERIFY(view.columnWidth(0) > 77);
        view.setColumnHidden(2, false);
        // The hidden column comes back with the width it had before it was hidden, because sizing
        // skipped it.
        QCOMPARE(view.columnWidth(2), 41);
    }

    void cellsShowAsPrinted_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("rightAligned");
        // Numbers are right-aligned. Amounts get a blank thousands separator and two decimals, a
        // stored date text is shown day first with dots, true is shown as a word, and null is
        // shown as an empty cell.
        QTest::newRow("amount") << QVariant(1234.5) << "1 234,50" << true;
        QTest::newRow("quantity") << QVariant(qlonglong(-3)) << "-3" << true;
        QTest::newRow("stored date") << QVariant("2024-03-05") << "05.03.2024" << false;
        QTest::newRow("flag") << QVariant(true) << "Да" << false;
        QTest::newRow("text") << QVariant("Иван") << "Иван" << false;
        QTest::newRow("null") << QVariant() << "" << false;
    }
    void cellsShowAsPrinted() {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QFETCH(bool, rightAligned);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), value);
        QTableView view;
        view.setModel(&model);
        ui::prepareRowList(&view);
        // prepareRowList has put a CellTextDelegate on the view.
        QVERIFY(qobject_cast<ui::CellTextDelegate*>(view.itemDelegate()));
        // A separate probe of the same class is used to reach the protected style option; it
        // formats as the view's delegate does.
        DelegateProbe delegate;
        QCOMPARE(delegate.displayText(model.index(0, 0).data(), QLocale()), shown);
        QStyleOptionViewItem option;
        // initFrom takes the palette and font from the view, as a view does before painting.
        option.initFrom(&view);
        delegate.initStyleOption(&option, model.index(0, 0));
        // Alignment is set in initStyleOption from the type of the cell's value.
        QCOMPARE(bool(option.displayAlignment & Qt::AlignRight), rightAligned);
    }
};

QTEST_MAIN(TestRowList)
#include "test_row_list.moc"
