#pragma once
#include <QString>

// The throwaway database server the test run started (tests/server/test-server.sh).
namespace TestServer {
// Whether the run has one: a test that needs it fails without it, rather than passing unseen.
bool available();
// The address of a fresh, empty database on it (a schema of its own per call).
QString freshDatabase();
}

// A Qt Test main() that runs the suite on the embedded engine, then again on the test server.
#define VESPERON_TEST_BOTH_ENGINES(TestClass)                                                       \
    int main(int argc, char** argv) {                                                               \
        QApplication app(argc, argv);                                                               \
        TestClass embedded;                                                                         \
        int failed = QTest::qExec(&embedded, argc, argv);                                           \
        TestData::setEngine(Database::Engine::Server);                                              \
        TestClass server;                                                                           \
        failed += QTest::qExec(&server, argc, argv);                                                \
        return failed;                                                                              \
    }
