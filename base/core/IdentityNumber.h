#pragma once
#include "core/Catalogue.h"
#include <QString>

// A national identity number: 13 digits, the first six the date of birth (YYMMDD). A parishioner's
// is kept as a number (PAR:IDNumber), which has no leading zero, so anyone born in a year ending
// 00 to 09 would lose a digit wherever it is shown: lists, forms, printouts and files show all 13.
namespace IdentityNumber {
inline constexpr int kDigits = 13;
inline constexpr qint64 kLargest = 9999999999999;
// The display picture: all 13 digits, blank when there is no number.
inline constexpr const char* kPicture = "@n013b";
inline QString picture() { return QString::fromLatin1(kPicture); }
// Whether the field keeps an identity number as a number.
inline bool isNumberField(const FieldDef& f) { return &f == &PAR::IDNumber.def(); }
}
