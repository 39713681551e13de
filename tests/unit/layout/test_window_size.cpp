/*
 * Checks how a width is sorted into compact, medium or expanded, and how a column count follows
 * from that class. Two table-driven tests feed widths from both sides of each limit to
 * windowSizeOf and responsiveColumns; a third fixes the text form and the order of the values.
 */
#include <QtTest>

#include "layout/window_size.h"

// Lets QVariant hold a WindowSize, which the "expected" column and QFETCH rely on.
Q_DECLARE_METATYPE(WindowSize)

class TestWindowSize : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void widthClasses_data();
    void widthClasses();
    void columnsFollowTheClass_data();
    void columnsFollowTheClass();
    void textForm();
};

void TestWindowSize::widthClasses_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<WindowSize>("expected");
    QTest::newRow("0") << 0.0 << WindowSize::compact;
    QTest::newRow("360") << 360.0 << WindowSize::compact;
    QTest::newRow("599") << 599.0 << WindowSize::compact;
    // Fractions are not rounded: 599.5 is still compact and 840.5 is already expanded, while 600
    // and 840 themselves both belong to medium.
    QTest::newRow("599.5") << 599.5 << WindowSize::compact;
    QTest::newRow("600") << 600.0 << WindowSize::medium;
    QTest::newRow("840") << 840.0 << WindowSize::medium;
    QTest::newRow("840.5") << 840.5 << WindowSize::expanded;
    QTest::newRow("841") << 841.0 << WindowSize::expanded;
    QTest::newRow("1920") << 1920.0 << WindowSize::expanded;
}

void TestWindowSize::widthClasses()
{
    QFETCH(double, width);
    QFETCH(WindowSize, expected);
    QCOMPARE(windowSizeOf(width), expected);
}

void TestWindowSize::columnsFollowTheClass_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("599") << 599.0 << 2;
    QTest::newRow("600") << 600.0 << 3;
    QTest::newRow("840") << 840.0 << 3;
    QTest::newRow("841") << 841.0 << 5;
}

void TestWindowSize::columnsFollowTheClass()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    // The counts 2, 3 and 5 all differ, so a result shows which class was chosen.
    QCOMPARE(responsiveColumns(width, 2, 3, 5), columns);
}

void TestWindowSize::textForm()
{
    QCOMPARE(windowSizeText(WindowSize::compact), QStringLiteral("WindowSize.compact"));
    QCOMPARE(windowSizeText(WindowSize::medium), QStringLiteral("WindowSize.medium"));
    QCOMPARE(windowSizeText(WindowSize::expanded), QStringLiteral("WindowSize.expanded"));
    QVERIFY(WindowSize::compact < WindowSize::medium && WindowSize::medium < WindowSize::expanded);
}

QTEST_APPLESS_MAIN(TestWindowSize)
#include "test_window_size.moc"
