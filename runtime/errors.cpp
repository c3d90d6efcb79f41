/*
 * Maps the run time's error numbers to their standard texts and builds the errors that carry them.
 * errorText searches a table sorted by number, raise throws an Error with the text found, and
 * errorFrom turns a standard library exception into one of three numbers and returns the Error for
 * asProgramCode to throw. errorText and raise call each other: an unknown number makes errorText
 * raise error 5, whose own text is then looked up. The table is constant, so there is no state and
 * no order of calls to keep.
 */
#include <algorithm>
#include <array>
#include <new>
#include <string_view>

#include "runtime/error.h"

namespace rt {
namespace {

// One row of the table. The text is a view of a string literal, which lives as long as the
// program, so a row owns nothing.
struct ErrorEntry {
  std::int32_t number;
  std::string_view text;
};

// The run time's own trappable errors, sorted by number.
constexpr std::array kErrorTable = {
    ErrorEntry{3, "Return without GoSub"},
    ErrorEntry{5, "Invalid procedure call or argument"},
    ErrorEntry{6, "Overflow"},
    ErrorEntry{7, "Out of memory"},
    ErrorEntry{9, "Subscript out of range"},
    ErrorEntry{10, "This array is fixed or temporarily locked"},
    ErrorEntry{11, "Division by zero"},
    ErrorEntry{13, "Type mismatch"},
    ErrorEntry{14, "Out of string space"},
    ErrorEntry{16, "Expression too complex"},
    ErrorEntry{17, "Can't perform requested operation"},
    ErrorEntry{18, "User interrupt occurred"},
    ErrorEntry{20, "Resume without error"},
    ErrorEntry{28, "Out of stack space"},
    ErrorEntry{35, "Sub, Function, or Property not defined"},
    ErrorEntry{47, "Too many DLL application clients"},
    ErrorEntry{48, "Error in loading DLL"},
    ErrorEntry{49, "Bad DLL calling convention"},
    ErrorEntry{51, "Internal error"},
    ErrorEntry{52, "Bad file name or number"},
    ErrorEntry{53, "File not found"},
    ErrorEntry{54, "Bad file mode"},
    ErrorEntry{55, "File already open"},
    ErrorEntry{57, "Device I/O error"},
    ErrorEntry{58, "File already exists"},
    ErrorEntry{59, "Bad record length"},
    ErrorEntry{61, "Disk full"},
    ErrorEntry{62, "Input past end of file"},
    ErrorEntry{63, "Bad record number"},
    ErrorEntry{67, "Too many files"},
    ErrorEntry{68, "Device unavailable"},
    ErrorEntry{70, "Permission denied"},
    ErrorEntry{71, "Disk not ready"},
    ErrorEntry{74, "Can't rename with different drive"},
    ErrorEntry{75, "Path/File access error"},
    ErrorEntry{76, "Path not found"},
    ErrorEntry{91, "Object variable or With block variable not set"},
    ErrorEntry{92, "For loop not initialized"},
    ErrorEntry{93, "Invalid pattern string"},
    ErrorEntry{94, "Invalid use of Null"},
    ErrorEntry{97,
               "Can not call friend function on object which is not an instance of defining "
               "class"},
    ErrorEntry{98,
               "A property or method call cannot include a reference to a private object, "
               "either as an argument or as a return value"},
    ErrorEntry{321, "Invalid file format"},
    ErrorEntry{322, "Can't create necessary temporary file"},
    ErrorEntry{325, "Invalid format in resource file"},
    ErrorEntry{367, "Automation library out of date"},
    ErrorEntry{380, "Invalid property value"},
    ErrorEntry{381, "Invalid property array index"},
    ErrorEntry{382, "Set not supported at runtime"},
    ErrorEntry{383, "Set not supported (read-only property)"},
    ErrorEntry{385, "Need property array index"},
    ErrorEntry{387, "Set not permitted"},
    ErrorEntry{393, "Get not supported at runtime"},
    ErrorEntry{394, "Get not supported (write-only property)"},
    ErrorEntry{422, "Property not found"},
    ErrorEntry{423, "Property or method not found"},
    ErrorEntry{424, "Object required"},
    ErrorEntry{429, "ActiveX component can't create object"},
    ErrorEntry{430, "Class does not support Automation or does not support expected interface"},
    ErrorEntry{432, "File name or class name not found during Automation operation"},
    ErrorEntry{438, "Object doesn't support this property or method"},
    ErrorEntry{440, "Automation error"},
    ErrorEntry{443, "Automation object does not have a default value"},
    ErrorEntry{445, "Object doesn't support this action"},
    ErrorEntry{446, "Object doesn't support named arguments"},
    ErrorEntry{447, "Object doesn't support current locale setting"},
    ErrorEntry{448, "Named argument not found"},
    ErrorEntry{449, "Argument not optional"},
    ErrorEntry{450, "Wrong number of arguments or invalid property assignment"},
    ErrorEntry{451,
               "Property let procedure not defined and property get procedure did not "
               "return an object"},
    ErrorEntry{452, "Invalid ordinal"},
    ErrorEntry{453, "Specified DLL function not found"},
    ErrorEntry{454, "Code resource not found"},
    ErrorEntry{455, "Code resource lock error"},
    ErrorEntry{457, "This key is already associated with an element of this collection"},
    ErrorEntry{458, "Variable uses an Automation type not supported in Visual Basic"},
    ErrorEntry{459, "Object or class does not support the set of events"},
    ErrorEntry{460, "Invalid clipboard format"},
    ErrorEntry{461, "Method or data member not found"},
    ErrorEntry{462, "The remote server machine does not exist or is unavailable"},
    ErrorEntry{463, "Class not registered on local machine"},
    ErrorEntry{480, "Can't create AutoRedraw image"},
    ErrorEntry{481, "Invalid picture"},
    ErrorEntry{482, "Printer error"},
    ErrorEntry{483, "Printer driver does not support specified property"},
    ErrorEntry{484,
               "Problem getting printer information from the system. Make sure the printer "
               "is set up correctly"},
    ErrorEntry{485, "Invalid picture type"},
    ErrorEntry{486, "Can't print form image to this type of printer"},
    ErrorEntry{520, "Can't empty Clipboard"},
    ErrorEntry{521, "Can't open Clipboard"},
};

// The binary search in errorText works only on sorted rows, so a new entry put in the wrong place
// stops the build here. Two rows with the same number would pass this check, and the search would
// then find the first of them.
static_assert(std::is_sorted(kErrorTable.begin(), kErrorTable.end(),
                             [](const ErrorEntry& a, const ErrorEntry& b) {
                               return a.number < b.number;
                             }));

}  // namespace

// Finds the first row whose number is not below the one asked for, then checks that it is an exact
// match. 53 lands on its own row and gives "File not found"; 4 lands on the row for 5 and is
// refused; 600 runs past the last row and is refused too.
std::string errorText(std::int32_t number) {
  auto it =
      std::lower_bound(kErrorTable.begin(), kErrorTable.end(), number,
                       [](const ErrorEntry& entry, std::int32_t n) { return entry.number < n; });
  // The end test has to come first, since there is no row to read there. The row for 5 must stay
  // in the table: without it this raise would look up 5, fail and raise 5 again without end.
  if (it == kErrorTable.end() || it->number != number) raise(kErrInvalidCall);
  // Copies the text, so the caller's string does not depend on the table.
  return std::string(it->text);
}

// The text is looked up before the Error exists, so a number missing from the table leaves here as
// error 5 and not under its own number. An Error with a foreign number, such as a kit result code,
// has to be constructed directly.
void raise(std::int32_t number) {
  throw Error(number, errorText(number));
}

// Returns the error and does not throw it. The three numbers it can choose all have rows in the
// table, so the lookup at the end finds a text.
Error errorFrom(const std::exception& failure) {
  std::int32_t number = kErrInternal;
  // The casts also match derived classes, so a std::bad_array_new_length counts as out of memory.
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
    number = kErrOutOfMemory;
  } else if (dynamic_cast<const std::out_of_range*>(&failure) != nullptr) {
    // This is what a failed vector at() becomes, for example an index of 3 into three elements.
    number = kErrSubscript;
  }
  return Error(number, errorText(number));
}

}  // namespace rt
