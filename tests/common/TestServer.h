#pragma once
#include "TestData.h"
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <optional>

// The throwaway database server the test run started (tests/server/test-server.sh).
namespace TestServer {
// Whether the run has one: a test that needs it fails without it, rather than passing unseen.
bool available();
// The address of a fresh, empty database on it (a schema of its own per call).
QString freshDatabase();
// The arguments of the pass on the server: those given (options and all), and the test
// functions named in serverFunctions when that list is not empty. Functions named on the command
// line are kept when the server runs them; none of them being its, the pass is left out (nullopt).
std::optional<QStringList> serverPass(const QMetaObject& suite, int argc, char** argv, const QStringList& serverFunctions);
}

// A Qt Test main() that runs the suite on the embedded engine, then again on the test server:
// the whole suite, or only the test functions named after the class, e.g.
// VESPERON_TEST_BOTH_ENGINES(TestPledges, "commandLine").
#define VESPERON_TEST_BOTH_ENGINES(TestClass, ...)                                                  \
    int main(int argc, char** argv) {                                                               \
        QApplication app(argc, argv);                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true); /* as QTEST_MAIN has it */                         \
        TestClass embedded;                                                                         \
        int failed = QTest::qExec(&embedded, argc, argv);                                           \
        const std::optional<QStringList> pass =                                                     \
            TestServer::serverPass(TestClass::staticMetaObject, argc, argv, QStringList{__VA_ARGS__}); \
        if (!pass) return failed;                                                                   \
        TestData::setEngine(Database::Engine::Server);                                              \
        TestClass server;                                                                           \
        failed += QTest::qExec(&server, *pass);                                                     \
        return failed;                                                                              \
    }
