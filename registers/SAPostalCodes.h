#pragma once
#include "ui/BrowseDefinition.h"

// "SA Postal Codes": the older list of postal codes, one code per place.
namespace SAPostalCodes {
BrowseDefinition definition();
}
