#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// The help windows as data: one topic per help procedure, read from the help library's resource
// file. A new screen's help window is one more entry there; nothing in code names it.
struct HelpTopic {
    QString procedure;   // the registry name, in the mixed case the INI file and error manager show
    QString heading;     // shown exactly, trailing blanks included
    QStringList lines;   // "{dates}" stands for the date entry rule
    QString closing;
    QStringList screens; // the procedures whose help button starts it (none for an orphan)
};

namespace HelpTopics {
// Every topic in the file's order; empty (with the reason in error()) when the file is unreadable.
const std::vector<HelpTopic>& all();
const HelpTopic* find(const QString& procedure);   // case-blind, as the registry is
QString error();
}
