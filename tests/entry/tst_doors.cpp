/*
 * Checks how a door of an order line is stored together with its extra row, and what sizes, areas,
 * texts and pictures are read back from the pair. The tests write through DoorModel or plain
 * INSERT statements, then read the tables by column position or load a second model, so a value
 * kept merely in memory does not pass. The extra data hangs on the door: it has id -1 until the
 * door is saved, and its id then names the picture file. Precision and minimum area are
 * process-wide settings that init() puts back before each test, because areas() changes the
 * minimum.
 */
#include "doorextmodel.h"
#include "doormodel.h"
#include "globalparam.h"
#include "programdir.h"
#include "rowtest.h"
#include "systemparam.h"
#include "testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QtTest>

#include <functional>

using namespace RowTest;

namespace {
// Encodes a plain 4x3 picture in memory. The same call supplies both the bytes to store and the
// bytes to expect, so the comparisons rest on the encoder giving identical output for the same
// colour within a run.
QByteArray png(const QColor& colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file that cannot be opened reads as an empty array, just like an empty file. The callers
// compare with non-empty bytes, so a missing picture file fails their check.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

// Door sizes of an order line with their extra data, areas, size texts and pictures.
class TestDoors : public QObject {
    Q_OBJECT

private slots:
    // Database and program folder have to stand before the first test: doors are stored in the
    // one, and opening-way pictures are written below the other. When a check fails here, Qt Test
    // skips the test functions.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs before each test function and again before each data row, so a limit set by one row of
    // areas() does not reach the next row or another test.
    void init()
    {
        SystemParam::setAreaPrecision(2);
        SystemParam::setLengthPrecision(2);
        SystemParam::setMinAreaLimit(0);
        reloadGlobalParameters();
    }

    // Stores one door with its fields filled, checks both tables by position, loads the door into
    // a second model, saves that one again and at last removes the row under it.
    void roundTrip()
    {
        DoorModel d(-1);
        d.order_item_id = 41;
        d.width = 1400;
        d.height = 2000;
        d.count = 2;
        d.setTypeDoorHole();
        d.pure = 1;
        d.up_window = 300;
        d.down_window = 200;
        d.door_height = 1500;
        // The apostrophe would end a quoted SQL text early if the name were pasted into the
        // statement unescaped, so the save also proves the quoting.
        d.product_name = "平开'门";
        d.design_id = 7;
        d.product_size = "1995*1390*2";
        d.setColor("胡桃色");
        d.setSuitCount(3);
        d.setDropHeight(25);
        d.setPicData(png(Qt::red));
        QVERIFY(d.save());
        QVERIFY(d.id > 0);
        QVERIFY(d.doorExt()->id > 0);

        // The columns stand where views and prints read them.
        QSqlQuery row(QString("SELECT * FROM `door` WHERE `id` = %1").arg(d.id));
        QVERIFY(row.next());
        // Order matters here: the list follows the table's first thirteen columns, from id and
        // order line through the sizes to the product size. The fifth value is the leaf count and
        // the sixth the type; both happen to be 2. A column put in between would shift what
        // follows it.
        const QVariantList expected { d.id, 41, 1400, 2000, 2, 2, 1, 300, 200, 1500, "平开'门", 7, "1995*1390*2" };
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(row.value(i).toString(), expected.at(i).toString());
        QSqlQuery ext(QString("SELECT * FROM `door_ext` WHERE `id` = %1").arg(d.doorExt()->id));
        QVERIFY(ext.next());
        // Position 3 of the extra row is not checked; positions 1, 2 and 4 to 6 are tied to door
        // id, drop height, picture, casing count and colour.
        QCOMPARE(ext.value(1).toInt(), d.id);
        QCOMPARE(ext.value(2).toDouble(), 25.0);
        QCOMPARE(ext.value(4).toByteArray(), png(Qt::red));
        QCOMPARE(ext.value(5).toInt(), 3);
        QCOMPARE(ext.value(6).toString(), QString("胡桃色"));

        // A second model takes its values from the tables, which shows that loading fills the door
        // and its extra row, not just that the first object still holds what was set.
        DoorModel loaded(d.id);
        QCOMPARE(loaded.product_name, d.product_name);
        QCOMPARE(loaded.type, 2);
        QCOMPARE(loaded.getColor(), QString("胡桃色"));
        QCOMPARE(loaded.getSuitCount(), 3);
        QCOMPARE(loaded.getDropHeight(), 25);
        QCOMPARE(loaded.doorExt()->id, d.doorExt()->id);
        QCOMPARE(DoorModel::getIdByOrderItemId(41), d.id);
        QCOMPARE(DoorModel::getCountByOrderItemId(41), 2);
        QCOMPARE(DoorModel::getCountByOrderItemId(42), -1);

        loaded.width = 1500;
        QVERIFY(loaded.save());
        // Saving a loaded door has to update its extra row. A second row for the same door would
        // make the count 2.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `door_ext` WHERE `door_id` = ?", { d.id }).toInt(), 1);

        // The loaded object still carries the id of the removed row. Its next save must report
        // failure and not pass as an update that touched nothing.
        QVERIFY(DoorModel::remove(d.id));
        loaded.width = 1600;
        QVERIFY(!loaded.save()); // the row is gone
    }

    // Rows inserted with little more than their key columns stand for old data. Loading has to
    // give usable numbers for columns that were not filled in.
    void olderRowsReadNullAsZero()
    {
        const int door = insert("INSERT INTO `door` (`order_item_id`) VALUES (55)");
        QVERIFY(exec("INSERT INTO `door_ext` (`door_id`) VALUES (?)", { door }));
        DoorModel d(door);
        // The raw field shows the 0 as read, while getSuitCount() raises it to 1. Code that
        // multiplies by casings should therefore use the reader, not the field.
        QCOMPARE(d.doorExt()->suit_count, 0);
        QCOMPARE(d.getSuitCount(), 1);
        QCOMPARE(d.getDropHeight(), 0);

        // A door without extra data starts a new extra row, stored with the door's next save.
        const int bare = insert("INSERT INTO `door` (`order_item_id`) VALUES (56)");
        DoorModel b(bare);
        QCOMPARE(b.doorExt()->id, -1);
        QVERIFY(b.save());
        // The lookup by door id must find the very row the model now holds, so the id was handed
        // back to the object on save.
        QCOMPARE(DoorExtModel::getIdByDoorId(bare), b.doorExt()->id);
    }

    // The values the pricing, the order line and the print fragments read under their own names, of a
    // stored door (a drop height of 25.7 mm stored by an older program is cut to 25) and of a door
    // without extra data.
    void namedReaders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("color") << "color" << true << QVariant("胡桃色");
        QTest::newRow("getOpenWay") << "getOpenWay" << true << QVariant("胡桃色");
        QTest::newRow("getOpenWay, no extra data") << "getOpenWay" << false << QVariant("");
        QTest::newRow("suitCount") << "suitCount" << true << QVariant(3);
        QTest::newRow("suitCount, no extra data") << "suitCount" << false << QVariant(1);
        QTest::newRow("dropHeight cut") << "dropHeight" << true << QVariant(25);
        QTest::newRow("dropHeight, no extra data") << "dropHeight" << false << QVariant(0);
        QTest::newRow("picData") << "picData" << true << QVariant(png(Qt::red));
        // 1.4 m by 2 m is 2.8. The stored type 2 is a hole, so its two leaves do not double the
        // area.
        QTest::newRow("holeArea of the hole") << "holeArea" << true << QVariant(2.8);
        // The product size 1995*1390*2 gives 1.995 x 1.39 x 2 = 5.5461, which two decimals turn
        // into 5.55. Rounding one leaf first would give 2.77 x 2 = 5.54.
        QTest::newRow("productArea") << "productArea" << true << QVariant(5.55);
        // Twice the sum of the sides, times two leaves: 2 x (1.995 + 1.39) x 2 = 13.54.
        QTest::newRow("perimeter") << "perimeter" << true << QVariant(13.54);
        QTest::newRow("sizeText with casings") << "sizeText" << true << QVariant("2000x1400(2*3)");
        QTest::newRow("sizeText, no extra data") << "sizeText" << false << QVariant("2000x1400(2)");
        QTest::newRow("openWayPicPath, no extra data") << "openWayPicPath" << false << QVariant("");
    }
    // Inserts the door by plain SQL, with or without an extra row, and calls the one reader that
    // the data row names.
    void namedReaders()
    {
        QFETCH(QString, name);
        QFETCH(bool, stored);
        QFETCH(QVariant, value);
        const int door = insert("INSERT INTO `door` (`order_item_id`, `width`, `height`, `count`, `type`, "
                                "`product_size`) VALUES (57, 1400, 2000, 2, 2, '1995*1390*2')");
        if (stored)
            QVERIFY(exec("INSERT INTO `door_ext` (`door_id`, `drop_height`, `pic_data`, `suit_count`, `color`) "
                         "VALUES (?, 25.7, ?, 3, '胡桃色')",
                { door, png(Qt::red) }));
        DoorModel d(door);
        // Maps the name in the data row to a call on the loaded door. The lambdas hold the door by
        // reference, so they are valid just as long as it lives in this test.
        const QHash<QString, std::function<QVariant()>> readers {
            { "color", [&] { return QVariant(d.color()); } },
            { "getOpenWay", [&] { return QVariant(d.getOpenWay()); } },
            { "suitCount", [&] { return QVariant(d.suitCount()); } },
            { "dropHeight", [&] { return QVariant(d.dropHeight()); } },
            { "picData", [&] { return QVariant(d.picData()); } },
            { "holeArea", [&] { return QVariant(d.holeArea()); } },
            { "productArea", [&] { return QVariant(d.productArea()); } },
            { "perimeter", [&] { return QVariant(d.perimeter()); } },
            { "sizeText", [&] { return QVariant(d.sizeText()); } },
            { "openWayPicPath", [&] { return QVariant(d.openWayPicPath()); } },
        };
        // A name without an entry yields an empty std::function, and calling that throws. A new
        // data row therefore needs its reader in the table above.
        const QVariant read = readers.value(name)();
        // Qt compares two doubles with a small tolerance, which 5.55 and 13.54 need since they
        // have no exact binary form.
        if (value.typeId() == QMetaType::Double)
            QCOMPARE(read.toDouble(), value.toDouble());
        else
            QCOMPARE(read, value);
        QVERIFY(exec("DELETE FROM `door_ext` WHERE `door_id` = ?", { door }));
    }

    // The stored opening-way picture under the order line's name for it: written from the stored bytes.
    void openWayPicPathOfStoredDoor()
    {
        DoorModel d(-1);
        d.order_item_id = 58;
        d.setPicData(png(Qt::green));
        QVERIFY(d.save());
        DoorModel loaded(d.id);
        const QString path = loaded.openWayPicPath();
        // The file is named after the id of the extra row, not after the door's id.
        QCOMPARE(path, programDir() + QString("/design/way/%1.png").arg(loaded.doorExt()->id));
        // PNG keeps colours exactly, so one pixel is enough to tell that the stored bytes reached
        // the file.
        QCOMPARE(QImage(path).pixelColor(0, 0), QColor(Qt::green));
    }

    // Loading an id without a row still takes over that id but leaves the other fields alone, and
    // the extra data counts as unstored. A caller cannot tell from the id alone that the door
    // exists.
    void missingRowKeepsFields()
    {
        DoorModel d(-1);
        d.width = 900;
        d.load(987654);
        QCOMPARE(d.id, 987654);
        QCOMPARE(d.width, 900);
        QCOMPARE(d.doorExt()->id, -1);
    }

    // The text is height before width, then the leaves in brackets. The casings are added behind a
    // star from two upwards, so a single one is left out.
    void sizeText_data()
    {
        QTest::addColumn<int>("suits");
        QTest::addColumn<QString>("text");
        QTest::newRow("one casing") << 1 << "2000x1400(2)";
        QTest::newRow("three casings") << 3 << "2000x1400(2*3)";
        QTest::newRow("no casing counts one") << 0 << "2000x1400(2)";
        QTest::newRow("negative counts one") << -2 << "2000x1400(2)";
    }
    void sizeText()
    {
        QFETCH(int, suits);
        QFETCH(QString, text);
        DoorModel d(-1);
        d.width = 1400;
        d.height = 2000;
        d.count = 2;
        d.setSuitCount(suits);
        QCOMPARE(d.getSizeText(), text);
        // The setter itself lifts 0 and -2 to 1. That differs from a loaded row, whose field may
        // still hold 0.
        QVERIFY(d.doorExt()->suit_count >= 1);
    }

    void areas_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("productSize");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("productArea");
        QTest::addColumn<double>("perimeter");
        // Type 1 multiplies by leaves: 1.4 x 2 x 2 = 5.6, and the perimeter is 2 x (2 + 1.4) x 2 =
        // 13.6.
        QTest::newRow("door counts leaves") << 1 << 1400 << 2000 << 2 << "2000*1400*2" << 0.0 << 5.6 << 5.6 << 13.6;
        QTest::newRow("hole ignores leaves") << 2 << 1400 << 2000 << 2 << "2000*1400*1" << 0.0 << 2.8 << 2.8 << 6.8;
        // 1.005 x 1.234 = 1.24017 becomes 1.24, and 2 x (1.005 + 1.234) = 4.478 becomes 4.48.
        QTest::newRow("area precision") << 2 << 1234 << 1005 << 1 << "1005*1234*1" << 0.0 << 1.24 << 1.24 << 4.48;
        // The minimum of 1.5 lifts the product area from 0.12 but leaves getArea() at the real
        // 0.12.
        QTest::newRow("minimum area") << 2 << 300 << 400 << 1 << "400*300*1" << 1.5 << 0.12 << 1.5 << 1.4;
        // A product size without its third part counts as no size, so area and perimeter are 0.
        // With a minimum set, the next row shows that even this 0 is lifted to 1.5.
        QTest::newRow("two parts") << 2 << 0 << 0 << 1 << "2000*1400" << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("two parts, minimum") << 2 << 0 << 0 << 1 << "2000*1400" << 1.5 << 0.0 << 1.5 << 0.0;
        // A part that is no number reads as 0: the area vanishes, but the perimeter is still 2 x
        // (2 + 0) x 2 = 8.
        QTest::newRow("not numbers") << 2 << 0 << 0 << 1 << "2000*abc*2" << 0.0 << 0.0 << 0.0 << 8.0;
        // 60000 x 60000 is 3.6 billion square millimetres, beyond the 2147483647 a signed 32-bit
        // int holds, so the product has to be formed in a wider type. In metres it is 60 x 60 x 2
        // = 7200.
        QTest::newRow("no 32-bit overflow")
            << 1 << 60000 << 60000 << 2 << "60000*60000*2" << 0.0 << 7200.0 << 7200.0 << 480.0;
    }
    // getArea() works from width, height, type and count, while the product area and perimeter
    // come from the size text. The rows with width 0 show that the two do not feed each other.
    void areas()
    {
        QFETCH(int, type);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, count);
        QFETCH(QString, productSize);
        QFETCH(double, minimum);
        QFETCH(double, area);
        QFETCH(double, productArea);
        QFETCH(double, perimeter);
        SystemParam::setMinAreaLimit(minimum);
        DoorModel d(-1);
        d.type = type;
        d.width = width;
        d.height = height;
        d.count = count;
        d.product_size = productSize;
        QCOMPARE(d.getArea(), area);
        QCOMPARE(d.getProductArea(), productArea);
        QCOMPARE(d.getProductPerimeter(), perimeter);
    }

    // The opening-way picture of unstored extra data is no picture; the stored one is written once and
    // brought up to the stored bytes only when they differ and are not empty.
    void openWayPicture()
    {
        const QString folder = programDir() + "/design/way";
        DoorModel fresh(-1);
        fresh.design_id = 3;
        fresh.setPicData(png(Qt::blue));
        QVERIFY(fresh.getOpenWayPicPath().isEmpty());
        // Unstored extra data has id -1, so a path built without looking at that would leave a
        // file of this name, shared by unstored doors.
        QVERIFY(!QFile::exists(folder + "/-1.png"));
        const QString html = fresh.getPicHtml();
        QVERIFY(html.startsWith("<img src=\"pic/3.png\""));
        QVERIFY(!html.contains("way/"));

        QVERIFY(fresh.save());
        const int extId = fresh.doorExt()->id;
        const QString path = fresh.getOpenWayPicPath();
        QCOMPARE(path, folder + QString("/%1.png").arg(extId));
        QVERIFY(!QImage(path).isNull());

        // Replaces the picture by bytes that are no picture, so that a rewrite of the file shows
        // at once. The close flushes them before the next read.
        QFile other(path);
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("stale");
        other.close();
        QCOMPARE(fresh.getOpenWayPicPath(), path); // an existing file is not decoded again
        QCOMPARE(fileBytes(path), QByteArray("stale"));
        // Unlike the plain path reader, building the HTML compares the file with the stored bytes
        // and rewrites it. The sizes come from the global parameters, so the expected text follows
        // them.
        QCOMPARE(fresh.getPicHtml(),
            QString("<img src=\"pic/3.png\" width=\"%1\" height=\"%2\"><hr /> <img src=\"way/%3.png\" width=\"%4\" "
                    "height=\"%5\">")
                .arg(g_design_pic_html_w)
                .arg(g_design_pic_html_h)
                .arg(extId)
                .arg(g_open_way_pic_w)
                .arg(g_open_way_pic_h));
        QCOMPARE(fileBytes(path), png(Qt::blue));

        fresh.setPicData(QByteArray());
        fresh.getPicHtml();
        QCOMPARE(fileBytes(path), png(Qt::blue)); // empty stored bytes never wipe the file
    }
};

// The test class is defined in this source file, so its generated meta-object code is included
// after it; without that include the class does not link.
QTEST_MAIN(TestDoors)
#include "tst_doors.moc"
