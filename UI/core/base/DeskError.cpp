/*
 * Maps error numbers to their standard descriptions and turns errno values and arbitrary
 * exceptions into DeskError. errorDescription feeds both DeskError constructors and fileError, so
 * a message built anywhere quotes the same words.
 */
#include "UI/core/base/DeskError.h"

#include <cerrno>
#include <new>
#include <system_error>

namespace qdesk {

std::string errorDescription(ErrorNumber number) {
    switch (number) {
        case ErrorNumber::None:
            return "";
        case ErrorNumber::InvalidCall:
            return "Invalid procedure call or argument";
        case ErrorNumber::Overflow:
            return "Overflow";
        case ErrorNumber::OutOfMemory:
            return "Out of memory";
        case ErrorNumber::SubscriptOutOfRange:
            return "Subscript out of range";
        case ErrorNumber::TypeMismatch:
            return "Type mismatch";
        case ErrorNumber::BadFileName:
            return "Bad file name or number";
        case ErrorNumber::FileNotFound:
            return "File not found";
        case ErrorNumber::DeviceIo:
            return "Device I/O error";
        case ErrorNumber::DiskFull:
            return "Disk full";
        case ErrorNumber::PermissionDenied:
            return "Permission denied";
        case ErrorNumber::PathFileAccess:
            return "Path/File access error";
        case ErrorNumber::PathNotFound:
            return "Path not found";
        case ErrorNumber::EntryPointNotFound:
            return "Can't find DLL entry point";
    }
    // Reached only by a number outside the listed enumerators, such as one cast from an int; None
    // gives the empty text instead.
    return "Application-defined or object-defined error";
}

DeskError::DeskError(ErrorNumber number) : DeskError(number, errorDescription(number)) {}

// The description is kept both as what() and in m_description, so both read the same text.
DeskError::DeskError(ErrorNumber number, const std::string& description)
    : std::runtime_error(description), m_number(number), m_description(description) {}

DeskError fileError(int errnoValue, bool pathMissing) {
    switch (errnoValue) {
        case ENOENT:
            // ENOENT alone cannot tell a missing folder from a missing file, so the caller decides
            // through pathMissing.
            return DeskError(pathMissing ? ErrorNumber::PathNotFound : ErrorNumber::FileNotFound);
        case ENOTDIR:
            return DeskError(ErrorNumber::PathNotFound);
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return DeskError(ErrorNumber::PermissionDenied);
        case ENOSPC:
        case EDQUOT:
            return DeskError(ErrorNumber::DiskFull);
        case ENAMETOOLONG:
            return DeskError(ErrorNumber::BadFileName);
        case EIO:
            return DeskError(ErrorNumber::DeviceIo);
        // Every errno not listed here, EISDIR and EFBIG among them, becomes Path/File access error
        // with the system's message in brackets.
        default:
            break;
    }
    // The access error, with the system's own words for what went wrong.
    return DeskError(ErrorNumber::PathFileAccess, errorDescription(ErrorNumber::PathFileAccess) + " (" +
                                                      std::generic_category().message(errnoValue) + ")");
}

DeskError toDeskError(const std::exception& e) {
    // A DeskError, or anything derived from it, is copied as a plain DeskError that keeps its
    // number and description.
    if (const auto* desk = dynamic_cast<const DeskError*>(&e)) {
        return *desk;
    }
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return DeskError(ErrorNumber::OutOfMemory);
    }
    // Any other exception keeps its what() text under number 5.
    return DeskError(ErrorNumber::InvalidCall, e.what());
}

}  // namespace qdesk
