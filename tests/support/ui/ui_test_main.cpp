// Shared main of the user-interface tests: a QApplication on the offscreen platform, then gtest.

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A line edit fades its clear button in and out with an animation that has no parent and
    // deletes itself when it ends. Let those still running end before the application goes, so
    // that the leak check at exit does not count them.
    QTest::qWait(500);
    return result;
}
