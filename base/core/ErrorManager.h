#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include <QString>

// Reports errors naming the procedure (window or report) that raised them. Each procedure names
// itself on entry with a ProcedureScope; the name belongs to the thread that runs it.
class BASE_EXPORT ErrorManager {
public:
    void setProcedure(const QString& name);
    QString procedure() const;
    // Shows a failed storage or file operation; returns the status for chaining.
    const Status& report(const Status& st) const;
    void reportText(const QString& text) const;
    int reported() const { return m_reported; }

private:
    mutable int m_reported = 0;
};

class BASE_EXPORT ProcedureScope {
public:
    ProcedureScope(ErrorManager& errors, const QString& name);
    ~ProcedureScope();

private:
    ErrorManager& m_errors;
    QString m_previous;
};
