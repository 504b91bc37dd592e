/*
 * Translates libusb's result numbers into UsbStatus through one table that serves both public
 * functions, each of them searching only the rows of its own family of codes.
 */
#include "libusbstatus.h"

#include <libusb.h>

#include <iterator>

namespace zrmlib {

namespace {

// Part of the lookup key, because the two families share a number: 0 is both LIBUSB_SUCCESS and
// LIBUSB_TRANSFER_COMPLETED.
enum class Source { ErrorCode, TransferStatus };

struct StatusRow
{
    Source eSource;
    int iCode;
    UsbStatus eStatus;
};

// Every code not listed here is UsbStatus::Error.
constexpr StatusRow s_aStatusRows[] = {
    {Source::ErrorCode, LIBUSB_SUCCESS, UsbStatus::Success},
    {Source::ErrorCode, LIBUSB_ERROR_NO_DEVICE, UsbStatus::NoDevice},
    {Source::ErrorCode, LIBUSB_ERROR_OVERFLOW, UsbStatus::Overrun},
    {Source::ErrorCode, LIBUSB_ERROR_PIPE, UsbStatus::Stalled},
    {Source::ErrorCode, LIBUSB_ERROR_TIMEOUT, UsbStatus::Timeout},
    {Source::ErrorCode, LIBUSB_ERROR_BUSY, UsbStatus::Busy},
    {Source::ErrorCode, LIBUSB_ERROR_ACCESS, UsbStatus::Busy},
    {Source::TransferStatus, LIBUSB_TRANSFER_COMPLETED, UsbStatus::Success},
    {Source::TransferStatus, LIBUSB_TRANSFER_NO_DEVICE, UsbStatus::NoDevice},
    {Source::TransferStatus, LIBUSB_TRANSFER_CANCELLED, UsbStatus::Aborted},
    {Source::TransferStatus, LIBUSB_TRANSFER_OVERFLOW, UsbStatus::Overrun},
    {Source::TransferStatus, LIBUSB_TRANSFER_STALL, UsbStatus::Stalled},
    {Source::TransferStatus, LIBUSB_TRANSFER_TIMED_OUT, UsbStatus::Timeout},
};

// The first row that matches in source and code decides. LIBUSB_ERROR_ACCESS gives Busy just as
// LIBUSB_ERROR_BUSY does, while LIBUSB_TRANSFER_ERROR has no row and falls through to Error.
UsbStatus lookUp(Source eSource, int iCode)
{
    for (const StatusRow& cRow : s_aStatusRows)
        if (cRow.eSource == eSource && cRow.iCode == iCode)
            return cRow.eStatus;
    return UsbStatus::Error;
}

} // namespace

UsbStatus usbStatusOfError(int iError)
{
    return lookUp(Source::ErrorCode, iError);
}

UsbStatus usbStatusOfTransfer(int iTransferStatus)
{
    return lookUp(Source::TransferStatus, iTransferStatus);
}

} // namespace zrmlib
