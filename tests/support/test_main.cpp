// Shared main of the core tests: an application object without widgets or a screen, then gtest.
// A core function that reaches for a widget fails here instead of passing unnoticed.

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
