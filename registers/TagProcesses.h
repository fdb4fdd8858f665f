#pragma once
#include "ui/ProcessWindow.h"

// Tagging every active parishioner at once, and untagging them: one pass over PARISHN in file
// order, in one transaction, with the progress window. Inactive parishioners keep their tags
// either way; Cancel stops the pass and keeps what it did.
RecordProcess::Result TagAll_Process(QWidget* parent);
RecordProcess::Result UnTagAll_Process(QWidget* parent);
