#pragma once

#include <QtGlobal>

// The sensor driver interface: every vkzrmz_* call returns a signed 32-bit
// status, 0 for success, positive for a warning and negative for an error.
// Codes of VkZrmLib (0xC00000xx, 0xD00000xx) are passed through unchanged.
//
// Sessions and channels are numbered 1 to 32; a boolean is an unsigned 16-bit
// 0 or 1.

constexpr qint32 VKZRMZ_ERROR_PARAMETER1 = qint32(0xBFFC0001);
constexpr qint32 VKZRMZ_ERROR_PARAMETER2 = qint32(0xBFFC0002);
constexpr qint32 VKZRMZ_ERROR_PARAMETER3 = qint32(0xBFFC0003);
constexpr qint32 VKZRMZ_ERROR_PARAMETER4 = qint32(0xBFFC0004);
constexpr qint32 VKZRMZ_ERROR_PARAMETER5 = qint32(0xBFFC0005);
constexpr qint32 VKZRMZ_ERROR_INSTRUMENT_ERROR = qint32(0xBFFC09F0);
constexpr qint32 VKZRMZ_ERROR_INTERPRETING_RESPONSE = qint32(0xBFFC09F5);
constexpr qint32 VKZRMZ_ERROR_COMMAND_NOT_FOUND = qint32(0xBFFC09F7);
constexpr qint32 VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED = qint32(0xBFFC09F8);
constexpr qint32 VKZRMZ_ERROR_INVALID_VALUE = qint32(0xBFFC09F9);
constexpr qint32 VKZRMZ_ERROR_INCORRECT_CHANNEL = qint32(0xBFFC09FA);
constexpr qint32 VKZRMZ_ERROR_TIMEOUT = qint32(0xBFFC09FB);
constexpr qint32 VKZRMZ_ERROR_MAX_REGISTER_EVENTS = qint32(0xBFFC09FC);
constexpr qint32 VKZRMZ_ERROR_REGISTER_EVENT = qint32(0xBFFC09FD);
constexpr qint32 VKZRMZ_ERROR_SENSOR_ASSIGNED_TO_CHANNEL = qint32(0xBFFC09FE);
constexpr qint32 VKZRMZ_ERROR_SMALL_BUFFER = qint32(0xBFFC09FF);
constexpr qint32 VKZRMZ_ERROR_MEAS_NOT_AVAILABLE = qint32(0xBFFC0A00);
constexpr qint32 VKZRMZ_ERROR_MAX_TIME_EXCEEDED = qint32(0xBFFC0A01);

constexpr qint32 VKZRMZ_WARNING_SENSOR_TYPE_UNKNOWN = qint32(0x3FFF0111);

// Status codes of VkZrmLib that the driver looks at.
constexpr qint32 VKZRMZ_LIBRARY_INVALID_RESOURCE = qint32(0xC0000002);
constexpr qint32 VKZRMZ_LIBRARY_DISCONNECTED = qint32(0xC0000005);

extern "C" {

// Called on VkZrmLib's dispatcher thread when a sensor is attached or removed.
typedef void (*VkZrmzDeviceChangedCallback)(quintptr iContext);

// Opening and closing. The opening calls write the session number (0 on failure).
qint32 vkzrmz_init(const char* pszResource, quint16 bIdQuery, quint16 bReset, quint32* piSession);
qint32 vkzrmz_init_long_distance(quint16 bIdQuery, quint16 bReset, const char* pszResource, quint32* piSession);
// The device layer's opening call; it clears the 256 lines of pszErrorLines.
qint32 vkzrmz_lma_init(const char* pszResource, quint16 bIdQuery, quint16 bReset, quint32* piSession,
                       char pszErrorLines[256][128]);
// Opens a further sensor on channel 2 to 31 of an open session.
qint32 vkzrmz_AddSensor(qint32 iSession, qint32 iChannel, const char* pszResource, quint16 bIdQuery, quint16 bReset);
qint32 vkzrmz_CloseSensor(qint32 iSession, qint32 iChannel);
// Closes a whole session; 0 closes every open session.
qint32 vkzrmz_close(qint32 iSession);
// "*RST", the default set-up and the status check.
qint32 vkzrmz_chan_reset(qint32 iSession, qint32 iChannel);
// The time-out of every wait for a receipt or an answer, for all sessions; 25000 ms at start.
qint32 vkzrmz_setTimeout(quint32 iMs);
qint32 vkzrmz_getTimeout(quint32* piMs);

// Commands. The value of a write points to a qint32 (integer or enumeration API
// value), a float or a text, as the sensor types the command; channel -1
// addresses every channel that holds a sensor.
qint32 vkzrmz_WriteCommand(qint32 iSession, qint32 iChannel, const char* pszCommand, const void* pValue);
// Asks the command and reads the answer from the value cache into pResult.
// A result buffer that holds "Uptime" asks for the uptime entry alone.
qint32 vkzrmz_ReadValue(qint32 iSession, qint32 iChannel, const char* pszCommand, void* pResult, qint32 iSize);
// VKZRMZ_ERROR_INSTRUMENT_ERROR when the sensor reported an error since the last check.
qint32 vkzrmz_checkStatus(qint32 iSession);
qint32 vkzrmz_chans_abort(qint32 iSession);
// Sends the command as written and the value text; neither may hold a line end.
qint32 vkzrmz_WriteCustomCommand(qint32 iSession, qint32 iChannel, const char* pszCommand, const char* pszValue);
// Asks the command (with the parameter text when it is not empty) and writes the
// answer into pszBuffer and the command's cached type into piType.
qint32 vkzrmz_ReadCustom(qint32 iSession, qint32 iChannel, const char* pszCommand, const char* pszParameter,
                         char* pszBuffer, qint32 iSize, qint32* piType);

// Session-wide calls.
qint32 vkzrmz_chans_getCount(qint32 iSession, quint32* piCount);
qint32 vkzrmz_chans_initiate(qint32 iSession);
qint32 vkzrmz_chans_zero(qint32 iSession);
qint32 vkzrmz_scope_fastZero(qint32 iSession);
qint32 vkzrmz_chans_isZeroingComplete(qint32 iSession, quint16* pbComplete);

// Status registers 1 to 12 of a session; a boolean result is 1 when the word
// and the mask share a set bit. Direction of catchEvent: 0 none, 1 rising,
// 2 falling, 3 both.
qint32 vkzrmz_status_checkCondition(qint32 iSession, qint32 iRegister, quint32 iMask, quint16* pbResult);
qint32 vkzrmz_status_catchEvent(qint32 iSession, qint32 iRegister, quint32 iMask, qint32 iDirection);
// Reads the event word against the mask, then clears the bits of the clear mask.
qint32 vkzrmz_status_checkEvent(qint32 iSession, qint32 iRegister, quint32 iMask, quint32 iClearMask,
                                quint16* pbResult);
qint32 vkzrmz_status_enableEventNotification(qint32 iSession, qint32 iRegister, quint32 iMask);
qint32 vkzrmz_status_disableEventNotification(qint32 iSession, qint32 iRegister, quint32 iMask);
qint32 vkzrmz_status_registerWindowMessage(qint32 iSession, quint32 iWindow, quint32 iMessage);
qint32 vkzrmz_status_preset(qint32 iSession);

// Errors. Messages take buffers of at least 256 characters. error_query hands
// out and removes the oldest error of the session ("No Error" and 0 when none).
qint32 vkzrmz_error_query(qint32 iSession, qint32* piCode, char* pszMessage);
// The driver's text of a code, else VkZrmLib's; 0x3FFF0085 for a code neither knows.
qint32 vkzrmz_error_message(qint32 iSession, qint32 iCode, char* pszMessage);
// 0 switches vkzrmz_checkStatus off for the session.
qint32 vkzrmz_errorCheckState(qint32 iSession, qint32 iState);
// Always the warning 0x3FFC0105.
qint32 vkzrmz_revision_query(qint32 iSession, char* pszDriverRevision, char* pszSensorRevision);
// "*RST" and the default set-up on every channel, then the status check.
qint32 vkzrmz_reset(qint32 iSession);
// The first non-zero "*TST" answer in channel order, or 0.
qint32 vkzrmz_self_test(qint32 iSession, quint16* piResult);
// Update times in seconds and the calibration test of one channel.
qint32 vkzrmz_system_setStatusUpdateTime(qint32 iSession, qint32 iChannel, double dSeconds);
qint32 vkzrmz_system_getStatusUpdateTime(qint32 iSession, qint32 iChannel, double* pdSeconds);
qint32 vkzrmz_system_setResultUpdateTime(qint32 iSession, qint32 iChannel, double dSeconds);
qint32 vkzrmz_system_getResultUpdateTime(qint32 iSession, qint32 iChannel, double* pdSeconds);
qint32 vkzrmz_calib_test(qint32 iSession, qint32 iChannel, double* pdResult);
qint32 vkzrmz_calib_getTestDeviation(qint32 iSession, qint32 iChannel, double* pdDeviation);
qint32 vkzrmz_calib_getTestReference(qint32 iSession, qint32 iChannel, double* pdReference);

// Measurement results. A channel's result reports complete once; the read
// calls start a measurement and wait up to iTimeoutMs for its result
// (VKZRMZ_ERROR_MAX_TIME_EXCEEDED), the fetch calls return the latest result
// (VKZRMZ_ERROR_MEAS_NOT_AVAILABLE before one arrived). A buffer fetch with
// capacity 0 and no destination writes the result's size to the count.
qint32 vkzrmz_chan_isMeasurementComplete(qint32 iSession, qint32 iChannel, quint16* pbComplete);
qint32 vkzrmz_chans_isMeasurementComplete(qint32 iSession, quint16* pbComplete);
qint32 vkzrmz_meass_readMeasurement(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, double* pdResult);
qint32 vkzrmz_meass_readMeasurementAux(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, double* pdResult,
                                       double* pdAux1, double* pdAux2);
qint32 vkzrmz_meass_fetchMeasurement(qint32 iSession, qint32 iChannel, double* pdResult);
qint32 vkzrmz_meass_fetchMeasurementAux(qint32 iSession, qint32 iChannel, qint32 iReserved, double* pdResult,
                                        double* pdAux1, double* pdAux2);
qint32 vkzrmz_meass_readBufferMeasurement(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, qint32 iCapacity,
                                          double* pdValues, qint32* piCount);
qint32 vkzrmz_meass_readBufferMeasurementAux(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, qint32 iCapacity,
                                             double* pdValues, double* pdAux1, double* pdAux2, qint32* piCount);
qint32 vkzrmz_meass_fetchBufferMeasurement(qint32 iSession, qint32 iChannel, qint32 iCapacity, double* pdValues,
                                           qint32* piCount);
qint32 vkzrmz_meass_fetchBufferMeasurementAux(qint32 iSession, qint32 iChannel, qint32 iReserved,
                                              qint32 iCapacity, double* pdValues, double* pdAux1, double* pdAux2,
                                              qint32* piCount);
qint32 vkzrmz_meass_sendSoftwareTrigger(qint32 iSession, qint32 iChannel);

// The connected legacy sensors, listed again by every count; the library driver
// is opened for the listing when nothing keeps it open. Index from 1; the
// texts take buffers of 128 characters.
qint32 vkzrmz_GetSensorCount(qint32 iSession, quint32* piCount);
qint32 vkzrmz_GetSensorInfo(qint32 iSession, qint32 iIndex, char* pszName, char* pszType, char* pszSerial);
// Null removes the callback; while one is installed the library driver stays open.
qint32 vkzrmz_status_setDeviceChangedCallback(VkZrmzDeviceChangedCallback pCallback, quintptr iContext);
qint32 vkzrmz_status_driverOpenState(quint16* pbOpen);
// The sensor hub: its status (present is 1 when it answers), the sensor on a
// port 0 to 3, and a session on that sensor, the port given as 0 to 3 or as
// a letter A to D in either case.
qint32 vkzrmz_GetDeviceStatusZ5(qint32 iUnused, quint32* piPresent);
qint32 vkzrmz_GetDeviceInfoZ5(qint32 iUnused, quint32 iPort, char* pszName, char* pszType, char* pszSerial,
                              quint16* pbPresent);
qint32 vkzrmz_initZ5(quint32 iPort, quint16 bIdQuery, quint16 bReset, quint32* piSession);
// The library handle of a channel's sensor, 0 when it holds none.
qint32 vkzrmz_GetSessionControlHandle(qint32 iSession, qint32 iChannel, long* plHandle);
// The cached value and limits of an integer or real command; 0x80000000 when
// the sensor reported none.
qint32 vkzrmz_chan_getCacheRange(qint32 iSession, qint32 iChannel, const char* pszCommand, double* pdValue,
                                 double* pdMinimum, double* pdMaximum);
// Always an empty map.
qint32 vkzrmz_getUsageMap(qint32 iSession, char* pszBuffer, qint32 iSize, quint32* piLength);
// Service calls; each unlocks the sensor with the service access code first.
// The temperature reading locks it again afterwards.
qint32 vkzrmz_service_getDetectorTemperature(qint32 iSession, qint32 iChannel, double* pdTemperature);
qint32 vkzrmz_service_startSimulation(qint32 iSession, qint32 iChannel, qint32 iCount);
// Codes and values hold iSize elements each; the sensor asks for its number
// of points first, and more than iSize is refused (VKZRMZ_ERROR_PARAMETER5).
qint32 vkzrmz_service_setSimulationValues(qint32 iSession, qint32 iChannel, const qint32* piCodes,
                                          const double* pdValues, qint32 iSize);
qint32 vkzrmz_service_stopSimulation(qint32 iSession, qint32 iChannel);

// Channel control. Modes: 0 continuous average, 1 buffered continuous average,
// 2 time slot, 3 burst, 4 trace, 6 CCDF, 7 PDF.
qint32 vkzrmz_chan_mode(qint32 iSession, qint32 iChannel, qint32 iMode);
qint32 vkzrmz_chan_initiate(qint32 iSession, qint32 iChannel);
qint32 vkzrmz_chan_abort(qint32 iSession, qint32 iChannel);
qint32 vkzrmz_chan_setInitContinuousEnabled(qint32 iSession, qint32 iChannel, quint16 bEnabled);
qint32 vkzrmz_chan_getInitContinuousEnabled(qint32 iSession, qint32 iChannel, quint16* pbEnabled);
// 0 none, 1 minimum and maximum, 2 random maximum.
qint32 vkzrmz_chan_setAuxiliary(qint32 iSession, qint32 iChannel, qint32 iAuxiliary);
qint32 vkzrmz_chan_getAuxiliary(qint32 iSession, qint32 iChannel, qint32* piAuxiliary);
// 1 or 2.
qint32 vkzrmz_chan_setSamplingFrequency(qint32 iSession, qint32 iChannel, qint32 iFrequency);
qint32 vkzrmz_chan_getSamplingFrequency(qint32 iSession, qint32 iChannel, qint32* piFrequency);
// Returns once the command is sent; poll vkzrmz_chan_isZeroComplete.
qint32 vkzrmz_chan_zero(qint32 iSession, qint32 iChannel);
// Mode 4 (low frequencies) or 5 (high frequencies); waits for the receipt.
qint32 vkzrmz_chan_zeroAdvanced(qint32 iSession, qint32 iChannel, qint32 iMode);
qint32 vkzrmz_chan_isZeroComplete(qint32 iSession, qint32 iChannel, quint16* pbComplete);
// The self-test report, cut to iSize - 1 characters and terminated; without a
// result buffer the report's length + 1.
qint32 vkzrmz_chan_selfTest(qint32 iSession, qint32 iChannel, char* pszResult, qint32 iSize);
// The value of an information key (the empty key: the whole text), always
// terminated; the size needed when it was cut.
qint32 vkzrmz_chan_info(qint32 iSession, qint32 iChannel, const char* pszKey, qint32 iSize, char* pszBuffer);
// Line iIndex (from 0) of the information text, key and value.
qint32 vkzrmz_chan_infoHeader(qint32 iSession, qint32 iChannel, qint32 iIndex, qint32 iSize, char* pszBuffer);
qint32 vkzrmz_chan_infosCount(qint32 iSession, qint32 iChannel, quint32* piCount);

// Averaging, range, corrections, continuous average, burst and time exclusion:
// setters and getters of one command row each. Enumerations: averaging type
// 0 "RES", 1 "NSR"; terminal control 0 "MOV", 1 "REP"; frequency spacing
// 0 "LIN", 1 "LOG".
qint32 vkzrmz_avg_setCount(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_avg_getCount(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_avg_setEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_avg_getEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_avg_setAutoEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_avg_getAutoEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_avg_setAutoResolution(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_avg_getAutoResolution(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_avg_setAutoType(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_avg_setAutoNoiseSignalRatio(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_avg_getAutoNoiseSignalRatio(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_avg_setAutoMaxMeasuringTime(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_avg_getAutoMaxMeasuringTime(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_avg_setSlot(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_avg_getSlot(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_avg_setTerminalControl(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_avg_getTerminalControl(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_range_setAutoEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_range_getAutoEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_range_setCrossoverLevel(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_range_getCrossoverLevel(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_range_setRange(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_corr_setOffset(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_corr_getOffset(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_corr_setOffsetEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_corr_getOffsetEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_corr_setDutyCycle(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_corr_getDutyCycle(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_corr_setDutyCycleEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_corr_getDutyCycleEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_corr_setSParamDeviceEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_corr_getSParamDeviceEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_corr_setSParamDevice(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_corr_getSParamDevice(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_chan_setCorrectionFrequency(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_chan_getCorrectionFrequency(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_chan_setCorrectionFrequencyStep(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_chan_getCorrectionFrequencyStep(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_chan_setCorrectionFrequencySpacing(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_chan_getCorrectionFrequencySpacing(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_chan_setReflectionGammaMagn(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_chan_getReflectionGammaMagn(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_chan_setReflectionGammaPhase(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_chan_getReflectionGammaPhase(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_chan_setReflectionGammaUncertainty(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_chan_getReflectionGammaUncertainty(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_chan_setSourceGammaMagnitude(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_chan_getSourceGammaMagnitude(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_chan_setSourceGammaPhase(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_chan_getSourceGammaPhase(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_chan_setSourceGammaCorrEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_chan_getSourceGammaCorrEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_chan_setContAvAperture(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_chan_getContAvAperture(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_chan_setContAvSmoothingEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_chan_getContAvSmoothingEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_chan_setContAvBufferedEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_chan_getContAvBufferedEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_chan_setContAvBufferSize(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_chan_getContAvBufferSize(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_chan_getContAvBufferCount(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_chan_setBurstDropoutTolerance(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_chan_getBurstDropoutTolerance(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_chan_setBurstChopperEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_chan_getBurstChopperEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_timing_setTimingExcludeStart(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_timing_getTimingExcludeStart(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_timing_setTimingExcludeStop(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_timing_getTimingExcludeStop(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_avg_getAutoType(qint32 iSession, qint32 iChannel, qint32* piType);
qint32 vkzrmz_range_getRange(qint32 iSession, qint32 iChannel, qint32* piRange);
qint32 vkzrmz_avg_reset(qint32 iSession, qint32 iChannel);
// Configure calls: they stop at the first failing step and undo nothing.
qint32 vkzrmz_avg_configureAvgAuto(qint32 iSession, qint32 iChannel, qint32 iResolution);
qint32 vkzrmz_avg_configureAvgNSRatio(qint32 iSession, qint32 iChannel, double dMaxNoiseRatio, double dUpperTimeLimit);
qint32 vkzrmz_avg_configureAvgManual(qint32 iSession, qint32 iChannel, qint32 iCount);
qint32 vkzrmz_chan_configureReflectGammaCorr(qint32 iSession, qint32 iChannel, double dMagnitude, double dPhase);
qint32 vkzrmz_chan_configureSourceGammaCorr(qint32 iSession, qint32 iChannel, quint16 bState, double dMagnitude,
                                            double dPhase);
// The duty cycle is written only when bState is not 0.
qint32 vkzrmz_corr_configureDutyCycle(qint32 iSession, qint32 iChannel, quint16 bState, double dDutyCycle);
// The fourth and fifth arguments are not used.
qint32 vkzrmz_corr_configureCorrections(qint32 iSession, qint32 iChannel, quint16 bOffsetState, quint16 bUnused1,
                                        quint16 bUnused2, quint16 bSParamState, double dOffset);
qint32 vkzrmz_timing_configureExclude(qint32 iSession, qint32 iChannel, double dStart, double dStop);
// Lists and information. The lists are comma-separated and, like the
// information value, always terminated; a cut one returns the size it needs.
qint32 vkzrmz_corr_getSParamDevList(qint32 iSession, qint32 iChannel, qint32 iSize, char* pszBuffer);
// Keys "Fast", "Normal", "HighPrecision", "Tracemode", or "" for the whole text.
qint32 vkzrmz_chan_getContAvBufferInfo(qint32 iSession, qint32 iChannel, const char* pszKey, qint32 iSize,
                                       char* pszBuffer);
// The video bandwidths that the sensor offers; setBw and getBw address one by
// its place in that list (from 0).
qint32 vkzrmz_bandwidth_getBwList(qint32 iSession, qint32 iChannel, qint32 iSize, char* pszBuffer);
qint32 vkzrmz_bandwidth_setBw(qint32 iSession, qint32 iChannel, qint32 iIndex);
qint32 vkzrmz_bandwidth_getBw(qint32 iSession, qint32 iChannel, qint32* piIndex);

// Trigger. Source: 0 "BUS", 1 "EXT", 2 "HOLD", 3 "IMM", 4 "INT", 5 "EXT2";
// slope: 0 "POS", 1 "NEG".
qint32 vkzrmz_trigger_setSource(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_trigger_getSource(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_trigger_setLevel(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_trigger_getLevel(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_trigger_setSlope(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_trigger_getSlope(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_trigger_setDelay(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_trigger_getDelay(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_trigger_setAutoDelayEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_trigger_getAutoDelayEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_trigger_setHoldoff(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_trigger_getHoldoff(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_trigger_setHysteresis(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_trigger_getHysteresis(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_trigger_setCount(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_trigger_getCount(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_trigger_setAutoTriggerEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_trigger_getAutoTriggerEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_trigger_setDropoutTime(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_trigger_getDropoutTime(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_trigger_setMasterState(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_trigger_getMasterState(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_trigger_setSyncState(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_trigger_getSyncState(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_trigger_immediate(qint32 iSession, qint32 iChannel);
qint32 vkzrmz_trigger_configureInternal(qint32 iSession, qint32 iChannel, qint32 iSlope, double dLevel);
qint32 vkzrmz_trigger_configureExternal(qint32 iSession, qint32 iChannel, double dDelay);

// Statistics, time slot and trace. Trace terminal control: 0 "MOV", 1 "REP";
// trace averaging type: 0 "RES", 1 "NSR".
qint32 vkzrmz_stat_setOffsetTime(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_stat_getOffsetTime(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_stat_setTime(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_stat_getTime(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_stat_setMidOffset(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_stat_getMidOffset(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_stat_setMidLength(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_stat_getMidLength(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_stat_setScaleRefLevel(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_stat_getScaleRefLevel(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_stat_setScaleRange(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_stat_getScaleRange(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_stat_setScalePoints(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_stat_getScalePoints(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_stat_getScaleWidth(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_tslot_setTimeSlotCount(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_tslot_getTimeSlotCount(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_tslot_setTimeSlotWidth(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_tslot_getTimeSlotWidth(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_tslot_setTimeSlotMidOffset(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_tslot_getTimeSlotMidOffset(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_tslot_setTimeSlotMidLength(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_tslot_getTimeSlotMidLength(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_tslot_setTimeSlotChopperEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_tslot_getTimeSlotChopperEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_scope_getAverageEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_scope_getAverageTerminalControl(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_scope_setAverageCount(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_scope_getAverageCount(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_scope_setAutoEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_scope_getAutoEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_scope_setAutoType(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_scope_getAutoType(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_scope_setAutoResolution(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_scope_getAutoResolution(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_scope_setAutoNoiseSignalRatio(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_scope_getAutoNoiseSignalRatio(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_scope_setAutoMaxMeasuringTime(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_scope_getAutoMaxMeasuringTime(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_scope_setPoints(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_scope_getPoints(qint32 iSession, qint32 iChannel, qint32* piValue);
qint32 vkzrmz_scope_setTime(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_scope_getTime(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_scope_setOffsetTime(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_scope_getOffsetTime(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_scope_setRealtimeEnabled(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_scope_getRealtimeEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_scope_setEquivalentSampling(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_scope_getEquivalentSampling(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_scope_setAverageEnabled(qint32 iSession, qint32 iChannel, quint16 bEnabled);
qint32 vkzrmz_scope_setAverageTerminalControl(qint32 iSession, qint32 iChannel, qint32 iControl);
qint32 vkzrmz_stat_confTimegate(qint32 iSession, qint32 iChannel, double dOffset, double dTime, double dMidOffset,
                                double dMidLength);
qint32 vkzrmz_stat_confScale(qint32 iSession, qint32 iChannel, qint32 iPoints, double dRefLevel, double dRange);
// Also sets the exclusion start to a tenth and the exclusion stop to a millionth of the width.
qint32 vkzrmz_tslot_configureTimeSlot(qint32 iSession, qint32 iChannel, qint32 iCount, double dWidth);
// Real-time sampling is set only where the sensor has it.
qint32 vkzrmz_scope_configureScope(qint32 iSession, qint32 iChannel, qint32 iPoints, quint16 bRealtime, double dTime,
                                   double dOffsetTime);

// Pulse analysis of a trace. Algorithm: 0 "HIST", 1 "INT", 3 "PEAK". The
// getters of several results store each before asking the next; slope 0 is
// the positive, 1 the negative transition.
qint32 vkzrmz_scope_meas_getMeasEnabled(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_scope_meas_setTime(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_scope_meas_getTime(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_scope_meas_setOffsetTime(qint32 iSession, qint32 iChannel, double dValue);
qint32 vkzrmz_scope_meas_getOffsetTime(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_scope_meas_setEquivalentSampling(qint32 iSession, qint32 iChannel, quint16 bValue);
qint32 vkzrmz_scope_meas_getEquivalentSampling(qint32 iSession, qint32 iChannel, quint16* pbValue);
qint32 vkzrmz_scope_meas_getSamplePeriod(qint32 iSession, qint32 iChannel, double* pdValue);
qint32 vkzrmz_scope_meas_setMeasAlgorithm(qint32 iSession, qint32 iChannel, qint32 iValue);
qint32 vkzrmz_scope_meas_getMeasAlgorithm(qint32 iSession, qint32 iChannel, qint32* piAlgorithm);
qint32 vkzrmz_scope_meas_setLevelThresholds(qint32 iSession, qint32 iChannel, double dDurationRef,
                                            double dTransitionLowRef, double dTransitionHighRef);
qint32 vkzrmz_scope_meas_getLevelThresholds(qint32 iSession, qint32 iChannel, double* pdDurationRef,
                                            double* pdTransitionLowRef, double* pdTransitionHighRef);
qint32 vkzrmz_scope_meas_getPulseTimes(qint32 iSession, qint32 iChannel, double* pdDutyCycle, double* pdDuration,
                                       double* pdPeriod);
qint32 vkzrmz_scope_meas_getPulseTransition(qint32 iSession, qint32 iChannel, qint32 iSlope, double* pdDuration,
                                            double* pdOccurrence, double* pdOvershoot);
qint32 vkzrmz_scope_meas_getPulsePower(qint32 iSession, qint32 iChannel, double* pdAverage, double* pdMinimum,
                                       double* pdMaximum);
qint32 vkzrmz_scope_meas_getPulseLevels(qint32 iSession, qint32 iChannel, double* pdTop, double* pdBase);
// Arms the analysis (any non-zero value) so that each trace waits for its pulse results too.
qint32 vkzrmz_scope_meas_setMeasEnabled(qint32 iSession, qint32 iChannel, quint16 bEnable);
qint32 vkzrmz_scope_meas_getPulseReferenceLevels(qint32 iSession, qint32 iChannel, double* pdLow, double* pdHigh,
                                                 double* pdReference);

// Maintenance. The firmware check reads the type and the software build of
// channel 1 and compares the build with the minimum version of the type
// (buffers of iLength >= 16 characters; *pbCurrent 1 when it is current);
// VKZRMZ_WARNING_SENSOR_TYPE_UNKNOWN for a type that has no minimum.
qint32 vkzrmz_fw_version_check(qint32 iSession, qint32 iLength, char* pszFirmware, char* pszRequired,
                               quint16* pbCurrent);
// The calibration data sets as binary blocks. A read points *ppData at the
// channel's copy, valid until the channel's next block or its closing. A
// successful write restarts the sensor and closes the session; a set that the
// sensor refuses leaves both as they were.
qint32 vkzrmz_calib_readData(qint32 iSession, qint32 iChannel, const char** ppData, qint32* piLength);
qint32 vkzrmz_calib_writeData(qint32 iSession, qint32 iChannel, const char* pData, qint32 iLength);
qint32 vkzrmz_calib_readUserData(qint32 iSession, qint32 iChannel, const char** ppData, qint32* piLength);
qint32 vkzrmz_calib_writeUserData(qint32 iSession, qint32 iChannel, const char* pData, qint32 iLength);
// A sensor without the restart command is restarted by a vendor request, and
// its session is closed.
qint32 vkzrmz_sensor_reboot(qint32 iSession, qint32 iChannel);
// A name that holds a double quote or a line end is refused.
qint32 vkzrmz_setSensorName(qint32 iSession, qint32 iChannel, const char* pszName);
// The name cut to iSize - 1 characters and terminated.
qint32 vkzrmz_getSensorName(qint32 iSession, qint32 iChannel, char* pszBuffer, quint32 iSize);
// LED mode: 1 "USER", 2 "SENS"; the colour is 0xRRGGBB. Ports: 1 "EXT", 5 "EXT2".
qint32 vkzrmz_setLedMode(qint32 iSession, qint32 iChannel, quint32 iMode);
qint32 vkzrmz_getLedMode(qint32 iSession, qint32 iChannel, quint32* piMode);
qint32 vkzrmz_setLedColor(qint32 iSession, qint32 iChannel, qint32 iColour);
qint32 vkzrmz_getLedColor(qint32 iSession, qint32 iChannel, quint32* piColour);
qint32 vkzrmz_trigger_setMasterPort(qint32 iSession, qint32 iChannel, quint32 iPort);
qint32 vkzrmz_trigger_getMasterPort(qint32 iSession, qint32 iChannel, quint32* piPort);
qint32 vkzrmz_trigger_setSyncPort(qint32 iSession, qint32 iChannel, quint32 iPort);
qint32 vkzrmz_trigger_getSyncPort(qint32 iSession, qint32 iChannel, quint32* piPort);

} // extern "C"
