#pragma once
#include <QStringList>
#include <functional>

class ErrorManager;
class IniManager;

// The program's life: set-up, the interactive phase in Main, shutdown.
class Startup {
public:
    explicit Startup(const QStringList& arguments);
    ~Startup();
    int run(const std::function<int()>& mainProcedure);

    ErrorManager& errors();
    IniManager& ini();

private:
    void setUp();
    void shutDown();
    QStringList m_args;
    struct Objects;
    Objects* m_objects = nullptr;
    bool m_restoreDrag = false;
    bool m_trace = false;
};
