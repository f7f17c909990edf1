/*
 * Supplies the entry point for window and browser tests. Before any Qt object exists, it points
 * the platform plugin at offscreen and turns off the web engine sandbox. Each is set only when the
 * variable is empty, so a value the caller exports wins. A TempHome then redirects VELMORA_HOME
 * before the application is built. Because the TempHome is declared first, it is destroyed last,
 * after the test object and the application.
 */
#pragma once
// Window and browser tests: a QApplication (offscreen unless QT_QPA_PLATFORM
// says otherwise) with the browser engine's settings, and a VELMORA_HOME of
// its own. Use instead of QTEST_MAIN.
#include "support/testhome.h"

#include <QApplication>

// The environment is written before QApplication is constructed because that constructor picks the
// platform plugin; QTEST_SET_MAIN_SOURCE_PATH lets QFINDTESTDATA look for data beside the test's
// source.
#define VELMORA_UI_TEST_MAIN(TestObject)                                                                               \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))                                                \
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                                               \
        TempHome home;                                                                                                 \
        QApplication app(argc, argv);                                                                                  \
        QApplication::setApplicationName(QStringLiteral("Velmora"));                                                   \
        QApplication::setOrganizationName(QStringLiteral("Velmora"));                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
