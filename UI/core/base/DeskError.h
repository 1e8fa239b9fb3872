#pragma once
// The error of the operator program: a number and a description, the two
// things its messages quote ("error number:" & number & "):" & description).
//
// The numbers are the run-time error numbers lab engineers know from the
// earlier Windows program (13 Type mismatch, 6 Overflow, 53 File not found),
// so a message reads the same on both. Procedures that pass an error up throw
// DeskError; procedures that report failures as results return an
// ErrorNumber. Any other exception caught by a handler becomes a DeskError
// through toDeskError().

#include <exception>
#include <stdexcept>
#include <string>

namespace qdesk {

enum class ErrorNumber : int {
    None = 0,
    InvalidCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    BadFileName = 52,
    FileNotFound = 53,
    DeviceIo = 57,
    DiskFull = 61,
    PermissionDenied = 70,
    PathFileAccess = 75,
    PathNotFound = 76,
    EntryPointNotFound = 453,
};

// The standard description of a number ("Type mismatch").
std::string errorDescription(ErrorNumber number);

class DeskError : public std::runtime_error {
public:
    explicit DeskError(ErrorNumber number);
    DeskError(ErrorNumber number, const std::string& description);

    int number() const { return static_cast<int>(m_number); }
    ErrorNumber errorNumber() const { return m_number; }
    const std::string& description() const { return m_description; }

private:
    ErrorNumber m_number;
    std::string m_description;
};

// The error of a failed file operation from its errno value. pathMissing
// tells ENOENT for a missing folder (Path not found) from a missing file.
DeskError fileError(int errnoValue, bool pathMissing = false);

// Any exception as a DeskError (std::bad_alloc is Out of memory, anything
// else keeps its what() text under Invalid procedure call).
DeskError toDeskError(const std::exception& e);

// The value of a result that holds a value or an error number (ok(),
// value, error, as Converted does), or its error thrown as a DeskError.
template <class Result>
auto valueOrThrow(const Result& r) -> decltype(r.value) {
    if (!r.ok()) {
        throw DeskError(r.error);
    }
    return r.value;
}

}  // namespace qdesk
