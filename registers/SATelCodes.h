#pragma once
#include "ui/BrowseDefinition.h"

// "SA Telephone Codes": South Africa's telephone area codes by town and by code.
namespace SATelCodes {
BrowseDefinition definition();
}
