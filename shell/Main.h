#pragma once
#include <QStringList>

class IniManager;

// Opens the data folder, then the frame, and runs until the user leaves.
int Main(const QStringList& arguments, IniManager& ini);
