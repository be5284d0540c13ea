/*
 * Checks the application's look by what can be measured: which QStyle a stored name leads to, the
 * style sheet a stored font size gives, the sizes and margins ArthurStyle hands to controls, the
 * pixels it paints, and the splash screen's progress bar. A slot whose name has a _data twin runs
 * once for each row of it. The slots share the application's style, the pixmap cache and the
 * stored settings, so those that test stored values write or remove the key before they call the
 * code. Painting is judged by rendering into an image filled with magenta and reading pixels back.
 */
#include "appstyle.h"
#include "arthurstyle.h"
#include "localsetting.h"
#include "pixmapcachelimit.h"
#include "testsupport.h"
#include "xsplashscreen.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// These must be the very keys that applySavedStyle() and applyFontSize() read; with other names
// the rows below would only ever see the defaults.
const QString styleKey = QStringLiteral("style_name");
const QString fontKey = QStringLiteral("style_font_size");

// How many pixels of the image are close to the colour.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 12)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The channels are compared one by one, bounds included, and alpha is left out. Around
            // (218, 240, 218) the default tolerance of 12 accepts red and blue from 206 to 230 and
            // green from 228 to 252; a tolerance of 0 asks for the exact colour.
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

} // namespace

// The slots run in the order they are declared, in one process, so the style set by one and the
// settings it saved are still there for the next.
class TestStyle : public QObject {
    Q_OBJECT
private slots:
    // The style's images are cached within the program's bound from the start, not the toolkit's 10 MB; images
    // beyond it give way, the oldest first.
    void pixmapCacheIsBounded()
    {
        // The test does not set the limit itself: it must already be in force once the application
        // object exists.
        QCOMPARE(QPixmapCache::cacheLimit(), PixmapCacheLimit::kilobytes);
        // 256 KB each, one more than the bound holds.
        QPixmap piece(256, 256);
        piece.fill(Qt::white);
        // The loop's end is included, which gives the one piece too many: a limit of 10240, for
        // example, would mean 41 pieces, or 10496 KB. Each copy has its own pixels.
        QList<QPixmapCache::Key> keys;
        for (int i = 0; i <= PixmapCacheLimit::kilobytes / 256; ++i)
            keys << QPixmapCache::insert(piece.copy());
        QPixmap found;
        // The cache drops what was used longest ago, which is the first piece because none was
        // looked up since. A find() on it before the last insert would count as a use and spare
        // it.
        QVERIFY(!QPixmapCache::find(keys.first(), &found));
        QVERIFY(QPixmapCache::find(keys.last(), &found));
        QPixmapCache::clear();
    }
    void savedLookAtStart_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("styleClass");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("nothing stored") << QVariant() << "ArthurStyle"
                                        << "arthur";
        QTest::newRow("arthur") << QVariant("arthur") << "ArthurStyle"
                                << "arthur";
        QTest::newRow("tradition") << QVariant("tradition") << "fusion"
                                   << "tradition";
        QTest::newRow("simple") << QVariant("simple") << "windows"
                                << "simple";
        // A name that is none of the program's own words is tried as a factory key. The expected
        // name is in small letters because QStyle::name() gives it so, while the stored spelling
        // is kept.
        QTest::newRow("factory key") << QVariant("Fusion") << "fusion"
                                     << "Fusion";
        // A name the factory cannot make falls back to the windows style, but the setting is not
        // overwritten with the fallback.
        QTest::newRow("unknown") << QVariant("Plastique") << "windows"
                                 << "Plastique";
    }
    void savedLookAtStart()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, styleClass);
        QFETCH(QString, storedAfter);
        // Gives every row the same starting style, so ArthurStyle or fusion afterwards can only
        // come from applySavedStyle(). The application owns the style it is given.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        // The row without a value writes too, or the name left by an earlier row would be read.
        LocalSetting::setValue(styleKey, stored.isValid() ? stored : QVariant(QString()));
        applySavedStyle();
        QStyle* style = QApplication::style();
        // ArthurStyle is recognised by its class and the others by the name the factory gave them.
        const QString actual = dynamic_cast<ArthurStyle*>(style) ? QStringLiteral("ArthurStyle") : style->name();
        QCOMPARE(actual, styleClass);
        QCOMPARE(styleName(), storedAfter);
    }

    void fontSize_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("withTarget");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("sheet");
        // A missing key and a reset one are different states: the first returns 9, the second -1,
        // and both leave the style sheet alone.
        QTest::newRow("absent") << QVariant() << true << 9 << QString();
        QTest::newRow("reset") << QVariant(-1) << true << -1 << QString();
        QTest::newRow("twelve") << QVariant(12) << true << 12 << QStringLiteral("font: 12pt \"宋体\";");
        // Without a target the size is only reported, so callers can ask for it and change no
        // widget.
        QTest::newRow("twelve, read only") << QVariant(12) << false << 12 << QString();
        // Text that is no number reads as 0, not as the 9 of a missing key, and sets no sheet.
        QTest::newRow("not a number") << QVariant("big") << true << 0 << QString();
    }
    void fontSize()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, withTarget);
        QFETCH(int, result);
        QFETCH(QString, sheet);
        // QSettings() finds its store by these two names, so they must be set before the remove;
        // otherwise a size kept from an earlier row would spoil the "absent" row.
        QCoreApplication::setOrganizationName(QStringLiteral("korvel"));
        QCoreApplication::setApplicationName(QStringLiteral("quarn"));
        QSettings().remove(fontKey);
        if (stored.isValid())
            LocalSetting::setValue(fontKey, stored);
        QWidget window;
        QCOMPARE(applyFontSize(withTarget ? &window : nullptr), result);
        QCOMPARE(window.styleSheet(), sheet);
    }

    void fontResetAndSave()
    {
        saveFontSize(14);
        QCOMPARE(applyFontSize(nullptr), 14);
        // A reset must leave -1 behind. Merely removing the key would give 9, as in the "absent"
        // row of fontSize.
        resetFontSize();
        QCOMPARE(applyFontSize(nullptr), -1);
    }

    void availableStylesFilter()
    {
        // The order counts as well: the result has to be the factory's own list, in its order,
        // less these two names where the platform offers them.
        QStringList expected = QStyleFactory::keys();
        expected.removeAll(QStringLiteral("plastique"));
        expected.removeAll(QStringLiteral("windowsxp"));
        QCOMPARE(availableStyles(), expected);
    }

    void songTiMapsToChineseFace()
    {
        // The substitution has to be in place before the font is matched. QFont keeps the name
        // asked for, so QFontInfo is used to learn the face really found; the machine needs a CJK
        // SC font for this.
        installFontSubstitutions();
        QFont font(QStringLiteral("宋体"));
        QVERIFY2(QFontInfo(font).family().contains(QStringLiteral("CJK SC")), qPrintable(QFontInfo(font).family()));
    }

    void picturesAtTheirPaths_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        // Other expectations lean on these sizes: the slider handle is 13 by 27 like the thumb
        // picture, the groove is 9 high like the bar, and a button's height hint is 26 like the
        // normal button pieces.
        const QList<QPair<const char*, QSize>> images {
            { "title_cap_left.png", { 4, 18 } },
            { "title_cap_right.png", { 4, 18 } },
            { "title_stretch.png", { 1, 18 } },
            { "groupframe_topleft.png", { 14, 14 } },
            { "groupframe_topright.png", { 14, 14 } },
            { "groupframe_bottom_left.png", { 14, 14 } },
            { "groupframe_bottom_right.png", { 14, 14 } },
            { "groupframe_left_stretch.png", { 14, 1 } },
            { "groupframe_right_stretch.png", { 14, 1 } },
            { "groupframe_top_stretch.png", { 1, 14 } },
            { "groupframe_bottom_stretch.png", { 1, 14 } },
            { "button_normal_cap_left.png", { 10, 26 } },
            { "button_normal_cap_right.png", { 10, 26 } },
            { "button_normal_stretch.png", { 1, 26 } },
            { "button_pressed_cap_left.png", { 17, 25 } },
            { "button_pressed_cap_right.png", { 17, 25 } },
            { "button_pressed_stretch.png", { 15, 25 } },
            { "radiobutton_off.png", { 12, 14 } },
            { "radiobutton_on.png", { 12, 14 } },
            { "radiobutton-on.png", { 12, 14 } },
            { "slider_bar.png", { 107, 9 } },
            { "slider_thumb_on.png", { 13, 27 } },
        };
        for (const auto& image : images)
            QTest::newRow(image.first) << QString::fromLatin1(image.first) << image.second;
    }
    void picturesAtTheirPaths()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        ArthurStyle style;
        const QPixmap pixmap = style.cachedPixmap(QStringLiteral(":res/images/") + file);
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), size);
        // A picture saved without transparency would keep its size yet cover what lies behind its
        // corners.
        QVERIFY(pixmap.hasAlphaChannel());
    }

    void metricsAndRectangles()
    {
        // Declared ahead of the widgets so that it outlives them: QWidget::setStyle() does not
        // take ownership.
        ArthurStyle style;
        QCOMPARE(style.pixelMetric(QStyle::PM_SliderLength, nullptr, nullptr), 13);

        QSlider slider(Qt::Horizontal);
        slider.setStyle(&style);
        // At the thumb's height of 27 the groove of 9 is centred: it starts at (27 - 9) / 2 = 9
        // and its last row is 9 + 9 - 1 = 17. The resize must come before initFrom(), which copies
        // the rectangle.
        slider.resize(200, 27);
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = 0;
        option.maximum = 100;
        const QRect handle = style.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
        QCOMPARE(handle.size(), QSize(13, 27));
        const QRect groove = style.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
        QCOMPARE(groove.top(), 9);
        QCOMPARE(groove.bottom(), 17);
        QCOMPARE(slider.sizeHint().height(), 27);

        QPushButton button(QStringLiteral("确定"));
        button.setStyle(&style);
        QCOMPARE(button.sizeHint().height(), 26);

        QRadioButton radio(QStringLiteral("尺寸"));
        radio.resize(100, 20);
        QStyleOptionButton radioOption;
        radioOption.initFrom(&radio);
        // The click area loses 5 pixels on each side of the 100, so it ends at 5 + 90 - 1 = 94.
        // The contents end there too but start 20 further right, and the size hint grows by the
        // same 20 over the base style.
        QCOMPARE(style.subElementRect(QStyle::SE_RadioButtonClickRect, &radioOption, &radio), QRect(5, 0, 90, 20));
        QCOMPARE(style.subElementRect(QStyle::SE_RadioButtonContents, &radioOption, &radio).left(), 25);
        QCOMPARE(style.subElementRect(QStyle::SE_RadioButtonContents, &radioOption, &radio).right(), 94);
        QRadioButton plain(QStringLiteral("尺寸"));
        QCOMPARE(style.sizeFromContents(QStyle::CT_RadioButton, &radioOption, QSize(50, 20), &radio).width(),
            style.baseStyle()->sizeFromContents(QStyle::CT_RadioButton, &radioOption, QSize(50, 20), &radio).width()
                + 20);
    }

    void groupBoxMargins()
    {
        ArthurStyle style;
        QGroupBox outer(QStringLiteral("外"));
        auto* outerLayout = new QVBoxLayout(&outer);
        auto* inner = new QGroupBox(QStringLiteral("内"));
        outerLayout->addWidget(inner);
        auto* innerLayout = new QVBoxLayout(inner);
        // A spacing other than 0, so that the 0 found later must come from polish(). The boxes
        // differ in what they hold: the one with just a label gets margins of 12, the one around
        // another box gets 13.
        innerLayout->setSpacing(6);
        innerLayout->addWidget(new QLabel(QStringLiteral("字")));
        style.polish(inner);
        style.polish(&outer);
        QCOMPARE(innerLayout->spacing(), 0);
        QCOMPARE(innerLayout->contentsMargins(), QMargins(12, 12, 12, 12));
        QCOMPARE(outerLayout->contentsMargins(), QMargins(13, 13, 13, 13));
        QPushButton button;
        style.polish(&button);
        // Hover makes Qt repaint the button as the mouse enters and leaves; unpolish() has to take
        // it back so the next style finds the button as it was.
        QVERIFY(button.testAttribute(Qt::WA_Hover));
        style.unpolish(&button);
        QVERIFY(!button.testAttribute(Qt::WA_Hover));
        QPalette palette;
        style.polish(palette);
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Window), QColor(241, 241, 241));
    }

    void paintsFromItsPictures()
    {
        ArthurStyle style;
        QPushButton button(QStringLiteral("确定"));
        button.setStyle(&style);
        button.resize(100, 26);
        QImage image(100, 26, QImage::Format_ARGB32);
        // Magenta is far from the colours looked for, so a spot left unpainted cannot pass for a
        // painted one.
        image.fill(Qt::magenta);
        button.render(&image);
        // The pale green body of the normal button picture.
        QVERIFY(pixelsNear(image, QColor(218, 240, 218)) > 300);

        QGroupBox box(QStringLiteral("尺寸"));
        box.setStyle(&style);
        box.resize(200, 100);
        QImage boxImage(200, 100, QImage::Format_ARGB32);
        boxImage.fill(Qt::magenta);
        box.render(&boxImage);
        // The dark title tab centred on the top edge, and the grey-to-white gradient below it.
        const QColor tab = boxImage.pixelColor(100, 9);
        // Row 9 is the middle of the 18-pixel title. A letter may cross the point, hence white is
        // accepted too; bare magenta has a red of 255 and fails.
        QVERIFY2(tab.red() < 200 || tab == Qt::white, qPrintable(tab.name()));
        QVERIFY(boxImage.pixelColor(100, 90).lightness() > boxImage.pixelColor(100, 25).lightness());

        // No focus rectangle: drawing one paints nothing.
        QImage focus(20, 20, QImage::Format_ARGB32);
        focus.fill(Qt::magenta);
        QPainter painter(&focus);
        QStyleOptionFocusRect option;
        option.rect = QRect(0, 0, 20, 20);
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, nullptr);
        // Painting must be finished before the image is read. All 20 x 20 = 400 pixels have to be
        // the exact fill colour.
        painter.end();
        QCOMPARE(pixelsNear(focus, Qt::magenta, 0), 400);
    }

    void splashShowsProgress()
    {
        XSplashScreen splash;
        QCOMPARE(splash.pixmap().size(), QSize(508, 200));
        // Showing the window makes its layout place the bar, which the geometry checks below
        // depend on.
        splash.show();
        splash.setProgress(60, QStringLiteral("正在加载订单..."));
        QCOMPARE(splash.progressBar->value(), 60);
        QCOMPARE(splash.message(), QStringLiteral("正在加载订单..."));
        // Progress may go backwards, and an empty text replaces the old message instead of keeping
        // it.
        splash.setProgress(55, QString());
        QCOMPARE(splash.progressBar->value(), 55);
        QCOMPARE(splash.message(), QString());
        // The bar lies along the bottom edge, across the picture.
        QCOMPARE(
            splash.progressBar->geometry().bottom(), splash.height() - 1 - splash.layout()->contentsMargins().bottom());
        QVERIFY(splash.progressBar->width() > 400);
    }

    // A style made for one window is made by ownedStyle, which gives it to its window: one made anywhere else
    // has no owner and stays for as long as the program runs, once for each window opened. The style under a
    // proxy style belongs to the proxy.
    void stylesAreMadeWithAnOwner()
    {
        QStringList unowned;
        for (const auto& [path, text] :
            TestSupport::programSources({ QStringLiteral("*.cpp"), QStringLiteral("*.h") })) {
            // The one file where a bare factory call is accepted.
            if (path == QLatin1String("kit/appstyle.cpp"))
                continue;
            const QStringList lines = text.split(QLatin1Char('\n'));
            // The check goes line by line, so a proxy's QProxyStyle( and its create call must
            // stand on the same line, or the call is reported as unowned.
            for (int at = 0; at < lines.size(); ++at)
                if (lines.at(at).contains(QLatin1String("QStyleFactory::create"))
                    && !lines.at(at).contains(QLatin1String("QProxyStyle(")))
                    unowned << QStringLiteral("%1:%2: %3").arg(path).arg(at + 1).arg(lines.at(at).trimmed());
        }
        QVERIFY2(unowned.isEmpty(), qPrintable(unowned.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestStyle)
#include "tst_style.moc"
