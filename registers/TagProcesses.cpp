/*
 * Each function runs a RecordProcess over PARISHN whose callback sets or clears the tag field and
 * returns true only for a record it changed.
 */
#include "TagProcesses.h"
#include "ParishionerViews.h"
#include "core/Procedures.h"

RecordProcess::Result TagAll_Process(QWidget* parent) {
    return RecordProcess(TableId::PARISHN, [](Record& r) {
               // Any non-empty tag, whatever its text, counts as tagged, so such records are
               // skipped and keep their value.
               if (!r.get(PAR::Tag).isEmpty() || !r.get(PAR::Inactive).isEmpty()) return false;
               r.set(PAR::Tag, ParishionerViews::kTagMark);
               return true;
           }).run(parent);
}

RecordProcess::Result UnTagAll_Process(QWidget* parent) {
    return RecordProcess(TableId::PARISHN, [](Record& r) {
               // Only the exact ParishionerViews mark is cleared; a tag holding other text is left
               // as it is.
               if (r.get(PAR::Tag) != ParishionerViews::kTagMark || !r.get(PAR::Inactive).isEmpty()) return false;
               r.set(PAR::Tag, QString());
               return true;
           }).run(parent);
}

VESPERON_PROCEDURE(TagAll_Process, [](const Procedures::Args&) { TagAll_Process(nullptr); })
VESPERON_PROCEDURE(UnTagAll_Process, [](const Procedures::Args&) { UnTagAll_Process(nullptr); })
