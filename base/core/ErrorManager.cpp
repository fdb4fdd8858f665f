/*
 * Keeps the current procedure's name for each thread and shows error texts under it;
 * ProcedureScope sets a name for a block and puts back the one before when the block ends, so
 * nested scopes unwind in order.
 */
#include "core/ErrorManager.h"
#include "core/Messages.h"

namespace {
thread_local QString t_procedure;
}

void ErrorManager::setProcedure(const QString& name) { t_procedure = name; }
QString ErrorManager::procedure() const { return t_procedure; }

const Status& ErrorManager::report(const Status& st) const {
    if (!st.ok()) reportText(st.message());
    return st;
}

void ErrorManager::reportText(const QString& text) const {
    ++m_reported;
    // With no procedure named, the message title falls back to the program's name.
    const QString where = t_procedure.isEmpty() ? QStringLiteral("Vesperon") : t_procedure;
    Messages::show(QStringLiteral("Error in %1").arg(where), text, Messages::Icon::Error);
}

ProcedureScope::ProcedureScope(ErrorManager& errors, const QString& name) : m_errors(errors), m_previous(errors.procedure()) {
    errors.setProcedure(name);
}

ProcedureScope::~ProcedureScope() { m_errors.setProcedure(m_previous); }
